#pragma once
// The GUI's windows: one GUIWindow per id kept across events, declared by scripts during OnGUI and
// run by the GUI manager at its place in the script order. BeginWindows hands an input event to the
// one window that should get it (and brings a clicked window to the front); EndWindows lays out and
// paints them all and drops those the last layout pass did not declare. A modal window takes every
// event and paints last.

#include <cstdint>
#include <vector>

#include "Runtime/IMGUI/GUIContent.h"
#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Scripting/Backend/ScriptingTypes.h"


struct GUIWindow
{
    int m_ID = 0;
    ObjectGUIState m_ObjectGUIState;
    Rectf m_Position;
    int m_Depth = -1;
    GUIContent m_Title;
    bool m_Used = false;
    bool m_Moved = false;
    bool m_ForceRect = false;
    // Strong handles, taken by DoWindow and released after every non-layout event.
    uint32_t m_Delegate = 0;
    uint32_t m_Skin = 0;
    uint32_t m_Style = 0;
    ColorRGBAf m_Color, m_BackgroundColor, m_ContentColor;
    Matrix4x4f m_Matrix;
    bool m_Enabled = true;

    GUIWindow() = default;
    GUIWindow(const GUIWindow&) = delete;
    GUIWindow& operator=(const GUIWindow&) = delete;
    ~GUIWindow();

    void ReleaseScriptingObjects();
    void SetTitle(const GUIContent& title);
    void OnGUI(GUIState& state);
};

class GUIWindowState
{
public:
    std::vector<GUIWindow*> m_WindowList; // front (0) to back
    int m_FocusedWindow = -1;
    bool m_LayersChanged = false;
    GUIWindow* m_CurrentWindow = nullptr;
    GUIWindow* m_ModalWindow = nullptr;

    GUIWindowState() = default;
    GUIWindowState(const GUIWindowState&) = delete;
    GUIWindowState& operator=(const GUIWindowState&) = delete;
    ~GUIWindowState();

    void SortWindows();
    GUIWindow* FindWindowUnderMouse(GUIState& state);
    GUIWindow* FindWindowWithID(int id);
    // Lets go of the windows' script objects at the end of every event.
    void ReleaseScriptingObjects();
};

// How a window's function is run. The default invokes the script side's GUI.CallWindowDelegate
// (window function, id, skin, force rectangle as an int, width, height, style); null restores it.
typedef void (*GUIWindowFunctionCaller)(GUIWindow& window, GUIState& state);
void SetGUIWindowFunctionCaller(GUIWindowFunctionCaller caller);

namespace IMGUI
{
// The handles are taken from the objects given (null: none); an existing window keeps its place.
Rectf DoWindow(GUIState& state, int id, const Rectf& rect, ScriptingObject* windowFunction, const GUIContent& title,
               ScriptingObject* style, ScriptingObject* skin, bool forceRectOnLayout, bool modal);
void BeginWindows(GUIState& state, bool setupClipping, bool ignoreModalWindow);
void EndWindows(GUIState& state, bool ignoreModalWindow);
void RepaintModalWindow(GUIState& state);
GUIWindow* GetFocusedWindow(GUIState& state);
void MoveWindowFromLayout(GUIState& state, int id, const Rectf& rect);
Rectf GetWindowRect(GUIState& state, int id);
} // namespace IMGUI
