#pragma once
// The vertex buffers a threaded client hands out: proxies that keep on the main thread what the
// engine asks about a buffer and send everything that needs the real buffer as commands to the
// worker, which works on a real buffer it made itself.

#include <atomic>
#include <cstdint>

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GPUSkinningInfo.h"
#include "Runtime/Shaders/VBO.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDeviceClient;

// The cell commands name a buffer by: the worker stores the real buffer into it.
typedef std::atomic<VBO*> ThreadedVBOHolder;

class ThreadedVBO : public BufferedVBO
{
public:
    explicit ThreadedVBO(GfxDeviceClient& client);
    ~ThreadedVBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount, GfxPrimitiveType topology,
                 uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount, GfxPrimitiveType topology,
                           uint32_t vertexRangeBegin, uint32_t vertexRangeEnd, uint32_t drawVertexCount) override;
    void Recreate() override;
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override;
    bool IsIndexBufferLost() const override;
    void SetMappedFromRenderThread(bool mapped) override { m_MappedFromRenderThread = mapped; }
    void SetVertexStreamMode(unsigned stream, StreamMode mode) override;
    void SetIndicesDynamic(bool dynamic) override;
    int GetRuntimeMemorySize() const override;
    void MarkBuffersLost() override;
    void UseAsStreamOutput() override;
    void ResetDynamicVB();

    ThreadedVBOHolder* GetHolder() const { return m_Holder; }
    uint32_t GetVertexBufferSize() const { return m_VertexBufferSize; }
    uint32_t GetIndexBufferSize() const { return m_IndexBufferSize; }

private:
    bool IsWritingCommands() const;
    // The real buffer when no commands are written: the direct one, or the worker's once the main
    // thread owns the device.
    VBO* RealBuffer() const { return m_Holder->load(std::memory_order_acquire); }

    GfxDeviceClient& m_Client;
    ThreadedVBOHolder* m_Holder;
    VBO* m_DirectBuffer;
    uint32_t m_VertexBufferSize;
    uint32_t m_IndexBufferSize;
    bool m_MappedFromRenderThread;
    bool m_VertexBufferLost;
    bool m_IndexBufferLost;
};

// The client's GPU skinning object: the real device's, whose settings it forwards from the calling
// thread, and the destination proxy buffer, which only the client knows.
class ClientGPUSkinningInfo : public GPUSkinningInfo
{
public:
    explicit ClientGPUSkinningInfo(GPUSkinningInfo* real) : m_Real(real) { m_BonesPerVertex = 4; }

    uint32_t GetVertexCount() const override { return m_Real->GetVertexCount(); }
    uint32_t GetChannelMap() const override { return m_Real->GetChannelMap(); }
    int GetStride() const override { return m_Real->GetStride(); }
    VBO* GetDestVBO() const override { return m_DestVBO; }
    uint32_t GetBonesPerVertex() const override { return m_Real->GetBonesPerVertex(); }
    void SetVertexCount(uint32_t count) override { m_Real->SetVertexCount(count); }
    void SetChannelMap(uint32_t map) override { m_Real->SetChannelMap(map); }
    void SetStride(int stride) override { m_Real->SetStride(stride); }
    void SetDestVBO(VBO* vbo) override { m_DestVBO = vbo; }
    void SetBonesPerVertex(uint32_t bones) override { m_Real->SetBonesPerVertex(bones); }
    // The data goes through the client's commands.
    void UpdateSourceData(const void*, const BoneInfluence*, bool) override {}
    void UpdateSourceBones(int, const Matrix4x4f*) override {}
    void SkinMesh(bool) override {}

    GPUSkinningInfo* GetRealInfo() const { return m_Real; }

private:
    GPUSkinningInfo* m_Real;
};

// The client's dynamic vertex buffer: lends main-thread memory and sends a released chunk's
// contents to the worker, which copies them into a chunk of the real dynamic buffer.
class ThreadedDynamicVBO : public DynamicVBO
{
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client);

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode, void** outVertices,
                  void** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;

    bool IsChunkValid() const { return m_ValidChunk; }

private:
    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t> m_ChunkVertices;
    dynamic_array<uint16_t> m_ChunkIndices;
    uint32_t m_MaxIndices;
    bool m_ValidChunk;
};

// Command blocks of the vertex buffers.
struct GfxCmdVBODraw
{
    ThreadedVBOHolder* holder;
    ChannelAssigns channels;
    uint32_t firstIndexByte;
    uint32_t indexCount;
    int32_t topology;
    uint32_t firstVertex;
    uint32_t vertexCount;
};

struct GfxCmdVBODrawCustomIndexed
{
    ThreadedVBOHolder* holder;
    ChannelAssigns channels;
    uint32_t indexCount;
    int32_t topology;
    uint32_t vertexRangeBegin;
    uint32_t vertexRangeEnd;
    uint32_t drawVertexCount;
};

struct GfxCmdDynVBOChunk
{
    uint32_t channelMask;
    uint32_t stride;
    uint32_t vertexCount;
    uint32_t indexCount;
    int32_t renderMode;
};
