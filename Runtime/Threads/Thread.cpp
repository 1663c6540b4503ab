#include "Runtime/Threads/Thread.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/ThreadHelper.h"

const char* const kJobWorkerThreadName = "QuarnWorker";
const char* const kPreloadThreadName = "QuarnPreload";
const char* const kGfxDeviceWorkerThreadName = "QuarnGfxDeviceWorker";

ThreadId Thread::mainThreadId = pthread_self();

Thread::Thread()
    : m_UserData(nullptr)
    , m_EntryPoint(nullptr)
    , m_Running(false)
    , m_ShouldQuit(false)
    , m_Priority(kNormalPriority)
    , m_Name(nullptr)
{
}

Thread::~Thread()
{
}

void Thread::Run(EntryPoint entry, void* userData, unsigned stackSize, int processor)
{
    m_ShouldQuit = false;
    m_EntryPoint = entry;
    m_UserData = userData;
    m_Running = true;
    m_PlatformThread.Create(this, stackSize, processor);
}

void Thread::WaitForExit(bool signalQuit)
{
    if (m_Running && signalQuit)
        m_ShouldQuit = true;
    m_PlatformThread.Join(this);
    m_Running = false;
}

void Thread::SetPriority(ThreadPriority priority)
{
    if (m_Priority == priority)
        return;
    m_Priority = priority;
    if (m_Running)
        m_PlatformThread.UpdatePriority(this);
}

void Thread::Sleep(double seconds)
{
    ThreadHelper::Sleep(seconds);
}

ThreadId Thread::GetCurrentThreadID()
{
    return PlatformThread::GetCurrentThreadID();
}

bool Thread::EqualsCurrentThreadID(ThreadId id)
{
    return pthread_equal(id, pthread_self()) != 0;
}

bool Thread::CurrentThreadIsMainThread()
{
    return EqualsCurrentThreadID(mainThreadId);
}

void* Thread::RunThreadWrapper(void* arg)
{
    Thread* thread = static_cast<Thread*>(arg);
    MemoryManagerThreadInitialize(0);
    thread->m_PlatformThread.Enter(thread);
    ThreadHelper::SetThreadName(thread);

    void* result = thread->m_EntryPoint(thread->m_UserData);

    thread->m_Running.store(false, std::memory_order_seq_cst);
    MemoryManagerThreadCleanup();
    thread->m_PlatformThread.Exit(thread, result);
    return result;
}
