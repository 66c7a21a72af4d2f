/*
 * Gives each test a fresh backend configuration and empty in-memory stores, and leaves configuring
 * the client and signing in to the test. configureClient() has to come before signInAsMember(),
 * which signs in through the configured client. Both end by clearing the request log, so a test
 * counts only its own requests.
 */
#include "support/backend/configured_backend_fixture.h"

#include "backend/supabase_client_provider.h"
#include "backend/supabase_config_service.h"
#include "platform/registry/platform_services.h"
#include "platform/supabase/supabase_auth_client.h"

namespace testsupport {

void ConfiguredBackendFixture::SetUp()
{
    LocalBackendFixture::SetUp();
    SupabaseConfigService::resetForTests();
    preferences = std::make_shared<platform::InMemoryPreferencesStore>();
    secureStore = std::make_shared<platform::InMemorySecureStore>();
    platform::PlatformServices::setPreferences(preferences);
    platform::PlatformServices::setSecureStore(secureStore);
}

void ConfiguredBackendFixture::TearDown()
{
    // The configuration is dropped before the base fixture takes down its own part.
    SupabaseConfigService::resetForTests();
    LocalBackendFixture::TearDown();
}

void ConfiguredBackendFixture::configureClient()
{
    SupabaseConfigService::useInProcessBackend(baseUrl().toString(), anonKey());
    awaitTask(SupabaseConfigService::initialize());
    // A failed ASSERT_TRUE leaves only this function, with the log uncleared; the calling test
    // runs on.
    ASSERT_TRUE(pumpUntil([] { return SupabaseClientProvider::client().auth().isInitialized(); }));
    backend().clearRequestLog();
}

QString ConfiguredBackendFixture::signInAsMember(const QStringList &companies, const char *role)
{
    // Numbered by the profiles already there: with two rows this is member2, and the row added
    // below makes the next call's member3.
    const QString email = QStringLiteral("member%1@fixture.example")
                              .arg(backend().rows(QStringLiteral("profiles")).size());
    const QString password = QStringLiteral("fixture member password");
    const QString id = createUser(email, password);
    seed(QStringLiteral("profiles"), Json{{"id", id}, {"email", email}});
    for (const QString &company : companies)
        seed(QStringLiteral("company_memberships"),
             Json{{"company_id", company}, {"user_id", id}, {"role", role}});
    awaitTask(SupabaseClientProvider::client().auth().signInWithPassword(email, password));
    backend().clearRequestLog();
    return id;
}

} // namespace testsupport
