// The tiled mesh: reference layout, tile slots and salts, tile sets, links across borders, polygon
// queries, and dynamic off-mesh links.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <string>
#include <cstring>
#include <vector>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "Tests/External/Recast/NavMeshFixture.h"
#include "Tests/Support/NavMeshTileBuilder.h"

namespace
{
// The origin is 0 and a tile is 10 by 10, so tile (x, y) covers x * 10 to x * 10 + 10, and the
// same for y along z; QuadTile lays its polygons out to match.
dtNavMeshParams Params(int maxTiles, int maxPolys)
{
    dtNavMeshParams params;
    params.orig[0] = params.orig[1] = params.orig[2] = 0;
    params.tileWidth = params.tileHeight = 10;
    params.maxTiles = maxTiles;
    params.maxPolys = maxPolys;
    return params;
}

// One tile of the given grid cells as its own blob, in storage the mesh may keep.
struct OwnedTile
{
    // The blob is copied into 32-bit words so that the structs read from it are aligned. The mesh
    // works on this storage in place, so the words must not be resized while queries run on it.
    explicit OwnedTile(const NavMeshTiles::TileInput& input)
    {
        const std::vector<unsigned char> blob = NavMeshTiles::BuildTile(input);
        words.resize((blob.size() + 3) / 4);
        std::memcpy(words.data(), blob.data(), blob.size());
        size = static_cast<int>(blob.size());
    }
    unsigned char* data() { return reinterpret_cast<unsigned char*>(words.data()); }
    dtMeshHeader& header() { return *reinterpret_cast<dtMeshHeader*>(data()); }
    std::vector<uint32_t> words;
    int size = 0;
};

// Makes one full-width quad for each pair of neighbouring splits, given as z offsets from the
// tile's low edge: {0, 5, 10} gives polygon 0 over 0..5 and polygon 1 over 5..10.
NavMeshTiles::TileInput QuadTile(int x, int y, std::vector<float> zSplits)
{
    NavMeshTiles::TileInput tile;
    tile.x = x;
    tile.y = y;
    const float x0 = static_cast<float>(x * 10), x1 = x0 + 10;
    const float z0 = static_cast<float>(y * 10);
    tile.bmin = {x0, -1, z0};
    tile.bmax = {x1, 1, z0 + 10};
    // Written as i + 1 < size, because size - 1 would wrap around for an empty list; fewer than
    // two splits give no polygon.
    for (size_t i = 0; i + 1 < zSplits.size(); ++i)
    {
        NavMeshTiles::Polygon quad;
        const float a = z0 + zSplits[i], b = z0 + zSplits[i + 1];
        // In this order edge 0 lies on the tile's -x border and edge 2 on its +x border, which the
        // portal test counts on.
        quad.verts = {{x0, 0, a}, {x0, 0, b}, {x1, 0, b}, {x1, 0, a}};
        tile.polygons.push_back(quad);
    }
    return tile;
}

// init splits 32 bits into salt, tile and polygon fields. Tile and polygon counts are rounded up
// to powers of two, the salt takes what is left up to 31 bits, and fewer than 10 salt bits are
// refused.
TEST(DetourNavMesh, ReferenceLayoutAndBuckets)
{
    struct Case
    {
        int maxTiles, maxPolys, slots;
        dtStatus status;
        unsigned int tileBits, polyBits, saltBits;
        int buckets;
    };
    // 100 polygons round up to 128 and need 7 bits; 16 tiles need 4, which leaves 32 - 4 - 7 = 21
    // for the salt. Buckets are a quarter of the slots, at least 1: 16 slots give 4, and 3 slots
    // give 1.
    const Case cases[] = {
        {1024, 4096, 1024, DT_SUCCESS, 10, 12, 10, 256},
        {1024, 8192, 1024, DT_FAILURE | DT_INVALID_PARAM, 10, 13, 9, 256},
        {1 << 16, 1 << 16, 1, DT_FAILURE | DT_INVALID_PARAM, 16, 16, 0, 1},
        {3, 1, 3, DT_SUCCESS, 2, 0, 30, 1},
        {16, 100, 16, DT_SUCCESS, 4, 7, 21, 4},
        {1, 0, 1, DT_SUCCESS, 0, 0, 31, 1},
    };
    for (const Case& c : cases)
    {
        NavMeshPtr mesh(dtAllocNavMesh());
        const dtNavMeshParams params = Params(c.maxTiles, c.maxPolys);
        EXPECT_EQ(c.status, mesh->init(&params, c.slots)) << c.maxTiles << " " << c.maxPolys;
        EXPECT_EQ(c.tileBits, mesh->getTileBits()) << c.maxTiles;
        EXPECT_EQ(c.polyBits, mesh->getPolyBits()) << c.maxPolys;
        // The two widths above are set even when init refuses; the salt widths of refused rows
        // show the arithmetic and are not compared.
        if (c.status == DT_SUCCESS)
        {
            EXPECT_EQ(c.saltBits, mesh->getSaltBits()) << c.maxTiles << " " << c.maxPolys;
            // Round trip of the largest values each field holds; a field of 0 bits decodes as 0.
            const unsigned int salt = (1u << c.saltBits) - 1;
            const unsigned int tile = (1u << c.tileBits) - 1;
            const unsigned int poly = (1u << c.polyBits) - 1;
            unsigned int s, t, p;
            mesh->decodePolyId(mesh->encodePolyId(salt, tile, poly), s, t, p);
            EXPECT_EQ(salt, s);
            EXPECT_EQ(tile, t);
            EXPECT_EQ(poly, p);
        }
        EXPECT_EQ(c.buckets, mesh->getTileLutSize()) << c.slots;
    }
}

TEST(DetourNavMesh, TileSetsPutTilesBackIntoTheirSlotsWithTheirSalts)
{
    NavMeshTiles::Grid grid;
    grid.tilesX = 2;
    grid.cellsPerTile = 2;
    const dtNavMeshParams params = Params(4, 4);
    std::vector<NavMeshTiles::TileInput> inputs = NavMeshTiles::GridTiles(grid);
    // The first tile is saved for slot 2 and the second for slot 0, with an empty record between,
    // so neither loading order nor record position could produce the slots checked below.
    const std::vector<unsigned char> set = NavMeshTiles::BuildTileSet(params,
        {{NavMeshTiles::EncodeTileRef(params, 5, 2), NavMeshTiles::BuildTile(inputs[0])}, {0, {}},
            {NavMeshTiles::EncodeTileRef(params, 3, 0), NavMeshTiles::BuildTile(inputs[1])}});
    dtStatus status;
    NavMeshPtr mesh = LoadTileSet(set, &status);
    ASSERT_EQ(DT_SUCCESS, status);
    EXPECT_EQ(2, mesh->getTileCount());
    EXPECT_EQ(mesh->getTile(2), mesh->getTileAt(0, 0, 0));
    EXPECT_EQ(5u, mesh->getTile(2)->salt);
    EXPECT_EQ(mesh->getTile(0), mesh->getTileAt(1, 0, 0));
    EXPECT_EQ(3u, mesh->getTile(0)->salt);
    EXPECT_EQ(nullptr, mesh->getTile(1)->header) << "the empty record leaves its slot free";

    // Wrong magic and version, for a set and for a tile inside it.
    struct Case
    {
        size_t at;
        uint32_t value;
        dtStatus status;
    };
    // The first tile's blob begins after the set header and that tile's own record header; its
    // magic is at offset 0 and its version at 4.
    const size_t tile = sizeof(dtNavMeshSetHeader) + sizeof(dtNavMeshTileHeader);
    const Case cases[] = {
        {0, 0x4D534555, DT_FAILURE | DT_WRONG_MAGIC},
        {4, 2, DT_FAILURE | DT_WRONG_VERSION},
        {tile, 0x444E4157, DT_FAILURE | DT_WRONG_MAGIC},
        {tile + 4, 12, DT_FAILURE | DT_WRONG_VERSION},
    };
    for (const Case& c : cases)
    {
        std::vector<unsigned char> bad = set;
        std::memcpy(bad.data() + c.at, &c.value, 4);
        LoadTileSet(bad, &status);
        EXPECT_EQ(c.status, status) << c.at;
    }

    // A set without tiles loads nothing and leaves the mesh uninitialised.
    const std::vector<unsigned char> empty = NavMeshTiles::BuildTileSet(params, {});
    NavMeshPtr none = LoadTileSet(empty, &status);
    EXPECT_EQ(DT_SUCCESS, status);
    EXPECT_EQ(0, none->getTileCount());
    EXPECT_EQ(0, none->getMaxTiles());
}

TEST(DetourNavMesh, SlotsCellsAndSalts)
{
    NavMeshPtr mesh(dtAllocNavMesh());
    // These limits leave 10 bits for the salt, so 1023 below is the highest one; the mesh itself
    // has only 4 slots.
    const dtNavMeshParams params = Params(1024, 4096);
    ASSERT_EQ(DT_SUCCESS, mesh->init(&params, 4));
    // a and b claim the same cell, while c has a free one, so c can fail only because of its slot.
    OwnedTile a(QuadTile(0, 0, {0, 10}));
    OwnedTile b(QuadTile(0, 0, {0, 10}));
    OwnedTile c(QuadTile(1, 0, {0, 10}));

    // A saved reference picks the slot and the salt; the highest salt wraps to 1, never 0.
    dtTileRef ref = 0;
    ASSERT_EQ(DT_SUCCESS, mesh->addTile(a.data(), a.size, 0, mesh->encodePolyId(1023, 2, 0), &ref));
    EXPECT_EQ(mesh->encodePolyId(1023, 2, 0), ref);
    // Polygon 0 adds nothing to the tile's reference, so the tile reference doubles as the
    // reference of its first polygon.
    const dtPolyRef poly = ref;
    EXPECT_TRUE(mesh->isValidPolyRef(poly));

    EXPECT_EQ(DT_FAILURE, mesh->addTile(b.data(), b.size, 0, 0, nullptr)) << "the cell is occupied";
    EXPECT_EQ(DT_FAILURE | DT_OUT_OF_MEMORY, mesh->addTile(c.data(), c.size, 0, mesh->encodePolyId(1, 2, 0), nullptr))
        << "the slot is occupied";
    // Slot 9 fits into the 10 tile bits but lies past the 4 slots the mesh was given.
    EXPECT_EQ(DT_FAILURE | DT_OUT_OF_MEMORY, mesh->addTile(c.data(), c.size, 0, mesh->encodePolyId(1, 9, 0), nullptr))
        << "no such slot";
    EXPECT_EQ(1, mesh->getTileCount());

    unsigned char* data = nullptr;
    int size = 0;
    EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, mesh->removeTile(mesh->encodePolyId(7, 2, 0), &data, &size)) << "stale salt";
    ASSERT_EQ(DT_SUCCESS, mesh->removeTile(ref, &data, &size));
    EXPECT_EQ(a.data(), data) << "a blob the mesh does not own is handed back";
    EXPECT_EQ(a.size, size);
    EXPECT_FALSE(mesh->isValidPolyRef(poly));
    // The salt moves on at removal, not at the next add: 1023 + 1 wraps to 0 within 10 bits, and 0
    // is skipped. This is what makes old references stale at once.
    EXPECT_EQ(1u, mesh->getTile(2)->salt);
    EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, mesh->removeTile(ref, nullptr, nullptr));

    // The freed slot heads the free list.
    ASSERT_EQ(DT_SUCCESS, mesh->addTile(b.data(), b.size, 0, 0, &ref));
    // With 0 as the saved reference the mesh picks the slot: slot 2 again, with the salt it
    // already moved to.
    EXPECT_EQ(mesh->encodePolyId(1, 2, 0), ref);
    EXPECT_FALSE(mesh->isValidPolyRef(poly)) << "the old reference stays dead for the new tenant";
}

TEST(DetourNavMesh, PortalLimitsAcrossABorder)
{
    NavMeshPtr mesh(dtAllocNavMesh());
    const dtNavMeshParams params = Params(4, 16);
    ASSERT_EQ(DT_SUCCESS, mesh->init(&params, 4));
    OwnedTile whole(QuadTile(0, 0, {0, 10}));
    OwnedTile split(QuadTile(1, 0, {0, 5, 10}));
    dtTileRef left = 0, right = 0;
    ASSERT_EQ(DT_SUCCESS, mesh->addTile(whole.data(), whole.size, 0, 0, &left));
    ASSERT_EQ(DT_SUCCESS, mesh->addTile(split.data(), split.size, 0, 0, &right));

    struct Seen
    {
        dtPolyRef ref;
        int edge, side, bmin, bmax;
        bool operator==(const Seen&) const = default;
    };
    // Follows the polygon's chain of links, which are indices into the tile's link array ending in
    // DT_NULL_LINK, and collects those that cross a tile border.
    auto externalLinks = [&](dtPolyRef ref) {
        const dtMeshTile* tile;
        const dtPoly* poly;
        EXPECT_EQ(DT_SUCCESS, mesh->getTileAndPolyByRef(ref, &tile, &poly));
        std::vector<Seen> seen;
        for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
        {
            const dtLink& l = tile->links[k];
            // Side 0xff marks links inside a tile, such as the one between the two halves of the
            // split tile.
            if (l.side != 0xff)
                seen.push_back({l.ref, l.edge, l.side, l.bmin, l.bmax});
        }
        // Sorted by reference, so the comparisons don't depend on the order in which links were
        // chained.
        std::sort(seen.begin(), seen.end(), [](const Seen& a, const Seen& b) { return a.ref < b.ref; });
        return seen;
    };
    // The whole quad's +x edge runs from z 10 down to z 0: the lower half of the neighbour lies at
    // 0.5..1 along it, the upper half at 0..0.5 (127 = truncated 127.5).
    EXPECT_EQ((std::vector<Seen>{{right, 2, 0, 127, 255}, {right | 1, 2, 0, 0, 127}}), externalLinks(left));
    // Seen from the right, the single large neighbour covers each half's edge completely, so the
    // limits are 0 and 255. Side 4 faces side 0, and right | 1 is polygon 1, since the polygon
    // index sits in the lowest bits.
    EXPECT_EQ((std::vector<Seen>{{left, 0, 4, 0, 255}}), externalLinks(right));
    EXPECT_EQ((std::vector<Seen>{{left, 0, 4, 0, 255}}), externalLinks(right | 1));

    // Removing a neighbour drops the links into it; adding it again restores them.
    ASSERT_EQ(DT_SUCCESS, mesh->removeTile(right, nullptr, nullptr));
    EXPECT_TRUE(externalLinks(left).empty());
    ASSERT_EQ(DT_SUCCESS, mesh->addTile(split.data(), split.size, 0, 0, &right));
    EXPECT_EQ(2u, externalLinks(left).size());
}

// The paths cross the border at x 10 through the cells 8, 9, 10 and 11, so they need links out of
// the restored tile and links back into it.
TEST(DetourNavMesh, RestoreTileRelinksItsNeighbours)
{
    LoadedGrid nav(NavMeshTiles::PathScenario());
    const float west[3] = {8.5f, 0, 0.5f};
    const float east[3] = {11.5f, 0, 0.5f};
    const dtPolyRef old = nav.Cell(8, 0);
    ASSERT_EQ(4u, nav.FindPath(west, east).size());

    const std::vector<unsigned char>& set = nav.Set();
    ASSERT_EQ(DT_SUCCESS, nav.mesh->restoreTile(set.data(), static_cast<int>(set.size()), 0));
    EXPECT_EQ(9, nav.mesh->getTileCount());
    EXPECT_EQ(2u, nav.mesh->getTile(0)->salt) << "back in slot 0 with the next salt";
    EXPECT_FALSE(nav.mesh->isValidPolyRef(old));
    // Cell is asked again after the restore, since a reference fetched before carries the old
    // salt.
    EXPECT_TRUE(nav.mesh->isValidPolyRef(nav.Cell(8, 0)));
    dtStatus status;
    EXPECT_EQ(4u, nav.FindPath(west, east, &status).size());
    EXPECT_EQ(DT_SUCCESS, status);
    EXPECT_EQ(4u, nav.FindPath(east, west, &status).size()) << "the neighbour links back into the restored tile";
    EXPECT_EQ(DT_SUCCESS, status);

    EXPECT_EQ(DT_FAILURE, nav.mesh->restoreTile(set.data(), static_cast<int>(set.size()), 9)) << "no such record";
}

class CountingCallback : public dtQueryCallback
{
public:
    void processPolygons(const dtMeshTile*, const dtPolyRef* refs, const dtPoly* const*, int count) override
    {
        batches.push_back(count);
        all.insert(all.end(), refs, refs + count);
    }
    std::vector<int> batches;
    std::vector<dtPolyRef> all;
};

TEST(DetourNavMesh, PolygonQueriesWithAndWithoutATree)
{
    NavMeshTiles::Grid grid = NavMeshTiles::PathScenario();
    LoadedGrid withTree(grid);

    // A tile of 100 quads in batches of 32.
    const float center[3] = {25, 0, 25};
    // The box spans 20.1 to 29.9 in x and z: it touches the 10 by 10 cells of one tile and stays
    // clear of the next tiles. 100 polygons make three batches of 32 and one of 4.
    const float extents[3] = {4.9f, 1, 4.9f};
    CountingCallback cb;
    EXPECT_EQ(DT_SUCCESS, withTree.mesh->queryPolygons(center, extents, &cb));
    EXPECT_EQ((std::vector<int>{32, 32, 32, 4}), cb.batches);
    const float outside[3] = {-50, 0, -50};
    CountingCallback none;
    EXPECT_EQ(DT_SUCCESS, withTree.mesh->queryPolygons(outside, extents, &none));
    EXPECT_TRUE(none.batches.empty());

    // The same tiles with and without a tree answer the same nearest polygons. The tree's
    // quantised boxes are a little larger than the polygons; a fine quantisation keeps that
    // slack below the probes' distance from any polygon bound.
    auto load = [&](bool tree) {
        const dtNavMeshParams params = NavMeshTiles::GridParams(grid);
        std::vector<NavMeshTiles::TileInput> tiles = NavMeshTiles::GridTiles(grid);
        std::vector<NavMeshTiles::SavedTile> saved;
        for (size_t i = 0; i < tiles.size(); ++i)
        {
            tiles[i].tree = tree;
            // A step of 1/1000 unit keeps a quantised box within about a thousandth of its
            // polygon.
            tiles[i].bvQuantFactor = 1000;
            saved.push_back({NavMeshTiles::EncodeTileRef(params, 1, static_cast<unsigned int>(i)), NavMeshTiles::BuildTile(tiles[i])});
        }
        return LoadTileSet(NavMeshTiles::BuildTileSet(params, saved));
    };
    const NavMeshPtr treeMesh = load(true);
    const NavMeshPtr flatMesh = load(false);
    // Guards the comparison: it would prove nothing if both meshes had a tree or neither did.
    ASSERT_GT(treeMesh->getTile(0)->header->bvNodeCount, 0);
    ASSERT_EQ(0, flatMesh->getTile(0)->header->bvNodeCount);
    const NavMeshQueryPtr treeQuery(dtAllocNavMeshQuery(treeMesh.get(), 0));
    const NavMeshQueryPtr flatQuery(dtAllocNavMeshQuery(flatMesh.get(), 0));
    const dtQueryFilter filter;
    const float probeExtents[3] = {0.6f, 1.0f, 0.6f};
    int found = 0;
    // 84 by 84 probes, about 0.37 apart, run from just below 0 to a little past 30 on each axis,
    // so they cover the grid and a strip outside it.
    for (int iz = 0; iz < 84; ++iz)
    {
        for (int ix = 0; ix < 84; ++ix)
        {
            const float p[3] = {-0.487f + 0.373f * static_cast<float>(ix), 0.2f, -0.471f + 0.371f * static_cast<float>(iz)};
            dtPolyRef a = 0, b = 0;
            float pa[3] = {}, pb[3] = {};
            treeQuery->findNearestPoly(p, probeExtents, &filter, &a, pa);
            flatQuery->findNearestPoly(p, probeExtents, &filter, &b, pb);
            ASSERT_EQ(a, b) << p[0] << " " << p[2];
            // pa and pb both start as zeros, so probes that find nothing compare equal too; memcmp
            // asks for the same bits, not merely close values.
            ASSERT_EQ(0, std::memcmp(pa, pb, sizeof(pa))) << p[0] << " " << p[2];
            found += a != 0;
        }
    }
    EXPECT_GT(found, 5000);
    EXPECT_LT(found, 84 * 84) << "some probes lie too far inside the wall or the island's ring";
}

// The tile size every position is divided by must be a positive finite number.
TEST(DetourNavMesh, InitRefusesATileSizeThatIsNotAPositiveNumber)
{
    // NaN fails every ordered comparison and infinity is greater than 0, so a plain test for size
    // <= 0 would let both through.
    for (const float size : {0.0f, -10.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        for (const bool width : {true, false})
        {
            dtNavMeshParams params = Params(4, 64);
            (width ? params.tileWidth : params.tileHeight) = size;
            NavMeshPtr mesh(dtAllocNavMesh());
            EXPECT_EQ(DT_FAILURE | DT_INVALID_PARAM, mesh->init(&params, 4)) << (width ? "width " : "height ") << size;
        }
}

// Which tiles a polygon query visits, in order: the tile's cell and layer per batch.
class TileOrderCallback : public dtQueryCallback
{
public:
    // The tiles queried through this callback hold one quad each, so one entry stands for one
    // visited tile.
    void processPolygons(const dtMeshTile* tile, const dtPolyRef*, const dtPoly* const*, int) override
    {
        tiles.push_back({tile->header->x, tile->header->y, tile->header->layer});
    }
    std::vector<std::array<int, 3> > tiles;
};

// Tiles far apart leave most cells between them empty: the query visits the cells that hold tiles,
// rows from low to high, then columns, the tiles of a cell in the cell's own order; and it visits no
// more cells than there are tiles (the walk over every cell between the tiles below would never
// end).
TEST(DetourNavMesh, PolygonQueriesOverTilesFarApartVisitRowsThenColumns)
{
    struct Layout
    {
        const char* name;
        std::vector<std::array<int, 3> > cells; // x, y, layer, in the order added
    };
    // Both layouts mix negative and positive cells, are added out of order, and put layers 0 and 1
    // into one shared cell.
    const Layout layouts[] = {
        {"near", {{40, 0, 0}, {0, 0, 0}, {-7, 25, 0}, {40, 0, 1}, {3, -30, 0}, {40, 25, 0}}},
        {"far", {{1000000, 0, 0}, {0, 0, 0}, {-5, 2000000, 0}, {1000000, 0, 1}, {3, -1000000, 0}, {1000000, 2000000, 0}}},
    };
    for (const Layout& layout : layouts)
    {
        SCOPED_TRACE(layout.name);
        NavMeshPtr mesh(dtAllocNavMesh());
        const dtNavMeshParams params = Params(16, 64);
        ASSERT_EQ(DT_SUCCESS, mesh->init(&params, 16));
        std::vector<std::unique_ptr<OwnedTile> > tiles;
        for (const std::array<int, 3>& cell : layout.cells)
        {
            NavMeshTiles::TileInput input = QuadTile(cell[0], cell[1], {0, 10});
            input.layer = cell[2];
            tiles.push_back(std::make_unique<OwnedTile>(input));
            ASSERT_EQ(DT_SUCCESS, mesh->addTile(tiles.back()->data(), tiles.back()->size, 0, 0, nullptr));
        }
        // Rows, then columns; the tiles of one cell as the cell lists them.
        std::vector<std::array<int, 3> > expected;
        for (const int y : {-1000000, -30, 0, 25, 2000000})
            for (const int x : {-7, -5, 0, 3, 40, 1000000})
            {
                const dtMeshTile* cell[4];
                const int n = mesh->getTilesAt(x, y, cell, 4);
                for (int i = 0; i < n; ++i)
                    expected.push_back({x, y, cell[i]->header->layer});
            }
        // Catches a layout cell whose coordinate is missing from the lists above.
        ASSERT_EQ(expected.size(), layout.cells.size());
        // This walk covers 56 rows of 48 columns, 2688 cells; for the far layout it would be
        // millions of rows by a million columns.
        if (std::string(layout.name) == "near")
        {
            // The walk over every cell between the tiles gives the same order.
            std::vector<std::array<int, 3> > walked;
            for (int y = -30; y <= 25; ++y)
                for (int x = -7; x <= 40; ++x)
                {
                    const dtMeshTile* cell[4];
                    const int n = mesh->getTilesAt(x, y, cell, 4);
                    for (int i = 0; i < n; ++i)
                        walked.push_back({x, y, cell[i]->header->layer});
                }
            EXPECT_EQ(expected, walked);
        }
        const float center[3] = {0, 0, 0};
        const float extents[3] = {1e9f, 10, 1e9f};
        TileOrderCallback visited;
        EXPECT_EQ(DT_SUCCESS, mesh->queryPolygons(center, extents, &visited));
        EXPECT_EQ(expected, visited.tiles);
        // A box over part of the tiles: only theirs, in the same order.
        const float east[3] = {10000005, 0, 10000005};
        // The box is 10 wide in x, over column 1000000, and reaches in z from about -10 million to
        // 30 million: it takes in rows 0 and 2000000 there. For the near layout it holds no tile,
        // so both lists are empty.
        const float reach[3] = {5, 10, 20000000};
        TileOrderCallback some;
        EXPECT_EQ(DT_SUCCESS, mesh->queryPolygons(east, reach, &some));
        std::vector<std::array<int, 3> > eastern;
        for (const std::array<int, 3>& tile : expected)
            if (tile[0] == 1000000)
                eastern.push_back(tile);
        EXPECT_EQ(eastern, some.tiles);
    }
}

// More scattered tiles than a small mesh sorts on the stack: the same order as the walk over every
// cell of their range.
TEST(DetourNavMesh, PolygonQueriesOverManyScatteredTilesMatchTheWalkOverEveryCell)
{
    NavMeshPtr mesh(dtAllocNavMesh());
    const dtNavMeshParams params = Params(128, 64);
    ASSERT_EQ(DT_SUCCESS, mesh->init(&params, 128));
    std::vector<std::unique_ptr<OwnedTile> > tiles;
    for (int i = 0; i < 80; ++i)
    {
        // The strides share no factor with the prime sizes 211 and 97, so no two tiles land in one
        // cell. Tile 6, for example, goes to column 222 % 211 = 11 and row 318 % 97 = 27.
        tiles.push_back(std::make_unique<OwnedTile>(QuadTile(i * 37 % 211, i * 53 % 97, {0, 10})));
        ASSERT_EQ(DT_SUCCESS, mesh->addTile(tiles.back()->data(), tiles.back()->size, 0, 0, nullptr));
    }
    std::vector<std::array<int, 3> > walked;
    for (int y = 0; y < 97; ++y)
        for (int x = 0; x < 211; ++x)
            if (const dtMeshTile* tile = mesh->getTileAt(x, y, 0))
                walked.push_back({x, y, tile->header->layer});
    ASSERT_EQ(walked.size(), 80u);
    const float center[3] = {1000, 0, 500};
    const float extents[3] = {5000, 10, 5000};
    TileOrderCallback visited;
    EXPECT_EQ(DT_SUCCESS, mesh->queryPolygons(center, extents, &visited));
    EXPECT_EQ(walked, visited.tiles);
}

class DetourDynamicLinks : public ::testing::Test
{
protected:
    DetourDynamicLinks() : nav(NavMeshTiles::PathScenario()) {}

    // Plans from one unit before the link to one unit past it along z 25.5, so the path either
    // crosses the wall by the link or goes round by the gap. The local start and end hide the
    // fixture's members, which are the link's own ends.
    bool PathUses(dtPolyRef link, const dtQueryFilter* filter = nullptr)
    {
        const float start[3] = {17.5f, 0, 25.5f};
        const float end[3] = {21.5f, 0, 25.5f};
        if (filter)
            nav.filter = *filter;
        const std::vector<dtPolyRef> path = nav.FindPath(start, end);
        // Puts back a default filter, not the previous one: a test that sets nav.filter itself
        // loses it here.
        nav.filter = dtQueryFilter();
        return std::find(path.begin(), path.end(), link) != path.end();
    }

    LoadedGrid nav;
    // The ends lie in cells 18 and 20, on either side of the wall in column 19.
    const float start[3] = {18.5f, 0, 25.5f};
    const float end[3] = {20.5f, 0, 25.5f};
};

TEST_F(DetourDynamicLinks, AddedUsedRemovedAndTheRecordReused)
{
    const unsigned int counter = nav.mesh->getChangeCounter();
    const dtPolyRef link = nav.mesh->AddDynamicOffMeshLink(start, end, 77, true, 0);
    ASSERT_NE(0u, link);
    EXPECT_NE(counter, nav.mesh->getChangeCounter());
    const dtOffMeshConnection* con = nav.mesh->GetDynamicOffMeshLink(link);
    ASSERT_NE(nullptr, con);
    EXPECT_EQ(77u, con->instanceID);
    unsigned int id = 0;
    EXPECT_EQ(DT_SUCCESS, nav.mesh->getOffMeshLinkInstanceIDByRef(link, &id));
    EXPECT_EQ(77u, id);
    EXPECT_TRUE(nav.mesh->IsPolyConnectedToDynamicOffMeshLink(nav.Cell(18, 25), link));
    EXPECT_TRUE(PathUses(link)) << "4 units across the link against 30 round by the gap";

    // The way back uses the bidirectional end link.
    const float back0[3] = {21.5f, 0, 25.5f};
    const float back1[3] = {17.5f, 0, 25.5f};
    std::vector<dtPolyRef> back = nav.FindPath(back0, back1);
    EXPECT_NE(back.end(), std::find(back.begin(), back.end(), link));
    // Flag 4 marks the corner where the link is entered, here its far end at x 20.5, because the
    // path runs backwards; 1 and 2 mark the path's start and end.
    EXPECT_EQ((std::vector<Corner>{{21.5f, 0, 25.5f, 1}, {20.5f, 0, 25.5f, 4}, {18.5f, 0, 25.5f, 0}, {17.5f, 0, 25.5f, 2}}),
        StraightPath(*nav.query, back0, back1, back));

    const unsigned int before = nav.mesh->getChangeCounter();
    nav.mesh->RemoveDynamicOffMeshLink(link);
    EXPECT_NE(before, nav.mesh->getChangeCounter());
    EXPECT_FALSE(PathUses(link));
    EXPECT_FALSE(nav.mesh->IsPolyConnectedToDynamicOffMeshLink(nav.Cell(18, 25), link));
    const dtMeshTile* startTile = nav.TileOf(18, 25);
    for (const dtLink* l = nav.mesh->GetFirstDynamicLink(startTile, nav.Cell(18, 25)); l; l = nav.mesh->GetNextDynamicLink(startTile, l))
        EXPECT_NE(link, l->ref);

    // The same reference comes back, so a caller that kept it past the removal now names the new
    // link.
    EXPECT_EQ(link, nav.mesh->AddDynamicOffMeshLink(start, end, 78, false, 0)) << "the freed record is reused";
    EXPECT_TRUE(PathUses(link));

    // Clearing every link drops it too.
    nav.mesh->ClearDynamicOffMeshLinks();
    EXPECT_FALSE(PathUses(link));
}

TEST_F(DetourDynamicLinks, RefusedWhereNoPolygonIsCloseEnoughOrNoTileLies)
{
    struct Case
    {
        const char* what;
        float start[3], end[3];
    };
    // The first four rows each spoil one end of the link that is accepted from 18.5 to 20.5: x
    // 19.4, for instance, is 0.4 from cell 18 and 0.6 from cell 20.
    const Case cases[] = {
        {"start farther than the agent radius from the mesh", {19.4f, 0, 25.5f}, {20.5f, 0, 25.5f}},
        {"end farther than the agent radius from the mesh", {18.5f, 0, 25.5f}, {19.4f, 0, 25.5f}},
        {"start above the climb height", {18.5f, 0.6f, 25.5f}, {20.5f, 0, 25.5f}},
        {"end below the climb height", {18.5f, 0, 25.5f}, {20.5f, -0.6f, 25.5f}},
        {"end in a cell without a tile", {29.5f, 0, 25.5f}, {30.5f, 0, 25.5f}},
        {"start outside every tile", {-0.5f, 0, 5.5f}, {0.5f, 0, 5.5f}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(0u, nav.mesh->AddDynamicOffMeshLink(c.start, c.end, 1, true, 0)) << c.what;
}

TEST_F(DetourDynamicLinks, ALinkTheFilterExcludesIsNeverEntered)
{
    const dtPolyRef link = nav.mesh->AddDynamicOffMeshLink(start, end, 1, true, 3);
    ASSERT_NE(0u, link);
    EXPECT_TRUE(PathUses(link));
    dtQueryFilter noArea3;
    // Area 3 answers to flag bit 3, so a mask without that bit refuses the link.
    noArea3.setIncludeFlags(~(1u << 3));
    EXPECT_FALSE(PathUses(link, &noArea3));

    // Costs: area 3 at 20 per unit makes the way round by the gap cheaper.
    dtQueryFilter costly;
    // The link is 2 units long: 1 + 2 * 20 + 1 = 42 against 30 round by the gap.
    costly.setAreaCost(3, 20);
    EXPECT_FALSE(PathUses(link, &costly));
    EXPECT_EQ(DT_SUCCESS, nav.mesh->setOffMeshPolyCostOverride(link, 1));
    EXPECT_TRUE(PathUses(link, &costly)) << "the link's own override wins over the area cost";
}

TEST_F(DetourDynamicLinks, RemovingTheEndTileDropsTheLinkIntoIt)
{
    const dtPolyRef link = nav.mesh->AddDynamicOffMeshLink(start, end, 1, true, 0);
    ASSERT_NE(0u, link);
    const dtMeshTile* endTile = nav.TileOf(20, 25);
    const dtPolyRef endPoly = nav.Cell(20, 25);
    ASSERT_TRUE(nav.mesh->IsPolyConnectedToDynamicOffMeshLink(endPoly, link));
    const std::vector<unsigned char>& set = nav.Set();
    // The slot is the tile's distance from the first one, as the tiles stand in one array; it also
    // names the record to restore.
    const int slot = static_cast<int>(endTile - nav.mesh->getTile(0));
    ASSERT_EQ(DT_SUCCESS, nav.mesh->restoreTile(set.data(), static_cast<int>(set.size()), slot));
    EXPECT_FALSE(nav.mesh->IsPolyConnectedToDynamicOffMeshLink(nav.Cell(20, 25), link));

    // Replacing the start tile drops the record itself: a path that still names it no longer
    // passes the filter.
    EXPECT_TRUE(nav.query->passRef(link, &nav.filter));
    const int startSlot = static_cast<int>(nav.TileOf(18, 25) - nav.mesh->getTile(0));
    ASSERT_EQ(DT_SUCCESS, nav.mesh->restoreTile(set.data(), static_cast<int>(set.size()), startSlot));
    // The record belongs to the start tile, so it outlived the loss of the end tile and goes only
    // now.
    EXPECT_FALSE(nav.query->passRef(link, &nav.filter));
}
} // namespace
