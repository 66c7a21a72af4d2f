/*
 * Turns backend rows into defects, history events and photo records. Each reader first insists on
 * the ids that tie the row to its company and its vehicle or defect, then copies the remaining
 * columns one by one. Those other columns go through forgiving readers, so an unknown severity or
 * an unreadable time gives a default instead of losing the whole row.
 */
#include "checks/defect_rows.h"

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"

namespace SupabaseRowMappers {

namespace {

// Absent or unreadable is the time of reading.
platform::DateTime instantOrNow(const Json &row, const char *name)
{
    // The qualifier is essential: a plain instantOrNow here would call this wrapper again without
    // end.
    return StrictColumns::instantOrNow(row, name);
}

} // namespace

Defect defectFromRow(const Json &row)
{
    // Runs before anything is copied, so a row without its ids throws and no half-filled defect
    // gets out.
    requireIds(row, QStringLiteral("Defect"), {"id", "company_id", "vehicle_id"});
    Defect defect;
    defect.id = idText(column(row, "id"));
    defect.companyId = idText(column(row, "company_id"));
    defect.vehicleId = idText(column(row, "vehicle_id"));
    defect.vehicleRegistrationSnapshot = textOr(row, "vehicle_registration_snapshot");
    defect.checkId = optionalId(row, "check_id");
    defect.checklistItemId = textOrNull(row, "checklist_item_id");
    defect.shiftId = optionalId(row, "shift_id");
    // Unlike the three ids above, the reporter is not in the required list, so requireIds does not
    // refuse a row for lacking it.
    defect.reportedByDriverId = idText(column(row, "reported_by_driver_id"));
    defect.reportedByNameSnapshot = textOr(row, "reported_by_name_snapshot");
    defect.category = textOr(row, "category");
    defect.description = textOr(row, "description");
    defect.driverNotes = textOrNull(row, "driver_notes");
    defect.officeNotes = textOrNull(row, "office_notes");
    // The column becomes an optional text first and the parser then settles it, so a row without
    // severity and status reads as a minor, open defect.
    defect.severity = defectSeverityFromString(textOrNull(row, "severity"));
    defect.status = defectStatusFromString(textOrNull(row, "status"));
    defect.vehicleStatus = vehicleOperationalStatusFromString(textOrNull(row, "vehicle_status"));
    // Because the fallback is the time of reading, two reads of a row without this column give
    // different times.
    defect.reportedAt = instantOrNow(row, "reported_at");
    // The current time must not stand in here: an acknowledgement time on an untouched defect
    // would make it look acknowledged. The same goes for resolved_at and closed_at below.
    defect.acknowledgedAt = StrictColumns::tolerantInstant(row, "acknowledged_at");
    defect.acknowledgedBy = optionalId(row, "acknowledged_by");
    defect.assignedTo = textOrNull(row, "assigned_to");
    defect.targetResolutionDate = StrictColumns::tolerantDate(row, "target_resolution_date");
    defect.resolutionNotes = textOrNull(row, "resolution_notes");
    defect.resolvedAt = StrictColumns::tolerantInstant(row, "resolved_at");
    defect.resolvedBy = optionalId(row, "resolved_by");
    defect.closedAt = StrictColumns::tolerantInstant(row, "closed_at");
    defect.closedBy = optionalId(row, "closed_by");
    defect.createdAt = instantOrNow(row, "created_at");
    defect.updatedAt = instantOrNow(row, "updated_at");
    defect.attachmentIds = StrictColumns::idList(row, "attachment_ids");
    return defect;
}

DefectEvent defectEventFromRow(const Json &row)
{
    requireIds(row, QStringLiteral("DefectEvent"), {"id", "company_id", "defect_id"});
    DefectEvent event;
    event.id = idText(column(row, "id"));
    event.companyId = idText(column(row, "company_id"));
    event.defectId = idText(column(row, "defect_id"));
    // An event type this program does not know is still listed, as a note, so it cannot break the
    // reading of a history.
    event.type = defectEventTypeFromString(textOrNull(row, "type"));
    event.actorNameSnapshot = textOr(row, "actor_name_snapshot");
    event.occurredAt = instantOrNow(row, "occurred_at");
    event.previousValue = textOrNull(row, "previous_value");
    event.newValue = textOrNull(row, "new_value");
    event.notes = textOrNull(row, "notes");
    return event;
}

DefectAttachment defectAttachmentFromRow(const Json &row)
{
    requireIds(row, QStringLiteral("DefectAttachment"), {"id", "company_id", "defect_id"});
    DefectAttachment attachment;
    attachment.id = idText(column(row, "id"));
    attachment.companyId = idText(column(row, "company_id"));
    attachment.defectId = idText(column(row, "defect_id"));
    attachment.checkId = optionalId(row, "check_id");
    attachment.storagePath = textOr(row, "storage_path");
    attachment.fileName = textOr(row, "file_name");
    // The fallback repeats the struct's own default, since this assignment overwrites the member
    // whatever the row holds.
    attachment.contentType = textOr(row, "content_type", QStringLiteral("image/jpeg"));
    attachment.uploadedBy = idText(column(row, "uploaded_by"));
    attachment.uploadedAt = instantOrNow(row, "uploaded_at");
    return attachment;
}

} // namespace SupabaseRowMappers
