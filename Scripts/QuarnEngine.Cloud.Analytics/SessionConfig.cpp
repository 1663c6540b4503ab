/*
 * Keeps the client's tunable settings and fills them in three layers: built-in defaults, the
 * document in the file store, then a document fetched by request. Both documents go through
 * ApplyDocument, which passes nested sections down to the Restore...Config methods, and these
 * write straight into the members that the getters return. The stored document may end up applied
 * in part, while the download callback takes a snapshot first and puts it back on failure. Default
 * endpoints must be set before a document is read, because an accepted events address overrides
 * the default. The ETag in the session values links one fetch to the next.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionConfig.h"

#include <limits>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/File.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "QuarnConfig.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Json.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnAnalyticsVersion.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;

// Shared by all SessionConfig objects. Null means no override, and ConfiguredHost then falls back
// to the build's host.
Ref<String> SessionConfig::s_EventsHostForTests;
Ref<String> SessionConfig::s_ConfigHostForTests;

// Snapshot of the members a document can change, so that a failed download can be undone.
// m_ConfigEndPoint and debugDevice are left out because no document writes them. Save fills this
// struct by position, so the field order here must match the list there: two swapped int64_t
// fields would still compile. A new document-driven member has to be added here, in Save and in
// Load, or a failed download would leave it changed.
struct SessionConfig::Settings
{
    bool analyticsEnabled;
    // Holding the reference is enough for the two arrays, because the Restore methods put a new
    // array in place of the old one and do not write into it.
    Ref<Array<String>> supports;
    Ref<String> eventsEndPoint;
    int64_t requestNumbOfEvents, maxNumbOfEventInGroup, maxTimeoutForGrouping, maxNumbOfEventInQueue, resumeTimeout;
    Ref<Array<int64_t>> dispatcherWaitTimeInSeconds;
    int64_t maxAppIdSize, maxUserIdSize, maxCurrencySize, maxProductIdSize, maxCustomEventNameSize;
    int64_t customEventMaxEventPerHour, customEventMaxNumbOfItems, customEventMaxTotalItemsSize;
};

namespace
{
Ref<String> Key(const char* name)
{
    return String::New(name);
}

// A count or size: written only when at least 1.
void ReadCount(const Ref<ISessionValues>& section, const char* name, int64_t& setting)
{
    int64_t value = 0;
    // A refused or absent value leaves the setting alone: with a size of 100 in force, a 0 in the
    // document keeps 100, while a 1 is taken.
    if (section->GetItemValue(Key(name), value) && value >= 1)
        setting = value;
}

// A time in seconds: written (times `scale`) only when not negative and representable.
void ReadTime(const Ref<ISessionValues>& section, const char* name, int64_t scale, int64_t& setting)
{
    int64_t value = 0;
    // The limit is divided by the scale rather than the value multiplied, so the check itself
    // cannot overflow. With a scale of 1000 the largest accepted value is 9223372036854775. Zero
    // is allowed here, unlike in ReadCount.
    if (section->GetItemValue(Key(name), value) && value >= 0 && value <= std::numeric_limits<int64_t>::max() / scale)
        setting = value * scale;
}

// The host of "host", "host:port" or "host/path" (a bracketed IPv6 address keeps its brackets).
std::u16string_view HostOf(std::u16string_view location)
{
    // An IPv6 address contains colons, so the bracket form has to be handled before the search for
    // a port separator: "[::1]:8080" gives "[::1]". Without a closing bracket the whole text is
    // returned. The result is a view into the caller's text and must not outlive it.
    if (!location.empty() && location[0] == u'[')
        return location.substr(0, location.find(u']') == std::u16string_view::npos ? location.size() : location.find(u']') + 1);
    // When no separator is found, find_first_of gives npos and substr returns the whole text;
    // "localhost:8080/v1" gives "localhost", and an empty text gives an empty host.
    return location.substr(0, location.find_first_of(u":/?#"));
}

// Line breaks and other controls, which must never reach a request line or header.
bool HasControl(std::u16string_view text)
{
    // A space is not counted as a control, which is why AcceptsEventsEndPoint tests for it
    // separately. Tabs are counted.
    for (char16_t unit : text)
        if (unit < u' ' || unit == 0x7f)
            return true;
    return false;
}

bool IsLoopback(std::u16string_view host)
{
    return host == u"127.0.0.1" || host == u"localhost" || host == u"[::1]";
}

// Real hosts are reached over https only: uploads carry device ids and receipts.
Ref<String> WithScheme(const Ref<String>& location)
{
    // An empty location must stay empty and not become a bare scheme, because UpdateFromServer
    // takes an empty configuration endpoint as the sign to ask nothing.
    if (String::IsNullOrEmpty(location))
        return String::get_Empty();
    return String::Concat(IsLoopback(HostOf(location->View())) ? "http://"_s : "https://"_s, location);
}

// The test is for null, not for emptiness: an empty override still replaces the build's host and
// so switches that endpoint off.
Ref<String> ConfiguredHost(const Ref<String>& forTests, const char* build)
{
    return forTests != nullptr ? forTests : String::New(build);
}
} // namespace

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, ISessionConfig)

void ISessionConfig::Bind(ClassBuilder<ISessionConfig>& c)
{
    // Code that holds only an ISessionConfig sees just these members; the size limits and the
    // custom event limits are reachable through SessionConfig alone.
    c.Abstract("get_analyticsEnabled", &ISessionConfig::get_analyticsEnabled);
    c.Abstract("get_eventsEndPoint", &ISessionConfig::get_eventsEndPoint);
    c.Abstract("get_requestNumbOfEvents", &ISessionConfig::get_requestNumbOfEvents);
    c.Abstract("get_maxNumbOfEventInGroup", &ISessionConfig::get_maxNumbOfEventInGroup);
    c.Abstract("get_maxTimeoutForGrouping", &ISessionConfig::get_maxTimeoutForGrouping);
    c.Abstract("get_maxNumbOfEventInQueue", &ISessionConfig::get_maxNumbOfEventInQueue);
    c.Abstract("get_resumeTimeoutInMillSeconds", &ISessionConfig::get_resumeTimeoutInMillSeconds);
    c.Abstract("get_dispatcherWaitTimeInSeconds", &ISessionConfig::get_dispatcherWaitTimeInSeconds);
    c.Abstract("get_debugDevice", &ISessionConfig::get_debugDevice);
    c.Abstract("set_debugDevice", &ISessionConfig::set_debugDevice);
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, ISessionConfigListener)

void ISessionConfigListener::Bind(ClassBuilder<ISessionConfigListener>& c)
{
    c.Abstract("OnDownloadConfig", &ISessionConfigListener::OnDownloadConfig);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, SessionConfig)

void SessionConfig::Bind(ClassBuilder<SessionConfig>& c)
{
    // The quoted names are independent of the C++ identifiers, so renaming a member in C++ leaves
    // its registered name as it was until the text is changed too.
    c.Implements<ISessionConfig>();
    c.Field("debugDevice", &SessionConfig::debugDevice);
    c.Field("m_AnalyticsEnabled", &SessionConfig::m_AnalyticsEnabled, Access::Private);
    c.Field("m_Supports", &SessionConfig::m_Supports, Access::Private);
    c.Field("m_EventsEndPoint", &SessionConfig::m_EventsEndPoint, Access::Private);
    c.Field("m_ConfigEndPoint", &SessionConfig::m_ConfigEndPoint, Access::Private);
    c.Field("m_RequestNumbOfEvents", &SessionConfig::m_RequestNumbOfEvents, Access::Private);
    c.Field("m_MaxNumbOfEventInGroup", &SessionConfig::m_MaxNumbOfEventInGroup, Access::Private);
    c.Field("m_MaxTimeoutForGrouping", &SessionConfig::m_MaxTimeoutForGrouping, Access::Private);
    c.Field("m_MaxNumbOfEventInQueue", &SessionConfig::m_MaxNumbOfEventInQueue, Access::Private);
    c.Field("m_ResumeTimeoutInMillSeconds", &SessionConfig::m_ResumeTimeoutInMillSeconds, Access::Private);
    c.Field("m_DispatcherWaitTimeInSeconds", &SessionConfig::m_DispatcherWaitTimeInSeconds, Access::Private);
    c.Field("m_MaxAppIdSize", &SessionConfig::m_MaxAppIdSize, Access::Private);
    c.Field("m_MaxUserIdSize", &SessionConfig::m_MaxUserIdSize, Access::Private);
    c.Field("m_MaxCurrencySize", &SessionConfig::m_MaxCurrencySize, Access::Private);
    c.Field("m_MaxProductIdSize", &SessionConfig::m_MaxProductIdSize, Access::Private);
    c.Field("m_MaxCustomEventNameSize", &SessionConfig::m_MaxCustomEventNameSize, Access::Private);
    c.Field("m_CustomEventMaxEventPerHour", &SessionConfig::m_CustomEventMaxEventPerHour, Access::Private);
    c.Field("m_CustomEventMaxNumbOfItems", &SessionConfig::m_CustomEventMaxNumbOfItems, Access::Private);
    c.Field("m_CustomEventMaxTotalItemsSize", &SessionConfig::m_CustomEventMaxTotalItemsSize, Access::Private);
    c.Field("m_Application", &SessionConfig::m_Application, Access::Private);
    c.Field("m_AppId", &SessionConfig::m_AppId, Access::Private);
    c.Field("m_FileStore", &SessionConfig::m_FileStore, Access::Private);
    c.Field("m_ConfigFileName", &SessionConfig::m_ConfigFileName, Access::Private);
    c.Field("m_SessionValues", &SessionConfig::m_SessionValues, Access::Private);
    c.Field("m_Rest", &SessionConfig::m_Rest, Access::Private);
    c.Field("m_UserId", &SessionConfig::m_UserId, Access::Private);
    c.Field("m_PlatformWrapper", &SessionConfig::m_PlatformWrapper, Access::Private);
    c.Field("m_SessionConfigListener", &SessionConfig::m_SessionConfigListener, Access::Private);
    c.StaticField("s_EventsHostForTests", &SessionConfig::s_EventsHostForTests, Access::Private);
    c.StaticField("s_ConfigHostForTests", &SessionConfig::s_ConfigHostForTests, Access::Private);
    c.Virtual("get_analyticsEnabled", &SessionConfig::get_analyticsEnabled);
    c.Virtual("get_eventsEndPoint", &SessionConfig::get_eventsEndPoint);
    c.Virtual("get_requestNumbOfEvents", &SessionConfig::get_requestNumbOfEvents);
    c.Virtual("get_maxNumbOfEventInGroup", &SessionConfig::get_maxNumbOfEventInGroup);
    c.Virtual("get_maxTimeoutForGrouping", &SessionConfig::get_maxTimeoutForGrouping);
    c.Virtual("get_maxNumbOfEventInQueue", &SessionConfig::get_maxNumbOfEventInQueue);
    c.Virtual("get_resumeTimeoutInMillSeconds", &SessionConfig::get_resumeTimeoutInMillSeconds);
    c.Virtual("get_dispatcherWaitTimeInSeconds", &SessionConfig::get_dispatcherWaitTimeInSeconds);
    c.Virtual("get_debugDevice", &SessionConfig::get_debugDevice);
    c.Virtual("set_debugDevice", &SessionConfig::set_debugDevice);
    // The limits are registered with a getter and no setter, since they change only through a
    // document or a Load.
    c.Property("maxAppIdSize", &SessionConfig::get_maxAppIdSize);
    c.Property("maxUserIdSize", &SessionConfig::get_maxUserIdSize);
    c.Property("maxCurrencySize", &SessionConfig::get_maxCurrencySize);
    c.Property("maxProductIdSize", &SessionConfig::get_maxProductIdSize);
    c.Property("maxCustomEventNameSize", &SessionConfig::get_maxCustomEventNameSize);
    c.Property("customEventMaxEventPerHour", &SessionConfig::get_customEventMaxEventPerHour);
    c.Property("customEventMaxNumbOfItems", &SessionConfig::get_customEventMaxNumbOfItems);
    c.Property("customEventMaxTotalItemsSize", &SessionConfig::get_customEventMaxTotalItemsSize);
    c.Method("SetDefaultEndpoints", &SessionConfig::SetDefaultEndpoints);
    c.Method("Restore", &SessionConfig::Restore);
    c.Method("UpdateFromServer", &SessionConfig::UpdateFromServer);
    c.Method("RestResultCallback", &SessionConfig::RestResultCallback);
    c.Method("RestoreAnalyticsConfig", &SessionConfig::RestoreAnalyticsConfig);
    c.Method("RestoreLimitsConfig", &SessionConfig::RestoreLimitsConfig);
    c.Method("RestoreSessionConfig", &SessionConfig::RestoreSessionConfig);
    c.Method("RestoreGroupingConfig", &SessionConfig::RestoreGroupingConfig);
    c.Method("RestoreEventsConfig", &SessionConfig::RestoreEventsConfig);
    c.Method("RestoreCustomEventConfig", &SessionConfig::RestoreCustomEventConfig);
}

SessionConfig::SessionConfig(Ref<IApplication> application, Ref<String> appid, Ref<ISessionValues> sessionValues,
                             Ref<IFileStore> fileStore, Ref<String> configFileName, Ref<IRest> rest, Ref<String> userId,
                             Ref<IPlatformWrapper> platformWrapper, Ref<ISessionConfigListener> sessionConfigListener)
    : m_Application(application), m_AppId(appid), m_FileStore(fileStore), m_ConfigFileName(configFileName),
      m_SessionValues(sessionValues), m_Rest(rest), m_UserId(userId), m_PlatformWrapper(platformWrapper),
      m_SessionConfigListener(sessionConfigListener)
{
    // Unlike the other tunables, this table has no initializer in the class, so it must exist
    // before Restore runs: a document without a valid retry list keeps whatever is here.
    m_DispatcherWaitTimeInSeconds = Array<int64_t>::New(3);
    m_DispatcherWaitTimeInSeconds->Data()[0] = 1;
    m_DispatcherWaitTimeInSeconds->Data()[1] = 2;
    m_DispatcherWaitTimeInSeconds->Data()[2] = 2;
    // The order of these three calls matters. Setting the endpoints after Restore would overwrite
    // an events address taken from the stored document, and UpdateFromServer needs the
    // configuration endpoint as well as the ETag. Fetching last also means that the callback's
    // snapshot includes what the stored document set.
    SetDefaultEndpoints();
    Restore();
    UpdateFromServer();
}

Ref<String> SessionConfig::get_k_EventsEndPointUrl()
{
    // The path is added only to a host that is set. Otherwise the result would be "/v1/events"
    // alone, which no longer counts as empty in WithScheme or AcceptsEventsEndPoint.
    Ref<String> host = ConfiguredHost(s_EventsHostForTests, QUARN_ANALYTICS_EVENTS_HOST);
    return String::IsNullOrEmpty(host) ? String::get_Empty() : String::Concat(host, "/v1/events"_s);
}

Ref<String> SessionConfig::get_k_ConfigEndPointUrl()
{
    return ConfiguredHost(s_ConfigHostForTests, QUARN_ANALYTICS_CONFIG_HOST);
}

// Call this before constructing a SessionConfig. An existing object keeps the endpoints it has
// until SetDefaultEndpoints runs again, although AcceptsEventsEndPoint uses the new hosts at once.
void SessionConfig::SetServiceHostsForTests(Ref<String> eventsHost, Ref<String> configHost)
{
    s_EventsHostForTests = eventsHost;
    s_ConfigHostForTests = configHost;
}

void SessionConfig::SetDefaultEndpoints()
{
    m_EventsEndPoint = WithScheme(get_k_EventsEndPointUrl());
    m_ConfigEndPoint = WithScheme(get_k_ConfigEndPointUrl());
}

bool SessionConfig::AcceptsEventsEndPoint(Ref<String> url)
{
    // Reads the text without a null check, so the caller has to rule out null first, as
    // RestoreAnalyticsConfig does.
    std::u16string_view text = url->View();
    if (HasControl(text) || text.find(u' ') != std::u16string_view::npos)
        return false;
    const bool secure = text.starts_with(u"https://");
    if (!secure && !text.starts_with(u"http://"))
        return false;
    std::u16string_view host = HostOf(text.substr(secure ? 8 : 7));
    // Plain http is accepted for loopback hosts only, matching the scheme WithScheme would choose.
    // A loopback host must still pass the comparison below.
    if (host.empty() || (!secure && !IsLoopback(host)))
        return false;
    // Either configured host will do, and the comparison is exact, including letter case. The
    // configured locations go through HostOf too, so a port or the "/v1/events" path on them plays
    // no part. If neither host is set, no address is accepted.
    for (const Ref<String>& location : {get_k_EventsEndPointUrl(), get_k_ConfigEndPointUrl()})
        if (!String::IsNullOrEmpty(location) && HostOf(location->View()) == host)
            return true;
    return false;
}

SessionConfig::Settings SessionConfig::Save() const
{
    // The values are listed in the order in which Settings declares its fields.
    return {m_AnalyticsEnabled,        m_Supports,               m_EventsEndPoint,       m_RequestNumbOfEvents,
            m_MaxNumbOfEventInGroup,   m_MaxTimeoutForGrouping,  m_MaxNumbOfEventInQueue, m_ResumeTimeoutInMillSeconds,
            m_DispatcherWaitTimeInSeconds, m_MaxAppIdSize,        m_MaxUserIdSize,        m_MaxCurrencySize,
            m_MaxProductIdSize,        m_MaxCustomEventNameSize, m_CustomEventMaxEventPerHour, m_CustomEventMaxNumbOfItems,
            m_CustomEventMaxTotalItemsSize};
}

void SessionConfig::Load(const Settings& s)
{
    m_AnalyticsEnabled = s.analyticsEnabled;
    m_Supports = s.supports;
    m_EventsEndPoint = s.eventsEndPoint;
    m_RequestNumbOfEvents = s.requestNumbOfEvents;
    m_MaxNumbOfEventInGroup = s.maxNumbOfEventInGroup;
    m_MaxTimeoutForGrouping = s.maxTimeoutForGrouping;
    m_MaxNumbOfEventInQueue = s.maxNumbOfEventInQueue;
    m_ResumeTimeoutInMillSeconds = s.resumeTimeout;
    m_DispatcherWaitTimeInSeconds = s.dispatcherWaitTimeInSeconds;
    m_MaxAppIdSize = s.maxAppIdSize;
    m_MaxUserIdSize = s.maxUserIdSize;
    m_MaxCurrencySize = s.maxCurrencySize;
    m_MaxProductIdSize = s.maxProductIdSize;
    m_MaxCustomEventNameSize = s.maxCustomEventNameSize;
    m_CustomEventMaxEventPerHour = s.customEventMaxEventPerHour;
    m_CustomEventMaxNumbOfItems = s.customEventMaxNumbOfItems;
    m_CustomEventMaxTotalItemsSize = s.customEventMaxTotalItemsSize;
}

bool SessionConfig::ApplyDocument(Ref<String> text)
{
    try
    {
        // A null text, and JSON whose top level is something other than an object, such as a list,
        // both end up as a null document and are reported as a failure.
        Ref<ValueDictionary> document = text != nullptr ? As<ValueDictionary>(Json::Deserialize(text)) : nullptr;
        if (document == nullptr)
            return false;
        Ref<ISessionValues> values = New<SessionValues>(document);
        Ref<ISessionValues> analytics;
        // An object without an analytics section still counts as applied. So does one with an
        // out-of-range number or a refused events address, because those are skipped without
        // raising.
        if (values->GetItemValue(Key(k_Analytics), analytics))
            RestoreAnalyticsConfig(analytics);
        return true;
    }
    catch (const ScriptException&)
    {
        return false;
    }
}

void SessionConfig::Restore()
{
    bool restored = true;
    try
    {
        // With no stored document the defaults stand and no warning is logged.
        if (!m_FileStore->HasItem(m_ConfigFileName))
            return;
        // No snapshot is taken here: members written before a failure keep their new values, and
        // the warning below says that the rest was not applied.
        restored = ApplyDocument(m_FileStore->GetStringItem(m_ConfigFileName));
    }
    catch (const ScriptException&)
    {
        restored = false;
    }
    if (!restored && Logger::EnableLogging)
        Logger::Warning(String::Concat("The stored configuration \""_s, m_ConfigFileName, "\" could not be applied in full."_s));
}

void SessionConfig::RestoreAnalyticsConfig(Ref<ISessionValues> analyticsVal)
{
    // Read before the platform list, because that list is only consulted while analytics is
    // enabled.
    analyticsVal->GetItemValue(Key(k_Enabled), m_AnalyticsEnabled);
    Ref<String> eventsEndPoint;
    if (analyticsVal->GetItemValue(Key(k_EventsEndPoint), eventsEndPoint) && eventsEndPoint != nullptr)
    {
        if (AcceptsEventsEndPoint(eventsEndPoint))
            m_EventsEndPoint = eventsEndPoint;
        else if (Logger::EnableLogging)
            Logger::Warning(String::Concat("The events address \""_s, eventsEndPoint, "\" is not a configured service host; ignored."_s));
    }
    Ref<ValueList> supports;
    // The list can turn analytics off but not on, and a missing or empty list sets no restriction.
    if (analyticsVal->GetItemValue(Key(k_Supports), supports) && m_AnalyticsEnabled && supports != nullptr &&
        supports->get_Count() > 0)
    {
        Ref<Array<String>> names = analyticsVal->ConvertToStringArray(supports);
        // Raises before m_Supports is written, so a list that cannot be converted does not replace
        // the earlier one. The sections below are then not read either.
        if (names == nullptr)
            ThrowNew<System::InvalidCastException>();
        m_Supports = names;
        Ref<String> platformName = m_Application->get_platformName();
        bool supported = false;
        // Stops at the first exact match. With the list "A", "B" and the platform "C", nothing
        // matches and analytics is switched off.
        for (int32_t i = 0; i < names->get_Length() && !supported; ++i)
            supported = String::Equals(names->Data()[i], platformName);
        if (Logger::EnableLogging)
            Logger::Info(String::Concat(String::Concat("***** analyticsEnabled "_s, supported ? "True"_s : "False"_s),
                                        String::Concat(" platformName "_s, platformName)));
        m_AnalyticsEnabled = supported;
    }
    // Sections are applied in this order, so when a stored document raises in the session section,
    // its limits are already in force and its events section is not read.
    Ref<ISessionValues> section;
    if (analyticsVal->GetItemValue(Key(k_Limits), section))
        RestoreLimitsConfig(section);
    if (analyticsVal->GetItemValue(Key(k_Session), section))
        RestoreSessionConfig(section);
    if (analyticsVal->GetItemValue(Key(k_Events), section))
        RestoreEventsConfig(section);
}

void SessionConfig::RestoreLimitsConfig(Ref<ISessionValues> stringLimitsVal)
{
    ReadCount(stringLimitsVal, k_MaxAppIdSize, m_MaxAppIdSize);
    ReadCount(stringLimitsVal, k_MaxUserIdSize, m_MaxUserIdSize);
    ReadCount(stringLimitsVal, k_MaxCurrencySize, m_MaxCurrencySize);
    ReadCount(stringLimitsVal, k_MaxProductIdSize, m_MaxProductIdSize);
    ReadCount(stringLimitsVal, k_MaxCustomEventNameSize, m_MaxCustomEventNameSize);
}

void SessionConfig::RestoreSessionConfig(Ref<ISessionValues> sessionVal)
{
    // The document gives seconds and the member holds milliseconds: 1800 is stored as 1800000,
    // which equals the built-in default.
    ReadTime(sessionVal, k_ResumeTimeout, 1000, m_ResumeTimeoutInMillSeconds);
    Ref<ValueList> retries;
    if (sessionVal->GetItemValue(Key(k_DispatchRetryInSec), retries))
    {
        // An empty or mistyped list, or a negative wait, keeps the table there is.
        Ref<Array<int64_t>> table = sessionVal->ConvertToLongArray(retries);
        // The table is checked whole before it is taken, so one bad entry refuses all of it: 5,
        // -1, 10 leaves the current waits in place, not a shortened list.
        bool valid = table != nullptr;
        for (int32_t i = 0; valid && i < table->get_Length(); ++i)
            valid = table->Data()[i] >= 0;
        if (valid)
            m_DispatcherWaitTimeInSeconds = table;
    }
    Ref<ISessionValues> grouping;
    if (sessionVal->GetItemValue(Key(k_Grouping), grouping))
        RestoreGroupingConfig(grouping);
}

void SessionConfig::RestoreGroupingConfig(Ref<ISessionValues> groupingVal)
{
    ReadCount(groupingVal, k_MaxNumbInQueue, m_MaxNumbOfEventInQueue);
    ReadCount(groupingVal, k_MaxNumbInGroup, m_MaxNumbOfEventInGroup);
    // The document's minimum wait count goes into m_RequestNumbOfEvents, a pairing the names do
    // not show.
    ReadCount(groupingVal, k_MinWaitNumbInGroup, m_RequestNumbOfEvents);
    // A scale of 1 keeps this timeout in seconds, unlike the resume timeout. Zero is accepted
    // here, whereas the three counts above must be at least 1.
    ReadTime(groupingVal, k_MaxTimeoutInSec, 1, m_MaxTimeoutForGrouping);
}

void SessionConfig::RestoreEventsConfig(Ref<ISessionValues> eventsVal)
{
    Ref<ISessionValues> customEvent;
    if (eventsVal->GetItemValue(Key(k_CustomEvent), customEvent))
        RestoreCustomEventConfig(customEvent);
}

void SessionConfig::RestoreCustomEventConfig(Ref<ISessionValues> customEventVal)
{
    ReadCount(customEventVal, k_CustomEventMaxEventPerHour, m_CustomEventMaxEventPerHour);
    ReadCount(customEventVal, k_CustomEventMaxNumbOfItems, m_CustomEventMaxNumbOfItems);
    ReadCount(customEventVal, k_CustomEventMaxTotalItemsSize, m_CustomEventMaxTotalItemsSize);
}

Ref<String> SessionConfig::StoredEtag()
{
    // Stored values are outside data: anything but a text is no ETag.
    return As<String>(m_SessionValues->GetItem(Key(k_ConfigEtag)));
}

void SessionConfig::UpdateFromServer()
{
    // Without a configuration endpoint no request is built, and the settings stay as Restore left
    // them.
    if (String::IsNullOrEmpty(m_ConfigEndPoint))
        return;
    Ref<RestParams> restParams = New<RestParams>();
    restParams->set_verb(RestVerb::Get);
    Ref<String> url = String::Concat(String::Concat(m_ConfigEndPoint, "/"_s), String::Concat(m_AppId, ".json"_s));
    restParams->set_url(url);
    restParams->set_resultCallback(NewDelegate<RestParams::ResultCallback>(this, &SessionConfig::RestResultCallback));
    Ref<String> etag = StoredEtag();
    // On the two web players none of the custom headers are added, If-None-Match included. An
    // unchanged document can then arrive in full, and the ETag comparison in RestResultCallback is
    // what recognizes it.
    if (m_PlatformWrapper->get_isWebPlayer() || m_PlatformWrapper->get_isWebGLPlayer())
        restParams->set_acceptType(nullptr);
    else
    {
        Ref<HeaderDictionary> headers = restParams->get_customHeaders();
        headers->Add("platform"_s, m_Application->get_platformName());
        headers->Add("sdk_ver"_s, QuarnAnalyticsVersion::get_SDK_Version());
        headers->Add("userid"_s, m_UserId);
        if (etag != nullptr)
            headers->Add("If-None-Match"_s, etag);
        if (Logger::EnableLogging)
            Logger::Info(String::Concat(String::Concat("UpdateFromServer "_s, url),
                                        String::Concat(" etag "_s, etag != nullptr ? etag : String::get_Empty())));
    }
    m_Rest->Execute(restParams);
}

void SessionConfig::RestResultCallback(Ref<IWWW> response)
{
    Ref<String> storedEtag = StoredEtag();
    Ref<String> etag = response->GetHeader("ETag"_s);
    // A header value goes back on the wire as If-None-Match: line breaks and controls are refused.
    if (etag != nullptr && HasControl(etag->View()))
        etag = nullptr;
    // Both tags must be present, so that two missing ones are not taken for a match. This runs
    // before the error test, so a reply carrying the known tag ends here whatever its status.
    if (!String::IsNullOrEmpty(storedEtag) && !String::IsNullOrEmpty(etag) && String::Equals(storedEtag, etag))
        return;
    if (response->get_error() != nullptr)
        return;
    Ref<Array<uint8_t>> bytes = response->get_bytes();
    if (bytes == nullptr || bytes->get_Length() == 0)
        return;
    // Checked before it replaces anything: a document that does not apply whole changes nothing.
    const Settings before = Save();
    // ApplyDocument writes straight into the members, which is why the snapshot has to be taken
    // before this call.
    if (!ApplyDocument(System::Text::UTF8Encoding::GetString(bytes)))
    {
        Load(before);
        if (Logger::EnableLogging)
            Logger::Warning("The downloaded configuration is not a valid document; the stored one stays."_s);
        return;
    }
    // The bytes are stored as received, and only after they have applied whole, so a rejected
    // download does not replace the document that the next Restore reads.
    m_FileStore->PutItem(m_ConfigFileName, bytes);
    if (m_SessionConfigListener != nullptr)
        m_SessionConfigListener->OnDownloadConfig();
    // Recorded last on purpose: if storing the document or the listener raises, the old tag
    // remains and the next request does not claim to hold the new document.
    if (etag != nullptr)
        m_SessionValues->PutItem(Key(k_ConfigEtag), etag, true);
}
