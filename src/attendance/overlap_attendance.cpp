/*
 * Compares one shift with each other shift in the list to see whether they share a stay. Both
 * checks ignore cancelled shifts and the shift itself, found by id.
 */
#include "attendance/overlap_attendance.h"

namespace {

bool sameStay(const Shift &a, const Shift &b)
{
    return a.driverId == b.driverId && a.companyId == b.companyId && a.depotId == b.depotId;
}

} // namespace

bool OverlapAttendance::coveredByOpenShift(const QSet<QString> &openShiftIds, const Shift &shift,
                                           const QList<Shift> &shifts)
{
    if (shift.status == ShiftStatus::cancelled || openShiftIds.isEmpty())
        return false;
    for (const Shift &other : shifts) {
        if (other.id == shift.id || !openShiftIds.contains(other.id) || !sameStay(other, shift)
            || other.status == ShiftStatus::cancelled)
            continue;
        // With equal starts either shift can cover the other; only a later start rules it out.
        if (other.scheduledStart.isAfter(shift.scheduledStart))
            continue;
        if (other.scheduledStart.isBefore(shift.scheduledEnd)
            && shift.scheduledStart.isBefore(other.scheduledEnd))
            return true;
    }
    return false;
}

bool OverlapAttendance::defersClockOut(const Shift &shift, const QList<Shift> &shifts)
{
    if (shift.status == ShiftStatus::cancelled)
        return false;
    for (const Shift &other : shifts) {
        if (other.id == shift.id || other.status == ShiftStatus::cancelled
            || !sameStay(other, shift))
            continue;
        // For a shift 08:00 to 12:00, one from 11:00 to 15:00 defers the clock-out, but one
        // starting at 12:00 does not. With equal ends neither shift waits for the other.
        if (other.scheduledEnd.isAfter(shift.scheduledEnd)
            && other.scheduledStart.isBefore(shift.scheduledEnd)
            && shift.scheduledStart.isBefore(other.scheduledEnd))
            return true;
    }
    return false;
}
