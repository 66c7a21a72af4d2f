/*
 * Checks what PlimsorraCheckPdf prints by turning its PDF back into text and searching for the
 * words a reader would see. The page tests take a WalkaroundCheck from check(), change a few
 * fields, lay it out with render() or build(), and read it back through pdfText() or pdfPages().
 * flat() evens out the blanks, so an expectation can name a row of labels or values as one string.
 * The fixture pins the clock and device time zone, since the footer prints the current time and
 * the download window is measured from it.
 */
#include "reports/plimsorra_check_pdf.h"

#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "checks/tyre_tread_depth.h"
#include "platform/errors/errors.h"
#include "platform/time/clock.h"
#include "support/await_task.h"
#include "support/pdf_text.h"

namespace plimsorra_check_pdf_test {

using platform::DateTime;
using testsupport::pdfPages;
using testsupport::pdfText;

namespace {

ChecklistItem item(const QString &section, const QString &title,
                   ChecklistItemStatus status = ChecklistItemStatus::ok, const QString &notes = {})
{
    ChecklistItem answer;
    answer.section = section;
    answer.title = title;
    answer.status = status;
    answer.defectNotes = notes;
    return answer;
}

WalkaroundCheck check(const QString &registration, const DateTime &submittedAt)
{
    WalkaroundCheck c;
    c.id = QStringLiteral("check-") + registration;
    c.vehicle.registration = registration;
    c.vehicle.odometerUnit = OdometerUnit::miles;
    c.driverNameSnapshot = QStringLiteral("Dana Driver");
    // The start lies 615 seconds before submission to match durationSeconds below: a check
    // submitted at 23:30:00 started at 23:19:45, which prints as 23:19 with a duration of 10 min
    // 15 sec.
    c.startedAt = submittedAt.addSeconds(-615);
    c.submittedAt = submittedAt;
    c.status = WalkaroundCheckStatus::pass;
    c.durationSeconds = 615;
    c.mileage = 48210;
    c.fuelLevel = FuelLevelReading::threeQuarter;
    c.adblueLevel = AdBlueLevelReading::na;
    c.items = {item(QStringLiteral("Exterior"), QStringLiteral("Lights"))};
    return c;
}

// Lines of the laid-out text, blanks collapsed, to match labels beside their values.
QString flat(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // Each line is simplified by itself because simplified() also turns line breaks into blanks.
    // Run on the whole text it would join the lines, and expectations that contain a line break
    // could not match.
    for (QString &line : lines)
        line = line.simplified();
    return lines.join(QLatin1Char('\n'));
}

class PlimsorraCheckPdfTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::Clock::setFixedNow(DateTime::utc(2024, 3, 31, 23, 30));
        platform::Clock::setDeviceTimeZone(QTimeZone::utc());
    }
    // The clock is set through static calls rather than held by the fixture, so without this the
    // fixed time could carry over into a later test.
    void TearDown() override { platform::Clock::reset(); }
};

} // namespace

TEST_F(PlimsorraCheckPdfTest, SingleCheckShowsItsFactsChipAndFooterWithoutAPeriodLine)
{
    const QString text = flat(pdfText(PlimsorraCheckPdf::render(
        {check(QStringLiteral("AB12 CDE"), DateTime::utc(2024, 3, 31, 23, 30))},
        QStringLiteral("Northern Depot"))));

    for (const QString &expected :
         {QStringLiteral("Northern Depot Plimsorra check"), QStringLiteral("AB12 CDE Pass"),
          QStringLiteral("Driver Started"), QStringLiteral("Dana Driver 31/03/2024 23:19"),
          QStringLiteral("Finished Duration"), QStringLiteral("31/03/2024 23:30 10 min 15 sec"),
          QStringLiteral("Mileage Fuel"), QStringLiteral("AdBlue"), QStringLiteral("3/4"),
          QStringLiteral("N/A"), QStringLiteral("Checklist"), QStringLiteral("Exterior 1 items"),
          QStringLiteral("Lights OK / N/A"),
          QStringLiteral("Generated 31/03/2024 23:30 Page 1 of 1")}) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
    }
    // No end-of-use readings: exactly the seven facts; no tyres, note or position count.
    for (const QString &absent :
         {QStringLiteral("End mileage"), QStringLiteral("End fuel"), QStringLiteral("End AdBlue"),
          QStringLiteral("Tyre tread"), QStringLiteral("Office note"), QStringLiteral(" · ")}) {
        EXPECT_FALSE(text.contains(absent)) << absent.toStdString();
    }
}

TEST_F(PlimsorraCheckPdfTest, CheckTimesPrintInUtcWhileTheFooterUsesTheDevicesClock)
{
    // QTimeZone(3600) is a fixed offset one hour ahead of UTC, so the footer moves from 23:30 on
    // 31 March to 00:30 on 1 April while the check's own times stay put.
    platform::Clock::setDeviceTimeZone(QTimeZone(3600));
    WalkaroundCheck late = check(QStringLiteral("AB12 CDE"), DateTime::utc(2024, 3, 31, 23, 30));
    late.submittedAt.reset(); // finished falls back to the start
    // Start and finish now both read 23:30, yet 10 min 15 sec is still expected, so the duration
    // comes from the stored durationSeconds and not from the two times.
    late.startedAt = DateTime::utc(2024, 3, 31, 23, 30);
    late.endMileage = 48290;
    late.endFuelLevel = FuelLevelReading::half;
    late.endAdblueLevel = AdBlueLevelReading::full;
    const QString text
        = flat(pdfText(PlimsorraCheckPdf::render({late}, QStringLiteral("Northern Depot"))));

    EXPECT_TRUE(text.contains(QStringLiteral("Dana Driver 31/03/2024 23:30")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("31/03/2024 23:30 10 min 15 sec")));
    EXPECT_TRUE(text.contains(QStringLiteral("Generated 01/04/2024 00:30")));
    for (const QString &expected :
         {QStringLiteral("End mileage"), QStringLiteral("End fuel"), QStringLiteral("End AdBlue"),
          QStringLiteral("1/2"), QStringLiteral("Full")}) {
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    }
}

TEST_F(PlimsorraCheckPdfTest, SectionBlocksCountFaultsOrItemsAndShowOnlyFaultNotes)
{
    WalkaroundCheck c = check(QStringLiteral("FA11 LTS"), DateTime::utc(2024, 3, 30, 8, 0));
    c.officeNote = QStringLiteral("  Booked into the workshop.  ");
    // The Cab items are scattered through the list, so sections must be gathered by name and not
    // by runs of neighbours. Cab collects Horn, Mirrors, Wipers and Seat belt, which gives 4
    // items. Brakes holds one defect and one fault, and both count, which gives 2 faults. The last
    // item has no section name and forms a group of its own.
    c.items = {
        item(QStringLiteral("Cab"), QStringLiteral("Horn")),
        item(QStringLiteral("Tyres"), QStringLiteral("Nearside front"), ChecklistItemStatus::fault,
             QStringLiteral("  Cut in sidewall  ")),
        item(QStringLiteral("Cab"), QStringLiteral("Mirrors")),
        item(QStringLiteral("Brakes"), QStringLiteral("Handbrake"), ChecklistItemStatus::defect,
             QStringLiteral("   ")),
        item(QStringLiteral("Brakes"), QStringLiteral("Footbrake"), ChecklistItemStatus::fault,
             QStringLiteral("Soft pedal")),
        item(QStringLiteral("Cab"), QStringLiteral("Wipers"), ChecklistItemStatus::ok,
             QStringLiteral("Answered OK with a stray note")),
        item(QStringLiteral("Cab"), QStringLiteral("Seat belt"),
             ChecklistItemStatus::notApplicable),
        item(QString(), QStringLiteral("Loose item")),
    };
    const QString text = flat(pdfText(PlimsorraCheckPdf::render({c}, QStringLiteral("Depot"))));

    // Groups in order of first appearance, counted.
    const QStringList strips{QStringLiteral("Cab 4 items"), QStringLiteral("Tyres 1 fault"),
                             QStringLiteral("Brakes 2 faults"), QStringLiteral("\n1 items")};
    // Each search starts where the previous strip ended, so the strips must appear in this order
    // and not merely be present. The unnamed section is matched with a line break in front because
    // its count starts the line.
    qsizetype from = 0;
    for (const QString &strip : strips) {
        SCOPED_TRACE(strip.toStdString());
        const qsizetype at = text.indexOf(strip, from);
        ASSERT_GE(at, 0) << text.toStdString();
        from = at + strip.size();
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Nearside front Fault\nCut in sidewall\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Footbrake Fault\nSoft pedal")));
    const qsizetype handbrake = text.indexOf(QStringLiteral("Handbrake Fault"));
    const qsizetype footbrake = text.indexOf(QStringLiteral("Footbrake Fault"));
    ASSERT_LT(handbrake, footbrake);
    // "Handbrake Fault" is 15 characters long, so the slice runs from just after it to the start
    // of "Footbrake Fault". Only blanks may lie between, as the handbrake's note is made of
    // spaces.
    EXPECT_TRUE(text.mid(handbrake + 15, footbrake - handbrake - 15).trimmed().isEmpty())
        << "blank notes leave no line\n"
        << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("stray note")));
    EXPECT_TRUE(text.contains(QStringLiteral("Seat belt N/A")));
    EXPECT_TRUE(text.contains(QStringLiteral("Office note\nBooked into the workshop.\n")));
    // The chip follows the check's status, not its items.
    EXPECT_TRUE(text.contains(QStringLiteral("FA11 LTS Pass")));

    c.status = WalkaroundCheckStatus::defectReported;
    const QString reported = flat(pdfText(PlimsorraCheckPdf::render({c}, QStringLiteral("Depot"))));
    EXPECT_TRUE(reported.contains(QStringLiteral("FA11 LTS Defect")));
}

TEST_F(PlimsorraCheckPdfTest, TyreTreadListsEveryFixedPositionOnceAReadingExists)
{
    WalkaroundCheck c = check(QStringLiteral("TY12 RES"), DateTime::utc(2024, 3, 30, 8, 0));
    // One reading is enough to bring up the section. Trailer axle is not a fixed position and is
    // added after them; with no depth and its flag set, it prints as N/A.
    c.tyreTreadDepths = {TyreTreadReading{TyreTreadDepth::spareWheel, 7.0, false},
                         TyreTreadReading{QStringLiteral("Trailer axle"), std::nullopt, true}};
    const QString text = flat(pdfText(PlimsorraCheckPdf::render({c}, QStringLiteral("Depot"))));

    ASSERT_TRUE(text.contains(QStringLiteral("Tyre tread")));
    const qsizetype tyres = text.indexOf(QStringLiteral("Tyre tread"));
    // The text is cut at the checklist heading and starts at the tyre heading, because N/A also
    // stands among the facts for AdBlue and must not satisfy the expectations below.
    const QString section = text.mid(tyres, text.indexOf(QStringLiteral("Checklist")) - tyres);
    // Seven fixed positions less the spare wheel leave six without a reading.
    EXPECT_EQ(section.count(QStringLiteral("Not recorded")), 6) << section.toStdString();
    EXPECT_TRUE(section.contains(QStringLiteral("Spare wheel Trailer axle")));
    EXPECT_TRUE(section.contains(QStringLiteral("7 mm N/A")));
}

TEST_F(PlimsorraCheckPdfTest, WindowDocumentNamesEachChecksPlaceAndNumbersPagesThroughout)
{
    WalkaroundCheck longCheck = check(QStringLiteral("LO11 NGG"), DateTime::utc(2024, 3, 31, 9, 0));
    longCheck.items.clear();
    for (int i = 0; i < 60; ++i)
        longCheck.items.append(
            item(QStringLiteral("Section %1").arg(i / 10), QStringLiteral("Point %1").arg(i)));
    const QList<WalkaroundCheck> checks{
        longCheck, check(QStringLiteral("SE22 CND"), DateTime::utc(2024, 3, 30, 9, 0)),
        check(QStringLiteral("TH33 RDD"), DateTime::utc(2024, 3, 29, 9, 0))};
    const QByteArray bytes = testsupport::awaitTask(
        PlimsorraCheckPdf::build(checks, QStringLiteral("Depot"), QStringLiteral("Past 7 days")));

    const QStringList pages = pdfPages(bytes);
    // Two or more pages for the sixty items and one for each of the other checks make at least
    // four. The assertion stops the test here because the indexing below relies on them.
    ASSERT_GE(pages.size(), 4);
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Point 20")));
    const qsizetype count = pages.size();
    for (qsizetype p = 0; p < count; ++p) {
        SCOPED_TRACE(p + 1);
        const QString page = flat(pages[p]);
        const bool last = p == count - 1;
        const bool secondLast = p == count - 2;
        // Positions are worked out from the back: the last page belongs to check 3, the one before
        // it to check 2, and all earlier pages to check 1. Five pages would give 1, 1, 1, 2, 3, so
        // the test holds however many pages the long check fills.
        const int position = last ? 3 : secondLast ? 2 : 1;
        EXPECT_TRUE(page.contains(QStringLiteral("Past 7 days · %1 of 3").arg(position)))
            << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(count)));
    }
    EXPECT_TRUE(pages[count - 2].contains(QStringLiteral("SE22 CND")));
    // The long check's items run on over its pages; the next check starts a page of its own.
    EXPECT_TRUE(pages[count - 3].contains(QStringLiteral("Point 59")));
    EXPECT_FALSE(pages[count - 3].contains(QStringLiteral("SE22 CND")));
}

TEST_F(PlimsorraCheckPdfTest, EmptyListOfChecksIsRefused)
{
    EXPECT_THROW(PlimsorraCheckPdf::render({}, QStringLiteral("Depot")), platform::StateError);
    // build() hands back a task, so its error may surface only on awaiting; the macro encloses
    // both the call and the await.
    EXPECT_THROW(testsupport::awaitTask(PlimsorraCheckPdf::build({}, QStringLiteral("Depot"))),
                 platform::StateError);
}

TEST_F(PlimsorraCheckPdfTest, WindowKeepsSubmittedChecksFinishedSinceTheCutoffNewestFirst)
{
    const DateTime now = DateTime::utc(2024, 3, 31, 12, 0);
    platform::Clock::setFixedNow(now);
    // Builds a check that finished at the given time. Without a submission time the finish falls
    // back to startedAt, so that field is moved too; check() would have left it 615 seconds
    // earlier.
    auto at = [](const QString &id, const DateTime &finished, WalkaroundCheckStatus status,
                 bool submitted = true) {
        WalkaroundCheck c = check(id, finished);
        c.status = status;
        if (!submitted) {
            c.submittedAt.reset();
            c.startedAt = finished;
        }
        return c;
    };
    // The list is out of order and sits on the edges of the rule. EXACT finished 86,400 seconds
    // ago, exactly 24 hours, and is kept; OLD is one second older and appears only in the seven
    // day window. DRAFT is recent but dropped for its status, while STARTED has no submission time
    // and is still kept, placed by its start.
    const QList<WalkaroundCheck> checks{
        at(QStringLiteral("EXACT"), now.addSeconds(-86'400), WalkaroundCheckStatus::pass),
        at(QStringLiteral("OLD"), now.addSeconds(-86'401), WalkaroundCheckStatus::pass),
        at(QStringLiteral("DRAFT"), now.addSeconds(-60), WalkaroundCheckStatus::draft),
        at(QStringLiteral("STARTED"), now.addSeconds(-120), WalkaroundCheckStatus::defectReported,
           false),
        at(QStringLiteral("NEWEST"), now.addSeconds(-30), WalkaroundCheckStatus::pass),
    };
    struct Case
    {
        PlimsorraDownloadWindow window;
        QStringList ids;
    };
    const Case cases[] = {
        {PlimsorraDownloadWindow::past24Hours,
         {QStringLiteral("NEWEST"), QStringLiteral("STARTED"), QStringLiteral("EXACT")}},
        {PlimsorraDownloadWindow::past7Days,
         {QStringLiteral("NEWEST"), QStringLiteral("STARTED"), QStringLiteral("EXACT"),
          QStringLiteral("OLD")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.window));
        QStringList ids;
        for (const WalkaroundCheck &kept : PlimsorraCheckPdf::inWindow(checks, c.window))
            ids.append(kept.vehicle.registration);
        EXPECT_EQ(ids, c.ids);
    }
    // An empty list is a valid input here, unlike for render() and build(), which refuse one.
    EXPECT_TRUE(PlimsorraCheckPdf::inWindow({}, PlimsorraDownloadWindow::past30Days).isEmpty());
}

} // namespace plimsorra_check_pdf_test
