/*
 * Plays the engine's side of the entry points that the platform shell calls, and records what the
 * shell did. Most entry points append a line of text to the current engine's call list, and some
 * also keep state that later queries answer from. A player loop clears the default colour surface
 * and then calls back into the shell to present, which may in turn ask for a blit. Surface handles
 * are the addresses of records held here. The Metal entry points write to a separate engine that
 * the test supplies, and do nothing without one. Accelerations and finished Metal frames are kept
 * under locks.
 */
#include "Tests/Support/RecordingEngine.h"

#include <GLES2/gl2.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/QuarnAppController.h"
#include "Platform/EAGL/EAGL.h"
#include "Platform/Metal/Metal.h"
#include "Platform/UIKit/Screen.h"

namespace QuarnTest
{
namespace
{
// Owns the surface records too, so replacing it makes the surface handles and engine references
// given out earlier invalid.
std::unique_ptr<RecordingEngine> s_Engine;

// The attribute sits on a separate declaration because GCC rejects it after the parameter list of
// a definition. It makes the compiler check the arguments against the format: 1 is the format's
// position, 2 that of the first argument.
std::string Text(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Text(const char* format, ...)
{
    // Longer text is cut to 255 characters and still ends in a zero.
    char buffer[256];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    return buffer;
}

// The blit program of the context it was made in (objects are shared across the group).
struct BlitProgram
{
    EAGLContext* context = nullptr;
    GLuint program = 0;
    GLint texture = -1;
};
BlitProgram s_Blit;

GLuint Compile(GLenum stage, const char* source)
{
    GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

void EnsureBlitProgram()
{
    // A program name has meaning only within the context group that made it, so a change of
    // current context builds the program again. Otherwise it is built once and reused by later
    // blits.
    if (s_Blit.context == EAGLContext::CurrentContext() && s_Blit.program)
        return;
    // Maps clip space to texture space: -1 becomes 0 and 1 becomes 1. The corner (-1, 1) samples
    // (0, 1), so the image is not flipped.
    const char* vs = "attribute vec2 p; varying vec2 uv; void main() { uv = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }";
    const char* fs = "precision mediump float; varying vec2 uv; uniform sampler2D t; void main() { gl_FragColor = texture2D(t, uv); }";
    GLuint program = glCreateProgram();
    GLuint v = Compile(GL_VERTEX_SHADER, vs), f = Compile(GL_FRAGMENT_SHADER, fs);
    glAttachShader(program, v);
    glAttachShader(program, f);
    // A binding takes effect at the next link, so this has to come before glLinkProgram. The blit
    // feeds its corners through attribute 0.
    glBindAttribLocation(program, 0, "p");
    glLinkProgram(program);
    // The shaders are still attached, so GL just marks them here and frees them together with the
    // program.
    glDeleteShader(v);
    glDeleteShader(f);
    s_Blit = BlitProgram{EAGLContext::CurrentContext(), program, glGetUniformLocation(program, "t")};
}

void BindSurfaceFramebuffer(const RecordedSurface* color)
{
    // Without a surface the framebuffer that is already bound stays the target.
    if (color)
        glBindFramebuffer(GL_FRAMEBUFFER, color->framebuffer);
}

RenderSurfaceBase* CreateOrUpdate(bool color, RenderSurfaceBase* existing, unsigned texture, unsigned renderbuffer, int width, int height, int format,
                                  int samples, int backBuffer)
{
    // A known handle is updated in place, so the shell's pointer stays good; null or an unknown
    // handle makes a new record. One creation followed by two updates leaves `updates` at 2. The
    // framebuffer and the destroyed mark are not touched by an update.
    RecordedSurface* surface = Engine().Surface(existing);
    if (!surface)
    {
        // Each record has its own allocation because its address is the handle. Stored by value,
        // the records would move when the vector grows.
        Engine().surfaces.push_back(std::make_unique<RecordedSurface>());
        surface = Engine().surfaces.back().get();
    }
    else
        ++surface->updates;
    surface->color = color;
    surface->texture = texture;
    surface->renderbuffer = renderbuffer;
    surface->width = width;
    surface->height = height;
    surface->format = format;
    surface->samples = samples;
    surface->backBuffer = backBuffer;
    return reinterpret_cast<RenderSurfaceBase*>(surface);
}

void RunFrame()
{
    ++Engine().playerLoops;
    // With no default colour surface nothing is drawn, but the frame still counts and is still
    // presented.
    if (RecordedSurface* color = Engine().defaultColor)
    {
        BindSurfaceFramebuffer(color);
        glViewport(0, 0, color->width, color->height);
        // glClear obeys the scissor rectangle, so one left on by the shell would limit the clear
        // to a part of the surface.
        glDisable(GL_SCISSOR_TEST);
        const float* c = Engine().clearColor;
        glClearColor(c[0], c[1], c[2], c[3]);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    QuarnFrameStats stats = {};
    PresentContext_QuarnCallback(&stats);
}
} // namespace

int RecordingEngine::Count(const std::string& prefix) const
{
    int n = 0;
    // The comparison adds 1 for a match at the start of the call. "Pause(" counts both "Pause(0)"
    // and "Pause(1)", while "PlayerLoop" does not count "ForcedPlayerLoop". An empty prefix counts
    // all calls.
    for (const std::string& call : calls)
        n += call.compare(0, prefix.size(), prefix) == 0;
    return n;
}

RecordedSurface* RecordingEngine::Surface(const void* handle) const
{
    // Compares addresses without reading through the handle, so a foreign pointer gives null.
    // Surfaces marked as destroyed are still found, as their records stay in the list.
    for (const auto& s : surfaces)
        if (s.get() == handle)
            return s.get();
    return nullptr;
}

RecordingEngine& Engine()
{
    // Created on demand, so the entry points also work in a program that never calls
    // ResetRecordingEngine.
    if (!s_Engine)
        s_Engine = std::make_unique<RecordingEngine>();
    return *s_Engine;
}

void ResetRecordingEngine()
{
    s_Engine = std::make_unique<RecordingEngine>();
    // The program has to be forgotten as well: a new context could get the address of an old one,
    // and EnsureBlitProgram would then take the old name for valid. The Metal engine and the
    // stored accelerations are not reset here.
    s_Blit = BlitProgram();
}

} // namespace QuarnTest

using QuarnTest::Engine;
using QuarnTest::RecordedSurface;

extern "C" {

void QuarnPlayerLoop()
{
    Engine().calls.push_back("PlayerLoop");
    // The call is logged even while paused, but the frame is skipped. The number of "PlayerLoop"
    // entries can therefore be higher than `playerLoops`.
    if (Engine().pauseState != 0)
        return;
    QuarnTest::RunFrame();
}

bool QuarnForcedPlayerLoop()
{
    Engine().calls.push_back("ForcedPlayerLoop");
    // Runs the frame whatever the pause state, unlike QuarnPlayerLoop.
    QuarnTest::RunFrame();
    return true;
}

void QuarnInputProcess()
{
    Engine().calls.push_back("InputProcess");
}

void QuarnPause(int pause)
{
    Engine().calls.push_back(QuarnTest::Text("Pause(%d)", pause));
    // QuarnIsPaused looks for exactly 2, while QuarnPlayerLoop stops for any value but 0. A test
    // that sets 1 directly gets no frames from the loop, yet the engine does not report itself
    // paused.
    Engine().pauseState = pause ? 2 : 0;
}

int QuarnParseCommandLine(int, char**)
{
    Engine().calls.push_back("ParseCommandLine");
    return 1;
}

void QuarnInitApplicationNoGraphics(const char* appFolder)
{
    Engine().calls.push_back(std::string("InitApplicationNoGraphics(") + appFolder + ")");
}

// The device's creation asks the shell for the main screen, then reports graphics ready.
void QuarnInitApplicationGraphics()
{
    Engine().calls.push_back("InitApplicationGraphics");
    int width = 0, height = 0;
    QuarnInitMainScreenRenderingCallback(&width, &height);
    GfxInited_QuarnCallback();
}

void QuarnLoadApplication()
{
    Engine().calls.push_back("LoadApplication");
}

void QuarnCleanup()
{
    Engine().calls.push_back("Cleanup");
}

void QuarnSetPlayerFocus(int focused)
{
    Engine().calls.push_back(QuarnTest::Text("SetPlayerFocus(%d)", focused));
}

// Weak: programs that link the platform layer's movie player use its own.
__attribute__((weak)) void QuarnStopVideoIfPlaying()
{
    Engine().calls.push_back("StopVideoIfPlaying");
}

int QuarnIsRenderingAPISupported(int api)
{
    // A target of -1 accepts every API. Otherwise the target is the highest one accepted: 3 allows
    // 2 and 3 but not 4.
    return Engine().targetIOSGraphics == -1 || Engine().targetIOSGraphics >= api;
}

int QuarnGetSelectedGLESVersion()
{
    return QuarnSelectedRenderingAPI();
}

int QuarnGetTargetFPS()
{
    const int fps = Engine().targetFrameRate;
    // Zero or a negative rate means 30, and rates above 60 are cut to 60. So 0 gives 30, 45 stays
    // 45 and 90 gives 60.
    return fps <= 0 ? 30 : fps > 60 ? 60 : fps;
}

int QuarnIsPaused()
{
    return Engine().pauseState == 2;
}

// Weak: a program that links the OpenGL ES devices gets their own answer.
__attribute__((weak)) int QuarnHasRenderingAPIExtension(const char* name)
{
    // An override wins before GL is asked, so a test can turn an extension on or off, even with no
    // current context.
    auto it = Engine().extensionOverrides.find(name);
    if (it != Engine().extensionOverrides.end())
        return it->second;
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions)
        return 0;
    const size_t length = strlen(name);
    // Looks for a whole word in the space-separated list. A name that is just the beginning of a
    // longer one fails the check on the character after it, and the search goes on from the next
    // character. The character before is read only when the hit is not at the start.
    for (const char* p = strstr(extensions, name); p; p = strstr(p + 1, name))
        if ((p == extensions || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0'))
            return 1;
    return 0;
}

int QuarnUse32bitDisplayBuffer() { return Engine().use32bitDisplayBuffer; }
int QuarnUse24bitDepthBuffer() { return Engine().use24bitDepthBuffer; }
int QuarnUseAnimatedAutorotation() { return Engine().useAnimatedAutorotation; }
int QuarnGetTargetResolution() { return Engine().targetResolution; }

int QuarnGetDesiredMSAASampleCount(int defaultCount)
{
    // A negative quality setting hands the choice to the caller's default. Either value is then
    // limited to 0 to 4, so 8 becomes 4.
    const int count = Engine().qualityMSAA >= 0 ? Engine().qualityMSAA : defaultCount;
    return count < 0 ? 0 : count > 4 ? 4 : count;
}

// The pointer belongs to the engine's string and is good until that string changes or the engine
// is reset.
const char* QuarnGetLaunchScreenXib() { return Engine().launchScreenXib.c_str(); }
// One shared bit is enough, so a mask of several orientations succeeds when at least one of them
// is enabled.
int QuarnIsOrientationEnabled(int mask) { return (Engine().enabledOrientations & mask) != 0; }
int QuarnRequestedScreenOrientation() { return Engine().requestedOrientation; }

// Each side falls back to the view's size on its own. With a view of 640 by 960 and a request of
// 320 by 0 the answer is 320 by 960.
void QuarnGetRenderingResolution(int* width, int* height)
{
    *width = Engine().requestedWidth > 0 ? int(Engine().requestedWidth) : int(Engine().viewWidth);
    *height = Engine().requestedHeight > 0 ? int(Engine().requestedHeight) : int(Engine().viewHeight);
}

void QuarnGetSystemResolution(int* width, int* height)
{
    *width = int(Engine().viewWidth);
    *height = int(Engine().viewHeight);
}

void QuarnRequestRenderingResolution(unsigned width, unsigned height)
{
    printf("Requesting Resolution: %ux%u\n", width, height);
    Engine().calls.push_back(QuarnTest::Text("RequestRenderingResolution(%u, %u)", width, height));
    // The request is just stored, and the next QuarnGetRenderingResolution answers with it.
    // Requesting 0 by 0 goes back to the view's size.
    Engine().requestedWidth = width;
    Engine().requestedHeight = height;
}

void QuarnReportResizeView(unsigned width, unsigned height, int orientation)
{
    Engine().calls.push_back(QuarnTest::Text("ReportResizeView(%u, %u, %d)", width, height, orientation));
    Engine().viewWidth = width;
    Engine().viewHeight = height;
    Engine().viewOrientation = orientation;
}

void QuarnReportBackbufferChange(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    Engine().calls.push_back("ReportBackbufferChange");
    // The handles are looked up rather than cast, so an unknown one becomes null and the next
    // frame draws nothing.
    Engine().defaultColor = Engine().Surface(color);
    Engine().defaultDepth = Engine().Surface(depth);
}

void QuarnFinishRendering()
{
    Engine().calls.push_back("FinishRendering");
}

RenderSurfaceBase* QuarnCreateUpdateExternalColorSurfaceGLES(int api, RenderSurfaceBase* surface, unsigned texture, unsigned renderbuffer, int width,
                                                             int height, int is32bit, int samples, int isBackBuffer)
{
    Engine().calls.push_back(QuarnTest::Text("CreateUpdateExternalColorSurfaceGLES(%d, %s, %u, %u, %d, %d, %d, %d, %d)", api, surface ? "surface" : "null",
                                             texture, renderbuffer, width, height, is32bit, samples, isBackBuffer));
    return QuarnTest::CreateOrUpdate(true, surface, texture, renderbuffer, width, height, is32bit, samples, isBackBuffer);
}

RenderSurfaceBase* QuarnCreateUpdateExternalDepthSurfaceGLES(int api, RenderSurfaceBase* surface, unsigned texture, unsigned renderbuffer, int width,
                                                             int height, int is24bit, int samples, int isBackBuffer)
{
    Engine().calls.push_back(QuarnTest::Text("CreateUpdateExternalDepthSurfaceGLES(%d, %s, %u, %u, %d, %d, %d, %d, %d)", api, surface ? "surface" : "null",
                                             texture, renderbuffer, width, height, is24bit, samples, isBackBuffer));
    return QuarnTest::CreateOrUpdate(false, surface, texture, renderbuffer, width, height, is24bit, samples, isBackBuffer);
}

void QuarnDestroyExternalColorSurfaceGLES(int, RenderSurfaceBase* surface)
{
    Engine().calls.push_back("DestroyExternalColorSurfaceGLES");
    // The record is marked and not freed, so a test can still inspect it and later lookups of the
    // handle stay valid.
    if (RecordedSurface* s = Engine().Surface(surface))
        s->destroyed = true;
}

void QuarnDestroyExternalDepthSurfaceGLES(int, RenderSurfaceBase* surface)
{
    Engine().calls.push_back("DestroyExternalDepthSurfaceGLES");
    if (RecordedSurface* s = Engine().Surface(surface))
        s->destroyed = true;
}

void QuarnRegisterFBO(int api, RenderSurfaceBase* color, RenderSurfaceBase* depth, unsigned framebuffer)
{
    Engine().calls.push_back(QuarnTest::Text("RegisterFBO(%d, %u)", api, framebuffer));
    // Both surfaces get the same framebuffer name. Frames and blits bind the one stored in the
    // colour surface, so this has to happen before they can draw into it.
    if (RecordedSurface* s = Engine().Surface(color))
        s->framebuffer = framebuffer;
    if (RecordedSurface* s = Engine().Surface(depth))
        s->framebuffer = framebuffer;
}

void QuarnSetDefaultFBO(int api, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    Engine().calls.push_back(QuarnTest::Text("SetDefaultFBO(%d)", api));
    Engine().defaultColor = Engine().Surface(color);
    Engine().defaultDepth = Engine().Surface(depth);
}

// Draws the texture over the whole destination as one quad, into the framebuffer of the default
// colour surface. The source size is only logged, since the texture coordinates always span the
// full texture.
void QuarnBlitToSystemFB(unsigned texture, int srcWidth, int srcHeight, unsigned dstWidth, unsigned dstHeight)
{
    Engine().calls.push_back(QuarnTest::Text("BlitToSystemFB(%u, %d, %d, %u, %u)", texture, srcWidth, srcHeight, dstWidth, dstHeight));
    ++Engine().blits;
    QuarnTest::EnsureBlitProgram();
    QuarnTest::BindSurfaceFramebuffer(Engine().defaultColor);
    glViewport(0, 0, GLsizei(dstWidth), GLsizei(dstHeight));
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    // Four corners in strip order, making two triangles that cover clip space from -1 to 1.
    static const float quad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // The corners are in client memory. With a buffer still bound, GL would take the pointer
    // passed to glVertexAttribPointer as an offset into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(QuarnTest::s_Blit.program);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    // A sampler uniform holds the number of a texture unit, not a texture name; 0 matches
    // GL_TEXTURE0 above.
    glUniform1i(QuarnTest::s_Blit.texture, 0);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, quad);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    glDisableVertexAttribArray(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Depth writes must be on again because glClear obeys the depth mask. Left off, the depth
    // clear of the next frame would have no effect.
    glDepthMask(GL_TRUE);
}

void QuarnUpdateDisplayList()
{
    Engine().calls.push_back("UpdateDisplayList");
    // Built anew on each call, so screens that are gone or no longer available drop out. The order
    // is that of UIScreen::Screens().
    Engine().displayList.clear();
    for (UIScreen* screen : UIScreen::Screens())
        if (QuarnDisplayManager_DisplayAvailable(screen))
            Engine().displayList.push_back(screen);
}

void QuarnDisableRenderBuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    Engine().calls.push_back(QuarnTest::Text("DisableRenderBuffers(%s, %s)", color ? "color" : "null", depth ? "depth" : "null"));
}

void QuarnCaptureScreenshot()
{
    Engine().calls.push_back("CaptureScreenshot");
    // Taking the screenshot uses up the request, so a shell that asks once per frame captures
    // once. Asking alone does not clear it.
    Engine().screenshotRequested = false;
}

int QuarnIsCaptureScreenshotRequested()
{
    return Engine().screenshotRequested;
}

void QuarnSendTouchesBegin(const UITouchSet*, const UIEvent*) { Engine().calls.push_back("SendTouchesBegin"); }
void QuarnSendTouchesEnded(const UITouchSet*, const UIEvent*) { Engine().calls.push_back("SendTouchesEnded"); }
void QuarnSendTouchesCancelled(const UITouchSet*, const UIEvent*) { Engine().calls.push_back("SendTouchesCancelled"); }
void QuarnSendTouchesMoved(const UITouchSet*, const UIEvent*) { Engine().calls.push_back("SendTouchesMoved"); }
}

namespace
{
// Gives the download and upload callbacks one common record. What `a` and `b` hold depends on the
// kind: status and expected length for "response", bytes so far and expected total for "data" and
// "sent", and 0 where a kind has no number.
void ReportWWW(const char* kind, void* udata, long long a, long long b, const char* text)
{
    QuarnTest::WWWReport report;
    report.kind = kind;
    report.udata = udata;
    report.a = a;
    report.b = b;
    // Tells a null text from an empty one, as both are stored as an empty string.
    report.hasText = text != nullptr;
    report.text = text ? text : "";
    report.thread = std::this_thread::get_id();
    Engine().www.push_back(std::move(report));
}
} // namespace

extern "C" {
void QuarnReportWWWReceivedResponse(void* udata, int status, unsigned long expectedLength, const char* responseHeader)
{
    ReportWWW("response", udata, status, (long long)expectedLength, responseHeader);
}
void QuarnReportWWWReceivedData(void* udata, unsigned long totalRead, unsigned long expectedTotal)
{
    ReportWWW("data", udata, (long long)totalRead, (long long)expectedTotal, nullptr);
}
void QuarnReportWWWSentData(void* udata, unsigned long totalWritten, unsigned long expectedTotal)
{
    ReportWWW("sent", udata, (long long)totalWritten, (long long)expectedTotal, nullptr);
}
void QuarnReportWWWFailedWithError(void* udata, const char* error)
{
    ReportWWW("failed", udata, 0, 0, error);
}
void QuarnReportWWWFinishedLoadingData(void* udata)
{
    ReportWWW("finished", udata, 0, 0, nullptr);
}
void QuarnReportWWWStatusError(void* udata, int status, const char* statusText)
{
    ReportWWW("status", udata, status, 0, statusText);
}
}

namespace
{
// Accelerations live outside the engine under their own lock, so they can be delivered on one
// thread and taken on another. ResetRecordingEngine leaves them in place; TakeAccelerations
// empties them.
std::mutex s_AccelerationLock;
std::vector<QuarnTest::RecordedAcceleration> s_Accelerations;

void Input(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Input(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    Engine().input.push_back(buffer);
}
} // namespace

std::vector<QuarnTest::RecordedAcceleration> QuarnTest::TakeAccelerations()
{
    std::lock_guard<std::mutex> lock(s_AccelerationLock);
    std::vector<RecordedAcceleration> out;
    // The swap hands over the samples and empties the shared list in one step under the lock, so
    // none is lost or returned twice.
    out.swap(s_Accelerations);
    return out;
}

extern "C" {
void QuarnDidAccelerate(float x, float y, float z, double timestamp)
{
    std::lock_guard<std::mutex> lock(s_AccelerationLock);
    s_Accelerations.push_back({x, y, z, timestamp, std::this_thread::get_id()});
}
void QuarnSensorsSetGyroRotationRate(int index, float x, float y, float z) { Input("Rate%d(%g, %g, %g)", index, x, y, z); }
void QuarnSensorsSetGyroRotationRateUnbiased(int index, float x, float y, float z) { Input("Unbiased%d(%g, %g, %g)", index, x, y, z); }
void QuarnSensorsSetUserAcceleration(int index, float x, float y, float z) { Input("User%d(%g, %g, %g)", index, x, y, z); }
void QuarnSensorsSetGravity(int index, float x, float y, float z) { Input("Gravity%d(%g, %g, %g)", index, x, y, z); }
// Seven significant digits, about what a float holds, instead of the six that %g gives the other
// sensors.
void QuarnSensorsSetAttitude(int index, float x, float y, float z, float w) { Input("Attitude%d(%.7g, %.7g, %.7g, %.7g)", index, x, y, z, w); }
void QuarnSetJoystickPosition(int joystick, int axis, float value) { Input("Axis(%d, %d, %g)", joystick, axis, value); }
int QuarnStringToKey(const char* name)
{
    Engine().keyNames.push_back(name);
    // A key's number is its place in the list of names. Asking for the same name twice gives two
    // numbers, for example 0 and 1, and both lead back to that name in QuarnSetKeyState.
    return int(Engine().keyNames.size()) - 1;
}
void QuarnSetKeyState(int key, int pressed)
{
    // A number that QuarnStringToKey did not give out is logged as "?" instead of reading outside
    // the list.
    const char* name = key >= 0 && key < int(Engine().keyNames.size()) ? Engine().keyNames[size_t(key)].c_str() : "?";
    Input("Key(%s, %d)", name, pressed);
}
int QuarnGetAccelerometerFrequency() { return Engine().accelerometerFrequency; }
// Weak: a program that also links the engine's platform information gets the engine's own.
__attribute__((weak)) void QuarnSetLastLocation(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy, float verticalAccuracy)
{
    Input("Location(%.3f, %g, %g, %g, %g, %g)", timestamp, latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy);
}
__attribute__((weak)) void QuarnSetLastHeading(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ, double timestamp)
{
    Input("Heading(%g, %g, %g, %g, %g, %.3f)", magneticHeading, trueHeading, rawX, rawY, rawZ, timestamp);
}
}

extern "C" {
void QuarnSetViewTouchProcessing(UIView*, int policy) { Engine().calls.push_back(QuarnTest::Text("SetViewTouchProcessing(%d)", policy)); }
void QuarnDropViewTouchProcessing(UIView*) { Engine().calls.push_back("DropViewTouchProcessing"); }
void QuarnADBannerViewWasLoaded() { Engine().calls.push_back("ADBannerViewWasLoaded"); }
void QuarnADBannerViewWasClicked() { Engine().calls.push_back("ADBannerViewWasClicked"); }
void QuarnADInterstitialADWasLoaded() { Engine().calls.push_back("ADInterstitialADWasLoaded"); }
// Weak: programs that link the platform layer's notification entry points use those.
__attribute__((weak)) void QuarnSendLocalNotification(const UILocalNotification* notification)
{
    Engine().calls.push_back("SendLocalNotification(" + (notification ? notification->alertBody : std::string("null")) + ")");
}
__attribute__((weak)) void QuarnSendRemoteNotification(const NSDictionary* payload)
{
    // The count is -1 for a null payload, which keeps it apart from an empty one, logged as 0.
    Engine().calls.push_back(QuarnTest::Text("SendRemoteNotification(%d)", payload ? int(payload->dictionary.size()) : -1));
}
__attribute__((weak)) void QuarnSendDeviceToken(const NSData* token)
{
    Engine().calls.push_back(QuarnTest::Text("SendDeviceToken(%d)", token ? int(token->bytes.size()) : -1));
}
__attribute__((weak)) void QuarnSendRemoteNotificationError(const NSError* error)
{
    // A null error and an error without a description both leave the brackets empty.
    Engine().calls.push_back("SendRemoteNotificationError(" +
                             (error && error->localizedDescription ? *error->localizedDescription : std::string()) + ")");
}
}

// ---- Metal ----

namespace QuarnTest
{
namespace
{
// Not owned: the test keeps the engine alive while it is set here, and sets null before destroying
// it.
RecordingMetalEngine* s_Metal = nullptr;
} // namespace

RenderSurfaceBase* RecordingMetalEngine::Update(RenderSurfaceBase* existing, const std::string& kind, MTLTexture* texture,
                                                MTLTexture* second, const QuarnSurfaceDescMTL* desc)
{
    // The handle is cast without a lookup, so it must be null or come from an engine whose records
    // still exist. An existing record is overwritten in place, its kind included, and keeps its
    // address.
    RecordedMetalSurface* surface = reinterpret_cast<RecordedMetalSurface*>(existing);
    if (surface == nullptr)
    {
        surfaces.push_back(std::make_unique<RecordedMetalSurface>());
        surface = surfaces.back().get();
    }
    surface->kind = kind;
    surface->texture = texture;
    surface->second = second;
    surface->desc = *desc;
    // A colour surface of 640 by 960 with one sample is logged as "color 640x960x1".
    calls.push_back(kind + " " + std::to_string(desc->width) + "x" + std::to_string(desc->height) + "x" + std::to_string(desc->samples));
    return reinterpret_cast<RenderSurfaceBase*>(surface);
}

void SetRecordingMetalEngine(RecordingMetalEngine* engine)
{
    s_Metal = engine;
}

RecordedMetalSurface* RecordedMetal(RenderSurfaceBase* surface)
{
    return reinterpret_cast<RecordedMetalSurface*>(surface);
}
} // namespace QuarnTest

namespace
{
using QuarnTest::RecordedMetal;
using QuarnTest::s_Metal;

std::string KindOf(RenderSurfaceBase* surface)
{
    // Reads through the handle, so a surface named in a call must still have its record. Null is
    // allowed and logged as "null".
    return surface != nullptr ? RecordedMetal(surface)->kind : std::string("null");
}
} // namespace

extern "C" {
RenderSurfaceBase* QuarnCreateExternalColorSurfaceMTL(RenderSurfaceBase* surface, MTLTexture* texture, MTLTexture* secondTexture,
                                                      const QuarnSurfaceDescMTL* desc)
{
    // With no Metal engine set the shell gets a null surface and nothing is recorded.
    return s_Metal != nullptr ? s_Metal->Update(surface, "color", texture, secondTexture, desc) : nullptr;
}
RenderSurfaceBase* QuarnCreateExternalDepthSurfaceMTL(RenderSurfaceBase* surface, MTLTexture* texture, MTLTexture* secondTexture,
                                                      const QuarnSurfaceDescMTL* desc)
{
    return s_Metal != nullptr ? s_Metal->Update(surface, "depth", texture, secondTexture, desc) : nullptr;
}
RenderSurfaceBase* QuarnCreateDummySurfaceMTL(RenderSurfaceBase* surface, int isColor, const QuarnSurfaceDescMTL* desc)
{
    return s_Metal != nullptr ? s_Metal->Update(surface, isColor ? "dummy color" : "dummy depth", nullptr, nullptr, desc) : nullptr;
}
void QuarnDestroyExternalSurfaceMTL(RenderSurfaceBase* surface)
{
    if (s_Metal != nullptr)
        s_Metal->calls.push_back("destroy " + KindOf(surface));
}
void QuarnStartMetalFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t frameNumber)
{
    if (s_Metal != nullptr)
        s_Metal->calls.push_back("start frame " + std::to_string(frameNumber) + " " + KindOf(color) + " " + KindOf(depth));
}
MTLCommandBuffer* QuarnPrepareEndMetalFrame()
{
    if (s_Metal == nullptr)
        return nullptr;
    s_Metal->calls.push_back("prepare end frame");
    // Handed over as the engine hands it: a reference for the shell.
    MTLRetain(s_Metal->frameBuffer);
    return s_Metal->frameBuffer;
}
MTLCommandBuffer* QuarnGetCommandBufferMetal()
{
    // No reference is added here, unlike in QuarnPrepareEndMetalFrame, so the caller must not
    // release this buffer.
    return s_Metal != nullptr ? s_Metal->frameBuffer : nullptr;
}
void QuarnFinishedMetalFrame(uint32_t frameNumber)
{
    if (s_Metal == nullptr)
        return;
    // Metal may run completion handlers on a thread of its own, so the report is stored under a
    // lock and kept out of the unlocked `calls` list. The two lists grow together: entry i of one
    // belongs to entry i of the other.
    std::lock_guard<std::mutex> lock(s_Metal->finishedLock);
    s_Metal->finishedFrames.push_back(frameNumber);
    s_Metal->finishedThreads.push_back(std::this_thread::get_id());
}
void QuarnSetAsDefaultFBOMetal(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (s_Metal != nullptr)
        s_Metal->calls.push_back("default " + KindOf(color) + " " + KindOf(depth));
}
void QuarnSetFBOMetal(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (s_Metal != nullptr)
        s_Metal->calls.push_back("bind " + KindOf(color) + " " + KindOf(depth));
}
void QuarnBlitToSystemFBOMetal(MTLTexture* texture, int srcWidth, int srcHeight, unsigned dstWidth, unsigned dstHeight)
{
    // The texture is named by its label and must not be null. The sizes are logged but nothing is
    // drawn.
    if (s_Metal != nullptr)
        s_Metal->calls.push_back("blit " + texture->label + " " + std::to_string(srcWidth) + "x" + std::to_string(srcHeight) + " to " +
                                 std::to_string(dstWidth) + "x" + std::to_string(dstHeight));
}
}
