/*
 * Forwards maintenance operations to one owned repository and adds very little logic of its own.
 * Each service method awaits the repository method of the same name and hands back its result, so
 * an exception thrown there surfaces at the caller's co_await. Two places do more: upsertProvider
 * overrides a field of the draft, and the mileage hook at the end filters by role and catches
 * failures. A service must outlive the tasks it returns, because the running coroutines reach the
 * repository through it.
 */
#include "maintenance/maintenance_service.h"

#include <QLoggingCategory>
#include <exception>

#include "backend/company_scope.h"
#include "backend/repository_factory.h"

namespace {

// Gives the failures that the mileage hook swallows a name of their own to filter the log by.
Q_LOGGING_CATEGORY(lcMaintenance, "plimsorra.maintenance")

} // namespace

// Delegates to the constructor below, so both ways of building a service end in the same
// initialisation.
MaintenanceService::MaintenanceService()
    : MaintenanceService(RepositoryFactory::maintenance())
{ }

// Takes sole ownership. The pointer must not be null, as the methods dereference it without a
// check.
MaintenanceService::MaintenanceService(std::unique_ptr<MaintenanceRepository> repository)
    : m_repository(std::move(repository))
{ }

// Arguments are taken by value here and in the other coroutines: the coroutine frame then owns
// them across each suspension, whereas a reference could outlive the caller's object.
QCoro::Task<QList<VehicleMaintenanceItem>>
MaintenanceService::listMaintenanceItems(std::optional<QString> vehicleId, bool includeArchived)
{
    const QList<VehicleMaintenanceItem> items
        = co_await m_repository->listMaintenanceItems(vehicleId, includeArchived);
    co_return items;
}

QCoro::Task<VehicleMaintenanceItem>
MaintenanceService::upsertMaintenanceItem(MaintenanceItemDraft item)
{
    const VehicleMaintenanceItem saved
        = co_await m_repository->upsertMaintenanceItem(std::move(item));
    co_return saved;
}

QCoro::Task<VehicleMaintenanceItem> MaintenanceService::archiveMaintenanceItem(QString itemId)
{
    const VehicleMaintenanceItem item = co_await m_repository->archiveMaintenanceItem(itemId);
    co_return item;
}

QCoro::Task<VehicleMaintenanceItem> MaintenanceService::restoreMaintenanceItem(QString itemId)
{
    const VehicleMaintenanceItem item = co_await m_repository->restoreMaintenanceItem(itemId);
    co_return item;
}

QCoro::Task<MaintenanceScheduleCompleteOutcome>
MaintenanceService::completeMaintenanceSchedule(MaintenanceCompletionDraft completion)
{
    const MaintenanceScheduleCompleteOutcome outcome
        = co_await m_repository->completeMaintenanceSchedule(std::move(completion));
    co_return outcome;
}

// The limit is handed on as given; neither this class nor the Supabase repository checks its
// range.
QCoro::Task<QList<MaintenanceCompletionRecord>>
MaintenanceService::listMaintenanceCompletions(int limit, std::optional<QString> maintenanceItemId)
{
    const QList<MaintenanceCompletionRecord> completions
        = co_await m_repository->listMaintenanceCompletions(limit, maintenanceItemId);
    co_return completions;
}

// Over the Supabase repository this takes two requests, since the vehicle of the schedule is
// looked up before the inspection is written.
QCoro::Task<PmiCompletionRecord> MaintenanceService::completePmi(PmiInspection inspection)
{
    const PmiCompletionRecord record = co_await m_repository->completePmi(std::move(inspection));
    co_return record;
}

QCoro::Task<QList<PmiCompletionRecord>>
MaintenanceService::listPmiCompletions(int limit, std::optional<QString> vehicleId)
{
    const QList<PmiCompletionRecord> completions
        = co_await m_repository->listPmiCompletions(limit, vehicleId);
    co_return completions;
}

QCoro::Task<PmiDashboardMetrics> MaintenanceService::getPmiDashboardMetrics()
{
    const PmiDashboardMetrics metrics = co_await m_repository->getPmiDashboardMetrics();
    co_return metrics;
}

QCoro::Task<MaintenanceDashboardSummary> MaintenanceService::getDashboardSummary()
{
    const MaintenanceDashboardSummary summary = co_await m_repository->getDashboardSummary();
    co_return summary;
}

QCoro::Task<> MaintenanceService::recalculateMaintenanceForVehicle(QString vehicleId)
{
    co_await m_repository->recalculateMaintenanceForVehicle(vehicleId);
}

QCoro::Task<QList<VehicleRepair>> MaintenanceService::listRepairs()
{
    const QList<VehicleRepair> repairs = co_await m_repository->listRepairs();
    co_return repairs;
}

QCoro::Task<QList<ExternalRepairProvider>>
MaintenanceService::listProviders(bool includeArchived, std::optional<QString> search)
{
    const QList<ExternalRepairProvider> providers
        = co_await m_repository->listProviders(includeArchived, search);
    co_return providers;
}

QCoro::Task<ExternalRepairProvider>
MaintenanceService::upsertProvider(ExternalRepairProviderDraft provider)
{
    // Overwrites whatever the caller put in the draft. It has to come before the move below,
    // because the repository sends the field as p_active.
    provider.active = true;
    const ExternalRepairProvider saved = co_await m_repository->upsertProvider(std::move(provider));
    co_return saved;
}

QCoro::Task<ExternalRepairProvider> MaintenanceService::archiveProvider(QString providerId)
{
    const ExternalRepairProvider provider = co_await m_repository->archiveProvider(providerId);
    co_return provider;
}

QCoro::Task<ExternalRepairProvider> MaintenanceService::restoreProvider(QString providerId)
{
    const ExternalRepairProvider provider = co_await m_repository->restoreProvider(providerId);
    co_return provider;
}

QCoro::Task<MaintenanceSettings> MaintenanceService::getSettings()
{
    const MaintenanceSettings settings = co_await m_repository->getSettings();
    co_return settings;
}

// Only the mode can be changed through this call; the stages and reminder days in the result are
// whatever the repository reports back.
QCoro::Task<MaintenanceSettings> MaintenanceService::updateSettings(MaintenanceMode mode)
{
    const MaintenanceSettings settings = co_await m_repository->updateSettings(mode);
    co_return settings;
}

QCoro::Task<QList<DriverVehicleAvailability>> MaintenanceService::listDriverVehicleAvailability()
{
    const QList<DriverVehicleAvailability> notices
        = co_await m_repository->listDriverVehicleAvailability();
    co_return notices;
}

QCoro::Task<VehicleEffectiveStatus> MaintenanceService::getVehicleEffectiveStatus(QString vehicleId)
{
    const VehicleEffectiveStatus status
        = co_await m_repository->getVehicleEffectiveStatus(vehicleId);
    co_return status;
}

QCoro::Task<> MaintenanceMileageIntegration::onMileageRecorded(QString vehicleId)
{
    // Recalculating is an office step: a driver's reading asks nothing of it, rather than
    // being refused and logged as a failure each time.
    const std::optional<AppUser> caller = CompanyScope().currentProfile();
    // No profile and a role other than office both end here, before a service is built or a
    // request is made. The empty case is tested first because reading the role of an empty
    // optional is undefined.
    if (!caller || caller->role != UserRole::office)
        co_return;
    // Held in the coroutine frame, so the service and its repository stay alive until the awaited
    // recalculation has finished.
    const auto service = std::make_unique<MaintenanceService>();
    try {
        co_await service->recalculateMaintenanceForVehicle(vehicleId);
    } catch (const std::exception &error) {
        // After the warning the coroutine completes normally, so a caller awaiting it cannot tell
        // a failed recalculation from a successful or a skipped one.
        qCWarning(lcMaintenance) << "Maintenance recalculation after a mileage failed:"
                                 << error.what();
    }
}
