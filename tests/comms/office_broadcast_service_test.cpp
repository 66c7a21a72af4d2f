/*
 * Covers the rules applied before office messages and settings leave the client, and the services
 * that apply them. The two validators are called directly with tables of input and expected
 * problem, where an empty optional means the input is accepted. The service tests then run on the
 * backend fixture to show the order of the checks, the trimming of what is sent, and that a
 * settings problem stops the save before any data request.
 */
#include <gtest/gtest.h>

#include "comms/office_broadcast_service.h"
#include "comms/office_notification_settings_validator.h"
#include "comms_backend_fixture.h"
#include "support/expect_error.h"

using testsupport::awaitTask;

namespace {

// Sets the four times alone; contacts and stage switches keep their default-constructed values, so
// a case that needs a contact adds it itself.
OfficeNotificationSettings settingsWith(int grace, int stage1, int stage2, int stage3)
{
    OfficeNotificationSettings settings;
    settings.gracePeriodMinutes = grace;
    settings.stage1.delayMinutes = stage1;
    settings.stage2.delayMinutes = stage2;
    settings.stage3.delayMinutes = stage3;
    return settings;
}

} // namespace

TEST(OfficeNotificationSettingsValidator, ReportsTheFirstProblemInCheckingOrder)
{
    // Takes the settings by value, so a change made for one case leaves the shared valid settings
    // as they were.
    const auto with = [](OfficeNotificationSettings settings, auto change) {
        change(settings);
        return settings;
    };
    // Stage 2 and stage 3 share a delay of 10, which makes this the boundary of the order rule: a
    // later stage may equal the one before it but not be lower.
    const OfficeNotificationSettings valid = settingsWith(10, 0, 10, 10);
    struct Case
    {
        const char *name;
        OfficeNotificationSettings settings;
        std::optional<QString> problem;
    };
    // One problem is reported at a time. The second case has both a negative grace period and a
    // bad e-mail, and the grace period wins. With delays 10, 5, 20 it is stage 2 that is reported,
    // since 5 is below 10, while stage 3 at 20 is in order.
    const Case cases[] = {
        {"equal delays are allowed", valid, std::nullopt},
        {"negative grace wins over a bad e-mail",
         with(settingsWith(-1, 0, 10, 10),
              [](auto &s) { s.officeEmail = QStringLiteral("nobody"); }),
         QStringLiteral("Grace period cannot be negative.")},
        {"negative stage 1", settingsWith(0, -1, 10, 10),
         QStringLiteral("Stage 1 delay cannot be negative.")},
        {"negative stage 2", settingsWith(0, 0, -1, 10),
         QStringLiteral("Stage 2 delay cannot be negative.")},
        {"stage 2 before stage 1", settingsWith(0, 5, 4, 10),
         QStringLiteral("Stage 2 delay cannot occur before the previous stage.")},
        {"stage 3 before stage 2", settingsWith(0, 0, 10, 5),
         QStringLiteral("Stage 3 delay cannot occur before the previous stage.")},
        {"office e-mail", with(valid, [](auto &s) { s.officeEmail = QStringLiteral("a@b"); }),
         QStringLiteral("Office email is not valid.")},
        {"blank office e-mail is none",
         with(valid, [](auto &s) { s.officeEmail = QStringLiteral("  "); }), std::nullopt},
        {"six digits in brackets",
         with(valid, [](auto &s) { s.officeMobile = QStringLiteral(" (123) 456 "); }),
         QStringLiteral("Office mobile number is not valid.")},
        {"an international mobile",
         with(valid, [](auto &s) { s.officeMobile = QStringLiteral("+44 (0)7700 900-123"); }),
         std::nullopt},
        {"additional e-mails are not trimmed",
         with(valid, [](auto &s) { s.additionalEmails = {QStringLiteral(" a@b.co")}; }),
         QStringLiteral("Additional email \" a@b.co\" is not valid.")},
        {"delays 5, 5, 5", settingsWith(10, 5, 5, 5), std::nullopt},
        {"delays 10, 5, 20", settingsWith(10, 10, 5, 20),
         QStringLiteral("Stage 2 delay cannot occur before the previous stage.")},
        {"six digits with single spaces are eleven allowed characters but too few digits",
         with(valid,
              [](auto &s) {
                  // The second entry has 6 digits and 5 spaces, 11 characters in all, so a check
                  // of the length alone would let it pass; digits have to be counted. The first
                  // entry is valid, which shows that the message quotes the entry at fault.
                  s.additionalMobiles
                      = {QStringLiteral("07700 900123"), QStringLiteral("1 2 3 4 5 6")};
              }),
         QStringLiteral("Additional mobile \"1 2 3 4 5 6\" is not valid.")},
        {"additional mobile with too few digits",
         with(valid, [](auto &s) { s.additionalMobiles = {QStringLiteral("12-34-56")}; }),
         QStringLiteral("Additional mobile \"12-34-56\" is not valid.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OfficeNotificationSettingsValidator::validate(c.settings), c.problem);
    }
    // Splitting at line feeds leaves carriage returns on the pieces; trimming removes them, and
    // pieces that are then empty are dropped, so two addresses remain in their order.
    EXPECT_EQ(OfficeNotificationSettingsValidator::parseMultiline(
                  QStringLiteral(" a@b.co \r\n\r\n\n c@d.io\r")),
              QStringList({QStringLiteral("a@b.co"), QStringLiteral("c@d.io")}));
}

TEST(OfficeBroadcastMessageValidator, AcceptsUpToFiveHundredCharactersAfterTrimming)
{
    // The limit applies after trimming: 2 spaces, 500 letters and 1 space are 503 characters but
    // pass, while 501 letters fail. An absent message and a blank one get the same sentence.
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        {std::nullopt, QStringLiteral("Enter a message to send.")},
        {QStringLiteral("   "), QStringLiteral("Enter a message to send.")},
        {QStringLiteral("  ") + QString(500, QLatin1Char('x')) + QStringLiteral(" "), std::nullopt},
        {QString(501, QLatin1Char('x')),
         QStringLiteral("Message must be 500 characters or fewer.")},
    };
    for (const auto &[message, problem] : cases)
        EXPECT_EQ(OfficeBroadcastMessageValidator::validate(message), problem);
}

namespace {

class OfficeBroadcastServiceTest : public testsupport::CommsBackendFixture
{
protected:
    OfficeBroadcastService service;
};

} // namespace

TEST_F(OfficeBroadcastServiceTest, ARepeatedKeyIsAnsweredAsAReplayAndABlankKeyIsRefusedFirst)
{
    // The driver may not broadcast, so both calls fail, but for different reasons. The blank key
    // is reported although access would be refused too, which proves the key is checked first;
    // with a usable key the access error appears.
    signInAs(driver);
    testsupport::expectStateError(
        [&] { awaitTask(service.sendBroadcast(QStringLiteral(" "), QStringLiteral("Hi"))); },
        "Idempotency key is required");
    testsupport::expectStateError(
        [&] { awaitTask(service.sendBroadcast(QStringLiteral("k1"), QStringLiteral("Hi"))); },
        "Office access is required for this operation.");

    signInAs(office);
    // Key and message are given with outer spaces and must reach the backend without them. The
    // trimmed key also matters for the repeat below: " k1 " and "k1" have to count as the same key
    // for the second send to be a replay.
    const OfficeBroadcastResult first = awaitTask(
        service.sendBroadcast(QStringLiteral(" k1 "), QStringLiteral(" Depot closed ")));
    EXPECT_EQ(lastParams(QStringLiteral("send_office_driver_broadcast"))["p_idempotency_key"],
              "k1");
    EXPECT_EQ(lastParams(QStringLiteral("send_office_driver_broadcast"))["p_message"],
              "Depot closed");
    EXPECT_FALSE(first.idempotentReplay);
    const OfficeBroadcastResult again
        = awaitTask(service.sendBroadcast(QStringLiteral("k1"), QStringLiteral("Depot closed")));
    EXPECT_TRUE(again.idempotentReplay);
    EXPECT_EQ(again.recipientCount, first.recipientCount);
}

TEST_F(OfficeBroadcastServiceTest, InvalidSettingsAreRefusedBeforeAnythingIsSent)
{
    signInAs(office);
    OfficeNotificationSettingsService settings;
    // Stage 2 at 5 lies before stage 1 at 10, so the validator's sentence comes back as the error
    // of save().
    testsupport::expectStateError([&] { awaitTask(settings.save(settingsWith(0, 10, 5, 20))); },
                                  "Stage 2 delay cannot occur before the previous stage.");
    // Zero requests show that the refusal was made locally and not by the backend.
    EXPECT_EQ(dataRequests(), 0);
}
