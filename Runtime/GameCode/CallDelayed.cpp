#include "Runtime/GameCode/CallDelayed.h"

#include <cmath>
#include <set>

#include "Runtime/Allocator/MemoryPool.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/dynamic_array.h"

IMPLEMENT_CLASS(DelayedCallManager)

namespace
{
// The list's nodes come from one fixed-size pool that lives until run-time clean-up, so adding and
// removing calls never reaches the general heap.
MemoryPool* gNodePool = nullptr;

void ForgetNodePool()
{
    // The pool itself is destroyed with the other static pools.
    gNodePool = nullptr;
}

RegisterRuntimeInitializeAndCleanup gNodePoolCleanup(nullptr, ForgetNodePool, 0);

enum { kNodePoolBubbleSize = 32 * 1024 };

template<class T>
class NodeAllocator
{
public:
    typedef T value_type;
    template<class U> struct rebind { typedef NodeAllocator<U> other; };

    NodeAllocator() noexcept {}
    template<class U> NodeAllocator(const NodeAllocator<U>&) noexcept {}

    T* allocate(size_t count)
    {
        if (UsesPool(count))
            return static_cast<T*>(gNodePool->Allocate());
        return static_cast<T*>(malloc_internal(count * sizeof(T), alignof(T), kMemPoolAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    }
    void deallocate(T* p, size_t count) noexcept
    {
        if (UsesPool(count))
            gNodePool->Deallocate(p);
        else
            free_alloc_internal(p, kMemPoolAlloc);
    }

    template<class U> bool operator==(const NodeAllocator<U>&) const noexcept { return true; }
    template<class U> bool operator!=(const NodeAllocator<U>&) const noexcept { return false; }

private:
    // The pool is made for the first single element asked for: the set's node.
    static bool UsesPool(size_t count)
    {
        if (count != 1)
            return false;
        if (gNodePool == nullptr)
        {
            gNodePool = QUARN_NEW(MemoryPool, kMemPoolAlloc)(true, "mempoolalloc", int(sizeof(T)), kNodePoolBubbleSize, kMemPoolAlloc);
            MemoryPool::RegisterStaticMemoryPool(gNodePool);
        }
        return sizeof(T) <= size_t(gNodePool->GetAllocSize()) && alignof(T) <= alignof(std::max_align_t);
    }
};

// Ascending due time. A due time that is not a number sorts after every number, so the order stays
// strict even then and every pass stops before it; equal times keep insertion order (multiset).
struct CompareTime
{
    bool operator()(const DelayedCallManager::Callback& lhs, const DelayedCallManager::Callback& rhs) const
    {
        if (std::isnan(rhs.time))
            return !std::isnan(lhs.time);
        return lhs.time < rhs.time;
    }
};

bool IsDue(float dueTime, float now)
{
    // False for a due time that is not a number.
    return dueTime <= now;
}

void RunCleanup(const DelayedCallManager::Callback& callback)
{
    if (callback.cleanup != nullptr && callback.userData != nullptr)
        callback.cleanup(callback.userData);
}
}

struct DelayedCallManager::CallList
{
    typedef std::multiset<Callback, CompareTime, NodeAllocator<Callback> > Container;

    Container calls;
    // The entry the running pass visits next; kept valid when entries are erased during callbacks.
    Container::iterator next;

    CallList() : next(calls.end()) {}

    void Erase(Container::iterator i)
    {
        if (i == next)
            ++next;
        calls.erase(i);
    }
};

DelayedCallManager::DelayedCallManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Calls(QUARN_NEW(CallList, kMemManager)), m_TimeStamp(0)
{
}

DelayedCallManager::~DelayedCallManager()
{
    ClearAll();
    QUARN_DELETE(m_Calls, kMemManager);
}

DelayedCallManager& GetDelayedCallManager()
{
    return *GetDelayedCallManagerPtr();
}

DelayedCallManager* GetDelayedCallManagerPtr()
{
    return static_cast<DelayedCallManager*>(GetManagerFromContext(kDelayedCallManager));
}

void CallDelayed(DelayedCall* func, PPtr<Object> o, float time, void* userData, float repeatRate, CleanupUserData* cleanup, int mode)
{
    TimeManager& clock = GetTimeManager();
    DelayedCallManager& manager = GetDelayedCallManager();

    DelayedCallManager::Callback callback;
    // A delay of exactly 0 makes the call due at once, in the next pass that accepts its mode.
    callback.time = float(clock.GetCurTime() + double(time == 0.0F ? -1.0F : time));
    callback.frame = (mode & kDelayedCallNextFrame) != 0 ? clock.GetFrameCount() + 1 : -1;
    callback.repeatRate = repeatRate;
    callback.repeat = repeatRate != 0.0F;
    callback.userData = userData;
    callback.call = func;
    callback.cleanup = cleanup;
    callback.object = o;
    callback.mode = mode;
    callback.timeStamp = manager.m_TimeStamp;
    manager.AddCall(callback);
}

static void DelayedDestroyCallback(Object* o, void*)
{
    DestroyObjectHighLevel(o, false);
}

void DestroyObjectDelayed(Object* o, float time)
{
    CallDelayed(&DelayedDestroyCallback, PPtr<Object>(o), time, nullptr, 0.0F, nullptr, kDelayedCallFixedStep | kDelayedCallAfterUpdate);
}

void DelayedCallManager::AddCall(const Callback& callback)
{
    m_Calls->calls.insert(callback);
}

void DelayedCallManager::Update(int modeMask)
{
    TimeManager& clock = GetTimeManager();
    const float now = float(clock.GetCurTime());
    const int frame = clock.GetFrameCount();
    const int timeStamp = ++m_TimeStamp;

    CallList& list = *m_Calls;
    CallList::Container::iterator i = list.calls.begin();
    while (i != list.calls.end() && IsDue(i->time, now))
    {
        list.next = i;
        ++list.next;

        const Callback& entry = *i;
        if ((entry.mode & modeMask) == 0 || entry.timeStamp == timeStamp || entry.frame > frame)
        {
            i = list.next;
            continue;
        }

        Object* target = Object::IDToPointerNoThreadCheck(entry.object.GetInstanceID());
        if (target == nullptr)
        {
            const Callback gone = entry;
            list.Erase(i);
            RunCleanup(gone);
        }
        else if (entry.repeat)
        {
            Callback rearmed = entry;
            rearmed.time = entry.time + entry.repeatRate;
            if ((entry.mode & kDelayedCallNextFrame) != 0)
                rearmed.frame = frame + 1;
            // A rate too small to move the due time would put the copy right back after the walk
            // position; it waits for the next pass instead, so that every pass ends.
            if (entry.repeatRate > 0.0F && !(rearmed.time > entry.time))
                rearmed.timeStamp = timeStamp;
            list.calls.insert(rearmed);
            list.Erase(i);
            rearmed.call(target, rearmed.userData);
        }
        else
        {
            const Callback once = entry;
            list.Erase(i);
            once.call(target, once.userData);
            RunCleanup(once);
        }
        i = list.next;
    }
    list.next = list.calls.end();
}

template<class Matches>
void DelayedCallManager::CancelMatching(PPtr<Object> o, Matches matches)
{
    // Erase first, then run the clean-ups: a clean-up may itself add or cancel calls.
    CallList& list = *m_Calls;
    dynamic_array<Callback> cancelled(kMemTempAlloc);
    for (CallList::Container::iterator i = list.calls.begin(); i != list.calls.end();)
    {
        CallList::Container::iterator current = i++;
        if (current->object == o && matches(*current))
        {
            cancelled.push_back(*current);
            list.Erase(current);
        }
    }
    for (const Callback& callback : cancelled)
        RunCleanup(callback);
}

void DelayedCallManager::CancelCallDelayed(PPtr<Object> o, DelayedCall* callback, ShouldCancelCall* match, void* matchData)
{
    CancelMatching(o, [&](const Callback& entry) {
        return entry.call == callback && (match == nullptr || match(entry.userData, matchData));
    });
}

void DelayedCallManager::CancelCallDelayed2(PPtr<Object> o, DelayedCall* callback1, DelayedCall* callback2)
{
    CancelMatching(o, [&](const Callback& entry) { return entry.call == callback1 || entry.call == callback2; });
}

void DelayedCallManager::ClearAll()
{
    CallList& list = *m_Calls;
    CallList::Container calls;
    calls.swap(list.calls);
    // A pass running now stops after the current callback.
    list.next = list.calls.end();
    for (const Callback& callback : calls)
        RunCleanup(callback);
}

size_t DelayedCallManager::GetCallCount() const
{
    return m_Calls->calls.size();
}
