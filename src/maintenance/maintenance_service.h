#pragma once

#include <memory>

#include "maintenance/maintenance_repository.h"

// The facade over vehicle maintenance: schedules and their completions, PMI inspections,
// repairs, repair providers, settings, dashboards and the two driver-facing vehicle reads.
// Every operation forwards to the repository; its failures pass through unchanged.
class MaintenanceService
{
public:
    // Over a repository on the process's session.
    MaintenanceService();
    explicit MaintenanceService(std::unique_ptr<MaintenanceRepository> repository);

    QCoro::Task<QList<VehicleMaintenanceItem>> listMaintenanceItems(std::optional<QString> vehicleId
                                                                    = std::nullopt,
                                                                    bool includeArchived = false);
    QCoro::Task<VehicleMaintenanceItem> upsertMaintenanceItem(MaintenanceItemDraft item);
    QCoro::Task<VehicleMaintenanceItem> archiveMaintenanceItem(QString itemId);
    QCoro::Task<VehicleMaintenanceItem> restoreMaintenanceItem(QString itemId);
    QCoro::Task<MaintenanceScheduleCompleteOutcome>
    completeMaintenanceSchedule(MaintenanceCompletionDraft completion);
    QCoro::Task<QList<MaintenanceCompletionRecord>>
    listMaintenanceCompletions(int limit, std::optional<QString> maintenanceItemId = std::nullopt);
    QCoro::Task<PmiCompletionRecord> completePmi(PmiInspection inspection);
    QCoro::Task<QList<PmiCompletionRecord>>
    listPmiCompletions(int limit, std::optional<QString> vehicleId = std::nullopt);
    QCoro::Task<PmiDashboardMetrics> getPmiDashboardMetrics();
    QCoro::Task<MaintenanceDashboardSummary> getDashboardSummary();
    QCoro::Task<> recalculateMaintenanceForVehicle(QString vehicleId);
    QCoro::Task<QList<VehicleRepair>> listRepairs();
    QCoro::Task<QList<ExternalRepairProvider>>
    listProviders(bool includeArchived = false, std::optional<QString> search = std::nullopt);
    // Saved as active, also when editing an archived provider.
    QCoro::Task<ExternalRepairProvider> upsertProvider(ExternalRepairProviderDraft provider);
    QCoro::Task<ExternalRepairProvider> archiveProvider(QString providerId);
    QCoro::Task<ExternalRepairProvider> restoreProvider(QString providerId);
    QCoro::Task<MaintenanceSettings> getSettings();
    QCoro::Task<MaintenanceSettings> updateSettings(MaintenanceMode mode);
    QCoro::Task<QList<DriverVehicleAvailability>> listDriverVehicleAvailability();
    QCoro::Task<VehicleEffectiveStatus> getVehicleEffectiveStatus(QString vehicleId);

private:
    std::unique_ptr<MaintenanceRepository> m_repository;
};

// Lets a vehicle's maintenance plan catch up with a newly recorded mileage.
class MaintenanceMileageIntegration
{
public:
    MaintenanceMileageIntegration() = delete;

    // Recalculates through a new service when an office member recorded the reading; every
    // failure is swallowed (and logged), as the mileage itself is already recorded.
    static QCoro::Task<> onMileageRecorded(QString vehicleId);
};
