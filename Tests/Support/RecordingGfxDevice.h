#pragma once
// The device without a graphics API (renderer id 4) recording the calls callers make, for tests of
// code that draws through the device.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/NullGfxDevice.h"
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
    bool IsVertexBufferLost() const override { return vertexBufferLost; }

    std::vector<uint16_t> indices;
    uint32_t indexTopologies = 0;
    // The channel source map of the last DrawVBO.
    uint32_t lastDrawSourceMap = 0;
    // What IsVertexBufferLost answers; an upload clears it.
    bool vertexBufferLost = false;
    // The last vertex upload as given (kept when the buffered copy is unloaded), while
    // keepUploads is set.
    bool keepUploads = true;
    std::vector<uint8_t> uploadedBytes;
    ChannelInfo uploadedChannels[kShaderChannelCount];
    StreamInfo uploadedStreams[kMaxVertexStreams];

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

// The device without a graphics API, recording the calls callers make; its own SetShadersMainThread
// records instead of reporting (the base's report stays reachable as
// GfxThreadableDevice::SetShadersMainThread).
class RecordingGfxDevice : public NullGfxDevice
{
public:
    RecordingGfxDevice() : m_DynamicVBO(m_Calls) {}

    VBO* CreateVBO() override
    {
        VBO* vbo = new RecordingVBO(m_Calls);
        OnCreateVBO(vbo);
        return vbo;
    }
    DynamicVBO& GetDynamicVBO() override { return m_DynamicVBO; }

    void ImmediateVertex(float x, float y, float z) override { m_ImmediateVertices.push_back({x, y, z}); }
    void ImmediateNormal(float, float, float) override { Record("ImmediateNormal"); }
    void ImmediateColor(float, float, float, float) override { Record("ImmediateColor"); }
    void ImmediateTexCoordAll(float, float, float) override { Record("ImmediateTexCoordAll"); }
    void ImmediateTexCoord(int, float, float, float) override { Record("ImmediateTexCoord"); }
    void ImmediateBegin(GfxPrimitiveType type) override
    {
        m_ImmediateVertices.clear();
        Record("ImmediateBegin " + std::to_string(int(type)));
    }
    void ImmediateEnd() override { Record("ImmediateEnd " + std::to_string(m_ImmediateVertices.size())); }
    // The vertices since the last ImmediateBegin.
    const std::vector<Vector3f>& ImmediateVertices() const { return m_ImmediateVertices; }

    RecordingDynamicVBO& GetRecordingDynamicVBO() { return m_DynamicVBO; }
    // Recorders derived from this one may watch single sprites (DynamicBatchSprite): they are given a
    // batch one sprite at a time. This recorder takes the device's one-call path.
    void DynamicBatchSprites(const DynamicBatchedSprite* sprites, size_t count) override;

    void InvalidateState() override { Record("InvalidateState"); }
    // A lost device: false until set again.
    bool validState = true;
    bool IsValidState() override { return validState; }
    void ApplyBlendState(const DeviceBlendState*, float) override { Record("SetBlendState"); }
    void SetRasterState(const DeviceRasterState*) override { Record("SetRasterState"); }
    void ApplyDepthState(const DeviceDepthState*) override { Record("SetDepthState"); }
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override
    {
        Record("SetStencilState");
        stencilCalls.push_back({state != nullptr ? state->sourceState : GfxStencilState(), stencilRef});
    }
    // Every stencil state set, with its reference.
    struct StencilCall
    {
        GfxStencilState state;
        int stencilRef;
    };
    std::vector<StencilCall> stencilCalls;
    void DestroySubProgram(Lumaform::SubProgram* subProgram) override
    {
        Record("DestroySubProgram");
        NullGfxDevice::DestroySubProgram(subProgram);
    }
    void SetShadersMainThread(Lumaform::SubProgram**, const Lumaform::PropertySheet*) override
    {
        Record("SetShadersMainThread");
    }

    // Matrices, viewport and scissor are kept by the base; the other state setters record their call.
    void Clear(uint32_t flags, const float*, float, int) override { Record("Clear " + std::to_string(flags)); }
    int SetDisplayTarget(uint32_t display) override
    {
        Record("SetDisplayTarget " + std::to_string(display));
        return 0;
    }
    void SetUserBackfaceMode(bool) override { Record("SetUserBackfaceMode"); }
    void SetWorldMatrix(const float* matrix) override;
    void SetViewMatrix(const float* matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void SetNormalizationBackface(NormalizationMode mode, bool backface) override;
    void SetFFLighting(bool, bool, ColorMaterialMode) override { Record("SetFFLighting"); }
    void SetMaterial(const float*, const float*, const float*, const float*, float) override { Record("SetMaterial"); }
    void SetColor(const float*) override { Record("SetColor"); }
    void SetTexture(ShaderType shaderType, int unit, int samplerUnit, TextureID texture, TextureDimension dim,
                    float bias) override;
    void SetTextureTransform(int unit, TextureDimension dim, TexGenMode texGen, bool identity,
                             const float* matrix) override;
    void SetTextureCombiners(TextureCombinersHandle, const Lumaform::PropertySheet*) override { Record("SetTextureCombiners"); }
    // A handle that is only compared with null; refused while `refuseTextureCombiners` is set.
    TextureCombinersHandle CreateTextureCombiners(int, const Lumaform::TextureBinding*, const Lumaform::PropertySheet*,
                                                  bool, bool) override
    {
        Record("CreateTextureCombiners");
        return refuseTextureCombiners ? TextureCombinersHandle() : TextureCombinersHandle(this);
    }
    void DeleteTextureCombiners(TextureCombinersHandle& combiners) override
    {
        Record("DeleteTextureCombiners");
        combiners.Reset();
    }
    bool refuseTextureCombiners = false;
    void SetTextureParams(TextureID, TextureDimension, int, int, int, bool, int) override { Record("SetTextureParams"); }
    void UploadTexture2D(TextureID texture, TextureDimension, const uint8_t*, int width, int height, TextureFormat, int,
                         uint32_t, int, int) override
    {
        Record("UploadTexture2D " + std::to_string(texture.m_ID) + " " + std::to_string(width) + "x" + std::to_string(height));
    }
    void DisableLights(int startLight) override
    {
        disabledLightsFrom = startLight;
        Record("DisableLights");
    }
    void SetLight(int light, const GfxVertexLight& data) override
    {
        setLights.push_back({light, data});
        Record("SetLight");
    }
    // Every SetLight's slot and light in call order, and the first slot the last DisableLights
    // switched off (-1 before any).
    std::vector<std::pair<int, GfxVertexLight> > setLights;
    int disabledLightsFrom = -1;
    void SetAmbient(const float* ambient) override
    {
        Record("SetAmbient");
        for (int i = 0; i < 4; ++i)
            lastAmbient[i] = ambient[i];
    }
    // What the last SetAmbient gave.
    float lastAmbient[4] = {0, 0, 0, 0};
    void SetRenderTargets(int count, RenderSurfaceHandle* colorSurfaces, RenderSurfaceHandle depthSurface, int mipLevel,
                          CubemapFace face) override;
    using GfxDevice::SetRenderTargets;
    void PresentFrame() override { Record("PresentFrame"); }
    using GfxDevice::PresentFrame;
    void BeforeDrawCall(bool) override { Record("BeforeDrawCall"); }
    void WaitOnCPUFence(uint32_t fence) override { Record("WaitOnCPUFence " + std::to_string(fence)); }
    void SetShadersThreadable(const ChannelAssigns*, GpuProgram**, const GpuProgramParameters**,
                              const unsigned char* const*) override
    {
        Record("SetShadersThreadable");
    }

    // The frame read-back answers through `readBack` when set (it fills the RGBA32 pixels), else fails.
    std::function<bool(int left, int bottom, int width, int height, uint8_t* rgba32)> readBack;
    bool CaptureScreenshot(int left, int bottom, int width, int height, uint8_t* rgba32) override
    {
        Record("CaptureScreenshot");
        return readBack ? readBack(left, bottom, width, height, rgba32) : false;
    }

    const std::vector<std::string>& Calls() const { return m_Calls; }
    void ClearCalls() { m_Calls.clear(); }

private:
    void Record(const std::string& call) { m_Calls.push_back(call); }

    std::vector<std::string> m_Calls;
    RecordingDynamicVBO m_DynamicVBO;
    std::vector<Vector3f> m_ImmediateVertices;
};

// Registers a creator for renderer 4 that makes a recording device.
void RegisterRecordingGfxDevice();
