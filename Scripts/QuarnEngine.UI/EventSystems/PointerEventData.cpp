/*
 * Holds the few parts of the pointer record that do more than store a value, and binds the class
 * to the type system. Assigning pointerPress shifts the old object into lastPress, the movement
 * and scroll tests are worked out from the stored deltas, and the two camera getters ask the
 * raycaster module in the matching raycast result. The rest is plain state that callers write and
 * read back, so the answers are only as current as the last values set.
 */
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/GameObject.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Overload;
using Oxbind::Ref;
using QuarnEngine::EventSystems::PointerEventData;

// Both raycasts are put into their cleared state explicitly; the other fields rely on the
// initializers in the header.
PointerEventData::PointerEventData(Ref<EventSystem> eventSystem) : BaseEventData(eventSystem)
{
    pointerCurrentRaycast.Clear();
    pointerPressRaycast.Clear();
}

void PointerEventData::set_pointerPress(Ref<GameObject> value)
{
    // Without this test, setting the same object twice would copy it into lastPress and lose the
    // one pressed before.
    if (QuarnEngine::Object::op_Equality(m_PointerPress, value))
        return;
    // Has to run before the assignment below, while m_PointerPress still holds the old object.
    // From a new record, setting A, B and then null gives lastPress null, A and B in turn. Null
    // counts as a value too: setting A after that null makes lastPress null.
    set_lastPress(m_PointerPress);
    m_PointerPress = value;
}

bool PointerEventData::IsPointerMoving()
{
    // The squared length is zero only when the length is, so no square root is needed and
    // direction does not matter: a delta of (0, -3) gives 9 and counts as moving.
    return delta.get_sqrMagnitude() > 0.0f;
}

bool PointerEventData::IsScrolling()
{
    return scrollDelta.get_sqrMagnitude() > 0.0f;
}

Ref<QuarnEngine::Camera> PointerEventData::get_enterEventCamera()
{
    // The module is tested before it is asked for its camera. The answer follows
    // pointerCurrentRaycast, so it can change whenever a new raycast is stored.
    return QuarnEngine::Object::op_Equality(pointerCurrentRaycast.module, nullptr) ? nullptr : pointerCurrentRaycast.module->get_eventCamera();
}

Ref<QuarnEngine::Camera> PointerEventData::get_pressEventCamera()
{
    // Reads the raycast stored for the press, so it stays the same while the pointer moves on over
    // objects of another module, until pointerPressRaycast is set again.
    return QuarnEngine::Object::op_Equality(pointerPressRaycast.module, nullptr) ? nullptr : pointerPressRaycast.module->get_eventCamera();
}

Ref<System::String> PointerEventData::ToString()
{
    // The placeholders go by argument position, {0} for position up to {7} for useDragThreshold,
    // so a new line of text needs its argument at the same place in the list.
    return System::String::Format("<b>Position</b>: {0}\n<b>delta</b>: {1}\n<b>eligibleForClick</b>: {2}\n<b>pointerEnter</b>: {3}\n"
                                  "<b>pointerPress</b>: {4}\n<b>lastPointerPress</b>: {5}\n<b>pointerDrag</b>: {6}\n"
                                  "<b>Use Drag Threshold</b>: {7}\n",
                                  position, delta, eligibleForClick, pointerEnter, get_pointerPress(), lastPress, pointerDrag,
                                  useDragThreshold);
}

OXBIND_DEFINE_ENUM(QuarnEngine::EventSystems::PointerEventData, InputButton)
{
    c.Value("Left", PointerEventData::InputButton::Left);
    c.Value("Right", PointerEventData::InputButton::Right);
    c.Value("Middle", PointerEventData::InputButton::Middle);
}

OXBIND_DEFINE_ENUM(QuarnEngine::EventSystems::PointerEventData, FramePressState)
{
    c.Value("Pressed", PointerEventData::FramePressState::Pressed);
    c.Value("Released", PointerEventData::FramePressState::Released);
    c.Value("PressedAndReleased", PointerEventData::FramePressState::PressedAndReleased);
    c.Value("NotChanged", PointerEventData::FramePressState::NotChanged);
}

OXBIND_DEFINE_CLASS(QuarnEngine::EventSystems, PointerEventData)

void PointerEventData::Bind(ClassBuilder<PointerEventData>& c)
{
    c.Constructor<Ref<EventSystem>>();
    // The field itself is bound as private; the property below goes through set_pointerPress,
    // which keeps lastPress in step.
    c.Field("m_PointerPress", &PointerEventData::m_PointerPress, Access::Private);
    c.Property("pointerPress", &PointerEventData::get_pointerPress, &PointerEventData::set_pointerPress);
    c.Property("pointerEnter", &PointerEventData::get_pointerEnter, &PointerEventData::set_pointerEnter);
    // Bound with a getter only. The setter is registered separately as private, so lastPress
    // changes publicly only as a result of setting pointerPress.
    c.Property("lastPress", &PointerEventData::get_lastPress);
    c.Method("set_lastPress", &PointerEventData::set_lastPress, Access::Private);
    c.Property("rawPointerPress", &PointerEventData::get_rawPointerPress, &PointerEventData::set_rawPointerPress);
    c.Property("pointerDrag", &PointerEventData::get_pointerDrag, &PointerEventData::set_pointerDrag);
    c.Property("pointerCurrentRaycast", &PointerEventData::get_pointerCurrentRaycast, &PointerEventData::set_pointerCurrentRaycast);
    c.Property("pointerPressRaycast", &PointerEventData::get_pointerPressRaycast, &PointerEventData::set_pointerPressRaycast);
    c.Property("eligibleForClick", &PointerEventData::get_eligibleForClick, &PointerEventData::set_eligibleForClick);
    c.Property("pointerId", &PointerEventData::get_pointerId, &PointerEventData::set_pointerId);
    c.Property("position", &PointerEventData::get_position, &PointerEventData::set_position);
    c.Property("delta", &PointerEventData::get_delta, &PointerEventData::set_delta);
    c.Property("pressPosition", &PointerEventData::get_pressPosition, &PointerEventData::set_pressPosition);
    c.Property("worldPosition", &PointerEventData::get_worldPosition, &PointerEventData::set_worldPosition);
    c.Property("worldNormal", &PointerEventData::get_worldNormal, &PointerEventData::set_worldNormal);
    c.Property("clickTime", &PointerEventData::get_clickTime, &PointerEventData::set_clickTime);
    c.Property("clickCount", &PointerEventData::get_clickCount, &PointerEventData::set_clickCount);
    c.Property("scrollDelta", &PointerEventData::get_scrollDelta, &PointerEventData::set_scrollDelta);
    c.Property("useDragThreshold", &PointerEventData::get_useDragThreshold, &PointerEventData::set_useDragThreshold);
    c.Property("dragging", &PointerEventData::get_dragging, &PointerEventData::set_dragging);
    c.Property("button", &PointerEventData::get_button, &PointerEventData::set_button);
    c.Method("IsPointerMoving", &PointerEventData::IsPointerMoving);
    c.Method("IsScrolling", &PointerEventData::IsScrolling);
    c.Property("enterEventCamera", &PointerEventData::get_enterEventCamera);
    c.Property("pressEventCamera", &PointerEventData::get_pressEventCamera);
    c.Override("ToString", &PointerEventData::ToString);
}
