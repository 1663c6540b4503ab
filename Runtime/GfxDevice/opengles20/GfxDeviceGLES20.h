/*
 * Declares the device together with the state it owns and the functions through which the rest of
 * the engine creates and adjusts it. The device derives from a template over DeviceStateGLES20, so
 * shared GLES code and the overrides here work on one m_State. Immediate drawing collects vertices
 * in that state until ImmediateEnd sends them to GL. After a lost context, ReloadResources drops
 * the old GL names and invalidates the shadow before drawing goes on.
 */
#pragma once
// The OpenGL ES 2.0 graphics device. Every state change goes through a shadow of the GL state
// (DeviceStateGLES20), so a GL call is made only when the value differs; fixed-function state is
// kept in the shadow and emulated at each draw with generated programs.

#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <vector>

class DynamicGLES2VBO;

typedef DeviceDepthStateGLES DeviceDepthStateGLES20;
typedef DeviceStencilStateGLES DeviceStencilStateGLES20;

// The layout is read by GL: ImmediateEnd passes byte offsets 0, 12, 24 and 28 and uses the struct
// size, 124 bytes, as the stride.
struct ImmediateVertexGLES20
{
    float position[3];
    float normal[3];
    // Normalised when read, so 255 reaches the shader as 1.0.
    uint8_t color[4];
    float texCoords[8][3];
};

// Holds one immediate batch and the index data for quads. It owns the quadIndices array.
struct ImmediateModeGLES20
{
    ImmediateModeGLES20();
    ~ImmediateModeGLES20();
    // Not copyable: two copies would free the same index array and delete the same GL buffer.
    ImmediateModeGLES20(const ImmediateModeGLES20&) = delete;
    ImmediateModeGLES20& operator=(const ImmediateModeGLES20&) = delete;

    // Emptied by ImmediateEnd, whether or not the draw could be made, and by Invalidate.
    std::vector<ImmediateVertexGLES20> vertices;
    // Chooses the GL call in ImmediateEnd; quads are the one mode drawn through indices.
    GfxPrimitiveType mode = kPrimitiveTriangles;
    ImmediateVertexGLES20 current = {};
    // Zero until the first quad batch creates it, and zero again after a reload.
    unsigned indexBuffer = 0;
    uint16_t* quadIndices = nullptr; // 2048 quads of six indices
};

enum
{
    kImmediateQuadCount = 2048,
    // In bytes: 12288 bytes hold 6144 two-byte indices, which at six per quad makes 1024 quads.
    kImmediateQuadIndexBufferBytes = 12288, // the first 1024 quads go to GL
};

// Adds to the common shadow what this device alone needs. The constructor sets g_DeviceStateGLES
// to the new object, so the latest one created is the current one.
struct DeviceStateGLES20 : RenderStateShadowGLES
{
    DeviceStateGLES20();
    ~DeviceStateGLES20();
    void Invalidate();

    // Both framebuffer names stay zero until EnsureSharedFBOs creates them, and remain zero if the
    // device has no render-to-texture support.
    unsigned sharedFBO = 0;
    unsigned helperFBO = 0;
    // Deleted by the device's destructor, not by this struct.
    DynamicGLES2VBO* dynamicVBO = nullptr;
    ImmediateModeGLES20 imm;
};

// The instantiation is in GfxDeviceGLES20.cpp, so sources that include this header do not generate
// the template's code themselves.
extern template class GfxDeviceGLES<DeviceStateGLES20>;

class GfxDeviceGLES20 : public GfxDeviceGLES<DeviceStateGLES20>
{
public:
    GfxDeviceGLES20();
    ~GfxDeviceGLES20() override;

    void InvalidateState() override;
    void BeforePluginRender() override;
    void Clear(uint32_t clearFlags, const float* color, float depth, int stencil) override;
    // Clear, then the blend, depth and stencil states the clear changed put back: for a target's
    // pending clear, which runs at its first draw after that draw's states were applied.
    void ClearKeepingDrawStates(uint32_t clearFlags, const float* color, float depth, int stencil);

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

    VBO* CreateVBO() override;

    // There is no GPU skinning on this device: creation returns null and the related calls do
    // nothing.
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo*) override {}
    void SkinOnGPU(GPUSkinningInfo*, bool) override {}
    void UpdateSkinSourceData(GPUSkinningInfo*, const void*, const BoneInfluence*, bool) override {}
    void UpdateSkinBonePoses(GPUSkinningInfo*, int, const Matrix4x4f*) override {}

    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 TextureDimension dim, int format, uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension dim, int depthFormat, uint32_t createFlags) override;
    // Destroying a valid surface also invalidates the whole state shadow, so state is sent to GL
    // again afterwards.
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface, int mipLevel,
                          CubemapFace face) override;
    using GfxDevice::SetRenderTargets;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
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
    // Has to run after the draw's state is set and before the GL draw call, because it selects the
    // program and uploads the matrices. The argument is ignored here.
    void BeforeDrawCall(bool immediateMode) override;

    void ReloadResources() override;
    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;

    void InitFramebufferDepthFormat();
    // Called before target changes, resolves and grabs; repeated calls cost only a test.
    void EnsureSharedFBOs();

private:
    void ApplyBlendState(const DeviceBlendState* state, float alphaRef) override;
};

// Returns null if the context cannot be created. Otherwise it also fills gGraphicsCaps and
// installs the GLSL program creator.
GfxDevice* CreateGLES20GfxDevice();
// Puts CreateGLES20GfxDevice in the creator table under renderer 8.
void RegisterGLES20GfxDevice();
// Like the next function, this acts only when the real device is the OpenGL ES 2.0 one.
void VBOContainsColorGLES20(bool hasColor);
void GfxDeviceGLES20_InitFramebufferDepthFormat();
// Also part of ReloadResources, since generated programs do not outlive their context.
void ClearFixedFunctionPrograms();

// The OpenGL ES 2.0 capability set-up, with the device's context current.
struct GraphicsCaps;
void InitGraphicsCapsGLES20(GraphicsCaps& caps);


// The generated fixed-function programs and shaders held (for tests).
size_t GetFixedFunctionProgramCountGLES20();
size_t GetFixedFunctionVertexShaderCountGLES20();
size_t GetFixedFunctionFragmentShaderCountGLES20();
// Forgets the once-per-frame upload flush (Adreno).
void ClearUploadFlushGLES20();
