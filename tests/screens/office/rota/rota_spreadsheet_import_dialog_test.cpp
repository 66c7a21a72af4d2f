// The rota import's review on its own, over a sheet of many rows: ticked and unticked from the
// keyboard and by clicks on rows scrolled far down the list.
#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/ui/dialog_shell.h"
#include "screens/office/rota/rota_import_candidates_view.h"
#include "screens/office/rota/rota_spreadsheet_import_dialog.h"
#include "support/await_task.h"
#include "support/window_clicks.h"

namespace rota_spreadsheet_import_dialog_test {

using testsupport::pumpUntil;

namespace {

// Enough rows to make the list scroll, which the tests of far-down rows depend on. Those tests
// pick rows by their remainder of seven, and the last two must stay ready ones: 2998 % 7 is 2 and
// 2999 % 7 is 3, neither of them 5.
constexpr int kReviewRows = 3000;

// Every seventh row names nobody; the rest are ready.
std::shared_ptr<QList<RotaSpreadsheetCandidate>> reviewCandidates(const CompanyClock &clock)
{
    auto candidates = std::make_shared<QList<RotaSpreadsheetCandidate>>();
    for (int row = 0; row < kReviewRows; ++row) {
        RotaSpreadsheetCandidate candidate;
        candidate.draft.driverText = QStringLiteral("Driver %1").arg(row);
        // The day follows the same remainder, from Monday 3 to Sunday 9 March, so a blocked row
        // always falls on Saturday 8 March.
        candidate.shift.scheduledStart
            = clock.combineLocal(QDate(2025, 3, 3 + row % 7), 6, 0).instant();
        candidate.shift.scheduledEnd
            = clock.combineLocal(QDate(2025, 3, 3 + row % 7), 14, 0).instant();
        if (row % 7 == 5) {
            candidate.issues.append(
                QStringLiteral("No driver matches \"%1\".").arg(candidate.draft.driverText));
        } else {
            candidate.shift.driverId = QStringLiteral("driver-%1").arg(row);
            candidate.shift.driverNameSnapshot = candidate.draft.driverText;
        }
        // Ready rows start ticked and blocked ones unticked, so the first count on the add button
        // equals the number of ready rows.
        candidate.selected = candidate.issues.isEmpty();
        candidates->append(candidate);
    }
    return candidates;
}

// The fixture and the dialog hold the same candidate list through a shared pointer, so a tick made
// in the window can be read straight from the list. GoogleTest builds a new fixture for each test,
// so ticks do not carry over.
class RotaImportReview : public ::testing::Test
{
protected:
    void SetUp() override
    {
        host.resize(1280, 800);
        host.show();
        dialog = new RotaSpreadsheetImportDialog(clock, candidates, {}, QStringLiteral("week.xlsx"),
                                                 &host);
        platform::ui::openInShell(dialog);
        // A failed assertion in SetUp keeps the test body from running, so the tests can use the
        // dialog and the list without checking them again.
        ASSERT_TRUE(pumpUntil([&] { return dialog->isVisible(); }));
        list = dialog->findChild<QListView *>(QStringLiteral("importCandidateList"));
        ASSERT_NE(list, nullptr);
        add = dialog->findChild<QPushButton *>(QStringLiteral("importAddButton"));
    }

    // The dialog was built on the host, which is a member, so it has to go while the host still
    // exists.
    void TearDown() override { delete dialog; }

    bool ticked(int row) const { return candidates->at(row).importable(); }

    // Scrolls the row into view first, because visualRect answers in viewport coordinates and the
    // click must land inside the viewport. The box's place comes from the delegate's own geometry,
    // so the click follows any change in how rows are drawn. A failed assertion here leaves this
    // helper but not the test that called it.
    void clickBox(int row)
    {
        const QModelIndex index = list->model()->index(row, 0);
        list->scrollTo(index);
        const QRect box = RotaImportCandidateDelegate::checkBoxRect(list->visualRect(index), list);
        ASSERT_TRUE(list->viewport()->rect().contains(box.center()));
        testsupport::clickInWindow(list->viewport(), box.center());
        QApplication::processEvents();
    }

    // Declared before the candidates: members are initialised in order of declaration, and the
    // candidates are built with this clock.
    const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    const std::shared_ptr<QList<RotaSpreadsheetCandidate>> candidates = reviewCandidates(clock);
    // Rows 5, 12, 19, …: a seventh of them blocked.
    const int ready = kReviewRows - (kReviewRows + 1) / 7;
    QWidget host;
    RotaSpreadsheetImportDialog *dialog = nullptr;
    QListView *list = nullptr;
    QPushButton *add = nullptr;
};

} // namespace

TEST_F(RotaImportReview, TabReachesTheRowsAndSpaceTicksTheCurrentOneButNeverABlockedRow)
{
    // Of 3000 rows, 3001 / 7 = 428 are blocked, which leaves 2572 on the button.
    EXPECT_EQ(add->text(), QStringLiteral("Add %1 shifts").arg(ready));
    auto *download
        = dialog->findChild<QPushButton *>(QStringLiteral("importDownloadTemplateButton"));
    // Key focus needs an active window, so the Tab step waits for that before it starts.
    dialog->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog->window()));
    download->setFocus();
    QTest::keyClick(download, Qt::Key_Tab);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(list->currentIndex().row(), 0);

    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(ticked(0));
    EXPECT_EQ(add->text(), QStringLiteral("Add %1 shifts").arg(ready - 1));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_TRUE(ticked(0));

    // Row 5 is the first blocked one. It was unticked already, so the unchanged count on the
    // button is what shows that Space did nothing.
    for (int step = 0; step < 5; ++step)
        QTest::keyClick(list, Qt::Key_Down);
    ASSERT_EQ(list->currentIndex().row(), 5);
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(ticked(5));
    EXPECT_EQ(add->text(), QStringLiteral("Add %1 shifts").arg(ready));

    // The last row, far down the list, comes into sight and ticks the same.
    QTest::keyClick(list, Qt::Key_End);
    ASSERT_EQ(list->currentIndex().row(), kReviewRows - 1);
    EXPECT_TRUE(list->viewport()->rect().intersects(list->visualRect(list->currentIndex())));
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_FALSE(ticked(kReviewRows - 1));
    EXPECT_EQ(add->text(), QStringLiteral("Add %1 shifts").arg(ready - 1));
}

TEST_F(RotaImportReview, RowsFarDownTheListTickByTheirBoxesAndTheShiftsFollowTheTicks)
{
    // Without a scroll range the far rows would be in sight from the start and the test would
    // prove nothing about scrolling.
    ASSERT_GT(list->verticalScrollBar()->maximum(), 0);
    const int far = kReviewRows - 2;
    ASSERT_TRUE(candidates->at(far).issues.isEmpty());
    clickBox(far);
    EXPECT_FALSE(ticked(far));
    EXPECT_EQ(add->text(), QStringLiteral("Add %1 shifts").arg(ready - 1));
    // A blocked row's box answers nothing, and a row drawn below it is still where it is shown.
    const int blocked = 5 + 7 * 300;
    clickBox(blocked);
    EXPECT_FALSE(ticked(blocked));
    // Row 2105 is blocked, since 2105 % 7 is 5, and 2106 below it is ready. Unticking 2106 while
    // 2107 stays ticked shows that the click hit the row aimed at, not a neighbour shifted by the
    // taller blocked rows.
    clickBox(blocked + 1);
    EXPECT_FALSE(ticked(blocked + 1));
    EXPECT_TRUE(ticked(blocked + 2));
    EXPECT_EQ(add->text(), QStringLiteral("Add %1 shifts").arg(ready - 2));

    const QList<Shift> shifts = dialog->selectedShifts();
    // Two ready rows were unticked, 2998 and 2106, so 2570 shifts remain. The first and last ids
    // then show that they come in row order.
    ASSERT_EQ(shifts.size(), ready - 2);
    QStringList order;
    for (const Shift &shift : shifts)
        order.append(shift.driverId);
    EXPECT_FALSE(order.contains(QStringLiteral("driver-%1").arg(far)));
    EXPECT_FALSE(order.contains(QStringLiteral("driver-%1").arg(blocked + 1)));
    EXPECT_EQ(order.front(), QStringLiteral("driver-0"));
    EXPECT_EQ(order.back(), QStringLiteral("driver-%1").arg(kReviewRows - 1));
}

TEST_F(RotaImportReview, EachRowReadsOutItsSummaryDayTimesAndProblems)
{
    const QAbstractItemModel *rows = list->model();
    ASSERT_EQ(rows->rowCount(), kReviewRows);
    const QModelIndex first = rows->index(0, 0);
    EXPECT_EQ(first.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Driver 0"));
    EXPECT_EQ(first.data(Qt::AccessibleDescriptionRole).toString(),
              QStringLiteral("Mon 3 Mar 06:00–14:00"));
    const QModelIndex blocked = rows->index(5, 0);
    EXPECT_EQ(blocked.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Driver 5"));
    EXPECT_EQ(blocked.data(Qt::AccessibleDescriptionRole).toString(),
              QStringLiteral("Sat 8 Mar 06:00–14:00 No driver matches \"Driver 5\"."));
    EXPECT_FALSE(blocked.flags().testFlag(Qt::ItemIsUserCheckable));
    // A blocked row is taller by its line of problems.
    EXPECT_GT(list->visualRect(blocked).height(), list->visualRect(first).height());
}

TEST_F(RotaImportReview, TheRowsAre640WideOnTheDesktopAndWrapToAPhoneWideWindow)
{
    EXPECT_EQ(list->width(), 640);
    QWidget phone;
    phone.resize(412, 800);
    phone.show();
    // This second dialog shares the candidates with the fixture's own, so ticked() reads its
    // clicks too.
    auto *narrow = new RotaSpreadsheetImportDialog(clock, candidates, {},
                                                   QStringLiteral("week.xlsx"), &phone);
    platform::ui::openInShell(narrow);
    ASSERT_TRUE(pumpUntil([&] { return narrow->isVisible(); }));
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    auto *rows = narrow->findChild<QListView *>(QStringLiteral("importCandidateList"));
    ASSERT_NE(rows, nullptr);
    // Maps the list's right edge into the window's coordinates, so margins and any parents in
    // between are counted.
    EXPECT_LE(rows->mapTo(&phone, QPoint(rows->width(), 0)).x(), phone.width())
        << "the list runs past the window's edge";
    // The rows were measured at the narrower width: a box far down is where it is drawn.
    const QModelIndex row = rows->model()->index(7 * 40, 0);
    ASSERT_TRUE(candidates->at(row.row()).issues.isEmpty());
    rows->scrollTo(row);
    const QRect box = RotaImportCandidateDelegate::checkBoxRect(rows->visualRect(row), rows);
    ASSERT_TRUE(rows->viewport()->rect().contains(box.center()));
    testsupport::clickInWindow(rows->viewport(), box.center());
    QApplication::processEvents();
    EXPECT_FALSE(ticked(row.row()));
    delete narrow;
}

} // namespace rota_spreadsheet_import_dialog_test
