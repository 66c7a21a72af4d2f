#pragma once

#include <QString>
#include <optional>

// Whether region monitoring may use the device's location. Stored and shown by name only.
enum class GeofencePermissionState {
    backgroundAllowed, // at all times: monitoring works with the app closed
    foregroundOnly, // only while the app is in use; regions are still registered
    denied, // a request may be repeated
    permanentlyDenied,
    restricted, // blocked by the system
    servicesOff, // the device's location services are off
    unknown, // the platform gave no definite state
    unsupportedPlatform, // this platform has no region monitoring
};

QString geofencePermissionStateName(GeofencePermissionState state);
std::optional<GeofencePermissionState> geofencePermissionStateFromString(const QString &text);

// Whether region monitoring can work, with the sentence to show.
struct GeofenceReadiness
{
    GeofencePermissionState permissionState = GeofencePermissionState::unknown;
    bool monitoringActive = false;
    QString message;
    bool preciseLocationEnabled = true;
    bool locationServicesEnabled = true;

    GeofenceReadiness withMonitoringActive(bool active) const;

    bool operator==(const GeofenceReadiness &) const = default;
};
