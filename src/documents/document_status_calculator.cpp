/*
 * Decides a document's status for one driver by testing expiry, acknowledgement and views in that
 * order, the first match winning.
 */
#include "documents/document_status_calculator.h"

DriverDocumentStatus
DocumentStatusCalculator::statusFor(const CompanyDocument &document, const platform::DateTime &now,
                                    const std::optional<DocumentReceipt> &receipt)
{
    if (document.isExpiredAt(now))
        return DriverDocumentStatus::expired;
    // When acknowledgement is required, the versions must match: a receipt for version 2 of a
    // document now at version 3 falls through to viewed, or to new if it holds no view time. Where
    // none is required, an acknowledgement of any version counts.
    if (receipt && receipt->acknowledgedAt
        && (!document.requiresAcknowledgement || receipt->acknowledgedVersion == document.version))
        return DriverDocumentStatus::acknowledged;
    // Either view time is enough to count as viewed.
    if (!receipt || (!receipt->firstViewedAt && !receipt->lastViewedAt))
        return DriverDocumentStatus::newDocument;
    return DriverDocumentStatus::viewed;
}
