// The player program: process preparation, the command line for the engine, the scripting back
// end, and the application's main loop with the delegate named by AppControllerClassName.

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include "Classes/CrashReporter.h"
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/Quarn/RenderingGLES.h"
#include "Classes/QuarnPlayer/PlayerRunOptions.h"
#include "Classes/QuarnAppController.h"
#include "Classes/Sensors.h"
#include "Classes/SystemVersion.h"
#include "Libraries/Interstitiel/Interstitiel.h"
#include "Libraries/NorvaneAppController/NorvaneAppController.h"
#include "Libraries/OpenFacebookPage/OpenFacebookPage.h"
#include "Libraries/QuarnEngineCloudiOS/QuarnEngineCloudiOS.h"
#include "Libraries/SaveToGallery/SaveToGallery.h"
#include "Libraries/ViewController/ViewController.h"
#include "Platform/AdMediation/AdMediation.h"
#include "Platform/NativeDialogs/NativeDialogs.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/SearchPaths/SearchPaths.h"
#include "Platform/SearchPaths/WriterFiles.h"
#include "Platform/SystemLog/SystemLog.h"
#include "Platform/UIKit/ApplicationMain.h"
#include "Platform/UIKit/Bundle.h"
#include "Platform/UIKit/MainQueue.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Scripts/DARuzuv/DARuzuvAssembly.h"
#include "Scripts/QuarnEngine.UI/QuarnEngineUIAssembly.h"
#include "Scripts/QuarnEngine/QuarnEngineAssembly.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/EpochTime.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnEngineCloudAnalyticsAssembly.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/SessionConfig.h"
#include "Scripts/Tandrel/TandrelAssembly.h"
#include "Scripts/VX/VXAssembly.h"

bool LogToNSLogHandler(LogType type, const char* format, va_list args);
// The shell's font folders, a C function as the engine declares it (SystemInfoShell.h).
extern "C" const char** QuarnFontDirs();
void RegisterMonoModules();
void RegisterFeatures();
void QuarnInitTrampoline();

namespace
{
const int constsection = 0;

// The device's web transfers, listed while they live, so a frame can wait for those under way.
class SettledWWW final : public iPhoneWWW
{
public:
    using iPhoneWWW::iPhoneWWW;
    SettledWWW(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached, int cacheVersion, unsigned int crc)
        : iPhoneWWW(url, postData, postLength, headers, cached, cacheVersion, crc)
    {
        Live().insert(this);
    }
    ~SettledWWW() override { Live().erase(this); }

    static WWW* Make(const char* url, const char* postData, int postLength, const WWWHeaders& headers, bool cached, int cacheVersion,
                     unsigned int crc)
    {
        return new SettledWWW(url, postData, postLength, headers, cached, cacheVersion, crc);
    }
    // Runs the main queue until no listed transfer is unfinished; their reports arrive on it.
    static void Settle()
    {
        for (;;)
        {
            bool underWay = false;
            for (SettledWWW* www : Live())
                underWay = underWay || !www->IsDownloadingDone();
            if (!underWay)
                return;
            if (PendingMainQueueBlocks() == 0)
                WaitForMainQueueBlocks();
            RunMainQueueOnce();
        }
    }

private:
    static std::set<SettledWWW*>& Live()
    {
        static std::set<SettledWWW*> s_Live;
        return s_Live;
    }
};

// The analytics client's instant at the run's start when frames take a fixed time.
System::DateTime FixedRunStart()
{
    return System::DateTime(2024, 1, 1, 0, 0, 0, 0, System::DateTimeKind::Utc);
}

// With a fixed frame time the analytics client's clock follows the frames, so its sessions, pauses
// and durations repeat; with hosts of the run's own, each frame first lets the transfers under way
// finish, so what a run sends does not depend on how fast the machine is.
void ApplyAnalyticsRunOptions(const PlayerRunOptions& run, UIHostOptions& host)
{
    namespace Analytics = QuarnEngine::Cloud::Analytics;
    if (!run.analyticsHost.empty())
        Analytics::SessionConfig::SetServiceHostsForTests(System::String::New(run.analyticsHost), System::String::New(run.analyticsHost));
    if (run.frameTime > 0.0)
        Analytics::EpochTime::set_UtcNow(FixedRunStart());
    if (run.frameTime <= 0.0 && run.analyticsHost.empty())
        return;
    host.frameStart = [previous = host.frameStart, step = run.frameTime, settle = !run.analyticsHost.empty()](int frame) {
        if (settle)
        {
            // The engine has made the device's requests its own by the first frame.
            WWW::SetPlatformFactory(&SettledWWW::Make);
            SettledWWW::Settle();
        }
        if (step > 0.0)
            Analytics::EpochTime::set_UtcNow(
                FixedRunStart().AddTicks(static_cast<int64_t>(frame * step * 1000.0) * System::TimeSpan::TicksPerMillisecond));
        if (previous)
            previous(frame);
    };
}

// The paused game draws no frame: a capture asked for one shows the screen as the pause left it,
// in its own frame, instead of waiting for the next frame drawn.
void CapturePausedFrames(const PlayerRunOptions& run, UIHostOptions& host)
{
    if (run.captureFrames.empty())
        return;
    host.frameStart = [previous = host.frameStart](int frame) {
        previous(frame);
        if (QuarnIsPaused() && QuarnIsCaptureScreenshotRequested())
            if (DisplayConnection* display = DisplayManager::Instance().MainDisplay(); display && display->SurfaceGLES())
                CaptureShownFrameGLES(display->SurfaceGLES());
    };
}
} // namespace

// Console output also reaches the platform log; the console writer then writes as usual.
bool LogToNSLogHandler(LogType, const char* format, va_list args)
{
    SystemLogV(format, args);
    return true;
}

const char** QuarnFontDirs()
{
    static const char* dirs[] = {"/System/Library/Fonts/Cache", "/System/Library/Fonts/AppFonts", "/System/Library/Fonts/Core",
                                 "/System/Library/Fonts/Extra", nullptr};
    return dirs;
}

namespace
{
bool HasValue(const char* variable)
{
    const char* value = std::getenv(variable);
    return value != nullptr && *value != 0;
}

// The script assemblies are native classes on our run time, which learns them here: the engine's
// first, which the script manager opens by name when it loads, then the game's with the plug-ins'
// native functions.
void RegisterScriptAssemblies()
{
    oxbind_register_assembly(kQuarnEngineAssemblyName, &RegisterQuarnEngineAssembly);
    oxbind_register_assembly(kQuarnEngineUIAssemblyName, &RegisterQuarnEngineUIAssembly);
    QuarnEngineCloud::RegisterNativeFunctions();
    nativedialogs::RegisterNativeFunctions();
    OpenFacebookPage::RegisterNativeFunctions();
    admediation::RegisterNativeFunctions();
    Interstitiel::RegisterNativeFunctions();
    SaveToGallery::RegisterNativeFunctions();
    ViewControllerPlugin::RegisterNativeFunctions();
    oxbind_register_assembly(kQuarnEngineCloudAnalyticsAssemblyName, &RegisterQuarnEngineCloudAnalyticsAssembly);
    oxbind_register_assembly(kVXAssemblyName, &RegisterVXAssembly);
    oxbind_register_assembly(kTandrelAssemblyName, &RegisterTandrelAssembly);
    oxbind_register_assembly(kDARuzuvAssemblyName, &RegisterDARuzuvAssembly);
}
} // namespace

// No scripting module is linked in besides the assemblies registered above.
void RegisterMonoModules()
{
}

void RegisterFeatures()
{
    gEnableGyroscope = false;
}

void QuarnInitTrampoline()
{
    InitCrashHandling();
    QuarnInitSystemVersionFlags();

    std::fputc('\n', stdout);
    if (std::ftell(stdout) < 0)
        SetLogEntryHandler(LogToNSLogHandler);

    // The application's home joined with "Documents" is the application's own Documents folder,
    // which here is the persistent data folder: the libraries' settings (the sound server's client
    // among them) stay in the player's folders.
    setenv("XDG_CONFIG_HOME", SearchPathForDirectory(kSearchPathDocumentDirectory).c_str(), 1);
    // Without a session's runtime folder that client makes a new one in the temp folder at every
    // start, and leaves it there; the player's caches hold one that each run reuses instead.
    if (!HasValue("XDG_RUNTIME_DIR") && std::getenv("PULSE_RUNTIME_PATH") == nullptr)
        setenv("PULSE_RUNTIME_PATH", (SearchPathForDirectory(kSearchPathCachesDirectory) + "/pulse").c_str(), 1);
    // The GL driver keeps its shader cache by XDG_CACHE_HOME, else in the password database's home
    // whatever HOME says: it goes into the player's caches ("mesa_shader_cache" there) unless the
    // user named a folder. Set before the first EGL display, which reads it.
    if (!HasValue("MESA_SHADER_CACHE_DIR") && !HasValue("MESA_GLSL_CACHE_DIR"))
        setenv("MESA_SHADER_CACHE_DIR", SearchPathForDirectory(kSearchPathCachesDirectory).c_str(), 1);

    QuarnInitJoysticks();
}

int main(int argc, char** argv)
{
    // The publisher's delegate names itself before anything reads the class name.
    NorvaneAppController::ClassLoad();
    UIHostOptions options;
    PlayerRunOptions runOptions;
    std::string error;
    const bool taken = TakePlayerRunOptions(argc, argv, runOptions, error);
    if (taken && runOptions.help)
    {
        std::printf("Usage: %s [options] [engine arguments]\n\n%s", argv[0], PlayerOptionHelp(80).c_str());
        return 0;
    }
    if (!taken || !TakeHostOptions(argc, argv, options, error) || !CheckEngineArguments(argc, argv, error) ||
        !CheckRunFrames(runOptions, options, error) || !CheckBundleFolder(options.bundle, error))
    {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return -1;
    }
    // Fixed before the trampoline changes XDG_CONFIG_HOME, so the folders stay where they were.
    SetSearchPathRoots(SearchPathRoots{SearchPathForDirectory(kSearchPathDocumentDirectory), SearchPathForDirectory(kSearchPathLibraryDirectory),
                                       SearchPathForDirectory(kSearchPathCachesDirectory), SearchPathTemporaryDirectory()});
    // The application's Documents and Caches folders exist before it runs, as in its sandbox:
    // screenshots are written straight into the first. The engine's folder routine answers an empty
    // path for one it cannot make, and its users would then write into the working folder.
    if (!PrepareWritableFolder("persistent data folder", SearchPathForDirectory(kSearchPathDocumentDirectory), error) ||
        !PrepareWritableFolder("cache folder", SearchPathForDirectory(kSearchPathCachesDirectory), error))
    {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    // What a killed run's whole-file writes left there goes; a fresh one may be another run's write
    // under way.
    RemoveStaleWriterLeftovers(SearchPathForDirectory(kSearchPathDocumentDirectory));
    ApplyPlayerRunOptions(runOptions, options);
    NSBundle::MainBundle().SetBundlePath(options.bundle);

    QuarnInitTrampoline();
    if (QuarnParseCommandLine(argc, argv) != 1)
        return -1;
    InitializeScriptingBackend();
    RegisterScriptAssemblies();
    RegisterMonoModules();
    SystemLog("-> registered mono modules %p\n", static_cast<const void*>(&constsection));
    RegisterFeatures();
    ApplyAnalyticsRunOptions(runOptions, options);
    CapturePausedFrames(runOptions, options);
    std::signal(SIGPIPE, SIG_IGN);

    // 0 after termination; 1 when no delegate class has the name; 2 when a capture was not written, or
    // when the preferences' last write (at the run time's clean-up, after termination) failed: each
    // printed a line naming the file and the reason.
    const int status = UIApplicationMain(argc, argv, AppControllerClassName, options);
    return status == 0 && (PlayerCaptureFailures() > 0 || StandardUserDefaultsWriteFailed()) ? 2 : status;
}
