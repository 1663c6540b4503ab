// Terrains drawn by a camera on the real OpenGL ES 2.0 and 3.0 devices with the data builder's
// terrain shaders, checked by read-back: two splat layers blended by their alphamap, the same frame
// from the base map, a sloped pair of terrains at mixed levels of detail without cracks, grass, and
// trees drawn as meshes near and as billboards of the imposter texture far.
#include <gtest/gtest.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/ITerrainManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainInstance.h"
#include "Runtime/Terrain/TerrainRenderer.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Tests/Runtime/Shaders/MaterialGLESFixture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Runtime/Terrain/TerrainTextureSupport.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/BuiltinShaders.h"

namespace
{
using QuarnTest::RGBA8;

// A frame large enough that a crack between patches covers whole pixels.
const int kFrame = 192;

class LargeFrameGLESFixture : public ::testing::TestWithParam<QuarnTest::GLESVersion>, protected QuarnTest::GfxDeviceGLESHarness
{
protected:
    void SetUp() override { ASSERT_TRUE(GfxDeviceGLESHarness::SetUp(GetParam(), kFrame, kFrame)) << GetError(); }
    void TearDown() override { GfxDeviceGLESHarness::TearDown(); }
};

class TerrainGLES : public MaterialGLESFixtureOn<LargeFrameGLESFixture>
{
protected:
    MaterialGLESScene::EngineClasses Classes() const override
    {
        MaterialGLESScene::EngineClasses classes;
        classes.catalogueIDs = ProbeEngineOptions({ClassID_Camera, ClassID_GraphicsSettings, ClassID_Shader, ClassID_Material,
                                                   ClassID_ScriptMapper, ClassID_TerrainData})
                                   .classIDs;
        classes.registerRealClasses = [] {
            RegisterClass_Camera();
            RegisterClass_GraphicsSettings();
            RegisterClass_Shader();
            RegisterClass_Material();
            RegisterClass_ScriptMapper();
            RegisterClass_TerrainData();
        };
        return classes;
    }
    void SetUp() override
    {
        MaterialGLESFixtureOn<LargeFrameGLESFixture>::SetUp();
        if (HasFatalFailure())
            return;
        GetRenderManager().SetWindowRect(Rectf(0, 0, kFrame, kFrame));
        m_Mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID_ScriptMapper, 0, kMemBaseObject, kObjectCreateLocked));
        SetManagerPtrInContext(kScriptMapper, m_Mapper);
        const struct
        {
            const char* resource;
            const char* name;
        } shaders[] = {{"Normal-Diffuse.shader", "Diffuse"},
                       {"TerrainAddPass.shader", "Hidden/TerrainEngine/Splatmap/Lightmap-AddPass"},
                       {"TerrainDiffuse.shader", "Nature/Terrain/Diffuse"},
                       {"TerrainDetailBillboard.shader", "Hidden/TerrainEngine/Details/BillboardWavingDoublePass"},
                       {"TerrainDetailVertexLit.shader", "Hidden/TerrainEngine/Details/Vertexlit"},
                       {"TerrainDetailWaving.shader", "Hidden/TerrainEngine/Details/WavingDoublePass"}};
        for (const auto& shader : shaders)
            m_Mapper->AddShader(m_Scene.NewMaterial(GetBuiltinShaderText(shader.resource)).GetShader(), shader.name);
    }
    void TearDown() override
    {
        if (m_Started)
        {
            for (auto& terrain : m_Terrains)
                RemoveStartedTerrain(*terrain);
            m_Terrains.clear();
            SetManagerPtrInContext(kScriptMapper, nullptr);
        }
        MaterialGLESFixtureOn<LargeFrameGLESFixture>::TearDown();
    }

    static Texture2D* Texture(int side, const std::vector<RGBA8>& texels) { return NewRGBA32Texture(side, texels); }

    // 129 x 129 samples one unit apart from `height`, at the position.
    TerrainInstance& NewTerrain(const Vector3f& position, int16_t (*height)(int, int), int originX = 0)
    {
        std::vector<int16_t> heights(129 * 129);
        for (int x = 0; x < 129; ++x)
            for (int z = 0; z < 129; ++z)
                heights[size_t(x * 129 + z)] = height(originX + x, z);
        TerrainData* data = NewTerrainData(heights);
        Quarn::GameObject& gameObject = NewGameObject("Terrain");
        gameObject.GetComponentTransform().SetPosition(position);
        m_Terrains.push_back(std::make_unique<TerrainInstance>(&gameObject));
        TerrainInstance& terrain = *m_Terrains.back();
        terrain.SetTerrainData(PPtr<TerrainData>(data));
        terrain.OnEnable();
        GetITerrainManager()->AddTerrainAndSetActive(&terrain);
        return terrain;
    }

    // Looking straight down at the point from 200 above, 160 units across; +x right, +z up.
    Camera& TopCamera(const Vector3f& target)
    {
        Quarn::GameObject& gameObject = NewGameObject("Camera");
        Camera& camera = AddComponentOfClass<Camera>(gameObject, ClassID_Camera);
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(80.0f);
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0, 1, 0, 1));
        camera.SetTargetTexture(nullptr);
        camera.GetTransform().SetPosition(target + Vector3f(0, 200, 0));
        camera.GetTransform().SetRotation(EulerToQuaternion(Vector3f(float(M_PI) / 2, 0, 0)));
        return camera;
    }

    static void Render(Camera& camera)
    {
        GetRenderManager().SetCurrentCamera(&camera);
        CullResults results;
        camera.Cull(results);
        camera.Render(results, kCameraRenderActivateTarget);
        camera.GetIntermediateRenderers().Clear(0);
        GetRenderManager().SetCurrentCamera(nullptr);
    }

    // Rows bottom first.
    std::vector<RGBA8> Frame() { return Context().ReadPixels(); }

    Camera& PerspectiveCamera(const Vector3f& position, float pitch)
    {
        Quarn::GameObject& gameObject = NewGameObject("Camera");
        Camera& camera = AddComponentOfClass<Camera>(gameObject, ClassID_Camera);
        camera.SetClearFlags(kCameraClearSolidColor);
        camera.SetBackgroundColor(ColorRGBAf(0, 0, 0, 1));
        camera.SetTargetTexture(nullptr);
        camera.SetFov(60);
        camera.GetTransform().SetPosition(position);
        camera.GetTransform().SetRotation(EulerToQuaternion(Vector3f(pitch, 0, 0)));
        return camera;
    }

    struct Holes
    {
        int checked = 0;
        int holes = 0;
    };
    // A ray that enters the terrains' height range [low, high] over their ground (x and z from 0 to
    // `extent`, less a margin) and leaves it there must meet the surface: such a pixel shows the
    // terrain's green, not the black background. The first few holes are reported.
    Holes FindHoles(Camera& camera, float low, float high, const Vector2f& extent)
    {
        const float margin = 6.0f;
        auto over = [&](const Vector3f& p) {
            return p.x > margin && p.x < extent.x - margin && p.z > margin && p.z < extent.y - margin;
        };
        Holes found;
        const std::vector<RGBA8> frame = Frame();
        for (int y = 0; y < kFrame; ++y)
            for (int x = 0; x < kFrame; ++x)
            {
                const Ray ray = camera.ScreenPointToRay(Vector2f(float(x) + 0.5f, float(y) + 0.5f));
                if (ray.direction.y >= 0)
                    continue;
                const Vector3f top = ray.GetPoint((high - ray.origin.y) / ray.direction.y);
                const Vector3f bottom = ray.GetPoint((low - ray.origin.y) / ray.direction.y);
                if (!over(top) || !over(bottom))
                    continue;
                ++found.checked;
                const RGBA8 pixel = frame[size_t(y * kFrame + x)];
                if (!(RGBA8{0, 255, 0, 0} == RGBA8{pixel.r, pixel.g, pixel.b, 0}) && ++found.holes < 5)
                    ADD_FAILURE() << "pixel " << x << ", " << y << ": " << pixel;
            }
        return found;
    }

    ScriptMapper* m_Mapper = nullptr;
    std::vector<std::unique_ptr<TerrainInstance> > m_Terrains;
};

int16_t Flat(int, int)
{
    return 0;
}

// Rising along x and z (a plane the coarsest patch draws exactly), with ripples around the border
// of two terrains side by side (x 96 to 160) that need fine patches there.
int16_t Sloped(int x, int z)
{
    const double ripple = x > 96 && x < 160 ? 2500 * std::sin(0.4 * x) * std::cos(0.3 * z) : 0;
    return int16_t(4000 + 60 * x + 30 * z + ripple);
}

// Even columns 16 units high (of a height scale of 64), odd ones at 0.
int16_t Corrugated(int x, int)
{
    return x % 2 == 0 ? 8191 : 0;
}
} // namespace

TEST_P(TerrainGLES, TwoSplatLayersAndTheBaseMapSeenFromAbove)
{
    TerrainInstance& terrain = NewTerrain(Vector3f(0, 0, 0), Flat);
    SplatDatabase& splats = terrain.GetTerrainData()->GetSplatDatabase();
    splats.SetResolutions(16, 64);
    for (const RGBA8& colour : {RGBA8{255, 0, 0, 255}, RGBA8{0, 0, 255, 255}})
    {
        SplatPrototype splat;
        splat.texture = PPtr<Texture2D>(Texture(64, std::vector<RGBA8>(64 * 64, colour)));
        splat.tileSize = Vector2f(32, 32);
        splats.GetSplatPrototypes().push_back(splat);
    }
    // All weight on layer 0 in the left half, on layer 1 in the right half.
    std::vector<RGBA8> weights(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            weights[size_t(y * 16 + x)] = x < 8 ? RGBA8{255, 0, 0, 0} : RGBA8{0, 255, 0, 0};
    Texture2D* alphamap = Texture(16, weights);
    alphamap->SetWrapMode(1); // clamped, as the splat database makes its own
    splats.GetAlphaTextures().push_back(PPtr<Texture2D>(alphamap));
    terrain.SetEditorRenderFlags(kRenderHeightmap);

    Camera& camera = TopCamera(Vector3f(64, 0, 64));
    ClearTo(0, 0, 0, 1);
    Render(camera);
    // The terrain covers pixels 20 to 171 on both axes (0.8333 units a pixel); the halves meet at x 96,
    // where the alphamap's two texels blend over a few pixels.
    const std::vector<RGBA8> splatFrame = Frame();
    int mismatches = 0;
    for (int y = 21; y < 171; ++y)
        for (int x = 21; x < 171; ++x)
        {
            const RGBA8 pixel = splatFrame[size_t(y * kFrame + x)];
            const bool ok = pixel.g < 128 && (x > 88 && x < 104 ? true
                                              : x < 96               ? QuarnTest::NearlyEqual(pixel, RGBA8{255, 0, 0, pixel.a}, 1)
                                                                     : QuarnTest::NearlyEqual(pixel, RGBA8{0, 0, 255, pixel.a}, 1));
            if (!ok && ++mismatches < 5)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": " << pixel;
        }
    EXPECT_EQ(0, mismatches);
    EXPECT_EQ((RGBA8{0, 255, 0, 255}), splatFrame[size_t(96 * kFrame + 10)]);
    EXPECT_EQ((RGBA8{0, 255, 0, 255}), splatFrame[size_t(96 * kFrame + 180)]);

    // Everything drawn, the camera beyond the base-map distance: the same picture from the base map.
    terrain.SetEditorRenderFlags(kRenderAll);
    terrain.SetBasemapDistance(50);
    ClearTo(0, 0, 0, 1);
    Render(camera);
    const std::vector<RGBA8> basemapFrame = Frame();
    mismatches = 0;
    for (int y = 21; y < 171; ++y)
        for (int x = 21; x < 171; ++x)
        {
            if (x > 88 && x < 104)
                continue;
            const RGBA8 expected = splatFrame[size_t(y * kFrame + x)], pixel = basemapFrame[size_t(y * kFrame + x)];
            if (!QuarnTest::NearlyEqual(pixel, RGBA8{expected.r, expected.g, expected.b, pixel.a}, 2) && ++mismatches < 5)
                ADD_FAILURE() << "pixel " << x << ", " << y << ": " << pixel << " against " << expected;
        }
    EXPECT_EQ(0, mismatches);
}

TEST_P(TerrainGLES, NeighbouringTerrainsAtMixedLevelsShowNoCracks)
{
    // A flat-colour material as the template: its shader draws every pass, back faces culled.
    Quarn::Material& flatColour = m_Scene.NewMaterial(MaterialGLESScene::ColorShaderText("Cull Back"));
    TerrainInstance& left = NewTerrain(Vector3f(0, 0, 0), Sloped);
    TerrainInstance& right = NewTerrain(Vector3f(128, 0, 0), Sloped, 128);
    left.SetNeighbors(nullptr, nullptr, &right, nullptr);
    right.SetNeighbors(&left, nullptr, nullptr, nullptr);
    for (TerrainInstance* terrain : {&left, &right})
    {
        terrain->SetEditorRenderFlags(kRenderHeightmap);
        terrain->SetMaterialTemplate(&flatColour);
        terrain->SetHeightmapPixelError(0.2f);
    }

    // A perspective view from before the pair's near edge, looking down across both.
    Camera& camera = PerspectiveCamera(Vector3f(128, 170, -40), 0.95f);
    ClearTo(0, 0, 0, 1);
    Render(camera);

    // Patches of several levels meet, also across the border.
    std::vector<int> levels;
    for (TerrainInstance* terrain : {&left, &right})
        for (const QuadTreeNode& node : terrain->GetRenderers().at(0).terrain->GetNodes())
            if (node.state == QuadTreeNode::kDrawn)
                levels.push_back(node.level);
    ASSERT_GT(*std::max_element(levels.begin(), levels.end()), *std::min_element(levels.begin(), levels.end()));

    const Holes found = FindHoles(camera, 0.0f, 64.0f, Vector2f(256, 128));
    EXPECT_EQ(0, found.holes);
    EXPECT_GT(found.checked, 5000);

    // Random viewpoints above the pair, each looking at a random point of it: every frame is whole.
    std::mt19937 random(124);
    std::uniform_real_distribution<float> across(-40.0f, 296.0f), along(-40.0f, 168.0f), above(80.0f, 300.0f);
    std::uniform_real_distribution<float> aimX(0.0f, 256.0f), aimZ(0.0f, 128.0f);
    int checked = 0, mixedLevels = 0;
    for (int view = 0; view < 200; ++view)
    {
        const Vector3f position(across(random), above(random), along(random));
        const Vector3f aim(aimX(random), 32.0f, aimZ(random));
        SCOPED_TRACE(testing::Message() << "camera " << position.x << ", " << position.y << ", " << position.z << " at " << aim.x
                                        << ", " << aim.z);
        Quaternionf rotation;
        ASSERT_TRUE(LookRotationToQuaternion(aim - position, Vector3f(0, 1, 0), &rotation));
        camera.GetTransform().SetPosition(position);
        camera.GetTransform().SetRotation(rotation);
        ClearTo(0, 0, 0, 1);
        Render(camera);
        const Holes seen = FindHoles(camera, 0.0f, 64.0f, Vector2f(256, 128));
        EXPECT_EQ(0, seen.holes);
        checked += seen.checked;
        // Patches of several levels in the frame.
        std::set<int> drawnLevels;
        for (TerrainInstance* terrain : {&left, &right})
            for (const QuadTreeNode& node : terrain->GetRenderers().at(0).terrain->GetNodes())
                if (node.state == QuadTreeNode::kDrawn)
                    drawnLevels.insert(node.level);
        mixedLevels += drawnLevels.size() > 1 ? 1 : 0;
    }
    // The views look at the ground, and most meet patches of several levels.
    EXPECT_GT(checked, 200 * 2000);
    EXPECT_GT(mixedLevels, 100);
}

TEST_P(TerrainGLES, FinePatchesMeetCoarserOnesWithoutAGap)
{
    // Every odd column 16 units below the even ones: a coarser patch spans each valley flat at the
    // top, and a fine patch's border dips into it. Unstitched, the valleys open a gap in the border
    // that the camera, looking across the level borders, sees through.
    Quarn::Material& flatColour = m_Scene.NewMaterial(MaterialGLESScene::ColorShaderText("Cull Back"));
    TerrainInstance& terrain = NewTerrain(Vector3f(0, 0, 0), Corrugated);
    terrain.SetEditorRenderFlags(kRenderHeightmap);
    terrain.SetMaterialTemplate(&flatColour);
    // Levels 0 to 2 drawn, their borders facing the camera.
    terrain.SetHeightmapPixelError(50.0f);
    Camera& camera = PerspectiveCamera(Vector3f(64, 40, -20), 0.6f);
    ClearTo(0, 0, 0, 1);
    Render(camera);

    std::vector<int> levels;
    for (const QuadTreeNode& node : terrain.GetRenderers().at(0).terrain->GetNodes())
        if (node.state == QuadTreeNode::kDrawn)
            levels.push_back(node.level);
    ASSERT_EQ(0, *std::min_element(levels.begin(), levels.end()));
    ASSERT_LT(0, *std::max_element(levels.begin(), levels.end()));
    const Holes found = FindHoles(camera, 0.0f, 16.0f, Vector2f(128, 128));
    EXPECT_EQ(0, found.holes);
    EXPECT_GT(found.checked, 5000);
}

TEST_P(TerrainGLES, GrassShowsWithinTheDetailDistanceAndNotBeyond)
{
    TerrainInstance& terrain = NewTerrain(Vector3f(0, 0, 0), Flat);
    terrain.SetDetailObjectDistance(50);
    DetailDatabase& details = terrain.GetTerrainData()->GetDetailDatabase();
    DetailPrototype grass;
    grass.prototypeTexture = PPtr<Texture2D>(Texture(8, std::vector<RGBA8>(64, RGBA8{255, 0, 0, 255})));
    grass.healthyColor = grass.dryColor = ColorRGBAf(1, 1, 1, 1);
    details.GetDetailPrototypes().push_back(grass);
    // 16 x 16 patches of 8 units, 16 tufts in every 1-unit cell.
    details.SetPatchLayout(16, 8);
    details.GetPatches().assign(256, DetailPatch());
    for (DetailPatch& patch : details.GetPatches())
    {
        patch.layerIndices = {0};
        patch.numberOfObjects.assign(64, 16);
    }

    // 30 above the near edge, looking 45 degrees down across the terrain.
    const Vector3f eye(64, 30, 0);
    Camera& camera = PerspectiveCamera(eye, float(M_PI) / 4);
    ClearTo(0, 0, 0, 1);
    Render(camera);
    const std::vector<RGBA8> frame = Frame();
    int near = 0, nearGrass = 0, farGrass = 0;
    for (int y = 0; y < kFrame; ++y)
        for (int x = 0; x < kFrame; ++x)
        {
            const Ray ray = camera.ScreenPointToRay(Vector2f(float(x) + 0.5f, float(y) + 0.5f));
            if (ray.direction.y >= 0)
                continue;
            const Vector3f ground = ray.GetPoint(-ray.origin.y / ray.direction.y);
            if (ground.x < 1 || ground.x > 127 || ground.z < 1 || ground.z > 127)
                continue;
            const RGBA8 pixel = frame[size_t(y * kFrame + x)];
            const bool red = pixel.r > 100 && pixel.g < 50 && pixel.b < 50;
            // Patches are drawn whole when their bounds are within the distance (41 units across
            // the ground at this height), and tufts up to 2 high hide a little more ground behind.
            const float across = Magnitude(Vector3f(ground.x - eye.x, 0, ground.z - eye.z));
            if (across < 25)
            {
                ++near;
                nearGrass += red ? 1 : 0;
            }
            else if (across > 65 && red && ++farGrass < 5)
                ADD_FAILURE() << "grass at " << x << ", " << y << " beyond the distance: " << pixel;
        }
    ASSERT_GT(near, 1000);
    EXPECT_GT(nearGrass, near / 2) << nearGrass << " of " << near;
    EXPECT_EQ(0, farGrass);
}

INSTANTIATE_TEST_SUITE_P(GLES, TerrainGLES, QuarnTest::AllGLESVersions(), QuarnTest::GLESVersionName);

TEST_P(TerrainGLES, NearTreesAreMeshesAndFarTreesBillboardsOfTheImposter)
{
    TerrainInstance& terrain = NewTerrain(Vector3f(0, 0, 0), Flat);
    terrain.SetEditorRenderFlags(kRenderTrees);
    terrain.SetTreeBillboardDistance(50);
    terrain.SetTreeDistance(2000);
    terrain.SetTreeCrossFadeLength(5);

    // A red cross of two quads, 4 wide and 8 tall, standing on its pivot.
    Mesh* mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
    const Vector3f positions[8] = {Vector3f(-2, 0, 0), Vector3f(2, 0, 0), Vector3f(-2, 8, 0), Vector3f(2, 8, 0),
                                   Vector3f(0, 0, -2), Vector3f(0, 0, 2), Vector3f(0, 8, -2), Vector3f(0, 8, 2)};
    const uint32_t quads[12] = {0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7};
    const Vector2f uvs[8] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1),
                             Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
    mesh->SetVertices(positions, 8);
    mesh->SetUv(0, uvs, 8);
    mesh->SetIndices(quads, 12, 0, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    Lumaform::FastPropertyName color;
    color.Init("_Color");
    // The imposter form first: the mesh tree shader finds it by name as its dependency.
    Quarn::Material& picture = m_Scene.NewMaterial(GetBuiltinShaderText("TerrainTreeRendertex.shader"));
    m_Mapper->AddShader(picture.GetShader(), "Hidden/Nature/Soft Occlusion Rendertex");
    Quarn::Material& bark = m_Scene.NewMaterial(GetBuiltinShaderText("TerrainTree.shader"));
    bark.SetColor(color, ColorRGBAf(1, 0, 0, 1));
    Lumaform::FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    Texture2D* white = Texture(4, std::vector<RGBA8>(16, RGBA8{255, 255, 255, 255}));
    bark.SetTexture(mainTex, white);
    picture.SetTexture(mainTex, white);
    m_Mapper->AddShader(m_Scene.NewMaterial(GetBuiltinShaderText("TerrainBillboardTree.shader")).GetShader(),
                        "Hidden/TerrainEngine/BillboardTree");

    TreeDatabase& trees = terrain.GetTerrainData()->GetTreeDatabase();
    TreeDatabase::Prototype* prototype = new TreeDatabase::Prototype();
    prototype->mesh = PPtr<Mesh>(mesh);
    prototype->materials.push_back(PPtr<Quarn::Material>(&bark));
    prototype->imposterMaterials.push_back(PPtr<Quarn::Material>(&picture));
    prototype->sourceColors.push_back(ColorRGBAf(1, 0, 0, 1));
    prototype->halfOverCutoff.push_back(1.0f);
    prototype->bounds = mesh->GetBounds();
    prototype->treeHeight = prototype->treeVisibleHeight = 8;
    prototype->treeWidth = 4;
    prototype->treeAspectRatio = 0.5f;
    trees.GetPrototypes().push_back(prototype);
    trees.GetTreePrototypes().push_back(TreePrototype());
    // One near tree, two far ones to its left and right (the terrain is 128 units square).
    const Vector3f world[3] = {Vector3f(64, 0, 30), Vector3f(34, 0, 120), Vector3f(94, 0, 120)};
    for (const Vector3f& w : world)
    {
        TreeInstance tree;
        tree.position = Vector3f(w.x / 128, 0, w.z / 128);
        tree.widthScale = tree.heightScale = 1;
        tree.color = tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        trees.GetInstances().push_back(tree);
    }

    Camera& camera = PerspectiveCamera(Vector3f(64, 4, 0), 0);
    camera.SetFar(1000);
    ClearTo(0, 0, 0, 1);
    // The imposter is rendered from inside this camera's culling; the camera is current again after.
    GetRenderManager().SetCurrentCamera(&camera);
    CullResults results;
    camera.Cull(results);
    EXPECT_EQ(&camera, GetRenderManager().GetCurrentCameraPtr());
    camera.Render(results, kCameraRenderActivateTarget);
    camera.GetIntermediateRenderers().Clear(0);
    GetRenderManager().SetCurrentCamera(nullptr);
    TreeRenderer* renderer = terrain.GetRenderers().at(0).trees;
    ASSERT_NE(nullptr, renderer);
    EXPECT_EQ((std::vector<int>{0}), renderer->GetMeshTreeIndices());
    ASSERT_EQ(1u, renderer->GetLooseBillboardMeshes().size());
    EXPECT_EQ(8, renderer->GetLooseBillboardMeshes()[0]->GetVertexCount());

    const std::vector<RGBA8> frame = Frame();
    auto redAround = [&](const Vector3f& point) {
        const Vector3f screen = camera.WorldToScreenPoint(point);
        int red = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
            {
                const int x = int(screen.x) + dx, y = int(screen.y) + dy;
                if (x >= 0 && y >= 0 && x < kFrame && y < kFrame && frame[size_t(y * kFrame + x)].r > 128 &&
                    frame[size_t(y * kFrame + x)].g < 64)
                    ++red;
            }
        return red;
    };
    for (const Vector3f& w : world)
        EXPECT_GT(redAround(w + Vector3f(0, 4, 0)), 10) << w.x << ", " << w.z;
    // Between the far trees, above the near one: background.
    EXPECT_EQ(0, redAround(Vector3f(64, 30, 120)));

    // The imposter's only cell holds the red picture on the grey, transparent background.
    RenderTexture* imposter = renderer->GetImposter()->GetTexture();
    ASSERT_TRUE(RenderTexture::SetActive(imposter));
    const int width = imposter->GetDataWidth(), height = imposter->GetDataHeight();
    std::vector<RGBA8> cells(size_t(width) * size_t(height));
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, cells.data());
    RenderTexture::SetActive(nullptr);
    // The picture fills most of the cell; the margin column stays clear.
    int drawn = 0, margin = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const RGBA8 texel = cells[size_t(y * width + x)];
            const bool red = texel.r > 200 && texel.g < 50;
            drawn += red ? 1 : 0;
            margin += x == 0 && red ? 1 : 0;
        }
    EXPECT_GT(drawn, width * height / 40);
    EXPECT_EQ(0, margin);
}
