/*
 * Checks how a preset and a moment become a report range in the company's time zone, together with
 * its label and file name part, and how report filters are copied with changes. A table feeds one
 * loop that builds a clock for the case's zone, puts it into a resolver and compares the resolved
 * range with expected UTC instants. Start and end form a half-open range: the end is the first
 * instant no longer covered. Days and weeks run for multiples of 24 hours from a local midnight,
 * while months run from one calendar midnight to another, which is why the clock-change cases end
 * where they do.
 */
#include "reports/report_date_range.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "time/company_clock.h"

using platform::DateTime;

namespace {

// One row of input and expected output. Worked example for the autumn custom case: 20 October
// begins in summer time, so the start is 23:00 UTC on the 19th. The last day, the 26th, begins at
// 23:00 UTC on the 25th, and 24 hours later is 23:00 UTC on the 26th, by then also 23:00 in
// London.
struct PeriodCase
{
    const char *name;
    // Passed to the clock and also compared with the zone id of the resulting start, so it must be
    // spelled exactly as the zone reports itself.
    const char *zone;
    ReportPeriodPreset preset;
    DateTime now;
    // The custom days stay empty for the other presets. The custom case that leaves them out falls
    // back to the day of now.
    std::optional<DateTime> customStart;
    std::optional<DateTime> customEnd;
    DateTime start; // UTC
    DateTime end; // UTC
    // Read as UTF-8 because the custom labels contain an en dash; the segment below is plain
    // ASCII.
    const char *label;
    // Names the last day still covered, not the day of the exclusive end: a range ending at
    // midnight on 15 March gives 2025-03-14. A single date is used when first and last day agree.
    // The spring day reaches 01:00 on the 31st, so it covers part of a second date and gets both.
    const char *segment;
};

// London changed to summer time on 30 March 2025 and back on 26 October 2025.
const PeriodCase kPeriods[] = {
    {"today on an ordinary day",
     "Europe/London",
     ReportPeriodPreset::today,
     DateTime::utc(2025, 3, 14, 12),
     {},
     {},
     DateTime::utc(2025, 3, 14),
     DateTime::utc(2025, 3, 15),
     "Today (14/03/2025)",
     "2025-03-14"},
    {"today when the clocks go forward ends at 01:00 the next day",
     "Europe/London",
     ReportPeriodPreset::today,
     DateTime::utc(2025, 3, 30, 12),
     {},
     {},
     DateTime::utc(2025, 3, 30),
     DateTime::utc(2025, 3, 31),
     "Today (30/03/2025)",
     "2025-03-30_to_2025-03-31"},
    {"today when the clocks go back ends at 23:00 the same day",
     "Europe/London",
     ReportPeriodPreset::today,
     DateTime::utc(2025, 10, 26, 12),
     {},
     {},
     DateTime::utc(2025, 10, 25, 23),
     DateTime::utc(2025, 10, 26, 23),
     "Today (26/10/2025)",
     "2025-10-26"},
    {"this week on a Sunday starts six days earlier",
     "Europe/London",
     ReportPeriodPreset::thisWeek,
     DateTime::utc(2025, 3, 16, 22),
     {},
     {},
     DateTime::utc(2025, 3, 10),
     DateTime::utc(2025, 3, 17),
     "Week of 10 Mar 2025",
     "2025-03-10_to_2025-03-16"},
    {"this week on a Monday starts that midnight",
     "Europe/London",
     ReportPeriodPreset::thisWeek,
     DateTime::utc(2025, 3, 10, 0, 30),
     {},
     {},
     DateTime::utc(2025, 3, 10),
     DateTime::utc(2025, 3, 17),
     "Week of 10 Mar 2025",
     "2025-03-10_to_2025-03-16"},
    {"a week holding the spring change runs one hour into the next Monday",
     "Europe/London",
     ReportPeriodPreset::thisWeek,
     DateTime::utc(2025, 3, 27, 9),
     {},
     {},
     DateTime::utc(2025, 3, 24),
     DateTime::utc(2025, 3, 31),
     "Week of 24 Mar 2025",
     "2025-03-24_to_2025-03-31"},
    {"this month in December ends on the first of January",
     "Europe/London",
     ReportPeriodPreset::thisMonth,
     DateTime::utc(2025, 12, 31, 23, 59),
     {},
     {},
     DateTime::utc(2025, 12, 1),
     DateTime::utc(2026, 1, 1),
     "December 2025",
     "2025-12-01_to_2025-12-31"},
    {"this month in a leap February ends on the 29th",
     "Europe/London",
     ReportPeriodPreset::thisMonth,
     DateTime::utc(2024, 2, 10),
     {},
     {},
     DateTime::utc(2024, 2, 1),
     DateTime::utc(2024, 3, 1),
     "February 2024",
     "2024-02-01_to_2024-02-29"},
    {"month bounds are calendar midnights across the spring change",
     "Europe/London",
     ReportPeriodPreset::thisMonth,
     DateTime::utc(2025, 3, 5),
     {},
     {},
     DateTime::utc(2025, 3, 1),
     DateTime::utc(2025, 3, 31, 23),
     "March 2025",
     "2025-03-01_to_2025-03-31"},
    {"custom without days is today with a one-date label",
     "Europe/London",
     ReportPeriodPreset::custom,
     DateTime::utc(2025, 3, 14, 12),
     {},
     {},
     DateTime::utc(2025, 3, 14),
     DateTime::utc(2025, 3, 15),
     "14/03/2025",
     "2025-03-14"},
    {"custom days with a time of day count from their local midnight", "Europe/London",
     ReportPeriodPreset::custom, DateTime::utc(2025, 6, 1), DateTime::utc(2025, 3, 10, 15, 30),
     DateTime::utc(2025, 3, 14, 15, 30), DateTime::utc(2025, 3, 10), DateTime::utc(2025, 3, 15),
     "10/03/2025 – 14/03/2025", "2025-03-10_to_2025-03-14"},
    {"custom ending on the autumn change ends at 23:00 that day", "Europe/London",
     ReportPeriodPreset::custom, DateTime::utc(2025, 11, 1), DateTime::utc(2025, 10, 20, 8),
     DateTime::utc(2025, 10, 26, 8), DateTime::utc(2025, 10, 19, 23),
     DateTime::utc(2025, 10, 26, 23), "20/10/2025 – 26/10/2025", "2025-10-20_to_2025-10-26"},
    {"bounds are midnights of the company zone, not the device's",
     "America/New_York",
     ReportPeriodPreset::today,
     DateTime::utc(2025, 3, 14, 3),
     {},
     {},
     DateTime::utc(2025, 3, 13, 4),
     DateTime::utc(2025, 3, 14, 4),
     "Today (13/03/2025)",
     "2025-03-13"},
};

} // namespace

TEST(ReportDateRangeResolver, ResolvesEachPresetInTheCompanyZone)
{
    // Tokyo differs from the zones in the table, so a bound taken from the device would show up:
    // midnight there is 15:00 UTC on the day before.
    platform::Clock::setDeviceTimeZone(QTimeZone("Asia/Tokyo"));
    for (const PeriodCase &c : kPeriods) {
        SCOPED_TRACE(c.name);
        const ReportDateRangeResolver resolver(
            CompanyClock::forTimezone(QString::fromLatin1(c.zone)));
        const ReportDateRange range = resolver.resolve(c.preset, c.now, c.customStart, c.customEnd);
        // Compared as instants, since the range carries company local time while the table holds
        // UTC.
        EXPECT_EQ(range.start().instant(), c.start);
        EXPECT_EQ(range.end().instant(), c.end);
        // Only the start is held to local midnight; the end may fall at 01:00 or 23:00 around a
        // clock change.
        EXPECT_EQ(range.start().hour(), 0);
        EXPECT_EQ(range.start().zone().id(), QByteArray(c.zone));
        EXPECT_EQ(range.label(), QString::fromUtf8(c.label));
        EXPECT_EQ(range.filenameSegment(), QString::fromLatin1(c.segment));
    }
}

// Both custom days are inclusive on input. The same day given twice therefore yields 14 March
// 00:00 to 15 March 00:00, not an empty range.
TEST(ReportDateRangeResolver, AcceptsOneCustomDayAndRefusesAnEndBeforeTheStart)
{
    const ReportDateRangeResolver resolver(
        CompanyClock::forTimezone(QStringLiteral("Europe/London")));
    const DateTime day = DateTime::utc(2025, 3, 14, 9);
    const ReportDateRange one = resolver.resolve(ReportPeriodPreset::custom, day, day, day);
    EXPECT_EQ(one.end().instant().secondsSince(one.start().instant()), 86'400);

    // Caught by hand rather than with EXPECT_THROW because the message is checked too. An
    // exception of another type leaves the test body and fails it.
    try {
        resolver.resolve(ReportPeriodPreset::custom, day, day, day.addDays(-1));
        ADD_FAILURE() << "a reversed custom range was accepted";
    } catch (const platform::ArgumentError &error) {
        EXPECT_EQ(error.message(), QStringLiteral("Custom range end must be on or after start"));
    }
}

// The half-open rule lets neighbouring ranges meet without counting a row on the boundary twice.
TEST(ReportDateRange, ContainsItsStartButNotItsEnd)
{
    const ReportDateRangeResolver resolver(CompanyClock::forTimezone(QStringLiteral("UTC")));
    const ReportDateRange range
        = resolver.resolve(ReportPeriodPreset::today, DateTime::utc(2025, 3, 14, 12));
    EXPECT_TRUE(range.contains(range.start()));
    EXPECT_FALSE(range.contains(range.end()));
    // One microsecond before the end is 23:59:59.999999 on 14 March, which is still inside.
    EXPECT_TRUE(range.contains(range.end().instant().addMicroseconds(-1)));
    EXPECT_FALSE(range.contains(range.start().instant().addMicroseconds(-1)));
}

// A change that is not set keeps the old value, one that is set replaces it, and a clear flag
// empties the field.
TEST(ReportFilters, CopyWithReplacesSetValuesAndClearFlagsWin)
{
    ReportFilters filters;
    filters.depotId = QStringLiteral("depot-1");
    filters.defectSeverity = DefectSeverity::major;
    EXPECT_EQ(filters.copyWith(), filters);

    // An empty optional already means "leave alone", so emptying a field needs its own flag.
    ReportFilters::Changes changes;
    changes.driverId = QStringLiteral("driver-1");
    // Set together with a new driver to fix the precedence: the flag wins and driver-1 is dropped.
    changes.clearDriver = true;
    changes.vehicleId = QStringLiteral("vehicle-1");
    // Clearing without a new value takes the severity from major to empty, while the depot, which
    // no change mentions, survives.
    changes.clearDefectSeverity = true;
    const ReportFilters copy = filters.copyWith(changes);
    EXPECT_EQ(copy.driverId, std::nullopt);
    EXPECT_EQ(copy.depotId, QStringLiteral("depot-1"));
    EXPECT_EQ(copy.vehicleId, QStringLiteral("vehicle-1"));
    EXPECT_EQ(copy.defectSeverity, std::nullopt);
}
