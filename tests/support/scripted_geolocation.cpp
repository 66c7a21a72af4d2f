/*
 * Plays a device location from public fields that a test sets before a call and reads after it, so
 * steering and inspecting go through one object. A position request with a delay waits on the
 * event loop; every other call finishes without suspending.
 */
#include "support/scripted_geolocation.h"

#include <qcoro/qcorotimer.h>

namespace testsupport {

namespace {
QCoro::Task<platform::GeoPosition> delayed(platform::GeoPosition position,
                                           std::chrono::milliseconds delay)
{
    // Touches nothing of the geolocation after the wait: the test may be over by then.
    co_await QCoro::sleepFor(delay);
    co_return position;
}
} // namespace

QCoro::Task<bool> ScriptedGeolocation::isLocationServiceEnabled()
{
    ++serviceQueries;
    co_return servicesEnabled;
}

QCoro::Task<platform::LocationPermission> ScriptedGeolocation::checkPermission()
{
    co_return permission;
}

QCoro::Task<platform::LocationPermission> ScriptedGeolocation::requestPermission()
{
    ++permissionRequests;
    if (!requestAnswers.isEmpty())
        permission = requestAnswers.takeFirst();
    co_return permission;
}

QCoro::Task<platform::GeoPosition>
ScriptedGeolocation::currentPosition(std::chrono::milliseconds timeLimit)
{
    ++positionRequests;
    // The limit is only noted, not applied: a positionDelay longer than timeLimit still ends with
    // the fix.
    lastTimeLimit = timeLimit;
    // A failure wins over a delay: with both set, the request throws without waiting, already
    // counted.
    if (positionFailure)
        std::rethrow_exception(positionFailure);
    if (positionDelay)
        co_return co_await delayed(position, *positionDelay);
    co_return position;
}

QCoro::Task<bool> ScriptedGeolocation::isPreciseAccuracy()
{
    if (preciseQueryFails)
        throw platform::StateError(QStringLiteral("The accuracy status is unavailable."));
    co_return precise;
}

QCoro::Task<> ScriptedGeolocation::openLocationSettings()
{
    ++locationSettingsOpened;
    co_return;
}

QCoro::Task<> ScriptedGeolocation::openAppSettings()
{
    ++appSettingsOpened;
    co_return;
}

} // namespace testsupport
