// Navigation tiles for the navigation tests and benchmarks: convex polygons in, tile and tile-set
// blobs out (neighbours from shared edges, border edges within 0.01 of the tile's bounds, fan
// detail meshes, an optional bounding-volume tree, off-mesh connections), and the grid scenarios
// built with it.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "External/Recast/Detour/Source/DetourNavMesh.h"

namespace NavMeshTiles
{
struct Vec3
{
    float x, y, z;
};

// Convex, wound so that a point inside lies on the inner side of every edge (clockwise seen from
// above with x to the right and z up).
struct Polygon
{
    std::vector<Vec3> verts;
    unsigned char area = 0;
    unsigned char wallEdges = 0; // bit j: edge j is a wall even where another polygon shares it
};

struct OffMeshConnection
{
    Vec3 start, end;
    float radius = 0.5f;
    bool bidirectional = true;
    unsigned char area = 0;
    float costOverride = -1.0f;
    unsigned int instanceID = 0;
};

struct TileInput
{
    int x = 0, y = 0, layer = 0;
    Vec3 bmin{0, 0, 0}, bmax{0, 0, 0};
    std::vector<Polygon> polygons;
    std::vector<OffMeshConnection> connections;
    bool tree = true;
    // Detail triangles fan from a detail vertex at each polygon's centroid instead of vertex 0.
    bool centreDetail = false;
    float walkableHeight = 2.0f;
    float walkableRadius = 0.3f;
    float walkableClimb = 0.5f;
    float bvQuantFactor = 10.0f;
    int extraLinks = 4;
};

// One tile blob (16-byte aligned storage).
std::vector<unsigned char> BuildTile(const TileInput& input);

struct SavedTile
{
    dtTileRef ref = 0; // 0 writes an empty record
    std::vector<unsigned char> data;
};
std::vector<unsigned char> BuildTileSet(const dtNavMeshParams& params, const std::vector<SavedTile>& tiles);
// The reference a mesh initialised with `params` gives slot `slot` with `salt`.
dtTileRef EncodeTileRef(const dtNavMeshParams& params, unsigned int salt, unsigned int slot);

// Grid scenarios: square cells of size 1 in tiles of `cellsPerTile` cells, y = 0; a blocked cell
// has no polygon. Each open cell is one quad, in row-major order within its tile (z rows, x
// columns), so PolyIndex below names it.
struct Grid
{
    int tilesX = 1, tilesZ = 1;
    int cellsPerTile = 10;
    std::function<bool(int gx, int gz)> blocked;
    // A wall between two open cells side by side (gx + 1 or gz + 1 is the second cell).
    std::function<bool(int gx, int gz, int gx2, int gz2)> separated;
    std::vector<OffMeshConnection> connections; // placed in the tile of their start point
    bool tree = true;
};
std::vector<TileInput> GridTiles(const Grid& grid);
// Tile set with tile i (row-major over tiles) in slot i, salt 1.
std::vector<unsigned char> GridTileSet(const Grid& grid);
dtNavMeshParams GridParams(const Grid& grid);
// Polygon index of global cell (gx, gz) in its tile, -1 for a blocked cell.
int PolyIndex(const Grid& grid, int gx, int gz);

// The path scenario: 3 x 3 tiles of 10 x 10 cells. A wall along x = 19 with one gap at cell
// z = 9; an L corridor from cell (3, 24) along +x to (12, 24), then +z to (12, 28); an island
// (cells 3..5 x 3..5) sealed off; one bidirectional off-mesh connection across the wall from
// (18.5, 0, 15.5) to (20.5, 0, 15.5).
Grid PathScenario();
// A maze of `size` x `size` open cells (one polygon each) in 10 x 10 tiles: walls between cells
// except along a seeded spanning tree, plus `loopPercent` of the remaining walls opened.
Grid MazeScenario(int size, uint32_t seed, int loopPercent);

// The damaged-blob corpus's source: two tiles of 3 x 3 cells (one blocked), detail vertices at the
// centres, a tree and one connection across the border.
std::vector<unsigned char> DamageScenarioSet();
// One seeded mutation of the corpus: 1 to 4 bytes set, flipped or saturated.
void MutateBytes(std::vector<unsigned char>& bytes, std::mt19937& rng);
} // namespace NavMeshTiles
