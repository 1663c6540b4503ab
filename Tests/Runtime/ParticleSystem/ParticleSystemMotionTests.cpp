#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Graphics/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Graphics/Transform.h"
#include "Tests/Runtime/ParticleSystem/ParticleSystemTestFixture.h"

namespace
{
// A curve of the two-segment form (random between lo and hi), which the closed form accepts.
MinMaxCurve Polynomial(float lo, float hi)
{
    return RandomConstants(lo, hi);
}

TEST_F(ParticleSystemTest, EmittedParticlesStartOnTheShapeAndTheLimitRunsAfterTheVelocity)
{
    ParticleSystem& system = NewSystem();
    system.GetGameObject().GetComponentTransform().SetPosition(Vector3f(5.0f, 0.0f, 0.0f));
    system.GetEmissionModule().m_EmissionData.rate = ConstantCurve(200.0f);
    system.GetInitialModule().m_StartSpeed = ConstantCurve(4.0f);
    ShapeModule& shape = system.GetShapeModule();
    shape.SetEnabled(true);
    shape.m_Type = kShapeBox;
    shape.m_BoxX = shape.m_BoxY = shape.m_BoxZ = 2.0f;
    VelocityModule& velocity = system.GetVelocityModule();
    velocity.SetEnabled(true);
    velocity.m_Y = ConstantCurve(10.0f);
    ClampVelocityModule& clamp = system.GetClampVelocityModule();
    clamp.SetEnabled(true);
    clamp.m_Magnitude = ConstantCurve(2.0f);
    system.Play();
    Frame(0.02);
    Frame(0.02);
    const ParticleSystemParticles& ps = system.GetParticles();
    ASSERT_GE(ps.array_size(), 4u);
    for (size_t i = 0; i < ps.array_size(); ++i)
    {
        // The limit sees the velocity module's part of the step: the total is held at 2.
        EXPECT_NEAR(Magnitude(ps.velocity[i] + ps.animatedVelocity[i]), 2.0f, 1e-5f);
        EXPECT_EQ(ps.animatedVelocity[i], Vector3f(0.0f, 10.0f, 0.0f));
        // Inside the box around the emitter, give or take two steps of travel.
        EXPECT_LE(std::fabs(ps.position[i].x - 5.0f), 1.0f + 0.08f);
        EXPECT_LE(std::fabs(ps.position[i].y), 1.0f + 0.08f);
        EXPECT_LE(std::fabs(ps.position[i].z), 1.0f + 0.08f);
    }
}

TEST_F(ParticleSystemTest, AMovingEmitterLeavesAnEvenTrailBehindItself)
{
    // 1 in x over a frame of 1/32 s: two sub-steps of 1/64 s at 32 units per second. 256 per second
    // is 4 particles a step, a quarter of the step apart.
    struct Case
    {
        float inherit;
        float x[8];
        float vx;
    };
    const Case cases[] = {
        // Each where the emitter was when it was born: the first step's, one step back, from the
        // newest at 0.5 back to 0.125; the second's from the emitter at 1 back to 0.625.
        {0.0f, {0.5f, 0.375f, 0.25f, 0.125f, 1.0f, 0.875f, 0.75f, 0.625f}, 0.0f},
        // Half the emitter's velocity, 16, flown for the part of the step each has lived (and the
        // first step's for all of the second step): the trail closes up to a sixteenth apart.
        {0.5f, {0.75f, 0.6875f, 0.625f, 0.5625f, 1.0f, 0.9375f, 0.875f, 0.8125f}, 16.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.inherit);
        ParticleSystem& system = NewSystem(c.inherit == 0.0f ? "Still" : "Inheriting");
        system.GetInitialModule().m_StartSpeed = ConstantCurve(0.0f);
        system.GetInitialModule().m_StartLifetime = ConstantCurve(10.0f);
        system.GetInitialModule().m_InheritVelocity = c.inherit;
        system.Play();
        Frame(0.02); // at rest at the origin, nothing due

        system.GetEmissionModule().m_EmissionData.rate = ConstantCurve(256.0f);
        system.GetGameObject().GetComponentTransform().SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
        ASSERT_EQ(Frame(1.0 / 32.0), 1.0f / 32.0f);
        ParticleSystem::SyncJobs();
        const ParticleSystemParticles& ps = system.GetParticles();
        ASSERT_EQ(ps.array_size(), 8u);
        for (size_t i = 0; i < 8; ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_NEAR(ps.position[i].x, c.x[i], 1e-5f);
            EXPECT_EQ(ps.position[i].y, 0.0f);
            EXPECT_EQ(ps.position[i].z, 0.0f);
            EXPECT_NEAR(ps.velocity[i].x, c.vx, 1e-4f);
        }
        system.Stop();
    }
}

TEST_F(ParticleSystemTest, ClosedFormSupportFollowsTheMotionModules)
{
    struct Case
    {
        const char* name;
        void (*configure)(ParticleSystem&);
        bool supported;
    };
    const Case cases[] = {
        {"no motion module", [](ParticleSystem&) {}, true},
        {"scalar velocity and polynomial force",
         [](ParticleSystem& s) {
             s.GetVelocityModule().SetEnabled(true);
             s.GetForceModule().SetEnabled(true);
             s.GetForceModule().m_Y = Polynomial(-1.0f, 1.0f);
         },
         true},
        {"velocity curve without its polynomial form",
         [](ParticleSystem& s) {
             s.GetVelocityModule().SetEnabled(true);
             s.GetVelocityModule().m_Z.m_Mode = kCurveModeCurve;
         },
         false},
        {"force drawn anew every frame",
         [](ParticleSystem& s) {
             s.GetForceModule().SetEnabled(true);
             s.GetForceModule().m_RandomizePerFrame = true;
         },
         false},
        {"external forces", [](ParticleSystem& s) { s.GetExternalForcesModule().SetEnabled(true); }, false},
        {"velocity limit", [](ParticleSystem& s) { s.GetClampVelocityModule().SetEnabled(true); }, false},
        {"shape", [](ParticleSystem& s) { s.GetShapeModule().SetEnabled(true); }, true},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = NewSystem(c.name);
        system.GetReadOnlyState().useLocalSpace = true;
        c.configure(system);
        system.Play();
        EXPECT_EQ(ParticleSystem::CheckSupportsProcedural(system), c.supported) << c.name;
    }
}

TEST_F(ParticleSystemTest, ClosedFormPlacesByTheShapeAndAddsTheVelocityAndForceIntegrals)
{
    ParticleSystem& system = NewSystem();
    ParticleSystemReadOnlyState& roState = system.GetReadOnlyState();
    roState.useLocalSpace = true;
    ParticleSystemState& state = system.GetState();
    InitialModule& initial = system.GetInitialModule();
    initial.m_StartSpeed = ConstantCurve(0.0f);
    initial.m_StartLifetime = ConstantCurve(5.0f);
    // A box of size zero on the z axis: every particle starts at the emitter, aimed along z.
    ShapeModule& shape = system.GetShapeModule();
    shape.SetEnabled(true);
    shape.m_Type = kShapeBox;
    shape.m_BoxX = shape.m_BoxY = shape.m_BoxZ = 0.0f;
    system.SetUsesAxisOfRotation();
    VelocityModule& velocity = system.GetVelocityModule();
    velocity.SetEnabled(true);
    velocity.m_X = ConstantCurve(1.0f);
    ForceModule& force = system.GetForceModule();
    force.SetEnabled(true);
    force.m_Y = ConstantCurve(-2.0f);

    // A burst particle of age 1 of 5: t = 0.2, L·t = 1.
    state.emitReplay.push_back({0.0f, 1.0f, 0.0f, 0.0f, 1, 0, 0});
    ParticleSystem::UpdateProcedural(system, roState, state, system.GetParticles());
    const ParticleSystemParticles& ps = system.GetParticles();
    ASSERT_EQ(ps.array_size(), 1u);
    ExpectVectorNear(ps.position[0], Vector3f(1.0f, -1.0f, 0.0f), 1e-5f, "position");
    ExpectVectorNear(ps.velocity[0], Vector3f(0.0f, -2.0f, 0.0f), 1e-5f, "velocity");
    ExpectVectorNear(ps.animatedVelocity[0], Vector3f(1.0f, 0.0f, 0.0f), 1e-6f, "animated velocity");
    EXPECT_EQ(ps.axisOfRotation[0], Vector3f(0.0f, 1.0f, 0.0f)) << "the shape ran on the regenerated particle";
}

TEST_F(ParticleSystemTest, PredictedBoundsTakeTheShapesReachAndTheDisplacementBoxes)
{
    ParticleSystem& system = NewSystem();
    system.GetReadOnlyState().useLocalSpace = true;
    ParticleSystemState& state = system.GetState();
    InitialModule& initial = system.GetInitialModule();
    initial.m_StartSize = ConstantCurve(0.0f);
    initial.m_StartLifetime = ConstantCurve(2.0f);
    initial.m_StartSpeed = ConstantCurve(1.0f);
    ShapeModule& shape = system.GetShapeModule();
    shape.SetEnabled(true);
    shape.m_Type = kShapeBox;
    shape.m_BoxX = shape.m_BoxY = shape.m_BoxZ = 2.0f;
    system.Play();
    system.GetParticles().array_resize(1);
    system.GetParticles().position[0] = Vector3f(100.0f, 100.0f, 100.0f);
    ASSERT_TRUE(ParticleSystem::CheckSupportsProcedural(system));

    // The box of size 2 travelled 2 along z.
    ParticleSystem::UpdateBounds(system, system.GetParticles(), state);
    ExpectVectorNear(state.minMaxAABB.m_Min, Vector3f(-1.0f, -1.0f, -1.0f), 1e-6f, "shape min");
    ExpectVectorNear(state.minMaxAABB.m_Max, Vector3f(1.0f, 1.0f, 3.0f), 1e-6f, "shape max");

    VelocityModule& velocity = system.GetVelocityModule();
    velocity.SetEnabled(true);
    velocity.m_Y = Polynomial(-1.0f, 2.0f);
    ForceModule& force = system.GetForceModule();
    force.SetEnabled(true);
    force.m_Z = Polynomial(0.0f, 3.0f);
    system.Play();
    ASSERT_TRUE(ParticleSystem::CheckSupportsProcedural(system));
    ParticleSystem::UpdateBounds(system, system.GetParticles(), state);
    MinMaxAABB v, f;
    ASSERT_TRUE(velocity.CalculateProceduralBounds(v, state.localToWorld, 2.0f));
    ASSERT_TRUE(force.CalculateProceduralBounds(f, state.localToWorld, 2.0f));
    EXPECT_LT(v.m_Min.y, 0.0f);
    EXPECT_GT(f.m_Max.z, 0.0f);
    ExpectVectorNear(state.minMaxAABB.m_Min, Vector3f(-1.0f, -1.0f, -1.0f) + v.m_Min + f.m_Min, 1e-5f, "min");
    ExpectVectorNear(state.minMaxAABB.m_Max, Vector3f(1.0f, 1.0f, 3.0f) + v.m_Max + f.m_Max, 1e-5f, "max");
}
} // namespace
