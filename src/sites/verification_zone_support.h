#pragma once

#include <QList>
#include <limits>
#include <optional>

#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "sites/monitored_geofence_region.h"

// Where a position fell among a depot's zones.
struct VerificationZoneMatch
{
    bool matched = false;
    std::optional<DepotVerificationZone> zone; // the zone that contains the position
    bool usedLegacyDepotFallback = false; // the depot's own fence decided
    std::optional<DepotVerificationZone> nearestZone; // none when no zone was measured
    double distanceMetres = std::numeric_limits<double>::infinity();
};

// Selecting and matching a depot's verification zones. Pure; never fails.
class VerificationZoneSupport
{
public:
    VerificationZoneSupport() = delete;

    // The active zones (of the use, or of both uses, when one is given) by sort order, then by
    // lower-cased name.
    static QList<DepotVerificationZone> activeZones(const QList<DepotVerificationZone> &zones,
                                                    std::optional<AttendanceBoundaryUse> forUse
                                                    = std::nullopt);
    // A polygon zone with its tolerance plus the accuracy allowance, a circle on its radius
    // plus the allowance.
    static bool zoneContainsLocation(const DepotVerificationZone &zone, double accuracyMetres,
                                     double latitude, double longitude);
    // The first zone for the use that contains the position. Only a depot without any active
    // zone is matched on its own fence; one whose active zones all serve the other use is
    // never matched.
    static VerificationZoneMatch
    matchLocation(const Depot &depot, const QList<DepotVerificationZone> &zones,
                  double accuracyMetres, double latitude, double longitude,
                  AttendanceBoundaryUse forUse = AttendanceBoundaryUse::both);
    // Some active zone has a valid fence; without active zones, the depot's own fence is valid.
    static bool hasMonitoring(const Depot &depot, const QList<DepotVerificationZone> &zones);

    // The platform allows only so many monitored regions at once.
    static constexpr int maxMonitoredRegions = 20;

    // One "z:" region per active zone with a valid fence (in the zones' sorted order); without
    // such a zone, the depot's own region under the depot id.
    static QList<MonitoredGeofenceRegion>
    regionsForDepot(const Depot &depot, const QList<DepotVerificationZone> &zones);
    // The regions of each depot in turn, skipping ids already taken; depots are taken whole
    // until the list is full, and the list is cut to 20.
    static QList<MonitoredGeofenceRegion>
    collectRegions(const QList<std::pair<Depot, QList<DepotVerificationZone>>> &depots);
};
