#pragma once

#include <QString>

#include "support/backend/configured_backend_fixture.h"
#include "support/fake_session_state.h"
#include "workplace/app_user.h"

namespace testsupport {

// The workplace the signed-in fixture seeds (Alpha Haulage), and the password of its accounts.
// Inline constants rather than ones defined in the fixture's .cpp, so that test files may use
// them in their own namespace-scope initialisers.
inline const QString kCompany = QStringLiteral("0b8f2c1e-4d6a-4c1b-9a53-1f0e2d3c4b5a");
inline const QString kPassword = QStringLiteral("correct horse battery");

// The local backend with every server function registered and the client configured; the
// workplace kCompany with an office member (Olive) and three drivers (Amy, Ben, Cal), each an
// account with kPassword. The client starts signed in as Olive; signInAs() changes who, and the
// session always reports the same user.
class SignedInBackendFixture : public ConfiguredBackendFixture
{
protected:
    void SetUp() override;
    // Rows a subclass adds before the client is configured; the default adds none.
    virtual void seedWorkplace();

    // A confirmed account with a profile and a membership of the company in the role; its id.
    QString member(const char *email, const char *name, const char *role,
                   const QString &company = kCompany);
    // Signs the client in as the user and makes the session report them in kCompany in the role.
    void signInAs(UserRole role, const QString &userId);
    // A driver of kCompany as the app holds them.
    static AppUser driverUser(const QString &id, const char *name, bool active = true);
    bool nothingSent();

    FakeSessionState session;
    QString office;
    QString amy;
    QString ben;
    QString cal;
};

} // namespace testsupport
