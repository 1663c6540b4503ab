/*
 * Tests how a mesh fills, shares and gives up its vertex and index buffers. Most tests ask for the
 * buffer through GetSharedVBO, or load a mesh from its stored bytes, and then count the recorded
 * uploads: an upload must happen when data or wanted channels changed, and must not happen
 * otherwise. RecordingVBO keeps what was uploaded, so contents can be compared as well. Because
 * the call log accumulates, tests clear it right before the step they measure.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
class MeshBuffersTests : public MeshFixture
{
protected:
    // Matches the complete recorded text, so a call logged with arguments has to be given with
    // them.
    int CountCalls(const std::string& call) const
    {
        return int(std::count(m_Device.Calls().begin(), m_Device.Calls().end(), call));
    }
    // The mesh as the loader brings it: read from its stored form, then awakened.
    Mesh& Load(Mesh& source)
    {
        Mesh& loaded = NewMesh();
        ReadObjectFromVector(&loaded, WrittenBytes(source));
        // Reading fills in the data; the upload and the release of the main memory copies are
        // checked after this step.
        loaded.AwakeFromLoad(kDefaultAwakeFromLoad);
        return loaded;
    }
};

// The stream compression picks the channels layout only on a device with 16-bit float vertex
// attributes: 1 the compressed layout (half-float normals, tangents and coordinates), 2 the
// aggressive one (byte normals and tangents, half-float coordinates); other values the default.
TEST_F(MeshBuffersTests, StreamCompressionPicksTheChannelsLayoutOnDevicesWithHalfFloats)
{
    struct Channel
    {
        int format, dimension;
    };
    struct Case
    {
        bool halfFloats;
        int compression;
        Channel normal, texCoord, tangent;
    };
    // Three half floats take 6 bytes and four take 8, so compressed normals have four components.
    // With bytes a normal or tangent takes 4 bytes, against 12 and 16 as floats.
    const Channel float3{kChannelFormatFloat, 3}, float2{kChannelFormatFloat, 2}, float4{kChannelFormatFloat, 4};
    const Channel half2{kChannelFormatFloat16, 2}, half4{kChannelFormatFloat16, 4}, byte4{kChannelFormatByte, 4};
    const Case cases[] = {
        {true, 0, float3, float2, float4}, {true, 1, half4, half2, half4},     {true, 2, byte4, half2, byte4},
        {true, 3, float3, float2, float4}, {false, 1, float3, float2, float4}, {false, 2, float3, float2, float4},
    };
    // The capability is global to the process, so it is put back at the end. The loop uses EXPECT
    // checks, which do not return early, so the restore is reached after a failed comparison too.
    const bool saved = gGraphicsCaps.hasCompressedVertexChannels;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "half floats " << c.halfFloats << ", compression " << c.compression);
        gGraphicsCaps.hasCompressedVertexChannels = c.halfFloats;
        Mesh& mesh = NewMesh();
        mesh.SetStreamCompression(c.compression);
        const VertexChannelsLayout layout = mesh.GetChannelsLayout();
        // Positions and colours have the same layout in all cases: positions stay full floats, and
        // a colour counts as one packed value.
        const std::pair<int, Channel> expected[] = {{kShaderChannelVertex, float3},
                                                    {kShaderChannelNormal, c.normal},
                                                    {kShaderChannelColor, {kChannelFormatColor, 1}},
                                                    {kShaderChannelTexCoord0, c.texCoord},
                                                    {kShaderChannelTexCoord1, c.texCoord},
                                                    {kShaderChannelTangent, c.tangent}};
        for (const auto& [channel, e] : expected)
        {
            EXPECT_EQ(int(layout.channels[channel].format), e.format) << "channel " << channel;
            EXPECT_EQ(int(layout.channels[channel].dimension), e.dimension) << "channel " << channel;
        }
    }
    gGraphicsCaps.hasCompressedVertexChannels = saved;
}

TEST_F(MeshBuffersTests, ANonReadableMeshUploadsWithWhiteColoursAndFreesItsMainMemoryCopies)
{
    Mesh& source = NewMeshWithVertices(3);
    source.SetIsReadable(false);
    m_Device.ClearCalls();
    Mesh& mesh = Load(source);
    EXPECT_FALSE(mesh.CanAccessFromScript());
    // Loading alone uploads, before anyone asks for the buffer: afterwards the main memory copy is
    // gone and could not be uploaded.
    EXPECT_EQ(CountCalls("VBO::UpdateVertexData"), 1);
    VBO* vbo = mesh.GetSharedVBO(0);
    ASSERT_NE(vbo, nullptr);
    const RecordingVBO& recorded = *static_cast<RecordingVBO*>(vbo);
    const ChannelInfo& color = recorded.uploadedChannels[kShaderChannelColor];
    ASSERT_EQ(color.dimension, 1);
    const StreamInfo& stream = recorded.uploadedStreams[color.stream];
    for (int v = 0; v < 3; ++v)
    {
        uint32_t rgba = 0;
        // A vertex's colour lies at the stream's start plus the channel's offset plus the vertex
        // number times the stride. at() throws on an offset outside the upload instead of reading
        // past it.
        std::memcpy(&rgba, &recorded.uploadedBytes.at(stream.offset + color.offset + v * stream.stride), 4);
        EXPECT_EQ(rgba, 0xFFFFFFFFu) << v;
    }
    EXPECT_EQ(static_cast<RecordingVBO*>(vbo)->indices, (std::vector<uint16_t>{0, 1, 2}));
    // The layout, the vertex count and the sub-mesh ranges stay; the bytes are gone.
    EXPECT_EQ(mesh.GetVertexData().GetDataPtr(), nullptr);
    EXPECT_EQ(mesh.GetVertexCount(), 3);
    EXPECT_TRUE(mesh.GetIndexBuffer().empty());
    EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 3u);
    // The buffer is handed out as it is from now on.
    m_Device.ClearCalls();
    // The mesh has no normals, but with its data released the request cannot lead to a refill, so
    // the same buffer comes back.
    EXPECT_EQ(mesh.GetSharedVBO(1u << kShaderChannelNormal), vbo);
    EXPECT_EQ(CountCalls("VBO::UpdateVertexData"), 0);
}

TEST_F(MeshBuffersTests, ASkinnedMeshKeepsItsDataAndGetsNoSharedBuffer)
{
    Mesh& source = NewMeshWithVertices(3);
    BoneInfluence weights[3] = {};
    for (BoneInfluence& w : weights)
        w.weight[0] = 1;
    source.SetBoneWeights(weights, 3);
    source.SetIsReadable(false);
    m_Device.ClearCalls();
    Mesh& mesh = Load(source);
    EXPECT_EQ(CountCalls("VBO::UpdateVertexData"), 0);
    // Unlike the mesh of the previous test, this one is not readable either but keeps its vertices
    // and indices.
    EXPECT_NE(mesh.GetVertexData().GetDataPtr(), nullptr);
    EXPECT_EQ(mesh.GetTotalndexCount(), 3);
    // Positions alone: no white colour channel was added, as happens when a mesh is uploaded.
    EXPECT_EQ(mesh.GetVertexData().GetStream(0).channelMask, 1u << kShaderChannelVertex);
}

TEST_F(MeshBuffersTests, TexCoord1ReadsTexCoord0AndIsNotRefilledWhenAskedAgain)
{
    Mesh& mesh = NewMeshWithVertices(3);
    const Vector2f uv[3] = {{0.25f, 0.5f}, {1, 0}, {0, 1}};
    mesh.SetUv(0, uv, 3);
    // Asks for the second coordinate set, which the mesh lacks, and does not ask for the first,
    // which it has.
    const uint32_t wanted = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord1);
    m_Device.ClearCalls();
    RecordingVBO* vbo = static_cast<RecordingVBO*>(mesh.GetSharedVBO(wanted));
    ASSERT_NE(vbo, nullptr);
    uint32_t stride0 = 0, stride1 = 0;
    const uint8_t* uv0 = vbo->GetChannelDataAndStride(kShaderChannelTexCoord0, &stride0);
    const uint8_t* uv1 = vbo->GetChannelDataAndStride(kShaderChannelTexCoord1, &stride1);
    ASSERT_NE(uv1, nullptr);
    // The same address, not just equal values: the second channel points at the first set's data
    // and takes no space of its own.
    EXPECT_EQ(uv1, uv0);
    EXPECT_EQ(*reinterpret_cast<const Vector2f*>(uv1), Vector2f(0.25f, 0.5f));
    EXPECT_EQ(CountCalls("VBO::UpdateVertexData"), 1);
    EXPECT_EQ(mesh.GetSharedVBO(wanted), vbo);
    EXPECT_EQ(CountCalls("VBO::UpdateVertexData"), 1);
    // The mesh itself still has no second set.
    EXPECT_FALSE(mesh.GetVertexData().HasChannel(kShaderChannelTexCoord1));

    // Asking for colours adds a white colour channel to the mesh itself.
    mesh.GetSharedVBO(1u << kShaderChannelColor);
    ASSERT_TRUE(mesh.GetVertexData().HasChannel(kShaderChannelColor));
    EXPECT_EQ(mesh.GetVertexData().MakeStrideIterator<ColorRGBA32>(kShaderChannelColor)[2].GetUInt32(), 0xFFFFFFFFu);
    // The colour request adds to the channels asked for earlier. The first coordinate set is not
    // in the mask, although its data feeds the second.
    EXPECT_EQ(mesh.GetChannelsInVBO(), wanted | (1u << kShaderChannelColor));
}

TEST_F(MeshBuffersTests, RemovingEveryIndexDeletesTheBufferAndIndicesBringANewOne)
{
    Mesh& mesh = NewMeshWithVertices(3);
    ASSERT_NE(mesh.GetSharedVBO(0), nullptr);
    ASSERT_TRUE(mesh.SetIndices(nullptr, 0, 0, kPrimitiveTriangles));
    // Without indices there is nothing to draw, so null is returned. Pointers obtained earlier
    // must not be used after this.
    EXPECT_EQ(mesh.GetSharedVBO(0), nullptr);
    m_Device.ClearCalls();
    const uint32_t triangle[3] = {2, 1, 0};
    ASSERT_TRUE(mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles));
    RecordingVBO* vbo = static_cast<RecordingVBO*>(mesh.GetSharedVBO(0));
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(vbo->indices, (std::vector<uint16_t>{2, 1, 0}));
    // Just the indices changed, but the buffer is new, so the vertices have to be uploaded again.
    EXPECT_EQ(CountCalls("VBO::UpdateVertexData"), 1);
}

TEST_F(MeshBuffersTests, ADynamicMeshRefillsABufferTheDeviceLost)
{
    Mesh& mesh = NewMeshWithVertices(3);
    // Set before the first request, so the buffer is created and filled with dynamic modes from
    // the start.
    mesh.MarkDynamic();
    RecordingVBO* vbo = static_cast<RecordingVBO*>(mesh.GetSharedVBO(0));
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(vbo->GetVertexStreamMode(0), kStreamDynamic);
    EXPECT_TRUE(vbo->GetIndicesDynamic());
    m_Device.ClearCalls();
    EXPECT_EQ(mesh.GetSharedVBO(0), vbo);
    EXPECT_EQ(CountCalls("VBO::UpdateVertexData"), 0);
    // Imitates the device losing the vertex contents. The next request must notice it although the
    // mesh itself has not changed.
    vbo->vertexBufferLost = true;
    EXPECT_EQ(mesh.GetSharedVBO(0), vbo);
    EXPECT_EQ(CountCalls("VBO::UpdateVertexData"), 1);
    // The indices were not lost, so they are not uploaded again.
    EXPECT_EQ(CountCalls("VBO::UpdateIndexData"), 0);
}

TEST_F(MeshBuffersTests, CopyToVBOFillsAGivenBufferAndLeavesTheMeshAlone)
{
    Mesh& empty = NewMesh();
    std::vector<std::string> calls;
    // Given its own call list, so its calls do not mix with those of the test device.
    RecordingVBO other(calls);
    // A mesh without any vertices copies nothing and says so by returning false.
    EXPECT_FALSE(empty.CopyToVBO(1, other));
    Mesh& mesh = NewMeshWithVertices(3);
    EXPECT_TRUE(mesh.CopyToVBO(1, other));
    EXPECT_EQ(other.indices, (std::vector<uint16_t>{0, 1, 2}));
    // The mesh's own buffer was not filled by the copy, so the vertices must stay marked for
    // upload.
    EXPECT_TRUE(mesh.AreVerticesDirty());
    IndexBufferData indices;
    mesh.GetIndexBufferData(indices);
    // A bit mask with one bit per primitive type; triangles are the single type here.
    EXPECT_EQ(indices.hasTopologies, 1u << kPrimitiveTriangles);
}
} // namespace

namespace
{
TEST_F(MeshBuffersTests, AnEditWaitsOnceForTheFenceOfTheLastDrawAndTheMeshIdStays)
{
    Mesh& mesh = NewMeshWithVertices(3);
    const uint32_t id = mesh.GetMeshIDSmall();
    EXPECT_NE(id, 0u);
    // Awakening a second time must not take a new id.
    mesh.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(mesh.GetMeshIDSmall(), id);

    // Marks the mesh as used by a draw that ends at fence 7; its data must not be changed before
    // that.
    mesh.SetCurrentCPUFence(7);
    m_Device.ClearCalls();
    const Vector3f moved[3] = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
    mesh.SetVertices(moved, 3);
    mesh.SetVertices(moved, 3);
    // The first edit waits and the second finds the fence already passed, so two edits cause one
    // wait.
    EXPECT_EQ(CountCalls("WaitOnCPUFence 7"), 1);

    // A destroyed mesh gives its id back for the next mesh.
    mesh.SetCurrentCPUFence(8);
    DestroySingleObject(&mesh);
    // Destruction waits as well, since the draw may still be reading the mesh's data.
    EXPECT_EQ(CountCalls("WaitOnCPUFence 8"), 1);
    EXPECT_EQ(NewMesh().GetMeshIDSmall(), id);
}
} // namespace
