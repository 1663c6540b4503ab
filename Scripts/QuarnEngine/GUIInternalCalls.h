// The immediate-mode GUI area of the internal-call table (InternalCalls.h lists it): the GUI event.
// Rows as in InternalCalls.h.
#pragma once

#include <cstdint>

namespace QuarnEngine
{
class Event;
struct Vector2;
enum class EventType : int32_t;
enum class EventModifiers : int32_t;
enum class KeyCode : int32_t;
} // namespace QuarnEngine

#define QUARN_ICALLS_GUI(X)                                                                                                 \
    X(Event_Init, "QuarnEngine.Event::Init()", Event_CUSTOM_Init, void, (QuarnEngine::Event*))                              \
    X(Event_Cleanup, "QuarnEngine.Event::Cleanup()", Event_CUSTOM_Cleanup, void, (QuarnEngine::Event*))                     \
    X(Event_get_rawType, "QuarnEngine.Event::get_rawType()", Event_Get_Custom_PropRawType, QuarnEngine::EventType,         \
      (QuarnEngine::Event*))                                                                                                \
    X(Event_get_type, "QuarnEngine.Event::get_type()", Event_Get_Custom_PropType, QuarnEngine::EventType,                  \
      (QuarnEngine::Event*))                                                                                                \
    X(Event_GetTypeForControl, "QuarnEngine.Event::GetTypeForControl(System.Int32)", Event_CUSTOM_GetTypeForControl,       \
      QuarnEngine::EventType, (QuarnEngine::Event*, int32_t))                                                               \
    X(Event_Internal_GetMousePosition, "QuarnEngine.Event::Internal_GetMousePosition(QuarnEngine.Vector2&)",               \
      Event_CUSTOM_Internal_GetMousePosition, void, (QuarnEngine::Event*, QuarnEngine::Vector2*))                           \
    X(Event_Internal_GetMouseDelta, "QuarnEngine.Event::Internal_GetMouseDelta(QuarnEngine.Vector2&)",                     \
      Event_CUSTOM_Internal_GetMouseDelta, void, (QuarnEngine::Event*, QuarnEngine::Vector2*))                              \
    X(Event_get_modifiers, "QuarnEngine.Event::get_modifiers()", Event_Get_Custom_PropModifiers,                           \
      QuarnEngine::EventModifiers, (QuarnEngine::Event*))                                                                   \
    X(Event_get_character, "QuarnEngine.Event::get_character()", Event_Get_Custom_PropCharacter, char16_t,                 \
      (QuarnEngine::Event*))                                                                                                \
    X(Event_get_commandName, "QuarnEngine.Event::get_commandName()", Event_Get_Custom_PropCommandName, System::String*,    \
      (QuarnEngine::Event*))                                                                                                \
    X(Event_get_keyCode, "QuarnEngine.Event::get_keyCode()", Event_Get_Custom_PropKeyCode, QuarnEngine::KeyCode,           \
      (QuarnEngine::Event*))                                                                                                \
    X(Event_Use, "QuarnEngine.Event::Use()", Event_CUSTOM_Use, void, (QuarnEngine::Event*))                                 \
    X(Event_PopEvent, "QuarnEngine.Event::PopEvent(QuarnEngine.Event)", Event_CUSTOM_PopEvent, bool,                       \
      (QuarnEngine::Event*))                                                                                                \
    X(Event_Internal_SetNativeEvent, "QuarnEngine.Event::Internal_SetNativeEvent(System.IntPtr)",                          \
      Event_CUSTOM_Internal_SetNativeEvent, void, (intptr_t))
