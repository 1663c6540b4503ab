// The controls' two hot paths, each paired in one run with the simplest loop doing the same work:
// - Selectable.FindSelectable to the right over 1,000 enabled selectables in a grid, against plain
//   C++ arithmetic over their world centres (computed once) finding the same pick (goal at most 2x);
//   the script side reads each candidate's rect transform through internal calls.
// - ExecuteEvents.Execute<IPointerClickHandler> on a target of 8 components (its transform, 5 script
//   components that handle nothing, 2 click handlers), against a loop over the same components, held
//   in an array, making the same interface tests, enabled checks and calls (goal at most 3x); the
//   dispatch adds the pooled lists and the collection of the components.
// "x_native" is the median of the iterations' ratios; "bytes" the script heap allocated per call
// after warm-up (goal 0). The reads alone that FindSelectable makes through internal calls show the
// floor of its ratio.

#include <cstdio>
#include <cstdlib>
#include <limits>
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
#include "Runtime/UI/RectTransform.h"
#include "Scripts/QuarnEngine.UI/EventSystems/ExecuteEvents.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine.UI/UI/Selectable.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestScripting.h"

namespace ControlBenchmarkScripts
{
using Oxbind::Ref;
using QuarnEngine::EventSystems::IPointerClickHandler;
using QuarnEngine::EventSystems::PointerEventData;

// Bind declares no interface, so the cast to IPointerClickHandler yields null: a filler costs each
// side one failed test and no call.
class Filler : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(Filler, QuarnEngine::MonoBehaviour)
};

// The handler body is a single increment, so the time measured is that of finding and calling the
// handler rather than of its work.
class ClickCounter : public QuarnEngine::MonoBehaviour, public IPointerClickHandler
{
    OXBIND_CLASS(ClickCounter, QuarnEngine::MonoBehaviour)
public:
    void OnPointerClick(Ref<PointerEventData>) override { ++clicks; }
    int32_t clicks = 0;
};
} // namespace ControlBenchmarkScripts

OXBIND_DEFINE_CLASS(ControlBenchmarkScripts, Filler)
void ControlBenchmarkScripts::Filler::Bind(Oxbind::ClassBuilder<Filler>&)
{
}

OXBIND_DEFINE_CLASS(ControlBenchmarkScripts, ClickCounter)
void ControlBenchmarkScripts::ClickCounter::Bind(Oxbind::ClassBuilder<ClickCounter>& c)
{
    c.Implements<IPointerClickHandler>();
    c.Field("clicks", &ClickCounter::clicks);
    c.Method("OnPointerClick", &ClickCounter::OnPointerClick);
}

namespace
{
using ControlBenchmarkScripts::ClickCounter;
using ControlBenchmarkScripts::Filler;
using Oxbind::Ref;
using QuarnEngine::UI::Selectable;
namespace Events = QuarnEngine::EventSystems;

const int kSelectables = 1000;
// Counts the transform too: 1 transform + 5 fillers + 2 click counters = 8. The constructor
// derives the number of fillers from it.
const int kComponents = 8;

MonoBehaviour& AddScript(Quarn::GameObject& gameObject, ScriptingClass* klass)
{
    return *static_cast<MonoBehaviour*>(AddComponent(gameObject, ClassID_MonoBehaviour, klass));
}

// T is the caller's claim about the class behind the behaviour, so name the class the component
// was added with.
template <class T>
Ref<T> ScriptOf(MonoBehaviour& behaviour)
{
    return Ref<T>::FromObject(static_cast<System::Object*>(behaviour.GetInstance()));
}

// Holds the data of both sides. The centres and the start point are a snapshot taken in the
// constructor, so moving a selectable later would leave NativeFind working on old positions.
struct Scene
{
    Scene()
    {
        StartUIScriptEngine();
        for (ScriptingClass* klass : {Selectable::StaticClass(), Filler::StaticClass(), ClickCounter::StaticClass()})
            CreateScriptAsset(klass);
        Quarn::GameObject& root = NewOverlayCanvas();
        // Added before the grid so that it comes first in the list of selectables, which
        // ScriptFind's index arithmetic relies on. At x = -1000 it lies left of the whole grid,
        // whose first column is at -500.
        origin = &AddSelectable(root, Vector2f(-1000, 0));
        // 40 columns of 25 to the origin's right, some above and some below its line.
        for (int i = 0; i < kSelectables; ++i)
        {
            // Column i % 40 and row i / 40 (integer division), 30 units apart: i = 0 lands at
            // (-500, -360), i = 41 at (-470, -330), i = 999 at (670, 360). Row 12 has y = 0, the
            // origin's own line.
            MonoBehaviour& added = AddSelectable(root, Vector2f(float(i % 40) * 30 - 500, float(i / 40) * 30 - 360));
            Transform& transform = added.GetGameObject().GetComponentTransform();
            const Rectf rect = static_cast<::UI::RectTransform&>(transform).GetRect();
            // GetRect is in the element's local space, so the centre is computed there and then
            // taken to world space; this holds for any pivot.
            centres.push_back(transform.TransformPoint(Vector3f(rect.x + rect.width * 0.5F, rect.y + rect.height * 0.5F, 0)));
        }
        Transform& originTransform = origin->GetGameObject().GetComponentTransform();
        const Rectf originRect = static_cast<::UI::RectTransform&>(originTransform).GetRect();
        // The search starts from the middle of the origin's right edge, not from its centre. The
        // scores depend on this point, so it has to suit the direction (1, 0, 0) used by both
        // finds.
        start = originTransform.TransformPoint(Vector3f(originRect.x + originRect.width, originRect.y + originRect.height * 0.5F, 0));

        target = &NewGameObject("Target");
        // 8 - 3 = 5 fillers; the three left out are the transform and the two click counters.
        for (int i = 0; i < kComponents - 3; ++i)
            AddScript(*target, Filler::StaticClass());
        // The click counters go last: BM_ExecuteClick takes the last script component as its
        // clicker and treats it as a ClickCounter.
        AddScript(*target, ClickCounter::StaticClass());
        AddScript(*target, ClickCounter::StaticClass());
        if (target->GetComponentCount() != kComponents)
            std::abort();
    }
    // The element needs its RectTransform because the constructor and ScriptReads both cast its
    // transform to that type. A size of 20 at a spacing of 30 keeps neighbours 10 units apart.
    MonoBehaviour& AddSelectable(Quarn::GameObject& root, Vector2f at)
    {
        Quarn::GameObject& element = NewGameObject("Selectable", &root.GetComponentTransform());
        auto& rect = *static_cast<::UI::RectTransform*>(AddComponent(element, ClassID_RectTransform, nullptr));
        rect.SetSizeDelta(Vector2f(20, 20));
        rect.SetAnchoredPosition(at);
        return AddScript(element, Selectable::StaticClass());
    }

    // The index of the best pick in the list of selectables, or -1.
    int ScriptFind()
    {
        Ref<Selectable> pick = ScriptOf<Selectable>(*origin)->FindSelectable(QuarnEngine::Vector3(1, 0, 0));
        benchmark::DoNotOptimize(pick.Get());
        // The origin holds index 0 of the list, so grid element i sits at i + 1. Subtracting 1
        // gives an index comparable with NativeFind's, which counts in centres.
        return Selectable::get_allSelectables()->IndexOf(pick) - 1;
    }
    // What FindSelectable cannot avoid: per candidate the engine-object test, its transform, its
    // rect and the transform of its centre, each an internal call.
    int ScriptReads()
    {
        Ref<Selectable::SelectableList> list = Selectable::get_allSelectables();
        float sum = 0;
        for (int32_t i = 0; i < list->get_Count(); ++i)
        {
            Ref<Selectable> sel = (*list)[i];
            // Uses the engine's own equality operator, not a plain reference comparison, since
            // that test is part of the cost being measured.
            if (QuarnEngine::Object::op_Equality(sel, nullptr))
                continue;
            Ref<QuarnEngine::RectTransform> rect = Oxbind::As<QuarnEngine::RectTransform>(sel->get_transform());
            const QuarnEngine::Vector2 centre = rect->get_rect().get_center();
            sum += rect->TransformPoint(QuarnEngine::Vector3(centre.x, centre.y, 0)).x;
        }
        benchmark::DoNotOptimize(sum);
        return int(sum);
    }
    // One pass over the centres that keeps the highest score; returns -1 when no centre lies to
    // the right of the start.
    int NativeFind()
    {
        const Vector3f dir(1, 0, 0);
        float best = -std::numeric_limits<float>::infinity();
        int pick = -1;
        for (size_t i = 0; i < centres.size(); ++i)
        {
            const Vector3f offset = centres[i] - start;
            const float dot = Dot(dir, offset);
            // Drops centres behind or exactly level with the start. It also keeps a zero offset
            // from reaching the division below.
            if (dot <= 0.0F)
                continue;
            // Favours candidates that are both near and well aligned. With an unscaled canvas,
            // element 480 is 490 to the right on the line: 490 / 240100 = 0.00204. Its neighbour
            // one row up gets 490 / 241000 = 0.00203 and the next column 520 / 270400 = 0.00192,
            // so 480 wins.
            const float score = dot / SqrMagnitude(offset);
            // Strictly greater, so the first of two equal scores stays. Rows equally far above and
            // below the line do tie, and a different rule could change the index compared with the
            // script's.
            if (score > best)
            {
                best = score;
                pick = int(i);
            }
        }
        // The timed lambda ignores the return value; without this the compiler could drop the
        // whole loop.
        benchmark::DoNotOptimize(pick);
        return pick;
    }

    // Needs clicker, which stays null until BM_ExecuteClick sets it. The clicker only supplies the
    // game object to dispatch on.
    bool ScriptExecute(Ref<Events::PointerEventData> data)
    {
        return Events::ExecuteEvents::Execute<Events::IPointerClickHandler>(ScriptOf<ClickCounter>(*clicker)->get_gameObject(), data,
                                                                            Events::ExecuteEvents::get_pointerClickHandler());
    }
    // The dispatch's tests and calls over the components held in an array.
    static bool NativeExecute(Ref<Oxbind::Array<QuarnEngine::Component>> components, Ref<Events::PointerEventData> data)
    {
        int handled = 0;
        for (int32_t i = 0; i < components->get_Length(); ++i)
        {
            Ref<QuarnEngine::Component> component = (*components)[i];
            // Null for the transform and the five fillers, so a pass over the target makes 8 tests
            // and 2 calls.
            Ref<Events::IPointerClickHandler> handler = Oxbind::As<Events::IPointerClickHandler>(component);
            if (handler == nullptr)
                continue;
            Ref<QuarnEngine::Behaviour> behaviour = Oxbind::As<QuarnEngine::Behaviour>(component);
            // A handler that is no Behaviour has no enabled state and is called; one that is must
            // be enabled and active.
            if (QuarnEngine::Object::op_Inequality(behaviour, nullptr) && !(behaviour->get_enabled() && behaviour->get_isActiveAndEnabled()))
                continue;
            // The event data is cast again for each handler, inside the loop, as part of the work
            // compared.
            handler->OnPointerClick(Oxbind::As<Events::PointerEventData>(data));
            ++handled;
        }
        return handled > 0;
    }

    MonoBehaviour* origin = nullptr;
    MonoBehaviour* clicker = nullptr;
    Quarn::GameObject* target = nullptr;
    // Indexed like the grid: the origin has no entry here.
    std::vector<Vector3f> centres;
    Vector3f start;
};

Scene& TheScene()
{
    // Built on first use by whichever benchmark runs first, then shared by all repetitions. It is
    // never deleted, so no destructor runs at process exit.
    static Scene* scene = new Scene();
    return *scene;
}

// Stays -1 if its benchmark does not run. Each repetition overwrites it, so main prints the last
// one's value.
double g_FindBytes = -1;
double g_ExecuteBytes = -1;

void BM_FindSelectable(benchmark::State& state)
{
    Scene& scene = TheScene();
    // Also runs both sides once before timing. The second test catches the case where both agree
    // but found nothing.
    if (scene.ScriptFind() != scene.NativeFind() || scene.NativeFind() < 0)
    {
        std::fprintf(stderr, "the two sides pick different selectables\n");
        std::abort();
    }
    std::vector<double> ratios;
    int64_t allocated = 0;
    BenchmarkReport::PairedSides sides(
        [&] {
            // The allocation counter is read outside SecondsOf, so reading it adds nothing to the
            // measured time.
            const int64_t before = oxbind_gc_get_total_allocated_bytes();
            const double seconds = SecondsOf([&] { scene.ScriptFind(); });
            allocated += oxbind_gc_get_total_allocated_bytes() - before;
            return seconds;
        },
        [&] { return SecondsOf([&] { scene.NativeFind(); }); });
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        // Manual timing takes its time from here: only the script side is reported, while the
        // native side shows up through the ratio.
        state.SetIterationTime(seconds.measured);
    });
    state.SetItemsProcessed(state.iterations() * kSelectables);
    // An average over the run: 32 bytes on every call shows as 32, but a single 3,000-byte
    // allocation in 300 iterations shows as 10.
    g_FindBytes = double(allocated) / double(state.iterations());
    state.counters["x_native"] = BenchmarkReport::Median(ratios);
    state.counters["bytes"] = g_FindBytes;
    state.counters["goal"] = 2;
}

// The floor of the script side: its internal-call reads alone against the same native loop.
void BM_FindSelectableReads(benchmark::State& state)
{
    Scene& scene = TheScene();
    std::vector<double> ratios;
    // Same baseline as BM_FindSelectable, so the two ratios can be compared directly.
    BenchmarkReport::PairedSides sides([&] { return SecondsOf([&] { scene.ScriptReads(); }); },
                                       [&] { return SecondsOf([&] { scene.NativeFind(); }); });
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        state.SetIterationTime(seconds.measured);
    });
    state.counters["x_native"] = BenchmarkReport::Median(ratios);
}

void BM_ExecuteClick(benchmark::State& state)
{
    Scene& scene = TheScene();
    // Each match overwrites the previous one, leaving the last script component, the second
    // ClickCounter. The class ID test skips the transform, for which the cast would be invalid.
    for (int i = 0; i < scene.target->GetComponentCount(); ++i)
        if (scene.target->GetComponentClassIDAtIndex(i) == ClassID_MonoBehaviour)
            scene.clicker = &static_cast<MonoBehaviour&>(scene.target->GetComponentAtIndex(i));
    Ref<Events::PointerEventData> data = Oxbind::New<Events::PointerEventData>(nullptr);
    // Collected once, before timing, so the native loop pays nothing for it.
    Ref<Oxbind::Array<QuarnEngine::Component>> components = ScriptOf<ClickCounter>(*scene.clicker)->GetComponents<QuarnEngine::Component>();
    if (components->get_Length() != kComponents || !scene.ScriptExecute(data) || !Scene::NativeExecute(components, data))
    {
        std::fprintf(stderr, "the target does not hold its 8 components with 2 handlers\n");
        std::abort();
    }
    // Both sides must repeat the same number of calls or the ratio loses its meaning. The batch
    // also spreads the cost of reading the clock over 100 calls.
    const int kCalls = 100;
    std::vector<double> ratios;
    int64_t allocated = 0;
    BenchmarkReport::PairedSides sides(
        [&] {
            const int64_t before = oxbind_gc_get_total_allocated_bytes();
            const double seconds = SecondsOf([&] {
                for (int i = 0; i < kCalls; ++i)
                    scene.ScriptExecute(data);
            });
            allocated += oxbind_gc_get_total_allocated_bytes() - before;
            return seconds;
        },
        [&] {
            return SecondsOf([&] {
                for (int i = 0; i < kCalls; ++i)
                    Scene::NativeExecute(components, data);
            });
        });
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        // This is the time of a whole batch, so the reported microseconds are per 100 dispatches;
        // the item count below gives the rate per dispatch.
        state.SetIterationTime(seconds.measured);
    });
    state.SetItemsProcessed(state.iterations() * kCalls);
    // Divides by every dispatch made: 300 iterations x 100 calls = 30,000 per repetition.
    g_ExecuteBytes = double(allocated) / (double(state.iterations()) * kCalls);
    state.counters["x_native"] = BenchmarkReport::Median(ratios);
    state.counters["bytes"] = g_ExecuteBytes;
    state.counters["goal"] = 3;
}

// The iteration count is fixed, so each repetition yields 300 ratios for its median, and only
// aggregates over the 5 repetitions are reported.
BENCHMARK(BM_FindSelectable)->UseManualTime()->Iterations(300)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FindSelectableReads)->UseManualTime()->Iterations(300)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExecuteClick)->UseManualTime()->Iterations(300)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    // Must come before the printing below: it fills the recorder and the two byte globals.
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    // The goals passed here repeat those in the "goal" counters, so change both together.
    BenchmarkReport::PrintGoal("FindSelectable over 1,000 selectables / the same arithmetic over their centres",
                               recorder.Counter("BM_FindSelectable/manual_time", "x_native"), 2, true);
    std::printf("its floor, the internal-call reads of the candidates alone / the same arithmetic: %.3g\n",
                recorder.Counter("BM_FindSelectableReads/manual_time", "x_native"));
    BenchmarkReport::PrintGoal("Execute<IPointerClickHandler> on 8 components / the same tests and calls",
                               recorder.Counter("BM_ExecuteClick/manual_time", "x_native"), 3, true);
    std::printf("heap bytes per FindSelectable: %g, per Execute: %g (goal 0)\n", g_FindBytes, g_ExecuteBytes);
    benchmark::Shutdown();
    // The exit status is the one Run gave; nothing from the PrintGoal calls feeds into it.
    return code;
}
