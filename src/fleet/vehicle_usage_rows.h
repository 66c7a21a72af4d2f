#pragma once

#include "fleet/shift_vehicle_usage.h"
#include "platform/json/json.h"

namespace SupabaseRowMappers {

// Throws StateError "ShiftVehicleUsage id/company_id/shift_id/driver_id/vehicle_id is
// missing." when any of those is absent or empty.
ShiftVehicleUsage shiftVehicleUsageFromRow(const Json &row);

} // namespace SupabaseRowMappers
