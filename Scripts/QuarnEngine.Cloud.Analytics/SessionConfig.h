// QuarnEngine.Cloud.Analytics.ISessionConfig, ISessionConfigListener and SessionConfig: every tunable
// of the client, from built-in defaults, the stored configuration document and a conditional fetch of
// a newer one (ETag). Both documents are outside data: the stored one is applied as far as it reads
// (a failure ends the restore with a warning); a downloaded one replaces the stored document only when
// it reads as a JSON object and applies whole, otherwise nothing changes. Out-of-range values are
// refused one by one, and an events address is taken only for a configured host. The service
// locations are build settings, empty by default: without a configuration location nothing is asked.
// Main thread only.
#pragma once

#include "Scripts/QuarnEngine.Cloud.Analytics/PlatformWrapper.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Rest.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionValues.h"

namespace QuarnEngine::Cloud::Analytics
{
class ISessionConfig : public Oxbind::Interface
{
    OXBIND_INTERFACE(ISessionConfig)
public:
    virtual bool get_analyticsEnabled() = 0;
    virtual Ref<System::String> get_eventsEndPoint() = 0;
    virtual int64_t get_requestNumbOfEvents() = 0;
    virtual int64_t get_maxNumbOfEventInGroup() = 0;
    virtual int64_t get_maxTimeoutForGrouping() = 0;
    virtual int64_t get_maxNumbOfEventInQueue() = 0;
    virtual int64_t get_resumeTimeoutInMillSeconds() = 0;
    virtual Ref<Array<int64_t>> get_dispatcherWaitTimeInSeconds() = 0;
    virtual bool get_debugDevice() = 0;
    virtual void set_debugDevice(bool value) = 0;
};

class ISessionConfigListener : public Oxbind::Interface
{
    OXBIND_INTERFACE(ISessionConfigListener)
public:
    // After a newly downloaded document has been stored and applied.
    virtual void OnDownloadConfig() = 0;
};

class SessionConfig : public System::Object, public ISessionConfig
{
    OXBIND_CLASS(SessionConfig, System::Object)
public:
    // Defaults, default endpoints, the stored document, then the request (not waited for).
    SessionConfig(Ref<IApplication> application, Ref<System::String> appid, Ref<ISessionValues> sessionValues,
                  Ref<IFileStore> fileStore, Ref<System::String> configFileName, Ref<IRest> rest, Ref<System::String> userId,
                  Ref<IPlatformWrapper> platformWrapper, Ref<ISessionConfigListener> sessionConfigListener);

    bool get_analyticsEnabled() override { return m_AnalyticsEnabled; }
    Ref<System::String> get_eventsEndPoint() override { return m_EventsEndPoint; }
    int64_t get_requestNumbOfEvents() override { return m_RequestNumbOfEvents; }
    int64_t get_maxNumbOfEventInGroup() override { return m_MaxNumbOfEventInGroup; }
    int64_t get_maxTimeoutForGrouping() override { return m_MaxTimeoutForGrouping; }
    int64_t get_maxNumbOfEventInQueue() override { return m_MaxNumbOfEventInQueue; }
    int64_t get_resumeTimeoutInMillSeconds() override { return m_ResumeTimeoutInMillSeconds; }
    Ref<Array<int64_t>> get_dispatcherWaitTimeInSeconds() override { return m_DispatcherWaitTimeInSeconds; }
    bool get_debugDevice() override { return debugDevice; }
    void set_debugDevice(bool value) override { debugDevice = value; }
    int64_t get_maxAppIdSize() { return m_MaxAppIdSize; }
    int64_t get_maxUserIdSize() { return m_MaxUserIdSize; }
    int64_t get_maxCurrencySize() { return m_MaxCurrencySize; }
    int64_t get_maxProductIdSize() { return m_MaxProductIdSize; }
    int64_t get_maxCustomEventNameSize() { return m_MaxCustomEventNameSize; }
    int64_t get_customEventMaxEventPerHour() { return m_CustomEventMaxEventPerHour; }
    int64_t get_customEventMaxNumbOfItems() { return m_CustomEventMaxNumbOfItems; }
    int64_t get_customEventMaxTotalItemsSize() { return m_CustomEventMaxTotalItemsSize; }
    Ref<Array<System::String>> get_supports() { return m_Supports; }

    void SetDefaultEndpoints();
    void Restore();
    void UpdateFromServer();
    void RestResultCallback(Ref<IWWW> response);
    // Each raises on a section or member of the wrong type, which ends the restore.
    void RestoreAnalyticsConfig(Ref<ISessionValues> analyticsVal);
    void RestoreLimitsConfig(Ref<ISessionValues> stringLimitsVal);
    void RestoreSessionConfig(Ref<ISessionValues> sessionVal);
    void RestoreGroupingConfig(Ref<ISessionValues> groupingVal);
    void RestoreEventsConfig(Ref<ISessionValues> eventsVal);
    void RestoreCustomEventConfig(Ref<ISessionValues> customEventVal);

    // The default service locations without scheme: the events host with "/v1/events", and the
    // configuration host; empty when the build sets none.
    static Ref<System::String> get_k_EventsEndPointUrl();
    static Ref<System::String> get_k_ConfigEndPointUrl();
    // Tests only: the two hosts (each "host" or "host:port") in place of the build's; null for the build's.
    static void SetServiceHostsForTests(Ref<System::String> eventsHost, Ref<System::String> configHost);

    // The document's member names.
    static constexpr const char* k_ConfigEtag = "config_etag";
    static constexpr const char* k_Analytics = "analytics";
    static constexpr const char* k_Enabled = "enabled";
    static constexpr const char* k_Supports = "supports";
    static constexpr const char* k_EventsEndPoint = "events_end_point";
    static constexpr const char* k_Limits = "limits";
    static constexpr const char* k_MaxAppIdSize = "max_app_id_size";
    static constexpr const char* k_MaxUserIdSize = "max_user_id_size";
    static constexpr const char* k_MaxCurrencySize = "max_currency_size";
    static constexpr const char* k_MaxProductIdSize = "max_product_id_size";
    static constexpr const char* k_MaxCustomEventNameSize = "max_custom_event_name_size";
    static constexpr const char* k_Session = "session";
    static constexpr const char* k_ResumeTimeout = "resume_timeout_in_sec";
    static constexpr const char* k_DispatchRetryInSec = "dispatch_retry_in_sec";
    static constexpr const char* k_Grouping = "grouping";
    static constexpr const char* k_MaxNumbInQueue = "max_num_in_queue";
    static constexpr const char* k_MaxNumbInGroup = "max_num_in_group";
    static constexpr const char* k_MinWaitNumbInGroup = "min_wait_num_in_group";
    static constexpr const char* k_MaxTimeoutInSec = "max_timeout_in_sec";
    static constexpr const char* k_Events = "events";
    static constexpr const char* k_CustomEvent = "custom_event";
    static constexpr const char* k_CustomEventMaxEventPerHour = "max_event_per_hour";
    static constexpr const char* k_CustomEventMaxNumbOfItems = "max_num_of_items";
    static constexpr const char* k_CustomEventMaxTotalItemsSize = "max_total_items_size";

    bool debugDevice = false;

private:
    bool m_AnalyticsEnabled = true;
    Ref<Array<System::String>> m_Supports;
    Ref<System::String> m_EventsEndPoint;
    Ref<System::String> m_ConfigEndPoint;
    int64_t m_RequestNumbOfEvents = 1;
    int64_t m_MaxNumbOfEventInGroup = 30;
    int64_t m_MaxTimeoutForGrouping = 300;
    int64_t m_MaxNumbOfEventInQueue = 300;
    int64_t m_ResumeTimeoutInMillSeconds = 1800000;
    Ref<Array<int64_t>> m_DispatcherWaitTimeInSeconds;
    int64_t m_MaxAppIdSize = 100;
    int64_t m_MaxUserIdSize = 100;
    int64_t m_MaxCurrencySize = 20;
    int64_t m_MaxProductIdSize = 100;
    int64_t m_MaxCustomEventNameSize = 100;
    int64_t m_CustomEventMaxEventPerHour = 100;
    int64_t m_CustomEventMaxNumbOfItems = 10;
    int64_t m_CustomEventMaxTotalItemsSize = 500;
    Ref<IApplication> m_Application;
    Ref<System::String> m_AppId;
    Ref<IFileStore> m_FileStore;
    Ref<System::String> m_ConfigFileName;
    Ref<ISessionValues> m_SessionValues;
    Ref<IRest> m_Rest;
    Ref<System::String> m_UserId;
    Ref<IPlatformWrapper> m_PlatformWrapper;
    Ref<ISessionConfigListener> m_SessionConfigListener;

    static Ref<System::String> s_EventsHostForTests;
    static Ref<System::String> s_ConfigHostForTests;

    struct Settings;
    Settings Save() const;
    void Load(const Settings& settings);
    // Parses and applies a document over the current settings; false when it is not a JSON object or
    // a member fails (what was applied before the failure stays).
    bool ApplyDocument(Ref<System::String> text);
    Ref<System::String> StoredEtag();
    bool AcceptsEventsEndPoint(Ref<System::String> url);
};
} // namespace QuarnEngine::Cloud::Analytics
