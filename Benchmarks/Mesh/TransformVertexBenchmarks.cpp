// Dynamic batching's vertex transform: 300-vertex single-stream sources (position, normal,
// colour, one texture coordinate, tangent: 64-byte vertices) through the XYZ, XYZN and XYZNT
// kernels with K = 3, each against a memcpy of the same destination bytes, and XYZN against the
// reference routine. MeshBenchmarks' main prints the ratios (goal: XYZN at least 0.2 of memcpy
// and at least twice the reference routine).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/Filters/Mesh/TransformVertex.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

namespace
{
const uint32_t kVertices = 300;

enum class Work
{
    XYZ,
    XYZN,
    XYZNT,
    XYZNReference,
    MemcpyXYZ,
    MemcpyXYZN,
    MemcpyXYZNT
};

struct Batch
{
    Batch()
    {
        const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelColor) |
                                  (1u << kShaderChannelTexCoord0) | (1u << kShaderChannelTangent);
        source.Resize(kVertices, channels, kVertexStreamsDefault, kVertexChannelsDefault);
        std::mt19937 random(1);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        float* floats = reinterpret_cast<float*>(source.GetDataPtr());
        for (size_t i = 0; i < source.GetDataSize() / 4; ++i)
            floats[i] = value(random);
        matrix.SetTR(Vector3f(1, 2, 3), Normalize(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f)));
        destination.resize(size_t(kVertices) * 64);
    }
    template<class T>
    StrideIterator<T> At(int channel, bool wanted) const
    {
        return wanted ? source.MakeStrideIterator<T>(channel) : StrideIterator<T>();
    }
    void Transform(bool reference, bool normal, bool tangent)
    {
        auto transform = reference ? &TransformVerticesStridedREF : &TransformVerticesStridedARM;
        transform(At<Vector3f>(kShaderChannelVertex, true), At<Vector3f>(kShaderChannelNormal, normal),
                  At<ColorRGBA32>(kShaderChannelColor, true), At<Vector2f>(kShaderChannelTexCoord0, true), StrideIterator<Vector2f>(),
                  At<Vector4f>(kShaderChannelTangent, tangent), destination.data(), matrix, kVertices, false);
    }
    // Output bytes per vertex: position, normal, K = 3 words, tangent.
    void Copy(bool normal, bool tangent)
    {
        std::memcpy(destination.data(), source.GetDataPtr(), size_t(kVertices) * (12 + (normal ? 12 : 0) + 12 + (tangent ? 16 : 0)));
    }
    void Run(Work work)
    {
        switch (work)
        {
            case Work::XYZ: Transform(false, false, false); break;
            case Work::XYZN: Transform(false, true, false); break;
            case Work::XYZNT: Transform(false, true, true); break;
            case Work::XYZNReference: Transform(true, true, false); break;
            case Work::MemcpyXYZ: Copy(false, false); break;
            case Work::MemcpyXYZN: Copy(true, false); break;
            case Work::MemcpyXYZNT: Copy(true, true); break;
        }
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    VertexData source;
    Matrix4x4f matrix;
    std::vector<uint8_t> destination;
};

Batch& GetBatch()
{
    static Batch batch;
    return batch;
}

// Every iteration times a block of kernel calls and a block of baseline calls, in turns taking the
// first place, so that load coming and going on the machine falls on both alike; the counter is
// the median of the per-iteration ratios baseline time / kernel time.
void RunAgainst(benchmark::State& state, Work kernel, Work baseline, const char* counter)
{
    using Clock = std::chrono::steady_clock;
    constexpr int kCalls = 100;
    Batch& batch = GetBatch();
    auto timed = [&](Work work) {
        const Clock::time_point start = Clock::now();
        for (int call = 0; call < kCalls; ++call)
            batch.Run(work);
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    std::vector<double> ratios, kernelNs, baselineNs;
    BenchmarkReport::RunPaired(state, {[&] { return timed(kernel); }, [&] { return timed(baseline); }},
                               [&](const BenchmarkReport::PairedSeconds& seconds) {
                                   ratios.push_back(seconds.baseline / seconds.measured);
                                   kernelNs.push_back(seconds.measured * 1e9 / kCalls);
                                   baselineNs.push_back(seconds.baseline * 1e9 / kCalls);
                                   state.SetIterationTime(seconds.measured / kCalls);
                               });
    state.counters[counter] = BenchmarkReport::Median(ratios);
    state.counters["kernel_ns"] = BenchmarkReport::Median(kernelNs);
    state.counters["baseline_ns"] = BenchmarkReport::Median(baselineNs);
}

void BM_TransformXYZAgainstMemcpy(benchmark::State& state) { RunAgainst(state, Work::XYZ, Work::MemcpyXYZ, "memcpy/kernel"); }
void BM_TransformXYZNAgainstMemcpy(benchmark::State& state) { RunAgainst(state, Work::XYZN, Work::MemcpyXYZN, "memcpy/kernel"); }
void BM_TransformXYZNTAgainstMemcpy(benchmark::State& state) { RunAgainst(state, Work::XYZNT, Work::MemcpyXYZNT, "memcpy/kernel"); }
void BM_TransformXYZNAgainstReference(benchmark::State& state)
{
    RunAgainst(state, Work::XYZN, Work::XYZNReference, "reference/kernel");
}
} // namespace

BENCHMARK(BM_TransformXYZAgainstMemcpy)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(501);
BENCHMARK(BM_TransformXYZNAgainstMemcpy)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(501);
BENCHMARK(BM_TransformXYZNTAgainstMemcpy)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(501);
BENCHMARK(BM_TransformXYZNAgainstReference)->UseManualTime()->Unit(benchmark::kNanosecond)->Iterations(101);
