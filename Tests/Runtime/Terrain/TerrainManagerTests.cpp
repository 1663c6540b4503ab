// The terrain manager and the terrain instances it culls for each camera: layers, the per-camera
// renderer cache, change flags, settings and height queries. Cameras are real and cull through the
// camera's own culling, which calls the manager.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Tests/Runtime/Terrain/TerrainCameraTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManualClock.h"

namespace
{
// Each test builds terrains over a live engine, culls through a camera and reads the outcome from
// the manager's culled list or the terrain's renderer cache. The fixture owns the instances while
// the manager only refers to them, so an instance has to be unregistered before it is destroyed.
class TerrainManagerTest : public TerrainCameraEngineTest
{
protected:
    void SetUp() override
    {
        TerrainCameraEngineTest::SetUp();
        EnsureTestTimeManager();
    }
    void TearDown() override
    {
        // The manager was given raw pointers, so every terrain leaves it before clear() destroys
        // the instances, and both happen while the engine still runs. RemoveTerrain also gets
        // terrains that a test has already removed, and null for a slot that a test has reset.
        for (auto& terrain : m_Terrains)
            if (GetITerrainManager() != nullptr)
                GetITerrainManager()->RemoveTerrain(terrain.get());
        m_Terrains.clear();
        TerrainCameraEngineTest::TearDown();
    }

    static TerrainManager& Manager() { return *static_cast<TerrainManager*>(GetITerrainManager()); }

    // 33 x 33 samples over 64 x 64 units, 100 high, the first sample 3000, the rest 1000.
    static TerrainData* NewData(int levels = 1)
    {
        TerrainData* data = static_cast<TerrainData*>(Object::Produce(ClassID_TerrainData, 0, kMemBaseObject, kObjectCreateLocked));
        // Each level doubles the cells along a side, and the samples are one more than the cells:
        // level 1 gives 16 * 2 + 1 = 33, level 2 gives 65.
        const int side = (16 << levels) + 1;
        std::vector<int16_t> heights(size_t(side) * size_t(side), 1000);
        // The raised corner tells the origin from the rest of the ground: 3000 of 32766 at 100
        // units is about 9.16 high, 1000 about 3.05.
        heights[0] = 3000;
        data->GetHeightmap().SetData(levels, Vector3f(2, 100, 2), heights);
        std::vector<int> recomputed;
        // SetData leaves the patches waiting for recomputation. Doing it here gives a terrain
        // finished errors and height ranges, and leaves nothing pending that a later
        // ApplyDelayedHeightmapModification would pick up. The list of recomputed patches is not
        // needed.
        data->GetHeightmap().RecomputeInvalidPatches(recomputed);
        return data;
    }

    // An enabled terrain on the layer at the position, drawing its height map only (no shaders
    // are needed to select patches) unless flags say otherwise.
    TerrainInstance& NewTerrain(const Vector3f& position, int layer = 0, TerrainData* data = nullptr)
    {
        Quarn::GameObject& gameObject = NewGameObject("Terrain");
        gameObject.SetLayer(layer);
        gameObject.GetComponentTransform().SetPosition(position);
        // The vector holds pointers, so the returned reference stays valid when later terrains
        // make the vector grow.
        m_Terrains.push_back(std::make_unique<TerrainInstance>(&gameObject));
        TerrainInstance& terrain = *m_Terrains.back();
        terrain.SetTerrainData(PPtr<TerrainData>(data != nullptr ? data : NewData()));
        // These flags leave out the height map. The cached entry still gets its terrain renderer,
        // but tests that look into the quad tree's nodes or links set flags that include the
        // height map before they cull.
        terrain.SetEditorRenderFlags(kRenderTrees | kRenderDetails);
        terrain.OnEnable();
        // The newest terrain thus becomes the active one, which tests about the active terrain
        // have to reckon with.
        Manager().AddTerrainAndSetActive(&terrain);
        return terrain;
    }

    Camera& Viewer(const char* name, unsigned mask = ~0U)
    {
        Camera& camera = NewCamera(name);
        camera.SetCullingMask(mask);
        // Above the terrain that starts at the origin: x and z lie within its 0 to 64 units, and
        // 80 is well over its highest point of about 9.
        camera.GetTransform().SetPosition(Vector3f(30, 80, 30));
        return camera;
    }

    static void CullWith(Camera& camera)
    {
        // The camera is current only for the length of the cull, so a test can destroy it
        // afterwards without leaving it set in the render manager. The local results are dropped,
        // since the tests look at what the manager and the terrains keep.
        GetRenderManager().SetCurrentCamera(&camera);
        CullResults results;
        camera.Cull(results);
        GetRenderManager().SetCurrentCamera(nullptr);
    }

    // Finds the camera's entry by instance ID, or gives null when this camera has not culled the
    // terrain or its entry is gone. The pointer leads into the terrain's own list, so fetch it
    // again after a cull, flush or collection that may change the list.
    static const TerrainInstance::Renderer* Entry(TerrainInstance& terrain, Camera& camera)
    {
        for (const TerrainInstance::Renderer& entry : terrain.GetRenderers())
            if (entry.cameraID == camera.GetInstanceID())
                return &entry;
        return nullptr;
    }

    // Caches the (empty) detail patch of a one-patch detail map in the renderer set's detail
    // renderer, so that a reload shows as the emptied cache.
    static void CacheDetailPatch(TerrainData& data, const TerrainInstance::Renderer& entry)
    {
        data.GetDetailDatabase().SetPatchLayout(1, 8);
        // The layout counts patches along a side, so one a side needs 1 * 1 = 1 patch in the
        // array.
        data.GetDetailDatabase().GetPatches().resize(1);
        // Called for its side effect: the patch it builds stays in the waving cache, the same one
        // that CachedDetails counts.
        entry.details->GrabCachedPatch(0, 0, kDetailWaving, 1.0f);
    }
    static size_t CachedDetails(const TerrainInstance::Renderer& entry) { return entry.details->GetPatchCache(kDetailWaving).size(); }

    std::vector<std::unique_ptr<TerrainInstance> > m_Terrains;
};
} // namespace

TEST_F(TerrainManagerTest, CamerasReachTheTerrainsOnTheirLayersOnly)
{
    TerrainInstance& ground = NewTerrain(Vector3f(0, 0, 0));
    TerrainInstance& hidden = NewTerrain(Vector3f(64, 0, 0), 5);
    // All layers but the fifth: the ground on layer 0 passes the mask, the terrain on layer 5 does
    // not and so gets no cache entry either.
    Camera& main = Viewer("Main", ~(1U << 5));
    CullWith(main);
    ASSERT_EQ(ITerrainManager::TerrainList{&ground}, Manager().GetCulledTerrains());
    EXPECT_NE(nullptr, Entry(ground, main));
    EXPECT_TRUE(hidden.GetRenderers().empty());

    // A camera that culls nothing does not reach the module: the list of the last cull stays.
    Camera& blind = Viewer("Blind", 0);
    CullWith(blind);
    EXPECT_EQ(ITerrainManager::TerrainList{&ground}, Manager().GetCulledTerrains());
    EXPECT_EQ(1u, ground.GetRenderers().size());

    Camera& layerFive = Viewer("Five", 1U << 5);
    CullWith(layerFive);
    // Each cull that reaches the manager replaces the list, so the ground seen by the earlier
    // camera is no longer in it.
    EXPECT_EQ(ITerrainManager::TerrainList{&hidden}, Manager().GetCulledTerrains());
    EXPECT_NE(nullptr, Entry(hidden, layerFive));
}

TEST_F(TerrainManagerTest, NeighboursLinkTheQuadTreesOfTheSameCameraAndUnseenOnesAsNull)
{
    TerrainInstance& left = NewTerrain(Vector3f(0, 0, 0));
    TerrainInstance& right = NewTerrain(Vector3f(64, 0, 0));
    // On a layer the camera leaves out, so it gets no quad tree in this cull, and its neighbour's
    // link has to come out null even though the instances are linked.
    TerrainInstance& top = NewTerrain(Vector3f(0, 0, 64), 5);
    for (TerrainInstance* terrain : {&left, &right, &top})
        terrain->SetEditorRenderFlags(kRenderAll & ~kRenderTrees & ~kRenderDetails);
    // The order is left, top, right, bottom. Both directions between left and right are set by
    // hand.
    left.SetNeighbors(nullptr, &top, &right, nullptr);
    right.SetNeighbors(&left, nullptr, nullptr, nullptr);
    Camera& main = Viewer("Main", ~(1U << 5));
    {
        LogCapture log; // no terrain shaders in this engine
        CullWith(main);
    }
    TerrainRenderer* leftQuadTree = Entry(left, main)->terrain;
    TerrainRenderer* rightQuadTree = Entry(right, main)->terrain;
    EXPECT_EQ(rightQuadTree, leftQuadTree->GetRightNeighbor());
    EXPECT_EQ(nullptr, leftQuadTree->GetTopNeighbor());
    EXPECT_EQ(leftQuadTree, rightQuadTree->GetLeftNeighbor());

    // An instance going away leaves no link to itself behind.
    for (auto& terrain : m_Terrains)
        if (terrain.get() == &right)
        {
            // Unregister first, then destroy. The reset leaves a null slot in m_Terrains, which
            // TearDown passes over to the manager like the others.
            Manager().RemoveTerrain(&right);
            terrain.reset();
        }
    EXPECT_EQ(nullptr, left.GetRightNeighbor());
    // Only the link to the destroyed instance is cleared; the other neighbour stays.
    EXPECT_EQ(&top, left.GetTopNeighbor());
}

TEST_F(TerrainManagerTest, AMovedTerrainIsRebuiltAtItsNewPlaceAtTheNextCull)
{
    TerrainInstance& terrain = NewTerrain(Vector3f(0, 0, 0));
    terrain.SetEditorRenderFlags(kRenderHeightmap);
    Camera& main = Viewer("Main");
    LogCapture log;
    CullWith(main);
    ASSERT_EQ(1u, terrain.GetRenderers().size());
    // The root is the last node. The terrain is 64 wide, so its centre is at 32, and at 32.25
    // after the move; a quarter is exact in a float, so equality holds. Everything is looked up
    // anew on each call because a rebuild may replace the renderer.
    auto rootCentreX = [&terrain]() { return terrain.GetRenderers()[0].terrain->GetNodes().back().bounds.GetCenter().x; };
    EXPECT_EQ(32.0f, rootCentreX());

    terrain.GetGameObject()->GetComponentTransform().SetPosition(Vector3f(0.25f, 0, 0));
    // Moving the transform alone changes nothing in the cached quad tree; the cull below notices
    // the new position and rebuilds, still with a single entry for the camera.
    EXPECT_EQ(32.0f, rootCentreX());
    CullWith(main);
    ASSERT_EQ(1u, terrain.GetRenderers().size());
    EXPECT_EQ(32.25f, rootCentreX());
    EXPECT_EQ(Vector3f(0.25f, 0, 0), terrain.GetRememberedPosition());
}

TEST_F(TerrainManagerTest, DetailsAndTreesAreDrawnBeyondAThousandthOnly)
{
    TerrainInstance& terrain = NewTerrain(Vector3f(0, 0, 0));
    Camera& main = Viewer("Main");
    const struct
    {
        float distance;
        // The limit itself counts as drawn: 0.001f draws, 0.0009f does not.
        int draws;
    } cases[] = {{0.0009f, 0}, {0.001f, 1}, {0.0f, 0}, {80.0f, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.distance);
        terrain.SetDetailObjectDistance(c.distance);
        terrain.SetTreeDistance(c.distance);
        CullWith(main);
        const TerrainInstance::Renderer* entry = Entry(terrain, main);
        ASSERT_NE(nullptr, entry);
        EXPECT_EQ(c.draws, entry->details->GetRenderCount());
        EXPECT_EQ(c.draws, entry->trees->GetRenderCount());
        // Render counts belong to the cached renderers, so dropping these makes each case start
        // from zero. Otherwise the case with distance 0 would still show the draw of the case
        // before it.
        terrain.Flush();
    }
    // Nothing of either without the drawing switch.
    terrain.SetDrawTreesAndFoliage(0);
    // Both distances are still 80 from the last case, so only the switch can keep the counts at
    // zero.
    CullWith(main);
    EXPECT_EQ(0, Entry(terrain, main)->details->GetRenderCount());
    EXPECT_EQ(0, Entry(terrain, main)->trees->GetRenderCount());
}

TEST_F(TerrainManagerTest, EnablingListsATerrainOnceAndTheActiveOneIsTheLastEnabled)
{
    TerrainInstance& first = NewTerrain(Vector3f(0, 0, 0));
    TerrainInstance& second = NewTerrain(Vector3f(64, 0, 0));
    // Adding a listed terrain again keeps its place and adds no second entry, but takes the active
    // role back from the second terrain.
    Manager().AddTerrainAndSetActive(&first);
    EXPECT_EQ((ITerrainManager::TerrainList{&first, &second}), Manager().GetActiveTerrains());
    EXPECT_EQ(&first, Manager().GetActiveTerrain());
    Manager().RemoveTerrain(&first);
    // Removing the active terrain leaves none active; the remaining one does not move up.
    EXPECT_EQ(nullptr, Manager().GetActiveTerrain());
    EXPECT_EQ(ITerrainManager::TerrainList{&second}, Manager().GetActiveTerrains());
    Manager().RemoveTerrain(&second);
    EXPECT_TRUE(Manager().GetActiveTerrains().empty());
}

TEST_F(TerrainManagerTest, HeightQueriesAnswerOverTheTerrainOnly)
{
    TerrainData* data = NewData();
    const Vector3f position(10, 5, 20);
    // The position's height plus the scaled sample: 5 + 100 * 1000 / 32766 is about 8.05. The
    // raised near corner gives about 14.16 in the same way.
    const float inner = 5 + 100.0f * 1000 / 32766;
    const struct
    {
        const char* what;
        Vector3f query;
        bool over;
        float height;
    } cases[] = {
        {"the far corner", Vector3f(74, 0, 84), true, inner},
        {"the near corner", Vector3f(10, 0, 20), true, 5 + 100.0f * 3000 / 32766},
        {"a hair beyond in x", Vector3f(std::nextafter(74.0f, 100.0f), 0, 84), false, -1},
        {"a hair beyond in z", Vector3f(74, 0, std::nextafter(84.0f, 100.0f)), false, -1},
        {"before", Vector3f(9.9f, 0, 30), false, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        float height = -1;
        EXPECT_EQ(c.over, Manager().GetInterpolatedHeight(data, position, c.query, height));
        EXPECT_NEAR(c.height, height, 1e-4f);
    }
    float height = -1;
    EXPECT_FALSE(Manager().GetInterpolatedHeight(nullptr, position, position, height));
    EXPECT_FALSE(Manager().GetInterpolatedHeight(&NewGameObject("Not terrain data"), position, position, height));
    // Terrain data that was never given heights is refused as well. One height variable goes
    // through all three refused queries, so the -1 at the end shows that none of them wrote to it.
    TerrainData* empty = static_cast<TerrainData*>(Object::Produce(ClassID_TerrainData, 0, kMemBaseObject, kObjectCreateLocked));
    EXPECT_FALSE(Manager().GetInterpolatedHeight(empty, position, position, height));
    EXPECT_EQ(-1, height);

    // The instance's own query leaves out its y and clamps outside.
    TerrainInstance& terrain = NewTerrain(position, 0, data);
    // About 9.16 where the manager answers 14.16 for the same point, because the terrain's own y
    // of 5 is not added. The query far outside gets the value of the nearest corner.
    EXPECT_FLOAT_EQ(100.0f * 3000 / 32766, terrain.SampleHeight(Vector3f(10, 0, 20)));
    EXPECT_FLOAT_EQ(100.0f * 3000 / 32766, terrain.SampleHeight(Vector3f(-50, 0, -50)));
    // 32 cells of 2 units along each side make 64; the 33 samples include both edges.
    EXPECT_EQ(Vector3f(64, 100, 64), Manager().Heightmap_GetSize(data->GetHeightmap()));
}

TEST_F(TerrainManagerTest, CacheEntriesGoAfterAHundredUnusedFramesOrWithTheirCamera)
{
    TerrainInstance& terrain = NewTerrain(Vector3f(0, 0, 0));
    Camera& main = Viewer("Main");
    Camera& second = Viewer("Second");
    // The second argument is the frame number, which the cull stores in the entry as
    // lastUsedFrame.
    SetTestClock(10, 1000);
    CullWith(main);
    CullWith(second);
    ASSERT_EQ(2u, terrain.GetRenderers().size());
    EXPECT_EQ(1000, terrain.GetRenderers()[0].lastUsedFrame);

    // At frame 1100 the entries are exactly 100 frames old and stay; at 1101 they are 101 old and
    // go.
    SetTestClock(11, 1100);
    terrain.GarbageCollectRenderers();
    EXPECT_EQ(2u, terrain.GetRenderers().size());
    SetTestClock(12, 1101);
    terrain.GarbageCollectRenderers();
    EXPECT_TRUE(terrain.GetRenderers().empty());

    // An entry whose camera is destroyed goes at the next collection, whatever its age.
    CullWith(main);
    CullWith(second);
    DestroyObjectHighLevel(second.GetGameObjectPtr());
    terrain.GarbageCollectRenderers();
    ASSERT_EQ(1u, terrain.GetRenderers().size());
    EXPECT_EQ(main.GetInstanceID(), terrain.GetRenderers()[0].cameraID);
}

TEST_F(TerrainManagerTest, ChangeFlagsActAtOnceOrAtTheNextCull)
{
    TerrainData* data = NewData();
    TerrainInstance& terrain = NewTerrain(Vector3f(0, 0, 0), 0, data);
    terrain.SetEditorRenderFlags(kRenderHeightmap);
    Camera& main = Viewer("Main");
    LogCapture log;
    CullWith(main);

    // 8 | 1: flushed now, nothing recorded.
    terrain.OnTerrainChanged(TerrainData::FlushEverythingImmediately | TerrainData::Heightmap);
    EXPECT_TRUE(terrain.GetRenderers().empty());
    EXPECT_EQ(0, terrain.GetDirtyFlags());
    CullWith(main);

    // 4: only the errors are reloaded at the next cull.
    const TerrainInstance::Renderer* entry = Entry(terrain, main);
    TerrainRenderer* quadTree = entry->terrain;
    // Taken while the pyramid still has one level, as this indexes the quad tree's own nodes,
    // which keep the old layout until they are rebuilt.
    const int rootIndex = data->GetHeightmap().GetPatchIndex(0, 0, 1);
    CacheDetailPatch(*data, *entry);
    std::vector<int16_t> finer(size_t(65 * 65), 1000);
    // Twice the cells at half the spacing cover the same 64 units, so the data has two levels
    // while the cached quad tree still has one.
    data->GetHeightmap().SetData(2, Vector3f(1, 100, 1), finer);
    std::vector<int> recomputed;
    data->GetHeightmap().RecomputeInvalidPatches(recomputed);
    // The old root corresponds to patch (0, 0) on level 1 of the new pyramid, so the index is
    // looked up again in the new layout. The value goes in after the recomputation, which could
    // overwrite it, and flat ground would not produce it.
    data->GetHeightmap().GetPrecomputedError()[size_t(data->GetHeightmap().GetPatchIndex(0, 0, 1))] = 123.0f;
    terrain.OnTerrainChanged(TerrainData::DelayedHeightmapUpdate);
    EXPECT_EQ(int(TerrainData::DelayedHeightmapUpdate), terrain.GetDirtyFlags());
    CullWith(main);
    entry = Entry(terrain, main);
    ASSERT_EQ(quadTree, entry->terrain);
    EXPECT_EQ(1, quadTree->GetLevels()) << "the pyramid is not rebuilt";
    EXPECT_EQ(123.0f, quadTree->GetNodes()[size_t(rootIndex)].maxHeightError);
    EXPECT_EQ(0, entry->trees->GetReloadCount());
    // The detail patch cached before the change is still there and the trees saw no reload, so
    // this flag touched the errors alone.
    EXPECT_EQ(1u, CachedDetails(*entry));
    EXPECT_EQ(0, terrain.GetDirtyFlags());

    // 1: trees, details and the quad tree at the next cull.
    terrain.OnTerrainChanged(TerrainData::Heightmap);
    // Still the old pyramid: the flag is only recorded here, and the cull below rebuilds it with
    // two levels.
    EXPECT_EQ(1, quadTree->GetLevels());
    CullWith(main);
    entry = Entry(terrain, main);
    EXPECT_EQ(2, entry->terrain->GetLevels());
    EXPECT_EQ(1, entry->trees->GetReloadCount());
    EXPECT_EQ(0u, CachedDetails(*entry));

    // 16 reloads dirty details now and is recorded as well.
    CacheDetailPatch(*data, *entry);
    data->GetDetailDatabase().GetPatches()[0].dirty = true;
    terrain.OnTerrainChanged(TerrainData::RemoveDirtyDetailsImmediately);
    EXPECT_EQ(0u, CachedDetails(*entry));
    EXPECT_EQ(int(TerrainData::RemoveDirtyDetailsImmediately), terrain.GetDirtyFlags());
}

TEST_F(TerrainManagerTest, AFreshInstanceHoldsTheDefaultSettings)
{
    Quarn::GameObject& gameObject = NewGameObject("Terrain");
    // Built directly because NewTerrain would change flags, data and position. It is never enabled
    // or added to the manager, so it can simply go out of scope.
    TerrainInstance terrain(&gameObject);
    const struct
    {
        const char* name;
        double value, expected;
    } settings[] = {
        {"pixel error", terrain.GetHeightmapPixelError(), 5},
        {"maximum LOD", double(terrain.GetHeightmapMaximumLOD()), 0},
        {"basemap distance", terrain.GetBasemapDistance(), 1000},
        {"lightmap index", double(terrain.GetLightmapIndex()), -1},
        {"lightmap size", double(terrain.GetLightmapSize()), 1024},
        {"tree distance", terrain.GetTreeDistance(), 5000},
        {"billboard distance", terrain.GetTreeBillboardDistance(), 50},
        {"cross-fade length", terrain.GetTreeCrossFadeLength(), 5},
        {"full-LOD trees", double(terrain.GetTreeMaximumFullLODCount()), 50},
        {"detail distance", terrain.GetDetailObjectDistance(), 80},
        {"detail density", terrain.GetDetailObjectDensity(), 1},
        {"casts shadows", double(terrain.GetCastShadows()), 1},
        {"draws trees and foliage", double(terrain.GetDrawTreesAndFoliage()), 1},
        {"collects detail patches", double(terrain.GetCollectDetailPatches()), 1},
        {"render flags", double(terrain.GetEditorRenderFlags()), 7},
        {"dirty flags", double(terrain.GetDirtyFlags()), 0},
    };
    for (const auto& setting : settings)
        EXPECT_EQ(setting.expected, setting.value) << setting.name;
    EXPECT_EQ(Vector3f(0, 0, 0), terrain.GetRememberedPosition());
    EXPECT_EQ(&gameObject, terrain.GetGameObject());
    EXPECT_EQ(nullptr, terrain.GetMaterialTemplate());
    EXPECT_TRUE(terrain.GetRenderers().empty());
    for (TerrainInstance* neighbour :
         {terrain.GetLeftNeighbor(), terrain.GetRightNeighbor(), terrain.GetBottomNeighbor(), terrain.GetTopNeighbor()})
        EXPECT_EQ(nullptr, neighbour);
}

TEST_F(TerrainManagerTest, SettersClampStoreAndPassOnWhatTheyMust)
{
    TerrainInstance& terrain = NewTerrain(Vector3f(0, 0, 0));
    Camera& main = Viewer("Main");
    CullWith(main);
    const TerrainInstance::Renderer* entry = Entry(terrain, main);

    // The rows depend on their order: a reload follows only when the clamped value differs from
    // the one stored before. Starting from the default 1, -1 is stored as 0 and reloads, 1.5
    // becomes 1 and reloads, and the following 1 changes nothing.
    const struct
    {
        float given, stored;
        bool reloads;
    } densities[] = {{-1.0f, 0.0f, true},  {1.5f, 1.0f, true},    {1.0f, 1.0f, false},
                     {0.25f, 0.25f, true}, {0.25f, 0.25f, false},
                     {std::numeric_limits<float>::infinity(), 1.0f, true},
                     {-std::numeric_limits<float>::infinity(), 0.0f, true}};
    for (const auto& d : densities)
    {
        SCOPED_TRACE(d.given);
        // Cached afresh for each row, so a count of 1 means that the patch survived the setter and
        // 0 that the details were reloaded.
        CacheDetailPatch(*terrain.GetTerrainData(), *entry);
        terrain.SetDetailObjectDensity(d.given);
        EXPECT_EQ(d.stored, terrain.GetDetailObjectDensity());
        EXPECT_EQ(d.reloads ? 0u : 1u, CachedDetails(*entry));
    }

    terrain.SetLightmapSize(512);
    // The size stays at its default whatever is passed in.
    EXPECT_EQ(1024, terrain.GetLightmapSize());
    Manager().SetLightmapIndexOnAllTerrains(300);
    EXPECT_EQ(300, terrain.GetLightmapIndex());
    EXPECT_EQ(300, entry->terrain->m_LightmapIndex);
    EXPECT_EQ(300, entry->trees->GetLightmapIndex());
    // The detail renderer keeps only the low byte, 300 - 256 = 44, while the terrain and the other
    // two renderers hold the full 300.
    EXPECT_EQ(uint8_t(300), entry->details->GetLightmapIndex());
    terrain.SetCastShadows(2);
    EXPECT_TRUE(terrain.GetCastShadows());
}

TEST_F(TerrainManagerTest, TreeEditsReachTheDataAndEveryCachedTreeRenderer)
{
    TerrainData* data = NewData();
    // A single prototype makes index 0 the only valid one, so the index 3 used further down is
    // refused.
    data->GetTreeDatabase().GetTreePrototypes().resize(1);
    const std::vector<TreeInstance>& stored = data->GetTreeDatabase().GetInstances();
    TerrainInstance& terrain = NewTerrain(Vector3f(0, 0, 0), 0, data);
    Camera& main = Viewer("Main");
    Camera& side = Viewer("Side");
    CullWith(main);
    CullWith(side);
    ASSERT_EQ(2u, terrain.GetRenderers().size());
    for (const TerrainInstance::Renderer& entry : terrain.GetRenderers())
        ASSERT_EQ(1, entry.trees->GetRenderCount());

    // The first tree rebuilds every tree renderer; later ones are injected.
    TreeInstance tree;
    tree.position = Vector3f(0.25f, 0.0f, 0.25f);
    terrain.AddTreeInstance(tree);
    ASSERT_EQ(1u, stored.size());
    for (const TerrainInstance::Renderer& entry : terrain.GetRenderers())
    {
        EXPECT_EQ(0, entry.trees->GetRenderCount()) << "a new renderer";
        EXPECT_EQ(0, entry.trees->GetInjectCount());
    }
    tree.position = Vector3f(0.75f, 0.0f, 0.75f);
    terrain.AddTreeInstance(tree);
    LogCapture log;
    tree.index = 3;
    terrain.AddTreeInstance(tree);
    EXPECT_TRUE(log.HasEntry("Cannot add tree instance: invalid prototype index 3", kError));
    EXPECT_EQ(2u, stored.size());
    for (const TerrainInstance::Renderer& entry : terrain.GetRenderers())
        EXPECT_EQ(1, entry.trees->GetInjectCount()) << "the refused tree reaches no renderer";

    // Removal reloads every renderer only when a tree went.
    terrain.RemoveTrees(Vector2f(0.5f, 0.5f), 0.1f, -1);
    for (const TerrainInstance::Renderer& entry : terrain.GetRenderers())
        EXPECT_EQ(0, entry.trees->GetReloadCount());
    terrain.RemoveTrees(Vector2f(0.75f, 0.75f), 0.1f, -1);
    ASSERT_EQ(1u, stored.size());
    EXPECT_EQ(0.25f, stored[0].position.x);
    for (const TerrainInstance::Renderer& entry : terrain.GetRenderers())
        EXPECT_EQ(1, entry.trees->GetReloadCount());

    // Height edits carry the trees along once the changed patches are recomputed, and only then.
    const float ground = stored[0].position.y;
    // The tree was added with y 0 but is stored at ground height as a fraction of full height,
    // 1000 / 32766 or about 0.03.
    EXPECT_NEAR(1000.0f / 32766.0f, ground, 1e-6f);
    // The patches are deliberately not recomputed here: the next call has to find them pending,
    // and then lifts the tree to 32766 / 32766 = 1.
    data->GetHeightmap().SetData(1, Vector3f(2, 100, 2), std::vector<int16_t>(33 * 33, 32766));
    terrain.ApplyDelayedHeightmapModification();
    EXPECT_FLOAT_EQ(1.0f, stored[0].position.y);
    // Put back by hand so that a move would show: with no patch pending the tree keeps this
    // height, although the ground under it is now at 1.
    data->GetTreeDatabase().GetInstances()[0].position.y = ground;
    terrain.ApplyDelayedHeightmapModification();
    EXPECT_EQ(ground, stored[0].position.y) << "nothing was recomputed";
}
