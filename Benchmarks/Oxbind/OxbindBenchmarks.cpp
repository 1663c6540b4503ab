// Calling a script method through its method record (the engine's path: the invoke boundary, the
// invoker, the virtual call) against a direct C++ virtual call, on the same 10,000 objects.
// The program prints the ratio of the two after the run; the goal is at most 3.
#include <benchmark/benchmark.h>

#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Handle.h"
#include "Platform/Oxbind/OxbindApi.h"

namespace Bench
{
using namespace Oxbind;

class Behaviour : public System::Object
{
    OXBIND_CLASS(Behaviour, System::Object)
public:
    virtual void Update() {}
};

class Mover : public Behaviour
{
    OXBIND_CLASS(Mover, Behaviour)
public:
    float position = 0.0f;
    float velocity = 1.5f;
    int32_t frames = 0;
    void Update() override
    {
        position += velocity * 0.016f;
        ++frames;
    }
};

OXBIND_DEFINE_CLASS(Bench, Behaviour)
void Behaviour::Bind(ClassBuilder<Behaviour>& c)
{
    c.Virtual("Update", &Behaviour::Update);
}

OXBIND_DEFINE_CLASS(Bench, Mover)
void Mover::Bind(ClassBuilder<Mover>& c)
{
    c.Field("position", &Mover::position);
    c.Field("velocity", &Mover::velocity);
    c.Field("frames", &Mover::frames);
    c.Override("Update", &Mover::Update);
}

constexpr int kObjects = 10000;

struct Scene
{
    Handle<Array<Behaviour>> keep; // the objects stay alive through this array
    std::vector<Behaviour*> objects;
    MethodInfo* update = nullptr;
};

static Scene& GetScene()
{
    static Scene* s_Scene = [] {
        oxbind_init("Oxbind Root Domain");
        Scene* scene = new Scene();
        Ref<Array<Behaviour>> all = Array<Behaviour>::New(kObjects);
        for (int i = 0; i < kObjects; ++i)
        {
            Ref<Mover> m = New<Mover>();
            (*all)[i] = m;
            scene->objects.push_back(m.Get());
        }
        scene->keep = all;
        // The engine looks the message up once per class and keeps the record.
        scene->update = oxbind_class_get_method_from_name(Mover::StaticClass(), "Update", 0);
        return scene;
    }();
    return *s_Scene;
}
} // namespace Bench

static void BM_UpdateThroughMethodRecord(benchmark::State& state)
{
    Bench::Scene& scene = Bench::GetScene();
    MethodInfo* update = scene.update;
    for (auto _ : state)
    {
        for (Bench::Behaviour* object : scene.objects)
        {
            OxbindException* exception;
            benchmark::DoNotOptimize(oxbind_runtime_invoke(update, object, nullptr, &exception));
        }
    }
    state.SetItemsProcessed(state.iterations() * Bench::kObjects);
}
BENCHMARK(BM_UpdateThroughMethodRecord);

static void BM_UpdateDirectVirtualCall(benchmark::State& state)
{
    Bench::Scene& scene = Bench::GetScene();
    for (auto _ : state)
    {
        for (Bench::Behaviour* object : scene.objects)
        {
            benchmark::DoNotOptimize(object);
            object->Update();
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * Bench::kObjects);
}
BENCHMARK(BM_UpdateDirectVirtualCall);

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    BenchmarkReport::PrintGoal("Update through the method record / direct virtual call",
                               recorder.Ratio("BM_UpdateThroughMethodRecord", "BM_UpdateDirectVirtualCall"), 3, true);
    benchmark::Shutdown();
    return code;
}
