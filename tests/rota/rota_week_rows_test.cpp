/*
 * Checks how a stored rota week row becomes a RotaWeek, and how its start date then works with the
 * company clock. The mapper yields the date as a UTC midnight, which stands for a calendar day and
 * not for the moment the week begins. That moment appears only once CompanyClock combines the date
 * with a local time, and in summer it falls on the evening before in UTC.
 */
#include "rota/rota_week_rows.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include "platform/time/clock.h"
#include "support/expect_error.h"
#include "time/company_clock.h"

using testsupport::stateErrorMessage;

using platform::Clock;
using platform::DateTime;
namespace rm = SupabaseRowMappers;

TEST(RotaWeekRows, WeekStartIsTheWrittenDateAtUtcMidnight)
{
    // The time of day is deliberately uneven, so a result that fell back to the current time
    // cannot be mistaken for a midnight.
    const DateTime now = DateTime::utc(2025, 3, 5, 15, 45, 10);
    Clock::setFixedNow(now);
    // A device zone far from UTC must not move the date.
    Clock::setDeviceTimeZone(QTimeZone(QByteArrayLiteral("Pacific/Auckland")));
    // An offset is applied before the date is taken: 23:30 on 2 March at -02:00 is 01:30 UTC on 3
    // March, hence 3 March. Without an offset the written date stands, however late the hour.
    struct Case
    {
        const char *name;
        Json value;
        DateTime want;
    } cases[] = {
        {"a date", "2025-03-03", DateTime::utc(2025, 3, 3)},
        {"a date-time without offset keeps its date", "2025-03-03T23:30:00",
         DateTime::utc(2025, 3, 3)},
        {"a date-time with offset takes the UTC date", "2025-03-02T23:30:00-02:00",
         DateTime::utc(2025, 3, 3)},
        {"missing reads now, not a midnight", nullptr, now},
        {"unreadable reads now", "next monday", now},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json row = Json::parse(R"({"id": "w1", "company_id": "c1"})");
        row["week_start_date"] = c.value;
        const RotaWeek week = rm::rotaWeekFromRow(row);
        EXPECT_EQ(week.weekStartDate, c.want);
        EXPECT_TRUE(week.weekStartDate.isUtc());
    }
}

TEST(RotaWeekRows, PublishedFollowsTheLenientBooleanRule)
{
    // Text is matched narrowly: "t" counts as true while "yes" does not, and an unknown or null
    // value means unpublished.
    struct Case
    {
        const char *name;
        Json value;
        bool want;
    } cases[] = {
        {"t", "t", true},      {"1", 1, true},    {"true", true, true},
        {"yes", "yes", false}, {"0", "0", false}, {"absent", nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // published_at is filled in for the false cases as well, which shows that the flag follows
        // its own column and is not derived from the timestamp.
        Json row = Json::parse(R"({"id": "w1", "company_id": "c1", "week_start_date": "2025-03-03",
                                   "published_at": "2025-03-01T10:00:00Z",
                                   "created_at": "2025-02-28T10:00:00Z"})");
        row["published"] = c.value;
        const RotaWeek week = rm::rotaWeekFromRow(row);
        EXPECT_EQ(week.published, c.want);
        EXPECT_EQ(week.createdAt, DateTime::utc(2025, 2, 28, 10));
    }
}

TEST(RotaWeekRows, MissingIdsFail)
{
    // The row has an id and lacks only company_id. The message names both, so it does not tell
    // which one was absent.
    EXPECT_EQ(stateErrorMessage([] { rm::rotaWeekFromRow(Json::parse(R"({"id": "w1"})")); }),
              QStringLiteral("RotaWeek id/company_id is missing."));
}

TEST(RotaWeekRows, WeekStartIsTheMondayOfTheCompanyWeek)
{
    const CompanyClock london = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    struct Case
    {
        const char *name;
        const char *weekStart;
        DateTime wantMidnight; // company-local midnight, as an instant
    } cases[] = {
        {"a winter week starts at midnight GMT", "2025-01-06", DateTime::utc(2025, 1, 6)},
        {"a summer week starts at 23:00 UTC on the Sunday", "2025-03-31",
         DateTime::utc(2025, 3, 30, 23)},
        {"the week after the clocks go back starts at midnight GMT", "2025-10-27",
         DateTime::utc(2025, 10, 27)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Json row = Json::parse(R"({"id": "w1", "company_id": "c1"})");
        row["week_start_date"] = c.weekStart;
        const RotaWeek week = rm::rotaWeekFromRow(row);
        EXPECT_EQ(week.weekStartDate.weekday(), 1);
        // Takes the calendar day from the UTC midnight and gives it London's 00:00. For 31 March,
        // one day after the clocks go forward, that is 30 March 23:00 UTC.
        const CompanyDateTime midnight = london.combineLocal(week.weekStartDate, 0, 0);
        EXPECT_EQ(midnight.instant(), c.wantMidnight);
        EXPECT_EQ(london.dateKey(midnight), QString::fromLatin1(c.weekStart));
        // Three days on is the Thursday of the same week, and stepping back from there must give
        // the identical Monday midnight.
        EXPECT_EQ(london.mondayOfWeek(midnight.instant().addDays(3)), midnight);
    }
}
