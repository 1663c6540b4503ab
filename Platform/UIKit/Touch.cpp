#include "Platform/UIKit/Touch.h"

#include "Platform/UIKit/View.h"

CGPoint UITouch::LocationInView(const UIView* other) const
{
    if (!other || other == view)
        return location;
    return other->ConvertPointFromView(location, view);
}

CGPoint UITouch::PreviousLocationInView(const UIView* other) const
{
    if (!other || other == view)
        return previousLocation;
    return other->ConvertPointFromView(previousLocation, view);
}
