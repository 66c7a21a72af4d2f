// The office vehicle list over a large fleet: 2,000 vehicles with active uses, open defects and
// readings. Times what a user waits for on each keystroke in the search: the filter, the sort
// and the table's model rebuilt, with every cell of the result read as the view paints it. Aimed
// at under 50 ms; the figure is printed plainly after the table.
#include <QApplication>
#include <QLineEdit>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "screens/office/fleet/office_vehicles_screen.h"
#include "screens/office/fleet/office_vehicles_table_model.h"

namespace fleet_vehicles_benchmark {

// Traits below come from remainders of the index, so this count fixes how many vehicles carry each
// one: 400 have a use (every fifth) and 667 a defect (every third, 0 to 1998).
constexpr int kVehicles = 2000;

const VehiclesBoardData &fleet()
{
    // The lambda runs on the first call alone; later calls return the same object, so the
    // reference holds until the program ends.
    static const VehiclesBoardData built = [] {
        QList<Vehicle> vehicles;
        QList<ShiftVehicleUsage> uses;
        QList<Defect> defects;
        const QStringList nicknames{"Blue Bus", "Night Owl", "Spare", "", "Big Red"};
        for (int i = 0; i < kVehicles; ++i) {
            Vehicle vehicle;
            vehicle.id = QStringLiteral("vehicle-%1").arg(i);
            // Vehicle 27 becomes "AB27 BCD". The two remainders repeat together after 1,300
            // vehicles, so vehicle 1300 shares the registration of vehicle 0, while the ids stay
            // unique.
            vehicle.registration = QStringLiteral("AB%1 %2")
                                       .arg(i % 100, 2, 10, QChar(u'0'))
                                       .arg(QChar(u'A' + i % 26) + QStringLiteral("CD"));
            // The empty entry leaves one vehicle in five without a nickname.
            if (!nicknames.at(i % 5).isEmpty())
                vehicle.nickname = nicknames.at(i % 5);
            vehicle.isActive = i % 11 != 0;
            // The first match wins: vehicle 91, a multiple of both 7 and 13, is restricted.
            vehicle.operationalStatus = i % 7 == 0 ? VehicleOperationalStatus::restricted
                : i % 13 == 0                      ? VehicleOperationalStatus::outOfService
                                                   : VehicleOperationalStatus::available;
            // The cast checks nothing, so the values 0 to 10 must exist in the enum. The remainder
            // is the one isActive uses, so the inactive vehicles all get value 0.
            vehicle.vehicleType = VehicleType(i % 11);
            vehicle.latestMileage = 10000.0 + i * 37.5;
            vehicle.features = VehicleFeatures({{VehicleFeatureKeys::towBar, i % 2 == 0},
                                                {VehicleFeatureKeys::adBlueEquipped, i % 3 == 0}});
            if (i % 4 == 0)
                vehicle.checklistTemplateId = QStringLiteral("template");
            vehicles.append(vehicle);
            if (i % 5 == 0) {
                ShiftVehicleUsage use;
                use.vehicleId = vehicle.id;
                use.driverNameSnapshot = QStringLiteral("Driver %1").arg(i % 300);
                use.status = ShiftVehicleUsageStatus::active;
                uses.append(use);
            }
            // Only the link to the vehicle is set. The rest keeps Defect's defaults, so a change
            // to those changes what the board is built from.
            if (i % 3 == 0) {
                Defect defect;
                defect.vehicleId = vehicle.id;
                defects.append(defect);
            }
        }
        // The lists are joined into a board here, before any timing, so the benchmark does not
        // measure this step.
        return OfficeVehiclesRules::board(vehicles, uses, defects, {});
    }();
    return built;
}

// Returning a total gives the caller one value to keep, so the reads cannot be dropped as unused.
// A cell "AB27 BCD" with a fill adds 8 + 1 = 9; an empty model gives 0.
int readEveryVehicleCell(const OfficeVehiclesTableModel &model)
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

// Nothing is awaited inside, so the screen's load meets no simulated delay.
QCoro::Task<VehiclesBoardData> fleetBoardNow()
{
    co_return fleet();
}

void BM_VehicleSearchKeystroke(benchmark::State &state)
{
    OfficeVehiclesScreen::Options options;
    options.load = [] { return fleetBoardNow(); };
    OfficeVehiclesScreen screen(std::move(options), nullptr);
    screen.resize(1400, 900);
    screen.show();
    // The table appears only after the event loop has run, so the field and the model are not
    // touched before this wait ends.
    while (!screen.table())
        QApplication::processEvents();
    // The name must match the one the screen gives its field: findChild returns null otherwise,
    // and the loop uses the result directly.
    auto *search = screen.findChild<QLineEdit *>(QStringLiteral("vehicleSearchEdit"));
    // Typing and deleting the last letter, as a user narrows and widens the list.
    const QStringList texts{QStringLiteral("ab1"), QStringLiteral("ab")};
    int keystroke = 0;
    for (auto _ : state) {
        // The texts must alternate, because QLineEdit signals no change when it is given the text
        // it already holds. No events are processed before the cells are read, so the figure
        // covers what setText does directly and not work left to the event loop.
        search->setText(texts.at(keystroke++ % 2));
        benchmark::DoNotOptimize(readEveryVehicleCell(*screen.model()));
    }
}
BENCHMARK(BM_VehicleSearchKeystroke)->Unit(benchmark::kMillisecond);

class FleetVehiclesReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // Aggregates such as a mean are left out, so with repetitions each one gets its own
            // line. The adjusted time is in the benchmark's own unit, so the "ms" printed later
            // relies on kMillisecond at registration.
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

} // namespace fleet_vehicles_benchmark

int main(int argc, char **argv)
{
    // Qt reads this variable while QApplication is constructed, so it has to be set first. A value
    // already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Initialize removes the flags it knows from argv; what remains is reported as unrecognised
    // and ends the run.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    fleet_vehicles_benchmark::fleet(); // built once, outside every timing
    fleet_vehicles_benchmark::FleetVehiclesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printBudgets();
    benchmark::Shutdown();
    return 0;
}
