/*
 * Writes and reads region ids: an id with no known prefix parses to none, so a depot id must not
 * begin with one.
 */
#include "sites/monitored_geofence_region.h"

QString MonitoredGeofenceRegion::nativeIdForZone(const QString &zoneId)
{
    return zonePrefix + zoneId;
}

std::optional<QString> MonitoredGeofenceRegion::parseZoneId(const QString &regionId)
{
    if (regionId.startsWith(zonePrefix))
        return regionId.mid(zonePrefix.size());
    if (regionId.startsWith(runOutPrefix) || regionId.startsWith(jobClockOutPrefix))
        return regionId;
    return std::nullopt;
}
