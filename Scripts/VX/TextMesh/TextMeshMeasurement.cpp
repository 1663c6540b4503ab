/*
 * Measures a text mesh and supplies the arithmetic for keeping it within a limit. The measured
 * size and the limit go into ShrinkRatio, whose result the fitting components multiply into their
 * scale. For the gizmo the limit passes through UnscaledLimit and ends up as one side of the drawn
 * box. No state is kept between calls.
 */
#include "Scripts/VX/TextMesh/TextMeshMeasurement.h"

#include "Scripts/VX/Geometry/vxRectangle.h"

#include "Scripts/QuarnEngine/Bounds.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/Vector3.h"

using Oxbind::Ref;
using QuarnEngine::Vector3;

namespace vx
{
QuarnEngine::Vector2 MeasureTextMesh(Ref<QuarnEngine::TextMesh> textMesh)
{
    Ref<QuarnEngine::Transform> transform = textMesh->get_transform();
    Ref<QuarnEngine::GameObject> gameObject = textMesh->get_gameObject();
    Ref<QuarnEngine::Renderer> renderer = textMesh->get_renderer();
    Ref<QuarnEngine::Transform> parent = transform->get_parent();
    const bool rendererEnabled = renderer->get_enabled();
    const bool active = gameObject->get_activeSelf();
    const Vector3 localPosition = transform->get_localPosition();
    const QuarnEngine::Quaternion localRotation = transform->get_localRotation();
    const Vector3 localScale = transform->get_localScale();

    // Without a parent and with an identity pose, no scale or rotation from the hierarchy can
    // enter the bounds read below.
    transform->set_parent(nullptr);
    gameObject->SetActive(true);
    renderer->set_enabled(true);
    transform->set_localPosition(Vector3::get_zero());
    transform->set_localRotation(QuarnEngine::Quaternion::get_identity());
    transform->set_localScale(Vector3::get_one());

    const Vector3 extents = renderer->get_bounds().get_extents();

    // The parent goes back before the local pose, because reparenting can rewrite the local
    // values; the saved ones must be written last.
    transform->set_parent(parent);
    gameObject->SetActive(active);
    renderer->set_enabled(rendererEnabled);
    transform->set_localPosition(localPosition);
    transform->set_localRotation(localRotation);
    transform->set_localScale(localScale);
    // Extents are half sizes: (1.5, 0.5) gives a size of (3, 1).
    return QuarnEngine::Vector2(2.0F * extents.x, 2.0F * extents.y);
}

float ShrinkRatio(float size, float limit)
{
    // A size of 4 with a limit of 3 gives 0.75. The second test keeps a zero size from being
    // divided by when the limit is negative.
    return size > limit && size > 0.0F ? limit / size : 1.0F;
}

void DrawFittingBoxGizmo(Ref<QuarnEngine::TextMesh> textMesh, float width, float height)
{
    // Per anchor, upper-left to lower-right: the direction the box extends in.
    static const float kDirections[9][2] = {{1, -1}, {0, -1}, {-1, -1}, {1, 0}, {0, 0}, {-1, 0}, {1, 1}, {0, 1}, {-1, 1}};
    const int32_t anchor = static_cast<int32_t>(textMesh->get_anchor());
    // An anchor outside the table gets direction 0, the same as the middle one.
    const float dx = anchor >= 0 && anchor < 9 ? kDirections[anchor][0] : 0.0F;
    const float dy = anchor >= 0 && anchor < 9 ? kDirections[anchor][1] : 0.0F;
    // The box is shifted by half its size: upper-left with 4 by 2 gives (2, -1).
    Oxbind::New<vxRectangle>(width * dx / 2.0F, height * dy / 2.0F, width, height)
        ->DisplayLinesGizmos(textMesh->get_transform(), QuarnEngine::Color(1.0F, 0.0F, 0.0F, 1.0F));
}

float UnscaledLimit(float limit, float scale)
{
    return scale != 0.0F ? limit / scale : limit;
}
} // namespace vx
