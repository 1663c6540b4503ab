// The analytics session over a store in a temporary folder, on the pinned clock and the simulated
// coroutine manager: what each launch, pause, resume and level load queues.
#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>

#include "Platform/Oxbind/DateTime.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Json.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnLogger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionImpl.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/EventTestSupport.h"

using namespace Oxbind;
using namespace AnalyticsTests;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;
namespace fs = std::filesystem;

namespace
{
class SessionImplTest : public PinnedClockTest
{
protected:
    void SetUp() override
    {
        PinnedClockTest::SetUp();
        // The time zone is part of the device information event, so without a fixed text the
        // expected events would depend on the machine running the tests.
        EpochTime::set_TimeZoneStringInGMT("GMT+0:00"_s);
    }
};

// A millisecond is 10000 ticks of 100 nanoseconds. This moves the pinned clock alone and steps no
// coroutine.
void Advance(int64_t milliseconds)
{
    EpochTime::set_UtcNow(EpochTime::get_UtcNow().AddTicks(milliseconds * 10000));
}

// One device: its platform, coroutine manager and persistent folder, launched again and again.
struct Device
{
    // Declared first, so it is ready when the constructor passes its path to the platform, and
    // destroyed last, after the objects that were given the path.
    StoreFolder folder;
    Ref<ConfigTestPlatform> platform = New<ConfigTestPlatform>();
    Ref<TestCoroutineManager> coroutines = New<TestCoroutineManager>();

    Device() { platform->persistentDataPath = folder.Text(); }
    // app1 is the id Launch starts with, so the two have to change together.
    std::string Store() const { return folder.Path() + "/Quarn/app1/Cloud/Analytics"; }
    // Makes a new session and file system object each time, so counters and ids that go on from
    // one launch to the next have come through the folder. An earlier session is not stopped here;
    // tests pause it first when its state has to be stored.
    Ref<SessionImpl> Launch(int32_t* result = nullptr)
    {
        Ref<SessionImpl> session = New<SessionImpl>(platform, coroutines, New<FileSystem>());
        const int32_t r = session->StartWithAppId("app1"_s);
        if (result != nullptr)
            *result = r;
        return session;
    }
    // Every archived event, oldest archive first: "type", "type:name" for custom events, with
    // "/duration" for app running.
    std::vector<std::string> Archived() const
    {
        std::vector<std::string> names;
        if (!fs::exists(Store()))
            return {};
        for (const fs::directory_entry& e : fs::directory_iterator(Store()))
            if (e.is_directory())
                names.push_back(e.path().filename().string());
        // Compared as numbers, since as text 10 would come before 9. stoll throws on a folder
        // whose name does not start with a number, so the store may hold no other folders.
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return std::stoll(a) < std::stoll(b); });
        std::vector<std::string> events;
        for (const std::string& name : names)
        {
            // An archive's file repeats the folder's number after an e: archive 3 is read from
            // 3/e3, with one event on each line.
            std::ifstream in(Store() + "/" + name + "/e" + name);
            for (std::string line; std::getline(in, line);)
                events.push_back(Describe(line));
        }
        return events;
    }
    // A line that does not hold a readable event comes back whole behind a question mark, so the
    // failed comparison shows what was in the file.
    static std::string Describe(const std::string& line)
    {
        int32_t flags = 0;
        // A line is not plain JSON: the event text has to be extracted first. The flags that come
        // back with it are not needed here.
        Ref<ValueDictionary> event = As<ValueDictionary>(Json::Deserialize(AnalyticsEvent::ExtractEventData(String::New(line), flags)));
        if (event == nullptr)
            return "?" + line;
        Ref<Object> type, value;
        event->TryGetValue("type"_s, type);
        std::string text = Utf8(As<String>(type));
        if (event->TryGetValue("name"_s, value))
            text += ":" + Utf8(As<String>(value));
        if (event->TryGetValue("duration"_s, value))
            text += "/" + std::to_string(Unbox<int64_t>(value));
        // The inner call is qualified because this class's own Describe hides the one in the
        // namespace.
        if (event->TryGetValue("changed"_s, value))
            text += AnalyticsTests::Describe(value);
        return text;
    }
};

TEST_F(SessionImplTest, AFirstLaunchStartsANewSessionWithDeviceInformationAndTheSceneLoad)
{
    Device device;
    // -1 is none of the results expected in these tests, so a launch that never wrote its result
    // would be noticed.
    int32_t result = -1;
    Ref<SessionImpl> session = device.Launch(&result);
    EXPECT_EQ(0, result);
    EXPECT_EQ(SessionImpl::State::Running, session->get_state());
    EXPECT_EQ("s:00000000-0000-0000-0000-000000000000", AnalyticsTests::Describe(session->get_SessionValues()->GetItem("user_id"_s)));
    EXPECT_EQ(7, session->get_EventManager()->GetActiveSessionId()) << "the wrapper's random number";
    EXPECT_EQ(6, New<SessionImpl>(device.platform, device.coroutines, New<FileSystem>())->StartWithAppId(nullptr));
    EXPECT_EQ(0, session->StartWithAppId("app1"_s)) << "a second start changes nothing";

    Advance(90000);
    session->OnClick();
    // The pause reports the running time and writes the queue to an archive, which is why Archived
    // is read after it. The click before it is counted but makes no event of its own.
    session->OnAppPause();
    EXPECT_EQ((std::vector<std::string>{"appStart", "deviceInfo[s:os_ver,s:timezone,s:sdk_ver]", "custom:quarn.sceneLoad",
                                        "appRunning/90"}),
              device.Archived());
}

TEST_F(SessionImplTest, ARelaunchContinuesWithinTheResumeTimeoutAndStartsAnewAfterIt)
{
    Device device;
    Ref<SessionImpl> first = device.Launch();
    Advance(5000);
    first->OnClick();
    first->OnAppPause(); // app running 5 s, 1 click
    const size_t afterFirst = device.Archived().size();

    // 10 minutes later: the stored session, clicks and duration go on, no app start.
    Advance(10 * 60 * 1000);
    Ref<SessionImpl> second = device.Launch();
    EXPECT_EQ(7, second->get_EventManager()->GetActiveSessionId());
    EXPECT_EQ(1, second->get_ClickCount());
    EXPECT_EQ(5, second->get_AppSessionDuration());
    // The stored 5 seconds and these 2 give the 7 reported below; the 10 minutes between the
    // launches are not time of use.
    Advance(2000);
    second->OnAppPause();
    std::vector<std::string> events = device.Archived();
    // The two new events are the scene load and the running time; neither an app start nor device
    // information is sent again.
    ASSERT_EQ(afterFirst + 2, events.size()) << "device information is unchanged";
    EXPECT_EQ("custom:quarn.sceneLoad", events[afterFirst]);
    EXPECT_EQ("appRunning/7", events[afterFirst + 1]);

    // Exactly the timeout continues; a millisecond more starts a new session.
    Advance(30 * 60 * 1000);
    Ref<SessionImpl> third = device.Launch();
    // Paused at once, with less than a second of use, so no running time is reported and the scene
    // load is the last event.
    third->OnAppPause();
    events = device.Archived();
    EXPECT_EQ("custom:quarn.sceneLoad", events.back());
    // The search begins after the first launch's events, since those do contain an app start.
    EXPECT_EQ(events.end(), std::find(events.begin() + static_cast<long>(afterFirst), events.end(), "appStart"));
    // The timeout runs from the last pause, not from the beginning of the session: the third
    // launch still continued although the session was more than 40 minutes old.
    Advance(30 * 60 * 1000 + 1);
    Ref<SessionImpl> fourth = device.Launch();
    fourth->OnAppPause();
    events = device.Archived();
    ASSERT_GE(events.size(), 2u);
    // The app start and the scene load are the last two events: the device information is
    // unchanged, and no whole second of use has passed.
    EXPECT_EQ("appStart", events[events.size() - 2]);
    EXPECT_EQ(0, fourth->get_AppSessionDuration()) << "a new session's counters start at 0";

    // A stored session id 0 within the timeout gets a fresh one.
    fourth->get_SessionValues()->PutItem("sessionid"_s, Box(int64_t{0}), true);
    // No time has passed since the pause, so this launch continues the stored session and finds
    // the 0 in place of its id.
    Ref<SessionImpl> fifth = device.Launch();
    EXPECT_EQ(7, fifth->get_EventManager()->GetActiveSessionId());
}

TEST_F(SessionImplTest, AppRunningCountsWholeSecondsSinceTheLastReportAndLevelLoadsReportScenes)
{
    Device device;
    Ref<SessionImpl> session = device.Launch();
    // These 1500 ms report 1 second, and the odd 500 ms are dropped, because measuring starts anew
    // at each report. The next 400 + 599 = 999 ms therefore report nothing; had the 500 been
    // carried over, they would make 1499 ms and a second report.
    Advance(1500);
    session->OnLevelWasLoaded(1); // app running 1 s, scene load
    Advance(400);
    session->OnLevelWasLoaded(2); // under a second: scene load only
    Advance(599);
    session->OnAppPause(); // 999 ms since the last app running: nothing
    Advance(5000);         // paused: not time of use
    session->OnAppResume();
    Advance(1000);
    session->OnAppPause(); // 1000 ms since the resume: 1 s more
    std::vector<std::string> events = device.Archived();
    // Three events from the launch and four from the steps above. The last running time reads 2
    // because the event carries the session's total, not the time since the previous report.
    ASSERT_EQ(7u, events.size());
    EXPECT_EQ((std::vector<std::string>{"appRunning/1", "custom:quarn.sceneLoad", "custom:quarn.sceneLoad", "appRunning/2"}),
              std::vector<std::string>(events.begin() + 3, events.end()));

    // A level load while paused is still reported.
    session->OnLevelWasLoaded(3);
    // The pauses moved the earlier events into archives, so the queue holds just this scene load.
    // It is read from the queue because no further pause archives it.
    EXPECT_EQ(1, session->get_EventManager()->get_ActiveSessionEventQueue()->get_Count());
}

TEST_F(SessionImplTest, ADisabledConfigurationStartsNothingAndPausesQueueNothing)
{
    Device device;
    // The document has to lie in the store before the launch reads it, and the folder does not
    // exist until something makes it.
    fs::create_directories(device.Store());
    // The stream is a temporary that closes at the end of this statement, so the text is in the
    // file before the launch.
    std::ofstream(device.Store() + "/config") << "{\"analytics\":{\"enabled\":false}}";
    int32_t result = -1;
    Ref<SessionImpl> session = device.Launch(&result);
    // 2 reports that analytics is switched off. The session still counts as Running and can be
    // paused, but a resume does not bring it back from Paused.
    EXPECT_EQ(2, result);
    EXPECT_EQ(SessionImpl::State::Running, session->get_state());
    Advance(5000);
    session->OnAppPause();
    EXPECT_EQ(SessionImpl::State::Paused, session->get_state());
    session->OnAppResume();
    EXPECT_EQ(SessionImpl::State::Paused, session->get_state());
    // The 5 seconds before the pause would have given a running time event had analytics been on.
    EXPECT_TRUE(device.Archived().empty());
}

TEST_F(SessionImplTest, BadApplicationIdsAndDamagedValuesNeverThrowOrMakeFolders)
{
    Device device;
    // Result 6 is for an id that is empty or contains a character that is not accepted, such as a
    // slash, a space or a non-ASCII letter; result 4 is for one that is too long. The id becomes a
    // folder name, so it has to be judged before anything is made on disk. The ids are strings,
    // not pointers, because the 101-character one is built here and needs an owner.
    struct Case
    {
        std::string appId;
        int32_t result;
    } cases[] = {
        {"", 6}, {"app/../x", 6}, {"app id", 6}, {std::string(101, 'a'), 4}, {"\xc3\xa9", 6},
    };
    for (const Case& c : cases)
    {
        Ref<SessionImpl> session = New<SessionImpl>(device.platform, device.coroutines, New<FileSystem>());
        EXPECT_EQ(c.result, session->StartWithAppId(String::New(c.appId))) << c.appId;
        EXPECT_EQ(SessionImpl::State::Stopped, session->get_state());
    }
    // Checked before the accepted start below, which may make folders of its own.
    EXPECT_FALSE(fs::exists(device.folder.Path() + "/Quarn")) << "no folder made";
    EXPECT_EQ(0, New<SessionImpl>(device.platform, device.coroutines, New<FileSystem>())->StartWithAppId(String::New(std::string(100, 'a'))));

    // Stored values of other types read as unset, with a warning.
    Logger::EnableLogging = true;
    Logger::SetLogLevel(2);
    Logger::set_loggerInstance(New<QuarnLogger>());
    fs::create_directories(device.Store());
    // Each of the three values has the wrong type: a number for the user id, text for a time, a
    // number for a flag. Each gives one warning, hence the count of 3.
    std::ofstream(device.Store() + "/values") << "{\"user_id\":5,\"session_pause_time\":\"soon\",\"has_downloaded_config\":1}";
    // Emptied just before the launch, so that earlier messages are not counted as its warnings.
    EngineLog().clear();
    int32_t result = -1;
    Ref<SessionImpl> session = device.Launch(&result);
    EXPECT_EQ(0, result);
    EXPECT_EQ(3, std::count_if(EngineLog().begin(), EngineLog().end(), [](const LoggedLine& l) { return l.level == 1; }));
    EXPECT_EQ("s:00000000-0000-0000-0000-000000000000", AnalyticsTests::Describe(session->get_SessionValues()->GetItem("user_id"_s)));
}
// Counts the events still waiting in the active session. A pause archives them, so two counts can
// be compared only when no pause lies between them.
int32_t Queued(const Ref<SessionImpl>& session)
{
    return session->get_EventManager()->get_ActiveSessionEventQueue()->get_Count();
}

TEST_F(SessionImplTest, UserAttributesGoOnlyWhenChangedAndEveryCallChecksStateFirst)
{
    Device device;
    Ref<SessionImpl> idle = New<SessionImpl>(device.platform, device.coroutines, New<FileSystem>());
    EXPECT_EQ(1, idle->SetUserId("u"_s));
    EXPECT_EQ(4, idle->StartWithAppId(String::New(std::string(101, 'a'))));
    // Every call here has acceptable arguments, so a result of 1 can come only from the state
    // check.
    struct Call
    {
        const char* what;
        std::function<int32_t(const Ref<SessionImpl>&)> call;
    } calls[] = {
        {"user id", [](const Ref<SessionImpl>& s) { return s->SetUserId("u"_s); }},
        {"gender", [](const Ref<SessionImpl>& s) { return s->SetUserGender("F"_s); }},
        {"birth year", [](const Ref<SessionImpl>& s) { return s->SetUserBirthYear(1990); }},
        {"transaction", [](const Ref<SessionImpl>& s) { return s->Transaction("p"_s, System::Decimal(int64_t{1}), "EUR"_s, nullptr, nullptr); }},
        {"custom event", [](const Ref<SessionImpl>& s) { return s->CustomEvent("c"_s, nullptr); }},
    };
    for (const Call& c : calls)
        EXPECT_EQ(1, c.call(idle)) << c.what << " after a refused start";

    Ref<SessionImpl> session = device.Launch();
    // The launch has queued events of its own, so the checks below count from here.
    const int32_t started = Queued(session);
    EXPECT_EQ(0, session->SetUserId(String::New(std::string(100, 'u'))));
    // The limit is inclusive: 100 characters pass, 101 give 4, and an empty id gives 6.
    EXPECT_EQ(4, session->SetUserId(String::New(std::string(101, 'u'))));
    EXPECT_EQ(6, session->SetUserId(""_s));
    EXPECT_EQ(0, session->SetUserId("player"_s));
    EXPECT_EQ(0, session->SetUserId("player"_s));
    EXPECT_EQ(0, session->SetUserBirthYear(-1)) << "the default of a fresh store";
    EXPECT_EQ(0, session->SetUserGender("U"_s));
    EXPECT_EQ(0, session->SetUserGender("U"_s));
    // Refused values, repeated values and the birth year that equals its default add nothing,
    // although the last two still return 0.
    EXPECT_EQ(started + 3, Queued(session)) << "two user ids and one gender";

    EXPECT_EQ(6, session->Transaction("p"_s, System::Decimal(int64_t{1}), ""_s, nullptr, nullptr));
    // The product id is also too long here, which alone would give 4; the empty currency decides
    // first and gives 6.
    EXPECT_EQ(6, session->Transaction(String::New(std::string(101, 'p')), System::Decimal(int64_t{1}), ""_s, nullptr, nullptr))
        << "emptiness first";
    EXPECT_EQ(4, session->Transaction(String::New(std::string(101, 'p')), System::Decimal(int64_t{1}), "EUR"_s, nullptr, nullptr));
    // Currency has its own, shorter limit of 20 characters, so 21 are refused.
    EXPECT_EQ(4, session->Transaction("p"_s, System::Decimal(int64_t{1}), String::New(std::string(21, 'c')), nullptr, nullptr));
    EXPECT_EQ(0, session->Transaction("p"_s, System::Decimal(int64_t{1}), "EUR"_s, nullptr, nullptr));
    EXPECT_EQ(0, session->Transaction("p"_s, System::Decimal(int64_t{1}), "EUR"_s, nullptr, nullptr));
    EXPECT_EQ("i:2", AnalyticsTests::Describe(session->get_SessionValues()->GetItem("transactionid"_s))) << "1, then 2; refused ones draw none";

    session->OnAppPause();
    for (const Call& c : calls)
        EXPECT_EQ(1, c.call(session)) << c.what << " while paused";
    session->OnAppResume();

    // After a relaunch the same id still goes nowhere.
    Ref<SessionImpl> again = device.Launch();
    // Counted after the relaunch, whose own scene load is already queued. The comparison then
    // rests on the user id the first session stored.
    const int32_t before = Queued(again);
    EXPECT_EQ(0, again->SetUserId("player"_s));
    EXPECT_EQ(before, Queued(again));
}

TEST_F(SessionImplTest, CustomEventsAreLimitedInItemsSizeTypeAndRate)
{
    // The size is the length of the key plus that of the value as text: kk with 12 is 2 + 2 = 4,
    // and k with true is 1 + 4 = 5. A null value adds nothing, and a nested dictionary or list
    // makes the data invalid with size 0.
    struct Case
    {
        const char* key;
        Ref<Object> value;
        int64_t size;
        bool valid;
    } cases[] = {
        {"k", nullptr, 1, true},
        {"kk", Box(int64_t{12}), 4, true},
        {"k", Box(true), 5, true},
        {"k", "abc"_s, 4, true},
        {"k", New<ValueDictionary>(), 0, false},
        {"k", New<ValueList>(), 0, false},
    };
    for (const Case& c : cases)
    {
        Ref<ValueDictionary> data = New<ValueDictionary>();
        data->set_Item(String::New(c.key), c.value);
        // Starts as the opposite of the expected answer, so a calculation that never sets the flag
        // fails.
        bool valid = !c.valid;
        EXPECT_EQ(c.size, SessionImpl::CalculateCustomEventSize(data, valid)) << AnalyticsTests::Describe(c.value);
        EXPECT_EQ(c.valid, valid) << AnalyticsTests::Describe(c.value);
    }

    Device device;
    Ref<SessionImpl> session = device.Launch();
    Ref<ValueDictionary> tooMany = New<ValueDictionary>();
    // 11 items against a limit of 10.
    for (int i = 0; i < 11; ++i)
        tooMany->set_Item(String::New("k" + std::to_string(i)), Box(int64_t{i}));
    EXPECT_EQ(3, session->CustomEvent("c"_s, tooMany));
    Ref<ValueDictionary> tooBig = New<ValueDictionary>();
    // The key counts too: 1 + 500 = 501, one over the limit of 500.
    tooBig->set_Item("k"_s, String::New(std::string(500, 'v')));
    EXPECT_EQ(4, session->CustomEvent("c"_s, tooBig));
    Ref<ValueDictionary> nested = New<ValueDictionary>();
    // A good item beside the nested one shows that a single bad value refuses the whole event.
    nested->set_Item("a"_s, Box(int64_t{1}));
    nested->set_Item("inner"_s, New<ValueDictionary>());
    EXPECT_EQ(6, session->CustomEvent("c"_s, nested));
    EXPECT_EQ(4, session->CustomEvent(String::New(std::string(101, 'n')), nullptr));

    // The hour's window: 100 pass, the 101st is refused, scene loads do not count, the next hour opens anew.
    const int32_t before = Queued(session);
    // The clock stands still in this loop, so all 100 fall into one window. The refused events
    // above must not have used up any of it, or the loop would stop early.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(0, session->CustomEvent("c"_s, nullptr)) << i;
    session->OnLevelWasLoaded(1);
    EXPECT_EQ(5, session->CustomEvent("c"_s, nullptr));
    // 100 custom events and the scene load; the refused one is not queued.
    EXPECT_EQ(before + 101, Queued(session));
    // One millisecond short of a full hour the window is still closed; the next millisecond makes
    // it 3600000 and opens a new one.
    Advance(3600000 - 1);
    EXPECT_EQ(5, session->CustomEvent("c"_s, nullptr));
    Advance(1);
    EXPECT_EQ(0, session->CustomEvent("c"_s, nullptr));
    // The count begins again with the new window: this event is its first, not number 101.
    EXPECT_EQ("i:1", AnalyticsTests::Describe(session->get_SessionValues()->GetItem("custom_event_count"_s)));
}
} // namespace
