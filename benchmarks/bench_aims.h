#pragma once

// Each benchmark's figure beside its aim, printed after the usual console table as one line per
// figure ("what  12.3 ms  (aim: under 50 ms)"): scripts/bench gathers these lines from every
// benchmark into the table that ends its run.

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace bench_aims {

// The figure a benchmark times itself, kept by the benchmark's name: printed when the run
// itself reports no time (a run over its budget ends as an error).
inline std::map<std::string, double> &selfTimed()
{
    static std::map<std::string, double> figures;
    return figures;
}

inline void recordMilliseconds(const std::string &benchmarkName, double milliseconds)
{
    selfTimed()[benchmarkName] = milliseconds;
}

inline void printLine(const char *what, double value, const char *unit, const char *aim)
{
    std::printf("%-40s %9.1f %s  (%s)\n", what, value, unit, aim);
}

// The console table as usual, keeping the time of each benchmark: the median of its
// repetitions, or its one run.
class AimReporter final : public benchmark::ConsoleReporter
{
public:
    AimReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None)
    { }
    // A benchmark whose counters matter shows them as columns.
    explicit AimReporter(OutputOptions options)
        : ConsoleReporter(options)
    { }

    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred)
                continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median)
                continue;
            Figure &figure = m_figures[run.run_name.function_name];
            if (median || !figure.median) {
                figure.milliseconds = run.GetAdjustedRealTime();
                figure.median = median;
                figure.counters.clear();
                for (const auto &[name, counter] : run.counters)
                    figure.counters[name] = counter.value;
            }
        }
    }

    // The benchmark's time in milliseconds, with its aim: the time of its run, else the one it
    // took itself; nothing when it did not run.
    void printTime(const char *benchmarkName, const char *what, const char *aim) const
    {
        const auto found = m_figures.find(benchmarkName);
        if (found != m_figures.end()) {
            printLine(what, found->second.milliseconds, "ms", aim);
            return;
        }
        const auto own = selfTimed().find(benchmarkName);
        if (own != selfTimed().end())
            printLine(what, own->second, "ms", aim);
    }

    // One of the benchmark's counters, with its aim.
    void printCounter(const char *benchmarkName, const char *counter, const char *what,
                      const char *unit, const char *aim) const
    {
        const auto found = m_figures.find(benchmarkName);
        if (found == m_figures.end())
            return;
        const auto value = found->second.counters.find(counter);
        if (value != found->second.counters.end())
            printLine(what, value->second, unit, aim);
    }

    static void printLoad()
    {
        double load[3] = {0, 0, 0};
        if (getloadavg(load, 3) == 3)
            std::printf("Load average now: %.2f %.2f %.2f\n", load[0], load[1], load[2]);
    }

private:
    struct Figure
    {
        double milliseconds = 0;
        bool median = false;
        std::map<std::string, double> counters;
    };
    std::map<std::string, Figure> m_figures;
};

} // namespace bench_aims
