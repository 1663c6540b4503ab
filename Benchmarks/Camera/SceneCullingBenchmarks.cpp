// Culling 10,000 dynamic nodes against six planes, against the bare box-plane test over the same
// boxes: the filters beyond the planes (layer, renderer, removal, LOD, distance) should cost little.

#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Geometry/AABB.h"

namespace
{
constexpr int kNodeCount = 10000;

struct Scenario
{
    std::vector<SceneNode> nodes;
    std::vector<AABB> boxes;
    SceneCullingParameters parameters;

    Scenario() : nodes(kNodeCount), boxes(kNodeCount)
    {
        // A grid of boxes of which about half lies inside a box-shaped frustum.
        for (int i = 0; i < kNodeCount; ++i)
        {
            nodes[size_t(i)].renderer = reinterpret_cast<BaseRenderer*>(uintptr_t(16));
            nodes[size_t(i)].layer = uint32_t(i % 4);
            boxes[size_t(i)] = AABB(Vector3f(float(i % 100) - 50.0F, float(i / 100) - 50.0F, -10.0F), Vector3f(0.5F, 0.5F, 0.5F));
        }
        parameters.cullingMask = ~0U;
        const Vector3f normals[6] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                     Vector3f(0, -1, 0), Vector3f(0, 0, -1), Vector3f(0, 0, 1)};
        const float distances[6] = {35.0F, 35.0F, 35.0F, 35.0F, 0.0F, 100.0F};
        for (int p = 0; p < 6; ++p)
            parameters.cullingPlanes[p] = Plane(normals[p], distances[p]);
        parameters.cullingPlaneCount = 6;
        parameters.renderers[kDynamicRenderers] = {boxes.data(), nodes.data(), kNodeCount};
    }
};

void BM_CullDynamicNodes(benchmark::State& state)
{
    Scenario scenario;
    CullingOutput output;
    CreateCullingOutput(scenario.parameters.renderers, output);
    for (auto _ : state)
    {
        CullSceneWithoutUmbra(scenario.parameters, output);
        benchmark::DoNotOptimize(output.visible[kDynamicRenderers].size);
    }
    DestroyCullingOutput(output);
    state.SetItemsProcessed(int64_t(state.iterations()) * kNodeCount);
}
BENCHMARK(BM_CullDynamicNodes);

// Baseline: the box-plane test alone, writing the same index list.
void BM_BareBoxPlaneTest(benchmark::State& state)
{
    Scenario scenario;
    std::vector<int> indices(kNodeCount);
    for (auto _ : state)
    {
        int size = 0;
        for (int i = 0; i < kNodeCount; ++i)
        {
            bool inside = true;
            for (int p = 0; p < 6 && inside; ++p)
                inside = !IsAABBOutsidePlane(scenario.boxes[size_t(i)], scenario.parameters.cullingPlanes[p]);
            if (inside)
                indices[size_t(size++)] = i;
        }
        benchmark::DoNotOptimize(size);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kNodeCount);
}
BENCHMARK(BM_BareBoxPlaneTest);
}
