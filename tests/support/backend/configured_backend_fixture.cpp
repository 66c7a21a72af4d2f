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
    SupabaseConfigService::resetForTests();
    LocalBackendFixture::TearDown();
}

void ConfiguredBackendFixture::configureClient()
{
    SupabaseConfigService::useInProcessBackend(baseUrl().toString(), anonKey());
    awaitTask(SupabaseConfigService::initialize());
    ASSERT_TRUE(pumpUntil([] { return SupabaseClientProvider::client().auth().isInitialized(); }));
    backend().clearRequestLog();
}

} // namespace testsupport
