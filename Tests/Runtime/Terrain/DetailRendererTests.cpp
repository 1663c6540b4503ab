// The detail renderer, read from what it queues on a real camera: density, the patch window and its
// cache, the distance and frustum tests, and the per-mode properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Terrain/DetailRenderer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Tests/Runtime/Terrain/TerrainCameraTestSupport.h"
#include "Tests/Runtime/Terrain/TerrainShaderSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManualClock.h"

namespace
{
// SetUp registers one shader under each of these names before it builds the renderer. The
// renderer's constructor looks for them in the current script mapper and falls back to Diffuse
// when they are absent, as the last test shows.
const char* const kDetailShaders[] = {"Hidden/TerrainEngine/Details/BillboardWavingDoublePass", "Hidden/TerrainEngine/Details/Vertexlit",
                                      "Hidden/TerrainEngine/Details/WavingDoublePass"};

// One entry of a camera's queue, with the detail mode worked out from its material. The pointer is
// borrowed from the camera's list, so the tests read it before they clear that list.
struct Queued
{
    MeshIntermediateRenderer* renderer;
    // Stays -1 when the first material of the queued renderer is none of the detail renderer's own
    // mode materials.
    int mode;
};

// Gives each test a renderer over the same small terrain. A test renders to a camera, reads the
// result back through QueuedOn and Cached, and clears the camera's list before the next render so
// that counts do not run together.
class DetailRendererTest : public TerrainCameraEngineTest
{
protected:
    // The order matters: the mapper has to be in place before shaders are made and before the
    // renderer is constructed, and the terrain data has to be filled before a test renders from
    // it.
    void SetUp() override
    {
        TerrainCameraEngineTest::SetUp();
        EnsureTestTimeManager();
        // A fresh process starts with the world playing.
        SetIsWorldPlaying(false);
        m_Mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID_ScriptMapper, 0, kMemBaseObject, kObjectCreateLocked));
        // The renderer's constructor finds its shaders through this manager slot, so it is filled
        // before the renderer is made.
        SetManagerPtrInContext(kScriptMapper, m_Mapper);
        for (const char* name : kDetailShaders)
            NewShader(*m_Mapper, std::string("Shader \"") + name + "\" { Properties { _MainTex (\"M\", 2D) = \"white\" {} } SubShader { Pass { } } }",
                      name);

        // 4 x 4 patches over 64 x 64 units of flat ground; every cell of every patch holds one
        // billboard, one waving grass and one vertex-lit triangle.
        m_Data = static_cast<TerrainData*>(Object::Produce(ClassID_TerrainData, 0, kMemBaseObject, kObjectCreateLocked));
        // One level means 33 x 33 samples, so 32 cells of 2 units give the 64 units along each
        // side. All samples are zero, which keeps the ground at height 0.
        m_Data->GetHeightmap().SetData(1, Vector3f(2, 10, 2), std::vector<int16_t>(33 * 33, 0));
        Texture2D* texture = CreateObjectFromCode<Texture2D>(kDefaultAwakeFromLoad, kMemBaseObject);
        texture->ResizeWithFormat(4, 4, kTexFormatRGBA32, false);
        DetailDatabase& details = m_Data->GetDetailDatabase();
        // The two grass prototypes share one texture and differ only in render mode. They are
        // pushed first, so they become layers 0 and 1 and the stone below becomes layer 2.
        for (int mode : {kDetailBillboard, kDetailWaving})
        {
            DetailPrototype grass;
            grass.prototypeTexture = PPtr<Texture2D>(texture);
            grass.renderMode = mode;
            details.GetDetailPrototypes().push_back(grass);
        }
        DetailPrototype stone;
        stone.prototype = PPtr<Quarn::GameObject>(&TrianglePrefab());
        stone.usePrototypeMesh = 1;
        stone.renderMode = kDetailVertexLit;
        details.GetDetailPrototypes().push_back(stone);
        // Four patches a side of eight cells a side: 16 patches of 64 cells each. Over 64 units a
        // patch is 16 units wide, the figure behind the patch coordinates expected in the tests.
        details.SetPatchLayout(4, 8);
        details.GetPatches().assign(16, DetailPatch());
        for (DetailPatch& patch : details.GetPatches())
        {
            patch.layerIndices = {0, 1, 2};
            // One count per cell for each layer, so 3 x 64 = 192 entries of 1. The size has to
            // follow both the number of layer indices and the cells of the layout.
            patch.numberOfObjects.assign(3 * 64, 1);
        }
        // The 7 is the lightmap index, which the properties test reads back from each queued
        // renderer.
        m_Renderer = std::make_unique<DetailRenderer>(PPtr<TerrainData>(m_Data), Vector3f(0, 0, 0), 7);
    }
    // The renderer goes first, while the mapper and the base fixture's objects still exist. The
    // playing flag is put back because one test turns it on.
    void TearDown() override
    {
        m_Renderer.reset();
        SetIsWorldPlaying(false);
        SetManagerPtrInContext(kScriptMapper, nullptr);
        TerrainCameraEngineTest::TearDown();
    }

    // Builds the stone's source object: a mesh of a single triangle, with one material. Its three
    // vertices are the 3 in the vertex totals. It makes a shader through m_Mapper, so it can run
    // only after SetUp has created the mapper.
    Quarn::GameObject& TrianglePrefab()
    {
        Quarn::GameObject& prefab = NewGameObject("Stone");
        Mesh& mesh = *static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kObjectCreateLocked));
        mesh.Reset();
        const Vector3f positions[3] = {Vector3f(0, 0, 0), Vector3f(0.2f, 0, 0), Vector3f(0, 0.2f, 0)};
        const Vector2f uvs[3] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1)};
        const uint32_t triangle[3] = {0, 1, 2};
        mesh.SetVertices(positions, 3);
        mesh.SetUv(0, uvs, 3);
        mesh.SetIndices(triangle, 3, 0, kPrimitiveTriangles);
        AddComponentOfClass<MeshFilter>(prefab, ClassID_MeshFilter).SetSharedMesh(PPtr<Mesh>(&mesh));
        MeshRenderer& renderer = AddComponentOfClass<MeshRenderer>(prefab, ClassID_MeshRenderer);
        renderer.SetMaterialCount(1);
        Shader& shader = NewShader(*m_Mapper, "Shader \"Stone\" { SubShader { Pass { } } }");
        renderer.SetMaterial(PPtr<Quarn::Material>(Quarn::Material::CreateMaterial(shader, 0)), 0);
        return prefab;
    }

    // A camera at the position looking along the pitch (radians, down positive) and yaw.
    Camera& Viewer(const Vector3f& position, float pitch, float yaw = 0)
    {
        Camera& camera = NewCamera("Viewer");
        camera.GetTransform().SetPosition(position);
        // A pitch of half pi looks straight down and minus half pi straight up; with both angles
        // at 0 the camera looks along positive z.
        camera.GetTransform().SetRotation(EulerToQuaternion(Vector3f(pitch, yaw, 0)));
        return camera;
    }

    // Reads the camera's list back in queue order. Modes are told apart by comparing with the
    // materials of m_Renderer, so the result means nothing for a camera that another detail
    // renderer has drawn to.
    std::vector<Queued> QueuedOn(Camera& camera) const
    {
        std::vector<Queued> queued;
        IntermediateRenderers& list = camera.GetIntermediateRenderers();
        for (size_t i = 0; i < list.GetRendererCount(); ++i)
        {
            // The cast is unchecked. It holds because the tests queue nothing but detail meshes on
            // these cameras.
            MeshIntermediateRenderer* renderer = static_cast<MeshIntermediateRenderer*>(list.GetSceneNodes()[i].renderer);
            int mode = -1;
            for (int m = 0; m < kDetailRenderModeCount; ++m)
                if (renderer->GetMaterial(0) == PPtr<Quarn::Material>(m_Renderer->GetMaterial(m)))
                    mode = m;
            queued.push_back({renderer, mode});
        }
        return queued;
    }
    // Sums the entries of all modes, so a patch counts once for each mode that has it: 16 patches
    // in three modes give 48. Entries with a null mesh count as well.
    size_t Cached() const
    {
        size_t count = 0;
        for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
            count += m_Renderer->GetPatchCache(mode).size();
        return count;
    }

    ScriptMapper* m_Mapper = nullptr;
    TerrainData* m_Data = nullptr;
    std::unique_ptr<DetailRenderer> m_Renderer;
};

// Adds up the vertices of the queued meshes. A renderer whose mesh is gone counts as 0, which
// happens when its patch was evicted after queueing.
int VertexTotal(const std::vector<Queued>& queued)
{
    int total = 0;
    for (const auto& q : queued)
        total += q.renderer->GetMesh() != nullptr ? q.renderer->GetMesh()->GetVertexCount() : 0;
    return total;
}
} // namespace

TEST_F(DetailRendererTest, DensityIsClampedIntoTheUnitRange)
{
    // Above the middle looking straight down, every patch within reach.
    Camera& camera = Viewer(Vector3f(32, 40, 32), float(M_PI) / 2);
    const struct
    {
        float density;
        // The density inside 0 to 1 that must give the same vertex total. NaN is expected to
        // behave as 0, not as 1.
        float actsAs;
    } cases[] = {{1.5f, 1.0f},
                 {-1.0f, 0.0f},
                 {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                 {std::numeric_limits<float>::infinity(), 1.0f},
                 {-std::numeric_limits<float>::infinity(), 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.density);
        // Meshes already in the cache were built for an earlier density, so the cache is emptied
        // before each render to have them built again. Without this the two totals could agree for
        // the wrong reason.
        m_Renderer->ReloadAllDetails();
        m_Renderer->Render(&camera, 200, 0, c.actsAs, false);
        const int expected = VertexTotal(QueuedOn(camera));
        // Cleared so that the second total holds only what the next render queues.
        camera.GetIntermediateRenderers().Clear(0);
        m_Renderer->ReloadAllDetails();
        m_Renderer->Render(&camera, 200, 0, c.density, false);
        EXPECT_EQ(expected, VertexTotal(QueuedOn(camera)));
        camera.GetIntermediateRenderers().Clear(0);
    }
    // One of each mode for each of the 16 patches at density 1; none at 0.
    m_Renderer->ReloadAllDetails();
    m_Renderer->Render(&camera, 200, 0, 1.0f, false);
    EXPECT_EQ(48u, QueuedOn(camera).size());
    // Each cell holds one object per layer. A billboard and a waving grass take 4 vertices each
    // and the stone 3, so the total is 16 x 64 x 11 = 11264.
    EXPECT_EQ(16 * 64 * (4 + 4 + 3), VertexTotal(QueuedOn(camera)));
    camera.GetIntermediateRenderers().Clear(0);
    m_Renderer->ReloadAllDetails();
    m_Renderer->Render(&camera, 200, 0, -1.0f, false);
    EXPECT_TRUE(QueuedOn(camera).empty());
    EXPECT_EQ(48u, Cached()) << "null meshes are cached too";
}

TEST_F(DetailRendererTest, AFarCameraKeepsOnlyTheNearestCornerAndEvictsTheRest)
{
    Camera& centre = Viewer(Vector3f(32, 40, 32), float(M_PI) / 2);
    // A reach of 200 takes in the whole terrain: the farthest ground corner is about 60 units from
    // this camera. The cache is therefore full before the far camera evicts from it.
    m_Renderer->Render(&centre, 200, 0, 1.0f, true);
    EXPECT_EQ(48u, Cached());
    centre.GetIntermediateRenderers().Clear(0);

    // So far out that the unclamped window would overflow an int.
    Camera& far = Viewer(Vector3f(1e12f, 40, 1e12f), float(M_PI) / 2);
    // A patch is 16 units wide, so 1e12 units is patch 6.25e10, far above the largest int of about
    // 2.1e9. Clamped to the terrain, the window shrinks to the last patch, (3, 3).
    m_Renderer->Render(&far, 80, 0, 1.0f, true);
    // Patches still marked visible by the last call were queued, and their meshes went with the
    // eviction: nothing is drawn.
    for (const Queued& q : QueuedOn(far))
        EXPECT_EQ(nullptr, q.renderer->GetMesh());
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        SCOPED_TRACE(mode);
        const DetailRenderer::PatchCache& cache = m_Renderer->GetPatchCache(mode);
        // Fatal on purpose, since the lines below dereference the first entry.
        ASSERT_EQ(1u, cache.size());
        EXPECT_EQ(3, cache.begin()->second.x);
        EXPECT_EQ(3, cache.begin()->second.y);
        // Being in the cache and being visible are separate: the clamped window keeps this patch,
        // but it lies far beyond the view distance of 80.
        EXPECT_FALSE(cache.begin()->second.isVisible);
    }
}

TEST_F(DetailRendererTest, AnUnboundedViewDistanceGivesAWindowInsideTheTerrain)
{
    // Window bounds clamp into the patches; a NaN bound reads as the first patch.
    Camera& camera = Viewer(Vector3f(32, 40, 32), float(M_PI) / 2);
    const float inf = std::numeric_limits<float>::infinity();
    // Both counts run over the three modes. NaN leaves only patch (0, 0) in each, hence 3;
    // infinity takes all 16 patches, hence 48; minus infinity gives an empty window.
    const struct
    {
        float distance;
        size_t queued;
        size_t cached;
    } cases[] = {{std::numeric_limits<float>::quiet_NaN(), 3, 3}, {inf, 48, 48}, {-inf, 0, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.distance);
        // Drops what the previous case cached, so that Cached() counts this case alone.
        m_Renderer->ReloadAllDetails();
        m_Renderer->Render(&camera, c.distance, 0, 1.0f, true);
        const std::vector<Queued> queued = QueuedOn(camera);
        EXPECT_EQ(c.queued, queued.size());
        EXPECT_EQ(c.cached, Cached());
        // The second condition limits the loop to the NaN case, the only one whose single patch
        // per mode has a known position.
        for (int mode = 0; mode < kDetailRenderModeCount && c.cached == 3; ++mode)
        {
            const DetailRenderer::PatchCache& cache = m_Renderer->GetPatchCache(mode);
            ASSERT_EQ(1u, cache.size());
            EXPECT_EQ(0, cache.begin()->second.x);
            EXPECT_EQ(0, cache.begin()->second.y);
        }
        camera.GetIntermediateRenderers().Clear(0);
    }
}

TEST_F(DetailRendererTest, NearPatchesOutsideTheFrustumAreCachedButNotQueued)
{
    // Just above the tallest grass at one corner, looking up at the sky.
    Camera& camera = Viewer(Vector3f(4, 3, 4), -float(M_PI) / 2);
    // The patches around the camera are built although nothing is drawn, because the window is
    // chosen by position alone and the frustum is tested afterwards.
    m_Renderer->Render(&camera, 10, 0, 1.0f, true);
    EXPECT_TRUE(QueuedOn(camera).empty());
    EXPECT_FALSE(m_Renderer->GetPatchCache(kDetailWaving).empty());
    camera.GetIntermediateRenderers().Clear(0);

    // The same spot looking down queues what is within the distance, and only that.
    camera.GetTransform().SetRotation(EulerToQuaternion(Vector3f(float(M_PI) / 2, 0, 0)));
    m_Renderer->Render(&camera, 10, 0, 1.0f, true);
    const std::vector<Queued> queued = QueuedOn(camera);
    EXPECT_FALSE(queued.empty());
    // The limit is the view distance squared, 10 x 10. The camera stands inside patch (0, 0),
    // while the next patch starts at 16, about 12 units away. That leaves one patch in three
    // modes, the 3 checked below.
    for (const Queued& q : queued)
        EXPECT_LE(CalculateSqrDistance(Vector3f(4, 3, 4), q.renderer->GetMesh()->GetBounds()), 100.0f);
    EXPECT_EQ(3u, queued.size()) << "the other patches of the window fail the distance test";
}

TEST_F(DetailRendererTest, EachModeGetsItsPropertiesAndTheRendererItsLightmapIndex)
{
    DetailDatabase& details = m_Data->GetDetailDatabase();
    const struct
    {
        const char* name;
        Vector3f position;
        float pitch;
        // Expected length of both camera vectors: they are zero when looking straight down and
        // unit length when tilted.
        float cameraLength;
    } views[] = {{"straight down", Vector3f(32, 60, 32), float(M_PI) / 2, 0.0f}, {"tilted", Vector3f(32, 60, -40), 0.6f, 1.0f}};
    for (const auto& view : views)
    {
        SCOPED_TRACE(view.name);
        Camera& camera = Viewer(view.position, view.pitch);
        m_Renderer->Render(&camera, 500, 0, 1.0f, false);
        const std::vector<Queued> queued = QueuedOn(camera);
        // With a reach of 500 and both views, all 16 patches are queued in each mode, so the loop
        // below sees every combination.
        ASSERT_EQ(48u, queued.size());
        for (const Queued& q : queued)
        {
            ASSERT_NE(-1, q.mode);
            EXPECT_EQ(7, q.renderer->GetLightmapIndexInt());
            const MaterialPropertyBlock* block = q.renderer->GetCustomProperties();
            ASSERT_NE(nullptr, block);
            // The hash is stored beside the block, so it has to match the contents the block ends
            // up with.
            EXPECT_EQ(block->ComputeHash(), q.renderer->GetCustomPropertiesHash());
            // 500 squared is 250000; its reciprocal travels in the w of the camera position.
            EXPECT_EQ(250000.0f, *block->FindFloat(Name("_maxDistanceSqr")));
            const Vector4f position = *block->FindVector(Name("_CameraPosition"));
            EXPECT_EQ(view.position, Vector3f(position.x, position.y, position.z));
            EXPECT_EQ(1.0f / 250000.0f, position.w);
            const Vector4f wave = *block->FindVector(Name("_WaveAndDistance"));
            // Only the sway amount in z depends on the mode, being 0 for vertex-lit meshes. The
            // speed in y is the same for all of them.
            EXPECT_EQ(q.mode == kDetailVertexLit ? 0.0f : details.GetWavingGrassAmount() * 6, wave.z);
            EXPECT_EQ(details.GetWavingGrassSpeed() * 0.4f, wave.y);
            const Vector4f up = *block->FindVector(Name("_CameraUp"));
            const Vector4f right = *block->FindVector(Name("_CameraRight"));
            EXPECT_NEAR(view.cameraLength, Magnitude(Vector3f(up.x, up.y, up.z)), 1e-5f);
            EXPECT_NEAR(view.cameraLength, Magnitude(Vector3f(right.x, right.y, right.z)), 1e-5f);
            if (view.cameraLength > 0)
            {
                // The up vector must be perpendicular to the camera's forward axis and still point
                // upward. As the yaw is 0, the right vector is the world x axis.
                EXPECT_NEAR(0.0f, Dot(Vector3f(up.x, up.y, up.z), camera.GetTransform().TransformDirection(Vector3f(0, 0, 1))), 1e-5f)
                    << "in the screen plane";
                EXPECT_GT(up.y, 0.0f);
                EXPECT_NEAR(1.0f, right.x, 1e-5f);
            }
        }
        camera.GetIntermediateRenderers().Clear(0);
    }
}

TEST_F(DetailRendererTest, TheWaveTimeAdvancesOnlyWhileTheWorldPlays)
{
    Camera& camera = Viewer(Vector3f(32, 40, 32), float(M_PI) / 2);
    SetTestClock(1.0, 1);
    // The second setting is a quarter of a second after the first, which gives the time manager a
    // nonzero delta. With a delta of 0 the step below would be 0 and the test would prove nothing.
    SetTestClock(1.25, 2);
    m_Renderer->Render(&camera, 80, 0, 1.0f, true);
    EXPECT_EQ(0.0f, m_Renderer->GetWaveTime());
    SetIsWorldPlaying(true);
    m_Renderer->Render(&camera, 80, 0, 1.0f, true);
    // The expected step is computed in the same order as a float product, because it is compared
    // exactly.
    const float step = GetTimeManager().GetDeltaTime() * m_Data->GetDetailDatabase().GetWavingGrassStrength() * 0.05f;
    EXPECT_GT(step, 0.0f);
    EXPECT_EQ(step, m_Renderer->GetWaveTime());
    // Renders are counted whether or not the world plays, so both calls show up here.
    EXPECT_EQ(2, m_Renderer->GetRenderCount());
}

TEST_F(DetailRendererTest, ASecondRenderInAFrameEvictsWhatItDidNotGrab)
{
    // At 16 units a patch, (4, 4) falls in patch (0, 0) with key 0, and (60, 60) in patch (3, 3)
    // with key 3 + 3 x 4 = 15.
    Camera& first = Viewer(Vector3f(4, 40, 4), float(M_PI) / 2);
    Camera& second = Viewer(Vector3f(60, 40, 60), float(M_PI) / 2);
    m_Renderer->Render(&first, 5, 0, 1.0f, true);
    // The camera is 40 units up with a reach of only 5, yet the patch is cached: the window looks
    // at ground position, not height.
    ASSERT_NE(m_Renderer->GetPatchCache(kDetailWaving).end(), m_Renderer->GetPatchCache(kDetailWaving).find(0));
    m_Renderer->Render(&second, 5, 0, 1.0f, true);
    EXPECT_EQ(m_Renderer->GetPatchCache(kDetailWaving).end(), m_Renderer->GetPatchCache(kDetailWaving).find(0));
    EXPECT_NE(m_Renderer->GetPatchCache(kDetailWaving).end(), m_Renderer->GetPatchCache(kDetailWaving).find(15));
}

TEST_F(DetailRendererTest, DirtyPatchesAndPatchesTheMapLostAreDroppedFromTheCache)
{
    Camera& camera = Viewer(Vector3f(32, 40, 32), float(M_PI) / 2);
    m_Renderer->Render(&camera, 200, 0, 1.0f, false);
    ASSERT_EQ(48u, Cached());
    DetailDatabase& details = m_Data->GetDetailDatabase();
    // Index 5 is patch (1, 1) in a layout four wide. It leaves the cache of all three modes, so 48
    // becomes 45.
    details.GetPatches()[5].dirty = true;
    m_Renderer->ReloadDirtyDetails();
    EXPECT_EQ(45u, Cached());
    EXPECT_EQ(m_Renderer->GetPatchCache(kDetailWaving).end(), m_Renderer->GetPatchCache(kDetailWaving).find(5));

    // A smaller map: the entries beyond it go without reading past its patches.
    details.GetPatches()[5].dirty = false;
    details.SetPatchLayout(2, 8);
    details.GetPatches().resize(4);
    m_Renderer->ReloadDirtyDetails();
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
        for (const auto& entry : m_Renderer->GetPatchCache(mode))
            EXPECT_TRUE(entry.second.x < 2 && entry.second.y < 2) << entry.first;
    // ReloadDirtyDetails only drops entries and builds none, so (1, 1) does not come back although
    // its flag was cleared. Three patches in three modes make 9.
    EXPECT_EQ(9u, Cached()) << "(0, 0), (1, 0) and (0, 1); (1, 1) went as dirty";
}

TEST_F(DetailRendererTest, MissingShadersFallBackToDiffuseWithOneError)
{
    ScriptMapper& empty = *static_cast<ScriptMapper*>(Object::Produce(ClassID_ScriptMapper, 0, kMemBaseObject, kObjectCreateLocked));
    // Replaces the fixture's mapper for the rest of this test. m_Renderer already has its
    // materials, and TearDown empties the slot.
    SetManagerPtrInContext(kScriptMapper, &empty);
    Shader& diffuse = NewShader(empty, "Shader \"Diffuse\" { SubShader { Pass { } } }", "Diffuse");
    // Has to exist before the renderer, whose constructor logs the error.
    LogCapture log;
    DetailRenderer renderer(PPtr<TerrainData>(m_Data), Vector3f(0, 0, 0), 0);
    // Three shaders are absent but a single message is expected, not one for each mode.
    ASSERT_EQ(1u, log.EntryCount());
    EXPECT_EQ("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.",
              log.Messages()[0]);
    for (int mode = 0; mode < kDetailRenderModeCount; ++mode)
    {
        ASSERT_NE(nullptr, renderer.GetMaterial(mode));
        EXPECT_EQ(&diffuse, renderer.GetMaterial(mode)->GetShader());
        EXPECT_EQ(0.375f, renderer.GetMaterial(mode)->GetFloat(Name("_Cutoff")));
    }
}
