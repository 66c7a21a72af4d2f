#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include "attendance/monitored_depot_plan.h"
#include "fleet/driver_vehicle_job.h"
#include "platform/time/date_time.h"
#include "rota/shift.h"
#include "rota/shift_note_preset.h"
#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "sites/job_clock_out_zone.h"
#include "sites/monitored_geofence_region.h"
#include "workplace/company.h"

// Which of the driver's shifts the device watches, grouped per depot, and the flat list of
// regions to register for them. Pure.
class GeofenceMonitoringPlanner
{
public:
    GeofenceMonitoringPlanner() = delete;

    static constexpr int leadAfterEarlyArrivalMinutes = 60;
    static constexpr int tailMinutes = 30;
    static constexpr int horizonHours = 24;
    static constexpr int maxPlans = 20;
    static constexpr int maxRegions = 20;

    struct Extras
    {
        QList<JobClockOutZone> clockOutZones{};
        QList<ShiftNotePreset> jobTypes{};
        QList<DriverVehicleJob> openRunOuts{};
    };

    // Nothing while the workplace has geofencing or attendance off. A shift is watched from its
    // start less (early-arrival window + 60 min) until 30 min after its end, when it is the
    // driver's, of this company, still to be worked, at an active depot with automatic
    // attendance and a usable fence, and its watch starts within 24 h. Plans are ordered by
    // their first shift and capped at 20.
    static QList<MonitoredDepotPlan>
    plan(const Company &company, const QHash<QString, Depot> &depotsById, const QString &driverId,
         const platform::DateTime &now, const QList<Shift> &shifts,
         const QHash<QString, QList<DepotVerificationZone>> &zonesByDepotId);
    static QList<MonitoredDepotPlan>
    plan(const Company &company, const QHash<QString, Depot> &depotsById, const QString &driverId,
         const platform::DateTime &now, const QList<Shift> &shifts,
         const QHash<QString, QList<DepotVerificationZone>> &zonesByDepotId, const Extras &extras);

    // The fences of every plan first, then clock-out regions while room is left; at most 20.
    static QList<MonitoredGeofenceRegion> monitoringRegions(const QList<MonitoredDepotPlan> &plans);

    static platform::DateTime monitorFromFor(const Company &company, const Shift &shift);
    static platform::DateTime monitorUntilFor(const Shift &shift);
};
