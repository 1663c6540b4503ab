/*
 * Checks how wind zones change particle velocities, first by calling the external-forces module
 * directly and then through a whole particle system. The direct tests follow one path: zones are
 * registered with the wind manager, a snapshot of them is cached in the shared state, particles
 * are laid out together with their bounds, and the module's update adds force × time step to the
 * velocities. The update reads the snapshot and not the zones, so a zone must be fully set up
 * before the snapshot is taken. Bounds live in the same state as the snapshot and decide whether a
 * sphere is considered, so a test that wants other bounds must set them after laying out the
 * particles.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Terrain/Wind.h"
#include "Tests/Runtime/ParticleSystem/ParticleSystemTestFixture.h"

namespace
{
class ExternalForcesTest : public ParticleSystemTest
{
protected:
    // A listed zone on a transform of its own; no pulse unless a test sets one.
    WindZone& NewZone(int mode, const Vector3f& position, float strength, float radius = 20.0f)
    {
        // The zone keeps working from this transform, which belongs to the fixture's game object,
        // while m_Zones owns the zone itself. The returned reference stays good when the vector
        // grows, because the vector holds pointers.
        Transform& transform = NewGameObject("Wind").GetComponentTransform();
        transform.SetPosition(position);
        m_Zones.push_back(std::make_unique<WindZone>(transform));
        WindZone& zone = *m_Zones.back();
        zone.SetMode(mode);
        zone.SetWindMain(strength);
        zone.SetRadius(radius);
        zone.SetWindPulseMagnitude(0.0f);
        zone.AddToManager();
        return zone;
    }

    const ParticleSystemExternalCachedForce* Snapshot()
    {
        // Reads the zones as they stand now, so later changes to a zone need another call. The
        // returned pointer belongs to m_State and dangles once FreeCache has run.
        ExternalForcesModule::AllocateAndCache(m_ReadOnly, m_State);
        return static_cast<const ParticleSystemExternalCachedForce*>(m_State.cachedForces);
    }

    // Resting particles at the given positions, bounds around all of them.
    ParticleSystemParticles At(const std::vector<Vector3f>& positions)
    {
        // Sets position and both velocities and nothing else. With the velocities at zero,
        // whatever stands in velocity after one update is exactly what the module added.
        ParticleSystemParticles ps;
        ps.array_resize(positions.size());
        // Starts from an empty box so that positions of an earlier call do not widen the bounds.
        m_State.minMaxAABB = MinMaxAABB();
        for (size_t i = 0; i < positions.size(); ++i)
        {
            ps.position[i] = positions[i];
            ps.velocity[i] = ps.animatedVelocity[i] = Vector3f::zero;
            m_State.minMaxAABB.Encapsulate(positions[i]);
        }
        return ps;
    }

    void TearDown() override
    {
        // The snapshot goes first, then the zones, and the base class last, since the zones refer
        // to transforms of game objects made through the fixture.
        ExternalForcesModule::FreeCache(m_State);
        m_Zones.clear();
        ParticleSystemTest::TearDown();
    }

    ParticleSystemReadOnlyState m_ReadOnly;
    ParticleSystemState m_State;
    std::vector<std::unique_ptr<WindZone>> m_Zones;
};

TEST_F(ExternalForcesTest, SnapshotHoldsEachZoneWithThisFramesPulse)
{
    // The pulse depends on the time since level load. At time 0 all three cosines are 1 and the
    // pulsing zone would show the same peak as the zone of frequency 0, so the clock must have
    // moved.
    m_Clock.Advance(3.0);
    GetTimeManager().Update();
    const float time = float(GetTimeManager().GetTimeSinceLevelLoad());
    ASSERT_GT(time, 0.0f);

    WindZone& scaled = NewZone(WindZone::kDirectional, Vector3f(1, 2, 3), 2.0f);
    // The direction is the transform's z axis with its length kept: a z scale of 2 gives (0, 0,
    // 2), and the strength is stored apart from it as 2.
    scaled.GetTransform().SetLocalScale(Vector3f(1.0f, 1.0f, 2.0f));
    WindZone& still = NewZone(WindZone::kSpherical, Vector3f(4, 5, 6), 3.0f, 7.0f);
    still.SetWindPulseMagnitude(0.5f);
    still.SetWindPulseFrequency(0.0f);
    WindZone& pulsing = NewZone(WindZone::kSpherical, Vector3f::zero, 2.0f);
    pulsing.SetWindPulseMagnitude(0.5f);
    pulsing.SetWindPulseFrequency(0.25f);

    const ParticleSystemExternalCachedForce* forces = Snapshot();
    ASSERT_EQ(m_State.numCachedForces, 3);
    EXPECT_EQ(forces[0].position, Vector3f(1, 2, 3));
    EXPECT_EQ(forces[0].direction, Vector3f(0, 0, 2)) << "the z axis, scale included";
    EXPECT_EQ(forces[0].mode, 0);
    EXPECT_FLOAT_EQ(forces[0].force, 2.0f) << "no pulse: the strength";
    EXPECT_EQ(forces[1].mode, 1);
    EXPECT_EQ(forces[1].radius, 7.0f);
    // At frequency 0 the three cosines sum to 3, and 3 × 0.333 = 0.999. The force is then 3 × (1 +
    // 0.4995) = 4.4985.
    EXPECT_FLOAT_EQ(forces[1].force, 3.0f * (1.0f + 0.999f * 0.5f)) << "frequency 0: the pulse's peak";
    // The phase in radians. At a time of exactly 3 seconds it is about 2.356, the cosines sum to
    // about 0.92 and the force comes to about 2.31.
    const float a = time * 3.14159274f * 0.25f;
    EXPECT_FLOAT_EQ(forces[2].force, 2.0f * (0.5f * ((std::cos(a) + std::cos(0.375f * a) + std::cos(0.05f * a)) * 0.333f) + 1.0f));

    // TearDown calls FreeCache once more, so it has to accept a state that is already empty.
    ExternalForcesModule::FreeCache(m_State);
    EXPECT_EQ(m_State.cachedForces, nullptr);
    EXPECT_EQ(m_State.numCachedForces, 0);
    // Without zones nothing is allocated.
    m_Zones.clear();
    Snapshot();
    EXPECT_EQ(m_State.cachedForces, nullptr);
    EXPECT_EQ(m_State.numCachedForces, 0);
}

TEST_F(ExternalForcesTest, DirectionalZonesPushEverywhereScaledByTheMultiplier)
{
    WindZone& unscaled = NewZone(WindZone::kDirectional, Vector3f(100, 0, 0), 2.0f);
    // Angles are in radians. A quarter turn about y carries the z axis onto x, so this zone pushes
    // (2, 0, 0) and the scaled one below pushes (0, 0, 2) × 2 = (0, 0, 4).
    unscaled.GetTransform().SetRotation(EulerToQuaternion(Vector3f(0.0f, 3.1415927f / 2.0f, 0.0f)));
    NewZone(WindZone::kDirectional, Vector3f(-100, 0, 0), 2.0f).GetTransform().SetLocalScale(Vector3f(1, 1, 2));
    Snapshot();
    struct Case
    {
        float multiplier;
        Vector3f expected;
    };
    const float dt = 0.5f;
    // One snapshot serves all three cases because the multiplier is applied during the update.
    // With a multiplier of 1 the velocity gained is (2, 0, 4) × 0.5 = (1, 0, 2).
    for (const Case c : {Case{1.0f, Vector3f(2, 0, 4) * dt}, Case{0.0f, Vector3f::zero}, Case{-1.0f, Vector3f(-2, 0, -4) * dt}})
    {
        ExternalForcesModule module;
        module.m_Multiplier = c.multiplier;
        // Fresh particles in each pass, so pushes do not add up over the cases. The second one is
        // far from both zones and must gain the same velocity.
        ParticleSystemParticles ps = At({Vector3f(0, 0, 0), Vector3f(500, 500, 500)});
        module.Update(m_ReadOnly, m_State, ps, 0, 2, dt);
        for (size_t i = 0; i < 2; ++i)
            ExpectVectorNear(ps.velocity[i], c.expected, 1e-5f, "world system");
    }

    // A local system sees the directions turned into its frame.
    m_ReadOnly.useLocalSpace = true;
    // The world push (2, 0, 4), turned back by a quarter turn about z, is (0, -2, 4). The
    // translation of 9 must not show, since directions have no position. The snapshot above is
    // reused, so the turn has to happen in the update.
    m_State.localToWorld.SetTRS(Vector3f(9, 9, 9), EulerToQuaternion(Vector3f(0.0f, 0.0f, 3.1415927f / 2.0f)),
                                Vector3f(1, 1, 1));
    ExternalForcesModule module;
    ParticleSystemParticles ps = At({Vector3f::zero});
    module.Update(m_ReadOnly, m_State, ps, 0, 1, dt);
    ExpectVectorNear(ps.velocity[0], Vector3f(0, -2, 4) * dt, 1e-5f, "local system");
}

TEST_F(ExternalForcesTest, SphericalZonesPullTowardsTheCentreFadingOverTheRadius)
{
    const float radius = 4.0f, strength = 3.0f, dt = 0.1f;
    const Vector3f centre(10, 0, 0);
    struct Case
    {
        const char* name;
        Vector3f position;
        float fraction; // of strength × dt, towards the centre
    };
    // The fraction is 1 - (distance / radius)², and 0 from the radius outwards. Half the radius
    // gives 1 - 0.25 = 0.75, so that particle gains 3 × 0.75 × 0.1 = 0.225 towards the centre.
    const Case cases[] = {
        {"at the centre", centre, 0.0f},
        {"half the radius", centre + Vector3f(0, 2, 0), 0.75f},
        {"a quarter", centre - Vector3f(1, 0, 0), 1.0f - 0.0625f},
        {"at the radius", centre + Vector3f(0, 0, 4), 0.0f},
        {"beyond", centre + Vector3f(0, 0, 9), 0.0f},
    };
    for (float sign : {1.0f, -1.0f})
    {
        // Without this the second pass would hold both zones, whose opposite strengths cancel out.
        m_Zones.clear();
        NewZone(WindZone::kSpherical, centre, sign * strength, radius);
        Snapshot();
        std::vector<Vector3f> positions;
        for (const Case& c : cases)
            positions.push_back(c.position);
        ParticleSystemParticles ps = At(positions);
        ExternalForcesModule().Update(m_ReadOnly, m_State, ps, 0, ps.array_size(), dt);
        for (size_t i = 0; i < ps.array_size(); ++i)
        {
            // At the centre there is no direction to normalize, so the zero vector stands in for
            // it.
            const Vector3f towards = cases[i].position == centre ? Vector3f::zero : Normalize(centre - cases[i].position);
            // A negative strength pushes away.
            ExpectVectorNear(ps.velocity[i], towards * (sign * strength * cases[i].fraction * dt), 1e-5f, cases[i].name);
        }
    }
}

// The bounds test comes before the per-particle distance test: a sphere that misses the box is
// skipped whole, whatever the particles' positions are.
TEST_F(ExternalForcesTest, ASphereMissingTheBoundsDoesNothingEvenToAParticleInsideIt)
{
    NewZone(WindZone::kSpherical, Vector3f(0, 0, 0), 5.0f, 2.0f);
    Snapshot();
    ParticleSystemParticles ps = At({Vector3f(0.5f, 0, 0)});
    // The bounds of the step before: far from the zone.
    m_State.minMaxAABB = MinMaxAABB(Vector3f(10, 10, 10), Vector3f(11, 11, 11));
    ExternalForcesModule().Update(m_ReadOnly, m_State, ps, 0, 1, 0.1f);
    EXPECT_EQ(ps.velocity[0], Vector3f::zero);
    // So does the empty box of a system that has not measured its bounds yet.
    m_State.minMaxAABB = MinMaxAABB();
    ExternalForcesModule().Update(m_ReadOnly, m_State, ps, 0, 1, 0.1f);
    EXPECT_EQ(ps.velocity[0], Vector3f::zero);
    // Touching them, it pulls.
    m_State.minMaxAABB = MinMaxAABB(Vector3f(1.5f, 0, 0), Vector3f(11, 11, 11));
    ExternalForcesModule().Update(m_ReadOnly, m_State, ps, 0, 1, 0.1f);
    EXPECT_LT(ps.velocity[0].x, 0.0f);
}

TEST_F(ExternalForcesTest, TheSystemRefreshesItsBoundsBetweenStepsAndFreesTheSnapshot)
{
    // A particle flying into a zone's sphere during a long frame: from the second step on the
    // refreshed bounds touch the sphere and the zone pulls it on.
    NewZone(WindZone::kSpherical, Vector3f(10, 0, 0), 50.0f, 3.0f);
    ParticleSystem& system = NewSystem();
    system.GetExternalForcesModule().SetEnabled(true);
    system.Play();
    // The particle is placed by hand instead of being emitted, so its fields are written here. Its
    // lifetime of 10 seconds far outlasts the three frames.
    ParticleSystemParticles& staging = system.GetStagingParticles();
    staging.array_resize(1);
    staging.position[0] = Vector3f(6, 0, 0);
    staging.velocity[0] = Vector3f(20, 0, 0);
    staging.animatedVelocity[0] = Vector3f::zero;
    staging.rotation[0] = staging.size[0] = 0.0f;
    staging.color[0] = ColorRGBA32(255, 255, 255, 255);
    staging.randomSeed[0] = 0;
    staging.lifetime[0] = staging.startLifetime[0] = 10.0f;
    system.KeepUpdating();
    // The first frame only merges it and measures the bounds (6 ± 0.71: clear of the sphere).
    Frame(0.01);
    ASSERT_EQ(system.GetParticleCount(), 1u);
    EXPECT_EQ(system.GetParticles().velocity[0], Vector3f(20, 0, 0));
    EXPECT_EQ(system.GetState().cachedForces, nullptr) << "freed in the completion";

    const float dt = Frame(0.12);
    // Guards the premise: with a single step the bounds would never be refreshed within the frame.
    // At speed 20 the particle needs 0.05 s to reach the sphere's near side at x = 7, which leaves
    // later steps to pull it.
    ASSERT_GE(dt / ParticleSystem::GetTimeStep(dt, false), 3.5f);
    EXPECT_GT(system.GetParticles().velocity[0].x, 20.0f);
    EXPECT_EQ(system.GetState().cachedForces, nullptr);

    // Disabled, the module neither snapshots nor pushes.
    system.GetExternalForcesModule().SetEnabled(false);
    const Vector3f before = system.GetParticles().velocity[0];
    Frame(0.02);
    EXPECT_EQ(system.GetParticles().velocity[0], before);
}
} // namespace
