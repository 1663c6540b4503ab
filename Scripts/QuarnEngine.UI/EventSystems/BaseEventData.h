// QuarnEngine.EventSystems.BaseEventData: the record handed to every event handler: its used flag
// and the event system's selection.
#pragma once

#include "Scripts/QuarnEngine.UI/EventSystems/EventSystem.h"

namespace QuarnEngine::EventSystems
{
class BaseEventData : public System::Object
{
    OXBIND_CLASS(BaseEventData, System::Object)
public:
    explicit BaseEventData(Ref<EventSystem> eventSystem) : m_EventSystem(eventSystem) {}

    void Reset() { m_Used = false; }
    void Use() { m_Used = true; }
    bool get_used() const { return m_Used; }
    // Both dereference the event system (System.NullReferenceException without one).
    Ref<BaseInputModule> get_currentInputModule();
    Ref<GameObject> get_selectedObject();
    // The selection change carries this record.
    void set_selectedObject(Ref<GameObject> value);

private:
    Ref<EventSystem> m_EventSystem;
    bool m_Used = false;
};
} // namespace QuarnEngine::EventSystems
