// 1,000 boxes falling onto a ground for 300 steps of 0.02 s: through the physics kit, and the same
// scene built directly on Bullet in the same run (the kit's layer should cost at most 1.2x). The
// direct scene gets the physical settings the kit gives its worlds and bodies (sleep velocities and
// time, angular damping, contact thresholds and multipoint contacts, split impulses), so only the
// layer's cost differs.

#include <benchmark/benchmark.h>

#include <cstdlib>

#include <btBulletDynamicsCommon.h>
#include <cmath>

#include "Platform/PhysicsKit/PhysicsKit.h"

extern btScalar gDeactivationTime;
extern btScalar gContactBreakingThreshold;

namespace
{
const int kBoxesPerSide = 10;
const int kSteps = 300;
const float kStep = 0.02F;
// Both scenes slide with 0.6: Bullet multiplies the bodies' friction, the kit's material 0 is set to
// multiply as well.
const float kFriction = 0.7745967F;

float BoxX(int i)
{
    return float(i % kBoxesPerSide) * 1.5F;
}
float BoxY(int i)
{
    return 2.0F + float(i / (kBoxesPerSide * kBoxesPerSide)) * 1.5F;
}
float BoxZ(int i)
{
    return float((i / kBoxesPerSide) % kBoxesPerSide) * 1.5F;
}

class AlignedAllocator : public PhysicsKit::UserAllocator
{
public:
    void* malloc(size_t size) override { return std::aligned_alloc(16, (size + 15) & ~size_t(15)); }
    void* realloc(void* memory, size_t size) override { return std::realloc(memory, size); }
    void free(void* memory) override { std::free(memory); }
};

class SilentErrors : public PhysicsKit::UserErrorStream
{
public:
    void reportError(int, const char*, const char*, int) override {}
    int reportAssertViolation(const char*, const char*, int) override { return 0; }
    void print(const char*) override {}
};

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
        material.dynamicFriction = material.staticFriction = kFriction;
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
        ActorDesc box;
        box.body = &body;
        ShapeDesc boxShape;
        boxShape.dimensions = Vec3{0.5F, 0.5F, 0.5F};
        box.shapes.push_back(boxShape);
        for (int i = 0; i < kBoxesPerSide * kBoxesPerSide * kBoxesPerSide; ++i)
        {
            box.globalPose.position = Vec3{BoxX(i), BoxY(i), BoxZ(i)};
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
    for (auto _ : state)
    {
        state.PauseTiming();
        btDefaultCollisionConfiguration configuration;
        configuration.setConvexConvexMultipointIterations();
        btCollisionDispatcher dispatcher(&configuration);
        btDbvtBroadphase broadphase;
        btSequentialImpulseConstraintSolver solver;
        btDiscreteDynamicsWorld* world = new btDiscreteDynamicsWorld(&dispatcher, &broadphase, &solver, &configuration);
        world->setGravity(btVector3(0, -9.81F, 0));
        world->getSolverInfo().m_splitImpulse = 1;
        world->getSolverInfo().m_splitImpulsePenetrationThreshold = 0.0F;
        world->getSolverInfo().m_restitutionVelocityThreshold = 2.0F;
        gDeactivationTime = 0.4F;
        gContactBreakingThreshold = 0.02F;
        btBoxShape groundShape(btVector3(100, 0.5F, 100));
        btRigidBody::btRigidBodyConstructionInfo groundInfo(0.0F, nullptr, &groundShape);
        groundInfo.m_friction = kFriction;
        groundInfo.m_startWorldTransform.setOrigin(btVector3(0, -0.5F, 0));
        btRigidBody* groundBody = new btRigidBody(groundInfo);
        groundBody->setContactProcessingThreshold(0.001F);
        world->addRigidBody(groundBody);
        btBoxShape boxShape(btVector3(0.5F, 0.5F, 0.5F));
        btVector3 inertia;
        boxShape.calculateLocalInertia(1.0F, inertia);
        btAlignedObjectArray<btRigidBody*> bodies;
        for (int i = 0; i < kBoxesPerSide * kBoxesPerSide * kBoxesPerSide; ++i)
        {
            btRigidBody::btRigidBodyConstructionInfo info(1.0F, nullptr, &boxShape, inertia);
            info.m_startWorldTransform.setOrigin(btVector3(BoxX(i), BoxY(i), BoxZ(i)));
            info.m_friction = kFriction;
            info.m_linearSleepingThreshold = 0.15F;
            info.m_angularSleepingThreshold = 0.14F;
            info.m_angularDamping = 1.0F - std::exp(-0.05F);
            btRigidBody* body = new btRigidBody(info);
            body->setContactProcessingThreshold(0.001F);
            world->addRigidBody(body);
            bodies.push_back(body);
        }
        state.ResumeTiming();
        for (int step = 0; step < kSteps; ++step)
            world->stepSimulation(kStep, 0, kStep);
        state.PauseTiming();
        for (int i = 0; i < bodies.size(); ++i)
        {
            world->removeRigidBody(bodies[i]);
            delete bodies[i];
        }
        world->removeRigidBody(groundBody);
        delete groundBody;
        delete world;
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK(BM_FallingBoxes_Bullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FallingBoxes_Kit)->Unit(benchmark::kMillisecond);
