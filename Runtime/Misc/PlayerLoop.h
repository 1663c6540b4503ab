#pragma once

// One frame of the engine (PlayerLoop), its present logic, the frame statistics handed to the shell
// and the hook table optional modules fill when their classes initialise. Main thread only.

#include <cstdint>

typedef void (*PlayerLoopCallback)();

enum PlayerLoopSlot
{
    kAnimatorFixedUpdateRetargetIKWrite = 0,
    kAnimatorUpdateRetargetIKWrite = 1,
    kAnimatorUpdateFKMove = 2,
    kAnimatorFixedUpdateFKMove = 3,
    kPhysicsFixedUpdate = 4,
    kPhysicsUpdate = 5,
    kPhysicsRefreshWhenPaused = 6,
    kPhysicsSkinnedClothUpdate = 7,
    kPhysicsResetInterpolatedTransformPosition = 8,
    kPhysics2DUpdate = 9,
    kPhysics2DFixedUpdate = 10,
    kNavMeshUpdate = 11,
    kLegacyFixedAnimationUpdate = 12,
    kLegacyAnimationUpdate = 13,
    kCanvasManagerEmitWorldGeometry = 14,
    kCanvasmanagerEmitScreenSpaceCameraGeometry = 15,
    kCanvasManagerRenderOverlays = 16,
    kUpdateCanvasRectTransform = 17,
    kAlignCanvasRectTransformWithCamera = 18,
    kWillRenderCanvases = 19,
    kPlayerLoopReserved = 20,
    kPlayerLoopCallbackCount = 21
};

// Null at start; a module writes its slots from its class initialisation and never clears them.
extern PlayerLoopCallback gPlayerLoopCallbacks[kPlayerLoopCallbackCount];

// Sums of the monotonic clock in its raw ticks, as the shell receives them at present time.
struct FrameStats
{
    uint64_t fixedBehaviourTicks;
    uint64_t fixedPhysicsTicks;
    uint64_t behaviourTicks;
    uint64_t delayedCallTicks;
    uint64_t skinningTicks;
    uint64_t animationTicks;
    uint64_t renderTicks;
    int32_t fixedStepCount;
};

// The device's present modes.
enum
{
    kPresentAtNextFrame = 0,
    kPresentImmediately = 1
};

// False only when the frame was skipped because the device is lost.
bool PlayerLoop(bool batchMode = false, bool performRendering = true);
void PlayerRender(bool present);
void PresentAndSync();
void PresentAfterDraw(int presentMode);
FrameStats* GetFrameStats();
int GetTargetFrameRate();
// Stores the rate and passes it unchanged to the shell's display link.
void SetTargetFrameRate(int fps);
void ProcessMouseInWindow();
void PluginsRenderMarker(int eventId);

// Native rendering plug-ins: only the render-event function is used. Nothing registers one in the
// player; tests do.
typedef void (*PluginRenderEventFunc)(int eventId);
void AddRenderPlugin(PluginRenderEventFunc onRenderEvent);
void ClearRenderPlugins();

// The monotonic tick counter the loop times with; replaceable for tests.
typedef uint64_t (*PlayerLoopClock)();
void SetPlayerLoopClock(PlayerLoopClock clock);
uint64_t ReadPlayerLoopClock();

// Loop state, for the shell and tests.
bool IsInsidePlayerLoop();
bool IsFrameAwaitingPresent();
bool IsFramePresentedOnce();
// Forgets whether a frame was presented (a new surface shows its first frame at once).
void ResetPresentState();

// The shell's display link follows the target frame rate (defined by the shell).
extern "C" void FramerateChange_QuarnCallback(int targetFPS);
