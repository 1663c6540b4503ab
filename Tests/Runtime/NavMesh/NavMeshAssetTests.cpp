// The navigation-mesh asset: what its blob builds, damaged blobs (this program also runs under
// ASan), the stored form with heightmaps from a resource image, and the height-mesh query.

#include "Tests/Runtime/NavMesh/NavMeshTestFixture.h"

#include <cstring>
#include <fstream>
#include <limits>
#include <random>

#include <gmock/gmock.h>

#include "External/Recast/Detour/Source/DetourNavMeshQuery.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/NavMesh/HeightMeshQuery.h"
#include "Runtime/Serialize/MemoryCache.h"
#include "Runtime/Serialize/ResourceImage.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Support/StoredBytes.h"

using ::testing::ElementsAre;
using ::testing::StartsWith;

namespace
{
typedef NavMeshFixture NavMeshAssetTest;

// Offset of tile 0's header flags inside a tile set.
const size_t kFirstTileFlags = sizeof(dtNavMeshSetHeader) + sizeof(dtNavMeshTileHeader) + offsetof(dtMeshHeader, flags);

std::vector<unsigned char> OneTileSet()
{
    // One small tile keeps the offsets simple: the set header, one tile header, then the mesh
    // header. The tests that patch bytes rely on this order.
    NavMeshTiles::Grid grid;
    grid.cellsPerTile = 4;
    return NavMeshTiles::GridTileSet(grid);
}

// Answers heights of one terrain object over x, z in [0, 4]: the terrain's y plus `height`.
class StubTerrainManager : public ITerrainManager
{
public:
    PhysicsKit::HeightField* Heightmap_GetNxHeightField(Heightmap&) override { return nullptr; }
    int Heightmap_GetMaterialIndex(Heightmap&) override { return 0; }
    Vector3f Heightmap_GetSize(Heightmap&) override { return Vector3f(0, 0, 0); }
    bool GetInterpolatedHeight(const Object* data, const Vector3f& terrainPosition, const Vector3f& position, float& out) override
    {
        // terrainData is null until a test sets it, so the null check is needed: a null data would
        // otherwise match it. The bounds include 0 and 4. On failure `out` is left as it was.
        if (data == nullptr || data != terrainData || position.x < 0 || position.x > 4 || position.z < 0 || position.z > 4)
            return false;
        out = terrainPosition.y + height;
        return true;
    }
    void CullAllTerrains(int) override {}
    void SetLightmapIndexOnAllTerrains(int) override {}
    void AddTerrainAndSetActive(TerrainInstance*) override {}
    void RemoveTerrain(TerrainInstance*) override {}
    TerrainInstance* GetActiveTerrain() const override { return nullptr; }
    const TerrainList& GetActiveTerrains() const override { return terrains; }
    void UnloadTerrainsFromGfxDevice() override {}
    void ReloadTerrainsToGfxDevice() override {}
    void CollectTreeRenderers(SceneNodeArray&, dynamic_array<AABB>&) const override {}

    const Object* terrainData = nullptr;
    float height = 0.0F;
    TerrainList terrains;
};

const TypeTree& Child(const TypeTree& tree, size_t index)
{
    // Steps through the children one by one from the first. The index is not checked, so the tests
    // compare the number of children or their names before going deeper.
    return *std::next(tree.m_Children.begin(), std::ptrdiff_t(index));
}

class ScopedTerrainManager
{
public:
    // The old manager is saved in the initialiser list, before the body replaces it. Scopes can
    // therefore be nested, and each one puts back what it found.
    explicit ScopedTerrainManager(ITerrainManager* manager) : m_Saved(GetITerrainManager()) { SetITerrainManager(manager); }
    ~ScopedTerrainManager() { SetITerrainManager(m_Saved); }

private:
    ITerrainManager* m_Saved;
};
} // namespace

TEST_F(NavMeshAssetTest, TheBlobDecidesWhatCreateBuilds)
{
    // The first three flags say how the asset is made, the last two what Create must leave behind.
    // The height query needs a mesh plus one of two things: the flag on a tile or a heightmap
    // record.
    struct Case
    {
        const char* what;
        bool empty;
        bool heightMeshFlag;
        bool heightmaps;
        bool mesh;
        bool heightQuery;
    };
    // An empty blob is not an error. It gives no mesh and also no message, unlike the damaged
    // blobs of the next test.
    const Case cases[] = {
        {"empty blob", true, false, false, false, false},
        {"plain tiles", false, false, false, true, false},
        {"height mesh flag", false, true, false, true, true},
        {"terrain heightmaps", false, false, true, true, true},
    };
    for (const Case& c : cases)
    {
        std::vector<unsigned char> blob;
        if (!c.empty)
            blob = OneTileSet();
        // Writes at a fixed offset, so it needs a blob with a tile in it. No case combines this
        // flag with the empty blob.
        if (c.heightMeshFlag)
            blob[kFirstTileFlags] |= DT_TILE_HAS_HEIGHT_MESH;
        NavMesh& asset = NewAsset(blob);
        // The record refers to no object (id 0) and still brings up the height query: the presence
        // of a record decides, not whether its terrain can be found. It has to be in the list
        // before Create runs.
        if (c.heightmaps)
            asset.GetHeightmaps().push_back(HeightmapData{Vector3f(0, 0, 0), PPtr<Object>(0)});
        LogCapture log;
        asset.Create();
        EXPECT_TRUE(log.Messages().empty()) << c.what;
        EXPECT_EQ(c.mesh, asset.GetInternalNavMesh() != nullptr) << c.what;
        EXPECT_EQ(c.mesh, asset.GetInternalNavMeshQuery() != nullptr) << c.what;
        EXPECT_EQ(c.heightQuery, asset.GetHeightMeshQuery() != nullptr) << c.what;
        if (c.heightQuery)
        {
            // The climb height of the builder's tiles (0.5) with the probe's margin.
            EXPECT_FLOAT_EQ(asset.GetHeightMeshQuery()->GetVerticalOffset(), 0.5F * 1.05F) << c.what;
            // Having the height query is not enough: the mesh query must also point to it, or its
            // heights would not be used. For plain tiles the pointer must stay null.
            EXPECT_EQ(asset.GetInternalNavMeshQuery()->getHeightQuery(), asset.GetHeightMeshQuery()) << c.what;
        }
        else if (c.mesh)
        {
            EXPECT_EQ(asset.GetInternalNavMeshQuery()->getHeightQuery(), nullptr) << c.what;
        }
        DestroySingleObject(&asset);
    }
}

TEST_F(NavMeshAssetTest, ADamagedBlobLoadsOrIsRefusedWithoutAMesh)
{
    const std::vector<unsigned char> set = NavMeshTiles::DamageScenarioSet();
    // Every truncation (exact-size copies, so ASan sees a read past the end), then seeded mutations.
    std::vector<std::vector<unsigned char>> corpus;
    // Starts at 1, because an empty blob is a valid state and is not refused. This gives
    // set.size() - 1 truncated blobs.
    for (size_t size = 1; size < set.size(); ++size)
        corpus.emplace_back(set.begin(), set.begin() + std::ptrdiff_t(size));
    // The fixed seed gives the same mutations on each run, so a failure can be repeated.
    std::mt19937 rng(127);
    for (int round = 0; round < 3000; ++round)
    {
        std::vector<unsigned char> bad = set;
        NavMeshTiles::MutateBytes(bad, rng);
        corpus.push_back(bad);
    }
    // One asset takes all the blobs in turn. A refused blob often follows one that loaded, so the
    // null checks below also show that Create drops the previous mesh and queries.
    NavMesh& asset = NewAsset(set);
    int loaded = 0, refused = 0;
    for (const std::vector<unsigned char>& blob : corpus)
    {
        asset.SetMeshData(blob.data(), blob.size());
        LogCapture log;
        asset.Create();
        // A mutation may hit bytes that do no harm, such as a coordinate, so loading is allowed. A
        // blob that yields neither a mesh nor a message is counted on neither side.
        if (asset.GetInternalNavMesh() != nullptr)
        {
            ++loaded;
            ASSERT_NE(asset.GetInternalNavMeshQuery(), nullptr);
            const float center[3] = {0.5F, 0, 0.5F}, extents[3] = {2, 2, 2};
            dtQueryFilter filter;
            dtPolyRef ref = 0;
            float nearest[3];
            // The result is not checked. The call is there to make the query walk the loaded tile,
            // so that a bad index which got past the checks would show up as a bad read.
            asset.GetInternalNavMeshQuery()->findNearestPoly(center, extents, &filter, &ref, nearest);
        }
        else if (!log.Messages().empty())
        {
            ++refused;
            ASSERT_THAT(log.Messages(), ElementsAre(StartsWith("NavMesh : its tile data is damaged ("), "Creating NavMesh failed"));
            ASSERT_TRUE(log.HasEntry("Creating NavMesh failed", kError));
            ASSERT_EQ(asset.GetInternalNavMeshQuery(), nullptr);
            ASSERT_EQ(asset.GetHeightMeshQuery(), nullptr);
        }
    }
    // Guards the test itself: if nearly all the mutations were refused, the query above would
    // hardly run.
    EXPECT_GT(loaded, 100);
    // There are size - 1 truncations, so the count must reach at least that number; greater than
    // size - 2 says the same.
    EXPECT_GT(refused, int(set.size()) - 2) << "every truncation is refused";
}

// Every position is divided by the tile size to find its cell: a size of 0 (or one that is
// negative, or not a finite number) refuses the set, naming the field, before any query walks cells.
TEST_F(NavMeshAssetTest, ATileSizeThatIsNotAPositiveFiniteNumberIsRefusedNamingTheAsset)
{
    struct Case
    {
        // The set header lies at the start of the blob, so an offset within the header is also the
        // offset within the blob.
        size_t offset;
        float value;
        const char* reason;
    };
    const Case cases[] = {
        {offsetof(dtNavMeshSetHeader, tileWidth), 0.0f, "its tile width 0 is not a positive finite number"},
        {offsetof(dtNavMeshSetHeader, tileHeight), -4.0f, "its tile height -4 is not a positive finite number"},
        {offsetof(dtNavMeshSetHeader, tileWidth), std::numeric_limits<float>::infinity(), "its tile width inf is not a positive finite number"},
    };
    for (const Case& c : cases)
    {
        std::vector<unsigned char> blob = OneTileSet();
        // Copied as bytes because the blob is a plain byte array, with no promise about the
        // alignment of a float in it.
        std::memcpy(blob.data() + c.offset, &c.value, sizeof(c.value));
        NavMesh& asset = NewAsset(blob);
        asset.SetName("Level Mesh");
        LogCapture log;
        asset.Create();
        // The asset's name and the reason are part of the first message. The value is printed as
        // it was read, so 0, -4 and inf appear in the three texts.
        EXPECT_THAT(log.Messages(), ElementsAre(std::string("NavMesh Level Mesh: its tile data is damaged (") + c.reason + ") and is not used.",
                                                "Creating NavMesh failed"));
        EXPECT_EQ(asset.GetInternalNavMesh(), nullptr);
        EXPECT_EQ(asset.GetInternalNavMeshQuery(), nullptr);
    }
}

// The height query resolves a height mesh's triangles as the detail mesh's: an index beyond the
// tile's detail vertices refuses the blob before any query reads through it.
TEST_F(NavMeshAssetTest, AHeightMeshTriangleBeyondItsVerticesIsRefusedNamingTheAsset)
{
    std::vector<unsigned char> blob = OneTileSet();
    // Marks the tile as having a height mesh, which is the case whose triangle indices are
    // examined here.
    blob[kFirstTileFlags] |= DT_TILE_HAS_HEIGHT_MESH;
    const size_t header = sizeof(dtNavMeshSetHeader) + sizeof(dtNavMeshTileHeader);
    dtMeshHeader h;
    std::memcpy(&h, blob.data() + header, sizeof(h));
    // With no triangles the offset computed next would point at whatever follows, and the patch
    // would damage something else.
    ASSERT_GT(h.detailTriCount, 0);
    // Adds up the sections that come before the detail triangles: vertices of three floats,
    // polygons, links, detail meshes, then detail vertices, also three floats each. A change to
    // the tile's layout has to be repeated here.
    const size_t firstTriangle = header + sizeof(dtMeshHeader) + 12 * size_t(h.vertCount) + sizeof(dtPoly) * size_t(h.polyCount) +
                                 sizeof(dtLink) * size_t(h.maxLinkCount) + sizeof(dtDetailMesh) * size_t(h.detailMeshCount) +
                                 12 * size_t(h.detailVertCount);
    const uint16_t beyond = 10241;
    // Only two bytes of the first triangle are replaced, starting at its third byte. The rest of
    // the tile stays intact, so the refusal can only come from that index.
    std::memcpy(blob.data() + firstTriangle + 2, &beyond, sizeof(beyond));

    NavMesh& asset = NewAsset(blob);
    asset.SetName("Level Mesh");
    LogCapture log;
    asset.Create();
    EXPECT_THAT(log.Messages(), ElementsAre("NavMesh Level Mesh: its tile data is damaged (a count, index or offset lies outside its tile's "
                                            "data) and is not used.",
                                            "Creating NavMesh failed"));
    EXPECT_TRUE(log.HasEntry("Creating NavMesh failed", kError));
    EXPECT_EQ(asset.GetInternalNavMesh(), nullptr);
    EXPECT_EQ(asset.GetInternalNavMeshQuery(), nullptr);
    EXPECT_EQ(asset.GetHeightMeshQuery(), nullptr);
}

TEST_F(NavMeshAssetTest, TheStoredFormHasTheBlobAnAlignmentAndTheHeightmaps)
{
    // Five bytes is not a multiple of four, so the alignment after the blob has to add three bytes
    // of padding and its absence would be seen. They are not a real tile set, which does not
    // matter because Create is not called.
    const std::vector<unsigned char> blob = {1, 2, 3, 4, 5};
    NavMesh& asset = NewAsset(blob);
    asset.SetName("Mesh");
    asset.GetHeightmaps().push_back(HeightmapData{Vector3f(1, 2, 3), PPtr<Object>(m_Layers->GetInstanceID())});

    TypeTree tree;
    GenerateTypeTree(asset, &tree);
    std::vector<std::string> names;
    for (const TypeTree& child : tree.m_Children)
        names.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
    EXPECT_THAT(names, ElementsAre("m_Name:string", "m_MeshData:vector", "m_Heightmaps:vector"));
    EXPECT_NE(Child(tree, 1).m_MetaFlag & kAlignBytesFlag, 0);
    // Goes down through the nesting of a vector: its first child is the array, and the array's
    // last child describes an element.
    const TypeTree& element = Child(Child(tree, 2), 0).m_Children.back();
    EXPECT_STREQ(element.m_Type.c_str(), "HeightmapData");
    ASSERT_EQ(element.m_Children.size(), 2u);
    EXPECT_STREQ(Child(element, 0).m_Name.c_str(), "position");
    EXPECT_STREQ(Child(element, 0).m_Type.c_str(), "Vector3f");
    EXPECT_EQ(Child(element, 0).m_MetaFlag & 0x200000, 0x200000);
    EXPECT_STREQ(Child(element, 1).m_Name.c_str(), "terrainData");
    EXPECT_STREQ(Child(element, 1).m_Type.c_str(), "PPtr<Object>");

    // The name, then the blob as a count of 5 with its bytes and padding, then one heightmap:
    // three floats and the reference as two 32-bit values, the id and 0.
    const dynamic_array<uint8_t> expected = StoredBytes()
        .String("Mesh").Int32(5).Byte(1).Byte(2).Byte(3).Byte(4).Byte(5).Align()
        .Int32(1).Float(1).Float(2).Float(3).Int32(m_Layers->GetInstanceID()).Int32(0).Bytes();
    const dynamic_array<uint8_t> written = WrittenBytes(asset);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), std::vector<uint8_t>(expected.begin(), expected.end()));

    // Reading the written bytes into a second, empty asset checks the other direction. z is the
    // last float before the reference, so a shift in the layout would spoil it or the id.
    NavMesh& copy = NewAsset({});
    ReadObjectFromVector(&copy, written);
    EXPECT_EQ(copy.GetMeshData().size(), 5u);
    ASSERT_EQ(copy.GetHeightmaps().size(), 1u);
    EXPECT_EQ(copy.GetHeightmaps()[0].position.z, 3.0F);
    EXPECT_EQ(copy.GetHeightmaps()[0].terrainData.GetInstanceID(), m_Layers->GetInstanceID());
}

TEST_F(NavMeshAssetTest, HeightmapsFromAResourceImageAreBoundedByItsBytes)
{
    TempFolder folder;
    // Two 16-byte records after 32 bytes of something else.
    StoredBytes records;
    // Eight zero integers make the 32 bytes in front. The records then start at 32 and 48, and the
    // file ends at 64, which are the numbers the cases below work with.
    for (int i = 0; i < 8; ++i)
        records.Int32(0);
    records.Float(1).Float(2).Float(3).Int32(77).Float(4).Float(5).Float(6).Int32(78);
    const std::string path = folder / "sharedassets0.resource";
    // The stream is a temporary, so it is closed and its data written out at the end of this
    // statement, before the image opens the file.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(records.Bytes().data()), std::streamsize(records.Bytes().size()));
    ResourceImage image(path, false);

    // The asset's own stream holds just a count and an offset, and the records themselves come
    // from the image. In this form a record is 16 bytes, with the id as a single integer.
    auto readAsset = [&](int32_t count, int32_t offset) -> NavMesh& {
        const dynamic_array<uint8_t> stored = StoredBytes().Int32(count).Int32(offset).Bytes();
        MemoryCacheReader memory(stored);
        StreamedBinaryRead<false> reader;
        CachedReader& cache = reader.Init(0);
        cache.InitRead(memory, 0, stored.size());
        ResourceImageGroup group;
        group.resourceImages[kResourceImageDefault] = &image;
        cache.InitResourceImages(group);
        NavMesh& asset = NewAsset({});
        // Starts with one record in the list, so an empty list after a refused read means that it
        // was cleared and not simply left alone.
        asset.GetHeightmaps().push_back(HeightmapData{});
        cache.SetActiveResourceImage(kResourceImageDefault);
        asset.TransferHeightmaps(reader);
        // The transfer must release the active image when it is done, or later fields would be
        // read from the image too. The next check confirms that exactly the eight stored bytes
        // were used.
        EXPECT_EQ(cache.GetActiveResourceImage(), nullptr);
        EXPECT_EQ(cache.End(), stored.size());
        return asset;
    };
    // Two records from offset 32 end at 32 + 2 x 16 = 64, the exact size of the file, so the upper
    // limit itself is accepted.
    NavMesh& good = readAsset(2, 32);
    ASSERT_EQ(good.GetHeightmaps().size(), 2u);
    EXPECT_EQ(good.GetHeightmaps()[1].position.x, 4.0F);
    EXPECT_EQ(good.GetHeightmaps()[1].terrainData.GetInstanceID(), 78);

    // The first two end at 80 and 72, past the 64 bytes. 0x10000000 records of 16 bytes come to
    // 2^32, which is 0 in 32 bits, so the size has to be computed in a wider type or by division.
    // The others have a negative offset or count.
    const std::pair<int32_t, int32_t> outside[] = {{3, 32}, {1, 56}, {1, -16}, {0x10000000, 0}, {-1, 0}};
    for (auto [count, offset] : outside)
    {
        LogCapture log;
        NavMesh& bad = readAsset(count, offset);
        EXPECT_TRUE(bad.GetHeightmaps().empty()) << count << " at " << offset;
    }
}

TEST_F(NavMeshAssetTest, TheHeightQueryTakesTheCloserSamplerAndTheTerrainOnATie)
{
    StubTerrainManager terrain;
    // The stub compares only the object's address, so any live object can stand for the terrain.
    // The heightmap record below refers to the same one by its id.
    terrain.terrainData = m_Layers;
    // Declared after the stub and so destroyed before it: the old manager is back in place by the
    // time the stub goes away.
    ScopedTerrainManager scoped(&terrain);
    NavMesh& asset = NewAsset(OneTileSet());
    asset.GetHeightmaps().push_back(HeightmapData{Vector3f(0, 0, 0), PPtr<Object>(m_Layers->GetInstanceID())});
    asset.Create();
    const HeightMeshQuery* query = asset.GetHeightMeshQuery();
    ASSERT_NE(query, nullptr);
    const float offset = query->GetVerticalOffset();
    dtMeshTile* tile = asset.GetInternalNavMesh()->getTile(0);
    // The index is worked out from the grid's description, which has to match the one used by
    // OneTileSet: one tile of four cells a side. The point at (0.5, 0.5) lies in cell (0, 0).
    const dtPoly* poly = &tile->polys[NavMeshTiles::PolyIndex(NavMeshTiles::Grid{1, 1, 4, {}, {}, {}, true}, 0, 0)];

    // The probe is at `offset` and the detail surface at 0, a distance of `offset`. Terrain at 2 x
    // offset is just as far and wins, at 0.8 x offset it is closer, and at 3 x offset it is twice
    // as far, so the surface is taken.
    struct Case
    {
        const char* what;
        float terrainHeight;
        float expected;
    };
    // The detail surface is at 0 and the probe starts `offset` above the point.
    const Case cases[] = {
        {"tie", 2.0F * offset, 2.0F * offset},
        {"terrain closer", 0.8F * offset, 0.8F * offset},
        {"geometry closer", 3.0F * offset, 0.0F},
    };
    const float point[3] = {0.5F, 0.0F, 0.5F};
    for (const Case& c : cases)
    {
        terrain.height = c.terrainHeight;
        // Starts at a value that no case expects, so a call that reports success without writing a
        // height is noticed.
        float height = -1;
        EXPECT_EQ(query->getHeight(tile, poly, point, &height), DT_SUCCESS) << c.what;
        EXPECT_EQ(height, c.expected) << c.what;
    }

    // Outside the polygon's triangles and the terrain: failure with the input y.
    const float away[3] = {9.0F, 5.0F, 9.0F};
    float height = 0;
    EXPECT_EQ(query->getHeight(tile, poly, away, &height), DT_FAILURE);
    EXPECT_EQ(height, 5.0F);

    // A detail record without triangles yields no geometry height.
    tile->detailMeshes[0].triCount = 0;
    // The probe is passed in already raised by the offset, since GetGeometryHeight is called
    // directly here. On failure it hands back the y it was given, which is the offset and not 0.
    const float probe[3] = {0.5F, offset, 0.5F};
    EXPECT_FALSE(query->GetGeometryHeight(tile, poly, probe, &height));
    EXPECT_EQ(height, offset);
    {
        // The tile has no triangles left and now there is no terrain manager either, so neither
        // sampler can answer. The query fails and returns the point's own y, 0, and not the raised
        // one of the probe.
        ScopedTerrainManager none(nullptr);
        EXPECT_EQ(query->getHeight(tile, poly, point, &height), DT_FAILURE);
        EXPECT_EQ(height, 0.0F);
    }
}
