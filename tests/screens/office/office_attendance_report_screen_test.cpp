/*
 * Drives the office attendance report page through its widgets, from seeded shifts on a local
 * backend to what the user sees and what the page sends back. A typical test seeds depots and
 * shifts, opens the page, waits for its rows, then finds widgets by object name and acts on them.
 * Loading, filtering and saving finish asynchronously, so a test pumps events until the expected
 * state shows before it asserts. The fixture's scripted dialogs, file picker and printer answer in
 * place of the user, which means an answer has to be queued before the click that asks for it.
 * Requests recorded by the backend then show what was, or was not, sent.
 */
#include "screens/office/reports/office_attendance_report_screen.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

#include "app/app_routes.h"
#include "app/target_platform.h"
#include "screens/office/report_screen_fixture.h"
#include "screens/office/reports/office_overtime_decision_dialog.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "support/page_checks.h"
#include "support/pdf_text.h"
#include "support/phone_width.h"
#include "widgets/async_state_card.h"
#include "widgets/elided_label.h"
#include "widgets/office_reports/office_report_blocks.h"
#include "widgets/office_reports/report_export_bar.h"

namespace office_attendance_report_screen_test {

using testsupport::pumpUntil;

// Each id stands for one seeded outcome, so a request's p_shift_id shows which row it was sent
// for.
const QString kOnTime = QStringLiteral("7a000000-0000-4000-8000-0000000000b1");
const QString kLate = QStringLiteral("7a000000-0000-4000-8000-0000000000b2");
const QString kMissed = QStringLiteral("7a000000-0000-4000-8000-0000000000b3");

// Adds this report's sample data and widget readers to the shared report fixture. GoogleTest
// builds a new fixture object for each test, so every test seeds its own rows before it opens the
// page.
class OfficeAttendanceReportScreenTest : public testsupport::ReportScreenFixture
{
protected:
    // This week: Amy on time at North yard, Ben late at South yard with pending overtime, Cal
    // missed on Tuesday.
    void seedWeek()
    {
        // Depots come first because the shifts below refer to them by id.
        seedDepots();
        // Amy checks in at 06:00 for a 06:00 start, so she counts as on time with no grace needed.
        seedShift({.id = kOnTime,
                   .driverId = amy,
                   .driverName = QStringLiteral("Amy Driver"),
                   .depotId = kDepotNorth,
                   .start = local(7, 6),
                   .checkIn = local(7, 6),
                   .checkOut = local(7, 14),
                   .status = QStringLiteral("completed")});
        // Ben checks in 40 minutes after his 08:00 start, well past either grace period used in
        // these tests. His requested end of 17:38 is pending, which is what brings up the overtime
        // banner and the review button.
        seedShift({.id = kLate,
                   .driverId = ben,
                   .driverName = QStringLiteral("Ben Driver"),
                   .depotId = kDepotSouth,
                   .start = local(9, 8),
                   .checkIn = local(9, 8, 40),
                   .checkOut = local(9, 17, 38),
                   .status = QStringLiteral("completed"),
                   .lateReason = QStringLiteral("Traffic on the A38"),
                   .overtimeStatus = QStringLiteral("pending"),
                   .requestedEnd = local(9, 17, 38)});
        // Cal has neither a depot nor a check-in. Filtering on any depot therefore drops this row,
        // and its actual start has nothing to show but a dash. Seeded last though it starts before
        // Ben's shift, it also lets the tests tell start order from seeding order.
        seedShift({.id = kMissed,
                   .driverId = cal,
                   .driverName = QStringLiteral("Cal Driver"),
                   .start = local(8, 7),
                   .status = QStringLiteral("missed")});
    }

    // Returns the page only after its content and its depot filter have appeared, so callers can
    // use both at once. The checks are EXPECT rather than ASSERT because GoogleTest's ASSERT
    // macros need a function returning void; after a failed wait the test still goes on with the
    // returned page.
    OfficeAttendanceReportScreen *openReport(int width = 1400)
    {
        auto *screen = new OfficeAttendanceReportScreen(pageOptions(), nullptr);
        showPage(screen, width);
        EXPECT_TRUE(waitForContent(screen));
        // The combo box is waited for separately, since the depot tests look it up straight after
        // this method returns.
        EXPECT_TRUE(pumpUntil([screen] {
            return screen->findChild<QComboBox *>(QStringLiteral("depotFilterCombo")) != nullptr;
        }));
        return screen;
    }

    // Reads the driver names in the order findChildren yields the cells. Callers compare the whole
    // list, so a wrong order, an extra row or a missing row all fail.
    static QStringList driverCells(QWidget *screen)
    {
        QStringList names;
        for (const QLabel *cell :
             screen->findChildren<QLabel *>(QStringLiteral("attendanceDriverCell")))
            names.append(cell->text());
        return names;
    }

    // Maps each tile's label to its displayed text. Two tiles with the same label would leave only
    // the later one, and an unknown label reads as an empty string, so a renamed tile fails the
    // comparison instead of crashing.
    static QMap<QString, QString> tileValues(QWidget *screen)
    {
        QMap<QString, QString> values;
        for (const OfficeReportKpiTile *tile : screen->findChildren<OfficeReportKpiTile *>())
            values.insert(tile->label(), tile->value());
        return values;
    }

    // Chooses the item of the combo box as a user does, by its text.
    static void choose(QComboBox *combo, const QString &text)
    {
        // A failed ASSERT here leaves only this helper, not the calling test, which then usually
        // fails at its next wait because the filter never changed.
        ASSERT_NE(combo, nullptr);
        const int index = combo->findText(text);
        // The item texts are gathered only for the failure message, so that a missing choice shows
        // what the combo box offered.
        QStringList items;
        for (int i = 0; i < combo->count(); ++i)
            items.append(combo->itemText(i));
        ASSERT_GE(index, 0) << text.toStdString() << " not in " << items.join(", ").toStdString();
        combo->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // signal is sent by hand to reach code listening for it.
        Q_EMIT combo->activated(index);
    }

    // Waits for content and for exactly these drivers together. Content alone is not enough: just
    // after a filter change the old rows may still be on screen and would pass. For the same
    // reason the expected list has to differ from the rows shown before the action, or the wait
    // ends at once.
    bool reloadedWith(OfficeAttendanceReportScreen *screen, const QStringList &drivers)
    {
        return pumpUntil([&] { return waitForContent(screen) && driverCells(screen) == drivers; });
    }
};

TEST_F(OfficeAttendanceReportScreenTest, ShowsTilesTableAndTheOvertimeBannerInCompanyTime)
{
    seedWeek();
    OfficeAttendanceReportScreen *screen = openReport();
    // Rows run by scheduled start: Amy on the 7th, Cal on the 8th, Ben on the 9th. That is neither
    // seeding order nor alphabetical order, so the list pins the sort.
    EXPECT_EQ(driverCells(screen), (QStringList{"Amy Driver", "Cal Driver", "Ben Driver"}));
    const QMap<QString, QString> tiles = tileValues(screen);
    EXPECT_EQ(tiles.value("Expected"), QStringLiteral("3"));
    EXPECT_EQ(tiles.value("On time"), QStringLiteral("1"));
    EXPECT_EQ(tiles.value("Late"), QStringLiteral("1"));
    EXPECT_EQ(tiles.value("Missed"), QStringLiteral("1"));
    // A late arrival still counts as attended: one on time plus one late out of three expected is
    // 2 / 3, shown as 66.7%.
    EXPECT_EQ(tiles.value("Attendance"), QStringLiteral("66.7%"));
    QStringList actual;
    for (const QLabel *cell :
         screen->findChildren<QLabel *>(QStringLiteral("attendanceActualStartCell")))
        actual.append(cell->text());
    // The dash in the middle is Cal's missed shift, which has no check-in. The others are check-in
    // times, so Ben reads 08:40 and not his scheduled 08:00.
    EXPECT_EQ(actual, (QStringList{"06:00", "\u2014", "08:40"}));
    const auto *banner = screen->findChild<QLabel *>(QStringLiteral("overtimeBannerText"));
    ASSERT_NE(banner, nullptr);
    EXPECT_TRUE(banner->text().startsWith(QStringLiteral("1 overtime request(s) in this period.")));
    click(screen->findChild<QPushButton *>(QStringLiteral("openOvertimeButton")));
    // Comparing the whole list also proves that one click leads to exactly one navigation.
    EXPECT_EQ(visited, QStringList{AppRoutes::officeReportsOvertime});

    // The banner follows the filtered rows.
    choose(screen->findChild<QComboBox *>(QStringLiteral("driverFilterCombo")),
           QStringLiteral("Amy Driver"));
    ASSERT_TRUE(reloadedWith(screen, {"Amy Driver"}));
    // Only Ben's row has pending overtime, so with Amy alone in the table the banner has to be
    // gone altogether, not merely show a zero.
    EXPECT_EQ(screen->findChild<QLabel *>(QStringLiteral("overtimeBannerText")), nullptr);
}

TEST_F(OfficeAttendanceReportScreenTest,
       AtTheWidthOf1280TheHeadingsFitAndALongReasonEndsInAnEllipsis)
{
    seedDepots();
    // Long enough to overflow two lines of its column, which forces the cell to shorten it.
    const QString reason = QStringLiteral(
        "Stuck behind a breakdown on the M27 westbound between junctions 5 and 3, then diverted "
        "through Eastleigh and held again at the level crossing");
    seedShift({.id = kLate,
               .driverId = ben,
               .driverName = QStringLiteral("Ben Driver"),
               .depotId = kDepotSouth,
               .start = local(9, 8),
               .checkIn = local(9, 8, 40),
               .status = QStringLiteral("completed"),
               .lateReason = reason});
    // The page's room in a 1280-pixel window beside the open sidebar.
    auto *screen = new OfficeAttendanceReportScreen(pageOptions(), nullptr);
    showPage(screen, 1280 - 248);
    ASSERT_TRUE(waitForContent(screen));
    ASSERT_TRUE(pumpUntil([screen] {
        return screen->findChild<QLabel *>(QStringLiteral("attendanceLateReasonCell")) != nullptr;
    }));
    // Pending layout and paint events have to run first, because whether a label is elided depends
    // on its final width.
    testsupport::drainEvents();
    testsupport::saveShotIfAsked(screen, QStringLiteral("attendance_report_1032"));

    QStringList headings;
    for (const ElidedLabel *heading :
         screen->findChildren<ElidedLabel *>(QStringLiteral("reportTableHeading"))) {
        headings.append(heading->fullText());
        EXPECT_FALSE(heading->isElided()) << heading->text().toStdString();
    }
    // The last heading is empty on purpose: it stands over the column of row actions, and it still
    // counts as a column.
    EXPECT_EQ(headings,
              (QStringList{"Driver", "Depot", "Scheduled start", "Actual start", "Late reason",
                           "Status", "How late", ""}));
    const auto *late = screen->findChild<ElidedLabel *>(QStringLiteral("attendanceLateReasonCell"));
    ASSERT_NE(late, nullptr);
    EXPECT_TRUE(late->isElided());
    // One line break means two lines of text. Together with the ellipsis below, this shows that
    // the reason wraps once and is then cut, while the tooltip keeps the full wording.
    EXPECT_EQ(late->text().count(QLatin1Char('\n')), 1) << "two lines";
    EXPECT_TRUE(late->text().endsWith(QChar(0x2026)));
    EXPECT_EQ(late->toolTip(), reason);
    EXPECT_EQ(testsupport::silentlyCutLabels(screen), QStringList());
}

TEST_F(OfficeAttendanceReportScreenTest, AtTheWidthOf1280TheScheduledStartShowsItsDateAndTime)
{
    seedDepots();
    // A week of shifts: the report is taller than the window and its scroll bar takes a share
    // of the width, as on a real working week.
    for (int day = 7; day <= 11; ++day) {
        // Two shifts a day over five days give the ten rows awaited below. The day is padded to
        // two digits and followed by the driver's index, so day 7 with n = 1 ends in 071; this
        // keeps the ids distinct and the last group at twelve digits.
        for (int n = 0; n < 2; ++n) {
            seedShift(
                {.id = QStringLiteral("7a000000-0000-4000-8000-000000000%1%2")
                           .arg(day, 2, 10, QLatin1Char('0'))
                           .arg(n),
                 .driverId = n == 0 ? amy : ben,
                 .driverName = n == 0 ? QStringLiteral("Amy Driver") : QStringLiteral("Ben Driver"),
                 .depotId = kDepotSouth,
                 .start = local(day, 6),
                 .checkIn = local(day, 6, 14),
                 .checkOut = local(day, 14),
                 .status = QStringLiteral("completed")});
        }
    }
    auto *screen = new OfficeAttendanceReportScreen(pageOptions(), nullptr);
    showPage(screen, 1280 - 248);
    // The height left under the app bar of an 800-pixel window.
    screen->resize(1280 - 248, 800 - 110);
    ASSERT_TRUE(waitForContent(screen));
    QList<ElidedLabel *> scheduled;
    ASSERT_TRUE(pumpUntil([&] {
        scheduled = screen->findChildren<ElidedLabel *>(QStringLiteral("attendanceScheduledCell"));
        // Waiting for the exact count keeps the loop below from passing on an empty or half-filled
        // table.
        return scheduled.size() == 10;
    }));
    testsupport::drainEvents();
    for (const ElidedLabel *cell : scheduled) {
        // The anchors at both ends demand a complete date and time, such as 07/12/2026 06:00. The
        // full text is matched because it is independent of the width; the elision check that
        // follows covers what is really visible.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$"))
                        .match(cell->fullText())
                        .hasMatch())
            << cell->fullText().toStdString();
        EXPECT_FALSE(cell->isElided()) << cell->text().toStdString();
    }
}

TEST_F(OfficeAttendanceReportScreenTest, TheReviewColumnKeepsItsButtonInTheSmallestWindow)
{
    // GTEST_SKIP returns from the test at once, so nothing is seeded or opened on a phone build.
    if (buildTargetPlatform() != TargetPlatform::desktop)
        GTEST_SKIP()
            << "the table in the smallest window is the desktop build's; the phone build "
               "takes rows there (ThePhoneBuildTakesRowsWithTheirActionsWhereTheTableWouldCut)";
    seedWeek();
    // The page's room in the smallest desktop window beside the open sidebar, where one share
    // of the row is narrower than the button.
    OfficeAttendanceReportScreen *screen = openReport(800 - 248);
    ASSERT_TRUE(pumpUntil([screen] {
        return screen->findChild<QPushButton *>(QStringLiteral("reviewOvertimeButton")) != nullptr;
    }));
    testsupport::drainEvents();
    EXPECT_EQ(testsupport::squeezedButtons(screen), "");
    EXPECT_EQ(testsupport::cutOnTheRight(screen, true), "");

    const auto *review = screen->findChild<QPushButton *>(QStringLiteral("reviewOvertimeButton"));
    // Climbs from the button to the row that holds it, so the columns are measured on the very row
    // whose button needs the extra room. The loop ends with null if no ancestor has that name, and
    // the assertion after it stops the test there.
    const QWidget *row = review->parentWidget();
    while (row != nullptr && row->objectName() != QLatin1String("reportTableRow"))
        row = row->parentWidget();
    ASSERT_NE(row, nullptr);
    // Only direct children count as columns; a widget of the same name nested inside a cell would
    // upset the pairing by index.
    const QList<QWidget *> cells = row->findChildren<QWidget *>(QStringLiteral("reportTableCell"),
                                                                Qt::FindDirectChildrenOnly);
    const QList<ElidedLabel *> headings
        = screen->findChildren<ElidedLabel *>(QStringLiteral("reportTableHeading"));
    // This has to be an ASSERT: the loop reads both lists with one index, and a shorter headings
    // list would be read past its end.
    ASSERT_EQ(cells.size(), headings.size());
    // Every heading stands over its column.
    for (qsizetype index = 0; index < cells.size(); ++index) {
        SCOPED_TRACE(headings.at(index)->fullText().toStdString());
        // Cells and headings have different parents, so their own x values cannot be compared.
        // Mapping both origins to the screen puts them in one coordinate system.
        EXPECT_EQ(cells.at(index)->mapTo(screen, QPoint()).x(),
                  headings.at(index)->mapTo(screen, QPoint()).x());
        EXPECT_EQ(cells.at(index)->width(), headings.at(index)->width());
    }
}

TEST_F(OfficeAttendanceReportScreenTest, OpeningReadsTheDepotsOnceForTheFilterAndTheirGrace)
{
    seedDepots();
    // Eight minutes late: late on the company's five minutes' grace, on time on the depot's ten.
    seedShift({.id = kLate,
               .driverId = ben,
               .driverName = QStringLiteral("Ben Driver"),
               .depotId = kDepotNorth,
               .start = local(9, 8),
               .checkIn = local(9, 8, 8),
               .status = QStringLiteral("completed")});
    // Clears what was logged before the page exists, so the counts below cover its opening alone.
    backend().clearRequestLog();
    OfficeAttendanceReportScreen *screen = openReport();
    const QMap<QString, QString> tiles = tileValues(screen);
    // With 8 minutes of lateness the result depends on which grace applies: 8 is over the
    // company's 5 but within the depot's 10. One on time and none late proves that the depot's
    // value wins.
    EXPECT_EQ(tiles.value("On time"), QStringLiteral("1"));
    EXPECT_EQ(tiles.value("Late"), QStringLiteral("0"));
    const auto readsOf = [&](const QString &path) {
        qsizetype count = 0;
        for (const localbackend::LoggedRequest &request : backend().requestLog())
            count += request.path == path ? 1 : 0;
        return count;
    };
    // One read has to serve both the filter's choices and the grace periods; a second request for
    // either would make this 2.
    EXPECT_EQ(readsOf(QStringLiteral("/rest/v1/depots")), 1);
    EXPECT_EQ(readsOf(QStringLiteral("/rest/v1/companies")), 1);
}

TEST_F(OfficeAttendanceReportScreenTest,
       ThePhoneBuildTakesRowsWithTheirActionsWhereTheTableWouldCut)
{
    seedWeek();
    // Set before any page is built, so that each page in the loop is laid out as on the phone
    // build.
    setBuildTargetPlatformForTests(TargetPlatform::phone);
    for (const int width : {testsupport::kPhoneWidth, 800, 1280}) {
        SCOPED_TRACE(width);
        OfficeAttendanceReportScreen *screen = openReport(width);
        // Of the three widths only 1280 gets the table, even on the phone build. 800 gets full
        // rows and the phone width gets compact ones, so the loop covers each of the three
        // layouts.
        const bool wide = width >= 1280;
        EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("attendanceTable")) != nullptr, wide);
        if (!wide) {
            QStringList drivers;
            for (const OfficeReportDataRow *row : screen->findChildren<OfficeReportDataRow *>()) {
                drivers.append(row->title());
                EXPECT_EQ(row->isCompact(), width == testsupport::kPhoneWidth);
                // Each row carries its status and its delete button.
                EXPECT_NE(row->findChild<QToolButton *>(QStringLiteral("deleteAttendanceButton")),
                          nullptr);
            }
            EXPECT_EQ(drivers, (QStringList{"Amy Driver", "Cal Driver", "Ben Driver"}));
        }
        EXPECT_EQ(testsupport::sidewaysOverflow(screen), "");
        EXPECT_EQ(testsupport::silentlyCutLabels(screen), QStringList());
        testsupport::saveShotIfAsked(screen,
                                     QStringLiteral("phone_attendance_report_%1").arg(width));
    }
}

TEST_F(OfficeAttendanceReportScreenTest, DepotFilterNarrowsAndAllDepotsClearsIt)
{
    seedWeek();
    OfficeAttendanceReportScreen *screen = openReport();
    choose(screen->findChild<QComboBox *>(QStringLiteral("depotFilterCombo")),
           QStringLiteral("South yard"));
    ASSERT_TRUE(reloadedWith(screen, {"Ben Driver"}));
    // The filter has to hold the depot's id and not the chosen name, since both come from the same
    // combo box item.
    EXPECT_EQ(screen->filters().depotId, kDepotSouth);

    choose(screen->findChild<QComboBox *>(QStringLiteral("statusFilterCombo")),
           QStringLiteral("Missed"));
    // South yard has only Ben's late shift, so adding Missed leaves no rows. Empty driver cells
    // alone could also mean a reload in progress, hence the wait for content and a state card as
    // well.
    ASSERT_TRUE(pumpUntil([&] {
        return waitForContent(screen) && screen->findChild<AsyncStateCard *>() != nullptr
            && driverCells(screen).isEmpty();
    }));
    // The page may show more than one state card, so one with the right message is enough.
    bool noRowsCard = false;
    for (const AsyncStateCard *card : screen->findChildren<AsyncStateCard *>())
        noRowsCard |= card->message() == QStringLiteral("No rows match the current filters.");
    EXPECT_TRUE(noRowsCard);
    EXPECT_NE(screen->findChild<ReportExportBar *>(), nullptr);
    // With no rows there is nothing to divide by, and the tile still has to read as a plain zero
    // percentage.
    EXPECT_EQ(tileValues(screen).value("Attendance"), QStringLiteral("0.0%"));

    // The filters are lifted one at a time: clearing the status first must bring back Ben alone,
    // which shows that the depot filter stayed in force.
    choose(screen->findChild<QComboBox *>(QStringLiteral("statusFilterCombo")),
           QStringLiteral("All statuses"));
    ASSERT_TRUE(reloadedWith(screen, {"Ben Driver"}));
    choose(screen->findChild<QComboBox *>(QStringLiteral("depotFilterCombo")),
           QStringLiteral("All depots"));
    ASSERT_TRUE(reloadedWith(screen, {"Amy Driver", "Cal Driver", "Ben Driver"}));
    // Equality with a default-constructed value shows that the "All" choices reset their fields
    // completely, leaving no trace of the earlier selection.
    EXPECT_EQ(screen->filters(), ReportFilters());
    EXPECT_EQ(screen->findChild<QComboBox *>(QStringLiteral("depotFilterCombo"))->currentText(),
              QStringLiteral("All depots"));
}

TEST_F(OfficeAttendanceReportScreenTest, DeleteAsksFirstAndOnlyDeletesOnDelete)
{
    seedWeek();
    OfficeAttendanceReportScreen *screen = openReport();
    // Looks the buttons up afresh on each call, so no pointer is kept across a reload that may
    // replace the rows.
    const auto deleteButtons = [&] {
        return screen->findChildren<QToolButton *>(QStringLiteral("deleteAttendanceButton"));
    };
    // Two ways of not confirming, the Cancel answer and closing the dialog without one, must both
    // leave the record alone.
    for (const bool dismiss : {false, true}) {
        SCOPED_TRACE(dismiss ? "dismissed" : "cancelled");
        backend().clearRequestLog();
        if (dismiss)
            dialogs->dismiss();
        else
            dialogs->answer(QStringLiteral("Cancel"));
        // The dialogs object keeps every question asked so far, so each round waits for one more
        // than it started with.
        const qsizetype asked = dialogs->questions().size();
        click(deleteButtons().first());
        ASSERT_TRUE(pumpUntil([&] { return dialogs->questions().size() == asked + 1; }));
        EXPECT_EQ(dialogs->questions().last().title, QStringLiteral("Delete attendance record?"));
        // A request sent by mistake would go out only after the answer, so the test lets the page
        // come to rest before it checks that the log is empty.
        ASSERT_TRUE(testsupport::pumpUntilAtRest());
        EXPECT_TRUE(sentTo(QStringLiteral("delete_office_attendance")).isEmpty());
    }
    dialogs->answer(QStringLiteral("Delete"));
    // The first button belongs to Amy's row, as rows run by start time. That is why the request
    // below carries her shift's id and why she is the driver missing from the reloaded table.
    click(deleteButtons().first());
    ASSERT_TRUE(reloadedWith(screen, {"Cal Driver", "Ben Driver"}));
    EXPECT_EQ(sentOnceTo(QStringLiteral("delete_office_attendance")),
              (Json{{"p_shift_id", kOnTime},
                    {"p_reason", nullptr},
                    {"p_company_id", testsupport::kCompany}}));
    EXPECT_EQ(message(screen), QStringLiteral("Attendance record deleted."));
}

TEST_F(OfficeAttendanceReportScreenTest, ReviewApprovesThePaidFinishPickedOnTheQuarterHour)
{
    seedWeek();
    OfficeAttendanceReportScreen *screen = openReport();
    click(screen->findChild<QPushButton *>(QStringLiteral("reviewOvertimeButton")));
    OfficeOvertimeDecisionDialog *dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        dialog = screen->findChild<OfficeOvertimeDecisionDialog *>();
        return dialog != nullptr && dialog->isVisible();
    }));
    auto *time = dialog->findChild<QPushButton *>(QStringLiteral("paidFinishTimeButton"));
    // The requested 17:38 is offered as 17:45. It lies 8 minutes after one quarter hour and 7
    // before the next, so rounding up and rounding to the nearest agree here, while rounding down
    // would give 17:30.
    EXPECT_EQ(time->text(), QStringLiteral("17:45"));
    // The shift was due to end at 16:00.
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("paidExtraLabel"))->text(),
              QStringLiteral("Pays 1h 45m after the scheduled finish."));
    // Off the quarter hour on purpose: 18:08 has to become 18:15 on the button and in the request.
    dialogs->answerTime(QTime(18, 8));
    click(time);
    ASSERT_TRUE(pumpUntil([&] { return time->text() == QStringLiteral("18:15"); }));
    // The picker has to open on the rounded time shown on the button, not on the raw 17:38.
    EXPECT_EQ(dialogs->timePicks().first().initial, QTime(17, 45));
    // The spaces around the note are there to be trimmed; the request below holds "Tacho checked"
    // without them.
    QTest::keyClicks(dialog->findChild<QWidget *>(QStringLiteral("overtimeNoteEdit")),
                     QStringLiteral("  Tacho checked "));
    click(dialog->findChild<QPushButton *>(QStringLiteral("overtimeApproveButton")));
    ASSERT_TRUE(pumpUntil([&] { return message(screen) == QStringLiteral("Overtime approved."); }));
    // The approved end goes out as a UTC instant built from the company's local 18:15, so the date
    // comes from the shift and only the time from the picker.
    EXPECT_EQ(sentOnceTo(QStringLiteral("decide_attendance_overtime")),
              (Json{{"p_shift_id", kLate},
                    {"p_approve", true},
                    {"p_note", "Tacho checked"},
                    {"p_approved_end", local(9, 18, 15).toUtcIsoString().toStdString()}}));
    // Ben's was the only pending request, so once the decision is stored and the report reloaded,
    // no banner may remain.
    ASSERT_TRUE(pumpUntil([&] {
        return waitForContent(screen)
            && screen->findChild<QLabel *>(QStringLiteral("overtimeBannerText")) == nullptr;
    }));
}

TEST_F(OfficeAttendanceReportScreenTest, CancellingTheOvertimeDialogSendsNothing)
{
    seedWeek();
    OfficeAttendanceReportScreen *screen = openReport();
    backend().clearRequestLog();
    click(screen->findChild<QPushButton *>(QStringLiteral("reviewOvertimeButton")));
    OfficeOvertimeDecisionDialog *dialog = nullptr;
    ASSERT_TRUE(pumpUntil([&] {
        dialog = screen->findChild<OfficeOvertimeDecisionDialog *>();
        return dialog != nullptr && dialog->isVisible();
    }));
    click(dialog->findChild<QPushButton *>(QStringLiteral("overtimeCancelButton")));
    // Waits until the dialog is no longer a child of the page, which asks more than being hidden,
    // so the checks that follow run after it has fully gone.
    ASSERT_TRUE(
        pumpUntil([&] { return screen->findChild<OfficeOvertimeDecisionDialog *>() == nullptr; }));
    EXPECT_TRUE(sentTo(QStringLiteral("decide_attendance_overtime")).isEmpty());
    EXPECT_TRUE(message(screen).isEmpty());
}

TEST_F(OfficeAttendanceReportScreenTest, CsvAndPdfAreSavedUnderThePeriodsNameAndPrintGetsTheSame)
{
    seedWeek();
    OfficeAttendanceReportScreen *screen = openReport();
    const QString csvPath = saveDir.filePath(QStringLiteral("saved.csv"));
    files->answerSave(csvPath);
    click(screen->findChild<QPushButton *>(QStringLiteral("downloadCsvButton")));
    // Both conditions are needed: the message shows that the export ended, and the busy flag shows
    // that the next one may start.
    ASSERT_TRUE(pumpUntil([&] { return !message(screen).isEmpty() && !screen->isBusy(); }));
    EXPECT_EQ(message(screen), QStringLiteral("CSV exported: ") + csvPath);
    ASSERT_EQ(files->saveQuestions().size(), 1);
    EXPECT_EQ(files->saveQuestions().at(0).suggestedName,
              QStringLiteral("attendance_2026-12-07_to_2026-12-13.csv"));
    EXPECT_EQ(files->saveQuestions().at(0).mediaType, QStringLiteral("text/csv"));
    QFile csv(csvPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QStringList lines
        = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One heading line and three shifts; SkipEmptyParts drops the empty piece after a final line
    // break. The rows keep the table's order, so Amy is at index 1 and Ben, with his reason, at
    // index 3.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("Amy Driver")));
    EXPECT_TRUE(lines.at(3).contains(QStringLiteral("Traffic on the A38")));

    const QString pdfPath = saveDir.filePath(QStringLiteral("saved.pdf"));
    files->answerSave(pdfPath);
    click(screen->findChild<QPushButton *>(QStringLiteral("downloadPdfButton")));
    // The CSV message may still be showing, so a check for any message would end too early. Only
    // the exact PDF text will do.
    ASSERT_TRUE(pumpUntil([&] {
        return message(screen) == QStringLiteral("PDF exported: ") + pdfPath && !screen->isBusy();
    }));
    EXPECT_EQ(files->saveQuestions().at(1).suggestedName,
              QStringLiteral("attendance_2026-12-07_to_2026-12-13.pdf"));
    EXPECT_EQ(files->saveQuestions().at(1).mediaType, QStringLiteral("application/pdf"));
    QFile pdf(pdfPath);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray saved = pdf.readAll();
    const QString text = testsupport::pdfText(saved);
    EXPECT_TRUE(text.contains(QStringLiteral("Alpha Haulage"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Ben Driver"))) << text.toStdString();

    click(screen->findChild<QPushButton *>(QStringLiteral("printPdfButton")));
    ASSERT_TRUE(pumpUntil([&] { return printer->jobs().size() == 1 && !screen->isBusy(); }));
    EXPECT_EQ(printer->jobs().first().jobName, QStringLiteral("Document"));
    // The extracted text is compared rather than the bytes, so the print job has to match the
    // saved document in wording but need not be the identical file.
    EXPECT_EQ(testsupport::pdfText(printer->jobs().first().pdf), text);
}

TEST_F(OfficeAttendanceReportScreenTest, ACancelledSaveIsSilentAndFreesTheBar)
{
    seedWeek();
    OfficeAttendanceReportScreen *screen = openReport();
    for (const char *button : {"downloadCsvButton", "downloadPdfButton"}) {
        SCOPED_TRACE(button);
        // An empty optional stands for a user who closes the save dialog without choosing a file.
        files->answerSave(std::nullopt);
        const qsizetype asked = files->saveQuestions().size();
        click(screen->findChild<QPushButton *>(QString::fromLatin1(button)));
        ASSERT_TRUE(pumpUntil(
            [&] { return files->saveQuestions().size() == asked + 1 && !screen->isBusy(); }));
        EXPECT_TRUE(message(screen).isEmpty());
        for (const QPushButton *each :
             screen->findChild<ReportExportBar *>()->findChildren<QPushButton *>())
            EXPECT_TRUE(each->isEnabled());
    }
}

TEST_F(OfficeAttendanceReportScreenTest,
       FailedExportsPrintsDeletesAndDecisionsSaySoAndKeepTheReport)
{
    seedWeek();
    OfficeAttendanceReportScreen *screen = openReport();
    // The refusals are set up after the page has opened, and all four cases then run on this one
    // page. Each failure therefore has to leave it fit for the next action.
    refuse(QStringLiteral("delete_office_attendance"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    refuse(QStringLiteral("decide_attendance_overtime"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    printer->failWith(QStringLiteral("No printer is available."));
    struct Case
    {
        const char *name;
        std::function<void()> act;
        QString messageStart;
    };
    const Case cases[] = {
        {"CSV write fails",
         [&] {
             // The parent folders do not exist, so the file cannot be opened for writing even
             // though a path was chosen.
             files->answerSave(saveDir.filePath(QStringLiteral("missing/folder/out.csv")));
             click(screen->findChild<QPushButton *>(QStringLiteral("downloadCsvButton")));
         },
         QStringLiteral("CSV export failed: ")},
        {"print fails",
         [&] { click(screen->findChild<QPushButton *>(QStringLiteral("printPdfButton"))); },
         QStringLiteral("Print failed: Bad state: No printer is available.")},
        {"delete refused",
         [&] {
             dialogs->answer(QStringLiteral("Delete"));
             click(screen->findChildren<QToolButton *>(QStringLiteral("deleteAttendanceButton"))
                       .first());
         },
         QStringLiteral("Could not delete attendance: ")},
        {"decision refused by the attendance service",
         [&] {
             click(screen->findChild<QPushButton *>(QStringLiteral("reviewOvertimeButton")));
             OfficeOvertimeDecisionDialog *dialog = nullptr;
             // A failed ASSERT leaves only this lambda, not the test; the wait for the message in
             // the loop below would then fail too.
             ASSERT_TRUE(pumpUntil([&] {
                 dialog = screen->findChild<OfficeOvertimeDecisionDialog *>();
                 return dialog != nullptr && dialog->isVisible();
             }));
             click(dialog->findChild<QPushButton *>(QStringLiteral("overtimeApproveButton")));
         },
         // The attendance service's own failure reads as it is.
         QStringLiteral("You do not have permission for this action.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        // The expected beginnings differ from case to case, so a message left over from the
        // previous case cannot satisfy this wait.
        ASSERT_TRUE(pumpUntil([&] {
            return message(screen).startsWith(c.messageStart) && !screen->isBusy();
        })) << message(screen).toStdString();
        for (const QPushButton *button :
             screen->findChild<ReportExportBar *>()->findChildren<QPushButton *>())
            EXPECT_TRUE(button->isEnabled());
        // After each failure the same three rows must still be there; the refused delete in
        // particular must not take Amy's row off the page.
        EXPECT_EQ(driverCells(screen), (QStringList{"Amy Driver", "Cal Driver", "Ben Driver"}));
    }
}

} // namespace office_attendance_report_screen_test
