// Evaluating a 16-key curve 1,000,000 times through the segment cache against the uncached
// path (wrap, search and Hermite form every time), for times that advance steadily (the
// animation case) and for times in random order.

#include <benchmark/benchmark.h>
#include <random>
#include <vector>
#include "Tests/Support/CurveScenarios.h"

namespace
{
// Measures curve evaluation over a prepared list of times, once with Evaluate and once with
// EvaluateWithoutCache. Each benchmark picks a time order and hands it to one of the two loops,
// which build the same sixteen-key curve and sum the results. One benchmark iteration is a full
// pass over the list, so the reported time covers a million evaluations.
const int kEvaluations = 1000000;

std::vector<float> SweepTimes()
{
    std::vector<float> times(kEvaluations);
    // Steps evenly from 0 towards 15 without reaching it: index 500000 gives 7.5 and the last
    // gives 14.999985.
    for (int i = 0; i < kEvaluations; ++i)
        times[size_t(i)] = 15.0f * float(i) / float(kEvaluations);
    return times;
}

std::vector<float> RandomTimes()
{
    // The fixed seed gives the cached and uncached runs the same random order.
    std::mt19937 rng(121);
    std::uniform_real_distribution<float> time(0.0f, 15.0f);
    std::vector<float> times(kEvaluations);
    for (float& t : times)
        t = time(rng);
    return times;
}

void EvaluateCached(benchmark::State& state, const std::vector<float>& times)
{
    // The curve outlives the iterations, so what it cached at the end of one pass is still there
    // when the next begins.
    AnimationCurve curve = CurveScenarios::MakeSixteenKeyCurve();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (float t : times)
            sum += curve.Evaluate(t);
        // Using the sum keeps the compiler from dropping the evaluations as dead code.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEvaluations);
}

void EvaluateUncached(benchmark::State& state, const std::vector<float>& times)
{
    AnimationCurve curve = CurveScenarios::MakeSixteenKeyCurve();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (float t : times)
        {
            float value;
            curve.EvaluateWithoutCache(t, value);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kEvaluations);
}

void BM_AnimationCurve16_Sweep_Cached(benchmark::State& state)
{
    // The list is built before the callee's timing loop starts and lives until the call returns.
    EvaluateCached(state, SweepTimes());
}

void BM_AnimationCurve16_Sweep_Uncached(benchmark::State& state)
{
    EvaluateUncached(state, SweepTimes());
}

void BM_AnimationCurve16_Random_Cached(benchmark::State& state)
{
    EvaluateCached(state, RandomTimes());
}

void BM_AnimationCurve16_Random_Uncached(benchmark::State& state)
{
    EvaluateUncached(state, RandomTimes());
}
} // namespace

BENCHMARK(BM_AnimationCurve16_Sweep_Cached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimationCurve16_Sweep_Uncached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimationCurve16_Random_Cached)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnimationCurve16_Random_Uncached)->Unit(benchmark::kMillisecond);
