// One frame of a script that shows 50 laid-out buttons in an area (GUILayout.BeginArea, 50
// GUILayout.Button, EndArea: a Layout pass, then a Repaint pass that draws them), paired in every
// iteration with the simplest loop that does the same drawing: a Repaint pass of 50 button calls
// at the same rectangles, each the native button through its one internal call. Both passes run as
// the engine runs a script's OnGUI, on the OpenGL ES 3.0 device. "layout/fixed" is the median of the
// iterations' ratios (goal: at most 3); the collector's bytes per layout frame are reported.

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Platform/Oxbind/Handle.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Scripts/QuarnEngine/Event.h"
#include "Scripts/QuarnEngine/GUILayout.h"
#include "Scripts/QuarnEngine/GUILayoutUtility.h"
#include "Scripts/QuarnEngine/GUISkin.h"
#include "Tests/Runtime/IMGUI/GUIGLESScene.h"
#include "Tests/Runtime/IMGUI/GUITestSupport.h"
#include "Tests/Support/TestScripting.h"

namespace
{
namespace QE = QuarnEngine;
using Clock = std::chrono::steady_clock;
constexpr int kRects = 50;
constexpr int kTarget = 512;
constexpr int kScriptID = 4321;

struct ButtonScene
{
    ButtonScene()
    {
        if (!scene.Start(harness, QuarnTest::GLESVersion::kGLES3, kTarget))
            return;
        QuarnTest::RegisterScreenSizeCalls();
        EnsureTestScriptManager();
        // Every pass makes the default skin current.
        MonoBehaviour& skin = QuarnTest::InstallBuiltinSkin();
        QE::Event::Internal_MakeMasterEventCurrent();
        style = Oxbind::New<QE::GUIStyle>();
        GUIStyle& native = *static_cast<GUIStyle*>(style.Get()->m_Ptr);
        native.m_Font = &QuarnTest::BitmapFont(&QuarnTest::SolidTexture(1, 1));
        native.m_Normal.m_Background = &QuarnTest::SolidTexture(8, 8, 90, 90, 90, 255);
        native.m_Normal.m_TextColor = ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
        native.m_Padding = RectOffset{2, 2, 1, 1};
        native.m_Margin = RectOffset{1, 1, 1, 1};
        native.m_StretchWidth = false;
        // The default skin's buttons are this style.
        Oxbind::Ref<QE::GUISkin>::FromObject(skin.GetInstance())->set_button(style.Get());
        for (int i = 0; i < kRects; ++i)
        {
            texts.emplace_back(System::String::New(("B" + std::to_string(i)).c_str()));
            contents.emplace_back(Oxbind::New<QE::GUIContent>(texts.back().Get()));
        }
        ready = true;
    }
    ~ButtonScene()
    {
        contents.clear();
        texts.clear();
        style = Oxbind::Handle<QE::GUIStyle>();
        scene.Stop();
    }

    // One OnGUI call as the engine makes it, for an event of the given type.
    template<class Body>
    void Pass(int type, bool useLayout, Body&& body)
    {
        GUIState& state = GetGUIState();
        InputEvent& event = *state.m_CurrentEvent;
        event.Init();
        event.type = type;
        event.mousePosition = Vector2f(-100.0F, -100.0F);
        state.BeginOnGUI(object);
        state.m_ClipState.BeginOnGUI(event);
        QE::GUIUtility::BeginGUI(0, kScriptID, useLayout ? 1 : 0);
        body();
        QE::GUIUtility::EndGUI(useLayout ? 1 : 0);
        state.m_ClipState.EndOnGUI(event);
        state.EndOnGUI();
    }

    // The script: an area of 50 buttons; the repaint keeps the rectangles for the fixed side.
    void LayoutBody()
    {
        const bool repaint = QE::Event::get_current()->get_type() == QE::EventType::Repaint;
        QE::GUILayout::BeginArea(QE::Rect(0, 0, float(kTarget), float(kTarget)));
        for (int n = 0; n < kRects; ++n)
        {
            QE::GUILayout::Button(texts[n].Get(), nullptr);
            if (repaint)
                placed[n] = QE::GUILayoutUtility::current->topLevel->entries->get_Item(n)->rect;
        }
        QE::GUILayout::EndArea();
    }
    void FixedBody()
    {
        Oxbind::Ref<QE::GUIStyle> s = style.Get();
        for (int n = 0; n < kRects; ++n)
            QE::GUI::Button(placed[n], contents[n].Get(), s);
    }

    double LayoutFrame()
    {
        const int64_t before = oxbind_gc_get_total_allocated_bytes();
        const Clock::time_point start = Clock::now();
        Pass(InputEvent::kLayout, true, [this] { LayoutBody(); });
        Pass(InputEvent::kRepaint, true, [this] { LayoutBody(); });
        glFinish();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        scriptBytes += oxbind_gc_get_total_allocated_bytes() - before;
        return seconds;
    }
    double FixedFrame()
    {
        const Clock::time_point start = Clock::now();
        Pass(InputEvent::kRepaint, false, [this] { FixedBody(); });
        glFinish();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    QuarnTest::GfxDeviceGLESHarness harness;
    QuarnTest::GUIGLESScene scene;
    ObjectGUIState object;
    bool ready = false;
    Oxbind::Handle<QE::GUIStyle> style;
    std::vector<Oxbind::Handle<System::String>> texts;
    std::vector<Oxbind::Handle<QE::GUIContent>> contents;
    QE::Rect placed[kRects];
    int64_t scriptBytes = 0;
};

void BM_LayoutButtonsAgainstFixedButtons(benchmark::State& state)
{
    ScopedEngine engine;
    std::unique_ptr<ButtonScene> scene = std::make_unique<ButtonScene>();
    if (!scene->ready)
    {
        state.SkipWithError("no OpenGL ES 3.0 context or built-in resources");
        return;
    }
    // One frame fills the text cache, makes the materials and places the fixed side's rectangles.
    scene->LayoutFrame();
    scene->FixedFrame();
    scene->scriptBytes = 0;
    std::vector<double> ratios, layoutUs, fixedUs;
    BenchmarkReport::RunPaired(state, {[&] { return scene->LayoutFrame(); }, [&] { return scene->FixedFrame(); }},
                               [&](const BenchmarkReport::PairedSeconds& seconds) {
                                   ratios.push_back(seconds.measured / seconds.baseline);
                                   layoutUs.push_back(seconds.measured * 1e6);
                                   fixedUs.push_back(seconds.baseline * 1e6);
                                   state.SetIterationTime(seconds.measured);
                               });
    if (!(scene->placed[kRects - 1].m_YMin > scene->placed[0].m_YMin) || scene->placed[0].m_Width <= 0.0F)
        state.SkipWithError("the buttons were not laid out one below the other");
    if (TextMeshGenerator2::GetEntryCount() != kRects)
        state.SkipWithError("the text cache grew: the two sides drew different texts");
    state.counters["layout/fixed"] = BenchmarkReport::Median(ratios);
    state.counters["layout_us"] = BenchmarkReport::Median(layoutUs);
    state.counters["fixed_us"] = BenchmarkReport::Median(fixedUs);
    state.counters["script_bytes_per_frame"] = double(scene->scriptBytes) / double(state.iterations());
    scene.reset();
}
BENCHMARK(BM_LayoutButtonsAgainstFixedButtons)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(201);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    const char* name = "BM_LayoutButtonsAgainstFixedButtons/manual_time";
    BenchmarkReport::PrintGoal("Layout + Repaint of 50 GUILayout.Buttons in an area / 50 button calls at fixed rectangles",
                               recorder.Counter(name, "layout/fixed"), 3.0, true);
    std::printf("collector bytes per layout frame: %.0f\n", recorder.Counter(name, "script_bytes_per_frame"));
    benchmark::Shutdown();
    return code;
}
