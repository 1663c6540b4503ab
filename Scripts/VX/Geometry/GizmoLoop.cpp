/*
 * Draws a closed outline through a list of points.
 */
#include "Scripts/VX/Geometry/GizmoLoop.h"

#include "Scripts/QuarnEngine/Gizmos.h"

void vx::DrawGizmoLoop(Oxbind::Ref<System::Collections::Generic::List<QuarnEngine::Vector3>> points, QuarnEngine::Color color)
{
    using QuarnEngine::Gizmos;
    const QuarnEngine::Color previous = Gizmos::get_color();
    Gizmos::set_color(color);
    const int32_t count = points->get_Count();
    // With 4 points, i = 3 joins point 3 to (3 + 1) % 4 = 0. An empty list never reaches the
    // modulo.
    for (int32_t i = 0; i < count; ++i)
        Gizmos::DrawLine((*points)[i], (*points)[(i + 1) % count]);
    Gizmos::set_color(previous);
}
