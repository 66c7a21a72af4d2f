#pragma once

#include "backend/company_scope.h"
#include "maintenance/maintenance_repository.h"
#include "platform/json/json.h"

namespace platform {
class RestError;
}

// The maintenance server functions; no table is read or written directly. The two vehicle
// reads that take the workplace try the form with p_company_id first and, on a backend that
// offers the function only without it, ask once more without it.
class SupabaseMaintenanceRepository final : public MaintenanceRepository
{
public:
    explicit SupabaseMaintenanceRepository(CompanyScope scope);

    // The one object an effective-status answer stands for: an object, JSON text of one, or
    // the first element of a non-empty list; anything else is a StateError naming its kind.
    static Json normalizeRpcObject(const Json &raw);

    QCoro::Task<QList<VehicleMaintenanceItem>>
    listMaintenanceItems(std::optional<QString> vehicleId, bool includeArchived) override;
    QCoro::Task<VehicleMaintenanceItem> upsertMaintenanceItem(MaintenanceItemDraft item) override;
    QCoro::Task<VehicleMaintenanceItem> archiveMaintenanceItem(QString itemId) override;
    QCoro::Task<VehicleMaintenanceItem> restoreMaintenanceItem(QString itemId) override;
    QCoro::Task<MaintenanceScheduleCompleteOutcome>
    completeMaintenanceSchedule(MaintenanceCompletionDraft completion) override;
    QCoro::Task<QList<MaintenanceCompletionRecord>>
    listMaintenanceCompletions(int limit, std::optional<QString> maintenanceItemId) override;
    QCoro::Task<PmiCompletionRecord> completePmi(PmiInspection inspection) override;
    QCoro::Task<QList<PmiCompletionRecord>>
    listPmiCompletions(int limit, std::optional<QString> vehicleId) override;
    QCoro::Task<PmiDashboardMetrics> getPmiDashboardMetrics() override;
    QCoro::Task<MaintenanceDashboardSummary> getDashboardSummary() override;
    QCoro::Task<> recalculateMaintenanceForVehicle(QString vehicleId) override;
    QCoro::Task<QList<VehicleRepair>> listRepairs() override;
    QCoro::Task<QList<ExternalRepairProvider>>
    listProviders(bool includeArchived, std::optional<QString> search) override;
    QCoro::Task<ExternalRepairProvider>
    upsertProvider(ExternalRepairProviderDraft provider) override;
    QCoro::Task<ExternalRepairProvider> archiveProvider(QString providerId) override;
    QCoro::Task<ExternalRepairProvider> restoreProvider(QString providerId) override;
    QCoro::Task<MaintenanceSettings> getSettings() override;
    QCoro::Task<MaintenanceSettings> updateSettings(MaintenanceMode mode) override;
    QCoro::Task<QList<DriverVehicleAvailability>> listDriverVehicleAvailability() override;
    QCoro::Task<VehicleEffectiveStatus> getVehicleEffectiveStatus(QString vehicleId) override;

private:
    static bool _isMissingRpcSignature(const platform::RestError &error);
    // Calls the function with the workplace's id, or once more without it when the backend
    // lacks that signature.
    QCoro::Task<Json> callWithCompanyFallback(QString function, Json params);

    CompanyScope m_scope;
};
