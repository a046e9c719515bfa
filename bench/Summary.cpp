/*
 * Collects one row per benchmark case as Google Benchmark reports its runs, then prints filtered
 * tables of those rows as ratios against baseline rows. PrintSummary reads only the stored rows,
 * so it has to run after RunSpecifiedBenchmarks has fed ReportRuns. If either baseline name is
 * missing, the table is skipped entirely.
 */
#include "Summary.h"

#include <algorithm>
#include <cstdio>

namespace {

// -1 marks a counter the run never set, which matches the defaults in TRow.
double Counter(const benchmark::BenchmarkReporter::Run& R, const char* Name)
{
    const auto it = R.counters.find(Name);
    return it == R.counters.end() ? -1 : it->second.value;
}

}  // namespace

void TSummaryReporter::ReportRuns(const std::vector<Run>& Runs)
{
    ConsoleReporter::ReportRuns(Runs);
    for (const Run& r : Runs) {
        // With repetitions, the median stands for the case.
        const bool median = r.run_type == Run::RT_Aggregate && r.aggregate_name == "median";
        if (r.error_occurred || (r.run_type != Run::RT_Iteration && !median))
            continue;
        // The adjusted time is in the run's own unit, and dividing by the unit's multiplier gives
        // seconds. For example, 250 in kMicrosecond becomes 0.00025 s, which is stored back as 250
        // us.
        const double seconds =
            r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit);
        TRow row{r.run_name.str(), seconds * 1e6, Counter(r, "read_B"), Counter(r, "peak_B")};
        const auto known = std::find_if(FRows.begin(), FRows.end(),
                                        [&](const TRow& k) { return k.Name == row.Name; });
        // The first run of a name is kept. A later median of the same name replaces it, so with
        // repetitions the table shows the median instead of the first repetition.
        if (known == FRows.end())
            FRows.push_back(row);
        else if (median)
            *known = row;
    }
}

void TSummaryReporter::PrintSummary(const std::string& TimeBaseline,
                                    const std::string& PeakBaseline,
                                    const std::vector<std::string>& Prefixes) const
{
    const auto named = [&](const std::string& Name) {
        return std::find_if(FRows.begin(), FRows.end(),
                            [&](const TRow& r) { return r.Name == Name; });
    };
    const auto time = named(TimeBaseline);
    const auto peak = named(PeakBaseline);
    if (time == FRows.end() || peak == FRows.end())
        return;
    std::printf("\n%-48s %12s %8s %12s %14s %8s\n", "case", "time (us)", "x time", "read (B)",
                "peak heap (B)", "x peak");
    for (const TRow& r : FRows) {
        // rfind(p, 0) == 0 is true only when the name begins with p; for example, "BM_Hostile/"
        // matches every BM_Hostile case.
        if (std::none_of(Prefixes.begin(), Prefixes.end(),
                         [&](const std::string& p) { return r.Name.rfind(p, 0) == 0; }))
            continue;
        std::printf("%-48s %12.1f %8.2f %12.0f %14.0f %8.2f\n", r.Name.c_str(), r.Microseconds,
                    r.Microseconds / time->Microseconds, r.ReadBytes, r.PeakBytes,
                    r.PeakBytes / peak->PeakBytes);
    }
}
