/*
 * Creates the surfaces the ES 3.0 device renders into and the framebuffer objects that combine
 * them. Textures and renderbuffers attach themselves to whatever framebuffer is bound, so a new
 * object is built by binding it and asking its surfaces in turn. The manager caches one object per
 * attachment set, keyed by surface pointers, so a surface has to be dropped from the manager
 * before its memory is freed. Binding an object also selects its draw buffers and carries out
 * pending discards. Surfaces and framebuffers that belong to the shell use the same records, but
 * their GL names are adopted instead of generated.
 */
#include "Runtime/GfxDevice/opengles30/RenderSurfaceGLES30.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/GLESCheck.h"
#include "Runtime/GfxDevice/opengles/TextureUtilsGLES.h"
#include "Runtime/GfxDevice/opengles30/GfxDeviceGLES30.h"
#include "Runtime/GfxDevice/opengles30/UtilsGLES30.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace
{
// Placeholders for the back buffer, at most one of each kind. Recreating one deletes its
// predecessor, so earlier pointers to it go stale.
RenderSurfaceGLES30* s_BackBufferColor30 = nullptr;
RenderSurfaceGLES30* s_BackBufferDepth30 = nullptr;

// Decides whether a depth surface is attached as stencil too; a packed format not listed here
// would get no stencil attachment.
bool IsPackedDepthStencil(unsigned format)
{
    return format == GL_DEPTH24_STENCIL8 || format == GL_DEPTH32F_STENCIL8;
}

GLenum CubeFaceTarget(CubemapFace face)
{
    // The six face targets are consecutive GL values, so face 3 gives negative Y. Clamping turns a
    // negative face into 0 and anything above 5 into 5.
    return GL_TEXTURE_CUBE_MAP_POSITIVE_X + GLenum(std::clamp(int(face), 0, 5));
}

// Allocates level 0 with undefined contents for the texture currently bound, so the caller must
// bind it first. A cube map is complete only when its six faces share one size and format, hence
// the loop.
void CreateTextureStorage(GLenum target, unsigned internalFormat, int width, int height)
{
    const TransferFormatGLES30 transfer = GetTransferFormatGLES30(internalFormat);
    if (target == GL_TEXTURE_CUBE_MAP)
    {
        for (int face = 0; face < 6; ++face)
            GLES_CHK(glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GLint(internalFormat), width, height, 0,
                                  transfer.format, transfer.type, nullptr));
    }
    else
    {
        GLES_CHK(glTexImage2D(target, 0, GLint(internalFormat), width, height, 0, transfer.format, transfer.type,
                              nullptr));
    }
}

// Acts on the framebuffer bound to GL_FRAMEBUFFER. The native name is looked up at this moment, so
// the id must already be mapped to a GL texture.
void AttachTexture(GLenum attachment, GLenum target, TextureID texture)
{
    const GLuint name = GLuint(TextureIdMap::QueryNativeTexture(texture));
    GLES_CHK(glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, name, 0));
}

void AttachTextureDepth(unsigned format, GLenum target, TextureID texture)
{
    AttachTexture(GL_DEPTH_ATTACHMENT, target, texture);
    if (IsPackedDepthStencil(format))
        AttachTexture(GL_STENCIL_ATTACHMENT, target, texture);
}

} // namespace

const char* GetFramebufferStatusTextGLES30(unsigned status)
{
    static const char* const kTexts[] = {"COMPLETE",
                                         "INCOMPLETE_ATTACHMENT",
                                         "INCOMPLETE_MISSING_ATTACHMENT",
                                         "unknown error",
                                         "INCOMPLETE_DIMENSIONS",
                                         "unknown error",
                                         "unknown error",
                                         "unknown error",
                                         "unknown error"};
    static_assert(GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT - GL_FRAMEBUFFER_COMPLETE == 1);
    static_assert(GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS - GL_FRAMEBUFFER_COMPLETE == 4);
    // Tested before the table because this status sits at offset 8, where the table holds only the
    // generic text.
    if (status == GL_FRAMEBUFFER_UNSUPPORTED)
        return "UNSUPPORTED";
    // The unsigned subtraction lets one comparison reject both sides. A status of 0, which GL
    // returns on error, wraps to a huge offset and gives "unknown error", while
    // INCOMPLETE_DIMENSIONS gives 4 and picks its own entry.
    const unsigned offset = status - GL_FRAMEBUFFER_COMPLETE;
    return offset < 9 ? kTexts[offset] : "unknown error";
}

RenderSurfaceGLES30::RenderSurfaceGLES30(Type t, unsigned format, int w, int h, int s)
    : type(t), internalFormat(format)
{
    width = w;
    height = h;
    samples = s;
}

// 2-D textures.

RenderTexture2DGLES30::RenderTexture2DGLES30(TextureID texture, unsigned format, int w, int h, bool noStorage)
    : RenderSurfaceGLES30(kSurfaceTexture2D, format, w, h, 1)
{
    textureID = texture;
    // With noStorage the id already stands for an allocated texture, so neither its name nor its
    // storage is touched; CreateExternalSurface wraps the shell's textures this way.
    if (noStorage)
        return;
    // The order matters: the name has to exist before the bind, and glTexImage2D allocates for
    // whichever texture is bound.
    gles::EnsureTextureName(texture);
    BindTextureForEditingGLES3(texture, kTexDim2D);
    CreateTextureStorage(GL_TEXTURE_2D, format, w, h);
}

RenderTexture2DGLES30::~RenderTexture2DGLES30()
{
    // A zero id means there is nothing to delete, which is why DestroyExternalSurface clears it
    // first. The device check covers a surface destroyed after the device is gone.
    if (textureID.m_ID != 0 && IsGfxDevice())
        GetRealGfxDevice().DeleteTexture(textureID);
}

void RenderTexture2DGLES30::AttachColor(int index, CubemapFace)
{
    AttachTexture(GL_COLOR_ATTACHMENT0 + index, GL_TEXTURE_2D, textureID);
}

void RenderTexture2DGLES30::AttachDepthStencil(CubemapFace)
{
    AttachTextureDepth(internalFormat, GL_TEXTURE_2D, textureID);
}

// Cube textures.

RenderTextureCubeGLES30::RenderTextureCubeGLES30(TextureID texture, unsigned format, int w, int h)
    : RenderSurfaceGLES30(kSurfaceTextureCube, format, w, h, 1)
{
    textureID = texture;
    gles::EnsureTextureName(texture);
    BindTextureForEditingGLES3(texture, kTexDimCube);
    CreateTextureStorage(GL_TEXTURE_CUBE_MAP, format, w, h);
}

RenderTextureCubeGLES30::~RenderTextureCubeGLES30()
{
    // Owned like the 2-D texture's: nothing else deletes it (deleting an id twice does nothing).
    if (textureID.m_ID != 0 && IsGfxDevice())
        GetRealGfxDevice().DeleteTexture(textureID);
}

void RenderTextureCubeGLES30::AttachColor(int index, CubemapFace face)
{
    AttachTexture(GL_COLOR_ATTACHMENT0 + index, CubeFaceTarget(face), textureID);
}

void RenderTextureCubeGLES30::AttachDepthStencil(CubemapFace face)
{
    AttachTextureDepth(internalFormat, CubeFaceTarget(face), textureID);
}

// Renderbuffers.

RenderBufferGLES30::RenderBufferGLES30(unsigned format, int w, int h, int s, bool adopt, unsigned externalName)
    : RenderSurfaceGLES30(kSurfaceRenderBuffer, format, w, h, s)
{
    // An adopted name is stored without any GL call, and its storage stays as its creator made it.
    // The format passed in still matters, since AttachDepthStencil reads it to decide on stencil.
    if (adopt)
    {
        m_Name = externalName;
        return;
    }
    GLES_CHK(glGenRenderbuffers(1, &m_Name));
    GLES_CHK(glBindRenderbuffer(GL_RENDERBUFFER, m_Name));
    // Sample counts of 0 and 1 both get plain storage; 4, for instance, takes the multisample
    // call. Either one allocates for the renderbuffer bound just above.
    if (s < 2)
        GLES_CHK(glRenderbufferStorage(GL_RENDERBUFFER, format, w, h));
    else
        GLES_CHK(glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, format, w, h));
}

RenderBufferGLES30::~RenderBufferGLES30()
{
    if (m_Name != 0)
        GLES_CHK(glDeleteRenderbuffers(1, &m_Name));
}

void RenderBufferGLES30::AttachColor(int index, CubemapFace)
{
    GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + index, GL_RENDERBUFFER, m_Name));
}

void RenderBufferGLES30::AttachDepthStencil(CubemapFace)
{
    GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Name));
    if (IsPackedDepthStencil(internalFormat))
        GLES_CHK(glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_Name));
}

// GL has no cube renderbuffer, so six ordinary ones stand in, one per face. This object owns them,
// and attaching forwards to the one chosen by the clamped face.
RenderBufferCubeGLES30::RenderBufferCubeGLES30(unsigned format, int w, int h, int s)
    : RenderSurfaceGLES30(kSurfaceRenderBufferCube, format, w, h, s)
{
    for (RenderBufferGLES30*& face : m_Faces)
        face = new RenderBufferGLES30(format, w, h, s);
}

RenderBufferCubeGLES30::~RenderBufferCubeGLES30()
{
    for (RenderBufferGLES30* face : m_Faces)
        delete face;
}

void RenderBufferCubeGLES30::AttachColor(int index, CubemapFace face)
{
    m_Faces[std::clamp(int(face), 0, 5)]->AttachColor(index, face);
}

void RenderBufferCubeGLES30::AttachDepthStencil(CubemapFace face)
{
    m_Faces[std::clamp(int(face), 0, 5)]->AttachDepthStencil(face);
}

// Framebuffer objects.

bool CompareFramebufferAttachmentsGLES30::operator()(const FramebufferAttachmentsGLES30* a,
                                                     const FramebufferAttachmentsGLES30* b) const
{
    // Orders keys by content, not by their own addresses, so a set built on the caller's stack
    // finds an equal cached one. Surfaces compare by pointer. Settling the counts first means the
    // colour loop compares lists of equal length, and slots past the count play no part.
    if (a->colorCount != b->colorCount)
        return a->colorCount < b->colorCount;
    if (a->depth != b->depth)
        return a->depth < b->depth;
    if (a->face != b->face)
        return a->face < b->face;
    for (int i = 0; i < a->colorCount && i < 4; ++i)
    {
        if (a->color[i] != b->color[i])
            return a->color[i] < b->color[i];
    }
    return false;
}

// Pass a real surface: null would match every set that has no depth, through the last comparison.
bool IsInFramebufferAttachmentsGLES30(const FramebufferAttachmentsGLES30& attachments,
                                      const RenderSurfaceGLES30* surface)
{
    for (int i = 0; i < attachments.colorCount && i < 4; ++i)
    {
        if (attachments.color[i] == surface)
            return true;
    }
    return attachments.depth == surface;
}

FramebufferObjectGLES30::FramebufferObjectGLES30(const FramebufferAttachmentsGLES30& attachments, int name)
    : m_Attachments(attachments)
{
    // Building an object rebinds GL_FRAMEBUFFER, so the current binding is saved here and put back
    // at the end; the adopting path returns without having changed it.
    GLint previous = 0;
    GLES_CHK(glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous));
    // Any name other than -1 is an existing framebuffer, 0 included. Its attachments serve as the
    // cache key and description; nothing is attached to it.
    if (name != -1)
    {
        m_Name = unsigned(name);
        m_Adopted = true;
        return;
    }
    GLES_CHK(glGenFramebuffers(1, &m_Name));
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, m_Name));
    for (int i = 0; i < attachments.colorCount && i < 4; ++i)
    {
        RenderSurfaceGLES30* color = attachments.color[i];
        // Empty slots and dummies have nothing to attach. The others keep their own index, so
        // color[2] goes to attachment point 2 even when color[1] is null.
        if (color != nullptr && color->type != RenderSurfaceGLES30::kSurfaceDummy)
            color->AttachColor(i, attachments.face);
    }
    if (attachments.depth != nullptr)
        attachments.depth->AttachDepthStencil(attachments.face);
    GLenum status = GL_FRAMEBUFFER_COMPLETE;
    GLES_CHK(status = glCheckFramebufferStatus(GL_FRAMEBUFFER));
    // An incomplete framebuffer is reported but the object is still kept, so the message appears
    // when it is built and not at each later bind.
    if (status != GL_FRAMEBUFFER_COMPLETE)
        ErrorString(Format("Framebuffer is not complete: %s", GetFramebufferStatusTextGLES30(status)));
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous)));
}

FramebufferObjectManagerGLES30::~FramebufferObjectManagerGLES30()
{
    Clear();
}

FramebufferObjectGLES30* FramebufferObjectManagerGLES30::GetFramebufferObject(
    const FramebufferAttachmentsGLES30& attachments, int name)
{
    // On a hit the name argument is ignored; it counts only when the attachment set is new.
    auto found = m_Objects.find(&attachments);
    if (found != m_Objects.end())
        return found->second;
    FramebufferObjectGLES30* object = new FramebufferObjectGLES30(attachments, name);
    // The key points at the new object's attachments, not at the caller's, which may be a
    // temporary. The entry is therefore valid only as long as the object lives.
    m_Objects[&object->GetAttachments()] = object;
    return object;
}

RenderBufferGLES30* FramebufferObjectManagerGLES30::GetRenderBuffer(unsigned format, int width, int height)
{
    // A miss inserts a null slot, and the reference lets the new buffer fill it. Equal format and
    // size share one buffer, which the manager owns until Clear, so callers must not delete it.
    RenderBufferGLES30*& buffer = m_RenderBuffers[RenderBufferKey{format, width, height}];
    if (buffer == nullptr)
        buffer = new RenderBufferGLES30(format, width, height, 1);
    return buffer;
}

void FramebufferObjectManagerGLES30::InvalidateSurface(const RenderSurfaceGLES30* surface)
{
    // Matches are collected first because erasing from the map inside the loop over it would
    // invalidate the iterator in use.
    std::vector<FramebufferObjectGLES30*> doomed;
    for (auto& entry : m_Objects)
    {
        if (IsInFramebufferAttachmentsGLES30(*entry.first, surface))
            doomed.push_back(entry.second);
    }
    for (FramebufferObjectGLES30* object : doomed)
    {
        // Erase has to come before the delete below: the key lives inside the object, and the
        // lookup reads it.
        m_Objects.erase(&object->GetAttachments());
        // Without a default, BindDefaultFramebufferGLES30 falls back to framebuffer 0 until
        // another is set.
        if (object == m_Default)
            m_Default = nullptr;
        const GLuint name = object->GetName();
        if (name != 0 && !object->IsAdopted())
            GLES_CHK(glDeleteFramebuffers(1, &name));
        delete object;
    }
}

// Drops the whole cache when its GL names no longer count. Disowning comes first, since Clear on
// its own would pass the names to GL for deletion, where the same numbers might belong to newer
// objects.
void FramebufferObjectManagerGLES30::InvalidateObjects()
{
    for (auto& entry : m_Objects)
        entry.second->Disown();
    for (auto& entry : m_RenderBuffers)
        entry.second->Disown();
    Clear();
}

void FramebufferObjectManagerGLES30::Clear()
{
    // Adopted framebuffers and name 0 are not deleted in GL, only their records. The surfaces an
    // object refers to are left alone too, except for the pooled renderbuffers freed below.
    for (auto& entry : m_Objects)
    {
        const GLuint name = entry.second->GetName();
        if (name != 0 && !entry.second->IsAdopted())
            GLES_CHK(glDeleteFramebuffers(1, &name));
        delete entry.second;
    }
    m_Objects.clear();
    for (auto& entry : m_RenderBuffers)
        delete entry.second;
    m_RenderBuffers.clear();
    m_Default = nullptr;
}

void BindFramebufferObjectGLES30(FramebufferObjectGLES30* object)
{
    if (object == nullptr)
    {
        BindDefaultFramebufferGLES30();
        return;
    }
    const FramebufferAttachmentsGLES30& a = object->GetAttachments();
    // Framebuffer 0 has its own names for its buffers, GL_BACK for drawing and GL_COLOR, GL_DEPTH
    // and GL_STENCIL for invalidating; GL rejects attachment points there.
    const bool defaultName = object->GetName() == 0;
    GLenum drawBuffers[4];
    GLsizei drawCount = 0;
    // Room for the largest case: four colours plus depth and stencil.
    GLenum invalidate[6];
    GLsizei invalidateCount = 0;
    for (int i = 0; i < a.colorCount && i < 4; ++i)
    {
        RenderSurfaceGLES30* color = a.color[i];
        if (color == nullptr)
            continue;
        drawBuffers[drawCount++] = defaultName ? GL_BACK : GL_COLOR_ATTACHMENT0 + i;
        if (color->surfaceFlags & RenderSurfaceGLES30::kSurfaceFlagDiscarded)
        {
            invalidate[invalidateCount++] = defaultName ? GL_COLOR : GL_COLOR_ATTACHMENT0 + i;
            // Clearing the flag makes a discard happen once; otherwise the next bind would throw
            // away what has been drawn since.
            color->surfaceFlags &= ~uint32_t(RenderSurfaceGLES30::kSurfaceFlagDiscarded);
        }
    }
    RenderSurfaceGLES30* depth = a.depth;
    if (depth != nullptr && (depth->surfaceFlags & RenderSurfaceGLES30::kSurfaceFlagDiscarded) &&
        depth->type != RenderSurfaceGLES30::kSurfaceDummy)
    {
        invalidate[invalidateCount++] = defaultName ? GL_DEPTH : GL_DEPTH_ATTACHMENT;
        // Stencil goes along with depth whatever the format, as GL ignores an attachment that the
        // framebuffer does not have.
        invalidate[invalidateCount++] = defaultName ? GL_STENCIL : GL_STENCIL_ATTACHMENT;
        depth->surfaceFlags &= ~uint32_t(RenderSurfaceGLES30::kSurfaceFlagDiscarded);
    }
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, object->GetName()));
    // Framebuffer 0 takes only GL_BACK (or none) as its draw buffer.
    if (drawCount > 1 && defaultName)
        drawCount = 1;
    GLES_CHK(glDrawBuffers(drawCount, drawBuffers));
    // Has to follow the bind, because it applies to the bound framebuffer. It tells the driver
    // that the old contents need not be preserved.
    if (invalidateCount > 0)
        GLES_CHK(glInvalidateFramebuffer(GL_FRAMEBUFFER, invalidateCount, invalidate));
}

void BindDefaultFramebufferGLES30()
{
    FramebufferObjectManagerGLES30* manager = GetFBOManagerGLES30();
    FramebufferObjectGLES30* object = manager ? manager->GetDefaultObject() : nullptr;
    const GLuint name = object ? object->GetName() : 0;
    GLES_CHK(glBindFramebuffer(GL_FRAMEBUFFER, name));
    // The default object may wrap a framebuffer with a non-zero name, which draws to attachment 0.
    // With no manager or no default object the name is 0, which accepts GL_BACK.
    const GLenum buffer = name != 0 ? GL_COLOR_ATTACHMENT0 : GL_BACK;
    GLES_CHK(glDrawBuffers(1, &buffer));
}

// Pooled buffers keep the same pointer for the same format and size, so a repeated call forms an
// equal key and gets the same framebuffer. A format of 0 leaves that part out: colour alone and
// colour with depth, both at 256 by 256, are two objects sharing one colour buffer.
FramebufferObjectGLES30* GetResolveFramebufferObjectGLES30(FramebufferObjectManagerGLES30* manager,
                                                           unsigned colorFormat, unsigned depthFormat, int width,
                                                           int height)
{
    FramebufferAttachmentsGLES30 attachments;
    if (colorFormat != 0)
    {
        attachments.color[0] = manager->GetRenderBuffer(colorFormat, width, height);
        attachments.colorCount = 1;
    }
    if (depthFormat != 0)
        attachments.depth = manager->GetRenderBuffer(depthFormat, width, height);
    return manager->GetFramebufferObject(attachments);
}

// Back buffer and the shell's surfaces.

RenderSurfaceBase* CreateBackBufferColorSurfaceGLES3()
{
    delete s_BackBufferColor30;
    // Starts at 0 by 0; SetAsDefaultFBOGLES30 copies in the size of the view's colour surface.
    s_BackBufferColor30 = new DummyRenderSurfaceGLES30(0, 0);
    s_BackBufferColor30->backBuffer = true;
    s_BackBufferColor30->colorSurface = true;
    return s_BackBufferColor30;
}

RenderSurfaceBase* CreateBackBufferDepthSurfaceGLES3()
{
    delete s_BackBufferDepth30;
    s_BackBufferDepth30 = new DummyRenderSurfaceGLES30(0, 0);
    s_BackBufferDepth30->backBuffer = true;
    return s_BackBufferDepth30;
}

namespace
{
void DestroyExternalSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    RenderSurfaceGLES30* s = ToSurfaceGLES30(surface);
    // The shell's texture and renderbuffer stay alive: the shell deletes them itself.
    if (s->type == RenderSurfaceGLES30::kSurfaceTexture2D)
        s->textureID = TextureID();
    else if (s->type == RenderSurfaceGLES30::kSurfaceRenderBuffer)
        static_cast<RenderBufferGLES30*>(s)->Disown();
    // Must happen before the delete: a later surface allocated at the same address would otherwise
    // match a cached key and be given a stale framebuffer.
    if (FramebufferObjectManagerGLES30* manager = IsGfxDevice() ? GetFBOManagerGLES30() : nullptr)
        manager->InvalidateSurface(s);
    delete s;
}

RenderSurfaceBase* CreateExternalSurface(RenderSurfaceBase* existing, unsigned texture, unsigned renderBuffer,
                                         int width, int height, unsigned format, int samples, bool backBuffer,
                                         bool color)
{
    // Read before the old record is cleared, so the replacement keeps the same texture id and
    // holders of that id reach the new GL texture.
    TextureID id = existing ? existing->textureID : TextureID();
    // The old record goes: its framebuffers are forgotten and its texture id moves to the new one.
    if (existing != nullptr)
    {
        existing->textureID = TextureID();
        DestroyExternalSurface(existing);
    }
    if (texture != 0)
    {
        // A new id is made only when there is none to inherit, as on the first call.
        if (id.m_ID == 0)
            id = GetRealGfxDevice().CreateTextureID();
        TextureIdMap::UpdateTexture(id, texture);
    }
    RenderSurfaceGLES30* surface = nullptr;
    if (texture != 0)
        surface = new RenderTexture2DGLES30(id, format, width, height, true);
    else
        surface = new RenderBufferGLES30(format, width, height, samples, true, renderBuffer);
    // The shell owns the texture: the record must not delete it.
    if (texture == 0)
        surface->textureID = id;
    surface->colorSurface = color;
    surface->backBuffer = backBuffer;
    return surface;
}
} // namespace

RenderSurfaceBase* QuarnCreateUpdateExternalColorSurfaceGLES30(RenderSurfaceBase* surface, unsigned texture,
                                                              unsigned renderBuffer, int width, int height,
                                                              bool is32bit, int samples, bool backBuffer)
{
    return CreateExternalSurface(surface, texture, renderBuffer, width, height, GetColorFormatGLES30(is32bit ? 0 : 4),
                                 samples, backBuffer, true);
}

RenderSurfaceBase* QuarnCreateUpdateExternalDepthSurfaceGLES30(RenderSurfaceBase* surface, unsigned texture,
                                                              unsigned renderBuffer, int width, int height,
                                                              bool is24bit, int samples, bool backBuffer)
{
    return CreateExternalSurface(surface, texture, renderBuffer, width, height,
                                 GetDepthStencilFormatGLES30(is24bit ? 2 : 1), samples, backBuffer, false);
}

void QuarnDestroyExternalColorSurfaceGLES30(RenderSurfaceBase* surface) { DestroyExternalSurface(surface); }
void QuarnDestroyExternalDepthSurfaceGLES30(RenderSurfaceBase* surface) { DestroyExternalSurface(surface); }

namespace internal
{
namespace
{
// Registration and default selection both build their key here, so the same pair of surfaces leads
// to the same cached object. The colour count stays 1 even when the colour is null.
FramebufferAttachmentsGLES30 ViewAttachments(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    FramebufferAttachmentsGLES30 attachments;
    attachments.colorCount = 1;
    attachments.color[0] = color ? ToSurfaceGLES30(color) : nullptr;
    attachments.depth = depth ? ToSurfaceGLES30(depth) : nullptr;
    return attachments;
}
} // namespace

// Call this before SetAsDefaultFBOGLES30 for the same pair. That function only looks the pair up,
// and on a miss it would have a fresh framebuffer generated instead of using the shell's. The
// manager must already exist, as the pointer is not checked.
void RegisterExternalFBOGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth, unsigned framebuffer)
{
    GetFBOManagerGLES30()->GetFramebufferObject(ViewAttachments(color, depth), int(framebuffer));
}

void SetAsDefaultFBOGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    FramebufferObjectManagerGLES30* manager = GetFBOManagerGLES30();
    manager->SetDefaultObject(manager->GetFramebufferObject(ViewAttachments(color, depth)));
    // The placeholders take on the view's dimensions, so this has to run again whenever the view's
    // surfaces are replaced or resized.
    if (s_BackBufferColor30 && color)
    {
        s_BackBufferColor30->width = color->width;
        s_BackBufferColor30->height = color->height;
    }
    if (s_BackBufferDepth30 && depth)
    {
        s_BackBufferDepth30->width = depth->width;
        s_BackBufferDepth30->height = depth->height;
    }
}

void SetExternalDefaultFBOGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    // The default is set first because the bind that follows reads it from the manager.
    SetAsDefaultFBOGLES30(color, depth);
    BindDefaultFramebufferGLES30();
}
} // namespace internal
