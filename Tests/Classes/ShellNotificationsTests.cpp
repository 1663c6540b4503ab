// The notifications the shell posts on the default centre, heard as a plug-in hears them: by the
// name's text, with the object and at the moment a listener acts on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Classes/QuarnAppController.h"
#include "Classes/UI/QuarnView.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Platform/UIKit/ViewController.h"
#include "Platform/UIKit/Window.h"
#include "Tests/Classes/ShellFixture.h"
#include "Tests/Support/RecordingEngine.h"

namespace
{
using QuarnTest::Engine;

// Every name the shell posts. The delegate's own (opened URLs, remote and local notifications)
// are held with their user info in AppControllerTests; here they are heard too, so a step that
// posts one of them by mistake shows.
const char* const kShellNotificationNames[] = {
    "kQuarnMainViewWillAppear",
    "kQuarnMainViewDidAppear",
    "kQuarnMainViewWillDisappear",
    "kQuarnMainViewDidDisappear",
    "kQuarnViewWillRotate",
    "kQuarnViewDidRotate",
    "kQuarnDidReceiveLocalNotification",
    "kQuarnDidReceiveRemoteNotification",
    "kQuarnDidRegisterForRemoteNotificationsWithDeviceToken",
    "kQuarnDidFailToRegisterForRemoteNotificationsWithError",
    "kQuarnOnOpenURL",
};

// The game on screen, every shell notification observed by its text. Each one heard is written
// down with its object and the state a listener would find at that moment: for the main view
// whether the window already has the object as its root controller, for the game view its content
// orientation and the surface rebuild steps taken since the step began.
class ShellNotifications : public QuarnTest::ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        for (const char* name : kShellNotificationNames)
            NSNotificationCenter::DefaultCenter().AddObserver(this, name, nullptr, [this](const NSNotification& n) { heard.push_back(Describe(n)); });
    }

    void TearDown() override
    {
        NSNotificationCenter::DefaultCenter().RemoveObserver(this);
        ShellFixture::TearDown();
    }

    std::string Describe(const NSNotification& n)
    {
        std::string line = n.name;
        if (n.object == app._rootController.get())
            line += " root controller";
        else if (n.object == app._quarnView.get())
            line += " game view";
        else
            line += " other object";
        if (n.name.find("MainView") != std::string::npos)
            line += app._window->RootViewController() == n.object ? ", window's root" : ", not yet window's root";
        else
            line += ", orientation " + std::to_string(app._quarnView->ContentOrientation()) + ", surface \"" + QuarnTest::Surfaces().Take() + "\"";
        return line;
    }

    std::vector<std::string> heard;
};

TEST_F(ShellNotifications, EachIsPostedAtItsMomentWithItsObject)
{
    Engine().requestedOrientation = 1;
    Launch(3, false);
    app.CreateViewHierarchy();
    InitGraphics();
    QuarnTest::Surfaces().Take();
    std::shared_ptr<UIViewController> presented = std::make_shared<UIViewController>();

    const struct
    {
        const char* step;
        std::function<void()> run;
        std::vector<std::string> heard;
    } steps[] = {
        // The forced orientation of the start puts a new root controller in place of the splash.
        {"the game is shown",
         [&] { app.ShowGameUI(); },
         {"kQuarnViewWillRotate game view, orientation 1, surface \"\"", "kQuarnMainViewWillAppear root controller, not yet window's root",
          "kQuarnMainViewDidAppear root controller, window's root", "kQuarnViewDidRotate game view, orientation 1, surface \"\""}},
        // The interstitial advertisement pauses the game on the disappearance and resumes it on the
        // coming appearance.
        {"a controller is presented over the main view",
         [&] { app._rootController->PresentModalViewController(presented, true); },
         {"kQuarnMainViewWillDisappear root controller, window's root", "kQuarnMainViewDidDisappear root controller, window's root"}},
        {"it is dismissed",
         [&] { app._rootController->DismissModalViewController(true); },
         {"kQuarnMainViewWillAppear root controller, window's root", "kQuarnMainViewDidAppear root controller, window's root"}},
        // Automatic rotation swaps in a new root controller; the delegate's root is already the new
        // one when the old one disappears.
        {"the engine asks for automatic rotation",
         [&] {
             Engine().requestedOrientation = 5;
             app.CheckOrientationRequest();
         },
         {"kQuarnMainViewWillDisappear root controller, not yet window's root", "kQuarnMainViewWillAppear root controller, not yet window's root",
          "kQuarnMainViewDidDisappear root controller, window's root", "kQuarnMainViewDidAppear root controller, window's root"}},
        // The system's rotation: will-rotate once the orientation is stored, before the layout;
        // did-rotate after the rebuild the size swap asked for.
        {"the system rotates the interface",
         [&] { ASSERT_TRUE(app._rootController->RotateTo(3)); },
         {"kQuarnViewWillRotate game view, orientation 3, surface \"\"",
          "kQuarnViewDidRotate game view, orientation 3, surface \"system target depth engine\""}},
        // A forced orientation rotates the game view around the swap of the root controller.
        {"the engine forces an orientation",
         [&] {
             Engine().requestedOrientation = 1;
             app.CheckOrientationRequest();
         },
         {"kQuarnViewWillRotate game view, orientation 1, surface \"\"", "kQuarnMainViewWillDisappear root controller, not yet window's root",
          "kQuarnMainViewWillAppear root controller, not yet window's root", "kQuarnMainViewDidDisappear root controller, window's root",
          "kQuarnMainViewDidAppear root controller, window's root",
          "kQuarnViewDidRotate game view, orientation 1, surface \"system target depth engine\""}},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.step);
        heard.clear();
        QuarnTest::Surfaces().Take();
        s.run();
        EXPECT_EQ(heard, s.heard);
    }
}
} // namespace
