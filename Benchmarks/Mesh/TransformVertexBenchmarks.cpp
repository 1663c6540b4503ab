// Dynamic batching's vertex transform: 300-vertex single-stream sources (position, normal,
// colour, one texture coordinate, tangent: 64-byte vertices) through the XYZ, XYZN and XYZNT
// kernels with K = 3 and through the reference routine, each against a memcpy of the same
// destination bytes. MeshBenchmarks' main prints the ratios (goal: XYZN at least 0.2 of memcpy
// and at least twice the reference routine).

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Filters/Mesh/TransformVertex.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

namespace
{
const uint32_t kVertices = 300;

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
    VertexData source;
    Matrix4x4f matrix;
    std::vector<uint8_t> destination;
};

Batch& GetBatch()
{
    static Batch batch;
    return batch;
}

// Output bytes per vertex: position, normal, K = 3 words, tangent.
size_t DestinationBytes(bool normal, bool tangent)
{
    return size_t(kVertices) * (12 + (normal ? 12 : 0) + 12 + (tangent ? 16 : 0));
}

void RunTransform(benchmark::State& state, bool reference, bool normal, bool tangent)
{
    Batch& batch = GetBatch();
    for (auto _ : state)
    {
        batch.Transform(reference, normal, tangent);
        benchmark::DoNotOptimize(batch.destination.data());
        benchmark::ClobberMemory();
    }
}

void RunMemcpy(benchmark::State& state, bool normal, bool tangent)
{
    Batch& batch = GetBatch();
    const size_t bytes = DestinationBytes(normal, tangent);
    for (auto _ : state)
    {
        std::memcpy(batch.destination.data(), batch.source.GetDataPtr(), bytes);
        benchmark::DoNotOptimize(batch.destination.data());
        benchmark::ClobberMemory();
    }
}

void BM_TransformXYZ(benchmark::State& state) { RunTransform(state, false, false, false); }
void BM_TransformXYZN(benchmark::State& state) { RunTransform(state, false, true, false); }
void BM_TransformXYZNT(benchmark::State& state) { RunTransform(state, false, true, true); }
void BM_TransformXYZNReference(benchmark::State& state) { RunTransform(state, true, true, false); }
void BM_MemcpyXYZ(benchmark::State& state) { RunMemcpy(state, false, false); }
void BM_MemcpyXYZN(benchmark::State& state) { RunMemcpy(state, true, false); }
void BM_MemcpyXYZNT(benchmark::State& state) { RunMemcpy(state, true, true); }
} // namespace

BENCHMARK(BM_TransformXYZ)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MemcpyXYZ)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TransformXYZN)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MemcpyXYZN)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TransformXYZNReference)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_TransformXYZNT)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_MemcpyXYZNT)->Repetitions(5)->ReportAggregatesOnly(true);
