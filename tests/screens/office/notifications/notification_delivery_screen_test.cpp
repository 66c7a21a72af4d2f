/*
 * Drives the office page for push deliveries through its widgets and checks the texts it shows and
 * the function calls it sends. A test first seeds rows or scripts refusals, then calls open(),
 * which builds the page, places it in the fixture's host and waits for the list to leave its
 * loading text. After that, widgets are found by object name, and messages are read from the
 * host's snack bar. Questions go to the scripted dialogs object, so an answer is set before the
 * click that raises the question.
 */
#include "screens/office/settings/office_notification_delivery_screen.h"

#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "notification_pages_fixture.h"
#include "platform/ui/transient_message.h"
#include "support/manual_time.h"
#include "support/scripted_dialogs.h"
#include "widgets/async_state_card.h"
#include "widgets/office_busy_button.h"

namespace notification_delivery_screen_test {

using testsupport::pumpUntil;

class NotificationDeliveryScreenTest : public testsupport::NotificationPagesFixture
{
protected:
    // The member list the user choice reads.
    void seedWorkplace() override
    {
        // Name and role together make the labels that choose() looks for: "Amy Driver" with
        // "driver" is listed as "Amy Driver (driver)".
        const struct
        {
            const QString &id;
            const char *role;
            const char *name;
        } members[] = {{office, "office", "Olive Office"},
                       {amy, "driver", "Amy Driver"},
                       {ben, "driver", "Ben Driver"},
                       {cal, "driver", "Cal Driver"}};
        for (const auto &member : members) {
            seed(QStringLiteral("company_user_profiles"),
                 Json{{"user_id", member.id},
                      {"company_id", testsupport::kCompany},
                      {"role", member.role},
                      {"display_name", member.name}});
        }
    }

    // Opens the page and waits for the list and the user choice.
    void open()
    {
        OfficeNotificationDeliveryScreen::Options options;
        options.dialogs = &dialogs;
        page = new OfficeNotificationDeliveryScreen(options, host());
        place(page);
        // A failure text ends this wait as well as a list does, so open() also serves the tests of
        // a refused list. A failed ASSERT here returns from open() alone; the calling test carries
        // on.
        ASSERT_TRUE(pumpUntil([this] { return !listCardMessage().startsWith("Loading"); }));
        // Widgets laid into a shown page are shown on the next turn of the event loop.
        testsupport::drainEvents();
    }

    // The list's state card message, or "list" when the deliveries are shown.
    QString listCardMessage() const
    {
        // The section is looked for before the card, so once deliveries are shown no card text can
        // hide them. The column is used unchecked and must exist as soon as the page is built.
        const QWidget *column = page->findChild<QWidget *>(QStringLiteral("diagnosticsColumn"));
        if (column->findChild<QWidget *>(QStringLiteral("recentDeliveriesSection")))
            return QStringLiteral("list");
        const auto *card = column->findChild<AsyncStateCard *>();
        return card ? card->message() : QString();
    }

    // Gives null when no busy button has that name; click() turns that into a failed assertion,
    // while direct uses such as isEnabled() need the button to exist.
    OfficeBusyButton *button(const char *name) const
    {
        return page->findChild<OfficeBusyButton *>(QLatin1String(name));
    }

    // Chooses the user in the drop-down list with the keyboard, as a person would.
    void choose(const QString &label)
    {
        auto *combo = page->findChild<QComboBox *>(QStringLiteral("testPushUserCombo"));
        ASSERT_TRUE(pumpUntil([combo] { return combo->count() > 0; }));
        ASSERT_GE(combo->findText(label), 0) << label.toStdString();
        combo->setFocus();
        // The step limit makes a label that cannot be reached fail the check below instead of
        // looping forever. Down moves towards the end of the list, so the label must not lie above
        // the current entry.
        for (int step = 0; step <= combo->count() && combo->currentText() != label; ++step)
            QTest::keyClick(combo, Qt::Key_Down);
        ASSERT_EQ(combo->currentText(), label);
    }

    // The error is a Json value so that a row can hold either an empty text or a null. The channel
    // and the attempt count are fixed, which is where "push" and "attempts 2" in the expected
    // texts come from.
    void seedOutbox(const char *title, const char *status, const Json &lastError,
                    const QString &recipient)
    {
        seed(QStringLiteral("notification_outbox"),
             Json{{"company_id", testsupport::kCompany},
                  {"recipient_user_id", recipient},
                  {"channel", "push"},
                  {"title", title},
                  {"status", status},
                  {"attempt_count", 2},
                  {"last_error", lastError}});
    }

    // The page keeps a pointer to this object. That holds to the end because TearDown deletes the
    // host, and the page with it, before the members of the test are destroyed.
    testsupport::ScriptedDialogs dialogs;
    QPointer<OfficeNotificationDeliveryScreen> page;
};

TEST_F(NotificationDeliveryScreenTest, AWorkplaceWithoutDeliveriesShowsTheEmptyCardWithoutRefresh)
{
    open();
    EXPECT_EQ(listCardMessage(), "No recent push delivery records for this company.");
    // findChild also finds hidden widgets, so null means the button was not built at all.
    EXPECT_EQ(page->findChild<QToolButton *>(QStringLiteral("refreshDiagnosticsButton")), nullptr);
}

TEST_F(NotificationDeliveryScreenTest, EachDeliveryShowsItsStatusItsErrorAndWhetherItAwaitsDelivery)
{
    // Three rows differ in status, error and token. Only Ben gets a device token, so his row alone
    // should report an active one.
    seedOutbox("Shift reminder", "failed", "Device token expired", amy);
    seed(QStringLiteral("device_tokens"),
         Json{{"company_id", testsupport::kCompany},
              {"user_id", ben},
              {"token", "tok-ben"},
              {"platform", "android"},
              {"is_active", true}});
    seedOutbox("Rota published", "sent", "", ben);
    seedOutbox("Odd one", "bounced", nullptr, cal);
    open();
    ASSERT_EQ(listCardMessage(), "list");
    EXPECT_NE(page->findChild<QToolButton *>(QStringLiteral("refreshDiagnosticsButton")), nullptr);

    struct Shown
    {
        QString title;
        QString status;
        QString error;
        QString token;
        QString mark;
        bool amber = false;
    };
    // Keyed by title, so the checks do not depend on the order of the rows. Titles must differ: a
    // repeated one would replace the earlier entry and the size check would fail.
    QHash<QString, Shown> rows;
    for (const QWidget *row : page->findChildren<QWidget *>(QStringLiteral("diagnosticRow"))) {
        Shown shown;
        shown.title = row->findChild<QLabel *>(QStringLiteral("diagnosticTitleLabel"))->text();
        shown.status = row->findChild<QLabel *>(QStringLiteral("diagnosticStatusLabel"))->text();
        // The error label is the one label a row may lack; the error then stays an empty string,
        // which is equal to the text of an empty label.
        if (const auto *error = row->findChild<QLabel *>(QStringLiteral("diagnosticErrorLabel")))
            shown.error = error->text();
        shown.token = row->findChild<QLabel *>(QStringLiteral("diagnosticTokenLabel"))->text();
        const auto *mark = row->findChild<QLabel *>(QStringLiteral("diagnosticMarkLabel"));
        shown.mark = mark->text();
        // The colour is matched as text in the style sheet, so writing the same amber in another
        // notation would fail this check.
        shown.amber = mark->styleSheet().contains(QLatin1String("#f59e0b"));
        rows.insert(shown.title, shown);
    }
    ASSERT_EQ(rows.size(), 3);
    const Shown failed = rows.value(QStringLiteral("Shift reminder"));
    EXPECT_EQ(failed.status, "failed · push · attempts 2");
    EXPECT_EQ(failed.error, "Device token expired");
    EXPECT_EQ(failed.token, "No active token");
    EXPECT_EQ(failed.mark, "schedule");
    EXPECT_TRUE(failed.amber);
    const Shown sent = rows.value(QStringLiteral("Rota published"));
    EXPECT_EQ(sent.error, QString());
    EXPECT_EQ(sent.token, "Active token present");
    EXPECT_EQ(sent.mark, "check_circle");
    EXPECT_FALSE(sent.amber);
    const Shown odd = rows.value(QStringLiteral("Odd one"));
    // A status such as "bounced" gets the same mark as "sent", without amber.
    EXPECT_EQ(odd.mark, "check_circle");
    EXPECT_FALSE(odd.amber);
}

TEST_F(NotificationDeliveryScreenTest, AStatusAndChannelHoldingPercentSignsAreShownAsStored)
{
    // The stored values look like QString::arg markers. Filling "%1 · %2 · attempts %3" with one
    // arg() call per value would go wrong: after status and channel the text is "held %3 · push %1
    // · attempts %3", and the count would then replace the lowest marker, giving "push 2" and
    // leaving "attempts %3".
    seed(QStringLiteral("notification_outbox"),
         Json{{"company_id", testsupport::kCompany},
              {"recipient_user_id", amy},
              {"channel", "push %1"},
              {"title", "Shift reminder"},
              {"status", "held %3"},
              {"attempt_count", 2}});
    open();
    ASSERT_EQ(listCardMessage(), "list");
    const auto *status = page->findChild<QLabel *>(QStringLiteral("diagnosticStatusLabel"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), "held %3 · push %1 · attempts 2");
}

TEST_F(NotificationDeliveryScreenTest, APushToAUserNeedsAChoiceAndAConfirmation)
{
    open();
    // Opening the page sends requests of its own; clearing the log leaves those made by the
    // clicks.
    backend().clearRequestLog();
    // No one chosen: a message, and no question asked.
    click(button("testPushToUserButton"));
    ASSERT_TRUE(pumpUntil([this] { return shownMessage() == "Select a user to test."; }));
    EXPECT_TRUE(dialogs.questions().isEmpty());
    EXPECT_EQ(callsOf(QStringLiteral("request_test_push_for_user")), 0);

    choose(QStringLiteral("Amy Driver (driver)"));
    dialogs.answer(QStringLiteral("Cancel"));
    click(button("testPushToUserButton"));
    ASSERT_TRUE(pumpUntil([this] { return dialogs.questions().size() == 1; }));
    // Gives the page a turn to act on the answer, so that the count of zero below is not taken too
    // early.
    testsupport::drainEvents();
    EXPECT_EQ(dialogs.questions().front().title, "Send test push?");
    EXPECT_EQ(dialogs.questions().front().text,
              "Queue a labelled test push notification for Amy Driver?");
    EXPECT_EQ(callsOf(QStringLiteral("request_test_push_for_user")), 0);
    EXPECT_TRUE(button("testPushToUserButton")->isEnabled());

    dialogs.answer(QStringLiteral("Send test"));
    click(button("testPushToUserButton"));
    ASSERT_TRUE(pumpUntil([this] { return shownMessage() == "Test push queued for Amy Driver."; }));
    // The whole argument object is compared, so an extra or missing key fails too. One call in
    // total also shows that the cancelled round sent nothing later.
    EXPECT_EQ(sentOnceTo(QStringLiteral("request_test_push_for_user")),
              (Json{{"p_target_user_id", amy}, {"p_company_id", testsupport::kCompany}}));
    // The reply reloads the list, which now holds the queued test; the choice survives. The list
    // shows before the reload too, so the check waits for the reload to have ended.
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    ASSERT_TRUE(pumpUntil([this] { return listCardMessage() == "list"; }));
    EXPECT_EQ(page->findChild<QComboBox *>(QStringLiteral("testPushUserCombo"))->currentText(),
              "Amy Driver (driver)");
    EXPECT_TRUE(button("testPushToUserButton")->isEnabled());
}

TEST_F(NotificationDeliveryScreenTest, TheShiftReminderEvaluationNamesAUserOnlyWhenOneIsChosen)
{
    open();
    backend().clearRequestLog();
    click(button("evaluateShiftRemindersButton"));
    ASSERT_TRUE(pumpUntil([this] { return shownMessage().startsWith("Shift reminders"); }));
    // The message can appear while the button is still busy, and a click on a disabled button does
    // nothing.
    ASSERT_TRUE(pumpUntil([this] { return button("evaluateShiftRemindersButton")->isEnabled(); }));

    choose(QStringLiteral("Ben Driver (driver)"));
    click(button("evaluateShiftRemindersButton"));
    // Waits for the second call and not for a message, because the first round's message may still
    // be showing and would end the wait at once.
    ASSERT_TRUE(pumpUntil([this] {
        return sentTo(QStringLiteral("request_test_evaluate_shift_reminders")).size() == 2;
    }));
    const QList<Json> sent = sentTo(QStringLiteral("request_test_evaluate_shift_reminders"));
    // With no user chosen the target key is left out altogether, not sent as null.
    EXPECT_EQ(sent.at(0), (Json{{"p_company_id", testsupport::kCompany}}));
    EXPECT_EQ(sent.at(1),
              (Json{{"p_target_user_id", ben}, {"p_company_id", testsupport::kCompany}}));
}

TEST_F(NotificationDeliveryScreenTest, RepliesAreShownAsTheyComeAndOneWithoutAMessageAsFailed)
{
    open();
    // A null reply means none is scripted and the backend answers by itself; the function name is
    // then unread. The same reply, accepted without a message, is expected to read as failed for
    // shift reminders but as created for the in-app button.
    const struct
    {
        const char *button;
        const char *function;
        Json reply;
        const char *message;
    } cases[] = {
        {"testInAppButton", "request_test_in_app_notification", Json(),
         "Test in-app notification created."},
        {"testPushToMeButton", "", Json(), "No phone with notifications is registered."},
        {"evaluateShiftRemindersButton", "request_test_evaluate_shift_reminders",
         Json{{"accepted", true}}, "Test notification failed."},
        {"testPushToMeButton", "request_test_notification", Json{{"accepted", false}},
         "Test notification failed."},
        {"testInAppButton", "request_test_in_app_notification", Json{{"accepted", true}},
         "Test in-app notification created."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.message);
        if (!c.reply.is_null())
            answer(QString::fromLatin1(c.function), c.reply);
        ASSERT_TRUE(pumpUntil([&] { return button(c.button)->isEnabled(); }));
        // Blanks the previous text. The third and fourth cases expect the same message, so without
        // this the fourth wait would pass on the third's result.
        platform::ui::showTransientMessage(host(), QString());
        click(button(c.button));
        ASSERT_TRUE(pumpUntil([&] { return shownMessage() == c.message; }));
    }
}

TEST_F(NotificationDeliveryScreenTest, AFailedListShowsItsTextAndTheActionsStayUsable)
{
    // Has to come before open(), which asks for the list.
    refuse(QStringLiteral("list_notification_delivery_diagnostics"), QStringLiteral("boom"),
           QStringLiteral("XX000"));
    open();
    EXPECT_TRUE(listCardMessage().startsWith("Unable to load diagnostics: "));
    EXPECT_TRUE(listCardMessage().contains(QLatin1String("boom")));
    click(button("testInAppButton"));
    ASSERT_TRUE(
        pumpUntil([this] { return shownMessage() == "Test in-app notification created."; }));
}

TEST_F(NotificationDeliveryScreenTest, ADriverIsRefusedBeforeTheListIsAskedFor)
{
    signInAs(UserRole::driver, amy);
    open();
    EXPECT_EQ(listCardMessage(),
              "Unable to load diagnostics: Office access is required for this operation.");
    // The log is not cleared after opening, so the zero covers the opening itself: the refusal is
    // shown without the list having been requested.
    EXPECT_EQ(callsOf(QStringLiteral("list_notification_delivery_diagnostics")), 0);
}

} // namespace notification_delivery_screen_test
