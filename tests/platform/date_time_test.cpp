/*
 * Checks an instant with microsecond resolution that also carries whether it is read in UTC or in
 * the device zone: parsing, printing, fields, arithmetic, ordering and range. Local readings
 * depend on the zone set through Clock's static calls, so a test whose expected values rest on
 * local time installs its zone before it creates or reads them. Larger groups of inputs are
 * tables, looped with a trace that names the failing row. Equality covers both the instant and the
 * zone carried, so tests that care only about the instant compare UTC text or use
 * isAtSameMomentAs.
 */
#include "platform/time/date_time.h"

#include <QTimeZone>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

#include "platform/errors/errors.h"
#include "platform/time/clock.h"

using platform::Clock;
using platform::DateTime;

TEST(DateTime, ParsesOffsetIntoUtc)
{
    // The offset is subtracted and then dropped: 10:15:30 at +01:00 becomes 09:15:30, and the
    // value carries UTC, not the zone that was written.
    const auto parsed = DateTime::parseIso8601(QStringLiteral("2024-03-05T10:15:30+01:00"));
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->isUtc());
    EXPECT_EQ(parsed->toIso8601String(), QStringLiteral("2024-03-05T09:15:30.000Z"));
}

TEST(DateTimeParse, ReadsEveryIso8601FormTheBackendAndUsersWrite)
{
    // Device zone two hours ahead of UTC in summer, so local readings are visible in UTC.
    Clock::setDeviceTimeZone(QTimeZone("Europe/Berlin"));
    struct Case
    {
        const char *text;
        const char *utc; // nullptr: no value
        // Compared only on rows that expect a value; refused rows hold false as a filler.
        bool isUtc;
    };
    // Fractions are padded or cut to six digits, never rounded: .12 gives 120 ms and .123456789
    // gives .123456. An offset is subtracted, so 10:15:30-0530 is 15:45:30 UTC, and 18:00 either
    // way is the widest accepted. A date alone means midnight in Berlin, which is 22:00 UTC the
    // day before in July and 23:00 in January. The whole text has to match, so even a final
    // newline is refused.
    const Case cases[] = {
        {"2024-07-05T10:15:30Z", "2024-07-05T10:15:30.000Z", true},
        {"2024-07-05 10:15:30Z", "2024-07-05T10:15:30.000Z", true},
        {"2024-07-05T10:15:30z", "2024-07-05T10:15:30.000Z", true},
        {"2024-07-05T10:15:30 Z", "2024-07-05T10:15:30.000Z", true},
        {"2024-07-05T10:15:30.Z", nullptr, false},
        {"2024-07-05T10:15:30.1Z", "2024-07-05T10:15:30.100Z", true},
        {"2024-07-05T10:15:30.12Z", "2024-07-05T10:15:30.120Z", true},
        {"2024-07-05T10:15:30.123Z", "2024-07-05T10:15:30.123Z", true},
        {"2024-07-05T10:15:30.1234Z", "2024-07-05T10:15:30.123400Z", true},
        {"2024-07-05T10:15:30.123456Z", "2024-07-05T10:15:30.123456Z", true},
        {"2024-07-05T10:15:30.123456789Z", "2024-07-05T10:15:30.123456Z", true},
        {"2024-07-05T10:15:30,5Z", "2024-07-05T10:15:30.500Z", true},
        {"2024-07-05T10:15:30+02", "2024-07-05T08:15:30.000Z", true},
        {"2024-07-05T10:15:30-0530", "2024-07-05T15:45:30.000Z", true},
        {"2024-07-05T10:15:30+05:45", "2024-07-05T04:30:30.000Z", true},
        {"2024-07-05T00:15:30+01:00", "2024-07-04T23:15:30.000Z", true},
        {"2024-07-05 10:15:30.123456+00", "2024-07-05T10:15:30.123456Z", true},
        {"2024-07-05T10:15Z", "2024-07-05T10:15:00.000Z", true},
        {"2024-07-05T10Z", "2024-07-05T10:00:00.000Z", true},
        {"20240705T101530Z", "2024-07-05T10:15:30.000Z", true},
        {"2024-02-29T10:15:30Z", "2024-02-29T10:15:30.000Z", true},
        {"2000-02-29", "2000-02-28T23:00:00.000Z", false},
        {"2024-07-05T10:15:30+18:00", "2024-07-04T16:15:30.000Z", true},
        {"2024-07-05T10:15:30-18:00", "2024-07-06T04:15:30.000Z", true},
        {"+275760-09-13T00:00:00Z", "+275760-09-13T00:00:00.000Z", true},
        {"-271821-04-20T00:00:00Z", "-271821-04-20T00:00:00.000Z", true},
        // Without an offset: device-local wall time.
        {"2024-07-05T10:15:30", "2024-07-05T08:15:30.000Z", false},
        {"2024-07-05 10:15:30.25", "2024-07-05T08:15:30.250Z", false},
        {"2024-07-05", "2024-07-04T22:00:00.000Z", false},
        {"2024-01-05", "2024-01-04T23:00:00.000Z", false},
        // Not dates.
        {"", nullptr, false},
        {"garbage", nullptr, false},
        {"2024-13-01", nullptr, false},
        {"2024-00-10", nullptr, false},
        {"2024-07-32", nullptr, false},
        {"2024-07-05T25:00:00Z", nullptr, false},
        {"2024-07-05T24:30:00Z", nullptr, false},
        {"2024-07-05T10:60:00Z", nullptr, false},
        {"2024-07-05T10:15:30+01:60", nullptr, false},
        {"2024-07-05T10:15:30+1", nullptr, false},
        {"2024-07-05X10:15:30", nullptr, false},
        {" 2024-07-05", nullptr, false},
        {"2024-07-05T10:15:30Z trailing", nullptr, false},
        {"2024-07-05T10:15:30Z\n", nullptr, false},
        {"2024-07-05\n", nullptr, false},
        {"2024-07-05T10:15:30Z\r\n", nullptr, false},
        // Days that the month does not have are refused, not moved into the next month.
        {"2023-02-29", nullptr, false},
        {"1900-02-29T00:00:00Z", nullptr, false},
        {"2024-04-31T10:00:00Z", nullptr, false},
        {"2024-07-05T24:00:00Z", nullptr, false},
        {"2024-07-05T24:00Z", nullptr, false},
        {"2024-07-05T10:15:30+18:01", nullptr, false},
        {"2024-07-05T10:15:30-19", nullptr, false},
        {"2024-07-05T10:15:30+9999", nullptr, false},
        // Past the instants a value can hold.
        {"+275760-09-13T00:00:00.000001Z", nullptr, false},
        {"-271821-04-19T23:59:59Z", nullptr, false},
        {"+999999-12-31T23:59:59Z", nullptr, false},
        {"-999999-01-01", nullptr, false},
        {"05/07/2024", nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = DateTime::parseIso8601(QString::fromLatin1(c.text));
        if (!c.utc) {
            // The message is built only when the check fails, which is when there is a value to
            // dereference.
            EXPECT_FALSE(parsed) << parsed->toIso8601String().toStdString();
            continue;
        }
        // Ends the test here if nothing was parsed, since the lines below dereference the result.
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->isUtc(), c.isUtc);
        // Writing in UTC lets local rows share one expected column with the others and shows the
        // offset that was applied.
        EXPECT_EQ(parsed->toUtcIsoString(), QString::fromLatin1(c.utc));
    }
}

TEST(DateTimeParse, LocalTextInsideAGapMovesForwardAndARepeatTakesStandardTime)
{
    Clock::setDeviceTimeZone(QTimeZone("Europe/London"));
    // London clocks jump from 01:00 to 02:00 this night, so 01:30 does not exist. It is read with
    // the offset from before the jump, UTC+0, giving 01:30 UTC, which a London clock shows as
    // 02:30.
    EXPECT_EQ(DateTime::parseIso8601(QStringLiteral("2025-03-30T01:30:00"))->toUtcIsoString(),
              QStringLiteral("2025-03-30T01:30:00.000Z"));
    // Here 01:30 happens twice, at 00:30 UTC in summer time and at 01:30 UTC in standard time; the
    // second is chosen.
    EXPECT_EQ(DateTime::parseIso8601(QStringLiteral("2025-10-26T01:30:00"))->toUtcIsoString(),
              QStringLiteral("2025-10-26T01:30:00.000Z"));
}

TEST(DateTimeText, WritesMillisecondsAndMicrosecondsOnlyWhenPresent)
{
    struct Case
    {
        DateTime value;
        const char *text;
    };
    // Three fraction digits are written, and six as soon as the microsecond part is not zero: 12
    // ms and 3 us give .012003. Years past four digits get a sign and six digits, while 812 is
    // padded to 0812. Fields outside their range carry instead of failing: month 13 of 2024 is
    // January 2025, and day 0 of March is 29 February. This differs from parsing, which refuses
    // such dates.
    const Case cases[] = {
        {DateTime::utc(2024, 3, 5, 9, 5, 7), "2024-03-05T09:05:07.000Z"},
        {DateTime::utc(2024, 3, 5, 9, 5, 7, 12), "2024-03-05T09:05:07.012Z"},
        {DateTime::utc(2024, 3, 5, 9, 5, 7, 12, 3), "2024-03-05T09:05:07.012003Z"},
        {DateTime::utc(2024, 3, 5, 9, 5, 7, 0, 500), "2024-03-05T09:05:07.000500Z"},
        {DateTime::utc(1969, 12, 31, 23, 59, 59, 999), "1969-12-31T23:59:59.999Z"},
        {DateTime::fromMicrosecondsSinceEpoch(-1), "1969-12-31T23:59:59.999999Z"},
        {DateTime::utc(812, 1, 2), "0812-01-02T00:00:00.000Z"},
        {DateTime::utc(12345, 1, 2), "+012345-01-02T00:00:00.000Z"},
        {DateTime::utc(2024, 13, 1), "2025-01-01T00:00:00.000Z"},
        {DateTime::utc(2024, 3, 0), "2024-02-29T00:00:00.000Z"},
        {DateTime(), "1970-01-01T00:00:00.000Z"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.value.toIso8601String(), QString::fromLatin1(c.text));
        // Equality includes the zone, so the round trip also proves that the Z brings back a UTC
        // value.
        EXPECT_EQ(DateTime::parseIso8601(c.value.toIso8601String()), c.value);
    }
}

TEST(DateTimeText, LocalValuesWriteTheirWallClockWithoutZAndUtcWritersConvert)
{
    Clock::setDeviceTimeZone(QTimeZone("America/New_York"));
    const DateTime local = DateTime::local(2024, 7, 5, 10, 15, 30, 250);
    EXPECT_FALSE(local.isUtc());
    EXPECT_EQ(local.toIso8601String(), QStringLiteral("2024-07-05T10:15:30.250"));
    // New York is four hours behind UTC in July, so 10:15 becomes 14:15.
    EXPECT_EQ(local.toUtcIsoString(), QStringLiteral("2024-07-05T14:15:30.250Z"));
    // Local text names no offset, so it reads back as the same instant only while the device zone
    // is unchanged.
    EXPECT_EQ(DateTime::parseIso8601(local.toIso8601String()), local);
}

TEST(DateTimeFields, ReadTheWallClockOfTheZoneTheValueCarries)
{
    Clock::setDeviceTimeZone(QTimeZone("Asia/Tokyo")); // UTC+9, no daylight saving
    // Chosen so that nine hours more, 05:30 the next morning, changes the day, month and year
    // together.
    const DateTime utc = DateTime::utc(2024, 12, 31, 20, 30, 15, 7, 8);
    const DateTime local = utc.toLocal();
    EXPECT_TRUE(local.isAtSameMomentAs(utc));
    EXPECT_NE(local, utc); // same instant, different zone carried

    EXPECT_EQ(utc.year(), 2024);
    EXPECT_EQ(utc.month(), 12);
    EXPECT_EQ(utc.day(), 31);
    EXPECT_EQ(utc.hour(), 20);
    // Weekdays count from 1 for Monday to 7 for Sunday.
    EXPECT_EQ(utc.weekday(), 2); // Tuesday
    EXPECT_EQ(utc.offsetFromUtcSeconds(), 0);

    EXPECT_EQ(local.year(), 2025);
    EXPECT_EQ(local.month(), 1);
    EXPECT_EQ(local.day(), 1);
    EXPECT_EQ(local.hour(), 5);
    EXPECT_EQ(local.minute(), 30);
    EXPECT_EQ(local.second(), 15);
    // The two parts are separate fields of 0 to 999, so 7008 us within the second reads as 7 and
    // 8.
    EXPECT_EQ(local.millisecond(), 7);
    EXPECT_EQ(local.microsecond(), 8);
    EXPECT_EQ(local.weekday(), 3); // Wednesday
    EXPECT_EQ(local.date(), QDate(2025, 1, 1));
    EXPECT_EQ(local.offsetFromUtcSeconds(), 9 * 3600);
    EXPECT_EQ(local.toUtc(), utc);

    // Building from wall-clock fields must reach the same instant and zone as converting from UTC
    // did.
    EXPECT_EQ(DateTime::local(2025, 1, 1, 5, 30, 15, 7, 8), local);
}

TEST(DateTimeFields, WeekdaysAndFieldsBeforeTheEpoch)
{
    EXPECT_EQ(DateTime::utc(1969, 12, 31, 23, 0).weekday(), 3); // Wednesday
    EXPECT_EQ(DateTime::utc(1969, 12, 28).weekday(), 7); // Sunday
    EXPECT_EQ(DateTime::utc(2000, 2, 29).date(), QDate(2000, 2, 29));
    // Counts before the epoch have to round down. Division that cuts toward zero would turn -1 us
    // into 0 ms and give negative fields, instead of -1 ms and 23:59:59.999999 on the day before.
    const DateTime before = DateTime::fromMicrosecondsSinceEpoch(-1);
    EXPECT_EQ(before.second(), 59);
    EXPECT_EQ(before.microsecond(), 999);
    EXPECT_EQ(before.millisecondsSinceEpoch(), -1);
}

TEST(DateTimeOrder, ComparesInstantsAndArithmeticIsExact)
{
    Clock::setDeviceTimeZone(QTimeZone("Europe/London"));
    const DateTime a = DateTime::utc(2025, 3, 29, 12);
    // A day is a fixed 86400 seconds, not a calendar step. Noon UTC on 29 March moves to noon UTC
    // on the 30th, when London is already on summer time, so the local hour moves from 12 to 13.
    const DateTime b = a.toLocal().addDays(1);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(b.isAfter(a));
    EXPECT_EQ(b.secondsSince(a), 86400);
    EXPECT_EQ(b.hour(), 13); // the clocks went forward in between
    EXPECT_EQ(a.addMinutes(90).toIso8601String(), QStringLiteral("2025-03-29T13:30:00.000Z"));
}

TEST(DateTimeOrder, EqualityAndOrderingAgreeOnTheInstantAndThenTheZone)
{
    Clock::setDeviceTimeZone(QTimeZone("Europe/London"));
    const DateTime utc = DateTime::utc(2025, 3, 29, 12);
    const DateTime local = utc.toLocal();
    const DateTime later = utc.addMicroseconds(1);
    struct Case
    {
        const char *name;
        DateTime a;
        DateTime b;
        std::strong_ordering order;
    };
    // The instant decides first, even across zones. Only when instants are equal does the zone
    // count, and then the local value sorts before the UTC one.
    const Case cases[] = {
        {"the same value", utc, DateTime::utc(2025, 3, 29, 12), std::strong_ordering::equal},
        {"an earlier instant in UTC", utc, later.toLocal(), std::strong_ordering::less},
        {"a later instant read locally", later.toLocal(), utc, std::strong_ordering::greater},
        {"the same instant read locally", local, utc, std::strong_ordering::less},
        {"the same instant in UTC", utc, local, std::strong_ordering::greater},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.a <=> c.b, c.order);
        EXPECT_EQ(c.a == c.b, c.order == std::strong_ordering::equal);
        EXPECT_EQ(c.a != c.b, c.order != std::strong_ordering::equal);
        // Both comparisons hold together only for equal values, so ordered containers and == agree
        // on what a duplicate is.
        EXPECT_EQ(c.a <= c.b && c.a >= c.b, c.a == c.b);
        // Instants alone, whatever zone each value is read in.
        EXPECT_EQ(c.a.isAtSameMomentAs(c.b),
                  c.a.microsecondsSinceEpoch() == c.b.microsecondsSinceEpoch());
    }
}

TEST(DateTimeRange, ValuesAndArithmeticPastTheRangeThrowARangeError)
{
    // The range is the same on both sides of the epoch: 100,000,000 days, or 8.64e18 us. That fits
    // in a qint64, which ends near 9.22e18, but leaves little room above it.
    const qint64 max = DateTime::kMaxMicrosecondsFromEpoch;
    const DateTime last = DateTime::fromMicrosecondsSinceEpoch(max);
    const DateTime first = DateTime::fromMicrosecondsSinceEpoch(-max);
    EXPECT_EQ(last.toIso8601String(), QStringLiteral("+275760-09-13T00:00:00.000Z"));
    EXPECT_EQ(first.toIso8601String(), QStringLiteral("-271821-04-20T00:00:00.000Z"));
    EXPECT_EQ(DateTime().addDays(100'000'000), last);
    EXPECT_EQ(first.addDays(100'000'000), DateTime());
    // The first instant plus max is the epoch, so this span is exactly max and still fits.
    EXPECT_EQ(last.microsecondsSince(first.addMicroseconds(max)), max);

    struct Case
    {
        const char *name;
        // Delays the call until the loop is inside its try block; made while the table is built,
        // it would throw out of the test.
        std::function<void()> call;
    };
    // Large enough for the conversion to microseconds itself to overflow: huge / 1000 days is
    // multiplied by 86,400,000,000. A range check on the wrapped product could miss that, so the
    // multiplication has to be guarded too. By contrast, max + 1 fits in a qint64 and tests the
    // range alone. The span from first to last is twice max, about 1.73e19, so the difference
    // between two valid values can overflow as well.
    const qint64 huge = std::numeric_limits<qint64>::max();
    const Case cases[] = {
        {"one microsecond past the end", [&] { (void)last.addMicroseconds(1); }},
        {"one microsecond before the start", [&] { (void)first.addMicroseconds(-1); }},
        {"a day count that overflows", [&] { (void)DateTime().addDays(huge / 1000); }},
        {"a second count that overflows", [&] { (void)DateTime().addSeconds(-huge); }},
        {"a minute count that overflows", [&] { (void)DateTime().addMinutes(huge / 2); }},
        {"the largest microsecond count", [&] { (void)DateTime().addMicroseconds(huge); }},
        {"microseconds past the end", [&] { (void)DateTime::fromMicrosecondsSinceEpoch(max + 1); }},
        {"milliseconds that overflow",
         [&] { (void)DateTime::fromMillisecondsSinceEpoch(huge / 10); }},
        {"a far year", [] { (void)DateTime::utc(300'000); }},
        {"the largest year", [] { (void)DateTime::utc(std::numeric_limits<int>::max()); }},
        {"the smallest year locally",
         [] { (void)DateTime::local(std::numeric_limits<int>::min()); }},
        {"hours that carry past the end",
         [] { (void)DateTime::utc(200'000, 1, 1, std::numeric_limits<int>::max()); }},
        {"a span wider than a count holds", [&] { (void)last.microsecondsSince(first); }},
        {"seconds of that span", [&] { (void)first.secondsSince(last); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.call();
            // Records the failure without leaving the loop, so the remaining rows still run.
            ADD_FAILURE() << "no ArgumentError was thrown";
        } catch (const platform::ArgumentError &e) {
            // Confirms that the error reports a range problem and not another kind of bad
            // argument.
            EXPECT_EQ(e.kind(), platform::ArgumentError::Kind::Range);
        }
    }
}

TEST(DateTimeQt, ConvertsToAndFromQDateTimeKeepingTheInstant)
{
    Clock::setDeviceTimeZone(QTimeZone("Europe/Paris"));
    // Uses whole milliseconds because QDateTime stores nothing finer; a microsecond part could not
    // survive the round trip.
    const DateTime utc = DateTime::utc(2024, 7, 5, 10, 15, 30, 250);
    const QDateTime q = utc.toQDateTime();
    EXPECT_EQ(q.toMSecsSinceEpoch(), utc.millisecondsSinceEpoch());
    EXPECT_EQ(DateTime::fromQDateTime(q), utc);

    const QDateTime qLocal = utc.toLocal().toQDateTime();
    // Paris is two hours ahead in July, so 10:15 UTC reads as 12:15.
    EXPECT_EQ(qLocal.time().hour(), 12);
    // A local QDateTime comes back as a local value, so only its instant can be compared with the
    // UTC original.
    const DateTime back = DateTime::fromQDateTime(qLocal);
    EXPECT_FALSE(back.isUtc());
    EXPECT_TRUE(back.isAtSameMomentAs(utc));
}

TEST(Clock, NowAndTheDeviceZoneAreInjectable)
{
    const DateTime fixed = DateTime::utc(2025, 6, 1, 8, 30);
    // Given as a local value on purpose: nowUtc has to convert it, or the equality below would
    // fail on the zone.
    Clock::setFixedNow(fixed.toLocal());
    EXPECT_EQ(DateTime::nowUtc(), fixed);
    EXPECT_TRUE(DateTime::nowUtc().isUtc());
    EXPECT_FALSE(DateTime::nowLocal().isUtc());
    EXPECT_TRUE(DateTime::nowLocal().isAtSameMomentAs(fixed));

    int ticks = 0;
    // The function runs once for each reading, so two calls give one second and then two seconds
    // past midnight. It refers to a local variable, so it must be replaced or reset before this
    // test returns.
    Clock::setNow([&ticks] { return DateTime::utc(2025, 1, 1).addSeconds(++ticks); });
    EXPECT_EQ(Clock::nowUtc(), DateTime::utc(2025, 1, 1, 0, 0, 1));
    EXPECT_EQ(Clock::nowUtc(), DateTime::utc(2025, 1, 1, 0, 0, 2));

    Clock::setDeviceTimeZone(QTimeZone("Australia/Sydney"));
    EXPECT_EQ(Clock::deviceTimeZone().id(), QByteArray("Australia/Sydney"));

    Clock::reset();
    EXPECT_EQ(Clock::deviceTimeZone(), QTimeZone::systemTimeZone());
    // Read just before the clock's own value; the five-second allowance covers a slow machine
    // between the two readings.
    const qint64 real = QDateTime::currentMSecsSinceEpoch();
    EXPECT_LE(qAbs(Clock::nowUtc().millisecondsSinceEpoch() - real), 5000);
}

TEST(DeviceDateTimeText, PrintsTheDeviceWallClockAsDayMonthYearHoursAndMinutes)
{
    struct Case
    {
        const char *name;
        const char *zone;
        DateTime instant;
        const char *expected;
    };
    // The zone shift can change the date: 23:30 UTC on 1 June is 00:30 on the 2nd in London, and
    // 02:15 UTC on 1 July is 22:15 on 30 June in New York. Seconds are cut, not rounded, so
    // 06:00:59.871 prints as 06:00.
    const Case cases[] = {
        {"summer in London is an hour ahead", "Europe/London", DateTime::utc(2026, 6, 1, 23, 30),
         "02/06/2026 00:30"},
        {"seconds and milliseconds are not shown", "UTC",
         DateTime::utc(2027, 12, 22, 6, 0, 59, 871, 5), "22/12/2027 06:00"},
        {"west of UTC goes back a day", "America/New_York",
         DateTime::utc(2026, 7, 1, 2, 15, 59, 999), "30/06/2026 22:15"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Set before formatting, because the text follows the zone installed at that moment and
        // the instant itself is in UTC.
        Clock::setDeviceTimeZone(QTimeZone(c.zone));
        EXPECT_EQ(platform::time::deviceDateTimeText(c.instant), QString::fromLatin1(c.expected));
    }
    // Puts the system zone back so that the last row's zone does not reach later tests.
    Clock::reset();
}

TEST(DeviceTimestampText, PrintsTheDeviceWallClockWithMillisecondsAndAnyMicroseconds)
{
    struct Case
    {
        const char *name;
        const char *zone;
        DateTime instant;
        const char *expected;
    };
    // Milliseconds are printed even when zero, and microseconds add their three digits only when
    // present: 5 ms and 42 us give .005042. The two London rows show that the offset follows the
    // date, one hour in June and none in January.
    const Case cases[] = {
        {"summer in London is an hour ahead", "Europe/London", DateTime::utc(2026, 6, 1, 23, 30),
         "2026-06-02 00:30:00.000"},
        {"winter in London is UTC", "Europe/London", DateTime::utc(2026, 1, 5, 9, 4, 7, 25),
         "2026-01-05 09:04:07.025"},
        {"microseconds add three digits", "UTC", DateTime::utc(2026, 3, 1, 12, 0, 0, 5, 42),
         "2026-03-01 12:00:00.005042"},
        {"west of UTC goes back a day", "America/New_York",
         DateTime::utc(2026, 7, 1, 2, 15, 59, 999), "2026-06-30 22:15:59.999"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Comes before toLocal below as well, so both calls read the instant in this row's zone.
        Clock::setDeviceTimeZone(QTimeZone(c.zone));
        EXPECT_EQ(platform::time::deviceTimestampText(c.instant), QString::fromLatin1(c.expected));
        // A value already read locally prints the same.
        EXPECT_EQ(platform::time::deviceTimestampText(c.instant.toLocal()),
                  QString::fromLatin1(c.expected));
    }
    Clock::reset();
}
