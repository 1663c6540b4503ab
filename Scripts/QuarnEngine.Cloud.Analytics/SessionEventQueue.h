// QuarnEngine.Cloud.Analytics.ConcurrentQueue<T>, ISessionEventQueue, SessionEventQueue (with its
// ConcurrentSessionQueue) and the queue factory: a FIFO of event data strings, oldest first, each
// operation under the queue's own re-entrant lock, written to and read back from a file store item as
// lines. Lines read back are stored data: each must be one JSON object after its optional flag
// prefix; other lines are dropped with a warning, and an item with no such line does not restore.
#pragma once

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Monitor.h"
#include "Platform/Oxbind/Queue.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/FileStore.h"

namespace QuarnEngine::Cloud::Analytics
{
Oxbind::TypeInfo* ConcurrentQueueDefinition();

template <class T>
class ConcurrentQueue : public System::Object
{
public:
    using Super = System::Object;
    using Super::Super;
    using Element = Oxbind::ElementOf<T>;

    static Oxbind::TypeInfo* StaticClass();
    static void Bind(Oxbind::ClassBuilder<ConcurrentQueue>& c)
    {
        c.Field("m_SyncLock", &ConcurrentQueue::m_SyncLock, Oxbind::Access::Protected);
        c.Field("m_Queue", &ConcurrentQueue::m_Queue, Oxbind::Access::Protected);
        c.Property("Count", &ConcurrentQueue::get_Count);
        c.Method("Enqueue", &ConcurrentQueue::Enqueue);
        c.Method("Dequeue", &ConcurrentQueue::Dequeue);
        c.Method("Peek", &ConcurrentQueue::Peek);
        c.Method("Clear", &ConcurrentQueue::Clear);
        c.Method("CopyToArray", &ConcurrentQueue::CopyToArray);
    }
    static constexpr bool OxbindDeclaresFinalize() { return false; }

    ConcurrentQueue() : m_SyncLock(Oxbind::New<System::Object>()), m_Queue(Oxbind::New<Oxbind::Queue<T>>()) {}

    int32_t get_Count()
    {
        Oxbind::Lock held(m_SyncLock);
        return m_Queue->get_Count();
    }
    Element Peek()
    {
        Oxbind::Lock held(m_SyncLock);
        return m_Queue->Peek();
    }
    void Enqueue(Element obj)
    {
        Oxbind::Lock held(m_SyncLock);
        m_Queue->Enqueue(obj);
    }
    Element Dequeue()
    {
        Oxbind::Lock held(m_SyncLock);
        return m_Queue->Dequeue();
    }
    void Clear()
    {
        Oxbind::Lock held(m_SyncLock);
        m_Queue->Clear();
    }
    Oxbind::Ref<Oxbind::Array<T>> CopyToArray()
    {
        Oxbind::Lock held(m_SyncLock);
        return m_Queue->ToArray();
    }
    static Oxbind::Ref<ConcurrentQueue> InitFromArray(Oxbind::Ref<Oxbind::Array<T>> initValues)
    {
        Oxbind::Ref<ConcurrentQueue> queue = Oxbind::New<ConcurrentQueue>();
        if (initValues != nullptr)
            for (int32_t i = 0; i < initValues->get_Length(); ++i)
                queue->m_Queue->Enqueue((*initValues)[i]);
        return queue;
    }

protected:
    Oxbind::Ref<System::Object> m_SyncLock;
    Oxbind::Ref<Oxbind::Queue<T>> m_Queue;
};

template <class T>
Oxbind::TypeInfo* ConcurrentQueue<T>::StaticClass()
{
    static Oxbind::TypeInfo* const s_Class =
        Oxbind::Internal::DeclareGenericTemplate<ConcurrentQueue>(ConcurrentQueueDefinition(), {Oxbind::ClassOf<T>::Get()});
    return s_Class;
}

class ISessionEventQueue : public Oxbind::Interface
{
    OXBIND_INTERFACE(ISessionEventQueue)
public:
    virtual void QueueEvent(Ref<System::String> eventData) = 0;
    virtual void SaveToFile(Ref<IFileStore> fileStore, Ref<System::String> name) = 0;
    virtual bool RestoreFromFile(Ref<IFileStore> fileStore, Ref<System::String> name) = 0;
    virtual void PurgeQueue() = 0;
    virtual void PurgeItems(int32_t numbOfItems) = 0;
    // A copy of the oldest elements; null when none is queued or the count is below 1.
    virtual Ref<Array<System::String>> GetItems(int32_t numbOfItems) = 0;
    virtual int32_t get_Count() = 0;
};

class SessionEventQueue : public System::Object, public ISessionEventQueue
{
    OXBIND_CLASS(SessionEventQueue, System::Object)
public:
    class ConcurrentSessionQueue final : public ConcurrentQueue<System::String>
    {
        OXBIND_CLASS(ConcurrentSessionQueue, ConcurrentQueue<System::String>)
    public:
        ConcurrentSessionQueue() = default;
        Ref<Array<System::String>> GetItems(int32_t numbOfItems);
        void ClearItems(int32_t numbOfItems);
        void SaveToFile(Ref<IFileStore> fileStore, Ref<System::String> name);
        bool RestoreFromFile(Ref<IFileStore> fileStore, Ref<System::String> name);
    };

    SessionEventQueue();

    void QueueEvent(Ref<System::String> eventData) override;
    void SaveToFile(Ref<IFileStore> fileStore, Ref<System::String> name) override;
    bool RestoreFromFile(Ref<IFileStore> fileStore, Ref<System::String> name) override;
    void PurgeQueue() override;
    void PurgeItems(int32_t numbOfItems) override;
    Ref<Array<System::String>> GetItems(int32_t numbOfItems) override;
    int32_t get_Count() override;

    // Whether a stored line is an event: one JSON object, after a "<0x..>" flag prefix if it has one.
    static bool IsEventLine(Ref<System::String> line);

private:
    Ref<ConcurrentSessionQueue> m_EventQueue;
};

class ISessionEventQueueFactory : public Oxbind::Interface
{
    OXBIND_INTERFACE(ISessionEventQueueFactory)
public:
    virtual Ref<ISessionEventQueue> CreateSessionEventQueue() = 0;
};

class SessionEventQueueFactory final : public System::Object, public ISessionEventQueueFactory
{
    OXBIND_CLASS(SessionEventQueueFactory, System::Object)
public:
    Ref<ISessionEventQueue> CreateSessionEventQueue() override;
};
} // namespace QuarnEngine::Cloud::Analytics
