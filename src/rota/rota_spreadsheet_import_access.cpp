#include "rota/rota_spreadsheet_import_access.h"

#include "app/build_config.h"

RotaSpreadsheetImportAccess::RotaSpreadsheetImportAccess(const QStringList &addresses)
{
    for (const QString &address : addresses) {
        const QString key = address.trimmed().toLower();
        if (!key.isEmpty())
            m_addresses.insert(key);
    }
}

RotaSpreadsheetImportAccess RotaSpreadsheetImportAccess::fromBuildConfig()
{
    return RotaSpreadsheetImportAccess(
        parseList(QString::fromUtf8(BuildConfig::rotaImportAllowlist)));
}

QStringList RotaSpreadsheetImportAccess::parseList(const QString &commaSeparated)
{
    QStringList addresses;
    for (const QString &part : commaSeparated.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!part.trimmed().isEmpty())
            addresses.append(part.trimmed());
    }
    return addresses;
}

bool RotaSpreadsheetImportAccess::allowsUser(const std::optional<AppUser> &user) const
{
    const QString address = user ? user->email.trimmed().toLower() : QString();
    // An empty address is never on the list: empty entries are dropped when it is built.
    return m_addresses.contains(address);
}
