#include "host/host_services.h"

#include <memory>

#include "platform/registry/platform_services.h"

namespace host {

void registerPlatformServices()
{
    using namespace platform;
    PlatformServices::setPreferences(std::make_shared<SettingsPreferencesStore>());
    PlatformServices::setSecureStore(std::make_shared<KeychainSecureStore>());
}

} // namespace host
