#pragma once

#include <QString>
#include <optional>

#include "fleet/level_readings.h"
#include "fleet/vehicle.h"

// The texts of the driver's fuel and AdBlue readings screens.
class DriverFuelPresentation
{
public:
    DriverFuelPresentation() = delete;

    static QString overviewHeadline(bool fuelChecksEnabled, bool loading, int vehicleCount);
    // The tread screens' rule: nickname, else make and model.
    static std::optional<QString> vehicleMeta(const Vehicle &vehicle);
    static QString fuelLine(std::optional<FuelLevelReading> level);
    static QString adblueLine(std::optional<AdBlueLevelReading> level);
};
