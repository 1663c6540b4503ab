// The player's options for repeatable runs, applied: the script generator's state, the game clock
// and the refresh clock, and the captures queued through the host's frame hook.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/Native/ScriptingRandom.h"
#include "Classes/QuarnPlayer/PlayerRunOptions.h"
#include "Platform/UIKit/ApplicationMain.h"
#include "Platform/UIKit/DisplayLink.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Utilities/SystemInfo.h"

namespace
{
PlayerRunOptions Take(std::vector<std::string> args)
{
    args.insert(args.begin(), "player");
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    int argc = int(args.size());
    PlayerRunOptions options;
    std::string error;
    EXPECT_TRUE(TakePlayerRunOptions(argc, argv.data(), options, error)) << error;
    // Only the host's own options are left.
    EXPECT_EQ(argc, 3);
    EXPECT_STREQ(argv[1], "--frames");
    EXPECT_EQ(argv[3], nullptr);
    return options;
}

TEST(PlayerRunOptions, TheSeedRestartsTheScriptGeneratorAsItsStartUpRuleSeedsIt)
{
    PlayerRunOptions options = Take({"--seed", "7", "--frames", "9"});
    EXPECT_EQ(options.analyticsHost, "") << "the build's hosts unless one is given";
    ScriptingRand expected;
    expected.SetSeed(7);
    GetScriptingRand().Get(); // whatever the calendar seed gave, the option starts over
    UIHostOptions host;
    ApplyPlayerRunOptions(options, host);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(GetScriptingRand().Get(), expected.Get()) << i;
    EXPECT_FALSE(host.frameStart) << "no hook without a frame time or captures";
}

TEST(PlayerRunOptions, AFixedFrameTimeDrivesTheGameClockAndTheRefreshClockNeverWaits)
{
    PlayerRunOptions options = Take({"--frame-time", "0.025", "--capture", "4,2,4", "--analytics-host", "127.0.0.1:8080", "--frames", "9"});
    EXPECT_EQ(options.captureFrames, (std::vector<int>{2, 4}));
    EXPECT_EQ(options.analyticsHost, "127.0.0.1:8080");
    UIHostOptions host;
    ApplyPlayerRunOptions(options, host);
    ASSERT_TRUE(host.frameStart);
    EXPECT_EQ(GetTimeSinceStartup(), 0.0);
    // The game clock follows the frame index; the first capture is queued in its own frame (the
    // process test reads the files back).
    for (int frame : {0, 1, 2})
    {
        host.frameStart(frame);
        EXPECT_EQ(GetTimeSinceStartup(), frame * 0.025) << frame;
        EXPECT_EQ(IsScreenshotQueued(), frame == 2) << frame;
    }
    const RefreshClock& clock = GetRefreshClock();
    const uint64_t start = clock.now();
    clock.sleepUntil(start + 10 * kRefreshPeriodNs);
    EXPECT_EQ(clock.now(), start + 10 * kRefreshPeriodNs);
    SetRefreshClock(nullptr);
    SetTimeSinceStartupSource(nullptr);
}

// A wall clock the test moves: waits are recorded and end at once.
uint64_t s_WallNow = 0;
std::vector<uint64_t> s_WallWaits;
uint64_t WallNow()
{
    return s_WallNow;
}
void WallSleepUntil(uint64_t ns)
{
    s_WallWaits.push_back(ns);
    s_WallNow = std::max(s_WallNow, ns);
}

// Paced, each frame waits once, for its own frame time after the first frame's start, however many
// refreshes a frame takes (the display link's interval); a late frame does not move the deadlines of
// those after it. The refresh clock itself never waits.
TEST(PlayerRunOptions, PacedFramesStartTheirFrameTimeApartOnTheWallClock)
{
    const RefreshClock wall = {&WallNow, &WallSleepUntil};
    SetRefreshClock(&wall);
    s_WallNow = 1000;
    s_WallWaits.clear();
    PlayerRunOptions options = Take({"--frame-time", "0.025", "--paced", "--frames", "9"});
    EXPECT_TRUE(options.paced);
    UIHostOptions host;
    ApplyPlayerRunOptions(options, host);
    ASSERT_TRUE(host.frameStart);
    for (int frame : {0, 0, 1, 1, 2})
        host.frameStart(frame);
    s_WallNow += 200000000; // frame 2 takes 0.2 s
    for (int frame : {3, 4, 12})
        host.frameStart(frame);
    EXPECT_EQ(s_WallWaits, (std::vector<uint64_t>{1000, 1000 + 25000000, 1000 + 50000000, 1000 + 75000000, 1000 + 100000000, 1000 + 300000000}));
    EXPECT_EQ(GetTimeSinceStartup(), 12 * 0.025);
    const RefreshClock& refresh = GetRefreshClock();
    const size_t waits = s_WallWaits.size();
    refresh.sleepUntil(refresh.now() + 10 * kRefreshPeriodNs);
    EXPECT_EQ(s_WallWaits.size(), waits);
    SetRefreshClock(nullptr);
    SetTimeSinceStartupSource(nullptr);
}
} // namespace
