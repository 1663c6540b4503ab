#include "Runtime/Scripting/ScriptingThreadAttach.h"

#include <cstdint>

#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"

namespace
{
struct AttachedThread
{
    bool used;
    ThreadId thread;
    ScriptingThread* attached;
    int count;
};

// Constructed before main; guards the whole table, including the run-time attach and detach.
Mutex s_TableMutex;
AttachedThread s_Table[kMaxAttachedScriptingThreads] = {};

AttachedThread* EntryOfCurrentThread()
{
    for (AttachedThread& entry : s_Table)
        if (entry.used && Thread::EqualsCurrentThreadID(entry.thread))
            return &entry;
    return nullptr;
}
}

void* AttachScriptingThread(ScriptingDomain* domain)
{
    Mutex::AutoLock lock(s_TableMutex);
    // The token is the thread's id; detaching finds the entry by the calling thread's id anyway.
    void* const token = reinterpret_cast<void*>(uintptr_t(Thread::GetCurrentThreadID()));
    if (AttachedThread* entry = EntryOfCurrentThread())
    {
        ++entry->count;
        return token;
    }
    for (AttachedThread& entry : s_Table)
    {
        if (entry.used)
            continue;
        entry.used = true;
        entry.thread = Thread::GetCurrentThreadID();
        // A thread the run time already knows (the loading thread attaches itself for its whole
        // life) keeps that attachment: this entry's last detach must not end it.
        entry.attached = scripting_thread_current() != nullptr ? nullptr : scripting_thread_attach(domain);
        entry.count = 1;
        return token;
    }
    return nullptr;
}

bool DetachScriptingThread(void*)
{
    Mutex::AutoLock lock(s_TableMutex);
    AttachedThread* entry = EntryOfCurrentThread();
    if (entry == nullptr)
        return false;
    if (--entry->count == 0)
    {
        if (entry->attached != nullptr)
            scripting_thread_detach(entry->attached);
        *entry = AttachedThread{};
    }
    return true;
}

int GetScriptingThreadAttachCount()
{
    Mutex::AutoLock lock(s_TableMutex);
    AttachedThread* entry = EntryOfCurrentThread();
    return entry != nullptr ? entry->count : 0;
}

int GetAttachedScriptingThreadEntryCount()
{
    Mutex::AutoLock lock(s_TableMutex);
    int count = 0;
    for (const AttachedThread& entry : s_Table)
        count += entry.used ? 1 : 0;
    return count;
}

ScopedThreadAttach::ScopedThreadAttach(ScriptingDomain* domain)
    : m_Token(nullptr), m_IsMainThread(Thread::CurrentThreadIsMainThread())
{
    if (!m_IsMainThread)
        m_Token = AttachScriptingThread(domain);
}

ScopedThreadAttach::~ScopedThreadAttach()
{
    if (m_Token != nullptr)
        DetachScriptingThread(m_Token);
}
