/*
 * Builds a shift's vehicle usage record from a backend row. The five ids are checked first and
 * stop the read when one is missing; the remaining columns are read tolerantly.
 */
#include "fleet/vehicle_usage_rows.h"

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"

namespace SupabaseRowMappers {

ShiftVehicleUsage shiftVehicleUsageFromRow(const Json &row)
{
    requireIds(row, QStringLiteral("ShiftVehicleUsage"),
               {"id", "company_id", "shift_id", "driver_id", "vehicle_id"});
    ShiftVehicleUsage usage;
    usage.id = idText(column(row, "id"));
    usage.companyId = idText(column(row, "company_id"));
    usage.shiftId = idText(column(row, "shift_id"));
    usage.driverId = idText(column(row, "driver_id"));
    usage.vehicleId = idText(column(row, "vehicle_id"));
    usage.driverNameSnapshot = textOr(row, "driver_name_snapshot");
    usage.vehicleRegistrationSnapshot = textOr(row, "vehicle_registration_snapshot");
    usage.startedAt = StrictColumns::instantOrNow(row, "started_at");
    usage.endedAt = StrictColumns::tolerantInstant(row, "ended_at");
    usage.startMileage = StrictColumns::tolerantDouble(row, "start_mileage");
    usage.endMileage = StrictColumns::tolerantDouble(row, "end_mileage");
    usage.walkaroundCheckIds = StrictColumns::idList(row, "walkaround_check_ids");
    // Takes the text as optional, so a row without a status is left to the status parser to
    // settle.
    usage.status = shiftVehicleUsageStatusFromString(textOrNull(row, "status"));
    usage.createdAt = StrictColumns::instantOrNow(row, "created_at");
    usage.updatedAt = StrictColumns::instantOrNow(row, "updated_at");
    return usage;
}

} // namespace SupabaseRowMappers
