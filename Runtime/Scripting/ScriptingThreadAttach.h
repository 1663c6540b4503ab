#pragma once

// Attaching native threads other than the main thread to the script run time while they call
// script code. A process-wide table of at most four attached threads with a use count each, so
// nested requests on one thread attach it once. A thread that was attached to the run time before
// its first request (the loading thread) stays attached when its last request ends.

#include "Runtime/Scripting/Backend/ScriptingTypes.h"

enum { kMaxAttachedScriptingThreads = 4 };

// A non-null token on success; null when four other threads are attached (the thread stays
// unattached and must not run script code).
void* AttachScriptingThread(ScriptingDomain* domain);
// Ends one request of the calling thread; false when it had no entry.
bool DetachScriptingThread(void* token);

// Outstanding requests of the calling thread (0 when not in the table), and occupied entries.
int GetScriptingThreadAttachCount();
int GetAttachedScriptingThreadEntryCount();

class ScopedThreadAttach
{
public:
    // Does nothing on the main thread.
    explicit ScopedThreadAttach(ScriptingDomain* domain);
    ~ScopedThreadAttach();
    ScopedThreadAttach(const ScopedThreadAttach&) = delete;
    ScopedThreadAttach& operator=(const ScopedThreadAttach&) = delete;

    // False when the table was full: the caller must not run script code.
    bool IsAttached() const { return m_IsMainThread || m_Token != nullptr; }

private:
    void* m_Token;
    bool m_IsMainThread;
};
