// QuarnEngine.EventSystems.StandaloneInputModule: the three mouse buttons and the wheel as pointer
// events, plus keyboard and controller navigation of the selected object (update, move with key
// repeat, submit and cancel).
#pragma once

#include "Scripts/QuarnEngine.UI/EventSystems/PointerInputModule.h"

namespace QuarnEngine::EventSystems
{
// The state kept here is the pointer position from two successive readings, the time field for
// move repeat, the names of two axes and two buttons, and two settings. The public overrides are
// the entry points from the input module base; the private helpers are declared apart from them,
// and those that send to the selected object report a bool. Pointer data and button state come
// from PointerInputModule.
class StandaloneInputModule : public PointerInputModule
{
    OXBIND_CLASS(StandaloneInputModule, PointerInputModule)
public:
    // Obsolete: "Mode is no longer needed on input module as it handles both mouse and keyboard simultaneously."
    enum class InputMode : int32_t
    {
        Mouse = 0,
        Buttons = 1
    };

    // Declared without a default body because the four name strings below have no initialiser in
    // the class, unlike the number and flag fields.
    StandaloneInputModule();

    // A constant, not a stored setting: there is no setter and no field behind it, so Buttons is
    // never returned.
    InputMode get_inputMode() { return InputMode::Mouse; }
    bool get_allowActivationOnMobileDevice() { return m_AllowActivationOnMobileDevice; }
    void set_allowActivationOnMobileDevice(bool value) { m_AllowActivationOnMobileDevice = value; }
    float get_inputActionsPerSecond() { return m_InputActionsPerSecond; }
    // The value is stored as given, with no range check, so zero and negative numbers are kept
    // too.
    void set_inputActionsPerSecond(float value) { m_InputActionsPerSecond = value; }
    Ref<System::String> get_horizontalAxis() { return m_HorizontalAxis; }
    void set_horizontalAxis(Ref<System::String> value) { m_HorizontalAxis = value; }
    Ref<System::String> get_verticalAxis() { return m_VerticalAxis; }
    void set_verticalAxis(Ref<System::String> value) { m_VerticalAxis = value; }
    Ref<System::String> get_submitButton() { return m_SubmitButton; }
    void set_submitButton(Ref<System::String> value) { m_SubmitButton = value; }
    Ref<System::String> get_cancelButton() { return m_CancelButton; }
    void set_cancelButton(Ref<System::String> value) { m_CancelButton = value; }

    void UpdateModule() override;
    bool IsModuleSupported() override;
    bool ShouldActivateModule() override;
    void ActivateModule() override;
    void DeactivateModule() override;
    void Process() override;

private:
    bool SendSubmitEventToSelectedObject();
    Vector2 GetRawMoveVector();
    bool SendMoveEventToSelectedObject();
    void ProcessMouseEvent();
    bool SendUpdateEventToSelectedObject();
    void ProcessMousePress(Ref<MouseButtonEventData> data);
    bool AllowMoveEventProcessing(float time);
    // Static, so its answer can depend on the three arguments but not on the module's own fields.
    static bool UseMouse(bool pressed, bool released, Ref<PointerEventData> pointerData);

    float m_NextAction = 0.0f;
    Vector2 m_LastMousePosition;
    Vector2 m_MousePosition;
    Ref<System::String> m_HorizontalAxis;
    Ref<System::String> m_VerticalAxis;
    Ref<System::String> m_SubmitButton;
    Ref<System::String> m_CancelButton;
    float m_InputActionsPerSecond = 10.0f;
    bool m_AllowActivationOnMobileDevice = false;
};
} // namespace QuarnEngine::EventSystems
// Placed outside the namespace, which is why the enum is named by its full path.
OXBIND_ENUM(QuarnEngine::EventSystems::StandaloneInputModule::InputMode)
