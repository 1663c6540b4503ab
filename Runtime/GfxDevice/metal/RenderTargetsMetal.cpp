/*
 * Records which surfaces are bound and turns that record into Metal render passes as late as
 * possible. SetRenderTarget only stores the attachments; the first clear or
 * PrepareRenderTargetIfNeeded then opens the pass through SetupMetalFBO, so that a clear can
 * become the pass's load action. g_QuarnFBOState moves from bound to open to finished, and decides
 * whether viewport, scissor and clear calls reach the encoder at once or wait. The surfaces own
 * their Metal textures, while the bound record holds plain pointers that must be cleared before a
 * surface is deleted.
 */
#include <algorithm>
#include <cstring>
#include <new>

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/GfxDevice/metal/TexturesMetal.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/TextureFormat.h"

namespace
{
// The depth attachment when the engine binds none.
RenderSurfaceMetal s_DummyDepth;

// Width of the first colour surface at a mip level, by halving once per level: 1024 at mip 2 gives
// 256. Without a colour surface it is 0.
int ColorWidth(int mip)
{
    const RenderSurfaceMetal* color = metal::g_QuarnFBO.color[0];
    return color != nullptr ? color->width >> mip : 0;
}

int ColorHeight(int mip)
{
    const RenderSurfaceMetal* color = metal::g_QuarnFBO.color[0];
    return color != nullptr ? color->height >> mip : 0;
}

// Sends the stored rectangle with the full 0 to 1 depth range. A missing encoder is no error,
// because the rectangle stays in g_QuarnFBOSetup and SetupMetalFBO sends it again for the next
// pass.
void UpdateViewport()
{
    if (metal::g_CurrentEncoder == nullptr)
        return;
    const int* v = metal::g_QuarnFBOSetup.viewport;
    metal::g_CurrentEncoder->SetViewport(MTLViewport{double(v[0]), double(v[1]), double(v[2]), double(v[3]), 0.0, 1.0});
}

void SendScissor()
{
    if (metal::g_CurrentEncoder == nullptr)
        return;
    const int* s = metal::g_QuarnFBOSetup.scissor;
    // Metal takes unsigned values here. Without the clamp an x of -5 would wrap round to
    // 4294967291.
    metal::g_CurrentEncoder->SetScissorRect(MTLScissorRect{uint32_t(std::max(0, s[0])), uint32_t(std::max(0, s[1])),
                                                           uint32_t(std::max(0, s[2])), uint32_t(std::max(0, s[3]))});
}

// A clear wins over loadState, since clearing makes the old contents irrelevant. Otherwise 2 skips
// the load and other values keep what the texture holds.
MTLLoadAction LoadAction(bool clear, uint8_t loadState)
{
    if (clear)
        return MTLLoadActionClear;
    return loadState == 2 ? MTLLoadActionDontCare : MTLLoadActionLoad;
}

// Opens a pass on the recorded attachments. Their load and store choices are fixed at this point,
// so hints set on a surface later affect the next pass only.
void SetupMetalFBO(uint32_t flags, const float* color, float depth, int stencil)
{
    FramebufferAttachmentsMetal& fbo = metal::g_QuarnFBO;
    MTLRenderPassDescriptor pass;
    for (int i = 0; i < fbo.colorCount; ++i)
    {
        RenderSurfaceMetal* surface = fbo.color[i];
        // An empty slot or a dummy surface leaves its attachment unset, and the later slots keep
        // their own index.
        if (surface == nullptr || surface->texture == nullptr)
            continue;
        MTLRenderPassAttachmentDescriptor& a = pass.colorAttachments[i];
        a.texture = surface->texture;
        a.slice = uint32_t(fbo.face);
        a.level = uint32_t(fbo.mipLevel);
        for (int c = 0; c < 4; ++c)
            a.clearColor[c] = color[c];
        // Bit 0 of flags clears colour, bit 1 depth and bit 2 stencil. With flags = 3 colour and
        // depth are cleared, while stencil is loaded or ignored according to loadState.
        a.loadAction = LoadAction(flags & 1, surface->loadState);
        a.storeAction = surface->storeDiscard == 1 ? MTLStoreActionDontCare : MTLStoreActionStore;
        // A multisampled surface always resolves, even when its samples need not be kept.
        if (surface->samples > 1 && surface->secondTexture != nullptr)
        {
            a.storeAction = MTLStoreActionMultisampleResolve;
            a.resolveTexture = surface->secondTexture;
        }
        // The hints hold for one pass. Left set, they would make a later pass on this surface drop
        // contents that it needs.
        surface->loadState = 0;
        surface->storeDiscard = 0;
    }
    RenderSurfaceMetal* depthSurface = fbo.depth != nullptr ? fbo.depth : &s_DummyDepth;
    // Multisampled depth is not kept after the pass: a depth surface has no resolve texture, its
    // second texture being the stencil. Depth and stencil share this choice.
    const MTLStoreAction depthStore = depthSurface->storeDiscard == 1 || depthSurface->samples > 1
                                          ? MTLStoreActionDontCare
                                          : MTLStoreActionStore;
    if (depthSurface->texture != nullptr)
    {
        MTLRenderPassAttachmentDescriptor& a = pass.depthAttachment;
        a.texture = depthSurface->texture;
        a.slice = uint32_t(fbo.face);
        a.clearDepth = depth;
        a.loadAction = LoadAction(flags & 2, depthSurface->loadState);
        a.storeAction = depthStore;
    }
    if (depthSurface->secondTexture != nullptr)
    {
        MTLRenderPassAttachmentDescriptor& a = pass.stencilAttachment;
        a.texture = depthSurface->secondTexture;
        a.slice = uint32_t(fbo.face);
        a.clearStencil = uint32_t(stencil);
        a.loadAction = LoadAction(flags & 4, depthSurface->loadState);
        a.storeAction = depthStore;
    }
    // Reset only after both attachments have read loadState; doing it in the depth branch would
    // make the stencil load regardless of the hint.
    depthSurface->loadState = 0;
    depthSurface->storeDiscard = 0;
    metal::g_CurrentEncoder =
        metal::g_CurrentCommandBuffer != nullptr ? metal::g_CurrentCommandBuffer->RenderCommandEncoder(pass) : nullptr;
    metal::g_QuarnFBOState = kFBOPassOpen;
    // A new encoder knows nothing of rectangles set earlier, so the stored ones are sent as soon
    // as the pass opens.
    UpdateViewport();
    SendScissor();
}

RenderSurfaceMetal* AllocSurface()
{
    return new RenderSurfaceMetal();
}

// Takes the descriptor by value, so callers may go on changing theirs for a second texture.
MTLTexture* NewTexture(MTLTextureDescriptor descriptor)
{
    return metal::g_Device != nullptr ? metal::g_Device->NewTexture(descriptor) : nullptr;
}

// Creates the main texture from fields that CreateUpdateRenderSurface has already filled in. The
// descriptor is returned so that the resolve or stencil texture can be made from it with only the
// differing fields changed.
MTLTextureDescriptor InitRenderSurfaceMetal(RenderSurfaceMetal& surface, TextureDimension dimension, uint32_t format)
{
    MTLTextureDescriptor descriptor;
    // Cube comes first, so the sample count selects the type only for surfaces that are not cubes.
    descriptor.textureType = dimension == kTexDimCube ? MTLTextureTypeCube
                             : surface.samples < 2    ? MTLTextureType2D
                                                      : MTLTextureType2DMultisample;
    descriptor.width = uint32_t(surface.width);
    descriptor.height = uint32_t(surface.height);
    descriptor.pixelFormat = MTLPixelFormat(format);
    descriptor.mipmapLevelCount =
        (surface.flags & kMetalSurfaceMipmap) ? uint32_t(CalculateMipMapCount3D(surface.width, surface.height, 1)) : 1;
    descriptor.sampleCount = uint32_t(std::min(surface.samples, 4));
    surface.texture = NewTexture(descriptor);
    // Registered under the engine's texture ID so the surface can be found as a texture. Surfaces
    // without an ID, or a failed allocation, are not registered.
    if (surface.texture != nullptr && surface.textureID.m_ID != 0 && GetGfxDeviceMetal() != nullptr)
        GetGfxDeviceMetal()->GetTextures().AddCreatedTexture(surface.textureID, surface.texture, false);
    return descriptor;
}
} // namespace

namespace metal
{
FramebufferAttachmentsMetal g_QuarnFBO;
FBOSetupMetal g_QuarnFBOSetup;
int g_QuarnFBOState = kFBOBound;
int g_ClearQuadRequests = 0;

// A dummy keeps a size but has no texture or ID. It fills a slot in the engine's records without
// adding an attachment to the pass.
RenderSurfaceMetal* CreateDummySurface(bool isColor, const RenderSurfaceDescMetal& desc)
{
    return CreateUpdateRenderSurface(AllocSurface(), isColor, kTexDim2D, TextureID(), kMetalSurfaceDummy, desc);
}

bool IsDummySurface(const RenderSurfaceBase* surface)
{
    return surface != nullptr && (surface->flags & kMetalSurfaceDummy) != 0;
}

// Fills in the description only and creates no Metal texture. A null surface means a new one is
// allocated, which the caller then owns.
RenderSurfaceMetal* CreateUpdateRenderSurface(RenderSurfaceMetal* surface, bool isColor, TextureDimension,
                                              TextureID texture, uint32_t flags, const RenderSurfaceDescMetal& desc)
{
    const bool dummy = (flags & kMetalSurfaceDummy) != 0;
    if (surface == nullptr)
        surface = AllocSurface();
    // The base is zeroed; the textures of an existing surface stay.
    static_cast<RenderSurfaceBase&>(*surface) = RenderSurfaceBase();
    // Sample counts are held between 1 and 4: a request for 8 becomes 4 and 0 becomes 1. A dummy
    // is never multisampled.
    surface->samples = dummy ? 1 : std::clamp(desc.samples, 1, 4);
    surface->colorSurface = isColor;
    surface->width = desc.width;
    surface->height = desc.height;
    // A dummy drops the caller's other flags, so mip generation is not tried on a surface without
    // a texture.
    surface->flags = dummy ? uint32_t(kMetalSurfaceDummy) : flags;
    surface->backBuffer = desc.backBuffer;
    // With no ID on a dummy, destroying it leaves the device's texture records untouched.
    if (!dummy)
        surface->textureID = texture;
    return surface;
}

// Returns a surface that the caller owns. With more than one sample it gets two textures, the
// multisampled one drawn into and a single-sample one that SetupMetalFBO resolves to.
RenderSurfaceMetal* CreateColorRenderSurfaceFull(int format, TextureID texture, TextureDimension dimension,
                                                 uint32_t flags, const RenderSurfaceDescMetal& desc)
{
    const uint32_t pixelFormat = PixelFormat(format, (flags & kMetalSurfaceSRGB) != 0);
    RenderSurfaceMetal* surface = CreateUpdateRenderSurface(nullptr, true, dimension, texture, flags, desc);
    if (IsDummySurface(surface))
        return surface;
    MTLTextureDescriptor descriptor = InitRenderSurfaceMetal(*surface, dimension, pixelFormat);
    if (surface->samples > 1)
    {
        // A resolve target must have one sample and the plain 2D type; size and pixel format carry
        // over from the multisampled texture.
        descriptor.sampleCount = 1;
        descriptor.textureType = MTLTextureType2D;
        surface->secondTexture = NewTexture(descriptor);
    }
    return surface;
}

RenderSurfaceMetal* CreateDepthRenderSurfaceFull(int depthFormat, TextureID texture, TextureDimension dimension,
                                                 uint32_t flags, const RenderSurfaceDescMetal& desc)
{
    RenderSurfaceMetal* surface = CreateUpdateRenderSurface(nullptr, false, dimension, texture, flags, desc);
    if (IsDummySurface(surface))
        return surface;
    MTLTextureDescriptor descriptor = InitRenderSurfaceMetal(*surface, dimension, DepthPixelFormat(depthFormat));
    // Zero means that the depth format has no separate stencil, and secondTexture stays null.
    // Otherwise the stencil texture copies the depth texture's size and sample count, as
    // attachments of one pass must agree.
    if (const uint32_t stencil = StencilPixelFormat(depthFormat))
    {
        descriptor.pixelFormat = MTLPixelFormat(stencil);
        surface->secondTexture = NewTexture(descriptor);
    }
    return surface;
}

// Frees the surface together with its textures. It does not look at g_QuarnFBO, so the caller must
// first take the surface out of the bound record.
void DestroyRenderSurface(RenderSurfaceMetal* surface)
{
    if (surface == nullptr)
        return;
    // The ID's entries go while the texture is still alive, before the surface gives up its own
    // references.
    if (surface->textureID.m_ID != 0 && GetGfxDeviceMetal() != nullptr)
    {
        GetGfxDeviceMetal()->DeleteTexture(surface->textureID);
        GetGfxDeviceMetal()->GetTextures().RemoveCreatedTexture(surface->textureID);
    }
    MTLRelease(surface->texture);
    MTLRelease(surface->secondTexture);
    DeallocRenderSurface(surface);
}

void DeallocRenderSurface(RenderSurfaceMetal* surface)
{
    delete surface;
}

void SetRenderTarget(const FramebufferAttachmentsMetal& attachments)
{
    // Must come before the record is replaced, since finishing needs the old first colour surface
    // to generate its mips.
    FinishCurrentRenderTarget();
    g_QuarnFBO = attachments;
    g_QuarnFBOState = kFBOBound;
    // ColorWidth and ColorHeight read g_QuarnFBO, so the new attachments have to be in place by
    // now. A 1024 by 512 target at mip 1 gives {0, 0, 512, 256}.
    const int rect[4] = {0, 0, ColorWidth(attachments.mipLevel), ColorHeight(attachments.mipLevel)};
    std::memcpy(g_QuarnFBOSetup.viewport, rect, sizeof(rect));
    std::memcpy(g_QuarnFBOSetup.scissor, rect, sizeof(rect));
}

// Closes the open pass, then builds mips for a colour surface that asks for them. If no pass was
// opened nothing was drawn, and the call returns without touching the record.
void FinishCurrentRenderTarget()
{
    if (g_QuarnFBOState != kFBOPassOpen)
        return;
    if (g_CurrentEncoder != nullptr)
        g_CurrentEncoder->EndEncoding();
    // Cleared before the blit encoder is made, so no later call can send commands to an encoder
    // that has ended.
    g_CurrentEncoder = nullptr;
    RenderSurfaceMetal* color = g_QuarnFBO.color[0];
    if (color != nullptr && color->texture != nullptr && (color->flags & kMetalSurfaceMipmap) &&
        (color->flags & kMetalSurfaceAutoGenMips) && g_CurrentCommandBuffer != nullptr)
    {
        if (MTLBlitCommandEncoder* blit = g_CurrentCommandBuffer->BlitCommandEncoder())
        {
            blit->GenerateMipmaps(color->texture);
            blit->EndEncoding();
        }
    }
    g_QuarnFBOState = kFBOPassFinished;
    // With the first colour gone, PrepareRenderTargetIfNeeded and ClearRenderTarget do nothing
    // until the next bind. It also makes the record differ from a request for the same colour
    // target, so SetRenderTargets does not skip binding it again.
    g_QuarnFBO.color[0] = nullptr;
    g_QuarnFBO.depth = nullptr;
}

void PrepareRenderTargetIfNeeded()
{
    // Nothing to draw into after the pass was finished and before the next target is bound.
    if (g_QuarnFBOState == kFBOPassOpen || g_QuarnFBO.color[0] == nullptr)
        return;
    const float black[4] = {0, 0, 0, 0};
    // Flags of 0 clear nothing; the colour, depth and stencil values only fill the parameters.
    SetupMetalFBO(0, black, 1.0f, 0);
}

// A clear before the first draw costs no draw call, as it becomes the load action of the pass it
// opens. Without a first colour surface it is ignored.
void ClearRenderTarget(uint32_t flags, const float* color, float depth, int stencil)
{
    if (g_QuarnFBO.color[0] == nullptr)
        return;
    if (g_QuarnFBOState == kFBOBound)
        SetupMetalFBO(flags, color, depth, stencil);
    else
    {
        // The pass's load action is past: the clear is drawn.
        ++g_ClearQuadRequests;
        GraphicsHelper::ClearByDrawingQuad(flags, color, depth, stencil);
    }
}

// The rectangle is stored in every state but sent only during an open pass; otherwise
// SetupMetalFBO sends it when the pass opens.
void SetActiveViewport(const int* rect)
{
    std::memcpy(g_QuarnFBOSetup.viewport, rect, sizeof(g_QuarnFBOSetup.viewport));
    if (g_QuarnFBOState == kFBOPassOpen)
        UpdateViewport();
}

void SetActiveScissor(const int* rect)
{
    std::memcpy(g_QuarnFBOSetup.scissor, rect, sizeof(g_QuarnFBOSetup.scissor));
    if (g_QuarnFBOState == kFBOPassOpen)
        SendScissor();
}

// Metal has no switch for the scissor test, so disabling it means a rectangle covering the whole
// bound mip level.
void DisableScissor()
{
    const int rect[4] = {0, 0, ColorWidth(g_QuarnFBO.mipLevel), ColorHeight(g_QuarnFBO.mipLevel)};
    SetActiveScissor(rect);
}

// The encoder is ended first because Metal does not allow one to be dropped while still encoding.
// Surfaces are only forgotten here, not freed, and no mips are generated.
void ResetRenderTargetState()
{
    if (g_CurrentEncoder != nullptr)
        g_CurrentEncoder->EndEncoding();
    g_CurrentEncoder = nullptr;
    g_QuarnFBO = FramebufferAttachmentsMetal();
    g_QuarnFBOSetup = FBOSetupMetal();
    g_QuarnFBOState = kFBOBound;
    g_ClearQuadRequests = 0;
}
} // namespace metal

RenderSurfaceHandle GfxDeviceMetal::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                             int, TextureDimension dim, int format,
                                                             uint32_t createFlags)
{
    const RenderSurfaceDescMetal desc{width, height, samples, false};
    return RenderSurfaceHandle(metal::CreateColorRenderSurfaceFull(format, texture, dim, createFlags, desc));
}

RenderSurfaceHandle GfxDeviceMetal::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                             TextureDimension dim, int depthFormat,
                                                             uint32_t createFlags)
{
    const RenderSurfaceDescMetal desc{width, height, samples, false};
    return RenderSurfaceHandle(metal::CreateDepthRenderSurfaceFull(depthFormat, texture, dim, createFlags, desc));
}

// Back-buffer surfaces are left alone and their handle stays valid. For others the caller's handle
// is reset, so a second call with it does nothing.
void GfxDeviceMetal::DestroyRenderSurface(RenderSurfaceHandle& surface)
{
    if (!surface.IsValid() || surface.object->backBuffer)
        return;
    auto* metalSurface = static_cast<RenderSurfaceMetal*>(surface.object);
    // The record must not keep a surface that is gone.
    FramebufferAttachmentsMetal& fbo = metal::g_QuarnFBO;
    // One surface may sit in several slots, so the loop runs through all of them without stopping
    // at the first match.
    for (RenderSurfaceMetal*& color : fbo.color)
        if (color == metalSurface)
            color = nullptr;
    if (fbo.depth == metalSurface)
        fbo.depth = nullptr;
    metal::DestroyRenderSurface(metalSurface);
    surface.Reset();
}

// Builds a complete record and compares it with the bound one, so binding the same targets, mip
// and face again does not break up the pass.
void GfxDeviceMetal::SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface,
                                      int mipLevel, CubemapFace face)
{
    FramebufferAttachmentsMetal attachments;
    // A count of 6 is cut to the 4 slots the record has; slots past the count stay null.
    attachments.colorCount = std::clamp(count, 0, FramebufferAttachmentsMetal::kMaxColors);
    for (int i = 0; i < attachments.colorCount; ++i)
        attachments.color[i] = static_cast<RenderSurfaceMetal*>(colorSurfaces[i].object);
    attachments.depth = static_cast<RenderSurfaceMetal*>(depthSurface.object);
    attachments.mipLevel = mipLevel;
    // The face becomes the slice index of the attachments, so a negative value falls back to face
    // 0.
    attachments.face = std::clamp(static_cast<int>(face), 0, 5);
    if (attachments == metal::g_QuarnFBO)
        return;
    GetFrameStats().GetStateStats().counters[0] += 1;
    InvalidateState();
    metal::SetRenderTarget(attachments);
}

// Copies no pixels: the destination takes over the source's resolve texture, which the pass has
// already filled. Both surfaces then share that texture, each with its own reference. A source
// without a resolve texture is ignored.
void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    auto* from = static_cast<RenderSurfaceMetal*>(source.object);
    auto* to = static_cast<RenderSurfaceMetal*>(destination.object);
    if (from == nullptr || to == nullptr || from->secondTexture == nullptr)
        return;
    // Retained before the release because the destination may already hold this texture from an
    // earlier resolve; releasing first could free it.
    MTLRetain(from->secondTexture);
    MTLRelease(to->texture);
    to->texture = from->secondTexture;
    // The ID still leads to the texture just replaced, so it is registered again with the new one.
    if (to->textureID.m_ID != 0)
        m_Textures.AddCreatedTexture(to->textureID, to->texture, false);
}

// Takes effect when the next pass opens on this surface, and SetupMetalFBO then resets it. A pass
// already open is not changed.
void GfxDeviceMetal::DiscardContents(RenderSurfaceHandle& surface)
{
    if (surface.IsValid())
        static_cast<RenderSurfaceMetal*>(surface.object)->loadState = 2;
}

// An index outside the 4 slots gives an empty handle, as does a slot with nothing bound.
RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderColorSurface(int index)
{
    if (index < 0 || index >= FramebufferAttachmentsMetal::kMaxColors)
        return RenderSurfaceHandle();
    return RenderSurfaceHandle(metal::g_QuarnFBO.color[index]);
}

RenderSurfaceHandle GfxDeviceMetal::GetActiveRenderDepthSurface()
{
    return RenderSurfaceHandle(metal::g_QuarnFBO.depth);
}

// Reports the full size at mip 0 even when a smaller mip level is bound, and 0 when there is no
// colour target.
int GfxDeviceMetal::GetCurrentTargetWidth() const
{
    return ColorWidth(0);
}

int GfxDeviceMetal::GetCurrentTargetHeight() const
{
    return ColorHeight(0);
}

void GfxDeviceMetal::Clear(uint32_t flags, const float* color, float depth, int stencil)
{
    metal::ClearRenderTarget(flags, color, depth, stencil);
}

// Kept twice: m_Viewport answers GetViewport, while the copy in g_QuarnFBOSetup goes to the
// encoder and is overwritten when a target is bound.
void GfxDeviceMetal::SetViewport(int x, int y, int width, int height)
{
    const int rect[4] = {x, y, width, height};
    std::memcpy(m_Viewport, rect, sizeof(rect));
    metal::SetActiveViewport(rect);
}

void GfxDeviceMetal::GetViewport(int* outPort) const
{
    std::memcpy(outPort, m_Viewport, sizeof(m_Viewport));
}

void GfxDeviceMetal::SetScissorRect(int x, int y, int width, int height)
{
    const int rect[4] = {x, y, width, height};
    std::memcpy(m_ScissorRect, rect, sizeof(rect));
    metal::SetActiveScissor(rect);
}

void GfxDeviceMetal::DisableScissor()
{
    metal::DisableScissor();
}

// Answers from the device's own copy, which metal::SetRenderTarget and metal::DisableScissor do
// not write.
void GfxDeviceMetal::GetScissorRect(int* outScissor) const
{
    std::memcpy(outScissor, m_ScissorRect, sizeof(m_ScissorRect));
}
