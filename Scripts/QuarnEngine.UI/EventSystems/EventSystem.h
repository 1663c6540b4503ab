// QuarnEngine.EventSystems.EventSystem: stand-in until issue 146, which builds the event system.
// Only what the event data reads: the current input module and the selection, whose change here
// stores the object and sends no deselect or select events.
#pragma once

#include "Scripts/QuarnEngine.UI/EventSystems/BaseInputModule.h"

namespace QuarnEngine::EventSystems
{
class BaseEventData;

class EventSystem : public UIBehaviour
{
    OXBIND_CLASS(EventSystem, UIBehaviour)
public:
    EventSystem() = default;

    Ref<BaseInputModule> get_currentInputModule() { return m_CurrentInputModule; }
    Ref<GameObject> get_currentSelectedGameObject() { return m_CurrentSelected; }
    Ref<GameObject> get_lastSelectedGameObject() { return m_LastSelected; }
    void SetSelectedGameObject(Ref<GameObject> selected, Ref<BaseEventData> pointer);

private:
    Ref<BaseInputModule> m_CurrentInputModule;
    Ref<GameObject> m_CurrentSelected;
    Ref<GameObject> m_LastSelected;
};
} // namespace QuarnEngine::EventSystems
