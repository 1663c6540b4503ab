/*
 * Drives coroutines frame by frame through a TestCoroutineManager, on a client clock that the
 * tests advance, and checks when each one steps. The coroutines below write to a shared list, so
 * the number and order of its entries show which steps were taken. StartCoroutine takes the first
 * step at once and queues the coroutine; each MoveNext is then one frame. A wait or a TestWWW
 * without a response holds its coroutine back, and one test checks which responses a TestWWW
 * accepts.
 */
#include "Platform/Oxbind/Coroutine.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/File.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/EpochTime.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnLogger.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Simulation.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/WebTestSupport.h"

using namespace Oxbind;
using namespace AnalyticsTests;
using namespace QuarnEngine::Cloud::Analytics;
using System::Object;
using System::String;
using System::Collections::IEnumerator;

namespace
{
using SimulationTest = AnalyticsTest;

// Records "<name>:<step>" before each yield of `yielded` and once more at the end.
Ref<IEnumerator> Yielding(Ref<List<String>> log, Ref<String> name, Ref<Object> yielded, int times)
{
    for (int i = 0; i < times; ++i)
    {
        log->Add(String::Concat(name, String::New(":" + std::to_string(i))));
        co_yield yielded;
    }
    // Reached on the step after the last yield, so a coroutine with n yields needs n + 1 steps to
    // finish.
    log->Add(String::Concat(name, ":end"_s));
}

// The wait is made when the body first runs, which is at StartCoroutine, so its seconds count from
// there.
Ref<IEnumerator> WaitingOn(Ref<List<String>> log, Ref<TestCoroutineManager> manager, int64_t seconds)
{
    co_yield manager->newWaitForSeconds(seconds);
    log->Add("waited"_s);
}

TEST_F(SimulationTest, AWaitEndsAtItsMomentOfTheClientClockAndAPauseKeepsWhatWasLeft)
{
    Ref<TestCoroutineManager> manager = New<TestCoroutineManager>();
    Ref<List<String>> log = New<List<String>>();
    manager->AddSecondsAndMoveNext(0); // pins the clock
    manager->StartCoroutine(WaitingOn(log, manager, 10));
    EXPECT_FALSE(manager->MoveNext());
    manager->AddSecondsAndMoveNext(9);
    EXPECT_EQ(0, log->get_Count());
    manager->AddSecondsAndMoveNext(1);
    EXPECT_EQ(1, log->get_Count()) << "ends at +10 s";

    // Of the second 10 seconds, 4 pass before the pause. The paused 5 minutes are not charged, so
    // after 5 more seconds 1 is left, and the 1000 ms end the wait: 4 + 5 + 1 = 10.
    log->Clear();
    manager->StartCoroutine(WaitingOn(log, manager, 10));
    manager->AddSecondsAndMoveNext(4);
    manager->PauseWithMinutesDuration(5);
    manager->AddMinutesAndMoveNext(5);
    EXPECT_EQ(0, log->get_Count()) << "a 5-minute pause and step leave the wait where it was";
    manager->AddSecondsAndMoveNext(5);
    EXPECT_EQ(0, log->get_Count());
    manager->AddMillisecondsAndMoveNext(1000);
    EXPECT_EQ(1, log->get_Count()) << "the 6 s it had left before the pause";
}

TEST_F(SimulationTest, ARequestHoldsItsCoroutineUntilItHasAResponse)
{
    Logger::set_loggerInstance(New<QuarnLogger>());
    Logger::EnableLogging = true;
    Logger::SetLogLevel(3);
    Ref<TestCoroutineManager> manager = New<TestCoroutineManager>();
    Ref<List<String>> log = New<List<String>>();
    Ref<TestWWW> ok = New<TestWWW>();
    Ref<TestWWW> failed = New<TestWWW>();
    manager->StartCoroutine(Yielding(log, "ok"_s, ok, 1));
    manager->StartCoroutine(Yielding(log, "failed"_s, failed, 1));
    // Waiting is not progress, so MoveNext returns false in each frame; the two log entries are
    // the first steps taken at the start.
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(manager->MoveNext());
    EXPECT_EQ(2, log->get_Count());
    EXPECT_EQ((LoggedLine{0, "Skipping not-yet-ready TestWWW coroutine"}), EngineLog().back());

    ok->setResponse("body"_s);
    failed->setResponse(500, "Internal Server Error"_s, Ref<Array<uint8_t>>(), "500 Internal Server Error"_s, nullptr);
    manager->MoveNext();
    ASSERT_EQ(4, log->get_Count());
    EXPECT_EQ("ok:end", Utf8(log->get_Item(2)));
    EXPECT_EQ("failed:end", Utf8(log->get_Item(3))) << "an error alone releases it";
    EXPECT_EQ(200, ok->get_statusCode());
    EXPECT_EQ(500, failed->get_statusCode());
}

TEST_F(SimulationTest, ResponsesAreSetOnce)
{
    Ref<TestWWW> www = New<TestWWW>();
    EXPECT_EQ(static_cast<Object*>(www.GetObject()), www->get_WWW().GetObject()) << "the request is what a task yields";
    www->setResponse("a"_s);
    // A response adds a STATUS header, and adding that key a second time raises. The body is not
    // replaced by then, so "a" remains.
    EXPECT_EQ(0u, Failure([&] { www->setResponse("b"_s); }).rfind("System.ArgumentException", 0)) << "STATUS is already there";
    EXPECT_EQ("a", BytesText(www->get_bytes()));

    Ref<TestWWW> both = New<TestWWW>();
    std::string failure = Failure([&] {
        both->setResponse(200, "OK"_s, System::Text::UTF8Encoding::GetBytes("x"_s), "e"_s, nullptr);
    });
    EXPECT_NE(std::string::npos, failure.find("Only set one of bytes or error")) << failure;
    EXPECT_EQ(nullptr, both->get_bytes());
    EXPECT_EQ(0, both->get_responseHeaders()->get_Count()) << "nothing stored";
    EXPECT_EQ(0u, Failure([&] { both->setResponse(200, "OK"_s, Ref<String>(), nullptr, nullptr); })
                      .rfind("System.ArgumentNullException", 0));

    // Fresh headers take a second response; they become the request's own dictionary.
    Ref<HeaderDictionary> fresh = Headers({{"ETAG", "\"v2\""}});
    // The new dictionary has no STATUS yet, so the add that failed above succeeds here. The status
    // line written into it joins "HTTP/1.0", 304 and the message.
    www->setResponse(304, "Not Modified"_s, Ref<Array<uint8_t>>(), "304 Not Modified"_s, fresh);
    EXPECT_EQ(fresh.GetObject(), www->get_responseHeaders().GetObject());
    EXPECT_EQ("HTTP/1.0 304 Not Modified", Utf8(fresh->get_Item("STATUS"_s)));
    EXPECT_EQ(304, www->get_statusCode());
}

TEST_F(SimulationTest, FramesStepReadyCoroutinesInTwoPassesAndRunEndsWhenNothingAdvances)
{
    Ref<TestCoroutineManager> manager = New<TestCoroutineManager>();
    Ref<List<String>> log = New<List<String>>();
    Ref<ICoroutine> nulls = manager->StartCoroutine(Yielding(log, "n"_s, nullptr, 5));
    EXPECT_EQ(1, log->get_Count()) << "the first step is taken when it starts";
    EXPECT_EQ(0, manager->get_coroutines()->get_Count()) << "queued until the next update";
    // The first pass finds an empty list, the queue is then taken in, and the second pass steps
    // "n": 1 entry becomes 2. In the next frame both passes step it, giving 4.
    EXPECT_TRUE(manager->MoveNext());
    EXPECT_EQ(2, log->get_Count()) << "the first pass finds it not yet running";
    EXPECT_TRUE(manager->MoveNext());
    EXPECT_EQ(4, log->get_Count()) << "a null yield advances twice per frame";

    // Paused coroutines are not progress, so Run returns (the simulated manager's own rule).
    nulls->Pause();
    Ref<TestWWW> never = New<TestWWW>();
    manager->StartCoroutine(Yielding(log, "w"_s, never, 1));
    manager->Run();
    EXPECT_EQ(5, log->get_Count());
    nulls->Start();
    // Two steps remain, "n:4" and "n:end". Run then returns although "w" still waits for its
    // response.
    manager->Run();
    EXPECT_EQ("n:end", Utf8(log->get_Item(log->get_Count() - 1)));
    EXPECT_EQ(2, manager->get_coroutines()->get_Count()) << "ended coroutines stay listed";
}

// Stops `victim` at its first step; the victim must not step afterwards in the same pass.
Ref<IEnumerator> Stopping(Ref<List<ICoroutine>> victim)
{
    // This yield is reached inside StartCoroutine, when the victim list is still empty; without it
    // get_Item(0) would run before there is a victim.
    co_yield nullptr;
    victim->get_Item(0)->Stop();
    co_yield nullptr;
}

TEST_F(SimulationTest, ACoroutineStoppedDuringAPassStaysListedUntilTheUpdateAndDoesNotStep)
{
    Ref<TestCoroutineManager> manager = New<TestCoroutineManager>();
    Ref<List<String>> log = New<List<String>>();
    Ref<List<ICoroutine>> victim = New<List<ICoroutine>>();
    // The stopper has to start first: a pass follows the list order, and with the two swapped the
    // victim would step before it is stopped and log 2 entries.
    manager->StartCoroutine(Stopping(victim));
    victim->Add(manager->StartCoroutine(Yielding(log, "v"_s, nullptr, 10)));
    // The first frame's second pass: the stopper stops the victim, which comes after it in the list.
    manager->MoveNext();
    EXPECT_EQ(1, log->get_Count()) << "the victim took only the step of its start";
    EXPECT_EQ(CoroutineState::Stopped, victim->get_Item(0)->getState());
    EXPECT_EQ(2, manager->get_coroutines()->get_Count()) << "still listed until the next update";
    // The passes skip the stopped victim and the update drops it; the stopper runs to its end here
    // and stays listed.
    manager->MoveNext();
    EXPECT_EQ(1, log->get_Count());
    ASSERT_EQ(1, manager->get_coroutines()->get_Count());
    EXPECT_NE(victim->get_Item(0).GetObject(), manager->get_coroutines()->get_Item(0).GetObject());
}
} // namespace
