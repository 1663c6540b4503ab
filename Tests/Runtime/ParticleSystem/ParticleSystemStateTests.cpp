/*
 * Checks the simulation state of particle systems: their bounds, the closed form that rebuilds
 * particles from recorded emissions, and the stepped update. Bounds and replays are tested by
 * setting state by hand and calling the static update functions directly. The stepped update is
 * compared with ReferenceSystem, a small reimplementation that must consume random numbers and
 * time in the same order as the engine. The last test runs fifty mixed systems twice, without
 * workers and with four, and demands byte-identical snapshots, so seeds and frame times have to
 * repeat exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Misc/BatchDelete.h"
#include "Tests/Runtime/ParticleSystem/ParticleSystemTestFixture.h"

namespace
{
// Compares axis by axis within 1e-5 and names the axis by its index, so a failure shows which side
// of the box is off.
void ExpectBox(const MinMaxAABB& box, const Vector3f& min, const Vector3f& max)
{
    for (int a = 0; a < 3; ++a)
    {
        EXPECT_NEAR(box.GetMin()[a], min[a], 1e-5f) << "min " << a;
        EXPECT_NEAR(box.GetMax()[a], max[a], 1e-5f) << "max " << a;
    }
}

TEST_F(ParticleSystemTest, BoundsMeasuredPredictedOrZero)
{
    ParticleSystem& system = NewSystem();
    ParticleSystemState& state = system.GetState();
    // With no particles and no Play the box collapses to the origin, rather than staying inverted
    // or keeping old values.
    ParticleSystem::UpdateBounds(system, system.GetParticles(), state);
    ExpectBox(state.minMaxAABB, Vector3f::zero, Vector3f::zero);

    // Measured: world space does not allow the closed form; the margin is 0.71 of the start size.
    system.GetInitialModule().m_StartSize = ConstantCurve(2.0f);
    system.GetParticles().array_resize(1);
    // Placed off the origin and kept through Play, so the measured box has a centre that a
    // predicted one would not have.
    system.GetParticles().position[0] = Vector3f(1.0f, 2.0f, 3.0f);
    system.Play();
    ASSERT_FALSE(ParticleSystem::CheckSupportsProcedural(system));
    ParticleSystem::UpdateBounds(system, system.GetParticles(), state);
    ExpectBox(state.minMaxAABB, Vector3f(1.0f - 1.42f, 2.0f - 1.42f, 3.0f - 1.42f), Vector3f(1.0f + 1.42f, 2.0f + 1.42f, 3.0f + 1.42f));

    // Predicted in local space from lifetime 2 and speeds 1 to 3, ignoring where particles are.
    system.GetReadOnlyState().useLocalSpace = true;
    // A zero start size takes the margin away, leaving pure travel: the fastest particle covers 3
    // * 2 = 6 along z, and the lower end stays at 0 because particles are born at the emitter.
    system.GetInitialModule().m_StartSize = ConstantCurve(0.0f);
    system.GetInitialModule().m_StartLifetime = ConstantCurve(2.0f);
    system.GetInitialModule().m_StartSpeed = RandomConstants(1.0f, 3.0f);
    system.Play();
    ASSERT_TRUE(ParticleSystem::CheckSupportsProcedural(system));
    ParticleSystem::UpdateBounds(system, system.GetParticles(), state);
    ExpectBox(state.minMaxAABB, Vector3f::zero, Vector3f(0.0f, 0.0f, 6.0f));

    // The margin never drops below the system's minimum; gravity widens the predicted box.
    GravityOnlyPhysics physics(Vector3f(0.0f, -10.0f, 0.0f));
    system.GetInitialModule().m_GravityModifier = 1.0f;
    // The start size is still 0, so this minimum is the whole margin. Over a lifetime of 2,
    // gravity adds 0.5 * -10 * 2 * 2 = -20 in y, which with the margin gives -20.5, while z ends
    // at 6 + 0.5.
    state.minSizeMargin = 0.5f;
    ParticleSystem::UpdateBounds(system, system.GetParticles(), state);
    ExpectBox(state.minMaxAABB, Vector3f(-0.5f, -20.5f, -0.5f), Vector3f(0.5f, 0.5f, 6.5f));

    // The box above was still a predicted one, so the system qualified until now and this flag
    // alone turns the answer to false.
    state.invalidateProcedural = true;
    EXPECT_FALSE(ParticleSystem::CheckSupportsProcedural(system));
}

TEST_F(ParticleSystemTest, ClosedFormRegeneratesFromTheReplays)
{
    GravityOnlyPhysics physics(Vector3f(0.0f, -10.0f, 0.0f));
    ParticleSystem& system = NewSystem();
    ParticleSystemState& state = system.GetState();
    ParticleSystemReadOnlyState& roState = system.GetReadOnlyState();
    InitialModule& initial = system.GetInitialModule();
    initial.m_GravityModifier = 1.0f;
    initial.m_StartSpeed = ConstantCurve(0.0f);
    initial.m_StartLifetime = ConstantCurve(5.0f);
    // UpdateProcedural is called directly instead of through a frame, so the emitter's matrix is
    // set by hand.
    state.localToWorld.SetTranslate(Vector3f(2.0f, 3.0f, 4.0f));

    // A burst particle of age 1 falls under gravity from the emitter.
    state.emitReplay.push_back({0.0f, 1.0f, 0.0f, 0.0f, 1, 0, 0});
    // After one second the particle has fallen 0.5 * 10 = 5, from y = 3 to -2, at a speed of 10,
    // and has 5 - 1 = 4 seconds left.
    ParticleSystem::UpdateProcedural(system, roState, state, system.GetParticles());
    ASSERT_EQ(system.GetParticleCount(), 1u);
    EXPECT_EQ(system.GetParticles().position[0], Vector3f(2.0f, -2.0f, 4.0f));
    EXPECT_EQ(system.GetParticles().velocity[0], Vector3f(0.0f, -10.0f, 0.0f));
    EXPECT_EQ(system.GetParticles().lifetime[0], 4.0f);

    // Ten continuous particles of lifetime 1 gone by 1.2 s: none regenerate and the replay goes.
    initial.m_StartLifetime = ConstantCurve(1.0f);
    state.emitReplay.push_back({0.0f, 1.2f, 0.0f, 0.01f, 10, 10, 0});
    // The burst's age drops below the new lifetime of 1. Left at 1 it would be as old as its
    // lifetime, and the test could not tell a surviving replay from an expired one.
    state.emitReplay[0].aliveTime = 0.5f;
    ParticleSystem::UpdateProcedural(system, roState, state, system.GetParticles());
    // Still one particle, not two: the array is rebuilt from the replays at each call and does not
    // grow on top of the previous result.
    EXPECT_EQ(system.GetParticleCount(), 1u);
    ASSERT_EQ(state.emitReplay.size(), 1u);
    EXPECT_EQ(state.emitReplay[0].particleCount, 1u);

    // At the particle limit a further emission records nothing; below it the rest is recorded.
    initial.m_MaxNumParticles = 100;
    // The limit is checked against the counts in the replays. The particle array holds a single
    // particle here, yet the system counts as full.
    state.emitReplay[0].particleCount = 100;
    ParticleSystem::StartParticlesProcedural(system, system.GetParticles(), 0.0f, 0.3f, 0.02f, 5, 5);
    EXPECT_EQ(state.emitReplay.size(), 1u);
    // 98 of 100 leaves room for 2 of the 5 requested particles. Only particleCount is cut to that;
    // numContinuous keeps the requested 4.
    state.emitReplay[0].particleCount = 98;
    state.emissionState.toEmitAccumulator = 0.25f;
    state.emissionState.particleSpacing = 0.5f;
    ParticleSystem::StartParticlesProcedural(system, system.GetParticles(), 0.0f, 0.3f, 0.02f, 4, 5);
    ASSERT_EQ(state.emitReplay.size(), 2u);
    const ParticleSystemEmitReplay& recorded = state.emitReplay[1];
    EXPECT_EQ(recorded.t, 0.3f);
    EXPECT_EQ(recorded.aliveTime, 0.0f);
    EXPECT_EQ(recorded.toEmitAccumulator, 0.25f);
    // The spacing is stored in seconds: the step of 0.02 times the spacing of 0.5, which is a
    // fraction of the step.
    EXPECT_EQ(recorded.emissionSpacing, 0.02f * 0.5f);
    EXPECT_EQ(recorded.particleCount, 2u);
    EXPECT_EQ(recorded.numContinuous, 4u);
}

// The Parts' formulas for a system with a burst of 3 at time 0 plus rate 10, random start speed and
// size between two constants, a colour between two colours, no shape and the emitter at rest.
struct ReferenceSystem
{
    // The test feeds these same constants to the real system, so both sides interpolate between
    // identical ends.
    static constexpr float kSpeed0 = 1.0f, kSpeed1 = 4.0f, kSize0 = 0.5f, kSize1 = 2.0f;

    // Needs the seed given to the real system, since the whole random sequence follows from it.
    explicit ReferenceSystem(uint32_t seed) : random(seed) {}

    // Existing particles move before new ones are emitted. In the other order a newborn would
    // travel a full step on top of the partial one that Emit already gives it.
    void Frame(float dt)
    {
        accumulated += dt;
        const int numSteps = int(accumulated / dt);
        (void)numSteps;
        while (accumulated >= dt)
        {
            const float fromT = t;
            t += dt;
            for (size_t i = 0; i < position.size(); ++i)
                position[i] += velocity[i] * dt;
            Emit(fromT, t, dt);
            accumulated -= dt;
        }
    }

    // Continuous particles come first in the loop and burst particles after them. Both take
    // numbers from the one generator, so this order decides which values each particle gets.
    void Emit(float fromT, float toT, float dt)
    {
        const float due = (toT - fromT) * 10.0f;
        // The gap between neighbours as a fraction of the step. The fallback of 1 avoids dividing
        // by a rate of practically zero.
        const float spacing = due >= 0.0001f ? 1.0f / due : 1.0f;
        const float v = due + carry;
        const size_t continuous = size_t(v);
        // The fraction waits for later steps. At 1/60 s the rate of 10 yields about 0.167 per
        // step, so a continuous particle appears roughly every sixth frame.
        carry = v - float(continuous);
        // The burst at time 0 fires only in the step that starts there; later steps have a
        // positive fromT.
        const size_t amount = continuous + (fromT <= 0.0f ? 3 : 0);
        for (size_t k = 0; k < amount; ++k)
        {
            // One draw serves both size and colour. The low 23 bits scale to r between 0 and 1,
            // and the top eight of those bits form b from 0 to 255. With all 23 bits set, r is
            // about 1 and b is 255, so size and colour both reach their second constant.
            const uint32_t draw = random.Get();
            const float r = float(draw & 0x7FFFFFu) * 1.1920930376163597e-07f;
            const uint32_t b = (draw >> 15) & 255u;
            color.push_back(LerpColor(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 128), b));
            size.push_back((1.0f - r) * kSize0 + r * kSize1);
            // The second draw only seeds a separate generator for the speed. Swapping it with the
            // first, or leaving it out, would shift the values of every later particle.
            Rand speedRandom(random.Get() + 0x96AA4DE3u);
            const float rs = speedRandom.GetFloat();
            const float speed = (1.0f - rs) * kSpeed0 + rs * kSpeed1;
            const Vector3f vel = Vector3f(0.0f, 0.0f, 1.0f) * speed + Vector3f::zero;
            // The part of the step a continuous particle has already lived, clamped to the step.
            // Burst particles get 0 and start exactly at the emitter.
            const float frac = k < continuous ? std::clamp((float(k) + carry) * spacing, 0.0f, 1.0f) : 0.0f;
            position.push_back(Vector3f::zero + vel * (frac * dt));
            velocity.push_back(vel);
        }
    }

    Rand random;
    float t = 0.0f, accumulated = 0.0f, carry = 0.0f;
    std::vector<Vector3f> position, velocity;
    std::vector<ColorRGBA32> color;
    std::vector<float> size;
};

TEST_F(ParticleSystemTest, SeededSystemMatchesTheFormulasAfterThirtyFrames)
{
    ParticleSystem& system = NewSystem("Seeded", true, 12345);
    system.GetReadOnlyState().useLocalSpace = true;
    InitialModule& initial = system.GetInitialModule();
    // Far longer than the half second simulated, because the reference has no code for removing
    // dead particles.
    initial.m_StartLifetime = ConstantCurve(10.0f);
    initial.m_StartSpeed = RandomConstants(ReferenceSystem::kSpeed0, ReferenceSystem::kSpeed1);
    initial.m_StartSize = RandomConstants(ReferenceSystem::kSize0, ReferenceSystem::kSize1);
    initial.m_StartColor.m_Mode = kGradientModeRandomColors;
    initial.m_StartColor.m_MinColor = ColorRGBA32(255, 0, 0, 255);
    initial.m_StartColor.m_MaxColor = ColorRGBA32(0, 0, 255, 128);
    ParticleSystemEmissionData& emission = system.GetEmissionModule().m_EmissionData;
    emission.rate = ConstantCurve(10.0f);
    emission.burstTime[0] = 0.0f;
    emission.burstParticleCount[0] = 3;
    emission.burstCount = 1;
    system.Play();

    ReferenceSystem reference(12345);
    for (int frame = 0; frame < 30; ++frame)
    {
        m_Clock.Advance(1.0 / 60.0);
        GetTimeManager().Update();
        ParticleSystem::BeginUpdateAll();
        ParticleSystem::EndUpdateAll();
        // Takes the engine's own delta time, after the time manager's update, so both sides step
        // with the same rounded value of 1/60.
        reference.Frame(GetTimeManager().GetDeltaTime());
    }
    const ParticleSystemParticles& ps = system.GetParticles();
    // An assertion rather than an expectation, since the loop below indexes the reference by the
    // engine's count. Sizes are then compared without tolerance, so even the order of float
    // operations in the reference matters.
    ASSERT_EQ(ps.array_size(), reference.position.size());
    EXPECT_EQ(ps.array_size(), 8u) << "3 from the burst and 5 over half a second";
    for (size_t i = 0; i < ps.array_size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(ps.position[i], reference.position[i]);
        EXPECT_EQ(ps.size[i], reference.size[i]);
        EXPECT_EQ(ps.color[i], reference.color[i]);
    }
}

// Fifty systems of mixed settings on moving emitters.
std::vector<ParticleSystem*> BuildMixedSystems()
{
    std::vector<ParticleSystem*> systems;
    for (int i = 0; i < 50; ++i)
    {
        Quarn::GameObject& gameObject = NewGameObject("Mixed");
        ParticleSystem& system = AddComponentOfClass<ParticleSystem>(gameObject, ClassID_ParticleSystem);
        ParticleSystemReadOnlyState& roState = system.GetReadOnlyState();
        // The settings repeat with different periods, which spreads their combinations. System 7,
        // for instance, runs in world space, loops, lasts 0.5 s after a delay of 0.1 s, plays at
        // speed 1.25 and holds at most 50 particles.
        roState.useLocalSpace = i % 3 == 0;
        roState.looping = i % 4 != 1;
        roState.lengthInSec = 0.5f + 0.1f * float(i % 7);
        roState.startDelay = 0.05f * float(i % 5);
        roState.speed = 0.5f + 0.25f * float(i % 4);
        InitialModule& initial = system.GetInitialModule();
        initial.m_StartLifetime = RandomConstants(0.2f, 1.0f + 0.1f * float(i % 9));
        initial.m_StartSpeed = RandomConstants(0.5f, 3.0f);
        initial.m_StartSize = RandomConstants(0.1f, 1.0f);
        initial.m_GravityModifier = 0.1f * float(i % 3);
        initial.m_InheritVelocity = 0.5f;
        initial.m_MaxNumParticles = 40 + 10 * (i % 6);
        ParticleSystemEmissionData& emission = system.GetEmissionModule().m_EmissionData;
        // Every tenth system, starting with 7, emits by distance and so depends on the caller
        // moving the emitters.
        emission.type = i % 10 == 7 ? kEmissionTypeDistance : kEmissionTypeTime;
        emission.rate = ConstantCurve(20.0f + float(i % 13) * 5.0f);
        emission.burstTime[0] = 0.1f;
        // Runs from 0 to 3, so every fourth system has a burst that is due but empty.
        emission.burstParticleCount[0] = uint16_t(i % 4);
        emission.burstCount = 1;
        // Fixed seeds, set before Play, make a second build start exactly like the first.
        system.SetRandomSeed(uint32_t(1000 + i));
        system.Play();
        systems.push_back(&system);
    }
    return systems;
}

// Every particle array of every system, as bytes.
std::vector<uint8_t> Snapshot(const std::vector<ParticleSystem*>& systems)
{
    std::vector<uint8_t> bytes;
    auto append = [&bytes](const void* data, size_t size) {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
    };
    for (ParticleSystem* system : systems)
    {
        const ParticleSystemParticles& ps = system->GetParticles();
        const size_t n = ps.array_size();
        // The count goes in first, so a differing number of particles shows even where the array
        // bytes happen to match.
        append(&n, sizeof(n));
        append(ps.position.data(), n * sizeof(Vector3f));
        append(ps.velocity.data(), n * sizeof(Vector3f));
        append(ps.size.data(), n * sizeof(float));
        append(ps.color.data(), n * sizeof(ColorRGBA32));
        append(ps.randomSeed.data(), n * sizeof(uint32_t));
        append(ps.lifetime.data(), n * sizeof(float));
        append(&system->GetState().minMaxAABB, sizeof(MinMaxAABB));
        append(&system->GetState().t, sizeof(float));
    }
    return bytes;
}

TEST_F(ParticleSystemTest, FourWorkersGiveTheSameParticlesAsNone)
{
    // Lives across both runs, so each falls under the same gravity.
    GravityOnlyPhysics physics(Vector3f(0.0f, -9.81f, 0.0f));
    std::vector<uint8_t> results[2];
    const int workers[2] = {0, 4};
    for (int run = 0; run < 2; ++run)
    {
        UseWorkers(workers[run]);
        std::vector<ParticleSystem*> systems = BuildMixedSystems();
        for (int frame = 0; frame < 200; ++frame)
        {
            for (size_t i = 0; i < systems.size(); ++i)
                systems[i]->GetGameObject().GetComponentTransform().SetPosition(
                    Vector3f(std::sin(0.05f * float(frame + int(i))), 0.02f * float(frame), float(i)));
            // Binary fractions: both runs see the very same frame times.
            m_Clock.Advance(frame % 3 == 0 ? 3.0 / 64.0 : 1.0 / 64.0);
            GetTimeManager().Update();
            ParticleSystem::BeginUpdateAll();
            ParticleSystem::EndUpdateAll();
        }
        // Taken before the systems are destroyed, because it reads through their pointers.
        // Destroying them then keeps the first run's systems out of the second run's updates.
        results[run] = Snapshot(systems);
        for (ParticleSystem* system : systems)
            DestroyObjectHighLevel(&system->GetGameObject());
    }
    // Guards against two equal but empty results. A system without particles adds only its count,
    // box and time, well under 100 bytes.
    EXPECT_GT(results[0].size(), 50u * 100u);
    EXPECT_TRUE(results[0] == results[1]);
}
} // namespace
