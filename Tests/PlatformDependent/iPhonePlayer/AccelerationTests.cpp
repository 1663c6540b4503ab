/*
 * Checks how accelerometer samples from a second thread are collected for the main thread.
 * InputProcess starts a new event frame, but the old samples stay until the next one arrives and
 * replaces the list. Time differences are taken from the previous sample, across frames and
 * resets.
 */
#include <gtest/gtest.h>

#include <thread>

#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "Tests/PlatformDependent/iPhonePlayer/PlatformInputFixture.h"

namespace
{
class Acceleration : public PlatformInputFixture
{
protected:
    // Samples from a second thread, as the shell's motion queue delivers them.
    static void FromMotionThread(std::initializer_list<double> times)
    {
        // Gives the thread its own copy of the times. The time is also used as z, so a test can
        // tell which sample it got.
        std::vector<double> t(times);
        std::thread motion([t] {
            for (double time : t)
                iphone::OnDidAccelerate(Vector3f(0.0f, -1.0f, static_cast<float>(time)), time);
        });
        // Joining makes the samples visible to the test and keeps their order fixed.
        motion.join();
    }
};

TEST_F(Acceleration, SamplesOfOneEventFrameAreKeptTheFirstOfANewFrameStartsAgain)
{
    FromMotionThread({10.0, 10.25, 10.5});
    std::vector<::Acceleration> samples = iphone::GetAccelerations();
    ASSERT_EQ(samples.size(), 3u);
    EXPECT_EQ(samples[0].deltaTime, 0.0f) << "the first sample after start";
    EXPECT_FLOAT_EQ(samples[1].deltaTime, 0.25f);
    EXPECT_FLOAT_EQ(samples[2].acc.z, 10.5f);

    InputProcess();
    FromMotionThread({10.75});
    samples = iphone::GetAccelerations();
    ASSERT_EQ(samples.size(), 1u) << "the first sample of a new event frame leaves a list of one";
    EXPECT_FLOAT_EQ(samples[0].deltaTime, 0.25f);

    iphone::ResetAccelerations();
    EXPECT_TRUE(iphone::GetAccelerations().empty());
    EXPECT_EQ(iphone::GetLastAcceleration().y, 0.0f);
    FromMotionThread({11.0});
    samples = iphone::GetAccelerations();
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_FLOAT_EQ(samples[0].deltaTime, 0.25f) << "a reset keeps the last time stamp";
}

// InputProcess and the reads run against the writer without any locking here, so iphone:: has to
// do its own. No reset happens, so the list cannot be empty at the end.
TEST_F(Acceleration, SamplesArriveWhileTheMainThreadStepsFrames)
{
    std::thread motion([] {
        for (int i = 1; i <= 2000; ++i)
            iphone::OnDidAccelerate(Vector3f(0.0f, 0.0f, 1.0f), 100.0 + i * 0.01);
    });
    for (int frame = 0; frame < 200; ++frame)
    {
        InputProcess();
        const std::vector<::Acceleration> samples = iphone::GetAccelerations();
        for (const ::Acceleration& s : samples)
            EXPECT_GE(s.deltaTime, 0.0f);
    }
    motion.join();
    EXPECT_FALSE(iphone::GetAccelerations().empty());
}
} // namespace
