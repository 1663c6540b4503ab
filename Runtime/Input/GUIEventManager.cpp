/*
 * Keeps the process's one GUI event queue between run-time initialisation and clean-up. Events
 * enter at the back as copies and leave from the front, or from any position by index.
 */
#include "Runtime/Input/GUIEventManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
GUIEventManager* s_GUIEventManager = nullptr;
RegisterRuntimeInitializeAndCleanup s_GUIEventManagerCallbacks(InitGUIEventManager, CleanupGUIEventManager, 0);
} // namespace

void InitGUIEventManager()
{
    // A second call keeps the existing queue and its events.
    if (s_GUIEventManager == nullptr)
        s_GUIEventManager = QUARN_NEW(GUIEventManager, kMemInput);
}

void CleanupGUIEventManager()
{
    QUARN_DELETE(s_GUIEventManager, kMemInput);
}

GUIEventManager& GetGUIEventManager()
{
    Assert(s_GUIEventManager != nullptr && "GetGUIEventManager before run-time initialisation");
    return *s_GUIEventManager;
}

void GUIEventManager::QueueEvent(const InputEvent& event)
{
    if (event.type == InputEvent::kIgnore)
        return;
    m_Events.push_back(event);
}

bool GUIEventManager::PopEvent(InputEvent& out)
{
    if (m_Events.empty())
        return false;
    // Assignment copies the command name too, so the result stays valid once the queued event is
    // gone.
    out = m_Events.front();
    m_Events.pop_front();
    return true;
}

const InputEvent& GUIEventManager::GetEventAtIndex(int index) const
{
    Assert(index >= 0 && index < GetEventCount() && "GUI event index out of range");
    return m_Events[static_cast<size_t>(index)];
}

void GUIEventManager::RemoveEventAtIndex(int index)
{
    Assert(index >= 0 && index < GetEventCount() && "GUI event index out of range");
    // Later events move down by one: after removing index 1 of three, the old index 2 is found at
    // 1.
    m_Events.erase(m_Events.begin() + index);
}
