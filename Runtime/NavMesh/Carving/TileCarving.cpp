/*
 * Builds plane hulls from obstacle boxes and swaps a tile for its clipped version.
 * CarveNavMeshTile loads the tile into a DynamicMesh, clips it, rebuilds adjacency and has the new
 * buffer written before it touches the navigation mesh, so a stop at any of these steps leaves the
 * tile as it was. Hulls and mesh vertices are relative to the same tile centre, which is added
 * back on writing.
 */
#include "Runtime/NavMesh/Carving/TileCarving.h"

#include <cmath>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/NavMesh/Carving/TileConversion.h"

namespace
{
// Compared with squared lengths: an axis shorter than about 0.0001 gives no usable normal.
const float kMinAxisSqr = 9.99999905e-09F;
// cos 10 degrees: an obstacle axis this close to a world axis bounds the hull on it.
const float kAxisAlignment = 0.9848077F;
// The grid is 1/16384 of the tile's width.
const float kQuantisationScale = 6.103515625e-05F;
const int kMaxNeighbourTiles = 32;

// Sigma and Tau differ only at zero, where the choice has no effect: the result is later
// multiplied by that same zero component of the normal.
float Sigma(float v)
{
    return v > 0 ? 1.0F : -1.0F;
}

float Tau(float v)
{
    return v < 0 ? -1.0F : 1.0F;
}

// Appends without testing the count. CalculateCarveHull adds six planes for the box and at most
// six for the world axes, which just fills kMaxPlanes.
void AddPlane(CarveHull& hull, const Vector3f& normal, float distance)
{
    hull.planes[hull.count++] = Plane(normal, distance);
}

// Off-mesh connections of the surrounding tiles whose far end may land in this one.
int CountIncomingConnections(dtNavMesh& mesh, const dtMeshTile& tile)
{
    int count = 0;
    dtMeshTile* neighbours[kMaxNeighbourTiles];
    auto add = [&](int n) {
        for (int i = 0; i < n; ++i)
        {
            if (neighbours[i] == &tile || neighbours[i]->header == nullptr)
                continue;
            // Side 0xff marks a connection that ends in its own tile. The others may land
            // elsewhere, so the sum is an upper bound, good for sizing the link pool.
            for (int k = 0; k < neighbours[i]->header->offMeshConCount; ++k)
                count += neighbours[i]->offMeshCons[k].side != 0xff ? 1 : 0;
        }
    };
    add(mesh.getTilesAt(tile.header->x, tile.header->y, neighbours, kMaxNeighbourTiles));
    for (int side = 0; side < 8; ++side)
        add(mesh.getNeighbourTilesAt(tile.header->x, tile.header->y, side, neighbours, kMaxNeighbourTiles));
    return count;
}
} // namespace

bool CalculateCarveHull(CarveHull& hull, const Matrix4x4f& transform, const Vector3f& size, const MinMaxAABB& bounds,
    const Vector3f& centre, float radius, float height)
{
    hull.count = 0;
    const Vector3f axes[3] = {transform.GetAxisX(), transform.GetAxisY(), transform.GetAxisZ()};
    Vector3f normals[3];
    for (int k = 0; k < 3; ++k)
    {
        const float lengthSqr = SqrMagnitude(axes[k]);
        if (lengthSqr < kMinAxisSqr)
            return false;
        normals[k] = axes[k] / std::sqrt(lengthSqr);
    }
    const Vector3f d = transform.GetPosition() - centre;
    for (int k = 0; k < 3; ++k)
    {
        const Vector3f& n = normals[k];
        const Vector3f half = axes[k] * size[k];
        // The box's faces pushed out by the agent's shape [-R, R] x [-H, 0] x [-R, R].
        const Vector3f below(-radius * Sigma(n.x), n.y > 0 ? -height : 0.0F, -radius * Sigma(n.z));
        const Vector3f above(radius * Tau(n.x), n.y < 0 ? -height : 0.0F, radius * Tau(n.z));
        // Both planes face outwards. For n = (1,0,0), centre offset 10, half-extent 2 and radius
        // 0.5 the distances are 7.5 and -12.5, so x from 7.5 to 12.5 is inside. For an upright y
        // axis only the lower face moves, down by the height, which cuts floor too low for the
        // agent to stand under the box.
        AddPlane(hull, -n, Dot(n, d - half + below));
        AddPlane(hull, n, -Dot(n, d + half + above));
    }
    const Vector3f lo = bounds.GetMin() - centre;
    const Vector3f hi = bounds.GetMax() - centre;
    for (int w = 0; w < 3; ++w)
    {
        bool aligned = false;
        for (int k = 0; k < 3; ++k)
            aligned = aligned || std::fabs(normals[k][w]) > kAxisAlignment;
        // Slanted faces pushed outwards meet in corners that reach too far. A box of half-extent 1
        // turned 45 degrees about y, with radius 0.5, would reach 2.41 along x; the plane from its
        // bounds stops it at 1.91. An aligned axis already has such a limit from the box's own
        // faces.
        if (aligned)
            continue;
        Vector3f axis(0, 0, 0);
        axis[w] = 1.0F;
        const float grow = w == 1 ? height : radius;
        const float top = w == 1 ? 0.0F : radius;
        AddPlane(hull, -axis, lo[w] - grow);
        AddPlane(hull, axis, -(hi[w] + top));
    }
    return true;
}

void CarveNavMeshTile(const dtMeshTile* tile, dtNavMesh* mesh, int count, const Matrix4x4f* transforms, const Vector3f* sizes,
    const MinMaxAABB* bounds)
{
    if (count <= 0 || tile == nullptr || tile->header == nullptr || mesh == nullptr)
        return;
    const dtMeshHeader& header = *tile->header;
    const Vector3f bmin(header.bmin[0], header.bmin[1], header.bmin[2]);
    const Vector3f bmax(header.bmax[0], header.bmax[1], header.bmax[2]);
    const Vector3f centre = (bmin + bmax) * 0.5F;

    dynamic_array<CarveHull> hulls(kMemTempAlloc);
    hulls.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
    {
        CarveHull& hull = hulls.push_back();
        if (!CalculateCarveHull(hull, transforms[i], sizes[i], bounds[i], centre, header.walkableRadius, header.walkableHeight))
            hulls.pop_back();
    }

    DynamicMesh dynamicMesh((bmax.x - bmin.x) * kQuantisationScale);
    if (!TileToDynamicMesh(tile, dynamicMesh, centre))
        return;
    if (!dynamicMesh.ClipPolys(hulls))
        return;
    // Indices would wrap: the tile stays as restored.
    if (dynamicMesh.Overflowed())
        return;
    // With too many polygons the adjacency is not worth building: DynamicMeshToTile reports the
    // error and returns null.
    if (dynamicMesh.GetPolyCount() <= size_t(kMaxCarvedTilePolygons) && !dynamicMesh.FindNeighbors())
        return;

    int dataSize = 0;
    unsigned char* data = DynamicMeshToTile(dataSize, dynamicMesh, tile, centre, CountIncomingConnections(*mesh, *tile));
    if (data == nullptr)
        return;
    // The reference is read before the removal and handed to addTile, so the new tile takes over
    // the same slot and reference. The source tile's data must not be read after removeTile.
    const dtTileRef ref = mesh->getTileRef(tile);
    mesh->removeTile(ref, nullptr, nullptr);
    // On success the mesh owns the buffer and frees it with the tile; on failure it is still ours.
    // The slot is then empty, which UpdateTiles detects and repairs by restoring the tile.
    if (dtStatusFailed(mesh->addTile(data, dataSize, DT_TILE_FREE_DATA, ref, nullptr)))
        dtFree(data);
}
