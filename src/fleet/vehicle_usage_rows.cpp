#include "fleet/vehicle_usage_rows.h"

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"
#include "platform/time/date_time.h"

namespace SupabaseRowMappers {

namespace {

const QString offerLabel = QStringLiteral("Work availability offer");

} // namespace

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
    usage.status = shiftVehicleUsageStatusFromString(textOrNull(row, "status"));
    usage.createdAt = StrictColumns::instantOrNow(row, "created_at");
    usage.updatedAt = StrictColumns::instantOrNow(row, "updated_at");
    return usage;
}

namespace {

// A row without a readable start date reads as the week of now rather than fail the list.
platform::DateTime weekStartOrNow(const Json &row)
{
    return StrictColumns::tolerantDate(row, "week_start_date")
        .value_or(platform::DateTime::nowUtc());
}

} // namespace

RotaWeek rotaWeekFromRow(const Json &row)
{
    requireIds(row, QStringLiteral("RotaWeek"), {"id", "company_id"});
    RotaWeek week;
    week.id = idText(column(row, "id"));
    week.companyId = idText(column(row, "company_id"));
    week.weekStartDate = weekStartOrNow(row);
    week.published = StrictColumns::tolerantBool(row, "published", false);
    week.createdAt = StrictColumns::tolerantInstant(row, "created_at");
    return week;
}

WorkAvailabilityOffer workAvailabilityOfferFromRow(const Json &row)
{
    WorkAvailabilityOffer offer;
    offer.id = StrictColumns::requiredId(row, offerLabel, "id");
    offer.companyId = StrictColumns::requiredId(row, offerLabel, "company_id");
    offer.driverId = StrictColumns::requiredId(row, offerLabel, "driver_id");
    offer.startAt = StrictColumns::instantOrNow(row, "start_at");
    offer.endAt = StrictColumns::instantOrNow(row, "end_at");
    offer.allDay = StrictColumns::boolOr(row, "all_day", true);
    offer.notes = textOrNull(row, "notes");
    offer.status = workAvailabilityOfferStatusFromString(textOrNull(row, "status"));
    offer.kind = workAvailabilityKindFromString(textOrNull(row, "kind"));
    offer.createdAt = StrictColumns::instantOrNow(row, "created_at");
    offer.driverName = textOrNull(row, "driver_name");
    return offer;
}

} // namespace SupabaseRowMappers
