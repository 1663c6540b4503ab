// What the framework's frame benchmarks share: frames as the behaviour manager's Update walk (the
// player loop's script update), the delayed calls a script component's Start needs, and the paired
// run of two sides whose components are switched on in turn.
#pragma once

#include <chrono>
#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Tests/Support/ManualClock.h"

namespace VXBenchmarks
{
// After the engine is up: a script component's Start is a delayed call, whose manager reads the clock.
inline void PrepareDelayedCalls()
{
    EnsureTestTimeManager();
    DelayedCallManager* calls = static_cast<DelayedCallManager*>(Object::Produce(ClassID_DelayedCallManager, 0, kMemBaseObject, kObjectCreateLocked));
    calls->Reset();
    SetManagerPtrInContext(kDelayedCallManager, calls);
    SetTestClock(1.0, 0);
}

// The seconds `frames` script updates take.
inline double TimedFrames(int frames)
{
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    for (int frame = 0; frame < frames; ++frame)
        GetBehaviourManager().Update();
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each iteration runs `frames` updates with select(true), then with select(false) (the order
// alternating); the median of the iterations' measured / baseline ratios.
inline double PairedFramesRatio(benchmark::State& state, const std::function<void(bool measuredSide)>& select, int frames)
{
    std::vector<double> ratios;
    BenchmarkReport::PairedSides sides(
        [&] {
            select(true);
            return TimedFrames(frames);
        },
        [&] {
            select(false);
            return TimedFrames(frames);
        });
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        state.SetIterationTime(seconds.measured);
    });
    return BenchmarkReport::Median(ratios);
}
} // namespace VXBenchmarks
