// Meshes and queries owned for one test, loaded from the builder's tiles, with references named by
// grid cell.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "Tests/Support/NavMeshTileBuilder.h"

// Loads a grid scenario into a real Detour mesh and query and wraps the calls that tests repeat.
// Tile bytes go through LoadTileSet into an owned mesh, the query is created on that mesh, and
// cell coordinates are turned into polygon references from the mesh's current state. The corridor
// from FindPath feeds StraightPath, whose corners can be compared and printed by GoogleTest.
struct NavMeshDeleter
{
    void operator()(dtNavMesh* mesh) const { dtFreeNavMesh(mesh); }
};
struct NavMeshQueryDeleter
{
    void operator()(dtNavMeshQuery* query) const { dtFreeNavMeshQuery(query); }
};
using NavMeshPtr = std::unique_ptr<dtNavMesh, NavMeshDeleter>;
using NavMeshQueryPtr = std::unique_ptr<dtNavMeshQuery, NavMeshQueryDeleter>;

// Returns the mesh even when loading fails, so callers need the status to tell a loaded mesh from
// an unusable one.
inline NavMeshPtr LoadTileSet(const std::vector<unsigned char>& set, dtStatus* status = nullptr)
{
    NavMeshPtr mesh(dtAllocNavMesh());
    const dtStatus s = mesh->initTiles(set.data(), static_cast<int>(set.size()));
    if (status)
        *status = s;
    return mesh;
}

// A grid scenario loaded from its tile set, tile (tx, tz) in slot tz * tilesX + tx.
class LoadedGrid
{
public:
    explicit LoadedGrid(const NavMeshTiles::Grid& grid, int maxNodes = 2048)
        : m_grid(grid), m_set(NavMeshTiles::GridTileSet(grid))
    {
        dtStatus status;
        mesh = LoadTileSet(m_set, &status);
        // A constructor cannot use the ASSERT macros, which return from the function, so a failed
        // load is recorded and construction goes on.
        EXPECT_EQ(DT_SUCCESS, status);
        query.reset(dtAllocNavMeshQuery(mesh.get(), maxNodes));
    }

    int Slot(int gx, int gz) const
    {
        const int c = m_grid.cellsPerTile;
        // Integer division finds the tile row and column. With 10 cells per tile and 3 tiles in a
        // row, cell (18, 15) gives 15 / 10 * 3 + 18 / 10 = 4.
        return gz / c * m_grid.tilesX + gx / c;
    }
    dtPolyRef Cell(int gx, int gz) const
    {
        const int slot = Slot(gx, gz);
        // The salt is read from the tile at each call, so a reference matches the tile now in the
        // slot; one kept from before a removal may not.
        return mesh->encodePolyId(mesh->getTile(slot)->salt, static_cast<unsigned int>(slot),
            static_cast<unsigned int>(NavMeshTiles::PolyIndex(m_grid, gx, gz)));
    }
    // The polygon of the off-mesh connection `index` of the tile holding cell (gx, gz).
    dtPolyRef Connection(int gx, int gz, int index) const
    {
        // The cell only selects the tile; the index alone picks the connection within it.
        return mesh->GetPolyRefFromStaticOffMeshLinkIndex(Slot(gx, gz), index);
    }
    const dtMeshTile* TileOf(int gx, int gz) const { return mesh->getTile(Slot(gx, gz)); }
    const std::vector<unsigned char>& Set() const { return m_set; }

    dtPolyRef Nearest(const float* pos) const
    {
        // Half extents of the search box. At 0.1 sideways, a point in the middle of a cell touches
        // that cell only: x = 0.5 covers 0.4 to 0.6. If no polygon is found the result is 0, the
        // null reference.
        const float ext[3] = {0.1f, 1.0f, 0.1f};
        dtPolyRef ref = 0;
        query->findNearestPoly(pos, ext, &filter, &ref, nullptr);
        return ref;
    }

    // A whole sliced search; the final status is the finalize's.
    std::vector<dtPolyRef> FindPath(const float* start, const float* end, dtStatus* status = nullptr, int maxPath = 256)
    {
        std::vector<dtPolyRef> path(static_cast<size_t>(maxPath));
        int count = 0;
        query->initSlicedFindPath(Nearest(start), Nearest(end), start, end, &filter);
        // The step limit is far above what these grids need, so one call finishes the search. The
        // results of init and update are dropped because the query keeps a failure and finalize
        // reports it.
        query->updateSlicedFindPath(1 << 20, nullptr);
        const dtStatus s = query->finalizeSlicedFindPath(path.data(), &count, maxPath);
        if (status)
            *status = s;
        // Trims the buffer to what was written; a failed search with a count of 0 gives an empty
        // path.
        path.resize(static_cast<size_t>(count));
        return path;
    }

    // Declared before query so that it is destroyed after it, as the query works on this mesh.
    NavMeshPtr mesh;
    NavMeshQueryPtr query;
    dtQueryFilter filter;

private:
    NavMeshTiles::Grid m_grid;
    std::vector<unsigned char> m_set;
};

struct Corner
{
    float x, y, z;
    unsigned char flags;
};

inline std::vector<Corner> StraightPath(const dtNavMeshQuery& query, const float* start, const float* end,
    const std::vector<dtPolyRef>& path, dtStatus* status = nullptr, int maxPoints = 64)
{
    // Three floats per point, so the default of 64 points takes 192 floats.
    std::vector<float> points(static_cast<size_t>(maxPoints) * 3);
    std::vector<unsigned char> flags(static_cast<size_t>(maxPoints));
    std::vector<dtPolyRef> refs(static_cast<size_t>(maxPoints));
    int count = 0;
    const dtStatus s = query.findStraightPath(start, end, path.data(), static_cast<int>(path.size()), points.data(), flags.data(),
        refs.data(), &count, maxPoints);
    if (status)
        *status = s;
    std::vector<Corner> corners;
    for (int i = 0; i < count; ++i)
        corners.push_back({points[i * 3], points[i * 3 + 1], points[i * 3 + 2], flags[static_cast<size_t>(i)]});
    return corners;
}

// Compares exactly, without a tolerance, so expected corners must be the very floats the query
// returns.
inline bool operator==(const Corner& a, const Corner& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.flags == b.flags;
}

// GoogleTest finds this by argument lookup, so it must stay in Corner's namespace. The flags are
// cast to int since an unsigned char would print as a character.
inline void PrintTo(const Corner& c, std::ostream* os)
{
    *os << "(" << c.x << ", " << c.y << ", " << c.z << " flag " << static_cast<int>(c.flags) << ")";
}
