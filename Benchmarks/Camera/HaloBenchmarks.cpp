// Building the halo strip for the per-camera maximum of 3,120 halos, against copying the same number
// of vertices with memcpy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// The cast to int lets the same count serve as loop bound and call argument.
const int kHalos = HaloManager::kMaxHalos;
// One count sizes both output vectors and the memcpy, so the two benchmarks are compared on the
// same number of vertices.
const size_t kVertices = size_t(kHalos) * HaloManager::kVerticesPerHalo;

// Halos spread over a grid in front of the camera, all drawn, a third of them fading.
std::vector<HaloManager::Halo> MakeHalos()
{
    std::vector<HaloManager::Halo> halos(kHalos);
    for (int i = 0; i < kHalos; ++i)
    {
        HaloManager::Halo& halo = halos[size_t(i)];
        // Sixty halos per row give 52 rows for 3,120 halos. For i = 61 the column is 1 and the row
        // is 1, so x = -29 and y = -25, and 61 % 3 = 1 selects the depth of -20.
        halo.position = Vector3f(float(i % 60) - 30.0f, float(i / 60) - 26.0f, i % 3 == 0 ? -1.5f : -20.0f);
        halo.color = ColorRGBA32(255, 200, 100, 255);
        halo.size = 1.0f;
        halo.handle = i + 1;
    }
    return halos;
}

void BM_HaloStrips(benchmark::State& state)
{
    const std::vector<HaloManager::Halo> halos = MakeHalos();
    std::vector<HaloManager::Vertex> out(kVertices);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(0.5f, 0.25f, -1.0f));
    for (auto _ : state)
    {
        const int written = HaloManager::WriteHaloStrips(halos.data(), kHalos, view, ~0u, out.data());
        benchmark::DoNotOptimize(written);
        // The line above keeps just the returned count alive. This barrier makes the compiler
        // treat the vertices in memory as read, so their writes count as needed in each iteration.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_HaloStrips);

void BM_CopyVertices(benchmark::State& state)
{
    const std::vector<HaloManager::Vertex> source(kVertices, HaloManager::Vertex{Vector3f(1, 2, 3), ColorRGBA32(), 0, 0});
    std::vector<HaloManager::Vertex> out(kVertices);
    for (auto _ : state)
    {
        std::memcpy(out.data(), source.data(), kVertices * sizeof(HaloManager::Vertex));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyVertices);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int result = BenchmarkReport::Run(argc, argv, recorder);
    // The ratio is looked up by benchmark name, so these strings must change together with the
    // function names registered above.
    BenchmarkReport::PrintGoal("halo strips / memcpy of the vertices", recorder.Ratio("BM_HaloStrips", "BM_CopyVertices"),
                               3.0, true);
    return result;
}
