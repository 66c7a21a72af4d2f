#pragma once

#include <qcoro/qcorotask.h>

#include "attendance/geofence_readiness.h"

// What the location is wanted for.
enum class LocationAccessPurpose {
    foregroundFix, // one position while the app is in use
    backgroundGeofence, // region monitoring, which needs access at all times
};

// The application's reading of the platform's permission answer.
enum class LocationPermissionState { denied, permanentlyDenied, whenInUse, always, restricted };

// Asks for the location permission a purpose needs, over the registered platform geolocation.
// Platform failures propagate, except from isPreciseLocationEnabled.
class LocationPermissionCoordinator
{
public:
    LocationPermissionCoordinator() = delete;

    // A denied or undeterminable answer is asked once; a background purpose asks again for the
    // upgrade from while-in-use. Denied for ever is never asked again.
    static QCoro::Task<LocationPermissionState> ensurePermission(LocationAccessPurpose purpose);
    // Asks for always-allowed only when the answer is while-in-use.
    static QCoro::Task<LocationPermissionState> requestBackgroundUpgrade();
    // A failure of the query counts as precise.
    static QCoro::Task<bool> isPreciseLocationEnabled();
    static QCoro::Task<> openLocationSettings();
    static QCoro::Task<> openAppSettings();
};

// Whether automatic arrival can work while the app is closed.
struct BackgroundArrivalReadiness
{
    bool alwaysAllowed = false;
    bool batteryUnrestricted = true; // battery restrictions are not inspected
    GeofencePermissionState permissionState = GeofencePermissionState::unknown;
    bool preciseLocationEnabled = true;

    bool operator==(const BackgroundArrivalReadiness &) const = default;
};

// Reports and repairs the readiness of automatic arrival while the app is closed.
class BackgroundArrivalPermissionService
{
public:
    BackgroundArrivalPermissionService() = delete;

    static GeofencePermissionState geofenceStateFor(LocationPermissionState state);

    static QCoro::Task<BackgroundArrivalReadiness> check();
    // Requests what is missing, then checks.
    static QCoro::Task<BackgroundArrivalReadiness> ensure();
    // The app's settings page when access is not at all times or not precise; otherwise the
    // battery settings when restricted; otherwise nothing.
    static QCoro::Task<> openFixSettings(BackgroundArrivalReadiness readiness);
    // Battery optimisation is not inspected on any platform we ship to: nothing to open.
    static QCoro::Task<> openBatterySettings();
};
