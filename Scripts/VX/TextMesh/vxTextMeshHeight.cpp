/*
 * Fits the object's scale to a maximum text height in every LateUpdate: the text is measured at
 * unit scale, a ratio is derived, and x and y are written from the scale recorded in Awake.
 * Starting from that recorded scale keeps repeated frames from compounding the shrinkage. It also
 * means that an x or y scale set by other code after Awake is overwritten.
 */
#include "Scripts/VX/TextMesh/vxTextMeshHeight.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Vector3.h"
#include "Scripts/VX/TextMesh/TextMeshMeasurement.h"

using namespace Oxbind::Literals;
using QuarnEngine::Vector3;

namespace vx
{
void vxTextMeshHeight::Awake()
{
    m_rTextMesh = GetComponent<QuarnEngine::TextMesh>();
    // Has to be read before the first ApplyConstraint, which replaces x and y with fitted values.
    const Vector3 scale = get_transform()->get_localScale();
    m_f2InitialLocalScale = QuarnEngine::Vector2(scale.x, scale.y);
}

void vxTextMeshHeight::LateUpdate()
{
    ApplyConstraint();
}

// Needs m_rTextMesh to be set; ApplyConstraint and OnDrawGizmos test it before they get here.
QuarnEngine::Vector2 vxTextMeshHeight::GetTextMeshSize()
{
    return MeasureTextMesh(m_rTextMesh);
}

void vxTextMeshHeight::ApplyConstraint()
{
    if (QuarnEngine::Object::op_Equality(m_rTextMesh, nullptr))
        return;
    // A text 2 high with maxHeight 1 gives 0.5: an initial scale of (3, 4) becomes (1.5, 2), or
    // (3, 2) without keepRatio. A text that fits gives 1, which restores the initial scale.
    const float ratio = ShrinkRatio(GetTextMeshHeight(), ComputeMaxHeight());
    Ref<QuarnEngine::Transform> transform = get_transform();
    const float x = keepRatio ? ratio * m_f2InitialLocalScale.x : m_f2InitialLocalScale.x;
    // The z scale stays: a zero one would make the inverse transform singular (children's hit tests
    // would give NaN).
    transform->set_localScale(Vector3(x, ratio * m_f2InitialLocalScale.y, transform->get_localScale().z));
}

void vxTextMeshHeight::OnDrawGizmos()
{
    // Gizmos can be drawn in the editor before Awake has run, so the text mesh is looked up here
    // too.
    if (QuarnEngine::Object::op_Equality(m_rTextMesh, nullptr))
        m_rTextMesh = GetComponent<QuarnEngine::TextMesh>();
    if (QuarnEngine::Object::op_Equality(m_rTextMesh, nullptr))
        return;
    const QuarnEngine::Vector2 size = GetTextMeshSize();
    // The box is drawn through this object's transform, so the current y scale is divided out
    // first: a limit of 1 at scale 0.5 becomes 2, which is drawn 1 high again.
    DrawFittingBoxGizmo(m_rTextMesh, size.x, UnscaledLimit(maxHeight, get_transform()->get_localScale().y));
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx, vxTextMeshHeight)
void vx::vxTextMeshHeight::Bind(Oxbind::ClassBuilder<vxTextMeshHeight>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/TextMesh/vxTextMeshHeight"_s);
    c.Field("keepRatio", &vxTextMeshHeight::keepRatio);
    c.Field("maxHeight", &vxTextMeshHeight::maxHeight);
    c.Field("m_rTextMesh", &vxTextMeshHeight::m_rTextMesh, Oxbind::Access::Private);
    c.Field("m_f2InitialLocalScale", &vxTextMeshHeight::m_f2InitialLocalScale, Oxbind::Access::Private);
    c.Method("ApplyConstraint", &vxTextMeshHeight::ApplyConstraint);
    c.Method("GetTextMeshSize", &vxTextMeshHeight::GetTextMeshSize);
    c.Method("GetTextMeshHeight", &vxTextMeshHeight::GetTextMeshHeight);
    c.Method("ComputeMaxHeight", &vxTextMeshHeight::ComputeMaxHeight);
    c.Method("Awake", &vxTextMeshHeight::Awake, Oxbind::Access::Private);
    c.Method("LateUpdate", &vxTextMeshHeight::LateUpdate, Oxbind::Access::Private);
    c.Method("OnDrawGizmos", &vxTextMeshHeight::OnDrawGizmos, Oxbind::Access::Private);
}
