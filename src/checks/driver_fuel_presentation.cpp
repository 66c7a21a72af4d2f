/*
 * Builds the headline and the reading lines for fuel and AdBlue, leaving level formatting and the
 * vehicle's second line to shared helpers.
 */
#include "checks/driver_fuel_presentation.h"

#include "checks/check_formatters.h"
#include "checks/driver_tread_presentation.h"

QString DriverFuelPresentation::overviewHeadline(bool fuelChecksEnabled, bool loading,
                                                 int vehicleCount)
{
    // Loading is tested first so that neither the switched-off text nor an empty count shows
    // before the data is there. The setting then outranks the count.
    if (loading)
        return QStringLiteral("Fuel & AdBlue");
    if (!fuelChecksEnabled)
        return QStringLiteral("Fuel checks are off");
    if (vehicleCount <= 0)
        return QStringLiteral("No vehicles to log");
    if (vehicleCount == 1)
        return QStringLiteral("1 vehicle");
    return QString::number(vehicleCount) + QStringLiteral(" vehicles");
}

std::optional<QString> DriverFuelPresentation::vehicleMeta(const Vehicle &vehicle)
{
    // Delegating keeps a vehicle described alike on the fuel and tread screens.
    return DriverTreadPresentation::vehicleMeta(vehicle);
}

QString DriverFuelPresentation::fuelLine(std::optional<FuelLevelReading> level)
{
    // A missing reading gets its own sentence, so the formatter is only asked about a level that
    // exists.
    if (!level)
        return QStringLiteral("Fuel not recorded");
    return QStringLiteral("Fuel ") + CheckFormatters::fuelLevelDisplay(level);
}

QString DriverFuelPresentation::adblueLine(std::optional<AdBlueLevelReading> level)
{
    if (!level)
        return QStringLiteral("AdBlue not recorded");
    return QStringLiteral("AdBlue ") + CheckFormatters::adblueLevelDisplay(level);
}
