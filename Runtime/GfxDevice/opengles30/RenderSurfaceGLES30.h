#pragma once
// Render surfaces of the OpenGL ES 3.0 device and the framebuffer objects made from them: each
// surface knows how to attach itself to the bound framebuffer; the manager keeps one framebuffer
// object per set of attachments and a pool of single-sample renderbuffers for resolves.

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"

#include <cstddef>
#include <cstdint>
#include <map>

struct RenderSurfaceGLES30 : RenderSurfaceBase
{
    enum Type
    {
        kSurfaceTexture2D = 0,
        kSurfaceTextureCube = 1,
        kSurfaceRenderBuffer = 2,
        kSurfaceRenderBufferCube = 3,
        kSurfaceDummy = 4,
    };
    enum
    {
        kSurfaceFlagDiscarded = 1,
    };

    RenderSurfaceGLES30(Type type, unsigned internalFormat, int width, int height, int samples);
    virtual ~RenderSurfaceGLES30() = default;
    RenderSurfaceGLES30(const RenderSurfaceGLES30&) = delete;
    RenderSurfaceGLES30& operator=(const RenderSurfaceGLES30&) = delete;
    virtual void AttachColor(int index, CubemapFace face) = 0;
    virtual void AttachDepthStencil(CubemapFace face) = 0;

    Type type;
    unsigned internalFormat;
    uint32_t surfaceFlags = 0;
};

class RenderTexture2DGLES30 : public RenderSurfaceGLES30
{
public:
    RenderTexture2DGLES30(TextureID texture, unsigned internalFormat, int width, int height, bool noStorage = false);
    ~RenderTexture2DGLES30() override;
    void AttachColor(int index, CubemapFace face) override;
    void AttachDepthStencil(CubemapFace face) override;
};

class RenderTextureCubeGLES30 : public RenderSurfaceGLES30
{
public:
    RenderTextureCubeGLES30(TextureID texture, unsigned internalFormat, int width, int height);
    ~RenderTextureCubeGLES30() override;
    void AttachColor(int index, CubemapFace face) override;
    void AttachDepthStencil(CubemapFace face) override;
};

class RenderBufferGLES30 : public RenderSurfaceGLES30
{
public:
    // adopt: take externalName (0 included) instead of making storage.
    RenderBufferGLES30(unsigned internalFormat, int width, int height, int samples, bool adopt = false,
                       unsigned externalName = 0);
    ~RenderBufferGLES30() override;
    void AttachColor(int index, CubemapFace face) override;
    void AttachDepthStencil(CubemapFace face) override;
    unsigned GetName() const { return m_Name; }
    // Forgets the name without deleting it (the context is gone).
    void Disown() { m_Name = 0; }

private:
    unsigned m_Name = 0;
};

class RenderBufferCubeGLES30 : public RenderSurfaceGLES30
{
public:
    RenderBufferCubeGLES30(unsigned internalFormat, int width, int height, int samples);
    ~RenderBufferCubeGLES30() override;
    void AttachColor(int index, CubemapFace face) override;
    void AttachDepthStencil(CubemapFace face) override;

private:
    RenderBufferGLES30* m_Faces[6] = {};
};

class DummyRenderSurfaceGLES30 : public RenderSurfaceGLES30
{
public:
    DummyRenderSurfaceGLES30(int width, int height) : RenderSurfaceGLES30(kSurfaceDummy, 0, width, height, 1) {}
    void AttachColor(int, CubemapFace) override {}
    void AttachDepthStencil(CubemapFace) override {}
};

struct FramebufferAttachmentsGLES30
{
    int colorCount = 0;
    RenderSurfaceGLES30* color[4] = {};
    RenderSurfaceGLES30* depth = nullptr;
    CubemapFace face = kCubeFaceUnknown;
};

struct CompareFramebufferAttachmentsGLES30
{
    bool operator()(const FramebufferAttachmentsGLES30* a, const FramebufferAttachmentsGLES30* b) const;
};

class FramebufferObjectGLES30
{
public:
    // name -1 makes and fills a framebuffer; any other value adopts that framebuffer.
    FramebufferObjectGLES30(const FramebufferAttachmentsGLES30& attachments, int name);
    unsigned GetName() const { return m_Name; }
    void Disown() { m_Name = 0; }
    // A framebuffer made by the shell: the shell deletes it.
    bool IsAdopted() const { return m_Adopted; }
    const FramebufferAttachmentsGLES30& GetAttachments() const { return m_Attachments; }
    RenderSurfaceGLES30* GetColorAttachment(int index) const
    {
        return index >= 0 && index < m_Attachments.colorCount ? m_Attachments.color[index] : nullptr;
    }
    RenderSurfaceGLES30* GetDepthStencilAttachment() const { return m_Attachments.depth; }

private:
    unsigned m_Name = 0;
    bool m_Adopted = false;
    FramebufferAttachmentsGLES30 m_Attachments;
};

class FramebufferObjectManagerGLES30
{
public:
    FramebufferObjectManagerGLES30() = default;
    ~FramebufferObjectManagerGLES30();
    FramebufferObjectManagerGLES30(const FramebufferObjectManagerGLES30&) = delete;
    FramebufferObjectManagerGLES30& operator=(const FramebufferObjectManagerGLES30&) = delete;

    FramebufferObjectGLES30* GetFramebufferObject(const FramebufferAttachmentsGLES30& attachments, int name = -1);
    RenderBufferGLES30* GetRenderBuffer(unsigned internalFormat, int width, int height);
    // Drops (and deletes) every cached object that uses the surface.
    void InvalidateSurface(const RenderSurfaceGLES30* surface);
    // After a context loss: forgets every GL name, then clears.
    void InvalidateObjects();
    void Clear();

    size_t GetObjectCount() const { return m_Objects.size(); }
    FramebufferObjectGLES30* GetDefaultObject() const { return m_Default; }
    void SetDefaultObject(FramebufferObjectGLES30* object) { m_Default = object; }

private:
    struct RenderBufferKey
    {
        unsigned format;
        int width, height;
        bool operator<(const RenderBufferKey& o) const
        {
            if (format != o.format)
                return format < o.format;
            if (width != o.width)
                return width < o.width;
            return height < o.height;
        }
    };
    std::map<const FramebufferAttachmentsGLES30*, FramebufferObjectGLES30*, CompareFramebufferAttachmentsGLES30>
        m_Objects;
    std::map<RenderBufferKey, RenderBufferGLES30*> m_RenderBuffers;
    FramebufferObjectGLES30* m_Default = nullptr;
};

// "COMPLETE", "INCOMPLETE_DIMENSIONS", ... for a glCheckFramebufferStatus answer; "unknown error" for others.
const char* GetFramebufferStatusTextGLES30(unsigned status);
bool IsInFramebufferAttachmentsGLES30(const FramebufferAttachmentsGLES30& attachments,
                                      const RenderSurfaceGLES30* surface);
void BindFramebufferObjectGLES30(FramebufferObjectGLES30* object);
void BindDefaultFramebufferGLES30();
FramebufferObjectGLES30* GetResolveFramebufferObjectGLES30(FramebufferObjectManagerGLES30* manager,
                                                           unsigned colorFormat, unsigned depthFormat, int width,
                                                           int height);
// The framebuffer manager of the real 3.0 device, made on first request.
FramebufferObjectManagerGLES30* GetFBOManagerGLES30();

RenderSurfaceBase* CreateBackBufferColorSurfaceGLES3();
RenderSurfaceBase* CreateBackBufferDepthSurfaceGLES3();

inline RenderSurfaceGLES30* ToSurfaceGLES30(RenderSurfaceBase* base) { return static_cast<RenderSurfaceGLES30*>(base); }

// The shell's surfaces and framebuffers.
extern "C" RenderSurfaceBase* QuarnCreateUpdateExternalColorSurfaceGLES30(RenderSurfaceBase* surface, unsigned texture,
                                                                         unsigned renderBuffer, int width, int height,
                                                                         bool is32bit, int samples, bool backBuffer);
extern "C" RenderSurfaceBase* QuarnCreateUpdateExternalDepthSurfaceGLES30(RenderSurfaceBase* surface, unsigned texture,
                                                                         unsigned renderBuffer, int width, int height,
                                                                         bool is24bit, int samples, bool backBuffer);
extern "C" void QuarnDestroyExternalColorSurfaceGLES30(RenderSurfaceBase* surface);
extern "C" void QuarnDestroyExternalDepthSurfaceGLES30(RenderSurfaceBase* surface);

namespace internal
{
void RegisterExternalFBOGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth, unsigned framebuffer);
void SetAsDefaultFBOGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void SetExternalDefaultFBOGLES30(RenderSurfaceBase* color, RenderSurfaceBase* depth);
} // namespace internal
