/*
 * Builds compliance values from the backend's JSON objects, key by key, with a reader for each key
 * that settles whether it is required, optional or has a default. The functions share no state and
 * do not call one another, and each fills a local value that is handed out only after its last
 * read has passed, so a failing row never yields a half-filled result. Some reads drop their
 * result: they are there as checks on the shape of the row.
 */
#include "documents/driver_compliance_rows.h"

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"

namespace SupabaseRowMappers {

using StrictColumns::boolOr;
using StrictColumns::dateTime;
using StrictColumns::intOr;
using StrictColumns::optionalDateTime;
using StrictColumns::optionalInt32;
using StrictColumns::optionalText;
using StrictColumns::requiredInt;
using StrictColumns::requiredText;

DriverComplianceRecord driverComplianceRecordFromRow(const Json &row)
{
    DriverComplianceRecord record;
    record.id = requiredText(row, "id");
    record.companyId = requiredText(row, "company_id");
    record.driverId = requiredText(row, "driver_id");
    record.complianceTypeId = requiredText(row, "compliance_type_id");
    record.referenceNumber = optionalText(row, "reference_number");
    record.issueDate = optionalDateTime(row, "issue_date");
    record.expiryDate = optionalDateTime(row, "expiry_date");
    // A missing status does not fail at the column reader; its absence is passed on, and the
    // status parser decides what it means.
    record.status = complianceRecordStatusFromString(optionalText(row, "status"));
    record.officeNotes = optionalText(row, "office_notes");
    // Stays absent when the row has none, so a record without its own lead time is not confused
    // with one set to 0. The type's reader below fills in 30 instead.
    record.reminderDays = optionalInt32(row, "reminder_days");
    record.verifiedBy = optionalText(row, "verified_by");
    record.verifiedAt = StrictColumns::tolerantInstant(row, "verified_at");
    record.archivedAt = StrictColumns::tolerantInstant(row, "archived_at");
    record.createdBy = requiredText(row, "created_by");
    record.createdAt = dateTime(row, "created_at");
    record.updatedAt = dateTime(row, "updated_at");
    record.complianceTypeName = optionalText(row, "compliance_type_name");
    return record;
}

ComplianceType complianceTypeFromRow(const Json &row)
{
    ComplianceType type;
    type.id = requiredText(row, "id");
    type.companyId = requiredText(row, "company_id");
    type.typeKey = requiredText(row, "type_key");
    type.name = requiredText(row, "name");
    type.description = optionalText(row, "description");
    // The defaults apply only to absent keys. A row with just its required texts and dates becomes
    // an active, not built-in type that asks for both expiry and evidence, with 30 reminder days
    // and display order 0.
    type.isBuiltin = boolOr(row, "is_builtin", false);
    type.requiresExpiry = boolOr(row, "requires_expiry", true);
    type.requiresEvidence = boolOr(row, "requires_evidence", true);
    type.reminderDays = intOr(row, "reminder_days", 30);
    type.active = boolOr(row, "active", true);
    type.displayOrder = intOr(row, "display_order", 0);
    type.createdAt = dateTime(row, "created_at");
    // Read only to check it: the value is not kept, but a row whose update time is missing or
    // malformed still fails here.
    dateTime(row, "updated_at");
    return type;
}

ComplianceEvidence complianceEvidenceFromRow(const Json &row)
{
    ComplianceEvidence evidence;
    // The ids, the size and the uploader are checked and then dropped. The resulting value has no
    // evidence id, which is why the service recognises a file by its storage path.
    requiredText(row, "id");
    requiredText(row, "company_id");
    evidence.recordId = requiredText(row, "record_id");
    evidence.storagePath = requiredText(row, "storage_path");
    evidence.originalFilename = requiredText(row, "original_filename");
    evidence.mimeType = requiredText(row, "mime_type");
    requiredInt(row, "file_size_bytes");
    // An answer that leaves the flag out counts as current evidence.
    evidence.isCurrent = boolOr(row, "is_current", true);
    requiredText(row, "uploaded_by");
    evidence.uploadedAt = dateTime(row, "uploaded_at");
    return evidence;
}

DriverComplianceHistoryEntry driverComplianceHistoryFromRow(const Json &row)
{
    DriverComplianceHistoryEntry entry;
    requiredText(row, "id");
    requiredText(row, "company_id");
    entry.recordId = requiredText(row, "record_id");
    entry.eventType = complianceHistoryEventTypeFromString(optionalText(row, "event_type"));
    // These dropped optional reads accept an absent key but still refuse one of the wrong kind,
    // such as a number in notes.
    optionalText(row, "previous_status");
    optionalText(row, "new_status");
    optionalText(row, "actor_id");
    entry.actorName = optionalText(row, "actor_name");
    optionalText(row, "notes");
    entry.occurredAt = dateTime(row, "occurred_at");
    return entry;
}

ComplianceCalendarEntry complianceCalendarEntryFromRow(const Json &row)
{
    ComplianceCalendarEntry entry;
    entry.recordId = requiredText(row, "record_id");
    entry.driverId = requiredText(row, "driver_id");
    entry.driverName = requiredText(row, "driver_name");
    entry.complianceTypeName = requiredText(row, "compliance_type_name");
    // Required here, while a plain record may lack it: an entry without an expiry date has no
    // place on a calendar, so it fails the read. The type name is likewise required here and
    // optional on a record.
    entry.expiryDate = dateTime(row, "expiry_date");
    entry.status = complianceRecordStatusFromString(optionalText(row, "status"));
    return entry;
}

// Takes one object, not a list. Each count falls back to 0 on its own, so an empty object reads as
// all zeros, and a caller cannot tell a count that was left out from a real zero.
ComplianceDashboardSummary complianceDashboardSummaryFromJson(const Json &result)
{
    ComplianceDashboardSummary summary;
    summary.valid = intOr(result, "valid", 0);
    summary.expiringSoon = intOr(result, "expiring_soon", 0);
    summary.expired = intOr(result, "expired", 0);
    summary.awaitingVerification = intOr(result, "awaiting_verification", 0);
    summary.missing = intOr(result, "missing", 0);
    summary.fullyCompliantDrivers = intOr(result, "fully_compliant_drivers", 0);
    summary.driversWithIssues = intOr(result, "drivers_with_issues", 0);
    return summary;
}

} // namespace SupabaseRowMappers
