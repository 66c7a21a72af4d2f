#include "fleet/driver_vehicle_availability.h"

DriverVehicleAvailabilityKind
driverVehicleAvailabilityKindFromString(const std::optional<QString> &text)
{
    if (text == QLatin1String("safety_critical_defect"))
        return DriverVehicleAvailabilityKind::safetyCriticalDefect;
    if (text == QLatin1String("vehicle_cleared"))
        return DriverVehicleAvailabilityKind::vehicleCleared;
    if (text == QLatin1String("maintenance_scheduled"))
        return DriverVehicleAvailabilityKind::maintenanceScheduled;
    return DriverVehicleAvailabilityKind::vehicleUnavailable;
}
