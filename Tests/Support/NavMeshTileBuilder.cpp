/*
 * Builds navigation mesh tiles and tile sets as raw bytes, and makes the grid worlds that tests
 * load from them. A Grid describes cells, blocked cells, walls and connections; GridTiles turns it
 * into one TileInput per tile, BuildTile serializes each of those, and BuildTileSet joins the
 * results behind a set header. GridParams supplies the limits that EncodeTileRef uses to lay out
 * the tile references, so both must come from the same grid. PolyIndex repeats the cell order of
 * GridTiles to find a cell's polygon. The scenario functions fill in grids or whole sets.
 */
#include "Tests/Support/NavMeshTileBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <tuple>

namespace NavMeshTiles
{
namespace
{
// The quantised box of one ground polygon. The index keeps the polygon's number while Subdivide
// reorders the items.
struct Bounds
{
    unsigned short bmin[3];
    unsigned short bmax[3];
    int index;
};

// The number of bits needed to tell v values apart: 8 gives 3, 9 gives 4, and 0 or 1 gives 0.
unsigned int Log2OfNextPow2(int v)
{
    unsigned int p = 1;
    unsigned int bits = 0;
    while (p < static_cast<unsigned int>(v))
    {
        p <<= 1;
        bits++;
    }
    return bits;
}

// Minimum corners are rounded down and maximum corners up, so the quantised box does not cut into
// the polygon. With base 0 and factor 4, 2.3 becomes 9.2 and then 9 or 10. Values outside 16 bits
// are clamped, since casting them directly would not be defined.
unsigned short Quantise(float v, float base, float factor, bool up)
{
    const float q = (v - base) * factor;
    const float r = up ? std::ceil(q) : std::floor(q);
    return static_cast<unsigned short>(std::clamp(r, 0.0f, 65535.0f));
}

// Nodes in depth-first order; an internal node's i is minus the size of its subtree.
void Subdivide(std::vector<Bounds>& items, int imin, int imax, std::vector<dtBVTreeNode>& nodes)
{
    // The node is remembered by index, not by reference, because the recursive calls append to the
    // vector and may move its storage. The node takes its place before its children, which gives
    // the depth-first order.
    const int icur = static_cast<int>(nodes.size());
    nodes.push_back(dtBVTreeNode{});
    // A leaf stores the polygon's index, which is zero or more, so the sign of i tells it from an
    // internal node.
    if (imax - imin == 1)
    {
        dtBVTreeNode& leaf = nodes[icur];
        std::memcpy(leaf.bmin, items[imin].bmin, sizeof(leaf.bmin));
        std::memcpy(leaf.bmax, items[imin].bmax, sizeof(leaf.bmax));
        leaf.i = items[imin].index;
        return;
    }
    unsigned short bmin[3] = {65535, 65535, 65535};
    unsigned short bmax[3] = {0, 0, 0};
    for (int i = imin; i < imax; ++i)
    {
        for (int k = 0; k < 3; ++k)
        {
            bmin[k] = std::min(bmin[k], items[i].bmin[k]);
            bmax[k] = std::max(bmax[k], items[i].bmax[k]);
        }
    }
    // Picks the longest axis of the joint box; on a tie the earlier axis stays.
    int axis = 0;
    for (int k = 1; k < 3; ++k)
    {
        if (bmax[k] - bmin[k] > bmax[axis] - bmin[axis])
            axis = k;
    }
    // Stable, so boxes with equal minimums keep their order and the same input gives the same
    // bytes.
    std::stable_sort(items.begin() + imin, items.begin() + imax,
        [axis](const Bounds& a, const Bounds& b) { return a.bmin[axis] < b.bmin[axis]; });
    // Halves by count, not by position, so neither side is empty: 5 items split into 2 and 3. A
    // range of n items makes 2n - 1 nodes.
    const int isplit = imin + (imax - imin) / 2;
    Subdivide(items, imin, isplit, nodes);
    Subdivide(items, isplit, imax, nodes);
    dtBVTreeNode& node = nodes[icur];
    std::memcpy(node.bmin, bmin, sizeof(bmin));
    std::memcpy(node.bmax, bmax, sizeof(bmax));
    // With two items the root is node 0 and three nodes exist by now, so i is -3: a search that
    // misses this box jumps three nodes ahead, past the whole subtree.
    node.i = -(static_cast<int>(nodes.size()) - icur);
}

// Direction of the tile holding `p`, seen from a tile with these bounds; 0xff inside.
unsigned char SideOf(const Vec3& p, const Vec3& bmin, const Vec3& bmax)
{
    // The maximum sides count as outside and the minimum sides as inside, so a point on a shared
    // side belongs to one tile only. Corners are tested before sides, since a corner point also
    // passes a side test. Height plays no part.
    const bool xp = p.x >= bmax.x, zp = p.z >= bmax.z, xm = p.x < bmin.x, zm = p.z < bmin.z;
    if (xp && zp)
        return 1;
    if (xm && zp)
        return 3;
    if (xm && zm)
        return 5;
    if (xp && zm)
        return 7;
    if (xp)
        return 0;
    if (zp)
        return 2;
    if (xm)
        return 4;
    if (zm)
        return 6;
    return 0xff;
}

unsigned short BorderCode(const Vec3& a, const Vec3& b, const Vec3& bmin, const Vec3& bmax)
{
    const float eps = 0.01f;
    if (b.z - a.z < 0 && std::max(std::fabs(a.x - bmax.x), std::fabs(b.x - bmax.x)) < eps)
        return DT_EXT_LINK | 0;
    if (b.x - a.x > 0 && std::max(std::fabs(a.z - bmax.z), std::fabs(b.z - bmax.z)) < eps)
        return DT_EXT_LINK | 2;
    if (b.z - a.z > 0 && std::max(std::fabs(a.x - bmin.x), std::fabs(b.x - bmin.x)) < eps)
        return DT_EXT_LINK | 4;
    if (b.x - a.x < 0 && std::max(std::fabs(a.z - bmin.z), std::fabs(b.z - bmin.z)) < eps)
        return DT_EXT_LINK | 6;
    return 0;
}

// Appends the raw bytes of the items with no padding between sections, so T must be a type that
// can be copied byte by byte.
template<class T>
void Append(std::vector<unsigned char>& out, const T* items, size_t count)
{
    const size_t at = out.size();
    out.resize(at + sizeof(T) * count);
    // An empty vector's data pointer may be null, so nothing is copied for a count of zero.
    if (count)
        std::memcpy(out.data() + at, items, sizeof(T) * count);
}
} // namespace

// Serializes one tile. Each polygon must fit into dtPoly's vertex array and have at least three
// vertices, and vertex and polygon numbers must fit into 16 bits. All polygons need the same
// winding, or shared edges are not recognised.
std::vector<unsigned char> BuildTile(const TileInput& input)
{
    std::vector<Vec3> verts;
    std::map<std::tuple<float, float, float>, int> vertIndex;
    // Vertices are shared only when their coordinates compare equal. Neighbouring polygons must
    // therefore give exactly the same values, or they get separate vertices and no link.
    auto indexOf = [&](const Vec3& v) {
        const auto key = std::make_tuple(v.x, v.y, v.z);
        auto it = vertIndex.find(key);
        if (it != vertIndex.end())
            return it->second;
        const int i = static_cast<int>(verts.size());
        verts.push_back(v);
        vertIndex.emplace(key, i);
        return i;
    };

    const int groundCount = static_cast<int>(input.polygons.size());
    const int conCount = static_cast<int>(input.connections.size());
    std::vector<dtPoly> polys(static_cast<size_t>(groundCount + conCount));
    // Edges are stored with their direction. Two polygons with the same winding run along a shared
    // edge in opposite directions, so a neighbour is found under (b, a).
    std::map<std::pair<int, int>, std::pair<int, int>> edges; // (a, b) -> (polygon, edge)
    for (int p = 0; p < groundCount; ++p)
    {
        const Polygon& in = input.polygons[static_cast<size_t>(p)];
        dtPoly& poly = polys[static_cast<size_t>(p)];
        std::memset(&poly, 0, sizeof(poly));
        poly.vertCount = static_cast<uint8_t>(in.verts.size());
        for (size_t j = 0; j < in.verts.size(); ++j)
            poly.verts[j] = static_cast<uint16_t>(indexOf(in.verts[j]));
        poly.setArea(in.area);
        poly.setType(DT_POLYTYPE_GROUND);
        // One flag bit per area, so that a filter can pick areas by flags: area 3 gives flag 8.
        poly.flags = 1u << in.area;
        for (int j = 0; j < poly.vertCount; ++j)
            edges[{poly.verts[j], poly.verts[(j + 1) % poly.vertCount]}] = {p, j};
    }

    // Counts the link slots to reserve: one for each side of an inner edge, four for each border
    // edge, four for each connection, plus what the caller asks for. Two quads that share one edge
    // away from the border need 2.
    int linkCount = input.extraLinks + 4 * conCount;
    for (int p = 0; p < groundCount; ++p)
    {
        dtPoly& poly = polys[static_cast<size_t>(p)];
        const unsigned char walls = input.polygons[static_cast<size_t>(p)].wallEdges;
        for (int j = 0; j < poly.vertCount; ++j)
        {
            // A wall edge keeps the zero from the memset, which means no neighbour, and reserves
            // no links.
            if (walls & (1 << j))
                continue;
            const int a = poly.verts[j];
            const int b = poly.verts[(j + 1) % poly.vertCount];
            // The neighbour's own wall bit is tested too, so a wall marked on one side closes the
            // edge from both.
            auto other = edges.find({b, a});
            if (other != edges.end()
                && !(input.polygons[static_cast<size_t>(other->second.first)].wallEdges & (1 << other->second.second)))
            {
                // Stored plus one, because 0 stands for no neighbour: polygon 0 is written as 1.
                poly.neis[j] = static_cast<uint16_t>(other->second.first + 1);
                linkCount += 1;
                continue;
            }
            poly.neis[j] = BorderCode(verts[static_cast<size_t>(a)], verts[static_cast<size_t>(b)], input.bmin, input.bmax);
            if (poly.neis[j])
                linkCount += 4;
        }
    }

    // Connections: two vertices each after the ground vertices, one polygon each after the
    // ground polygons.
    std::vector<dtOffMeshConnection> cons(static_cast<size_t>(conCount));
    // The end points bypass indexOf, so they stay separate from ground vertices at the same place
    // and each connection's pair is adjacent.
    for (int k = 0; k < conCount; ++k)
    {
        const OffMeshConnection& in = input.connections[static_cast<size_t>(k)];
        const int v = static_cast<int>(verts.size());
        verts.push_back(in.start);
        verts.push_back(in.end);
        dtPoly& poly = polys[static_cast<size_t>(groundCount + k)];
        std::memset(&poly, 0, sizeof(poly));
        poly.vertCount = 2;
        poly.verts[0] = static_cast<uint16_t>(v);
        poly.verts[1] = static_cast<uint16_t>(v + 1);
        poly.setArea(in.area);
        poly.setType(DT_POLYTYPE_OFFMESH_CONNECTION);
        poly.flags = 1u << in.area;
        dtOffMeshConnection& con = cons[static_cast<size_t>(k)];
        std::memset(&con, 0, sizeof(con));
        const float pos[6] = {in.start.x, in.start.y, in.start.z, in.end.x, in.end.y, in.end.z};
        std::memcpy(con.pos, pos, sizeof(pos));
        con.rad = in.radius;
        con.costOverride = in.costOverride;
        con.poly = static_cast<uint16_t>(groundCount + k);
        con.flags = in.bidirectional ? DT_OFFMESH_CON_BIDIR : 0;
        // The side on which the end point leaves this tile, or 0xff when both ends belong to it.
        // The start point is taken to lie in this tile.
        con.side = SideOf(in.end, input.bmin, input.bmax);
        con.instanceID = in.instanceID;
    }

    // Detail meshes: a fan per polygon, from vertex 0 or from a centre vertex.
    std::vector<dtDetailMesh> detailMeshes(static_cast<size_t>(groundCount));
    std::vector<Vec3> detailVerts;
    std::vector<unsigned short> detailTris;
    for (int p = 0; p < groundCount; ++p)
    {
        const dtPoly& poly = polys[static_cast<size_t>(p)];
        const int n = poly.vertCount;
        dtDetailMesh& dm = detailMeshes[static_cast<size_t>(p)];
        dm.vertBase = static_cast<uint32_t>(detailVerts.size());
        // Counted in triangles, while detailTris holds four numbers for each: three corners and
        // the flags.
        dm.triBase = static_cast<uint32_t>(detailTris.size() / 4);
        if (input.centreDetail)
        {
            Vec3 c{0, 0, 0};
            for (int j = 0; j < n; ++j)
            {
                const Vec3& v = verts[poly.verts[j]];
                c.x += v.x / n;
                c.y += v.y / n;
                c.z += v.z / n;
            }
            // The average of the corners. It is the polygon's only detail vertex and is addressed
            // as index n, just after the polygon's own vertices 0 to n - 1.
            detailVerts.push_back(c);
            dm.vertCount = 1;
            dm.triCount = static_cast<uint16_t>(n);
            for (int j = 0; j < n; ++j)
            {
                // Each triangle runs from corner j to the next and then to the centre. Only its
                // first edge lies on the polygon's outline, hence the single flag.
                const unsigned short tri[4] = {static_cast<unsigned short>(j), static_cast<unsigned short>((j + 1) % n),
                    static_cast<unsigned short>(n), 0x1};
                detailTris.insert(detailTris.end(), tri, tri + 4);
            }
        }
        else
        {
            dm.vertCount = 0;
            dm.triCount = static_cast<uint16_t>(n - 2);
            for (int j = 0; j < n - 2; ++j)
            {
                // The edge opposite vertex 0 is on the outline in every triangle; the first
                // triangle adds its first edge and the last one its closing edge. A quad gets
                // flags 0x5 and 0x14, and a lone triangle 0x15.
                unsigned short flags = 0x4;
                if (j == 0)
                    flags |= 0x1;
                if (j == n - 3)
                    flags |= 0x10;
                const unsigned short tri[4] = {0, static_cast<unsigned short>(j + 1), static_cast<unsigned short>(j + 2), flags};
                detailTris.insert(detailTris.end(), tri, tri + 4);
            }
        }
    }

    std::vector<dtBVTreeNode> tree;
    // Subdivide needs at least one item, since an empty range would recurse without end. Without a
    // tree the node count in the header is 0. Connections are not put into the tree.
    if (input.tree && groundCount > 0)
    {
        std::vector<Bounds> items(static_cast<size_t>(groundCount));
        for (int p = 0; p < groundCount; ++p)
        {
            const dtPoly& poly = polys[static_cast<size_t>(p)];
            Bounds& b = items[static_cast<size_t>(p)];
            b.index = p;
            const float base[3] = {input.bmin.x, input.bmin.y, input.bmin.z};
            for (int k = 0; k < 3; ++k)
            {
                // Starts inverted and far outside, so the first vertex sets both ends.
                float lo = 1e30f, hi = -1e30f;
                for (int j = 0; j < poly.vertCount; ++j)
                {
                    const Vec3& v = verts[poly.verts[j]];
                    const float c = k == 0 ? v.x : (k == 1 ? v.y : v.z);
                    lo = std::min(lo, c);
                    hi = std::max(hi, c);
                }
                b.bmin[k] = Quantise(lo, base[k], input.bvQuantFactor, false);
                b.bmax[k] = Quantise(hi, base[k], input.bvQuantFactor, true);
            }
        }
        Subdivide(items, 0, groundCount, tree);
    }

    dtMeshHeader header;
    // Zeroes the fields that are not set below and any padding, so equal input gives equal bytes.
    std::memset(&header, 0, sizeof(header));
    header.magic = DT_NAVMESH_MAGIC;
    header.version = DT_NAVMESH_VERSION;
    header.x = input.x;
    header.y = input.y;
    header.layer = input.layer;
    // Includes the connection polygons, while the detail mesh count covers the ground only.
    // offMeshBase is the index at which the connection polygons begin.
    header.polyCount = groundCount + conCount;
    header.vertCount = static_cast<int32_t>(verts.size());
    header.maxLinkCount = linkCount;
    header.detailMeshCount = groundCount;
    header.detailVertCount = static_cast<int32_t>(detailVerts.size());
    header.detailTriCount = static_cast<int32_t>(detailTris.size() / 4);
    header.bvNodeCount = static_cast<int32_t>(tree.size());
    header.offMeshConCount = conCount;
    header.offMeshBase = groundCount;
    header.walkableHeight = input.walkableHeight;
    header.walkableRadius = input.walkableRadius;
    header.walkableClimb = input.walkableClimb;
    header.bmin[0] = input.bmin.x;
    header.bmin[1] = input.bmin.y;
    header.bmin[2] = input.bmin.z;
    header.bmax[0] = input.bmax.x;
    header.bmax[1] = input.bmax.y;
    header.bmax[2] = input.bmax.z;
    header.bvQuantFactor = input.bvQuantFactor;

    // The sections carry no offsets: a reader finds each one by adding up the sizes given by the
    // header's counts. The order here and the counts above must therefore change together.
    std::vector<unsigned char> out;
    Append(out, &header, 1);
    Append(out, verts.data(), verts.size());
    Append(out, polys.data(), polys.size());
    // Zeroed room only; the tile's links are made when it is added to a mesh.
    std::vector<dtLink> links(static_cast<size_t>(linkCount));
    std::memset(links.data(), 0, sizeof(dtLink) * links.size());
    Append(out, links.data(), links.size());
    Append(out, detailMeshes.data(), detailMeshes.size());
    Append(out, detailVerts.data(), detailVerts.size());
    Append(out, detailTris.data(), detailTris.size());
    Append(out, tree.data(), tree.size());
    Append(out, cons.data(), cons.size());
    return out;
}

// Packs the salt above the slot and the slot above the polygon bits, which stay 0 in a tile
// reference. With 9 tiles (4 bits) and 101 polygons (7 bits), salt 1 and slot 2 give 2048 + 256 =
// 2304.
dtTileRef EncodeTileRef(const dtNavMeshParams& params, unsigned int salt, unsigned int slot)
{
    const unsigned int tileBits = Log2OfNextPow2(params.maxTiles);
    const unsigned int polyBits = Log2OfNextPow2(params.maxPolys);
    return (salt << (polyBits + tileBits)) | (slot << polyBits);
}

// Writes the set header, then for each tile a record followed directly by its data.
std::vector<unsigned char> BuildTileSet(const dtNavMeshParams& params, const std::vector<SavedTile>& tiles)
{
    dtNavMeshSetHeader header;
    std::memset(&header, 0, sizeof(header));
    header.magic = DT_NAVMESH_SET_MAGIC;
    header.version = DT_NAVMESH_SET_VERSION;
    header.tileCount = static_cast<int32_t>(tiles.size());
    std::memcpy(header.orig, params.orig, sizeof(header.orig));
    header.tileWidth = params.tileWidth;
    header.tileHeight = params.tileHeight;
    header.maxTiles = params.maxTiles;
    header.maxPolys = params.maxPolys;
    std::vector<unsigned char> out;
    Append(out, &header, 1);
    for (const SavedTile& tile : tiles)
    {
        dtNavMeshTileHeader record;
        record.tileRef = tile.ref;
        // A tile with reference 0 is written as an empty record: it still counts in tileCount, but
        // its size is 0 and no data follows.
        record.dataSize = tile.ref ? static_cast<int32_t>(tile.data.size()) : 0;
        Append(out, &record, 1);
        if (tile.ref)
            Append(out, tile.data.data(), tile.data.size());
    }
    return out;
}

// The polygon number of a cell within its own tile, or -1 when it is blocked. The scan must visit
// cells in the order of GridTiles, row by row along x and skipping blocked cells. In a 3 by 3 tile
// with only (1, 1) blocked, cell (2, 1) is polygon 4.
int PolyIndex(const Grid& grid, int gx, int gz)
{
    const int c = grid.cellsPerTile;
    if (grid.blocked && grid.blocked(gx, gz))
        return -1;
    // Integer division rounds down to the tile's first cell: with 10 cells per tile, 14 gives 10.
    // This holds for cells from 0 up.
    const int x0 = gx / c * c;
    const int z0 = gz / c * c;
    int index = 0;
    for (int z = z0; z < z0 + c; ++z)
    {
        for (int x = x0; x < x0 + c; ++x)
        {
            if (x == gx && z == gz)
                return index;
            if (!grid.blocked || !grid.blocked(x, z))
                index++;
        }
    }
    return -1;
}

// Makes one input per tile, row by row along x. A tile's place in the result later becomes its
// slot.
std::vector<TileInput> GridTiles(const Grid& grid)
{
    const int c = grid.cellsPerTile;
    std::vector<TileInput> tiles;
    for (int tz = 0; tz < grid.tilesZ; ++tz)
    {
        for (int tx = 0; tx < grid.tilesX; ++tx)
        {
            TileInput tile;
            tile.x = tx;
            tile.y = tz;
            // The cells lie at height 0, so one unit above and below encloses them.
            tile.bmin = {static_cast<float>(tx * c), -1.0f, static_cast<float>(tz * c)};
            tile.bmax = {static_cast<float>((tx + 1) * c), 1.0f, static_cast<float>((tz + 1) * c)};
            tile.tree = grid.tree;
            for (int gz = tz * c; gz < (tz + 1) * c; ++gz)
            {
                for (int gx = tx * c; gx < (tx + 1) * c; ++gx)
                {
                    if (grid.blocked && grid.blocked(gx, gz))
                        continue;
                    const float x0 = static_cast<float>(gx), x1 = static_cast<float>(gx + 1);
                    const float z0 = static_cast<float>(gz), z1 = static_cast<float>(gz + 1);
                    Polygon quad;
                    // This winding is what BorderCode expects, and neighbouring cells compute
                    // equal corner values, so BuildTile can match their edges.
                    quad.verts = {{x0, 0, z0}, {x0, 0, z1}, {x1, 0, z1}, {x1, 0, z0}};
                    // The callback gets the lower cell first for every edge, so both cells beside
                    // an edge ask the same question. At the rim of the grid it is also asked about
                    // cells outside, such as gx - 1 = -1.
                    if (grid.separated)
                    {
                        // Edges: 0 towards -x, 1 towards +z, 2 towards +x, 3 towards -z.
                        quad.wallEdges = static_cast<unsigned char>((grid.separated(gx - 1, gz, gx, gz) ? 1 : 0)
                            | (grid.separated(gx, gz, gx, gz + 1) ? 2 : 0) | (grid.separated(gx, gz, gx + 1, gz) ? 4 : 0)
                            | (grid.separated(gx, gz - 1, gx, gz) ? 8 : 0));
                    }
                    tile.polygons.push_back(quad);
                }
            }
            for (const OffMeshConnection& con : grid.connections)
            {
                // A connection goes to the tile that holds its start, even when its end lies in
                // another. With 10 cells per tile, a start at x = 20 belongs to column 2; a start
                // outside the grid is in no tile.
                if (static_cast<int>(std::floor(con.start.x / c)) == tx && static_cast<int>(std::floor(con.start.z / c)) == tz)
                    tile.connections.push_back(con);
            }
            tiles.push_back(tile);
        }
    }
    return tiles;
}

dtNavMeshParams GridParams(const Grid& grid)
{
    dtNavMeshParams params;
    params.orig[0] = params.orig[1] = params.orig[2] = 0;
    params.tileWidth = static_cast<float>(grid.cellsPerTile);
    params.tileHeight = static_cast<float>(grid.cellsPerTile);
    params.maxTiles = grid.tilesX * grid.tilesZ;
    // An upper bound for one tile: no cell blocked and all connections in the same tile. Tiles of
    // 10 by 10 cells with one connection give 101.
    params.maxPolys = grid.cellsPerTile * grid.cellsPerTile + static_cast<int>(grid.connections.size());
    return params;
}

std::vector<unsigned char> GridTileSet(const Grid& grid)
{
    const dtNavMeshParams params = GridParams(grid);
    std::vector<SavedTile> saved;
    const std::vector<TileInput> tiles = GridTiles(grid);
    // Salt 1 keeps the first tile's reference from being 0, which BuildTileSet would write without
    // data.
    for (size_t i = 0; i < tiles.size(); ++i)
        saved.push_back({EncodeTileRef(params, 1, static_cast<unsigned int>(i)), BuildTile(tiles[i])});
    return BuildTileSet(params, saved);
}

Grid PathScenario()
{
    Grid grid;
    grid.tilesX = grid.tilesZ = 3;
    grid.cellsPerTile = 10;
    grid.blocked = [](int gx, int gz) {
        // A wall along column 19 whose only gap is at row 9.
        if (gx == 19 && gz != 9)
            return true;
        // A closed ring around the 3 by 3 room of cells 3 to 5, which cannot be reached on foot.
        if (gx >= 1 && gx <= 6 && gz >= 1 && gz <= 7 && !(gx >= 3 && gx <= 5 && gz >= 3 && gz <= 5))
            return true;
        // A solid block with an L-shaped corridor cut into it: it enters at (2, 24), turns at (12,
        // 24) and ends blind at (12, 28).
        const bool corridor = (gz == 24 && gx >= 3 && gx <= 12) || (gx == 12 && gz >= 24 && gz <= 28);
        const bool entrance = gx == 2 && gz == 24;
        if (gx >= 2 && gx <= 13 && gz >= 23 && gz <= 29 && !corridor && !entrance)
            return true;
        return false;
    };
    // Jumps over the wall in column 19, from cell 18 to cell 20, and so also crosses from tile
    // column 1 into column 2.
    OffMeshConnection con;
    con.start = {18.5f, 0, 15.5f};
    con.end = {20.5f, 0, 15.5f};
    con.radius = 0.5f;
    con.bidirectional = true;
    grid.connections.push_back(con);
    return grid;
}

// Carves a random maze in which every cell can be reached, by opening walls between parts that are
// not yet joined. A loopPercent of 0 leaves exactly one route between two cells; higher values add
// loops. The size should be a multiple of 10, as the grid is made of whole tiles of 10 cells.
Grid MazeScenario(int size, uint32_t seed, int loopPercent)
{
    // Walls: right of cell i (index i) and above cell i (index size * size + i); true = open.
    auto open = std::make_shared<std::vector<bool>>(static_cast<size_t>(2 * size * size), false);
    // Only walls between two cells are listed, so those on the outer rim are never opened.
    std::vector<int> walls;
    for (int z = 0; z < size; ++z)
    {
        for (int x = 0; x < size; ++x)
        {
            if (x + 1 < size)
                walls.push_back(z * size + x);
            if (z + 1 < size)
                walls.push_back(size * size + z * size + x);
        }
    }
    // Shuffled by hand because the standard fixes the numbers of mt19937 but not the way
    // std::shuffle uses them; a seed thus gives the same maze with every library.
    std::mt19937 rng(seed);
    for (size_t i = walls.size(); i > 1; --i)
        std::swap(walls[i - 1], walls[rng() % i]);

    std::vector<int> parent(static_cast<size_t>(size * size));
    for (size_t i = 0; i < parent.size(); ++i)
        parent[i] = static_cast<int>(i);
    // Finds the representative of a cell's part and shortens the path on the way, so later
    // searches stay quick.
    auto find = [&parent](int a) {
        while (parent[static_cast<size_t>(a)] != a)
        {
            parent[static_cast<size_t>(a)] = parent[static_cast<size_t>(parent[static_cast<size_t>(a)])];
            a = parent[static_cast<size_t>(a)];
        }
        return a;
    };
    for (int w : walls)
    {
        // Undoes the wall numbering. With size 10, wall 123 is the one above cell 23 and leads to
        // cell 33.
        const int cell = w % (size * size);
        const int other = w < size * size ? cell + 1 : cell + size;
        const int a = find(cell), b = find(other);
        // Different parts are always joined. A wall inside one part would only close a loop, so it
        // is opened by chance, and a random number is drawn only then.
        if (a != b)
        {
            parent[static_cast<size_t>(a)] = b;
            (*open)[static_cast<size_t>(w)] = true;
        }
        else if (static_cast<int>(rng() % 100) < loopPercent)
        {
            (*open)[static_cast<size_t>(w)] = true;
        }
    }

    Grid grid;
    grid.cellsPerTile = 10;
    grid.tilesX = grid.tilesZ = size / 10;
    // The lambda shares ownership of the wall table, which must outlive this function. It relies
    // on the lower cell coming first, as GridTiles passes it.
    grid.separated = [open, size](int gx, int gz, int gx2, int gz2) {
        // The outer rim is not reported as a wall; those edges become ordinary tile border edges.
        if (gx < 0 || gz < 0 || gx2 >= size || gz2 >= size)
            return false;
        const int cell = gz * size + gx;
        const size_t wall = static_cast<size_t>(gx2 != gx ? cell : size * size + cell);
        return !(*open)[wall];
    };
    return grid;
}
// A small set for damage tests: two 3 by 3 tiles, the first with a hole in the middle and a
// connection into the second. The first holds 8 ground polygons and the connection's polygon, the
// second 9 ground polygons.
std::vector<unsigned char> DamageScenarioSet()
{
    Grid grid;
    grid.tilesX = 2;
    grid.tilesZ = 1;
    grid.cellsPerTile = 3;
    grid.blocked = [](int gx, int gz) { return gx == 1 && gz == 1; };
    OffMeshConnection con;
    con.start = {2.5f, 0, 0.5f};
    con.end = {3.5f, 0, 2.5f};
    grid.connections.push_back(con);
    const dtNavMeshParams params = GridParams(grid);
    std::vector<TileInput> tiles = GridTiles(grid);
    std::vector<SavedTile> saved;
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        // Adds a centre vertex per polygon, so the detail vertex section is not empty.
        tiles[i].centreDetail = true;
        saved.push_back({EncodeTileRef(params, 1, static_cast<unsigned int>(i)), BuildTile(tiles[i])});
    }
    return BuildTileSet(params, saved);
}

// Damages one to four places anywhere in the bytes, which must not be empty. The same rng state
// gives the same damage, so a failing case can be repeated from its seed. A place may be hit twice
// or receive the value it already had.
void MutateBytes(std::vector<unsigned char>& bytes, std::mt19937& rng)
{
    const int flips = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < flips; ++k)
    {
        const size_t at = rng() % bytes.size();
        switch (rng() % 3)
        {
        case 0: bytes[at] = static_cast<unsigned char>(rng()); break;
        // Flips a single bit, which changes a count or index by a power of two; the other cases
        // replace the whole byte.
        case 1: bytes[at] ^= static_cast<unsigned char>(1u << (rng() % 8)); break;
        default: bytes[at] = (rng() & 1) ? 0xff : 0x00; break;
        }
    }
}
} // namespace NavMeshTiles
