// 1,000 boxes falling onto a ground for 300 steps of 0.02 s: through the physics kit, and the same
// scene built directly on Bullet in the same run (the kit's layer should cost at most 1.2x). The
// direct scene gets the physical settings the kit gives its worlds and bodies (sleep velocities and
// time, angular damping, contact thresholds and multipoint contacts, split impulses), so only the
// layer's cost differs.

#include <benchmark/benchmark.h>

#include "Benchmarks/PhysicsKit/BulletFallingBoxes.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Tests/Platform/PhysicsKit/PhysicsKitTestSupport.h"

namespace
{
const int kSteps = 300;
const float kStep = 0.02F;
// Bullet's own default, which the direct scene keeps.
const int kSolverIterations = 10;

void BM_FallingBoxes_Kit(benchmark::State& state)
{
    AlignedAllocator allocator;
    SilentErrors errors;
    for (auto _ : state)
    {
        state.PauseTiming();
        using namespace PhysicsKit;
        SDK* sdk = CreatePhysicsSDK(kSDKVersion, &allocator, &errors, SDKDesc());
        SceneDesc sceneDesc;
        sceneDesc.gravity = Vec3{0, -9.81F, 0};
        Scene* scene = sdk->createScene(sceneDesc);
        scene->setTiming(1.0F, 8, kTimeStepVariable);
        MaterialDesc material;
        // Both scenes slide with 0.6: Bullet multiplies the bodies' friction, material 0 does so too.
        material.dynamicFriction = material.staticFriction = kFallingBoxesFriction;
        material.frictionCombineMode = kCombineMultiply;
        scene->getMaterialFromIndex(0)->loadFromDesc(material);
        ActorDesc ground;
        ground.globalPose.position = Vec3{0, -0.5F, 0};
        ShapeDesc groundShape;
        groundShape.dimensions = Vec3{100, 0.5F, 100};
        ground.shapes.push_back(groundShape);
        scene->createActor(ground);
        BodyDesc body;
        body.mass = 1.0F;
        body.solverIterationCount = kSolverIterations;
        ActorDesc box;
        box.body = &body;
        ShapeDesc boxShape;
        boxShape.dimensions = Vec3{0.5F, 0.5F, 0.5F};
        box.shapes.push_back(boxShape);
        for (int i = 0; i < kFallingBoxes; ++i)
        {
            const FallingBoxPosition p = FallingBoxAt(i);
            box.globalPose.position = Vec3{p.x, p.y, p.z};
            scene->createActor(box);
        }
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step)
        {
            scene->simulate(kStep);
            scene->fetchResults(true);
        }
        state.PauseTiming();
        sdk->release();
        state.ResumeTiming();
    }
}

void BM_FallingBoxes_Bullet(benchmark::State& state)
{
    RunBulletFallingBoxes(state, kSteps, kStep, kSolverIterations);
}
} // namespace

BENCHMARK(BM_FallingBoxes_Bullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FallingBoxes_Kit)->Unit(benchmark::kMillisecond);
