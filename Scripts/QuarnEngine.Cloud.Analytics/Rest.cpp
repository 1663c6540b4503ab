/*
 * Turns a request record into two coroutines that race: Do waits for the web request and Deadline
 * waits for the timeout. They share one RestRequest, whose calledBack flag lets only the first to
 * finish invoke the callback. Execute takes the url, headers and body bytes out of the record
 * before it starts them, so a later change to the record alters only which callback is run. The
 * flag has no lock, so both coroutines must be stepped on the same thread.
 */
#include "Scripts/QuarnEngine.Cloud.Analytics/Rest.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Coroutine.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/File.h"
#include "Platform/Oxbind/NewDelegate.h"
#include "Platform/Oxbind/StringBuilder.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::String;
using System::Collections::IEnumerator;

namespace QuarnEngine::Cloud::Analytics
{
// The shared callback of a new record.
class IgnoreResult final : public System::Object
{
    OXBIND_CLASS(IgnoreResult, System::Object)
public:
    static void Ignore(Ref<IWWW>) {}
};

// What Execute hands to the coroutine: the record's callback as it stands when the request ends.
class RecordCallback final : public System::Object
{
    OXBIND_CLASS(RecordCallback, System::Object)
public:
    explicit RecordCallback(Ref<RestParams> restParams) : m_RestParams(restParams) {}
    void Call(Ref<IWWW> response) { m_RestParams->get_resultCallback()->Invoke(response); }

private:
    // The record is held, not its callback, so a callback replaced while the request is running is
    // the one that gets called.
    Ref<RestParams> m_RestParams;
};

} // namespace QuarnEngine::Cloud::Analytics

namespace
{
// Built by the first RestParams and then shared by later ones, so a record without a callback of
// its own costs no new delegate.
Ref<RestParams::ResultCallback> s_IgnoreResult;

// Disposes the request however the coroutine leaves its frame.
struct DisposeOnExit
{
    Ref<IWWW> www;
    // Runs on a normal end, on an early co_return, when the callback throws, and when a suspended
    // coroutine is destroyed along with its locals.
    ~DisposeOnExit()
    {
        if (www != nullptr)
            www->Dispose();
    }
};
} // namespace

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, IgnoreResult)
void IgnoreResult::Bind(ClassBuilder<IgnoreResult>& c)
{
    c.Method("Ignore", &IgnoreResult::Ignore);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, RecordCallback)
void RecordCallback::Bind(ClassBuilder<RecordCallback>& c)
{
    c.Field("m_RestParams", &RecordCallback::m_RestParams, Access::Private);
    c.Method("Call", &RecordCallback::Call);
}

OXBIND_DEFINE_ENUM(QuarnEngine::Cloud::Analytics, RestVerb)
{
    c.Value("Get", RestVerb::Get);
    c.Value("Post", RestVerb::Post);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics::RestParams, ResultCallback)
void RestParams::ResultCallback::Bind(ClassBuilder<ResultCallback>& c)
{
    c.Sealed();
    c.DelegateInvoke<void, Ref<IWWW>>();
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, RestParams)

void RestParams::Bind(ClassBuilder<RestParams>& c)
{
    c.Field("m_Url", &RestParams::m_Url, Access::Private);
    c.Field("m_AcceptType", &RestParams::m_AcceptType, Access::Private);
    c.Field("m_Body", &RestParams::m_Body, Access::Private);
    c.Field("m_CustomHeaders", &RestParams::m_CustomHeaders, Access::Private);
    c.Field("m_ResultCallback", &RestParams::m_ResultCallback, Access::Private);
    c.Field("m_Verb", &RestParams::m_Verb, Access::Private);
    c.Property("url", &RestParams::get_url, &RestParams::set_url);
    c.Property("acceptType", &RestParams::get_acceptType, &RestParams::set_acceptType);
    c.Property("body", &RestParams::get_body, &RestParams::set_body);
    c.Property("customHeaders", &RestParams::get_customHeaders, &RestParams::set_customHeaders);
    c.Property("resultCallback", &RestParams::get_resultCallback, &RestParams::set_resultCallback);
    c.Property("verb", &RestParams::get_verb, &RestParams::set_verb);
    c.Method("GetBodySafe", &RestParams::GetBodySafe);
    c.Override("ToString", &RestParams::ToString);
}

RestParams::RestParams()
    : m_Url(String::get_Empty()), m_AcceptType("*/*"_s), m_CustomHeaders(New<HeaderDictionary>())
{
    if (s_IgnoreResult == nullptr)
        s_IgnoreResult = NewDelegate<ResultCallback>(&IgnoreResult::Ignore);
    m_ResultCallback = s_IgnoreResult;
}

Ref<String> RestParams::GetBodySafe()
{
    return m_Body != nullptr ? m_Body : "<null>"_s;
}

// Text for the log, one item to a line. A fresh record gives "verb:Get" first and "body:<null>"
// last; a verb outside the enum prints as nothing after "verb:".
Ref<String> RestParams::ToString()
{
    Ref<System::Text::StringBuilder> text = New<System::Text::StringBuilder>();
    text->Append("verb:")->Append(m_Verb == RestVerb::Post ? "Post" : m_Verb == RestVerb::Get ? "Get" : "")->Append(u'\n');
    text->Append("url:")->Append(m_Url)->Append(u'\n');
    text->Append("accept-type:")->Append(m_AcceptType)->Append(u'\n');
    text->Append("body:")->Append(GetBodySafe())->Append(u'\n');
    // A null dictionary and an empty one both leave the section out, heading included.
    if (m_CustomHeaders != nullptr && m_CustomHeaders->get_Count() > 0)
    {
        text->Append("customHeaders:\n");
        for (KeyValuePair<String, String> header : *m_CustomHeaders)
            text->Append("  key:")->Append(header.Key)->Append(" value:")->Append(header.Value)->Append(u'\n');
    }
    return text->ToString();
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, RestRequest)
void RestRequest::Bind(ClassBuilder<RestRequest>& c)
{
    c.Sealed();
    c.Field("www", &RestRequest::www);
    c.Field("calledBack", &RestRequest::calledBack);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, TimedOutWWW)
void TimedOutWWW::Bind(ClassBuilder<TimedOutWWW>& c)
{
    c.Sealed();
    c.Field("m_Headers", &TimedOutWWW::m_Headers, Access::Private);
    c.Override("get_bytes", &TimedOutWWW::get_bytes);
    c.Override("get_error", &TimedOutWWW::get_error);
    c.Override("get_responseHeaders", &TimedOutWWW::get_responseHeaders);
    c.Override("get_WWW", &TimedOutWWW::get_WWW);
    c.Override("Dispose", &TimedOutWWW::Dispose);
}

// The empty dictionary lets a callback look up headers after a timeout without a null test; the
// body bytes, by contrast, are null.
TimedOutWWW::TimedOutWWW() : m_Headers(New<HeaderDictionary>())
{
}

Ref<String> TimedOutWWW::get_error()
{
    return "Request timed out"_s;
}

OXBIND_DEFINE_INTERFACE(QuarnEngine::Cloud::Analytics, IRest)

void IRest::Bind(ClassBuilder<IRest>& c)
{
    c.Abstract("Execute", &IRest::Execute);
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, Rest)

void Rest::Bind(ClassBuilder<Rest>& c)
{
    c.Implements<IRest>();
    c.Field("m_CoroutineManager", &Rest::m_CoroutineManager, Access::Private);
    c.Field("m_wwwFactory", &Rest::m_wwwFactory, Access::Private);
    c.Field("m_TimeoutInSeconds", &Rest::m_TimeoutInSeconds, Access::Private);
    c.Property("timeoutInSeconds", &Rest::get_timeoutInSeconds, &Rest::set_timeoutInSeconds);
    c.Virtual("Execute", &Rest::Execute);
    // Do is overloaded, so its address alone is ambiguous; the cast picks the form with four
    // arguments, the one without a shared RestRequest.
    c.Method("Do", static_cast<Ref<IEnumerator> (Rest::*)(Ref<String>, Ref<Array<uint8_t>>, Ref<HeaderDictionary>,
                                                           Ref<RestParams::ResultCallback>)>(&Rest::Do));
    c.Method("Deadline", &Rest::Deadline);
    c.Method("LogError", &Rest::LogError);
}

Rest::Rest(Ref<ICoroutineManager> coroutineManager, Ref<IWWWFactory> wwwFactory)
    : m_CoroutineManager(coroutineManager), m_wwwFactory(wwwFactory)
{
}

// Everything that can fail on the record's contents, such as a duplicate header, comes before the
// first StartCoroutine, so a throw there leaves no request running.
void Rest::Execute(Ref<RestParams> restParams)
{
    if (restParams == nullptr)
        ThrowNew<System::NullReferenceException>();
    // Added, never replaced: a name given twice is the caller's fault.
    Ref<HeaderDictionary> headers = New<HeaderDictionary>();
    if (Ref<String> acceptType = restParams->get_acceptType())
        headers->Add("Accept"_s, acceptType);
    if (Ref<HeaderDictionary> custom = restParams->get_customHeaders())
        for (KeyValuePair<String, String> header : *custom)
            headers->Add(header.Key, header.Value);
    Ref<String> body = restParams->get_body();
    if (body != nullptr)
        headers->Add("Content-Type"_s, "application/json"_s);
    // Stays null unless the verb is Post and there is a body, so a Get hands the factory no bytes.
    Ref<Array<uint8_t>> bytes;
    if (restParams->get_verb() == RestVerb::Post && body != nullptr)
        bytes = System::Text::UTF8Encoding::GetBytes(body);
    Ref<RestParams::ResultCallback> callback =
        NewDelegate<RestParams::ResultCallback>(New<RecordCallback>(restParams), &RecordCallback::Call);
    // Both coroutines must get this same object and the same callback; with one each, a slow
    // request could call back twice.
    Ref<RestRequest> request = New<RestRequest>();
    m_CoroutineManager->StartCoroutine(Do(restParams->get_url(), bytes, headers, callback, request));
    // A server that never answers must not hold the caller's callback for ever.
    m_CoroutineManager->StartCoroutine(Deadline(request, callback));
}

// Nothing else sees the RestRequest made here, so its flag stays down until the request ends and
// no timeout applies.
Ref<IEnumerator> Rest::Do(Ref<String> url, Ref<Array<uint8_t>> body, Ref<HeaderDictionary> headers,
                          Ref<RestParams::ResultCallback> resultCallback)
{
    return Do(url, body, headers, resultCallback, New<RestRequest>());
}

Ref<IEnumerator> Rest::Do(Ref<String> url, Ref<Array<uint8_t>> body, Ref<HeaderDictionary> headers,
                          Ref<RestParams::ResultCallback> resultCallback, Ref<RestRequest> state)
{
    DisposeOnExit request{m_wwwFactory->newWWW(url, body, headers)};
    // Published before the wait, so that Deadline can reach the request and dispose it while this
    // coroutine is suspended.
    state->www = request.www;
    // Yields the underlying request object rather than the wrapper, since that is what the
    // coroutine runner knows how to wait for.
    co_yield request.www->get_WWW();
    // Deadline got there first and has already called back; leaving here still disposes through
    // the guard.
    if (state->calledBack)
        co_return;
    // Raised before the callback runs, so if the callback throws, Deadline still finds the request
    // answered and does not call back again.
    state->calledBack = true;
    resultCallback->Invoke(request.www);
}

// With the default of 60, an answer at second 5 goes out through Do, and this coroutine wakes at
// 60, sees the flag and ends. With no answer by then, it raises the flag, disposes the request and
// calls back itself.
Ref<IEnumerator> Rest::Deadline(Ref<RestRequest> request, Ref<RestParams::ResultCallback> resultCallback)
{
    co_yield m_CoroutineManager->newWaitForSeconds(m_TimeoutInSeconds);
    if (request->calledBack)
        co_return;
    request->calledBack = true;
    // The request is null when Do has not got as far as making it; the callback is still owed its
    // timeout.
    if (request->www != nullptr)
        request->www->Dispose();
    // The callback gets a separate result object, because the real request has just been disposed
    // and could not be read.
    resultCallback->Invoke(New<TimedOutWWW>());
}

// Returns before building any text when logging is off. Otherwise a null www is allowed and is
// logged as "There was no result".
void Rest::LogError(Ref<RestParams> restParams, Ref<IWWW> www, Ref<String> reason)
{
    if (!Logger::EnableLogging)
        return;
    Ref<System::Text::StringBuilder> text = New<System::Text::StringBuilder>();
    text->Append("REST Failed. Request was:\n")->Append(restParams->ToString());
    text->Append("Result:\n");
    // IWWW offers no ToString of its own, so the text comes from BaseWWW where the result derives
    // from it, and through a cast to Object for other implementations.
    Ref<BaseWWW> result = As<BaseWWW>(www);
    text->Append(www == nullptr ? "There was no result"_s : result != nullptr ? result->ToString() : Cast<System::Object>(www)->ToString());
    text->Append("\nReason:\n")->Append(reason)->Append(u'\n');
    Logger::Warning(text->ToString());
}
