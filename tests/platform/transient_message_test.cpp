/*
 * Checks the message bar shown over a window: a newer message takes the place of the older one,
 * the bar leaves when its time is up, and its text appears as typed. The tests show a real window
 * first, then pump the event loop until the count of visible bars is the one expected. Where a
 * lifetime matters, manual time decides when the bar leaves.
 */
#include "platform/ui/transient_message.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include "support/await_task.h"
#include "support/manual_time.h"
#include "support/plain_labels.h"
#include "support/shown_messages.h"

namespace {

QList<QFrame *> bars(QWidget &window)
{
    QList<QFrame *> shown;
    for (QFrame *bar : window.findChildren<QFrame *>(QStringLiteral("snackBar"))) {
        // In Qt a child is visible only while its window is shown too, so the tests show the
        // window first. A bar that is hidden but still a child is left out.
        if (bar->isVisible())
            shown.append(bar);
    }
    return shown;
}

TEST(TransientMessage, ANewerMessageReplacesTheOneShowingAndLeavesAfterItsTime)
{
    testsupport::ManualTimers manual;
    QWidget window;
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    platform::ui::showTransientMessage(&window, QStringLiteral("Saved."));
    platform::ui::showTransientMessage(&window, QStringLiteral("Could not save the vehicle."),
                                       std::chrono::milliseconds(200));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return bars(window).size() == 1; }));
    QFrame *bar = bars(window).first();
    EXPECT_EQ(bar->findChild<QLabel *>()->text(), QStringLiteral("Could not save the vehicle."));
    // Along the bottom, inside the window.
    EXPECT_GT(bar->geometry().top(), window.height() / 2);
    EXPECT_TRUE(window.rect().contains(bar->geometry()));

    // QPointer turns null when the bar is destroyed, so the last check needs the bar deleted at
    // 200 ms, not just hidden.
    QPointer<QFrame> shown(bar);
    manual.advance(std::chrono::milliseconds(199));
    EXPECT_FALSE(shown.isNull());
    manual.advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(shown.isNull());
}

// The cases' record of what was shown keeps a message that came and went within one turn of the
// loop, as one can on a loaded machine; one shown before the record started is not in it.
TEST(TransientMessage, TheRecordOfShownMessagesKeepsOneThatCameAndWentBeforeTheNextLook)
{
    testsupport::ManualTimers manual;
    QWidget window;
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    platform::ui::showTransientMessage(&window, QStringLiteral("Saved."),
                                       std::chrono::milliseconds(200));
    // Must start between the two messages: the first stays out of the record, and the second has
    // to be caught as it appears.
    const testsupport::ShownMessages messages(&window);

    platform::ui::showTransientMessage(&window, QStringLiteral("Alert resolved."),
                                       std::chrono::milliseconds(100));
    manual.advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return bars(window).isEmpty(); }));
    EXPECT_EQ(messages.texts(), QStringList({"Alert resolved."}));
}

TEST(TransientMessage, AMessageCarryingTypedTextShowsItAsWritten)
{
    QWidget window;
    window.resize(800, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    platform::ui::showTransientMessage(&window,
                                       QStringLiteral("Saved ") + testsupport::kTypedMarkup);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return bars(window).size() == 1; }));
    // The joined names equal QLabel only if exactly one entry is found; two would give "QLabel,
    // QLabel".
    EXPECT_EQ(testsupport::labelsHolding(&window, testsupport::kTypedMarkup)
                  .join(QStringLiteral(", "))
                  .toStdString(),
              "QLabel");
}

} // namespace
