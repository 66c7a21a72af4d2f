/*
 * Turns the backend's text for a vehicle notice into its kind through a single table lookup.
 * Absent and unlisted text take the same path to the fallback, so a caller gets a kind for every
 * input.
 */
#include "fleet/driver_vehicle_availability.h"

#include "backend/wire_value_table.h"

namespace {

// Read only; vehicleUnavailable is any text not listed.
constexpr WireValue<DriverVehicleAvailabilityKind> kDriverVehicleAvailabilityKindWire[] = {
    {DriverVehicleAvailabilityKind::safetyCriticalDefect, "safety_critical_defect"},
    {DriverVehicleAvailabilityKind::vehicleCleared, "vehicle_cleared"},
    {DriverVehicleAvailabilityKind::maintenanceScheduled, "maintenance_scheduled"},
};

} // namespace

DriverVehicleAvailabilityKind
driverVehicleAvailabilityKindFromString(const std::optional<QString> &text)
{
    // "vehicle_cleared" gives vehicleCleared; "towed" matches no row, the match stays empty and
    // value_or supplies vehicleUnavailable.
    return wireTableMatch(kDriverVehicleAvailabilityKindWire, text)
        .value_or(DriverVehicleAvailabilityKind::vehicleUnavailable);
}
