/*
 * Gets one position for attendance and reports the outcome as a LocationResult, holding either a
 * location or an error type with a message. capture runs the steps in order: services on,
 * permission given, position read, accuracy sufficient. getCurrentLocation puts a time limit
 * around it and turns exceptions into the same fixed failures, so callers handle results and need
 * not catch anything from the capture. The factory at the end picks the mock service in test runs
 * and the real one otherwise.
 */
#include "attendance/location_service.h"

#include "attendance/location_permission_coordinator.h"
#include "platform/async/time_limit.h"
#include "platform/diagnostics/test_run.h"
#include "platform/registry/platform_services.h"
#include "platform/services/device_services.h"
#include "platform/time/clock.h"

LocationResult LocationResult::success(GeoLocation location)
{
    LocationResult result;
    result.m_location = std::move(location);
    return result;
}

LocationResult LocationResult::failure(LocationErrorType type, QString message)
{
    LocationResult result;
    result.m_errorType = type;
    result.m_message = std::move(message);
    return result;
}

// These shared results are built during static initialisation. The order across source files is
// not defined, so static initialisers elsewhere must not read them.
const LocationResult LocationResult::serviceDisabled = LocationResult::failure(
    LocationErrorType::serviceDisabled, QStringLiteral("Location services are disabled."));
const LocationResult LocationResult::permissionDenied = LocationResult::failure(
    LocationErrorType::permissionDenied, QStringLiteral("Location permission denied."));
const LocationResult LocationResult::permissionPermanentlyDenied
    = LocationResult::failure(LocationErrorType::permissionPermanentlyDenied,
                              QStringLiteral("Location permission permanently denied."));
// Shares its error type with permissionDenied, so userMessage gives the same text for both; only
// the stored message tells them apart.
const LocationResult LocationResult::permissionUndetermined
    = LocationResult::failure(LocationErrorType::permissionDenied,
                              QStringLiteral("Location permission could not be determined."));
const LocationResult LocationResult::inaccurate = LocationResult::failure(
    LocationErrorType::inaccurate, QStringLiteral("Location accuracy insufficient."));
const LocationResult LocationResult::timedOut = LocationResult::failure(
    LocationErrorType::timeout, QStringLiteral("Timed out getting location."));
const LocationResult LocationResult::unknownFailure = LocationResult::failure(
    LocationErrorType::unknown, QStringLiteral("Could not determine your location."));

// Known error types have a fixed text and their stored message is ignored. The stored message is
// used only for an unknown error or when no error type is set, with a general sentence if it is
// empty.
QString LocationResult::userMessage() const
{
    if (m_errorType) {
        switch (*m_errorType) {
        case LocationErrorType::permissionDenied:
            return QStringLiteral("Location permission was denied. Allow location access to "
                                  "record your attendance.");
        case LocationErrorType::permissionPermanentlyDenied:
            return QStringLiteral("Location permission is permanently denied. Enable it in "
                                  "your device Settings to check in.");
        case LocationErrorType::serviceDisabled:
            return QStringLiteral("Location services are turned off. Turn them on to record "
                                  "your attendance.");
        case LocationErrorType::timeout:
            return QStringLiteral("Could not get a location fix in time. Move to an open area "
                                  "and try again.");
        case LocationErrorType::inaccurate:
            return QStringLiteral("We couldn't confirm your location accurately enough. Move "
                                  "to an open area and try again.");
        case LocationErrorType::unknown:
            break;
        }
    }
    if (!m_message.isEmpty())
        return m_message;
    return QStringLiteral("Could not determine your location.");
}

namespace {
// Exceptions from the platform calls are not caught here; getCurrentLocation maps them.
QCoro::Task<LocationResult> capture(std::optional<double> maxAccuracyMetres,
                                    std::chrono::milliseconds timeout)
{
    const std::shared_ptr<platform::Geolocation> geolocation
        = platform::PlatformServices::geolocation();
    // Asked before the permission, so nobody is prompted for access while location services are
    // off.
    if (!co_await geolocation->isLocationServiceEnabled())
        co_return LocationResult::serviceDisabled;

    // The foreground purpose accepts while-in-use access, so no upgrade to access at all times is
    // requested.
    const LocationPermissionState permission
        = co_await LocationPermissionCoordinator::ensurePermission(
            LocationAccessPurpose::foregroundFix);
    switch (permission) {
    case LocationPermissionState::denied:
        co_return LocationResult::permissionDenied;
    case LocationPermissionState::permanentlyDenied:
        co_return LocationResult::permissionPermanentlyDenied;
    case LocationPermissionState::restricted:
        co_return LocationResult::permissionUndetermined;
    case LocationPermissionState::whenInUse:
    case LocationPermissionState::always:
        break;
    }

    const platform::GeoPosition position = co_await geolocation->currentPosition(timeout);
    // The limit itself still passes: with a maximum of 50 metres, 50 is accepted and 50.1 is
    // inaccurate. Without a maximum, any accuracy is accepted.
    if (maxAccuracyMetres && position.accuracyMetres > *maxAccuracyMetres)
        co_return LocationResult::inaccurate;
    GeoLocation location;
    location.latitude = position.latitude;
    location.longitude = position.longitude;
    location.accuracyMetres = position.accuracyMetres;
    // A position without a timestamp is dated with the current time. The result is in UTC either
    // way.
    location.capturedAt = position.timestamp.value_or(platform::Clock::nowUtc()).toUtc();
    co_return LocationResult::success(std::move(location));
}
} // namespace

QCoro::Task<LocationResult>
MobileLocationService::getCurrentLocation(std::optional<double> maxAccuracyMetres,
                                          std::chrono::milliseconds timeout)
{
    try {
        // The same timeout applies twice: inside capture to the position request alone, and here
        // to the whole sequence, permission prompt included. With 10 seconds, a prompt answered
        // after 4 leaves about 6 for the fix.
        std::optional<LocationResult> result
            = co_await platform::withTimeLimit(capture(maxAccuracyMetres, timeout), timeout);
        if (!result)
            co_return LocationResult::timedOut;
        co_return std::move(*result);
    } catch (const platform::LocationTimeoutError &) {
        // The platform can still fail in these ways after the checks in capture have passed, for
        // example when services are switched off before the fix arrives. Each typed error gives
        // the same result as the matching check.
        co_return LocationResult::timedOut;
    } catch (const platform::LocationPermissionDeniedError &) {
        co_return LocationResult::permissionDenied;
    } catch (const platform::LocationServiceDisabledError &) {
        co_return LocationResult::serviceDisabled;
    } catch (...) {
        // Anything else becomes a general failure, and the details of the exception are dropped.
        co_return LocationResult::unknownFailure;
    }
}

// The values are constant, so repeated runs give equal locations. The capture time is the epoch
// itself, so code that measures the age of a fix will see a very old one.
GeoLocation MockLocationService::fixedLocation()
{
    GeoLocation location;
    location.latitude = 53.8008;
    location.longitude = -1.5491;
    location.accuracyMetres = 8;
    location.capturedAt = platform::DateTime::fromMicrosecondsSinceEpoch(0, true);
    return location;
}

// Both arguments are ignored: a maximum of 5 metres still succeeds, although the fixed accuracy is
// 8.
QCoro::Task<LocationResult> MockLocationService::getCurrentLocation(std::optional<double>,
                                                                    std::chrono::milliseconds)
{
    co_return LocationResult::success(fixedLocation());
}

// The choice is made on each call, and the caller owns the new service. In a test run the mock
// answers without touching the platform's geolocation or prompting for permission.
std::unique_ptr<LocationService> createDefaultLocationService()
{
    if (platform::isTestRun())
        return std::make_unique<MockLocationService>();
    return std::make_unique<MobileLocationService>();
}
