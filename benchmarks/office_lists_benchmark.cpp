// The office checks list and defect register over a large workplace: 5,000 submitted checks of
// the three kinds and 5,000 defects. Times what a user waits for on those pages: the kind
// filter with every cell of the resulting table read from its model, and the register's
// status, severity and search filters with every cell of its table. Each is aimed at under
// 50 ms; the figures are printed plainly after the table.
#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <random>

#include "checks/office_checks_rules.h"
#include "checks/office_defect_rules.h"
#include "screens/office/checks/office_checks_screens.h"
#include "screens/office/defects/office_defects_table_model.h"

namespace office_lists_benchmark {

// The kinds take turns by index: 1,667 checks with answered items, 1,667 with operational readings
// and 1,666 with tyre readings.
constexpr int kChecks = 5000;
constexpr int kDefects = 5000;

// Filled once by workplace() and then only read, so both benchmarks see the same lists whatever
// order they run in.
struct Workplace
{
    QList<WalkaroundCheck> checks;
    QList<Defect> defects;
};

const Workplace &workplace()
{
    static const Workplace built = [] {
        Workplace w;
        // The fixed seed gives the same draws on every run. Checks and defects share the
        // generator, so an extra draw for a check also changes every defect.
        std::mt19937 random(20251203);
        // Gives 0 to n - 1, so pick(5) yields 0 to 4 and n must be at least 1.
        const auto pick
            = [&random](int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); };
        const platform::DateTime start = platform::DateTime::utc(2025, 12, 1);
        for (int i = 0; i < kChecks; ++i) {
            WalkaroundCheck check;
            check.id = QStringLiteral("check-%1").arg(i);
            check.vehicle.registration
                = QStringLiteral("AB%1 CDE").arg(i % 400, 3, 10, QChar(u'0'));
            check.driverNameSnapshot = QStringLiteral("Driver %1").arg(i % 300);
            // Each check starts five minutes before the one ahead of it, so the list runs from
            // newest to oldest and reaches back about 17 days.
            check.startedAt = start.addSeconds(-i * 300);
            check.submittedAt = check.startedAt.addSeconds(600);
            // One check in five, on average, reports a defect.
            check.status = pick(5) == 0 ? WalkaroundCheckStatus::defectReported
                                        : WalkaroundCheckStatus::pass;
            switch (i % 3) {
            case 0:
                // Twenty answers in four sections of five: item 7 falls in "Section 1". This kind
                // leaves templateKey at its default, while the other two set it.
                for (int item = 0; item < 20; ++item) {
                    ChecklistItem answer;
                    answer.id = QStringLiteral("item-%1").arg(item);
                    answer.section = QStringLiteral("Section %1").arg(item / 5);
                    answer.title = QStringLiteral("Item %1").arg(item);
                    check.items.append(answer);
                }
                check.fuelLevel = FuelLevelReading::half;
                break;
            case 1:
                check.templateKey = QStringLiteral("operational_readings");
                check.fuelLevel = FuelLevelReading::threeQuarter;
                break;
            default:
                check.templateKey = QStringLiteral("tyre_tread_readings");
                for (int tyre = 0; tyre < 6; ++tyre) {
                    TyreTreadReading reading;
                    reading.position = QStringLiteral("Tyre %1").arg(tyre);
                    // Dividing by 10.0 keeps the fraction: draws of 0 to 59 give depths of 2.0 to
                    // 7.9 mm.
                    reading.millimetres = 2.0 + pick(60) / 10.0;
                    check.tyreTreadDepths.append(reading);
                }
            }
            w.checks.append(check);
        }
        const QStringList categories{"Tyres", "Lights", "Brakes", "Mirrors", "Bodywork"};
        for (int i = 0; i < kDefects; ++i) {
            Defect defect;
            defect.id = QStringLiteral("defect-%1").arg(i);
            // The vehicle id and the registration below use the same remainder, so they agree:
            // defects 7 and 407 both belong to "vehicle-7" with "AB007 CDE".
            defect.vehicleId = QStringLiteral("vehicle-%1").arg(i % 400);
            defect.vehicleRegistrationSnapshot
                = QStringLiteral("AB%1 CDE").arg(i % 400, 3, 10, QChar(u'0'));
            defect.category = categories.at(pick(categories.size()));
            // Every description contains "nearside", the word the register benchmark searches for,
            // so changing this text changes how many rows that benchmark reads.
            defect.description
                = QStringLiteral("%1 fault number %2 on the nearside").arg(defect.category).arg(i);
            defect.reportedByNameSnapshot = QStringLiteral("Driver %1").arg(i % 300);
            // The two order lists must hold at least nine statuses and four severities, as at()
            // needs an index within the list.
            defect.status = OfficeDefectRules::statusOrder().at(pick(9));
            defect.severity = OfficeDefectRules::severityOrder().at(pick(4));
            defect.reportedAt = start.addSeconds(-i * 600);
            defect.updatedAt = defect.reportedAt;
            w.defects.append(defect);
        }
        return w;
    }();
    return built;
}

// Every cell's text and fill, as the view asks for them when it paints the whole table.
template <typename Model> int readEveryCell(const Model &model)
{
    // The sum gives the caller a single result that depends on every read. A cell "Tyres" with a
    // fill adds 5 + 1 = 6, and a table without rows gives 0.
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

void BM_ChecksKindFilterAndTable(benchmark::State &state)
{
    // The model outlives the iterations, so after the first one setChecks replaces a table that is
    // already full.
    OfficeChecksTableModel model(SubmittedCheckKind::tread, false);
    for (auto _ : state) {
        // The filter goes through all 5,000 checks on each pass, and the cells are read straight
        // after it within the same timing.
        model.setChecks(OfficeChecksRules::ofKind(workplace().checks, SubmittedCheckKind::tread));
        benchmark::DoNotOptimize(readEveryCell(model));
    }
}
BENCHMARK(BM_ChecksKindFilterAndTable)->Unit(benchmark::kMillisecond);

void BM_DefectRegisterFiltersAndSearch(benchmark::State &state)
{
    OfficeDefectsTableModel model;
    DefectRegisterFilter filter;
    // The search word is in every description, so it is the severity that narrows the list. The
    // status filter keeps its default.
    filter.severity = DefectSeverity::major;
    // The descriptions hold the word in lower case and without the spaces, so rows come through
    // only if applyFilters trims the text and ignores case. Otherwise the benchmark would time an
    // empty table.
    filter.search = QStringLiteral("  NEARSIDE ");
    for (auto _ : state) {
        model.setDefects(OfficeDefectRules::applyFilters(workplace().defects, filter));
        benchmark::DoNotOptimize(readEveryCell(model));
    }
}
BENCHMARK(BM_DefectRegisterFiltersAndSearch)->Unit(benchmark::kMillisecond);

class OfficeListsReporter final : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // The base class draws the usual console table; without this call only the closing lines
        // would be seen.
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            // Failed runs and aggregates are skipped, so each repetition gives a line of its own.
            // The time comes in the unit set at registration, which has to stay milliseconds to
            // match the text printed below.
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                m_lines.push_back({run.run_name.function_name, run.GetAdjustedRealTime()});
        }
    }

    // To be called after the run, since the lines are gathered while it goes on; before it there
    // is nothing but the blank line to print.
    void printBudgets() const
    {
        std::printf("\n");
        for (const auto &[name, milliseconds] : m_lines)
            std::printf("%-40s %9.1f ms  (aim: under 50 ms)\n", name.c_str(), milliseconds);
    }

private:
    std::vector<std::pair<std::string, double>> m_lines;
};

} // namespace office_lists_benchmark

int main(int argc, char **argv)
{
    // The models paint with the theme's fonts and colours: a GUI application, no window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Constructed after the platform is chosen, because Qt reads that variable here, and before
    // the benchmarks, whose models need the application.
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    office_lists_benchmark::workplace(); // built once, outside every timing
    office_lists_benchmark::OfficeListsReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printBudgets();
    benchmark::Shutdown();
    return 0;
}
