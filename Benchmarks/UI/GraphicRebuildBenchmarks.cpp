// The canvas update registry's pass rebuilding 500 dirty graphics through the script run time (each
// a base quad: a pooled vertex list, the component walk for vertex modifiers, four vertices copied
// into its canvas renderer; the graphics are dirtied before the timer starts), paired in one run with the simplest loop doing the same work: the same
// 2,000 vertices filled natively into the same canvas renderers. "x_native" is the median of the
// iterations' ratios of the pass's time over the native loop's (goal at most 4x).

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Benchmarks/UI/UIBenchmarkSupport.h"
#include "Benchmarks/UI/UIScriptBenchmarkSupport.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/UIVertex.h"
#include "Scripts/QuarnEngine.UI/UI/Graphic.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"

namespace
{
const int kGraphics = 500;

// A graphic drawing the base quad.
class QuadGraphic final : public QuarnEngine::UI::Graphic
{
    OXBIND_CLASS(QuadGraphic, QuarnEngine::UI::Graphic)
};
} // namespace

OXBIND_DEFINE_CLASS(, QuadGraphic)
void QuadGraphic::Bind(Oxbind::ClassBuilder<QuadGraphic>&)
{
}

namespace
{
struct Scene
{
    Scene()
    {
        StartUIScriptEngine();
        CreateScriptAsset(QuadGraphic::StaticClass());
        Quarn::GameObject& root = NewOverlayCanvas();
        for (int i = 0; i < kGraphics; ++i)
        {
            Quarn::GameObject& element = NewGameObject("Graphic", &root.GetComponentTransform());
            auto& rect = *static_cast<UI::RectTransform*>(AddComponent(element, ClassID_RectTransform, nullptr));
            rect.SetSizeDelta(Vector2f(8, 8));
            rect.SetAnchoredPosition(Vector2f(float(i % 25) * 10, float(i / 25) * 10));
            renderers.push_back(static_cast<UI::CanvasRenderer*>(AddComponent(element, ClassID_CanvasRenderer, nullptr)));
            graphics.push_back(static_cast<MonoBehaviour*>(AddComponent(element, ClassID_MonoBehaviour, QuadGraphic::StaticClass())));
        }
        // Once, so that both sides refill renderers holding the same quads.
        Dirty();
        ScriptPass();
        for (const UI::CanvasRenderer* renderer : renderers)
            if (renderer->GetVertexCount() != 4)
            {
                std::fprintf(stderr, "a graphic did not hand its quad over\n");
                std::abort();
            }
        quads.resize(renderers.size() * 4);
        for (size_t i = 0; i < renderers.size(); ++i)
            for (size_t v = 0; v < 4; ++v)
                quads[i * 4 + v] = renderers[i]->GetVertices()[v];
    }
    // Every graphic's vertices dirtied (queued in the registry), outside the timed pass.
    void Dirty()
    {
        // The components hold their script objects.
        for (MonoBehaviour* graphic : graphics)
            Oxbind::Ref<QuadGraphic>::FromObject(static_cast<System::Object*>(graphic->GetInstance()))->SetVerticesDirty();
    }
    void ScriptPass() { SendWillRenderCanvases(); }
    // The same quads built in a list and copied into the same renderers.
    void NativePass()
    {
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            scratch.assign(quads.begin() + std::ptrdiff_t(i * 4), quads.begin() + std::ptrdiff_t(i * 4 + 4));
            renderers[i]->SetVertices(scratch.data(), int(scratch.size()));
        }
    }
    std::vector<UI::CanvasRenderer*> renderers;
    std::vector<MonoBehaviour*> graphics;
    std::vector<UI::UIVertex> quads;
    std::vector<UI::UIVertex> scratch;
};

void BM_RebuildDirtyGraphics(benchmark::State& state)
{
    static Scene* scene = new Scene();
    std::vector<double> ratios;
    BenchmarkReport::PairedSides sides(
        [&] {
            scene->Dirty();
            return SecondsOf([&] { scene->ScriptPass(); });
        },
                                       [&] { return SecondsOf([&] { scene->NativePass(); }); });
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        state.SetIterationTime(seconds.measured);
    });
    state.SetItemsProcessed(state.iterations() * kGraphics);
    state.counters["x_native"] = BenchmarkReport::Median(ratios);
    state.counters["goal"] = 4;
}
BENCHMARK(BM_RebuildDirtyGraphics)->UseManualTime()->Iterations(300)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    BenchmarkReport::PrintGoal("the registry pass rebuilding 500 dirty graphics / the same 2,000 vertices filled natively",
                               recorder.Counter("BM_RebuildDirtyGraphics/manual_time", "x_native"), 4, true);
    benchmark::Shutdown();
    return code;
}
