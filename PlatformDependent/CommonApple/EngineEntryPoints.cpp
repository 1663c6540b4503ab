// The engine's C entry points for the shell: start-up, frames and shut-down, pause and focus,
// the settings the shell reads, the view and back buffer, the shell's surfaces, and the platform
// events it forwards. Main thread only, except QuarnDidAccelerate (the platform input locks).

#include "Classes/Quarn/EngineEntryPoints.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Classes/Quarn/DisplayManager.h"
#include "Classes/QuarnAppController.h"
#include "External/GameKit/GameCenter.h"
#include "Classes/Sensors.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UIKit/Touch.h"
#include "PlatformDependent/iPhonePlayer/LaunchScreen.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "PlatformDependent/iPhonePlayer/PlatformEvents.h"
#include "PlatformDependent/iPhonePlayer/ViewInfo.h"
#include "PlatformDependent/iPhonePlayer/WebCamTexture.h"
#include "PlatformDependent/iPhonePlayer/iPhoneWWW.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles20/RenderSurfaceGLES20.h"
#include "Runtime/GfxDevice/opengles30/RenderSurfaceGLES30.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/PlayerPrefs.h"

namespace
{
// A start-up step failed: one line naming it, then the process ends with 1.
[[noreturn]] void StartupFailed(const char* step)
{
    std::printf("   %s\n", step);
    std::fflush(stdout);
    // std::exit runs the static destructors but doesn't unwind the callers, so their locals are
    // not destroyed. PlayerCleanup and RuntimeCleanup are not called on this path either.
    std::exit(1);
}

// Returns a pointer, not a reference, because the shell's getters test it: without settings they
// answer a fallback (0, or "no limit" for the rendering API) instead of reading through null.
PlayerSettings* Settings()
{
    return GetPlayerSettingsPtr();
}

// The shell's surfaces belong to the device of its API: 2.0 for codes 1 and 2, 3.0 for code 3.
bool IsGLES20(int api)
{
    // Any other code counts as 3.0 for the callers, the Metal one included, so a caller that can
    // be handed Metal has to test for it first, as QuarnReportBackbufferChange does.
    return api == 1 || api == apiOpenGLES2;
}

// The device's present: the frame's statistics to the shell, which presents the main screen.
void PresentContextToShell()
{
    // Zeroed first because both sources below are optional: without frame statistics or without a
    // device the shell reads zeros in those fields, not stack contents.
    QuarnFrameStats stats = {};
    if (const FrameStats* frame = GetFrameStats())
    {
        stats.fixedBehaviourTicks = frame->fixedBehaviourTicks;
        stats.fixedPhysicsTicks = frame->fixedPhysicsTicks;
        stats.behaviourTicks = frame->behaviourTicks;
        stats.delayedCallTicks = frame->delayedCallTicks;
        stats.skinningTicks = frame->skinningTicks;
        stats.animationTicks = frame->animationTicks;
        stats.renderTicks = frame->renderTicks;
        stats.fixedStepCount = uint32_t(frame->fixedStepCount);
    }
    if (IsGfxDevice())
    {
        GfxDeviceStats& device = GetGfxDevice().GetFrameStats();
        const GfxDeviceStats::DrawStats& draw = device.GetDrawStats();
        // The draw statistics cross to the shell as raw bytes. The assert catches a change of size
        // only; reordering fields of equal size on one side still compiles and mixes up the
        // numbers.
        static_assert(sizeof(draw) == sizeof(stats.deviceFrameStats));
        std::memcpy(stats.deviceFrameStats, &draw, sizeof(draw));
        // Two blocks of five in one array: state counters go to 0-4 and client counters to 5-9, so
        // i = 2 fills drawStats[2] and drawStats[7].
        for (int i = 0; i < 5; ++i)
        {
            stats.drawStats[i] = uint32_t(device.GetStateStats().counters[i]);
            stats.drawStats[5 + i] = uint32_t(device.GetClientStats().counters[i]);
        }
    }
    // The structure lives on this stack frame, so the pointer is good only until the callback
    // returns.
    PresentContext_QuarnCallback(&stats);
}

// All four touch entry points end here, and which of them was called isn't passed on, so the
// receiver can tell the phase only from the touches themselves. A null set or event is replaced by
// an empty list.
void ProcessTouches(const UITouchSet* touches, const UIEvent* event)
{
    static const std::vector<UITouch*> kNone;
    iphone::OnProcessTouchEvents(touches ? touches->touches : kNone, event ? event->allTouches : kNone);
}

// The shell's off-screen colour texture drawn over the whole system framebuffer through the image
// filters' blit; bind enters the native texture under the blit texture's id.
template <typename Bind>
void BlitToSystemFramebuffer(int srcWidth, int srcHeight, unsigned dstWidth, unsigned dstHeight, float texelSizeY,
                             const Bind& bind)
{
    RenderManager& renderManager = GetRenderManager();
    // The window rectangle is shared state that cameras go by, so it is saved here and put back
    // once the blit is done.
    const Rectf savedWindow = renderManager.GetWindowRect();
    GfxDevice& device = GetGfxDevice();
    renderManager.SetWindowRect(Rectf(0.0f, 0.0f, float(dstWidth), float(dstHeight)));
    device.SetViewport(0, 0, int(dstWidth), int(dstHeight));

    // The blit texture is one object reused for each blit, so its size and texel size are set anew
    // every time. Both source dimensions are divisors here or in the caller and must be above
    // zero; a width of 1024 gives a texel of 1/1024. The sign of texelSizeY decides whether the
    // picture is turned over vertically.
    LowerResBlitTexture* blit = GetScreenManager().GetBlitTexture();
    blit->SetDataSize(srcWidth, srcHeight);
    blit->SetTexelSize(1.0f / float(srcWidth), texelSizeY);
    // Has to come before the blit, which samples whatever native texture stands under this id at
    // that moment.
    bind(device, blit->GetTextureID());

    const float clearColor[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    const uint32_t kClearColorOnly = 1;
    device.Clear(kClearColorOnly, clearColor, 1.0f, 0);
    // With the depth test disabled, leftover depth values can't reject the quad, and with depth
    // writes off the quad leaves them as they were. The clear above touches colour alone for the
    // same buffer.
    GfxDepthState depthState;
    depthState.depthWrite = false;
    depthState.depthFunc = kFuncDisabled;
    device.SetDepthState(device.CreateDepthState(depthState));

    ImageFilters::Blit(blit, nullptr);

    // The viewport is worked out from the saved rectangle rather than saved itself, so after the
    // blit the two agree even if they didn't before.
    renderManager.SetWindowRect(savedWindow);
    int viewport[4];
    RectfToViewport(savedWindow, viewport);
    device.SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
}
} // namespace

extern "C" {

// Comes first of the start-up calls: the runtime is initialised before anything registers with it.
// The result is 1 on every path, so it tells the shell nothing about failure.
int QuarnParseCommandLine(int argc, char** argv)
{
    RuntimeInitialize();
    RegisterIPhoneWWW();
    RegisterIPhoneWebCamTexture();
    // Passes the function and not its result, so the view controller is looked up when it is
    // wanted; at this point of the start-up graphics is not yet set up.
    GameCenter::SetRootViewControllerProvider(QuarnGetGLViewController);
    SetupArgv(argc, const_cast<const char**>(argv));
    return 1;
}

// Second start-up step, everything that needs no graphics device. An appFolder of "/App" gives
// "/App/Data" and "/App/Data/Managed". Scripting is brought up before the engine, and a failure of
// either ends the process instead of returning.
void QuarnInitApplicationNoGraphics(const char* appFolder)
{
    const std::string dataFolder = AppendPathName(appFolder, "Data");
    const std::string scriptingFolder = AppendPathName(dataFolder, "Managed");
    if (!InitializeOxbindFromMain(scriptingFolder))
        StartupFailed("Oxbind intialization failed");
    if (!PlayerInitEngineNoGraphics(dataFolder, appFolder))
        StartupFailed("engine intialization failed");
    ScreenManager& screen = GetScreenManager();
    // The allowed orientations are set from the settings before one of them is requested.
    screen.EnableOrientationsFromPlayerSettings();
    const int orientation = GetPlayerSettings().defaultScreenOrientation;
    // A setting of 4 is turned into request 5 through the general call; any other value, 1 for
    // example, is handed on unchanged to the call for concrete orientations.
    if (orientation == 4)
        screen.RequestOrientation(5);
    else
        screen.RequestConcreteOrientationFromPlayerSettings(orientation);
}

namespace
{
unsigned ShellDisplayCount()
{
    return unsigned(QuarnDisplayManager_DisplayCount());
}

// A display's size would be read from its display device object. The display manager has none for
// any index, so no target display has a size of its own and cameras take the window's rectangle.
bool ShellDisplaySize(unsigned index, int&, int&)
{
    return QuarnDisplayManager_GetDisplayDeviceAt(index) != nullptr;
}
} // namespace

namespace
{
void InstallMetalShellHooks()
{
    MetalShellHooks hooks;
    hooks.initMainScreenRendering = &QuarnInitMainScreenRenderingCallback;
    // These lambdas ask the shell afresh at each call, so no Metal object is cached here. The
    // shell's getters are cast to the device's types without a check.
    hooks.device = [] { return static_cast<MTLDevice*>(QuarnGetMetalDevice()); };
    hooks.bundle = [] { return static_cast<MTLBundle*>(QuarnGetMetalBundle()); };
    hooks.commandQueue = [] { return static_cast<MTLCommandQueue*>(QuarnGetMetalCommandQueue()); };
    hooks.startFrameRendering = &QuarnStartFrameRendering;
    hooks.setWindowRect = [](int x, int y, int width, int height) {
        GetRenderManager().SetWindowRect(Rectf(float(x), float(y), float(width), float(height)));
    };
    // The same function serves the GLES devices, so the shell gets its statistics and its request
    // to present in one way whichever API runs.
    hooks.present = &PresentContextToShell;
    SetMetalShellHooks(&hooks);
}
} // namespace

// Third start-up step. The display callbacks, the selected API, the present callback and the Metal
// hooks are all in place before InitializeGfxDevice, because creating the device may already call
// on them. GLES and Metal are both prepared whichever API the shell picked.
void QuarnInitApplicationGraphics()
{
    CameraDisplays displays;
    displays.count = &ShellDisplayCount;
    displays.size = &ShellDisplaySize;
    SetCameraDisplays(displays);
    SetSelectedGLESVersion(QuarnSelectedRenderingAPI());
    SetPresentContextCallbackGLES(&PresentContextToShell);
    InstallMetalShellHooks();
    RegisterMetalGfxDevice();
    if (!InitializeGfxDevice())
        StartupFailed("gfx device intialization failed");
    // The shell hears of the device after it exists and before the engine's own graphics start-up,
    // so the shell's work in the callback can count on a device.
    GfxInited_QuarnCallback();
    if (!PlayerInitEngineGraphics())
        StartupFailed("gfx intialization failed");
    QuarnCoreMotionStart();
    InputInit();
}

void QuarnLoadApplication()
{
    PlayerLoadFirstLevel();
    // Begun after the first level is loaded, so the counts that PresentContextToShell reads start
    // with the frames and not with the load.
    GetGfxDevice().BeginFrameStats();
}

// Runs one frame, and nothing at all unless the player is running. A quit is looked at only after
// the whole frame has run; then this call doesn't return, and the shell gets no chance to call
// QuarnCleanup, so the same clean-up is done here.
void QuarnPlayerLoop()
{
    if (GetPlayerPause() != kPlayerRunning)
        return;
    PlayerLoop(false, true);
    if (GetInputManager().ShouldQuit())
    {
        // The player goes down before the runtime it stands on, in the same order as in
        // QuarnCleanup.
        PlayerCleanup(true, true);
        RuntimeCleanup();
        std::fflush(stdout);
        std::exit(0);
    }
}

// Runs a frame even while the player is paused, for when the shell needs a picture regardless. It
// doesn't look at ShouldQuit, so a quit asked for during this frame is not acted on here.
bool QuarnForcedPlayerLoop()
{
    return PlayerLoop(false, true);
}

void QuarnInputProcess()
{
    if (GetPlayerPause() != kPlayerRunning)
        return;
    // Gyro data is refreshed before the input is processed, so that this pass sees the new values
    // and not those of the pass before. While paused neither step runs.
    QuarnUpdateGyroData();
    InputProcess();
}

void QuarnCleanup()
{
    PlayerCleanup(true, true);
    RuntimeCleanup();
}

// Preferences are written out both on pausing and on resuming. The pause is the one that matters:
// the system may end a suspended app without another call, and unsaved values would be lost.
void QuarnPause(int pause)
{
    SetPlayerPause(pause != 0 ? kPlayerPaused : kPlayerRunning);
    PlayerPrefs::Sync();
}

// Answers 1 for kPlayerPaused exactly, whereas QuarnPlayerLoop and QuarnInputProcess stop for any
// state other than kPlayerRunning.
int QuarnIsPaused()
{
    return GetPlayerPause() == kPlayerPaused ? 1 : 0;
}

void QuarnSetPlayerFocus(int focused)
{
    SetPlayerFocus(focused != 0);
}

// ---- settings and state the shell reads ----

int QuarnIsRenderingAPISupported(int api)
{
    // -1 sets no limit and also stands in for absent settings. Otherwise the target is the highest
    // code allowed: a target of 2 accepts codes 1 and 2 and refuses 3.
    const int target = Settings() ? Settings()->targetIOSGraphics : -1;
    return target == -1 || target >= api ? 1 : 0;
}

// Despite the name the answer isn't always a GLES version: the selected API can be Metal's code
// too.
int QuarnGetSelectedGLESVersion()
{
    return QuarnSelectedRenderingAPI();
}

int QuarnUse32bitDisplayBuffer()
{
    return Settings() && Settings()->use32BitDisplayBuffer ? 1 : 0;
}

int QuarnUse24bitDepthBuffer()
{
    return Settings() && Settings()->use24BitDepthBuffer ? 1 : 0;
}

int QuarnUseAnimatedAutorotation()
{
    return Settings() && Settings()->useOSAutorotation ? 1 : 0;
}

int QuarnGetTargetResolution()
{
    return Settings() ? Settings()->targetResolution : 0;
}

int QuarnGetAccelerometerFrequency()
{
    return Settings() ? Settings()->accelerometerFrequency : 0;
}

// The current quality level wins over the shell's default, which counts only when there are no
// quality settings. The result is held to 0-4: 8 becomes 4, -1 becomes 0, 2 stays 2.
int QuarnGetDesiredMSAASampleCount(int defaultCount)
{
    int count = defaultCount;
    if (QualitySettings* quality = GetQualitySettingsPtr())
        count = quality->GetCurrent().antiAliasing;
    return count < 0 ? 0 : count > 4 ? 4 : count;
}

// A rate of zero or below means none was set and gives 30; higher ones are capped at 60. So -1
// gives 30, 45 stays 45 and 120 gives 60.
int QuarnGetTargetFPS()
{
    const int fps = GetTargetFrameRate();
    return fps <= 0 ? 30 : fps > 60 ? 60 : fps;
}

const char* QuarnGetLaunchScreenXib()
{
    return iphone::GetLaunchScreenXib();
}

// Takes a bit mask, not an orientation number, and one shared bit is enough: with binary 0110
// enabled, mask 0100 gives 1 and mask 1001 gives 0.
int QuarnIsOrientationEnabled(int mask)
{
    return (GetScreenManager().GetEnabledOrientations() & mask) != 0 ? 1 : 0;
}

int QuarnRequestedScreenOrientation()
{
    return g_ViewInfo.requestedOrientation;
}

// Each side falls back on its own: with 1280 x 0 requested and a current size of 1920 x 1080 the
// answer is 1280 x 1080. Both pointers are written without a test and must not be null.
void QuarnGetRenderingResolution(int* width, int* height)
{
    *width = g_ViewInfo.requestedWidth > 0 ? g_ViewInfo.requestedWidth : g_ViewInfo.width;
    *height = g_ViewInfo.requestedHeight > 0 ? g_ViewInfo.requestedHeight : g_ViewInfo.height;
}

// Gives the view's size, which a requested rendering resolution doesn't enter into, unlike the
// function above.
void QuarnGetSystemResolution(int* width, int* height)
{
    *width = g_ViewInfo.viewWidth;
    *height = g_ViewInfo.viewHeight;
}

// ---- resolution, view and back buffer ----

void QuarnRequestRenderingResolution(unsigned width, unsigned height)
{
    RequestRenderingResolution(width, height);
}

void QuarnReportResizeView(unsigned width, unsigned height, int orientation)
{
    ViewInfo_OnViewResized(int(width), int(height), orientation);
}

// Metal is tested first because IsGLES20 would send it to the 3.0 branch. The surfaces must come
// from the selected API's device, as nothing here checks their kind.
void QuarnReportBackbufferChange(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (QuarnSelectedRenderingAPI() == apiMetal)
        metal::SetAsDefaultFBO(color, depth);
    else if (IsGLES20(QuarnSelectedRenderingAPI()))
        gles2::SetAsDefaultFBO(color, depth);
    else
        internal::SetAsDefaultFBOGLES30(color, depth);
    // The colour surface alone decides the reported size; without one the view info keeps the size
    // it had.
    if (color)
        ViewInfo_OnBackbufferResized(color->width, color->height);
}

// Does nothing while there is no device, so the shell may call it before
// QuarnInitApplicationGraphics.
void QuarnFinishRendering()
{
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
}

// The API is the caller's argument, not the selected one. A surface has to be updated, registered
// and destroyed with the same kind of code it was created with, since 2.0 and 3.0 each handle it
// with their own functions. The shell should go on with the returned pointer rather than the one
// it passed in.
RenderSurfaceBase* QuarnCreateUpdateExternalColorSurfaceGLES(int api, RenderSurfaceBase* surface, unsigned texture, unsigned renderbuffer,
                                                             int width, int height, int is32bit, int samples, int isBackBuffer)
{
    if (IsGLES20(api))
        return QuarnCreateUpdateExternalColorSurfaceGLES2(surface, texture, renderbuffer, width, height, is32bit != 0, samples, isBackBuffer != 0);
    return QuarnCreateUpdateExternalColorSurfaceGLES30(surface, texture, renderbuffer, width, height, is32bit != 0, samples, isBackBuffer != 0);
}

RenderSurfaceBase* QuarnCreateUpdateExternalDepthSurfaceGLES(int api, RenderSurfaceBase* surface, unsigned texture, unsigned renderbuffer,
                                                             int width, int height, int is24bit, int samples, int isBackBuffer)
{
    if (IsGLES20(api))
        return QuarnCreateUpdateExternalDepthSurfaceGLES2(surface, texture, renderbuffer, width, height, is24bit != 0, samples, isBackBuffer != 0);
    return QuarnCreateUpdateExternalDepthSurfaceGLES30(surface, texture, renderbuffer, width, height, is24bit != 0, samples, isBackBuffer != 0);
}

void QuarnDestroyExternalColorSurfaceGLES(int api, RenderSurfaceBase* surface)
{
    if (IsGLES20(api))
        QuarnDestroyExternalColorSurfaceGLES2(surface);
    else
        QuarnDestroyExternalColorSurfaceGLES30(surface);
}

void QuarnDestroyExternalDepthSurfaceGLES(int api, RenderSurfaceBase* surface)
{
    if (IsGLES20(api))
        QuarnDestroyExternalDepthSurfaceGLES2(surface);
    else
        QuarnDestroyExternalDepthSurfaceGLES30(surface);
}

void QuarnRegisterFBO(int api, RenderSurfaceBase* color, RenderSurfaceBase* depth, unsigned framebuffer)
{
    if (IsGLES20(api))
        gles2::RegisterExternalFBO(color, depth, framebuffer);
    else
        internal::RegisterExternalFBOGLES30(color, depth, framebuffer);
}

// Unlike QuarnReportBackbufferChange, this leaves the view info's back buffer size alone.
void QuarnSetDefaultFBO(int api, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (IsGLES20(api))
        gles2::SetExternalDefaultFBO(color, depth);
    else
        internal::SetExternalDefaultFBOGLES30(color, depth);
}

// The texel height is positive here, so the picture keeps its direction; QuarnBlitToSystemFBOMetal
// passes it negated. For a source height of 640 that is 1/640 against -1/640.
void QuarnBlitToSystemFB(unsigned texture, int srcWidth, int srcHeight, unsigned dstWidth, unsigned dstHeight)
{
    BlitToSystemFramebuffer(srcWidth, srcHeight, dstWidth, dstHeight, 1.0f / float(srcHeight),
                            [texture](GfxDevice&, TextureID id) { TextureIdMap::UpdateTexture(id, intptr_t(texture)); });
}

// ---- displays and screenshots ----

void QuarnUpdateDisplayList()
{
    // Called for its effect, as the result isn't used, and ahead of the early returns so that it
    // happens even without scripting.
    iphone::ShouldFireDisplaysUpdated();
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return;
    const CommonScriptingClasses& common = manager->GetCommonClasses();
    // Without the managed method there is nothing to call, and without the IntPtr class no array
    // can be made for it.
    if (common.display_RecreateDisplayList.IsNull() || common.system_IntPtr == nullptr)
        return;
    // Every screen the display manager knows, in the platform's order (the main screen first),
    // whether or not its surface is made yet.
    std::vector<void*> screens;
    for (UIScreen* screen : UIScreen::Screens())
        if (QuarnDisplayManager_DisplayAvailable(screen))
            screens.push_back(screen);
    // The scripts get the screens' native addresses as IntPtr values. These are plain numbers to
    // the garbage collector, so they are stored straight into the elements, and the array keeps no
    // screen alive.
    ScriptingArray* handles = scripting_array_new(common.system_IntPtr, sizeof(void*), screens.size());
    for (size_t i = 0; i < screens.size(); ++i)
        *static_cast<void**>(scripting_array_element_ptr(handles, int(i), sizeof(void*))) = screens[i];
    ScriptingInvocation invocation(common.display_RecreateDisplayList);
    invocation.AddArray(handles);
    invocation.Invoke();
}

void QuarnDisableRenderBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // Drawing that may still use these surfaces is finished first, before the cameras are moved
    // off them.
    QuarnFinishRendering();
    // Cameras drawing into the disconnected screen's surfaces fall back to the main screen.
    std::vector<int> cameras;
    Object::FindAllDerivedObjects(ClassID_Camera, &cameras, false);
    // The search gives instance ids, not pointers, so each is looked up and cast again and skipped
    // if that yields null. A match on either the first colour buffer or the depth buffer is enough
    // to reset the camera.
    for (int instanceID : cameras)
    {
        Camera* camera = dynamic_pptr_cast<Camera>(Object::IDToPointerNoThreadCheck(instanceID));
        if (camera != nullptr && (camera->GetTargetColorBuffer(0) == RenderSurfaceHandle(color) ||
                                  camera->GetTargetDepthBuffer() == RenderSurfaceHandle(depth)))
            camera->SetTargetTexture(nullptr);
    }
}

void QuarnCaptureScreenshot()
{
    UpdateCaptureScreenshot();
}

int QuarnIsCaptureScreenshotRequested()
{
    return IsScreenshotQueued() ? 1 : 0;
}

// ---- input forwarding ----

void QuarnSendTouchesBegin(const UITouchSet* touches, const UIEvent* event)
{
    ProcessTouches(touches, event);
}

void QuarnSendTouchesEnded(const UITouchSet* touches, const UIEvent* event)
{
    ProcessTouches(touches, event);
}

void QuarnSendTouchesCancelled(const UITouchSet* touches, const UIEvent* event)
{
    ProcessTouches(touches, event);
}

void QuarnSendTouchesMoved(const UITouchSet* touches, const UIEvent* event)
{
    ProcessTouches(touches, event);
}

void QuarnDidAccelerate(float x, float y, float z, double timestamp)
{
    iphone::OnDidAccelerate(Vector3f(x, y, z), timestamp);
}

void QuarnSensorsSetGyroRotationRate(int index, float x, float y, float z)
{
    SetGyroRotationRate(index, x, y, z);
}

void QuarnSensorsSetGyroRotationRateUnbiased(int index, float x, float y, float z)
{
    SetGyroRotationRateUnbiased(index, x, y, z);
}

void QuarnSensorsSetUserAcceleration(int index, float x, float y, float z)
{
    SetUserAcceleration(index, x, y, z);
}

void QuarnSensorsSetGravity(int index, float x, float y, float z)
{
    SetGravity(index, x, y, z);
}

void QuarnSensorsSetAttitude(int index, float x, float y, float z, float w)
{
    SetAttitude(index, x, y, z, w);
}

void QuarnSetJoystickPosition(int joystick, int axis, float value)
{
    SetJoystickPosition(joystick, axis, value);
}

// A null name gives 0 instead of reaching StringToKey.
int QuarnStringToKey(const char* name)
{
    return name ? StringToKey(name) : 0;
}

void QuarnSetKeyState(int key, int pressed)
{
    SetKeyState(key, pressed != 0);
}

void QuarnSetViewTouchProcessing(UIView* view, int policy)
{
    iphone::SetTouchPolicy(view, policy);
}

void QuarnDropViewTouchProcessing(UIView* view)
{
    iphone::DropTouchPolicy(view);
}

// The advertising and notification entry points are the platform events' own
// (PlatformDependent/iPhonePlayer/PlatformEventsEntryPoints.cpp).

} // extern "C"

// Metal surfaces and frames, over the Metal device.

namespace
{
// Creates or updates a surface around textures the shell made. The surface owns one reference to
// each texture, taken here and given up when the textures are replaced, when it becomes a dummy or
// when it is destroyed.
RenderSurfaceBase* UpdateExternalSurfaceMTL(RenderSurfaceBase* surface, bool color, MTLTexture* texture,
                                            MTLTexture* secondTexture, const QuarnSurfaceDescMTL* desc)
{
    const RenderSurfaceDescMetal d{int(desc->width), int(desc->height), int(desc->samples), desc->backbuffer != 0};
    RenderSurfaceMetal* metalSurface = metal::CreateUpdateRenderSurface(static_cast<RenderSurfaceMetal*>(surface), color,
                                                                        kTexDim2D, TextureID(), 0, d);
    // The new textures are retained before the old ones are released because they may be the same
    // objects. With the surface holding the only reference, the count goes 1, 2, 1; the other way
    // round it would reach 0 and the texture would be gone before it is stored again.
    MTLRetain(texture);
    MTLRetain(secondTexture);
    MTLRelease(metalSurface->texture);
    MTLRelease(metalSurface->secondTexture);
    metalSurface->texture = texture;
    metalSurface->secondTexture = secondTexture;
    return metalSurface;
}
} // namespace

RenderSurfaceBase* QuarnCreateExternalColorSurfaceMTL(RenderSurfaceBase* surface, MTLTexture* texture, MTLTexture* secondTexture,
                                                      const QuarnSurfaceDescMTL* desc)
{
    return UpdateExternalSurfaceMTL(surface, true, texture, secondTexture, desc);
}

RenderSurfaceBase* QuarnCreateExternalDepthSurfaceMTL(RenderSurfaceBase* surface, MTLTexture* texture, MTLTexture* secondTexture,
                                                      const QuarnSurfaceDescMTL* desc)
{
    return UpdateExternalSurfaceMTL(surface, false, texture, secondTexture, desc);
}

// Makes a surface with no shell texture behind it, or turns an existing one into that. The sample
// count is fixed at 1, whatever the description says.
RenderSurfaceBase* QuarnCreateDummySurfaceMTL(RenderSurfaceBase* surface, int isColor, const QuarnSurfaceDescMTL* desc)
{
    auto* metalSurface = static_cast<RenderSurfaceMetal*>(surface);
    if (metalSurface != nullptr)
    {
        MTLRelease(metalSurface->texture);
        MTLRelease(metalSurface->secondTexture);
        // Cleared so that a later update or destroy doesn't release the same references a second
        // time.
        metalSurface->texture = metalSurface->secondTexture = nullptr;
    }
    const RenderSurfaceDescMetal d{int(desc->width), int(desc->height), 1, desc->backbuffer != 0};
    return metal::CreateUpdateRenderSurface(metalSurface, isColor != 0, kTexDim2D, TextureID(), kMetalSurfaceDummy, d);
}

// Gives up the references taken in UpdateExternalSurfaceMTL, then frees the surface; the textures
// are read from it, so that order can't be swapped. Null is ignored.
void QuarnDestroyExternalSurfaceMTL(RenderSurfaceBase* surface)
{
    auto* metalSurface = static_cast<RenderSurfaceMetal*>(surface);
    if (metalSurface == nullptr)
        return;
    MTLRelease(metalSurface->texture);
    MTLRelease(metalSurface->secondTexture);
    metal::DeallocRenderSurface(metalSurface);
}

void QuarnStartMetalFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t frameNumber)
{
    metal::StartFrame(color, depth, frameNumber);
}

MTLCommandBuffer* QuarnPrepareEndMetalFrame()
{
    return metal::PrepareEndFrame();
}

// Reads the device's current buffer at the moment of the call, so a pointer the shell keeps
// doesn't follow when the device moves on to another.
MTLCommandBuffer* QuarnGetCommandBufferMetal()
{
    return metal::g_CurrentCommandBuffer;
}

void QuarnFinishedMetalFrame(uint32_t frameNumber)
{
    metal::FinishedFrame(frameNumber);
}

// Sets the default target only; the view info learns of a new size through
// QuarnReportBackbufferChange.
void QuarnSetAsDefaultFBOMetal(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    metal::SetAsDefaultFBO(color, depth);
}

// Changes the current render target and not the default one. One colour attachment is counted even
// if color is null, and both pointers are cast unchecked, so they must be Metal surfaces.
void QuarnSetFBOMetal(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    FramebufferAttachmentsMetal attachments;
    attachments.color[0] = static_cast<RenderSurfaceMetal*>(color);
    attachments.colorCount = 1;
    attachments.depth = static_cast<RenderSurfaceMetal*>(depth);
    metal::SetRenderTarget(attachments);
}

void QuarnBlitToSystemFBOMetal(MTLTexture* texture, int srcWidth, int srcHeight, unsigned dstWidth, unsigned dstHeight)
{
    // Metal's texture rows run top down: the blit flips the quad's v.
    BlitToSystemFramebuffer(srcWidth, srcHeight, dstWidth, dstHeight, -1.0f / float(srcHeight),
                            [texture](GfxDevice& device, TextureID id) {
                                // The shell's texture is entered under the blit texture's id only
                                // when the Metal device is there.
                                if (GfxDeviceMetal* metalDevice = GetGfxDeviceMetal())
                                    metalDevice->GetTextures().AddCreatedTexture(id, texture, true);
                                // Bilinear because source and destination sizes may differ and the
                                // picture is then scaled; clamped so that filtering at an edge
                                // doesn't mix in the opposite one.
                                device.SetTextureParams(id, kTexDim2D, kTexFilterBilinear, kTexWrapClamp, 1, false, 0);
                            });
    // Comes after the blit and the restored viewport, closing the target once the last drawing
    // into it has been issued.
    metal::FinishCurrentRenderTarget();
}
