/*
 * Answers location requests from a list that a test prepares, one answer per request in order, and
 * can hold requests at a gate until the test opens it.
 */
#include "scripted_location_service.h"

#include <qcoro/qcorosignal.h>

namespace attendancetest {

void FixGate::release()
{
    released = true;
    emit opened();
}

LocationResult ScriptedLocations::fixAt(double latitude, double longitude, double accuracy)
{
    GeoLocation location;
    location.latitude = latitude;
    location.longitude = longitude;
    location.accuracyMetres = accuracy;
    return LocationResult::success(location);
}

ScriptedLocationService::ScriptedLocationService(std::shared_ptr<ScriptedLocations> script)
    : m_script(std::move(script))
{ }

QCoro::Task<LocationResult>
ScriptedLocationService::getCurrentLocation(std::optional<double> maxAccuracyMetres,
                                            std::chrono::milliseconds)
{
    // A request may still wait at the gate after its service is gone, so this local share keeps
    // the script alive for the rest of the coroutine.
    const std::shared_ptr<ScriptedLocations> script = m_script;
    script->requestedBounds.append(maxAccuracyMetres);
    if (script->gate && !script->gate->released)
        co_await qCoro(script->gate.get(), &FixGate::opened);
    if (script->answers.isEmpty())
        co_return LocationResult::timedOut;
    co_return script->answers.takeFirst();
}

} // namespace attendancetest
