// QuarnEngine.Cloud.Analytics.RestParams, IRest and Rest: one request record turned into a started web
// request, run as a coroutine on the client's coroutine manager and handed, finished, to the record's
// callback, then disposed. Transport failures reach the callback on the request; a duplicate header
// name fails Execute before any request is made. Main thread only; Rest keeps no state per request.
#pragma once

#include "Platform/Oxbind/Delegate.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Coroutines.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Web.h"

namespace QuarnEngine::Cloud::Analytics
{
enum class RestVerb : int32_t
{
    Get = 0,
    Post = 1,
};

class RestParams : public System::Object
{
    OXBIND_CLASS(RestParams, System::Object)
public:
    class ResultCallback final : public System::MulticastDelegate
    {
        OXBIND_CLASS(ResultCallback, System::MulticastDelegate)
    public:
        void Invoke(Ref<IWWW> response) { InvokeTyped<void>(response); }
    };

    RestParams();

    Ref<System::String> get_url() { return m_Url; }
    void set_url(Ref<System::String> value) { m_Url = value; }
    Ref<System::String> get_acceptType() { return m_AcceptType; }
    void set_acceptType(Ref<System::String> value) { m_AcceptType = value; }
    Ref<System::String> get_body() { return m_Body; }
    void set_body(Ref<System::String> value) { m_Body = value; }
    Ref<HeaderDictionary> get_customHeaders() { return m_CustomHeaders; }
    void set_customHeaders(Ref<HeaderDictionary> value) { m_CustomHeaders = value; }
    Ref<ResultCallback> get_resultCallback() { return m_ResultCallback; }
    void set_resultCallback(Ref<ResultCallback> value) { m_ResultCallback = value; }
    RestVerb get_verb() { return m_Verb; }
    void set_verb(RestVerb value) { m_Verb = value; }

    // The body, or "<null>".
    Ref<System::String> GetBodySafe();
    Ref<System::String> ToString() override;

private:
    Ref<System::String> m_Url;
    Ref<System::String> m_AcceptType;
    Ref<System::String> m_Body;
    Ref<HeaderDictionary> m_CustomHeaders;
    Ref<ResultCallback> m_ResultCallback;
    RestVerb m_Verb = RestVerb::Get;
};

class IRest : public Oxbind::Interface
{
    OXBIND_INTERFACE(IRest)
public:
    virtual void Execute(Ref<RestParams> restParams) = 0;
};

// One request between Execute and its callback: whichever of its end and its deadline comes first
// calls back.
class RestRequest final : public System::Object
{
    OXBIND_CLASS(RestRequest, System::Object)
public:
    Ref<IWWW> www;
    bool calledBack = false;
};

// What a request that outlived its deadline hands to the callback: the error "Request timed out".
class TimedOutWWW final : public BaseWWW
{
    OXBIND_CLASS(TimedOutWWW, BaseWWW)
public:
    TimedOutWWW();
    Ref<Array<uint8_t>> get_bytes() override { return nullptr; }
    Ref<System::String> get_error() override;
    Ref<HeaderDictionary> get_responseHeaders() override { return m_Headers; }
    Ref<System::Object> get_WWW() override { return nullptr; }
    void Dispose() override {}

private:
    Ref<HeaderDictionary> m_Headers;
};

class Rest : public System::Object, public IRest
{
    OXBIND_CLASS(Rest, System::Object)
public:
    Rest(Ref<ICoroutineManager> coroutineManager, Ref<IWWWFactory> wwwFactory);

    // A request not finished this long after its start is disposed and calls back "Request timed out".
    int64_t get_timeoutInSeconds() { return m_TimeoutInSeconds; }
    void set_timeoutInSeconds(int64_t value) { m_TimeoutInSeconds = value; }

    void Execute(Ref<RestParams> restParams) override;
    // Asks for the request, yields it until finished, calls back and disposes it (also when the
    // callback fails or the coroutine is disposed while it waits).
    Ref<System::Collections::IEnumerator> Do(Ref<System::String> url, Ref<Array<uint8_t>> body, Ref<HeaderDictionary> headers,
                                             Ref<RestParams::ResultCallback> resultCallback);
    // The same with a deadline watched by a second coroutine.
    Ref<System::Collections::IEnumerator> Do(Ref<System::String> url, Ref<Array<uint8_t>> body, Ref<HeaderDictionary> headers,
                                             Ref<RestParams::ResultCallback> resultCallback, Ref<RestRequest> request);
    Ref<System::Collections::IEnumerator> Deadline(Ref<RestRequest> request, Ref<RestParams::ResultCallback> resultCallback);
    static void LogError(Ref<RestParams> restParams, Ref<IWWW> www, Ref<System::String> reason);

private:
    Ref<ICoroutineManager> m_CoroutineManager;
    Ref<IWWWFactory> m_wwwFactory;
    int64_t m_TimeoutInSeconds = 60;
};
} // namespace QuarnEngine::Cloud::Analytics

OXBIND_ENUM(QuarnEngine::Cloud::Analytics::RestVerb)
