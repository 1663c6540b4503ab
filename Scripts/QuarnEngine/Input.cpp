/*
 * Answers input queries by passing each one to the engine, without keeping key, mouse or touch
 * state on this side. GetKey and GetKeyDown in the header turn a KeyCode into an integer and come
 * in through the Int methods here. Touches can be read singly with GetTouch or all together with
 * get_touches, which is built from the count and the single read. The rest registers the enums,
 * the Touch record and the Input members with the binding layer.
 */
#include "Scripts/QuarnEngine/Input.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/ICall.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Markers.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::Ref;
using QuarnEngine::IMECompositionMode;
using QuarnEngine::Input;
using QuarnEngine::KeyCode;
using QuarnEngine::Touch;
using QuarnEngine::TouchPhase;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
namespace ICalls = QuarnEngine::ICalls;

// Takes the key as a plain integer, so the typed check ends at GetKey; the number is passed on
// without a range test here.
bool Input::GetKeyInt(int32_t key) { return ICalls::Input_GetKeyInt(key); }
bool Input::GetKeyDownInt(int32_t key) { return ICalls::Input_GetKeyDownInt(key); }
float Input::GetAxis(Ref<System::String> axisName) { return ICalls::Input_GetAxis(axisName.Get()); }
float Input::GetAxisRaw(Ref<System::String> axisName) { return ICalls::Input_GetAxisRaw(axisName.Get()); }
bool Input::GetButtonDown(Ref<System::String> buttonName) { return ICalls::Input_GetButtonDown(buttonName.Get()); }
bool Input::GetMouseButton(int32_t button) { return ICalls::Input_GetMouseButton(button); }
bool Input::GetMouseButtonDown(int32_t button) { return ICalls::Input_GetMouseButtonDown(button); }
bool Input::GetMouseButtonUp(int32_t button) { return ICalls::Input_GetMouseButtonUp(button); }
Vector3 Input::get_mousePosition() { return ICalls::Input_get_mousePosition(); }
Vector3 Input::get_mouseScrollDelta() { return ICalls::Input_get_mouseScrollDelta(); }
int32_t Input::get_touchCount() { return ICalls::Input_get_touchCount(); }
// The record comes back by value, so a caller's copy does not change when the engine's touches do.
Touch Input::GetTouch(int32_t index) { return ICalls::Input_GetTouch(index); }
bool Input::get_multiTouchEnabled() { return ICalls::Input_get_multiTouchEnabled(); }
void Input::set_imeCompositionMode(IMECompositionMode value) { ICalls::Input_set_imeCompositionMode(value); }
Ref<System::String> Input::get_compositionString() { return ICalls::Input_get_compositionString(); }
void Input::INTERNAL_set_compositionCursorPos(Vector2& value) { ICalls::Input_INTERNAL_set_compositionCursorPos(&value); }
// The parameter is a named copy, so it can bind to the non-const reference, and its address stays
// valid for the length of the engine call.
void Input::set_compositionCursorPos(Vector2 value) { INTERNAL_set_compositionCursorPos(value); }

Ref<Oxbind::Array<Touch>> Input::get_touches()
{
    // The count is read once so that the array length and the loop bound agree. With a count of 3
    // the loop reads indices 0, 1 and 2, which are just the ones GetTouch accepts.
    const int32_t count = get_touchCount();
    // A count of 0 gives an empty array, not null, and the loop then makes no GetTouch call. Each
    // read allocates, so code that loops over the touches should keep the result instead of
    // reading the property per element.
    Ref<Oxbind::Array<Touch>> touches = Oxbind::Array<Touch>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*touches)[i] = GetTouch(i);
    return touches;
}

// Names are registered by hand here, so a phase added to the header enum needs its own line.
OXBIND_DEFINE_ENUM(QuarnEngine, TouchPhase)
{
    c.Value("Began", TouchPhase::Began);
    c.Value("Moved", TouchPhase::Moved);
    c.Value("Stationary", TouchPhase::Stationary);
    c.Value("Ended", TouchPhase::Ended);
    c.Value("Canceled", TouchPhase::Canceled);
}

OXBIND_DEFINE_ENUM(QuarnEngine, IMECompositionMode)
{
    c.Value("Auto", IMECompositionMode::Auto);
    c.Value("On", IMECompositionMode::On);
    c.Value("Off", IMECompositionMode::Off);
}

OXBIND_DEFINE_ENUM(QuarnEngine, KeyCode)
{
// Expands the same key list that builds the enum in the header, so names and enumerators cannot
// drift apart. #Name makes the registered string, and the value is taken from the enumerator,
// which leaves the Code argument unused.
#define QUARN_KEY_CODE_VALUE(Name, Code) c.Value(#Name, KeyCode::Name);
    QUARN_KEY_CODES(QUARN_KEY_CODE_VALUE)
#undef QUARN_KEY_CODE_VALUE
}

// The seven fields fill the ten words of the record: one for the finger, three vectors of two,
// then one each for time, tap count and phase, so 1 + 6 + 3. Changing their order, type or number
// in the header breaks the match with the platform layer's layout.
OXBIND_DEFINE_STRUCT(QuarnEngine, Touch)
void Touch::Bind(ClassBuilder<Touch>& c)
{
    // The fields are public in the C++ struct but registered as private, so through the binding
    // the read-only properties below are the public way in. Raw position, position delta, time
    // delta and tap count have no such property.
    c.Field("m_FingerId", &Touch::m_FingerId, Access::Private);
    c.Field("m_Position", &Touch::m_Position, Access::Private);
    c.Field("m_RawPosition", &Touch::m_RawPosition, Access::Private);
    c.Field("m_PositionDelta", &Touch::m_PositionDelta, Access::Private);
    c.Field("m_TimeDelta", &Touch::m_TimeDelta, Access::Private);
    c.Field("m_TapCount", &Touch::m_TapCount, Access::Private);
    c.Field("m_Phase", &Touch::m_Phase, Access::Private);
    c.Property("fingerId", &Touch::get_fingerId);
    c.Property("position", &Touch::get_position);
    c.Property("phase", &Touch::get_phase);
}

OXBIND_DEFINE_CLASS(QuarnEngine, Input)
void Input::Bind(ClassBuilder<Input>& c)
{
    // GetKey and GetKeyDown only cast and forward, so the attribute sits on their private Int
    // counterparts.
    c.Method("GetKey", &Input::GetKey);
    c.Method("GetKeyDown", &Input::GetKeyDown);
    c.Method("GetKeyInt", &Input::GetKeyInt, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("GetKeyDownInt", &Input::GetKeyDownInt, Access::Private).Attribute<WrapperlessIcall>();
    c.Method("GetAxis", &Input::GetAxis).Attribute<WrapperlessIcall>();
    c.Method("GetAxisRaw", &Input::GetAxisRaw).Attribute<WrapperlessIcall>();
    c.Method("GetButtonDown", &Input::GetButtonDown).Attribute<WrapperlessIcall>();
    c.Method("GetMouseButton", &Input::GetMouseButton).Attribute<WrapperlessIcall>();
    c.Method("GetMouseButtonDown", &Input::GetMouseButtonDown).Attribute<WrapperlessIcall>();
    c.Method("GetMouseButtonUp", &Input::GetMouseButtonUp).Attribute<WrapperlessIcall>();
    c.Property("mousePosition", &Input::get_mousePosition).AccessorAttribute<WrapperlessIcall>();
    c.Property("mouseScrollDelta", &Input::get_mouseScrollDelta).AccessorAttribute<WrapperlessIcall>();
    // This property and touchSupported return constants from the header and never reach the
    // engine, hence no accessor attribute.
    c.Property("mousePresent", &Input::get_mousePresent);
    c.Property("touchSupported", &Input::get_touchSupported);
    c.Property("touchCount", &Input::get_touchCount).AccessorAttribute<WrapperlessIcall>();
    c.Method("GetTouch", &Input::GetTouch).Attribute<WrapperlessIcall>();
    // Also unmarked, because its getter is a C++ loop over two engine calls and not an engine
    // entry of its own.
    c.Property("touches", &Input::get_touches);
    c.Property("multiTouchEnabled", &Input::get_multiTouchEnabled).AccessorAttribute<WrapperlessIcall>();
    c.Method("set_imeCompositionMode", &Input::set_imeCompositionMode).Attribute<WrapperlessIcall>();
    c.Property("compositionString", &Input::get_compositionString).AccessorAttribute<WrapperlessIcall>();
    c.Method("set_compositionCursorPos", &Input::set_compositionCursorPos);
    c.Method("INTERNAL_set_compositionCursorPos", &Input::INTERNAL_set_compositionCursorPos, Access::Private)
        .Attribute<WrapperlessIcall>();
}
