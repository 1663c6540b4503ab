/*
 * Lets scene components react to control selection by hooking delegates. In Awake each component
 * finds its control or button, if one is set, and combines a handler into that object's delegate;
 * later changes arrive through the handler. The activation components turn selection state into
 * GameObject active states, the override component answers a transition name by selecting a child,
 * and the unselect component asks the navigator for no selection. The Bind functions at the end
 * register classes, fields and methods by name with the run time.
 */
#include "Scripts/VX/Input/vxControlNavigatorComponents.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Attributes.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::GameObject;
using QuarnEngine::Object;
using System::String;
using namespace Oxbind::Literals;

namespace vx
{
namespace
{
using Control = vxControlNavigator_Control;

// Combine returns a new delegate instead of changing the old one, so the result has to be stored
// back in onSelect; handlers already there are kept. A missing control is passed over, which lets
// callers hand in unset fields and gaps in a list. The handler must take the one bool that
// OnSelectDelegate passes.
template <class T, class F>
void SubscribeToSelect(Ref<Control> control, T* target, F handler)
{
    if (Object::op_Implicit(control))
        control->onSelect = System::Delegate::Combine(control->onSelect, Oxbind::NewDelegate<Control::OnSelectDelegate>(target, handler));
}

// Gaps in the scene's list are passed over.
void SetActive(Ref<System::Collections::Generic::List<GameObject>> gameObjects, bool active)
{
    for (const Ref<GameObject>& gameObject : *gameObjects)
        if (Object::op_Implicit(gameObject))
            gameObject->SetActive(active);
}

// A missing control counts as not selected, so an empty entry in a list of controls never looks
// like a selection.
bool IsSelected(Ref<Control> control)
{
    return Object::op_Implicit(control) && control->get_Selected();
}
} // namespace

void vxControlNavigator_ChildControlSelectionOverride::Awake()
{
    if (Object::op_Implicit(control))
        control->onTransitionTo = System::Delegate::Combine(
            control->onTransitionTo,
            Oxbind::NewDelegate<Control::OnTransitionToDelegate>(this, &vxControlNavigator_ChildControlSelectionOverride::OnTransitionTo));
    // The list is read once, here; later edits to it do not reach the dictionary. Null names are
    // skipped because a dictionary takes no null key, and ContainsKey comes first because Add
    // raises on a duplicate. With two entries named "Down" holding indices 1 and 3, index 1 is the
    // one used.
    for (const Ref<ChildControlSelectionOverride>& entry : *childControlSelectionOverrides)
        if (entry != nullptr && entry->transitionName != nullptr && !m_oChildControlSelectionOverrideByName->ContainsKey(entry->transitionName))
            m_oChildControlSelectionOverrideByName->Add(entry->transitionName, entry);
}

// Runs for each transition name the control reports; a name without an override leaves the
// selection alone. For example, an entry "Right" with childIndex 2 and no
// controlledControlOverride ends in control->SelectChild(2).
void vxControlNavigator_ChildControlSelectionOverride::OnTransitionTo(Ref<String> a_oTransitionName)
{
    Ref<ChildControlSelectionOverride> entry;
    if (!m_oChildControlSelectionOverrideByName->TryGetValue(a_oTransitionName, entry))
        return;
    Ref<Control> target = Object::op_Equality(entry->controlledControlOverride, nullptr) ? control : entry->controlledControlOverride;
    // The target may be a different control from the one that raised the event, so its own state
    // is tested: a disabled component or one on an inactive object gets no child selected.
    if (Object::op_Implicit(target) && target->get_enabled() && target->get_gameObject()->get_activeInHierarchy())
        target->SelectChild(entry->childIndex);
}

void vxControlNavigator_ControlSelection_Activation::Awake()
{
    SubscribeToSelect(control, this, &vxControlNavigator_ControlSelection_Activation::OnSelect);
    // onSelect reports only from now on, so the current state is applied once by hand. Without
    // this the objects would keep their scene state until the next selection event.
    SetActive(gameObjects, IsSelected(control));
}

void vxControlNavigator_ControlSelection_Activation::OnSelect(bool a_bSelected)
{
    SetActive(gameObjects, a_bSelected);
}

// Works from the live state of every control, not from an event's argument, so it can run at any
// time and as often as wanted. Control selected: on. Control not selected but one of the others
// is: off. Nothing selected, or otherControls empty: on.
void vxControlNavigator_ControlSelectedOrNoSelectionAtAll_Activation::UpdateActivation()
{
    bool otherSelected = false;
    for (const Ref<Control>& other : *otherControls)
        otherSelected = otherSelected || IsSelected(other);
    SetActive(gameObjects, IsSelected(control) || !otherSelected);
}

void vxControlNavigator_ControlSelectedOrNoSelectionAtAll_Activation::Awake()
{
    SubscribeToSelect(control, this, &vxControlNavigator_ControlSelectedOrNoSelectionAtAll_Activation::OnSelect);
    // The others are watched too, because the result can change while the control itself stays
    // unselected, as when the last selected one of them is deselected.
    for (const Ref<Control>& other : *otherControls)
        SubscribeToSelect(other, this, &vxControlNavigator_ControlSelectedOrNoSelectionAtAll_Activation::OnSelect);
    UpdateActivation();
}

// The bool tells only about whichever control fired, and one handler serves them all, so it is
// ignored and the whole condition is worked out again.
void vxControlNavigator_ControlSelectedOrNoSelectionAtAll_Activation::OnSelect(bool)
{
    UpdateActivation();
}

void vxControlNavigator_UnselectOnPress::Awake()
{
    if (Object::op_Implicit(unselectButton))
        unselectButton->onDown = System::Delegate::Combine(
            unselectButton->onDown, Oxbind::NewDelegate<vxButton::OnButtonDelegate>(this, &vxControlNavigator_UnselectOnPress::OnPress));
}

void vxControlNavigator_UnselectOnPress::OnDestroy()
{
    // Remove matches by target and method, so a newly made delegate takes off the one Awake added.
    // Left in place, the button would go on calling into a destroyed component.
    if (Object::op_Implicit(unselectButton))
        unselectButton->onDown = System::Delegate::Remove(
            unselectButton->onDown, Oxbind::NewDelegate<vxButton::OnButtonDelegate>(this, &vxControlNavigator_UnselectOnPress::OnPress));
}

void vxControlNavigator_UnselectOnPress::OnPress()
{
    // Null in place of a control stands for no selection. The navigator is looked at on each
    // press, so it may be assigned after Awake.
    if (Object::op_Implicit(controlNavigator))
        controlNavigator->Select(nullptr);
}
} // namespace vx

OXBIND_DEFINE_CLASS(vx::vxControlNavigator_ChildControlSelectionOverride, ChildControlSelectionOverride)
void vx::vxControlNavigator_ChildControlSelectionOverride::ChildControlSelectionOverride::Bind(ClassBuilder<ChildControlSelectionOverride>& c)
{
    // Entries are plain objects held in the component's list, not components, so this class is
    // marked serializable and has no component menu path.
    c.Serializable();
    c.Field("transitionName", &ChildControlSelectionOverride::transitionName);
    c.Field("childIndex", &ChildControlSelectionOverride::childIndex);
    c.Field("controlledControlOverride", &ChildControlSelectionOverride::controlledControlOverride);
}

OXBIND_DEFINE_CLASS(vx, vxControlNavigator_ChildControlSelectionOverride)
void vx::vxControlNavigator_ChildControlSelectionOverride::Bind(ClassBuilder<vxControlNavigator_ChildControlSelectionOverride>& c)
{
    using Self = vxControlNavigator_ChildControlSelectionOverride;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/vxControlNavigator_ChildControlSelectionOverride"_s);
    c.Field("childControlSelectionOverrides", &Self::childControlSelectionOverrides);
    c.Field("control", &Self::control);
    // The lookup is built at run time from childControlSelectionOverrides, and is bound as private
    // next to the public list it comes from.
    c.Field("m_oChildControlSelectionOverrideByName", &Self::m_oChildControlSelectionOverrideByName, Access::Private);
    c.Method("Awake", &Self::Awake, Access::Private);
    c.Method("OnTransitionTo", &Self::OnTransitionTo, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxControlNavigator_ControlSelection_Activation)
void vx::vxControlNavigator_ControlSelection_Activation::Bind(ClassBuilder<vxControlNavigator_ControlSelection_Activation>& c)
{
    using Self = vxControlNavigator_ControlSelection_Activation;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/vxControlNavigator_ControlSelection_Activation"_s);
    c.Field("gameObjects", &Self::gameObjects);
    c.Field("control", &Self::control);
    c.Method("Awake", &Self::Awake, Access::Private);
    c.Method("OnSelect", &Self::OnSelect, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxControlNavigator_ControlSelectedOrNoSelectionAtAll_Activation)
void vx::vxControlNavigator_ControlSelectedOrNoSelectionAtAll_Activation::Bind(
    ClassBuilder<vxControlNavigator_ControlSelectedOrNoSelectionAtAll_Activation>& c)
{
    using Self = vxControlNavigator_ControlSelectedOrNoSelectionAtAll_Activation;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/vxControlNavigator_ControlSelectedOrNoSelectionAtAll_Activation"_s);
    c.Field("gameObjects", &Self::gameObjects);
    c.Field("control", &Self::control);
    c.Field("otherControls", &Self::otherControls);
    // Bound without Access::Private, unlike the handlers below, to match its public declaration.
    c.Method("UpdateActivation", &Self::UpdateActivation);
    c.Method("Awake", &Self::Awake, Access::Private);
    c.Method("OnSelect", &Self::OnSelect, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxControlNavigator_UnselectOnPress)
void vx::vxControlNavigator_UnselectOnPress::Bind(ClassBuilder<vxControlNavigator_UnselectOnPress>& c)
{
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/vxControlNavigator_UnselectOnPress"_s);
    c.Field("unselectButton", &vxControlNavigator_UnselectOnPress::unselectButton);
    c.Field("controlNavigator", &vxControlNavigator_UnselectOnPress::controlNavigator);
    c.Method("Awake", &vxControlNavigator_UnselectOnPress::Awake, Access::Private);
    c.Method("OnDestroy", &vxControlNavigator_UnselectOnPress::OnDestroy, Access::Private);
}
