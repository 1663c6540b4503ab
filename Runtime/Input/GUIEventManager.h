#pragma once
// The GUI event queue: the events of the current frame, oldest first, held by value. The mouse
// simulation from touches is its only producer; the immediate-mode GUI, scripts and the player
// loop (which empties it at the end of every frame) drain it. Main thread only.

#include <deque>

#include "Runtime/Input/InputEvent.h"

class GUIEventManager
{
public:
    // Appends a copy; an Ignore event is dropped.
    void QueueEvent(const InputEvent& event);
    // False when empty (`out` untouched); otherwise moves the oldest event into `out`.
    bool PopEvent(InputEvent& out);
    void ClearEvents() { m_Events.clear(); }
    int GetEventCount() const { return static_cast<int>(m_Events.size()); }
    // 0 is the oldest; the index must be below the count.
    const InputEvent& GetEventAtIndex(int index) const;
    void RemoveEventAtIndex(int index);

private:
    std::deque<InputEvent> m_Events;
};

// Made at run-time initialisation and destroyed at clean-up (registered with order 0).
GUIEventManager& GetGUIEventManager();
void InitGUIEventManager();
void CleanupGUIEventManager();
