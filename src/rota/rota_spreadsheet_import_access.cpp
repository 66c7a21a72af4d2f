#include "rota/rota_spreadsheet_import_access.h"

#include "app/build_config.h"
#include "backend/demo_mode.h"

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
    const std::optional<DemoSignInDetails> demo
        = DemoMode::isActive() ? DemoMode::signIn() : std::nullopt;
    return forDeployment(QString::fromUtf8(BuildConfig::rotaImportAllowlist), demo);
}

RotaSpreadsheetImportAccess
RotaSpreadsheetImportAccess::forDeployment(const QString &configured,
                                           const std::optional<DemoSignInDetails> &demo)
{
    QStringList addresses = parseList(configured);
    // A demo is there to be tried: its office gets the import unless the build names others.
    if (addresses.isEmpty() && demo && !demo->email.trimmed().isEmpty())
        addresses.append(demo->email);
    return RotaSpreadsheetImportAccess(addresses);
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
