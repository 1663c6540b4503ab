#pragma once
// A recording implementation of the engine's C entry points for the shell's tests and
// benchmarks: it answers the settings the test sets, records every call with its arguments,
// keeps the external render surfaces it is asked to make, and does the little GL the shell
// relies on: a player-loop frame clears the default framebuffer to `clearColor` and presents,
// and the blit to the system framebuffer draws the texture with plain GL.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Classes/Quarn/EngineEntryPoints.h"

class UIScreen;
class MTLTexture;
class MTLCommandBuffer;
struct RenderSurfaceBase;

namespace QuarnTest
{

struct RecordedSurface
{
    bool color = true;
    unsigned texture = 0;
    unsigned renderbuffer = 0;
    int width = 0, height = 0;
    int format = 0; // 32-bit colour or 24-bit depth flag
    int samples = 0;
    int backBuffer = 0;
    unsigned framebuffer = 0; // registered with QuarnRegisterFBO
    int updates = 0; // create-or-update calls after the first
    bool destroyed = false;
};

// One web-transfer report as the engine received it.
struct WWWReport
{
    std::string kind; // "response", "data", "sent", "failed", "finished", "status"
    void* udata = nullptr;
    long long a = 0, b = 0; // status and length, bytes so far and expected
    std::string text; // header text, error text or status text
    bool hasText = false;
    std::thread::id thread;
};

struct RecordedAcceleration
{
    float x, y, z;
    double timestamp;
    std::thread::id thread;
};

struct RecordingEngine
{
    // Answers.
    int use32bitDisplayBuffer = 1;
    int use24bitDepthBuffer = 1;
    int useAnimatedAutorotation = 0;
    int targetResolution = 0;
    int qualityMSAA = -1; // -1: no quality settings, the default count applies
    int requestedOrientation = 1;
    int enabledOrientations = 15;
    int pauseState = 0;
    int accelerometerFrequency = 60;
    int targetIOSGraphics = -1;
    int targetFrameRate = -1;
    std::string launchScreenXib;
    bool screenshotRequested = false;
    std::map<std::string, int> extensionOverrides; // otherwise the current context's extension string
    float clearColor[4] = {0.0f, 0.0f, 1.0f, 1.0f};

    // State the entry points keep.
    unsigned requestedWidth = 0, requestedHeight = 0;
    unsigned viewWidth = 0, viewHeight = 0;
    int viewOrientation = 0;
    std::vector<std::unique_ptr<RecordedSurface>> surfaces;
    RecordedSurface* defaultColor = nullptr;
    RecordedSurface* defaultDepth = nullptr;
    std::vector<UIScreen*> displayList;

    // Records.
    std::vector<std::string> calls;
    int playerLoops = 0;
    int touches = 0;
    int blits = 0;
    std::vector<WWWReport> www;
    std::vector<std::string> keyNames; // QuarnStringToKey answers the index
    // Sensor, joystick and location calls as text ("Gravity(0, 1, 0)", "Key(joystick button 14, 1)").
    std::vector<std::string> input;

    int Count(const std::string& callPrefix) const;
    RecordedSurface* Surface(const void* handle) const;
};

// The engine's Metal surfaces as the shell's calls leave them.
struct RecordedMetalSurface
{
    std::string kind; // "color", "depth", "dummy color", "dummy depth"
    MTLTexture* texture = nullptr;
    MTLTexture* second = nullptr;
    QuarnSurfaceDescMTL desc = {};
};

// The engine's Metal entry points as the shell calls them: every call as text ("color 320x480x4",
// "start frame 3 color depth", "blit targetColorRT 320x480 to 640x1136"), the surfaces made, the
// frame's command buffer to hand out, and the finished frames with the threads that reported them.
struct RecordingMetalEngine
{
    std::vector<std::unique_ptr<RecordedMetalSurface>> surfaces;
    std::vector<std::string> calls;
    MTLCommandBuffer* frameBuffer = nullptr;
    std::mutex finishedLock;
    std::vector<uint32_t> finishedFrames;
    std::vector<std::thread::id> finishedThreads;

    RenderSurfaceBase* Update(RenderSurfaceBase* existing, const std::string& kind, MTLTexture* texture, MTLTexture* second,
                              const QuarnSurfaceDescMTL* desc);
};
// The recorder the Metal entry points write to; without one (the default) they make nothing, record
// nothing and answer null.
void SetRecordingMetalEngine(RecordingMetalEngine* engine);
RecordedMetalSurface* RecordedMetal(RenderSurfaceBase* surface);

RecordingEngine& Engine();
// Accelerometer samples (recorded from any thread), taken out in arrival order.
std::vector<RecordedAcceleration> TakeAccelerations();
// A fresh recorder (the GL objects of the old one are left to their context).
void ResetRecordingEngine();

} // namespace QuarnTest
