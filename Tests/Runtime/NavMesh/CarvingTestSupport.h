/*
 * Supplies navigation meshes and obstacles for carving tests and measures the result without
 * relying on the carving code. GridSetWithRadius produces the bytes of a tile set, LoadSet turns
 * them into an owned mesh, and MakeBox describes an obstacle to cut with. GroundArea sums what is
 * left of a tile, to be held against SquareInsideHull, which works out separately how much of a
 * flat square a hull covers. ExpectTileInvariants compares a tile with a header and connections
 * taken from its source, so those must be captured before the carve; Connections makes such a
 * copy. Areas and windings are all taken in the xz plane and ignore height.
 */
#pragma once

// Carving checks shared by the tile and update tests: a mesh over a tile set, the area of a
// tile's ground polygons, the reference cut of the floor square by a hull, and the invariants
// every carved tile keeps.

#include <cmath>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/NavMesh/Carving/DynamicMesh.h"
#include "Tests/Support/NavMeshTileBuilder.h"

namespace CarvingTest
{
// Detour allocates the mesh with its own allocator, so it has to go back through dtFreeNavMesh and
// not through delete.
struct MeshDeleter
{
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
using MeshPtr = std::unique_ptr<dtNavMesh, MeshDeleter>;

inline MeshPtr LoadSet(const std::vector<unsigned char>& set)
{
    // EXPECT and not ASSERT, because ASSERT needs a function returning void. After a failed load
    // the caller still gets the mesh object.
    MeshPtr mesh(dtAllocNavMesh());
    EXPECT_TRUE(dtStatusSucceed(mesh->initTiles(set.data(), int(set.size()))));
    return mesh;
}

// Grid tiles with their agent radius changed, in slots 0.. with salt 1.
inline std::vector<unsigned char> GridSetWithRadius(const NavMeshTiles::Grid& grid, float radius, bool centreDetail = false)
{
    const dtNavMeshParams params = NavMeshTiles::GridParams(grid);
    std::vector<NavMeshTiles::TileInput> tiles = NavMeshTiles::GridTiles(grid);
    std::vector<NavMeshTiles::SavedTile> saved;
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        // Both values must be set before BuildTile, which turns the input into the tile's final
        // bytes.
        tiles[i].walkableRadius = radius;
        tiles[i].centreDetail = centreDetail;
        saved.push_back({NavMeshTiles::EncodeTileRef(params, 1, unsigned(i)), NavMeshTiles::BuildTile(tiles[i])});
    }
    return NavMeshTiles::BuildTileSet(params, saved);
}

inline Vector3f Vertex(const dtMeshTile& tile, int index)
{
    // The index counts vertices, not floats: vertex 2 starts at float 6.
    const float* v = &tile.verts[index * 3];
    return Vector3f(v[0], v[1], v[2]);
}

// Signed so that the tiles' winding (clockwise seen from above, x right, z up) is positive.
inline float PolygonArea(const std::vector<Vector3f>& points)
{
    // Shoelace sum over x and z. For the unit square (0,0), (0,1), (1,1), (1,0) the terms are 0,
    // 1, 1 and 0, which gives an area of 1; the opposite winding gives -1.
    float area = 0;
    for (size_t i = 0; i < points.size(); ++i)
    {
        const Vector3f& a = points[i];
        const Vector3f& b = points[(i + 1) % points.size()];
        area += a.z * b.x - a.x * b.z;
    }
    return area * 0.5F;
}

inline std::vector<Vector3f> PolygonPoints(const dtMeshTile& tile, int p)
{
    std::vector<Vector3f> points;
    for (int j = 0; j < tile.polys[p].vertCount; ++j)
        points.push_back(Vertex(tile, tile.polys[p].verts[j]));
    return points;
}

inline double GroundArea(const dtMeshTile& tile)
{
    double area = 0;
    // Polygons from offMeshBase on are off-mesh connections with two vertices and no area. Since
    // the sum is signed, a polygon wound the wrong way lowers it, and overlapping polygons count
    // twice.
    for (int p = 0; p < tile.header->offMeshBase; ++p)
        area += PolygonArea(PolygonPoints(tile, p));
    return area;
}

// The square [x0, x1] x [z0, z1] at height y, minus nothing: the part inside the hull (planes
// relative to `centre`), by plain Sutherland-Hodgman in the plane.
inline double SquareInsideHull(float x0, float x1, float z0, float z1, float y, const CarveHull& hull, const Vector3f& centre)
{
    // The corners follow the tiles' winding, so the area returned is positive.
    std::vector<Vector3f> poly = {{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}};
    for (int i = 0; i < hull.count && !poly.empty(); ++i)
    {
        const Plane& plane = hull.planes[i];
        // Negative means inside, as the plane normals point out of the hull.
        auto distance = [&](const Vector3f& p) { return double(Dot(plane.normal, p - centre)) + plane.distance; };
        std::vector<Vector3f> out;
        for (size_t k = 0; k < poly.size(); ++k)
        {
            const Vector3f& a = poly[k];
            const Vector3f& b = poly[(k + 1) % poly.size()];
            const double da = distance(a), db = distance(b);
            // A corner lying exactly on the plane is kept here, and the strict comparisons below
            // then add no crossing point for it, so it is not put in twice.
            if (da <= 0)
                out.push_back(a);
            // With da = -1 and db = 3 the crossing lies at -1 / -4 = 0.25 of the way from a to b.
            if ((da < 0 && db > 0) || (da > 0 && db < 0))
                out.push_back(a + (b - a) * float(da / (da - db)));
        }
        poly = out;
    }
    // A hull that misses the square, or touches it at just a point or an edge, can leave fewer
    // than three points.
    return poly.size() < 3 ? 0.0 : PolygonArea(poly);
}

// What a carved tile keeps of its source and what every tile must satisfy.
inline void ExpectTileInvariants(const dtNavMesh& mesh, const dtMeshTile& tile, const dtMeshHeader& source,
    const std::vector<dtOffMeshConnection>& sourceCons)
{
    const dtMeshHeader& h = *tile.header;
    EXPECT_EQ(h.x, source.x);
    EXPECT_EQ(h.y, source.y);
    EXPECT_EQ(h.layer, source.layer);
    for (int k = 0; k < 3; ++k)
    {
        // Exact comparison is meant: the bounds have to be carried over, not computed anew from
        // the carved vertices.
        EXPECT_EQ(h.bmin[k], source.bmin[k]);
        EXPECT_EQ(h.bmax[k], source.bmax[k]);
    }
    // A carved tile has no bounding-volume tree.
    EXPECT_EQ(h.bvNodeCount, 0);
    EXPECT_EQ(h.offMeshConCount, int(sourceCons.size()));
    // Ground polygons come first, then one polygon per connection. With 10 ground polygons and 2
    // connections, the connections use polygons 10 and 11 and polyCount is 12.
    EXPECT_EQ(h.polyCount, h.offMeshBase + h.offMeshConCount);
    EXPECT_EQ(mesh.getTileAt(h.x, h.y, h.layer), &tile);
    for (int k = 0; k < h.offMeshConCount; ++k)
    {
        const dtOffMeshConnection& con = tile.offMeshCons[k];
        EXPECT_EQ(con.poly, h.offMeshBase + k);
        EXPECT_EQ(tile.polys[con.poly].getType(), DT_POLYTYPE_OFFMESH_CONNECTION);
        EXPECT_EQ(tile.polys[con.poly].vertCount, 2);
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(con.pos[c], sourceCons[size_t(k)].pos[c]);
        EXPECT_EQ(con.rad, sourceCons[size_t(k)].rad);
    }
    for (int p = 0; p < h.offMeshBase; ++p)
    {
        const dtPoly& poly = tile.polys[p];
        // The loops below rely on these limits, hence ASSERT. It leaves only this function; the
        // calling test runs on.
        ASSERT_GE(poly.vertCount, 3) << p;
        ASSERT_LE(poly.vertCount, 6) << p;
        const std::vector<Vector3f> pts = PolygonPoints(tile, p);
        const int n = poly.vertCount;
        for (int j = 0; j < n; ++j)
        {
            const Vector3f& a = pts[size_t((j + n - 1) % n)];
            const Vector3f& b = pts[size_t(j)];
            const Vector3f& c = pts[size_t((j + 1) % n)];
            // Every corner must turn strictly the same way, so the polygon is convex. For (x, z)
            // corners (0,0), (0,1), (1,1) the value is 1; three points in a line give 0 and fail.
            EXPECT_GT((b.z - a.z) * (c.x - a.x) - (b.x - a.x) * (c.z - a.z), 0.0F) << "polygon " << p << " corner " << j;
        }
        for (int e = 0; e < n; ++e)
        {
            // Edge e runs from vertex e to the next one. Its entry is 0 for no neighbour, has
            // DT_EXT_LINK set on a tile border, and otherwise holds the neighbour's index plus
            // one.
            const unsigned short nei = poly.neis[e];
            const Vector3f& a = pts[size_t(e)];
            const Vector3f& b = pts[size_t((e + 1) % n)];
            if (nei != 0 && (nei & DT_EXT_LINK) == 0)
            {
                // The neighbour runs the same edge the other way and names this polygon back.
                const int q = nei - 1;
                // A neighbour must be a ground polygon, and the index is used right below.
                ASSERT_LT(q, h.offMeshBase);
                bool back = false;
                // Vertex indices are compared, not positions: two polygons that meet at duplicated
                // vertices do not count as connected.
                for (int f = 0; f < tile.polys[q].vertCount; ++f)
                    back = back || (tile.polys[q].neis[f] == p + 1 && tile.polys[q].verts[f] == poly.verts[(e + 1) % n]
                                       && tile.polys[q].verts[(f + 1) % tile.polys[q].vertCount] == poly.verts[e]);
                EXPECT_TRUE(back) << "polygon " << p << " edge " << e;
                continue;
            }
            // Both ends have to lie within 0.01 of the border; an edge that merely ends there is
            // an inner one.
            auto near = [](float u, float v, float border) { return std::fmax(std::fabs(u - border), std::fabs(v - border)) < 0.01F; };
            unsigned short expected = 0;
            // With this winding the polygon lies to the right of its edges, so each border is
            // followed in one direction only. In a tile from 0 to 10, the edge from (10, 7) to
            // (10, 2) runs towards lower z on the upper x border and must hold 0x8000.
            if (b.z - a.z < 0 && near(a.x, b.x, h.bmax[0]))
                expected = 0x8000;
            else if (b.x - a.x > 0 && near(a.z, b.z, h.bmax[2]))
                expected = 0x8002;
            else if (b.z - a.z > 0 && near(a.x, b.x, h.bmin[0]))
                expected = 0x8004;
            else if (b.x - a.x < 0 && near(a.z, b.z, h.bmin[2]))
                expected = 0x8006;
            // Works both ways: a border edge needs the code of its side, and an edge left by a cut
            // inside the tile must hold 0.
            EXPECT_EQ(nei, expected) << "polygon " << p << " edge " << e;
        }
    }
}

inline std::vector<dtOffMeshConnection> Connections(const dtMeshTile& tile)
{
    // The copy stays usable after the tile's own data has been replaced.
    return std::vector<dtOffMeshConnection>(tile.offMeshCons, tile.offMeshCons + tile.header->offMeshConCount);
}

// A box obstacle: centre, half-extents and a turn about y in degrees.
struct Box
{
    Matrix4x4f transform;
    Vector3f size;
    MinMaxAABB bounds;
};

inline Box MakeBox(const Vector3f& centre, const Vector3f& halfExtents, float yawDegrees = 0, float tiltDegrees = 0)
{
    Box box;
    const float yaw = yawDegrees * 3.14159265F / 180.0F, tilt = tiltDegrees * 3.14159265F / 180.0F;
    // Rotation about y, then about x.
    const float cy = std::cos(yaw), sy = std::sin(yaw), cx = std::cos(tilt), sx = std::sin(tilt);
    // These are the images of the box's own axes. The tilt is about the box's own x axis, which
    // the yaw has already turned; with no tilt, ay stays (0, 1, 0).
    const Vector3f ax(cy, 0, -sy);
    const Vector3f ay(sy * sx, cx, cy * sx);
    const Vector3f az(sy * cx, -sx, cy * cx);
    const Vector3f axes[3] = {ax, ay, az};
    box.transform.SetIdentity();
    // Each axis fills a column, so a local point is mapped to ax * x + ay * y + az * z plus the
    // centre in column 3.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            box.transform.Get(r, c) = axes[c][r];
    box.transform.Get(0, 3) = centre.x;
    box.transform.Get(1, 3) = centre.y;
    box.transform.Get(2, 3) = centre.z;
    box.size = halfExtents;
    AABB world;
    // The bounds enclose the turned box and are larger than it: half-extents of 1 with a yaw of 45
    // degrees reach about 1.414 along x and z.
    TransformAABBSlow(AABB(Vector3f(0, 0, 0), halfExtents), box.transform, world);
    box.bounds = MinMaxAABB(world.GetMin(), world.GetMax());
    return box;
}
} // namespace CarvingTest
