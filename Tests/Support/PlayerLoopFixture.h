#pragma once

// The engine with the game's classes as the catalogue has them, less the ones a suite registers
// itself, a recording device, the time, input and delayed-call managers in their context slots, and
// a manual clock. Frames run the player loop without rendering.

#include <algorithm>
#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Tests/Support/ClassCatalogue.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/ManualClock.h"
#include "Tests/Support/RecordingGfxDevice.h"

class PlayerLoopFixture : public ::testing::Test
{
protected:
    // After the suite registered its classes: the engine without the catalogue's stubs of `own`
    // and of ExtraClassIDs().
    template<size_t N>
    void StartEngine(const int (&own)[N])
    {
        const std::vector<int> extra = ExtraClassIDs();
        EngineBootstrapOptions options;
        for (int id : GameClassIDs())
            if (std::find(std::begin(own), std::end(own), id) == std::end(own) && std::find(extra.begin(), extra.end(), id) == extra.end())
                options.classIDs.push_back(id);
        m_Engine = new ScopedEngine(options);
        SetGfxDevice(&m_Device);
        EnsureTestTimeManager();
        EnsureTestManager(kInputManager, ClassID_InputManager);
        EnsureTestManager(kDelayedCallManager, ClassID_DelayedCallManager);
    }
    // After the suite's manager is in its slot.
    void SettleClock()
    {
        // The first frame after a reset steps at the unchanged time, the next one a fixed 0.02 s:
        // from here on frames follow the clock.
        RunFrame(0.02);
        RunFrame(0.02);
    }
    void TearDown() override
    {
        delete m_Engine;
        m_Engine = nullptr;
        SetGfxDevice(nullptr);
    }

    // One player-loop frame without rendering; returns the number of fixed steps it ran.
    int RunFrame(double seconds)
    {
        m_Clock.Advance(seconds);
        EXPECT_TRUE(PlayerLoop(true, false));
        return GetFrameStats()->fixedStepCount;
    }
    void RunSteps(int steps)
    {
        for (int i = 0; i < steps; ++i)
            RunFrame(0.02);
    }

    // Class ids a test registers itself (probe receivers); the catalogue's stubs leave them out.
    virtual std::vector<int> ExtraClassIDs() const { return {}; }

    ManualClock m_Clock;
    RecordingGfxDevice m_Device;
    ScopedEngine* m_Engine = nullptr;
};
