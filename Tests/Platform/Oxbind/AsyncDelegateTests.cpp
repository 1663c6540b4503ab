// The asynchronous pair of delegates: the call runs on an attached worker, EndInvoke gives its result
// or raises its exception once, the callback follows completion, and a call that waits for another
// does not wait behind it.
#include <atomic>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include <gmock/gmock.h>

#include "Platform/Oxbind/AsyncResult.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/GC.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Platform/Oxbind/Thread.h"
#include "Tests/Platform/Oxbind/OxbindTestSupport.h"

namespace OxbindTests
{
namespace
{
using AsyncDelegateTest = OxbindTest;
using System::AsyncCallback;
using System::IAsyncResult;

// delegate int Work(int value), with the members the run time gives every delegate.
class Work final : public System::MulticastDelegate
{
    OXBIND_CLASS(Work, System::MulticastDelegate)
public:
    int32_t Invoke(int32_t value) { return InvokeTyped<int32_t>(value); }
    Ref<IAsyncResult> BeginInvoke(int32_t value, Ref<AsyncCallback> callback, Ref<System::Object> object)
    {
        return Oxbind::BeginInvoke(this, callback, object, value);
    }
    int32_t EndInvoke(Ref<IAsyncResult> result) { return Oxbind::EndInvoke<int32_t>(this, result); }
};

// The callback's report reaches the test through a promise: the callback runs on the worker after
// EndInvoke may already have returned.
std::promise<std::string>* g_CallbackReport = nullptr;

class Worker : public System::Object
{
    OXBIND_CLASS(Worker, System::Object)
public:
    int32_t Twice(int32_t v) { return 2 * v; }
    int32_t ThreadId(int32_t) { return System::Threading::Thread::get_CurrentThread()->get_ManagedThreadId(); }
    int32_t Fail(int32_t) { ThrowNew<InvalidOperationException>(String::New("work failed")); }
    // Waits for a second asynchronous call while the first still occupies its worker.
    int32_t Nested(int32_t v)
    {
        Ref<Work> twice = NewDelegate<Work>(Ref<Worker>(this), &Worker::Twice);
        return twice->EndInvoke(twice->BeginInvoke(v, nullptr, nullptr)) + 1;
    }
    // Collects while the caller waits in EndInvoke.
    int32_t Collect(int32_t v)
    {
        for (int i = 0; i < 3; ++i)
        {
            New<Worker>();
            System::GC::Collect();
        }
        return v;
    }
    void Done(Ref<IAsyncResult> result)
    {
        g_CallbackReport->set_value(Cast<String>(result->get_AsyncState())->ToUTF8() + " completed " +
                                    std::to_string(result->get_IsCompleted()));
    }
};
} // namespace

OXBIND_DEFINE_CLASS(OxbindTests, Work)
void Work::Bind(ClassBuilder<Work>& c)
{
    c.Sealed();
    c.DelegateInvoke<int32_t, int32_t>();
    c.Method("BeginInvoke", &Work::BeginInvoke);
    c.Method("EndInvoke", &Work::EndInvoke);
}

OXBIND_DEFINE_CLASS(OxbindTests, Worker)
void Worker::Bind(ClassBuilder<Worker>& c)
{
    c.Method("Twice", &Worker::Twice);
    c.Method("ThreadId", &Worker::ThreadId);
    c.Method("Fail", &Worker::Fail);
    c.Method("Nested", &Worker::Nested);
    c.Method("Collect", &Worker::Collect);
    c.Method("Done", &Worker::Done);
}

namespace
{
TEST_F(AsyncDelegateTest, TheCallRunsOnAWorkerAndEndInvokeGivesItsResultOrItsExceptionOnce)
{
    Ref<Worker> worker = New<Worker>();
    Ref<Work> twice = NewDelegate<Work>(worker, &Worker::Twice);
    Ref<String> state = String::New("state");
    Ref<IAsyncResult> result = twice->BeginInvoke(21, nullptr, state);
    EXPECT_EQ(twice->EndInvoke(result), 42);
    EXPECT_TRUE(result->get_IsCompleted());
    EXPECT_FALSE(result->get_CompletedSynchronously());
    EXPECT_EQ(result->get_AsyncState(), Ref<System::Object>(state));

    Ref<Work> where = NewDelegate<Work>(worker, &Worker::ThreadId);
    const int32_t workerId = where->EndInvoke(where->BeginInvoke(0, nullptr, nullptr));
    EXPECT_NE(workerId, 0) << "the worker is attached";
    EXPECT_NE(workerId, System::Threading::Thread::get_CurrentThread()->get_ManagedThreadId());

    // The call's own exception comes out of EndInvoke; a result is ended once, by its own delegate.
    Ref<Work> fail = NewDelegate<Work>(worker, &Worker::Fail);
    Ref<IAsyncResult> failed = fail->BeginInvoke(1, nullptr, nullptr);
    try
    {
        fail->EndInvoke(failed);
        ADD_FAILURE() << "EndInvoke returned";
    }
    catch (const ScriptException& e)
    {
        EXPECT_EQ(e.Describe(), "System.InvalidOperationException: work failed");
    }
    const struct
    {
        const char* what;
        Ref<Work> ender;
        Ref<IAsyncResult> result;
        const char* thrown;
    } refusals[] = {
        {"a second EndInvoke", twice, result, "System.InvalidOperationException: EndInvoke can only be called once for each asynchronous operation."},
        {"another delegate's result", where, failed, "System.InvalidOperationException: The IAsyncResult object provided does not match this delegate."},
        {"null", twice, nullptr, "System.ArgumentNullException"},
    };
    for (const auto& r : refusals)
    {
        try
        {
            r.ender->EndInvoke(r.result);
            ADD_FAILURE() << r.what;
        }
        catch (const ScriptException& e)
        {
            EXPECT_THAT(e.Describe(), ::testing::StartsWith(r.thrown)) << r.what;
        }
    }
}

TEST_F(AsyncDelegateTest, TheCallbackSeesTheCompletedResultAndNestedCallsGetTheirOwnWorker)
{
    Ref<Worker> worker = New<Worker>();
    std::promise<std::string> report;
    g_CallbackReport = &report;
    Ref<Work> twice = NewDelegate<Work>(worker, &Worker::Twice);
    Ref<IAsyncResult> result = twice->BeginInvoke(5, NewDelegate<AsyncCallback>(worker, &Worker::Done), String::New("five"));
    EXPECT_EQ(twice->EndInvoke(result), 10);
    EXPECT_EQ(report.get_future().get(), "five completed 1");
    g_CallbackReport = nullptr;

    // The first call's worker is busy waiting for the second: the pool starts another.
    Ref<Work> nested = NewDelegate<Work>(worker, &Worker::Nested);
    EXPECT_EQ(nested->EndInvoke(nested->BeginInvoke(4, nullptr, nullptr)), 9);
}

TEST_F(AsyncDelegateTest, AWorkerCollectsWhileTheMainThreadWaitsInEndInvoke)
{
    OXBIND_SKIP_UNDER_THREAD_SANITIZER();
    Ref<Worker> worker = New<Worker>();
    Ref<Work> collect = NewDelegate<Work>(worker, &Worker::Collect);
    EXPECT_EQ(collect->EndInvoke(collect->BeginInvoke(7, nullptr, nullptr)), 7);
}
// Pool workers never end, and one started for a call may attach only once the process is ending:
// handles must still be taken and freed while the exit destructors run.
TEST_F(AsyncDelegateTest, AnAttachedThreadTakesHandlesWhileTheProcessEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            Ref<Worker> worker = New<Worker>();
            OxbindObject* object = reinterpret_cast<OxbindObject*>(worker.GetObject());
            static std::atomic<bool> running{false};
            std::thread([object] {
                oxbind_thread_attach(oxbind_domain_get());
                for (;;)
                {
                    oxbind_gchandle_free(oxbind_gchandle_new(object, false));
                    running = true;
                }
            }).detach();
            while (!running)
                std::this_thread::yield();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}
} // namespace
} // namespace OxbindTests
