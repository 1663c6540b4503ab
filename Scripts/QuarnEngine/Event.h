// QuarnEngine.Event: the script-side view of one immediate-mode GUI event. Each Event owns one native
// input event record (m_Ptr) and reads it through internal calls; the type as a control should see
// it comes from the native GUI state. The master event's record is the one the GUI dispatches.
#pragma once

#include "Platform/Oxbind/Object.h"
#include "Scripts/QuarnEngine/Input.h"
#include "Scripts/QuarnEngine/Vector2.h"

namespace QuarnEngine
{
using Oxbind::Ref;

enum class EventType : int32_t
{
    MouseDown = 0,
    MouseUp = 1,
    MouseMove = 2,
    MouseDrag = 3,
    KeyDown = 4,
    KeyUp = 5,
    ScrollWheel = 6,
    Repaint = 7,
    Layout = 8,
    DragUpdated = 9,
    DragPerform = 10,
    Ignore = 11,
    Used = 12,
    ValidateCommand = 13,
    ExecuteCommand = 14,
    DragExited = 15,
    ContextClick = 16,
};

enum class EventModifiers : int32_t
{
    None = 0,
    Shift = 1,
    Control = 2,
    Alt = 4,
    Command = 8,
    Numeric = 16,
    CapsLock = 32,
    FunctionKey = 64,
};

class Event : public System::Object
{
    OXBIND_CLASS(Event, System::Object)
public:
    Event();
    // The event's own native record.
    void* m_Ptr = nullptr;

    static Ref<Event> get_current() { return s_Current; }

    EventType get_rawType();
    EventType get_type();
    EventType GetTypeForControl(int32_t controlID);
    Vector2 get_mousePosition();
    Vector2 get_delta();
    EventModifiers get_modifiers();
    uint16_t get_character();
    Ref<System::String> get_commandName();
    KeyCode get_keyCode();
    bool get_isKey();
    bool get_isMouse();
    void Use();

    static bool PopEvent(Ref<Event> outEvent);
    static void Internal_SetNativeEvent(void* ptr);
    // Called by the native GUI code (a common scripting method) before it dispatches an event.
    static void Internal_MakeMasterEventCurrent();

    int32_t GetHashCode() override;
    bool Equals(Ref<System::Object> obj) override;
    Ref<System::String> ToString() override;

    void Finalize() override;

private:
    void Init();
    void Cleanup();
    void Internal_GetMousePosition(Vector2& value);
    void Internal_GetMouseDelta(Vector2& value);

    static Ref<Event> s_Current;
    static Ref<Event> s_MasterEvent;
};
} // namespace QuarnEngine

OXBIND_ENUM(QuarnEngine::EventType)
OXBIND_ENUM(QuarnEngine::EventModifiers)
