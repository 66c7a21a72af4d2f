/*
 * Carries a filled completion entry to MaintenanceService along one of two paths. The service path
 * builds a draft with serviceDraft, which counts the next due values from the entry, and awaits
 * the write. The PMI path copies the entry into an inspection and returns the record that the
 * service answers with.
 */
#include "maintenance/maintenance_schedule_completion.h"

#include "maintenance/maintenance_schedule_form_logic.h"
#include "maintenance/maintenance_service.h"

MaintenanceCompletionDraft
MaintenanceScheduleCompletion::serviceDraft(const VehicleMaintenanceItem &item,
                                            const MaintenanceCompletionEntry &entry,
                                            const QString &result)
{
    MaintenanceCompletionDraft draft;
    draft.maintenanceItemId = item.id;
    draft.completedDate = entry.date;
    draft.odometerAtCompletion = entry.odometer;
    draft.notes = entry.notes;
    draft.externalProviderId = entry.externalProviderId;
    draft.inspectorName = entry.inspectorName;
    draft.result = result;
    draft.advisories = entry.advisories;
    // Counted from the completion, not from the old due date: 10 March with an interval of 6
    // months gives 10 September. Without a usable interval the draft has no next due date.
    draft.nextDueDate = MaintenanceStatusCalculator::computeNextDueDate(
        entry.date, item.intervalValue, item.triggerMethod);
    // Without a reading the mileage plan stays as it was.
    draft.nextDueMileage = entry.odometer
        ? MaintenanceStatusCalculator::computeNextDueMileage(item.mileageInterval, *entry.odometer)
        : item.nextDueMileage;
    return draft;
}

QCoro::Task<MaintenanceScheduleCompletionResult>
MaintenanceScheduleCompletion::completeServiceSchedule(MaintenanceService &service,
                                                       VehicleMaintenanceItem item,
                                                       MaintenanceCompletionEntry entry,
                                                       QString result)
{
    // The coroutine owns its item and entry, but the service is only referenced and must live
    // until the task ends.
    MaintenanceCompletionDraft draft = serviceDraft(item, entry, result);
    co_await service.completeMaintenanceSchedule(std::move(draft));
    // Reached only when the awaited write did not throw, so the empty result itself means success.
    co_return MaintenanceScheduleCompletionResult{};
}

QCoro::Task<PmiCompletionRecord> MaintenanceScheduleCompletion::completePmiSchedule(
    MaintenanceService &service, VehicleMaintenanceItem item, MaintenanceCompletionEntry entry,
    PmiInspectionResult result)
{
    PmiInspection inspection;
    inspection.maintenanceItemId = item.id;
    inspection.inspectionDate = entry.date;
    inspection.odometerAtInspection = entry.odometer.value_or(0);
    inspection.result = result;
    inspection.inspectorName = entry.inspectorName;
    inspection.externalProviderId = entry.externalProviderId;
    inspection.advisories = entry.advisories;
    inspection.notes = entry.notes;
    co_return co_await service.completePmi(std::move(inspection));
}
