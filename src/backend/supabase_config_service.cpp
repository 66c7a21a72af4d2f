#include "backend/supabase_config_service.h"

#include <QLoggingCategory>
#include <QStringList>
#include <optional>

#include "app/build_config.h"
#include "backend/supabase_client_provider.h"
#include "platform/errors/errors.h"
#include "platform/json/json.h"
#include "platform/supabase/supabase_auth_client.h"

Q_LOGGING_CATEGORY(lcSupabaseConfig, "plimsorra.supabase.config")

namespace {

struct Settings
{
    QString url;
    QString key;
};

struct ConfigState
{
    std::optional<Settings> inProcess;
    // Held by pointer and never destroyed at exit: the client owns Qt objects that must not
    // outlive the application object, and the process ends right after it anyway.
    platform::supabase::SupabaseClient *client = nullptr;
};

ConfigState &configState()
{
    static ConfigState instance;
    return instance;
}

Settings settingsInUse()
{
    const ConfigState &config = configState();
    if (config.inProcess)
        return {config.inProcess->url.trimmed(), config.inProcess->key.trimmed()};
    return {QString::fromUtf8(BuildConfig::supabaseUrl).trimmed(),
            QString::fromUtf8(BuildConfig::supabaseAnonKey).trimmed()};
}

// The role claim of a JWT-form key, or empty when the key is not a readable JWT.
QString jwtRole(const QString &key)
{
    const QStringList parts = key.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return {};
    QByteArray encoded = parts.at(1).toLatin1();
    while (encoded.size() % 4 != 0)
        encoded.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(
        encoded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    const QByteArray &payload = *decoded;
    const Json claims = platform::json::parseOrDiscarded(payload);
    if (claims.is_discarded() || !claims.is_object())
        return {};
    return platform::json::stringAt(claims, "role");
}

platform::supabase::ClientOptions clientOptions()
{
    platform::supabase::ClientOptions options;
    options.autoRefreshToken = true;
    // The session (it holds the refresh token) and the PKCE verifier are secrets: they persist
    // in the secure store, which a null store means, looked up when used.
    options.persistSession = true;
    options.secureStore = nullptr;
    return options;
}

} // namespace

bool SupabaseConfigService::isPrivilegedKey(const QString &key)
{
    const QString trimmed = key.trimmed();
    if (trimmed.toLower().contains(QLatin1String("service_role")))
        return true;
    if (trimmed.startsWith(QLatin1String("sb_secret_"), Qt::CaseInsensitive))
        return true;
    return jwtRole(trimmed).compare(QLatin1String("service_role"), Qt::CaseInsensitive) == 0;
}

QCoro::Task<> SupabaseConfigService::initialize()
{
    if (isInitialized())
        co_return;
    const Settings settings = settingsInUse();
    QStringList missing;
    if (settings.url.isEmpty())
        missing.append(QStringLiteral("SUPABASE_URL"));
    if (settings.key.isEmpty())
        missing.append(QStringLiteral("SUPABASE_ANON_KEY"));
    if (!missing.isEmpty())
        throw platform::StateError(QStringLiteral("Supabase client configuration is missing: ")
                                   + missing.join(QStringLiteral(", ")));
    if (isPrivilegedKey(settings.key))
        throw platform::StateError(
            QStringLiteral("SUPABASE_ANON_KEY must be the public anon key, not service_role."));

    const QUrl url(settings.url, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        throw platform::StateError(QStringLiteral("SUPABASE_URL is not a valid URL."));
    // The key and every session token travel with each request: never in the clear, but to
    // the local backend on this machine.
    if (!platform::supabase::isAllowedProjectUrl(url))
        throw platform::StateError(QStringLiteral("SUPABASE_URL must use https."));

    auto *client = new platform::supabase::SupabaseClient(url, settings.key, clientOptions());
    configState().client = client;
    qCDebug(lcSupabaseConfig) << "Backend client configured for" << url.host();
    // Done once the stored session has been read (not refreshed), so the saved user is known to
    // whoever asks right after start-up. Reading never fails: an unreadable keychain starts
    // signed out.
    co_await client->auth().initialize();
}

bool SupabaseConfigService::isInitialized()
{
    return configState().client != nullptr;
}

void SupabaseConfigService::useInProcessBackend(QString url, QString publishableKey)
{
    configState().inProcess = Settings{std::move(url), std::move(publishableKey)};
}

void SupabaseConfigService::resetForTests()
{
    ConfigState &config = configState();
    delete config.client;
    config.client = nullptr;
    config.inProcess.reset();
}

platform::supabase::SupabaseClient SupabaseClientProvider::client()
{
    platform::supabase::SupabaseClient *client = configState().client;
    if (!client)
        throw platform::StateError(QStringLiteral(
            "Supabase client requested before SupabaseConfigService initialization."));
    return *client;
}
