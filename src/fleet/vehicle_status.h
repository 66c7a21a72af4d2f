#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// The server's combined verdict on a vehicle from its defects, maintenance and compliance.
enum class EffectiveVehicleStatus {
    available,
    availableWithAdvisory,
    scheduledMaintenance,
    inWorkshop,
    awaitingParts,
    defectDoNotUse,
    offRoad,
    complianceBlocked,
};

namespace EffectiveVehicleStatusX {
// The snake-case wire value.
QString wireValue(EffectiveVehicleStatus status);
} // namespace EffectiveVehicleStatusX

// Exact match of a wire value; anything else, and no text, is available.
EffectiveVehicleStatus effectiveVehicleStatusFromString(const std::optional<QString> &text);

// The server's answer for one vehicle.
struct VehicleEffectiveStatus
{
    EffectiveVehicleStatus status = EffectiveVehicleStatus::available;
    QString reason;
    bool blocksUse = false;
    // Screens fall back to reason when this is null.
    std::optional<QString> driverMessage;
    std::optional<platform::DateTime> checkedAt;

    bool operator==(const VehicleEffectiveStatus &other) const = default;
};
