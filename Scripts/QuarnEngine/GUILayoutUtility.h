// QuarnEngine.GUILayoutUtility: the automatic layout's engine. One layout tree per script instance
// and per window, built in every Layout event and read back in the events that follow; free areas
// and windows are placed after the tree. GUIUtility and GUIClip: the entry and exit of an OnGUI pass
// and the shared GUI state's ids, hot control, copy buffer, default skin and clip stack.
#pragma once

#include "Platform/Oxbind/Dictionary.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/Stack.h"
#include "Platform/Oxbind/Type.h"
#include "Scripts/QuarnEngine/GUILayoutEntry.h"

namespace QuarnEngine
{
using Oxbind::Ref;
class GUISkin;

enum class FocusType : int32_t
{
    Native = 0,
    Keyboard = 1,
    Passive = 2,
};

// GUILayoutUtility.LayoutCache (the run time has no nested records): one tree with its open groups
// and its free areas.
class LayoutCache : public System::Object
{
    OXBIND_CLASS(LayoutCache, System::Object)
public:
    LayoutCache();
    Ref<GUILayoutGroup> topLevel;
    Ref<System::Collections::Stack> layoutGroups;
    Ref<GUILayoutGroup> windows;
};

class GUILayoutUtility : public System::Object
{
    OXBIND_CLASS(GUILayoutUtility, System::Object)
public:

    using Options = Ref<Oxbind::Array<GUILayoutOption>>;

    static Ref<System::Collections::Generic::Dictionary<int32_t, LayoutCache>> storedLayouts;
    static Ref<System::Collections::Generic::Dictionary<int32_t, LayoutCache>> storedWindows;
    static Ref<LayoutCache> current;
    static Rect kDummyRect;
    static Ref<GUIStyle> s_SpaceStyle;

    static Rect GetRect(Ref<GUIContent> content, Ref<GUIStyle> style, Options options);
    static Rect GetRect(float width, float height, Ref<GUIStyle> style, Options options);
    static void EndGroup(Ref<System::String>) {}

    static Ref<LayoutCache> SelectIDList(int32_t instanceID, bool isWindow);
    static void Begin(int32_t instanceID);
    static void BeginWindow(int32_t windowID, Ref<GUIStyle> style, Options options);
    static void Layout();
    static void LayoutFromEditorWindow();
    static void LayoutFreeGroup(Ref<GUILayoutGroup> toplevel);
    static void LayoutSingleGroup(Ref<GUILayoutGroup> g);
    static Ref<GUILayoutGroup> BeginLayoutGroup(Ref<GUIStyle> style, Options options, Ref<System::Type> layoutType);
    static void EndLayoutGroup();
    static Ref<GUILayoutGroup> BeginLayoutArea(Ref<GUIStyle> style, Ref<System::Type> layoutType);
    static Ref<GUILayoutGroup> CreateGUILayoutGroupInstanceOfType(Ref<System::Type> layoutType);
    static Ref<GUIStyle> get_spaceStyle();
    static Rect Internal_GetWindowRect(int32_t windowID);
    static void Internal_MoveWindow(int32_t windowID, Rect r);

    // The class constructor: the maps, the current record and the dummy rectangle.
    static void StaticConstructor();

private:
    static void INTERNAL_CALL_Internal_MoveWindow(int32_t windowID, Rect& r);
};

// Thrown to leave an OnGUI pass quietly.
class ExitGUIException : public System::Exception
{
    OXBIND_CLASS(ExitGUIException, System::Exception)
};

class GUIUtility : public System::Object
{
    OXBIND_CLASS(GUIUtility, System::Object)
public:
    static int32_t s_SkinMode;
    static int32_t s_OriginalID;

    static int32_t GetControlID(int32_t hint, FocusType focus);
    static int32_t GetControlID(int32_t hint, FocusType focus, Rect position);
    static Ref<System::Object> GetStateObject(Ref<System::Type> t, int32_t controlID);
    static int32_t get_hotControl();
    static void set_hotControl(int32_t value);
    static Ref<System::String> get_systemCopyBuffer();
    static void set_systemCopyBuffer(Ref<System::String> value);
    static Ref<GUISkin> GetDefaultSkin();
    static void BeginGUI(int32_t skinMode, int32_t instanceID, int32_t useGUILayout);
    static void EndGUI(int32_t layoutType);
    static bool EndGUIFromException(Ref<System::Exception> exception);
    static void CheckOnGUI();
    static void set_mouseUsed(bool value);

private:
    // The internal calls behind the control ids, the hot control, the skin and the GUI's end.
    static int32_t INTERNAL_CALL_Internal_GetNextControlID2(int32_t hint, FocusType focus, Rect& position);
    static int32_t Internal_GetHotControl();
    static void Internal_SetHotControl(int32_t value);
    static Ref<GUISkin> Internal_GetDefaultSkin(int32_t skinMode);
    static void Internal_ExitGUI();
    static int32_t Internal_GetGUIDepth();
};

class GUIClip : public System::Object
{
    OXBIND_CLASS(GUIClip, System::Object)
public:
    static void Push(Rect screenRect, Vector2 scrollOffset, Vector2 renderOffset, bool resetOffset);
    static void Pop();

private:
    static void INTERNAL_CALL_Push(Rect& screenRect, Vector2& scrollOffset, Vector2& renderOffset, bool resetOffset);
};
} // namespace QuarnEngine

OXBIND_ENUM(QuarnEngine::FocusType)
