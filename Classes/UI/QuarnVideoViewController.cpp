/*
 * Passes a movie controller's rotations on to the game view, so that its orientation and surface
 * keep up during playback, and switches off pinch recognizers as touches begin. Orientation
 * questions get the shell's default answers.
 */
#include "Classes/UI/QuarnVideoViewController.h"

#include <typeinfo>
#include "Classes/QuarnAppController.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/QuarnView.h"
#include "Platform/UIKit/Touch.h"

unsigned QuarnVideoViewController::SupportedInterfaceOrientations()
{
    return DefaultSupportedInterfaceOrientations();
}

bool QuarnVideoViewController::ShouldAutorotateToInterfaceOrientation(int orientation)
{
    return DefaultShouldAutorotateToInterfaceOrientation(orientation);
}

// The superclass is not called in the two rotation callbacks: the movie's own controller would
// rotate its content a second time.
void QuarnVideoViewController::WillRotateToInterfaceOrientation(int orientation, double)
{
    if (QuarnAppController* app = GetAppController(); app && app->_quarnView)
        app->_quarnView->WillRotateTo(ConvertToQuarnScreenOrientation(orientation));
}

void QuarnVideoViewController::DidRotateFromInterfaceOrientation(int)
{
    QuarnAppController* app = GetAppController();
    if (!app)
        return;
    // Layout comes first: it can make the game view notice a new size and mark its surface for
    // rebuilding, which DidRotate then acts on.
    if (app->_rootView)
        app->_rootView->LayoutIfNeeded();
    if (app->_quarnView)
        app->_quarnView->DidRotate();
}

void QuarnVideoViewController::TouchesBegan(const UITouchSet* touches, const UIEvent*)
{
    if (!touches)
        return;
    // The typeid test matches the exact pinch class, so recognizers of derived classes stay
    // enabled.
    for (UITouch* touch : touches->touches)
        for (const auto& recognizer : touch->gestureRecognizers)
            if (recognizer && recognizer->IsEnabled() && typeid(*recognizer) == typeid(UIPinchGestureRecognizer))
                recognizer->SetEnabled(false);
}
