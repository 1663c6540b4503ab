// GUIStyle.Internal_CalcSize and GUIStyle.Internal_Draw as scripts call them (through their slots,
// with script contents the binding converts to the shared scratch content), paired in every
// iteration with the simplest loop that does the same work: the native style's CalcSize and Draw
// with prepared native contents on the same style. 500 text contents per side, a repaint on the
// OpenGL ES 3.0 device for the draws. "slots/native" is the median of the iterations' ratios (goal:
// at most 1.3); no heap allocation may happen per call.

#include <benchmark/benchmark.h>

#include <GLES3/gl3.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Platform/Oxbind/Handle.h"
#include "Platform/Oxbind/ICall.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Scripts/QuarnEngine/GUIStyle.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Tests/Runtime/IMGUI/GUIGLESScene.h"
#include "Tests/Runtime/IMGUI/GUITestSupport.h"
#include "Tests/Support/TestScripting.h"

namespace
{
namespace QE = QuarnEngine;
using Clock = std::chrono::steady_clock;
constexpr int kContents = 500;
constexpr int kTarget = 512;
// Collects the measured widths of both sides so that the size calls have a used result. RunPair
// passes it to DoNotOptimize.
float gSink = 0.0F;

// Prepares every content and rectangle twice, once in script form and once in native form, over a
// single native style. The timed methods then differ only in the way they reach that style.
struct StyleScene
{
    StyleScene()
    {
        if (!scene.Start(harness, QuarnTest::GLESVersion::kGLES3, kTarget))
            return;
        EnsureTestScriptManager();
        script = Oxbind::New<QE::GUIStyle>();
        // The native style belongs to the script object. This pointer stays usable only while the
        // script handle keeps that object alive.
        style = static_cast<GUIStyle*>(script.Get()->m_Ptr);
        style->m_Font = &QuarnTest::BitmapFont(&QuarnTest::SolidTexture(1, 1));
        style->m_Normal.m_Background = &QuarnTest::SolidTexture(8, 8, 90, 90, 90, 255);
        style->m_Normal.m_TextColor = ColorRGBAf(1.0F, 1.0F, 1.0F, 1.0F);
        style->m_Border = RectOffset{2, 2, 2, 2};
        style->m_Padding = RectOffset{4, 4, 2, 2};
        for (int i = 0; i < kContents; ++i)
        {
            // Both contents are made from the same string, so a label laid out by one side is
            // found by the other. This is what lets RunPair expect 500 cache entries and not
            // 1,000.
            const std::string text = "B" + std::to_string(i);
            scriptContents.emplace_back(Oxbind::New<QE::GUIContent>(System::String::New(text.c_str())));
            // As a script holds them: plain references (the handles keep them; the collector does not move).
            scriptPointers.push_back(scriptContents.back().Get().Get());
            GUIContent content;
            content.m_Text = UTF16String(text.c_str());
            nativeContents.push_back(content);
            rects.push_back(Rectf(float(i % 10) * 51.0F, float(i / 10) * 10.0F, 50.0F, 10.0F));
            scriptRects.push_back(QE::Rect(rects.back().x, rects.back().y, 50.0F, 10.0F));
        }
        ready = true;
    }
    ~StyleScene()
    {
        // The plain pointers go first, then the handles that keep their objects alive, and all of
        // it before Stop. Left to member destruction, the handles would be released only after the
        // scene had stopped.
        scriptPointers.clear();
        scriptContents.clear();
        script = Oxbind::Handle<QE::GUIStyle>();
        scene.Stop();
    }

    double SlotSizes()
    {
        // Converted before the clock starts, so the cast is not part of the cost per call.
        const intptr_t target = reinterpret_cast<intptr_t>(style);
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kContents; ++i)
        {
            // The slot returns its result through this out parameter, while the native call
            // returns it by value. Using x afterwards keeps the result needed.
            QE::Vector2 size;
            QE::ICalls::GUIStyle_Internal_CalcSize(target, scriptPointers[i], &size);
            gSink += size.x;
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    double NativeSizes()
    {
        // Sizes need no repaint around them, because nothing is drawn. That is why neither size
        // method touches the scene or waits for the device.
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kContents; ++i)
            gSink += style->CalcSize(nativeContents[i]).x;
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    double SlotDraws()
    {
        scene.BeginRepaint();
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kContents; ++i)
        {
            // Filled anew for every call inside the timed loop, so the cost of packing the
            // arguments counts for the slot side. The native side passes its arguments directly.
            QE::Internal_DrawArguments arguments;
            arguments.target = style;
            arguments.position = scriptRects[i];
            QE::ICalls::GUIStyle_Internal_Draw(scriptPointers[i], &arguments);
        }
        // Waits for the queued draws, as NativeDraws does, so that neither side leaves work for
        // the other to pay for.
        glFinish();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        scene.EndRepaint();
        return seconds;
    }
    double NativeDraws()
    {
        scene.BeginRepaint();
        // Looked up once before the clock starts, so the native baseline holds nothing but the
        // draw calls.
        GUIState& state = GetGUIState();
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kContents; ++i)
            style->Draw(state, rects[i], nativeContents[i], false, false, false, false);
        glFinish();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        scene.EndRepaint();
        return seconds;
    }

    QuarnTest::GfxDeviceGLESHarness harness;
    QuarnTest::GUIGLESScene scene;
    bool ready = false;
    Oxbind::Handle<QE::GUIStyle> script;
    GUIStyle* style = nullptr;
    std::vector<Oxbind::Handle<QE::GUIContent>> scriptContents;
    // Plain pointers own nothing. Entry i is kept alive by scriptContents[i], so the two vectors
    // have to stay in step.
    std::vector<QE::GUIContent*> scriptPointers;
    std::vector<GUIContent> nativeContents;
    std::vector<Rectf> rects;
    std::vector<QE::Rect> scriptRects;
};

// Runs the pair through the iterations; the slot side's heap allocations are counted.
void RunPair(benchmark::State& state, StyleScene& scene, double (StyleScene::*slots)(), double (StyleScene::*native)())
{
    std::vector<double> ratios, slotUs, nativeUs;
    uint64_t allocations = 0;
    // The order matters: the first callable is the measured side and the second the baseline, so
    // swapping them would invert the ratio.
    BenchmarkReport::PairedSides sides(
        [&] {
            // The counter belongs to the calling thread and is read around the whole side. For the
            // draws this window also takes in BeginRepaint and EndRepaint, so an allocation there
            // counts as well.
            const uint64_t before = GetThreadHeapAllocationCount();
            const double seconds = (scene.*slots)();
            allocations += GetThreadHeapAllocationCount() - before;
            return seconds;
        },
        [&] { return (scene.*native)(); });
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        slotUs.push_back(seconds.measured * 1e6);
        nativeUs.push_back(seconds.baseline * 1e6);
        state.SetIterationTime(seconds.measured);
    });
    // Checked after the iterations, when both sides have asked for all their texts. Any other
    // count means they did not share one entry per label.
    if (TextMeshGenerator2::GetEntryCount() != kContents)
        state.SkipWithError("the text cache grew: the two sides laid out different texts");
    benchmark::DoNotOptimize(gSink);
    // An item is one call, so the item rate counts single slot calls and not rounds of 500.
    state.SetItemsProcessed(state.iterations() * kContents);
    state.counters["slots/native"] = BenchmarkReport::Median(ratios);
    state.counters["slots_us"] = BenchmarkReport::Median(slotUs);
    state.counters["native_us"] = BenchmarkReport::Median(nativeUs);
    // Spreads the total over all calls. With 401 iterations that is 200,500 calls, so a single
    // allocation in the whole run shows as about 5e-06 and not as zero.
    state.counters["heap_allocations_per_call"] = double(allocations) / (double(state.iterations()) * kContents);
}

// Takes the two sides as member pointers, so sizes and draws share the same setup, warm-up and
// checks.
void BM_Run(benchmark::State& state, double (StyleScene::*slots)(), double (StyleScene::*native)())
{
    ScopedEngine engine;
    std::unique_ptr<StyleScene> scene = std::make_unique<StyleScene>();
    if (!scene->ready)
    {
        state.SkipWithError("no OpenGL ES 3.0 context or built-in resources");
        return;
    }
    // One round of each side fills the text cache and makes the materials.
    (scene.get()->*native)();
    (scene.get()->*slots)();
    RunPair(state, *scene, slots, native);
    // Releases the script handles and stops the scene while the engine is still up.
    scene.reset();
}

void BM_CalcSizeThroughSlot(benchmark::State& state)
{
    BM_Run(state, &StyleScene::SlotSizes, &StyleScene::NativeSizes);
}
void BM_DrawThroughSlot(benchmark::State& state)
{
    BM_Run(state, &StyleScene::SlotDraws, &StyleScene::NativeDraws);
}
BENCHMARK(BM_CalcSizeThroughSlot)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(401);
BENCHMARK(BM_DrawThroughSlot)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(101);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    for (const char* name : {"BM_CalcSizeThroughSlot/manual_time", "BM_DrawThroughSlot/manual_time"})
    {
        // Cuts the label out of the benchmark's name by dropping the three characters of BM_ and
        // everything from the slash on. In the first name the slash is at index 22, so 19
        // characters remain: CalcSizeThroughSlot.
        const std::string label = std::string(name).substr(3, std::string(name).find('/') - 3) +
                                  ": 500 script contents through the slot / the native style call with native contents";
        BenchmarkReport::PrintGoal(label.c_str(), recorder.Counter(name, "slots/native"), 1.3, true);
        std::printf("heap allocations per call: %.3g\n", recorder.Counter(name, "heap_allocations_per_call"));
    }
    benchmark::Shutdown();
    return code;
}
