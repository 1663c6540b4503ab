/*
 * Describes vertex data as up to four interleaved streams and declares the interfaces through
 * which it is uploaded, mapped and drawn. A mesh's data enters a VBO through UpdateVertexData and
 * UpdateIndexData and is then drawn in ranges. BufferedVBO adds a CPU copy, which MapVertexStream
 * lends out until UnmapVertexStream. DynamicVBO works per draw instead: GetChunk lends memory, the
 * caller fills it, ReleaseChunk takes the counts actually written and DrawChunk draws them.
 */
#pragma once
// Vertex buffers: one VBO per mesh (vertex streams and 16-bit indices uploaded once, drawn many
// times) and one DynamicVBO per device for geometry rebuilt at every draw.

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/LinkedList.h"

class ChannelAssigns;

enum
{
    // Sizes the per-stream arrays, so stream numbers run from 0 to 3.
    kMaxVertexStreams = 4,
};

enum VertexChannelFormat
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2,
    kChannelFormatByte = 3,
};

// Locates one channel. Its value for vertex i lies at stream offset + i * stride + channel offset:
// with stream offset 80, stride 24 and channel offset 12, vertex 2 is at 80 + 48 + 12 = 140.
struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0; // 0: channel absent
};

struct StreamInfo
{
    // One bit per channel, 1 << channel; 0 marks the stream as unused.
    uint32_t channelMask = 0;
    // Counted from the start of the block the record describes: the source buffer in
    // VertexBufferData, the CPU copy in m_BufferedStreams. The same stream can have a different
    // offset in each.
    uint32_t offset = 0;
    uint8_t frequency = 0;
    uint8_t dividerOp = 0;
    // One byte, so a vertex takes at most 255 bytes in a stream. Widen it before multiplying by a
    // vertex count, as CopyVertexStream does.
    uint8_t stride = 0;
    uint8_t reserved = 0;
};

// Describes a mesh's vertices without owning them: nothing here frees the buffer. The buffer may
// be null, in which case the layout is still taken over but CopyVertexStream copies nothing.
struct VertexBufferData
{
    ChannelInfo channels[kShaderChannelCount];
    StreamInfo streams[kMaxVertexStreams];
    uint8_t* buffer = nullptr;
    size_t bufferSize = 0;
    int vertexCount = 0;
};

struct IndexBufferData
{
    const uint16_t* indices = nullptr;
    int count = 0;
    uint32_t hasTopologies = 0; // bit 1 << GfxPrimitiveType per topology present
};

// Filled in by MapVertexStream. The buffer pointer already includes the stream's offset, so vertex
// i starts at buffer + i * stride.
struct VertexStreamData
{
    uint8_t* buffer = nullptr;
    uint32_t channelMask = 0;
    int stride = 0;
    int vertexCount = 0;
};

// Decides whether the CPU may map a stream and whether BufferVertexData keeps a copy of it. The
// values index the bufferMode flags, so new modes go before kStreamModeCount and need a flag in
// each array built from it.
enum StreamMode
{
    kStreamNoCpuAccess = 0,
    kStreamCpuWritable = 1,
    kStreamDynamic = 2,
    kStreamModeCount = 3,
};

// Base of the per-mesh buffers. It cannot be copied because its list node points back at this very
// object.
class VBO
{
public:
    VBO();
    virtual ~VBO();
    VBO(const VBO&) = delete;
    VBO& operator=(const VBO&) = delete;

    virtual void UpdateVertexData(const VertexBufferData& buffer) = 0;
    virtual void UpdateIndexData(const IndexBufferData& buffer) = 0;
    virtual void DrawVBO(const ChannelAssigns& channels, uint32_t firstIndexByte, uint32_t indexCount,
                         GfxPrimitiveType topology, uint32_t firstVertex, uint32_t vertexCount) = 0;
    virtual void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount,
                                   GfxPrimitiveType topology, uint32_t vertexRangeBegin, uint32_t vertexRangeEnd,
                                   uint32_t drawVertexCount) = 0;
    virtual void Recreate() {}
    virtual bool MapVertexStream(VertexStreamData& outData, unsigned stream) = 0;
    virtual void UnmapVertexStream(unsigned stream) = 0;
    // The index is not checked against the array, so the stream must be below kMaxVertexStreams;
    // the same holds for the mode accessors.
    virtual bool IsVertexStreamMapped(unsigned stream) const { return m_IsStreamMapped[stream]; }
    virtual bool IsVertexBufferLost() const = 0;
    virtual bool IsIndexBufferLost() const { return false; }
    virtual bool IsUsingSourceVertices() const { return false; }
    virtual bool IsUsingSourceIndices() const { return false; }
    virtual void UnloadSourceVertices() {}
    virtual void SetMappedFromRenderThread(bool) {}
    // Records the mode and nothing more. Data already buffered stays as it is until the next
    // BufferVertexData, though MapVertexStream obeys the new mode at once.
    virtual void SetVertexStreamMode(unsigned stream, StreamMode mode) { m_StreamModes[stream] = uint8_t(mode); }
    virtual void SetIndicesDynamic(bool dynamic) { m_IndicesDynamic = dynamic; }
    virtual int GetRuntimeMemorySize() const = 0;
    virtual void MarkBuffersLost() {}
    virtual void UseAsStreamOutput() {}

    bool HasStreamWithMode(StreamMode mode) const;
    StreamMode GetVertexStreamMode(unsigned stream) const { return StreamMode(m_StreamModes[stream]); }
    bool GetIndicesDynamic() const { return m_IndicesDynamic; }

    // The default dynamic vertex layout; the channel must be 0-5.
    static int GetDefaultChannelByteSize(int channel);
    static int GetDefaultChannelFormat(int channel);
    static int GetDefaultChannelDimension(int channel);
    // The interleaved stride of a dynamic vertex with these channels.
    static int GetDefaultVertexStride(uint32_t channelMask);

    ListNode<VBO>& GetListNode() { return m_ListNode; }

protected:
    ListNode<VBO> m_ListNode;
    StreamInfo m_Streams[kMaxVertexStreams];
    // Zero is kStreamNoCpuAccess, so streams start closed to the CPU until SetVertexStreamMode
    // opens them.
    uint8_t m_StreamModes[kMaxVertexStreams] = {};
    bool m_IsStreamMapped[kMaxVertexStreams] = {};
    bool m_IndicesDynamic = false;
};

// A VBO that keeps a CPU copy of its vertex data, every buffered stream starting 16-byte aligned.
class BufferedVBO : public VBO
{
public:
    BufferedVBO();
    ~BufferedVBO() override;

    bool MapVertexStream(VertexStreamData& outData, unsigned stream) override;
    void UnmapVertexStream(unsigned stream) override;
    void UnloadSourceVertices() override { UnbufferVertexData(); }
    // Counts only the CPU copy, including its 16 extra bytes; it is 0 once the copy is released.
    int GetRuntimeMemorySize() const override { return int(m_AllocatedSize); }

    void BufferAllVertexData(const VertexBufferData& buffer);
    void BufferAccessibleVertexData(const VertexBufferData& buffer);
    // Buffers the streams whose mode has its flag set.
    void BufferVertexData(const VertexBufferData& buffer, const bool bufferMode[kStreamModeCount]);
    void UnbufferVertexData();

    // Does not check for data: call it only while a block exists and with a stream below
    // kMaxVertexStreams.
    uint8_t* GetStreamBuffer(unsigned stream) { return m_Data + m_BufferedStreams[stream].offset; }
    const uint8_t* GetChannelDataAndStride(int channel, uint32_t* outStride) const;
    void GetChannelDataAndStrides(void* outData[kShaderChannelCount], uint32_t outStrides[kShaderChannelCount]) const;
    void GetChannelOffsetsAndStrides(void* outOffsets[kShaderChannelCount],
                                     uint32_t outStrides[kShaderChannelCount]) const;

    const StreamInfo& GetBufferedStream(unsigned stream) const { return m_BufferedStreams[stream]; }
    size_t GetDataSize() const { return m_DataSize; }
    size_t GetAllocatedSize() const { return m_AllocatedSize; }
    const uint8_t* GetData() const { return m_Data; }
    int GetVertexCount() const { return m_VertexCount; }

protected:
    ChannelInfo m_Channels[kShaderChannelCount];
    // Offsets here are relative to m_Data. Streams left out of the copy are reset to an empty
    // record.
    StreamInfo m_BufferedStreams[kMaxVertexStreams];
    uint8_t* m_Data = nullptr;
    // The streams' bytes with their padding but without the 16 extra ones: 112 here goes with 128
    // in m_AllocatedSize. Releasing the copy does not reset it, so test m_Data to learn whether
    // data is present.
    size_t m_DataSize = 0;
    int m_VertexCount = 0;
    size_t m_AllocatedSize = 0;
};

class DynamicVBO
{
public:
    enum RenderMode
    {
        kChunkIndexedTriangles = 0,
        kChunkTriangleStrip = 1,
        kChunkQuads = 2,
        kChunkIndexedTriangleStrip = 3,
        kChunkIndexedLines = 4,
        kChunkIndexedPoints = 5,
        kChunkIndexedQuads = 6,
    };

    virtual ~DynamicVBO() = default;
    // False when no transient memory is available; the caller then writes and draws nothing.
    virtual bool GetChunk(uint32_t channelMask, uint32_t maxVertices, uint32_t maxIndices, RenderMode mode,
                          void** outVertices, void** outIndices) = 0;
    // The counts may be lower than the maxima given to GetChunk, so a caller can reserve for the
    // worst case and report what it wrote.
    virtual void ReleaseChunk(uint32_t actualVertices, uint32_t actualIndices) = 0;
    virtual void DrawChunk(const ChannelAssigns& channels) = 0;
    virtual void Recreate() {}

protected:
    // DrawChunk receives only the channel assignments, so the layout, counts and mode of the chunk
    // have to be remembered in these fields between the calls.
    uint32_t m_LastChunkShaderChannelMask = 0;
    uint32_t m_LastChunkStride = 0;
    uint32_t m_LastChunkVertices = 0;
    uint32_t m_LastChunkIndices = 0;
    RenderMode m_LastRenderMode = kChunkIndexedTriangles;
    bool m_LendedChunk = false;
};

// Copies one stream's vertices from the vertex data (nothing when it has no memory).
void CopyVertexStream(const VertexBufferData& source, void* dest, unsigned stream);
// Writes each quad (a, b, c, d) as a, b, c, a, c, d while whole quads fit in destBytes.
void FillIndexBufferForQuads(uint16_t* dest, size_t destBytes, const uint16_t* source, uint32_t quadCount);
