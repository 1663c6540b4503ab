// The terrain data asset: its whole stored form (bytes by hand, type tree, reference order), the
// checks on the detail and splat records when read, and its users and wake-ups.
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Serialize/MemoryCache.h"
#include "Runtime/Serialize/TransferFunctions/ProxyTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
// Camera probes hear the terrain-changed message.
void RegisterTerrainProbeMessages()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_Camera, kTerrainChanged, &ProbeMessageCallback, ClassID_int);
}

class TerrainDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LeaveProbeClass<ClassID_Camera>(ClassID_Behaviour, &RegisterTerrainProbeMessages);
        RegisterClass_TerrainData();
        // The wake-ups upload the base map.
        SetGfxDevice(&m_Device);
        m_Engine = new ScopedEngine(ProbeEngineOptions({ClassID_Camera, ClassID_TerrainData}));
    }
    void TearDown() override
    {
        delete m_Engine;
        SetGfxDevice(nullptr);
    }

    static TerrainData& NewTerrainData(const char* name)
    {
        TerrainData* data = static_cast<TerrainData*>(Object::Produce(ClassID_TerrainData, 0, kMemBaseObject, kObjectCreateLocked));
        data->SetName(name);
        return *data;
    }
    static Quarn::GameObject& Listening(const char* name)
    {
        Quarn::GameObject& go = NewGameObject(name);
        AddComponentOfClass(go, ClassID_Camera);
        return go;
    }

    RecordingGfxDevice m_Device;
    ScopedEngine* m_Engine = nullptr;
};

std::vector<uint8_t> Write(TerrainData& data)
{
    dynamic_array<uint8_t> bytes;
    MemoryCacheWriter sink(bytes);
    StreamedBinaryWrite<false> writer;
    writer.Init(0, BuildTargetSelection()).InitWrite(sink);
    data.VirtualRedirectTransfer(writer);
    EXPECT_TRUE(writer.GetCachedWriter().CompleteWriting());
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void Read(const dynamic_array<uint8_t>& bytes, TerrainData& data)
{
    MemoryCacheReader source(const_cast<dynamic_array<uint8_t>&>(bytes));
    StreamedBinaryRead<false> reader;
    reader.Init(0).InitRead(source, 0, bytes.size());
    data.VirtualRedirectTransfer(reader);
    EXPECT_EQ(bytes.size(), reader.GetCachedReader().End());
}

std::vector<uint8_t> AsVector(const dynamic_array<uint8_t>& bytes)
{
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The stored detail database and everything before it, for a database of the given patches
// (prototype count `prototypes`, patch count and samples as given, no trees).
struct DetailRecord
{
    struct Patch
    {
        std::vector<uint8_t> layers;
        std::vector<uint8_t> counts;
    };
    std::vector<Patch> patches;
    int prototypes = 0;
    int patchCount = 0;
    int patchSamples = 8;
    int atlasTextures = 0;

    dynamic_array<uint8_t> Asset() const
    {
        StoredBytes b;
        b.String("Rock");
        b.Int32(0).Int32(0).Int32(512).Int32(512); // no splats
        b.Int32(int32_t(patches.size()));
        for (const Patch& p : patches)
        {
            for (int i = 0; i < 6; ++i)
                b.Float(0);
            b.Int32(int32_t(p.layers.size()));
            for (uint8_t l : p.layers)
                b.Byte(l);
            b.Align();
            b.Int32(int32_t(p.counts.size()));
            for (uint8_t c : p.counts)
                b.Byte(c);
            b.Align();
        }
        b.Int32(prototypes);
        for (int i = 0; i < prototypes; ++i)
        {
            b.Int32(0).Int32(0).Int32(0).Int32(0);
            for (int f = 0; f < 6; ++f)
                b.Float(1);
            for (int f = 0; f < 8; ++f)
                b.Float(0.5f);
            b.Float(1).Int32(2).Int32(0);
        }
        b.Int32(patchCount).Int32(patchSamples);
        b.Int32(0);                                    // rotations
        b.Float(0.7f).Float(0.6f).Float(0.5f).Float(0); // tint
        b.Float(0.5f).Float(0.5f).Float(0.5f);
        b.Int32(0).Int32(0); // trees
        b.Int32(atlasTextures);
        for (int i = 0; i < atlasTextures; ++i)
            b.Int32(0).Int32(0);
        // An empty height map.
        b.Int32(0).Int32(0).Int32(0).Int32(0).Int32(0).Int32(0).Int32(0).Int32(0);
        b.Float(1).Float(1).Float(1);
        return b.Bytes();
    }
};

class RecordingIDs : public GenerateIDFunctor
{
public:
    std::vector<std::pair<int, int> > visited;
    int GenerateInstanceID(int oldInstanceID, TransferMetaFlags metaFlags) override
    {
        visited.emplace_back(oldInstanceID, int(metaFlags));
        return oldInstanceID;
    }
};
} // namespace

TEST_F(TerrainDataTest, WritesTheWholeAssetByteEqualToTheRecordAndReadsItBack)
{
    TerrainData& data = NewTerrainData("Hill");
    SplatPrototype splat;
    splat.tileSize = Vector2f(15, 15);
    splat.tileOffset = Vector2f(1, 2);
    data.GetSplatDatabase().GetSplatPrototypes().push_back(splat);
    data.GetSplatDatabase().GetAlphaTextures().resize(1);
    DetailDatabase& details = data.GetDetailDatabase();
    details.GetDetailPrototypes().resize(1);
    details.SetPatchLayout(2, 1);
    details.GetPatches().resize(4);
    DetailPatch& first = details.GetPatches()[0];
    first.bounds = AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
    first.layerIndices = {0, 0, 0, 0, 0};
    first.numberOfObjects = {9, 8, 7, 6, 5};
    TreeInstance tree;
    tree.position = Vector3f(0.25f, 0, 0.5f);
    tree.widthScale = 1.5f;
    tree.heightScale = 2;
    tree.color = ColorRGBA32(0x11, 0x22, 0x33, 0x44);
    tree.lightmapColor = ColorRGBA32(0xff, 0xfe, 0xfd, 0xfc);
    tree.index = 0;
    data.GetTreeDatabase().GetInstances().push_back(tree);
    data.GetTreeDatabase().GetTreePrototypes().resize(1);
    std::vector<int16_t> heights(33 * 33, 0);
    heights[40] = 1234;
    data.GetHeightmap().SetData(1, Vector3f(2, 600, 3), heights);
    data.GetHeightmap().GetPrecomputedError().assign(5, 0.0f);
    data.GetHeightmap().GetMinMaxPatchHeights().assign(10, 0.0f);

    StoredBytes b;
    b.String("Hill");
    b.Int32(1).Int32(0).Int32(0).Int32(0).Int32(0).Float(15).Float(15).Float(1).Float(2);
    b.Int32(1).Int32(0).Int32(0);
    b.Int32(512).Int32(512);
    b.Int32(4);
    b.Float(1).Float(2).Float(3).Float(4).Float(5).Float(6);
    b.Int32(5).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0); // 5 indices, 3 padding
    b.Int32(5).Byte(9).Byte(8).Byte(7).Byte(6).Byte(5).Align();
    for (int i = 1; i < 4; ++i)
    {
        for (int f = 0; f < 6; ++f)
            b.Float(0);
        b.Int32(0).Int32(0);
    }
    b.Int32(1);
    b.Int32(0).Int32(0).Int32(0).Int32(0);
    b.Float(1).Float(2).Float(1).Float(2).Float(10).Float(1);
    b.Float(67.0f / 255.0f).Float(249.0f / 255.0f).Float(42.0f / 255.0f).Float(1);
    b.Float(205.0f / 255.0f).Float(188.0f / 255.0f).Float(26.0f / 255.0f).Float(1);
    b.Float(1).Int32(2).Int32(0);
    b.Int32(2).Int32(1);
    b.Int32(0);
    b.Float(0.7f).Float(0.6f).Float(0.5f).Float(0);
    b.Float(0.5f).Float(0.5f).Float(0.5f);
    b.Int32(1).Float(0.25f).Float(0).Float(0.5f).Float(1.5f).Float(2);
    b.Byte(0x11).Byte(0x22).Byte(0x33).Byte(0x44).Byte(0xff).Byte(0xfe).Byte(0xfd).Byte(0xfc).Int32(0);
    b.Int32(1).Int32(0).Int32(0).Float(1);
    b.Int32(0);
    b.Int32(33 * 33);
    for (int16_t h : heights)
        b.Int16(h);
    b.Byte(0).Byte(0); // padding after an odd count
    b.Int32(5);
    for (int i = 0; i < 5; ++i)
        b.Float(0);
    b.Int32(10);
    for (int i = 0; i < 10; ++i)
        b.Float(0);
    b.Int32(0).Int32(0).Int32(33).Int32(33).Int32(1).Float(2).Float(600).Float(3);
    const std::vector<uint8_t> expected = AsVector(b.Bytes());
    ASSERT_EQ(expected, Write(data));

    TerrainData& back = NewTerrainData("");
    Read(b.Bytes(), back);
    EXPECT_STREQ("Hill", back.GetName());
    EXPECT_EQ(expected, Write(back));
    ASSERT_EQ(1u, back.GetTreeDatabase().GetInstances().size());
    EXPECT_EQ(0x44332211u, *reinterpret_cast<const uint32_t*>(&back.GetTreeDatabase().GetInstances()[0].color));
    EXPECT_EQ(5u, back.GetDetailDatabase().GetPatches()[0].layerIndices.size());
    EXPECT_EQ((600.0f / 32766.0f) * 1234.0f, back.GetHeightmap().GetHeight(1, 7));
}

TEST_F(TerrainDataTest, EmptyAssetWritesEveryCountAndScalar)
{
    TerrainData& data = NewTerrainData("");
    StoredBytes b;
    b.Int32(0);                                     // name
    b.Int32(0).Int32(0).Int32(512).Int32(512);      // splats, alphamaps, resolutions
    b.Int32(0).Int32(0).Int32(0).Int32(8).Int32(0); // patches, prototypes, count, samples, rotations
    b.Float(0.7f).Float(0.6f).Float(0.5f).Float(0).Float(0.5f).Float(0.5f).Float(0.5f);
    b.Int32(0).Int32(0).Int32(0);                          // trees, tree prototypes, atlas
    b.Int32(0).Int32(0).Int32(0).Int32(0).Int32(0);        // heights, errors, ranges, material
    b.Int32(0).Int32(0).Int32(0).Float(1).Float(1).Float(1); // sizes, scale
    EXPECT_EQ(AsVector(b.Bytes()), Write(data));
}

TEST_F(TerrainDataTest, TypeTreeHasFourChildrenUnderBaseWithFlagsAndVersions)
{
    TerrainData& data = NewTerrainData("");
    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &data, int(sizeof(data)));
    data.VirtualRedirectTransfer(proxy);
    EXPECT_STREQ("Base", tree.m_Name.c_str());
    EXPECT_STREQ("TerrainData", tree.m_Type.c_str());
    std::vector<std::string> children;
    for (const TypeTree& child : tree.m_Children)
    {
        children.push_back(std::string(child.m_Name.c_str()) + ":" + child.m_Type.c_str());
        EXPECT_EQ(1, child.m_MetaFlag & 1) << child.m_Name.c_str();
    }
    ASSERT_EQ((std::vector<std::string>{"m_Name:string", "m_SplatDatabase:SplatDatabase", "m_DetailDatabase:DetailDatabase",
                                        "m_Heightmap:Heightmap"}),
              children);

    auto find = [](const TypeTree& parent, const char* name) -> const TypeTree& {
        for (const TypeTree& child : parent.m_Children)
            if (std::string(child.m_Name.c_str()) == name)
                return child;
        ADD_FAILURE() << "no node " << name;
        return parent;
    };
    auto element = [&](const TypeTree& vectorNode) -> const TypeTree& { return find(find(vectorNode, "Array"), "data"); };
    const TypeTree& splat = element(find(find(tree, "m_SplatDatabase"), "m_Splats"));
    EXPECT_EQ(0x200000, find(splat, "tileSize").m_MetaFlag & 0x200000);
    const TypeTree& details = find(tree, "m_DetailDatabase");
    EXPECT_EQ(0x200000, find(details, "WavingGrassTint").m_MetaFlag & 0x200000);
    const TypeTree& patch = element(find(details, "m_Patches"));
    const TypeTree& bounds = find(patch, "bounds");
    EXPECT_EQ(0, bounds.m_MetaFlag & 0x200000);
    EXPECT_EQ(0x200000, find(bounds, "m_Center").m_MetaFlag & 0x200000);
    EXPECT_EQ(0x200000, find(bounds, "m_Extent").m_MetaFlag & 0x200000);
    const TypeTree& prototype = element(find(details, "m_DetailPrototypes"));
    EXPECT_EQ(2, prototype.m_Version);
    EXPECT_EQ(0x200000, find(prototype, "healthyColor").m_MetaFlag & 0x200000);
    const TypeTree& instance = element(find(details, "m_TreeInstances"));
    EXPECT_EQ(0x200000, find(instance, "position").m_MetaFlag & 0x200000);
    const TypeTree& color = find(instance, "color");
    EXPECT_STREQ("ColorRGBA", color.m_Type.c_str());
    EXPECT_EQ(2, color.m_Version);
    ASSERT_EQ(1u, color.m_Children.size());
    EXPECT_STREQ("rgba", color.m_Children.front().m_Name.c_str());
    EXPECT_STREQ("unsigned int", color.m_Children.front().m_Type.c_str());
    EXPECT_EQ(1, color.m_Children.front().m_MetaFlag);
    EXPECT_EQ(0x200000, find(find(tree, "m_Heightmap"), "m_Scale").m_MetaFlag & 0x200000);
}

TEST_F(TerrainDataTest, RemapVisitsReferencesInStoredOrderUnderTheHiddenFlag)
{
    TerrainData& data = NewTerrainData("");
    SplatPrototype splat;
    splat.texture = PPtr<Texture2D>(11);
    splat.normalMap = PPtr<Texture2D>(12);
    data.GetSplatDatabase().GetSplatPrototypes().push_back(splat);
    splat.texture = PPtr<Texture2D>(13);
    splat.normalMap = PPtr<Texture2D>(14);
    data.GetSplatDatabase().GetSplatPrototypes().push_back(splat);
    data.GetSplatDatabase().GetAlphaTextures().push_back(PPtr<Texture2D>(15));
    DetailPrototype detail;
    detail.prototype = PPtr<Quarn::GameObject>(21);
    detail.prototypeTexture = PPtr<Texture2D>(22);
    data.GetDetailDatabase().GetDetailPrototypes().push_back(detail);
    TreePrototype treePrototype;
    treePrototype.prefab = PPtr<Quarn::GameObject>(31);
    data.GetTreeDatabase().GetTreePrototypes().push_back(treePrototype);
    data.GetDetailDatabase().GetPreloadTextureAtlasData().push_back(PPtr<Texture2D>(41));
    data.GetHeightmap().SetDefaultPhysicMaterial(PPtr<PhysicMaterial>(51));

    RecordingIDs ids;
    RemapPPtrTransfer remap(0, false);
    remap.SetGenerateIDFunctor(&ids);
    data.VirtualRedirectTransfer(remap);
    std::vector<int> order;
    for (const auto& [id, flags] : ids.visited)
    {
        order.push_back(id);
        EXPECT_EQ(1, flags & 1) << id;
    }
    EXPECT_EQ((std::vector<int>{11, 12, 13, 14, 15, 21, 22, 31, 41, 51}), order);
}

TEST_F(TerrainDataTest, CorruptDetailRecordsAreDroppedWithAnErrorNamingTheAsset)
{
    struct Case
    {
        const char* what;
        DetailRecord record;
        std::vector<size_t> expectedLayers; // layer count per patch after the read
        size_t expectedAtlas;
        const char* error; // part of the logged text, or null
    };
    DetailRecord good;
    good.prototypes = 2;
    good.patchCount = 1;
    good.patchSamples = 2;
    good.patches = {{{0, 1}, {1, 2, 3, 4, 5, 6, 7, 8}}};
    DetailRecord fewCounts = good;
    fewCounts.patches[0].counts.pop_back();
    DetailRecord badLayer = good;
    badLayer.patches[0].layers[1] = 2;
    DetailRecord noCounts = good;
    noCounts.patches[0].counts.clear();
    DetailRecord gridMismatch = good;
    gridMismatch.patchCount = 2;
    DetailRecord negativeCount = good;
    negativeCount.patchCount = -1;
    negativeCount.patches.clear();
    DetailRecord atlasMismatch = good;
    atlasMismatch.atlasTextures = 1;
    DetailRecord atlasPerPrototype = good;
    atlasPerPrototype.atlasTextures = 2;
    const Case cases[] = {
        {"valid", good, {2}, 0, nullptr},
        {"counts shorter than layers x samples^2", fewCounts, {0}, 0, "corrupt detail patch 0 (its object counts do not match its layers)"},
        {"layer index past the prototypes", badLayer, {0}, 0, "corrupt detail patch 0 (a layer names a missing detail prototype)"},
        {"empty counts mark an empty patch", noCounts, {2}, 0, nullptr},
        {"patches not patch count squared", gridMismatch, {}, 0, "Terrain data 'Rock' has a corrupt detail map (1 patches for 2 x 2"},
        {"negative patch count", negativeCount, {}, 0, "corrupt detail map"},
        {"atlas list not one per prototype", atlasMismatch, {2}, 0, "1 detail atlas textures for 2 detail prototypes; the list is ignored"},
        {"atlas list one per prototype", atlasPerPrototype, {2}, 2, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TerrainData& data = NewTerrainData("Rock");
        LogCapture log;
        Read(c.record.Asset(), data);
        DetailDatabase& details = data.GetDetailDatabase();
        std::vector<size_t> layers;
        for (const DetailPatch& patch : details.GetPatches())
        {
            layers.push_back(patch.layerIndices.size());
            if (patch.layerIndices.empty())
            {
                EXPECT_TRUE(patch.numberOfObjects.empty());
            }
        }
        EXPECT_EQ(c.expectedLayers, layers);
        EXPECT_EQ(int(c.expectedLayers.size() == 1 ? 1 : 0), details.GetPatchCount());
        EXPECT_EQ(c.expectedAtlas, details.GetPreloadTextureAtlasData().size());
        if (c.error == nullptr)
            EXPECT_EQ(0u, log.Messages().size());
        else
        {
            ASSERT_EQ(1u, log.Messages().size());
            EXPECT_NE(std::string::npos, log.Messages()[0].find(c.error)) << log.Messages()[0];
            EXPECT_NE(std::string::npos, log.Messages()[0].find("'Rock'")) << log.Messages()[0];
        }
        DestroySingleObject(&data);
    }
}

TEST_F(TerrainDataTest, ShortAlphamapListIsPaddedToOnePerFourLayers)
{
    TerrainData& data = NewTerrainData("");
    data.GetSplatDatabase().GetSplatPrototypes().resize(5);
    data.GetSplatDatabase().GetAlphaTextures().push_back(PPtr<Texture2D>(7));
    const std::vector<uint8_t> written = Write(data);
    dynamic_array<uint8_t> bytes;
    bytes.assign(written.data(), written.data() + written.size());
    TerrainData& back = NewTerrainData("");
    Read(bytes, back);
    std::vector<PPtr<Texture2D> >& alphas = back.GetSplatDatabase().GetAlphaTextures();
    ASSERT_EQ(2u, alphas.size());
    EXPECT_EQ(7, alphas[0].GetInstanceID());
    EXPECT_EQ(0, alphas[1].GetInstanceID());
}

TEST_F(TerrainDataTest, UsersAreASetAndHearChangesUntilTheAssetIsDestroyed)
{
    TerrainData& data = NewTerrainData("");
    Quarn::GameObject& a = Listening("a");
    Quarn::GameObject& b = Listening("b");
    Quarn::GameObject& absent = Listening("absent");
    data.AddUser(&a);
    data.AddUser(&a);
    data.AddUser(&b);
    data.RemoveUser(&absent);
    EXPECT_TRUE(data.HasUser(&a));
    EXPECT_TRUE(data.HasUser(&b));
    EXPECT_FALSE(data.HasUser(&absent));
    EXPECT_FALSE(data.HasUser(nullptr));

    // Each user hears one announcement, however often it was added.
    data.UpdateUsers(TerrainData::TreeInstances);
    std::vector<ProbeEvent> heard = ProbeEvents("message:OnTerrainChanged");
    ASSERT_EQ(2u, heard.size());
    EXPECT_EQ(2, heard[0].value);
    EXPECT_EQ(2, heard[1].value);

    // Both wake-ups flush every renderer of the users twice: the prototype refresh, then the wake-up.
    ProbeLog().clear();
    data.AwakeFromLoad(kDefaultAwakeFromLoad);
    data.AwakeFromLoadThreaded();
    data.AwakeFromLoad(kDidLoadThreaded);
    heard = ProbeEvents("message:OnTerrainChanged");
    ASSERT_EQ(8u, heard.size());
    for (const ProbeEvent& event : heard)
        EXPECT_EQ(8, event.value);

    // A destroyed user is skipped; destruction announces 256 to the others.
    DestroyObjectHighLevel(&b);
    ProbeLog().clear();
    DestroySingleObject(&data);
    heard = ProbeEvents("message:OnTerrainChanged");
    ASSERT_EQ(1u, heard.size());
    EXPECT_EQ(256, heard[0].value);
}

TEST_F(TerrainDataTest, TreesGoOnTheGroundAndEachChangeIsAnnouncedOnce)
{
    TerrainData& data = NewTerrainData("Hills");
    // Half the height scale everywhere: the ground stands at 0.5 in normalised units.
    data.GetHeightmap().SetData(1, Vector3f(2, 100, 2), std::vector<int16_t>(33 * 33, 16383));
    TreeDatabase& trees = data.GetTreeDatabase();
    trees.GetTreePrototypes().resize(2);
    Quarn::GameObject& user = Listening("user");
    data.AddUser(&user);
    ProbeLog().clear();

    LogCapture log;
    TreeInstance tree;
    tree.position = Vector3f(0.25f, 0.9f, 0.75f);
    tree.index = 1;
    EXPECT_TRUE(trees.AddTree(tree));
    ASSERT_EQ(1u, trees.GetInstances().size());
    EXPECT_FLOAT_EQ(0.5f, trees.GetInstances()[0].position.y) << "the given y is replaced";
    EXPECT_EQ(0.25f, trees.GetInstances()[0].position.x);
    EXPECT_EQ(0.75f, trees.GetInstances()[0].position.z);
    for (int bad : {-1, 2})
    {
        tree.index = bad;
        EXPECT_FALSE(trees.AddTree(tree));
    }
    EXPECT_EQ(1u, trees.GetInstances().size());
    EXPECT_EQ((std::vector<std::string>{"Cannot add tree instance: invalid prototype index -1",
                                        "Cannot add tree instance: invalid prototype index 2"}),
              log.Messages());
    EXPECT_EQ(1u, ProbeEvents("message:OnTerrainChanged").size()) << "refused trees announce nothing";

    // Raised ground carries the trees up.
    data.GetHeightmap().SetData(1, Vector3f(2, 100, 2), std::vector<int16_t>(33 * 33, 32766));
    ProbeLog().clear();
    trees.RecalculateTreePositions();
    EXPECT_FLOAT_EQ(1.0f, trees.GetInstances()[0].position.y);
    std::vector<ProbeEvent> heard = ProbeEvents("message:OnTerrainChanged");
    ASSERT_EQ(1u, heard.size());
    EXPECT_EQ(int(TerrainData::TreeInstances), heard[0].value);

    // No height scale, or no heights at all: the trees stand at the base, not at a division by zero.
    data.GetHeightmap().SetData(1, Vector3f(2, 0, 2), std::vector<int16_t>(33 * 33, 32766));
    trees.RecalculateTreePositions();
    EXPECT_EQ(0.0f, trees.GetInstances()[0].position.y);
    TerrainData& bare = NewTerrainData("Bare");
    ASSERT_TRUE(bare.GetHeightmap().IsEmpty());
    bare.GetTreeDatabase().GetTreePrototypes().resize(1);
    tree.index = 0;
    EXPECT_TRUE(bare.GetTreeDatabase().AddTree(tree));
    EXPECT_EQ(0.0f, bare.GetTreeDatabase().GetInstances()[0].position.y);

    // Removal: x against the position's x, z against its y; -1 matches any prototype; a tree exactly
    // on the edge of the circle goes.
    const struct
    {
        Vector3f at[2];
        int index[2];
        Vector2f centre;
        float radius;
        int prototype;
        int removed;
        int kept; // which tree is left when one is
    } cases[] = {
        {{Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, 0.5f)}, {0, 1}, Vector2f(0.5f, 0.5f), 0.0f, -1, 2, -1},
        {{Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, 0.5f)}, {0, 1}, Vector2f(0.5f, 0.5f), 0.1f, 1, 1, 0},
        {{Vector3f(0.5f, 0, 0.5f), Vector3f(0.75f, 0, 0.5f)}, {0, 0}, Vector2f(0.5f, 0.5f), 0.25f, 0, 2, -1},
        {{Vector3f(0.125f, 0, 0.875f), Vector3f(0.875f, 0, 0.125f)}, {1, 1}, Vector2f(0.125f, 0.875f), 0.01f, -1, 1, 1},
        {{Vector3f(0.5f, 0, 0.5f), Vector3f(0.5f, 0, 0.5f)}, {0, 1}, Vector2f(0.2f, 0.2f), 0.05f, -1, 0, -1},
    };
    for (const auto& c : cases)
    {
        trees.GetInstances().assign(2, TreeInstance());
        for (int i = 0; i < 2; ++i)
        {
            trees.GetInstances()[size_t(i)].position = c.at[i];
            trees.GetInstances()[size_t(i)].index = c.index[i];
        }
        ProbeLog().clear();
        EXPECT_EQ(c.removed, trees.RemoveTrees(c.centre, c.radius, c.prototype));
        ASSERT_EQ(size_t(2 - c.removed), trees.GetInstances().size());
        if (c.removed == 1)
        {
            EXPECT_EQ(c.index[c.kept], trees.GetInstances()[0].index);
            EXPECT_EQ(c.at[c.kept], trees.GetInstances()[0].position);
        }
        EXPECT_EQ(c.removed != 0 ? 1u : 0u, ProbeEvents("message:OnTerrainChanged").size());
    }
}
