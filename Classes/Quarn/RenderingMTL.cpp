/*
 * Creates the Metal textures of a display surface, wraps them for the engine and runs a frame from
 * its drawable to the commit. PrepareRenderingMTL takes the layer's next drawable and connects it
 * to the engine surfaces, PreparePresentMTL blits an off-screen frame into it, PresentMTL queues
 * it on the current command buffer and TeardownFrameRenderingMTL commits that buffer, so the
 * present has to come before the commit. Each texture slot of the surface owns one reference, kept
 * through Replace. The table at the end offers all this to code that knows only the base surface
 * type.
 */
#include "Classes/Quarn/RenderingMTL.h"

#include <atomic>

#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/Quarn/CVTextureCache.h"
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/Quarn/RenderingGLES.h"
#include "Classes/Quarn/SurfaceBackend.h"
#include "Classes/QuarnAppController.h"
#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/Metal/Metal.h"
#include "Platform/UIKit/NSObject.h"

namespace
{
// Number of the latest frame begun; the first is 1. PrepareFrameRenderingMTL advances it and
// TeardownFrameRenderingMTL reads it, so the two must run in pairs for start and finish to carry
// the same number.
std::atomic<uint32_t> s_FrameCounter{0};

// Stores `object` (already owned) in `slot`, releasing what was there.
template<class T> void Replace(T*& slot, T* object)
{
    // Storing null is how the destroy functions give up a reference. They cast the null because T
    // cannot be deduced from a bare nullptr.
    if (slot != object)
        MTLRelease(slot);
    slot = object;
}

QuarnSurfaceDescMTL SystemDesc(const QuarnDisplaySurfaceMTL* surface)
{
    // The drawable is single-sampled whatever the surface's sampleCount, so the count is fixed at
    // 1; multisampling appears only in TargetDesc.
    return {surface->systemWidth, surface->systemHeight, 1, 1};
}

QuarnSurfaceDescMTL TargetDesc(const QuarnDisplaySurfaceMTL* surface)
{
    return {surface->targetWidth, surface->targetHeight, uint32_t(surface->sampleCount), 1};
}

MTLTextureDescriptor Descriptor(MTLTextureType type, uint32_t width, uint32_t height, MTLPixelFormat format, int samples)
{
    MTLTextureDescriptor descriptor;
    descriptor.textureType = type;
    descriptor.width = width;
    descriptor.height = height;
    descriptor.depth = 1;
    descriptor.pixelFormat = format;
    descriptor.arrayLength = 1;
    descriptor.mipmapLevelCount = 1;
    // Metal wants a count of 1 for an ordinary texture, so a sampleCount of 0 or 1 gives 1, while
    // 4 stays 4.
    descriptor.sampleCount = uint32_t(samples > 1 ? samples : 1);
    return descriptor;
}

void NotifyFrameResolved()
{
    if (RenderPluginDelegateProtocol* plugin = AppController_RenderDelegate())
        plugin->OnFrameResolved();
}

QuarnDisplaySurfaceMTL* MainSurfaceMTL()
{
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    QuarnDisplaySurfaceBase* surface = main != nullptr ? main->Surface() : nullptr;
    // The cast is unchecked, so the api field is tested first; a main display that runs OpenGL ES
    // yields null, just like a missing one.
    return surface != nullptr && surface->api == apiMetal ? static_cast<QuarnDisplaySurfaceMTL*>(surface) : nullptr;
}
} // namespace

void InitRenderingMTL()
{
    // The flag is shared with the GLES side; the other two capability flags are left as they are.
    supportsMSAA = true;
}

void CreateSystemRenderingSurfaceMTL(QuarnDisplaySurfaceMTL* surface)
{
    // Dropped even when there is no layer, so no texture of an old drawable outlives the change.
    Replace(surface->systemColorTexture, static_cast<MTLTexture*>(nullptr));
    CAMetalLayer* layer = surface->layer;
    if (layer == nullptr)
        return;
    // The platform's layer sizes its drawables by its bounds and scale; the stand-in's is told.
    layer->drawableWidth = surface->systemWidth;
    layer->drawableHeight = surface->systemHeight;
    layer->presentsWithTransaction = false;
    layer->drawsAsynchronously = true;
    const float black[4] = {0, 0, 0, 1};
    for (int i = 0; i < 4; ++i)
        layer->backgroundColor[i] = black[i];
    // A Metal layer can give out drawables only once it has a device, so this has to be set before
    // PrepareRenderingMTL asks for one.
    layer->device = surface->device;
    layer->pixelFormat = MTLPixelFormatBGRA8Unorm;
    // Metal limits drawable textures to use as render targets when this is true; false also lets
    // them be read or copied.
    layer->framebufferOnly = false;
    surface->colorFormat = MTLPixelFormatBGRA8Unorm;
}

void DestroySystemRenderingSurfaceMTL(QuarnDisplaySurfaceMTL* surface)
{
    Replace(surface->systemColorTexture, static_cast<MTLTexture*>(nullptr));
}

// Makes the off-screen colour texture if target and system sizes differ or the target must be
// readable, and the multisample texture if sampleCount is above 1. Either can exist without the
// other; with neither, the engine draws straight into the drawable.
void CreateRenderingSurfaceMTL(QuarnDisplaySurfaceMTL* surface)
{
    DestroyRenderingSurfaceMTL(surface);
    const uint32_t width = surface->targetWidth, height = surface->targetHeight;
    if (width != surface->systemWidth || height != surface->systemHeight || surface->readableTarget)
    {
        // A readable target needs the Metal texture cache, which this platform lacks: the plain
        // texture serves.
        if (surface->readableTarget)
            surface->texCache = CreateCVTextureCache();
        MTLTexture* target = surface->device->NewTexture(Descriptor(MTLTextureType2D, width, height, MTLPixelFormatBGRA8Unorm, 1));
        // A failed allocation leaves the slot null, and later steps then act as if no off-screen
        // target had been wanted.
        if (target != nullptr)
            target->label = "targetColorRT";
        Replace(surface->targetColorTexture, target);
    }
    if (surface->sampleCount > 1)
    {
        MTLTexture* multisample = surface->device->NewTexture(
            Descriptor(MTLTextureType2DMultisample, width, height, MTLPixelFormatBGRA8Unorm, surface->sampleCount));
        if (multisample != nullptr)
            multisample->label = "targetAAColorRT";
        Replace(surface->targetAAColorTexture, multisample);
    }
}

void DestroyRenderingSurfaceMTL(QuarnDisplaySurfaceMTL* surface)
{
    Replace(surface->targetColorTexture, static_cast<MTLTexture*>(nullptr));
    Replace(surface->targetAAColorTexture, static_cast<MTLTexture*>(nullptr));
    // Texture, pixel buffer and cache are let go in that order, from the dependent object to the
    // one it came from.
    if (surface->texCacheTexture != nullptr)
        ReleaseCVTexture(surface->texCacheTexture);
    if (surface->texCachePixelBuffer != nullptr)
        CVPixelBufferRelease(static_cast<CVPixelBuffer*>(surface->texCachePixelBuffer));
    if (surface->texCache != nullptr)
        ReleaseCVTextureCache(surface->texCache);
    surface->texCacheTexture = surface->texCachePixelBuffer = surface->texCache = nullptr;
}

void CreateSharedDepthbufferMTL(QuarnDisplaySurfaceMTL* surface)
{
    // Empties both slots first, which is why the new textures can be assigned below without
    // Replace and without losing a reference.
    DestroySharedDepthbufferMTL(surface);
    // Metal requires all attachments of a render pass to have the same sample count, so depth and
    // stencil follow the colour target.
    const MTLTextureType type = surface->sampleCount > 1 ? MTLTextureType2DMultisample : MTLTextureType2D;
    surface->depthTexture = surface->device->NewTexture(
        Descriptor(type, surface->targetWidth, surface->targetHeight, MTLPixelFormatDepth32Float, surface->sampleCount));
    surface->stencilTexture = surface->device->NewTexture(
        Descriptor(type, surface->targetWidth, surface->targetHeight, MTLPixelFormatStencil8, surface->sampleCount));
}

void DestroySharedDepthbufferMTL(QuarnDisplaySurfaceMTL* surface)
{
    Replace(surface->depthTexture, static_cast<MTLTexture*>(nullptr));
    Replace(surface->stencilTexture, static_cast<MTLTexture*>(nullptr));
}

// Runs after the textures exist. The engine's colour surface wraps the multisample texture with
// the off-screen one as second texture, or the off-screen one alone, or a dummy when the engine
// will draw into the drawable, whose texture is not known until PrepareRenderingMTL.
void CreateQuarnRenderBuffersMTL(QuarnDisplaySurfaceMTL* surface)
{
    const QuarnSurfaceDescMTL system = SystemDesc(surface), target = TargetDesc(surface);
    if (surface->targetAAColorTexture != nullptr)
        surface->engineColorBuffer = QuarnCreateExternalColorSurfaceMTL(surface->engineColorBuffer, surface->targetAAColorTexture,
                                                                        surface->targetColorTexture, &target);
    else if (surface->targetColorTexture != nullptr)
        surface->engineColorBuffer =
            QuarnCreateExternalColorSurfaceMTL(surface->engineColorBuffer, surface->targetColorTexture, nullptr, &target);
    else
        surface->engineColorBuffer = QuarnCreateDummySurfaceMTL(surface->engineColorBuffer, 1, &system);
    surface->engineDepthBuffer =
        QuarnCreateExternalDepthSurfaceMTL(surface->engineDepthBuffer, surface->depthTexture, surface->stencilTexture, &target);

    // A separate system pair is needed just for the blit from an off-screen texture. Multisampling
    // alone does not need it, because the drawable's texture then becomes the second texture of
    // the engine's colour surface. The depth half remains a dummy.
    if (surface->targetColorTexture != nullptr)
    {
        surface->systemColorBuffer = QuarnCreateDummySurfaceMTL(surface->systemColorBuffer, 1, &system);
        surface->systemDepthBuffer = QuarnCreateDummySurfaceMTL(surface->systemDepthBuffer, 0, &system);
    }
    else
    {
        // The wrappers of an earlier off-screen set-up go with the change.
        for (RenderSurfaceBase** buffer : {&surface->systemColorBuffer, &surface->systemDepthBuffer})
        {
            if (*buffer != nullptr)
                QuarnDestroyExternalSurfaceMTL(*buffer);
            *buffer = nullptr;
        }
    }
}

void DestroyQuarnRenderBuffersMTL(QuarnDisplaySurfaceMTL* surface)
{
    // Goes through the addresses of the fields, so each pointer is cleared in the surface itself
    // and a repeated call finds nothing to destroy.
    for (RenderSurfaceBase** buffer : {&surface->engineColorBuffer, &surface->engineDepthBuffer, &surface->systemColorBuffer,
                                       &surface->systemDepthBuffer})
    {
        if (*buffer != nullptr)
            QuarnDestroyExternalSurfaceMTL(*buffer);
        *buffer = nullptr;
    }
}

// Runs for each frame, since each drawable brings a different texture and the engine surfaces have
// to be pointed at it again.
void PrepareRenderingMTL(QuarnDisplaySurfaceMTL* surface)
{
    if (surface->layer == nullptr)
        return;
    Replace(surface->drawable, surface->layer->NextDrawable());
    MTLTexture* texture = surface->drawable->texture;
    // The texture belongs to the drawable. The slot needs a reference of its own, because Replace
    // will release it later.
    MTLRetain(texture);
    Replace(surface->systemColorTexture, texture);

    // With an off-screen target the drawable is just the destination of the blit, so the system
    // surface wraps it. Otherwise the engine's colour surface does: as second texture under
    // multisampling, or as the texture drawn into.
    if (surface->targetColorTexture != nullptr)
    {
        const QuarnSurfaceDescMTL system = SystemDesc(surface);
        surface->systemColorBuffer =
            QuarnCreateExternalColorSurfaceMTL(surface->systemColorBuffer, surface->systemColorTexture, nullptr, &system);
    }
    else
    {
        const QuarnSurfaceDescMTL target = TargetDesc(surface);
        if (surface->targetAAColorTexture != nullptr)
            surface->engineColorBuffer = QuarnCreateExternalColorSurfaceMTL(surface->engineColorBuffer, surface->targetAAColorTexture,
                                                                            surface->systemColorTexture, &target);
        else
            surface->engineColorBuffer =
                QuarnCreateExternalColorSurfaceMTL(surface->engineColorBuffer, surface->systemColorTexture, nullptr, &target);
    }

    // Also undoes the switch to the system pair that PreparePresentMTL made in the frame before.
    if (surface->engineColorBuffer != nullptr && surface->engineDepthBuffer != nullptr)
        QuarnSetAsDefaultFBOMetal(surface->engineColorBuffer, surface->engineDepthBuffer);
    else
        QuarnSetAsDefaultFBOMetal(surface->systemColorBuffer, surface->systemDepthBuffer);
}

void PreparePresentMTL(QuarnDisplaySurfaceMTL* surface)
{
    // Taken from the engine's own buffers before the blit, so the picture has the rendering size
    // and not the system size.
    if (surface->capturesScreenshots && QuarnIsCaptureScreenshotRequested())
    {
        if (surface->engineColorBuffer != nullptr && surface->engineDepthBuffer != nullptr)
            QuarnSetFBOMetal(surface->engineColorBuffer, surface->engineDepthBuffer);
        else
            QuarnSetFBOMetal(surface->systemColorBuffer, surface->systemDepthBuffer);
        QuarnCaptureScreenshot();
    }

    // Without an off-screen texture the drawable is already the engine's target. There is nothing
    // to copy, but the plugin still has to be told.
    if (surface->targetColorTexture == nullptr)
    {
        NotifyFrameResolved();
        return;
    }
    PLATFORM_ASSERT(surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0,
                    "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
    // The system pair becomes both default and current, so that the blit lands in the drawable. It
    // scales from target to system size, for example 640x480 to 1280x960.
    QuarnSetAsDefaultFBOMetal(surface->systemColorBuffer, surface->systemDepthBuffer);
    QuarnSetFBOMetal(surface->systemColorBuffer, surface->systemDepthBuffer);
    QuarnBlitToSystemFBOMetal(surface->targetColorTexture, int(surface->targetWidth), int(surface->targetHeight), surface->systemWidth,
                              surface->systemHeight);
    // Called after the blit here, whereas PreparePresentGLES calls the plugin before it.
    NotifyFrameResolved();
}

void PresentMTL(QuarnDisplaySurfaceMTL* surface)
{
    if (surface->drawable == nullptr)
        return;
    // Outside a frame there is no command buffer and nothing is presented. The call merely
    // schedules the drawable, which reaches the screen after the buffer is committed.
    if (MTLCommandBuffer* buffer = QuarnGetCommandBufferMetal())
        buffer->PresentDrawable(surface->drawable);
}

void TeardownRenderingMTL(QuarnDisplaySurfaceMTL* surface)
{
    // Lets go of what PrepareRenderingMTL took. A layer has only a few drawables, and holding one
    // past its frame can make the next request wait.
    Replace(surface->systemColorTexture, static_cast<MTLTexture*>(nullptr));
    Replace(surface->drawable, static_cast<CAMetalDrawable*>(nullptr));
}

void PrepareFrameRenderingMTL(QuarnDisplaySurfaceMTL* mainSurface)
{
    // fetch_add returns the old value, hence the + 1. The number advances even when there is no
    // Metal main surface and no frame is started.
    const uint32_t frame = s_FrameCounter.fetch_add(1, std::memory_order_seq_cst) + 1;
    if (mainSurface == nullptr)
        return;
    RenderSurfaceBase* color = mainSurface->engineColorBuffer;
    RenderSurfaceBase* depth = mainSurface->engineDepthBuffer;
    // Half a pair is no use to the engine, so if either surface is missing both are taken from the
    // system side.
    if (color == nullptr || depth == nullptr)
    {
        color = mainSurface->systemColorBuffer;
        depth = mainSurface->systemDepthBuffer;
    }
    QuarnStartMetalFrame(color, depth, frame);
}

void TeardownFrameRenderingMTL()
{
    MTLCommandBuffer* buffer = QuarnPrepareEndMetalFrame();
    // When the engine has no buffer to hand over, nothing is committed and the frame is not
    // reported as finished.
    if (buffer == nullptr)
        return;
    const uint32_t frame = s_FrameCounter.load(std::memory_order_seq_cst);
    // The handler has to be added before the commit. It holds the number by value, because the GPU
    // may finish after the counter has moved on: frame 7 is still reported as 7 when the counter
    // stands at 8.
    buffer->AddCompletedHandler([frame](MTLCommandBuffer*) { QuarnFinishedMetalFrame(frame); });
    buffer->Commit();
    // The engine handed its reference over; a committed buffer lives until it has completed (the
    // stand-in's waits for its handlers when let go).
    MTLRelease(buffer);
}

// Drops the per-frame objects and then the queue, device and layer. Target, depth and engine
// surfaces are not touched, so their own destroy functions are needed as well.
void ReleaseSurfaceObjectsMTL(QuarnDisplaySurfaceMTL* surface)
{
    Replace(surface->drawable, static_cast<CAMetalDrawable*>(nullptr));
    Replace(surface->systemColorTexture, static_cast<MTLTexture*>(nullptr));
    Replace(surface->commandQueue, static_cast<MTLCommandQueue*>(nullptr));
    Replace(surface->device, static_cast<MTLDevice*>(nullptr));
    Replace(surface->layer, static_cast<CAMetalLayer*>(nullptr));
}

namespace
{
// Turns a function on the Metal surface into one on the base type, with F fixed at compile time so
// that its address fits the table. The cast is unchecked: these entries may be called only with a
// surface that really is a Metal one.
template<void (*F)(QuarnDisplaySurfaceMTL*)> void OnMTL(QuarnDisplaySurfaceBase* surface)
{
    F(static_cast<QuarnDisplaySurfaceMTL*>(surface));
}

bool HasDrawableLayer(const QuarnDisplaySurfaceBase* surface)
{
    return static_cast<const QuarnDisplaySurfaceMTL*>(surface)->layer != nullptr;
}

void PrepareMainFrameMTL()
{
    PrepareFrameRenderingMTL(MainSurfaceMTL());
}

// Filled by position, so the order must follow the fields of DisplaySurfaceFunctions. The OnMTL
// entries share one signature, and two of them swapped would still compile.
const DisplaySurfaceFunctions kMetal = {
    OnMTL<CreateSystemRenderingSurfaceMTL>, OnMTL<DestroySystemRenderingSurfaceMTL>, OnMTL<CreateRenderingSurfaceMTL>,
    OnMTL<DestroyRenderingSurfaceMTL>, OnMTL<CreateSharedDepthbufferMTL>, OnMTL<DestroySharedDepthbufferMTL>,
    OnMTL<CreateQuarnRenderBuffersMTL>, OnMTL<DestroyQuarnRenderBuffersMTL>, OnMTL<PreparePresentMTL>, OnMTL<PresentMTL>,
    OnMTL<PrepareRenderingMTL>, OnMTL<TeardownRenderingMTL>, HasDrawableLayer, PrepareMainFrameMTL, TeardownFrameRenderingMTL,
};
} // namespace

const DisplaySurfaceFunctions& MetalSurfaceFunctions()
{
    // The reference is to a constant with static lifetime, so callers may keep it.
    return kMetal;
}
