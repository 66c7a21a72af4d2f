/*
 * Filters and sorts a depot's verification zones, then uses that list to decide whether a position
 * counts as inside and which regions to monitor. Matching, the monitoring check and the region
 * lists all start from activeZones, so they agree on which zones count and in what order. The
 * functions work on their arguments alone and keep no state between calls.
 */
#include "sites/verification_zone_support.h"

#include <algorithm>
#include <cmath>

#include <QSet>

#include "sites/geofence_math.h"
#include "sites/polygon_geometry.h"

QList<DepotVerificationZone>
VerificationZoneSupport::activeZones(const QList<DepotVerificationZone> &zones,
                                     std::optional<AttendanceBoundaryUse> forUse)
{
    QList<DepotVerificationZone> active;
    for (const DepotVerificationZone &zone : zones) {
        if (!zone.active)
            continue;
        // A zone marked for both uses passes either filter. Passing "both" as the filter is
        // narrower: it keeps only zones marked both, which is why matchLocation takes the
        // unfiltered list in that case.
        if (forUse && zone.attendanceUse != AttendanceBoundaryUse::both
            && zone.attendanceUse != *forUse)
            continue;
        active.append(zone);
    }
    // Zones that tie on sort order and lower-cased name, such as "Gate" and "gate", keep their
    // input order.
    std::stable_sort(active.begin(), active.end(),
                     [](const DepotVerificationZone &a, const DepotVerificationZone &b) {
                         if (a.sortOrder != b.sortOrder)
                             return a.sortOrder < b.sortOrder;
                         return a.name.toLower() < b.name.toLower();
                     });
    return active;
}

bool VerificationZoneSupport::zoneContainsLocation(const DepotVerificationZone &zone,
                                                   double accuracyMetres, double latitude,
                                                   double longitude)
{
    return GeofenceMath::isWithinFence(zone, accuracyMetres, latitude, longitude);
}

VerificationZoneMatch VerificationZoneSupport::matchLocation(
    const Depot &depot, const QList<DepotVerificationZone> &zones, double accuracyMetres,
    double latitude, double longitude, AttendanceBoundaryUse forUse)
{
    const double allowance = GeofenceMath::accuracyAllowance(accuracyMetres);
    const QList<DepotVerificationZone> all = activeZones(zones);
    VerificationZoneMatch result;
    if (all.isEmpty()) {
        const bool inside = GeofenceMath::isWithinDepot(depot, allowance, latitude, longitude);
        // A position outside the depot's fence leaves both flags false, though the distance to the
        // depot's coordinates is still reported.
        result.matched = inside;
        result.usedLegacyDepotFallback = inside;
        result.distanceMetres
            = GeofenceMath::distanceMetres(depot.latitude, depot.longitude, latitude, longitude);
        return result;
    }
    const QList<DepotVerificationZone> candidates
        = forUse == AttendanceBoundaryUse::both ? all : activeZones(zones, forUse);
    for (const DepotVerificationZone &zone : candidates) {
        if (!PolygonGeometry::zoneHasValidGeofence(zone))
            continue;
        // The sign is dropped, so signed distances of -12 and 12 metres both compare as 12.
        const double distance
            = std::abs(PolygonGeometry::signedDistanceToZoneMetres(zone, latitude, longitude));
        // The distance starts at infinity, so the first finite measurement is taken, and on a tie
        // the earlier zone stays nearest.
        if (distance < result.distanceMetres) {
            result.distanceMetres = distance;
            result.nearestZone = zone;
        }
        if (zoneContainsLocation(zone, allowance, latitude, longitude)) {
            // Sorted order beats nearness here. If an earlier zone missed the position by 3 metres
            // and this one contains it at 40, the result names this zone as nearest with 40.
            result.matched = true;
            result.zone = zone;
            result.nearestZone = zone;
            result.distanceMetres = distance;
            return result;
        }
    }
    return result;
}

bool VerificationZoneSupport::hasMonitoring(const Depot &depot,
                                            const QList<DepotVerificationZone> &zones)
{
    const QList<DepotVerificationZone> active = activeZones(zones);
    if (active.isEmpty())
        return PolygonGeometry::depotHasValidGeofence(depot);
    return std::any_of(active.begin(), active.end(), [](const DepotVerificationZone &zone) {
        return PolygonGeometry::zoneHasValidGeofence(zone);
    });
}

QList<MonitoredGeofenceRegion>
VerificationZoneSupport::regionsForDepot(const Depot &depot,
                                         const QList<DepotVerificationZone> &zones)
{
    QList<MonitoredGeofenceRegion> regions;
    for (const DepotVerificationZone &zone : activeZones(zones)) {
        if (!PolygonGeometry::zoneHasValidGeofence(zone))
            continue;
        const GeofenceMonitoringEnvelope envelope
            = PolygonGeometry::monitoringEnvelopeForDepot(zone);
        regions.append({MonitoredGeofenceRegion::nativeIdForZone(zone.id), depot.id, zone.id,
                        envelope.latitude, envelope.longitude, envelope.radiusMetres, zone.name});
    }
    if (!regions.isEmpty())
        return regions;
    // Reached also when active zones exist but none has a valid fence, so each depot yields at
    // least one region.
    const GeofenceMonitoringEnvelope envelope = PolygonGeometry::monitoringEnvelopeForDepot(depot);
    regions.append({depot.id, depot.id, std::nullopt, envelope.latitude, envelope.longitude,
                    envelope.radiusMetres, depot.name});
    return regions;
}

QList<MonitoredGeofenceRegion> VerificationZoneSupport::collectRegions(
    const QList<std::pair<Depot, QList<DepotVerificationZone>>> &depots)
{
    QList<MonitoredGeofenceRegion> regions;
    QSet<QString> ids;
    for (const auto &[depot, zones] : depots) {
        for (const MonitoredGeofenceRegion &region : regionsForDepot(depot, zones)) {
            if (ids.contains(region.id))
                continue;
            ids.insert(region.id);
            regions.append(region);
        }
        // Checked once per depot, so the list may overshoot: 18 regions plus a depot with 5 new
        // ones make 23, and the final cut drops that depot's last 3.
        if (regions.size() >= maxMonitoredRegions)
            break;
    }
    return regions.mid(0, maxMonitoredRegions);
}
