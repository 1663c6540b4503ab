/*
 * Collects the running session's events and supplies them in batches to a dispatcher. QueueEvent
 * puts each event as text into the active queue, and SaveActiveSession copies that queue to the
 * archive manager. Batches come from a separate dispatch source, which is a stored archive if
 * there is one and otherwise the active queue itself. GetDataBlock reads a batch and remembers it,
 * and OnDataBlockConsumed removes it from the source once it is accepted. Start must come first,
 * because it creates the active queue and session info.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/EventManager.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/StringBuilder.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Json.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/LogRedaction.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;
using System::Text::StringBuilder;

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, IDataProducer)

void IDataProducer::Bind(ClassBuilder<IDataProducer>& c)
{
    // GetDataBlock, with its out values, is a C++ call only.
    c.Abstract("GetTotalNumbOfEvents", &IDataProducer::GetTotalNumbOfEvents);
    c.Abstract("ShouldWaitForGroupedData", &IDataProducer::ShouldWaitForGroupedData);
    c.Abstract("OnDataBlockConsumed", &IDataProducer::OnDataBlockConsumed);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, IEventManager)

void IEventManager::Bind(ClassBuilder<IEventManager>& c)
{
    c.Abstract("Start", &IEventManager::Start);
    c.Abstract("Pause", &IEventManager::Pause);
    c.Abstract("Resume", &IEventManager::Resume);
    c.Abstract("QueueEvent", &IEventManager::QueueEvent);
    c.Abstract("IsReady", &IEventManager::IsReady);
    c.Abstract("GetActiveSessionId", &IEventManager::GetActiveSessionId);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, EventManager)

void EventManager::Bind(ClassBuilder<EventManager>& c)
{
    c.Implements<IDataProducer>();
    c.Implements<IEventManager>();
    c.Field("m_Application", &EventManager::m_Application, Access::Private);
    c.Field("m_SessionConfig", &EventManager::m_SessionConfig, Access::Private);
    c.Field("m_GameSessionInfoFactory", &EventManager::m_GameSessionInfoFactory, Access::Private);
    c.Field("m_SessionEventQueueFactory", &EventManager::m_SessionEventQueueFactory, Access::Private);
    c.Field("m_ActiveSessionEventQueue", &EventManager::m_ActiveSessionEventQueue, Access::Private);
    c.Field("m_ActiveGameSessionInfo", &EventManager::m_ActiveGameSessionInfo, Access::Private);
    c.Field("m_HasDataBeenDispatchedFromQueue", &EventManager::m_HasDataBeenDispatchedFromQueue, Access::Private);
    c.Field("m_DispatchingFromArchivedQueue", &EventManager::m_DispatchingFromArchivedQueue, Access::Private);
    c.Field("m_DispatchSessionEventQueue", &EventManager::m_DispatchSessionEventQueue, Access::Private);
    c.Field("m_DispatchGameSessionInfo", &EventManager::m_DispatchGameSessionInfo, Access::Private);
    c.Field("m_ArchiveManager", &EventManager::m_ArchiveManager, Access::Private);
    // The batch last handed out, with the queue and session info it came from. They outlive a
    // change of dispatch source, so a late reply can still be matched to its events.
    c.Field("m_PendingBatch", &EventManager::m_PendingBatch, Access::Private);
    c.Field("m_PendingQueue", &EventManager::m_PendingQueue, Access::Private);
    c.Field("m_PendingInfo", &EventManager::m_PendingInfo, Access::Private);
    c.Field("m_LastArchivedTime", &EventManager::m_LastArchivedTime, Access::Private);
    c.Virtual("GetTotalNumbOfEvents", &EventManager::GetTotalNumbOfEvents);
    c.Virtual("ShouldWaitForGroupedData", &EventManager::ShouldWaitForGroupedData);
    c.Virtual("OnDataBlockConsumed", &EventManager::OnDataBlockConsumed);
    c.Virtual("Start", &EventManager::Start);
    c.Virtual("Pause", &EventManager::Pause);
    c.Virtual("Resume", &EventManager::Resume);
    c.Virtual("QueueEvent", &EventManager::QueueEvent);
    c.Virtual("IsReady", &EventManager::IsReady);
    c.Virtual("GetActiveSessionId", &EventManager::GetActiveSessionId);
    c.Method("SetupDispatcherQueue", &EventManager::SetupDispatcherQueue);
    c.Method("SaveActiveSession", &EventManager::SaveActiveSession);
    c.Method("PurgeActiveSession", &EventManager::PurgeActiveSession);
    c.Method("SaveArchivedDispatchingSession", &EventManager::SaveArchivedDispatchingSession);
    c.Method("HandleActiveEventQueueSizeLimit", &EventManager::HandleActiveEventQueueSizeLimit);
}

namespace
{
// Tests EnableLogging before making the String, so callers need no test of their own.
void LogInfo(const char* text)
{
    if (Logger::EnableLogging)
        Logger::Info(String::New(text));
}
} // namespace

EventManager::EventManager(Ref<IApplication> application, Ref<ISessionConfig> sessionConfig, Ref<IArchiveManager> archiveManager,
                           Ref<IGameSessionInfoFactory> gameSessionInfoFactory, Ref<ISessionEventQueueFactory> sessionEventQueueFactory)
    : m_Application(application), m_SessionConfig(sessionConfig), m_GameSessionInfoFactory(gameSessionInfoFactory),
      m_SessionEventQueueFactory(sessionEventQueueFactory), m_ArchiveManager(archiveManager)
{
}

// The active info and queue must exist before SetupDispatcherQueue runs, since it falls back to
// them when no archive is waiting.
void EventManager::Start(Ref<String> appId, Ref<String> userId, int64_t sessionId)
{
    LogInfo("EventManager Start() ");
    m_ActiveGameSessionInfo = m_GameSessionInfoFactory->CreateSessionInfo(appId, userId, sessionId, m_Application->get_platformName());
    m_ActiveGameSessionInfo->set_debugDevice(m_SessionConfig->get_debugDevice());
    m_ActiveSessionEventQueue = m_SessionEventQueueFactory->CreateSessionEventQueue();
    SetupDispatcherQueue();
}

// Chooses where the next batches come from; archives go before the running session's own queue.
// The queue and info are changed together, because the info supplies the header for the queue's
// events.
void EventManager::SetupDispatcherQueue()
{
    // Accepted batches of the source being replaced leave its archive first.
    SaveArchivedDispatchingSession();
    m_HasDataBeenDispatchedFromQueue = false;
    // The running session's archive repeats events it still holds: not a source while it is live.
    Ref<String> running;
    // An archived time of 0 means the running session has no archive yet, so there is none to
    // leave out. Otherwise its time as decimal text, such as "1700000000000", names the archive to
    // skip.
    if (m_ActiveGameSessionInfo != nullptr && m_ActiveGameSessionInfo->get_archivedTime() != 0)
        running = String::Format("{0}", m_ActiveGameSessionInfo->get_archivedTime());
    m_DispatchSessionEventQueue = m_ArchiveManager->GetFirstArchiveSession(m_DispatchGameSessionInfo, running);
    if (m_DispatchSessionEventQueue != nullptr)
    {
        m_DispatchingFromArchivedQueue = true;
        return;
    }
    m_DispatchSessionEventQueue = m_ActiveSessionEventQueue;
    m_DispatchGameSessionInfo = m_ActiveGameSessionInfo;
    m_DispatchingFromArchivedQueue = false;
}

// Returns false before Start, or when the event yields no text; true means queued, not yet saved.
// High-priority events and those marked for caching are saved at once, and the others wait for the
// next save.
bool EventManager::QueueEvent(Ref<AnalyticsEvent> playRMEvent)
{
    if (m_ActiveSessionEventQueue == nullptr)
        return false;
    Ref<String> data = playRMEvent->ToDataString();
    if (data == nullptr)
        return false;
    // Tested before adding: with a limit of 500, the 501st event first has the 500 archived and
    // then goes into an emptied or new queue.
    if (m_ActiveSessionEventQueue->get_Count() >= m_SessionConfig->get_maxNumbOfEventInQueue())
        HandleActiveEventQueueSizeLimit();
    m_ActiveSessionEventQueue->QueueEvent(data);
    if (playRMEvent->get_HighPriority())
    {
        // Counted before the save, so that the info archived with the queue already includes this
        // event.
        m_ActiveGameSessionInfo->set_countHighPriority(m_ActiveGameSessionInfo->get_countHighPriority() + 1);
        SaveActiveSession();
    }
    else if (playRMEvent->get_CacheImmediately())
        SaveActiveSession();
    return true;
}

// Makes room without losing events. The save comes first because both branches then take the
// events out of the active queue. If an archive is being dispatched, the active queue can simply
// be emptied. Otherwise the active queue is itself the dispatch source and a batch from it may be
// under way, so it is left intact and replaced.
void EventManager::HandleActiveEventQueueSizeLimit()
{
    SaveActiveSession();
    if (m_DispatchingFromArchivedQueue)
    {
        PurgeActiveSession();
        return;
    }
    // The full queue stays the dispatch source, now as an archive; the session goes on in a new one.
    Ref<IGameSessionInfo> info = m_ActiveGameSessionInfo->DeepCopy();
    // The reset is done on a copy, because the dispatch source still uses the old info with its
    // archived time and high-priority count.
    info->ResetNonSessionData();
    m_ActiveGameSessionInfo = info;
    m_ActiveSessionEventQueue = m_SessionEventQueueFactory->CreateSessionEventQueue();
    // From here the old queue is handled as an archive: its events are not held back for grouping,
    // and once it is empty its archive is deleted and the next source is chosen.
    m_DispatchingFromArchivedQueue = true;
}

// Writes the whole active queue to its archive; an empty queue writes nothing. The archived time
// is picked at the first save and kept, so later saves go to the same archive instead of adding
// one that repeats the events.
void EventManager::SaveActiveSession()
{
    if (m_ActiveSessionEventQueue == nullptr || m_ActiveSessionEventQueue->get_Count() == 0)
        return;
    if (m_ActiveGameSessionInfo->get_archivedTime() == 0)
    {
        // Two archives written in one millisecond, or one left by an earlier run at this time, must not
        // replace each other.
        int64_t time = std::max(EpochTime::CreateFromNow()->get_UnixMilliseconds(), m_LastArchivedTime + 1);
        // If the clock reads 1000 and the last time used was also 1000, the search starts at 1001;
        // if that archive exists, 1002 is taken. Starting above the last time also covers a clock
        // that was set back.
        while (m_ArchiveManager->HasArchive(time))
            ++time;
        m_LastArchivedTime = time;
        m_ActiveGameSessionInfo->set_archivedTime(time);
    }
    if (Logger::EnableLogging)
    {
        Ref<StringBuilder> text = New<StringBuilder>();
        text->Append("<<<<<<< SaveActiveSession ")->Append(String::Format("{0}", m_ActiveGameSessionInfo->get_archivedTime()))->Append(" >>>>>>> ");
        Logger::Info(text->ToString());
    }
    m_ArchiveManager->ArchiveSession(m_ActiveGameSessionInfo, m_ActiveSessionEventQueue);
}

// Callers save first, since events not yet archived would be lost here. The info is reset along
// with the queue because the next save needs a new archived time, or it would replace the archive
// just written.
void EventManager::PurgeActiveSession()
{
    m_ActiveSessionEventQueue->PurgeQueue();
    m_ActiveGameSessionInfo->ResetNonSessionData();
}

// Brings the stored archive into line with what was accepted: deleted if nothing is left,
// rewritten if something is. Nothing is written unless the source is an archive and a batch from
// it was accepted. Afterwards there is no dispatch source, so SetupDispatcherQueue has to follow.
void EventManager::SaveArchivedDispatchingSession()
{
    if (!m_HasDataBeenDispatchedFromQueue || !m_DispatchingFromArchivedQueue || m_DispatchSessionEventQueue == nullptr)
        return;
    if (m_DispatchSessionEventQueue->get_Count() == 0)
        m_ArchiveManager->DeleteArchiveSession(m_DispatchGameSessionInfo);
    else
        m_ArchiveManager->ArchiveSession(m_DispatchGameSessionInfo, m_DispatchSessionEventQueue);
    m_DispatchSessionEventQueue = nullptr;
    m_DispatchGameSessionInfo = nullptr;
}

// Moves the active events into an archive in case the process ends while paused. The active queue
// stays in place, empty, and can still take events. A batch under way keeps its own record, so its
// reply can be matched later against the queue loaded from the archive.
void EventManager::Pause()
{
    LogInfo("EventManager Pause() ");
    if (m_ActiveSessionEventQueue != nullptr)
    {
        SaveActiveSession();
        PurgeActiveSession();
    }
    // SetupDispatcherQueue makes this call as well; the second one returns early because the
    // source has been cleared by then or needed no saving.
    SaveArchivedDispatchingSession();
    SetupDispatcherQueue();
}

void EventManager::Resume()
{
    LogInfo("EventManager Resume() ");
    SetupDispatcherQueue();
}

// Gives 0 until Start has created a session.
int64_t EventManager::GetActiveSessionId()
{
    return m_ActiveGameSessionInfo != nullptr ? m_ActiveGameSessionInfo->get_sessionId() : 0;
}

// Counts the current dispatch source alone: while an archive is being sent, events in the active
// queue are not included.
int32_t EventManager::GetTotalNumbOfEvents()
{
    return m_DispatchSessionEventQueue != nullptr ? m_DispatchSessionEventQueue->get_Count() : 0;
}

// Waiting for company makes sense just for the running session. An archive gets no new events, and
// a high-priority event should not be held back.
bool EventManager::ShouldWaitForGroupedData()
{
    if (m_DispatchingFromArchivedQueue || m_DispatchGameSessionInfo == nullptr)
        return false;
    return m_DispatchGameSessionInfo->get_countHighPriority() == 0;
}

// With 30 events in the source and 100 requested, numbOfEvents becomes 30. If no batch can be
// built it becomes 0, which DataDispatcher reads as no request under way.
Ref<String> EventManager::GetDataBlock(int32_t requestedNumbOfEvents, int32_t& numbOfEvents, int32_t& numbOfHighPriority)
{
    numbOfEvents = std::min(GetTotalNumbOfEvents(), requestedNumbOfEvents);
    Ref<String> batch = GetEventDataBlock(numbOfEvents, numbOfHighPriority);
    if (batch == nullptr)
        numbOfEvents = 0;
    return batch;
}

Ref<String> EventManager::GetEventDataBlock(int32_t numbOfEvents, int32_t& numbOfHighPriority)
{
    numbOfHighPriority = 0;
    if (numbOfEvents <= 0 || m_DispatchSessionEventQueue == nullptr || m_DispatchGameSessionInfo == nullptr)
        return nullptr;
    Ref<ValueDictionary> header = New<ValueDictionary>();
    m_DispatchGameSessionInfo->SaveSessionInfo(header, false);
    Ref<String> headerText = Json::Serialize(header);
    Ref<String> events = GetEventsJsonArray(numbOfEvents, numbOfHighPriority);
    if (headerText == nullptr || events == nullptr)
        return nullptr;
    // Spliced, not put in by replacing a placeholder: no header value can be mistaken for it.
    Ref<StringBuilder> batch = New<StringBuilder>();
    // The result has the form {"header name":{...},"events name":[...]}. The two names are written
    // without escaping, so they must not contain characters that JSON would need escaped.
    batch->Append("{\"")->Append(AnalyticsEvent::CommonHeader)->Append("\":")->Append(headerText);
    batch->Append(",\"")->Append(AnalyticsEvent::Events)->Append("\":")->Append(events)->Append(u'}');
    Ref<String> text = batch->ToString();
    if (Logger::EnableLogging)
        Logger::Info(LogRedaction::Redact(text));
    return text;
}

// Joins the stored event texts into a JSON array and counts the high-priority ones. The events
// stay in the queue, so a failed request loses nothing and a retry reads them again.
Ref<String> EventManager::GetEventsJsonArray(int32_t numbOfEvents, int32_t& numbOfHighPriority)
{
    numbOfHighPriority = 0;
    Ref<Array<String>> items = m_DispatchSessionEventQueue->GetItems(numbOfEvents);
    if (items == nullptr)
        return nullptr;
    Ref<StringBuilder> array = New<StringBuilder>();
    array->Append(u'[');
    for (int32_t i = 0; i < items->get_Length(); ++i)
    {
        int32_t flags = 0;
        Ref<String> json = AnalyticsEvent::ExtractEventData((*items)[i], flags);
        if (i > 0)
            array->Append(u',');
        array->Append(json);
        // Bit 0 marks high priority: flags of 1 or 3 are counted, 2 is not.
        if ((flags & 1) != 0)
            ++numbOfHighPriority;
    }
    array->Append(u']');
    // Remembers exactly which texts are sent. A later batch replaces this record, so just the
    // latest one can be acknowledged.
    m_PendingBatch = items;
    m_PendingQueue = m_DispatchSessionEventQueue;
    m_PendingInfo = m_DispatchGameSessionInfo;
    return array->ToString();
}

// Removes the pending batch from the queue if the queue still begins with the same texts. They are
// compared by content because a reloaded archive is a different queue object holding the same
// events. For a batch of a, b, c, a queue of a, b, c, d keeps d, while a queue starting with d is
// left untouched and false is returned. The caller must have checked that a batch is pending.
bool EventManager::TakeAcknowledged(const Ref<ISessionEventQueue>& queue, const Ref<IGameSessionInfo>& info, int32_t numbOfHighPriority)
{
    if (queue == nullptr)
        return false;
    const int32_t n = m_PendingBatch->get_Length();
    Ref<Array<String>> head = queue->GetItems(n);
    if (head == nullptr || head->get_Length() != n)
        return false;
    for (int32_t i = 0; i < n; ++i)
        if (!String::Equals((*head)[i], (*m_PendingBatch)[i]))
            return false;
    // Lowered only when the count is large enough, so it cannot become negative.
    if (numbOfHighPriority > 0 && info != nullptr && info->get_countHighPriority() >= numbOfHighPriority)
        info->set_countHighPriority(info->get_countHighPriority() - numbOfHighPriority);
    queue->PurgeItems(n);
    return true;
}

// Removes an accepted batch and updates the archive behind it. What is removed follows from the
// remembered batch; numbOfEvents is used for the log alone.
void EventManager::OnDataBlockConsumed(int32_t numbOfEvents, int32_t numbOfHighPriority)
{
    if (Logger::EnableLogging)
    {
        Ref<StringBuilder> text = New<StringBuilder>();
        text->Append("OnDataBlockConsumed ")->Append(numbOfEvents)->Append(" numbOfHighPriority ")->Append(numbOfHighPriority);
        Logger::Info(text->ToString());
    }
    if (m_PendingBatch == nullptr)
        return; // no batch was handed out: nothing known to be sent, nothing removed
    const bool fromDispatchQueue = TakeAcknowledged(m_DispatchSessionEventQueue, m_DispatchGameSessionInfo, numbOfHighPriority);
    // The source may have changed while the request was under way. The batch is then looked for in
    // the queue it was taken from, unless that is the queue just tried.
    if (!fromDispatchQueue && m_PendingQueue.Get() != m_DispatchSessionEventQueue.Get())
        TakeAcknowledged(m_PendingQueue, m_PendingInfo, numbOfHighPriority);
    // Cleared whether or not a match was found, so a repeated call cannot remove further events.
    m_PendingBatch = nullptr;
    m_PendingQueue = nullptr;
    m_PendingInfo = nullptr;
    // The current source did not lose any events, so its archive needs no update.
    if (!fromDispatchQueue)
        return;
    m_HasDataBeenDispatchedFromQueue = true;
    // A live queue is rewritten just when it already has an archive, shown by a nonzero archived
    // time; otherwise there is no stored copy to correct.
    if (m_DispatchSessionEventQueue->get_Count() > 0)
    {
        // What is left goes back to its archive now, so that a process that ends sends nothing twice.
        if (m_DispatchingFromArchivedQueue || m_DispatchGameSessionInfo->get_archivedTime() != 0)
            m_ArchiveManager->ArchiveSession(m_DispatchGameSessionInfo, m_DispatchSessionEventQueue);
        return;
    }
    // The source is empty, so an archive left behind would send its events again in a later run.
    m_ArchiveManager->DeleteArchiveSession(m_DispatchGameSessionInfo);
    if (m_DispatchingFromArchivedQueue)
    {
        // Cleared first so that SaveArchivedDispatchingSession, called by SetupDispatcherQueue,
        // returns early instead of deleting the same archive again. An emptied active queue skips
        // this step and stays the source for new events.
        m_DispatchSessionEventQueue = nullptr;
        m_DispatchGameSessionInfo = nullptr;
        SetupDispatcherQueue();
    }
}
