#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "maintenance/maintenance_schedule_type.h"
#include "platform/time/date_time.h"

// The backend's verdict on a maintenance item; it is computed there and only read here.
enum class VehicleMaintenanceStatus {
    current,
    dueSoon,
    overdue,
    completed,
    archived,
};

namespace VehicleMaintenanceStatusX {
const QList<VehicleMaintenanceStatus> &values();
QString wireValue(VehicleMaintenanceStatus status);
} // namespace VehicleMaintenanceStatusX

// Exact match of a wire value; anything else, and no text, is current.
VehicleMaintenanceStatus vehicleMaintenanceStatusFromString(const std::optional<QString> &text);

// One maintenance schedule of one vehicle. Dates are calendar days held as their midnight
// without a zone conversion: rules use their year, month and day only.
struct VehicleMaintenanceItem
{
    QString id;
    QString companyId;
    QString vehicleId;
    MaintenanceScheduleType scheduleType = MaintenanceScheduleType::custom;
    QString title;
    std::optional<QString> notes;
    std::optional<platform::DateTime> lastCompletedDate;
    std::optional<platform::DateTime> nextDueDate;
    std::optional<qint64> mileageDue;
    // How far before the due reading a reminder starts.
    std::optional<qint64> reminderMileage;
    int reminderDays = 30;
    VehicleMaintenanceStatus status = VehicleMaintenanceStatus::current;
    std::optional<QString> attachmentStoragePath;
    std::optional<QString> attachmentFilename;
    std::optional<QString> attachmentMimeType;
    QString createdBy;
    platform::DateTime createdAt;
    platform::DateTime updatedAt;
    std::optional<platform::DateTime> archivedAt; // UTC
    MaintenanceIntervalTrigger triggerMethod = MaintenanceIntervalTrigger::calendarDays;
    // In the trigger's unit: days, weeks or months.
    std::optional<int> intervalValue;
    std::optional<qint64> mileageAtLastCompletion;
    std::optional<qint64> mileageInterval;
    // The reading at the last completion plus the mileage interval.
    std::optional<qint64> nextDueMileage;
    // The PMI presets use "preventative_maintenance_inspection".
    std::optional<QString> customTypeKey;
    std::optional<QString> statusDetail;

    // Badges; an item can show both.
    bool hasAdvisoryIndicator() const;
    bool hasBlockingIndicator() const;

    bool operator==(const VehicleMaintenanceItem &) const = default;
};
