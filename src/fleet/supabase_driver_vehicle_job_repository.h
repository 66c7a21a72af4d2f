#pragma once

#include "backend/company_scope.h"
#include "fleet/driver_vehicle_job_repository.h"
#include "platform/json/json.h"

// The driver vehicle job server functions.
class SupabaseDriverVehicleJobRepository final : public DriverVehicleJobRepository
{
public:
    explicit SupabaseDriverVehicleJobRepository(CompanyScope scope);

    // A list answer: null gives none, a list one job per element, an object one job per value;
    // anything else none. An element that is not an object fails like a single job.
    static QList<DriverVehicleJob> _jobsFromRpc(const Json &answer);

    QCoro::Task<QList<DriverVehicleJob>>
    listJobs(bool mineOnly, std::optional<DriverVehicleJobStatus> status,
             std::optional<DriverVehicleJobKind> kind) override;
    QCoro::Task<DriverVehicleJob> getJob(QString jobId) override;
    QCoro::Task<DriverVehicleJob> allocateJob(DriverVehicleJobAllocation allocation) override;
    QCoro::Task<DriverVehicleJob> setJobClockOutCover(std::optional<int> extendMinutes,
                                                      std::optional<QString> zoneId,
                                                      QString jobId) override;
    QCoro::Task<DriverVehicleJob> cancelJob(QString jobId) override;
    QCoro::Task<DriverVehicleJob>
    startRunOut(QString jobId, double startMileage, FuelLevelReading startFuel,
                std::optional<AdBlueLevelReading> startAdBlue) override;
    QCoro::Task<DriverVehicleJob> completeJob(QString jobId, std::optional<QString> notes,
                                              std::optional<double> endMileage,
                                              std::optional<FuelLevelReading> endFuel,
                                              std::optional<AdBlueLevelReading> endAdBlue) override;
    QCoro::Task<std::optional<DriverVehicleJob>>
    allocateEndOfUseSweepingMopping(ShiftVehicleUsage usage) override;

private:
    CompanyScope m_scope;
};
