/*
 * Checks the mileage, vehicle usage and module report pages, and then each page the reports hub
 * links to, against records seeded into the week of 7 to 13 December 2026. A test seeds first,
 * then opens a page, which waits for its content, and reads tiles and rows back as plain text.
 * Exports run through a scripted file dialog: the answer is queued, the button clicked, and the
 * saved file read from disk. Expected row and line counts follow from the seeded records, so a
 * change to the seeds has to be carried into the tests that use them.
 */
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/app_routes.h"
#include "app/ui/office_route_pages.h"
#include "reports/office_report_presentation.h"
#include "screens/office/report_screen_fixture.h"
#include "screens/office/reports/office_mileage_report_screen.h"
#include "screens/office/reports/office_module_report_screen.h"
#include "screens/office/reports/office_vehicle_usage_report_screen.h"
#include "support/await_task.h"
#include "widgets/async_state_card.h"
#include "widgets/office_reports/office_report_blocks.h"
#include "widgets/office_reports/report_export_bar.h"

namespace office_fleet_module_report_test {

using testsupport::pumpUntil;

// Shift and usage ids end alike for the same day, b1 for Monday, b2 for Wednesday and b3 for
// Thursday, while the first group, 7a or 7b, keeps the two kinds apart. Each usage below names its
// shift through these constants.
const QString kFleetShiftMon = QStringLiteral("7a000000-0000-4000-8000-0000000000b1");
const QString kFleetShiftWed = QStringLiteral("7a000000-0000-4000-8000-0000000000b2");
const QString kFleetShiftThu = QStringLiteral("7a000000-0000-4000-8000-0000000000b3");
const QString kFleetUseMon = QStringLiteral("7b000000-0000-4000-8000-0000000000b1");
const QString kFleetUseWed = QStringLiteral("7b000000-0000-4000-8000-0000000000b2");
const QString kFleetUseThu = QStringLiteral("7b000000-0000-4000-8000-0000000000b3");
// Links the seeded incident type to the incidents that refer to it; the report shows the type's
// name as the row title.
const QString kNearMissType = QStringLiteral("7e000000-0000-4000-8000-000000000001");

// Adds the fleet and incident records and the reading helpers to the shared report fixture. The
// helpers that return a value use EXPECT rather than ASSERT, because GoogleTest's fatal checks
// work only in functions returning void. A failed wait is therefore recorded and the test carries
// on.
class OfficeFleetModuleReportTest : public testsupport::ReportScreenFixture
{
protected:
    // Amy's Monday use of AB12 CDE from 10000 to exactly 2000 more; her Tuesday check 2001
    // above that; Ben's Wednesday use starting below it, at South yard with two vehicles
    // planned, 1h 35m long; Cal's use of XY34 ZZZ open since this morning without a reading.
    void seedFleetWeek()
    {
        // Depots and vehicles go in first, since the shifts and uses below refer to them by id.
        seedDepots();
        seedVehicles();
        seedShift({.id = kFleetShiftMon,
                   .driverId = amy,
                   .driverName = QStringLiteral("Amy Driver"),
                   .start = local(7, 6),
                   .checkIn = local(7, 6),
                   .checkOut = local(7, 14),
                   .status = QStringLiteral("completed")});
        // The only shift here with a depot and planned vehicles. The usage report takes both from
        // the shift, so Ben's row names South yard and lists two vans although he used one.
        seedShift({.id = kFleetShiftWed,
                   .driverId = ben,
                   .driverName = QStringLiteral("Ben Driver"),
                   .depotId = kDepotSouth,
                   .start = local(9, 8),
                   .checkIn = local(9, 8),
                   .checkOut = local(9, 16),
                   .status = QStringLiteral("completed"),
                   .plannedVehicles = {kVanA, kVanB},
                   .depotName = QStringLiteral("South yard")});
        // Without a check-out this shift is still open, matching the use of the second van that
        // has no end.
        seedShift({.id = kFleetShiftThu,
                   .driverId = cal,
                   .driverName = QStringLiteral("Cal Driver"),
                   .start = local(10, 7),
                   .checkIn = local(10, 7)});
        // Gives two readings, 10000 and 12000. The step of exactly 2000 is the largest that must
        // stay without a flag, and 06:10 to 13:40 gives the 450 minutes of the usage report.
        seedUsage({.id = kFleetUseMon,
                   .shiftId = kFleetShiftMon,
                   .driverId = amy,
                   .driverName = QStringLiteral("Amy Driver"),
                   .vehicleId = kVanA,
                   .registration = QStringLiteral("AB12 CDE"),
                   .start = local(7, 6, 10),
                   .end = local(7, 13, 40),
                   .startMileage = 10000,
                   .endMileage = 12000});
        // A check gives a single reading. 14001 is 2001 above Monday's 12000, one more than the
        // step that passes, so this reading has to be flagged.
        seedCheck({.id = QStringLiteral("7c000000-0000-4000-8000-0000000000b1"),
                   .vehicleId = kVanA,
                   .registration = QStringLiteral("AB12 CDE"),
                   .driverId = amy,
                   .driverName = QStringLiteral("Amy Driver"),
                   .submitted = local(8, 7),
                   .mileage = 14001,
                   .fuelLevel = QStringLiteral("threeQuarter")});
        // The start, 13990, is 11 below Tuesday's 14001 and so runs backwards; the end, 14030, is
        // 40 above the start. Together with Monday's two readings and the check this makes five
        // for the van.
        seedUsage({.id = kFleetUseWed,
                   .shiftId = kFleetShiftWed,
                   .driverId = ben,
                   .driverName = QStringLiteral("Ben Driver"),
                   .vehicleId = kVanA,
                   .registration = QStringLiteral("AB12 CDE"),
                   .start = local(9, 8, 0),
                   .end = local(9, 9, 35),
                   .startMileage = 13990,
                   .endMileage = 14030});
        // No end and no mileage: the mileage report has to show a missing reading, and the usage
        // report an active session without a duration.
        seedUsage({.id = kFleetUseThu,
                   .shiftId = kFleetShiftThu,
                   .driverId = cal,
                   .driverName = QStringLiteral("Cal Driver"),
                   .vehicleId = kVanB,
                   .registration = QStringLiteral("XY34 ZZZ"),
                   .start = local(10, 7, 5)});
    }

    void seedIncidents()
    {
        seed(QStringLiteral("incident_types"),
             Json{{"id", kNearMissType},
                  {"company_id", testsupport::kCompany},
                  {"type_key", "near_miss"},
                  {"name", "Near miss"}});
        // One incident falls on the 8th, inside the week, and one on the 2nd, outside it but in
        // the same month. The week must therefore list one row and the month two.
        const struct
        {
            const char *id;
            platform::DateTime occurred;
            const char *status;
        } incidents[] = {
            {"7e000000-0000-4000-8000-0000000000a1", local(8, 10), "submitted"},
            {"7e000000-0000-4000-8000-0000000000a2", local(2, 10), "resolved"},
        };
        for (const auto &incident : incidents)
            seed(QStringLiteral("incidents"),
                 Json{{"id", incident.id},
                      {"company_id", testsupport::kCompany},
                      {"reported_by", amy},
                      {"incident_type_id", kNearMissType},
                      {"occurred_at", incident.occurred.toUtcIsoString()},
                      {"status", incident.status}});
    }

    // Hands back the page in its own type, so a test can build, show and await it in one
    // expression and still call members of that class.
    template <typename Page> Page *open(Page *screen)
    {
        showPage(screen);
        EXPECT_TRUE(waitForContent(screen));
        return screen;
    }

    static QMap<QString, QString> tileValues(QWidget *screen)
    {
        // The map drops the order of the tiles and would merge two with the same label, so a
        // comparison proves labels and values but not their order.
        QMap<QString, QString> values;
        for (const OfficeReportKpiTile *tile : screen->findChildren<OfficeReportKpiTile *>())
            values.insert(tile->label(), tile->value());
        return values;
    }

    static OfficeReportDataRow *rowTitled(QWidget *screen, const QString &title)
    {
        // Gives the first row with exactly this title, or nullptr. Titles in the mileage report
        // join registration and reading, which makes them distinct for the seeded week.
        for (OfficeReportDataRow *row : screen->findChildren<OfficeReportDataRow *>()) {
            if (row->title() == title)
                return row;
        }
        return nullptr;
    }

    static QString trailingText(const OfficeReportDataRow *row, const char *name)
    {
        // A missing row, a missing label and an empty label all give an empty string. A test that
        // expects no chip must first check that the row itself exists.
        const auto *label = row ? row->findChild<QLabel *>(QString::fromLatin1(name)) : nullptr;
        return label ? label->text() : QString();
    }

    // Saves the page's CSV through the scripted dialog and reads it back.
    QString saveCsv(OfficeReportPage *screen, const QString &expectedName)
    {
        const QString path = saveDir.filePath(expectedName);
        // The answer has to be queued before the click, since the click is what leads to the save
        // question.
        files->answerSave(path);
        // A test may save more than once, so the count before the click is the index of the
        // question about to be asked. value() gives an empty question instead of failing if none
        // was asked.
        const qsizetype asked = files->saveQuestions().size();
        click(screen->findChild<QPushButton *>(QStringLiteral("downloadCsvButton")));
        // Waits for both the message and the end of the busy state, so the file is read only after
        // the page reports the export finished and a following save does not meet a busy page.
        EXPECT_TRUE(pumpUntil([&] {
            return message(screen) == QStringLiteral("CSV exported: ") + path && !screen->isBusy();
        })) << message(screen).toStdString();
        EXPECT_EQ(files->saveQuestions().value(asked).suggestedName, expectedName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QString::fromUtf8(file.readAll());
    }
};

TEST_F(OfficeFleetModuleReportTest, MileageRowsCarryTheirReadingDistanceFluidsAndFlag)
{
    seedFleetWeek();
    auto *screen = open(new OfficeMileageReportScreen(pageOptions(), nullptr));
    const QString dot = QStringLiteral(" \u00b7 ");
    EXPECT_EQ(tileValues(screen),
              (QMap<QString, QString>{{"AB12 CDE", "5 readings"}, {"XY34 ZZZ", "1 readings"}}));
    // The mileage page has a CSV export but no PDF button.
    EXPECT_EQ(screen->findChild<QPushButton *>(QStringLiteral("downloadPdfButton")), nullptr);

    // 12000 less 10000 is exactly 2000: the distance is shown, but the row carries no chip.
    OfficeReportDataRow *atLimit = rowTitled(screen, "AB12 CDE" + dot + "12000.0");
    ASSERT_NE(atLimit, nullptr);
    EXPECT_EQ(trailingText(atLimit, "mileageFlagChip"), QString());
    EXPECT_TRUE(atLimit->subtitle().endsWith(QStringLiteral(" \u00b7 \u03942000.0")));

    // 14001 less 12000 is 2001, just past the limit. The check's stored level "threeQuarter" comes
    // out as 3/4, and the source is named walkaround.
    OfficeReportDataRow *jump = rowTitled(screen, "AB12 CDE" + dot + "14001.0");
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(trailingText(jump, "mileageFlagChip"), QStringLiteral("Suspicious"));
    EXPECT_EQ(jump->subtitle(),
              "Amy Driver" + dot + "walkaround" + dot
                  + "08/12/2026 07:00 \u00b7 \u03942001.0 \u00b7 Fuel 3/4");

    // 13990 less 14001 is -11. The subtitle keeps the sign, and the chip names the direction
    // rather than the size of the step.
    OfficeReportDataRow *back = rowTitled(screen, "AB12 CDE" + dot + "13990.0");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(trailingText(back, "mileageFlagChip"), QStringLiteral("Backwards"));
    EXPECT_TRUE(back->subtitle().contains(QStringLiteral(" \u00b7 \u0394-11.0")))
        << back->subtitle().toStdString();

    // A use without a start reading is listed as 0.0 and flagged as missing. Its subtitle ends at
    // the time, with no distance and no fuel.
    OfficeReportDataRow *missing = rowTitled(screen, "XY34 ZZZ" + dot + "0.0");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(trailingText(missing, "mileageFlagChip"), QStringLiteral("Missing"));
    EXPECT_EQ(missing->subtitle(), "Cal Driver" + dot + "usage_start" + dot + "10/12/2026 07:05");

    const QString csv = saveCsv(screen, QStringLiteral("mileage_2026-12-07_to_2026-12-13.csv"));
    // A header and six readings, five for the first van and one for the second.
    EXPECT_EQ(csv.split('\n', Qt::SkipEmptyParts).size(), 7);
    EXPECT_TRUE(csv.contains(QStringLiteral("14001.0"))) << csv.toStdString();
}

TEST_F(OfficeFleetModuleReportTest, APeriodWithoutReadingsShowsOnlyTheCsvButtonAndTheEmptyCard)
{
    // Nothing is seeded, so the page has no tiles, but the CSV button stays.
    auto *screen = open(new OfficeMileageReportScreen(pageOptions(), nullptr));
    EXPECT_NE(screen->findChild<QPushButton *>(QStringLiteral("downloadCsvButton")), nullptr);
    EXPECT_TRUE(screen->findChildren<OfficeReportKpiTile *>().isEmpty());
    ASSERT_NE(screen->findChild<AsyncStateCard *>(), nullptr);
    EXPECT_EQ(screen->findChild<AsyncStateCard *>()->message(),
              QStringLiteral("No mileage readings for this period."));
}

TEST_F(OfficeFleetModuleReportTest, UsageRowsShowMinutesOrADashAndThePlannedVehicles)
{
    seedFleetWeek();
    auto *screen = open(new OfficeVehicleUsageReportScreen(pageOptions(), nullptr));
    EXPECT_EQ(tileValues(screen),
              (QMap<QString, QString>{
                  {"Sessions", "3"}, {"Active", "1"}, {"Completed", "2"}, {"Vehicles", "2"}}));
    const QList<OfficeReportDataRow *> rows = screen->findChildren<OfficeReportDataRow *>();
    ASSERT_EQ(rows.size(), 3);
    const QString dot = QStringLiteral(" \u00b7 ");
    // Newest start first.
    EXPECT_EQ(rows.at(0)->title(), QStringLiteral("XY34 ZZZ"));
    // The open use has no end to measure to, so a dash stands in place of minutes. Cal's shift has
    // no depot, which the row says in words.
    EXPECT_EQ(trailingText(rows.at(0), "usageDurationText"), QStringLiteral("\u2014"));
    EXPECT_EQ(rows.at(0)->subtitle(), "Cal Driver" + dot + "No depot" + dot + "active");
    // 08:00 to 09:35 is 95 minutes, written in minutes alone and not as hours and minutes.
    EXPECT_EQ(trailingText(rows.at(1), "usageDurationText"), QStringLiteral("95m"));
    // The planned vehicles come on a second line and are shown by their ids, not by their
    // registrations.
    EXPECT_EQ(rows.at(1)->subtitle(),
              "Ben Driver" + dot + "South yard" + dot + "completed\nPlanned: " + kVanA + ", "
                  + kVanB);
    EXPECT_EQ(trailingText(rows.at(2), "usageDurationText"), QStringLiteral("450m"));

    const QString csv
        = saveCsv(screen, QStringLiteral("vehicle_usage_2026-12-07_to_2026-12-13.csv"));
    // A header and the three sessions.
    EXPECT_EQ(csv.split('\n', Qt::SkipEmptyParts).size(), 4);
}

TEST_F(OfficeFleetModuleReportTest, TheModuleCsvIsTheTextBuiltAtLoadAndFollowsThePeriod)
{
    seedIncidents();
    auto *screen = open(
        new OfficeModuleReportScreen(OfficeModuleReportKind::incidents, pageOptions(), nullptr));
    // The view is read further down to compare its text with the saved file, so its presence is
    // settled first.
    ASSERT_TRUE(screen->shownView().has_value());
    EXPECT_EQ(tileValues(screen), (QMap<QString, QString>{{"Incidents", "1"}}));
    const QList<OfficeReportDataRow *> rows = screen->findChildren<OfficeReportDataRow *>();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.at(0)->title(), QStringLiteral("Near miss"));
    EXPECT_EQ(trailingText(rows.at(0), "moduleRowTrailing"), QStringLiteral("Submitted"));
    const QString week = saveCsv(screen, QStringLiteral("incidents_2026-12-07_to_2026-12-13.csv"));
    // The file must hold the very text the shown view carries. With one incident in the week that
    // is a header and one line.
    EXPECT_EQ(week, screen->shownView()->csv);
    EXPECT_EQ(week.split('\n', Qt::SkipEmptyParts).size(), 2);

    click(screen->findChild<QPushButton *>(QStringLiteral("presetThisMonthChip")));
    // The row count is part of the wait because two rows can only be the month's; content on its
    // own could still be the week's.
    ASSERT_TRUE(pumpUntil([&] {
        return waitForContent(screen) && screen->findChildren<OfficeReportDataRow *>().size() == 2;
    }));
    const QString month = saveCsv(screen, QStringLiteral("incidents_2026-12-01_to_2026-12-31.csv"));
    // The view is asked for again here, as the month has its own text: a header and two incidents.
    EXPECT_EQ(month, screen->shownView()->csv);
    EXPECT_EQ(month.split('\n', Qt::SkipEmptyParts).size(), 3);
}

TEST_F(OfficeFleetModuleReportTest, AModuleWithoutRowsShowsTheBarAZeroTileAndItsEmptyText)
{
    auto *screen = open(
        new OfficeModuleReportScreen(OfficeModuleReportKind::holidays, pageOptions(), nullptr));
    EXPECT_NE(screen->findChild<ReportExportBar *>(), nullptr);
    EXPECT_EQ(tileValues(screen), (QMap<QString, QString>{{"Requests", "0"}}));
    ASSERT_NE(screen->findChild<AsyncStateCard *>(), nullptr);
    EXPECT_EQ(screen->findChild<AsyncStateCard *>()->message(),
              QStringLiteral("No holiday or availability requests for this period."));
    const QString csv = saveCsv(screen, QStringLiteral("holidays_2026-12-07_to_2026-12-13.csv"));
    // Without requests the export still works and leaves just the header line.
    EXPECT_EQ(csv.split('\n', Qt::SkipEmptyParts).size(), 1);
}

TEST_F(OfficeFleetModuleReportTest, EveryTileOfTheHubOpensAWorkingReportPage)
{
    seedFleetWeek();
    ReportsHubSnapshot snapshot;
    // The snapshot decides which tiles the hub offers, so this option is switched on to bring its
    // tile into the loop.
    snapshot.tyreTreadEnabled = true;
    const QList<ReportsHubTile> tiles = ReportsHubPresentation::tiles(snapshot);
    ASSERT_GE(tiles.size(), 13);
    for (const ReportsHubTile &tile : tiles) {
        SCOPED_TRACE(tile.route.toStdString());
        // Each page is built from its route, as navigation would ask for it. The cast then proves
        // that the route leads to a report page and not to some other widget.
        QWidget *page = OfficeRoutePages::buildFor(tile.route);
        ASSERT_NE(page, nullptr);
        auto *report = qobject_cast<OfficeReportPage *>(page);
        ASSERT_NE(report, nullptr) << page->metaObject()->className();
        showPage(report);
        ASSERT_TRUE(waitForContent(report));
        // Several reports have no seeded records and may show an empty card. Only a message
        // starting with "Unable" counts as a failed load.
        for (const AsyncStateCard *card : report->findChildren<AsyncStateCard *>())
            EXPECT_FALSE(card->message().startsWith(QStringLiteral("Unable")))
                << card->message().toStdString();
        // Overtime is a list of requests to decide, with nothing to download.
        if (tile.route != AppRoutes::officeReportsOvertime) {
            EXPECT_NE(report->findChild<QPushButton *>(QStringLiteral("downloadCsvButton")),
                      nullptr);
        }
    }
}

} // namespace office_fleet_module_report_test
