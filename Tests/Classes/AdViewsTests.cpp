// Banner layouts, the pause around an advertisement's action, and the interstitial's states.
#include <gtest/gtest.h>

#include <vector>

#include "Classes/AdViews.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/UI/QuarnView.h"
#include "Classes/UI/QuarnViewController.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Platform/UIKit/ViewController.h"
#include "Tests/Classes/ShellFixture.h"
#include "Tests/Support/RecordingEngine.h"

using QuarnTest::Engine;

namespace
{
class AdViewsTest : public QuarnTest::ShellFixture
{
protected:
    // The expected centres come from this size. GoogleTest builds a new fixture for each test, so
    // every test starts with an empty parent.
    std::shared_ptr<UIView> parent = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
};

TEST_F(AdViewsTest, BannerCentresFollowTheLayoutCode)
{
    // A standard banner is 320 by 50, so at the bottom its centre is 480 - 25 = 455 and at the top
    // 25. Hidden, it sits at 530, its upper edge at 505 and so wholly below the parent. The
    // rectangle is 300 by 250: layout 5 puts it in the far corner, at 320 - 150 = 170 and 480 -
    // 125 = 355.
    struct Case
    {
        int type, layout;
        bool shown;
        CGPoint center;
        CGPoint user;
    } cases[] = {
        {ADAdTypeBanner, 1, true, {160, 455}, {}},
        {ADAdTypeBanner, 0, true, {160, 25}, {}},
        {ADAdTypeBanner, 1, false, {160, 530}, {}},
        {ADAdTypeBanner, 3, true, {160, 455}, {}}, // a standard banner reads bit 0 only
        {ADAdTypeBanner, -1, true, {160, 77}, {10, 77}}, // manual: x stays centred
        {ADAdTypeMediumRectangle, 10, true, {160, 240}, {}},
        {ADAdTypeMediumRectangle, 5, true, {170, 355}, {}},
        {ADAdTypeMediumRectangle, 15, true, {40, 60}, {40, 60}},
        {ADAdTypeMediumRectangle, -1, true, {40, 60}, {40, 60}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.layout << " " << c.shown);
        // Built inside the loop so that it is destroyed before the next case; the check after the
        // loop relies on that.
        QuarnADBanner banner(parent.get(), c.layout, c.type);
        EXPECT_EQ(banner.view()->Superview(), parent.get());
        // The position is given in every case, also where the layout must ignore it, so a row with
        // an empty user point would show a wrong use as a centre at 0, 0.
        banner.positionForUserLayout(c.user);
        banner.showBanner(c.shown);
        EXPECT_EQ(banner.view()->Center(), c.center);
        EXPECT_EQ(banner.view()->Bounds().size, (c.type ? CGSize{300, 250} : CGSize{320, 50}));
    }
    EXPECT_TRUE(parent->Subviews().empty()) << "a banner leaves its parent when it goes";
}

TEST_F(AdViewsTest, BannerEventsReachTheEngineAndPauseInsideTheApplication)
{
    QuarnADBanner banner(parent.get(), 1);
    // Checked before anything else is called, so the constructor alone must have made this call.
    EXPECT_EQ(Engine().Count("SetViewTouchProcessing(1)"), 1);
    banner.showBanner(true);
    banner.view()->SimulateLoad();
    EXPECT_EQ(Engine().Count("ADBannerViewWasLoaded"), 1);

    EXPECT_TRUE(banner.view()->SimulateAction(true));
    EXPECT_EQ(Engine().pauseState, 0) << "an action leaving the application does not pause";
    EXPECT_TRUE(banner.view()->SimulateAction(false));
    EXPECT_EQ(Engine().pauseState, 2);
    banner.view()->SimulateActionFinish();
    EXPECT_EQ(Engine().pauseState, 0);
    // Two actions were simulated above, yet just one click may be counted.
    EXPECT_EQ(Engine().Count("ADBannerViewWasClicked"), 1);

    // A failure moves the banner off screen until it is shown again.
    testing::internal::CaptureStdout();
    banner.view()->SimulateFailure("no fill");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ADBannerView error: no fill\n");
    EXPECT_FALSE(banner.adVisible());
    EXPECT_EQ(banner.view()->Center(), (CGPoint{160, 530}));

    // Rotation hides the view, and shows it again only while it should be showing.
    banner.showBanner(true);
    // The banner was shown again first, because the failure had hidden it and the end of a
    // rotation would then leave it hidden.
    NSNotificationCenter::DefaultCenter().Post(kQuarnViewWillRotate);
    EXPECT_TRUE(banner.view()->IsHidden());
    NSNotificationCenter::DefaultCenter().Post(kQuarnViewDidRotate);
    EXPECT_FALSE(banner.view()->IsHidden());
    EXPECT_EQ(banner.view()->Center(), (CGPoint{160, 455}));
}

TEST_F(AdViewsTest, InterstitialPausesWhileOnScreenAndReloadsOrUnloads)
{
    // Declared before the ads, which receive its address, so it is destroyed after them.
    UIViewController controller;
    QuarnInterstitialAd ad(&controller, true);
    ad.view()->SimulateLoad();
    EXPECT_EQ(Engine().Count("ADInterstitialADWasLoaded"), 1);

    EXPECT_EQ(gAdState, 0);
    ad.show();
    EXPECT_EQ(gAdState, 1);
    EXPECT_EQ(ad.view()->Presenter(), &controller);
    // This bare controller shows no main view, so the test sends the notifications itself. The
    // state goes from 0 to 1 on show, to 2 with the pause once the main view is gone, and back to
    // 0.
    AppController_SendMainViewControllerNotification(kQuarnMainViewDidDisappear);
    EXPECT_EQ(gAdState, 2);
    EXPECT_EQ(Engine().pauseState, 2);
    AppController_SendMainViewControllerNotification(kQuarnMainViewWillAppear);
    EXPECT_EQ(gAdState, 0);
    EXPECT_EQ(Engine().pauseState, 0);
    // Appearances without an interstitial change nothing.
    AppController_SendMainViewControllerNotification(kQuarnMainViewDidDisappear);
    EXPECT_EQ(Engine().pauseState, 0);

    // Auto-reload: a finished action or a failure brings a fresh ad.
    ADInterstitialAd* first = ad.view();
    // The finished ad may be replaced during this call, so the pointer is not used again and the
    // view is fetched anew. A live count of 1 shows that the old ad is gone.
    first->SimulateActionFinish();
    EXPECT_NE(ad.view(), nullptr);
    EXPECT_EQ(ADInterstitialAd::LiveCount(), 1);
    testing::internal::CaptureStdout();
    ad.view()->SimulateFailure("offline");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ADInterstitialAd error: offline\n");
    EXPECT_EQ(ADInterstitialAd::LiveCount(), 1);

    QuarnInterstitialAd once(&controller, false);
    once.view()->SimulateUnload();
    EXPECT_EQ(once.view(), nullptr);
    // The one left belongs to the reloading ad; the unloaded one adds nothing.
    EXPECT_EQ(ADInterstitialAd::LiveCount(), 1);
}

// Presented from the game's controller, the interstitial covers the main view: the game is paused
// from the main view's disappearance until it is about to appear again, when the ad is closed.
TEST_F(AdViewsTest, AnInterstitialOverTheGamePausesItUntilTheMainViewReturns)
{
    // The game's controller is fetched only after the launch, view, graphics and interface steps
    // have run in this order.
    Launch(3, false);
    app.CreateViewHierarchy();
    InitGraphics();
    app.ShowGameUI();
    UIViewController* game = QuarnGetGLViewController();
    ASSERT_NE(game, nullptr);
    QuarnInterstitialAd ad(game, false);
    std::vector<int> pauseAtAppearance;
    // Only the address matters: it identifies the registration when it is removed.
    int observer = 0;
    NSNotificationCenter::DefaultCenter().AddObserver(&observer, "kQuarnMainViewWillAppear", nullptr,
                                                      [&](const NSNotification&) { pauseAtAppearance.push_back(Engine().pauseState); });

    ad.show();
    ASSERT_NE(ad.view()->Shown(), nullptr);
    EXPECT_EQ(game->ModalViewController(), ad.view()->Shown());
    // The state is 2 straight after show, without a notification from the test, because presenting
    // over the real main view makes it disappear.
    EXPECT_EQ(gAdState, 2);
    EXPECT_EQ(Engine().pauseState, 2);

    ad.view()->SimulateClose();
    EXPECT_EQ(game->ModalViewController(), nullptr);
    EXPECT_EQ(gAdState, 0);
    EXPECT_EQ(Engine().pauseState, 0);
    // The braces make a list with the single element 0: one appearance was announced, and the game
    // was already running when this observer heard of it.
    EXPECT_EQ(pauseAtAppearance, std::vector<int>{0}) << "resumed when the main view is about to appear";
    // The default centre outlives the test, while the callback refers to a local vector, so it
    // must not stay registered.
    NSNotificationCenter::DefaultCenter().RemoveObserver(&observer);
}
} // namespace
