#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

#include "maintenance/maintenance_schedule_type.h"
#include "maintenance/vehicle_maintenance_item.h"
#include "platform/time/date_time.h"

struct MaintenanceScheduleFormData;

// What copyWith changes: every field but the id; an absent value keeps the current one, so a
// copy can never empty a field (the form clears values by building the record itself).
struct MaintenanceScheduleFormChanges
{
    std::optional<QString> vehicleId;
    std::optional<MaintenanceScheduleType> scheduleType;
    std::optional<QString> title;
    std::optional<QString> customTypeKey;
    std::optional<MaintenanceIntervalTrigger> triggerMethod;
    std::optional<int> intervalValue;
    std::optional<qint64> mileageInterval;
    std::optional<platform::DateTime> lastCompletedDate;
    std::optional<qint64> mileageAtLastCompletion;
    std::optional<platform::DateTime> nextDueDate;
    std::optional<qint64> nextDueMileage;
    std::optional<int> reminderDays;
    std::optional<qint64> reminderMileage;
    std::optional<QString> notes;
    std::optional<QString> externalProviderId;
    std::optional<bool> autoCalculateNextDue;
};

// One maintenance schedule as the office edits it. Dates are calendar days at midnight UTC.
struct MaintenanceScheduleFormData
{
    std::optional<QString> id;
    std::optional<QString> vehicleId;
    MaintenanceScheduleType scheduleType = MaintenanceScheduleType::custom;
    QString title;
    std::optional<QString> customTypeKey;
    MaintenanceIntervalTrigger triggerMethod = MaintenanceIntervalTrigger::calendarDays;
    // Days, weeks or months, as the trigger counts.
    std::optional<int> intervalValue;
    std::optional<qint64> mileageInterval;
    std::optional<platform::DateTime> lastCompletedDate;
    std::optional<qint64> mileageAtLastCompletion;
    std::optional<platform::DateTime> nextDueDate;
    std::optional<qint64> nextDueMileage;
    int reminderDays = 7;
    qint64 reminderMileage = 500;
    std::optional<QString> notes;
    std::optional<QString> externalProviderId;
    // The next due date and mileage follow the last completion on every recalculation.
    bool autoCalculateNextDue = true;

    MaintenanceScheduleFormData copyWith(const MaintenanceScheduleFormChanges &changes) const;
    bool isServiceType() const;

    bool operator==(const MaintenanceScheduleFormData &) const = default;
};

// Ways of filling the form; never stored or sent.
enum class MaintenanceScheduleFormPreset {
    custom,
    pmi28Days,
    pmi42Days,
    pmi91Days,
    pmiCustom,
    pmiMileage,
    pmiWhicheverFirst,
    mot,
    majorService,
    minorService,
    oilAndFilterService,
    gearboxService,
    customService,
    safetyInspection,
    tachographCalibration,
    insurance,
    tax,
    loler,
};

namespace MaintenanceScheduleFormPresetX {
const QList<MaintenanceScheduleFormPreset> &values();
} // namespace MaintenanceScheduleFormPresetX

// Field errors keyed by field name, in the order the rules found them; warnings never make the
// form invalid.
struct MaintenanceScheduleFormValidation
{
    QList<QPair<QString, QString>> fieldErrors;
    QStringList warnings;

    bool isValid() const { return fieldErrors.isEmpty(); }
    // The field's message, or empty.
    QString errorFor(const QString &field) const;
};

class MaintenanceScheduleFormLogic
{
public:
    MaintenanceScheduleFormLogic() = delete;

    static const QString kPmiTypeKey;

    static MaintenanceScheduleFormData applyPreset(MaintenanceScheduleFormPreset preset,
                                                   const std::optional<QString> &vehicleId);
    static MaintenanceScheduleFormData fromItem(const VehicleMaintenanceItem &item);
    static MaintenanceScheduleFormValidation validate(const MaintenanceScheduleFormData &data);
    static MaintenanceScheduleFormData
    withCalculatedNextDue(const MaintenanceScheduleFormData &data);
    static bool isServiceScheduleType(MaintenanceScheduleType type);

    // The longest calendar interval a schedule may count, in its trigger's unit: a hundred
    // years, so every due date it leads to is one a date can hold. None for a trigger that
    // counts no calendar interval.
    static std::optional<int> longestCalendarInterval(MaintenanceIntervalTrigger trigger);
};

class MaintenanceStatusCalculator
{
public:
    MaintenanceStatusCalculator() = delete;

    // Midnight UTC of the due day; none without a positive interval or for a trigger that
    // counts no calendar interval.
    static std::optional<platform::DateTime>
    computeNextDueDate(const platform::DateTime &lastCompleted, std::optional<int> intervalValue,
                       MaintenanceIntervalTrigger trigger);
    static std::optional<qint64> computeNextDueMileage(std::optional<qint64> mileageInterval,
                                                       qint64 mileageAtLastCompletion);
};
