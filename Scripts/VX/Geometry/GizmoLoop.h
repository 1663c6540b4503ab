// The outline gizmo the framework's shapes share.
#pragma once

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/Color.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace vx
{
// A line from each point to the next and from the last back to the first, in `color`; the gizmo
// colour found is put back.
void DrawGizmoLoop(Oxbind::Ref<System::Collections::Generic::List<QuarnEngine::Vector3>> points, QuarnEngine::Color color);
} // namespace vx
