#pragma once

// The player over a data folder the builder writes, drawing on a real OpenGL ES device (2.0 or 3.0,
// by the test parameter) whose context stands in for the shell's view. PlayerGLESFixtureOn<Base>
// puts the device under another player fixture (the script scenes' one, for instance).

#include <string>

#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/opengles20/ContextHooksGLES20.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/GfxDeviceGLESFixture.h"
#include "Tests/Support/SettingsSeams.h"

template<class Base>
class PlayerGLESFixtureOn : public Base,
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
        Base::SetUp();
        if (Base::HasFatalFailure())
            return;
        // The device takes no context of its own (an earlier player of this process may have left the
        // shell's hooks in place).
        SetContextHooksGLES20(nullptr);
        SetContextHooksGLES30(nullptr);
        ASSERT_TRUE(GfxDeviceGLESHarness::SetUp(this->GetParam(), SurfaceWidth(), SurfaceHeight())) << GetError();
        m_DeviceUp = true;
    }
    void TearDown() override
    {
        if (!m_FixtureUp)
            return;
        // The player lets go of its objects while the device that holds their buffers still lives.
        if (this->m_Started)
            PlayerCleanup(true, true);
        this->m_Started = false;
        SetPlayerLoopClock(nullptr);
        if (m_DeviceUp)
            GfxDeviceGLESHarness::TearDown();
        Base::TearDown();
    }

    // The player started the first time, then one frame on the manual clock drawn over the surface
    // cleared to black, with a screen (and window) of the surface's size.
    void DrawPlayerFrame()
    {
        if (!this->m_Started)
        {
            ASSERT_TRUE(this->StartPlayer());
        }
        GetRecordingScreenManager()->SetScreen(SurfaceWidth(), SurfaceHeight(), false);
        GetRenderManager().SetWindowRect(Rectf(0, 0, float(SurfaceWidth()), float(SurfaceHeight())));
        this->ClearTo(0, 0, 0, 1);
        this->m_Clock.Advance(1.0 / 60.0);
        ASSERT_TRUE(PlayerLoop());
    }
    // The player's scripting stand-in reports the script classes it lacks; nothing else may complain.
    void ExpectOnlyScriptingComplaints() const
    {
        for (const std::string& message : this->m_Log.Messages())
            if (message.find("Unable to find") == std::string::npos && message.find("Mono Class") == std::string::npos)
                ADD_FAILURE() << message;
    }

    bool m_FixtureUp = false;
    bool m_DeviceUp = false;
};

using PlayerGLESFixture = PlayerGLESFixtureOn<PlayerFixture>;
