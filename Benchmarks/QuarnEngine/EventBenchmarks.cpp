// A QuarnEvent<float> with 10 run-time listeners raised from a script against the plainest loop that
// invokes the same 10 delegates, paired in every iteration. A raise adds its snapshot of the call
// list and one argument check per call; after the first it allocates nothing (the argument's box is
// the event's own and is reused).
//
// The floor: the same raise written as plain C++ doing only what the event's data flow cannot drop
// (the argument into the box; a snapshot of the call records; per record a virtual call, the
// argument's type check against the record's type argument, the unbox, the delegate's invoke) is
// paired with the direct calls, and the raise with the floor.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Handle.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Scripts/QuarnEngine/Events/QuarnEvent.h"
#include "Scripts/QuarnEngine/QuarnEngineAssembly.h"

namespace Bench
{
using namespace QuarnEngine::Events;
using Oxbind::Ref;

class Receiver : public System::Object
{
    OXBIND_CLASS(Receiver, System::Object)
public:
    void Add(float value) { sum += value; }
    float sum = 0;
};

class FloatEvent : public QuarnEvent<float>
{
    OXBIND_CLASS(FloatEvent, QuarnEvent<float>)
};
} // namespace Bench

OXBIND_DEFINE_CLASS(Bench, Receiver)
void Bench::Receiver::Bind(Oxbind::ClassBuilder<Receiver>& c)
{
    c.Method("Add", &Receiver::Add);
}

OXBIND_DEFINE_CLASS(Bench, FloatEvent)
void Bench::FloatEvent::Bind(Oxbind::ClassBuilder<FloatEvent>&)
{
}

namespace
{
using Oxbind::Ref;
constexpr int kListeners = 10;
constexpr int kRaises = 1000;

struct Scene
{
    Oxbind::Handle<Bench::FloatEvent> event;
    Oxbind::Handle<Oxbind::Array<Bench::QuarnAction<float>>> actions;
};

Scene& TheScene()
{
    static Scene* s_Scene = [] {
        oxbind_init("Oxbind Root Domain");
        oxbind_register_assembly(kQuarnEngineAssemblyName, &RegisterQuarnEngineAssembly);
        oxbind_register_assembly("EventBenchmarks.dll", [](Oxbind::AssemblyBuilder& assembly) {
            assembly.Class<Bench::Receiver>().Class<Bench::FloatEvent>();
        });
        Scene* scene = new Scene();
        Ref<Bench::FloatEvent> event = Oxbind::New<Bench::FloatEvent>();
        Ref<Oxbind::Array<Bench::QuarnAction<float>>> actions = Oxbind::Array<Bench::QuarnAction<float>>::New(kListeners);
        for (int i = 0; i < kListeners; ++i)
        {
            Ref<Bench::Receiver> receiver = Oxbind::New<Bench::Receiver>();
            (*actions)[i] = Oxbind::NewDelegate<Bench::QuarnAction<float>>(receiver, &Bench::Receiver::Add);
            event->AddListener((*actions)[i]);
        }
        scene->event = event;
        scene->actions = actions;
        return scene;
    }();
    return *s_Scene;
}

// The floor's call record: its type argument and delegate as plain pointers.
class PlainCall
{
public:
    PlainCall(Oxbind::TypeInfo* type, System::Delegate* action) : m_Type(type), m_Action(action) {}
    virtual ~PlainCall() = default;
    virtual void Invoke(System::Object* argument);

private:
    Oxbind::TypeInfo* m_Type;
    System::Delegate* m_Action; // kept alive by the scene's array
};

__attribute__((noinline)) void PlainCall::Invoke(System::Object* argument)
{
    if (argument != nullptr && !Oxbind::Internal::IsInstance(argument, m_Type))
        std::abort();
    void* params[1] = {Oxbind::Internal::UnboxValue(argument, m_Type)};
    m_Action->InvokeWithParams(params);
}

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

double g_Ratio = 0;
double g_BytesPerRaise = -1;
double g_FloorRatio = 0;
double g_RaiseOverFloor = 0;

// Runs the floor's raises; `box` is the floor's own argument box.
struct Floor
{
    explicit Floor(Scene& scene)
    {
        Oxbind::TypeInfo* type = Oxbind::ClassOf<float>::Get();
        const float zero = 0;
        box = Ref<System::Object>::FromObject(Oxbind::Internal::BoxValue(type, &zero));
        for (int i = 0; i < kListeners; ++i)
            calls.emplace_back(type, (*scene.actions.Get())[i].Get());
        for (PlainCall& call : calls)
            records.push_back(&call);
        snapshot.reserve(records.size());
    }
    double Raises()
    {
        System::Object* argument = box.Get().GetObject();
        Oxbind::TypeInfo* type = Oxbind::ClassOf<float>::Get();
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < kRaises; ++r)
        {
            *static_cast<float*>(Oxbind::Internal::UnboxValue(argument, type)) = 0.5F;
            snapshot.assign(records.begin(), records.end());
            for (PlainCall* call : snapshot)
                call->Invoke(argument);
            snapshot.clear();
        }
        return Seconds(start);
    }

    Oxbind::Handle<System::Object> box;
    std::vector<PlainCall> calls;
    std::vector<PlainCall*> records;
    std::vector<PlainCall*> snapshot;
};

double DirectCalls(Oxbind::Array<Bench::QuarnAction<float>>& actions)
{
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < kRaises; ++r)
        for (int i = 0; i < kListeners; ++i)
            actions[i]->Invoke(0.5F);
    return Seconds(start);
}

double EventRaises(Bench::FloatEvent& event)
{
    const auto start = std::chrono::steady_clock::now();
    for (int r = 0; r < kRaises; ++r)
        event.Invoke(0.5F);
    return Seconds(start);
}

// The median of the per-iteration ratios measured / baseline; the iteration time is one measured raise.
double PairedMedianRatio(benchmark::State& state, const BenchmarkReport::PairedSides& sides)
{
    std::vector<double> ratios;
    BenchmarkReport::RunPaired(state, sides, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        state.SetIterationTime(seconds.measured / kRaises);
    });
    return BenchmarkReport::Median(ratios);
}

void BM_RaiseAgainstDirectCalls(benchmark::State& state)
{
    Scene& scene = TheScene();
    Ref<Bench::FloatEvent> event = scene.event.Get();
    Ref<Oxbind::Array<Bench::QuarnAction<float>>> actions = scene.actions.Get();
    event->Invoke(0.5F); // the first raise builds the (empty) persistent calls and makes the box
    int64_t allocated = 0;
    auto raises = [&] {
        const int64_t before = oxbind_gc_get_total_allocated_bytes();
        const double seconds = EventRaises(*event);
        allocated += oxbind_gc_get_total_allocated_bytes() - before;
        return seconds;
    };
    auto direct = [&] { return DirectCalls(*actions); };
    g_Ratio = PairedMedianRatio(state, {raises, direct});
    g_BytesPerRaise = double(allocated) / (double(state.iterations()) * kRaises);
    state.counters["x_direct"] = g_Ratio;
    state.counters["bytes_per_raise"] = g_BytesPerRaise;
}
BENCHMARK(BM_RaiseAgainstDirectCalls)->UseManualTime()->Iterations(301)->Unit(benchmark::kNanosecond);

void BM_FloorAgainstDirectCalls(benchmark::State& state)
{
    Scene& scene = TheScene();
    Ref<Oxbind::Array<Bench::QuarnAction<float>>> actions = scene.actions.Get();
    Floor floor(scene);
    g_FloorRatio = PairedMedianRatio(state, {[&] { return floor.Raises(); }, [&] { return DirectCalls(*actions); }});
    state.counters["x_direct"] = g_FloorRatio;
}
BENCHMARK(BM_FloorAgainstDirectCalls)->UseManualTime()->Iterations(301)->Unit(benchmark::kNanosecond);

void BM_RaiseAgainstFloor(benchmark::State& state)
{
    Scene& scene = TheScene();
    Ref<Bench::FloatEvent> event = scene.event.Get();
    Floor floor(scene);
    event->Invoke(0.5F);
    g_RaiseOverFloor = PairedMedianRatio(state, {[&] { return EventRaises(*event); }, [&] { return floor.Raises(); }});
    state.counters["x_floor"] = g_RaiseOverFloor;
}
BENCHMARK(BM_RaiseAgainstFloor)->UseManualTime()->Iterations(301)->Unit(benchmark::kNanosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    BenchmarkReport::PrintGoal("QuarnEvent<float> raise to 10 listeners / the same 10 delegates invoked directly", g_Ratio, 2, true);
    std::printf("heap bytes allocated per raise after the first: %g (goal 0)\n", g_BytesPerRaise);
    std::printf("floor of the event's data flow in plain C++ / the direct calls: %.2f\n", g_FloorRatio);
    std::printf("QuarnEvent<float> raise / the floor: %.2f\n", g_RaiseOverFloor);
    benchmark::Shutdown();
    return code;
}
