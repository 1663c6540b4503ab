#pragma once
// The input manager: the global manager of context slot 1 that holds the input state — the named
// axes and buttons, the held, pressed and released state of the 570 key codes, the mouse position
// and movement, and 20 axes on each of 12 joystick rows (row 0 combines joysticks 1 to 11). The
// platform layer writes key states and joystick positions, the player loop steps it once per frame
// and clears the per-frame state at the end of the frame, and scripts read it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Input/InputAxis.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

class InputManager : public GlobalGameManager
{
    REGISTER_DERIVED_CLASS(InputManager, GlobalGameManager)

    enum
    {
        kJoystickRowCount = 12,
        kJoystickAxisCount = 20,
    };

    InputManager(MemLabelId label, ObjectCreationMode mode);

    static void InitializeClass();
    static void CleanupClass();

    QUARN_DECLARE_VIRTUAL_REDIRECT_TRANSFER
    // Version 2: "m_Axes". Reading resizes the list to the stored count and reads every entry in place.
    template<class TransferFunction> void Transfer(TransferFunction& transfer);

    // Removes all axes, empties the composition string and appends the default set.
    void Reset() override;
    void CheckConsistency() override;
    // Appends the 18 default axes (without clearing the list).
    void MakeDefault();

    // Key code 0 (no key) and codes outside 0 to 569 are ignored.
    void SetKeyState(int key, bool down);
    // Held (the held or the pressed bit), pressed and released this frame; false outside 0 to 569.
    bool GetKey(int key) const;
    bool GetKeyDown(int key) const;
    bool GetKeyUp(int key) const;

    // Names compared by length and bytes (no copy: scripts ask every frame).
    float GetAxis(std::string_view name) const;
    float GetAxisRaw(std::string_view name) const;
    bool GetButtonDown(std::string_view name) const;

    float GetJoystickPosition(int joystick, int axis) const;
    void SetJoystickPosition(int joystick, int axis, float value);

    // Once per frame: combines the joystick rows, then updates every axis in list order.
    void ProcessInput();
    // Clears the pressed and released keys and the mouse movement.
    void InputEndFrame();
    // Zeroes every axis value, key state, joystick value and the mouse movement; keeps the mouse position.
    void ResetInputAxes();

    bool GetTextFieldInput() const { return m_TextFieldInput; }
    void SetTextFieldInput(bool input) { m_TextFieldInput = input; }
    bool ShouldQuit() const { return m_ShouldQuit; }
    void QuitApplication() { m_ShouldQuit = true; }
    bool GetSimulateMouseWithTouches() const { return m_SimulateMouseWithTouches; }

    // x, y movement in pixels and the scroll amounts of the frame.
    Vector4f& GetMouseDelta() { return m_MouseDelta; }
    const Vector4f& GetMouseDelta() const { return m_MouseDelta; }
    Vector2f& GetMousePosition() { return m_MousePosition; }
    const Vector2f& GetMousePosition() const { return m_MousePosition; }

    const std::string& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }
    const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetIMECompositionMode(int mode) { m_IMECompositionMode = mode; }

    std::vector<InputAxis>& GetAxes() { return m_Axes; }
    const std::vector<InputAxis>& GetAxes() const { return m_Axes; }

protected:
    ~InputManager() override;

private:
    struct KeyBits
    {
        uint32_t words[(570 + 31) / 32];
        void Clear();
        bool Test(int key) const { return (words[key >> 5] >> (key & 31)) & 1U; }
        void Set(int key) { words[key >> 5] |= 1U << (key & 31); }
        void Reset(int key) { words[key >> 5] &= ~(1U << (key & 31)); }
    };

    std::vector<InputAxis> m_Axes;
    KeyBits m_CurrentKeyState;
    KeyBits m_ThisFrameKeyDown;
    KeyBits m_ThisFrameKeyUp;
    Vector4f m_MouseDelta;
    Vector2f m_MousePosition;
    float m_JoystickPos[kJoystickRowCount][kJoystickAxisCount];
    std::string m_CompositionString;
    Vector2f m_CompositionCursorPos;
    bool m_TextFieldInput;
    int m_IMECompositionMode;
    bool m_ShouldQuit;
    bool m_SimulateMouseWithTouches;
};

void RegisterClass_InputManager();

InputManager& GetInputManager();
InputManager* GetInputManagerPtr();
