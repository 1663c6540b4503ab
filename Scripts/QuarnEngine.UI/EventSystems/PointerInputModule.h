// QuarnEngine.EventSystems.PointerInputModule: one PointerEventData per pointer id (touch fingers,
// the three mouse buttons), refreshed each frame with position, delta and the first hit; the mouse's
// frame press states; hover and drag processing; clearing of hover and selection.
#pragma once

#include "Platform/Oxbind/Dictionary.h"
#include "Scripts/QuarnEngine.UI/EventSystems/BaseInputModule.h"
#include "Scripts/QuarnEngine.UI/EventSystems/PointerEventData.h"
#include "Scripts/QuarnEngine/Input.h"

namespace QuarnEngine::EventSystems
{
class PointerInputModule : public BaseInputModule
{
    OXBIND_CLASS(PointerInputModule, BaseInputModule)
public:
    static constexpr int32_t kMouseLeftId = -1;
    static constexpr int32_t kMouseRightId = -2;
    static constexpr int32_t kMouseMiddleId = -3;
    static constexpr int32_t kFakeTouchesId = -4;

    class MouseButtonEventData : public System::Object
    {
        OXBIND_CLASS(MouseButtonEventData, System::Object)
    public:
        PointerEventData::FramePressState buttonState = PointerEventData::FramePressState::Pressed;
        Ref<PointerEventData> buttonData;

        bool PressedThisFrame();
        bool ReleasedThisFrame();
    };

    class ButtonState : public System::Object
    {
        OXBIND_CLASS(ButtonState, System::Object)
    public:
        PointerEventData::InputButton get_button() { return m_Button; }
        void set_button(PointerEventData::InputButton value) { m_Button = value; }
        Ref<MouseButtonEventData> get_eventData() { return m_EventData; }
        void set_eventData(Ref<MouseButtonEventData> value) { m_EventData = value; }

    private:
        PointerEventData::InputButton m_Button = PointerEventData::InputButton::Left;
        Ref<MouseButtonEventData> m_EventData;
    };

    class MouseState : public System::Object
    {
        OXBIND_CLASS(MouseState, System::Object)
    public:
        MouseState();
        bool AnyPressesThisFrame();
        bool AnyReleasesThisFrame();
        Ref<ButtonState> GetButtonState(PointerEventData::InputButton button);
        void SetButtonState(PointerEventData::InputButton button, PointerEventData::FramePressState stateForMouseButton,
                            Ref<PointerEventData> data);

    private:
        Ref<System::Collections::Generic::List<ButtonState>> m_TrackedButtons;
    };

    bool IsPointerOverGameObject(int32_t pointerId) override;
    Ref<System::String> ToString() override;

protected:
    PointerInputModule();

    // True when the record was created.
    bool GetPointerData(int32_t id, Ref<PointerEventData>& data, bool create);
    void RemovePointerData(Ref<PointerEventData> data);
    Ref<PointerEventData> GetTouchPointerEventData(Touch input, bool& pressed, bool& released);
    static PointerEventData::FramePressState StateForMouseButton(int32_t buttonId);
    virtual Ref<MouseState> GetMousePointerEventData();
    Ref<PointerEventData> GetLastPointerEventData(int32_t id);
    virtual void ProcessMove(Ref<PointerEventData> pointerEvent);
    virtual void ProcessDrag(Ref<PointerEventData> pointerEvent);
    void ClearSelection();
    void DeselectIfSelectionChanged(Ref<GameObject> currentOverGo, Ref<BaseEventData> pointerEvent);

    Ref<System::Collections::Generic::Dictionary<int32_t, PointerEventData>> m_PointerData;

private:
    static bool ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold);
    // The current hit of the record from this frame's raycast of every raycaster.
    void RaycastInto(Ref<PointerEventData> data);
    void CopyFromTo(Ref<PointerEventData> from, Ref<PointerEventData> to);

    Ref<MouseState> m_MouseState;
};

// The press and release logic both concrete modules share (a mouse button, a touch).
class PointerPressProcessing
{
public:
    // The record's press state reset for a new press.
    static void Begin(Ref<PointerEventData> pointerEvent);
    // The delivery of a press once the selection (and, for touches, the enter) was handled: down
    // through the hierarchy, the pressed object, the click series, the potential drag.
    static void Press(Ref<PointerEventData> pointerEvent, Ref<GameObject> currentOverGo);
    // Up, then click or drop, then the end of a drag.
    static void Release(Ref<PointerEventData> pointerEvent, Ref<GameObject> currentOverGo);
};
} // namespace QuarnEngine::EventSystems
