#include "account/login_preferences_store.h"

#include "platform/registry/platform_services.h"

namespace {
// The registered store, for calls that complete at once. Coroutines here must not hold the
// registry's shared pointer as a temporary: g++ 12 destroys such temporaries twice.
platform::PreferencesStore &loginPreferences()
{
    return *platform::PlatformServices::preferences();
}
} // namespace

QCoro::Task<std::optional<QString>> LoginPreferencesStore::getLastEmail()
{
    const QString stored = loginPreferences().getString(lastEmailKey).value_or(QString());
    const QString trimmed = stored.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    co_return trimmed;
}

QCoro::Task<> LoginPreferencesStore::saveLastEmail(QString value)
{
    const QString trimmed = value.trimmed();
    if (!trimmed.isEmpty())
        loginPreferences().setString(lastEmailKey, trimmed);
    co_return;
}
