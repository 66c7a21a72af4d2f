/*
 * Pins how a driver's hours are bounded and worded: the start and end instants of a day, week or
 * month on a company's calendar, which shifts a range takes in, and the headline and subtitle
 * written from the totals. The moment that counts as now is passed in as an argument, so the range
 * cases can sit on awkward dates. Expected instants are built through the same London clock that
 * the code under test receives, and the shift test hands the range it gets straight on to the
 * filter.
 */
#include <gtest/gtest.h>

#include "attendance/driver_hours_presentation.h"

namespace driver_hours_presentation_test {

using platform::DateTime;
using Presentation = DriverHoursPresentation;

namespace {

const CompanyClock &hoursLondonClock()
{
    static const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    return clock;
}

// Turns a London wall-clock time into an instant, so summer arguments lie an hour earlier in UTC:
// hoursLondon(2026, 7, 15) is 14 July 23:00 UTC.
DateTime hoursLondon(int year, int month, int day, int hour = 0, int minute = 0)
{
    return hoursLondonClock().combineLocal(QDate(year, month, day), hour, minute).instant();
}

// The end is eight elapsed hours after the start, so a late start gives a shift that crosses
// midnight.
Shift hoursShiftAt(const char *id, DateTime start)
{
    Shift shift;
    shift.id = QString::fromLatin1(id);
    shift.scheduledStart = start;
    shift.scheduledEnd = start.addSeconds(8 * 3600);
    return shift;
}

} // namespace

TEST(DriverHoursPresentation, PeriodRangesFollowTheCompanyCalendarAcrossDaylightSavingAndMonthEnds)
{
    struct Case
    {
        const char *name;
        DateTime now;
        DriverHoursPeriod period;
        DateTime start;
        DateTime end;
    };
    // Days and weeks last a fixed 24 or 168 hours from local midnight, while months run to the
    // next calendar month. On 25 October the day starts at 00:00 BST, which is 23:00 UTC the
    // evening before; 24 hours later it is 23:00 GMT on the same date. The 1 July case guards
    // against reading the month from UTC, where 00:30 local is still 30 June.
    const Case cases[] = {
        {"an ordinary day", hoursLondon(2026, 7, 15, 10), DriverHoursPeriod::today,
         hoursLondon(2026, 7, 15), hoursLondon(2026, 7, 16)},
        // Clocks go forward at 01:00 on 29 March: 24 hours later is 01:00 local.
        {"the spring-forward day ends at 01:00 next morning", hoursLondon(2026, 3, 29, 12),
         DriverHoursPeriod::today, hoursLondon(2026, 3, 29), hoursLondon(2026, 3, 30, 1)},
        {"the autumn day ends at 23:00 the same evening", hoursLondon(2026, 10, 25, 12),
         DriverHoursPeriod::today, hoursLondon(2026, 10, 25), hoursLondon(2026, 10, 25, 23)},
        {"a week from Monday midnight", hoursLondon(2026, 7, 19, 22), DriverHoursPeriod::week,
         hoursLondon(2026, 7, 13), hoursLondon(2026, 7, 20)},
        {"a week over the spring change is 168 hours", hoursLondon(2026, 3, 26, 9),
         DriverHoursPeriod::week, hoursLondon(2026, 3, 23), hoursLondon(2026, 3, 30, 1)},
        {"a month ends on the 1st of the next", hoursLondon(2026, 2, 28, 23, 59),
         DriverHoursPeriod::month, hoursLondon(2026, 2, 1), hoursLondon(2026, 3, 1)},
        {"December rolls into January", hoursLondon(2026, 12, 31, 18), DriverHoursPeriod::month,
         hoursLondon(2026, 12, 1), hoursLondon(2027, 1, 1)},
        {"a summer month starts at local midnight", hoursLondon(2026, 7, 1, 0, 30),
         DriverHoursPeriod::month, hoursLondon(2026, 7, 1), hoursLondon(2026, 8, 1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto range = Presentation::periodRangeAt(hoursLondonClock(), c.period, c.now);
        EXPECT_EQ(range.first, c.start) << range.first.toUtcIsoString().toStdString();
        EXPECT_EQ(range.second, c.end) << range.second.toUtcIsoString().toStdString();
    }
}

TEST(DriverHoursPresentation, AShiftBelongsToThePeriodOfItsScheduledStart)
{
    // Each shift sits on an edge. The first starts an hour before August and runs to 07:00 on the
    // 1st, the second starts exactly where July ends, and the third starts one minute before the
    // week of Monday 27 July.
    const QList<Shift> shifts{
        hoursShiftAt("night", hoursLondon(2026, 7, 31, 23)),
        hoursShiftAt("first", hoursLondon(2026, 8, 1)),
        hoursShiftAt("before", hoursLondon(2026, 7, 26, 23, 59)),
    };
    const auto july = Presentation::periodRangeAt(hoursLondonClock(), DriverHoursPeriod::month,
                                                  hoursLondon(2026, 7, 31, 12));
    QStringList ids;
    for (const Shift &shift : Presentation::shiftsInRange(july, shifts))
        ids.append(shift.id);
    // The range excludes its own end, so the shift at 1 August 00:00 is not July's. The ids keep
    // the order of the input, not of the start times.
    EXPECT_EQ(ids, (QStringList{"night", "before"})) << "the night shift is July's wholly";
    const auto week = Presentation::periodRangeAt(hoursLondonClock(), DriverHoursPeriod::week,
                                                  hoursLondon(2026, 7, 31, 12));
    ids.clear();
    for (const Shift &shift : Presentation::shiftsInRange(week, shifts))
        ids.append(shift.id);
    EXPECT_EQ(ids, (QStringList{"night", "first"})) << "the week runs into August";
}

TEST(DriverHoursPresentation, HeadlineAndSubtitleWriteTheSelectedTotals)
{
    DriverHoursSummary summary;
    summary.netMinutes = 455;
    summary.scheduledMinutes = 1440;
    summary.shiftCount = 3;
    struct Case
    {
        bool loading;
        DriverHoursPeriod period;
        DriverHoursSummary summary;
        const char *headline;
        const char *subtitle;
    };
    // The singular and the negative case: one shift must read "1 shift", and minus 30 net minutes
    // keep their sign.
    DriverHoursSummary one;
    one.shiftCount = 1;
    one.scheduledMinutes = 45;
    one.netMinutes = -30;
    // Hours are written only once there are some: 455 minutes is 7 × 60 + 35, giving "7h 35m", and
    // 1440 gives "24h 0m", but 45 stays "45m" and zero is "0m". While loading, the filled summary
    // is ignored.
    const Case cases[] = {
        {true, DriverHoursPeriod::week, summary, "My hours", "Loading hours…"},
        {false, DriverHoursPeriod::today, summary, "7h 35m net today",
         "3 shifts · 24h 0m scheduled"},
        {false, DriverHoursPeriod::week, DriverHoursSummary{}, "0m net this week",
         "0 shifts · 0m scheduled"},
        {false, DriverHoursPeriod::month, one, "-30m net this month", "1 shift · 45m scheduled"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.headline);
        // The ellipsis and the middle dot are not ASCII, so the expected texts have to be decoded
        // as UTF-8.
        EXPECT_EQ(Presentation::periodHeadline(c.loading, c.period, c.summary),
                  QString::fromUtf8(c.headline));
        EXPECT_EQ(Presentation::periodSubtitle(c.loading, c.summary),
                  QString::fromUtf8(c.subtitle));
    }
}

} // namespace driver_hours_presentation_test
