// The control scene tests' own script assembly "QuarnEngine.UI.ControlTests.dll": a selectable with a
// click handler (the shape of a button) that notes its clicks and selection, a watcher of a toggle's
// value-changed event, and click handlers that note or throw.
#pragma once

#include "Scripts/QuarnEngine.UI/EventSystems/EventInterfaces.h"
#include "Scripts/QuarnEngine.UI/UI/Selectable.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"

namespace Oxbind
{
class AssemblyBuilder;
}

inline constexpr const char kControlSceneScriptsAssemblyName[] = "QuarnEngine.UI.ControlTests.dll";
void RegisterControlSceneScripts(Oxbind::AssemblyBuilder& assembly);

namespace ControlSceneScripts
{
using namespace QuarnEngine;
using namespace QuarnEngine::EventSystems;

// "<frame> <object> click", "... select", "... deselect"; the state as the control tracks it, and
// how many state transitions it has run.
class Clicker : public UI::Selectable, public IPointerClickHandler
{
    OXBIND_CLASS(Clicker, UI::Selectable)
public:
    void OnPointerClick(Ref<PointerEventData> eventData) override;
    void OnSelect(Ref<BaseEventData> eventData) override;
    void OnDeselect(Ref<BaseEventData> eventData) override;
    SelectionState State() { return get_currentSelectionState(); }
    bool Pressed() { return IsPressed(); }
    int32_t Transitions() const { return m_Transitions; }

protected:
    void DoStateTransition(SelectionState state, bool instant) override;

private:
    int32_t m_Transitions = 0;
};

// Notes "<frame> <object> <value>" for each value-changed event of the toggle beside it.
class ToggleWatcher : public MonoBehaviour
{
    OXBIND_CLASS(ToggleWatcher, MonoBehaviour)
public:
    void Awake();
    void Changed(bool value);
};

// Notes "<object> click <n>", n counting this component's clicks.
class ClickNoter : public MonoBehaviour, public IPointerClickHandler
{
    OXBIND_CLASS(ClickNoter, MonoBehaviour)
public:
    void OnPointerClick(Ref<PointerEventData> eventData) override;

private:
    int32_t m_Clicks = 0;
};

// Throws System.InvalidOperationException "thrown by <object>".
class ClickThrower : public MonoBehaviour, public IPointerClickHandler
{
    OXBIND_CLASS(ClickThrower, MonoBehaviour)
public:
    void OnPointerClick(Ref<PointerEventData> eventData) override;
};
} // namespace ControlSceneScripts
