#pragma once

#include <optional>

#include "documents/company_document.h"

// Where one driver stands with one document at an instant, from their receipt or none.
class DocumentStatusCalculator
{
public:
    DocumentStatusCalculator() = delete;

    // Expiry wins; an acknowledgement counts only for the version that needs it; a receipt
    // without any view is still new.
    static DriverDocumentStatus statusFor(const CompanyDocument &document,
                                          const platform::DateTime &now,
                                          const std::optional<DocumentReceipt> &receipt);
};
