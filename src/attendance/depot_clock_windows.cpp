/*
 * Turns a shift's scheduled start and end into UTC instants that bound clocking in and open
 * clocking out. Minutes set on the depot win; without them the company's early window, the
 * scheduled end or a fixed default steps in. The refusal text comes from the same window test as
 * the yes-or-no answer, so the two cannot disagree.
 */
#include "attendance/depot_clock_windows.h"

platform::DateTime DepotClockWindows::clockInOpensAt(const Company &company, const Depot &depot,
                                                     const Shift &shift)
{
    const int early = depot.clockInEarlyMinutes.value_or(company.earlyArrivalWindowMinutes);
    return shift.scheduledStart.toUtc().addMinutes(-early);
}

platform::DateTime DepotClockWindows::clockInClosesAt(const Depot &depot, const Shift &shift)
{
    // Zero counts as a set value and closes clock-in at the scheduled start itself.
    if (depot.clockInLateMinutes)
        return shift.scheduledStart.toUtc().addMinutes(*depot.clockInLateMinutes);
    return shift.scheduledEnd.toUtc();
}

bool DepotClockWindows::canClockIn(const Company &company, const Depot &depot,
                                   const platform::DateTime &time, const Shift &shift)
{
    const platform::DateTime at = time.toUtc();
    return !at.isBefore(clockInOpensAt(company, depot, shift))
        && !at.isAfter(clockInClosesAt(depot, shift));
}

std::optional<QString> DepotClockWindows::clockInRejection(const Company &company,
                                                           const Depot &depot,
                                                           const platform::DateTime &time,
                                                           const Shift &shift)
{
    if (canClockIn(company, depot, time, shift))
        return std::nullopt;
    return QStringLiteral(
        "Clock-in is only allowed inside this depot\u2019s clock-in time window.");
}

platform::DateTime DepotClockWindows::clockOutOpensAt(const Depot &depot, const Shift &shift)
{
    // With nothing set on the depot, a shift ending at 17:00 UTC opens clock-out at 16:15.
    const int early = depot.clockOutEarlyMinutes.value_or(kDefaultClockOutEarlyMinutes);
    return shift.scheduledEnd.toUtc().addMinutes(-early);
}
