#pragma once
// The vertex buffer of a mesh in main memory: up to six channels in up to four streams, laid out
// from a channel mask and two presets (which formats, which stream holds which channel). Offsets
// and strides are always computed, never taken from stored data.

#include <cstddef>
#include <cstdint>

#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Shaders/VBO.h"

enum
{
    kShaderChannelsAll = 0x3F,
    kVertexChannelFormatCount = 4,
};

extern const char* const kShaderChannelName[kShaderChannelCount];
extern const uint8_t kVertexChannelFormatSizes[kVertexChannelFormatCount];

inline int GetChannelFormatSize(int format) { return kVertexChannelFormatSizes[format & 3]; }

// One (format, dimension) pair per channel code.
struct VertexChannelsLayout
{
    struct Channel
    {
        uint8_t format;
        uint8_t dimension;
    };
    Channel channels[kShaderChannelCount];
};

// The channels each stream accepts.
struct VertexStreamsLayout
{
    uint32_t channelMasks[kMaxVertexStreams];
};

extern const VertexChannelsLayout kVertexChannelsDefault;
extern const VertexChannelsLayout kVertexChannelsCompressed;
extern const VertexChannelsLayout kVertexChannelsCompressedAggressive;
extern const VertexStreamsLayout kVertexStreamsDefault;
extern const VertexStreamsLayout kVertexStreamsSkinnedHotColdSplit;

// Walks one channel: a pointer advanced by the stream's stride.
template<class T>
class StrideIterator
{
public:
    StrideIterator() = default;
    StrideIterator(void* data, int stride) : m_Data(static_cast<uint8_t*>(data)), m_Stride(stride) {}

    T& operator*() const { return *reinterpret_cast<T*>(m_Data); }
    T* operator->() const { return reinterpret_cast<T*>(m_Data); }
    T& operator[](size_t i) const { return *reinterpret_cast<T*>(m_Data + i * size_t(m_Stride)); }
    StrideIterator& operator++()
    {
        m_Data += m_Stride;
        return *this;
    }
    bool operator==(const StrideIterator& other) const { return m_Data == other.m_Data; }
    bool operator!=(const StrideIterator& other) const { return m_Data != other.m_Data; }
    T* GetPointer() const { return reinterpret_cast<T*>(m_Data); }
    int GetStride() const { return m_Stride; }

private:
    uint8_t* m_Data = nullptr;
    int m_Stride = 0;
};

class VertexDataInfo
{
public:
    VertexDataInfo() = default;

    // Recomputes every channel and stream record; the data buffer is not touched.
    void UpdateStreams(uint32_t channelMask, uint32_t vertexCount, const VertexStreamsLayout& streams,
                       const VertexChannelsLayout& channels);

    VertexChannelsLayout GetChannelsLayout() const;
    bool ConformsToStreamsLayout(const VertexStreamsLayout& streams) const;
    bool ConformsToChannelsLayout(const VertexChannelsLayout& channels) const;

    // Null pointer for an absent channel.
    template<class T>
    StrideIterator<T> MakeStrideIterator(int channel) const
    {
        const ChannelInfo& info = m_Channels[channel];
        if (info.dimension == 0 || m_DataPtr == nullptr)
            return StrideIterator<T>();
        const StreamInfo& stream = m_Streams[info.stream];
        return StrideIterator<T>(m_DataPtr + stream.offset + info.offset, stream.stride);
    }
    template<class T>
    T* GetEndPointer(int channel) const
    {
        StrideIterator<T> it = MakeStrideIterator<T>(channel);
        if (it.GetPointer() == nullptr)
            return nullptr;
        return reinterpret_cast<T*>(reinterpret_cast<uint8_t*>(it.GetPointer()) + size_t(m_VertexCount) * size_t(it.GetStride()));
    }

    bool HasChannel(int channel) const { return m_Channels[channel].dimension != 0; }
    const ChannelInfo* GetChannels() const { return m_Channels; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels[channel]; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetBytesPerVertex() const { return m_BytesPerVertex; }
    size_t GetDataSize() const { return m_DataSize; }
    uint8_t* GetDataPtr() const { return m_DataPtr; }

protected:
    ChannelInfo m_Channels[kShaderChannelCount];
    StreamInfo m_Streams[kMaxVertexStreams];
    uint32_t m_BytesPerVertex = 0;
    uint8_t* m_DataPtr = nullptr;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    // 64 bits: a layout computed from a stored vertex count may exceed 32 bits and is then refused.
    size_t m_DataSize = 0;
};

// A VertexDataInfo that owns its buffer (kMemVertexData, 32-byte aligned, 16 bytes of slack).
// New buffers are zero-filled so stored bytes never carry stale heap contents.
class VertexData : public VertexDataInfo
{
public:
    VertexData() = default;
    VertexData(const VertexData& other);
    VertexData& operator=(const VertexData& other);
    ~VertexData();

    void Resize(uint32_t vertexCount, uint32_t channelMask, const VertexStreamsLayout& streams,
                const VertexChannelsLayout& channels);
    void Deallocate();
    void swap(VertexData& other);

    enum ReadResult
    {
        kReadOK = 0,
        kReadUnusableLayout, // a channel of unknown format or dimension, or a stride over 255 bytes
        kReadShortData,      // fewer bytes than the layout needs
    };
    // What the last read found; when it refused the stored data, the buffer is empty.
    ReadResult GetReadResult() const { return m_ReadResult; }

    QUARN_DECLARE_SERIALIZE_NO_PPTR(VertexData)

private:
    ReadResult m_ReadResult = kReadOK;
};

// Copies the channels in the mask for vertexCount vertices from one layout to another, converting
// Float16 and Byte to Float; any other format pair logs an error and leaves that channel unwritten.
void CopyChannels(uint32_t vertexCount, uint32_t channelMask, const StreamInfo* srcStreams, const ChannelInfo* srcChannels,
                  const uint8_t* srcData, const StreamInfo* dstStreams, const ChannelInfo* dstChannels, uint8_t* dstData);
