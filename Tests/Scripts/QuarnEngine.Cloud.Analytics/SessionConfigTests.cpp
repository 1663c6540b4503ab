#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/File.h"
#include "Platform/Oxbind/Handle.h"
#include "QuarnConfig.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnLogger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionConfig.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/VirtualFileSystem.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/StorageTestSupport.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/WebTestSupport.h"

using namespace Oxbind;
using namespace AnalyticsTests;
using namespace QuarnEngine::Cloud::Analytics;
using System::Object;
using System::String;

namespace AnalyticsTests
{
// The facts the configuration asks for; everything else is a plain default.
class ConfigTestPlatform final : public System::Object, public IPlatformWrapper
{
    OXBIND_CLASS(ConfigTestPlatform, System::Object)
public:
    bool webPlayer = false;

    Ref<String> get_deviceMake() override { return "IPhonePlayer"_s; }
    bool get_isNetworkReachable() override { return true; }
    bool get_isWebPlayer() override { return webPlayer; }
    bool get_isAndroidPlayer() override { return false; }
    bool get_isIPhonePlayer() override { return true; }
    bool get_isWebGLPlayer() override { return false; }
    bool get_isEditor() override { return false; }
    int32_t get_levelCount() override { return 1; }
    int32_t get_loadedLevel() override { return 0; }
    Ref<String> get_loadedLevelName() override { return "Main"_s; }
    Ref<String> get_persistentDataPath() override { return "/data"_s; }
    Ref<String> get_platformName() override { return "IPhonePlayer"_s; }
    Ref<String> get_quarnVersion() override { return "4.6.9"_s; }
    int64_t GetLongRandom() override { return 7; }
    Ref<String> NewGuid() override { return "00000000-0000-0000-0000-000000000000"_s; }
    Ref<String> get_deviceModel() override { return "iPhone"_s; }
    Ref<String> get_deviceUniqueIdentifier() override { return "device"_s; }
    Ref<String> get_operatingSystem() override { return "iOS"_s; }
    Ref<String> get_processorType() override { return "arm"_s; }
    int32_t get_systemMemorySize() override { return 1024; }
    Ref<IWWW> newWWW(Ref<String>, Ref<Array<uint8_t>>, Ref<HeaderDictionary>) override { return nullptr; }
    Ref<String> get_appVersion() override { return nullptr; }
    Ref<String> get_appBundleIdentifier() override { return nullptr; }
    Ref<String> get_appInstallMode() override { return nullptr; }
    bool get_isRootedOrJailbroken() override { return false; }
};

class CountingConfigListener final : public System::Object, public ISessionConfigListener
{
    OXBIND_CLASS(CountingConfigListener, System::Object)
public:
    int downloads = 0;
    void OnDownloadConfig() override { ++downloads; }
};
} // namespace AnalyticsTests

OXBIND_DEFINE_CLASS(AnalyticsTests, ConfigTestPlatform)
void AnalyticsTests::ConfigTestPlatform::Bind(ClassBuilder<ConfigTestPlatform>& c)
{
    c.Implements<IPlatformWrapper>();
    c.Method("get_deviceMake", &ConfigTestPlatform::get_deviceMake);
    c.Method("get_isNetworkReachable", &ConfigTestPlatform::get_isNetworkReachable);
    c.Method("get_isWebPlayer", &ConfigTestPlatform::get_isWebPlayer);
    c.Method("get_isAndroidPlayer", &ConfigTestPlatform::get_isAndroidPlayer);
    c.Method("get_isIPhonePlayer", &ConfigTestPlatform::get_isIPhonePlayer);
    c.Method("get_isWebGLPlayer", &ConfigTestPlatform::get_isWebGLPlayer);
    c.Method("get_isEditor", &ConfigTestPlatform::get_isEditor);
    c.Method("get_levelCount", &ConfigTestPlatform::get_levelCount);
    c.Method("get_loadedLevel", &ConfigTestPlatform::get_loadedLevel);
    c.Method("get_loadedLevelName", &ConfigTestPlatform::get_loadedLevelName);
    c.Method("get_persistentDataPath", &ConfigTestPlatform::get_persistentDataPath);
    c.Method("get_platformName", &ConfigTestPlatform::get_platformName);
    c.Method("get_quarnVersion", &ConfigTestPlatform::get_quarnVersion);
    c.Method("GetLongRandom", &ConfigTestPlatform::GetLongRandom);
    c.Method("NewGuid", &ConfigTestPlatform::NewGuid);
    c.Method("get_deviceModel", &ConfigTestPlatform::get_deviceModel);
    c.Method("get_deviceUniqueIdentifier", &ConfigTestPlatform::get_deviceUniqueIdentifier);
    c.Method("get_operatingSystem", &ConfigTestPlatform::get_operatingSystem);
    c.Method("get_processorType", &ConfigTestPlatform::get_processorType);
    c.Method("get_systemMemorySize", &ConfigTestPlatform::get_systemMemorySize);
    c.Method("newWWW", &ConfigTestPlatform::newWWW);
    c.Method("get_appVersion", &ConfigTestPlatform::get_appVersion);
    c.Method("get_appBundleIdentifier", &ConfigTestPlatform::get_appBundleIdentifier);
    c.Method("get_appInstallMode", &ConfigTestPlatform::get_appInstallMode);
    c.Method("get_isRootedOrJailbroken", &ConfigTestPlatform::get_isRootedOrJailbroken);
}

OXBIND_DEFINE_CLASS(AnalyticsTests, CountingConfigListener)
void AnalyticsTests::CountingConfigListener::Bind(ClassBuilder<CountingConfigListener>& c)
{
    c.Implements<ISessionConfigListener>();
    c.Method("OnDownloadConfig", &CountingConfigListener::OnDownloadConfig);
}

namespace
{
// Every setting in one line, so a case states all of them.
std::string Settings(const Ref<SessionConfig>& c)
{
    auto longs = [](const Ref<Array<int64_t>>& a) {
        if (a == nullptr)
            return std::string("<null>");
        std::string t = "[";
        for (int32_t i = 0; i < a->get_Length(); ++i)
            t += (i > 0 ? "," : "") + std::to_string(a->Data()[i]);
        return t + "]";
    };
    return std::string(c->get_analyticsEnabled() ? "on" : "off") + " ev=" + Utf8(c->get_eventsEndPoint()) +
           " min=" + std::to_string(c->get_requestNumbOfEvents()) + " group=" + std::to_string(c->get_maxNumbOfEventInGroup()) +
           " wait=" + std::to_string(c->get_maxTimeoutForGrouping()) + " queue=" + std::to_string(c->get_maxNumbOfEventInQueue()) +
           " resume=" + std::to_string(c->get_resumeTimeoutInMillSeconds()) + " retry=" + longs(c->get_dispatcherWaitTimeInSeconds()) +
           " sizes=" + std::to_string(c->get_maxAppIdSize()) + "," + std::to_string(c->get_maxUserIdSize()) + "," +
           std::to_string(c->get_maxCurrencySize()) + "," + std::to_string(c->get_maxProductIdSize()) + "," +
           std::to_string(c->get_maxCustomEventNameSize()) + " custom=" + std::to_string(c->get_customEventMaxEventPerHour()) + "," +
           std::to_string(c->get_customEventMaxNumbOfItems()) + "," + std::to_string(c->get_customEventMaxTotalItemsSize());
}

const char* const kDefaults =
    "on ev=https://events.example/v1/events min=1 group=30 wait=300 queue=300 resume=1800000 retry=[1,2,2] "
    "sizes=100,100,20,100,100 custom=100,10,500";

class SessionConfigTest : public AnalyticsTest
{
protected:
    void SetUp() override
    {
        AnalyticsTest::SetUp();
        SessionConfig::SetServiceHostsForTests("events.example"_s, "config.example"_s);
        Logger::set_loggerInstance(New<QuarnLogger>());
        Logger::EnableLogging = true;
        Logger::SetLogLevel(3);
        m_Store = New<FileStore>(New<VirtualFileSystem>(), "/a/b/store"_s);
        m_Manager = New<TestCoroutineManager>();
        m_Factory = New<RecordingWWWFactory>();
        m_Platform = New<ConfigTestPlatform>();
        m_Listener = New<CountingConfigListener>();
    }
    void TearDown() override
    {
        SessionConfig::SetServiceHostsForTests(nullptr, nullptr);
        m_Store = {};
        m_Manager = {};
        m_Factory = {};
        m_Platform = {};
        m_Listener = {};
        AnalyticsTest::TearDown();
    }
    // One start of the client: values and configuration opened from the store.
    Ref<SessionConfig> Start()
    {
        Ref<SessionValues> values = New<SessionValues>(m_Store.Get(), "values"_s);
        Ref<Rest> rest = New<Rest>(m_Manager.Get(), m_Factory.Get());
        return New<SessionConfig>(m_Platform.Get(), "app1"_s, values, m_Store.Get(), "config"_s, rest, "user-7"_s, m_Platform.Get(),
                                  m_Listener.Get());
    }
    Ref<SessionConfig> StartWithStored(const std::string& document)
    {
        m_Store.Get()->PutItem("config"_s, String::New(document));
        return Start();
    }
    // The last request's response, then frames until nothing moves.
    void Answer(int32_t status, const char* body, const char* error, std::initializer_list<std::pair<const char*, const char*>> headers)
    {
        Ref<TestWWW> www = m_Factory.Get()->made->get_Item(m_Factory.Get()->made->get_Count() - 1);
        Ref<Array<uint8_t>> bytes = body != nullptr ? System::Text::UTF8Encoding::GetBytes(String::New(body)) : nullptr;
        www->setResponse(status, "x"_s, bytes, error != nullptr ? String::New(error) : nullptr, Headers(headers));
        m_Manager.Get()->Run();
    }
    std::string StoredDocument() { return Utf8(m_Store.Get()->GetStringItem("config"_s)); }
    std::string StoredEtag() { return Describe(New<SessionValues>(m_Store.Get(), "values"_s)->GetItem("config_etag"_s)); }

    Handle<FileStore> m_Store;
    Handle<TestCoroutineManager> m_Manager;
    Handle<RecordingWWWFactory> m_Factory;
    Handle<ConfigTestPlatform> m_Platform;
    Handle<CountingConfigListener> m_Listener;
};

TEST_F(SessionConfigTest, TheStoredDocumentOverlaysTheDefaultsAsFarAsItReads)
{
    EXPECT_EQ(kDefaults, Settings(Start())) << "an empty store";
    ASSERT_FALSE(EngineLog().empty());
    EXPECT_EQ((LoggedLine{0, "UpdateFromServer https://config.example/app1.json etag "}), EngineLog().back());

    struct Case
    {
        const char* document;
        const char* settings;
        const char* infoLine; // the supports line, or nullptr for none
        bool warned;
    };
    const Case cases[] = {
        {R"({"analytics":{"enabled":true,"supports":["AndroidPlayer"]}})",
         "off ev=https://events.example/v1/events min=1 group=30 wait=300 queue=300 resume=1800000 retry=[1,2,2] "
         "sizes=100,100,20,100,100 custom=100,10,500",
         "***** analyticsEnabled False platformName IPhonePlayer", false},
        {R"({"analytics":{"enabled":true,"supports":["AndroidPlayer","IPhonePlayer"]}})", kDefaults,
         "***** analyticsEnabled True platformName IPhonePlayer", false},
        {R"({"analytics":{"supports":[]}})", kDefaults, nullptr, false},
        {R"({"analytics":{"enabled":false,"supports":["IPhonePlayer"]}})",
         "off ev=https://events.example/v1/events min=1 group=30 wait=300 queue=300 resume=1800000 retry=[1,2,2] "
         "sizes=100,100,20,100,100 custom=100,10,500",
         nullptr, false},
        {R"({"other":1,"analytics":{"session":{"resume_timeout_in_sec":60,"dispatch_retry_in_sec":[5,10],
             "grouping":{"max_num_in_queue":50,"max_num_in_group":20,"min_wait_num_in_group":5,"max_timeout_in_sec":60}},
             "limits":{"max_app_id_size":10,"max_user_id_size":11,"max_currency_size":3,"max_product_id_size":12,
             "max_custom_event_name_size":13},
             "events":{"custom_event":{"max_event_per_hour":7,"max_num_of_items":8,"max_total_items_size":9}}}})",
         "on ev=https://events.example/v1/events min=5 group=20 wait=60 queue=50 resume=60000 retry=[5,10] "
         "sizes=10,11,3,12,13 custom=7,8,9",
         nullptr, false},
        // 30.0 is a floating-point number: the restore stops there, earlier grouping members stay.
        {R"({"analytics":{"session":{"grouping":{"max_num_in_queue":50,"max_num_in_group":30.0,"min_wait_num_in_group":5}},
             "events":{"custom_event":{"max_event_per_hour":7}}}})",
         "on ev=https://events.example/v1/events min=1 group=30 wait=300 queue=50 resume=1800000 retry=[1,2,2] "
         "sizes=100,100,20,100,100 custom=100,10,500",
         nullptr, true},
        {R"({"analytics":{"limits":[1]}})", kDefaults, nullptr, true},
        {R"({"analytics":{"supports":["IPhonePlayer",3]}})", kDefaults, nullptr, true},
        {R"([1,2])", kDefaults, nullptr, true},
        {"{\"analytics\":{\"enabled\":fals", kDefaults, nullptr, true},
        // Refused one by one: counts below 1, negative times, empty, mistyped or negative retry tables.
        {R"({"analytics":{"limits":{"max_app_id_size":0,"max_user_id_size":-1},"session":{"resume_timeout_in_sec":-5,
             "dispatch_retry_in_sec":[],"grouping":{"max_num_in_group":0,"max_timeout_in_sec":-1,"min_wait_num_in_group":2}},
             "events":{"custom_event":{"max_event_per_hour":7}}}})",
         "on ev=https://events.example/v1/events min=2 group=30 wait=300 queue=300 resume=1800000 retry=[1,2,2] "
         "sizes=100,100,20,100,100 custom=7,10,500",
         nullptr, false},
        {R"({"analytics":{"session":{"dispatch_retry_in_sec":[1,"2"]}}})", kDefaults, nullptr, false},
        {R"({"analytics":{"session":{"dispatch_retry_in_sec":[1,-2],"resume_timeout_in_sec":9223372036854775807}}})", kDefaults,
         nullptr, false},
        {R"({"analytics":{"session":{"resume_timeout_in_sec":0}}})",
         "on ev=https://events.example/v1/events min=1 group=30 wait=300 queue=300 resume=0 retry=[1,2,2] "
         "sizes=100,100,20,100,100 custom=100,10,500",
         nullptr, false},
        // The events address: only a configured host, over https.
        {R"({"analytics":{"events_end_point":"https://events.example:8443/v2/events"}})",
         "on ev=https://events.example:8443/v2/events min=1 group=30 wait=300 queue=300 resume=1800000 retry=[1,2,2] "
         "sizes=100,100,20,100,100 custom=100,10,500",
         nullptr, false},
        {R"({"analytics":{"events_end_point":"https://config.example/v1/events"}})",
         "on ev=https://config.example/v1/events min=1 group=30 wait=300 queue=300 resume=1800000 retry=[1,2,2] "
         "sizes=100,100,20,100,100 custom=100,10,500",
         nullptr, false},
        {R"({"analytics":{"events_end_point":"https://elsewhere.example/v1/events"}})", kDefaults, nullptr, false},
        {R"({"analytics":{"events_end_point":"http://events.example/v1/events"}})", kDefaults, nullptr, false},
        {R"({"analytics":{"events_end_point":"https://events.example.evil/v1"}})", kDefaults, nullptr, false},
        {R"({"analytics":{"events_end_point":"https://events.example/v1\r\nX: 1"}})", kDefaults, nullptr, false},
    };
    for (const Case& c : cases)
    {
        VirtualFileSystem::ResetProcessState();
        m_Store = New<FileStore>(New<VirtualFileSystem>(), "/a/b/store"_s);
        EngineLog().clear();
        EXPECT_EQ(c.settings, Settings(StartWithStored(c.document))) << c.document;
        bool warned = false;
        std::string info;
        for (const LoggedLine& line : EngineLog())
        {
            warned |= line.level == 1 && line.message.find("stored configuration") != std::string::npos;
            if (line.message.rfind("***** analyticsEnabled", 0) == 0)
                info = line.message;
        }
        EXPECT_EQ(c.warned, warned) << c.document;
        EXPECT_EQ(c.infoLine != nullptr ? c.infoLine : "", info) << c.document;
    }
}

TEST_F(SessionConfigTest, AConditionalFetchReplacesTheStoredDocumentOnlyWithANewerValidOne)
{
    Ref<SessionConfig> first = Start();
    ASSERT_EQ(1, m_Factory.Get()->calls->get_Count());
    EXPECT_EQ("https://config.example/app1.json|<null>|Accept: */*|platform: IPhonePlayer|sdk_ver: 1.8.2|userid: user-7",
              m_Factory.Get()->Call(0));
    const char* v1 = "{\"analytics\":{\"events\":{\"custom_event\":{\"max_event_per_hour\":7}}},\"x\":\"\xc3\xa9\"}";
    Answer(200, v1, nullptr, {{"ETAG", "\"v1\""}});
    EXPECT_EQ(v1, StoredDocument()) << "byte for byte";
    EXPECT_EQ("s:\"v1\"", StoredEtag());
    EXPECT_EQ(1, m_Listener.Get()->downloads);
    EXPECT_EQ(7, first->get_customEventMaxEventPerHour()) << "applied at once";

    // Second start: the stored document applies and the request is conditional.
    Ref<SessionConfig> second = Start();
    EXPECT_EQ(7, second->get_customEventMaxEventPerHour());
    EXPECT_EQ("https://config.example/app1.json|<null>|Accept: */*|platform: IPhonePlayer|sdk_ver: 1.8.2|userid: user-7|"
              "If-None-Match: \"v1\"",
              m_Factory.Get()->Call(1));

    struct Case
    {
        const char* what;
        int32_t status;
        const char* body;
        const char* error;
        std::initializer_list<std::pair<const char*, const char*>> headers;
    };
    const Case unchanged[] = {
        {"the same ETag with a body", 200, "{\"analytics\":{\"enabled\":false}}", nullptr, {{"ETAG", "\"v1\""}}},
        {"a 304, which arrives as an error", 304, nullptr, "304 Not Modified", {}},
        {"a 500", 500, nullptr, "500 Internal Server Error", {{"ETAG", "\"v9\""}}},
        {"an empty body", 200, "", nullptr, {{"ETAG", "\"v9\""}}},
        {"a body that is not JSON", 200, "{\"analytics\":", nullptr, {{"ETAG", "\"v9\""}}},
        {"a JSON array", 200, "[]", nullptr, {{"ETAG", "\"v9\""}}},
        {"a mistyped member after a good one", 200, "{\"analytics\":{\"enabled\":false,\"limits\":{\"max_app_id_size\":1.5}}}",
         nullptr, {{"ETAG", "\"v9\""}}},
    };
    for (const Case& c : unchanged)
    {
        Ref<SessionConfig> config = Start();
        EngineLog().clear();
        Answer(c.status, c.body, c.error, c.headers);
        EXPECT_EQ(v1, StoredDocument()) << c.what;
        EXPECT_EQ("s:\"v1\"", StoredEtag()) << c.what;
        EXPECT_EQ(1, m_Listener.Get()->downloads) << c.what;
        EXPECT_EQ("on", Settings(config).substr(0, 2)) << c.what;
        EXPECT_EQ(7, config->get_customEventMaxEventPerHour()) << c.what;
        const bool invalid = c.body != nullptr && c.body[0] != '\0' && c.status == 200 && std::string(c.what) != "the same ETag with a body";
        bool warned = false;
        for (const LoggedLine& line : EngineLog())
            warned |= line.level == 1 && line.message.find("downloaded configuration") != std::string::npos;
        EXPECT_EQ(invalid, warned) << c.what;
    }

    // No ETag: applied over the current settings (nothing reset to its default) and the stored ETag kept.
    Ref<SessionConfig> third = Start();
    const char* v2 = "{\"analytics\":{\"limits\":{\"max_currency_size\":3}}}";
    Answer(200, v2, nullptr, {});
    EXPECT_EQ(v2, StoredDocument());
    EXPECT_EQ("s:\"v1\"", StoredEtag());
    EXPECT_EQ(2, m_Listener.Get()->downloads);
    EXPECT_EQ(3, third->get_maxCurrencySize());
    EXPECT_EQ(7, third->get_customEventMaxEventPerHour()) << "a restore never resets a setting";

    // A header value with a line break is not kept for the next request.
    Start();
    Answer(200, "{}", nullptr, {{"ETAG", "\"v3\"\r\nX-Injected: 1"}});
    EXPECT_EQ("s:\"v1\"", StoredEtag());
}

TEST_F(SessionConfigTest, WhatIsAskedDependsOnThePlayerAndTheConfiguredLocation)
{
    m_Platform.Get()->webPlayer = true;
    Start();
    ASSERT_EQ(1, m_Factory.Get()->calls->get_Count());
    EXPECT_EQ("https://config.example/app1.json|<null>", m_Factory.Get()->Call(0)) << "no Accept and no custom headers";

    SessionConfig::SetServiceHostsForTests("127.0.0.1:8080"_s, "127.0.0.1:8081"_s);
    m_Platform.Get()->webPlayer = false;
    Ref<SessionConfig> loopback = Start();
    EXPECT_EQ("http://127.0.0.1:8080/v1/events", Utf8(loopback->get_eventsEndPoint())) << "http for loopback only";
    EXPECT_EQ(0u, m_Factory.Get()->Call(1).rfind("http://127.0.0.1:8081/app1.json|", 0));

    SessionConfig::SetServiceHostsForTests(String::get_Empty(), String::get_Empty());
    Ref<SessionConfig> none = Start();
    EXPECT_EQ(2, m_Factory.Get()->calls->get_Count()) << "no configuration location, no request";
    EXPECT_EQ("", Utf8(none->get_eventsEndPoint()));
    SessionConfig::SetServiceHostsForTests(nullptr, nullptr);
    if (std::string(QUARN_ANALYTICS_CONFIG_HOST).empty())
    {
        EXPECT_EQ("", Utf8(SessionConfig::get_k_ConfigEndPointUrl())) << "a build that names no host";
    }
}
} // namespace
