#include "platform/registry/platform_services.h"

#include "platform/crash/error_tracking.h"
#include "platform/errors/errors.h"

namespace platform {

namespace {
struct Registry
{
    std::shared_ptr<PreferencesStore> preferences;
    std::shared_ptr<SecureStore> secureStore;
    std::shared_ptr<crash::ErrorTracking> errorTracking;
};

Registry &registry()
{
    static Registry r;
    return r;
}

template <typename T>
std::shared_ptr<T> require(const std::shared_ptr<T> &service, const char *name)
{
    if (!service)
        throw StateError(
            QStringLiteral("Platform service not registered: %1").arg(QLatin1String(name)));
    return service;
}
} // namespace

std::shared_ptr<PreferencesStore> PlatformServices::preferences()
{
    return require(registry().preferences, "preferences");
}

std::shared_ptr<SecureStore> PlatformServices::secureStore()
{
    return require(registry().secureStore, "secure store");
}

void PlatformServices::setPreferences(std::shared_ptr<PreferencesStore> store)
{
    registry().preferences = std::move(store);
}

void PlatformServices::setSecureStore(std::shared_ptr<SecureStore> store)
{
    registry().secureStore = std::move(store);
}

std::shared_ptr<crash::ErrorTracking> PlatformServices::errorTracking()
{
    return registry().errorTracking;
}

void PlatformServices::setErrorTracking(std::shared_ptr<crash::ErrorTracking> tracking)
{
    registry().errorTracking = std::move(tracking);
}

void PlatformServices::reset()
{
    registry() = {};
}

} // namespace platform
