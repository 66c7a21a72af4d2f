/*
 * Checks how ModuleReportBuilders turns plain records into report rows for compliance, incidents,
 * tyre tread, fuel logs, jobs and holidays. No backend is involved: records are built in memory
 * and passed in directly. The compliance, incident, job and holiday builders also take a period,
 * and the tests probe its edges, where the start belongs to the week and the end does not. The
 * tyre and fuel builders take no period and choose rows by what a check contains. Row order is
 * compared through the ids, and the labels, fallbacks and counts are then checked on the rows
 * themselves.
 */
#include "reports/module_report_builders.h"

#include <gtest/gtest.h>

#include "checks/operational_readings_constants.h"

namespace module_report_builders_test {

using platform::DateTime;

namespace {

// Monday 4 to Sunday 10 March 2024 in UTC.
const ReportDateRange kWeek(CompanyDateTime(DateTime::utc(2024, 3, 4), QTimeZone::utc()),
                            CompanyDateTime(DateTime::utc(2024, 3, 11), QTimeZone::utc()),
                            QStringLiteral("This week"));

// A submitted, passed check without template key, readings or tread depths, so neither the tyre
// nor the fuel report would list it as it stands. Each test adds the one property that should
// bring it in. The start lies ten minutes before submission, which keeps the two times
// distinguishable.
WalkaroundCheck check(const QString &id, const DateTime &submittedAt)
{
    WalkaroundCheck c;
    c.id = id;
    c.vehicle.registration = QStringLiteral("AB12 CDE");
    c.driverNameSnapshot = QStringLiteral("Dana");
    c.startedAt = submittedAt.addSeconds(-600);
    c.submittedAt = submittedAt;
    c.status = WalkaroundCheckStatus::pass;
    c.mileage = 1200;
    return c;
}

// Row types name their id field differently, so the field is picked at compile time. The requires
// tests work because the type of row depends on the template parameter; a missing member then
// makes the test false instead of stopping the compilation. A row type with none of the first four
// names must have checkId, or the last branch does not compile.
template <typename Report> QStringList ids(const Report &report)
{
    QStringList out;
    for (const auto &row : report.rows) {
        if constexpr (requires { row.recordId; })
            out.append(row.recordId);
        else if constexpr (requires { row.incidentId; })
            out.append(row.incidentId);
        else if constexpr (requires { row.jobId; })
            out.append(row.jobId);
        else if constexpr (requires { row.requestId; })
            out.append(row.requestId);
        else
            out.append(row.checkId);
    }
    return out;
}

} // namespace

TEST(ModuleReportBuilders, ComplianceKeepsExpiriesFromThePeriodStartUpToItsEndEarliestFirst)
{
    auto entry = [](const QString &id, const DateTime &expiry, ComplianceRecordStatus status) {
        return ComplianceCalendarEntry{
            id,    QStringLiteral("d1"), QStringLiteral("Dana"), QStringLiteral("Licence"), expiry,
            status};
    };
    // The input is out of order on purpose. The record expiring at the instant the period ends is
    // dropped, as is the one a minute before it starts, while the one exactly on the start and the
    // one a minute before the end stay.
    const ComplianceExpiryReport report = ModuleReportBuilders::compliance(
        {entry(QStringLiteral("end"), DateTime::utc(2024, 3, 11), ComplianceRecordStatus::valid),
         entry(QStringLiteral("mid"), DateTime::utc(2024, 3, 6), ComplianceRecordStatus::expired),
         entry(QStringLiteral("start"), DateTime::utc(2024, 3, 4), ComplianceRecordStatus::expired),
         entry(QStringLiteral("before"), DateTime::utc(2024, 3, 3, 23, 59),
               ComplianceRecordStatus::expired),
         entry(QStringLiteral("soon"), DateTime::utc(2024, 3, 10, 23, 59),
               ComplianceRecordStatus::expiringSoon)},
        kWeek);

    EXPECT_EQ(
        ids(report),
        (QStringList{QStringLiteral("start"), QStringLiteral("mid"), QStringLiteral("soon")}));
    // Two and not three: the expired record from before the period is no longer among the rows
    // that are counted.
    EXPECT_EQ(report.expiredCount(), 2);
    EXPECT_EQ(report.rows.front().typeName, QStringLiteral("Licence"));
}

TEST(ModuleReportBuilders, IncidentsAreNamedIncidentNewestFirstAndDraftsCountAsOpen)
{
    // Sets no type, which is why the rows below carry the general label Incident.
    auto incident = [](const QString &id, const DateTime &at, IncidentStatus status) {
        Incident i;
        i.id = id;
        i.occurredAt = at;
        i.status = status;
        i.locationDescription = QStringLiteral("Yard");
        return i;
    };
    // One incident per status, each on its own day, so the order of the result depends on the
    // dates alone. The one at the instant the period ends must drop out although it is submitted.
    const IncidentReport report = ModuleReportBuilders::incidents(
        {incident(QStringLiteral("draft"), DateTime::utc(2024, 3, 5), IncidentStatus::draft),
         incident(QStringLiteral("closed"), DateTime::utc(2024, 3, 7), IncidentStatus::closed),
         incident(QStringLiteral("review"), DateTime::utc(2024, 3, 6), IncidentStatus::underReview),
         incident(QStringLiteral("resolved"), DateTime::utc(2024, 3, 8), IncidentStatus::resolved),
         incident(QStringLiteral("archived"), DateTime::utc(2024, 3, 9), IncidentStatus::archived),
         incident(QStringLiteral("later"), DateTime::utc(2024, 3, 11), IncidentStatus::submitted)},
        kWeek);

    EXPECT_EQ(
        ids(report),
        (QStringList{QStringLiteral("archived"), QStringLiteral("resolved"),
                     QStringLiteral("closed"), QStringLiteral("review"), QStringLiteral("draft")}));
    // The draft and the one under review. Resolved, closed and archived incidents are listed but
    // not open.
    EXPECT_EQ(report.openCount(), 2);
    for (const IncidentReportRow &row : report.rows) {
        EXPECT_EQ(row.typeLabel, QStringLiteral("Incident"));
        EXPECT_EQ(row.location, QStringLiteral("Yard"));
    }
}

TEST(ModuleReportBuilders, TyreTreadTakesSubmittedChecksWithAMeasuredDepthAndAllTheirReadings)
{
    // One reading is marked not applicable and one has a depth. The single measured depth is
    // enough to list the check, and the report then keeps both readings.
    WalkaroundCheck measured = check(QStringLiteral("measured"), DateTime::utc(2024, 3, 5, 9));
    measured.tyreTreadDepths
        = {TyreTreadReading{QStringLiteral("Offside front"), std::nullopt, true},
           TyreTreadReading{QStringLiteral("Spare wheel"), 3.5, false}};
    WalkaroundCheck onlyNa = check(QStringLiteral("only-na"), DateTime::utc(2024, 3, 6, 9));
    // The depth of 5.0 must not count, because the reading is also marked not applicable.
    onlyNa.tyreTreadDepths = {TyreTreadReading{QStringLiteral("Offside front"), 5.0, true}};
    WalkaroundCheck draft = measured;
    draft.id = QStringLiteral("draft");
    draft.status = WalkaroundCheckStatus::draft;
    // Its status is still pass, so the missing submission time does not exclude it. The start time
    // takes over for capturedAt and for the order.
    WalkaroundCheck unsubmitted = measured;
    unsubmitted.id = QStringLiteral("started-only");
    unsubmitted.submittedAt.reset();
    unsubmitted.startedAt = DateTime::utc(2024, 3, 7, 9);

    const TyreTreadReport report
        = ModuleReportBuilders::tyreTreadDepths({measured, onlyNa, draft, unsubmitted});

    // Newest first: 7 March by start time, then 5 March by submission time.
    EXPECT_EQ(ids(report),
              (QStringList{QStringLiteral("started-only"), QStringLiteral("measured")}));
    EXPECT_EQ(report.rows[0].capturedAt, DateTime::utc(2024, 3, 7, 9));
    EXPECT_EQ(report.rows[1].readings, measured.tyreTreadDepths);
    EXPECT_EQ(report.rows[1].mileage, 1200);
}

TEST(ModuleReportBuilders, FuelLogsNameTheirSourceAndLabelTheReadings)
{
    // One check and the row it should produce. An empty source means no row at all, and the two
    // labels are then not looked at.
    struct Case
    {
        const char *name;
        std::optional<QString> templateKey;
        std::optional<QString> usageId;
        std::optional<FuelLevelReading> fuel;
        std::optional<AdBlueLevelReading> adblue;
        WalkaroundCheckStatus status;
        std::optional<QString> source; // none: left out
        std::optional<QString> fuelLabel;
        std::optional<QString> adblueLabel;
    };
    const QString readings = OperationalReadingsConstants::operationalReadingsKey;
    // With the readings template key a check is listed even without a level, as usage_end when it
    // has a usage id and as fuel_check when the id is absent or blank. With another key or none it
    // needs a fuel or AdBlue level and is called walkaround, even if a usage id is set. A draft is
    // left out whatever it holds.
    const Case cases[] = {
        {"readings record without readings", readings, std::nullopt, std::nullopt, std::nullopt,
         WalkaroundCheckStatus::pass, QStringLiteral("fuel_check"), std::nullopt, std::nullopt},
        {"end-of-use readings", readings, QStringLiteral("usage-1"), FuelLevelReading::quarter,
         std::nullopt, WalkaroundCheckStatus::pass, QStringLiteral("usage_end"),
         QStringLiteral("1/4"), std::nullopt},
        {"readings record with a blank usage id", readings, QString(), std::nullopt,
         AdBlueLevelReading::na, WalkaroundCheckStatus::pass, QStringLiteral("fuel_check"),
         std::nullopt, QStringLiteral("N/A")},
        {"walkaround with fuel", QStringLiteral("hgv"), QStringLiteral("usage-2"),
         FuelLevelReading::full, AdBlueLevelReading::half, WalkaroundCheckStatus::defectReported,
         QStringLiteral("walkaround"), QStringLiteral("Full"), QStringLiteral("1/2")},
        {"walkaround without readings", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
         WalkaroundCheckStatus::pass, std::nullopt, std::nullopt, std::nullopt},
        {"draft readings", readings, std::nullopt, FuelLevelReading::full, std::nullopt,
         WalkaroundCheckStatus::draft, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WalkaroundCheck one = check(QStringLiteral("c"), DateTime::utc(2024, 3, 5));
        one.templateKey = c.templateKey;
        one.shiftVehicleUsageId = c.usageId;
        one.fuelLevel = c.fuel;
        one.adblueLevel = c.adblue;
        one.status = c.status;
        const FuelLogReport report = ModuleReportBuilders::fuelLogs({one});
        if (!c.source) {
            EXPECT_TRUE(report.rows.isEmpty());
            continue;
        }
        // Fatal on purpose, since the lines below read the first row.
        ASSERT_EQ(report.rows.size(), 1);
        EXPECT_EQ(report.rows[0].source, *c.source);
        EXPECT_EQ(report.rows[0].fuelLabel, c.fuelLabel);
        EXPECT_EQ(report.rows[0].adblueLabel, c.adblueLabel);
    }

    // Both checks qualify through the template key alone, so this compares nothing but the order,
    // by submission time with the newest first.
    const FuelLogReport ordered
        = ModuleReportBuilders::fuelLogs({check(QStringLiteral("old"), DateTime::utc(2024, 3, 4))
                                              .copyWith({.templateKey = readings}),
                                          check(QStringLiteral("new"), DateTime::utc(2024, 3, 6))
                                              .copyWith({.templateKey = readings})});
    EXPECT_EQ(ids(ordered), (QStringList{QStringLiteral("new"), QStringLiteral("old")}));
}

TEST(ModuleReportBuilders, JobsArePlacedAndSortedByDueTimeElseCreationTime)
{
    auto job = [](const QString &id, const DateTime &created, std::optional<DateTime> due,
                  DriverVehicleJobStatus status) {
        DriverVehicleJob j;
        j.id = id;
        j.createdAt = created;
        j.dueAt = due;
        j.status = status;
        return j;
    };
    // Created weeks before the period but due on 8 March, so the due time alone places it in the
    // week.
    DriverVehicleJob named = job(QStringLiteral("named"), DateTime::utc(2024, 2, 1),
                                 DateTime::utc(2024, 3, 8), DriverVehicleJobStatus::completed);
    named.driverDisplayName = QStringLiteral("  Sam  ");
    named.vehicleRegistration = QStringLiteral(" XY99 ZZZ ");
    named.startFuelLevel = FuelLevelReading::half;
    named.endAdBlueLevel = AdBlueLevelReading::full;
    // Has no due time and is placed by its creation on 9 March. The driver name is only spaces and
    // the registration is not set, which exercises both fallback names.
    DriverVehicleJob blank = job(QStringLiteral("by-creation"), DateTime::utc(2024, 3, 9),
                                 std::nullopt, DriverVehicleJobStatus::open);
    blank.driverDisplayName = QStringLiteral("   ");
    // The job due on 12 March is left out although it was created on 5 March: creation time counts
    // only where there is no due time. The one created at the first instant of the period is kept.
    const JobsReport report
        = ModuleReportBuilders::jobs({named, blank,
                                      job(QStringLiteral("due-later"), DateTime::utc(2024, 3, 5),
                                          DateTime::utc(2024, 3, 12), DriverVehicleJobStatus::open),
                                      job(QStringLiteral("early"), DateTime::utc(2024, 3, 4),
                                          std::nullopt, DriverVehicleJobStatus::open)},
                                     kWeek);

    // The sort uses the same due or creation time as the selection, latest first: 9, 8 and 4
    // March.
    EXPECT_EQ(ids(report),
              (QStringList{QStringLiteral("by-creation"), QStringLiteral("named"),
                           QStringLiteral("early")}));
    // The two listed jobs that are open; the one due after the period does not add to the count.
    EXPECT_EQ(report.openCount(), 2);
    const JobsReportRow &first = report.rows[0];
    EXPECT_EQ(first.driverName, QStringLiteral("Driver"));
    EXPECT_EQ(first.vehicleRegistration, QStringLiteral("Vehicle"));
    const JobsReportRow &second = report.rows[1];
    EXPECT_EQ(second.driverName, QStringLiteral("Sam"));
    EXPECT_EQ(second.vehicleRegistration, QStringLiteral("XY99 ZZZ"));
    EXPECT_EQ(second.startFuel, QStringLiteral("1/2"));
    EXPECT_EQ(second.endAdblue, QStringLiteral("Full"));
    // A reading that was never taken stays empty and gets no placeholder text.
    EXPECT_EQ(second.endFuel, std::nullopt);
}

// A request is listed when it starts before the period ends and ends at or after its start. Its
// length is that of the whole request, not of the part inside the week.
TEST(ModuleReportBuilders, HolidaysCountTheWholeRequestInDaysOrWorkingHours)
{
    struct Case
    {
        const char *name;
        DateTime start;
        DateTime end;
        bool allDay;
        bool included;
        std::optional<double> days;
    };
    // All-day requests count calendar days with both ends included, so 4 to 6 March is 3. Others
    // count hours against a working day of eight: 4 hours is 0.5, and 7 hours 20 minutes is 440 of
    // 480 minutes, rounded to 0.92. The request from 10 to 23 March counts all 14 days though one
    // lies in the week. An end in 2099 stands for an open end and leaves the length empty.
    const Case cases[] = {
        {"all day Monday to Wednesday", DateTime::utc(2024, 3, 4),
         DateTime::utc(2024, 3, 6, 23, 59), true, true, 3.0},
        {"four hours", DateTime::utc(2024, 3, 5, 9), DateTime::utc(2024, 3, 5, 13), false, true,
         0.5},
        {"seven hours twenty", DateTime::utc(2024, 3, 5, 9), DateTime::utc(2024, 3, 5, 16, 20, 59),
         false, true, 0.92},
        {"two weeks over the last day", DateTime::utc(2024, 3, 10), DateTime::utc(2024, 3, 23),
         true, true, 14.0},
        {"open ended", DateTime::utc(2024, 3, 1), DateTime::utc(2099, 12, 31), true, true,
         std::nullopt},
        {"ending on the period start", DateTime::utc(2024, 3, 1), DateTime::utc(2024, 3, 4), true,
         true, 4.0},
        {"ending just before the period", DateTime::utc(2024, 3, 1),
         DateTime::utc(2024, 3, 3, 23, 59), true, false, std::nullopt},
        {"starting at the period end", DateTime::utc(2024, 3, 11), DateTime::utc(2024, 3, 12), true,
         false, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DriverAvailabilityRequest request;
        request.id = QStringLiteral("r");
        request.startAt = c.start;
        request.endAt = c.end;
        request.allDay = c.allDay;
        const HolidayReport report = ModuleReportBuilders::holidays(kWeek, {request});
        // Stops the whole test on a mismatch, because the first row is read next when one is
        // expected.
        ASSERT_EQ(report.rows.size(), c.included ? 1 : 0);
        if (c.included) {
            // Compared before the value, so that an open-ended request has to have no length,
            // rather than zero.
            EXPECT_EQ(report.rows[0].days.has_value(), c.days.has_value());
            if (c.days) {
                EXPECT_DOUBLE_EQ(*report.rows[0].days, *c.days);
            }
            // The request carries neither a driver name nor a type name, so both fallbacks appear.
            EXPECT_EQ(report.rows[0].driverName, QStringLiteral("Driver"));
            EXPECT_EQ(report.rows[0].typeName, QStringLiteral("Availability"));
        }
    }
}

TEST(ModuleReportBuilders, HolidaysListNewestStartFirstAndCountOnlySubmittedAsPending)
{
    // The spaces around the names check that they are trimmed before they reach the row.
    auto request = [](const QString &id, int day, AvailabilityRequestStatus status) {
        DriverAvailabilityRequest r;
        r.id = id;
        r.startAt = DateTime::utc(2024, 3, day);
        r.endAt = DateTime::utc(2024, 3, day, 23);
        r.status = status;
        r.driverName = QStringLiteral(" Dana ");
        r.availabilityTypeName = QStringLiteral(" Holiday ");
        r.driverReason = QStringLiteral("Family");
        return r;
    };
    // Given as 4, 6 and 5 March, so neither the input order nor its reverse would pass.
    const HolidayReport report = ModuleReportBuilders::holidays(
        kWeek,
        {request(QStringLiteral("a"), 4, AvailabilityRequestStatus::submitted),
         request(QStringLiteral("b"), 6, AvailabilityRequestStatus::approved),
         request(QStringLiteral("c"), 5, AvailabilityRequestStatus::submitted)});

    EXPECT_EQ(ids(report),
              (QStringList{QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}));
    EXPECT_EQ(report.pendingCount(), 2);
    EXPECT_EQ(report.rows[0].driverName, QStringLiteral("Dana"));
    EXPECT_EQ(report.rows[0].typeName, QStringLiteral("Holiday"));
    EXPECT_EQ(report.rows[0].reason, QStringLiteral("Family"));
}

} // namespace module_report_builders_test
