#pragma once
// The OpenGL ES 3.0 graphics device. As on 2.0, every state change goes through a shadow of the
// GL state (DeviceStateGLES30) and reaches GL only when it differs; apart from it: framebuffer
// objects come from a cache keyed by attachments and are bound at once, viewport and scissor go
// straight to GL, per-draw built-in matrices may live in uniform buffers, geometry lives in pooled
// buffer objects, and a frame ends by invalidating the default depth and advancing the pool.

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <vector>

class DataBufferGLES30;
class DynamicGLES3VBO;
class FramebufferObjectGLES30;
class FramebufferObjectManagerGLES30;

typedef DeviceDepthStateGLES DeviceDepthStateGLES30;
typedef DeviceStencilStateGLES DeviceStencilStateGLES30;

struct ImmediateVertexGLES30
{
    float position[3];
    float normal[3];
    uint8_t color[4];
    float texCoords[32][3];
};

struct ImmediateModeGLES30
{
    ImmediateModeGLES30() = default;
    ~ImmediateModeGLES30();
    ImmediateModeGLES30(const ImmediateModeGLES30&) = delete;
    ImmediateModeGLES30& operator=(const ImmediateModeGLES30&) = delete;
    void ReleaseIndexBuffer();

    std::vector<ImmediateVertexGLES30> vertices;
    ImmediateVertexGLES30 current = {};
    GfxPrimitiveType mode = kPrimitiveTriangles;
    DataBufferGLES30* quadIndexBuffer = nullptr;
};

enum
{
    kImmediateQuadCountGLES30 = 512,
    kImmediateQuadIndexBytesGLES30 = 6144,
    kImmediateClientMemoryLimitGLES30 = 2048, // batches below this many bytes draw from client memory
};

struct DeviceStateGLES30 : RenderStateShadowGLES
{
    DeviceStateGLES30();
    ~DeviceStateGLES30();
    void Invalidate();

    DynamicGLES3VBO* dynamicVBO = nullptr;
    ImmediateModeGLES30 imm;
    FramebufferObjectManagerGLES30* fboManager = nullptr;
    FramebufferObjectGLES30* activeFBO = nullptr; // none: the view's framebuffer is bound
    // Set by Invalidate: GL may have any framebuffer bound, so the next target request binds.
    bool activeFBOUnknown = true;
};

extern template class GfxDeviceGLES<DeviceStateGLES30>;

class GfxDeviceGLES30 : public GfxDeviceGLES<DeviceStateGLES30>
{
public:
    GfxDeviceGLES30();
    ~GfxDeviceGLES30() override;

    void InvalidateState() override;
    void BeforePluginRender() override {}
    void Clear(uint32_t clearFlags, const float* color, float depth, int stencil) override;

    void SetRasterState(const DeviceRasterState* state) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void SetViewport(int x, int y, int width, int height) override;
    void SetScissorRect(int x, int y, int width, int height) override;

    void SetTextureCombinersThreadable(TextureCombinersHandle combiners, const TexEnvData* texEnvData,
                                       const Vector4f* colors) override;
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                    float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel, bool hasMipMap,
                          int colorSpace) override;
    void SetConstantBufferInfo(int id, int size) override;

    VBO* CreateVBO() override;

    // Transform-feedback skinning (TransformFeedbackSkinning.cpp).
    GPUSkinningInfo* CreateGPUSkinningInfo() override;
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override;
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override;
    void UpdateSkinSourceData(GPUSkinningInfo* info, const void* vertices, const BoneInfluence* influences,
                              bool dirty) override;
    void UpdateSkinBonePoses(GPUSkinningInfo* info, int boneCount, const Matrix4x4f* poses) override;

    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 TextureDimension dim, int format, uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension dim, int depthFormat, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface, int mipLevel,
                          CubemapFace face) override;
    using GfxDevice::SetRenderTargets;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;

    void UploadTexture2D(TextureID texture, TextureDimension dim, const uint8_t* data, int width, int height,
                         TextureFormat format, int mipCount, uint32_t uploadFlags, int skipMipLevels,
                         int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int mipLevel, int x, int y, int width,
                                int height, TextureFormat format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int faceDataSize, int size, TextureFormat format,
                           int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int width, int height, int depth,
                         TextureFormat format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;

    void BeginFrame() override;
    void EndFrame() override;

    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateEnd() override;

    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall(bool immediateMode) override;

    void ReloadResources() override;

    FramebufferObjectManagerGLES30& GetFBOManager();

private:
    void ApplyBlendState(const DeviceBlendState* state, float alphaRef) override;
    bool ActiveFBOHasNoColor() const;
};

GfxDevice* CreateGLES30GfxDevice();
// Puts CreateGLES30GfxDevice in the creator table under renderer 11.
void RegisterGLES30GfxDevice();
void VBOContainsColorGLES30(bool hasColor);
void ActivateTextureUnitGLES3(int unit);
// The real device's BindTextureForEditing, for the upload and surface code outside the device.
void BindTextureForEditingGLES3(TextureID texture, TextureDimension dim);
void GLSLUseProgramGLES30(unsigned program);
// For code that binds uniform buffer indices itself: the device's draws bind theirs again.
void ForgetUniformBufferBindingsGLES30();
void ClearFixedFunctionProgramsGLES30();


// The generated fixed-function programs and shaders held (for tests).
size_t GetFixedFunctionProgramCountGLES30();
size_t GetFixedFunctionVertexShaderCountGLES30();
size_t GetFixedFunctionFragmentShaderCountGLES30();
