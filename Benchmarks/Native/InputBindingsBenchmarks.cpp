// What a game script reads every frame: Time.deltaTime, Input.touchCount, Input.GetTouch(0) and
// Input.GetButtonDown("Action") in Update on 1,000 scripts, against 1,000 native behaviours making
// the same manager calls (the time manager's delta, the touch snapshot's count and first touch, the
// input manager's button by name), paired in every iteration. "x_engine" is the median of the
// iterations' ratios of the script frame's time over the native frame's; no heap allocation may
// happen per read.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Classes/Native/InternalCallRegistration.h"
#include "Classes/QuarnAppController.h"
#include "Classes/UI/QuarnView.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/UIKit/Touch.h"
#include "Platform/UIKit/ViewController.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Scripts/QuarnEngine/Input.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Time.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"

namespace
{
const int kBehaviours = 1000;
double gSink = 0.0;

class InputReader : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(InputReader, QuarnEngine::MonoBehaviour)
public:
    void Update()
    {
        // A script's string literal is one interned object, made once.
        static Oxbind::Ref<System::String> s_Action = System::String::New("Action");
        double sum = QuarnEngine::Time::get_deltaTime() + QuarnEngine::Input::get_touchCount();
        sum += QuarnEngine::Input::GetTouch(0).get_fingerId();
        sum += QuarnEngine::Input::GetButtonDown(s_Action);
        gSink += sum;
    }
};
} // namespace

OXBIND_DEFINE_CLASS(, InputReader)
void InputReader::Bind(Oxbind::ClassBuilder<InputReader>& c)
{
    c.Method("Update", &InputReader::Update, Oxbind::Access::Private);
}

namespace
{
void NativeRead(Behaviour&)
{
    double sum = GetTimeManager().GetDeltaTime() + GetTouchCount();
    ::Touch touch;
    if (GetTouch(0, touch))
        sum += touch.id;
    sum += GetInputManager().GetButtonDown("Action");
    gSink += sum;
}

struct Scene
{
    Scene()
    {
        // The player's rows (Time, Input) before the run time starts, as its start-up registers them.
        RegisterPlayerInternalCalls();
        BuildScriptedGameObjects(InputReader::StaticClass(), kBehaviours);
        EnsureTestTimeManager();

        InputManager* input = GetInputManagerPtr();
        if (input == nullptr)
        {
            input = static_cast<InputManager*>(Object::Produce(ClassID_InputManager, 0, kMemBaseObject, kObjectCreateLocked));
            input->Reset();
            SetManagerPtrInContext(kInputManager, input);
            input->AwakeFromLoad(kDefaultAwakeFromLoad);
        }
        InputAxis action("Action");
        action.MakeButton(StringToKey("mouse 0"), 0);
        input->GetAxes().push_back(action);

        // One finger on the screen for the whole run (input processing reads the screen's height).
        if (GetScreenManagerPtr() == nullptr)
            InitScreenManager();
        app._quarnView = std::make_shared<QuarnView>(CGRectMake(0, 0, 320, 568));
        app._rootController = std::make_shared<UIViewController>();
        SetAppController(&app);
        InputInit();
        finger.view = app._quarnView.get();
        finger.location = CGPoint{100.0f, 200.0f};
        finger.previousLocation = finger.location;
        iphone::OnProcessTouchEvents({&finger}, {&finger});
        InputProcess();
        if (GetTouchCount() != 1)
        {
            std::fprintf(stderr, "no touch in the snapshot\n");
            std::abort();
        }

        for (int i = 0; i < kBehaviours; ++i)
        {
            Quarn::GameObject& native = NewGameObject("NativeReader");
            // A behaviour class of no update list of its own in the test catalogue.
            std::string error;
            Behaviour* behaviour = static_cast<Behaviour*>(AddComponent(native, ClassID_ConstantForce, nullptr, &error));
            if (behaviour == nullptr)
            {
                std::fprintf(stderr, "native behaviour: %s\n", error.c_str());
                std::abort();
            }
            nodes.push_back(std::make_unique<BehaviourManagerNode>(behaviour, &NativeRead));
            natives.AddBehaviour(*nodes.back(), 0);
        }
    }
    QuarnAppController app;
    UITouch finger;
    BehaviourManager natives;
    std::vector<std::unique_ptr<BehaviourManagerNode>> nodes;
};

using Clock = std::chrono::steady_clock;

void BM_InputReadsFromScripts(benchmark::State& state)
{
    static Scene* scene = new Scene();
    std::vector<double> ratios;
    ratios.reserve(size_t(state.max_iterations));
    uint64_t allocations = 0;
    // Each side times itself; only the scripts' heap allocations count.
    auto timed = [](auto&& work) {
        const Clock::time_point start = Clock::now();
        work();
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    BenchmarkReport::PairedSides sides(
        [&] {
            const uint64_t before = GetThreadHeapAllocationCount();
            const double seconds = timed([] { GetBehaviourManager().Update(); });
            allocations += GetThreadHeapAllocationCount() - before;
            return seconds;
        },
        [&] { return timed([&] { scene->natives.Update(); }); });
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        state.SetIterationTime(seconds.measured);
    });
    benchmark::DoNotOptimize(gSink);
    state.SetItemsProcessed(state.iterations() * kBehaviours);
    state.counters["x_engine"] = BenchmarkReport::Median(ratios);
    state.counters["heap_allocations_per_call"] = double(allocations) / (double(state.iterations()) * kBehaviours * 4);
    state.counters["goal"] = 2.0;
}
BENCHMARK(BM_InputReadsFromScripts)->UseManualTime()->Iterations(2000)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    BenchmarkReport::PrintGoal("frame of 1,000 scripts reading deltaTime, touchCount, GetTouch(0), GetButtonDown / 1,000 native "
                               "behaviours making the same manager calls",
                               recorder.Counter("BM_InputReadsFromScripts/manual_time", "x_engine"), 2, true);
    std::printf("heap allocations per script read: %.3g\n",
                recorder.Counter("BM_InputReadsFromScripts/manual_time", "heap_allocations_per_call"));
    benchmark::Shutdown();
    return code;
}
