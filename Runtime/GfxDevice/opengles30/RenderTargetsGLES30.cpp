// Render targets of the OpenGL ES 3.0 device: surface creation, target switching, resolves,
// discards, read-back and grabs. Every copy between framebuffers is a blit with GL_NEAREST.

#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles/TextureUtilsGLES.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/opengles30/RenderSurfaceGLES30.h"
#include "Runtime/GfxDevice/opengles30/TexturesGLES30.h"
#include "Runtime/GfxDevice/opengles30/UtilsGLES30.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <vector>

namespace
{
enum
{
    kCreateSRGB = 0x4,
    kCreateShadowMap = 0x8,
    kCreateNeverStorage = 0x40,
};

RenderSurfaceGLES30* SurfaceOf(RenderSurfaceHandle handle) { return static_cast<RenderSurfaceGLES30*>(handle.object); }

int ClampSamples(int samples) { return std::clamp(samples, 1, std::max(1, gGraphicsCaps.gles.maxSamples)); }

RenderSurfaceGLES30* CreateRenderTexture(TextureDimension dim, TextureID texture, unsigned format, int w, int h)
{
    if (dim == kTexDimCube)
        return new RenderTextureCubeGLES30(texture, format, w, h);
    if (dim == kTexDim2D)
        return new RenderTexture2DGLES30(texture, format, w, h);
    return nullptr;
}

RenderSurfaceGLES30* CreateRenderBuffer(TextureDimension dim, unsigned format, int w, int h, int samples)
{
    if (dim == kTexDimCube)
        return new RenderBufferCubeGLES30(format, w, h, samples);
    if (dim == kTexDim2D)
        return new RenderBufferGLES30(format, w, h, samples);
    return nullptr;
}

int GetFirstValidColorAttachmentNdx(const FramebufferObjectGLES30* object)
{
    const FramebufferAttachmentsGLES30& a = object->GetAttachments();
    for (int i = 0; i < a.colorCount && i < 4; ++i)
    {
        if (a.color[i] != nullptr)
            return i;
    }
    return -1;
}

bool IsScreenshotFormat(unsigned format)
{
    switch (format)
    {
    case GL_RGB8:
    case GL_RGBA4:
    case GL_RGB5_A1:
    case GL_RGBA8:
    case GL_RGB10_A2:
    case GL_R8:
    case GL_RG8:
    case GL_SRGB8:
    case GL_SRGB8_ALPHA8:
    case GL_RGB565:
        return true;
    default:
        return false;
    }
}

bool DefaultFramebufferMultisampled()
{
    int sampleBuffers = 0;
    gles::GetGLInteger(GL_SAMPLE_BUFFERS, &sampleBuffers);
    if (sampleBuffers > 0)
        return true;
    int samples = 0;
    gles::GetGLInteger(GL_SAMPLES, &samples);
    return samples > 1;
}

void ReadBufferAndDrawBuffer0(GLenum readBuffer)
{
    const GLenum draw = GL_COLOR_ATTACHMENT0;
    GLES_CHK(glDrawBuffers(1, &draw));
    GLES_CHK(glReadBuffer(readBuffer));
}

FramebufferAttachmentsGLES30 Single(RenderSurfaceGLES30* color, RenderSurfaceGLES30* depth = nullptr)
{
    FramebufferAttachmentsGLES30 a;
    a.colorCount = 1;
    a.color[0] = color;
    a.depth = depth;
    return a;
}
} // namespace

RenderSurfaceHandle GfxDeviceGLES30::CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                              int, TextureDimension dim, int format,
                                                              uint32_t createFlags)
{
    RenderSurfaceGLES30* surface = nullptr;
    if (createFlags & kCreateNeverStorage)
    {
        surface = new DummyRenderSurfaceGLES30(width, height);
    }
    else
    {
        const unsigned internal = (createFlags & kCreateSRGB) ? GL_SRGB8_ALPHA8 : GetColorFormatGLES30(format);
        if (texture.m_ID != 0 && samples < 2)
            surface = CreateRenderTexture(dim, texture, internal, width, height);
        else
            surface = CreateRenderBuffer(dim, internal, width, height, ClampSamples(samples));
    }
    if (surface == nullptr)
        return RenderSurfaceHandle();
    surface->colorSurface = true;
    surface->flags = createFlags;
    return RenderSurfaceHandle(surface);
}

RenderSurfaceHandle GfxDeviceGLES30::CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                              TextureDimension dim, int depthFormat,
                                                              uint32_t createFlags)
{
    RenderSurfaceGLES30* surface = nullptr;
    if (depthFormat == 0 || (createFlags & kCreateNeverStorage))
    {
        surface = new DummyRenderSurfaceGLES30(width, height);
    }
    else
    {
        const bool shadowMap = (createFlags & kCreateShadowMap) != 0;
        const unsigned internal = shadowMap ? GetDepthOnlyFormatGLES30(depthFormat) : GetDepthStencilFormatGLES30(depthFormat);
        if (texture.m_ID == 0 || samples >= 2)
        {
            surface = CreateRenderBuffer(dim, internal, width, height, ClampSamples(samples));
        }
        else
        {
            surface = CreateRenderTexture(dim, texture, internal, width, height);
            if (surface != nullptr && shadowMap)
            {
                const GLenum target = dim == kTexDimCube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
                GLES_CHK(glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE));
                GLES_CHK(glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL));
            }
        }
    }
    if (surface == nullptr)
        return RenderSurfaceHandle();
    surface->flags = createFlags;
    return RenderSurfaceHandle(surface);
}

void GfxDeviceGLES30::DestroyRenderSurface(RenderSurfaceHandle& handle)
{
    RenderSurfaceGLES30* surface = SurfaceOf(handle);
    if (surface == nullptr)
        return;
    if (m_State.activeFBO != nullptr && IsInFramebufferAttachmentsGLES30(m_State.activeFBO->GetAttachments(), surface))
    {
        BindDefaultFramebufferGLES30();
        m_State.activeFBO = nullptr;
    }
    if (m_State.fboManager != nullptr)
        m_State.fboManager->InvalidateSurface(surface);
    delete surface;
    handle.Reset();
}

void GfxDeviceGLES30::SetRenderTargets(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int,
                                       CubemapFace face)
{
    if (colors[0] == m_BackBufferColor && depth == m_BackBufferDepth)
    {
        if (m_State.activeFBO != nullptr || m_State.activeFBOUnknown)
        {
            BindDefaultFramebufferGLES30();
            m_State.activeFBO = nullptr;
            m_State.activeFBOUnknown = false;
            m_Stats.GetStateStats().counters[0] += 1;
        }
        return;
    }
    FramebufferAttachmentsGLES30 attachments;
    attachments.colorCount = std::clamp(count, 0, 4);
    for (int i = 0; i < attachments.colorCount; ++i)
        attachments.color[i] = SurfaceOf(colors[i]);
    attachments.depth = SurfaceOf(depth);
    attachments.face = face;
    FramebufferObjectGLES30* object = GetFBOManager().GetFramebufferObject(attachments);
    if (object == m_State.activeFBO && !m_State.activeFBOUnknown)
        return;
    BindFramebufferObjectGLES30(object);
    m_State.activeFBO = object;
    m_State.activeFBOUnknown = false;
    m_Stats.GetStateStats().counters[0] += 1;
}

RenderSurfaceHandle GfxDeviceGLES30::GetActiveRenderColorSurface(int index)
{
    if (m_State.activeFBO == nullptr)
        return RenderSurfaceHandle();
    return RenderSurfaceHandle(m_State.activeFBO->GetColorAttachment(index));
}

RenderSurfaceHandle GfxDeviceGLES30::GetActiveRenderDepthSurface()
{
    if (m_State.activeFBO == nullptr)
        return RenderSurfaceHandle();
    return RenderSurfaceHandle(m_State.activeFBO->GetDepthStencilAttachment());
}

void GfxDeviceGLES30::ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    RenderSurfaceGLES30* src = SurfaceOf(source);
    RenderSurfaceGLES30* dst = SurfaceOf(destination);
    if (src == nullptr || dst == nullptr)
        return;
    FramebufferObjectManagerGLES30& manager = GetFBOManager();
    FramebufferObjectGLES30* to = manager.GetFramebufferObject(Single(dst));
    FramebufferObjectGLES30* from = manager.GetFramebufferObject(Single(src));
    const int w = dst->width, h = dst->height;
    GLES_CHK(glBindFramebuffer(GL_READ_FRAMEBUFFER, from->GetName()));
    GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to->GetName()));
    GLES_CHK(glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST));
    BindFramebufferObjectGLES30(m_State.activeFBO);
}

void GfxDeviceGLES30::DiscardContents(RenderSurfaceHandle& handle)
{
    RenderSurfaceGLES30* surface = SurfaceOf(handle);
    if (surface == nullptr)
        return;
    if (m_State.activeFBO != nullptr)
    {
        const FramebufferAttachmentsGLES30& a = m_State.activeFBO->GetAttachments();
        GLenum list[5];
        GLsizei n = 0;
        for (int i = 0; i < a.colorCount && i < 4; ++i)
        {
            if (a.color[i] == surface)
                list[n++] = GL_COLOR_ATTACHMENT0 + i;
        }
        if (a.depth == surface)
            list[n++] = GL_DEPTH_STENCIL_ATTACHMENT;
        if (n > 0)
        {
            GLES_CHK(glInvalidateFramebuffer(GL_FRAMEBUFFER, n, list));
            return;
        }
    }
    surface->surfaceFlags |= RenderSurfaceGLES30::kSurfaceFlagDiscarded;
}

void GfxDeviceGLES30::ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth)
{
    RenderSurfaceGLES30* depthSurface = SurfaceOf(depth);
    // The source is the active off-screen target; with the view bound there is nothing to copy from.
    if (depthSurface == nullptr || m_State.activeFBO == nullptr)
        return;
    FramebufferAttachmentsGLES30 a = Single(SurfaceOf(color), depthSurface);
    FramebufferObjectGLES30* object = GetFBOManager().GetFramebufferObject(a);
    const int w = depthSurface->width, h = depthSurface->height;
    const GLuint active = m_State.activeFBO->GetName();
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, object->GetName()));
    GLES_CHK(glReadBuffer(GL_NONE));
    GLES_CHK(glBindFramebuffer(GL_READ_FRAMEBUFFER, active));
    GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, object->GetName()));
    GLES_CHK(glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_DEPTH_BUFFER_BIT, GL_NEAREST));
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, active));
}

bool GfxDeviceGLES30::CaptureScreenshot(int x, int y, int w, int h, uint8_t* out)
{
    FramebufferObjectManagerGLES30& manager = GetFBOManager();
    if (m_State.activeFBO != nullptr)
    {
        const int i = GetFirstValidColorAttachmentNdx(m_State.activeFBO);
        RenderSurfaceGLES30* color = i >= 0 ? m_State.activeFBO->GetColorAttachment(i) : nullptr;
        if (color == nullptr || !IsScreenshotFormat(color->internalFormat))
        {
            ErrorString("Active FBO is not compatible with screenshots");
            return false;
        }
        if (color->samples < 2)
        {
            GLES_CHK(glReadBuffer(GL_COLOR_ATTACHMENT0 + i));
            GLES_CHK(glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out));
            return true;
        }
        FramebufferObjectGLES30* resolve =
            GetResolveFramebufferObjectGLES30(&manager, color->internalFormat, 0, color->width, color->height);
        GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve->GetName()));
        ReadBufferAndDrawBuffer0(GL_COLOR_ATTACHMENT0 + i);
        GLES_CHK(glBlitFramebuffer(0, 0, x + w, y + h, 0, 0, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST));
        GLES_CHK(glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve->GetName()));
        GLES_CHK(glReadBuffer(GL_COLOR_ATTACHMENT0));
        GLES_CHK(glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out));
        BindFramebufferObjectGLES30(m_State.activeFBO);
        return true;
    }
    if (!DefaultFramebufferMultisampled())
    {
        GLES_CHK(glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out));
        return true;
    }
    FramebufferObjectGLES30* resolve =
        GetResolveFramebufferObjectGLES30(&manager, GetDefaultFramebufferColorFormatGLES30(), 0, x + w, y + h);
    GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve->GetName()));
    ReadBufferAndDrawBuffer0(GL_COLOR_ATTACHMENT0);
    GLES_CHK(glBlitFramebuffer(0, 0, x + w, y + h, 0, 0, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST));
    GLES_CHK(glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve->GetName()));
    GLES_CHK(glReadBuffer(GL_COLOR_ATTACHMENT0));
    GLES_CHK(glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, out));
    BindDefaultFramebufferGLES30();
    GLES_CHK(glReadBuffer(GL_COLOR_ATTACHMENT0));
    return true;
}

bool GfxDeviceGLES30::ReadbackImage(ImageReference& image, int x, int y, int w, int h, int destX, int destY)
{
    if (!gles::ClipReadbackToImage(image, x, y, w, h, destX, destY))
        return false;
    GLES_CHK(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    if (image.GetFormat() == kTexFormatRGBA32 && destX == 0 && image.GetRowBytes() == w * 4)
        return CaptureScreenshot(x, y, w, h, image.GetImageData() + size_t(destY) * size_t(image.GetRowBytes()));
    std::vector<uint8_t> buffer(size_t(w) * 4 * size_t(h), 0);
    if (!CaptureScreenshot(x, y, w, h, buffer.data()))
        return false;
    ImageReference source(w, h, w * 4, kTexFormatRGBA32, buffer.data());
    image.BlitImage(destX, destY, source);
    return true;
}

void GfxDeviceGLES30::GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int w,
                                            int h)
{
    RenderSurfaceGLES30* surface = SurfaceOf(color);
    if (surface == nullptr)
        return;
    if (surface->samples >= 2)
    {
        ErrorString("GrabIntoRenderTexture(): Grabbing to MSAA RenderSurfaces is not supported");
        return;
    }
    FramebufferObjectGLES30* active = m_State.activeFBO;
    RenderSurfaceGLES30* activeColor = nullptr;
    int activeIndex = 0;
    if (active != nullptr)
    {
        activeIndex = std::max(GetFirstValidColorAttachmentNdx(active), 0);
        activeColor = active->GetColorAttachment(activeIndex);
    }
    const bool multisampled = active != nullptr ? (activeColor && activeColor->samples > 1) : DefaultFramebufferMultisampled();
    if (surface->type == RenderSurfaceGLES30::kSurfaceTexture2D && active == nullptr && !multisampled)
    {
        BindTextureForEditing(surface->textureID, kTexDim2D);
        GLES_CHK(glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, w, h));
        return;
    }
    FramebufferObjectManagerGLES30& manager = GetFBOManager();
    FramebufferObjectGLES30* target = manager.GetFramebufferObject(Single(surface));
    unsigned sourceFormat = GetDefaultFramebufferColorFormatGLES30();
    int sourceWidth = x + w, sourceHeight = y + h;
    GLenum readBuffer = GL_COLOR_ATTACHMENT0;
    if (activeColor != nullptr)
    {
        sourceFormat = activeColor->internalFormat;
        sourceWidth = activeColor->width;
        sourceHeight = activeColor->height;
        readBuffer = GL_COLOR_ATTACHMENT0 + activeIndex;
    }
    if (sourceFormat == surface->internalFormat && x == 0 && y == 0)
    {
        GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->GetName()));
        ReadBufferAndDrawBuffer0(readBuffer);
    }
    else
    {
        FramebufferObjectGLES30* resolve =
            GetResolveFramebufferObjectGLES30(&manager, sourceFormat, 0, sourceWidth, sourceHeight);
        GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve->GetName()));
        ReadBufferAndDrawBuffer0(readBuffer);
        GLES_CHK(glBlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, 0, sourceWidth, sourceHeight,
                                   GL_COLOR_BUFFER_BIT, GL_NEAREST));
        GLES_CHK(glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve->GetName()));
        GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->GetName()));
        ReadBufferAndDrawBuffer0(GL_COLOR_ATTACHMENT0);
    }
    GLES_CHK(glBlitFramebuffer(x, y, x + w, y + h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST));
    BindFramebufferObjectGLES30(active);
    GLES_CHK(glReadBuffer(GL_COLOR_ATTACHMENT0));
}

void GfxDeviceGLES30::UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int width,
                                      int height, TextureFormat format, int mipCount, uint32_t uploadFlags,
                                      int skipMipLevels, int colorSpace)
{
    UploadTexture2DGLES3(texture, dim, data, width, height, format, mipCount, uploadFlags, skipMipLevels, colorSpace);
}

void GfxDeviceGLES30::UploadTextureSubData2D(TextureID texture, const uint8_t* data, int mipLevel, int x, int y,
                                             int width, int height, TextureFormat format, int colorSpace)
{
    UploadTextureSubData2DGLES3(texture, data, mipLevel, x, y, width, height, format, colorSpace);
}

void GfxDeviceGLES30::UploadTextureCube(TextureID texture, const uint8_t* data, int faceDataSize, int size,
                                        TextureFormat format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    UploadTextureCubeGLES3(texture, data, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
}

void GfxDeviceGLES30::UploadTexture3D(TextureID texture, const uint8_t* data, int width, int height, int depth,
                                      TextureFormat format, int mipCount, uint32_t uploadFlags)
{
    UploadTexture3DGLES3(texture, data, width, height, depth, format, mipCount, uploadFlags);
}
