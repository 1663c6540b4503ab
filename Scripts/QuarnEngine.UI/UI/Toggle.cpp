/*
 * Keeps an on/off state, shows it by fading a graphic, and cooperates with an optional group.
 * Clicks and submits pass through InternalToggle to the isOn property, while Set applies a change,
 * lets the group overrule a switch-off, plays the effect and then raises the event. Group
 * membership follows the enabled state: OnEnable registers and OnDisable unregisters, both through
 * SetToggleGroup, which leaves the stored group alone unless told to replace it.
 */
#include "Scripts/QuarnEngine.UI/UI/Toggle.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine.UI/UI/Graphic.h"
#include "Scripts/QuarnEngine.UI/UI/ToggleGroup.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Scripts/QuarnEngine/Serialization/FormerlySerializedAsAttribute.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using namespace QuarnEngine;
using namespace QuarnEngine::UI;

namespace
{
bool Alive(Ref<QuarnEngine::Object> object)
{
    return QuarnEngine::Object::op_Implicit(object);
}
} // namespace

// Set invokes the event without a null check, so it has to exist from the start.
Toggle::Toggle() : onValueChanged(Oxbind::New<ToggleEvent>())
{
}

void Toggle::set_group(Ref<ToggleGroup> value)
{
    SetToggleGroup(value, true);
    PlayEffect(true);
}

// Nothing to do on a canvas rebuild; the body exists to satisfy ICanvasElement.
void Toggle::Rebuild(CanvasUpdate)
{
}

void Toggle::OnEnable()
{
    Selectable::OnEnable();
    SetToggleGroup(m_Group, false);
    PlayEffect(true);
}

void Toggle::OnDisable()
{
    // Null with false leaves the group but keeps m_Group, so OnEnable can join it again. This
    // relies on IsActive() being false by now, since SetToggleGroup would otherwise register the
    // toggle again.
    SetToggleGroup(nullptr, false);
    Selectable::OnDisable();
}

void Toggle::SetToggleGroup(Ref<ToggleGroup> newGroup, bool setMemberValue)
{
    // Saved before m_Group is overwritten, for the comparison at the end.
    Ref<ToggleGroup> oldGroup = m_Group;
    if (Alive(m_Group))
        m_Group->UnregisterToggle(Ref<Toggle>(this));
    if (setMemberValue)
        m_Group = newGroup;
    if (Alive(m_Group) && IsActive())
        m_Group->RegisterToggle(Ref<Toggle>(this));
    // Only a move to a different group announces a toggle that is on. OnEnable passes m_Group
    // itself, so old and new are equal and it registers without notifying.
    if (Alive(newGroup) && QuarnEngine::Object::op_Inequality(newGroup, oldGroup) && get_isOn() && IsActive())
        m_Group->NotifyToggleOn(Ref<Toggle>(this));
}

void Toggle::Set(bool value)
{
    Set(value, true);
}

void Toggle::Set(bool value, bool sendCallback)
{
    if (m_IsOn == value)
        return;
    // Stored before the group is asked, so AnyTogglesOn does not see this toggle's previous state.
    m_IsOn = value;
    if (Alive(m_Group) && IsActive())
    {
        // If this is the only toggle on and the group forbids switching off, Set(false) finds none
        // on, puts m_IsOn back to true and notifies the group.
        if (m_IsOn || (!m_Group->AnyTogglesOn() && !m_Group->get_allowSwitchOff()))
        {
            m_IsOn = true;
            m_Group->NotifyToggleOn(Ref<Toggle>(this));
        }
    }
    PlayEffect(toggleTransition == ToggleTransition::None);
    // A switch-off the group refused still reports, with true.
    if (sendCallback)
        onValueChanged->Invoke(m_IsOn);
}

void Toggle::PlayEffect(bool instant)
{
    if (!Alive(graphic))
        return;
    // Alpha goes to 1 for on and 0 for off, at once or over 0.1 seconds.
    graphic->CrossFadeAlpha(m_IsOn ? 1.0f : 0.0f, instant ? 0.0f : 0.1f, true);
}

void Toggle::Start()
{
    PlayEffect(true);
}

void Toggle::InternalToggle()
{
    // Only user input is held back here; Set makes no such check.
    if (!IsActive() || !IsInteractable())
        return;
    set_isOn(!get_isOn());
}

void Toggle::OnPointerClick(Ref<PointerEventData> eventData)
{
    if (eventData->get_button() != PointerEventData::InputButton::Left)
        return;
    InternalToggle();
}

void Toggle::OnSubmit(Ref<BaseEventData>)
{
    InternalToggle();
}

OXBIND_DEFINE_ENUM(QuarnEngine::UI::Toggle, ToggleTransition)
{
    c.Value("None", Toggle::ToggleTransition::None);
    c.Value("Fade", Toggle::ToggleTransition::Fade);
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI::Toggle, ToggleEvent)

void Toggle::ToggleEvent::Bind(ClassBuilder<ToggleEvent>& c)
{
    c.Serializable();
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, Toggle)

void Toggle::Bind(ClassBuilder<Toggle>& c)
{
    using namespace QuarnEngine::EventSystems;
    c.Implements<IPointerClickHandler>().Implements<ISubmitHandler>().Implements<ICanvasElement>();
    c.Attribute<AddComponentMenu>(System::String::New("UI/Toggle"), 35);
    c.Attribute<RequireComponent>(Oxbind::TypeOf<RectTransform>());
    c.Field("toggleTransition", &Toggle::toggleTransition);
    c.Field("graphic", &Toggle::graphic);
    c.Field("m_Group", &Toggle::m_Group, Access::Private).Attribute<SerializeField>();
    c.Field("onValueChanged", &Toggle::onValueChanged);
    // Saved data that uses the name "m_IsActive" still loads into this field, so removing that
    // attribute would lose those values.
    c.Field("m_IsOn", &Toggle::m_IsOn, Access::Private)
        .Attribute<Serialization::FormerlySerializedAsAttribute>("m_IsActive")
        .Attribute<TooltipAttribute>(System::String::New("Is the toggle currently on or off?"))
        .Attribute<SerializeField>();
    c.Property("group", &Toggle::get_group, &Toggle::set_group);
    c.Property("isOn", &Toggle::get_isOn, &Toggle::set_isOn);
    c.Override("OnEnable", &Toggle::OnEnable, Access::Protected);
    c.Override("Start", &Toggle::Start, Access::Protected);
    c.Override("OnDisable", &Toggle::OnDisable, Access::Protected);
    c.Virtual("Rebuild", &Toggle::Rebuild);
    c.Virtual("OnPointerClick", &Toggle::OnPointerClick);
    c.Virtual("OnSubmit", &Toggle::OnSubmit);
    c.Method("SetToggleGroup", &Toggle::SetToggleGroup, Access::Internal);
    // Set has two overloads, so each binding names its signature to select one.
    c.Method("Set", Oxbind::Overload<void(bool)>(&Toggle::Set), Access::Internal);
    c.Method("Set", Oxbind::Overload<void(bool, bool)>(&Toggle::Set), Access::Internal);
    c.Method("PlayEffect", &Toggle::PlayEffect, Access::Internal);
    c.Method("InternalToggle", &Toggle::InternalToggle, Access::Private);
}
