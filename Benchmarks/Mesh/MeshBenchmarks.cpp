// A canvas-style rebuild of a 4,000-vertex mesh (positions, colours, texture coordinates, indices
// reserved with the canvas flags and filled in place, then the shared buffer on the recording
// device) against a memcpy of the same vertex and index bytes. The run ends with the ratio
// memcpy time / rebuild time (goal: at least 0.25).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/RecordingGfxDevice.h"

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

void BM_CanvasRebuild(benchmark::State& state)
{
    Scene& s = GetScene();
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    for (auto _ : state)
    {
        s.mesh->SetVertices(s.positions.data(), kVertices);
        s.mesh->SetColors(s.colors.data(), kVertices);
        s.mesh->SetUv(0, s.uvs.data(), kVertices);
        s.mesh->SetIndicesComplex(nullptr, kIndices, 0, kPrimitiveTriangles, kCanvasFlags);
        std::memcpy(s.mesh->GetIndexBuffer().data(), s.indices.data(), kIndices * sizeof(uint16_t));
        benchmark::DoNotOptimize(s.mesh->GetSharedVBO(channels));
        s.device.ClearCalls();
    }
}
BENCHMARK(BM_CanvasRebuild)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

void BM_MemcpyBaseline(benchmark::State& state)
{
    Scene& s = GetScene();
    std::vector<uint8_t> vertices(size_t(kVertices) * (sizeof(Vector3f) + sizeof(ColorRGBA32) + sizeof(Vector2f)));
    std::vector<uint8_t> indices(kIndices * sizeof(uint16_t));
    for (auto _ : state)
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
}
BENCHMARK(BM_MemcpyBaseline)->Repetitions(5)->ReportAggregatesOnly(true)->Unit(benchmark::kMicrosecond);

// Keeps the median time per iteration of each benchmark for the ratio.
class MedianReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                times[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> times;
};
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double rebuild = reporter.times["BM_CanvasRebuild"];
    const double copy = reporter.times["BM_MemcpyBaseline"];
    if (rebuild > 0 && copy > 0)
        std::printf("\nBM_MemcpyBaseline / BM_CanvasRebuild = %.3f (goal at least 0.25: %s)\n", copy / rebuild,
                    copy / rebuild >= 0.25 ? "met" : "missed");
    // The vertex transform kernels (TransformVertexBenchmarks.cpp).
    std::map<std::string, double>& t = reporter.times;
    for (const char* kind : {"XYZ", "XYZN", "XYZNT"})
    {
        const double kernel = t[std::string("BM_Transform") + kind];
        const double memcpyTime = t[std::string("BM_Memcpy") + kind];
        if (kernel > 0 && memcpyTime > 0)
            std::printf("BM_Memcpy%s / BM_Transform%s = %.3f\n", kind, kind, memcpyTime / kernel);
    }
    if (t["BM_TransformXYZN"] > 0 && t["BM_MemcpyXYZN"] > 0 && t["BM_TransformXYZNReference"] > 0)
    {
        const double ofMemcpy = t["BM_MemcpyXYZN"] / t["BM_TransformXYZN"];
        const double overReference = t["BM_TransformXYZNReference"] / t["BM_TransformXYZN"];
        std::printf("BM_TransformXYZNReference / BM_TransformXYZN = %.3f (goal: XYZN at least 0.2 of memcpy and 2x the reference: %s)\n",
                    overReference, ofMemcpy >= 0.2 && overReference >= 2.0 ? "met" : "missed");
    }
    benchmark::Shutdown();
    return 0;
}
