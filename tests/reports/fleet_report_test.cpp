/*
 * Checks four fleet reports built in memory for one week: walkaround compliance, defects, vehicle
 * usage and mileage. The compliance tests fill one input struct, build from it and flatten the
 * rows to state-and-id strings, so one list comparison covers both content and order. The other
 * tests call their calculator directly with lists of checks, uses, defects or vehicles. Rows are
 * expected newest first. What happened before the 10th lies outside the period, though an older
 * defect that is still open is listed all the same.
 */
#include <gtest/gtest.h>

#include "reports/report_calculators.h"
#include "reports/report_test_data.h"

namespace fleet_report_test {

using namespace reporttest;

namespace {

// Holds the arguments of one compliance report, so a test can change one field and build again.
// Fields left alone keep their last value, which is why hidden ids and filters are cleared between
// steps.
struct WalkaroundInput
{
    QList<WalkaroundCheck> checks;
    QList<Shift> shifts;
    QList<ShiftVehicleUsage> usages;
    QSet<QString> hiddenChecks;
    QSet<QString> hiddenUsages;
    ReportFilters filters;

    WalkaroundComplianceReport build() const
    {
        return ReportCalculators::buildWalkaroundCompliance(checks, hiddenChecks, hiddenUsages,
                                                            week(), shifts, usages, filters);
    }
};

QStringList statesOf(const WalkaroundComplianceReport &report)
{
    QStringList states;
    for (const WalkaroundComplianceRow &row : report.rows)
        states << WalkaroundComplianceStateX::name(row.state) + QLatin1Char(':')
                + row.checkId.value_or(row.usageId.value_or(QString()));
    return states;
}

} // namespace

TEST(WalkaroundComplianceReport, MatchesChecksToUsesAndListsTheRest)
{
    WalkaroundInput input;
    Shift north = shift(QStringLiteral("s1"), QStringLiteral("driver-1"), at(11, 8));
    north.depotId = QStringLiteral("north");
    north.depotNameSnapshot = QStringLiteral("North");
    input.shifts = {north};
    // u1: two checks, one by usage id and one listed on the use; u2: matched by shift and
    // vehicle; u3: same shift, another vehicle's check does not count; u4: nothing.
    input.usages
        = {usage(QStringLiteral("u1"), QStringLiteral("s1"), QStringLiteral("van1"), at(11, 8)),
           usage(QStringLiteral("u2"), QStringLiteral("s1"), QStringLiteral("van2"), at(11, 9)),
           usage(QStringLiteral("u3"), QStringLiteral("s1"), QStringLiteral("van3"), at(11, 10)),
           usage(QStringLiteral("u4"), QStringLiteral("s9"), QStringLiteral("van4"), at(11, 11)),
           usage(QStringLiteral("before"), QStringLiteral("s0"), QStringLiteral("van5"), at(9, 8))};
    // u1 names c1b in its own list, while c1a points at u1 from its side; either link is enough,
    // and both checks count for the one use.
    input.usages[0].walkaroundCheckIds = {QStringLiteral("c1b")};
    WalkaroundCheck c1a = check(QStringLiteral("c1a"), QStringLiteral("van1"), at(11, 8, 5));
    c1a.shiftVehicleUsageId = QStringLiteral("u1");
    WalkaroundCheck c1b = check(QStringLiteral("c1b"), QStringLiteral("van1"), at(11, 12));
    c1b.defectIds = {QStringLiteral("d1")};
    WalkaroundCheck c2 = check(QStringLiteral("c2"), QStringLiteral("van2"), at(11, 9, 5));
    c2.shiftId = QStringLiteral("s1");
    WalkaroundCheck other = check(QStringLiteral("other"), QStringLiteral("van9"), at(11, 10, 5));
    // Same shift as u3 but another vehicle, so it covers none of the uses and gets a row of its
    // own.
    other.shiftId = QStringLiteral("s1");
    // Linked to a use that started before the period: listed on its own, not completed.
    WalkaroundCheck early = check(QStringLiteral("early"), QStringLiteral("van5"), at(10, 7));
    early.shiftVehicleUsageId = QStringLiteral("before");
    early.status = WalkaroundCheckStatus::defectReported;
    input.checks = {c1b, c2, other, c1a, early};

    const WalkaroundComplianceReport report = input.build();
    // Sorted by check time, or by the start of the use where there is no check, newest first: c1b
    // 12:00, u4 11:00, other 10:05, u3 10:00, c2 09:05, c1a 08:05, then early from the day before.
    EXPECT_EQ(statesOf(report),
              (QStringList{"defects:c1b", "missing:u4", "passed:other", "missing:u3", "passed:c2",
                           "passed:c1a", "defects:early"}));
    // The five numbers are uses, checks matched to a listed use, uses without a check, passed
    // checks and checks with defects. The second is 3 because u1 has two checks, so it does not
    // add up with the 2 missing to the 4 uses.
    EXPECT_EQ(report.summary, (WalkaroundComplianceSummary{4, 3, 2, 3, 2}));
    EXPECT_EQ(report.rows[3].label, QStringLiteral("Missing walkaround for VAN3"));
    EXPECT_EQ(report.rows[3].depotName, QStringLiteral("North"));
    EXPECT_EQ(report.rows[0].label, QStringLiteral("Defect walkaround · VAN1"));
    EXPECT_EQ(report.rows[0].shiftId, QStringLiteral("s1")); // the use's shift
    EXPECT_EQ(report.rows[6].usageId, QStringLiteral("before"));
}

TEST(WalkaroundComplianceReport, HidesChecksAndUsesAndFiltersRowsButNotCounters)
{
    WalkaroundInput input;
    Shift north = shift(QStringLiteral("s1"), QStringLiteral("driver-1"), at(11, 8));
    north.depotId = QStringLiteral("north");
    input.shifts = {north};
    input.usages
        = {usage(QStringLiteral("u1"), QStringLiteral("s1"), QStringLiteral("van1"), at(11, 8)),
           usage(QStringLiteral("u2"), QStringLiteral("s2"), QStringLiteral("van2"), at(11, 9))};
    WalkaroundCheck c1 = check(QStringLiteral("c1"), QStringLiteral("van1"), at(11, 8, 5));
    c1.shiftVehicleUsageId = QStringLiteral("u1");
    WalkaroundCheck loose = check(QStringLiteral("loose"), QStringLiteral("van3"), at(12, 8));
    input.checks = {c1, loose};

    input.hiddenChecks = {QStringLiteral("c1")};
    // Hiding c1 leaves u1 without a check, so u1 turns to missing instead of vanishing with it.
    EXPECT_EQ(statesOf(input.build()), (QStringList{"passed:loose", "missing:u2", "missing:u1"}));
    input.hiddenUsages = {QStringLiteral("u1")};
    EXPECT_EQ(input.build().summary, (WalkaroundComplianceSummary{1, 0, 1, 1, 0}));

    input.hiddenChecks.clear();
    input.hiddenUsages.clear();
    input.filters.complianceState = WalkaroundComplianceState::missing;
    const WalkaroundComplianceReport onlyMissing = input.build();
    EXPECT_EQ(statesOf(onlyMissing), (QStringList{"missing:u2"}));
    // The state filter trims the rows but not the counts: one row is left, while the summary still
    // has 2 uses, 1 matched, 1 missing and 2 passed.
    EXPECT_EQ(onlyMissing.summary, (WalkaroundComplianceSummary{2, 1, 1, 2, 0}));

    input.filters = {};
    input.filters.depotId = QStringLiteral("north");
    const WalkaroundComplianceReport north_ = input.build();
    EXPECT_EQ(statesOf(north_), (QStringList{"passed:c1"}));
    // Unlike the state filter, the depot filter narrows the counters too. The shift of u2 is not
    // in the list and loose has no link to north, so both drop out of rows and summary.
    EXPECT_EQ(north_.summary, (WalkaroundComplianceSummary{1, 1, 0, 1, 0}));
}

TEST(DefectReport, ListsOpenDefectsAndThoseRaisedOrResolvedInThePeriod)
{
    const DateTime now = at(14, 12);
    Defect oldOpen = defect(QStringLiteral("old-open"), QStringLiteral("van1"), at(4, 12),
                            DefectStatus::reviewed);
    oldOpen.severity = DefectSeverity::critical;
    Defect oldClosed = defect(QStringLiteral("old-closed"), QStringLiteral("van1"), at(1, 12),
                              DefectStatus::closed);
    oldClosed.closedAt = at(5, 12);
    Defect closedNow = defect(QStringLiteral("closed-now"), QStringLiteral("van2"), at(1, 12),
                              DefectStatus::closed);
    // Resolved before the period but closed within it, on the 11th; the closing date is what puts
    // it in the list and in the resolved count.
    closedNow.resolvedAt = at(2, 12);
    closedNow.closedAt = at(11, 12);
    const Defect raised = defect(QStringLiteral("raised"), QStringLiteral("van2"), at(13, 12),
                                 DefectStatus::assigned);
    const Defect raisedTwo = defect(QStringLiteral("raised-2"), QStringLiteral("van3"), at(12, 11),
                                    DefectStatus::inProgress);

    const DefectReport report = ReportCalculators::buildDefects(
        {oldOpen, oldClosed, closedNow, raised, raisedTwo}, now, week());
    QStringList ids;
    for (const DefectReportRow &row : report.rows)
        ids << row.defect.id + QLatin1Char('/') + QString::number(row.ageDays);
    // Age runs in whole days from raising to now, even for a closed defect: closed-now was raised
    // on the 1st and shows 13, not the 10 it took to close. raised-2 is 2 days and 1 hour old and
    // shows 2.
    EXPECT_EQ(ids, (QStringList{"raised/1", "raised-2/2", "old-open/10", "closed-now/13"}));
    EXPECT_EQ(report.summary.open, 3);
    EXPECT_EQ(report.summary.criticalOpen, 1);
    EXPECT_EQ(report.summary.raisedInPeriod, 2);
    EXPECT_EQ(report.summary.resolvedInPeriod, 1);
    ASSERT_TRUE(report.summary.averageOpenAgeDays.has_value());
    // Open defects alone: (1 + 2 + 10) / 3, about 4.33; the 13 days of closed-now are left out.
    EXPECT_DOUBLE_EQ(*report.summary.averageOpenAgeDays, 13.0 / 3);

    ReportFilters byVehicle;
    byVehicle.vehicleId = QStringLiteral("van1");
    byVehicle.defectStatus = DefectStatus::closed;
    // old-open fails the status filter and old-closed was closed on the 5th, before the period.
    // With nothing open the average is absent instead of 0.
    const DefectReport none
        = ReportCalculators::buildDefects({oldOpen, oldClosed}, now, week(), byVehicle);
    EXPECT_TRUE(none.rows.isEmpty());
    EXPECT_FALSE(none.summary.averageOpenAgeDays.has_value());
}

TEST(VehicleUsageReport, ListsUsesStartedInThePeriodWithTheirShift)
{
    Shift s = shift(QStringLiteral("s1"), QStringLiteral("driver-1"), at(11, 8));
    s.assignedVehicleIds = {QStringLiteral("van1"), QStringLiteral("van2")};
    s.depotNameSnapshot = QStringLiteral("North");
    ShiftVehicleUsage active
        = usage(QStringLiteral("u1"), QStringLiteral("s1"), QStringLiteral("van1"), at(11, 8));
    active.status = ShiftVehicleUsageStatus::active;
    const ShiftVehicleUsage done
        = usage(QStringLiteral("u2"), QStringLiteral("none"), QStringLiteral("van1"), at(12, 8));
    ShiftVehicleUsage cancelled
        = usage(QStringLiteral("u3"), QStringLiteral("s1"), QStringLiteral("van3"), at(12, 9));
    cancelled.status = ShiftVehicleUsageStatus::cancelled;
    ShiftVehicleUsage before
        = usage(QStringLiteral("u4"), QStringLiteral("s1"), QStringLiteral("van4"), at(9, 22));
    // This use runs into the period but started on the 9th, and the start decides, so it gets no
    // row.
    before.endedAt = at(10, 2);

    const VehicleUsageReport report
        = ReportCalculators::buildVehicleUsage(week(), {s}, {active, done, cancelled, before});
    ASSERT_EQ(report.rows.size(), 2);
    EXPECT_EQ(report.rows[0].usage.id, QStringLiteral("u2"));
    EXPECT_TRUE(report.rows[0].plannedVehicleIds.isEmpty());
    EXPECT_EQ(report.rows[1].plannedVehicleIds, s.assignedVehicleIds);
    EXPECT_EQ(report.rows[1].depotName, QStringLiteral("North"));
    EXPECT_EQ(report.summary, (VehicleUsageReportSummary{2, 1, 1, 1}));
}

TEST(MileageReport, FlagsReadingsAgainstTheVehiclesLastAcceptedReading)
{
    // One vehicle's readings in time order; each case gives the flag and delta expected.
    struct Step
    {
        const char *source; // "check", "start", "end"
        std::optional<double> mileage;
        MileageFlag flag;
        std::optional<double> delta;
    };
    struct Case
    {
        const char *name;
        QList<Step> steps;
    };
    // The delta is taken from the last reading present, flagged or not: 12,001 is suspicious after
    // 10,000 but is still the base for 14,001, whose delta of exactly 2,000 is allowed. Zero is a
    // real base as well, so 30,000 after it is a jump of 30,000.
    const Case cases[] = {
        {"a first reading has no delta", {{"check", 250'000, MileageFlag::none, std::nullopt}}},
        {"a jump above 2,000 is suspicious",
         {{"check", 10'000, MileageFlag::none, std::nullopt},
          {"check", 12'001, MileageFlag::suspicious, 2001},
          {"check", 14'001, MileageFlag::none, 2000}}},
        {"a lower reading is backwards and becomes the base",
         {{"check", 10'000, MileageFlag::none, std::nullopt},
          {"check", 9'500, MileageFlag::backwards, -500},
          {"check", 9'600, MileageFlag::none, 100}}},
        {"a missing start leaves the base where it was",
         {{"check", 10'000, MileageFlag::none, std::nullopt},
          {"start", std::nullopt, MileageFlag::missing, std::nullopt},
          {"check", 10'050, MileageFlag::none, 50}}},
        {"a zero reading is accepted",
         {{"check", 0, MileageFlag::none, std::nullopt},
          {"check", 30'000, MileageFlag::suspicious, 30'000}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<WalkaroundCheck> checks;
        QList<ShiftVehicleUsage> usages;
        int hour = 0;
        for (const Step &step : c.steps) {
            const QString id = QStringLiteral("r%1").arg(++hour);
            if (QLatin1String(step.source) == QLatin1String("check")) {
                WalkaroundCheck reading = check(id, QStringLiteral("van1"), at(11, hour));
                // A check step must carry a mileage, since an empty optional must not be
                // dereferenced; a missing reading is written as a start step.
                reading.mileage = *step.mileage;
                checks << reading;
            } else {
                ShiftVehicleUsage use
                    = usage(id, QStringLiteral("s1"), QStringLiteral("van1"), at(11, hour));
                use.startMileage = step.mileage;
                usages << use;
            }
        }
        const MileageReport report = ReportCalculators::buildMileage(checks, week(), usages, {});
        ASSERT_EQ(report.rows.size(), c.steps.size());
        for (qsizetype i = 0; i < c.steps.size(); ++i) {
            // Steps run oldest first, so with three of them step 0 is found in rows[2].
            const MileageReportRow &row = report.rows[c.steps.size() - 1 - i]; // newest first
            EXPECT_EQ(row.flag, c.steps[i].flag) << i;
            EXPECT_EQ(row.deltaFromPrevious, c.steps[i].delta) << i;
            // A missing reading is held as 0 in the row; the flag is what tells it from a real
            // zero.
            EXPECT_EQ(row.mileage, c.steps[i].mileage.value_or(0)) << i;
        }
    }
}

TEST(MileageReport, TakesUseEndsWithTheirReadingsCheckAndSummarisesVehicles)
{
    WalkaroundCheck previous = check(QStringLiteral("c0"), QStringLiteral("van1"), at(11, 6));
    previous.mileage = 1000;
    // Started before the period, ended in it, end below its own start.
    ShiftVehicleUsage use
        = usage(QStringLiteral("u1"), QStringLiteral("s1"), QStringLiteral("van1"), at(9, 20));
    // The start lies on the 9th and makes no row, but the end is still compared with it.
    use.startMileage = 1500;
    use.endMileage = 1400;
    use.endedAt = at(11, 9);
    use.vehicleRegistrationSnapshot.clear();
    WalkaroundCheck readings
        = check(QStringLiteral("end-readings"), QStringLiteral("van1"), at(11, 9));
    readings.templateKey = QStringLiteral("operational_readings");
    // Through this link the end row gets its check id and its fuel and AdBlue levels.
    readings.shiftVehicleUsageId = QStringLiteral("u1");
    readings.fuelLevel = FuelLevelReading::half;
    readings.adblueLevel = AdBlueLevelReading::na;
    WalkaroundCheck upper = check(QStringLiteral("c2"), QStringLiteral("van2"), at(12, 8));
    upper.vehicle.registration = QStringLiteral("ab12 cde");
    WalkaroundCheck lower = check(QStringLiteral("c3"), QStringLiteral("van3"), at(12, 9));
    lower.vehicle.registration = QStringLiteral("AB12 CDE");

    Vehicle van1;
    van1.id = QStringLiteral("van1");
    van1.registration = QStringLiteral("VAN ONE");
    const MileageReport report = ReportCalculators::buildMileage({previous, readings, upper, lower},
                                                                 week(), {use}, {van1});
    ASSERT_EQ(report.rows.size(), 4); // the readings check makes no row of its own
    const MileageReportRow &end = report.rows[2];
    EXPECT_EQ(end.source, QStringLiteral("usage_end"));
    EXPECT_EQ(end.registration, QStringLiteral("VAN ONE"));
    EXPECT_EQ(end.flag, MileageFlag::backwards); // above 1,000 but below its own start
    // 1,400 less the 1,000 of c0, the last reading in the period; the use's own start of 1,500
    // affects the flag but not the delta.
    EXPECT_EQ(end.deltaFromPrevious, 400);
    EXPECT_EQ(end.checkId, QStringLiteral("end-readings"));
    EXPECT_EQ(end.fuelLevel, FuelLevelReading::half);
    EXPECT_EQ(end.adblueLevel, AdBlueLevelReading::na);
    // Sorted by character code, so capitals come first: A, V, a. Registrations of two vehicles
    // that differ in case alone stay apart. van1 has two rows and goes by the VAN1 of c0, not by
    // the VAN ONE of its later row.
    EXPECT_EQ(report.vehicleSummaries,
              (QList<MileageVehicleSummary>{{QStringLiteral("AB12 CDE"), 1},
                                            {QStringLiteral("VAN1"), 2}, // its earliest row's
                                            {QStringLiteral("ab12 cde"), 1}}));
    EXPECT_TRUE(ReportCalculators::buildMileage({}, week(), {}, {}).rows.isEmpty());
}

} // namespace fleet_report_test
