#pragma once
// One event of the immediate-mode GUI and of the script-side event object: a mouse, keyboard,
// layout, repaint or command event. The record owns its command name.

#include <cstdint>

#include "Runtime/Math/Vector2.h"

struct InputEvent
{
    enum Type
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kKeyDown = 4,
        kKeyUp = 5,
        kScrollWheel = 6,
        kRepaint = 7,
        kLayout = 8,
        kDragUpdated = 9,
        kDragPerform = 10,
        kIgnore = 11,
        kUsed = 12,
        kValidateCommand = 13,
        kExecuteCommand = 14,
        kDragExited = 15,
        kContextClick = 16,
    };

    enum Modifiers
    {
        kNoModifier = 0,
        kShift = 1,
        kControl = 2,
        kAlt = 4,
        kCommand = 8,
        kNumeric = 16,
        kCapsLock = 32,
        kFunctionKey = 64,
    };

    enum MouseButton
    {
        kLeftButton = 0,
        kRightButton = 1,
    };

    int32_t type = kIgnore;
    Vector2f mousePosition{0.0f, 0.0f}; // pixels, origin at the top left of the screen
    Vector2f delta{0.0f, 0.0f};
    int32_t button = 0;
    int32_t modifiers = 0;
    float pressure = 0.0f;
    int32_t clickCount = 0;
    uint16_t character = 0;
    uint16_t keycode = 0;
    char* commandString = nullptr; // owned copy, or none

    InputEvent() = default;
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // Type Ignore, every value 0, no command name (releases the one held).
    void Init();
    // Copies `name` (null: none).
    void SetCommandString(const char* name);
};
