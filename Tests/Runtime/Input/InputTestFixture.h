#pragma once
// The time and input managers in their context slots, a manual clock, and frames at a chosen
// frame rate: set the frame time, process input, then end the frame.

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Input/TimeManager.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/ManualClock.h"

class InputTestFixture : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        EnsureTestTimeManager();
        m_Input = static_cast<InputManager*>(Object::Produce(ClassID_InputManager, 0, kMemBaseObject, kObjectCreateLocked));
        SetManagerPtrInContext(kInputManager, m_Input);
    }

    // One frame of 1/fps seconds: the time advances, the axes update; the per-frame state stays
    // until EndFrame.
    void BeginFrame(double fps = 60.0)
    {
        m_FrameTime += 1.0 / fps;
        GetTimeManager().SetTime(m_FrameTime);
        m_Input->ProcessInput();
    }
    void EndFrame() { m_Input->InputEndFrame(); }
    void Frame(double fps = 60.0)
    {
        BeginFrame(fps);
        EndFrame();
    }

    ManualClock m_Clock;
    InputManager* m_Input = nullptr;
    double m_FrameTime = 0.0;
};
