#pragma once

// The carving system: one record per carving obstacle and, once per frame, the tiles of the
// scene's mesh that an appearing, moving, changed or vanished obstacle touches are restored from
// the baked blob and carved again with every obstacle that overlaps them.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Utilities/dynamic_array.h"

class NavMesh;
class NavMeshObstacle;

struct NavMeshCarveData
{
    Matrix4x4f transform; // axis columns carry rotation and scale, the last column the centre
    Vector3f size; // half-extents along the local axes, before the matrix's scale
};

class NavMeshCarving
{
public:
    struct ObstacleCarveInfo
    {
        NavMeshCarveData carveData;
        MinMaxAABB bounds;
        NavMeshObstacle* obstacle;
    };

    NavMeshCarving();

    void AddObstacle(NavMeshObstacle& obstacle, int& handle);
    void RemoveObstacle(int& handle);
    // True when at least one tile was restored.
    bool Carve();

    size_t GetObstacleCount() const { return m_ObstacleInfo.size(); }
    const ObstacleCarveInfo& GetObstacleInfo(size_t i) const { return m_ObstacleInfo[i]; }

private:
    void UpdateCarveData(dynamic_array<int>& dirty);
    bool UpdateTiles(NavMesh& asset, const dynamic_array<int>& dirty);
    int CollectCarveDataAndStatus(const MinMaxAABB& tileBox, const dynamic_array<int>& dirty);
    void CollectOverlappingCarveData(const MinMaxAABB& tileBox);

    dynamic_array<ObstacleCarveInfo> m_ObstacleInfo;
    dynamic_array<MinMaxAABB> m_OldCarveBounds;
    // The overlapping obstacles of the tile at hand, sorted; kept to reuse their room.
    dynamic_array<Matrix4x4f> m_Transforms;
    dynamic_array<Vector3f> m_Sizes;
    dynamic_array<MinMaxAABB> m_Bounds;
    dynamic_array<int> m_Overlapping;
};
