/*
 * Times the kit's cloth solver on one hanging cloth. The SDK is made once and shared by the
 * iterations, while each iteration gets its own scene and cloth, built and released off the clock.
 * The height of the cloth's last vertex is reported as a counter.
 */
#include "Benchmarks/PhysicsKit/HangingCloth.h"

#include <benchmark/benchmark.h>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Tests/Platform/PhysicsKit/PhysicsKitTestSupport.h"

void RunKitHangingCloth(benchmark::State& state)
{
    // Declared before the SDK is made, so both outlive its release at the end.
    AlignedAllocator allocator;
    SilentErrors errors;
    PhysicsKit::SDK* sdk = PhysicsKit::CreatePhysicsSDK(PhysicsKit::kSDKVersion, &allocator, &errors, PhysicsKit::SDKDesc());
    if (sdk == nullptr)
    {
        state.SkipWithError("no physics SDK could be made");
        return;
    }
    float lowest = 0.0F;
    for (auto _ : state)
    {
        state.PauseTiming();
        PhysicsKit::SceneDesc sceneDesc;
        sceneDesc.gravity = PhysicsKit::Vec3{0.0F, -9.81F, 0.0F};
        PhysicsKit::Scene* scene = sdk->createScene(sceneDesc);
        scene->setTiming(1.0F, 8, PhysicsKit::kTimeStepVariable);
        {
            GridCloth cloth;
            HangClothFromBox(*sdk, *scene, cloth, kHangingClothSide, kHangingClothSpacing);
            state.ResumeTiming();
            for (int step = 0; step < kHangingClothSteps; ++step)
            {
                scene->simulate(0.02F);
                scene->flushStream();
                scene->fetchResults(true);
            }
            state.PauseTiming();
            // Read before the cloth is released; each iteration overwrites it, so the counter
            // shows the last one.
            lowest = cloth.positions[cloth.numVertices - 1].y;
            cloth.Release();
        }
        sdk->releaseScene(*scene);
        // The loop must be left with the timer running, so it restarts after the untimed cleanup.
        state.ResumeTiming();
    }
    benchmark::DoNotOptimize(lowest);
    state.counters["freeCornerY"] = lowest;
    sdk->release();
}

namespace
{
void BM_KitCloth64x64_Solver(benchmark::State& state)
{
    RunKitHangingCloth(state);
}
} // namespace

BENCHMARK(BM_KitCloth64x64_Solver)->Unit(benchmark::kMillisecond);
