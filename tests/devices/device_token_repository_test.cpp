/*
 * Runs the device token repository against a configured test backend and checks what ends up
 * stored. The fixture seeds two companies and signs in a driver who belongs to both, then tests
 * write through the store helper or the repository itself and read rows back from the backend.
 * They cover which older tokens a new one retires, storing again after retirement, the optional
 * workplace limit on retiring, and the sentences that failures carry.
 */
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "backend/supabase_config_service.h"
#include "devices/supabase_device_token_repository.h"
#include "platform/errors/errors.h"
#include "support/backend/configured_backend_fixture.h"
#include "support/expect_error.h"

namespace device_token_repository_test {

namespace {

using testsupport::awaitTask;

const QString kCompanyA = QStringLiteral("0b8f2c1e-4d6a-4c1b-9a53-1f0e2d3c4b5a");
const QString kCompanyB = QStringLiteral("7c1d9e2f-3a4b-4d5c-8e6f-0a1b2c3d4e5f");

class DeviceTokenRepositoryTest : public testsupport::ConfiguredBackendFixture
{
protected:
    // The base set-up has to run first, and the companies are seeded before the sign-in that makes
    // the user a member of both.
    void SetUp() override
    {
        ConfiguredBackendFixture::SetUp();
        seed(QStringLiteral("companies"),
             Json::array({Json{{"id", kCompanyA}, {"name", "Alpha Haulage"}},
                          Json{{"id", kCompanyB}, {"name", "Bravo Freight"}}}));
        configureClient();
        // The tokens' owner, signed in: a user's tokens are theirs alone to write.
        kUser = signInAsMember({kCompanyA, kCompanyB}, "driver");
    }

    // The record id is built from user and token, so storing the same token twice sends the same
    // id, while "old-web" and "new-web" get separate ones.
    DeviceToken store(const QString &companyId, const QString &platformName, const QString &token)
    {
        return awaitTask(repository->upsertActiveToken(companyId, kUser + "_" + token, platformName,
                                                       token, kUser));
    }

    // token -> is_active, as stored.
    QMap<QString, bool> activity()
    {
        // Keyed by token, so two rows with the same token would show as one entry. A test about
        // the number of rows must count the backend's rows instead.
        QMap<QString, bool> result;
        for (const Json &row : backend().rows(QStringLiteral("device_tokens")))
            result.insert(platform::json::stringAt(row, "token"), row["is_active"].get<bool>());
        return result;
    }

    QString kUser;
    // Created with the fixture object, before SetUp configures the client, so the repository has
    // to find its client when a call is made.
    std::unique_ptr<DeviceTokenRepository> repository
        = RepositoryFactory::deviceToken(CompanyScope());
};

TEST_F(DeviceTokenRepositoryTest, StoringATokenRetiresTheUsersOtherTokensOfThatWorkplaceAndPlatform)
{
    // Only old-web shares both workplace and platform with the token stored next. The phone
    // differs in platform and other-workplace in company, so both must stay active.
    store(kCompanyA, QStringLiteral("web"), QStringLiteral("old-web"));
    store(kCompanyA, QStringLiteral("ios"), QStringLiteral("phone"));
    store(kCompanyB, QStringLiteral("web"), QStringLiteral("other-workplace"));

    const DeviceToken stored = store(kCompanyA, QStringLiteral("web"), QStringLiteral("new-web"));
    EXPECT_EQ(stored.id, kUser + "_new-web");
    EXPECT_EQ(stored.companyId, kCompanyA);
    EXPECT_EQ(stored.platform, "web");
    EXPECT_EQ(stored.isActive, true);
    EXPECT_TRUE(stored.updatedAt.has_value());

    // The inner brackets keep the commas in the map type and its entries from splitting the
    // macro's arguments.
    EXPECT_EQ(
        activity(),
        (QMap<QString, bool>{
            {"old-web", false}, {"phone", true}, {"other-workplace", true}, {"new-web", true}}));
}

TEST_F(DeviceTokenRepositoryTest, StoringTheSameTokenAgainUpdatesItsRow)
{
    store(kCompanyA, QStringLiteral("web"), QStringLiteral("tok"));
    // Retired in between, so the active flag below shows that storing brings the row back to life.
    awaitTask(repository->deactivateToken(kCompanyA, QStringLiteral("tok")));
    const DeviceToken again = store(kCompanyA, QStringLiteral("web"), QStringLiteral("tok"));
    EXPECT_EQ(again.isActive, true);
    EXPECT_EQ(backend().rows(QStringLiteral("device_tokens")).size(), 1);
}

TEST_F(DeviceTokenRepositoryTest, RetiringATokenHonoursTheWorkplaceOnlyWhenGiven)
{
    // The token belongs to company B. Retiring it under company A matches nothing and raises no
    // error; without a workplace the token alone is enough.
    store(kCompanyB, QStringLiteral("web"), QStringLiteral("tok"));

    awaitTask(repository->deactivateToken(kCompanyA, QStringLiteral("tok")));
    EXPECT_EQ(activity().value("tok"), true);

    awaitTask(repository->deactivateToken(std::nullopt, QStringLiteral("tok")));
    EXPECT_EQ(activity().value("tok"), false);
}

TEST_F(DeviceTokenRepositoryTest, FailuresArriveAsTheWriteMappersSentence)
{
    // A second token under a record id already taken breaks the primary key.
    awaitTask(repository->upsertActiveToken(kCompanyA, QStringLiteral("same-id"),
                                            QStringLiteral("web"), QStringLiteral("t1"), kUser));
    testsupport::expectStateError(
        [&] {
            awaitTask(repository->upsertActiveToken(kCompanyA, QStringLiteral("same-id"),
                                                    QStringLiteral("web"), QStringLiteral("t2"),
                                                    kUser));
        },
        "Unable to save. Check the details and try again.");

    // This must follow the duplicate-id check, which needs a working client. The failure now comes
    // before any write, so it carries the config service's own sentence and not the one for a
    // failed save.
    SupabaseConfigService::resetForTests();
    testsupport::expectStateError(
        [&] { awaitTask(repository->deactivateToken(std::nullopt, QStringLiteral("tok"))); },
        "Supabase client requested before SupabaseConfigService initialization.");
}

} // namespace

} // namespace device_token_repository_test
