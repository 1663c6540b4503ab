/*
 * Runs one analytics session as a state machine over a small store of saved values. StartWithAppId
 * builds the collaborators through Initialize, then StartSession decides whether the earlier
 * session goes on or a new one begins. Pause, resume and level loads turn elapsed time into
 * running events, while the public setters, Transaction and CustomEvent check their input and
 * return a result code. Their events pass through QueueEvent to the event manager, and the data
 * dispatcher is told to send at once for high priority ones. The saved values carry the user id,
 * session id, pause time, totals and counters from one run to the next, so the order of reading,
 * storing and queueing matters.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionImpl.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/File.h"
#include "Platform/Oxbind/StringBuilder.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnAnalyticsVersion.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::Object;
using System::String;
using System::Text::StringBuilder;

// The public calls return these as int32_t. Ok also covers a call that had nothing to do, such as
// StartWithAppId while running or a user attribute equal to the stored one.
OXBIND_DEFINE_ENUM(QuarnEngine::Cloud::Analytics, AnalyticsResultInternal)
{
    c.Value("Ok", AnalyticsResultInternal::Ok);
    c.Value("NotInitialized", AnalyticsResultInternal::NotInitialized);
    c.Value("AnalyticsDisabled", AnalyticsResultInternal::AnalyticsDisabled);
    c.Value("TooManyItems", AnalyticsResultInternal::TooManyItems);
    c.Value("SizeLimitReached", AnalyticsResultInternal::SizeLimitReached);
    c.Value("TooManyRequests", AnalyticsResultInternal::TooManyRequests);
    c.Value("InvalidData", AnalyticsResultInternal::InvalidData);
    c.Value("UnsupportedPlatform", AnalyticsResultInternal::UnsupportedPlatform);
}

// StartWithAppId leads to Running, OnAppPause takes Running to Paused and OnAppResume takes Paused
// back to Running. Nothing here sets Stopped again once a session has started.
OXBIND_DEFINE_ENUM(QuarnEngine::Cloud::Analytics::SessionImpl, State)
{
    c.Value("Stopped", SessionImpl::State::Stopped);
    c.Value("Running", SessionImpl::State::Running);
    c.Value("Paused", SessionImpl::State::Paused);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, IGameObserverListener)

void IGameObserverListener::Bind(ClassBuilder<IGameObserverListener>& c)
{
    c.Abstract("OnAppPause", &IGameObserverListener::OnAppPause);
    c.Abstract("OnAppResume", &IGameObserverListener::OnAppResume);
    c.Abstract("OnClick", &IGameObserverListener::OnClick);
    c.Abstract("OnKey", &IGameObserverListener::OnKey);
    c.Abstract("OnLevelWasLoaded", &IGameObserverListener::OnLevelWasLoaded);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, IQuarnAnalyticsSession)

void IQuarnAnalyticsSession::Bind(ClassBuilder<IQuarnAnalyticsSession>& c)
{
    c.Abstract("StartWithAppId", &IQuarnAnalyticsSession::StartWithAppId);
    c.Abstract("SetUserId", &IQuarnAnalyticsSession::SetUserId);
    c.Abstract("SetUserGender", &IQuarnAnalyticsSession::SetUserGender);
    c.Abstract("SetUserBirthYear", &IQuarnAnalyticsSession::SetUserBirthYear);
    c.Abstract("Transaction", &IQuarnAnalyticsSession::Transaction);
    c.Abstract("CustomEvent", &IQuarnAnalyticsSession::CustomEvent);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, SessionImpl)

void SessionImpl::Bind(ClassBuilder<SessionImpl>& c)
{
    c.Implements<IGameObserverListener>();
    c.Implements<ISessionConfigListener>();
    c.Implements<IQuarnAnalyticsSession>();
    c.Field("m_Application", &SessionImpl::m_Application, Access::Private);
    c.Field("m_CoroutineManager", &SessionImpl::m_CoroutineManager, Access::Private);
    c.Field("m_DataDispatcher", &SessionImpl::m_DataDispatcher, Access::Private);
    c.Field("m_GameSessionInfoFactory", &SessionImpl::m_GameSessionInfoFactory, Access::Private);
    c.Field("m_SessionEventQueueFactory", &SessionImpl::m_SessionEventQueueFactory, Access::Private);
    c.Field("m_EventManager", &SessionImpl::m_EventManager, Access::Private);
    c.Field("m_ArchiveManager", &SessionImpl::m_ArchiveManager, Access::Private);
    c.Field("m_SessionConfig", &SessionImpl::m_SessionConfig, Access::Private);
    c.Field("m_SessionValues", &SessionImpl::m_SessionValues, Access::Private);
    c.Field("m_FileStore", &SessionImpl::m_FileStore, Access::Private);
    c.Field("m_FileSystem", &SessionImpl::m_FileSystem, Access::Private);
    c.Field("m_PlatformWrapper", &SessionImpl::m_PlatformWrapper, Access::Private);
    c.Field("m_Rest", &SessionImpl::m_Rest, Access::Private);
    c.Field("m_System", &SessionImpl::m_System, Access::Private);
    c.Field("m_SystemInfo", &SessionImpl::m_SystemInfo, Access::Private);
    c.Field("m_UserId", &SessionImpl::m_UserId, Access::Private);
    c.Field("m_AppId", &SessionImpl::m_AppId, Access::Private);
    c.Field("m_SessionStartTime", &SessionImpl::m_SessionStartTime, Access::Private);
    c.Field("m_SessionPauseTime", &SessionImpl::m_SessionPauseTime, Access::Private);
    c.Field("m_AppRunningSentTime", &SessionImpl::m_AppRunningSentTime, Access::Private);
    c.Field("m_AppSessionDuration", &SessionImpl::m_AppSessionDuration, Access::Private);
    c.Field("m_KeyStrokes", &SessionImpl::m_KeyStrokes, Access::Private);
    c.Field("m_ClickCount", &SessionImpl::m_ClickCount, Access::Private);
    c.Field("state", &SessionImpl::state, Access::Private);
    c.Virtual("OnAppPause", &SessionImpl::OnAppPause);
    c.Virtual("OnAppResume", &SessionImpl::OnAppResume);
    c.Virtual("OnClick", &SessionImpl::OnClick);
    c.Virtual("OnKey", &SessionImpl::OnKey);
    c.Virtual("OnLevelWasLoaded", &SessionImpl::OnLevelWasLoaded);
    c.Virtual("OnDownloadConfig", &SessionImpl::OnDownloadConfig);
    c.Virtual("StartWithAppId", &SessionImpl::StartWithAppId);
    c.Virtual("SetUserId", &SessionImpl::SetUserId);
    c.Virtual("SetUserGender", &SessionImpl::SetUserGender);
    c.Virtual("SetUserBirthYear", &SessionImpl::SetUserBirthYear);
    c.Virtual("Transaction", &SessionImpl::Transaction);
    c.Virtual("CustomEvent", &SessionImpl::CustomEvent);
    c.Method("isStringWithinLimit", &SessionImpl::isStringWithinLimit);
    c.Method("GenerateTransactionId", &SessionImpl::GenerateTransactionId);
    c.Method("isJSONPrimitive", &SessionImpl::isJSONPrimitive);
    c.Method("HandleCustomEventCount", &SessionImpl::HandleCustomEventCount);
    c.Property("state", &SessionImpl::get_state);
}

namespace
{
// Wall clock time in Unix milliseconds. A time stored by one run is subtracted from this in a
// later run, so a clock that restarts with the process would not do.
int64_t Now()
{
    return EpochTime::CreateFromNow()->get_UnixMilliseconds();
}

// The managed string is made only when logging is on, so a call costs little otherwise.
void Log(const char* text)
{
    if (Logger::EnableLogging)
        Logger::Info(String::New(text));
}

// A value other than Running or Paused reads as "Stopped".
const char* StateName(SessionImpl::State state)
{
    return state == SessionImpl::State::Running ? "Running" : state == SessionImpl::State::Paused ? "Paused" : "Stopped";
}

// 1 to 100 letters, digits, "-", "_" or ".": the id names a folder of the store.
bool IsAppIdText(const Ref<String>& appId)
{
    // An empty id would pass this loop and the length is not looked at. StartWithAppId turns away
    // empty and overlong ids before it calls here.
    for (char16_t c : appId->View())
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'_' || c == u'.'))
            return false;
    return true;
}
} // namespace

Ref<String> SessionImpl::get_k_QuarnCacheFolderPrefix()
{
    return "Quarn"_s;
}

Ref<String> SessionImpl::get_k_QuarnCacheFolderPostfix()
{
    return System::IO::Path::Combine("Cloud"_s, "Analytics"_s);
}

// Only keeps the services it is given; the one platform wrapper also serves as application, system
// and system info. The other collaborators need the app id for their folder or requests, so they
// wait for Initialize.
SessionImpl::SessionImpl(Ref<IPlatformWrapper> platformWrapper, Ref<ICoroutineManager> coroutineManager, Ref<IFileSystem> fileSystem)
    : m_Application(platformWrapper), m_CoroutineManager(coroutineManager), m_FileSystem(fileSystem), m_PlatformWrapper(platformWrapper),
      m_System(platformWrapper), m_SystemInfo(platformWrapper)
{
}

// Reads a saved value as T, or gives the fallback when the key is missing or holds another type.
// The type test is exact: a number read as int64_t must have been boxed as int64_t, which is why
// SetUserBirthYear widens its argument before storing it.
template <class T>
T SessionImpl::StoredValue(const char* key, T fallback)
{
    Ref<Object> value = m_SessionValues->GetItem(String::New(key));
    if (value == nullptr)
        return fallback;
    if constexpr (std::is_same_v<T, Ref<String>>)
    {
        // Strings are references, so a cast that yields null on a mismatch is enough; value types
        // need the separate test and unboxing below. A mismatch in either branch goes on to the
        // warning.
        if (Ref<String> text = As<String>(value))
            return text;
    }
    else if (Is<T>(value))
        return Unbox<T>(value);
    // A damaged or foreign values file: the key reads as unset.
    if (Logger::EnableLogging)
        Logger::Warning(String::Concat("The stored value of another type is taken as unset: "_s, String::New(key)));
    return fallback;
}

// Gathers the pairs into one dictionary, so that related values reach the store in a single
// PutItems call instead of one call for each key.
void SessionImpl::PutAndSave(std::initializer_list<std::pair<const char*, Ref<Object>>> values)
{
    Ref<ValueDictionary> items = New<ValueDictionary>();
    for (const auto& [key, value] : values)
        items->set_Item(String::New(key), value);
    m_SessionValues->PutItems(items, true);
}

// Starts the session for an app id and is the one way out of Stopped. The order is fixed: the id
// is checked, Initialize builds the collaborators, the configured limit and enabled flag are read,
// and only then does the session start.
int32_t SessionImpl::StartWithAppId(Ref<String> appId)
{
    Log("StartWithAppId");
    if (String::IsNullOrEmpty(appId))
        return static_cast<int32_t>(AnalyticsResultInternal::InvalidData);
    // While running, a second call ends here before the new id is examined, so a different app id
    // has no effect.
    if (state == State::Running)
        return static_cast<int32_t>(AnalyticsResultInternal::Ok);
    // Checked before the store's folder is made or a request is started.
    if (appId->get_Length() > 100)
        return static_cast<int32_t>(AnalyticsResultInternal::SizeLimitReached);
    if (!IsAppIdText(appId))
        return static_cast<int32_t>(AnalyticsResultInternal::InvalidData);
    // Set before Initialize, because GetCachePath and the session config read it there.
    m_AppId = appId;
    const AnalyticsResultInternal result = Initialize();
    if (result != AnalyticsResultInternal::Ok)
        return static_cast<int32_t>(result);
    // The configured limit can be read only once Initialize has made the config, so the fixed
    // limit of 100 above stands in until then. With a configured limit of 64, an id of 80
    // characters passes the first check and stops here, before the state becomes Running.
    if (appId->get_Length() > m_SessionConfig->get_maxAppIdSize())
        return static_cast<int32_t>(AnalyticsResultInternal::SizeLimitReached);
    // Set before the enabled check, so with analytics disabled the later public calls answer
    // AnalyticsDisabled, not NotInitialized, and a repeated StartWithAppId answers Ok.
    state = State::Running;
    if (!m_SessionConfig->get_analyticsEnabled())
        return static_cast<int32_t>(AnalyticsResultInternal::AnalyticsDisabled);
    m_SessionPauseTime = StoredValue<int64_t>(k_SessionPauseTime, 0);
    // A pause time of 0 means none was stored, as on a first run, and always gives a new session.
    // Otherwise the time since the stored moment decides.
    StartSession(m_SessionPauseTime == 0 ? true : SessionElapsedSincePause());
    // The current level was loaded before the session began, so it is reported by hand. This must
    // follow StartSession, which starts the event manager that takes the event.
    OnLevelWasLoaded(m_Application->get_loadedLevel());
    return static_cast<int32_t>(AnalyticsResultInternal::Ok);
}

// Builds the collaborators in order of need: the file store, the values kept in it, the user id
// read from those values, and then the objects that take these as arguments. Without a user id it
// stops early, and the config and all that follows are not made.
AnalyticsResultInternal SessionImpl::Initialize()
{
    m_FileStore = New<FileStore>(m_FileSystem, GetCachePath());
    m_SessionValues = New<SessionValues>(m_FileStore, String::New(k_ValuesFileName));
    Ref<String> userId = GetUserId();
    if (String::IsNullOrEmpty(userId))
        return AnalyticsResultInternal::InvalidData;
    m_UserId = userId;
    m_Rest = New<Rest>(m_CoroutineManager, m_PlatformWrapper);
    // Passing this makes the session the config's listener, whose callback is OnDownloadConfig.
    m_SessionConfig = New<SessionConfig>(m_Application, m_AppId, m_SessionValues, m_FileStore, String::New(k_ConfigFileName), m_Rest, m_UserId,
                                         m_PlatformWrapper, this);
    m_SessionConfig->set_debugDevice(IsDebugDevice());
    m_GameSessionInfoFactory = New<GameSessionInfoFactory>();
    m_SessionEventQueueFactory = New<SessionEventQueueFactory>();
    m_ArchiveManager = New<ArchiveManager>(m_FileStore, m_FileSystem, m_GameSessionInfoFactory, m_SessionEventQueueFactory);
    m_EventManager = New<EventManager>(m_Application, m_SessionConfig, m_ArchiveManager, m_GameSessionInfoFactory, m_SessionEventQueueFactory);
    // The last argument is the flag that OnDownloadConfig stored in an earlier run, or false if
    // there was none.
    m_DataDispatcher = New<DataDispatcher>(m_Application, m_CoroutineManager, m_SessionConfig, m_EventManager, m_Rest,
                                           StoredValue<bool>(k_HasDownloadedConfig, false));
    return AnalyticsResultInternal::Ok;
}

// The path is the persistent data path, the prefix, the app id and then the postfix folders, so
// each app id gets its own saved values and queued events.
Ref<String> SessionImpl::GetCachePath()
{
    Ref<String> appFolder = m_FileSystem->PathCombine(Array<String>::New({m_AppId, get_k_QuarnCacheFolderPostfix()}));
    return m_FileSystem->PathCombine(Array<String>::New({m_Application->get_persistentDataPath(), get_k_QuarnCacheFolderPrefix(), appFolder}));
}

// Returns the stored id if there is one; otherwise makes a GUID and stores it, so later runs
// report the same user. A missing or overlong GUID gives null and is not stored, and Initialize
// then answers InvalidData.
Ref<String> SessionImpl::GetUserId()
{
    if (Ref<String> stored = StoredValue<Ref<String>>(k_UserId, nullptr))
        return stored;
    Ref<String> guid = m_System->NewGuid();
    if (guid == nullptr || guid->get_Length() > k_MaxUserIdSize)
        return nullptr;
    m_SessionValues->PutItem(String::New(k_UserId), guid, true);
    return guid;
}

// The editor counts as a debug device. Elsewhere only iPhone and Android players are judged by
// their install mode, compared in upper case, so "Simulator" and "SIMULATOR" both match. An
// unknown mode gives false.
bool SessionImpl::IsDebugDevice()
{
    if (m_Application->get_isEditor())
        return true;
    if (!m_PlatformWrapper->get_isIPhonePlayer() && !m_PlatformWrapper->get_isAndroidPlayer())
        return false;
    Ref<String> mode = As<String>(GetPlatformInfo(String::New(AnalyticsEvent::AppInstallMode)));
    if (mode == nullptr)
        return false;
    Ref<String> upper = mode->ToUpper();
    return upper == "DEV_RELEASE" || upper == "SIMULATOR";
}

// Tells whether the break was long enough for a new session. With a timeout of 1,800,000 ms, a
// pause of 500,000 ms continues the old session, as does one of exactly 1,800,000; one millisecond
// more starts a new one. It needs m_SessionConfig and a current m_SessionPauseTime.
bool SessionImpl::SessionElapsedSincePause()
{
    const int64_t elapsed = Now() - m_SessionPauseTime;
    const int64_t timeout = m_SessionConfig->get_resumeTimeoutInMillSeconds();
    if (Logger::EnableLogging)
        Logger::Info(String::Format(">>>>>>>> SessionElapsedSincePause {0} {1} <<<<<<<<", elapsed, timeout));
    return elapsed > timeout;
}

// Handles three cases: a new session, a resume within the same process (the event manager is
// ready), and an old session continued by a new process (not ready, so the saved state is read
// back). All three end by checking for version changes and stamping the time.
void SessionImpl::StartSession(bool newSession)
{
    if (Logger::EnableLogging)
        Logger::Info(String::Concat("StartSession "_s, newSession ? "True"_s : "False"_s));
    if (newSession)
    {
        // The totals are cleared and saved first, so the store does not keep the old session's
        // totals beside the new session id.
        ResetSessionValues();
        SaveSessionValues();
        if (m_EventManager->IsReady())
            m_DataDispatcher->Resume();
        else
            m_DataDispatcher->Start();
        // A random id marks the new session. The manager must start before its active id is read
        // for the store and before the start event is queued.
        m_EventManager->Start(m_AppId, m_UserId, m_System->GetLongRandom());
        m_SessionValues->PutItem(String::New(AnalyticsEvent::SessionId), Box(m_EventManager->GetActiveSessionId()), true);
        QueueEvent(New<AppStartEvent>());
    }
    else if (m_EventManager->IsReady())
    {
        m_DataDispatcher->Resume();
        m_EventManager->Resume();
    }
    else
    {
        // The process was restarted within the timeout, so clicks, key strokes and duration go on
        // from their saved values and the old session id is used again. No start event is queued
        // on this path.
        RestoreSessionValues();
        int64_t lastSessionId = StoredValue<int64_t>(AnalyticsEvent::SessionId, 0);
        if (Logger::EnableLogging)
            Logger::Info(String::Format("StartSession False lastSessionId {0}", lastSessionId));
        m_DataDispatcher->Start();
        // 0 means that no session id was stored, so a random one takes its place.
        if (lastSessionId == 0)
            lastSessionId = m_System->GetLongRandom();
        m_EventManager->Start(m_AppId, m_UserId, lastSessionId);
    }
    // This may queue an event, so it comes after the event manager has been started or resumed in
    // whichever branch ran.
    LookForVersionChange();
    // Despite its name, m_SessionPauseTime holds the start time while the app runs:
    // SecondsSinceLastReport counts from it until the first running event. It is stored as well,
    // so a run that ends without a pause still leaves a time for the next start to compare with.
    m_SessionStartTime = m_SessionPauseTime = Now();
    PutAndSave({{k_SessionPauseTime, Box(m_SessionPauseTime)}, {AnalyticsEvent::SessionId, Box(m_EventManager->GetActiveSessionId())}});
}

// Looks up one platform value by its event key. The result is a string or, for RootedJailbroken, a
// boxed bool, so callers must test its type. An unknown or null key gives null.
Ref<Object> SessionImpl::GetPlatformInfo(Ref<String> typeName)
{
    if (typeName == nullptr)
        return nullptr;
    if (typeName == AnalyticsEvent::OSVer)
        return m_SystemInfo->get_operatingSystem();
    if (typeName == AnalyticsEvent::SdkVersion)
        return QuarnAnalyticsVersion::get_SDK_Version();
    if (typeName == AnalyticsEvent::Timezone)
        return EpochTime::get_TimeZoneStringInGMT();
    // The values above do not come from the platform wrapper; those below do, hence the check at
    // this point.
    if (m_PlatformWrapper == nullptr)
        return nullptr;
    if (typeName == AnalyticsEvent::AppVer)
        return m_PlatformWrapper->get_appVersion();
    if (typeName == AnalyticsEvent::AppName)
        return m_PlatformWrapper->get_appBundleIdentifier();
    if (typeName == AnalyticsEvent::AppInstallMode)
        return m_PlatformWrapper->get_appInstallMode();
    if (typeName == AnalyticsEvent::RootedJailbroken)
        return Box(m_PlatformWrapper->get_isRootedOrJailbroken());
    return nullptr;
}

// Reports whether a text value differs from the stored one and hands the current value back
// through value. Stored "1.0" and current "1.1" is a change, and so is nothing stored and current
// "1.0". A current value that is null never counts as a change.
bool SessionImpl::IsPlatformChangedValue(Ref<String> typeName, Ref<String>& value)
{
    Ref<String> stored = StoredValue<Ref<String>>(typeName->ToUTF8().c_str(), nullptr);
    value = As<String>(GetPlatformInfo(typeName));
    if (stored == nullptr || value == nullptr)
        return value != nullptr;
    return !String::Equals(stored, value);
}

// The flag form treats a missing stored value as false. On a first run a flag of false is
// therefore no change, while true is one.
bool SessionImpl::IsPlatformChangedValue(Ref<String> typeName, bool& value)
{
    const bool stored = StoredValue<bool>(typeName->ToUTF8().c_str(), false);
    Ref<Object> current = GetPlatformInfo(typeName);
    value = current != nullptr && Is<bool>(current) && Unbox<bool>(current);
    return stored != value;
}

// Compares five platform values with those of the last report and queues one device event if at
// least one differs. The event carries the full set of values, and the changed list names the ones
// that differ.
void SessionImpl::LookForVersionChange()
{
    Ref<String> osVer, appVer, sdkVer, timezone;
    bool jailbroken = false;
    // Each call also fills in its current value, so all five run before the test below; joining
    // them with || would leave later values unset after the first change.
    const bool osChanged = IsPlatformChangedValue(String::New(AnalyticsEvent::OSVer), osVer);
    const bool appChanged = IsPlatformChangedValue(String::New(AnalyticsEvent::AppVer), appVer);
    const bool sdkChanged = IsPlatformChangedValue(String::New(AnalyticsEvent::SdkVersion), sdkVer);
    const bool zoneChanged = IsPlatformChangedValue(String::New(AnalyticsEvent::Timezone), timezone);
    const bool jailbreakChanged = IsPlatformChangedValue(String::New(AnalyticsEvent::RootedJailbroken), jailbroken);
    if (!osChanged && !appChanged && !sdkChanged && !zoneChanged && !jailbreakChanged)
        return;
    Ref<DeviceInfoEvent> event = New<DeviceInfoEvent>();
    event->SetDeviceMake(m_Application->get_deviceMake());
    event->SetDeviceModel(m_SystemInfo->get_deviceModel());
    event->SetProcessorType(m_SystemInfo->get_processorType());
    event->SetSystemMemorySize(String::Format("{0}", m_SystemInfo->get_systemMemorySize()));
    event->SetGameEngineVersion(m_Application->get_quarnVersion());
    event->SetAppName(As<String>(GetPlatformInfo(String::New(AnalyticsEvent::AppName))));
    event->SetAppInstallMode(As<String>(GetPlatformInfo(String::New(AnalyticsEvent::AppInstallMode))));
    event->SetIsRootedOrJailbroken(jailbroken);
    event->SetOSVersion(osVer);
    event->SetTimezone(timezone);
    event->SetDeviceId(m_SystemInfo->get_deviceUniqueIdentifier());
    event->SetAppVersion(appVer);

    // The values just compared become the stored ones, so the next start does not report the same
    // change again.
    Ref<ValueDictionary> current = New<ValueDictionary>();
    current->set_Item(String::New(AnalyticsEvent::SdkVersion), sdkVer);
    current->set_Item(String::New(AnalyticsEvent::OSVer), osVer);
    current->set_Item(String::New(AnalyticsEvent::Timezone), timezone);
    current->set_Item(String::New(AnalyticsEvent::RootedJailbroken), Box(jailbroken));
    // The app version can be null, and it is then left out, so the stored version stays as it was.
    if (appVer != nullptr)
        current->set_Item(String::New(AnalyticsEvent::AppVer), appVer);
    m_SessionValues->PutItems(current, true);

    Ref<List<String>> changed = New<List<String>>();
    if (appChanged)
        changed->Add(String::New(AnalyticsEvent::AppVer));
    if (osChanged)
        changed->Add(String::New(AnalyticsEvent::OSVer));
    if (zoneChanged)
        changed->Add(String::New(AnalyticsEvent::Timezone));
    if (sdkChanged)
        changed->Add(String::New(AnalyticsEvent::SdkVersion));
    if (jailbreakChanged)
        changed->Add(String::New(AnalyticsEvent::RootedJailbroken));
    event->SetChanged(changed);
    QueueEvent(event);
}

void SessionImpl::OnAppPause()
{
    if (Logger::EnableLogging)
        Logger::Info(String::Concat("SessionImpl Pause "_s, String::New(StateName(state))));
    // Only a running session can be paused, so a repeated pause does not report the same time
    // twice. It also keeps PauseSession from using m_SessionConfig before Initialize has set it.
    if (state != State::Running)
        return;
    state = State::Paused;
    PauseSession();
}

void SessionImpl::PauseSession()
{
    Log("SessionImpl PauseSession START");
    if (m_SessionConfig->get_analyticsEnabled())
    {
        // Goes first because it may queue a running event, which must reach the event manager and
        // dispatcher before they are paused.
        HandleSessionPause();
        m_EventManager->Pause();
        m_DataDispatcher->Pause();
    }
    Log("SessionImpl PauseSession DONE");
}

// Whole seconds since the last running event or, if none was sent since the session started or
// resumed, since m_SessionPauseTime. From 10,000 to 12,900 ms gives 2.
int32_t SessionImpl::SecondsSinceLastReport()
{
    const int64_t base = m_AppRunningSentTime > 0 ? m_AppRunningSentTime : m_SessionPauseTime;
    return static_cast<int32_t>((Now() - base) / 1000);
}

void SessionImpl::HandleSessionPause()
{
    // Taken before m_SessionPauseTime is overwritten below, since that field may be the base of
    // the count.
    const int32_t seconds = SecondsSinceLastReport();
    if (seconds > 0)
        QueueAppRunningEvent(seconds);
    m_SessionPauseTime = Now();
    m_SessionValues->PutItem(String::New(k_SessionPauseTime), Box(m_SessionPauseTime), true);
    SaveSessionValues();
}

void SessionImpl::OnAppResume()
{
    if (Logger::EnableLogging)
        Logger::Info(String::Concat("SessionImpl Resume "_s, String::New(StateName(state))));
    // The state is tested first: Paused is reached only after a start, so m_SessionConfig is set
    // by the time it is used.
    if (state != State::Paused || !m_SessionConfig->get_analyticsEnabled())
        return;
    // Cleared so that counting starts again from the time StartSession stamps. If the last report
    // was at 10 s and the app came back at 300 s, the old value would count the 290 s away as
    // running time.
    m_AppRunningSentTime = 0;
    state = State::Running;
    StartSession(SessionElapsedSincePause());
}

void SessionImpl::OnLevelWasLoaded(int32_t level)
{
    if (Logger::EnableLogging)
        Logger::Info(String::Format("===========>>>> SessionImpl OnLevelWasLoaded {0}", level));
    // The state test must come first, because m_SessionConfig is set only by Initialize. A paused
    // session still reports the level.
    if (state == State::Stopped || !m_SessionConfig->get_analyticsEnabled())
        return;
    if (m_SessionPauseTime > 0)
    {
        // The time up to this load is reported ahead of the scene event. Under one second nothing
        // is queued and the base stays put, so 700 ms now and 600 ms later still add up to 1
        // second.
        const int32_t seconds = SecondsSinceLastReport();
        if (seconds > 0)
            QueueAppRunningEvent(seconds);
    }
    Ref<ValueDictionary> data = New<ValueDictionary>();
    data->set_Item(String::New(AnalyticsEvent::SceneLevelNumber), Box(level));
    data->set_Item(String::New(AnalyticsEvent::SceneTotalLevels), Box(m_Application->get_levelCount()));
    data->set_Item(String::New(AnalyticsEvent::SceneLevelName), m_Application->get_loadedLevelName());
    Ref<Analytics::CustomEvent> sceneLoad = New<Analytics::CustomEvent>(String::New(AnalyticsEvent::EventSceneLoad));
    sceneLoad->SetEventData(data);
    QueueEvent(sceneLoad);
    m_DataDispatcher->DispatchNow();
}

// Adds the interval to the session total and sends the total, not the interval: reports of 30 and
// then 12 seconds carry 30 and then 42. The total is saved before the event is queued, and the
// time set last begins the next interval.
void SessionImpl::QueueAppRunningEvent(int32_t delayInSeconds)
{
    m_AppSessionDuration += delayInSeconds;
    SaveSessionValues();
    QueueEvent(New<AppRunningEvent>(m_AppSessionDuration, m_KeyStrokes, m_ClickCount));
    m_AppRunningSentTime = Now();
}

void SessionImpl::QueueEvent(Ref<AnalyticsEvent> event)
{
    // Queued before the dispatch, so a high priority event is already in place when sending is
    // asked for.
    m_EventManager->QueueEvent(event);
    if (event->get_HighPriority())
        m_DataDispatcher->DispatchNow();
}

// The config's callback. The stored flag is what Initialize passes to the dispatcher on the next
// start. Dispatch is allowed before it is asked for, and neither happens if the config turns
// analytics off.
void SessionImpl::OnDownloadConfig()
{
    m_SessionValues->PutItem(String::New(k_HasDownloadedConfig), Box(true), true);
    if (m_SessionConfig->get_analyticsEnabled())
    {
        m_DataDispatcher->AllowDispatch();
        m_DataDispatcher->DispatchNow();
    }
}

void SessionImpl::SaveSessionValues()
{
    PutAndSave({{AnalyticsEvent::Clicks, Box(m_ClickCount)}, {AnalyticsEvent::KeyPresses, Box(m_KeyStrokes)},
                {AnalyticsEvent::Duration, Box(m_AppSessionDuration)}});
}

// Reads the keys that SaveSessionValues writes, so the two must change together. A missing key or
// one of another type gives 0.
void SessionImpl::RestoreSessionValues()
{
    m_ClickCount = StoredValue<int64_t>(AnalyticsEvent::Clicks, 0);
    m_KeyStrokes = StoredValue<int64_t>(AnalyticsEvent::KeyPresses, 0);
    m_AppSessionDuration = StoredValue<int64_t>(AnalyticsEvent::Duration, 0);
}

void SessionImpl::ResetSessionValues()
{
    m_AppSessionDuration = 0;
    m_KeyStrokes = 0;
    m_ClickCount = 0;
}

namespace
{
constexpr int32_t Result(AnalyticsResultInternal result)
{
    return static_cast<int32_t>(result);
}
} // namespace

// The limit is inclusive and counts UTF-16 units, not bytes: 10 units pass a limit of 10. The
// input must not be null, so callers test for null or empty first.
bool SessionImpl::isStringWithinLimit(Ref<String> input, int64_t sizeLimit)
{
    return static_cast<int64_t>(input->get_Length()) <= sizeLimit;
}

// Stores the attribute and queues its event unless an equal value is already stored. Both cases
// return Ok, so a caller may set the same attribute on each launch without sending it again.
int32_t SessionImpl::SendUserAttribute(const char* key, Ref<Object> value, Ref<AnalyticsEvent> event)
{
    Ref<Object> stored = m_SessionValues->GetItem(String::New(key));
    if (stored != nullptr && Object::Equals(stored, value))
        return Result(AnalyticsResultInternal::Ok);
    m_SessionValues->PutItem(String::New(key), value, true);
    QueueEvent(event);
    return Result(AnalyticsResultInternal::Ok);
}

int32_t SessionImpl::SetUserId(Ref<String> userId)
{
    // The state check leads in the public calls because m_SessionConfig, read further down, exists
    // only after Initialize.
    if (state != State::Running)
        return Result(AnalyticsResultInternal::NotInitialized);
    if (String::IsNullOrEmpty(userId))
        return Result(AnalyticsResultInternal::InvalidData);
    if (!isStringWithinLimit(userId, m_SessionConfig->get_maxUserIdSize()))
        return Result(AnalyticsResultInternal::SizeLimitReached);
    if (!m_SessionConfig->get_analyticsEnabled())
        return Result(AnalyticsResultInternal::AnalyticsDisabled);
    Ref<UserInfoEvent> event = New<UserInfoEvent>();
    event->SetCustomUserId(userId);
    if (String::Equals(StoredValue<Ref<String>>(AnalyticsEvent::CustomUserId, String::get_Empty()), userId))
        return Result(AnalyticsResultInternal::Ok);
    return SendUserAttribute(AnalyticsEvent::CustomUserId, userId, event);
}

int32_t SessionImpl::SetUserGender(Ref<String> userGender)
{
    if (state != State::Running)
        return Result(AnalyticsResultInternal::NotInitialized);
    if (!m_SessionConfig->get_analyticsEnabled())
        return Result(AnalyticsResultInternal::AnalyticsDisabled);
    Ref<UserInfoEvent> event = New<UserInfoEvent>();
    event->SetUserGender(userGender);
    if (String::Equals(StoredValue<Ref<String>>(AnalyticsEvent::Gender, String::get_Empty()), userGender))
        return Result(AnalyticsResultInternal::Ok);
    return SendUserAttribute(AnalyticsEvent::Gender, userGender, event);
}

int32_t SessionImpl::SetUserBirthYear(int32_t birthYear)
{
    if (state != State::Running)
        return Result(AnalyticsResultInternal::NotInitialized);
    if (!m_SessionConfig->get_analyticsEnabled())
        return Result(AnalyticsResultInternal::AnalyticsDisabled);
    Ref<UserInfoEvent> event = New<UserInfoEvent>();
    event->SetUserBirthYear(birthYear);
    // With 1990 stored, another 1990 returns Ok and queues nothing. With nothing stored the
    // comparison is with -1, so a birth year of -1 also queues nothing.
    if (StoredValue<int64_t>(AnalyticsEvent::BirthYear, -1) == static_cast<int64_t>(birthYear))
        return Result(AnalyticsResultInternal::Ok);
    // Boxed as int64_t to match the read above: a boxed int32_t would be taken as another type and
    // read as unset, and each call would then send the year again.
    return SendUserAttribute(AnalyticsEvent::BirthYear, Box(static_cast<int64_t>(birthYear)), event);
}

int32_t SessionImpl::Transaction(Ref<String> productId, System::Decimal amount, Ref<String> currency, Ref<String> receiptPurchaseData,
                                 Ref<String> signature)
{
    if (state != State::Running)
        return Result(AnalyticsResultInternal::NotInitialized);
    if (String::IsNullOrEmpty(productId) || String::IsNullOrEmpty(currency))
        return Result(AnalyticsResultInternal::InvalidData);
    if (!isStringWithinLimit(productId, m_SessionConfig->get_maxProductIdSize()) ||
        !isStringWithinLimit(currency, m_SessionConfig->get_maxCurrencySize()))
        return Result(AnalyticsResultInternal::SizeLimitReached);
    if (!m_SessionConfig->get_analyticsEnabled())
        return Result(AnalyticsResultInternal::AnalyticsDisabled);
    // Taken only after the checks have passed, so a refused transaction does not use up a number.
    const int64_t transactionId = GenerateTransactionId();
    QueueEvent(New<TransactionEvent>(productId, amount, currency, receiptPurchaseData, signature, transactionId));
    return Result(AnalyticsResultInternal::Ok);
}

// A counter kept in the saved values, so numbers go on across sessions and runs: nothing stored
// gives 1, a stored 41 gives 42. The new number is stored before the caller queues its event, so
// the next call moves on from it.
int64_t SessionImpl::GenerateTransactionId()
{
    const int64_t id = StoredValue<int64_t>(AnalyticsEvent::TransactionId, 0) + 1;
    m_SessionValues->PutItem(String::New(AnalyticsEvent::TransactionId), Box(id), true);
    return id;
}

// Checks the name, enabled flag, item count, total size and value types, in that order, and the
// hourly count last. Null eventData is allowed and skips the data checks.
int32_t SessionImpl::CustomEvent(Ref<String> customEventName, Ref<ValueDictionary> eventData)
{
    if (state != State::Running)
        return Result(AnalyticsResultInternal::NotInitialized);
    if (String::IsNullOrEmpty(customEventName))
        return Result(AnalyticsResultInternal::InvalidData);
    if (!isStringWithinLimit(customEventName, m_SessionConfig->get_maxCustomEventNameSize()))
        return Result(AnalyticsResultInternal::SizeLimitReached);
    if (!m_SessionConfig->get_analyticsEnabled())
        return Result(AnalyticsResultInternal::AnalyticsDisabled);
    if (eventData != nullptr)
    {
        if (eventData->get_Count() > m_SessionConfig->get_customEventMaxNumbOfItems())
        {
            if (Logger::EnableLogging)
                Logger::Info(String::Format("SessionImpl CustomEvent <AnalyticsResultInternal.TooManyItems> {0} max allowed {1}",
                                            eventData->get_Count(), m_SessionConfig->get_customEventMaxNumbOfItems()));
            return Result(AnalyticsResultInternal::TooManyItems);
        }
        bool validData = false;
        // An unsupported value makes the size 0 and validData false, so it normally passes this
        // test and is answered as InvalidData below.
        if (CalculateCustomEventSize(eventData, validData) > m_SessionConfig->get_customEventMaxTotalItemsSize())
        {
            if (Logger::EnableLogging)
                Logger::Info(String::Format("SessionImpl CustomEvent <AnalyticsResultInternal.SizeLimitReached> max allowed {0}",
                                            m_SessionConfig->get_customEventMaxTotalItemsSize()));
            return Result(AnalyticsResultInternal::SizeLimitReached);
        }
        if (!validData)
        {
            Log("SessionImpl CustomEvent <AnalyticsResultInternal.InvalidData>");
            return Result(AnalyticsResultInternal::InvalidData);
        }
    }
    // Comes last because a successful call counts the event; an event refused for its data must
    // not use up part of the hourly allowance.
    if (!HandleCustomEventCount(m_SessionConfig->get_customEventMaxEventPerHour()))
    {
        if (Logger::EnableLogging)
            Logger::Info(String::Format("SessionImpl CustomEvent <AnalyticsResultInternal.TooManyRequests> max allowed {0}",
                                        m_SessionConfig->get_customEventMaxEventPerHour()));
        return Result(AnalyticsResultInternal::TooManyRequests);
    }
    Ref<Analytics::CustomEvent> event = New<Analytics::CustomEvent>(customEventName);
    if (eventData != nullptr)
        event->SetEventData(eventData);
    QueueEvent(event);
    return Result(AnalyticsResultInternal::Ok);
}

// Adds up the lengths of keys and of values as text; a null value adds only its key. For {"level":
// 12, "boss": null} that is 5 + 2 + 4 = 11. The first unsupported value ends the count with
// validData false, and an empty dictionary is valid with size 0.
int64_t SessionImpl::CalculateCustomEventSize(Ref<ValueDictionary> dict, bool& validData)
{
    int64_t size = 0;
    for (KeyValuePair<String, Object> entry : *dict)
    {
        if (entry.Value == nullptr)
        {
            size += entry.Key->get_Length();
            continue;
        }
        if (!isJSONPrimitive(entry.Value))
        {
            validData = false;
            return 0;
        }
        Ref<String> text = entry.Value->ToString();
        size += entry.Key->get_Length() + (text != nullptr ? text->get_Length() : 0);
    }
    validData = true;
    return size;
}

// Accepts numbers, text, bool and char, so nested lists and dictionaries are refused. Null matches
// none of these types, which is why CalculateCustomEventSize handles it beforehand.
bool SessionImpl::isJSONPrimitive(Ref<Object> value)
{
    return Is<uint8_t>(value) || Is<int8_t>(value) || Is<uint16_t>(value) || Is<uint32_t>(value) || Is<uint64_t>(value) || Is<int16_t>(value) ||
           Is<int32_t>(value) || Is<int64_t>(value) || Is<System::Decimal>(value) || Is<double>(value) || Is<float>(value) ||
           Is<String>(value) || Is<bool>(value) || Is<char16_t>(value);
}

// Counts custom events in a fixed window that opens with its first event, and returns false once
// the limit is reached. With a limit of 3, three events pass and the fourth is refused until the
// window has run out. Refused events are not counted.
bool SessionImpl::HandleCustomEventCount(int64_t limitCountPerHour)
{
    const int64_t now = Now();
    // With no stored start the fallback lies exactly one window back, so the strict comparison
    // below fails and a new window opens with a count of 1.
    const int64_t windowStart = StoredValue<int64_t>(AnalyticsEvent::CustomEventTime, now - k_CustomEventLimitTimeInMillSec);
    int64_t count = 1;
    if (now - windowStart < k_CustomEventLimitTimeInMillSec)
    {
        const int64_t counted = StoredValue<int64_t>(AnalyticsEvent::CustomEventCount, 0);
        if (counted >= limitCountPerHour)
            return false;
        count = counted + 1;
    }
    else
        m_SessionValues->PutItem(String::New(AnalyticsEvent::CustomEventTime), Box(now), false);
    // The count and window start are put with false, where the other puts in this code pass true.
    m_SessionValues->PutItem(String::New(AnalyticsEvent::CustomEventCount), Box(count), false);
    return true;
}
