/*
 * Exercises batching at three levels: the free functions that stitch indices, transform vertices
 * and count primitives; the device's static and dynamic batching calls; and BatchRenderer, which
 * groups renderers before drawing. The fixture installs a recording device as the global one, and
 * tests read back its call list, chunk contents and batch statistics. A batch runs in a fixed
 * order: begin, add meshes or sprites, end, and only then inspect. The sprite comparisons feed the
 * same input through the one-call and the per-sprite path on fresh devices and compare the results
 * byte for byte.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/Filters/Mesh/TransformVertex.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/VBO.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

namespace
{
typedef std::vector<uint16_t> Indices;

// Keeps the indices a static batch draws with.
class IndexKeepingVBO : public RecordingVBO
{
public:
    using RecordingVBO::RecordingVBO;
    // Keeps the arguments first and then forwards to the base, which still logs the call, so a
    // test can check the index contents as well as the logged line.
    void DrawCustomIndexed(const ChannelAssigns& channels, void* indices, uint32_t indexCount, GfxPrimitiveType topology,
                           uint32_t rangeBegin, uint32_t rangeEnd, uint32_t drawVertexCount) override
    {
        const uint16_t* i = static_cast<const uint16_t*>(indices);
        // The pointer belongs to the caller. A copy keeps the indices readable after
        // EndStaticBatching has returned.
        drawn.assign(i, i + indexCount);
        range[0] = rangeBegin;
        range[1] = rangeEnd;
        RecordingVBO::DrawCustomIndexed(channels, indices, indexCount, topology, rangeBegin, rangeEnd, drawVertexCount);
    }
    Indices drawn;
    // First vertex and one past the last: a mesh on vertices 10 to 12 ends its range at 13.
    uint32_t range[2] = {};
};

// googletest builds a new fixture for each TEST_F, so the device starts with fresh statistics and
// the counts the tests expect are absolute numbers, not differences.
class BatchRenderingTest : public ::testing::Test
{
protected:
    void SetUp() override { SetGfxDevice(&device); }
    // The device is a member and dies with the fixture, so the global pointer is cleared before
    // that happens.
    void TearDown() override { SetGfxDevice(nullptr); }

    // Binds the position channel alone. The vertex layout of a dynamic batch follows the channel
    // mask instead: the sprite tests pass these bindings with masks that add colour and texture
    // coordinates, and get a stride of 24.
    static ChannelAssigns Positions()
    {
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, kVertexCompVertex);
        return channels;
    }
    // Returns a view into the vector, not a copy: the indices must stay alive and must not be
    // resized while the result is in use.
    static IndexBufferData IndexData(const Indices& indices)
    {
        IndexBufferData data;
        data.indices = indices.data();
        data.count = int(indices.size());
        return data;
    }
    const GfxDeviceStats::BatchStats& Stats() { return device.GetFrameStats().GetBatchStats(); }

    // What a dynamic batch of sprites left behind on a recording device of its own.
    struct WrittenSprites
    {
        std::vector<uint8_t> vertices;
        Indices indices;
        std::vector<std::string> messages;
        int calls;
    };
    // Batches `sprites` into room for `vertices` and `indices`, after `first` when given: in one
    // DynamicBatchSprites call, or in one DynamicBatchSprite call per sprite.
    WrittenSprites WriteSprites(const DynamicBatchedSprite* sprites, size_t count, uint32_t mask, size_t vertices,
                                size_t indices, bool oneCall, const DynamicBatchedSprite* first = nullptr)
    {
        // A device of its own for each run gives an empty chunk and counters starting afresh, so
        // two runs can be compared directly.
        RecordingGfxDevice recorder;
        SetGfxDevice(&recorder);
        LogCapture log;
        WrittenSprites written;
        // An EXPECT, because the ASSERT macros return without a value and do not compile in a
        // function that returns a result.
        EXPECT_TRUE(recorder.BeginDynamicBatching(Positions(), mask, vertices, indices, kPrimitiveTriangles));
        if (first)
            recorder.DynamicBatchSprite(first->matrix, first->vertices, first->vertexCount, first->indices, first->indexCount,
                                        first->color);
        if (oneCall)
            recorder.DynamicBatchSprites(sprites, count);
        else
            for (size_t i = 0; i < count; ++i)
                recorder.DynamicBatchSprite(sprites[i].matrix, sprites[i].vertices, sprites[i].vertexCount, sprites[i].indices,
                                            sprites[i].indexCount, sprites[i].color);
        recorder.EndDynamicBatching(TransformType(0));
        const RecordingDynamicVBO& chunk = recorder.GetRecordingDynamicVBO();
        // The vertices and indices are copied out here because the chunk is only a reference into
        // the recorder, which is destroyed on return.
        written = {chunk.vertices, chunk.chunkIndices, log.Messages(), recorder.GetFrameStats().GetBatchStats().batchedCalls};
        // The recorder is a local, so the global pointer has to go back to the fixture's device
        // before this function returns.
        SetGfxDevice(&device);
        return written;
    }
    // Vertices are compared as raw bytes, without a float tolerance: both paths must round the
    // same way and place the same padding or leftover bytes.
    static void ExpectSameSprites(const WrittenSprites& oneCall, const WrittenSprites& perSprite)
    {
        EXPECT_EQ(oneCall.vertices, perSprite.vertices);
        EXPECT_EQ(oneCall.indices, perSprite.indices);
        EXPECT_EQ(oneCall.messages, perSprite.messages);
        EXPECT_EQ(oneCall.calls, perSprite.calls);
    }

    RecordingGfxDevice device;
    std::vector<std::string> vboCalls;
};

// Positions only, stream 0, stride 12, with the 16 bytes of slack every vertex buffer carries.
struct PositionMesh
{
    // Backing store for data.buffer. Copying a PositionMesh would leave the copy's buffer pointing
    // into the source's vector, so pass it by reference.
    std::vector<float> xyz;
    VertexBufferData data;
    explicit PositionMesh(std::vector<float> positions) : xyz(std::move(positions))
    {
        // Must come before the slack is added: 24 floats are 8 vertices, while the 28 floats after
        // the resize would count as 9.
        data.vertexCount = int(xyz.size() / 3);
        xyz.resize(xyz.size() + 4, 0.0f);
        data.channels[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
        data.streams[0].channelMask = 1u << kShaderChannelVertex;
        data.streams[0].stride = 12;
        // Taken after the resize, which may move the floats to new storage.
        data.buffer = reinterpret_cast<uint8_t*>(xyz.data());
    }
};

TEST(BatchRendering, IndexHelpersBridgePadAndOffset)
{
    // With strip set, the source joins the existing strip by repeating the last old index and the
    // first new one, and an odd length is padded by repeating its last index. Three indices after
    // four thus give 4 + 2 + 3 + 1 = 10. The even total keeps the winding of the next strip
    // unchanged. An empty source adds nothing, not even a bridge.
    struct AppendCase
    {
        Indices existing, source;
        bool strip;
        Indices expected;
    };
    const AppendCase appends[] = {
        {{}, {0, 1, 2}, true, {0, 1, 2, 2}},
        {{0, 1, 2, 2}, {3, 4, 5, 6}, true, {0, 1, 2, 2, 2, 3, 3, 4, 5, 6}},
        {{0, 1, 2, 3}, {4, 5, 6}, true, {0, 1, 2, 3, 3, 4, 4, 5, 6, 6}},
        {{0, 1, 2}, {3, 4, 5}, false, {0, 1, 2, 3, 4, 5}},
        {{0, 1, 2, 2}, {}, true, {0, 1, 2, 2}},
    };
    for (const AppendCase& c : appends)
    {
        // The filler value appears in no case, so an index written beyond the expected end shows
        // up.
        Indices dst(16, 0xEEEE);
        std::copy(c.existing.begin(), c.existing.end(), dst.begin());
        size_t count = c.existing.size();
        // Predicted before the append, because AppendMeshIndices advances count to the new total.
        EXPECT_EQ(GetAppendedMeshIndexCount(count, c.source.size(), c.strip), c.expected.size() - count);
        AppendMeshIndices(dst.data(), count, c.source.data(), c.source.size(), c.strip);
        ASSERT_EQ(count, c.expected.size());
        EXPECT_EQ(Indices(dst.begin(), dst.begin() + long(count)), c.expected);
        // The slot just past the result must still hold the filler. The longest result is 10 of 16
        // slots, so this read stays in bounds.
        EXPECT_EQ(dst[count], 0xEEEE);
    }

    // An output index is the source index minus firstVertex plus baseVertex, in 16 bits: 0x8000 -
    // 5 gives 0x7FFB, and 0xFFFF + 2 wraps to 1. A strip is bridged only when baseVertex is not
    // zero, as zero means nothing was written before it.
    struct TransformCase
    {
        Indices source;
        size_t firstByte, firstVertex, baseVertex;
        bool strip;
        Indices expected;
    };
    const TransformCase transforms[] = {
        {{0, 1, 2}, 0, 0, 0, false, {0, 1, 2}},
        {{9, 0, 1, 2, 3}, 2, 0, 4, false, {4, 5, 6, 7}},
        // Moving down: each lane wraps on its own, no borrow from the neighbour.
        {{5, 6, 0x8000, 7}, 0, 5, 0, false, {0, 1, 0x7FFB, 2}},
        // Eight at once, then a pair and one more; 0xFFFF wraps to 1 in its lane.
        {{0, 1, 2, 3, 4, 5, 6, 7, 0xFFFF, 8, 9}, 0, 0, 2, false, {2, 3, 4, 5, 6, 7, 8, 9, 1, 10, 11}},
        {{0, 1, 2}, 0, 0, 3, true, {9, 3, 3, 4, 5, 5}},
        {{4, 5, 6, 7}, 0, 4, 0, true, {0, 1, 2, 3}},
        {{}, 0, 0, 3, true, {}},
    };
    for (const TransformCase& c : transforms)
    {
        // Twelve slots hold the earlier index plus the longest case of eleven indices, with
        // nothing to spare.
        Indices dst(12, 0xEEEE);
        dst[0] = 9; // the index written before, which a strip bridges from
        // firstByte is an offset in bytes and an index takes two, so an offset of 2 skips one
        // index.
        const size_t count = c.source.size() - c.firstByte / 2;
        // The destination starts one slot in, so a strip's bridge can read the index before it.
        // For source 0, 1, 2 at base 3 it repeats that 9, then the first index 3, and the odd
        // length repeats the final 5: six indices written.
        const size_t written =
            TransformIndices(dst.data() + 1, c.source.data(), c.firstByte, count, c.firstVertex, c.baseVertex, c.strip);
        EXPECT_EQ(written, GetTransformedIndexCount(count, c.baseVertex, c.strip));
        EXPECT_EQ(Indices(dst.begin() + 1, dst.begin() + 1 + long(written)), c.expected);
    }
}

// One vertex buffer read through a sequence of layouts, strided kernels and reference routine in
// turn, and the first layout again: every call writes what the kernel dispatcher writes for the
// layout it is given, whatever the calls before it resolved.
TEST(BatchRendering, TransformVerticesFollowsEveryLayoutItIsGiven)
{
    // A fixed seed gives the same sequence on each run, so a failure can be repeated.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-4, 4);
    // Room for six vertices of up to 64 bytes plus 16 bytes of slack. The widest layout below uses
    // 40 bytes per vertex.
    std::vector<float> floats(6 * 16 + 4);
    for (float& f : floats)
        f = value(random);
    struct Channel
    {
        // The offset is in bytes and the dimension in floats. A colour has dimension 1 because its
        // four bytes take the room of one float.
        int channel, stream, offset, dimension;
    };
    struct Layout
    {
        const char* name;
        std::vector<Channel> channels;
        // Bytes per vertex in streams 0 and 1. Zero marks a stream that no channel of the layout
        // reads.
        int strides[2];
        // Channels wanted in the output. It may leave out a channel the layout has, or ask for one
        // it lacks, and both cases are in the list.
        uint32_t mask;
    };
    const uint32_t P = 1u << kShaderChannelVertex, N = 1u << kShaderChannelNormal, C = 1u << kShaderChannelColor,
                   U0 = 1u << kShaderChannelTexCoord0, U1 = 1u << kShaderChannelTexCoord1, T = 1u << kShaderChannelTangent;
    const std::vector<Channel> positionNormalUv = {{kShaderChannelVertex, 0, 0, 3}, {kShaderChannelNormal, 0, 12, 3},
                                                   {kShaderChannelTexCoord0, 0, 24, 2}};
    // The order matters. Neighbouring entries differ in offsets, mask, stream or stride, so a
    // result remembered from the previous call would be wrong for the next, and the last entry
    // repeats the first to cover a return to a layout seen earlier.
    const Layout layouts[] = {
        {"normal and uv", positionNormalUv, {32, 0}, P | N | U0},
        {"uv before the normal",
         {{kShaderChannelVertex, 0, 0, 3}, {kShaderChannelTexCoord0, 0, 12, 2}, {kShaderChannelNormal, 0, 20, 3}},
         {32, 0},
         P | N | U0},
        {"uv, normal not wanted", positionNormalUv, {32, 0}, P | U0},
        {"colour wanted, absent", positionNormalUv, {32, 0}, P | N | C | U0},
        {"normal apart from the position", {{kShaderChannelVertex, 0, 0, 3}, {kShaderChannelNormal, 0, 16, 3}}, {32, 0}, P | N},
        {"uv in a second stream", {{kShaderChannelVertex, 0, 0, 3}, {kShaderChannelTexCoord0, 1, 0, 2}}, {12, 8}, P | U0},
        {"colour and second uv only",
         {{kShaderChannelVertex, 0, 0, 3}, {kShaderChannelColor, 0, 12, 1}, {kShaderChannelTexCoord1, 0, 16, 2}},
         {24, 0},
         P | C | U1},
        {"tangent", {{kShaderChannelVertex, 0, 0, 3}, {kShaderChannelNormal, 0, 12, 3}, {kShaderChannelTangent, 0, 24, 4}}, {40, 0}, P | N | T},
        {"normal and uv again", positionNormalUv, {32, 0}, P | N | U0},
    };
    Matrix4x4f matrix;
    for (int i = 0; i < 16; ++i)
        matrix[i] = value(random);
    VertexBufferData data;
    data.buffer = reinterpret_cast<uint8_t*>(floats.data());
    data.vertexCount = 6;
    for (const Layout& layout : layouts)
    {
        SCOPED_TRACE(layout.name);
        // Channels left over from the previous layout would otherwise still look present.
        std::fill(std::begin(data.channels), std::end(data.channels), ChannelInfo());
        for (const Channel& c : layout.channels)
            data.channels[c.channel] = {uint8_t(c.stream), uint8_t(c.offset), kChannelFormatFloat, uint8_t(c.dimension)};
        data.streams[0] = {0, 0, 0, 0, uint8_t(layout.strides[0]), 0};
        // The second stream follows all six vertices of the first: with a stride of 12 it starts
        // at byte 72.
        data.streams[1] = {0, 6u * uint32_t(layout.strides[0]), 0, 0, uint8_t(layout.strides[1]), 0};
        // Vertices 1 to 4 through the dispatcher, from pointers made here.
        void* at[kShaderChannelCount] = {};
        // Pointers and strides stay zero for channels that are absent or not wanted, so the
        // dispatcher is handed null iterators for them.
        int strides[kShaderChannelCount] = {};
        bool multiStream = false;
        for (const Channel& c : layout.channels)
            if ((layout.mask & (1u << c.channel)) != 0)
            {
                const StreamInfo& stream = data.streams[c.stream];
                // One stride is added to start at vertex 1, matching the first vertex given to
                // TransformVertices. For the uv in the second stream this is 72 + 0 + 8 = byte 80.
                at[c.channel] = data.buffer + stream.offset + c.offset + stream.stride;
                strides[c.channel] = stream.stride;
                multiStream |= c.stream != 0;
            }
        // Both buffers start with the same filler, so comparing them whole also catches a write
        // past the four vertices or a byte left unwritten on one side.
        std::vector<uint8_t> expected(4 * 64, 0xEE), written(4 * 64, 0xEE);
        TransformVerticesStridedARM(StrideIterator<Vector3f>(at[kShaderChannelVertex], strides[kShaderChannelVertex]),
                                    StrideIterator<Vector3f>(at[kShaderChannelNormal], strides[kShaderChannelNormal]),
                                    StrideIterator<ColorRGBA32>(at[kShaderChannelColor], strides[kShaderChannelColor]),
                                    StrideIterator<Vector2f>(at[kShaderChannelTexCoord0], strides[kShaderChannelTexCoord0]),
                                    StrideIterator<Vector2f>(at[kShaderChannelTexCoord1], strides[kShaderChannelTexCoord1]),
                                    StrideIterator<Vector4f>(at[kShaderChannelTangent], strides[kShaderChannelTangent]),
                                    expected.data(), matrix, 4, multiStream);
        EXPECT_EQ(TransformVertices(written.data(), matrix, data, 1, 4, layout.mask), 4u);
        EXPECT_EQ(written, expected);
    }
}

// A strip of 10 gives 10 - 2 = 8 triangles, and 8 quad indices are two quads, or 4 triangles.
// Incomplete primitives are dropped, so 7 line indices make 3 lines, and an unknown topology
// counts as zero.
TEST(BatchRendering, PrimitiveCountsPerTopology)
{
    EXPECT_EQ(GetPrimitiveCount(12, kPrimitiveTriangles), 4);
    EXPECT_EQ(GetPrimitiveCount(10, kPrimitiveTriangleStripDeprecated), 8);
    EXPECT_EQ(GetPrimitiveCount(8, kPrimitiveQuads), 4);
    EXPECT_EQ(GetPrimitiveCount(7, kPrimitiveLines), 3);
    EXPECT_EQ(GetPrimitiveCount(7, kPrimitiveLineStrip), 6);
    EXPECT_EQ(GetPrimitiveCount(7, kPrimitivePoints), 7);
    EXPECT_EQ(GetPrimitiveCount(7, GfxPrimitiveType(9)), 0);
}

TEST_F(BatchRenderingTest, StaticStripsOfThreeAndFourGiveTenIndicesAndCountOneBatch)
{
    IndexKeepingVBO vbo(vboCalls);
    // The 9 is skipped by the byte offset of 2 in the first mesh. The second starts at byte 8,
    // which is index 4, the value 10.
    const Indices indices = {9, 0, 1, 2, 10, 11, 12, 13};
    device.BeginStaticBatching(Positions(), kPrimitiveTriangleStripDeprecated);
    device.StaticBatchMesh(10, 3, IndexData(indices), 2, 3);
    device.StaticBatchMesh(4, 4, IndexData(indices), 8, 4);
    Matrix4x4f world;
    world.SetIdentity();
    world.Get(0, 3) = 2.0f;
    // Drops the calls made so far, so the list below holds only what ending the batch does.
    device.ClearCalls();
    device.EndStaticBatching(vbo, world, TransformType(2), 0);

    // Three indices are padded to 0, 1, 2, 2, then 2, 10 bridges to the second strip and its four
    // indices follow: ten in total. Static indices are not rebased, because the meshes already
    // share one vertex buffer.
    EXPECT_EQ(vbo.drawn, (Indices{0, 1, 2, 2, 2, 10, 10, 11, 12, 13}));
    // The range comes from the vertex ranges passed in, not from the index values: the lower start
    // of 10 and 4, and the higher end of 10 + 3 and 4 + 4.
    EXPECT_EQ(vbo.range[0], 4u);
    EXPECT_EQ(vbo.range[1], 13u);
    EXPECT_EQ(vboCalls, std::vector<std::string>{"VBO::DrawCustomIndexed 10 1 7"});
    EXPECT_EQ(device.Calls(), (std::vector<std::string>{"SetWorldMatrix", "SetNormalizationBackface 2"}));
    EXPECT_EQ(device.GetWorldMatrix()[12], 2.0f);
    EXPECT_EQ(Stats().batches, 1);
    EXPECT_EQ(Stats().batchedCalls, 2);
    // Counted on the joined strip, 10 - 2 = 8, so the degenerate triangles of the padding and the
    // bridge are included.
    EXPECT_EQ(Stats().batchedTris, 8);
    EXPECT_EQ(Stats().batchedVerts, 7);
}

TEST_F(BatchRenderingTest, DynamicQuadsBecomeTrianglesInOneChunkMovedToWorldSpace)
{
    // Two quads in one mesh; the second batched mesh starts after the first one's four vertices.
    PositionMesh mesh({0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 5, 5, 5, 6, 5, 5, 6, 6, 5, 5, 6, 5});
    const Indices quads = {0, 1, 2, 3, 4, 5, 6, 7};
    Matrix4x4f moved;
    moved.SetIdentity();
    moved.Get(0, 3) = 10.0f;
    // The index room of 12 counts quad indices: 8 + 4 fill it exactly and come out as 18 triangle
    // indices. The vertex room, 8 + 4, is filled exactly too.
    ASSERT_TRUE(device.BeginDynamicBatching(Positions(), 1u << kShaderChannelVertex, 12, 12, kPrimitiveQuads));
    device.DynamicBatchMesh(moved, mesh.data, 0, 8, IndexData(quads), 0, 8);
    device.DynamicBatchMesh(Matrix4x4f::identity, mesh.data, 0, 4, IndexData(quads), 0, 4);
    device.ClearCalls();
    device.EndDynamicBatching(TransformType(0));

    RecordingDynamicVBO& chunk = device.GetRecordingDynamicVBO();
    EXPECT_EQ(chunk.Mode(), DynamicVBO::kChunkIndexedQuads);
    // A quad a, b, c, d becomes the triangles a, b, c and a, c, d. The third quad starts at 8
    // because the first mesh wrote eight vertices.
    EXPECT_EQ(chunk.chunkIndices, (Indices{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11}));
    ASSERT_EQ(chunk.vertices.size(), 12u * 12u);
    float first[3], fifth[3], ninth[3];
    std::memcpy(first, chunk.vertices.data(), 12);
    std::memcpy(fifth, chunk.vertices.data() + 4 * 12, 12);
    std::memcpy(ninth, chunk.vertices.data() + 8 * 12, 12);
    EXPECT_EQ(first[0], 10.0f);
    // The fifth vertex is the mesh's (5, 5, 5) moved by 10 along x. The ninth is the first vertex
    // of the second mesh, left in place by the identity.
    EXPECT_EQ(fifth[0], 15.0f);
    EXPECT_EQ(fifth[2], 5.0f);
    EXPECT_EQ(ninth[0], 0.0f);
    EXPECT_EQ(device.Calls(), (std::vector<std::string>{"SetWorldMatrix", "SetNormalizationBackface 0",
                                                        "DynamicVBO::DrawChunk 6 12 18"}));
    // The vertices are already in world space, so the draw must use a world matrix without
    // translation or they would be moved twice.
    EXPECT_EQ(device.GetWorldMatrix()[12], 0.0f);
    // The quad mesh of 8 indices adds 12 triangle indices (4 triangles), the one of 4 adds 6 (2).
    EXPECT_EQ(Stats().batches, 1);
    EXPECT_EQ(Stats().batchedCalls, 2);
    EXPECT_EQ(Stats().batchedTris, 6);
    EXPECT_EQ(Stats().batchedVerts, 12);
}

TEST_F(BatchRenderingTest, DynamicSpritesOffsetTheirIndicesByTheVerticesBefore)
{
    const SpriteVertex sprite[4] = {{{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 0}}, {{1, 1, 0}, {1, 1}}, {{0, 1, 0}, {0, 1}}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    ASSERT_TRUE(device.BeginDynamicBatching(Positions(), mask, 8, 12, kPrimitiveTriangles));
    Matrix4x4f up;
    up.SetIdentity();
    up.Get(1, 3) = 3.0f;
    device.DynamicBatchSprite(&Matrix4x4f::identity, sprite, 4, indices, 6, ColorRGBA32(1, 2, 3, 4));
    device.DynamicBatchSprite(&up, sprite, 4, indices, 6, ColorRGBA32(1, 2, 3, 4));
    device.EndDynamicBatching(TransformType(0));

    RecordingDynamicVBO& chunk = device.GetRecordingDynamicVBO();
    EXPECT_EQ(chunk.chunkIndices, (Indices{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    // Position takes 12 bytes, colour 4 and texture coordinates 8, which puts the colour at byte
    // 12 and the coordinates at byte 16.
    ASSERT_EQ(chunk.Stride(), 24u);
    ASSERT_EQ(chunk.vertices.size(), 8u * 24u);
    // Vertex 5 is the second sprite's vertex 1: (1, 0, 0) raised by 3 to (1, 3, 0), with texture
    // coordinates (1, 0).
    const uint8_t* sixth = chunk.vertices.data() + 5 * 24;
    float position[3], uv[2];
    std::memcpy(position, sixth, 12);
    std::memcpy(uv, sixth + 16, 8);
    EXPECT_EQ(position[0], 1.0f);
    EXPECT_EQ(position[1], 3.0f);
    EXPECT_EQ(sixth[12], 1);
    EXPECT_EQ(sixth[15], 4);
    EXPECT_EQ(uv[0], 1.0f);
    EXPECT_EQ(Stats().batchedTris, 4);
    EXPECT_EQ(Stats().batchedCalls, 2);
}

TEST_F(BatchRenderingTest, MeshesOverflowingABatchAreRefusedNotWrittenPastTheEnd)
{
    LogCapture log;
    // Static: the index buffer holds 49,152 indices.
    IndexKeepingVBO vbo(vboCalls);
    Indices big(24000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint16_t(i);
    device.BeginStaticBatching(Positions(), kPrimitiveTriangles);
    // Two meshes of 24,000 make 48,000 indices. The third would need 49,200, so it is refused
    // whole and the two accepted ones are still drawn.
    device.StaticBatchMesh(0, 10, IndexData(big), 0, 24000);
    device.StaticBatchMesh(0, 10, IndexData(big), 0, 24000);
    device.StaticBatchMesh(0, 10, IndexData(big), 0, 1200);
    device.EndStaticBatching(vbo, Matrix4x4f::identity, TransformType(0), 0);
    EXPECT_EQ(vbo.drawn.size(), 48000u);
    EXPECT_EQ(Stats().batchedCalls, 2);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0], "Static batch indices: 1200 more would make 49200 of 49152; the mesh is skipped");

    // Dynamic: the vertex and index budgets given at begin.
    log.Clear();
    PositionMesh mesh(std::vector<float>(3 * 6, 0.0f));
    const Indices triangles = {0, 1, 2, 3, 4, 5};
    ASSERT_TRUE(device.BeginDynamicBatching(Positions(), 1u << kShaderChannelVertex, 9, 10, kPrimitiveTriangles));
    // The first mesh fits. The second breaks both limits but reports only its vertices, so they
    // are tested first. The third would fit in vertices, 6 + 3 = 9, and fails on indices, 6 + 6 =
    // 12 of 10. It must leave no vertices behind, hence the final count of 6.
    device.DynamicBatchMesh(Matrix4x4f::identity, mesh.data, 0, 6, IndexData(triangles), 0, 6);
    device.DynamicBatchMesh(Matrix4x4f::identity, mesh.data, 0, 6, IndexData(triangles), 0, 6);
    device.DynamicBatchMesh(Matrix4x4f::identity, mesh.data, 0, 3, IndexData(triangles), 0, 6);
    device.EndDynamicBatching(TransformType(0));
    EXPECT_EQ(device.GetRecordingDynamicVBO().VertexCount(), 6u);
    EXPECT_EQ(device.GetRecordingDynamicVBO().IndexCount(), 6u);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{
                                  "Dynamic batch vertices: 6 more would make 12 of 9; the mesh is skipped",
                                  "Dynamic batch indices: 6 more would make 12 of 10; the mesh is skipped"}));
}

// A batch handed over in one call is written, and its sprites refused, as one call per sprite does:
// the same bytes, the same messages, the same counts. The sprites take every vertex layout of the
// run (a quad, a triangle, a sprite of six vertices) and tints and matrices that change.
TEST_F(BatchRenderingTest, ABatchOfSpritesInOneCallWritesAndRefusesWhatOneCallPerSpriteDoes)
{
    const SpriteVertex quad[4] = {{{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 0}}, {{1, 1, 0}, {1, 1}}, {{0, 1, 0.5f}, {0, 1}}};
    const uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
    const SpriteVertex six[6] = {{{0, 0, 0}, {0, 0}},     {{2, 0, 0}, {1, 0}},  {{2, 1, 0}, {1, 0.5f}},
                                 {{0, 1, -1}, {0, 0.5f}}, {{1, 2, 0}, {0.5f, 1}}, {{-1, 2, 0}, {0, 1}}};
    const uint16_t sixIndices[12] = {0, 1, 2, 0, 2, 3, 3, 2, 4, 3, 4, 5};
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(3, -2, 1));
    // A quarter turn with a scale of 2: x becomes -2y and y becomes 2x, so normals and tangents
    // change direction as well as positions.
    Matrix4x4f turned = Matrix4x4f::identity;
    turned.Get(0, 0) = 0.0f;
    turned.Get(0, 1) = -2.0f;
    turned.Get(1, 0) = 2.0f;
    turned.Get(1, 1) = 0.0f;
    turned.Get(2, 3) = 0.25f;
    // Room for 16 vertices and 24 indices: the six-vertex sprite after three others does not fit
    // (vertices), the indices of a sprite without vertices at the end do not either.
    const DynamicBatchedSprite sprites[] = {
        {&Matrix4x4f::identity, quad, quadIndices, 4, 6, ColorRGBA32(1, 2, 3, 4)},
        {&moved, quad, quadIndices, 3, 3, ColorRGBA32(5, 6, 7, 8)},
        {&turned, quad, quadIndices, 4, 6, ColorRGBA32(5, 6, 7, 8)},
        {&moved, six, sixIndices, 6, 12, ColorRGBA32(9, 9, 9, 9)},
        {&turned, six, sixIndices, 5, 6, ColorRGBA32(0, 0, 0, 255)},
        {&moved, quad, quadIndices, 0, 6, ColorRGBA32(1, 1, 1, 1)},
    };
    const uint32_t base = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    const uint32_t normal = 1u << kShaderChannelNormal, tangent = 1u << kShaderChannelTangent;
    // Normals and tangents change the vertex layout and stride, so the one-call path has to match
    // for each of them.
    for (uint32_t mask : {base, base | normal, base | normal | tangent})
    {
        SCOPED_TRACE(testing::Message() << "channel mask " << mask);
        const WrittenSprites perSprite = WriteSprites(sprites, std::size(sprites), mask, 16, 24, false);
        ExpectSameSprites(WriteSprites(sprites, std::size(sprites), mask, 16, 24, true), perSprite);
        EXPECT_EQ(perSprite.indices.size(), 21u);
        EXPECT_EQ(perSprite.messages, (std::vector<std::string>{
                                           "Dynamic batch vertices: 6 more would make 17 of 16; the mesh is skipped",
                                           "Dynamic batch indices: 6 more would make 27 of 24; the mesh is skipped"}));
    }
}

// Rows of quads are placed by their number in the row: each quad and its moved indices must land
// where quad-by-quad calls put them, after a sprite already in the batch, across a sprite of
// another shape, and up to the quad the vertex or index room ends at. Quads of one geometry share
// its lanes: the row must notice where the vertices or the indices change.
TEST_F(BatchRenderingTest, RowsOfQuadsInOneCallWriteWhatOneCallPerSpriteDoes)
{
    const SpriteVertex quad[4] = {{{0, 0, 0}, {0, 0}}, {{1, 0, 0}, {1, 0}}, {{1, 1, 0}, {1, 1}}, {{0, 1, 0.5f}, {0, 1}}};
    const SpriteVertex shifted[4] = {{{2, 0, 1}, {0.5f, 0}}, {{3, 0, 0}, {1, 0.5f}}, {{3, 2, 0}, {1, 1}}, {{2, 1, -1}, {0, 0.25f}}};
    const uint16_t quadIndices[6] = {0, 1, 2, 0, 2, 3};
    const uint16_t otherIndices[6] = {3, 2, 1, 1, 0, 3};
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(3, -2, 1));
    Matrix4x4f turned = Matrix4x4f::identity;
    turned.Get(0, 1) = -2.0f;
    turned.Get(1, 0) = 2.0f;
    turned.Get(2, 3) = 0.25f;
    const Matrix4x4f* matrices[] = {&moved, &turned, &Matrix4x4f::identity};
    const uint32_t mask = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);
    struct Room
    {
        size_t vertices, indices;
    };
    struct Geometry
    {
        const char* name;
        // Picks one of two vertex arrays for quad i. Plain function pointers are enough because
        // the lambdas capture nothing.
        const SpriteVertex* (*vertices)(int i, const SpriteVertex* a, const SpriteVertex* b);
        bool (*other)(int i);
    };
    // In the first entry the vertices stay the same while the indices alternate. In the second the
    // vertices change at quads 3 and 9 and the indices alone at 7, so a row that watched only one
    // of the two pointers would go wrong.
    const Geometry geometries[] = {
        {"indices change every quad", [](int, const SpriteVertex* a, const SpriteVertex*) { return a; },
         [](int i) { return i % 2 != 0; }},
        {"runs of shared geometry", [](int i, const SpriteVertex* a, const SpriteVertex* b) { return i >= 3 && i < 9 ? b : a; },
         [](int i) { return i >= 7; }},
    };
    for (const Geometry& geometry : geometries)
    {
        std::vector<DynamicBatchedSprite> sprites;
        // The matrix repeats every three quads and the tint follows i, so a quad written to the
        // wrong place in the row differs from the expected bytes.
        for (int i = 0; i < 12; ++i)
            sprites.push_back({matrices[i % 3], geometry.vertices(i, quad, shifted), geometry.other(i) ? otherIndices : quadIndices,
                               4, 6, ColorRGBA32(uint8_t(i), uint8_t(2 * i), 3, 255)});
        // A sprite of another shape splits the quads into two rows.
        sprites[5].vertexCount = 3;
        sprites[5].indexCount = 3;
        // All fit; vertices end in the second row; indices end inside the first row, and the
        // sprite after it still fits. Rows take the AVX-512 path where the processor has it.
        for (const bool wide : {false, true})
            for (const Room room : {Room{64, 96}, Room{34, 96}, Room{64, 31}})
            {
                SCOPED_TRACE(testing::Message() << geometry.name << ", room " << room.vertices << " " << room.indices
                                                << (wide ? ", AVX-512" : ""));
                // The encoding is switched before both runs, so the two paths are compared under
                // the same setting.
                TransformNEON::UseAVX512Encoding(wide);
                // Already in the batch: the rows' indices start past its vertices.
                const DynamicBatchedSprite first = {&turned, quad, otherIndices, 3, 3, ColorRGBA32(7, 7, 7, 7)};
                ExpectSameSprites(WriteSprites(sprites.data(), sprites.size(), mask, room.vertices, room.indices, true, &first),
                                  WriteSprites(sprites.data(), sprites.size(), mask, room.vertices, room.indices, false, &first));
            }
    }
    // The switch is shared state that outlasts this test, so it is left on for the tests that
    // follow.
    TransformNEON::UseAVX512Encoding(true);
}

// A renderer of a given kind recording how it was drawn.
class TestRenderer : public BaseRenderer
{
public:
    // Holds a reference to the log and the bare name pointer, so both must outlive the renderer.
    TestRenderer(RendererType kind, std::vector<std::string>& log, const char* name)
        : BaseRenderer(kind), m_Log(log), m_Name(name)
    {
    }
    void Render(int subsetIndex, const ChannelAssigns&) override
    {
        m_Log.push_back(std::string("Render ") + m_Name + " " + std::to_string(subsetIndex));
    }
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return 0; }
    int GetMaterialCount() const override { return 1; }
    PPtr<Quarn::Material> GetMaterial(int) const override { return PPtr<Quarn::Material>(); }
    const char* Name() const { return m_Name; }
    int particleRenderMode = 0;

private:
    std::vector<std::string>& m_Log;
    const char* m_Name;
};

// The hooks are plain functions without a context argument, so they reach the current test's log
// through this pointer. It is set only while the batcher test runs.
std::vector<std::string>* g_DrawLog = nullptr;

// The template argument gives each renderer kind its own function, and the number in the logged
// line shows which hook was called. The cast relies on the items all being TestRenderer objects.
template<int Kind>
void RecordMultiple(const BatchInstanceData* items, size_t count, const ChannelAssigns&)
{
    std::string line = "RenderMultiple " + std::to_string(Kind);
    for (size_t i = 0; i < count; ++i)
        line += std::string(" ") + static_cast<const TestRenderer*>(items[i].renderer)->Name();
    g_DrawLog->push_back(line);
}

int ParticleMode(const BaseRenderer& renderer)
{
    return static_cast<const TestRenderer&>(renderer).particleRenderMode;
}

TEST_F(BatchRenderingTest, BatcherGroupsConsecutiveRenderersOfOneKindAndChannels)
{
    std::vector<std::string> log;
    g_DrawLog = &log;
    SetBatchRenderMultiple(kRendererMesh, RecordMultiple<1>);
    SetBatchRenderMultiple(kRendererSprite, RecordMultiple<4>);
    SetBatchRenderMultiple(kRendererParticleSystem, RecordMultiple<8>);
    SetBatchParticleRenderMode(ParticleMode);

    TestRenderer meshA(kRendererMesh, log, "meshA"), meshB(kRendererMesh, log, "meshB"), meshC(kRendererMesh, log, "meshC");
    TestRenderer sprite(kRendererSprite, log, "sprite"), spriteB(kRendererSprite, log, "spriteB");
    TestRenderer particles(kRendererParticleSystem, log, "particles"), mesh4(kRendererParticleSystem, log, "mesh4");
    TestRenderer line(kRendererLine, log, "line");
    mesh4.particleRenderMode = 4;
    const ChannelAssigns positions = Positions();
    // Holds the same bindings as positions at another address. The batcher still splits the group
    // here, so it tells channels apart by pointer and not by content.
    const ChannelAssigns otherPositions = Positions();
    ChannelAssigns noPositions;
    noPositions.Bind(kShaderChannelNormal, kVertexCompNormal);
    Matrix4x4f world;
    world.SetIdentity();
    world.Get(2, 3) = 7.0f;

    BatchRenderer batcher;
    batcher.Add(&meshA, 0, &positions, world, 0);
    batcher.Add(&meshB, 1, &positions, world, 0);
    batcher.Add(&meshC, 2, &otherPositions, world, 0); // other channels: the first two go out together
    batcher.Add(&sprite, 0, &otherPositions, world, 0); // other kind: meshC alone, through Render
    batcher.Add(&spriteB, 0, &otherPositions, world, 0);
    batcher.Add(&meshA, 3, &noPositions, world, 0); // never batched: drawn at once
    batcher.Add(&particles, 0, &positions, world, 0);
    batcher.Add(&mesh4, 0, &positions, world, 0); // particle mode 4: drawn at once, before the pending one
    batcher.Add(&line, 0, &positions, world, 0); // neither mesh, sprite nor particles: drawn at once
    batcher.Flush();
    // A group of two or more goes through the RenderMultiple hook, a single renderer through its
    // own Render. The renderer without positions and the line come after whatever was pending,
    // while mesh4 is drawn ahead of the waiting particles.
    EXPECT_EQ(log, (std::vector<std::string>{"RenderMultiple 1 meshA meshB", "Render meshC 2",
                                             "RenderMultiple 4 sprite spriteB", "Render meshA 3", "Render mesh4 0",
                                             "Render particles 0", "Render line 0"}));
    // Row 2, column 3 of the matrix is element 14, as the elements are stored column by column.
    EXPECT_EQ(device.GetWorldMatrix()[14], 7.0f);
    EXPECT_EQ(batcher.GetPendingCount(), 0u);

    // The hooks are global and the log is a local of this test, so both are cleared before a later
    // test could write through a dangling pointer.
    for (int kind : {kRendererMesh, kRendererSprite, kRendererParticleSystem})
        SetBatchRenderMultiple(kind, nullptr);
    SetBatchParticleRenderMode(nullptr);
    g_DrawLog = nullptr;
}
} // namespace
