/*
 * Decides whether manual arrival confirmation is offered and picks the shift it is for.
 * resolveTarget() walks the shifts from the earliest start, drops those that cannot apply and
 * returns the first that passes shouldShowFallback(), together with its depot. Nothing is stored
 * between calls; the caller supplies the time and the data.
 */
#include "attendance/arrival_fallback_policy.h"

#include <algorithm>

#include "attendance/arrival_verification_service.h"
#include "attendance/geofence_attendance_policy.h"
#include "attendance/overlap_attendance.h"

bool ArrivalFallbackPolicy::inAttendanceWindow(const Company &company,
                                               const platform::DateTime &now, const Shift &shift)
{
    // A start at 08:00 with 30 early minutes opens the window at 07:30, and 07:30 itself already
    // counts.
    const platform::DateTime opens
        = shift.scheduledStart.addMinutes(-company.earlyArrivalWindowMinutes);
    return !now.isBefore(opens) && now.isBefore(shift.scheduledEnd);
}

bool ArrivalFallbackPolicy::shouldShowFallback(const std::optional<AttendanceRecord> &record,
                                               const Company &company,
                                               const std::optional<Depot> &depot,
                                               const platform::DateTime &now, const Shift &shift,
                                               const QList<DepotVerificationZone> &zones)
{
    return GeofenceAttendancePolicy::automaticAttendanceRequired(company, depot, zones)
        && ArrivalVerificationService::canVerifyArrival(record, company, depot, shift)
        && shift.status != ShiftStatus::cancelled && inAttendanceWindow(company, now, shift);
}

std::optional<std::pair<Depot, Shift>> ArrivalFallbackPolicy::resolveTarget(
    const QHash<QString, AttendanceRecord> &attendanceByShiftId, const Company &company,
    const QHash<QString, Depot> &depotsById, const platform::DateTime &now,
    const QList<Shift> &shifts, const QHash<QString, QList<DepotVerificationZone>> &zonesByDepotId)
{
    // Sorting a copy leaves the caller's list alone, and the stable sort keeps shifts with equal
    // starts in their given order.
    QList<Shift> ordered = shifts;
    std::stable_sort(ordered.begin(), ordered.end(), [](const Shift &a, const Shift &b) {
        return a.scheduledStart.isBefore(b.scheduledStart);
    });
    // Holds the shifts with a recorded start and no end. The set must be complete before the loop
    // below tests the first shift against it.
    QSet<QString> open;
    for (auto it = attendanceByShiftId.cbegin(); it != attendanceByShiftId.cend(); ++it) {
        if (it->actualStart && !it->actualEnd)
            open.insert(it.key());
    }
    for (const Shift &shift : ordered) {
        if (!shift.depotId || !depotsById.contains(*shift.depotId))
            continue;
        if (shift.companyId != company.id)
            continue;
        if (OverlapAttendance::coveredByOpenShift(open, shift, ordered))
            continue;
        const Depot depot = depotsById.value(*shift.depotId);
        const std::optional<AttendanceRecord> record = attendanceByShiftId.contains(shift.id)
            ? std::optional<AttendanceRecord>(attendanceByShiftId.value(shift.id))
            : std::nullopt;
        // A depot with no entry in zonesByDepotId passes an empty zone list.
        if (shouldShowFallback(record, company, depot, now, shift, zonesByDepotId.value(depot.id)))
            return std::make_pair(depot, shift);
    }
    return std::nullopt;
}
