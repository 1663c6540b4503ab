/*
 * Checks how a particle system advances over a frame: the main thread prepares it, jobs step it in
 * equal slices of the frame time, and a completion merges the particles staged from outside. Most
 * tests run whole player-loop frames through the fixture and then read the clock, the carried time
 * and the particle count from the system's state. Where the exact step or the moment of completion
 * matters, a test calls the update stages itself, with the preparation always ahead of the
 * stepping. The ray budget tests call the assignment directly and run no frame at all. Expected
 * times are built from the delta the time manager reports, because it may differ slightly from the
 * one requested.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Graphics/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Tests/Runtime/ParticleSystem/ParticleSystemTestFixture.h"

namespace
{
// Moves the transform and nothing else. The system's own localToWorld keeps the old place until a
// frame long enough to prepare it, which the first test below relies on.
void MoveTo(ParticleSystem& system, const Vector3f& position)
{
    system.GetGameObject().GetComponentTransform().SetPosition(position);
}

// One resting particle of long life handed to the system from outside its update.
void AddStagingParticle(ParticleSystem& system)
{
    // The staging buffer keeps one array per attribute, all indexed alike, so the old size is the
    // index of the new particle in each of them. Calling this twice stages two particles.
    ParticleSystemParticles& staging = system.GetStagingParticles();
    const size_t i = staging.array_size();
    staging.array_resize(i + 1);
    staging.position[i] = staging.velocity[i] = staging.animatedVelocity[i] = Vector3f::zero;
    staging.rotation[i] = staging.size[i] = 0.0f;
    staging.color[i] = ColorRGBA32(255, 255, 255, 255);
    staging.randomSeed[i] = 0;
    // Lifetime counts down from startLifetime, so equal values make a particle of age zero. Ten
    // seconds outlasts the frames run here, so a changed count is never due to expiry.
    staging.lifetime[i] = staging.startLifetime[i] = 10.0f;
}

// A frame is cut into the fewest equal steps that stay within 0.03 s. For 0.1 s three steps would
// be 0.033 each, so there are four of 0.025; 0.031 s just passes the limit and is halved to
// 0.0155. A zero frame has to give a zero step and not a division by zero.
TEST(ParticleSystemPipeline, SubStepsAreEqualAndAtMostThreeHundredths)
{
    struct Case
    {
        float dt, step;
    };
    const Case cases[] = {{0.1f, 0.025f}, {0.03f, 0.03f}, {0.031f, 0.0155f}, {0.02f, 0.02f}, {0.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(ParticleSystem::GetTimeStep(c.dt, false), c.step) << c.dt;
}

// The capacity is the product of the two counts, held to 1024: 3 x 100 gives 300, while 5 x 300 =
// 1500 is cut. The 50000 row matters most, since its wrapped product of -1794967296 would pass an
// upper limit unnoticed.
TEST(ParticleSystemPipeline, SubEmitCommandCapacityIsCappedWithoutOverflow)
{
    struct Case
    {
        int subEmitters, perSubEmitter, capacity;
    };
    // 70000 * 70000 wraps to a positive number in 32 bits; 50000 * 50000 to a negative one.
    const Case cases[] = {{0, 500, 0}, {3, 100, 300}, {5, 300, 1024}, {70000, 70000, 1024}, {50000, 50000, 1024}};
    for (const Case& c : cases)
        EXPECT_EQ(CalculateSubEmitterCommandCapacity(c.subEmitters, c.perSubEmitter), c.capacity)
            << c.subEmitters << " x " << c.perSubEmitter;
}

TEST_F(ParticleSystemTest, FrameBelowTheMinimumRunsNothing)
{
    ParticleSystem& system = NewSystem();
    system.Play();
    MoveTo(system, Vector3f(3.0f, 0.0f, 0.0f));
    AddStagingParticle(system);

    // Play, the move and the staged particle are all pending here, so the checks below would show
    // any stage that ran in spite of the short frame.
    Frame(0.00005);
    EXPECT_EQ(system.GetState().t, 0.0f);
    EXPECT_EQ(system.GetState().localToWorld.GetPosition(), Vector3f::zero) << "no preparation";
    // An explicit sync rules out a completion that is merely still waiting: the short frame
    // submitted nothing, so there is nothing to finish.
    ParticleSystem::SyncJobs();
    EXPECT_EQ(system.GetStagingParticles().array_size(), 1u) << "no completion";
    EXPECT_EQ(system.GetParticleCount(), 0u);

    // The skipped frame loses no work. The new position and the staged particle are both picked up
    // by the first frame that is long enough, and with a zero emission rate the one particle can
    // only be the staged one.
    Frame(0.02);
    EXPECT_EQ(system.GetState().localToWorld.GetPosition(), Vector3f(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(system.GetParticleCount(), 1u) << "staging merged";
}

TEST_F(ParticleSystemTest, SubmittedFrameCompletesWhateverTheTimeSaysBy)
{
    // Swaps the scheduler without workers from SetUp for one with two, so the frame's job can run
    // off the main thread. The update is then begun and ended by hand to let the clock move in
    // between.
    UseWorkers(2);
    ParticleSystem& system = NewSystem();
    system.GetEmissionModule().m_EmissionData.rate = ConstantCurve(200.0f);
    system.Play();
    m_Clock.Advance(0.02);
    GetTimeManager().Update();
    // Staged before the jobs start: the frame's job merges the staging buffer, so the main thread
    // touches it only outside the job window.
    AddStagingParticle(system);
    ParticleSystem::BeginUpdateAll();
    // The time manager moves on to a frame too short to update before the completion runs.
    m_Clock.Advance(0.00005);
    // The current delta is now 0.00005 s, which on its own would skip an update as in the test
    // above. The completion has to go by what was submitted, or the job's results and the staged
    // particle would be left behind.
    GetTimeManager().Update();
    ParticleSystem::EndUpdateAll();
    EXPECT_EQ(system.GetStagingParticles().array_size(), 0u) << "completed";
    // 200 a second over 0.02 s is four particles, and the staged one makes five. The bound of four
    // leaves room for a fraction that rounding keeps in the carry.
    EXPECT_GE(system.GetParticleCount(), 4u) << "about four emitted by the job, one merged";
    // Completed once per frame: a further sync neither waits nor merges.
    AddStagingParticle(system);
    ParticleSystem::SyncJobs();
    EXPECT_EQ(system.GetStagingParticles().array_size(), 1u);
}

TEST_F(ParticleSystemTest, LongFrameRunsEqualStepsAndCarriesTheRest)
{
    ParticleSystem& system = NewSystem();
    system.Play();
    const float dt = Frame(0.1);
    const float step = ParticleSystem::GetTimeStep(dt, false);
    EXPECT_NEAR(step, 0.025f, 1e-6f);
    // Repeats the stepping with the same float additions and subtractions in the same order, so
    // the results can be compared exactly. A product such as 4 * step could differ in the last
    // bit.
    float accumulated = dt, t = 0.0f;
    int steps = 0;
    while (accumulated >= step)
    {
        t += step;
        accumulated -= step;
        ++steps;
    }
    EXPECT_EQ(steps, 4);
    EXPECT_EQ(system.GetState().t, t);
    EXPECT_EQ(system.GetState().accumulatedDt, accumulated);
}

TEST_F(ParticleSystemTest, SpeedZeroRunsOnlyTheMainThreadStages)
{
    ParticleSystem& system = NewSystem();
    system.GetReadOnlyState().speed = 0.0f;
    system.GetEmissionModule().m_EmissionData.rate = ConstantCurve(100.0f);
    system.Play();
    // Marker bounds far larger than two sizeless particles at the origin would need. If the
    // refresh ran, it would replace them and the maximum would no longer be 7.
    system.GetState().minMaxAABB = MinMaxAABB(Vector3f(-7.0f, -7.0f, -7.0f), Vector3f(7.0f, 7.0f, 7.0f));
    AddStagingParticle(system);
    AddStagingParticle(system);
    Frame(0.02);
    EXPECT_EQ(system.GetState().t, 0.0f);
    EXPECT_EQ(system.GetState().accumulatedDt, 0.0f);
    // The emission rate would have added about two more in 0.02 s, so a count of exactly two also
    // shows that no emission step ran.
    EXPECT_EQ(system.GetParticleCount(), 2u) << "staging merged by the preparation";
    EXPECT_EQ(system.GetState().minMaxAABB.GetMax(), Vector3f(7.0f, 7.0f, 7.0f)) << "bounds not refreshed";
}

TEST_F(ParticleSystemTest, NonFinitePlaybackSpeedsStepNothingAndLeaveTheSystemRunnable)
{
    // None of these can be left in the carried time: a NaN stays NaN whatever is added, and
    // infinity less a step is still infinity, so the system could not recover once its speed was
    // set right.
    const float speeds[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (float speed : speeds)
    {
        SCOPED_TRACE(speed);
        ParticleSystem& system = NewSystem();
        system.GetReadOnlyState().speed = speed;
        system.Play();
        Frame(0.02);
        EXPECT_EQ(system.GetState().t, 0.0f);
        EXPECT_EQ(system.GetState().accumulatedDt, 0.0f);
        // Back at speed 1 the next frame steps as usual.
        system.GetReadOnlyState().speed = 1.0f;
        const float dt = Frame(0.02);
        // A frame of about 0.02 s is a single step, so the clock equals the frame time exactly and
        // the carry is zero. Residue from the bad speed would show in either value.
        EXPECT_EQ(system.GetState().t, dt);
        EXPECT_EQ(system.GetState().accumulatedDt, 0.0f);
    }
}

TEST_F(ParticleSystemTest, StartDelayIsConsumedBeforeAnyStep)
{
    ParticleSystem& system = NewSystem();
    system.GetReadOnlyState().startDelay = 0.5f;
    system.GetEmissionModule().m_EmissionData.rate = ConstantCurve(100.0f);
    system.Play();
    const float first = Frame(0.3);
    EXPECT_EQ(system.GetState().t, 0.0f);
    // About 0.2 s of the delay is left. None of the first frame may go to stepping, even with a
    // rate that would otherwise emit some thirty particles.
    EXPECT_NEAR(system.GetState().delayT, 0.5f - first, 1e-6f);
    EXPECT_EQ(system.GetParticleCount(), 0u);

    const float second = Frame(0.3);
    // The part of the second frame left once the delay has run out, about 0.1 s. It must reappear
    // in full as stepped time plus carry, with the carry shorter than one step.
    const float beyond = first + second - 0.5f;
    EXPECT_EQ(system.GetState().delayT, 0.0f);
    const float step = ParticleSystem::GetTimeStep(second, false);
    EXPECT_NEAR(system.GetState().t + system.GetState().accumulatedDt, beyond, 1e-5f);
    EXPECT_LT(system.GetState().accumulatedDt, step);
    EXPECT_GT(system.GetParticleCount(), 0u);
}

TEST_F(ParticleSystemTest, NonLoopingCycleStopsOnTheStepReachingItsEndThenUnlists)
{
    ParticleSystem& system = NewSystem();
    system.GetReadOnlyState().looping = false;
    system.GetReadOnlyState().lengthInSec = 1.0f;
    system.GetInitialModule().m_StartLifetime = ConstantCurve(1.5f);
    system.GetEmissionModule().m_EmissionData.rate = ConstantCurve(100.0f);
    system.Play();
    // Update0 prepares the state that the hand-driven Update1 calls work on. Driving them directly
    // gives known steps of 0.03 s and lets the loop halt on the very step that stops the system.
    ParticleSystem::Update0(system, system.GetReadOnlyState(), system.GetState(), 0.03f, false);

    ParticleSystemState& state = system.GetState();
    int steps = 0;
    size_t before = 0;
    while (!state.stopped)
    {
        before = system.GetParticleCount();
        ParticleSystem::Update1(system, system.GetParticles(), 0.03f, false, false, 0);
        ++steps;
        // The end falls on step 34: 33 steps reach 0.99 s and the next would pass 1.0. The limit
        // of 40 turns a system that never stops into a failure instead of an endless loop.
        ASSERT_LT(steps, 40);
    }
    // The clock is held at the cycle length and not left at 1.02. Some 99 particles are out by
    // then, none yet expired because they live 1.5 s, so equal counts do mean that the last step
    // emitted nothing.
    EXPECT_EQ(state.t, 1.0f);
    EXPECT_TRUE(state.stopEmitting);
    EXPECT_EQ(system.GetParticleCount(), before) << "the step reaching the end emits nothing";
    EXPECT_GT(before, 90u);

    ParticleSystem::Update1(system, system.GetParticles(), 0.03f, false, false, 0);
    EXPECT_EQ(system.GetParticleCount(), before);

    // A stopped system stays listed and playing while particles remain. Ten frames of 0.25 s cover
    // more than the 1.5 s lifetime, so the particles all expire before the loop runs out.
    for (int frame = 0; frame < 10 && system.IsListed(); ++frame)
    {
        EXPECT_TRUE(state.playing);
        Frame(0.25);
    }
    EXPECT_EQ(system.GetParticleCount(), 0u);
    EXPECT_FALSE(system.IsListed());
    EXPECT_FALSE(state.playing);
}

TEST_F(ParticleSystemTest, InactiveSystemIsUnlistedAndTheOneMovedIntoItsSlotUpdates)
{
    ParticleSystem& inactive = NewSystem("Inactive", false);
    ParticleSystem& active = NewSystem("Active");
    // The inactive system is played first so that it stands ahead of the active one. Unlisting it
    // moves the other into its slot, and a loop that went straight on to the next slot would leave
    // the active one without an update this frame.
    inactive.Play();
    active.Play();
    ASSERT_FALSE(inactive.GetGameObject().IsActive());

    const float dt = Frame(0.02);
    EXPECT_FALSE(inactive.IsListed());
    EXPECT_TRUE(active.IsListed());
    EXPECT_EQ(active.GetState().t, dt);
    EXPECT_EQ(inactive.GetState().t, 0.0f);
}

TEST_F(ParticleSystemTest, RayBudgetIsSharedThenTheLeftoverHandedOut)
{
    EnsureTestManager(kQualitySettings, ClassID_QualitySettings);
    QualitySettings& quality = GetQualitySettings();
    quality.m_QualitySettings[size_t(quality.m_CurrentQuality)].particleRaycastBudget = 10;

    const size_t counts[] = {2, 20, 20};
    std::vector<ParticleSystem*> systems;
    for (size_t count : counts)
    {
        ParticleSystem& system = NewSystem();
        system.GetCollisionModule().SetEnabled(true);
        system.GetCollisionModule().m_Type = kCollisionTypeWorld;
        system.GetCollisionModule().m_Quality = 1;
        system.GetParticles().array_resize(count);
        system.Play();
        systems.push_back(&system);
    }
    ParticleSystem::AssignRayBudgets();
    // The even share is 10 / 3 = 3 rays. The first system needs 2, the others take 3 each, and the
    // 2 rays left over go to the first system still short: 3 + 2 = 5. The total is again 10.
    EXPECT_EQ(systems[0]->GetRayBudget(), 2);
    EXPECT_EQ(systems[1]->GetRayBudget(), 5);
    EXPECT_EQ(systems[2]->GetRayBudget(), 3);

    // Quality 0 takes a ray per particle outside the budget; plane collision casts none.
    systems[1]->GetCollisionModule().m_Quality = 0;
    systems[2]->GetCollisionModule().m_Type = kCollisionTypePlanes;
    ParticleSystem::AssignRayBudgets();
    EXPECT_EQ(systems[0]->GetRayBudget(), 2);
    EXPECT_EQ(systems[1]->GetRayBudget(), 20);
    EXPECT_EQ(systems[2]->GetRayBudget(), 0);
}

TEST_F(ParticleSystemTest, LowCollisionQualityCastsInOneFrameOfFive)
{
    EnsureTestManager(kQualitySettings, ClassID_QualitySettings);
    QualitySettings& quality = GetQualitySettings();
    quality.m_QualitySettings[size_t(quality.m_CurrentQuality)].particleRaycastBudget = 10;
    ParticleSystem& system = NewSystem();
    system.GetCollisionModule().SetEnabled(true);
    system.GetCollisionModule().m_Type = kCollisionTypeWorld;
    system.GetCollisionModule().m_Quality = 2;
    system.GetParticles().array_resize(4);
    system.Play();
    std::vector<int> castingFrames;
    for (int frame = 0; frame < 15; ++frame)
    {
        ParticleSystem::AssignRayBudgets();
        if (system.GetRayBudget() > 0)
            castingFrames.push_back(frame);
    }
    // Four particles fit well within the budget of 10, so a zero here comes from the frame count
    // and not from a shortage. The cast falls on the last of each five calls, so the first four
    // give none.
    EXPECT_EQ(castingFrames, (std::vector<int>{4, 9, 14}));
}

TEST_F(ParticleSystemTest, DistanceEmissionGoesOnAfterStopEmitting)
{
    ParticleSystem& system = NewSystem();
    system.GetEmissionModule().m_EmissionData.type = kEmissionTypeDistance;
    system.GetEmissionModule().m_EmissionData.rate = ConstantCurve(2.0f);
    system.Play();
    system.Stop();
    size_t previous = 0;
    for (int frame = 1; frame <= 5; ++frame)
    {
        // One unit of travel per frame at two particles per unit adds two each time, so five
        // frames give ten even though Stop came before the first of them.
        MoveTo(system, Vector3f(float(frame), 0.0f, 0.0f));
        Frame(0.02);
        EXPECT_GT(system.GetParticleCount(), previous) << frame;
        previous = system.GetParticleCount();
    }
    EXPECT_EQ(previous, 10u) << "two per unit travelled";

    // At rest, or in local space, the emitter has no velocity and nothing is emitted.
    Frame(0.02);
    EXPECT_EQ(system.GetParticleCount(), previous);
    system.GetReadOnlyState().useLocalSpace = true;
    // The jump from 5 to 9 would emit eight particles in world space, so an unchanged count can
    // only come from the switch to local space.
    MoveTo(system, Vector3f(9.0f, 0.0f, 0.0f));
    Frame(0.02);
    EXPECT_EQ(system.GetParticleCount(), previous);
}

TEST_F(ParticleSystemTest, ParticleLimitDropsEmissionWhileTheCarryAdvances)
{
    ParticleSystem& system = NewSystem();
    system.GetInitialModule().m_MaxNumParticles = 3;
    // A long lifetime keeps the three particles alive, so no room is freed during the ten steps.
    system.GetInitialModule().m_StartLifetime = ConstantCurve(100.0f);
    system.GetEmissionModule().m_EmissionData.rate = ConstantCurve(2.0f);
    system.Play();
    ParticleSystem::Update0(system, system.GetReadOnlyState(), system.GetState(), 0.25f, false);
    ParticleSystemState& state = system.GetState();
    // Steps of 0.25 s at 2 a second: half a particle each, the carry alternating 0.5 and 0.
    std::vector<float> carries;
    for (int i = 0; i < 10; ++i)
    {
        // Update1Incremental spends time already in the accumulator, so each pass puts in exactly
        // one step. Steps of 0.25 s are exact in binary, which allows the carries to be compared
        // without a tolerance.
        state.accumulatedDt += 0.25f;
        ParticleSystem::Update1Incremental(system, system.GetReadOnlyState(), state, system.GetParticles(), 0, 0.25f, false);
        carries.push_back(state.emissionState.toEmitAccumulator);
    }
    EXPECT_EQ(system.GetParticleCount(), 3u);
    // Five particles fall due and three fit. The carry still drops to 0 at each whole particle, so
    // refused ones are not saved up to burst out when room appears.
    EXPECT_EQ(carries, (std::vector<float>{0.5f, 0.0f, 0.5f, 0.0f, 0.5f, 0.0f, 0.5f, 0.0f, 0.5f, 0.0f}));
}

TEST_F(ParticleSystemTest, PlayerLoopRunsTheUpdateBetweenAnimationAndRenderers)
{
    // The callbacks capture nothing, so what they share with the test has to be static. For the
    // same reason the list is cleared before use, or a repeated run would find the old entries.
    static ParticleSystem* observed;
    static std::vector<std::string> seen;
    ParticleSystem& system = NewSystem();
    system.Play();
    observed = &system;
    seen.clear();
    gPlayerLoopCallbacks[kAnimatorUpdateRetargetIKWrite] = [] {
        seen.push_back(observed->GetState().t == 0.0f ? "animation: not begun" : "animation: begun");
    };
    // SetUp leaves the scheduler without workers, so no worker thread can be using the state or
    // the staging buffer while this callback touches them.
    gPlayerLoopCallbacks[kPhysicsSkinnedClothUpdate] = [] {
        seen.push_back(observed->GetState().t > 0.0f ? "cloth: begun" : "cloth: not begun");
        // Merged by the completion, which must come after this slot.
        AddStagingParticle(*observed);
    };
    // The cloth slot runs only in frames that render.
    m_Clock.Advance(0.02);
    EXPECT_TRUE(PlayerLoop(true, true));
    // The callback table is global and outlives the test. Left in place, the callbacks would run
    // in later tests and use a system that is gone.
    gPlayerLoopCallbacks[kAnimatorUpdateRetargetIKWrite] = nullptr;
    gPlayerLoopCallbacks[kPhysicsSkinnedClothUpdate] = nullptr;
    EXPECT_EQ(seen, (std::vector<std::string>{"animation: not begun", "cloth: begun"}));
    EXPECT_EQ(system.GetParticleCount(), 1u);
    EXPECT_EQ(system.GetStagingParticles().array_size(), 0u);
}
} // namespace
