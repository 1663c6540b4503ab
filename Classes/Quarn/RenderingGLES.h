#pragma once
// The OpenGL ES side of the display surfaces: the on-screen buffer backing the view's layer,
// the off-screen target and multisample buffer, the depth buffer, the engine render surfaces
// that wrap them, the end of frame and the present; the current-context guard and the small
// EAGL helpers.

#include <memory>
#include "Classes/Quarn/DisplaySurface.h"

class EAGLContext;
class CAEAGLLayer;

// Capability flags, false until InitRenderingGLES.
extern bool supportsDiscard;
extern bool supportsMSAA;
extern bool supportsPackedStencil;

void InitRenderingGLES();

void CreateSystemRenderingSurfaceGLES(QuarnDisplaySurfaceGLES* surface);
void DestroySystemRenderingSurfaceGLES(QuarnDisplaySurfaceGLES* surface);
void CreateRenderingSurfaceGLES(QuarnDisplaySurfaceGLES* surface);
void DestroyRenderingSurfaceGLES(QuarnDisplaySurfaceGLES* surface);
void CreateSharedDepthbufferGLES(QuarnDisplaySurfaceGLES* surface);
void DestroySharedDepthbufferGLES(QuarnDisplaySurfaceGLES* surface);
void CreateQuarnRenderBuffersGLES(QuarnDisplaySurfaceGLES* surface);
void DestroyQuarnRenderBuffersGLES(QuarnDisplaySurfaceGLES* surface);
void PreparePresentGLES(QuarnDisplaySurfaceGLES* surface);
// Takes the screenshots asked for from the frame last presented, between frames (the player is
// paused and draws none).
void CaptureShownFrameGLES(QuarnDisplaySurfaceGLES* surface);
void PresentGLES(QuarnDisplaySurfaceGLES* surface);
void PrepareRenderingGLES(QuarnDisplaySurfaceGLES* surface);
void TeardownRenderingGLES(QuarnDisplaySurfaceGLES* surface);
void PrepareFrameRenderingGLES();
void TeardownFrameRenderingGLES();

// How many framebuffer discards (or invalidations) the shell has asked for (diagnostics).
int GLESDiscardRequestCount();

// Prints "OpenGLES error 0x%04X in %s:%i\n" on standard output when GL reports an error.
void CheckGLESError(const char* file, int line);
#define GLESCHK(expr)                          \
    do                                         \
    {                                          \
        expr;                                  \
        CheckGLESError(__FILE__, __LINE__);    \
    } while (0)

bool AllocateRenderBufferStorageFromEAGLLayer(EAGLContext* context, CAEAGLLayer* layer);
void DeallocateRenderBufferStorageFromEAGLLayer(EAGLContext* context);
// A new context of the same API in the same share group.
std::shared_ptr<EAGLContext> CreateContext(EAGLContext* shareContext);
extern "C" void QuarnMakeCurrentContextEAGL(EAGLContext* context);

// Makes a context current for its scope and restores the one that was current before.
class EAGLContextSetCurrentAutoRestore
{
public:
    explicit EAGLContextSetCurrentAutoRestore(EAGLContext* context);
    ~EAGLContextSetCurrentAutoRestore();
    EAGLContextSetCurrentAutoRestore(const EAGLContextSetCurrentAutoRestore&) = delete;
    EAGLContextSetCurrentAutoRestore& operator=(const EAGLContextSetCurrentAutoRestore&) = delete;

private:
    EAGLContext* m_Old;
    EAGLContext* m_New;
};
