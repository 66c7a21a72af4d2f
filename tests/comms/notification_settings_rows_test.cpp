/*
 * Checks the conversion between the office's notification settings and their database row in both
 * directions. Reading cases start from a small valid row and spoil or omit one part, to show which
 * columns have a fallback and which fail the read. Writing is checked against a complete expected
 * row and then by reading a written row back. The last case runs the settings, alert and driver
 * notification readers over the rows of the demo seed.
 */
#include <functional>
#include <gtest/gtest.h>

#include "comms/alert_rows.h"
#include "comms/driver_notification_rows.h"
#include "comms/notification_settings_rows.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "support/backend/demo_seed_rows.h"
#include "support/expect_error.h"
#include "support/json_rows.h"

namespace {

using testsupport::with;
using testsupport::without;

TEST(NotificationSettingsRows, ARowWithOnlyTheWorkplaceReadsAsColumnDefaultsNotSettingsDefaults)
{
    const OfficeNotificationSettings settings
        = SupabaseRowMappers::officeNotificationSettingsFromRow(Json{{"company_id", "c-1"}});
    EXPECT_EQ(settings.companyId, "c-1");
    EXPECT_EQ(settings.gracePeriodMinutes, 10);
    // A row with missing stage columns reads with each stage switched off and no delay.
    // OfficeNotificationSettings::defaults would give stage 1 push and email instead, so the
    // reader must not borrow from it: stages missing in a stored row would then start sending.
    for (const MissedAttendanceStageSettings &stage :
         {settings.stage1, settings.stage2, settings.stage3})
        EXPECT_EQ(stage, (MissedAttendanceStageSettings{0, false, false, false}));
    EXPECT_FALSE(settings.officeEmail.has_value());
    EXPECT_FALSE(settings.officeMobile.has_value());
    EXPECT_TRUE(settings.additionalEmails.isEmpty());
    EXPECT_TRUE(settings.additionalMobiles.isEmpty());
}

TEST(NotificationSettingsRows, AMissingWorkplaceFailsTheRead)
{
    // The other column is valid, so the workplace alone can cause the failure. Absent, null and
    // empty text are treated alike and give the same sentence.
    const Json row{{"company_id", "c-1"}, {"grace_period_minutes", 5}};
    for (const Json &bad : {without(row, "company_id"), with(row, "company_id", nullptr),
                            with(row, "company_id", "")}) {
        SCOPED_TRACE(bad.dump());
        testsupport::expectStateError(
            [&] { SupabaseRowMappers::officeNotificationSettingsFromRow(bad); },
            "office_notification_settings.company_id is missing.");
    }
}

TEST(NotificationSettingsRows, RecipientListsKeepNonEmptyTextsInOrder)
{
    // Empty and null entries are skipped and the remaining two keep their order. A plain text in
    // place of a list gives an empty list and is not taken as a single recipient.
    const OfficeNotificationSettings settings
        = SupabaseRowMappers::officeNotificationSettingsFromRow(Json{
            {"company_id", "c-1"},
            {"additional_emails", Json::array({"", "a@alpha.example", nullptr, "b@alpha.example"})},
            {"additional_mobiles", "07700 900123"}});
    EXPECT_EQ(settings.additionalEmails, (QStringList{"a@alpha.example", "b@alpha.example"}));
    EXPECT_TRUE(settings.additionalMobiles.isEmpty());
}

TEST(NotificationSettingsRows, OfficeContactsThatAreNotTextFailTheRead)
{
    // These single contacts are stricter than the recipient lists: a number in either column
    // throws and is neither dropped nor turned into text.
    for (const char *column : {"office_email", "office_mobile"}) {
        SCOPED_TRACE(column);
        EXPECT_THROW(SupabaseRowMappers::officeNotificationSettingsFromRow(
                         Json{{"company_id", "c-1"}, {column, 7700900123}}),
                     platform::TypeError);
    }
}

TEST(NotificationSettingsRows, TheWriterSendsNineteenColumnsWithTrimmedOrNullContacts)
{
    // The writer stamps updated_at with the current time, so the clock is fixed around the call.
    // It is reset right after the write, before any comparison.
    platform::Clock::setFixedNow(platform::DateTime::utc(2026, 12, 15, 9, 0));
    OfficeNotificationSettings settings = OfficeNotificationSettings::defaults("c-1");
    // A contact of spaces alone is trimmed to nothing and has to be written as null. The mobile
    // number loses only its outer spaces and keeps the one in the middle.
    settings.officeEmail = QStringLiteral("   ");
    settings.officeMobile = QStringLiteral(" 07700 900123 ");
    settings.additionalEmails = {QStringLiteral("a@alpha.example")};
    const Json row = SupabaseRowMappers::officeNotificationSettingsToRow(settings);
    platform::Clock::reset();

    // The whole object is compared, so an extra column fails the case just as a missing one does.
    // The nineteen are the workplace, the grace period, four columns for each of three stages, two
    // contacts, two lists and the update time.
    const Json expected{{"company_id", "c-1"},
                        {"grace_period_minutes", 10},
                        {"stage_1_delay_minutes", 0},
                        {"stage_1_push_enabled", true},
                        {"stage_1_email_enabled", true},
                        {"stage_1_sms_enabled", false},
                        {"stage_2_delay_minutes", 10},
                        {"stage_2_push_enabled", true},
                        {"stage_2_email_enabled", true},
                        {"stage_2_sms_enabled", false},
                        {"stage_3_delay_minutes", 20},
                        {"stage_3_push_enabled", false},
                        {"stage_3_email_enabled", true},
                        {"stage_3_sms_enabled", false},
                        {"office_email", nullptr},
                        {"office_mobile", "07700 900123"},
                        {"additional_emails", Json::array({"a@alpha.example"})},
                        {"additional_mobiles", Json::array()},
                        {"updated_at", "2026-12-15T09:00:00.000Z"}};
    EXPECT_EQ(row, expected);
}

TEST(NotificationSettingsRows, AWrittenRowReadsBackAsTheSameSettings)
{
    // The values differ from the defaults on purpose. Stage 2 changes from 10 minutes with push
    // and email to 15 minutes with email and SMS, so a column that is lost or mixed up with
    // another on the way shows in the comparison.
    OfficeNotificationSettings settings = OfficeNotificationSettings::defaults("c-1");
    settings.gracePeriodMinutes = 25;
    settings.stage2 = {15, false, true, true};
    settings.officeEmail = QStringLiteral("desk@alpha.example");
    settings.additionalMobiles = {QStringLiteral("07700 900124"), QStringLiteral("07700 900125")};
    EXPECT_EQ(SupabaseRowMappers::officeNotificationSettingsFromRow(
                  SupabaseRowMappers::officeNotificationSettingsToRow(settings)),
              settings);
}

} // namespace

namespace {

// The rows the demo's seed lays, as the local backend serves them to the app: every one reads.
TEST(CommsRecordedRows, EveryRowTheDemoSeedLaysReads)
{
    // The readers' results are thrown away, because this case only asks whether reading succeeds.
    // Wrapping each call in a lambda gives the three mappers, with their different return types,
    // one common type for the table.
    const struct
    {
        const char *table;
        std::function<void(const Json &)> read;
    } tables[] = {
        {"office_notification_settings",
         [](const Json &row) { SupabaseRowMappers::officeNotificationSettingsFromRow(row); }},
        {"alerts", [](const Json &row) { SupabaseRowMappers::alertFromRow(row); }},
        {"driver_notifications",
         [](const Json &row) { SupabaseRowMappers::driverNotificationFromRow(row); }},
    };
    for (const auto &t : tables) {
        // Names the table in any failure message, since all three go through the same helper.
        SCOPED_TRACE(t.table);
        testsupport::expectEveryDemoRowReads(QString::fromLatin1(t.table), t.read);
    }
}

} // namespace
