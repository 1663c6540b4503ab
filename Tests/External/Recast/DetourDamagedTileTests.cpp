// Tile sets are outside data: a damaged one is refused before the mesh points into it, or it loads
// and answers queries; either way nothing outside the blob is touched (this program also runs
// under ASan).
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "External/Recast/Detour/Source/DetourNavMesh.h"
#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "Tests/External/Recast/NavMeshFixture.h"
#include "Tests/Support/NavMeshTileBuilder.h"

namespace
{
// Damages copies of a small two-tile set and checks that loading refuses them, or that whatever
// did load can be queried. FirstTile turns the first tile's header into byte offsets, Put
// overwrites bytes at such an offset, and LoadTileSet reports the outcome as a status. Truncated
// sets, bad counts and bad single fields must give exactly this status, while random mutations may
// load or fail with any failure status. Tiles passed directly to addTile and restoreTile get the
// same treatment.
const dtStatus kInvalid = DT_FAILURE | DT_INVALID_PARAM;

std::vector<unsigned char> SmallSet()
{
    return NavMeshTiles::DamageScenarioSet();
}

// Offsets of the first tile's arrays inside the set.
struct Layout
{
    // All offsets count from the start of the set, not of the tile. The last one lies just past
    // the connections, so end - header is the tile's size in bytes.
    size_t header, verts, polys, links, detailMeshes, detailVerts, detailTris, tree, cons, end;
    dtMeshHeader h;
};

// Each array starts where the previous one ends, so the order of these lines is the order of the
// data in the tile: with 10 vertices, the polygons start 120 bytes after the vertices. The
// header's counts are used as they are, so the set passed in must be undamaged.
Layout FirstTile(const std::vector<unsigned char>& set)
{
    Layout l;
    l.header = sizeof(dtNavMeshSetHeader) + sizeof(dtNavMeshTileHeader);
    // Copied out because the set is a plain byte array, and so the counts stay at their original
    // values when a copy of the set is damaged later.
    std::memcpy(&l.h, set.data() + l.header, sizeof(l.h));
    l.verts = l.header + sizeof(dtMeshHeader);
    l.polys = l.verts + 12 * static_cast<size_t>(l.h.vertCount);
    l.links = l.polys + sizeof(dtPoly) * static_cast<size_t>(l.h.polyCount);
    l.detailMeshes = l.links + sizeof(dtLink) * static_cast<size_t>(l.h.maxLinkCount);
    l.detailVerts = l.detailMeshes + sizeof(dtDetailMesh) * static_cast<size_t>(l.h.detailMeshCount);
    l.detailTris = l.detailVerts + 12 * static_cast<size_t>(l.h.detailVertCount);
    l.tree = l.detailTris + 8 * static_cast<size_t>(l.h.detailTriCount);
    l.cons = l.tree + sizeof(dtBVTreeNode) * static_cast<size_t>(l.h.bvNodeCount);
    l.end = l.cons + sizeof(dtOffMeshConnection) * static_cast<size_t>(l.h.offMeshConCount);
    return l;
}

// The type of the argument decides how many bytes are written, so callers cast to the exact width
// of the field. Copying bytes works at any alignment; the whole value must fit inside the set.
template<class T>
void Put(std::vector<unsigned char>& set, size_t at, T value)
{
    std::memcpy(set.data() + at, &value, sizeof(value));
}

// Whatever loaded must answer the usual queries without touching memory it does not own.
void Exercise(dtNavMesh& mesh)
{
    NavMeshQueryPtr query(dtAllocNavMeshQuery(&mesh, 64));
    dtQueryFilter filter;
    const float probes[][3] = {{0.5f, 0, 0.5f}, {2.5f, 0, 2.5f}, {4.5f, 0, 1.5f}, {5.5f, 0, 0.5f}};
    const float ext[3] = {2, 2, 2};
    // Zeroed so that a lookup that finds nothing leaves a null reference, which is tested further
    // down.
    dtPolyRef refs[4] = {};
    float nearest[4][3] = {};
    for (int i = 0; i < 4; ++i)
        query->findNearestPoly(probes[i], ext, &filter, &refs[i], nearest[i]);

    dtPolyRef path[32];
    int count = 0;
    // Runs even if an endpoint was not found, since the query has to cope with null references
    // too. Most results are ignored: what counts is which memory gets read.
    query->initSlicedFindPath(refs[0], refs[3], nearest[0], nearest[3], &filter);
    query->updateSlicedFindPath(1000, nullptr);
    if (dtStatusSucceed(query->finalizeSlicedFindPath(path, &count, 32)) && count > 0)
    {
        float straight[32 * 3];
        unsigned char flags[32];
        dtPolyRef straightRefs[32];
        int straightCount = 0;
        query->findStraightPath(nearest[0], nearest[3], path, count, straight, flags, straightRefs, &straightCount, 32);
    }
    // The remaining queries start from the first polygon, so they are skipped if there is none.
    if (!refs[0])
        return;
    float t = 0, hit[3], normal[3], result[3], cost = 0, height = 0;
    unsigned int hitFlags = 0;
    int visitedCount = 0;
    query->raycast(refs[0], nearest[0], probes[3], &filter, &t, hit, normal, path, &count, 32);
    query->simpleRaycast(refs[0], nearest[0], probes[3], &filter, &t, normal, &hitFlags, &cost, &height);
    query->moveAlongSurface(refs[0], nearest[0], probes[2], &filter, result, path, &visitedCount, 32);
    dtPolyRef parents[32];
    query->findLocalNeighbourhood(refs[0], nearest[0], 2.0f, &filter, path, parents, &count, 32);
    // Six floats per segment, two points of three coordinates each, with room for the 32 segments
    // passed as the limit.
    float segments[32 * 6];
    query->getPolyWallSegments(refs[0], &filter, segments, path, &count, 32);
    query->getPolyHeight(refs[0], nearest[0], &height);
    // Adding a link changes the mesh, unlike the queries above, so it also runs through the loaded
    // data when connecting the link and taking it out again.
    const dtPolyRef link = mesh.AddDynamicOffMeshLink(nearest[0], probes[1], 7, true, 0);
    if (link)
        mesh.RemoveDynamicOffMeshLink(link);
}

// The baseline for the other tests: if the untouched set failed to load, every refusal below would
// prove nothing.
TEST(DetourDamagedTiles, TheUndamagedSetLoads)
{
    const std::vector<unsigned char> set = SmallSet();
    dtStatus status;
    NavMeshPtr mesh = LoadTileSet(set, &status);
    ASSERT_EQ(DT_SUCCESS, status);
    EXPECT_EQ(2, mesh->getTileCount());
    Exercise(*mesh);
}

TEST(DetourDamagedTiles, EveryTruncationIsRefused)
{
    const std::vector<unsigned char> set = SmallSet();
    // Covers every length from an empty set to one byte short, which includes cuts inside headers
    // and on the boundaries between arrays.
    for (size_t size = 0; size < set.size(); ++size)
    {
        // An exact-size copy, so that ASan sees any read past the truncated end.
        std::vector<unsigned char> cut(set.begin(), set.begin() + static_cast<std::ptrdiff_t>(size));
        dtStatus status;
        NavMeshPtr mesh = LoadTileSet(cut, &status);
        ASSERT_EQ(kInvalid, status) << size;
    }
}

TEST(DetourDamagedTiles, CountsOutOfRangeAreRefused)
{
    const std::vector<unsigned char> set = SmallSet();
    const Layout l = FirstTile(set);
    const int32_t values[] = {-1, INT32_MIN, 0x7fffffff, 1 << 28, 0x10000};
    // Walks the header in steps of 4 bytes, both ends included, which relies on these fields being
    // adjacent 32-bit integers. Among the values, 1 << 28 records of 16 bytes make 2^32 bytes,
    // which is 0 in 32-bit arithmetic, and 0x10000 is one more than a 16-bit index can hold.
    for (size_t field = offsetof(dtMeshHeader, polyCount); field <= offsetof(dtMeshHeader, offMeshBase); field += 4)
    {
        for (int32_t v : values)
        {
            std::vector<unsigned char> bad = set;
            Put(bad, l.header + field, v);
            dtStatus status;
            NavMeshPtr mesh = LoadTileSet(bad, &status);
            EXPECT_EQ(kInvalid, status) << "header offset " << field << " = " << v;
        }
    }
}

TEST(DetourDamagedTiles, IndicesAndOffsetsOutOfRangeAreRefused)
{
    const std::vector<unsigned char> set = SmallSet();
    const Layout l = FirstTile(set);
    const dtMeshHeader& h = l.h;
    // The cases below depend on these counts. Without a second tree node or a connection record,
    // their offsets would fall on other data and a refusal could come from something else.
    ASSERT_GT(h.detailVertCount, 0);
    ASSERT_GT(h.bvNodeCount, 2);
    ASSERT_EQ(1, h.offMeshConCount);
    const size_t poly0 = l.polys;
    // Ground polygons come first and connection polygons start at offMeshBase, so this is the
    // polygon of the single connection.
    const size_t conPoly = l.polys + sizeof(dtPoly) * static_cast<size_t>(h.offMeshBase);
    const size_t con0 = l.cons;
    const size_t tri0 = l.detailTris;

    struct Case
    {
        const char* what;
        size_t at;
        int size; // bytes written: 1, 2 or 4
        // 64 bits hold both negative numbers and large unsigned patterns. The cast when writing
        // keeps the low bytes, so -8 is stored as 0xfffffff8.
        int64_t value;
    };
    // Many values sit just past a limit: a vertex index equal to vertCount is the first invalid
    // one. Neighbours are stored as index + 1, so offMeshBase + 1 names the first connection
    // polygon. The type sits in the top two bits of areaAndType, so 0x40 changes the type while 40
    // is an area on a ground polygon. A negative tree index is an escape distance, and INT32_MIN
    // has no positive counterpart in 32 bits.
    const Case cases[] = {
        {"polygon vertex index", poly0 + offsetof(dtPoly, verts), 2, h.vertCount},
        {"polygon vertex count 7", poly0 + offsetof(dtPoly, vertCount), 1, 7},
        {"polygon vertex count 2 on ground", poly0 + offsetof(dtPoly, vertCount), 1, 2},
        {"internal neighbour past the ground polygons", poly0 + offsetof(dtPoly, neis), 2, h.offMeshBase + 1},
        {"border direction 9", poly0 + offsetof(dtPoly, neis), 2, DT_EXT_LINK | 9},
        {"ground polygon typed as connection", poly0 + offsetof(dtPoly, areaAndType), 1, 0x40},
        {"area 40", poly0 + offsetof(dtPoly, areaAndType), 1, 40},
        {"connection polygon with 3 vertices", conPoly + offsetof(dtPoly, vertCount), 1, 3},
        {"connection polygon vertex index", conPoly + offsetof(dtPoly, verts) + 2, 2, 0xffff},
        {"detail vertex base", l.detailMeshes + offsetof(dtDetailMesh, vertBase), 4, h.detailVertCount},
        {"detail triangle base", l.detailMeshes + offsetof(dtDetailMesh, triBase), 4, 0xfffffff0},
        {"detail triangle count", l.detailMeshes + offsetof(dtDetailMesh, triCount), 2, h.detailTriCount + 1},
        {"detail triangle vertex", tri0, 2, 200},
        {"tree leaf on a connection polygon", l.tree + sizeof(dtBVTreeNode) + offsetof(dtBVTreeNode, i), 4, h.offMeshBase},
        {"tree escape past the end", l.tree + offsetof(dtBVTreeNode, i), 4, -(h.bvNodeCount + 1)},
        {"tree escape of INT_MIN", l.tree + offsetof(dtBVTreeNode, i), 4, INT32_MIN},
        {"connection names a ground polygon", con0 + offsetof(dtOffMeshConnection, poly), 2, 0},
        {"connection side 9", con0 + offsetof(dtOffMeshConnection, side), 1, 9},
        {"offMeshBase past the polygons", l.header + offsetof(dtMeshHeader, offMeshBase), 4, h.polyCount + 1},
        {"offMeshBase below the detail records", l.header + offsetof(dtMeshHeader, detailMeshCount), 4, h.offMeshBase - 1},
        {"vertex NaN", l.verts, 4, 0x7fc00000},
        {"record longer than its set", sizeof(dtNavMeshSetHeader) + 4, 4, static_cast<int64_t>(set.size())},
        {"negative record size", sizeof(dtNavMeshSetHeader) + 4, 4, -8},
        {"tile count past the records", offsetof(dtNavMeshSetHeader, tileCount), 4, 3},
        {"negative tile count", offsetof(dtNavMeshSetHeader, tileCount), 4, -1},
    };
    // A tile whose detail arrays hold a height mesh is checked the same way: the height query
    // resolves its triangles as the mesh resolves a detail mesh's.
    for (const uint32_t flags : {0u, DT_TILE_HAS_HEIGHT_MESH})
    {
        for (const Case& c : cases)
        {
            // A fresh copy for every case, so apart from the flags a refusal can be traced to a
            // single damaged field.
            std::vector<unsigned char> bad = set;
            Put(bad, l.header + offsetof(dtMeshHeader, flags), flags);
            if (c.size == 1)
                Put(bad, c.at, static_cast<uint8_t>(c.value));
            else if (c.size == 2)
                Put(bad, c.at, static_cast<uint16_t>(c.value));
            else
                Put(bad, c.at, static_cast<uint32_t>(c.value));
            dtStatus status;
            NavMeshPtr mesh = LoadTileSet(bad, &status);
            EXPECT_EQ(kInvalid, status) << c.what << " (flags " << flags << ")";
        }
    }
}

TEST(DetourDamagedTiles, ATileHandedToAddTileIsCheckedToo)
{
    const std::vector<unsigned char> set = SmallSet();
    const Layout l = FirstTile(set);
    dtNavMeshSetHeader sh;
    std::memcpy(&sh, set.data(), sizeof(sh));
    // The parameters come from the set's own header, so the empty mesh has the grid and limits the
    // tile was built for.
    dtNavMeshParams params;
    std::memcpy(params.orig, sh.orig, sizeof(params.orig));
    params.tileWidth = sh.tileWidth;
    params.tileHeight = sh.tileHeight;
    params.maxTiles = sh.maxTiles;
    params.maxPolys = sh.maxPolys;
    NavMeshPtr mesh(dtAllocNavMesh());
    ASSERT_EQ(DT_SUCCESS, mesh->init(&params, 2));

    // Aligned storage of exactly the blob's size.
    const size_t size = l.end - l.header;
    // The division rounds down, so size must be a multiple of 4 for the copy below to fit. There
    // is no slack behind the data, which lets ASan catch a read past its end.
    std::vector<uint32_t> storage(size / 4);
    std::memcpy(storage.data(), set.data() + l.header, size);
    unsigned char* blob = reinterpret_cast<unsigned char*>(storage.data());
    EXPECT_EQ(kInvalid, mesh->addTile(blob, static_cast<int>(size) - 4, 0, 0, nullptr)) << "one word short";
    // Starting 2 bytes in and 4 bytes shorter, the range still ends inside the storage, so the
    // misaligned call is given no memory beyond the buffer.
    EXPECT_EQ(kInvalid, mesh->addTile(blob + 2, static_cast<int>(size) - 4, 0, 0, nullptr)) << "misaligned";
    EXPECT_EQ(0, mesh->getTileCount());
    dtTileRef ref = 0;
    // Flags of 0 leave the memory with the caller: the mesh uses the buffer in place, and
    // removeTile hands the same pointer back. The storage must therefore outlive the tile's stay
    // in the mesh.
    ASSERT_EQ(DT_SUCCESS, mesh->addTile(blob, static_cast<int>(size), 0, 0, &ref));
    EXPECT_EQ(1, mesh->getTileCount());
    unsigned char* back = nullptr;
    int backSize = 0;
    ASSERT_EQ(DT_SUCCESS, mesh->removeTile(ref, &back, &backSize));
    EXPECT_EQ(blob, back);
    EXPECT_EQ(static_cast<int>(size), backSize);

    // restoreTile reads the same records and refuses the same damage.
    std::vector<unsigned char> bad = set;
    Put(bad, l.polys + offsetof(dtPoly, verts), static_cast<uint16_t>(l.h.vertCount));
    NavMeshPtr loaded = LoadTileSet(set);
    // Takes a whole set and a tile index. The old tile is removed before the new one is checked,
    // so a refusal leaves the slot empty and the count drops from 2 to 1; restoring from the good
    // set fills it again.
    EXPECT_EQ(kInvalid, loaded->restoreTile(bad.data(), static_cast<int>(bad.size()), 0));
    EXPECT_EQ(1, loaded->getTileCount()) << "the slot's old tile went, the damaged one never came";
    EXPECT_EQ(DT_SUCCESS, loaded->restoreTile(set.data(), static_cast<int>(set.size()), 0));
    EXPECT_EQ(2, loaded->getTileCount());
}

TEST(DetourDamagedTiles, SeededByteMutationsAreRefusedOrAnswerQueries)
{
    const std::vector<unsigned char> set = SmallSet();
    // Keeps the allocator's navigation pool alive between rounds: releasing and mapping it again
    // every round is what makes this slow under ASan.
    const NavMeshPtr keepPool = LoadTileSet(set);
    // The fixed seed makes every run produce the same mutations. The generator carries on from
    // round to round, so reproducing a given round means replaying the ones before it.
    std::mt19937 rng(116);
    int loaded = 0;
    for (int round = 0; round < 10000; ++round)
    {
        std::vector<unsigned char> bad = set;
        NavMeshTiles::MutateBytes(bad, rng);
        dtStatus status;
        NavMeshPtr mesh = LoadTileSet(bad, &status);
        if (status == DT_SUCCESS)
        {
            loaded++;
            Exercise(*mesh);
        }
        else
        {
            // Any failure status will do here, since a mutation can hit anything. The mesh is
            // still returned on failure and may hold the tiles that were accepted before the
            // damaged one.
            ASSERT_TRUE(dtStatusFailed(status)) << round;
            // A partly loaded set still answers.
            if (mesh->getTileCount() > 0)
                Exercise(*mesh);
        }
    }
    // Many mutations land in link pools, padding or values no check covers: those must load.
    EXPECT_GT(loaded, 1000);
}
} // namespace
