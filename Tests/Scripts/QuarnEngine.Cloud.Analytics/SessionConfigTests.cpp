/*
 * Starts the analytics configuration again and again over one store and compares its settings, the
 * stored document, the stored ETag and the reported downloads. Start builds the configuration,
 * which applies the stored document and sends a request for a newer one; Answer plants a response
 * on the latest request and runs the coroutines until it is handled. What one start leaves in the
 * store is what the next one reads, so the order of starts and answers within a test matters. The
 * service hosts and the logger are process-wide and are set before the first start.
 */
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

namespace
{
// Every setting in one line, so a case states all of them.
std::string Settings(const Ref<SessionConfig>& c)
{
    // A null table prints as <null> and an empty one as [], so the two cannot be taken for each
    // other in a comparison.
    auto longs = [](const Ref<Array<int64_t>>& a) {
        if (a == nullptr)
            return std::string("<null>");
        std::string t = "[";
        for (int32_t i = 0; i < a->get_Length(); ++i)
            t += (i > 0 ? "," : "") + std::to_string(a->Data()[i]);
        return t + "]";
    };
    // The resume time is held in milliseconds although the document gives seconds: 60 in a
    // document reads resume=60000 here.
    return std::string(c->get_analyticsEnabled() ? "on" : "off") + " ev=" + Utf8(c->get_eventsEndPoint()) +
           " min=" + std::to_string(c->get_requestNumbOfEvents()) + " group=" + std::to_string(c->get_maxNumbOfEventInGroup()) +
           " wait=" + std::to_string(c->get_maxTimeoutForGrouping()) + " queue=" + std::to_string(c->get_maxNumbOfEventInQueue()) +
           " resume=" + std::to_string(c->get_resumeTimeoutInMillSeconds()) + " retry=" + longs(c->get_dispatcherWaitTimeInSeconds()) +
           " sizes=" + std::to_string(c->get_maxAppIdSize()) + "," + std::to_string(c->get_maxUserIdSize()) + "," +
           std::to_string(c->get_maxCurrencySize()) + "," + std::to_string(c->get_maxProductIdSize()) + "," +
           std::to_string(c->get_maxCustomEventNameSize()) + " custom=" + std::to_string(c->get_customEventMaxEventPerHour()) + "," +
           std::to_string(c->get_customEventMaxNumbOfItems()) + "," + std::to_string(c->get_customEventMaxTotalItemsSize());
}

// What an empty store yields with the hosts from SetUp. The address is built from the events host,
// and resume=1800000 is 30 minutes.
const char* const kDefaults =
    "on ev=https://events.example/v1/events min=1 group=30 wait=300 queue=300 resume=1800000 retry=[1,2,2] "
    "sizes=100,100,20,100,100 custom=100,10,500";

class SessionConfigTest : public AnalyticsTest
{
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last, so the objects below are made and released
        // while its preparations still hold.
        AnalyticsTest::SetUp();
        // The addresses are made from these hosts, so they must be in place before a configuration
        // is built. TearDown passes null to return to the built-in ones, or later tests would
        // inherit these.
        SessionConfig::SetServiceHostsForTests("events.example"_s, "config.example"_s);
        Logger::set_loggerInstance(New<QuarnLogger>());
        Logger::EnableLogging = true;
        // Level 3 lets the information lines through as well as the warnings; the first test reads
        // both kinds.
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
        // New values objects over the same store read back what earlier starts wrote, which is how
        // the ETag gets from one start to the next.
        Ref<SessionValues> values = New<SessionValues>(m_Store.Get(), "values"_s);
        Ref<Rest> rest = New<Rest>(m_Manager.Get(), m_Factory.Get());
        // Construction does all the work: no other call is needed before the stored settings apply
        // and the request is out. The one platform object fills two parameters, so a test that
        // changes it changes both.
        return New<SessionConfig>(m_Platform.Get(), "app1"_s, values, m_Store.Get(), "config"_s, rest, "user-7"_s, m_Platform.Get(),
                                  m_Listener.Get());
    }
    Ref<SessionConfig> StartWithStored(const std::string& document)
    {
        // The document has to be stored before Start, because the configuration reads it while it
        // is being built.
        m_Store.Get()->PutItem("config"_s, String::New(document));
        return Start();
    }
    // The last request's response, then frames until nothing moves.
    void Answer(int32_t status, const char* body, const char* error, std::initializer_list<std::pair<const char*, const char*>> headers)
    {
        // Takes the newest request, so a start has to have sent one just before. After a start
        // that asks for nothing, this would pick an older request, or index -1 if there were none.
        Ref<TestWWW> www = m_Factory.Get()->made->get_Item(m_Factory.Get()->made->get_Count() - 1);
        // A null body means no bytes at all, while an empty text gives an array of length 0; the
        // table of rejected answers uses both.
        Ref<Array<uint8_t>> bytes = body != nullptr ? System::Text::UTF8Encoding::GetBytes(String::New(body)) : nullptr;
        www->setResponse(status, "x"_s, bytes, error != nullptr ? String::New(error) : nullptr, Headers(headers));
        m_Manager.Get()->Run();
    }
    std::string StoredDocument() { return Utf8(m_Store.Get()->GetStringItem("config"_s)); }
    // Opens the values anew to see what reached the store, not what a running client holds in
    // memory. Describe puts the type in front, so a stored text reads s: and then its characters.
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
    // The line ends right after the word etag because an empty store holds none to send.
    EXPECT_EQ((LoggedLine{0, "UpdateFromServer https://config.example/app1.json etag "}), EngineLog().back());

    // One stored document and what a start makes of it. The settings column lists every setting,
    // so a case also proves that the others kept their defaults.
    struct Case
    {
        const char* document;
        const char* settings;
        const char* infoLine; // the supports line, or nullptr for none
        // True when the restore stops at a member it cannot read. A value that is readable but out
        // of range is passed over without this warning, and the members after it still apply.
        bool warned;
    };
    // Analytics stays on when the platform, here IPhonePlayer, is in the supports list or the list
    // is empty; with enabled false the list is not reported. A retry table is taken whole or not
    // at all: [1,-2] leaves [1,2,2]. The largest 64-bit number of seconds cannot be turned into
    // milliseconds, so the default stays. For the events address the host must match as a whole,
    // either configured host will do and a port is allowed; the escaped line break in the last
    // case becomes a real one when the JSON is read, and the address is refused.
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
        // Virtual files, store and log are renewed for each case, so that neither a document nor a
        // warning from the case before can decide this one.
        VirtualFileSystem::ResetProcessState();
        m_Store = New<FileStore>(New<VirtualFileSystem>(), "/a/b/store"_s);
        EngineLog().clear();
        EXPECT_EQ(c.settings, Settings(StartWithStored(c.document))) << c.document;
        bool warned = false;
        std::string info;
        for (const LoggedLine& line : EngineLog())
        {
            // The level alone is not enough: the text must name the stored configuration, so a
            // warning about something else does not count.
            warned |= line.level == 1 && line.message.find("stored configuration") != std::string::npos;
            if (line.message.rfind("***** analyticsEnabled", 0) == 0)
                info = line.message;
        }
        EXPECT_EQ(c.warned, warned) << c.document;
        // A null infoLine is compared as empty text, so a supports line that should not be there
        // fails the case too.
        EXPECT_EQ(c.infoLine != nullptr ? c.infoLine : "", info) << c.document;
    }
}

TEST_F(SessionConfigTest, AConditionalFetchReplacesTheStoredDocumentOnlyWithANewerValidOne)
{
    Ref<SessionConfig> first = Start();
    ASSERT_EQ(1, m_Factory.Get()->calls->get_Count());
    EXPECT_EQ("https://config.example/app1.json|<null>|Accept: */*|platform: IPhonePlayer|sdk_ver: 1.8.2|userid: user-7",
              m_Factory.Get()->Call(0));
    // The member x means nothing to the settings and its value is not ASCII, so a document that
    // was parsed and written out again, or decoded wrongly, would hardly come back the same.
    const char* v1 = "{\"analytics\":{\"events\":{\"custom_event\":{\"max_event_per_hour\":7}}},\"x\":\"\xc3\xa9\"}";
    Answer(200, v1, nullptr, {{"ETAG", "\"v1\""}});
    EXPECT_EQ(v1, StoredDocument()) << "byte for byte";
    // The quotes are part of the ETag and are kept, so that the next request can send the value
    // back exactly as it came.
    EXPECT_EQ("s:\"v1\"", StoredEtag());
    EXPECT_EQ(1, m_Listener.Get()->downloads);
    EXPECT_EQ(7, first->get_customEventMaxEventPerHour()) << "applied at once";

    // Second start: the stored document applies and the request is conditional.
    Ref<SessionConfig> second = Start();
    EXPECT_EQ(7, second->get_customEventMaxEventPerHour());
    // Same address and headers as the first request; the stored ETag is added at the end.
    EXPECT_EQ("https://config.example/app1.json|<null>|Accept: */*|platform: IPhonePlayer|sdk_ver: 1.8.2|userid: user-7|"
              "If-None-Match: \"v1\"",
              m_Factory.Get()->Call(1));

    struct Case
    {
        const char* what;
        int32_t status;
        const char* body;
        const char* error;
        // An initializer_list does not own its elements. The arrays behind these lists live as
        // long as the table because the table is initialized directly from braces; a Case filled
        // in by assignment later would be left with a dangling list.
        std::initializer_list<std::pair<const char*, const char*>> headers;
    };
    // None of these answers may change the document, the ETag, the settings or the download count.
    // The v9 tags would show an ETag kept from a rejected answer. The last body turns analytics
    // off before its mistyped 1.5, so applying members while still checking them would leave the
    // client off.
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
        // Each case needs its own start, since a start sends the one request that Answer then
        // completes.
        Ref<SessionConfig> config = Start();
        // Cleared after the start, so that the search below sees just the lines the answer caused.
        EngineLog().clear();
        Answer(c.status, c.body, c.error, c.headers);
        EXPECT_EQ(v1, StoredDocument()) << c.what;
        EXPECT_EQ("s:\"v1\"", StoredEtag()) << c.what;
        // Still 1, from the v1 download at the top of the test.
        EXPECT_EQ(1, m_Listener.Get()->downloads) << c.what;
        EXPECT_EQ("on", Settings(config).substr(0, 2)) << c.what;
        EXPECT_EQ(7, config->get_customEventMaxEventPerHour()) << c.what;
        // The warning is due for a 200 answer with a body that cannot be used. Error statuses, an
        // empty body and an unchanged ETag are ordinary outcomes and pass without it.
        const bool invalid = c.body != nullptr && c.body[0] != '\0' && c.status == 200 && std::string(c.what) != "the same ETag with a body";
        bool warned = false;
        for (const LoggedLine& line : EngineLog())
            warned |= line.level == 1 && line.message.find("downloaded configuration") != std::string::npos;
        EXPECT_EQ(invalid, warned) << c.what;
    }

    // No ETag: applied over the current settings (nothing reset to its default) and the stored ETag kept.
    Ref<SessionConfig> third = Start();
    // Names a single setting, so anything else that changes after this answer was reset by
    // mistake.
    const char* v2 = "{\"analytics\":{\"limits\":{\"max_currency_size\":3}}}";
    Answer(200, v2, nullptr, {});
    EXPECT_EQ(v2, StoredDocument());
    EXPECT_EQ("s:\"v1\"", StoredEtag());
    EXPECT_EQ(2, m_Listener.Get()->downloads);
    EXPECT_EQ(3, third->get_maxCurrencySize());
    // v2 does not mention this setting; the 7 came from the stored v1 when this client started.
    EXPECT_EQ(7, third->get_customEventMaxEventPerHour()) << "a restore never resets a setting";

    // A header value with a line break is not kept for the next request.
    Start();
    // Sent back in If-None-Match, this value would break into a second header line, so it is
    // dropped and the earlier ETag stays.
    Answer(200, "{}", nullptr, {{"ETAG", "\"v3\"\r\nX-Injected: 1"}});
    EXPECT_EQ("s:\"v1\"", StoredEtag());
}

TEST_F(SessionConfigTest, WhatIsAskedDependsOnThePlayerAndTheConfiguredLocation)
{
    // Set before Start, because the request is composed while the configuration is being built.
    m_Platform.Get()->webPlayer = true;
    Start();
    ASSERT_EQ(1, m_Factory.Get()->calls->get_Count());
    EXPECT_EQ("https://config.example/app1.json|<null>", m_Factory.Get()->Call(0)) << "no Accept and no custom headers";

    // The ports are part of the host text and go into the address unchanged; being loopback is
    // what turns the scheme from https to http.
    SessionConfig::SetServiceHostsForTests("127.0.0.1:8080"_s, "127.0.0.1:8081"_s);
    m_Platform.Get()->webPlayer = false;
    Ref<SessionConfig> loopback = Start();
    EXPECT_EQ("http://127.0.0.1:8080/v1/events", Utf8(loopback->get_eventsEndPoint())) << "http for loopback only";
    // Compares up to the first bar, which closes the address; the body and headers after it are
    // left open.
    EXPECT_EQ(0u, m_Factory.Get()->Call(1).rfind("http://127.0.0.1:8081/app1.json|", 0));

    // An empty host means that there is no service, whereas null returns to the host the build
    // names.
    SessionConfig::SetServiceHostsForTests(String::get_Empty(), String::get_Empty());
    Ref<SessionConfig> none = Start();
    // The two requests are those of the starts above; this start adds none.
    EXPECT_EQ(2, m_Factory.Get()->calls->get_Count()) << "no configuration location, no request";
    EXPECT_EQ("", Utf8(none->get_eventsEndPoint()));
    SessionConfig::SetServiceHostsForTests(nullptr, nullptr);
    // The built-in host is fixed when the tests are compiled, so the check applies just to builds
    // where it is empty.
    if (std::string(QUARN_ANALYTICS_CONFIG_HOST).empty())
    {
        EXPECT_EQ("", Utf8(SessionConfig::get_k_ConfigEndPointUrl())) << "a build that names no host";
    }
}
} // namespace
