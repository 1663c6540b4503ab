/*
 * Runs the game view inside the launched app shell and checks it through two logs: the calls the
 * recording engine received, and the names of the surface parts that were rebuilt. A size or
 * setting change does not rebuild at once. It leaves a pending mark or a difference from the
 * engine's settings, which a rotation or RecreateGLESSurfaceIfNeeded then turns into a rebuild.
 * Taking the surface log empties it, so each expectation covers just the work since the last take.
 */
#include <gtest/gtest.h>

#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/RenderingGLES.h"
#include "Classes/UI/QuarnView.h"
#include "Classes/UI/QuarnViewController.h"
#include "Platform/UIKit/NotificationCenter.h"
#include "Platform/UIKit/Window.h"
#include "Tests/Classes/ShellFixture.h"
#include "Tests/Support/RecordingEngine.h"

namespace
{
using QuarnTest::Engine;
using QuarnTest::Surfaces;

class GameView : public QuarnTest::ShellFixture
{
protected:
    // Brings the app up in dependency order: view hierarchy, graphics, then the game UI. The logs
    // are emptied last, so that a test sees none of the start-up's own reports, rebuilds or
    // presents.
    void Start()
    {
        Launch(3, false);
        app.CreateViewHierarchy();
        InitGraphics();
        app.ShowGameUI();
        Surfaces().Take();
        Surfaces().presents = 0;
        Engine().calls.clear();
    }
};

TEST_F(GameView, ReportsItsPixelSizeAndOrientationTruncatingTowardZero)
{
    Launch(3, false);
    QuarnView view(CGRectMake(0, 0, 160.25f, 100), 2.0f);
    EXPECT_EQ(Engine().calls.back(), "ReportResizeView(320, 200, 1)") << "320.5 pixels give 320; portrait until a rotation";
    EXPECT_TRUE(view.IsMultipleTouchEnabled());
    EXPECT_TRUE(view.IsExclusiveTouch());
    EXPECT_EQ(view.AccessibilityTraits(), unsigned(UIAccessibilityTraitAllowsDirectInteraction));
    view.WillRotateTo(4);
    // The size arrives in points and is scaled by 2: 10.9 gives 21.8 and 3.3 gives 6.6, reported
    // as 21 and 6. The 4 comes from the WillRotateTo just before.
    view.OnUpdateSurfaceSize(CGSize{10.9f, 3.3f});
    EXPECT_EQ(Engine().calls.back(), "ReportResizeView(21, 6, 4)");
}

TEST_F(GameView, ALayoutOfUnchangedSizeReportsAgainButMarksNoRebuild)
{
    Start();
    QuarnView* view = app._quarnView.get();
    view->SetNeedsLayout();
    view->LayoutIfNeeded();
    EXPECT_EQ(Engine().calls, (std::vector<std::string>{"ReportResizeView(640, 1136, 1)"}));
    EXPECT_FALSE(view->RecreateViewPending());
    // With no pending mark and no changed setting the check has nothing to do, hence the empty
    // surface log.
    view->RecreateGLESSurfaceIfNeeded();
    EXPECT_EQ(Surfaces().Take(), "");
}

TEST_F(GameView, ARotationSwappingTheSizeRebuildsInDidRotateAndDrawsOneFrameUnpresented)
{
    Engine().requestedOrientation = 5;
    Start();
    std::vector<std::string> posted;
    int observer = 0;
    // Both lambdas capture locals by reference, and both registrations use the address of
    // observer, the key that RemoveObserver is given at the end.
    NSNotificationCenter::DefaultCenter().AddObserver(&observer, kQuarnViewWillRotate, nullptr, [&](const NSNotification&) { posted.push_back("will"); });
    NSNotificationCenter::DefaultCenter().AddObserver(&observer, kQuarnViewDidRotate, nullptr, [&](const NSNotification&) {
        posted.push_back("did");
        // The pending mark is already gone when this is posted, so listeners find the new surfaces
        // in place.
        EXPECT_FALSE(app._quarnView->RecreateViewPending());
    });

    // The rebuild draws a frame into the new buffers without showing it; then the rotation
    // repaints once, and that frame is shown.
    ASSERT_TRUE(app._rootController->RotateTo(3));
    EXPECT_EQ(app._quarnView->ContentOrientation(), 3);
    EXPECT_EQ(Surfaces().Take(), "system target depth engine");
    EXPECT_EQ(Engine().Count("PlayerLoop"), 2);
    EXPECT_EQ(Surfaces().presents, 1);
    EXPECT_EQ(posted, (std::vector<std::string>{"will", "did"}));
    EXPECT_EQ(Engine().Count("ReportBackbufferChange"), 1);
    NSNotificationCenter::DefaultCenter().RemoveObserver(&observer);
}

TEST_F(GameView, SettingChangesArePickedUpByThePerFrameCheck)
{
    Start();
    QuarnView* view = app._quarnView.get();
    struct Case
    {
        void (*change)();
        const char* rebuilt;
    };
    // The cases build on each other, so their order matters. The multisample level of 2 set in the
    // first takes effect in the second, once support is switched on, and the last changes nothing
    // to show that the earlier rebuilds settled.
    const Case cases[] = {
        {[] {
             supportsMSAA = false;
             Engine().qualityMSAA = 2;
         },
         ""}, // no multisample support: ignored
        {[] { supportsMSAA = true; }, "target depth engine"},
        {[] { Engine().use24bitDepthBuffer = 0; }, "depth"},
        {[] { Engine().requestedWidth = 320; }, "target depth engine"},
        {[] {}, ""},
    };
    for (const Case& c : cases)
    {
        c.change();
        view->RecreateGLESSurfaceIfNeeded();
        EXPECT_EQ(Surfaces().Take(), c.rebuilt);
    }
}

TEST_F(GameView, ARebuildBeforeGraphicsOnlyClearsThePendingMark)
{
    Launch(3, false);
    app.InitQuarnView();
    QuarnView* view = app._quarnView.get();
    // The new size marks a rebuild, but InitGraphics has not run, so there are no surfaces to
    // rebuild.
    view->SetBounds(CGRectMake(0, 0, 100, 100));
    view->LayoutIfNeeded();
    EXPECT_TRUE(view->RecreateViewPending());
    view->RecreateGLESSurface();
    EXPECT_FALSE(view->RecreateViewPending());
    EXPECT_EQ(Surfaces().Take(), "");
}

TEST_F(GameView, TouchesGoToTheEngineUnchanged)
{
    Launch(3, false);
    QuarnView view(CGRectMake(0, 0, 10, 10));
    view.TouchesBegan(nullptr, nullptr);
    view.TouchesMoved(nullptr, nullptr);
    view.TouchesEnded(nullptr, nullptr);
    view.TouchesCancelled(nullptr, nullptr);
    // The count goes by the shared beginning of the four names, and the last entry tells the
    // cancelled call apart.
    EXPECT_EQ(Engine().Count("SendTouches"), 4);
    EXPECT_EQ(Engine().calls.back(), "SendTouchesCancelled");
}
} // namespace
