// Interpolated heights at 1,000,000 fixed points of a 513 x 513 map, against the plainest loop doing
// the same work: read each point's cell and interpolate on the same triangle, no clamping.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/Terrain/Heightmap.h"

namespace
{
const int kPoints = 1000000;
const int kSide = 513;

// Both sides read this one map and the same points, so their times differ only by how the height
// is computed.
struct Scene
{
    Heightmap map{nullptr};
    std::vector<float> u, v;
    Scene()
    {
        // The fixed seed gives the same heights and points in every run of the program, which
        // keeps runs comparable.
        std::mt19937 rng(119);
        std::uniform_int_distribution<int> sample(0, 32766);
        std::vector<int16_t> heights(size_t(kSide) * kSide);
        for (int16_t& h : heights)
            h = int16_t(sample(rng));
        map.SetData(5, Vector3f(2, 600, 2), heights);
        std::uniform_real_distribution<float> position(0.0f, 1.0f);
        u.resize(kPoints);
        v.resize(kPoints);
        for (int i = 0; i < kPoints; ++i)
        {
            u[size_t(i)] = position(rng);
            v[size_t(i)] = position(rng);
        }
    }

    double Call() const
    {
        const auto start = std::chrono::steady_clock::now();
        float sum = 0.0f;
        for (int i = 0; i < kPoints; ++i)
            sum += map.GetInterpolatedHeight(u[size_t(i)], v[size_t(i)]);
        // Using the sum before the clock is read again keeps the compiler from dropping the calls
        // whose cost is being timed.
        benchmark::DoNotOptimize(sum);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }

    double Loop()
    {
        const auto start = std::chrono::steady_clock::now();
        const int16_t* h = map.GetHeights().data();
        // The largest sample, 32766, stands for the full height of 600 given to SetData; a sample
        // of 16383 comes out as 300.
        const float scale = 600.0f / 32766.0f;
        const float last = float(kSide - 1);
        float sum = 0.0f;
        for (int i = 0; i < kPoints; ++i)
        {
            // u picks the row of kSide samples and v the place in it. With fx = 10.75 and fz =
            // 20.25 the cell starts at 10 * 513 + 20 = 5150, with dx = 0.75 and dz = 0.25.
            const float fx = u[size_t(i)] * last, fz = v[size_t(i)] * last;
            const int ix = int(fx), iz = int(fz);
            const float dx = fx - float(ix), dz = fz - float(iz);
            // u and v stay below 1, so every cell's far corner lies inside the map.
            const int16_t* cell = h + size_t(ix) * kSide + size_t(iz);
            const float h00 = cell[0], h11 = cell[kSide + 1];
            float height;
            // The cell is split along the diagonal from h00 to h11. The example above takes this
            // branch and weighs h00, h10 and h11 by 0.25, 0.5 and 0.25. On the diagonal itself
            // both formulas agree, so it does not matter which branch gets dx == dz.
            if (dx > dz)
            {
                const float h10 = cell[kSide];
                height = h00 + dx * (h10 - h00) + dz * (h11 - h10);
            }
            else
            {
                const float h01 = cell[1];
                height = h00 + dz * (h01 - h00) + dx * (h11 - h01);
            }
            sum += scale * height;
        }
        benchmark::DoNotOptimize(sum);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

void BM_InterpolatedHeightAgainstInlineLoop(benchmark::State& state)
{
    Scene scene;
    std::vector<double> ratios, callMs, loopMs;
    BenchmarkReport::RunPaired(state, {[&] { return scene.Call(); }, [&] { return scene.Loop(); }},
                               [&](const BenchmarkReport::PairedSeconds& seconds) {
                                   ratios.push_back(seconds.measured / seconds.baseline);
                                   callMs.push_back(seconds.measured * 1e3);
                                   loopMs.push_back(seconds.baseline * 1e3);
                                   // Manual timing needs this call in each iteration. Only the
                                   // map's side becomes the reported time; the loop's shows up in
                                   // the counters alone.
                                   state.SetIterationTime(seconds.measured);
                               });
    state.counters["call/loop"] = BenchmarkReport::Median(ratios);
    state.counters["call_ms"] = BenchmarkReport::Median(callMs);
    state.counters["loop_ms"] = BenchmarkReport::Median(loopMs);
}
// An odd count gives the median a true middle, the 11th of 21 sorted ratios.
BENCHMARK(BM_InterpolatedHeightAgainstInlineLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(21);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    // The name has no iterations part because the recorder drops it from its keys.
    BenchmarkReport::PrintGoal("GetInterpolatedHeight / inline loop, 1,000,000 points on 513 x 513",
                               recorder.Counter("BM_InterpolatedHeightAgainstInlineLoop/manual_time", "call/loop"), 1.5,
                               true);
    benchmark::Shutdown();
    return code;
}
