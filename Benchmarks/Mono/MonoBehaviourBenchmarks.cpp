// Update on 10,000 script components through the bridge (behaviour manager, the component's
// Update, method-table slot 0, the invoker) against a direct C++ virtual call of the same script
// objects' Update in the same run: "x_direct" against the loop as the compiler makes it (the body
// inlined), "x_virtual" against a real virtual call per object; each the bridge's time over the
// baseline's, the median of the iterations' ratios.
// Then one frame's resumption of 10,000 coroutines that yield null against the same 10,000 Update
// calls through the bridge in the same iterations; "x_update" is the median of the iterations' ratios
// of the coroutines' time over the updates'.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Coroutine.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Tests/Support/PendingEngineClasses.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/TestScripting.h"

namespace
{
const int kComponents = 10000;

class Ticker : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Ticker, QuarnEngine::MonoBehaviour)
public:
    virtual void Update() { ++ticks; }
    int32_t ticks = 0;
};

class Looper : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Looper, QuarnEngine::MonoBehaviour)
public:
    Oxbind::Ref<System::Collections::IEnumerator> Loop()
    {
        for (;;)
        {
            ++steps;
            co_yield nullptr;
        }
    }
    int32_t steps = 0;
};
} // namespace

OXBIND_DEFINE_CLASS(, Ticker)
void Ticker::Bind(Oxbind::ClassBuilder<Ticker>& c)
{
    c.Virtual("Update", &Ticker::Update, Oxbind::Access::Private);
    c.Field("ticks", &Ticker::ticks);
}

OXBIND_DEFINE_CLASS(, Looper)
void Looper::Bind(Oxbind::ClassBuilder<Looper>& c)
{
    c.Method("Loop", &Looper::Loop);
    c.Field("steps", &Looper::steps);
}

namespace
{
struct Scene
{
    Scene()
    {
        for (MonoBehaviour* behaviour : BuildScriptedGameObjects(Ticker::StaticClass(), kComponents))
            scripts.push_back(reinterpret_cast<Ticker*>(behaviour->GetInstance()));
        // The first walk runs the start steps and takes the new members in.
        GetBehaviourManager().Update();

        EnsureTestTimeManager();
        DelayedCallManager* calls =
            static_cast<DelayedCallManager*>(Object::Produce(ClassID_DelayedCallManager, 0, kMemBaseObject, kObjectCreateLocked));
        calls->Reset();
        SetManagerPtrInContext(kDelayedCallManager, calls);
        SetTestClock(1.0, 0);
        for (MonoBehaviour* behaviour : BuildScriptedGameObjects(Looper::StaticClass(), kComponents))
            behaviour->StartCoroutine("Loop", nullptr);
    }
    // Kept alive by their components' handles.
    std::vector<Ticker*> scripts;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// The compiler sees Ticker's one override and turns `script->Update()` above into the inlined body;
// this loop keeps a real virtual call per object.
__attribute__((noinline, optimize("no-devirtualize"))) void CallUpdateVirtually(const std::vector<Ticker*>& scripts)
{
    for (Ticker* script : scripts)
        script->Update();
}

// The bridge and one baseline in every iteration, the baselines taking turns, so that each runs
// right after the bridge as the other does; a ratio is the median of the iterations' own ratios, so
// load changing between iterations cannot move it. "x_direct" is against the loop the compiler
// inlines, "x_virtual" against real virtual calls.
void BM_UpdateThroughTheBridge(benchmark::State& state)
{
    Scene& scene = TheScene();
    using Clock = std::chrono::steady_clock;
    std::vector<double> direct, virtually;
    direct.reserve(size_t(state.max_iterations));
    virtually.reserve(size_t(state.max_iterations));
    uint64_t allocations = 0;
    bool inlined = true;
    for (auto _ : state)
    {
        const uint64_t allocationsBefore = GetThreadHeapAllocationCount();
        Clock::time_point start = Clock::now();
        GetBehaviourManager().Update();
        Clock::time_point middle = Clock::now();
        allocations += GetThreadHeapAllocationCount() - allocationsBefore;
        if (inlined)
            for (Ticker* script : scene.scripts)
                script->Update();
        else
            CallUpdateVirtually(scene.scripts);
        benchmark::ClobberMemory();
        Clock::time_point end = Clock::now();
        const double bridge = std::chrono::duration<double>(middle - start).count();
        (inlined ? direct : virtually).push_back(bridge / std::chrono::duration<double>(end - middle).count());
        inlined = !inlined;
        state.SetIterationTime(bridge);
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
    state.counters["x_direct"] = BenchmarkReport::Median(direct);
    state.counters["x_virtual"] = BenchmarkReport::Median(virtually);
    state.counters["heap_allocations_per_call"] = double(allocations) / (double(state.iterations()) * kComponents);
    state.counters["goal"] = 3.0;
}
BENCHMARK(BM_UpdateThroughTheBridge)->UseManualTime()->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
void BM_ResumeCoroutinesAgainstUpdates(benchmark::State& state)
{
    TheScene();
    using Clock = std::chrono::steady_clock;
    std::vector<double> ratios;
    ratios.reserve(size_t(state.max_iterations));
    // The clock only goes forward, across repetitions too.
    static int frame = 0;
    for (auto _ : state)
    {
        ++frame;
        SetTestClock(1.0 + frame, frame);
        Clock::time_point start = Clock::now();
        GetDelayedCallManager().Update(kDelayedCallAfterUpdate);
        Clock::time_point middle = Clock::now();
        GetBehaviourManager().Update();
        Clock::time_point end = Clock::now();
        const double coroutines = std::chrono::duration<double>(middle - start).count();
        ratios.push_back(coroutines / std::chrono::duration<double>(end - middle).count());
        state.SetIterationTime(coroutines);
    }
    if (GetDelayedCallManager().GetCallCount() != size_t(kComponents))
        state.SkipWithError("a coroutine stopped resuming");
    state.SetItemsProcessed(state.iterations() * kComponents);
    // The median of the iterations' own ratios: load changing between iterations cannot move it.
    state.counters["x_update"] = BenchmarkReport::Median(ratios);
    state.counters["goal"] = 5.0;
}
BENCHMARK(BM_ResumeCoroutinesAgainstUpdates)->UseManualTime()->Iterations(100)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    const char* const bridge = "BM_UpdateThroughTheBridge/manual_time";
    if (recorder.Find(bridge) != nullptr)
    {
        // Judged against a real virtual call per object, the call the bridge stands in for.
        BenchmarkReport::PrintGoal("Update through the bridge / direct virtual call", recorder.Counter(bridge, "x_virtual"), 3, true);
        std::printf("Update through the bridge / inlined loop with no call (information): %.3g\n", recorder.Counter(bridge, "x_direct"));
    }
    BenchmarkReport::PrintGoal("Coroutine resumption / Update through the bridge",
                               recorder.Counter("BM_ResumeCoroutinesAgainstUpdates/manual_time", "x_update"), 5, true);
    benchmark::Shutdown();
    return code;
}
