/*
 * Pins the fixed texts around reporting a defect: how an operation id is put together, the number
 * a text hashes to, the success sentence and the list of categories. The functions are called
 * directly, with no backend or signed-in user. The hash test also covers the device token id,
 * which carries the same number after its prefix, so a change to the hash shows up for both uses.
 */
#include "checks/defect_report_rules.h"

#include <gtest/gtest.h>

#include "backend/supabase_ids.h"
#include "devices/device_token_service.h"

namespace defect_report_rules_test {

namespace {

TEST(DefectReportRules, TheOperationIdIsStableForTheSameReportAndFirstAttempt)
{
    const QString id = DefectReportRules::clientOperationId(
        QStringLiteral("amy"), QStringLiteral("van-1"), QStringLiteral("  Cracked mirror "),
        1'765'000'000'123);
    const QStringList parts = id.split(QLatin1Char('_'));
    // The hyphen in van-1 is no separator, so the split gives five parts. The check is fatal
    // because the lines below index into the list.
    ASSERT_EQ(parts.size(), 5) << id.toStdString();
    EXPECT_EQ(parts[0], QStringLiteral("defect"));
    EXPECT_EQ(parts[1], QStringLiteral("amy"));
    EXPECT_EQ(parts[2], QStringLiteral("van-1"));
    EXPECT_EQ(parts[4], QStringLiteral("1765000000123"));
    EXPECT_EQ(
        id,
        DefectReportRules::clientOperationId("amy", "van-1", "Cracked mirror", 1'765'000'000'123))
        << "the description is trimmed before hashing";
    EXPECT_NE(
        id,
        DefectReportRules::clientOperationId("amy", "van-1", "Cracked mirrors", 1'765'000'000'123));
}

TEST(DefectReportRules, OneHashServesReportsAndDeviceTokens)
{
    struct Case
    {
        const char *text;
        quint32 hash; // computed apart from this code
    };
    // The last text ends in a two-byte UTF-8 character, so the bytes must be decoded as UTF-8 to
    // give the expected hash.
    for (const Case &c : {Case{"a", 170824770u}, Case{"Cracked mirror", 349047835u},
                          Case{"fcm-token-\u00e9", 29761094u}}) {
        SCOPED_TRACE(c.text);
        const QString value = QString::fromUtf8(c.text);
        EXPECT_EQ(SupabaseIds::textHash30(value), c.hash);
        EXPECT_EQ(DeviceTokenService::tokenId(value, QStringLiteral("u")),
                  QStringLiteral("u_") + QString::number(c.hash));
    }
    // The empty text hashes to 0, which is never used.
    EXPECT_EQ(SupabaseIds::textHash30(QString()), 1u);
}

TEST(DefectReportRules, TheSuccessMessageCountsPhotosAndTheCategoriesFollowTheLegacyList)
{
    EXPECT_EQ(DefectReportRules::reportedMessage(0), QStringLiteral("Defect reported."));
    EXPECT_EQ(DefectReportRules::reportedMessage(2),
              QStringLiteral("Defect reported with 2 photo(s)."));
    EXPECT_EQ(
        DefectReportRules::categories(),
        QStringList({"Exterior", "Wheels & Tyres", "Lights", "Fluids", "Cab", "Load & Security"}));
}

} // namespace

} // namespace defect_report_rules_test
