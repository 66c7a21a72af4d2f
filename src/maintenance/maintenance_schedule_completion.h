#pragma once

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

#include "maintenance/maintenance_repository.h"
#include "maintenance/pmi_completion_record.h"
#include "maintenance/vehicle_maintenance_item.h"
#include "platform/time/date_time.h"

class MaintenanceService;

// A stored service completion; the backend's answer is not passed on.
struct MaintenanceScheduleCompletionResult
{ };

// What the completion forms fill in; texts already trimmed, blanks as none.
struct MaintenanceCompletionEntry
{
    platform::DateTime date;
    std::optional<qint64> odometer;
    std::optional<QString> inspectorName;
    std::optional<QString> externalProviderId;
    std::optional<QString> advisories;
    std::optional<QString> notes;
};

// Turns a filled completion form into one write. A service completion works out the next due
// date and mileage here; a PMI completion sends the inspection alone and the backend derives
// what follows from it.
class MaintenanceScheduleCompletion
{
public:
    MaintenanceScheduleCompletion() = delete;

    static QCoro::Task<MaintenanceScheduleCompletionResult>
    completeServiceSchedule(MaintenanceService &service, VehicleMaintenanceItem item,
                            MaintenanceCompletionEntry entry, QString result);
    // The entry's odometer is required here.
    static QCoro::Task<PmiCompletionRecord> completePmiSchedule(MaintenanceService &service,
                                                                VehicleMaintenanceItem item,
                                                                MaintenanceCompletionEntry entry,
                                                                PmiInspectionResult result);

    // The draft a service completion sends, for the item and the entry.
    static MaintenanceCompletionDraft serviceDraft(const VehicleMaintenanceItem &item,
                                                   const MaintenanceCompletionEntry &entry,
                                                   const QString &result);
};
