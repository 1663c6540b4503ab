// The REST client over the engine's web requests, run by the engine-backed coroutine manager in the
// player against a server on 127.0.0.1.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <map>

#include "Classes/Native/InternalCallRegistration.h"
#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"
#include "Platform/UIKit/MainQueue.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Runtime/Export/WWW.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Json.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnCoroutineManager.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnEngineCloudAnalyticsAssembly.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnWWW.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/VirtualFileSystem.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/EventTestSupport.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/StorageTestSupport.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/WebTestSupport.h"
#include "Tests/Support/LoopbackHTTPServer.h"
#include "Tests/Support/ScriptSceneFixture.h"

// Declared here for posix_spawn, which passes it on so that the child process gets this process's
// environment.
extern char** environ;

using Oxbind::New;
using Oxbind::Ref;
using namespace QuarnEngine::Cloud::Analytics;
using namespace Oxbind::Literals;
using AnalyticsTests::Headers;
using AnalyticsTests::ResponseRecorder;
using System::String;

namespace AnalyticsTests
{
// Engine requests, with the headers each was asked with, in order.
class EngineWWWFactory final : public System::Object, public IWWWFactory
{
    OXBIND_CLASS(EngineWWWFactory, System::Object)
public:
    // Filled in the same call as the list of requests, so an index names the same request in both.
    Ref<Oxbind::List<String>> headerOrders = New<Oxbind::List<String>>();
    Ref<Oxbind::List<QuarnEngine::WWW>> made = New<Oxbind::List<QuarnEngine::WWW>>();

    Ref<IWWW> newWWW(Ref<String> url, Ref<Oxbind::Array<uint8_t>> body, Ref<HeaderDictionary> headers) override
    {
        // Names are joined in the dictionary's own enumeration order, each followed by a
        // semicolon, as in "Accept;Content-Type;".
        std::string order;
        for (Oxbind::KeyValuePair<String, String> header : *headers)
            order += header.Key->ToUTF8() + ";";
        headerOrders->Add(String::New(order));
        Ref<QuarnEngine::WWW> www = New<QuarnEngine::WWW>(url, body, headers);
        // The list and the wrapper returned share one engine request. That is how a test can see,
        // by a null m_Ptr, that the client has disposed it through the wrapper.
        made->Add(www);
        return New<QuarnWWW>(www);
    }
    // Whether every request's transfer has ended (a disposed one has).
    bool AllTransfersEnded()
    {
        // A null m_Ptr is tested first, so a disposed request is not asked whether it is done.
        // With no requests made the answer is true, which callers have to allow for.
        for (int32_t i = 0; i < made->get_Count(); ++i)
            if (made->get_Item(i)->m_Ptr != nullptr && !made->get_Item(i)->get_isDone())
                return false;
        return true;
    }
};
} // namespace AnalyticsTests

OXBIND_DEFINE_CLASS(AnalyticsTests, EngineWWWFactory)
void AnalyticsTests::EngineWWWFactory::Bind(Oxbind::ClassBuilder<EngineWWWFactory>& c)
{
    c.Implements<IWWWFactory>();
    c.Method("newWWW", &EngineWWWFactory::newWWW);
}

namespace
{
using AnalyticsTests::EngineWWWFactory;
using QuarnTest::ScriptedReply;

class RestOverLoopback : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        RegisterPlayerInternalCalls();
        ScriptSceneFixture::SetUp();
    }
    void TearDown() override
    {
        // Runs the blocks that transfers have left on the main queue while the player still
        // exists.
        RunMainQueueOnce();
        // The factory is set through a static call and would otherwise outlast this test's player.
        WWW::SetPlatformFactory(nullptr);
        ScriptSceneFixture::TearDown();
    }
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {}}}; }
    std::vector<TestAssembly> TestAssemblies() const override
    {
        return {{kQuarnEngineCloudAnalyticsAssemblyName, &RegisterQuarnEngineCloudAnalyticsAssembly}};
    }
    // Frames until `count` callbacks ran or a frame bound; while a transfer is under way the main
    // queue is waited for, so the run collects every frame the requests need.
    void RunUntilCalledBack(const Ref<ResponseRecorder>& recorder, const Ref<EngineWWWFactory>& factory, int count)
    {
        // Returns quietly when the frames run out, so the caller has to check the count itself.
        RunUntil([&] { return recorder->received->get_Count() >= count; }, factory, 600);
    }
    // The condition is asked before each frame, so one that already holds runs no frame. Reaching
    // the bound is not reported; callers assert the outcome afterwards.
    template <class Done>
    void RunUntil(Done done, const Ref<EngineWWWFactory>& factory, int frames)
    {
        for (int frame = 0; frame < frames && !done(); ++frame)
        {
            // Waits only when a transfer is open and nothing is queued yet. Waiting with no
            // transfer open could block for good, and without the wait the frames could run out
            // before the network has answered.
            if (!factory->AllTransfersEnded() && PendingMainQueueBlocks() == 0)
                WaitForMainQueueBlocks();
            // The queued blocks run before the frame, so the coroutines stepped in it see the
            // transfer's latest state.
            RunMainQueueOnce();
            RunFrames(1);
        }
    }

    // GoogleTest makes a new fixture for each test, so the recorded requests start empty in each
    // of them.
    QuarnTest::LoopbackHTTPServer m_Server;
};

Ref<RestParams> Request(RestVerb verb, const std::string& url, Ref<String> body, Ref<HeaderDictionary> custom,
                        const Ref<ResponseRecorder>& recorder)
{
    Ref<RestParams> params = New<RestParams>();
    params->set_verb(verb);
    params->set_url(String::New(url));
    params->set_body(body);
    // Null leaves the headers that a new RestParams starts with, rather than setting them to null.
    if (custom != nullptr)
        params->set_customHeaders(custom);
    params->set_resultCallback(recorder->Callback());
    return params;
}

TEST_F(RestOverLoopback, RequestsReachTheServerAndEveryEndReachesTheCallback)
{
    RunFrames(1);
    RegisterIPhoneWWW(); // the device's transfer, once the player runs
    // Replies are scripted by path. "/echo" gets no script, and the server answers it with the
    // request's own body.
    m_Server.Script("/config.json", {ScriptedReply::Kind::Answer, "200 OK", "ETag: \"v1\"\r\n", "got"});
    m_Server.Script("/fail", {ScriptedReply::Kind::Answer, "500 Internal Server Error", "", "oops"});
    m_Server.Script("/close", {ScriptedReply::Kind::Close, "", "", ""});
    Ref<QuarnCoroutineManager> manager = New<QuarnCoroutineManager>();
    Ref<EngineWWWFactory> factory = New<EngineWWWFactory>();
    Ref<Rest> rest = New<Rest>(manager, factory);
    Ref<ResponseRecorder> recorder = New<ResponseRecorder>();
    // Asked for in lower case although the server sends "ETag", to show that the lookup ignores
    // case.
    recorder->alsoHeader = "etag"_s;

    // The GET is given a body on purpose: it must not be sent, yet it brings a Content-Type header
    // with it.
    rest->Execute(Request(RestVerb::Get, m_Server.URL("/config.json"), "not sent"_s,
                          Headers({{"platform", "IPhonePlayer"}, {"sdk_ver", "1.8.2"}}), recorder));
    // The text holds a two-byte and a three-byte UTF-8 character, so a wrong encoding or a length
    // counted in characters would show.
    rest->Execute(Request(RestVerb::Post, m_Server.URL("/echo"), "{\"n\":\"caf\xc3\xa9 \xe2\x82\xac\"}"_s, nullptr, recorder));
    rest->Execute(Request(RestVerb::Get, m_Server.URL("/fail"), nullptr, nullptr, recorder));
    rest->Execute(Request(RestVerb::Get, m_Server.URL("/close"), nullptr, nullptr, recorder));
    // No frame has run since Execute, so the transfer was started inside that call.
    ASSERT_NE(nullptr, factory->made->get_Item(0)->m_Ptr) << "a started transfer";
    RunUntilCalledBack(recorder, factory, 4);

    // The order handed to the engine; the wire's order is the engine's own (sorted by name).
    ASSERT_EQ(4, factory->headerOrders->get_Count());
    // The custom headers keep their order and stand between Accept and Content-Type.
    EXPECT_EQ("Accept;platform;sdk_ver;Content-Type;", factory->headerOrders->get_Item(0)->ToUTF8());
    EXPECT_EQ("Accept;Content-Type;", factory->headerOrders->get_Item(1)->ToUTF8());

    std::vector<QuarnTest::RecordedRequest> requests = m_Server.Requests();
    // The request to "/close" is among the four: the server records it although it gives no
    // answer.
    ASSERT_EQ(4u, requests.size());
    // The four requests run side by side and may arrive in any order. Sorted by target they are
    // "/close", "/config.json", "/echo" and "/fail", which is why the two looked at have the
    // indexes 1 and 2.
    std::sort(requests.begin(), requests.end(), [](const auto& a, const auto& b) { return a.target < b.target; });
    const QuarnTest::RecordedRequest& get = requests[1];
    const QuarnTest::RecordedRequest& post = requests[2];
    ASSERT_EQ("/config.json", get.target);
    EXPECT_EQ("GET", get.method);
    EXPECT_EQ("*/*", get.Header("Accept"));
    EXPECT_EQ("IPhonePlayer", get.Header("platform"));
    EXPECT_EQ("1.8.2", get.Header("sdk_ver"));
    EXPECT_EQ("application/json", get.Header("Content-Type")) << "added for a body a GET does not send";
    EXPECT_EQ("", get.body);
    // Not among the headers handed to the engine, as the recorded order shows; the engine adds it
    // itself.
    EXPECT_EQ(QuarnEngine::Application::get_quarnVersion()->ToUTF8(), get.Header("X-Quarn-Version"));
    ASSERT_EQ("/echo", post.target);
    EXPECT_EQ("POST", post.method);
    EXPECT_EQ("{\"n\":\"caf\xc3\xa9 \xe2\x82\xac\"}", post.body) << "UTF-8 on the wire";
    EXPECT_EQ("application/json", post.Header("Content-Type"));
    EXPECT_EQ("*/*", post.Header("Accept"));
    EXPECT_NE("", post.Header("X-Quarn-Version"));

    ASSERT_EQ(4, recorder->received->get_Count());
    std::vector<std::string> received;
    for (int32_t i = 0; i < recorder->received->get_Count(); ++i)
        received.push_back(recorder->received->get_Item(i)->ToUTF8());
    // Callbacks may come in any order too. As text, "0|" sorts before "200|" and that before
    // "500|", and of the two 200s the one starting with "17:" comes before "got".
    std::sort(received.begin(), received.end());
    // The status comes from the response's status line; a connection closed without an answer has
    // none (0); a failure has an error text and no body.
    EXPECT_EQ("0|Empty reply from server||<null>", received[0]) << "a connection closed without an answer";
    // The echo starts with the body's length: 17 bytes, although the text has 14 characters.
    EXPECT_EQ("200|<null>|17:{\"n\":\"caf\xc3\xa9 \xe2\x82\xac\"}|<null>", received[1]);
    EXPECT_EQ("200|<null>|got|\"v1\"", received[2]) << "\"ETag\" found as \"etag\"";
    // Finding the text at position 0 means that the entry starts with it; the wording after "500:
    // " is left open.
    EXPECT_EQ(0u, received[3].rfind("500|500: ", 0)) << received[3];
    // The last eight characters are an empty body and a missing header, so the server's "oops" is
    // not passed on.
    EXPECT_EQ("||<null>", received[3].substr(received[3].size() - 8));
    for (int32_t i = 0; i < factory->made->get_Count(); ++i)
        EXPECT_EQ(nullptr, factory->made->get_Item(i)->m_Ptr) << "disposed after its callback";

    // A server that never answers: the deadline (1 s of game time here) disposes the request.
    m_Server.Script("/silent", {ScriptedReply::Kind::Silence, "", "", ""});
    // Set on the client before the next request; the four earlier ones have already ended.
    rest->set_timeoutInSeconds(1);
    rest->Execute(Request(RestVerb::Get, m_Server.URL("/silent"), nullptr, nullptr, recorder));
    // Does not use RunUntil, whose wait for a main queue block could hang on a server that never
    // answers. At 1/60 s a frame, 120 frames are 2 s of game time, twice the deadline.
    for (int frame = 0; frame < 120 && recorder->received->get_Count() < 5; ++frame)
    {
        RunMainQueueOnce();
        RunFrames(1);
    }
    ASSERT_EQ(5, recorder->received->get_Count());
    // Here the body is null, while the closed connection and the 500 above gave an empty one.
    EXPECT_EQ("0|Request timed out|<null>|<null>", recorder->received->get_Item(4)->ToUTF8());
    EXPECT_EQ(nullptr, factory->made->get_Item(4)->m_Ptr) << "disposed";
}

TEST_F(RestOverLoopback, TheConfigurationIsFetchedConditionallyAcrossStarts)
{
    RunFrames(1);
    RegisterIPhoneWWW();
    const std::string host = "127.0.0.1:" + std::to_string(m_Server.Port());
    // The hosts are static and hold for later tests too, so they are cleared at the end of this
    // one.
    SessionConfig::SetServiceHostsForTests(String::New(host), String::New(host));
    Ref<QuarnCoroutineManager> manager = New<QuarnCoroutineManager>();
    Ref<EngineWWWFactory> factory = New<EngineWWWFactory>();
    Ref<AnalyticsTests::ConfigTestPlatform> platform = New<AnalyticsTests::ConfigTestPlatform>();
    Ref<AnalyticsTests::CountingConfigListener> listener = New<AnalyticsTests::CountingConfigListener>();
    AnalyticsTests::StoreFolder folder;
    // One store serves all three starts, so each finds on disk what the one before has written.
    Ref<FileStore> store = New<FileStore>(New<FileSystem>(), folder.Text());
    // Builds new values, a new client and a new configuration over the same store, as a restarted
    // application would.
    auto start = [&] {
        Ref<SessionValues> values = New<SessionValues>(store, "values"_s);
        return New<SessionConfig>(platform, "app1"_s, values, store, "config"_s, New<Rest>(manager, factory), "user-7"_s, platform,
                                  listener);
    };
    auto runUntilEnded = [&] {
        // There is no callback to count here, so the end is read from the transfers themselves.
        for (int frame = 0; frame < 600; ++frame)
        {
            if (!factory->AllTransfersEnded() && PendingMainQueueBlocks() == 0)
                WaitForMainQueueBlocks();
            RunMainQueueOnce();
            RunFrames(1);
            // All transfers count as ended while none has been made, and a finished one may not
            // have been handled yet. The first three frames therefore never end the loop; the
            // earliest exit is after the fourth.
            if (factory->AllTransfersEnded() && frame > 2)
                break;
        }
    };
    // Reads through newly made values, so it shows what is in the store and not what a running
    // configuration holds in memory.
    auto storedEtag = [&] { return AnalyticsTests::Describe(New<SessionValues>(store, "values"_s)->GetItem("config_etag"_s)); };
    // Has a non-ASCII character outside the settings, so that decoding and re-encoding the
    // document on its way to disk could show.
    const std::string v1 = "{\"analytics\":{\"limits\":{\"max_currency_size\":3}},\"note\":\"caf\xc3\xa9\"}";

    m_Server.Script("/app1.json", {ScriptedReply::Kind::Answer, "200 OK", "ETag: \"v1\"\r\n", v1});
    Ref<SessionConfig> first = start();
    runUntilEnded();
    std::vector<QuarnTest::RecordedRequest> requests = m_Server.Requests();
    ASSERT_EQ(1u, requests.size());
    EXPECT_EQ("GET", requests[0].method);
    EXPECT_EQ("/app1.json", requests[0].target);
    EXPECT_EQ("*/*", requests[0].Header("Accept"));
    EXPECT_EQ("IPhonePlayer", requests[0].Header("platform"));
    EXPECT_EQ("1.8.2", requests[0].Header("sdk_ver"));
    EXPECT_EQ("user-7", requests[0].Header("userid"));
    // An absent header reads as an empty string; on the first start there is no stored ETag to ask
    // with.
    EXPECT_EQ("", requests[0].Header("If-None-Match"));
    EXPECT_EQ(v1, AnalyticsTests::FileBytes(folder.Path() + "/config")) << "byte for byte";
    // The quotes are part of an ETag and are stored with it, because If-None-Match has to send
    // them back.
    EXPECT_EQ("s:\"v1\"", storedEtag());
    EXPECT_EQ(1, listener->downloads);
    EXPECT_EQ(3, first->get_maxCurrencySize());

    // The second start asks with the stored ETag; a 304 arrives as an error and changes nothing.
    m_Server.Script("/app1.json", {ScriptedReply::Kind::Answer, "304 Not Modified", "ETag: \"v1\"\r\n", ""});
    Ref<SessionConfig> second = start();
    // Asked before any frame has run, so the value cannot come from the second request.
    EXPECT_EQ(3, second->get_maxCurrencySize()) << "from the stored document";
    runUntilEnded();
    requests = m_Server.Requests();
    // The server counts over the whole test: one request from the first start and one from this.
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ("\"v1\"", requests[1].Header("If-None-Match"));
    EXPECT_EQ(v1, AnalyticsTests::FileBytes(folder.Path() + "/config"));
    // The 304 is not reported as a download, so the count from the first start stands.
    EXPECT_EQ(1, listener->downloads);

    // A newer document without an ETag applies; the stored ETag stays.
    const std::string v2 = "{\"analytics\":{\"limits\":{\"max_user_id_size\":9}}}";
    // The new document names another limit and leaves out max_currency_size, to show what happens
    // to a setting it does not mention.
    m_Server.Script("/app1.json", {ScriptedReply::Kind::Answer, "200 OK", "", v2});
    Ref<SessionConfig> third = start();
    runUntilEnded();
    EXPECT_EQ(v2, AnalyticsTests::FileBytes(folder.Path() + "/config"));
    EXPECT_EQ("s:\"v1\"", storedEtag());
    EXPECT_EQ(2, listener->downloads);
    EXPECT_EQ(9, third->get_maxUserIdSize());
    // Still the 3 of the first document, though the file on disk has been replaced by one without
    // it.
    EXPECT_EQ(3, third->get_maxCurrencySize());
    SessionConfig::SetServiceHostsForTests(nullptr, nullptr);
}
// The events of an upload body by their "custom_userid" (or "name"), and whether it is a batch.
bool BatchEvents(const std::string& body, std::vector<std::string>& names)
{
    // As gives null for an object of another type, so a body that is not a JSON object ends in
    // false.
    Ref<ValueDictionary> batch = Oxbind::As<ValueDictionary>(Json::Deserialize(String::New(body)));
    Ref<System::Object> header, events;
    if (batch == nullptr || batch->get_Count() != 2 || !batch->TryGetValue("header"_s, header) || !batch->TryGetValue("events"_s, events))
        return false;
    Ref<ValueList> list = Oxbind::As<ValueList>(events);
    if (list == nullptr || Oxbind::As<ValueDictionary>(header) == nullptr)
        return false;
    // An empty list of events passes and adds no names.
    for (int32_t i = 0; i < list->get_Count(); ++i)
    {
        Ref<ValueDictionary> event = Oxbind::As<ValueDictionary>(list->get_Item(i));
        Ref<System::Object> name;
        // The custom user ID is taken if there is one, otherwise the name. On false, names may
        // already hold the events before the bad one, so callers have to check the result first.
        if (event == nullptr || !(event->TryGetValue("custom_userid"_s, name) || event->TryGetValue("name"_s, name)))
            return false;
        names.push_back(AnalyticsTests::Utf8(Oxbind::As<String>(name)));
    }
    return true;
}

TEST_F(RestOverLoopback, EventBatchesArePostedAndLeaveTheDiskOnlyWhenAccepted)
{
    RunFrames(1);
    RegisterIPhoneWWW();
    // The first attempt is made to fail; the same path is given a 200 further down.
    m_Server.Script("/v1/events", {ScriptedReply::Kind::Answer, "500 Internal Server Error", "", "busy"});
    AnalyticsTests::EventStorage s;
    s.config->eventsEndPoint = String::New(m_Server.URL("/v1/events"));
    Ref<EventManager> events = s.NewManager();
    events->Start("app"_s, "user"_s, 7);
    // Queues "e0", "e1" and "e2", the names expected in both uploads.
    for (int i = 0; i < 3; ++i)
        events->QueueEvent(AnalyticsTests::Numbered(i));
    Ref<QuarnCoroutineManager> coroutines = New<QuarnCoroutineManager>();
    Ref<EngineWWWFactory> factory = New<EngineWWWFactory>();
    Ref<DataDispatcher> dispatcher = New<DataDispatcher>(s.platform, coroutines, s.config, events, New<Rest>(coroutines, factory), true);
    dispatcher->Start();

    // The pause's own attempt fails: the events stay on disk.
    events->Pause();
    // Comes after the events' own pause, which puts the queued events on disk, so that this
    // attempt has an archive to send.
    dispatcher->Pause();
    // The count is back at zero once the attempt has ended, whether it was accepted or not; the
    // archive checked below tells which.
    RunUntil([&] { return dispatcher->get_NumbOfEventDispatched() == 0; }, factory, 600);
    ASSERT_EQ(1u, m_Server.Requests().size());
    ASSERT_EQ(1u, s.Archives().size());
    // An archive is listed as its name, a colon and its number of events, so ":3" means that all
    // three are still there.
    EXPECT_NE(std::string::npos, s.Archives()[0].find(":3"));

    // Accepted later, they leave it.
    m_Server.Script("/v1/events", {ScriptedReply::Kind::Answer, "200 OK", "", "{}"});
    dispatcher->Resume();
    events->Resume();
    // Waits for the archive to go, not for the request, since the events may leave the disk only
    // after the answer has been handled.
    RunUntil([&] { return s.Archives().empty(); }, factory, 1200);
    EXPECT_TRUE(s.Archives().empty());
    const std::vector<QuarnTest::RecordedRequest> requests = m_Server.Requests();
    ASSERT_EQ(2u, requests.size());
    for (const QuarnTest::RecordedRequest& request : requests)
    {
        EXPECT_EQ("POST", request.method);
        EXPECT_EQ("/v1/events", request.target);
        // Both uploads carry this value, also the one that follows Resume.
        EXPECT_EQ("paused", request.Header("dispatcher_state"));
        EXPECT_EQ("application/json", request.Header("Content-Type"));
        std::vector<std::string> names;
        ASSERT_TRUE(BatchEvents(request.body, names)) << request.body;
        EXPECT_EQ((std::vector<std::string>{"e0", "e1", "e2"}), names);
        // Compares the start of the body as text, which fixes the order of the header's fields as
        // well. The session ID 7 is the one given to Start.
        EXPECT_EQ(0u, request.body.find("{\"header\":{\"appid\":\"app\",\"userid\":\"user\",\"sessionid\":7,\"platform\":\"IPhonePlayer\","
                                        "\"sdk_ver\":\"1.8.2\"},\"events\":[{\"type\":\"custom\""));
    }
    EXPECT_EQ(requests[0].body, requests[1].body) << "the same batch again";

    // Without an events location nothing is asked and the events stay stored.
    s.config->eventsEndPoint = nullptr;
    events->QueueEvent(AnalyticsTests::Numbered(5));
    events->Pause();
    dispatcher->Pause();
    dispatcher->Resume();
    events->Resume();
    // Gives an unwanted request time to show itself: the count must still be 2 afterwards.
    RunFrames(300);
    EXPECT_EQ(2u, m_Server.Requests().size());
    ASSERT_EQ(1u, s.Archives().size());
    EXPECT_NE(std::string::npos, s.Archives()[0].find(":1"));
}

struct ChildRun
{
    std::string status; // "exit N" or "signal N"
    std::string output;
};

// Runs the writer as a process of its own, since a SIGKILL in the middle of a write would end the
// tests as well. Returns how it ended and all it printed until then.
ChildRun RunEventsChild(const std::string& folder, int killAt, int events)
{
    const std::string n = std::to_string(killAt), count = std::to_string(events);
    // posix_spawn takes pointers to non-const characters, hence the casts. They point into the
    // folder and the two local strings, which outlive the call.
    char* const argv[] = {const_cast<char*>(QUARN_INTERRUPTED_WRITE_CHILD), const_cast<char*>(folder.c_str()), const_cast<char*>(n.c_str()),
                          const_cast<char*>("events"), const_cast<char*>(count.c_str()), nullptr};
    int out[2];
    if (::pipe(out) != 0)
        return {"no pipe", ""};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's standard output becomes the pipe's write end; the read end is closed in the
    // child, which has no use for it.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    // Returns an error number, not -1; with anything but 0 there is no child to read from or wait
    // for.
    const int spawned = posix_spawn(&pid, QUARN_INTERRUPTED_WRITE_CHILD, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ChildRun run;
    char buffer[256];
    // read gives 0 once the last write end is closed. The parent's own was closed just above, and
    // the child's goes when it exits or is killed; had the parent kept its end, this loop would
    // never finish.
    for (ssize_t got; spawned == 0 && (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<size_t>(got));
    ::close(out[0]);
    if (spawned != 0)
        return {"not started", ""};
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child killed by SIGKILL gives "signal 9", one that ran through gives "exit 0".
    run.status = WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status)) : "exit " + std::to_string(WEXITSTATUS(status));
    return run;
}

TEST_F(RestOverLoopback, AfterAKillAtAnyWriteEveryReturnedEventIsSentExactlyOnce)
{
    RunFrames(1);
    RegisterIPhoneWWW();
    m_Server.Script("/v1/events", {ScriptedReply::Kind::Answer, "200 OK", "", "{}"});
    constexpr int kEvents = 4;
    // Each cache-immediately event writes its session's two items, and the pause writes them once more.
    constexpr int kWrites = 2 * kEvents + 2;
    // The server keeps the requests of all rounds, so this marks where the current round's begin.
    size_t seen = 0;
    // With 4 events there are 2 * 4 + 2 = 10 writes. Rounds 1 to 10 kill the child at that write;
    // round 11 asks for a write that never comes, so the child ends by itself, which proves the
    // count.
    for (int killAt = 1; killAt <= kWrites + 1; ++killAt)
    {
        // A new storage for each round, so nothing left by an earlier kill is sent in a later one.
        AnalyticsTests::EventStorage s;
        const ChildRun run = RunEventsChild(s.Root(), killAt, kEvents);
        ASSERT_EQ(killAt <= kWrites ? "signal " + std::to_string(SIGKILL) : "exit 0", run.status) << "kill at " << killAt;
        // Each newline stands for an event whose call had returned before the kill. One cut off
        // later may be on disk without being counted here.
        const int returned = static_cast<int>(std::count(run.output.begin(), run.output.end(), '\n'));

        // No line on disk is damaged: a cut write leaves an item old or new.
        for (const std::string& archive : s.Archives())
        {
            // The part before the colon is the archive's name; the number of events after it is
            // not needed.
            const std::string name = archive.substr(0, archive.find(':'));
            for (const std::string& line : s.EventLines(name))
                EXPECT_TRUE(SessionEventQueue::IsEventLine(String::New(line))) << "kill at " << killAt << ": " << line;
        }

        s.config->eventsEndPoint = String::New(m_Server.URL("/v1/events"));
        Ref<EventManager> events = s.NewManager();
        // A manager started over the files the child left behind, as after a restart.
        events->Start("app"_s, "user"_s, 6);
        Ref<QuarnCoroutineManager> coroutines = New<QuarnCoroutineManager>();
        Ref<EngineWWWFactory> factory = New<EngineWWWFactory>();
        Ref<DataDispatcher> dispatcher =
            New<DataDispatcher>(s.platform, coroutines, s.config, events, New<Rest>(coroutines, factory), true);
        dispatcher->Start();
        // Waits for both: no archive left on disk and no events still under way, so that the
        // round's requests are complete when they are read.
        RunUntil([&] { return s.Archives().empty() && dispatcher->get_NumbOfEventDispatched() == 0; }, factory, 1200);
        EXPECT_TRUE(s.Archives().empty()) << "kill at " << killAt;

        std::map<std::string, int> sent;
        const std::vector<QuarnTest::RecordedRequest> requests = m_Server.Requests();
        for (size_t i = seen; i < requests.size(); ++i)
        {
            std::vector<std::string> names;
            EXPECT_TRUE(BatchEvents(requests[i].body, names)) << "kill at " << killAt;
            for (const std::string& name : names)
                ++sent[name];
        }
        seen = requests.size();
        // An event that was never sent is looked up as 0 and fails like one sent twice.
        for (int i = 0; i < returned; ++i)
            EXPECT_EQ(1, sent["n" + std::to_string(i)]) << "kill at " << killAt << ", event " << i;
        // Covers the event that was cut off. With the kill at write 5, n0 and n1 have used writes
        // 1 to 4 and must be sent; n2 may be sent or lost, but not sent twice.
        for (const auto& [name, times] : sent)
            EXPECT_LE(times, 1) << "kill at " << killAt << ", " << name;
        // Pauses this round's dispatcher before its storage goes out of scope and the next round
        // uses the same server.
        dispatcher->Pause();
    }
}
} // namespace
