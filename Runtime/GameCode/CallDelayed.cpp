#include "Runtime/GameCode/CallDelayed.h"

#include <cmath>
#include <list>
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
// The containers' nodes come from fixed-size pools (one per node size) that live until run-time
// clean-up, so adding and removing calls never reaches the general heap.
enum { kNodePoolCount = 2 };
MemoryPool* gNodePools[kNodePoolCount] = {};

void ForgetNodePool()
{
    // The pools themselves are destroyed with the other static pools.
    for (MemoryPool*& pool : gNodePools)
        pool = nullptr;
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
        if (MemoryPool* pool = PoolFor(count))
            return static_cast<T*>(pool->Allocate());
        return static_cast<T*>(malloc_internal(count * sizeof(T), alignof(T), kMemPoolAlloc, kAllocateOptionNone, __FILE__, __LINE__));
    }
    void deallocate(T* p, size_t count) noexcept
    {
        if (MemoryPool* pool = PoolFor(count))
            pool->Deallocate(p);
        else
            free_alloc_internal(p, kMemPoolAlloc);
    }

    template<class U> bool operator==(const NodeAllocator<U>&) const noexcept { return true; }
    template<class U> bool operator!=(const NodeAllocator<U>&) const noexcept { return false; }

private:
    // Single elements (the containers' nodes) come from the pool of their size, made on first use.
    static MemoryPool* PoolFor(size_t count)
    {
        if (count != 1 || alignof(T) > alignof(std::max_align_t))
            return nullptr;
        for (MemoryPool*& pool : gNodePools)
        {
            if (pool == nullptr)
            {
                pool = QUARN_NEW(MemoryPool, kMemPoolAlloc)(true, "mempoolalloc", int(sizeof(T)), kNodePoolBubbleSize, kMemPoolAlloc);
                MemoryPool::RegisterStaticMemoryPool(pool);
            }
            if (size_t(pool->GetAllocSize()) == sizeof(T))
                return pool;
        }
        return nullptr;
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

// The container order: due time, then adding order.
bool RunsBefore(const DelayedCallManager::Callback& lhs, const DelayedCallManager::Callback& rhs)
{
    CompareTime earlier;
    if (earlier(lhs, rhs))
        return true;
    return !earlier(rhs, lhs) && lhs.sequence < rhs.sequence;
}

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

// Most calls are due at once (coroutines resuming next frame, Invoke with no delay): they go to a
// plain queue, already in order since the clock only moves forward; the others go to the ordered
// tree. Walks merge the two by due time and adding order, which is the order one tree would have.
struct DelayedCallManager::CallList
{
    typedef std::multiset<Callback, CompareTime, NodeAllocator<Callback> > Container;
    typedef std::list<Callback, NodeAllocator<Callback> > Queue;

    Container calls;
    Queue dueNow;
    // The entries the running pass visits next; kept valid when entries are erased during callbacks.
    Container::iterator next;
    Queue::iterator nextDueNow;

    CallList() : next(calls.end()), nextDueNow(dueNow.end()) {}

    void Erase(Container::iterator i)
    {
        if (i == next)
            ++next;
        calls.erase(i);
    }
    void Erase(Queue::iterator i)
    {
        if (i == nextDueNow)
            ++nextDueNow;
        dueNow.erase(i);
    }
    // Adds to the tree while a pass runs: the pass reaches the entry when it sorts after the pass's
    // next entry, as in one ordered list.
    void InsertDuringPass(const Callback& callback)
    {
        Container::iterator added = calls.insert(callback);
        const bool queueNext = QueueFirst(next, nextDueNow);
        if (!queueNext && next == calls.end())
            return;
        const Callback& passNext = queueNext ? *nextDueNow : *next;
        if (RunsBefore(passNext, callback) && (next == calls.end() || RunsBefore(callback, *next)))
            next = added;
    }
    // Of the two heads, whether the queue's runs first.
    bool QueueFirst(Container::iterator tree, Queue::iterator queue) const
    {
        if (queue == dueNow.end())
            return false;
        return tree == calls.end() || RunsBefore(*queue, *tree);
    }
    // Visits every entry in run order; `visit` may erase the entry it is given (and nothing else).
    template<class Visit>
    void ForEachInOrder(Visit visit)
    {
        Container::iterator tree = calls.begin();
        Queue::iterator queue = dueNow.begin();
        while (tree != calls.end() || queue != dueNow.end())
        {
            if (QueueFirst(tree, queue))
                visit(*this, queue++);
            else
                visit(*this, tree++);
        }
    }
};

DelayedCallManager::DelayedCallManager(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Calls(QUARN_NEW(CallList, kMemManager)), m_TimeStamp(0), m_Sequence(0)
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
    manager.AddCall(callback, IsDue(callback.time, float(clock.GetCurTime())));
}

static void DelayedDestroyCallback(Object* o, void*)
{
    DestroyObjectHighLevel(o, false);
}

void DestroyObjectDelayed(Object* o, float time)
{
    CallDelayed(&DelayedDestroyCallback, PPtr<Object>(o), time, nullptr, 0.0F, nullptr, kDelayedCallFixedStep | kDelayedCallAfterUpdate);
}

void DelayedCallManager::AddCall(Callback& callback, bool dueNow)
{
    callback.sequence = ++m_Sequence;
    CallList& list = *m_Calls;
    // A clock set back could make a later call due earlier: the queue stays ordered or is bypassed.
    if (dueNow && (list.dueNow.empty() || !CompareTime()(callback, list.dueNow.back())))
        list.dueNow.push_back(callback);
    else
        list.calls.insert(callback);
}

void DelayedCallManager::Update(int modeMask)
{
    TimeManager& clock = GetTimeManager();
    const float now = float(clock.GetCurTime());
    const int frame = clock.GetFrameCount();
    const int timeStamp = ++m_TimeStamp;

    CallList& list = *m_Calls;
    CallList::Container::iterator tree = list.calls.begin();
    CallList::Queue::iterator queue = list.dueNow.begin();
    for (;;)
    {
        const bool fromQueue = list.QueueFirst(tree, queue);
        if (fromQueue ? !IsDue(queue->time, now) : (tree == list.calls.end() || !IsDue(tree->time, now)))
            break;
        list.next = tree;
        list.nextDueNow = queue;
        if (fromQueue)
            ++list.nextDueNow;
        else
            ++list.next;
        // The queue's next call runs right after this one: start fetching its data.
        if (list.nextDueNow != list.dueNow.end())
        {
            __builtin_prefetch(list.nextDueNow->userData);
            Object::PrefetchIDToPointer(list.nextDueNow->object.GetInstanceID());
        }

        const Callback& entry = fromQueue ? *queue : *tree;
        auto eraseEntry = [&] {
            if (fromQueue)
                list.Erase(queue);
            else
                list.Erase(tree);
        };
        if ((entry.mode & modeMask) == 0 || entry.timeStamp == timeStamp || entry.frame > frame)
        {
            tree = list.next;
            queue = list.nextDueNow;
            continue;
        }

        Object* target = Object::IDToPointerNoThreadCheck(entry.object.GetInstanceID());
        if (target == nullptr)
        {
            const Callback gone = entry;
            eraseEntry();
            RunCleanup(gone);
        }
        else if (entry.repeat)
        {
            Callback rearmed = entry;
            rearmed.time = entry.time + entry.repeatRate;
            rearmed.sequence = ++m_Sequence;
            if ((entry.mode & kDelayedCallNextFrame) != 0)
                rearmed.frame = frame + 1;
            // A rate too small to move the due time would put the copy right back after the walk
            // position; it waits for the next pass instead, so that every pass ends.
            if (entry.repeatRate > 0.0F && !(rearmed.time > entry.time))
                rearmed.timeStamp = timeStamp;
            list.InsertDuringPass(rearmed);
            eraseEntry();
            rearmed.call(target, rearmed.userData);
        }
        else
        {
            const Callback once = entry;
            eraseEntry();
            once.call(target, once.userData);
            RunCleanup(once);
        }
        tree = list.next;
        queue = list.nextDueNow;
    }
    list.next = list.calls.end();
    list.nextDueNow = list.dueNow.end();
}

template<class Matches>
void DelayedCallManager::CancelMatching(PPtr<Object> o, Matches matches)
{
    // Erase first, then run the clean-ups: a clean-up may itself add or cancel calls.
    CallList& list = *m_Calls;
    dynamic_array<Callback> cancelled(kMemTempAlloc);
    list.ForEachInOrder([&](CallList& calls, auto current) {
        if (current->object == o && matches(*current))
        {
            cancelled.push_back(*current);
            calls.Erase(current);
        }
    });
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
    CallList taken;
    taken.calls.swap(list.calls);
    taken.dueNow.swap(list.dueNow);
    // A pass running now stops after the current callback.
    list.next = list.calls.end();
    list.nextDueNow = list.dueNow.end();
    taken.ForEachInOrder([](CallList&, auto callback) { RunCleanup(*callback); });
}

size_t DelayedCallManager::GetCallCount() const
{
    return m_Calls->calls.size() + m_Calls->dueNow.size();
}
