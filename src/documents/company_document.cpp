#include "documents/company_document.h"

DocumentAssignmentScope documentAssignmentScopeFromString(const std::optional<QString> &text)
{
    return text == QLatin1String("selected_drivers") ? DocumentAssignmentScope::selectedDrivers
                                                     : DocumentAssignmentScope::allDrivers;
}

QString documentAssignmentScopeWireValue(DocumentAssignmentScope scope)
{
    switch (scope) {
    case DocumentAssignmentScope::selectedDrivers:
        return QStringLiteral("selected_drivers");
    case DocumentAssignmentScope::allDrivers:
        break;
    }
    return QStringLiteral("all_drivers");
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
