/*
 * Prepares a backend with two companies and four accounts, then lets a test act as one of those
 * accounts and inspect what reached the server. SetUp() seeds the companies before the accounts
 * because each membership needs a company id, and configures the client last. A test calls
 * signInAs() before it acts; that empties the request log, so dataRequests() and lastParams()
 * report only what came after the sign-in.
 */
#include "comms_backend_fixture.h"

#include "backend/supabase_client_provider.h"
#include "localbackend/functions/comms.h"
#include "localbackend/functions/driver_notifications.h"
#include "platform/supabase/supabase_auth_client.h"
#include "workplace/company_membership.h"

namespace testsupport {
namespace {

QString commsIdOf(const Json &rows)
{
    return platform::json::stringAt(rows.front(), "id");
}

} // namespace

void CommsBackendFixture::SetUp()
{
    ConfiguredBackendFixture::SetUp();
    companyA = commsIdOf(seed(QStringLiteral("companies"), Json{{"name", "Alpha Haulage"}}));
    companyB = commsIdOf(seed(QStringLiteral("companies"), Json{{"name", "Bravo Freight"}}));
    office = member("olive@office.example", "Olive Office", companyA, UserRole::office);
    driver = member("amy@drivers.example", "Amy Driver", companyA, UserRole::driver);
    secondDriver = member("ben@drivers.example", "Ben Driver", companyA, UserRole::driver);
    otherDriver = member("cat@drivers.example", "Cat Driver", companyB, UserRole::driver);
    localbackend::functions::registerCommsFunctions(backend());
    localbackend::functions::registerDriverNotificationFunctions(backend());
    configureClient();
}

// The client's sign-in and the fake session are separate state, so both are set from the same
// member and must agree. Clearing the log last keeps the sign-in's own requests out of what the
// test inspects.
void CommsBackendFixture::signInAs(const Member &who)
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

qsizetype CommsBackendFixture::dataRequests()
{
    qsizetype count = 0;
    for (const localbackend::LoggedRequest &request : backend().requestLog())
        count += request.path.startsWith(QStringLiteral("/rest/v1/")) ? 1 : 0;
    return count;
}

Json CommsBackendFixture::lastParams(const QString &function)
{
    // A later match overwrites an earlier one, so the last call wins. If the function was not
    // called, the result is a default-constructed Json.
    Json params;
    for (const localbackend::LoggedRequest &request : backend().requestLog()) {
        if (request.path == QStringLiteral("/rest/v1/rpc/") + function)
            params = platform::json::parse(request.body);
    }
    return params;
}

CommsBackendFixture::Member CommsBackendFixture::member(const char *email, const char *name,
                                                        const QString &companyId, UserRole role)
{
    // The account comes first because its id is also the profile's id and the membership's
    // user_id.
    const QString id = createUser(QString::fromLatin1(email), kPassword);
    seed(QStringLiteral("profiles"), Json{{"id", id}, {"display_name", name}, {"email", email}});
    seed(QStringLiteral("company_memberships"),
         Json{{"company_id", companyId},
              {"user_id", id},
              {"role", role == UserRole::office ? "office" : "driver"}});
    return {id, QString::fromLatin1(email), companyId, role};
}

} // namespace testsupport
