#pragma once
// Delivers input events and repaints to the participants that implement OnGUI (script components,
// or native code): a layout pass over the layout participants first, which also collects their
// depths, then front to back until one uses an input event, back to front for repaints. Windows take
// their turn at a fixed place in that order; Tab and Shift-Tab move the keyboard focus when nothing
// used the key. One manager for the process.

#include <vector>

#include "Runtime/IMGUI/GUIState.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Mono/GUIParticipant.h"

class GUIManager
{
public:
    enum { kNoLayout = 0, kGameLayout = 1 };

    struct SortedScript
    {
        int depth;
        GUIObjectWrapper wrapper;
    };

    GUIManager() = default;
    GUIManager(const GUIManager&) = delete;
    GUIManager& operator=(const GUIManager&) = delete;

    // Unlinks the node from any list and appends it; the node leaves by unlinking itself.
    void AddGUIScript(GUIParticipantNode& node);
    void SendQueuedEvents();
    void Repaint();
    // On return the event's type is the one it ended with (Used when a control used it).
    void DoGUIEvent(InputEvent& event, bool frontToBack);
    void ProcessEventForCursorFlash(const InputEvent& event);

    bool GetMouseUsed() const { return m_MouseUsed; }
    double GetLastInputEventTime() const { return m_LastInputEventTime; }
    GUIKeyboardState& GetMasterState() { return m_MasterState; }
    bool HasParticipants() const { return !m_GUIScripts.empty(); }

    // The participant that asks the user for a permission; while it exists it alone gets events.
    // The user-authorization manager's dialog unless another source is set (null restores it).
    typedef const GUIObjectWrapper* (*AuthorizationDialogSource)();
    static void SetAuthorizationDialogSource(AuthorizationDialogSource source);

private:
    List<GUIParticipantNode> m_GUIScripts;
    bool m_MouseUsed = false;
    std::vector<SortedScript> m_SortedScripts;
    double m_LastInputEventTime = 0.0;
    InputEvent m_LastInputEvent;
    GUIKeyboardState m_MasterState;
    // Participants of the current event; kept to reuse its storage.
    std::vector<GUIObjectWrapper> m_Participants;
    // The list as an event found it, walked by value: a call may unlink any node. Kept for its storage.
    std::vector<GUIObjectWrapper> m_Listed;
};

void InitGUIManager();
void CleanupGUIManager();
GUIManager& GetGUIManager();
GUIManager* GetGUIManagerPtr();
