/*
 * Turns a graphic into a mask for the objects below it and keeps both sides informed when that
 * state changes. Enabling, disabling or a change in a sibling graphic leads to
 * NotifyMaskStateChanged, which flags the graphic's canvas renderer, dirties its material and
 * tells the maskable components further down. GetModifiedMaterial supplies the mask graphic's own
 * material as a private copy, which this class owns and must destroy. The graphic and rect
 * transform are looked up lazily and kept.
 */
#include "Scripts/QuarnEngine.UI/UI/Mask.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine.UI/UI/Misc.h"
#include "Scripts/QuarnEngine.UI/UI/Graphic.h"
#include "Scripts/QuarnEngine.UI/UI/ListPool.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/HideFlags.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/Serialization/FormerlySerializedAsAttribute.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using System::String;
using QuarnEngine::Material;
using QuarnEngine::UI::Mask;

Ref<QuarnEngine::UI::Graphic> Mask::get_graphic()
{
    // The engine's own test also fails for a destroyed graphic, so a replacement on the same
    // object is found at the next call.
    if (!QuarnEngine::Object::op_Implicit(m_Graphic))
        m_Graphic = GetComponent<Graphic>();
    return m_Graphic;
}

Ref<QuarnEngine::RectTransform> Mask::get_rectTransform()
{
    if (m_RectTransform == nullptr)
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

void Mask::set_showMaskGraphic(bool value)
{
    // An unchanged value stops here and spares the graphic a material rebuild.
    if (value == m_ShowMaskGraphic)
        return;
    m_ShowMaskGraphic = value;
    if (QuarnEngine::Object::op_Implicit(get_graphic()))
        get_graphic()->SetMaterialDirty();
}

bool Mask::MaskEnabled()
{
    // MaskableGraphic counts an ancestor towards its stencil depth only when this is true, so a
    // mask without a graphic adds no level.
    return IsActive() && QuarnEngine::Object::op_Implicit(get_graphic());
}

void Mask::OnSiblingGraphicEnabledDisabled()
{
    NotifyMaskStateChanged();
}

void Mask::OnEnable()
{
    UIBehaviour::OnEnable();
    NotifyMaskStateChanged();
}

void Mask::OnDisable()
{
    UIBehaviour::OnDisable();
    // Dropped before the notification, which dirties the graphic's material, so the old copy is
    // already given up when the material is next worked out.
    ClearCachedMaterial();
    NotifyMaskStateChanged();
}

bool Mask::IsRaycastLocationValid(Vector2 sp, Ref<Camera> eventCamera)
{
    return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform(), sp, eventCamera);
}

Ref<Material> Mask::GetModifiedMaterial(Ref<Material> baseMaterial)
{
    // Runs before the activity test, so at most one copy is held and an inactive mask keeps none.
    // The base material itself is never changed.
    ClearCachedMaterial();
    if (!IsActive())
        return baseMaterial;
    Ref<Material> copy = Oxbind::New<Material>(baseMaterial);
    copy->set_name(String::New("Mask  (") + baseMaterial->get_name() + ")");
    copy->set_hideFlags(HideFlags::HideAndDontSave);
    // Kept so that ClearCachedMaterial can destroy the copy later; without this reference nothing
    // here could free it.
    m_RenderMaterial = copy;
    // 15 lets the graphic's colour through and 0 holds it back, so the mask can work without being
    // seen. A material lacking the property gets a warning, but its copy is still returned and
    // showMaskGraphic has no effect on it.
    if (copy->HasProperty(String::New("_ColorMask")))
        copy->SetInt(String::New("_ColorMask"), m_ShowMaskGraphic ? 15 : 0);
    else
        Debug::LogWarning(String::Concat(Ref<System::Object>(String::New("Material ")), Ref<System::Object>(baseMaterial)) +
                              " doesn't have color mask",
                          baseMaterial);
    return copy;
}

void Mask::ClearCachedMaterial()
{
    // Accepts a null reference, so the first call needs no check. Clearing the field afterwards
    // keeps a material from being destroyed twice.
    Misc::DestroyImmediate(m_RenderMaterial);
    m_RenderMaterial = nullptr;
}

void Mask::NotifyMaskStateChanged()
{
    if (QuarnEngine::Object::op_Implicit(get_graphic()))
    {
        // Follows the current activity, so the same method serves for switching the mask on and
        // off.
        get_graphic()->get_canvasRenderer()->set_isMask(IsActive());
        get_graphic()->SetMaterialDirty();
    }
    Ref<ComponentListPool::Items> components = ComponentListPool::Get();
    GetComponentsInChildren<Component>(components);
    for (int32_t i = 0; i < components->get_Count(); ++i)
    {
        Ref<Component> component = components->get_Item(i);
        // The search also returns this object's own components. They are passed over because a
        // mask acts on descendants only; MaskableGraphic likewise starts its walk at the parent.
        // The mask's own graphic was dirtied above.
        if (!QuarnEngine::Object::op_Implicit(component) ||
            QuarnEngine::Object::op_Equality(component->get_gameObject(), get_gameObject()))
            continue;
        if (Ref<IMaskable> maskable = Oxbind::As<IMaskable>(component))
            maskable->ParentMaskStateChanged();
    }
    ComponentListPool::Release(components);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, Mask)

void Mask::Bind(ClassBuilder<Mask>& c)
{
    c.Implements<IGraphicEnabledDisabled>();
    c.Implements<IMask>();
    c.Implements<ICanvasRaycastFilter>();
    c.Implements<IMaterialModifier>();
    c.Attribute<ExecuteInEditMode>();
    c.Attribute<AddComponentMenu>(String::New("UI/Mask"), 13);
    // Data saved under the former name m_ShowGraphic still loads into this field, so dropping the
    // attribute would lose that setting in older assets.
    c.Field("m_ShowMaskGraphic", &Mask::m_ShowMaskGraphic, Access::Private)
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_ShowGraphic")
        .Attribute<SerializeField>();
    c.Field("m_RenderMaterial", &Mask::m_RenderMaterial, Access::Private);
    c.Field("m_Graphic", &Mask::m_Graphic, Access::Private);
    c.Field("m_RectTransform", &Mask::m_RectTransform, Access::Private);
    c.Property("graphic", &Mask::get_graphic);
    c.Property("rectTransform", &Mask::get_rectTransform);
    c.Property("showMaskGraphic", &Mask::get_showMaskGraphic, &Mask::set_showMaskGraphic);
    c.Override("OnEnable", &Mask::OnEnable, Access::Protected);
    c.Override("OnDisable", &Mask::OnDisable, Access::Protected);
    c.Virtual("MaskEnabled", &Mask::MaskEnabled);
    c.Virtual("OnSiblingGraphicEnabledDisabled", &Mask::OnSiblingGraphicEnabledDisabled);
    c.Virtual("IsRaycastLocationValid", &Mask::IsRaycastLocationValid);
    c.Virtual("GetModifiedMaterial", &Mask::GetModifiedMaterial);
    c.Method("NotifyMaskStateChanged", &Mask::NotifyMaskStateChanged, Access::Private);
    c.Method("ClearCachedMaterial", &Mask::ClearCachedMaterial, Access::Private);
}
