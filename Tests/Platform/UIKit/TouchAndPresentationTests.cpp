#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Touch.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/ViewController.h"

namespace
{
TEST(UITouch, LocationsInAnotherViewGoThroughTheFramesOfBothChains)
{
    auto window = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
    auto panel = std::make_shared<UIView>(CGRectMake(10, 100, 200, 200));
    auto button = std::make_shared<UIView>(CGRectMake(20, 30, 50, 20));
    window->AddSubview(panel);
    panel->AddSubview(button);

    UITouch touch;
    touch.view = button.get();
    touch.location = CGPoint{5, 6};
    touch.previousLocation = CGPoint{1, 2};
    EXPECT_EQ(touch.LocationInView(nullptr), (CGPoint{5, 6})) << "null: the touch's own view";
    EXPECT_EQ(touch.LocationInView(window.get()), (CGPoint{35, 136}));
    EXPECT_EQ(touch.LocationInView(panel.get()), (CGPoint{25, 36}));
    EXPECT_EQ(touch.PreviousLocationInView(window.get()), (CGPoint{31, 132}));

    auto sibling = std::make_shared<UIView>(CGRectMake(0, 120, 100, 100));
    window->AddSubview(sibling);
    EXPECT_EQ(touch.LocationInView(sibling.get()), (CGPoint{35, 16}));
}

class RecordingController : public UIViewController
{
public:
    void ViewWillAppear(bool) override { calls.push_back("willAppear"); }
    void ViewDidAppear(bool) override { calls.push_back("didAppear"); }
    void ViewWillDisappear(bool) override { calls.push_back("willDisappear"); }
    void ViewDidDisappear(bool) override { calls.push_back("didDisappear"); }
    std::vector<std::string> calls;
};

TEST(UIViewController, PresentsOneModalControllerAtATimeWithItsAppearanceCallbacks)
{
    UIViewController root;
    auto first = std::make_shared<RecordingController>();
    auto second = std::make_shared<RecordingController>();
    testing::internal::CaptureStdout();
    root.PresentModalViewController(first, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    root.PresentModalViewController(second, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "UIKit: a view controller is already presented here; the new one is not shown\n");
    EXPECT_EQ(root.ModalViewController(), first.get());
    EXPECT_EQ(first->PresentingViewController(), &root);
    EXPECT_TRUE(second->calls.empty());

    root.DismissModalViewController(false);
    root.DismissModalViewController(false);
    EXPECT_EQ(root.ModalViewController(), nullptr);
    EXPECT_EQ(first->PresentingViewController(), nullptr);
    EXPECT_EQ(first->calls, (std::vector<std::string>{"willAppear", "didAppear", "willDisappear", "didDisappear"}));
}

TEST(UIApplication, RecordsOpenedURLsAndKeepsTheIdleTimerSwitch)
{
    UIApplication& app = UIApplication::SharedApplication();
    EXPECT_FALSE(app.IsIdleTimerDisabled());
    app.SetIdleTimerDisabled(true);
    EXPECT_TRUE(app.IsIdleTimerDisabled());
    // What the device shows next is another application: the console says which address.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(app.OpenURL(""));
    EXPECT_TRUE(app.OpenURL("https://example.invalid/"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "UIKit: opens the URL https://example.invalid/\n");
    EXPECT_EQ(app.OpenedURLs(), (std::vector<std::string>{"https://example.invalid/"}));
}

TEST(UIApplication, AnswersOnlyTheInstalledSchemes)
{
    UIApplication& app = UIApplication::SharedApplication();
    const size_t opened = app.OpenedURLs().size();
    EXPECT_FALSE(app.CanOpenURL("fb://")) << "nothing is installed by default";
    app.SetInstalledURLSchemes({"fb", "mailto"});
    EXPECT_TRUE(app.CanOpenURL("fb://"));
    EXPECT_TRUE(app.CanOpenURL("fb://profile/1"));
    EXPECT_TRUE(app.CanOpenURL("mailto:a@example.invalid"));
    EXPECT_FALSE(app.CanOpenURL("FB://")) << "schemes compare exactly";
    EXPECT_FALSE(app.CanOpenURL("fbx://"));
    EXPECT_FALSE(app.CanOpenURL("fb"));
    EXPECT_FALSE(app.CanOpenURL(":fb"));
    EXPECT_EQ(opened, app.OpenedURLs().size()) << "asking opens nothing";
    app.SetInstalledURLSchemes({});
}
} // namespace
