// A QuarnEvent<float> with 10 run-time listeners raised from a script against the plainest loop that
// invokes the same 10 delegates, paired in every iteration. A raise adds its snapshot of the call
// list and one argument check per call; after the first it allocates nothing (the argument's box is
// the event's own and is reused).

#include <chrono>
#include <cstdio>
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

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

double g_Ratio = 0;
double g_BytesPerRaise = -1;

void BM_RaiseAgainstDirectCalls(benchmark::State& state)
{
    Scene& scene = TheScene();
    Ref<Bench::FloatEvent> event = scene.event.Get();
    Ref<Oxbind::Array<Bench::QuarnAction<float>>> actions = scene.actions.Get();
    event->Invoke(0.5F); // the first raise builds the (empty) persistent calls and makes the box
    int64_t allocated = 0;
    auto raises = [&] {
        const int64_t before = oxbind_gc_get_total_allocated_bytes();
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < kRaises; ++r)
            event->Invoke(0.5F);
        const double seconds = Seconds(start);
        allocated += oxbind_gc_get_total_allocated_bytes() - before;
        return seconds;
    };
    auto direct = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int r = 0; r < kRaises; ++r)
            for (int i = 0; i < kListeners; ++i)
                (*actions)[i]->Invoke(0.5F);
        return Seconds(start);
    };
    std::vector<double> ratios;
    BenchmarkReport::RunPaired(state, {raises, direct}, [&](const BenchmarkReport::PairedSeconds& seconds) {
        ratios.push_back(seconds.measured / seconds.baseline);
        state.SetIterationTime(seconds.measured / kRaises);
    });
    g_Ratio = BenchmarkReport::Median(ratios);
    g_BytesPerRaise = double(allocated) / (double(state.iterations()) * kRaises);
    state.counters["x_direct"] = g_Ratio;
    state.counters["bytes_per_raise"] = g_BytesPerRaise;
}
BENCHMARK(BM_RaiseAgainstDirectCalls)->UseManualTime()->Iterations(301)->Unit(benchmark::kNanosecond);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    BenchmarkReport::PrintGoal("QuarnEvent<float> raise to 10 listeners / the same 10 delegates invoked directly", g_Ratio, 2, true);
    std::printf("heap bytes allocated per raise after the first: %g (goal 0)\n", g_BytesPerRaise);
    benchmark::Shutdown();
    return code;
}
