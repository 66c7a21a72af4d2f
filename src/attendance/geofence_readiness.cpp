#include "attendance/geofence_readiness.h"

#include <array>
#include <utility>

namespace {
constexpr std::array<std::pair<GeofencePermissionState, const char *>, 8> kNames{{
    {GeofencePermissionState::backgroundAllowed, "backgroundAllowed"},
    {GeofencePermissionState::foregroundOnly, "foregroundOnly"},
    {GeofencePermissionState::denied, "denied"},
    {GeofencePermissionState::permanentlyDenied, "permanentlyDenied"},
    {GeofencePermissionState::restricted, "restricted"},
    {GeofencePermissionState::servicesOff, "servicesOff"},
    {GeofencePermissionState::unknown, "unknown"},
    {GeofencePermissionState::unsupportedPlatform, "unsupportedPlatform"},
}};
} // namespace

QString geofencePermissionStateName(GeofencePermissionState state)
{
    for (const auto &[value, name] : kNames) {
        if (value == state)
            return QLatin1String(name);
    }
    return QStringLiteral("unknown");
}

std::optional<GeofencePermissionState> geofencePermissionStateFromString(const QString &text)
{
    for (const auto &[value, name] : kNames) {
        if (text == QLatin1String(name))
            return value;
    }
    return std::nullopt;
}

GeofenceReadiness GeofenceReadiness::withMonitoringActive(bool active) const
{
    GeofenceReadiness copy = *this;
    copy.monitoringActive = active;
    return copy;
}
