#pragma once

// The tree renderer's partition of a terrain's trees: a binary tree of vertical split planes through
// the middle of the tree positions, across their longer horizontal extent. A built leaf holds at most
// the leaf size of trees unless they all stand on one spot; single additions grow a leaf to just
// under twice the leaf size before the caller must rebuild.

#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Vector3.h"

class Mesh;
class TreeDatabase;
struct TreeInstance;

class TreeBinaryTree
{
public:
    explicit TreeBinaryTree(TreeDatabase& owner) : database(owner) {}
    // The batch mesh through the object system, then the negative child, then the positive one.
    ~TreeBinaryTree();
    TreeBinaryTree(const TreeBinaryTree&) = delete;
    TreeBinaryTree& operator=(const TreeBinaryTree&) = delete;

    bool IsLeaf() const { return !instances.empty(); }

    TreeDatabase& database;
    // Instance indices of a leaf; empty in an inner node.
    std::vector<int> instances;
    // World bounds of every tree below, each with its scaled prototype bounds.
    AABB bounds = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // The leaf's billboard batch, owned; null when none.
    Mesh* mesh = nullptr;
    int sortedSector = 0;
    int visibleSector = 0;
    // 0 no batch, 1 drawn in this frame, -1 drawn in the previous frame only.
    int batchState = 0;
    Plane plane = Plane(Vector3f(0, 0, 0), 0);
    TreeBinaryTree* positiveChild = nullptr;
    TreeBinaryTree* negativeChild = nullptr;
};

// `position` and `size` are the terrain's: tree k stands at its normalised position × size + position.
class TreeBinaryTreeBuilder
{
public:
    // The partition of every instance of the database; an empty root when there are none.
    static TreeBinaryTree* Build(TreeDatabase& database, const Vector3f& position, const Vector3f& size, int leafSize);
    // Adds the database's last instance; false when its leaf is full and the partition must be rebuilt.
    static bool AddLastTree(TreeBinaryTree& root, const Vector3f& position, const Vector3f& size, int leafSize);
    static void Split(TreeBinaryTree& node, const Vector3f& position, const Vector3f& size, int leafSize);

    // Trees of prototypes the database has no render data for count by their position only.
    static AABB CalculateBounds(const std::vector<TreeInstance>& instances, const std::vector<int>& indices, const TreeDatabase& database,
                                const Vector3f& position, const Vector3f& size);
    static void EncapsulateBounds(AABB& bounds, const TreeInstance& instance, const TreeDatabase& database, const Vector3f& position,
                                  const Vector3f& size);
    static AABB CalculatePosBounds(const std::vector<TreeInstance>& instances, const std::vector<int>& indices, const Vector3f& position,
                                   const Vector3f& size);
};
