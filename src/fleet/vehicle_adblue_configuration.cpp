/*
 * Decides from a vehicle's features and fuel type how its AdBlue level is shown.
 */
#include "fleet/vehicle_adblue_configuration.h"

#include <utility>

#include "checks/check_formatters.h"
#include "fleet/vehicle_features.h"
#include "fleet/vehicle_type.h"

VehicleAdBlueConfiguration::VehicleAdBlueConfiguration(Vehicle vehicle)
    : m_vehicle(std::move(vehicle))
{ }

bool VehicleAdBlueConfiguration::isElectric() const
{
    // Either sign is enough: the feature flag wins, and the free-text fuel type is parsed only
    // without it.
    if (m_vehicle.features.has(QString::fromLatin1(VehicleFeatureKeys::electricVehicle)))
        return true;
    return VehicleFuelTypeX::tryParse(m_vehicle.fuelType) == VehicleFuelType::electric;
}

bool VehicleAdBlueConfiguration::hasNoLevelGauge() const
{
    return m_vehicle.features.has(QString::fromLatin1(VehicleFeatureKeys::adBlueNoLevelGauge));
}

QString VehicleAdBlueConfiguration::displayLabel(std::optional<AdBlueLevelReading> reading) const
{
    if (isElectric())
        return QStringLiteral("Not applicable");
    // A real reading still shows on a vehicle flagged as having no gauge; only a missing one or na
    // gives this label.
    if (hasNoLevelGauge() && (!reading || *reading == AdBlueLevelReading::na))
        return QStringLiteral("No level gauge");
    if (reading)
        return CheckFormatters::adblueLevelDisplay(reading);
    return QStringLiteral("Not recorded");
}
