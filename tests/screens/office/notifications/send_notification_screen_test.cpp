/*
 * Drives the page that sends a message to all active drivers, from typing to the reply shown, over
 * the local backend. open() waits until the company and the recipient count have settled, and
 * sendAndSettle() makes one send and waits until the button can be used again. Much of the
 * checking rests on the idempotency key each send carries: sentKeys() lists the keys in order, so
 * a test can tell a repeated attempt from a new message.
 */
#include "screens/office/comms/office_send_notification_screen.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include "localbackend/functions/comms.h"
#include "notification_pages_fixture.h"
#include "support/manual_time.h"
#include "widgets/async_state_card.h"
#include "widgets/office_busy_button.h"

namespace send_notification_screen_test {

using testsupport::pumpUntil;

class SendNotificationScreenTest : public testsupport::NotificationPagesFixture
{
protected:
    // Opens the page and waits for the company and the driver count.
    void open()
    {
        page = new OfficeSendNotificationScreen(host());
        place(page);
        ASSERT_TRUE(pumpUntil([this] { return sendButton() != nullptr; }));
        // An empty line means that the label is missing or hidden, so both that and the
        // placeholder count as not settled. A failed count also ends the wait, as it shows a text
        // of its own.
        ASSERT_TRUE(pumpUntil([this] {
            return !recipientLine().isEmpty() && recipientLine() != "Calculating recipients…";
        }));
        // Widgets laid into a shown page are shown on the next turn of the event loop.
        testsupport::drainEvents();
    }

    OfficeBusyButton *sendButton() const
    {
        return page->findChild<OfficeBusyButton *>(QStringLiteral("sendButton"));
    }
    QPlainTextEdit *message() const
    {
        return page->findChild<QPlainTextEdit *>(QStringLiteral("messageEdit"));
    }
    // A hidden label reads as empty, so a test sees what the user sees and not text left in the
    // label.
    QString shown(const char *labelName) const
    {
        const auto *label = page->findChild<QLabel *>(QLatin1String(labelName));
        return label && label->isVisible() ? label->text() : QString();
    }
    QString recipientLine() const { return shown("recipientLineLabel"); }

    // The keys of the broadcasts sent since the log was cleared, in order.
    QStringList sentKeys() const
    {
        QStringList keys;
        for (const Json &params : sentTo(QStringLiteral("send_office_driver_broadcast")))
            keys.append(platform::json::stringAt(params, "p_idempotency_key"));
        return keys;
    }

    // Sends the typed message and waits for the reply to be shown.
    void sendAndSettle()
    {
        // Counted relative to the sends already logged, so it can be called several times in one
        // test.
        const qsizetype before = sentKeys().size();
        click(sendButton());
        ASSERT_TRUE(pumpUntil([&] { return sentKeys().size() == before + 1; }));
        // The button comes back after a refusal as well as after a success; the caller checks
        // which of the two labels is shown.
        ASSERT_TRUE(pumpUntil([this] { return sendButton()->isEnabled(); }));
    }

    QPointer<OfficeSendNotificationScreen> page;
};

TEST_F(SendNotificationScreenTest, TheHeadlineNamesTheCompanyAndTheRecipientsAreCounted)
{
    open();
    EXPECT_EQ(recipientLine(), "All active drivers (3)");
    QStringList texts;
    // The headline is looked for among all the page's labels by its text, as the test has no
    // object name for it.
    for (const QLabel *label : page->findChildren<QLabel *>())
        texts.append(label->text());
    EXPECT_TRUE(texts.contains("Broadcast to all active drivers at Alpha Haulage."));
    EXPECT_TRUE(texts.contains("Send notification"));
}

TEST_F(SendNotificationScreenTest, OnlySpacesAreRefusedUnderTheFieldWithoutACall)
{
    open();
    // Opening the page makes calls of its own, which must not count against nothingSent().
    backend().clearRequestLog();
    typeInto(message(), QStringLiteral("    "));
    click(sendButton());
    ASSERT_TRUE(pumpUntil([this] { return !shown("messageProblemLabel").isEmpty(); }));
    EXPECT_EQ(shown("messageProblemLabel"), "Enter a message to send.");
    EXPECT_TRUE(nothingSent());
}

TEST_F(SendNotificationScreenTest, FiveHundredCharactersAreKeptAndSentThenTheFieldEmpties)
{
    open();
    backend().clearRequestLog();
    // 502 characters are typed; the last two, "bc", are dropped and the first 500 stay.
    typeInto(message(), QString(500, QLatin1Char('a')) + QStringLiteral("bc"));
    EXPECT_EQ(message()->toPlainText(), QString(500, QLatin1Char('a')));
    EXPECT_EQ(shown("messageCounterLabel"), "500/500");
    sendAndSettle();
    EXPECT_EQ(platform::json::stringAt(sentOnceTo(QStringLiteral("send_office_driver_broadcast")),
                                       "p_message"),
              QString(500, QLatin1Char('a')));
    EXPECT_EQ(shown("sendSuccessLabel"), "Notification sent to 3 active drivers.");
    EXPECT_EQ(shown("sendErrorLabel"), QString());
    EXPECT_TRUE(message()->toPlainText().isEmpty());
}

TEST_F(SendNotificationScreenTest, AFailedSendKeepsTheKeyAnEditedRetryRenewsItAndASuccessRenewsIt)
{
    open();
    backend().clearRequestLog();
    // Takes the place of the working function until registerCommsFunctions puts it back below, so
    // the first three sends fail.
    refuse(QStringLiteral("send_office_driver_broadcast"), QStringLiteral("upstream timeout"),
           QStringLiteral("57014"));
    typeInto(message(), QStringLiteral("Depot gate closed at 6."));
    sendAndSettle();
    EXPECT_FALSE(shown("sendErrorLabel").isEmpty());
    EXPECT_EQ(message()->toPlainText(), "Depot gate closed at 6.");
    // Unchanged but for the spaces around it: the same attempt again, under the same key.
    typeInto(message(), QStringLiteral("  Depot gate closed at 6. "));
    sendAndSettle();
    // Edited: a different message, so a new key.
    typeInto(message(), QStringLiteral("Depot gate closed at 7."));
    sendAndSettle();
    localbackend::functions::registerCommsFunctions(backend());
    sendAndSettle();
    EXPECT_EQ(shown("sendSuccessLabel"), "Notification sent to 3 active drivers.");
    EXPECT_EQ(shown("sendErrorLabel"), QString());
    const QStringList keys = sentKeys();
    ASSERT_EQ(keys.size(), 4);
    // Sends 1 and 2 carry the same text and share a key. Send 3 has the edited text and a new key,
    // and send 4 repeats it under that key and succeeds. The page then holds a fresh key for the
    // next message.
    EXPECT_EQ(keys.at(0), keys.at(1));
    EXPECT_NE(keys.at(2), keys.at(1));
    EXPECT_EQ(keys.at(3), keys.at(2));
    EXPECT_NE(page->idempotencyKey(), keys.at(3));
}

TEST_F(SendNotificationScreenTest, ADoublePressSendsOnce)
{
    open();
    backend().clearRequestLog();
    typeInto(message(), QStringLiteral("Yard closed this afternoon."));
    click(sendButton());
    // click() fails the test on a hidden widget; this press is delivered whatever state the first
    // one left the button in.
    QTest::mouseClick(sendButton(), Qt::LeftButton, {}, sendButton()->rect().center());
    ASSERT_TRUE(pumpUntil([this] { return !shown("sendSuccessLabel").isEmpty(); }));
    // Lets a late second send reach the log before it is counted.
    testsupport::drainEvents();
    EXPECT_EQ(sentKeys().size(), 1);
}

TEST_F(SendNotificationScreenTest, AReplayIsReportedAsAlreadySent)
{
    // A count of 1 brings out the singular "driver", and the replay flag adds "(already sent)".
    answer(QStringLiteral("send_office_driver_broadcast"),
           Json{{"recipientCount", 1},
                {"idempotentReplay", true},
                {"sentAt", "2026-12-16T09:00:00Z"}});
    open();
    typeInto(message(), QStringLiteral("Yard closed."));
    sendAndSettle();
    EXPECT_EQ(shown("sendSuccessLabel"), "Notification sent to 1 active driver (already sent).");
}

TEST_F(SendNotificationScreenTest, AFailedCountLeavesRecipientsUnavailableAndSendingPossible)
{
    // Set before open(), because the page asks for the count while it opens.
    refuse(QStringLiteral("count_active_company_drivers"), QStringLiteral("count failed"),
           QStringLiteral("XX000"));
    open();
    EXPECT_EQ(recipientLine(), "Recipients unavailable");
    EXPECT_FALSE(shown("sendErrorLabel").isEmpty());
    typeInto(message(), QStringLiteral("Yard closed."));
    sendAndSettle();
    // The failed count had put its error in this same label; the successful send clears it.
    EXPECT_EQ(shown("sendErrorLabel"), QString());
    EXPECT_EQ(shown("sendSuccessLabel"), "Notification sent to 3 active drivers.");
    // The reply names 3 recipients, but the line is not filled in from it.
    EXPECT_EQ(recipientLine(), "Recipients unavailable");
}

} // namespace send_notification_screen_test
