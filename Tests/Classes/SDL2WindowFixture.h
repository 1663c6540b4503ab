#pragma once
// The shell with the SDL2 window back end on an X server of the test's own. One test per program:
// the window back end and EGL keep one X connection per process.

#include <gtest/gtest.h>

#include <cstdlib>
#include "Platform/UIKit/Backend.h"
#include "Tests/Classes/ShellFixture.h"
#include "Tests/Support/XvfbServer.h"

namespace QuarnTest
{
class SDL2WindowFixture : public ShellFixture
{
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        ASSERT_FALSE(m_Server.Display().empty()) << "Xvfb did not start";
        setenv("DISPLAY", m_Server.Display().c_str(), 1);
        ASSERT_TRUE(SetUIKitBackend(UIKitBackendKind::kSDL2));
    }
    void TearDown() override
    {
        SetPointerTouchSink(nullptr);
        SetKeyEventSink(nullptr);
        ShellFixture::TearDown();
        SetUIKitBackend(UIKitBackendKind::kHeadless);
    }

    XvfbServer m_Server;
};
} // namespace QuarnTest
