/*
 * Advances a hand-driven clock, calls Update and compares the game time with the value worked out
 * for that frame. The fixture resets the shared manager before each of its tests, and since the
 * first two updates after a reset ignore the clock, tests of regular frames pass through
 * SkipStartFrames first. Fixed steps run in a loop on StepFixedTime, which switches the current
 * time to the step's own time until it returns false. The remaining tests cover how settings are
 * refused, clamped, written and read back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Input/TimeManager.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
class TimeManagerTest : public EngineFixture
{
protected:
    // The clock gets its reading before ResetTime, so later frames are measured from 100. The
    // start value is not zero, which lets the tests that expect time 0 after a reset show that
    // game time does not take over the clock's reading.
    void SetUp() override
    {
        EngineFixture::SetUp();
        m_Clock.Set(100.0);
        EnsureTestTimeManager();
        m_Time = &GetTimeManager();
        m_Time->ResetTime();
    }

    // The frame after a reset keeps the time and the next one adds 0.02 × scale; afterwards
    // updates are regular.
    void SkipStartFrames()
    {
        m_Time->Update();
        m_Time->Update();
    }

    // Makes a second manager beside the one in m_Time, for tests that load settings. The caller
    // owns it and must pass it to DestroySingleObject.
    TimeManager* NewManager()
    {
        return static_cast<TimeManager*>(Object::Produce(ClassID_TimeManager, 0, kMemBaseObject, kObjectCreateLocked));
    }

    ManualClock m_Clock;
    TimeManager* m_Time = nullptr;
};

// One Update: how far the clock moves before it, in seconds, and the scaled results expected after
// it.
struct Frame
{
    double clockAdvance;
    float deltaTime;
    float invDeltaTime;
};

// The frames run in order without a reset between them, so a later frame also shows what the
// earlier one left behind.
struct RegularUpdateCase
{
    const char* name;
    float timeScale;
    std::vector<Frame> frames;
};

TEST_F(TimeManagerTest, RegularUpdatesFollowTheClockWithinTheLimits)
{
    const float third = 1.0F / 3.0F;
    // The limits apply to the elapsed time first and the scale multiplies the result: a 2 s stall
    // at scale 2 gives 2 × 1/3, not 1/3. At the lower end 0.000005 s, and even no elapsed time, is
    // raised to 0.00001, where the inverse is 1.
    const RegularUpdateCase cases[] = {
        {"clock time at scale 1", 1.0F, {{0.016, 0.016F, 1.0F / 0.016F}, {0.02, 0.02F, 50.0F}}},
        // A stall is clamped to the maximum allowed timestep; the next frame uses its real elapsed time.
        {"2 s stall", 1.0F, {{2.0, third, 1.0F / third}, {0.02, 0.02F, 50.0F}}},
        {"stall at scale 2", 2.0F, {{2.0, 2.0F * third, 1.0F / (2.0F * third)}}},
        {"scale 2 at 20 ms", 2.0F, {{0.02, 0.04F, 25.0F}, {0.02, 0.04F, 25.0F}}},
        // Game time stands still; the inverse is 1, not a division by zero.
        {"scale 0", 0.0F, {{0.02, 0.0F, 1.0F}, {0.5, 0.0F, 1.0F}}},
        {"under 10 microseconds", 1.0F, {{0.000005, 0.00001F, 1.0F}, {0.0, 0.00001F, 1.0F}}},
    };
    for (const RegularUpdateCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Time->SetTimeScale(c.timeScale);
        // The scale must be set before the start frames run, because the second of them adds 0.02
        // × scale.
        m_Time->ResetTime();
        SkipStartFrames();
        for (const Frame& frame : c.frames)
        {
            const double before = m_Time->GetCurTime();
            const double unscaledBefore = m_Time->GetUnscaledTime();
            m_Clock.Advance(frame.clockAdvance);
            m_Time->Update();
            EXPECT_NEAR(m_Time->GetDeltaTime(), frame.deltaTime, 1e-6);
            // The expected inverses run from 1 to 62.5, so the tolerance grows with the value.
            EXPECT_NEAR(m_Time->GetInvDeltaTime(), frame.invDeltaTime, frame.invDeltaTime * 1e-5);
            EXPECT_NEAR(m_Time->GetCurTime() - before, frame.deltaTime, 1e-6);
            // The unscaled time runs with the clock whatever the scale and the clamps do.
            EXPECT_NEAR(m_Time->GetUnscaledDeltaTime(), frame.clockAdvance, 1e-9);
            EXPECT_NEAR(m_Time->GetUnscaledTime() - unscaledBefore, frame.clockAdvance, 1e-9);
        }
    }
}

// The comparison is exact: the step is the float 0.33333334 widened to double. A third computed in
// double would differ in about the eighth digit and fail here.
TEST_F(TimeManagerTest, AStallAdvancesByExactlyTheFloatMaximum)
{
    SkipStartFrames();
    const double before = m_Time->GetCurTime();
    m_Clock.Advance(2.0);
    m_Time->Update();
    EXPECT_EQ(m_Time->GetCurTime(), before + double(0.33333334F));
}

// A scaled step is a float product (the elapsed time narrowed first) added to the double time: at
// scale 3 it differs from the double product in the eighth digit.
TEST_F(TimeManagerTest, ScaledStepsAreFloatProducts)
{
    // One case for each path of a regular update, all at scale 3: 0.1 passes unchanged, 2.0 is cut
    // to the maximum and 0.000005 is raised to the minimum.
    const struct
    {
        double clockAdvance;
        float step;
    } cases[] = {{0.1, 0.1F * 3.0F}, {2.0, 0.33333334F * 3.0F}, {0.000005, 0.00001F * 3.0F}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.clockAdvance);
        m_Time->SetTimeScale(3.0F);
        m_Time->ResetTime();
        SkipStartFrames();
        const double before = m_Time->GetCurTime();
        m_Clock.Advance(c.clockAdvance);
        m_Time->Update();
        EXPECT_EQ(m_Time->GetCurTime(), before + double(c.step));
    }
}

// At scale 0.5 the current time reads 0, then 0.01, then 0.025. The clock moves a full second
// before each of the first two updates, so these values also show that neither of them uses
// elapsed time.
TEST_F(TimeManagerTest, AfterAResetWhilePlayingTimeStandsThenStepsThenRuns)
{
    for (float scale : {1.0F, 0.5F})
    {
        SCOPED_TRACE(scale);
        m_Time->SetTimeScale(scale);
        m_Time->ResetTime();
        EXPECT_EQ(m_Time->GetFrameCount(), 0);
        m_Clock.Advance(1.0);
        m_Time->Update();
        EXPECT_EQ(m_Time->GetCurTime(), 0.0);
        // The delta reads one fixed step although the current time did not move in this frame.
        EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02F);
        EXPECT_FLOAT_EQ(m_Time->GetInvDeltaTime(), 50.0F);
        EXPECT_EQ(m_Time->GetFrameCount(), 1);

        m_Clock.Advance(1.0);
        m_Time->Update();
        EXPECT_EQ(m_Time->GetCurTime(), double(0.02F * scale));
        EXPECT_EQ(m_Time->GetFrameCount(), 2);

        m_Clock.Advance(0.03);
        m_Time->Update();
        EXPECT_NEAR(m_Time->GetCurTime(), 0.02 * scale + 0.03 * scale, 1e-6);
        EXPECT_EQ(m_Time->GetRenderFrameCount(), 3);
    }
}

TEST_F(TimeManagerTest, PauseAndLevelLoadPutOneFixedStepIntoTheTimeLine)
{
    SkipStartFrames();
    m_Clock.Advance(0.1);
    m_Time->Update();
    const double atPause = m_Time->GetCurTime();
    m_Time->SetPause(true);
    m_Clock.Advance(30.0);
    m_Time->Update();
    // The 30 s spent paused add neither 30 nor the clamped 0.333, just the one step of 0.02.
    EXPECT_NEAR(m_Time->GetCurTime() - atPause, 0.02, 1e-6);

    // Two level loads in a row: the offset is that of the second.
    m_Clock.Advance(0.1);
    m_Time->Update();
    m_Time->DidFinishLoadingLevel();
    // Moving the time on by 1 s sets the two loads apart: had the offset of the first been kept,
    // the time since the load would read 1 instead of 0.
    m_Time->SetTime(m_Time->GetCurTime() + 1.0);
    m_Time->DidFinishLoadingLevel();
    EXPECT_EQ(m_Time->GetTimeSinceLevelLoad(), 0.0);
    const double atLoad = m_Time->GetCurTime();
    m_Clock.Advance(5.0);
    m_Time->Update();
    // The first update after a load holds the time, so the 5 s the clock moved are dropped; the
    // second adds 0.02.
    EXPECT_EQ(m_Time->GetCurTime(), atLoad);
    m_Time->Update();
    EXPECT_NEAR(m_Time->GetTimeSinceLevelLoad(), 0.02, 1e-6);
}

TEST_F(TimeManagerTest, FixedStepsCatchUpWithTheFrameTime)
{
    // With a step of 0.02 the fixed time visits 0, 0.02 and 0.04; the next, 0.06, would pass 0.05,
    // so the loop ends. Going on to 0.09 adds 0.06 and 0.08, two steps.
    m_Time->SetTime(0.05);
    std::vector<double> stepTimes;
    while (m_Time->StepFixedTime())
    {
        // Ends the test if StepFixedTime keeps returning true.
        ASSERT_LT(stepTimes.size(), 10u);
        EXPECT_TRUE(m_Time->IsUsingFixedTimeStep());
        EXPECT_FLOAT_EQ(m_Time->GetDeltaTime(), 0.02F);
        stepTimes.push_back(m_Time->GetCurTime());
    }
    ASSERT_EQ(stepTimes.size(), 3u);
    EXPECT_EQ(stepTimes[0], 0.0);
    EXPECT_NEAR(stepTimes[1], 0.02, 1e-7);
    EXPECT_NEAR(stepTimes[2], 0.04, 1e-7);
    // The loop leaves the frame record active.
    EXPECT_FALSE(m_Time->IsUsingFixedTimeStep());
    EXPECT_EQ(m_Time->GetCurTime(), 0.05);

    m_Time->SetTime(0.09);
    int steps = 0;
    while (m_Time->StepFixedTime() && steps < 10)
        ++steps;
    EXPECT_EQ(steps, 2);
    EXPECT_NEAR(m_Time->GetFixedTime(), 0.08, 1e-7);
}

TEST_F(TimeManagerTest, TimeScaleOutsideZeroToHundredIsRefusedWithAnError)
{
    struct Case
    {
        float scale;
        bool accepted;
    };
    // Both bounds are accepted. NaN compares false with everything, so a check that only asks for
    // values below 0 or above 100 would let it through.
    const Case cases[] = {{100.0F, true}, {0.0F, true}, {0.25F, true}, {100.5F, false}, {-1.0F, false},
                          {std::numeric_limits<float>::quiet_NaN(), false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.scale);
        // Starts each case from 0.5, a value that is not in the table, so a refused call is
        // recognised by 0.5 still being there. The capture opens after this call and sees only the
        // one under test.
        m_Time->SetTimeScale(0.5F);
        LogCapture log;
        m_Time->SetTimeScale(c.scale);
        if (c.accepted)
        {
            EXPECT_EQ(m_Time->GetTimeScale(), c.scale);
            EXPECT_EQ(log.EntryCount(), 0u);
        }
        else
        {
            EXPECT_EQ(m_Time->GetTimeScale(), 0.5F);
            ASSERT_EQ(log.EntryCount(), 1u);
            EXPECT_EQ(log.Entries()[0].message, "Time.timeScale is out of range. Needs to be between 0 and 100.");
            EXPECT_EQ(log.Entries()[0].type, LogType_Error);
        }
    }
}

TEST_F(TimeManagerTest, ConsistencyClampsTheSteps)
{
    struct Case
    {
        float fixedStep, maxStep;
        float expectedFixed, expectedMax;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The fixed step is brought into 0.0001 to 10 first, then the maximum is raised to at least
    // that step: 20 becomes 10 and pulls the maximum from 0.3 up to 10.
    const Case cases[] = {
        {0.0F, 0.3F, 0.0001F, 0.3F},
        {20.0F, 0.3F, 10.0F, 10.0F},
        {0.02F, 0.01F, 0.02F, 0.02F},
        {0.02F, 0.5F, 0.02F, 0.5F},
        // Damaged settings must not stall the fixed-step loop.
        {nan, nan, 0.0001F, 0.0001F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fixedStep);
        m_Time->SetFixedDeltaTime(c.fixedStep);
        m_Time->SetMaximumTimestep(c.maxStep);
        m_Time->CheckConsistency();
        EXPECT_EQ(m_Time->GetFixedDeltaTime(), c.expectedFixed);
        EXPECT_EQ(m_Time->GetMaximumTimestep(), c.expectedMax);
    }
}

TEST_F(TimeManagerTest, SettingsAreTwelveBytesThatRoundTrip)
{
    m_Time->SetFixedDeltaTime(0.01F);
    m_Time->SetMaximumTimestep(0.25F);
    m_Time->SetTimeScale(0.5F);
    const dynamic_array<uint8_t> written = WrittenBytes(*m_Time);
    StoredBytes stored;
    // The order of the three floats is the stored layout: fixed step, maximum step, time scale.
    // Changing it would make existing settings read into the wrong fields.
    const dynamic_array<uint8_t>& expected = stored.Float(0.01F).Float(0.25F).Float(0.5F).Bytes();
    ASSERT_EQ(std::vector<uint8_t>(written.begin(), written.end()), std::vector<uint8_t>(expected.begin(), expected.end()));

    TimeManager* loaded = NewManager();
    ReadObjectFromVector(loaded, written);
    loaded->AwakeFromLoad(kDidLoadFromDisk);
    EXPECT_EQ(loaded->GetFixedDeltaTime(), 0.01F);
    EXPECT_EQ(loaded->GetMaximumTimestep(), 0.25F);
    EXPECT_EQ(loaded->GetTimeScale(), 0.5F);
    EXPECT_FLOAT_EQ(1.0F / loaded->GetFixedDeltaTime(), 100.0F);
    DestroySingleObject(loaded);
}

TEST_F(TimeManagerTest, StoredZeroOrNaNTimestepStillEndsTheFixedStepLoop)
{
    for (float stored : {0.0F, std::numeric_limits<float>::quiet_NaN()})
    {
        SCOPED_TRACE(stored);
        TimeManager* loaded = NewManager();
        ReadObjectFromVector(loaded, StoredBytes().Float(stored).Float(0.3F).Float(1.0F).Bytes());
        loaded->AwakeFromLoad(kDidLoadFromDisk);
        // With a step of 0 the fixed time would never pass 0.001. At the floor of 0.0001 it takes
        // about eleven steps, far below the cap of 1000.
        loaded->SetTime(0.001);
        int steps = 0;
        while (loaded->StepFixedTime() && steps < 1000)
            ++steps;
        EXPECT_LT(steps, 1000);
        DestroySingleObject(loaded);
    }
}

// The bound itself counts as too short, which is why frames raised to 0.00001 at scale 1 report an
// inverse of 1. Negative input gives 1 as well.
TEST(CalcInvDeltaTime, IsOneAtOrBelowTenMicroseconds)
{
    EXPECT_EQ(CalcInvDeltaTime(0.0F), 1.0F);
    EXPECT_EQ(CalcInvDeltaTime(0.00001F), 1.0F);
    EXPECT_EQ(CalcInvDeltaTime(-0.5F), 1.0F);
    EXPECT_FLOAT_EQ(CalcInvDeltaTime(0.02F), 50.0F);
}
} // namespace
