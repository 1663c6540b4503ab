/*
 * Exercises how the app shell picks an orientation, builds its view tree and rotates it, against
 * an engine that records calls. Many tests put the requested orientation and the enabled set into
 * Engine(), start the shell with Launch, call one app or controller method, then read views, masks
 * and recorded calls. Two bit layouts meet in the tables: the enabled set holds orientation n as
 * bit n - 1, while controllers answer with bit n, so landscape left (3) is 4 in one and 8 in the
 * other. Tests that need the game on screen call Launch, CreateViewHierarchy, InitGraphics and
 * ShowGameUI in that order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include "Classes/Keyboard.h"
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/UI/MainViewControllerListener.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/QuarnView.h"
#include "Classes/UI/QuarnVideoViewController.h"
#include "Classes/UI/QuarnViewController.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Platform/UIKit/Touch.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Bundle.h"
#include "Platform/UIKit/MainQueue.h"
#include "Platform/UIKit/NSObject.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Platform/UIKit/Window.h"
#include "Tests/Classes/ShellFixture.h"
#include "Tests/Support/RecordingEngine.h"

namespace
{
using QuarnTest::Engine;

// Compares only the rotation part; tx and ty are ignored. The tolerance is needed because a matrix
// made from sines and cosines gives tiny values where the tables have 0.
bool Near(const CGAffineTransform& a, const CGAffineTransform& b)
{
    return std::fabs(a.a - b.a) < 1e-5f && std::fabs(a.b - b.b) < 1e-5f && std::fabs(a.c - b.c) < 1e-5f && std::fabs(a.d - b.d) < 1e-5f;
}

TEST(OrientationSupport, ConvertsOrientationsAndTransformsByTheTable)
{
    struct Case
    {
        int value, ios, quarn, bit;
        CGAffineTransform transform;
    };
    // Values outside 1 to 4 (here 0 and 5) fall back to portrait in every column: orientation 1,
    // bit 1, identity transform.
    const Case cases[] = {
        {1, 1, 1, 1, {1, 0, 0, 1, 0, 0}}, {2, 2, 2, 2, {-1, 0, 0, -1, 0, 0}}, {3, 3, 3, 4, {0, 1, -1, 0, 0, 0}},
        {4, 4, 4, 8, {0, -1, 1, 0, 0, 0}}, {0, 1, 1, 1, {1, 0, 0, 1, 0, 0}}, {5, 1, 1, 1, {1, 0, 0, 1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // No case expects -1, so a conversion that left the out-parameter unwritten would fail the
        // check.
        int bit = -1;
        EXPECT_EQ(ConvertToIosScreenOrientation(c.value), c.ios) << c.value;
        EXPECT_EQ(ConvertToQuarnScreenOrientation(c.value, &bit), c.quarn) << c.value;
        EXPECT_EQ(bit, c.bit) << c.value;
        EXPECT_TRUE(Near(TransformForOrientation(c.value), c.transform)) << c.value;
    }
    // From +90 degrees (3) to -90 degrees (4) is a turn of -180 degrees.
    EXPECT_TRUE(Near(TransformBetweenOrientations(3, 4), CGAffineTransformMakeRotation(-3.14159265f)));
}

// Adds nothing to the shell fixture; it only gives these tests a group name of their own.
class OrientationDefaults : public QuarnTest::ShellFixture
{
};

TEST_F(OrientationDefaults, SupportedOrientationsFollowTheRequestAndTheEnabledSet)
{
    struct Case
    {
        int requested, enabled;
        unsigned mask;
        bool portraitAllowed;
    };
    // Request 5 means autorotation, and only then does the enabled set count: 4 | 8 enables 3 and
    // 4, giving 8 + 16 = 24, and 15 gives 2 + 4 + 8 + 16 = 30. A fixed request ignores the set, as
    // {1, 0} still yields 2. Requests 0 and 6 get the portrait mask 2 as a fallback.
    const Case cases[] = {
        {5, 4 | 8, 24, false}, {5, 15, 30, true}, {0, 15, 2, false}, {6, 15, 2, false}, {3, 15, 8, false}, {1, 0, 2, true},
    };
    for (const Case& c : cases)
    {
        Engine().requestedOrientation = c.requested;
        Engine().enabledOrientations = c.enabled;
        QuarnDefaultViewController controller;
        EXPECT_EQ(controller.SupportedInterfaceOrientations(), c.mask) << c.requested << "/" << c.enabled;
        // This answer does not simply repeat the mask: requests 0 and 6 have portrait in their
        // mask and still refuse it here.
        EXPECT_EQ(controller.ShouldAutorotateToInterfaceOrientation(1), c.portraitAllowed) << c.requested << "/" << c.enabled;
        EXPECT_TRUE(controller.ShouldAutorotate());
    }
}

TEST_F(OrientationDefaults, OrientViewTurnsAPortraitViewToLandscapeLeft)
{
    profile.systemVersion = "8.2";
    Launch(3, false);
    UIViewController controller;
    UIView view(CGRectMake(0, 0, 320, 480));
    OrientView(&controller, &view, 3);
    // A quarter turn swaps width and height in the bounds, while the transform does the visible
    // turning.
    EXPECT_EQ(view.Bounds().size, (CGSize{480, 320}));
    EXPECT_EQ(view.Transform(), (CGAffineTransform{0, 1, -1, 0, 0, 0}));
    // The second call starts from the already turned view, so the size must swap back rather than
    // swap relative to the original frame.
    OrientView(&controller, &view, 1);
    EXPECT_EQ(view.Bounds().size, (CGSize{320, 480}));
}

TEST_F(OrientationDefaults, StatusBarAnswersComeFromTheInfoPlist)
{
    struct Case
    {
        const char* body;
        bool hidden;
        int style;
    };
    // A missing hidden key counts as hidden, and a missing style as 0. Both black styles map to 1.
    const Case cases[] = {
        {"", true, 0},
        {"<key>UIStatusBarHidden</key><false/>", false, 0},
        {"<key>UIStatusBarHidden</key><true/><key>UIStatusBarStyle</key><string>UIStatusBarStyleBlackOpaque</string>", true, 1},
        {"<key>UIStatusBarStyle</key><string>UIStatusBarStyleBlackTranslucent</string>", true, 1},
        {"<key>UIStatusBarStyle</key><string>UIStatusBarStyleDefault</string>", true, 0},
    };
    for (const Case& c : cases)
    {
        // Expected answers differ from case to case, so what was cached for one list must not
        // survive into the next pass.
        WriteInfoPlist(c.body);
        QuarnPortraitOnlyViewController controller;
        EXPECT_EQ(controller.PrefersStatusBarHidden(), c.hidden) << c.body;
        EXPECT_EQ(controller.PreferredStatusBarStyle(), c.style) << c.body;
        // Read once: another list is not seen until the cache starts over.
        NSBundle::MainBundle().SetBundlePath("/nonexistent");
        EXPECT_EQ(controller.PrefersStatusBarHidden(), c.hidden) << c.body;
        EXPECT_EQ(controller.PreferredStatusBarStyle(), c.style) << c.body;
    }
}

class ViewHierarchy : public QuarnTest::ShellFixture
{
};

TEST_F(ViewHierarchy, RootControllerFollowsTheRequestedOrientationAndSystemVersion)
{
    struct Case
    {
        const char* version;
        int requested;
        unsigned mask;
        bool autorotating;
    };
    // On 8.2 a fixed request gets a controller locked to that orientation, and only 5 gets the
    // autorotating class. On 7.1 even a fixed request gets the autorotating class, whose mask
    // still allows just the requested side (8 for 3).
    const Case cases[] = {
        {"8.2", 3, 8, false}, {"8.2", 1, 2, false}, {"8.2", 2, 4, false}, {"8.2", 4, 16, false}, {"8.2", 5, 30, true}, {"7.1", 3, 8, true},
    };
    for (const Case& c : cases)
    {
        profile.systemVersion = c.version;
        Launch(3, false);
        Engine().requestedOrientation = c.requested;
        auto controller = app.CreateRootViewController();
        ASSERT_NE(controller, nullptr) << c.version << " " << c.requested;
        EXPECT_EQ(controller->SupportedInterfaceOrientations(), c.mask) << c.version << " " << c.requested;
        EXPECT_EQ(dynamic_cast<QuarnDefaultViewController*>(controller.get()) != nullptr, c.autorotating) << c.version << " " << c.requested;
        EXPECT_EQ(static_cast<QuarnViewControllerBase*>(controller.get())->GetQuarnView(), app._quarnView.get());
        // The fixture is cycled by hand so each case launches a fresh app. Ending on SetUp leaves
        // it ready for the launch after the loop and for the framework's own TearDown.
        TearDown();
        SetUp();
    }
    profile.systemVersion = "8.2";
    Launch(3, false);
    // 7 is no orientation: the factory reports an assertion and returns null instead of choosing a
    // fallback.
    EXPECT_EQ(app.CreateQuarnViewControllerForOrientation(7), nullptr);
    EXPECT_EQ(QuarnTest::Assertions(), (std::vector<std::string>{"bad ScreenOrientation provided"}));
    // A programming error: the platform's own handler ends the process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SetPlatformAssertionHandler(nullptr);
    // The threadsafe style runs the test again from its start in a child process, so everything
    // above must also pass there before the process ends here.
    EXPECT_DEATH(app.CreateQuarnViewControllerForOrientation(7), "bad ScreenOrientation provided");
}

TEST_F(ViewHierarchy, BuildingChecksItsInputsThenShowsTheSplashAndTheIndicator)
{
    // Written before the launch; the indicator's style checked below comes from this value.
    WriteInfoPlist("<key>Quarn_LoadingActivityIndicatorStyle</key><integer>2</integer>");
    Launch(3, false);
    {
        UIWindow* window = app._window;
        app._window = nullptr;
        app.CreateViewHierarchy();
        EXPECT_EQ(QuarnTest::Assertions(), (std::vector<std::string>{"_window should be inited at this point"}));
        // The window is put back and the recorded assertion dropped, so the next build starts with
        // valid inputs and an empty list.
        app._window = window;
        QuarnTest::Assertions().clear();
    }
    app.CreateViewHierarchy();
    EXPECT_TRUE(QuarnTest::Assertions().empty());
    EXPECT_EQ(app._rootView.get(), app._quarnView.get());
    EXPECT_EQ(app._rootController->View(), app._rootView.get());
    EXPECT_TRUE(app._rootController->WantsFullScreenLayout());
    // 18 is flexible width (2) plus flexible height (16), so the root view follows its window's
    // size.
    EXPECT_EQ(app._rootView->AutoresizingMask(), 18u);
    EXPECT_EQ(UIWindow::KeyWindow(), app._window);
    // Animations stay off while the splash is up; ShowGameUI turns them on again.
    EXPECT_FALSE(UIView::AreAnimationsEnabled());
    ASSERT_NE(SplashScreen::Instance(), nullptr);
    ASSERT_NE(ActivityIndicator::Instance(), nullptr);
    EXPECT_EQ(ActivityIndicator::Instance()->Style(), 2);
    EXPECT_TRUE(ActivityIndicator::Instance()->IsAnimating());
    // The window still belongs to the splash's controller, although the game's root controller
    // already exists; ShowGameUI makes the exchange.
    EXPECT_EQ(app._window->RootViewController(), SplashScreenController::Instance());

    // A subclass that forgets the root controller is told so.
    struct Forgetful : QuarnAppController
    {
        void CreateViewHierarchyImpl() override { _rootView = _quarnView; }
    } forgetful;
    // Borrowing the app's view and window satisfies the input checks, so the missing root
    // controller is the one thing reported.
    forgetful._quarnView = app._quarnView;
    forgetful._window = app._window;
    forgetful.CreateViewHierarchy();
    EXPECT_EQ(QuarnTest::Assertions(), (std::vector<std::string>{"createViewHierarchyImpl must assign _rootController"}));
}

TEST_F(ViewHierarchy, ShowingTheGameReplacesTheSplashAndDrawsAFirstFrameUnpresentedThenOne)
{
    Launch(3, false);
    app.CreateViewHierarchy();
    InitGraphics();
    QuarnTest::Surfaces().Take();
    // Clears what start-up recorded, so the PlayerLoop count below belongs to ShowGameUI alone.
    Engine().calls.clear();

    app.ShowGameUI();
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
    EXPECT_EQ(app._window->RootViewController(), app._rootController.get());
    // The last subview is the frontmost one, so nothing covers the game.
    EXPECT_EQ(app._window->Subviews().back().get(), app._rootView.get());
    EXPECT_TRUE(_quarnAppReady);
    EXPECT_TRUE(UIView::AreAnimationsEnabled());
    EXPECT_EQ(Engine().Count("PlayerLoop"), 2);
    EXPECT_EQ(QuarnTest::Surfaces().presents, 1) << "the first frame is drawn but not shown";
}

TEST_F(ViewHierarchy, MainViewListenersHearTheAppearanceNotificationsUntilUnregistered)
{
    struct Listener : MainViewControllerListener
    {
        std::vector<std::string> log;
        const void* object = nullptr;
        void ViewWillAppear(const NSNotification& n) override
        {
            log.push_back("will appear");
            object = n.object;
        }
        void ViewDidAppear(const NSNotification&) override { log.push_back("did appear"); }
    } listener;
    Launch(3, false);
    // Registration takes the address of a local object, so it must be undone before the test
    // returns.
    QuarnRegisterMainViewControllerListener(&listener);
    app._rootController = app.CreateRootViewController();
    app._rootController->ViewWillAppear(false);
    app._rootController->ViewDidAppear(false);
    // The listener does not override a handler for this event, so the log must keep exactly its
    // two entries.
    app._rootController->ViewDidDisappear(false);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"will appear", "did appear"}));
    EXPECT_EQ(listener.object, app._rootController.get());
    QuarnUnregisterMainViewControllerListener(&listener);
    app._rootController->ViewWillAppear(false);
    EXPECT_EQ(listener.log.size(), 2u);
}

TEST_F(ViewHierarchy, ForcingAnOrientationRotatesTheGameViewAndTurnsTheStatusBar)
{
    profile.systemVersion = "8.2";
    Launch(3, false);
    app.CreateViewHierarchy();
    InitGraphics();
    app.ShowGameUI();
    // An active keyboard with its input placed above the system keyboard.
    QuarnKeyboard_Show(0, true, false, false, false, "name", "");
    RunMainQueueOnce();
    UIKeyboardInfo info{CGRectMake(0, 100, 320, 216)};
    NSNotificationCenter::DefaultCenter().Post(UIKeyboardDidShowNotification, nullptr, &info);
    KeyboardDelegate* keyboard = KeyboardDelegate::Existing();
    // The toolbar has to be visible first; otherwise finding it hidden after the rotation would
    // prove nothing.
    ASSERT_FALSE(keyboard->fieldToolbar->IsHidden());
    QuarnTest::Surfaces().Take();
    Engine().calls.clear();

    Engine().requestedOrientation = 3;
    // The request alone moves nothing; this call compares it with the current state and performs
    // the rotation.
    app.CheckOrientationRequest();
    EXPECT_EQ(app._quarnView->ContentOrientation(), 3);
    EXPECT_EQ(UIApplication::SharedApplication().StatusBarOrientation(), 3);
    EXPECT_EQ(app._rootController->SupportedInterfaceOrientations(), 8u);
    EXPECT_EQ(app._quarnView->Bounds().size, (CGSize{568, 320}));
    EXPECT_EQ(QuarnTest::Surfaces().Take(), "system target depth engine") << "the size swap rebuilt the surface";
    EXPECT_EQ(Engine().Count("FinishRendering"), 1);
    // The rotation took the input down and put it back (hidden until the keyboard shows again).
    EXPECT_TRUE(keyboard->fieldToolbar->IsHidden());
    EXPECT_EQ(keyboard->fieldToolbar->Superview(), app._quarnView.get());
    // The field kept the focus, so typing can go on even though its toolbar waits for the next
    // keyboard notification.
    EXPECT_TRUE(keyboard->textField->IsFirstResponder());
}
} // namespace

namespace
{
class VideoController : public QuarnTest::ShellFixture
{
};

TEST_F(VideoController, FollowsRotationsForTheGameViewKeepsPinchOffAndLeavesThePauseAlone)
{
    Launch(3, false);
    app.CreateViewHierarchy();
    InitGraphics();
    app.ShowGameUI();
    Engine().requestedOrientation = 5;
    // With autorotation requested, bit 4 leaves only orientation 3, hence the mask 8 and the
    // rotation to 3 below.
    Engine().enabledOrientations = 4;

    QuarnVideoViewController controller("file:///movie.mp4");
    EXPECT_EQ(controller.SupportedInterfaceOrientations(), 8u);
    controller.SetView(std::make_shared<UIView>(CGRectMake(0, 0, 320, 568)));
    ASSERT_TRUE(controller.RotateTo(3));
    // The movie's controller was the one rotated, yet the game view beneath it must follow to be
    // right when the movie closes.
    EXPECT_EQ(app._quarnView->ContentOrientation(), 3);

    // A subclass separates an exact class comparison from an "is a kind of" test, which would also
    // switch this one off.
    struct DerivedPinch : UIPinchGestureRecognizer
    {
    };
    UITouch touch;
    auto pinch = std::make_shared<UIPinchGestureRecognizer>();
    auto derived = std::make_shared<DerivedPinch>();
    auto other = std::make_shared<UIGestureRecognizer>();
    touch.gestureRecognizers = {pinch, derived, other};
    UITouchSet touches{{&touch}};
    controller.TouchesBegan(&touches, nullptr);
    EXPECT_FALSE(pinch->IsEnabled());
    EXPECT_TRUE(derived->IsEnabled()) << "only exactly the pinch class";
    EXPECT_TRUE(other->IsEnabled());

    // Paused beforehand, so a controller that resumed the player on disappearing would be caught.
    QuarnPause(1);
    controller.ViewDidDisappear(false);
    EXPECT_EQ(QuarnIsPaused(), 1) << "the movie's finish decides whether the player resumes";
}
} // namespace
