// QuarnEngine.EventSystems.PointerEventData: the record of one pointer (a touch, a mouse button) that
// input modules keep from frame to frame: press, enter and drag objects, raycasts, positions and
// the click series.
#pragma once

#include "Scripts/QuarnEngine.UI/EventSystems/BaseEventData.h"
#include "Scripts/QuarnEngine.UI/EventSystems/RaycastResult.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace QuarnEngine::EventSystems
{
// Mostly a plain store: apart from set_pointerPress, the setters write one field and touch nothing
// else. Values that belong together, such as clickCount and clickTime, have to be kept in step by
// the caller.
class PointerEventData : public BaseEventData
{
    OXBIND_CLASS(PointerEventData, BaseEventData)
public:
    // The numbers are explicit, with Right at 1 ahead of Middle at 2; code that converts between
    // int and button depends on that order.
    enum class InputButton : int32_t
    {
        Left = 0,
        Right = 1,
        Middle = 2
    };
    // Four separate states and not bit flags: Pressed | Released would be 0 | 1 = 1, which is
    // Released, whereas PressedAndReleased is 2. Compare for equality.
    enum class FramePressState : int32_t
    {
        Pressed = 0,
        Released = 1,
        PressedAndReleased = 2,
        NotChanged = 3
    };

    explicit PointerEventData(Ref<EventSystem> eventSystem);

    Ref<GameObject> get_pointerPress() { return m_PointerPress; }
    // A new object moves the previous one into lastPress; the same object again changes nothing.
    void set_pointerPress(Ref<GameObject> value);
    Ref<GameObject> get_pointerEnter() { return pointerEnter; }
    void set_pointerEnter(Ref<GameObject> value) { pointerEnter = value; }
    Ref<GameObject> get_lastPress() { return lastPress; }
    Ref<GameObject> get_rawPointerPress() { return rawPointerPress; }
    void set_rawPointerPress(Ref<GameObject> value) { rawPointerPress = value; }
    Ref<GameObject> get_pointerDrag() { return pointerDrag; }
    void set_pointerDrag(Ref<GameObject> value) { pointerDrag = value; }
    // Returns a copy, as the press raycast getter does. Changing a field of the returned result
    // leaves the record as it was until the whole result is set back.
    RaycastResult get_pointerCurrentRaycast() { return pointerCurrentRaycast; }
    void set_pointerCurrentRaycast(RaycastResult value) { pointerCurrentRaycast = value; }
    RaycastResult get_pointerPressRaycast() { return pointerPressRaycast; }
    void set_pointerPressRaycast(RaycastResult value) { pointerPressRaycast = value; }
    bool get_eligibleForClick() { return eligibleForClick; }
    void set_eligibleForClick(bool value) { eligibleForClick = value; }
    int32_t get_pointerId() { return pointerId; }
    void set_pointerId(int32_t value) { pointerId = value; }
    Vector2 get_position() { return position; }
    void set_position(Vector2 value) { position = value; }
    Vector2 get_delta() { return delta; }
    void set_delta(Vector2 value) { delta = value; }
    Vector2 get_pressPosition() { return pressPosition; }
    void set_pressPosition(Vector2 value) { pressPosition = value; }
    // The physics raycasters write this and worldNormal when they hit something and leave both
    // alone on a miss, so the values can stem from an earlier raycast.
    Vector3 get_worldPosition() { return worldPosition; }
    void set_worldPosition(Vector3 value) { worldPosition = value; }
    Vector3 get_worldNormal() { return worldNormal; }
    void set_worldNormal(Vector3 value) { worldNormal = value; }
    float get_clickTime() { return clickTime; }
    void set_clickTime(float value) { clickTime = value; }
    // A stored number; nothing in this class counts clicks or resets the series.
    int32_t get_clickCount() { return clickCount; }
    void set_clickCount(int32_t value) { clickCount = value; }
    Vector2 get_scrollDelta() { return scrollDelta; }
    void set_scrollDelta(Vector2 value) { scrollDelta = value; }
    bool get_useDragThreshold() { return useDragThreshold; }
    void set_useDragThreshold(bool value) { useDragThreshold = value; }
    bool get_dragging() { return dragging; }
    void set_dragging(bool value) { dragging = value; }
    InputButton get_button() { return button; }
    void set_button(InputButton value) { button = value; }

    // True for any nonzero delta, however small; no drag threshold is applied here.
    bool IsPointerMoving();
    bool IsScrolling();
    // The event camera of the raycast's module, or null without a module.
    Ref<Camera> get_enterEventCamera();
    Ref<Camera> get_pressEventCamera();
    Ref<System::String> ToString() override;

private:
    // Private because lastPress is meant to follow from set_pointerPress, its caller in this
    // class.
    void set_lastPress(Ref<GameObject> value) { lastPress = value; }

    // Write it through set_pointerPress; a direct assignment would skip the move of the old object
    // into lastPress.
    Ref<GameObject> m_PointerPress;
    // The properties' backing fields, in declaration order.
    Ref<GameObject> pointerEnter;
    Ref<GameObject> lastPress;
    Ref<GameObject> rawPointerPress;
    Ref<GameObject> pointerDrag;
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    bool eligibleForClick = false;
    // A new record has id -1 until the caller sets one, so 0 is not the unset value.
    int32_t pointerId = -1;
    Vector2 position;
    Vector2 delta;
    Vector2 pressPosition;
    Vector3 worldPosition;
    Vector3 worldNormal;
    float clickTime = 0.0f;
    int32_t clickCount = 0;
    Vector2 scrollDelta;
    // On by default, so a caller that wants drags without the threshold has to turn it off on the
    // record.
    bool useDragThreshold = true;
    bool dragging = false;
    InputButton button = InputButton::Left;
};
} // namespace QuarnEngine::EventSystems
OXBIND_ENUM(QuarnEngine::EventSystems::PointerEventData::InputButton)
OXBIND_ENUM(QuarnEngine::EventSystems::PointerEventData::FramePressState)
