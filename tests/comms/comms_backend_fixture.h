#pragma once

#include <QString>

#include "support/backend/configured_backend_fixture.h"
#include "support/fake_session_state.h"
#include "workplace/user_role.h"

namespace testsupport {

// Two workplaces with an office member and two drivers in the first and a driver in the second,
// each with an auth account, and the comms and driver notification server functions registered.
// signInAs() signs the client in as one of them and makes them the session's current user.
class CommsBackendFixture : public ConfiguredBackendFixture
{
protected:
    struct Member
    {
        QString id;
        QString email;
        QString companyId;
        UserRole role;
    };

    void SetUp() override;

    void signInAs(const Member &who);
    // How many server-function calls and table requests reached the backend since the last clear.
    qsizetype dataRequests();
    // The parameters of the last call of the server function.
    Json lastParams(const QString &function);

    static inline const QString kPassword = QStringLiteral("correct horse");

    FakeSessionState session;
    QString companyA;
    QString companyB;
    Member office;
    Member driver;
    Member secondDriver;
    Member otherDriver;

private:
    Member member(const char *email, const char *name, const QString &companyId, UserRole role);
};

} // namespace testsupport
