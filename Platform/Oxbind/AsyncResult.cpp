// Asynchronous delegate calls: the pool of attached workers, completion and EndInvoke.
#include "Platform/Oxbind/AsyncResult.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Internal/Gc.h"
#include "Platform/Oxbind/Internal/Runtime.h"
#include "Platform/Oxbind/OxbindApi.h"

using namespace Oxbind;
using namespace Oxbind::Internal;
using System::Runtime::Remoting::Messaging::AsyncResult;

namespace System::Runtime::Remoting::Messaging
{
// The pool: queued calls are held through strong handles (the queue is not scanned); workers are
// created when none is idle and never end.
class AsyncCalls
{
public:
    static Ref<IAsyncResult> Begin(Delegate* d, const Ref<Oxbind::Array<Object>>& arguments, const Ref<AsyncCallback>& callback,
                                   const Ref<Object>& state);
    static System::Object* End(Delegate* d, const Ref<IAsyncResult>& result);
    static bool IsCompleted(AsyncResult* result);
    static bool EndInvokeCalled(AsyncResult* result);

private:
    struct Pool
    {
        std::mutex mutex;
        std::condition_variable work;
        std::condition_variable done;
        std::deque<uint32_t> queue;
        size_t idle = 0;
    };
    static Pool& ThePool()
    {
        // Never destroyed: idle workers wait on it while the process ends.
        static Pool& pool = *new Pool();
        return pool;
    }
    static void Queue(AsyncResult* result);
    static void Worker();
    static void Run(AsyncResult* result);
    // Waits under the lock, marked as blocking for the collector.
    template <class Predicate>
    static void Wait(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, Predicate predicate);
};

template <class Predicate>
void AsyncCalls::Wait(std::condition_variable& condition, std::unique_lock<std::mutex>& lock, Predicate predicate)
{
    struct Waiting
    {
        std::condition_variable* condition;
        std::unique_lock<std::mutex>* lock;
        Predicate* predicate;
    } waiting{&condition, &lock, &predicate};
    GC_do_blocking(
        [](void* data) -> void* {
            Waiting& w = *static_cast<Waiting*>(data);
            w.condition->wait(*w.lock, *w.predicate);
            return nullptr;
        },
        &waiting);
}

Ref<IAsyncResult> AsyncCalls::Begin(Delegate* d, const Ref<Oxbind::Array<Object>>& arguments, const Ref<AsyncCallback>& callback,
                                    const Ref<Object>& state)
{
    Ref<AsyncResult> result = New<AsyncResult>();
    result->m_AsyncState = state;
    result->m_AsyncDelegate = Ref<Delegate>(d);
    result->m_Callback = callback;
    result->m_Arguments = arguments;
    Queue(result.Get());
    return result;
}

void AsyncCalls::Queue(AsyncResult* result)
{
    Pool& pool = ThePool();
    const uint32_t handle = NewHandle(result, HandleType::Normal);
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.queue.push_back(handle);
    if (pool.idle < pool.queue.size())
    {
        ++pool.idle; // counted from now, so the next call does not start a second worker for this one
        std::thread(&AsyncCalls::Worker).detach();
    }
    pool.work.notify_one();
}

void AsyncCalls::Worker()
{
    oxbind_thread_attach(nullptr);
    Pool& pool = ThePool();
    for (;;)
    {
        uint32_t handle = 0;
        {
            std::unique_lock<std::mutex> lock(pool.mutex);
            Wait(pool.work, lock, [&pool] { return !pool.queue.empty(); });
            handle = pool.queue.front();
            pool.queue.pop_front();
            --pool.idle;
        }
        Ref<AsyncResult> result = Ref<AsyncResult>::FromObject(HandleTarget(handle));
        FreeHandle(handle);
        Run(result.Get());
        result = nullptr;
        std::lock_guard<std::mutex> lock(pool.mutex);
        ++pool.idle;
    }
}

void AsyncCalls::Run(AsyncResult* result)
{
    Ref<Delegate> d = result->m_AsyncDelegate;
    Ref<Oxbind::Array<Object>> arguments = result->m_Arguments;
    const int32_t count = arguments->get_Length();
    ::MethodInfo* invoke = oxbind_class_get_method_from_name(d->GetClass(), "Invoke", count);
    // The array keeps the arguments alive; the list only passes them.
    std::vector<OxbindObject*> objects(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        objects[static_cast<size_t>(i)] = reinterpret_cast<OxbindObject*>((*arguments)[i].GetObject());
    OxbindException* exception = nullptr;
    Object* value = AsObject(oxbind_runtime_invoke_convert_args(invoke, d.Get(), objects.data(), count, &exception));
    Pool& pool = ThePool();
    {
        std::lock_guard<std::mutex> lock(pool.mutex);
        result->m_Result = Ref<Object>::FromObject(value);
        result->m_Exception = Ref<Exception>::FromObject(exception);
        result->m_Completed = true;
    }
    pool.done.notify_all();
    if (Ref<AsyncCallback> callback = result->m_Callback)
    {
        void* params[] = {static_cast<Object*>(result)};
        exception = nullptr;
        oxbind_runtime_invoke(oxbind_class_get_method_from_name(callback->GetClass(), "Invoke", 1), callback.Get(), params, &exception);
        if (exception != nullptr)
            ReportUnhandledException(exception);
    }
}

System::Object* AsyncCalls::End(Delegate* d, const Ref<IAsyncResult>& result)
{
    if (result == nullptr)
        ThrowNew<ArgumentNullException>("result");
    Ref<AsyncResult> call = As<AsyncResult>(result);
    if (call == nullptr || call->m_AsyncDelegate.Get() != d)
        ThrowNew<InvalidOperationException>(String::New("The IAsyncResult object provided does not match this delegate."));
    Pool& pool = ThePool();
    {
        std::unique_lock<std::mutex> lock(pool.mutex);
        if (call->m_EndInvokeCalled)
        {
            lock.unlock();
            ThrowNew<InvalidOperationException>(String::New("EndInvoke can only be called once for each asynchronous operation."));
        }
        call->m_EndInvokeCalled = true;
        AsyncResult* waited = call.Get();
        Wait(pool.done, lock, [waited] { return waited->m_Completed; });
    }
    if (call->m_Exception != nullptr)
        Throw(call->m_Exception);
    return call->m_Result.GetObject();
}

bool AsyncCalls::IsCompleted(AsyncResult* result)
{
    std::lock_guard<std::mutex> lock(ThePool().mutex);
    return result->m_Completed;
}

bool AsyncCalls::EndInvokeCalled(AsyncResult* result)
{
    std::lock_guard<std::mutex> lock(ThePool().mutex);
    return result->m_EndInvokeCalled;
}
} // namespace System::Runtime::Remoting::Messaging

using System::Runtime::Remoting::Messaging::AsyncCalls;

bool AsyncResult::get_IsCompleted()
{
    return AsyncCalls::IsCompleted(this);
}

bool AsyncResult::get_EndInvokeCalled()
{
    return AsyncCalls::EndInvokeCalled(this);
}

Ref<System::IAsyncResult> Oxbind::Internal::BeginInvoke(System::Delegate* d, Ref<Array<System::Object>> arguments,
                                                        Ref<System::AsyncCallback> callback, Ref<System::Object> state)
{
    return AsyncCalls::Begin(d, arguments, callback, state);
}

System::Object* Oxbind::Internal::EndInvoke(System::Delegate* d, Ref<System::IAsyncResult> result)
{
    return AsyncCalls::End(d, result);
}

OXBIND_DEFINE_INTERFACE(System, IAsyncResult)
void System::IAsyncResult::Bind(ClassBuilder<IAsyncResult>& c)
{
    c.Property("AsyncState", &IAsyncResult::get_AsyncState);
    c.Property("CompletedSynchronously", &IAsyncResult::get_CompletedSynchronously);
    c.Property("IsCompleted", &IAsyncResult::get_IsCompleted);
}

OXBIND_DEFINE_CLASS(System, AsyncCallback)
void System::AsyncCallback::Bind(ClassBuilder<AsyncCallback>& c)
{
    c.Sealed();
    c.DelegateInvoke<void, Ref<IAsyncResult>>();
}

OXBIND_DEFINE_CLASS(System::Runtime::Remoting::Messaging, AsyncResult)
void AsyncResult::Bind(ClassBuilder<AsyncResult>& c)
{
    c.Implements<System::IAsyncResult>();
    c.Field("m_AsyncState", &AsyncResult::m_AsyncState, Access::Private);
    c.Field("m_AsyncDelegate", &AsyncResult::m_AsyncDelegate, Access::Private);
    c.Field("m_Callback", &AsyncResult::m_Callback, Access::Private);
    c.Field("m_Arguments", &AsyncResult::m_Arguments, Access::Private);
    c.Field("m_Result", &AsyncResult::m_Result, Access::Private);
    c.Field("m_Exception", &AsyncResult::m_Exception, Access::Private);
    c.Field("m_Completed", &AsyncResult::m_Completed, Access::Private);
    c.Field("m_EndInvokeCalled", &AsyncResult::m_EndInvokeCalled, Access::Private);
    c.Property("AsyncState", &AsyncResult::get_AsyncState);
    c.Property("CompletedSynchronously", &AsyncResult::get_CompletedSynchronously);
    c.Property("IsCompleted", &AsyncResult::get_IsCompleted);
    c.Property("AsyncDelegate", &AsyncResult::get_AsyncDelegate);
    c.Property("EndInvokeCalled", &AsyncResult::get_EndInvokeCalled);
}
