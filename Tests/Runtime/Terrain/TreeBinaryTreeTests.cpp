// The tree partition: where built splits fall, when leaves stay whole, which side a tree on a plane
// takes, and how single additions grow leaves until a rebuild is needed.
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <vector>

#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeDatabase.h"

namespace
{
// Terrain of 1024 × 128 × 1024 at (16, 0, -32) (world positions of whole numbers survive the round
// trip through normalised units exactly); one prototype of bounds centre (0, 1, 0), extents (1, 2, 1).
const Vector3f kPosition(16, 0, -32);
const Vector3f kSize(1024, 128, 1024);

struct Trees
{
    Trees()
    {
        database.GetPrototypes().push_back(new TreeDatabase::Prototype());
        database.GetPrototypes()[0]->bounds = AABB(Vector3f(0, 1, 0), Vector3f(1, 2, 1));
    }
    // A tree at world x and z (y 0), unscaled.
    void Add(float x, float z)
    {
        TreeInstance tree;
        tree.position = Vector3f((x - kPosition.x) / kSize.x, 0, (z - kPosition.z) / kSize.z);
        tree.widthScale = tree.heightScale = 1;
        database.GetInstances().push_back(tree);
    }
    TreeDatabase database{nullptr};
};

int CountLeaves(const TreeBinaryTree& node)
{
    if (node.IsLeaf())
        return 1;
    return (node.negativeChild ? CountLeaves(*node.negativeChild) : 0) + (node.positiveChild ? CountLeaves(*node.positiveChild) : 0);
}
} // namespace

TEST(TreeBinaryTree, BuiltSplitsFallAtTheMiddleOfTheLongerSpread)
{
    const struct
    {
        const char* what;
        std::function<void(Trees&)> place;
        int leaves;
        Vector3f normal;  // of the root's plane, when split
        float distance;
        size_t negative, positive; // root children's tree counts
    } cases[] = {
        {"500 trees are one leaf", [](Trees& t) { for (int i = 0; i < 500; ++i) t.Add(float(2 * i), 0); }, 1, Vector3f(0, 0, 0), 0, 0, 0},
        {"501 along x split at the middle, the tree on the plane negative",
         [](Trees& t) { for (int i = 0; i <= 500; ++i) t.Add(float(2 * i), 0); }, 2, Vector3f(1, 0, 0), -500, 251, 250},
        {"1000 on one spot stay one leaf", [](Trees& t) { for (int i = 0; i < 1000; ++i) t.Add(300, 400); }, 1, Vector3f(0, 0, 0), 0, 0, 0},
        {"a 10 × 10 spread splits across z",
         [](Trees& t) { for (int i = 0; i < 501; ++i) t.Add(float(i % 2) * 10, i < 250 ? 0.0f : 10.0f); }, 2, Vector3f(0, 0, 1), -5, 250, 251},
        {"longer along z", [](Trees& t) { for (int i = 0; i < 501; ++i) t.Add(float(i % 3), float(i)); }, 2, Vector3f(0, 0, 1), -250, 251, 250},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Trees trees;
        c.place(trees);
        std::unique_ptr<TreeBinaryTree> root(TreeBinaryTreeBuilder::Build(trees.database, kPosition, kSize, 500));
        EXPECT_EQ(c.leaves, CountLeaves(*root));
        if (c.leaves == 1)
        {
            EXPECT_EQ(trees.database.GetInstances().size(), root->instances.size());
            continue;
        }
        ASSERT_TRUE(root->instances.empty());
        EXPECT_EQ(c.normal, root->plane.normal);
        EXPECT_FLOAT_EQ(c.distance, root->plane.distance);
        EXPECT_EQ(c.negative, root->negativeChild->instances.size());
        EXPECT_EQ(c.positive, root->positiveChild->instances.size());
        // Each side's trees are on their side of the plane, in their stored order.
        for (const TreeBinaryTree* child : {root->negativeChild, root->positiveChild})
        {
            for (size_t i = 0; i < child->instances.size(); ++i)
            {
                const TreeInstance& tree = trees.database.GetInstances()[size_t(child->instances[i])];
                const Vector3f w(tree.position.x * kSize.x + kPosition.x, 0, tree.position.z * kSize.z + kPosition.z);
                EXPECT_EQ(child == root->positiveChild, Dot(c.normal, w) + c.distance > 0);
                if (i > 0)
                {
                    EXPECT_LT(child->instances[i - 1], child->instances[i]);
                }
            }
        }
    }

    // Bounds: every tree with its prototype box, the root around both children.
    Trees trees;
    for (int i = 0; i <= 500; ++i)
        trees.Add(float(2 * i), 0);
    std::unique_ptr<TreeBinaryTree> root(TreeBinaryTreeBuilder::Build(trees.database, kPosition, kSize, 500));
    EXPECT_EQ(Vector3f(-1, -1, -1), root->bounds.GetMin());
    EXPECT_EQ(Vector3f(1001, 3, 1), root->bounds.GetMax());
    EXPECT_EQ(Vector3f(501, 3, 1), root->negativeChild->bounds.GetMax());
}

TEST(TreeBinaryTree, AddedTreesGrowTheirLeafUntilItHoldsTwiceTheLeafSize)
{
    // The first tree into an empty partition makes the root a leaf with its scaled bounds.
    Trees empty;
    std::unique_ptr<TreeBinaryTree> root(TreeBinaryTreeBuilder::Build(empty.database, kPosition, kSize, 500));
    EXPECT_FALSE(root->IsLeaf());
    EXPECT_EQ(nullptr, root->negativeChild);
    TreeInstance scaled;
    scaled.position = Vector3f(0.5f, 0.25f, 0.5f);
    scaled.widthScale = -2;
    scaled.heightScale = 3;
    empty.database.GetInstances().push_back(scaled);
    EXPECT_TRUE(TreeBinaryTreeBuilder::AddLastTree(*root, kPosition, kSize, 500));
    EXPECT_EQ(std::vector<int>{0}, root->instances);
    // At (528, 32, 480): x and z by ±2 (the negative width scale mirrors), y from -3 to 9.
    EXPECT_EQ(Vector3f(526, 29, 478), root->bounds.GetMin());
    EXPECT_EQ(Vector3f(530, 41, 482), root->bounds.GetMax());

    // A tree on the plane goes negative when added too, and every node on its way grows.
    Trees split;
    for (int i = 0; i <= 500; ++i)
        split.Add(float(2 * i), 0);
    root.reset(TreeBinaryTreeBuilder::Build(split.database, kPosition, kSize, 500));
    root->negativeChild->batchState = -1;
    root->negativeChild->sortedSector = 3;
    split.Add(500, 50);
    EXPECT_TRUE(TreeBinaryTreeBuilder::AddLastTree(*root, kPosition, kSize, 500));
    EXPECT_EQ(252u, root->negativeChild->instances.size());
    EXPECT_EQ(501, root->negativeChild->instances.back());
    EXPECT_EQ(250u, root->positiveChild->instances.size());
    EXPECT_EQ(51.0f, root->bounds.GetMax().z);
    EXPECT_EQ(51.0f, root->negativeChild->bounds.GetMax().z);
    EXPECT_EQ(1.0f, root->positiveChild->bounds.GetMax().z);
    EXPECT_EQ(0, root->negativeChild->batchState) << "the batch is rebuilt when next drawn";
    EXPECT_EQ(-1, root->negativeChild->sortedSector);

    // A leaf of 999 takes one more; one of 1000 refuses and is left as it was.
    Trees spot;
    for (int i = 0; i < 999; ++i)
        spot.Add(300, 400);
    root.reset(TreeBinaryTreeBuilder::Build(spot.database, kPosition, kSize, 500));
    spot.Add(300, 400);
    EXPECT_TRUE(TreeBinaryTreeBuilder::AddLastTree(*root, kPosition, kSize, 500));
    EXPECT_EQ(1000u, root->instances.size());
    spot.Add(300, 400);
    EXPECT_FALSE(TreeBinaryTreeBuilder::AddLastTree(*root, kPosition, kSize, 500));
    EXPECT_EQ(1000u, root->instances.size());
}
