/*
 * Drives the app delegate, `app` from the shared fixture, through launch, activation, resign and
 * termination, and compares the calls recorded by the engine double with the expected order.
 * AppLaunch runs the delegate's own launch, so launch options, graphics target and Metal loader
 * have to be set before LaunchApp. Time moves only by hand: a display-link refresh queues a frame
 * and the next main-queue pass runs it. AppNotifications makes no LaunchApp call; it observes the
 * default centre to see whether a post or the engine call came first. Engine record, observers and
 * Metal loader outlive a single call, so tests clear or restore them.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <map>
#include <string>
#include <vector>
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/Quarn/RenderingMTL.h"
#include "Classes/QuarnAppController.h"
#include "Classes/SystemVersion.h"
#include "Classes/UI/QuarnView.h"
#include "Platform/Metal/Metal.h"
#include "Platform/UIKit/Backend.h"
#include "Platform/UIKit/Bundle.h"
#include "Platform/UIKit/DisplayLink.h"
#include "Platform/UIKit/MainQueue.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Tests/Classes/ShellFixture.h"
#include "Tests/Support/MetalFrameworkStandIn.h"
#include "Tests/Support/RecordingEngine.h"

namespace
{
using QuarnTest::Engine;

// The delegate's own launch over real OpenGL ES contexts and the recording engine; frames come
// from manual display-link refreshes, each followed by one main-queue pass.
class AppLaunch : public QuarnTest::ShellFixture
{
protected:
    // Blocks still queued may touch the delegate's display link, as a frame does when it unpauses
    // it, so the queue is emptied before the link is released.
    void TearDown() override
    {
        ResetDisplayLinks();
        // A block can queue another for a later pass, so one pass is not enough; the loop ends
        // when a pass ran nothing.
        while (RunMainQueueOnce() > 0)
        {
        }
        app._displayLink.reset();
        ShellFixture::TearDown();
    }

    // Profile and version flags come first because the launch selects the rendering API from them.
    // The bundle path reappears in the recorded "InitApplicationNoGraphics(/app)".
    void LaunchApp()
    {
        SetDeviceProfile(profile);
        QuarnInitSystemVersionFlags();
        SetAppController(&app);
        NSBundle::MainBundle().SetBundlePath("/app");
        // A failed ASSERT leaves only this helper, not the calling test: `api` then keeps its
        // earlier value and the test runs on.
        ASSERT_TRUE(app.ApplicationDidFinishLaunching(launchOptions));
        api = QuarnSelectedRenderingAPI();
    }

    // Empty unless a test fills it, which must happen before LaunchApp.
    UIApplicationLaunchOptions launchOptions;

    // Activation, then the scheduled start on the next main-queue pass.
    void LaunchAndStart()
    {
        LaunchApp();
        app.ApplicationDidBecomeActive();
        RunMainQueueOnce();
    }

    // The pass has to follow each refresh, since a firing leaves the link paused until its frame
    // ran. At interval 2, Tick(4) therefore gives two frames.
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            RefreshDisplayLinks();
            RunMainQueueOnce();
        }
    }

    // Returns the recorded calls that start with one of the prefixes, in recorded order. "Pause"
    // keeps "Pause(1)", while "PlayerLoop" does not keep "ForcedPlayerLoop". A call matching two
    // prefixes would be listed twice, so prefixes must not overlap.
    std::vector<std::string> TakeCalls(const std::vector<std::string>& keep)
    {
        std::vector<std::string> kept;
        for (const std::string& call : Engine().calls)
            for (const std::string& prefix : keep)
                if (call.rfind(prefix, 0) == 0)
                    kept.push_back(call);
        // Drops the whole record, also the calls that were filtered out, so a later Count starts
        // from zero.
        Engine().calls.clear();
        return kept;
    }
};

// A launch from a notification hands it to the engine before anything else starts, as if it had
// just arrived; the centre hears nothing of it.
TEST_F(AppLaunch, NotificationsInTheLaunchOptionsReachTheEngineBeforeItStarts)
{
    launchOptions.localNotification.emplace().alertBody = "wake";
    // The number the recorder prints is the count of top-level entries: two here, hence
    // "SendRemoteNotification(2)".
    NSDictionary payload = NSDictionaryNew();
    payload.dictionary.emplace_back("aps", NSDictionaryNew());
    payload.dictionary.emplace_back("level", PlistValue());
    launchOptions.remoteNotification = payload;
    int posted = 0;
    // The observers are in place before the launch, so a post made during it would be counted.
    // They hold a reference to the local `posted` and must be removed before the test returns.
    for (const char* name : {"kQuarnDidReceiveLocalNotification", "kQuarnDidReceiveRemoteNotification"})
        NSNotificationCenter::DefaultCenter().AddObserver(this, name, nullptr, [&posted](const NSNotification&) { ++posted; });
    Engine().calls.clear();
    LaunchApp();
    NSNotificationCenter::DefaultCenter().RemoveObserver(this);

    EXPECT_EQ(TakeCalls({"Send", "InitApplication"}),
              (std::vector<std::string>{"SendLocalNotification(wake)", "SendRemoteNotification(2)", "InitApplicationNoGraphics(/app)"}));
    EXPECT_EQ(posted, 0);
}

// Walks one whole life of the app: launch without graphics, start on activation, frames, a
// repeated activation, keys and termination. The steps build on each other, and TakeCalls between
// them keeps each expectation to its own step.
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
    // The return value is the number of blocks run, so 1 proves that the second activation queued
    // no second start.
    EXPECT_EQ(RunMainQueueOnce(), 1);
    // "Pause" is among the prefixes although none is expected: a pause call during the start would
    // show up and fail the comparison.
    EXPECT_EQ(TakeCalls({"InitApplication", "LoadApplication", "SetPlayerFocus", "Pause", "PlayerLoop"}),
              (std::vector<std::string>{"InitApplicationGraphics", "LoadApplication", "PlayerLoop", "PlayerLoop", "SetPlayerFocus(1)"}));
    EXPECT_TRUE(_quarnAppReady);
    ASSERT_NE(app._displayLink, nullptr);
    // At interval 2 the link fires on every second refresh, which is why the refreshes below come
    // in pairs.
    EXPECT_EQ(app._displayLink->FrameInterval(), 2);

    // A firing pauses the link until its queued frame ran: a second refresh queues nothing.
    RefreshDisplayLinks();
    RefreshDisplayLinks();
    EXPECT_TRUE(app._displayLink->IsPaused());
    // These two refreshes would be another firing if the link were running. It is paused, so the
    // queue still holds one block.
    RefreshDisplayLinks();
    RefreshDisplayLinks();
    EXPECT_EQ(PendingMainQueueBlocks(), 1);
    RunMainQueueOnce();
    EXPECT_FALSE(app._displayLink->IsPaused());
    // The start's own two loops were cleared by TakeCalls, so this counts just the queued frame.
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

// Creation and later change treat -1 differently: at creation it gives one frame per two
// refreshes, on a change it gives interval 1.
TEST_F(AppLaunch, TheTargetFrameRateSetsTheFrameIntervalAtCreationAndOnChange)
{
    struct Case
    {
        // `frames` is what 120 refreshes must produce: 20 fps means every third refresh, so 40
        // frames. A rate of 1000 cannot exceed one frame per refresh and stays at 120.
        int fps, frames;
    } const cases[] = {{-1, 60}, {60, 120}, {20, 40}, {1000, 120}}; // 1000: the game's scene asks for it
    // LaunchApp is not used here, so the delegate is registered by hand; the frame-rate callback
    // below receives only a number.
    SetAppController(&app);
    for (const Case& c : cases)
    {
        // The rate is read when the link is created, so it has to be set first.
        Engine().targetFrameRate = c.fps;
        app.CreateDisplayLink();
        Engine().calls.clear();
        Tick(120);
        EXPECT_EQ(Engine().Count("PlayerLoop"), c.frames) << c.fps << " fps";
        // Without this the old link would go on firing and add its frames to the next case's
        // count.
        app._displayLink->Invalidate();
    }

    app.CreateDisplayLink();
    struct Change
    {
        // The interval is 60 divided by the rate, rounded down and at least 1: 7 gives 8 (8.57),
        // 45 gives 1 (1.33), and 120 would give 0 and is raised to 1.
        int fps, interval;
    } const changes[] = {{0, 1}, {-1, 1}, {1, 60}, {7, 8}, {30, 2}, {45, 1}, {20, 3}, {120, 1}, {1000, 1}};
    for (const Change& c : changes)
    {
        FramerateChange_QuarnCallback(c.fps);
        EXPECT_EQ(app._displayLink->FrameInterval(), c.interval) << c.fps;
    }
}

// The order on resign is part of the check: focus goes first, then the pause, then the video
// stops, and one forced loop draws the last frame.
TEST_F(AppLaunch, ResignPausesDrawsOneFrameAndSkipsFramesUntilActiveAgain)
{
    LaunchAndStart();
    Engine().calls.clear();
    app.ApplicationWillResignActive();
    EXPECT_EQ(TakeCalls({"SetPlayerFocus", "Pause", "StopVideo", "ForcedPlayerLoop", "PlayerLoop"}),
              (std::vector<std::string>{"SetPlayerFocus(0)", "Pause(1)", "StopVideoIfPlaying", "ForcedPlayerLoop"}));
    EXPECT_EQ(QuarnIsPaused(), 1);
    // Twenty refreshes are ten firings at interval 2. Each queued block runs and unpauses the link
    // again but skips the player loop, so frames can resume without a new link.
    Tick(20);
    EXPECT_EQ(Engine().Count("PlayerLoop"), 0);
    EXPECT_FALSE(app._displayLink->IsPaused());

    // Because a resign came before, the pause is lifted this time, and before the focus returns.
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
    // The launch has already made the choice, so this second call must report itself.
    app.SelectRenderingAPI();
    EXPECT_EQ(QuarnTest::Assertions(), std::vector<std::string>{"[QuarnAppController selectRenderingApi] called twice"});
}

// The Metal check loads the framework's bundle and asks it for the system's default device. This
// platform has no such framework, so OpenGL ES is chosen; the stand-in found as the framework gives
// a device, and Metal is chosen where the settings allow it.
TEST_F(AppLaunch, MetalIsChosenOnlyWhereItsCheckFindsTheFrameworksDevice)
{
    // Live Metal objects are compared with this count, so a bundle or device that is not released
    // shows up as a difference.
    const int baseline = MTLStandInLiveObjects();
    EXPECT_FALSE(MetalCheck()) << "no Metal framework here";
    EXPECT_EQ(QuarnGetMetalBundle(), nullptr);
    EXPECT_EQ(QuarnGetMetalDevice(), nullptr);
    // A bundle without the device's function: the bundle is let go again.
    const MetalFrameworkLoader noDevice = {&QuarnTest::StandInMetalBundle, [](const char*) -> void* { return nullptr; }};
    SetMetalFrameworkLoader(&noDevice);
    EXPECT_FALSE(MetalCheck());
    EXPECT_EQ(QuarnGetMetalBundle(), nullptr);
    EXPECT_EQ(MTLStandInLiveObjects(), baseline);

    SetMetalFrameworkLoader(&QuarnTest::kStandInMetalFramework);
    // No launch happens in this test, so profile and version flags are set by hand; the Metal case
    // relies on iOS 8 or newer.
    SetDeviceProfile(profile);
    QuarnInitSystemVersionFlags();
    ASSERT_TRUE(_ios80orNewer);
    const struct
    {
        int targetGraphics;
        int api;
    } cases[] = {{-1, apiMetal}, {3, apiOpenGLES3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.targetGraphics);
        // Forgets the previous selection. Otherwise the second round would raise the "called
        // twice" assertion, and the check for no assertions at the end would fail.
        SetSelectedRenderingAPI(0, nullptr);
        Engine().targetIOSGraphics = c.targetGraphics;
        app.SelectRenderingAPI();
        EXPECT_EQ(app.RenderingAPI(), c.api);
        EXPECT_EQ(QuarnGetMetalDevice() != nullptr, c.api == apiMetal);
        EXPECT_EQ(QuarnGetMetalBundle() != nullptr, c.api == apiMetal);
        ReleaseMetalObjects();
    }
    SetSelectedRenderingAPI(0, nullptr);
    SetMetalFrameworkLoader(nullptr);
    EXPECT_EQ(MTLStandInLiveObjects(), baseline);
    EXPECT_TRUE(QuarnTest::Assertions().empty());
}

// The game view's Metal layer is sized by the view and readable before any surface exists.
TEST_F(AppLaunch, TheMetalGameViewSizesItsDrawablesAndKeepsThemReadable)
{
    SetMetalFrameworkLoader(&QuarnTest::kStandInMetalFramework);
    Engine().targetIOSGraphics = -1;
    LaunchApp();
    ASSERT_EQ(api, apiMetal);
    const auto* layer = dynamic_cast<QuarnMetalLayer*>(app._quarnView->Layer());
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(layer->MetalLayer()->framebufferOnly);
    EXPECT_EQ(layer->MetalLayer()->drawableWidth, 640u);
    EXPECT_EQ(layer->MetalLayer()->drawableHeight, 1136u);
    // Points are scaled by 2 before they become whole pixels: 568.5 gives 1137, whereas dropping
    // the half point first would give 1136.
    app._quarnView->OnUpdateSurfaceSize(CGSize{568.5f, 320});
    EXPECT_EQ(layer->MetalLayer()->drawableWidth, 1137u) << "the pixels reported to the engine";
    EXPECT_EQ(layer->MetalLayer()->drawableHeight, 640u);

    // The displays and the view, whose layer uses the device, go before the Metal objects, and the
    // loader is removed last.
    DisplayManager::Destroy();
    app._quarnView.reset();
    ReleaseMetalObjects();
    SetMetalFrameworkLoader(nullptr);
}

// Under Metal the on-screen buffer is the frame's drawable, so outside a frame it is always missing:
// every rebuild outside a frame makes the system surface and the engine's surfaces again, and one
// inside a frame, with the drawable taken, keeps them.
TEST_F(AppLaunch, AMetalSurfaceRebuildsItsSystemSurfaceWheneverNoDrawableIsHeld)
{
    // Installed by address and local to this test, so it has to be uninstalled before it goes out
    // of scope, yet after the displays are destroyed, whose teardown may still reach it.
    QuarnTest::RecordingMetalEngine metal;
    QuarnTest::SetRecordingMetalEngine(&metal);
    SetMetalFrameworkLoader(&QuarnTest::kStandInMetalFramework);
    Engine().targetIOSGraphics = -1;
    LaunchApp();
    ASSERT_EQ(api, apiMetal);
    DisplayConnection* main = app._mainDisplay;
    // The same parameters serve all three rebuilds, so a difference in the recorded calls can only
    // come from whether a drawable is held.
    RenderingSurfaceParams params;
    params.renderWidth = params.renderHeight = -1;
    params.color32Bit = params.depth24Bit = true;
    main->RecreateSurface(params);
    ASSERT_NE(main->SurfaceMTL(), nullptr);
    const std::vector<std::string> first = metal.calls;
    // With an empty record the comparison below would hold without proving a rebuild.
    ASSERT_FALSE(first.empty());

    metal.calls.clear();
    main->RecreateSurface(params);
    EXPECT_EQ(metal.calls, first) << "the same parameters outside a frame";

    // Begins a frame: the drawable's texture becomes the system colour texture until
    // TeardownRenderingMTL ends the frame.
    PrepareRenderingMTL(main->SurfaceMTL());
    ASSERT_NE(main->SurfaceMTL()->systemColorTexture, nullptr);
    metal.calls.clear();
    main->RecreateSurface(params);
    EXPECT_TRUE(metal.calls.empty()) << "inside a frame the drawable is the system buffer";
    TeardownRenderingMTL(main->SurfaceMTL());

    DisplayManager::Destroy();
    QuarnTest::SetRecordingMetalEngine(nullptr);
    ReleaseMetalObjects();
    SetMetalFrameworkLoader(nullptr);
}

using AppLaunchDeathTest = AppLaunch;
// The DeathTest suffix makes Google Test run this suite ahead of the ordinary ones.
TEST_F(AppLaunchDeathTest, NoCreatableAPIEndsTheProcessNamingThatCause)
{
    // In this style the child process starts the test binary again and runs this test from its
    // beginning, so the target set below holds there too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Engine().targetIOSGraphics = 1;
    // EXPECT_EXIT matches only what the child writes to stderr, so stdout is redirected there
    // first. ExitedWithCode(1) accepts an ordinary exit with status 1, not death by a signal.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            LaunchApp();
        },
        ::testing::ExitedWithCode(1), "   no rendering API could be created");
}
} // namespace

namespace
{
// What the default centre carried for one notification name.
struct Posted
{
    int count = 0;
    // Kept for identity comparison only; neither pointer owns its target.
    const void* object = nullptr;
    const void* userInfo = nullptr;
    // Copied while the post is being delivered, so the test can read the entries after the call
    // returned, whatever became of the original dictionary.
    NSDictionary openURLInfo;
};

class AppNotifications : public QuarnTest::ShellFixture
{
protected:
    // The record is cleared last, so the sizes stored in callsAtPost count from zero.
    void SetUp() override
    {
        ShellFixture::SetUp();
        for (const char* name : {"kQuarnDidReceiveLocalNotification", "kQuarnDidReceiveRemoteNotification",
                                 "kQuarnDidRegisterForRemoteNotificationsWithDeviceToken",
                                 "kQuarnDidFailToRegisterForRemoteNotificationsWithError", "kQuarnOnOpenURL"})
        {
            const std::string key = name;
            NSNotificationCenter::DefaultCenter().AddObserver(this, key, nullptr, [this, key](const NSNotification& n) {
                Posted& p = posted[key];
                ++p.count;
                p.object = n.object;
                p.userInfo = n.userInfo;
                // Engine calls recorded so far show the post came first.
                callsAtPost[key] = Engine().calls.size();
                // What userInfo points to depends on the name: other posts carry a
                // UILocalNotification, NSData or NSError, for which this cast would be invalid.
                if (key == "kQuarnOnOpenURL")
                    p.openURLInfo = *static_cast<const NSDictionary*>(n.userInfo);
            });
        }
        Engine().calls.clear();
    }

    void TearDown() override
    {
        // The observers captured `this` and must be gone before the fixture is destroyed.
        NSNotificationCenter::DefaultCenter().RemoveObserver(this);
        ShellFixture::TearDown();
    }

    std::map<std::string, Posted> posted;
    std::map<std::string, size_t> callsAtPost;
};

TEST_F(AppNotifications, EachIsPostedWithTheDelegateThenHandedToTheEngine)
{
    UILocalNotification local;
    local.alertBody = "wake";
    NSDictionary payload = NSDictionaryNew();
    payload.dictionary.emplace_back("aps", NSDictionaryNew());
    NSData token;
    token.bytes = {1, 2, 3};
    NSError error;
    error.localizedDescription = "offline";

    // The order of these four calls gives callsBefore its values. When the token is posted, two
    // engine calls are on record; had the engine been told first, it would be 3.
    app.ApplicationDidReceiveLocalNotification(local);
    app.ApplicationDidReceiveRemoteNotification(payload);
    app.ApplicationDidRegisterForRemoteNotifications(token);
    app.ApplicationDidFailToRegisterForRemoteNotifications(error);

    const struct
    {
        const char* name;
        const void* userInfo;
        size_t callsBefore;
    } cases[] = {
        {"kQuarnDidReceiveLocalNotification", &local, 0},
        {"kQuarnDidReceiveRemoteNotification", &payload, 1},
        {"kQuarnDidRegisterForRemoteNotificationsWithDeviceToken", &token, 2},
        {"kQuarnDidFailToRegisterForRemoteNotificationsWithError", &error, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(1, posted[c.name].count);
        EXPECT_EQ(&app, posted[c.name].object);
        // Equal addresses mean that observers get the very object passed to the delegate, not a
        // copy.
        EXPECT_EQ(c.userInfo, posted[c.name].userInfo);
        EXPECT_EQ(c.callsBefore, callsAtPost[c.name]);
    }
    EXPECT_EQ((std::vector<std::string>{"SendLocalNotification(wake)", "SendRemoteNotification(1)", "SendDeviceToken(3)",
                                        "SendRemoteNotificationError(offline)"}),
              Engine().calls);
}

TEST_F(AppNotifications, AnOpenedURLIsPostedWithThePresentValuesOnly)
{
    const std::string url = "game://level/2";
    PlistValue annotation;
    annotation.text = "note";

    // The source application is null, so its key must be absent from the dictionary instead of
    // present with an empty value.
    EXPECT_TRUE(app.ApplicationOpenURL(&url, nullptr, &annotation));

    const Posted& p = posted["kQuarnOnOpenURL"];
    EXPECT_EQ(1, p.count);
    EXPECT_EQ(&app, p.object);
    ASSERT_NE(nullptr, p.openURLInfo.Find("url"));
    EXPECT_EQ(url, p.openURLInfo.Find("url")->text);
    EXPECT_EQ(nullptr, p.openURLInfo.Find("sourceApplication"));
    ASSERT_NE(nullptr, p.openURLInfo.Find("annotation"));
    EXPECT_EQ("note", p.openURLInfo.Find("annotation")->text);
    EXPECT_TRUE(Engine().calls.empty()); // the engine is not told
    EXPECT_EQ(30, app.ApplicationSupportedInterfaceOrientations());
}
} // namespace
