/*
 * Decides whether a directional move steps a control's value or is left to navigation, and turns
 * the control's layout when its direction changes. Nothing is stored here: the caller passes its
 * state in and applies the result itself.
 */
#include "Scripts/QuarnEngine.UI/UI/Internal/AxisControl.h"

#include "Scripts/QuarnEngine.UI/UI/Selectable.h"
#include "Scripts/QuarnEngine/RectTransform.h"

namespace QuarnEngine::UI::AxisControl
{
namespace
{
bool NoneFound(Oxbind::Ref<Selectable> found)
{
    return QuarnEngine::Object::op_Equality(found, nullptr);
}
} // namespace

bool KeepsToAxis(Selectable& control, bool vertical, bool alongVertical)
{
    return control.get_navigation().get_mode() == Navigation::Mode::Automatic && vertical == alongVertical;
}

// target is written only when the result is true, and it is not clamped: 1.0 stepped by 0.1 gives
// 1.1. The neighbour is looked up only when the move runs along the control's axis.
bool StepFor(Selectable& control, EventSystems::MoveDirection direction, bool vertical, bool reverse, float value, float step, float& target)
{
    using EventSystems::MoveDirection;
    switch (direction)
    {
    case MoveDirection::Left:
        if (vertical || !NoneFound(control.FindSelectableOnLeft()))
            return false;
        // A reversed control grows the other way, so Left at 0.5 with step 0.1 gives 0.6.
        target = reverse ? value + step : value - step;
        return true;
    case MoveDirection::Right:
        if (vertical || !NoneFound(control.FindSelectableOnRight()))
            return false;
        target = reverse ? value - step : value + step;
        return true;
    case MoveDirection::Up:
        if (!vertical || !NoneFound(control.FindSelectableOnUp()))
            return false;
        target = reverse ? value - step : value + step;
        return true;
    case MoveDirection::Down:
        if (!vertical || !NoneFound(control.FindSelectableOnDown()))
            return false;
        target = reverse ? value + step : value - step;
        return true;
    default:
        return false;
    }
}

void FlipLayout(Oxbind::Ref<RectTransform> rect, bool wasVertical, bool wasReversed, bool vertical, bool reversed)
{
    if (vertical != wasVertical)
        RectTransformUtility::FlipLayoutAxes(rect, true, true);
    if (reversed != wasReversed)
        RectTransformUtility::FlipLayoutOnAxis(rect, vertical ? 1 : 0, true, true);
}
} // namespace QuarnEngine::UI::AxisControl
