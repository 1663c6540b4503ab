/*
 * Shows a mesh in a single vertex colour without touching the source mesh: it copies the source
 * into an instance of its own, paints that copy and assigns it to the MeshFilter. The instance,
 * the source mesh and the last applied colour and intensity each sit in a holder tied to this
 * component, and a holder that fails IsValid is replaced. Setters store the new value first and
 * then compare it with the saved state, so the mesh is rewritten only on a difference. A changed
 * source triggers the full path of copy, name, colour and filter; a changed colour repaints only.
 * Several getters create what they need, so reading a value can itself start an update.
 */
#include "Scripts/VX/Mesh/vxVertexColor.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/VX/Mesh/OwnedMesh.h"
#include "Scripts/VX/Mesh/vxMeshUtilities.h"
#include "Scripts/VX/Utilities/vxColorUtility.h"

using namespace Oxbind::Literals;
using QuarnEngine::Mesh;
using QuarnEngine::MeshFilter;
using QuarnEngine::MeshRenderer;
using QuarnEngine::Object;

namespace vx
{
// Assigning the value that is already applied does not repaint the mesh.
void vxVertexColor::set_VertexColor(Color value)
{
    vertexColor = value;
    UpdateColorIfNeeded();
}

// Takes the colour channels only; the current alpha is kept and the alpha of the argument is
// ignored.
void vxVertexColor::set_RGB(Color value)
{
    vertexColor = Color(value.r, value.g, value.b, vertexColor.a);
    UpdateColorIfNeeded();
}

void vxVertexColor::set_Alpha(float value)
{
    vertexColor.a = value;
    UpdateColorIfNeeded();
}

void vxVertexColor::set_Intensity(float value)
{
    intensity = value;
    UpdateColorIfNeeded();
}

// The field must be stored first, because UpdateMeshResourceIfNeeded compares it with the mesh
// that was last copied.
void vxVertexColor::set_SharedMesh(Ref<Mesh> value)
{
    sharedMesh = value;
    UpdateMeshResourceIfNeeded();
}

// The one ownership test used for all four holders; a failure makes the caller build a new holder.
bool vxVertexColor::IsValid(Holder a_rHolder) { return OwnedMesh::IsOwn(a_rHolder, this); }

Ref<Mesh> vxVertexColor::get_MeshInstance()
{
    if (!IsValid(m_oRefMeshInstance))
    {
        // The new holder must be in the field before UpdateMeshResource runs, because that method
        // calls get_MeshInstance again. Otherwise the nested call would find no valid holder and
        // recurse without end.
        m_oRefMeshInstance = OwnedMesh::NewMeshHolder(this, false);
        CheckForLostReferences(m_oRefMeshInstance, m_rRefMeshInstance_Last);
        UpdateMeshResource();
    }
    return Oxbind::As<Mesh>(m_oRefMeshInstance->get_Reference());
}

// The check guarantees that a holder exists, so only the mesh inside it can be null, which means
// no source has been set.
Ref<Mesh> vxVertexColor::get_MeshResource()
{
    CheckForMeshResourceValididty();
    return Oxbind::As<Mesh>(m_oRefMeshResource->get_Reference());
}

void vxVertexColor::set_MeshResource(Ref<Mesh> value)
{
    CheckForMeshResourceValididty();
    m_oRefMeshResource->set_Reference(value);
}

// A newly created container does not hold the applied colour, so UpdateColor fills it before it is
// read. In play mode the check runs on the first read only and the flag skips it afterwards;
// outside play mode it runs on every read.
vxVertexColor::Color vxVertexColor::get_SavedVertexColor()
{
    if (QuarnEngine::Application::get_isPlaying())
    {
        if (!m_bSavedVertexColorInit)
        {
            if (!CheckSavedVertexColorValidity())
                UpdateColor();
            m_bSavedVertexColorInit = true;
        }
    }
    else if (!CheckSavedVertexColorValidity())
        UpdateColor();
    return Oxbind::Cast<vxColorContainer>(m_oRefSavedVertexColor->get_Reference())->color;
}

void vxVertexColor::set_SavedVertexColor(Color value)
{
    // Called for its side effect: it makes sure there is a container to write to. The result does
    // not matter because the value is overwritten next.
    CheckSavedVertexColorValidity();
    Oxbind::Cast<vxColorContainer>(m_oRefSavedVertexColor->get_Reference())->color = value;
}

float vxVertexColor::get_SavedIntensity()
{
    // As with the saved colour, a new container is filled by UpdateColor, which stores both the
    // colour and the intensity.
    if (!CheckSavedIntensityValidity())
        UpdateColor();
    else if (!m_bSavedItensityInit)
    {
        if (!CheckSavedVertexColorValidity())
            UpdateColor();
        m_bSavedItensityInit = true;
    }
    return Oxbind::Cast<vxFloatContainer>(m_oRefSavedIntensity->get_Reference())->value;
}

void vxVertexColor::set_SavedIntensity(float value)
{
    CheckSavedIntensityValidity();
    Oxbind::Cast<vxFloatContainer>(m_oRefSavedIntensity->get_Reference())->value = value;
}

void vxVertexColor::UpdateColorIfNeeded()
{
    const Color color = vertexColor;
    // Reading the saved values may already have repainted through their getters. The saved state
    // then equals the fields, so the mesh is not painted a second time.
    if (color != get_SavedVertexColor() || intensity != get_SavedIntensity())
        UpdateColor();
}

// Intensity scales red, green and blue but not alpha: (1, 0.5, 0, 0.8) at 0.5 is painted as (0.5,
// 0.25, 0, 0.8). The saved colour is the unscaled one, because UpdateColorIfNeeded compares it
// with vertexColor directly.
void vxVertexColor::UpdateColor()
{
    const Color c = vertexColor;
    const float i = intensity;
    vxMeshColorUtility::SetVertexColor(get_MeshInstance(), Color(c.r * i, c.g * i, c.b * i, c.a));
    set_SavedVertexColor(c);
    set_SavedIntensity(i);
}

// Compares mesh identity, so edits made inside the same source mesh are not noticed; call
// UpdateMeshResource for those. Returns true when a full update ran, which includes the repaint.
bool vxVertexColor::UpdateMeshResourceIfNeeded()
{
    if (Object::op_Equality(get_MeshResource(), sharedMesh))
        return false;
    UpdateMeshResource();
    return true;
}

void vxVertexColor::UpdateMeshResource()
{
    // The source has to be recorded before the copy, which reads it back through get_MeshResource.
    set_MeshResource(sharedMesh);
    Ref<Mesh> instance = get_MeshInstance();
    vxMeshCopyUtility::CopyMesh(get_MeshResource(), instance);
    // Any mark already in the name is removed before one is appended, so repeated updates, or a
    // source that is itself such an instance, do not pile up marks.
    instance->set_name(instance->get_name()->Replace(System::String::New(mc_oMeshInstancePrefix), System::String::get_Empty()) + mc_oMeshInstancePrefix);
    // Must follow the copy, since CopyMesh brings the source's own colours into the instance and
    // would overwrite the tint.
    UpdateColor();
    UpdateMeshRendererAndFilter();
}

// Adopts the mesh that the MeshFilter currently shows as the source. Without a filter the source
// stays as it was.
void vxVertexColor::InitializeMeshResource()
{
    Ref<MeshFilter> filter = GetComponent<MeshFilter>();
    if (!Object::op_Implicit(filter))
        return;
    sharedMesh = filter->get_sharedMesh();
    UpdateMeshResourceIfNeeded();
}

// Adds a missing filter or renderer, so the component also works on a bare object. With no source
// mesh the filter is emptied, and the instance is not requested. The filter is assigned only when
// its mesh differs.
void vxVertexColor::UpdateMeshRendererAndFilter()
{
    Ref<MeshFilter> filter = GetComponent<MeshFilter>();
    if (!Object::op_Implicit(filter))
        filter = get_gameObject()->AddComponent<MeshFilter>();
    if (Object::op_Equality(get_MeshResource(), nullptr))
        filter->set_sharedMesh(nullptr);
    else
    {
        Ref<Mesh> instance = get_MeshInstance();
        if (Object::op_Inequality(filter->get_sharedMesh(), instance))
            filter->set_sharedMesh(instance);
    }
    if (!Object::op_Implicit(GetComponent<MeshRenderer>()))
        get_gameObject()->AddComponent<MeshRenderer>();
}

// Returns whether the holder was already valid. A replacement starts without a mesh, so
// get_MeshResource gives null until a source is set.
bool vxVertexColor::CheckForMeshResourceValididty()
{
    if (IsValid(m_oRefMeshResource))
        return true;
    m_oRefMeshResource = QuarnEngine::ScriptableObject::CreateInstance<vxReference_OneOwner_Object>();
    m_oRefMeshResource->Create(nullptr, this, false);
    CheckForLostReferences(m_oRefMeshResource, m_rRefMeshResource_Last);
    return false;
}

// False tells the caller that the container is new and does not yet record any applied colour;
// get_SavedVertexColor reacts to that by repainting.
bool vxVertexColor::CheckSavedVertexColorValidity()
{
    if (IsValid(m_oRefSavedVertexColor))
        return true;
    m_oRefSavedVertexColor = QuarnEngine::ScriptableObject::CreateInstance<vxReference_OneOwner_Object>();
    m_oRefSavedVertexColor->Create(QuarnEngine::ScriptableObject::CreateInstance<vxColorContainer>(), this, true);
    CheckForLostReferences(m_oRefSavedVertexColor, m_rRefSavedVertexColor_Last);
    return false;
}

bool vxVertexColor::CheckSavedIntensityValidity()
{
    if (IsValid(m_oRefSavedIntensity))
        return true;
    m_oRefSavedIntensity = QuarnEngine::ScriptableObject::CreateInstance<vxReference_OneOwner_Object>();
    m_oRefSavedIntensity->Create(QuarnEngine::ScriptableObject::CreateInstance<vxFloatContainer>(), this, true);
    CheckForLostReferences(m_oRefSavedIntensity, m_rRefSavedIntensity_Last);
    return false;
}

// The current holder is passed by value and cannot be replaced by this call, while the last one is
// passed by reference so that it can be.
void vxVertexColor::CheckForLostReferences(Holder a_rCurrent, Holder& a_rLast) { OwnedMesh::ReleaseLost(this, a_rCurrent, a_rLast); }

void vxVertexColor::CheckForLostReferences()
{
    CheckForLostReferences(m_oRefMeshInstance, m_rRefMeshInstance_Last);
    CheckForLostReferences(m_oRefMeshResource, m_rRefMeshResource_Last);
    CheckForLostReferences(m_oRefSavedVertexColor, m_rRefSavedVertexColor_Last);
    CheckForLostReferences(m_oRefSavedIntensity, m_rRefSavedIntensity_Last);
}

void vxVertexColor::Awake()
{
    // Only outside play mode does a component without a source take over the mesh of its filter;
    // in play mode an unset source stays unset.
    if (!QuarnEngine::Application::get_isPlaying() && Object::op_Equality(sharedMesh, nullptr))
        InitializeMeshResource();
    // A full mesh update already paints the colour, so the separate colour check is needed only
    // when the source is unchanged.
    if (!UpdateMeshResourceIfNeeded())
        UpdateColorIfNeeded();
    // Runs in either case, because the filter or renderer may be missing even when the mesh and
    // colour are up to date.
    UpdateMeshRendererAndFilter();
}

void vxVertexColor::OnDestroy()
{
    // Has to come before the loop, while the current holders still exist to be compared with the
    // last ones.
    CheckForLostReferences();
    for (Holder holder : {m_oRefMeshInstance, m_oRefMeshResource, m_oRefSavedVertexColor, m_oRefSavedIntensity})
        if (Object::op_Implicit(holder))
            Object::DestroyImmediate(holder);
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx, vxVertexColor)
void vx::vxVertexColor::Bind(Oxbind::ClassBuilder<vxVertexColor>& c)
{
    using Oxbind::Access;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Mesh/vxVertexColor"_s);
    // Makes Awake and OnDestroy run in the editor too, which is why the code distinguishes play
    // mode.
    c.Attribute<QuarnEngine::ExecuteInEditMode>();
    c.Field("vertexColor", &vxVertexColor::vertexColor);
    c.Field("intensity", &vxVertexColor::intensity);
    c.Field("sharedMesh", &vxVertexColor::sharedMesh);
    // Binds a private holder so that it is saved with the component but not shown in the
    // inspector. The saved holders can therefore come back on load and are tested by IsValid
    // before use.
    const auto hidden = [&c](const char* name, Holder vxVertexColor::*field) {
        c.Field(name, field, Access::Private).template Attribute<QuarnEngine::SerializeField>().template Attribute<QuarnEngine::HideInInspector>();
    };
    hidden("m_oRefSavedVertexColor", &vxVertexColor::m_oRefSavedVertexColor);
    hidden("m_oRefSavedIntensity", &vxVertexColor::m_oRefSavedIntensity);
    hidden("m_oRefMeshInstance", &vxVertexColor::m_oRefMeshInstance);
    hidden("m_oRefMeshResource", &vxVertexColor::m_oRefMeshResource);
    // The last holders and the two flags are private and carry no serialize attribute, so they are
    // not saved and begin at their initial values after a load.
    c.Field("m_rRefMeshInstance_Last", &vxVertexColor::m_rRefMeshInstance_Last, Access::Private);
    c.Field("m_rRefMeshResource_Last", &vxVertexColor::m_rRefMeshResource_Last, Access::Private);
    c.Field("m_rRefSavedVertexColor_Last", &vxVertexColor::m_rRefSavedVertexColor_Last, Access::Private);
    c.Field("m_rRefSavedIntensity_Last", &vxVertexColor::m_rRefSavedIntensity_Last, Access::Private);
    c.Field("m_bSavedVertexColorInit", &vxVertexColor::m_bSavedVertexColorInit, Access::Private);
    c.Field("m_bSavedItensityInit", &vxVertexColor::m_bSavedItensityInit, Access::Private);
    c.Property("VertexColor", &vxVertexColor::get_VertexColor, &vxVertexColor::set_VertexColor);
    c.Property("RGB", &vxVertexColor::get_RGB, &vxVertexColor::set_RGB);
    c.Property("Alpha", &vxVertexColor::get_Alpha, &vxVertexColor::set_Alpha);
    c.Method("set_Intensity", &vxVertexColor::set_Intensity);
    c.Property("SharedMesh", &vxVertexColor::get_SharedMesh, &vxVertexColor::set_SharedMesh);
    c.Property("MeshInstance", &vxVertexColor::get_MeshInstance, &vxVertexColor::set_MeshInstance);
    c.Property("MeshResource", &vxVertexColor::get_MeshResource, &vxVertexColor::set_MeshResource);
    c.Property("SavedVertexColor", &vxVertexColor::get_SavedVertexColor, &vxVertexColor::set_SavedVertexColor);
    c.Property("SavedIntensity", &vxVertexColor::get_SavedIntensity, &vxVertexColor::set_SavedIntensity);
    c.Method("UpdateColorIfNeeded", &vxVertexColor::UpdateColorIfNeeded);
    c.Method("UpdateColor", &vxVertexColor::UpdateColor);
    c.Method("UpdateMeshResourceIfNeeded", &vxVertexColor::UpdateMeshResourceIfNeeded);
    c.Method("UpdateMeshResource", &vxVertexColor::UpdateMeshResource);
    c.Method("ResetInstance", &vxVertexColor::ResetInstance);
    c.Method("InitializeMeshResource", &vxVertexColor::InitializeMeshResource);
    c.Method("UpdateMeshRendererAndFilter", &vxVertexColor::UpdateMeshRendererAndFilter);
    c.Method("CheckForMeshResourceValididty", &vxVertexColor::CheckForMeshResourceValididty);
    c.Method("CheckSavedVertexColorValidity", &vxVertexColor::CheckSavedVertexColorValidity);
    c.Method("CheckSavedIntensityValidity", &vxVertexColor::CheckSavedIntensityValidity);
    c.Method("CheckForLostReferences", Oxbind::Overload<void()>(&vxVertexColor::CheckForLostReferences));
    c.Method("CheckForLostReferences", Oxbind::Overload<void(Holder, Holder&)>(&vxVertexColor::CheckForLostReferences));
    // Private in C++, but bound by name so that the engine can call them as lifecycle messages.
    c.Method("Awake", &vxVertexColor::Awake, Access::Private);
    c.Method("OnDestroy", &vxVertexColor::OnDestroy, Access::Private);
}
