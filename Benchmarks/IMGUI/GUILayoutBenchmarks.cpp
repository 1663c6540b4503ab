// Two frames of scripts using the automatic layout, each paired in every iteration with the simplest
// loop that does the same drawing. (1) 100 text rectangles in 10 nested groups: a Layout pass that
// records and places the tree, then a Repaint pass that reads the rectangles back and draws each
// through its style, against a Repaint of the same drawing at fixed rectangles. (2) 50
// GUILayout.Buttons in an area, in rows of 10 (Layout, then Repaint), against a Repaint of 50 button calls at the
// same rectangles, each the native button through its one internal call. The passes run as the
// engine runs a script's OnGUI (GUI and clip state begun, GUIUtility.BeginGUI and EndGUI), on the
// OpenGL ES 3.0 device. "layout/fixed" is the median of the iterations' ratios (goal: at most 3);
// the collector's bytes per layout frame are reported.

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <chrono>
#include <cstdio>
#include <functional>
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
constexpr int kGroups = 10;
constexpr int kPerGroup = 10;
constexpr int kRects = kGroups * kPerGroup;
constexpr int kButtons = 50;
constexpr int kTarget = 512;
constexpr int kScriptID = 4321;

// The device, the script run time with its default skin, one text style and the passes.
struct LayoutScene
{
    explicit LayoutScene(int count)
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
        for (int i = 0; i < count; ++i)
        {
            texts.emplace_back(System::String::New(("R" + std::to_string(i)).c_str()));
            contents.emplace_back(Oxbind::New<QE::GUIContent>(texts.back().Get()));
        }
        placed.resize(size_t(count));
        groupType = Oxbind::TypeOf<QE::GUILayoutGroup>();
        ready = true;
    }
    ~LayoutScene()
    {
        contents.clear();
        texts.clear();
        style = Oxbind::Handle<QE::GUIStyle>();
        groupType = Oxbind::Handle<System::Type>();
        scene.Stop();
    }

    // One OnGUI call as the engine makes it, for an event of the given type.
    void Pass(int type, bool useLayout, const std::function<void()>& body)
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
    static bool Repainting() { return QE::Event::get_current()->get_type() == QE::EventType::Repaint; }

    // 10 groups, each inside the last, alternating direction, 10 rectangles in each.
    void NestedBody()
    {
        Oxbind::Ref<QE::GUIStyle> s = style.Get();
        Oxbind::Ref<System::Type> type = groupType.Get();
        const bool repaint = Repainting();
        int n = 0;
        for (int g = 0; g < kGroups; ++g)
        {
            QE::GUILayoutUtility::BeginLayoutGroup(QE::GUIStyle::get_none(), nullptr, type)->isVertical = g % 2 == 0;
            for (int i = 0; i < kPerGroup; ++i, ++n)
            {
                const QE::Rect r = QE::GUILayoutUtility::GetRect(contents[n].Get(), s, nullptr);
                if (repaint)
                {
                    placed[n] = r;
                    s->Draw(r, contents[n].Get(), 1000 + n, false);
                }
            }
        }
        for (int g = 0; g < kGroups; ++g)
            QE::GUILayoutUtility::EndLayoutGroup();
    }
    void NestedFixedBody()
    {
        Oxbind::Ref<QE::GUIStyle> s = style.Get();
        for (size_t n = 0; n < placed.size(); ++n)
            s->Draw(placed[n], contents[n].Get(), 1000 + int(n), false);
    }
    // An area of buttons in rows of 10, so that all of them lie on the target; the repaint keeps
    // their rectangles for the fixed side.
    void ButtonsBody()
    {
        const bool repaint = Repainting();
        QE::GUILayout::BeginArea(QE::Rect(0, 0, float(kTarget), float(kTarget)));
        for (size_t n = 0; n < placed.size(); ++n)
        {
            if (n % 10 == 0)
                QE::GUILayout::BeginHorizontal(nullptr);
            QE::GUILayout::Button(texts[n].Get(), nullptr);
            if (repaint)
                placed[n] = QE::GUILayoutUtility::current->topLevel->entries->get_Item(int32_t(n % 10))->rect;
            if (n % 10 == 9 || n + 1 == placed.size())
                QE::GUILayout::EndHorizontal();
        }
        QE::GUILayout::EndArea();
    }
    void ButtonsFixedBody()
    {
        Oxbind::Ref<QE::GUIStyle> s = style.Get();
        for (size_t n = 0; n < placed.size(); ++n)
            QE::GUI::Button(placed[n], contents[n].Get(), s);
    }

    double LayoutFrame(const std::function<void()>& body)
    {
        const int64_t before = oxbind_gc_get_total_allocated_bytes();
        const Clock::time_point start = Clock::now();
        Pass(InputEvent::kLayout, true, body);
        Pass(InputEvent::kRepaint, true, body);
        glFinish();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        scriptBytes += oxbind_gc_get_total_allocated_bytes() - before;
        return seconds;
    }
    double FixedFrame(const std::function<void()>& body)
    {
        const Clock::time_point start = Clock::now();
        Pass(InputEvent::kRepaint, false, body);
        glFinish();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    QuarnTest::GfxDeviceGLESHarness harness;
    QuarnTest::GUIGLESScene scene;
    ObjectGUIState object;
    bool ready = false;
    Oxbind::Handle<QE::GUIStyle> style;
    Oxbind::Handle<System::Type> groupType;
    std::vector<Oxbind::Handle<System::String>> texts;
    std::vector<Oxbind::Handle<QE::GUIContent>> contents;
    std::vector<QE::Rect> placed;
    int64_t scriptBytes = 0;
};

// Runs the laid-out body against the fixed one and reports the paired ratio.
void RunLayoutAgainstFixed(benchmark::State& state, int count, void (LayoutScene::*layoutBody)(),
                           void (LayoutScene::*fixedBody)())
{
    ScopedEngine engine;
    std::unique_ptr<LayoutScene> scene = std::make_unique<LayoutScene>(count);
    if (!scene->ready)
    {
        state.SkipWithError("no OpenGL ES 3.0 context or built-in resources");
        return;
    }
    LayoutScene& s = *scene;
    const std::function<void()> layout = [&s, layoutBody] { (s.*layoutBody)(); };
    const std::function<void()> fixed = [&s, fixedBody] { (s.*fixedBody)(); };
    // One frame fills the text cache, makes the materials and places the fixed side's rectangles.
    s.LayoutFrame(layout);
    s.FixedFrame(fixed);
    s.scriptBytes = 0;
    std::vector<double> ratios, layoutUs, fixedUs;
    BenchmarkReport::RunPaired(state, {[&] { return s.LayoutFrame(layout); }, [&] { return s.FixedFrame(fixed); }},
                               [&](const BenchmarkReport::PairedSeconds& seconds) {
                                   ratios.push_back(seconds.measured / seconds.baseline);
                                   layoutUs.push_back(seconds.measured * 1e6);
                                   fixedUs.push_back(seconds.baseline * 1e6);
                                   state.SetIterationTime(seconds.measured);
                               });
    if (TextMeshGenerator2::GetEntryCount() != count)
        state.SkipWithError("the text cache grew: the two sides drew different texts");
    if (!(s.placed.back().m_YMin > s.placed.front().m_YMin || s.placed.back().m_XMin > s.placed.front().m_XMin))
        state.SkipWithError("the rectangles were not laid out");
    // The buttons' area clips them; the nested groups clip nothing.
    if (layoutBody == &LayoutScene::ButtonsBody &&
        (s.placed.back().get_yMax() > float(kTarget) || s.placed.back().get_xMax() > float(kTarget)))
        state.SkipWithError("a rectangle lies off the target, where only one side's clip would cull it");
    state.counters["layout/fixed"] = BenchmarkReport::Median(ratios);
    state.counters["layout_us"] = BenchmarkReport::Median(layoutUs);
    state.counters["fixed_us"] = BenchmarkReport::Median(fixedUs);
    state.counters["script_bytes_per_frame"] = double(s.scriptBytes) / double(state.iterations());
    scene.reset();
}

void BM_LayoutFrameAgainstFixedRepaint(benchmark::State& state)
{
    RunLayoutAgainstFixed(state, kRects, &LayoutScene::NestedBody, &LayoutScene::NestedFixedBody);
}
BENCHMARK(BM_LayoutFrameAgainstFixedRepaint)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(201);

void BM_LayoutButtonsAgainstFixedButtons(benchmark::State& state)
{
    RunLayoutAgainstFixed(state, kButtons, &LayoutScene::ButtonsBody, &LayoutScene::ButtonsFixedBody);
}
BENCHMARK(BM_LayoutButtonsAgainstFixedButtons)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(201);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    const char* nested = "BM_LayoutFrameAgainstFixedRepaint/manual_time";
    BenchmarkReport::PrintGoal("Layout + Repaint of 100 rectangles in 10 nested groups / the same repaint at fixed rectangles",
                               recorder.Counter(nested, "layout/fixed"), 3.0, true);
    std::printf("collector bytes per layout frame: %.0f\n", recorder.Counter(nested, "script_bytes_per_frame"));
    const char* buttons = "BM_LayoutButtonsAgainstFixedButtons/manual_time";
    BenchmarkReport::PrintGoal("Layout + Repaint of 50 GUILayout.Buttons in an area / 50 button calls at fixed rectangles",
                               recorder.Counter(buttons, "layout/fixed"), 3.0, true);
    std::printf("collector bytes per button frame: %.0f\n", recorder.Counter(buttons, "script_bytes_per_frame"));
    benchmark::Shutdown();
    return code;
}
