#pragma once
// What the animation-core benchmarks share: a side timed by the steady clock, and a paired run of a
// measured side against its plain loop that reports the median ratio and both sides' times per
// evaluation.
#include <chrono>
#include <functional>
#include <random>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/kinetra/math/Quaternion.h"

namespace kinetra_bench
{
inline double SecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A unit rotation within about 90° of the identity.
inline math::float4 RandomRotation(std::mt19937& random)
{
    std::uniform_real_distribution<float> lane(-1.0f, 1.0f);
    const math::float4 q(lane(random), lane(random), lane(random), 1.5f + lane(random));
    return math::quatNormalize(q);
}

// Each side runs `evaluations` evaluations per iteration.
inline void RunAgainstPlain(benchmark::State& state, const std::function<void()>& measured, const std::function<void()>& plain, const char* counter,
                            int evaluations)
{
    std::vector<double> ratios, measuredNs, plainNs;
    BenchmarkReport::RunPaired(state, {[&] { return SecondsOf(measured); }, [&] { return SecondsOf(plain); }},
                               [&](const BenchmarkReport::PairedSeconds& seconds) {
                                   ratios.push_back(seconds.measured / seconds.baseline);
                                   measuredNs.push_back(seconds.measured * 1e9 / evaluations);
                                   plainNs.push_back(seconds.baseline * 1e9 / evaluations);
                                   state.SetIterationTime(seconds.measured / evaluations);
                               });
    state.counters[counter] = BenchmarkReport::Median(ratios);
    state.counters["measured_ns"] = BenchmarkReport::Median(measuredNs);
    state.counters["baseline_ns"] = BenchmarkReport::Median(plainNs);
}

// The closing lines of each benchmark file, printed by the program's main.
void PrintValueArrayGoals(const BenchmarkReport::Recorder& recorder);
void PrintPoseGoals(const BenchmarkReport::Recorder& recorder);
} // namespace kinetra_bench
