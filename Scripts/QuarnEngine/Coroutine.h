// What coroutines yield: QuarnEngine.YieldInstruction, the waits WaitForSeconds, WaitForFixedUpdate
// and WaitForEndOfFrame (the engine reads m_Seconds in place), and QuarnEngine.Coroutine, the handle
// of a running coroutine, made only by the engine, whose finaliser gives the native coroutine back.
// Asynchronous operations are in AsyncOperation.h.
#pragma once

#include "Platform/Oxbind/Object.h"

namespace QuarnEngine
{
class YieldInstruction : public System::Object
{
    OXBIND_CLASS(YieldInstruction, System::Object)
};

// Resumes at the first per-frame pass at which that many seconds of game time have passed, never in
// the same frame.
class WaitForSeconds : public YieldInstruction
{
    OXBIND_CLASS(WaitForSeconds, YieldInstruction)
public:
    explicit WaitForSeconds(float seconds) : m_Seconds(seconds) {}
    float m_Seconds = 0.0f;
};

// Resumes in the next fixed step.
class WaitForFixedUpdate : public YieldInstruction
{
    OXBIND_CLASS(WaitForFixedUpdate, YieldInstruction)
};

// Resumes at the end of the same frame, after rendering.
class WaitForEndOfFrame : public YieldInstruction
{
    OXBIND_CLASS(WaitForEndOfFrame, YieldInstruction)
};

class Coroutine : public YieldInstruction
{
    OXBIND_CLASS(Coroutine, YieldInstruction)
public:
    // The native coroutine; the engine reads it in place.
    void* m_Ptr = nullptr;

    // The collector's finaliser; callable directly where a test stands in for the collector.
    void Finalize() override;

private:
    void ReleaseCoroutine();
};
} // namespace QuarnEngine
