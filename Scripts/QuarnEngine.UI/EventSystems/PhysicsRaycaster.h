// QuarnEngine.EventSystems.PhysicsRaycaster and Physics2DRaycaster: pointer hits on scene objects
// with 3D or 2D colliders, cast from the camera beside the raycaster or else the main camera.
#pragma once

#include "Scripts/QuarnEngine.UI/EventSystems/BaseRaycaster.h"
#include "Scripts/QuarnEngine/LayerMask.h"
#include "Scripts/QuarnEngine/Ray.h"

namespace QuarnEngine
{
struct RaycastHit;
}

namespace QuarnEngine::EventSystems
{
class PhysicsRaycaster : public BaseRaycaster
{
    OXBIND_CLASS(PhysicsRaycaster, BaseRaycaster)
public:
    PhysicsRaycaster();

    Ref<Camera> get_eventCamera() override;
    // The event camera's depth, or 0xFFFFFF without one.
    virtual int32_t get_depth();
    // The camera's culling mask within the event mask; every layer without a camera.
    int32_t get_finalEventMask();
    LayerMask get_eventMask() { return m_EventMask; }
    void set_eventMask(LayerMask value) { m_EventMask = value; }

    void Raycast(Ref<PointerEventData> eventData, Ref<System::Collections::Generic::List<RaycastResult>> resultAppendList) override;

protected:
    static constexpr int32_t kNoEventMaskSet = -1;
    // The ray from the event camera through the pointer and its length.
    void PointerRay(Ref<PointerEventData> eventData, Ray& ray, float& distance);

    Ref<Camera> m_EventCamera;
    LayerMask m_EventMask;
};

class Physics2DRaycaster : public PhysicsRaycaster
{
    OXBIND_CLASS(Physics2DRaycaster, PhysicsRaycaster)
public:
    Physics2DRaycaster() = default;
    void Raycast(Ref<PointerEventData> eventData, Ref<System::Collections::Generic::List<RaycastResult>> resultAppendList) override;
};
} // namespace QuarnEngine::EventSystems
