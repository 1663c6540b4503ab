/*
 * Turns a followed touch into a drag and moves an object along with it. The touch controller
 * raises a swipe, the handle answers by setting its dragging flag and telling its listeners, and
 * the button's up event clears the flag again. The mover records a screen offset when the drag
 * starts, then turns the touch position back into a world position in LateUpdate while the handle
 * reports a drag. Both components subscribe in Start, catch up with a swipe or drag already under
 * way, and unsubscribe in OnDestroy.
 */
#include "Scripts/VX/Input/Touch/vxDragging.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Mathf.h"
#include "Scripts/QuarnEngine/Random.h"
#include "Scripts/QuarnEngine/Transform.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using QuarnEngine::Object;
using namespace Oxbind::Literals;

namespace vx
{
namespace
{
// Builds a new delegate at each call. Removal still works, because delegates are equal when target
// and method are equal, so OnDestroy can pass a fresh one that matches the one added in Start.
Ref<vxTouchButtonController::OnSwipeDelegate> SwipeHandler(vxDraggingHandle* handle)
{
    return Oxbind::NewDelegate<vxTouchButtonController::OnSwipeDelegate>(handle, &vxDraggingHandle::OnSwipe);
}
Ref<vxButton::OnButtonDelegate> UpHandler(vxDraggingHandle* handle)
{
    return Oxbind::NewDelegate<vxButton::OnButtonDelegate>(handle, &vxDraggingHandle::OnUp);
}
Ref<vxDraggingHandle::OnDraggingDelegate> StartHandler(vxDraggingMover* mover)
{
    return Oxbind::NewDelegate<vxDraggingHandle::OnDraggingDelegate>(mover, &vxDraggingMover::OnStartDragging);
}
} // namespace

QuarnEngine::Vector2 vxDraggingHandle::get_DraggingMovement()
{
    // The controller sets z to 0, so dropping it loses nothing.
    const QuarnEngine::Vector3 movement = touchButtonController->get_TouchMovementFromStart();
    return Vector2(movement.x, movement.y);
}

void vxDraggingHandle::Start()
{
    touchButtonController->onSwipe = System::Delegate::Combine(touchButtonController->onSwipe, SwipeHandler(this));
    button->onUp = System::Delegate::Combine(button->onUp, UpHandler(this));
    // A swipe that began before the subscription has already raised its event, so its drag is
    // started here.
    if (touchButtonController->get_IsSwiping() && !m_bDragging)
        StartDragging();
}

void vxDraggingHandle::OnDestroy()
{
    // Either object may have been destroyed before this one; the test then skips the
    // unsubscription.
    if (Object::op_Implicit(touchButtonController))
        touchButtonController->onSwipe = System::Delegate::Remove(touchButtonController->onSwipe, SwipeHandler(this));
    if (Object::op_Implicit(button))
        button->onUp = System::Delegate::Remove(button->onUp, UpHandler(this));
}

void vxDraggingHandle::OnSwipe(bool a_bSwiping)
{
    // A false leaves the drag running: moving back to within the swipe distance does not end it,
    // the button going up does.
    if (a_bSwiping && !m_bDragging)
        StartDragging();
}

void vxDraggingHandle::OnUp()
{
    // An up without a drag, as after a plain tap, raises no stop event.
    if (m_bDragging)
        StopDragging();
}

void vxDraggingHandle::StartDragging()
{
    // Set before the handlers run, so a handler that asks IsDragging gets true.
    m_bDragging = true;
    if (Ref<OnDraggingDelegate> handlers = onStartDragging)
        handlers->Invoke(this);
}

void vxDraggingHandle::StopDragging()
{
    // Cleared first, so handlers already see the drag as over.
    m_bDragging = false;
    if (Ref<OnDraggingDelegate> handlers = onStopDragging)
        handlers->Invoke(this);
}

void vxDraggingHandle::ForceDraggingStart()
{
    if (m_bDragging)
        return;
    // Any followed touch counts as a swipe for one update, which starts the drag through OnSwipe.
    const float minDistance = touchButtonController->swipe->minDistance;
    // For a touch that has not moved, IsASwipe now compares 0 >= 0 and answers true. If no touch
    // is followed or found in this update, no drag starts.
    touchButtonController->swipe->minDistance = 0.0F;
    touchButtonController->UpdateController();
    // Restored at once, since the distance belongs to the controller's normal swipe test. That
    // test may report false at the next update, which OnSwipe ignores, so the drag goes on.
    touchButtonController->swipe->minDistance = minDistance;
}

void vxDraggingHandle::GiveToTouch(int32_t a_iTouchIndex)
{
    // The forced swipe raises onSwipe(true) once the controller accepts the touch, so the drag
    // starts without any movement.
    touchButtonController->ForceStartTouch(a_iTouchIndex, true);
}

bool vxDraggingMover::get_IsDragging()
{
    return draggingHandle->get_IsDragging();
}

void vxDraggingMover::Start()
{
    // An assigned camera wins; the main camera is just the fallback.
    if (!Object::op_Implicit(draggingMovementCamera))
        draggingMovementCamera = QuarnEngine::Camera::get_main();
    draggingHandle->onStartDragging = System::Delegate::Combine(draggingHandle->onStartDragging, StartHandler(this));
    // A drag already under way has made its announcement, and without this call its offset would
    // not be recorded.
    if (draggingHandle->get_IsDragging())
        OnStartDragging(draggingHandle);
}

void vxDraggingMover::OnDestroy()
{
    if (Object::op_Implicit(draggingHandle))
        draggingHandle->onStartDragging = System::Delegate::Remove(draggingHandle->onStartDragging, StartHandler(this));
}

void vxDraggingMover::OnStartDragging(Ref<vxDraggingHandle> a_rDraggingHandle)
{
    const Vector3 screen = draggingMovementCamera->WorldToScreenPoint(transformToDrag->get_position());
    // Measured from where the touch began, not from where the swipe was recognised, so that first
    // stretch is not lost. Object at screen (100, 100), touch begun at (110, 105): offset (10, 5).
    // With the touch now at (150, 105), UpdateDragging subtracts the offset and puts the object at
    // (140, 100).
    m_f2DragOffset = a_rDraggingHandle->get_DraggingStartPosition() - Vector2(screen.x, screen.y);
}

void vxDraggingMover::LateUpdate()
{
    if (draggingHandle->get_IsDragging())
        UpdateDragging();
}

void vxDraggingMover::UpdateDragging()
{
    transformToDrag->set_position(ComputeWorldDraggingPosition(draggingHandle->get_DraggingPosition(), -m_f2DragOffset));
}

QuarnEngine::Vector3 vxDraggingMover::ComputeWorldDraggingPosition(Vector2 a_f2Position, Vector2 a_f2Offset)
{
    // Screen z is the distance from the camera. Feeding the object's own z back into
    // ScreenToWorldPoint keeps that distance while x and y follow the touch.
    const float depth = draggingMovementCamera->WorldToScreenPoint(transformToDrag->get_position()).z;
    const Vector2 point = a_f2Position + a_f2Offset;
    return draggingMovementCamera->ScreenToWorldPoint(Vector3(point.x, point.y, depth));
}
} // namespace vx

// Gives a vector of length 1, counted from the x axis: 0 gives (1, 0) and π/2 gives about (0, 1).
QuarnEngine::Vector2 Vector2DUtility::DirectionFromAngleRad(float angleRad)
{
    return QuarnEngine::Vector2(QuarnEngine::Mathf::Cos(angleRad), QuarnEngine::Mathf::Sin(angleRad));
}

QuarnEngine::Vector2 Vector2DUtility::RandomDirection()
{
    // Mathf.PI as a float.
    constexpr float kPI = 3.14159274F;
    return DirectionFromAngleRad(QuarnEngine::Random::Range(0.0F, kPI));
}

OXBIND_DEFINE_CLASS(vx::vxDraggingHandle, OnDraggingDelegate)
void vx::vxDraggingHandle::OnDraggingDelegate::Bind(ClassBuilder<OnDraggingDelegate>& c)
{
    c.Sealed();
    // Has to agree with the signature of Invoke: one handle in, nothing out.
    c.DelegateInvoke<void, Ref<vxDraggingHandle>>();
}

OXBIND_DEFINE_CLASS(vx, vxDraggingHandle)
void vx::vxDraggingHandle::Bind(ClassBuilder<vxDraggingHandle>& c)
{
    using H = vxDraggingHandle;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/Touch/DragAndDrop/vxDraggingHandle"_s);
    c.Field("onStartDragging", &H::onStartDragging);
    c.Field("onStopDragging", &H::onStopDragging);
    c.Field("button", &H::button);
    c.Field("touchButtonController", &H::touchButtonController);
    c.Field("m_bDragging", &H::m_bDragging, Access::Private);
    c.Property("IsDragging", &H::get_IsDragging);
    c.Property("DraggingDistance", &H::get_DraggingDistance);
    c.Property("DraggingMovement", &H::get_DraggingMovement);
    c.Property("DraggingPosition", &H::get_DraggingPosition);
    c.Property("DraggingStartPosition", &H::get_DraggingStartPosition);
    c.Method("ForceDraggingStart", &H::ForceDraggingStart);
    c.Method("GiveToTouch", &H::GiveToTouch);
    c.Method("OnSwipe", &H::OnSwipe);
    c.Method("OnUp", &H::OnUp);
    c.Method("StartDragging", &H::StartDragging);
    c.Method("StopDragging", &H::StopDragging);
    c.Method("Start", &H::Start, Access::Private);
    c.Method("OnDestroy", &H::OnDestroy, Access::Private);
}

OXBIND_DEFINE_CLASS(vx, vxDraggingMover)
void vx::vxDraggingMover::Bind(ClassBuilder<vxDraggingMover>& c)
{
    using M = vxDraggingMover;
    c.Attribute<QuarnEngine::AddComponentMenu>("VX/Input/Touch/DragAndDrop/vxDraggingMover"_s);
    c.Field("draggingHandle", &M::draggingHandle);
    c.Field("transformToDrag", &M::transformToDrag);
    c.Field("draggingMovementCamera", &M::draggingMovementCamera);
    c.Field("m_f2DragOffset", &M::m_f2DragOffset, Access::Private);
    c.Property("DraggingMovementCamera", &M::get_DraggingMovementCamera);
    c.Property("IsDragging", &M::get_IsDragging);
    c.Method("OnStartDragging", &M::OnStartDragging);
    c.Method("UpdateDragging", &M::UpdateDragging);
    c.Method("ComputeWorldDraggingPosition", &M::ComputeWorldDraggingPosition);
    c.Method("Start", &M::Start, Access::Private);
    c.Method("LateUpdate", &M::LateUpdate, Access::Private);
    c.Method("OnDestroy", &M::OnDestroy, Access::Private);
}

// The namespace argument is empty because the class is declared outside vx.
OXBIND_DEFINE_CLASS(, Vector2DUtility)
void Vector2DUtility::Bind(ClassBuilder<Vector2DUtility>& c)
{
    c.Method("DirectionFromAngleRad", &Vector2DUtility::DirectionFromAngleRad);
    c.Method("RandomDirection", &Vector2DUtility::RandomDirection);
}
