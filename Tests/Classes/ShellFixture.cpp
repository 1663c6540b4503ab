/*
 * Sets up and tears down one launched shell per test and holds a table of surface functions that
 * can stand in for OpenGL ES. Launch either creates a real context or installs that table under
 * the API number, then lets LaunchShell produce the main display; InitGraphics comes after it. The
 * table's lambdas write step names and a present count into one log for the whole process, and
 * assertions go into a second list, so SetUp empties both before each test.
 */
#include "Tests/Classes/ShellFixture.h"

#include <GLES2/gl2.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include "Classes/Quarn/DeviceSettings.h"
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/RenderingGLES.h"
#include "Classes/Quarn/SurfaceBackend.h"
#include "Classes/SystemVersion.h"
#include "Classes/UI/OrientationSupport.h"
#include "Classes/UI/QuarnView.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/EAGL/EAGL.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Bundle.h"
#include "Platform/UIKit/NSObject.h"
#include "Platform/UIKit/View.h"
#include "Tests/Support/RecordingEngine.h"
#include "Tests/Support/ShellLaunch.h"

namespace QuarnTest
{
namespace
{
SurfaceLog s_Surfaces;
std::vector<std::string> s_Assertions;

QuarnDisplaySurfaceGLES* GLES(QuarnDisplaySurfaceBase* s)
{
    return static_cast<QuarnDisplaySurfaceGLES*>(s);
}

void Log(const char* what)
{
    s_Surfaces.calls.push_back(what);
}

// Stand-in engine surfaces: distinct addresses per record.
RenderSurfaceBase* Handle(QuarnDisplaySurfaceBase* s, int which)
{
    // The result points 1 or 2 bytes into the record, so it is non-null and differs for colour and
    // depth, but it must not be dereferenced.
    return reinterpret_cast<RenderSurfaceBase*>(reinterpret_cast<char*>(s) + which);
}

// The recorder marks the on-screen buffer with a made-up framebuffer name.
const DisplaySurfaceFunctions kRecordingSurfaces = {
    [](QuarnDisplaySurfaceBase* s) {
        // Only non-zero matters: the entry that tests systemFramebuffer answers true from here
        // until the next lambda zeroes it.
        GLES(s)->systemFramebuffer = 1;
        Log("system");
    },
    [](QuarnDisplaySurfaceBase* s) { GLES(s)->systemFramebuffer = 0; },
    [](QuarnDisplaySurfaceBase*) { Log("target"); },
    [](QuarnDisplaySurfaceBase*) {},
    [](QuarnDisplaySurfaceBase*) { Log("depth"); },
    [](QuarnDisplaySurfaceBase*) {},
    [](QuarnDisplaySurfaceBase* s) {
        s->engineColorBuffer = Handle(s, 1);
        s->engineDepthBuffer = Handle(s, 2);
        Log("engine");
    },
    [](QuarnDisplaySurfaceBase* s) { s->engineColorBuffer = s->engineDepthBuffer = nullptr; },
    [](QuarnDisplaySurfaceBase*) {},
    [](QuarnDisplaySurfaceBase*) { ++s_Surfaces.presents; },
    [](QuarnDisplaySurfaceBase*) {},
    [](QuarnDisplaySurfaceBase*) {},
    [](const QuarnDisplaySurfaceBase* s) { return static_cast<const QuarnDisplaySurfaceGLES*>(s)->systemFramebuffer != 0; },
    [] {},
    [] {},
};

void RecordAssertion(const char* text, const char*, int)
{
    s_Assertions.push_back(text);
}
} // namespace

std::string SurfaceLog::Take()
{
    std::string joined;
    for (const std::string& c : calls)
        joined += (joined.empty() ? "" : " ") + c;
    calls.clear();
    return joined;
}

SurfaceLog& Surfaces()
{
    return s_Surfaces;
}

std::vector<std::string>& Assertions()
{
    return s_Assertions;
}

void ShellFixture::SetUp()
{
    // A fresh log also zeroes the present count, which Take leaves alone.
    s_Surfaces = SurfaceLog();
    s_Assertions.clear();
    SetPlatformAssertionHandler(RecordAssertion);
    ResetRecordingEngine();
    UIApplication::SharedApplication().SetStatusBarOrientation(1);
}

void ShellFixture::TearDown()
{
    HideActivityIndicator();
    HideSplashScreen();
    // Controllers and views go while the display manager still exists, and the manager goes while
    // the context and the surface table are still in place, so clean-up on the way can still use
    // them.
    app._rootController.reset();
    app._rootView.reset();
    app._quarnView.reset();
    app._renderDelegate.reset();
    DisplayManager::Destroy();
    SetAppController(nullptr);
    EAGLContext::SetCurrentContext(nullptr);
    SetSelectedRenderingAPI(0, nullptr);
    dataContext.reset();
    if (api)
        SetSurfaceFunctionsForAPI(api, nullptr);
    _quarnAppReady = _skipPresent = _glesContextCreated = _didResignActive = false;
    supportsDiscard = supportsMSAA = supportsPackedStencil = false;
    ResetStatusBarDefaults();
    ResetDeviceSettingsCache();
    SetPlatformAssertionHandler(nullptr);
    if (!bundleFolder.empty())
        std::filesystem::remove_all(bundleFolder);
    bundleFolder.clear();
    NSBundle::MainBundle().SetBundlePath(".");
}

void ShellFixture::Launch(int apiCode, bool realGL)
{
    api = apiCode;
    SetDeviceProfile(profile);
    if (realGL)
    {
        dataContext = EAGLContext::Create(api);
        // A failed ASSERT leaves only this function: main stays null and the calling test body
        // carries on.
        ASSERT_NE(dataContext, nullptr);
    }
    else
        SetSurfaceFunctionsForAPI(api, &kRecordingSurfaces);
    main = LaunchShell(app, api, dataContext);
}

void ShellFixture::InitGraphics()
{
    StartShellGraphics();
}

void ShellFixture::WriteInfoPlist(const std::string& body)
{
    if (bundleFolder.empty())
    {
        // The process ID keeps test programs running side by side apart; a second call in one test
        // reuses the folder and overwrites the file.
        bundleFolder = (std::filesystem::temp_directory_path() / ("shell-bundle-" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(bundleFolder);
    }
    // The stream is a temporary, so the file is flushed and closed before the bundle is pointed at
    // it.
    std::ofstream(bundleFolder + "/Info.plist") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" << body << "</dict></plist>\n";
    NSBundle::MainBundle().SetBundlePath(bundleFolder);
    ResetStatusBarDefaults();
}

} // namespace QuarnTest
