#pragma once

#include <QString>
#include <optional>

#include "platform/time/date_time.h"

// One odometer reading in the backend's mileage ledger.
struct VehicleMileageHistoryEntry
{
    QString id;
    QString companyId;
    QString vehicleId;
    double mileage = 0; // in the vehicle's unit
    platform::DateTime recordedAt;
    std::optional<QString> driverId;
    std::optional<QString> walkaroundCheckId;
    // Accepted although lower than the previous reading, with a reason.
    bool isOverride = false;
    bool flaggedForReview = false;

    bool operator==(const VehicleMileageHistoryEntry &other) const = default;
};

// The backend's verdict on a proposed reading before it is recorded.
struct MileageValidationResult
{
    bool isValid = false;
    std::optional<double> previousMileage;
    // The reading may be recorded only as an override with a reason.
    bool requiresOverride = false;
    std::optional<QString> warningMessage;

    bool operator==(const MileageValidationResult &other) const = default;
};

// Where a recorded reading came from, sent when a reading is recorded.
enum class MileageHistorySource {
    walkaround,
    usageStart,
    usageEnd,
    fleetEvent,
    override,
};

namespace MileageHistorySourceX {
QString wireValue(MileageHistorySource source);
} // namespace MileageHistorySourceX

// The origin of a reading in the vehicle timeline, assembled on the device; it has no wire form.
enum class MileageSource {
    walkaround,
    usageStart,
    usageEnd,
};
