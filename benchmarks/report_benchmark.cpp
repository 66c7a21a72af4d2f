// The report engine on a synthetic month of a large workplace: 500 drivers, about 11,000 shifts
// with their attendance, 2,000 checks and 300 defects. Times the attendance and hours
// calculators, both of their CSV files, and the driver-hours PDF of the whole month (a table
// with a row for every shift, which has no row cap). Run it on one core for figures that
// compare: taskset -c 0 build-bench/benchmarks/report_benchmark
//
// After the table it prints the two figures the engine is held to, plainly: one export of both
// reports from the loaded month (calculators and CSV files together) and the whole-month PDF,
// each the median when repetitions are asked for, with the machine's load average beside them.
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <unistd.h>

#include "budget_reporter.h"
#include "reports/pdf_report_builder.h"
#include "reports/report_calculators.h"
#include "reports/report_csv_exporters.h"

using platform::DateTime;

namespace {

constexpr int kDrivers = 500;
constexpr int kDepots = 6;
constexpr int kChecks = 2000;
constexpr int kDefects = 300;
constexpr int kGraceMinutes = 5;

struct Month
{
    CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    std::optional<ReportDateRange> range;
    DateTime now;
    QList<Shift> shifts;
    ReportCalculators::AttendanceByShift attendance;
    QList<WalkaroundCheck> checks;
    QList<Defect> defects;
};

// March 2024 in London (the clocks go forward on the 31st). Drivers work about 22 days each,
// early, middle or late starts; most clock in a little early or late, some miss the shift and
// some are still out.
std::unique_ptr<Month> makeMonth()
{
    auto month = std::make_unique<Month>();
    const CompanyClock &clock = month->clock;
    month->range.emplace(clock.combineLocal(QDate(2024, 3, 1), 0, 0),
                         clock.combineLocal(QDate(2024, 4, 1), 0, 0),
                         QStringLiteral("This month (March 2024)"));
    month->now = DateTime::utc(2024, 3, 31, 20, 0);
    std::mt19937 random(20240301);
    auto between = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const QString company = QStringLiteral("company-1");
    for (int d = 0; d < kDrivers; ++d) {
        const QString driverId = QStringLiteral("driver-%1").arg(d);
        const QString driverName = QStringLiteral("Driver %1 %2")
                                       .arg(QChar(u'A' + d % 26))
                                       .arg(d, 3, 10, QLatin1Char('0'));
        const int depot = d % kDepots;
        const int startHour = 5 + (d % 4) * 3;
        for (int day = 1; day <= 31; ++day) {
            const bool weekend = (day + d) % 7 >= 5;
            if (weekend ? between(0, 9) > 0 : between(0, 99) < 5)
                continue; // days off: most weekends, the odd weekday

            Shift shift;
            shift.id = QStringLiteral("shift-%1-%2").arg(d).arg(day);
            shift.companyId = company;
            shift.driverId = driverId;
            shift.driverNameSnapshot = driverName;
            shift.depotId = QStringLiteral("depot-%1").arg(depot);
            shift.depotNameSnapshot = QStringLiteral("Depot %1").arg(depot);
            shift.scheduledStart = clock.combineLocal(QDate(2024, 3, day), startHour, 0).instant();
            shift.scheduledEnd = shift.scheduledStart.addMinutes(510);
            shift.breakMinutes = 30;
            shift.status = ShiftStatus::scheduled;
            month->shifts.append(shift);

            const int fate = between(0, 99);
            if (fate < 4 || shift.scheduledStart.isAfter(month->now))
                continue; // missed, or still ahead
            AttendanceRecord record;
            record.id = shift.id;
            record.shiftId = shift.id;
            record.companyId = company;
            record.driverId = driverId;
            record.driverNameSnapshot = driverName;
            record.depotId = shift.depotId;
            record.depotNameSnapshot = shift.depotNameSnapshot;
            record.scheduledStart = shift.scheduledStart;
            record.scheduledEnd = shift.scheduledEnd;
            record.actualStart = shift.scheduledStart.addMinutes(between(-10, fate < 20 ? 40 : 4));
            record.checkInMethod = AttendanceMethod::manual;
            record.breakMinutes = 30;
            if (fate < 20)
                record.manualStartReason = QStringLiteral("Traffic, \"heavy\" on the A1");
            if (fate < 97 && shift.scheduledEnd.isBefore(month->now)) {
                record.actualEnd = shift.scheduledEnd.addMinutes(between(-5, 30));
                record.status = AttendanceStatus::completed;
            } else {
                record.status = AttendanceStatus::onShift;
            }
            month->attendance.insert(shift.id, record);
        }
    }
    for (int c = 0; c < kChecks; ++c) {
        WalkaroundCheck check;
        check.id = QStringLiteral("check-%1").arg(c);
        check.companyId = company;
        check.vehicle.id = QStringLiteral("vehicle-%1").arg(c % 150);
        check.vehicle.registration
            = QStringLiteral("PL%1 SOR").arg(c % 150, 3, 10, QLatin1Char('0'));
        check.driverId = QStringLiteral("driver-%1").arg(c % kDrivers);
        check.driverNameSnapshot = QStringLiteral("Driver %1").arg(c % kDrivers);
        check.startedAt = DateTime::utc(2024, 3, 1 + c % 30, 6, c % 60);
        check.submittedAt = check.startedAt.addSeconds(540);
        check.status
            = c % 9 == 0 ? WalkaroundCheckStatus::defectReported : WalkaroundCheckStatus::pass;
        check.mileage = 10000 + c * 7;
        month->checks.append(check);
    }
    for (int f = 0; f < kDefects; ++f) {
        Defect defect;
        defect.id = QStringLiteral("defect-%1").arg(f);
        defect.companyId = company;
        defect.vehicleId = QStringLiteral("vehicle-%1").arg(f % 150);
        defect.vehicleRegistrationSnapshot
            = QStringLiteral("PL%1 SOR").arg(f % 150, 3, 10, QLatin1Char('0'));
        defect.category = QStringLiteral("Lights");
        defect.severity = f % 10 == 0 ? DefectSeverity::critical : DefectSeverity::minor;
        defect.reportedAt = DateTime::utc(2024, 3, 1 + f % 30, 7);
        month->defects.append(defect);
    }
    return month;
}

const Month &month()
{
    static const std::unique_ptr<Month> data = makeMonth();
    return *data;
}

AttendanceReport attendanceReport(const Month &m)
{
    return ReportCalculators::buildAttendance(
        m.attendance, [](const Shift &) { return kGraceMinutes; }, {}, m.now, *m.range, m.shifts);
}

DriverHoursReport hoursReport(const Month &m)
{
    return ReportCalculators::buildHours(m.attendance, kGraceMinutes, m.now, *m.range, m.shifts);
}

void BM_AttendanceCalculator(benchmark::State &state)
{
    const Month &m = month();
    for (auto _ : state)
        benchmark::DoNotOptimize(attendanceReport(m));
    state.counters["rows"] = double(attendanceReport(m).rows.size());
}
BENCHMARK(BM_AttendanceCalculator)->Unit(benchmark::kMillisecond);

void BM_HoursCalculator(benchmark::State &state)
{
    const Month &m = month();
    for (auto _ : state)
        benchmark::DoNotOptimize(hoursReport(m));
}
BENCHMARK(BM_HoursCalculator)->Unit(benchmark::kMillisecond);

void BM_AttendanceAndHoursCsv(benchmark::State &state)
{
    const Month &m = month();
    const AttendanceReport attendance = attendanceReport(m);
    const DriverHoursReport hours = hoursReport(m);
    qsizetype bytes = 0;
    for (auto _ : state) {
        const QString a = ReportCsvExporters::attendance(attendance);
        const QString h = ReportCsvExporters::driverHours(hours);
        bytes = a.size() + h.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["chars"] = double(bytes);
}
BENCHMARK(BM_AttendanceAndHoursCsv)->Unit(benchmark::kMillisecond);

// What one export of both reports costs from the loaded month: held to 40 ms.
void BM_CalculatorsAndCsvTogether(benchmark::State &state)
{
    const Month &m = month();
    for (auto _ : state) {
        const AttendanceReport attendance = attendanceReport(m);
        const DriverHoursReport hours = hoursReport(m);
        benchmark::DoNotOptimize(ReportCsvExporters::attendance(attendance));
        benchmark::DoNotOptimize(ReportCsvExporters::driverHours(hours));
    }
}
BENCHMARK(BM_CalculatorsAndCsvTogether)->Unit(benchmark::kMillisecond);

void BM_WalkaroundAndDefectCalculators(benchmark::State &state)
{
    const Month &m = month();
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            ReportCalculators::buildWalkaroundCompliance(m.checks, {}, {}, *m.range, m.shifts, {}));
        benchmark::DoNotOptimize(ReportCalculators::buildDefects(m.defects, m.now, *m.range));
    }
}
BENCHMARK(BM_WalkaroundAndDefectCalculators)->Unit(benchmark::kMillisecond);

// The whole month's hours table laid out, paginated and encoded: held to 200 ms.
void BM_DriverHoursPdf(benchmark::State &state)
{
    const Month &m = month();
    const DriverHoursReport hours = hoursReport(m);
    qsizetype bytes = 0;
    qsizetype rows = 0;
    for (const DriverHoursReportRow &row : hours.rows)
        rows += row.shifts.size();
    for (auto _ : state) {
        const QByteArray pdf = PdfReportBuilder::renderDriverHoursSummary(
            m.clock, QStringLiteral("Benchmark Haulage Ltd"), hours, m.now);
        bytes = pdf.size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["rows"] = double(rows);
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_DriverHoursPdf)->Unit(benchmark::kMillisecond);

void printReportBudgets(const BudgetReporter &reporter)
{
    double load[3] = {0, 0, 0};
    const bool haveLoad = getloadavg(load, 3) == 3;
    std::printf("\n");
    reporter.line("BM_CalculatorsAndCsvTogether", "Attendance + hours calculators and CSV:", 40);
    reporter.line("BM_DriverHoursPdf", "Driver-hours PDF of the whole month:", 200);
    if (haveLoad)
        std::printf("Load average now: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
}

} // namespace

int main(int argc, char **argv)
{
    // Fonts need a GUI application; no window is ever shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    month(); // built once, outside every timing
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printReportBudgets(reporter);
    benchmark::Shutdown();
    return 0;
}
