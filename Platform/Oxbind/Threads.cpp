// Threads attached to the run time: registered with the collector (so their stacks are scanned
// and they stop for collections) and given a System.Threading.Thread record.
#include <atomic>
#include <thread>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Internal/Gc.h"
#include "Platform/Oxbind/Internal/Runtime.h"

namespace Oxbind::Internal
{
namespace
{
std::thread::id g_MainThread;
std::atomic<int32_t> g_NextThreadId{1};
// A plain pointer, paired with the Normal handle that MakeThreadRecord takes and DetachCurrent
// frees.
thread_local System::Threading::Thread* t_Thread = nullptr;

// Undoes oxbind_thread_attach for the calling thread. The main thread is left alone:
// AttachMainThread never called GC_register_my_thread for it.
void DetachCurrent()
{
    System::Threading::Thread* thread = t_Thread;
    if (thread == nullptr || IsMainThread())
        return;
    // The handle is read out of the record, so this comes first. Unregistering comes last, so the
    // collector still knows the thread while the record is in use.
    FreeHandle(ObjectAccess::ThreadHandle(thread));
    t_Thread = nullptr;
    SetCurrentStackBase(nullptr);
    GC_unregister_my_thread();
}

// Detaches a thread that ends while attached, so the collector never waits for a dead thread.
struct DetachAtExit
{
    // After an explicit detach `t_Thread` is null, so this does nothing a second time.
    ~DetachAtExit() { DetachCurrent(); }
};
thread_local DetachAtExit t_DetachAtExit;

System::Threading::Thread* MakeThreadRecord()
{
    Ref<System::Threading::Thread> thread = New<System::Threading::Thread>();
    // fetch_add returns the value before the addition: the first record gets 1, the next 2. Ids
    // are not handed out again, so a thread that detaches and attaches once more has a new one.
    ObjectAccess::SetThread(thread.Get(), g_NextThreadId.fetch_add(1), NewHandle(thread.GetObject(), HandleType::Normal));
    return thread.Get();
}
} // namespace

bool IsMainThread()
{
    return std::this_thread::get_id() == g_MainThread;
}

// Must run on the main thread itself, since it records the caller's id for IsMainThread.
void AttachMainThread()
{
    g_MainThread = std::this_thread::get_id();
    GC_stack_base base;
    GC_get_stack_base(&base);
    SetCurrentStackBase(base.mem_base);
    t_Thread = MakeThreadRecord();
}
} // namespace Oxbind::Internal

using namespace Oxbind;
using namespace Oxbind::Internal;

OxbindThread* oxbind_thread_attach(OxbindDomain*)
{
    // Attaching twice gives the same record and does not register the thread again.
    if (t_Thread != nullptr)
        return t_Thread;
    if (!IsRuntimeInitialized())
        FatalError("oxbind_thread_attach called before oxbind_init");
    GC_stack_base base;
    if (GC_get_stack_base(&base) != GC_SUCCESS)
        FatalError("oxbind_thread_attach: the stack of the calling thread cannot be found");
    // Registration precedes MakeThreadRecord because that allocates collected memory, and the
    // collector must already be able to scan this stack.
    GC_register_my_thread(&base);
    SetCurrentStackBase(base.mem_base);
    (void)&t_DetachAtExit; // constructs the exit guard of this thread
    t_Thread = MakeThreadRecord();
    return t_Thread;
}

void oxbind_thread_detach(OxbindThread* thread)
{
    // Detaching works on thread-local state, so only the caller's own record is accepted; null or
    // another thread's record is ignored.
    if (thread != nullptr && thread == t_Thread)
        DetachCurrent();
}

OxbindThread* oxbind_thread_current()
{
    return t_Thread;
}

OXBIND_DEFINE_CLASS(System::Threading, Thread)

void System::Threading::Thread::Bind(ClassBuilder<Thread>& c)
{
    c.Sealed();
    c.Field("m_Name", &Thread::m_Name, Access::Private);
    c.Field("m_ManagedThreadId", &Thread::m_ManagedThreadId, Access::Private);
    c.Property("CurrentThread", &Thread::get_CurrentThread);
    c.Property("ManagedThreadId", &Thread::get_ManagedThreadId);
    c.Property("Name", &Thread::get_Name, &Thread::set_Name);
}

Ref<System::Threading::Thread> System::Threading::Thread::get_CurrentThread()
{
    return t_Thread;
}
