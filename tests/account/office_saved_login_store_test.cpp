/*
 * Checks the list of office logins offered at sign-in, whose addresses sit in the preferences as a
 * JSON list and whose passwords sit in the secure store under one key per address. The tests save,
 * list and remove logins through the store, then look into both in-memory stores to see that list
 * and passwords stay in step. Others plant damaged lists or swap in a keychain that fails on
 * demand. The last tests cover the remember flag and the separate record of the last identifier
 * used.
 */
#include "account/office_saved_login_store.h"

#include <gtest/gtest.h>
#include <memory>

#include "account/login_preferences_store.h"
#include "platform/errors/errors.h"
#include "platform/registry/platform_services.h"
#include "support/await_task.h"
#include "support/gated_secure_store.h"

using testsupport::awaitTask;

namespace {

class OfficeSavedLoginStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::PlatformServices::setPreferences(preferences);
        platform::PlatformServices::setSecureStore(secureStore);
    }

    // The default password is for tests that care only about the order of the addresses; an empty
    // one would save nothing.
    void save(const QString &email, const QString &password = QStringLiteral("pw"))
    {
        awaitTask(store.saveLogin(email, password));
    }
    QStringList saved() { return awaitTask(store.listSavedEmails()); }

    std::shared_ptr<platform::InMemoryPreferencesStore> preferences
        = std::make_shared<platform::InMemoryPreferencesStore>();
    std::shared_ptr<platform::InMemorySecureStore> secureStore
        = std::make_shared<platform::InMemorySecureStore>();
    OfficeSavedLoginStore store;
};

TEST_F(OfficeSavedLoginStoreTest, KeepsFiveNewestFirstAndDropsTheOldest)
{
    // Saves user1 to user6. The sixth pushes out user1, the oldest, which leaves user6 down to
    // user2.
    for (int i = 1; i <= 6; ++i)
        save(QStringLiteral("user%1@example.com").arg(i), QStringLiteral("pw%1").arg(i));

    EXPECT_EQ(saved(),
              (QStringList{"user6@example.com", "user5@example.com", "user4@example.com",
                           "user3@example.com", "user2@example.com"}));
    // The dropped address's password goes with it.
    EXPECT_FALSE(awaitTask(store.getPassword(QStringLiteral("user1@example.com"))));
    // user2 is the oldest address still kept, so this catches a clean-up that removes one password
    // too many.
    EXPECT_EQ(awaitTask(store.getPassword(QStringLiteral("user2@example.com"))),
              QStringLiteral("pw2"));
}

TEST_F(OfficeSavedLoginStoreTest, SavingAKnownAddressMovesItToTheFrontWithoutDuplicating)
{
    save(QStringLiteral("a@example.com"));
    save(QStringLiteral("b@example.com"));
    save(QStringLiteral("c@example.com"));

    save(QStringLiteral(" A@Example.com "), QStringLiteral("new"));

    EXPECT_EQ(saved(), (QStringList{"a@example.com", "c@example.com", "b@example.com"}));
    EXPECT_EQ(awaitTask(store.getPassword(QStringLiteral("a@example.com"))), QStringLiteral("new"));
}

TEST_F(OfficeSavedLoginStoreTest, MixedCaseAddressIsStoredNormalisedAndItsPasswordFoundInAnyCase)
{
    save(QStringLiteral("  Office.Boss@Example.COM "), QStringLiteral(" Pass word "));

    EXPECT_EQ(saved(), QStringList{"office.boss@example.com"});
    EXPECT_EQ(awaitTask(store.getPassword(QStringLiteral("OFFICE.boss@example.com  "))),
              QStringLiteral(" Pass word "));
    // Pins the whole key text, since passwords already on a device are found only under exactly
    // this key with the normalised address.
    EXPECT_EQ(
        secureStore->peek(QStringLiteral("plimsorra_office_login_pw_office.boss@example.com")),
        QStringLiteral(" Pass word "));
    // Only the addresses are in the preferences.
    EXPECT_FALSE(preferences->getString(OfficeSavedLoginStore::emailsKey)->contains("Pass"));
}

TEST_F(OfficeSavedLoginStoreTest, BlankAddressOrPasswordSavesNothing)
{
    // One half is missing in each call: first the address, which is blank once trimmed, then the
    // password.
    save(QStringLiteral("  "), QStringLiteral("pw"));
    save(QStringLiteral("a@example.com"), QString());

    EXPECT_TRUE(saved().isEmpty());
    EXPECT_EQ(secureStore->size(), 0);
    EXPECT_FALSE(awaitTask(store.getPassword(QStringLiteral("  "))));
}

TEST_F(OfficeSavedLoginStoreTest, RemovingTheLastAddressRemovesThePreferenceAndThePassword)
{
    save(QStringLiteral("a@example.com"));
    save(QStringLiteral("b@example.com"));

    awaitTask(store.removeLogin(QStringLiteral(" B@example.com")));
    EXPECT_EQ(saved(), QStringList{"a@example.com"});

    awaitTask(store.removeLogin(QStringLiteral("a@example.com")));
    // An emptied list takes its key with it, so no empty JSON list is left behind.
    EXPECT_FALSE(preferences->contains(OfficeSavedLoginStore::emailsKey));
    EXPECT_TRUE(saved().isEmpty());
    EXPECT_EQ(secureStore->size(), 0);
}

TEST_F(OfficeSavedLoginStoreTest, UnreadableListReadsAsEmpty)
{
    struct Case
    {
        const char *name;
        QString stored;
        QStringList expected;
    };
    const Case cases[] = {
        {"json object", QStringLiteral("{\"a\":\"x@y.z\"}"), {}},
        {"not json", QStringLiteral("[x@y.z"), {}},
        {"empty text", QString(), {}},
        {"blank and mixed elements", QStringLiteral("[\" X@Y.z \", \"  \", 5]"), {"x@y.z", "5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        preferences->setString(OfficeSavedLoginStore::emailsKey, c.stored);
        EXPECT_EQ(saved(), c.expected);
    }
}

// A keychain that cannot be used: nothing is listed that could not sign in.
TEST_F(OfficeSavedLoginStoreTest, AnAddressWhosePasswordTheKeychainRefusesIsNeitherSavedNorOffered)
{
    using Operation = testsupport::GatedSecureStore::Operation;
    save(QStringLiteral("kept@example.com"));
    auto keychain = std::make_shared<testsupport::GatedSecureStore>();
    // The new keychain starts without the password saved above, so it is put in under the same
    // key; the address list stays in the preferences and needs no copying.
    keychain->put(OfficeSavedLoginStore::_passwordKey(QStringLiteral("kept@example.com")),
                  QStringLiteral("pw"));
    platform::PlatformServices::setSecureStore(keychain);

    keychain->setFailing(Operation::Write, true);
    // The write error reaches the caller, and the address must not have joined the list, or it
    // would be listed without a password.
    EXPECT_THROW(awaitTask(store.saveLogin(QStringLiteral("new@example.com"), QStringLiteral("x"))),
                 platform::SecureStoreError);
    EXPECT_EQ(saved(), QStringList{"kept@example.com"});
    keychain->setFailing(Operation::Write, false);

    // Unlike listSavedEmails, this answer depends on the passwords being readable, which is why
    // failing reads empty it below.
    EXPECT_EQ(awaitTask(store.listOfferableEmails()), QStringList{"kept@example.com"});
    keychain->setFailing(Operation::Read, true);
    EXPECT_TRUE(awaitTask(store.listOfferableEmails()).isEmpty());
    // The list itself is kept for when the keychain answers again.
    EXPECT_EQ(saved(), QStringList{"kept@example.com"});
}

TEST_F(OfficeSavedLoginStoreTest, RememberFlagIsOnUntilTurnedOff)
{
    // Nothing has been stored yet, so this is the default.
    EXPECT_TRUE(awaitTask(store.isRememberOfficeLoginEnabled()));
    awaitTask(store.setRememberOfficeLoginEnabled(false));
    EXPECT_FALSE(awaitTask(store.isRememberOfficeLoginEnabled()));
}

TEST_F(OfficeSavedLoginStoreTest, LastLoginIdentifierIsTrimmedAndNeverErasedByABlank)
{
    LoginPreferencesStore last;
    EXPECT_FALSE(awaitTask(last.getLastEmail()));

    awaitTask(last.saveLastEmail(QStringLiteral("  jsmith ")));
    // A blank identifier is ignored, so the one saved before it stays.
    awaitTask(last.saveLastEmail(QStringLiteral("   ")));

    EXPECT_EQ(awaitTask(last.getLastEmail()), QStringLiteral("jsmith"));
}

} // namespace
