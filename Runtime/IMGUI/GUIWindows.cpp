/*
 * Runs script windows by storing what each declaration asked for and replaying it later. In a
 * layout pass BeginWindows clears the m_Used marks, DoWindow sets them again and stores colors,
 * matrix and script handles, and EndWindows deletes unmarked windows and runs the rest. Layout
 * leaves the handles in place, so BeginWindows can still call a window's function for a following
 * input event. GUIWindow::OnGUI is the one path by which a window is drawn and its function run.
 * The modal window is kept outside m_WindowList, so code that covers all windows has to handle
 * both places.
 */
#include "Runtime/IMGUI/GUIWindows.h"

#include <algorithm>

#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectOfType.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
// Does nothing when there is no scripting manager or the script method was not found. The
// arguments are positional, so their order has to match that method's parameters.
void CallWindowDelegate(GUIWindow& window, GUIState&)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr || manager->GetCommonClasses().gui_CallWindowDelegate.IsNull())
        return;
    ScriptingInvocation invocation(manager->GetCommonClasses().gui_CallWindowDelegate);
    invocation.AddObject(scripting_gchandle_get_target(window.m_Delegate));
    invocation.AddInt(window.m_ID);
    invocation.AddObject(scripting_gchandle_get_target(window.m_Skin));
    invocation.AddInt(window.m_ForceRect ? 1 : 0);
    invocation.AddFloat(window.m_Position.width);
    invocation.AddFloat(window.m_Position.height);
    invocation.AddObject(scripting_gchandle_get_target(window.m_Style));
    invocation.Invoke();
}

GUIWindowFunctionCaller s_WindowFunctionCaller = &CallWindowDelegate;

// The right and bottom edges are excluded: x 10 with width 5 covers 10 up to but not including 15.
// Two rectangles that touch never both claim a point, and one of zero size contains none.
bool Contains(const Rectf& r, const Vector2f& p)
{
    return r.x <= p.x && p.x < r.x + r.width && r.y <= p.y && p.y < r.y + r.height;
}

uint32_t NewHandle(ScriptingObject* object)
{
    return object != nullptr ? scripting_gchandle_new(object) : 0;
}

// Zero means no handle, here and in NewHandle. Clearing the caller's variable makes a second
// release do nothing, which matters because DoWindow, the end of an event and the destructor all
// release the same three fields.
void FreeHandle(uint32_t& handle)
{
    if (handle != 0)
        scripting_gchandle_free(handle);
    handle = 0;
}

// What a window changes in the GUI state while it runs, restored afterwards.
struct SavedGUIValues
{
    Matrix4x4f matrix;
    ColorRGBAf color, backgroundColor, contentColor;
    int enabled;

    explicit SavedGUIValues(GUIState& state)
        : matrix(state.m_ClipState.GetMatrix()), color(state.m_OnGUIState.m_Color),
          backgroundColor(state.m_OnGUIState.m_BackgroundColor), contentColor(state.m_OnGUIState.m_ContentColor),
          enabled(state.m_OnGUIState.m_Enabled)
    {
    }
    void Restore(GUIState& state) const
    {
        state.m_ClipState.SetMatrix(*state.m_CurrentEvent, matrix);
        state.m_OnGUIState.m_Color = color;
        state.m_OnGUIState.m_BackgroundColor = backgroundColor;
        state.m_OnGUIState.m_ContentColor = contentColor;
        state.m_OnGUIState.m_Enabled = enabled;
    }
};

// The modal window is not in m_WindowList, so its id has to be compared separately.
GUIWindow* FocusedWindow(GUIWindowState& windows)
{
    if (GUIWindow* window = windows.FindWindowWithID(windows.m_FocusedWindow))
        return window;
    GUIWindow* modal = windows.m_ModalWindow;
    return modal != nullptr && modal->m_ID == windows.m_FocusedWindow ? modal : nullptr;
}
} // namespace

void SetGUIWindowFunctionCaller(GUIWindowFunctionCaller caller)
{
    s_WindowFunctionCaller = caller != nullptr ? caller : &CallWindowDelegate;
}

// ---- GUIWindow ------------------------------------------------------------------------------------

GUIWindow::~GUIWindow()
{
    ReleaseScriptingObjects();
}

void GUIWindow::ReleaseScriptingObjects()
{
    FreeHandle(m_Delegate);
    FreeHandle(m_Skin);
    FreeHandle(m_Style);
}

void GUIWindow::SetTitle(const GUIContent& title)
{
    m_Title.m_Text.CopyString(title.m_Text);
    m_Title.m_Tooltip.CopyString(title.m_Tooltip);
    m_Title.m_Image = title.m_Image;
}

// Puts the values stored by DoWindow back into the GUI state, because the window runs after its
// declaration has returned. Colors, enabled flag and matrix are left changed on return;
// BeginWindows and EndWindows undo them through SavedGUIValues.
void GUIWindow::OnGUI(GUIState& state)
{
    InputEvent& event = *state.m_CurrentEvent;
    OnGUIState& onGUI = state.m_OnGUIState;
    GUIWindowState& windows = *state.m_MultiFrameGUIState.m_Windows;
    onGUI.m_Color = m_Color;
    onGUI.m_BackgroundColor = m_BackgroundColor;
    onGUI.m_ContentColor = m_ContentColor;
    onGUI.m_Enabled = m_Enabled ? 1 : 0;
    state.m_ClipState.SetMatrix(event, m_Matrix);
    windows.m_CurrentWindow = this;

    // Has to come after SetMatrix, since m_Position is in the space of the window's own matrix.
    const bool mouseInside = Contains(m_Position, event.mousePosition);
    if (event.type == InputEvent::kRepaint && mouseInside)
        state.m_MouseUsed = true;

    const bool focused = windows.m_FocusedWindow == m_ID;
    const int savedFocusVisible = onGUI.m_KeyboardFocusVisible;
    // Hides keyboard focus while an unfocused window's frame is drawn; a focused window's frame
    // keeps the setting that was in force. The contents get their own value below.
    if (!focused)
        onGUI.m_KeyboardFocusVisible = 0;
    if (event.type == InputEvent::kRepaint)
    {
        // The frame is drawn before the clip is pushed, so it is not cut by the window's own clip
        // and the contents go on top of it.
        if (GUIStyle* style = ScriptingObjectWithIntPtrField<GUIStyle>(scripting_gchandle_get_target(m_Style)).GetPtr())
            style->Draw(state, m_Position, m_Title, mouseInside, false, focused, false);
    }

    state.m_ClipState.Push(event, m_Position, Vector2f(0.0f, 0.0f), Vector2f(0.0f, 0.0f), false);
    // The function runs on the window's own ObjectGUIState. The one in use before is put back
    // afterwards, so the code around this call goes on with its own state.
    ObjectGUIState* savedObjectState = state.m_ObjectGUIState;
    state.BeginOnGUI(m_ObjectGUIState);
    onGUI.m_KeyboardFocusVisible = focused ? 1 : 0;
    s_WindowFunctionCaller(*this, state);
    state.EndOnGUI();
    state.m_ObjectGUIState = savedObjectState;
    state.m_ClipState.Pop(*state.m_CurrentEvent);
    windows.m_CurrentWindow = nullptr;
    onGUI.m_KeyboardFocusVisible = savedFocusVisible;
}

// ---- GUIWindowState -------------------------------------------------------------------------------

GUIWindowState::~GUIWindowState()
{
    // A window sits either in the list or in the modal slot, never in both, so each is deleted
    // once.
    for (GUIWindow* window : m_WindowList)
        delete window;
    delete m_ModalWindow;
}

// Turns depths into list positions, 0 being the front. A depth of -1, which new and clicked
// windows have, sorts before all numbered ones: with A 0, B 1 and C 2, a click on C makes it -1,
// the order becomes C, A, B, and the depths are 0, 1, 2 again.
void GUIWindowState::SortWindows()
{
    std::sort(m_WindowList.begin(), m_WindowList.end(),
              [](const GUIWindow* a, const GUIWindow* b) { return a->m_Depth < b->m_Depth; });
    for (size_t i = 0; i < m_WindowList.size(); ++i)
        m_WindowList[i]->m_Depth = int(i);
    m_LayersChanged = false;
}

GUIWindow* GUIWindowState::FindWindowWithID(int id)
{
    for (GUIWindow* window : m_WindowList)
        if (window->m_ID == id)
            return window;
    return nullptr;
}

GUIWindow* GUIWindowState::FindWindowUnderMouse(GUIState& state)
{
    // Matrices are tried out on a copy of the event, so the search leaves the real event as it
    // was.
    InputEvent probe(*state.m_CurrentEvent);
    if (m_ModalWindow != nullptr && Contains(m_ModalWindow->m_Position, probe.mousePosition))
        return m_ModalWindow;
    // Each window's rectangle is in the space of its own matrix; the state's matrix comes back.
    const Matrix4x4f saved = state.m_ClipState.GetMatrix();
    GUIWindow* found = nullptr;
    for (GUIWindow* window : m_WindowList)
    {
        state.m_ClipState.SetMatrix(probe, window->m_Matrix);
        if (Contains(window->m_Position, probe.mousePosition))
        {
            // The list runs front to back, so the first hit is the window the user sees on top and
            // the search can stop.
            found = window;
            break;
        }
    }
    state.m_ClipState.SetMatrix(probe, saved);
    return found;
}

void GUIWindowState::ReleaseScriptingObjects()
{
    for (GUIWindow* window : m_WindowList)
        window->ReleaseScriptingObjects();
    if (m_ModalWindow != nullptr)
        m_ModalWindow->ReleaseScriptingObjects();
}

// ---- The window operations ------------------------------------------------------------------------

namespace IMGUI
{
// Finds or creates the window and records this declaration; the window's function is not run here.
// The result is the position in force, which differs from rect after a move by layout, so the
// script should carry it into its next call.
Rectf DoWindow(GUIState& state, int id, const Rectf& rect, ScriptingObject* windowFunction, const GUIContent& title,
               ScriptingObject* style, ScriptingObject* skin, bool forceRectOnLayout, bool modal)
{
    // A reference to the pointer, so the first window ever declared creates the shared state in
    // place.
    GUIWindowState*& windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr)
        windows = new GUIWindowState();

    GUIWindow* window = windows->FindWindowWithID(id);
    if (window == nullptr && windows->m_ModalWindow != nullptr && windows->m_ModalWindow->m_ID == id)
        window = windows->m_ModalWindow;

    if (window == nullptr)
    {
        // A second modal window is refused outright: nothing is created and the caller gets its
        // own rectangle back.
        if (modal && windows->m_ModalWindow != nullptr)
        {
            ErrorString("You cannot show two modal windows at once");
            return rect;
        }
        window = new GUIWindow();
        window->m_ID = id;
        if (modal)
            windows->m_ModalWindow = window;
        else
        {
            windows->m_WindowList.push_back(window);
            windows->m_LayersChanged = true;
        }
    }
    else if (modal && window != windows->m_ModalWindow)
    {
        if (windows->m_ModalWindow == nullptr)
        {
            // An ordinary window turning modal leaves the list before it takes the slot, which
            // keeps it owned once. The find cannot miss, because a window that exists and is not
            // the modal one came from the list.
            windows->m_WindowList.erase(std::find(windows->m_WindowList.begin(), windows->m_WindowList.end(), window));
            windows->m_ModalWindow = window;
            windows->m_LayersChanged = true;
        }
        else
            ErrorString("Attempting to show modal windows at once; the newer windows will not be modal");
    }

    // A position set by MoveWindowFromLayout outranks the script's rectangle for one declaration.
    // If layout widened a window from 200 to 240 and the script still passes 200, this call keeps
    // and returns 240; the next one takes whatever the script passes.
    if (window->m_Moved)
        window->m_Moved = false;
    else
        window->m_Position = rect;

    window->SetTitle(title);
    // The old handles go first, since overwriting them would leave their objects held for good. A
    // window can be declared again before an event's release, for instance after a layout pass.
    window->ReleaseScriptingObjects();
    window->m_Delegate = NewHandle(windowFunction);
    window->m_Skin = NewHandle(skin);
    window->m_Style = NewHandle(style);
    window->m_Used = true;
    // The GUI state at the moment of declaration is copied because OnGUI runs later, when the
    // script may have changed it.
    const OnGUIState& onGUI = state.m_OnGUIState;
    window->m_Enabled = onGUI.m_Enabled != 0;
    window->m_Color = onGUI.m_Color;
    window->m_BackgroundColor = onGUI.m_BackgroundColor;
    window->m_ContentColor = onGUI.m_ContentColor;
    window->m_Matrix = state.m_ClipState.GetMatrix();
    window->m_ForceRect = forceRectOnLayout;
    return window->m_Position;
}

void BeginWindows(GUIState& state, bool setupClipping, bool ignoreModalWindow)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr)
        return;
    const SavedGUIValues saved(state);
    InputEvent& event = *state.m_CurrentEvent;
    if (setupClipping)
        state.m_ClipState.BeginOnGUI(event);
    if (windows->m_LayersChanged)
        windows->SortWindows();

    const bool modal = windows->m_ModalWindow != nullptr && !ignoreModalWindow;
    // Taken before any window runs, so it tells whether a control was already held when the event
    // arrived.
    const bool hot = state.m_ControlRegistry->m_HotControl != 0;
    GUIWindow* target = nullptr;
    switch (event.type)
    {
    case InputEvent::kMouseDown:
        // Cleared first, so a press that hits no window leaves none focused.
        windows->m_FocusedWindow = -1;
        target = modal ? windows->m_ModalWindow : windows->FindWindowUnderMouse(state);
        if (target != nullptr)
        {
            // Sorts the window ahead of all others; SortWindows then renumbers it to 0. A modal
            // target is not in the list, so for it the sort changes no order.
            target->m_Depth = -1;
            windows->m_FocusedWindow = target->m_ID;
            windows->SortWindows();
        }
        break;
    case InputEvent::kMouseUp:
    case InputEvent::kMouseMove:
    case InputEvent::kMouseDrag:
        if (modal)
            target = windows->m_ModalWindow;
        else
            target = hot ? FocusedWindow(*windows) : windows->FindWindowUnderMouse(state);
        break;
    case InputEvent::kScrollWheel:
    case InputEvent::kDragUpdated:
    case InputEvent::kDragPerform:
    case InputEvent::kDragExited:
        target = modal ? windows->m_ModalWindow : windows->FindWindowUnderMouse(state);
        break;
    case InputEvent::kRepaint:
        // Nothing was changed, so nothing is restored; a clip state begun here stays begun.
        state.m_ControlRegistry->m_HoverAllowed = !modal && windows->FindWindowUnderMouse(state) == nullptr;
        return;
    case InputEvent::kLayout:
        // DoWindow sets the mark again during this pass; EndWindows deletes what is still
        // unmarked.
        for (GUIWindow* window : windows->m_WindowList)
            window->m_Used = false;
        if (modal)
            windows->m_ModalWindow->m_Used = false;
        break;
    default:
        // Keys and other events without a case above follow the focus, not the mouse.
        target = modal ? windows->m_ModalWindow : FocusedWindow(*windows);
        break;
    }

    if (target != nullptr)
    {
        // Kept from before the call, because a control that handles the event changes its type to
        // kUsed.
        const int type = event.type;
        target->OnGUI(state);
        if (modal)
        {
            // Behind a modal window nothing else may react, so presses and wheel turns become
            // kIgnore whether or not the window used them. Moves, drags and releases do so only
            // when no control is hot after the window ran; during a drag the type stays as the
            // window left it.
            const bool mouse = type == InputEvent::kMouseUp || type == InputEvent::kMouseMove || type == InputEvent::kMouseDrag;
            if (type == InputEvent::kMouseDown || type == InputEvent::kScrollWheel ||
                (mouse && state.m_ControlRegistry->m_HotControl == 0))
                state.m_CurrentEvent->type = InputEvent::kIgnore;
        }
    }
    saved.Restore(state);
    if (setupClipping)
        state.m_ClipState.EndOnGUI(*state.m_CurrentEvent);
}

void EndWindows(GUIState& state, bool ignoreModalWindow)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr)
        return;
    const SavedGUIValues saved(state);
    const bool modal = windows->m_ModalWindow != nullptr && !ignoreModalWindow;
    const int type = state.m_CurrentEvent->type;
    GUIControlRegistry& registry = *state.m_ControlRegistry;

    if (type == InputEvent::kRepaint)
    {
        GUIWindow* hover = windows->m_ModalWindow != nullptr ? windows->m_ModalWindow : windows->FindWindowUnderMouse(state);
        // Painted from the last entry to the first, so the front window at index 0 covers the
        // others: three windows go 2, 1, 0. The modal window is left to RepaintModalWindow.
        for (size_t i = windows->m_WindowList.size(); i-- > 0;)
        {
            GUIWindow* window = windows->m_WindowList[i];
            // Controls may show hover only in the window under the mouse, and in no listed window
            // while a modal one exists.
            registry.m_HoverAllowed = window == hover && windows->m_ModalWindow == nullptr;
            window->OnGUI(state);
        }
        registry.m_HoverAllowed = !modal;
    }
    else if (type == InputEvent::kLayout)
    {
        std::vector<GUIWindow*>& list = windows->m_WindowList;
        // Going backwards keeps the indices still to be visited valid when an entry is erased.
        for (size_t i = list.size(); i-- > 0;)
        {
            if (!list[i]->m_Used)
            {
                delete list[i];
                list.erase(list.begin() + std::ptrdiff_t(i));
                windows->m_LayersChanged = true;
            }
        }
        if (windows->FindWindowWithID(windows->m_FocusedWindow) == nullptr)
            windows->m_FocusedWindow = -1;
        // Skipped when the modal window is ignored, matching BeginWindows, which then does not
        // clear its mark either.
        if (!ignoreModalWindow && windows->m_ModalWindow != nullptr && !windows->m_ModalWindow->m_Used)
        {
            delete windows->m_ModalWindow;
            windows->m_ModalWindow = nullptr;
        }
        // Closes the gaps in the depths and places new windows before any function runs.
        if (windows->m_LayersChanged)
            windows->SortWindows();
        if (!ignoreModalWindow && windows->m_ModalWindow != nullptr)
            windows->m_ModalWindow->OnGUI(state);
        // A window function may declare or drop windows; walk by index over what is there.
        for (size_t i = 0; i < windows->m_WindowList.size(); ++i)
            windows->m_WindowList[i]->OnGUI(state);
    }
    saved.Restore(state);
    // With a modal window in play the handles have to outlive this call, because
    // RepaintModalWindow still needs them and releases them itself.
    if (type != InputEvent::kLayout && (ignoreModalWindow || windows->m_ModalWindow == nullptr))
        windows->ReleaseScriptingObjects();
}

// Has to follow EndWindows in the same event: it paints the modal window over the others and then
// releases the handles of all windows, which EndWindows kept for it.
void RepaintModalWindow(GUIState& state)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr || windows->m_ModalWindow == nullptr)
        return;
    if (state.m_CurrentEvent->type == InputEvent::kRepaint)
    {
        state.m_ControlRegistry->m_HoverAllowed = true;
        windows->m_ModalWindow->OnGUI(state);
    }
    if (state.m_CurrentEvent->type != InputEvent::kLayout)
        windows->ReleaseScriptingObjects();
}

GUIWindow* GetFocusedWindow(GUIState& state)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    return windows != nullptr ? FocusedWindow(*windows) : nullptr;
}

namespace
{
GUIWindow* FindAnyWindow(GUIState& state, int id)
{
    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    if (windows == nullptr)
        return nullptr;
    if (GUIWindow* window = windows->FindWindowWithID(id))
        return window;
    return windows->m_ModalWindow != nullptr && windows->m_ModalWindow->m_ID == id ? windows->m_ModalWindow : nullptr;
}
} // namespace

void MoveWindowFromLayout(GUIState& state, int id, const Rectf& rect)
{
    GUIWindow* window = FindAnyWindow(state, id);
    // An unchanged rectangle must not set m_Moved, or the next DoWindow would ignore a new
    // position from the script.
    if (window != nullptr && !(window->m_Position == rect))
    {
        window->m_Position = rect;
        window->m_Moved = true;
    }
}

Rectf GetWindowRect(GUIState& state, int id)
{
    GUIWindow* window = FindAnyWindow(state, id);
    // An unknown id gives an empty rectangle, the same as a window of zero size at the origin.
    return window != nullptr ? window->m_Position : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}
} // namespace IMGUI
