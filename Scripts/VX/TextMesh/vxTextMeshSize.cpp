/*
 * Fits the object's scale to a maximum text length, at Start, in LateUpdate when live fitting is
 * on, and on request. Requests go through UpdateConstraint, which settles the letter case first
 * because it can change the text's length; Start and LateUpdate call ApplyConstraint alone. The
 * static functions find the component on another component's object and forward to it. Each fit
 * starts from the scale stored in Awake, so fitting again does not shrink the object further.
 */
#include "Scripts/VX/TextMesh/vxTextMeshSize.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/VX/TextMesh/TextMeshMeasurement.h"
#include "Scripts/VX/TextMesh/vxTextMeshCase.h"

using namespace Oxbind::Literals;
using QuarnEngine::Object;
using QuarnEngine::Vector3;

namespace vx
{
void vxTextMeshSize::Awake()
{
    m_rTextMesh = GetComponent<QuarnEngine::TextMesh>();
    // All three axes are kept, because ApplyConstraint writes z back from here as well.
    m_f3InitialLocalScale = get_transform()->get_localScale();
}

void vxTextMeshSize::Start()
{
    ApplyConstraint();
}

void vxTextMeshSize::LateUpdate()
{
    // The editLive flag counts only in the editor; elsewhere, with update off, the scale is fitted
    // in Start and then on request.
    if (update || (QuarnEngine::Application::get_isEditor() && editLive))
        ApplyConstraint();
}

QuarnEngine::Vector2 vxTextMeshSize::GetTextMeshSize()
{
    return MeasureTextMesh(m_rTextMesh);
}

void vxTextMeshSize::ApplyConstraint()
{
    if (Object::op_Equality(m_rTextMesh, nullptr))
        return;
    const float ratio = ShrinkRatio(GetTextMeshLength(), ComputeMaxLength());
    // A text 8 long with maxLength 2 gives a ratio of 0.25: an initial scale of (2, 2, 1) becomes
    // (0.5, 0.5, 1), or (0.5, 2, 1) without keepRatio.
    const float y = keepRatio ? ratio * m_f3InitialLocalScale.y : m_f3InitialLocalScale.y;
    get_transform()->set_localScale(Vector3(ratio * m_f3InitialLocalScale.x, y, m_f3InitialLocalScale.z));
}

// Uses m_rTextMesh before any test, so it must be set; both _UpdateTextMeshSize overloads check it
// first.
void vxTextMeshSize::UpdateConstraint()
{
    Ref<vxTextMeshCase> textCase = m_rTextMesh->get_gameObject()->GetComponent<vxTextMeshCase>();
    if (Object::op_Inequality(textCase, nullptr))
        textCase->ApplyConstraint();
    ApplyConstraint();
}

void vxTextMeshSize::_UpdateTextMeshSize()
{
    if (Object::op_Equality(m_rTextMesh, nullptr))
        return;
    UpdateConstraint();
}

void vxTextMeshSize::_UpdateTextMeshSize(Ref<System::String> a_oCalibrationText)
{
    if (Object::op_Equality(m_rTextMesh, nullptr))
        return;
    // The calibration text stands in only while the scale is computed, so the scale can be made
    // for a longer text than the one on show.
    Ref<System::String> shown = m_rTextMesh->get_text();
    m_rTextMesh->set_text(a_oCalibrationText);
    UpdateConstraint();
    // The text returns exactly as it was read, even if the case component converted the
    // calibration text meanwhile. With update on, the next LateUpdate fits the scale to this text
    // again.
    m_rTextMesh->set_text(shown);
}

void vxTextMeshSize::UpdateTextMeshSize(Ref<QuarnEngine::Component> a_rComponent)
{
    if (Object::op_Equality(a_rComponent, nullptr))
        return;
    // The search covers the object that a_rComponent sits on, so any component of that object will
    // do as the argument, such as its text mesh.
    if (Ref<vxTextMeshSize> size = a_rComponent->GetComponent<vxTextMeshSize>(); Object::op_Inequality(size, nullptr))
        size->_UpdateTextMeshSize();
}

void vxTextMeshSize::UpdateTextMeshSize(Ref<QuarnEngine::Component> a_rComponent, Ref<System::String> a_oCalibrationText)
{
    if (Object::op_Equality(a_rComponent, nullptr))
        return;
    if (Ref<vxTextMeshSize> size = a_rComponent->GetComponent<vxTextMeshSize>(); Object::op_Inequality(size, nullptr))
        size->_UpdateTextMeshSize(a_oCalibrationText);
}

void vxTextMeshSize::OnDrawGizmos()
{
    if (QuarnEngine::Object::op_Equality(m_rTextMesh, nullptr))
        m_rTextMesh = GetComponent<QuarnEngine::TextMesh>();
    if (QuarnEngine::Object::op_Equality(m_rTextMesh, nullptr))
        return;
    const QuarnEngine::Vector2 size = GetTextMeshSize();
    // Only the width shows the limit; the height is the measured one. Dividing by the x scale
    // cancels the transform the box is drawn through: 1 at scale 0.25 becomes 4.
    DrawFittingBoxGizmo(m_rTextMesh, UnscaledLimit(maxLength, get_transform()->get_localScale().x), size.y);
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx, vxTextMeshSize)
void vx::vxTextMeshSize::Bind(Oxbind::ClassBuilder<vxTextMeshSize>& c)
{
    using S = vxTextMeshSize;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/TextMesh/vxTextMeshSize"_s);
    c.Field("keepRatio", &S::keepRatio);
    c.Field("maxLength", &S::maxLength);
    c.Field("update", &S::update);
    c.Field("editLive", &S::editLive);
    c.Field("m_rTextMesh", &S::m_rTextMesh, Oxbind::Access::Private);
    c.Field("m_f3InitialLocalScale", &S::m_f3InitialLocalScale, Oxbind::Access::Private);
    c.Method("UpdateConstraint", &S::UpdateConstraint);
    c.Method("ApplyConstraint", &S::ApplyConstraint);
    // The casts select one overload each, since the bare name would be ambiguous. The static pair
    // below needs plain function pointer types instead of member ones.
    c.Method("_UpdateTextMeshSize", static_cast<void (S::*)()>(&S::_UpdateTextMeshSize));
    c.Method("_UpdateTextMeshSize", static_cast<void (S::*)(Ref<System::String>)>(&S::_UpdateTextMeshSize));
    c.Method("UpdateTextMeshSize", static_cast<void (*)(Ref<QuarnEngine::Component>)>(&S::UpdateTextMeshSize));
    c.Method("UpdateTextMeshSize", static_cast<void (*)(Ref<QuarnEngine::Component>, Ref<System::String>)>(&S::UpdateTextMeshSize));
    c.Method("GetTextMeshSize", &S::GetTextMeshSize);
    c.Method("GetTextMeshLength", &S::GetTextMeshLength);
    c.Method("ComputeMaxLength", &S::ComputeMaxLength);
    c.Method("Awake", &S::Awake, Oxbind::Access::Private);
    c.Method("Start", &S::Start, Oxbind::Access::Private);
    c.Method("LateUpdate", &S::LateUpdate, Oxbind::Access::Private);
    c.Method("OnDrawGizmos", &S::OnDrawGizmos, Oxbind::Access::Private);
}
