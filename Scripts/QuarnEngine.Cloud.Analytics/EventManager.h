// QuarnEngine.Cloud.Analytics.IDataProducer, IEventManager and EventManager: every event not yet
// accepted by the service, the running session's in memory and earlier ones in the archive, and the
// upload batches taken from them, archived sessions first (oldest first) and the running session when
// none is left. The running session's own archive is never a source while that session holds its
// events. An acknowledgement removes exactly the events of its batch, from the queue it was taken
// from, and what is left of a source that has an archive is written back at once. Main thread only.
#pragma once

#include "Scripts/QuarnEngine.Cloud.Analytics/AnalyticsEvent.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/ArchiveManager.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/PlatformWrapper.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionConfig.h"

namespace QuarnEngine::Cloud::Analytics
{
class IDataProducer : public Oxbind::Interface
{
    OXBIND_INTERFACE(IDataProducer)
public:
    virtual int32_t GetTotalNumbOfEvents() = 0;
    virtual bool ShouldWaitForGroupedData() = 0;
    virtual Ref<System::String> GetDataBlock(int32_t requestedNumbOfEvents, int32_t& numbOfEvents, int32_t& numbOfHighPriority) = 0;
    virtual void OnDataBlockConsumed(int32_t numbOfEvents, int32_t numbOfHighPriority) = 0;
};

class IEventManager : public Oxbind::Interface
{
    OXBIND_INTERFACE(IEventManager)
public:
    virtual void Start(Ref<System::String> appId, Ref<System::String> userId, int64_t sessionId) = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // False before Start, and for an event whose JSON cannot be written.
    virtual bool QueueEvent(Ref<AnalyticsEvent> playRMEvent) = 0;
    virtual bool IsReady() = 0;
    virtual int64_t GetActiveSessionId() = 0;
};

class EventManager : public System::Object, public IDataProducer, public IEventManager
{
    OXBIND_CLASS(EventManager, System::Object)
public:
    static constexpr const char* k_EventDataPlaceHolder = "EventDataPlaceHolder";

    EventManager(Ref<IApplication> application, Ref<ISessionConfig> sessionConfig, Ref<IArchiveManager> archiveManager,
                 Ref<IGameSessionInfoFactory> gameSessionInfoFactory, Ref<ISessionEventQueueFactory> sessionEventQueueFactory);

    int32_t GetTotalNumbOfEvents() override;
    bool ShouldWaitForGroupedData() override;
    Ref<System::String> GetDataBlock(int32_t requestedNumbOfEvents, int32_t& numbOfEvents, int32_t& numbOfHighPriority) override;
    void OnDataBlockConsumed(int32_t numbOfEvents, int32_t numbOfHighPriority) override;

    void Start(Ref<System::String> appId, Ref<System::String> userId, int64_t sessionId) override;
    void Pause() override;
    void Resume() override;
    bool QueueEvent(Ref<AnalyticsEvent> playRMEvent) override;
    bool IsReady() override { return m_ActiveGameSessionInfo != nullptr; }
    int64_t GetActiveSessionId() override;

    void SetupDispatcherQueue();
    void SaveActiveSession();
    void PurgeActiveSession();
    void SaveArchivedDispatchingSession();
    void HandleActiveEventQueueSizeLimit();
    Ref<System::String> GetEventDataBlock(int32_t numbOfEvents, int32_t& numbOfHighPriority);
    Ref<System::String> GetEventsJsonArray(int32_t numbOfEvents, int32_t& numbOfHighPriority);

    // Tests: the two queues and their infos as they stand.
    Ref<ISessionEventQueue> get_ActiveSessionEventQueue() { return m_ActiveSessionEventQueue; }
    Ref<IGameSessionInfo> get_ActiveGameSessionInfo() { return m_ActiveGameSessionInfo; }
    Ref<ISessionEventQueue> get_DispatchSessionEventQueue() { return m_DispatchSessionEventQueue; }
    Ref<IGameSessionInfo> get_DispatchGameSessionInfo() { return m_DispatchGameSessionInfo; }
    bool get_DispatchingFromArchivedQueue() { return m_DispatchingFromArchivedQueue; }

private:
    Ref<IApplication> m_Application;
    Ref<ISessionConfig> m_SessionConfig;
    Ref<IGameSessionInfoFactory> m_GameSessionInfoFactory;
    Ref<ISessionEventQueueFactory> m_SessionEventQueueFactory;
    Ref<ISessionEventQueue> m_ActiveSessionEventQueue;
    Ref<IGameSessionInfo> m_ActiveGameSessionInfo;
    bool m_HasDataBeenDispatchedFromQueue = false;
    bool m_DispatchingFromArchivedQueue = false;
    Ref<ISessionEventQueue> m_DispatchSessionEventQueue;
    Ref<IGameSessionInfo> m_DispatchGameSessionInfo;
    Ref<IArchiveManager> m_ArchiveManager;
    // The batch awaiting its acknowledgement: its data strings and where they were taken from.
    Ref<Array<System::String>> m_PendingBatch;
    Ref<ISessionEventQueue> m_PendingQueue;
    Ref<IGameSessionInfo> m_PendingInfo;
    // The last archive time handed out: two saves never share an archive.
    int64_t m_LastArchivedTime = 0;

    // Purges the acknowledged batch from `queue` when it still heads it.
    bool TakeAcknowledged(const Ref<ISessionEventQueue>& queue, const Ref<IGameSessionInfo>& info, int32_t numbOfHighPriority);
};
} // namespace QuarnEngine::Cloud::Analytics
