/*
 * Renders the four report PDFs from in-memory reports, extracts their text again and checks what a
 * reader would see. Rendering goes through static functions that take the company clock, company
 * name, report and generation time; the last test instead awaits the asynchronous build, which
 * takes its time from the platform clock. Extracted text usually passes through flat() before
 * matching, so expected rows are written as one line with single spaces. Figures come from the
 * report's summary and table lines from its rows, which is why tests can set the two
 * independently.
 */
#include "reports/pdf_report_builder.h"

#include <functional>
#include <gtest/gtest.h>

#include "platform/time/clock.h"
#include "support/await_task.h"
#include "support/pdf_text.h"

namespace pdf_report_builder_test {

using platform::DateTime;
using testsupport::pdfPages;
using testsupport::pdfText;

namespace {

// Must stay above kWeek, whose initialiser reads this zone: constants in one source file are
// initialised in order of definition. The week's end bound is midnight at the start of 11 March,
// so the label's last day is the 10th.
const CompanyClock kLondon = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
// Monday 4 to Sunday 10 March 2024 (London is on GMT then).
const ReportDateRange kWeek(CompanyDateTime(DateTime::utc(2024, 3, 4), kLondon.zone()),
                            CompanyDateTime(DateTime::utc(2024, 3, 11), kLondon.zone()),
                            QStringLiteral("This week (04/03/2024 – 10/03/2024)"));
// A summer instant makes the zone conversion visible, as London and UTC read the same in March.
const DateTime kGenerated = DateTime::utc(2024, 6, 12, 8, 5); // 09:05 in London (BST)

// Collapses runs of spaces inside each line but keeps the line breaks, so column gaps don't matter
// and an expected string can only match within a single line.
QString flat(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.simplified();
    return lines.join(QLatin1Char('\n'));
}

// Uses a non-fatal check, so one run reports each missing string along with the full text.
void expectAll(const QString &text, const QStringList &expected)
{
    for (const QString &each : expected)
        EXPECT_TRUE(text.contains(each)) << each.toStdString() << "\n--- in ---\n"
                                         << text.toStdString();
}

// Numbers are padded to two digits so that a search for one driver can't match another: an
// unpadded "Driver 4" would also be found in "Driver 40". The depot and manual reason stay unset.
AttendanceReportRow attendanceRow(int i)
{
    AttendanceReportRow row;
    row.shiftId = QStringLiteral("shift-%1").arg(i);
    row.driverName = QStringLiteral("Driver %1").arg(i, 2, 10, QLatin1Char('0'));
    row.scheduledStart = DateTime::utc(2024, 3, 4, 7, 0);
    row.scheduledEnd = DateTime::utc(2024, 3, 4, 15, 0);
    row.status = AttendanceStatus::completed;
    row.actualStart = DateTime::utc(2024, 3, 4, 6, 58);
    row.actualEnd = DateTime::utc(2024, 3, 4, 15, 2);
    return row;
}

// Has no tread readings, so its last column shows a dash unless a test adds some.
WalkaroundComplianceRow walkaroundRow(int i)
{
    WalkaroundComplianceRow row;
    row.state = WalkaroundComplianceState::passed;
    row.label = QStringLiteral("Walkaround %1").arg(i, 2, 10, QLatin1Char('0'));
    row.driverName = QStringLiteral("Dana");
    row.registration = QStringLiteral("AB12 CDE");
    row.occurredAt = DateTime::utc(2024, 3, 5, 6, 30);
    return row;
}

DefectReportRow defectRow(int i)
{
    DefectReportRow row;
    row.defect.vehicleRegistrationSnapshot
        = QStringLiteral("REG %1").arg(i, 2, 10, QLatin1Char('0'));
    row.defect.severity = DefectSeverity::critical;
    row.defect.status = DefectStatus::open;
    row.defect.category = QStringLiteral("Brakes");
    row.defect.reportedAt = DateTime::utc(2024, 3, 5, 23, 30); // 05/03 in London
    row.ageDays = 12;
    return row;
}

} // namespace

TEST(PdfReportBuilder, EmptyPeriodShowsEveryTileAndSaysThereAreNoRows)
{
    // Each report has its own type, so a case holds a callable that returns the bytes. The lambdas
    // need no captures because they use only file-level constants.
    struct Case
    {
        const char *name;
        std::function<QByteArray()> render;
        QStringList expected;
        QStringList absent;
    };
    // Named once because the two notes are used both ways: expected in their own reports and
    // listed as absent from the defect report.
    const QString hoursNote = QStringLiteral(
        "Operational hours derived from attendance — review before payroll use. Not an");
    const QString walkaroundNote = QStringLiteral("Expected counts use vehicle usage.");
    const Case cases[] = {
        {"attendance",
         [] {
             return PdfReportBuilder::renderAttendanceSummary(
                 kLondon, QStringLiteral("Company"), AttendanceReport{kWeek, {}, {}}, kGenerated);
         },
         {QStringLiteral("Attendance summary"), QStringLiteral("Expected shifts"),
          QStringLiteral("On-time"), QStringLiteral("Missed"), QStringLiteral("Attendance %"),
          QStringLiteral("Avg lateness"), QStringLiteral("0.0%"), QStringLiteral("—")},
         {QStringLiteral("Showing first")}},
        {"driver hours",
         [] {
             return PdfReportBuilder::renderDriverHoursSummary(
                 kLondon, QStringLiteral("Company"), DriverHoursReport{kWeek, {}, {}}, kGenerated);
         },
         {QStringLiteral("Driver hours summary"), QStringLiteral("Scheduled"),
          QStringLiteral("Variance"), QStringLiteral("Completed shifts"),
          QStringLiteral("Missed shifts"), QStringLiteral("0m"), hoursNote},
         {}},
        {"walkaround",
         [] {
             return PdfReportBuilder::renderWalkaroundComplianceSummary(
                 kLondon, QStringLiteral("Company"), WalkaroundComplianceReport{kWeek, {}, {}},
                 kGenerated);
         },
         {QStringLiteral("Walkaround compliance summary"), QStringLiteral("Expected (from usage)"),
          QStringLiteral("With defects"), QStringLiteral("Compliance %"), QStringLiteral("0.0%"),
          walkaroundNote},
         {}},
        {"defects",
         [] {
             return PdfReportBuilder::renderDefectSummary(kLondon, QStringLiteral("Company"),
                                                          DefectReport{kWeek, {}, {}}, kGenerated);
         },
         {QStringLiteral("Defect summary"), QStringLiteral("Critical open"),
          QStringLiteral("Raised in period"), QStringLiteral("Resolved in period"),
          QStringLiteral("Avg open age"), QStringLiteral("—")},
         {hoursNote, walkaroundNote}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Rendering happens here, inside the trace, so a failure is reported under the right case
        // name.
        const QString text = flat(pdfText(c.render()));
        // Adds the strings common to the four reports. The 08:05 UTC generation time must appear
        // as 09:05.
        expectAll(text,
                  c.expected
                      + QStringList{QStringLiteral("Company"),
                                    QStringLiteral("Period: This week (04/03/2024 – 10/03/2024)"),
                                    QStringLiteral("Generated: 12/06/2024 09:05 (company TZ)"),
                                    QStringLiteral("No rows for this period.")});
        for (const QString &absent : c.absent)
            EXPECT_FALSE(text.contains(absent)) << absent.toStdString();
    }
}

TEST(PdfReportBuilder, AttendanceShowsFortyRowsAndNotesTheCutOnlyBeyondThem)
{
    // Tests both sides of the limit. Driver 39 is the fortieth row and shows in both runs; Driver
    // 40 exists only in the second run and must be cut.
    for (const int rows : {40, 41}) {
        SCOPED_TRACE(rows);
        AttendanceReport report{kWeek, {}, {}};
        for (int i = 0; i < rows; ++i)
            report.rows.append(attendanceRow(i));
        const QString text = flat(pdfText(PdfReportBuilder::renderAttendanceSummary(
            kLondon, QStringLiteral("Northern Depot"), report, kGenerated)));

        EXPECT_TRUE(text.contains(QStringLiteral("Driver 39")));
        EXPECT_FALSE(text.contains(QStringLiteral("Driver 40")));
        // Comparing with rows == 41 checks both directions at once: the note must appear for 41
        // rows and must not for 40.
        EXPECT_EQ(text.contains(
                      QStringLiteral("Showing first 40 of 41 rows. Export CSV for full detail.")),
                  rows == 41);
        // The dash stands for the unset depot. The empty reason leaves no mark between the actual
        // time and the status.
        EXPECT_TRUE(text.contains(QStringLiteral("Driver 00 — 04/03/2024 07:00 06:58 completed")))
            << text.toStdString();
    }
}

TEST(PdfReportBuilder, AttendanceCellsAndFiguresReadAsTheOfficeExpects)
{
    AttendanceReport report{kWeek, {}, {}};
    AttendanceReportRow late = attendanceRow(1);
    late.depotName = QStringLiteral("North");
    late.status = AttendanceStatus::late;
    // The cell prints this stored value as "1h 15m", even though the row's actual start of 06:58
    // is before the scheduled 07:00.
    late.lateMinutes = 75;
    // The padding must be trimmed before it reaches the cell.
    late.manualStartReason = QStringLiteral("  Traffic on the ring road  ");
    AttendanceReportRow missed = attendanceRow(2);
    missed.status = AttendanceStatus::missed;
    // The builder fills in both actual times, so a missed shift has to clear them; the actual
    // column then shows a dash.
    missed.actualStart.reset();
    missed.actualEnd.reset();
    report.rows = {late, missed};
    // One late arrival out of two expected gives 50.0%, and its 75 minutes give an average of 75.0
    // min.
    report.summary = AttendanceReportSummary{2, 0, 1, 1, 0, 75};
    const QString text = flat(pdfText(PdfReportBuilder::renderAttendanceSummary(
        kLondon, QStringLiteral("Depot"), report, kGenerated)));

    expectAll(text,
              {QStringLiteral(
                   "Driver 01 North 04/03/2024 07:00 06:58 Traffic on the ring road late 1h 15m"),
               QStringLiteral("Driver 02 — 04/03/2024 07:00 — missed"), QStringLiteral("50.0%"),
               QStringLiteral("75.0 min")});

    // Nobody clocked in, yet shifts completed: the rate counts the completed ones.
    report.rows.clear();
    report.summary = AttendanceReportSummary{4, 0, 0, 0, 3, 0};
    expectAll(flat(pdfText(PdfReportBuilder::renderAttendanceSummary(
                  kLondon, QStringLiteral("Depot"), report, kGenerated))),
              {QStringLiteral("75.0%")});
}

TEST(PdfReportBuilder, DriverHoursListsEveryShiftOverPagesWithTheHeaderOnEach)
{
    DriverHoursReport report{kWeek, {}, {}};
    // The first figure, 600 minutes, prints as "10h 0m", and the negative one must keep its sign
    // as "-10m".
    report.total = DriverHoursSummary{600, 590, 30, 0, 560, -10, 3, 2, 1, 1};
    DriverHoursReportRow dana;
    dana.driverName = QStringLiteral("Dana");
    // actualEnd stays unset, so the shift prints as "06:58–…" with its net 485 minutes as "8h 5m".
    DriverHoursShiftRecord open;
    open.scheduledStart = DateTime::utc(2024, 3, 4, 7, 0);
    open.scheduledEnd = DateTime::utc(2024, 3, 4, 15, 30);
    open.actualStart = DateTime::utc(2024, 3, 4, 6, 58);
    open.summary.netMinutes = 485;
    DriverHoursShiftRecord absent = open;
    // Without an actual start the cell reads "No check-in". The summary is cleared as well, or the
    // copied 485 net minutes would still be printed.
    absent.actualStart.reset();
    absent.summary = {};
    dana.shifts = {open, absent};
    report.rows.append(dana);
    DriverHoursReportRow many;
    many.driverName = QStringLiteral("Morgan");
    // Enough shifts to fill several pages and to show that this report has no forty-row limit.
    for (int i = 0; i < 150; ++i) {
        DriverHoursShiftRecord record = open;
        // Only the scheduled start and actual end move to the new dates; the other times are still
        // those of 4 March. The row prints bare clock times and takes its day from the scheduled
        // start, hence "Sun 10 Mar 23:00–15:30".
        record.scheduledStart = DateTime::utc(2024, 3, 10, 23, 0); // Sun 10 Mar
        record.actualEnd = DateTime::utc(2024, 3, 11, 7, 5);
        // Gives each row a different lateness, so the last can be recognised: i = 149 prints as
        // "2h 29m".
        record.summary.lateMinutes = i;
        many.shifts.append(record);
    }
    report.rows.append(many);
    const QStringList pages = pdfPages(PdfReportBuilder::renderDriverHoursSummary(
        kLondon, QStringLiteral("Depot"), report, kGenerated));

    // Guards against a header loop that runs over too few pages to prove anything, and against
    // calling back() on an empty list.
    ASSERT_GE(pages.size(), 3);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(p + 1);
        EXPECT_TRUE(
            flat(pages[p]).contains(QStringLiteral("Driver Shift Scheduled Actual Net Late")));
    }
    const QString text = flat(pages.join(QString()));
    expectAll(text,
              {QStringLiteral("Dana Mon 4 Mar 07:00–15:30 06:58–… 8h 5m 0m"),
               QStringLiteral("Dana Mon 4 Mar 07:00–15:30 No check-in 0m 0m"),
               QStringLiteral("Morgan Sun 10 Mar 23:00–15:30 06:58–07:05 8h 5m 2h 29m"),
               QStringLiteral("10h 0m"), QStringLiteral("-10m"),
               QStringLiteral("Not an authoritative payroll calculation.")});
    // An exact count shows that no shift is lost or printed twice where the table breaks across
    // pages.
    EXPECT_EQ(text.count(QStringLiteral("Morgan Sun 10 Mar")), 150);
    EXPECT_TRUE(pages.back().contains(QStringLiteral("review before payroll use")));
}

TEST(PdfReportBuilder, WalkaroundAndDefectTablesStopAtFortyRowsWithoutANote)
{
    WalkaroundComplianceReport walkaround{kWeek, {}, {}};
    DefectReport defects{kWeek, {}, {}};
    // Five rows beyond the limit, so number 39 is the last shown and 40 the first cut. Unlike the
    // attendance report, these two tables give no note about it.
    for (int i = 0; i < 45; ++i) {
        walkaround.rows.append(walkaroundRow(i));
        defects.rows.append(defectRow(i));
    }
    // Row 0 becomes the special case, while row 1 stays as built and serves as the plain "passed"
    // line in the checks below.
    walkaround.rows[0].state = WalkaroundComplianceState::missing;
    // A whole-number depth prints without decimals: 4.0 becomes "4 mm".
    walkaround.rows[0].tyreTreadDepths
        = {TyreTreadReading{QStringLiteral("Nearside front"), 4.0, false}};
    // 6 out of 8 gives the expected 75.0%.
    walkaround.summary = WalkaroundComplianceSummary{8, 6, 2, 5, 1};
    // The average open age is rounded to one decimal, so 6.26 prints as "6.3 days".
    defects.summary = DefectReportSummary{45, 45, 3, 1, 6.26};

    const QString walkText = flat(pdfText(PdfReportBuilder::renderWalkaroundComplianceSummary(
        kLondon, QStringLiteral("Depot"), walkaround, kGenerated)));
    EXPECT_TRUE(walkText.contains(QStringLiteral("Walkaround 39")));
    EXPECT_FALSE(walkText.contains(QStringLiteral("Walkaround 40")));
    EXPECT_FALSE(walkText.contains(QStringLiteral("Showing first")));
    // The long tread summary wraps inside its own column; the short columns stay on one line.
    expectAll(walkText,
              {QStringLiteral("passed Walkaround 01 Dana AB12 CDE 05/03/2024 06:30 —"),
               QStringLiteral("75.0%"),
               QStringLiteral("missing Walkaround 00 Dana AB12 CDE 05/03/2024 06:30"),
               QStringLiteral("Nearside front 4 mm")});

    const QString defectText = flat(pdfText(PdfReportBuilder::renderDefectSummary(
        kLondon, QStringLiteral("Depot"), defects, kGenerated)));
    EXPECT_TRUE(defectText.contains(QStringLiteral("REG 39")));
    EXPECT_FALSE(defectText.contains(QStringLiteral("REG 40")));
    EXPECT_FALSE(defectText.contains(QStringLiteral("Showing first")));
    // The row's ageDays of 12 prints as "12d". It is separate from the average, which comes from
    // the summary.
    expectAll(
        defectText,
        {QStringLiteral("REG 00 critical open Brakes 05/03/2024 12d"), QStringLiteral("6.3 days")});
}

TEST(PdfReportBuilder, AsynchronousBuildStampsTheCurrentTimeInCompanyTime)
{
    // defectSummary() takes no generation time, so the clock has to be fixed before the call and
    // stay fixed until the task has finished.
    platform::Clock::setFixedNow(kGenerated);
    const QByteArray bytes = testsupport::awaitTask(PdfReportBuilder::defectSummary(
        kLondon, QStringLiteral("Northern Depot"), DefectReport{kWeek, {defectRow(1)}, {}}));
    // The fixed time is static state shared by the whole process, so it is cleared before the
    // checks; otherwise later tests would run at the June time.
    platform::Clock::reset();

    expectAll(flat(pdfText(bytes)),
              {QStringLiteral("Northern Depot"), QStringLiteral("Defect summary"),
               QStringLiteral("Generated: 12/06/2024 09:05 (company TZ)"),
               QStringLiteral("REG 01")});
}

} // namespace pdf_report_builder_test
