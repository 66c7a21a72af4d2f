#include "backend/supabase_ids.h"

#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "platform/time/clock.h"

using platform::Clock;
using platform::DateTime;

TEST(SupabaseIds, NewUuidV4HasTheVersion4ShapeInLowerCase)
{
    static const QRegularExpression shape(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    for (int i = 0; i < 200; ++i) {
        const QString id = SupabaseIds::newUuidV4();
        SCOPED_TRACE(id.toStdString());
        ASSERT_EQ(id.size(), 36);
        EXPECT_EQ(id.at(14), QLatin1Char('4'));
        EXPECT_TRUE(QStringLiteral("89ab").contains(id.at(19)));
        EXPECT_TRUE(shape.match(id).hasMatch());
    }
}

TEST(SupabaseIds, NewUuidV4DrawsEveryRandomDigitAcrossItsRange)
{
    // 2,000 ids never repeat, and each of the 30 freely random hex positions takes all 16
    // digits: a stuck or narrow source fails this, a uniform one passes with certainty in
    // practice (the chance that a digit never shows in one position is about 16 * (15/16)^2000).
    const int count = 2000;
    QSet<QString> seen;
    QList<QSet<QChar>> digitsAt(36);
    for (int i = 0; i < count; ++i) {
        const QString id = SupabaseIds::newUuidV4();
        seen.insert(id);
        for (int p = 0; p < id.size(); ++p)
            digitsAt[p].insert(id.at(p));
    }
    EXPECT_EQ(seen.size(), count);
    for (int p = 0; p < 36; ++p) {
        SCOPED_TRACE(p);
        if (p == 8 || p == 13 || p == 18 || p == 23)
            EXPECT_EQ(digitsAt[p].size(), 1); // the dashes
        else if (p == 14)
            EXPECT_EQ(digitsAt[p].size(), 1); // the version
        else if (p == 19)
            EXPECT_EQ(digitsAt[p].size(), 4); // the variant: 8, 9, a, b
        else
            EXPECT_EQ(digitsAt[p].size(), 16);
    }
}

TEST(SupabaseIds, DateKeyWritesTheWallClockDateOfTheZoneTheValueCarries)
{
    Clock::setDeviceTimeZone(QTimeZone("Europe/Paris")); // one hour ahead of UTC in March
    struct Case
    {
        const char *name;
        DateTime value;
        const char *expected;
    };
    const Case cases[] = {
        {"local just after midnight", DateTime::local(2024, 3, 1, 0, 30), "2024-03-01"},
        {"the same instant read in UTC", DateTime::local(2024, 3, 1, 0, 30).toUtc(), "2024-02-29"},
        {"padded month and day", DateTime::utc(2025, 1, 5, 23, 59), "2025-01-05"},
        {"padded year", DateTime::utc(812, 11, 30), "0812-11-30"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SupabaseIds::dateKey(c.value), QString::fromLatin1(c.expected));
    }
}
