#pragma once
// The OpenGL ES 2.0 graphics device. Every state change goes through a shadow of the GL state
// (DeviceStateGLES20), so a GL call is made only when the value differs; fixed-function state is
// kept in the shadow and emulated at each draw with generated programs.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/RenderStateShadowGLES.h"

#include <cstring>
#include <map>
#include <vector>

class DynamicGLES2VBO;

typedef DeviceDepthStateGLES DeviceDepthStateGLES20;
typedef DeviceStencilStateGLES DeviceStencilStateGLES20;

struct ImmediateVertexGLES20
{
    float position[3];
    float normal[3];
    uint8_t color[4];
    float texCoords[8][3];
};

struct ImmediateModeGLES20
{
    ImmediateModeGLES20();
    ~ImmediateModeGLES20();
    ImmediateModeGLES20(const ImmediateModeGLES20&) = delete;
    ImmediateModeGLES20& operator=(const ImmediateModeGLES20&) = delete;

    std::vector<ImmediateVertexGLES20> vertices;
    GfxPrimitiveType mode = kPrimitiveTriangles;
    ImmediateVertexGLES20 current = {};
    unsigned indexBuffer = 0;
    uint16_t* quadIndices = nullptr; // 2048 quads of six indices
};

enum
{
    kImmediateQuadCount = 2048,
    kImmediateQuadIndexBufferBytes = 12288, // the first 1024 quads go to GL
};

struct DeviceStateGLES20 : RenderStateShadowGLES
{
    DeviceStateGLES20();
    ~DeviceStateGLES20();
    void Invalidate();

    unsigned sharedFBO = 0;
    unsigned helperFBO = 0;
    DynamicGLES2VBO* dynamicVBO = nullptr;
    ImmediateModeGLES20 imm;
};

class GfxDeviceGLES20 : public GfxThreadableDevice
{
public:
    GfxDeviceGLES20();
    ~GfxDeviceGLES20() override;

    void InvalidateState() override;
    void BeforePluginRender() override;
    void AfterPluginRender() override { InvalidateState(); }
    void Clear(uint32_t clearFlags, const float* color, float depth, int stencil) override;
    void SetInvertProjectionMatrix(bool) override {}

    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetUserBackfaceMode(bool enable) override;
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }

    void SetWorldMatrix(const float* matrix) override;
    void SetViewMatrix(const float* matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetMatrix(float* outMatrix) const override;
    const float* GetWorldMatrix() const override;
    const float* GetViewMatrix() const override;
    const float* GetProjectionMatrix() const override;
    const float* GetDeviceProjectionMatrix() const override { return GetProjectionMatrix(); }
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;
    void SetFFLighting(bool on, bool separateSpecular, ColorMaterialMode colorMaterial) override;
    void SetMaterial(const float* ambient, const float* diffuse, const float* specular, const float* emissive,
                     float shininess) override;
    void SetColor(const float* color) override;
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int* outPort) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_State.scissor == 1; }
    void GetScissorRect(int* outScissor) const override;

    TextureCombinersHandle CreateTextureCombiners(int count, const Lumaform::TextureBinding* bindings,
                                                  const Lumaform::PropertySheet*, bool, bool) override;
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override;
    void SetTextureCombiners(TextureCombinersHandle combiners, const Lumaform::PropertySheet* props) override;
    bool IsCombineModeSupported(unsigned) override { return true; }
    void SetTextureCombinersThreadable(TextureCombinersHandle combiners, const TexEnvData* texEnvData,
                                       const Vector4f* colors) override;

    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                    float bias) override;
    void SetTextureParams(TextureID texture, TextureDimension dim, int filter, int wrap, int anisoLevel, bool hasMipMap,
                          int colorSpace) override;
    void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                             const float* matrix) override;
    void SetTextureName(TextureID, const char*) override {}
    void SetShadersThreadable(const ChannelAssigns* channels, GpuProgram** programs,
                              const GpuProgramParameters** params, const unsigned char* const* paramBuffers) override;
    void SetShadersMainThread(Lumaform::SubProgram** programs, const Lumaform::PropertySheet* props) override
    {
        GfxThreadableDevice::SetShadersMainThread(programs, props);
    }
    void CreateShaderParameters(Lumaform::SubProgram* subProgram, FogMode fogMode) override;
    bool IsShaderActive(ShaderType) const override { return m_State.activeProgram != nullptr; }
    void DestroySubProgram(Lumaform::SubProgram* subProgram) override;

    void DisableLights(int startLight) override;
    void SetLight(int light, const GfxVertexLight& data) override;
    void SetAmbient(const float* ambient) override;
    void EnableFog(const GfxFogParams& fog) override;
    void DisableFog() override;

    VBO* CreateVBO() override;
    void DeleteVBO(VBO* vbo) override;
    DynamicVBO& GetDynamicVBO() override;

    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo*) override {}
    void SkinOnGPU(GPUSkinningInfo*, bool) override {}
    void UpdateSkinSourceData(GPUSkinningInfo*, const void*, const BoneInfluence*, bool) override {}
    void UpdateSkinBonePoses(GPUSkinningInfo*, int, const Matrix4x4f*) override {}

    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth,
                                                 TextureDimension dim, int format, uint32_t createFlags) override;
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                 TextureDimension dim, int depthFormat, uint32_t createFlags) override;
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override;
    void SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface, int mipLevel,
                          CubemapFace face) override;
    using GfxDevice::SetRenderTargets;
    void ResolveColorSurface(RenderSurfaceHandle source, RenderSurfaceHandle destination) override;
    void DiscardContents(RenderSurfaceHandle& surface) override;
    RenderSurfaceHandle GetActiveRenderColorSurface(int index) override;
    RenderSurfaceHandle GetActiveRenderDepthSurface() override;
    void SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) override {}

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

    int GetPresentMode() override { return 1; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void FinishRendering() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;

    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(GfxPrimitiveType type) override;
    void ImmediateEnd() override;

    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageReference& image, int left, int bottom, int width, int height, int destX,
                       int destY) override;
    void GrabIntoRenderTexture(RenderSurfaceHandle color, RenderSurfaceHandle depth, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall(bool immediateMode) override;
    bool IsPositionRequiredForTexGen(int unit) const override;
    bool IsNormalRequiredForTexGen(int unit) const override;
    bool IsPositionRequiredForTexGen() const override;
    bool IsNormalRequiredForTexGen() const override;

    void ReloadResources() override;
    int GetDefaultRTFormat() const override;
    int GetDefaultHDRRTFormat() const override;
    void* GetNativeTexturePointer(TextureID texture) override;

    virtual bool GetInvertProjectionMatrix() const { return false; }

    void InitFramebufferDepthFormat();
    DeviceStateGLES20& GetState() { return m_State; }
    void SetVertexColorPresent(bool present) { m_State.vertexColorPresent = present; }

    void EnsureSharedFBOs();

private:
    void ApplyBlendState(const DeviceBlendState* state, float alphaRef) override;
    void ApplyDepthState(const DeviceDepthState* state) override;

    DeviceStateGLES20 m_State;
};

GfxDevice* CreateGLES20GfxDevice();
// Puts CreateGLES20GfxDevice in the creator table under renderer 8.
void RegisterGLES20GfxDevice();
void VBOContainsColorGLES20(bool hasColor);
void GfxDeviceGLES20_InitFramebufferDepthFormat();
void ClearFixedFunctionPrograms();

// The OpenGL ES 2.0 capability set-up, with the device's context current.
struct GraphicsCaps;
void InitGraphicsCapsGLES20(GraphicsCaps& caps);

// The shell's present; tests set the callback. Null presents nothing.
typedef void (*PresentContextCallbackGLES)();
void SetPresentContextCallbackGLES(PresentContextCallbackGLES callback);
void PresentContextGLES();

// The generated fixed-function programs and shaders held (for tests).
size_t GetFixedFunctionProgramCountGLES20();
size_t GetFixedFunctionVertexShaderCountGLES20();
size_t GetFixedFunctionFragmentShaderCountGLES20();
// Forgets the once-per-frame upload flush (Adreno).
void ClearUploadFlushGLES20();
