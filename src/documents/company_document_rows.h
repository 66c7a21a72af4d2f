#pragma once

#include "documents/company_document.h"
#include "platform/json/json.h"

// Readers of the company-document tables and of the server functions that answer their rows.
// Strict: a required column absent or of the wrong JSON kind is a TypeError, date-time text that
// does not parse a FormatError (optional date-times included); a list read fails on its first
// bad row.
namespace SupabaseRowMappers {

// company_documents rows and the answer of register_company_document. No category reads as
// "General"; an empty one stays empty.
CompanyDocument companyDocumentFromRow(const Json &row);
// document_receipts rows and the answers of mark_document_viewed and
// acknowledge_company_document.
DocumentReceipt documentReceiptFromRow(const Json &row);
// document_assignments rows.
DocumentAssignment documentAssignmentFromRow(const Json &row);

} // namespace SupabaseRowMappers
