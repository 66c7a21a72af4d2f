#pragma once

#include "availability/work_availability_offer.h"
#include "fleet/shift_vehicle_usage.h"
#include "platform/json/json.h"
#include "rota/rota_week.h"

namespace SupabaseRowMappers {

// Throws StateError "ShiftVehicleUsage id/company_id/shift_id/driver_id/vehicle_id is
// missing." when any of those is absent or empty.
ShiftVehicleUsage shiftVehicleUsageFromRow(const Json &row);
// Throws StateError "RotaWeek id/company_id is missing.".
RotaWeek rotaWeekFromRow(const Json &row);
// Checks its ids one at a time: "Work availability offer <column> is missing.".
WorkAvailabilityOffer workAvailabilityOfferFromRow(const Json &row);

} // namespace SupabaseRowMappers
