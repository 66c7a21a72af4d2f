#pragma once

#include <functional>
#include <qcoro/qcorotask.h>

#include "attendance/geofence_background_processor.h"
#include "platform/location/region_monitor.h"

// Hands the phone's region crossings to the background entry point, as the platform's own
// wake-up does: a crossing reported while the application is in the background reaches
// plimsorraGeofenceTriggered, which prepares the backend itself. In the foreground the running
// controller handles the crossing from the monitor's signal, so nothing is started here.
class GeofenceBackgroundHook
{
public:
    GeofenceBackgroundHook() = delete;

    using InBackground = std::function<bool()>;
    using Entry = std::function<QCoro::Task<>(GeofenceCallbackInput)>;

    // One crossing as the platform's callback delivers it: its one region as registered, the
    // kind of crossing and the device's position, which carries no accuracy there.
    static GeofenceCallbackInput callbackInputFor(const platform::RegionCrossingReport &report);

    // Replaces the monitor's background handler; without inBackground every crossing counts as
    // one in the background. Failures of the entry point end in the detached-task handler; they
    // never reach the monitor.
    static void install(platform::RegionMonitor &monitor, InBackground inBackground,
                        Entry entry = plimsorraGeofenceTriggered);
};
