/*
 * Checks how a driver's login is remembered, read back and forgotten across two stores: the
 * identifier in the preferences, the password in the secure store. The fixture registers in-memory
 * versions of both and keeps hold of them, so a test can look at what was written or plant a
 * half-finished state. A login counts only when both halves are present.
 */
#include "account/driver_session_keep_alive.h"

#include <gtest/gtest.h>
#include <memory>

#include "platform/registry/platform_services.h"
#include "support/await_task.h"

using testsupport::awaitTask;

namespace {

class DriverSessionKeepAliveTest : public ::testing::Test
{
protected:
    // Each test gets new, empty stores, registered before the first call on keepAlive, so nothing
    // carries over from the test before.
    void SetUp() override
    {
        platform::PlatformServices::setPreferences(preferences);
        platform::PlatformServices::setSecureStore(secureStore);
    }

    std::shared_ptr<platform::InMemoryPreferencesStore> preferences
        = std::make_shared<platform::InMemoryPreferencesStore>();
    std::shared_ptr<platform::InMemorySecureStore> secureStore
        = std::make_shared<platform::InMemorySecureStore>();
    DriverSessionKeepAlive keepAlive;
};

TEST_F(DriverSessionKeepAliveTest, RemembersTrimmedIdentifierAndUntrimmedPasswordInTheirStores)
{
    awaitTask(
        keepAlive.rememberDriverLogin(QStringLiteral("  J.Smith-01 "), QStringLiteral(" pw ")));

    // The two halves are treated differently: the identifier loses its outer blanks, but blanks
    // may belong to a password, so " pw " must come back with both of its own.
    EXPECT_EQ(preferences->getString(DriverSessionKeepAlive::identifierKey),
              QStringLiteral("J.Smith-01"));
    EXPECT_EQ(secureStore->peek(DriverSessionKeepAlive::passwordKey), QStringLiteral(" pw "));
    // The password never reaches the preferences.
    for (const QString &key : preferences->keys())
        EXPECT_NE(preferences->getString(key), QStringLiteral(" pw ")) << key.toStdString();

    const auto login = awaitTask(keepAlive.readDriverLogin());
    ASSERT_TRUE(login);
    EXPECT_EQ(login->identifier, QStringLiteral("J.Smith-01"));
    EXPECT_EQ(login->password, QStringLiteral(" pw "));
}

TEST_F(DriverSessionKeepAliveTest, IncompleteLoginsAreNotStoredAndLeaveTheEarlierOneInPlace)
{
    // A complete login goes in first, so each refused one has something it could wrongly
    // overwrite.
    awaitTask(keepAlive.rememberDriverLogin(QStringLiteral("driver1"), QStringLiteral("secret")));

    struct Case
    {
        const char *name;
        QString identifier;
        QString password;
    };
    const Case cases[] = {
        {"empty password", QStringLiteral("driver2"), QString()},
        {"blank identifier", QStringLiteral("   "), QStringLiteral("other")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        awaitTask(keepAlive.rememberDriverLogin(c.identifier, c.password));
        // Read after each case: driver1 with its password must survive both, so neither half of a
        // refused login may be written.
        const auto login = awaitTask(keepAlive.readDriverLogin());
        ASSERT_TRUE(login);
        EXPECT_EQ(login->identifier, QStringLiteral("driver1"));
        EXPECT_EQ(login->password, QStringLiteral("secret"));
    }
}

TEST_F(DriverSessionKeepAliveTest, AnIdentifierWithoutAPasswordReadsAsNoLogin)
{
    // Planted directly, because rememberDriverLogin would not store an identifier alone.
    preferences->setString(DriverSessionKeepAlive::identifierKey, QStringLiteral("driver1"));

    EXPECT_FALSE(awaitTask(keepAlive.readDriverLogin()));
}

TEST_F(DriverSessionKeepAliveTest, ClearAllForgetsTheLoginAndTheMockSession)
{
    awaitTask(keepAlive.rememberDriverLogin(QStringLiteral("driver1"), QStringLiteral("secret")));
    // Written by hand as rememberDriverLogin isn't shown to set it here; clearAll must remove this
    // key along with the login.
    preferences->setString(DriverSessionKeepAlive::mockSessionEmailKey, QStringLiteral("a@b.c"));

    awaitTask(keepAlive.clearAll());

    EXPECT_FALSE(awaitTask(keepAlive.readDriverLogin()));
    EXPECT_FALSE(preferences->contains(DriverSessionKeepAlive::identifierKey));
    EXPECT_FALSE(preferences->contains(DriverSessionKeepAlive::mockSessionEmailKey));
    EXPECT_EQ(secureStore->size(), 0);
}

// A plain TEST without the fixture, so no stores are registered here. Remembering and clearing
// must not throw, and reading must answer none.
TEST(DriverSessionKeepAliveWithoutStores, NeverFails)
{
    DriverSessionKeepAlive keepAlive;

    EXPECT_NO_THROW(
        awaitTask(keepAlive.rememberDriverLogin(QStringLiteral("d"), QStringLiteral("p"))));
    EXPECT_FALSE(awaitTask(keepAlive.readDriverLogin()));
    EXPECT_NO_THROW(awaitTask(keepAlive.clearAll()));
}

} // namespace
