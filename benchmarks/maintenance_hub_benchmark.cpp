// The maintenance dashboard's list on a large fleet: 1,000 schedules over 200 vehicles. Times one
// filter or sort change as the page makes it: the hub's filter and sort over the loaded items,
// then the table's rows rebuilt and every cell read as the view draws them. Each is held to
// 50 ms.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

#include "bench_aims.h"
#include "maintenance/maintenance_hub_logic.h"
#include "screens/office/maintenance/office_maintenance_dashboard_screen.h"

using platform::DateTime;

namespace {

// Builds the vehicles first and then items that refer to them by id, drawing from a generator with
// a fixed seed. Each call therefore yields the same plan, and the three benchmarks, which each
// build their own through runChange, work on equal data. The draws share one sequence, so adding
// or moving one shifts the values after it and makes figures hard to compare with earlier ones.
std::shared_ptr<MaintenanceHubData> makeFleetPlan()
{
    auto data = std::make_shared<MaintenanceHubData>();
    std::mt19937 random(20261216);
    const auto between = [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    for (int index = 0; index < 200; ++index) {
        Vehicle vehicle;
        vehicle.id = QStringLiteral("vehicle-%1").arg(index);
        vehicle.registration = QStringLiteral("SF%1 %2").arg(between(10, 73)).arg(index);
        vehicle.odometerUnit = index % 3 == 0 ? OdometerUnit::km : OdometerUnit::miles;
        data->vehicles.append(vehicle);
    }
    const QList<MaintenanceScheduleType> &types = MaintenanceScheduleTypeX::values();
    const QList<VehicleMaintenanceStatus> &statuses = VehicleMaintenanceStatusX::values();
    for (int index = 0; index < 1000; ++index) {
        VehicleMaintenanceItem item;
        item.id = QStringLiteral("item-%1").arg(index);
        // Both bounds of between are inclusive, so 199 is the last of the 200 vehicles and must
        // follow their count.
        item.vehicleId = data->vehicles.at(between(0, 199)).id;
        item.scheduleType = types.at(between(0, int(types.size()) - 1));
        item.title = MaintenanceScheduleTypeX::label(item.scheduleType);
        // Takes one of the first four statuses, so the list must hold at least four.
        item.status = statuses.at(between(0, 3));
        // About nine items in ten get a date, from 60 days before 16 December 2026 to 300 days
        // after it: 17 October 2026 to 12 October 2027. Date and mileage are drawn separately, so
        // about one item in fifteen has neither.
        if (between(0, 9) > 0)
            item.nextDueDate = DateTime::utc(2026, 12, 16).addDays(between(-60, 300));
        if (between(0, 2) == 0)
            item.nextDueMileage = between(10000, 400000);
        if (between(0, 1) == 0)
            item.lastCompletedDate = DateTime::utc(2026, 6, 1).addDays(between(0, 180));
        if (index % 5 == 0)
            data->providerNameByItem.insert(item.id, QStringLiteral("Solent Truck Services"));
        data->items.append(item);
    }
    return data;
}

// One change of the page: filter, sort, rows rebuilt and every cell read.
void runChange(benchmark::State &state, MaintenanceHubFilters filters, MaintenanceHubSort sort)
{
    // Data and model are made before the loop, so neither is timed. The model is kept between
    // iterations, and from the second one on setRows replaces a full table, as a change on the
    // page does.
    const std::shared_ptr<MaintenanceHubData> data = makeFleetPlan();
    MaintenanceHubTableModel model;
    // The sort calls this to turn a vehicle id into its registration, so the cost of the lookup is
    // part of the time.
    const auto registrationOf = [&data](const QString &id) {
        return MaintenanceHubTexts::registration(id, data->vehicles);
    };
    for (auto _ : state) {
        // Each pass starts again from the loaded items and not from the last result, so the sort
        // gets the same unsorted input every time.
        const QList<VehicleMaintenanceItem> kept
            = MaintenanceHubLogic::filterItems(data->items, filters);
        QList<VehicleMaintenanceItem> sorted
            = MaintenanceHubLogic::sortItems(kept, sort, registrationOf);
        // The list is not const so that it can be moved into the model; it is not used afterwards.
        model.setRows(std::move(sorted), data);
        for (int row = 0; row < model.rowCount(); ++row) {
            for (int column = 0; column < model.columnCount(); ++column) {
                const QModelIndex index = model.index(row, column);
                // DoNotOptimize makes each value count as used, so the compiler cannot drop the
                // read.
                benchmark::DoNotOptimize(model.data(index, Qt::DisplayRole));
                benchmark::DoNotOptimize(model.data(index, Qt::BackgroundRole));
            }
        }
    }
}

void BM_EveryScheduleByRegistration(benchmark::State &state)
{
    // Default filters, so the sort by registration is what sets this case apart from the next one.
    runChange(state, MaintenanceHubFilters{}, MaintenanceHubSort::vehicleRegistration);
}
BENCHMARK(BM_EveryScheduleByRegistration)->Unit(benchmark::kMillisecond);

void BM_MostOverdue(benchmark::State &state)
{
    runChange(state, MaintenanceHubFilters{}, MaintenanceHubSort::mostOverdue);
}
BENCHMARK(BM_MostOverdue)->Unit(benchmark::kMillisecond);

void BM_ServicesDueWithin30Days(benchmark::State &state)
{
    MaintenanceHubFilters filters;
    filters.category = MaintenanceHubCategoryFilter::service;
    // 30 days after 16 December 2026, the day around which the plan's due dates are spread. Move
    // the two dates together, or the share of items kept changes.
    filters.dueBy = DateTime::utc(2027, 1, 15);
    runChange(state, filters, MaintenanceHubSort::dueSoonest);
}
BENCHMARK(BM_ServicesDueWithin30Days)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Widgets need a platform; no window is ever shown, so a machine without a display will do.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Initialize takes its own flags out of argv, so whatever is left is an argument nobody
    // understood.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench_aims::AimReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    // The names must equal the benchmark functions exactly, since the reporter finds its figures
    // by them. One left out by a filter on the command line prints no line.
    for (const char *name :
         {"BM_EveryScheduleByRegistration", "BM_MostOverdue", "BM_ServicesDueWithin30Days"})
        reporter.printTime(name, name, "aim: under 50 ms");
    benchmark::Shutdown();
    return 0;
}
