// The size of a text mesh's text at unit scale, in its own units, whatever the object's placement:
// the object is taken out of its hierarchy, activated, its renderer enabled and its local pose reset
// while the renderer's bounds are read, then all is put back. An inactive object's components get
// their enable and disable messages meanwhile.
#pragma once

#include "Scripts/QuarnEngine/GUIElement.h"
#include "Scripts/QuarnEngine/Vector2.h"

namespace vx
{
QuarnEngine::Vector2 MeasureTextMesh(Oxbind::Ref<QuarnEngine::TextMesh> textMesh);
// The fitting ratio: limit / size when the size is positive and past the limit, else 1 (never enlarges).
float ShrinkRatio(float size, float limit);
// The fitting box of that size through the text mesh's transform in red, extending from the origin
// the way the anchor lays the text out.
void DrawFittingBoxGizmo(Oxbind::Ref<QuarnEngine::TextMesh> textMesh, float width, float height);
// The limit in the object's own units: divided by the scale along it (left as it is for a scale of 0).
float UnscaledLimit(float limit, float scale);
} // namespace vx
