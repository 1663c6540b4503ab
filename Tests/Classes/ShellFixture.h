#pragma once
// The shell as the delegate sets it up at launch and when the engine's graphics start, over the
// recording engine entry points; either with real OpenGL ES surfaces or with a recording
// surface back end that logs the rebuild steps instead of touching GL.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include "Classes/QuarnAppController.h"
#include "Platform/UIKit/Device.h"

class DisplayConnection;
class EAGLContext;
struct QuarnDisplaySurfaceBase;

namespace QuarnTest
{

// The recording surface back end: "system", "target", "depth", "engine" for the create steps,
// "present" for presents.
struct SurfaceLog
{
    std::vector<std::string> calls;
    int presents = 0;
    std::string Take();
};
SurfaceLog& Surfaces();

// Assertions of the platform's handler, recorded instead of stopping the process.
std::vector<std::string>& Assertions();

class ShellFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Launch up to the hidden main view: API choice (a real data context when `realGL`), the
    // rendering view class, the display manager, the main display's view and window.
    void Launch(int api, bool realGL);
    // The engine's graphics start: main-screen rendering set-up, then graphics-initialised.
    void InitGraphics();
    // Points the main bundle at a fresh folder holding this Info.plist dictionary body.
    void WriteInfoPlist(const std::string& dictionaryBody);

    DeviceProfile profile;
    QuarnAppController app;
    DisplayConnection* main = nullptr;
    std::shared_ptr<EAGLContext> dataContext;
    int api = 0;
    std::string bundleFolder;
};

} // namespace QuarnTest
