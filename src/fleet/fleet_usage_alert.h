#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// What the backend detected in the fleet usage entries and the mileage history.
enum class FleetUsageAlertType {
    fuelAbnormal,
    adblueAbnormal,
    vehicleUnused,
    largeMileageJump,
    duplicateOdometer,
    fuelWithoutProgression,
    repeatedOverride,
    mileageDecreased,
};

namespace FleetUsageAlertTypeX {
QString wireValue(FleetUsageAlertType type);
} // namespace FleetUsageAlertTypeX

// Exact match of a wire value; anything else, and no text, is mileageDecreased.
FleetUsageAlertType fleetUsageAlertTypeFromString(const std::optional<QString> &text);

enum class FleetUsageAlertStatus {
    open,
    acknowledged,
    dismissed,
};

namespace FleetUsageAlertStatusX {
QString wireValue(FleetUsageAlertStatus status);
} // namespace FleetUsageAlertStatusX

// Exact match of a wire value; anything else, and no text, is open.
FleetUsageAlertStatus fleetUsageAlertStatusFromString(const std::optional<QString> &text);

// A usage anomaly the backend raised for the office to acknowledge or dismiss.
struct FleetUsageAlert
{
    QString id;
    QString companyId;
    FleetUsageAlertType alertType = FleetUsageAlertType::mileageDecreased;
    QString message; // the backend's sentence
    FleetUsageAlertStatus status = FleetUsageAlertStatus::open;
    platform::DateTime detectedAt;
    std::optional<QString> vehicleId;
    std::optional<QString> driverId;
    std::optional<QString> vehicleRegistration;
    std::optional<QString> driverName;
    // What raised it: a mileage record, a FleetUsageEvent or a walkaround check.
    std::optional<QString> relatedMileageHistoryId;
    std::optional<QString> relatedEventId;
    std::optional<QString> relatedCheckId;
    std::optional<platform::DateTime> acknowledgedAt;
    std::optional<QString> acknowledgedBy;
};
