#pragma once

#include <QList>
#include <QString>

#include "localbackend/functions/functions.h"
#include "support/backend/configured_backend_fixture.h"
#include "support/fake_session_state.h"

namespace documentstest {

inline const QString kCompany = QStringLiteral("0b8f2c1e-4d6a-4c1b-9a53-1f0e2d3c4b5a");
inline const QString kPassword = QStringLiteral("correct horse battery");

// The local backend with every server function registered and the client configured; one
// workplace with an office member (Olive) and three drivers (Amy, Ben, Cal). A test signs the
// client in as one of them, and the session reports the same user.
class SignedInBackendFixture : public testsupport::ConfiguredBackendFixture
{
protected:
    void SetUp() override
    {
        ConfiguredBackendFixture::SetUp();
        localbackend::functions::registerAll(backend());
        seed(QStringLiteral("companies"), Json{{"id", kCompany}, {"name", "Alpha Haulage"}});
        office = member("olive@alpha.example", "Olive Office", "office");
        amy = member("amy@alpha.example", "Amy Driver", "driver");
        ben = member("ben@alpha.example", "Ben Driver", "driver");
        cal = member("cal@alpha.example", "Cal Driver", "driver");
        configureClient();
        signInAs(UserRole::office, office);
    }

    QString member(const char *email, const char *name, const char *role)
    {
        const QString id = createUser(QString::fromLatin1(email), kPassword);
        seed(QStringLiteral("profiles"),
             Json{{"id", id}, {"display_name", name}, {"email", email}});
        seed(QStringLiteral("company_memberships"),
             Json{{"company_id", kCompany}, {"user_id", id}, {"role", role}});
        return id;
    }

    static AppUser driverUser(const QString &id, const char *name, bool active = true)
    {
        AppUser user;
        user.id = id;
        user.displayName = QString::fromLatin1(name);
        user.companyId = kCompany;
        user.isActive = active;
        return user;
    }

    // Signs the client in as the user and makes the session report them in the role given.
    void signInAs(UserRole role, const QString &userId)
    {
        const std::optional<Json> account = backend().user(userId);
        ASSERT_TRUE(account.has_value());
        testsupport::awaitTask(SupabaseClientProvider::client().auth().signInWithPassword(
            platform::json::stringAt(*account, "email"), kPassword));
        backend().clearRequestLog();
        AppUser user;
        user.id = userId;
        user.role = role;
        user.companyId = kCompany;
        session.user = user;
        CompanyMembership membership;
        membership.id = QStringLiteral("9d000000-0000-4000-8000-000000000001");
        membership.companyId = kCompany;
        membership.role = role;
        session.membership = membership;
    }

    bool nothingSent() { return backend().requestLog().isEmpty(); }

    testsupport::FakeSessionState session;
    QString office;
    QString amy;
    QString ben;
    QString cal;
};

} // namespace documentstest
