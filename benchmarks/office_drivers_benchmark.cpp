// The drivers directory over a large workplace: 2,000 drivers with today's shifts, attendance,
// active vehicle uses and open alerts. Times what a user waits for on each keystroke in the
// search: the filter (with every driver's status for the shift filter), the rows' content and
// tints, and the table's model reset, with every cell of the result read as the view paints it.
// Held to 50 ms on one core; the figure is printed plainly after the table.
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "screens/office/drivers/office_drivers_screen.h"
#include "screens/office/drivers/office_drivers_table_model.h"

namespace office_drivers_benchmark {

constexpr int kDrivers = 2000;

const OfficeDriversListData &workplace()
{
    static const OfficeDriversListData built = [] {
        OfficeDriversListData::Parts parts;
        parts.clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
        const CompanyDateTime start = parts.clock.combineLocal(QDate(2026, 6, 2), 0, 0);
        parts.now = parts.clock.toLocal(start.instant().addSeconds(10 * 3600));
        const QStringList first{"Amira", "Ben", "Chloe", "Dev", "Erin", "Farid", "Gwen", "Hugo"};
        const QStringList last{"Khan", "Okafor", "Smith", "Patel", "Jones", "Nowak", "Evans"};
        for (int i = 0; i < kDrivers; ++i) {
            AppUser driver;
            driver.id = QStringLiteral("driver-%1").arg(i);
            driver.displayName = first.at(i % first.size()) + QLatin1Char(' ')
                + last.at((i / first.size()) % last.size()) + QString::number(i);
            driver.email = QStringLiteral("driver%1@fleet.example").arg(i);
            driver.isActive = i % 9 != 0;
            parts.drivers.append(driver);
            // Most drivers have one or two shifts today; some have none.
            for (int s = 0; s < (i % 4 == 3 ? 0 : 1 + i % 2); ++s) {
                Shift shift;
                shift.id = QStringLiteral("shift-%1-%2").arg(i).arg(s);
                shift.driverId = driver.id;
                shift.scheduledStart = start.instant().addSeconds((6 + s * 8 + i % 3) * 3600);
                shift.scheduledEnd = shift.scheduledStart.addSeconds(8 * 3600);
                shift.depotId = QStringLiteral("depot-%1").arg(i % 5);
                parts.todayShifts.append(shift);
                if (i % 3 == 0) {
                    AttendanceRecord record;
                    record.id = shift.id;
                    record.shiftId = shift.id;
                    record.driverId = driver.id;
                    record.scheduledStart = shift.scheduledStart;
                    record.scheduledEnd = shift.scheduledEnd;
                    record.actualStart = shift.scheduledStart.addSeconds((i % 20) * 60);
                    parts.attendanceByShiftId.insert(shift.id, record);
                }
            }
            if (i % 6 == 0) {
                ShiftVehicleUsage usage;
                usage.driverId = driver.id;
                usage.vehicleRegistrationSnapshot = QStringLiteral("AB%1 CDE").arg(i % 100);
                parts.activeUsageByDriverId.insert(driver.id, usage);
            }
            if (i % 10 == 0) {
                Alert alert;
                alert.driverId = driver.id;
                parts.openAlerts.append(alert);
            }
        }
        for (int d = 0; d < 5; ++d) {
            Depot depot;
            depot.id = QStringLiteral("depot-%1").arg(d);
            depot.attendanceGraceMinutes = 5 + d;
            parts.depotsById.insert(depot.id, depot);
        }
        return OfficeDriversListData(std::move(parts));
    }();
    return built;
}

int readEveryDriverCell(const OfficeDriversTableModel &model)
{
    int characters = 0;
    for (int row = 0; row < model.rowCount(); ++row) {
        for (int column = 0; column < model.columnCount(); ++column) {
            const QModelIndex index = model.index(row, column);
            characters += model.data(index, Qt::DisplayRole).toString().size();
            characters += model.data(index, Qt::BackgroundRole).isValid() ? 1 : 0;
        }
    }
    return characters;
}

QCoro::Task<OfficeDriversListData> driversNow()
{
    co_return workplace();
}

void BM_DriverSearchKeystroke(benchmark::State &state)
{
    OfficeDriversScreen::Options options;
    options.load = [] { return driversNow(); };
    OfficeDriversScreen screen(std::move(options), nullptr);
    screen.resize(1400, 900);
    screen.show();
    while (!screen.table())
        QApplication::processEvents();
    // Typing and deleting the last letter, as a user narrows and widens the list; the list is
    // widest when the search matches most drivers.
    const QStringList texts{QStringLiteral("am"), QStringLiteral("a")};
    int keystroke = 0;
    for (auto _ : state) {
        screen.searchField()->setText(texts.at(keystroke++ % 2));
        benchmark::DoNotOptimize(readEveryDriverCell(*screen.model()));
    }
}
BENCHMARK(BM_DriverSearchKeystroke)->Unit(benchmark::kMillisecond);

class OfficeDriversReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                m_lines.push_back({run.run_name.function_name, run.GetAdjustedRealTime()});
        }
    }

    void printBudgets() const
    {
        std::printf("\n");
        for (const auto &[name, milliseconds] : m_lines)
            std::printf("%-40s %9.1f ms  (aim: under 50 ms)\n", name.c_str(), milliseconds);
    }

private:
    std::vector<std::pair<std::string, double>> m_lines;
};

} // namespace office_drivers_benchmark

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    office_drivers_benchmark::workplace(); // built once, outside every timing
    office_drivers_benchmark::OfficeDriversReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printBudgets();
    benchmark::Shutdown();
    return 0;
}
