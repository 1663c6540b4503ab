// 10,000 rays against a 20,000-triangle mesh: through the kit's cooked mesh and scene query, and on
// the same triangles in a plain Bullet world with its own bounding-volume tree, in the same run (the
// kit's layer should cost at most 1.3x). And 100 capsule controllers, each moved once per fixed step
// through a field of boxes, reported as the time of one step.

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <vector>

#include "Benchmarks/PhysicsKit/TerrainRays.h"
#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Tests/Platform/PhysicsKit/PhysicsKitTestSupport.h"

namespace
{
void BM_MeshRays_Bullet(benchmark::State& state)
{
    RunBulletTerrainRays(state);
}

void BM_MeshRays_Kit(benchmark::State& state)
{
    using namespace PhysicsKit;
    AlignedAllocator allocator;
    SilentErrors errors;
    const Terrain terrain;
    const TerrainRays rays;
    SDK* sdk = CreatePhysicsSDK(kSDKVersion, &allocator, &errors, SDKDesc());
    Scene* scene = sdk->createScene(SceneDesc());
    TriangleMeshDesc desc;
    desc.numVertices = uint32_t(terrain.points.size());
    desc.numTriangles = uint32_t(terrain.indices.size() / 3);
    desc.points = terrain.points.data();
    desc.triangles = terrain.indices.data();
    BytesStream stream;
    CookTriangleMesh(desc, stream);
    ActorDesc actor;
    ShapeDesc shape;
    shape.type = kShapeMesh;
    shape.triangleMesh = sdk->createTriangleMesh(stream);
    actor.shapes.push_back(shape);
    scene->createActor(actor);
    int hits = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kTerrainRays; ++i)
        {
            RaycastHit hit;
            if (scene->raycastClosestShape(Ray{rays.origins[size_t(i)], rays.directions[size_t(i)]}, kAllShapes, hit, 0xFFFFFFFFu,
                                           kTerrainRayLength))
                ++hits;
        }
    }
    benchmark::DoNotOptimize(hits);
    sdk->release();
}

// 100 controllers on a ground among 50 boxes, each walking its own way with a little fall.
void BM_Controllers100_Kit(benchmark::State& state)
{
    using namespace PhysicsKit;
    AlignedAllocator allocator;
    SilentErrors errors;
    SDK* sdk = CreatePhysicsSDK(kSDKVersion, &allocator, &errors, SDKDesc());
    SceneDesc sceneDesc;
    sceneDesc.gravity = Vec3{0, -9.81F, 0};
    Scene* scene = sdk->createScene(sceneDesc);
    ActorDesc ground;
    ground.globalPose.position = Vec3{0, -0.5F, 0};
    ShapeDesc groundShape;
    groundShape.dimensions = Vec3{50, 0.5F, 50};
    ground.shapes.push_back(groundShape);
    scene->createActor(ground);
    for (int i = 0; i < 50; ++i)
    {
        ActorDesc box;
        box.globalPose.position = Vec3{float(i % 10) * 8.0F - 36.0F, 0.5F, float(i / 10) * 15.0F - 30.0F};
        ShapeDesc boxShape;
        boxShape.dimensions = Vec3{1, 0.5F + 0.1F * float(i % 4), 1};
        box.shapes.push_back(boxShape);
        scene->createActor(box);
    }
    ControllerManager* manager = CreateControllerManager(&allocator);
    std::vector<Controller*> controllers;
    std::vector<Vec3> steps;
    for (int i = 0; i < 100; ++i)
    {
        CapsuleControllerDesc desc;
        desc.radius = 0.3F;
        desc.height = 1.4F;
        desc.skinWidth = 0.08F;
        desc.stepOffset = 0.3F;
        desc.position = ExtendedVec3{double(i % 10) * 8.0 - 40.0, 1.1, double(i / 10) * 8.0 - 40.0};
        controllers.push_back(manager->createController(scene, desc));
        const float angle = float(i) * 0.7F;
        steps.push_back(Vec3{0.1F * std::cos(angle), -0.2F, 0.1F * std::sin(angle)});
    }
    for (auto _ : state)
    {
        for (size_t i = 0; i < controllers.size(); ++i)
        {
            uint32_t flags = 0;
            controllers[i]->move(steps[i], 0xFFFFFFFFu, 0.0F, flags);
            // Turn back at the edge of the field.
            const ExtendedVec3& p = controllers[i]->getPosition();
            if (std::fabs(p.x) > 45.0 || std::fabs(p.z) > 45.0)
                steps[i] = Vec3{-steps[i].x, steps[i].y, -steps[i].z};
        }
        scene->simulate(0.02F);
        scene->fetchResults(true);
    }
    ReleaseControllerManager(*manager);
    sdk->release();
}
} // namespace

BENCHMARK(BM_MeshRays_Bullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshRays_Kit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Controllers100_Kit)->Unit(benchmark::kMicrosecond);
