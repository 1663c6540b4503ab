/*
 * Brings the process and the engine up and down in stages, and turns the shell's pause, focus and
 * quit reports into manager calls and script messages. RuntimeInitialize comes first, because the
 * engine stages need its memory manager; PlayerInitEngineNoGraphics and then
 * PlayerInitEngineGraphics follow, each logging its reason before returning false. PlayerCleanup
 * first asks NotifyPlayerQuit, which lets scripts answer, and tears things down only once the quit
 * stands. The pause state is shared: start-up and clean-up write it directly, while SetPlayerPause
 * also informs audio, time and scripts.
 */
#include "Runtime/Misc/Player.h"

#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContextLoading.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoadingNeighbours.h"
#include "Runtime/Misc/PlayerGfxDevice.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerNeighbours.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/HardwareInfoReporter.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/Utilities/Word.h"

const char* const kMainData = "mainData";

namespace
{
// Raised before the initialisations run and lowered before the clean-up runs, so a nested call of
// either function returns at once.
bool g_RuntimeInitialized = false;
PlayerPause gPlayerPause = kPlayerRunning;
// Decided at the first focus change of each engine start, from its content's version.
bool gFocusSwitchDecided = false;
// Means something only once gFocusSwitchDecided is true.
bool gSendFocusMessages = false;

// With kNoMessageArgument the message data stays as constructed and value is ignored, as for
// kPlayerQuit; any other kind sends value as a bool.
void SendToEveryone(const MessageIdentifier& message, int argumentKind, bool value)
{
    MessageData data;
    if (argumentKind != kNoMessageArgument)
        data.SetBool(value);
    SendMessageToEveryone(message, data);
}

void AddPathRemapsForBuiltinResources(const std::string& appFolder)
{
    // Both keys are lower case: the first is written so, the second passes through ToLower and
    // becomes "resources/quarn_builtin_extra", while its target keeps the capital R. The first
    // target lies under the application folder, the second is a relative path.
    PersistentManager& manager = GetPersistentManager();
    manager.SetPathRemap("library/quarn default resources", AppendPathName(appFolder, "Data/quarn default resources"));
    manager.SetPathRemap(ToLower(std::string("Resources/quarn_builtin_extra")), "Resources/quarn_builtin_extra");
}
} // namespace

// ---- Run time -------------------------------------------------------------------------------------

void RuntimeInitialize()
{
    if (g_RuntimeInitialized)
        return;
    // The calling thread becomes the main thread. This is set before the registered
    // initialisations, which may already ask for it.
    Thread::mainThreadId = Thread::GetCurrentThreadID();
    g_RuntimeInitialized = true;
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    // Covers a process that exits without an explicit clean-up. Each new start registers the
    // handler again; surplus runs stop at the flag check in RuntimeCleanup.
    std::atexit(RuntimeCleanup);
}

void RuntimeCleanup()
{
    if (!g_RuntimeInitialized)
        return;
    g_RuntimeInitialized = false;
    RegisterRuntimeInitializeAndCleanup::ExecuteCleanup();
    File::CleanupClass();
    // The last maintenance pass still needs the memory manager, and the clean-ups above may free
    // memory through it, so StaticDestroy has to stay last.
    GetMemoryManager().FrameMaintenance(true);
    MemoryManager::StaticDestroy();
}

bool IsRuntimeInitialized()
{
    return g_RuntimeInitialized;
}

// ---- Engine start-up and clean-up ----------------------------------------------------------------

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& appFolder)
{
    // The full path is needed here because the current directory becomes dataFolder only further
    // down; the later loads pass the bare kMainData.
    const std::string mainData = AppendPathName(dataFolder, kMainData);
    if (!IsFileCreated(mainData))
    {
        // The line after names no path and takes a folder for a missing file.
        const std::string why = DescribeWhyNotAFile(mainData);
        if (!why.empty())
            printf_console("The file '%s' %s.\n", PathToAbsolutePath(mainData).c_str(), why.c_str());
        printf_console("No mainData file was found, quitting player!\n");
        return false;
    }
    // An earlier engine of this process left the player paused by its clean-up.
    gPlayerPause = kPlayerRunning;
    gFocusSwitchDecided = false;
    InitPathNamePersistentManager();
    File::SetCurrentDirectory(dataFolder);
    // Needs the persistent manager, so it stays after InitPathNamePersistentManager.
    AddPathRemapsForBuiltinResources(appFolder);
    // Before the shell creates the device. Script plug-in events reach the render plug-ins.
    RegisterPlayerGfxDeviceCreators();
    SetPluginsRenderMarker(&PluginsRenderMarker);
    if (!InitializeEngineNoGraphics())
    {
        printf_console("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    // Only settings and input are read at this stage; the remaining global managers wait for
    // PlayerInitEngineGraphics. An empty string means success.
    const std::string error = PlayerLoadSettingsAndInput(kMainData);
    if (!error.empty())
    {
        printf_console("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    // No head-mounted display plug-in to preload on this platform.
    return true;
}

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        printf_console("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    // An empty answer means the GPU is supported. The check precedes the loading of the global
    // managers, so an unsupported device ends start-up before that work.
    const std::string gpuError = gGraphicsCaps.CheckGPUSupported();
    if (!gpuError.empty())
    {
        printf_console("PlayerInitEngineGraphics: GPU not supported; %s\n", gpuError.c_str());
        return false;
    }
    GetHardwareInfoReporter().ReportHardwareInfo();
    const std::string error = PlayerLoadGlobalManagers(kMainData);
    if (!error.empty())
    {
        printf_console("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    GUIStyle::SetDefaultFont(nullptr);
    return true;
}

bool PlayerCleanup(bool cleanupEngine, bool forceQuit)
{
    // Set directly: no frame may run while shutting down, and no message goes out for it.
    gPlayerPause = kPlayerPaused;
    if (!NotifyPlayerQuit(forceQuit))
    {
        gPlayerPause = kPlayerRunning;
        return false;
    }
    // Released even when NotifyPlayerQuit returned early for want of player settings and so never
    // reached StopPreloadManager.
    ReleasePreloadManager();
    PlayerPrefs::Sync();
    InputShutdown();
    // Without cleanupEngine the engine stays, but the preload manager, input and the persistent
    // manager still go.
    if (cleanupEngine)
        CleanupEngine();
    CleanupPersistentManager();
    GetHardwareInfoReporter().Shutdown();
    return true;
}

// ---- Pause, focus and quit -----------------------------------------------------------------------

void SetPlayerPause(PlayerPause state)
{
    // A repeated state is dropped here, so scripts get one message per change, not one per report.
    if (state == gPlayerPause)
        return;
    // Without build settings the state is not stored either, so the same change takes effect if it
    // is reported again once they are loaded.
    if (GetBuildSettingsPtr() == nullptr)
        return;
    if (IAudio* audio = GetIAudio())
        audio->SetPause(state != kPlayerRunning);
    if (TimeManager* time = GetTimeManagerPtr())
        time->SetPause(state != kPlayerRunning);
    if (state == kPlayerPaused)
    {
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            screen->SetCursorInsideWindow(false);
            screen->SetAllowCursorLock(false);
        }
    }
    else if (state == kPlayerRunning)
    {
        ResetInputAfterPause();
    }
    // Stored before the message goes out, so a script handler that leads back to GetPlayerPause
    // sees the new state.
    gPlayerPause = state;
    SendToEveryone(kPlayerPause, ClassID_bool, state == kPlayerPaused);
}

PlayerPause GetPlayerPause()
{
    return gPlayerPause;
}

void SetPlayerFocus(bool focused)
{
    BuildSettings* settings = GetBuildSettingsPtr();
    if (settings == nullptr)
        return;
    // Losing focus resets input whether or not this content gets focus messages.
    if (!focused)
        ResetInput();
    if (!gFocusSwitchDecided)
    {
        // The comparison is strict: content of exactly the threshold version gets no focus
        // messages. The answer is kept until the next engine start.
        gSendFocusMessages = settings->numericVersion > int32_t(GetNumericVersion(kFocusMessagesThresholdVersion));
        gFocusSwitchDecided = true;
    }
    if (gSendFocusMessages)
        SendToEveryone(kPlayerFocus, ClassID_bool, focused);
}

bool NotifyPlayerQuit(bool forceQuit)
{
    // Without player settings the quit is accepted straight away: no message, no cursor changes
    // and no stop of the preload manager.
    if (GetManagerPtrFromContext(kPlayerSettings) == nullptr)
        return true;
    InputManager& input = GetInputManager();
    // The request is made before scripts hear of it, so ShouldQuit below reflects what their
    // handlers did.
    input.QuitApplication();
    SendToEveryone(kPlayerQuit, kNoMessageArgument, false);
    // A forced quit still sends the message but ignores the answer. A cancelled one returns before
    // audio, cursor or preloading are touched, so the player can carry on.
    if (!forceQuit && !input.ShouldQuit())
        return false;
    if (IAudio* audio = GetIAudio())
        audio->StopVideoTextures();
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->SetShowCursor(true);
        screen->SetCursorInsideWindow(false);
        screen->SetLockCursor(false);
        screen->SetAllowCursorLock(false);
    }
    StopPreloadManager();
    return true;
}

// ---- Platform --------------------------------------------------------------------------------------

namespace
{
// Any value from 0 up replaces the answer of GetRuntimePlatform; a negative one means no override.
int g_RuntimePlatformOverride = -1;
}

int systeminfo::GetRuntimePlatform()
{
    return g_RuntimePlatformOverride >= 0 ? g_RuntimePlatformOverride : int(IPhonePlayer);
}

void systeminfo::SetRuntimePlatformOverrideForTests(int platform)
{
    g_RuntimePlatformOverride = platform;
}

bool systeminfo::IsPlatformWebPlayer(RuntimePlatform platform)
{
    // Tests the range 3 to 5, so OSXDashboardPlayer (4) also answers true, while IPhonePlayer (8)
    // answers false. New enum values between the two ends would be included as well.
    return platform >= OSXWebPlayer && platform <= WindowsWebPlayer;
}
