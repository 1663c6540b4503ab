/*
 * Sorts tree instances into a binary tree of nodes, cutting each crowded node at the middle of its
 * wider horizontal spread. Build puts every instance index in the root and Split moves them down,
 * so only leaves hold indices; AddLastTree later walks the same planes to place one appended tree.
 * Nodes store indices into the database's instance list, so they rely on its order staying the
 * same. Planes and bounds are in world space, so later calls need the position and size used for
 * building.
 */
#include "Runtime/Terrain/TreeBinaryTree.h"

#include <cmath>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Terrain/TreeDatabase.h"

namespace
{
Vector3f WorldPosition(const TreeInstance& instance, const Vector3f& position, const Vector3f& size)
{
    return Vector3f(instance.position.x * size.x + position.x, instance.position.y * size.y + position.y,
                    instance.position.z * size.z + position.z);
}

} // namespace

// A node owns its mesh and both children, so deleting the root frees the whole tree.
TreeBinaryTree::~TreeBinaryTree()
{
    if (mesh != nullptr)
        DestroySingleObject(mesh);
    delete negativeChild;
    delete positiveChild;
}

TreeBinaryTree* TreeBinaryTreeBuilder::Build(TreeDatabase& database, const Vector3f& position, const Vector3f& size, int leafSize)
{
    TreeBinaryTree* root = new TreeBinaryTree(database);
    const size_t count = database.GetInstances().size();
    // Returns before Split because CalculateBounds reads the first index and cannot take an empty
    // list.
    if (count == 0)
        return root;
    root->instances.resize(count);
    for (size_t i = 0; i < count; ++i)
        root->instances[i] = int(i);
    Split(*root, position, size, leafSize);
    return root;
}

void TreeBinaryTreeBuilder::Split(TreeBinaryTree& node, const Vector3f& position, const Vector3f& size, int leafSize)
{
    const std::vector<TreeInstance>& trees = node.database.GetInstances();
    node.bounds = CalculateBounds(trees, node.instances, node.database, position, size);
    if (node.instances.size() <= size_t(leafSize))
        return;
    // The cut is chosen from tree positions alone, while the node's bounds also include the size
    // of each tree.
    const AABB spread = CalculatePosBounds(trees, node.instances, position, size);
    const Vector3f& extent = spread.GetExtent();
    // Trees standing on the same x and z cannot be separated, so such a node stays a leaf even
    // above leafSize.
    if (std::fabs(extent.x) < 0.000001f && std::fabs(extent.z) < 0.000001f)
        return;
    const Vector3f axis = extent.x > extent.z ? Vector3f(1, 0, 0) : Vector3f(0, 0, 1);
    // The signed distance is the coordinate minus the centre. For positions from x 0 to 100 the
    // plane distance is -50: a tree at 70 gives 20 and goes positive, one at exactly 50 gives 0
    // and goes negative.
    node.plane = Plane(axis, -Dot(axis, spread.GetCenter()));

    std::vector<int> positive, negative;
    for (int k : node.instances)
    {
        const float s = Dot(axis, WorldPosition(trees[size_t(k)], position, size)) + node.plane.distance;
        (s <= 0 ? negative : positive).push_back(k);
    }
    // A cut that leaves one side empty makes no progress, and recursing on it would not end. The
    // indices are still in the node, so it remains a leaf.
    if (positive.empty() || negative.empty())
        return;
    // An empty list together with two children is how AddLastTree recognises an inner node.
    node.instances.clear();
    node.positiveChild = new TreeBinaryTree(node.database);
    node.positiveChild->instances.swap(positive);
    node.negativeChild = new TreeBinaryTree(node.database);
    node.negativeChild->instances.swap(negative);
    Split(*node.positiveChild, position, size, leafSize);
    Split(*node.negativeChild, position, size, leafSize);
}

// The tree must already be the last instance in the database. False means no leaf took it; when
// that is because the leaf is full, the bounds along the path have already grown and the leaf's
// mesh is gone.
bool TreeBinaryTreeBuilder::AddLastTree(TreeBinaryTree& root, const Vector3f& position, const Vector3f& size, int leafSize)
{
    const std::vector<TreeInstance>& trees = root.database.GetInstances();
    if (trees.empty())
        return false;
    const int last = int(trees.size() - 1);
    const TreeInstance& tree = trees.back();
    TreeBinaryTree* node = &root;
    for (;;)
    {
        EncapsulateBounds(node->bounds, tree, node->database, position, size);
        if (node->instances.empty() && node->negativeChild != nullptr && node->positiveChild != nullptr)
        {
            const float s = Dot(node->plane.normal, WorldPosition(tree, position, size)) + node->plane.distance;
            node = s <= 0 ? node->negativeChild : node->positiveChild;
            continue;
        }
        break;
    }
    // View sectors run from 0 to 8, so -1 matches none of them. The mesh pointer is cleared after
    // destruction because the destructor would otherwise destroy it again.
    node->sortedSector = -1;
    if (node->batchState != 0)
    {
        node->batchState = 0;
        if (node->mesh != nullptr)
            DestroySingleObject(node->mesh);
        node->mesh = nullptr;
    }
    if (node->instances.empty())
    {
        node->instances.push_back(last);
        // Computed afresh, since the box enlarged in the loop started from a node that held no
        // trees.
        node->bounds = CalculateBounds(trees, node->instances, node->database, position, size);
        return true;
    }
    // Leaves may grow to twice the build limit: with leafSize 50, additions are accepted until the
    // leaf holds 100.
    if (node->instances.size() < 2 * size_t(leafSize))
    {
        node->instances.push_back(last);
        return true;
    }
    return false;
}

AABB TreeBinaryTreeBuilder::CalculateBounds(const std::vector<TreeInstance>& instances, const std::vector<int>& indices,
                                            const TreeDatabase& database, const Vector3f& position, const Vector3f& size)
{
    // Starting at the first tree keeps the origin out of the box; the list must not be empty.
    AABB box(WorldPosition(instances[size_t(indices.front())], position, size), Vector3f(0, 0, 0));
    for (int k : indices)
        EncapsulateBounds(box, instances[size_t(k)], database, position, size);
    return box;
}

void TreeBinaryTreeBuilder::EncapsulateBounds(AABB& bounds, const TreeInstance& instance, const TreeDatabase& database,
                                              const Vector3f& position, const Vector3f& size)
{
    const Vector3f w = WorldPosition(instance, position, size);
    const std::vector<TreeDatabase::Prototype*>& prototypes = database.GetPrototypes();
    // A tree with no matching prototype has no known size and adds only its position.
    if (instance.index < 0 || size_t(instance.index) >= prototypes.size())
    {
        bounds.Encapsulate(w);
        return;
    }
    const AABB& local = prototypes[size_t(instance.index)]->bounds;
    const Vector3f lo = local.GetMin(), hi = local.GetMax();
    const float ws = instance.widthScale, hs = instance.heightScale;
    // Two opposite corners are enough to cover the scaled box. A prototype from y 0 to 10 with
    // heightScale 1.5, standing at y 20, extends the bounds to 20 and 35.
    bounds.Encapsulate(w + Vector3f(lo.x * ws, lo.y * hs, lo.z * ws));
    bounds.Encapsulate(w + Vector3f(hi.x * ws, hi.y * hs, hi.z * ws));
}

AABB TreeBinaryTreeBuilder::CalculatePosBounds(const std::vector<TreeInstance>& instances, const std::vector<int>& indices,
                                               const Vector3f& position, const Vector3f& size)
{
    AABB box(WorldPosition(instances[size_t(indices.front())], position, size), Vector3f(0, 0, 0));
    for (int k : indices)
        box.Encapsulate(WorldPosition(instances[size_t(k)], position, size));
    return box;
}
