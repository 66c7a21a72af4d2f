/*
 * Checks how unfinished sign-up details are kept as JSON text in the preferences, one record for
 * an office and one for a driver. The tests either save through the store and read the raw text,
 * or plant raw text and load it back. Loading yields an optional value that is empty when no
 * usable record exists.
 */
#include "services/auth/pending_auth_onboarding_store.h"

#include <gtest/gtest.h>
#include <memory>

#include "platform/registry/platform_services.h"
#include "support/await_task.h"

using testsupport::awaitTask;

namespace {

// Each test gets a new fixture, hence a new in-memory preferences object. SetUp installs it
// globally before the test body uses the store, and holding it here lets tests inspect what was
// written.
class PendingAuthOnboardingStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::PlatformServices::setPreferences(preferences); }

    std::shared_ptr<platform::InMemoryPreferencesStore> preferences
        = std::make_shared<platform::InMemoryPreferencesStore>();
    PendingAuthOnboardingStore store;
};

TEST_F(PendingAuthOnboardingStoreTest, RecordsRoundTripAsJsonWithKeysInOrder)
{
    const PendingOfficeOnboarding office{"boss@example.com", "Acme Haulage", "Boss"};
    const PendingDriverOnboarding driver{"d@example.com", "QV-ABC", ""};
    awaitTask(store.saveOffice(office));
    awaitTask(store.saveDriver(driver));

    // The whole string is compared, so key order and the presence of an empty displayName are both
    // fixed.
    EXPECT_EQ(
        preferences->getString(PendingAuthOnboardingStore::officeKey),
        QStringLiteral(
            R"({"email":"boss@example.com","companyName":"Acme Haulage","displayName":"Boss"})"));
    EXPECT_EQ(
        preferences->getString(PendingAuthOnboardingStore::driverKey),
        QStringLiteral(R"({"email":"d@example.com","inviteCode":"QV-ABC","displayName":""})"));
    EXPECT_EQ(awaitTask(store.loadOffice()), office);
    EXPECT_EQ(awaitTask(store.loadDriver()), driver);

    awaitTask(store.clearOffice());
    EXPECT_FALSE(awaitTask(store.loadOffice()));
    EXPECT_TRUE(awaitTask(store.loadDriver()));
}

TEST_F(PendingAuthOnboardingStoreTest, UnreadableDriverRecordsReadAsNone)
{
    struct Case
    {
        const char *name;
        QString stored;
    };
    // Only the first text fails to parse; the rest are valid JSON refused for their shape or
    // content.
    const Case cases[] = {
        {"not json", QStringLiteral("{email")},
        {"json array", QStringLiteral(R"(["d@example.com","QV-1",""])")},
        {"empty invite code", QStringLiteral(R"({"email":"d@example.com","inviteCode":""})")},
        {"missing e-mail", QStringLiteral(R"({"inviteCode":"QV-1"})")},
        {"non-text display name",
         QStringLiteral(R"({"email":"d@example.com","inviteCode":"QV-1","displayName":5})")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        preferences->setString(PendingAuthOnboardingStore::driverKey, c.stored);
        EXPECT_FALSE(awaitTask(store.loadDriver()));
    }
}

TEST_F(PendingAuthOnboardingStoreTest, NullValuesReadAsEmptyTextAndValuesAreNotTrimmed)
{
    // Null counts as empty text here, whereas the number 5 as a display name voids a driver
    // record.
    preferences->setString(
        PendingAuthOnboardingStore::officeKey,
        QStringLiteral(R"({"email":" Boss@x.com","companyName":"Acme ","displayName":null})"));

    EXPECT_EQ(awaitTask(store.loadOffice()), (PendingOfficeOnboarding{" Boss@x.com", "Acme ", ""}));
}

TEST_F(PendingAuthOnboardingStoreTest, ClearMatchingEmailRemovesOnlyRecordsOfThatAddress)
{
    awaitTask(store.saveOffice({"Boss@Example.com", "Acme", "Boss"}));
    awaitTask(store.saveDriver({"other@example.com", "QV-1", ""}));

    awaitTask(store.clearMatchingEmail(QStringLiteral("  boss@example.COM ")));

    EXPECT_FALSE(awaitTask(store.loadOffice()));
    EXPECT_TRUE(awaitTask(store.loadDriver()));

    // A blank address matches nothing, so the remaining record survives.
    awaitTask(store.clearMatchingEmail(QStringLiteral("   ")));
    EXPECT_TRUE(awaitTask(store.loadDriver()));
}

} // namespace
