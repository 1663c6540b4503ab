// The mesh and sprite renderers' multi-draws into the recording device: 500 records of a 24-vertex
// cube (positions, normals, uv) in one dynamic batch, and 1000 quad sprites in batches of 2048
// indices, each against a memcpy of the vertex bytes the draw writes, taking turns in one loop.
// The run ends with the median of the iterations' memcpy time / multi-draw time and the records
// drawn per second (goal: at least 0.2).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "Benchmarks/Mesh/MeshBenchmarkScene.h"
#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
const int kCubes = 500;
const int kSprites = 1000;

template<class T> T& NewRenderer(int classID)
{
    Quarn::GameObject& gameObject = NewGameObject("Drawn");
    AddComponentOfClass(gameObject, ClassID_Transform);
    return AddComponentOfClass<T>(gameObject, classID);
}

Matrix4x4f Translation(float x, float y)
{
    Matrix4x4f m;
    return m.SetTranslate(Vector3f(x, y, 0));
}

struct Workload
{
    std::vector<BatchInstanceData> records;
    ChannelAssigns channels;
    std::vector<uint8_t> source;
    std::vector<uint8_t> copy;
};

// `count` renderers in rows of `perRow`, each set up by `setUp` and moved to its place in the row,
// and the copy's buffers for `recordBytes` of vertices a record.
template<class T, class SetUp>
void AddRenderers(Workload& made, int classID, int count, int perRow, size_t recordBytes, const SetUp& setUp)
{
    for (int i = 0; i < count; ++i)
    {
        T& renderer = NewRenderer<T>(classID);
        setUp(renderer);
        made.records.push_back(BatchInstanceData{Translation(float(i % perRow), float(i / perRow)), &renderer, 0, 0});
    }
    made.source.resize(size_t(count) * recordBytes);
    made.copy.resize(made.source.size());
}

Workload& Cubes()
{
    static Workload w = [] {
        Workload made;
        MeshBenchmarkDevice();
        Mesh& cube = *CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        std::vector<Vector3f> positions, normals;
        std::vector<Vector2f> uv;
        std::vector<uint32_t> indices;
        for (int face = 0; face < 6; ++face)
            for (int corner = 0; corner < 4; ++corner)
            {
                positions.push_back(Vector3f(float(corner & 1), float(corner >> 1), float(face)) * 0.1F);
                normals.push_back(Vector3f(0, 0, 1));
                uv.push_back(Vector2f(float(corner & 1), float(corner >> 1)));
            }
        for (uint32_t face = 0; face < 6; ++face)
            for (uint32_t corner : {0u, 1u, 2u, 2u, 1u, 3u})
                indices.push_back(face * 4 + corner);
        cube.SetVertices(positions.data(), 24);
        cube.SetNormals(normals.data(), 24);
        cube.SetUv(0, uv.data(), 24);
        cube.SetIndices(indices.data(), 36, 0, kPrimitiveTriangles);
        made.channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        made.channels.Bind(kShaderChannelNormal, kVertexCompNormal);
        made.channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
        AddRenderers<MeshRenderer>(made, ClassID_MeshRenderer, kCubes, 25, 24 * (12 + 12 + 8),
                                   [&](MeshRenderer& renderer) { renderer.SetSharedMesh(PPtr<Mesh>(&cube)); });
        return made;
    }();
    return w;
}

Workload& Sprites()
{
    static Workload w = [] {
        Workload made;
        MeshBenchmarkDevice();
        Sprite& sprite = *CreateObjectFromCode<Sprite>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        sprite.Initialize(nullptr, Rectf(0, 0, 32, 32), Vector2f(0.5F, 0.5F), 100, 0, kSpriteMeshTypeFullRect, Vector4f());
        made.channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        made.channels.Bind(kShaderChannelColor, kVertexCompColor);
        made.channels.Bind(kShaderChannelTexCoord0, kVertexCompTexCoord0);
        AddRenderers<SpriteRenderer>(made, ClassID_SpriteRenderer, kSprites, 40, 4 * (12 + 4 + 8),
                                     [&](SpriteRenderer& renderer) { renderer.SetSprite(PPtr<Sprite>(&sprite)); });
        return made;
    }();
    return w;
}

// The multi-draw and the copy take turns in short batches of one loop, in alternating order, and
// the ratio is the median of the iterations' own ratios, so load that comes and goes on the machine
// falls on both alike.
void RunAgainstMemcpy(benchmark::State& state, Workload& w,
                      void (*renderMultiple)(const BatchInstanceData*, size_t, const ChannelAssigns&))
{
    using Clock = std::chrono::steady_clock;
    RecordingGfxDevice& device = MeshBenchmarkDevice();
    const int kBatch = 4;
    auto batch = [&](bool render) {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kBatch; ++i)
        {
            if (render)
            {
                renderMultiple(w.records.data(), w.records.size(), w.channels);
                device.ClearCalls();
            }
            else
            {
                std::memcpy(w.copy.data(), w.source.data(), w.source.size());
                benchmark::DoNotOptimize(w.copy.data());
                benchmark::ClobberMemory();
            }
        }
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    double renderTotal = 0;
    std::vector<double> ratios;
    BenchmarkReport::RunPaired(state, {[&] { return batch(true); }, [&] { return batch(false); }}, [&](const BenchmarkReport::PairedSeconds& seconds) {
        renderTotal += seconds.measured;
        if (seconds.measured > 0)
            ratios.push_back(seconds.baseline / seconds.measured);
    });
    if (renderTotal > 0 && !ratios.empty())
    {
        state.counters["records/s"] = double(w.records.size()) * double(state.iterations() * kBatch) / renderTotal;
        state.counters["memcpy/render"] = BenchmarkReport::Median(ratios);
    }
}

void BM_RenderMultipleCubes(benchmark::State& state)
{
    RunAgainstMemcpy(state, Cubes(), &MeshRenderer::RenderMultiple);
}
BENCHMARK(BM_RenderMultipleCubes)->Repetitions(5)->Unit(benchmark::kMicrosecond);

void BM_RenderMultipleSprites(benchmark::State& state)
{
    RunAgainstMemcpy(state, Sprites(), &SpriteRenderer::RenderMultiple);
}
BENCHMARK(BM_RenderMultipleSprites)->Repetitions(5)->Unit(benchmark::kMicrosecond);
} // namespace
