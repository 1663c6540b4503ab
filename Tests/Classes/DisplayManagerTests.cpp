/*
 * Checks when the display manager builds, rebuilds and drops the surfaces of the main and an
 * external screen, and what the engine is told. Surfaces() logs the parts that were built and
 * Take() hands over the log and empties it, so each expectation covers only what happened since
 * the previous Take(). Engine() records calls and the display list in the same spirit, and tests
 * clear its calls before the step they examine. External screens come from AttachTV and are
 * removed again in TearDown.
 */
#include <gtest/gtest.h>

#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/RenderingGLES.h"
#include "Classes/UI/QuarnView.h"
#include "Platform/UIKit/NSObject.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Window.h"
#include "Tests/Classes/ShellFixture.h"
#include "Tests/Support/RecordingEngine.h"

namespace
{
using QuarnTest::Engine;
using QuarnTest::Surfaces;

class DisplayManagerTest : public QuarnTest::ShellFixture
{
protected:
    RenderingSurfaceParams Params(int samples, int w, int h, bool color32, bool depth24)
    {
        RenderingSurfaceParams p;
        p.sampleCount = samples;
        p.renderWidth = w;
        p.renderHeight = h;
        p.color32Bit = color32;
        p.depth24Bit = depth24;
        return p;
    }

    // The screen list takes ownership, so the raw pointer is read before the move. It is good only
    // until the screen is detached; after that it is a bare address.
    UIScreen* AttachTV()
    {
        UIScreenDescription tv;
        tv.points = CGSize{1280, 720};
        auto screen = std::make_shared<UIScreen>(tv);
        UIScreen* raw = screen.get();
        UIScreen::Attach(std::move(screen));
        return raw;
    }

    // The screen list is static and outlives a test, so a screen left attached would show up in
    // the next one. The main screen is first and stays.
    void TearDown() override
    {
        while (UIScreen::Screens().size() > 1)
            UIScreen::Detach(UIScreen::Screens().back());
        ShellFixture::TearDown();
    }
};

TEST_F(DisplayManagerTest, RebuildDecisionsFollowWhatChanged)
{
    Launch(3, false);
    struct Case
    {
        const char* what;
        bool msaa;
        RenderingSurfaceParams params;
        CGSize viewSize;
        const char* rebuilt;
    };
    const CGSize portrait{320, 568}, landscape{568, 320};
    // The rows run in order on one surface, and each states what changes from the row before, so
    // they cannot be reordered. For example, the 4 samples asked for without support change
    // nothing, and the same parameters rebuild once support is on.
    const Case cases[] = {
        {"first", false, Params(0, -1, -1, true, true), portrait, "system target depth engine"},
        {"same again", false, Params(0, -1, -1, true, true), portrait, ""},
        {"depth24Bit alone", false, Params(0, -1, -1, true, false), portrait, "depth"},
        {"color32Bit alone", false, Params(0, -1, -1, false, false), portrait, ""},
        {"samples without multisample support", false, Params(4, -1, -1, false, false), portrait, ""},
        {"samples with multisample support", true, Params(4, -1, -1, false, false), portrait, "target depth engine"},
        {"render size", true, Params(4, 320, 480, false, false), portrait, "target depth engine"},
        {"render size kept", true, Params(4, 320, 480, false, false), portrait, ""},
        {"screen size", true, Params(4, 320, 480, false, false), landscape, "system target depth engine"},
        {"back to the screen's size", true, Params(4, 0, 0, false, false), landscape, "target depth engine"},
    };
    for (const Case& c : cases)
    {
        supportsMSAA = c.msaa;
        // The view's size is set first because the surface takes its system size from it: 568x320
        // points at scale 2 give 1136x640 pixels.
        main->View()->SetBounds(CGRect{{0, 0}, c.viewSize});
        main->RecreateSurface(c.params);
        EXPECT_EQ(Surfaces().Take(), c.rebuilt) << c.what;
    }
    // The last row asked for a render size of 0x0, so the target has the screen's full width.
    const QuarnDisplaySurfaceBase* s = main->Surface();
    EXPECT_EQ(s->systemWidth, 1136u);
    EXPECT_EQ(s->systemHeight, 640u);
    EXPECT_EQ(s->targetWidth, 1136u);
    EXPECT_EQ(s->sampleCount, 4);
    supportsMSAA = false;
    main->RecreateSurface(Params(4, 0, 0, false, false));
    EXPECT_EQ(main->Surface()->sampleCount, 0) << "stored as none without multisample support";
}

TEST_F(DisplayManagerTest, ADeviceWithoutExternalScreensHasOnlyTheMainConnection)
{
    Launch(3, false);
    EXPECT_EQ(QuarnDisplayManager_DisplayCount(), 1);
    EXPECT_TRUE(QuarnDisplayManager_DisplayAvailable(UIScreen::MainScreen()));
    EXPECT_EQ(DisplayManager::Instance().MainDisplay()->Screen(), UIScreen::MainScreen());
    EXPECT_EQ(main->ScreenSize(), (CGSize{640, 1136}));
    // The app's launch has already made the manager. The fixture records the failed assertion
    // instead of ending the process, so the test can go on and look at the instance.
    DisplayManager::Initialize();
    EXPECT_EQ(QuarnTest::Assertions(), (std::vector<std::string>{"[DisplayManager Initialize] called after creating handler"}));
    EXPECT_EQ(DisplayManager::Instance().MainDisplay(), main) << "the first instance stays";
    // A programming error: the platform's own handler ends the process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // This stays in force for the rest of the test, so it comes last: from here on a failed
    // assertion would end the test process itself.
    SetPlatformAssertionHandler(nullptr);
    EXPECT_DEATH(DisplayManager::Initialize(), "\\[DisplayManager Initialize\\] called after creating handler");
}

TEST_F(DisplayManagerTest, AnExternalScreenIsBuiltOnFirstQueryAndTakesItsRequestedSizeAfterItsNextPresent)
{
    Launch(3, false);
    InitGraphics();
    // Drops the main screen's entries, so that the next Take() shows the external screen's alone.
    Surfaces().Take();
    UIScreen* tv = AttachTV();
    EXPECT_EQ(Engine().displayList, (std::vector<UIScreen*>{UIScreen::MainScreen(), tv}));
    DisplayConnection* connection = DisplayManager::Instance().Display(tv);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(connection->Window(), nullptr) << "nothing is made before the engine asks";

    int w = 0, h = 0;
    // This looks like a plain query, but it is what creates the window, the view and the surface.
    QuarnDisplayManager_DisplaySystemResolution(tv, &w, &h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    ASSERT_NE(connection->Window(), nullptr);
    EXPECT_FALSE(connection->Window()->IsHidden());
    EXPECT_EQ(connection->Window()->Screen(), tv);
    EXPECT_NE(dynamic_cast<QuarnRenderingView*>(connection->View()), nullptr);
    EXPECT_EQ(Surfaces().Take(), "system target depth engine");
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    QuarnDisplayManager_DisplayRenderingBuffers(tv, &color, &depth);
    EXPECT_EQ(color, connection->Surface()->engineColorBuffer);
    EXPECT_NE(color, nullptr);
    QuarnDisplayManager_DisplayRenderingBuffers(tv, nullptr, &depth); // outputs are optional

    QuarnDisplayManager_SetRenderingResolution(tv, 640, 360);
    EXPECT_EQ(Surfaces().Take(), "") << "applied after the next present";
    EXPECT_EQ(connection->Surface()->targetWidth, 1280u);
    DisplayManager::Instance().Present();
    // "system" is absent because the screen itself kept its size; only the parts that depend on
    // the render size are made again.
    EXPECT_EQ(Surfaces().Take(), "target depth engine");
    EXPECT_EQ(connection->Surface()->targetWidth, 640u);
    EXPECT_EQ(connection->RequestedRenderingSize(), (CGSize{640, 360}));
    EXPECT_FALSE(connection->NeedRecreateSurface());

    // Both values are replaced by the screen's, and the stored request then reads 1280x720, not 0
    // and -5.
    QuarnDisplayManager_SetRenderingResolution(tv, 0, -5);
    DisplayManager::Instance().Present();
    EXPECT_EQ(connection->Surface()->targetWidth, 1280u) << "a size of 0 or less follows the screen";
    EXPECT_EQ(connection->Surface()->targetHeight, 720u);
    EXPECT_EQ(connection->RequestedRenderingSize(), (CGSize{1280, 720}));

    QuarnDisplayManager_SetRenderingResolution(UIScreen::MainScreen(), 320, 480);
    EXPECT_EQ(Engine().calls.back(), "RequestRenderingResolution(320, 480)") << "the main screen's request goes to the engine";
}

TEST_F(DisplayManagerTest, AConnectedScreenIsNeitherActivatedNorGivenADisplayDeviceObject)
{
    Launch(3, false);
    InitGraphics();
    UIScreen* tv = AttachTV();
    Surfaces().Take();
    // Attaching the screen has already called the engine, so its calls are cleared to leave only
    // those that activating would make.
    Engine().calls.clear();
    EXPECT_EQ(QuarnDisplayManager_ActivateDisplay(), 0);
    // Index 0 is covered as well, so not even the main screen has a device object.
    for (unsigned index : {0u, 1u, 2u})
        EXPECT_EQ(QuarnDisplayManager_GetDisplayDeviceAt(index), nullptr) << index;
    EXPECT_EQ(Surfaces().Take(), "") << "activating makes no surface";
    EXPECT_TRUE(Engine().calls.empty());
    EXPECT_EQ(DisplayManager::Instance().Display(tv)->Window(), nullptr);
}

TEST_F(DisplayManagerTest, ADisconnectDisablesTheBuffersFirstAndCallsOnTheGoneScreenAnswerZeros)
{
    Launch(3, false);
    InitGraphics();
    UIScreen* tv = AttachTV();
    int w = 0, h = 0;
    // The query builds the screen's surface, so the disconnect has render buffers to disable.
    QuarnDisplayManager_DisplaySystemResolution(tv, &w, &h);
    Engine().calls.clear();

    UIScreen::Detach(tv); // the screen object is freed here: only its address remains
    // The order matters: the engine has to let go of the buffers before it hears that their screen
    // is gone.
    EXPECT_EQ(Engine().calls, (std::vector<std::string>{"DisableRenderBuffers(color, depth)", "UpdateDisplayList"}));
    EXPECT_EQ(Engine().displayList, (std::vector<UIScreen*>{UIScreen::MainScreen()}));
    EXPECT_EQ(QuarnDisplayManager_DisplayCount(), 1);

    Engine().calls.clear();
    Surfaces().Take();
    // Any value but 0 would do; it shows that the call writes zeros and does not just leave its
    // outputs alone.
    w = h = 7;
    QuarnDisplayManager_DisplaySystemResolution(tv, &w, &h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // A pointer that is not null but never followed, there to show that both outputs are reset to
    // null.
    RenderSurfaceBase* color = reinterpret_cast<RenderSurfaceBase*>(&w);
    RenderSurfaceBase* depth = color;
    QuarnDisplayManager_DisplayRenderingBuffers(tv, &color, &depth);
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(depth, nullptr);
    // The manager may use `tv` only to look up a connection: following it would touch freed
    // memory.
    QuarnDisplayManager_SetRenderingResolution(tv, 10, 10);
    EXPECT_FALSE(QuarnDisplayManager_DisplayAvailable(tv));
    EXPECT_TRUE(Engine().calls.empty());
    EXPECT_EQ(Surfaces().Take(), "");

    // A disconnect for a screen the manager never had is ignored.
    UIScreenDescription other;
    // Never attached, so the notification is posted by hand and no connection matches it.
    UIScreen stray(other);
    NSNotificationCenter::DefaultCenter().Post(UIScreenDidDisconnectNotification, &stray);
    EXPECT_TRUE(Engine().calls.empty());
}
} // namespace
