/*
 * Asks the platform for location access and translates its answers, first into the application's
 * permission state and then into the geofence state. The coordinator holds the single steps:
 * asking, upgrading to access at all times, testing precision and opening settings. The background
 * arrival service chains them: ensure asks, upgrades if needed and ends in check, which reads
 * everything afresh. No state is kept between calls; each one fetches the registered geolocation
 * and queries it again.
 */
#include "attendance/location_permission_coordinator.h"

#include <QLoggingCategory>

#include "platform/registry/platform_services.h"
#include "platform/services/device_services.h"

Q_LOGGING_CATEGORY(lcLocationPermission, "plimsorra.location")

namespace {
using platform::LocationPermission;

// An answer the platform cannot determine becomes restricted, as would a value outside the enum.
LocationPermissionState stateFor(LocationPermission answer)
{
    switch (answer) {
    case LocationPermission::denied:
        return LocationPermissionState::denied;
    case LocationPermission::deniedForever:
        return LocationPermissionState::permanentlyDenied;
    case LocationPermission::whileInUse:
        return LocationPermissionState::whenInUse;
    case LocationPermission::always:
        return LocationPermissionState::always;
    case LocationPermission::unableToDetermine:
        break;
    }
    return LocationPermissionState::restricted;
}
} // namespace

QCoro::Task<LocationPermissionState>
LocationPermissionCoordinator::ensurePermission(LocationAccessPurpose purpose)
{
    // The local shared pointer keeps the geolocation alive while the coroutine is suspended, even
    // if the registry drops its own.
    const std::shared_ptr<platform::Geolocation> geolocation
        = platform::PlatformServices::geolocation();
    // Some platforms only settle the answer once the services were asked about.
    co_await geolocation->isLocationServiceEnabled();
    LocationPermission answer = co_await geolocation->checkPermission();
    // The new answer replaces the old one, so the upgrade test below sees what the user has just
    // chosen.
    if (answer == LocationPermission::denied || answer == LocationPermission::unableToDetermine)
        answer = co_await geolocation->requestPermission();
    // A background purpose can therefore ask twice: denied, then while-in-use after the first
    // request, then a second request for access at all times. A foreground purpose stops at
    // while-in-use.
    if (purpose == LocationAccessPurpose::backgroundGeofence
        && answer == LocationPermission::whileInUse)
        answer = co_await geolocation->requestPermission();
    co_return stateFor(answer);
}

QCoro::Task<LocationPermissionState> LocationPermissionCoordinator::requestBackgroundUpgrade()
{
    const std::shared_ptr<platform::Geolocation> geolocation
        = platform::PlatformServices::geolocation();
    LocationPermission answer = co_await geolocation->checkPermission();
    if (answer == LocationPermission::whileInUse)
        answer = co_await geolocation->requestPermission();
    co_return stateFor(answer);
}

QCoro::Task<bool> LocationPermissionCoordinator::isPreciseLocationEnabled()
{
    // The lookup and the await both sit inside the try, so a failure of either counts as precise.
    // Exceptions not derived from std::exception still reach the caller.
    try {
        const std::shared_ptr<platform::Geolocation> geolocation
            = platform::PlatformServices::geolocation();
        co_return co_await geolocation->isPreciseAccuracy();
    } catch (const std::exception &e) {
        qCDebug(lcLocationPermission)
            << "Precise location query failed; taken as precise" << platform::logSummaryOf(e);
        co_return true;
    }
}

QCoro::Task<> LocationPermissionCoordinator::openLocationSettings()
{
    const std::shared_ptr<platform::Geolocation> geolocation
        = platform::PlatformServices::geolocation();
    co_await geolocation->openLocationSettings();
}

QCoro::Task<> LocationPermissionCoordinator::openAppSettings()
{
    const std::shared_ptr<platform::Geolocation> geolocation
        = platform::PlatformServices::geolocation();
    co_await geolocation->openAppSettings();
}

GeofencePermissionState
BackgroundArrivalPermissionService::geofenceStateFor(LocationPermissionState state)
{
    switch (state) {
    case LocationPermissionState::denied:
        return GeofencePermissionState::denied;
    case LocationPermissionState::permanentlyDenied:
        return GeofencePermissionState::permanentlyDenied;
    case LocationPermissionState::whenInUse:
        return GeofencePermissionState::foregroundOnly;
    case LocationPermissionState::always:
        return GeofencePermissionState::backgroundAllowed;
    case LocationPermissionState::restricted:
        break;
    }
    return GeofencePermissionState::restricted;
}

// Only reads and never prompts, so it can be called just to display the state. While-in-use access
// gives alwaysAllowed false and the state foregroundOnly.
QCoro::Task<BackgroundArrivalReadiness> BackgroundArrivalPermissionService::check()
{
    const std::shared_ptr<platform::Geolocation> geolocation
        = platform::PlatformServices::geolocation();
    const LocationPermissionState state = stateFor(co_await geolocation->checkPermission());
    BackgroundArrivalReadiness readiness;
    readiness.alwaysAllowed = state == LocationPermissionState::always;
    readiness.batteryUnrestricted = true;
    readiness.permissionState = geofenceStateFor(state);
    readiness.preciseLocationEnabled
        = co_await LocationPermissionCoordinator::isPreciseLocationEnabled();
    co_return readiness;
}

QCoro::Task<BackgroundArrivalReadiness> BackgroundArrivalPermissionService::ensure()
{
    // The returned state is dropped because the permission is read again below.
    co_await LocationPermissionCoordinator::ensurePermission(
        LocationAccessPurpose::backgroundGeofence);
    const std::shared_ptr<platform::Geolocation> geolocation
        = platform::PlatformServices::geolocation();
    LocationPermission answer = co_await geolocation->checkPermission();
    // A driver who keeps answering while-in-use can be asked once more here, after the requests
    // ensurePermission has already made.
    if (answer == LocationPermission::whileInUse)
        co_await LocationPermissionCoordinator::requestBackgroundUpgrade();
    // With access at all times the battery exemption would be asked for here; no platform we
    // ship to restricts it.
    co_return co_await check();
}

QCoro::Task<>
BackgroundArrivalPermissionService::openFixSettings(BackgroundArrivalReadiness readiness)
{
    // Both problems are handled on the same settings page, so this branch returns and does not go
    // on to the battery step.
    if (!readiness.alwaysAllowed || !readiness.preciseLocationEnabled) {
        co_await LocationPermissionCoordinator::openAppSettings();
        co_return;
    }
    // check sets batteryUnrestricted to true, so a readiness that comes from it never gets this
    // far.
    if (!readiness.batteryUnrestricted)
        co_await openBatterySettings();
}

QCoro::Task<> BackgroundArrivalPermissionService::openBatterySettings()
{
    // The co_return is what makes this body a coroutine; without it the function would have to
    // return a task itself.
    co_return;
}
