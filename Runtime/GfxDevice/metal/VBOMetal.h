#pragma once
// Vertex buffers of the Metal device: one per mesh (a new Metal buffer per update, so frames in
// flight keep reading theirs) and the per-frame rings of generated geometry.

#include <cstdint>

#include "Runtime/GfxDevice/metal/BuffersMetal.h"
#include "Runtime/Shaders/VBO.h"

class GfxDeviceMetal;
class MTLBuffer;

class MetalVBO : public VBO
{
public:
    ~MetalVBO() override;
    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
                 uint32_t firstVertex, uint32_t vertexCount) override;
    // Copies every index into the shared ring (it grows as needed) and draws them all.
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount, GfxPrimitiveType topology,
                           uint32_t vertexRangeBegin, uint32_t vertexRangeEnd, uint32_t drawVertexCount) override;
    // The stream moves to a new buffer holding its bytes, so writes never reach one the GPU may read.
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned) override {}
    bool IsVertexBufferLost() const override { return false; }
    int GetRuntimeMemorySize() const override;

    MTLBuffer* GetVertexBuffer(int stream) const { return m_VertexBuffers[stream]; }
    MTLBuffer* GetIndexBuffer() const { return m_IndexBuffer; }

private:
    int BindVertexStreams(GfxDeviceMetal& device, const ChannelAssigns& channels);

    MTLBuffer* m_VertexBuffers[kMaxVertexStreams] = {};
    MTLBuffer* m_IndexBuffer = nullptr;
    ChannelInfo m_Channels[kShaderChannelCount];
    uint32_t m_IndexBytes = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_PackedStrides = 0;
};

class DynamicMetalVBO : public DynamicVBO
{
public:
    static constexpr uint32_t kQuadCount = 16380;

    DynamicMetalVBO(uint32_t vertexCapacity, uint32_t indexCapacity);
    ~DynamicMetalVBO() override;
    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode, void** outVertices,
                  void** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;
    // vertices: vertexCount ImmediateVertexMetal records.
    void DrawImmediateChunk(int topology, int texCoordCount, const ChannelAssigns& channels, uint32_t vertexCount,
                            const void* vertices);
    void NewFrame(int frame, int safeFrame);

    metal::DynamicBufferRing& VertexRing() { return m_Vertices; }
    metal::DynamicBufferRing& IndexRing() { return m_Indices; }
    MTLBuffer* GetQuadsIB() const { return m_QuadsIB; }

private:
    void InitializeQuadsIB();
    // Quads through the shared index buffer; more than it holds are drawn in parts, stream 0 moved on.
    void DrawQuads(GfxDeviceMetal& device, MTLBuffer* vertices, uint32_t offset, uint32_t stride, uint32_t vertexCount);

    metal::DynamicBufferRing m_Vertices;
    metal::DynamicBufferRing m_Indices;
    uint32_t m_VertexOffset = 0;
    uint32_t m_IndexOffset = 0;
    MTLBuffer* m_QuadsIB = nullptr;
};

namespace metal
{
// The Metal primitive type of an engine topology.
uint32_t TopologyMetal(int topology);
} // namespace metal
