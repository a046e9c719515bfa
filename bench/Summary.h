#pragma once
// The console report of Google Benchmark, followed by short tables of cases'
// time and peak heap against a baseline case, with their bytes read.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

class TSummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& Runs) override;

    // Rows for the cases whose names begin with one of Prefixes; ratios of
    // time against the case named TimeBaseline and of peak heap against the
    // one named PeakBaseline.
    void PrintSummary(const std::string& TimeBaseline, const std::string& PeakBaseline,
                      const std::vector<std::string>& Prefixes) const;

private:
    struct TRow {
        std::string Name;
        double Microseconds = 0;
        double ReadBytes = -1;
        double PeakBytes = -1;
    };
    std::vector<TRow> FRows;
};
