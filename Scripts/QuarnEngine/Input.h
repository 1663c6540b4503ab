// QuarnEngine.Input: keys, mouse buttons, named axes and buttons, the touches of the frame and text
// composition, every answer read from the engine when asked; the Touch record, TouchPhase, KeyCode
// and IMECompositionMode.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/String.h"
#include "Scripts/QuarnEngine/KeyCodes.h"
#include "Scripts/QuarnEngine/Vector2.h"
#include "Scripts/QuarnEngine/Vector3.h"

namespace QuarnEngine
{
using Oxbind::Ref;

enum class TouchPhase : int32_t
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Canceled = 4
};

enum class IMECompositionMode : int32_t
{
    Auto = 0,
    On = 1,
    Off = 2
};

#define QUARN_KEY_CODE_MEMBER(Name, Value) Name = Value,
enum class KeyCode : int32_t
{
    QUARN_KEY_CODES(QUARN_KEY_CODE_MEMBER)
};
#undef QUARN_KEY_CODE_MEMBER

// One touch of the frame, in the platform layer's layout (ten words), copied whole.
struct Touch
{
    int32_t m_FingerId = 0;
    Vector2 m_Position;
    Vector2 m_RawPosition;
    Vector2 m_PositionDelta;
    float m_TimeDelta = 0.0f;
    int32_t m_TapCount = 0;
    TouchPhase m_Phase = TouchPhase::Began;

    int32_t get_fingerId() const { return m_FingerId; }
    Vector2 get_position() const { return m_Position; }
    TouchPhase get_phase() const { return m_Phase; }

    OXBIND_STRUCT(Touch)
};

class Input : public System::Object
{
    OXBIND_CLASS(Input, System::Object)
public:
    // Held or went down this frame; KeyCode.None is false, a code outside 1 to 569 raises
    // "Invalid KeyCode enum.".
    static bool GetKey(KeyCode key) { return GetKeyInt(static_cast<int32_t>(key)); }
    static bool GetKeyDown(KeyCode key) { return GetKeyDownInt(static_cast<int32_t>(key)); }
    // Of several axes of the name the value of greatest magnitude; 0 for an unknown name.
    static float GetAxis(Ref<System::String> axisName);
    static float GetAxisRaw(Ref<System::String> axisName);
    static bool GetButtonDown(Ref<System::String> buttonName);
    // Button n is key code 323 + n; numbers outside 0 to 246 read false.
    static bool GetMouseButton(int32_t button);
    static bool GetMouseButtonDown(int32_t button);
    static bool GetMouseButtonUp(int32_t button);
    static Vector3 get_mousePosition();
    static Vector3 get_mouseScrollDelta();
    static bool get_mousePresent() { return false; }
    static bool get_touchSupported() { return true; }
    static int32_t get_touchCount();
    // "Index out of bounds." outside 0 to touchCount - 1.
    static Touch GetTouch(int32_t index);
    // A new snapshot array on every read.
    static Ref<Oxbind::Array<Touch>> get_touches();
    static bool get_multiTouchEnabled();
    static void set_imeCompositionMode(IMECompositionMode value);
    static Ref<System::String> get_compositionString();
    static void set_compositionCursorPos(Vector2 value);

private:
    static bool GetKeyInt(int32_t key);
    static bool GetKeyDownInt(int32_t key);
    static void INTERNAL_set_compositionCursorPos(Vector2& value);
};
} // namespace QuarnEngine

OXBIND_ENUM(QuarnEngine::TouchPhase)
OXBIND_ENUM(QuarnEngine::IMECompositionMode)
OXBIND_ENUM(QuarnEngine::KeyCode)
