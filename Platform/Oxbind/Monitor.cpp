/*
 * Gives each script object a re-entrant lock, created the first time a thread enters, exits or
 * queries it. Calls go through Checked, which rejects null, to RecordOf, which finds the record in
 * the object's monitor word or installs a new one with a compare-and-swap. The record pairs a
 * mutex with the owner's thread id and a depth count; the count is touched only by the thread that
 * holds the mutex. Enter and Exit must therefore balance on the same thread.
 */
#include "Platform/Oxbind/Monitor.h"

#include <atomic>
#include <mutex>
#include <new>
#include <thread>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Internal/Gc.h"
#include "Platform/Oxbind/Internal/Runtime.h"

using namespace Oxbind;
using Oxbind::Internal::ObjectAccess;

OXBIND_EXCEPTION_DEFINITION(System::Threading, SynchronizationLockException,
                            "Object synchronization method was called from an unsynchronized block of code.")

OXBIND_DEFINE_CLASS(System::Threading, Monitor)

void System::Threading::Monitor::Bind(ClassBuilder<Monitor>& c)
{
    c.Sealed();
    c.Method("Enter", &Monitor::Enter);
    c.Method("Exit", &Monitor::Exit);
    c.Method("IsEntered", &Monitor::IsEntered);
}

namespace
{
struct MonitorRecord
{
    std::mutex mutex;
    std::atomic<std::thread::id> owner{};
    // How many times the owner has entered; the mutex is released when it returns to 0.
    int32_t recursion = 0;
};
static_assert(std::is_trivially_destructible_v<std::mutex>, "the record lives in the collected heap without a destructor");

// The record of `object`, made on first use. It holds no references, so it is pointer-free memory
// kept alive by the object's monitor word; an object the collector does not scan (a string, an array
// of numbers) cannot keep it so, and its record is never collected.
MonitorRecord* RecordOf(System::Object* object)
{
    std::atomic_ref<void*> word(ObjectAccess::Monitor(object));
    if (void* existing = word.load(std::memory_order_acquire))
        return static_cast<MonitorRecord*>(existing);
    size_t size = 0;
    const bool scanned = GC_get_kind_and_size(GC_base(object), &size) != 0 /* the pointer-free kind */;
    void* memory = scanned ? GC_MALLOC_ATOMIC(sizeof(MonitorRecord)) : GC_MALLOC_ATOMIC_UNCOLLECTABLE(sizeof(MonitorRecord));
    if (memory == nullptr)
        throw std::bad_alloc();
    auto* record = new (memory) MonitorRecord();
    void* expected = nullptr;
    if (word.compare_exchange_strong(expected, record, std::memory_order_acq_rel))
        return record;
    // Another thread installed its record first. An uncollectable block must be freed by hand; a
    // collected one is simply dropped.
    if (!scanned)
        GC_FREE(memory);
    return static_cast<MonitorRecord*>(expected);
}

MonitorRecord* Checked(const Ref<System::Object>& obj)
{
    if (obj == nullptr)
        ThrowNew<System::ArgumentNullException>("obj");
    return RecordOf(obj.Get());
}
} // namespace

void System::Threading::Monitor::Enter(Ref<Object> obj)
{
    MonitorRecord* record = Checked(obj);
    const std::thread::id self = std::this_thread::get_id();
    // Relaxed order is enough: only this thread ever stores its own id, so a stale value can't
    // match by mistake.
    if (record->owner.load(std::memory_order_relaxed) == self)
    {
        ++record->recursion;
        return;
    }
    // The uncontended case skips the switch to the blocking state; a real wait makes it, so that a
    // collection need not wait for this thread.
    if (!record->mutex.try_lock())
        GC_do_blocking(
            [](void* data) -> void* {
                static_cast<MonitorRecord*>(data)->mutex.lock();
                return nullptr;
            },
            record);
    record->owner.store(self, std::memory_order_relaxed);
    record->recursion = 1;
}

void System::Threading::Monitor::Exit(Ref<Object> obj)
{
    MonitorRecord* record = Checked(obj);
    if (record->owner.load(std::memory_order_relaxed) != std::this_thread::get_id())
        ThrowNew<SynchronizationLockException>();
    if (--record->recursion > 0)
        return;
    // Cleared before the unlock, since afterwards the next holder may already have stored its id
    // and this would wipe it.
    record->owner.store(std::thread::id(), std::memory_order_relaxed);
    record->mutex.unlock();
}

bool System::Threading::Monitor::IsEntered(Ref<Object> obj)
{
    return Checked(obj)->owner.load(std::memory_order_relaxed) == std::this_thread::get_id();
}
