/*
 * Checks how the screen manager, the rendering-resolution request and the on-screen keyboard
 * behave towards the platform. The screen manager reads the global g_ViewInfo: requests are stored
 * there, and the next view resize turns them to fit and makes them the current size. The
 * resolution request goes to a recording screen manager instead, which keeps the call. The
 * keyboard tests run in a launched shell, where showing the keyboard goes through the main queue.
 */
#include <gtest/gtest.h>

#include <string>

#include "Classes/Keyboard.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Platform/UIKit/MainQueue.h"
#include "PlatformDependent/iPhonePlayer/KeyboardOnScreen.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/ViewInfo.h"
#include "Runtime/Camera/RenderManager.h"
#include "Tests/Classes/ShellFixture.h"
#include "Tests/PlatformDependent/iPhonePlayer/PlatformInputFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/SettingsSeams.h"

namespace
{
class ScreenManagerTest : public ::testing::Test
{
protected:
    // The view info is global, so a size requested in one test would otherwise decide the size in
    // the next.
    void SetUp() override { g_ViewInfo = ViewInfo(); }
    ScreenManagerIPhone screen;
};

// The view's shape wins over the reported orientation. A landscape report for a 640 x 1136 view
// becomes a portrait one, with left giving upside down and right giving upright. The turn always
// goes the same way round, so portrait upside down in a wide view gives landscape right, not left.
// A square view, a matching report and automatic rotation are stored as they come.
TEST_F(ScreenManagerTest, AResizeCorrectsTheOrientationToTheViewsShape)
{
    const struct
    {
        int width, height, reported, stored;
    } cases[] = {
        {640, 1136, kLandscapeLeft, kPortraitUpsideDown},
        {640, 1136, kLandscapeRight, kPortrait},
        {1136, 640, kPortrait, kLandscapeLeft},
        {1136, 640, kPortraitUpsideDown, kLandscapeRight},
        {1136, 640, kLandscapeLeft, kLandscapeLeft},
        {640, 1136, kPortrait, kPortrait},
        {640, 640, kLandscapeRight, kLandscapeRight},
        {640, 1136, kAutoRotation, kAutoRotation},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " reported " + std::to_string(c.reported));
        ViewInfo_OnViewResized(c.width, c.height, c.reported);
        EXPECT_EQ(screen.GetScreenOrientation(), c.stored);
        EXPECT_EQ(screen.GetWidth(), c.width) << "no request: the view's size";
        EXPECT_EQ(screen.GetHeight(), c.height);
        EXPECT_EQ(g_ViewInfo.viewWidth, c.width);
    }
}

// A resolution request passes through two steps: it is turned to the requested orientation when it
// is made, and checked again against the view when the resize arrives.
TEST_F(ScreenManagerTest, RequestsTakeTheRequestedShapeAndApplyAtTheNextResize)
{
    ViewInfo_OnViewResized(640, 1136, kPortrait);
    screen.RequestOrientation(kPortrait);
    // Wide numbers under a portrait request: the view info gets 640 x 1136, while the base class
    // keeps 1136 x 640.
    screen.RequestResolution(1136, 640, true, -1);
    EXPECT_EQ(screen.m_RequestedWidth, 1136) << "the base keeps the request as given";
    EXPECT_EQ(g_ViewInfo.requestedWidth, 640);
    EXPECT_EQ(g_ViewInfo.requestedHeight, 1136);
    EXPECT_EQ(screen.GetWidth(), 640);
    ViewInfo_OnViewResized(640, 1136, kPortrait);
    EXPECT_EQ(screen.GetWidth(), 640);
    EXPECT_EQ(screen.GetHeight(), 1136);

    // A request that disagrees with the view when the resize comes is turned then.
    g_ViewInfo.requestedWidth = 1136;
    // Written straight into the view info, because RequestResolution would have turned the numbers
    // already. The view is 320 x 568 here, so a width of 640 can only come from the turned request
    // and not from the view.
    g_ViewInfo.requestedHeight = 640;
    ViewInfo_OnViewResized(320, 568, kPortrait);
    EXPECT_EQ(screen.GetWidth(), 640);
    EXPECT_EQ(screen.GetHeight(), 1136);

    screen.RequestOrientation(kLandscapeLeft);
    EXPECT_EQ(g_ViewInfo.requestedWidth, 1136) << "an orientation request turns the requested resolution";
    EXPECT_EQ(g_ViewInfo.requestedHeight, 640);
    screen.RequestOrientation(kAutoRotation);
    EXPECT_EQ(g_ViewInfo.requestedWidth, 1136) << "automatic rotation never turns it";

    // Under automatic rotation the current orientation decides.
    ViewInfo_OnViewResized(640, 1136, kPortrait);
    // The view is portrait at this moment, so 1000 x 500 is stored as 500 x 1000.
    screen.RequestResolution(1000, 500, true, -1);
    EXPECT_EQ(g_ViewInfo.requestedWidth, 500);
    EXPECT_EQ(g_ViewInfo.requestedHeight, 1000);

    // Also clears the request made above, which would otherwise still decide the size at the next
    // resize.
    screen.RequestResolution(0, 0, true, -1);
    ViewInfo_OnViewResized(750, 1334, kPortrait);
    EXPECT_EQ(screen.GetWidth(), 750) << "a 0 x 0 request keeps the view's size";
    EXPECT_EQ(screen.GetHeight(), 1334);

    // A request with one side below 1 is never turned: its width stands and the view gives the height.
    screen.RequestResolution(1000, 0, true, -1);
    ViewInfo_OnViewResized(750, 1334, kPortrait);
    EXPECT_EQ(screen.GetWidth(), 1000);
    EXPECT_EQ(screen.GetHeight(), 1334);

    // The backbuffer call passes its size on to the render manager, so one has to exist for this
    // step; it is removed again below.
    RenderManager::InitializeClass();
    ViewInfo_OnBackbufferResized(320, 480);
    // No view resize takes place here: the surface's size alone replaces the 1000 x 1334 from
    // before.
    EXPECT_EQ(screen.GetWidth(), 320);
    EXPECT_EQ(GetRenderManager().GetWindowRect(), Rectf(0, 0, 320, 480)) << "the render manager gets the surface's size";
    RenderManager::CleanupClass();
}

TEST_F(ScreenManagerTest, TimeoutRefreshRateAndTheOrientationSetterNotForThisPlatform)
{
    const struct
    {
        // Only -1 is read back as given. All other values, even 30 or -2, read as 15, so the
        // number of seconds is not kept. The second -1 shows that the idle timer can be switched
        // off again after it was on.
        int set, read;
    } cases[] = {{-1, -1}, {0, 15}, {30, 15}, {-1, -1}, {-2, 15}};
    for (const auto& c : cases)
    {
        screen.SetScreenTimeout(c.set);
        EXPECT_EQ(screen.GetScreenTimeout(), c.read) << c.set;
        EXPECT_EQ(IsIdleTimerEnabled(), c.read == 15);
    }
    ViewInfo_OnViewResized(640, 1136, kPortrait);
    const Resolution r = screen.GetCurrentResolution();
    EXPECT_EQ(r.width, 640);
    EXPECT_EQ(r.height, 1136);
    EXPECT_EQ(r.refreshRate, 60);

    LogCapture log;
    // The setter does nothing but log its warning, so the orientation from the resize above
    // remains.
    screen.SetScreenOrientation(kLandscapeLeft);
    EXPECT_EQ(log.ConsoleText(), "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
    EXPECT_EQ(screen.GetScreenOrientation(), kPortrait);
}

// The shell's rendering-resolution request through the engine's screen manager.
class RenderingResolution : public PlatformInputFixture
{
};

TEST_F(RenderingResolution, IsPrintedAndRequestedFullScreenWithoutARefreshRate)
{
    LogCapture log;
    RequestRenderingResolution(640, 1136);
    EXPECT_EQ(log.ConsoleText(), "Requesting Resolution: 640x1136\n");
    // The fixture's own SetScreen call is not among the requests, so the single entry is the one
    // made here. The -1 stands in the place of the refresh rate.
    ASSERT_EQ(GetRecordingScreenManager()->requests.size(), 1u);
    EXPECT_EQ(GetRecordingScreenManager()->requests[0], (RecordingScreenManager::Call{640, 1136, true, -1}));
}

class PlatformShell : public QuarnTest::ShellFixture
{
protected:
    void TearDown() override
    {
        // Destroying a KeyboardOnScreen does not hide the keyboard, so it has to be hidden here,
        // while the shell still exists.
        KeyboardOnScreen::Hide();
        ShellFixture::TearDown();
    }
};

TEST_F(PlatformShell, TheKeyboardShownAgainKeepsItsSettingsWithAnEmptyText)
{
    Launch(apiOpenGLES2, false);
    KeyboardOnScreen keyboard("hello", 1, false, false, true, true, "name");
    // The constructor only queues the showing; the text field has its settings and the focus after
    // this pass.
    RunMainQueueOnce();
    KeyboardDelegate* delegate = KeyboardDelegate::Existing();
    ASSERT_NE(delegate, nullptr);
    EXPECT_TRUE(keyboard.isActive());
    EXPECT_EQ(keyboard.getText(), "hello");
    // Remembered before the keyboard is hidden, so the test can compare the settings later without
    // naming the platform's values for them.
    const int type = delegate->textField->traits.keyboardType;
    const int appearance = delegate->textField->traits.keyboardAppearance;
    EXPECT_TRUE(delegate->textField->traits.secureTextEntry);

    keyboard.setText("typed");
    EXPECT_EQ(keyboard.getText(), "typed");
    // Hiding is visible at once, with no pass of the main queue in between, unlike the showing
    // below.
    keyboard.setActive(false);
    EXPECT_TRUE(keyboard.isDone());
    EXPECT_FALSE(delegate->textField->IsFirstResponder());

    keyboard.setActive(true);
    RunMainQueueOnce();
    EXPECT_TRUE(keyboard.isActive());
    // The text typed before is dropped, and so is the initial "hello"; the placeholder and the
    // input settings are the ones first given.
    EXPECT_EQ(keyboard.getText(), "");
    EXPECT_EQ(delegate->textField->placeholder, "name");
    EXPECT_EQ(delegate->textField->traits.keyboardType, type);
    EXPECT_EQ(delegate->textField->traits.keyboardAppearance, appearance);
    EXPECT_EQ(delegate->textField->traits.autocorrectionType, 1) << "autocorrection off";
    EXPECT_TRUE(delegate->textField->traits.secureTextEntry);
    EXPECT_FALSE(keyboard.isDone());
    EXPECT_FALSE(keyboard.wasCanceled());

    {
        // Destroyed at the end of this block, before the pass that shows its keyboard. The queued
        // work therefore must not rely on the object still being there.
        KeyboardOnScreen second("x", 0, true, false, false, false, "");
    }
    RunMainQueueOnce();
    EXPECT_TRUE(delegate->textField->IsFirstResponder()) << "destroying the object leaves the keyboard shown";
    EXPECT_FALSE(QuarnKeyboard_IsDone());
    KeyboardOnScreen::Hide();
    // The finished state belongs to the shared keyboard and not to one object, so hiding it sets
    // the state although the second object is long gone.
    EXPECT_TRUE(QuarnKeyboard_IsDone());
    EXPECT_FALSE(delegate->textField->IsFirstResponder());
}
} // namespace
