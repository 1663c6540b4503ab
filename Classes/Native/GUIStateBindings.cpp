// QuarnEngine.GUI, GUILayoutUtility, GUIUtility and GUIClip: static calls on the one GUI state of the
// current OnGUI pass (colours, flags, labels, buttons and windows, window rectangles, control ids,
// the hot control, the copy buffer, the default skin and the clip stack).
#include "Classes/Native/BindingSignature.h"
#include "Classes/Native/GUIRecords.h"
#include "Classes/Native/ValueTypeLayouts.h"
#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUISkinDefaults.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/IMGUIUtils.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Utilities/CopyPaste.h"
#include "Scripts/QuarnEngine/GUISkin.h"
#include "Scripts/QuarnEngine/GUIStyle.h"

namespace
{
using GUIRecords::State;

// ---- GUI ------------------------------------------------------------------------------------------

void GUI_CUSTOM_INTERNAL_set_backgroundColor(const ColorRGBAf& value)
{
    State().m_OnGUIState.m_BackgroundColor = value;
}

void GUI_CUSTOM_INTERNAL_set_contentColor(const ColorRGBAf& value)
{
    State().m_OnGUIState.m_ContentColor = value;
}

void GUI_Set_Custom_PropChanged(unsigned char value)
{
    State().m_OnGUIState.m_Changed = value != 0 ? 1 : 0;
}

// The style is checked before the content is converted: a refused call logs nothing.
void GUI_CUSTOM_INTERNAL_CALL_DoLabel(const Rectf& position, ScriptingObject* content, intptr_t style)
{
    GUIStyle& native = GUIRecords::At<GUIStyle>(style);
    IMGUI::GUILabel(State(), position, MonoGUIContentToTempNative(content), native);
}

bool GUI_CUSTOM_INTERNAL_CALL_DoButton(const Rectf& position, ScriptingObject* content, intptr_t style)
{
    GUIStyle& native = GUIRecords::At<GUIStyle>(style);
    return IMGUI::GUIButton(State(), position, MonoGUIContentToTempNative(content), native);
}

bool GUI_Get_Custom_PropUsePageScrollbars()
{
    return true;
}

void GUI_CUSTOM_InternalRepaintEditorWindow() {}

// The window keeps the function, style and skin through handles of its own; its title is copied.
Rectf GUI_CUSTOM_INTERNAL_CALL_DoWindow(int32_t id, const Rectf& clientRect, ScriptingObject* func, ScriptingObject* title,
                                        ScriptingObject* style, ScriptingObject* skin, unsigned char forceRectOnLayout)
{
    return IMGUI::DoWindow(State(), id, clientRect, func, MonoGUIContentToTempNative(title), style, skin, forceRectOnLayout != 0,
                           false);
}

// ---- GUILayoutUtility -----------------------------------------------------------------------------

Rectf GUILayoutUtility_CUSTOM_Internal_GetWindowRect(int32_t windowID)
{
    return IMGUI::GetWindowRect(State(), windowID);
}

void GUILayoutUtility_CUSTOM_INTERNAL_CALL_Internal_MoveWindow(int32_t windowID, const Rectf& rect)
{
    IMGUI::MoveWindowFromLayout(State(), windowID, rect);
}

// ---- GUIUtility -----------------------------------------------------------------------------------

int32_t GUIUtility_CUSTOM_GetControlID(int32_t hint, int focus)
{
    return State().GetControlID(hint, focus);
}

int32_t GUIUtility_CUSTOM_INTERNAL_CALL_Internal_GetNextControlID2(int32_t hint, int focusType, const Rectf& rect)
{
    return State().GetControlID(hint, focusType, rect);
}

int32_t GUIUtility_CUSTOM_Internal_GetHotControl()
{
    return State().m_ControlRegistry->m_HotControl;
}

void GUIUtility_CUSTOM_Internal_SetHotControl(int32_t value)
{
    State().m_ControlRegistry->m_HotControl = value;
}

ScriptingString* GUIUtility_Get_Custom_PropSystemCopyBuffer()
{
    const std::string text = GetCopyBuffer();
    return scripting_string_new(text.data(), unsigned(text.size()));
}

void GUIUtility_Set_Custom_PropSystemCopyBuffer(ICallString value)
{
    SetCopyBuffer(value.AsUTF8());
}

// Every mode gives the one built-in skin, as its script object; null when it cannot be loaded.
ScriptingObject* GUIUtility_CUSTOM_Internal_GetDefaultSkin(int32_t skinMode)
{
    MonoBehaviour* skin = GetDefaultSkin(skinMode);
    return skin != nullptr ? skin->GetInstance() : nullptr;
}

void GUIUtility_CUSTOM_Internal_ExitGUI() {}

int32_t GUIUtility_CUSTOM_Internal_GetGUIDepth()
{
    return State().m_OnGUIDepth;
}

void GUIUtility_Set_Custom_PropMouseUsed(unsigned char value)
{
    State().m_MouseUsed = value != 0;
}

// ---- GUIClip --------------------------------------------------------------------------------------

void GUIClip_CUSTOM_INTERNAL_CALL_Push(const Rectf& screenRect, const Vector2f& scrollOffset, const Vector2f& renderOffset,
                                       unsigned char resetOffset)
{
    GUIState& state = State();
    state.m_ClipState.Push(*state.m_CurrentEvent, screenRect, scrollOffset, renderOffset, resetOffset != 0);
}

void GUIClip_CUSTOM_Pop()
{
    GUIState& state = State();
    state.m_ClipState.Pop(*state.m_CurrentEvent);
}
} // namespace

QUARN_ICALLS_GUISTATE(QUARN_DEFINE_ICALL_REGISTRAR)
