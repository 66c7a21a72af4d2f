#pragma once

#include <QDate>
#include <QString>

namespace localbackend {

class LocalBackend;

// The sign-in of one demo account.
struct DemoSignIn
{
    QString email;
    QString password;
};

// The demo workplace's two sign-ins: its office user and the one driver who can sign in.
struct DemoSignIns
{
    DemoSignIn office;
    DemoSignIn driver;
};

// Fills an empty local backend with a believable British haulage workplace: depots with
// geofences, a mixed fleet, drivers, an office user and the first driver who can sign in with
// the passwords given, this week's published rota (the week holding `today`), and recent
// walkaround checks with the defects they raised. Returns the two sign-ins. A driver's account
// is at their username at `driverLoginDomain`, the domain the app turns a typed username into,
// so the username signs in; none given: the workplace's own driver domain.
DemoSignIns seedDemoWorkplace(LocalBackend &backend, const QDate &today,
                              const QString &officePassword, const QString &driverPassword,
                              const QString &driverLoginDomain = {});

} // namespace localbackend
