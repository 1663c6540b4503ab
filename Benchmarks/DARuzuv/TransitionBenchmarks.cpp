// One playing daRuzuvTransition driving 10,000 move-by tweens (easeInOutQuad) through one frame of
// the behaviour manager's Update walk, paired in every iteration with plain C++ that eases the same
// 10,000 percentages per axis and moves the same native transforms by the change. "x_direct" is the
// median of the iterations' ratios of the transition's time over the plain loop's (goal at most 4x).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Scripts/DARuzuv/DARuzuvAssembly.h"
#include "Scripts/DARuzuv/tween/daRuzuvTransition.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"

namespace
{
const int kTweens = 10000;
const float kFrameTime = 1.0F / 60.0F;
const float kDuration = 1000.0F; // no play ends within a run

float FixedDeltaTime()
{
    return kFrameTime;
}

struct Scene
{
    Scene()
    {
        oxbind_add_internal_call("QuarnEngine.Time::get_deltaTime()", reinterpret_cast<const void*>(&FixedDeltaTime));
        // A script component's Start is a delayed call, whose manager reads the clock.
        BuildScriptedGameObjects(vx::daRuzuvTransition::StaticClass(), 0);
        EnsureTestTimeManager();
        DelayedCallManager* calls =
            static_cast<DelayedCallManager*>(Object::Produce(ClassID_DelayedCallManager, 0, kMemBaseObject, kObjectCreateLocked));
        calls->Reset();
        SetManagerPtrInContext(kDelayedCallManager, calls);
        SetTestClock(1.0, 0);
        std::vector<MonoBehaviour*> owner = BuildScriptedGameObjects(vx::daRuzuvTransition::StaticClass(), 1);
        // The tweens the transition adds find their script asset.
        CreateScriptAsset(vx::daRuzuv::StaticClass());
        GetBehaviourManager().Update();

        Oxbind::Ref<vx::daRuzuvTransition::GameObjectList> targets = Oxbind::New<vx::daRuzuvTransition::GameObjectList>();
        for (int i = 0; i < kTweens; ++i)
        {
            Quarn::GameObject& object = NewGameObject("Moved");
            tweened.push_back(&object.GetComponentTransform());
            targets->Add(Oxbind::Ref<QuarnEngine::GameObject>::FromObject(
                reinterpret_cast<QuarnEngine::GameObject*>(Scripting::ScriptingWrapperFor(&object))));
            plain.push_back(&NewGameObject("Plain").GetComponentTransform());
        }
        // Held by its game object; the scene lives for the process.
        transition = reinterpret_cast<vx::daRuzuvTransition*>(owner.front()->GetInstance());
        transition->easeType = vx::daRuzuv::EaseType::easeInOutQuad;
        transition->InitializeTransition(vx::ETweenTransition::MoveBy, 0, vx::daRuzuv::Hash("amount", QuarnEngine::Vector3(1, 2, 3), "time", kDuration),
                                         targets);
        transition->PlayTransition();
        if (transition->GetTweens()->get_Count() != kTweens)
        {
            std::fprintf(stderr, "the transition launched %d tweens\n", transition->GetTweens()->get_Count());
            std::abort();
        }
        last.assign(size_t(kTweens), Vector3f::zero);
    }
    // One frame of the script walk: the transition's update hands each tween its percentage.
    static double TransitionFrame()
    {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        GetBehaviourManager().Update();
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    // The same work without scripts: ease per axis and move by the change.
    double PlainFrame()
    {
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        plainTime += kFrameTime;
        const float percent = plainTime / kDuration;
        // The tweens' own curve, called directly.
        vx::daRuzuv& curves = *(*transition->GetTweens())[0];
        for (int i = 0; i < kTweens; ++i)
        {
            const Vector3f eased(curves.easeInOutQuad(0, 1, percent), curves.easeInOutQuad(0, 2, percent), curves.easeInOutQuad(0, 3, percent));
            Transform& transform = *plain[size_t(i)];
            transform.SetPosition(transform.GetPosition() + (eased - last[size_t(i)]));
            last[size_t(i)] = eased;
        }
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    vx::daRuzuvTransition* transition = nullptr;
    std::vector<Transform*> tweened;
    std::vector<Transform*> plain;
    std::vector<Vector3f> last;
    float plainTime = 0.0F;
};

void BM_TransitionDrivingMoveTweens(benchmark::State& state)
{
    static Scene* scene = new Scene();
    std::vector<double> ratios;
    BenchmarkReport::PairedSides sides([&] { return Scene::TransitionFrame(); }, [&] { return scene->PlainFrame(); });
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        state.SetIterationTime(seconds.measured);
    });
    // Both sides really moved their objects, and alike.
    const Vector3f moved = scene->tweened.back()->GetPosition();
    const Vector3f expected = scene->plain.back()->GetPosition();
    if (!scene->transition->get_IsPlaying() || moved.y <= 0.0F || expected.y <= 0.0F || std::abs(moved.y - expected.y) > 1e-3F)
    {
        std::fprintf(stderr, "the frames did not move the objects alike (%g, %g)\n", moved.y, expected.y);
        std::abort();
    }
    state.SetItemsProcessed(state.iterations() * kTweens);
    state.counters["ns_per_tween"] = benchmark::Counter(double(kTweens), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["x_direct"] = BenchmarkReport::Median(ratios);
    state.counters["goal"] = 4;
}
BENCHMARK(BM_TransitionDrivingMoveTweens)->UseManualTime()->Iterations(50)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    BenchmarkReport::PrintGoal("a transition driving 10,000 move-by tweens / plain C++ easing and moving 10,000 transforms, one frame",
                               recorder.Counter("BM_TransitionDrivingMoveTweens/manual_time", "x_direct"), 4, true);
    benchmark::Shutdown();
    return code;
}
