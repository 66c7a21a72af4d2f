#pragma once

#include <QString>

// Drivers sign in with a username the office gave them; the auth service knows only e-mail
// addresses, so a username becomes an address at the driver login domain of the build.
class DriverLoginIdentity
{
public:
    // The build's domain of driver sign-in addresses; the backend creates driver accounts at
    // the same domain.
    static QString loginDomain();
    // Lower-case letters a to z and digits only.
    static QString normalizeUsername(const QString &text);
    static QString emailForUsername(const QString &text);
    // An identifier holding "@" is only trimmed and lower-cased; a username becomes its
    // normalised form at the login domain; nothing usable is given back as typed, trimmed and
    // lower-cased, for the auth service to refuse.
    static QString authEmailForIdentifier(const QString &identifier);
};
