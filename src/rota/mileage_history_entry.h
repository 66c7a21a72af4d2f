#pragma once

#include <QString>
#include <optional>

#include "fleet/level_readings.h"
#include "fleet/vehicle_mileage.h"
#include "platform/time/date_time.h"

// Where a reading was taken is the fleet's MileageSource: one type for both, so the two headers
// can meet in one translation unit.

// One odometer reading of a vehicle's mileage history.
struct MileageHistoryEntry
{
    // "m_chk_" and the check id, "m_us_" or "m_ue_" and the usage id.
    QString id;
    QString vehicleId;
    double mileage = 0; // in the vehicle's odometer unit
    platform::DateTime recordedAt;
    MileageSource source = MileageSource::walkaround;
    std::optional<QString> driverId;
    std::optional<QString> driverName; // as it was at the reading
    std::optional<QString> checkId;
    std::optional<QString> usageId;
    // Below the reading before it, or an end of use below its own start.
    bool lowerThanPrevious = false;
    std::optional<FuelLevelReading> fuelLevel;
    std::optional<AdBlueLevelReading> adblueLevel;

    bool operator==(const MileageHistoryEntry &) const = default;
};
