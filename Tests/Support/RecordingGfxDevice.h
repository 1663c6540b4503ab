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

class RecordingGfxDevice : public GfxDevice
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

    const std::vector<std::string>& Calls() const { return m_Calls; }
    const DeviceStateCache& States() const { return m_States; }

    void ClearCalls() { m_Calls.clear(); }

private:
    DeviceStateCache m_States;
    std::vector<std::string> m_Calls;
    RecordingDynamicVBO m_DynamicVBO;
    std::vector<Vector3f> m_ImmediateVertices;
};

// Registers a creator for renderer 4 that makes a recording device.
void RegisterRecordingGfxDevice();
