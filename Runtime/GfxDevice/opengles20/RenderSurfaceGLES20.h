#pragma once
// Render surfaces of the OpenGL ES 2.0 device: colour and depth storage of render textures and the
// shell's back buffer, one framebuffer object per combination of attachments, and the requested
// target, bound lazily just before something is drawn into it.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

#include <cstdint>

struct RenderSurfaceGLES2 : RenderSurfaceBase
{
    unsigned renderBuffer = 0;
    int format = 0;   // RenderTextureFormat for colour, DepthBufferFormat for depth
    int dimOrStencil = 0; // colour: TextureDimension; depth: packed depth-stencil storage
};
typedef RenderSurfaceGLES2 RenderColorSurfaceGLES2;
typedef RenderSurfaceGLES2 RenderDepthSurfaceGLES2;

enum
{
    kSurfaceCreateMipmap = 0x2,
    kSurfaceCreateSRGB = 0x4,
    kSurfaceCreateShadowmap = 0x8,
    kSurfaceCreateAutoGenMips = 0x80,
};

RenderSurfaceBase* CreateRenderColorSurfaceGLES2(TextureID texture, unsigned externalRenderBuffer, int width,
                                                 int height, TextureDimension dim, uint32_t createFlags, int format,
                                                 int samples);
RenderSurfaceBase* CreateRenderDepthSurfaceGLES2(TextureID texture, unsigned externalRenderBuffer, int width,
                                                 int height, uint32_t createFlags, int depthFormat, int samples);
void DestroyRenderSurfaceGLES2(RenderSurfaceHandle& surface);
// True when the requested target changed.
bool SetRenderTargetGLES2(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel,
                          CubemapFace face);
void DiscardContentsGLES2(RenderSurfaceHandle& surface);
void DiscardDefaultFBODepthIfCurrent();
void SetBackBufferGLES2(bool clear);
void EnsureDefaultFBInitedGLES2();
RenderSurfaceHandle GetActiveRenderColorSurfaceGLES2();
RenderSurfaceHandle GetActiveRenderDepthSurfaceGLES2();
bool IsActiveRenderTargetWithColorGLES2();
bool IsActiveMSAARenderTargetGLES2();
int GetCurrentFBColorFormatGLES20();
int GetColorFormatGLES20(RenderSurfaceBase* surface);
void ResolveColorSurfaceGLES2(RenderSurfaceHandle source, RenderSurfaceHandle destination);
// A multisampled requested target (with an explicit resolve) is resolved into a temporary
// single-sample surface whose framebuffer is left bound; null when there is nothing to resolve.
RenderSurfaceBase* ResolveMSAAForReadback_Setup();
// Rebinds the previous framebuffer and destroys the temporary surface, if one was made.
void ResolveMSAAForReadback_Teardown(int previousFramebuffer, RenderSurfaceBase* resolved);
void GrabIntoRenderTextureGLES2(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                                int height);
void InitBackBufferGLES2(RenderSurfaceBase** outColor, RenderSurfaceBase** outDepth);

// The shell's surfaces: records only, the shell owns the GL objects.
extern "C" RenderSurfaceBase* QuarnCreateUpdateExternalColorSurfaceGLES2(RenderSurfaceBase* surface, unsigned texture,
                                                                        unsigned renderBuffer, int width, int height,
                                                                        bool is32bit, int samples, bool backBuffer);
extern "C" RenderSurfaceBase* QuarnCreateUpdateExternalDepthSurfaceGLES2(RenderSurfaceBase* surface, unsigned texture,
                                                                        unsigned renderBuffer, int width, int height,
                                                                        bool is24bit, int samples, bool backBuffer);
extern "C" void QuarnDestroyExternalColorSurfaceGLES2(RenderSurfaceBase* surface);
extern "C" void QuarnDestroyExternalDepthSurfaceGLES2(RenderSurfaceBase* surface);

namespace gles2
{
void PrepareDrawIntoActiveFBO();
void ClearFBMapping();
void SetActiveFBOViewport(int x, int y, int width, int height);
void SetActiveFBOScissor(int x, int y, int width, int height);
void RegisterExternalFBO(RenderSurfaceBase* color, RenderSurfaceBase* depth, unsigned framebuffer);
void SetAsDefaultFBO(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void SetExternalDefaultFBO(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The framebuffer name of the requested target (creating it when absent); it is left bound.
unsigned GetActiveFBOName();
} // namespace gles2
