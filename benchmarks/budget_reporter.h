#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

// The console table as usual, keeping the time of each benchmark: the median of its
// repetitions, or its one run. After the run, line() prints a figure beside its aim in the form
// scripts/bench gathers into its closing table.
class BudgetReporter : public benchmark::ConsoleReporter
{
public:
    BudgetReporter()
        : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Color : OO_None)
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
            }
        }
    }

    // Nothing for a benchmark that did not run or ended in an error.
    void line(const char *benchmarkName, const char *what, double budget) const
    {
        const auto found = m_figures.find(benchmarkName);
        if (found == m_figures.end())
            return;
        std::printf("%-40s %9.1f ms  (aim: under %.0f ms)\n", what, found->second.milliseconds,
                    budget);
    }

private:
    struct Figure
    {
        double milliseconds = 0;
        bool median = false;
    };
    std::map<std::string, Figure> m_figures;
};
