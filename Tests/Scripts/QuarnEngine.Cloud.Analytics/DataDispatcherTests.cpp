// The upload loop on the simulated clock and coroutine manager, over the real event manager and a
// REST client that records requests and answers when told.
#include "Platform/Oxbind/DateTime.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Json.h"
#include "Tests/Scripts/QuarnEngine.Cloud.Analytics/EventTestSupport.h"

using namespace Oxbind;
using namespace AnalyticsTests;
using namespace QuarnEngine::Cloud::Analytics;
using System::DateTime;
using System::DateTimeKind;
using System::String;

namespace
{
using DataDispatcherTest = PinnedClockTest;

// The storage, manager, loop and recorder of one case; on the stack, where the collector looks.
struct Rig
{
    EventStorage s;
    Ref<EventManager> manager;
    Ref<TestCoroutineManager> coroutines;
    Ref<RecordingRest> rest;
    Ref<DataDispatcher> dispatcher;

    Rig()
    {
        manager = s.NewManager();
        // QueueEvent is refused until the manager has been started, so this has to come before any
        // Queue call.
        manager->Start("app"_s, "user"_s, 7);
        coroutines = New<TestCoroutineManager>();
        rest = New<RecordingRest>();
    }
    void MakeDispatcher(bool allowDispatch)
    {
        // Built apart from the constructor so that a case can change the configuration and queue
        // events before the loop starts.
        dispatcher = New<DataDispatcher>(s.platform, coroutines, s.config, manager, rest, allowDispatch);
        dispatcher->Start();
    }
    void Queue(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(manager->QueueEvent(Numbered(i)));
    }
    // The number of events in the body of request `index`.
    int EventsIn(int index)
    {
        // Gives -1 when the body is not a JSON object or has no "events" list, so a malformed body
        // cannot be mistaken for an empty batch of 0.
        Ref<ValueDictionary> batch = As<ValueDictionary>(Json::Deserialize(String::New(rest->Body(index))));
        Ref<Object> events;
        if (batch == nullptr || !batch->TryGetValue("events"_s, events))
            return -1;
        Ref<ValueList> list = As<ValueList>(events);
        return list != nullptr ? list->get_Count() : -1;
    }
    std::string Headers(int index)
    {
        // A recorded request is the address, the body and the headers joined by "|". Everything
        // after the body is returned, so the text starts with the "|" of the first header.
        const std::string request = rest->Request(index);
        return request.substr(request.find(rest->Body(index)) + rest->Body(index).size());
    }
};

TEST_F(DataDispatcherTest, OneBatchPerWakeUpWhileNoReplyIsOutstandingUntilTheProducerIsEmpty)
{
    Rig r;
    // 45 events against batches of 30 make exactly two requests, 30 and then 15.
    r.Queue(45);
    r.MakeDispatcher(true);
    EXPECT_EQ(0, r.rest->Count()) << "nothing before the first wait";
    r.coroutines->AddSecondsAndMoveNext(1);
    ASSERT_EQ(1, r.rest->Count());
    EXPECT_EQ(30, r.EventsIn(0));
    EXPECT_EQ(0u, r.rest->Request(0).find("http://127.0.0.1/v1/events|{\"header\":{\"appid\":\"app\""));
    EXPECT_EQ("|dispatcher_state=running", r.Headers(0));
    // The 15 events left are ready to go, so the outstanding reply is the one thing holding these
    // two wake-ups back.
    r.coroutines->AddSecondsAndMoveNext(1);
    r.coroutines->AddSecondsAndMoveNext(1);
    EXPECT_EQ(1, r.rest->Count()) << "nothing while the reply is outstanding";
    EXPECT_TRUE(r.dispatcher->get_DispatchNowFlag());

    // A null error is an accepted request. Only now do the 30 sent events leave the manager: 45 -
    // 30 = 15.
    r.rest->Reply(0, nullptr);
    EXPECT_EQ(15, r.manager->GetTotalNumbOfEvents());
    r.coroutines->AddSecondsAndMoveNext(1);
    ASSERT_EQ(2, r.rest->Count());
    EXPECT_EQ(15, r.EventsIn(1));
    r.rest->Reply(1, nullptr);
    // The second reply left nothing queued, but the flag falls only when this wake-up asks for a
    // batch and gets none.
    r.coroutines->AddSecondsAndMoveNext(1);
    EXPECT_FALSE(r.dispatcher->get_DispatchNowFlag()) << "the empty producer ends dispatching";
    r.coroutines->AddSecondsAndMoveNext(1);
    EXPECT_EQ(2, r.rest->Count());

    // A debug device says so.
    r.s.config->debugDevice = true;
    r.Queue(1);
    // The flag was cleared when the producer ran empty, so queueing alone would not send this
    // event.
    r.dispatcher->DispatchNow();
    r.coroutines->AddSecondsAndMoveNext(1);
    ASSERT_EQ(3, r.rest->Count());
    EXPECT_EQ("|dispatcher_state=running|debug_device=true", r.Headers(2)) << "added to the reused record";
    // A pause while a reply is outstanding makes no further attempt.
    r.manager->QueueEvent(Numbered(9));
    // Request 2 has not been answered, so the newly queued event has to stay where it is.
    r.dispatcher->Pause();
    EXPECT_EQ(3, r.rest->Count());
}

TEST_F(DataDispatcherTest, FewRunningEventsWaitForCompanyButThePauseSendsThemFromTheArchive)
{
    Rig r;
    // Four queued events are fewer than the ten wanted for a request, so the running session
    // counts as worth waiting for.
    r.s.config->requestNumbOfEvents = 10;
    r.Queue(4);
    r.MakeDispatcher(true);
    // One wake-up adds two to the counter: the attempt to send defers once, and the check whether
    // to go on defers again and clears the flag.
    r.coroutines->AddSecondsAndMoveNext(1);
    EXPECT_EQ(0, r.rest->Count());
    EXPECT_EQ(2, r.dispatcher->get_TimeoutForGrouping()) << "the attempt and the check each defer";
    EXPECT_FALSE(r.dispatcher->get_DispatchNowFlag());
    r.coroutines->AddSecondsAndMoveNext(1);
    EXPECT_EQ(2, r.dispatcher->get_TimeoutForGrouping()) << "idle wake-ups do not count";

    // The manager pauses first, because that moves the four events into an archive. The
    // dispatcher's own pause then finds an archive as the source and sends at once, without a
    // wake-up.
    r.manager->Pause();
    r.dispatcher->Pause();
    ASSERT_EQ(1, r.rest->Count()) << "archived events are never held back";
    EXPECT_EQ(4, r.EventsIn(0));
    EXPECT_EQ("|dispatcher_state=paused", r.Headers(0));
    // Sending a batch clears the deferrals gathered before it.
    EXPECT_EQ(0, r.dispatcher->get_TimeoutForGrouping());
    r.rest->Reply(0, nullptr);
    EXPECT_TRUE(r.s.Archives().empty());

    // After a resume the state stays "paused".
    r.dispatcher->Resume();
    r.manager->Resume();
    // Ten events meet the wanted group size, so this batch from the running session is not
    // deferred.
    r.Queue(10);
    r.coroutines->AddSecondsAndMoveNext(1);
    ASSERT_EQ(2, r.rest->Count());
    EXPECT_EQ("|dispatcher_state=paused", r.Headers(1));
}

TEST_F(DataDispatcherTest, HeldBackEventsGoAloneOnceTheDeferralsReachTheLimit)
{
    Rig r;
    r.s.config->requestNumbOfEvents = 10;
    // The limit is compared with deferrals, not wake-ups. At two per asked wake-up the counter
    // goes 0, 2, 4, and the third asked wake-up finds 4 and sends the four events although ten are
    // wanted.
    r.s.config->maxTimeoutForGrouping = 4;
    r.Queue(4);
    r.MakeDispatcher(true);
    r.coroutines->AddSecondsAndMoveNext(1);
    // Needed before each further wake-up, since a deferral clears the flag and an idle wake-up
    // would leave the counter at 2.
    r.dispatcher->DispatchNow();
    r.coroutines->AddSecondsAndMoveNext(1);
    EXPECT_EQ(0, r.rest->Count());
    EXPECT_EQ(4, r.dispatcher->get_TimeoutForGrouping()) << "two asked wake-ups of two deferrals each";
    r.dispatcher->DispatchNow();
    r.coroutines->AddSecondsAndMoveNext(1);
    ASSERT_EQ(1, r.rest->Count());
    EXPECT_EQ(4, r.EventsIn(0));
    EXPECT_EQ(0, r.dispatcher->get_TimeoutForGrouping());
}

TEST_F(DataDispatcherTest, FailuresWalkTheRetryTableThenStopUntilAskedAgain)
{
    Rig r;
    r.Queue(2);
    r.MakeDispatcher(true);
    r.coroutines->AddSecondsAndMoveNext(1);
    ASSERT_EQ(1, r.rest->Count());
    // Any non-null error text is a failure; the server's error here and the timeouts below are
    // treated alike.
    r.rest->Reply(0, "500 Internal Server Error");
    EXPECT_EQ(1, r.dispatcher->get_NetworkFailureRetryCount());
    EXPECT_EQ(2, r.manager->GetTotalNumbOfEvents()) << "the events stay";
    // This wait was begun with the first entry, 1 second, before the reply came, so the failure
    // lengthens only the wait after it.
    r.coroutines->AddSecondsAndMoveNext(1);
    ASSERT_EQ(2, r.rest->Count()) << "the wake-up set before the failure";
    r.rest->Reply(1, "timeout");
    // One second is half of the new wait, so nothing may be sent until the next second has passed
    // as well.
    r.coroutines->AddSecondsAndMoveNext(1);
    EXPECT_EQ(2, r.rest->Count()) << "the wait is now 2 seconds";
    r.coroutines->AddSecondsAndMoveNext(1);
    ASSERT_EQ(3, r.rest->Count());
    r.rest->Reply(2, "timeout");
    EXPECT_EQ(2, r.dispatcher->get_NetworkFailureRetryCount()) << "the third failure ends the table";
    EXPECT_FALSE(r.dispatcher->get_DispatchNowFlag());
    // With the flag cleared, even two full waits of 2 seconds bring no fourth request, and the two
    // events stay queued.
    r.coroutines->AddSecondsAndMoveNext(2);
    r.coroutines->AddSecondsAndMoveNext(2);
    EXPECT_EQ(3, r.rest->Count());

    // Asking again also takes the retry count back to 0, so a later failure starts from the first
    // entry.
    r.dispatcher->DispatchNow();
    EXPECT_EQ(0, r.dispatcher->get_NetworkFailureRetryCount());
    r.coroutines->AddSecondsAndMoveNext(2);
    ASSERT_EQ(4, r.rest->Count());
    r.rest->Reply(3, nullptr);
    EXPECT_EQ(0, r.manager->GetTotalNumbOfEvents());

    // A request that cannot even be made counts as a failure, and the loop goes on; without a table
    // the default one holds.
    r.s.config->dispatcherWaitTimeInSeconds = Array<int64_t>::New(0);
    // The client now fails while the request is being made, so no reply callback will ever come.
    // The loop has to count the failure itself and forget the batch, or it would wait for that
    // reply for good.
    r.rest->failExecute = true;
    r.Queue(1);
    r.dispatcher->DispatchNow();
    r.coroutines->AddSecondsAndMoveNext(1);
    EXPECT_EQ(1, r.dispatcher->get_NetworkFailureRetryCount());
    EXPECT_EQ(0, r.dispatcher->get_NumbOfEventDispatched());
    r.rest->failExecute = false;
    // The count of 1 makes the wait 2 seconds under the default table, which is in use because the
    // configured one is empty. The same event goes out as the fifth request.
    r.coroutines->AddSecondsAndMoveNext(2);
    EXPECT_EQ(5, r.rest->Count());
    r.s.config->dispatcherWaitTimeInSeconds = nullptr;
    // The count is still 1 because request 4 is unanswered, so a null table gives the same 2
    // seconds as the empty one did.
    EXPECT_EQ(2, r.dispatcher->CalculateDispacherWaitTimeout());
    // An accepted request after a failure starts the table again.
    r.rest->Reply(4, nullptr);
    EXPECT_EQ(0, r.dispatcher->get_NetworkFailureRetryCount());
    EXPECT_EQ(1, r.dispatcher->CalculateDispacherWaitTimeout());
}

TEST_F(DataDispatcherTest, NothingIsSentBeforeDispatchIsAllowedOrWithoutAnEventsLocation)
{
    Rig r;
    r.Queue(3);
    r.MakeDispatcher(false);
    // Neither asking, waking up, pausing nor starting again gets round the missing permission.
    r.dispatcher->DispatchNow();
    r.coroutines->AddSecondsAndMoveNext(1);
    r.coroutines->AddSecondsAndMoveNext(1);
    r.dispatcher->Pause();
    r.dispatcher->Start();
    EXPECT_EQ(0, r.rest->Count());
    r.dispatcher->AllowDispatch();
    r.coroutines->AddSecondsAndMoveNext(1);
    EXPECT_EQ(0, r.rest->Count()) << "allowing does not ask";
    // The requests made before AllowDispatch were not remembered, so it has to be asked for again.
    r.dispatcher->DispatchNow();
    r.coroutines->AddSecondsAndMoveNext(1);
    EXPECT_EQ(1, r.rest->Count());
    r.rest->Reply(0, nullptr);

    // With no address to send to, the attempt ends before a batch is taken. The two events
    // therefore stay in the manager and nothing is marked as being sent.
    r.s.config->eventsEndPoint = nullptr;
    r.Queue(2);
    r.dispatcher->DispatchNow();
    r.coroutines->AddSecondsAndMoveNext(1);
    r.dispatcher->Pause();
    EXPECT_EQ(1, r.rest->Count());
    EXPECT_FALSE(r.dispatcher->get_DispatchNowFlag());
    EXPECT_EQ(0, r.dispatcher->get_NumbOfEventDispatched()) << "no batch was taken";
    EXPECT_EQ(2, r.manager->GetTotalNumbOfEvents());

    // An unreachable network holds everything back too.
    r.s.config->eventsEndPoint = "http://127.0.0.1/v1/events"_s;
    // The address is back, so reachability is the only condition left that can stop the request.
    r.s.platform->reachable = false;
    r.dispatcher->Start();
    r.dispatcher->DispatchNow();
    r.coroutines->AddSecondsAndMoveNext(1);
    EXPECT_EQ(1, r.rest->Count());
    EXPECT_FALSE(r.dispatcher->get_DispatchNowFlag());
}
} // namespace
