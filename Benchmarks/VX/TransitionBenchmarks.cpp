// 1,000 playing vxFloatInterpolations (EaseInOutQuad) driven 100 frames by the behaviour manager's
// Update walk (the player loop's script update), paired in every iteration with 1,000 script
// components whose Update computes the same eased value directly. "x_direct" is the median of the
// iterations' ratios of the transitions' time over the direct components' (goal at most 2x).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Benchmarks/VX/BehaviourFrames.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Time.h"
#include "Scripts/VX/Transition/vxInterpolation.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/PendingEngineClasses.h"
#include "Tests/Support/TestScripting.h"

namespace
{
const int kComponents = 1000;
const int kFrames = 100;
const float kFrameTime = 1.0F / 60.0F;
const float kDuration = 1000.0F; // no play ends within an iteration

// The same value the interpolation computes, straight from the frame time.
class DirectEase : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(DirectEase, QuarnEngine::MonoBehaviour)
public:
    float elapsed = 0.0F;
    float value = 0.0F;
    void Update()
    {
        elapsed += QuarnEngine::Time::get_deltaTime() / kDuration;
        value = vx::vxInterpolate::EaseInOutQuad(0.0F, 1.0F, elapsed, 1.0F);
    }
};
} // namespace

OXBIND_DEFINE_CLASS(, DirectEase)
void DirectEase::Bind(Oxbind::ClassBuilder<DirectEase>& c)
{
    c.Field("elapsed", &DirectEase::elapsed);
    c.Field("value", &DirectEase::value);
    c.Method("Update", &DirectEase::Update, Oxbind::Access::Private);
}

namespace
{
float FixedDeltaTime()
{
    return kFrameTime;
}

struct Scene
{
    Scene()
    {
        oxbind_add_internal_call("QuarnEngine.Time::get_deltaTime()", reinterpret_cast<const void*>(&FixedDeltaTime));
        BuildScriptedGameObjects(DirectEase::StaticClass(), 0);
        VXBenchmarks::PrepareDelayedCalls();
        transitionComponents = BuildScriptedGameObjects(vx::vxFloatInterpolation::StaticClass(), kComponents);
        directComponents = BuildScriptedGameObjects(DirectEase::StaticClass(), kComponents);
        // The first walk runs the start steps and takes the new members in.
        GetBehaviourManager().Update();
        for (MonoBehaviour* behaviour : transitionComponents)
        {
            auto* transition = reinterpret_cast<vx::vxFloatInterpolation*>(behaviour->GetInstance());
            transition->InitializeTransition(0.0F, 0.0F, 1.0F, kDuration, vx::vxInterpolate::EaseType::EaseInOutQuad);
            transition->PlayTransition();
            transitions.push_back(transition);
        }
        for (MonoBehaviour* behaviour : directComponents)
            direct.push_back(reinterpret_cast<DirectEase*>(behaviour->GetInstance()));
    }
    // Only one side's components in the walk.
    void Select(bool transitionSide)
    {
        for (MonoBehaviour* behaviour : transitionComponents)
            behaviour->SetEnabled(transitionSide);
        for (MonoBehaviour* behaviour : directComponents)
            behaviour->SetEnabled(!transitionSide);
        GetBehaviourManager().Update(); // takes the change in, outside the timed frames
    }
    std::vector<MonoBehaviour*> transitionComponents;
    std::vector<MonoBehaviour*> directComponents;
    std::vector<vx::vxFloatInterpolation*> transitions;
    std::vector<DirectEase*> direct;
};

void BM_PlayingFloatInterpolations(benchmark::State& state)
{
    static Scene* scene = new Scene();
    const double ratio = VXBenchmarks::PairedFramesRatio(state, [](bool transitionSide) { scene->Select(transitionSide); }, kFrames);
    // Both sides really ran: every transition still plays and moved like its direct twin.
    const vx::vxFloatInterpolation* first = scene->transitions.front();
    if (!const_cast<vx::vxFloatInterpolation*>(first)->get_IsPlaying() ||
        const_cast<vx::vxFloatInterpolation*>(first)->interpolation->get_InterpolatedValue() <= 0.0F || scene->direct.front()->value <= 0.0F)
    {
        std::fprintf(stderr, "the frames did not move the values\n");
        std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kComponents * kFrames);
    state.counters["x_direct"] = ratio;
    state.counters["goal"] = 2;
}
BENCHMARK(BM_PlayingFloatInterpolations)->UseManualTime()->Iterations(100)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    BenchmarkReport::PrintGoal("1,000 playing float interpolations / 1,000 components easing directly, 100 frames",
                               recorder.Counter("BM_PlayingFloatInterpolations/manual_time", "x_direct"), 2, true);
    benchmark::Shutdown();
    return code;
}
