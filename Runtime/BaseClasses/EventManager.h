#pragma once

// Per-object lists of event callbacks (visibility changes, destruction, animator clean-up). The
// entries of every list come from one pool; subscriptions and invocations happen on the main thread.

#include "Runtime/BaseClasses/BaseObject.h"

class MemoryPool;

struct EventEntry
{
    void* userData;
    EventEntry* next;
    Object::EventCallback* callback;
};

class EventManager
{
public:
    typedef Object::EventCallback EventCallback;

    // Pushes a new entry in front of the list and returns the new head. Duplicates are allowed.
    EventEntry* AddEvent(EventEntry* head, EventCallback* callback, void* userData);
    // Removes the first entry (from the head) with this callback and user data; returns the new head.
    EventEntry* RemoveEvent(EventEntry* head, EventCallback* callback, void* userData);
    // Returns every entry of a list to the pool.
    void RemoveEvent(EventEntry* head);
    bool HasEvent(const EventEntry* head, EventCallback* callback, const void* userData) const;
    // Calls every entry from the head; a callback may remove its own entry.
    void InvokeEvent(EventEntry* head, void* sender, int eventCode);

    // Entries taken from the pool and not yet returned.
    int GetEntryCountInUse() const { return m_EntriesInUse; }

    static void StaticInitialize();
    static void StaticDestroy();

    EventManager();
    ~EventManager();

private:

    MemoryPool* m_Pool;
    int m_EntriesInUse;
};

EventManager& GetEventManager();
