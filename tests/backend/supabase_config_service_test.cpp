/*
 * Tests how the Supabase client is configured: which settings are refused, what the client
 * provider does before a successful start, and how a session is kept. Each test sets the settings
 * through useInProcessBackend or configureClient, then runs initialize, and only after that asks
 * the provider for a client. A refused start must leave the service uninitialised and send no
 * request. The remaining tests sign in against the in-process backend and look at what was stored.
 */
#include <QString>
#include <gtest/gtest.h>

#include "backend/supabase_client_provider.h"
#include "backend/supabase_config_service.h"
#include "platform/errors/errors.h"
#include "platform/supabase/supabase_auth_client.h"
#include "support/backend/configured_backend_fixture.h"

namespace {

using testsupport::awaitTask;

const QString kNotConfigured
    = QStringLiteral("Supabase client requested before SupabaseConfigService initialization.");
const QString kPrivilegedKey
    = QStringLiteral("SUPABASE_ANON_KEY must be the public anon key, not service_role.");

// JWT parts use the URL alphabet without "=" padding, so plain base64 would not make a well-formed
// token.
QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Makes a token with the given claims. The third part is fixed text, not computed from the
// payload, so it suits only code that reads the claims without verifying a signature.
QString jwtWithPayload(const QByteArray &payload)
{
    return base64Url(R"({"alg":"HS256","typ":"JWT"})") + QLatin1Char('.') + base64Url(payload)
        + QStringLiteral(".c2lnbmF0dXJl");
}

// Turns the outcome into text that tests can compare: the StateError's message, or a marker when
// the start succeeded. Other exception types are not caught and fail the test.
QString initializeFailure()
{
    try {
        awaitTask(SupabaseConfigService::initialize());
    } catch (const platform::StateError &error) {
        return error.message();
    }
    return QStringLiteral("<no failure>");
}

// Same scheme for the provider, which throws at once rather than through a task.
QString clientFailure()
{
    try {
        SupabaseClientProvider::client();
    } catch (const platform::StateError &error) {
        return error.message();
    }
    return QStringLiteral("<no failure>");
}

// Adds nothing to the fixture; it gives the suite its own name, while the backend, the stores and
// the sign-in helpers are inherited.
class SupabaseConfigServiceTest : public testsupport::ConfiguredBackendFixture
{ };

// A setting made only of white space counts as missing. When both are missing, the URL is named
// before the key.
TEST_F(SupabaseConfigServiceTest, MissingSettingsAreNamedInOrderBeforeAnythingIsConfigured)
{
    struct Case
    {
        const char *name;
        QString url;
        QString key;
        QString message;
    };
    // Valid values from the fixture, so that each row breaks only the setting it names.
    const QString url = baseUrl().toString();
    const QString key = anonKey();
    const Case cases[] = {
        {"both empty",
         {},
         {},
         "Supabase client configuration is missing: SUPABASE_URL, SUPABASE_ANON_KEY"},
        {"url blank", QStringLiteral("   "), key,
         "Supabase client configuration is missing: SUPABASE_URL"},
        {"key only white space", url, QStringLiteral(" \t\n"),
         "Supabase client configuration is missing: SUPABASE_ANON_KEY"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SupabaseConfigService::useInProcessBackend(c.url, c.key);
        EXPECT_EQ(initializeFailure(), c.message);
        EXPECT_FALSE(SupabaseConfigService::isInitialized());
        // A refused start must not leave a half-made client behind.
        EXPECT_EQ(clientFailure(), kNotConfigured);
    }
    // The settings are judged locally, before any request goes out.
    EXPECT_TRUE(backend().requestLog().isEmpty());
}

TEST_F(SupabaseConfigServiceTest, PrivilegedKeysAreRefusedInEveryForm)
{
    struct Case
    {
        const char *name;
        QString key;
    };
    // The JWT row matters most: its role sits inside the encoded payload, so searching the key's
    // text for "service_role" would not find it. The claims have to be decoded.
    const Case cases[] = {
        {"service_role in the text", QStringLiteral("my-service_role-key")},
        {"service_role in mixed case", QStringLiteral("  SeRvIcE_RoLe_0123456789  ")},
        {"JWT whose role is service_role",
         jwtWithPayload(
             R"({"iss":"supabase","ref":"abc","role":"service_role","exp":9999999999})")},
        {"secret key", QStringLiteral("sb_secret_0123456789abcdefghijklmnopqrstu")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SupabaseConfigService::useInProcessBackend(baseUrl().toString(), c.key);
        EXPECT_EQ(initializeFailure(), kPrivilegedKey);
        EXPECT_FALSE(SupabaseConfigService::isInitialized());
        EXPECT_EQ(clientFailure(), kNotConfigured);
    }
    EXPECT_TRUE(backend().requestLog().isEmpty());
}

// Guards against refusing too much. A token with the anon role passes, and text that has the
// three-part shape but does not decode to claims is not treated as privileged.
TEST_F(SupabaseConfigServiceTest, PublishableAndAnonKeysAreNotPrivileged)
{
    EXPECT_FALSE(SupabaseConfigService::isPrivilegedKey(anonKey()));
    EXPECT_FALSE(SupabaseConfigService::isPrivilegedKey(
        QStringLiteral("sb_publishable_0123456789abcdefghijklmnopqrstu")));
    EXPECT_FALSE(SupabaseConfigService::isPrivilegedKey(jwtWithPayload(R"({"role":"anon"})")));
    EXPECT_FALSE(SupabaseConfigService::isPrivilegedKey(QStringLiteral("not.a.jwt")));
}

TEST_F(SupabaseConfigServiceTest, ClientFailsBeforeConfiguration)
{
    EXPECT_FALSE(SupabaseConfigService::isInitialized());
    EXPECT_EQ(clientFailure(), kNotConfigured);
}

TEST_F(SupabaseConfigServiceTest, RetryAfterAFailedInitializeConfiguresTheClient)
{
    SupabaseConfigService::useInProcessBackend(baseUrl().toString(), QString());
    // Only the fact of failing matters here; the wording is covered above.
    EXPECT_NE(initializeFailure(), QStringLiteral("<no failure>"));

    // Blanks and a line break are put around both values to show that they are trimmed before use,
    // as the equality checks below require.
    SupabaseConfigService::useInProcessBackend(QStringLiteral("  %1  ").arg(baseUrl().toString()),
                                               QStringLiteral(" %1\n").arg(anonKey()));
    awaitTask(SupabaseConfigService::initialize());
    EXPECT_TRUE(SupabaseConfigService::isInitialized());
    EXPECT_EQ(SupabaseClientProvider::client().url(), baseUrl());
    EXPECT_EQ(SupabaseClientProvider::client().publishableKey(), anonKey());
}

TEST_F(SupabaseConfigServiceTest, ConfiguredClientReachesTheBackendAndStaysTheSameClient)
{
    configureClient();
    seed(QStringLiteral("companies"),
         Json{{"id", "7d0c4bde-3f3a-4c47-9a55-1f0d2f6f0a01"}, {"name", "Acme Haulage"}});
    // Signing in as a member of the seeded company comes before the query, which is expected to
    // return that company's row.
    signInAsMember({QStringLiteral("7d0c4bde-3f3a-4c47-9a55-1f0d2f6f0a01")});

    const auto first = SupabaseClientProvider::client();
    const Json rows = awaitTask(first.from(QStringLiteral("companies")).select().execute());
    // An ASSERT, because the next line indexes the first row.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.at(0).at("name"), "Acme Haulage");

    // A second initialize checks nothing and changes nothing, whatever the settings now say.
    SupabaseConfigService::useInProcessBackend(QString(), QString());
    awaitTask(SupabaseConfigService::initialize());
    // Comparing the cores shows that both handles share one underlying client. The empty settings
    // would have failed a first initialize.
    EXPECT_EQ(SupabaseClientProvider::client().core(), first.core());
}

TEST_F(SupabaseConfigServiceTest, SignedInSessionPersistsInTheSecureStoreOnly)
{
    const QString userId
        = createUser(QStringLiteral("office@example.com"), QStringLiteral("pw-1234567"));
    configureClient();
    auto &auth = SupabaseClientProvider::client().auth();

    awaitTask(auth.signInWithPassword(QStringLiteral("office@example.com"),
                                      QStringLiteral("pw-1234567")));

    // Read straight from the store, bypassing the client, to see what was really written under its
    // key.
    const std::optional<QString> stored = secureStore->peek(auth.storageKey());
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->contains(QStringLiteral("refresh_token")));
    EXPECT_TRUE(stored->contains(userId));
    // The ordinary preferences must stay empty, since the session holds a refresh token.
    EXPECT_TRUE(preferences->keys().isEmpty());
}

TEST_F(SupabaseConfigServiceTest, PersistedSessionIsRestoredWhenTheClientStarts)
{
    const QString userId
        = createUser(QStringLiteral("driver@example.com"), QStringLiteral("pw-1234567"));
    configureClient();
    awaitTask(SupabaseClientProvider::client().auth().signInWithPassword(
        QStringLiteral("driver@example.com"), QStringLiteral("pw-1234567")));

    // A new process: unconfigured, the same secure store.
    SupabaseConfigService::resetForTests();
    configureClient();

    // No sign-in happens after the restart, so a user found here can only come from the stored
    // session.
    const auto user = SupabaseClientProvider::client().auth().currentUser();
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->id, userId);
}

} // namespace
