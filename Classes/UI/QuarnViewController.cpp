/*
 * Brackets a rotation of the game view with a begin and an end step, and reports the main view's
 * appearance changes to the app controller. The will-rotate step sets whether animations run,
 * warns the game view and starts the keyboard's reorientation; the did-rotate step closes this
 * again, so the two have to run as a pair. The game view is borrowed and may be null, so both
 * steps test it.
 */
#include "Classes/UI/QuarnViewController.h"

#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/Keyboard.h"
#include "Classes/QuarnAppController.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/QuarnView.h"
#include "Platform/UIKit/View.h"

const char* const kQuarnMainViewDidDisappear = "kQuarnMainViewDidDisappear";
const char* const kQuarnMainViewWillDisappear = "kQuarnMainViewWillDisappear";
const char* const kQuarnMainViewDidAppear = "kQuarnMainViewDidAppear";
const char* const kQuarnMainViewWillAppear = "kQuarnMainViewWillAppear";

bool QuarnViewControllerBase::PrefersStatusBarHidden()
{
    return DefaultPrefersStatusBarHidden();
}

int QuarnViewControllerBase::PreferredStatusBarStyle()
{
    return DefaultPreferredStatusBarStyle();
}

void QuarnViewControllerBase::WillRotateToInterfaceOrientation(int orientation, double duration)
{
    // This setting applies to UIView as a whole, so it stays in force until
    // DidRotateFromInterfaceOrientation turns animations back on.
    UIView::SetAnimationsEnabled(QuarnUseAnimatedAutorotation() != 0);
    if (_quarnView)
        _quarnView->WillRotateTo(ConvertToQuarnScreenOrientation(orientation));
    KeyboardDelegate::StartReorientation();
    UIViewController::WillRotateToInterfaceOrientation(orientation, duration);
}

void QuarnViewControllerBase::DidRotateFromInterfaceOrientation(int from)
{
    // Layout is forced first so that the views have their rotated bounds when DidRotate runs,
    // instead of at the next layout pass.
    View()->LayoutIfNeeded();
    if (_quarnView)
        _quarnView->DidRotate();
    UIView::SetAnimationsEnabled(true);
    KeyboardDelegate::FinishReorientation();
    UIViewController::DidRotateFromInterfaceOrientation(from);
}

// The base class handles the change before the notification goes out; the other three appearance
// methods keep the same order.
void QuarnViewControllerBase::ViewDidDisappear(bool animated)
{
    UIViewController::ViewDidDisappear(animated);
    AppController_SendMainViewControllerNotification(kQuarnMainViewDidDisappear);
}

void QuarnViewControllerBase::ViewWillDisappear(bool animated)
{
    UIViewController::ViewWillDisappear(animated);
    AppController_SendMainViewControllerNotification(kQuarnMainViewWillDisappear);
}

void QuarnViewControllerBase::ViewDidAppear(bool animated)
{
    UIViewController::ViewDidAppear(animated);
    AppController_SendMainViewControllerNotification(kQuarnMainViewDidAppear);
}

void QuarnViewControllerBase::ViewWillAppear(bool animated)
{
    UIViewController::ViewWillAppear(animated);
    AppController_SendMainViewControllerNotification(kQuarnMainViewWillAppear);
}

unsigned QuarnDefaultViewController::SupportedInterfaceOrientations()
{
    return DefaultSupportedInterfaceOrientations();
}

bool QuarnDefaultViewController::ShouldAutorotateToInterfaceOrientation(int orientation)
{
    return DefaultShouldAutorotateToInterfaceOrientation(orientation);
}
