/*
 * Turns one event into calls on the OnGUI participants. SendQueuedEvents and Repaint both go
 * through DoGUIEvent, which copies the event into the shared GUIState, lends it the manager's
 * saved keyboard and window state, and takes that state back before returning. In between,
 * participants without layout are called in list order; the rest get a layout pass, are sorted by
 * the depth they set, and then receive the event itself. Participants may vanish during these
 * calls, so wrappers are held by value and checked against the list before use.
 */
#include "Runtime/IMGUI/GUIManager.h"

#include <algorithm>

#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIWindows.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/UserAuthorizationManager.h"

// Made and destroyed by InitGUIManager and CleanupGUIManager (GUIManagerInit.cpp).
GUIManager* g_GUIManager = nullptr;

namespace
{
// One static record is refilled by each call that finds a dialog, so the returned pointer stays
// valid while its contents follow the latest such call.
const GUIObjectWrapper* UserAuthorizationDialog()
{
    // The script component as its own GUI list entry presents it.
    static GUIObjectWrapper s_Dialog;
    MonoBehaviour* dialog = GetUserAuthorizationManager().GetAuthorizationDialog();
    if (dialog == nullptr)
        return nullptr;
    s_Dialog.object = dialog;
    s_Dialog.functions = &g_MonoBehaviourGUIFunctions;
    return &s_Dialog;
}
GUIManager::AuthorizationDialogSource s_AuthorizationDialog = &UserAuthorizationDialog;

// Either character code counts as Tab; the direction comes from the shift modifier in DoGUIEvent,
// not from the character.
bool IsTab(const InputEvent& event)
{
    return event.type == InputEvent::kKeyDown && (event.character == 9 || event.character == 25);
}
} // namespace

// The stored source is never null, so DoGUIEvent calls it without a check.
void GUIManager::SetAuthorizationDialogSource(AuthorizationDialogSource source)
{
    s_AuthorizationDialog = source != nullptr ? source : &UserAuthorizationDialog;
}

void GUIManager::AddGUIScript(GUIParticipantNode& node)
{
    m_GUIScripts.push_back(node);
}

// Other event types leave the time alone, and so does a missing TimeManager.
void GUIManager::ProcessEventForCursorFlash(const InputEvent& event)
{
    if (event.type == InputEvent::kMouseDown || event.type == InputEvent::kMouseUp || event.type == InputEvent::kKeyDown)
        if (TimeManager* time = GetTimeManagerPtr())
            m_LastInputEventTime = time->GetRealtime();
}

void GUIManager::SendQueuedEvents()
{
    GUIEventManager& queue = GetGUIEventManager();
    // Taken before the loop, so a trailing mouse move counts too although it is not dispatched.
    // Repaint starts from this event; an empty queue keeps the previous one.
    if (queue.GetEventCount() != 0)
        m_LastInputEvent = queue.GetEventAtIndex(queue.GetEventCount() - 1);
    std::vector<int> used;
    for (int i = 0; i < queue.GetEventCount(); ++i)
    {
        if (queue.GetEventAtIndex(i).type == InputEvent::kMouseMove)
            continue;
        // Participants work on a copy. The queue entry stays unchanged, and the copy's final type
        // tells whether to remove it.
        InputEvent copy(queue.GetEventAtIndex(i));
        ProcessEventForCursorFlash(copy);
        DoGUIEvent(copy, true);
        if (copy.type == InputEvent::kUsed)
            used.push_back(i);
    }
    // Removal runs from the highest index down so that the remaining indices stay right: with 1
    // and 3 used, removing 1 first would move entry 3 to 2. The bound check covers a queue that
    // shrank during dispatch.
    for (size_t i = used.size(); i-- > 0;)
        if (used[i] < queue.GetEventCount())
            queue.RemoveEventAtIndex(used[i]);
}

void GUIManager::Repaint()
{
    if (InputManager* input = GetInputManagerPtr())
        input->SetTextFieldInput(false);
    // The copy keeps the last input event's other fields, such as the mouse position; just the
    // type changes.
    InputEvent event(m_LastInputEvent);
    event.type = InputEvent::kRepaint;
    DoGUIEvent(event, false);
}

void GUIManager::DoGUIEvent(InputEvent& eventIn, bool frontToBack)
{
    GUIState& state = GetGUIState();
    state.SetEvent(eventIn);
    m_MasterState.LoadIntoGUIState(state);
    state.BeginFrame();
    // Bound after SetEvent, because the script call in there can replace the record that
    // m_CurrentEvent points to.
    InputEvent& event = *state.m_CurrentEvent;

    const GUIObjectWrapper* dialog = s_AuthorizationDialog();
    if (m_GUIScripts.empty() && dialog == nullptr)
    {
        // Nothing takes part: the state goes back untouched.
        m_MasterState.SaveFromGUIState(state);
        m_MouseUsed = false;
        return;
    }

    // With the cursor locked, the mouse is put far outside the screen so that it does not hit
    // controls at ordinary positions.
    if (ScreenManager* screen = GetScreenManagerPtr(); screen != nullptr && screen->GetLockCursor())
        event.mousePosition = Vector2f(-10000.0f, -10000.0f);

    // Type and Tab direction are noted now: the layout pass overwrites the type, and a control may
    // mark the event used.
    const int eventType = event.type;
    int tabDirection = 0;
    if (IsTab(event))
        tabDirection = (event.modifiers & InputEvent::kShift) != 0 ? -1 : 1;

    // Any call may destroy participants, the caller or others: each is asked for only while it is
    // still in the list (the dialog is no list member and lives on).
    const auto alive = [&](const GUIObjectWrapper& wrapper) {
        if (dialog != nullptr && wrapper.object == dialog->object)
            return true;
        for (const ListNode<GUIParticipantNode>* node = m_GUIScripts.begin(); node != m_GUIScripts.end();
             node = node->GetNext())
            if (node->GetData()->GetWrapper().object == wrapper.object)
                return true;
        return false;
    };

    // Participants; the others are called at once, until one of them uses the event.
    m_Participants.clear();
    bool used = false;
    if (dialog != nullptr)
        m_Participants.push_back(*dialog);
    else
    {
        // The walk uses a local vector that borrows m_Listed's storage, so code run by a
        // participant cannot reach the vector being walked. The swap at the end hands the capacity
        // back.
        std::vector<GUIObjectWrapper> listed;
        listed.swap(m_Listed);
        for (ListNode<GUIParticipantNode>* node = m_GUIScripts.begin(); node != m_GUIScripts.end();
             node = node->GetNext())
            listed.push_back(node->GetData()->GetWrapper());
        for (const GUIObjectWrapper& wrapper : listed)
        {
            if (!alive(wrapper))
                continue;
            // Layout participants are collected even after the event was used, since their layout
            // pass still runs.
            if (wrapper.UsesLayout())
                m_Participants.push_back(wrapper);
            else if (!used)
                used = wrapper.DoGUI(kNoLayout, 0);
        }
        listed.clear();
        m_Listed.swap(listed);
    }

    GUIWindowState* windows = state.m_MultiFrameGUIState.m_Windows;
    const bool modal = windows != nullptr && windows->m_ModalWindow != nullptr;

    // Modal handling is off exactly when no modal window exists.
    const bool ignoreModal = !modal;
    m_SortedScripts.clear();
    if (!m_Participants.empty())
    {
        event.type = InputEvent::kLayout;
        IMGUI::BeginWindows(state, true, ignoreModal);
        for (const GUIObjectWrapper& participant : m_Participants)
        {
            if (!alive(participant))
                continue;
            participant.DoGUI(kGameLayout, 0);
            // The depth sits in one shared field, so it is read right after the participant's
            // call, before the next one can overwrite it.
            m_SortedScripts.push_back(SortedScript{state.m_OnGUIState.m_Depth, participant});
        }
        state.m_ClipState.BeginOnGUI(event);
        IMGUI::EndWindows(state, ignoreModal);
        state.m_ClipState.EndOnGUI(event);
        // Stable, and without the temporary buffer a library stable sort takes for every event.
        for (size_t i = 1; i < m_SortedScripts.size(); ++i)
        {
            // Insertion sort, lowest depth first. The strict comparison keeps equal depths in call
            // order: depths 1, 0, 1 become 0, first 1, second 1.
            const SortedScript moved = m_SortedScripts[i];
            size_t j = i;
            for (; j > 0 && m_SortedScripts[j - 1].depth > moved.depth; --j)
                m_SortedScripts[j] = m_SortedScripts[j - 1];
            m_SortedScripts[j] = moved;
        }
        // A use by a participant without layout survives the layout pass.
        event.type = used ? int(InputEvent::kUsed) : eventType;
    }

    if (frontToBack)
    {
        // The flag adds up over mouse downs and ups until a repaint clears it; other input events
        // carry it along unchanged.
        state.m_MouseUsed = m_MouseUsed;
        if (!used && !m_SortedScripts.empty())
        {
            // Windows take their turn with the first script of depth above 0: depths -1, 0, 1, 5
            // give index 2. If no depth is above 0 they go with the last script, and with a modal
            // window they go with the first.
            size_t windowsAt = m_SortedScripts.size() - 1;
            if (!modal)
            {
                for (size_t i = 0; i < m_SortedScripts.size(); ++i)
                    if (m_SortedScripts[i].depth > 0)
                    {
                        windowsAt = i;
                        break;
                    }
            }
            else
                windowsAt = 0;
            for (size_t i = 0; i < m_SortedScripts.size(); ++i)
            {
                const bool windowsTurn = i == windowsAt;
                if (windowsTurn)
                    IMGUI::BeginWindows(state, true, ignoreModal);
                // The result is held back instead of leaving the loop here, so that EndWindows
                // still matches BeginWindows when the script used the event.
                const bool scriptUsed =
                    alive(m_SortedScripts[i].wrapper) && m_SortedScripts[i].wrapper.DoGUI(kGameLayout, 0);
                if (windowsTurn)
                {
                    // The window functions run outside every script's OnGUI: they need a clip stack of their own.
                    state.m_ClipState.BeginOnGUI(event);
                    IMGUI::EndWindows(state, ignoreModal);
                    state.m_ClipState.EndOnGUI(event);
                }
                if (scriptUsed)
                {
                    used = true;
                    break;
                }
            }
        }
        // A use inside a window function does not show in scriptUsed, only in the event's type.
        used = used || event.type == InputEvent::kUsed;
        // A mouse down that nobody used takes the keyboard focus away.
        if (eventType == InputEvent::kMouseDown && !used)
            state.m_MultiFrameGUIState.m_KeyboardControl = 0;
        if (eventType == InputEvent::kMouseDown || eventType == InputEvent::kMouseUp)
            state.m_MouseUsed = state.m_MouseUsed || used;
    }
    else
    {
        state.m_MouseUsed = false;
        m_MouseUsed = false;
        IMGUI::BeginWindows(state, true, ignoreModal);
        bool windowsDrawn = false;
        for (size_t i = m_SortedScripts.size(); i-- > 0;)
        {
            if (alive(m_SortedScripts[i].wrapper))
                m_SortedScripts[i].wrapper.DoGUI(kGameLayout, 0);
            // Same place as in the input pass, reached from the back: with depths -1, 0, 1, 5 the
            // windows follow index 2, whose predecessor has depth 0. The i == 0 case covers lists
            // where all depths are above 0.
            if (!windowsDrawn && (i == 0 || m_SortedScripts[i - 1].depth < 1))
            {
                state.m_ClipState.BeginOnGUI(event);
                IMGUI::EndWindows(state, ignoreModal);
                state.m_ClipState.EndOnGUI(event);
                windowsDrawn = true;
            }
        }
        // Comes after all scripts and ordinary windows, as the last drawing of the repaint.
        if (modal)
        {
            state.m_ClipState.BeginOnGUI(event);
            IMGUI::RepaintModalWindow(state);
            state.m_ClipState.EndOnGUI(event);
        }
    }

    if (tabDirection != 0 && !used && !m_SortedScripts.empty())
    {
        // With a focused window, Tab stays among that window's controls. Otherwise the scripts'
        // lists are passed in depth order, so focus moves from the front script towards the back.
        std::vector<IDList*> lists;
        if (GUIWindow* focused = IMGUI::GetFocusedWindow(state))
            lists.push_back(&focused->m_ObjectGUIState.m_IDList);
        else
            for (const SortedScript& script : m_SortedScripts)
                if (alive(script.wrapper))
                    lists.push_back(&script.wrapper.GetObjectGUIState().m_IDList);
        state.CycleKeyboardFocus(lists, tabDirection == 1);
    }

    m_MasterState.SaveFromGUIState(state);
    // Must follow SaveFromGUIState: until then m_MasterState holds no windows and nothing would be
    // released.
    m_MasterState.EndFrame();
    m_MouseUsed = state.m_MouseUsed;
    // Only the type goes back to the caller; SendQueuedEvents reads it to find used events.
    eventIn.type = state.m_CurrentEvent->type;
}

// Requires a live manager, between InitGUIManager and CleanupGUIManager. Elsewhere use
// GetGUIManagerPtr, which gives null.
GUIManager& GetGUIManager()
{
    return *g_GUIManager;
}

GUIManager* GetGUIManagerPtr()
{
    return g_GUIManager;
}
