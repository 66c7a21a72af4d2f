#pragma once

#include <QString>
#include <optional>

#include "fleet/odometer_unit.h"
#include "fleet/vehicle.h"
#include "fleet/vehicle_mileage.h"
#include "fleet/vehicle_status.h"
#include "platform/json/json.h"

// Readers and writers of the vehicle data: vehicles rows, the vehicle snapshot kept with a
// walkaround check, the effective-status answer and the mileage ledger's results.
namespace SupabaseRowMappers {

// Fails with a StateError "Vehicle id/company_id is missing." when either id is missing.
Vehicle vehicleFromRow(const Json &row);
// The row for an insert or update in the given workplace. It never carries id or times, and
// leaves latest_mileage out when the vehicle has none, so a save never clears the backend's
// latest reading.
Json vehicleToRow(const Vehicle &vehicle, const QString &companyId);
// The value's text form read as an operational status; absent is available.
VehicleOperationalStatus parseOperationalStatus(const Json &value);

// The vehicle as a check row remembers it; the check row's own values fill what the snapshot
// does not say, and alone make the vehicle when the snapshot is not an object.
Vehicle vehicleFromSnapshotJson(const Json &snapshot, const QString &companyId,
                                const QString &vehicleId, std::optional<OdometerUnit> odometerUnit,
                                const QString &registration);
// The unit of the vehicle a check query embeds (vehicles(odometer_unit)); a list stands for its
// first element.
std::optional<OdometerUnit> odometerUnitFromEmbeddedVehicle(const Json &value);

// Fails with a StateError when vehicle_id is missing.
VehicleEffectiveStatus vehicleEffectiveStatusFromJson(const Json &json);
// Fails when a required key is missing, a flag is not a boolean or recorded_at does not parse.
VehicleMileageHistoryEntry vehicleMileageHistoryFromRow(const Json &row);
MileageValidationResult mileageValidationResultFromRow(const Json &row);

} // namespace SupabaseRowMappers
