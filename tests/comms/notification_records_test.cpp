/*
 * Pins down the defaults of the office's notification records and how they are read from JSON,
 * without any backend. The cases hand small objects to fromMap and compare the record, mainly to
 * separate input that falls back to a default from input that throws. The rule differs by field: a
 * missing value generally has a fallback, while a value of the wrong kind may be dropped, turned
 * into text or refused. Whoever changes a reader should look up the field's case here first.
 */
#include <gtest/gtest.h>

#include "comms/notification_delivery_diagnostic.h"
#include "comms/notification_test.h"
#include "comms/office_broadcast_result.h"
#include "comms/office_notification_settings.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"

namespace {

TEST(OfficeNotificationSettings, DefaultsEscalateByPushAndEmailThenEmailOnly)
{
    const OfficeNotificationSettings settings = OfficeNotificationSettings::defaults("c-1");
    EXPECT_EQ(settings.companyId, "c-1");
    EXPECT_EQ(settings.gracePeriodMinutes, 10);
    // The four values of a stage are its delay in minutes and then the switches for push, email
    // and SMS. Stage 3 thus waits 20 minutes and uses email alone.
    EXPECT_EQ(settings.stage1, (MissedAttendanceStageSettings{0, true, true, false}));
    EXPECT_EQ(settings.stage2, (MissedAttendanceStageSettings{10, true, true, false}));
    EXPECT_EQ(settings.stage3, (MissedAttendanceStageSettings{20, false, true, false}));
    EXPECT_FALSE(settings.officeEmail.has_value());
    EXPECT_FALSE(settings.officeMobile.has_value());
    EXPECT_TRUE(settings.additionalEmails.isEmpty());
    EXPECT_TRUE(settings.additionalMobiles.isEmpty());
}

TEST(OfficeNotificationSettings, AClearFlagWinsOverANewContactInTheSameCopy)
{
    OfficeNotificationSettings settings = OfficeNotificationSettings::defaults("c-1");
    settings.officeEmail = QStringLiteral("desk@alpha.example");
    settings.officeMobile = QStringLiteral("07700 900123");

    // An unset field in the changes means "keep", so the mobile number survives the copy. Removing
    // a contact therefore needs a flag of its own, and that flag wins when a new address is given
    // as well.
    OfficeNotificationSettings::Changes changes;
    changes.officeEmail = QStringLiteral("new@alpha.example");
    changes.clearOfficeEmail = true;
    changes.gracePeriodMinutes = 15;
    const OfficeNotificationSettings copy = settings.copyWith(changes);
    EXPECT_FALSE(copy.officeEmail.has_value());
    EXPECT_EQ(copy.officeMobile, "07700 900123");
    EXPECT_EQ(copy.gracePeriodMinutes, 15);
    EXPECT_EQ(copy.companyId, "c-1");
}

TEST(NotificationTestResult, ReadsTheAnswerFallingBackToTheRequestedChannelAndTheFailureSentence)
{
    // Each object is read with SMS as the requested channel, which is used when the answer names
    // none. The first answer names email and so overrides it. Only a real true counts as accepted,
    // so the text "true" reads as refused, and the numeric outbox id 42 becomes the text "42".
    const struct
    {
        const char *name;
        Json object;
        NotificationTestResult expected;
    } cases[] = {
        {"accepted e-mail",
         Json{{"accepted", true},
              {"channel", "email"},
              {"message", "Sent."},
              {"destination_masked", "d***@alpha.example"},
              {"outbox_id", 42}},
         {true, NotificationChannel::email, "Sent.", QStringLiteral("d***@alpha.example"),
          QStringLiteral("42")}},
        {"empty answer",
         Json::object(),
         {false, NotificationChannel::sms, "Test notification failed.", std::nullopt,
          std::nullopt}},
        {"channel in capitals, accepted as text",
         Json{{"accepted", "true"}, {"channel", "SMS"}},
         {false, NotificationChannel::sms, "Test notification failed.", std::nullopt,
          std::nullopt}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NotificationTestResult::fromMap(c.object, NotificationChannel::sms), c.expected);
    }
}

TEST(NotificationTestStatus, ReadsDeliveryStatesExactlyAndEverythingElseAsQueued)
{
    // Status words must match exactly, in lower case and with the underscore in "still_queued".
    // Anything else, "SENT" and a missing status included, reads as queued and not as a final
    // state.
    const struct
    {
        const char *name;
        Json object;
        NotificationDeliveryStatus status;
    } cases[] = {
        {"sent", Json{{"status", "sent"}}, NotificationDeliveryStatus::sent},
        {"failed", Json{{"status", "failed"}}, NotificationDeliveryStatus::failed},
        {"still queued", Json{{"status", "still_queued"}}, NotificationDeliveryStatus::stillQueued},
        {"another word", Json{{"status", "delivered"}}, NotificationDeliveryStatus::queued},
        {"capitals", Json{{"status", "SENT"}}, NotificationDeliveryStatus::queued},
        {"empty object", Json::object(), NotificationDeliveryStatus::queued},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const NotificationTestStatus status = NotificationTestStatus::fromMap(c.object);
        EXPECT_EQ(status.status, c.status);
        EXPECT_FALSE(status.failureMessage.has_value());
    }
}

TEST(NotificationTestStatus, KeepsTheDetailsAndDropsAnUnknownChannelOrTime)
{
    // One unusable detail does not spoil the rest. "Email" with a capital is no known channel and
    // "soon" is no time, so both stay unset, while the numeric failure code is kept as the text
    // "552".
    const NotificationTestStatus status
        = NotificationTestStatus::fromMap(Json{{"status", "failed"},
                                               {"failure_message", "Mailbox full"},
                                               {"channel", "Email"},
                                               {"failure_code", 552},
                                               {"created_at", "2026-12-15T09:30:00Z"},
                                               {"completed_at", "soon"}});
    EXPECT_EQ(status.failureMessage, "Mailbox full");
    EXPECT_FALSE(status.channel.has_value());
    EXPECT_EQ(status.failureCode, "552");
    EXPECT_EQ(status.createdAt, platform::DateTime::utc(2026, 12, 15, 9, 30));
    EXPECT_FALSE(status.completedAt.has_value());

    EXPECT_EQ(NotificationTestStatus::stillQueued().status,
              NotificationDeliveryStatus::stillQueued);
    // The ready-made queued status has to equal the reading of an empty object in every compared
    // field, not just in its status.
    EXPECT_EQ(NotificationTestStatus::queued(), NotificationTestStatus::fromMap(Json::object()));
}

TEST(NotificationDeliveryDiagnostic, OnlyPendingFailedAndProcessingDeliveriesMayBeRetried)
{
    // The status is compared exactly here as well: "Failed" with a capital may not be retried
    // although "failed" may. A delivery that was sent is never eligible, which keeps it from going
    // out twice by this route.
    const struct
    {
        const char *status;
        bool eligible;
    } cases[] = {{"pending", true}, {"failed", true},  {"processing", true},
                 {"sent", false},   {"Failed", false}, {"unknown", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(
            NotificationDeliveryDiagnostic::fromMap(Json{{"status", c.status}}).isRetryEligible(),
            c.eligible);
    }
}

TEST(NotificationDeliveryDiagnostic, FillsDefaultsForAMissingOrUnreadableDelivery)
{
    // The two unreadable times end differently. The creation time must have a value and falls back
    // to the start of 1970, while the processing time is optional and stays unset. The text "yes"
    // is not a boolean, so no active token is reported.
    const NotificationDeliveryDiagnostic empty = NotificationDeliveryDiagnostic::fromMap(
        Json{{"created_at", "not a time"}, {"processed_at", "never"}, {"has_active_token", "yes"}});
    EXPECT_EQ(empty.channel, "push");
    EXPECT_EQ(empty.title, "");
    EXPECT_EQ(empty.status, "unknown");
    EXPECT_EQ(empty.attemptCount, 0);
    EXPECT_FALSE(empty.hasActiveToken);
    EXPECT_EQ(empty.createdAt, platform::DateTime::utc(1970));
    EXPECT_FALSE(empty.processedAt.has_value());

    // The fraction is dropped, so 2.8 attempts read as 2, and the numeric source id is turned into
    // text.
    const NotificationDeliveryDiagnostic full = NotificationDeliveryDiagnostic::fromMap(
        Json{{"attempt_count", 2.8}, {"has_active_token", true}, {"source_id", 17}});
    EXPECT_EQ(full.attemptCount, 2);
    EXPECT_TRUE(full.hasActiveToken);
    EXPECT_EQ(full.sourceId, "17");

    // A missing count reads as 0, but a count given as text throws, so the wrong kind of value is
    // not passed off as "no attempts".
    EXPECT_THROW(NotificationDeliveryDiagnostic::fromMap(Json{{"attempt_count", "2"}}),
                 platform::TypeError);
}

TEST(OfficeBroadcastResult, ReadsTruncatedCountsAndTheReplayFlag)
{
    // 12.7 is cut to 12, not rounded to 13. The replay flag is missing here and has to read as
    // false.
    const OfficeBroadcastResult result
        = OfficeBroadcastResult::fromMap(Json{{"recipientCount", 12.7},
                                              {"sentAt", "2026-12-15T10:00:00Z"},
                                              {"broadcastId", "b-1"},
                                              {"companyId", "c-1"}});
    EXPECT_EQ(result.recipientCount, 12);
    EXPECT_FALSE(result.idempotentReplay);
    EXPECT_EQ(result.sentAt, platform::DateTime::utc(2026, 12, 15, 10));
    EXPECT_EQ(result.broadcastId, "b-1");
    EXPECT_EQ(result.companyId, "c-1");

    // The count is missing here and reads as 0. The send time is missing too and would be the
    // current time, so it is not compared.
    const OfficeBroadcastResult replay
        = OfficeBroadcastResult::fromMap(Json{{"idempotentReplay", true}});
    EXPECT_EQ(replay.recipientCount, 0);
    EXPECT_TRUE(replay.idempotentReplay);
}

TEST(OfficeBroadcastResult, ASentAtThatIsNotTextReadsAsNow)
{
    // The fixed clock gives the fallback an exact value. A number is not interpreted as a time: it
    // is treated like a missing one and gives the current time.
    platform::Clock::setFixedNow(platform::DateTime::utc(2026, 12, 15, 11, 5));
    EXPECT_EQ(OfficeBroadcastResult::fromMap(Json{{"sentAt", 1765796700}}).sentAt,
              platform::DateTime::utc(2026, 12, 15, 11, 5));
    EXPECT_EQ(OfficeBroadcastResult::fromMap(Json::object()).sentAt,
              platform::DateTime::utc(2026, 12, 15, 11, 5));
    // This case has no fixture to restore the clock, so it does so itself before the next test
    // runs.
    platform::Clock::reset();
}

TEST(OfficeBroadcastResult, AValueOfTheWrongKindFailsTheRead)
{
    EXPECT_THROW(OfficeBroadcastResult::fromMap(Json{{"recipientCount", "12"}}),
                 platform::TypeError);
    EXPECT_THROW(OfficeBroadcastResult::fromMap(Json{{"idempotentReplay", "true"}}),
                 platform::TypeError);
    // Text takes the stricter path. A number for the send time falls back to now, but text that is
    // no time fails, and with FormatError because its kind was right and its content was not.
    EXPECT_THROW(OfficeBroadcastResult::fromMap(Json{{"sentAt", "yesterday"}}),
                 platform::FormatError);
}

} // namespace
