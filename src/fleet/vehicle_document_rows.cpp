/*
 * Turns the JSON results of the vehicle document functions into the fleet structs, one reader for
 * each kind of result. The StrictColumns helper chosen for a column decides what a missing value
 * means there: a failure, an empty optional or a default. A reader throws at the first column that
 * fails, so the caller gets a whole struct or none. Status, visibility and event columns are read
 * as optional text first and then handed to their enum parsers.
 */
#include "fleet/vehicle_document_rows.h"

#include <algorithm>
#include <limits>

#include "backend/strict_columns.h"
#include "backend/supabase_row_mappers.h"
#include "platform/errors/errors.h"

namespace SupabaseRowMappers {

namespace {

using StrictColumns::boolOr;
using StrictColumns::dateTime;
using StrictColumns::intOr;
using StrictColumns::optionalInt32;
using StrictColumns::optionalText;
using StrictColumns::requiredInt;
using StrictColumns::requiredText;

// Saturates instead of wrapping: 3000000000 becomes 2147483647, where a plain cast would give a
// negative number.
int clampedInt(qint64 value)
{
    return static_cast<int>(std::clamp<qint64>(value, std::numeric_limits<int>::min(),
                                               std::numeric_limits<int>::max()));
}

// Anything but an object is an empty breakdown; an object member that is not a number fails.
QMap<QString, int> countsByKey(const Json &result, const char *name)
{
    QMap<QString, int> counts;
    const Json &value = column(result, name);
    if (!value.is_object())
        return counts;
    // QMap keeps its keys sorted, so the breakdown comes out in key order whatever order the
    // answer had.
    for (const auto &[key, entry] : value.items()) {
        // Checked before parseInt, so a text such as "3" fails the whole summary whatever parseInt
        // would make of it.
        if (!entry.is_number())
            throw platform::TypeError(QStringLiteral("Expected a number."));
        // A number that parseInt gives nothing for counts as 0, and one too large for int is held
        // at the limit.
        counts.insert(QString::fromStdString(key), clampedInt(parseInt(entry).value_or(0)));
    }
    return counts;
}

} // namespace

VehicleDocument vehicleDocumentFromRow(const Json &row)
{
    VehicleDocument document;
    document.id = requiredText(row, "id");
    document.companyId = requiredText(row, "company_id");
    document.vehicleId = requiredText(row, "vehicle_id");
    document.documentTypeId = requiredText(row, "document_type_id");
    document.title = requiredText(row, "title");
    document.description = optionalText(row, "description");
    document.referenceNumber = optionalText(row, "reference_number");
    // Tolerant reads, unlike created_at and updated_at below: a date that does not parse leaves
    // the field empty and the rest of the document is still read.
    document.issueDate = StrictColumns::tolerantDate(row, "issue_date");
    document.expiryDate = StrictColumns::tolerantDate(row, "expiry_date");
    document.reminderDays = optionalInt32(row, "reminder_days");
    // Absent text reaches the parser as nullopt, so the parser and not this reader picks the
    // status for it.
    document.status = vehicleDocumentStatusFromString(optionalText(row, "status"));
    document.visibility = vehicleDocumentVisibilityFromString(optionalText(row, "visibility"));
    document.notes = optionalText(row, "notes");
    document.currentVersionId = optionalText(row, "current_version_id");
    // uploadVersion goes by this time, not by the status, when it decides whether a document is
    // archived.
    document.archivedAt = StrictColumns::tolerantInstant(row, "archived_at");
    document.createdBy = requiredText(row, "created_by");
    document.createdAt = dateTime(row, "created_at");
    document.updatedAt = dateTime(row, "updated_at");
    // The joined columns are optional, so a row without them still reads; typeText and vehicleText
    // supply the fallback texts.
    document.documentTypeName = optionalText(row, "document_type_name");
    document.vehicleRegistration = optionalText(row, "vehicle_registration");
    document.currentVersionNumber = optionalInt32(row, "current_version_number");
    document.currentFilename = optionalText(row, "current_filename");
    return document;
}

VehicleDocumentType vehicleDocumentTypeFromRow(const Json &row)
{
    VehicleDocumentType type;
    type.id = requiredText(row, "id");
    type.companyId = requiredText(row, "company_id");
    type.typeKey = requiredText(row, "type_key");
    type.name = requiredText(row, "name");
    type.description = optionalText(row, "description");
    // The fallbacks for the flags, reminder days and order repeat the member defaults of
    // VehicleDocumentType (30 days, order 0), so a row without them matches a fresh struct. Change
    // both places together.
    type.isBuiltin = boolOr(row, "is_builtin", false);
    type.requiresExpiry = boolOr(row, "requires_expiry", true);
    type.reminderDays = intOr(row, "reminder_days", 30);
    type.active = boolOr(row, "active", true);
    type.displayOrder = intOr(row, "display_order", 0);
    type.createdAt = dateTime(row, "created_at");
    type.updatedAt = dateTime(row, "updated_at");
    return type;
}

VehicleDocumentVersion vehicleDocumentVersionFromRow(const Json &row)
{
    VehicleDocumentVersion version;
    version.id = requiredText(row, "id");
    version.companyId = requiredText(row, "company_id");
    version.documentId = requiredText(row, "document_id");
    // Narrowed for the int field, while the file size below stays 64-bit, so a file above 2 GB
    // keeps its true size.
    version.versionNumber = clampedInt(requiredInt(row, "version_number"));
    version.storagePath = requiredText(row, "storage_path");
    version.originalFilename = requiredText(row, "original_filename");
    version.mimeType = requiredText(row, "mime_type");
    version.fileSizeBytes = requiredInt(row, "file_size_bytes");
    version.isCurrent = boolOr(row, "is_current", false);
    version.uploadedBy = requiredText(row, "uploaded_by");
    version.uploadedAt = dateTime(row, "uploaded_at");
    return version;
}

VehicleDocumentHistoryEntry vehicleDocumentHistoryFromRow(const Json &row)
{
    VehicleDocumentHistoryEntry entry;
    entry.id = requiredText(row, "id");
    entry.companyId = requiredText(row, "company_id");
    entry.documentId = requiredText(row, "document_id");
    // An event kind the parser does not know becomes created instead of throwing, so one new wire
    // value does not make the whole history unreadable.
    entry.eventType = vehicleDocumentHistoryEventTypeFromString(optionalText(row, "event_type"));
    entry.previousStatus = optionalText(row, "previous_status");
    entry.newStatus = optionalText(row, "new_status");
    entry.actorId = optionalText(row, "actor_id");
    entry.actorName = optionalText(row, "actor_name");
    entry.notes = optionalText(row, "notes");
    entry.occurredAt = dateTime(row, "occurred_at");
    return entry;
}

VehicleDocumentCalendarEntry vehicleDocumentCalendarFromRow(const Json &row)
{
    VehicleDocumentCalendarEntry entry;
    entry.documentId = requiredText(row, "document_id");
    entry.vehicleId = requiredText(row, "vehicle_id");
    // Required here although vehicleDocumentFromRow takes the same two names as optional: a
    // calendar row without its registration or type name fails, as the entry is not given a
    // fallback text.
    entry.vehicleRegistration = requiredText(row, "vehicle_registration");
    entry.documentTypeName = requiredText(row, "document_type_name");
    entry.title = requiredText(row, "title");
    // Text without an offset parses as device-local time, which is what the calendar shows.
    entry.expiryDate = dateTime(row, "expiry_date");
    entry.status = vehicleDocumentStatusFromString(optionalText(row, "status"));
    return entry;
}

VehicleDocumentDashboardSummary vehicleDocumentDashboardFromRow(const Json &result)
{
    VehicleDocumentDashboardSummary summary;
    summary.current = intOr(result, "current", 0);
    summary.expiringSoon = intOr(result, "expiring_soon", 0);
    summary.expired = intOr(result, "expired", 0);
    summary.archived = intOr(result, "archived", 0);
    summary.missing = intOr(result, "missing", 0);
    summary.driverVisible = intOr(result, "driver_visible", 0);
    // These two stay empty when they are not sent, so a reader can tell an unreported count from a
    // real zero. The counts above become 0 instead.
    summary.officeOnly = optionalInt32(result, "office_only");
    summary.vehiclesMissingDocuments = optionalInt32(result, "vehicles_missing_documents");
    summary.byVehicle = countsByKey(result, "by_vehicle");
    summary.byType = countsByKey(result, "by_type");
    return summary;
}

} // namespace SupabaseRowMappers
