#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "fleet/driver_vehicle_job.h"
#include "platform/time/date_time.h"
#include "rota/shift.h"
#include "rota/shift_note_preset.h"
#include "sites/depot.h"
#include "sites/depot_verification_zone.h"
#include "sites/job_clock_out_zone.h"
#include "sites/monitored_geofence_region.h"

// What leaving a region means for clocking out.
enum class ClockOutRegionRole {
    main, // the place where the shift ends
    runOut, // a run-out job's finish area
};

// Where and when a driver may clock out: the extra regions of job types and run-out jobs, and
// the clock-out window around the scheduled end. Pure.
class ClockOutBoundaryResolver
{
public:
    ClockOutBoundaryResolver() = delete;

    static constexpr int defaultClockOutLateMinutes = 120;
    static constexpr int defaultRunOutExtensionMinutes = 180;

    // The "c:" region of the shift's job type and an "r:" region per run-out that has a finish
    // area; ids unique.
    static QList<MonitoredGeofenceRegion>
    extraMonitoringRegions(const QList<JobClockOutZone> &clockOutZones, const Depot &depot,
                           const QList<ShiftNotePreset> &jobTypes,
                           const QList<DriverVehicleJob> &runOuts, const Shift &shift);
    // The first active job type named like the shift's notes (trimmed, any case).
    static std::optional<ShiftNotePreset> jobTypeFor(const Shift &shift,
                                                     const QList<ShiftNotePreset> &jobTypes);
    // The first active zone with that id; none for no id.
    static std::optional<JobClockOutZone> zoneById(const std::optional<QString> &zoneId,
                                                   const QList<JobClockOutZone> &zones);
    static QString nativeIdForJobClockOut(const QString &id);
    static QList<DriverVehicleJob> openRunOutsForDriver(const QString &driverId,
                                                        const QList<DriverVehicleJob> &jobs);
    static bool openRunOutBlocksClockOut(const QList<DriverVehicleJob> &openRunOuts);
    static ClockOutRegionRole roleForNativeId(const std::optional<QString> &regionId);
    // With a job type clock-out area only its "c:" regions count; otherwise the depot's own
    // fence and its zones (and no id at all) do.
    static bool isMainClockOutRegion(const QList<ShiftNotePreset> &jobTypes,
                                     const std::optional<QString> &regionId, const Shift &shift);
    // Never for a run-out region or while any run-out is open.
    static bool shouldClockOutOnRegionExit(const QList<ShiftNotePreset> &jobTypes,
                                           const std::optional<QString> &regionId,
                                           const QList<DriverVehicleJob> &openRunOuts,
                                           const Shift &shift);
    // From the clock-out opening on; without an open run-out, only up to the closing time
    // (both ends included).
    static bool timeAllows(const Depot &depot, const platform::DateTime &time,
                           const QList<DriverVehicleJob> &openRunOuts, const Shift &shift);
    // The latest of the depot's late minutes after the end (120 by default), each open run-out's
    // extension after the end (180 by default) and each open run-out's due time.
    static platform::DateTime clockOutClosesAt(const Depot &depot,
                                               const QList<DriverVehicleJob> &openRunOuts,
                                               const Shift &shift);
    // Inside the job type's clock-out area when the shift has one (the depot does not count
    // then); otherwise inside a clock-out zone of the depot, or its own fence.
    static bool locationAllows(const QList<JobClockOutZone> &clockOutZones, const Depot &depot,
                               const QList<DepotVerificationZone> &zones,
                               const QList<ShiftNotePreset> &jobTypes, const Shift &shift,
                               double accuracyMetres, double latitude, double longitude);
};
