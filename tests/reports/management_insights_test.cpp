/*
 * Checks the management findings that ReportCalculators::buildInsights derives from attendance,
 * defects, vehicles and walkaround compliance at a fixed moment. Small builders make reports that
 * are empty by default, so a test fills in just the input it is about. Order is part of what is
 * checked: lateness and open check-ins come first, then the compliance line, then the findings on
 * vehicles. The expected texts are literal, so a change of wording in the calculator shows up
 * here.
 */
#include <gtest/gtest.h>

#include "reports/report_calculators.h"
#include "reports/report_test_data.h"

namespace management_insights_test {

using namespace reporttest;

namespace {

// Shift ends are set relative to this moment: lateRow ends an hour after it, the open check-in a
// minute before it.
const DateTime kNow = at(14, 12);

AttendanceReport attendance(QList<AttendanceReportRow> rows = {})
{
    return {week(), std::move(rows), {}};
}

DefectReport defects(QList<Defect> list = {})
{
    DefectReport report{week(), {}, {}};
    for (const Defect &d : list)
        report.rows.append({d, 0});
    return report;
}

// With the defaults the summary is 0 of 0, which still yields a compliance finding, so tests of
// other findings have to expect that title too.
WalkaroundComplianceReport walkaround(int completed = 0, int expected = 0, int missing = 0)
{
    WalkaroundComplianceReport report{week(), {}, {}};
    report.summary.completed = completed;
    report.summary.expected = expected;
    report.summary.missing = missing;
    return report;
}

// Leaves actualStart unset and the scheduled end ahead of kNow, so a row made here does not count
// as a missing check-out unless the test changes it.
AttendanceReportRow lateRow(const QString &driverId, int lateMinutes,
                            AttendanceStatus status = AttendanceStatus::onShift)
{
    AttendanceReportRow row;
    row.driverId = driverId;
    row.driverName = driverId + QStringLiteral(" name");
    row.lateMinutes = lateMinutes;
    row.status = status;
    row.scheduledEnd = kNow.addSeconds(3600);
    return row;
}

QStringList titles(const QList<ManagementInsight> &insights)
{
    QStringList out;
    for (const ManagementInsight &insight : insights)
        out << insight.title;
    return out;
}

} // namespace

TEST(ManagementInsights, APeriodWithoutDataStillGivesTheComplianceFinding)
{
    const QList<ManagementInsight> insights
        = ReportCalculators::buildInsights(attendance(), defects(), kNow, {}, walkaround());
    ASSERT_EQ(insights.size(), 1);
    EXPECT_EQ(insights[0].kind, ManagementInsightKind::walkaroundCompliance);
    EXPECT_EQ(insights[0].title, QStringLiteral("Walkaround compliance"));
    // Nothing expected must read as 0%, not as a division by zero.
    EXPECT_EQ(insights[0].detail,
              QStringLiteral("0/0 expected usages have a linked walkaround (0%). 0 missing."));
    EXPECT_EQ(insights[0].entityId, std::nullopt);
}

TEST(ManagementInsights, RoundsTheCompliancePercentageHalfUp)
{
    // 2/3 is 66.7 and gives 67, 1/8 is exactly 12.5 and gives 13, and 5/4 gives 125 because the
    // percentage is not capped at 100.
    const std::tuple<int, int, const char *> cases[] = {
        {2, 3, "2/3 expected usages have a linked walkaround (67%). 1 missing."},
        {1, 8, "1/8 expected usages have a linked walkaround (13%). 1 missing."},
        {5, 4, "5/4 expected usages have a linked walkaround (125%). 1 missing."},
    };
    for (const auto &[completed, expected, detail] : cases) {
        const QList<ManagementInsight> insights = ReportCalculators::buildInsights(
            attendance(), defects(), kNow, {}, walkaround(completed, expected, 1));
        EXPECT_EQ(insights.back().detail, QString::fromLatin1(detail));
    }
}

TEST(ManagementInsights, FlagsDriversLateTwiceAndOpenCheckIns)
{
    // Not late, but checked in two hours ago on a shift that ended a minute before kNow and has no
    // check-out.
    AttendanceReportRow open = lateRow(QStringLiteral("cal"), 0);
    open.actualStart = kNow.addSeconds(-7200);
    open.scheduledEnd = kNow.addSeconds(-60);
    // Amy reaches two late arrivals by different routes: once through 4 late minutes, once through
    // the status late with 0 minutes. Ben is later, at 12 minutes, but only once, so he gets no
    // finding.
    const QList<ManagementInsight> insights = ReportCalculators::buildInsights(
        attendance({lateRow(QStringLiteral("amy"), 4), lateRow(QStringLiteral("ben"), 12),
                    lateRow(QStringLiteral("amy"), 0, AttendanceStatus::late), open}),
        defects(), kNow, {}, walkaround());
    EXPECT_EQ(titles(insights),
              (QStringList{"amy name — repeated late arrivals", "Missing check-out records",
                           "Walkaround compliance"}));
    EXPECT_EQ(insights[0].detail,
              QStringLiteral("2 late arrivals in the selected period (transparent count from "
                             "attendance records)."));
    EXPECT_EQ(insights[1].detail,
              QStringLiteral("1 shift(s) have check-in without check-out in the selected period."));
}

TEST(ManagementInsights, CountsDefectsPerVehicleAndNamesTheTopThree)
{
    QList<Defect> list;
    // The vehicles are deliberately not in order of their counts: the repeated findings keep this
    // order, while the high-defect findings are ranked 5, 4, 3 and drop van2 with its 2.
    const std::pair<const char *, int> counts[]
        = {{"van2", 2}, {"van5", 5}, {"van3", 3}, {"van4", 4}};
    int n = 0;
    for (const auto &[vehicle, count] : counts) {
        for (int i = 0; i < count; ++i)
            list << defect(QStringLiteral("d%1").arg(++n), QString::fromLatin1(vehicle), at(12, 8));
    }
    // Reported before the period and closed in it: listed, but not counted.
    Defect closed
        = defect(QStringLiteral("closed"), QStringLiteral("van9"), at(1, 8), DefectStatus::closed);
    // Added twice because two defects are enough for a repeated finding, as van2 shows; the
    // absence of van9 from the titles therefore proves the exclusion.
    list << closed << closed;
    // Out of service: open defects count, repaired ones do not.
    list << defect(QStringLiteral("off1"), QStringLiteral("off"), at(2, 8))
         << defect(QStringLiteral("fixed"), QStringLiteral("fixed"), at(12, 8),
                   DefectStatus::repaired);
    Vehicle off;
    off.id = QStringLiteral("off");
    off.registration = QStringLiteral("OFF 1");
    off.operationalStatus = VehicleOperationalStatus::outOfService;
    // Also out of service, but its one defect is repaired, so no title may name it.
    Vehicle fixed = off;
    fixed.id = QStringLiteral("fixed");
    // Has five defects but is available, so it gets defect findings and no out of service finding.
    Vehicle available = off;
    available.id = QStringLiteral("van5");
    available.operationalStatus = VehicleOperationalStatus::available;

    const QList<ManagementInsight> insights = ReportCalculators::buildInsights(
        attendance(), defects(list), kNow, {off, fixed, available}, walkaround());
    EXPECT_EQ(
        titles(insights),
        (QStringList{"Walkaround compliance", "VAN2 — repeated defects", "VAN5 — repeated defects",
                     "VAN3 — repeated defects", "VAN4 — repeated defects",
                     "High-defect vehicle: VAN5", "High-defect vehicle: VAN4",
                     "High-defect vehicle: VAN3", "OFF 1 out of service"}));
    EXPECT_EQ(insights[2].detail, QStringLiteral("5 defects reported for this vehicle in scope."));
    EXPECT_EQ(insights[2].entityId, QStringLiteral("van5"));
    EXPECT_EQ(insights[5].detail, QStringLiteral("5 defects in the reporting scope."));
    EXPECT_EQ(insights[8].detail,
              QStringLiteral("Vehicle is out of service with 1 open defect(s)."));
    EXPECT_EQ(insights[8].entityId, QStringLiteral("off"));
}

} // namespace management_insights_test
