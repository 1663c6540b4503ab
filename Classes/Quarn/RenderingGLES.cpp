/*
 * Builds the OpenGL ES buffers of a display surface, wraps them for the engine and carries a
 * finished frame to the screen. Set-up runs as system buffer, off-screen and multisample targets,
 * depth buffer, engine surfaces, since each step reads names or formats that earlier ones stored
 * in the surface. PrepareFrameRenderingGLES points the engine at its buffers, PreparePresentGLES
 * resolves and blits the result into the system framebuffer, and PresentGLES hands that to the
 * layer. Most steps switch to the surface's own context through a scope guard that puts the former
 * one back. The capability flags must be filled in before surfaces are created.
 */
#include "Classes/Quarn/RenderingGLES.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <cstdio>
#include "Classes/PluginBase/RenderPluginDelegate.h"
#include "Classes/Quarn/CVTextureCache.h"
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/QuarnAppController.h"
#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/EAGL/EAGL.h"
#include "Platform/UIKit/NSObject.h"

// Gates both discard steps in PreparePresentGLES; without it the attachments simply keep their
// contents.
bool supportsDiscard = false;
// InitRenderingMTL raises this flag too. In this code a multisample buffer needs both the flag and
// a sampleCount above 1.
bool supportsMSAA = false;
// When false, a 24-bit depth buffer is created without any stencil; see
// CreateSharedDepthbufferGLES.
bool supportsPackedStencil = false;

namespace
{
// The OES extension formats have the same values as their OpenGL ES 3.0 core counterparts, so one
// set of constants serves both APIs.
const GLenum kRGBA8 = 0x8058; // GL_RGBA8_OES
const GLenum kRGB565 = 0x8D62;
const GLenum kDepth24Stencil8 = 0x88F0; // GL_DEPTH24_STENCIL8_OES
const GLenum kDepth24 = 0x81A6; // GL_DEPTH_COMPONENT24_OES
const GLenum kDepth16 = 0x81A5;

// OpenGL ES 2.0 extension entry points, looked up once.
PFNGLDISCARDFRAMEBUFFEREXTPROC DiscardFramebufferEXT()
{
    // The static keeps the result of the first lookup, even a null one, so callers test the
    // pointer before calling through it.
    static auto fn = reinterpret_cast<PFNGLDISCARDFRAMEBUFFEREXTPROC>(EAGLGetProcAddress("glDiscardFramebufferEXT"));
    return fn;
}

typedef void (*RenderbufferStorageMultisampleAPPLE)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
typedef void (*ResolveMultisampleFramebufferAPPLE)();

// Allocates storage for the renderbuffer currently bound, so the caller binds it first. OpenGL ES
// 3.0 has the call in core; on 2.0 it comes from the Apple extension, and if that entry point is
// not found the renderbuffer stays without storage.
void StorageMultisample(int api, GLsizei samples, GLenum format, GLsizei width, GLsizei height)
{
    if (api > apiOpenGLES2)
    {
        GLESCHK(glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height));
        return;
    }
    static auto fn = reinterpret_cast<RenderbufferStorageMultisampleAPPLE>(EAGLGetProcAddress("glRenderbufferStorageMultisampleAPPLE"));
    if (fn)
        GLESCHK(fn(GL_RENDERBUFFER, samples, format, width, height));
}

int s_DiscardRequests = 0;

// Tells the driver that the contents of these attachments need not be kept, which spares a
// tile-based GPU from writing them back to memory. Afterwards their contents are undefined, so
// anything that reads them has to run earlier.
void DiscardAttachments(int api, GLenum target, GLsizei count, const GLenum* attachments)
{
    // Counted before the API is chosen, so a request on OpenGL ES 2.0 counts even when the
    // extension entry point is absent.
    ++s_DiscardRequests;
    if (api > apiOpenGLES2)
        GLESCHK(glInvalidateFramebuffer(target, count, attachments));
    else if (DiscardFramebufferEXT())
        GLESCHK(DiscardFramebufferEXT()(target, count, attachments));
}

// Zeroes the caller's name after the delete, so a second call does nothing and tests such as "is
// there a targetFramebuffer" stay truthful.
void DeleteFramebuffer(uint32_t& name)
{
    if (name)
        GLESCHK(glDeleteFramebuffers(1, &name));
    name = 0;
}

void DeleteRenderbuffer(uint32_t& name)
{
    if (name)
        GLESCHK(glDeleteRenderbuffers(1, &name));
    name = 0;
}

// Prefers the API of the live context and falls back to the one recorded in the surface when there
// is no context.
int ContextAPI(const QuarnDisplaySurfaceGLES* surface)
{
    return surface->context ? surface->context->API() : surface->api;
}
} // namespace

int GLESDiscardRequestCount()
{
    return s_DiscardRequests;
}

void CheckGLESError(const char* file, int line)
{
    // Reading the error also clears it, so an error left by an unchecked GL call earlier is
    // reported at the next checked line, not where it arose.
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        printf("OpenGLES error 0x%04X in %s:%i\n", error, file, line);
}

// Switches only when the wanted context is not yet current. Nested guards on one context, as when
// CreateRenderingSurfaceGLES calls DestroyRenderingSurfaceGLES, therefore cost no extra switch:
// the inner guard finds old and new equal and leaves both ends alone.
EAGLContextSetCurrentAutoRestore::EAGLContextSetCurrentAutoRestore(EAGLContext* context)
    : m_Old(EAGLContext::CurrentContext())
    , m_New(context)
{
    if (m_Old != m_New)
        EAGLContext::SetCurrentContext(m_New);
}

EAGLContextSetCurrentAutoRestore::~EAGLContextSetCurrentAutoRestore()
{
    // Compares the two stored pointers and does not ask which context is current now, so a switch
    // made by hand inside the scope is undone only if the guard itself had switched.
    if (m_Old != m_New)
        EAGLContext::SetCurrentContext(m_Old);
}

bool AllocateRenderBufferStorageFromEAGLLayer(EAGLContext* context, CAEAGLLayer* layer)
{
    // Works on whatever is bound to GL_RENDERBUFFER, so the colour renderbuffer must be bound
    // first. The layer then supplies the storage and its size.
    return context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, layer);
}

void DeallocateRenderBufferStorageFromEAGLLayer(EAGLContext* context)
{
    // A null drawable detaches the layer's storage from the bound renderbuffer; the renderbuffer
    // name itself lives on until it is deleted.
    context->RenderbufferStorageFromDrawable(GL_RENDERBUFFER, nullptr);
}

std::shared_ptr<EAGLContext> CreateContext(EAGLContext* shareContext)
{
    // Textures and renderbuffers are visible across a share group, but framebuffer objects are
    // not, so a framebuffer name from one context means nothing in the other. The argument must
    // not be null.
    return EAGLContext::Create(shareContext->API(), shareContext->Sharegroup());
}

extern "C" void QuarnMakeCurrentContextEAGL(EAGLContext* context)
{
    EAGLContext::SetCurrentContext(context);
}

void InitRenderingGLES()
{
    const int api = QuarnSelectedRenderingAPI();
    PLATFORM_ASSERT(api == apiOpenGLES2 || api == apiOpenGLES3, "api == apiOpenGLES2 || api == apiOpenGLES3");
    if (api == apiOpenGLES2)
    {
        // On OpenGL ES 2.0 each of these is an optional extension and has to be asked for.
        supportsDiscard = QuarnHasRenderingAPIExtension("GL_EXT_discard_framebuffer");
        supportsMSAA = QuarnHasRenderingAPIExtension("GL_APPLE_framebuffer_multisample");
        supportsPackedStencil = QuarnHasRenderingAPIExtension("GL_OES_packed_depth_stencil");
    }
    else if (api == apiOpenGLES3)
    {
        // Invalidation, multisampled renderbuffers and packed depth-stencil are all core in OpenGL
        // ES 3.0, so there is nothing to query.
        supportsDiscard = supportsMSAA = supportsPackedStencil = true;
    }
}

// Makes the on-screen renderbuffer and its framebuffer. It first destroys the earlier pair, which
// also drops the depth buffer when there is no off-screen target, so the depth buffer has to be
// created again afterwards.
void CreateSystemRenderingSurfaceGLES(QuarnDisplaySurfaceGLES* surface)
{
    EAGLContextSetCurrentAutoRestore autorestore(surface->context);
    DestroySystemRenderingSurfaceGLES(surface);

    surface->layer->SetOpaque(true);
    // Must come before the storage is allocated below, because the layer's drawable properties
    // take effect at that allocation.
    surface->layer->SetDrawableProperties(false, surface->color32Bit ? kEAGLColorFormatRGBA8 : kEAGLColorFormatRGB565);
    // CreateRenderingSurfaceGLES reads this format for the multisample buffer; the two have to
    // match for the resolve to work.
    surface->colorFormat = surface->color32Bit ? kRGBA8 : kRGB565;

    GLESCHK(glGenRenderbuffers(1, &surface->systemColorRenderbuffer));
    GLESCHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer));
    AllocateRenderBufferStorageFromEAGLLayer(surface->context, surface->layer);

    GLESCHK(glGenFramebuffers(1, &surface->systemFramebuffer));
    GLESCHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFramebuffer));
    GLESCHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->systemColorRenderbuffer));
}

// Can be called on a surface that has nothing allocated: zero names are skipped.
void DestroySystemRenderingSurfaceGLES(QuarnDisplaySurfaceGLES* surface)
{
    EAGLContextSetCurrentAutoRestore autorestore(surface->context);
    GLESCHK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
    GLESCHK(glBindFramebuffer(GL_FRAMEBUFFER, 0));
    if (surface->systemColorRenderbuffer)
    {
        // The renderbuffer has to be bound again here, since giving back the layer's storage acts
        // on the binding and not on a name.
        GLESCHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer));
        DeallocateRenderBufferStorageFromEAGLLayer(surface->context);
        GLESCHK(glBindRenderbuffer(GL_RENDERBUFFER, 0));
        DeleteRenderbuffer(surface->systemColorRenderbuffer);
    }
    // Without an off-screen target the depth buffer hangs on the system framebuffer.
    if (!surface->targetFramebuffer && !surface->msaaFramebuffer)
        DeleteRenderbuffer(surface->depthRenderbuffer);
    DeleteFramebuffer(surface->systemFramebuffer);
}

// Creates the buffers the engine draws into when the system framebuffer will not do. An off-screen
// texture is needed if the sizes differ or the target must be readable: a 640x480 target on a
// 1280x960 system surface gets one, while equal sizes with readableTarget off get none and drawing
// goes straight to the system framebuffer.
void CreateRenderingSurfaceGLES(QuarnDisplaySurfaceGLES* surface)
{
    EAGLContextSetCurrentAutoRestore autorestore(surface->context);
    DestroyRenderingSurfaceGLES(surface);

    const bool needTarget = surface->targetWidth != surface->systemWidth || surface->targetHeight != surface->systemHeight || surface->readableTarget;
    if (needTarget)
    {
        if (surface->readableTarget)
            surface->texCache = CreateCVTextureCache();
        // The texture cache path may come back empty at either step; texCacheTexture then stays
        // null and the code below falls back to a plain GL texture.
        if (surface->texCache)
        {
            CVPixelBuffer* pixels = nullptr;
            surface->texCacheTexture = CreateReadableRTFromCVTextureCache(surface->texCache, surface->targetWidth, surface->targetHeight, &pixels);
            surface->texCachePixelBuffer = pixels;
        }
        if (surface->texCacheTexture)
            surface->targetColorTexture = GetGLTextureFromCVTextureCache(surface->texCacheTexture);
        else
            GLESCHK(glGenTextures(1, &surface->targetColorTexture));
        // The parameters are set for both kinds of texture. OpenGL ES 2.0 can sample a texture
        // whose size is not a power of two only with clamping and without mipmaps, and linear
        // filtering smooths the scaling blit.
        GLESCHK(glBindTexture(GL_TEXTURE_2D, surface->targetColorTexture));
        GLESCHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        GLESCHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        GLESCHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLESCHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        // A texture from the cache already has the pixel buffer as its storage, so only the plain
        // one is given memory here.
        if (!surface->texCacheTexture)
        {
            if (surface->color32Bit)
                GLESCHK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, surface->targetWidth, surface->targetHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr));
            else
                GLESCHK(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, surface->targetWidth, surface->targetHeight, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, nullptr));
        }
        GLESCHK(glGenFramebuffers(1, &surface->targetFramebuffer));
        GLESCHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->targetFramebuffer));
        GLESCHK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->targetColorTexture, 0));
        GLESCHK(glBindTexture(GL_TEXTURE_2D, 0));
    }

    // Independent of the off-screen target: with equal sizes the multisample buffer resolves
    // directly into the system framebuffer. It takes the target size, which in that case equals
    // the system size.
    if (supportsMSAA && surface->sampleCount > 1)
    {
        GLESCHK(glGenRenderbuffers(1, &surface->msaaColorRenderbuffer));
        GLESCHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->msaaColorRenderbuffer));
        GLESCHK(glGenFramebuffers(1, &surface->msaaFramebuffer));
        GLESCHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->msaaFramebuffer));
        StorageMultisample(ContextAPI(surface), surface->sampleCount, surface->colorFormat, surface->targetWidth, surface->targetHeight);
        GLESCHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->msaaColorRenderbuffer));
    }
}

// Releases the off-screen and multisample buffers and leaves the depth buffer alone, which
// CreateSharedDepthbufferGLES or DestroySharedDepthbufferGLES has to deal with.
void DestroyRenderingSurfaceGLES(QuarnDisplaySurfaceGLES* surface)
{
    EAGLContextSetCurrentAutoRestore autorestore(surface->context);
    // A name that came from the texture cache belongs to the cache's texture object and goes with
    // it, so glDeleteTextures is called just for names made by glGenTextures.
    if (surface->targetColorTexture && !surface->texCacheTexture)
        GLESCHK(glDeleteTextures(1, &surface->targetColorTexture));
    surface->targetColorTexture = 0;
    // Released from the inside out: the texture, then the pixel buffer behind it, then the cache
    // that made it.
    if (surface->texCacheTexture)
        ReleaseCVTexture(surface->texCacheTexture);
    if (surface->texCachePixelBuffer)
        CVPixelBufferRelease(static_cast<CVPixelBuffer*>(surface->texCachePixelBuffer));
    if (surface->texCache)
        ReleaseCVTextureCache(surface->texCache);
    // The null pointers make a repeated destroy harmless and let the next create choose its path
    // afresh.
    surface->texCacheTexture = nullptr;
    surface->texCachePixelBuffer = nullptr;
    surface->texCache = nullptr;
    DeleteFramebuffer(surface->targetFramebuffer);
    DeleteRenderbuffer(surface->msaaColorRenderbuffer);
    DeleteFramebuffer(surface->msaaFramebuffer);
}

// Runs after the colour buffers exist, because it attaches the depth buffer to one of their
// framebuffers.
void CreateSharedDepthbufferGLES(QuarnDisplaySurfaceGLES* surface)
{
    EAGLContextSetCurrentAutoRestore autorestore(surface->context);
    DestroySharedDepthbufferGLES(surface);

    const bool packed = surface->depth24Bit && supportsPackedStencil;
    // Three outcomes: 24-bit depth with 8-bit stencil when packing is supported, 24-bit depth
    // without stencil when it is not, and 16-bit depth when depth24Bit is off.
    surface->depthFormat = packed ? kDepth24Stencil8 : surface->depth24Bit ? kDepth24 : kDepth16;

    GLESCHK(glGenRenderbuffers(1, &surface->depthRenderbuffer));
    GLESCHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->depthRenderbuffer));
    // A framebuffer is complete only if all its attachments have the same sample count, so this
    // condition must stay the same as the one that creates the multisample colour buffer.
    if (supportsMSAA && surface->sampleCount > 1)
        StorageMultisample(ContextAPI(surface), surface->sampleCount, surface->depthFormat, surface->targetWidth, surface->targetHeight);
    else
        GLESCHK(glRenderbufferStorage(GL_RENDERBUFFER, surface->depthFormat, surface->targetWidth, surface->targetHeight));

    // Picks the framebuffer the engine draws into: multisample first, then off-screen, then
    // system. CreateQuarnRenderBuffersGLES chooses in the same order, and the two must agree or
    // the engine would draw without depth.
    const uint32_t framebuffer = surface->msaaFramebuffer ? surface->msaaFramebuffer
                                 : surface->targetFramebuffer ? surface->targetFramebuffer
                                                              : surface->systemFramebuffer;
    GLESCHK(glBindFramebuffer(GL_FRAMEBUFFER, framebuffer));
    GLESCHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, surface->depthRenderbuffer));
    // One packed renderbuffer serves both attachment points.
    if (packed)
        GLESCHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, surface->depthRenderbuffer));
}

void DestroySharedDepthbufferGLES(QuarnDisplaySurfaceGLES* surface)
{
    EAGLContextSetCurrentAutoRestore autorestore(surface->context);
    DeleteRenderbuffer(surface->depthRenderbuffer);
}

// Describes the GL buffers to the engine. Colour is passed either as a texture or as a
// renderbuffer, with 0 for the other. Existing engine surfaces are passed back in and the returned
// pointers stored, so this can run again after the buffers have been recreated.
void CreateQuarnRenderBuffersGLES(QuarnDisplaySurfaceGLES* surface)
{
    const int api = ContextAPI(surface);
    uint32_t framebuffer, texture = 0, renderbuffer = 0;
    if (surface->msaaFramebuffer)
    {
        framebuffer = surface->msaaFramebuffer;
        renderbuffer = surface->msaaColorRenderbuffer;
    }
    else if (surface->targetFramebuffer)
    {
        framebuffer = surface->targetFramebuffer;
        texture = surface->targetColorTexture;
    }
    else
    {
        framebuffer = surface->systemFramebuffer;
        renderbuffer = surface->systemColorRenderbuffer;
    }
    const int w = int(surface->targetWidth), h = int(surface->targetHeight);
    surface->engineColorBuffer = QuarnCreateUpdateExternalColorSurfaceGLES(api, surface->engineColorBuffer, texture, renderbuffer, w, h,
                                                                           surface->color32Bit ? 1 : 0, surface->sampleCount, 1);
    surface->engineDepthBuffer = QuarnCreateUpdateExternalDepthSurfaceGLES(api, surface->engineDepthBuffer, 0, surface->depthRenderbuffer, w, h,
                                                                           surface->depth24Bit ? 1 : 0, surface->sampleCount, 1);
    // Ties the framebuffer name to the colour and depth pair, hence only after both have been
    // created.
    QuarnRegisterFBO(api, surface->engineColorBuffer, surface->engineDepthBuffer, framebuffer);

    // When the engine draws somewhere else, the system framebuffer needs a pair of its own as the
    // destination of the final blit.
    if (surface->msaaFramebuffer || surface->targetFramebuffer)
    {
        const int sw = int(surface->systemWidth), sh = int(surface->systemHeight);
        surface->systemColorBuffer = QuarnCreateUpdateExternalColorSurfaceGLES(api, surface->systemColorBuffer, 0, surface->systemColorRenderbuffer,
                                                                               sw, sh, surface->color32Bit, 1, 1);
        // Texture and renderbuffer are both 0: the system framebuffer has no depth buffer in this
        // set-up, yet the engine is given a depth surface to pair with the colour one.
        surface->systemDepthBuffer = QuarnCreateUpdateExternalDepthSurfaceGLES(api, surface->systemDepthBuffer, 0, 0, sw, sh, surface->depth24Bit, 1, 1);
        QuarnRegisterFBO(api, surface->systemColorBuffer, surface->systemDepthBuffer, surface->systemFramebuffer);
    }
    else
    {
        // The stale wrappers of an earlier off-screen set-up go with the change.
        if (surface->systemColorBuffer)
            QuarnDestroyExternalColorSurfaceGLES(api, surface->systemColorBuffer);
        if (surface->systemDepthBuffer)
            QuarnDestroyExternalDepthSurfaceGLES(api, surface->systemDepthBuffer);
        surface->systemColorBuffer = nullptr;
        surface->systemDepthBuffer = nullptr;
    }
}

// Destroys the engine's wrappers and not the GL objects beneath them, which have their own destroy
// functions.
void DestroyQuarnRenderBuffersGLES(QuarnDisplaySurfaceGLES* surface)
{
    EAGLContextSetCurrentAutoRestore autorestore(surface->context);
    const int api = ContextAPI(surface);
    if (surface->engineColorBuffer)
        QuarnDestroyExternalColorSurfaceGLES(api, surface->engineColorBuffer);
    if (surface->systemColorBuffer)
        QuarnDestroyExternalColorSurfaceGLES(api, surface->systemColorBuffer);
    if (surface->engineDepthBuffer)
        QuarnDestroyExternalDepthSurfaceGLES(api, surface->engineDepthBuffer);
    if (surface->systemDepthBuffer)
        QuarnDestroyExternalDepthSurfaceGLES(api, surface->systemDepthBuffer);
    // Cleared so that the next CreateQuarnRenderBuffersGLES passes null and does not hand a
    // destroyed surface back to the engine.
    surface->engineColorBuffer = surface->engineDepthBuffer = nullptr;
    surface->systemColorBuffer = surface->systemDepthBuffer = nullptr;
}

// The framebuffer a present resolves the frame into, and screenshots read.
static uint32_t ResolvedFramebuffer(const QuarnDisplaySurfaceGLES* surface)
{
    // The multisample framebuffer is never the answer, since GL cannot read pixels from one
    // directly.
    return surface->targetFramebuffer ? surface->targetFramebuffer : surface->systemFramebuffer;
}

void CaptureShownFrameGLES(QuarnDisplaySurfaceGLES* surface)
{
    if (!surface->capturesScreenshots)
        return;
    EAGLContextSetCurrentAutoRestore autorestore(surface->context);
    GLESCHK(glBindFramebuffer(GL_FRAMEBUFFER, ResolvedFramebuffer(surface)));
    while (QuarnIsCaptureScreenshotRequested())
        QuarnCaptureScreenshot();
}

// Finishes the frame in a fixed order: resolve, screenshot, plugin callback, blit to the system
// framebuffer, discard. Each step uses what the one before left behind, and the discard comes last
// because it gives up the contents.
void PreparePresentGLES(QuarnDisplaySurfaceGLES* surface)
{
    const int api = ContextAPI(surface);
    const uint32_t destination = ResolvedFramebuffer(surface);
    {
        EAGLContextSetCurrentAutoRestore autorestore(surface->context);
        if (surface->sampleCount >= 2 && supportsMSAA)
        {
            GLESCHK(glBindFramebuffer(GL_READ_FRAMEBUFFER, surface->msaaFramebuffer));
            GLESCHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, destination));
            if (supportsDiscard)
            {
                const GLenum attachments[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
                // Just the colour is resolved, so depth and stencil can be dropped before the
                // resolve.
                DiscardAttachments(api, GL_READ_FRAMEBUFFER, 2, attachments);
            }
            if (api > apiOpenGLES2)
            {
                const GLint w = GLint(surface->targetWidth), h = GLint(surface->targetHeight);
                // Source and destination rectangles are equal because OpenGL ES 3.0 rejects a
                // multisample resolve that scales or shifts. Any scaling to the system size is
                // left to QuarnBlitToSystemFB below.
                GLESCHK(glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST));
            }
            else if (auto resolve = reinterpret_cast<ResolveMultisampleFramebufferAPPLE>(EAGLGetProcAddress("glResolveMultisampleFramebufferAPPLE")))
            {
                GLESCHK(resolve());
            }
        }

        // After the resolve, so that the destination holds the whole single-sample frame. One
        // request at most is served per present.
        if (surface->capturesScreenshots && QuarnIsCaptureScreenshotRequested())
        {
            GLESCHK(glBindFramebuffer(GL_FRAMEBUFFER, destination));
            QuarnCaptureScreenshot();
        }
    }

    // The plugin sees the frame once it is resolved but before it is scaled to the system
    // framebuffer.
    if (RenderPluginDelegateProtocol* plugin = AppController_RenderDelegate())
        plugin->OnFrameResolved();

    // Without an off-screen texture the frame is already in the system framebuffer, drawn there
    // directly or put there by the resolve, and no blit is needed.
    if (surface->targetColorTexture)
    {
        EAGLContextSetCurrentAutoRestore autorestore(QuarnGetMainScreenContextGLES());
        PLATFORM_ASSERT(surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0,
                        "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        // Changes the engine's default framebuffer to the system pair; PrepareFrameRenderingGLES
        // sets it back to the engine pair for the next frame.
        QuarnSetDefaultFBO(api, surface->systemColorBuffer, surface->systemDepthBuffer);
        QuarnBlitToSystemFB(surface->targetColorTexture, int(surface->targetWidth), int(surface->targetHeight), surface->systemWidth, surface->systemHeight);
    }

    // Colour is discarded as well for the multisample and off-screen buffers, so this must stay
    // behind the resolve and the blit that read them.
    if (supportsDiscard)
    {
        EAGLContextSetCurrentAutoRestore autorestore(surface->context);
        const GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (surface->msaaFramebuffer)
        {
            GLESCHK(glBindFramebuffer(GL_READ_FRAMEBUFFER, surface->msaaFramebuffer));
            DiscardAttachments(api, GL_READ_FRAMEBUFFER, 3, attachments);
        }
        if (surface->targetFramebuffer)
        {
            GLESCHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->targetFramebuffer));
            DiscardAttachments(api, GL_FRAMEBUFFER, 3, attachments);
        }
        GLESCHK(glBindFramebuffer(GL_FRAMEBUFFER, surface->systemFramebuffer));
        // Starts at the second array entry, so depth and stencil are dropped but not colour:
        // PresentGLES has yet to show it.
        DiscardAttachments(api, GL_FRAMEBUFFER, 2, attachments + 1);
    }
}

void PresentGLES(QuarnDisplaySurfaceGLES* surface)
{
    // Nothing can be shown before CreateSystemRenderingSurfaceGLES has run or after its
    // counterpart has deleted the renderbuffer.
    if (!surface->context || !surface->systemColorRenderbuffer)
        return;
    EAGLContextSetCurrentAutoRestore autorestore(surface->context);
    // PresentRenderbuffer shows whatever is bound to GL_RENDERBUFFER, and earlier steps may have
    // left another one bound.
    GLESCHK(glBindRenderbuffer(GL_RENDERBUFFER, surface->systemColorRenderbuffer));
    surface->context->PresentRenderbuffer(GL_RENDERBUFFER);
}

// Empty because the system renderbuffer stays the same from frame to frame; the Metal counterparts
// fetch and let go of a drawable here.
void PrepareRenderingGLES(QuarnDisplaySurfaceGLES*) {}
void TeardownRenderingGLES(QuarnDisplaySurfaceGLES*) {}

void PrepareFrameRenderingGLES()
{
    // With no main display, or one without a GLES surface, the engine's default framebuffer is
    // left as it was.
    DisplayConnection* main = DisplayManager::Instance().MainDisplay();
    QuarnDisplaySurfaceGLES* surface = main ? main->SurfaceGLES() : nullptr;
    if (surface)
        QuarnSetDefaultFBO(ContextAPI(surface), surface->engineColorBuffer, surface->engineDepthBuffer);
}

void TeardownFrameRenderingGLES() {}
