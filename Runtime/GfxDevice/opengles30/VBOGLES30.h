#pragma once
// Vertex buffers of the OpenGL ES 3.0 device: GLES3VBO keeps every stream in one to three pooled
// buffer objects (rotated when a rewrite would touch a buffer the GPU may still read) with a CPU
// shadow copy, and its indices in a pooled buffer and a CPU copy; DynamicGLES3VBO writes per-draw
// geometry into CPU memory or mapped pooled buffers. Vertex attributes are applied from a
// VertexArrayInfoGLES30 record, with the enabled arrays cached.

#include "Runtime/Shaders/VBO.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class DataBufferGLES30;

enum
{
    kMaxVertexAttributesGLES30 = 11,
};

struct VertexArrayInfoGLES30
{
    uint32_t enabledArrays = 0;
    unsigned buffers[kMaxVertexAttributesGLES30] = {};
    const void* pointers[kMaxVertexAttributesGLES30] = {};
    uint8_t formats[kMaxVertexAttributesGLES30] = {};
    uint8_t components[kMaxVertexAttributesGLES30] = {};
    uint16_t strides[kMaxVertexAttributesGLES30] = {};
};

void SetupDefaultVertexArrayStateGLES30(const VertexArrayInfoGLES30& info);
// Disables attribute arrays 0 .. maxAttributes-1 and forgets which were enabled.
void InvalidateVertexInputCacheGLES30();

class GLES3VBO : public VBO
{
public:
    GLES3VBO() = default;
    ~GLES3VBO() override;

    void UpdateVertexData(const VertexBufferData& buffer) override;
    void UpdateIndexData(const IndexBufferData& buffer) override;
    void DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                 GfxPrimitiveType topology, uint32_t firstVertex, uint32_t vertexCount) override;
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount,
                           GfxPrimitiveType topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                           uint32_t drawVertexCount) override;
    void Recreate() override;
    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    bool IsVertexBufferLost() const override { return false; }
    bool IsUsingSourceVertices() const override { return false; }
    bool IsUsingSourceIndices() const override { return true; }
    int GetRuntimeMemorySize() const override;
    void MarkBuffersLost() override {}
    void Cleanup();

    // The GL name of the buffer that receives skinned stream-0 vertices.
    unsigned GetSkinningTargetVBO();
    void ComputeVertexInputState(VertexArrayInfoGLES30& info, const ChannelAssigns& channels) const;

    int GetCurrentBufferIndex(unsigned stream) const { return m_StreamData[stream].current; }
    DataBufferGLES30* GetStreamBuffer(unsigned stream, int slot) const { return m_StreamData[stream].buffers[slot]; }
    DataBufferGLES30* GetIndexBuffer() const { return m_IndexBuffer; }

private:
    struct Stream
    {
        uint32_t channelMask = 0;
        uint32_t stride = 0;
        int current = 0;
        DataBufferGLES30* buffers[3] = {};
        uint8_t* shadow = nullptr;
    };
    // What the vertex input of a draw is computed from, besides the vertex layout.
    struct InputKey
    {
        uint32_t targetMap = 0;
        int8_t sources[16] = {}; // components 0 .. kVertexCompTexCoord7, padded to whole words
        unsigned buffers[kMaxVertexStreams] = {};
        bool operator==(const InputKey& other) const;
    };
    int StreamUsage(unsigned stream) const;
    void Draw(DataBufferGLES30* indexBuffer, const ChannelAssigns& channels, GfxPrimitiveType topology,
              uint32_t indexCount, size_t firstIndexByte, uint32_t vertexCount);
    // The vertex input of the previous draw while its key is the same and no texture coordinates are
    // generated (those follow device state); computed afresh otherwise.
    const VertexArrayInfoGLES30& VertexInputFor(const ChannelAssigns& channels);
    void ReleaseStreams();

    Stream m_StreamData[kMaxVertexStreams];
    ChannelInfo m_Channels[kShaderChannelCount];
    VertexArrayInfoGLES30 m_Input;
    InputKey m_InputKey;
    bool m_InputValid = false; // false whenever the vertex layout changes
    int m_VertexCount = 0;
    std::vector<uint16_t> m_Indices;
    DataBufferGLES30* m_IndexBuffer = nullptr;
};

class DynamicGLES3VBO : public DynamicVBO
{
public:
    DynamicGLES3VBO() = default;
    ~DynamicGLES3VBO() override;

    bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                  void** outVertices, void** outIndices) override;
    void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) override;
    void DrawChunk(const ChannelAssigns& channels) override;
    void Recreate() override;
    void Cleanup();

    DataBufferGLES30* GetQuadArrayIndexBuffer(uint32_t vertexCount);
    void ComputeVertexInputState(VertexArrayInfoGLES30& info, const ChannelAssigns& channels) const;

    DataBufferGLES30* GetChunkVertexBuffer() const { return m_VertexPart.buffer; }
    DataBufferGLES30* GetChunkIndexBuffer() const { return m_IndexPart.buffer; }

private:
    // The vertices or the indices of a chunk: a mapped pooled buffer, or CPU memory (uploaded into
    // a pooled buffer when large).
    struct ChunkPart
    {
        std::vector<uint8_t> memory;
        DataBufferGLES30* buffer = nullptr;
        bool mapped = false;

        void* Begin(bool map, uint32_t bytes, int usage);
        void Finish(uint32_t bytes, int usage);
        void Release();
    };

    ChunkPart m_VertexPart;
    ChunkPart m_IndexPart;
    RenderMode m_Mode = kChunkIndexedTriangles;
    uint32_t m_ChannelMask = 0;
    uint32_t m_Stride = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_IndexCount = 0;
    DataBufferGLES30* m_QuadIndexBuffer = nullptr;
};
