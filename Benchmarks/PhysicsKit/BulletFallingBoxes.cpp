/*
 * Times a Bullet world of 1,000 unit boxes dropping onto a static ground. Each iteration builds a
 * new scene, steps it the given number of times and deletes it, with only the steps on the clock.
 * Scene holds the Bullet objects, which the constructor fills and the destructor empties in turn.
 * The sleep time and contact breaking threshold are Bullet globals, so they stay set after the
 * scene is gone.
 */
#include "Benchmarks/PhysicsKit/BulletFallingBoxes.h"

#include <cmath>

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

extern btScalar gDeactivationTime;
extern btScalar gContactBreakingThreshold;

// x runs fastest, then z, then the layer: index 234 gives x = 4 * 1.5 = 6, z = 3 * 1.5 = 4.5 and y
// = 2 + 2 * 1.5 = 5.
FallingBoxPosition FallingBoxAt(int i)
{
    return FallingBoxPosition{float(i % kFallingBoxesPerSide) * 1.5F, 2.0F + float(i / (kFallingBoxesPerSide * kFallingBoxesPerSide)) * 1.5F,
                              float((i / kFallingBoxesPerSide) % kFallingBoxesPerSide) * 1.5F};
}

struct BulletFallingBoxes::Scene
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    // Declared after the four parts whose addresses it takes, since members are constructed in
    // declaration order.
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape groundShape{btVector3(100, 0.5F, 100)};
    btBoxShape boxShape{btVector3(0.5F, 0.5F, 0.5F)};
    btAlignedObjectArray<btRigidBody*> bodies;
};

BulletFallingBoxes::BulletFallingBoxes(int solverIterations) : m_Scene(new Scene())
{
    Scene& s = *m_Scene;
    s.world.getSolverInfo().m_numIterations = solverIterations;
    s.configuration.setConvexConvexMultipointIterations();
    s.world.setGravity(btVector3(0, -9.81F, 0));
    s.world.getSolverInfo().m_splitImpulse = 1;
    // At zero, every penetrating contact is pushed apart by the split impulse, which adds no
    // velocity to the bodies.
    s.world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0.0F;
    s.world.getSolverInfo().m_restitutionVelocityThreshold = 2.0F;
    gDeactivationTime = 0.4F;
    gContactBreakingThreshold = 0.02F;
    btRigidBody::btRigidBodyConstructionInfo groundInfo(0.0F, nullptr, &s.groundShape);
    groundInfo.m_friction = kFallingBoxesFriction;
    groundInfo.m_startWorldTransform.setOrigin(btVector3(0, -0.5F, 0));
    s.bodies.push_back(new btRigidBody(groundInfo));
    btVector3 inertia;
    s.boxShape.calculateLocalInertia(1.0F, inertia);
    for (int i = 0; i < kFallingBoxes; ++i)
    {
        btRigidBody::btRigidBodyConstructionInfo info(1.0F, nullptr, &s.boxShape, inertia);
        const FallingBoxPosition p = FallingBoxAt(i);
        info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
        info.m_friction = kFallingBoxesFriction;
        info.m_linearSleepingThreshold = 0.15F;
        info.m_angularSleepingThreshold = 0.14F;
        info.m_angularDamping = 1.0F - std::exp(-0.05F);
        s.bodies.push_back(new btRigidBody(info));
    }
    for (int i = 0; i < s.bodies.size(); ++i)
    {
        s.bodies[i]->setContactProcessingThreshold(0.001F);
        s.world.addRigidBody(s.bodies[i]);
    }
}

BulletFallingBoxes::~BulletFallingBoxes()
{
    // The world and the shapes are still pointed to here, so bodies leave the world and die before
    // the scene does.
    for (int i = 0; i < m_Scene->bodies.size(); ++i)
    {
        m_Scene->world.removeRigidBody(m_Scene->bodies[i]);
        delete m_Scene->bodies[i];
    }
    delete m_Scene;
}

void BulletFallingBoxes::Step(float dt)
{
    // Zero substeps makes Bullet advance once by exactly dt, with no time carried over between
    // calls.
    m_Scene->world.stepSimulation(dt, 0, dt);
}

void RunBulletFallingBoxes(benchmark::State& state, int steps, float dt, int solverIterations)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        BulletFallingBoxes* scene = new BulletFallingBoxes(solverIterations);
        state.ResumeTiming();
        for (int step = 0; step < steps; ++step)
            scene->Step(dt);
        state.PauseTiming();
        delete scene;
        state.ResumeTiming();
    }
}
