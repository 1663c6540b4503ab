/*
 * Uploads stored events in batches, with at most one request under way. The coroutine
 * PerformDataDispatch wakes after each wait and, while m_DispatchNow is set, has
 * GetAndDispatchDataBlock take a batch from the producer and post it. The reply arrives in
 * RestResultCallback, which either reports the batch as consumed or counts a failure that selects
 * the next wait. A nonzero m_NumbOfEventDispatched marks the request under way and holds back
 * further batches until success or failure clears it. m_AllowDispatch is the lasting permission,
 * while m_DispatchNow is the current wish and is dropped when there is nothing to do or the
 * retries run out.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/DataDispatcher.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Coroutine.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Platform/Oxbind/StringBuilder.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/LogRedaction.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;
using System::Collections::IEnumerator;
using System::Text::StringBuilder;

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, IDataDispatcher)

void IDataDispatcher::Bind(ClassBuilder<IDataDispatcher>& c)
{
    c.Abstract("Start", &IDataDispatcher::Start);
    c.Abstract("Pause", &IDataDispatcher::Pause);
    c.Abstract("Resume", &IDataDispatcher::Resume);
    c.Abstract("DispatchNow", &IDataDispatcher::DispatchNow);
    c.Abstract("AllowDispatch", &IDataDispatcher::AllowDispatch);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, DataDispatcher)

void DataDispatcher::Bind(ClassBuilder<DataDispatcher>& c)
{
    c.Implements<IDataDispatcher>();
    c.Field("m_Application", &DataDispatcher::m_Application, Access::Private);
    c.Field("m_CoroutineManager", &DataDispatcher::m_CoroutineManager, Access::Private);
    c.Field("m_DispatchTask", &DataDispatcher::m_DispatchTask, Access::Private);
    c.Field("m_Rest", &DataDispatcher::m_Rest, Access::Private);
    c.Field("m_RestParams", &DataDispatcher::m_RestParams, Access::Private);
    c.Field("m_DataProducer", &DataDispatcher::m_DataProducer, Access::Private);
    c.Field("m_TimeoutForGrouping", &DataDispatcher::m_TimeoutForGrouping, Access::Private);
    c.Field("m_NumbOfEventDispatched", &DataDispatcher::m_NumbOfEventDispatched, Access::Private);
    c.Field("m_NumbOfHighPriority", &DataDispatcher::m_NumbOfHighPriority, Access::Private);
    c.Field("m_NetworkFailureRetryCount", &DataDispatcher::m_NetworkFailureRetryCount, Access::Private);
    c.Field("m_DispatchNow", &DataDispatcher::m_DispatchNow, Access::Private);
    c.Field("m_AllowDispatch", &DataDispatcher::m_AllowDispatch, Access::Private);
    c.Field("m_DispatcherState", &DataDispatcher::m_DispatcherState, Access::Private);
    c.Field("m_SessionConfig", &DataDispatcher::m_SessionConfig, Access::Private);
    c.Virtual("Start", &DataDispatcher::Start);
    c.Virtual("Pause", &DataDispatcher::Pause);
    c.Virtual("Resume", &DataDispatcher::Resume);
    c.Virtual("DispatchNow", &DataDispatcher::DispatchNow);
    c.Virtual("AllowDispatch", &DataDispatcher::AllowDispatch);
    c.Method("PerformDataDispatch", &DataDispatcher::PerformDataDispatch);
    c.Method("GetAndDispatchDataBlock", &DataDispatcher::GetAndDispatchDataBlock);
    c.Method("CalculateRequestSize", &DataDispatcher::CalculateRequestSize);
    c.Method("CalculateDispacherWaitTimeout", &DataDispatcher::CalculateDispacherWaitTimeout);
    c.Method("DispatchData", &DataDispatcher::DispatchData);
    c.Method("RestResultCallback", &DataDispatcher::RestResultCallback);
}

namespace
{
// Does not test EnableLogging itself: callers do so first, which also spares them building the
// text when logging is off.
void LogInfo(Ref<StringBuilder> text)
{
    Logger::Info(text->ToString());
}
} // namespace

DataDispatcher::DataDispatcher(Ref<IApplication> application, Ref<ICoroutineManager> coroutineManager, Ref<ISessionConfig> sessionConfig,
                               Ref<IDataProducer> dataProducer, Ref<IRest> rest, bool allowDispatch)
    : m_Application(application), m_CoroutineManager(coroutineManager), m_Rest(rest), m_DataProducer(dataProducer),
      m_DispatchNow(allowDispatch), m_AllowDispatch(allowDispatch), m_SessionConfig(sessionConfig)
{
    // The task is started before m_RestParams exists. That works because the loop begins with a
    // wait, which needs just the session config and the coroutine manager.
    m_DispatchTask = m_CoroutineManager->StartCoroutine(PerformDataDispatch());
    m_RestParams = New<RestParams>();
    m_RestParams->set_verb(RestVerb::Post);
    m_RestParams->set_resultCallback(NewDelegate<RestParams::ResultCallback>(this, &DataDispatcher::RestResultCallback));
}

// Read from the config at each use, so a changed table takes effect at the next wait or failure.
// The fallback guarantees at least one entry, which the clamp in CalculateDispacherWaitTimeout
// relies on.
Ref<Array<int64_t>> DataDispatcher::RetryTable()
{
    Ref<Array<int64_t>> table = m_SessionConfig->get_dispatcherWaitTimeInSeconds();
    if (table == nullptr || table->get_Length() == 0)
        table = Array<int64_t>::New({1, 2, 2});
    return table;
}

int64_t DataDispatcher::CalculateDispacherWaitTimeout()
{
    Ref<Array<int64_t>> table = RetryTable();
    // With {1, 2, 2}, failure counts 0, 1 and 2 give waits of 1, 2 and 2 seconds. The clamp also
    // covers a table that has become shorter than the count already reached.
    const int32_t index = std::clamp(m_NetworkFailureRetryCount, 0, table->get_Length() - 1);
    return (*table)[index];
}

bool DataDispatcher::HasEventsEndPoint()
{
    return !String::IsNullOrEmpty(m_SessionConfig->get_eventsEndPoint());
}

Ref<IEnumerator> DataDispatcher::PerformDataDispatch()
{
    co_yield m_CoroutineManager->newWaitForSeconds(CalculateDispacherWaitTimeout());
    for (;;)
    {
        if (m_DispatchNow)
        {
            // A failing producer or transport must not end the loop for the rest of the session.
            try
            {
                GetAndDispatchDataBlock();
                // Nothing is under way after the attempt. If there are no events, no network, no
                // endpoint or a request size of 0, the wish to dispatch is dropped; the loop keeps
                // waking but sends nothing until DispatchNow sets the flag again.
                if (m_NumbOfEventDispatched == 0)
                {
                    const int32_t totalNumbOfEvents = m_DataProducer->GetTotalNumbOfEvents();
                    if (totalNumbOfEvents == 0 || !m_Application->get_isNetworkReachable() || !HasEventsEndPoint() ||
                        CalculateRequestSize(totalNumbOfEvents) == 0)
                        m_DispatchNow = false;
                }
            }
            catch (const ScriptException&)
            {
                if (Logger::EnableLogging)
                    Logger::Warning("DataDispatcher: a dispatch attempt failed"_s);
            }
        }
        co_yield m_CoroutineManager->newWaitForSeconds(CalculateDispacherWaitTimeout());
    }
}

// Returns the batch size asked for, or 0 when nothing was taken: a request is under way, there are
// no events, no network or no endpoint, or the events are to wait for more. A positive result
// means a post was attempted, not that it was accepted.
int32_t DataDispatcher::GetAndDispatchDataBlock()
{
    if (m_NumbOfEventDispatched >= 1)
        return 0;
    const int32_t total = m_DataProducer->GetTotalNumbOfEvents();
    if (total == 0 || !m_Application->get_isNetworkReachable())
        return 0;
    // Without an events location nothing is taken: the events stay stored.
    if (!HasEventsEndPoint())
        return 0;
    const int32_t size = CalculateRequestSize(total);
    if (size < 1)
        return size;
    // The producer writes both counts straight into the members, so they are in place before the
    // request starts and a reply can use them at once.
    Ref<String> data = m_DataProducer->GetDataBlock(size, m_NumbOfEventDispatched, m_NumbOfHighPriority);
    if (data == nullptr)
        return 0;
    m_TimeoutForGrouping = 0;
    DispatchData(data);
    return size;
}

// Decides how many events to send now. With a group maximum of 100, a wanted number of 20 and a
// grouping limit of 3, 250 events give 100 and 40 give 40. Five events give 0 for three calls,
// each raising m_TimeoutForGrouping, and the fourth call gives 5. If the producer sees no reason
// to wait, the five go at once. The counter therefore counts calls, not seconds, and asking for
// the size is not free of side effects.
int32_t DataDispatcher::CalculateRequestSize(int32_t totalNumbOfEvents)
{
    const int64_t total = totalNumbOfEvents;
    // Compared in 64 bits; the cast below cannot exceed the int32_t range because the maximum is
    // no larger than the total here.
    if (total >= m_SessionConfig->get_maxNumbOfEventInGroup())
        return static_cast<int32_t>(m_SessionConfig->get_maxNumbOfEventInGroup());
    if (total >= m_SessionConfig->get_requestNumbOfEvents())
        return totalNumbOfEvents;
    if (total < 1)
    {
        m_TimeoutForGrouping = 0;
        return 0;
    }
    if (m_TimeoutForGrouping >= m_SessionConfig->get_maxTimeoutForGrouping())
        return totalNumbOfEvents;
    if (!m_DataProducer->ShouldWaitForGroupedData())
        return totalNumbOfEvents;
    ++m_TimeoutForGrouping;
    return 0;
}

void DataDispatcher::DispatchData(Ref<String> jsonValue)
{
    m_RestParams->set_url(m_SessionConfig->get_eventsEndPoint());
    if (m_SessionConfig->get_debugDevice())
        m_RestParams->get_customHeaders()->set_Item("debug_device"_s, "true"_s);
    // Set for each post because m_RestParams is reused and the state may have changed since the
    // last one.
    m_RestParams->get_customHeaders()->set_Item("dispatcher_state"_s, m_DispatcherState);
    m_RestParams->set_body(jsonValue);
    if (Logger::EnableLogging)
        Logger::Info(LogRedaction::Redact(m_RestParams->ToString()));
    try
    {
        m_Rest->Execute(m_RestParams);
    }
    catch (const ScriptException& e)
    {
        // No reply will come for a request that never started: it counts as a failed one.
        Ref<System::Exception> failure = e.As<System::Exception>();
        OnRequestFailed(failure != nullptr ? failure->get_Message() : "The request could not be made"_s);
    }
}

// A null error means the batch was accepted; a missing response or any error text goes to
// OnRequestFailed, which leaves the producer's events alone.
void DataDispatcher::RestResultCallback(Ref<IWWW> response)
{
    Ref<String> error = response != nullptr ? response->get_error() : "No response"_s;
    if (error != nullptr)
    {
        OnRequestFailed(error);
        return;
    }
    if (Logger::EnableLogging)
    {
        Ref<StringBuilder> text = New<StringBuilder>();
        Ref<BaseWWW> www = As<BaseWWW>(response);
        text->Append("********************* RestResultCallback ")->Append(www != nullptr ? www->ToString() : Cast<System::Object>(response)->ToString());
        text->Append(" m_NumbOfEventDispatched ")->Append(m_NumbOfEventDispatched)->Append(" m_NumbOfHighPriority ")->Append(m_NumbOfHighPriority);
        LogInfo(text);
    }
    m_NetworkFailureRetryCount = 0;
    // The counts are copied and cleared before the producer is called. If it throws, the
    // dispatcher is then not left believing that a request is still under way, which would block
    // later batches.
    const int32_t events = m_NumbOfEventDispatched, highPriority = m_NumbOfHighPriority;
    m_NumbOfEventDispatched = 0;
    m_NumbOfHighPriority = 0;
    m_DataProducer->OnDataBlockConsumed(events, highPriority);
}

// Ends the current request without telling the producer, so the same events can be handed out
// again. With {1, 2, 2}, the first failure sets the count to 1 and the second to 2. The third
// would reach the table's length, so the count stays at 2 and m_DispatchNow is cleared; retrying
// stops until DispatchNow is called.
void DataDispatcher::OnRequestFailed(Ref<String> error)
{
    if (Logger::EnableLogging)
    {
        Ref<StringBuilder> text = New<StringBuilder>();
        text->Append("********************* RestResultCallback ")->Append(error);
        text->Append(" m_NumbOfEventDispatched ")->Append(m_NumbOfEventDispatched)->Append(" m_NumbOfHighPriority ")->Append(m_NumbOfHighPriority);
        text->Append(" m_NetworkFailureRetryCount ")->Append(m_NetworkFailureRetryCount);
        LogInfo(text);
    }
    const int32_t r = m_NetworkFailureRetryCount + 1;
    const int32_t length = RetryTable()->get_Length();
    if (r < length)
        m_NetworkFailureRetryCount = r;
    else
        m_DispatchNow = false;
    m_NumbOfEventDispatched = 0;
    m_NumbOfHighPriority = 0;
}

void DataDispatcher::Start()
{
    if (Logger::EnableLogging)
        Logger::Info("DataDispatcher Start() "_s);
    m_DispatcherState = "running"_s;
    // The constructor has already started the task, so with Coroutine this does nothing unless the
    // task was paused.
    m_DispatchTask->Start();
}

// Stops the loop, then sends one last batch directly, without looking at m_DispatchNow; that is
// why the permission is tested here. The state text is set first so that this last request carries
// "paused". A request already under way is left to finish and no second one is made.
void DataDispatcher::Pause()
{
    if (Logger::EnableLogging)
        LogInfo(New<StringBuilder>()->Append("DataDispatcher Pause() m_NumbOfEventDispatched ")->Append(m_NumbOfEventDispatched));
    m_DispatcherState = "paused"_s;
    m_DispatchTask->Pause();
    if (m_NumbOfEventDispatched == 0 && m_AllowDispatch)
    {
        const int32_t requestSize = GetAndDispatchDataBlock();
        if (Logger::EnableLogging)
            LogInfo(New<StringBuilder>()->Append("DataDispatcher Pause() GetAndDispatchDataBlock requestSize ")->Append(requestSize));
    }
}

// The task resumes even when dispatching is not allowed; in that case DispatchNow changes nothing
// and the loop just goes on waking.
void DataDispatcher::Resume()
{
    if (Logger::EnableLogging)
        Logger::Info("DataDispatcher Resume() "_s);
    m_DispatchTask->Start();
    DispatchNow();
}

// Sends nothing itself: it sets the flag that the loop reads at its next wake and does not shorten
// the wait in progress. Clearing the failure count gives the retries a fresh start from the
// table's first entry.
void DataDispatcher::DispatchNow()
{
    if (!m_AllowDispatch)
        return;
    m_DispatchNow = true;
    m_NetworkFailureRetryCount = 0;
}

// Gives the permission without asking for a dispatch; DispatchNow must still be called to set the
// loop sending.
void DataDispatcher::AllowDispatch()
{
    m_AllowDispatch = true;
}
