// One camera culling, collecting, sorting and drawing 5,000 objects of 10 materials on the null
// device, against issuing the same draws straight to that device (the pass set once per material,
// then each object's matrix and draw). Goal: at most 3 times the direct draws, and no heap allocation
// in a frame after the first.
//
// The camera's data flow copies every visible renderer's transform into a node per camera, makes a
// render object and keys per node, sorts them and draws from the nodes: the least loops doing that
// (the floor) are measured beside it, and the camera frame is held to at most 1.6 times the floor
// frame (culling, then the least collection, sort and draw), paired per frame in the same run.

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
#include "Runtime/Camera/SceneCulling.h"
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


// ---- The floor of the camera's data flow -------------------------------------------------------
// Least forms of the camera's steps, for this scene only: one material per renderer, no state but
// the pass, a 16-bit key (the material's id, which this scene keeps small) instead of the 13 keys.

struct FloorObject
{
    const VisibleNode* node;
    Quarn::Material* material;
};

struct FloorFrameData
{
    dynamic_array<FloorObject> objects{kMemTempAlloc};
    dynamic_array<uint16_t> keys{kMemTempAlloc};
    dynamic_array<uint32_t> order{kMemTempAlloc};
    dynamic_array<uint32_t> other{kMemTempAlloc};
    dynamic_array<VisibleNode> nodes{kMemTempAlloc};
    // The copy-and-draw floor draws in the order the camera's sort gives this scene.
    std::vector<uint32_t> byMaterial;
};

FloorFrameData& GetFloorData()
{
    static FloorFrameData data;
    return data;
}

// Each renderer's transform into its node, as culling copies it.
void FloorCopy(Scenario& s, FloorFrameData& f)
{
    f.nodes.resize_uninitialized(s.renderers.size());
    for (size_t i = 0; i < s.renderers.size(); ++i)
    {
        VisibleNode& node = f.nodes[i];
        static_cast<TransformInfo&>(node) = s.renderers[i]->GetTransformInfoNoUpdate();
        node.renderer = s.renderers[i];
        node.lodFade = 0.0f;
    }
    benchmark::ClobberMemory();
}

// Entries in `order` drawn from their nodes: the pass on a material change, the matrix, the draw;
// the renderer of an entry eight ahead fetched early, as the camera's draw loop does.
bool FloorDraw(const FloorObject* objects, const uint32_t* order, size_t count)
{
    GfxDevice& device = GetGfxDevice();
    gDraws = 0;
    const Quarn::Material* current = nullptr;
    const ChannelAssigns* channels = nullptr;
    for (size_t i = 0; i < count; ++i)
    {
        if (i + 8 < count)
            __builtin_prefetch(objects[order[i + 8]].node->renderer);
        const FloorObject& object = objects[order[i]];
        if (object.material != current)
        {
            current = object.material;
            channels = object.material->SetPass(0, 0);
        }
        if (channels == nullptr)
            continue;
        device.SetWorldMatrix(object.node->worldMatrix.GetPtr());
        object.node->renderer->Render(0, *channels);
    }
    return gDraws == int(count);
}

bool FloorCopyDraw(Scenario& s, FloorFrameData& f)
{
    FloorCopy(s, f);
    if (f.byMaterial.size() != f.nodes.size())
    {
        f.byMaterial.clear();
        for (int m = 0; m < kMaterials; ++m)
            for (size_t i = size_t(m); i < f.nodes.size(); i += kMaterials)
                f.byMaterial.push_back(uint32_t(i));
        f.objects.resize_uninitialized(f.nodes.size());
    }
    for (size_t i = 0; i < f.nodes.size(); ++i)
        f.objects[i] = FloorObject{&f.nodes[i], s.materials[i % kMaterials]};
    return FloorDraw(f.objects.data(), f.byMaterial.data(), f.byMaterial.size());
}

// After culling: one object and key per visible node (materials resolved through a small cache by
// id, as collection does), a two-pass radix sort of the keys, then the draws.
bool FloorRender(const CullResults& results, FloorFrameData& f)
{
    const size_t n = results.visibleNodes.size();
    f.objects.resize_uninitialized(n);
    f.keys.resize_uninitialized(n);
    f.order.resize_uninitialized(n);
    f.other.resize_uninitialized(n);
    struct CachedMaterial
    {
        int id;
        Quarn::Material* material;
    } cache[16] = {};
    for (size_t i = 0; i < n; ++i)
    {
        const VisibleNode& node = results.visibleNodes[i];
        const PPtr<Quarn::Material> reference = node.renderer->GetMaterial(0);
        const int id = reference.GetInstanceID();
        CachedMaterial& cached = cache[unsigned(id) & 15u];
        if (cached.id != id)
            cached = CachedMaterial{id, reference};
        f.objects[i] = FloorObject{&node, cached.material};
        f.keys[i] = uint16_t(id);
    }
    uint32_t counts[2][256] = {};
    for (size_t i = 0; i < n; ++i)
    {
        ++counts[0][f.keys[i] & 0xFF];
        ++counts[1][f.keys[i] >> 8];
    }
    for (auto& digit : counts)
    {
        uint32_t start = 0;
        for (uint32_t& count : digit)
        {
            const uint32_t c = count;
            count = start;
            start += c;
        }
    }
    for (size_t i = 0; i < n; ++i)
        f.other[counts[0][f.keys[i] & 0xFF]++] = uint32_t(i);
    for (size_t i = 0; i < n; ++i)
    {
        const uint32_t entry = f.other[i];
        f.order[counts[1][f.keys[entry] >> 8]++] = entry;
    }
    return FloorDraw(f.objects.data(), f.order.data(), n);
}

// The camera's own culling, then the floor's render, ending as the camera frame does.
bool FloorFrame(Scenario& s, FloorFrameData& f)
{
    bool drawn;
    {
        CullResults results;
        s.camera->Cull(results);
        drawn = FloorRender(results, f);
    }
    GetMemoryManager().FrameMaintenance(false);
    return drawn;
}

void BM_CullOnly(benchmark::State& state)
{
    Scenario& s = GetScenario();
    for (auto _ : state)
    {
        CullResults results;
        s.camera->Cull(results);
        benchmark::DoNotOptimize(results.visibleNodes.data());
    }
}
BENCHMARK(BM_CullOnly);

void BM_FloorCopy(benchmark::State& state)
{
    Scenario& s = GetScenario();
    FloorFrameData& f = GetFloorData();
    for (auto _ : state)
        FloorCopy(s, f);
}
BENCHMARK(BM_FloorCopy);

void BM_FloorCopyDraw(benchmark::State& state)
{
    Scenario& s = GetScenario();
    FloorFrameData& f = GetFloorData();
    for (auto _ : state)
        if (!FloorCopyDraw(s, f))
            state.SkipWithError("not every object was drawn");
}
BENCHMARK(BM_FloorCopyDraw);

void BM_FloorFrame(benchmark::State& state)
{
    Scenario& s = GetScenario();
    FloorFrameData& f = GetFloorData();
    for (auto _ : state)
        if (!FloorFrame(s, f))
            state.SkipWithError("not every object was drawn");
}
BENCHMARK(BM_FloorFrame);

// Both sides in every iteration, in alternating order; the ratio is the median of the iterations'
// own ratios, so load changing between two separate runs cannot move it. Against the direct draws
// (range 0) or the floor frame (range 1).
void BM_CameraPaired(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Scenario& s = GetScenario();
    FloorFrameData& f = GetFloorData();
    const bool againstFloor = state.range(0) == 1;
    RenderFrame(s);
    FloorFrame(s, f);
    std::vector<double> ratios;
    ratios.reserve(size_t(state.max_iterations));
    bool cameraFirst = true;
    for (auto _ : state)
    {
        double cameraSeconds = 0.0, otherSeconds = 0.0;
        for (int side = 0; side < 2; ++side)
        {
            const bool camera = (side == 0) == cameraFirst;
            const Clock::time_point start = Clock::now();
            if (!(camera ? RenderFrame(s) : againstFloor ? FloorFrame(s, f) : DirectDraws(s)))
                state.SkipWithError("not every object was drawn");
            (camera ? cameraSeconds : otherSeconds) = std::chrono::duration<double>(Clock::now() - start).count();
        }
        cameraFirst = !cameraFirst;
        ratios.push_back(cameraSeconds / otherSeconds);
        state.SetIterationTime(cameraSeconds);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["x_other"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}
BENCHMARK(BM_CameraPaired)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(301);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    BenchmarkReport::PrintGoal("camera render / direct draws", recorder.Ratio("BM_CameraCullSortDraw", "BM_DirectDraws"),
                               3.0, true);
    if (recorder.Find("BM_CameraPaired/0/manual_time") != nullptr)
        BenchmarkReport::PrintGoal("camera render / direct draws, paired per frame (median)",
                                   recorder.Counter("BM_CameraPaired/0/manual_time", "x_other"), 3.0, true);
    BenchmarkReport::PrintGoal("camera frame / floor frame", recorder.Ratio("BM_CameraCullSortDraw", "BM_FloorFrame"), 1.6,
                               true);
    if (recorder.Find("BM_CameraPaired/1/manual_time") != nullptr)
        BenchmarkReport::PrintGoal("camera frame / floor frame, paired per frame (median)",
                                   recorder.Counter("BM_CameraPaired/1/manual_time", "x_other"), 1.6, true);
    if (recorder.Find("BM_CameraCullSortDraw") != nullptr)
    {
        const double allocations = recorder.Counter("BM_CameraCullSortDraw", "heap_allocations_per_frame");
        std::printf("heap allocations per frame after the first: %g (goal 0: %s)\n", allocations,
                    allocations == 0 ? "met" : "missed");
    }
    return code;
}
