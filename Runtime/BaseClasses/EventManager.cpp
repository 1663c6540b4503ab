/*
 * Keeps singly linked lists of callbacks whose heads live in the objects and whose entries come
 * from one shared pool. An object passes its head, m_EventIndex, to the manager and stores the
 * head it gets back, so the manager itself holds only the pool and a count of entries in use.
 * StaticInitialize has to run before the first subscription, because GetEventManager returns the
 * instance made there.
 */
#include "Runtime/BaseClasses/EventManager.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
EventManager* gEventManager = nullptr;

RegisterRuntimeInitializeAndCleanup gEventManagerInitialize(EventManager::StaticInitialize, EventManager::StaticDestroy, 0);

enum { kEventPoolBubbleSize = 4096 };
}

EventManager::EventManager()
    : m_Pool(QUARN_NEW(MemoryPool, kMemManager)(false, "EventManager", sizeof(EventEntry), kEventPoolBubbleSize, kMemPoolAlloc))
    , m_EntriesInUse(0)
{
}

EventManager::~EventManager()
{
    QUARN_DELETE(m_Pool, kMemManager);
}

void EventManager::StaticInitialize()
{
    gEventManager = QUARN_NEW(EventManager, kMemManager);
}

void EventManager::StaticDestroy()
{
    QUARN_DELETE(gEventManager, kMemManager);
}

EventManager& GetEventManager()
{
    AssertMsg(gEventManager != nullptr, "The event manager is used outside run-time initialisation");
    return *gEventManager;
}

EventEntry* EventManager::AddEvent(EventEntry* head, EventCallback* callback, void* userData)
{
    EventEntry* entry = static_cast<EventEntry*>(m_Pool->Allocate());
    entry->userData = userData;
    entry->next = head;
    entry->callback = callback;
    ++m_EntriesInUse;
    return entry;
}

EventEntry* EventManager::RemoveEvent(EventEntry* head, EventCallback* callback, void* userData)
{
    // link is the address of the pointer that leads to the current entry, at first the parameter
    // head itself. For a list A, B, C, removing A changes head and returns B; removing B makes A's
    // next point to C and returns A.
    EventEntry** link = &head;
    for (EventEntry* entry = head; entry != nullptr; entry = entry->next)
    {
        if (entry->callback == callback && entry->userData == userData)
        {
            *link = entry->next;
            m_Pool->Deallocate(entry);
            --m_EntriesInUse;
            break;
        }
        link = &entry->next;
    }
    return head;
}

void EventManager::RemoveEvent(EventEntry* head)
{
    while (head != nullptr)
    {
        // Read before the entry goes back, because the pool may reuse its memory.
        EventEntry* next = head->next;
        m_Pool->Deallocate(head);
        --m_EntriesInUse;
        head = next;
    }
}

bool EventManager::HasEvent(const EventEntry* head, EventCallback* callback, const void* userData) const
{
    for (const EventEntry* entry = head; entry != nullptr; entry = entry->next)
        if (entry->callback == callback && entry->userData == userData)
            return true;
    return false;
}

void EventManager::InvokeEvent(EventEntry* head, void* sender, int eventCode)
{
    // Entries that a callback adds go in front of this head, so they are not called in this pass.
    EventEntry* entry = head;
    while (entry != nullptr)
    {
        // Read first: the callback may remove its own entry.
        EventEntry* next = entry->next;
        entry->callback(entry->userData, sender, eventCode);
        entry = next;
    }
}

// ---- The object's side -----------------------------------------------------------------------------

void Object::AddEvent(EventCallback* callback, void* userData)
{
    // The new entry becomes the head, so the result must be stored or the entry would be lost to
    // the list.
    m_EventIndex = GetEventManager().AddEvent(m_EventIndex, callback, userData);
}

void Object::RemoveEvent(EventCallback* callback, void* userData)
{
    m_EventIndex = GetEventManager().RemoveEvent(m_EventIndex, callback, userData);
}

bool Object::HasEvent(EventCallback* callback, const void* userData) const
{
    return GetEventManager().HasEvent(m_EventIndex, callback, userData);
}

void Object::InvokeEvent(int eventCode)
{
    GetEventManager().InvokeEvent(m_EventIndex, this, eventCode);
}
