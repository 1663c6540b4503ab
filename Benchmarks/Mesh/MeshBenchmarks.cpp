// A canvas-style rebuild of a 4,000-vertex mesh (positions, colours, texture coordinates, indices
// reserved with the canvas flags and filled in place, then the shared buffer on the recording
// device) against a memcpy of the same vertex and index bytes, the two taking turns in one loop.
// The run ends with the median ratio memcpy time / rebuild time (goal: at least 0.25).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Benchmarks/Mesh/MeshBenchmarkScene.h"

namespace
{
const int kVertices = 4000;
const int kIndices = kVertices / 4 * 6;
const int kCanvasFlags = kIndices16Bit | kReserveIndicesOnly | kKeepSubMeshBounds;

struct Scene
{
    Scene()
    {
        engine = new ScopedEngine(EngineBootstrapOptions());
        SetGfxDevice(&device);
        mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        mesh->MarkDynamic();
        mesh->SetVertices(positions.data(), 0);
        for (int i = 0; i < kVertices; ++i)
        {
            positions.push_back(Vector3f(float(i % 64), float(i / 64), 0));
            colors.push_back(ColorRGBA32(uint8_t(i), uint8_t(i >> 8), 255, 255));
            uvs.push_back(Vector2f(float(i % 2), float((i / 2) % 2)));
        }
        for (int quad = 0; quad < kVertices / 4; ++quad)
            for (int corner : {0, 1, 2, 2, 3, 0})
                indices.push_back(uint16_t(quad * 4 + corner));
        // The device keeps no copy of its own beyond what a real buffer would.
        mesh->SetVertices(positions.data(), kVertices);
        mesh->SetIndicesComplex(indices.data(), kIndices, 0, kPrimitiveTriangles, kIndices16Bit);
        static_cast<RecordingVBO*>(mesh->GetSharedVBO(1))->keepUploads = false;
    }
    ScopedEngine* engine;
    RecordingGfxDevice device;
    Mesh* mesh;
    std::vector<Vector3f> positions;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> uvs;
    std::vector<uint16_t> indices;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

} // namespace

RecordingGfxDevice& MeshBenchmarkDevice()
{
    return GetScene().device;
}

namespace
{
void Rebuild(Scene& s)
{
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    s.mesh->SetVertices(s.positions.data(), kVertices);
    s.mesh->SetColors(s.colors.data(), kVertices);
    s.mesh->SetUv(0, s.uvs.data(), kVertices);
    s.mesh->SetIndicesComplex(nullptr, kIndices, 0, kPrimitiveTriangles, kCanvasFlags);
    std::memcpy(s.mesh->GetIndexBuffer().data(), s.indices.data(), kIndices * sizeof(uint16_t));
    benchmark::DoNotOptimize(s.mesh->GetSharedVBO(channels));
    s.device.ClearCalls();
}

// The same vertex and index bytes copied once.
struct Copy
{
    std::vector<uint8_t> vertices = std::vector<uint8_t>(size_t(kVertices) * (sizeof(Vector3f) + sizeof(ColorRGBA32) + sizeof(Vector2f)));
    std::vector<uint8_t> indices = std::vector<uint8_t>(kIndices * sizeof(uint16_t));

    void Run(const Scene& s)
    {
        uint8_t* out = vertices.data();
        std::memcpy(out, s.positions.data(), kVertices * sizeof(Vector3f));
        out += kVertices * sizeof(Vector3f);
        std::memcpy(out, s.colors.data(), kVertices * sizeof(ColorRGBA32));
        out += kVertices * sizeof(ColorRGBA32);
        std::memcpy(out, s.uvs.data(), kVertices * sizeof(Vector2f));
        std::memcpy(indices.data(), s.indices.data(), indices.size());
        benchmark::DoNotOptimize(vertices.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
};

// The rebuild and the copy take turns in short batches of one loop, so load that comes and goes
// on the machine falls on both alike; the ratio is copy time over rebuild time.
void BM_CanvasRebuildAgainstMemcpy(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Scene& s = GetScene();
    Copy copy;
    const int kBatch = 4;
    double rebuildSeconds = 0, copySeconds = 0;
    for (auto _ : state)
    {
        const Clock::time_point t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            Rebuild(s);
        const Clock::time_point t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i)
            copy.Run(s);
        const Clock::time_point t2 = Clock::now();
        rebuildSeconds += std::chrono::duration<double>(t1 - t0).count();
        copySeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    if (rebuildSeconds > 0)
    {
        state.counters["rebuild_us"] = rebuildSeconds * 1e6 / double(state.iterations() * kBatch);
        state.counters["memcpy_us"] = copySeconds * 1e6 / double(state.iterations() * kBatch);
        state.counters["memcpy/rebuild"] = copySeconds / rebuildSeconds;
    }
}
BENCHMARK(BM_CanvasRebuildAgainstMemcpy)->Repetitions(5)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    BenchmarkReport::PrintGoal("memcpy / canvas rebuild", recorder.Counter("BM_CanvasRebuildAgainstMemcpy", "memcpy/rebuild"), 0.25,
                               false);
    // The vertex transform kernels (TransformVertexBenchmarks.cpp): medians of per-iteration ratios.
    for (const std::string kind : {"XYZ", "XYZN", "XYZNT"})
        if (const double ratio = recorder.Counter("BM_Transform" + kind + "AgainstMemcpy/manual_time", "memcpy/kernel"); ratio > 0)
            std::printf("memcpy / %s = %.3f\n", kind.c_str(), ratio);
    const double ofMemcpy = recorder.Counter("BM_TransformXYZNAgainstMemcpy/manual_time", "memcpy/kernel");
    const double overReference = recorder.Counter("BM_TransformXYZNAgainstReference/manual_time", "reference/kernel");
    if (ofMemcpy > 0 && overReference > 0)
        std::printf("reference / XYZN = %.3f (goal: XYZN at least 0.2 of memcpy and 2x the reference: %s)\n", overReference,
                    ofMemcpy >= 0.2 && overReference >= 2.0 ? "met" : "missed");
    // The renderers' multi-draws (RenderMultipleBenchmarks.cpp).
    for (const char* name : {"BM_RenderMultipleCubes", "BM_RenderMultipleSprites"})
        if (const double ratio = recorder.Counter(name, "memcpy/render"); ratio > 0)
            std::printf("memcpy / %s = %.3f at %.0f records/s (goal at least 0.2: %s)\n", name, ratio,
                        recorder.Counter(name, "records/s"), ratio >= 0.2 ? "met" : "missed");
    benchmark::Shutdown();
    return code;
}
