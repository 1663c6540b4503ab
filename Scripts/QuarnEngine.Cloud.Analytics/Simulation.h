// QuarnEngine.Cloud.Analytics.TestWaitForSeconds, TestWWW and TestCoroutineManager: scripted stand-ins
// for waits, web requests and the frame loop, so that the client can be driven step by step on the
// pinned clock (EpochTime.UtcNow) without the engine or a network. Nothing in the game creates them.
#pragma once

#include "Platform/Oxbind/DateTime.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Coroutines.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/Web.h"

namespace QuarnEngine::Cloud::Analytics
{
class TestWaitForSeconds final : public System::Object
{
    OXBIND_CLASS(TestWaitForSeconds, System::Object)
public:
    // Over from the client clock's now plus `timeout` seconds.
    explicit TestWaitForSeconds(int64_t timeout);

    System::DateTime m_WaitUntil;
};

class TestWWW : public BaseWWW
{
    OXBIND_CLASS(TestWWW, BaseWWW)
public:
    TestWWW();

    // 200 "OK", the text as the body.
    void setResponse(Ref<System::String> response);
    // The body as UTF-8; ArgumentNullException for a null body.
    void setResponse(int32_t statusCode, Ref<System::String> statusMessage, Ref<System::String> body,
                     Ref<System::String> error, Ref<HeaderDictionary> responseHeaders);
    // Fails with "Only set one of bytes or error" for both; adds "STATUS", so headers that hold one fail
    // (ArgumentException) and a request takes one response unless each call brings fresh headers.
    void setResponse(int32_t statusCode, Ref<System::String> statusMessage, Ref<Array<uint8_t>> bytes,
                     Ref<System::String> error, Ref<HeaderDictionary> responseHeaders);

    Ref<Array<uint8_t>> get_bytes() override { return m_Bytes; }
    Ref<System::String> get_error() override { return m_Error; }
    Ref<HeaderDictionary> get_responseHeaders() override { return m_ResponseHeaders; }
    Ref<System::Object> get_WWW() override { return this; }
    void Dispose() override {}

private:
    Ref<System::String> m_Error;
    Ref<Array<uint8_t>> m_Bytes;
    Ref<HeaderDictionary> m_ResponseHeaders;
};

class TestCoroutineManager : public CoroutineManager, public System::Collections::IEnumerator
{
    OXBIND_CLASS(TestCoroutineManager, CoroutineManager)
public:
    TestCoroutineManager();

    Ref<System::Object> newWaitForSeconds(int64_t timeout) override;
    // Queues it; takes its first step at once when it is ready.
    void onStarted(Ref<ICoroutine> coroutine) override;
    // Queues its removal.
    void onStopped(Ref<ICoroutine> coroutine) override;
    virtual Ref<System::Object> get_Current() override { return m_Current; }
    // One simulated frame: true when any coroutine advanced. A paused coroutine does not count.
    virtual bool MoveNext() override;
    virtual void Reset() override {}

    // Frames until one advances nothing.
    void Run();
    void AddMillisecondsAndMoveNext(int32_t milliseconds);
    void AddSecondsAndMoveNext(int32_t seconds);
    void AddMinutesAndMoveNext(int32_t minutes);
    // Pushes every pending wait later; the clock is not touched.
    void PauseWithMinutesDuration(int32_t minutes);

private:
    Ref<System::Object> m_Current;
    Ref<Oxbind::List<ICoroutine>> m_CoroutinesToAdd;
    Ref<Oxbind::List<ICoroutine>> m_CoroutinesToRemove;

    static bool IsReady(Ref<ICoroutine> coroutine);
    void UpdateCoroutines();
    void MoveCoroutines(bool& result);
    void AddTicksAndMoveNext(int64_t ticks);
};
} // namespace QuarnEngine::Cloud::Analytics
