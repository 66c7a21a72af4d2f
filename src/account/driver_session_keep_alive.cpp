/*
 * Saves, reads and forgets one driver login whose two halves sit in different stores. Each
 * operation deals with the preferences entry first, at once, and then awaits the secure store for
 * the password. Exceptions are caught inside each coroutine, so a caller that awaits it needs no
 * handling of its own.
 */
#include "account/driver_session_keep_alive.h"

#include "platform/registry/platform_services.h"

namespace {
// The registered store, for calls that complete at once. Coroutines here must not hold the
// registry's shared pointer as a temporary: g++ 12 destroys such temporaries twice.
platform::PreferencesStore &registeredPreferences()
{
    return *platform::PlatformServices::preferences();
}
} // namespace

QCoro::Task<> DriverSessionKeepAlive::rememberDriverLogin(QString identifier, QString password)
{
    const QString trimmed = identifier.trimmed();
    if (trimmed.isEmpty() || password.isEmpty())
        co_return;
    try {
        registeredPreferences().setString(identifierKey, trimmed);
        // Kept as a named local so that it lives in the coroutine's frame across the co_await.
        const auto secure = platform::PlatformServices::secureStore();
        co_await secure->write(passwordKey, password);
    } catch (...) {
        // Not remembering the login only costs a silent re-login later.
    }
}

QCoro::Task<std::optional<DriverSessionKeepAlive::DriverLogin>>
DriverSessionKeepAlive::readDriverLogin()
{
    try {
        const QString identifier
            = registeredPreferences().getString(identifierKey).value_or(QString()).trimmed();
        const auto secure = platform::PlatformServices::secureStore();
        const std::optional<QString> password = co_await secure->read(passwordKey);
        // A missing identifier became empty text above, so one test covers absent and blank alike;
        // half a login counts as none.
        if (identifier.isEmpty() || !password || password->isEmpty())
            co_return std::nullopt;
        co_return DriverLogin{identifier, *password};
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<> DriverSessionKeepAlive::clearDriverLogin()
{
    try {
        registeredPreferences().remove(identifierKey);
    } catch (...) { }
    // A separate try block, so that a failure to remove the identifier does not stop the password
    // from being removed.
    try {
        const auto secure = platform::PlatformServices::secureStore();
        co_await secure->remove(passwordKey);
    } catch (...) { }
}

QCoro::Task<> DriverSessionKeepAlive::clearMockSession()
{
    try {
        const auto preferences = platform::PlatformServices::preferences();
        if (preferences->contains(mockSessionEmailKey))
            preferences->remove(mockSessionEmailKey);
    } catch (...) { }
    // Nothing here is awaited; this statement is what makes the function a coroutine.
    co_return;
}

QCoro::Task<> DriverSessionKeepAlive::clearAll()
{
    co_await clearDriverLogin();
    co_await clearMockSession();
}
