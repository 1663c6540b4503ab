#pragma once
// Every thread the engine starts is a Thread, so that the memory manager can set up and tear
// down its per-thread state around the body.

#include <atomic>
#include "Runtime/Threads/Posix/PlatformThread.h"

enum ThreadPriority : int
{
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4, // any other value counts as lowest
};

// Names of the engine's long-lived threads.
extern const char* const kJobWorkerThreadName; // "QuarnWorker"
extern const char* const kPreloadThreadName; // "QuarnPreload"
extern const char* const kGfxDeviceWorkerThreadName; // "QuarnGfxDeviceWorker"

class Thread
{
public:
    typedef void* (*EntryPoint)(void* userData);

    Thread();
    // Does not join: owners call WaitForExit first.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // stackSize 0 selects the platform default; processor -1 means none.
    void Run(EntryPoint entry, void* userData, unsigned stackSize = 0, int processor = -1);
    // Joins the thread; with signalQuit the body is first asked to return (IsQuitSignaled).
    void WaitForExit(bool signalQuit = false);

    bool IsRunning() const { return m_Running.load(); }
    bool IsQuitSignaled() const { return m_ShouldQuit.load(); }
    // Asks the body to return without joining it.
    void SignalQuit() { m_ShouldQuit = true; }

    void SetPriority(ThreadPriority priority);
    ThreadPriority GetPriority() const { return m_Priority; }

    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }

    static void Sleep(double seconds);
    static ThreadId GetCurrentThreadID();
    static bool EqualsCurrentThreadID(ThreadId id);
    static bool CurrentThreadIsMainThread();

    // Set during static initialisation (on the main thread) and again by engine start-up.
    static ThreadId mainThreadId;

    static void* RunThreadWrapper(void* thread);

private:
    friend class PlatformThread;

    PlatformThread m_PlatformThread;
    void* m_UserData;
    EntryPoint m_EntryPoint;
    std::atomic<bool> m_Running; // cleared by the thread itself after its body, behind a full barrier
    std::atomic<bool> m_ShouldQuit;
    ThreadPriority m_Priority;
    const char* m_Name;
};

inline bool CurrentThreadIsMainThread()
{
    return Thread::CurrentThreadIsMainThread();
}
