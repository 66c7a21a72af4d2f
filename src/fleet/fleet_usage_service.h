#pragma once

#include <memory>

#include "fleet/fleet_usage_repository.h"
#include "fleet/fleet_usage_submission_outbox.h"
#include "platform/storage/preferences_store.h"

// Fleet usage for both sides: drivers and the office record running costs and odometer
// readings, the office reads events, open alerts and the dashboard. Every operation forwards to
// the repository; its failures pass through unchanged. Recording a mileage also lets the
// vehicle's maintenance plan catch up.
class FleetUsageService
{
public:
    // Over a repository on the process's session and the process's preferences store.
    FleetUsageService();
    FleetUsageService(std::unique_ptr<FleetUsageRepository> repository,
                      std::shared_ptr<platform::PreferencesStore> preferences);

    QCoro::Task<QList<FleetUsageEvent>> listEvents(std::optional<QString> vehicleId = std::nullopt,
                                                   bool ownEventsOnly = false);
    // Open alerts only.
    QCoro::Task<QList<FleetUsageAlert>> listAlerts();
    QCoro::Task<FleetUsageDashboardSummary> getDashboardSummary();
    QCoro::Task<MileageValidationResult> validateMileage(QString vehicleId, double mileage);
    QCoro::Task<FleetUsageAlert> acknowledgeAlert(QString alertId);
    // Always a new event.
    QCoro::Task<FleetUsageEvent> upsertEvent(FleetUsageEventDraft event);
    // Records the reading, then recalculates the vehicle's maintenance; a failed recording
    // recalculates nothing, a failed recalculation does not fail the recording.
    QCoro::Task<VehicleMileageHistoryEntry>
    recordMileage(QString vehicleId, double mileage, MileageHistorySource source,
                  bool overrideConfirmed, std::optional<QString> overrideReason = std::nullopt,
                  std::optional<QString> walkaroundCheckId = std::nullopt,
                  std::optional<QString> shiftVehicleUsageId = std::nullopt);

private:
    std::unique_ptr<FleetUsageRepository> m_repository;
    // Kept for fleet events recorded offline; nothing queues them yet.
    FleetUsageSubmissionOutbox m_outbox;
};
