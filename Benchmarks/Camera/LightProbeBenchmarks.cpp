// Probe interpolation along a path of 10,000 positions through a block of 5 x 5 x 5 cubes (750 inner
// cells, 300 outer cells), each search warm-started from the cell found for the previous position,
// against testing every cell in turn for the same positions in the same run.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "Runtime/Camera/LightProbes.h"
#include "Benchmarks/Support/BenchmarkReport.h"
#include "Tests/Runtime/Camera/LightProbeBlock.h"

namespace
{
// Counts cubes per side. Probes sit on the cube corners, so there are 6 per side and 216 in all.
const int kBlock = 5;
const int kPositions = 10000;

struct Scenario
{
    Scenario()
    {
        const int side = kBlock + 1;
        for (int z = 0; z < side; ++z)
            for (int y = 0; y < side; ++y)
                for (int x = 0; x < side; ++x)
                {
                    // With x running fastest, the probe at (x, y, z) has index x + 6y + 36z, so
                    // (1, 2, 3) is probe 121. The tetrahedra refer to probes by index, so this
                    // order matters.
                    data.positions.push_back(Vector3f(float(x), float(y), float(z)));
                    LightProbeCoefficients coefficients;
                    for (int i = 0; i < kLightProbeCoefficientCount; ++i)
                        coefficients.sh[i] = float((x + y * z + i) % 7) * 0.1f;
                    // Pushed in step with the position, so one index names the same probe in both
                    // arrays.
                    data.coefficients.push_back(coefficients);
                }
        const std::vector<int32_t> indices = CubeBlockTetrahedra(kBlock);
        // Four indices make one tetrahedron, hence the division. The result is kept so that the
        // benchmarks can report an error instead of timing an unusable probe set.
        built = BuildLightProbeCells(data, indices.data(), int(indices.size() / 4));
        // A slow loop through the block that leaves the hull on two sides.
        const float centre = kBlock * 0.5f;
        for (int i = 0; i < kPositions; ++i)
        {
            // One full turn around the centre at 2.5. At i = 0 the point is (5.7, 2.5, 2.5),
            // beyond the face at x = 5, and half a turn later x is -0.7. Height and depth stay
            // within 0 to 5.
            const float a = float(i) * 6.2831853f / float(kPositions);
            path.push_back(Vector3f(centre + 3.2f * std::cos(a), centre + 2.0f * std::sin(2.0f * a),
                                    centre + 2.4f * std::sin(a)));
        }
    }

    LightProbeData data;
    bool built = false;
    std::vector<Vector3f> path;
};

Scenario& GetScenario()
{
    static Scenario scenario;
    return scenario;
}

void BM_LightProbeWalkWarmStarted(benchmark::State& state)
{
    Scenario& s = GetScenario();
    if (!s.built)
    {
        state.SkipWithError("probe set not built");
        return;
    }
    float sum = 0.0f;
    int found = 0;
    for (auto _ : state)
    {
        // Reset for each pass, so no pass profits from the one before. Within a pass the variable
        // carries the cell from one position to the next, which is the warm start being measured.
        int cell = -1;
        found = 0;
        for (const Vector3f& p : s.path)
        {
            float coefficients[kLightProbeCoefficientCount];
            Vector4f weights;
            float t = 0.0f;
            LightProbes::GetInterpolatedLightProbe(s.data, p, nullptr, coefficients, cell, weights, t);
            // Adds 1 when no weight is negative, meaning the position lies in the returned cell. A
            // NaN weight fails its comparison and is not counted.
            found += weights.x >= 0.0f && weights.y >= 0.0f && weights.z >= 0.0f && weights.w >= 0.0f;
            sum += coefficients[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["cells"] = double(s.data.tetrahedra.size());
    state.counters["found"] = double(found);
    state.SetItemsProcessed(int64_t(state.iterations()) * kPositions);
}
BENCHMARK(BM_LightProbeWalkWarmStarted);

void BM_LightProbeTestEveryCell(benchmark::State& state)
{
    Scenario& s = GetScenario();
    if (!s.built)
    {
        state.SkipWithError("probe set not built");
        return;
    }
    const int count = int(s.data.tetrahedra.size());
    float sum = 0.0f;
    int found = 0;
    for (auto _ : state)
    {
        found = 0;
        for (const Vector3f& p : s.path)
        {
            // Zeroed because a position that no cell accepts leaves the array unwritten, and its
            // first value is still added to the sum.
            float coefficients[kLightProbeCoefficientCount] = {};
            Vector4f weights;
            float t = 0.0f;
            for (int c = 0; c < count; ++c)
            {
                const Tetrahedron& cell = s.data.tetrahedra[size_t(c)];
                // A negative fourth index marks an outer cell, whose weights also need the hull
                // rays.
                if (cell.indices[3] >= 0)
                    GetBarycentricCoordinates(s.data.positions, p, cell, weights);
                else
                    GetBarycentricCoordinatesForOuterCell(s.data.positions, s.data.hullRays, p, cell, weights, t);
                // The first accepting cell ends the search, so a position on a face shared by two
                // cells is counted once.
                if (weights.x >= 0.0f && weights.y >= 0.0f && weights.z >= 0.0f && weights.w >= 0.0f)
                {
                    InterpolateLightProbeCoefficients(s.data.coefficients, cell, weights, coefficients);
                    ++found;
                    break;
                }
            }
            sum += coefficients[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["found"] = double(found);
    state.SetItemsProcessed(int64_t(state.iterations()) * kPositions);
}
BENCHMARK(BM_LightProbeTestEveryCell);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    // The slow side is on top here, so a larger ratio is the better result.
    BenchmarkReport::PrintGoal("testing every cell / warm-started walk",
                               recorder.Ratio("BM_LightProbeTestEveryCell", "BM_LightProbeWalkWarmStarted"), 10.0, false);
    return code;
}
