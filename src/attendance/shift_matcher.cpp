/*
 * Scans the shifts once, drops those the arrival cannot belong to and keeps the one whose start is
 * nearest. No match gives an empty result.
 */
#include "attendance/shift_matcher.h"

#include <cstdlib>

#include "attendance/overlap_attendance.h"

std::optional<Shift> ShiftMatcher::matchShift(const QSet<QString> &arrivedShiftIds,
                                              const Company &company, const QString &depotId,
                                              const platform::DateTime &at, const QString &driverId,
                                              const QSet<QString> &openShiftIds,
                                              const QList<Shift> &shifts)
{
    std::optional<Shift> best;
    qint64 bestDistance = 0;
    for (const Shift &shift : shifts) {
        if (shift.driverId != driverId || shift.depotId != depotId)
            continue;
        if (shift.status != ShiftStatus::scheduled || shift.kind == ShiftKind::standby)
            continue;
        if (arrivedShiftIds.contains(shift.id))
            continue;
        // The whole list is passed because the covering shift is often one this loop skips, such
        // as one that already has its arrival.
        if (OverlapAttendance::coveredByOpenShift(openShiftIds, shift, shifts))
            continue;
        const platform::DateTime opens
            = shift.scheduledStart.addMinutes(-company.earlyArrivalWindowMinutes);
        // With a 30-minute window, a shift 09:00 to 17:00 accepts 08:30 and refuses 17:00.
        if (at.isBefore(opens) || !at.isBefore(shift.scheduledEnd))
            continue;
        // Early and late count alike: 08:50 is 10 minutes from a 09:00 start and 50 from an 08:00
        // one, so 09:00 wins.
        const qint64 distance = std::llabs(at.microsecondsSince(shift.scheduledStart));
        if (!best || distance < bestDistance) {
            best = shift;
            bestDistance = distance;
        }
    }
    return best;
}
