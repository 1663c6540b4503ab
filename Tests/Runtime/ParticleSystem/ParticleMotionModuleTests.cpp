/*
 * Runs the velocity, force and clamp modules on a handful of hand-built particles and compares the
 * fields they write with values worked out independently. The helpers build particles at chosen
 * ages, a turned emitter and sets of curves, and the tests feed these to the stepped update, the
 * closed-form update or the bounds calculation. Velocity curves are expected in animatedVelocity
 * and forces in velocity, while the clamp limits the sum of the two by changing velocity alone.
 * Random curves are checked by replaying the draws from the particle's own seed plus the module's
 * offset, so the order of the draws is part of what is tested.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ClampVelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/InitialModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Runtime/ParticleSystem/ParticleTestSettings.h"
#include "Tests/Support/CurveScenarios.h"

namespace
{
using CurveScenarios::Key;

constexpr float kQuarterTurn = 3.1415927f / 2.0f;

// Particles at rest at the origin, lifetime L, at the given ages, seeds 500 + i.
ParticleSystemParticles AtAges(const std::vector<float>& ages, float L = 2.0f)
{
    // lifetime counts down from startLifetime, so an age is a fraction of life already spent: with
    // L = 2, age 0.3 leaves 1.4, and age 1 leaves 0.
    ParticleSystemParticles ps;
    ps.array_resize(ages.size());
    for (size_t i = 0; i < ages.size(); ++i)
    {
        // Starting from zero lets a test read a module's contribution straight from the field it
        // writes.
        ps.position[i] = ps.velocity[i] = ps.animatedVelocity[i] = Vector3f::zero;
        // Different seeds give neighbouring particles their own random factors, so a module that
        // used one particle's factor for another would show up.
        ps.randomSeed[i] = 500u + uint32_t(i);
        ps.startLifetime[i] = L;
        ps.lifetime[i] = L - L * ages[i];
    }
    return ps;
}

// A local-space system turned a quarter about z and moved away from the origin.
ParticleSystemState TurnedState()
{
    ParticleSystemState state;
    // The turn takes local x to world y and local y to world -x. Scale stays at one, so turning a
    // vector does not change its length.
    state.localToWorld.SetTRS(Vector3f(5.0f, 6.0f, 7.0f), EulerToQuaternion(Vector3f(0.0f, 0.0f, kQuarterTurn)),
                              Vector3f(1.0f, 1.0f, 1.0f));
    // The two matrices have to stay inverses of each other, since tests take their expectations
    // from worldToLocal as well as localToWorld.
    InvertMatrix4x4_General3D(state.localToWorld.GetPtr(), state.worldToLocal.GetPtr());
    return state;
}

struct CurveSet
{
    const char* name;
    MinMaxCurve x, y, z;
};

// One curve set per evaluation mode, each read by the generic evaluation for the expectation.
std::vector<CurveSet> EveryMode()
{
    // The sets mix modes between axes on purpose: "polynomial random" has a plain random pair
    // beside a random line, and "general" has a constant beside two lines that are not polynomial.
    return {
        {"scalar", ConstantCurve(1.0f), ConstantCurve(-2.0f), ConstantCurve(3.0f)},
        {"polynomial", Line(1.0f, 3.0f, true), Line(0.0f, -2.0f, true), Line(4.0f, 4.0f, true)},
        {"polynomial random", RandomConstants(1.0f, 3.0f), Line(0.0f, -2.0f, true, true), RandomConstants(-1.0f, 1.0f)},
        {"general", Line(1.0f, 3.0f, false, true), ConstantCurve(2.0f), Line(-1.0f, 5.0f, false)},
    };
}

// Rebuilds the expected value for particle i without the module: seed the generator with the
// particle's seed plus the module's offset, draw a factor per axis, then evaluate the curves at
// the particle's age.
Vector3f GenericValue(const CurveSet& c, const ParticleSystemParticles& ps, size_t i, uint32_t offset)
{
    Rand r(ps.randomSeed[i] + offset);
    const float t = NormalizedAge(ps, i);
    // All three factors are drawn even where a curve ignores its own, so z always gets the third
    // draw. Separate initialisers run in order from left to right; draws placed inside the
    // constructor call would have no guaranteed order.
    const float rx = r.GetFloat(), ry = r.GetFloat(), rz = r.GetFloat();
    return Vector3f(Evaluate(c.x, t, rx), Evaluate(c.y, t, ry), Evaluate(c.z, t, rz));
}

TEST(VelocityModule, EveryModeAddsTheCurvesAtTheAgeWithTheParticlesOwnFactors)
{
    ParticleSystemReadOnlyState roState;
    const ParticleSystemState state;
    for (const CurveSet& c : EveryMode())
    {
        VelocityModule velocity;
        velocity.m_X = c.x;
        velocity.m_Y = c.y;
        velocity.m_Z = c.z;
        ParticleSystemParticles ps = AtAges({0.0f, 0.3f, 0.6f, 0.9f});
        // A start value other than zero tells adding from overwriting: particle 1 must end at the
        // curve value plus one on each axis.
        ps.animatedVelocity[1] = Vector3f(1.0f, 1.0f, 1.0f);
        // The end index is exclusive, so this updates particles 1, 2 and 3 and must leave particle
        // 0 alone.
        velocity.Update(roState, state, ps, 1, 4);
        EXPECT_EQ(ps.animatedVelocity[0], Vector3f::zero) << c.name; // outside the range
        for (size_t i = 1; i < 4; ++i)
        {
            const Vector3f expected = GenericValue(c, ps, i, VelocityModule::kRandomOffset) +
                                      (i == 1 ? Vector3f(1.0f, 1.0f, 1.0f) : Vector3f::zero);
            ExpectVectorNear(ps.animatedVelocity[i], expected, 1e-5f, c.name);
            EXPECT_EQ(ps.velocity[i], Vector3f::zero) << c.name;
        }
    }
}

TEST(VelocityModule, WorldValuesOnALocalSystemTurnByWorldToLocalEveryStepWithoutGrowing)
{
    ParticleSystemReadOnlyState roState;
    const ParticleSystemState state = TurnedState();
    VelocityModule velocity;
    velocity.m_Y = ConstantCurve(1.0f);
    velocity.m_InWorldSpace = true;
    InitialModule initial;
    ParticleSystemParticles ps = AtAges({0.1f, 0.5f});
    // World y is local x under this turn, so the expectation comes out as (1, 0, 0) within
    // rounding.
    const Vector3f expected = state.worldToLocal.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f));
    for (int step = 0; step < 2; ++step)
    {
        // The velocity module adds to animatedVelocity, so the initial module has to run first in
        // every step to clear the last step's share. Without it the second pass would read twice
        // the expected value.
        initial.Update(roState, state, ps, 0, 2, 0.02f);
        velocity.Update(roState, state, ps, 0, 2);
        for (size_t i = 0; i < 2; ++i)
            ExpectVectorNear(ps.animatedVelocity[i], expected, 1e-6f, "world velocity");
    }
    // Local values on a local system are not turned.
    velocity.m_InWorldSpace = false;
    initial.Update(roState, state, ps, 0, 2, 0.02f);
    velocity.Update(roState, state, ps, 0, 2);
    EXPECT_EQ(ps.animatedVelocity[0], Vector3f(0.0f, 1.0f, 0.0f));
}

TEST(VelocityModule, ClosedFormAddsTheIntegralTimesTheLifetimeAndTheValue)
{
    ParticleSystemReadOnlyState roState;
    const ParticleSystemState state;
    for (bool polynomial : {true, false})
    {
        VelocityModule velocity;
        velocity.m_X = ConstantCurve(2.0f);
        // A line 0 → 2 integrates to t².
        velocity.m_Y = Line(0.0f, 2.0f, polynomial);
        // The polynomial pass takes z from a random pair, so the closed form must use the same
        // per-particle factor as the stepped update; the other pass keeps z constant.
        velocity.m_Z = polynomial ? RandomConstants(1.0f, 3.0f) : ConstantCurve(-1.0f);
        const float L = 4.0f;
        ParticleSystemParticles ps = AtAges({0.0f, 0.25f, 0.5f, 1.0f}, L);
        ASSERT_TRUE(velocity.UpdateProcedural(roState, state, ps));
        for (size_t i = 0; i < 4; ++i)
        {
            const float t = NormalizedAge(ps, i);
            Rand r(ps.randomSeed[i] + VelocityModule::kRandomOffset);
            // The first two draws belong to x and y and are thrown away to reach z's factor. With
            // rz = 0.25 the pair 1 to 3 gives z = 1.5.
            r.GetFloat();
            r.GetFloat();
            const float rz = r.GetFloat();
            const float z = polynomial ? 1.0f + 2.0f * rz : -1.0f;
            // Curves run over normalized age, so their integral is scaled by the lifetime to
            // become a distance. At L = 4 and t = 0.5, x is 2 * 4 * 0.5 = 4 and y is 4 * 0.25 = 1.
            ExpectVectorNear(ps.position[i], Vector3f(2.0f * L * t, L * t * t, z * L * t), 1e-4f,
                             polynomial ? "position, polynomial" : "position, general");
            ExpectVectorNear(ps.animatedVelocity[i], Vector3f(2.0f, 2.0f * t, z), 1e-5f, "velocity");
        }
    }
}

TEST(VelocityModule, BoundsAreTheIntegralRangeTimesTheLifetimeInTheEmittersFrame)
{
    VelocityModule velocity;
    velocity.m_X = ConstantCurve(2.0f);
    velocity.m_Y = ConstantCurve(-1.0f);
    velocity.m_Z = ConstantCurve(0.0f);
    // The flag and the polynomial data are set by hand so that these constants go through the
    // polynomial range search.
    velocity.m_X.m_UsePolynomial = velocity.m_Y.m_UsePolynomial = velocity.m_Z.m_UsePolynomial = true;
    SetPolynomialCurveToValue(velocity.m_X.m_Curves.max, velocity.m_X.m_PolyCurves.max, 2.0f);
    SetPolynomialCurveToValue(velocity.m_Y.m_Curves.max, velocity.m_Y.m_PolyCurves.max, -1.0f);
    SetPolynomialCurveToValue(velocity.m_Z.m_Curves.max, velocity.m_Z.m_PolyCurves.max, 0.0f);
    const Matrix4x4f turned = TurnedState().localToWorld;
    MinMaxAABB bounds;
    // Over a lifetime of 3, x travels from 0 to 6 and y from 0 to -3. Zero belongs to the range
    // because a particle starts with no displacement. The turned matrix is passed in but must not
    // affect local values.
    ASSERT_TRUE(velocity.CalculateProceduralBounds(bounds, turned, 3.0f));
    ExpectVectorNear(bounds.m_Min, Vector3f(0.0f, -3.0f, 0.0f), 1e-5f, "min");
    ExpectVectorNear(bounds.m_Max, Vector3f(6.0f, 0.0f, 0.0f), 1e-5f, "max");

    // In world space the box goes through the inverse of the matrix, translation included.
    velocity.m_InWorldSpace = true;
    ASSERT_TRUE(velocity.CalculateProceduralBounds(bounds, turned, 3.0f));
    Matrix4x4f inverse;
    InvertMatrix4x4_General3D(turned.GetPtr(), inverse.GetPtr());
    AABB expected;
    // The box is given as centre and extent, the same 0 to 6 by -3 to 0 box as above.
    TransformAABBSlow(AABB(Vector3f(3.0f, -1.5f, 0.0f), Vector3f(3.0f, 1.5f, 0.0f)), inverse, expected);
    ExpectVectorNear(bounds.m_Min, expected.GetMin(), 1e-5f, "world min");
    ExpectVectorNear(bounds.m_Max, expected.GetMax(), 1e-5f, "world max");
}

TEST(ForceModule, EveryModeAddsTheForceTimesTheStepTurnedOnlyBetweenSpaces)
{
    const float dt = 0.05f;
    for (const CurveSet& c : EveryMode())
    {
        struct Space
        {
            bool local, world;
        };
        // All four pairings of system space and force space are run, because the turn depends on
        // the pair and not on either flag alone.
        for (const Space space : {Space{false, false}, Space{true, false}, Space{true, true}, Space{false, true}})
        {
            ParticleSystemReadOnlyState roState;
            roState.useLocalSpace = space.local;
            const ParticleSystemState state = TurnedState();
            ForceModule force;
            force.m_X = c.x;
            force.m_Y = c.y;
            force.m_Z = c.z;
            force.m_InWorldSpace = space.world;
            ParticleSystemParticles ps = AtAges({0.2f, 0.7f});
            // The second particle is already moving, which shows that the force is added to the
            // velocity and does not replace it.
            ps.velocity[1] = Vector3f(1.0f, 0.0f, 0.0f);
            force.Update(roState, state, ps, 0, 2, dt);
            Matrix4x4f m;
            // The second argument asks whether the system is in world space, hence the negated
            // flag. A turn is needed for local/world = true/true and false/false; the other two
            // pairings already share a frame.
            const bool turn = GetTransformationMatrix(m, !space.local, space.world, state.localToWorld);
            // A local system takes world values turned, a world system local ones.
            EXPECT_EQ(turn, space.local == space.world);
            for (size_t i = 0; i < 2; ++i)
            {
                Vector3f f = GenericValue(c, ps, i, ForceModule::kRandomOffset);
                if (turn)
                    f = m.MultiplyVector3(f);
                const Vector3f before = i == 1 ? Vector3f(1.0f, 0.0f, 0.0f) : Vector3f::zero;
                ExpectVectorNear(ps.velocity[i], before + f * dt, 1e-5f, c.name);
                // A force changes the lasting velocity, so nothing may reach the animated part.
                EXPECT_EQ(ps.animatedVelocity[i], Vector3f::zero);
            }
        }
    }
    // Scalars add exactly F × dt.
    ForceModule force;
    force.m_X = ConstantCurve(1.5f);
    force.m_Y = ConstantCurve(-3.0f);
    force.m_Z = ConstantCurve(0.25f);
    ParticleSystemParticles ps = AtAges({0.5f});
    force.Update(ParticleSystemReadOnlyState(), ParticleSystemState(), ps, 0, 1, dt);
    EXPECT_EQ(ps.velocity[0], Vector3f(1.5f * dt, -3.0f * dt, 0.25f * dt));
}

TEST(ForceModule, RandomizedPerFrameDrawsThreeValuesPerParticleFromTheModuleStream)
{
    ForceModule force;
    force.m_RandomizePerFrame = true;
    force.m_X = RandomConstants(0.0f, 10.0f);
    force.m_Y = ConstantCurve(1.0f);
    force.m_Z = ConstantCurve(1.0f);
    force.m_Random.SetSeed(9);
    ParticleSystemParticles ps = AtAges({0.5f, 0.5f, 0.5f});
    // A step of one second from rest makes the velocity equal to the force, so the x value can be
    // compared directly with the random draw.
    force.Update(ParticleSystemReadOnlyState(), ParticleSystemState(), ps, 0, 3, 1.0f);
    const float first = ps.velocity[0].x;
    force.Update(ParticleSystemReadOnlyState(), ParticleSystemState(), ps, 0, 3, 1.0f);
    // The stream carries on between updates, so the second step's gain must differ from the first
    // one's.
    EXPECT_NE(ps.velocity[0].x - first, first);
    Rand reference(9);
    // x takes the first draw of the first particle, and the pair 0 to 10 scales it by 10.
    EXPECT_FLOAT_EQ(first, 10.0f * reference.GetFloat());

    // Scalars still take three draws per particle.
    force.m_X = ConstantCurve(1.0f);
    // Seeding again puts the stream back at its start, so that the draws of the next update alone
    // can be counted.
    force.m_Random.SetSeed(9);
    force.Update(ParticleSystemReadOnlyState(), ParticleSystemState(), ps, 0, 3, 1.0f);
    // Three particles at three draws each use nine values, so the module's next value must be the
    // tenth of a fresh generator with the same seed.
    Rand advanced(9);
    for (int k = 0; k < 9; ++k)
        advanced.Get();
    EXPECT_EQ(force.m_Random.Get(), advanced.Get());
}

TEST(ForceModule, ClosedFormOfAConstantForceWithTheSteppedFactors)
{
    const float L = 3.0f;
    for (bool polynomial : {false, true})
    {
        ForceModule force;
        // Random constants all three, so that the stepped batch also reads the random factors.
        force.m_X = polynomial ? RandomConstants(2.0f, 2.0f) : ConstantCurve(2.0f);
        force.m_Y = polynomial ? RandomConstants(-4.0f, 4.0f) : ConstantCurve(-1.0f);
        force.m_Z = polynomial ? RandomConstants(1.0f, 2.0f) : ConstantCurve(0.5f);
        ParticleSystemParticles closed = AtAges({0.0f, 0.2f, 0.5f, 1.0f}, L);
        // The copy is taken before either update runs, so both start from the same ages, seeds and
        // zero velocities.
        ParticleSystemParticles stepped = closed;
        ASSERT_TRUE(force.UpdateProcedural(ParticleSystemReadOnlyState(), ParticleSystemState(), closed));
        force.Update(ParticleSystemReadOnlyState(), ParticleSystemState(), stepped, 0, 4, 1.0f);
        SCOPED_TRACE(polynomial);
        for (size_t i = 0; i < 4; ++i)
        {
            // The stepped update over one second gives the particle's force F.
            const Vector3f F = stepped.velocity[i];
            const float lt = L * NormalizedAge(closed, i);
            // Constant force gives F * t² / 2 and F * t with t in seconds. For F = 2, L = 3 and
            // age 0.5, t is 1.5, the displacement 2.25 and the velocity change 3.
            ExpectVectorNear(closed.position[i], F * (lt * lt) / 2.0f, 1e-4f, "displacement");
            ExpectVectorNear(closed.velocity[i], F * lt, 1e-4f, "velocity change");
        }
    }
}

TEST(ForceModule, BoundsOfAPositiveForceRunFromZeroToTheLastDoubleIntegral)
{
    ForceModule force;
    force.m_X = ConstantCurve(3.0f);
    force.m_Y = ConstantCurve(0.0f);
    force.m_Z = ConstantCurve(1.0f);
    MinMaxAABB bounds;
    ASSERT_TRUE(force.CalculateProceduralBounds(bounds, Matrix4x4f(), 2.0f));
    Vector2f last;
    ASSERT_TRUE(force.m_X.FindMinMaxDoubleIntegrated(last));
    ExpectVectorNear(bounds.m_Min, Vector3f::zero, 1e-6f, "min");
    // A double integral over normalized age scales with the lifetime squared, here 2 * 2. For the
    // force of 3 the exact result is 1.5 * 4 = 6, which the next check accepts within a wider
    // tolerance.
    EXPECT_FLOAT_EQ(bounds.m_Max.x, last.y * 2.0f * 2.0f);
    EXPECT_NEAR(bounds.m_Max.x, 3.0f / 2.0f * 4.0f, 0.1f);
    EXPECT_NEAR(bounds.m_Max.z, 1.0f / 2.0f * 4.0f, 0.05f);

    force.m_InWorldSpace = true;
    const Matrix4x4f turned = TurnedState().localToWorld;
    MinMaxAABB world;
    ASSERT_TRUE(force.CalculateProceduralBounds(world, turned, 2.0f));
    Matrix4x4f inverse;
    InvertMatrix4x4_General3D(turned.GetPtr(), inverse.GetPtr());
    AABB expected;
    // The local box computed above serves as input, so this part checks only the change of frame.
    TransformAABBSlow(AABB(bounds.GetCenter(), bounds.GetExtent()), inverse, expected);
    ExpectVectorNear(world.m_Min, expected.GetMin(), 1e-5f, "world min");
    ExpectVectorNear(world.m_Max, expected.GetMax(), 1e-5f, "world max");
}

// The speed compared with the limit is that of velocity plus animatedVelocity, and the dampen is
// the share of the excess removed: 8 against 5 at 0.5 loses half of 3 and ends at 6.5. In the
// animated case 4 + 4 is cut to 5, so velocity itself drops to 1.
TEST(ClampVelocityModule, SpeedLimitPullsTowardsTheLimitByTheDampen)
{
    struct Case
    {
        const char* name;
        Vector3f velocity, animated;
        float limit, dampen;
        Vector3f total; // velocity + animated afterwards
    };
    const Case cases[] = {
        {"8 to 5", Vector3f(8, 0, 0), Vector3f::zero, 5.0f, 1.0f, Vector3f(5, 0, 0)},
        {"8 to 6.5 at half dampen", Vector3f(0, 0, -8), Vector3f::zero, 5.0f, 0.5f, Vector3f(0, 0, -6.5f)},
        {"3 stays", Vector3f(0, 3, 0), Vector3f::zero, 5.0f, 1.0f, Vector3f(0, 3, 0)},
        {"the animated part counts", Vector3f(4, 0, 0), Vector3f(4, 0, 0), 5.0f, 1.0f, Vector3f(5, 0, 0)},
        {"limit 0 stops", Vector3f(1, 2, 3), Vector3f(0, 1, 0), 0.0f, 1.0f, Vector3f::zero},
    };
    for (const Case& c : cases)
    {
        ClampVelocityModule clamp;
        clamp.m_Magnitude = ConstantCurve(c.limit);
        clamp.m_Dampen = c.dampen;
        ParticleSystemParticles ps = AtAges({0.5f});
        ps.velocity[0] = c.velocity;
        ps.animatedVelocity[0] = c.animated;
        clamp.Update(ParticleSystemReadOnlyState(), ParticleSystemState(), ps, 0, 1);
        ExpectVectorNear(ps.velocity[0] + ps.animatedVelocity[0], c.total, 1e-5f, c.name);
        EXPECT_EQ(ps.animatedVelocity[0], c.animated) << c.name;
    }

    // At rest the velocity becomes exactly minus the animated velocity.
    ClampVelocityModule clamp;
    clamp.m_Magnitude = ConstantCurve(5.0f);
    ParticleSystemParticles ps = AtAges({0.5f});
    ps.animatedVelocity[0] = Vector3f(0.3f, -0.7f, 0.1f);
    ps.velocity[0] = -ps.animatedVelocity[0];
    // The total is now about 1e-6 along x, far below the limit of 5, yet the check wants exact
    // cancellation, so a sum this small has to be treated as rest.
    ps.velocity[0].x += 1e-6f;
    clamp.Update(ParticleSystemReadOnlyState(), ParticleSystemState(), ps, 0, 1);
    EXPECT_EQ(ps.velocity[0], -ps.animatedVelocity[0]);
}

TEST(ClampVelocityModule, ARandomLimitStaysWithTheParticleForLife)
{
    for (bool polynomial : {true, false})
    {
        ClampVelocityModule clamp;
        // The random line at 2 is expected to span 1 to 2, hence 1 + r below, while the pair gives
        // 2 + 6r. The dampen keeps its default, which the expectations take as a full pull to the
        // limit.
        clamp.m_Magnitude = polynomial ? RandomConstants(2.0f, 8.0f) : Line(2.0f, 2.0f, false, true);
        ParticleSystemParticles ps = AtAges({0.1f, 0.1f});
        for (float age : {0.1f, 0.6f})
        {
            for (size_t i = 0; i < 2; ++i)
            {
                ps.lifetime[i] = ps.startLifetime[i] * (1.0f - age);
                // Speed is put back to 100 before each pass; otherwise the second pass would find
                // it already at the limit and prove nothing.
                ps.velocity[i] = Vector3f(100.0f, 0.0f, 0.0f);
            }
            clamp.Update(ParticleSystemReadOnlyState(), ParticleSystemState(), ps, 0, 2);
            for (size_t i = 0; i < 2; ++i)
            {
                // The factor depends on the seed and the offset but not on the age, which is why
                // the same limit is expected at 0.1 and 0.6.
                const float r = GetParticleRandomFloat(ps.randomSeed[i], ClampVelocityModule::kRandomOffset);
                const float expected = polynomial ? 2.0f + 6.0f * r : 1.0f + r;
                EXPECT_NEAR(ps.velocity[i].x, expected, 1e-5f) << polynomial << " age " << age;
            }
        }
    }
}

TEST(ClampVelocityModule, PerAxisLimitsKeepSignsAndFollowTheirSpace)
{
    ClampVelocityModule clamp;
    clamp.m_SeparateAxes = true;
    clamp.m_X = clamp.m_Y = clamp.m_Z = ConstantCurve(1.0f);
    ParticleSystemParticles ps = AtAges({0.5f});
    ps.velocity[0] = Vector3f(-3.0f, 0.5f, 2.0f);
    clamp.Update(ParticleSystemReadOnlyState(), ParticleSystemState(), ps, 0, 1);
    EXPECT_EQ(ps.velocity[0], Vector3f(-1.0f, 0.5f, 1.0f));

    // World axes on a local system turned a quarter about z: local y is world -x, so a world-x
    // limit of 1 holds the local y component, and the other limits leave local x alone.
    ParticleSystemReadOnlyState roState;
    const ParticleSystemState state = TurnedState();
    clamp.m_InWorldSpace = true;
    clamp.m_X = ConstantCurve(1.0f);
    clamp.m_Y = clamp.m_Z = ConstantCurve(10.0f);
    clamp.m_Dampen = 1.0f;
    ps.velocity[0] = Vector3f(3.0f, 5.0f, 0.0f);
    ps.animatedVelocity[0] = Vector3f(0.0f, 1.0f, 0.0f);
    // The local total (3, 6, 0) is (-6, 3, 0) in world axes. World x is held to -1 and y stays
    // under 10, and turning back gives (3, 1, 0).
    clamp.Update(roState, state, ps, 0, 1);
    ExpectVectorNear(ps.velocity[0] + ps.animatedVelocity[0], Vector3f(3.0f, 1.0f, 0.0f), 1e-5f, "world axes");

    // The same limits along local axes hold local x instead.
    clamp.m_InWorldSpace = false;
    // The previous clamp changed velocity, so it is set again; animatedVelocity still holds (0, 1,
    // 0), which makes the total (3, 6, 0) once more.
    ps.velocity[0] = Vector3f(3.0f, 5.0f, 0.0f);
    clamp.Update(roState, state, ps, 0, 1);
    ExpectVectorNear(ps.velocity[0] + ps.animatedVelocity[0], Vector3f(1.0f, 6.0f, 0.0f), 1e-5f, "local axes");
}
} // namespace
