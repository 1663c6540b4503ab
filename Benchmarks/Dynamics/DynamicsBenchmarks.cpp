// 1,000 box bodies falling onto a ground for 300 steps of 0.02 s: through the physics manager's
// fixed step (the kit step, the write-back into transforms and the report delivery), with and
// without every body listening for "OnCollisionEnter", and the same scene stepped directly on
// Bullet in the same run with the settings the kit gives its worlds and bodies (the engine's layer
// should cost at most 1.3x).

#include <benchmark/benchmark.h>

#include <cmath>

#include <btBulletDynamicsCommon.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Dynamics/BoxCollider.h"
#include "Runtime/Dynamics/PhysicMaterial.h"
#include "Runtime/Dynamics/PhysicsManager.h"
#include "Runtime/Dynamics/Rigidbody.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"

extern btScalar gDeactivationTime;
extern btScalar gContactBreakingThreshold;

namespace
{
const int kBoxesPerSide = 10;
const int kBodies = kBoxesPerSide * kBoxesPerSide * kBoxesPerSide;
const int kSteps = 300;
const float kStep = 0.02F;
const int kListenerClass = ClassID_Light;

btVector3 BoxPosition(int i)
{
    return btVector3(float(i % kBoxesPerSide) * 1.5F, 2.0F + float(i / (kBoxesPerSide * kBoxesPerSide)) * 1.5F,
                     float((i / kBoxesPerSide) % kBoxesPerSide) * 1.5F);
}

int gEnters = 0;
void CountEnter(Object*, int, MessageData&)
{
    ++gEnters;
}
void InitListener()
{
    Quarn::GameObject::RegisterMessageHandler(kListenerClass, kEnterContact, &CountEnter, ClassID_Collision);
}

void FallingBoxesThroughTheEngine(benchmark::State& state, bool listening)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        const int physics[] = {ClassID_Rigidbody, ClassID_PhysicsManager, ClassID_Collider, ClassID_BoxCollider, ClassID_PhysicMaterial,
                               kListenerClass};
        RegisterClass_Rigidbody();
        RegisterClass_PhysicsManager();
        RegisterClass_Collider();
        RegisterClass_BoxCollider();
        RegisterClass_PhysicMaterial();
        LeaveProbeClass<kListenerClass>(ClassID_Component, &InitListener);
        EngineBootstrapOptions options;
        for (int id : GameClassIDs())
            if (std::find(std::begin(physics), std::end(physics), id) == std::end(physics))
                options.classIDs.push_back(id);
        {
            ScopedEngine engine(options);
            EnsureTestTimeManager();
            GetTimeManager().SetFixedDeltaTime(kStep);
            PhysicsManager& manager = *static_cast<PhysicsManager*>(Object::Produce(ClassID_PhysicsManager, 0, kMemBaseObject, kObjectCreateLocked));
            manager.Reset();
            SetManagerPtrInContext(kPhysicsManager, &manager);
            manager.AwakeFromLoad(kDefaultAwakeFromLoad);
            Quarn::GameObject& ground = NewGameObject("Ground", nullptr, false);
            ground.GetComponentTransform().SetPosition(Vector3f(0, -0.5F, 0));
            AddComponentOfClass<BoxCollider>(ground, ClassID_BoxCollider).SetSize(Vector3f(200, 1, 200));
            ground.Activate();
            for (int i = 0; i < kBodies; ++i)
            {
                Quarn::GameObject& box = NewGameObject("Box", nullptr, false);
                const btVector3 p = BoxPosition(i);
                box.GetComponentTransform().SetPosition(Vector3f(p.x(), p.y(), p.z()));
                AddComponentOfClass<BoxCollider>(box, ClassID_BoxCollider).SetSize(Vector3f(1, 1, 1));
                AddComponentOfClass<Rigidbody>(box, ClassID_Rigidbody);
                if (listening)
                {
                    AddComponentOfClass<ProbeComponentBase>(box, kListenerClass).m_SupportedMask = Quarn::kSupportsCollisionEnterExit;
                    box.SetSupportedMessagesDirty();
                }
                box.Activate();
            }
            gEnters = 0;
            state.ResumeTiming();
            for (int step = 0; step < kSteps; ++step)
                manager.FixedUpdate();
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

void BM_FallingBoxes3D_Engine(benchmark::State& state)
{
    FallingBoxesThroughTheEngine(state, false);
}

void BM_FallingBoxes3D_EngineListening(benchmark::State& state)
{
    FallingBoxesThroughTheEngine(state, true);
    // Every box lands once, and some meet their neighbours.
    if (gEnters < kBodies)
        state.SkipWithError("the listeners heard too few collisions");
}

void BM_FallingBoxes3D_Bullet(benchmark::State& state)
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
        groundInfo.m_friction = 0.6F;
        groundInfo.m_startWorldTransform.setOrigin(btVector3(0, -0.5F, 0));
        btRigidBody* groundBody = new btRigidBody(groundInfo);
        groundBody->setContactProcessingThreshold(0.001F);
        world->addRigidBody(groundBody);
        btBoxShape boxShape(btVector3(0.5F, 0.5F, 0.5F));
        btVector3 inertia;
        boxShape.calculateLocalInertia(1.0F, inertia);
        btAlignedObjectArray<btRigidBody*> bodies;
        for (int i = 0; i < kBodies; ++i)
        {
            btRigidBody::btRigidBodyConstructionInfo info(1.0F, nullptr, &boxShape, inertia);
            info.m_startWorldTransform.setOrigin(BoxPosition(i));
            info.m_friction = 1.0F;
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

BENCHMARK(BM_FallingBoxes3D_Bullet)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FallingBoxes3D_Engine)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FallingBoxes3D_EngineListening)->Unit(benchmark::kMillisecond)->Iterations(3);
