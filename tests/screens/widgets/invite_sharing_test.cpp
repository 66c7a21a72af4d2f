/*
 * Checks how an invite code leaves the app: the text composed around it, its hand-over to the
 * share sheet, and its copy to the clipboard with the snack bar that confirms it. The sharing and
 * copying tests first install a fake service in PlatformServices, then run the coroutine under
 * test and read back what the fake recorded. That registry is shared between tests, so the fixture
 * resets it after each one.
 */
#include "widgets/invite_sharing.h"

#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "platform/async/detached.h"
#include "platform/registry/platform_services.h"
#include "support/await_task.h"
#include "support/timer_gate.h"

namespace {

using testsupport::awaitTask;
using testsupport::pumpUntil;

// Holds each text back until the test opens the gate (a zero-length timer: one event-loop turn).
class GatedClipboard final : public platform::Clipboard
{
public:
    // One open() must give one timeout; a repeating zero-length timer would go on firing on every
    // turn of the event loop.
    GatedClipboard() { m_gate.setSingleShot(true); }
    QCoro::Task<> setText(QString text) override
    {
        // The text is recorded only once the timeout has come, so texts() stays empty while the
        // gate is shut.
        co_await testsupport::nextTimeout(&m_gate);
        m_texts.append(text);
    }
    void open() { m_gate.start(0); }
    const QStringList &texts() const { return m_texts; }

private:
    QTimer m_gate;
    QStringList m_texts;
};

// Reads the last snack bar among the window's direct children, or gives an empty string when there
// is none, so a test can check that nothing was said without a null test of its own.
QString sharingSnackBarText(QWidget *window)
{
    const QList<QFrame *> bars
        = window->findChildren<QFrame *>(QStringLiteral("snackBar"), Qt::FindDirectChildrenOnly);
    return bars.isEmpty() ? QString() : bars.last()->findChild<QLabel *>()->text();
}

class InviteSharingTest : public ::testing::Test
{
protected:
    void TearDown() override { platform::PlatformServices::reset(); }
};

TEST_F(InviteSharingTest, TheInvitationHasFourLinesOrFiveWithAnInvitedEmail)
{
    const QString instructions = QStringLiteral(
        "Open the PlimSorra app on your phone, tap \"Have an invite code?\", then enter this "
        "code and create your password.");
    const struct
    {
        const char *name;
        QString email;
        QStringList lines;
    } cases[] = {
        {"without an e-mail",
         QString(),
         {"Join Harbour Freight on PlimSorra", "Invite code: QV-7Q2K", "", instructions}},
        {"with an e-mail",
         QStringLiteral("dana@harbour.example"),
         {"Join Harbour Freight on PlimSorra", "Invite code: QV-7Q2K", "", instructions,
          "Invited email: dana@harbour.example"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = InviteSharing::invitationText(
            QStringLiteral("QV-7Q2K"), QStringLiteral("Harbour Freight"), c.email);
        // The join puts breaks between the lines and one more closes the last: three plus one for
        // the four-line case. The empty third entry becomes the blank line before the
        // instructions.
        EXPECT_EQ(text, c.lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
}

TEST_F(InviteSharingTest, SharingHandsTheInvitationToTheShareSheet)
{
    auto sheet = std::make_shared<platform::RecordingShareSheet>();
    platform::PlatformServices::setShareSheet(sheet);
    awaitTask(shareInviteCode(QStringLiteral("QV-7Q2K"), QStringLiteral("Harbour Freight"),
                              QStringLiteral("dana@harbour.example")));
    // Stops the test here on an empty list, as front() below needs an element.
    ASSERT_EQ(sheet->shared().size(), 1);
    EXPECT_EQ(sheet->shared().front(),
              InviteSharing::invitationText(QStringLiteral("QV-7Q2K"),
                                            QStringLiteral("Harbour Freight"),
                                            QStringLiteral("dana@harbour.example")));
}

TEST_F(InviteSharingTest, CopyingSaysSoOnlyWhileThePageIsStillShown)
{
    auto clipboard = std::make_shared<platform::RecordingClipboard>();
    platform::PlatformServices::setClipboard(clipboard);
    QWidget window;
    window.resize(600, 400);
    auto *page = new QWidget(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    awaitTask(copyInviteCode(page, QStringLiteral("QV-7Q2K")));
    EXPECT_EQ(clipboard->texts(), QStringList{QStringLiteral("QV-7Q2K")});
    EXPECT_EQ(sharingSnackBarText(&window), QStringLiteral("Invite code copied"));

    // Closed while the clipboard was still busy: filled all the same, and nothing is said.
    auto gated = std::make_shared<GatedClipboard>();
    // Takes the place of the recording clipboard, so from here on a copy ends only after open().
    platform::PlatformServices::setClipboard(gated);
    QWidget otherWindow;
    otherWindow.resize(600, 400);
    auto *closing = new QWidget(&otherWindow);
    otherWindow.show();
    bool done = false;
    // The page and the flag go in as parameters, not captures: the lambda object is a temporary
    // that dies with this statement, while a coroutine's parameters live in its own frame. The
    // QPointer turns null when the page is deleted.
    platform::runDetached([](QPointer<QWidget> target, bool *finished) -> QCoro::Task<> {
        co_await copyInviteCode(target, QStringLiteral("QV-9ZZZ"));
        *finished = true;
    }(closing, &done));
    // The page is deleted before the gate opens, so the copy has to finish without it.
    delete closing;
    gated->open();
    // The flag is set after copyInviteCode() returns, so by then both the clipboard and any snack
    // bar can be judged.
    ASSERT_TRUE(pumpUntil([&] { return done; }));
    EXPECT_EQ(gated->texts(), QStringList{QStringLiteral("QV-9ZZZ")});
    EXPECT_TRUE(sharingSnackBarText(&otherWindow).isEmpty());
}

} // namespace
