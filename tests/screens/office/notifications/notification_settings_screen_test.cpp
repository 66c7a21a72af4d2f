/*
 * Drives the office notification settings page through its widgets and checks what it shows
 * against what the local backend received or stored. A test installs any special backend answers,
 * calls open(), types and clicks through the fixture, and pumps the event loop until a condition
 * holds before it reads labels. Tests that follow a test notification create ManualTimers before
 * open(), so the waits between status reads pass only as advanceUntil moves manual time on. Stored
 * values are read back through stored(), a separate load, and not from the page's own fields.
 */
#include "screens/office/settings/office_notification_settings_screen.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <gtest/gtest.h>

#include "comms/office_broadcast_service.h"
#include "notification_pages_fixture.h"
#include "platform/async/detached.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "widgets/office_busy_button.h"

namespace notification_settings_screen_test {

using namespace std::chrono_literals;
using testsupport::awaitTask;
using testsupport::pumpUntil;

// Widgets are looked up by object name at each use and no pointers to them are kept, so nothing
// goes stale if the page replaces them. The finders return null when the page is gone or the
// widget does not exist; tests dereference the result directly, so open() has to come first.
class NotificationSettingsScreenTest : public testsupport::NotificationPagesFixture
{
protected:
    // Opens the page and waits for its form.
    void open()
    {
        // The host window is the page's parent and so its owner; no test deletes the page except
        // through leave().
        page = new OfficeNotificationSettingsScreen(host());
        place(page);
        ASSERT_TRUE(pumpUntil([this] { return edit("graceEdit") != nullptr; }));
        // The push question is answered once per visit; the form is steady after it.
        ASSERT_TRUE(pumpUntil([this] { return page->pushAvailabilityKnown(); }));
        // Widgets laid into a shown page are shown on the next turn of the event loop.
        testsupport::drainEvents();
    }

    // Null until the form has been built, which is the condition open() waits on with "graceEdit".
    // It is also null for a plain-text field, and the invalid-form test uses that to tell the two
    // kinds of field apart.
    QLineEdit *edit(const char *name) const
    {
        return page ? page->findChild<QLineEdit *>(QLatin1String(name)) : nullptr;
    }
    QPlainTextEdit *lines(const char *name) const
    {
        return page ? page->findChild<QPlainTextEdit *>(QLatin1String(name)) : nullptr;
    }
    QCheckBox *box(const char *name) const
    {
        return page ? page->findChild<QCheckBox *>(QLatin1String(name)) : nullptr;
    }
    OfficeBusyButton *button(const char *name) const
    {
        return page ? page->findChild<OfficeBusyButton *>(QLatin1String(name)) : nullptr;
    }
    QLabel *label(const char *name) const
    {
        return page ? page->findChild<QLabel *>(QLatin1String(name)) : nullptr;
    }
    // What the channel's status line shows: "Queued", "Sent: detail", or empty when none.
    QString statusLine(const char *channel) const
    {
        // The holder's name is built from the channel: "Sms" gives "testSmsStatusHolder". The
        // label names inside are the same for each channel, so they are searched for under the
        // holder and not under the page.
        const QWidget *holder = page->findChild<QWidget *>(
            QStringLiteral("test%1StatusHolder").arg(QLatin1String(channel)));
        // A hidden holder counts as no status, so text left in its labels is not reported.
        if (!holder || !holder->isVisible())
            return QString();
        const QLabel *title = holder->findChild<QLabel *>(QStringLiteral("testStatusTitleLabel"));
        const QLabel *detail = holder->findChild<QLabel *>(QStringLiteral("testStatusDetailLabel"));
        if (!title)
            return QString();
        // Without a detail label the title stands alone, as in "Queued"; with one the two are
        // joined, as in "Failed: Test notification failed."
        return detail ? title->text() + QStringLiteral(": ") + detail->text() : title->text();
    }
    QString errorText() const
    {
        // A label that exists but is hidden reads as no error, so tests can wait for this to
        // become non-empty.
        const QLabel *error = label("notificationSettingsErrorLabel");
        return error && error->isVisible() ? error->text() : QString();
    }

    // Loads through a new service, so the result shows what the backend holds and not what the
    // page remembers. Any request it makes lands in the same log as the page's, so mind the order
    // when a test also checks the log.
    OfficeNotificationSettings stored()
    {
        OfficeNotificationSettingsService service;
        return awaitTask(service.load());
    }

    // The office member's role in the backend (the session still says office).
    void setOfficeRoleInBackend(const char *role)
    {
        // The table is emptied and filled again with all its rows, changed or not, so that the
        // other members keep their memberships.
        QList<Json> rows = backend().rows(QStringLiteral("company_memberships"));
        Json all = Json::array();
        for (Json &row : rows) {
            if (platform::json::stringAt(row, "user_id") == office)
                row["role"] = role;
            all.push_back(row);
        }
        backend().clearTable(QStringLiteral("company_memberships"));
        backend().insertRows(QStringLiteral("company_memberships"), all);
    }

    // get_test_notification_status answers "sent" on the given read of each outbox entry,
    // "queued" before it.
    void sentOnRead(int read)
    {
        // The counts are shared with the registered handler, which runs long after this method has
        // returned.
        auto reads = std::make_shared<QHash<QString, int>>();
        backend().registerRpc(
            QStringLiteral("get_test_notification_status"),
            [reads, read](const localbackend::RpcCall &call) {
                const QString id = platform::json::stringAt(call.params, "p_outbox_id");
                // A new id starts at 0, so its first read counts as 1. With read = 3 the answers
                // are queued, queued, sent, and any later read would say sent too.
                const int count = ++(*reads)[id];
                return Json{{"status", count >= read ? "sent" : "queued"}, {"outbox_id", id}};
            });
    }

    // Turns null when the page is deleted, so the finders are still callable after leave().
    QPointer<OfficeNotificationSettingsScreen> page;
};

// The defaults pinned here are the ground other tests stand on: the grace period of 10 is what an
// unreadable entry falls back to, and stage 2's delay of 10 is what makes a stage 1 delay of 15
// invalid.
TEST_F(NotificationSettingsScreenTest, ACompanyWithoutStoredSettingsOpensWithTheDefaults)
{
    open();
    EXPECT_EQ(edit("graceEdit")->text(), "10");
    EXPECT_EQ(edit("stage1DelayEdit")->text(), "0");
    EXPECT_EQ(edit("stage2DelayEdit")->text(), "10");
    EXPECT_EQ(edit("stage3DelayEdit")->text(), "20");
    const struct
    {
        const char *box;
        bool ticked;
    } ticks[] = {
        {"stage1PushCheckBox", true},  {"stage1EmailCheckBox", true}, {"stage1SmsCheckBox", false},
        {"stage2PushCheckBox", true},  {"stage2EmailCheckBox", true}, {"stage2SmsCheckBox", false},
        {"stage3PushCheckBox", false}, {"stage3EmailCheckBox", true}, {"stage3SmsCheckBox", false}};
    for (const auto &tick : ticks)
        EXPECT_EQ(box(tick.box)->isChecked(), tick.ticked) << tick.box;
    EXPECT_TRUE(edit("officeEmailEdit")->text().isEmpty());
    EXPECT_TRUE(edit("officeMobileEdit")->text().isEmpty());
    EXPECT_TRUE(lines("additionalEmailsEdit")->toPlainText().isEmpty());
    EXPECT_TRUE(lines("additionalMobilesEdit")->toPlainText().isEmpty());

    // Olive has no phone registered for push here, and no contacts are typed yet.
    const struct
    {
        const char *button;
        const char *hint;
        const char *text;
    } controls[] = {
        {"testPushButton", "testPushHintLabel", "Enable push notifications on this device first."},
        {"testSmsButton", "testSmsHintLabel", "Add and save an office mobile number first."},
        {"testEmailButton", "testEmailHintLabel", "Add and save an office email address first."},
    };
    // Each button is checked together with its hint, so a button that is off without a visible
    // reason fails too.
    for (const auto &control : controls) {
        SCOPED_TRACE(control.button);
        EXPECT_FALSE(button(control.button)->isEnabled());
        EXPECT_TRUE(label(control.hint)->isVisible());
        EXPECT_EQ(label(control.hint)->text(), control.text);
    }
}

// Mixes an entry that is no number, a valid number and text with stray spaces, then compares the
// page and the store after one save.
TEST_F(NotificationSettingsScreenTest, SaveStoresTheFormAndShowsTheStoredValuesNormalised)
{
    open();
    // "soon" cannot be read as a number; the save still goes through, with 10 both in the field
    // and in the store.
    typeInto(edit("graceEdit"), QStringLiteral("soon"));
    typeInto(edit("stage3DelayEdit"), QStringLiteral("25"));
    typeInto(edit("officeEmailEdit"), QStringLiteral("  desk@alpha.example "));
    // Three lines are typed, one of them blank and one padded; two clean addresses come out.
    typeInto(lines("additionalEmailsEdit"),
             QStringLiteral("a@alpha.example\n\n  b@alpha.example  "));
    click(box("stage3SmsCheckBox"));
    click(button("saveSettingsButton"));
    // The message marks the end of the save, so the fields read below already hold the stored
    // values.
    ASSERT_TRUE(pumpUntil([this] { return shownMessage() == "Notification settings saved."; }));

    EXPECT_EQ(edit("graceEdit")->text(), "10");
    EXPECT_EQ(edit("officeEmailEdit")->text(), "desk@alpha.example");
    EXPECT_EQ(lines("additionalEmailsEdit")->toPlainText(), "a@alpha.example\nb@alpha.example");
    EXPECT_TRUE(button("saveSettingsButton")->isEnabled());
    EXPECT_EQ(errorText(), QString());

    const OfficeNotificationSettings saved = stored();
    EXPECT_EQ(saved.gracePeriodMinutes, 10);
    // 25 is the typed delay and false is the push box left unticked; the two trues are email,
    // ticked by default, and SMS, ticked by the click above.
    EXPECT_EQ(saved.stage3, (MissedAttendanceStageSettings{25, false, true, true}));
    EXPECT_EQ(saved.officeEmail, "desk@alpha.example");
    // A field left empty is stored as no value, not as an empty string.
    EXPECT_FALSE(saved.officeMobile.has_value());
    EXPECT_EQ(saved.additionalEmails, (QStringList{"a@alpha.example", "b@alpha.example"}));
}

TEST_F(NotificationSettingsScreenTest, AnInvalidFormShowsItsSentenceAtTheFootAndStoresNothing)
{
    open();
    // Stage 1 at 15 lies after stage 2's default of 10, which breaks the order of the stages. The
    // mobile is eleven characters long but has only six digits, and its sentence quotes it with
    // the spaces as typed.
    const struct
    {
        const char *name;
        const char *field;
        const char *text;
        const char *sentence;
    } cases[] = {
        {"negative grace", "graceEdit", "-5", "Grace period cannot be negative."},
        {"stage 2 before stage 1", "stage1DelayEdit", "15",
         "Stage 2 delay cannot occur before the previous stage."},
        {"six digits with spaces", "additionalMobilesEdit", "1 2 3 4 5 6",
         "Additional mobile \"1 2 3 4 5 6\" is not valid."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget *field = page->findChild<QWidget *>(QLatin1String(c.field));
        // For the plain-text field edit() is null and this stays empty, which is also what that
        // field holds when the page opens.
        const QString before = edit(c.field) ? edit(c.field)->text() : QString();
        typeInto(field, QString::fromUtf8(c.text));
        // Clears away the requests of opening the page and of earlier cases, so nothingSent()
        // speaks for this click alone.
        backend().clearRequestLog();
        click(button("saveSettingsButton"));
        ASSERT_TRUE(pumpUntil([&] { return !errorText().isEmpty(); }));
        EXPECT_EQ(errorText(), c.sentence);
        EXPECT_TRUE(nothingSent());
        // The typed text stays for the user to correct.
        EXPECT_EQ(edit(c.field) ? edit(c.field)->text() : lines(c.field)->toPlainText(),
                  QString::fromUtf8(c.text));
        // All cases share one page; putting the old value back leaves the next case with only its
        // own mistake.
        typeInto(field, before);
    }
}

TEST_F(NotificationSettingsScreenTest, ABackendRefusalShowsItsSentenceAndSaveCanBeTriedAgain)
{
    open();
    // Changed after the page is open, so the form still offers Save and the refusal has to come
    // from the backend.
    setOfficeRoleInBackend("driver");
    typeInto(edit("graceEdit"), QStringLiteral("15"));
    click(button("saveSettingsButton"));
    ASSERT_TRUE(pumpUntil([this] { return !errorText().isEmpty(); }));
    // The user should read a sentence, not the name of the error type underneath.
    EXPECT_FALSE(errorText().contains(QLatin1String("Postgrest")));
    EXPECT_TRUE(button("saveSettingsButton")->isEnabled());
    EXPECT_EQ(edit("graceEdit")->text(), "15");
    EXPECT_EQ(stored().gracePeriodMinutes, 10);

    // The second press comes without retyping: the 15 still in the field is what gets stored.
    setOfficeRoleInBackend("office");
    click(button("saveSettingsButton"));
    ASSERT_TRUE(pumpUntil([this] { return shownMessage() == "Notification settings saved."; }));
    EXPECT_EQ(errorText(), QString());
    EXPECT_EQ(stored().gracePeriodMinutes, 15);
}

TEST_F(NotificationSettingsScreenTest,
       ATypedMobileEnablesSmsWhoseTestStoresItFirstThenIsFollowedToSent)
{
    // Must exist before the page starts following the test, so that the waits between reads run on
    // manual time.
    testsupport::ManualTimers manual;
    sentOnRead(3);
    open();
    ASSERT_FALSE(button("testSmsButton")->isEnabled());
    // Typing is enough to enable the button; nothing has been saved yet, so pressing it has to
    // store the number first.
    typeInto(edit("officeMobileEdit"), QStringLiteral("07700 900123"));
    EXPECT_TRUE(button("testSmsButton")->isEnabled());
    EXPECT_FALSE(label("testSmsHintLabel")->isVisible());
    backend().clearRequestLog();

    click(button("testSmsButton"));
    ASSERT_TRUE(pumpUntil([this] { return shownMessage() == "Test notification queued."; }));
    EXPECT_EQ(statusLine("Sms"), "Queued");
    EXPECT_EQ(stored().officeMobile, "07700 900123");
    // Starts at the click, as the log was cleared just before it. stored() has run by now, but
    // indexOf takes the first match, and a store that came only after the request would fail the
    // order check.
    const QStringList trail = requestTrail();
    const qsizetype storedAt = trail.indexOf(QStringLiteral("office_notification_settings"));
    const qsizetype requestedAt = trail.indexOf(QStringLiteral("rpc/request_test_notification"));
    // indexOf gives -1 for a missing entry, and -1 would pass the "less than" check below, so
    // presence is checked first.
    ASSERT_GE(storedAt, 0);
    EXPECT_LT(storedAt, requestedAt);
    EXPECT_EQ(sentOnceTo(QStringLiteral("request_test_notification")),
              (Json{{"p_channel", "sms"}, {"p_company_id", testsupport::kCompany}}));

    // The reads answer queued, queued, sent, so the line changes on the third.
    ASSERT_TRUE(advanceUntil(
        manual, [this] { return statusLine("Sms").startsWith(QLatin1String("Sent")); }));
    EXPECT_EQ(callsOf(QStringLiteral("get_test_notification_status")), 3);
    EXPECT_EQ(statusLine("Sms"), "Sent: The provider accepted the test notification.");
    // Expected to run out: six more seconds of manual time bring no fourth read, so "sent" ends
    // the following.
    EXPECT_FALSE(advanceUntil(
        manual, [this] { return callsOf(QStringLiteral("get_test_notification_status")) > 3; },
        6s));
}

TEST_F(NotificationSettingsScreenTest, ARefusalWithoutAMessageIsMarkedFailedInRed)
{
    // The reply has no message, so the sentence shown must be the page's own fallback.
    answer(QStringLiteral("request_test_notification"), Json{{"accepted", false}});
    open();
    typeInto(edit("officeEmailEdit"), QStringLiteral("desk@alpha.example"));
    click(button("testEmailButton"));
    ASSERT_TRUE(pumpUntil([this] { return !statusLine("Email").isEmpty(); }));
    EXPECT_EQ(statusLine("Email"), "Failed: Test notification failed.");
    EXPECT_EQ(shownMessage(), "Test notification failed.");
    EXPECT_TRUE(messageIsError());
    // A refused test belongs to its channel's line and the transient message; the error at the
    // foot of the form stays empty.
    EXPECT_EQ(errorText(), QString());
    EXPECT_TRUE(button("testEmailButton")->isEnabled());
    // With the request refused there is no queued entry to follow.
    EXPECT_EQ(callsOf(QStringLiteral("get_test_notification_status")), 0);
}

TEST_F(NotificationSettingsScreenTest, AnInvalidFormStopsATestBeforeAnythingIsStoredOrSent)
{
    open();
    // This address is valid and enables the button; the mistake sits in another field, which shows
    // that the whole form is checked before a test.
    typeInto(edit("officeEmailEdit"), QStringLiteral("desk@alpha.example"));
    typeInto(lines("additionalEmailsEdit"), QStringLiteral("ops@alpha"));
    backend().clearRequestLog();
    click(button("testEmailButton"));
    ASSERT_TRUE(pumpUntil([this] { return !errorText().isEmpty(); }));
    EXPECT_EQ(errorText(), "Additional email \"ops@alpha\" is not valid.");
    EXPECT_EQ(statusLine("Email"), QString());
    EXPECT_TRUE(nothingSent());
}

TEST_F(NotificationSettingsScreenTest, ASecondPressClearsTheLineAndTheFirstTestsStatusesNeverShow)
{
    testsupport::ManualTimers manual;
    // The first test's entry would read as sent; the second's stays queued.
    int requests = 0;
    backend().registerRpc(QStringLiteral("request_test_notification"),
                          [&requests](const localbackend::RpcCall &) {
                              ++requests;
                              // The first press gets the entry "first" and any later one "second",
                              // so each status read can be traced to its press.
                              return Json{{"accepted", true},
                                          {"channel", "sms"},
                                          {"message", "Queued."},
                                          {"outbox_id", requests == 1 ? "first" : "second"}};
                          });
    backend().registerRpc(
        QStringLiteral("get_test_notification_status"), [](const localbackend::RpcCall &call) {
            const bool first = platform::json::stringAt(call.params, "p_outbox_id") == "first";
            return Json{{"status", first ? "sent" : "queued"}};
        });
    open();
    typeInto(edit("officeMobileEdit"), QStringLiteral("07700 900123"));
    click(button("testSmsButton"));
    ASSERT_TRUE(pumpUntil([this] { return statusLine("Sms") == "Queued"; }));
    // A disabled button ignores clicks, so the second press has to wait for this. Manual time has
    // not moved yet, so the first test's status reads are still to come when the second press
    // replaces them.
    ASSERT_TRUE(pumpUntil([this] { return button("testSmsButton")->isEnabled(); }));

    click(button("testSmsButton"));
    // While the second test is stored and requested the line is empty.
    EXPECT_EQ(statusLine("Sms"), QString());
    ASSERT_TRUE(pumpUntil([&] { return requests == 2 && statusLine("Sms") == "Queued"; }));
    // Three reads give a follower left over from the first press time to show itself, either in
    // the line or in the ids checked below.
    ASSERT_TRUE(advanceUntil(
        manual, [this] { return callsOf(QStringLiteral("get_test_notification_status")) == 3; }));
    testsupport::drainEvents();
    EXPECT_EQ(statusLine("Sms"), "Queued");
    for (const Json &params : sentTo(QStringLiteral("get_test_notification_status")))
        EXPECT_EQ(platform::json::stringAt(params, "p_outbox_id"), "second");
}

TEST_F(NotificationSettingsScreenTest, LeavingThePageStopsTheStatusReads)
{
    testsupport::ManualTimers manual;
    // A hundred reads are far more than this test reaches, so the status stays queued and only
    // leaving the page can end the reads.
    sentOnRead(100);
    open();
    typeInto(edit("officeMobileEdit"), QStringLiteral("07700 900123"));
    click(button("testSmsButton"));
    ASSERT_TRUE(pumpUntil([this] { return statusLine("Sms") == "Queued"; }));
    ASSERT_TRUE(advanceUntil(
        manual, [this] { return callsOf(QStringLiteral("get_test_notification_status")) == 1; }));

    leave(page);
    // Runs out without a second read, although the entry never got past queued.
    EXPECT_FALSE(advanceUntil(
        manual, [this] { return callsOf(QStringLiteral("get_test_notification_status")) > 1; },
        6s));
}

TEST_F(NotificationSettingsScreenTest, AFailedStatusReadEndsTheFollowingAndReachesTheHandler)
{
    testsupport::ManualTimers manual;
    auto escaped = std::make_shared<QStringList>();
    // Puts the handler back on every way out, including an early return from a failed ASSERT. The
    // handler is set through a free function and not on the fixture, so it would otherwise stay
    // set for later tests.
    const struct HandlerGuard
    {
        ~HandlerGuard() { platform::setDetachedFailureHandler({}); }
    } guard;
    platform::setDetachedFailureHandler(
        [escaped](std::exception_ptr, const QString &context) { escaped->append(context); });
    refuse(QStringLiteral("get_test_notification_status"), QStringLiteral("boom"),
           QStringLiteral("XX000"));
    open();
    typeInto(edit("officeMobileEdit"), QStringLiteral("07700 900123"));
    click(button("testSmsButton"));
    ASSERT_TRUE(pumpUntil([this] { return statusLine("Sms") == "Queued"; }));
    // The failed read shows nothing on the page; the handler's record is the only sign that it
    // happened.
    ASSERT_TRUE(advanceUntil(manual, [&] { return !escaped->isEmpty(); }));
    EXPECT_EQ(*escaped, (QStringList{"notification test status"}));
    // No further read follows the failure, so it is not retried, and the line keeps the last
    // status it showed.
    EXPECT_FALSE(advanceUntil(
        manual, [this] { return callsOf(QStringLiteral("get_test_notification_status")) > 1; },
        6s));
    EXPECT_EQ(statusLine("Sms"), "Queued");
}

} // namespace notification_settings_screen_test
