// What the scrollbar and the slider share as controls whose value runs along one axis: moves along
// the axis step the value instead of navigating, and a change of direction may flip their layout.
#pragma once

#include "Platform/Oxbind/Object.h"
#include "Scripts/QuarnEngine.UI/EventSystems/MoveDirection.h"

namespace QuarnEngine
{
class RectTransform;
}

namespace QuarnEngine::UI
{
class Selectable;

namespace AxisControl
{
// Automatic navigation finds no neighbour along the control's own axis.
bool KeepsToAxis(Selectable& control, bool vertical, bool alongVertical);
// A move along the axis with no neighbour that way: the value it sets, true. Otherwise false, and
// the move navigates as a plain selectable's does.
bool StepFor(Selectable& control, EventSystems::MoveDirection direction, bool vertical, bool reverse, float value, float step, float& target);
// After a change of direction: the axes swapped when the axis changed, then mirrored along the new
// axis when the reversal changed.
void FlipLayout(Oxbind::Ref<RectTransform> rect, bool wasVertical, bool wasReversed, bool vertical, bool reversed);
} // namespace AxisControl
} // namespace QuarnEngine::UI
