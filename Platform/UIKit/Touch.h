#pragma once
// Touches as views and controllers receive them: the touches of one callback, the event with
// all current touches, and the gesture recognisers attached to a touch.
//
// Implements: the records (phase, view, location and previous location in the touch's view,
// tap count, time stamp), locations measured in another view of the same window, the
// recogniser's enabled flag; the pinch recogniser class.
// Does not implement: recognition, touch phases over time (the window back end and tests fill
// these in).

#include <memory>
#include <vector>
#include "Platform/UIKit/CoreGraphics.h"
#include "Platform/UIKit/NSObject.h"

class UIGestureRecognizer : public NSObject
{
public:
    bool IsEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

private:
    bool m_Enabled = true;
};

class UIPinchGestureRecognizer : public UIGestureRecognizer
{
};

class UIView;

enum UITouchPhase
{
    UITouchPhaseBegan = 0,
    UITouchPhaseMoved = 1,
    UITouchPhaseStationary = 2,
    UITouchPhaseEnded = 3,
    UITouchPhaseCancelled = 4,
};

struct UITouch
{
    // Both locations are in `view`'s coordinates (points, origin at the top left).
    CGPoint location;
    CGPoint previousLocation;
    int phase = UITouchPhaseBegan;
    UIView* view = nullptr;
    int tapCount = 1;
    double timestamp = 0.0; // seconds
    std::vector<std::shared_ptr<UIGestureRecognizer>> gestureRecognizers;

    // The locations in another view (null: the touch's own view).
    CGPoint LocationInView(const UIView* other) const;
    CGPoint PreviousLocationInView(const UIView* other) const;
};

struct UITouchSet
{
    std::vector<UITouch*> touches;
};

struct UIEvent
{
    std::vector<UITouch*> allTouches;
};
