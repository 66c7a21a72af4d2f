#pragma once

#include <memory>

#include "backend/supabase_client_provider.h"
#include "backend/supabase_config_service.h"
#include "platform/registry/platform_services.h"
#include "platform/storage/preferences_store.h"
#include "platform/storage/secure_store.h"
#include "platform/supabase/supabase_auth_client.h"
#include "support/await_task.h"
#include "support/backend/local_backend_fixture.h"

namespace testsupport {

// The local backend with the process's backend configuration reset around each test and
// in-memory platform stores registered.
class ConfiguredBackendFixture : public LocalBackendFixture
{
protected:
    void SetUp() override
    {
        LocalBackendFixture::SetUp();
        SupabaseConfigService::resetForTests();
        preferences = std::make_shared<platform::InMemoryPreferencesStore>();
        secureStore = std::make_shared<platform::InMemorySecureStore>();
        platform::PlatformServices::setPreferences(preferences);
        platform::PlatformServices::setSecureStore(secureStore);
    }

    void TearDown() override
    {
        SupabaseConfigService::resetForTests();
        LocalBackendFixture::TearDown();
    }

    // Configures the client against the fixture and waits for its session restore to settle.
    void configureClient()
    {
        SupabaseConfigService::useInProcessBackend(baseUrl().toString(), anonKey());
        awaitTask(SupabaseConfigService::initialize());
        ASSERT_TRUE(
            pumpUntil([] { return SupabaseClientProvider::client().auth().isInitialized(); }));
        backend().clearRequestLog();
    }

    std::shared_ptr<platform::InMemoryPreferencesStore> preferences;
    std::shared_ptr<platform::InMemorySecureStore> secureStore;
};

} // namespace testsupport
