// The player program: process preparation, the command line for the engine, the scripting back
// end, and the application's main loop with the delegate named by AppControllerClassName.

#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Classes/CrashReporter.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/QuarnPlayer/PlayerRunOptions.h"
#include "Classes/QuarnAppController.h"
#include "Classes/Sensors.h"
#include "Classes/SystemVersion.h"
#include "Libraries/Interstitiel/Interstitiel.h"
#include "Libraries/OpenFacebookPage/OpenFacebookPage.h"
#include "Libraries/QuarnEngineCloudiOS/QuarnEngineCloudiOS.h"
#include "Platform/AdMediation/AdMediation.h"
#include "Platform/NativeDialogs/NativeDialogs.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/SearchPaths/SearchPaths.h"
#include "Platform/SystemLog/SystemLog.h"
#include "Platform/UIKit/ApplicationMain.h"
#include "Platform/UIKit/Bundle.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Scripts/DARuzuv/DARuzuvAssembly.h"
#include "Scripts/QuarnEngine.UI/QuarnEngineUIAssembly.h"
#include "Scripts/QuarnEngine/QuarnEngineAssembly.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnEngineCloudAnalyticsAssembly.h"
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
}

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

// The game's own statically linked script assemblies.
void RegisterMonoModules()
{
    QuarnEngineCloud::RegisterNativeFunctions();
    nativedialogs::RegisterNativeFunctions();
    OpenFacebookPage::RegisterNativeFunctions();
    admediation::RegisterNativeFunctions();
    Interstitiel::RegisterNativeFunctions();
    oxbind_register_assembly(kQuarnEngineCloudAnalyticsAssemblyName, &RegisterQuarnEngineCloudAnalyticsAssembly);
    oxbind_register_assembly(kVXAssemblyName, &RegisterVXAssembly);
    oxbind_register_assembly(kTandrelAssemblyName, &RegisterTandrelAssembly);
    oxbind_register_assembly(kDARuzuvAssemblyName, &RegisterDARuzuvAssembly);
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

    // The application's home holds its Documents folder.
    std::string home = SearchPathForDirectory(kSearchPathDocumentDirectory);
    const size_t slash = home.find_last_of('/');
    home = slash == std::string::npos || slash == 0 ? std::string("/") : home.substr(0, slash);
    setenv("XDG_CONFIG_HOME", (home + "/Documents").c_str(), 1);

    QuarnInitJoysticks();
}

int main(int argc, char** argv)
{
    UIHostOptions options;
    PlayerRunOptions runOptions;
    std::string error;
    if (!TakePlayerRunOptions(argc, argv, runOptions, error) || !TakeHostOptions(argc, argv, options, error))
    {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return -1;
    }
    ApplyPlayerRunOptions(runOptions, options);
    NSBundle::MainBundle().SetBundlePath(options.bundle);
    // Fixed before the trampoline changes XDG_CONFIG_HOME, so the folders stay where they were.
    SetSearchPathRoots(SearchPathRoots{SearchPathForDirectory(kSearchPathDocumentDirectory), SearchPathForDirectory(kSearchPathLibraryDirectory),
                                       SearchPathForDirectory(kSearchPathCachesDirectory), SearchPathTemporaryDirectory()});
    // The application's Documents folder exists before it runs, as in its sandbox: screenshots are
    // written straight into it.
    std::error_code ignored;
    std::filesystem::create_directories(SearchPathForDirectory(kSearchPathDocumentDirectory), ignored);

    QuarnInitTrampoline();
    if (QuarnParseCommandLine(argc, argv) != 1)
        return -1;
    InitializeScriptingBackend();
    // The script manager opens the assemblies by name when it loads.
    oxbind_register_assembly(kQuarnEngineAssemblyName, &RegisterQuarnEngineAssembly);
    oxbind_register_assembly(kQuarnEngineUIAssemblyName, &RegisterQuarnEngineUIAssembly);
    RegisterMonoModules();
    SystemLog("-> registered mono modules %p\n", static_cast<const void*>(&constsection));
    RegisterFeatures();
    std::signal(SIGPIPE, SIG_IGN);

    // 0 after termination; 1 when no delegate class has the name.
    return UIApplicationMain(argc, argv, AppControllerClassName, options);
}
