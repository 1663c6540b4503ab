/*
 * Keeps the CPU copy of a mesh's vertex streams and supplies the helpers for vertex layouts and
 * quad indices. BufferVertexData picks streams by their mode, packs them into one block and
 * records each new offset in m_BufferedStreams. Mapping and the channel look-ups then work from
 * that record and not from the source's offsets. Stream modes therefore have to be set before the
 * data is buffered.
 */
#include "Runtime/Shaders/VBO.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"

namespace
{
// Bytes per channel, which must agree with the dimensions below: each component takes 4 bytes, so
// 3 gives 12 and 4 gives 16.
const int kChannelVertexSize[kShaderChannelCount] = {12, 12, 4, 8, 8, 16};
const int kDefaultVertexChannelDimensionCount[kShaderChannelCount] = {3, 3, 1, 2, 2, 4};

// Adds 15 and clears the low four bits: 20 becomes 35, then 32, while 32 becomes 47 and returns to
// 32.
size_t AlignTo16(size_t value)
{
    return (value + 15) & ~size_t(15);
}
} // namespace

VBO::VBO() : m_ListNode(this) {}

VBO::~VBO()
{
    // Unlinks the node before the object goes, or the list would still lead to a destroyed buffer.
    m_ListNode.RemoveFromList();
}

// The mask is tested too because an unused stream also has a mode, by default kStreamNoCpuAccess.
bool VBO::HasStreamWithMode(StreamMode mode) const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (m_StreamModes[s] == mode && m_Streams[s].channelMask != 0)
            return true;
    return false;
}

int VBO::GetDefaultChannelByteSize(int channel) { return kChannelVertexSize[channel]; }
int VBO::GetDefaultChannelFormat(int channel) { return channel == kShaderChannelColor ? kChannelFormatColor : kChannelFormatFloat; }
int VBO::GetDefaultChannelDimension(int channel) { return kDefaultVertexChannelDimensionCount[channel]; }

// Mask 0x0B selects channels 0, 1 and 3 and gives 12 + 12 + 8 = 32. An empty mask gives 0, and
// bits beyond the last channel are ignored.
int VBO::GetDefaultVertexStride(uint32_t channelMask)
{
    int stride = 0;
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        if (channelMask & (1u << channel))
            stride += kChannelVertexSize[channel];
    return stride;
}

BufferedVBO::BufferedVBO() = default;

BufferedVBO::~BufferedVBO()
{
    UnbufferVertexData();
}

void BufferedVBO::BufferAllVertexData(const VertexBufferData& buffer)
{
    const bool modes[kStreamModeCount] = {true, true, true};
    BufferVertexData(buffer, modes);
}

void BufferedVBO::BufferAccessibleVertexData(const VertexBufferData& buffer)
{
    // Indexed by StreamMode: streams without CPU access are left out.
    const bool modes[kStreamModeCount] = {false, true, true};
    BufferVertexData(buffer, modes);
}

void BufferedVBO::BufferVertexData(const VertexBufferData& buffer, const bool bufferMode[kStreamModeCount])
{
    std::copy(buffer.channels, buffer.channels + kShaderChannelCount, m_Channels);
    // A negative count is taken as 0; converted directly to size_t it would become huge.
    const size_t vertexCount = size_t(std::max(buffer.vertexCount, 0));
    size_t total = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& source = buffer.streams[s];
        const unsigned mode = m_StreamModes[s];
        if (mode < kStreamModeCount && bufferMode[mode] && source.channelMask != 0)
        {
            m_BufferedStreams[s] = source;
            // With 3 vertices and strides 24 and 8, the first stream sits at 0 and ends at 72,
            // rounded to 80; the second starts at 80 and ends at 104, rounded to 112.
            m_BufferedStreams[s].offset = uint32_t(total);
            total = AlignTo16(total + size_t(source.stride) * vertexCount);
        }
        else
            m_BufferedStreams[s] = StreamInfo();
    }
    // The block is reused only when the size is exactly the same. The 16 extra bytes mean that a
    // block exists even when no stream was chosen.
    if (total + 16 != m_AllocatedSize)
    {
        UnbufferVertexData();
        m_Data = static_cast<uint8_t*>(QUARN_MALLOC_ALIGNED(kMemVertexData, total + 16, 32));
        m_AllocatedSize = total + 16;
    }
    m_DataSize = total;
    m_VertexCount = int(vertexCount);
    // A second pass, because the block can be allocated only once the total is known.
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if (m_BufferedStreams[s].channelMask != 0)
            CopyVertexStream(buffer, m_Data + m_BufferedStreams[s].offset, unsigned(s));
}

void BufferedVBO::UnbufferVertexData()
{
    if (m_Data)
        QUARN_FREE(kMemVertexData, m_Data);
    m_Data = nullptr;
    // A block is at least 16 bytes, so 0 here makes the next BufferVertexData allocate. The stream
    // layout and vertex count keep their old values.
    m_AllocatedSize = 0;
}

// The pointer handed out is valid until the block is released or replaced by one of another size.
// An accessible stream that was not buffered maps with mask 0 and stride 0.
bool BufferedVBO::MapVertexStream(VertexStreamData& outData, unsigned stream)
{
    if (stream >= kMaxVertexStreams || m_StreamModes[stream] == kStreamNoCpuAccess || !m_Data)
        return false;
    outData.buffer = m_Data + m_BufferedStreams[stream].offset;
    outData.channelMask = m_BufferedStreams[stream].channelMask;
    outData.stride = m_BufferedStreams[stream].stride;
    outData.vertexCount = m_VertexCount;
    m_IsStreamMapped[stream] = true;
    return true;
}

void BufferedVBO::UnmapVertexStream(unsigned stream)
{
    m_IsStreamMapped[stream] = false;
}

// Points at the channel's value in the first vertex; adding the stride leads to the next vertex.
const uint8_t* BufferedVBO::GetChannelDataAndStride(int channel, uint32_t* outStride) const
{
    const ChannelInfo& info = m_Channels[channel];
    if (info.dimension == 0 || !m_Data)
    {
        *outStride = 0;
        return nullptr;
    }
    const StreamInfo& stream = m_BufferedStreams[info.stream];
    *outStride = stream.stride;
    return m_Data + stream.offset + info.offset;
}

void BufferedVBO::GetChannelDataAndStrides(void* outData[kShaderChannelCount],
                                           uint32_t outStrides[kShaderChannelCount]) const
{
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        outData[channel] = const_cast<uint8_t*>(GetChannelDataAndStride(channel, &outStrides[channel]));
}

// Gives byte offsets from the start of the block in pointer form, so they must not be
// dereferenced. Absent channels are not marked here, and the caller has to know which ones are
// present.
void BufferedVBO::GetChannelOffsetsAndStrides(void* outOffsets[kShaderChannelCount],
                                              uint32_t outStrides[kShaderChannelCount]) const
{
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
    {
        const ChannelInfo& info = m_Channels[channel];
        // The remainder keeps the index inside the array for whatever stream number a channel
        // carries.
        const StreamInfo& stream = m_BufferedStreams[info.stream % kMaxVertexStreams];
        outOffsets[channel] = reinterpret_cast<void*>(uintptr_t(stream.offset + info.offset));
        outStrides[channel] = stream.stride;
    }
}

void CopyVertexStream(const VertexBufferData& source, void* dest, unsigned stream)
{
    if (!source.buffer)
        return;
    const StreamInfo& info = source.streams[stream];
    std::memcpy(dest, source.buffer + info.offset, size_t(info.stride) * size_t(std::max(source.vertexCount, 0)));
}

void FillIndexBufferForQuads(uint16_t* dest, size_t destBytes, const uint16_t* source, uint32_t quadCount)
{
    // A quad takes six 2-byte indices, so 40 bytes hold 3 quads and the last 4 bytes stay
    // unwritten.
    const size_t quads = std::min<size_t>(destBytes / 12, quadCount);
    for (size_t q = 0; q < quads; ++q)
    {
        const uint16_t* quad = source + q * 4;
        uint16_t* out = dest + q * 6;
        out[0] = quad[0];
        out[1] = quad[1];
        out[2] = quad[2];
        out[3] = quad[0];
        out[4] = quad[2];
        out[5] = quad[3];
    }
}
