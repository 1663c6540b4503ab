#pragma once

// What the canvas alpha reads of a canvas group: the enabled group exactly of the canvas-group
// class on the object, its alpha and whether it ignores the groups above it.

namespace Quarn { class GameObject; }

namespace UI
{
// False when the object holds no enabled canvas group.
bool ReadEnabledCanvasGroup(const Quarn::GameObject& gameObject, float& alpha, bool& ignoreParentGroups);
}
