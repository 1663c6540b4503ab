/*
 * Converts a Detour tile to a DynamicMesh and writes the carved mesh back as a complete tile
 * buffer. The two directions are tied together by the source polygon index that each mesh polygon
 * carries: it gives the way back to the area and detail mesh in the source tile, which must
 * therefore stay alive until writing is done. Writing runs in two passes, one that counts and
 * checks and one that fills, and both must decide alike which polygons keep their detail. Off-mesh
 * connections bypass the mesh and are copied straight from the source.
 */
#include "Runtime/NavMesh/Carving/TileConversion.h"

#include <cmath>
#include <cstring>

#include "External/Recast/Detour/Source/DetourAlloc.h"
#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "Runtime/NavMesh/Carving/DynamicMesh.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const float kBorderTolerance = 0.01F;
// findConnectingPolys links one border edge to at most this many polygons across the border.
const int kLinksPerBorderEdge = 4;
// A connection's two ends: its own polygon's link and the landing polygon's link back.
const int kLinksPerConnection = 4;
const int kLinksPerIncomingConnection = 2;

// Gives the code for an edge on the tile's border, or 0 for an inner wall. The direction of the
// edge is tested too, so that only an edge with the tile's inside on the proper side matches. With
// bmax x = 10, an edge from (x 9.995, z 5) to (x 10, z 3) runs towards lower z and lies within
// 0.01, so it gets side 0; the same edge reversed does not.
unsigned short BorderCode(const float* a, const float* b, const float* bmin, const float* bmax)
{
    auto onBorder = [](float u, float v, float border) {
        return std::fmax(std::fabs(u - border), std::fabs(v - border)) < kBorderTolerance;
    };
    if (b[2] - a[2] < 0 && onBorder(a[0], b[0], bmax[0]))
        return DT_EXT_LINK | 0;
    if (b[0] - a[0] > 0 && onBorder(a[2], b[2], bmax[2]))
        return DT_EXT_LINK | 2;
    if (b[2] - a[2] > 0 && onBorder(a[0], b[0], bmin[0]))
        return DT_EXT_LINK | 4;
    if (b[0] - a[0] < 0 && onBorder(a[2], b[2], bmin[2]))
        return DT_EXT_LINK | 6;
    return 0;
}

// Hands out the next stretch of the buffer and moves the cursor past it, with no padding. The
// calls must follow the order in which Detour reads a tile, and their sizes must add up to the
// allocated total.
template<class T>
T* Section(unsigned char*& cursor, size_t count)
{
    T* section = reinterpret_cast<T*>(cursor);
    cursor += sizeof(T) * count;
    return section;
}
} // namespace

bool TileToDynamicMesh(const dtMeshTile* tile, DynamicMesh& mesh, const Vector3f& offset)
{
    if (tile == nullptr || tile->header == nullptr)
        return false;
    const dtMeshHeader& header = *tile->header;
    mesh.Reserve(size_t(header.vertCount), size_t(header.polyCount));
    for (int i = 0; i < header.vertCount; ++i)
    {
        const float* v = &tile->verts[i * 3];
        // Vertices go in by source order, including those no ground polygon uses, because
        // poly.verts is passed on unchanged below.
        mesh.AddVertex(Vector3f(v[0], v[1], v[2]) - offset);
    }
    for (int i = 0; i < header.polyCount; ++i)
    {
        const dtPoly& poly = tile->polys[i];
        // Off-mesh connection polygons are segments with no area to clip, so they are left out.
        // The index i travels along as the polygon's data and comes back from GetData.
        if (poly.getType() == DT_POLYTYPE_GROUND)
            mesh.AddPolygon(poly.verts, i, poly.vertCount);
    }
    return true;
}

unsigned char* DynamicMeshToTile(int& dataSize, const DynamicMesh& mesh, const dtMeshTile* tile, const Vector3f& offset,
    int incomingConnections)
{
    dataSize = 0;
    if (tile == nullptr || tile->header == nullptr)
        return nullptr;
    const dtMeshHeader& source = *tile->header;
    const int polyCount = int(mesh.GetPolyCount());
    const int vertCount = int(mesh.GetVertexCount());
    const int conCount = source.offMeshConCount;
    if (polyCount > kMaxCarvedTilePolygons)
    {
        ErrorString(Format("NavMesh carving failed. Too many polygons created (%i where maximum is %i)", polyCount,
            kMaxCarvedTilePolygons));
        return nullptr;
    }
    // Polygon vertex indices are 16 bits wide.
    if (int64_t(vertCount) + 2 * int64_t(conCount) > 0xffff)
        return nullptr;
    // The connections' end points are the source's last vertices.
    if (source.vertCount < 2 * conCount)
        return nullptr;
    const bool heightMesh = (source.flags & DT_TILE_HAS_HEIGHT_MESH) != 0;

    int detailVertCount = 0, detailTriCount = 0, linkCount = kLinksPerConnection * conCount
        + kLinksPerIncomingConnection * (incomingConnections > 0 ? incomingConnections : 0);
    for (int i = 0; i < polyCount; ++i)
    {
        const DynamicMesh::Poly& poly = mesh.GetPoly(size_t(i));
        const int s = mesh.GetData(size_t(i));
        // A source index must name a ground polygon with a detail mesh. The later loops index the
        // source arrays with it and do not test again.
        if (s < 0 || s >= source.offMeshBase || s >= source.detailMeshCount)
            return nullptr;
        const dtDetailMesh& detail = tile->detailMeshes[s];
        // Each piece that keeps its detail gets a copy of its own: three pieces of a polygon with
        // 20 detail vertices need 60. The other pieces need only the n - 2 triangles of a fan.
        if (heightMesh || poly.carved == 0)
        {
            detailVertCount += detail.vertCount;
            detailTriCount += detail.triCount;
        }
        else
            detailTriCount += poly.vertexCount - 2;
        // A quad with three inner neighbours and one open edge reserves 3 + 4 = 7 links. Walls
        // left by a cut also have neighbour 0 and are counted as border edges, so the pool may be
        // larger than needed.
        for (int e = 0; e < poly.vertexCount; ++e)
            linkCount += poly.neighbours[e] == 0 ? kLinksPerBorderEdge : 1;
    }

    dtMeshHeader header = source;
    header.polyCount = polyCount + conCount;
    header.vertCount = vertCount + 2 * conCount;
    header.maxLinkCount = linkCount;
    header.detailMeshCount = polyCount;
    header.detailVertCount = detailVertCount;
    header.detailTriCount = detailTriCount;
    // The source's bounding-volume tree refers to the old polygons. Without a tree, Detour goes
    // through the polygons of the tile one by one.
    header.bvNodeCount = 0;
    header.offMeshConCount = conCount;
    header.offMeshBase = polyCount;

    const size_t size = sizeof(dtMeshHeader) + sizeof(float) * 3 * size_t(header.vertCount) + sizeof(dtPoly) * size_t(header.polyCount)
        + sizeof(dtLink) * size_t(linkCount) + sizeof(dtDetailMesh) * size_t(polyCount) + sizeof(float) * 3 * size_t(detailVertCount)
        + sizeof(unsigned short) * 4 * size_t(detailTriCount) + sizeof(dtOffMeshConnection) * size_t(conCount);
    // Detour takes the size of a tile as an int.
    if (size > size_t(INT32_MAX))
        return nullptr;
    unsigned char* data = static_cast<unsigned char*>(dtAlloc(size));
    if (data == nullptr)
        return nullptr;
    // Unused vertex and neighbour entries, and the whole link section, are left at zero.
    std::memset(data, 0, size);

    unsigned char* cursor = data;
    dtMeshHeader* outHeader = Section<dtMeshHeader>(cursor, 1);
    float* verts = Section<float>(cursor, 3 * size_t(header.vertCount));
    dtPoly* polys = Section<dtPoly>(cursor, size_t(header.polyCount));
    Section<dtLink>(cursor, size_t(linkCount));
    dtDetailMesh* detailMeshes = Section<dtDetailMesh>(cursor, size_t(polyCount));
    float* detailVerts = Section<float>(cursor, 3 * size_t(detailVertCount));
    unsigned short* detailTris = Section<unsigned short>(cursor, 4 * size_t(detailTriCount));
    dtOffMeshConnection* cons = Section<dtOffMeshConnection>(cursor, size_t(conCount));

    for (int i = 0; i < vertCount; ++i)
    {
        // Back to world space; BorderCode needs this, as it compares with the bounds in the source
        // header.
        const Vector3f v = mesh.GetVertex(size_t(i)) + offset;
        verts[i * 3 + 0] = v.x;
        verts[i * 3 + 1] = v.y;
        verts[i * 3 + 2] = v.z;
    }

    for (int i = 0; i < polyCount; ++i)
    {
        const DynamicMesh::Poly& in = mesh.GetPoly(size_t(i));
        dtPoly& poly = polys[i];
        const unsigned char area = tile->polys[mesh.GetData(size_t(i))].getArea();
        poly.vertCount = in.vertexCount;
        poly.setArea(area);
        poly.setType(DT_POLYTYPE_GROUND);
        // The flags are derived from the area and not copied from the source polygon: area 3 gives
        // 8. From 32 up the shift would be undefined, so the flags are 0.
        poly.flags = area < 32 ? 1u << area : 0u;
        for (int e = 0; e < in.vertexCount; ++e)
        {
            poly.verts[e] = in.vertices[e];
            poly.neis[e] = in.neighbours[e];
        }
        // A separate pass, because an edge needs the index of its next vertex, which the loop
        // above has to fill first.
        for (int e = 0; e < in.vertexCount; ++e)
        {
            if (poly.neis[e] != 0)
                continue;
            const float* a = &verts[poly.verts[e] * 3];
            const float* b = &verts[poly.verts[(e + 1) % in.vertexCount] * 3];
            poly.neis[e] = BorderCode(a, b, source.bmin, source.bmax);
        }
    }

    uint32_t vertBase = 0, triBase = 0;
    for (int i = 0; i < polyCount; ++i)
    {
        const DynamicMesh::Poly& in = mesh.GetPoly(size_t(i));
        const int s = mesh.GetData(size_t(i));
        const dtDetailMesh& from = tile->detailMeshes[s];
        dtDetailMesh& to = detailMeshes[i];
        to.vertBase = vertBase;
        to.triBase = triBase;
        // The exact opposite of the test in the counting pass; if the two drifted apart, the
        // writes would overrun or leave gaps in the detail sections.
        if (!heightMesh && in.carved != 0)
        {
            // A cut polygon has no detail of its own: a plain fan with its outline flags.
            const int n = in.vertexCount;
            to.vertBase = 0;
            to.vertCount = 0;
            to.triCount = uint16_t(n - 2);
            for (int j = 0; j < n - 2; ++j)
            {
                unsigned short* tri = &detailTris[(triBase + uint32_t(j)) * 4];
                tri[0] = 0;
                tri[1] = uint16_t(j + 1);
                tri[2] = uint16_t(j + 2);
                // Two bits per triangle edge, set where the edge lies on the outline. The middle
                // edge always does, the first only in the first triangle and the last only in the
                // last one. Five vertices give 0x5, 0x4 and 0x14; a lone triangle gives 0x15.
                tri[3] = uint16_t(0x4 | (j == 0 ? 0x1 : 0) | (j == n - 3 ? 0x10 : 0));
            }
            triBase += uint32_t(n - 2);
            continue;
        }
        to.vertCount = from.vertCount;
        to.triCount = from.triCount;
        std::memcpy(&detailVerts[vertBase * 3], &tile->detailVerts[from.vertBase * 3], sizeof(float) * 3 * from.vertCount);
        std::memcpy(&detailTris[triBase * 4], &tile->detailTris[from.triBase * 4], sizeof(unsigned short) * 4 * from.triCount);
        if (heightMesh)
        {
            // Detail indices count the polygon's corners first and its detail vertices after them.
            // When a quad becomes a piece with five corners, the first detail vertex moves from
            // index 4 to 5, so the shift is 1.
            const int shift = int(in.vertexCount) - int(tile->polys[s].vertCount);
            for (uint32_t t = 0; t < from.triCount; ++t)
            {
                unsigned short* tri = &detailTris[(triBase + t) * 4];
                for (int k = 0; k < 3; ++k)
                    tri[k] = uint16_t(int(tri[k]) + shift);
                // The copied flags described the outline of the source polygon, so no edge is
                // marked here.
                tri[3] = 0;
            }
        }
        vertBase += from.vertCount;
        triBase += from.triCount;
    }

    if (conCount > 0)
    {
        // The copied polygons and connections still carry the source's numbering and are
        // renumbered in the loop below.
        std::memcpy(&polys[polyCount], &tile->polys[source.offMeshBase], sizeof(dtPoly) * size_t(conCount));
        std::memcpy(cons, tile->offMeshCons, sizeof(dtOffMeshConnection) * size_t(conCount));
        std::memcpy(&verts[vertCount * 3], &tile->verts[(source.vertCount - 2 * conCount) * 3], sizeof(float) * 6 * size_t(conCount));
        for (int j = 0; j < conCount; ++j)
        {
            dtPoly& poly = polys[polyCount + j];
            // The copied value refers to the source tile's links, not to the new pool.
            poly.firstLink = 0;
            // The end points follow the mesh vertices in pairs: with 120 of them, connection 1
            // uses 122 and 123. With 40 ground polygons its own polygon is 41.
            poly.verts[0] = uint16_t(vertCount + 2 * j);
            poly.verts[1] = uint16_t(vertCount + 2 * j + 1);
            cons[j].poly = uint16_t(polyCount + j);
        }
    }

    *outHeader = header;
    // Set only on success, so a null result always comes with size 0. The buffer is from dtAlloc
    // and belongs to the caller until a mesh accepts it.
    dataSize = int(size);
    return data;
}
