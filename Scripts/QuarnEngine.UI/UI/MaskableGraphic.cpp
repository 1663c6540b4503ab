/*
 * Gives a graphic the stencil material that fits the masks above it. Events such as enabling,
 * reparenting or a mask change only raise m_ShouldRecalculate; the ancestors are walked at the
 * next get_material call, which then takes a copy from StencilMaterial if one is needed. The copy
 * is held until the material is dirtied or the graphic disabled, and then handed back through
 * ClearMaskMaterial. IMask and IMaskable, through which masks and graphics address each other, are
 * bound here as well.
 */
#include "Scripts/QuarnEngine.UI/UI/MaskableGraphic.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.UI/UI/ListPool.h"
#include "Scripts/QuarnEngine.UI/UI/StencilMaterial.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Renderer.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::Material;
using QuarnEngine::UI::MaskableGraphic;

namespace
{
// At depth 8 the stencil value is (1 << 8) - 1 = 255, the largest an eight-bit stencil can hold.
constexpr int32_t kMaxMaskDepth = 8;

// Whether any component of t implements IMask; with enabledOnly, one that reports itself enabled.
bool CarriesMask(Ref<QuarnEngine::Transform> t, Ref<System::Collections::Generic::List<QuarnEngine::Component>> components, bool enabledOnly)
{
    // The caller lends the list, so one pooled list serves the whole climb through the ancestors.
    t->GetComponents<QuarnEngine::Component>(components);
    for (int32_t i = 0; i < components->get_Count(); ++i)
    {
        // With enabledOnly a disabled mask does not end the search; another mask on the same
        // object can still answer.
        Ref<QuarnEngine::UI::IMask> mask = Oxbind::As<QuarnEngine::UI::IMask>(components->get_Item(i));
        if (mask != nullptr && (!enabledOnly || mask->MaskEnabled()))
            return true;
    }
    return false;
}
} // namespace

void MaskableGraphic::set_maskable(bool value)
{
    if (value == m_Maskable)
        return;
    m_Maskable = value;
    // The mask walk depends on it: without a new walk the old stencil copy would be taken again.
    m_ShouldRecalculate = true;
    SetMaterialDirty();
}

Ref<Material> MaskableGraphic::get_material()
{
    // Must come first: the test below and the stencil value both rely on the fields it refreshes.
    UpdateInternalState();
    // One low bit is set per mask level: depth 1 gives 1, depth 2 gives 3, depth 3 gives 7. A copy
    // already held is reused, so repeated reads take no further one.
    if (m_IncludeForMasking && !QuarnEngine::Object::op_Implicit(m_MaskMaterial))
        m_MaskMaterial = StencilMaterial::Add(Graphic::get_material(), (1 << m_StencilValue) - 1);
    // Without a stencil copy the graphic draws with its plain material.
    return m_MaskMaterial != nullptr ? m_MaskMaterial : Graphic::get_material();
}

void MaskableGraphic::set_material(Ref<Material> value)
{
    Graphic::set_material(value);
}

void MaskableGraphic::SetMaterialDirty()
{
    Graphic::SetMaterialDirty();
    ClearMaskMaterial();
}

void MaskableGraphic::ParentMaskStateChanged()
{
    // Raised before dirtying, so any material read set off by that call already walks the
    // ancestors again.
    m_ShouldRecalculate = true;
    SetMaterialDirty();
}

void MaskableGraphic::OnEnable()
{
    Graphic::OnEnable();
    m_ShouldRecalculate = true;
}

void MaskableGraphic::OnDisable()
{
    Graphic::OnDisable();
    ClearMaskMaterial();
}

void MaskableGraphic::OnTransformParentChanged()
{
    Graphic::OnTransformParentChanged();
    // The ancestors are different now, so the stored depth and masking flag no longer hold.
    m_ShouldRecalculate = true;
}

void MaskableGraphic::ClearMaskMaterial()
{
    // Returns the copy taken in get_material. Nulling the field prevents a second return and makes
    // the next read take a copy that fits the current state.
    StencilMaterial::Remove(m_MaskMaterial);
    m_MaskMaterial = nullptr;
}

void MaskableGraphic::UpdateInternalState()
{
    if (!m_ShouldRecalculate)
        return;
    // Worked out even when the graphic is not maskable; m_IncludeForMasking alone decides whether
    // the depth is used.
    m_StencilValue = GetStencilForGraphic();
    m_IncludeForMasking = false;
    if (m_Maskable)
    {
        Ref<ComponentListPool::Items> components = ComponentListPool::Get();
        for (Ref<Transform> t = get_transform()->get_parent(); QuarnEngine::Object::op_Implicit(t); t = t->get_parent())
        {
            // Passing false counts disabled masks too. Under a disabled mask alone the graphic is
            // included with depth 0, which gives the stencil value (1 << 0) - 1 = 0.
            if (CarriesMask(t, components, false))
            {
                m_IncludeForMasking = true;
                break;
            }
        }
        ComponentListPool::Release(components);
    }
    // Lowered last; later reads skip both walks until an event raises it again.
    m_ShouldRecalculate = false;
}

int32_t MaskableGraphic::GetStencilForGraphic()
{
    int32_t depth = 0;
    Ref<ComponentListPool::Items> components = ComponentListPool::Get();
    // Starts at the parent, so a mask on the graphic's own object adds nothing to its depth.
    for (Ref<Transform> t = get_transform()->get_parent(); QuarnEngine::Object::op_Implicit(t); t = t->get_parent())
    {
        // Two enabled masks with a plain object between them give 2; a ninth masking ancestor
        // leaves the depth at 8.
        if (CarriesMask(t, components, true))
            depth = Mathf::Clamp(depth + 1, 0, kMaxMaskDepth);
    }
    ComponentListPool::Release(components);
    return depth;
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, MaskableGraphic)

void MaskableGraphic::Bind(ClassBuilder<MaskableGraphic>& c)
{
    c.Abstract();
    c.Implements<IMaskable>();
    c.Field("m_Maskable", &MaskableGraphic::m_Maskable, Access::Private);
    c.Field("m_MaskMaterial", &MaskableGraphic::m_MaskMaterial, Access::Protected);
    c.Field("m_IncludeForMasking", &MaskableGraphic::m_IncludeForMasking, Access::Protected);
    c.Field("m_StencilValue", &MaskableGraphic::m_StencilValue, Access::Protected);
    c.Field("m_ShouldRecalculate", &MaskableGraphic::m_ShouldRecalculate, Access::Protected);
    c.Property("maskable", &MaskableGraphic::get_maskable, &MaskableGraphic::set_maskable);
    c.Override("OnEnable", &MaskableGraphic::OnEnable, Access::Protected);
    c.Override("OnDisable", &MaskableGraphic::OnDisable, Access::Protected);
    c.Override("OnTransformParentChanged", &MaskableGraphic::OnTransformParentChanged, Access::Protected);
    c.Override("SetMaterialDirty", &MaskableGraphic::SetMaterialDirty);
    c.Override("get_material", &MaskableGraphic::get_material);
    c.Override("set_material", &MaskableGraphic::set_material);
    c.Virtual("ParentMaskStateChanged", &MaskableGraphic::ParentMaskStateChanged);
    c.Method("UpdateInternalState", &MaskableGraphic::UpdateInternalState, Access::Private);
    c.Method("GetStencilForGraphic", &MaskableGraphic::GetStencilForGraphic, Access::Private);
    c.Method("ClearMaskMaterial", &MaskableGraphic::ClearMaskMaterial, Access::Private);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::UI, IMask)

void QuarnEngine::UI::IMask::Bind(ClassBuilder<IMask>& c)
{
    c.Method("MaskEnabled", &IMask::MaskEnabled);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::UI, IMaskable)

void QuarnEngine::UI::IMaskable::Bind(ClassBuilder<IMaskable>& c)
{
    c.Method("ParentMaskStateChanged", &IMaskable::ParentMaskStateChanged);
}
