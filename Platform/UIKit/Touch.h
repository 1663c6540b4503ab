#pragma once
// Touches as views and controllers receive them: the touches of one callback, the event with
// all current touches, and the gesture recognisers attached to a touch.
//
// Implements: the records and the recogniser's enabled flag; the pinch recogniser class.
// Does not implement: recognition, touch phases over time (the window back end and the input
// layer fill these in).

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

struct UITouch
{
    CGPoint location;
    int phase = 0;
    std::vector<std::shared_ptr<UIGestureRecognizer>> gestureRecognizers;
};

struct UITouchSet
{
    std::vector<UITouch*> touches;
};

struct UIEvent
{
    std::vector<UITouch*> allTouches;
};
