/*
 * Times a chain of hinged boxes swinging in a Bullet world. Each iteration constructs a Chain,
 * steps its world the given number of times and destroys it, with the clock stopped around both
 * ends. The constructor links every box to the one made just before it, so the order of creation
 * is the order along the chain. The destructor undoes this, hinges first.
 */
#include "Benchmarks/PhysicsKit/BulletHingeChain.h"

#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

extern btScalar gDeactivationTime;

namespace
{
struct Chain
{
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    btBoxShape linkShape{btVector3(0.2F, 0.05F, 0.05F)};
    btRigidBody::btRigidBodyConstructionInfo worldInfo{0.0F, nullptr, nullptr};
    // A massless, shapeless body at the origin that is never added to the world; it only anchors
    // the first hinge.
    btRigidBody worldBody{worldInfo};
    std::vector<btRigidBody*> links;
    std::vector<btHingeConstraint*> hinges;
    // Sized in full up front, because the hinges keep pointers to its elements and a reallocation
    // would leave them dangling.
    std::vector<btJointFeedback> feedback = std::vector<btJointFeedback>(kHingeChainLinks);

    Chain()
    {
        configuration.setConvexConvexMultipointIterations();
        world.setGravity(btVector3(0, -9.81F, 0));
        world.getSolverInfo().m_splitImpulse = 1;
        world.getSolverInfo().m_splitImpulsePenetrationThreshold = 0.0F;
        gDeactivationTime = 0.4F;
        btVector3 inertia;
        linkShape.calculateLocalInertia(1.0F, inertia);
        const btVector3 axis(0, 0, 1);
        for (int i = 0; i < kHingeChainLinks; ++i)
        {
            btRigidBody::btRigidBodyConstructionInfo info(1.0F, nullptr, &linkShape, inertia);
            info.m_startWorldTransform.setOrigin(btVector3(float(i) * kHingeChainSpacing, kHingeChainHeight, 0));
            info.m_linearSleepingThreshold = 0.15F;
            info.m_angularSleepingThreshold = 0.14F;
            // Bullet scales angular velocity by (1 - damping) to the power dt, so this yields
            // exp(-0.05 * dt), about 0.999 for a step of 0.02.
            info.m_angularDamping = 1.0F - std::exp(-0.05F);
            btRigidBody* link = new btRigidBody(info);
            link->setContactProcessingThreshold(0.001F);
            world.addRigidBody(link);
            btRigidBody& previous = i == 0 ? worldBody : *links.back();
            // The pivot halfway to the previous link, in each body's frame.
            const btVector3 pivot(-0.5F * kHingeChainSpacing, 0, 0);
            // Link 1 sits at x = 0.5, so its pivot is at 0.25, as is link 0's at 0 + 0.25. The
            // anchor's frame is the world's, hence the full height for the first hinge.
            const btVector3 pivotInPrevious = i == 0 ? btVector3(-0.5F * kHingeChainSpacing, kHingeChainHeight, 0) : btVector3(0.5F * kHingeChainSpacing, 0, 0);
            btHingeConstraint* hinge = new btHingeConstraint(*link, previous, pivot, pivotInPrevious, axis, axis);
            hinge->setOverrideNumSolverIterations(kHingeChainJointIterations);
            hinge->setJointFeedback(&feedback[size_t(i)]);
            hinge->enableFeedback(true);
            // The flag turns off collisions between the two hinged bodies, so neighbours can fold
            // against each other.
            world.addConstraint(hinge, true);
            links.push_back(link);
            hinges.push_back(hinge);
        }
    }
    ~Chain()
    {
        // Hinges refer to their bodies, so they must go before any link is deleted.
        for (btHingeConstraint* hinge : hinges)
        {
            world.removeConstraint(hinge);
            delete hinge;
        }
        for (btRigidBody* link : links)
        {
            world.removeRigidBody(link);
            delete link;
        }
    }
};
} // namespace

void RunBulletHingeChain(benchmark::State& state, int steps, float dt)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        Chain* chain = new Chain();
        state.ResumeTiming();
        for (int step = 0; step < steps; ++step)
            chain->world.stepSimulation(dt, 0, dt);
        state.PauseTiming();
        delete chain;
        state.ResumeTiming();
    }
}
