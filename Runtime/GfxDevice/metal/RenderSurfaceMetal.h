#pragma once
// The Metal device's render surfaces and the bound attachments: one Metal texture per surface plus
// the resolve texture of a multisampled colour surface or the stencil texture of a depth surface.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"

class MTLTexture;

enum
{
    kMetalSurfaceMipmap = 0x2,
    kMetalSurfaceSRGB = 0x4,
    kMetalSurfaceDummy = 0x40, // dummy: no texture
    kMetalSurfaceAutoGenMips = 0x80,
};

struct RenderSurfaceMetal : RenderSurfaceBase
{
    uint8_t loadState = 0;    // 2: previous contents need not be loaded
    uint8_t storeDiscard = 0; // 1: contents need not be stored
    MTLTexture* texture = nullptr;
    MTLTexture* secondTexture = nullptr; // colour: resolve texture; depth: stencil texture
};

// Width, height, sample count, back-buffer flag.
struct RenderSurfaceDescMetal
{
    int width = 0, height = 0, samples = 1;
    bool backBuffer = false;
};

struct FramebufferAttachmentsMetal
{
    static constexpr int kMaxColors = 4;
    RenderSurfaceMetal* color[kMaxColors] = {};
    RenderSurfaceMetal* depth = nullptr;
    int colorCount = 0;
    int mipLevel = 0;
    int face = 0;
    bool operator==(const FramebufferAttachmentsMetal& other) const = default;
};

struct FBOSetupMetal
{
    int viewport[4] = {};
    int scissor[4] = {};
};

enum FBOStateMetal
{
    kFBOBound = 0,
    kFBOPassOpen = 1,
    kFBOPassFinished = 2,
};

namespace metal
{
extern FramebufferAttachmentsMetal g_QuarnFBO;
extern FBOSetupMetal g_QuarnFBOSetup;
extern int g_QuarnFBOState;
// Clears that came after a draw and were drawn as quads.
extern int g_ClearQuadRequests;

RenderSurfaceMetal* CreateUpdateRenderSurface(RenderSurfaceMetal* surface, bool isColor, TextureDimension dimension,
                                              TextureID texture, uint32_t flags, const RenderSurfaceDescMetal& desc);
RenderSurfaceMetal* CreateDummySurface(bool isColor, const RenderSurfaceDescMetal& desc);
bool IsDummySurface(const RenderSurfaceBase* surface);
RenderSurfaceMetal* CreateColorRenderSurfaceFull(int format, TextureID texture, TextureDimension dimension,
                                                 uint32_t flags, const RenderSurfaceDescMetal& desc);
RenderSurfaceMetal* CreateDepthRenderSurfaceFull(int depthFormat, TextureID texture, TextureDimension dimension,
                                                 uint32_t flags, const RenderSurfaceDescMetal& desc);
void DestroyRenderSurface(RenderSurfaceMetal* surface);
void DeallocRenderSurface(RenderSurfaceMetal* surface);

void SetRenderTarget(const FramebufferAttachmentsMetal& attachments);
void FinishCurrentRenderTarget();
void PrepareRenderTargetIfNeeded();
void ClearRenderTarget(uint32_t flags, const float* color, float depth, int stencil);
void SetActiveViewport(const int* rect);
void SetActiveScissor(const int* rect);
void DisableScissor();
// Releases what the render-target state holds and returns it to "nothing bound".
void ResetRenderTargetState();
} // namespace metal
