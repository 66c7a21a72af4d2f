/*
 * Checks how InviteCode turns bytes into a base-36 code behind the prefix QV-, and that generated
 * codes keep that form and differ.
 */
#include "workplace/invite_code.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

TEST(InviteCode, BytesReadAsOneBigEndianNumberInUpperCaseBase36)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        const char *code;
    };
    // Hex 24 is 36, or 1 x 36 + 0, hence "10". Leading zero bytes add no digits, yet sixteen of
    // them still give one "0".
    const Case cases[] = {
        {"zero", QByteArray(16, '\0'), "QV-0"},
        {"thirty-five", QByteArray::fromHex("23"), "QV-Z"},
        {"thirty-six", QByteArray::fromHex("0024"), "QV-10"},
        {"the microsecond 1,700,000,000,000,000", QByteArray::fromHex("00060a24181e4000"),
         "QV-GQLL7VATQ8"},
        {"the largest 128-bit number", QByteArray(16, '\xff'), "QV-F5LXX1ZZ5PNORYNQGLHZMSP33"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InviteCode::fromRandomBytes(c.bytes).toStdString(), c.code);
    }
}

TEST(InviteCode, GeneratedCodesCarry128RandomBitsAndDoNotRepeat)
{
    // 128 bits need at most 25 base-36 digits, the length of the largest code above.
    const QRegularExpression form(QStringLiteral("^QV-[0-9A-Z]{1,25}$"));
    QSet<QString> codes;
    for (int i = 0; i < 200; ++i) {
        const QString code = InviteCode::generate();
        EXPECT_TRUE(form.match(code).hasMatch()) << code.toStdString();
        codes.insert(code);
    }
    // Made back to back, as two invites of one moment would be: none is shared.
    EXPECT_EQ(codes.size(), 200);
}

} // namespace
