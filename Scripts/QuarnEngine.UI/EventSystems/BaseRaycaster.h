// QuarnEngine.EventSystems.BaseRaycaster: the base of every raycaster, registered in RaycasterManager
// while enabled; and RaycasterManager, the registry in registration order.
#pragma once

#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine.UI/EventSystems/UIBehaviour.h"

namespace QuarnEngine
{
class Camera;
}

namespace QuarnEngine::EventSystems
{
class PointerEventData;
struct RaycastResult;

class BaseRaycaster : public UIBehaviour
{
    OXBIND_CLASS(BaseRaycaster, UIBehaviour)
public:
    // Appends this raycaster's hits under the pointer.
    virtual void Raycast(Ref<PointerEventData> eventData, Ref<System::Collections::Generic::List<RaycastResult>> resultAppendList) = 0;
    virtual Ref<Camera> get_eventCamera() = 0;
    // Obsolete: "Please use sortOrderPriority and renderOrderPriority"; nothing reads it.
    virtual int32_t get_priority() { return 0; }
    virtual int32_t get_sortOrderPriority();
    virtual int32_t get_renderOrderPriority();

protected:
    BaseRaycaster() = default;
    void OnEnable() override;
    void OnDisable() override;
};

class RaycasterManager final : public System::Object
{
    OXBIND_CLASS(RaycasterManager, System::Object)
public:
    using Raycasters = System::Collections::Generic::List<BaseRaycaster>;
    // Once only.
    static void AddRaycaster(Ref<BaseRaycaster> baseRaycaster);
    static void RemoveRaycasters(Ref<BaseRaycaster> baseRaycaster);
    // The list itself.
    static Ref<Raycasters> GetRaycasters();

private:
    static Ref<Raycasters> s_Raycasters;
};
} // namespace QuarnEngine::EventSystems
