// The facade as the game calls it, in the player on the manual clock with the device wrapper, the
// bundle functions and engine requests, against a server on 127.0.0.1; the client clock is pinned.
#include <gtest/gtest.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <regex>
#include <set>

#include "Classes/Native/InternalCallRegistration.h"
#include "Libraries/QuarnEngineCloudiOS/QuarnEngineCloudiOS.h"
#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"
#include "Platform/Oxbind/DateTime.h"
#include "Platform/UIKit/Bundle.h"
#include "Platform/UIKit/MainQueue.h"
#include "Runtime/Export/WWW.h"
#include "Runtime/Misc/Player.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/AnalyticsEvent.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/EpochTime.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Json.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnAnalytics.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnEngineCloudAnalyticsAssembly.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionConfig.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/AnalyticsTestSupport.h"
#include "Tests/Support/ListedWWW.h"
#include "Tests/Support/LoopbackHTTPServer.h"
#include "Tests/Support/ScriptSceneFixture.h"

using Oxbind::As;
using Oxbind::Cast;
using Oxbind::Ref;
using namespace QuarnEngine::Cloud::Analytics;
using namespace Oxbind::Literals;
using QuarnTest::ScriptedReply;
using System::String;
namespace fs = std::filesystem;

namespace
{
// Runs the static facade in a scene with one object, with a temporary bundle, a local server and a
// pinned clock. Much of what it sets is process-wide (bundle path, hosts, session, clock, logger),
// so TearDown has to undo it or the next test starts with this one's state.
class FacadeOverLoopback : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        RegisterPlayerInternalCalls();
        QuarnEngineCloud::RegisterNativeFunctions();
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete on disk before the bundle path is pointed at it. The version 1.4 written here
        // is what the deviceInfo event later reports as app_ver.
        std::ofstream(m_Bundle.Path() + "/Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
               "<key>CFBundleVersion</key><string>1.4</string>\n"
               "<key>CFBundleIdentifier</key><string>com.example.game</string>\n</dict>\n</plist>\n";
        NSBundle::MainBundle().SetBundlePath(m_Bundle.Path());
        QuarnEngineCloud::ResetProvisioningForTests();
        ScriptSceneFixture::SetUp();
        // From here time moves only when a test sets it, however long the frames take, which is
        // what lets the tests expect exact durations.
        EpochTime::set_UtcNow(System::DateTime(2024, 1, 1, 0, 0, 0, 0, System::DateTimeKind::Utc));
        EpochTime::set_TimeZoneStringInGMT("GMT+0:00"_s);
    }
    void TearDown() override
    {
        // Runs blocks that are still queued while the session, the factory and the scene they may
        // refer to are in place.
        RunMainQueueOnce();
        WWW::SetPlatformFactory(nullptr);
        SessionConfig::SetServiceHostsForTests(nullptr, nullptr);
        // The facade holds its session in static state. Dropping it makes the next test's first
        // call build a fresh one.
        QuarnAnalytics::set_ImplementationForTests(nullptr);
        ScriptSceneFixture::TearDown();
        NSBundle::MainBundle().SetBundlePath(".");
        EpochTime::ResetProcessState();
        Logger::ResetProcessState();
    }
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {}}}; }
    std::vector<TestAssembly> TestAssemblies() const override
    {
        return {{kQuarnEngineCloudAnalyticsAssemblyName, &RegisterQuarnEngineCloudAnalyticsAssembly}};
    }
    // Frames until the server has `count` requests and every transfer has ended and been let go; while
    // one is under way the main queue is waited for, so the run takes every frame the requests need.
    void RunUntilRequests(size_t count)
    {
        // The frame limit keeps a request that never arrives from hanging the test. Running out of
        // frames is not reported here, so callers check the number of requests themselves.
        for (int frame = 0; frame < 3000; ++frame)
        {
            // The count alone is not enough: the server has recorded a request before the client
            // has dealt with its reply, and the tests look at what follows the reply.
            if (m_Server.Requests().size() >= count && ListedWWW::Live().empty())
                return;
            // Waits only when a transfer is under way and nothing is queued yet. With no transfer
            // there might be nothing to wake the wait, and with a block already queued there is no
            // need for it.
            if (ListedWWW::AnyUnderWay() && PendingMainQueueBlocks() == 0)
                WaitForMainQueueBlocks();
            RunMainQueueOnce();
            RunFrames(1);
        }
    }
    // The path contains the application id, so it fits only tests that start the SDK with "app1".
    std::string Store() const { return QuarnEngine::Application::get_persistentDataPath()->ToUTF8() + "/Quarn/app1/Cloud/Analytics"; }

    TempFolder m_Bundle;
    QuarnTest::LoopbackHTTPServer m_Server;
};

// The batch's events: "type", with ":name", "/duration" and the "changed" list where they exist.
std::vector<std::string> BatchEvents(const std::string& body)
{
    // A body that is not a JSON object comes back as a single entry, "?" and the raw text, so a
    // failed comparison shows what was really sent.
    Ref<ValueDictionary> batch = As<ValueDictionary>(Json::Deserialize(String::New(body)));
    if (batch == nullptr)
        return {"?" + body};
    Ref<System::Object> events;
    batch->TryGetValue("events"_s, events);
    std::vector<std::string> described;
    Ref<ValueList> list = As<ValueList>(events);
    // The null test belongs to the loop condition, so a batch whose "events" is not a list gives
    // an empty result.
    for (int32_t i = 0; list != nullptr && i < list->get_Count(); ++i)
    {
        Ref<ValueDictionary> event = As<ValueDictionary>(list->get_Item(i));
        Ref<System::Object> value;
        std::string text;
        // The order of these lookups fixes the order of the pieces in the text. An appRunning
        // event with duration 90 becomes "appRunning/i:90", and a custom event with a name becomes
        // "custom:" and that name.
        if (event->TryGetValue("type"_s, value))
            text = AnalyticsTests::Utf8(As<String>(value));
        if (event->TryGetValue("name"_s, value))
            text += ":" + AnalyticsTests::Utf8(As<String>(value));
        if (event->TryGetValue("duration"_s, value))
            text += "/" + AnalyticsTests::Describe(value);
        if (event->TryGetValue("changed"_s, value))
            text += AnalyticsTests::Describe(value);
        if (event->TryGetValue("app_ver"_s, value))
            text += " app_ver=" + AnalyticsTests::Describe(value);
        described.push_back(text);
    }
    return described;
}

TEST_F(FacadeOverLoopback, AFirstLaunchFetchesTheConfigurationThenPostsTheStartAndThePause)
{
    RunFrames(1);
    RegisterIPhoneWWW();
    // The listing factory keeps track of the transfers it makes, and RunUntilRequests relies on
    // that to know when they have ended.
    WWW::SetPlatformFactory(&ListedWWW::Make);
    const std::string host = "127.0.0.1:" + std::to_string(m_Server.Port());
    // Both service hosts point at the same local server, so the configuration request and the
    // event post land in one list whose order can be checked.
    SessionConfig::SetServiceHostsForTests(String::New(host), String::New(host));
    m_Server.Script("/app1.json", {ScriptedReply::Kind::Answer, "200 OK", "", "{}"});
    m_Server.Script("/v1/events", {ScriptedReply::Kind::Answer, "200 OK", "", "{}"});

    // Logging switched on first builds nothing.
    QuarnAnalytics::SetLogLevel(LogLevel::Info, true);
    EXPECT_EQ(nullptr, QuarnAnalytics::get_ImplementationForTests());
    EXPECT_EQ(nullptr, FindGameObject("Quarn CloudRegistration GameObserver Host"));
    EXPECT_EQ(nullptr, FindGameObject("Quarn CloudRegistration Coroutine Host"));
    // Any other call builds the session, which refuses until it is started.
    EXPECT_EQ(AnalyticsResult::NotInitialized, QuarnAnalytics::CustomEvent("early"_s, nullptr));
    EXPECT_NE(nullptr, FindGameObject("Quarn CloudRegistration GameObserver Host"));
    EXPECT_NE(nullptr, FindGameObject("Quarn CloudRegistration Coroutine Host"));
    EXPECT_EQ(0u, m_Server.Requests().size());

    // Must hold before going on, because the lines below cast the session and read its values.
    ASSERT_EQ(AnalyticsResult::Ok, QuarnAnalytics::StartSDK("app1"_s));
    Ref<SessionImpl> session = Cast<SessionImpl>(QuarnAnalytics::get_ImplementationForTests());
    // Describe puts "s:" before a string, which is why the pattern starts with it.
    const std::string userId = AnalyticsTests::Describe(session->get_SessionValues()->GetItem("user_id"_s));
    EXPECT_TRUE(std::regex_match(userId, std::regex("s:[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"))) << userId;
    EXPECT_EQ(AnalyticsResult::Ok, QuarnAnalytics::StartSDK("app1"_s)) << "a second start changes nothing";

    // One request for the configuration and one for the first batch. The exact count checked below
    // also shows that the second StartSDK sent nothing of its own.
    RunUntilRequests(2);
    std::vector<QuarnTest::RecordedRequest> requests = m_Server.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("GET", requests[0].method);
    EXPECT_EQ("/app1.json", requests[0].target);
    EXPECT_EQ("POST", requests[1].method);
    EXPECT_EQ("/v1/events", requests[1].target);
    EXPECT_EQ("running", requests[1].Header("dispatcher_state"));
    EXPECT_EQ((std::vector<std::string>{"appStart", "deviceInfo[s:app_ver,s:os_ver,s:timezone,s:sdk_ver] app_ver=s:1.4",
                                        "custom:quarn.sceneLoad"}),
              BatchEvents(requests[1].body));
    // Stored sessions are directories, so finding none means the posted events were removed from
    // the store once the server had answered.
    for (const fs::directory_entry& entry : fs::directory_iterator(Store()))
        EXPECT_FALSE(entry.is_directory()) << "an archive is left: " << entry.path();

    // 90 s later the game is paused: one more batch, sent as the dispatcher pauses.
    EpochTime::set_UtcNow(EpochTime::get_UtcNow().AddTicks(90LL * 1000 * 10000));
    SetPlayerPause(kPlayerPaused); // the engine's message reaches the session through the observer
    RunUntilRequests(3);
    requests = m_Server.Requests();
    ASSERT_EQ(3u, requests.size());
    EXPECT_EQ("/v1/events", requests[2].target);
    EXPECT_EQ("paused", requests[2].Header("dispatcher_state"));
    EXPECT_EQ((std::vector<std::string>{"appRunning/i:90"}), BatchEvents(requests[2].body));
    // A paused session refuses events with the same result as one that was never started.
    EXPECT_EQ(AnalyticsResult::NotInitialized, QuarnAnalytics::CustomEvent("paused"_s, nullptr));
}

// The store's events, oldest session first, described as BatchEvents does.
std::vector<std::string> StoredEvents(const std::string& store)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(store))
        if (e.is_directory())
            names.push_back(e.path().filename().string());
    // Directory names are numbers and are compared as numbers, because as text "10" would sort
    // before "9". A directory with a name that does not start with a number would make std::stoll
    // throw.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return std::stoll(a) < std::stoll(b); });
    // Rebuilds a batch in the form the server would get, so BatchEvents can describe it. Two
    // stored events a and b become {"events":[a,b]}.
    std::string batch = "{\"events\":[";
    // Lives outside both loops, so the comma is also placed between the last event of one session
    // and the first of the next.
    bool first = true;
    for (const std::string& name : names)
    {
        // The event file repeats the directory's name after an "e": session 123 is read from
        // 123/e123, one event to a line.
        std::ifstream in(store + "/" + name + "/e" + name);
        for (std::string line; std::getline(in, line);)
        {
            // Needed as an argument for the extraction; its value plays no part in the
            // description.
            int32_t flags = 0;
            batch += (first ? "" : ",") + AnalyticsTests::Utf8(AnalyticsEvent::ExtractEventData(String::New(line), flags));
            first = false;
        }
    }
    return BatchEvents(batch + "]}");
}

TEST_F(FacadeOverLoopback, WithoutServiceLocationsNothingIsRequestedAndTheEventsStayInTheStore)
{
    RunFrames(1);
    RegisterIPhoneWWW();
    WWW::SetPlatformFactory(&ListedWWW::Make);
    // The counter is static and may hold transfers made by earlier tests, so it is cleared before
    // this one counts.
    ListedWWW::Made() = 0;
    ASSERT_EQ(AnalyticsResult::Ok, QuarnAnalytics::StartSDK("app1"_s));
    Ref<ValueDictionary> data = Oxbind::New<ValueDictionary>();
    data->Add("n"_s, Oxbind::Box(int64_t{1}));
    EXPECT_EQ(AnalyticsResult::Ok, QuarnAnalytics::CustomEvent("tap"_s, data));
    RunFrames(120);
    EpochTime::set_UtcNow(EpochTime::get_UtcNow().AddTicks(5LL * 1000 * 10000));
    SetPlayerPause(kPlayerPaused);
    RunFrames(60);
    SetPlayerPause(kPlayerRunning);
    // After the resume the event is accepted again, unlike during a pause.
    EXPECT_EQ(AnalyticsResult::Ok, QuarnAnalytics::CustomEvent("tap"_s, nullptr));
    RunFrames(600);
    EpochTime::set_UtcNow(EpochTime::get_UtcNow().AddTicks(3LL * 1000 * 10000));
    SetPlayerPause(kPlayerPaused); // paused again, for good
    RunFrames(60);

    EXPECT_EQ(0, ListedWWW::Made()) << ListedWWW::Urls();
    // The second appRunning says 8 and not 3: the duration adds up over both running spells, 5 and
    // then 3 seconds. There is a single appStart, so the resume carried on the same session. The
    // clock did not move during the pause, so no paused time is included.
    EXPECT_EQ((std::vector<std::string>{"appStart", "deviceInfo[s:app_ver,s:os_ver,s:timezone,s:sdk_ver] app_ver=s:1.4",
                                        "custom:quarn.sceneLoad", "custom:tap", "appRunning/i:5", "custom:tap", "appRunning/i:8"}),
              StoredEvents(Store()));
}
} // namespace
