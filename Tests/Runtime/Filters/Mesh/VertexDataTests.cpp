/*
 * Checks how vertex channels are packed into streams and what a resize does to vertices already
 * stored. The layout test runs a table of masks and presets through UpdateStreams and compares
 * every channel and stream record with hand-computed numbers. The resize tests fill a buffer in
 * one layout, call Resize again with another format or vertex count, and read the result back
 * through stride iterators. Where messages matter, the log capture is created after the first
 * Resize, so it sees just the conversion under test.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Filters/Mesh/VertexData.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// One bit per channel code, so masks combine with |. The table rows use the bare codes instead: 0
// position, 1 normal, 2 colour, 3 and 4 texture coordinates, 5 tangent.
const uint32_t V = 1u << kShaderChannelVertex, N = 1u << kShaderChannelNormal, C = 1u << kShaderChannelColor,
               UV0 = 1u << kShaderChannelTexCoord0, UV1 = 1u << kShaderChannelTexCoord1, T = 1u << kShaderChannelTangent;

struct LayoutCase
{
    // Printed with any failure in the row, since all rows share the same assertions.
    const char* name;
    uint32_t mask;
    uint32_t vertexCount;
    VertexStreamsLayout streams;
    // Expected (stream, offset) per channel, absent channels all zero; (offset, stride, mask) per stream.
    std::vector<std::array<int, 3> > channels; // channel code, stream, offset
    // Needs a record for each of the kMaxVertexStreams streams, unused ones included, because the
    // check loop indexes it by stream without testing the size.
    std::vector<std::array<uint32_t, 3> > streamRecords;
    // End of the last used stream, with no padding after it: 48 + 20 * 1 = 68 in the hot/cold row.
    size_t dataSize;
    // Sum of the stream strides without alignment gaps, so 40 + 20 = 60 although that row's data
    // takes 68 bytes for one vertex.
    uint32_t bytesPerVertex;
    // Comes last with a default so that rows using the default formats can leave it out. It points
    // at a preset and owns nothing.
    const VertexChannelsLayout* formats = &kVertexChannelsDefault;
};

TEST(VertexDataLayout, OffsetsAndStridesFollowTheMaskAndPresets)
{
    // Inside a stream, channels follow each other in code order and skip those that are absent or
    // in another stream. In the first row position takes 12 bytes, normal 12 and UV0 8, giving
    // stride 32 and 32 * 10 = 320 bytes. In the row with a gap, stream 0 ends at 12 * 3 = 36, so
    // stream 2 starts at 48 and ends at 48 + 4 * 3 = 60.
    const std::vector<LayoutCase> cases = {
        {"default V+N+UV0", V | N | UV0, 10, kVertexStreamsDefault,
         {{0, 0, 0}, {1, 0, 12}, {3, 0, 24}}, {{0, 32, V | N | UV0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 320, 32},
        // Stream 1 starts at 40 rounded up to 16.
        {"hot/cold split, all six, one vertex", kShaderChannelsAll, 1, kVertexStreamsSkinnedHotColdSplit,
         {{0, 0, 0}, {1, 0, 12}, {5, 0, 24}, {2, 1, 0}, {3, 1, 4}, {4, 1, 12}},
         {{0, 40, V | N | T}, {48, 20, C | UV0 | UV1}, {0, 0, 0}, {0, 0, 0}}, 68, 60},
        {"empty mask", 0, 7, kVertexStreamsDefault, {}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0, 0},
        {"no stream accepts the channel", N, 7, {{V, 0, 0, 0}}, {}, {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 0, 0},
        // An empty stream keeps offset 0 and does not move the next one.
        {"a stream without channels in between", V | C, 3, {{V, N, C, 0}},
         {{0, 0, 0}, {2, 2, 0}}, {{0, 12, V}, {0, 0, 0}, {48, 4, C}, {0, 0, 0}}, 60, 16},
        // Every format at its size: floats 4 bytes, halves 2, colours 4, bytes 1 per component.
        {"default, all six", kShaderChannelsAll, 2, kVertexStreamsDefault,
         {{0, 0, 0}, {1, 0, 12}, {2, 0, 24}, {3, 0, 28}, {4, 0, 36}, {5, 0, 44}},
         {{0, 60, kShaderChannelsAll}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 120, 60},
        {"compressed, all six", kShaderChannelsAll, 3, kVertexStreamsDefault,
         {{0, 0, 0}, {1, 0, 12}, {2, 0, 20}, {3, 0, 24}, {4, 0, 28}, {5, 0, 32}},
         {{0, 40, kShaderChannelsAll}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 120, 40, &kVertexChannelsCompressed},
        {"aggressively compressed, all six", kShaderChannelsAll, 3, kVertexStreamsDefault,
         {{0, 0, 0}, {1, 0, 12}, {2, 0, 16}, {3, 0, 20}, {4, 0, 24}, {5, 0, 28}},
         {{0, 32, kShaderChannelsAll}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}, 96, 32, &kVertexChannelsCompressedAggressive},
        // Stream 1 starts at 28 * 3 = 84 rounded up to 16.
        {"compressed, hot/cold split", kShaderChannelsAll, 3, kVertexStreamsSkinnedHotColdSplit,
         {{0, 0, 0}, {1, 0, 12}, {5, 0, 20}, {2, 1, 0}, {3, 1, 4}, {4, 1, 8}},
         {{0, 28, V | N | T}, {96, 12, C | UV0 | UV1}, {0, 0, 0}, {0, 0, 0}}, 132, 40, &kVertexChannelsCompressed},
        {"aggressively compressed, hot/cold split, one vertex", kShaderChannelsAll, 1, kVertexStreamsSkinnedHotColdSplit,
         {{0, 0, 0}, {1, 0, 12}, {5, 0, 16}, {2, 1, 0}, {3, 1, 4}, {4, 1, 8}},
         {{0, 20, V | N | T}, {32, 12, C | UV0 | UV1}, {0, 0, 0}, {0, 0, 0}}, 44, 32, &kVertexChannelsCompressedAggressive},
    };
    for (const LayoutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        VertexData data;
        data.UpdateStreams(c.mask, c.vertexCount, c.streams, *c.formats);
        // Collects the channels the row expects to be placed. This can be fewer than c.mask: the
        // row asking for normals with no stream to hold them expects a channel mask of 0.
        uint32_t present = 0;
        for (const auto& expected : c.channels)
        {
            const ChannelInfo& channel = data.GetChannel(expected[0]);
            EXPECT_EQ(int(channel.stream), expected[1]) << expected[0];
            EXPECT_EQ(int(channel.offset), expected[2]) << expected[0];
            EXPECT_EQ(channel.format, c.formats->channels[expected[0]].format);
            EXPECT_EQ(channel.dimension, c.formats->channels[expected[0]].dimension);
            present |= 1u << expected[0];
        }
        for (int channel = 0; channel < kShaderChannelCount; ++channel)
            if ((present & (1u << channel)) == 0)
            {
                const ChannelInfo& info = data.GetChannel(channel);
                // Adding the fields lets one check cover all four; a format or dimension left
                // behind on an absent channel makes the sum non-zero.
                EXPECT_EQ(info.stream + info.offset + info.format + info.dimension, 0) << channel;
            }
        for (int s = 0; s < kMaxVertexStreams; ++s)
        {
            EXPECT_EQ(data.GetStream(s).offset, c.streamRecords[s][0]) << s;
            EXPECT_EQ(uint32_t(data.GetStream(s).stride), c.streamRecords[s][1]) << s;
            EXPECT_EQ(data.GetStream(s).channelMask, c.streamRecords[s][2]) << s;
        }
        EXPECT_EQ(data.GetChannelMask(), present);
        EXPECT_EQ(data.GetDataSize(), c.dataSize);
        EXPECT_EQ(data.GetBytesPerVertex(), c.bytesPerVertex);
    }
}

// Writes one value into one vertex of a channel. The iterator steps by the stream's stride, so
// neighbouring channels are untouched, and memcpy puts no alignment demand on the address. Nothing
// is converted: T must match the format the channel is stored in.
template<class T>
void Put(VertexData& data, int channel, uint32_t vertex, const T& value)
{
    std::memcpy(&data.MakeStrideIterator<T>(channel)[vertex], &value, sizeof(T));
}

TEST(VertexDataResize, HalvesAndBytesConvertToFloatsAndTheRestOfTheDimensionIsZero)
{
    // Normals as four halves, UV0 as two halves, tangents as four bytes.
    VertexChannelsLayout packed = kVertexChannelsCompressed;
    packed.channels[kShaderChannelTangent] = {kChannelFormatByte, 4};
    VertexData data;
    data.Resize(2, V | N | UV0 | T, kVertexStreamsDefault, packed);
    // Chosen for the edges of the half format: negative zero, infinity, the smallest subnormal and
    // the largest finite value, 65504. The fourth half of each normal has no place in the
    // three-float target and is dropped.
    const uint16_t halves[2][4] = {{0x8000, 0x7C00, 0x0001, 0x3C00}, {0x3C00, 0xC000, 0x7BFF, 0x0000}};
    const uint16_t uv[2][2] = {{0x3800, 0x0000}, {0xFC00, 0x8001}};
    const uint8_t bytes[2][4] = {{0, 255, 128, 64}, {255, 255, 0, 0}};
    for (uint32_t v = 0; v < 2; ++v)
    {
        Put(data, kShaderChannelVertex, v, Vector3f(float(v), 2, 3));
        // The iterator is typed as bytes only to get an address; [v] still moves by the full
        // stride, and the copy length of 8 covers four halves.
        std::memcpy(&data.MakeStrideIterator<uint8_t>(kShaderChannelNormal)[v], halves[v], 8);
        std::memcpy(&data.MakeStrideIterator<uint8_t>(kShaderChannelTexCoord0)[v], uv[v], 4);
        std::memcpy(&data.MakeStrideIterator<uint8_t>(kShaderChannelTangent)[v], bytes[v], 4);
    }
    // The default preset, except a third texture coordinate, which must come out zero.
    VertexChannelsLayout target = kVertexChannelsDefault;
    target.channels[kShaderChannelTexCoord0] = {kChannelFormatFloat, 3};
    LogCapture log;
    // Mask, vertex count and streams stay the same, so only the formats change and each channel is
    // converted or copied.
    data.Resize(2, V | N | UV0 | T, kVertexStreamsDefault, target);
    EXPECT_EQ(log.EntryCount(), 0u);

    const Vector3f n0 = data.MakeStrideIterator<Vector3f>(kShaderChannelNormal)[0];
    EXPECT_EQ(n0.x, 0.0f);
    // Negative zero compares equal to zero, so the sign needs a check of its own.
    EXPECT_TRUE(std::signbit(n0.x));
    EXPECT_EQ(n0.y, INFINITY);
    EXPECT_EQ(n0.z, std::ldexp(1.0f, -24));
    const Vector3f n1 = data.MakeStrideIterator<Vector3f>(kShaderChannelNormal)[1];
    EXPECT_EQ(n1, Vector3f(1.0f, -2.0f, 65504.0f));
    const Vector3f uv0 = data.MakeStrideIterator<Vector3f>(kShaderChannelTexCoord0)[0];
    EXPECT_EQ(uv0, Vector3f(0.5f, 0.0f, 0.0f));
    const Vector3f uv1 = data.MakeStrideIterator<Vector3f>(kShaderChannelTexCoord0)[1];
    EXPECT_EQ(uv1.x, -INFINITY);
    EXPECT_EQ(uv1.y, -std::ldexp(1.0f, -24));
    const Vector4f t0 = data.MakeStrideIterator<Vector4f>(kShaderChannelTangent)[0];
    EXPECT_EQ(t0.x, -1.0f);
    EXPECT_EQ(t0.y, 1.0f);
    // Bytes map from 0..255 to -1..1, so 0 gives -1, 255 gives 1 and 128 lands just above zero.
    // That last value is rounded, hence the tolerant comparison.
    EXPECT_FLOAT_EQ(t0.z, 128.0f / 255.0f * 2.0f - 1.0f);
    // Position keeps its format but still has to move: vertex 1 goes from byte 28 to byte 52 as
    // the stride grows.
    EXPECT_EQ(data.MakeStrideIterator<Vector3f>(kShaderChannelVertex)[1], Vector3f(1, 2, 3));
}

TEST(VertexDataResize, FloatToHalfIsRefusedOncePerChannelAndOtherChannelsStillCopy)
{
    VertexData data;
    data.Resize(3, V | N | UV0, kVertexStreamsDefault, kVertexChannelsDefault);
    for (uint32_t v = 0; v < 3; ++v)
        Put(data, kShaderChannelVertex, v, Vector3f(float(v), 1, 2));
    LogCapture log;
    data.Resize(3, V | N | UV0, kVertexStreamsDefault, kVertexChannelsCompressed);
    // Normals and UV0 both go from float to half, so two entries are expected; one per vertex
    // would make six.
    ASSERT_EQ(log.EntryCount(), 2u);
    for (const CapturedLogEntry& entry : log.Entries())
    {
        EXPECT_EQ(entry.message, "Unsupported conversion of vertex formats");
        // Tests just the error bit, as the mode may carry other flags.
        EXPECT_EQ(entry.mode & kError, kError);
    }
    // The refused channels must not stop the copy of position, whose stride shrinks from 32 to 24
    // bytes.
    EXPECT_EQ(data.MakeStrideIterator<Vector3f>(kShaderChannelVertex)[2], Vector3f(2, 1, 2));
}

TEST(VertexDataResize, GrowingInTheSameLayoutKeepsTheVerticesAndZeroesTheNewOnes)
{
    VertexData data;
    data.Resize(2, V, kVertexStreamsDefault, kVertexChannelsDefault);
    Put(data, kShaderChannelVertex, 0, Vector3f(1, 2, 3));
    Put(data, kShaderChannelVertex, 1, Vector3f(4, 5, 6));
    data.Resize(5, V, kVertexStreamsDefault, kVertexChannelsDefault);
    // Taken after the resize, because growing may move the data and leave earlier iterators
    // pointing at the old block.
    StrideIterator<Vector3f> positions = data.MakeStrideIterator<Vector3f>(kShaderChannelVertex);
    EXPECT_EQ(positions[1], Vector3f(4, 5, 6));
    EXPECT_EQ(positions[4], Vector3f(0, 0, 0));
    // The end pointer is one stride past the last vertex, here byte 5 * 12 = 60; a channel that is
    // absent gives null instead.
    EXPECT_EQ(data.GetEndPointer<Vector3f>(kShaderChannelVertex), &positions[5]);
    EXPECT_EQ(data.GetEndPointer<Vector3f>(kShaderChannelNormal), nullptr);
}
} // namespace
