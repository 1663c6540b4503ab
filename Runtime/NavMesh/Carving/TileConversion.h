#pragma once

// Between a navigation tile and the editable mesh: a tile's ground polygons go in relative to an
// offset, and a carved mesh comes back as a complete tile blob that takes the header, the detail
// meshes of untouched polygons and the off-mesh connections from its source tile.

struct dtMeshTile;
class DynamicMesh;
struct Vector3f;

// More polygons than this make no tile.
static constexpr int kMaxCarvedTilePolygons = 4096;

bool TileToDynamicMesh(const dtMeshTile* tile, DynamicMesh& mesh, const Vector3f& offset);
// The new blob (dtAlloc; for addTile or dtFree) or null, with its size in `dataSize` (0 on
// failure). `incomingConnections` counts other tiles' off-mesh connections that may land here.
unsigned char* DynamicMeshToTile(int& dataSize, const DynamicMesh& mesh, const dtMeshTile* tile, const Vector3f& offset,
    int incomingConnections = 0);
