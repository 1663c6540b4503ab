/*
 * Turns changes of obstacles into a set of tiles to rebuild. Carve first polls the obstacles,
 * which yields the indices of the changed records and queues the boxes they used to fill;
 * UpdateTiles then tests each tile in use against both sets, restores the tiles that are hit and
 * passes them to CarveNavMeshTile where something still overlaps. Removing an obstacle merely
 * queues its old box, so the hole stays until the next Carve that finds a mesh. The dirty indices
 * hold only while no record is added or removed, so polling and tile update belong in one call.
 */
#include "Runtime/NavMesh/Carving/NavMeshCarving.h"

#include <algorithm>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/NavMesh/Carving/TileCarving.h"
#include "Runtime/NavMesh/NavMesh.h"
#include "Runtime/NavMesh/NavMeshObstacle.h"
#include "Runtime/NavMesh/NavMeshSettings.h"

namespace
{
// Boxes that only touch do not overlap; an empty box overlaps nothing.
bool Overlaps(const MinMaxAABB& a, const MinMaxAABB& b)
{
    return IntersectAABBAABB(AABB(a), AABB(b));
}

// Restore alone means that the tile was touched just by boxes that obstacles have left and that
// nothing overlaps it now, so the baked tile is the final result.
enum TileStatus
{
    kTileUntouched = 0,
    kTileRestore = 1,
    kTileRestoreAndCarve = 2,
};
} // namespace

NavMeshCarving::NavMeshCarving()
    : m_ObstacleInfo(kMemNavigation)
    , m_OldCarveBounds(kMemNavigation)
    , m_Transforms(kMemNavigation)
    , m_Sizes(kMemNavigation)
    , m_Bounds(kMemNavigation)
    , m_Overlapping(kMemNavigation)
{
}

// The handle is the index of the record. Its box starts out empty and overlaps no tile, so the
// obstacle cuts nothing until UpdateCarveData has filled in its data.
void NavMeshCarving::AddObstacle(NavMeshObstacle& obstacle, int& handle)
{
    handle = int(m_ObstacleInfo.size());
    ObstacleCarveInfo& info = m_ObstacleInfo.push_back();
    std::fill(info.carveData.transform.m_Data, info.carveData.transform.m_Data + 16, 0.0F);
    info.carveData.size = Vector3f(0, 0, 0);
    info.bounds = MinMaxAABB();
    info.obstacle = &obstacle;
}

void NavMeshCarving::RemoveObstacle(int& handle)
{
    const size_t index = size_t(handle);
    if (handle < 0 || index >= m_ObstacleInfo.size())
        return;
    // The tiles under the removed obstacle still have its hole; the queued box gets them restored.
    m_OldCarveBounds.push_back(m_ObstacleInfo[index].bounds);
    const size_t last = m_ObstacleInfo.size() - 1;
    if (index != last)
    {
        // The last record fills the gap, so its obstacle must learn the new index. With five
        // records and handle 1 removed, record 4 moves to 1 and its obstacle is given 1. This has
        // to happen before handle becomes -1.
        m_ObstacleInfo[index] = m_ObstacleInfo[last];
        m_ObstacleInfo[index].obstacle->SetCarveHandle(handle);
    }
    m_ObstacleInfo.pop_back();
    handle = -1;
}

bool NavMeshCarving::Carve()
{
    NavMeshSettings* settings = GetNavMeshSettings();
    NavMesh* asset = settings != nullptr ? static_cast<NavMesh*>(settings->GetNavMesh()) : nullptr;
    // Leaving before the obstacles are polled keeps the queued boxes for a later call that has a
    // mesh.
    if (asset == nullptr || asset->GetInternalNavMesh() == nullptr)
        return false;
    dynamic_array<int> dirty(kMemTempAlloc);
    UpdateCarveData(dirty);
    if (dirty.empty() && m_OldCarveBounds.empty())
        return false;
    return UpdateTiles(*asset, dirty);
}

void NavMeshCarving::UpdateCarveData(dynamic_array<int>& dirty)
{
    for (size_t i = 0; i < m_ObstacleInfo.size(); ++i)
    {
        ObstacleCarveInfo& info = m_ObstacleInfo[i];
        if (!info.obstacle->NeedsRebuild())
            continue;
        // Queued before it is overwritten: a moving obstacle changes the tiles it leaves as well
        // as those it enters.
        m_OldCarveBounds.push_back(info.bounds);
        info.obstacle->WillRebuildNavmesh(info.carveData);
        AABB world;
        TransformAABBSlow(AABB(Vector3f(0, 0, 0), info.carveData.size), info.carveData.transform, world);
        info.bounds = MinMaxAABB(world.GetCenter() - world.GetExtent(), world.GetCenter() + world.GetExtent());
        dirty.push_back(int(i));
    }
}

bool NavMeshCarving::UpdateTiles(NavMesh& asset, const dynamic_array<int>& dirty)
{
    dtNavMesh* mesh = asset.GetInternalNavMesh();
    const dynamic_array<uint8_t>& blob = asset.GetMeshData();
    const size_t count = m_ObstacleInfo.size();
    m_Transforms.reserve(count);
    m_Sizes.reserve(count);
    m_Bounds.reserve(count);
    m_Overlapping.reserve(count);

    int restored = 0;
    // Every slot: tiles in use need not sit in the lowest ones.
    for (int t = 0; t < mesh->getMaxTiles(); ++t)
    {
        const dtMeshTile* tile = mesh->getTile(t);
        if (tile->header == nullptr)
            continue;
        const dtMeshHeader& h = *tile->header;
        const float r = h.walkableRadius;
        // An obstacle beside the tile still cuts it when the agent's radius reaches across the
        // border. With radius 0.5, a tile from x = 0 to 10 is tested as -0.5 to 10.5.
        const MinMaxAABB tileBox(Vector3f(h.bmin[0] - r, h.bmin[1], h.bmin[2] - r), Vector3f(h.bmax[0] + r, h.bmax[1] + r, h.bmax[2] + r));
        const int status = CollectCarveDataAndStatus(tileBox, dirty);
        if (status == kTileUntouched)
            continue;
        // Carving starts again from the baked polygons; cutting the tile as it stands would keep
        // the holes of earlier positions.
        mesh->restoreTile(blob.data(), int(blob.size()), t);
        ++restored;
        if (status != kTileRestoreAndCarve)
            continue;
        CarveNavMeshTile(mesh->getTile(t), mesh, int(m_Transforms.size()), m_Transforms.data(), m_Sizes.data(), m_Bounds.data());
        // A carved tile the mesh refused must not leave a hole under the agents.
        if (mesh->getTile(t)->header == nullptr)
            mesh->restoreTile(blob.data(), int(blob.size()), t);
    }
    // Cleared only after the loop, because one old box can touch several tiles.
    m_OldCarveBounds.resize_uninitialized(0);
    return restored > 0;
}

int NavMeshCarving::CollectCarveDataAndStatus(const MinMaxAABB& tileBox, const dynamic_array<int>& dirty)
{
    for (int i : dirty)
    {
        if (Overlaps(m_ObstacleInfo[size_t(i)].bounds, tileBox))
        {
            // The changed obstacle overlaps the tile itself, so the collected list has at least
            // one entry and needs no test for emptiness, unlike in the loop below.
            CollectOverlappingCarveData(tileBox);
            return kTileRestoreAndCarve;
        }
    }
    for (const MinMaxAABB& old : m_OldCarveBounds)
    {
        if (Overlaps(old, tileBox))
        {
            CollectOverlappingCarveData(tileBox);
            return m_Transforms.empty() ? kTileRestore : kTileRestoreAndCarve;
        }
    }
    // The scratch arrays may still hold an earlier tile's obstacles here; the caller skips the
    // tile without reading them.
    return kTileUntouched;
}

void NavMeshCarving::CollectOverlappingCarveData(const MinMaxAABB& tileBox)
{
    m_Overlapping.resize_uninitialized(0);
    for (size_t i = 0; i < m_ObstacleInfo.size(); ++i)
    {
        if (Overlaps(m_ObstacleInfo[i].bounds, tileBox))
            m_Overlapping.push_back(int(i));
    }
    // By translation x, then z, then y, the larger box first: the order of the records does not
    // change the carved tile.
    std::stable_sort(m_Overlapping.begin(), m_Overlapping.end(), [this](int a, int b) {
        const NavMeshCarveData& da = m_ObstacleInfo[size_t(a)].carveData;
        const NavMeshCarveData& db = m_ObstacleInfo[size_t(b)].carveData;
        const Vector3f pa = da.transform.GetPosition(), pb = db.transform.GetPosition();
        if (pa.x != pb.x)
            return pa.x < pb.x;
        if (pa.z != pb.z)
            return pa.z < pb.z;
        if (pa.y != pb.y)
            return pa.y < pb.y;
        return SqrMagnitude(da.size) > SqrMagnitude(db.size);
    });
    const size_t n = m_Overlapping.size();
    m_Transforms.resize_uninitialized(n);
    m_Sizes.resize_uninitialized(n);
    m_Bounds.resize_uninitialized(n);
    // The three arrays run in parallel: CarveNavMeshTile takes entry k of each as the same
    // obstacle.
    for (size_t k = 0; k < n; ++k)
    {
        const ObstacleCarveInfo& info = m_ObstacleInfo[size_t(m_Overlapping[k])];
        m_Bounds[k] = info.bounds;
        m_Sizes[k] = info.carveData.size;
        m_Transforms[k] = info.carveData.transform;
    }
}
