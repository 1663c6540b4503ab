// The run time's asynchronous delegate invocation: System.IAsyncResult, System.AsyncCallback and
// System.Runtime.Remoting.Messaging.AsyncResult, behind every delegate class's BeginInvoke and
// EndInvoke.
//
// BeginInvoke boxes the value arguments and hands the call to a worker of the run time's pool,
// an attached thread (a new one when every worker is busy, so a call that waits for another never
// waits behind it). When the call has run, the result or the exception is stored, the result marked
// complete, and then the callback, when given, runs on that worker. EndInvoke waits for completion
// and gives the result or raises the call's own exception:
//
//     Ref<IAsyncResult> BeginInvoke(int32_t value, Ref<AsyncCallback> callback, Ref<Object> object)
//     {
//         return Oxbind::BeginInvoke(this, callback, object, value);
//     }
//     int32_t EndInvoke(Ref<IAsyncResult> result) { return Oxbind::EndInvoke<int32_t>(this, result); }
//     Handler::Bind(c) { ...; c.Method("BeginInvoke", &Handler::BeginInvoke); c.Method("EndInvoke", &Handler::EndInvoke); }
//
// Waits (EndInvoke, idle workers) are marked as blocking for the collector, so a collection never
// waits for a thread that waits.
#pragma once

#include "Platform/Oxbind/Delegate.h"
#include "Platform/Oxbind/Exception.h"

namespace System
{
class IAsyncResult : public Oxbind::Interface
{
    OXBIND_INTERFACE(IAsyncResult)
public:
    virtual Oxbind::Ref<Object> get_AsyncState() = 0;
    virtual bool get_CompletedSynchronously() = 0;
    virtual bool get_IsCompleted() = 0;
};

// delegate void AsyncCallback(IAsyncResult ar);
class AsyncCallback final : public MulticastDelegate
{
    OXBIND_CLASS(AsyncCallback, MulticastDelegate)
public:
    void Invoke(Oxbind::Ref<IAsyncResult> ar) { InvokeTyped<void>(ar); }
};

namespace Runtime::Remoting::Messaging
{
class AsyncResult final : public Object, public IAsyncResult
{
    OXBIND_CLASS(AsyncResult, Object)
public:
    Oxbind::Ref<Object> get_AsyncState() override { return m_AsyncState; }
    bool get_CompletedSynchronously() override { return false; }
    bool get_IsCompleted() override;
    Oxbind::Ref<Object> get_AsyncDelegate() { return m_AsyncDelegate; }
    bool get_EndInvokeCalled();

private:
    friend class AsyncCalls;
    Oxbind::Ref<Object> m_AsyncState;
    Oxbind::Ref<Delegate> m_AsyncDelegate;
    Oxbind::Ref<AsyncCallback> m_Callback;
    Oxbind::Ref<Oxbind::Array<Object>> m_Arguments; // the Invoke arguments, values boxed
    Oxbind::Ref<Object> m_Result;                   // boxed for a value result
    Oxbind::Ref<Exception> m_Exception;
    bool m_Completed = false; // changed under the pool's lock
    bool m_EndInvokeCalled = false;
};
} // namespace Runtime::Remoting::Messaging
} // namespace System

namespace Oxbind
{
namespace Internal
{
Ref<System::IAsyncResult> BeginInvoke(System::Delegate* d, Ref<Array<System::Object>> arguments, Ref<System::AsyncCallback> callback,
                                      Ref<System::Object> state);
// The call's result (boxed for a value) once complete. System.ArgumentNullException for null,
// System.InvalidOperationException for the result of another delegate or a second EndInvoke; the
// call's exception is raised again.
System::Object* EndInvoke(System::Delegate* d, Ref<System::IAsyncResult> result);
} // namespace Internal

template <class... A>
Ref<System::IAsyncResult> BeginInvoke(System::Delegate* d, Ref<System::AsyncCallback> callback, Ref<System::Object> state, A... args)
{
    Ref<Array<System::Object>> arguments = Array<System::Object>::New(static_cast<int32_t>(sizeof...(A)));
    int32_t i = 0;
    ((void)((*arguments)[i++] = ToObject(args)), ...);
    (void)i;
    return Internal::BeginInvoke(d, arguments, callback, state);
}

template <class R>
R EndInvoke(System::Delegate* d, Ref<System::IAsyncResult> result)
{
    System::Object* value = Internal::EndInvoke(d, result);
    if constexpr (std::is_void_v<R>)
        (void)value;
    else if constexpr (IsRefType<R>::value)
        return R::FromObject(value);
    else
        return Unbox<R>(Ref<System::Object>::FromObject(value));
}
} // namespace Oxbind
