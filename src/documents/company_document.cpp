#include "documents/company_document.h"

#include "backend/wire_value_table.h"

namespace {

constexpr WireValue<DocumentAssignmentScope> kDocumentAssignmentScopeWire[] = {
    {DocumentAssignmentScope::allDrivers, "all_drivers"},
    {DocumentAssignmentScope::selectedDrivers, "selected_drivers"},
};

} // namespace

DocumentAssignmentScope documentAssignmentScopeFromString(const std::optional<QString> &text)
{
    return wireTableMatch(kDocumentAssignmentScopeWire, text)
        .value_or(DocumentAssignmentScope::allDrivers);
}

QString documentAssignmentScopeWireValue(DocumentAssignmentScope scope)
{
    return wireTableText(kDocumentAssignmentScopeWire, scope);
}

bool CompanyDocument::isExpiredAt(const platform::DateTime &now) const
{
    return expiresAt && !now.isBefore(*expiresAt);
}

QString CompanyDocument::storagePathFor(const QString &companyId, const QString &documentId,
                                        const QString &fileName)
{
    return companyId + QStringLiteral("/documents/") + documentId + QLatin1Char('/') + fileName;
}
