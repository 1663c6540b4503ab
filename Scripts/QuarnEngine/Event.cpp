/*
 * Implements the script-side GUI event by forwarding its basic reads to internal calls and
 * building key and mouse tests, hashing, equality and text on top of them. Construction goes
 * through Init and finalisation through Cleanup, so the native side is called at both ends of the
 * object's life. Two static references are shared: a master event, created on first use, and the
 * current event, which Internal_MakeMasterEventCurrent points at the master before handing its
 * m_Ptr to the native side. The records at the end register both enums and the class with the
 * binding layer.
 */
#include "Scripts/QuarnEngine/Event.h"

#include <cstring>

#include "Platform/Oxbind/Array.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/StringBuilder.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"
#include "Scripts/QuarnEngine/QuarnString.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using System::String;
namespace ICalls = QuarnEngine::ICalls;

namespace QuarnEngine
{
// Null until Internal_MakeMasterEventCurrent first runs, so get_current can return null before
// then. Afterwards it refers to the same object as s_MasterEvent, not to a copy.
Ref<Event> Event::s_Current;
Ref<Event> Event::s_MasterEvent;

// Index i names the flag 1 << i, so the order must follow EventModifiers: index 3, Command, is 8.
// ModifierNames and the enum record below both loop over seven entries, and the 0x7F mask covers
// the same seven bits, so a new flag has to change all of them together.
const char* const kModifierNames[] = {"Shift", "Control", "Alt", "Command", "Numeric", "CapsLock", "FunctionKey"};

namespace
{

// Joins the names of the set flags from the lowest bit up: 5 (1 + 4) gives "Shift, Alt".
Ref<String> ModifierNames(EventModifiers modifiers)
{
    const int32_t bits = int32_t(modifiers);
    // Without this case the loop would find no flag and the result would be an empty string.
    if (bits == 0)
        return String::New("None");
    std::string names;
    for (int i = 0; i < 7; ++i)
        if ((bits & (1 << i)) != 0)
        {
            if (!names.empty())
                names += ", ";
            names += kModifierNames[i];
        }
    // Bits without a name show as the number that remains, as the class library does.
    const int32_t unnamed = bits & ~0x7F;
    // The whole value is printed here and the names gathered so far are dropped: 129 (Shift plus
    // 128) gives "129".
    if (unnamed != 0)
        return Oxbind::Box(bits)->ToString();
    return String::New(names.c_str());
}

// Relies on the four mouse types being numbered 0 to 3 without a gap. ScrollWheel (6) and
// ContextClick (16) fall outside the range and do not count as mouse events.
bool IsMouseType(EventType type)
{
    return int32_t(type) >= int32_t(EventType::MouseDown) && int32_t(type) <= int32_t(EventType::MouseDrag);
}

// Copies the bits instead of converting the value, so 1.0f becomes 0x3F800000, not 1. Going
// through memcpy avoids the undefined behaviour of reading a float through an integer pointer.
int32_t FloatBits(float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}
} // namespace

Event::Event()
{
    Init();
}

void Event::Init()
{
    ICalls::Event_Init(this);
}

void Event::Cleanup()
{
    ICalls::Event_Cleanup(this);
}

void Event::Finalize()
{
    // The base finaliser runs whatever the release does.
    struct BaseFinalizer
    {
        Event* self;
        ~BaseFinalizer() { self->System::Object::Finalize(); }
    } base{this};
    // The native release comes first; the base finaliser follows when the local object goes out of
    // scope, on a normal return or during unwinding.
    Cleanup();
}

EventType Event::get_rawType() { return ICalls::Event_get_rawType(this); }
EventType Event::get_type() { return ICalls::Event_get_type(this); }
EventType Event::GetTypeForControl(int32_t controlID) { return ICalls::Event_GetTypeForControl(this, controlID); }

// The internal call delivers the vector through a pointer, so a local receives it and is returned
// by value. get_delta works the same way.
Vector2 Event::get_mousePosition()
{
    Vector2 value;
    Internal_GetMousePosition(value);
    return value;
}

Vector2 Event::get_delta()
{
    Vector2 value;
    Internal_GetMouseDelta(value);
    return value;
}

void Event::Internal_GetMousePosition(Vector2& value) { ICalls::Event_Internal_GetMousePosition(this, &value); }
void Event::Internal_GetMouseDelta(Vector2& value) { ICalls::Event_Internal_GetMouseDelta(this, &value); }

EventModifiers Event::get_modifiers() { return ICalls::Event_get_modifiers(this); }
uint16_t Event::get_character() { return ICalls::Event_get_character(this); }
Ref<String> Event::get_commandName() { return ICalls::Event_get_commandName(this); }
KeyCode Event::get_keyCode() { return ICalls::Event_get_keyCode(this); }
void Event::Use() { ICalls::Event_Use(this); }

// Tests get_type, not get_rawType, so an event whose type reads as Used is neither a key nor a
// mouse event, whatever its raw type is.
bool Event::get_isKey()
{
    const EventType type = get_type();
    return type == EventType::KeyDown || type == EventType::KeyUp;
}

bool Event::get_isMouse()
{
    return IsMouseType(get_type());
}

bool Event::PopEvent(Ref<Event> outEvent)
{
    return ICalls::Event_PopEvent(outEvent.Get());
}

void Event::Internal_SetNativeEvent(void* ptr)
{
    ICalls::Event_Internal_SetNativeEvent(reinterpret_cast<intptr_t>(ptr));
}

// The master is created once and reused by later calls. It has to exist before the last line,
// which reads its m_Ptr.
void Event::Internal_MakeMasterEventCurrent()
{
    if (s_MasterEvent == nullptr)
        s_MasterEvent = Oxbind::New<Event>();
    s_Current = s_MasterEvent;
    Internal_SetNativeEvent(s_MasterEvent->m_Ptr);
}

// Key events hash their key code, mouse events their position, and other types keep the starting
// value 1, so without modifiers they all hash to 37.
int32_t Event::GetHashCode()
{
    int32_t hash = 1;
    if (get_isKey())
        hash = int32_t(uint16_t(int32_t(get_keyCode())));
    if (get_isMouse())
    {
        const Vector2 position = get_mousePosition();
        // Shifting y keeps swapped coordinates apart: (1, 0) gives 0x3F800000 while (0, 1) gives
        // 0xFE000000. The shift is done unsigned so that bits pushed off the top are simply lost.
        hash = FloatBits(position.x) ^ int32_t(uint32_t(FloatBits(position.y)) << 2);
    }
    // Unsigned multiplication wraps instead of overflowing. The flags are then merged into the low
    // bits: key code 97 gives 3589, and with Control (2) it gives 3591.
    return int32_t(uint32_t(hash) * 37u) | int32_t(get_modifiers());
}

// Type and modifiers must match before anything else is compared, so the later branches need to
// test only this event's type.
bool Event::Equals(Ref<System::Object> obj)
{
    if (obj == nullptr)
        return false;
    if (obj.Get() == this)
        return true;
    if (obj->GetType() != GetType())
        return false;
    Ref<Event> other = Oxbind::Cast<Event>(obj);
    if (get_type() != other->get_type() || get_modifiers() != other->get_modifiers())
        return false;
    if (get_isKey())
        return get_keyCode() == other->get_keyCode() && get_modifiers() == other->get_modifiers();
    if (get_isMouse())
    {
        const Vector2 a = get_mousePosition(), b = other->get_mousePosition();
        const float dx = a.x - b.x, dy = a.y - b.y;
        // Compares the squared distance, which saves a square root; the limit corresponds to about
        // 0.00001 units. Points 0.000005 apart (squared 2.5e-11) are equal, points 0.00002 apart
        // (4e-10) are not.
        return dx * dx + dy * dy < 9.99999944e-11f;
    }
    // Types that are neither key nor mouse, such as Layout or Repaint, equal only themselves,
    // through the identity test above.
    return false;
}

Ref<String> Event::ToString()
{
    const EventType type = get_type();
    auto format = [](const char* text, std::initializer_list<Ref<System::Object>> args) {
        return QuarnString::Format(String::New(text), Oxbind::Array<System::Object>::New(args));
    };
    if (type == EventType::KeyDown || type == EventType::KeyUp)
    {
        // A key event can carry no character. Zero is then written as the literal text \0 instead
        // of being passed as an argument.
        const uint16_t character = get_character();
        if (character == 0)
            return format("Event:{0}   Character:\\0   Modifiers:{1}   KeyCode:{2}",
                          {Oxbind::Box(type), ModifierNames(get_modifiers()), Oxbind::Box(get_keyCode())});
        // The character is boxed as an integer, so 'a' appears as 97.
        return format("Event:{0}   Character:{1}   Modifiers:{2}   KeyCode:{3}",
                      {Oxbind::Box(type), Oxbind::Box(int32_t(character)), ModifierNames(get_modifiers()),
                       Oxbind::Box(get_keyCode())});
    }
    if (IsMouseType(type))
        return format("Event: {0}   Position: {1} Modifiers: {2}",
                      {Oxbind::Box(type), get_mousePosition().ToString(), ModifierNames(get_modifiers())});
    if (type == EventType::ExecuteCommand || type == EventType::ValidateCommand)
        return format("Event: {0}  \"{1}\"", {Oxbind::Box(type), get_commandName()});
    return Oxbind::Box(type)->ToString();
}

} // namespace QuarnEngine

// ---- Records --------------------------------------------------------------------------------------

using QuarnEngine::Event;
using QuarnEngine::EventModifiers;
using QuarnEngine::EventType;

OXBIND_DEFINE_ENUM(QuarnEngine, EventType)
{
    // The position in this table is the enum value, so the order must match EventType: names[4] is
    // KeyDown, which is 4.
    const char* const names[] = {"MouseDown",   "MouseUp", "MouseMove", "MouseDrag",       "KeyDown",
                                 "KeyUp",       "ScrollWheel", "Repaint", "Layout",        "DragUpdated",
                                 "DragPerform", "Ignore",  "Used",      "ValidateCommand", "ExecuteCommand",
                                 "DragExited",  "ContextClick"};
    for (int i = 0; i <= 16; ++i)
        c.Value(names[i], EventType(i));
    // The lower-case second names of 0 to 12.
    const char* const lower[] = {"mouseDown", "mouseUp", "mouseMove", "mouseDrag", "keyDown", "keyUp", "scrollWheel",
                                 "repaint",   "layout",  "dragUpdated", "dragPerform", "ignore", "used"};
    for (int i = 0; i <= 12; ++i)
        c.Value(lower[i], EventType(i));
}

OXBIND_DEFINE_ENUM(QuarnEngine, EventModifiers)
{
    c.Value("None", EventModifiers::None);
    for (int i = 0; i < 7; ++i)
        c.Value(QuarnEngine::kModifierNames[i], EventModifiers(1 << i));
}

OXBIND_DEFINE_CLASS(QuarnEngine, Event)
void QuarnEngine::Event::Bind(ClassBuilder<Event>& c)
{
    // A raw address has no meaning outside the running process, so it is kept out of serialised
    // data.
    c.Field("m_Ptr", &Event::m_Ptr, Access::Internal).NotSerialized();
    c.StaticField("s_Current", &Event::s_Current, Access::Private);
    c.StaticField("s_MasterEvent", &Event::s_MasterEvent, Access::Private);
    c.Method("Init", &Event::Init, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Cleanup", &Event::Cleanup, Access::Private).Attribute<WrapperlessIcall>();
    c.Override("Finalize", &Event::Finalize, Access::Protected);
    c.Property("current", &Event::get_current);
    c.Property("rawType", &Event::get_rawType).AccessorAttribute<WrapperlessIcall>();
    c.Property("type", &Event::get_type).AccessorAttribute<WrapperlessIcall>();
    c.Method("GetTypeForControl", &Event::GetTypeForControl).Attribute<WrapperlessIcall>();
    c.Property("mousePosition", &Event::get_mousePosition);
    c.Property("delta", &Event::get_delta);
    c.Method("Internal_GetMousePosition", &Event::Internal_GetMousePosition, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("Internal_GetMouseDelta", &Event::Internal_GetMouseDelta, Access::Private).Attribute<WrapperlessIcall>();
    c.Property("modifiers", &Event::get_modifiers).AccessorAttribute<WrapperlessIcall>();
    c.Property("character", &Event::get_character).AccessorAttribute<WrapperlessIcall>();
    c.Property("commandName", &Event::get_commandName).AccessorAttribute<WrapperlessIcall>();
    c.Property("keyCode", &Event::get_keyCode).AccessorAttribute<WrapperlessIcall>();
    c.Property("isKey", &Event::get_isKey);
    c.Property("isMouse", &Event::get_isMouse);
    c.Method("Use", &Event::Use).Attribute<WrapperlessIcall>();
    c.Method("PopEvent", &Event::PopEvent).Attribute<WrapperlessIcall>();
    c.Method("Internal_SetNativeEvent", &Event::Internal_SetNativeEvent).Attribute<WrapperlessIcall>();
    c.Method("Internal_MakeMasterEventCurrent", &Event::Internal_MakeMasterEventCurrent);
    c.Override("GetHashCode", &Event::GetHashCode);
    c.Override("Equals", Oxbind::Overload<bool(Ref<System::Object>)>(&Event::Equals));
    c.Override("ToString", &Event::ToString);
}
