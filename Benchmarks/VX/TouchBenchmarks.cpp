// One frame of the touch controller scheduler over 200 touch button controllers with screen-rectangle
// zones while a finger is down (held as mouse button 0, as the engine presents a touch), driven 100
// frames by the behaviour manager's Update walk, paired in every iteration with 200 script components
// whose Update reads the same mouse state and tests the same rectangles. "x_simple" is the median of
// the iterations' ratios of the scheduler's time over the simple components' (goal at most 3x).

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Benchmarks/VX/BehaviourFrames.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Scripts/QuarnEngine/Input.h"
#include "Scripts/VX/Input/Touch/vxTouchScheduling.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"

namespace
{
const int kControllers = 200;
const int kFrames = 100;

// The simplest component doing the controllers' per-frame work: the held button, the mouse position
// and the rectangle test.
class RectangleReader : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(RectangleReader, QuarnEngine::MonoBehaviour)
public:
    Oxbind::Ref<vx::vxScreenRectangle> rectangle;
    Oxbind::Ref<QuarnEngine::Camera> camera;
    int32_t inside = 0;
    void Update()
    {
        if (!QuarnEngine::Input::GetMouseButton(0))
            return;
        const QuarnEngine::Vector3 position = QuarnEngine::Input::get_mousePosition();
        if (rectangle->GetScreenRectangleInPixel(camera).Contains(QuarnEngine::Vector2(position.x, position.y)))
            ++inside;
    }
};
} // namespace

OXBIND_DEFINE_CLASS(, RectangleReader)
void RectangleReader::Bind(Oxbind::ClassBuilder<RectangleReader>& c)
{
    c.Field("rectangle", &RectangleReader::rectangle);
    c.Field("camera", &RectangleReader::camera);
    c.Field("inside", &RectangleReader::inside);
    c.Method("Update", &RectangleReader::Update, Oxbind::Access::Private);
}

namespace
{
// The finger: held, not new, at (100, 100); the screen 200 × 200.
float FixedDeltaTime()
{
    return 1.0F / 60.0F;
}
bool HeldButton(int32_t button)
{
    return button == 0;
}
bool NoButtonDown(int32_t)
{
    return false;
}
QuarnEngine::Vector3 FingerPosition()
{
    return QuarnEngine::Vector3(100.0F, 100.0F, 0.0F);
}
bool NoMultiTouch()
{
    return false;
}
void ScreenPixelRect(QuarnEngine::Camera*, QuarnEngine::Rect* rect)
{
    *rect = QuarnEngine::Rect(0.0F, 0.0F, 200.0F, 200.0F);
}

template <class T>
Oxbind::Ref<T> ScriptOf(MonoBehaviour* behaviour)
{
    return Oxbind::Ref<T>::FromObject(reinterpret_cast<T*>(behaviour->GetInstance()));
}

// Every rectangle holds the finger; each is another rectangle.
Oxbind::Ref<vx::vxScreenRectangle> RectangleFor(int i)
{
    Oxbind::Ref<vx::vxScreenRectangle> rectangle = Oxbind::New<vx::vxScreenRectangle>();
    rectangle->rectangle = QuarnEngine::Rect(float(i % 50), float(i / 50), 150.0F, 150.0F);
    return rectangle;
}

struct Scene
{
    Scene()
    {
        // The layer service first: the controllers' Start asks it.
        BuildScriptedGameObjects(vx::vxTouchLayer::StaticClass(), 1);
        VXBenchmarks::PrepareDelayedCalls();
        // After the run time's own calls, before any script reads them.
        oxbind_add_internal_call("QuarnEngine.Time::get_deltaTime()", reinterpret_cast<const void*>(&FixedDeltaTime));
        oxbind_add_internal_call("QuarnEngine.Input::GetMouseButton(System.Int32)", reinterpret_cast<const void*>(&HeldButton));
        oxbind_add_internal_call("QuarnEngine.Input::GetMouseButtonDown(System.Int32)", reinterpret_cast<const void*>(&NoButtonDown));
        oxbind_add_internal_call("QuarnEngine.Input::get_mousePosition()", reinterpret_cast<const void*>(&FingerPosition));
        oxbind_add_internal_call("QuarnEngine.Input::get_multiTouchEnabled()", reinterpret_cast<const void*>(&NoMultiTouch));
        oxbind_add_internal_call("QuarnEngine.Camera::INTERNAL_get_pixelRect(QuarnEngine.Rect&)", reinterpret_cast<const void*>(&ScreenPixelRect));

        ::Camera& nativeCamera = AddComponentOfClass<::Camera>(NewGameObject("Camera"), ClassID_Camera);
        Oxbind::Ref<QuarnEngine::Camera> camera = Oxbind::Ref<QuarnEngine::Camera>::FromObject(Scripting::ScriptingWrapperFor(&nativeCamera));
        schedulerComponent = BuildScriptedGameObjects(vx::vxTouchControllerScheduler::StaticClass(), 1).front();
        std::vector<MonoBehaviour*> zoneComponents = BuildScriptedGameObjects(vx::vxTouchZone_ScreenRectangle::StaticClass(), kControllers);
        controllerComponents = BuildScriptedGameObjects(vx::vxTouchButtonController::StaticClass(), kControllers);
        readerComponents = BuildScriptedGameObjects(RectangleReader::StaticClass(), kControllers);
        for (int i = 0; i < kControllers; ++i)
        {
            auto zone = ScriptOf<vx::vxTouchZone_ScreenRectangle>(zoneComponents[size_t(i)]);
            zone->screenRectangle = RectangleFor(i);
            zone->cameraComponent = camera;
            auto controller = ScriptOf<vx::vxTouchButtonController>(controllerComponents[size_t(i)]);
            controller->touchZones->Add(zone);
            // Taken while held, and tested against its zone in every frame.
            controller->touchStartMode = vx::ETouchStartMode::DontNeedToTap;
            controller->touchCancelationMode = vx::ETouchCancelationMode::CancelWhenCursorOutOfZone;
            controller->set_TouchSortingOrder(i % 7);
            auto reader = ScriptOf<RectangleReader>(readerComponents[size_t(i)]);
            reader->rectangle = RectangleFor(i);
            reader->camera = camera;
        }
        // The first walk runs the start steps: the controllers join the scheduler. From then on
        // the scheduler updates them, disabled or not; disabled, they do not update themselves.
        GetBehaviourManager().Update();
        for (MonoBehaviour* behaviour : controllerComponents)
            behaviour->SetEnabled(false);
    }
    // Only one side's updates in the walk.
    void Select(bool schedulerSide)
    {
        schedulerComponent->SetEnabled(schedulerSide);
        for (MonoBehaviour* behaviour : readerComponents)
            behaviour->SetEnabled(!schedulerSide);
        GetBehaviourManager().Update(); // takes the change in, outside the timed frames
    }
    MonoBehaviour* schedulerComponent = nullptr;
    std::vector<MonoBehaviour*> controllerComponents;
    std::vector<MonoBehaviour*> readerComponents;
};

void BM_TouchSchedulerFrame(benchmark::State& state)
{
    static Scene* scene = new Scene();
    const double ratio = VXBenchmarks::PairedFramesRatio(state, [](bool schedulerSide) { scene->Select(schedulerSide); }, kFrames);
    // Both sides really ran: every controller follows the finger and every reader saw it inside.
    for (size_t i = 0; i < size_t(kControllers); ++i)
        if (!ScriptOf<vx::vxTouchButtonController>(scene->controllerComponents[i])->get_IsTouched() ||
            ScriptOf<RectangleReader>(scene->readerComponents[i])->inside == 0)
        {
            std::fprintf(stderr, "controller or reader %zu did not see the finger\n", i);
            std::abort();
        }
    state.SetItemsProcessed(state.iterations() * kControllers * kFrames);
    state.counters["x_simple"] = ratio;
    state.counters["goal"] = 3;
}
BENCHMARK(BM_TouchSchedulerFrame)->UseManualTime()->Iterations(50)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    BenchmarkReport::PrintGoal("200 scheduled touch controllers / 200 components reading the mouse and testing the rectangles, 100 frames",
                               recorder.Counter("BM_TouchSchedulerFrame/manual_time", "x_simple"), 3, true);
    benchmark::Shutdown();
    return code;
}
