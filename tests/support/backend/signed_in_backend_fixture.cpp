/*
 * Builds a small company on the local backend and signs a client in to it, so that a test starts
 * as a working office user. SetUp seeds the accounts first, then configures the client and signs
 * in. Two views of the user are kept in step by signInAs(): the client's real sign-in and the fake
 * session the app code reads.
 */
#include "support/backend/signed_in_backend_fixture.h"

#include "backend/supabase_client_provider.h"
#include "localbackend/functions/functions.h"
#include "platform/supabase/supabase_auth_client.h"
#include "support/await_task.h"
#include "workplace/company_membership.h"

namespace testsupport {

void SignedInBackendFixture::SetUp()
{
    // The base goes first because backend() is dereferenced from the next line on.
    ConfiguredBackendFixture::SetUp();
    localbackend::functions::registerAll(backend());
    seed(QStringLiteral("companies"), Json{{"id", kCompany}, {"name", "Alpha Haulage"}});
    office = member("olive@alpha.example", "Olive Office", "office");
    amy = member("amy@alpha.example", "Amy Driver", "driver");
    ben = member("ben@alpha.example", "Ben Driver", "driver");
    cal = member("cal@alpha.example", "Cal Driver", "driver");
    seedWorkplace();
    configureClient();
    signInAs(UserRole::office, office);
}

void SignedInBackendFixture::seedWorkplace()
{ }

QString SignedInBackendFixture::member(const char *email, const char *name, const char *role,
                                       const QString &company)
{
    // The new user's id ties the three records together: it is the profile's id and the
    // membership's user_id.
    const QString id = createUser(QString::fromLatin1(email), kPassword);
    seed(QStringLiteral("profiles"), Json{{"id", id}, {"display_name", name}, {"email", email}});
    seed(QStringLiteral("company_memberships"),
         Json{{"company_id", company}, {"user_id", id}, {"role", role}});
    return id;
}

void SignedInBackendFixture::signInAs(UserRole role, const QString &userId)
{
    // The id is turned back into the account's email, which the password sign-in needs; an unknown
    // id fails the test here.
    const std::optional<Json> account = backend().user(userId);
    ASSERT_TRUE(account.has_value());
    awaitTask(SupabaseClientProvider::client().auth().signInWithPassword(
        platform::json::stringAt(*account, "email"), kPassword));
    // Drops the sign-in's own requests from the log, so that nothingSent() and sentTo() tell only
    // of what the test does afterwards.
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

AppUser SignedInBackendFixture::driverUser(const QString &id, const char *name, bool active)
{
    AppUser user;
    user.id = id;
    user.displayName = QString::fromLatin1(name);
    user.companyId = kCompany;
    user.isActive = active;
    return user;
}

bool SignedInBackendFixture::nothingSent()
{
    return backend().requestLog().isEmpty();
}

} // namespace testsupport
