#pragma once

// Cuts obstacle boxes out of one tile: each box, grown by the agent's radius sideways and its
// height downwards, becomes a convex hull of planes; the tile's ground polygons are clipped by
// every hull and the result replaces the tile under its old reference.

#include "Runtime/NavMesh/Carving/DynamicMesh.h"

class dtNavMesh;
class Matrix4x4f;
class MinMaxAABB;
struct dtMeshTile;

// The hull of one box relative to `centre`; false (no hull) when an axis is degenerate.
bool CalculateCarveHull(CarveHull& hull, const Matrix4x4f& transform, const Vector3f& size, const MinMaxAABB& bounds,
    const Vector3f& centre, float radius, float height);

void CarveNavMeshTile(const dtMeshTile* tile, dtNavMesh* mesh, int count, const Matrix4x4f* transforms, const Vector3f* sizes,
    const MinMaxAABB* bounds);
