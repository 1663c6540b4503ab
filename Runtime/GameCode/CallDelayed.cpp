#include "Runtime/GameCode/CallDelayed.h"

#include <cmath>
#include <cstdint>
#include <set>
#include <utility>

#include "Runtime/Allocator/NodePoolAllocator.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

IMPLEMENT_CLASS(DelayedCallManager)

namespace
{
// Ascending due time. A due time that is not a number sorts after every number, so the order stays
// strict even then and every pass stops before it; equal times keep insertion order (multiset).
struct CompareTime
{
    static bool Earlier(float lhs, float rhs)
    {
        if (std::isnan(rhs))
            return !std::isnan(lhs);
        return lhs < rhs;
    }
    bool operator()(const DelayedCallManager::Callback& lhs, const DelayedCallManager::Callback& rhs) const
    {
        return Earlier(lhs.time, rhs.time);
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

// The context's address never changes: read the managers without a call.
const ManagerContext* const gManagerContext = &GetManagerContext();

// The mode of CallDelayedNextFrame.
const int kNextFrameStepMode = kDelayedCallAfterUpdate | kDelayedCallNextFrame;

DelayedCall* gStepCall = nullptr;
CleanupUserData* gStepCleanup = nullptr;
DelayedStep* gStep = nullptr;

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

// The calls due at once, in adding order, in a ring that grows by doubling. Positions only grow,
// so a walk position stays valid across additions and growth. An erased entry stays in place,
// marked dead, until the front passes it: erasing never moves another entry.
class DueNowQueue
{
public:
    typedef unsigned long long Position;

    DueNowQueue() : m_Ring(kMemManager), m_Head(0), m_Tail(0), m_Live(0), m_LastTime(0.0F) {}

    Position Head() const { return m_Head; }
    Position Tail() const { return m_Tail; }
    size_t size() const { return m_Live; }
    bool empty() const { return m_Live == 0; }
    size_t Capacity() const { return m_Ring.size(); }
    bool Full() const { return m_Tail - m_Head == m_Ring.size(); }

    DelayedCallManager::Callback& At(Position p) { return m_Ring[size_t(p) & (m_Ring.size() - 1)]; }
    const DelayedCallManager::Callback& At(Position p) const { return m_Ring[size_t(p) & (m_Ring.size() - 1)]; }
    // The first live entry at or after `p` (positions before the front are gone), or the tail.
    Position FirstLiveFrom(Position p) const
    {
        // The front is live (or the tail).
        if (p <= m_Head)
            return m_Head;
        while (p < m_Tail && IsDead(At(p)))
            ++p;
        return p;
    }
    bool IsLive(Position p) const { return !IsDead(At(p)); }
    // The due time of the last entry added, erased or not (no live entry is due later); the queue
    // is not empty.
    float LastTime() const { return m_LastTime; }

    // A new last entry due at `time`, for the caller to fill in full (its sequence last).
    DelayedCallManager::Callback& Append(float time)
    {
        if (Full())
            Grow();
        ++m_Live;
        m_LastTime = time;
        // The slots ahead were last used a ring's length ago: fetched for writing before the stores
        // reach them, they do not hold the stores behind them up.
        __builtin_prefetch(&At(m_Tail + kWriteAhead), 1);
        return At(m_Tail++);
    }
    void Erase(Position p) { Erase(p, At(p)); }
    // The same where the caller holds the entry at `p`.
    void Erase(Position p, DelayedCallManager::Callback& entry)
    {
        // The front moves on first: its walk reads the ring before the stores below.
        if (p == m_Head)
            m_Head = FirstLiveFrom(p + 1);
        entry.sequence = kDeadSequence;
        --m_Live;
    }
    // An empty queue continues at `p`: positions never go back, so a pass's saved positions
    // never name entries added after a clear.
    void ContinueAt(Position p)
    {
        m_Head = p;
        m_Tail = p;
    }
    void swap(DueNowQueue& other) noexcept
    {
        m_Ring.swap(other.m_Ring);
        std::swap(m_Head, other.m_Head);
        std::swap(m_Tail, other.m_Tail);
        std::swap(m_Live, other.m_Live);
        std::swap(m_LastTime, other.m_LastTime);
    }

    static bool IsDead(const DelayedCallManager::Callback& callback) { return callback.sequence == kDeadSequence; }

private:
    // Sequences start at 1.
    static const unsigned long long kDeadSequence = 0;
    // Entries (one line each) between the slot written and the one fetched for writing.
    enum { kWriteAhead = 16 };

    [[gnu::noinline]] void Grow()
    {
        Ring larger(kMemManager);
        larger.resize_uninitialized(m_Ring.empty() ? 64 : m_Ring.size() * 2);
        for (Position p = m_Head; p < m_Tail; ++p)
            larger[size_t(p) & (larger.size() - 1)] = At(p);
        m_Ring.swap(larger);
    }

    // Line-aligned, so an entry's reads take one line.
    typedef dynamic_array<DelayedCallManager::Callback, 64> Ring;
    Ring m_Ring; // size a power of two (or 0)
    Position m_Head; // a live entry unless the queue is empty
    Position m_Tail;
    size_t m_Live;
    // The due time of the entry at m_Tail - 1, kept here so adding reads no entry.
    float m_LastTime;
};

// Most calls are due at once (coroutines resuming next frame, Invoke with no delay): they go to a
// plain queue, already in order since the clock only moves forward; the others go to the ordered
// tree. Walks merge the two by due time and adding order, which is the order one tree would have.
struct DelayedCallManager::CallList
{
    typedef std::multiset<Callback, CompareTime, NodePoolAllocator<Callback> > Container;
    typedef DueNowQueue::Position Position;

    Container calls;
    DueNowQueue dueNow;
    // The entries the running pass visits next; kept valid when entries are erased during callbacks
    // (the queue's skips dead entries when read).
    Container::iterator next;
    Position nextDueNow;

    // The call run last: its object, found for `runningID` when the id table had had
    // `runningErasures` erasures. A call added for that id keeps the object (Callback::target),
    // which spares the look-up of every coroutine step and repeating call.
    Object* runningTarget;
    int runningID;
    uint64_t runningErasures;
    // Kept objects are trusted only in calls added at or after `firstTrusted`: once the id table
    // has changed, every call added so far looks its object up again.
    uint64_t seenErasures;
    unsigned long long firstTrusted;

    CallList()
        : next(calls.end()), nextDueNow(0), runningTarget(nullptr), runningID(0), runningErasures(0),
          seenErasures(Object::GetIDTableErasures()), firstTrusted(0)
    {
    }

    bool Trusts(const Callback& callback) const { return callback.target != nullptr && callback.sequence >= firstTrusted; }
    // What a look-up of the call's object returns now; `lastSequence` is the last sequence handed out.
    Object* Resolve(const Callback& callback, const unsigned long long& lastSequence)
    {
        const uint64_t erasures = Object::GetIDTableErasures();
        if (erasures != seenErasures) [[unlikely]]
        {
            seenErasures = erasures;
            firstTrusted = lastSequence + 1;
        }
        return Trusts(callback) ? callback.target : Object::IDToPointerNoThreadCheck(callback.object.GetInstanceID());
    }
    // Runs a call whose object was just resolved. The running call is not restored afterwards: the
    // object stays what a look-up of its id returns for as long as the erasure count is unchanged,
    // and after a nested pass the outer call's additions merely look their object up again.
    void Run(DelayedCall* call, Object* target, int instanceID, void* userData)
    {
        MarkRunning(target, instanceID);
        call(target, userData);
    }
    void MarkRunning(Object* target, int instanceID)
    {
        runningTarget = target;
        runningID = instanceID;
        runningErasures = seenErasures;
    }
    // The last run call's object when `instanceID` is its id and the table has not changed since
    // (null before any call has run).
    Object* RunningTargetFor(int instanceID) const
    {
        if (instanceID != runningID || Object::GetIDTableErasures() != runningErasures)
            return nullptr;
        return runningTarget;
    }

    // What decides whether a pass runs a call.
    struct Pass
    {
        float now;
        int frame;
        int timeStamp;
        int modeMask;

        bool Runs(const Callback& entry) const
        {
            return IsDue(entry.time, now) && (entry.mode & modeMask) != 0 && entry.timeStamp != timeStamp && entry.frame <= frame;
        }
    };
    // The common calls, queued ones running once, while no call of the tree is due (a due queue call
    // runs before any of them then): Update's general walk without the merge. Returns at the first
    // entry of another kind, which the general walk takes next.
    [[gnu::always_inline]] inline void RunQueued(Container::iterator& tree, Position& queue, Position addedDuringPass,
                                                 const Pass& pass, const unsigned long long& lastSequence);

    // Adds a call that is not due at once (or would break the queue's order) to the tree.
    [[gnu::noinline]] void AddTimed(const Callback& callback) { calls.insert(callback); }

    void Erase(Container::iterator i)
    {
        if (i == next)
            ++next;
        calls.erase(i);
    }
    void Erase(Position p) { dueNow.Erase(p); }
    // Adds to the tree while a pass runs: the pass reaches the entry when it sorts after the pass's
    // next entry, as in one ordered list.
    void InsertDuringPass(const Callback& callback)
    {
        Container::iterator added = calls.insert(callback);
        const Position queueNext = dueNow.FirstLiveFrom(nextDueNow);
        const bool queueFirst = QueueFirst(next, queueNext);
        if (!queueFirst && next == calls.end())
            return;
        const Callback& passNext = queueFirst ? dueNow.At(queueNext) : *next;
        if (RunsBefore(passNext, callback) && (next == calls.end() || RunsBefore(callback, *next)))
            next = added;
    }
    // Of the two heads, whether the queue's runs first (`queue` is a live entry or the tail).
    bool QueueFirst(Container::iterator tree, Position queue) const
    {
        if (queue == dueNow.Tail())
            return false;
        return tree == calls.end() || RunsBefore(dueNow.At(queue), *tree);
    }
    // Visits every entry in run order; an entry is erased when `visit` returns true.
    template<class Visit>
    void ForEachInOrder(Visit visit)
    {
        Container::iterator tree = calls.begin();
        Position queue = dueNow.FirstLiveFrom(dueNow.Head());
        while (tree != calls.end() || queue != dueNow.Tail())
        {
            if (QueueFirst(tree, queue))
            {
                if (visit(dueNow.At(queue)))
                    Erase(queue);
                queue = dueNow.FirstLiveFrom(queue + 1);
            }
            else
            {
                Container::iterator current = tree++;
                if (visit(*current))
                    Erase(current);
            }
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

// Adds a call. With `kAny` false, only a call due at once that joins the queue without growing it
// is added, and false returned without a change for any other: that path makes no call, so it
// needs no stack frame.
template<bool kAny>
[[gnu::always_inline]] inline bool AddCall(DelayedCall* func, PPtr<Object> o, float time, void* userData, float repeatRate,
                                           CleanupUserData* cleanup, int mode)
{
    Object* const* managers = gManagerContext->m_Managers;
    const TimeManager& clock = *static_cast<const TimeManager*>(managers[kTimeManager]);
    DelayedCallManager& manager = *static_cast<DelayedCallManager*>(managers[kDelayedCallManager]);
    DelayedCallManager::CallList& list = *manager.m_Calls;

    // A delay of exactly 0 makes the call due at once, in the next pass that accepts its mode.
    const double now = clock.GetCurTime();
    const float dueTime = float(now + double(time == 0.0F ? -1.0F : time));
    // A call due at once joins the plain queue when that keeps the queue in order (a clock set back
    // could make a later call due earlier), written in place: a copy of a record just filled field
    // by field would wait on those stores. The others go to the tree. (A due time that is due is a
    // number, so `>=` is !CompareTime::Earlier here.)
    const bool queued = IsDue(dueTime, float(now)) && (list.dueNow.empty() || dueTime >= list.dueNow.LastTime());
    if (!kAny && (!queued || list.dueNow.Full()))
        return false;
    DelayedCallManager::Callback timed;
    DelayedCallManager::Callback& callback = queued ? list.dueNow.Append(dueTime) : timed;
    // Each field is stored as soon as it is known, which keeps few values alive at once.
    callback.time = dueTime;
    callback.repeatRate = repeatRate;
    callback.mode = mode;
    callback.userData = userData;
    callback.call = func;
    callback.cleanup = cleanup;
    callback.object = o;
    callback.frame = (mode & kDelayedCallNextFrame) != 0 ? clock.GetFrameCount() + 1 : -1;
    callback.timeStamp = manager.m_TimeStamp;
    callback.target = list.RunningTargetFor(o.GetInstanceID());
    callback.sequence = ++manager.m_Sequence;
    if (!queued)
        list.AddTimed(timed);
    return true;
}

[[gnu::noinline]] static void AddAnyCall(DelayedCall* func, PPtr<Object> o, float time, void* userData, float repeatRate,
                                         CleanupUserData* cleanup, int mode)
{
    AddCall<true>(func, o, time, userData, repeatRate, cleanup, mode);
}

void CallDelayed(DelayedCall* func, PPtr<Object> o, float time, void* userData, float repeatRate, CleanupUserData* cleanup, int mode)
{
    if (!AddCall<false>(func, o, time, userData, repeatRate, cleanup, mode))
        AddAnyCall(func, o, time, userData, repeatRate, cleanup, mode);
}

void CallDelayedNextFrame(DelayedCall* func, PPtr<Object> o, void* userData, CleanupUserData* cleanup)
{
    const int mode = kNextFrameStepMode;
    if (!AddCall<false>(func, o, 0.0F, userData, 0.0F, cleanup, mode))
        AddAnyCall(func, o, 0.0F, userData, 0.0F, cleanup, mode);
}

void SetDelayedCallStep(DelayedCall* func, CleanupUserData* cleanup, DelayedStep* step)
{
    gStepCall = func;
    gStepCleanup = cleanup;
    gStep = step;
}

void DelayedCallManager::CallList::RunQueued(Container::iterator& tree, Position& queue, Position addedDuringPass, const Pass& pass,
                                             const unsigned long long& lastSequence)
{
    while (queue < addedDuringPass && (tree == calls.end() || !IsDue(tree->time, pass.now)))
    {
        Callback& entry = dueNow.At(queue);
        if (!pass.Runs(entry) || entry.Repeats())
            return;
        Object* target = Resolve(entry, lastSequence);
        if (target == nullptr)
            return;
        DelayedCall* const call = entry.call;
        void* const userData = entry.userData;
        CleanupUserData* const cleanup = entry.cleanup;
        const int instanceID = entry.object.GetInstanceID();
        next = tree;
        nextDueNow = queue + 1;
        dueNow.Erase(queue, entry);
        if (call == gStepCall && cleanup == gStepCleanup && userData != nullptr)
        {
            MarkRunning(target, instanceID);
            // The step's last act is asking to be added again: added here, as it would have added it.
            if (gStep(target, userData))
            {
                if (!AddCall<false>(call, PPtr<Object>(instanceID), 0.0F, userData, 0.0F, cleanup, kNextFrameStepMode))
                    AddAnyCall(call, PPtr<Object>(instanceID), 0.0F, userData, 0.0F, cleanup, kNextFrameStepMode);
            }
            else
                cleanup(userData);
        }
        else
        {
            Run(call, target, instanceID, userData);
            if (cleanup != nullptr && userData != nullptr)
                cleanup(userData);
        }
        tree = next;
        queue = dueNow.FirstLiveFrom(nextDueNow);
    }
}

static void DelayedDestroyCallback(Object* o, void*)
{
    DestroyObjectHighLevel(o, false);
}

void DestroyObjectDelayed(Object* o, float time)
{
    CallDelayed(&DelayedDestroyCallback, PPtr<Object>(o), time, nullptr, 0.0F, nullptr, kDelayedCallFixedStep | kDelayedCallAfterUpdate);
}

void DelayedCallManager::Update(int modeMask)
{
    TimeManager& clock = GetTimeManager();
    const float now = float(clock.GetCurTime());
    const int frame = clock.GetFrameCount();
    const int timeStamp = ++m_TimeStamp;
    const CallList::Pass pass = {now, frame, timeStamp, modeMask};

    CallList& list = *m_Calls;
    DueNowQueue& dueNow = list.dueNow;
    // Queue entries from here on are added during this pass, so this pass skips them all.
    const CallList::Position addedDuringPass = dueNow.Tail();
    CallList::Container::iterator tree = list.calls.begin();
    CallList::Position queue = dueNow.FirstLiveFrom(dueNow.Head());
    for (;;)
    {
        list.RunQueued(tree, queue, addedDuringPass, pass, m_Sequence);
        bool fromQueue = true;
        if (tree != list.calls.end())
            fromQueue = list.QueueFirst(tree, queue);
        else if (queue >= addedDuringPass)
            break;
        const Callback& entry = fromQueue ? dueNow.At(queue) : *tree;
        if (!IsDue(entry.time, now))
            break;
        list.next = tree;
        list.nextDueNow = queue;
        if (fromQueue)
            ++list.nextDueNow;
        else
            ++list.next;
        auto eraseEntry = [&] {
            if (fromQueue)
                list.Erase(queue);
            else
                list.Erase(tree);
        };
        if ((entry.mode & modeMask) == 0 || entry.timeStamp == timeStamp || entry.frame > frame)
        {
            tree = list.next;
            queue = dueNow.FirstLiveFrom(list.nextDueNow);
            continue;
        }

        Object* target = list.Resolve(entry, m_Sequence);
        if (target == nullptr)
        {
            const Callback gone = entry;
            eraseEntry();
            RunCleanup(gone);
        }
        else if (entry.Repeats())
        {
            Callback rearmed = entry;
            rearmed.time = entry.time + entry.repeatRate;
            rearmed.sequence = ++m_Sequence;
            rearmed.target = target;
            if ((entry.mode & kDelayedCallNextFrame) != 0)
                rearmed.frame = frame + 1;
            // A rate too small to move the due time would put the copy right back after the walk
            // position; it waits for the next pass instead, so that every pass ends.
            if (entry.repeatRate > 0.0F && !(rearmed.time > entry.time))
                rearmed.timeStamp = timeStamp;
            list.InsertDuringPass(rearmed);
            eraseEntry();
            list.Run(rearmed.call, target, rearmed.object.GetInstanceID(), rearmed.userData);
        }
        else
        {
            DelayedCall* const call = entry.call;
            void* const userData = entry.userData;
            CleanupUserData* const cleanup = entry.cleanup;
            const int instanceID = entry.object.GetInstanceID();
            eraseEntry();
            list.Run(call, target, instanceID, userData);
            if (cleanup != nullptr && userData != nullptr)
                cleanup(userData);
        }
        tree = list.next;
        queue = dueNow.FirstLiveFrom(list.nextDueNow);
    }
    list.next = list.calls.end();
    list.nextDueNow = dueNow.Tail();
}

template<class Matches>
void DelayedCallManager::CancelMatching(PPtr<Object> o, Matches matches)
{
    // Erase first, then run the clean-ups: a clean-up may itself add or cancel calls.
    CallList& list = *m_Calls;
    dynamic_array<Callback> cancelled(kMemTempAlloc);
    list.ForEachInOrder([&](const Callback& current) {
        if (current.object != o || !matches(current))
            return false;
        cancelled.push_back(current);
        return true;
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
    list.dueNow.ContinueAt(taken.dueNow.Tail());
    // A pass running now stops after the current callback.
    list.next = list.calls.end();
    list.nextDueNow = list.dueNow.Tail();
    taken.ForEachInOrder([](const Callback& callback) {
        RunCleanup(callback);
        return false;
    });
}

size_t DelayedCallManager::GetCallCount() const
{
    return m_Calls->calls.size() + m_Calls->dueNow.size();
}
