// `behaviour.enabled` and `GetComponent<Transform>()` from scripts on 1,000 script components against
// the same engine calls made in C++ on the same objects, paired in every iteration: the script side
// adds the script member's call, the slot's jump to the binding and the binding's receiver resolution
// (the proxy's two words). Each "x_engine" is the median of the iterations' ratios of the script
// side's time over the C++ loop's; for `enabled` the same iterations time the floors of that data
// flow: the proxy's words read in C++ without a call ("floor_x_engine") and with the two calls the
// flow makes, in plain C++ ("calls_floor_x_engine"). No allocation or name lookup may happen per call.
//
// The script-heavy frame: the behaviour manager's Update over 1,000 scripts that read
// transform.position, add a Vector3 and write it back, against a manager of the same class over
// 1,000 native behaviours doing the same through Transform.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingGetComponent.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"
namespace
{
const int kComponents = 1000;

class Reader : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Reader, QuarnEngine::MonoBehaviour)
};

const QuarnEngine::Vector3 kStep(0.001f, 0.0f, 0.0f);

// Moves its transform a little every frame.
class Drifter : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Drifter, QuarnEngine::MonoBehaviour)
public:
    void Update()
    {
        Oxbind::Ref<QuarnEngine::Transform> t = get_transform();
        t->set_position(t->get_position() + kStep);
    }
};
} // namespace

OXBIND_DEFINE_CLASS(, Reader)
void Reader::Bind(Oxbind::ClassBuilder<Reader>&)
{
}

OXBIND_DEFINE_CLASS(, Drifter)
void Drifter::Bind(Oxbind::ClassBuilder<Drifter>& c)
{
    c.Method("Update", &Drifter::Update, Oxbind::Access::Private);
}

namespace
{
struct Scene
{
    Scene() : behaviours(BuildScriptedGameObjects(Reader::StaticClass(), kComponents))
    {
        for (MonoBehaviour* behaviour : behaviours)
            scripts.push_back(reinterpret_cast<Reader*>(behaviour->GetInstance()));
        transformType = Oxbind::TypeOf<QuarnEngine::Transform>().GetObject();
    }
    std::vector<MonoBehaviour*> behaviours;
    // Kept alive by their components' handles.
    std::vector<Reader*> scripts;
    System::Object* transformType = nullptr;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// A side timed beside the script side and the C++ loop, reported as the median ratio of its time
// over the C++ loop's under its counter name.
struct Floor
{
    const char* counter;
    std::function<void()> run;
};

// The sides in every iteration, in rotating order: the script side, the C++ loop and the floors.
// "x_engine" is the median of the iterations' ratios of the script side's time over the C++ loop's.
void Paired(benchmark::State& state, std::function<void()> script, std::function<void()> engine,
            std::vector<Floor> floors = {})
{
    std::vector<const std::function<void()>*> sides = {&script, &engine};
    for (const Floor& floor : floors)
        sides.push_back(&floor.run);
    const size_t count = sides.size();
    std::vector<std::vector<double>> ratios(count);
    for (std::vector<double>& sideRatios : ratios)
        sideRatios.reserve(size_t(state.max_iterations));
    std::vector<double> seconds(count);
    uint64_t allocations = 0;
    size_t first = 0;
    for (auto _ : state)
    {
        for (size_t k = 0; k < count; ++k)
        {
            const size_t side = (first + k) % count;
            const uint64_t before = GetThreadHeapAllocationCount();
            const Clock::time_point start = Clock::now();
            (*sides[side])();
            const Clock::time_point end = Clock::now();
            seconds[side] = Seconds(start, end);
            if (side == 0)
                allocations += GetThreadHeapAllocationCount() - before;
        }
        first = (first + 1) % count;
        for (size_t side = 0; side < count; ++side)
            if (side != 1)
                ratios[side].push_back(seconds[side] / seconds[1]);
        state.SetIterationTime(seconds[0]);
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
    state.counters["x_engine"] = BenchmarkReport::Median(ratios[0]);
    for (size_t i = 0; i < floors.size(); ++i)
        state.counters[floors[i].counter] = BenchmarkReport::Median(ratios[2 + i]);
    state.counters["heap_allocations_per_call"] = double(allocations) / (double(state.iterations()) * kComponents);
    state.counters["goal"] = 2.0;
}

// The bridge's data flow in plain C++: the script member (a call), the slot (a pointer loaded, then
// called) and the binding reading the proxy's two words (an id of 0 is no object, the cached pointer
// is the object).
[[gnu::noinline]] bool PlainBinding(ScriptingObject* proxy)
{
    const Scripting::ProxyWords& words = Scripting::ProxyWordsOf(proxy);
    if (words.instanceID != 0 && words.cachedPtr != nullptr) [[likely]]
        return static_cast<MonoBehaviour*>(words.cachedPtr)->GetEnabled();
    return false;
}
std::atomic<bool (*)(ScriptingObject*)> gPlainSlot{&PlainBinding};
[[gnu::noinline]] bool PlainMember(Reader* script)
{
    return gPlainSlot.load(std::memory_order_relaxed)(reinterpret_cast<ScriptingObject*>(script));
}

void BM_EnabledFromScripts(benchmark::State& state)
{
    Scene& scene = TheScene();
    int sum = 0;
    Paired(
        state,
        [&] {
            for (Reader* script : scene.scripts)
                sum += script->get_enabled();
            benchmark::DoNotOptimize(sum);
        },
        [&] {
            for (MonoBehaviour* behaviour : scene.behaviours)
                sum += behaviour->GetEnabled();
            benchmark::DoNotOptimize(sum);
        },
        {
            // The proxy's words read in C++ without a call, then the flag.
            {"floor_x_engine",
             [&] {
                 for (Reader* script : scene.scripts)
                 {
                     const Scripting::ProxyWords& words = Scripting::ProxyWordsOf(reinterpret_cast<ScriptingObject*>(script));
                     if (words.instanceID != 0 && words.cachedPtr != nullptr)
                         sum += static_cast<MonoBehaviour*>(words.cachedPtr)->GetEnabled();
                 }
                 benchmark::DoNotOptimize(sum);
             }},
            // The same with the two calls of the data flow.
            {"calls_floor_x_engine",
             [&] {
                 for (Reader* script : scene.scripts)
                     sum += PlainMember(script);
                 benchmark::DoNotOptimize(sum);
             }},
        });
}
BENCHMARK(BM_EnabledFromScripts)->UseManualTime()->Iterations(2000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_GetComponentFromScripts(benchmark::State& state)
{
    Scene& scene = TheScene();
    Paired(
        state,
        [&] {
            for (Reader* script : scene.scripts)
                benchmark::DoNotOptimize(script->GetComponent<QuarnEngine::Transform>().GetObject());
        },
        [&] {
            for (MonoBehaviour* behaviour : scene.behaviours)
                benchmark::DoNotOptimize(ScriptingGetComponentOfType(behaviour->GetGameObject(), scene.transformType, true));
        });
}
BENCHMARK(BM_GetComponentFromScripts)->UseManualTime()->Iterations(500)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
} // namespace

namespace
{
// The native behaviours' Update, as the manager calls it for the owner of a node.
void NativeDrift(Behaviour& behaviour)
{
    Transform& t = behaviour.GetGameObject().GetComponentTransform();
    t.SetPosition(t.GetPosition() + Vector3f(0.001f, 0.0f, 0.0f));
}

struct FrameScene
{
    FrameScene()
    {
        BuildScriptedGameObjects(Drifter::StaticClass(), kComponents);
        for (int i = 0; i < kComponents; ++i)
        {
            Quarn::GameObject& native = NewGameObject("NativeDrifter");
            // A behaviour class of no update list of its own in the test catalogue.
            std::string error;
            Behaviour* behaviour = static_cast<Behaviour*>(AddComponent(native, ClassID_ConstantForce, nullptr, &error));
            if (behaviour == nullptr)
            {
                std::fprintf(stderr, "native behaviour: %s\n", error.c_str());
                std::abort();
            }
            nodes.push_back(std::make_unique<BehaviourManagerNode>(behaviour, &NativeDrift));
            natives.AddBehaviour(*nodes.back(), 0);
        }
    }
    BehaviourManager natives;
    std::vector<std::unique_ptr<BehaviourManagerNode>> nodes;
};

void BM_ScriptHeavyFrame(benchmark::State& state)
{
    static FrameScene* scene = new FrameScene();
    Paired(state, [] { GetBehaviourManager().Update(); }, [] { scene->natives.Update(); });
}
BENCHMARK(BM_ScriptHeavyFrame)->UseManualTime()->Iterations(2000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    BenchmarkReport::PrintGoal("behaviour.enabled from scripts / the same engine call in C++",
                               recorder.Counter("BM_EnabledFromScripts/manual_time", "x_engine"), 2, true);
    std::printf("behaviour.enabled through the proxy's words in C++, no call / the same engine call in C++ (the data flow's floor, "
                "information): %.3g\n",
                recorder.Counter("BM_EnabledFromScripts/manual_time", "floor_x_engine"));
    std::printf("behaviour.enabled through a member call, a loaded pointer's call and the proxy's words in plain C++ / the same "
                "engine call in C++ (the data flow's floor with its calls, information): %.3g\n",
                recorder.Counter("BM_EnabledFromScripts/manual_time", "calls_floor_x_engine"));
    BenchmarkReport::PrintGoal("GetComponent<Transform>() from scripts / the same engine search in C++",
                               recorder.Counter("BM_GetComponentFromScripts/manual_time", "x_engine"), 2, true);
    BenchmarkReport::PrintGoal("frame of 1,000 scripts moving their transforms / 1,000 native behaviours doing the same",
                               recorder.Counter("BM_ScriptHeavyFrame/manual_time", "x_engine"), 2, true);
    benchmark::Shutdown();
    return code;
}
