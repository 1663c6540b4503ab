/*
 * Runs the REST client on a simulated coroutine manager with a factory that records the requests
 * asked of it, so each test decides when time passes and when a response arrives. A test hands
 * parameters to Execute, plants a response on a request the factory made, moves the manager, and
 * then reads what the callback recorder received and how often the request was disposed. The order
 * matters: a planted response reaches the callback in the manager's next step, not at once. The
 * last test covers the text side: status lines, header lookup, ToString and the composed failure
 * warning.
 */
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/File.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnLogger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Rest.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/StorageTestSupport.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/WebTestSupport.h"

using namespace Oxbind;
using namespace AnalyticsTests;
using namespace QuarnEngine::Cloud::Analytics;
using System::Object;
using System::String;

namespace
{
using RestTest = AnalyticsTest;

// A null body and null headers are passed on as null. The accept type and the callback keep their
// defaults, so a test that needs others sets them on the result.
Ref<RestParams> Params(RestVerb verb, const char* url, Ref<String> body, Ref<HeaderDictionary> custom)
{
    Ref<RestParams> params = New<RestParams>();
    params->set_verb(verb);
    params->set_url(String::New(url));
    params->set_body(body);
    params->set_customHeaders(custom);
    return params;
}

TEST_F(RestTest, ExecuteAsksTheFactoryForTheRequestWithHeadersInOrder)
{
    Ref<TestCoroutineManager> manager = New<TestCoroutineManager>();
    Ref<RecordingWWWFactory> factory = New<RecordingWWWFactory>();
    Ref<Rest> rest = New<Rest>(manager, factory);

    rest->Execute(New<RestParams>());
    // b is given before a so that a sorted header table would fail the comparison, and the two
    // non-ASCII characters would not survive a body cut to one byte per character.
    rest->Execute(Params(RestVerb::Post, "http://h/v1/events", "{\"t\":\"caf\xc3\xa9 \xe2\x82\xac\"}"_s, Headers({{"b", "2"}, {"a", "1"}})));
    // An empty header dictionary is not the same as none: this request gets a Content-Type, while
    // the parameters that leave the headers unset do not.
    rest->Execute(Params(RestVerb::Get, "http://h/c.json", "ignored"_s, Headers({})));
    Ref<RestParams> noAccept = Params(RestVerb::Post, "u", nullptr, nullptr);
    noAccept->set_acceptType(nullptr);
    rest->Execute(noAccept);
    // Fatal, because the recorded calls are read by index below. The manager has not been moved
    // yet, so Execute itself must take the coroutine to its first step.
    ASSERT_EQ(4, factory->calls->get_Count()) << "each request is asked for at the coroutine's first step";
    EXPECT_EQ("|<null>|Accept: */*", factory->Call(0));
    EXPECT_EQ("http://h/v1/events|{\"t\":\"caf\xc3\xa9 \xe2\x82\xac\"}|Accept: */*|b: 2|a: 1|Content-Type: application/json",
              factory->Call(1))
        << "custom headers in their order, the body as UTF-8";
    EXPECT_EQ("http://h/c.json|<null>|Accept: */*|Content-Type: application/json", factory->Call(2)) << "a GET sends no body";
    EXPECT_EQ("u|<null>", factory->Call(3)) << "no accept type, no custom headers, no body";

    // The default accept type already adds an Accept header, so the custom one is a duplicate key
    // and throws.
    Ref<RestParams> twice = Params(RestVerb::Get, "u", nullptr, Headers({{"Accept", "text/plain"}}));
    // rfind with position 0 gives 0 just when the text starts with the exception's type name, so
    // the wording after it is left open.
    EXPECT_EQ(0u, Failure([&] { rest->Execute(twice); }).rfind("System.ArgumentException", 0));
    EXPECT_EQ(0u, Failure([&] { rest->Execute(nullptr); }).rfind("System.NullReferenceException", 0));
    EXPECT_EQ(4, factory->calls->get_Count()) << "a failed Execute makes no request";
}

TEST_F(RestTest, TheCallbackGetsEveryFinishedRequestWhichIsThenDisposed)
{
    Ref<TestCoroutineManager> manager = New<TestCoroutineManager>();
    Ref<RecordingWWWFactory> factory = New<RecordingWWWFactory>();
    Ref<Rest> rest = New<Rest>(manager, factory);
    Ref<ResponseRecorder> recorder = New<ResponseRecorder>();

    Ref<RestParams> ok = Params(RestVerb::Get, "a", nullptr, nullptr);
    rest->Execute(ok);
    ok->set_resultCallback(recorder->Callback()); // the callback held when the request ends is the one called
    Ref<RestParams> failing = Params(RestVerb::Get, "b", nullptr, nullptr);
    failing->set_resultCallback(recorder->Callback());
    rest->Execute(failing);
    // With no response planted, this leaves both coroutines waiting.
    manager->Run();
    EXPECT_EQ(0, recorder->received->get_Count()) << "nothing before the responses";

    factory->made->get_Item(0)->setResponse("hello"_s);
    factory->made->get_Item(1)->setResponse(500, "Internal Server Error"_s, Ref<Array<uint8_t>>(), "500: Internal Server Error"_s, nullptr);
    manager->Run();
    ASSERT_EQ(2, recorder->received->get_Count());
    // Each recorded line reads status, error, body. A failed request comes through the same
    // callback as a good one, with the error filled in and a null body.
    EXPECT_EQ("200|<null>|hello", Utf8(recorder->received->get_Item(0)));
    EXPECT_EQ("500|500: Internal Server Error|<null>", Utf8(recorder->received->get_Item(1)));
    // Disposals are counted, so disposing the same request twice would fail here as well.
    EXPECT_EQ(1, factory->made->get_Item(0)->disposals);
    EXPECT_EQ(1, factory->made->get_Item(1)->disposals);

    // A failing callback reaches the stepper; the request is disposed all the same.
    recorder->failAfterRecording = true;
    Ref<RestParams> third = Params(RestVerb::Get, "c", nullptr, nullptr);
    third->set_resultCallback(recorder->Callback());
    rest->Execute(third);
    factory->made->get_Item(2)->setResponse("x"_s);
    EXPECT_EQ(0u, Failure([&] { manager->MoveNext(); }).rfind("System.InvalidOperationException", 0));
    EXPECT_EQ(1, factory->made->get_Item(2)->disposals);

    // A request whose coroutine is disposed while it waits is disposed too.
    Ref<System::Collections::IEnumerator> waiting = rest->Do("d"_s, nullptr, New<HeaderDictionary>(), recorder->Callback());
    // The first step is needed: it asks the factory for the request, and without it the disposal
    // below would have nothing to clean up.
    ASSERT_TRUE(waiting->MoveNext());
    Cast<System::IDisposable>(waiting)->Dispose();
    EXPECT_EQ(1, factory->made->get_Item(3)->disposals);
    // The third entry comes from the callback that recorded its response and then threw; the
    // abandoned request adds none.
    EXPECT_EQ(3, recorder->received->get_Count());
}

TEST_F(RestTest, ARequestNotFinishedByItsDeadlineIsDisposedAndCallsBackOnce)
{
    Ref<TestCoroutineManager> manager = New<TestCoroutineManager>();
    Ref<RecordingWWWFactory> factory = New<RecordingWWWFactory>();
    Ref<Rest> rest = New<Rest>(manager, factory);
    Ref<ResponseRecorder> recorder = New<ResponseRecorder>();
    EXPECT_EQ(60, rest->get_timeoutInSeconds());
    manager->AddSecondsAndMoveNext(0);
    Ref<RestParams> silent = Params(RestVerb::Get, "a", nullptr, nullptr);
    silent->set_resultCallback(recorder->Callback());
    rest->Execute(silent);
    Ref<RestParams> answered = Params(RestVerb::Get, "b", nullptr, nullptr);
    answered->set_resultCallback(recorder->Callback());
    rest->Execute(answered);
    manager->AddSecondsAndMoveNext(30);
    factory->made->get_Item(1)->setResponse("in time"_s);
    // 30 + 29 = 59 seconds since both requests began, one short of the deadline: the answered
    // request has been delivered and the silent one is still open.
    manager->AddSecondsAndMoveNext(29);
    ASSERT_EQ(1, recorder->received->get_Count());
    EXPECT_EQ("200|<null>|in time", Utf8(recorder->received->get_Item(0)));
    EXPECT_EQ(0, factory->made->get_Item(0)->disposals);

    // The 60th second is enough, so the deadline itself counts as expired. The silent request ends
    // with status 0, an error text and no body.
    manager->AddSecondsAndMoveNext(1);
    ASSERT_EQ(2, recorder->received->get_Count()) << "the answered request's deadline calls nothing";
    EXPECT_EQ("0|Request timed out|<null>", Utf8(recorder->received->get_Item(1)));
    EXPECT_EQ(1, factory->made->get_Item(0)->disposals);

    // A late answer reaches nobody.
    factory->made->get_Item(0)->setResponse("late"_s);
    manager->AddMinutesAndMoveNext(5);
    EXPECT_EQ(2, recorder->received->get_Count());

    // The deadline is a setting.
    rest->set_timeoutInSeconds(5);
    Ref<RestParams> shortOne = Params(RestVerb::Get, "c", nullptr, nullptr);
    shortOne->set_resultCallback(recorder->Callback());
    rest->Execute(shortOne);
    // With the earlier 60 seconds still in force, the count would stay at 2 here.
    manager->AddSecondsAndMoveNext(5);
    EXPECT_EQ(3, recorder->received->get_Count());
}

TEST_F(RestTest, StatusCodeAndHeadersOfAResponse)
{
    struct Case
    {
        const char* status; // nullptr: no status line
        int32_t code;
    };
    // The code is the second word of the status line. A missing word, the empty one after a
    // trailing space, letters, and a number too large for 32 bits, such as 99999999999, give 0 and
    // do not throw.
    const Case cases[] = {
        {"HTTP/1.1 304 Not Modified", 304}, {"HTTP/1.1 200", 200}, {"HTTP/1.1", 0},      {nullptr, 0},
        {"HTTP/1.1 abc OK", 0},             {"HTTP/1.1 ", 0},      {"HTTP/1.0 99999999999 x", 0},
    };
    for (const Case& c : cases)
    {
        Ref<TestWWW> www = New<TestWWW>();
        if (c.status != nullptr)
            www->get_responseHeaders()->Add("STATUS"_s, String::New(c.status));
        EXPECT_EQ(c.code, www->get_statusCode()) << (c.status != nullptr ? c.status : "none");
    }

    Ref<TestWWW> www = New<TestWWW>();
    // The number and the text are joined into a STATUS header placed after the given ones: 200 and
    // OK become HTTP/1.0 200 OK, which ToString below lists last.
    www->setResponse(200, "OK"_s, "b\xc3\xa9"_s, nullptr, Headers({{"ETAG", "\"1\""}}));
    EXPECT_EQ("\"1\"", Utf8(www->GetHeader("etag"_s))) << "the engine stores names upper-cased";
    EXPECT_EQ(nullptr, www->GetHeader("missing"_s));
    EXPECT_EQ(0u, Failure([&] { www->GetHeader(nullptr); }).rfind("System.ArgumentNullException", 0));
    EXPECT_EQ("Headers:\n  key:ETAG value:\"1\"\n  key:STATUS value:HTTP/1.0 200 OK\nBody:b\xc3\xa9\n", Utf8(www->ToString()));

    Ref<TestWWW> failed = New<TestWWW>();
    // The Error and Body lines are left out when there is nothing to show, so a response not yet
    // filled prints its heading alone.
    EXPECT_EQ("Headers:\n", Utf8(failed->ToString()));
    failed->setResponse(0, "x"_s, Ref<Array<uint8_t>>(), "Request timed out"_s, New<HeaderDictionary>());
    EXPECT_EQ("Error:Request timed out\nHeaders:\n  key:STATUS value:HTTP/1.0 0 x\n", Utf8(failed->ToString()));

    Ref<RestParams> params = Params(RestVerb::Post, "http://h", nullptr, Headers({{"platform", "IPhonePlayer"}}));
    EXPECT_EQ("verb:Post\nurl:http://h\naccept-type:*/*\nbody:<null>\ncustomHeaders:\n  key:platform value:IPhonePlayer\n",
              Utf8(params->ToString()));
    // An unset URL prints as empty, while an unset body prints as <null>; with no custom headers,
    // their heading is missing too.
    EXPECT_EQ("verb:Get\nurl:\naccept-type:*/*\nbody:<null>\n", Utf8(New<RestParams>()->ToString()));

    // The composed warning of a failure.
    Logger::set_loggerInstance(New<QuarnLogger>());
    Logger::EnableLogging = true;
    Logger::SetLogLevel(2);
    // The null result stands for a request that ended without a response. The request part of the
    // warning is the same text ToString gave for these parameters above.
    Rest::LogError(params, nullptr, "gone"_s);
    ASSERT_EQ(1u, EngineLog().size());
    EXPECT_EQ("REST Failed. Request was:\nverb:Post\nurl:http://h\naccept-type:*/*\nbody:<null>\ncustomHeaders:\n"
              "  key:platform value:IPhonePlayer\nResult:\nThere was no result\nReason:\ngone\n",
              EngineLog()[0].message);
}
} // namespace
