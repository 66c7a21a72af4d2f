/*
 * Builds a job record from one backend row, reading each column through a helper that settles what
 * a missing or unreadable value becomes. Kind and status then pass through the job's own parsers,
 * which turn unknown text into cleaning and open. Columns are not checked against each other: a
 * row with a completion time but an unknown status gives an open job with completedAt set.
 */
#include "fleet/driver_vehicle_job_rows.h"

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"

namespace SupabaseRowMappers {

namespace { } // namespace

DriverVehicleJob driverVehicleJobFromRow(const Json &row)
{
    DriverVehicleJob job;
    // These ids are plain strings, so a missing one is empty text and callers must test for that.
    job.id = idText(column(row, "id"));
    job.companyId = idText(column(row, "company_id"));
    job.driverId = idText(column(row, "driver_id"));
    job.vehicleId = idText(column(row, "vehicle_id"));
    job.kind = driverVehicleJobKindFromString(textOrNull(row, "kind"));
    job.status = driverVehicleJobStatusFromString(textOrNull(row, "status"));
    job.notes = textOrNull(row, "notes");
    job.dueAt = StrictColumns::tolerantInstant(row, "due_at");
    job.startedAt = StrictColumns::tolerantInstant(row, "started_at");
    job.startMileage = StrictColumns::tolerantDouble(row, "start_mileage");
    // Two steps with different strictness: textOrNull insists on text, then tryParse drops a word
    // it does not know. A number here fails the whole row, while an unknown word loses only this
    // reading.
    job.startFuelLevel = FuelLevelReadingX::tryParse(textOrNull(row, "start_fuel_level"));
    job.startAdBlueLevel = AdBlueLevelReadingX::tryParse(textOrNull(row, "start_adblue_level"));
    job.endMileage = StrictColumns::tolerantDouble(row, "end_mileage");
    job.endFuelLevel = FuelLevelReadingX::tryParse(textOrNull(row, "end_fuel_level"));
    job.endAdBlueLevel = AdBlueLevelReadingX::tryParse(textOrNull(row, "end_adblue_level"));
    job.completedAt = StrictColumns::tolerantInstant(row, "completed_at");
    job.completedNotes = textOrNull(row, "completed_notes");
    job.cancelledAt = StrictColumns::tolerantInstant(row, "cancelled_at");
    job.createdBy = optionalId(row, "created_by");
    // createdAt is not optional, hence the fallback to the current time. Reading a row without a
    // creation time twice can therefore give two jobs that compare unequal.
    job.createdAt = StrictColumns::instantOrNow(row, "created_at").toUtc();
    job.vehicleRegistration = textOrNull(row, "vehicle_registration");
    job.driverDisplayName = textOrNull(row, "driver_display_name");
    job.clockOutExtendMinutes = StrictColumns::tolerantInt32(row, "clock_out_extend_minutes");
    job.clockOutLatitude = StrictColumns::tolerantDouble(row, "clock_out_latitude");
    job.clockOutLongitude = StrictColumns::tolerantDouble(row, "clock_out_longitude");
    job.clockOutRadiusMetres = StrictColumns::tolerantDouble(row, "clock_out_radius_metres");
    job.clockOutZoneId = optionalId(row, "clock_out_zone_id");
    job.jobTypeId = optionalId(row, "job_type_id");
    job.jobTypeName = textOrNull(row, "job_type_name");
    return job;
}

} // namespace SupabaseRowMappers
