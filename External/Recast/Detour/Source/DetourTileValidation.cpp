// Tile blobs come from asset files and bundles: everything the mesh and the queries follow without
// checking (counts, indices, offsets, escape offsets, connection polygons) is checked here once.

#include <cmath>

#include "External/Recast/Detour/Source/Internal/DetourInternal.h"

namespace
{
// Every content check reports this one status; only a wrong magic or version gets its own code in
// dtValidateTileData.
const dtStatus kInvalid = DT_FAILURE | DT_INVALID_PARAM;
// Beyond this the tile grid cannot be addressed (positions clamp to it), and neighbour cells of
// larger coordinates would overflow.
const int32_t kMaxTileCoord = 1 << 24;
// A quantised tree coordinate must stay well inside an int.
const float kMaxQuantised = 1 << 30;

// count is in floats, not vertices, and is 64-bit so that three times a vertex count cannot
// overflow. A count of zero passes.
bool Finite(const float* v, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
    {
        if (!std::isfinite(v[i]))
            return false;
    }
    return true;
}

// Runs before the size sum and the array checks, because they use these counts as loop bounds and
// pointer steps without looking at them again.
bool CheckHeader(const dtMeshHeader& h)
{
    const int32_t counts[] = {h.polyCount, h.vertCount, h.maxLinkCount, h.detailMeshCount, h.detailVertCount, h.detailTriCount,
        h.bvNodeCount, h.offMeshConCount, h.offMeshBase};
    for (int32_t c : counts)
    {
        // A negative count could cancel a large one in dtTileDataSize and would become a huge step
        // once cast to size_t.
        if (c < 0)
            return false;
    }
    if (h.x < -kMaxTileCoord || h.x > kMaxTileCoord || h.y < -kMaxTileCoord || h.y > kMaxTileCoord)
        return false;
    // Ground polygons first, then exactly one polygon per connection; one detail record per
    // ground polygon.
    if (h.offMeshBase > h.polyCount || static_cast<int64_t>(h.offMeshBase) + h.offMeshConCount != h.polyCount)
        return false;
    // Surplus detail records are accepted; CheckDetail reads only the first offMeshBase of them.
    if (h.detailMeshCount < h.offMeshBase)
        return false;
    // NaN has to be ruled out before the box test below, since bmin > bmax is false when either
    // side is NaN.
    if (!Finite(h.bmin, 3) || !Finite(h.bmax, 3) || !std::isfinite(h.walkableRadius) || !std::isfinite(h.walkableClimb)
        || !std::isfinite(h.walkableHeight) || !std::isfinite(h.bvQuantFactor))
        return false;
    for (int k = 0; k < 3; ++k)
    {
        if (h.bmin[k] > h.bmax[k])
            return false;
        // The negated form also rejects a NaN product, as when an extent overflows to infinity and
        // the factor is 0. An extent of 100 with factor 10 gives 1000, far below the limit of
        // 1073741824. Tiles without a tree skip this.
        if (h.bvNodeCount > 0 && !(h.bvQuantFactor >= 0 && (h.bmax[k] - h.bmin[k]) * h.bvQuantFactor < kMaxQuantised))
            return false;
    }
    return true;
}

// Relies on CheckHeader having proved that ground polygons and connections add up to polyCount, so
// the index alone decides which type a polygon must have.
bool CheckPolygons(const dtMeshHeader& h, const dtPoly* polys)
{
    for (int i = 0; i < h.polyCount; ++i)
    {
        const dtPoly& p = polys[i];
        const bool ground = i < h.offMeshBase;
        if (p.getType() != (ground ? DT_POLYTYPE_GROUND : DT_POLYTYPE_OFFMESH_CONNECTION))
            return false;
        if (p.getArea() >= DT_MAX_AREAS)
            return false;
        // The upper bound must hold before the loop below, which uses vertCount to index verts and
        // neis.
        if (ground ? (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON) : p.vertCount != 2)
            return false;
        for (int j = 0; j < p.vertCount; ++j)
        {
            if (p.verts[j] >= h.vertCount)
                return false;
            // Internal neighbours are stored one-based with 0 for none, so the limit is inclusive:
            // with 10 ground polygons, 10 names polygon 9 and 11 is rejected. With DT_EXT_LINK
            // set, the other bits are a direction from 0 to 7.
            const unsigned short nei = p.neis[j];
            if (nei & DT_EXT_LINK)
            {
                if ((nei & ~DT_EXT_LINK) > 7)
                    return false;
            }
            else if (nei != 0 && nei > h.offMeshBase)
            {
                // Internal neighbours are ground polygons of this tile.
                return false;
            }
        }
    }
    return true;
}

// Call it after CheckPolygons, because the split between polygon corners and detail vertices
// depends on each polygon's vertCount.
bool CheckDetail(const dtMeshHeader& h, const dtPoly* polys, const dtDetailMesh* meshes, const unsigned short* tris)
{
    for (int i = 0; i < h.offMeshBase; ++i)
    {
        const dtDetailMesh& d = meshes[i];
        // Widened before adding, so a base near the top of its range cannot wrap round to a small
        // sum.
        if (static_cast<int64_t>(d.vertBase) + d.vertCount > h.detailVertCount)
            return false;
        if (static_cast<int64_t>(d.triBase) + d.triCount > h.detailTriCount)
            return false;
        // A height mesh names its vertices the same way, and the height query resolves them unchecked.
        const int pvc = polys[i].vertCount;
        for (int t = 0; t < d.triCount; ++t)
        {
            // A triangle takes four shorts: three corner indices and a fourth value that is not
            // checked here.
            const unsigned short* tri = &tris[(static_cast<int64_t>(d.triBase) + t) * 4];
            for (int k = 0; k < 3; ++k)
            {
                // With 5 polygon vertices, vertBase 100 and index 7, the corner is detail vertex
                // 102. The limit is the tile's whole detail array, not this record's vertCount.
                if (tri[k] >= pvc && static_cast<int64_t>(d.vertBase) + (tri[k] - pvc) >= h.detailVertCount)
                    return false;
            }
        }
    }
    return true;
}

bool CheckTree(const dtMeshHeader& h, const dtBVTreeNode* nodes)
{
    for (int k = 0; k < h.bvNodeCount; ++k)
    {
        // A value of 0 or more is a leaf's polygon; a negative one is an escape offset. Node 3
        // with -4 leads to 7, which passes in a tree of 7 nodes and fails in one of 6. In 64 bits,
        // k - i cannot overflow even for the lowest int.
        const int64_t i = nodes[k].i;
        if (i >= 0)
        {
            if (i >= h.offMeshBase)
                return false;
        }
        else if (k - i > h.bvNodeCount)
        {
            // The escape offset must land inside the tree or just past its end.
            return false;
        }
    }
    return true;
}

bool CheckConnections(const dtMeshHeader& h, const dtPoly* polys, const dtOffMeshConnection* cons)
{
    for (int k = 0; k < h.offMeshConCount; ++k)
    {
        const dtOffMeshConnection& c = cons[k];
        // Connection k owns polygon offMeshBase + k: with base 40, connection 2 must name 42. This
        // also keeps the polys[c.poly] lookup below in range.
        if (c.poly != h.offMeshBase + k)
            return false;
        // 0xff is the code classifyPoint gives for a point inside the box; the others are its
        // eight directions.
        if (c.side != 0xff && c.side > 7)
            return false;
        if (!Finite(c.pos, 6) || !std::isfinite(c.rad) || !std::isfinite(c.costOverride))
            return false;
        if (polys[c.poly].getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
            return false;
    }
    return true;
}
} // namespace

// The terms follow the order of the arrays in the blob, and the pointer walk in dtValidateTileData
// must step through the same sizes. A vertex is three floats, 12 bytes, and a detail triangle four
// shorts, 8 bytes.
int64_t dtTileDataSize(const dtMeshHeader& h)
{
    return static_cast<int64_t>(sizeof(dtMeshHeader)) + 12 * static_cast<int64_t>(h.vertCount)
        + static_cast<int64_t>(sizeof(dtPoly)) * h.polyCount + static_cast<int64_t>(sizeof(dtLink)) * h.maxLinkCount
        + static_cast<int64_t>(sizeof(dtDetailMesh)) * h.detailMeshCount + 12 * static_cast<int64_t>(h.detailVertCount)
        + 8 * static_cast<int64_t>(h.detailTriCount) + static_cast<int64_t>(sizeof(dtBVTreeNode)) * h.bvNodeCount
        + static_cast<int64_t>(sizeof(dtOffMeshConnection)) * h.offMeshConCount;
}

dtStatus dtValidateTileData(const unsigned char* data, int64_t dataSize)
{
    // The mesh points typed arrays into the blob: it must hold a header and be 4-byte aligned.
    if (!data || dataSize < static_cast<int64_t>(sizeof(dtMeshHeader)) || (reinterpret_cast<uintptr_t>(data) & 3) != 0)
        return kInvalid;
    const dtMeshHeader& h = *reinterpret_cast<const dtMeshHeader*>(data);
    if (h.magic != DT_NAVMESH_MAGIC)
        return DT_FAILURE | DT_WRONG_MAGIC;
    if (h.version != DT_NAVMESH_VERSION)
        return DT_FAILURE | DT_WRONG_VERSION;
    // CheckHeader must come first so that the sum sees no negative count. A blob larger than the
    // sum passes; only a shorter one fails.
    if (!CheckHeader(h) || dtTileDataSize(h) > dataSize)
        return kInvalid;

    const unsigned char* d = data + sizeof(dtMeshHeader);
    const float* verts = reinterpret_cast<const float*>(d);
    d += 12 * static_cast<size_t>(h.vertCount);
    const dtPoly* polys = reinterpret_cast<const dtPoly*>(d);
    // Links count towards the size but are stepped over here, as no check below reads them.
    d += sizeof(dtPoly) * static_cast<size_t>(h.polyCount) + sizeof(dtLink) * static_cast<size_t>(h.maxLinkCount);
    const dtDetailMesh* detailMeshes = reinterpret_cast<const dtDetailMesh*>(d);
    d += sizeof(dtDetailMesh) * static_cast<size_t>(h.detailMeshCount);
    const float* detailVerts = reinterpret_cast<const float*>(d);
    d += 12 * static_cast<size_t>(h.detailVertCount);
    const unsigned short* detailTris = reinterpret_cast<const unsigned short*>(d);
    d += 8 * static_cast<size_t>(h.detailTriCount);
    const dtBVTreeNode* tree = reinterpret_cast<const dtBVTreeNode*>(d);
    d += sizeof(dtBVTreeNode) * static_cast<size_t>(h.bvNodeCount);
    const dtOffMeshConnection* cons = reinterpret_cast<const dtOffMeshConnection*>(d);

    if (!Finite(verts, 3 * static_cast<int64_t>(h.vertCount)) || !Finite(detailVerts, 3 * static_cast<int64_t>(h.detailVertCount)))
        return kInvalid;
    // CheckPolygons leads because CheckDetail uses the polygons' vertex counts and
    // CheckConnections their types.
    if (!CheckPolygons(h, polys) || !CheckDetail(h, polys, detailMeshes, detailTris) || !CheckTree(h, tree)
        || !CheckConnections(h, polys, cons))
        return kInvalid;
    return DT_SUCCESS;
}
