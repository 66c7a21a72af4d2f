#pragma once

#include <QList>

#include "platform/time/date_time.h"
#include "rota/shift.h"
#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "sites/monitored_geofence_region.h"

// What the device watches at one depot: the driver's shifts there and the span around them.
struct MonitoredDepotPlan
{
    Depot depot;
    QList<Shift> shifts; // ascending by scheduled start, never empty
    platform::DateTime monitorFrom; // UTC: the first shift's lead
    platform::DateTime monitorUntil; // UTC: the last shift's tail
    QList<DepotVerificationZone> verificationZones; // the depot's zones as loaded
    QList<MonitoredGeofenceRegion> clockOutRegions; // ids unique within the plan
};
