/*
 * Turns what a person types at sign-in into the address handed to the auth service; these are
 * plain text steps that keep no state and depend only on the build's domain.
 */
#include "account/driver_login_identity.h"

#include "app/build_config.h"

QString DriverLoginIdentity::loginDomain()
{
    return QString::fromUtf8(BuildConfig::driverLoginDomain).trimmed();
}

QString DriverLoginIdentity::normalizeUsername(const QString &text)
{
    const QString lower = text.toLower();
    QString result;
    result.reserve(lower.size());
    for (const QChar c : lower) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            result.append(c);
    }
    return result;
}

QString DriverLoginIdentity::emailForUsername(const QString &text)
{
    return normalizeUsername(text) + QLatin1Char('@') + loginDomain();
}

QString DriverLoginIdentity::authEmailForIdentifier(const QString &identifier)
{
    const QString value = identifier.trimmed().toLower();
    if (value.contains(QLatin1Char('@')))
        return value;
    // Tested on the normalised form: "J. Smith 7" becomes jsmith7 at the login domain, while "--"
    // has nothing left and must not yield an address that starts with "@".
    if (!normalizeUsername(value).isEmpty())
        return emailForUsername(value);
    return value;
}
