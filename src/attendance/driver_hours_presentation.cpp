/*
 * Turns a chosen period into a pair of instants, picks the shifts that start between them and
 * words the totals of a finished summary. The ranges come from the company clock, so the device's
 * own time zone plays no part in them. The headline and subtitle only format the summary handed
 * in; the caller has to build it from the shifts of the same period.
 */
#include "attendance/driver_hours_presentation.h"

#include "attendance/hours_calculator.h"

QString DriverHoursPresentation::periodLabel(DriverHoursPeriod period)
{
    switch (period) {
    case DriverHoursPeriod::today:
        return QStringLiteral("Today");
    case DriverHoursPeriod::week:
        return QStringLiteral("This week");
    case DriverHoursPeriod::month:
        // The month leaves the switch and is answered by the last return, which gives every path a
        // value without a default case.
        break;
    }
    return QStringLiteral("This month");
}

std::pair<platform::DateTime, platform::DateTime>
DriverHoursPresentation::periodRange(const CompanyClock &clock, DriverHoursPeriod period)
{
    // The clock is read once, so both ends of the range are worked out from the same moment.
    return periodRangeAt(clock, period, clock.nowLocal());
}

std::pair<platform::DateTime, platform::DateTime>
DriverHoursPresentation::periodRangeAt(const CompanyClock &clock, DriverHoursPeriod period,
                                       CompanyClock::Instant now)
{
    switch (period) {
    case DriverHoursPeriod::today: {
        const platform::DateTime start = clock.startOfDay(now).instant();
        return {start, start.addSeconds(86'400)};
    }
    case DriverHoursPeriod::week: {
        const platform::DateTime start = clock.mondayOfWeek(now).instant();
        return {start, start.addSeconds(604'800)};
    }
    case DriverHoursPeriod::month:
        break;
    }
    // The date is taken in company time, because near midnight the UTC date may lie in another
    // month. Each end is its own local midnight, so the range follows the real length of the
    // month; addMonths also carries the year, from 1 December 2024 to 1 January 2025.
    const QDate today = clock.toLocal(now).date();
    const QDate first(today.year(), today.month(), 1);
    return {clock.combineLocal(first, 0, 0).instant(),
            clock.combineLocal(first.addMonths(1), 0, 0).instant()};
}

QList<Shift> DriverHoursPresentation::shiftsInRange(
    const std::pair<platform::DateTime, platform::DateTime> &range, const QList<Shift> &shifts)
{
    QList<Shift> inside;
    for (const Shift &shift : shifts) {
        // A shift starting exactly at the end belongs to the next period. Only the start counts: a
        // night shift that began before the range is left out, and one that begins inside it is
        // kept whole.
        if (!shift.scheduledStart.isBefore(range.first)
            && shift.scheduledStart.isBefore(range.second))
            inside.append(shift);
    }
    return inside;
}

QList<Shift> DriverHoursPresentation::shiftsForPeriod(const CompanyClock &clock,
                                                      DriverHoursPeriod period,
                                                      const QList<Shift> &shifts)
{
    return shiftsInRange(periodRange(clock, period), shifts);
}

QString DriverHoursPresentation::periodHeadline(bool loading, DriverHoursPeriod period,
                                                const DriverHoursSummary &summary)
{
    // The summary is not read while loading, so it may still be empty then.
    if (loading)
        return QStringLiteral("My hours");
    const QString net = HoursCalculator::formatMinutes(summary.netMinutes);
    switch (period) {
    case DriverHoursPeriod::today:
        return net + QStringLiteral(" net today");
    case DriverHoursPeriod::week:
        return net + QStringLiteral(" net this week");
    case DriverHoursPeriod::month:
        break;
    }
    return net + QStringLiteral(" net this month");
}

QString DriverHoursPresentation::periodSubtitle(bool loading, const DriverHoursSummary &summary)
{
    if (loading)
        return QStringLiteral("Loading hours…");
    const QString shifts = summary.shiftCount == 1
        ? QStringLiteral("1 shift")
        : QStringLiteral("%1 shifts").arg(summary.shiftCount);
    return shifts + QStringLiteral(" · ") + HoursCalculator::formatMinutes(summary.scheduledMinutes)
        + QStringLiteral(" scheduled");
}
