#pragma once

#include "localbackend/local_backend.h"

namespace localbackend::functions {

// The company-document server functions, as the hosted backend answers them, over the local
// backend's company_documents, document_assignments and document_receipts tables:
// register_company_document, assign_company_document, archive_company_document_family,
// mark_document_viewed and acknowledge_company_document. The workplace is the caller's: office
// members publish, any member records receipts.
void registerDocumentFunctions(LocalBackend &backend);

} // namespace localbackend::functions
