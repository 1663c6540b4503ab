// Blend trees built by hand: the weight functions of the four node kinds at the points that matter,
// the listing of weighted leaves with their flags and the tree's duration, the largest blend count,
// and the cases a damaged or degenerate tree brings (equal thresholds, collinear sides, no weight at
// all, a missing parameter, an unknown kind, too small an output).
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <list>
#include <memory>
#include <tuple>
#include <vector>

#include "Runtime/kinetra/CRC32.h"
#include "Runtime/kinetra/animation/AnimationSet.h"
#include "Runtime/kinetra/animation/BlendTree.h"
#include "Runtime/kinetra/animation/ClipMuscle.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Tests/Runtime/kinetra/KinetraTestSupport.h"

using namespace kinetra::animation;

namespace
{
// Records and arrays of one tree, kept where the offset pointers reach them.
class TreeFixture
{
public:
    explicit TreeFixture(uint32_t nodeCount) : m_Nodes(new BlendTreeNodeConstant[nodeCount])
    {
        tree.m_NodeCount = nodeCount;
        tree.m_NodeArray = nodeCount > 0 ? m_Nodes.get() : nullptr;
    }

    BlendTreeNodeConstant& Node(uint32_t index) { return m_Nodes[index]; }

    void Interior(uint32_t index, uint32_t type, std::vector<uint32_t> children, const char* x = "X", const char* y = "Y")
    {
        BlendTreeNodeConstant& node = Node(index);
        node.m_BlendType = type;
        node.m_BlendEventID = kinetra::CRC32(x);
        node.m_BlendEventYID = kinetra::CRC32(y);
        node.m_ChildCount = uint32_t(children.size());
        node.m_ChildIndices = Keep(std::move(children));
    }
    void Leaf(uint32_t index, uint32_t clipID, float duration = 1.0f, float cycleOffset = 0.0f, bool mirror = false)
    {
        BlendTreeNodeConstant& node = Node(index);
        node.m_ClipID = clipID;
        node.m_Duration = duration;
        node.m_CycleOffset = cycleOffset;
        node.m_Mirror = mirror;
    }
    void Thresholds(uint32_t index, std::vector<float> thresholds)
    {
        m_Data1d.emplace_back();
        m_Data1d.back().m_ChildThresholdCount = uint32_t(thresholds.size());
        m_Data1d.back().m_ChildThresholdArray = Keep(std::move(thresholds));
        Node(index).m_Blend1dData = &m_Data1d.back();
    }
    // Positions and, for the freeform kinds, magnitudes, pair vectors and scales at i + j·n, and
    // per child its neighbours.
    Blend2dDataConstant& Positions(uint32_t index, std::vector<Vector2f> positions)
    {
        m_Data2d.emplace_back();
        Blend2dDataConstant& data = m_Data2d.back();
        data.m_ChildPositionCount = uint32_t(positions.size());
        data.m_ChildPositionArray = Keep(std::move(positions));
        Node(index).m_Blend2dData = &data;
        return data;
    }
    void PairData(Blend2dDataConstant& data, std::vector<float> magnitudes, std::vector<Vector2f> pairVectors, std::vector<float> pairScales,
                  std::vector<std::vector<uint32_t> > neighbours)
    {
        data.m_ChildMagnitudeCount = uint32_t(magnitudes.size());
        data.m_ChildMagnitudeArray = Keep(std::move(magnitudes));
        data.m_ChildPairVectorCount = uint32_t(pairVectors.size());
        data.m_ChildPairVectorArray = Keep(std::move(pairVectors));
        data.m_ChildPairAvgMagInvCount = uint32_t(pairScales.size());
        data.m_ChildPairAvgMagInvArray = Keep(std::move(pairScales));
        std::unique_ptr<MotionNeighborList[]> lists(new MotionNeighborList[neighbours.size()]);
        for (size_t i = 0; i < neighbours.size(); ++i)
        {
            lists[i].m_Count = uint32_t(neighbours[i].size());
            lists[i].m_NeighborArray = Keep(std::move(neighbours[i]));
        }
        data.m_ChildNeighborListCount = uint32_t(neighbours.size());
        data.m_ChildNeighborListArray = lists.get();
        m_Lists.push_back(std::move(lists));
    }

    BlendTreeConstant tree;

private:
    template<class T>
    T* Keep(std::vector<T> values)
    {
        auto& kept = std::get<std::list<std::vector<T> > >(m_Arrays);
        kept.push_back(std::move(values));
        return kept.back().empty() ? nullptr : kept.back().data();
    }

    std::unique_ptr<BlendTreeNodeConstant[]> m_Nodes;
    std::deque<Blend1dDataConstant> m_Data1d;
    std::deque<Blend2dDataConstant> m_Data2d;
    std::vector<std::unique_ptr<MotionNeighborList[]> > m_Lists;
    std::tuple<std::list<std::vector<uint32_t> >, std::list<std::vector<float> >, std::list<std::vector<Vector2f> > > m_Arrays;
};

// Float parameters "X" and "Y", the clips of an animation set, and the evaluation records.
class BlendTreeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Constant = kinetra::CreateValueArrayConstant(kinetra::kValueFloat, 2, m_Allocator);
        m_Constant->m_ValueArray[0].m_ID = kinetra::CRC32("X");
        m_Constant->m_ValueArray[1].m_ID = kinetra::CRC32("Y");
        m_Values = kinetra::CreateValueArray(m_Constant, m_Allocator);
        m_Input.m_ValuesConstant = m_Constant;
        m_Input.m_Values = m_Values;
        // Clips 0 to 2 last 1, 2 and 4 seconds.
        for (int i = 0; i < 3; ++i)
        {
            m_ClipConstants[i].m_StartTime = 1.0f;
            m_ClipConstants[i].m_StopTime = 1.0f + float(1 << i);
            m_Clips[i].m_MuscleConstant = &m_ClipConstants[i];
        }
        m_Set.m_ClipRecordCount = 3;
        m_Set.m_ClipRecords = m_Clips;
    }
    void TearDown() override
    {
        kinetra::DestroyValueArray(m_Values, m_Allocator);
        kinetra::DestroyValueArrayConstant(m_Constant, m_Allocator);
        EXPECT_EQ(0u, m_Allocator.LiveCount());
    }

    void Set(float x, float y = 0.0f)
    {
        m_Values->m_FloatValues[0] = x;
        m_Values->m_FloatValues[1] = y;
    }

    // The entries up to the first −1, and the duration.
    std::vector<BlendEntry> Evaluate(TreeFixture& fixture, uint32_t capacity = 4, uint32_t clipOffset = 0)
    {
        BlendTreeOutput* output = CreateBlendTreeOutput(capacity, m_Allocator);
        BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(fixture.tree.m_NodeCount, m_Allocator);
        for (uint32_t i = 0; i < capacity; ++i)
            output->m_Blends[i].m_ClipID = 55;
        EvaluateBlendTree(fixture.tree, m_Input, *output, *workspace, m_Set, clipOffset);
        std::vector<BlendEntry> entries;
        bool ended = false;
        for (uint32_t i = 0; i < capacity; ++i)
        {
            if (output->m_Blends[i].m_ClipID == -1)
                ended = true;
            else if (ended)
                ADD_FAILURE() << "a valid entry after the end";
            else
                entries.push_back(output->m_Blends[i]);
        }
        m_Duration = output->m_TotalDuration;
        DestroyBlendTreeWorkspace(workspace, m_Allocator);
        DestroyBlendTreeOutput(output, m_Allocator);
        return entries;
    }

    std::vector<float> Weights(TreeFixture& fixture, float x, float y = 0.0f)
    {
        BlendTreeWorkspace* workspace = CreateBlendTreeWorkspace(8, m_Allocator);
        const BlendTreeNodeConstant& root = fixture.Node(0);
        std::vector<float> weights(root.m_ChildCount, -1.0f);
        GetWeights(root, *workspace, weights.data(), x, y);
        DestroyBlendTreeWorkspace(workspace, m_Allocator);
        return weights;
    }

    CountingAllocator m_Allocator;
    kinetra::ValueArrayConstant* m_Constant = nullptr;
    kinetra::ValueArray* m_Values = nullptr;
    BlendTreeInput m_Input;
    ClipMuscleConstant m_ClipConstants[3];
    AnimationSetClip m_Clips[3];
    AnimationSet m_Set;
    float m_Duration = 0.0f;
};

::testing::AssertionResult WeightsNear(const std::vector<float>& expected, const std::vector<float>& actual)
{
    bool same = expected.size() == actual.size();
    for (size_t i = 0; same && i < expected.size(); ++i)
        same = std::fabs(expected[i] - actual[i]) <= 1e-6f;
    if (same)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure() << "got";
    for (float w : actual)
        failure << " " << w;
    return failure;
}

// A 1D root over leaves with the given thresholds, clips 0, 1, 2 … in order.
void OneDimensional(TreeFixture& fixture, std::vector<float> thresholds)
{
    std::vector<uint32_t> children;
    for (uint32_t i = 0; i < thresholds.size(); ++i)
    {
        children.push_back(i + 1);
        fixture.Leaf(i + 1, 100 + i);
    }
    fixture.Interior(0, kBlend1D, children);
    fixture.Thresholds(0, std::move(thresholds));
}
} // namespace

TEST_F(BlendTreeTest, OneDimensionalWeights)
{
    struct Row
    {
        std::vector<float> thresholds;
        float x;
        std::vector<float> weights;
    };
    const Row rows[] = {
        {{0, 1, 2}, 0.5f, {0.5f, 0.5f, 0}},
        {{0, 1, 2}, -3.0f, {1, 0, 0}},
        {{0, 1, 2}, 5.0f, {0, 0, 1}},
        // Equal neighbouring thresholds: no 0/0, the weights still sum to 1.
        {{0, 1, 1, 2}, 1.0f, {0, 0, 1, 0}},
        {{0, 1, 1, 2}, 0.5f, {0.5f, 0.5f, 0, 0}},
        {{0, 1, 1, 2}, 1.5f, {0, 0, 0.5f, 0.5f}},
    };
    for (const Row& row : rows)
    {
        TreeFixture fixture(uint32_t(row.thresholds.size()) + 1);
        OneDimensional(fixture, row.thresholds);
        EXPECT_TRUE(WeightsNear(row.weights, Weights(fixture, row.x))) << "x = " << row.x;
    }
}

TEST_F(BlendTreeTest, SimpleDirectionalWeights)
{
    struct Row
    {
        const char* name;
        std::vector<Vector2f> positions;
        Vector2f blend;
        std::vector<float> weights;
    };
    const Row rows[] = {
        {"one child", {Vector2f(3, 1)}, Vector2f(-2, 5), {1}},
        {"between two sides", {Vector2f(1, 0), Vector2f(0, 1), Vector2f(0, 0)}, Vector2f(0.5f, 0.5f), {0.5f, 0.5f, 0}},
        {"inside towards the centre", {Vector2f(1, 0), Vector2f(0, 1), Vector2f(0, 0)}, Vector2f(0.25f, 0.25f), {0.25f, 0.25f, 0.5f}},
        {"beyond the sides", {Vector2f(1, 0), Vector2f(0, 1), Vector2f(0, 0)}, Vector2f(2, 2), {0.5f, 0.5f, 0}},
        {"origin, centre child", {Vector2f(1, 0), Vector2f(0, 0), Vector2f(0, 1)}, Vector2f(0, 0), {0, 1, 0}},
        {"origin, no centre child", {Vector2f(1, 0), Vector2f(0, 1), Vector2f(-1, 0)}, Vector2f(0, 0), {1 / 3.0f, 1 / 3.0f, 1 / 3.0f}},
        {"two children at the origin", {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 0)}, Vector2f(1, 1), {0, 0, 0}},
        {"all on one side, centre child", {Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 0)}, Vector2f(-1, -0.5f), {0, 0, 1}},
        {"all on one side, no centre", {Vector2f(1, 0), Vector2f(1, 1)}, Vector2f(-1, -0.5f), {0.5f, 0.5f}},
        // Sides on one line through the origin bound nothing: as if one were missing.
        {"collinear sides, centre child", {Vector2f(1, 0), Vector2f(-1, 0), Vector2f(0, 0)}, Vector2f(0, 1), {0, 0, 1}},
        {"collinear sides, no centre", {Vector2f(1, 0), Vector2f(-1, 0)}, Vector2f(0, 1), {0.5f, 0.5f}},
    };
    for (const Row& row : rows)
    {
        TreeFixture fixture(uint32_t(row.positions.size()) + 1);
        std::vector<uint32_t> children;
        for (uint32_t i = 0; i < row.positions.size(); ++i)
            children.push_back(i + 1);
        fixture.Interior(0, kBlendSimpleDirectional2D, children);
        fixture.Positions(0, row.positions);
        EXPECT_TRUE(WeightsNear(row.weights, Weights(fixture, row.blend.x, row.blend.y))) << row.name;
    }
}

TEST_F(BlendTreeTest, FreeformWeights)
{
    // Cartesian: a unit square with the pair data of its gradient bands (pair vector p[j] − p[i],
    // scale 1/|v|²), every other child a neighbour.
    const std::vector<Vector2f> square = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
    std::vector<Vector2f> pairVectors(16);
    std::vector<float> pairScales(16, 0.0f);
    std::vector<std::vector<uint32_t> > neighbours(4);
    for (uint32_t i = 0; i < 4; ++i)
        for (uint32_t j = 0; j < 4; ++j)
        {
            if (i == j)
                continue;
            const Vector2f v(square[j].x - square[i].x, square[j].y - square[i].y);
            pairVectors[i + j * 4] = v;
            pairScales[i + j * 4] = 1.0f / (v.x * v.x + v.y * v.y);
            neighbours[i].push_back(j);
        }
    struct Row
    {
        Vector2f blend;
        std::vector<float> weights;
    };
    const Row rows[] = {
        {Vector2f(1, 0), {0, 1, 0, 0}},
        {Vector2f(0.5f, 0.5f), {0.25f, 0.25f, 0.25f, 0.25f}},
        {Vector2f(0.5f, 0), {0.5f, 0.5f, 0, 0}},
    };
    for (const Row& row : rows)
    {
        TreeFixture fixture(5);
        fixture.Interior(0, kBlendFreeformCartesian2D, {1, 2, 3, 4});
        fixture.PairData(fixture.Positions(0, square), {0, 1, 1, 1.41421356f}, pairVectors, pairScales, neighbours);
        EXPECT_TRUE(WeightsNear(row.weights, Weights(fixture, row.blend.x, row.blend.y))) << row.blend.x << ", " << row.blend.y;
    }

    // Bounds that all reach 0: equal shares instead of 0/0, for both freeform kinds.
    TreeFixture cartesian(3);
    cartesian.Interior(0, kBlendFreeformCartesian2D, {1, 2});
    cartesian.PairData(cartesian.Positions(0, {Vector2f(0, 0), Vector2f(1, 0)}), {0, 1}, {Vector2f(0, 0), Vector2f(-1, 0), Vector2f(1, 0), Vector2f(0, 0)},
                       {0, 4, 4, 0}, {{1}, {0}});
    EXPECT_TRUE(WeightsNear({0.5f, 0.5f}, Weights(cartesian, 0.5f, 0)));

    TreeFixture directional(3);
    directional.Interior(0, kBlendFreeformDirectional2D, {1, 2});
    directional.PairData(directional.Positions(0, {Vector2f(1, 0), Vector2f(-1, 0)}), {1, 1},
                         {Vector2f(0, 1), Vector2f(0, 1), Vector2f(0, 1), Vector2f(0, 1)}, {1, 1, 1, 1}, {{1}, {0}});
    EXPECT_TRUE(WeightsNear({0.5f, 0.5f}, Weights(directional, 2, 0)));
}

TEST_F(BlendTreeTest, FreeformDirectionalWeightsFollowTheSignedAngle)
{
    // Children along +x, +y and −y, each of length 1; the pair vectors are (signed angle from p[i] to
    // p[j], |p[j]| − |p[i]|), so only the angular term bounds. Child 0 is bounded by both others,
    // they by child 0. With the blend point at angle θ from +x and |P| = 1 the sample angles are θ,
    // θ − π/2 and θ + π/2 (wrapped into [−π, π]); a child starts from 1 − |angle|/π and the bound
    // against j is 1 − angle_i / v_ij.x.
    const float halfPi = 1.57079633f;
    const std::vector<Vector2f> pairVectors = {Vector2f(0, 0),       Vector2f(-halfPi, 0), Vector2f(halfPi, 0),
                                               Vector2f(halfPi, 0),  Vector2f(0, 0),       Vector2f(2 * halfPi, 0),
                                               Vector2f(-halfPi, 0), Vector2f(2 * halfPi, 0), Vector2f(0, 0)};
    struct Row
    {
        const char* name;
        Vector2f blend;
        std::vector<float> weights;
    };
    const Row rows[] = {
        // θ = π/8: child 0 min(7/8, 1 − 1/4) = 3/4; child 1 at −3π/8: min(5/8, 1 − 3/4) = 1/4; child 2
        // at 5π/8: 1 − 5/4 < 0. Without the sign child 1's bound would be 1 + 3/4 and leave it 5/8.
        {"pi/8", Vector2f(0.92387953f, 0.38268343f), {0.75f, 0.25f, 0}},
        // The mirror image below the x axis.
        {"-pi/8", Vector2f(0.92387953f, -0.38268343f), {0.75f, 0, 0.25f}},
        // θ = 3π/8: child 0 min(5/8, 1 − 3/4) = 1/4; child 1 at −π/8: min(7/8, 1 − 1/4) = 3/4.
        {"3pi/8", Vector2f(0.38268343f, 0.92387953f), {0.25f, 0.75f, 0}},
        // At the origin every angle is 0 and each bound 1 − v.x/v.x = 0: equal shares.
        {"origin", Vector2f(0, 0), {1 / 3.0f, 1 / 3.0f, 1 / 3.0f}},
    };
    for (const Row& row : rows)
    {
        TreeFixture fixture(4);
        fixture.Interior(0, kBlendFreeformDirectional2D, {1, 2, 3});
        fixture.PairData(fixture.Positions(0, {Vector2f(1, 0), Vector2f(0, 1), Vector2f(0, -1)}), {1, 1, 1}, pairVectors,
                         std::vector<float>(9, 1.0f), {{1, 2}, {0}, {0}});
        EXPECT_TRUE(WeightsNear(row.weights, Weights(fixture, row.blend.x, row.blend.y))) << row.name;
    }
}

TEST_F(BlendTreeTest, LeavesListedWithFlagsAndDuration)
{
    TreeFixture fixture(3);
    fixture.Interior(0, kBlend1D, {1, 2});
    fixture.Thresholds(0, {0, 1});
    fixture.Leaf(1, 10, -1.0f, 0.25f, true);
    fixture.Leaf(2, 11, 1.0f);

    // A negative duration plays backwards and counts by its length.
    Set(0.25f);
    std::vector<BlendEntry> entries = Evaluate(fixture);
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ(10, entries[0].m_ClipID);
    EXPECT_EQ(0.75f, entries[0].m_Weight);
    EXPECT_TRUE(entries[0].m_Reverse);
    EXPECT_TRUE(entries[0].m_Mirror);
    EXPECT_EQ(0.25f, entries[0].m_CycleOffset);
    EXPECT_EQ(11, entries[1].m_ClipID);
    EXPECT_FALSE(entries[1].m_Reverse);
    EXPECT_FLOAT_EQ(1.0f * 0.75f + 2.0f * 0.25f, m_Duration);

    // A leaf without weight lists nothing but still takes its clip: the second leaf plays clip
    // offset + 1.
    Set(1.0f);
    entries = Evaluate(fixture, 4, 1);
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(11, entries[0].m_ClipID);
    EXPECT_EQ(4.0f, m_Duration);

    // An output too small for every weighted leaf keeps what fits.
    Set(0.5f);
    entries = Evaluate(fixture, 1);
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ(10, entries[0].m_ClipID);
}

TEST_F(BlendTreeTest, NothingPlayingLastsOneSecond)
{
    TreeFixture empty(0);
    EXPECT_TRUE(Evaluate(empty).empty());
    EXPECT_EQ(1.0f, m_Duration);

    // Two children at the origin weigh nothing.
    TreeFixture silent(4);
    silent.Interior(0, kBlendSimpleDirectional2D, {1, 2, 3});
    silent.Positions(0, {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 0)});
    for (uint32_t i = 1; i <= 3; ++i)
        silent.Leaf(i, i);
    Set(1, 1);
    EXPECT_TRUE(Evaluate(silent).empty());
    EXPECT_EQ(1.0f, m_Duration);
}

TEST_F(BlendTreeTest, MissingParameterOrUnknownKindSharesEqually)
{
    for (int variant = 0; variant < 3; ++variant)
    {
        TreeFixture fixture(4);
        OneDimensional(fixture, {0, 1, 2});
        if (variant == 0)
            fixture.Node(0).m_BlendEventID = kinetra::CRC32("Missing");
        else if (variant == 1)
            fixture.Node(0).m_BlendType = 7;
        else
        {
            fixture.Node(0).m_BlendType = kBlendSimpleDirectional2D;
            fixture.Node(0).m_BlendEventYID = kinetra::CRC32("Missing");
        }
        Set(0.0f);
        const std::vector<BlendEntry> entries = Evaluate(fixture);
        ASSERT_EQ(3u, entries.size()) << variant;
        for (const BlendEntry& entry : entries)
            EXPECT_FLOAT_EQ(1.0f / 3.0f, entry.m_Weight) << variant;
    }
}

TEST_F(BlendTreeTest, MaxBlendCount)
{
    TreeFixture oneD(4);
    OneDimensional(oneD, {0, 1, 2});
    EXPECT_EQ(2u, GetMaxBlendCount(oneD.tree));

    TreeFixture twoD(4);
    OneDimensional(twoD, {0, 1, 2});
    twoD.Node(0).m_BlendType = kBlendFreeformCartesian2D;
    EXPECT_EQ(3u, GetMaxBlendCount(twoD.tree));

    // A 1D node over two 2D subtrees of two leaves each blends both subtrees at once.
    TreeFixture nested(7);
    nested.Interior(0, kBlend1D, {1, 4});
    nested.Interior(1, kBlendSimpleDirectional2D, {2, 3});
    nested.Interior(4, kBlendSimpleDirectional2D, {5, 6});
    for (uint32_t leaf : {2u, 3u, 5u, 6u})
        nested.Leaf(leaf, leaf);
    EXPECT_EQ(4u, GetMaxBlendCount(nested.tree));

    TreeFixture single(1);
    single.Leaf(0, 3);
    EXPECT_EQ(1u, GetMaxBlendCount(single.tree));

    TreeFixture empty(0);
    EXPECT_EQ(0u, GetMaxBlendCount(empty.tree));
}

// A tree read from a file can be one chain of interior nodes as long as its node count; the count
// is walked without a call per level, so even a million levels give the one leaf at the bottom.
TEST_F(BlendTreeTest, MaxBlendCountOfADeepChain)
{
    const uint32_t count = 1000000;
    TreeFixture chain(count);
    std::vector<uint32_t> next(count);
    for (uint32_t n = 0; n + 1 < count; ++n)
    {
        next[n] = n + 1;
        BlendTreeNodeConstant& node = chain.Node(n);
        node.m_BlendType = n % 2 == 0 ? kBlend1D : kBlendSimpleDirectional2D;
        node.m_ChildCount = 1;
        node.m_ChildIndices = &next[n];
    }
    chain.Leaf(count - 1, 7);
    EXPECT_EQ(1u, GetMaxBlendCount(chain.tree));
}
