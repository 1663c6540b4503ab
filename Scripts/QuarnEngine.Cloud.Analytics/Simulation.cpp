#include "Scripts/QuarnEngine.Cloud.Analytics/Simulation.h"

#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/Oxbind/File.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/EpochTime.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Logger.h"

using namespace Oxbind;
using namespace QuarnEngine::Cloud::Analytics;
using System::DateTime;
using System::Object;
using System::String;

namespace
{
constexpr int64_t kTicksPerMillisecond = 10000;
constexpr int64_t kTicksPerSecond = 1000 * kTicksPerMillisecond;
constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
} // namespace

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, TestWaitForSeconds)

void TestWaitForSeconds::Bind(ClassBuilder<TestWaitForSeconds>& c)
{
    c.Sealed();
    c.Field("m_WaitUntil", &TestWaitForSeconds::m_WaitUntil, Access::Private);
}

TestWaitForSeconds::TestWaitForSeconds(int64_t timeout) : m_WaitUntil(EpochTime::get_UtcNow().AddTicks(timeout * kTicksPerSecond))
{
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, TestWWW)

void TestWWW::Bind(ClassBuilder<TestWWW>& c)
{
    c.Field("m_Error", &TestWWW::m_Error, Access::Private);
    c.Field("m_Bytes", &TestWWW::m_Bytes, Access::Private);
    c.Field("m_ResponseHeaders", &TestWWW::m_ResponseHeaders, Access::Private);
    c.Override("get_bytes", &TestWWW::get_bytes);
    c.Override("get_error", &TestWWW::get_error);
    c.Override("get_responseHeaders", &TestWWW::get_responseHeaders);
    c.Override("get_WWW", &TestWWW::get_WWW);
    c.Override("Dispose", &TestWWW::Dispose);
    c.Method("setResponse", static_cast<void (TestWWW::*)(Ref<String>)>(&TestWWW::setResponse));
    c.Method("setResponse",
             static_cast<void (TestWWW::*)(int32_t, Ref<String>, Ref<String>, Ref<String>, Ref<HeaderDictionary>)>(&TestWWW::setResponse));
    c.Method("setResponse", static_cast<void (TestWWW::*)(int32_t, Ref<String>, Ref<Array<uint8_t>>, Ref<String>, Ref<HeaderDictionary>)>(
                                &TestWWW::setResponse));
}

TestWWW::TestWWW() : m_ResponseHeaders(New<HeaderDictionary>())
{
}

void TestWWW::setResponse(Ref<String> response)
{
    setResponse(200, "OK"_s, response, nullptr, nullptr);
}

void TestWWW::setResponse(int32_t statusCode, Ref<String> statusMessage, Ref<String> body, Ref<String> error,
                          Ref<HeaderDictionary> responseHeaders)
{
    if (body == nullptr)
        ThrowNew<System::ArgumentNullException>("s"_s);
    setResponse(statusCode, statusMessage, System::Text::UTF8Encoding::GetBytes(body), error, responseHeaders);
}

void TestWWW::setResponse(int32_t statusCode, Ref<String> statusMessage, Ref<Array<uint8_t>> bytes, Ref<String> error,
                          Ref<HeaderDictionary> responseHeaders)
{
    if (bytes != nullptr && error != nullptr)
        ThrowNew<System::Exception>("Only set one of bytes or error");
    // The status line first: a refused second response leaves the first one whole.
    Ref<HeaderDictionary> headers = responseHeaders != nullptr ? responseHeaders : m_ResponseHeaders;
    headers->Add("STATUS"_s, String::Format("HTTP/1.0 {0} {1}", statusCode, statusMessage));
    m_ResponseHeaders = headers;
    m_Error = error;
    m_Bytes = bytes;
}

OXBIND_DEFINE_CLASS(QuarnEngine::Cloud::Analytics, TestCoroutineManager)

void TestCoroutineManager::Bind(ClassBuilder<TestCoroutineManager>& c)
{
    c.Implements<System::Collections::IEnumerator>();
    c.Field("m_Current", &TestCoroutineManager::m_Current, Access::Private);
    c.Field("m_CoroutinesToAdd", &TestCoroutineManager::m_CoroutinesToAdd, Access::Private);
    c.Field("m_CoroutinesToRemove", &TestCoroutineManager::m_CoroutinesToRemove, Access::Private);
    c.Override("newWaitForSeconds", &TestCoroutineManager::newWaitForSeconds);
    c.Override("onStarted", &TestCoroutineManager::onStarted);
    c.Override("onStopped", &TestCoroutineManager::onStopped);
    c.Virtual("get_Current", &TestCoroutineManager::get_Current);
    c.Virtual("MoveNext", &TestCoroutineManager::MoveNext);
    c.Virtual("Reset", &TestCoroutineManager::Reset);
    c.Method("Run", &TestCoroutineManager::Run);
    c.Method("AddMillisecondsAndMoveNext", &TestCoroutineManager::AddMillisecondsAndMoveNext);
    c.Method("AddSecondsAndMoveNext", &TestCoroutineManager::AddSecondsAndMoveNext);
    c.Method("AddMinutesAndMoveNext", &TestCoroutineManager::AddMinutesAndMoveNext);
    c.Method("PauseWithMinutesDuration", &TestCoroutineManager::PauseWithMinutesDuration);
}

TestCoroutineManager::TestCoroutineManager()
    : m_CoroutinesToAdd(New<List<ICoroutine>>()), m_CoroutinesToRemove(New<List<ICoroutine>>())
{
}

Ref<Object> TestCoroutineManager::newWaitForSeconds(int64_t timeout)
{
    return New<TestWaitForSeconds>(timeout);
}

bool TestCoroutineManager::IsReady(Ref<ICoroutine> coroutine)
{
    Ref<Object> current = coroutine->get_Current();
    if (Ref<TestWaitForSeconds> wait = As<TestWaitForSeconds>(current))
    {
        if (wait->m_WaitUntil.get_Ticks() > EpochTime::get_UtcNow().get_Ticks())
        {
            if (Logger::EnableLogging)
                Logger::Info("Skipping not-yet-ready TestWaitForSeconds coroutine"_s);
            return false;
        }
    }
    else if (Ref<TestWWW> www = As<TestWWW>(current))
    {
        if (www->get_bytes() == nullptr && www->get_error() == nullptr)
        {
            if (Logger::EnableLogging)
                Logger::Info("Skipping not-yet-ready TestWWW coroutine"_s);
            return false;
        }
    }
    return true;
}

void TestCoroutineManager::onStarted(Ref<ICoroutine> coroutine)
{
    m_CoroutinesToAdd->Add(coroutine);
    if (IsReady(coroutine))
        coroutine->MoveNext();
}

void TestCoroutineManager::onStopped(Ref<ICoroutine> coroutine)
{
    m_CoroutinesToRemove->Add(coroutine);
}

void TestCoroutineManager::UpdateCoroutines()
{
    m_Coroutines->AddRange(m_CoroutinesToAdd);
    m_CoroutinesToAdd->Clear();
    for (int32_t i = 0; i < m_CoroutinesToRemove->get_Count(); ++i)
        m_Coroutines->Remove(m_CoroutinesToRemove->get_Item(i));
    m_CoroutinesToRemove->Clear();
}

void TestCoroutineManager::MoveCoroutines(bool& result)
{
    // By index: the running list only changes in UpdateCoroutines.
    for (int32_t i = 0; i < m_Coroutines->get_Count(); ++i)
    {
        Ref<ICoroutine> coroutine = m_Coroutines->get_Item(i);
        // A paused coroutine waits in place; counting it as progress would keep Run from returning.
        if (coroutine->getState() == CoroutineState::Paused || !IsReady(coroutine))
            continue;
        if (coroutine->MoveNext())
        {
            m_Current = coroutine->get_Current();
            result = true;
        }
    }
}

bool TestCoroutineManager::MoveNext()
{
    bool result = false;
    MoveCoroutines(result);
    UpdateCoroutines();
    MoveCoroutines(result);
    return result;
}

void TestCoroutineManager::Run()
{
    while (MoveNext())
    {
    }
}

void TestCoroutineManager::AddTicksAndMoveNext(int64_t ticks)
{
    EpochTime::set_UtcNow(EpochTime::get_UtcNow().AddTicks(ticks));
    MoveNext();
}

void TestCoroutineManager::AddMillisecondsAndMoveNext(int32_t milliseconds)
{
    AddTicksAndMoveNext(milliseconds * kTicksPerMillisecond);
}

void TestCoroutineManager::AddSecondsAndMoveNext(int32_t seconds)
{
    AddTicksAndMoveNext(seconds * kTicksPerSecond);
}

void TestCoroutineManager::AddMinutesAndMoveNext(int32_t minutes)
{
    AddTicksAndMoveNext(minutes * kTicksPerMinute);
}

void TestCoroutineManager::PauseWithMinutesDuration(int32_t minutes)
{
    for (int32_t i = 0; i < m_Coroutines->get_Count(); ++i)
        if (Ref<TestWaitForSeconds> wait = As<TestWaitForSeconds>(m_Coroutines->get_Item(i)->get_Current()))
            wait->m_WaitUntil = wait->m_WaitUntil.AddTicks(minutes * kTicksPerMinute);
}
