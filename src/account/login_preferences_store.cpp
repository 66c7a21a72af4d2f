#include "account/login_preferences_store.h"

#include "platform/registry/platform_services.h"

QCoro::Task<std::optional<QString>> LoginPreferencesStore::getLastEmail()
{
    const QString stored
        = platform::PlatformServices::preferences()->getString(lastEmailKey).value_or(QString());
    const QString trimmed = stored.trimmed();
    if (trimmed.isEmpty())
        co_return std::nullopt;
    co_return trimmed;
}

QCoro::Task<> LoginPreferencesStore::saveLastEmail(QString value)
{
    const QString trimmed = value.trimmed();
    if (!trimmed.isEmpty())
        platform::PlatformServices::preferences()->setString(lastEmailKey, trimmed);
    co_return;
}
