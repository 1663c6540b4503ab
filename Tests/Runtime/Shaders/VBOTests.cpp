/*
 * Exercises the CPU side of vertex buffers: turning quads into triangle indices, copying vertex
 * streams into an aligned buffer, mapping them, and the default channel layout. TwoStreams
 * supplies the source vertices, and TestBufferedVBO makes BufferedVBO usable without a device. The
 * expected offsets and sizes follow from three vertices with strides of 20 and 8.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/Shaders/VBO.h"

namespace
{
// The upload and draw overrides do nothing, so the tests see only the buffering done by the base
// class.
struct TestBufferedVBO : BufferedVBO
{
    void UpdateVertexData(const VertexBufferData&) override {}
    void UpdateIndexData(const IndexBufferData&) override {}
    void DrawVBO(const ChannelAssigns&, uint32_t, uint32_t, GfxPrimitiveType, uint32_t, uint32_t) override {}
    void DrawCustomIndexed(const ChannelAssigns&, void*, uint32_t, GfxPrimitiveType, uint32_t, uint32_t,
                           uint32_t) override {}
    bool IsVertexBufferLost() const override { return false; }
};

// Three vertices in two streams: stride 20 (position + uv0) at 0 and stride 8 (uv1) at 60.
struct TwoStreams
{
    // 3 x 20 bytes for the first stream plus 3 x 8 for the second.
    std::vector<uint8_t> bytes = std::vector<uint8_t>(84);
    VertexBufferData data;
    TwoStreams()
    {
        // Each byte holds its own index, and 84 values fit in a byte without repeating, so data
        // copied from a wrong place shows up in memcmp.
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = uint8_t(i);
        data.buffer = bytes.data();
        data.vertexCount = 3;
        data.streams[0].channelMask = (1 << kShaderChannelVertex) | (1 << kShaderChannelTexCoord0);
        data.streams[0].stride = 20;
        data.streams[1].channelMask = 1 << kShaderChannelTexCoord1;
        data.streams[1].offset = 60;
        data.streams[1].stride = 8;
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        // The uv0 starts at 12, right after the three floats of the position: 12 + 8 gives the
        // stride of 20.
        data.channels[kShaderChannelTexCoord0] = {0, 12, kChannelFormatFloat, 2};
        data.channels[kShaderChannelTexCoord1] = {1, 0, kChannelFormatFloat, 2};
    }
};
} // namespace

TEST(FillIndexBufferForQuads, WritesWholeQuadsThatFit)
{
    const uint16_t quads[] = {0, 1, 2, 3, 4, 5, 6, 7};
    struct Case { size_t bytes; std::vector<uint16_t> expected; };
    // A quad becomes two triangles, 0 1 2 and 0 2 3, which is six 16-bit indices or 12 bytes. So
    // 24 bytes hold both quads, 12 hold one, and 11 hold none, as no partial quad is written.
    for (const Case& c : {Case{24, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}}, Case{12, {0, 1, 2, 0, 2, 3}}, Case{11, {}}})
    {
        // The fill value is not among the quad indices, so a write past the expected ones is
        // noticed.
        std::vector<uint16_t> out(12, 0xFFFF);
        FillIndexBufferForQuads(out.data(), c.bytes, quads, 2);
        std::vector<uint16_t> written(out.begin(), out.begin() + c.expected.size());
        EXPECT_EQ(written, c.expected) << c.bytes;
        for (size_t i = c.expected.size(); i < out.size(); ++i)
            EXPECT_EQ(out[i], 0xFFFF) << c.bytes;
    }
}

TEST(BufferedVBO, StreamsStartAlignedAndCopyTheirVertices)
{
    TwoStreams source;
    TestBufferedVBO vbo;
    vbo.BufferAllVertexData(source.data);
    EXPECT_EQ(vbo.GetBufferedStream(0).offset, 0u);
    // The first stream ends at 60 and the second starts at the aligned 64. It ends at 64 + 24 =
    // 88, which is rounded up to a data size of 96; the allocation is 16 bytes larger.
    EXPECT_EQ(vbo.GetBufferedStream(1).offset, 64u);
    EXPECT_EQ(vbo.GetDataSize(), 96u);
    EXPECT_EQ(vbo.GetAllocatedSize(), 112u);
    EXPECT_EQ(vbo.GetRuntimeMemorySize(), 112);
    EXPECT_EQ(std::memcmp(vbo.GetData(), source.bytes.data(), 60), 0);
    EXPECT_EQ(std::memcmp(vbo.GetData() + 64, source.bytes.data() + 60, 24), 0);

    // A value that is no real stride, so the check below proves that the call wrote it.
    uint32_t stride = 99;
    EXPECT_EQ(vbo.GetChannelDataAndStride(kShaderChannelTexCoord0, &stride), vbo.GetData() + 12);
    EXPECT_EQ(stride, 20u);
    // No stream holds normals: the pointer is null and the stride is set to 0, not left at 20.
    EXPECT_EQ(vbo.GetChannelDataAndStride(kShaderChannelNormal, &stride), nullptr);
    EXPECT_EQ(stride, 0u);
    void* offsets[kShaderChannelCount];
    uint32_t strides[kShaderChannelCount];
    vbo.GetChannelOffsetsAndStrides(offsets, strides);
    // Here the pointer type carries a byte offset from the start of the buffer, not an address.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(offsets[kShaderChannelTexCoord1]), 64u);
    EXPECT_EQ(strides[kShaderChannelTexCoord1], 8u);

    // The same size reuses the copy in place.
    const uint8_t* before = vbo.GetData();
    vbo.BufferAllVertexData(source.data);
    EXPECT_EQ(vbo.GetData(), before);
}

TEST(BufferedVBO, OnlyAccessibleStreamsAreBufferedAndMapped)
{
    TwoStreams source;
    TestBufferedVBO vbo;
    vbo.SetVertexStreamMode(1, kStreamCpuWritable);
    EXPECT_FALSE(vbo.HasStreamWithMode(kStreamCpuWritable)); // nothing uploaded yet
    vbo.BufferAccessibleVertexData(source.data);
    EXPECT_EQ(vbo.GetBufferedStream(0).channelMask, 0u);
    // Stream 0 is skipped, so stream 1 moves to the front, and its 24 bytes are rounded up to 32.
    EXPECT_EQ(vbo.GetBufferedStream(1).offset, 0u);
    EXPECT_EQ(vbo.GetDataSize(), 32u);

    VertexStreamData mapped;
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 0));
    EXPECT_FALSE(vbo.IsVertexStreamMapped(0));
    ASSERT_TRUE(vbo.MapVertexStream(mapped, 1));
    EXPECT_TRUE(vbo.IsVertexStreamMapped(1));
    EXPECT_EQ(mapped.stride, 8);
    EXPECT_EQ(mapped.vertexCount, 3);
    // The mapped pointer starts at the stream's own first vertex, which lies at byte 60 of the
    // source.
    EXPECT_EQ(std::memcmp(mapped.buffer, source.bytes.data() + 60, 24), 0);
    vbo.UnmapVertexStream(1);
    EXPECT_FALSE(vbo.IsVertexStreamMapped(1));

    vbo.UnloadSourceVertices();
    EXPECT_EQ(vbo.GetAllocatedSize(), 0u);
    EXPECT_FALSE(vbo.MapVertexStream(mapped, 1));
}

TEST(VBODefaultLayout, StridesAndFormats)
{
    // Position 12, colour 4 and uv 8 bytes; with all six channels below, normal 12, second uv 8
    // and tangent 16 bring it to 60.
    EXPECT_EQ(VBO::GetDefaultVertexStride((1 << kShaderChannelVertex) | (1 << kShaderChannelColor) |
                                          (1 << kShaderChannelTexCoord0)), 24);
    EXPECT_EQ(VBO::GetDefaultVertexStride(0x3F), 60);
    for (int channel = 0; channel < kShaderChannelCount; ++channel)
        EXPECT_EQ(VBO::GetDefaultChannelFormat(channel), channel == kShaderChannelColor ? 2 : 0);
    EXPECT_EQ(VBO::GetDefaultChannelDimension(kShaderChannelTangent), 4);
    EXPECT_EQ(VBO::GetDefaultChannelByteSize(kShaderChannelTexCoord1), 8);
}
