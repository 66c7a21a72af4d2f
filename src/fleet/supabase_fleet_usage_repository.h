/*
 * Declares the server-backed form of FleetUsageRepository, so callers can work against the
 * interface. Each operation is a coroutine that takes its arguments by value and uses the stored
 * scope. The object must outlive its running tasks, because they read that scope through it.
 */
#pragma once

#include "backend/company_scope.h"
#include "fleet/fleet_usage_repository.h"

// The fleet usage server functions.
class SupabaseFleetUsageRepository final : public FleetUsageRepository
{
public:
    explicit SupabaseFleetUsageRepository(CompanyScope scope);

    QCoro::Task<FleetUsageEvent> upsertEvent(FleetUsageEventDraft event) override;
    QCoro::Task<QList<FleetUsageEvent>> listEvents(std::optional<QString> vehicleId,
                                                   bool ownEventsOnly) override;
    QCoro::Task<VehicleMileageHistoryEntry> recordMileage(MileageRecording recording) override;
    QCoro::Task<MileageValidationResult> validateMileage(QString vehicleId,
                                                         double mileage) override;
    QCoro::Task<QList<FleetUsageAlert>> listAlerts(FleetUsageAlertStatus status) override;
    QCoro::Task<FleetUsageAlert> acknowledgeAlert(QString alertId) override;
    QCoro::Task<FleetUsageDashboardSummary> getDashboardSummary() override;

private:
    CompanyScope m_scope;
};
