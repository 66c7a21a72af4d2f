#pragma once

#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

#include "platform/time/date_time.h"

enum class ShiftVehicleUsageStatus { active, completed, cancelled };

// Exact match of a value's name; any other text and an absent status read as completed.
ShiftVehicleUsageStatus shiftVehicleUsageStatusFromString(const std::optional<QString> &text);
QString shiftVehicleUsageStatusWireValue(ShiftVehicleUsageStatus status);

// A driver's use of a vehicle within one shift. The backend owns its lifecycle; it is open
// while the status is active.
struct ShiftVehicleUsage
{
    QString id;
    QString companyId;
    QString shiftId;
    QString driverId;
    QString driverNameSnapshot;
    QString vehicleId;
    QString vehicleRegistrationSnapshot;
    platform::DateTime startedAt;
    std::optional<platform::DateTime> endedAt;
    std::optional<double> startMileage;
    std::optional<double> endMileage;
    QStringList walkaroundCheckIds;
    ShiftVehicleUsageStatus status = ShiftVehicleUsageStatus::completed;
    platform::DateTime createdAt;
    platform::DateTime updatedAt;

    // None while open; not clamped, so an end recorded before the start is negative.
    std::optional<std::chrono::microseconds> duration() const;

    bool operator==(const ShiftVehicleUsage &) const = default;
};
