// Delayed calls: one pass over 100 due repeating calls while 0, 1,000 or 100,000 calls wait far in
// the future (a pass should cost the same whatever waits), and adding plus cancelling a call
// through the manager's pooled list against inserting and erasing the same record in a multiset on
// the general heap.

#include <benchmark/benchmark.h>

#include <set>

#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/ManualClock.h"

namespace
{
// The benchmarks time the delayed call manager in one long-lived engine, with a single material as
// the target of every call. The first two clear the manager's list on entry and on exit, as it
// outlives them both. The third works on a local multiset of the manager's own record type and
// needs no engine.
const int kDueCalls = 100;
int64_t gRuns = 0;

void CountRun(Object*, void*)
{
    ++gRuns;
}

void Never(Object*, void*) {}

struct Engine
{
    Engine()
    {
        engine = new ScopedEngine();
        // The time manager comes first because the delayed call manager reads the clock.
        EnsureTestTimeManager();
        Object* manager = Object::Produce(ClassID_DelayedCallManager, 0, kMemBaseObject, kObjectCreateLocked);
        manager->Reset();
        SetManagerPtrInContext(kDelayedCallManager, manager);
        target = CreateObjectFromCode<Quarn::Material>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    }
    ScopedEngine* engine;
    Object* target;
};

Engine& GetEngine()
{
    static Engine engine;
    return engine;
}

void BM_PassOverDueCalls(benchmark::State& state)
{
    Engine& engine = GetEngine();
    DelayedCallManager& manager = GetDelayedCallManager();
    manager.ClearAll();
    double now = 0.0;
    SetTestClock(now, 0);
    for (int i = 0; i < kDueCalls; ++i)
        CallDelayed(&CountRun, engine.target, 0.0F, nullptr, 1.0F, nullptr, kDelayedCallAfterUpdate);
    // The clock gains one second per iteration, so calls 1e9 seconds away stay waiting through the
    // run.
    for (int64_t i = 0; i < state.range(0); ++i)
        CallDelayed(&Never, engine.target, 1e9F, nullptr, 0.0F, nullptr, kDelayedCallAfterUpdate);

    for (auto _ : state)
    {
        // The step equals the repeat interval of 1.0, so every pass finds all 100 calls due again.
        now += 1.0;
        SetTestClock(now, int(now));
        manager.Update(kDelayedCallAfterUpdate);
    }
    // Waiting calls are left out of the rate, so the three arguments can be compared directly.
    state.SetItemsProcessed(state.iterations() * kDueCalls);
    benchmark::DoNotOptimize(gRuns);
    manager.ClearAll();
}
BENCHMARK(BM_PassOverDueCalls)->Arg(0)->Arg(1000)->Arg(100000);

void BM_AddAndCancelPooled(benchmark::State& state)
{
    Engine& engine = GetEngine();
    DelayedCallManager& manager = GetDelayedCallManager();
    manager.ClearAll();
    for (int i = 0; i < 1000; ++i)
        CallDelayed(&Never, engine.target, float(i), nullptr, 0.0F, nullptr, kDelayedCallAfterUpdate);
    for (auto _ : state)
    {
        // 500.5 falls between the waiting calls at 500 and 501, in the middle of the time order.
        CallDelayed(&CountRun, engine.target, 500.5F, nullptr, 0.0F, nullptr, kDelayedCallAfterUpdate);
        manager.CancelCallDelayed(engine.target, &CountRun, nullptr, nullptr);
    }
    manager.ClearAll();
}
BENCHMARK(BM_AddAndCancelPooled);

struct ByTime
{
    bool operator()(const DelayedCallManager::Callback& a, const DelayedCallManager::Callback& b) const { return a.time < b.time; }
};

void BM_AddAndEraseHeapMultiset(benchmark::State& state)
{
    std::multiset<DelayedCallManager::Callback, ByTime> calls;
    DelayedCallManager::Callback record{};
    for (int i = 0; i < 1000; ++i)
    {
        record.time = float(i);
        calls.insert(record);
    }
    record.time = 500.5F;
    // Set after the fill, so only the record inserted in the loop carries CountRun and the walk
    // erases just that one.
    record.call = &CountRun;
    for (auto _ : state)
    {
        auto added = calls.insert(record);
        // The manager's cancel walks the whole list to find the object's calls.
        for (auto i = calls.begin(); i != calls.end();)
        {
            // Stepping on before the erase keeps i valid, as a multiset's erase invalidates only
            // the erased element's iterator.
            auto current = i++;
            if (current->call == &CountRun)
                calls.erase(current);
        }
        benchmark::DoNotOptimize(added);
    }
}
BENCHMARK(BM_AddAndEraseHeapMultiset);
}
