/*
 * Lets an object state its own layout sizes, or ask to be ignored by layout. Each setter stores
 * its value and, if it changed, calls SetDirty, which marks the object's rect transform for a
 * rebuild. Enabling, disabling, moving to another parent and animation lead to the same call.
 * Nothing is resized here; the stored numbers are read through the ILayoutElement and
 * ILayoutIgnorer interfaces.
 */
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutElement.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/LayoutRebuilder.h"
#include "Scripts/QuarnEngine.UI/UI/SetPropertyUtility.h"
#include "Scripts/QuarnEngine/Attributes.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::UI::LayoutElement;

// Marks the layout only when the value really changes, as do the six size setters below. While the
// component is inactive the value is still stored, and OnEnable marks the layout later.
void LayoutElement::set_ignoreLayout(bool value)
{
    if (SetPropertyUtility::SetStruct(m_IgnoreLayout, value))
        SetDirty();
}
// The value is stored without a range check; a negative one means no value under the interface's
// convention.
void LayoutElement::set_minWidth(float value)
{
    if (SetPropertyUtility::SetStruct(m_MinWidth, value))
        SetDirty();
}
void LayoutElement::set_minHeight(float value)
{
    if (SetPropertyUtility::SetStruct(m_MinHeight, value))
        SetDirty();
}
void LayoutElement::set_preferredWidth(float value)
{
    if (SetPropertyUtility::SetStruct(m_PreferredWidth, value))
        SetDirty();
}
void LayoutElement::set_preferredHeight(float value)
{
    if (SetPropertyUtility::SetStruct(m_PreferredHeight, value))
        SetDirty();
}
void LayoutElement::set_flexibleWidth(float value)
{
    if (SetPropertyUtility::SetStruct(m_FlexibleWidth, value))
        SetDirty();
}
void LayoutElement::set_flexibleHeight(float value)
{
    if (SetPropertyUtility::SetStruct(m_FlexibleHeight, value))
        SetDirty();
}

// The base class step runs first, so the IsActive test in SetDirty comes after it.
void LayoutElement::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

// The order is the reverse of OnEnable: the layout is marked before the base class step runs.
void LayoutElement::OnDisable()
{
    SetDirty();
    UIBehaviour::OnDisable();
}

// Both the old and the new hierarchy are laid out again when the element moves.
void LayoutElement::OnBeforeTransformParentChanged()
{
    SetDirty();
}

// By now the transform is under its new parent, so this call marks the new hierarchy, while the
// one before the move marked the old.
void LayoutElement::OnTransformParentChanged()
{
    SetDirty();
}

// Animation writes the fields directly and so bypasses the setters and their change test; the
// layout is therefore marked without comparing values.
void LayoutElement::OnDidApplyAnimationProperties()
{
    SetDirty();
}

void LayoutElement::SetDirty()
{
    if (!IsActive())
        return;
    // The transform is fetched and cast at each call, so there is no cached reference to renew as
    // in the fitters.
    LayoutRebuilder::MarkLayoutForRebuild(Oxbind::As<RectTransform>(Ref<System::Object>(get_transform())));
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, LayoutElement)

void LayoutElement::Bind(ClassBuilder<LayoutElement>& c)
{
    c.Implements<ILayoutElement>();
    c.Implements<ILayoutIgnorer>();
    c.Attribute<AddComponentMenu>(System::String::New("Layout/Layout Element"), 140);
    c.Attribute<RequireComponent>(Oxbind::TypeOf<RectTransform>());
    c.Attribute<ExecuteInEditMode>();
    // The fields are private but serialized, so the values are saved with the component and can be
    // edited without going through the setters.
    c.Field("m_IgnoreLayout", &LayoutElement::m_IgnoreLayout, Access::Private).Attribute<SerializeField>();
    c.Field("m_MinWidth", &LayoutElement::m_MinWidth, Access::Private).Attribute<SerializeField>();
    c.Field("m_MinHeight", &LayoutElement::m_MinHeight, Access::Private).Attribute<SerializeField>();
    c.Field("m_PreferredWidth", &LayoutElement::m_PreferredWidth, Access::Private).Attribute<SerializeField>();
    c.Field("m_PreferredHeight", &LayoutElement::m_PreferredHeight, Access::Private).Attribute<SerializeField>();
    c.Field("m_FlexibleWidth", &LayoutElement::m_FlexibleWidth, Access::Private).Attribute<SerializeField>();
    c.Field("m_FlexibleHeight", &LayoutElement::m_FlexibleHeight, Access::Private).Attribute<SerializeField>();
    c.Property("ignoreLayout", &LayoutElement::get_ignoreLayout, &LayoutElement::set_ignoreLayout);
    c.Method("CalculateLayoutInputHorizontal", &LayoutElement::CalculateLayoutInputHorizontal);
    c.Method("CalculateLayoutInputVertical", &LayoutElement::CalculateLayoutInputVertical);
    // The class adds setters to the size properties, which the interface exposes as read-only;
    // layoutPriority has no setter here either.
    c.Property("minWidth", &LayoutElement::get_minWidth, &LayoutElement::set_minWidth);
    c.Property("minHeight", &LayoutElement::get_minHeight, &LayoutElement::set_minHeight);
    c.Property("preferredWidth", &LayoutElement::get_preferredWidth, &LayoutElement::set_preferredWidth);
    c.Property("preferredHeight", &LayoutElement::get_preferredHeight, &LayoutElement::set_preferredHeight);
    c.Property("flexibleWidth", &LayoutElement::get_flexibleWidth, &LayoutElement::set_flexibleWidth);
    c.Property("flexibleHeight", &LayoutElement::get_flexibleHeight, &LayoutElement::set_flexibleHeight);
    c.Property("layoutPriority", &LayoutElement::get_layoutPriority);
    c.Override("OnEnable", &LayoutElement::OnEnable, Access::Protected);
    c.Override("OnDisable", &LayoutElement::OnDisable, Access::Protected);
    c.Override("OnBeforeTransformParentChanged", &LayoutElement::OnBeforeTransformParentChanged, Access::Protected);
    c.Override("OnTransformParentChanged", &LayoutElement::OnTransformParentChanged, Access::Protected);
    c.Override("OnDidApplyAnimationProperties", &LayoutElement::OnDidApplyAnimationProperties, Access::Protected);
    c.Method("SetDirty", &LayoutElement::SetDirty, Access::Protected);
}
