/*
 * Checks the mesh data that is derived from what callers set: reduced bone influences, the stream
 * layout of skinned meshes, triangle lists, primitive counts, float colours and normals. Each test
 * fills a small mesh from the MeshFixture helpers, reads the derived data back and compares it
 * with values worked out by hand. Where input is refused, a LogCapture placed before the call also
 * pins the exact message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Tests/Runtime/Filters/Mesh/MeshTestSupport.h"
#include "Tests/Support/LogCapture.h"

namespace
{
std::vector<uint32_t> AsVector(const dynamic_array<uint32_t>& values)
{
    // Copies into a standard vector, so that results can be compared directly with the expected
    // lists.
    return std::vector<uint32_t>(values.begin(), values.end());
}
} // namespace

class MeshSkinTests : public MeshFixture
{
};

TEST_F(MeshSkinTests, InfluenceCachesAreBuiltOnceAndRenormaliseTheFirstTwoWeights)
{
    Mesh& mesh = NewMeshWithVertices(3);
    // Vertex 0 has three weighted bones, vertex 1 puts its whole weight in the third slot, and
    // vertex 2 has a single bone. Reducing to two bones therefore gives a different case for the
    // first two vertices.
    BoneInfluence weights[3] = {{{0.5f, 0.3f, 0.2f, 0}, {3, 7, 9, 0}},
                                {{0, 0, 1, 0}, {4, 5, 12, 0}},
                                {{1, 0, 0, 0}, {2, 0, 0, 1}}};
    ASSERT_TRUE(mesh.SetBoneWeights(weights, 3));

    const BoneInfluence2* two = static_cast<const BoneInfluence2*>(mesh.GetSkinInfluence(2));
    ASSERT_NE(two, nullptr);
    // 0.5 / (0.5 + 0.3) = 0.625 and 0.3 / 0.8 = 0.375: the third weight is dropped and the rest is
    // scaled back to a sum of 1.
    EXPECT_FLOAT_EQ(two[0].weight[0], 0.625f);
    EXPECT_FLOAT_EQ(two[0].weight[1], 0.375f);
    EXPECT_EQ(two[0].boneIndex[0], 3);
    EXPECT_EQ(two[0].boneIndex[1], 7);
    // Both kept weights zero: the first bone takes the whole vertex instead of a division by zero.
    EXPECT_EQ(two[1].weight[0], 1.0f);
    EXPECT_EQ(two[1].weight[1], 0.0f);
    // The same pointer means the second request was served from the cache.
    EXPECT_EQ(mesh.GetSkinInfluence(2), two);

    const int32_t* one = static_cast<const int32_t*>(mesh.GetSkinInfluence(1));
    ASSERT_NE(one, nullptr);
    // With one bone per vertex only the first index is kept, whatever its weight: vertex 1 gives 4
    // although that weight is 0.
    EXPECT_EQ((std::vector<int32_t>(one, one + 3)), (std::vector<int32_t>{3, 4, 2}));
    // Four influences are the stored form, so the skin array itself is returned. Three is not a
    // supported count and gives null.
    EXPECT_EQ(mesh.GetSkinInfluence(4), mesh.GetSkin().data());
    EXPECT_EQ(mesh.GetSkinInfluence(3), nullptr);

    // The highest index over all four slots, here bone 12 in the third slot of vertex 1. The
    // repeated call must give the same answer.
    EXPECT_EQ(mesh.GetMaxBoneIndex(), 12);
    EXPECT_EQ(mesh.GetMaxBoneIndex(), 12);
    weights[1].boneIndex[2] = 6;
    ASSERT_TRUE(mesh.SetBoneWeights(weights, 3));
    // Setting weights again has to discard the cached maximum. With 12 replaced by 6, the highest
    // index is bone 9 of vertex 0.
    EXPECT_EQ(mesh.GetMaxBoneIndex(), 9);
    EXPECT_FLOAT_EQ(static_cast<const BoneInfluence2*>(mesh.GetSkinInfluence(2))[0].weight[0], 0.625f);

    Mesh& bare = NewMeshWithVertices(3);
    EXPECT_EQ(bare.GetSkinInfluence(2), nullptr);
    EXPECT_EQ(bare.GetMaxBoneIndex(), 0);
}

TEST_F(MeshSkinTests, BoneWeightsOfTheWrongCountAreRefusedAndRemovingThemRejoinsTheStreams)
{
    Mesh& mesh = NewMeshWithVertices(3);
    const Vector2f uv[3] = {{0, 0}, {1, 0}, {0, 1}};
    mesh.SetUv(0, uv, 3);
    BoneInfluence weights[3] = {{{1, 0, 0, 0}, {0, 0, 0, 0}}, {{1, 0, 0, 0}, {1, 0, 0, 0}}, {{1, 0, 0, 0}, {2, 0, 0, 0}}};
    {
        LogCapture log;
        // Two weights for three vertices. The call fails as a whole and the mesh stays unskinned.
        EXPECT_FALSE(mesh.SetBoneWeights(weights, 2));
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the Mesh.vertices array."});
        EXPECT_TRUE(mesh.GetSkin().empty());
    }
    ASSERT_TRUE(mesh.SetBoneWeights(weights, 3));
    // Skinning moves the uv set into stream 1, apart from the positions. Null with a count of 0
    // removes the skin and brings both back into stream 0.
    EXPECT_EQ(mesh.GetVertexData().GetStream(1).channelMask, 1u << kShaderChannelTexCoord0);
    ASSERT_TRUE(mesh.SetBoneWeights(nullptr, 0));
    EXPECT_TRUE(mesh.GetSkin().empty());
    EXPECT_EQ(mesh.GetVertexData().GetStream(0).channelMask, (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0));
    EXPECT_EQ(mesh.GetVertexData().GetStream(1).channelMask, 0u);
    Vector2f back[3];
    mesh.ExtractUvArray(0, back);
    // The uv values must survive both changes of layout.
    EXPECT_EQ(back[1].x, 1.0f);
}

TEST_F(MeshSkinTests, TrianglesOfEveryTopologyAndPrimitiveCounts)
{
    Mesh& mesh = NewMeshWithVertices(8, false);
    mesh.SetSubMeshCount(4);
    const uint32_t triangles[6] = {0, 1, 2, 3, 4, 5};
    const uint32_t quad[4] = {4, 5, 6, 7};
    const uint32_t lines[4] = {0, 1, 2, 3};
    // The repeated 3 at the end forms a triangle without area, which the triangle list omits but
    // the primitive count includes.
    const uint32_t strip[5] = {0, 1, 2, 3, 3};
    mesh.SetIndices(triangles, 6, 0, kPrimitiveTriangles);
    mesh.SetIndices(quad, 4, 1, kPrimitiveQuads);
    mesh.SetIndices(lines, 4, 2, kPrimitiveLines);
    mesh.SetIndices(strip, 5, 3, kPrimitiveTriangleStripDeprecated);

    dynamic_array<uint32_t> out(kMemTempAlloc);
    LogCapture log;
    mesh.GetTriangles(out);
    // The line sub-mesh is reported and skipped; the triangles of the other three are still
    // collected.
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Failed getting triangles. Submesh topology is lines or points."});
    // Triangles, the quad's two, then the strip's (0, 1, 2) and (2, 1, 3); (2, 3, 3) is degenerate.
    EXPECT_EQ(AsVector(out), (std::vector<uint32_t>{0, 1, 2, 3, 4, 5, 4, 5, 6, 4, 6, 7, 0, 1, 2, 2, 1, 3}));

    mesh.GetIndices(out, 1);
    EXPECT_EQ(AsVector(out), (std::vector<uint32_t>{4, 5, 6, 7}));
    log.Clear();
    mesh.GetIndices(out, 4);
    mesh.AppendTriangles(out, -1);
    EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Failed getting indices. Submesh index is out of bounds.",
                                                        "Failed getting triangles. Submesh index is out of bounds."}));
    // The failed GetIndices must also empty the array, which still held the quad's four indices,
    // and AppendTriangles must add nothing.
    EXPECT_TRUE(out.empty());

    // 2 + 2 + 2 + 3.
    EXPECT_EQ(mesh.GetPrimitiveCount(), 9);
    const uint32_t eightQuads[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    mesh.SetIndices(eightQuads, 8, 1, kPrimitiveQuads);
    // Each quad counts as two triangles, so two quads give 2 + 4 + 2 + 3.
    EXPECT_EQ(mesh.GetPrimitiveCount(), 11);
    // Empty strips and line strips count nothing, not −2 and −1.
    mesh.SetIndices(nullptr, 0, 3, kPrimitiveTriangleStripDeprecated);
    mesh.SetIndices(nullptr, 0, 2, kPrimitiveLineStrip);
    EXPECT_EQ(mesh.GetPrimitiveCount(), 6);
}

TEST_F(MeshSkinTests, ColoursConvertToFloats)
{
    Mesh& mesh = NewMeshWithVertices(2);
    const ColorRGBA32 colors[2] = {ColorRGBA32(128, 0, 255, 1), ColorRGBA32(1, 2, 3, 4)};
    mesh.SetColors(colors, 2);
    ColorRGBAf converted[2];
    mesh.ExtractColorArrayConverting(converted);
    EXPECT_FLOAT_EQ(converted[0].r, 128.0f / 255.0f);
    EXPECT_EQ(converted[0].b, 1.0f);
    ColorRGBA32 raw[2];
    mesh.ExtractColorArray(raw);
    EXPECT_EQ(raw[1].a, 4);
    Vector3f positions[2];
    // Adding the colour channel changes the vertex layout, and the positions must come through it.
    mesh.ExtractVertexArray(positions);
    EXPECT_EQ(positions[1].x, 1.0f);
}

TEST_F(MeshSkinTests, RecalculatedNormalsWeighFacesByArea)
{
    Mesh& mesh = NewMesh();
    // A large triangle in the xy plane and a small one tilted up from its edge, both sharing
    // vertex 0; vertex 5 is used by nothing.
    const Vector3f positions[6] = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {0, -0.1f, 0.1f}, {-0.1f, 0, 0}, {9, 9, 9}};
    mesh.SetVertices(positions, 6);
    // The cross products are (0, 0, 16) for the large face and (0, 0.01, 0.01) for the small one.
    // Added unscaled, they leave vertex 0 almost upright; with equal weights its z would be about
    // 0.92 and fail the 0.99 check.
    const uint32_t indices[6] = {0, 1, 2, 0, 4, 3};
    mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles);
    std::vector<MeshMessage>& messages = MeshMessages();
    ListNode<Object> node;
    NewUser(mesh, node);
    // Emptied just before the call, so the one message counted is the one RecalculateNormals sends
    // to the mesh's users.
    messages.clear();
    mesh.RecalculateNormals();
    EXPECT_EQ(messages.size(), 1u);
    ASSERT_TRUE(mesh.GetVertexData().HasChannel(kShaderChannelNormal));
    StrideIterator<Vector3f> normals = mesh.GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelNormal);
    EXPECT_EQ(normals[1], Vector3f(0, 0, 1));
    EXPECT_EQ(normals[2], Vector3f(0, 0, 1));
    // Vertex 0 leans only slightly towards the small face.
    EXPECT_GT(normals[0].z, 0.99f);
    EXPECT_LT(normals[0].z, 1.0f);
    EXPECT_NEAR(std::sqrt(normals[0].x * normals[0].x + normals[0].y * normals[0].y + normals[0].z * normals[0].z), 1.0f, 1e-6f);
    // With no face to add to it, the sum stays zero and must not be divided by its own length.
    EXPECT_EQ(normals[5], Vector3f(0, 0, 0));
}
