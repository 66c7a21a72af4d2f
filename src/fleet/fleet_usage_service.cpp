/*
 * Hands each fleet usage call to the repository it owns and returns what the repository answers.
 * Each method is a coroutine around one awaited repository call, and an exception from that call
 * leaves through the await. recordMileage goes further: it packs its arguments into a
 * MileageRecording, waits for it to be stored, then waits for the maintenance integration before
 * it returns the stored entry. Keep the service alive until its tasks finish, because destroying
 * it destroys the repository whose call is still running.
 */
#include "fleet/fleet_usage_service.h"

#include "backend/repository_factory.h"
#include "maintenance/maintenance_service.h"
#include "platform/registry/platform_services.h"

FleetUsageService::FleetUsageService()
    : FleetUsageService(RepositoryFactory::fleetUsage(), platform::PlatformServices::preferences())
{ }

FleetUsageService::FleetUsageService(std::unique_ptr<FleetUsageRepository> repository,
                                     std::shared_ptr<platform::PreferencesStore> preferences)
    : m_repository(std::move(repository))
    , m_outbox(std::move(preferences))
{ }

QCoro::Task<QList<FleetUsageEvent>> FleetUsageService::listEvents(std::optional<QString> vehicleId,
                                                                  bool ownEventsOnly)
{
    const QList<FleetUsageEvent> events
        = co_await m_repository->listEvents(vehicleId, ownEventsOnly);
    co_return events;
}

QCoro::Task<QList<FleetUsageAlert>> FleetUsageService::listAlerts()
{
    // The status is fixed here, so an alert drops out of this list once it is no longer open.
    const QList<FleetUsageAlert> alerts
        = co_await m_repository->listAlerts(FleetUsageAlertStatus::open);
    co_return alerts;
}

QCoro::Task<FleetUsageDashboardSummary> FleetUsageService::getDashboardSummary()
{
    const FleetUsageDashboardSummary summary = co_await m_repository->getDashboardSummary();
    co_return summary;
}

QCoro::Task<MileageValidationResult> FleetUsageService::validateMileage(QString vehicleId,
                                                                        double mileage)
{
    const MileageValidationResult result
        = co_await m_repository->validateMileage(vehicleId, mileage);
    co_return result;
}

QCoro::Task<FleetUsageAlert> FleetUsageService::acknowledgeAlert(QString alertId)
{
    const FleetUsageAlert alert = co_await m_repository->acknowledgeAlert(alertId);
    co_return alert;
}

QCoro::Task<FleetUsageEvent> FleetUsageService::upsertEvent(FleetUsageEventDraft event)
{
    const FleetUsageEvent saved = co_await m_repository->upsertEvent(std::move(event));
    co_return saved;
}

QCoro::Task<VehicleMileageHistoryEntry>
FleetUsageService::recordMileage(QString vehicleId, double mileage, MileageHistorySource source,
                                 bool overrideConfirmed, std::optional<QString> overrideReason,
                                 std::optional<QString> walkaroundCheckId,
                                 std::optional<QString> shiftVehicleUsageId)
{
    MileageRecording recording;
    // Copied, not moved like the optional texts below, because the same id is needed again for the
    // maintenance step. fleetUsageEventId is left empty: a reading recorded this way is tied to no
    // running-cost event.
    recording.vehicleId = vehicleId;
    recording.mileage = mileage;
    recording.source = source;
    recording.walkaroundCheckId = std::move(walkaroundCheckId);
    recording.shiftVehicleUsageId = std::move(shiftVehicleUsageId);
    recording.overrideConfirmed = overrideConfirmed;
    recording.overrideReason = std::move(overrideReason);
    const VehicleMileageHistoryEntry entry
        = co_await m_repository->recordMileage(std::move(recording));
    // Runs only once the reading is stored, since a throw from the await above skips it. The
    // caller gets the entry after this step has finished, not as soon as the reading is saved.
    co_await MaintenanceMileageIntegration::onMileageRecorded(vehicleId);
    co_return entry;
}
