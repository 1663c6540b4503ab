/*
 * Drives a benchmark program, keeps its figures for the ratios printed after the table, and times
 * two workloads against each other. Run hands the recorder to the library, which calls ReportRuns
 * as results arrive; the lookups read what that stored, so before Run they give null or zero.
 * RunPaired works inside a single benchmark and passes each iteration's seconds to a callback,
 * whose collected values the caller can reduce with Median.
 */
#include "Benchmarks/Support/BenchmarkReport.h"

#include <algorithm>
#include <cstdio>

namespace BenchmarkReport
{
namespace
{
std::string KeyOf(const benchmark::BenchmarkReporter::Run& run)
{
    std::string key = run.run_name.function_name;
    // Iteration and repetition parts are left out, so BM_X/iterations:20/repeats:3/manual_time is
    // filed as BM_X/manual_time.
    for (const std::string* part : {&run.run_name.args, &run.run_name.time_type, &run.run_name.threads})
        if (!part->empty())
            key += "/" + *part;
    return key;
}
} // namespace

double Median(std::vector<double>& values)
{
    if (values.empty())
        return 0.0;
    // Only the middle position needs its sorted value, so a partial sort is enough. An even count
    // takes the upper middle: 4, 1, 3, 2 gives 3.
    std::nth_element(values.begin(), values.begin() + ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

void RunPaired(benchmark::State& state, const PairedSides& sides, const std::function<void(const PairedSeconds&)>& record)
{
    bool measuredFirst = sides.measuredFirst;
    for (auto _ : state)
    {
        if (sides.beforeEach)
            sides.beforeEach();
        PairedSeconds seconds;
        for (int side = 0; side < 2; ++side)
        {
            // True makes side 0 the measured one and side 1 the baseline; false swaps them.
            if ((side == 0) == measuredFirst)
                seconds.measured = sides.measured();
            else
                seconds.baseline = sides.baseline();
        }
        if (state.error_occurred())
            break;
        measuredFirst = !measuredFirst;
        record(seconds);
    }
}

void Recorder::ReportRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs)
    {
        if (run.error_occurred)
            continue;
        const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
        const std::string key = KeyOf(run);
        // Plain runs overwrite each other until a median arrives; after that the key takes only
        // medians. Other aggregates, such as the mean, never get in.
        if (!median && (run.run_type != Run::RT_Iteration || m_FromMedian[key]))
            continue;
        Figures& figures = m_Figures[key];
        figures.realTime = run.GetAdjustedRealTime();
        figures.cpuTime = run.GetAdjustedCPUTime();
        figures.counters.clear();
        for (const auto& [name, counter] : run.counters)
            figures.counters[name] = counter.value;
        if (median)
            m_FromMedian[key] = true;
    }
    ConsoleReporter::ReportRuns(runs);
}

const Figures* Recorder::Find(const std::string& name) const
{
    auto found = m_Figures.find(name);
    return found == m_Figures.end() ? nullptr : &found->second;
}

double Recorder::RealTime(const std::string& name) const
{
    const Figures* figures = Find(name);
    return figures ? figures->realTime : 0;
}

double Recorder::Counter(const std::string& name, const std::string& counter) const
{
    const Figures* figures = Find(name);
    if (!figures)
        return 0;
    auto found = figures->counters.find(counter);
    return found == figures->counters.end() ? 0 : found->second;
}

double Recorder::Ratio(const std::string& name, const std::string& baseline) const
{
    const double a = RealTime(name), b = RealTime(baseline);
    // Times are in each benchmark's own unit, so both must be registered with the same one.
    return a > 0 && b > 0 ? a / b : 0;
}

void PrintGoal(const char* label, double ratio, double limit, bool atMost)
{
    if (ratio <= 0)
        return;
    const bool met = atMost ? ratio <= limit : ratio >= limit;
    std::printf("%s: %.3g (goal %s %g: %s)\n", label, ratio, atMost ? "at most" : "at least", limit, met ? "met" : "missed");
}

int Run(int argc, char** argv, Recorder& recorder)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    std::fflush(stdout);
    return 0;
}
} // namespace BenchmarkReport
