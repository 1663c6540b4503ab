#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Classes/UI/QuarnView.h"
#include "Libraries/Interstitiel/Interstitiel.h"
#include "Libraries/NorvaneAppController/NorvaneAppController.h"
#include "Platform/SystemLog/SystemLog.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/ViewController.h"
#include "Tests/Classes/ShellFixture.h"

namespace
{
std::vector<std::string> s_Log;

void RecordLog(const char* text)
{
    s_Log.push_back(text);
}

class Publisher : public QuarnTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        s_Log.clear();
        SetSystemLogBackend(&RecordLog);
        Interstitiel::SetFeedServer("");
    }
    void TearDown() override
    {
        SetSystemLogBackend(nullptr);
        SetSharedApplicationDelegate(nullptr);
        ShellFixture::TearDown();
    }
};
} // namespace

TEST_F(Publisher, ItsClassLoadMakesTheApplicationStartWithIt)
{
    const char* before = AppControllerClassName;
    QuarnAppController* was = GetAppController();
    NorvaneAppController::ClassLoad();
    EXPECT_STREQ(AppControllerClassName, "NorvaneAppController");
    std::unique_ptr<UIApplicationDelegate> delegate = CreateApplicationDelegate(AppControllerClassName);
    EXPECT_NE(dynamic_cast<NorvaneAppController*>(delegate.get()), nullptr);
    EXPECT_EQ(GetAppController(), delegate.get());
    delegate.reset();
    SetAppController(was);
    EXPECT_NE(CreateApplicationDelegate("QuarnAppController"), nullptr);
    SetAppController(was);
    AppControllerClassName = before;
}

TEST_F(Publisher, ItsAdsViewLiesOverTheGameViewAndHostsTheInterstitials)
{
    Launch(3, false);
    NorvaneAppController norvane;
    norvane._quarnView = app._quarnView;
    norvane._window = app._window;
    norvane.CreateViewHierarchy();
    ASSERT_NE(norvane.adsViewController, nullptr);
    EXPECT_EQ(norvane._rootView.get(), static_cast<UIView*>(norvane._quarnView.get()));
    ASSERT_FALSE(norvane._rootView->Subviews().empty());
    EXPECT_EQ(norvane._rootView->Subviews().back().get(), norvane.adsViewController->View());
    EXPECT_EQ(norvane.adsViewController->View()->Frame(), UIScreen::MainScreen()->Bounds());
    ASSERT_EQ(s_Log.size(), 2u);
    EXPECT_EQ(s_Log[0].rfind("AdsViewController : init <AdsViewController: 0x", 0), 0u) << s_Log[0];
    EXPECT_EQ(s_Log[1], "NorvaneAppController : createViewHierarchyImpl\n");

    // The scripts' entry reaches the delegate's controller (no feed server: nothing is asked for).
    SetSharedApplicationDelegate(&norvane);
    _ShowNorvaneInterstitial();
    ASSERT_EQ(s_Log.size(), 3u);
    EXPECT_EQ(s_Log[2], "AdsViewController : createAds <AdsViewController: " + s_Log[0].substr(s_Log[0].find("0x")));
    EXPECT_EQ(Interstitiel::PendingRequests(), 0);

    // Closing a product sheet it presents dismisses whatever the root controller shows.
    norvane.RootViewController()->PresentModalViewController(std::make_shared<UIViewController>(), false);
    norvane.ProductViewControllerDidFinish(nullptr);
    EXPECT_EQ(norvane.RootViewController()->ModalViewController(), nullptr);
}
