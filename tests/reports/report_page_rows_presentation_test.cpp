/*
 * Fixes the wording that the report pages show for their rows: titles, subtitles, trailing texts
 * and headline figures. Most tests fill a report row by hand, pass it to a static presentation
 * method and compare the exact string; the mileage flag test instead obtains its rows from the
 * report calculator. Times are built as local wall time and formatted through a clock of the same
 * zone, so an expected text shows the very hour the test wrote. Several tests reuse one row and
 * change a few fields, so later expectations include values set earlier.
 */
#include <gtest/gtest.h>

#include "checks/tyre_tread_depth.h"
#include "reports/office_report_presentation.h"
#include "reports/report_calculators.h"
#include "reports/report_test_data.h"

namespace report_page_rows_presentation_test {

using platform::DateTime;

// Separates the parts of a line. It is also counted in one test to find how many parts a line has.
const QString kRowsDot = QStringLiteral(" \u00b7 ");

// 13 hours ahead of UTC in December: every text below is company time, never the machine's.
CompanyClock rowsClock()
{
    return CompanyClock::forTimezone(QStringLiteral("Pacific/Auckland"));
}

// Turns a December 2026 wall time in the company zone into an instant. 06:05 on the 9th is 17:05
// UTC on the 8th, so a text formatted in UTC would show another date as well as another hour.
DateTime rowsLocal(int day, int hour, int minute = 0)
{
    return rowsClock().combineLocal(QDate(2026, 12, day), hour, minute).instant();
}

TEST(WalkaroundReportPresentation, ComplianceIsCompletedOverExpectedWithOneDecimal)
{
    struct Case
    {
        WalkaroundComplianceSummary summary;
        const char *text;
    };
    // 2 of 3 is 66.66…, rounded to 66.7. With nothing expected the answer is 0.0 whatever was
    // completed, so there is no division by zero.
    const Case cases[] = {
        {{.expected = 3, .completed = 2}, "66.7%"},
        {{.expected = 0, .completed = 0}, "0.0%"},
        // Checks without an expected use still count as completed.
        {{.expected = 0, .completed = 2}, "0.0%"},
        {{.expected = 4, .completed = 4}, "100.0%"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WalkaroundReportPresentation::compliancePercent(c.summary),
                  QString::fromUtf8(c.text));
    }
}

TEST(WalkaroundReportPresentation, TreadReadingsMakeASecondSubtitleLineAndMissingRowsSaySo)
{
    WalkaroundComplianceRow row;
    // No tread readings are set yet, so the subtitle has a single line.
    row.state = WalkaroundComplianceState::missing;
    row.driverName = QStringLiteral("Amy Driver");
    row.registration = QStringLiteral("AB12 CDE");
    row.occurredAt = rowsLocal(9, 6, 5);
    EXPECT_EQ(WalkaroundReportPresentation::rowSubtitle(row),
              QStringLiteral("Amy Driver") + kRowsDot + "AB12 CDE" + kRowsDot + "Missing");
    EXPECT_EQ(WalkaroundReportPresentation::rowTime(row, rowsClock()),
              QStringLiteral("09/12/2026 06:05"));

    // The same row goes on with its driver and registration; only the state and the readings
    // change. The state reads "Defect" in the singular.
    row.state = WalkaroundComplianceState::defects;
    // Recorded offside first on purpose, so that the order of the output cannot simply follow the
    // order of the input.
    row.tyreTreadDepths
        = {{TyreTreadDepth::offsideFront, 2.5, false}, {TyreTreadDepth::nearsideFront, 7, false}};
    const QStringList lines = WalkaroundReportPresentation::rowSubtitle(row).split('\n');
    // Must stop the test on failure, because the second line is indexed below.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.at(0),
              QStringLiteral("Amy Driver") + kRowsDot + "AB12 CDE" + kRowsDot + "Defect");
    // The fixed positions in report order, whichever order they were recorded in.
    EXPECT_TRUE(lines.at(1).startsWith(TyreTreadDepth::nearsideFront + " 7 mm" + kRowsDot))
        << lines.at(1).toStdString();
    // A fraction is kept as 2.5 mm, while the whole reading above is written as 7 mm without a
    // decimal.
    EXPECT_TRUE(lines.at(1).contains(TyreTreadDepth::offsideFront + " 2.5 mm"));
    // Six separators make seven parts although two depths were recorded: the other positions keep
    // their place in the line.
    EXPECT_EQ(lines.at(1).count(kRowsDot), 6);
}

TEST(DefectReportPresentation, SubtitleGivesCategorySeverityAndWholeDaysOpen)
{
    DefectReportRow row;
    row.defect.category = QStringLiteral("Lights");
    row.defect.severity = DefectSeverity::critical;
    // A defect opened today still states its age, as 0d, rather than dropping that part.
    row.ageDays = 0;
    EXPECT_EQ(DefectReportPresentation::rowSubtitle(row),
              QStringLiteral("Lights") + kRowsDot + "Critical" + kRowsDot + "0d open");
    row.defect.severity = DefectSeverity::advisory;
    row.ageDays = 12;
    EXPECT_EQ(DefectReportPresentation::rowSubtitle(row),
              QStringLiteral("Lights") + kRowsDot + "Advisory" + kRowsDot + "12d open");
}

TEST(HoursReportPresentation, ShiftTextsReadInCompanyTime)
{
    DriverHoursShiftRecord record;
    record.scheduledStart = rowsLocal(8, 7);
    record.scheduledEnd = rowsLocal(8, 15);
    struct Case
    {
        const char *name;
        std::optional<DateTime> in;
        std::optional<DateTime> out;
        // A depot can be absent in two ways, no value or an empty string. Both leave out the last
        // part together with its separator.
        std::optional<QString> depot;
        QString actual;
        QString subtitle;
    };
    // The actual text depends on which ends are known: neither gives "No check-in", a start alone
    // gives the start and an ellipsis, and both give a full span.
    const Case cases[] = {
        {"never clocked in", std::nullopt, std::nullopt, std::nullopt, "No check-in",
         "Scheduled 07:00\u201315:00 \u00b7 Actual No check-in"},
        {"still on shift", rowsLocal(8, 6, 58), std::nullopt, QStringLiteral("North yard"),
         "06:58\u2013\u2026",
         "Scheduled 07:00\u201315:00 \u00b7 Actual 06:58\u2013\u2026 \u00b7 North yard"},
        {"finished, depot blank", rowsLocal(8, 6, 58), rowsLocal(8, 15, 4), QString(),
         "06:58\u201315:04", "Scheduled 07:00\u201315:00 \u00b7 Actual 06:58\u201315:04"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The record is shared by the cases, so these three fields are overwritten every time,
        // including with empty values.
        record.actualStart = c.in;
        record.actualEnd = c.out;
        record.depotName = c.depot;
        // The planned times do not vary with what was actually worked.
        EXPECT_EQ(HoursReportPresentation::scheduledText(record, rowsClock()),
                  QStringLiteral("07:00\u201315:00"));
        EXPECT_EQ(HoursReportPresentation::actualText(record, rowsClock()), c.actual);
        EXPECT_EQ(HoursReportPresentation::recordSubtitle(record, rowsClock()), c.subtitle);
    }
}

TEST(HoursReportPresentation, DriverLineWritesMinutesAsHoursAndMinutes)
{
    struct Case
    {
        int scheduled;
        int net;
        const char *text;
    };
    // Hours appear once there is at least one: 45 stays 45m and 135 becomes 2h 15m. A full hour
    // keeps its zero minutes, 1h 0m, and a negative net keeps its minus sign.
    const Case cases[] = {
        {45, 60, "Scheduled 45m \u00b7 Net 1h 0m"},
        {135, -15, "Scheduled 2h 15m \u00b7 Net -15m"},
        {0, 0, "Scheduled 0m \u00b7 Net 0m"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        DriverHoursReportRow row;
        row.summary.scheduledMinutes = c.scheduled;
        row.summary.netMinutes = c.net;
        EXPECT_EQ(HoursReportPresentation::driverSubtitle(row), QString::fromUtf8(c.text));
    }
}

TEST(MileageReportPresentation, ReadingsKeepTheirPointAndDistancesTheirSign)
{
    MileageReportRow row;
    row.registration = QStringLiteral("AB12 CDE");
    // A whole reading is still written with one decimal, as 12345.0, with no thousands separator.
    row.mileage = 12345;
    row.driverName = QStringLiteral("Ben Driver");
    row.source = QStringLiteral("walkaround");
    row.capturedAt = rowsLocal(9, 7, 30);
    EXPECT_EQ(MileageReportPresentation::rowTitle(row),
              QStringLiteral("AB12 CDE") + kRowsDot + "12345.0");
    // Without a distance or fuel level those parts are left out, not shown as blanks.
    EXPECT_EQ(MileageReportPresentation::rowSubtitle(row, rowsClock()),
              QStringLiteral("Ben Driver") + kRowsDot + "walkaround" + kRowsDot
                  + "09/12/2026 07:30");

    // The minus comes from the number itself; the positive distance further down gets no plus
    // sign.
    row.deltaFromPrevious = -35;
    row.fuelLevel = FuelLevelReading::threeQuarter;
    EXPECT_EQ(MileageReportPresentation::rowSubtitle(row, rowsClock()),
              QStringLiteral("Ben Driver") + kRowsDot + "walkaround" + kRowsDot
                  + "09/12/2026 07:30 \u00b7 \u0394-35.0 \u00b7 Fuel 3/4");
    row.adblueLevel = AdBlueLevelReading::half;
    row.deltaFromPrevious = 120.5;
    // Only the end is compared, since the beginning was checked above. The fuel level is still the
    // one set earlier, which shows the order: distance, fuel, AdBlue.
    EXPECT_TRUE(
        MileageReportPresentation::rowSubtitle(row, rowsClock())
            .endsWith(QStringLiteral(" \u00b7 \u0394120.5 \u00b7 Fuel 3/4 \u00b7 AdBlue 1/2")));
}

// Each reading is judged against the one before it: 10,000 to 12,000 is exactly 2,000 and passes,
// 12,000 to 14,000.5 is 2,000.5 and is suspicious, and 14,000.5 to 13,990 goes backwards.
TEST(MileageReportPresentation, AJumpAbove2000IsSuspiciousButNotAJumpOfExactly2000)
{
    using namespace reporttest;
    Vehicle van;
    van.id = QStringLiteral("v1");
    van.registration = QStringLiteral("AB12 CDE");
    // Puts the registration on the check's own vehicle data as well as linking the check by id.
    // Day and mileage are all that differ between the readings apart from the id.
    const auto reading = [&van](const char *id, int day, double mileage) {
        WalkaroundCheck value = check(QString::fromLatin1(id), van.id, at(day, 8));
        value.vehicle.registration = van.registration;
        value.mileage = mileage;
        return value;
    };
    const WalkaroundCheck first = reading("c1", 10, 10'000);
    const WalkaroundCheck atLimit = reading("c2", 11, 12'000);
    const WalkaroundCheck beyond = reading("c3", 12, 14'000.5);
    const WalkaroundCheck back = reading("c4", 13, 13'990);
    const MileageReport report
        = ReportCalculators::buildMileage({first, atLimit, beyond, back}, week(), {}, {van});
    // Keyed by title so that the test does not depend on the order of the report's rows. The
    // mileages differ, so the keys do not collide.
    QMap<QString, QString> labels;
    for (const MileageReportRow &row : report.rows)
        labels.insert(MileageReportPresentation::rowTitle(row),
                      MileageReportPresentation::flagLabel(row.flag));
    // A reading without a flag has an empty label.
    EXPECT_EQ(labels.value(QStringLiteral("AB12 CDE") + kRowsDot + "10000.0"), QString());
    EXPECT_EQ(labels.value(QStringLiteral("AB12 CDE") + kRowsDot + "12000.0"), QString());
    EXPECT_EQ(labels.value(QStringLiteral("AB12 CDE") + kRowsDot + "14000.5"),
              QStringLiteral("Suspicious"));
    EXPECT_EQ(labels.value(QStringLiteral("AB12 CDE") + kRowsDot + "13990.0"),
              QStringLiteral("Backwards"));
    // None of the readings above is expected to carry this flag, so its label is checked directly.
    EXPECT_EQ(MileageReportPresentation::flagLabel(MileageFlag::missing),
              QStringLiteral("Missing"));
}

TEST(VehicleUsageReportPresentation, DurationInWholeMinutesAndPlannedVehiclesOnASecondLine)
{
    VehicleUsageReportRow row;
    row.usage.driverNameSnapshot = QStringLiteral("Cal Driver");
    row.usage.startedAt = rowsLocal(9, 6);
    row.usage.status = ShiftVehicleUsageStatus::active;
    // A usage without an end has no duration yet and shows a dash instead of a running count.
    EXPECT_EQ(VehicleUsageReportPresentation::durationText(row.usage), QStringLiteral("\u2014"));
    EXPECT_EQ(VehicleUsageReportPresentation::rowSubtitle(row),
              QStringLiteral("Cal Driver") + kRowsDot + "No depot" + kRowsDot + "active");

    // 06:00 to 07:35:59 is 95 minutes and 59 seconds. The text is 95m, so the seconds are cut off,
    // not rounded, and the minutes are not split into hours.
    row.usage.endedAt = rowsLocal(9, 7, 35).addSeconds(59);
    row.usage.status = ShiftVehicleUsageStatus::completed;
    row.depotName = QStringLiteral("South yard");
    // The second line prints these ids as they are, joined by commas. It is absent while the list
    // is empty, as above.
    row.plannedVehicleIds = {QStringLiteral("v1"), QStringLiteral("v2")};
    EXPECT_EQ(VehicleUsageReportPresentation::durationText(row.usage), QStringLiteral("95m"));
    EXPECT_EQ(VehicleUsageReportPresentation::rowSubtitle(row),
              QStringLiteral("Cal Driver") + kRowsDot + "South yard" + kRowsDot
                  + "completed\nPlanned: v1, v2");
}

TEST(ModuleReportPresentation, RowsOfEachModuleReadAsTheirPageShowsThem)
{
    const CompanyClock clock = rowsClock();
    IncidentReport incidents;
    // Driver and vehicle are left unset to bring out the fallback texts "Unknown" and "No
    // vehicle".
    IncidentReportRow nearMiss;
    nearMiss.incidentId = QStringLiteral("i1");
    nearMiss.typeLabel = QStringLiteral("Near miss");
    // An incident under review still counts as open in the caption below.
    nearMiss.status = IncidentStatus::underReview;
    nearMiss.occurredAt = rowsLocal(8, 14, 20);
    incidents.rows.append(nearMiss);
    const ModuleReportPresentation::View incidentView
        = ModuleReportPresentation::incidents(incidents, clock);
    EXPECT_EQ(
        incidentView.rows,
        (QList<ModuleReportPresentation::RowView>{
            {QStringLiteral("Near miss"),
             QStringLiteral("Unknown") + kRowsDot + "No vehicle" + kRowsDot + "08/12/2026 14:20",
             QStringLiteral("Under review")}}));
    EXPECT_EQ(incidentView.kpiValue, QStringLiteral("1"));
    EXPECT_EQ(incidentView.kpiCaption, QStringLiteral("1 open"));
    EXPECT_EQ(incidentView.filePrefix, QStringLiteral("incidents"));

    TyreTreadReport tread;
    TyreTreadReportRow worn;
    worn.checkId = QStringLiteral("c1");
    worn.vehicleRegistration = QStringLiteral("AB12 CDE");
    worn.driverName = QStringLiteral("Amy Driver");
    worn.capturedAt = rowsLocal(9, 6, 10);
    // Both depths lie under 1 mm, so the trailing text counts 2.
    worn.readings
        = {{TyreTreadDepth::nearsideFront, 0.8, false}, {TyreTreadDepth::offsideFront, 0.5, false}};
    // The copy differs only in its readings. With 6 mm nothing is below the limit, and the
    // trailing text is absent rather than "0 below".
    TyreTreadReportRow good = worn;
    good.readings = {{TyreTreadDepth::nearsideFront, 6, false}};
    tread.rows = {worn, good};
    const ModuleReportPresentation::View treadView
        = ModuleReportPresentation::tyreTread(tread, clock);
    ASSERT_EQ(treadView.rows.size(), 2);
    EXPECT_EQ(treadView.rows.at(0).trailing, QStringLiteral("2 below 1 mm"));
    EXPECT_EQ(treadView.rows.at(1).trailing, std::nullopt);
    EXPECT_TRUE(treadView.rows.at(0).subtitle.startsWith(
        QStringLiteral("Amy Driver") + kRowsDot + "09/12/2026 06:10\n"
        + TyreTreadDepth::nearsideFront + " 0.8 mm"));

    JobsReport jobs;
    // Its status is not set, and the row's default reads as "Open".
    JobsReportRow cleaning;
    cleaning.jobId = QStringLiteral("j1");
    cleaning.kind = DriverVehicleJobKind::cleaning;
    cleaning.driverName = QStringLiteral("Ben Driver");
    cleaning.vehicleRegistration = QStringLiteral("AB12 CDE");
    cleaning.createdAt = rowsLocal(7, 9, 15);
    jobs.rows.append(cleaning);
    JobsReportRow runOut = cleaning;
    runOut.jobId = QStringLiteral("j2");
    runOut.kind = DriverVehicleJobKind::runOut;
    runOut.status = DriverVehicleJobStatus::completed;
    runOut.driverName = QStringLiteral("Cal Driver");
    runOut.vehicleRegistration = QStringLiteral("XY34 ZZZ");
    // The due time replaces the creation time copied from the first job: the subtitle shows the
    // 10th, not the 7th.
    runOut.dueAt = rowsLocal(10, 11);
    runOut.startMileage = 12000;
    // Start has fuel but no AdBlue, and end has AdBlue but no fuel, to show that just the filled
    // readings are listed, start before end.
    runOut.startFuel = QStringLiteral("1/2");
    runOut.endMileage = 12040.5;
    runOut.endAdblue = QStringLiteral("Full");
    jobs.rows.append(runOut);
    const ModuleReportPresentation::View jobsView = ModuleReportPresentation::jobs(jobs, clock);
    EXPECT_EQ(
        jobsView.rows,
        (QList<ModuleReportPresentation::RowView>{
            // Without a due time the creation time stands in.
            {QStringLiteral("Cleaning") + kRowsDot + "AB12 CDE",
             QStringLiteral("Ben Driver") + kRowsDot + "07/12/2026 09:15", QStringLiteral("Open")},
            {QStringLiteral("Run out") + kRowsDot + "XY34 ZZZ",
             QStringLiteral("Cal Driver") + kRowsDot
                 + "10/12/2026 11:00 \u00b7 Start 12000.0 mi \u00b7 Fuel 1/2 \u00b7 End "
                   "12040.5 mi \u00b7 AdBlue Full",
             QStringLiteral("Completed")}}));
    // Of the two jobs the completed one is not counted.
    EXPECT_EQ(jobsView.kpiCaption, QStringLiteral("1 open"));
}

TEST(ModuleReportPresentation, HolidaySubtitleGivesOneDateForOneDayAndTheDaysOrOpenEnded)
{
    struct Case
    {
        const char *name;
        int startDay;
        int endDay;
        // Empty means open-ended. The count is taken from the row, not from the dates: the 14th to
        // the 16th appears with both 2.5 and 3 days.
        std::optional<double> days;
        QString subtitle;
    };
    // Whole counts lose their decimals, and the unit stays "days" even for 1. An open-ended
    // request still shows its end date.
    const Case cases[] = {
        {"a single day", 14, 14, 1.0, "14/12/2026 \u00b7 1 days"},
        {"two and a half days", 14, 16, 2.5, "14/12/2026 \u2013 16/12/2026 \u00b7 2.5 days"},
        {"three days", 14, 16, 3.0, "14/12/2026 \u2013 16/12/2026 \u00b7 3 days"},
        {"open-ended", 14, 20, std::nullopt, "14/12/2026 \u2013 20/12/2026 \u00b7 Open-ended"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HolidayReportRow row;
        // From local midnight to 23:59 is one company date, though in UTC the same span runs from
        // 11:00 on the 13th to 10:59 on the 14th. Comparing UTC dates would print two.
        row.startAt = rowsLocal(c.startDay, 0);
        row.endAt = rowsLocal(c.endDay, 23, 59);
        row.days = c.days;
        EXPECT_EQ(ModuleReportPresentation::holidaySubtitle(row, rowsClock()), c.subtitle);
    }
    HolidayReport report;
    HolidayReportRow pending;
    pending.driverName = QStringLiteral("Amy Driver");
    pending.typeName = QStringLiteral("Holiday");
    // Submitted is worded as "Pending" for office staff and is what the caption counts.
    pending.status = AvailabilityRequestStatus::submitted;
    pending.startAt = rowsLocal(14, 0);
    pending.endAt = rowsLocal(14, 23, 59);
    pending.days = 1;
    report.rows = {pending};
    const ModuleReportPresentation::View view
        = ModuleReportPresentation::holidays(report, rowsClock());
    EXPECT_EQ(view.rows.at(0).title, QStringLiteral("Amy Driver") + kRowsDot + "Holiday");
    EXPECT_EQ(view.rows.at(0).trailing, QStringLiteral("Pending"));
    EXPECT_EQ(view.kpiLabel, QStringLiteral("Requests"));
    EXPECT_EQ(view.kpiCaption, QStringLiteral("1 pending"));
    EXPECT_EQ(view.filePrefix, QStringLiteral("holidays"));
}

TEST(ModuleReportPresentation, EverySixRoutesOpensItsOwnKindAndOthersNone)
{
    const QPair<QString, OfficeModuleReportKind> routes[] = {
        {QStringLiteral("/office/reports/holidays"), OfficeModuleReportKind::holidays},
        {QStringLiteral("/office/reports/jobs"), OfficeModuleReportKind::jobs},
        {QStringLiteral("/office/reports/fuel-logs"), OfficeModuleReportKind::fuelLogs},
        {QStringLiteral("/office/reports/tyre-tread"), OfficeModuleReportKind::tyreTread},
        {QStringLiteral("/office/reports/incidents"), OfficeModuleReportKind::incidents},
        {QStringLiteral("/office/reports/compliance"), OfficeModuleReportKind::compliance},
    };
    for (const auto &[route, kind] : routes) {
        SCOPED_TRACE(route.toStdString());
        EXPECT_EQ(ModuleReportPresentation::kindForRoute(route), kind);
    }
    // The hours page shares the path prefix but is no module report, so it yields no kind instead
    // of a default one.
    EXPECT_EQ(ModuleReportPresentation::kindForRoute(QStringLiteral("/office/reports/hours")),
              std::nullopt);
    EXPECT_EQ(ModuleReportPresentation::copyOf(OfficeModuleReportKind::tyreTread).title,
              QStringLiteral("Tyre tread depth"));
}

} // namespace report_page_rows_presentation_test
