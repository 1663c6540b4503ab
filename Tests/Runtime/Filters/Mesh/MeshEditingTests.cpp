/*
 * Checks the edits a mesh takes from code: vertex channels, indices, sub-meshes, clearing,
 * transformed copies, per-owner instances and destruction. A test builds a small mesh through the
 * fixture, edits it, then reads back the stored bytes, ranges and bounds instead of drawing
 * pixels. Where notifications matter, users are linked to the mesh through list nodes and the
 * fixture's message list is compared in order. That list accumulates, so a test that compares the
 * whole of it links its users after the set-up edits or clears it first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Filters/Mesh/Internal/ChannelWrites.h"
#include "Tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class MeshEditingTests : public MeshFixture
{
protected:
    // Copies the raw index bytes out as 16-bit values, so the result stays valid when a later edit
    // resizes the buffer. It holds for meshes with two-byte indices; an empty buffer gives an
    // empty vector.
    std::vector<uint16_t> Indices(const Mesh& mesh)
    {
        const dynamic_array<uint8_t>& bytes = mesh.GetIndexBuffer();
        const uint16_t* p = reinterpret_cast<const uint16_t*>(bytes.data());
        return std::vector<uint16_t>(p, p + bytes.size() / 2);
    }
};

// Runs each edit on a fresh mesh of three vertices. A refused edit must log exactly one error with
// the exact text and leave vertex count, channels and indices as they were; an accepted one must
// log nothing.
TEST_F(MeshEditingTests, RefusedEditsLogTheirMessageAndChangeNothing)
{
    const std::string tooLarge = "Mesh.vertices is too large. A mesh may not have more than 65000 vertices.";
    const std::string tooSmall =
        "Mesh.vertices is too small. The supplied vertex array has less vertices than are referenced by the triangles array.";
    auto outOfBounds = [](const char* name) {
        return std::string("Mesh.") + name + " is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array.";
    };
    // One element more than the accepted maximum, so the 65535 and 65536 cases can both read from
    // the same array without running past its end.
    std::vector<Vector3f> many(65536, Vector3f(1, 2, 3));
    const Vector3f three[3] = {};
    // Two elements against three vertices: a size mismatch is what the uv and colour cases need.
    // The normals case gets it by passing a count of 2 with a longer array.
    const Vector2f uv[2] = {};
    const ColorRGBA32 colors[2] = {};
    // The values stay within 0 to 2, valid for three vertices, so a refusal can come only from the
    // count or the sub-mesh number. Seven is no multiple of 3, which matters for triangle lists
    // but not for strips.
    const uint32_t seven[7] = {0, 1, 2, 0, 1, 2, 0};
    // Index 3 is one past the last of three vertices, the smallest value that must be refused.
    const uint32_t outside[3] = {0, 1, 3};
    struct Case
    {
        const char* name;
        std::function<bool(Mesh&)> edit; // returns what the edit returned, true for void edits
        std::string message;             // empty: accepted
    };
    // The lambdas hold references to the arrays above, which therefore have to stay alive until
    // the loop has run.
    const std::vector<Case> cases = {
        {"65535 vertices", [&](Mesh& m) { m.SetVertices(many.data(), 65535); return true; }, ""},
        {"65536 vertices", [&](Mesh& m) { m.SetVertices(many.data(), 65536); return true; }, tooLarge},
        {"fewer vertices than indexed", [&](Mesh& m) { m.SetVertices(three, 2); return true; }, tooSmall},
        {"normals", [&](Mesh& m) { m.SetNormals(three, 2); return true; }, outOfBounds("normals")},
        {"uv", [&](Mesh& m) { m.SetUv(0, uv, 2); return true; }, outOfBounds("uv")},
        {"uv2", [&](Mesh& m) { m.SetUv(1, uv, 2); return true; }, outOfBounds("uv2")},
        {"colors", [&](Mesh& m) { m.SetColors(colors, 2); return true; }, outOfBounds("colors")},
        {"7 triangle indices", [&](Mesh& m) { return m.SetIndices(seven, 7, 0, kPrimitiveTriangles); },
         "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3."},
        {"7 strip indices", [&](Mesh& m) { return m.SetIndices(seven, 7, 0, kPrimitiveTriangleStripDeprecated); }, ""},
        {"no triangles", [&](Mesh& m) { return m.SetIndices(nullptr, 3, 0, kPrimitiveTriangles); },
         "failed setting triangles. triangles is NULL"},
        {"sub-mesh 1 of 1", [&](Mesh& m) { return m.SetIndices(seven, 3, 1, kPrimitiveTriangles); },
         "Failed setting triangles. Submesh index is out of bounds."},
        {"index past the vertices", [&](Mesh& m) { return m.SetIndices(outside, 3, 0, kPrimitiveTriangles); },
         "Failed setting triangles. Some indices are referencing out of bounds vertices."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Mesh& mesh = NewMeshWithVertices(3);
        // Taken before the edit as a copy, so that it can show whether a refused edit touched the
        // index buffer.
        const std::vector<uint16_t> before = Indices(mesh);
        // Starts capturing after the mesh is built, so the entry counts below belong to the edit
        // alone.
        LogCapture log;
        const bool result = c.edit(mesh);
        // An accepted edit may change the mesh, so the checks for an unchanged mesh are skipped.
        if (c.message.empty())
        {
            EXPECT_TRUE(result);
            EXPECT_EQ(log.EntryCount(), 0u);
            continue;
        }
        // Stops the test here if nothing was logged, since the next lines read entry 0.
        ASSERT_EQ(log.EntryCount(), 1u);
        EXPECT_EQ(log.Messages()[0], c.message);
        // Masking lets the entry carry further mode bits as long as those of kError are set.
        EXPECT_EQ(log.Entries()[0].mode & kError, kError);
        EXPECT_EQ(mesh.GetVertexCount(), 3);
        // Positions are still the sole channel: a refused SetNormals, SetUv or SetColors must not
        // have added its channel before finding the wrong size.
        EXPECT_EQ(mesh.GetAvailableChannels(), 1u << kShaderChannelVertex);
        EXPECT_EQ(Indices(mesh), before);
    }
}

TEST_F(MeshEditingTests, GrowingKeepsTheVerticesAndGivesNewOnesDefaultNormalsAndWhite)
{
    Mesh& mesh = NewMesh();
    // The first four form a unit square. The last two lie outside it, so growing to six must move
    // both corners of the bounds: the minimum to x = -3 and the maximum to (5, 5, 5).
    const Vector3f positions[6] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}, {-3, 0, 0}};
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    const ColorRGBA32 colors[4] = {ColorRGBA32(1, 2, 3, 4), ColorRGBA32(5, 6, 7, 8), ColorRGBA32(9, 10, 11, 12), ColorRGBA32(13, 14, 15, 16)};
    mesh.SetVertices(positions, 4);
    mesh.SetNormals(normals, 4);
    mesh.SetColors(colors, 4);
    const AABB before = mesh.GetBounds();
    mesh.SetVertices(positions, 4); // the same count moves nothing in the bounds
    EXPECT_EQ(mesh.GetBounds().m_Center, before.m_Center);

    ListNode<Object> node;
    // The user is linked only now, so the earlier edits send it nothing and the list at the end
    // holds just the messages of the growth.
    const int user = NewUser(mesh, node).GetInstanceID();
    mesh.SetVertices(positions, 6);
    // Data and iterators are fetched after the growth, so they read the layout that holds six
    // vertices.
    const VertexData& data = mesh.GetVertexData();
    StrideIterator<Vector3f> n = data.MakeStrideIterator<Vector3f>(kShaderChannelNormal);
    StrideIterator<ColorRGBA32> c = data.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor);
    // Vertex 3 is the last old one, the first to suffer if growth copied too little.
    EXPECT_EQ(n[3], Vector3f(1, 0, 0));
    EXPECT_EQ(c[3].GetUInt32(), colors[3].GetUInt32());
    for (int v : {4, 5})
    {
        EXPECT_EQ(n[v], Vector3f(0, 0, 0));
        // All four colour bytes are 255: opaque white, while a missing normal becomes the zero
        // vector.
        EXPECT_EQ(c[v].GetUInt32(), 0xFFFFFFFFu);
        EXPECT_EQ(data.MakeStrideIterator<Vector3f>(kShaderChannelVertex)[v], positions[v]);
    }
    // A new count recomputes the bounds and says so.
    EXPECT_EQ(mesh.GetBounds().GetMin(), Vector3f(-3, 0, 0));
    EXPECT_EQ(mesh.GetBounds().GetMax(), Vector3f(5, 5, 5));
    // The order counts too: the message about the changed mesh comes before the one about its
    // bounds.
    EXPECT_EQ(MeshMessages(), (std::vector<MeshMessage>{{user, "OnDidModifyMesh"}, {user, "OnDidModifyMeshBounds"}}));
}

// Writes 1 to 9 vertices and reads them back one at a time. Counts 4 and 8 fill whole groups of
// four, 1 to 3 are rest alone, and 5, 6, 7 and 9 mix both.
TEST_F(MeshEditingTests, ChannelWritesLandOnTheirVerticesAndLeaveTheOtherChannels)
{
    // Counts around the four-at-a-time copy, with positions alone (a packed stream) and
    // interleaved with colours and texture coordinates.
    for (const bool interleaved : {false, true})
        for (int count = 1; count <= 9; ++count)
        {
            SCOPED_TRACE(testing::Message() << "interleaved " << interleaved << ", count " << count);
            Mesh& mesh = NewMesh();
            std::vector<Vector3f> positions, moved;
            std::vector<ColorRGBA32> colors;
            std::vector<Vector2f> uv;
            for (int i = 0; i < count; ++i)
            {
                positions.push_back(Vector3f(float(i), float(2 * i), float(-i)));
                // Differs from the first positions in x for each vertex, so a write that was
                // skipped shows up as an old value.
                moved.push_back(Vector3f(float(i) + 0.5f, 7, 8));
                colors.push_back(ColorRGBA32(uint8_t(i), uint8_t(10 + i), uint8_t(20 + i), uint8_t(30 + i)));
                uv.push_back(Vector2f(float(i) * 0.25f, 1 - float(i)));
            }
            mesh.SetVertices(positions.data(), count);
            if (interleaved)
            {
                mesh.SetColors(colors.data(), count);
                mesh.SetUv(0, uv.data(), count);
                // Rewriting positions in place leaves the neighbouring channels as they were.
                mesh.SetVertices(moved.data(), count);
            }
            const VertexData& data = mesh.GetVertexData();
            // 12 bytes are the three position floats; 24 adds 4 for the colour and 8 for two
            // texture coordinates. A different stride would mean the case no longer tests the
            // layout it names.
            ASSERT_EQ(data.GetStream(0).stride, interleaved ? 24u : 12u);
            const std::vector<Vector3f>& expected = interleaved ? moved : positions;
            for (int i = 0; i < count; ++i)
            {
                EXPECT_EQ(data.MakeStrideIterator<Vector3f>(kShaderChannelVertex)[size_t(i)], expected[size_t(i)]) << i;
                // Without interleaving the mesh has positions alone, so there are no colours or
                // coordinates to read.
                if (!interleaved)
                    continue;
                EXPECT_EQ(data.MakeStrideIterator<ColorRGBA32>(kShaderChannelColor)[size_t(i)].GetUInt32(), colors[size_t(i)].GetUInt32()) << i;
                EXPECT_EQ(data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0)[size_t(i)], uv[size_t(i)]) << i;
            }
        }
}

// Builds the same mesh twice, once with the wide path off and once with it on, and compares the
// vertex storage byte for byte.
TEST_F(MeshEditingTests, ChannelWritesGiveTheSameBytesOnTheWideAndGeneralPaths)
{
    // Enough vertices for the sixteen-vertex steps and a rest; every channel added one by one (each
    // addition re-lays the stream out), then all rewritten in place.
    const int count = 100;
    std::vector<Vector3f> positions, normals;
    std::vector<Vector4f> tangents;
    std::vector<ColorRGBA32> colors;
    std::vector<Vector2f> uv0, uv1;
    for (int i = 0; i < count; ++i)
    {
        positions.push_back(Vector3f(float(i), float(-i), 0.5f));
        normals.push_back(Vector3f(0, float(i) / count, 1));
        tangents.push_back(Vector4f(1, 0, float(i), -1));
        colors.push_back(ColorRGBA32(uint8_t(i), uint8_t(255 - i), uint8_t(3 * i), 255));
        uv0.push_back(Vector2f(float(i) * 0.5f, 2));
        uv1.push_back(Vector2f(3, float(i) * 0.25f));
    }
    auto Build = [&](bool wide) {
        // Set before the first write, so that both passes of this mesh go through the chosen path.
        MeshChannelWrites::UseAVX512(wide);
        Mesh& mesh = NewMesh();
        // Pass 0 adds the channels, changing the stride as it goes. Pass 1 finds the channels and
        // the count already there and so covers the in-place writes with the full stride.
        for (int pass = 0; pass < 2; ++pass)
        {
            mesh.SetVertices(positions.data(), count);
            mesh.SetColors(colors.data(), count);
            mesh.SetUv(0, uv0.data(), count);
            mesh.SetUv(1, uv1.data(), count);
            mesh.SetNormals(normals.data(), count);
            mesh.SetTangents(tangents.data(), count);
        }
        const VertexData& data = mesh.GetVertexData();
        // Returns a copy of the bytes, so the result no longer depends on the mesh.
        return std::vector<uint8_t>(data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize());
    };
    const std::vector<uint8_t> general = Build(false);
    const std::vector<uint8_t> wide = Build(true);
    // 60 bytes per vertex: 12 position, 12 normal, 16 tangent, 4 colour and 8 for each of two
    // coordinate sets. The size check also rules out that two empty results compare as equal.
    EXPECT_EQ(general.size(), size_t(count) * 60);
    EXPECT_EQ(wide, general);
}

TEST_F(MeshEditingTests, VertexRangeSpansTheSmallestAndLargestIndex)
{
    // Long enough runs go sixteen, then eight indices at a time: extremes in either half of a
    // sixteen-block, in the eight-blocks and in the rest, and indices past 32767, whose order the
    // scan must keep.
    struct Case
    {
        std::vector<uint16_t> indices;
        // The range is the smallest index and the distance to the largest plus one. For {4, 2, 9}
        // that is first 2 and count 9 - 2 + 1 = 8, although just three vertices are used.
        uint32_t firstVertex, vertexCount;
    };
    // Makes a run of one value with single entries replaced, to put an extreme at a chosen place.
    // Positions must be below count, as they are not checked.
    auto Filled = [](size_t count, uint16_t value, std::initializer_list<std::pair<size_t, uint16_t>> at) {
        std::vector<uint16_t> indices(count, value);
        for (const auto& [i, index] : at)
            indices[i] = index;
        return indices;
    };
    // The fourth case mixes indices on both sides of 32768: compared as signed numbers, 40000
    // would be -25536 and rank below 5. In the run of 24, entry 9 sits in the upper half of the
    // sixteen-block and entry 20 in the eight-block after it.
    const Case cases[] = {
        {{4, 2, 9}, 2, 8},
        {{7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}, 7, 1},
        {{9, 8, 7, 6, 5, 4, 3, 4, 5, 6, 7, 1, 40, 3, 2}, 1, 40},
        {{5, 40000, 32768, 32767, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 65535}, 5, 65531},
        {{32768, 40000, 32769, 50000, 32768, 40000, 32769, 50000, 32768}, 32768, 17233},
        {Filled(24, 9, {{9, 50000}, {20, 1}}), 1, 50000},
        {Filled(27, 100, {{5, 60000}, {13, 3}}), 3, 59998},
    };
    Mesh& mesh = NewMeshWithVertices(6, false);
    for (const Case& c : cases)
    {
        const int count = int(c.indices.size());
        // Reserves room without supplying indices. The values go up to 65535 on a mesh of six
        // vertices, and SetIndices would refuse them as out of bounds.
        ASSERT_TRUE(mesh.SetIndicesComplex(nullptr, count, 0, kPrimitiveTriangles, kIndices16Bit | kReserveIndicesOnly | kKeepSubMeshBounds));
        std::memcpy(mesh.GetIndexBuffer().data(), c.indices.data(), size_t(count) * 2);
        // The memcpy bypasses the mesh, so its sub-mesh still has no range for these indices until
        // it is recomputed here.
        mesh.UpdateSubMeshVertexRange(0);
        EXPECT_EQ(mesh.GetSubMesh(0).firstVertex, c.firstVertex) << count;
        EXPECT_EQ(mesh.GetSubMesh(0).vertexCount, c.vertexCount) << count;
    }
}

// Sub-meshes share one index buffer, one after the other. Replacing the indices of one must shift
// the later ones and their firstByte by the difference in size, and leave their contents alone.
TEST_F(MeshEditingTests, IndexEditsKeepTheSubMeshesContiguous)
{
    Mesh& mesh = NewMeshWithVertices(6, false);
    mesh.SetSubMeshCount(3);
    // Six 16-bit indices take 12 bytes, so the sub-meshes start at bytes 0, 12 and 24.
    const uint32_t six[3][6] = {{0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {1, 1, 1, 2, 2, 2}};
    for (int s = 0; s < 3; ++s)
        ASSERT_TRUE(mesh.SetIndices(six[s], 6, s, kPrimitiveTriangles));
    // Sub-mesh 0 shrinks from 6 to 3 indices: the others move down 6 bytes with their indices.
    const uint32_t three[3] = {3, 4, 5};
    ASSERT_TRUE(mesh.SetIndices(three, 3, 0, kPrimitiveTriangles));
    EXPECT_EQ(mesh.GetSubMesh(1).firstByte, 6u);
    // Sub-mesh 0 now takes 6 bytes and sub-mesh 1 still 12, so sub-mesh 2 starts at 18.
    EXPECT_EQ(mesh.GetSubMesh(2).firstByte, 18u);
    EXPECT_EQ(Indices(mesh), (std::vector<uint16_t>{3, 4, 5, 5, 4, 3, 2, 1, 0, 1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(mesh.GetSubMesh(0).firstVertex, 3u);
    EXPECT_EQ(mesh.GetSubMesh(0).vertexCount, 3u);
    EXPECT_EQ(mesh.GetSubMesh(2).firstVertex, 1u);
    EXPECT_EQ(mesh.GetSubMesh(2).vertexCount, 2u);
    // The box follows the new indices: vertices 3 to 5 are left, so its smallest x is 3.
    EXPECT_EQ(mesh.GetSubMesh(0).localAABB.GetMin(), Vector3f(3, 0, 0));

    // Growing sub-mesh 1 inserts after its old indices.
    const uint32_t nine[9] = {0, 0, 0, 1, 1, 1, 2, 2, 2};
    ASSERT_TRUE(mesh.SetIndices(nine, 9, 1, kPrimitiveTriangles));
    // Sub-mesh 1 stays at byte 6 and now takes 18 bytes, which puts sub-mesh 2 at 24.
    EXPECT_EQ(mesh.GetSubMesh(2).firstByte, 24u);
    EXPECT_EQ(Indices(mesh), (std::vector<uint16_t>{3, 4, 5, 0, 0, 0, 1, 1, 1, 2, 2, 2, 1, 1, 1, 2, 2, 2}));

    // One sub-mesh of 6 indices, then a second appended at the end with none.
    Mesh& two = NewMeshWithVertices(6, false);
    ASSERT_TRUE(two.SetIndices(six[0], 6, 0, kPrimitiveTriangles));
    two.SetSubMeshCount(2);
    EXPECT_EQ(two.GetSubMeshCount(), 2);
    // An appended sub-mesh starts where the buffer ends, after 6 indices of 2 bytes, so the run
    // stays unbroken even when it is empty.
    EXPECT_EQ(two.GetSubMesh(1).firstByte, 12u);
    EXPECT_EQ(two.GetSubMesh(1).indexCount, 0u);
    // Dropping the empty sub-mesh removes no indices; dropping the last one takes its six along.
    two.SetSubMeshCount(1);
    EXPECT_EQ(two.GetTotalndexCount(), 6);
    two.SetSubMeshCount(0);
    EXPECT_EQ(two.GetTotalndexCount(), 0);
    EXPECT_EQ(two.GetSubMeshCount(), 0);
}

TEST_F(MeshEditingTests, ReservedIndicesAreFilledInPlaceAndKeepTheSubMeshBounds)
{
    Mesh& mesh = NewMeshWithVertices(4, false);
    // A box away from the mesh's vertices: if reserving recomputed the bounds, the centre would no
    // longer be (9, 9, 9).
    const AABB kept(Vector3f(9, 9, 9), Vector3f(1, 1, 1));
    ListNode<Object> node;
    const int user = NewUser(mesh, node).GetInstanceID();
    mesh.SetIndicesComplex(nullptr, 0, 0, kPrimitiveTriangles, kIndices16Bit); // no indices yet
    // Written straight into the sub-mesh, past the mesh's own edits, so the marker sends no
    // message.
    const_cast<SubMesh&>(mesh.GetSubMesh(0)).localAABB = kept;
    // Drops what the set-up sent, so the list checked below starts with the reservation.
    MeshMessages().clear();
    LogCapture log;
    // With these flags a null index pointer and a count of 6 are accepted without a log entry,
    // while plain SetIndices refuses a null pointer.
    ASSERT_TRUE(mesh.SetIndicesComplex(nullptr, 6, 0, kPrimitiveTriangles, 0x29));
    EXPECT_EQ(log.EntryCount(), 0u);
    // Six indices of 2 bytes. The test has to stop if the size is wrong, because the memcpy below
    // writes all 12 bytes.
    ASSERT_EQ(mesh.GetIndexBuffer().size(), 12u);
    const uint16_t filled[6] = {0, 1, 2, 0, 2, 3};
    std::memcpy(mesh.GetIndexBuffer().data(), filled, sizeof(filled));
    EXPECT_EQ(mesh.GetSubMesh(0).localAABB.m_Center, kept.m_Center);
    // One message for the reservation and none about bounds, as the box was kept. Filling the
    // buffer through the pointer sends nothing.
    EXPECT_EQ(MeshMessages(), (std::vector<MeshMessage>{{user, "OnDidModifyMesh"}}));
    // Asked for after the fill, so the buffer is built from the final indices.
    VBO* vbo = mesh.GetSharedVBO(1u << kShaderChannelVertex);
    ASSERT_NE(vbo, nullptr);
    EXPECT_EQ(static_cast<RecordingVBO*>(vbo)->indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
}

TEST_F(MeshEditingTests, ClearEmptiesTheMeshWithOrWithoutItsLayout)
{
    for (bool keepLayout : {true, false})
    {
        SCOPED_TRACE(keepLayout);
        Mesh& mesh = NewMeshWithVertices(6);
        const Vector2f uv[6] = {};
        mesh.SetUv(0, uv, 6);
        mesh.SetSubMeshCount(2);
        // A copy, so it still holds the old box after Clear.
        const AABB bounds = mesh.GetBounds();
        mesh.Clear(keepLayout);
        EXPECT_EQ(mesh.GetVertexCount(), 0);
        EXPECT_EQ(mesh.GetAvailableChannels(),
                  keepLayout ? (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0) : 0u);
        // Clear goes back to one empty sub-mesh, whether there were two before or not;
        // SetSubMeshCount(0) is the way to none.
        EXPECT_EQ(mesh.GetSubMeshCount(), 1);
        EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 0u);
        EXPECT_EQ(mesh.GetTotalndexCount(), 0);
        // The bounds are not reset: an emptied mesh keeps the box of its old vertices.
        EXPECT_EQ(mesh.GetBounds().m_Center, bounds.m_Center);
        EXPECT_EQ(mesh.GetBounds().m_Extent, bounds.m_Extent);
    }
}

TEST_F(MeshEditingTests, CopyTransformedScalesPositionsAndRenormalisesNormals)
{
    Mesh& source = NewMeshWithVertices(3);
    // The third normal is too short to be normalised and must come out as zero, not as a huge or
    // undefined vector.
    const Vector3f normals[3] = {{1, 1, 0}, {0, 0, 1}, {1e-6f, 0, 0}};
    const Vector4f tangents[3] = {{1, 0, 0, -1}, {0, 1, 0, 1}, {1, 0, 0, 1}};
    const Vector2f uv[3] = {{0.5f, 0.25f}, {1, 1}, {0, 0}};
    source.SetNormals(normals, 3);
    source.SetTangents(tangents, 3);
    source.SetUv(0, uv, 3);
    Matrix4x4f scale;
    scale.SetIdentity();
    // Stretches x alone, because an even scale would not tell the right normal transform from the
    // wrong one.
    scale.Get(0, 0) = 2;
    Mesh& copy = NewMesh();
    copy.CopyTransformed(source, scale);
    const VertexData& data = copy.GetVertexData();
    EXPECT_EQ(data.MakeStrideIterator<Vector3f>(kShaderChannelVertex)[1], Vector3f(2, 0, 0));
    EXPECT_EQ(data.MakeStrideIterator<Vector3f>(kShaderChannelVertex)[2], Vector3f(4, 0, 0));
    const Vector3f n0 = data.MakeStrideIterator<Vector3f>(kShaderChannelNormal)[0];
    // Normals go through the inverse transpose: (1, 1, 0) becomes (0.5, 1, 0), of length
    // sqrt(1.25), so x is about 0.447. Using the matrix itself would give (2, 1, 0) and about
    // 0.894.
    EXPECT_FLOAT_EQ(n0.x, 0.5f / std::sqrt(1.25f));
    EXPECT_FLOAT_EQ(n0.y, 1.0f / std::sqrt(1.25f));
    EXPECT_EQ(data.MakeStrideIterator<Vector3f>(kShaderChannelNormal)[1], Vector3f(0, 0, 1));
    EXPECT_EQ(data.MakeStrideIterator<Vector3f>(kShaderChannelNormal)[2], Vector3f(0, 0, 0));
    // The tangent's direction is brought back to length 1 and its w of -1 is carried over
    // unscaled.
    EXPECT_EQ(data.MakeStrideIterator<Vector4f>(kShaderChannelTangent)[0], Vector4f(1, 0, 0, -1));
    EXPECT_EQ(data.MakeStrideIterator<Vector2f>(kShaderChannelTexCoord0)[0], Vector2f(0.5f, 0.25f));
    EXPECT_EQ(copy.GetTotalndexCount(), 3);
    // The bounds are the source's, not transformed.
    EXPECT_EQ(copy.GetBounds().m_Center, source.GetBounds().m_Center);
}

TEST_F(MeshEditingTests, AnInstanceIsACopyNamedForTheSharedMeshAndIsReused)
{
    Mesh& shared = NewMeshWithVertices(3);
    shared.SetName("Rock");
    Quarn::GameObject& owner = NewGameObject("Owner");
    SetIsWorldPlaying(false);
    LogCapture log;
    Mesh* instance = Mesh::GetInstantiatedMesh(&shared, owner);
    ASSERT_NE(instance, &shared);
    // Outside play mode the copy is made all the same, with a warning about the leak.
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Messages()[0],
              "Instantiating mesh due to calling MeshFilter.mesh during edit mode. This will leak meshes. Please use MeshFilter.sharedMesh instead.");
    // The warning names the owner, not the mesh, as the object it is about.
    EXPECT_EQ(log.Entries()[0].objectInstanceID, owner.GetInstanceID());
    EXPECT_EQ(std::string(instance->GetName()), "Rock Instance");
    EXPECT_EQ(instance->GetInstantiatedForID(), owner.GetInstanceID());
    EXPECT_EQ(instance->GetVertexCount(), 3);
    // The instance already carries this owner's ID, so asking again returns it without another
    // copy or warning.
    EXPECT_EQ(Mesh::GetInstantiatedMesh(instance, owner), instance);
    EXPECT_EQ(log.EntryCount(), 1u);

    // Without a shared mesh, a new empty one named for the owner.
    SetIsWorldPlaying(true);
    // In play mode no warning is due, so the log still holds the one entry from before.
    Mesh* made = Mesh::GetInstantiatedMesh(nullptr, owner);
    EXPECT_EQ(std::string(made->GetName()), "Owner");
    EXPECT_EQ(made->GetInstantiatedForID(), owner.GetInstanceID());
    EXPECT_EQ(log.EntryCount(), 1u);
}

// Three users are told in the order they were linked. The middle one takes itself off the list
// while being told, which must neither skip the third nor end the round.
TEST_F(MeshEditingTests, UsersAreToldInOrderAndMayUnlinkThemselvesMeanwhile)
{
    Mesh& mesh = NewMeshWithVertices(3);
    ListNode<Object> a, b, c;
    const int ia = NewUser(mesh, a).GetInstanceID();
    const int ib = NewUser(mesh, b).GetInstanceID();
    const int ic = NewUser(mesh, c).GetInstanceID();
    // Makes the fixture unlink b when a message arrives, during the walk over the list.
    NodeToUnlinkOnMessage() = &b;
    mesh.RecalculateBounds();
    // The second round shows the lasting effect: five messages in all, three and then two.
    mesh.RecalculateBounds();
    EXPECT_EQ(MeshMessages(), (std::vector<MeshMessage>{{ia, "OnDidModifyMeshBounds"}, {ib, "OnDidModifyMeshBounds"},
                                                        {ic, "OnDidModifyMeshBounds"}, {ia, "OnDidModifyMeshBounds"},
                                                        {ic, "OnDidModifyMeshBounds"}}));
    EXPECT_FALSE(b.IsInList());
}

// Destroying a mesh must tell the linked users first and then unlink their nodes, as the nodes
// belong to the users and live on.
TEST_F(MeshEditingTests, ADestroyedMeshTellsItsUsersAndLeavesNoNodePointingAtIt)
{
    Mesh& mesh = NewMeshWithVertices(3);
    ListNode<Object> a, b;
    const int ia = NewUser(mesh, a).GetInstanceID();
    const int ib = NewUser(mesh, b).GetInstanceID();
    // Gives the mesh an ID and then a shared buffer, so the destruction runs on a mesh that has
    // both.
    mesh.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_NE(mesh.GetMeshIDSmall(), 0u);
    ASSERT_NE(mesh.GetSharedVBO(0), nullptr);
    // From here on the mesh reference is dead; the checks use the saved IDs, the message list and
    // the nodes.
    DestroySingleObject(&mesh);
    // At least two, since other messages may follow; the first two must be the deletions, in link
    // order.
    ASSERT_GE(MeshMessages().size(), 2u);
    EXPECT_EQ(MeshMessages()[0], (MeshMessage{ia, "OnDidModifyMeshDelete"}));
    EXPECT_EQ(MeshMessages()[1], (MeshMessage{ib, "OnDidModifyMeshDelete"}));
    // The nodes outlive the mesh; unlinking them again must not touch its memory.
    EXPECT_FALSE(a.IsInList());
    EXPECT_FALSE(b.IsInList());
    a.RemoveFromList();
}
} // namespace
