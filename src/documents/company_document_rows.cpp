#include "documents/company_document_rows.h"

#include "backend/strict_columns.h"

namespace SupabaseRowMappers {

CompanyDocument companyDocumentFromRow(const Json &row)
{
    using namespace StrictColumns;
    CompanyDocument document;
    document.id = requiredText(row, "id");
    document.companyId = requiredText(row, "company_id");
    document.familyId = requiredText(row, "family_id");
    document.title = requiredText(row, "title");
    document.description = optionalText(row, "description");
    document.category = optionalText(row, "category").value_or(QStringLiteral("General"));
    document.storagePath = requiredText(row, "storage_path");
    document.originalFilename = requiredText(row, "original_filename");
    document.mimeType = requiredText(row, "mime_type");
    document.fileSizeBytes = requiredInt(row, "file_size_bytes");
    document.version = saturated(requiredInt(row, "version"));
    document.requiresAcknowledgement = boolOr(row, "requires_acknowledgement", false);
    document.publishedAt = dateTime(row, "published_at");
    document.expiresAt = optionalDateTime(row, "expires_at");
    document.archivedAt = optionalDateTime(row, "archived_at");
    document.createdBy = requiredText(row, "created_by");
    document.createdAt = optionalDateTime(row, "created_at");
    document.updatedAt = optionalDateTime(row, "updated_at");
    return document;
}

DocumentReceipt documentReceiptFromRow(const Json &row)
{
    using namespace StrictColumns;
    DocumentReceipt receipt;
    receipt.id = requiredText(row, "id");
    receipt.companyId = requiredText(row, "company_id");
    receipt.documentId = requiredText(row, "document_id");
    receipt.driverId = requiredText(row, "driver_id");
    receipt.firstViewedAt = optionalDateTime(row, "first_viewed_at");
    receipt.lastViewedAt = optionalDateTime(row, "last_viewed_at");
    receipt.acknowledgedAt = optionalDateTime(row, "acknowledged_at");
    if (const std::optional<qint64> version = optionalInt(row, "acknowledged_version"))
        receipt.acknowledgedVersion = saturated(*version);
    receipt.acknowledgementTextSnapshot = optionalText(row, "acknowledgement_text_snapshot");
    receipt.updatedAt = optionalDateTime(row, "updated_at");
    return receipt;
}

DocumentAssignment documentAssignmentFromRow(const Json &row)
{
    using namespace StrictColumns;
    DocumentAssignment assignment;
    assignment.id = requiredText(row, "id");
    assignment.companyId = requiredText(row, "company_id");
    assignment.familyId = requiredText(row, "family_id");
    assignment.scope = documentAssignmentScopeFromString(optionalText(row, "assignment_scope"));
    assignment.driverId = optionalText(row, "driver_id");
    assignment.assignedAt = dateTime(row, "assigned_at");
    assignment.assignedBy = requiredText(row, "assigned_by");
    return assignment;
}

} // namespace SupabaseRowMappers
