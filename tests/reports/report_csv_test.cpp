/*
 * Pins the exact text of the CSV exports, from single cells up to complete files. The CsvBuilder
 * tests cover the shared rules for quoting, numbers, instants and file names; the ReportCsvFiles
 * tests run rows through ReportCsvExporters and compare headers and lines. Some rows are filled in
 * by hand, while others come from ReportCalculators or ModuleReportBuilders, so those tests also
 * cover ordering and derived figures. Cells are matched by place, so moving a column means
 * changing its header and row expectations together.
 */
#include "reports/csv_builder.h"

#include <gtest/gtest.h>

#include "checks/operational_readings_constants.h"
#include "reports/module_report_builders.h"
#include "reports/report_calculators.h"
#include "reports/report_csv_exporters.h"
#include "reports/report_test_data.h"

namespace report_csv_test {

using namespace reporttest;

namespace {

// Splits a file into lines after checking that it ends with a line feed and holds no carriage
// return. The final line feed leaves an empty piece after the split, which is removed. It cuts at
// each line feed, quoted or not, so a file whose cells contain line breaks has to be compared
// through bodyOf() instead.
QStringList linesOf(const QString &csv)
{
    EXPECT_TRUE(csv.endsWith(QLatin1Char('\n')));
    EXPECT_FALSE(csv.contains(QLatin1Char('\r')));
    QStringList lines = csv.split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
}

// Everything after the header line; a quoted cell may span lines.
QString bodyOf(const QString &csv)
{
    // The header is taken to end at the first line feed, so no header cell may contain one. With
    // no line feed at all, indexOf() gives -1 and the whole text is returned.
    return csv.mid(csv.indexOf(QLatin1Char('\n')) + 1);
}

} // namespace

TEST(CsvBuilder, EscapesCellsOfEveryKind)
{
    const CompanyClock london = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    struct Case
    {
        const char *name;
        CsvCell cell;
        const char *text;
    };
    // Text that could be read as a formula gets an apostrophe first and is quoted afterwards:
    // =HYPERLINK("x") gains the apostrophe, then its quotes are doubled and the cell is wrapped.
    // The apostrophe alone does not call for quotes, as '+44 7700 shows. A leading dash is judged
    // by what follows it, so -2+3 is marked but -1h 15m and -12.5 are not. Reals keep a decimal
    // place and use no exponent, so 1.0e7 becomes 10000000.0. The London time, 08:30 on the wall
    // in July, goes out as 07:30 UTC.
    const Case cases[] = {
        {"null", CsvCell(), ""},
        {"absent optional", CsvCell(std::optional<QString>()), ""},
        {"plain text", QStringLiteral("Amy Driver"), "Amy Driver"},
        {"spaces stay bare", QStringLiteral("  padded "), "  padded "},
        {"comma", QStringLiteral("Leeds, North"), "\"Leeds, North\""},
        {"quote", QStringLiteral("the \"big\" van"), "\"the \"\"big\"\" van\""},
        {"line feed", QStringLiteral("line one\nline two"), "\"line one\nline two\""},
        {"carriage return", QStringLiteral("a\rb"), "\"a\rb\""},
        {"formula", QStringLiteral("=HYPERLINK(\"x\")"), "\"'=HYPERLINK(\"\"x\"\")\""},
        {"plus", QStringLiteral("+44 7700"), "'+44 7700"},
        {"at", QStringLiteral("@SUM(A1)"), "'@SUM(A1)"},
        {"dash formula", QStringLiteral("-2+3"), "'-2+3"},
        {"negative duration", QStringLiteral("-1h 15m"), "-1h 15m"},
        {"negative number text", QStringLiteral("-12.5"), "-12.5"},
        {"integer", 42, "42"},
        {"negative real", -500.0, "-500.0"},
        {"whole real", 45210.0, "45210.0"},
        {"fraction", 2.75, "2.75"},
        {"large real", 1.0e7, "10000000.0"},
        {"flag", true, "true"},
        {"UTC instant", DateTime::utc(2024, 3, 4, 7, 30), "2024-03-04T07:30:00.000Z"},
        {"microseconds", DateTime::utc(2024, 3, 4, 7, 30, 0, 0, 5), "2024-03-04T07:30:00.000005Z"},
        {"company time in summer", london.toLocal(DateTime::utc(2024, 7, 1, 7, 30)),
         "2024-07-01T07:30:00.000Z"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CsvBuilder::escape(c.cell), QString::fromUtf8(c.text));
    }
}

// Instants end in Z with three decimals, or with six when microseconds are left over: 42
// milliseconds give .042, and 7 microseconds more give .042007.
TEST(CsvBuilder, WritesEveryInstantAsItsUtcIsoText)
{
    const CompanyClock london = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    const CompanyClock newYork = CompanyClock::forTimezone(QStringLiteral("America/New_York"));
    struct Case
    {
        const char *name;
        DateTime instant;
        const char *text;
    };
    // Before the epoch, rounding must go towards the past, so -1 microsecond lands on the last
    // microsecond of 1969. Year 10000 and year -1 take a sign and six digits. In London 01:30 does
    // not exist on 31 March 2024 and gives the same instant as 02:30 summer time. On 27 October
    // 01:30 occurs twice, and the later one, in winter time, is expected. New York is four hours
    // behind UTC in July, so 20:00 falls on the next UTC date.
    const Case cases[] = {
        {"epoch", DateTime(), "1970-01-01T00:00:00.000Z"},
        {"milliseconds", DateTime::utc(2024, 3, 4, 7, 30, 5, 42), "2024-03-04T07:30:05.042Z"},
        {"microseconds", DateTime::utc(2024, 3, 4, 7, 30, 5, 42, 7), "2024-03-04T07:30:05.042007Z"},
        {"last microsecond of a day", DateTime::utc(2024, 12, 31, 23, 59, 59, 999, 999),
         "2024-12-31T23:59:59.999999Z"},
        {"leap day", DateTime::utc(2024, 2, 29, 12), "2024-02-29T12:00:00.000Z"},
        {"just before the epoch", DateTime::fromMicrosecondsSinceEpoch(-1),
         "1969-12-31T23:59:59.999999Z"},
        {"a millisecond before the epoch", DateTime::fromMillisecondsSinceEpoch(-1),
         "1969-12-31T23:59:59.999Z"},
        {"before 1970", DateTime::utc(1901, 12, 13, 20, 45, 52, 1), "1901-12-13T20:45:52.001Z"},
        {"century not a leap year", DateTime::utc(1900, 3, 1), "1900-03-01T00:00:00.000Z"},
        {"after 2038", DateTime::utc(2038, 1, 19, 3, 14, 8), "2038-01-19T03:14:08.000Z"},
        {"far future", DateTime::utc(2400, 2, 29, 1, 2, 3), "2400-02-29T01:02:03.000Z"},
        {"year 1", DateTime::utc(1, 1, 1), "0001-01-01T00:00:00.000Z"},
        {"year 10000", DateTime::utc(10000, 1, 1), "+010000-01-01T00:00:00.000Z"},
        {"year before 0", DateTime::utc(-1, 12, 31, 23, 59), "-000001-12-31T23:59:00.000Z"},
        {"London clocks go forward", london.combineLocal(QDate(2024, 3, 31), 1, 30).instant(),
         "2024-03-31T01:30:00.000Z"},
        {"London summer time", london.combineLocal(QDate(2024, 3, 31), 2, 30).instant(),
         "2024-03-31T01:30:00.000Z"},
        {"London clocks go back", london.combineLocal(QDate(2024, 10, 27), 1, 30).instant(),
         "2024-10-27T01:30:00.000Z"},
        {"west of UTC in summer", newYork.combineLocal(QDate(2024, 7, 1), 20, 0).instant(),
         "2024-07-02T00:00:00.000Z"},
        {"device-local value", DateTime::fromMicrosecondsSinceEpoch(1'700'000'000'123'456, false),
         "2023-11-14T22:13:20.123456Z"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CsvBuilder::escape(c.instant), QString::fromLatin1(c.text));
        // The cell must also equal the instant's own ISO text, so the two ways of writing it
        // cannot drift apart unnoticed.
        EXPECT_EQ(CsvBuilder::escape(c.instant), c.instant.toUtcIsoString());
    }
}

TEST(CsvBuilder, BuildsHeaderAndLinesEachEndingInALineFeed)
{
    EXPECT_EQ(CsvBuilder::build({QStringLiteral("a"), QStringLiteral("b,c")}, {}),
              QStringLiteral("a,\"b,c\"\n"));
    // A null cell still gets its separator, so the first row ends in a comma and keeps both
    // columns.
    EXPECT_EQ(CsvBuilder::build({QStringLiteral("a"), QStringLiteral("b")},
                                {{1, CsvCell()}, {QStringLiteral("x"), false}}),
              QStringLiteral("a,b\n1,\nx,false\n"));
}

TEST(CsvBuilder, MakesExportFileNames)
{
    // Each tuple holds segment, prefix, extension and expected name; the prefix leads in the
    // result although it is the second argument. Prefixes are lowercased, runs of other characters
    // become one underscore, and underscores at the ends go, so "!!!" leaves only the joining
    // underscore. The segment keeps its capitals and hyphens, but the slash, dots and blanks in
    // "Week 1/..  X" shrink to a single underscore, so no path separator reaches the name.
    const std::tuple<const char *, const char *, const char *, const char *> cases[] = {
        {"2024-03-04_to_2024-03-10", "attendance", "csv",
         "attendance_2024-03-04_to_2024-03-10.csv"},
        {"2024-03-04", "driver-hours", "pdf", "driver_hours_2024-03-04.pdf"},
        {"2024-03-04", "Vehicle Usage!", "csv", "vehicle_usage_2024-03-04.csv"},
        {"2024-03-04", "!!!", "csv", "_2024-03-04.csv"},
        {"Week 1/..  X", "__tyre__tread__", "csv", "tyre_tread_Week_1_X.csv"},
    };
    for (const auto &[segment, prefix, extension, name] : cases) {
        EXPECT_EQ(CsvBuilder::filename(QString::fromLatin1(segment), QString::fromLatin1(prefix),
                                       QString::fromLatin1(extension)),
                  QString::fromLatin1(name));
    }
    EXPECT_EQ(CsvBuilder::filename(week().filenameSegment(), QStringLiteral("walkaround")),
              QStringLiteral("walkaround_2025-03-10_to_2025-03-16.csv"));
}

TEST(ReportCsvFiles, AnEmptyReportGivesTheHeaderOfEachFile)
{
    const ReportDateRange range = week();
    struct File
    {
        const char *name;
        QString csv;
        const char *header;
    };
    const File files[] = {
        {"attendance", ReportCsvExporters::attendance({range, {}, {}}),
         "driver,driverId,shiftId,depot,scheduledStart,scheduledEnd,actualStart,actualEnd,status,"
         "lateReason,minutesLate,checkInMethod,officeAdjusted"},
        {"driver hours", ReportCsvExporters::driverHours({range, {}, {}}),
         "driver,driverId,shiftId,depot,scheduledStart,scheduledEnd,actualStart,actualEnd,"
         "scheduled,worked,late,scheduledMinutes,netMinutes,lateMinutes"},
        {"walkaround", ReportCsvExporters::walkaroundCompliance({range, {}, {}}),
         "state,label,driver,vehicle,depot,shiftId,checkId,usageId,occurredAt,nsfMm,nsrInnerMm,"
         "nsrOuterMm,osfMm,osrInnerMm,osrOuterMm,spareMm"},
        {"defects", ReportCsvExporters::defects({range, {}, {}}),
         "defectId,vehicle,severity,status,category,description,reportedBy,reportedAt,ageDays,"
         "resolvedAt"},
        {"vehicle usage", ReportCsvExporters::vehicleUsage({range, {}, {}}),
         "usageId,vehicle,driver,shiftId,startedAt,endedAt,durationMinutes,status,depot,"
         "plannedVehicleIds,startMileage,endMileage"},
        {"mileage", ReportCsvExporters::mileage({range, {}, {}}),
         "vehicle,mileage,capturedAt,source,driver,deltaFromPrevious,flag,checkId,usageId,fuel,"
         "adblue"},
    };
    for (const File &file : files) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(file.csv, QString::fromLatin1(file.header) + QLatin1Char('\n'));
    }
    // The week summary differs from the files above: with no rows it still writes a TOTAL line.
    // Its incompleteAttendance cell stays blank while the other counts are zero.
    EXPECT_EQ(linesOf(ReportCsvExporters::driverHoursWeekSummary({range, {}, {}})),
              (QStringList{"driver,scheduled,worked,nonWorking,variance,completedShifts,"
                           "missedShifts,incompleteAttendance,scheduledMinutes,workedMinutes",
                           "TOTAL,0m,0m,0m,0m,0,0,,0,0"}));
}

TEST(ReportCsvFiles, AttendanceAndHoursLinesCarryEveryColumn)
{
    Shift s = shift(QStringLiteral("s1"), QStringLiteral("d1"), at(11, 8));
    s.driverNameSnapshot = QStringLiteral("=cmd|' /C calc'!A0");
    s.depotNameSnapshot = QStringLiteral("Leeds, North");
    // The shift is planned from 08:00 to 16:00, 480 minutes. Attendance runs from 08:20 to 17:00,
    // 520 minutes, and the 30 minute break brings it down to 490, or 8h 10m. The start is 20
    // minutes behind plan, and taking off the 5 minutes given to both builders below leaves 15
    // minutes late.
    AttendanceRecord r = record(s, at(11, 8, 20), at(11, 17));
    // The blanks around the reason are trimmed on the way to the file, but the line feed inside it
    // stays and forces quotes.
    r.manualStartReason = QStringLiteral(" Road closed\nby police ");
    r.checkInMethod = AttendanceMethod::depotDevice;
    r.breakMinutes = 30;
    ReportCalculators::AttendanceByShift byShift;
    byShift.insert(s.id, r);
    const AttendanceReport attendance = ReportCalculators::buildAttendance(
        byShift, [](const Shift &) { return 5; }, {}, at(14, 12), week(), {s});
    // bodyOf() is needed because the reason spreads this record over two lines. The driver's name
    // gets an apostrophe but no quotes, since it holds no comma, double quote or line break.
    EXPECT_EQ(bodyOf(ReportCsvExporters::attendance(attendance)).toStdString(),
              QStringLiteral("'=cmd|' /C calc'!A0,d1,s1,\"Leeds, North\","
                             "2025-03-11T08:00:00.000Z,2025-03-11T16:00:00.000Z,"
                             "2025-03-11T08:20:00.000Z,2025-03-11T17:00:00.000Z,completed,"
                             "\"Road closed\nby police\",15,depotDevice,false\n")
                  .toStdString());

    const DriverHoursReport hours
        = ReportCalculators::buildHours(byShift, 5, at(14, 12), week(), {s});
    EXPECT_EQ(linesOf(ReportCsvExporters::driverHours(hours)).at(1),
              QStringLiteral("'=cmd|' /C calc'!A0,d1,s1,\"Leeds, North\","
                             "2025-03-11T08:00:00.000Z,2025-03-11T16:00:00.000Z,"
                             "2025-03-11T08:20:00.000Z,2025-03-11T17:00:00.000Z,"
                             "8h 0m,8h 10m,15m,480,490,15"));
    // Variance is worked less scheduled, 490 - 480 = 10 minutes. TOTAL repeats the only driver's
    // figures but leaves incompleteAttendance blank where the driver's line has 0.
    EXPECT_EQ(linesOf(ReportCsvExporters::driverHoursWeekSummary(hours)),
              (QStringList{"driver,scheduled,worked,nonWorking,variance,completedShifts,"
                           "missedShifts,incompleteAttendance,scheduledMinutes,workedMinutes",
                           "'=cmd|' /C calc'!A0,8h 0m,8h 10m,0m,10m,1,0,0,480,490",
                           "TOTAL,8h 0m,8h 10m,0m,10m,1,0,,480,490"}));
}

TEST(ReportCsvFiles, FleetFilesWriteTheirOwnColumns)
{
    WalkaroundComplianceRow row;
    row.state = WalkaroundComplianceState::passed;
    row.label = QStringLiteral("Passed walkaround · VAN1");
    row.driverName = QStringLiteral("Amy");
    row.registration = QStringLiteral("VAN1");
    row.checkId = QStringLiteral("c1");
    row.occurredAt = at(11, 8);
    // Readings are matched to columns by position name, not by their order here: 4 goes to nsfMm,
    // 2.5 to osfMm, and the spare wheel, with its flag set, gives NA. Positions without a reading
    // leave empty cells. Depths drop a zero decimal, so 4.0 is written as 4, unlike mileage.
    row.tyreTreadDepths = {{QStringLiteral("Nearside front"), 4.0, false},
                           {QStringLiteral("Spare wheel"), std::nullopt, true},
                           {QStringLiteral("Offside front"), 2.5, false}};
    EXPECT_EQ(linesOf(ReportCsvExporters::walkaroundCompliance({week(), {row}, {}})).at(1),
              QStringLiteral("passed,Passed walkaround · VAN1,Amy,VAN1,,,c1,,"
                             "2025-03-11T08:00:00.000Z,4,,,2.5,,,NA"));

    Defect d = defect(QStringLiteral("d1"), QStringLiteral("van1"), at(10, 9));
    d.severity = DefectSeverity::critical;
    d.status = DefectStatus::awaitingParts;
    d.category = QStringLiteral("Lights");
    d.description = QStringLiteral("Cracked \"lens\"");
    d.reportedByNameSnapshot = QStringLiteral("Amy");
    d.resolvedAt = at(12, 9);
    // The 4 is the age carried by the row and is written as given. It does not follow from the two
    // dates, which lie two days apart.
    EXPECT_EQ(linesOf(ReportCsvExporters::defects({week(), {{d, 4}}, {}})).at(1),
              QStringLiteral("d1,VAN1,critical,awaitingParts,Lights,\"Cracked \"\"lens\"\"\",Amy,"
                             "2025-03-10T09:00:00.000Z,4,2025-03-12T09:00:00.000Z"));

    // This use lasts from 08:00:59 to 08:02:00, 61 seconds, and counts as 1 minute. Subtracting
    // the clock minutes alone would give 2.
    ShiftVehicleUsage use = usage(QStringLiteral("u1"), QStringLiteral("s1"),
                                  QStringLiteral("van1"), at(11, 8, 0, 59));
    use.endedAt = at(11, 8, 2);
    use.startMileage = 45210;
    // Planned vehicles stay as ids, joined with a bar inside one cell, while the vehicle column
    // shows the registration. The unset end mileage leaves the line ending in a comma.
    const VehicleUsageReportRow usageRow{
        use, {QStringLiteral("van1"), QStringLiteral("van2")}, QStringLiteral("North")};
    EXPECT_EQ(linesOf(ReportCsvExporters::vehicleUsage({week(), {usageRow}, {}})).at(1),
              QStringLiteral("u1,VAN1,Amy Driver,s1,2025-03-11T08:00:59.000Z,"
                             "2025-03-11T08:02:00.000Z,1,completed,North,van1|van2,45210.0,"));

    MileageReportRow reading;
    reading.registration = QStringLiteral("VAN1");
    reading.mileage = 12001;
    reading.capturedAt = at(11, 9);
    reading.source = QStringLiteral("usage_end");
    reading.driverName = QStringLiteral("Amy");
    reading.usageId = QStringLiteral("u1");
    // The exporter prints the delta and flag it finds in the row; there is no earlier reading here
    // to derive them from. AdBlue na comes out as N/A, whereas the tread columns use NA.
    reading.deltaFromPrevious = 2001;
    reading.flag = MileageFlag::suspicious;
    reading.fuelLevel = FuelLevelReading::threeQuarter;
    reading.adblueLevel = AdBlueLevelReading::na;
    EXPECT_EQ(linesOf(ReportCsvExporters::mileage({week(), {reading}, {}})).at(1),
              QStringLiteral("VAN1,12001.0,2025-03-11T09:00:00.000Z,usage_end,Amy,2001.0,"
                             "suspicious,,u1,3/4,N/A"));
}

TEST(ReportCsvFiles, AnEmptyModuleReportGivesTheHeaderOfEachFile)
{
    struct File
    {
        const char *name;
        QString csv;
        const char *header;
    };
    const File files[] = {
        {"compliance", ReportCsvExporters::compliance({}),
         "driver,type,expiryDate,status,recordId"},
        {"incidents", ReportCsvExporters::incidents({}),
         "type,status,occurredAt,reporter,vehicle,location,description,incidentId"},
        {"tyre tread", ReportCsvExporters::tyreTreadDepths({}),
         "vehicle,driver,capturedAt,mileage,nsfMm,nsrInnerMm,nsrOuterMm,osfMm,osrInnerMm,"
         "osrOuterMm,spareMm,lowestMm,belowLegalCount,checkId"},
        {"fuel logs", ReportCsvExporters::fuelLogs({}),
         "vehicle,driver,capturedAt,fuel,adblue,mileage,source,checkId"},
        {"jobs", ReportCsvExporters::jobs({}),
         "kind,status,driver,vehicle,dueAt,createdAt,completedAt,notes,jobId,startMileage,"
         "startFuel,startAdblue,endMileage,endFuel,endAdblue"},
        {"holidays", ReportCsvExporters::holidays({}),
         "driver,type,status,startAt,endAt,allDay,days,reason,requestId"},
    };
    for (const File &file : files) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(file.csv, QString::fromLatin1(file.header) + QLatin1Char('\n'));
    }
}

TEST(ReportCsvFiles, ComplianceAndIncidentLinesUseWireLabelsAndLeaveTheVehicleEmpty)
{
    // The status goes out in snake case as awaiting_verification, while the defects file writes
    // awaitingParts in camel case, so status texts do not follow one style across the files.
    const ComplianceExpiryReportRow expiry{
        QStringLiteral("r1"), QStringLiteral("Amy"), QStringLiteral("HGV licence"),
        DateTime::utc(2025, 3, 12), ComplianceRecordStatus::awaitingVerification};
    EXPECT_EQ(linesOf(ReportCsvExporters::compliance({{expiry}})).at(1),
              QStringLiteral("Amy,HGV licence,2025-03-12T00:00:00.000Z,awaiting_verification,r1"));

    const IncidentReportRow reported{QStringLiteral("i1"),
                                     QStringLiteral("Near miss"),
                                     IncidentStatus::awaitingInformation,
                                     at(11, 9),
                                     std::nullopt,
                                     QStringLiteral("Yard, gate 2"),
                                     QStringLiteral("Reversed \"slowly\"\ninto a post")};
    // Reporter, location and description are each filled in one of the two rows and absent in the
    // other, which shows that an absent value becomes an empty cell without shifting its
    // neighbours.
    IncidentReportRow bare = reported;
    bare.incidentId = QStringLiteral("i2");
    bare.status = IncidentStatus::underReview;
    bare.reporterName = QStringLiteral("Ben");
    bare.location.reset();
    bare.description.reset();
    EXPECT_EQ(bodyOf(ReportCsvExporters::incidents({{reported, bare}})),
              QStringLiteral("Near miss,awaiting_information,2025-03-11T09:00:00.000Z,,,"
                             "\"Yard, gate 2\",\"Reversed \"\"slowly\"\"\ninto a post\",i1\n"
                             "Near miss,under_review,2025-03-11T09:00:00.000Z,Ben,,,,i2\n"));
}

TEST(ReportCsvFiles, CheckFilesWriteTreadCellsAndReadingLabels)
{
    WalkaroundCheck treads = check(QStringLiteral("c1"), QStringLiteral("van1"), at(11, 8));
    treads.mileage = 45210;
    // The spare wheel has no figure, so the lowest depth is taken from 4.0 and 0.8. Only 0.8
    // counts as below the legal depth, which makes lowestMm 0.8 and belowLegalCount 1.
    treads.tyreTreadDepths = {{QStringLiteral("Nearside front"), 4.0, false},
                              {QStringLiteral("Spare wheel"), std::nullopt, true},
                              {QStringLiteral("Offside front"), 0.8, false}};
    treads.fuelLevel = FuelLevelReading::threeQuarter;
    treads.adblueLevel = AdBlueLevelReading::na;
    WalkaroundCheck endOfUse = check(QStringLiteral("c2"), QStringLiteral("van1"), at(12, 17));
    // The template key and usage id set this check apart from the first, and the fuel file gives
    // its source as usage_end rather than walkaround. No tread readings are set on it, and it gets
    // no line in the tyre file.
    endOfUse.templateKey = OperationalReadingsConstants::operationalReadingsKey;
    endOfUse.shiftVehicleUsageId = QStringLiteral("u1");
    endOfUse.mileage = 45290.5;
    const QList<WalkaroundCheck> checks = {treads, endOfUse};

    EXPECT_EQ(
        linesOf(ReportCsvExporters::tyreTreadDepths(ModuleReportBuilders::tyreTreadDepths(checks))),
        (QStringList{"vehicle,driver,capturedAt,mileage,nsfMm,nsrInnerMm,nsrOuterMm,osfMm,"
                     "osrInnerMm,osrOuterMm,spareMm,lowestMm,belowLegalCount,checkId",
                     "VAN1,Amy Driver,2025-03-11T08:00:00.000Z,45210.0,4,,,0.8,,,NA,0.8,1,c1"}));
    // Lines come newest first, the reverse of the input. The second check is listed even though
    // its fuel and AdBlue cells are empty.
    EXPECT_EQ(
        linesOf(ReportCsvExporters::fuelLogs(ModuleReportBuilders::fuelLogs(checks))),
        (QStringList{"vehicle,driver,capturedAt,fuel,adblue,mileage,source,checkId",
                     "VAN1,Amy Driver,2025-03-12T17:00:00.000Z,,,45290.5,usage_end,c2",
                     "VAN1,Amy Driver,2025-03-11T08:00:00.000Z,3/4,N/A,45210.0,walkaround,c1"}));
}

TEST(ReportCsvFiles, JobLinesCarryKindStatusTimesAndBothReadings)
{
    DriverVehicleJob runOut;
    runOut.id = QStringLiteral("j1");
    runOut.kind = DriverVehicleJobKind::runOut;
    runOut.status = DriverVehicleJobStatus::completed;
    // The display name is trimmed to Ben. This job is given no registration and the next one no
    // driver name; those cells fall back to the words Vehicle and Driver instead of staying empty.
    runOut.driverDisplayName = QStringLiteral(" Ben ");
    runOut.createdAt = at(10, 8);
    runOut.dueAt = at(12, 9);
    runOut.completedAt = at(12, 15);
    runOut.notes = QStringLiteral("Back, fuelled");
    runOut.startMileage = 1200;
    runOut.startFuelLevel = FuelLevelReading::half;
    runOut.startAdBlueLevel = AdBlueLevelReading::na;
    runOut.endMileage = 1300.5;
    runOut.endFuelLevel = FuelLevelReading::quarter;
    // Kind and status are left at their defaults, which come out as cleaning and open.
    DriverVehicleJob cleaning;
    cleaning.id = QStringLiteral("j2");
    cleaning.vehicleRegistration = QStringLiteral("VAN1");
    cleaning.createdAt = at(11, 7);

    // Unset times and readings become empty cells, so the cleaning line ends in six commas after
    // its id, one for each start and end reading.
    EXPECT_EQ(
        linesOf(ReportCsvExporters::jobs(ModuleReportBuilders::jobs({runOut, cleaning}, week())))
            .mid(1),
        (QStringList{"run_out,completed,Ben,Vehicle,2025-03-12T09:00:00.000Z,"
                     "2025-03-10T08:00:00.000Z,2025-03-12T15:00:00.000Z,\"Back, fuelled\","
                     "j1,1200.0,1/2,N/A,1300.5,1/4,",
                     "cleaning,open,Driver,VAN1,,2025-03-11T07:00:00.000Z,,,j2,,,,,,"}));
}

TEST(ReportCsvFiles, HolidayLinesGiveRealDaysAndNoneForAnOpenEndedRequest)
{
    auto request = [](const char *id, const DateTime &start, const DateTime &end, bool allDay) {
        DriverAvailabilityRequest r;
        r.id = QString::fromLatin1(id);
        r.driverName = QStringLiteral("Amy");
        r.availabilityTypeName = QStringLiteral("Annual leave");
        r.status = AvailabilityRequestStatus::recordedByOffice;
        r.startAt = start;
        r.endAt = end;
        r.allDay = allDay;
        return r;
    };
    // An all-day request counts both end dates, so the 10th to the 12th makes 3.0 days although
    // the two midnights are only 48 hours apart.
    DriverAvailabilityRequest holiday = request("h1", at(10, 0), at(12, 0), true);
    holiday.status = AvailabilityRequestStatus::approved;
    holiday.driverReason = QStringLiteral("Family, away");
    // A timed request is measured against an eight hour day: 09:00 to 16:20 is 7 h 20 min, and
    // 7.33 / 8 rounds to 0.92.
    const DriverAvailabilityRequest appointment = request("h2", at(13, 9), at(13, 16, 20), false);
    // An end in 2099 marks the request as open-ended, so the days cell stays empty, though the end
    // date itself is still written.
    const DriverAvailabilityRequest sickness
        = request("h3", at(14, 0), DateTime::utc(2099, 1, 1), true);

    // The latest start comes first, which turns the input order round.
    EXPECT_EQ(linesOf(ReportCsvExporters::holidays(
                          ModuleReportBuilders::holidays(week(), {holiday, appointment, sickness})))
                  .mid(1),
              (QStringList{"Amy,Annual leave,recorded_by_office,2025-03-14T00:00:00.000Z,"
                           "2099-01-01T00:00:00.000Z,true,,,h3",
                           "Amy,Annual leave,recorded_by_office,2025-03-13T09:00:00.000Z,"
                           "2025-03-13T16:20:00.000Z,false,0.92,,h2",
                           "Amy,Annual leave,approved,2025-03-10T00:00:00.000Z,"
                           "2025-03-12T00:00:00.000Z,true,3.0,\"Family, away\",h1"}));
}

} // namespace report_csv_test
