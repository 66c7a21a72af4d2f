/*
 * Collects the reasons against automatic attendance at a depot: first the company and depot
 * switches, then the fences. The checks do not stop at the first problem, so several sentences can
 * come back together.
 */
#include "sites/geofence_configuration_validator.h"

#include "sites/polygon_geometry.h"
#include "sites/verification_zone_support.h"

QStringList GeofenceConfigurationValidator::validate(const Company &company, const Depot &depot,
                                                     const QList<DepotVerificationZone> &zones)
{
    QStringList problems;
    if (!company.attendanceEnabled)
        problems << QStringLiteral("Company attendance is disabled.");
    if (!company.geofenceEnabled)
        problems << QStringLiteral("Company geofence attendance is disabled.");
    if (!depot.automaticAttendanceEnabled)
        problems << QStringLiteral("Automatic attendance is disabled for this depot.");
    if (!depot.active)
        problems << QStringLiteral("Depot is inactive.");
    const QList<DepotVerificationZone> active = VerificationZoneSupport::activeZones(zones);
    // The depot's own fence counts only as a fallback. Once one zone is active, a broken depot
    // fence is not reported.
    if (active.isEmpty()) {
        if (!PolygonGeometry::depotHasValidGeofence(depot))
            problems << QStringLiteral(
                "No active verification zones and no valid legacy depot geofence.");
        return problems;
    }
    // Each bad zone adds its own sentence, even when another active zone is usable.
    for (const DepotVerificationZone &zone : active) {
        if (!PolygonGeometry::zoneHasValidGeofence(zone))
            problems << QStringLiteral("Zone \"%1\" has an invalid geofence.").arg(zone.name);
    }
    return problems;
}
