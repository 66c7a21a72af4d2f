/*
 * Tests reading and saving notification settings, the push token check and the test messages,
 * through a repository connected to the fixture's local backend. The office is signed in before
 * each test, and its workplace decides which settings may be written. Test messages run in two
 * steps: a request returns an outbox id, which the status call then needs. Several tests change
 * shared state, such as the clock, the session, the configuration or a registered function, so the
 * order of their steps matters.
 */
#include <functional>
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "backend/supabase_config_service.h"
#include "comms/office_notification_settings_repository.h"
#include "comms_backend_fixture.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "support/expect_error.h"

namespace {

using testsupport::awaitTask;

class OfficeNotificationSettingsRepositoryTest : public testsupport::CommsBackendFixture
{
protected:
    void SetUp() override
    {
        CommsBackendFixture::SetUp();
        signInAs(office);
    }

    // Reads the table directly, so a test can see what was stored without going through the
    // repository it is testing.
    QList<Json> storedRows()
    {
        return backend().rows(QStringLiteral("office_notification_settings"));
    }

    // Unless a company is named, the token belongs to the user's own workplace. The row id joins
    // user and platform, so a second token for the same pair would repeat the id.
    void seedToken(const Member &who, const char *platformName, bool active,
                   std::optional<QString> companyId = std::nullopt)
    {
        seed(QStringLiteral("device_tokens"),
             Json{{"id", who.id + "_" + platformName},
                  {"user_id", who.id},
                  {"company_id", companyId.value_or(who.companyId)},
                  {"platform", platformName},
                  {"token", who.id + "-" + platformName},
                  {"is_active", active}});
    }

    // The company settings' e-mail alerts switch of the office's workplace.
    void setEmailAlerts(bool on)
    {
        // The rows are edited in a local list, so the table is emptied and filled again to bring
        // the change into the backend. The other companies are put back as they were.
        QList<Json> companies = backend().rows(QStringLiteral("companies"));
        Json all = Json::array();
        for (Json &company : companies) {
            if (platform::json::stringAt(company, "id") == office.companyId)
                company["enable_email_alerts"] = on;
            all.push_back(company);
        }
        backend().clearTable(QStringLiteral("companies"));
        backend().insertRows(QStringLiteral("companies"), all);
    }

    std::unique_ptr<OfficeNotificationSettingsRepository> repository
        = RepositoryFactory::officeNotificationSettings(CompanyScope());
};

TEST_F(OfficeNotificationSettingsRepositoryTest, AWorkplaceWithoutStoredSettingsReadsTheDefaults)
{
    EXPECT_EQ(awaitTask(repository->getSettings()), OfficeNotificationSettings::defaults(companyA));
}

TEST_F(OfficeNotificationSettingsRepositoryTest,
       SettingsOfAnotherWorkplaceAreRefusedWithoutARequest)
{
    const OfficeNotificationSettings other = OfficeNotificationSettings::defaults(companyB);
    testsupport::expectStateError([&] { awaitTask(repository->saveSettings(other)); },
                                  "Cannot save notification settings for another company.");
    // The workplace is compared before anything is sent, so neither a request nor a row may exist.
    EXPECT_EQ(dataRequests(), 0);
    EXPECT_TRUE(storedRows().isEmpty());
}

TEST_F(OfficeNotificationSettingsRepositoryTest, SavingTwiceKeepsOneRowWithTheSecondSettings)
{
    // The clock is fixed so that the two saves lie exactly 30 minutes apart; in real time they
    // could fall so close together that their time stamps are equal.
    platform::Clock::setFixedNow(platform::DateTime::utc(2026, 12, 15, 9, 0));
    OfficeNotificationSettings settings = OfficeNotificationSettings::defaults(companyA);
    settings.officeEmail = QStringLiteral(" desk@alpha.example ");
    awaitTask(repository->saveSettings(settings));
    // Taken before the second save, which overwrites the same row.
    const QString firstWrite = platform::json::stringAt(storedRows().front(), "updated_at");

    platform::Clock::setFixedNow(platform::DateTime::utc(2026, 12, 15, 9, 30));
    settings.gracePeriodMinutes = 20;
    settings.stage3 = {45, true, true, true};
    const OfficeNotificationSettings stored = awaitTask(repository->saveSettings(settings));
    // The fixed time is global state, so it is released before the checks: a failing ASSERT leaves
    // the test at once and would otherwise carry the fixed time into later tests.
    platform::Clock::reset();

    ASSERT_EQ(storedRows().size(), 1);
    // The stamps are compared as text, which follows time order as long as both are written in the
    // same format.
    EXPECT_GT(platform::json::stringAt(storedRows().front(), "updated_at"), firstWrite);
    EXPECT_EQ(stored.gracePeriodMinutes, 20);
    EXPECT_EQ(stored.stage3, (MissedAttendanceStageSettings{45, true, true, true}));
    // The address was given with outer spaces, so this also shows that saving trims contacts and
    // returns the stored form, not the caller's.
    EXPECT_EQ(stored.officeEmail, "desk@alpha.example");
    EXPECT_EQ(awaitTask(repository->getSettings()), stored);
}

TEST_F(OfficeNotificationSettingsRepositoryTest, WithoutAWorkplaceSavingFailsBeforeAnyRequest)
{
    // Both the membership and the user are removed, so there is no workplace to compare the
    // settings with. The error is therefore the missing workplace and not the one for another
    // company.
    session.membership.reset();
    session.user.reset();
    testsupport::expectStateError(
        [&] {
            awaitTask(repository->saveSettings(OfficeNotificationSettings::defaults(companyA)));
        },
        "No active workplace selected.");
    EXPECT_EQ(dataRequests(), 0);
}

TEST_F(OfficeNotificationSettingsRepositoryTest, OnlyAnActivePhoneTokenOfTheUsersWorkplaceCounts)
{
    // Each refused case misses the rule in one respect: platform, active flag, workplace or user.
    // The last case meets them all and shows that the check can answer true.
    const struct
    {
        const char *name;
        std::function<void()> arrange;
        bool expected;
    } cases[] = {
        {"no token", [] {}, false},
        {"desktop and web tokens",
         [&] {
             seedToken(office, "desktop", true);
             seedToken(office, "web", true);
         },
         false},
        {"inactive android token", [&] { seedToken(office, "android", false); }, false},
        {"android token of another workplace",
         [&] { seedToken(office, "android", true, companyB); }, false},
        {"another user's ios token", [&] { seedToken(driver, "ios", true); }, false},
        {"active android token", [&] { seedToken(office, "android", true); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Tokens of the previous case would otherwise remain and could decide the next one.
        backend().clearTable(QStringLiteral("device_tokens"));
        c.arrange();
        EXPECT_EQ(awaitTask(repository->hasActivePushTokenForCurrentUser()), c.expected);
    }
}

TEST_F(OfficeNotificationSettingsRepositoryTest, ThePushTokenCheckAnswersFalseInsteadOfFailing)
{
    // A token that would count is stored first, so the false answers below come from the missing
    // user and the missing configuration, not from a missing token.
    seedToken(office, "ios", true);
    // Clears what was logged so far, so the zero below speaks for the token check alone.
    backend().clearRequestLog();
    session.user.reset();
    EXPECT_FALSE(awaitTask(repository->hasActivePushTokenForCurrentUser()));
    EXPECT_EQ(dataRequests(), 0);

    // The user is back, so the second false can be traced to the configuration that is reset next.
    // This check has to answer without throwing, which is why no error is expected.
    signInAs(office);
    SupabaseConfigService::resetForTests();
    EXPECT_FALSE(awaitTask(repository->hasActivePushTokenForCurrentUser()));
}

TEST_F(OfficeNotificationSettingsRepositoryTest, ATestMessageCanBeFollowedToItsDelivery)
{
    OfficeNotificationSettings settings = OfficeNotificationSettings::defaults(companyA);
    settings.officeEmail = QStringLiteral("desk@alpha.example");
    awaitTask(repository->saveSettings(settings));
    // Without this switch the backend refuses a test e-mail, and there would be no outbox id to
    // follow.
    setEmailAlerts(true);

    const NotificationTestResult result
        = awaitTask(repository->requestTestNotification(NotificationChannel::email));
    EXPECT_EQ(lastParams(QStringLiteral("request_test_notification")),
              (Json{{"p_channel", "email"}, {"p_company_id", companyA}}));
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.channel, NotificationChannel::email);
    // The result shows the address with its local part cut to the first letter, while the domain
    // stays readable.
    EXPECT_EQ(result.destinationMasked, "d***@alpha.example");
    // An ASSERT, because the id is dereferenced below; going on without one would be undefined
    // behaviour.
    ASSERT_TRUE(result.outboxId.has_value());

    const NotificationTestStatus status = awaitTask(
        repository->getTestNotificationStatus(NotificationChannel::email, *result.outboxId));
    EXPECT_EQ(lastParams(QStringLiteral("get_test_notification_status")),
              (Json{{"p_channel", "email"},
                    {"p_outbox_id", *result.outboxId},
                    {"p_company_id", companyA}}));
    EXPECT_EQ(status.status, NotificationDeliveryStatus::sent);
    EXPECT_EQ(status.outboxId, result.outboxId);

    // No device token is stored in this test, so the push request is not accepted. That is an
    // ordinary result without an outbox id, not an error.
    const NotificationTestResult push
        = awaitTask(repository->requestTestNotification(NotificationChannel::push));
    EXPECT_FALSE(push.accepted);
    EXPECT_FALSE(push.outboxId.has_value());
}

TEST_F(OfficeNotificationSettingsRepositoryTest,
       WithEmailAlertsOffInCompanySettingsATestEmailIsRefusedNotSent)
{
    OfficeNotificationSettings settings = OfficeNotificationSettings::defaults(companyA);
    settings.officeEmail = QStringLiteral("desk@alpha.example");
    awaitTask(repository->saveSettings(settings));
    setEmailAlerts(false);
    // Counted after the settings are saved, so a later difference could come only from the test
    // request.
    const qsizetype queuedBefore = backend().rows(QStringLiteral("notification_outbox")).size();

    const NotificationTestResult result
        = awaitTask(repository->requestTestNotification(NotificationChannel::email));
    EXPECT_FALSE(result.accepted);
    EXPECT_FALSE(result.outboxId.has_value());
    // The refusal comes back as a result with a sentence for the user, so callers must look at
    // accepted and not rely on an exception.
    EXPECT_EQ(result.message,
              QStringLiteral("Email alerts are off in company settings. Turn "
                             "them on to send a test email."));
    EXPECT_EQ(backend().rows(QStringLiteral("notification_outbox")).size(), queuedBefore);
}

TEST_F(OfficeNotificationSettingsRepositoryTest, AnswersThatAreNotObjectsReadAsFailedOrQueued)
{
    // Both functions now answer with an array around an object that says accepted and sent. Had
    // the repository looked inside, the results would be positive, so the expected values prove
    // that it does not.
    for (const char *function : {"request_test_notification", "get_test_notification_status"})
        backend().registerRpc(QString::fromLatin1(function), [](const localbackend::RpcCall &) {
            return Json::array({Json{{"accepted", true}, {"status", "sent"}}});
        });
    const NotificationTestResult result
        = awaitTask(repository->requestTestNotification(NotificationChannel::sms));
    // A request that cannot be read counts as failed, with the channel taken from the call. An
    // unreadable status counts as queued instead, since it does not show that delivery failed.
    EXPECT_EQ(result,
              (NotificationTestResult{false, NotificationChannel::sms, "Test notification failed.",
                                      std::nullopt, std::nullopt}));
    EXPECT_EQ(awaitTask(repository->getTestNotificationStatus(NotificationChannel::sms, "o-1")),
              NotificationTestStatus::queued());
}

TEST_F(OfficeNotificationSettingsRepositoryTest, BackendFailuresOfTheTestCallsCarryTheWriteSentence)
{
    // Replaces the function with one that throws the PostgreSQL code for insufficient privilege,
    // 42501. The backend's own text, "permission denied", must not reach the caller; the readable
    // sentence for refused writes takes its place.
    backend().registerRpc(
        QStringLiteral("request_test_notification"), [](const localbackend::RpcCall &) -> Json {
            throw platform::RestError(QStringLiteral("permission denied"), QStringLiteral("42501"));
        });
    testsupport::expectStateError(
        [&] { awaitTask(repository->requestTestNotification(NotificationChannel::push)); },
        "You do not have permission for this action.");
}

} // namespace
