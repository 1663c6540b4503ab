// The immediate-mode GUI areas of the internal-call table (InternalCalls.h lists them): the GUI event,
// the style objects and the calls on the one GUI state (GUI, GUILayoutUtility, GUIUtility, GUIClip):
// engine areas, since the GUI state asks the script side for its master event wherever GUI events are
// dispatched and script fields of style type make style wrappers.
// Rows as in InternalCalls.h.
#pragma once

#include <cstdint>

namespace QuarnEngine
{
// In an instance row the first C++ parameter is the object itself and has no counterpart in the
// managed signature: GetTypeForControl(System.Int32) becomes (Event*, int32_t).
// PopEvent(QuarnEngine.Event) names the event in its signature and still has a single Event*, so
// there the event is an ordinary argument and the method has no instance. Compare the two counts
// before adding a row.
class Event;
// Rows reach a style in two ways. Instance rows such as get_wordWrap take the script object, while
// rows such as Internal_CalcSize and INTERNAL_CALL_Internal_Draw2 take an intptr_t, listed as
// System.IntPtr in the signature. The two are not interchangeable, so the C++ type has to follow
// the string. In the GUI state list DoLabel and DoButton take the pointer and DoWindow takes the
// object.
class GUIStyle;
// Internal_GetDefaultSkin is the one row with this type in its C++ part. DoWindow names
// QuarnEngine.GUISkin in its string but declares System::Object*, so a caller passes the skin
// there as a plain object. In the same string the slash in QuarnEngine.GUI/WindowFunction marks a
// nested type; a dot would name a different type.
class GUISkin;
// GetStyleStatePtr picks a state by an int32_t index and returns a raw intptr_t, not a
// GUIStyleState*, so that row yields no script object and wrapping the pointer is left to its
// caller. Init and Cleanup, by contrast, take the script object as their instance.
class GUIStyleState;
// Left, right, top and bottom each have a getter and a setter, but horizontal and vertical have a
// getter only, so neither can be assigned directly. INTERNAL_CALL_Remove lists the offset in its
// signature, which makes the RectOffset* an explicit argument there and not a hidden instance.
class RectOffset;
// Content crosses as a script object and no row returns one. Its position differs between rows:
// DoLabel has (Rect*, GUIContent*, intptr_t), while INTERNAL_CALL_Internal_Draw2 starts with
// (intptr_t, Rect*, GUIContent*). Take the order from each row's own signature string, never from
// a neighbouring row.
class GUIContent;
// GetFontInternal has a hidden GUIStyle* and returns the font for that style. SetDefaultFont has
// one managed argument and one C++ parameter, both the font, so it receives no style and its
// effect cannot depend on a particular style object.
class Font;
// Appears only in the background getter and setter of GUIStyleState. A pointer to an incomplete
// type is enough to form the function types, but converting it to a base class or reading a member
// needs the full definition in the file that does so.
class Texture2D;
// Internal_Draw takes its arguments as one block by reference, where INTERNAL_CALL_Internal_Draw2
// passes them one by one. Both sides read the same memory, so field order, sizes and padding must
// agree. A field added on one side alone would shift those after it, and nothing in this header
// would fail to compile, since the struct is only a name here.
struct Internal_DrawArguments;
// Its three rows are all setters and take a pointer, because the managed side declares
// QuarnEngine.Color&. Passing the struct by value instead would put colour data where the callee
// expects an address. The same rule, & in the string and * in the C++ list, turns System.Single&
// into float* in Internal_CalcMinMaxWidth.
struct Color;
// Goes in by pointer but comes back by value from three rows: INTERNAL_CALL_Remove,
// INTERNAL_CALL_DoWindow and Internal_GetWindowRect. C++ allows an incomplete return type in a
// function declaration, so the rows can be expanded into declarations with just this line. Code
// that calls or defines one of these functions needs the full definition first.
struct Rect;
// Crosses only by pointer, in both directions. Internal_GetMousePosition returns void, so its
// Vector2* is where the result goes, while INTERNAL_set_contentOffset and GUIClip's Push read
// theirs as input. The & in the signature looks the same in both cases, so the row alone does not
// tell which way the data flows.
struct Vector2;
// A fixed underlying type makes this declaration a complete type, so rows can pass and return the
// enum by value without its list of values. The definition has to repeat int32_t: where both are
// visible, another underlying type is a compile error. The table reads this value and has no row
// to set it.
enum class ImagePosition : int32_t;
// An int32_t is also what a managed enum uses by default, so a value crosses as the same 32 bits.
// In set_alignment it follows the hidden GUIStyle*, giving two C++ parameters for one managed
// argument. The table has no getter for it.
enum class TextAnchor : int32_t;
// No enumerators are declared here, so code that includes only this header can hand a FontStyle on
// but cannot name a value or switch over it. set_fontStyle is its only row, and is apart from
// set_fontSize, which takes a plain int32_t; the scoped enum keeps one from being passed for the
// other.
enum class FontStyle : int32_t;
// Returned by get_rawType, get_type and GetTypeForControl. The first two have identical C++ types,
// so swapping their native names would still compile; only the text of the row keeps them apart.
// GetTypeForControl adds an int32_t control ID to the instance.
enum class EventType : int32_t;
// A scoped enum has no built-in & or | operators. A caller that wants to test one modifier in the
// result of get_modifiers needs operators declared with the full enum, or a cast to int32_t on
// both sides.
enum class EventModifiers : int32_t;
// get_keyCode returns this enum, while get_character returns char16_t. That type matches the
// 16-bit System.Char on every platform, which wchar_t does not, as it is 32 bits wide on Linux and
// macOS.
enum class KeyCode : int32_t;
// Sits after the int32_t hint in both control ID rows, and before the Rect* in
// INTERNAL_CALL_Internal_GetNextControlID2. Being a scoped enum, it does not convert to or from an
// integer implicitly, so a call with the hint and the focus type swapped does not compile.
enum class FocusType : int32_t;
} // namespace QuarnEngine

// Each row gives X five arguments: a C++ identifier, the managed signature, the native function's
// name, the return type and the parameter list. The list is in parentheses so that its commas stay
// inside one macro argument: (QuarnEngine::Event*, int32_t) is still only the fifth. Nothing is
// expanded until a file uses the list with its own X, so one table can serve several purposes.
// System::String is not declared in this header, so it must be declared wherever the expanded rows
// use it.
#define QUARN_ICALLS_GUIEVENT(X)                                                                                                 \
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

// Each line but the last must end in a backslash with nothing after it. A // comment between rows
// would swallow the rows below, because lines are joined before comments are removed. Native names
// follow the kind of member: set_fontSize gives GUIStyle_Set_Custom_PropFontSize, a method such as
// Init gives GUIStyle_CUSTOM_Init, and INTERNAL_set_contentOffset counts as a method and gives
// GUIStyle_CUSTOM_INTERNAL_set_contentOffset. The signature strings have no space after a comma,
// and System.Int32, System.Single, System.Boolean and System.IntPtr become int32_t, float, bool
// and intptr_t.
#define QUARN_ICALLS_GUI(X)                                                                                            \
    X(GUIStyle_Init, "QuarnEngine.GUIStyle::Init()", GUIStyle_CUSTOM_Init, void, (QuarnEngine::GUIStyle*))                  \
    X(GUIStyle_Cleanup, "QuarnEngine.GUIStyle::Cleanup()", GUIStyle_CUSTOM_Cleanup, void, (QuarnEngine::GUIStyle*))         \
    X(GUIStyle_get_name, "QuarnEngine.GUIStyle::get_name()", GUIStyle_Get_Custom_PropName, System::String*,                \
      (QuarnEngine::GUIStyle*))                                                                                             \
    X(GUIStyle_set_name, "QuarnEngine.GUIStyle::set_name(System.String)", GUIStyle_Set_Custom_PropName, void,              \
      (QuarnEngine::GUIStyle*, System::String*))                                                                            \
    X(GUIStyle_GetStyleStatePtr, "QuarnEngine.GUIStyle::GetStyleStatePtr(System.Int32)", GUIStyle_CUSTOM_GetStyleStatePtr, \
      intptr_t, (QuarnEngine::GUIStyle*, int32_t))                                                                          \
    X(GUIStyle_GetRectOffsetPtr, "QuarnEngine.GUIStyle::GetRectOffsetPtr(System.Int32)", GUIStyle_CUSTOM_GetRectOffsetPtr, \
      intptr_t, (QuarnEngine::GUIStyle*, int32_t))                                                                          \
    X(GUIStyle_AssignRectOffset, "QuarnEngine.GUIStyle::AssignRectOffset(System.Int32,System.IntPtr)",                     \
      GUIStyle_CUSTOM_AssignRectOffset, void, (QuarnEngine::GUIStyle*, int32_t, intptr_t))                                  \
    X(GUIStyle_get_imagePosition, "QuarnEngine.GUIStyle::get_imagePosition()", GUIStyle_Get_Custom_PropImagePosition,      \
      QuarnEngine::ImagePosition, (QuarnEngine::GUIStyle*))                                                                 \
    X(GUIStyle_set_alignment, "QuarnEngine.GUIStyle::set_alignment(QuarnEngine.TextAnchor)",                               \
      GUIStyle_Set_Custom_PropAlignment, void, (QuarnEngine::GUIStyle*, QuarnEngine::TextAnchor))                           \
    X(GUIStyle_get_wordWrap, "QuarnEngine.GUIStyle::get_wordWrap()", GUIStyle_Get_Custom_PropWordWrap, bool,               \
      (QuarnEngine::GUIStyle*))                                                                                             \
    X(GUIStyle_set_wordWrap, "QuarnEngine.GUIStyle::set_wordWrap(System.Boolean)", GUIStyle_Set_Custom_PropWordWrap, void, \
      (QuarnEngine::GUIStyle*, bool))                                                                                       \
    X(GUIStyle_INTERNAL_set_contentOffset, "QuarnEngine.GUIStyle::INTERNAL_set_contentOffset(QuarnEngine.Vector2&)",       \
      GUIStyle_CUSTOM_INTERNAL_set_contentOffset, void, (QuarnEngine::GUIStyle*, QuarnEngine::Vector2*))                    \
    X(GUIStyle_get_fixedWidth, "QuarnEngine.GUIStyle::get_fixedWidth()", GUIStyle_Get_Custom_PropFixedWidth, float,        \
      (QuarnEngine::GUIStyle*))                                                                                             \
    X(GUIStyle_get_fixedHeight, "QuarnEngine.GUIStyle::get_fixedHeight()", GUIStyle_Get_Custom_PropFixedHeight, float,     \
      (QuarnEngine::GUIStyle*))                                                                                             \
    X(GUIStyle_set_fixedHeight, "QuarnEngine.GUIStyle::set_fixedHeight(System.Single)", GUIStyle_Set_Custom_PropFixedHeight, \
      void, (QuarnEngine::GUIStyle*, float))                                                                                \
    X(GUIStyle_get_stretchWidth, "QuarnEngine.GUIStyle::get_stretchWidth()", GUIStyle_Get_Custom_PropStretchWidth, bool,   \
      (QuarnEngine::GUIStyle*))                                                                                             \
    X(GUIStyle_set_stretchWidth, "QuarnEngine.GUIStyle::set_stretchWidth(System.Boolean)",                                 \
      GUIStyle_Set_Custom_PropStretchWidth, void, (QuarnEngine::GUIStyle*, bool))                                           \
    X(GUIStyle_get_stretchHeight, "QuarnEngine.GUIStyle::get_stretchHeight()", GUIStyle_Get_Custom_PropStretchHeight,      \
      bool, (QuarnEngine::GUIStyle*))                                                                                       \
    X(GUIStyle_set_stretchHeight, "QuarnEngine.GUIStyle::set_stretchHeight(System.Boolean)",                               \
      GUIStyle_Set_Custom_PropStretchHeight, void, (QuarnEngine::GUIStyle*, bool))                                          \
    X(GUIStyle_set_fontSize, "QuarnEngine.GUIStyle::set_fontSize(System.Int32)", GUIStyle_Set_Custom_PropFontSize, void,   \
      (QuarnEngine::GUIStyle*, int32_t))                                                                                    \
    X(GUIStyle_set_fontStyle, "QuarnEngine.GUIStyle::set_fontStyle(QuarnEngine.FontStyle)", GUIStyle_Set_Custom_PropFontStyle, \
      void, (QuarnEngine::GUIStyle*, QuarnEngine::FontStyle))                                                               \
    X(GUIStyle_GetFontInternal, "QuarnEngine.GUIStyle::GetFontInternal()", GUIStyle_CUSTOM_GetFontInternal,                \
      QuarnEngine::Font*, (QuarnEngine::GUIStyle*))                                                                         \
    X(GUIStyle_SetDefaultFont, "QuarnEngine.GUIStyle::SetDefaultFont(QuarnEngine.Font)", GUIStyle_CUSTOM_SetDefaultFont,   \
      void, (QuarnEngine::Font*))                                                                                           \
    X(GUIStyle_Internal_GetLineHeight, "QuarnEngine.GUIStyle::Internal_GetLineHeight(System.IntPtr)",                      \
      GUIStyle_CUSTOM_Internal_GetLineHeight, float, (intptr_t))                                                            \
    X(GUIStyle_Internal_Draw, "QuarnEngine.GUIStyle::Internal_Draw(QuarnEngine.GUIContent,QuarnEngine.Internal_DrawArguments&)", \
      GUIStyle_CUSTOM_Internal_Draw, void, (QuarnEngine::GUIContent*, QuarnEngine::Internal_DrawArguments*))                \
    X(GUIStyle_INTERNAL_CALL_Internal_Draw2,                                                                                \
      "QuarnEngine.GUIStyle::INTERNAL_CALL_Internal_Draw2(System.IntPtr,QuarnEngine.Rect&,QuarnEngine.GUIContent,System.Int32,System.Boolean)", \
      GUIStyle_CUSTOM_INTERNAL_CALL_Internal_Draw2, void,                                                                   \
      (intptr_t, QuarnEngine::Rect*, QuarnEngine::GUIContent*, int32_t, bool))                                              \
    X(GUIStyle_INTERNAL_CALL_Internal_GetCursorPixelPosition,                                                               \
      "QuarnEngine.GUIStyle::INTERNAL_CALL_Internal_GetCursorPixelPosition(System.IntPtr,QuarnEngine.Rect&,QuarnEngine.GUIContent,System.Int32,QuarnEngine.Vector2&)", \
      GUIStyle_CUSTOM_INTERNAL_CALL_Internal_GetCursorPixelPosition, void,                                                  \
      (intptr_t, QuarnEngine::Rect*, QuarnEngine::GUIContent*, int32_t, QuarnEngine::Vector2*))                             \
    X(GUIStyle_Internal_CalcSize, "QuarnEngine.GUIStyle::Internal_CalcSize(System.IntPtr,QuarnEngine.GUIContent,QuarnEngine.Vector2&)", \
      GUIStyle_CUSTOM_Internal_CalcSize, void, (intptr_t, QuarnEngine::GUIContent*, QuarnEngine::Vector2*))                 \
    X(GUIStyle_Internal_CalcHeight, "QuarnEngine.GUIStyle::Internal_CalcHeight(System.IntPtr,QuarnEngine.GUIContent,System.Single)", \
      GUIStyle_CUSTOM_Internal_CalcHeight, float, (intptr_t, QuarnEngine::GUIContent*, float))                              \
    X(GUIStyle_Internal_CalcMinMaxWidth,                                                                                    \
      "QuarnEngine.GUIStyle::Internal_CalcMinMaxWidth(System.IntPtr,QuarnEngine.GUIContent,System.Single&,System.Single&)", \
      GUIStyle_CUSTOM_Internal_CalcMinMaxWidth, void, (intptr_t, QuarnEngine::GUIContent*, float*, float*))                 \
    X(GUIStyleState_Init, "QuarnEngine.GUIStyleState::Init()", GUIStyleState_CUSTOM_Init, void, (QuarnEngine::GUIStyleState*)) \
    X(GUIStyleState_Cleanup, "QuarnEngine.GUIStyleState::Cleanup()", GUIStyleState_CUSTOM_Cleanup, void,                   \
      (QuarnEngine::GUIStyleState*))                                                                                        \
    X(GUIStyleState_SetBackgroundInternal, "QuarnEngine.GUIStyleState::SetBackgroundInternal(QuarnEngine.Texture2D)",      \
      GUIStyleState_CUSTOM_SetBackgroundInternal, void, (QuarnEngine::GUIStyleState*, QuarnEngine::Texture2D*))             \
    X(GUIStyleState_GetBackgroundInternal, "QuarnEngine.GUIStyleState::GetBackgroundInternal()",                           \
      GUIStyleState_CUSTOM_GetBackgroundInternal, QuarnEngine::Texture2D*, (QuarnEngine::GUIStyleState*))                   \
    X(GUIStyleState_INTERNAL_set_textColor, "QuarnEngine.GUIStyleState::INTERNAL_set_textColor(QuarnEngine.Color&)",       \
      GUIStyleState_CUSTOM_INTERNAL_set_textColor, void, (QuarnEngine::GUIStyleState*, QuarnEngine::Color*))                \
    X(RectOffset_Init, "QuarnEngine.RectOffset::Init()", RectOffset_CUSTOM_Init, void, (QuarnEngine::RectOffset*))          \
    X(RectOffset_Cleanup, "QuarnEngine.RectOffset::Cleanup()", RectOffset_CUSTOM_Cleanup, void, (QuarnEngine::RectOffset*)) \
    X(RectOffset_get_left, "QuarnEngine.RectOffset::get_left()", RectOffset_Get_Custom_PropLeft, int32_t,                  \
      (QuarnEngine::RectOffset*))                                                                                           \
    X(RectOffset_set_left, "QuarnEngine.RectOffset::set_left(System.Int32)", RectOffset_Set_Custom_PropLeft, void,         \
      (QuarnEngine::RectOffset*, int32_t))                                                                                  \
    X(RectOffset_get_right, "QuarnEngine.RectOffset::get_right()", RectOffset_Get_Custom_PropRight, int32_t,               \
      (QuarnEngine::RectOffset*))                                                                                           \
    X(RectOffset_set_right, "QuarnEngine.RectOffset::set_right(System.Int32)", RectOffset_Set_Custom_PropRight, void,      \
      (QuarnEngine::RectOffset*, int32_t))                                                                                  \
    X(RectOffset_get_top, "QuarnEngine.RectOffset::get_top()", RectOffset_Get_Custom_PropTop, int32_t,                     \
      (QuarnEngine::RectOffset*))                                                                                           \
    X(RectOffset_set_top, "QuarnEngine.RectOffset::set_top(System.Int32)", RectOffset_Set_Custom_PropTop, void,            \
      (QuarnEngine::RectOffset*, int32_t))                                                                                  \
    X(RectOffset_get_bottom, "QuarnEngine.RectOffset::get_bottom()", RectOffset_Get_Custom_PropBottom, int32_t,            \
      (QuarnEngine::RectOffset*))                                                                                           \
    X(RectOffset_set_bottom, "QuarnEngine.RectOffset::set_bottom(System.Int32)", RectOffset_Set_Custom_PropBottom, void,   \
      (QuarnEngine::RectOffset*, int32_t))                                                                                  \
    X(RectOffset_get_horizontal, "QuarnEngine.RectOffset::get_horizontal()", RectOffset_Get_Custom_PropHorizontal, int32_t, \
      (QuarnEngine::RectOffset*))                                                                                           \
    X(RectOffset_get_vertical, "QuarnEngine.RectOffset::get_vertical()", RectOffset_Get_Custom_PropVertical, int32_t,      \
      (QuarnEngine::RectOffset*))                                                                                           \
    X(RectOffset_INTERNAL_CALL_Remove, "QuarnEngine.RectOffset::INTERNAL_CALL_Remove(QuarnEngine.RectOffset,QuarnEngine.Rect&)", \
      RectOffset_CUSTOM_INTERNAL_CALL_Remove, QuarnEngine::Rect, (QuarnEngine::RectOffset*, QuarnEngine::Rect*))

// The window function and the skin of a window cross as plain script objects, as the native windows
// keep them.
#define QUARN_ICALLS_GUISTATE(X)                                                                                       \
    X(GUI_INTERNAL_set_backgroundColor, "QuarnEngine.GUI::INTERNAL_set_backgroundColor(QuarnEngine.Color&)",             \
      GUI_CUSTOM_INTERNAL_set_backgroundColor, void, (QuarnEngine::Color*))                                                 \
    X(GUI_INTERNAL_set_contentColor, "QuarnEngine.GUI::INTERNAL_set_contentColor(QuarnEngine.Color&)",                   \
      GUI_CUSTOM_INTERNAL_set_contentColor, void, (QuarnEngine::Color*))                                                    \
    X(GUI_set_changed, "QuarnEngine.GUI::set_changed(System.Boolean)", GUI_Set_Custom_PropChanged, void, (bool))         \
    X(GUI_INTERNAL_CALL_DoLabel, "QuarnEngine.GUI::INTERNAL_CALL_DoLabel(QuarnEngine.Rect&,QuarnEngine.GUIContent,System.IntPtr)", \
      GUI_CUSTOM_INTERNAL_CALL_DoLabel, void, (QuarnEngine::Rect*, QuarnEngine::GUIContent*, intptr_t))                     \
    X(GUI_INTERNAL_CALL_DoButton, "QuarnEngine.GUI::INTERNAL_CALL_DoButton(QuarnEngine.Rect&,QuarnEngine.GUIContent,System.IntPtr)", \
      GUI_CUSTOM_INTERNAL_CALL_DoButton, bool, (QuarnEngine::Rect*, QuarnEngine::GUIContent*, intptr_t))                    \
    X(GUI_get_usePageScrollbars, "QuarnEngine.GUI::get_usePageScrollbars()", GUI_Get_Custom_PropUsePageScrollbars, bool, ()) \
    X(GUI_InternalRepaintEditorWindow, "QuarnEngine.GUI::InternalRepaintEditorWindow()", GUI_CUSTOM_InternalRepaintEditorWindow, \
      void, ())                                                                                                             \
    X(GUI_INTERNAL_CALL_DoWindow,                                                                                           \
      "QuarnEngine.GUI::INTERNAL_CALL_DoWindow(System.Int32,QuarnEngine.Rect&,QuarnEngine.GUI/WindowFunction,QuarnEngine.GUIContent,QuarnEngine.GUIStyle,QuarnEngine.GUISkin,System.Boolean)", \
      GUI_CUSTOM_INTERNAL_CALL_DoWindow, QuarnEngine::Rect,                                                                 \
      (int32_t, QuarnEngine::Rect*, System::Object*, QuarnEngine::GUIContent*, QuarnEngine::GUIStyle*, System::Object*, bool)) \
    X(GUILayoutUtility_Internal_GetWindowRect, "QuarnEngine.GUILayoutUtility::Internal_GetWindowRect(System.Int32)",      \
      GUILayoutUtility_CUSTOM_Internal_GetWindowRect, QuarnEngine::Rect, (int32_t))                                         \
    X(GUILayoutUtility_INTERNAL_CALL_Internal_MoveWindow,                                                                   \
      "QuarnEngine.GUILayoutUtility::INTERNAL_CALL_Internal_MoveWindow(System.Int32,QuarnEngine.Rect&)",                    \
      GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow, void, (int32_t, QuarnEngine::Rect*))                       \
    X(GUIUtility_GetControlID, "QuarnEngine.GUIUtility::GetControlID(System.Int32,QuarnEngine.FocusType)",                \
      GUIUtility_CUSTOM_GetControlID, int32_t, (int32_t, QuarnEngine::FocusType))                                           \
    X(GUIUtility_INTERNAL_CALL_Internal_GetNextControlID2,                                                                  \
      "QuarnEngine.GUIUtility::INTERNAL_CALL_Internal_GetNextControlID2(System.Int32,QuarnEngine.FocusType,QuarnEngine.Rect&)", \
      GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2, int32_t, (int32_t, QuarnEngine::FocusType, QuarnEngine::Rect*)) \
    X(GUIUtility_Internal_GetHotControl, "QuarnEngine.GUIUtility::Internal_GetHotControl()",                              \
      GUIUtility_CUSTOM_Internal_GetHotControl, int32_t, ())                                                                \
    X(GUIUtility_Internal_SetHotControl, "QuarnEngine.GUIUtility::Internal_SetHotControl(System.Int32)",                  \
      GUIUtility_CUSTOM_Internal_SetHotControl, void, (int32_t))                                                            \
    X(GUIUtility_get_systemCopyBuffer, "QuarnEngine.GUIUtility::get_systemCopyBuffer()",                                  \
      GUIUtility_Get_Custom_PropSystemCopyBuffer, System::String*, ())                                                      \
    X(GUIUtility_set_systemCopyBuffer, "QuarnEngine.GUIUtility::set_systemCopyBuffer(System.String)",                     \
      GUIUtility_Set_Custom_PropSystemCopyBuffer, void, (System::String*))                                                  \
    X(GUIUtility_Internal_GetDefaultSkin, "QuarnEngine.GUIUtility::Internal_GetDefaultSkin(System.Int32)",                \
      GUIUtility_CUSTOM_Internal_GetDefaultSkin, QuarnEngine::GUISkin*, (int32_t))                                                \
    X(GUIUtility_Internal_ExitGUI, "QuarnEngine.GUIUtility::Internal_ExitGUI()", GUIUtility_CUSTOM_Internal_ExitGUI, void, ()) \
    X(GUIUtility_Internal_GetGUIDepth, "QuarnEngine.GUIUtility::Internal_GetGUIDepth()",                                  \
      GUIUtility_CUSTOM_Internal_GetGUIDepth, int32_t, ())                                                                  \
    X(GUIUtility_set_mouseUsed, "QuarnEngine.GUIUtility::set_mouseUsed(System.Boolean)", GUIUtility_Set_Custom_PropMouseUsed, \
      void, (bool))                                                                                                         \
    X(GUIClip_INTERNAL_CALL_Push,                                                                                           \
      "QuarnEngine.GUIClip::INTERNAL_CALL_Push(QuarnEngine.Rect&,QuarnEngine.Vector2&,QuarnEngine.Vector2&,System.Boolean)", \
      GUIClip_CUSTOM_INTERNAL_CALL_Push, void, (QuarnEngine::Rect*, QuarnEngine::Vector2*, QuarnEngine::Vector2*, bool))     \
    X(GUIClip_Pop, "QuarnEngine.GUIClip::Pop()", GUIClip_CUSTOM_Pop, void, ())
