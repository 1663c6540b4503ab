/*
 * Translates between engine and platform orientations, turns views to match, and answers the
 * controllers' default rotation and status-bar questions. Rotation answers follow the engine's
 * requested orientation on every call, while status-bar answers are cached after the first read.
 */
#include "Classes/UI/OrientationSupport.h"

#include <cmath>
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/SystemVersion.h"
#include "Platform/UIKit/Bundle.h"
#include "Platform/UIKit/View.h"
#include "Platform/UIKit/ViewController.h"

namespace
{
int s_StatusBarHidden = -1; // -1: not read yet
int s_StatusBarStyle = -1;
} // namespace

int ConvertToIosScreenOrientation(int orientation)
{
    // Anything outside 1 to 4, including automatic (5), becomes portrait.
    return orientation >= 1 && orientation <= 4 ? orientation : 1;
}

int ConvertToQuarnScreenOrientation(int platformOrientation, int* enabledBit)
{
    const int orientation = platformOrientation >= 1 && platformOrientation <= 4 ? platformOrientation : 1;
    // Orientation 3 gives bit 4.
    if (enabledBit)
        *enabledBit = 1 << (orientation - 1);
    return orientation;
}

// Rotations by pi, pi/2 and -pi/2 with exact entries: sizes swapped by a quarter turn stay whole.
CGAffineTransform TransformForOrientation(int orientation)
{
    switch (orientation)
    {
        case 2: return CGAffineTransform{-1, 0, 0, -1, 0, 0};
        case 3: return CGAffineTransform{0, 1, -1, 0, 0, 0};
        case 4: return CGAffineTransform{0, -1, 1, 0, 0, 0};
        default: return CGAffineTransformIdentity;
    }
}

CGAffineTransform TransformBetweenOrientations(int from, int to)
{
    // Undoes the first rotation, then applies the second: from 3 to 4 is a half turn, {-1, 0, 0,
    // -1, 0, 0}.
    return CGAffineTransformConcat(CGAffineTransformInvert(TransformForOrientation(from)), TransformForOrientation(to));
}

void OrientView(UIViewController* controller, UIView* view, int target)
{
    const int from = ConvertToQuarnScreenOrientation(controller->InterfaceOrientation());
    // From version 8.0 the view's transform is relative to the controller's orientation; before
    // that it is the target's full rotation.
    const CGAffineTransform t = _ios80orNewer ? TransformBetweenOrientations(from, target) : TransformForOrientation(target);
    // The turn still missing from the view's present transform. It has to be taken before
    // SetTransform; calling again with nothing changed gives the identity and keeps the size.
    const CGAffineTransform m = CGAffineTransformConcat(CGAffineTransformInvert(view->Transform()), t);
    const CGSize size = view->Bounds().size;
    view->SetTransform(t);
    // With m = {0, 1, -1, 0}, a 320 by 480 view becomes 480 by 320. The absolute value removes the
    // signs that rotation brings in.
    view->SetBounds(CGRectMake(0, 0, std::fabs(size.width * m.a + size.height * m.c), std::fabs(size.width * m.b + size.height * m.d)));
}

void NotifyAutoOrientationChange()
{
    UIViewController::AttemptRotationToDeviceOrientation();
}

bool DefaultShouldAutorotateToInterfaceOrientation(int platformOrientation)
{
    int bit = 0;
    const int orientation = ConvertToQuarnScreenOrientation(platformOrientation, &bit);
    const int requested = QuarnRequestedScreenOrientation();
    // Under automatic rotation the engine's enabled set decides; otherwise only the requested
    // orientation matches.
    if (requested == 5)
        return QuarnIsOrientationEnabled(bit) != 0;
    return orientation == requested;
}

unsigned DefaultSupportedInterfaceOrientations()
{
    const int requested = QuarnRequestedScreenOrientation();
    if (requested == 5)
    {
        unsigned mask = 0;
        for (int o = 1; o <= 4; ++o)
            if (QuarnIsOrientationEnabled(1 << (o - 1)))
                mask |= 1u << o;
        return mask;
    }
    if (requested >= 1 && requested <= 4)
        return 1u << requested;
    // The portrait mask, 1 << 1, for a request outside 1 to 5.
    return 2;
}

bool DefaultPrefersStatusBarHidden()
{
    if (s_StatusBarHidden < 0)
    {
        const PlistValue* value = NSBundle::MainBundle().ObjectForInfoDictionaryKey("UIStatusBarHidden");
        // A missing key counts as hidden; a non-boolean entry is judged by its integer.
        s_StatusBarHidden = !value || (value->kind == PlistValue::kBoolean ? value->boolean : value->integer != 0);
    }
    return s_StatusBarHidden != 0;
}

int DefaultPreferredStatusBarStyle()
{
    if (s_StatusBarStyle < 0)
    {
        const PlistValue* value = NSBundle::MainBundle().ObjectForInfoDictionaryKey("UIStatusBarStyle");
        const bool light = value && value->kind == PlistValue::kString &&
                           (value->text == "UIStatusBarStyleBlackOpaque" || value->text == "UIStatusBarStyleBlackTranslucent");
        s_StatusBarStyle = light ? UIStatusBarStyleLightContent : UIStatusBarStyleDefault;
    }
    return s_StatusBarStyle;
}

void ResetStatusBarDefaults()
{
    s_StatusBarHidden = -1;
    s_StatusBarStyle = -1;
}
