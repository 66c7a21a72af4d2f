#pragma once

#include <QString>

#include "app/session_state.h"
#include "backend/supabase_client_provider.h"
#include "localbackend/functions/comms.h"
#include "localbackend/functions/driver_notifications.h"
#include "platform/supabase/supabase_auth_client.h"
#include "support/backend/configured_backend_fixture.h"
#include "support/fake_session_state.h"
#include "workplace/company_membership.h"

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

    void SetUp() override
    {
        ConfiguredBackendFixture::SetUp();
        companyA = idOf(seed(QStringLiteral("companies"), Json{{"name", "Alpha Haulage"}}));
        companyB = idOf(seed(QStringLiteral("companies"), Json{{"name", "Bravo Freight"}}));
        office = member("olive@office.example", "Olive Office", companyA, UserRole::office);
        driver = member("amy@drivers.example", "Amy Driver", companyA, UserRole::driver);
        secondDriver = member("ben@drivers.example", "Ben Driver", companyA, UserRole::driver);
        otherDriver = member("cat@drivers.example", "Cat Driver", companyB, UserRole::driver);
        localbackend::functions::registerCommsFunctions(backend());
        localbackend::functions::registerDriverNotificationFunctions(backend());
        configureClient();
    }

    void signInAs(const Member &who)
    {
        awaitTask(SupabaseClientProvider::client().auth().signInWithPassword(who.email, kPassword));
        AppUser user;
        user.id = who.id;
        user.role = who.role;
        user.companyId = who.companyId;
        user.officeAccess = who.role == UserRole::office;
        session.user = user;
        session.membership = CompanyMembership::fromAppUser(user);
        backend().clearRequestLog();
    }

    // How many server-function calls and table requests reached the backend since the last clear.
    qsizetype dataRequests()
    {
        qsizetype count = 0;
        for (const localbackend::LoggedRequest &request : backend().requestLog())
            count += request.path.startsWith(QStringLiteral("/rest/v1/")) ? 1 : 0;
        return count;
    }

    // The parameters of the last call of the server function.
    Json lastParams(const QString &function)
    {
        Json params;
        for (const localbackend::LoggedRequest &request : backend().requestLog()) {
            if (request.path == QStringLiteral("/rest/v1/rpc/") + function)
                params = platform::json::parse(request.body);
        }
        return params;
    }

    static inline const QString kPassword = QStringLiteral("correct horse");

    FakeSessionState session;
    QString companyA;
    QString companyB;
    Member office;
    Member driver;
    Member secondDriver;
    Member otherDriver;

private:
    static QString idOf(const Json &rows) { return platform::json::stringAt(rows.front(), "id"); }

    Member member(const char *email, const char *name, const QString &companyId, UserRole role)
    {
        const QString id = createUser(QString::fromLatin1(email), kPassword);
        seed(QStringLiteral("profiles"),
             Json{{"id", id}, {"display_name", name}, {"email", email}});
        seed(QStringLiteral("company_memberships"),
             Json{{"company_id", companyId},
                  {"user_id", id},
                  {"role", role == UserRole::office ? "office" : "driver"}});
        return {id, QString::fromLatin1(email), companyId, role};
    }
};

} // namespace testsupport
