#include "fleet/driver_vehicle_job_rows.h"

#include "backend/supabase_row_mappers.h"

namespace SupabaseRowMappers {

namespace {

std::optional<int> jobIntOrNull(const Json &value)
{
    const std::optional<qint64> parsed = parseInt(value);
    if (!parsed)
        return std::nullopt;
    return static_cast<int>(*parsed);
}

} // namespace

DriverVehicleJob driverVehicleJobFromRow(const Json &row)
{
    DriverVehicleJob job;
    job.id = idText(column(row, "id"));
    job.companyId = idText(column(row, "company_id"));
    job.driverId = idText(column(row, "driver_id"));
    job.vehicleId = idText(column(row, "vehicle_id"));
    job.kind = driverVehicleJobKindFromString(textOrNull(row, "kind"));
    job.status = driverVehicleJobStatusFromString(textOrNull(row, "status"));
    job.notes = textOrNull(row, "notes");
    job.dueAt = parseTimestamptz(column(row, "due_at"));
    job.startedAt = parseTimestamptz(column(row, "started_at"));
    job.startMileage = parseDouble(column(row, "start_mileage"));
    job.startFuelLevel = FuelLevelReadingX::tryParse(textOrNull(row, "start_fuel_level"));
    job.startAdBlueLevel = AdBlueLevelReadingX::tryParse(textOrNull(row, "start_adblue_level"));
    job.endMileage = parseDouble(column(row, "end_mileage"));
    job.endFuelLevel = FuelLevelReadingX::tryParse(textOrNull(row, "end_fuel_level"));
    job.endAdBlueLevel = AdBlueLevelReadingX::tryParse(textOrNull(row, "end_adblue_level"));
    job.completedAt = parseTimestamptz(column(row, "completed_at"));
    job.completedNotes = textOrNull(row, "completed_notes");
    job.cancelledAt = parseTimestamptz(column(row, "cancelled_at"));
    job.createdBy = optionalId(row, "created_by");
    job.createdAt = requireTimestamptz(column(row, "created_at")).toUtc();
    job.vehicleRegistration = textOrNull(row, "vehicle_registration");
    job.driverDisplayName = textOrNull(row, "driver_display_name");
    job.clockOutExtendMinutes = jobIntOrNull(column(row, "clock_out_extend_minutes"));
    job.clockOutLatitude = parseDouble(column(row, "clock_out_latitude"));
    job.clockOutLongitude = parseDouble(column(row, "clock_out_longitude"));
    job.clockOutRadiusMetres = parseDouble(column(row, "clock_out_radius_metres"));
    job.clockOutZoneId = optionalId(row, "clock_out_zone_id");
    job.jobTypeId = optionalId(row, "job_type_id");
    job.jobTypeName = textOrNull(row, "job_type_name");
    return job;
}

} // namespace SupabaseRowMappers
