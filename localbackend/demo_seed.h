#pragma once

#include <QDate>
#include <QString>

namespace localbackend {

class LocalBackend;

// The sign-in of the demo workplace's office user.
struct DemoSignIn
{
    QString email;
    QString password;
};

// Fills an empty local backend with a believable British haulage workplace: depots with
// geofences, a mixed fleet, drivers, an office user who can sign in with the password given,
// this week's published rota (the week holding `today`), and recent walkaround checks with the
// defects they raised. Returns the office user's sign-in.
DemoSignIn seedDemoWorkplace(LocalBackend &backend, const QDate &today, const QString &password);

} // namespace localbackend
