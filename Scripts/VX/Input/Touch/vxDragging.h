// Dragging: vx.vxDraggingHandle turns the swipe of a touch button controller's touch into a drag that
// lasts until its button goes up; vx.vxDraggingMover moves an object with the drag, keeping the grab
// point where it was on the object and the object's distance from the camera. Vector2DUtility holds
// two direction functions.
#pragma once

#include "Platform/Oxbind/Delegate.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/MonoBehaviour.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"
#include "Scripts/VX/Input/Button/vxButton.h"
#include "Scripts/VX/Input/Touch/vxTouchButtonController.h"

namespace vx
{
using Oxbind::Ref;

class vxDraggingHandle : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxDraggingHandle, QuarnEngine::MonoBehaviour)
public:
    using Vector2 = QuarnEngine::Vector2;

    // delegate void OnDraggingDelegate(vxDraggingHandle a_rDraggingHandle);
    class OnDraggingDelegate final : public System::MulticastDelegate
    {
        OXBIND_CLASS(OnDraggingDelegate, System::MulticastDelegate)
    public:
        void Invoke(Ref<vxDraggingHandle> a_rDraggingHandle) { InvokeTyped<void>(a_rDraggingHandle); }
    };

    Ref<OnDraggingDelegate> onStartDragging;
    Ref<OnDraggingDelegate> onStopDragging;
    Ref<vxButton> button;
    Ref<vxTouchButtonController> touchButtonController;

    bool get_IsDragging() { return m_bDragging; }
    float get_DraggingDistance() { return touchButtonController->get_TouchDistanceFromStart(); }
    Vector2 get_DraggingMovement();
    Vector2 get_DraggingPosition() { return touchButtonController->get_CurrentTouchPosition(); }
    Vector2 get_DraggingStartPosition() { return touchButtonController->get_StartTouchPosition(); }

    void ForceDraggingStart();
    void GiveToTouch(int32_t a_iTouchIndex);
    void OnSwipe(bool a_bSwiping);
    void OnUp();
    void StartDragging();
    void StopDragging();

private:
    bool m_bDragging = false;

    void Start();
    void OnDestroy();
};

class vxDraggingMover : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(vxDraggingMover, QuarnEngine::MonoBehaviour)
public:
    using Vector2 = QuarnEngine::Vector2;
    using Vector3 = QuarnEngine::Vector3;

    Ref<vxDraggingHandle> draggingHandle;
    Ref<QuarnEngine::Transform> transformToDrag;
    Ref<QuarnEngine::Camera> draggingMovementCamera;

    Ref<QuarnEngine::Camera> get_DraggingMovementCamera() { return draggingMovementCamera; }
    bool get_IsDragging();
    void OnStartDragging(Ref<vxDraggingHandle> a_rDraggingHandle);
    void UpdateDragging();
    // The screen point position + offset at the object's current depth, back in the world.
    Vector3 ComputeWorldDraggingPosition(Vector2 a_f2Position, Vector2 a_f2Offset);

private:
    Vector2 m_f2DragOffset;

    void Start();
    void LateUpdate();
    void OnDestroy();
};
} // namespace vx

// Un-prefixed, outside the namespace, as the framework's older classes.
class Vector2DUtility : public System::Object
{
    OXBIND_CLASS(Vector2DUtility, System::Object)
public:
    static QuarnEngine::Vector2 DirectionFromAngleRad(float angleRad);
    // Drawn from [0, π] only: the upper half-plane.
    static QuarnEngine::Vector2 RandomDirection();
};
