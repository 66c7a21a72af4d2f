/*
 * Drives the touch pickers from the outside, through a real shown window: a request goes in, the
 * test finds the sheet among the window's children, clicks or types at it, and then awaits the
 * task for the answer. The fixture switches the process to the touch form and back again, so the
 * last test can clear that setting and meet the desktop calendar instead. Answers are optional
 * values: an index, date or time when something was chosen, and nullopt when the picker was
 * dismissed. The task is awaited after the input, since awaiting it sooner would wait for an
 * answer that has not been given.
 */
#include "platform/ui/picker_sheet.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

#include "platform/ui/dialogs.h"
#include "support/await_task.h"
#include "support/window_clicks.h"

using platform::ui::PickerForm;
using platform::ui::PickerSheet;
using testsupport::awaitTask;
using testsupport::clickInWindow;
using testsupport::pumpUntil;

namespace picker_sheet_test {

// A free function, because the form source is installed as a plain function pointer.
PickerForm touchPickers()
{
    return PickerForm::touch;
}

// A phone-sized window with a page inside it, as the phone build shows one; the pickers take the
// touch form while it lives.
class PhoneWindow : public ::testing::Test
{
protected:
    // The form source is set before a test can open a picker, and a failed assertion here keeps
    // the test body from running. The 412 by 880 size is relied on further down, where panel
    // widths and the height limit are checked against it.
    void SetUp() override
    {
        platform::ui::setPickerFormSource(&touchPickers);
        window.resize(412, 880);
        auto *layout = new QVBoxLayout(&window);
        page = new QWidget;
        layout->addWidget(page);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // The form source outlasts the fixture, so leaving it set would give later tests in this
    // process the touch form. A null source brings back the desktop form.
    void TearDown() override { platform::ui::setPickerFormSource(nullptr); }

    // Pumps events until a visible sheet turns up anywhere below the window. Returns null if none
    // appears in time, so callers assert on the result before using it.
    PickerSheet *openSheet()
    {
        PickerSheet *sheet = nullptr;
        // A sheet answered before may still wait for its deletion, hidden.
        pumpUntil([&] {
            sheet = nullptr;
            for (PickerSheet *candidate : window.findChildren<PickerSheet *>()) {
                if (candidate->isVisible())
                    sheet = candidate;
            }
            return sheet != nullptr;
        });
        return sheet;
    }

    // Counts a hidden sheet as gone, because its deletion may come later than its answer. With no
    // sheet at all it is true at once.
    bool sheetGone()
    {
        return pumpUntil([&] {
            for (const PickerSheet *sheet : window.findChildren<PickerSheet *>()) {
                if (sheet->isVisible())
                    return false;
            }
            return true;
        });
    }

    // Looks a row up by its accessible name and not by its text, since the text carries doubled
    // ampersands: "Spare & carrier" is drawn from "Spare && carrier". A missing row is recorded as
    // a failure that does not stop the test, and null is returned.
    QPushButton *option(PickerSheet *sheet, const QString &text)
    {
        for (QPushButton *row :
             sheet->findChildren<QPushButton *>(QStringLiteral("pickerSheetOption"))) {
            if (row->accessibleName() == text)
                return row;
        }
        ADD_FAILURE() << "no option " << text.toStdString();
        return nullptr;
    }

    // Matches the full date held in the button's property, so the 19th of one month cannot be
    // taken for the 19th of another. Unlike option(), it returns null without recording a failure.
    QToolButton *day(PickerSheet *sheet, QDate date)
    {
        for (QToolButton *button :
             sheet->findChildren<QToolButton *>(QStringLiteral("pickerSheetDay"))) {
            if (button->property("date").toDate() == date)
                return button;
        }
        return nullptr;
    }

    QWidget window;
    // Owned by the window once it is in the layout. A test that deletes it must set this to null.
    QWidget *page = nullptr;
};

// Indexes count from zero, so the current row is "Front right" and the answers run from 0 to 3.
// The last option holds an ampersand to show how such text is drawn.
platform::ui::SheetChoiceRequest tyrePositions()
{
    return {.title = QStringLiteral("Which tyre?"),
            .options = {QStringLiteral("Front left"), QStringLiteral("Front right"),
                        QStringLiteral("Rear left"), QStringLiteral("Spare & carrier")},
            .current = 1};
}

} // namespace picker_sheet_test

using picker_sheet_test::PhoneWindow;

TEST_F(PhoneWindow, AChoiceRisesFromTheWindowsFootAcrossItsWidthAndAnswersTheRowTapped)
{
    auto chosen = platform::ui::chooseInSheet(page, picker_sheet_test::tyrePositions());
    PickerSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // A layer over the whole window, not a window of its own.
    EXPECT_FALSE(sheet->isWindow());
    // The sheet's geometry is relative to its parent, so equality with the window's own rectangle
    // puts it at the window's origin. Panel positions below can then be read as window positions.
    EXPECT_EQ(sheet->geometry(), window.rect());
    const QRect panel = sheet->panel()->geometry();
    EXPECT_EQ(panel.left(), 0);
    EXPECT_EQ(panel.width(), 412);
    // QRect::bottom() is top plus height minus one, 879 for this window, so it is compared with
    // another bottom() and not with the height.
    EXPECT_EQ(panel.bottom(), window.rect().bottom());
    EXPECT_GT(panel.top(), 0);
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("pickerSheetTitle"))->text(),
              QStringLiteral("Which tyre?"));
    // Touch-sized rows, the current one marked.
    QPushButton *current = option(sheet, QStringLiteral("Front right"));
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(current->isChecked());
    EXPECT_NE(current->findChild<QLabel *>(QStringLiteral("pickerSheetCurrentMark")), nullptr);
    EXPECT_FALSE(option(sheet, QStringLiteral("Front left"))->isChecked());
    EXPECT_GE(option(sheet, QStringLiteral("Front left"))->height(), 48);
    // The ampersand is shown, not taken as a shortcut's mark.
    EXPECT_EQ(option(sheet, QStringLiteral("Spare & carrier"))->text(),
              QStringLiteral("Spare && carrier"));

    clickInWindow(option(sheet, QStringLiteral("Rear left")));
    // "Rear left" is the third option, hence index 2. The task is moved in because it cannot be
    // copied.
    EXPECT_EQ(awaitTask(std::move(chosen)), std::optional<int>(2));
    EXPECT_TRUE(sheetGone());
}

// The three ways share one window, so each pass must also leave no visible sheet behind for the
// next openSheet() to find.
TEST_F(PhoneWindow, AChoiceIsDismissedByEscapeATapOnTheDimmedPageOrItsPageClosing)
{
    enum class Way { escape, tapAbove, pageCloses };
    for (const Way way : {Way::escape, Way::tapAbove, Way::pageCloses}) {
        SCOPED_TRACE(static_cast<int>(way));
        // Makes a pass independent of whether an earlier one deleted the page, so the ways can be
        // listed in any order.
        if (page == nullptr) {
            page = new QWidget;
            window.layout()->addWidget(page);
        }
        auto chosen = platform::ui::chooseInSheet(page, picker_sheet_test::tyrePositions());
        PickerSheet *sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        switch (way) {
        case Way::escape:
            // Goes to the child that holds the focus within the sheet, as a real key press would,
            // and to the sheet itself if no child has it.
            QTest::keyClick(sheet->focusWidget() != nullptr ? sheet->focusWidget() : sheet,
                            Qt::Key_Escape);
            break;
        case Way::tapAbove:
            // The point is in the sheet's coordinates, 20 pixels below its top. It counts as a tap
            // on the dimmed page as long as the panel stays below that height.
            clickInWindow(sheet, QPoint(200, 20));
            break;
        case Way::pageCloses:
            // The page goes while the choice is still pending. The task has to finish with nullopt
            // even so, and not wait for ever.
            delete page;
            page = nullptr;
            break;
        }
        EXPECT_EQ(awaitTask(std::move(chosen)), std::nullopt);
        EXPECT_TRUE(sheetGone());
    }
}

TEST_F(PhoneWindow, ATapOnARowInTheWindowReachesTheRowItselfAndChoosesIt)
{
    // The press goes to the window where the row is drawn: nothing may lie over the rows.
    for (const int wanted : {0, 3}) {
        SCOPED_TRACE(wanted);
        auto chosen = platform::ui::chooseInSheet(page, picker_sheet_test::tyrePositions());
        PickerSheet *sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        QPushButton *row = option(sheet, picker_sheet_test::tyrePositions().options.at(wanted));
        ASSERT_NE(row, nullptr);
        // The widget found must be the row itself; a label inside it or a layer above it would
        // fail here, before the click is tried.
        EXPECT_EQ(testsupport::widgetUnderPointer(row), row);
        clickInWindow(row);
        EXPECT_EQ(awaitTask(std::move(chosen)), std::optional<int>(wanted));
        EXPECT_TRUE(sheetGone());
    }
}

// Every case starts on index 1. Down moves to 2, and Tab does the same; Up twice goes to 0 and
// stays there, without wrapping round to 3; Space takes index 1 as it stands.
TEST_F(PhoneWindow, TheArrowsWalkTheRowsAndReturnOrEnterChoosesTheOneWithTheFocus)
{
    struct Case
    {
        const char *name;
        QList<Qt::Key> keys;
        int chosen;
    };
    const Case cases[] = {
        {"down then return", {Qt::Key_Down, Qt::Key_Return}, 2},
        {"up twice stops at the top", {Qt::Key_Up, Qt::Key_Up, Qt::Key_Enter}, 0},
        {"tab then return", {Qt::Key_Tab, Qt::Key_Return}, 2},
        {"space", {Qt::Key_Space}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto chosen = platform::ui::chooseInSheet(page, picker_sheet_test::tyrePositions());
        PickerSheet *sheet = openSheet();
        ASSERT_NE(sheet, nullptr);
        // The sheet opens with the focus on the current row.
        ASSERT_TRUE(pumpUntil([&] {
            return QApplication::focusWidget() == option(sheet, QStringLiteral("Front right"));
        }));
        for (const Qt::Key key : c.keys) {
            // Read afresh for every key, since the key before may have moved the focus. The
            // ancestor check catches a key that lets the focus slip out to the page behind.
            QWidget *focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr);
            ASSERT_TRUE(sheet->isAncestorOf(focus));
            QTest::keyClick(focus, key);
        }
        EXPECT_EQ(awaitTask(std::move(chosen)), std::optional<int>(c.chosen));
        EXPECT_TRUE(sheetGone());
    }
}

TEST_F(PhoneWindow, ATapOnThePanelOutsideTheRowsKeepsTheSheetOpen)
{
    auto chosen = platform::ui::chooseInSheet(page, picker_sheet_test::tyrePositions());
    PickerSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // Four pixels in from the panel's corner is inside the panel but off the rows.
    clickInWindow(sheet, sheet->panel()->geometry().topLeft() + QPoint(4, 4));
    // Lets pending events run out first, so that a sheet about to close would have done so before
    // it is checked.
    testsupport::pumpUntilAtRest();
    EXPECT_TRUE(sheet->isVisible());
    clickInWindow(option(sheet, QStringLiteral("Front left")));
    EXPECT_EQ(awaitTask(std::move(chosen)), std::optional<int>(0));
}

TEST_F(PhoneWindow, OnAWideWindowTheSheetKeepsToItsWidthCentredAtTheFoot)
{
    window.resize(1280, 800);
    auto chosen = platform::ui::chooseInSheet(page, picker_sheet_test::tyrePositions());
    PickerSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // The layer takes its new size through events, so the panel is measured once the sheet has
    // caught up with the window.
    ASSERT_TRUE(pumpUntil([&] { return sheet->geometry() == window.rect(); }));
    const QRect panel = sheet->panel()->geometry();
    EXPECT_EQ(panel.width(), PickerSheet::maxPanelWidth);
    // Both centres are rounded the same way: a rectangle from 0 to 1279 has its centre at 639.
    EXPECT_EQ(panel.center().x(), window.rect().center().x());
    EXPECT_EQ(panel.bottom(), window.rect().bottom());
    // It follows the window as it is resized.
    window.resize(412, 700);
    ASSERT_TRUE(pumpUntil([&] { return sheet->geometry() == window.rect(); }));
    // The window is now narrower than the widest panel allowed, so the panel fills it. The bottom
    // is 699 because a height of 700 ends one pixel short.
    EXPECT_EQ(sheet->panel()->geometry().width(), 412);
    EXPECT_EQ(sheet->panel()->geometry().bottom(), 699);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_EQ(awaitTask(std::move(chosen)), std::nullopt);
}

// Sixty rows of at least 48 pixels would need 2880, far more than the 880 of the window, so the
// panel can keep to its share only if its content scrolls.
TEST_F(PhoneWindow, ALongListScrollsWithinTheWindowsShare)
{
    platform::ui::SheetChoiceRequest many{.title = QStringLiteral("Vehicle")};
    for (int index = 0; index < 60; ++index)
        many.options.append(QStringLiteral("VAN %1").arg(index));
    auto chosen = platform::ui::chooseInSheet(page, many);
    PickerSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    const QRect panel = sheet->panel()->geometry();
    EXPECT_LE(panel.height(), static_cast<int>(880 * PickerSheet::maxHeightShare));
    EXPECT_GE(panel.top(), 0);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_EQ(awaitTask(std::move(chosen)), std::nullopt);
}

// The bounds run from 20 November to 18 December 2026, so two months can be visited, and each has
// a day just outside the range to test: 19 December after the last, 19 November before the first.
TEST_F(PhoneWindow, TheDatePickerIsAMonthOfDaysWithinItsBoundsNotTheDesktopCalendar)
{
    platform::ui::WidgetDialogs dialogs(page);
    auto picked = dialogs.pickDate({.title = QStringLiteral("Date of incident"),
                                    .initial = QDate(2026, 12, 17),
                                    .first = QDate(2026, 11, 20),
                                    .last = QDate(2026, 12, 18),
                                    .helpText = QStringLiteral("Select date (Europe/London)")});
    PickerSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // Searches everything below the window, so a calendar in a dialog parented there would be
    // found too.
    EXPECT_EQ(window.findChild<QCalendarWidget *>(), nullptr);
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("pickerSheetHelpLabel"))->text(),
              QStringLiteral("Select date (Europe/London)"));
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("pickerSheetMonthLabel"))->text(),
              QStringLiteral("December 2026"));
    ASSERT_NE(day(sheet, QDate(2026, 12, 17)), nullptr);
    EXPECT_TRUE(day(sheet, QDate(2026, 12, 17))->isChecked());
    EXPECT_GE(day(sheet, QDate(2026, 12, 17))->height(), 44);
    EXPECT_FALSE(day(sheet, QDate(2026, 12, 19))->isEnabled());
    auto *next = sheet->findChild<QToolButton *>(QStringLiteral("pickerSheetNextMonthButton"));
    auto *previous
        = sheet->findChild<QToolButton *>(QStringLiteral("pickerSheetPreviousMonthButton"));
    // January lies wholly after the last date, so there is no way forward. Going back is open
    // because November still holds days from the 20th on.
    EXPECT_FALSE(next->isEnabled());
    ASSERT_TRUE(previous->isEnabled());
    clickInWindow(previous);
    EXPECT_EQ(sheet->findChild<QLabel *>(QStringLiteral("pickerSheetMonthLabel"))->text(),
              QStringLiteral("November 2026"));
    // October lies wholly before the first date, so the buttons have now changed places.
    EXPECT_FALSE(previous->isEnabled());
    EXPECT_FALSE(day(sheet, QDate(2026, 11, 19))->isEnabled());
    clickInWindow(day(sheet, QDate(2026, 11, 24)));
    // A tap on a day marks it without answering; the task ends with the confirm button.
    EXPECT_TRUE(day(sheet, QDate(2026, 11, 24))->isChecked());
    clickInWindow(sheet->findChild<QPushButton *>(QStringLiteral("pickerSheetConfirmButton")));
    EXPECT_EQ(awaitTask(std::move(picked)), std::optional<QDate>(QDate(2026, 11, 24)));
    EXPECT_TRUE(sheetGone());

    // A request with no bounds, title or help text, on the same dialogs object, to show that
    // cancelling gives nullopt even though an initial date was set.
    auto cancelled = dialogs.pickDate({.initial = QDate(2026, 12, 17)});
    sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    clickInWindow(sheet->findChild<QPushButton *>(QStringLiteral("pickerSheetCancelButton")));
    EXPECT_EQ(awaitTask(std::move(cancelled)), std::nullopt);
}

TEST_F(PhoneWindow, TheTimePickerIsAnHourAndAMinuteColumnNotATimeField)
{
    platform::ui::WidgetDialogs dialogs(page);
    auto picked = dialogs.pickTime({.initial = QTime(17, 45)});
    PickerSheet *sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(window.findChild<QTimeEdit *>(), nullptr);
    auto *hours = sheet->findChild<QListWidget *>(QStringLiteral("pickerSheetHourList"));
    auto *minutes = sheet->findChild<QListWidget *>(QStringLiteral("pickerSheetMinuteList"));
    ASSERT_NE(hours, nullptr);
    ASSERT_NE(minutes, nullptr);
    // One entry for each hour and minute, so a row's index is also its value: row 7 is hour 7 and
    // row 5 is minute 5, giving 07:05.
    EXPECT_EQ(hours->count(), 24);
    EXPECT_EQ(minutes->count(), 60);
    EXPECT_EQ(hours->currentItem()->text(), QStringLiteral("17"));
    EXPECT_EQ(minutes->currentItem()->text(), QStringLiteral("45"));
    // The current entries are in view, ready to be tapped beside.
    EXPECT_TRUE(hours->viewport()->rect().intersects(hours->visualItemRect(hours->currentItem())));
    // Scrolled into view first, since a row outside the viewport cannot be clicked.
    // visualItemRect() is in viewport coordinates, which is why the click is aimed at the viewport
    // and not at the list.
    hours->scrollToItem(hours->item(7));
    clickInWindow(hours->viewport(), hours->visualItemRect(hours->item(7)).center());
    minutes->scrollToItem(minutes->item(5));
    clickInWindow(minutes->viewport(), minutes->visualItemRect(minutes->item(5)).center());
    clickInWindow(sheet->findChild<QPushButton *>(QStringLiteral("pickerSheetConfirmButton")));
    EXPECT_EQ(awaitTask(std::move(picked)), std::optional<QTime>(QTime(7, 5)));
}

TEST_F(PhoneWindow, TheDesktopFormKeepsTheCalendarAndNoSheet)
{
    // Undoes the touch form set by the fixture before any picker opens. TearDown clearing it again
    // does no harm.
    platform::ui::setPickerFormSource(nullptr);
    platform::ui::WidgetDialogs dialogs(page);
    auto picked = dialogs.pickDate({.initial = QDate(2026, 12, 17)});
    ASSERT_TRUE(pumpUntil([&] { return window.findChild<QCalendarWidget *>() != nullptr; }));
    EXPECT_EQ(window.findChild<PickerSheet *>(), nullptr);
    // Escape goes to the window that holds the calendar, as that is what has to close.
    QTest::keyClick(window.findChild<QCalendarWidget *>()->window(), Qt::Key_Escape);
    EXPECT_EQ(awaitTask(std::move(picked)), std::nullopt);
}
