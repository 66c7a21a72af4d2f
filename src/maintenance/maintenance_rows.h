#pragma once

#include "maintenance/external_repair_provider.h"
#include "maintenance/maintenance_completion_record.h"
#include "maintenance/maintenance_settings.h"
#include "maintenance/pmi_completion_record.h"
#include "maintenance/vehicle_maintenance_item.h"
#include "maintenance/vehicle_repair.h"
#include "platform/json/json.h"

// Readers of the maintenance server functions' results. All are strict (see StrictColumns),
// also for the columns they check but do not keep; they carry no sentences of their own:
// a failure is a TypeError, or a FormatError for date text that does not parse.
namespace SupabaseRowMappers {

VehicleMaintenanceItem vehicleMaintenanceItemFromRow(const Json &row);
PmiCompletionRecord pmiCompletionFromRow(const Json &row);
MaintenanceCompletionRecord maintenanceCompletionFromRow(const Json &row);
VehicleRepair vehicleRepairFromRow(const Json &row);
ExternalRepairProvider externalRepairProviderFromRow(const Json &row);
// Takes one object; callers unwrap the settings answer with asJsonObject first.
MaintenanceSettings maintenanceSettingsFromRow(const Json &row);

} // namespace SupabaseRowMappers
