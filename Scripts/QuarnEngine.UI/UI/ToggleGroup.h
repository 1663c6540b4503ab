// QuarnEngine.UI.ToggleGroup: makes the toggles bound to it mutually exclusive: at most one is on,
// and unless switching off is allowed, one stays on once one was turned on.
#pragma once

#include "Platform/Oxbind/Collections.h"
#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine.UI/EventSystems/UIBehaviour.h"

namespace QuarnEngine::UI
{
class Toggle;

class ToggleGroup : public EventSystems::UIBehaviour
{
    OXBIND_CLASS(ToggleGroup, EventSystems::UIBehaviour)
public:
    ToggleGroup();

    bool get_allowSwitchOff() { return m_AllowSwitchOff; }
    void set_allowSwitchOff(bool value) { m_AllowSwitchOff = value; }

    // Turns every other registered toggle off; System.ArgumentException for a toggle not registered.
    void NotifyToggleOn(Ref<Toggle> toggle);
    void UnregisterToggle(Ref<Toggle> toggle);
    void RegisterToggle(Ref<Toggle> toggle);
    bool AnyTogglesOn();
    // The registered toggles that are on, each tested when the walk reaches it.
    Ref<System::Collections::IEnumerator> ActiveToggles();
    // Every registered toggle off, whether or not switching off is allowed.
    void SetAllTogglesOff();

private:
    void ValidateToggleIsInGroup(Ref<Toggle> toggle);

    bool m_AllowSwitchOff = false;
    Ref<System::Collections::Generic::List<Toggle>> m_Toggles;
};
} // namespace QuarnEngine::UI
