/*
 * Converts permission states to and from the names they are stored under, and makes changed copies
 * of a readiness value.
 */
#include "attendance/geofence_readiness.h"

#include "backend/wire_value_table.h"

namespace {

// Both conversions read this one table, so a state added to the enum needs a row here.
constexpr WireValue<GeofencePermissionState> kGeofencePermissionStateNames[] = {
    {GeofencePermissionState::backgroundAllowed, "backgroundAllowed"},
    {GeofencePermissionState::foregroundOnly, "foregroundOnly"},
    {GeofencePermissionState::denied, "denied"},
    {GeofencePermissionState::permanentlyDenied, "permanentlyDenied"},
    {GeofencePermissionState::restricted, "restricted"},
    {GeofencePermissionState::servicesOff, "servicesOff"},
    {GeofencePermissionState::unknown, "unknown"},
    {GeofencePermissionState::unsupportedPlatform, "unsupportedPlatform"},
};

} // namespace

QString geofencePermissionStateName(GeofencePermissionState state)
{
    return wireTableText(kGeofencePermissionStateNames, state);
}

std::optional<GeofencePermissionState> geofencePermissionStateFromString(const QString &text)
{
    return wireTableMatch(kGeofencePermissionStateNames, text);
}

// Works on a copy, so the receiver keeps its own flag and the other fields carry over.
GeofenceReadiness GeofenceReadiness::withMonitoringActive(bool active) const
{
    GeofenceReadiness copy = *this;
    copy.monitoringActive = active;
    return copy;
}
