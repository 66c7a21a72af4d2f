/*
 * Maps shifts and shift templates between database rows and records, and times of day between
 * column text and hour and minute. Both readers check the required ids before they take any
 * column. Both writers take the company id as an argument instead of from the record, and write a
 * count of non-working minutes that the readers leave aside. The templates' clock times pass
 * through the small parsing and padding functions at the end, while shifts carry full instants.
 */
#include "rota/shift_rows.h"

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"
#include "platform/json/text_form.h"
#include "platform/text/padding.h"

namespace SupabaseRowMappers {

namespace {

int shiftIntOr(const Json &value, int fallback)
{
    // The test is on the optional and not on the number, so a parsed 0 is kept and the fallback
    // serves only a value that does not parse.
    const std::optional<qint64> parsed = parseInt(value);
    return parsed ? StrictColumns::saturated(*parsed) : fallback;
}

Json vehicleIdsJson(const QStringList &ids)
{
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    Json list = Json::array();
    for (const QString &id : ids)
        list.push_back(id);
    return list;
}

} // namespace

Shift shiftFromRow(const Json &row)
{
    requireIds(row, QStringLiteral("Shift"), {"id", "company_id", "driver_id"});
    Shift shift;
    shift.id = idText(column(row, "id"));
    shift.companyId = idText(column(row, "company_id"));
    shift.driverId = idText(column(row, "driver_id"));
    shift.driverNameSnapshot = textOr(row, "driver_name_snapshot");
    shift.depotId = optionalId(row, "depot_id");
    shift.depotNameSnapshot = textOrNull(row, "depot_name_snapshot");
    shift.scheduledStart = StrictColumns::instantOrNow(row, "scheduled_start");
    shift.scheduledEnd = StrictColumns::instantOrNow(row, "scheduled_end");
    // The record has no state for an unknown break: when the column yields no number, the shift
    // loads with 0 minutes.
    shift.breakMinutes
        = StrictColumns::saturated(StrictColumns::tolerantInt(row, "break_minutes").value_or(0));
    // The two ends are read independently, so a shift can come back with one of them alone; code
    // that uses the window has to test both.
    shift.nonWorkingStart = StrictColumns::tolerantInstant(row, "non_working_start");
    shift.nonWorkingEnd = StrictColumns::tolerantInstant(row, "non_working_end");
    shift.kind = shiftKindFromString(textOrNull(row, "kind"));
    shift.standbyPeriod = standbyPeriodFromString(textOrNull(row, "standby_period"));
    shift.standbyConfirmedAt = StrictColumns::tolerantInstant(row, "standby_confirmed_at");
    shift.status = shiftStatusFromString(textOrNull(row, "status"));
    shift.notes = textOrNull(row, "notes");
    shift.vehicleAssignmentMode
        = vehicleAssignmentModeFromString(textOrNull(row, "vehicle_assignment_mode"));
    shift.assignedVehicleIds = StrictColumns::idList(row, "assigned_vehicle_ids");
    shift.rotaWeekId = optionalId(row, "rota_week_id");
    shift.shiftTemplateId = optionalId(row, "shift_template_id");
    shift.createdBy = optionalId(row, "created_by");
    shift.createdAt = StrictColumns::tolerantInstant(row, "created_at");
    shift.updatedAt = StrictColumns::tolerantInstant(row, "updated_at");
    shift.cancelledAt = StrictColumns::tolerantInstant(row, "cancelled_at");
    shift.cancellationReason = textOrNull(row, "cancellation_reason");
    return shift;
}

Json shiftToRow(const Shift &shift, const QString &companyId)
{
    // Mode and ids are both written from this one result. Taking either from the shift itself
    // would mix stored and normalised values in the same row.
    const NormalizedVehicleAssignment vehicles = shift.normalizedVehicleAssignment();
    Json row = Json::object();
    // The argument decides the company; the shift's own companyId is not looked at.
    row["company_id"] = companyId;
    row["driver_id"] = shift.driverId;
    row["driver_name_snapshot"] = shift.driverNameSnapshot;
    row["depot_id"] = StrictColumns::orNull(shift.depotId);
    row["depot_name_snapshot"] = StrictColumns::orNull(shift.depotNameSnapshot);
    row["rota_week_id"] = StrictColumns::orNull(shift.rotaWeekId);
    row["shift_template_id"] = StrictColumns::orNull(shift.shiftTemplateId);
    row["scheduled_start"] = instantText(shift.scheduledStart);
    row["scheduled_end"] = instantText(shift.scheduledEnd);
    row["break_minutes"] = shift.breakMinutes;
    // Computed at the time of writing, so the stored count follows the window the shift has now
    // and not the count of an earlier save.
    row["non_working_minutes"] = shift.nonWorkingMinutes();
    row["non_working_start"] = StrictColumns::orNull(shift.nonWorkingStart);
    row["non_working_end"] = StrictColumns::orNull(shift.nonWorkingEnd);
    row["kind"] = shiftKindWireValue(shift.kind);
    row["standby_period"]
        = shift.standbyPeriod ? Json(standbyPeriodWireValue(*shift.standbyPeriod)) : Json(nullptr);
    row["standby_confirmed_at"] = StrictColumns::orNull(shift.standbyConfirmedAt);
    row["status"] = shiftStatusWireValue(shift.status);
    row["notes"] = StrictColumns::orNull(shift.notes);
    row["vehicle_assignment_mode"] = vehicleAssignmentModeWireValue(vehicles.mode);
    row["assigned_vehicle_ids"] = vehicleIdsJson(vehicles.vehicleIds);
    row["created_by"] = StrictColumns::orNull(shift.createdBy);
    row["cancelled_at"] = StrictColumns::orNull(shift.cancelledAt);
    row["cancellation_reason"] = StrictColumns::orNull(shift.cancellationReason);
    return row;
}

ShiftTemplate shiftTemplateFromRow(const Json &row)
{
    requireIds(row, QStringLiteral("ShiftTemplate"), {"id", "company_id"});
    ShiftTemplate t;
    t.id = idText(column(row, "id"));
    t.companyId = idText(column(row, "company_id"));
    // Unreadable times do not fail the template: with both columns empty it loads as 00:00 to
    // 00:00.
    const TimeOfDay start = parseLocalTime(column(row, "start_time"));
    const TimeOfDay end = parseLocalTime(column(row, "end_time"));
    t.startHour = start.hour;
    t.startMinute = start.minute;
    t.endHour = end.hour;
    t.endMinute = end.minute;
    // Hour and minute are set together, so neither is filled without the other, though one end of
    // the window may be present while the other is not.
    if (const auto windowStart = parseOptionalLocalTime(column(row, "non_working_start_time"))) {
        t.nonWorkingStartHour = windowStart->hour;
        t.nonWorkingStartMinute = windowStart->minute;
    }
    if (const auto windowEnd = parseOptionalLocalTime(column(row, "non_working_end_time"))) {
        t.nonWorkingEndHour = windowEnd->hour;
        t.nonWorkingEndMinute = windowEnd->minute;
    }
    t.name = textOr(row, "name");
    t.depotId = optionalId(row, "depot_id");
    t.depotNameSnapshot = textOrNull(row, "depot_name_snapshot");
    t.breakMinutes
        = StrictColumns::saturated(StrictColumns::tolerantInt(row, "break_minutes").value_or(0));
    t.notes = textOrNull(row, "notes");
    t.vehicleAssignmentMode
        = vehicleAssignmentModeFromString(textOrNull(row, "vehicle_assignment_mode"));
    t.assignedVehicleIds = StrictColumns::idList(row, "assigned_vehicle_ids");
    // The fallback is true, so a template without a usable flag is loaded as active.
    t.active = StrictColumns::tolerantBool(row, "active", true);
    t.createdBy = optionalId(row, "created_by");
    t.createdAt = StrictColumns::tolerantInstant(row, "created_at");
    t.updatedAt = StrictColumns::tolerantInstant(row, "updated_at");
    return t;
}

Json shiftTemplateToRow(const ShiftTemplate &t, const QString &companyId)
{
    // Templates use the rule that Shift itself provides, which keeps the two kinds of row alike in
    // their vehicle columns.
    const NormalizedVehicleAssignment vehicles
        = Shift::normalizeVehicleAssignment(t.assignedVehicleIds, t.vehicleAssignmentMode);
    // One answer governs both ends, so they are written together or both as null; a single end
    // read from a row is not written back. The dereferences below need it to be true only when the
    // hour and minute of both ends are present.
    const bool window = t.hasNonWorkingWindow();
    Json row = Json::object();
    row["company_id"] = companyId;
    row["name"] = t.name;
    row["depot_id"] = StrictColumns::orNull(t.depotId);
    row["depot_name_snapshot"] = StrictColumns::orNull(t.depotNameSnapshot);
    row["start_time"] = localTimeToPg(t.startHour, t.startMinute);
    row["end_time"] = localTimeToPg(t.endHour, t.endMinute);
    row["break_minutes"] = t.breakMinutes;
    row["non_working_minutes"] = t.nonWorkingMinutes();
    row["non_working_start_time"] = window
        ? Json(localTimeToPg(*t.nonWorkingStartHour, *t.nonWorkingStartMinute))
        : Json(nullptr);
    row["non_working_end_time"] = window
        ? Json(localTimeToPg(*t.nonWorkingEndHour, *t.nonWorkingEndMinute))
        : Json(nullptr);
    row["notes"] = StrictColumns::orNull(t.notes);
    row["vehicle_assignment_mode"] = vehicleAssignmentModeWireValue(vehicles.mode);
    row["assigned_vehicle_ids"] = vehicleIdsJson(vehicles.vehicleIds);
    row["active"] = t.active;
    row["created_by"] = StrictColumns::orNull(t.createdBy);
    return row;
}

std::optional<TimeOfDay> parseOptionalLocalTime(const Json &value)
{
    if (value.is_null())
        return std::nullopt;
    // A value that is not a string is turned into text first instead of being refused: the number
    // 830 becomes "830", which has no colon and so gives none.
    const QString text
        = (value.is_string() ? platform::json::string(value) : platform::json::textForm(value))
              .trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // "07:45:00" splits into "07", "45" and "00", of which the first two are used. A part that
    // does not parse counts as 0 and does not discard the other.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2)
        return std::nullopt;
    // Seconds, fractions and anything after them are ignored, and no range is checked.
    return TimeOfDay{shiftIntOr(Json(parts.at(0)), 0), shiftIntOr(Json(parts.at(1)), 0)};
}

TimeOfDay parseLocalTime(const Json &value)
{
    // Here a missing time and a real midnight look the same; where the difference matters, as for
    // the non-working window, the optional form is used.
    return parseOptionalLocalTime(value).value_or(TimeOfDay{});
}

QString localTimeToPg(int hour, int minute)
{
    // Hour 7 and minute 5 give "07:05:00". The seconds are fixed, so a stored "07:05:30" becomes
    // "07:05:00" once it is read and written again.
    return platform::text::zeroPadded(hour, 2) + QLatin1Char(':')
        + platform::text::zeroPadded(minute, 2) + QStringLiteral(":00");
}

} // namespace SupabaseRowMappers
