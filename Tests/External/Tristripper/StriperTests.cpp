#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "External/Tristripper/QuarnAdjacency.h"
#include "External/Tristripper/QuarnCustomArray.h"
#include "External/Tristripper/QuarnRevisitedRadix.h"
#include "External/Tristripper/Striper.h"

namespace
{
// The single strip of the triangles, or nothing when the striper refuses them.
std::vector<uint32_t> Strip(const std::vector<uint32_t>& indices, bool* initialised = nullptr)
{
    STRIPERCREATE create;
    create.DFaces = indices.data();
    create.NbFaces = uint32_t(indices.size() / 3);
    Striper striper;
    const bool ok = striper.Init(create);
    if (initialised)
        *initialised = ok;
    STRIPERRESULT result;
    if (!ok || !striper.Compute(result))
        return {};
    EXPECT_EQ(result.NbStrips, 1u);
    return std::vector<uint32_t>(result.StripRuns, result.StripRuns + result.StripLengths[0]);
}

std::vector<uint32_t> Sorted(const std::vector<uint32_t>& keys, bool signedKeys)
{
    RadixSorter sorter;
    const uint32_t* ranks = sorter.Sort(keys.data(), uint32_t(keys.size()), signedKeys).GetRanks();
    std::vector<uint32_t> out;
    for (size_t i = 0; i < keys.size(); ++i)
        out.push_back(keys[ranks[i]]);
    return out;
}
} // namespace

TEST(Striper, SmallMeshesGiveTheirKnownStrips)
{
    EXPECT_EQ(Strip({0, 1, 2}), (std::vector<uint32_t>{2, 0, 1}));
    EXPECT_EQ(Strip({0, 1, 2, 2, 1, 3}), (std::vector<uint32_t>{3, 2, 1, 0}));
    // Two triangles sharing nothing: 2, 0, 1 and 5, 3, 4 joined by 1, 5 plus one repeat of 5 so
    // that the second keeps its facing at an even position.
    EXPECT_EQ(Strip({0, 1, 2, 3, 4, 5}), (std::vector<uint32_t>{2, 0, 1, 1, 5, 5, 5, 3, 4}));
}

TEST(Striper, AnEdgeOfThreeTrianglesFailsAndComputeNeedsInit)
{
    bool initialised = true;
    EXPECT_TRUE(Strip({0, 1, 2, 1, 0, 3, 0, 1, 4}, &initialised).empty());
    EXPECT_FALSE(initialised);
    Striper striper;
    STRIPERRESULT result;
    EXPECT_FALSE(striper.Compute(result));
    STRIPERCREATE none;
    EXPECT_FALSE(striper.Init(none));
}

TEST(Striper, AdjacencyLinksNeighboursByTheirMatchingEdge)
{
    const uint16_t faces[6] = {0, 1, 2, 2, 1, 3};
    Quarn::Adjacencies adjacency;
    ASSERT_TRUE(adjacency.Init(faces, nullptr, 2));
    // Triangle 0's edge 2 (1, 2) meets triangle 1's edge 0 (2, 1).
    EXPECT_EQ(adjacency.GetTriangle(0).ATri[2], Quarn::MakeLink(1, 0));
    EXPECT_EQ(adjacency.GetTriangle(1).ATri[0], Quarn::MakeLink(0, 2));
    EXPECT_EQ(adjacency.GetTriangle(0).ATri[0], Quarn::kNoLink);
    const Quarn::AdjTriangle& t = adjacency.GetTriangle(1);
    EXPECT_EQ(t.FindEdgeDirectional(1, 2, true), 0);
    EXPECT_EQ(t.FindEdgeDirectional(1, 2, false), Quarn::kNoEdge);
    EXPECT_EQ(t.OppositeVertex(3, 2), 1u);
    EXPECT_EQ(t.OppositeVertex(0, 2), Quarn::kNoLink);
}

TEST(Striper, RadixSortIsSignedOrUnsignedAndStableAcrossPasses)
{
    EXPECT_EQ(Sorted({3, uint32_t(-1), 2}, true), (std::vector<uint32_t>{uint32_t(-1), 2, 3}));
    EXPECT_EQ(Sorted({3, uint32_t(-1), 2}, false), (std::vector<uint32_t>{2, 3, 0xFFFFFFFFu}));
    EXPECT_EQ(Sorted({0x30000, 0x100, 0x20001, 0x100}, false), (std::vector<uint32_t>{0x100, 0x100, 0x20001, 0x30000}));

    // Sort by the minor key, then the major: ties of the major keep the minor order.
    const std::vector<uint32_t> minor = {2, 1, 0, 3};
    const std::vector<uint32_t> major = {1, 0, 1, 0};
    RadixSorter sorter;
    sorter.Sort(minor.data(), 4, false);
    const uint32_t* ranks = sorter.Sort(major.data(), 4, false).GetRanks();
    EXPECT_EQ((std::vector<uint32_t>(ranks, ranks + 4)), (std::vector<uint32_t>{1, 3, 2, 0}));
    // A shorter input starts afresh rather than from ranks that name keys it does not have.
    const uint32_t two[2] = {5, 4};
    ranks = sorter.Sort(two, 2, false).GetRanks();
    EXPECT_EQ((std::vector<uint32_t>(ranks, ranks + 2)), (std::vector<uint32_t>{1, 0}));
}

TEST(Striper, CustomArrayCollapsesItsBlocksInOrder)
{
    CustomArray store(8);
    for (uint32_t i = 0; i < 100; ++i)
        store.StoreU32(i * 3);
    ASSERT_EQ(store.GetSize(), 400u);
    const uint32_t* values = static_cast<const uint32_t*>(store.Collapse());
    for (uint32_t i = 0; i < 100; ++i)
        ASSERT_EQ(values[i], i * 3);
}
