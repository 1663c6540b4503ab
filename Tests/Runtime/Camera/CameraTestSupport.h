#pragma once

// Shared by the camera tests: an engine with the real camera and graphics settings classes (and so
// a render manager), cameras on game objects, and the probe class that hears OnPreCull.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderManager.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"

// The OnPreCull probe: a probe component (class id of Light) on a camera's game object logs the
// game object's name and runs the action given for that name. It also hears OnPreRender and
// OnPostRender: every message goes into `events` as "<message> <name>", and runs the action given
// under that text.
struct PreCullLog
{
    std::vector<std::string> names;
    std::map<std::string, std::function<void()> > actions;
    std::vector<std::string> events;
};
PreCullLog& GetPreCullLog();

class RecordingGfxDevice;

// Cameras render into a recording device installed for the test, unless one is already set.
class CameraEngineTest : public EngineFixture
{
protected:
    CameraEngineTest();
    ~CameraEngineTest() override;
    EngineBootstrapOptions Options() const override;
    void SetUp() override;
    void TearDown() override;
    RecordingGfxDevice& Device() { return *m_Device; }

    // A camera on an active game object of that name, with the probe beside it; window 800 x 600.
    Camera& NewCamera(const char* name, float depth = 0.0f, bool enabled = true);

private:
    RecordingGfxDevice* m_Device;
    bool m_InstalledDevice = false;
};
