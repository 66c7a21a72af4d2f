#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "backend/company_scope.h"
#include "fleet/driver_vehicle_job_repository.h"

// Run-out and cleaning jobs: the office allocates and cancels them, drivers carry them out.
// Each call builds its repository afresh; failures pass through unchanged.
class DriverVehicleJobService
{
public:
    explicit DriverVehicleJobService(CompanyScope scope = CompanyScope());

    QCoro::Task<QList<DriverVehicleJob>>
    listJobs(bool mineOnly = false, std::optional<DriverVehicleJobStatus> status = std::nullopt,
             std::optional<DriverVehicleJobKind> kind = std::nullopt);
    // The signed-in driver's open jobs; none, without a call, when nobody is signed in.
    QCoro::Task<QList<DriverVehicleJob>> listMyOpenJobs();
    QCoro::Task<DriverVehicleJob> getJob(QString jobId);
    QCoro::Task<DriverVehicleJob> allocateJob(DriverVehicleJobAllocation allocation);
    // The clock-out cover of an allocated job alone: what repeats when the cover failed after
    // the job itself was allocated, so that no second job is made.
    QCoro::Task<DriverVehicleJob> setJobClockOutCover(QString jobId,
                                                      std::optional<int> extendMinutes,
                                                      std::optional<QString> zoneId);
    QCoro::Task<DriverVehicleJob> cancelJob(QString jobId);
    QCoro::Task<DriverVehicleJob>
    startRunOut(QString jobId, double startMileage, FuelLevelReading fuel,
                std::optional<AdBlueLevelReading> adBlue = std::nullopt);
    QCoro::Task<DriverVehicleJob>
    completeJob(QString jobId, std::optional<QString> notes = std::nullopt,
                std::optional<double> endMileage = std::nullopt,
                std::optional<FuelLevelReading> fuel = std::nullopt,
                std::optional<AdBlueLevelReading> adBlue = std::nullopt);
    QCoro::Task<std::optional<DriverVehicleJob>>
    allocateEndOfUseSweepingMopping(ShiftVehicleUsage usage);

private:
    CompanyScope m_scope;
};
