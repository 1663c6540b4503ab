#pragma once
// The console report every benchmark program prints, plus the figures its closing ratios need.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace BenchmarkReport
{
struct Figures
{
    double realTime = 0; // per iteration, in the benchmark's unit
    double cpuTime = 0;
    std::map<std::string, double> counters;
};

// Keeps each benchmark's figures under its name without repetition or aggregate parts
// ("BM_Copy/64/real_time", "BM_Alloc/threads:8"). With repetitions the median counts: on a loaded
// machine one slow repetition would otherwise move a ratio.
class Recorder : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // Null when the benchmark did not run (filtered out, or it failed).
    const Figures* Find(const std::string& name) const;
    double RealTime(const std::string& name) const; // 0 when missing
    double Counter(const std::string& name, const std::string& counter) const; // 0 when missing
    // name's real time over baseline's; 0 when either is missing.
    double Ratio(const std::string& name, const std::string& baseline) const;

private:
    std::map<std::string, Figures> m_Figures;
    std::map<std::string, bool> m_FromMedian;
};

// Prints "<label>: <ratio> (goal at most|at least <limit>: met|missed)"; nothing when ratio <= 0.
void PrintGoal(const char* label, double ratio, double limit, bool atMost);

// The median of `values` (reordered); 0 when empty. Paired benchmarks report the median of their
// iterations' own ratios, which load changing between iterations cannot move.
double Median(std::vector<double>& values);

// One iteration of a paired benchmark: the seconds each side timed.
struct PairedSeconds
{
    double measured = 0;
    double baseline = 0;
};

struct PairedSides
{
    // Each side runs once and returns the seconds it timed itself; `measuredFirst` is the order of
    // the first iteration, which alternates after it.
    PairedSides(std::function<double()> measuredSide, std::function<double()> baselineSide, bool measuredGoesFirst = true)
        : measured(std::move(measuredSide)), baseline(std::move(baselineSide)), measuredFirst(measuredGoesFirst)
    {
    }
    std::function<double()> measured;
    std::function<double()> baseline;
    bool measuredFirst;
    std::function<void()> beforeEach; // untimed, before every iteration's sides (when set)
};

// Runs both sides in every iteration of `state`, in alternating order, so that load coming and
// going on the machine falls on both alike, and hands each iteration's seconds to `record`. A side
// that fails calls state.SkipWithError: the run ends after that iteration, which is not recorded.
void RunPaired(benchmark::State& state, const PairedSides& sides, const std::function<void(const PairedSeconds&)>& record);

// Initialize, refuse unknown arguments, run everything through the recorder. Returns main's exit code.
int Run(int argc, char** argv, Recorder& recorder);
} // namespace BenchmarkReport
