// Forward light choice for 2,000 objects against 8 active lights of mixed kinds (main and second
// directional, three point, three spot lights), against sorting eight floats per object in the
// same run, also paired within each iteration. The choice writes into one byte array reserved up
// front and sorts on the stack: the timed loop must make no heap allocation (the memory manager's
// count for this thread).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Transform.h"
#include "Benchmarks/Support/BenchmarkReport.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
const int kObjects = 2000;
// Sizes the type table, the stack array of the sort and the slices of the importance list, so all
// three change together.
const int kLights = 8;

class LayerRenderer : public BaseRenderer
{
public:
    LayerRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 0; }
    PPtr<Quarn::Material> GetMaterial(int) const override { return PPtr<Quarn::Material>(); }
};

struct Scenario
{
    // The classes are registered and the device is set before the engine starts with those class
    // IDs, and the lights are created as game objects after that.
    Scenario() : records(kMemTempAlloc)
    {
        RegisterClass_Camera();
        RegisterClass_GraphicsSettings();
        RegisterClass_Light();
        SetGfxDevice(&device);
        engine = new ScopedEngine(ProbeEngineOptions({ClassID_Camera, ClassID_GraphicsSettings, ClassID_Light}));
        // The two directional lights come first, which is what hasMainLight and numDirLights = 2
        // state further down. Reordering this table means revisiting both.
        const int types[kLights] = {kLightDirectional, kLightDirectional, kLightPoint, kLightPoint,
                                    kLightPoint,       kLightSpot,        kLightSpot,  kLightSpot};
        for (int i = 0; i < kLights; ++i)
        {
            Quarn::GameObject& gameObject = NewGameObject("Light");
            // The remainders scatter the lights over the field of objects in the same way on each
            // run. Light 3 lands at x = 21 % 20 - 10 = -9, y = 0 and z = 9, with intensity 0.8 and
            // range 11.
            gameObject.GetComponentTransform().SetPosition(Vector3f(float(i * 7 % 20) - 10.0f, float(i % 3), float(i * 3 % 11)));
            Light& light = AddComponentOfClass<Light>(gameObject, ClassID_Light);
            light.SetType(types[i]);
            light.SetIntensity(0.5f + 0.1f * float(i));
            light.SetRange(8.0f + float(i));
            ActiveLight& active = activeLights.lights.push_back();
            // Gives the new element default values before the setup fills it from the light.
            active = ActiveLight();
            SetupActiveLightFromLight(active, light);
            // Set after the setup call so that this value is the one that stays, whatever the
            // setup wrote.
            active.visibilityFade = 1.0f;
            // The list is simply 0 to 7, so each object has all eight lights as candidates.
            lightIndices.push_back(uint32_t(i));
        }
        activeLights.hasMainLight = true;
        activeLights.numDirLights = 2;
        nodes.resize(kObjects);
        for (int i = 0; i < kObjects; ++i)
        {
            VisibleNode& node = nodes[size_t(i)];
            node.renderer = &renderer;
            // Forty objects per row, fifty rows half a unit apart. Object 85 has column 5 and row
            // 2, so it stands at x = -15, z = 1.
            node.worldMatrix.SetTranslate(Vector3f(float(i % 40) - 20.0f, 0.0f, float(i / 40) * 0.5f));
            // Reads the position back from the matrix, so the translation has to be set first.
            node.worldAABB = AABB(node.worldMatrix.GetPosition(), Vector3f(0.5f, 0.5f, 0.5f));
            node.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
            node.invScale = 1.0f;
            node.lodFade = 0.0f;
        }
        // Eight importances per object, as the baseline sorts them.
        for (int i = 0; i < kObjects * kLights; ++i)
            importances.push_back(float((i * 7919) % 1000) * 0.01f);
        // Makes room per object for one block and pointers to all eight lights. Growth during the
        // timed loop would show up as heap allocations and miss the goal of zero.
        records.reserve(size_t(kObjects) * (sizeof(ForwardLightsBlock) + kLights * sizeof(const ActiveLight*)));
    }

    NullGfxDevice device;
    ScopedEngine* engine;
    LayerRenderer renderer;
    ActiveLights activeLights;
    std::vector<uint32_t> lightIndices;
    std::vector<VisibleNode> nodes;
    std::vector<float> importances;
    dynamic_array<uint8_t> records;
};

Scenario& GetScenario()
{
    // Built on the first call and shared by the three benchmarks. Each of them calls this before
    // its loop, so the setup is not timed.
    static Scenario scenario;
    return scenario;
}

// One frame's choice for every object, with one chooser per pass as the forward render loop keeps it.
int ChooseForAllObjects(Scenario& s)
{
    // Starts each frame with an empty array. Without this the blocks of successive frames would
    // pile up beyond the reserved size.
    s.records.resize_uninitialized(0);
    ForwardLightChooser chooser(&s.activeLights, false, 4, ColorRGBAf(0.2f, 0.2f, 0.2f, 1));
    for (const VisibleNode& node : s.nodes)
        chooser.Choose(s.records, s.lightIndices.data(), kLights, node, false, false, false);
    // Reads the block at the start of the array, which belongs to the first object, to give
    // callers a result to keep. The node list must not be empty.
    return reinterpret_cast<const ForwardLightsBlock*>(s.records.data())->addLightCount;
}

float SortForAllObjects(const Scenario& s)
{
    float sum = 0.0f;
    for (int i = 0; i < kObjects; ++i)
    {
        // Sorting a copy leaves the shared importances in their unsorted order. Sorting in place
        // would hand later iterations input that is already sorted.
        float values[kLights];
        std::copy(s.importances.begin() + i * kLights, s.importances.begin() + (i + 1) * kLights, values);
        std::sort(values, values + kLights, std::greater<float>());
        // The order is descending, so the first value is the object's largest. Adding it up makes
        // the result depend on the sort.
        sum += values[0];
    }
    return sum;
}

void BM_ForwardLightChoice(benchmark::State& state)
{
    Scenario& s = GetScenario();
    int additive = 0;
    // Taken after GetScenario, so allocations made while building the scene are left out. The
    // difference covers all iterations together, so a single allocation anywhere in the loop is
    // visible.
    const uint64_t allocationsBefore = GetThreadHeapAllocationCount();
    for (auto _ : state)
        additive = ChooseForAllObjects(s);
    const double allocations = double(GetThreadHeapAllocationCount() - allocationsBefore);
    benchmark::DoNotOptimize(additive);
    state.counters["additive"] = double(additive);
    state.counters["heap_allocations"] = allocations;
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}
BENCHMARK(BM_ForwardLightChoice);

void BM_SortEightFloats(benchmark::State& state)
{
    Scenario& s = GetScenario();
    for (auto _ : state)
        benchmark::DoNotOptimize(SortForAllObjects(s));
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}
BENCHMARK(BM_SortEightFloats);

// Both sides in every iteration, in alternating order; the ratio is the median of the iterations'
// own ratios, so load changing between the two separate runs above cannot move it.
void BM_ForwardLightChoiceAgainstSort(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Scenario& s = GetScenario();
    std::vector<double> ratios;
    bool choiceFirst = true;
    for (auto _ : state)
    {
        double choiceSeconds = 0.0, sortSeconds = 0.0;
        for (int side = 0; side < 2; ++side)
        {
            // With choiceFirst true, side 0 runs the choice and side 1 the sort. With it false,
            // side 0 gives true == false, so the sort runs first. Either way each side runs once
            // and both times are set before the division.
            const bool choice = (side == 0) == choiceFirst;
            const Clock::time_point start = Clock::now();
            if (choice)
                benchmark::DoNotOptimize(ChooseForAllObjects(s));
            else
                benchmark::DoNotOptimize(SortForAllObjects(s));
            (choice ? choiceSeconds : sortSeconds) = std::chrono::duration<double>(Clock::now() - start).count();
        }
        choiceFirst = !choiceFirst;
        ratios.push_back(choiceSeconds / sortSeconds);
        // Manual timing reports just the choice's share of the iteration, leaving out the sort and
        // the bookkeeping.
        state.SetIterationTime(choiceSeconds);
    }
    std::sort(ratios.begin(), ratios.end());
    // With 301 sorted ratios the index is 150, which has 150 values on either side. The empty case
    // is handled first because there would be no element to read.
    state.counters["x_sort"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}
BENCHMARK(BM_ForwardLightChoiceAgainstSort)->UseManualTime()->Iterations(301);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    BenchmarkReport::PrintGoal("forward light choice / sorting eight floats",
                               recorder.Ratio("BM_ForwardLightChoice", "BM_SortEightFloats"), 4.0, true);
    BenchmarkReport::PrintGoal("forward light choice / sorting eight floats, paired per iteration (median)",
                               recorder.Counter("BM_ForwardLightChoiceAgainstSort/manual_time", "x_sort"), 4.0, true);
    // A benchmark filter can leave this benchmark out, and then no allocation line is printed.
    if (recorder.Find("BM_ForwardLightChoice") != nullptr)
    {
        const double allocations = recorder.Counter("BM_ForwardLightChoice", "heap_allocations");
        std::printf("heap allocations in the timed choice: %g (goal 0: %s)\n", allocations, allocations == 0 ? "met" : "missed");
    }
    return code;
}
