/*
 * Answers with one conjunction whether a depot's arrivals are detected automatically; the depot is
 * tested first because the later terms dereference it.
 */
#include "attendance/geofence_attendance_policy.h"

#include "sites/verification_zone_support.h"

bool GeofenceAttendancePolicy::automaticAttendanceRequired(
    const Company &company, const std::optional<Depot> &depot,
    const QList<DepotVerificationZone> &zones)
{
    return depot && depot->active && company.attendanceEnabled && company.geofenceEnabled
        && depot->automaticAttendanceEnabled
        && VerificationZoneSupport::hasMonitoring(*depot, zones);
}
