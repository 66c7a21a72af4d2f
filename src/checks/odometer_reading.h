#pragma once

#include <QString>
#include <optional>

#include "fleet/level_readings.h"
#include "fleet/odometer_unit.h"

// What a driver types from the odometer, and how a reading is shown: whole units or tenths.
class OdometerReading
{
public:
    OdometerReading() = delete;

    // Digits with at most one decimal after a point, above zero; anything else is none.
    static std::optional<double> tryParse(const QString &text);
    // Thousands separated by commas, the tenth only when it is not zero; none is empty.
    static QString format(std::optional<double> value);
    // "84,210.3 miles"; none is empty, never a lone unit.
    static QString formatWithUnit(std::optional<double> value, OdometerUnit unit);
};

// Whether a set of operational readings may be saved, and the sentence when not.
struct OperationalReadingsValidation
{
    bool canSave = true;
    std::optional<QString> blockingMessage;

    bool operator==(const OperationalReadingsValidation &) const = default;
};

class OperationalReadingsValidator
{
public:
    OperationalReadingsValidator() = delete;

    // Missing, in order: mileage (none or not above zero), fuel, AdBlue when required.
    static OperationalReadingsValidation validate(std::optional<AdBlueLevelReading> adblueLevel,
                                                  std::optional<FuelLevelReading> fuelLevel,
                                                  std::optional<double> mileage,
                                                  bool adblueRequired);
};
