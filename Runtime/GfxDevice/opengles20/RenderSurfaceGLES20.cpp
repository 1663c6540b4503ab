/*
 * Creates render surfaces, groups them into framebuffers and switches between them lazily.
 * SetRenderTargetGLES2 only records the wanted attachments in s_ActiveFBO;
 * gles2::PrepareDrawIntoActiveFBO later binds them, copies them to s_BoundFBO, applies viewport
 * and scissor and carries out pending clears. Framebuffer objects are built on first use and
 * cached in s_FBOMap under the surface pointers, so a surface has to leave that map before its
 * memory is freed. InitBackBufferGLES2 must run first, because it sets up the static back buffer
 * records that form the default target. The state is file-wide and unlocked, and the GL calls need
 * the context to be current on the calling thread.
 */
#include "Runtime/GfxDevice/opengles20/RenderSurfaceGLES20.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles20/GfxDeviceGLES20.h"
#include "Runtime/GfxDevice/opengles/ExtFuncGLES.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/LogAssert.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstring>
#include <map>

using namespace gles; // the render-texture format codes

namespace
{
// Key of the framebuffer cache: the surfaces, mip level and cube face that define one framebuffer.
// Unused colour slots must stay null, because the comparisons look at all four slots whatever
// colorCount says.
struct FramebufferAttachmentsGLES2
{
    RenderSurfaceBase* color[4] = {};
    RenderSurfaceBase* depth = nullptr;
    int colorCount = 0;
    int mipLevel = 0;
    // -1 means no face was chosen; GetFBOFromAttachments turns it into face 0 when the surface is
    // a cube map.
    int face = -1;

    bool operator==(const FramebufferAttachmentsGLES2& o) const
    {
        return std::memcmp(color, o.color, sizeof(color)) == 0 && depth == o.depth && colorCount == o.colorCount &&
               mipLevel == o.mipLevel && face == o.face;
    }
};

// Strict ordering for the map, comparing field by field until one differs. It must cover the same
// fields as operator==; a field left out here would make two different targets share one
// framebuffer.
struct FramebufferAttachmentsGLES2Compare
{
    bool operator()(const FramebufferAttachmentsGLES2& a, const FramebufferAttachmentsGLES2& b) const
    {
        // Pointers are compared as integers, because the built-in < on unrelated pointers has no
        // guaranteed order.
        for (int i = 0; i < 4; ++i)
        {
            if (a.color[i] != b.color[i])
                return uintptr_t(a.color[i]) < uintptr_t(b.color[i]);
        }
        if (a.depth != b.depth)
            return uintptr_t(a.depth) < uintptr_t(b.depth);
        if (a.colorCount != b.colorCount)
            return a.colorCount < b.colorCount;
        if (a.mipLevel != b.mipLevel)
            return a.mipLevel < b.mipLevel;
        return a.face < b.face;
    }
};

// Maps an attachment set to its GL framebuffer name. Names supplied from outside through
// RegisterExternalFBO live here next to the ones built on demand.
typedef std::map<FramebufferAttachmentsGLES2, GLuint, FramebufferAttachmentsGLES2Compare> FBOMap;

// The target that was asked for last. GL may still have another framebuffer bound until
// s_ActiveFBOPrepared is true.
FramebufferAttachmentsGLES2 s_ActiveFBO;
// The target that the last prepare step bound. Pending discards and clears and the MSAA resolve
// work on this one, not on s_ActiveFBO.
FramebufferAttachmentsGLES2 s_BoundFBO;
// Key for the back buffer, made of the addresses of the two static records below. The key stays
// the same when the framebuffer behind it changes; only its entry in s_FBOMap is replaced.
FramebufferAttachmentsGLES2 s_DefaultFBO;
bool s_ActiveFBOPrepared = false;
FBOMap s_FBOMap;
GLint gDefaultFBO = 0;
// Reported by the colour format getters for back buffer surfaces, whose own format field they do
// not consult.
int s_DefaultColorFormat = 0;
bool s_DefaultFBInited = false;
RenderSurfaceGLES2 s_BackBufferColor;
RenderSurfaceGLES2 s_BackBufferDepth;
// Stand in for a missing colour or depth surface in a key, so that such framebuffers can be
// registered and found again. Both have texture and renderbuffer 0.
RenderSurfaceGLES2 s_PlaceholderColor;
RenderSurfaceGLES2 s_PlaceholderDepth;
// Last requested rectangles, kept so that ForceSetActiveFBO can apply them again after a bind.
int s_Viewport[4] = {};
int s_Scissor[4] = {};

RenderSurfaceGLES2* Surface(RenderSurfaceBase* s) { return static_cast<RenderSurfaceGLES2*>(s); }

GLuint GLTextureName(TextureID id) { return GLuint(TextureIdMap::QueryNativeTexture(id)); }

// Gives a nonzero texture ID a GL name if it has none yet. Only the name is created; storage is
// allocated by the caller.
void EnsureGLTexture(TextureID id)
{
    if (id.m_ID != 0 && GLTextureName(id) == 0)
    {
        GLuint name = 0;
        GLES_CHK(glGenTextures(1, &name));
        TextureIdMap::UpdateTexture(id, name);
    }
}

// Matches exact channel sizes and falls back to kRTARGB32 for the rest: 5,6,5,0 gives kRTRGB565,
// while 8,8,8,8 and 5,6,5,8 both give kRTARGB32.
int FormatFromBits(int r, int g, int b, int a)
{
    if (r == 4 && g == 4 && b == 4 && a == 4)
        return kRTARGB4444;
    if (r == 5 && g == 5 && b == 5 && a == 1)
        return kRTARGB1555;
    if (r == 5 && g == 6 && b == 5 && a == 0)
        return kRTRGB565;
    return kRTARGB32;
}

// Asks GL about the framebuffer bound at this moment, so the answer is meaningful only while the
// wanted target is bound.
int CurrentFBFormatFromBits()
{
    GLint r = 0, g = 0, b = 0, a = 0;
    GLES_CHK(glGetIntegerv(GL_RED_BITS, &r));
    GLES_CHK(glGetIntegerv(GL_GREEN_BITS, &g));
    GLES_CHK(glGetIntegerv(GL_BLUE_BITS, &b));
    GLES_CHK(glGetIntegerv(GL_ALPHA_BITS, &a));
    return FormatFromBits(r, g, b, a);
}

// Allocates storage for the bound renderbuffer. Without multisample support, or with samples at 1
// or below, it allocates a single-sampled buffer and reports nothing.
void RenderbufferStorage(GLenum format, int width, int height, int samples)
{
    if (samples > 1 && gGraphicsCaps.hasMultiSample && gExtFuncGLES2.glRenderbufferStorageMultisample)
        GLES_CHK(gExtFuncGLES2.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height));
    else
        GLES_CHK(glRenderbufferStorage(GL_RENDERBUFFER, format, width, height));
}

// Returns the cached framebuffer for a key or builds one. A hit leaves the GL binding alone, but a
// miss leaves the new framebuffer bound, so callers that care about the binding must read it
// beforehand or bind explicitly afterwards.
GLuint GetFBOFromAttachments(const FramebufferAttachmentsGLES2& att)
{
    FBOMap::iterator it = s_FBOMap.find(att);
    if (it != s_FBOMap.end())
        return it->second;

    GLuint fbo = 0;
    GLES_CHK(glGenFramebuffers(1, &fbo));
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, fbo));
    GLenum drawBuffers[4] = {};
    for (int i = 0; i < att.colorCount && i < 4; ++i)
    {
        RenderSurfaceGLES2* c = Surface(att.color[i]);
        const GLenum attachment = GL_COLOR_ATTACHMENT0 + i;
        drawBuffers[i] = attachment;
        // An empty slot keeps its position and gets GL_NONE as draw buffer. With slots 0 and 2
        // filled, the list is attachment 0, none, attachment 2.
        if (c == nullptr)
        {
            drawBuffers[i] = GL_NONE;
            continue;
        }
        const GLuint tex = GLTextureName(c->textureID);
        // Surfaces without a GL texture use their renderbuffer. A colour surface with a depth
        // format goes this way too; its renderbuffer is 0 unless one was supplied from outside,
        // and then the slot is detached and its draw buffer switched off.
        if (tex == 0 || IsDepthRTFormat(c->format))
        {
            GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, c->renderBuffer));
            if (c->renderBuffer == 0)
                drawBuffers[i] = GL_NONE;
        }
        else if (c->dimOrStencil == kTexDimCube)
        {
            // Clamps the face to 0..5, so -1 selects the +X face and 7 selects the last one. An
            // unclamped value would name an enum outside the six cube faces.
            const int face = att.face < 0 ? 0 : (att.face > 5 ? 5 : att.face);
            GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, tex,
                                            att.mipLevel));
        }
        else if (c->samples > 1 && g_GraphicsCapsGLES && g_GraphicsCapsGLES->hasMSAARenderToTextureExt &&
                 gExtFuncGLES2.glFramebufferTexture2DMultisample)
        {
            GLES_CHK(gExtFuncGLES2.glFramebufferTexture2DMultisample(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, tex,
                                                                     att.mipLevel, c->samples));
        }
        else
        {
            GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, tex, att.mipLevel));
        }
    }
    if (g_GraphicsCapsGLES && g_GraphicsCapsGLES->hasDrawBuffers && gExtFuncGLES2.glDrawBuffers)
        GLES_CHK(gExtFuncGLES2.glDrawBuffers(att.colorCount, drawBuffers));

    if (RenderSurfaceGLES2* d = Surface(att.depth))
    {
        const GLuint tex = GLTextureName(d->textureID);
        // On depth surfaces dimOrStencil is a stencil flag; on colour surfaces the same field
        // holds the texture dimension.
        const bool stencil = d->dimOrStencil != 0;
        if (tex != 0)
        {
            GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0));
            // A packed depth texture is attached a second time as stencil only if the device
            // accepts it in that role. Otherwise name 0 detaches the stencil point.
            const GLuint stencilTex = gGraphicsCaps.hasDepthStencilAsStencil && stencil ? tex : 0;
            GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, stencilTex, 0));
        }
        else
        {
            GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, d->renderBuffer));
            const GLuint stencilRB = gGraphicsCaps.hasStencil && stencil ? d->renderBuffer : 0;
            GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencilRB));
        }
    }
    // An incomplete framebuffer is cached all the same; drawing into it draws nothing.
    GLES_CHK(glCheckFramebufferStatus(GL_FRAMEBUFFER));
    s_FBOMap[att] = fbo;
    return fbo;
}

// Binds the active target without checking whether it is bound already, and reapplies the stored
// viewport and scissor. GL keeps those two per context and not per framebuffer, so the rectangles
// of the previous target would otherwise stay in effect.
void ForceSetActiveFBO()
{
    const GLuint fbo = GetFBOFromAttachments(s_ActiveFBO);
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, fbo));
    GLES_CHK(glViewport(s_Viewport[0], s_Viewport[1], s_Viewport[2], s_Viewport[3]));
    GLES_CHK(glScissor(s_Scissor[0], s_Scissor[1], s_Scissor[2], s_Scissor[3]));
}

// Tells the driver that the contents of the bound framebuffer need not be kept. Does nothing if
// the extension or its entry point is absent.
void DiscardCurrentFBImpl(bool color, bool depth)
{
    if (!(g_GraphicsCapsGLES && g_GraphicsCapsGLES->hasDiscardFramebuffer && gExtFuncGLES2.glDiscardFramebuffer))
        return;
    GLenum names[3] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
    GLint bound = 0;
    GLES_CHK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound));
    // Framebuffer 0 takes the names GL_COLOR_EXT, GL_DEPTH_EXT and GL_STENCIL_EXT, while
    // framebuffer objects take attachment names. The binding is checked as well because the back
    // buffer can live in a nonzero framebuffer supplied by the shell.
    if (s_ActiveFBO.color[0] && s_ActiveFBO.color[0]->backBuffer && bound == 0)
    {
        names[0] = GL_COLOR_EXT;
        names[1] = GL_DEPTH_EXT;
        names[2] = GL_STENCIL_EXT;
    }
    if (color && depth)
        GLES_CHK(gExtFuncGLES2.glDiscardFramebuffer(GL_FRAMEBUFFER, 3, names));
    else if (color)
        GLES_CHK(gExtFuncGLES2.glDiscardFramebuffer(GL_FRAMEBUFFER, 1, names));
    else if (depth)
        GLES_CHK(gExtFuncGLES2.glDiscardFramebuffer(GL_FRAMEBUFFER, 2, names + 1));
}

// Takes the pending discard (or clear) of the bound target and carries it out.
void DiscardContentsImpl(bool clear)
{
    // Each flag is reset as it is read, so a request is used up even if nothing is done with it,
    // for example a clear while clearAfterDiscard is off.
    RenderSurfaceBase* color = s_BoundFBO.color[0];
    RenderSurfaceBase* depth = s_BoundFBO.depth;
    bool colorFlag = false, depthFlag = false;
    if (color)
    {
        bool& f = clear ? color->shouldClear : color->shouldDiscard;
        colorFlag = f;
        f = false;
    }
    if (depth)
    {
        bool& f = clear ? depth->shouldClear : depth->shouldDiscard;
        depthFlag = f;
        f = false;
    }
    if (!colorFlag && !depthFlag)
        return;
    if (clear)
    {
        if (gGraphicsCaps.clearAfterDiscard)
        {
            const float black[4] = {0, 0, 0, 1};
            // Colour contributes 1 and depth contributes 6, so a request for both passes 7.
            const uint32_t flags = (colorFlag ? 1u : 0u) | (depthFlag ? 6u : 0u);
            // Mostly inside the target's first draw, whose states are applied by now.
            GfxDevice& device = GetRealGfxDevice();
            if (device.GetRenderer() == kGfxRendererOpenGLES20)
                static_cast<GfxDeviceGLES20&>(device).ClearKeepingDrawStates(flags, black, 1.0f, 0);
            else
                device.Clear(flags, black, 1.0f, 0);
        }
    }
    else
    {
        DiscardCurrentFBImpl(colorFlag, depthFlag);
    }
}

// Tests all four colour slots regardless of colorCount. A null surface would match an empty slot,
// so callers pass a real one.
bool Contains(const FramebufferAttachmentsGLES2& att, RenderSurfaceBase* s)
{
    if (att.depth == s)
        return true;
    for (int i = 0; i < 4; ++i)
    {
        if (att.color[i] == s)
            return true;
    }
    return false;
}

// Resolves the bound framebuffer into the destination (null: the shell's framebuffer). The
// multisampled source is discarded afterwards only when its contents are done with: read-back and
// grab leave it to be drawn on.
void ResolveMSAA(RenderSurfaceBase* destination, bool discardSource = true)
{
    if (!(g_GraphicsCapsGLES && g_GraphicsCapsGLES->hasMSAAResolve && gExtFuncGLES2.glResolveMultisampleFramebufferAPPLE))
        return;
    // A pending depth discard has to happen before the binds below, while GL_FRAMEBUFFER still
    // names the multisampled source.
    if (s_BoundFBO.depth && s_BoundFBO.depth->shouldDiscard)
    {
        DiscardCurrentFBImpl(false, true);
        s_BoundFBO.depth->shouldDiscard = false;
    }
    // Read before GetFBOFromAttachments, which binds a new framebuffer on a cache miss and would
    // hide the source.
    GLint readFBO = 0;
    GLES_CHK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &readFBO));
    FramebufferAttachmentsGLES2 att;
    att.color[0] = destination ? destination : &s_PlaceholderColor;
    // The placeholder depth makes this the same key that RegisterExternalFBO builds when it gets
    // no depth surface, so a framebuffer registered that way is found here. With a null
    // destination both slots are placeholders.
    att.depth = &s_PlaceholderDepth;
    att.colorCount = 1;
    const GLuint drawFBO = GetFBOFromAttachments(att);
    // After the resolve the destination stays bound for drawing and the source for reading.
    // Callers that go on using the source must bind it again.
    GLES_CHK(glBindFramebuffer(GL_DRAW_FRAMEBUFFER_APPLE, drawFBO));
    GLES_CHK(glBindFramebuffer(GL_READ_FRAMEBUFFER_APPLE, readFBO));
    GLES_CHK(gExtFuncGLES2.glResolveMultisampleFramebufferAPPLE());
    if (!discardSource)
        return;
    // The source is the read framebuffer now; GL_FRAMEBUFFER would name the resolved copy.
    if (g_GraphicsCapsGLES->hasDiscardFramebuffer && gExtFuncGLES2.glDiscardFramebuffer)
    {
        const GLenum color = GL_COLOR_ATTACHMENT0;
        GLES_CHK(gExtFuncGLES2.glDiscardFramebuffer(GL_READ_FRAMEBUFFER_APPLE, 1, &color));
    }
    if (s_BoundFBO.color[0])
        s_BoundFBO.color[0]->shouldDiscard = false;
}

// Limits samples to 1..maxSamples. With a maximum of 4, a request of 0 becomes 1 and 8 becomes 4;
// without capability data the result is 1.
int ClampSamples(int samples)
{
    const int maxSamples = std::max(g_GraphicsCapsGLES ? g_GraphicsCapsGLES->maxSamples : 1, 1);
    return std::clamp(samples, 1, maxSamples);
}

RenderSurfaceGLES2* NewSurface(TextureID texture, int width, int height, uint32_t flags, int samples, bool color,
                               int format, unsigned renderBuffer)
{
    RenderSurfaceGLES2* s = new RenderSurfaceGLES2();
    s->textureID = texture;
    s->width = width;
    s->height = height;
    s->samples = ClampSamples(samples);
    s->flags = flags;
    s->colorSurface = color;
    s->format = format;
    s->renderBuffer = renderBuffer;
    return s;
}

// Resets a static record. backBuffer is set for placeholders too, which makes
// DestroyRenderSurfaceGLES2 ignore them; they must never reach delete.
void InitSurfaceRecord(RenderSurfaceGLES2& s, bool color)
{
    s = RenderSurfaceGLES2();
    s.samples = 1;
    s.backBuffer = true;
    s.colorSurface = color;
}
} // namespace

// Creates a colour surface and its storage: a texture if the ID is nonzero, a new renderbuffer if
// it is zero, and no storage at all if an external renderbuffer is given. Returns null for an
// unsupported format. The caller releases the result through DestroyRenderSurfaceGLES2.
RenderSurfaceBase* CreateRenderColorSurfaceGLES2(TextureID texture, unsigned externalRenderBuffer, int width,
                                                 int height, TextureDimension dim, uint32_t createFlags, int format,
                                                 int samples)
{
    // The range test stands before the table lookup because format is used as an index.
    if (!gGraphicsCaps.hasRenderToTexture || format < 0 || format >= kGraphicsCapsRenderTextureFormatCount ||
        !gGraphicsCaps.supportsRenderTextureFormat[format])
        return nullptr;
    RenderSurfaceGLES2* s = NewSurface(texture, width, height, createFlags, samples, true, format, externalRenderBuffer);
    s->dimOrStencil = dim;
    if (texture.m_ID != 0 && externalRenderBuffer == 0)
        EnsureGLTexture(texture);
    // A depth format gets no colour storage. The surface is returned with its dimensions and, if a
    // texture ID was given, a texture name.
    if (IsDepthRTFormat(format))
        return s;

    const GLenum half = g_GraphicsCapsGLES ? GLenum(g_GraphicsCapsGLES->halfFloatType) : GL_HALF_FLOAT_OES;
    GLenum glFormat = 0, glType = 0;
    switch (format)
    {
    case kRTARGB32: glFormat = GL_RGBA; glType = GL_UNSIGNED_BYTE; break;
    case kRTARGBHalf: glFormat = GL_RGBA; glType = half; break;
    case kRTRGB565: glFormat = GL_RGB; glType = GL_UNSIGNED_SHORT_5_6_5; break;
    case kRTARGB4444: glFormat = GL_RGBA; glType = GL_UNSIGNED_SHORT_4_4_4_4; break;
    case kRTARGB1555: glFormat = GL_RGBA; glType = GL_UNSIGNED_SHORT_5_5_5_1; break;
    case kRTARGBFloat: glFormat = GL_RGBA; glType = GL_FLOAT; break;
    case kRTRGFloat: glFormat = GL_RG_EXT; glType = GL_FLOAT; break;
    case kRTRGHalf: glFormat = GL_RG_EXT; glType = half; break;
    case kRTRFloat: glFormat = GL_RED_EXT; glType = GL_FLOAT; break;
    case kRTRHalf: glFormat = GL_RED_EXT; glType = half; break;
    case kRTR8: glFormat = GL_RED_EXT; glType = GL_UNSIGNED_BYTE; break;
    default: break;
    }
    // Only the 8-bit RGBA format has an sRGB variant here; the flag has no effect on the other
    // formats.
    if ((createFlags & kSurfaceCreateSRGB) && format == kRTARGB32)
    {
        glFormat = GL_SRGB_ALPHA_EXT;
        glType = GL_UNSIGNED_BYTE;
    }

    GfxDevice& device = GetRealGfxDevice();
    if (texture.m_ID != 0 && externalRenderBuffer == 0)
    {
        // Binds through the device instead of calling glBindTexture, then allocates on texture
        // unit 0. The texture therefore stays bound to that unit after the function returns.
        device.SetTexture(kShaderFragment, 0, 0, texture, dim, 0.0f);
        if (dim == kTexDimCube)
        {
            // All six faces need storage of the same size and format before the cube map is
            // complete and mipmaps can be generated.
            for (int f = 0; f < 6; ++f)
                GLES_CHK(glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, glFormat, width, height, 0, glFormat,
                                      glType, nullptr));
            if (createFlags & kSurfaceCreateMipmap)
                GLES_CHK(glGenerateMipmap(GL_TEXTURE_CUBE_MAP));
        }
        else
        {
            // ES 2.0 without an NPOT extension samples such textures only with clamped wrapping
            // and a filter that uses no mipmaps, so these settings make the texture usable at any
            // size.
            GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST));
            GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST));
            GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
            GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
            GLES_CHK(glTexImage2D(GL_TEXTURE_2D, 0, glFormat, width, height, 0, glFormat, glType, nullptr));
            if (createFlags & kSurfaceCreateMipmap)
                GLES_CHK(glGenerateMipmap(GL_TEXTURE_2D));
        }
    }
    else if (texture.m_ID == 0 && externalRenderBuffer == 0)
    {
        const GLenum rbFormat = format == kRTARGB32 ? GL_RGBA8_OES : (format == kRTRGB565 ? GL_RGB565 : 0);
        GLES_CHK(glGenRenderbuffers(1, &s->renderBuffer));
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, s->renderBuffer));
        RenderbufferStorage(rbFormat, width, height, s->samples);
    }
    return s;
}

// Creates a depth surface, with stencil if the format and device allow it. As for colour, a
// nonzero texture ID selects a texture, and an external renderbuffer is recorded without
// allocating anything.
RenderSurfaceBase* CreateRenderDepthSurfaceGLES2(TextureID texture, unsigned externalRenderBuffer, int width,
                                                 int height, uint32_t createFlags, int depthFormat, int samples)
{
    if (!gGraphicsCaps.hasRenderToTexture)
        return nullptr;
    RenderSurfaceGLES2* s =
        NewSurface(texture, width, height, createFlags, samples, false, depthFormat, externalRenderBuffer);
    if (texture.m_ID != 0 && externalRenderBuffer == 0)
        EnsureGLTexture(texture);
    if (externalRenderBuffer != 0)
        return s;

    GLenum rbFormat, texFormat, texType;
    const bool hasDepth24 = g_GraphicsCapsGLES && g_GraphicsCapsGLES->hasDepth24;
    // Format 2 becomes packed depth-stencil if the device has stencil, plain 24-bit depth if it
    // has only that, and 16-bit depth otherwise. Other format values go straight to the 16-bit
    // branch.
    if (depthFormat == 2 && gGraphicsCaps.hasStencil)
    {
        s->dimOrStencil = 1;
        rbFormat = GL_DEPTH24_STENCIL8_OES;
        texFormat = GL_DEPTH_STENCIL_OES;
        texType = GL_UNSIGNED_INT_24_8_OES;
    }
    else if (depthFormat == 2 && hasDepth24)
    {
        rbFormat = GL_DEPTH_COMPONENT24_OES;
        texFormat = GL_DEPTH_COMPONENT;
        texType = GL_UNSIGNED_INT;
    }
    else
    {
        rbFormat = g_GraphicsCapsGLES && g_GraphicsCapsGLES->hasNonLinearDepth ? GL_DEPTH_COMPONENT16_NONLINEAR_NV
                                                                                : GL_DEPTH_COMPONENT16;
        texFormat = GL_DEPTH_COMPONENT;
        texType = GL_UNSIGNED_SHORT;
    }
    GfxDevice& device = GetRealGfxDevice();
    if (texture.m_ID != 0 && GLTextureName(texture) != 0)
    {
        device.SetTexture(kShaderFragment, 0, 0, texture, kTexDim2D, 0.0f);
        GLES_CHK(glTexImage2D(GL_TEXTURE_2D, 0, texFormat, width, height, 0, texFormat, texType, nullptr));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
        // Turns on comparison sampling, so the sampler returns the result of reference <= stored
        // depth instead of the depth itself.
        if (createFlags & kSurfaceCreateShadowmap)
        {
            GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE_EXT, GL_COMPARE_REF_TO_TEXTURE_EXT));
            GLES_CHK(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC_EXT, GL_LEQUAL));
        }
        device.SetTexture(kShaderFragment, 0, 0, TextureID(), kTexDim2D, 0.0f);
    }
    else if (depthFormat != 0)
    {
        GLES_CHK(glGenRenderbuffers(1, &s->renderBuffer));
        GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, s->renderBuffer));
        RenderbufferStorage(rbFormat, width, height, s->samples);
    }
    return s;
}

// Frees a surface and removes each trace of it from the cache and the current targets, then resets
// the caller's handle. Null and back buffer surfaces are left alone, and in that case the handle
// is not reset either.
void DestroyRenderSurfaceGLES2(RenderSurfaceHandle& handle)
{
    RenderSurfaceGLES2* s = Surface(handle.object);
    if (s == nullptr || s->backBuffer)
        return;
    if (s->textureID.m_ID != 0)
        GetRealGfxDevice().DeleteTexture(s->textureID);

    // Entries are keyed by address. If one survived, a new surface allocated at the same address
    // would be given a framebuffer with the deleted attachments.
    for (FBOMap::iterator it = s_FBOMap.begin(); it != s_FBOMap.end();)
    {
        if (!Contains(it->first, s))
        {
            ++it;
            continue;
        }
        GLint previous = 0;
        GLES_CHK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous));
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, it->second));
        for (int i = 0; i < it->first.colorCount; ++i)
            GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, GL_RENDERBUFFER, 0));
        GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0));
        GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0));
        // Restores the earlier binding unless it is the framebuffer about to be deleted, in which
        // case 0 is bound.
        GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous) == it->second ? 0 : previous));
        GLES_CHK(glDeleteFramebuffers(1, &it->second));
        it = s_FBOMap.erase(it);
    }
    // Runs after the purge and before the delete: the target falls back to the default framebuffer
    // while s is still a valid pointer to compare with.
    if (Contains(s_ActiveFBO, s))
    {
        ErrorString("RenderTexture warning: Destroying active render texture. Switching to main context.");
        s_ActiveFBO = s_DefaultFBO;
        s_BoundFBO = s_DefaultFBO;
        ForceSetActiveFBO();
    }
    else if (Contains(s_BoundFBO, s))
    {
        s_BoundFBO = s_DefaultFBO;
        ForceSetActiveFBO();
    }
    // Only surfaces without a texture ID delete their renderbuffer here.
    if (s->renderBuffer != 0 && s->textureID.m_ID == 0)
        GLES_CHK(glDeleteRenderbuffers(1, &s->renderBuffer));
    delete s;
    handle.Reset();
}

// Records a new target and returns true, or returns false without side effects if it equals the
// current one. The mip level and face take part in the comparison, so the same surface with
// another face counts as a change. The count is limited to 0..4: -1 becomes 0 and 6 becomes 4.
bool SetRenderTargetGLES2(int count, RenderSurfaceHandle* colors, RenderSurfaceHandle depth, int mipLevel,
                          CubemapFace face)
{
    FramebufferAttachmentsGLES2 att;
    att.colorCount = count < 0 ? 0 : (count > 4 ? 4 : count);
    for (int i = 0; i < att.colorCount; ++i)
        att.color[i] = colors[i].object;
    att.depth = depth.object;
    att.mipLevel = mipLevel;
    att.face = face;
    if (att == s_ActiveFBO)
        return false;
    GetRealGfxDevice().GetFrameStats().GetStateStats().counters[0] += 1;
    // Must come before any framebuffer of this code is bound, since the first call reads the
    // shell's framebuffer from the current GL binding.
    EnsureDefaultFBInitedGLES2();
    // The pending discard belongs to the target being left, so it is carried out before
    // s_ActiveFBO changes; DiscardCurrentFBImpl still looks at the old value to choose the
    // attachment names.
    DiscardContentsImpl(false);
    s_ActiveFBO = att;
    // Makes the next PrepareDrawIntoActiveFBO bind the new target. Several target changes without
    // a draw in between thus cost no framebuffer binds, unless bindRenderTargetImmediately is set.
    s_ActiveFBOPrepared = false;
    if (gGraphicsCaps.bindRenderTargetImmediately)
        gles2::PrepareDrawIntoActiveFBO();
    return true;
}

// Only marks the surface. The discard is carried out when SetRenderTargetGLES2 leaves the target,
// the clear when the target is next prepared. A discard is noted only for the current depth
// surface or the colour surface in slot 0.
void DiscardContentsGLES2(RenderSurfaceHandle& handle)
{
    RenderSurfaceBase* s = handle.object;
    if (s == nullptr)
        return;
    const bool hasDiscard = g_GraphicsCapsGLES && g_GraphicsCapsGLES->hasDiscardFramebuffer;
    const bool isTarget = s->colorSurface ? s_ActiveFBO.color[0] == s : s_ActiveFBO.depth == s;
    s->shouldDiscard = hasDiscard && isTarget;
    s->shouldClear = gGraphicsCaps.clearAfterDiscard;
}

void DiscardDefaultFBODepthIfCurrent()
{
    if (s_BoundFBO.depth == &s_BackBufferDepth)
        DiscardCurrentFBImpl(false, true);
}

// Makes the default framebuffer the wanted target without touching GL. The bind and the optional
// clear follow at the next prepare step.
void SetBackBufferGLES2(bool clear)
{
    s_BackBufferColor.shouldClear = clear;
    s_BackBufferDepth.shouldClear = clear;
    s_ActiveFBO = s_DefaultFBO;
    s_ActiveFBOPrepared = false;
}

// On the first call, takes the framebuffer that is currently bound as the default one, which
// matters on platforms where the shell draws into a nonzero framebuffer. The result replaces the 0
// that InitBackBufferGLES2 entered in the map.
void EnsureDefaultFBInitedGLES2()
{
    if (s_DefaultFBInited)
        return;
    s_DefaultFBInited = true;
    GLES_CHK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &gDefaultFBO));
    s_DefaultColorFormat = CurrentFBFormatFromBits();
    s_FBOMap[s_DefaultFBO] = GLuint(gDefaultFBO);
    GfxDeviceGLES20_InitFramebufferDepthFormat();
}

RenderSurfaceHandle GetActiveRenderColorSurfaceGLES2() { return RenderSurfaceHandle(s_ActiveFBO.color[0]); }
RenderSurfaceHandle GetActiveRenderDepthSurfaceGLES2() { return RenderSurfaceHandle(s_ActiveFBO.depth); }

// A target without any colour surface counts as having colour; only a colour surface with a depth
// format, outside the back buffer, gives false.
bool IsActiveRenderTargetWithColorGLES2()
{
    RenderSurfaceGLES2* c = Surface(s_ActiveFBO.color[0]);
    return c == nullptr || c->backBuffer || !IsDepthRTFormat(c->format);
}

bool IsActiveMSAARenderTargetGLES2()
{
    return s_ActiveFBO.color[0] != nullptr && s_ActiveFBO.color[0]->samples > 1;
}

int GetCurrentFBColorFormatGLES20()
{
    if (RenderSurfaceGLES2* c = Surface(s_ActiveFBO.color[0]))
        return c->backBuffer ? s_DefaultColorFormat : c->format;
    return CurrentFBFormatFromBits();
}

int GetColorFormatGLES20(RenderSurfaceBase* surface)
{
    if (surface == nullptr || surface->backBuffer)
        return s_DefaultColorFormat;
    return Surface(surface)->format;
}

// Checks the two surfaces and hands only the destination on. ResolveMSAA reads from the bound
// framebuffer, so the source has to be the bound target at the time of the call.
void ResolveColorSurfaceGLES2(RenderSurfaceHandle source, RenderSurfaceHandle destination)
{
    RenderSurfaceGLES2* src = Surface(source.object);
    RenderSurfaceGLES2* dst = Surface(destination.object);
    if (!src || !dst || !src->colorSurface || !dst->colorSurface)
    {
        WarningString("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    // The destination must be a texture and the source a renderbuffer; a source that renders
    // straight into a texture is turned away here.
    if (GLTextureName(dst->textureID) == 0 || src->renderBuffer == 0)
    {
        WarningString("RenderTexture: Resolving NULL buffers.");
        return;
    }
    ResolveMSAA(dst);
}

// Makes a single-sampled copy of the active target and leaves it bound for reading. Returns null,
// with no copy made, if the target is not multisampled, the device cannot resolve, or the copy
// cannot be created. The caller saves the framebuffer binding first and passes it to the teardown.
RenderSurfaceBase* ResolveMSAAForReadback_Setup()
{
    RenderSurfaceGLES2* source = Surface(s_ActiveFBO.color[0]);
    if (source == nullptr || source->samples < 2 || !(g_GraphicsCapsGLES && g_GraphicsCapsGLES->hasMSAAResolve))
        return nullptr;
    RenderSurfaceBase* resolved =
        CreateRenderColorSurfaceGLES2(GetRealGfxDevice().CreateTextureID(), 0, source->width, source->height,
                                      kTexDim2D, 0, GetColorFormatGLES20(source), 1);
    if (resolved == nullptr)
        return nullptr;
    // The source keeps its contents, as drawing into it may go on after the read.
    ResolveMSAA(resolved, false);
    FramebufferAttachmentsGLES2 att;
    att.color[0] = resolved;
    att.depth = &s_PlaceholderDepth;
    att.colorCount = 1;
    // This key equals the one ResolveMSAA has just used, so the lookup hits the cache. The bind is
    // still needed because the read binding points at the multisampled source after the resolve.
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, GetFBOFromAttachments(att)));
    return resolved;
}

void ResolveMSAAForReadback_Teardown(int previousFramebuffer, RenderSurfaceBase* resolved)
{
    if (resolved == nullptr)
        return;
    // The saved framebuffer is bound before the copy is destroyed, so the copy's framebuffer is no
    // longer in use when it is deleted.
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFramebuffer)));
    RenderSurfaceHandle handle(resolved);
    DestroyRenderSurfaceGLES2(handle);
}

// Copies a rectangle of the active target to the lower left corner of the destination texture.
void GrabIntoRenderTextureGLES2(RenderSurfaceHandle color, RenderSurfaceHandle, int x, int y, int width, int height)
{
    RenderSurfaceGLES2* dst = Surface(color.object);
    if (dst == nullptr || dst->backBuffer)
        return;
    // The wanted target may not be bound yet; without this step the copy would read from the
    // previous one.
    gles2::PrepareDrawIntoActiveFBO();
    GLint previous = 0;
    GLES_CHK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous));
    RenderSurfaceBase* resolved = nullptr;
    RenderSurfaceGLES2* source = Surface(s_ActiveFBO.color[0]);
    if (IsActiveMSAARenderTargetGLES2() && g_GraphicsCapsGLES && g_GraphicsCapsGLES->hasMSAAResolve)
    {
        // A multisampled framebuffer cannot be copied from: the whole target resolves straight into
        // the destination, a part of it through a resolved copy.
        if (x == 0 && y == 0 && width == source->width && height == source->height)
        {
            ResolveMSAA(dst, false);
            GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous)));
            return;
        }
        resolved = ResolveMSAAForReadback_Setup();
    }
    GfxDevice& device = GetRealGfxDevice();
    device.SetTexture(kShaderFragment, 0, 0, dst->textureID, kTexDim2D, 0.0f);
    GLES_CHK(glPixelStorei(GL_PACK_ALIGNMENT, 1));
    GLES_CHK(glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height));
    // Does nothing if no resolved copy was made.
    ResolveMSAAForReadback_Teardown(previous, resolved);
}

// Resets the static records, targets and cache to their starting state and hands out pointers to
// the back buffer records. Those pointers refer to static objects, so the caller must not delete
// them. Framebuffer 0 is entered as default until EnsureDefaultFBInitedGLES2 reads the real
// binding.
void InitBackBufferGLES2(RenderSurfaceBase** outColor, RenderSurfaceBase** outDepth)
{
    InitSurfaceRecord(s_PlaceholderColor, true);
    InitSurfaceRecord(s_PlaceholderDepth, false);
    InitSurfaceRecord(s_BackBufferColor, true);
    InitSurfaceRecord(s_BackBufferDepth, false);
    s_DefaultFBO = FramebufferAttachmentsGLES2();
    s_DefaultFBO.color[0] = &s_BackBufferColor;
    s_DefaultFBO.depth = &s_BackBufferDepth;
    s_DefaultFBO.colorCount = 1;
    s_ActiveFBO = s_DefaultFBO;
    s_BoundFBO = s_DefaultFBO;
    s_ActiveFBOPrepared = false;
    s_DefaultFBInited = false;
    s_FBOMap.clear();
    s_FBOMap[s_DefaultFBO] = 0;
    *outColor = &s_BackBufferColor;
    *outDepth = &s_BackBufferDepth;
}

namespace
{
// Wraps GL objects owned by the shell in a surface. An existing record is refilled in place, so
// pointers to it and its texture ID remain valid when the shell replaces its buffers.
RenderSurfaceGLES2* FillExternal(RenderSurfaceBase* existing, unsigned texture, unsigned renderBuffer, int width,
                                 int height, int samples, bool backBuffer, bool color, int format)
{
    RenderSurfaceGLES2* s = existing ? Surface(existing) : new RenderSurfaceGLES2();
    // Taken out before the record is reset below, which would otherwise lose the ID. A new ID is
    // made only if there was none.
    TextureID id = s->textureID;
    if (id.m_ID == 0)
        id = GetRealGfxDevice().CreateTextureID();
    TextureIdMap::UpdateTexture(id, texture);
    *s = RenderSurfaceGLES2();
    s->textureID = id;
    s->width = width;
    s->height = height;
    s->samples = ClampSamples(samples);
    s->colorSurface = color;
    s->backBuffer = backBuffer;
    s->format = format;
    // The shell's 24-bit depth is packed depth-stencil where the device makes it so.
    s->dimOrStencil = color ? kTexDim2D : (format == 2 && gGraphicsCaps.hasStencil ? 1 : 0);
    s->renderBuffer = renderBuffer;
    return s;
}
} // namespace

extern "C" RenderSurfaceBase* QuarnCreateUpdateExternalColorSurfaceGLES2(RenderSurfaceBase* surface, unsigned texture,
                                                                        unsigned renderBuffer, int width, int height,
                                                                        bool is32bit, int samples, bool backBuffer)
{
    return FillExternal(surface, texture, renderBuffer, width, height, samples, backBuffer, true,
                        is32bit ? kRTARGB32 : kRTRGB565);
}

extern "C" RenderSurfaceBase* QuarnCreateUpdateExternalDepthSurfaceGLES2(RenderSurfaceBase* surface, unsigned texture,
                                                                        unsigned renderBuffer, int width, int height,
                                                                        bool is24bit, int samples, bool backBuffer)
{
    return FillExternal(surface, texture, renderBuffer, width, height, samples, backBuffer, false, is24bit ? 2 : 1);
}

extern "C" void QuarnDestroyExternalColorSurfaceGLES2(RenderSurfaceBase* surface) { delete Surface(surface); }
extern "C" void QuarnDestroyExternalDepthSurfaceGLES2(RenderSurfaceBase* surface) { delete Surface(surface); }

namespace gles2
{
// Brings GL in line with s_ActiveFBO; call it before drawing into or reading from the target.
// Repeated calls return at once until the target changes.
void PrepareDrawIntoActiveFBO()
{
    if (s_ActiveFBOPrepared)
        return;
    // Set before the work starts, so a nested call made during the clear below returns immediately
    // instead of starting over.
    s_ActiveFBOPrepared = true;
    // Remembered before s_BoundFBO is overwritten, because the mipmaps of the target being left
    // are generated at the end.
    RenderSurfaceGLES2* previous = Surface(s_BoundFBO.color[0]);
    s_BoundFBO = s_ActiveFBO;
    EnsureDefaultFBInitedGLES2();
    ForceSetActiveFBO();
    DiscardContentsImpl(true);
    if (s_BoundFBO.depth)
        s_BoundFBO.depth->shouldClear = false;
    if (s_BoundFBO.color[0])
        s_BoundFBO.color[0]->shouldClear = false;
    // Mipmaps are built when rendering moves to another colour surface, as level 0 is finished by
    // then. Both flags are required: one says the texture has mipmaps, the other that they are to
    // be filled automatically.
    if (previous && previous != s_BoundFBO.color[0] && (previous->flags & kSurfaceCreateMipmap) &&
        (previous->flags & kSurfaceCreateAutoGenMips))
    {
        const bool cube = previous->dimOrStencil == kTexDimCube;
        GetRealGfxDevice().SetTexture(kShaderFragment, 0, 0, previous->textureID, TextureDimension(previous->dimOrStencil),
                                      0.0f);
        GLES_CHK(glGenerateMipmap(cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D));
    }
}

// Forgets the cached names without issuing GL deletes, and forces the next prepare step to look up
// the target again. This also drops the default entry and any registered external framebuffers.
void ClearFBMapping()
{
    s_FBOMap.clear();
    s_ActiveFBOPrepared = false;
}

// Stores the rectangle in any case but sends it to GL only if the active target is bound.
// Otherwise it would land on the previous target; ForceSetActiveFBO applies it later. The scissor
// works the same way.
void SetActiveFBOViewport(int x, int y, int width, int height)
{
    s_Viewport[0] = x;
    s_Viewport[1] = y;
    s_Viewport[2] = width;
    s_Viewport[3] = height;
    if (s_ActiveFBOPrepared)
        GLES_CHK(glViewport(x, y, width, height));
}

void SetActiveFBOScissor(int x, int y, int width, int height)
{
    s_Scissor[0] = x;
    s_Scissor[1] = y;
    s_Scissor[2] = width;
    s_Scissor[3] = height;
    if (s_ActiveFBOPrepared)
        GLES_CHK(glScissor(x, y, width, height));
}

// Enters a framebuffer made elsewhere, so that later lookups with these surfaces return it instead
// of building one. The key has mip 0 and face -1, and a lookup must use the same values to find
// it.
void RegisterExternalFBO(RenderSurfaceBase* color, RenderSurfaceBase* depth, unsigned framebuffer)
{
    FramebufferAttachmentsGLES2 att;
    att.color[0] = color ? color : &s_PlaceholderColor;
    att.depth = depth ? depth : &s_PlaceholderDepth;
    att.colorCount = 1;
    s_FBOMap[att] = framebuffer;
}

// Redirects the back buffer to the given surfaces. Their data is copied into the static records,
// so the addresses in s_DefaultFBO and pointers already handed out remain valid while the map
// entry changes.
void SetAsDefaultFBO(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (color)
        static_cast<RenderSurfaceGLES2&>(s_BackBufferColor) = *Surface(color);
    if (depth)
        static_cast<RenderSurfaceGLES2&>(s_BackBufferDepth) = *Surface(depth);
    // The copies above bring along the backBuffer flag of the source surfaces, so it is set again;
    // it is what keeps DestroyRenderSurfaceGLES2 away from the static records.
    s_BackBufferColor.backBuffer = true;
    s_BackBufferDepth.backBuffer = true;
    FramebufferAttachmentsGLES2 att;
    att.color[0] = color;
    att.depth = depth;
    att.colorCount = 1;
    const GLuint fbo = GetFBOFromAttachments(att);
    s_FBOMap[s_DefaultFBO] = fbo;
}

void SetExternalDefaultFBO(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    SetAsDefaultFBO(color, depth);
    // Keeps EnsureDefaultFBInitedGLES2 from replacing this choice with whatever framebuffer
    // happens to be bound later.
    s_DefaultFBInited = true;
    // Reads the entry that SetAsDefaultFBO has just written, so that call has to come first.
    gDefaultFBO = GLint(s_FBOMap[s_DefaultFBO]);
    s_DefaultColorFormat = color ? Surface(color)->format : 0;
    s_BackBufferColor.shouldClear = true;
    s_BackBufferDepth.shouldClear = true;
    s_ActiveFBO = s_DefaultFBO;
    s_ActiveFBOPrepared = false;
}

// Looks up the name for the wanted target, which may not be the bound one. If the framebuffer does
// not exist yet, it is built and left bound.
unsigned GetActiveFBOName()
{
    return GetFBOFromAttachments(s_ActiveFBO);
}
} // namespace gles2
