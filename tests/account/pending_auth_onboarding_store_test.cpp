/*
 * Checks the records that keep an unfinished sign-up on the device, one for an office and one for
 * a driver, each stored as JSON text under its own preference key. Some tests save and load
 * through the store; others plant raw text to see how damaged or partial records are read. A
 * record needs a non-empty address plus a company name or an invite code to count. Clearing works
 * by record or by address.
 */
#include "account/pending_auth_onboarding_store.h"

#include <gtest/gtest.h>
#include <memory>

#include "platform/registry/platform_services.h"
#include "support/await_task.h"

using testsupport::awaitTask;

namespace {

class PendingAuthOnboardingStoreTest : public ::testing::Test
{
protected:
    // Only the preferences are registered, because these records never use the secure store.
    void SetUp() override { platform::PlatformServices::setPreferences(preferences); }

    std::shared_ptr<platform::InMemoryPreferencesStore> preferences
        = std::make_shared<platform::InMemoryPreferencesStore>();
    PendingAuthOnboardingStore store;
};

TEST_F(PendingAuthOnboardingStoreTest, RecordsRoundTripAsJsonWithKeysInOrder)
{
    const PendingOfficeOnboarding office{"boss@example.com", "Acme Haulage", "Boss"};
    // An empty display name is allowed: it is written as "" and does not make the record
    // unreadable, unlike an empty invite code.
    const PendingDriverOnboarding driver{"d@example.com", "QV-ABC", ""};
    awaitTask(store.saveOffice(office));
    awaitTask(store.saveDriver(driver));

    // Compares the raw text, since a round trip alone would still pass if the key names or their
    // order changed on both sides.
    EXPECT_EQ(
        preferences->getString(PendingAuthOnboardingStore::officeKey),
        QStringLiteral(
            R"({"email":"boss@example.com","companyName":"Acme Haulage","displayName":"Boss"})"));
    EXPECT_EQ(
        preferences->getString(PendingAuthOnboardingStore::driverKey),
        QStringLiteral(R"({"email":"d@example.com","inviteCode":"QV-ABC","displayName":""})"));
    EXPECT_EQ(awaitTask(store.loadOffice()), office);
    EXPECT_EQ(awaitTask(store.loadDriver()), driver);

    // Clearing one record must leave the other in place, as each has its own key.
    awaitTask(store.clearOffice());
    EXPECT_FALSE(awaitTask(store.loadOffice()));
    EXPECT_TRUE(awaitTask(store.loadDriver()));
}

TEST_F(PendingAuthOnboardingStoreTest, UnreadableRecordsReadAsNone)
{
    const QString driver = PendingAuthOnboardingStore::driverKey;
    const QString office = PendingAuthOnboardingStore::officeKey;
    struct Case
    {
        const char *name;
        QString key;
        QString stored;
    };
    // Each text has a single flaw: wrong JSON shape, a needed field missing, empty or null, or a
    // value that isn't text. The display name may be absent, but a number there still spoils the
    // record.
    const Case cases[] = {
        {"driver: not json", driver, QStringLiteral("{email")},
        {"driver: json array", driver, QStringLiteral(R"(["d@example.com","QV-1",""])")},
        {"driver: empty invite code", driver,
         QStringLiteral(R"({"email":"d@example.com","inviteCode":""})")},
        {"driver: missing e-mail", driver, QStringLiteral(R"({"inviteCode":"QV-1"})")},
        {"driver: non-text display name", driver,
         QStringLiteral(R"({"email":"d@example.com","inviteCode":"QV-1","displayName":5})")},
        {"office: not json", office, QStringLiteral("{email")},
        {"office: json array", office, QStringLiteral(R"(["boss@example.com","Acme",""])")},
        {"office: json text", office, QStringLiteral(R"("boss@example.com")")},
        {"office: empty company name", office,
         QStringLiteral(R"({"email":"boss@example.com","companyName":""})")},
        {"office: null company name", office,
         QStringLiteral(R"({"email":"boss@example.com","companyName":null})")},
        {"office: null e-mail", office, QStringLiteral(R"({"email":null,"companyName":"Acme"})")},
        {"office: non-text company name", office,
         QStringLiteral(R"({"email":"boss@example.com","companyName":{"name":"Acme"}})")},
        {"office: non-text e-mail", office,
         QStringLiteral(R"({"email":true,"companyName":"Acme","displayName":"Boss"})")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        preferences->setString(c.key, c.stored);
        // The same flaw can be planted under either key, so the key decides which loader has to
        // answer none.
        if (c.key == office)
            EXPECT_FALSE(awaitTask(store.loadOffice()));
        else
            EXPECT_FALSE(awaitTask(store.loadDriver()));
    }
}

TEST_F(PendingAuthOnboardingStoreTest, NullValuesReadAsEmptyTextAndValuesAreNotTrimmed)
{
    // A null display name is accepted as empty text because that field is optional. The outer
    // blanks are there to show that loading hands the values back as stored.
    preferences->setString(
        PendingAuthOnboardingStore::officeKey,
        QStringLiteral(R"({"email":" Boss@x.com","companyName":"Acme ","displayName":null})"));

    EXPECT_EQ(awaitTask(store.loadOffice()), (PendingOfficeOnboarding{" Boss@x.com", "Acme ", ""}));
}

TEST_F(PendingAuthOnboardingStoreTest, ClearMatchingEmailRemovesOnlyRecordsOfThatAddress)
{
    // The stored address and the one cleared below differ in case and blanks, so the match has to
    // normalise both sides.
    awaitTask(store.saveOffice({"Boss@Example.com", "Acme", "Boss"}));
    awaitTask(store.saveDriver({"other@example.com", "QV-1", ""}));

    awaitTask(store.clearMatchingEmail(QStringLiteral("  boss@example.COM ")));

    EXPECT_FALSE(awaitTask(store.loadOffice()));
    EXPECT_TRUE(awaitTask(store.loadDriver()));

    // A blank address matches no record, so the remaining driver record must still be there
    // afterwards.
    awaitTask(store.clearMatchingEmail(QStringLiteral("   ")));
    EXPECT_TRUE(awaitTask(store.loadDriver()));
}

} // namespace
