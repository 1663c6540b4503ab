/*
 * Keeps mesh vertices in one buffer divided into up to kMaxVertexStreams interleaved streams, and
 * resizes, converts, copies and serializes that buffer. UpdateStreams is the centre: from a
 * channel mask, a vertex count and two layout tables it derives the offsets, strides and total
 * size on which the other code relies. Resize saves the old layout, calls UpdateStreams, then
 * either grows the block in place or moves channels across with CopyChannels. Reading takes masks,
 * formats and dimensions from the stored records, recomputes the rest through UpdateStreams, and
 * checks the stored byte count against the result before allocating.
 */
#include "Runtime/Filters/Mesh/VertexData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/dynamic_array.h"

// Entry c names the channel whose bit in a channel mask is 1 << c, so the order here must match
// the layout tables and masks below.
const char* const kShaderChannelName[kShaderChannelCount] = {"VERTEX", "NORMAL", "COLOR", "TEXCOORD", "TEXCOORD1", "TANGENT"};
// Bytes of one component for each format. A colour counts as a single component of 4 bytes, hence
// its dimension of 1 in the layouts below.
const uint8_t kVertexChannelFormatSizes[kVertexChannelFormatCount] = {4, 2, 4, 1};

// With all six channels a vertex takes 12 + 12 + 4 + 8 + 8 + 16 = 60 bytes.
const VertexChannelsLayout kVertexChannelsDefault = {{{kChannelFormatFloat, 3}, {kChannelFormatFloat, 3}, {kChannelFormatColor, 1},
                                                      {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 4}}};
// All six channels take 12 + 8 + 4 + 4 + 4 + 8 = 40 bytes. The normal has four halves, so it fills
// 8 bytes; CopyChannels drops the fourth when it expands to three floats.
const VertexChannelsLayout kVertexChannelsCompressed = {{{kChannelFormatFloat, 3}, {kChannelFormatFloat16, 4}, {kChannelFormatColor, 1},
                                                         {kChannelFormatFloat16, 2}, {kChannelFormatFloat16, 2}, {kChannelFormatFloat16, 4}}};
// Normal and tangent shrink to four bytes each, giving 32 bytes a vertex. CopyChannels maps such
// bytes from 0..255 to -1..1 when it expands them.
const VertexChannelsLayout kVertexChannelsCompressedAggressive = {{{kChannelFormatFloat, 3}, {kChannelFormatByte, 4}, {kChannelFormatColor, 1},
                                                                   {kChannelFormatFloat16, 2}, {kChannelFormatFloat16, 2}, {kChannelFormatByte, 4}}};
const VertexStreamsLayout kVertexStreamsDefault = {{kShaderChannelsAll, 0, 0, 0}};
// 0x23 is bits 0, 1 and 5: position, normal and tangent share stream 0. 0x1C is bits 2, 3 and 4:
// colour and both texture coordinates go to stream 1.
const VertexStreamsLayout kVertexStreamsSkinnedHotColdSplit = {{0x23, 0x1C, 0, 0}};

// The stored records: ChannelInfo as four bytes, StreamInfo as 12 bytes in the order stride,
// dividerOp, frequency after the two words.
template<>
struct SerializeTraits<ChannelInfo>
{
    static const char* GetTypeString() { return "ChannelInfo"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStoredSize = 4;
    static constexpr bool kIsBlockCopyable = false;
    template<class TransferFunction>
    static void Transfer(ChannelInfo& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.stream, "stream");
        transfer.Transfer(data.offset, "offset");
        transfer.Transfer(data.format, "format");
        transfer.Transfer(data.dimension, "dimension");
    }
};

template<>
struct SerializeTraits<StreamInfo>
{
    static const char* GetTypeString() { return "StreamInfo"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStoredSize = 12;
    static constexpr bool kIsBlockCopyable = false;
    template<class TransferFunction>
    static void Transfer(StreamInfo& data, TransferFunction& transfer)
    {
        // The record stores frequency in 16 bits while memory holds 8, so it passes through a
        // local. Reading keeps the low 8 bits; writing puts the same value back.
        uint16_t frequency = data.frequency;
        transfer.Transfer(data.channelMask, "channelMask");
        transfer.Transfer(data.offset, "offset");
        transfer.Transfer(data.stride, "stride");
        transfer.Transfer(data.dividerOp, "dividerOp");
        transfer.Transfer(frequency, "frequency");
        data.frequency = uint8_t(frequency);
    }
};

namespace
{
// Rounds up to a multiple of 16: 120 becomes 128, and 128 stays 128.
size_t RoundUp16(size_t value)
{
    return (value + 15) & ~size_t(15);
}

// Returns a zeroed block aligned to 32 bytes with 16 spare bytes after the data, so a size of 0
// still requests a block. Resize relies on the zeroes for channels that have no old data. The
// owner releases it with QUARN_FREE under the same label.
uint8_t* AllocateVertexBuffer(size_t dataSize)
{
    uint8_t* data = static_cast<uint8_t*>(QUARN_MALLOC_ALIGNED(kMemVertexData, dataSize + 16, 32));
    std::memset(data, 0, dataSize + 16);
    return data;
}

// Expands half-precision bits to a float without rounding. For example 0xC000 has the sign set,
// exponent 16 and mantissa 0; the exponent becomes 16 + 112 = 128, which gives -2.0.
float HalfBitsToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    const uint32_t mantissa = half & 0x3FFu;
    uint32_t bits;
    if (exponent == 0)
    {
        if (mantissa == 0)
            bits = sign;
        else
        {
            // Subnormal: value = mantissa × 2^-24, exact in single precision.
            const float value = float(mantissa) * (1.0f / 16777216.0f);
            // The converted value is positive, so the sign bit can simply be added to its bits.
            std::memcpy(&bits, &value, 4);
            bits |= sign;
        }
    }
    else if (exponent == 0x1F)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else
        bits = sign | ((exponent + 112u) << 23) | (mantissa << 13);
    // 112 above is the difference of the exponent biases, 127 - 15, and the shift by 13 widens the
    // mantissa from 10 to 23 bits.
    float result;
    std::memcpy(&result, &bits, 4);
    return result;
}

// Whether every requested channel has a known format and a dimension of 1-4 and every stream's
// stride fits its byte.
bool IsLayoutUsable(uint32_t channelMask, const VertexStreamsLayout& streams, const VertexChannelsLayout& channels)
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        const uint32_t mask = streams.channelMasks[s] & channelMask;
        uint32_t stride = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if ((mask & (1u << c)) == 0)
                continue;
            const VertexChannelsLayout::Channel& channel = channels.channels[c];
            // The format must be checked before GetChannelFormatSize is called with it below,
            // since it may come straight from a file.
            if (channel.format >= kVertexChannelFormatCount || channel.dimension == 0 || channel.dimension > 4)
                return false;
            stride += uint32_t(GetChannelFormatSize(channel.format)) * channel.dimension;
        }
        if (stride > 255)
            return false;
    }
    return true;
}
} // namespace

// Lays the streams out one after another, each starting on a 16-byte boundary. With the hot/cold
// split, all channels and 3 vertices, stream 0 has stride 40 and fills 120 bytes; stream 1 has
// stride 20 and starts at 128, so the size is 188. The end is not rounded. No buffer is touched
// here, so the caller must bring the data into line. The format and dimension values are not
// checked; Transfer runs IsLayoutUsable first for stored ones.
void VertexDataInfo::UpdateStreams(uint32_t channelMask, uint32_t vertexCount, const VertexStreamsLayout& streams,
                                   const VertexChannelsLayout& channels)
{
    m_CurrentChannels = 0;
    m_VertexCount = vertexCount;
    m_BytesPerVertex = 0;
    size_t offset = 0;
    for (int s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        stream = StreamInfo();
        // A requested channel that no stream lists is dropped, and so is missing from
        // m_CurrentChannels afterwards.
        const uint32_t mask = streams.channelMasks[s] & channelMask;
        if (mask == 0)
            continue;
        m_CurrentChannels |= mask;
        uint32_t stride = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if ((mask & (1u << c)) == 0)
                continue;
            ChannelInfo& channel = m_Channels[c];
            channel.stream = uint8_t(s);
            // The running stride is the channel's offset, so channels are packed in code order
            // without padding.
            channel.offset = uint8_t(stride);
            channel.format = channels.channels[c].format;
            channel.dimension = channels.channels[c].dimension;
            stride += uint32_t(GetChannelFormatSize(channel.format)) * channel.dimension;
        }
        stream.channelMask = mask;
        stream.stride = uint8_t(stride);
        offset = RoundUp16(offset);
        stream.offset = uint32_t(offset);
        m_BytesPerVertex += stride;
        offset += size_t(vertexCount) * stride;
    }
    // Absent channels are reset so that no stale description survives. Resize compares the whole
    // channel array bytewise, and leftovers would make equal layouts look different.
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((m_CurrentChannels & (1u << c)) == 0)
            m_Channels[c] = ChannelInfo();
    m_DataSize = offset;
}

VertexChannelsLayout VertexDataInfo::GetChannelsLayout() const
{
    VertexChannelsLayout layout;
    for (int c = 0; c < kShaderChannelCount; ++c)
        layout.channels[c] = {m_Channels[c].format, m_Channels[c].dimension};
    return layout;
}

// A stream may hold fewer channels than the layout allows, but none that the layout puts
// elsewhere.
bool VertexDataInfo::ConformsToStreamsLayout(const VertexStreamsLayout& streams) const
{
    for (int s = 0; s < kMaxVertexStreams; ++s)
        if ((m_Streams[s].channelMask & ~streams.channelMasks[s]) != 0)
            return false;
    return true;
}

// A dimension of 0 marks an absent channel, which conforms to any layout.
bool VertexDataInfo::ConformsToChannelsLayout(const VertexChannelsLayout& channels) const
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& channel = m_Channels[c];
        if (channel.dimension != 0 &&
            (channel.format != channels.channels[c].format || channel.dimension != channels.channels[c].dimension))
            return false;
    }
    return true;
}

VertexData::VertexData(const VertexData& other) : VertexDataInfo(other)
{
    // Each object frees its own buffer, so the copy must not keep the source's pointer. If the
    // source has no buffer, the copy has none either, though it keeps the layout and size.
    m_DataPtr = nullptr;
    if (other.m_DataPtr != nullptr)
    {
        m_DataPtr = AllocateVertexBuffer(m_DataSize);
        std::memcpy(m_DataPtr, other.m_DataPtr, m_DataSize);
    }
}

VertexData& VertexData::operator=(const VertexData& other)
{
    if (this != &other)
    {
        // The copy is complete before this object changes; after the swap the local's destructor
        // releases the old buffer.
        VertexData copy(other);
        swap(copy);
    }
    return *this;
}

VertexData::~VertexData()
{
    Deallocate();
}

// Frees the buffer but leaves layout and size as they are. Clearing the pointer makes a second
// call harmless.
void VertexData::Deallocate()
{
    if (m_DataPtr != nullptr)
        QUARN_FREE(kMemVertexData, m_DataPtr);
    m_DataPtr = nullptr;
}

void VertexData::swap(VertexData& other)
{
    std::swap(static_cast<VertexDataInfo&>(*this), static_cast<VertexDataInfo&>(other));
    std::swap(m_ReadResult, other.m_ReadResult);
}

// Changes count, channels or layout while keeping the vertices and channels common to both.
// Channels that are new, and vertices beyond the old count, start as zero bytes.
void VertexData::Resize(uint32_t vertexCount, uint32_t channelMask, const VertexStreamsLayout& streams,
                        const VertexChannelsLayout& channels)
{
    // UpdateStreams overwrites these members, and the old values are needed afterwards to find the
    // data in the old buffer.
    ChannelInfo oldChannels[kShaderChannelCount];
    StreamInfo oldStreams[kMaxVertexStreams];
    std::copy(m_Channels, m_Channels + kShaderChannelCount, oldChannels);
    std::copy(m_Streams, m_Streams + kMaxVertexStreams, oldStreams);
    uint8_t* oldData = m_DataPtr;
    const uint32_t oldMask = m_CurrentChannels;
    const uint32_t oldCount = m_VertexCount;
    const size_t oldSize = m_DataSize;

    UpdateStreams(channelMask, vertexCount, streams, channels);

    // Stream offsets take part in the comparison. A single stream starts at 0 whatever the count,
    // so it can be resized in place. With the split layout, going from 3 to 4 vertices moves
    // stream 1 from 128 to 160, so the channels must be copied instead.
    if (oldData != nullptr && std::memcmp(oldChannels, m_Channels, sizeof(oldChannels)) == 0 &&
        std::memcmp(oldStreams, m_Streams, sizeof(oldStreams)) == 0)
    {
        // Same layout: the vertices stay where they are; grown bytes start zeroed.
        m_DataPtr = static_cast<uint8_t*>(QUARN_REALLOC_ALIGNED(kMemVertexData, oldData, m_DataSize + 16, 32));
        const size_t kept = std::min(oldSize, m_DataSize);
        // The spare 16 bytes are cleared as well. Growing from 180 to 300 bytes clears 136: the
        // 120 new ones and the 16 after them.
        std::memset(m_DataPtr + kept, 0, m_DataSize + 16 - kept);
        return;
    }

    m_DataPtr = AllocateVertexBuffer(m_DataSize);
    if (oldData != nullptr)
    {
        CopyChannels(std::min(vertexCount, oldCount), m_CurrentChannels & oldMask, oldStreams, oldChannels, oldData,
                     m_Streams, m_Channels, m_DataPtr);
        QUARN_FREE(kMemVertexData, oldData);
    }
}

// Copies the masked channels one at a time between two layouts, so streams and offsets may differ
// on each side. Besides equal formats, it converts halves and bytes to floats. The buffers must
// not overlap, and both must hold vertexCount vertices.
void CopyChannels(uint32_t vertexCount, uint32_t channelMask, const StreamInfo* srcStreams, const ChannelInfo* srcChannels,
                  const uint8_t* srcData, const StreamInfo* dstStreams, const ChannelInfo* dstChannels, uint8_t* dstData)
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channelMask & (1u << c)) == 0)
            continue;
        const ChannelInfo& src = srcChannels[c];
        const ChannelInfo& dst = dstChannels[c];
        const StreamInfo& srcStream = srcStreams[src.stream];
        const StreamInfo& dstStream = dstStreams[dst.stream];
        const uint8_t* in = srcData + srcStream.offset + src.offset;
        uint8_t* out = dstData + dstStream.offset + dst.offset;
        const size_t inStride = srcStream.stride;
        const size_t outStride = dstStream.stride;
        if (src.format == dst.format)
        {
            const size_t bytes = size_t(GetChannelFormatSize(src.format)) * src.dimension;
            for (uint32_t v = 0; v < vertexCount; ++v, in += inStride, out += outStride)
                std::memcpy(out, in, bytes);
        }
        else if ((src.format == kChannelFormatFloat16 || src.format == kChannelFormatByte) && dst.format == kChannelFormatFloat)
        {
            const int common = std::min(src.dimension, dst.dimension);
            for (uint32_t v = 0; v < vertexCount; ++v, in += inStride, out += outStride)
            {
                // Components the source lacks stay 0, and those beyond the destination's dimension
                // are dropped.
                float values[4] = {0, 0, 0, 0};
                for (int i = 0; i < common; ++i)
                {
                    if (src.format == kChannelFormatFloat16)
                    {
                        uint16_t half;
                        std::memcpy(&half, in + 2 * i, 2);
                        values[i] = HalfBitsToFloat(half);
                    }
                    else
                        values[i] = float(in[i]) / 255.0f * 2.0f - 1.0f;
                }
                std::memcpy(out, values, sizeof(float) * dst.dimension);
            }
        }
        else
            ErrorString("Unsupported conversion of vertex formats");
    }
}

// A file that keeps its GPU data in its "resG" image holds only the size and offset of the
// vertex bytes there.
static void RequestGpuResourceImage(StreamedBinaryRead<false>& transfer)
{
    if ((transfer.GetFlags() & kGpuDataInResourceImage) != 0)
        transfer.GetCachedReader().SetActiveResourceImage(kResourceImageGpu);
}

static void RequestGpuResourceImage(StreamedBinaryWrite<false>& transfer)
{
    if ((transfer.GetFlags() & kGpuDataInResourceImage) != 0)
        transfer.RequestResourceImage();
}

// This overload does nothing; it lets the shared Transfer template make the same call for every
// transfer type.
static void RequestGpuResourceImage(ProxyTransfer&)
{
}

// Reads or writes the layout records, then the byte count, then the raw bytes; this order is the
// stored format. A read replaces the old buffer and reports its outcome in m_ReadResult.
template<class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_CurrentChannels, "m_CurrentChannels", kHideInEditorMask);
    transfer.Transfer(m_VertexCount, "m_VertexCount", kHideInEditorMask);

    dynamic_array<ChannelInfo> channels(kMemTempAlloc);
    dynamic_array<StreamInfo> streams(kMemTempAlloc);
    if constexpr (!TransferFunction::kIsReading)
    {
        channels.assign(m_Channels, m_Channels + kShaderChannelCount);
        streams.assign(m_Streams, m_Streams + kMaxVertexStreams);
    }
    transfer.Transfer(channels, "m_Channels", kHideInEditorMask);
    transfer.Transfer(streams, "m_Streams", kHideInEditorMask);

    unsigned byteCount = unsigned(m_DataSize);
    if constexpr (TransferFunction::kIsReading)
    {
        m_ReadResult = kReadOK;
        if (channels.size() == kShaderChannelCount)
            std::copy(channels.begin(), channels.end(), m_Channels);
        // Only the masks are taken from the stored streams. Strides and offsets are recomputed, so
        // the stored ones cannot disagree with the layout in use.
        VertexStreamsLayout storedStreams = {{0, 0, 0, 0}};
        uint32_t streamChannels = 0;
        if (streams.size() == kMaxVertexStreams)
            for (int s = 0; s < kMaxVertexStreams; ++s)
            {
                storedStreams.channelMasks[s] = streams[s].channelMask;
                streamChannels |= streams[s].channelMask;
            }
        const uint32_t vertexCount = m_VertexCount;
        // If no stream record names a channel, the stored channel mask is laid out as one stream
        // in the default formats.
        if (streamChannels != 0)
        {
            // A copy is needed because UpdateStreams rewrites m_Channels while it reads the layout
            // passed to it.
            const VertexChannelsLayout storedChannels = GetChannelsLayout();
            if (IsLayoutUsable(streamChannels, storedStreams, storedChannels))
                UpdateStreams(streamChannels, vertexCount, storedStreams, storedChannels);
            else
                m_ReadResult = kReadUnusableLayout;
        }
        else
            UpdateStreams(m_CurrentChannels, vertexCount, kVertexStreamsDefault, kVertexChannelsDefault);

        // This figure counts only if UpdateStreams ran; after an unusable layout it is the old
        // size, which is why the check below tests m_ReadResult first.
        const size_t needed = m_DataSize;
        RequestGpuResourceImage(transfer);
        transfer.TransferTypeless(&byteCount, "m_DataSize", kHideInEditorMask);
        Deallocate();
        // The stored size replaces the computed one, but never below what the layout needs.
        if (m_ReadResult == kReadOK && byteCount < needed)
            m_ReadResult = kReadShortData;
        // Three vertices of 60 bytes need 180: a stored count of 176 ends here as kReadShortData,
        // while 192 is accepted and kept in full. On failure m_DataPtr stays null although
        // m_DataSize holds the stored count, so callers must not infer a buffer from the size.
        if (m_ReadResult != kReadOK)
        {
            transfer.TransferTypelessData(byteCount, nullptr);
            m_DataSize = byteCount;
            return;
        }
        m_DataSize = byteCount;
        // A count of 0 leaves the pointer null.
        if (byteCount != 0)
            m_DataPtr = AllocateVertexBuffer(byteCount);
        transfer.TransferTypelessData(byteCount, m_DataPtr);
    }
    else
    {
        RequestGpuResourceImage(transfer);
        transfer.TransferTypeless(&byteCount, "m_DataSize", kHideInEditorMask);
        transfer.TransferTypelessData(byteCount, m_DataPtr);
    }
}

// The template's body is in this source file, so the transfer types used elsewhere must be
// instantiated here.
template void VertexData::Transfer(StreamedBinaryRead<false>&);
template void VertexData::Transfer(StreamedBinaryWrite<false>&);
template void VertexData::Transfer(ProxyTransfer&);

// The reference pass finds nothing in vertex data.
template<>
void VertexData::Transfer(RemapPPtrTransfer&)
{
}
