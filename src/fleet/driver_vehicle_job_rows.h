#pragma once

#include "fleet/driver_vehicle_job.h"
#include "platform/json/json.h"

namespace SupabaseRowMappers {

// Tolerant: unreadable numbers, times and readings become absent fields and a missing creation
// time becomes now. Only a text column ("kind", "status", the notes, the readings, the joined
// names) holding something other than text fails the read, with a TypeError.
DriverVehicleJob driverVehicleJobFromRow(const Json &row);

} // namespace SupabaseRowMappers
