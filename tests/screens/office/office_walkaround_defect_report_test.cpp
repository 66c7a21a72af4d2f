/*
 * Covers two report pages, walkaround compliance and vehicle defects, which share filters, tiles,
 * rows and CSV and PDF export. A common fixture holds the helpers that read the page, choose
 * filters and save both files, and each page has its own fixture that seeds a small, fully known
 * set of records. Data is seeded before the page opens, because opening starts the first load.
 * Each filter choice or removal starts another load, so the tests pump until the expected rows or
 * card appear and only then read the totals.
 */
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "checks/tyre_tread_depth.h"
#include "screens/office/report_screen_fixture.h"
#include "screens/office/reports/office_defect_report_screen.h"
#include "screens/office/reports/office_walkaround_report_screen.h"
#include "support/await_task.h"
#include "support/manual_time.h"
#include "support/page_checks.h"
#include "support/pdf_text.h"
#include "widgets/async_state_card.h"
#include "widgets/defect_chips.h"
#include "widgets/elided_label.h"
#include "widgets/office_reports/office_report_blocks.h"
#include "widgets/office_reports/report_export_bar.h"

namespace office_walkaround_defect_report_test {

using testsupport::pumpUntil;

// The leading digits differ by kind of record: 7a for shifts, 7b for vehicle uses, 7c for checks
// and 7d for defects. A test that expects one kind of id therefore cannot pass on another.
const QString kShiftMon = QStringLiteral("7a000000-0000-4000-8000-0000000000d1");
const QString kShiftTue = QStringLiteral("7a000000-0000-4000-8000-0000000000d2");
const QString kShiftWed = QStringLiteral("7a000000-0000-4000-8000-0000000000d3");
const QString kUseMon = QStringLiteral("7b000000-0000-4000-8000-0000000000e1");
const QString kUseTue = QStringLiteral("7b000000-0000-4000-8000-0000000000e2");
const QString kUseWed = QStringLiteral("7b000000-0000-4000-8000-0000000000e3");
const QString kCheckMon = QStringLiteral("7c000000-0000-4000-8000-0000000000f1");
const QString kCheckTue = QStringLiteral("7c000000-0000-4000-8000-0000000000f2");
const QString kDefectToday = QStringLiteral("7d000000-0000-4000-8000-000000000001");
const QString kDefectRepaired = QStringLiteral("7d000000-0000-4000-8000-000000000002");
const QString kDefectOld = QStringLiteral("7d000000-0000-4000-8000-000000000003");

// Helpers common to both report pages. They look widgets up afresh on each call, so they can be
// used again after a reload has replaced the rows.
class ReportPagesTest : public testsupport::ReportScreenFixture
{
protected:
    static QStringList rowTitles(QWidget *screen)
    {
        QStringList titles;
        for (const OfficeReportDataRow *row : screen->findChildren<OfficeReportDataRow *>())
            titles.append(row->title());
        return titles;
    }

    // Returns the first row with this exact title, or null when there is none, which the removal
    // test uses to show that a row has gone.
    static OfficeReportDataRow *rowTitled(QWidget *screen, const QString &title)
    {
        for (OfficeReportDataRow *row : screen->findChildren<OfficeReportDataRow *>()) {
            if (row->title() == title)
                return row;
        }
        return nullptr;
    }

    // Keyed by label, so tests do not depend on tile order. Reading a label that is not on the
    // page gives an empty string, which fails a comparison with any expected figure.
    static QMap<QString, QString> tileValues(QWidget *screen)
    {
        QMap<QString, QString> values;
        for (const OfficeReportKpiTile *tile : screen->findChildren<OfficeReportKpiTile *>())
            values.insert(tile->label(), tile->value());
        return values;
    }

    static bool showsCard(QWidget *screen, const QString &text)
    {
        for (const AsyncStateCard *card : screen->findChildren<AsyncStateCard *>()) {
            if (card->message() == text)
                return true;
        }
        return false;
    }

    // A failed ASSERT leaves only this helper, not the calling test, which then goes on and fails
    // at its next wait.
    static void choose(QComboBox *combo, const QString &text)
    {
        ASSERT_NE(combo, nullptr);
        const int index = combo->findText(text);
        // findText returns -1 when the entry is missing; selecting that index would clear the
        // combo instead of reporting the problem.
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
        // Qt emits activated only when a user picks an entry, not on setCurrentIndex, so the
        // signal is sent by hand to imitate the user.
        Q_EMIT combo->activated(index);
    }

    static QStringList comboTexts(QComboBox *combo)
    {
        QStringList texts;
        // A null combo gives an empty list, so the comparison reports the missing widget.
        for (int i = 0; combo != nullptr && i < combo->count(); ++i)
            texts.append(combo->itemText(i));
        return texts;
    }

    // Waits for content and for exactly these titles in this order. Checking content alone could
    // succeed on the old rows before the new load has begun.
    template <typename Page> bool reloadedWith(Page *screen, const QStringList &titles)
    {
        return pumpUntil([&] { return waitForContent(screen) && rowTitles(screen) == titles; });
    }

    // Saves the page's CSV and then its PDF through the scripted dialog; the texts read back.
    void saveBoth(OfficeReportPage *screen, const QString &prefix, QString &csvText,
                  QString &pdfText)
    {
        // The prefix serves twice: as the name of the file written and as the start of the name
        // the page is expected to suggest.
        const QString csvPath = saveDir.filePath(prefix + QStringLiteral(".csv"));
        files->answerSave(csvPath);
        // Counts the earlier save questions, so the checks below find their own by index: this
        // position for the CSV and the next one for the PDF.
        const qsizetype asked = files->saveQuestions().size();
        click(screen->findChild<QPushButton *>(QStringLiteral("downloadCsvButton")));
        // The busy flag must drop as well as the message appear, so that the PDF export does not
        // start while the CSV export is still finishing.
        ASSERT_TRUE(pumpUntil([&] {
            return message(screen) == QStringLiteral("CSV exported: ") + csvPath
                && !screen->isBusy();
        })) << message(screen).toStdString();
        // The suggested name carries the first and last day of the period, Monday the 7th to
        // Sunday the 13th. It is only compared here, since the scripted answer decides where the
        // file really goes.
        EXPECT_EQ(files->saveQuestions().at(asked).suggestedName,
                  prefix + QStringLiteral("_2026-12-07_to_2026-12-13.csv"));
        QFile csv(csvPath);
        ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
        // The texts go back through reference parameters because a function that uses ASSERT must
        // return void.
        csvText = QString::fromUtf8(csv.readAll());

        const QString pdfPath = saveDir.filePath(prefix + QStringLiteral(".pdf"));
        files->answerSave(pdfPath);
        click(screen->findChild<QPushButton *>(QStringLiteral("downloadPdfButton")));
        ASSERT_TRUE(pumpUntil([&] {
            return message(screen) == QStringLiteral("PDF exported: ") + pdfPath
                && !screen->isBusy();
        })) << message(screen).toStdString();
        EXPECT_EQ(files->saveQuestions().at(asked + 1).suggestedName,
                  prefix + QStringLiteral("_2026-12-07_to_2026-12-13.pdf"));
        QFile pdf(pdfPath);
        ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
        pdfText = testsupport::pdfText(pdf.readAll());
    }
};

// Seeds one week of vehicle uses and opens the walkaround report. A use counts as expected whether
// or not a check belongs to it.
class OfficeWalkaroundReportScreenTest : public ReportPagesTest
{
protected:
    // Three uses this week at North yard: Amy's Monday use with a passed check that has tread
    // readings, Ben's Tuesday use whose check raised a defect, Cal's Wednesday use with none.
    void seedWeek()
    {
        seedDepots();
        seedVehicles();
        // Amy and Cal drive the same van on different days. Amy's Monday check must not count for
        // Cal's Wednesday use, so the seed also tests that checks are matched to a use and not
        // just to a vehicle.
        const struct
        {
            const QString &shift;
            const QString &use;
            const QString &driver;
            const char *name;
            const QString &vehicle;
            const char *registration;
            int day;
        } uses[] = {{kShiftMon, kUseMon, amy, "Amy Driver", kVanA, "AB12 CDE", 7},
                    {kShiftTue, kUseTue, ben, "Ben Driver", kVanB, "XY34 ZZZ", 8},
                    {kShiftWed, kUseWed, cal, "Cal Driver", kVanA, "AB12 CDE", 9}};
        // Each use lies inside its shift: the shift runs from 07:00 to 15:00 and the use from
        // 07:05 to 14:50.
        for (const auto &use : uses) {
            seedShift({.id = use.shift,
                       .driverId = use.driver,
                       .driverName = QString::fromUtf8(use.name),
                       .depotId = kDepotNorth,
                       .start = local(use.day, 7),
                       .checkIn = local(use.day, 7),
                       .checkOut = local(use.day, 15),
                       .status = QStringLiteral("completed")});
            seedUsage({.id = use.use,
                       .shiftId = use.shift,
                       .driverId = use.driver,
                       .driverName = QString::fromUtf8(use.name),
                       .vehicleId = use.vehicle,
                       .registration = QString::fromUtf8(use.registration),
                       .start = local(use.day, 7, 5),
                       .end = local(use.day, 14, 50)});
        }
        // No status is given, and the report is expected to show this check as passed. The usage
        // id ties it to Monday's use; Wednesday's use has no such check, which is what makes it
        // missing.
        seedCheck({.id = kCheckMon,
                   .vehicleId = kVanA,
                   .registration = QStringLiteral("AB12 CDE"),
                   .driverId = amy,
                   .driverName = QStringLiteral("Amy Driver"),
                   .submitted = local(7, 7, 20),
                   .usageId = kUseMon,
                   .treadDepths = Json::array({Json{{"position", "Nearside front"}, {"mm", 6.5}},
                                               Json{{"position", "Offside front"}, {"mm", 0.8}}})});
        // Has no tread readings, so its row is expected to have a single line.
        seedCheck({.id = kCheckTue,
                   .vehicleId = kVanB,
                   .registration = QStringLiteral("XY34 ZZZ"),
                   .driverId = ben,
                   .driverName = QStringLiteral("Ben Driver"),
                   .submitted = local(8, 7, 20),
                   .status = QStringLiteral("defectReported"),
                   .usageId = kUseTue});
    }

    OfficeWalkaroundReportScreen *openReport()
    {
        auto *screen = new OfficeWalkaroundReportScreen(pageOptions(), nullptr);
        showPage(screen);
        EXPECT_TRUE(waitForContent(screen));
        // The filter combos are awaited as well as the content, because tests choose from them as
        // soon as this returns.
        EXPECT_TRUE(pumpUntil([screen] {
            return screen->findChild<QComboBox *>(QStringLiteral("stateFilterCombo")) != nullptr;
        }));
        return screen;
    }
};

TEST_F(OfficeWalkaroundReportScreenTest, ShowsComplianceAndOpensOnlyRowsWithACheck)
{
    seedWeek();
    OfficeWalkaroundReportScreen *screen = openReport();
    const QMap<QString, QString> tiles = tileValues(screen);
    // A check that found a defect still counts as completed, so two of the three uses are done: 2
    // / 3 gives 66.7%.
    EXPECT_EQ(tiles.value("Expected"), QStringLiteral("3"));
    EXPECT_EQ(tiles.value("Completed"), QStringLiteral("2"));
    EXPECT_EQ(tiles.value("Missing"), QStringLiteral("1"));
    EXPECT_EQ(tiles.value("Compliance"), QStringLiteral("66.7%"));
    const QList<OfficeReportDataRow *> rows = screen->findChildren<OfficeReportDataRow *>();
    ASSERT_EQ(rows.size(), 3);
    const QString dot = QStringLiteral(" \u00b7 ");
    // Newest first: Cal's missing check, Ben's defect, Amy's pass with its tread line.
    EXPECT_EQ(rows.at(0)->subtitle(), "Cal Driver" + dot + "AB12 CDE" + dot + "Missing");
    EXPECT_EQ(rows.at(1)->subtitle(), "Ben Driver" + dot + "XY34 ZZZ" + dot + "Defect");
    // The tread readings form a second line of the subtitle, separated by a newline, so the two
    // lines are checked apart.
    const QStringList amyLines = rows.at(2)->subtitle().split('\n');
    ASSERT_EQ(amyLines.size(), 2);
    EXPECT_EQ(amyLines.at(0), "Amy Driver" + dot + "AB12 CDE" + dot + "Passed");
    EXPECT_TRUE(amyLines.at(1).startsWith(QStringLiteral("Nearside front 6.5 mm")))
        << amyLines.at(1).toStdString();
    // Shows when the check was submitted, 07:20, and not the start of the use at 07:05.
    EXPECT_EQ(rows.at(2)->findChild<QLabel *>(QStringLiteral("walkaroundRowTime"))->text(),
              QStringLiteral("07/12/2026 07:20"));

    // A missing check has nothing to open. The page is left to come to rest first, so that a late
    // navigation would still be caught.
    click(rows.at(0));
    ASSERT_TRUE(testsupport::pumpUntilAtRest());
    EXPECT_TRUE(visited.isEmpty());
    click(rows.at(1));
    // Comparing the whole list also proves that the earlier click on the missing row added
    // nothing.
    EXPECT_EQ(visited, QStringList{QStringLiteral("/office/check/") + kCheckTue});
}

TEST_F(OfficeWalkaroundReportScreenTest, FiltersReloadAndTheAllEntriesClearThem)
{
    seedWeek();
    OfficeWalkaroundReportScreen *screen = openReport();
    EXPECT_EQ(comboTexts(screen->findChild<QComboBox *>(QStringLiteral("stateFilterCombo"))),
              (QStringList{"All states", "Passed", "Defect", "Missing"}));
    // LM56 NOP has no use this week but is offered all the same, so the choices do not come from
    // the rows on display.
    EXPECT_EQ(comboTexts(screen->findChild<QComboBox *>(QStringLiteral("vehicleFilterCombo"))),
              (QStringList{"All vehicles", "AB12 CDE", "LM56 NOP", "XY34 ZZZ"}));
    choose(screen->findChild<QComboBox *>(QStringLiteral("stateFilterCombo")),
           QStringLiteral("Missing"));
    // Only Cal's use lacks a check, so a single row is left.
    ASSERT_TRUE(reloadedWith(screen, {"Missing walkaround for AB12 CDE"}));
    EXPECT_EQ(screen->filters().complianceState, WalkaroundComplianceState::missing);

    // Added on top of the Missing filter. All seeded shifts belong to North yard, so nothing can
    // match.
    choose(screen->findChild<QComboBox *>(QStringLiteral("depotFilterCombo")),
           QStringLiteral("South yard"));
    ASSERT_TRUE(pumpUntil([&] {
        return waitForContent(screen)
            && showsCard(screen, QStringLiteral("No rows match the current filters."));
    }));
    // With nothing expected, the percentage is shown as 0.0% and not as the result of dividing by
    // zero.
    EXPECT_EQ(tileValues(screen).value("Compliance"), QStringLiteral("0.0%"));
    // An empty result keeps the export bar.
    EXPECT_NE(screen->findChild<ReportExportBar *>(), nullptr);

    // Both filters are cleared one after the other without waiting between them, so the page must
    // settle on the last choice even if a load is still running.
    choose(screen->findChild<QComboBox *>(QStringLiteral("depotFilterCombo")),
           QStringLiteral("All depots"));
    choose(screen->findChild<QComboBox *>(QStringLiteral("stateFilterCombo")),
           QStringLiteral("All states"));
    ASSERT_TRUE(pumpUntil([&] { return waitForContent(screen) && rowTitles(screen).size() == 3; }));
    // Choosing the "All" entries must leave the filters equal to untouched ones, with no leftover
    // value standing for "all".
    EXPECT_EQ(screen->filters(), ReportFilters());
}

TEST_F(OfficeWalkaroundReportScreenTest, RemoveFromReportsAsksFirstAndReloadsWithoutTheEntry)
{
    seedWeek();
    OfficeWalkaroundReportScreen *screen = openReport();
    // Finds the button again at each call, since a reload may replace the row, and returns null
    // once the row is gone.
    const auto removeButtonOfMissingRow = [&] {
        OfficeReportDataRow *row
            = rowTitled(screen, QStringLiteral("Missing walkaround for AB12 CDE"));
        return row ? row->findChild<QToolButton *>(QStringLiteral("removeFromReportsButton"))
                   : nullptr;
    };
    ASSERT_NE(removeButtonOfMissingRow(), nullptr);
    EXPECT_EQ(removeButtonOfMissingRow()->toolTip(), QStringLiteral("Remove from reports"));
    // Pressing Cancel and closing the question without an answer must both count as a refusal to
    // remove.
    for (const bool dismiss : {false, true}) {
        SCOPED_TRACE(dismiss ? "dismissed" : "cancelled");
        backend().clearRequestLog();
        if (dismiss)
            dialogs->dismiss();
        else
            dialogs->answer(QStringLiteral("Cancel"));
        // Taken before the click, so the wait below recognises the new question among those of the
        // earlier pass.
        const qsizetype asked = dialogs->questions().size();
        click(removeButtonOfMissingRow());
        ASSERT_TRUE(pumpUntil([&] { return dialogs->questions().size() == asked + 1; }));
        EXPECT_EQ(dialogs->questions().last().title, QStringLiteral("Remove from reports?"));
        EXPECT_EQ(dialogs->questions().last().text,
                  QStringLiteral("This entry is kept for legal records, but it will no longer "
                                 "appear on Walkaround compliance reports."));
        ASSERT_TRUE(testsupport::pumpUntilAtRest());
        // Checked only once the page is at rest, since a request sent late would otherwise go
        // unnoticed.
        EXPECT_TRUE(sentTo(QStringLiteral("hide_report_entry")).isEmpty());
    }
    backend().clearRequestLog();
    dialogs->answer(QStringLiteral("Remove"));
    click(removeButtonOfMissingRow());
    // The message and the shorter list are awaited together, because the removal is followed by a
    // reload.
    ASSERT_TRUE(pumpUntil([&] {
        return waitForContent(screen) && rowTitles(screen).size() == 2
            && message(screen) == QStringLiteral("Removed from reports.");
    })) << message(screen).toStdString();
    const Json sent = sentOnceTo(QStringLiteral("hide_report_entry"));
    // This row has no check, so the entry hidden is the vehicle use itself, sent with the matching
    // entity type.
    EXPECT_EQ(platform::json::stringAt(sent, "p_entity_id"), kUseWed);
    EXPECT_EQ(platform::json::stringAt(sent, "p_entity_type"),
              QStringLiteral("shift_vehicle_usage"));
    EXPECT_EQ(rowTitled(screen, QStringLiteral("Missing walkaround for AB12 CDE")), nullptr);
    // A hidden use leaves the totals as well as the list: two expected and two completed give
    // 100.0%, up from 66.7%.
    EXPECT_EQ(tileValues(screen).value("Compliance"), QStringLiteral("100.0%"));
}

TEST_F(OfficeWalkaroundReportScreenTest, ARefusedRemovalSaysSoAndKeepsTheList)
{
    seedWeek();
    OfficeWalkaroundReportScreen *screen = openReport();
    // Placed after the page has loaded; only the removal call is refused, so the list itself is
    // intact beforehand.
    refuse(QStringLiteral("hide_report_entry"), QStringLiteral("permission denied"),
           QStringLiteral("42501"));
    dialogs->answer(QStringLiteral("Remove"));
    // Which row is removed does not matter here, so the first button will do.
    click(screen->findChildren<QToolButton *>(QStringLiteral("removeFromReportsButton")).first());
    ASSERT_TRUE(pumpUntil([&] {
        return message(screen).startsWith(QStringLiteral("Could not remove entry: "));
    })) << message(screen).toStdString();
    // All three rows stay, including the one whose removal was refused.
    EXPECT_EQ(rowTitles(screen).size(), 3);
}

TEST_F(OfficeWalkaroundReportScreenTest, CsvAndPdfAreSavedUnderTheWalkaroundName)
{
    seedWeek();
    OfficeWalkaroundReportScreen *screen = openReport();
    QString csv;
    QString pdf;
    saveBoth(screen, QStringLiteral("walkaround"), csv, pdf);
    const QStringList lines = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One heading line and three uses; the empty part after a final newline is skipped.
    ASSERT_EQ(lines.size(), 4);
    // Cal's Wednesday use follows the heading directly, so the file keeps the newest-first order
    // of the page.
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("Cal Driver")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Alpha Haulage"))) << pdf.toStdString();
}

// Seeds three defects chosen so that each tile counts a different group, then opens the defects
// report.
class OfficeDefectReportScreenTest : public ReportPagesTest
{
protected:
    // Reported today (open), repaired on Tuesday, and one in progress since last month; none on
    // the third van.
    void seedDefects()
    {
        seedVehicles();
        // Each defect has its own category, which lets tests tell rows apart even though two of
        // them share a van. The brakes defect was reported on the 1st, before the week of the 7th,
        // but is still unresolved.
        const struct
        {
            const QString &id;
            const QString &vehicle;
            const char *registration;
            const char *category;
            const char *severity;
            const char *status;
            platform::DateTime reported;
            std::optional<platform::DateTime> resolved;
        } defects[] = {
            {kDefectToday, kVanA, "AB12 CDE", "Lights", "minor", "open", local(10, 9),
             std::nullopt},
            {kDefectRepaired, kVanB, "XY34 ZZZ", "Tyres", "critical", "repaired", local(7, 8),
             local(8, 16)},
            {kDefectOld, kVanA, "AB12 CDE", "Brakes", "major", "inProgress", local(1, 8),
             std::nullopt},
        };
        for (const auto &defect : defects) {
            Json row{{"id", defect.id},
                     {"company_id", testsupport::kCompany},
                     {"vehicle_id", defect.vehicle},
                     {"vehicle_registration_snapshot", defect.registration},
                     {"category", defect.category},
                     {"description", "Seen on the walkaround."},
                     {"severity", defect.severity},
                     {"status", defect.status},
                     {"reported_at", defect.reported.toUtcIsoString()}};
            // The key is left out for unresolved defects instead of being written as null.
            if (defect.resolved)
                row["resolved_at"] = defect.resolved->toUtcIsoString();
            seed(QStringLiteral("defects"), row);
        }
    }

    OfficeDefectReportScreen *openReport()
    {
        auto *screen = new OfficeDefectReportScreen(pageOptions(), nullptr);
        showPage(screen);
        EXPECT_TRUE(waitForContent(screen));
        // The status combo is awaited too, because the filter test reads it straight after
        // opening.
        EXPECT_TRUE(pumpUntil([screen] {
            return screen->findChild<QComboBox *>(QStringLiteral("statusFilterCombo")) != nullptr;
        }));
        return screen;
    }
};

TEST_F(OfficeDefectReportScreenTest, RowsShowAgeAndStatusAndOpenTheDefect)
{
    seedDefects();
    OfficeDefectReportScreen *screen = openReport();
    const QString dot = QStringLiteral(" \u00b7 ");
    QMap<QString, QString> subtitles;
    QMap<QString, QString> chips;
    for (OfficeReportDataRow *row : screen->findChildren<OfficeReportDataRow *>()) {
        // The category is the first part of the subtitle, before the first dot. It serves as the
        // key because two rows have the same registration.
        const QString category = row->subtitle().section(dot, 0, 0);
        subtitles.insert(category, row->subtitle());
        chips.insert(category, row->findChild<DefectStatusChip *>()->text());
    }
    // Reported at 09:00 today, so not one full day has passed.
    EXPECT_EQ(subtitles.value("Lights"), "Lights" + dot + "Minor" + dot + "0d open");
    // The chip words differ from the stored values: "open" is shown as Reported and "repaired" as
    // Rectified.
    EXPECT_EQ(chips.value("Lights"), QStringLiteral("Reported"));
    EXPECT_EQ(chips.value("Tyres"), QStringLiteral("Rectified"));
    EXPECT_EQ(chips.value("Brakes"), QStringLiteral("In progress"));
    const QMap<QString, QString> tiles = tileValues(screen);
    // In progress counts as open, so the lights and the brakes make two. The only critical defect,
    // the tyres, is repaired and leaves critical open at zero.
    EXPECT_EQ(tiles.value("Open"), QStringLiteral("2"));
    EXPECT_EQ(tiles.value("Critical open"), QStringLiteral("0"));
    // Lights on the 10th and tyres on the 7th fall in the week, while the brakes of the 1st do
    // not. The tyres, repaired on the 8th, are the one resolved.
    EXPECT_EQ(tiles.value("Raised in period"), QStringLiteral("2"));
    EXPECT_EQ(tiles.value("Resolved in period"), QStringLiteral("1"));

    for (OfficeReportDataRow *row : screen->findChildren<OfficeReportDataRow *>()) {
        if (row->subtitle().startsWith(QStringLiteral("Lights"))) {
            click(row);
            // One click is enough, and the list checked below must hold exactly one route.
            break;
        }
    }
    EXPECT_EQ(visited, QStringList{QStringLiteral("/office/defect/") + kDefectToday});
}

TEST_F(OfficeDefectReportScreenTest, ATileLabelTooLongForItsSlotEndsInAnEllipsisWithTheWholeAsTip)
{
    seedDefects();
    OfficeDefectReportScreen *screen = openReport();
    // Lets pending layout work finish, since whether a label is cut depends on its final width.
    testsupport::drainEvents();
    testsupport::saveShotIfAsked(screen, QStringLiteral("defect_report_tiles"));
    QStringList labels;
    for (const OfficeReportKpiTile *tile : screen->findChildren<OfficeReportKpiTile *>()) {
        const auto *label = tile->findChild<ElidedLabel *>(QStringLiteral("kpiTileLabel"));
        ASSERT_NE(label, nullptr);
        labels.append(label->fullText());
        // Label widths depend on the fonts at hand, so either outcome is accepted: a cut label
        // must end in an ellipsis and give its full text as a tip, and an uncut one must show it
        // all.
        if (label->isElided()) {
            EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
            EXPECT_EQ(label->toolTip(), tile->label());
        } else {
            EXPECT_EQ(label->text(), tile->label());
        }
    }
    // Also proves that the loop above met all four tiles and did not pass by finding none.
    EXPECT_EQ(labels,
              (QStringList{"Open", "Critical open", "Raised in period", "Resolved in period"}));
    // Looks over the whole screen, not just the tiles, for labels that lose text without showing
    // it.
    EXPECT_EQ(testsupport::silentlyCutLabels(screen), QStringList());
}

TEST_F(OfficeDefectReportScreenTest, FiltersReloadAndAllStatusesClearsTheStatus)
{
    seedDefects();
    OfficeDefectReportScreen *screen = openReport();
    QComboBox *status = screen->findChild<QComboBox *>(QStringLiteral("statusFilterCombo"));
    EXPECT_EQ(comboTexts(status),
              (QStringList{"All statuses", "Reported", "Reviewed", "Assigned", "Acknowledged",
                           "In progress", "Awaiting parts", "Rectified", "Verified", "Closed"}));
    EXPECT_EQ(comboTexts(screen->findChild<QComboBox *>(QStringLiteral("severityFilterCombo"))),
              (QStringList{"All severities", "Advisory", "Minor", "Major", "Critical"}));
    choose(status, QStringLiteral("Rectified"));
    // Only the tyres defect is repaired, and its row is titled with the van's registration.
    ASSERT_TRUE(reloadedWith(screen, {"XY34 ZZZ"}));
    EXPECT_EQ(screen->filters().defectStatus, DefectStatus::repaired);
    // Looked up again rather than reusing the earlier pointer, as the reload may have rebuilt the
    // filter bar.
    choose(screen->findChild<QComboBox *>(QStringLiteral("statusFilterCombo")),
           QStringLiteral("All statuses"));
    // All three return, including the brakes defect from before the week, because it is still
    // open.
    ASSERT_TRUE(pumpUntil([&] { return waitForContent(screen) && rowTitles(screen).size() == 3; }));
    EXPECT_EQ(screen->filters(), ReportFilters());

    // A van without defects: every count is over the filtered defects.
    choose(screen->findChild<QComboBox *>(QStringLiteral("vehicleFilterCombo")),
           QStringLiteral("LM56 NOP"));
    ASSERT_TRUE(pumpUntil([&] {
        return waitForContent(screen)
            && showsCard(screen, QStringLiteral("No rows match the current filters."));
    }));
    // A range-for over a QMap visits its values, so each tile is checked whatever its label.
    for (const QString &value : tileValues(screen))
        EXPECT_EQ(value, QStringLiteral("0"));
}

TEST_F(OfficeDefectReportScreenTest, CsvAndPdfAreSavedUnderTheDefectsName)
{
    seedDefects();
    OfficeDefectReportScreen *screen = openReport();
    QString csv;
    QString pdf;
    saveBoth(screen, QStringLiteral("defects"), csv, pdf);
    // One heading line and three defects, so the unresolved one from before the period is exported
    // as well.
    EXPECT_EQ(csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 4);
    EXPECT_TRUE(csv.contains(QStringLiteral("Lights")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Alpha Haulage"))) << pdf.toStdString();
}

} // namespace office_walkaround_defect_report_test
