#pragma once
// The one record through which the immediate-mode GUI sees the current event, the control ids, the
// hot and keyboard controls, the GUI colours and flags, the clip stack and the tooltips. The
// multi-frame part travels between events through the GUI manager's GUIKeyboardState; the OnGUI
// part is reset for every OnGUI call; the control registry lives for the process.

#include <string>
#include <vector>

#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/IDList.h"
#include "Runtime/Math/Color.h"

struct InputEvent;
struct UTF16String;
class NamedKeyControlList;
class GUIWindowState;

enum FocusType
{
    kNativeFocus = 0,
    kKeyboardFocus = 1,
    kPassiveFocus = 2,
};

// Kept for the whole process, across GUI restarts.
struct GUIControlRegistry
{
    int m_NextControlID = 1;
    int m_HotControl = 0;
    bool m_HoverAllowed = true;
};

// One script's GUI state: its control ids.
struct ObjectGUIState
{
    IDList m_IDList;
};

struct MultiFrameGUIState
{
    int m_KeyboardControl = 0;
    NamedKeyControlList* m_NamedKeyControlList = nullptr;
    GUIWindowState* m_Windows = nullptr;

    MultiFrameGUIState() = default;
    MultiFrameGUIState(const MultiFrameGUIState&) = delete;
    MultiFrameGUIState& operator=(const MultiFrameGUIState&) = delete;
    ~MultiFrameGUIState();

    void AddNamedControl(const std::string& name, int id, GUIWindowState* windows);
};

struct OnGUIState
{
    ColorRGBAf m_Color = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBAf m_BackgroundColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    ColorRGBAf m_ContentColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    int m_Enabled = 1;
    int m_Changed = 0;
    int m_Depth = 1;
    int m_KeyboardFocusVisible = 1;
    std::string* m_NameOfNextKeyboardControl = nullptr;
    UTF16String* m_MouseTooltip = nullptr;
    UTF16String* m_KeyTooltip = nullptr;

    OnGUIState() = default;
    OnGUIState(const OnGUIState&) = delete;
    OnGUIState& operator=(const OnGUIState&) = delete;
    ~OnGUIState();

    void SetNameOfNextKeyboardControl(const std::string& name);
    void ClearNameOfNextKeyboardControl();
    void SetMouseTooltip(const UTF16String& tooltip);
    void SetKeyTooltip(const UTF16String& tooltip);
    void ClearTooltips();
};

struct GUIState
{
    MultiFrameGUIState m_MultiFrameGUIState;
    OnGUIState m_OnGUIState;
    ObjectGUIState* m_ObjectGUIState = nullptr;
    GUIClipState m_ClipState;
    bool m_MouseUsed = false;
    GUIControlRegistry* m_ControlRegistry = nullptr;
    InputEvent* m_CurrentEvent = nullptr;
    int m_OnGUIDepth = 0;

    GUIState();
    GUIState(const GUIState&) = delete;
    GUIState& operator=(const GUIState&) = delete;
    ~GUIState();

    // Copies the event into the current event record.
    void SetEvent(const InputEvent& event);
    // The script side's master event record; null goes back to the state's own record.
    void Internal_SetManagedEvent(InputEvent* event) { m_CurrentEvent = event != nullptr ? event : m_OwnedEvent; }
    void BeginFrame() {}
    void BeginOnGUI(ObjectGUIState& objectState);
    void EndOnGUI();

    int GetControlID(int hint, int focusType);
    int GetControlID(int hint, int focusType, const Rectf& rect);
    void CycleKeyboardFocus(std::vector<IDList*>& lists, bool forward);

    bool IsEnabled() const { return m_OnGUIState.m_Enabled != 0; }

private:
    int GetControlIDImpl(int hint, int focusType, const Rectf* rect);
    InputEvent* m_OwnedEvent;
};

// The keyboard control, focus visibility, windows and named controls kept by the GUI manager
// between events.
struct GUIKeyboardState
{
    int m_KeyboardControl = 0;
    int m_FocusVisible = 1;
    GUIWindowState* m_Windows = nullptr;
    NamedKeyControlList* m_NamedControls = nullptr;

    GUIKeyboardState() = default;
    GUIKeyboardState(const GUIKeyboardState&) = delete;
    GUIKeyboardState& operator=(const GUIKeyboardState&) = delete;
    ~GUIKeyboardState();

    void LoadIntoGUIState(GUIState& state);
    void SaveFromGUIState(GUIState& state);
    void EndFrame();
};

// The first list holding keyboard control gives its next (or previous) focusable control; otherwise
// the lists are visited cyclically from the one after (before) it. 0 when no list has one.
int GetNextKeyboardControlID(const std::vector<IDList*>& lists, bool forward);

void InitGUIState();
void CleanupGUIState();
GUIState& GetGUIState();
GUIState* GetGUIStatePtr();
