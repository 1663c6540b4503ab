/*
 * Keeps the list of toggles that share a group and pushes state changes out to them. A toggle has
 * to be added through RegisterToggle before NotifyToggleOn accepts it; that call checks membership
 * first and then switches the others off. The queries read the on state from the toggles
 * themselves, so no record of the current one has to be kept in step here.
 */
#include "Scripts/QuarnEngine.UI/UI/ToggleGroup.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Coroutine.h"
#include "Platform/Oxbind/Exception.h"
#include "Scripts/QuarnEngine.UI/UI/Toggle.h"
#include "Scripts/QuarnEngine/Attributes.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using namespace QuarnEngine;
using namespace QuarnEngine::UI;

ToggleGroup::ToggleGroup() : m_Toggles(Oxbind::New<System::Collections::Generic::List<Toggle>>())
{
}

void ToggleGroup::ValidateToggleIsInGroup(Ref<Toggle> toggle)
{
    // The engine's equality operator decides here, while the message below tests the plain
    // reference, so a toggle that the operator equates with null can still print its own text.
    if (QuarnEngine::Object::op_Equality(toggle, nullptr) || !m_Toggles->Contains(toggle))
    {
        Ref<System::String> toggleText = toggle != nullptr ? toggle->ToString() : System::String::get_Empty();
        Oxbind::ThrowNew<System::ArgumentException>(
            System::String::Format("Toggle {0} is not part of ToggleGroup {1}", toggleText, ToString()), Ref<System::String>());
    }
}

void ToggleGroup::NotifyToggleOn(Ref<Toggle> toggle)
{
    // Must come before the loop: a toggle outside the group throws here, before a member has been
    // changed.
    ValidateToggleIsInGroup(toggle);
    for (int32_t i = 0; i < m_Toggles->get_Count(); ++i)
    {
        Ref<Toggle> other = (*m_Toggles)[i];
        if (other != toggle)
            other->set_isOn(false);
    }
}

void ToggleGroup::UnregisterToggle(Ref<Toggle> toggle)
{
    if (m_Toggles->Contains(toggle))
        m_Toggles->Remove(toggle);
}

void ToggleGroup::RegisterToggle(Ref<Toggle> toggle)
{
    // Keeps entries unique, so the single Remove in UnregisterToggle is enough to take a toggle
    // out.
    if (!m_Toggles->Contains(toggle))
        m_Toggles->Add(toggle);
}

bool ToggleGroup::AnyTogglesOn()
{
    for (int32_t i = 0; i < m_Toggles->get_Count(); ++i)
    {
        Ref<Toggle> toggle = (*m_Toggles)[i];
        // The first toggle that is on settles the answer; later ones are not looked at.
        if (toggle->get_isOn())
            return QuarnEngine::Object::op_Inequality(toggle, nullptr);
    }
    return false;
}

Ref<System::Collections::IEnumerator> ToggleGroup::ActiveToggles()
{
    for (int32_t i = 0; i < m_Toggles->get_Count(); ++i)
    {
        Ref<Toggle> toggle = (*m_Toggles)[i];
        if (toggle->get_isOn())
            co_yield toggle;
    }
}

void ToggleGroup::SetAllTogglesOff()
{
    const bool oldAllowSwitchOff = m_AllowSwitchOff;
    // Lifted for the length of the loop so that the last toggle may go off too, then put back to
    // the group's own setting.
    m_AllowSwitchOff = true;
    for (int32_t i = 0; i < m_Toggles->get_Count(); ++i)
        (*m_Toggles)[i]->set_isOn(false);
    m_AllowSwitchOff = oldAllowSwitchOff;
}

OXBIND_DEFINE_CLASS(QuarnEngine::UI, ToggleGroup)

void ToggleGroup::Bind(ClassBuilder<ToggleGroup>& c)
{
    c.Attribute<AddComponentMenu>(System::String::New("UI/Toggle Group"), 36);
    c.Field("m_AllowSwitchOff", &ToggleGroup::m_AllowSwitchOff, Access::Private).Attribute<SerializeField>();
    c.Field("m_Toggles", &ToggleGroup::m_Toggles, Access::Private);
    c.Property("allowSwitchOff", &ToggleGroup::get_allowSwitchOff, &ToggleGroup::set_allowSwitchOff);
    c.Method("ValidateToggleIsInGroup", &ToggleGroup::ValidateToggleIsInGroup, Access::Private);
    c.Method("NotifyToggleOn", &ToggleGroup::NotifyToggleOn);
    c.Method("UnregisterToggle", &ToggleGroup::UnregisterToggle);
    c.Method("RegisterToggle", &ToggleGroup::RegisterToggle);
    c.Method("AnyTogglesOn", &ToggleGroup::AnyTogglesOn);
    c.Method("ActiveToggles", &ToggleGroup::ActiveToggles);
    c.Method("SetAllTogglesOff", &ToggleGroup::SetAllTogglesOff);
}
