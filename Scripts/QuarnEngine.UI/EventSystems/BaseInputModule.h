// QuarnEngine.EventSystems.BaseInputModule: the contract the event system drives (activation, the
// per-frame update, processing) and what every module shares: reused event records, the first hit,
// move directions and the pointer enter and exit walk.
#pragma once

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine.UI/EventSystems/MoveDirection.h"
#include "Scripts/QuarnEngine.UI/EventSystems/RaycastResult.h"
#include "Scripts/QuarnEngine.UI/EventSystems/UIBehaviour.h"

namespace QuarnEngine::EventSystems
{
class AxisEventData;
class BaseEventData;
class EventSystem;
class PointerEventData;

class BaseInputModule : public UIBehaviour
{
    OXBIND_CLASS(BaseInputModule, UIBehaviour)
public:
    virtual void Process() = 0;
    // The one record of the module, reset, with the vector and its direction.
    virtual Ref<AxisEventData> GetAxisEventData(float x, float y, float moveDeadZone);
    virtual Ref<BaseEventData> GetBaseEventData();
    virtual bool IsPointerOverGameObject(int32_t pointerId);
    virtual bool ShouldActivateModule();
    virtual void DeactivateModule() {}
    virtual void ActivateModule() {}
    virtual void UpdateModule() {}
    virtual bool IsModuleSupported() { return true; }

protected:
    BaseInputModule();

    Ref<EventSystem> get_eventSystem() { return m_EventSystem; }
    void OnEnable() override;
    void OnDisable() override;

    // The first entry with a game object; a cleared result when none.
    static RaycastResult FindFirstRaycast(Ref<System::Collections::Generic::List<RaycastResult>> candidates);
    static MoveDirection DetermineMoveDirection(float x, float y);
    static MoveDirection DetermineMoveDirection(float x, float y, float deadZone);
    static Ref<GameObject> FindCommonRoot(Ref<GameObject> g1, Ref<GameObject> g2);
    // Exits from the old object up to the common ancestor, enters from the new one likewise, then
    // stores the new object (handlers still see the old one).
    void HandlePointerExitAndEnter(Ref<PointerEventData> currentPointerData, Ref<GameObject> newEnterTarget);

    Ref<System::Collections::Generic::List<RaycastResult>> m_RaycastResultCache;

private:
    Ref<AxisEventData> m_AxisEventData;
    Ref<EventSystem> m_EventSystem;
    Ref<BaseEventData> m_BaseEventData;
};
} // namespace QuarnEngine::EventSystems
