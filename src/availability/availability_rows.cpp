/*
 * Builds the availability structs from JSON rows and from the two summary objects, one reader per
 * result. Several columns are read without being stored: the struct has no field for them, and
 * such a call matters only because an unacceptable value makes it throw. Failures leave as
 * exceptions, so a caller gets either a complete struct or none. The driver summary reuses the
 * request reader for its lists, so a rule changed there changes both.
 */
#include "availability/availability_rows.h"

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"
#include "platform/errors/errors.h"

namespace SupabaseRowMappers {

namespace {

using StrictColumns::boolOr;
using StrictColumns::dateTime;
using StrictColumns::intOr;
using StrictColumns::optionalDouble;
using StrictColumns::optionalInt;
using StrictColumns::requiredId;
using StrictColumns::requiredText;

// A lenient flag that only exists when the result carries the column.
std::optional<bool> presentBool(const Json &row, const char *name)
{
    // Null is answered before tolerantBool runs, so "not sent" stays distinct from false and the
    // false passed below never stands for a null column.
    if (column(row, name).is_null())
        return std::nullopt;
    return StrictColumns::tolerantBool(row, name, false);
}

// A map of text to numbers that the screens do not use: anything but a map counts as empty,
// but a map holding a non-number still fails the read.
void checkNumberMap(const Json &result, const char *name)
{
    const Json &value = column(result, name);
    // Null isn't an object either, so an absent map passes. With {"a": 3} the loop finds nothing
    // wrong, while {"a": "3"} throws because text isn't converted.
    if (!value.is_object())
        return;
    for (const auto &[key, entry] : value.items()) {
        Q_UNUSED(key);
        if (!entry.is_number())
            throw platform::TypeError(QStringLiteral("Expected a number."));
    }
}

// A value that isn't an array gives an empty list, and elements that aren't objects are skipped.
// An object is held to the request reader's rules, though: one request without a required id
// throws and the whole list is lost.
QList<DriverAvailabilityRequest> requestList(const Json &result, const char *name)
{
    QList<DriverAvailabilityRequest> requests;
    const Json &value = column(result, name);
    if (!value.is_array())
        return requests;
    for (const Json &element : value) {
        if (element.is_object())
            requests.append(driverAvailabilityRequestFromRow(element));
    }
    return requests;
}

} // namespace

// Ids are the strict part of this reader; times and flags use tolerant helpers with fallbacks, so
// a row with gaps there can still be listed.
DriverAvailabilityRequest driverAvailabilityRequestFromRow(const Json &row)
{
    const QString label = QStringLiteral("Availability request");
    DriverAvailabilityRequest request;
    request.id = requiredId(row, label, "id");
    request.companyId = requiredId(row, label, "company_id");
    request.driverId = requiredId(row, label, "driver_id");
    request.availabilityTypeId = requiredId(row, label, "availability_type_id");
    request.startAt = StrictColumns::instantOrNow(row, "start_at");
    request.endAt = StrictColumns::instantOrNow(row, "end_at");
    request.allDay = StrictColumns::tolerantBool(row, "all_day", true);
    request.driverReason = textOrNull(row, "driver_reason");
    request.officeNotes = textOrNull(row, "office_notes");
    request.officeResponse = textOrNull(row, "office_response");
    // Only null becomes nullopt. Other values go through idText first, so the lookup gets text
    // whatever JSON type was sent; the calendar reader uses textOrNull for its status instead.
    const Json &status = column(row, "status");
    request.status = availabilityRequestStatusFromString(
        status.is_null() ? std::nullopt : std::optional<QString>(idText(status)));
    request.requestedBy = requiredId(row, label, "requested_by");
    request.reviewedBy = optionalId(row, "reviewed_by");
    // The third argument is the fallback: with requested_at null and created_at at 09:00,
    // requestedAt is 09:00. It is read tolerantly because it may itself be absent.
    request.requestedAt = StrictColumns::instantOrNow(
        row, "requested_at", StrictColumns::tolerantInstant(row, "created_at"));
    request.reviewedAt = StrictColumns::tolerantInstant(row, "reviewed_at");
    request.approvedAt = StrictColumns::tolerantInstant(row, "approved_at");
    request.rejectedAt = StrictColumns::tolerantInstant(row, "rejected_at");
    request.cancelledAt = StrictColumns::tolerantInstant(row, "cancelled_at");
    request.createdAt = StrictColumns::instantOrNow(row, "created_at");
    request.updatedAt = StrictColumns::instantOrNow(row, "updated_at");
    request.archivedAt = StrictColumns::tolerantInstant(row, "archived_at");
    // This flag, the next one and has_conflict stay nullopt when not sent, unlike all_day, which
    // falls back to true.
    request.returnToWorkRequired = presentBool(row, "return_to_work_required");
    request.returnToWorkCompleted = presentBool(row, "return_to_work_completed");
    request.returnToWorkDriverNoteId = optionalId(row, "return_to_work_driver_note_id");
    request.conflictOverrideReason = textOrNull(row, "conflict_override_reason");
    request.availabilityTypeName = textOrNull(row, "availability_type_name");
    request.driverName = textOrNull(row, "driver_name");
    request.hasConflict = presentBool(row, "has_conflict");
    return request;
}

AvailabilityType availabilityTypeFromRow(const Json &row)
{
    AvailabilityType type;
    type.id = requiredText(row, "id");
    type.companyId = requiredText(row, "company_id");
    type.typeKey = requiredText(row, "type_key");
    type.name = requiredText(row, "name");
    // The description isn't kept, nor is requires_approval below; both are read only for the
    // check.
    textOrNull(row, "description");
    // An unlisted category becomes notApplicable and doesn't fail the row.
    type.payCategory = availabilityPayCategoryFromString(textOrNull(row, "pay_category"));
    boolOr(row, "requires_approval", false);
    type.requiresAttachment = boolOr(row, "requires_attachment", false);
    type.countsAsSickness = boolOr(row, "counts_as_sickness", false);
    type.countsAgainstHolidayAllowance = boolOr(row, "counts_against_holiday_allowance", false);
    type.isBuiltin = boolOr(row, "is_builtin", false);
    // The one flag here that falls back to true, so a type sent without it counts as active.
    type.active = boolOr(row, "active", true);
    type.displayOrder = intOr(row, "display_order", 0);
    return type;
}

DriverAvailabilitySettings driverAvailabilitySettingsFromRow(const Json &row)
{
    // No column is required. With every number and flag absent the result is 7 days' notice, at
    // most 28 days a request and a holiday year from 1 January, while the annual allowance stays
    // unset and isn't taken as 0.
    DriverAvailabilitySettings settings;
    settings.minimumNoticeDays = intOr(row, "minimum_notice_days", 7);
    settings.maximumRequestDays = intOr(row, "maximum_request_days", 28);
    settings.allowOverlappingRequests = boolOr(row, "allow_overlapping_requests", false);
    settings.allowDriverCancelApproved = boolOr(row, "allow_driver_cancel_approved", true);
    settings.requireReason = boolOr(row, "require_reason", true);
    settings.holidayYearStartMonth = intOr(row, "holiday_year_start_month", 1);
    settings.holidayYearStartDay = intOr(row, "holiday_year_start_day", 1);
    settings.annualHolidayAllowanceDays = optionalDouble(row, "annual_holiday_allowance_days");
    settings.conflictBehaviour
        = availabilityConflictBehaviourFromString(textOrNull(row, "conflict_behaviour"));
    return settings;
}

DriverHolidayAllowance driverHolidayAllowanceFromRow(const Json &row)
{
    const QString label = QStringLiteral("Holiday allowance");
    // The three ids must be present although the struct doesn't keep them; the label gives a
    // missing one its own sentence.
    requiredId(row, label, "id");
    requiredId(row, label, "company_id");
    requiredId(row, label, "driver_id");
    // A year has no sensible fallback, so its absence fails the row, whereas the day counts below
    // become 0.
    const std::optional<qint64> year = optionalInt(row, "holiday_year");
    if (!year)
        throw platform::TypeError(QStringLiteral("Expected a number."));
    DriverHolidayAllowance allowance;
    allowance.holidayYear = static_cast<int>(*year);
    allowance.entitlementDays = optionalDouble(row, "entitlement_days").value_or(0);
    allowance.carriedOverDays = optionalDouble(row, "carried_over_days").value_or(0);
    allowance.usedDays = optionalDouble(row, "used_days").value_or(0);
    allowance.pendingDays = optionalDouble(row, "pending_days").value_or(0);
    // Taken as sent, not worked out from the other counts: entitlement 28, used 10 and a null
    // remaining_days give 0, not 18.
    allowance.remainingDays = optionalDouble(row, "remaining_days").value_or(0);
    return allowance;
}

AvailabilityCalendarEntry availabilityCalendarEntryFromRow(const Json &row)
{
    AvailabilityCalendarEntry entry;
    entry.requestId = requiredText(row, "request_id");
    entry.driverId = requiredText(row, "driver_id");
    entry.driverName = requiredText(row, "driver_name");
    entry.typeName = requiredText(row, "type_name");
    entry.status = availabilityRequestStatusFromString(textOrNull(row, "status"));
    // Strict, unlike the same columns in the request reader: no current time is put in for a start
    // or end that can't be read.
    entry.startAt = dateTime(row, "start_at");
    entry.endAt = dateTime(row, "end_at");
    entry.allDay = boolOr(row, "all_day", true);
    entry.depotName = textOrNull(row, "depot_name");
    entry.hasConflict = boolOr(row, "has_conflict", false);
    return entry;
}

AvailabilityConflict availabilityConflictFromRow(const Json &row)
{
    AvailabilityConflict conflict;
    conflict.id = requiredText(row, "id");
    // Checked but not kept, like shift_end and detected_at below.
    requiredText(row, "company_id");
    conflict.requestId = requiredText(row, "request_id");
    conflict.shiftId = requiredText(row, "shift_id");
    conflict.shiftStart = dateTime(row, "shift_start");
    dateTime(row, "shift_end");
    conflict.depotName = textOrNull(row, "depot_name");
    conflict.shiftStatus = textOrNull(row, "shift_status");
    dateTime(row, "detected_at");
    return conflict;
}

AvailabilityHistoryEntry availabilityHistoryFromRow(const Json &row)
{
    // Six columns are read here without being stored: id, company_id, previous_status, new_status,
    // notes and source.
    AvailabilityHistoryEntry entry;
    requiredText(row, "id");
    requiredText(row, "company_id");
    entry.requestId = requiredText(row, "request_id");
    entry.eventType = availabilityHistoryEventTypeFromString(textOrNull(row, "event_type"));
    textOrNull(row, "previous_status");
    textOrNull(row, "new_status");
    entry.actorId = textOrNull(row, "actor_id");
    entry.actorName = textOrNull(row, "actor_name");
    textOrNull(row, "notes");
    textOrNull(row, "source");
    entry.occurredAt = dateTime(row, "occurred_at");
    return entry;
}

AvailabilityAttachment availabilityAttachmentFromRow(const Json &row)
{
    AvailabilityAttachment attachment;
    attachment.id = requiredText(row, "id");
    requiredText(row, "company_id");
    attachment.requestId = requiredText(row, "request_id");
    requiredText(row, "storage_path");
    requiredText(row, "original_filename");
    requiredText(row, "mime_type");
    requiredText(row, "uploaded_by");
    // The test is whether a number is there, not what it is, so a size of 0 passes and only an
    // absent one throws.
    if (!optionalDouble(row, "file_size_bytes"))
        throw platform::TypeError(QStringLiteral("Expected a number."));
    dateTime(row, "uploaded_at");
    return attachment;
}

AvailabilityDashboardSummary availabilityDashboardFromJson(const Json &result)
{
    AvailabilityDashboardSummary summary;
    summary.pending = intOr(result, "pending", 0);
    summary.approvedUpcoming = intOr(result, "approved_upcoming", 0);
    summary.sicknessOpen = intOr(result, "sickness_open", 0);
    summary.returnToWorkOutstanding = intOr(result, "return_to_work_outstanding", 0);
    summary.rotaConflicts = intOr(result, "rota_conflicts", 0);
    summary.unavailableToday = intOr(result, "unavailable_today", 0);
    // The returned optional is ignored, so these two counts may be absent, unlike the attachment's
    // file size.
    optionalDouble(result, "rejected");
    optionalDouble(result, "unavailable_next_7_days");
    checkNumberMap(result, "by_driver");
    checkNumberMap(result, "by_depot");
    checkNumberMap(result, "by_type");
    return summary;
}

DriverAvailabilitySummary driverAvailabilitySummaryFromJson(const Json &result)
{
    // Only pending is kept, but all four lists are parsed in full. A request without its driver_id
    // among the rejected ones therefore fails the whole summary, even when pending is sound.
    requestList(result, "upcoming_approved");
    DriverAvailabilitySummary summary;
    summary.pending = requestList(result, "pending");
    requestList(result, "rejected");
    requestList(result, "recorded_sickness");
    return summary;
}

DriverVehicleAvailability driverVehicleAvailabilityFromRow(const Json &row)
{
    DriverVehicleAvailability notice;
    notice.vehicleId = requiredText(row, "vehicle_id");
    notice.registration = requiredText(row, "registration");
    // An absent kind reaches the parser as nullopt and is left to it, while the other columns are
    // required.
    notice.kind = driverVehicleAvailabilityKindFromString(textOrNull(row, "availability_kind"));
    notice.message = requiredText(row, "message");
    notice.occurredAt = dateTime(row, "occurred_at");
    return notice;
}

} // namespace SupabaseRowMappers
