/*
 * Checks the driver hours report and the weekly download card, which is tested both on the report
 * page and standing alone. Tests seed shifts for the week of 7 to 13 December 2026, open a page or
 * card, and read its lines through object names. Downloads follow one order: queue the dialog's
 * answer, click, pump events until the message is there and the widget is no longer busy, then
 * inspect the question asked and the file. The layout tests compare the desktop table with the
 * list the phone build uses in narrower windows.
 */
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/target_platform.h"
#include "platform/time/clock.h"
#include "screens/office/report_screen_fixture.h"
#include "screens/office/reports/office_hours_report_screen.h"
#include "support/await_task.h"
#include "support/page_checks.h"
#include "support/pdf_text.h"
#include "support/phone_width.h"
#include "widgets/async_state_card.h"
#include "widgets/office_comms_chrome.h"
#include "widgets/office_reports/office_report_blocks.h"
#include "widgets/office_reports/office_weekly_hours_download_card.h"
#include "widgets/office_reports/report_export_bar.h"

namespace office_hours_report_screen_test {

using testsupport::pumpUntil;

// Supplies one small week and the two ways in, the whole report page or the card by itself. With
// three shifts for two drivers the page must show five lines, a driver line for each person and a
// line for each shift.
class OfficeHoursReportScreenTest : public testsupport::ReportScreenFixture
{
protected:
    // Amy worked Monday and is on shift now (Thursday); Ben never clocked in on Tuesday.
    void seedWeek()
    {
        seedDepots();
        // Check-in and check-out differ from the planned start and end by a few minutes, so a test
        // can tell the scheduled column from the actual one.
        seedShift({.id = QStringLiteral("7a000000-0000-4000-8000-0000000000a1"),
                   .driverId = amy,
                   .driverName = QStringLiteral("Amy Driver"),
                   .depotId = kDepotNorth,
                   .start = local(7, 7),
                   .checkIn = local(7, 6, 58),
                   .checkOut = local(7, 15, 4),
                   .status = QStringLiteral("completed")});
        // No check-out is given, so the shift is still running and its actual time has no end to
        // show.
        seedShift({.id = QStringLiteral("7a000000-0000-4000-8000-0000000000a2"),
                   .driverId = amy,
                   .driverName = QStringLiteral("Amy Driver"),
                   .depotId = kDepotNorth,
                   .start = local(10, 7),
                   .checkIn = local(10, 6, 58)});
        // Only a planned start, without a check-in. The driver still belongs in the report, with
        // zero net time.
        seedShift({.id = QStringLiteral("7a000000-0000-4000-8000-0000000000a3"),
                   .driverId = ben,
                   .driverName = QStringLiteral("Ben Driver"),
                   .start = local(8, 8),
                   .status = QStringLiteral("expected")});
    }

    // The default width is enough for the table; the layout tests pass their own.
    OfficeHoursReportScreen *openReport(int width = 1400)
    {
        auto *screen = new OfficeHoursReportScreen(pageOptions(), nullptr);
        showPage(screen, width);
        // EXPECT is used because GoogleTest's fatal checks cannot stand in a function that returns
        // a value.
        EXPECT_TRUE(waitForContent(screen));
        return screen;
    }

    OfficeWeeklyHoursDownloadCard *openCard()
    {
        // The card gets its company from the fixture's session through the scope. It is shown
        // without the report page around it, so a message or busy state read from it is its own.
        OfficeWeeklyHoursDownloadCard::Options options;
        options.scope = CompanyScope(session);
        auto *card = new OfficeWeeklyHoursDownloadCard(std::move(options), nullptr);
        showPage(card, 600);
        return card;
    }

    static QStringList cellTexts(QWidget *line)
    {
        QStringList texts;
        // Always gives four texts, in the order name, scheduled, actual and net, so tests can
        // address them by index 0 to 3. A cell that is not found gives an empty string.
        for (const char *name :
             {"hoursNameCell", "hoursScheduledCell", "hoursActualCell", "hoursNetCell"}) {
            const auto *label = line->findChild<QLabel *>(QString::fromLatin1(name));
            // An elided label may show a shortened text, so its full text is read and the result
            // does not depend on the column width. The cast of a missing label is nullptr too,
            // which the next line handles.
            const auto *elided = qobject_cast<const OfficeCommsElidedLabel *>(label);
            texts.append(elided != nullptr ? elided->fullText()
                                           : (label != nullptr ? label->text() : QString()));
        }
        return texts;
    }
};

TEST_F(OfficeHoursReportScreenTest, TheTableListsEachDriverThenTheirShiftsInCompanyTime)
{
    seedWeek();
    OfficeHoursReportScreen *screen = openReport();
    ASSERT_NE(screen->findChild<QWidget *>(QStringLiteral("hoursTable")), nullptr);
    QList<QWidget *> lines;
    // Only direct children are taken, and then only the two named kinds, so other widgets of the
    // table do not disturb the count or the order.
    for (QWidget *line : screen->findChild<QWidget *>(QStringLiteral("hoursTable"))
                             ->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (line->objectName() == QLatin1String("hoursDriverLine")
            || line->objectName() == QLatin1String("hoursShiftLine"))
            lines.append(line);
    }
    // Amy, her two shifts, Ben and his one shift.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.at(0)->objectName(), QStringLiteral("hoursDriverLine"));
    EXPECT_EQ(cellTexts(lines.at(0)).at(0), QStringLiteral("Amy Driver"));
    // The driver line leaves the actual column empty, since clock times belong to single shifts.
    EXPECT_EQ(cellTexts(lines.at(0)).at(2), QString());
    // Newest shift first: Amy still on shift today, then Monday.
    EXPECT_EQ(cellTexts(lines.at(1)),
              (QStringList{"Thu 10 Dec", "07:00\u201315:00", "06:58\u2013\u2026",
                           cellTexts(lines.at(1)).at(3)}));
    EXPECT_EQ(cellTexts(lines.at(2)).mid(0, 3),
              (QStringList{"Mon 7 Dec", "07:00\u201315:00", "06:58\u201315:04"}));
    EXPECT_EQ(cellTexts(lines.at(3)).at(0), QStringLiteral("Ben Driver"));
    // A shift without a check-in says so in words where the clock times would be, and its net time
    // is 0m rather than blank.
    EXPECT_EQ(cellTexts(lines.at(4)).mid(0, 3),
              (QStringList{"Tue 8 Dec", "08:00\u201316:00", "No check-in"}));
    EXPECT_EQ(cellTexts(lines.at(4)).at(3), QStringLiteral("0m"));
    // Every line has its rule but the last.
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines.at(i)->property("ruled").toBool(), i + 1 < lines.size()) << i;

    EXPECT_NE(screen->findChild<OfficeReportDisclaimer *>(), nullptr);
    QStringList tiles;
    for (const OfficeReportKpiTile *tile : screen->findChildren<OfficeReportKpiTile *>())
        tiles.append(tile->label());
    // The list is compared in order, so the tiles must also stand in this sequence.
    EXPECT_EQ(tiles, (QStringList{"Scheduled", "Net", "Variance", "Completed"}));
    // The weekly card sits on the page whatever the period.
    EXPECT_NE(screen->findChild<OfficeWeeklyHoursDownloadCard *>(), nullptr);
}

TEST_F(OfficeHoursReportScreenTest, TheDesktopBuildKeepsTheTableOnANarrowWindow)
{
    // The target platform decides the layout here, so the case has no meaning in a phone build and
    // is skipped there.
    if (buildTargetPlatform() != TargetPlatform::desktop)
        GTEST_SKIP() << "the phone build lists rows in a narrow window (the case after this one)";
    seedWeek();
    // 640 is narrower than the 800 at which the phone build already gives up the table, so the
    // table here is due to the platform and not to the width.
    OfficeHoursReportScreen *screen = openReport(640);
    EXPECT_NE(screen->findChild<QWidget *>(QStringLiteral("hoursTable")), nullptr);
    EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("hoursList")), nullptr);
}

TEST_F(OfficeHoursReportScreenTest, ThePhoneBuildListsRowsBelowItsDesktopWidthAndNothingRunsOff)
{
    seedWeek();
    // Set before any page is opened, so that each page is built and laid out as on the phone.
    setBuildTargetPlatformForTests(TargetPlatform::phone);
    struct Case
    {
        int width;
        bool table;
        bool compact;
    };
    // Three layouts in turn: a compact list at phone width, a list with ordinary rows at 800, and
    // the table at 1280. The compact flag is not looked at in the table case, which has no list.
    for (const Case item : {Case{testsupport::kPhoneWidth, false, true}, Case{800, false, false},
                            Case{1280, true, false}}) {
        SCOPED_TRACE(item.width);
        OfficeHoursReportScreen *screen = openReport(item.width);
        EXPECT_EQ(screen->findChild<QWidget *>(QStringLiteral("hoursTable")) != nullptr,
                  item.table);
        const auto *list = screen->findChild<QWidget *>(QStringLiteral("hoursList"));
        // Exactly one of table and list may exist, so the list is expected just where the table is
        // not.
        EXPECT_EQ(list != nullptr, !item.table);
        if (list != nullptr) {
            // Each driver, then each of their shifts, a row of its own.
            QStringList titles;
            for (const OfficeReportDataRow *row : list->findChildren<OfficeReportDataRow *>()) {
                titles.append(row->title());
                EXPECT_EQ(row->isCompact(), item.compact) << row->title().toStdString();
            }
            ASSERT_EQ(titles.size(), 5);
            // Amy's row is followed by her two shifts, which puts Ben at index 3 and his shift at
            // index 4.
            EXPECT_EQ(titles.at(0), QStringLiteral("Amy Driver"));
            EXPECT_EQ(titles.at(3), QStringLiteral("Ben Driver"));
        }
        // Nothing may stick out sideways, and no label may be cut without showing it. Both are
        // checked for the table as well as for the lists.
        EXPECT_EQ(testsupport::sidewaysOverflow(screen), "");
        EXPECT_EQ(testsupport::silentlyCutLabels(screen), QStringList());
        testsupport::saveShotIfAsked(screen,
                                     QStringLiteral("phone_hours_report_%1").arg(item.width));
    }
}

TEST_F(OfficeHoursReportScreenTest, APeriodWithoutDriversShowsTheBarTilesAndTheEmptyCard)
{
    OfficeHoursReportScreen *screen = openReport();
    EXPECT_NE(screen->findChild<ReportExportBar *>(), nullptr);
    // The four tiles stay on the page when there is nothing to add up.
    EXPECT_EQ(screen->findChildren<OfficeReportKpiTile *>().size(), 4);
    bool empty = false;
    // The page may hold more than one state card, so it is enough that one of them carries this
    // message.
    for (const AsyncStateCard *card : screen->findChildren<AsyncStateCard *>())
        empty |= card->message() == QStringLiteral("No driver hours for this period.");
    EXPECT_TRUE(empty);
}

TEST_F(OfficeHoursReportScreenTest, CsvAndPdfAreSavedUnderTheDriverHoursName)
{
    seedWeek();
    OfficeHoursReportScreen *screen = openReport();
    // The chosen name differs from the suggested one on purpose of the check: the message has to
    // show the path picked in the dialog, while the suggestion is read from the recorded question.
    const QString csvPath = saveDir.filePath(QStringLiteral("hours.csv"));
    files->answerSave(csvPath);
    click(screen->findChild<QPushButton *>(QStringLiteral("downloadCsvButton")));
    ASSERT_TRUE(pumpUntil([&] {
        return message(screen) == QStringLiteral("CSV exported: ") + csvPath && !screen->isBusy();
    })) << message(screen).toStdString();
    EXPECT_EQ(files->saveQuestions().at(0).suggestedName,
              QStringLiteral("driver_hours_2026-12-07_to_2026-12-13.csv"));
    QFile csv(csvPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // One line per shift record after the header.
    EXPECT_EQ(QString::fromUtf8(csv.readAll()).split('\n', Qt::SkipEmptyParts).size(), 4);

    const QString pdfPath = saveDir.filePath(QStringLiteral("hours.pdf"));
    files->answerSave(pdfPath);
    click(screen->findChild<QPushButton *>(QStringLiteral("downloadPdfButton")));
    ASSERT_TRUE(pumpUntil([&] {
        return message(screen) == QStringLiteral("PDF exported: ") + pdfPath && !screen->isBusy();
    })) << message(screen).toStdString();
    // Index 1, because the CSV export has already asked the first question. The two suggestions
    // differ only in their ending.
    EXPECT_EQ(files->saveQuestions().at(1).suggestedName,
              QStringLiteral("driver_hours_2026-12-07_to_2026-12-13.pdf"));
}

TEST_F(OfficeHoursReportScreenTest, TheWeeklyCardSavesThisWeeksSpreadsheetAndPdf)
{
    seedWeek();
    OfficeWeeklyHoursDownloadCard *card = openCard();
    const QString csvPath = saveDir.filePath(QStringLiteral("week.csv"));
    files->answerSave(csvPath);
    click(card->findChild<QPushButton *>(QStringLiteral("weeklyHoursSpreadsheetButton")));
    ASSERT_TRUE(pumpUntil([&] {
        return message(card) == QStringLiteral("Hours spreadsheet saved: ") + csvPath
            && !card->isBusy();
    })) << message(card).toStdString();
    // One press must ask just once, and the size is settled before the question is read by index.
    ASSERT_EQ(files->saveQuestions().size(), 1);
    EXPECT_EQ(files->saveQuestions().at(0).suggestedName,
              QStringLiteral("weekly_driver_hours_2026-12-07_to_2026-12-13.csv"));
    QFile csv(csvPath);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(csv.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Amy Driver")));
    // The spreadsheet carries a total besides the drivers.
    EXPECT_TRUE(text.contains(QStringLiteral("TOTAL")));

    const QString pdfPath = saveDir.filePath(QStringLiteral("week.pdf"));
    files->answerSave(pdfPath);
    click(card->findChild<QPushButton *>(QStringLiteral("weeklyHoursPdfButton")));
    ASSERT_TRUE(pumpUntil([&] {
        return message(card) == QStringLiteral("Hours PDF saved: ") + pdfPath && !card->isBusy();
    })) << message(card).toStdString();
    EXPECT_EQ(files->saveQuestions().at(1).suggestedName,
              QStringLiteral("weekly_driver_hours_2026-12-07_to_2026-12-13.pdf"));
    EXPECT_EQ(files->saveQuestions().at(1).mediaType, QStringLiteral("application/pdf"));
    QFile pdf(pdfPath);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // The PDF is searched through its extracted text, as the words need not appear readable in the
    // raw bytes.
    EXPECT_TRUE(testsupport::pdfText(pdf.readAll()).contains(QStringLiteral("Alpha Haulage")));
}

TEST_F(OfficeHoursReportScreenTest, TheWeeklyCardIgnoresAPressWhileBusyAndACancelIsSilent)
{
    seedWeek();
    OfficeWeeklyHoursDownloadCard *card = openCard();
    auto *pdf = card->findChild<QPushButton *>(QStringLiteral("weeklyHoursPdfButton"));
    auto *spreadsheet
        = card->findChild<QPushButton *>(QStringLiteral("weeklyHoursSpreadsheetButton"));
    // One answer only: a second download would ask a second time and fail the script.
    files->answerSave(std::nullopt);
    // An empty answer plays a user who closes the dialog without choosing a file.
    click(pdf);
    // Read straight after the click, with no events pumped in between by the test, so the card has
    // to be busy from the press itself. Both buttons are off while either download runs.
    ASSERT_TRUE(card->isBusy());
    EXPECT_FALSE(pdf->isEnabled());
    EXPECT_FALSE(spreadsheet->isEnabled());
    EXPECT_NE(card->findChild<QWidget *>(QStringLiteral("weeklyHoursBusySpinner")), nullptr);
    click(spreadsheet);
    click(pdf);
    ASSERT_TRUE(pumpUntil([&] { return !card->isBusy(); }));
    // Waiting for the end of the busy state is not enough: a press that had been kept for later
    // could still ask afterwards. Only once things are at rest does a count of one prove that the
    // two extra presses were dropped.
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    EXPECT_EQ(files->saveQuestions().size(), 1);
    // A cancel is not an error, so no message appears, and the buttons and the spinner return to
    // their first state.
    EXPECT_TRUE(message(card).isEmpty());
    EXPECT_TRUE(pdf->isEnabled());
    EXPECT_TRUE(spreadsheet->isEnabled());
    EXPECT_EQ(card->findChild<QWidget *>(QStringLiteral("weeklyHoursBusySpinner")), nullptr);
}

TEST_F(OfficeHoursReportScreenTest, TheWeeklyCardTakesTheCompanyWeekOfTheMoment)
{
    struct Case
    {
        const char *name;
        platform::DateTime now;
        const char *file;
    };
    // Monday the 7th to Sunday the 13th is one week. At 21:00 on the 13th it is still the current
    // one, and five minutes into the 14th the next has begun, so the two cases sit close to the
    // change on either side.
    const Case cases[] = {
        {"Sunday evening", local(13, 21), "weekly_driver_hours_2026-12-07_to_2026-12-13.csv"},
        {"just after Monday midnight", local(14, 0, 5),
         "weekly_driver_hours_2026-12-14_to_2026-12-20.csv"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The clock is set before the card is made, so the card sees the same moment when it is
        // built and when it is pressed.
        platform::Clock::setFixedNow(c.now);
        OfficeWeeklyHoursDownloadCard *card = openCard();
        const qsizetype asked = files->saveQuestions().size();
        files->answerSave(saveDir.filePath(QString::fromLatin1(c.file)));
        click(card->findChild<QPushButton *>(QStringLiteral("weeklyHoursSpreadsheetButton")));
        // The dialog history grows across the cases, so the wait counts from the number seen
        // before the click and the newest question is the one to read.
        ASSERT_TRUE(pumpUntil([&] { return files->saveQuestions().size() == asked + 1; }));
        EXPECT_EQ(files->saveQuestions().last().suggestedName, QString::fromLatin1(c.file));
        // Lets the download finish before the next case moves the clock.
        ASSERT_TRUE(pumpUntil([&] { return !card->isBusy(); }));
    }
}

TEST_F(OfficeHoursReportScreenTest, AFailedWeeklyDownloadSaysWhy)
{
    OfficeWeeklyHoursDownloadCard *card = openCard();
    // The test does not create this folder, so writing the file has to fail after the dialog has
    // been answered.
    files->answerSave(saveDir.filePath(QStringLiteral("missing/folder/week.csv")));
    click(card->findChild<QPushButton *>(QStringLiteral("weeklyHoursSpreadsheetButton")));
    ASSERT_TRUE(pumpUntil([&] {
        // Only the fixed opening of the message is compared; the reason that follows is left open.
        // The card must also leave its busy state after a failure.
        return message(card).startsWith(QStringLiteral("Unable to download this week's hours: "))
            && !card->isBusy();
    })) << message(card).toStdString();
}

} // namespace office_hours_report_screen_test
