// `behaviour.enabled` and `GetComponent<Transform>()` from scripts on 1,000 script components against
// the same engine calls made in C++ on the same objects, paired in every iteration: the script side
// adds the slot's indirect call and the binding's receiver resolution (a cached-pointer read). Each
// "x_engine" is the median of the iterations' ratios of the script side's time over the C++ loop's;
// no allocation or name lookup may happen per call.
//
// The script-heavy frame: the behaviour manager's Update over 1,000 scripts that read
// transform.position, add a Vector3 and write it back, against a manager of the same class over
// 1,000 native behaviours doing the same through Transform.

#include <chrono>
#include <memory>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingGetComponent.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineBootstrap.h"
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
    Scene()
    {
        EngineBootstrapOptions options;
        options.classIDs = AllCatalogueClassIDs();
        EnsureProcessEngine(options);
        CreateScriptAsset(Reader::StaticClass());
        for (int i = 0; i < kComponents; ++i)
        {
            Quarn::GameObject& go = NewGameObject("Reader");
            MonoBehaviour* behaviour = static_cast<MonoBehaviour*>(AddComponent(go, ClassID_MonoBehaviour, Reader::StaticClass()));
            behaviours.push_back(behaviour);
            scripts.push_back(reinterpret_cast<Reader*>(behaviour->GetInstance()));
        }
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

// Script side and C++ loop in every iteration, in alternating order.
template<class ScriptSide, class EngineSide>
void Paired(benchmark::State& state, ScriptSide script, EngineSide engine)
{
    std::vector<double> ratios;
    ratios.reserve(size_t(state.max_iterations));
    uint64_t allocations = 0;
    bool scriptFirst = true;
    for (auto _ : state)
    {
        double scriptSeconds = 0, engineSeconds = 0;
        for (int side = 0; side < 2; ++side)
        {
            const bool runScript = (side == 0) == scriptFirst;
            const uint64_t before = GetThreadHeapAllocationCount();
            const Clock::time_point start = Clock::now();
            runScript ? script() : engine();
            const Clock::time_point end = Clock::now();
            if (runScript)
            {
                scriptSeconds = Seconds(start, end);
                allocations += GetThreadHeapAllocationCount() - before;
            }
            else
                engineSeconds = Seconds(start, end);
        }
        scriptFirst = !scriptFirst;
        ratios.push_back(scriptSeconds / engineSeconds);
        state.SetIterationTime(scriptSeconds);
    }
    state.SetItemsProcessed(state.iterations() * kComponents);
    state.counters["x_engine"] = BenchmarkReport::Median(ratios);
    state.counters["heap_allocations_per_call"] = double(allocations) / (double(state.iterations()) * kComponents);
    state.counters["goal"] = 2.0;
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
        TheScene();
        CreateScriptAsset(Drifter::StaticClass());
        for (int i = 0; i < kComponents; ++i)
        {
            Quarn::GameObject& scripted = NewGameObject("Drifter");
            AddComponent(scripted, ClassID_MonoBehaviour, Drifter::StaticClass());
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
    BenchmarkReport::PrintGoal("GetComponent<Transform>() from scripts / the same engine search in C++",
                               recorder.Counter("BM_GetComponentFromScripts/manual_time", "x_engine"), 2, true);
    BenchmarkReport::PrintGoal("frame of 1,000 scripts moving their transforms / 1,000 native behaviours doing the same",
                               recorder.Counter("BM_ScriptHeavyFrame/manual_time", "x_engine"), 2, true);
    benchmark::Shutdown();
    return code;
}
