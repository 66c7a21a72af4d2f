/*
 * Checks how driver notifications and their preferences are read from rows, and how the repository
 * lists, marks and saves them against a local test backend. The first two cases call the row
 * mappers directly. The others go through a fixture that signs in a driver, seeds tables, awaits
 * the repository's tasks and compares the returned values or the parameters the backend last
 * received. Signing in changes the session that the one repository object works from, so a case
 * can switch member halfway. Canned answers replace a server function's own, so they come after
 * the steps that need its normal behaviour.
 */
#include <gtest/gtest.h>

#include "backend/repository_factory.h"
#include "backend/supabase_write_error_mapper.h"
#include "comms/driver_notification_repository.h"
#include "comms/driver_notification_rows.h"
#include "comms_backend_fixture.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "support/expect_error.h"

namespace {

using testsupport::awaitTask;

// The repository member is built before SetUp signs anyone in, and it is not rebuilt when a case
// switches member. That works because its scope follows the session as it changes, rather than
// keeping the member it had at construction.
class DriverNotificationRepositoryTest : public testsupport::CommsBackendFixture
{
protected:
    void SetUp() override
    {
        CommsBackendFixture::SetUp();
        signInAs(driver);
    }

    void TearDown() override
    {
        // The clock is static and outlives the case. A time fixed in the body would otherwise stay
        // in force for later tests, also when a failed assertion ends the body early.
        platform::Clock::reset();
        CommsBackendFixture::TearDown();
    }

    // A notification created at 09:<minute> on one day.
    Json notification(const Member &to, int minute, bool read = false)
    {
        // The minute is padded to two digits in the time but not in the title: 5 gives "Notice 5"
        // created at 09:05. Callers must stay within 0 to 59, and distinct minutes give a definite
        // order by age.
        return Json{{"company_id", to.companyId},
                    {"user_id", to.id},
                    {"type", "shiftAssigned"},
                    {"title", QStringLiteral("Notice %1").arg(minute)},
                    {"created_at",
                     QStringLiteral("2026-12-15T09:%1:00Z").arg(minute, 2, 10, QLatin1Char('0'))},
                    {"read_at", read ? Json("2026-12-15T10:00:00Z") : Json()}};
    }

    std::unique_ptr<DriverNotificationRepository> repository
        = RepositoryFactory::driverNotification(CompanyScope(session));
};

} // namespace

TEST(DriverNotificationRows, ReadsFallbacksForTypeTextsAndTimes)
{
    // A row without created_at takes the current time, so the clock is fixed to give the
    // comparison below an exact value.
    platform::Clock::setFixedNow(platform::DateTime::utc(2026, 12, 15, 9, 0));
    // The read_at text is present but is no time. It has to read as unread instead of failing the
    // whole row.
    const DriverNotification minimal = SupabaseRowMappers::driverNotificationFromRow(
        Json{{"id", "n1"}, {"company_id", "c1"}, {"user_id", "u1"}, {"read_at", "yesterday"}});
    EXPECT_EQ(minimal.type, DriverNotificationType::shiftChanged);
    EXPECT_EQ(minimal.title, "");
    EXPECT_EQ(minimal.message, "");
    EXPECT_FALSE(minimal.shiftId);
    EXPECT_FALSE(minimal.readAt);
    EXPECT_EQ(minimal.createdAt, platform::DateTime::utc(2026, 12, 15, 9, 0));
    platform::Clock::reset();

    // Type names match exactly. An underscore, a capital first letter or a leading space each make
    // the name unknown, and an unknown name falls back to shiftChanged.
    const struct
    {
        const char *text;
        DriverNotificationType type;
    } types[] = {
        {"standbyConfirmed", DriverNotificationType::standbyConfirmed},
        {"officeBroadcast", DriverNotificationType::officeBroadcast},
        {"shift_cancelled", DriverNotificationType::shiftChanged},
        {"ShiftCancelled", DriverNotificationType::shiftChanged},
        {" shiftCancelled", DriverNotificationType::shiftChanged},
    };
    for (const auto &c : types) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(driverNotificationTypeFromString(QString::fromLatin1(c.text)), c.type);
    }
    for (const char *column : {"id", "company_id", "user_id"}) {
        SCOPED_TRACE(column);
        // The row holds just the three required keys, so the column under test is the only
        // possible cause of a failure. It is first removed and then put back as a number, and both
        // forms must throw.
        Json row{{"id", "n1"}, {"company_id", "c1"}, {"user_id", "u1"}};
        row.erase(column);
        EXPECT_ANY_THROW(SupabaseRowMappers::driverNotificationFromRow(row));
        row[column] = 5;
        EXPECT_ANY_THROW(SupabaseRowMappers::driverNotificationFromRow(row));
    }
}

TEST(DriverNotificationRows, PreferencesTakeTheDefaultsForNullsAndRefuseOtherKinds)
{
    // The columns are present with null values, which is a different input from absent columns.
    // Both must end in the same defaults: changes on, reminders off, 120 minutes of lead.
    const DriverNotificationPreferences nulls
        = SupabaseRowMappers::driverNotificationPreferencesFromRow(
            Json{{"user_id", "u1"},
                 {"company_id", "c1"},
                 {"notify_shift_changes", nullptr},
                 {"notify_shift_reminders", nullptr},
                 {"reminder_lead_minutes", nullptr}});
    EXPECT_EQ(nulls, DriverNotificationPreferences::defaults("u1", "c1"));
    EXPECT_TRUE(nulls.notifyShiftChanges);
    EXPECT_FALSE(nulls.notifyShiftReminders);
    EXPECT_EQ(nulls.reminderLeadMinutes, 120);
    // Null is replaced by a default, but a value of another kind is an error: the text "90" is not
    // converted to the number 90. Each pair overwrites or adds one column in an otherwise valid
    // row.
    for (const auto &[column, value] :
         {std::pair{"notify_shift_changes", Json("yes")},
          std::pair{"reminder_lead_minutes", Json("90")}, std::pair{"user_id", Json(4)}}) {
        SCOPED_TRACE(column);
        Json row{{"user_id", "u1"}, {"company_id", "c1"}};
        row[column] = value;
        EXPECT_THROW(SupabaseRowMappers::driverNotificationPreferencesFromRow(row),
                     platform::TypeError);
    }
}

TEST_F(DriverNotificationRepositoryTest,
       ListsOnlyTheDriversUnreadNotificationsNewestFirstAtMostFifty)
{
    // The driver gets 55 unread rows, at minutes 0 to 54. The read row at 58 and the other
    // driver's row at 59 are newer than all of these, so they would head the list if they were not
    // filtered out. The newest fifty that remain run from "Notice 54" down to "Notice 5".
    Json rows = Json::array();
    for (int minute = 0; minute < 55; ++minute)
        rows.push_back(notification(driver, minute));
    rows.push_back(notification(driver, 58, true));
    rows.push_back(notification(secondDriver, 59));
    seed(QStringLiteral("driver_notifications"), rows);

    const QList<DriverNotification> listed
        = awaitTask(repository->getNotifications(driver.id, 50, true));
    // This check stops the case on a wrong size, because front() and back() below need a list that
    // is not empty.
    ASSERT_EQ(listed.size(), 50);
    EXPECT_EQ(listed.front().title, "Notice 54");
    EXPECT_EQ(listed.back().title, "Notice 5");
    for (const DriverNotification &n : listed) {
        EXPECT_EQ(n.userId, driver.id);
        EXPECT_EQ(n.companyId, companyA);
        EXPECT_FALSE(n.readAt);
        EXPECT_EQ(n.type, DriverNotificationType::shiftAssigned);
    }
}

TEST_F(DriverNotificationRepositoryTest, MarkingReadStampsOnlyTheDriversOwnNotifications)
{
    // The backend assigns the ids, so they are taken from the stored rows that seed returns.
    const QString mine
        = seed(QStringLiteral("driver_notifications"), notification(driver, 1))[0]["id"]
              .get<QString>();
    const QString theirs
        = seed(QStringLiteral("driver_notifications"), notification(secondDriver, 2))[0]["id"]
              .get<QString>();
    const DriverNotification read = awaitTask(repository->markRead(mine));
    EXPECT_EQ(read.id, mine);
    EXPECT_TRUE(read.readAt);
    EXPECT_TRUE(awaitTask(repository->getNotifications(driver.id, 50, true)).isEmpty());
    // The refused call must also leave the row unread. That is checked below by listing it as the
    // driver it belongs to.
    EXPECT_ANY_THROW(awaitTask(repository->markRead(theirs)));
    // Only its driver may read a notification: the second driver looks for theirs.
    signInAs(secondDriver);
    EXPECT_EQ(awaitTask(repository->getNotifications(secondDriver.id, 50, true)).size(), 1);
    signInAs(driver);

    // With a null answer the call has no row to return, and the repository turns that into an
    // error. The expected text is run through the same mapper, so the case holds even if the
    // wording of the mapped sentence changes.
    answer(QStringLiteral("mark_driver_notification_read"), nullptr);
    testsupport::expectStateError(
        [&] { awaitTask(repository->markRead(mine)); },
        SupabaseWriteErrorMapper::map(
            platform::StateError(QStringLiteral("mark_driver_notification_read returned no row")))
            .toStdString()
            .c_str());
}

TEST_F(DriverNotificationRepositoryTest,
       MarkAllReadSendsOnlyTheWorkplaceAndReadsTheCountAsAWholeNumber)
{
    seed(QStringLiteral("driver_notifications"),
         Json::array({notification(driver, 1), notification(driver, 2),
                      notification(driver, 3, true), notification(secondDriver, 4)}));
    // Of the driver's three rows one was read already, so only two are newly marked. The second
    // driver's row is not counted.
    EXPECT_EQ(awaitTask(repository->markAllRead(driver.id)), 2);
    // The driver's id is passed to markAllRead but is not among the parameters sent. The exact
    // comparison would also fail on an extra parameter.
    EXPECT_EQ(lastParams(QStringLiteral("mark_all_driver_notifications_read")),
              (Json{{"p_company_id", companyA}}));
    signInAs(secondDriver);
    EXPECT_EQ(awaitTask(repository->getNotifications(secondDriver.id, 50, true)).size(), 1);
    signInAs(driver);

    // A number is cut to its whole part, so 3.9 gives 3 and is not rounded to 4. Null, text, a
    // list and an object give 0 instead of an error, even where they contain a 3.
    const struct
    {
        Json answer;
        int expected;
    } cases[] = {{3, 3},
                 {3.0, 3},
                 {3.9, 3},
                 {nullptr, 0},
                 {"3", 0},
                 {Json::array({3}), 0},
                 {Json{{"count", 3}}, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer.dump());
        answer(QStringLiteral("mark_all_driver_notifications_read"), c.answer);
        EXPECT_EQ(awaitTask(repository->markAllRead(driver.id)), c.expected);
    }
}

TEST_F(DriverNotificationRepositoryTest,
       ADriverWithoutStoredPreferencesGetsTheDefaultsAndSavingStoresThem)
{
    // Nothing has been stored for this driver yet, so the repository has to supply the defaults
    // itself, filled in with the driver's and the workplace's ids.
    EXPECT_EQ(awaitTask(repository->getPreferences(driver.id)),
              DriverNotificationPreferences::defaults(driver.id, companyA));

    DriverNotificationPreferences wanted
        = DriverNotificationPreferences::defaults(driver.id, companyA);
    wanted.notifyShiftReminders = true;
    wanted.reminderLeadMinutes = 45;
    const DriverNotificationPreferences saved = awaitTask(repository->savePreferences(wanted));
    // The user id held in the preferences is not sent; the parameters name the workplace and the
    // three settings.
    EXPECT_EQ(lastParams(QStringLiteral("update_driver_notification_preferences")),
              (Json{{"p_notify_shift_changes", true},
                    {"p_notify_shift_reminders", true},
                    {"p_reminder_lead_minutes", 45},
                    {"p_company_id", companyA}}));
    EXPECT_TRUE(saved.notifyShiftReminders);
    EXPECT_EQ(saved.reminderLeadMinutes, 45);
    EXPECT_TRUE(saved.updatedAt);
    EXPECT_EQ(awaitTask(repository->getPreferences(driver.id)), saved);

    // When the function answers null, saving still succeeds and returns the wanted preferences
    // with the current time as updatedAt. The clock is fixed so that this stamp can be compared
    // exactly.
    platform::Clock::setFixedNow(platform::DateTime::utc(2026, 12, 15, 9, 30));
    answer(QStringLiteral("update_driver_notification_preferences"), nullptr);
    DriverNotificationPreferences stamped = wanted;
    stamped.updatedAt = platform::DateTime::utc(2026, 12, 15, 9, 30);
    EXPECT_EQ(awaitTask(repository->savePreferences(wanted)), stamped);
}

TEST_F(DriverNotificationRepositoryTest,
       ReminderEvaluationsSendOnlyTheWorkplaceAndRefusalsCarryTheWriteSentence)
{
    awaitTask(repository->evaluateMyShiftReminders());
    EXPECT_EQ(lastParams(QStringLiteral("evaluate_my_shift_reminders")),
              (Json{{"p_company_id", companyA}}));
    awaitTask(repository->evaluateMyCheckOutReminders());
    EXPECT_EQ(lastParams(QStringLiteral("evaluate_my_check_out_reminders")),
              (Json{{"p_company_id", companyA}}));

    signInAs(office); // no driver workplace: the backend refuses
    // Each lambda has its own type, so both are wrapped in std::function to let one list hold
    // them.
    for (const auto &run :
         {std::function<void()>([&] { awaitTask(repository->evaluateMyShiftReminders()); }),
          std::function<void()>([&] { awaitTask(repository->evaluateMyCheckOutReminders()); })})
        testsupport::expectStateError(run, "You do not have permission for this action.");
}

TEST_F(DriverNotificationRepositoryTest, ReadsWithoutAWorkplaceFailBeforeAnyRequest)
{
    // The repository already exists at this point, so this shows that the workplace is looked up
    // at each call. The count of zero requests below shows that the check comes before anything is
    // sent.
    session.membership.reset();
    session.user.reset();
    testsupport::expectStateError(
        [&] { awaitTask(repository->getNotifications(driver.id, 50, true)); },
        "No active workplace selected.");
    testsupport::expectStateError([&] { awaitTask(repository->getPreferences(driver.id)); },
                                  "No active workplace selected.");
    EXPECT_EQ(dataRequests(), 0);
}

TEST_F(DriverNotificationRepositoryTest,
       TheBackendRemindsOnceOfAShiftWithinTheLeadTimeWhenRemindersAreOn)
{
    // Stores an eight-hour shift (480 minutes) for the driver and returns the id the backend gave
    // it.
    const auto shiftAt = [&](const platform::DateTime &start) {
        return seed(QStringLiteral("shifts"),
                    Json{{"company_id", companyA},
                         {"driver_id", driver.id},
                         {"scheduled_start", start.toUtcIsoString()},
                         {"scheduled_end", start.addMinutes(480).toUtcIsoString()}})[0]["id"]
            .get<QString>();
    };
    // Start times are set relative to the present. With the default lead of 120 minutes, the shift
    // 30 minutes ahead is due for a reminder and the one 300 minutes ahead is not.
    const platform::DateTime now = platform::DateTime::nowUtc();
    const QString soon = shiftAt(now.addMinutes(30));
    shiftAt(now.addMinutes(300));
    awaitTask(repository->evaluateMyShiftReminders());
    EXPECT_TRUE(
        backend().rows(QStringLiteral("driver_notifications")).isEmpty()); // reminders are off

    DriverNotificationPreferences on = DriverNotificationPreferences::defaults(driver.id, companyA);
    on.notifyShiftReminders = true;
    awaitTask(repository->savePreferences(on));
    // The evaluation runs twice on purpose: the second run meets a shift that has been reminded of
    // already and must not add another notification.
    awaitTask(repository->evaluateMyShiftReminders());
    awaitTask(repository->evaluateMyShiftReminders());
    const QList<DriverNotification> listed
        = awaitTask(repository->getNotifications(driver.id, 50, true));
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.front().type, DriverNotificationType::shiftReminder);
    EXPECT_EQ(listed.front().shiftId, soon);
}
