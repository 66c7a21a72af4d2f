/*
 * Covers the step between an instant and the wall clock of a company. CompanyClock::forTimezone
 * picks the zone, and the resulting clock turns instants into CompanyDateTime values, day keys and
 * labels, or combines a local date and time into an instant. Many expectations are written as UTC
 * instants, chosen near midnight or a daylight saving change, where a wrong offset moves the
 * result to another hour or day. The tests share process-wide state: the set of known zones, which
 * one test swaps and puts back, and the current time and device zone held by Clock.
 */
#include "time/company_clock.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include "backend/supabase_ids.h"
#include "platform/diagnostics/soft_assert.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"

using platform::Clock;
using platform::DateTime;

namespace {

// Reads a literal that must be marked as UTC. A bad one is reported together with its text, and
// the default value then lets the helper return: GoogleTest's ASSERT macros cannot be used in a
// function that returns a value.
DateTime utc(const char *iso)
{
    const auto parsed = DateTime::parseIso8601(QString::fromLatin1(iso));
    EXPECT_TRUE(parsed && parsed->isUtc()) << iso;
    return parsed.value_or(DateTime());
}

// Built at first use and then kept for the rest of the run. It must not be called while the zone
// set is replaced, as it could then be created on UTC and stay so for later tests.
const CompanyClock &london()
{
    static const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    return clock;
}

} // namespace

// GoogleTest finds this function through the namespace of its argument, so it has to stand beside
// CompanyDateTime in the global namespace and not in the unnamed one above. Failed comparisons
// then show the local time with its offset.
void PrintTo(const CompanyDateTime &value, std::ostream *os)
{
    *os << value.toIso8601String().toStdString();
}

// The id is trimmed before anything else: " utc " becomes UTC, and an id of blanks only counts as
// empty. Empty and unknown ids lead to London. Letter case matters, so europe/paris is unknown;
// the accepted spellings of UTC are special cases, and etc/utc is not among them.
TEST(CompanyClockZone, ResolvesIdsWithTheLondonFallbackAndTheUtcSpellings)
{
    struct Case
    {
        const char *name;
        std::optional<QString> id;
        const char *zone;
        // The label names the zone really in use. After a fallback it reads Europe/London, not the
        // id that was asked for.
        const char *label;
    };
    const Case cases[] = {
        {"nothing", std::nullopt, "Europe/London", "Europe/London"},
        {"empty", QString(), "Europe/London", "Europe/London"},
        {"unknown id", QStringLiteral("Mars/Olympus_Mons"), "Europe/London", "Europe/London"},
        {"lower-case utc", QStringLiteral("utc"), "UTC", "UTC"},
        {"UTC", QStringLiteral("UTC"), "UTC", "UTC"},
        {"Etc/UTC", QStringLiteral("Etc/UTC"), "UTC", "UTC"},
        {"lower-case etc/utc", QStringLiteral("etc/utc"), "Europe/London", "Europe/London"},
        {"surrounding blanks", QStringLiteral(" Europe/Paris\t"), "Europe/Paris", "Europe/Paris"},
        {"blanks only", QStringLiteral("  "), "Europe/London", "Europe/London"},
        {"blanks around utc", QStringLiteral(" utc "), "UTC", "UTC"},
        {"wrong letter case", QStringLiteral("europe/paris"), "Europe/London", "Europe/London"},
        {"a listed zone", QStringLiteral("Europe/Paris"), "Europe/Paris", "Europe/Paris"},
        {"any database zone", QStringLiteral("Asia/Tokyo"), "Asia/Tokyo", "Asia/Tokyo"},
        {"a database link", QStringLiteral("US/Eastern"), "US/Eastern", "US/Eastern"},
        {"an offset that is no zone name", QStringLiteral("UTC+05:00"), "Europe/London",
         "Europe/London"},
        {"a path", QStringLiteral("../../../etc/localtime"), "Europe/London", "Europe/London"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CompanyClock clock = CompanyClock::forTimezone(c.id);
        // Zone and label are checked separately, since a clock could fall back correctly and still
        // display the rejected id.
        EXPECT_EQ(clock.zone().id(), QByteArray(c.zone));
        EXPECT_EQ(clock.zoneLabel(), QString::fromLatin1(c.label));
    }
}

TEST(CompanyClockZone, InitialisesOnceAndAnswersZoneLookUps)
{
    EXPECT_NO_THROW(CompanyClock::ensureInitialized());
    // The repeated call is intentional: initialising again must do no harm.
    EXPECT_NO_THROW(CompanyClock::ensureInitialized());
    EXPECT_TRUE(CompanyClock::hasZone(QStringLiteral("Europe/Kiev")));
    EXPECT_TRUE(CompanyClock::hasZone(QStringLiteral("Pacific/Auckland")));
    // hasZone answers for the id as given, without the London fallback. An unknown or empty id is
    // false here, although forTimezone would still return a usable clock for it.
    EXPECT_FALSE(CompanyClock::hasZone(QStringLiteral("Pacific/Atlantis")));
    EXPECT_FALSE(CompanyClock::hasZone(QString()));
}

// Start-up is the place where a broken zone database is reported by an exception. Later calls to
// forTimezone must not throw; they raise a soft assert and work in UTC. Asia/Tokyo is in the
// replaced set and still ends up on UTC, because a set without the fallback zone is rejected as a
// whole.
TEST(CompanyClockZone, WithoutADatabaseOnlyStartUpFailsAndClocksRunOnUtc)
{
    // A database that lacks even the fallback zone is one that did not load.
    CompanyClock::resetForTests([] { return QSet<QByteArray>{"Asia/Tokyo"}; });
    EXPECT_THROW(CompanyClock::ensureInitialized(), platform::StateError);

    // The counter runs for the whole process, so only its growth during this test means anything.
    const int assertsBefore = platform::softAssertFailureCount();
    for (const std::optional<QString> &id :
         {std::optional<QString>(), std::optional<QString>(QStringLiteral("Europe/Paris")),
          std::optional<QString>(QStringLiteral("Asia/Tokyo"))}) {
        SCOPED_TRACE(id.value_or(QStringLiteral("(none)")).toStdString());
        // The variable is created first and assigned on the next line, because one declared inside
        // EXPECT_NO_THROW would end with the macro's own block. The clock is made afresh instead
        // of using london(), which may have been resolved before the set was replaced.
        CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
        EXPECT_NO_THROW(clock = CompanyClock::forTimezone(id));
        EXPECT_EQ(clock.zoneLabel(), QStringLiteral("UTC"));
        // 09:05 UTC would read 11:05 in Paris and 18:05 in Tokyo, so an unchanged time proves that
        // the clock runs on UTC.
        EXPECT_EQ(clock.formatDateTime(utc("2025-07-01T09:05:00Z")),
                  QStringLiteral("01/07/2025 09:05"));
    }
    EXPECT_GT(platform::softAssertFailureCount(), assertsBefore);
    EXPECT_FALSE(CompanyClock::hasZone(QStringLiteral("Europe/Paris")));

    // Brings the real zones back for the tests that follow. The checks above are all of the EXPECT
    // kind, so a failed one does not leave the test before this line.
    CompanyClock::resetForTests();
    EXPECT_NO_THROW(CompanyClock::ensureInitialized());
    EXPECT_EQ(CompanyClock::forTimezone(QStringLiteral("Europe/Paris")).zoneLabel(),
              QStringLiteral("Europe/Paris"));
}

// Around the end of summer time two UTC days share one London key: 23:30 UTC on 25 October is
// 00:30 on the 26th in London, and 23:30 UTC on 26 October is 23:30 on that same 26th.
TEST(CompanyClockDays, DayKeysFollowTheCompanyZone)
{
    const CompanyClock utcClock = CompanyClock::forTimezone(QStringLiteral("UTC"));
    struct Case
    {
        const char *instant;
        const char *londonKey;
        const char *utcKey;
    };
    const Case cases[] = {
        {"2025-03-30T23:30:00Z", "2025-03-31", "2025-03-30"}, // BST, UTC+1
        {"2025-01-15T23:30:00Z", "2025-01-15", "2025-01-15"}, // GMT
        {"2025-10-25T23:30:00Z", "2025-10-26", "2025-10-25"}, // last night of BST
        {"2025-10-26T23:30:00Z", "2025-10-26", "2025-10-26"},
        {"0812-01-02T12:00:00Z", "0812-01-02", "0812-01-02"}, // the year zero-padded
        {"0099-12-31T23:59:00Z", "0099-12-31", "0099-12-31"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.instant);
        EXPECT_EQ(london().dateKey(utc(c.instant)), QString::fromLatin1(c.londonKey));
        EXPECT_EQ(utcClock.dateKey(utc(c.instant)), QString::fromLatin1(c.utcKey));
    }
}

// Days are counted on the calendar, not in steps of 24 hours. From 08:00 on 29 March, 24 hours
// would lead to 09:00 on the 30th; the expected result is 08:00, or 07:00 UTC. The leap day row
// counts 366 days from 29 February 2024, which gives 1 March 2025.
TEST(CompanyClockDays, AddingCalendarDaysKeepsTheWallClockAcrossDaylightSaving)
{
    struct Case
    {
        const char *name;
        int year, month, day, hour;
        int days;
        const char *expectedUtc;
        const char *expectedLocal;
    };
    const Case cases[] = {
        {"into summer time: 23 hours", 2025, 3, 29, 8, 1, "2025-03-30T07:00:00.000Z",
         "2025-03-30T08:00:00.000+01:00"},
        {"out of summer time: 25 hours", 2025, 10, 25, 8, 1, "2025-10-26T08:00:00.000Z",
         "2025-10-26T08:00:00.000+00:00"},
        {"month end", 2025, 1, 31, 10, 1, "2025-02-01T10:00:00.000Z",
         "2025-02-01T10:00:00.000+00:00"},
        {"backwards over a month end", 2025, 3, 1, 10, -1, "2025-02-28T10:00:00.000Z",
         "2025-02-28T10:00:00.000+00:00"},
        {"zero days", 2025, 6, 10, 10, 0, "2025-06-10T09:00:00.000Z",
         "2025-06-10T10:00:00.000+01:00"},
        {"a year forwards", 2024, 2, 29, 10, 366, "2025-03-01T10:00:00.000Z",
         "2025-03-01T10:00:00.000+00:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CompanyDateTime start
            = london().combineLocal(QDate(c.year, c.month, c.day), c.hour, 0);
        const CompanyDateTime result = london().addCalendarDays(start, c.days);
        // The UTC value checks the moment, and the local text checks the wall clock together with
        // its offset; a result on the right moment but in the wrong zone would fail only the
        // second.
        EXPECT_EQ(result.instant().toIso8601String(), QString::fromLatin1(c.expectedUtc));
        EXPECT_EQ(result.toIso8601String(), QString::fromLatin1(c.expectedLocal));
    }
}

// The day is found in the zone first and its beginning is converted back afterwards. On 30 March
// London's midnight still precedes the change and equals 00:00 UTC, while the start of 1 July is
// 23:00 UTC on 30 June.
TEST(CompanyClockDays, StartOfDayIsLocalMidnightEvenWhenMidnightIsSkipped)
{
    EXPECT_EQ(london().startOfDay(utc("2025-03-30T12:00:00Z")).instant(),
              utc("2025-03-30T00:00:00Z"));
    EXPECT_EQ(london().startOfDay(utc("2025-07-01T12:34:56.789Z")).instant(),
              utc("2025-06-30T23:00:00Z"));
    // Chile starts summer time at midnight, so that day begins at 01:00 local.
    const CompanyClock santiago = CompanyClock::forTimezone(QStringLiteral("America/Santiago"));
    const CompanyDateTime start = santiago.startOfDay(utc("2024-09-08T15:00:00Z"));
    EXPECT_EQ(start.toIso8601String(), QStringLiteral("2024-09-08T01:00:00.000-03:00"));
}

// Sunday closes a week, so its Monday lies six days back. The way back must use calendar days:
// from Sunday 26 October, already in standard time, it leads to Monday 20 October 00:00 in summer
// time, which is 23:00 UTC on the 19th.
TEST(CompanyClockDays, WeeksStartOnMondayAtLocalMidnight)
{
    struct Case
    {
        const char *name;
        const char *instant;
        const char *monday;
    };
    const Case cases[] = {
        {"Sunday noon on the day summer time starts", "2025-03-30T11:00:00Z",
         "2025-03-24T00:00:00Z"},
        {"Monday midnight in summer time is its own week start", "2025-03-30T23:00:00Z",
         "2025-03-30T23:00:00Z"},
        {"late Sunday evening UTC is already Monday in London", "2025-04-06T23:30:00Z",
         "2025-04-06T23:00:00Z"},
        {"Wednesday after summer time ends", "2025-10-29T10:00:00Z", "2025-10-27T00:00:00Z"},
        {"Sunday before summer time ends", "2025-10-26T12:00:00Z", "2025-10-19T23:00:00Z"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CompanyDateTime monday = london().mondayOfWeek(utc(c.instant));
        EXPECT_EQ(monday.instant(), utc(c.monday));
        // Weekdays are numbered from 1 for Monday, so a Wednesday is 3.
        EXPECT_EQ(monday.weekday(), 1);
        EXPECT_EQ(monday.hour(), 0);
    }
}

// In a gap the time moves on by the length of the jump: 01:30 in London on 30 March becomes 02:30
// summer time, which is 01:30 UTC. A repeated time has two candidates, and the zones differ.
// London takes the later one, 01:30 UTC instead of 00:30, while New York takes the earlier, 05:30
// UTC instead of 06:30. A single rule for both zones would break one of these rows.
TEST(CompanyClockDays, CombiningADateWithATimeResolvesGapsAndRepeatsByTheZone)
{
    struct Case
    {
        const char *name;
        const char *zone;
        QDate date;
        int hour, minute;
        const char *expectedUtc;
    };
    const Case cases[] = {
        {"London gap moves forward", "Europe/London", QDate(2025, 3, 30), 1, 30,
         "2025-03-30T01:30:00Z"},
        {"London repeat takes standard time", "Europe/London", QDate(2025, 10, 26), 1, 30,
         "2025-10-26T01:30:00Z"},
        {"ordinary summer day", "Europe/London", QDate(2025, 7, 4), 17, 45, "2025-07-04T16:45:00Z"},
        {"New York repeat takes daylight time", "America/New_York", QDate(2025, 11, 2), 1, 30,
         "2025-11-02T05:30:00Z"},
        {"New York gap moves forward", "America/New_York", QDate(2025, 3, 9), 2, 30,
         "2025-03-09T07:30:00Z"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const CompanyClock clock = CompanyClock::forTimezone(QString::fromLatin1(c.zone));
        const CompanyDateTime result = clock.combineLocal(c.date, c.hour, c.minute);
        EXPECT_EQ(result.instant(), utc(c.expectedUtc));
        EXPECT_EQ(result.second(), 0);
    }
}

TEST(CompanyClockDays, CombineLocalReadsTheDateByItsOwnFields)
{
    // Auckland is 13 hours ahead of UTC in March, so 08:00 local on the 5th is 19:00 UTC on the
    // 4th. In a device zone close to UTC both readings would give the same date and the check
    // would prove nothing.
    Clock::setDeviceTimeZone(QTimeZone("Pacific/Auckland"));
    const CompanyDateTime expected = london().combineLocal(QDate(2025, 3, 5), 9, 0);
    // A date-only value as the readers hold it: UTC midnight.
    EXPECT_EQ(london().combineLocal(DateTime::utc(2025, 3, 5), 9, 0), expected);
    // A device-local value: its local date, not its UTC one (the 4th).
    EXPECT_EQ(london().combineLocal(DateTime::local(2025, 3, 5, 8), 9, 0), expected);
    // A company-local value: its local date, whatever the instant's UTC date.
    const CompanyDateTime lateEvening = london().toLocal(utc("2025-07-05T23:30:00Z"));
    // 23:30 UTC on 5 July is already 00:30 on the 6th in London, so the 6th is the date to
    // combine.
    EXPECT_EQ(london().combineLocal(lateEvening, 9, 0).toIso8601String(),
              QStringLiteral("2025-07-06T09:00:00.000+01:00"));
}

// The same evening is today for one clock and yesterday for another, because each compares both
// moments in its own zone. In London it is the 31st by now and the evening was the 30th; in UTC
// both fall on the 30th.
TEST(CompanyClockDays, IsTodayComparesLocalDatesAgainstTheInjectedNow)
{
    Clock::setFixedNow(utc("2025-03-30T23:10:00Z")); // 00:10 BST on 31 March
    const CompanyClock utcClock = CompanyClock::forTimezone(QStringLiteral("UTC"));
    const DateTime evening = utc("2025-03-30T22:30:00Z"); // 23:30 BST on 30 March
    EXPECT_FALSE(london().isToday(evening));
    EXPECT_TRUE(utcClock.isToday(evening));
    EXPECT_TRUE(london().isToday(utc("2025-03-30T23:00:00Z")));
    EXPECT_EQ(london().nowLocal().instant(), utc("2025-03-30T23:10:00Z"));
    // London's 31 March runs from 23:00 UTC on the 30th to just before 23:00 UTC on the 31st. This
    // pair lies at both ends of that day; the next pair is one second apart but falls on two days.
    EXPECT_TRUE(london().isSameLocalDay(utc("2025-03-30T23:00:00Z"), utc("2025-03-31T22:59:59Z")));
    EXPECT_FALSE(london().isSameLocalDay(utc("2025-03-30T22:59:59Z"), utc("2025-03-30T23:00:00Z")));
}

// The numeric date pads day and month with zeros, while the labels write the day without padding.
// formatWeekLabel prints the date it is given and does not look for the Monday: Wednesday 5 March
// gives "Week of 5 Mar 2025". A caller who wants the start of the week has to pass the result of
// mondayOfWeek.
TEST(CompanyClockLabels, FormatsFollowLocalFieldsInFixedEnglish)
{
    struct Case
    {
        const char *instant;
        const char *date, *time, *dayLabel, *weekLabel, *weekday;
    };
    const Case cases[] = {
        {"2025-03-05T09:05:00Z", "05/03/2025", "09:05", "Wed 5 Mar", "Week of 5 Mar 2025",
         "Wednesday"},
        {"2025-06-29T23:30:00Z", "30/06/2025", "00:30", "Mon 30 Jun", "Week of 30 Jun 2025",
         "Monday"},
        {"2025-12-28T18:00:00Z", "28/12/2025", "18:00", "Sun 28 Dec", "Week of 28 Dec 2025",
         "Sunday"},
        {"2024-02-10T13:07:00Z", "10/02/2024", "13:07", "Sat 10 Feb", "Week of 10 Feb 2024",
         "Saturday"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.instant);
        const DateTime t = utc(c.instant);
        EXPECT_EQ(london().formatDate(t), QString::fromLatin1(c.date));
        EXPECT_EQ(london().formatTime(t), QString::fromLatin1(c.time));
        EXPECT_EQ(london().formatDateTime(t),
                  QString::fromLatin1(c.date) + QLatin1Char(' ') + QString::fromLatin1(c.time));
        EXPECT_EQ(london().formatDayLabel(t), QString::fromLatin1(c.dayLabel));
        EXPECT_EQ(london().formatWeekLabel(t), QString::fromLatin1(c.weekLabel));
        EXPECT_EQ(london().weekdayLong(t), QString::fromLatin1(c.weekday));
    }
}

TEST(CompanyClockLabels, AnyTimeValueCountsOnlyForItsInstant)
{
    // With the device in Los Angeles the three values below show different wall clocks for one
    // instant: 23:30 in UTC, 16:30 on the device and 08:30 the next day in Tokyo. A clock that
    // read their fields instead of the instant would give differing results.
    Clock::setDeviceTimeZone(QTimeZone("America/Los_Angeles"));
    const DateTime instant = utc("2025-03-30T23:30:00Z");
    const DateTime deviceLocal = instant.toLocal();
    const CompanyDateTime tokyoLocal
        = CompanyClock::forTimezone(QStringLiteral("Asia/Tokyo")).toLocal(instant);
    for (const CompanyClock::Instant &value :
         {CompanyClock::Instant(instant), CompanyClock::Instant(deviceLocal),
          CompanyClock::Instant(tokyoLocal)}) {
        EXPECT_EQ(london().dateKey(value), QStringLiteral("2025-03-31"));
        EXPECT_EQ(london().formatDateTime(value), QStringLiteral("31/03/2025 00:30"));
        EXPECT_EQ(london().startOfDay(value).instant(), utc("2025-03-30T23:00:00Z"));
    }
}

TEST(CompanyDateTime, ReadsFieldsInItsZoneAndTellsTheSameMomentFromTheSameValue)
{
    // 23:15 UTC on 1 July is 00:15 on 2 July in London, so day, hour and weekday all change with
    // the zone. Milliseconds and microseconds are separate fields: 250 and 9, not 250009.
    const DateTime instant = DateTime::utc(2025, 7, 1, 23, 15, 30, 250, 9);
    const CompanyDateTime inLondon = london().toLocal(instant);
    const CompanyDateTime inUtc = CompanyClock::forTimezone(QStringLiteral("UTC")).toLocal(instant);
    EXPECT_EQ(inLondon.year(), 2025);
    EXPECT_EQ(inLondon.month(), 7);
    EXPECT_EQ(inLondon.day(), 2);
    EXPECT_EQ(inLondon.hour(), 0);
    EXPECT_EQ(inLondon.minute(), 15);
    EXPECT_EQ(inLondon.second(), 30);
    EXPECT_EQ(inLondon.millisecond(), 250);
    EXPECT_EQ(inLondon.microsecond(), 9);
    EXPECT_EQ(inLondon.weekday(), 3);
    EXPECT_EQ(inLondon.date(), QDate(2025, 7, 2));
    EXPECT_EQ(inLondon.offsetFromUtcSeconds(), 3600);
    EXPECT_EQ(inUtc.day(), 1);
    EXPECT_NE(inLondon, inUtc); // read in another zone
    EXPECT_TRUE(inLondon.isAtSameMomentAs(inUtc));
    // One microsecond is enough for an order, so the comparison must not round to milliseconds.
    EXPECT_TRUE(inUtc.isBefore(london().toLocal(instant.addMicroseconds(1))));
    EXPECT_TRUE(inLondon.instant().isUtc());
}

// The instant is compared first, whatever the wall clocks say: the later London value reads 00:15
// and the Tokyo one 08:15, yet London is the greater. The zone breaks a tie, so that values which
// are unequal also have an order. Sorting and ordered containers need the two to agree.
TEST(CompanyDateTime, EqualityAndOrderingAgreeOnTheInstantAndThenTheZone)
{
    const CompanyClock tokyo = CompanyClock::forTimezone(QStringLiteral("Asia/Tokyo"));
    const DateTime instant = utc("2025-07-01T23:15:30Z");
    const CompanyDateTime inLondon = london().toLocal(instant);
    struct Case
    {
        const char *name;
        CompanyDateTime a;
        CompanyDateTime b;
        bool equal;
        std::optional<std::strong_ordering> order; // none: the instants tie, the zones decide
    };
    const Case cases[] = {
        {"the same instant and zone", inLondon, london().toLocal(instant.toLocal()), true,
         std::strong_ordering::equal},
        {"the same instant in another zone", inLondon, tokyo.toLocal(instant), false, std::nullopt},
        {"a later instant further west", london().toLocal(instant.addMicroseconds(1)),
         tokyo.toLocal(instant), false, std::strong_ordering::greater},
        {"an earlier instant", london().toLocal(instant.addSeconds(-1)), inLondon, false,
         std::strong_ordering::less},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a == c.b, c.equal);
        // The three-way operator binds more tightly than ==, so this compares its result with
        // zero.
        EXPECT_EQ(c.a <=> c.b == 0, c.equal);
        EXPECT_EQ(c.a <= c.b && c.b <= c.a, c.equal);
        // Exactly one of less, greater and equal holds.
        EXPECT_EQ(int(c.a < c.b) + int(c.b < c.a) + int(c.a == c.b), 1);
        // For equal instants in different zones only the existence of an order is required, by the
        // count above; which zone comes first stays open.
        if (c.order) {
            EXPECT_EQ(c.a <=> c.b, *c.order);
        }
    }
}

// The key is the date on the company's wall clock. 00:30 in Paris on 1 March is still 29 February
// in UTC, so a key taken from the instant would name the day before.
TEST(SupabaseIdsDateKey, WritesTheCompanyLocalDate)
{
    const CompanyClock paris = CompanyClock::forTimezone(QStringLiteral("Europe/Paris"));
    const CompanyDateTime justAfterMidnight = paris.combineLocal(QDate(2024, 3, 1), 0, 30);
    EXPECT_EQ(justAfterMidnight.instant(), utc("2024-02-29T23:30:00Z"));
    EXPECT_EQ(SupabaseIds::dateKey(justAfterMidnight), QStringLiteral("2024-03-01"));
    EXPECT_EQ(SupabaseIds::dateKey(london().toLocal(utc("2025-03-30T23:30:00Z"))),
              QStringLiteral("2025-03-31"));
}
