// The tree renderer read from what it selects and queues for a real camera: the distance bands,
// the cross-fade, the mesh trees' properties, leaf batches across frames, loose billboards split
// over several meshes, and the imposter texture it owns.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/MaterialPropertyBlock.h"
#include "Runtime/Terrain/ImposterRenderTexture.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TreeBillboards.h"
#include "Runtime/Terrain/TreeBinaryTree.h"
#include "Runtime/Terrain/TreeRenderer.h"
#include "Runtime/Terrain/Wind.h"
#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "Tests/Runtime/Terrain/TerrainCameraTestSupport.h"
#include "Tests/Runtime/Terrain/TerrainShaderSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManualClock.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/RenderTextureSetup.h"

namespace
{
// A global because the colour space source is a plain function without access to the fixture.
// SetUp puts it back to gamma, or a test that ends in linear space would change the next one.
int s_ColorSpace = kGammaColorSpace;
int TestColorSpace()
{
    return s_ColorSpace;
}

// The terrain spans 5120 x 5120 units from (-100, 0, -2560): a tree at normalised (x, 0, 0.5) stands
// on the world's x axis at 5120 x - 100.
const Vector3f kTerrainPosition(-100, 0, -2560);
const float kTerrainSide = 5120;

// Render textures get surfaces (sized records the device never draws into), so the imposter can
// tell a rendered texture from a lost one.
class SurfaceGfxDevice : public RecordingGfxDevice
{
public:
    RenderSurfaceHandle CreateRenderColorSurface(TextureID, int width, int height, int, int, TextureDimension, int, uint32_t) override
    {
        return Make(width, height, true);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID, int width, int height, int, TextureDimension, int, uint32_t) override
    {
        return Make(width, height, false);
    }
    // Deletes the record that Make allocated and clears the caller's handle through the reference,
    // so the handle does not go on pointing at freed memory.
    void DestroyRenderSurface(RenderSurfaceHandle& surface) override
    {
        delete surface.object;
        surface.Reset();
    }

private:
    static RenderSurfaceHandle Make(int width, int height, bool color)
    {
        RenderSurfaceBase* surface = new RenderSurfaceBase();
        surface->width = width;
        surface->height = height;
        surface->colorSurface = color;
        return RenderSurfaceHandle(surface);
    }
};

// Tests fill the tree database first and call MakeRenderer afterwards, because the renderer builds
// its scene nodes in its constructor. They then call Render and read back the selection, the
// property blocks and the meshes.
class TreeRendererTest : public TerrainCameraEngineTest
{
protected:
    // Real lights in place of the cameras' probe class.
    EngineBootstrapOptions Options() const override
    {
        // These classes are registered for real and then named to ProbeEngineOptions, so that the
        // engine start does not put probe classes in their place.
        RegisterClass_Camera();
        RegisterClass_GraphicsSettings();
        RegisterClass_Light();
        RegisterClass_TerrainData();
        return ProbeEngineOptions({ClassID_Camera, ClassID_GraphicsSettings, ClassID_Light, ClassID_TerrainData});
    }
    void SetUp() override
    {
        // The device goes in before the base SetUp, so that whatever the engine start creates
        // already belongs to the device that is in place when it shuts down.
        SetGfxDevice(&m_Surfaces);
        TerrainCameraEngineTest::SetUp();
        EnsureTestTimeManager();
        // Saved before AllowEveryRenderTexture changes the caps. Tests may change them further,
        // such as switching render textures off, and TearDown restores this copy.
        m_Caps = gGraphicsCaps;
        AllowEveryRenderTexture();
        s_ColorSpace = kGammaColorSpace;
        SetValidatedColorSpaceSource(&TestColorSpace);
        m_Mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID_ScriptMapper, 0, kMemBaseObject, kObjectCreateLocked));
        SetManagerPtrInContext(kScriptMapper, m_Mapper);
        NewShader(*m_Mapper, "Shader \"Billboard\" { Properties { _MainTex (\"M\", 2D) = \"white\" {} } SubShader { Pass { } } }",
                  "Hidden/TerrainEngine/BillboardTree");
        m_TreeShader = &NewShader(*m_Mapper, "Shader \"Tree\" { SubShader { Pass { } } }");

        m_Data = static_cast<TerrainData*>(Object::Produce(ClassID_TerrainData, 0, kMemBaseObject, kObjectCreateLocked));
        // 33 x 33 samples make 32 steps of 160 units, which gives the side of 5120. All heights
        // are zero, so trees with y = 0 stand on the ground.
        m_Data->GetHeightmap().SetData(1, Vector3f(kTerrainSide / 32, 10, kTerrainSide / 32), std::vector<int16_t>(33 * 33, 0));
        m_Mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
        // A flat triangle 2 wide and 4 high with its foot at the origin. The bounds are set by
        // hand, as centre and half size, and equal those AddPrototype gives the prototype.
        const Vector3f positions[3] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 4, 0)};
        const uint32_t triangle[3] = {0, 1, 2};
        m_Mesh->SetVertices(positions, 3);
        m_Mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles);
        m_Mesh->SetBounds(AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1)));
    }
    void TearDown() override
    {
        // The renderer goes first: it refers to the tree database inside m_Data, and its imposter
        // texture needs a living engine and device. The device is taken away last, after the base
        // class has shut the engine down and released its surfaces.
        m_Renderer.reset();
        SetValidatedColorSpaceSource(nullptr);
        SetManagerPtrInContext(kScriptMapper, nullptr);
        gGraphicsCaps = m_Caps;
        TerrainCameraEngineTest::TearDown();
        SetGfxDevice(nullptr);
    }

    TreeDatabase& Trees() { return m_Data->GetTreeDatabase(); }

    // A prototype with the triangle mesh (none when `withMesh` is false) and one material.
    int AddPrototype(bool withMesh = true)
    {
        TreeDatabase::Prototype* prototype = new TreeDatabase::Prototype();
        if (withMesh)
            prototype->mesh = PPtr<Mesh>(m_Mesh);
        prototype->materials.push_back(PPtr<Quarn::Material>(Quarn::Material::CreateMaterial(*m_TreeShader, 0)));
        // Only red is halved, so a test can tell whether the source colour was multiplied in, and
        // into which channel.
        prototype->sourceColors.push_back(ColorRGBAf(0.5f, 1, 1, 1));
        // Reaches the shader as a _Cutoff of 0.5.
        prototype->halfOverCutoff.push_back(1.0f);
        prototype->treeHeight = prototype->treeVisibleHeight = 4;
        prototype->treeWidth = 2;
        prototype->treeAspectRatio = 0.5f;
        prototype->bounds = AABB(Vector3f(0, 2, 0), Vector3f(1, 2, 1));
        prototype->bendFactor = 1;
        Trees().GetPrototypes().push_back(prototype);
        // Both prototype lists grow together, so the index returned here, which trees store, fits
        // either of them.
        Trees().GetTreePrototypes().push_back(TreePrototype());
        return int(Trees().GetPrototypes().size()) - 1;
    }
    // A white tree at world (x, 0, z).
    void AddTree(float x, float z = 0, int prototype = 0, float scale = 1)
    {
        TreeInstance tree;
        // Undoes the terrain's placement: world x = 20 becomes (20 + 100) / 5120 = 0.0234375 and z
        // = 0 becomes 2560 / 5120 = 0.5.
        tree.position = Vector3f((x - kTerrainPosition.x) / kTerrainSide, 0, (z - kTerrainPosition.z) / kTerrainSide);
        tree.widthScale = tree.heightScale = scale;
        // White in both colours leaves the product at (255 x 256) >> 8 = 255, so only the
        // prototype's source colour tints the tree.
        tree.color = tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        tree.index = prototype;
        Trees().GetInstances().push_back(tree);
    }
    TreeRenderer& MakeRenderer(int lightmapIndex = -1)
    {
        // The new renderer is built before the assignment destroys the old one, so for a moment
        // both exist. References taken from an earlier call, to the renderer or to its meshes and
        // nodes, are dangling afterwards.
        m_Renderer = std::make_unique<TreeRenderer>(Trees(), kTerrainPosition, lightmapIndex);
        return *m_Renderer;
    }
    // At height y over the origin, looking along +x (yaw in degrees turns it).
    Camera& Viewer(float y = 2, float yawDegrees = 90)
    {
        // Each call makes another camera. Tests that follow one view over several frames therefore
        // keep the returned reference and move that camera.
        Camera& camera = NewCamera("Viewer");
        // Far enough that the tree at 4000 is dropped or kept by the tree distance and not by the
        // far plane.
        camera.SetFar(10000);
        camera.GetTransform().SetPosition(Vector3f(0, y, 0));
        camera.GetTransform().SetRotation(EulerToQuaternion(Vector3f(0, yawDegrees * float(M_PI / 180), 0)));
        return camera;
    }
    static int BillboardCount(const TreeRenderer& renderer)
    {
        // Billboards arrive by two ways: a batched leaf stands for one quad per tree in it, while
        // loose meshes hold four vertices per quad. Both have to be added to get the number of
        // trees drawn as billboards.
        int quads = 0;
        for (const TreeBinaryTree* leaf : renderer.GetBatchedLeaves())
            quads += int(leaf->instances.size());
        for (const Mesh* mesh : renderer.GetLooseBillboardMeshes())
            quads += mesh->GetVertexCount() / 4;
        return quads;
    }
    static const TreeMeshIntermediateRenderer& MeshRenderer(const TreeRenderer& renderer, int node)
    {
        // The cast is unchecked and `node` indexes the scene nodes, not the list of mesh trees.
        // The two agree in tests where all trees have a mesh and lie in the mesh range.
        return *static_cast<const TreeMeshIntermediateRenderer*>(renderer.GetTreeSceneNodes()[size_t(node)].renderer);
    }
    static float FloatOf(const BaseRenderer& renderer, const char* name)
    {
        // The property block itself is not checked for null, so the tree must have been through a
        // Render that made it a mesh tree. A property missing from the block gives -1000, which no
        // test expects, so the comparison fails instead of reading through null.
        const float* value = renderer.GetCustomProperties()->FindFloat(Name(name));
        return value != nullptr ? *value : -1000;
    }
    static Vector4f VectorOf(const BaseRenderer& renderer, const char* name)
    {
        const Vector4f* value = renderer.GetCustomProperties()->FindVector(Name(name));
        return value != nullptr ? *value : Vector4f(-1000, -1000, -1000, -1000);
    }
    static std::vector<uint32_t> Indices(const Mesh& mesh)
    {
        // Returns a copy, so an index order taken before a Render can be compared with the one the
        // same mesh has afterwards.
        dynamic_array<uint32_t> indices;
        mesh.GetIndices(indices, 0);
        return std::vector<uint32_t>(indices.begin(), indices.end());
    }
    std::vector<uint8_t> VertexBytes(const Mesh& mesh) const
    {
        const VertexData& data = mesh.GetVertexData();
        // A byte copy of the whole vertex buffer, for the same kind of before and after
        // comparison: any rewritten channel shows up, not just positions.
        return std::vector<uint8_t>(data.GetDataPtr(), data.GetDataPtr() + data.GetDataSize());
    }

    SurfaceGfxDevice m_Surfaces;
    GraphicsCaps m_Caps;
    ScriptMapper* m_Mapper = nullptr;
    Shader* m_TreeShader = nullptr;
    TerrainData* m_Data = nullptr;
    Mesh* m_Mesh = nullptr;
    std::unique_ptr<TreeRenderer> m_Renderer;
};
} // namespace

TEST_F(TreeRendererTest, DistancesPickMeshesBillboardsAndCulledTrees)
{
    // Trees are added in this order, so an entry's position here is also its tree index, and the
    // expected mesh lists below refer to it.
    const float distances[] = {10, 29, 31, 40, 52.5f, 55, 100, 4000};
    // With billboards from 50 and a fade of 5, the tree at 52.5 is still a mesh and those at 55,
    // 100 and 4000 are billboards. A fade of -1 means no band, so 52.5 becomes a billboard too.
    // From a height of 25 the tree at 52.5 is about 58 away in a straight line and yet stays a
    // mesh, so height does not count in the distance.
    const struct
    {
        float billboard, tree, fade;
        bool renderTextures;
        float cameraHeight;
        int fullLOD;
        std::vector<int> meshes;
        int billboards;
    } cases[] = {
        // The tree distance caps the billboard distance, leaving no band and no billboards.
        {50, 30, 5, true, 2, 50, {0, 1}, 0},
        {50, 5000, -1, true, 2, 50, {0, 1, 2, 3}, 4},
        // Exactly at billboard distance plus fade: a billboard.
        {50, 5000, 5, true, 2, 50, {0, 1, 2, 3, 4}, 3},
        // A camera high above (still seeing the trees) and a full-LOD count of 0 change nothing.
        {50, 5000, 5, true, 25, 0, {0, 1, 2, 3, 4}, 3},
        // Without render textures the tree distance falls back to the billboard distance.
        {50, 5000, 5, false, 2, 50, {0, 1, 2, 3}, 0},
    };
    AddPrototype();
    for (float d : distances)
        AddTree(d);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.billboard << " " << c.tree << " " << c.fade << " " << c.renderTextures << " "
                                        << c.cameraHeight);
        // Set before the renderer is made, so that its construction sees the same caps as its
        // Render.
        gGraphicsCaps.hasRenderToTexture = c.renderTextures;
        TreeRenderer& renderer = MakeRenderer();
        Camera& camera = Viewer(c.cameraHeight);
        renderer.Render(camera, {}, c.billboard, c.tree, c.fade, c.fullLOD, 0);
        EXPECT_EQ(c.meshes, renderer.GetMeshTreeIndices());
        EXPECT_EQ(c.billboards, BillboardCount(renderer));
        dynamic_array<SceneNode, alignof(void*)> nodes;
        dynamic_array<AABB> bounds;
        // Fills two parallel lists with one entry for each mesh tree, in the order of
        // GetMeshTreeIndices. The prototype's bounds are centred on x = 0, so each centre's x must
        // be the tree's own distance, up to the rounding of the normalised position.
        renderer.CollectTreeRenderers(nodes, bounds);
        ASSERT_EQ(c.meshes.size(), nodes.size());
        ASSERT_EQ(nodes.size(), bounds.size());
        for (size_t i = 0; i < nodes.size(); ++i)
            EXPECT_NEAR(distances[c.meshes[i]], bounds[i].GetCenter().x, 0.001f);
    }
}

TEST_F(TreeRendererTest, MeshTreesFadeIntoTheirBillboards)
{
    AddPrototype();
    AddTree(50);
    AddTree(52.5f);
    TreeRenderer& renderer = MakeRenderer(3);
    renderer.Render(Viewer(), {}, 50, 5000, 5, 50, 7);
    ASSERT_EQ((std::vector<int>{0, 1}), renderer.GetMeshTreeIndices());
    // With u the share of the band still ahead, the fade is 3u² - 2u³ and the squash 0.04 + 0.96 x
    // fade. At 50, u = 1 gives 1. At 52.5, u = 0.5 gives a fade of 0.5 and a squash of 0.52.
    // Shadows are cast and received at the band's start but no longer halfway through it.
    const struct
    {
        float squash;
        bool shadows;
    } expected[] = {{1, true}, {0.52f, false}};
    for (int k = 0; k < 2; ++k)
    {
        const TreeMeshIntermediateRenderer& tree = MeshRenderer(renderer, k);
        EXPECT_NEAR(expected[k].squash, FloatOf(tree, "_SquashAmount"), 1e-6f);
        EXPECT_EQ(expected[k].shadows, tree.GetCastShadows());
        EXPECT_EQ(expected[k].shadows, tree.GetReceiveShadows());
        // The 3 given to the renderer is not what the tree reports. A renderer made with -1 does
        // report -1, as the next test checks.
        EXPECT_EQ(254, tree.GetLightmapIndexInt());
        EXPECT_EQ(7u, renderer.GetTreeSceneNodes()[size_t(k)].layer);
    }

    // A tree distance of 53 leaves a band of only 3: at 52.5, u = 0.5 / 3, fade 2/27, squash 1/9.
    renderer.Render(Viewer(), {}, 50, 53, 5, 50, 7);
    ASSERT_EQ((std::vector<int>{0, 1}), renderer.GetMeshTreeIndices());
    EXPECT_NEAR(1.0f / 9.0f, FloatOf(MeshRenderer(renderer, 1), "_SquashAmount"), 1e-5f);
}

TEST_F(TreeRendererTest, MeshTreeBlockCarriesColourScaleSquashAndWind)
{
    AddPrototype();
    AddTree(20, 0, 0, 2);
    // A reference into the instance list, good only until another AddTree may move the list. The
    // changes come before MakeRenderer, which reads the instances.
    TreeInstance& tree = Trees().GetInstances().back();
    tree.heightScale = 3;
    tree.color = ColorRGBA32(200, 100, 50, 255);
    tree.lightmapColor = ColorRGBA32(128, 255, 0, 255);
    TreeRenderer& renderer = MakeRenderer();
    renderer.Render(Viewer(), {}, 50, 5000, 5, 50, 0);
    ASSERT_EQ(1u, renderer.GetMeshTreeIndices().size());
    const TreeMeshIntermediateRenderer& mesh = MeshRenderer(renderer, 0);
    // (c x (l + 1)) >> 8 per channel, times the source colour (0.5, 1, 1, 1).
    const Vector4f color = VectorOf(mesh, "_Color");
    // Red is (200 x 129) >> 8 = 100 and then halved by the source colour, green is (100 x 256) >>
    // 8 = 100, and blue is (50 x 1) >> 8 = 0, so a black lightmap channel gives an exact zero.
    EXPECT_NEAR(100 / 255.0f * 0.5f, color.x, 1e-6f);
    EXPECT_NEAR(100 / 255.0f, color.y, 1e-6f);
    EXPECT_EQ(0, color.z);
    EXPECT_NEAR(1, color.w, 1e-6f);
    EXPECT_EQ(0.5f, FloatOf(mesh, "_Cutoff"));
    const Vector4f scale = VectorOf(mesh, "_Scale");
    // Width scale goes to x and z and height scale to y. The two differ here so that a mix-up
    // would show.
    EXPECT_EQ(Vector4f(2, 3, 2, 1), scale);
    // Forward along +x; the width term uses the imposter's offset factor (0.1 at pitch 0).
    const Vector4f plane = VectorOf(mesh, "_SquashPlaneNormal");
    EXPECT_NEAR(1, plane.x, 1e-5f);
    EXPECT_NEAR(0, plane.y, 1e-5f);
    EXPECT_NEAR(0, plane.z, 1e-5f);
    // Half of the prototype's width 2 times the width scale 2 times 0.1, which is 0.2.
    EXPECT_NEAR(0.5f * 2 * 2 * 0.1f, plane.w, 1e-6f);
    EXPECT_EQ(1, FloatOf(mesh, "_SquashAmount"));
    EXPECT_EQ(Vector4f(0, 0, 0, 0), VectorOf(mesh, "_Wind"));
    // No lightmap.
    EXPECT_EQ(-1, mesh.GetLightmapIndexInt());
    EXPECT_FALSE(mesh.IsLightmappedForShadows());
}

TEST_F(TreeRendererTest, ATreeWithoutMeshHasNoRendererButAQuad)
{
    AddPrototype(false);
    AddTree(20);
    AddTree(100);
    TreeRenderer& renderer = MakeRenderer();
    renderer.Render(Viewer(), {}, 50, 5000, -1, 50, 0);
    EXPECT_EQ(0u, renderer.GetTreeSceneNodes().size());
    dynamic_array<SceneNode, alignof(void*)> nodes;
    dynamic_array<AABB> bounds;
    renderer.CollectTreeRenderers(nodes, bounds);
    EXPECT_EQ(0u, nodes.size());
    // This is the tree at 100. The one at 20 lies in the mesh range, where a prototype without a
    // mesh draws nothing, and it does not fall back to a quad.
    EXPECT_EQ(1, BillboardCount(renderer));
}

TEST_F(TreeRendererTest, ThousandsOfMeshTreesShareTheRendererBlocks)
{
    AddPrototype();
    // A grid of 100 x 100 trees 0.1 apart; the integer division i / 100 gives the row. The
    // farthest is about 22 units from the camera, well inside the mesh range of 50.
    for (int i = 0; i < 10000; ++i)
        AddTree(10 + float(i % 100) * 0.1f, float(i / 100) * 0.1f);
    const uint64_t beforeMaking = GetThreadHeapAllocationCount();
    TreeRenderer& renderer = MakeRenderer();
    ASSERT_EQ(10000u, renderer.GetTreeSceneNodes().size());
    // Renderer blocks and list growth: far fewer allocations than trees.
    EXPECT_LT(GetThreadHeapAllocationCount() - beforeMaking, 10000u / 4);
    // Every tree a mesh tree with its properties: still no allocation of its own.
    Camera& camera = Viewer();
    // Read after the camera is made, so that only what Render allocates is counted.
    const uint64_t beforeFrame = GetThreadHeapAllocationCount();
    renderer.Render(camera, {}, 50, 5000, 5, 50, 0);
    ASSERT_EQ(10000u, renderer.GetMeshTreeIndices().size());
    EXPECT_LT(GetThreadHeapAllocationCount() - beforeFrame, 100u);
    // The bound is the renderers' total size in blocks of 8192 bytes, with a tenth on top for
    // space lost in the blocks and one more for rounding down.
    const size_t blocks = renderer.GetRendererAllocator().GetBlockCount();
    // Whole blocks of renderers, not one allocation a tree.
    EXPECT_LT(blocks, size_t(10000 * sizeof(TreeMeshIntermediateRenderer) / 8192 * 11 / 10 + 1));
    // Reloading makes all the renderers again. An unchanged block count shows that the memory of
    // the old ones is used anew and does not pile up with each reload.
    renderer.ReloadTrees();
    EXPECT_EQ(10000u, renderer.GetTreeSceneNodes().size());
    EXPECT_EQ(blocks, renderer.GetRendererAllocator().GetBlockCount());
}

TEST_F(TreeRendererTest, FarLeavesKeepTheirBatchUntilTheyDropOutOfView)
{
    AddPrototype();
    // One leaf of four trees around (1000, 0, 0).
    AddTree(990, -10);
    AddTree(1010, -10);
    AddTree(990, 10);
    AddTree(1010, 10);
    TreeRenderer& renderer = MakeRenderer();
    Camera& camera = Viewer();
    renderer.Render(camera, {}, 50, 5000, 5, 50, 0);
    ASSERT_EQ(1u, renderer.GetBatchedLeaves().size());
    // A reference to the leaf in the renderer's tree, not to an entry of the batched list, so its
    // state can still be read once the list is empty.
    TreeBinaryTree& leaf = *renderer.GetBatchedLeaves()[0];
    Mesh* mesh = leaf.mesh;
    ASSERT_NE(nullptr, mesh);
    EXPECT_EQ(3, leaf.visibleSector);
    // Copied now because the mesh object stays the same over the next frames and its index buffer
    // is rewritten in place.
    const std::vector<uint8_t> vertices = VertexBytes(*mesh);
    const std::vector<uint32_t> indices = Indices(*mesh);

    // Within the sector: nothing is rebuilt.
    camera.GetTransform().SetPosition(Vector3f(0, 2, 5));
    // At z = 5 the camera is still level with the leaf, whose trees stand at z from -10 to 10.
    renderer.Render(camera, {}, 50, 5000, 5, 50, 0);
    EXPECT_EQ(mesh, leaf.mesh);
    const std::vector<uint32_t> same = Indices(*mesh);
    EXPECT_EQ(indices, same);

    // Into the next sector (beyond the leaf in z): new indices, the same vertices.
    const Quaternionf towardsLeaf = EulerToQuaternion(Vector3f(0, 96 * float(M_PI / 180), 0));
    // From (0, 100) the leaf at (1000, 0) lies about 5.7 degrees past +x, hence the yaw of 96. If
    // the leaf left the view, its batch would be dropped and the checks for the same mesh would
    // not hold.
    camera.GetTransform().SetPosition(Vector3f(0, 2, 100));
    camera.GetTransform().SetRotation(towardsLeaf);
    renderer.Render(camera, {}, 50, 5000, 5, 50, 0);
    EXPECT_EQ(mesh, leaf.mesh);
    EXPECT_EQ(0, leaf.visibleSector);
    // The drawing order lives in the indices alone, so a change of sector costs a new index buffer
    // and leaves the vertices as they are.
    const std::vector<uint32_t> resorted = Indices(*mesh);
    EXPECT_NE(indices, resorted);
    EXPECT_EQ(vertices, VertexBytes(*mesh));

    // Out of view for one frame: the batch goes, and comes back new.
    camera.GetTransform().SetRotation(EulerToQuaternion(Vector3f(0, -float(M_PI) * 0.5f, 0)));
    renderer.Render(camera, {}, 50, 5000, 5, 50, 0);
    // A leaf that was not seen this frame gives up its mesh at once, which keeps the number of
    // batch meshes tied to what is in view.
    EXPECT_TRUE(renderer.GetBatchedLeaves().empty());
    EXPECT_EQ(nullptr, leaf.mesh);
    EXPECT_EQ(0, leaf.batchState);
    camera.GetTransform().SetRotation(towardsLeaf);
    renderer.Render(camera, {}, 50, 5000, 5, 50, 0);
    ASSERT_EQ(1u, renderer.GetBatchedLeaves().size());
    // Only tested for not being null: a new mesh may get the address of the old one, so comparing
    // it with `mesh` would prove nothing.
    EXPECT_NE(nullptr, leaf.mesh);
}

TEST_F(TreeRendererTest, LooseBillboardsPastSixteenBitIndicesSplitOverMeshes)
{
    AddPrototype();
    // On one spot: the partition cannot split them, so they reach the loose meshes either way.
    const int count = TreeBillboards::kMaxQuadsPerMesh + 1;
    // One tree more than a single mesh takes, so the last quad has to start a second mesh.
    for (int i = 0; i < count; ++i)
        AddTree(100);
    // `near` only picks the case and is no distance itself: 50 renders with a billboard distance
    // of 90 and 200 with one of 50. The trees at 100 are past both, so all of them are billboards.
    for (float near : {50.0f, 200.0f})
    {
        SCOPED_TRACE(near);
        TreeRenderer& renderer = MakeRenderer();
        // Near: the leaf reaches into the mesh range and its trees are single billboards; far: a
        // leaf too large for one batch.
        renderer.Render(Viewer(), {}, near == 50 ? 90 : 50, 5000, -1, 50, 0);
        EXPECT_TRUE(renderer.GetBatchedLeaves().empty());
        const std::vector<Mesh*>& meshes = renderer.GetLooseBillboardMeshes();
        ASSERT_EQ(2u, meshes.size());
        EXPECT_EQ(4 * TreeBillboards::kMaxQuadsPerMesh, meshes[0]->GetVertexCount());
        EXPECT_EQ(4, meshes[1]->GetVertexCount());
        // The exact comparison holds because (100 + 100) / 5120 = 5 / 128 has no rounding error as
        // a float. The vertex stores the tree's base point, not a finished quad corner.
        EXPECT_EQ(Vector3f(100, 0, 0), *meshes[0]->GetVertexData().MakeStrideIterator<Vector3f>(kShaderChannelVertex)) << "positions written";
        for (const Mesh* mesh : meshes)
        {
            const std::vector<uint32_t> indices = Indices(*mesh);
            ASSERT_EQ(size_t(mesh->GetVertexCount()) / 4 * 6, indices.size());
            // Two triangles make six indices per quad, and they count from zero again in each
            // mesh: the second one, with a single quad, must end at index 3. Indices carried on
            // from the first mesh would point past its vertices.
            EXPECT_EQ(uint32_t(mesh->GetVertexCount() - 1), *std::max_element(indices.begin(), indices.end()));
        }
    }
}

TEST_F(TreeRendererTest, BillboardPropertiesFollowTheImposterCamera)
{
    AddPrototype();
    AddTree(100);
    TreeRenderer& renderer = MakeRenderer();
    // A height of 7 differs from the default of 2, so the camera position below can only come from
    // this camera.
    Camera& camera = Viewer(7);
    renderer.Render(camera, {}, 50, 5000, -1, 50, 0);
    ASSERT_TRUE(renderer.GetImposter()->IsSupported());
    const MaterialPropertyBlock& block = renderer.GetPropertyBlock();
    const Matrix4x4f& m = renderer.GetImposter()->GetCameraMatrix();
    // Must stop the test if the property is missing, since the next lines read through the
    // pointer. Right, up and front are columns 0, 1 and 2 of the imposter camera's matrix.
    ASSERT_NE(nullptr, block.FindVector(Name("_TreeBillboardCameraRight")));
    EXPECT_EQ(Vector4f(m.Get(0, 0), m.Get(1, 0), m.Get(2, 0), 0), *block.FindVector(Name("_TreeBillboardCameraRight")));
    EXPECT_EQ(Vector4f(m.Get(0, 2), m.Get(1, 2), m.Get(2, 2), 0), *block.FindVector(Name("_TreeBillboardCameraFront")));
    // Pitch 0: angle factor 0, offset factor 0.1.
    EXPECT_EQ(Vector4f(m.Get(0, 1), m.Get(1, 1), m.Get(2, 1), 0.1f), *block.FindVector(Name("_TreeBillboardCameraUp")));
    EXPECT_EQ(Vector4f(0, 7, 0, 0), *block.FindVector(Name("_TreeBillboardCameraPos")));
    // The tree distance is passed squared, 5000 x 5000 = 25000000, so it has to be compared with a
    // squared distance.
    EXPECT_EQ(Vector4f(5000.0f * 5000.0f, 0, 0, 0), *block.FindVector(Name("_TreeBillboardDistances")));
    EXPECT_EQ(renderer.GetImposter()->GetTexture(), renderer.GetBillboardMaterial()->GetTexture(Name("_MainTex")));
}

TEST_F(TreeRendererTest, ImposterRerendersAfterATenthOfADegreeAndKeepsTheCurrentCamera)
{
    AddPrototype();
    Camera& camera = Viewer();
    // Taking the pictures uses the imposter's own camera. The current camera has to be this one
    // again afterwards, or rendering that follows would go on with the wrong one.
    GetRenderManager().SetCurrentCamera(&camera);
    // Frame 0 renders because no pictures exist yet. At 0.04 a frame the next ones come at 0.12
    // and 0.24 degrees, frames 3 and 6; at 0.2 each frame brings new ones.
    const struct
    {
        float step;
        std::vector<int> counts;
    } cases[] = {{0.04f, {1, 1, 1, 2, 2, 2, 3}}, {0.2f, {1, 2, 3, 4}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.step);
        // A new imposter for each case, so the render count and the remembered angles start
        // afresh.
        ImposterRenderTexture imposter(Trees());
        for (size_t frame = 0; frame < c.counts.size(); ++frame)
        {
            camera.GetTransform().SetRotation(EulerToQuaternion(Vector3f(0, float(frame) * c.step * float(M_PI / 180), 0)));
            imposter.UpdateImposters(camera);
            EXPECT_EQ(c.counts[frame], imposter.GetRenderCount()) << frame;
            EXPECT_EQ(&camera, GetRenderManager().GetCurrentCameraPtr());
        }
    }
}

TEST_F(TreeRendererTest, AColourSpaceChangeReplacesTheImposterTexture)
{
    AddPrototype();
    AddTree(100);
    TreeRenderer& renderer = MakeRenderer();
    Camera& camera = Viewer();
    renderer.Render(camera, {}, 50, 5000, -1, 50, 0);
    RenderTexture* before = renderer.GetImposter()->GetTexture();
    // The ID is kept because `before` dangles once the texture is replaced. Looking the ID up is
    // how the test can tell that the old texture was destroyed and not leaked.
    const int beforeID = before->GetInstanceID();
    EXPECT_FALSE(before->GetSRGBReadWrite());
    ImposterRenderTexture& imposter = *renderer.GetImposter();
    EXPECT_FALSE(imposter.UpdateImposters(camera));
    s_ColorSpace = kLinearColorSpace;
    // The camera has not turned since the last call, so the colour space alone must force the new
    // texture and new pictures.
    EXPECT_TRUE(imposter.UpdateImposters(camera));
    EXPECT_TRUE(imposter.GetTexture()->GetSRGBReadWrite());
    EXPECT_EQ(nullptr, Object::IDToPointerThreadSafe(beforeID));
    // The imposter camera has to be pointed at the new texture too, or it would go on rendering
    // into the destroyed one.
    EXPECT_EQ(imposter.GetTexture(), imposter.GetCamera()->GetTargetTexture());
    // Through the renderer the billboard material follows the new texture.
    s_ColorSpace = kGammaColorSpace;
    // Switching back replaces the texture a second time, now from within Render, which must also
    // hand the new one to the material.
    renderer.Render(camera, {}, 50, 5000, -1, 50, 0);
    EXPECT_FALSE(imposter.GetTexture()->GetSRGBReadWrite());
    EXPECT_EQ(imposter.GetTexture(), renderer.GetBillboardMaterial()->GetTexture(Name("_MainTex")));
}

TEST_F(TreeRendererTest, ImposterLayoutOfOnePrototype)
{
    AddPrototype();
    ImposterRenderTexture imposter(Trees());
    ASSERT_TRUE(imposter.IsSupported());
    // The aspect of 0.5 on a height of 256 gives a width of 128, and the cell is the one
    // LayoutCells works out for a single prototype.
    EXPECT_EQ(128, imposter.GetTexture()->GetDataWidth());
    EXPECT_EQ(256, imposter.GetTexture()->GetDataHeight());
    ASSERT_EQ(1u, imposter.GetAreas().size());
    EXPECT_FLOAT_EQ(1 / 128.0f, imposter.GetAreas()[0].x);
    EXPECT_FLOAT_EQ(128 / 129.0f - 2 / 128.0f, imposter.GetAreas()[0].width);
    EXPECT_EQ(std::string("Tree Imposter Texture"), imposter.GetTexture()->GetName());
    // No layer passes the mask and the camera is disabled, so it draws no scene objects and takes
    // no part in the ordinary camera rendering.
    EXPECT_EQ(0u, imposter.GetCamera()->GetCullingMask());
    EXPECT_FALSE(imposter.GetCamera()->GetEnabled());
    EXPECT_EQ(std::string("Imposter Camera"), imposter.GetCamera()->GetGameObject().GetName());
}

TEST_F(TreeRendererTest, APrototypeWithoutMaterialsLeavesTheRendererInert)
{
    // Built by hand because AddPrototype gives its prototypes a material.
    TreeDatabase::Prototype* prototype = new TreeDatabase::Prototype();
    Trees().GetPrototypes().push_back(prototype);
    Trees().GetTreePrototypes().push_back(TreePrototype());
    AddTree(20);
    TreeRenderer& renderer = MakeRenderer();
    EXPECT_TRUE(renderer.IsInert());
    // At 20 the tree would be a mesh tree. An inert renderer has to accept the call, select
    // nothing and make no imposter.
    renderer.Render(Viewer(), {}, 50, 5000, 5, 50, 0);
    EXPECT_TRUE(renderer.GetMeshTreeIndices().empty());
    EXPECT_EQ(nullptr, renderer.GetImposter());
}

TEST_F(TreeRendererTest, DirectionalLightsFillTheTreeLightSlotsInOrder)
{
    AddPrototype();
    AddTree(20);
    TreeRenderer& renderer = MakeRenderer();
    Camera& camera = Viewer();
    // Takes Euler angles in degrees and puts each light on an object of its own. The light shines
    // along that object's forward axis, which is +z without a rotation.
    auto newLight = [&](const Vector3f& eulerDegrees, const ColorRGBAf& color, float intensity) {
        Quarn::GameObject& gameObject = NewGameObject("Sun");
        gameObject.GetComponentTransform().SetRotation(EulerToQuaternion(eulerDegrees * float(M_PI / 180)));
        Light& light = AddComponentOfClass<Light>(gameObject, ClassID_Light);
        light.SetType(1);
        light.SetColor(color);
        light.SetIntensity(intensity);
        return &light;
    };
    // Shining down, along +x, along +z, and a fourth for the last slot.
    std::vector<Light*> lights = {newLight(Vector3f(90, 0, 0), ColorRGBAf(1, 0.5f, 0.25f, 1), 2),
                                  newLight(Vector3f(0, 90, 0), ColorRGBAf(0, 1, 0, 1), 1),
                                  newLight(Vector3f(0, 0, 0), ColorRGBAf(0, 0, 1, 1), 0.5f),
                                  newLight(Vector3f(0, 0, 0), ColorRGBAf(1, 1, 1, 1), 1)};
    // Four lights first, so that the last slot holds a real colour before a frame with fewer
    // lights.
    renderer.Render(camera, lights, 50, 5000, 5, 50, 0);
    const Lumaform::PropertySheet& globals = *Lumaform::g_GlobalProperties;
    EXPECT_EQ(Vector4f(1, 1, 1, 1), globals.GetVector(Name("_TerrainTreeLightColors3")));
    lights.pop_back();
    renderer.Render(camera, lights, 50, 5000, 5, 50, 0);
    // Directions point towards the light, against its forward axis: the one shining down gives (0,
    // 1, 0). Colours are multiplied by the intensity, alpha included. With three lights the fourth
    // slot's colour must be cleared, or the removed light would go on lighting trees; its
    // direction keeps the old value.
    const struct
    {
        Vector4f direction, color;
    } expected[] = {{Vector4f(0, 1, 0, 0), Vector4f(2, 1, 0.5f, 2)},
                    {Vector4f(-1, 0, 0, 0), Vector4f(0, 1, 0, 1)},
                    {Vector4f(0, 0, -1, 0), Vector4f(0, 0, 0.5f, 0.5f)},
                    {Vector4f(0, 0, -1, 0), Vector4f(0, 0, 0, 0)}};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const std::string digit(1, char('0' + i));
        const Vector4f direction = globals.GetVector(Name(("_TerrainTreeLightDirections" + digit).c_str()));
        const Vector4f color = globals.GetVector(Name(("_TerrainTreeLightColors" + digit).c_str()));
        for (int c = 0; c < 4; ++c)
        {
            EXPECT_NEAR(expected[i].direction[c], direction[c], 1e-5f);
            EXPECT_NEAR(expected[i].color[c], color[c], 1e-6f);
        }
    }

    // In linear space the colours leave gamma, alpha as it is: 2^2.4, 1, ((0.5 + 0.055) / 1.055)^2.4.
    s_ColorSpace = kLinearColorSpace;
    renderer.Render(camera, lights, 50, 5000, 5, 50, 0);
    const Vector4f linear = globals.GetVector(Name("_TerrainTreeLightColors0"));
    // Intensity comes before the conversion: blue is 0.25 x 2 = 0.5, which becomes 0.214.
    // Converting first would give about 0.10. Red shows that values above 1 are converted and not
    // clamped.
    EXPECT_NEAR(5.27803f, linear.x, 1e-4f);
    EXPECT_NEAR(1, linear.y, 1e-6f);
    EXPECT_NEAR(0.21404f, linear.z, 1e-4f);
    EXPECT_EQ(2, linear.w);
}

TEST_F(TreeRendererTest, WindBendsMeshTreesDownwind)
{
    AddPrototype();
    AddTree(20);
    // A steady wind along +x without turbulence: no flutter, only the bend.
    Quarn::GameObject& gameObject = NewGameObject("Wind");
    gameObject.GetComponentTransform().SetRotation(EulerToQuaternion(Vector3f(0, float(M_PI) / 2, 0)));
    // The zone lives on the stack and blows along its transform's forward axis, which the yaw of
    // 90 degrees turns to +x.
    WindZone zone(gameObject.GetComponentTransform());
    zone.SetWindTurbulence(0);
    zone.SetWindPulseMagnitude(0);
    zone.AddToManager();
    TreeRenderer& renderer = MakeRenderer();
    renderer.Render(Viewer(), {}, 50, 5000, 5, 50, 0);
    // Has to happen before the zone goes out of scope, or the manager would keep a pointer to a
    // dead object. The trees' properties were filled during Render, so they can still be read
    // afterwards.
    zone.RemoveFromManager();
    const TreeMeshIntermediateRenderer& tree = MeshRenderer(renderer, 0);
    const Vector4f wind = VectorOf(tree, "_Wind");
    EXPECT_NEAR(1, wind.x, 1e-5f);
    EXPECT_NEAR(0, wind.z, 1e-5f);
    EXPECT_EQ(0, wind.w);
    // Find hands out raw storage for a single 4 x 4 matrix, and null if no property has that name
    // and shape, so the pointer is checked before use.
    const Matrix4x4f* bend =
        reinterpret_cast<const Matrix4x4f*>(tree.GetCustomProperties()->Find(Name("_TerrainEngineBendTree"), 4, 4, 1));
    ASSERT_NE(nullptr, bend);
    // 7 degrees for a wind of 1 and a bend factor of 1: the tree's up axis leans towards +x.
    const float angle = 7 * float(M_PI / 180);
    // Column 1 is where the up axis ends up: (sin 7°, cos 7°, 0), about (0.122, 0.993, 0). The z
    // axis stays put, since the bend turns about it.
    EXPECT_NEAR(std::sin(angle), bend->Get(0, 1), 1e-5f);
    EXPECT_NEAR(std::cos(angle), bend->Get(1, 1), 1e-5f);
    EXPECT_NEAR(0, bend->Get(2, 1), 1e-5f);
    EXPECT_NEAR(1, bend->Get(2, 2), 1e-5f);
}
