/*
 * Converts touch positions between views, presents and dismisses controllers and popovers, and
 * opens and queries URLs on the shared application. Controllers write their appearance callbacks
 * to lists that are compared whole, so a missing, extra or misplaced call fails. Closing by the
 * person goes through the main queue: a presentation queues a block, and the next RunMainQueueOnce
 * carries out the close. The queue, the closing switch and the visible popovers outlive a test, so
 * the fixture for these tests resets them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/UIKit/ActivityViewController.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/MainQueue.h"
#include "Platform/UIKit/Touch.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/Window.h"

namespace
{
TEST(UITouch, LocationsInAnotherViewGoThroughTheFramesOfBothChains)
{
    // The button's origin in the window is (10 + 20, 100 + 30) = (30, 130), so a touch at (5, 6)
    // in the button lies at (35, 136) in the window.
    auto window = std::make_shared<UIView>(CGRectMake(0, 0, 320, 568));
    auto panel = std::make_shared<UIView>(CGRectMake(10, 100, 200, 200));
    auto button = std::make_shared<UIView>(CGRectMake(20, 30, 50, 20));
    window->AddSubview(panel);
    panel->AddSubview(button);

    UITouch touch;
    touch.view = button.get();
    // Both positions are in the coordinates of touch.view, not of the window.
    touch.location = CGPoint{5, 6};
    touch.previousLocation = CGPoint{1, 2};
    EXPECT_EQ(touch.LocationInView(nullptr), (CGPoint{5, 6})) << "null: the touch's own view";
    EXPECT_EQ(touch.LocationInView(window.get()), (CGPoint{35, 136}));
    EXPECT_EQ(touch.LocationInView(panel.get()), (CGPoint{25, 36}));
    EXPECT_EQ(touch.PreviousLocationInView(window.get()), (CGPoint{31, 132}));

    auto sibling = std::make_shared<UIView>(CGRectMake(0, 120, 100, 100));
    window->AddSubview(sibling);
    // The sibling is no ancestor of the button, so the point goes up to the window, (35, 136), and
    // down again by subtracting the sibling's origin (0, 120).
    EXPECT_EQ(touch.LocationInView(sibling.get()), (CGPoint{35, 16}));
}

// Keeps its calls in a list of its own, which is enough where the order between two controllers
// doesn't matter. It doesn't override CloseAsPerson, so it also serves as a controller that the
// person can't close.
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
    // The refused controller gets no callbacks and doesn't replace the first; the only trace is
    // the console line.
    root.PresentModalViewController(second, false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "UIKit: a view controller is already presented here; the new one is not shown\n");
    EXPECT_EQ(root.ModalViewController(), first.get());
    EXPECT_EQ(first->PresentingViewController(), &root);
    EXPECT_TRUE(second->calls.empty());

    root.DismissModalViewController(false);
    // The second dismissal finds nothing presented and must do nothing, or the list below would
    // hold two more disappearance calls.
    root.DismissModalViewController(false);
    EXPECT_EQ(root.ModalViewController(), nullptr);
    EXPECT_EQ(first->PresentingViewController(), nullptr);
    EXPECT_EQ(first->calls, (std::vector<std::string>{"willAppear", "didAppear", "willDisappear", "didDisappear"}));
}

// A presenting controller on screen disappears behind the presented one and appears again at the
// dismissal, interleaved as a root controller swap is; one whose view is in no window hears nothing.
TEST(UIViewController, APresentingControllerOnScreenDisappearsBehindThePresentedOne)
{
    // Both controllers write to one shared log, because the test is about how their calls
    // interleave. The log is held by pointer and has to outlive them.
    struct Named : UIViewController
    {
        Named(std::vector<std::string>* log, const char* name) : log(log), name(name) {}
        std::vector<std::string>* log;
        const char* name;
        void ViewWillAppear(bool) override { log->push_back(std::string(name) + " will appear"); }
        void ViewDidAppear(bool) override { log->push_back(std::string(name) + " did appear"); }
        void ViewWillDisappear(bool) override { log->push_back(std::string(name) + " will disappear"); }
        void ViewDidDisappear(bool) override { log->push_back(std::string(name) + " did disappear"); }
    };
    const struct
    {
        bool inWindow;
        std::vector<std::string> presented, dismissed;
    } cases[] = {
        {true,
         {"root will disappear", "sheet will appear", "root did disappear", "sheet did appear"},
         {"sheet will disappear", "root will appear", "sheet did disappear", "root did appear"}},
        {false, {"sheet will appear", "sheet did appear"}, {"sheet will disappear", "sheet did disappear"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.inWindow);
        std::vector<std::string> log;
        UIWindow screen(CGRectMake(0, 0, 320, 568));
        Named root(&log, "root");
        // Adding the view directly puts the controller on screen without making it the window's
        // root, which would log appearance calls of its own.
        if (c.inWindow)
            screen.AddSubview(root.ViewPtr());
        root.PresentModalViewController(std::make_shared<Named>(&log, "sheet"), true);
        EXPECT_EQ(log, c.presented);
        // Clears the presentation's calls, so the dismissal is compared alone.
        log.clear();
        root.DismissModalViewController(true);
        EXPECT_EQ(log, c.dismissed);
        // In the second case the view was never added, so removal has to accept a view without a
        // superview.
        root.View()->RemoveFromSuperview();
    }
}

// The person at the device, as the application's main loop has one: each system view shown is
// closed when the blocks queued on the main queue run, after the pass that showed it; the share
// sheet dismisses itself, a popover is dismissed by the tap outside it, and the next presentation
// shows again. A controller of the application's own stays, and without the person nothing closes.
class PersonClosingViews : public testing::Test
{
protected:
    void SetUp() override
    {
        // Runs blocks left by earlier tests before the switch goes on, so the counts checked later
        // cover only the test's own presentations.
        RunMainQueueOnce();
        UIViewController::SetPersonClosesViews(true);
    }
    void TearDown() override
    {
        // The switch goes off before the leftover blocks run. DismissAll then takes down popovers
        // that a failed test left visible, since their list is shared.
        UIViewController::SetPersonClosesViews(false);
        RunMainQueueOnce();
        UIPopoverController::DismissAll();
    }
    static std::shared_ptr<UIActivityViewController> Sheet()
    {
        return std::make_shared<UIActivityViewController>(std::vector<UIActivityItem>{{UIActivityItemKind::Text, "hi", nullptr}});
    }
};

TEST_F(PersonClosingViews, TheShareSheetClosesAfterItsPassAndShowsAgainOnTheNextPresentation)
{
    UIViewController root;
    testing::internal::CaptureStdout();
    // The second turn proves that the first close left root free to present; otherwise the new
    // sheet would be refused.
    for (int time = 0; time < 2; ++time)
    {
        auto sheet = Sheet();
        root.PresentModalViewController(sheet, true);
        EXPECT_EQ(root.ModalViewController(), sheet.get()) << "shown until the pass is over";
        // One presentation queues exactly one block, and running it both dismisses the sheet and
        // clears its link to root.
        EXPECT_EQ(RunMainQueueOnce(), 1);
        EXPECT_EQ(root.ModalViewController(), nullptr) << time;
        EXPECT_EQ(sheet->PresentingViewController(), nullptr);
    }
    // One line for each presentation; closing prints nothing.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "UIKit: the share sheet shows \"hi\"\nUIKit: the share sheet shows \"hi\"\n");

    auto popover = std::make_shared<UIPopoverController>(Sheet());
    testing::internal::CaptureStdout();
    // The sheet is now inside a popover, which has its own list of visible popovers and doesn't
    // occupy root's modal place.
    UIPopoverController::PresentPopoverFromRect(popover, CGRectMake(160, 142, 0, 0), root.View(), UIPopoverArrowDirectionAny, true);
    EXPECT_TRUE(popover->IsPopoverVisible());
    RunMainQueueOnce();
    EXPECT_FALSE(popover->IsPopoverVisible());
    EXPECT_TRUE(UIPopoverController::VisiblePopovers().empty());
    // The same object is presented again, so the close must have reset its visible state and not
    // merely hidden it.
    UIPopoverController::PresentPopoverFromRect(popover, CGRectMake(160, 142, 0, 0), root.View(), UIPopoverArrowDirectionAny, true);
    EXPECT_TRUE(popover->IsPopoverVisible()) << "shown again";
    RunMainQueueOnce();
    EXPECT_FALSE(popover->IsPopoverVisible());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "UIKit: the share sheet shows \"hi\"\nUIKit: the share sheet shows \"hi\"\n");
}

// A system view that counts the person's closes.
class ClosedByPerson : public UIViewController
{
public:
    // Needs a presenting controller, since the pointer is followed without a check; the queued
    // block may therefore call it only while the view is shown. The count goes up before the
    // dismissal, because that can drop the presenter's reference to this object.
    void CloseAsPerson() override
    {
        ++closes;
        PresentingViewController()->DismissModalViewController(true);
    }
    int closes = 0;
};

TEST_F(PersonClosingViews, OnlySystemViewsStillShownAreClosed)
{
    UIViewController root;
    auto own = std::make_shared<RecordingController>();
    root.PresentModalViewController(own, false);
    // The pass runs while the controller is still presented, so the check below shows that the
    // default CloseAsPerson leaves it there.
    RunMainQueueOnce();
    EXPECT_EQ(root.ModalViewController(), own.get()) << "the application's own controller: its code closes it";
    root.DismissModalViewController(false);

    // Dismissed by the application before the person came, or its presenting controller gone (the
    // view no longer points at it): nothing left to close.
    auto dismissed = std::make_shared<ClosedByPerson>(), orphan = std::make_shared<ClosedByPerson>();
    // The close belonging to this presentation comes due after the dismissal, so it must check
    // that the view is still shown.
    root.PresentModalViewController(dismissed, false);
    root.DismissModalViewController(false);
    {
        // Destroyed at the end of this block while orphan lives on. Its destruction has to clear
        // orphan's link, or the close that comes later would follow a dangling pointer.
        UIViewController gone;
        gone.PresentModalViewController(orphan, false);
    }
    EXPECT_EQ(orphan->PresentingViewController(), nullptr);
    RunMainQueueOnce();
    EXPECT_EQ(dismissed->closes, 0);
    EXPECT_EQ(orphan->closes, 0);

    // Undoes the fixture's setting: the same kind of controller that is closable with the switch
    // on now stays after a pass.
    UIViewController::SetPersonClosesViews(false);
    auto kept = std::make_shared<ClosedByPerson>();
    root.PresentModalViewController(kept, false);
    RunMainQueueOnce();
    EXPECT_EQ(root.ModalViewController(), kept.get()) << "nobody closes it";
    root.DismissModalViewController(false);
}

TEST(UIApplication, RecordsOpenedURLsAndKeepsTheIdleTimerSwitch)
{
    // The application object is shared by the whole process. This test relies on its starting
    // state: the idle timer enabled and no URL opened yet.
    UIApplication& app = UIApplication::SharedApplication();
    EXPECT_FALSE(app.IsIdleTimerDisabled());
    app.SetIdleTimerDisabled(true);
    EXPECT_TRUE(app.IsIdleTimerDisabled());
    // What the device shows next is another application: the console says which address.
    testing::internal::CaptureStdout();
    // An empty URL is refused and is neither printed nor recorded, as the output and the list
    // below show.
    EXPECT_FALSE(app.OpenURL(""));
    EXPECT_TRUE(app.OpenURL("https://example.invalid/"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "UIKit: opens the URL https://example.invalid/\n");
    EXPECT_EQ(app.OpenedURLs(), (std::vector<std::string>{"https://example.invalid/"}));
}

TEST(UIApplication, AnswersOnlyTheInstalledSchemes)
{
    UIApplication& app = UIApplication::SharedApplication();
    // The list may already hold URLs opened by other tests, so the count is compared with this
    // value and not with zero.
    const size_t opened = app.OpenedURLs().size();
    EXPECT_FALSE(app.CanOpenURL("fb://")) << "nothing is installed by default";
    // The scheme is the text before the colon and has to match whole: fbx is not fb, a bare fb has
    // no colon, and :fb has an empty scheme.
    app.SetInstalledURLSchemes({"fb", "mailto"});
    EXPECT_TRUE(app.CanOpenURL("fb://"));
    EXPECT_TRUE(app.CanOpenURL("fb://profile/1"));
    EXPECT_TRUE(app.CanOpenURL("mailto:a@example.invalid"));
    EXPECT_FALSE(app.CanOpenURL("FB://")) << "schemes compare exactly";
    EXPECT_FALSE(app.CanOpenURL("fbx://"));
    EXPECT_FALSE(app.CanOpenURL("fb"));
    EXPECT_FALSE(app.CanOpenURL(":fb"));
    EXPECT_EQ(opened, app.OpenedURLs().size()) << "asking opens nothing";
    // Restores the default for later tests, since the list of schemes belongs to the shared
    // object.
    app.SetInstalledURLSchemes({});
}
} // namespace
