#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/driver_vehicle_job.h"
#include "fleet/shift_vehicle_usage.h"

// A job the office allocates; the clock-out cover goes with it when an extension or a zone is
// given.
struct DriverVehicleJobAllocation
{
    QString driverId;
    QString vehicleId;
    DriverVehicleJobKind kind = DriverVehicleJobKind::cleaning;
    std::optional<QString> notes;
    std::optional<platform::DateTime> dueAt;
    std::optional<QString> jobTypeId;
    std::optional<int> clockOutExtendMinutes;
    std::optional<QString> clockOutZoneId;
};

// Cleaning and run-out jobs of drivers on vehicles, through server functions. Role checks fail
// before anything is sent; every later failure is a StateError carrying the sentence to show.
class DriverVehicleJobRepository
{
public:
    virtual ~DriverVehicleJobRepository() = default;

    virtual QCoro::Task<QList<DriverVehicleJob>>
    listJobs(bool mineOnly, std::optional<DriverVehicleJobStatus> status,
             std::optional<DriverVehicleJobKind> kind)
        = 0;
    virtual QCoro::Task<DriverVehicleJob> getJob(QString jobId) = 0;
    // Office only. Two separate calls when cover is given: should the second fail, the job
    // stays allocated without its cover and the second call's sentence is raised.
    virtual QCoro::Task<DriverVehicleJob> allocateJob(DriverVehicleJobAllocation allocation) = 0;
    virtual QCoro::Task<DriverVehicleJob> setJobClockOutCover(std::optional<int> extendMinutes,
                                                              std::optional<QString> zoneId,
                                                              QString jobId)
        = 0;
    virtual QCoro::Task<DriverVehicleJob> cancelJob(QString jobId) = 0;
    // Drivers only, as is the end-of-use cleaning request.
    virtual QCoro::Task<DriverVehicleJob> startRunOut(QString jobId, double startMileage,
                                                      FuelLevelReading startFuel,
                                                      std::optional<AdBlueLevelReading> startAdBlue)
        = 0;
    virtual QCoro::Task<DriverVehicleJob> completeJob(QString jobId, std::optional<QString> notes,
                                                      std::optional<double> endMileage,
                                                      std::optional<FuelLevelReading> endFuel,
                                                      std::optional<AdBlueLevelReading> endAdBlue)
        = 0;
    // None when the backend allocates no job.
    virtual QCoro::Task<std::optional<DriverVehicleJob>>
    allocateEndOfUseSweepingMopping(ShiftVehicleUsage usage) = 0;
};
