// QuarnEngine.Cloud.Analytics.SessionImpl: the analytics session. StartWithAppId wires the store,
// values, configuration, event manager and dispatcher, then continues the previous session or
// begins a new one; pauses, resumes, level loads, clicks and keys become app-start, device
// information, app-running and scene-load events. The application id is checked before anything is
// made, and stored values of another type read as their key's default with a warning, so a start
// never throws for outside data. Main thread only.
#pragma once

#include "Scripts/QuarnEngine.Cloud.Analytics/DataDispatcher.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionConfig.h"

namespace QuarnEngine::Cloud::Analytics
{
enum class AnalyticsResultInternal : int32_t
{
    Ok = 0,
    NotInitialized = 1,
    AnalyticsDisabled = 2,
    TooManyItems = 3,
    SizeLimitReached = 4,
    TooManyRequests = 5,
    InvalidData = 6,
    UnsupportedPlatform = 7,
};

class IGameObserverListener : public Oxbind::Interface
{
    OXBIND_INTERFACE(IGameObserverListener)
public:
    virtual void OnAppPause() = 0;
    virtual void OnAppResume() = 0;
    virtual void OnClick() = 0;
    virtual void OnKey() = 0;
    virtual void OnLevelWasLoaded(int32_t level) = 0;
};

class IQuarnAnalyticsSession : public Oxbind::Interface
{
    OXBIND_INTERFACE(IQuarnAnalyticsSession)
public:
    virtual int32_t StartWithAppId(Ref<System::String> appId) = 0;
    virtual int32_t SetUserId(Ref<System::String> userId) = 0;
    virtual int32_t SetUserGender(Ref<System::String> userGender) = 0;
    virtual int32_t SetUserBirthYear(int32_t birthYear) = 0;
    virtual int32_t Transaction(Ref<System::String> productId, System::Decimal amount, Ref<System::String> currency,
                                Ref<System::String> receiptPurchaseData, Ref<System::String> signature) = 0;
    virtual int32_t CustomEvent(Ref<System::String> customEventName, Ref<ValueDictionary> eventData) = 0;
};

class SessionImpl : public System::Object, public IGameObserverListener, public ISessionConfigListener, public IQuarnAnalyticsSession
{
    OXBIND_CLASS(SessionImpl, System::Object)
public:
    enum class State : int32_t
    {
        Stopped = 0,
        Running = 1,
        Paused = 2,
    };

    static constexpr const char* k_ValuesFileName = "values";
    static constexpr const char* k_ConfigFileName = "config";
    static constexpr const char* k_SessionPauseTime = "session_pause_time";
    static constexpr const char* k_UserId = "user_id";
    static constexpr const char* k_HasDownloadedConfig = "has_downloaded_config";
    static constexpr int64_t k_CustomEventLimitTimeInMillSec = 3600000;
    static constexpr int32_t k_MaxUserIdSize = 100;

    SessionImpl(Ref<IPlatformWrapper> platformWrapper, Ref<ICoroutineManager> coroutineManager, Ref<IFileSystem> fileSystem);

    void OnAppPause() override;
    void OnAppResume() override;
    void OnClick() override { ++m_ClickCount; }
    void OnKey() override { ++m_KeyStrokes; }
    void OnLevelWasLoaded(int32_t level) override;
    void OnDownloadConfig() override;
    int32_t StartWithAppId(Ref<System::String> appId) override;
    int32_t SetUserId(Ref<System::String> userId) override;
    int32_t SetUserGender(Ref<System::String> userGender) override;
    int32_t SetUserBirthYear(int32_t birthYear) override;
    int32_t Transaction(Ref<System::String> productId, System::Decimal amount, Ref<System::String> currency,
                        Ref<System::String> receiptPurchaseData, Ref<System::String> signature) override;
    int32_t CustomEvent(Ref<System::String> customEventName, Ref<ValueDictionary> eventData) override;

    static bool isStringWithinLimit(Ref<System::String> input, int64_t sizeLimit);
    int64_t GenerateTransactionId();
    static int64_t CalculateCustomEventSize(Ref<ValueDictionary> dict, bool& validData);
    static bool isJSONPrimitive(Ref<System::Object> value);
    bool HandleCustomEventCount(int64_t limitCountPerHour);

    State get_state() { return state; }

    AnalyticsResultInternal Initialize();
    Ref<System::String> GetCachePath();
    Ref<System::String> GetUserId();
    bool IsDebugDevice();
    bool SessionElapsedSincePause();
    void StartSession(bool newSession);
    void PauseSession();
    void HandleSessionPause();
    void QueueEvent(Ref<AnalyticsEvent> event);
    void QueueAppRunningEvent(int32_t delayInSeconds);
    void SaveSessionValues();
    void RestoreSessionValues();
    void ResetSessionValues();
    void LookForVersionChange();
    Ref<System::Object> GetPlatformInfo(Ref<System::String> typeName);
    bool IsPlatformChangedValue(Ref<System::String> typeName, Ref<System::String>& value);
    bool IsPlatformChangedValue(Ref<System::String> typeName, bool& value);

    // Tests: the parts the session made.
    Ref<EventManager> get_EventManager() { return m_EventManager; }
    Ref<SessionConfig> get_SessionConfig() { return m_SessionConfig; }
    Ref<ISessionValues> get_SessionValues() { return m_SessionValues; }
    int64_t get_AppSessionDuration() { return m_AppSessionDuration; }
    int64_t get_ClickCount() { return m_ClickCount; }

    // "Quarn", and "Cloud" joined with "Analytics".
    static Ref<System::String> get_k_QuarnCacheFolderPrefix();
    static Ref<System::String> get_k_QuarnCacheFolderPostfix();

private:
    Ref<IApplication> m_Application;
    Ref<ICoroutineManager> m_CoroutineManager;
    Ref<DataDispatcher> m_DataDispatcher;
    Ref<IGameSessionInfoFactory> m_GameSessionInfoFactory;
    Ref<ISessionEventQueueFactory> m_SessionEventQueueFactory;
    Ref<EventManager> m_EventManager;
    Ref<IArchiveManager> m_ArchiveManager;
    Ref<SessionConfig> m_SessionConfig;
    Ref<ISessionValues> m_SessionValues;
    Ref<IFileStore> m_FileStore;
    Ref<IFileSystem> m_FileSystem;
    Ref<IPlatformWrapper> m_PlatformWrapper;
    Ref<IRest> m_Rest;
    Ref<ISystem> m_System;
    Ref<ISystemInfo> m_SystemInfo;
    Ref<System::String> m_UserId;
    Ref<System::String> m_AppId;
    int64_t m_SessionStartTime = 0;
    int64_t m_SessionPauseTime = 0;
    int64_t m_AppRunningSentTime = 0;
    int64_t m_AppSessionDuration = 0;
    int64_t m_KeyStrokes = 0;
    int64_t m_ClickCount = 0;
    State state = State::Stopped;

    // The stored value of `key` as T; absent or of another type (with a warning) gives `fallback`.
    template <class T>
    T StoredValue(const char* key, T fallback);
    void PutAndSave(std::initializer_list<std::pair<const char*, Ref<System::Object>>> values);
    // Sends a user attribute when it differs from the one stored under `key`.
    int32_t SendUserAttribute(const char* key, Ref<System::Object> value, Ref<AnalyticsEvent> event);
    // The seconds since the last app-running event, else since the last start or resume.
    int32_t SecondsSinceLastReport();
};
} // namespace QuarnEngine::Cloud::Analytics

OXBIND_ENUM(QuarnEngine::Cloud::Analytics::AnalyticsResultInternal)
OXBIND_ENUM(QuarnEngine::Cloud::Analytics::SessionImpl::State)
