#pragma once
// The engine's C entry points as the shell calls them. The shell reaches the engine only through
// these; the engine's platform layer implements them (a recording implementation serves the
// shell's tests).

#include <cstdint>

#include "Platform/UIKit/LocalNotification.h"

struct RenderSurfaceBase;
class MTLTexture;
class MTLCommandBuffer;
struct UITouchSet;
struct UIEvent;
class UIScreen;

// Rendering API codes shared by shell and engine.
enum
{
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};

// Handed to the shell at every present; the shell reads no field.
struct QuarnFrameStats
{
    // The frame statistics' tick sums, in their order.
    uint64_t fixedBehaviourTicks, fixedPhysicsTicks, behaviourTicks, delayedCallTicks, skinningTicks, animationTicks, renderTicks;
    uint8_t deviceFrameStats[16];
    uint32_t fixedStepCount;
    uint32_t drawStats[10];
};

// Notifications for scripts (PlatformDependent/iPhonePlayer/PlatformEventsEntryPoints.cpp).
extern "C" {
void QuarnSendLocalNotification(const UILocalNotification* notification);
void QuarnSendRemoteNotification(const NSDictionary* payload);
void QuarnSendDeviceToken(const NSData* token);
void QuarnSendRemoteNotificationError(const NSError* error);
}

extern "C" {
// Start-up, frames and shut-down, in this order of use: the command line (1 when taken), the
// engine without graphics (data folder under the application folder), with graphics, the first
// scene, frames, clean-up. A failing start-up step ends the process with code 1 after one line
// naming it; a quit request ends it with 0 after the frame that saw it.
int QuarnParseCommandLine(int argc, char** argv);
void QuarnInitApplicationNoGraphics(const char* appFolder);
void QuarnInitApplicationGraphics();
void QuarnLoadApplication();
void QuarnCleanup();
void QuarnSetPlayerFocus(int focused);
void QuarnStopVideoIfPlaying();

void QuarnPlayerLoop();
bool QuarnForcedPlayerLoop();
void QuarnInputProcess();
void QuarnPause(int pause);
int QuarnIsPaused();

int QuarnIsRenderingAPISupported(int api);
int QuarnGetSelectedGLESVersion();
// The target frame rate clamped: 30 when none (0 or below), at most 60.
int QuarnGetTargetFPS();
int QuarnHasRenderingAPIExtension(const char* name);
int QuarnUse32bitDisplayBuffer();
int QuarnUse24bitDepthBuffer();
int QuarnUseAnimatedAutorotation();
int QuarnGetTargetResolution();
int QuarnGetDesiredMSAASampleCount(int defaultCount);
const char* QuarnGetLaunchScreenXib();
int QuarnIsOrientationEnabled(int mask);
int QuarnRequestedScreenOrientation();
void QuarnGetRenderingResolution(int* width, int* height);
void QuarnGetSystemResolution(int* width, int* height);

void QuarnRequestRenderingResolution(unsigned width, unsigned height);
void QuarnReportResizeView(unsigned width, unsigned height, int orientation);
void QuarnReportBackbufferChange(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void QuarnFinishRendering();

RenderSurfaceBase* QuarnCreateUpdateExternalColorSurfaceGLES(int api, RenderSurfaceBase* surface, unsigned texture, unsigned renderbuffer,
                                                             int width, int height, int is32bit, int samples, int isBackBuffer);
RenderSurfaceBase* QuarnCreateUpdateExternalDepthSurfaceGLES(int api, RenderSurfaceBase* surface, unsigned texture, unsigned renderbuffer,
                                                             int width, int height, int is24bit, int samples, int isBackBuffer);
void QuarnDestroyExternalColorSurfaceGLES(int api, RenderSurfaceBase* surface);
void QuarnDestroyExternalDepthSurfaceGLES(int api, RenderSurfaceBase* surface);
void QuarnRegisterFBO(int api, RenderSurfaceBase* color, RenderSurfaceBase* depth, unsigned framebuffer);
void QuarnSetDefaultFBO(int api, RenderSurfaceBase* color, RenderSurfaceBase* depth);
void QuarnBlitToSystemFB(unsigned texture, int srcWidth, int srcHeight, unsigned dstWidth, unsigned dstHeight);

// Metal surfaces and frames: the descriptor is width, height, sample count, back-buffer flag.
struct QuarnSurfaceDescMTL
{
    uint32_t width, height, samples, backbuffer;
};
RenderSurfaceBase* QuarnCreateExternalColorSurfaceMTL(RenderSurfaceBase* surface, MTLTexture* texture, MTLTexture* secondTexture,
                                                      const QuarnSurfaceDescMTL* desc);
RenderSurfaceBase* QuarnCreateExternalDepthSurfaceMTL(RenderSurfaceBase* surface, MTLTexture* texture, MTLTexture* secondTexture,
                                                      const QuarnSurfaceDescMTL* desc);
RenderSurfaceBase* QuarnCreateDummySurfaceMTL(RenderSurfaceBase* surface, int isColor, const QuarnSurfaceDescMTL* desc);
void QuarnDestroyExternalSurfaceMTL(RenderSurfaceBase* surface);
void QuarnStartMetalFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t frameNumber);
// The frame's command buffer, or null.
MTLCommandBuffer* QuarnPrepareEndMetalFrame();
// The Metal device's current command buffer (null outside a frame).
MTLCommandBuffer* QuarnGetCommandBufferMetal();
void QuarnFinishedMetalFrame(uint32_t frameNumber);
void QuarnSetAsDefaultFBOMetal(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void QuarnSetFBOMetal(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void QuarnBlitToSystemFBOMetal(MTLTexture* texture, int srcWidth, int srcHeight, unsigned dstWidth, unsigned dstHeight);

void QuarnUpdateDisplayList();
void QuarnDisableRenderBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void QuarnCaptureScreenshot();
int QuarnIsCaptureScreenshotRequested();

void QuarnSendTouchesBegin(const UITouchSet* touches, const UIEvent* event);
void QuarnSendTouchesEnded(const UITouchSet* touches, const UIEvent* event);
void QuarnSendTouchesCancelled(const UITouchSet* touches, const UIEvent* event);
void QuarnSendTouchesMoved(const UITouchSet* touches, const UIEvent* event);
}

// The engine's web-transfer reports (each on the main thread, with the engine's request record).
extern "C" {
void QuarnReportWWWReceivedResponse(void* udata, int status, unsigned long expectedLength, const char* responseHeader);
void QuarnReportWWWReceivedData(void* udata, unsigned long totalRead, unsigned long expectedTotal);
void QuarnReportWWWSentData(void* udata, unsigned long totalWritten, unsigned long expectedTotal);
void QuarnReportWWWFailedWithError(void* udata, const char* error);
void QuarnReportWWWFinishedLoadingData(void* udata);
void QuarnReportWWWStatusError(void* udata, int status, const char* statusText);
}

// Sensors, controllers and location. QuarnDidAccelerate runs on the accelerometer queue's thread;
// the rest on the main thread.
extern "C" {
void QuarnDidAccelerate(float x, float y, float z, double timestamp);
void QuarnSensorsSetGyroRotationRate(int index, float x, float y, float z);
void QuarnSensorsSetGyroRotationRateUnbiased(int index, float x, float y, float z);
void QuarnSensorsSetUserAcceleration(int index, float x, float y, float z);
void QuarnSensorsSetGravity(int index, float x, float y, float z);
void QuarnSensorsSetAttitude(int index, float x, float y, float z, float w);
void QuarnSetJoystickPosition(int joystick, int axis, float value);
int QuarnStringToKey(const char* name);
void QuarnSetKeyState(int key, int pressed);
int QuarnGetAccelerometerFrequency();
void QuarnSetLastLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy, float verticalAccuracy);
void QuarnSetLastHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ, double timestamp);
}

// A camera frame as a texture (the OpenGL ES name, 0 for none), with the value the engine gave when
// it opened the camera; on the main thread.
extern "C" void QuarnDidCaptureVideoFrame(intptr_t tex, void* udata);

class UIView;
extern "C" {
// Touches on a view other than the game view: policy 0 keeps them from the engine, 1 passes them
// on in the game view's coordinates.
void QuarnSetViewTouchProcessing(UIView* view, int policy);
void QuarnDropViewTouchProcessing(UIView* view);
// Advertising events.
void QuarnADBannerViewWasLoaded();
void QuarnADBannerViewWasClicked();
void QuarnADInterstitialADWasLoaded();
}
