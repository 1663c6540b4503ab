#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/QuarnAppController.h"
#include "Classes/SystemVersion.h"
#include "Platform/UIKit/Backend.h"
#include "Platform/UIKit/Bundle.h"
#include "Platform/UIKit/DisplayLink.h"
#include "Platform/UIKit/MainQueue.h"
#include "Tests/Classes/ShellFixture.h"
#include "Tests/Support/RecordingEngine.h"

namespace
{
using QuarnTest::Engine;

// The delegate's own launch over real OpenGL ES contexts and the recording engine; frames come
// from manual display-link refreshes, each followed by one main-queue pass.
class AppLaunch : public QuarnTest::ShellFixture
{
protected:
    void TearDown() override
    {
        ResetDisplayLinks();
        while (RunMainQueueOnce() > 0)
        {
        }
        app._displayLink.reset();
        ShellFixture::TearDown();
    }

    void LaunchApp()
    {
        SetDeviceProfile(profile);
        QuarnInitSystemVersionFlags();
        SetAppController(&app);
        NSBundle::MainBundle().SetBundlePath("/app");
        ASSERT_TRUE(app.ApplicationDidFinishLaunching());
        api = QuarnSelectedRenderingAPI();
    }

    // Activation, then the scheduled start on the next main-queue pass.
    void LaunchAndStart()
    {
        LaunchApp();
        app.ApplicationDidBecomeActive();
        RunMainQueueOnce();
    }

    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            RefreshDisplayLinks();
            RunMainQueueOnce();
        }
    }

    std::vector<std::string> TakeCalls(const std::vector<std::string>& keep)
    {
        std::vector<std::string> kept;
        for (const std::string& call : Engine().calls)
            for (const std::string& prefix : keep)
                if (call.rfind(prefix, 0) == 0)
                    kept.push_back(call);
        Engine().calls.clear();
        return kept;
    }
};

TEST_F(AppLaunch, StartsOnTheFirstActivationOnceThenFramesFollowTheDisplayLink)
{
    LaunchApp();
    EXPECT_EQ(TakeCalls({"InitApplication"}), std::vector<std::string>{"InitApplicationNoGraphics(/app)"});
    EXPECT_EQ(api, apiOpenGLES3);
    EXPECT_NE(QuarnGetDataContextEAGL(), nullptr);
    EXPECT_FALSE(_quarnAppReady);

    // Two activations before the start schedule it once; it runs after the activation returned.
    app.ApplicationDidBecomeActive();
    app.ApplicationDidBecomeActive();
    EXPECT_TRUE(Engine().calls.empty());
    EXPECT_EQ(RunMainQueueOnce(), 1);
    EXPECT_EQ(TakeCalls({"InitApplication", "LoadApplication", "SetPlayerFocus", "Pause", "PlayerLoop"}),
              (std::vector<std::string>{"InitApplicationGraphics", "LoadApplication", "PlayerLoop", "PlayerLoop", "SetPlayerFocus(1)"}));
    EXPECT_TRUE(_quarnAppReady);
    ASSERT_NE(app._displayLink, nullptr);
    EXPECT_EQ(app._displayLink->FrameInterval(), 2);

    // A firing pauses the link until its queued frame ran: a second refresh queues nothing.
    RefreshDisplayLinks();
    RefreshDisplayLinks();
    EXPECT_TRUE(app._displayLink->IsPaused());
    RefreshDisplayLinks();
    RefreshDisplayLinks();
    EXPECT_EQ(PendingMainQueueBlocks(), 1);
    RunMainQueueOnce();
    EXPECT_FALSE(app._displayLink->IsPaused());
    EXPECT_EQ(Engine().Count("PlayerLoop"), 1);
    EXPECT_EQ(Engine().Count("InputProcess"), 1);

    // Become active without a resign does not unpause.
    Engine().calls.clear();
    app.ApplicationDidBecomeActive();
    EXPECT_EQ(TakeCalls({"Pause", "SetPlayerFocus"}), std::vector<std::string>{"SetPlayerFocus(1)"});
    // A window's keys reach the engine by name (the recorder answers key 0 for its first name).
    Engine().keyNames = {"unknown"};
    ASSERT_NE(GetKeyEventSink(), nullptr);
    GetKeyEventSink()("space", true);
    GetKeyEventSink()("space", false);
    EXPECT_EQ(Engine().input, (std::vector<std::string>{"Key(space, 1)", "Key(space, 0)"}));

    app.ApplicationWillTerminate();
    EXPECT_EQ(TakeCalls({"Cleanup"}), std::vector<std::string>{"Cleanup"});
}

TEST_F(AppLaunch, TheTargetFrameRateSetsTheFrameIntervalAtCreationAndOnChange)
{
    struct Case
    {
        int fps, frames;
    } const cases[] = {{-1, 60}, {60, 120}, {20, 40}};
    SetAppController(&app);
    for (const Case& c : cases)
    {
        Engine().targetFrameRate = c.fps;
        app.CreateDisplayLink();
        Engine().calls.clear();
        Tick(120);
        EXPECT_EQ(Engine().Count("PlayerLoop"), c.frames) << c.fps << " fps";
        app._displayLink->Invalidate();
    }

    app.CreateDisplayLink();
    struct Change
    {
        int fps, interval;
    } const changes[] = {{0, 1}, {-1, 1}, {30, 2}, {45, 1}, {20, 3}, {120, 1}};
    for (const Change& c : changes)
    {
        FramerateChange_QuarnCallback(c.fps);
        EXPECT_EQ(app._displayLink->FrameInterval(), c.interval) << c.fps;
    }
}

TEST_F(AppLaunch, ResignPausesDrawsOneFrameAndSkipsFramesUntilActiveAgain)
{
    LaunchAndStart();
    Engine().calls.clear();
    app.ApplicationWillResignActive();
    EXPECT_EQ(TakeCalls({"SetPlayerFocus", "Pause", "StopVideo", "ForcedPlayerLoop", "PlayerLoop"}),
              (std::vector<std::string>{"SetPlayerFocus(0)", "Pause(1)", "StopVideoIfPlaying", "ForcedPlayerLoop"}));
    EXPECT_EQ(QuarnIsPaused(), 1);
    Tick(20);
    EXPECT_EQ(Engine().Count("PlayerLoop"), 0);
    EXPECT_FALSE(app._displayLink->IsPaused());

    app.ApplicationDidBecomeActive();
    EXPECT_EQ(TakeCalls({"Pause", "SetPlayerFocus"}), (std::vector<std::string>{"Pause(0)", "SetPlayerFocus(1)"}));
    Tick(4);
    EXPECT_EQ(Engine().Count("PlayerLoop"), 2);
}

TEST_F(AppLaunch, TheAPIChoiceFollowsWhatThePlayerSettingsAllow)
{
    Engine().targetIOSGraphics = 2;
    LaunchApp();
    EXPECT_EQ(api, apiOpenGLES2);
    EXPECT_EQ(app.RenderingAPI(), apiOpenGLES2);
    EXPECT_TRUE(QuarnTest::Assertions().empty());
    app.SelectRenderingAPI();
    EXPECT_EQ(QuarnTest::Assertions(), std::vector<std::string>{"[QuarnAppController selectRenderingApi] called twice"});
}

using AppLaunchDeathTest = AppLaunch;
TEST_F(AppLaunchDeathTest, NoCreatableAPIEndsTheProcessNamingThatCause)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Engine().targetIOSGraphics = 1;
    EXPECT_EXIT(
        {
            dup2(2, 1);
            LaunchApp();
        },
        ::testing::ExitedWithCode(1), "   no rendering API could be created");
}
} // namespace
