/*
 * Keeps the process's single GUIState and moves data in and out of it. For an event, SetEvent
 * fills the current record and GUIKeyboardState lends its focus, windows and named controls, which
 * SaveFromGUIState takes back at the end. BeginOnGUI and EndOnGUI bracket one script's call and
 * select the id list that GetControlID draws from. Keyboard focus is cycled over several such
 * lists.
 */
#include "Runtime/IMGUI/GUIState.h"

#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/IMGUI/NamedKeyControlList.h"
#include "Runtime/IMGUI/TextUtil.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
GUIState* s_GUIState = nullptr;
// Allocated once and never freed: the hot control and the id counter outlive a GUI restart.
GUIControlRegistry* s_ControlRegistry = nullptr;
} // namespace

// After SaveFromGUIState both pointers are null here, and the GUIKeyboardState that took them
// deletes them instead.
MultiFrameGUIState::~MultiFrameGUIState()
{
    delete m_NamedKeyControlList;
    delete m_Windows;
}

void MultiFrameGUIState::AddNamedControl(const std::string& name, int id, GUIWindowState* windows)
{
    if (m_NamedKeyControlList == nullptr)
        m_NamedKeyControlList = new NamedKeyControlList();
    // Controls named outside a window are recorded with window id -1.
    const GUIWindow* window = windows != nullptr ? windows->m_CurrentWindow : nullptr;
    m_NamedKeyControlList->AddNamedControl(name, id, window != nullptr ? window->m_ID : -1);
}

OnGUIState::~OnGUIState()
{
    ClearNameOfNextKeyboardControl();
    ClearTooltips();
}

void OnGUIState::SetNameOfNextKeyboardControl(const std::string& name)
{
    ClearNameOfNextKeyboardControl();
    m_NameOfNextKeyboardControl = new std::string(name);
}

void OnGUIState::ClearNameOfNextKeyboardControl()
{
    delete m_NameOfNextKeyboardControl;
    m_NameOfNextKeyboardControl = nullptr;
}

void OnGUIState::SetMouseTooltip(const UTF16String& tooltip)
{
    delete m_MouseTooltip;
    m_MouseTooltip = new UTF16String(tooltip);
}

void OnGUIState::SetKeyTooltip(const UTF16String& tooltip)
{
    delete m_KeyTooltip;
    m_KeyTooltip = new UTF16String(tooltip);
}

void OnGUIState::ClearTooltips()
{
    delete m_MouseTooltip;
    m_MouseTooltip = nullptr;
    delete m_KeyTooltip;
    m_KeyTooltip = nullptr;
}

// A GUIState made after a restart picks up the existing registry, so its ids continue instead of
// starting at 1 again.
GUIState::GUIState() : m_OwnedEvent(new InputEvent())
{
    if (s_ControlRegistry == nullptr)
        s_ControlRegistry = new GUIControlRegistry();
    m_ControlRegistry = s_ControlRegistry;
    m_OwnedEvent->Init();
    m_CurrentEvent = m_OwnedEvent;
}

// Frees the state's own event record, not m_CurrentEvent, which may be the script side's. The
// registry stays.
GUIState::~GUIState()
{
    delete m_OwnedEvent;
}

// The script call comes before the copy because it can switch m_CurrentEvent; copied earlier, the
// event would land in the old record. Without a scripting manager the record that is current
// already is filled.
void GUIState::SetEvent(const InputEvent& event)
{
    // The script side's master event hands its record over (Internal_SetManagedEvent), so
    // Event.current reads what is dispatched here.
    if (ScriptingManager* manager = GetScriptingManagerPtr())
    {
        ScriptingMethodOxbind makeCurrent = manager->GetCommonClasses().event_Internal_MakeMasterEventCurrent;
        if (!makeCurrent.IsNull())
        {
            ScriptingInvocationNoArgs invocation(makeCurrent);
            invocation.Invoke();
        }
    }
    *m_CurrentEvent = event;
}

// Needs a matching EndOnGUI. A script that sets no depth ends up with 1, which GUIManager counts
// as behind the windows. Keyboard focus visibility is not reset.
void GUIState::BeginOnGUI(ObjectGUIState& objectState)
{
    m_ObjectGUIState = &objectState;
    m_OnGUIState.m_Color = m_OnGUIState.m_BackgroundColor = m_OnGUIState.m_ContentColor = ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f);
    m_OnGUIState.m_Enabled = 1;
    m_OnGUIState.m_Changed = 0;
    m_OnGUIState.m_Depth = 1;
    objectState.m_IDList.BeginOnGUI();
    ++m_OnGUIDepth;
}

// A name left unclaimed is dropped so that it cannot attach to another script's control. The depth
// is kept, so it can still be read after the call.
void GUIState::EndOnGUI()
{
    m_OnGUIState.ClearNameOfNextKeyboardControl();
    m_OnGUIState.ClearTooltips();
    m_ObjectGUIState = nullptr;
    --m_OnGUIDepth;
}

int GUIState::GetControlID(int hint, int focusType)
{
    return GetControlIDImpl(hint, focusType, nullptr);
}

int GUIState::GetControlID(int hint, int focusType, const Rectf& rect)
{
    return GetControlIDImpl(hint, focusType, &rect);
}

int GUIState::GetControlIDImpl(int hint, int focusType, const Rectf* rect)
{
    // Outside an OnGUI call the id comes from the process-wide counter; hint, focus type and any
    // pending name are ignored.
    if (m_ObjectGUIState == nullptr)
        return m_ControlRegistry->m_NextControlID++;

    IDList& list = m_ObjectGUIState->m_IDList;
    const int id = rect != nullptr ? list.GetNext(*this, hint, focusType, *rect) : list.GetNext(*this, hint, focusType);
    // A passive control does not consume the pending name: if a name is set and a passive control
    // comes before a keyboard one, the keyboard control gets it. Clearing it afterwards limits it
    // to one control.
    if (focusType != kPassiveFocus && m_OnGUIState.m_NameOfNextKeyboardControl != nullptr)
    {
        m_MultiFrameGUIState.AddNamedControl(*m_OnGUIState.m_NameOfNextKeyboardControl, id, m_MultiFrameGUIState.m_Windows);
        m_OnGUIState.ClearNameOfNextKeyboardControl();
    }
    return id;
}

// When no list has a focusable control the result is 0, which drops the focus.
void GUIState::CycleKeyboardFocus(std::vector<IDList*>& lists, bool forward)
{
    m_MultiFrameGUIState.m_KeyboardControl = GetNextKeyboardControlID(lists, forward);
}

// The lists answer -1 for no such control, while this function answers 0.
int GetNextKeyboardControlID(const std::vector<IDList*>& lists, bool forward)
{
    const int count = int(lists.size());
    if (count == 0)
        return 0;
    int holder = -1;
    for (int i = 0; i < count; ++i)
    {
        if (lists[i]->HasKeyboardControl())
        {
            holder = i;
            break;
        }
    }

    if (forward)
    {
        if (holder >= 0 && lists[holder]->GetNextKeyboardControl() != -1)
            return lists[holder]->GetNextKeyboardControl();
        // The search wraps and reaches the holder's own list last, so a single list cycles from
        // its last control to its first. With 3 lists and holder 1 the order is 2, 0, 1.
        const int start = holder >= 0 ? holder + 1 : 0;
        for (int n = 0; n < count; ++n)
        {
            const IDList& list = *lists[(start + n) % count];
            if (list.GetFirstKeyboardControl() != -1)
                return list.GetFirstKeyboardControl();
        }
        return 0;
    }

    if (holder >= 0 && lists[holder]->GetPreviousKeyboardControl() != -1)
        return lists[holder]->GetPreviousKeyboardControl();
    const int start = holder >= 0 ? holder - 1 : count - 1;
    for (int n = 0; n < count; ++n)
    {
        // The remainder of a negative number is negative in C++, hence the added count. With 3
        // lists and holder 0, start is -1 and the order is 2, 1, 0.
        const IDList& list = *lists[((start - n) % count + count) % count];
        if (list.GetLastKeyboardControl() != -1)
            return list.GetLastKeyboardControl();
    }
    return 0;
}

GUIKeyboardState::~GUIKeyboardState()
{
    delete m_Windows;
    delete m_NamedControls;
}

// Must be paired with SaveFromGUIState, on early exits too, or the windows stay behind in the
// state.
void GUIKeyboardState::LoadIntoGUIState(GUIState& state)
{
    MultiFrameGUIState& multi = state.m_MultiFrameGUIState;
    multi.m_KeyboardControl = m_KeyboardControl;
    multi.m_NamedKeyControlList = m_NamedControls;
    multi.m_Windows = m_Windows;
    state.m_OnGUIState.m_KeyboardFocusVisible = m_FocusVisible;
    // The state owns the windows while the event runs.
    m_Windows = nullptr;
}

// Also picks up windows and named controls created during the event. Nulling the state's pointers
// keeps its destructor from deleting what is owned here again.
void GUIKeyboardState::SaveFromGUIState(GUIState& state)
{
    MultiFrameGUIState& multi = state.m_MultiFrameGUIState;
    m_KeyboardControl = multi.m_KeyboardControl;
    m_NamedControls = multi.m_NamedKeyControlList;
    m_Windows = multi.m_Windows;
    m_FocusVisible = state.m_OnGUIState.m_KeyboardFocusVisible;
    multi.m_NamedKeyControlList = nullptr;
    multi.m_Windows = nullptr;
}

void GUIKeyboardState::EndFrame()
{
    if (m_Windows != nullptr)
        m_Windows->ReleaseScriptingObjects();
}

// A second call keeps the existing state.
void InitGUIState()
{
    if (s_GUIState == nullptr)
        s_GUIState = new GUIState();
}

void CleanupGUIState()
{
    delete s_GUIState;
    s_GUIState = nullptr;
}

// Must not be called before InitGUIState or after CleanupGUIState; GetGUIStatePtr gives null then.
GUIState& GetGUIState()
{
    return *s_GUIState;
}

GUIState* GetGUIStatePtr()
{
    return s_GUIState;
}
