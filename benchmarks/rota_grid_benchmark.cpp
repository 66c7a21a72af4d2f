// The office rota grid on a large workplace: a week of 500 drivers with 3,000 shifts, laid out
// and painted at 1,600 × 900 as the page shows a freshly loaded week. Held to 100 ms on one core on
// average; a slower run is reported as an error.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

#include "bench_aims.h"
#include "screens/office/rota/office_rota_grid.h"

namespace {

// Six days for each of 500 drivers gives the 3,000 shifts, Monday to Saturday, so Sunday's column
// has none. The result is shared and const: one build serves every timed pass, and no pass can
// alter it.
std::shared_ptr<const OfficeRotaData> rotaBenchWeek(const CompanyClock &clock, const QDate &monday)
{
    auto data = std::make_shared<OfficeRotaData>();
    for (int index = 0; index < 4; ++index) {
        Vehicle vehicle;
        vehicle.id = QStringLiteral("vehicle-%1").arg(index);
        vehicle.registration = QStringLiteral("SF2%1 VAN").arg(index);
        data->vehicles.append(vehicle);
    }
    ShiftNotePreset trunking;
    trunking.name = QStringLiteral("Trunking");
    trunking.calendarColor = 0xFF2563EB;
    data->presets.append(trunking);
    for (int driver = 0; driver < 500; ++driver) {
        AppUser user;
        user.id = QStringLiteral("driver-%1").arg(driver);
        user.displayName = QStringLiteral("Driver %1").arg(driver, 3, 10, QLatin1Char('0'));
        data->drivers.append(user);
        for (int day = 0; day < 6; ++day) {
            Shift shift;
            shift.id = QStringLiteral("shift-%1-%2").arg(driver).arg(day);
            shift.driverId = user.id;
            // Early and late starts alternate by driver and by day, like a chessboard: driver 0
            // works 06:00 to 14:00 on Monday and 13:00 to 21:00 on Tuesday, and driver 1 the
            // reverse.
            const bool early = (driver + day) % 2 == 0;
            shift.scheduledStart
                = clock.combineLocal(monday.addDays(day), early ? 6 : 13, 0).instant();
            shift.scheduledEnd
                = clock.combineLocal(monday.addDays(day), early ? 14 : 21, 0).instant();
            // The note repeats the preset's name exactly; a shift holds no other link to the
            // preset here.
            if (driver % 3 == 0)
                shift.notes = QStringLiteral("Trunking");
            if (driver % 4 == 0) {
                shift.vehicleAssignmentMode = VehicleAssignmentMode::fixed;
                shift.assignedVehicleIds = {data->vehicles.at(driver % 4).id};
            }
            // Day 5 is Saturday, so every fifth driver gives 100 standby shifts, which keep the
            // times set above.
            if (day == 5 && driver % 5 == 0) {
                shift.kind = ShiftKind::standby;
                shift.standbyPeriod = StandbyPeriod::morning;
                shift.standbyConfirmedAt = shift.scheduledStart;
            }
            data->shifts.append(shift);
        }
    }
    return data;
}

void BM_RotaWeekOf500Drivers(benchmark::State &state)
{
    const CompanyClock clock = CompanyClock::forTimezone(QStringLiteral("Europe/London"));
    const QDate monday(2026, 12, 14);
    const std::shared_ptr<const OfficeRotaData> data = rotaBenchWeek(clock, monday);
    const CompanyDateTime weekStart = clock.combineLocal(monday, 0, 0);
    OfficeRotaGrid grid;
    grid.resize(1600, 900);
    QImage image(grid.size(), QImage::Format_ARGB32_Premultiplied);
    qint64 total = 0;
    qint64 runs = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // Setting the week inside the timing makes every pass pay for taking in the data as well
        // as for painting. The last date is the Wednesday of the same week.
        grid.setWeek(data, clock, weekStart, monday.addDays(2));
        QPainter painter(&image);
        grid.render(&painter);
        // The painter is ended before the clock is read, so whatever it does on closing is
        // counted.
        painter.end();
        total += timer.nsecsElapsed();
        ++runs;
    }
    // Nanoseconds become milliseconds. With no passes the mean is 0 rather than a division by
    // zero.
    const double mean = runs > 0 ? double(total) / double(runs) / 1e6 : 0;
    bench_aims::recordMilliseconds("BM_RotaWeekOf500Drivers", mean);
    // Exactly 100 ms still passes.
    if (mean > 100) {
        // The library may call this function several times with growing pass counts. The static
        // string outlives each call, so the pointer handed over stays valid after the return.
        static std::string failure;
        failure = "a week took " + std::to_string(mean) + " ms to lay out and paint, over 100";
        state.SkipWithError(failure.c_str());
    }
}
BENCHMARK(BM_RotaWeekOf500Drivers)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Widgets need a platform; no window is ever shown, so a machine without a display will do.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt takes its own arguments out of argv first and the benchmark library then takes its own,
    // so what is left over is a mistake and ends the run. The application must also exist before
    // the grid, which is a widget.
    QApplication app(argc, argv);
    CompanyClock::ensureInitialized();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench_aims::AimReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    // Printed after the run, under the same name the benchmark records its mean with.
    reporter.printTime("BM_RotaWeekOf500Drivers",
                       "Rota week of 500 drivers, laid out:", "aim: under 100 ms");
    benchmark::Shutdown();
    return 0;
}
