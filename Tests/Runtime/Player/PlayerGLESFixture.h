#pragma once

// The player over a data folder the builder writes, drawing on a real OpenGL ES device (2.0 or 3.0,
// by the test parameter) whose context stands in for the shell's view.

#include <string>

#include "Runtime/GfxDevice/opengles20/ContextHooksGLES20.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"

class PlayerGLESFixture : public PlayerFixture,
                          public ::testing::WithParamInterface<QuarnTest::GLESVersion>,
                          protected QuarnTest::GfxDeviceGLESHarness
{
protected:
    // The drawing surface's size.
    virtual int SurfaceWidth() const { return kSize; }
    virtual int SurfaceHeight() const { return kSize; }

    void SetUp() override
    {
        m_FixtureUp = true;
        PlayerFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The device takes no context of its own (an earlier player of this process may have left the
        // shell's hooks in place).
        SetContextHooksGLES20(nullptr);
        SetContextHooksGLES30(nullptr);
        ASSERT_TRUE(GfxDeviceGLESHarness::SetUp(GetParam(), SurfaceWidth(), SurfaceHeight())) << GetError();
        m_DeviceUp = true;
    }
    void TearDown() override
    {
        if (!m_FixtureUp)
            return;
        // The player lets go of its objects while the device that holds their buffers still lives.
        if (m_Started)
            PlayerCleanup(true, true);
        m_Started = false;
        SetPlayerLoopClock(nullptr);
        if (m_DeviceUp)
            GfxDeviceGLESHarness::TearDown();
        PlayerFixture::TearDown();
    }

    // The player's scripting stand-in reports the script classes it lacks; nothing else may complain.
    void ExpectOnlyScriptingComplaints() const
    {
        for (const std::string& message : m_Log.Messages())
            if (message.find("Unable to find") == std::string::npos && message.find("Mono Class") == std::string::npos)
                ADD_FAILURE() << message;
    }

    bool m_FixtureUp = false;
    bool m_DeviceUp = false;
};
