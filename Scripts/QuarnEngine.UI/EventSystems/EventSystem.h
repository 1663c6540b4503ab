// QuarnEngine.EventSystems.EventSystem: drives UI input once per frame. It owns the selection, keeps
// the active input modules of its own game object, lets the first one that asks (or else the first
// supported one) process input, and answers what lies under a pointer by asking every registered
// raycaster and sorting their hits.
#pragma once

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine.UI/EventSystems/BaseInputModule.h"
#include "Scripts/QuarnEngine.UI/EventSystems/RaycastResult.h"

namespace QuarnEngine::EventSystems
{
class BaseEventData;
class PointerEventData;

class EventSystem : public UIBehaviour
{
    OXBIND_CLASS(EventSystem, UIBehaviour)
public:
    using RaycastResults = System::Collections::Generic::List<RaycastResult>;

    EventSystem();

    static Ref<EventSystem> get_current() { return s_Current; }
    static void set_current(Ref<EventSystem> value) { s_Current = value; }
    bool get_sendNavigationEvents() { return m_sendNavigationEvents; }
    void set_sendNavigationEvents(bool value) { m_sendNavigationEvents = value; }
    int32_t get_pixelDragThreshold() { return m_DragThreshold; }
    void set_pixelDragThreshold(int32_t value) { m_DragThreshold = value; }
    Ref<GameObject> get_firstSelectedGameObject() { return m_FirstSelected; }
    void set_firstSelectedGameObject(Ref<GameObject> value) { m_FirstSelected = value; }
    Ref<BaseInputModule> get_currentInputModule() { return m_CurrentInputModule; }
    Ref<GameObject> get_currentSelectedGameObject() { return m_CurrentSelected; }
    Ref<GameObject> get_lastSelectedGameObject() { return m_LastSelected; }
    bool get_alreadySelecting() { return m_SelectionGuard; }

    // The active input modules of this game object, in component order.
    void UpdateModules();
    // Deselect to the old object, then select to the new one; a request from inside one of those
    // handlers is logged and dropped.
    void SetSelectedGameObject(Ref<GameObject> selected, Ref<BaseEventData> pointer);
    void SetSelectedGameObject(Ref<GameObject> selected);
    // Every active registered raycaster appends its hits; the list is then sorted front-most first.
    void RaycastAll(Ref<PointerEventData> eventData, Ref<RaycastResults> raycastResults);
    bool IsPointerOverGameObject();
    bool IsPointerOverGameObject(int32_t pointerId);
    Ref<System::String> ToString() override;

    // The order of two hits: negative when lhs lies in front.
    static int32_t RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs);

protected:
    void OnEnable() override;
    void OnDisable() override;
    virtual void Update();

private:
    void ChangeEventModule(Ref<BaseInputModule> module);
    Ref<BaseEventData> DummyData();

    Ref<System::Collections::Generic::List<BaseInputModule>> m_SystemInputModules;
    Ref<BaseInputModule> m_CurrentInputModule;
    Ref<GameObject> m_FirstSelected;
    bool m_sendNavigationEvents = true;
    int32_t m_DragThreshold = 5;
    Ref<GameObject> m_CurrentSelected;
    Ref<GameObject> m_LastSelected;
    bool m_SelectionGuard = false;
    Ref<BaseEventData> m_DummyData;

    static Ref<EventSystem> s_Current;
};
} // namespace QuarnEngine::EventSystems
