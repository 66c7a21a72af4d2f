/*
 * Turns a region crossing into the background entry point's input and starts that entry as a
 * detached task, leaving the monitor's callback free to return at once.
 */
#include "attendance/geofence_background_hook.h"

#include "platform/async/detached.h"

GeofenceCallbackInput
GeofenceBackgroundHook::callbackInputFor(const platform::RegionCrossingReport &report)
{
    GeofenceCallbackInput input;
    input.regionIds = {report.regionId};
    // Only an exit maps to exit; every other crossing counts as an enter.
    input.transition = report.crossing == platform::RegionCrossing::exit
        ? GeofenceCallbackTransition::exit
        : GeofenceCallbackTransition::enter;
    input.latitude = report.latitude;
    input.longitude = report.longitude;
    return input;
}

void GeofenceBackgroundHook::install(platform::RegionMonitor &monitor, InBackground inBackground,
                                     Entry entry)
{
    if (!entry)
        entry = plimsorraGeofenceTriggered;
    monitor.setBackgroundHandler([inBackground = std::move(inBackground), entry = std::move(entry)](
                                     const platform::RegionCrossingReport &report) {
        // Asked anew at each crossing, since the application can change state after installation.
        if (inBackground && !inBackground())
            return;
        // The input is built before the task starts, so the task does not depend on the report
        // reference outliving this callback.
        platform::runDetached(entry(callbackInputFor(report)),
                              QStringLiteral("Geofence background wake-up"));
    });
}
