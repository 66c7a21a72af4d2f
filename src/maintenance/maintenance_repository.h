#pragma once

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "fleet/driver_vehicle_availability.h"
#include "fleet/vehicle_status.h"
#include "maintenance/external_repair_provider.h"
#include "maintenance/maintenance_completion_record.h"
#include "maintenance/maintenance_schedule_type.h"
#include "maintenance/maintenance_settings.h"
#include "maintenance/pmi_completion_record.h"
#include "maintenance/vehicle_maintenance_item.h"
#include "maintenance/vehicle_repair.h"

// The office maintenance dashboard's count; a count the backend leaves out is zero.
struct MaintenanceDashboardSummary
{
    int vehiclesOffRoad = 0;
    bool operator==(const MaintenanceDashboardSummary &) const = default;
};

// The PMI dashboard's counts; each one the backend leaves out is zero.
struct PmiDashboardMetrics
{
    int pmisOverdue = 0;
    int pmisDueSoon = 0;
    int pmisDueByMileage = 0;
    int pmisCompletedThisMonth = 0;
    int pmiFailures = 0;
    int vehiclesRemovedFromService = 0;
    bool operator==(const PmiDashboardMetrics &) const = default;
};

// A completed schedule item as the server left it, with what its completion record says (all
// none when the server gave no record).
struct MaintenanceScheduleCompleteOutcome
{
    VehicleMaintenanceItem item;
    std::optional<QString> completionId;
    std::optional<QString> externalProviderId;
    std::optional<QString> advisories;
    std::optional<QString> certificateStoragePath;
    std::optional<QString> certificateFilename;
};

// A new (no id) or edited schedule item as the schedule dialog gives it.
struct MaintenanceItemDraft
{
    std::optional<QString> id;
    QString vehicleId;
    MaintenanceScheduleType scheduleType = MaintenanceScheduleType::custom;
    QString title;
    std::optional<QString> notes;
    std::optional<platform::DateTime> lastCompletedDate;
    std::optional<platform::DateTime> nextDueDate;
    std::optional<qint64> mileageDue;
    qint64 reminderMileage = 0;
    int reminderDays = 30;
    MaintenanceIntervalTrigger triggerMethod = MaintenanceIntervalTrigger::calendarDays;
    std::optional<int> intervalValue;
    std::optional<qint64> mileageAtLastCompletion;
    std::optional<qint64> mileageInterval;
    std::optional<qint64> nextDueMileage;
    std::optional<QString> customTypeKey;
};

// One completion of a schedule item.
struct MaintenanceCompletionDraft
{
    QString maintenanceItemId;
    platform::DateTime completedDate;
    std::optional<qint64> odometerAtCompletion;
    std::optional<QString> notes;
    std::optional<QString> externalProviderId;
    std::optional<QString> inspectorName;
    std::optional<QString> result; // free text, sent as given
    std::optional<QString> advisories;
    std::optional<platform::DateTime> nextDueDate;
    std::optional<qint64> nextDueMileage;
};

// One periodic maintenance inspection of a PMI schedule item.
struct PmiInspection
{
    QString maintenanceItemId;
    platform::DateTime inspectionDate;
    qint64 odometerAtInspection = 0;
    PmiInspectionResult result = PmiInspectionResult::passed;
    std::optional<QString> inspectorName;
    std::optional<QString> externalProviderId;
    std::optional<QString> advisories;
    std::optional<QString> notes;
};

// A new (no id) or edited external repair provider.
struct ExternalRepairProviderDraft
{
    std::optional<QString> id;
    QString companyName;
    std::optional<QString> contactName;
    std::optional<QString> phone;
    std::optional<QString> email;
    std::optional<QString> address;
    std::optional<QString> notes;
    bool active = true;
};

// Vehicle maintenance through the backend's server functions. Office operations check the
// caller's profile first and fail before anything is sent. Writes fail with a StateError
// carrying the sentence to show; reads pass the backend's failure on as raised (a TypeError
// for an answer of the wrong shape).
class MaintenanceRepository
{
public:
    virtual ~MaintenanceRepository() = default;

    // No vehicle: every vehicle of the workplace.
    virtual QCoro::Task<QList<VehicleMaintenanceItem>>
    listMaintenanceItems(std::optional<QString> vehicleId, bool includeArchived) = 0;
    virtual QCoro::Task<VehicleMaintenanceItem> upsertMaintenanceItem(MaintenanceItemDraft item)
        = 0;
    virtual QCoro::Task<VehicleMaintenanceItem> archiveMaintenanceItem(QString itemId) = 0;
    virtual QCoro::Task<VehicleMaintenanceItem> restoreMaintenanceItem(QString itemId) = 0;
    virtual QCoro::Task<MaintenanceScheduleCompleteOutcome>
    completeMaintenanceSchedule(MaintenanceCompletionDraft completion) = 0;
    virtual QCoro::Task<QList<MaintenanceCompletionRecord>>
    listMaintenanceCompletions(int limit, std::optional<QString> maintenanceItemId) = 0;
    // Only for an active item of the workplace; the item names the vehicle.
    virtual QCoro::Task<PmiCompletionRecord> completePmi(PmiInspection inspection) = 0;
    virtual QCoro::Task<QList<PmiCompletionRecord>>
    listPmiCompletions(int limit, std::optional<QString> vehicleId) = 0;
    virtual QCoro::Task<PmiDashboardMetrics> getPmiDashboardMetrics() = 0;
    virtual QCoro::Task<MaintenanceDashboardSummary> getDashboardSummary() = 0;
    virtual QCoro::Task<> recalculateMaintenanceForVehicle(QString vehicleId) = 0;
    virtual QCoro::Task<QList<VehicleRepair>> listRepairs() = 0;
    virtual QCoro::Task<QList<ExternalRepairProvider>> listProviders(bool includeArchived,
                                                                     std::optional<QString> search)
        = 0;
    virtual QCoro::Task<ExternalRepairProvider> upsertProvider(ExternalRepairProviderDraft provider)
        = 0;
    virtual QCoro::Task<ExternalRepairProvider> archiveProvider(QString providerId) = 0;
    virtual QCoro::Task<ExternalRepairProvider> restoreProvider(QString providerId) = 0;
    // Everyone may read the settings; only the office changes the mode.
    virtual QCoro::Task<MaintenanceSettings> getSettings() = 0;
    virtual QCoro::Task<MaintenanceSettings> updateSettings(MaintenanceMode mode) = 0;
    // Drivers only: the notices about the workplace's vehicles.
    virtual QCoro::Task<QList<DriverVehicleAvailability>> listDriverVehicleAvailability() = 0;
    virtual QCoro::Task<VehicleEffectiveStatus> getVehicleEffectiveStatus(QString vehicleId) = 0;
};
