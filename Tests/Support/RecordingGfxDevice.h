#pragma once
// A device without a graphics API (renderer id 4) that records the calls callers make, for tests of
// code that draws through the device.

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/VBO.h"

// Records uploads, draws and context-loss calls into the owning device's call list.
class RecordingVBO : public BufferedVBO
{
public:
    explicit RecordingVBO(std::vector<std::string>& calls) : m_Calls(calls) {}
    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns&, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
                 uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns&, void* indices, uint32_t indexCount, GfxPrimitiveType topology,
                           uint32_t vertexRangeBegin, uint32_t vertexRangeEnd, uint32_t drawVertexCount) override;
    void Recreate() override { m_Calls.push_back("VBO::Recreate"); }
    void MarkBuffersLost() override { m_Calls.push_back("VBO::MarkBuffersLost"); }
    bool IsVertexBufferLost() const override { return false; }

    std::vector<uint16_t> indices;

private:
    std::vector<std::string>& m_Calls;
};

// Lends chunks from plain memory and records each drawn chunk's mode and counts.
class RecordingDynamicVBO : public DynamicVBO
{
public:
    explicit RecordingDynamicVBO(std::vector<std::string>& calls) : m_Calls(calls) {}
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                  void** outVertices, void** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;
    void Recreate() override { m_Calls.push_back("DynamicVBO::Recreate"); }

    // What the last released chunk holds.
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> chunkIndices;
    uint32_t ChannelMask() const { return m_LastChunkShaderChannelMask; }
    uint32_t Stride() const { return m_LastChunkStride; }
    uint32_t VertexCount() const { return m_LastChunkVertices; }
    uint32_t IndexCount() const { return m_LastChunkIndices; }
    RenderMode Mode() const { return m_LastRenderMode; }

private:
    std::vector<std::string>& m_Calls;
};

// Threadable so its tests reach the threadable slots; its own SetShadersMainThread records instead of
// reporting (the base's report stays reachable as GfxThreadableDevice::SetShadersMainThread).
class RecordingGfxDevice : public GfxThreadableDevice
{
public:
    RecordingGfxDevice() : m_DynamicVBO(m_Calls) { OnCreate(); }
    ~RecordingGfxDevice() override { OnDelete(); }

    VBO* CreateVBO() override
    {
        VBO* vbo = new RecordingVBO(m_Calls);
        OnCreateVBO(vbo);
        return vbo;
    }
    void DeleteVBO(VBO* vbo) override
    {
        OnDeleteVBO(vbo);
        delete vbo;
    }
    DynamicVBO& GetDynamicVBO() override { return m_DynamicVBO; }

    void ImmediateVertex(float x, float y, float z) override { m_ImmediateVertices.push_back({x, y, z}); }
    void ImmediateNormal(float, float, float) override { m_Calls.push_back("ImmediateNormal"); }
    void ImmediateColor(float, float, float, float) override { m_Calls.push_back("ImmediateColor"); }
    void ImmediateTexCoordAll(float, float, float) override { m_Calls.push_back("ImmediateTexCoordAll"); }
    void ImmediateTexCoord(int, float, float, float) override { m_Calls.push_back("ImmediateTexCoord"); }
    void ImmediateBegin(GfxPrimitiveType type) override
    {
        m_ImmediateVertices.clear();
        m_Calls.push_back("ImmediateBegin " + std::to_string(int(type)));
    }
    void ImmediateEnd() override { m_Calls.push_back("ImmediateEnd " + std::to_string(m_ImmediateVertices.size())); }
    // The vertices since the last ImmediateBegin.
    const std::vector<Vector3f>& ImmediateVertices() const { return m_ImmediateVertices; }

    RecordingDynamicVBO& GetRecordingDynamicVBO() { return m_DynamicVBO; }

    void InvalidateState() override { m_Calls.push_back("InvalidateState"); }
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override { return m_States.Create(state); }
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override { return m_States.Create(state); }
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override { return m_States.Create(state); }
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override { return m_States.Create(state); }
    void SetBlendState(const DeviceBlendState*, float) override { m_Calls.push_back("SetBlendState"); }
    void SetRasterState(const DeviceRasterState*) override { m_Calls.push_back("SetRasterState"); }
    void SetDepthState(const DeviceDepthState*) override { m_Calls.push_back("SetDepthState"); }
    void SetStencilState(const DeviceStencilState*, int) override { m_Calls.push_back("SetStencilState"); }
    void DestroySubProgram(Lumaform::SubProgram* subProgram) override;
    void SetShadersMainThread(Lumaform::SubProgram**, const Lumaform::PropertySheet*) override
    {
        m_Calls.push_back("SetShadersMainThread");
    }

    // Answers as another renderer would, for code that asks which renderer runs.
    void SetRenderer(GfxDeviceRenderer renderer) { m_Renderer = renderer; }

    // Matrices are kept, viewport and scissor too; the other state setters record their call.
    void Clear(uint32_t flags, const float*, float, int) override { Record("Clear " + std::to_string(flags)); }
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool) override { Record("SetUserBackfaceMode"); }
    void SetWireframe(bool wire) override { m_Wireframe = wire; }
    bool GetWireframe() const override { return m_Wireframe; }
    void SetWorldMatrix(const float* matrix) override;
    void SetViewMatrix(const float* matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void GetMatrix(float* outMatrix) const override;
    const float* GetWorldMatrix() const override { return m_World.m_Data; }
    const float* GetViewMatrix() const override { return m_View.m_Data; }
    const float* GetProjectionMatrix() const override { return m_Projection.m_Data; }
    const float* GetDeviceProjectionMatrix() const override { return m_Projection.m_Data; }
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;
    void SetFFLighting(bool, bool, ColorMaterialMode) override { Record("SetFFLighting"); }
    void SetMaterial(const float*, const float*, const float*, const float*, float) override { Record("SetMaterial"); }
    void SetColor(const float*) override { Record("SetColor"); }
    void SetViewport(int x, int y, int width, int height) override;
    void GetViewport(int* outPort) const override;
    void SetScissorRect(int x, int y, int width, int height) override;
    void DisableScissor() override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    void GetScissorRect(int* outScissor) const override;
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                    float bias) override;
    void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                             const float* matrix) override;
    void SetTextureName(TextureID, const char*) override {}
    TextureCombinersHandle CreateTextureCombiners(int, const Lumaform::TextureBinding*, const Lumaform::PropertySheet*,
                                                  bool, bool) override
    {
        return TextureCombinersHandle();
    }
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override { combiners.Reset(); }
    void SetTextureCombiners(TextureCombinersHandle, const Lumaform::PropertySheet*) override { Record("SetTextureCombiners"); }
    void SetTextureCombinersThreadable(TextureCombinersHandle, const TexEnvData*, const Vector4f*) override {}
    void SetTextureParams(TextureID, TextureDimension, int, int, int, bool, int) override { Record("SetTextureParams"); }
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return nullptr; }
    void DeleteGPUSkinningInfo(GPUSkinningInfo*) override {}
    void SkinOnGPU(GPUSkinningInfo*, bool) override {}
    void UpdateSkinSourceData(GPUSkinningInfo*, const void*, const BoneInfluence*, bool) override {}
    void UpdateSkinBonePoses(GPUSkinningInfo*, int, const Matrix4x4f*) override {}
    void UploadTexture2D(TextureID texture, TextureDimension, const uint8_t*, int width, int height, TextureFormat, int,
                         uint32_t, int, int) override
    {
        Record("UploadTexture2D " + std::to_string(texture.m_ID) + " " + std::to_string(width) + "x" + std::to_string(height));
    }
    void UploadTextureSubData2D(TextureID, const uint8_t*, int, int, int, int, int, TextureFormat, int) override {}
    void UploadTextureCube(TextureID, const uint8_t*, int, int, TextureFormat, int, uint32_t, int) override {}
    void UploadTexture3D(TextureID, const uint8_t*, int, int, int, TextureFormat, int, uint32_t) override {}
    bool ReadbackImage(ImageReference&, int, int, int, int, int, int) override { return false; }
    bool IsShaderActive(ShaderType) const override { return false; }
    void DisableLights(int) override { Record("DisableLights"); }
    void SetLight(int, const GfxVertexLight&) override { Record("SetLight"); }
    void SetAmbient(const float*) override { Record("SetAmbient"); }
    void EnableFog(const GfxFogParams& fog) override { m_FogParams = fog; }
    void DisableFog() override { m_FogParams.mode = kFogDisabled; }
    RenderSurfaceHandle CreateRenderColorSurface(TextureID, int, int, int, int, TextureDimension, int, uint32_t) override
    {
        return RenderSurfaceHandle();
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID, int, int, int, TextureDimension, int, uint32_t) override
    {
        return RenderSurfaceHandle();
    }
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override { surface.Reset(); }
    void SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface, int mipLevel,
                          CubemapFace face) override;
    using GfxDevice::SetRenderTargets;
    void ResolveColorSurface(RenderSurfaceHandle, RenderSurfaceHandle) override {}
    void DiscardContents(RenderSurfaceHandle&) override {}
    RenderSurfaceHandle GetActiveRenderColorSurface(int) override { return m_ActiveColor; }
    RenderSurfaceHandle GetActiveRenderDepthSurface() override { return m_ActiveDepth; }
    void SetSurfaceFlags(RenderSurfaceHandle, uint32_t, uint32_t) override {}
    void DeleteTexture(TextureID) override {}
    int GetPresentMode() override { return 1; }
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    void PresentFrame() override { Record("PresentFrame"); }
    using GfxDevice::PresentFrame;
    bool IsValidState() override { return true; }
    void FinishRendering() override {}
    bool CaptureScreenshot(int, int, int, int, uint8_t*) override { return false; }
    void GrabIntoRenderTexture(RenderSurfaceHandle, RenderSurfaceHandle, int, int, int, int) override {}
    void BeforeDrawCall(bool) override { Record("BeforeDrawCall"); }
    bool IsPositionRequiredForTexGen(int) const override { return false; }
    bool IsNormalRequiredForTexGen(int) const override { return false; }
    bool IsPositionRequiredForTexGen() const override { return false; }
    bool IsNormalRequiredForTexGen() const override { return false; }
    void ReloadResources() override { CommonReloadResources(7); }
    bool IsCombineModeSupported(unsigned) override { return true; }
    void SetShadersThreadable(const ChannelAssigns*, GpuProgram**, const GpuProgramParameters**,
                              const unsigned char* const*) override
    {
        Record("SetShadersThreadable");
    }

    const std::vector<std::string>& Calls() const { return m_Calls; }
    const DeviceStateCache& States() const { return m_States; }

    void ClearCalls() { m_Calls.clear(); }

private:
    void Record(const std::string& call) { m_Calls.push_back(call); }

    DeviceStateCache m_States;
    std::vector<std::string> m_Calls;
    Matrix4x4f m_World, m_View, m_Projection;
    int m_Viewport[4] = {};
    int m_Scissor[4] = {};
    bool m_ScissorEnabled = false;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    RenderSurfaceHandle m_ActiveColor, m_ActiveDepth;
    RecordingDynamicVBO m_DynamicVBO;
    std::vector<Vector3f> m_ImmediateVertices;
};

// Registers a creator for renderer 4 that makes a recording device.
void RegisterRecordingGfxDevice();
