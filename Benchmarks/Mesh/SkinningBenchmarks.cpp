// CPU skinning of 10,000 vertices (position, normal, tangent: 40-byte vertices) with 4 bones per
// vertex out of 32, through the packed kernel and the generic routine, against a memcpy of the
// same bytes in the same run. Reports vertices per second; goal: the packed kernel at least 1.5x
// the generic routine.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "Benchmarks/Support/BenchmarkReport.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/MeshSkinning.h"
#include "Runtime/GfxDevice/SkinMeshInfo.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// Times two skinning routines and a plain copy on one shared scene. The scene owns the bones,
// influences and vertex buffers, and its SkinMeshInfo points into them, so the benchmarks only
// pass that record along and write to the same destination. Each reports a vertex rate through
// Finish, and main then reads the recorded results back to print rates and ratios.
const int kVertices = 10000;
const int kBones = 32;
const int kVertexBytes = 40;

struct Scene
{
    Scene()
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        std::uniform_int_distribution<int> bone(0, kBones - 1);
        bones.resize(kBones);
        for (Matrix4x4f& m : bones)
            for (int k = 0; k < 16; ++k)
                m[k] = value(random);
        // Counted in floats: 10,000 vertices of 40 bytes make 100,000 floats, ten per vertex.
        vertices.resize(size_t(kVertices) * kVertexBytes / 4);
        for (float& f : vertices)
            f = value(random);
        influences.resize(kVertices);
        for (BoneInfluence& influence : influences)
            for (int b = 0; b < 4; ++b)
            {
                // Four weights of 0.25 add up to 1. The bone draws are independent, so a vertex
                // may name the same bone twice.
                influence.weight[b] = 0.25f;
                influence.boneIndex[b] = bone(random);
            }
        destination.resize(vertices.size());
        info.bonesPerVertex = 4;
        // The record keeps raw pointers into the vectors, so they must have their final size by
        // now and must not be resized later.
        info.influences = influences.data();
        info.boneCount = kBones;
        info.boneMatrices = bones.data();
        info.sourceVertices = vertices.data();
        info.destinationVertices = destination.data();
        info.sourceStride = info.destinationStride = kVertexBytes;
        // Byte offsets within a vertex: the position fills 0 to 11, the normal 12 to 23 and the
        // four-float tangent 24 to 39, which completes the stride.
        info.normalOffset = 12;
        info.tangentOffset = 24;
        info.skinNormals = info.skinTangents = true;
        info.vertexCount = kVertices;
    }
    std::vector<Matrix4x4f> bones;
    std::vector<float> vertices;
    std::vector<BoneInfluence> influences;
    std::vector<float> destination;
    SkinMeshInfo info;
};

Scene& GetScene()
{
    // Built on the first call, which each benchmark makes before its timing loop.
    static Scene scene;
    return scene;
}

void Finish(benchmark::State& state)
{
    // kIsRate divides the total vertex count by the measured time.
    state.counters["vertices/s"] = benchmark::Counter(double(state.iterations()) * kVertices, benchmark::Counter::kIsRate);
}

void BM_SkinPacked4Bones(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        // A refusal is reported as an error, so a call that did no skinning does not pass for a
        // fast one.
        if (!SkinMeshOptimizedMobile(scene.info))
            state.SkipWithError("the packed kernel refused the record");
        benchmark::DoNotOptimize(scene.destination.data());
        benchmark::ClobberMemory();
    }
    Finish(state);
}

void BM_SkinGeneric4Bones(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        SkinMesh(scene.info);
        benchmark::DoNotOptimize(scene.destination.data());
        benchmark::ClobberMemory();
    }
    Finish(state);
}

void BM_SkinMemcpy(benchmark::State& state)
{
    Scene& scene = GetScene();
    for (auto _ : state)
    {
        // Copies all 400,000 bytes, the same amount the skinning routines are set up to write.
        std::memcpy(scene.destination.data(), scene.vertices.data(), scene.vertices.size() * sizeof(float));
        benchmark::DoNotOptimize(scene.destination.data());
        benchmark::ClobberMemory();
    }
    Finish(state);
}
} // namespace

// Five repetitions are run and only their aggregates, such as the median, are shown.
BENCHMARK(BM_SkinPacked4Bones)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SkinGeneric4Bones)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SkinMemcpy)->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    BenchmarkReport::Recorder recorder;
    // The code is kept so that the summary can be printed before it is returned.
    const int code = BenchmarkReport::Run(argc, argv, recorder);
    std::printf("\n");
    for (const char* name : {"BM_SkinPacked4Bones", "BM_SkinGeneric4Bones", "BM_SkinMemcpy"})
        if (const double rate = recorder.Counter(name, "vertices/s"); rate > 0)
            std::printf("%s: %.3g vertices/s\n", name, rate);
    if (const double ofMemcpy = recorder.Ratio("BM_SkinMemcpy", "BM_SkinPacked4Bones"); ofMemcpy > 0)
        std::printf("BM_SkinMemcpy / BM_SkinPacked4Bones = %.3f\n", ofMemcpy);
    // The generic routine goes on top so that a faster packed kernel raises the ratio: times of 15
    // and 10 give 1.5.
    BenchmarkReport::PrintGoal("BM_SkinGeneric4Bones / BM_SkinPacked4Bones",
                               recorder.Ratio("BM_SkinGeneric4Bones", "BM_SkinPacked4Bones"), 1.5, false);
    benchmark::Shutdown();
    return code;
}
