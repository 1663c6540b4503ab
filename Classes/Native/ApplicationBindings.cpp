// QuarnEngine.Application (levels, play state, platform, paths, version, URLs, frame rate, language,
// reachability, screenshots, the log callback bridge), QuarnEngine.iPhone and QuarnEngine.Screen.
#include <deque>
#include <string>

#include "Classes/Native/BindingSignature.h"
#include "Classes/Quarn/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/iPhoneMovie.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/File/ApplicationSpecificPersistentDataPath.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlatformInfo.h"
#include "Runtime/Utilities/QuarnVersion.h"
#include "Runtime/Utilities/SystemInfo.h"
#include "Scripts/QuarnEngine/Texture.h"

namespace
{
// Passes the length explicitly, so the call does not depend on a terminator and an embedded NUL is
// counted in the size.
ScriptingString* NewString(const std::string& text)
{
    return scripting_string_new(text.data(), static_cast<unsigned>(text.size()));
}

// ---- The log callback bridge ----------------------------------------------------------------------
// Script code runs on the main thread only: entries of other threads (a callback registered as
// threaded) wait here and reach the script, in order, before the next entry of the main thread.
struct QueuedLogEntry
{
    // The entry owns copies of both texts, because the reporting thread's strings may be gone by
    // the time the main thread takes the entry out.
    std::string message;
    std::string stackTrace;
    int type;
};
// Guards the queue below. It is held just long enough to add one entry or swap the whole queue
// out, and never while script code runs.
Mutex gQueuedLogEntriesMutex;
std::deque<QueuedLogEntry> gQueuedLogEntries;

// Must run on the main thread, since it invokes script code; ForwardLogEntryToScripts is the
// caller that ensures this. An entry that cannot be delivered is dropped without notice.
void CallScriptLogCallback(const std::string& message, const std::string& stackTrace, int type)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    // Engine code can log while either manager does not exist, and then there is no script side to
    // call.
    if (manager == nullptr || GetMonoManagerPtr() == nullptr)
        return;
    const ScriptingMethodOxbind& method = manager->GetCommonClasses().application_CallLogCallback;
    if (method.IsNull())
        return;
    ScriptingInvocation invocation(method);
    // Arguments are added in the order message, stack trace, type, which has to match the script
    // method's parameters. The strings go in as C strings, so each one ends at its first NUL.
    invocation.AddString(message.c_str());
    invocation.AddString(stackTrace.c_str());
    invocation.AddInt(type);
    invocation.Invoke();
}

// The function given to the engine's log as its callback. Other threads only queue; the main
// thread first empties the queue, then delivers its own entry. If a worker logs A and B and the
// main thread then logs C, the script gets A, B, C. Nothing else here empties the queue, so A and
// B wait until C comes.
void ForwardLogEntryToScripts(const std::string& message, const std::string& stackTrace, int type)
{
    if (!Thread::CurrentThreadIsMainThread())
    {
        Mutex::AutoLock lock(gQueuedLogEntriesMutex);
        gQueuedLogEntries.push_back({message, stackTrace, type});
        return;
    }
    std::deque<QueuedLogEntry> queued;
    {
        // The swap takes all waiting entries in one short step, and the inner scope releases the
        // lock before any script runs. If the lock were held during the calls, other threads would
        // block on logging for as long as the script takes, and a callback that led back here
        // would try to take the same mutex again.
        Mutex::AutoLock lock(gQueuedLogEntriesMutex);
        queued.swap(gQueuedLogEntries);
    }
    for (const QueuedLogEntry& entry : queued)
        CallScriptLogCallback(entry.message, entry.stackTrace, entry.type);
    CallScriptLogCallback(message, stackTrace, type);
}

// ---- Application ------------------------------------------------------------------------------------

int Application_Get_Custom_PropLoadedLevel()
{
    return PlayerGetLoadedLevel();
}

ScriptingString* Application_Get_Custom_PropLoadedLevelName()
{
    return NewString(PlayerGetLoadedLevelName());
}

// The level through the preload manager; null after the engine logged why it cannot be found.
ScriptingObject* Application_CUSTOM_LoadLevelAsync(ICallString name, int index, unsigned char additive, unsigned char mustCompleteNextFrame)
{
    // The lookup comes first, so a failed one leaves neither an operation nor a wrapper behind.
    // loadedIndex starts as the caller's index and is passed by address, so the lookup can replace
    // it; the load uses that result and not index.
    std::string levelPath, assetPath;
    int loadedIndex = index;
    if (!GetLevelAndAssetPath(name.AsUTF8(), index, &levelPath, &assetPath, &loadedIndex))
        return nullptr;
    PreloadLevelOperation* operation =
        PreloadLevelOperation::LoadLevel(levelPath, assetPath, loadedIndex,
                                         additive ? PreloadLevelOperation::kLoadAdditiveLevel : PreloadLevelOperation::kLoadLevel,
                                         mustCompleteNextFrame != 0);
    ScriptingObject* wrapper = scripting_object_new(GetScriptingManager().GetCommonClasses().asyncOperation);
    // The pointer is converted to the engine's base class before it is stored, because the field
    // is shared by all kinds of asynchronous operation. The conversion adjusts the address if the
    // base part does not start the object. The outer cast relies on the wrapper having the layout
    // of the script's AsyncOperation class.
    reinterpret_cast<QuarnEngine::AsyncOperation*>(wrapper)->m_Ptr = static_cast<AsyncOperation*>(operation);
    return wrapper;
}

int Application_Get_Custom_PropLevelCount()
{
    return PlayerGetLevelCount();
}

bool Application_Get_Custom_PropIsPlaying()
{
    return IsWorldPlaying();
}

bool Application_Get_Custom_PropIsEditor()
{
    // A constant, so script branches for the editor are never taken with this binding.
    return false;
}

bool Application_Get_Custom_PropIsWebPlayer()
{
    // Tests the same number that the platform property returns, so the two properties cannot
    // disagree: 3 and 5 give true, every other value false.
    const int platform = systeminfo::GetRuntimePlatform();
    return platform == 3 || platform == 5;
}

int Application_Get_Custom_PropPlatform()
{
    return systeminfo::GetRuntimePlatform();
}

// Names stay inside the persistent data folder; QueueScreenshot refuses the others.
void Application_CUSTOM_CaptureScreenshot(ICallString fileName, int superSize)
{
    QueueScreenshot(fileName.AsUTF8(), superSize);
}

ScriptingString* Application_Get_Custom_PropPersistentDataPath()
{
    return NewString(GetPersistentDataPathApplicationSpecific());
}

ScriptingString* Application_Get_Custom_PropQuarnVersion()
{
    return scripting_string_new(kQuarnVersion);
}

// The platform layer hands the URL to the system's URL handling; nothing here runs a command.
void Application_CUSTOM_OpenURL(ICallString url)
{
    OpenURL(url.AsUTF8());
}

void Application_Set_Custom_PropTargetFrameRate(int fps)
{
    // The number goes on as it is, zero and negatives included; this layer sets no range.
    SetTargetFrameRate(fps);
}

int Application_Get_Custom_PropSystemLanguage()
{
    return systeminfo::GetSystemLanguage();
}

int Application_Get_Custom_PropInternetReachability()
{
    return GetInternetReachability();
}

void Application_CUSTOM_SetLogCallbackDefined(unsigned char defined, unsigned char threaded)
{
    // A zero defined byte passes a null callback in place of the forwarder. With threaded set, the
    // forwarder can be entered from any thread that logs, which is why it checks the current
    // thread itself.
    RegisterLogCallback(defined ? &ForwardLogEntryToScripts : nullptr, threaded != 0);
}

void Application_CUSTOM_ReplyToUserAuthorizationRequest(unsigned char reply, unsigned char remember)
{
    // Script booleans arrive as bytes here; comparing with zero makes every nonzero byte true.
    GetUserAuthorizationManager().ReplyToUserAuthorizationRequest(reply != 0, remember != 0);
}

int Application_CUSTOM_GetUserAuthorizationRequestMode_Internal()
{
    // Scripts receive the enum's numeric value, so renumbering the engine's enum would change what
    // they see.
    return static_cast<int>(GetUserAuthorizationManager().GetAuthorizationRequestMode());
}

// ---- iPhone ------------------------------------------------------------------------------------------

int iPhone_Get_Custom_PropGeneration()
{
    return iphone::GetDeviceGeneration();
}

// A failure is not reported.
void iPhone_CUSTOM_SetNoBackupFlag(ICallString path)
{
    // The converted string is a temporary that lives until the end of this statement, so the
    // pointer is good for the duration of the call and must not be kept.
    iphone::SetNoBackupFlag(path.AsUTF8().c_str());
}

// ---- Screen ------------------------------------------------------------------------------------------

int Screen_Get_Custom_PropWidth()
{
    return GetScreenManager().GetWidth();
}

int Screen_Get_Custom_PropHeight()
{
    return GetScreenManager().GetHeight();
}

float Screen_Get_Custom_PropDpi()
{
    return GetScreenManager().GetDPI();
}

// ---- Display -----------------------------------------------------------------------------------------
// The handle is the shell's screen, passed through unchanged.

UIScreen* ScreenOf(void* display)
{
    // An unchecked cast: the handle has to be a UIScreen pointer that was earlier given to the
    // script, or null.
    return static_cast<UIScreen*>(display);
}

void Display_CUSTOM_GetSystemExtImpl(void* display, int& width, int& height)
{
    // The results go straight into the caller's variables through the references, with no local
    // copy or default set first.
    QuarnDisplayManager_DisplaySystemResolution(ScreenOf(display), &width, &height);
}

void Display_CUSTOM_GetRenderingExtImpl(void* display, int& width, int& height)
{
    QuarnDisplayManager_DisplaySystemResolution(ScreenOf(display), &width, &height);
}

void Display_CUSTOM_GetRenderingBuffersImpl(void* display, QuarnEngine::RenderBuffer* color, QuarnEngine::RenderBuffer* depth)
{
    // The script buffers keep their surfaces as integers, while the display manager takes the
    // addresses of surface pointers, so the values pass through two locals. These start with the
    // current handles: if the call leaves one of them unchanged, the write-back below stores the
    // same value again. Both color and depth are dereferenced at once and must not be null.
    RenderSurfaceBase* colorSurface = reinterpret_cast<RenderSurfaceBase*>(color->m_BufferPtr);
    RenderSurfaceBase* depthSurface = reinterpret_cast<RenderSurfaceBase*>(depth->m_BufferPtr);
    QuarnDisplayManager_DisplayRenderingBuffers(ScreenOf(display), &colorSurface, &depthSurface);
    color->m_BufferPtr = reinterpret_cast<intptr_t>(colorSurface);
    depth->m_BufferPtr = reinterpret_cast<intptr_t>(depthSurface);
}

void Display_CUSTOM_SetRenderingResolutionImpl(void* display, int width, int height)
{
    QuarnDisplayManager_SetRenderingResolution(ScreenOf(display), width, height);
}

// The handle is ignored: the display manager activates no further display.
void Display_CUSTOM_ActivateDisplayImpl(void*)
{
    QuarnDisplayManager_ActivateDisplay();
}
} // namespace

// Expands to one registrar for each row of the area's list. It stands after the bindings, which
// have internal linkage and can be named only in this unit, and outside the unnamed namespace, so
// that the start-up table in another unit can call the registrars. A new binding therefore needs a
// row in the list as well as its function above.
QUARN_ICALLS_APPLICATION(QUARN_DEFINE_ICALL_REGISTRAR)
