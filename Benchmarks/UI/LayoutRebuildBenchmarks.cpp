// The canvas update registry's pass rebuilding a vertical layout group of 500 children with layout
// elements (each child's three sizes read through the layout utility on both axes, its rectangle set
// through the rect transform's internal calls; the group is queued before the timer starts), paired
// in one run with the simplest loop doing the same work: the same 500 rectangles set through the
// native UI::RectTransform setters, once per axis as the group's two placement passes do.
// "x_native" is the median of the iterations' ratios of the pass's time over the native loop's
// (goal at most 4x). BM_SizeReadsAlone times only the reads the group's passes make through the
// layout utility (min, preferred and flexible of every child, in the size pass and again in the
// placement pass of each axis), against the same native loop: the floor of the data flow.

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
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/UI/RectTransform.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutElement.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutGroup.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutRebuilder.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutUtility.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"

namespace
{
const int kChildren = 500;

template <class T>
Oxbind::Ref<T> ScriptOf(MonoBehaviour& behaviour)
{
    return Oxbind::Ref<T>::FromObject(static_cast<System::Object*>(behaviour.GetInstance()));
}

struct Placement
{
    Vector2f anchorMin, anchorMax, sizeDelta, anchoredPosition;
};

struct Scene
{
    Scene()
    {
        StartUIScriptEngine();
        CreateScriptAsset(QuarnEngine::UI::VerticalLayoutGroup::StaticClass());
        CreateScriptAsset(QuarnEngine::UI::LayoutElement::StaticClass());
        Quarn::GameObject& root = NewOverlayCanvas();
        Quarn::GameObject& column = NewGameObject("Column", &root.GetComponentTransform());
        group = static_cast<UI::RectTransform*>(AddComponent(column, ClassID_RectTransform, nullptr));
        group->SetSizeDelta(Vector2f(200, float(kChildren) * 12));
        AddComponent(column, ClassID_MonoBehaviour, QuarnEngine::UI::VerticalLayoutGroup::StaticClass());
        for (int i = 0; i < kChildren; ++i)
        {
            Quarn::GameObject& child = NewGameObject("Child", &column.GetComponentTransform());
            children.push_back(static_cast<UI::RectTransform*>(AddComponent(child, ClassID_RectTransform, nullptr)));
            auto& element = *static_cast<MonoBehaviour*>(AddComponent(child, ClassID_MonoBehaviour, QuarnEngine::UI::LayoutElement::StaticClass()));
            Oxbind::Ref<QuarnEngine::UI::LayoutElement> script = ScriptOf<QuarnEngine::UI::LayoutElement>(element);
            script->set_minHeight(5);
            script->set_preferredHeight(float(8 + i % 5));
            script->set_flexibleHeight(i % 2 == 0 ? 1.0f : 0.0f);
        }
        // Once, so that both sides set rectangles already holding their values.
        Queue();
        ScriptPass();
        for (const UI::RectTransform* rect : children)
        {
            placements.push_back({rect->GetAnchorMin(), rect->GetAnchorMax(), rect->GetSizeDelta(), rect->GetAnchoredPosition()});
            if (rect->GetSizeDelta().y < 5)
            {
                std::fprintf(stderr, "the group did not lay its children out\n");
                std::abort();
            }
        }
    }
    // The group's hierarchy queued in the registry, outside the timed pass.
    void Queue()
    {
        QuarnEngine::UI::LayoutRebuilder::MarkLayoutForRebuild(
            Oxbind::Ref<QuarnEngine::RectTransform>::FromObject(static_cast<System::Object*>(Scripting::ScriptingWrapperFor(group))));
    }
    void ScriptPass() { SendWillRenderCanvases(); }
    void NativePass()
    {
        for (int axis = 0; axis < 2; ++axis)
            for (size_t i = 0; i < children.size(); ++i)
            {
                const Placement& p = placements[i];
                children[i]->SetAnchorMin(p.anchorMin);
                children[i]->SetAnchorMax(p.anchorMax);
                children[i]->SetSizeDelta(p.sizeDelta);
                children[i]->SetAnchoredPosition(p.anchoredPosition);
            }
    }
    // What the two passes of both axes read of each child.
    float SizeReads()
    {
        float sum = 0;
        for (int axis = 0; axis < 2; ++axis)
            for (int pass = 0; pass < 2; ++pass)
                for (UI::RectTransform* child : children)
                {
                    Oxbind::Ref<QuarnEngine::RectTransform> rect = Oxbind::Ref<QuarnEngine::RectTransform>::FromObject(
                        static_cast<System::Object*>(Scripting::ScriptingWrapperFor(child)));
                    using QuarnEngine::UI::LayoutUtility;
                    sum += LayoutUtility::GetMinSize(rect, axis) + LayoutUtility::GetPreferredSize(rect, axis) +
                           LayoutUtility::GetFlexibleSize(rect, axis);
                }
        return sum;
    }
    UI::RectTransform* group = nullptr;
    std::vector<UI::RectTransform*> children;
    std::vector<Placement> placements;
};

// One scene for both benchmarks: the engine starts once per process.
Scene* TheScene()
{
    static Scene* scene = new Scene();
    return scene;
}

void BM_RebuildVerticalGroup(benchmark::State& state)
{
    Scene* scene = TheScene();
    std::vector<double> ratios;
    BenchmarkReport::PairedSides sides(
        [&] {
            scene->Queue();
            return SecondsOf([&] { scene->ScriptPass(); });
        },
        [&] { return SecondsOf([&] { scene->NativePass(); }); });
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        state.SetIterationTime(seconds.measured);
    });
    state.SetItemsProcessed(state.iterations() * kChildren);
    state.counters["x_native"] = BenchmarkReport::Median(ratios);
    state.counters["goal"] = 4;
}
void BM_SizeReadsAlone(benchmark::State& state)
{
    Scene* scene = TheScene();
    std::vector<double> ratios;
    float sink = 0;
    BenchmarkReport::PairedSides sides([&] { return SecondsOf([&] { sink += scene->SizeReads(); }); },
                                       [&] { return SecondsOf([&] { scene->NativePass(); }); });
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        state.SetIterationTime(seconds.measured);
    });
    benchmark::DoNotOptimize(sink);
    state.counters["x_native"] = BenchmarkReport::Median(ratios);
}

BENCHMARK(BM_RebuildVerticalGroup)->UseManualTime()->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SizeReadsAlone)->UseManualTime()->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    BenchmarkReport::PrintGoal("the registry pass rebuilding a vertical group of 500 children / the same 500 rectangles set natively",
                               recorder.Counter("BM_RebuildVerticalGroup/manual_time", "x_native"), 4, true);
    std::printf("the same children's size reads alone / the same 500 rectangles set natively: %.1f\n",
                recorder.Counter("BM_SizeReadsAlone/manual_time", "x_native"));
    benchmark::Shutdown();
    return code;
}
