// Sub-emitters over the player loop: emission recorded in the parents' jobs and started in the
// targets on the main thread, the command buffer's bound, the catch-up of late commands and the
// orientation of the emitter at the parent particle.

#include <gtest/gtest.h>

#include "Runtime/Graphics/ParticleSystem/Modules/SubModule.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Tests/Runtime/ParticleSystem/ParticleSystemTestFixture.h"

namespace
{
// Resting particles of the given life handed to the system before its next update.
void AddStagingParticles(ParticleSystem& system, size_t n, float lifetime, const Vector3f& position = Vector3f::zero,
                         const Vector3f& velocity = Vector3f::zero)
{
    ParticleSystemParticles& staging = system.GetStagingParticles();
    // New particles go behind those already waiting, so several calls before one update add up.
    const size_t first = staging.array_size();
    staging.array_resize(first + n);
    for (size_t i = first; i < first + n; ++i)
    {
        staging.position[i] = position;
        staging.velocity[i] = velocity;
        staging.animatedVelocity[i] = Vector3f::zero;
        staging.rotation[i] = staging.size[i] = 0.0f;
        staging.color[i] = ColorRGBA32(255, 255, 255, 255);
        staging.randomSeed[i] = uint32_t(i);
        // Remaining and starting lifetime are equal, so the particle begins at age zero.
        staging.lifetime[i] = staging.startLifetime[i] = lifetime;
        for (int a = 0; a < staging.numEmitAccumulators; ++a)
            staging.emitAccumulator[a][i] = 0.0f;
    }
}

// Overwrites the first burst and sets the count to one, so a second call replaces the burst
// instead of adding another.
void SetBurst(ParticleSystem& system, float time, uint16_t count)
{
    ParticleSystemEmissionData& emission = system.GetEmissionModule().m_EmissionData;
    emission.burstCount = 1;
    emission.burstTime[0] = time;
    emission.burstParticleCount[0] = count;
}
} // namespace

class ParticleSubEmitterTest : public ParticleSystemTest
{
protected:
    // A target that starts its particles at rest, living `lifetime`, never played itself.
    static ParticleSystem& NewTarget(float lifetime = 10.0f, const char* name = "Target")
    {
        ParticleSystem& target = NewSystem(name);
        target.GetInitialModule().m_StartLifetime = ConstantCurve(lifetime);
        // Without a start speed the particles stay where the parent's particle was, unless a test
        // sets a speed itself.
        target.GetInitialModule().m_StartSpeed = ConstantCurve(0.0f);
        // Well above the 1024 commands of one frame, so that the drop test meets the command
        // buffer's bound and not the target's own limit.
        target.GetInitialModule().m_MaxNumParticles = 5000;
        return target;
    }
    static ParticleSystem& NewParent()
    {
        ParticleSystem& parent = NewSystem("Parent");
        parent.GetSubModule().SetEnabled(true);
        // Only the parent is played; targets get their particles through its sub-emitters.
        parent.Play();
        return parent;
    }
};

TEST_F(ParticleSubEmitterTest, DeathEmitsTheBurstsAtTimeZeroOnly)
{
    struct Case
    {
        float burstTime;
        size_t perParent;
    };
    for (const Case& c : {Case{0.0f, 30u}, Case{0.5f, 0u}})
    {
        ParticleSystem& parent = NewParent();
        ParticleSystem& target = NewTarget();
        SetBurst(target, c.burstTime, 30);
        // Slot 0 is left empty on purpose of the index used, so the loop over the slots has to go
        // past an empty one.
        parent.GetSubModule().m_SubEmittersDeath[1] = &target;
        // A life of 0.001 s is shorter than the 0.02 s frame, so all three die in this update.
        AddStagingParticles(parent, 3, 0.001f);

        m_Clock.Advance(0.02);
        GetTimeManager().Update();
        // The update is split by hand, instead of calling Frame, to look at the systems between
        // the parent's job and the start of the target's particles.
        ParticleSystem::BeginUpdateAll();
        EXPECT_EQ(parent.GetParticleCount(), 0u) << "died in the job";
        EXPECT_EQ(target.GetParticleCount(), 0u) << "started on the main thread after the jobs";
        ParticleSystem::EndUpdateAll();
        // Three deaths with a burst of 30 give 90. The burst at 0.5 s gives none, since a death
        // emits for a single moment at time zero.
        EXPECT_EQ(target.GetParticleCount(), 3 * c.perParent) << c.burstTime;
        EXPECT_EQ(target.GetState().isSubEmitter, true);
        EXPECT_EQ(target.GetState().stopEmitting, true);
    }
}

TEST_F(ParticleSubEmitterTest, BirthEmissionFollowsTheTargetsTimelineOverTheParentsLife)
{
    struct Case
    {
        bool looping;
        float length;
        int low, high;
    };
    // At a rate of 10 per second, the looping target emits over the parent's whole second, about
    // 10 particles. The other stops at its length of 0.5 s, about 5. One either way is allowed for
    // rounding at the frame steps.
    for (const Case& c : {Case{true, 5.0f, 9, 11}, Case{false, 0.5f, 4, 6}})
    {
        ParticleSystem& parent = NewParent();
        ParticleSystem& target = NewTarget();
        target.GetReadOnlyState().looping = c.looping;
        target.GetReadOnlyState().lengthInSec = c.length;
        target.GetEmissionModule().m_EmissionData.rate = ConstantCurve(10.0f);
        parent.GetSubModule().m_SubEmittersBirth[0] = &target;
        AddStagingParticles(parent, 1, 1.0f);

        size_t atHalf = 0;
        // 60 frames make 1.2 s, which is past the parent's life of 1 s but far from the target's
        // 10 s, so no emitted particle has died before the count.
        for (int frame = 1; frame <= 60; ++frame)
        {
            Frame(0.02);
            // Frame 26 is at 0.52 s, just after the short timeline has ended.
            if (frame == 26)
                atHalf = target.GetParticleCount();
        }
        EXPECT_EQ(parent.GetParticleCount(), 0u);
        const int total = int(target.GetParticleCount());
        EXPECT_GE(total, c.low) << c.looping;
        EXPECT_LE(total, c.high) << c.looping;
        if (!c.looping)
        {
            EXPECT_EQ(atHalf, size_t(total)) << "all in the parent's first half second";
        }
    }
}

TEST_F(ParticleSubEmitterTest, CommandsBeyondTheBufferOfAFrameAreDropped)
{
    ParticleSystem& parent = NewParent();
    ParticleSystem& target = NewTarget();
    // One particle per command makes the target's count equal to the number of commands played
    // back: 1024 of the 1500, with 476 dropped.
    SetBurst(target, 0.0f, 1);
    parent.GetSubModule().m_SubEmittersDeath[0] = &target;
    AddStagingParticles(parent, 1500, 0.001f);
    Frame(0.02);
    EXPECT_EQ(target.GetParticleCount(), 1024u);
}

TEST_F(ParticleSubEmitterTest, LateCommandsCatchUpInFixedSteps)
{
    GetTimeManager().SetFixedDeltaTime(0.02f);
    ParticleSystem& parent = NewParent();
    // A life of one second lets the catch-up be read directly from the remaining lifetime.
    ParticleSystem& target = NewTarget(1.0f);
    SetBurst(target, 0.0f, 2);
    parent.GetSubModule().m_SubEmittersDeath[0] = &target;
    // Dies in the first of the frame's four steps of 0.025 s.
    AddStagingParticles(parent, 1, 0.01f);
    const float dt = Frame(0.1);
    // The numbers below hold only for this step size, so the test stops here if the frame is
    // divided differently.
    ASSERT_NEAR(ParticleSystem::GetTimeStep(dt, false), 0.025f, 1e-6f);
    ASSERT_EQ(target.GetParticleCount(), 2u);
    // 0.075 s old at playback: three fixed steps of 0.02.
    EXPECT_NEAR(target.GetParticles().lifetime[0], 1.0f - 3 * 0.02f, 1e-6f);
    EXPECT_NEAR(target.GetParticles().lifetime[1], 1.0f - 3 * 0.02f, 1e-6f);
}

TEST_F(ParticleSubEmitterTest, EmitterAtTheParentFacesItsDirectionOfTravel)
{
    struct Case
    {
        Vector3f parentVelocity;
        Vector3f startDirection;
    };
    // A parent at rest, or nearly so, has no usable direction of travel and the emitter faces +z.
    const Case cases[] = {{Vector3f::zero, Vector3f(0, 0, 1)},
                          {Vector3f(0, 0, 0.000001f), Vector3f(0, 0, 1)},
                          {Vector3f(3, 0, 0), Vector3f(1, 0, 0)},
                          {Vector3f(0, -2, 0), Vector3f(0, -1, 0)}};
    for (const Case& c : cases)
    {
        ParticleSystem& parent = NewParent();
        ParticleSystem& target = NewTarget();
        target.GetInitialModule().m_StartSpeed = ConstantCurve(2.0f);
        SetBurst(target, 0.0f, 1);
        parent.GetSubModule().m_SubEmittersDeath[0] = &target;
        AddStagingParticles(parent, 1, 0.001f, Vector3f(1, 2, 3), c.parentVelocity);
        Frame(0.02);
        ASSERT_EQ(target.GetParticleCount(), 1u);
        // Only the direction comes from the parent. A parent moving at (3, 0, 0) gives (2, 0, 0),
        // with the target's own start speed.
        ExpectVectorNear(target.GetParticles().velocity[0], c.startDirection * 2.0f, 1e-5f, "direction");
        // A particle dies before it moves in its last step.
        ExpectVectorNear(target.GetParticles().position[0], Vector3f(1, 2, 3), 1e-5f, "position");
    }
}

TEST_F(ParticleSubEmitterTest, TargetIsListedWhileItHoldsParticlesOnly)
{
    ParticleSystem& parent = NewParent();
    ParticleSystem& target = NewTarget(0.1f);
    SetBurst(target, 0.0f, 4);
    parent.GetSubModule().m_SubEmittersDeath[0] = &target;
    EXPECT_FALSE(target.IsListed());
    AddStagingParticles(parent, 1, 0.001f);
    Frame(0.02);
    EXPECT_TRUE(target.IsListed());
    EXPECT_EQ(target.GetParticleCount(), 4u);
    // These four frames bring the particles to an age of about 0.08 s, still short of their 0.1 s.
    for (int frame = 0; frame < 4; ++frame)
    {
        Frame(0.02);
        EXPECT_TRUE(target.IsListed()) << frame;
    }
    // Stops as soon as the target leaves the list; the limit of five frames keeps a target that
    // never leaves from hanging the test.
    for (int frame = 0; frame < 5 && target.IsListed(); ++frame)
        Frame(0.02);
    EXPECT_EQ(target.GetParticleCount(), 0u);
    EXPECT_FALSE(target.IsListed());
}

TEST_F(ParticleSubEmitterTest, EmptyAndDestroyedReferencesAreSkipped)
{
    ParticleSystem& parent = NewParent();
    ParticleSystem& gone = NewTarget(10.0f, "Gone");
    ParticleSystem& target = NewTarget();
    SetBurst(target, 0.0f, 5);
    SetBurst(gone, 0.0f, 5);
    parent.GetSubModule().m_SubEmittersDeath[0] = &gone;
    parent.GetSubModule().m_SubEmittersDeath[1] = &target;
    EXPECT_EQ(parent.GetSubModule().GetSubEmitterTypeCount(kParticleSystemSubTypeDeath), 2);
    // A type that does not exist counts as having no sub-emitters.
    EXPECT_EQ(parent.GetSubModule().GetSubEmitterTypeCount(7), 0);
    // The parent's slot is not cleared by hand, so the count below shows that a reference to a
    // destroyed system is passed over. The variable gone must not be used after this.
    DestroyObjectHighLevel(&gone.GetGameObject());
    EXPECT_EQ(parent.GetSubModule().GetSubEmitterTypeCount(kParticleSystemSubTypeDeath), 1);
    AddStagingParticles(parent, 2, 0.001f);
    Frame(0.02);
    // Two deaths with a burst of 5 from the one target that is left.
    EXPECT_EQ(target.GetParticleCount(), 10u);
}
