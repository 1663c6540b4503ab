/*
 * Checks the merging of equal vertices in a mesh: positions are compacted, indices are rewritten
 * to the surviving vertices, and a remap table links old to new. Bone influences, where given,
 * must match as well for two vertices to merge. The arrays are changed in place, and the result
 * tells whether anything was merged.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Misc/VertexWelding.h"

namespace
{
template<class T>
dynamic_array<T> Array(const std::vector<T>& values)
{
    dynamic_array<T> out(kMemTempAlloc);
    out.assign(values.data(), values.data() + values.size());
    return out;
}

template<class T>
std::vector<T> Vec(const dynamic_array<T>& values)
{
    return std::vector<T>(values.begin(), values.end());
}

BoneInfluence Influence(float w0, int b2)
{
    // The first two weights add up to 1 and the last two are zero. Changing b2 therefore alters a
    // bone index that has no weight, and the cases below expect even that to prevent a weld.
    BoneInfluence influence = {{w0, 1.0f - w0, 0, 0}, {3, 4, b2, 0}};
    return influence;
}
} // namespace

TEST(VertexWelding, EqualPositionsMergeAndIndicesFollow)
{
    auto vertices = Array<Vector3f>({{1, 2, 3}, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    auto indices = Array<uint16_t>({0, 1, 2, 1, 3, 2});
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    ASSERT_TRUE(WeldVertexArray(vertices, indices, remap));
    // remap[old] is the new index. Vertices 0 and 1 share 0, so the later ones move down by one
    // and the indices 0, 1, 2, 1, 3, 2 become 0, 0, 1, 0, 2, 1.
    EXPECT_EQ(Vec(remap), (std::vector<uint16_t>{0, 0, 1, 2}));
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_EQ(vertices[1], Vector3f(4, 5, 6));
    EXPECT_EQ(vertices[2], Vector3f(7, 8, 9));
    EXPECT_EQ(Vec(indices), (std::vector<uint16_t>{0, 0, 1, 0, 2, 1}));

    // Nothing to merge: false, and the arrays keep what they held.
    auto distinct = Array<Vector3f>({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    auto untouched = Array<uint16_t>({2, 1, 0});
    EXPECT_FALSE(WeldVertexArray(distinct, untouched, remap));
    EXPECT_EQ(distinct.size(), 3u);
    EXPECT_EQ(Vec(untouched), (std::vector<uint16_t>{2, 1, 0}));
    auto none = Array<Vector3f>({});
    EXPECT_FALSE(WeldVertexArray(none, untouched, remap));
}

TEST(VertexWelding, SignedZerosWeld)
{
    // Enough vertices for a table of many buckets.
    std::vector<Vector3f> positions;
    // x runs from 1 to 64, so none of these equals another or one of the four vertices added
    // below, whose x is zero.
    for (int i = 0; i < 64; ++i)
        positions.push_back(Vector3f(float(i + 1), 0.0f, float(i)));
    positions.push_back(Vector3f(-0.0f, 0.0f, 5.0f));
    positions.push_back(Vector3f(0.0f, -0.0f, 5.0f));
    positions.push_back(Vector3f(0.0f, 0.0f, -0.0f));
    positions.push_back(Vector3f(-0.0f, -0.0f, 0.0f));
    auto vertices = Array(positions);
    auto indices = Array<uint16_t>({64, 65, 66, 67});
    dynamic_array<uint16_t> remap(kMemTempAlloc);
    ASSERT_TRUE(WeldVertexArray(vertices, indices, remap));
    // The 64 distinct vertices plus one for each pair. -0.0f equals 0.0f but has different bits,
    // so a hash over the raw bytes could put the two halves of a pair into different buckets.
    EXPECT_EQ(vertices.size(), 66u);
    EXPECT_EQ(Vec(indices), (std::vector<uint16_t>{64, 64, 65, 65}));
}

TEST(VertexWelding, InfluencesMustMatchToWeld)
{
    struct Case
    {
        BoneInfluence second;
        bool welds;
    };
    const Case cases[] = {
        {Influence(0.5f, 7), true},
        {Influence(0.5000001f, 7), true},
        {Influence(0.50001f, 7), false}, // ten times the tolerance of a millionth
        {Influence(0.5f, 8), false},
        {Influence(0.51f, 7), false},
    };
    for (const Case& c : cases)
    {
        auto vertices = Array<Vector3f>({{1, 1, 1}, {1, 1, 1}});
        auto influences = Array<BoneInfluence>({Influence(0.5f, 7), c.second});
        auto indices = Array<uint16_t>({0, 1});
        dynamic_array<uint16_t> remap(kMemTempAlloc);
        EXPECT_EQ(WeldVertexArray(vertices, influences, indices, remap), c.welds) << c.second.weight[0];
        EXPECT_EQ(vertices.size(), c.welds ? 1u : 2u);
        // Positions and influences must shrink together, or the influences would belong to the
        // wrong vertices.
        EXPECT_EQ(influences.size(), vertices.size());
        EXPECT_EQ(indices[1], c.welds ? 0 : 1);
    }
}
