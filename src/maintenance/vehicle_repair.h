#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// The stage of a repair.
enum class RepairStatus {
    reported,
    reviewed,
    assigned,
    inProgress,
    awaitingParts,
    repaired,
    verified,
    closed,
    reopened,
};

namespace RepairStatusX {
const QList<RepairStatus> &values();
QString wireValue(RepairStatus status);
} // namespace RepairStatusX

// Exact match of a wire value; anything else, and no text, is reported.
RepairStatus repairStatusFromString(const std::optional<QString> &text);

// One repair job on a vehicle, done in-house or by an external repair provider.
struct VehicleRepair
{
    QString id;
    QString companyId;
    QString vehicleId;
    QString title;
    RepairStatus repairStatus = RepairStatus::reported;
    // Calendar days.
    std::optional<platform::DateTime> bookingDate;
    std::optional<platform::DateTime> startDate;
    std::optional<platform::DateTime> completionDate;
    platform::DateTime createdAt;
    std::optional<platform::DateTime> archivedAt; // UTC

    bool operator==(const VehicleRepair &) const = default;
};
