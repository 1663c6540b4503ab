// QuarnEngine.Cloud.Analytics.IDataDispatcher and DataDispatcher: the upload loop. One coroutine wakes
// after each wait of the retry table and, while dispatching is asked for, posts one batch of the
// producer's oldest events at a time to the events endpoint; an accepted batch is handed back to the
// producer, a failed one lengthens the wait until the table ends. Small amounts of the running
// session's events may wait to travel together. Main thread only.
#pragma once

#include "Scripts/QuarnEngine.Cloud.Analytics/EventManager.h"

namespace QuarnEngine::Cloud::Analytics
{
class IDataDispatcher : public Oxbind::Interface
{
    OXBIND_INTERFACE(IDataDispatcher)
public:
    virtual void Start() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual void DispatchNow() = 0;
    virtual void AllowDispatch() = 0;
};

class DataDispatcher : public System::Object, public IDataDispatcher
{
    OXBIND_CLASS(DataDispatcher, System::Object)
public:
    DataDispatcher(Ref<IApplication> application, Ref<ICoroutineManager> coroutineManager, Ref<ISessionConfig> sessionConfig,
                   Ref<IDataProducer> dataProducer, Ref<IRest> rest, bool allowDispatch);

    void Start() override;
    void Pause() override;
    void Resume() override;
    void DispatchNow() override;
    void AllowDispatch() override;

    Ref<System::Collections::IEnumerator> PerformDataDispatch();
    int32_t GetAndDispatchDataBlock();
    int32_t CalculateRequestSize(int32_t totalNumbOfEvents);
    // The retry table's entry at the failure count, clamped to the table; {1, 2, 2} without a table.
    int64_t CalculateDispacherWaitTimeout();
    void DispatchData(Ref<System::String> jsonValue);
    void RestResultCallback(Ref<IWWW> response);

    // Tests: the state the Part names.
    int64_t get_TimeoutForGrouping() { return m_TimeoutForGrouping; }
    int32_t get_NumbOfEventDispatched() { return m_NumbOfEventDispatched; }
    int32_t get_NetworkFailureRetryCount() { return m_NetworkFailureRetryCount; }
    bool get_DispatchNowFlag() { return m_DispatchNow; }
    Ref<System::String> get_DispatcherState() { return m_DispatcherState; }

private:
    Ref<IApplication> m_Application;
    Ref<ICoroutineManager> m_CoroutineManager;
    Ref<ICoroutine> m_DispatchTask;
    Ref<IRest> m_Rest;
    Ref<RestParams> m_RestParams;
    Ref<IDataProducer> m_DataProducer;
    int64_t m_TimeoutForGrouping = 0;
    int32_t m_NumbOfEventDispatched = 0;
    int32_t m_NumbOfHighPriority = 0;
    int32_t m_NetworkFailureRetryCount = 0;
    bool m_DispatchNow = false;
    bool m_AllowDispatch = false;
    Ref<System::String> m_DispatcherState;
    Ref<ISessionConfig> m_SessionConfig;

    Ref<Array<int64_t>> RetryTable();
    bool HasEventsEndPoint();
    void OnRequestFailed(Ref<System::String> error);
};
} // namespace QuarnEngine::Cloud::Analytics
