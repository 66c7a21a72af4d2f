/*
 * Copies a clock-out zone with a new id or workplace, and recasts it as a verification zone so
 * that fence code written for depots can take it.
 */
#include "sites/job_clock_out_zone.h"

JobClockOutZone JobClockOutZone::copyWith(const Changes &changes) const
{
    JobClockOutZone copy = *this;
    // Unset keeps the old id, while an empty string is a value and clears it, which makes the copy
    // a new zone to JobClockOutZoneService::saveZone.
    if (changes.id)
        copy.id = *changes.id;
    if (changes.companyId)
        copy.companyId = *changes.companyId;
    return copy;
}

DepotVerificationZone JobClockOutZone::asVerificationZone() const
{
    DepotVerificationZone zone;
    zone.id = id;
    zone.companyId = companyId;
    zone.depotId = id;
    zone.name = name;
    zone.latitude = latitude;
    zone.longitude = longitude;
    zone.geofenceType = geofenceType;
    zone.geofenceRadiusMetres = geofenceRadiusMetres;
    zone.geofencePolygon = geofencePolygon;
    zone.geofenceToleranceMetres = geofenceToleranceMetres;
    zone.verificationMode = DepotVerificationMode::geofenceOnly;
    zone.bluetoothVerificationEnabled = false;
    zone.depotDeviceVerificationEnabled = false;
    zone.verificationCapabilities = {QStringLiteral("gps")};
    zone.attendanceUse = AttendanceBoundaryUse::both;
    zone.active = active;
    zone.sortOrder = 0;
    return zone;
}
