#pragma once

// The camera-facing quads of far trees: four vertices a tree at its world position, the corner
// offsets and the tree's cell of the imposter texture in the texture coordinates, and the view
// sectors by which a leaf's quads are ordered back to front. The tree renderer writes its batch and
// loose billboard meshes through these.

#include <vector>

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector3.h"

class AABB;
class Mesh;
class TreeDatabase;

namespace TreeBillboards
{
// Quads a mesh holds: its vertices must stay below 65,536 for 16-bit indices (4 x 16,384 would
// not); a larger set needs several meshes.
constexpr int kMaxQuadsPerMesh = 16383;

// One quad per listed instance, in list order, at instance position x `size` + `position`; `areas`
// holds each prototype's cell of the imposter texture. Sets the bounds, and with `buildIndices`
// the two triangles of every quad. At most kMaxQuadsPerMesh instances.
void GenerateBillboardMesh(Mesh& mesh, const TreeDatabase& database, const std::vector<int>& instances, const Vector3f& position,
                           const Vector3f& size, const std::vector<RectT<float> >& areas, bool buildIndices);

// 0..8: column by x (0 camera before the leaf's minimum, 2 beyond its maximum), row by z (0 beyond
// the maximum, 2 before the minimum); 4 is a camera over the leaf.
int ViewSector(const Vector3f& camera, const AABB& leafBounds);
// The leaf's instance positions in drawing order for the sector: ascending along the sector's
// direction over the normalised tree positions, generated order over the leaf.
std::vector<int> SortedQuadOrder(const TreeDatabase& database, const std::vector<int>& instances, int sector);
// Sets the triangles of the quads in that order on the mesh.
void SetQuadIndices(Mesh& mesh, const std::vector<int>& quadOrder);
} // namespace TreeBillboards
