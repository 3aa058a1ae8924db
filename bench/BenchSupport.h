// What the benchmark programs share: a console reporter that keeps each run's time for the ratios printed after
// the table.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

// Prints the usual table and keeps every run's adjusted real time by benchmark name; a program's reporter prints
// its ratios from those times in Finalize.
class TimeKeepingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

protected:
    std::map<std::string, double> m_times;
};
