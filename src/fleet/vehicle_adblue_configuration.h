#pragma once

#include <QString>
#include <optional>

#include "fleet/level_readings.h"
#include "fleet/vehicle.h"

// Whether a vehicle needs an AdBlue reading. A vehicle that needs none carries the level na, so
// every screen that records fluids asks this one rule.
class VehicleAdBlueConfiguration
{
public:
    explicit VehicleAdBlueConfiguration(Vehicle vehicle);

    const Vehicle &vehicle() const { return m_vehicle; }

    // Flagged electric, or a fuel type that reads as electric ("ev", "hybrid electric").
    bool isElectric() const;
    bool isAdBlueRelevant() const { return !isElectric(); }
    bool hasNoLevelGauge() const;
    bool requiresLevelReading() const { return isAdBlueRelevant() && !hasNoLevelGauge(); }

    QString displayLabel(std::optional<AdBlueLevelReading> reading) const;

private:
    Vehicle m_vehicle;
};
