#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <optional>

#include "attendance/attendance_record.h"
#include "attendance/geofence_event.h"
#include "attendance/monitored_depot_plan.h"
#include "platform/json/json_fwd.h"
#include "platform/time/date_time.h"
#include "rota/shift.h"
#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "workplace/company.h"

// A region event turned back into the depot it belongs to.
struct ResolvedGeofenceEvent
{
    Depot depot;
    GeofenceEvent event; // depotId is the depot's id
    QList<DepotVerificationZone> verificationZones; // the plan's
};

// What the device monitors and what the background region callback needs to handle an event
// without the backend: the driver, the workplace's attendance settings, the registered plans
// and the attendance known for their shifts.
struct GeofenceMonitorSnapshot
{
    QString driverId;
    Company company; // only the attendance settings survive a save and load
    QList<MonitoredDepotPlan> plans;
    // By shift id; after a load only records with an actual start, rebuilt from it.
    QHash<QString, AttendanceRecord> attendance;
    platform::DateTime savedAt; // UTC

    // The first plan that owns the region (through its clock-out regions, its depot's own fence
    // or one of its zones), with the event pointed at that depot; none when no plan does.
    std::optional<ResolvedGeofenceEvent> resolveEvent(const GeofenceEvent &event,
                                                      const QString &regionId) const;
    // The shifts of the first plan at that depot; empty when none.
    QList<Shift> shiftsForDepot(const QString &depotId) const;

    Json toJson() const;
    // None for anything malformed: a missing required value or one of the wrong kind.
    static std::optional<GeofenceMonitorSnapshot> fromJson(const Json &value);
};
