// One camera culling, collecting, sorting and drawing 5,000 objects of 10 materials on the null
// device, against issuing the same draws straight to that device (the pass set once per material,
// then each object's matrix and draw). Goal: at most 3 times the direct draws, and no heap allocation
// in a frame after the first.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/ClassIDs.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Benchmarks/Support/BenchmarkReport.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
constexpr int kObjects = 5000;
constexpr int kMaterials = 10;

int gDraws = 0;

class CountingRenderer : public IntermediateRenderer
{
public:
    void Render(int, const ChannelAssigns&) override { benchmark::DoNotOptimize(++gDraws); }
    void OnAssetDeleted() override {}
};

// The null device with texture combiners, so that fixed-function passes run on it.
class CombinerDevice : public NullGfxDevice
{
public:
    TextureCombinersHandle CreateTextureCombiners(int, const Lumaform::TextureBinding*, const Lumaform::PropertySheet*,
                                                  bool, bool) override
    {
        return TextureCombinersHandle(this);
    }
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override { combiners.Reset(); }
    void SetTextureCombiners(TextureCombinersHandle, const Lumaform::PropertySheet*) override {}
};

struct Scenario
{
    Scenario()
    {
        RegisterClass_Camera();
        RegisterClass_GraphicsSettings();
        RegisterClass_Shader();
        RegisterClass_Material();
        SetGfxDevice(&device);
        engine = new ScopedEngine(
            ProbeEngineOptions({ClassID_Camera, ClassID_GraphicsSettings, ClassID_Shader, ClassID_Material}));
        GetRenderManager().SetWindowRect(Rectf(0, 0, 640, 480));
        for (int m = 0; m < kMaterials; ++m)
        {
            Shader* shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
            const std::string value = std::to_string(float(m) / kMaterials);
            shader->SetScript("Shader \"Bench/Color" + std::to_string(m) + "\" { SubShader { Pass { Color (" + value +
                              ", 1, 1, 1) } } }");
            materials.push_back(Quarn::Material::CreateMaterial(*shader, 0));
        }
        // A grid in front of the camera; materials interleaved so that sorting has work to do.
        for (int i = 0; i < kObjects; ++i)
        {
            CountingRenderer* renderer = new CountingRenderer();
            Matrix4x4f matrix;
            matrix.SetTranslate(Vector3f(float(i % 50) - 25.0f, float((i / 50) % 50) - 25.0f, 60.0f + float(i / 2500)));
            renderer->Initialize(matrix, AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), materials[size_t(i % kMaterials)],
                                 0, false, false);
            Quarn::GetScene().GetIntermediateRenderers().Add(renderer, 0);
            renderers.push_back(renderer);
        }
        Quarn::GameObject& gameObject = NewGameObject("Camera");
        camera = &AddComponentOfClass<Camera>(gameObject, ClassID_Camera);
        camera->SetClearFlags(kCameraClearSolidColor);
    }

    CombinerDevice device;
    ScopedEngine* engine;
    std::vector<Quarn::Material*> materials;
    std::vector<CountingRenderer*> renderers;
    Camera* camera;
};

Scenario& GetScenario()
{
    static Scenario scenario;
    return scenario;
}

// One frame of the camera as the player loop runs it, ending with the frame's memory upkeep.
bool RenderFrame(Scenario& s)
{
    gDraws = 0;
    {
        CullResults results;
        s.camera->Cull(results);
        s.camera->Render(results, kCameraRenderActivateTarget);
    }
    GetMemoryManager().FrameMaintenance(false);
    return gDraws == kObjects;
}

void BM_CameraCullSortDraw(benchmark::State& state)
{
    Scenario& s = GetScenario();
    RenderFrame(s);
    const uint64_t allocationsBefore = GetThreadHeapAllocationCount();
    for (auto _ : state)
        if (!RenderFrame(s))
            state.SkipWithError("not every object was drawn");
    const double allocations = double(GetThreadHeapAllocationCount() - allocationsBefore);
    state.counters["heap_allocations_per_frame"] = allocations / double(state.iterations());
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}
BENCHMARK(BM_CameraCullSortDraw);

// The same draws issued straight to the device: the pass set once per material, then each
// object's matrix and draw.
bool DirectDraws(Scenario& s)
{
    GfxDevice& device = GetGfxDevice();
    gDraws = 0;
    for (int m = 0; m < kMaterials; ++m)
    {
        const ChannelAssigns* channels = s.materials[size_t(m)]->SetPass(0, 0);
        if (channels == nullptr)
            continue;
        for (int i = m; i < kObjects; i += kMaterials)
        {
            const TransformInfo& info = s.renderers[size_t(i)]->GetTransformInfo();
            device.SetWorldMatrix(info.worldMatrix.GetPtr());
            s.renderers[size_t(i)]->Render(0, *channels);
        }
    }
    return gDraws == kObjects;
}

void BM_DirectDraws(benchmark::State& state)
{
    Scenario& s = GetScenario();
    for (auto _ : state)
        if (!DirectDraws(s))
            state.SkipWithError("not every object was drawn");
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjects);
}
BENCHMARK(BM_DirectDraws);

// Both sides in every iteration, in alternating order; the ratio is the median of the iterations'
// own ratios, so load changing between two separate runs cannot move it.
void BM_CameraAgainstDirect(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Scenario& s = GetScenario();
    RenderFrame(s);
    std::vector<double> ratios;
    ratios.reserve(size_t(state.max_iterations));
    bool cameraFirst = true;
    for (auto _ : state)
    {
        double cameraSeconds = 0.0, directSeconds = 0.0;
        for (int side = 0; side < 2; ++side)
        {
            const bool camera = (side == 0) == cameraFirst;
            const Clock::time_point start = Clock::now();
            if (!(camera ? RenderFrame(s) : DirectDraws(s)))
                state.SkipWithError("not every object was drawn");
            (camera ? cameraSeconds : directSeconds) = std::chrono::duration<double>(Clock::now() - start).count();
        }
        cameraFirst = !cameraFirst;
        ratios.push_back(cameraSeconds / directSeconds);
        state.SetIterationTime(cameraSeconds);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["x_direct"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}
BENCHMARK(BM_CameraAgainstDirect)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(301);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    BenchmarkReport::PrintGoal("camera render / direct draws", recorder.Ratio("BM_CameraCullSortDraw", "BM_DirectDraws"),
                               3.0, true);
    if (recorder.Find("BM_CameraAgainstDirect/manual_time") != nullptr)
        BenchmarkReport::PrintGoal("camera render / direct draws, paired per frame (median)",
                                   recorder.Counter("BM_CameraAgainstDirect/manual_time", "x_direct"), 3.0, true);
    if (recorder.Find("BM_CameraCullSortDraw") != nullptr)
    {
        const double allocations = recorder.Counter("BM_CameraCullSortDraw", "heap_allocations_per_frame");
        std::printf("heap allocations per frame after the first: %g (goal 0: %s)\n", allocations,
                    allocations == 0 ? "met" : "missed");
    }
    return code;
}
