/*
 * Runs one frame of the engine in a fixed order: device check, time, input, fixed steps,
 * behaviours, animation and particles, drawing, then end-of-frame upkeep. PlayerLoop drives it,
 * calling optional modules through the slot table and drawing through PlayerRender. A drawn frame
 * is marked as awaiting present; PresentAfterDraw shows it at once or leaves it for the start of
 * the next PlayerLoop, depending on the device's present mode. Timed scopes add to the shared
 * frame statistics, which PresentAndSync clears after each present.
 */
#include "Runtime/Misc/PlayerLoop.h"

#include <cmath>

#include "External/GameKit/GameCenter.h"
#include "PlatformDependent/CommonWebPlugin/QuarnWebStream.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/CallDelayed.h"
#include "Runtime/Filters/Deformation/SkinnedMeshFilter.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/IMGUI/GUIManager.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Misc/LevelLoadingNeighbours.h"
#include "Runtime/Misc/PlayerNeighbours.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Profiler/TimeHelper.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Scripting/ScriptMouseEvents.h"
#include "Runtime/Scripting/WebScripting.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
FrameStats gFrameStats = {};
bool gInsidePlayerLoop = false;
// Set once PlayerRender has drawn. Presenting clears it, and so do a lost device, a resolution
// change and ResetPresentState, which drop the picture.
bool gFrameAwaitingPresent = false;
bool gFramePresentedOnce = false;
int gTargetFrameRate = -1;

uint64_t DefaultClock()
{
    return uint64_t(GetProfileTicks());
}
// Never null: SetPlayerLoopClock turns null into DefaultClock, so callers need no check.
PlayerLoopClock gClock = &DefaultClock;

// Native rendering plug-ins: only the render-event function is used.
struct RenderPlugin
{
    void* reserved0;
    void* reserved1;
    PluginRenderEventFunc onRenderEvent;
};
// The list is made on the first call rather than during static initialisation.
dynamic_array<RenderPlugin>& RenderPlugins()
{
    static dynamic_array<RenderPlugin> plugins(kMemDynamicArray);
    return plugins;
}

inline void CallSlot(int slot)
{
    if (PlayerLoopCallback callback = gPlayerLoopCallbacks[slot])
        callback();
}

// Adds the time the scope took to one field of the frame statistics.
class TimedInto
{
public:
    // Adds rather than assigns, so several scopes can share a field: entering at tick 100 and
    // leaving at 130 adds 30. behaviourTicks thus sums the normal and the late behaviours.
    explicit TimedInto(uint64_t& field) : m_Field(field), m_Start(gClock()) {}
    ~TimedInto() { m_Field += gClock() - m_Start; }

private:
    uint64_t& m_Field;
    uint64_t m_Start;
};

void RunDelayedCalls(int mask)
{
    TimedInto timed(gFrameStats.delayedCallTicks);
    GetDelayedCallManager().Update(mask);
}

// Clears the recursion guard on every way out, also by an exception.
class LoopGuard
{
public:
    LoopGuard() { gInsidePlayerLoop = true; }
    ~LoopGuard() { gInsidePlayerLoop = false; }
};
} // namespace

bool PlayerLoop(bool batchMode, bool performRendering)
{
    if (gInsidePlayerLoop)
    {
        // A nested call answers true, because false is kept for a lost device.
        ErrorString("PlayerLoop called recursively!");
        return true;
    }
    // Created only after the recursion check; made earlier, the guard of a refused nested call
    // would clear the flag of the outer loop.
    LoopGuard guard;

    GfxDevice& device = GetGfxDevice();
    if (!device.IsValidState())
    {
        // A picture drawn before the loss is not presented, even if the device recovers below and
        // the frame goes on.
        gFrameAwaitingPresent = false;
        if (!device.HandleInvalidState())
        {
            LogString("Skipped frame because GfxDevice is in invalid state (device lost)");
            return false;
        }
    }

    if (SubstanceSystem* substances = GetSubstanceSystemPtr())
        substances->Update(false);
    if (!batchMode)
        ProcessMouseInWindow();

    // Read once and used to the end of the frame, so the statistics reset and the present step
    // follow the same mode even if the device's mode changes meanwhile.
    const int presentMode = device.GetPresentMode();
    if (presentMode == kPresentAtNextFrame)
    {
        // Shows the picture drawn by the previous loop. The flag is false if that picture was
        // already presented or dropped.
        if (!batchMode && gFrameAwaitingPresent)
            PresentAndSync();
        device.ResetFrameStats();
    }

    TimeManager& time = GetTimeManager();
    time.Update();
    CallSlot(kPlayerLoopReserved);

    QuarnWebStream::UpdateAllQuarnWebStreams();
    GetPreloadManager().UpdatePreloading();

    if (performRendering)
        Quarn::GetScene().NotifyInvisible();
    if (RenderBufferManager* renderBuffers = GetRenderBufferManagerPtr())
        renderBuffers->GarbageCollect(15);
    TextMeshGenerator2::GarbageCollect();

    CallSlot(kUpdateCanvasRectTransform);
    InputManager& input = GetInputManager();
    input.ProcessInput();
    RunDelayedCalls(kDelayedCallStartOfFrame);

    // A time scale within a millionth of zero counts as paused.
    if (std::fabs(time.GetTimeScale()) < 1e-6f)
        CallSlot(kPhysicsRefreshWhenPaused);
    iphone::DeliverPlatformEvents();

    int fixedSteps = 0;
    // A frame may run no fixed step or several, as the time manager decides; code that must run
    // exactly once per frame belongs outside this loop.
    while (time.StepFixedTime())
    {
        // Runs once, before the first step only, and not at all in a frame without steps.
        if (fixedSteps == 0)
            CallSlot(kPhysicsResetInterpolatedTransformPosition);
        if (IAudio* audio = GetIAudio())
            audio->FixedUpdate();
        {
            TimedInto timed(gFrameStats.fixedBehaviourTicks);
            GetFixedBehaviourManager().Update();
        }
        {
            TimedInto timed(gFrameStats.animationTicks);
            CallSlot(kAnimatorFixedUpdateFKMove);
            CallSlot(kLegacyAnimationUpdate);
        }
        {
            TimedInto timed(gFrameStats.fixedPhysicsTicks);
            CallSlot(kPhysicsFixedUpdate);
            CallSlot(kPhysics2DFixedUpdate);
        }
        // Comes after physics, unlike in the per-frame update, where the three animation slots run
        // together. It also lies outside the timed scopes, so animationTicks does not include it.
        CallSlot(kAnimatorFixedUpdateRetargetIKWrite);
        RunDelayedCalls(kDelayedCallFixedStep);
        ++fixedSteps;
    }
    // Assigned, not added: unlike the tick sums, it describes the latest loop only.
    gFrameStats.fixedStepCount = fixedSteps;

    CallSlot(kPhysicsUpdate);
    CallSlot(kPhysics2DUpdate);

    // Taken before GUI events and behaviours run, so the end of the frame can tell whether a text
    // field took over input during this one.
    const bool textFieldInputBefore = input.GetTextFieldInput();
    GUIManager* gui = GetGUIManagerPtr();
    if (gui != nullptr)
        gui->SendQueuedEvents();
    // Content without mouse events skips the pass altogether. The first argument is 1 when the GUI
    // has used the mouse, and 0 also when there is no GUI manager.
    if (BuildSettings* settings = GetBuildSettingsPtr(); settings != nullptr && settings->usesOnMouseEvents)
        InvokeSendMouseEvents(gui != nullptr && gui->GetMouseUsed() ? 1 : 0, 1);

    CallSlot(kNavMeshUpdate);
    {
        TimedInto timed(gFrameStats.behaviourTicks);
        GetBehaviourManager().Update();
    }
    RunDelayedCalls(kDelayedCallAfterUpdate);
    {
        TimedInto timed(gFrameStats.animationTicks);
        CallSlot(kAnimatorUpdateFKMove);
        CallSlot(kLegacyAnimationUpdate);
        CallSlot(kAnimatorUpdateRetargetIKWrite);
    }

    // Stays open until EndUpdateAll below; late behaviours, audio and the legacy particles run in
    // between, and renderers are updated only after it has closed.
    ParticleSystem::BeginUpdateAll();
    {
        TimedInto timed(gFrameStats.behaviourTicks);
        GetLateBehaviourManager().Update();
    }
    // Same mask as after the normal behaviours, giving delayed calls a second chance in this frame
    // once the late behaviours have run.
    RunDelayedCalls(kDelayedCallAfterUpdate);

    if (IAudio* audio = GetIAudio())
        audio->Update();
    ParticleEmitter::UpdateAllParticleSystems();
    // Validity is asked again here and below because the device may have been lost since the check
    // at the top.
    if (performRendering && device.IsValidState())
        CallSlot(kPhysicsSkinnedClothUpdate);
    ParticleSystem::EndUpdateAll();
    RenderManager::UpdateAllRenderers();
    {
        TimedInto timed(gFrameStats.skinningTicks);
        if (performRendering && device.IsValidState())
            SkinnedMeshRenderer::UpdateAllSkinnedMeshes(1, nullptr);
    }
    WebScripting::Get().ProcessSendMessages();
    GetUpdateManager().Update();
    if (performRendering && device.IsValidState())
        if (IAudio* audio = GetIAudio())
            audio->UpdateVideoTextures();

    // The canvas slots follow all behaviour updates, so layout changes made by scripts can reach
    // this frame's geometry. They run even when nothing is rendered.
    CallSlot(kAlignCanvasRectTransformWithCamera);
    CallSlot(kWillRenderCanvases);
    CallSlot(kCanvasManagerEmitWorldGeometry);
    CallSlot(kCanvasmanagerEmitScreenSpaceCameraGeometry);

    if (performRendering)
    {
        TimedInto timed(gFrameStats.renderTicks);
        // Passes false to keep the device frame open: the end-of-frame calls below still run
        // inside it, before EndFrame. Batch mode skips drawing and presenting but not those calls.
        if (!batchMode)
            PlayerRender(false);
        // Called directly rather than through RunDelayedCalls, so its time counts in renderTicks
        // only and not in delayedCallTicks too.
        GetDelayedCallManager().Update(kDelayedCallEndOfFrame);
        if (!batchMode)
        {
            device.EndFrame();
            PresentAfterDraw(presentMode);
        }
    }

    Quarn::GetScene().ClearIntermediateRenderers();
    // When a requested resolution was applied, the waiting picture is dropped and the next one
    // counts as a first frame, which is presented without delay.
    if (ScreenManager* screen = GetScreenManagerPtr(); screen != nullptr && screen->SetRequestedResolution())
    {
        gFrameAwaitingPresent = false;
        gFramePresentedOnce = false;
    }
    input.InputEndFrame();
    GetGUIEventManager().ClearEvents();
    ++Font::s_FrameCount;
    Shader::HandleShadersWithErrors();
    // Only the change from no text field to one resets the axes; a field that stays active does
    // not reset them every frame.
    if (!textFieldInputBefore && input.GetTextFieldInput())
        input.ResetInputAxes();
    GetMemoryManager().FrameMaintenance(false);
    // The scripting run time's finaliser point: wrappers the collector found unreachable release
    // their engine records (coroutines, native objects) here, on the main thread.
    if (scripting_domain_get() != nullptr)
        scripting_gc_invoke_finalizers();
    // Still under the loop guard, so a callback that calls PlayerLoop is refused.
    GameCenter::ExecuteGameCenterCallbacks();

    if (presentMode == kPresentImmediately)
        device.ResetFrameStats();
    return true;
}

void PlayerRender(bool present)
{
    GfxDevice& device = GetGfxDevice();
    // Ends with a frame begun on a valid device. After a recovered loss it goes round again, since
    // the restored device may need a new BeginFrame; if recovery fails, nothing is drawn and no
    // frame is marked as awaiting present.
    for (;;)
    {
        if (!device.IsInsideFrame())
            device.BeginFrame();
        if (device.IsValidState())
            break;
        if (!device.HandleInvalidState())
        {
            LogString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
            return;
        }
    }

    if (RenderManager* renderManager = GetRenderManagerPtr())
    {
        // Offscreen cameras go first, so the cameras drawn next can use their results.
        renderManager->RenderOffscreenCameras();
        renderManager->RenderCameras();
    }
    CallSlot(kCanvasManagerRenderOverlays);

    ScreenManager* screen = GetScreenManagerPtr();
    GUIManager* gui = GetGUIManagerPtr();
    // In stereo the GUI is painted twice, once per target, and target 0 is selected again
    // afterwards so that the next frame starts on it.
    if (screen != nullptr && screen->IsStereoscopic())
    {
        if (gui != nullptr)
            gui->Repaint();
        device.SetStereoTarget(1);
        if (gui != nullptr)
            gui->Repaint();
        device.SetStereoTarget(0);
    }
    else if (gui != nullptr)
    {
        gui->Repaint();
    }

    gFrameAwaitingPresent = true;
    if (present)
    {
        device.EndFrame();
        device.PresentFrame();
        gFrameAwaitingPresent = false;
    }
}

void PresentAndSync()
{
    GetGfxDevice().PresentFrame();
    gFrameAwaitingPresent = false;
    // Cleared only after PresentFrame, so the shell can still read the sums while it presents.
    gFrameStats = FrameStats();
}

void PresentAfterDraw(int presentMode)
{
    if (presentMode == kPresentAtNextFrame)
    {
        // The first frame is shown at once instead of one loop late. Frame 1 is presented here;
        // frame 2 is left waiting and is presented when frame 3 starts.
        if (!gFramePresentedOnce)
            PresentAndSync();
    }
    else if (presentMode == kPresentImmediately)
    {
        PresentAndSync();
    }
    gFramePresentedOnce = true;
}

FrameStats* GetFrameStats()
{
    // Points to the live statistics, which the next PresentAndSync zeroes; copy what must be kept
    // longer.
    return &gFrameStats;
}

int GetTargetFrameRate()
{
    return gTargetFrameRate;
}

void SetTargetFrameRate(int fps)
{
    gTargetFrameRate = fps;
    FramerateChange_QuarnCallback(fps);
}

void ProcessMouseInWindow()
{
    ScreenManager* screen = GetScreenManagerPtr();
    InputManager* input = GetInputManagerPtr();
    if (screen == nullptr || input == nullptr)
        return;
    const Vector2f& mouse = input->GetMousePosition();
    // All four edges count as inside: with a width of 640, both x = 0 and x = 640 pass.
    const bool inside =
        mouse.x >= 0 && mouse.x <= float(screen->GetWidth()) && mouse.y >= 0 && mouse.y <= float(screen->GetHeight());
    screen->SetCursorInsideWindow(inside);
}

void PluginsRenderMarker(int eventId)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetRealGfxDevice();
    dynamic_array<RenderPlugin>& plugins = RenderPlugins();
    // The length is read again after each call: a plug-in added meanwhile is reached in this pass.
    for (size_t i = 0; i < plugins.size(); ++i)
    {
        // Copied out before the call, because a callback that adds a plug-in can make the array
        // move its elements.
        PluginRenderEventFunc onRenderEvent = plugins[i].onRenderEvent;
        if (onRenderEvent == nullptr)
            continue;
        // Each callback has its own before and after pair, so the device can deal with state
        // changed by one plug-in before the next one runs.
        device.BeforePluginRender();
        onRenderEvent(eventId);
        device.AfterPluginRender();
    }
}

void AddRenderPlugin(PluginRenderEventFunc onRenderEvent)
{
    RenderPlugins().push_back(RenderPlugin{nullptr, nullptr, onRenderEvent});
}

void ClearRenderPlugins()
{
    RenderPlugins().clear();
}

void SetPlayerLoopClock(PlayerLoopClock clock)
{
    gClock = clock != nullptr ? clock : &DefaultClock;
}

uint64_t ReadPlayerLoopClock()
{
    return gClock();
}

bool IsInsidePlayerLoop()
{
    return gInsidePlayerLoop;
}

bool IsFrameAwaitingPresent()
{
    return gFrameAwaitingPresent;
}

bool IsFramePresentedOnce()
{
    return gFramePresentedOnce;
}

void ResetPresentState()
{
    // Also drops a picture still waiting, so the next PlayerLoop does not present it.
    gFrameAwaitingPresent = false;
    gFramePresentedOnce = false;
}
