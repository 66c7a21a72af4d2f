/*
 * Opens real Qt dialogs and menus over small windows and measures where they end up. Most dialog
 * tests build an overlong form whose parent is the window's page, hand it to openInShell and pump
 * events until it is visible. They then compare rectangles in screen coordinates, since the dialog
 * is a window of its own while its buttons and labels are nested widgets. Presentation and sheet
 * heights are set before opening. Dialogs are held in a QPointer and deleted before the window
 * that owns them goes out of scope.
 */
#include "platform/ui/dialog_shell.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

#include "platform/ui/menu_placement.h"
#include "platform/ui/transient_message.h"
#include "support/await_task.h"

using platform::ui::DialogPresentation;

namespace {

// Maps the widget's own top-left corner to the screen and keeps its size, so nested widgets can be
// compared with the geometry() of a top-level dialog, which is in screen coordinates already.
QRect globalRect(const QWidget *widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// A program window with a menu bar and a page, the way the office and driver windows are.
struct ShellWindow
{
    // Returns with the window exposed, so its position and menu bar height can be measured. EXPECT
    // is used because a gtest ASSERT cannot return from a constructor; a window that fails to
    // appear records a failure and the test goes on.
    explicit ShellWindow(QSize size)
    {
        window.menuBar()->addMenu(QStringLiteral("File"));
        // The main window takes ownership of the page, and a dialog whose parent is the page is
        // destroyed with it if a test returns early.
        window.setCentralWidget(new QWidget);
        window.resize(size);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Dialogs get this nested widget as parent, not the window, so the shell has to find the
    // window from it.
    QWidget *page() { return window.centralWidget(); }

    QMainWindow window;
};

// A form longer than any window, with its buttons last, as the editors build them.
QDialog *tallForm(QWidget *parent, const QString &acceptLabel)
{
    auto *dialog = new QDialog(parent);
    dialog->setObjectName(QStringLiteral("tallFormDialog"));
    auto *layout = new QVBoxLayout(dialog);
    // Sixty labels outgrow the test windows: even at 15 pixels a line they need 900, and the
    // tallest window is 800.
    for (int line = 0; line < 60; ++line)
        layout->addWidget(new QLabel(QStringLiteral("Line %1 of the form").arg(line)));
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    // The name lets tests find this button whatever its label is. Its role is set but no slot is
    // connected to acceptance, so it serves to be located and measured.
    buttons->addButton(acceptLabel, QDialogButtonBox::AcceptRole)
        ->setObjectName(QStringLiteral("acceptButton"));
    // Cancel closes the form with QDialog::Rejected, the same result Escape gives.
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    // Wider than a phone, as several forms ask.
    dialog->setMinimumWidth(460);
    return dialog;
}

// The search covers all descendants and finds hidden widgets too, so callers check isVisible() as
// well. It gives null when no backdrop was created.
QWidget *backdropOver(QWidget *window)
{
    return window->findChild<QWidget *>(QStringLiteral("dialogShellBackdrop"));
}

struct ShellCase
{
    const char *name;
    QSize window;
    DialogPresentation presentation;
};

} // namespace

TEST(DialogShell, ATallDialogSitsInsideItsWindowOverADimmedPageWithItsButtonsInsideIt)
{
    // Two window sizes crossed with two presentations, so a rule for narrow windows and a rule for
    // sheets are tested both apart and together.
    const ShellCase cases[] = {
        {"desktop dialog", QSize(800, 700), DialogPresentation::dialog},
        {"phone dialog", QSize(412, 800), DialogPresentation::dialog},
        {"desktop sheet", QSize(800, 700), DialogPresentation::sheet},
        {"phone sheet", QSize(412, 800), DialogPresentation::sheet},
    };
    for (const ShellCase &c : cases) {
        SCOPED_TRACE(c.name);
        ShellWindow shell(c.window);
        // The QPointer turns null if the dialog is destroyed early, and deleting null is harmless,
        // so the delete at the end of the pass holds either way.
        QPointer<QDialog> dialog = tallForm(shell.page(), QStringLiteral("Save"));
        platform::ui::setDialogPresentation(dialog, c.presentation);
        platform::ui::openInShell(dialog);
        ASSERT_TRUE(testsupport::pumpUntil([&] { return dialog->isVisible(); }));
        // Lets queued layout and move events finish, because being visible does not mean the final
        // geometry has been applied.
        QCoreApplication::processEvents();

        const QRect window = globalRect(&shell.window);
        // Only the top edge moves down, by the height of the menu bar; the left, right and bottom
        // edges stay those of the window.
        const QRect below = window.adjusted(0, shell.window.menuBar()->height(), 0, 0);
        const QRect frame = dialog->geometry();
        // On the 412-pixel window this also shows that the form's minimum width of 460 is not
        // kept, since a frame that wide could not be contained.
        EXPECT_TRUE(below.contains(frame)) << "the dialog stays inside the window, under its menu";
        auto *accept = dialog->findChild<QPushButton *>(QStringLiteral("acceptButton"));
        ASSERT_NE(accept, nullptr);
        EXPECT_TRUE(accept->isVisible());
        // The lines alone are taller than the window, so buttons left at the end of the form would
        // lie far outside the frame.
        EXPECT_TRUE(frame.contains(globalRect(accept))) << "its buttons are inside its frame";
        // The inset is subtracted twice, once for each side. The form's wish for 460 pixels cannot
        // be met here, so the window's width decides.
        if (c.window.width() < platform::ui::kPhoneShellWidth) {
            EXPECT_GE(frame.width(), window.width() - 2 * platform::ui::kPhoneShellInset)
                << "a phone's dialog takes the window's width";
        }
        // The sheet must touch the edge exactly. The centre may differ by one pixel, as halving an
        // odd difference in width has to round.
        if (c.presentation == DialogPresentation::sheet)
            EXPECT_EQ(frame.bottom(), window.bottom()) << "a sheet rises from the bottom edge";
        else
            EXPECT_NEAR(frame.center().x(), window.center().x(), 1) << "a dialog is centred";

        QWidget *backdrop = backdropOver(&shell.window);
        ASSERT_NE(backdrop, nullptr);
        EXPECT_TRUE(backdrop->isVisible());
        // The backdrop's geometry is relative to its parent, so equality with rect() needs it
        // placed at the window's origin. It covers the menu bar too, although the dialog stays
        // below that bar.
        EXPECT_EQ(backdrop->geometry(), shell.window.rect()) << "the whole page is dimmed";

        QTest::keyClick(dialog, Qt::Key_Escape);
        EXPECT_TRUE(testsupport::pumpUntil([&] { return !dialog->isVisible(); }));
        // No further events are pumped here, so the backdrop has to be hidden by the time the
        // dialog is seen to be closed. It is read through the earlier pointer, so closing must
        // hide it and not destroy it.
        EXPECT_FALSE(backdrop->isVisible()) << "the page is no longer dimmed once it closes";
        delete dialog.data();
    }
}

TEST(DialogShell, ADialogFollowsItsWindowWhenTheWindowGrowsOrShrinks)
{
    ShellWindow shell(QSize(1280, 800));
    QPointer<QDialog> dialog = tallForm(shell.page(), QStringLiteral("Save"));
    platform::ui::openInShell(dialog);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return dialog->isVisible(); }));
    // Shrinks the window from 1280x800 to 412x700 while the dialog is open, crossing from a wide
    // layout to a phone-sized one.
    shell.window.resize(412, 700);
    // Both conditions are polled together because the dialog may follow in a later event.
    // Containment alone would accept a dialog shrunk to a sliver; the width alone could already
    // hold before the dialog has moved.
    EXPECT_TRUE(testsupport::pumpUntil([&] {
        return globalRect(&shell.window).contains(dialog->geometry())
            && dialog->width() >= 412 - 2 * platform::ui::kPhoneShellInset;
    }));
    delete dialog.data();
}

TEST(DialogShell, AMessageWhileADialogIsOpenShowsInsideItAboveItsButtons)
{
    ShellWindow shell(QSize(800, 700));
    QPointer<QDialog> dialog = tallForm(shell.page(), QStringLiteral("Save"));
    platform::ui::openInShell(dialog);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return dialog->isVisible(); }));

    // The page that opened the dialog reports against its own window, as screens do.
    platform::ui::showTransientMessage(shell.page()->window(),
                                       QStringLiteral("Enter a document title."));
    QLabel *message = nullptr;
    // The label is looked up again on every poll, since it may not exist until events have run.
    // The pointer it leaves behind is used by the checks that follow.
    ASSERT_TRUE(testsupport::pumpUntil([&] {
        message = dialog->findChild<QLabel *>(QStringLiteral("dialogShellMessage"));
        return message != nullptr && message->isVisible();
    })) << "the message is inside the dialog, not behind it";
    EXPECT_EQ(message->text(), QStringLiteral("Enter a document title."));
    // The message takes room in the dialog, so the layout has to settle before positions are read.
    QCoreApplication::processEvents();
    const QRect shown = globalRect(message);
    auto *accept = dialog->findChild<QPushButton *>(QStringLiteral("acceptButton"));
    EXPECT_TRUE(dialog->geometry().contains(shown));
    EXPECT_FALSE(shown.intersects(globalRect(accept))) << "it covers none of the buttons";
    // Not overlapping would also be true of a message below or beside the buttons, so this pins it
    // above them.
    EXPECT_LT(shown.bottom(), globalRect(accept).top());
    // Looks at direct children of the window alone. With no such bar the loop is empty and passes;
    // a bar that exists must be hidden.
    for (QFrame *bar : shell.window.findChildren<QFrame *>(QStringLiteral("snackBar"),
                                                           Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(bar->isVisible()) << "nothing is shown behind the dialog";
    delete dialog.data();
}

TEST(DialogShell, AnAmpersandInAButtonLabelIsShownAsWrittenNotAsAShortcut)
{
    ShellWindow shell(QSize(800, 700));
    // The label goes in with a single "&", which Qt would read as a shortcut marker. A literal
    // ampersand is written "&&" in button text.
    QPointer<QDialog> dialog = tallForm(shell.page(), QStringLiteral("Acknowledge & continue"));
    platform::ui::openInShell(dialog);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return dialog->isVisible(); }));
    auto *accept = dialog->findChild<QPushButton *>(QStringLiteral("acceptButton"));
    EXPECT_TRUE(QKeySequence::mnemonic(accept->text()).isEmpty());
    // Undoes the doubling: "Acknowledge && continue" becomes "Acknowledge & continue". Without
    // this step, dropping the ampersand altogether would also satisfy the mnemonic check.
    QString shown = accept->text();
    shown.replace(QStringLiteral("&&"), QStringLiteral("&"));
    EXPECT_EQ(shown, QStringLiteral("Acknowledge & continue"));
    delete dialog.data();
}

TEST(MenuPlacement, AMenuOpenedPastAnEdgeOfItsWindowMovesInward)
{
    // The rectangle a menu asks for, the button it belongs to (an empty rectangle when there is
    // none), and where it should end up.
    struct Case
    {
        const char *name;
        QRect menu;
        QRect anchor;
        QRect placed;
    };
    const QRect window(0, 0, 800, 700);
    // Past the right, 770 + 200 = 970 exceeds 800, so x becomes 800 - 200 = 600. Past the bottom,
    // 680 + 150 = 830 exceeds 700, so the menu goes above the button at 650 - 150 = 500. With no
    // button both axes are pushed back: 800 - 200 = 600 and 700 - 150 = 550.
    const Case cases[] = {
        {"fits", QRect(100, 100, 200, 150), QRect(100, 70, 30, 30), QRect(100, 100, 200, 150)},
        {"past the right edge: its right edge meets the button's", QRect(770, 130, 200, 150),
         QRect(770, 100, 30, 30), QRect(600, 130, 200, 150)},
        {"past the bottom: above the button", QRect(300, 680, 200, 150), QRect(300, 650, 30, 30),
         QRect(300, 500, 200, 150)},
        {"no button, past both edges", QRect(700, 600, 200, 150), QRect(),
         QRect(600, 550, 200, 150)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(platform::ui::inwardMenuGeometry(c.menu, window, c.anchor), c.placed);
    }
}

TEST(MenuPlacement, AButtonMenuNearTheWindowsRightEdgeOpensInsideTheWindow)
{
    // A window narrower than the screen, so the screen's own edge does not hold the menu in.
    QWidget window;
    window.resize(480, 400);
    auto *button = new QToolButton(&window);
    button->setText(QStringLiteral("⋮"));
    // The button spans 440 to 472 in a window 480 wide, so a menu aligned with its left edge has
    // 40 pixels before the window ends.
    button->setGeometry(440, 20, 32, 32);
    auto *menu = new QMenu(button);
    menu->addAction(QStringLiteral("Acknowledge"));
    // The long label makes the menu much wider than those 40 pixels, so it has to move left to
    // fit.
    menu->addAction(QStringLiteral("Resolve with a note for the record"));
    button->setMenu(menu);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    // popup() returns at once, unlike exec(), so the test can go on to measure the open menu. It
    // asks for the spot right under the button; nothing else in the test requests a move.
    menu->popup(button->mapToGlobal(QPoint(0, button->height())));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return menu->isVisible(); }));
    EXPECT_TRUE(globalRect(&window).contains(menu->geometry()))
        << "menu at " << menu->geometry().x() << "," << menu->geometry().y() << " size "
        << menu->width() << "x" << menu->height();
    menu->hide();
}

TEST(DialogShell, AMessageBelowThePartOfAFormInViewIsScrolledIntoView)
{
    ShellWindow shell(QSize(800, 700));
    QPointer<QDialog> dialog = tallForm(shell.page(), QStringLiteral("Save"));
    auto *message = new QLabel(QStringLiteral("End date and time must be after the start."));
    message->setObjectName(QStringLiteral("formErrorLabel"));
    // A widget hidden explicitly stays hidden when its parent is shown, so the form opens without
    // the message, as a real form does before validation.
    message->hide();
    qobject_cast<QBoxLayout *>(dialog->layout())->insertWidget(55, message);
    platform::ui::openInShell(dialog);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return dialog->isVisible(); }));

    message->show();
    // No events are pumped between this call and the check, so the newly shown label must be laid
    // out and scrolled to before it returns.
    platform::ui::revealInDialog(message);
    auto *scroll = dialog->findChild<QScrollArea *>(QStringLiteral("dialogShellScroll"));
    ASSERT_NE(scroll, nullptr);
    // The viewport is measured and not the scroll area, whose frame and scroll bars would count as
    // visible space.
    const QRect inView(scroll->viewport()->mapToGlobal(QPoint(0, 0)), scroll->viewport()->size());
    EXPECT_TRUE(inView.contains(globalRect(message)));
    delete dialog.data();
}

TEST(DialogShell, AFormsOwnScrollingBodyIsShownWholeInsteadOfInAShortInnerBox)
{
    ShellWindow shell(QSize(800, 700));
    auto *dialog = new QDialog(shell.page());
    auto *outer = new QVBoxLayout(dialog);
    outer->addWidget(new QLabel(QStringLiteral("End mileage")));
    auto *body = new QWidget;
    auto *fields = new QVBoxLayout(body);
    for (int field = 0; field < 12; ++field)
        fields->addWidget(new QLabel(QStringLiteral("Reading %1").arg(field)));
    // This inner scroll area competes with the shell's: nested in it, the twelve readings could be
    // squeezed into a short box with its own scroll bar.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    outer->addWidget(buttons);
    QPointer<QDialog> guarded(dialog);
    platform::ui::openInShell(dialog);
    // Also waits for the body, which must survive the removal of its scroll area and be shown in
    // its new place. A QScrollArea deletes the widget it still holds.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return dialog->isVisible() && body->isVisible(); }));

    // The form brought one scroll area and the shell adds one, so a count of one with the shell's
    // name means the form's own is gone.
    const QList<QScrollArea *> scrolls = dialog->findChildren<QScrollArea *>();
    ASSERT_EQ(scrolls.size(), 1) << "only the shell scrolls";
    EXPECT_EQ(scrolls.front()->objectName(), QStringLiteral("dialogShellScroll"));
    EXPECT_GE(body->height(), body->sizeHint().height()) << "every field is shown at its height";
    delete guarded.data();
}

namespace {

// Delivers one left-button event straight to the handle. sendEvent is synchronous, so the sheet's
// new geometry can be read on return. The local position is worked out anew at each call because
// the handle moves with the sheet.
void sendToHandle(QWidget *handle, QEvent::Type type, QPoint global)
{
    const QPointF local = handle->mapFromGlobal(QPointF(global));
    // Qt's buttons() gives the state after the event, so a release reports no button held.
    const Qt::MouseButtons held
        = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, local, local, QPointF(global), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(handle, &event);
}

} // namespace

TEST(DialogShell, ASheetWithHeightsOpensAtItsShareAndItsHandleDragsItWithinThemOrClosesIt)
{
    ShellWindow shell(QSize(412, 800));
    QPointer<QDialog> dialog = tallForm(shell.page(), QStringLiteral("Save"));
    platform::ui::setDialogPresentation(dialog, DialogPresentation::sheet);
    // In order: the opening share, the least and the most, as fractions of the height below the
    // menu bar.
    platform::ui::setSheetHeights(dialog, 0.72, 0.45, 0.95);
    platform::ui::openInShell(dialog);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return dialog->isVisible(); }));
    QCoreApplication::processEvents();

    const QRect window = globalRect(&shell.window);
    const QRect below = window.adjusted(0, shell.window.menuBar()->height(), 0, 0);
    // Reads the geometry afresh at each call. The window is 800 high, so the 0.01 tolerance used
    // below is at most 8 pixels.
    const auto share = [&] { return double(dialog->geometry().height()) / below.height(); };
    EXPECT_NEAR(share(), 0.72, 0.01) << "it opens at its opening share of the window";
    EXPECT_EQ(dialog->geometry().bottom(), window.bottom());

    auto *handle = dialog->findChild<QWidget *>(QStringLiteral("dialogShellHandle"));
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(handle->isVisible()) << "a sheet with heights shows its drag handle";
    const QPoint grip = handle->mapToGlobal(handle->rect().center());
    const int x = grip.x();

    sendToHandle(handle, QEvent::MouseButtonPress, grip);
    // Halfway down leaves half the height for the sheet, 0.5, which lies between 0.45 and 0.95 and
    // so is not limited.
    sendToHandle(handle, QEvent::MouseMove, QPoint(x, below.top() + below.height() / 2));
    EXPECT_NEAR(share(), 0.5, 0.01) << "its top follows the pointer";
    sendToHandle(handle, QEvent::MouseMove, QPoint(x, below.top()));
    EXPECT_NEAR(share(), 0.95, 0.01) << "dragged to the top, it stops at its most";
    // Half of a half is a quarter, so the pointer asks for 0.25 and the sheet stops at 0.45. The
    // button is still held, so this does not close it.
    sendToHandle(handle, QEvent::MouseMove, QPoint(x, below.bottom() - below.height() / 2 / 2));
    EXPECT_NEAR(share(), 0.45, 0.01) << "dragged low, it stops at its least";
    // A third of the way down leaves two thirds, about 0.67, inside the limits, so the release
    // keeps that height.
    sendToHandle(handle, QEvent::MouseMove, QPoint(x, below.top() + below.height() / 3));
    sendToHandle(handle, QEvent::MouseButtonRelease, QPoint(x, below.top() + below.height() / 3));
    QCoreApplication::processEvents();
    EXPECT_TRUE(dialog->isVisible()) << "let go within its heights, it stays open";
    EXPECT_NEAR(share(), 0.67, 0.01);

    // The handle moved with the sheet, so the grip point of the first drag is out of date.
    const QPoint grip2 = handle->mapToGlobal(handle->rect().center());
    sendToHandle(handle, QEvent::MouseButtonPress, grip2);
    // Asks for a fifth of the height, 0.2. The sheet itself stops at 0.45, so closing has to be
    // decided from where the pointer is let go.
    sendToHandle(handle, QEvent::MouseMove, QPoint(x, below.bottom() - below.height() / 5));
    sendToHandle(handle, QEvent::MouseButtonRelease,
                 QPoint(x, below.bottom() - below.height() / 5));
    EXPECT_TRUE(testsupport::pumpUntil([&] { return !dialog->isVisible(); }))
        << "let go below its least, it closes";
    // Callers see the same result as for Cancel or Escape, so dragging a sheet away saves nothing.
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    delete dialog.data();
}
