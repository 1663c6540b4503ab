// One frame of the touch input module with one held touch over an overlay canvas of 500 images that
// all contain it (the event system's update: the module's touch record, the graphic raycaster's walk
// of the canvas's registered graphics with a depth read, the rectangle test and the raycast filter's
// call for each, the sort, the enter/exit walk), paired in one run with the simplest loop doing the
// same tests: 500 native PointInRectangle calls on the same rect transforms. "x_native" is the median
// of the iterations' ratios of the frame's time over the native loop's (goal at most 5x). The same
// pair with the touch inside one image of a grid shows what the walk costs without 500 hits to filter
// and sort.

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Benchmarks/UI/UIBenchmarkSupport.h"
#include "Benchmarks/UI/UIScriptBenchmarkSupport.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/RectTransformUtility.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventSystem.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/TouchInputModule.h"
#include "Scripts/QuarnEngine.UI/UI/GraphicRaycaster.h"
#include "Scripts/QuarnEngine.UI/UI/Image.h"
#include "Scripts/QuarnEngine/Input.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"

namespace
{
const int kGraphics = 500;
const int kScreenWidth = 640;
const int kScreenHeight = 960;

// The bare engine has no platform input and no screen: one finger held at the screen's centre
// (down in the first frame) and a phone's screen stand in for them.
QuarnEngine::TouchPhase s_Phase = QuarnEngine::TouchPhase::Began;
Vector2f s_Point(kScreenWidth * 0.5F, kScreenHeight * 0.5F);
int32_t OneTouch()
{
    return 1;
}
QuarnEngine::Touch HeldTouch(int32_t)
{
    QuarnEngine::Touch touch;
    touch.m_Position = QuarnEngine::Vector2(s_Point.x, s_Point.y);
    touch.m_RawPosition = touch.m_Position;
    touch.m_Phase = s_Phase;
    return touch;
}
QuarnEngine::Vector3 NoMouse()
{
    return QuarnEngine::Vector3(0, 0, 0);
}
int32_t ScreenWidth()
{
    return kScreenWidth;
}
int32_t ScreenHeight()
{
    return kScreenHeight;
}

MonoBehaviour& AddScript(Quarn::GameObject& gameObject, ScriptingClass* klass)
{
    return *static_cast<MonoBehaviour*>(AddComponent(gameObject, ClassID_MonoBehaviour, klass));
}

template <class T>
Oxbind::Ref<T> ScriptOf(MonoBehaviour& behaviour)
{
    return Oxbind::Ref<T>::FromObject(static_cast<System::Object*>(behaviour.GetInstance()));
}

struct Scene
{
    Scene()
    {
        oxbind_add_internal_call("QuarnEngine.Input::get_touchCount()", reinterpret_cast<const void*>(&OneTouch));
        oxbind_add_internal_call("QuarnEngine.Input::GetTouch(System.Int32)", reinterpret_cast<const void*>(&HeldTouch));
        oxbind_add_internal_call("QuarnEngine.Input::get_mousePosition()", reinterpret_cast<const void*>(&NoMouse));
        oxbind_add_internal_call("QuarnEngine.Screen::get_width()", reinterpret_cast<const void*>(&ScreenWidth));
        oxbind_add_internal_call("QuarnEngine.Screen::get_height()", reinterpret_cast<const void*>(&ScreenHeight));
        StartUIScriptEngine();
        namespace Events = QuarnEngine::EventSystems;
        for (ScriptingClass* klass : {Events::EventSystem::StaticClass(), Events::TouchInputModule::StaticClass(),
                                      QuarnEngine::UI::GraphicRaycaster::StaticClass(), QuarnEngine::UI::Image::StaticClass()})
            CreateScriptAsset(klass);
        Quarn::GameObject& events = NewGameObject("EventSystem");
        system = &AddScript(events, Events::EventSystem::StaticClass());
        AddScript(events, Events::TouchInputModule::StaticClass());
        Quarn::GameObject& root = NewOverlayCanvas();
        AddScript(root, QuarnEngine::UI::GraphicRaycaster::StaticClass());
        for (int i = 0; i < kGraphics; ++i)
        {
            Quarn::GameObject& element = NewGameObject("Image", &root.GetComponentTransform());
            auto& rect = *static_cast<::UI::RectTransform*>(AddComponent(element, ClassID_RectTransform, nullptr));
            rect.SetSizeDelta(Vector2f(4000 + float(i), 4000 + float(i)));
            rects.push_back(&rect);
            renderers.push_back(static_cast<::UI::CanvasRenderer*>(AddComponent(element, ClassID_CanvasRenderer, nullptr)));
            AddScript(element, QuarnEngine::UI::Image::StaticClass());
        }
        // The graphics' vertices, then the canvas's native pass once so the renderers have depths.
        SendWillRenderCanvases();
        for (int i = 0; i < root.GetComponentCount(); ++i)
            if (root.GetComponentClassIDAtIndex(i) == ClassID_Canvas)
                static_cast<::UI::Canvas&>(root.GetComponentAtIndex(i)).UpdateBatch();
        for (const ::UI::CanvasRenderer* renderer : renderers)
            if (renderer->GetAbsoluteDepth() < 0)
            {
                std::fprintf(stderr, "a renderer has no depth\n");
                std::abort();
            }
        // The first update makes the touch module current, the second presses; later ones hold.
        ScriptPass();
        ScriptPass();
        s_Phase = QuarnEngine::TouchPhase::Stationary;
        ScriptPass();
    }
    // Every image holding the touch (large enough to hold it wherever the canvas is placed), or 8 x 8
    // images in a grid with the touch on the first; both sides checked to find the same images.
    void Layout(bool allHit)
    {
        hits = allHit ? kGraphics : 1;
        for (int i = 0; i < kGraphics; ++i)
        {
            rects[size_t(i)]->SetSizeDelta(allHit ? Vector2f(4000 + float(i), 4000 + float(i)) : Vector2f(8, 8));
            rects[size_t(i)]->SetAnchoredPosition(allHit ? Vector2f(0, 0) : Vector2f(float(i % 25) * 10, float(i / 25) * 10));
        }
        const Vector3f first = rects.front()->GetPosition();
        s_Point = allHit ? Vector2f(kScreenWidth * 0.5F, kScreenHeight * 0.5F) : Vector2f(first.x, first.y);
        if (NativePass() != hits)
        {
            std::fprintf(stderr, "the touch is not inside the expected images\n");
            std::abort();
        }
        namespace Events = QuarnEngine::EventSystems;
        auto results = Oxbind::New<QuarnEngine::EventSystems::EventSystem::RaycastResults>();
        auto pointer = Oxbind::New<QuarnEngine::EventSystems::PointerEventData>(ScriptOf<Events::EventSystem>(*system));
        pointer->set_position(HeldTouch(0).m_Position);
        ScriptOf<Events::EventSystem>(*system)->RaycastAll(pointer, results);
        if (results->get_Count() != hits)
        {
            std::fprintf(stderr, "the raycaster found %d of %d images\n", int(results->get_Count()), hits);
            std::abort();
        }
    }
    // The event system's update as the behaviour manager calls it.
    void ScriptPass()
    {
        static MethodInfo* const update = oxbind_class_get_method_from_name(QuarnEngine::EventSystems::EventSystem::StaticClass(), "Update", 0);
        OxbindException* exception = nullptr;
        oxbind_runtime_invoke(update, system->GetInstance(), nullptr, &exception);
        if (exception != nullptr)
            std::abort();
    }
    int NativePass()
    {
        int inside = 0;
        for (::UI::RectTransform* rect : rects)
            inside += ::UI::PointInRectangle(s_Point, rect, nullptr) ? 1 : 0;
        benchmark::DoNotOptimize(inside);
        return inside;
    }
    int hits = 0;
    MonoBehaviour* system = nullptr;
    std::vector<::UI::RectTransform*> rects;
    std::vector<::UI::CanvasRenderer*> renderers;
};

// One scene per process: the event system and the stand-ins are the process's.
void RunTouchFrame(benchmark::State& state, bool allHit)
{
    static Scene* scene = new Scene();
    scene->Layout(allHit);
    std::vector<double> ratios;
    BenchmarkReport::PairedSides sides([&] { return SecondsOf([&] { scene->ScriptPass(); }); },
                                       [&] { return SecondsOf([&] { scene->NativePass(); }); });
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        state.SetIterationTime(seconds.measured);
    });
    state.SetItemsProcessed(state.iterations() * kGraphics);
    state.counters["x_native"] = BenchmarkReport::Median(ratios);
    state.counters["goal"] = 5;
}
void BM_TouchFrame(benchmark::State& state)
{
    RunTouchFrame(state, true);
}
void BM_TouchFrameOneHit(benchmark::State& state)
{
    RunTouchFrame(state, false);
}
BENCHMARK(BM_TouchFrameOneHit)->UseManualTime()->Iterations(300)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TouchFrame)->UseManualTime()->Iterations(300)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    BenchmarkReport::PrintGoal("the same with the touch inside one image of 500",
                               recorder.Counter("BM_TouchFrameOneHit/manual_time", "x_native"), 5, true);
    BenchmarkReport::PrintGoal("a touch-module frame over 500 images / 500 native PointInRectangle calls",
                               recorder.Counter("BM_TouchFrame/manual_time", "x_native"), 5, true);
    benchmark::Shutdown();
    return code;
}
