// Shadow caster culling (the caster volume, the light's own volume, the casting rules, caster parts
// and cascade masks) and shadow maps: split tables, map sizes, keywords, the caster sort keys, where
// sorted caster draws break and the viewports a directional map's casters are drawn into.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <vector>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/CameraUtil.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/ShadowCasterCulling.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/ObjectSetup.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Runtime/Camera/LightTestSupport.h"

namespace
{
// ---- Split tables, sizes, keywords and sort keys ----

TEST(ShadowMaps, SplitTablesForOneTwoThreeAndFourCascades)
{
    struct Row
    {
        int cascades;
        int expectedCount;
        std::vector<float> distances;
    };
    // Past the near clip the range of 149.7 is divided in parts that double. Two cascades take 1/3
    // and 2/3, so the split is 0.3 + 49.9 = 50.2. Four take 1, 2, 4 and 8 fifteenths, so the first
    // ends at 0.3 + 9.98 = 10.28 and the second at 0.3 + 29.94 = 30.24. Entries past the last
    // cascade each grow by a tenth: 150, 165, 181.5, 199.65.
    const Row rows[] = {
        {1, 1, {0.3f, 150.0f, 165.0f, 181.5f, 199.65f}},
        {2, 2, {0.3f, 50.2f, 150.0f, 165.0f, 181.5f}},
        // No table exists for three: it splits (and later tiles) as two.
        {3, 2, {0.3f, 50.2f, 150.0f, 165.0f, 181.5f}},
        {4, 4, {0.3f, 10.28f, 30.24f, 70.16f, 150.0f}},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.cascades);
        ShadowCameraData data;
        data.cascadeCount = row.cascades;
        CalculateShadowSplitTables(true, 0.3f, 150.0f, data);
        // The count is also an output: three goes in and two comes back, so later code has to read
        // it from the data and not from the quality setting.
        EXPECT_EQ(data.cascadeCount, row.expectedCount);
        // One more distance than there are cascades, since each cascade needs both a start and an
        // end.
        for (int i = 0; i <= kMaxShadowCascades; ++i)
            EXPECT_NEAR(data.splitDistances[i], row.distances[size_t(i)], 1e-3f) << i;
        EXPECT_EQ(data.splitFractions[0], 0.0f);
        // The fractions run from 0 at the near clip to 1 at the end of the last cascade in use,
        // whichever index that is.
        EXPECT_EQ(data.splitFractions[data.cascadeCount], 1.0f);
        // Holds for each row, four cascades included: the split tables do not work out this
        // sphere, and its w of minus infinity is a value no squared distance lies below.
        EXPECT_EQ(data.splitSpheres[3].w, -Vector3f::infinity);
    }

    // Without a cascaded split only the near clip and the shadow distance are written.
    ShadowCameraData plain;
    // A marker in each entry shows afterwards which ones the call wrote.
    for (float& d : plain.splitDistances)
        d = -7.0f;
    CalculateShadowSplitTables(false, 0.3f, 150.0f, plain);
    EXPECT_EQ(plain.splitDistances[0], 0.3f);
    EXPECT_EQ(plain.splitDistances[1], 150.0f);
    EXPECT_EQ(plain.splitDistances[2], -7.0f);
}

TEST(ShadowMaps, MapSizeByLightTypeResolutionAndMemory)
{
    // As the row labels show, type 0 is a spot light, 1 a directional light and 2 a point light.
    // The shift halves the size once per step.
    struct Row
    {
        const char* what;
        int type, cascades, shift, memory;
        float rectW, rectH;
        int width, height;
    };
    // A directional light starts at 4096, or 2048 with the smaller memory, and each shift halves
    // it: 4096 >> 3 = 512. Two cascades lie side by side, so the height is half the width. For the
    // local lights the covered part of the 1024 wide view counts: a quarter, 256 pixels, gives a
    // spot 512, and half, 512 pixels, gives a point light 512. The smaller memory halves their
    // upper limits to 1024 and 512.
    const Row rows[] = {
        {"directional, very high, big memory", 1, 1, 0, 512, 1, 1, 4096, 4096},
        {"directional, very high, small memory", 1, 1, 0, 256, 1, 1, 2048, 2048},
        {"directional, low", 1, 1, 3, 512, 1, 1, 512, 512},
        {"two cascades twice as wide as high", 1, 2, 1, 512, 1, 1, 2048, 1024},
        {"four cascades a square atlas", 1, 4, 1, 512, 1, 1, 2048, 2048},
        {"three cascades as two", 1, 3, 1, 512, 1, 1, 2048, 1024},
        {"spot covering a quarter of the width", 0, 1, 0, 512, 0.25f, 0.25f, 512, 512},
        {"spot tiny on screen keeps 16", 0, 1, 3, 512, 0.001f, 0.001f, 16, 16},
        {"spot capped by small memory", 0, 1, 0, 256, 1, 1, 1024, 1024},
        {"point half the view", 1 + 1, 1, 0, 512, 0.5f, 0.5f, 512, 512},
        {"point capped by small memory", 2, 1, 0, 256, 1, 1, 512, 512},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ShadowMapSizeInput input;
        input.lightType = row.type;
        input.cascadeCount = row.cascades;
        input.resolutionShift = row.shift;
        input.viewWidth = 1024;
        input.viewHeight = 768;
        input.lightRectWidth = row.rectW;
        input.lightRectHeight = row.rectH;
        input.videoMemoryMB = row.memory;
        int width = 0, height = 0;
        ASSERT_TRUE(CalculateShadowMapSize(input, width, height));
        EXPECT_EQ(width, row.width);
        EXPECT_EQ(height, row.height);
    }

    // A light rectangle that is not a number gives the smallest map, an infinite one the largest.
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // NaN fails each ordered comparison, so it can slip through a clamp that an ordinary number
    // cannot; it has to end at the minimum of 16. The infinite rows show the upper limits for 512
    // MB: 2048 for a spot and 1024 for a point light.
    const Row unusual[] = {
        {"spot, NaN rectangle", 0, 1, 0, 512, nan, nan, 16, 16},
        {"spot, infinite rectangle", 0, 1, 0, 512, inf, inf, 2048, 2048},
        {"spot, negative infinite rectangle", 0, 1, 0, 512, -inf, -inf, 16, 16},
        {"point, NaN rectangle", 2, 1, 0, 512, nan, nan, 16, 16},
        {"point, infinite rectangle", 2, 1, 0, 512, inf, inf, 1024, 1024},
    };
    // These rows vary the rectangle alone; cascade count and resolution shift keep the input's
    // defaults.
    for (const Row& row : unusual)
    {
        SCOPED_TRACE(row.what);
        ShadowMapSizeInput input;
        input.lightType = row.type;
        input.viewWidth = 1024;
        input.viewHeight = 768;
        input.lightRectWidth = row.rectW;
        input.lightRectHeight = row.rectH;
        input.videoMemoryMB = row.memory;
        int width = 0, height = 0;
        ASSERT_TRUE(CalculateShadowMapSize(input, width, height));
        EXPECT_EQ(width, row.width);
        EXPECT_EQ(height, row.height);
    }

    ShadowMapSizeInput limited;
    limited.videoMemoryMB = 512;
    limited.viewWidth = 1024;
    limited.viewHeight = 768;
    // The device's own texture limit applies on top of the limits from memory and light type.
    limited.maxRenderTextureSize = 1024;
    int width = 0, height = 0;
    ASSERT_TRUE(CalculateShadowMapSize(limited, width, height));
    EXPECT_EQ(width, 1024);

    // A point light needs a cube map. Where the device cannot render to one the calculation fails,
    // so a caller has to check the result before it uses the sizes.
    limited.lightType = 2;
    limited.hasCubeRenderTextures = false;
    EXPECT_FALSE(CalculateShadowMapSize(limited, width, height));
}

// The estimate handed to FitShadowMapToBudget: 2048 by 1024 gives 2048 * 1024 * 4 / 1024 = 8192
// KB. The last parameter is the caller's context pointer, which this estimate does not need.
int FourBytesPerTexelKB(int width, int height, void*)
{
    return width * height * 4 / 1024;
}

TEST(ShadowMaps, MapsAreHalvedUntilTheyFitTheBudget)
{
    int width = 2048, height = 1024;
    // 8192 KB at full size; 2048 KB is the first estimate below 3000.
    ASSERT_TRUE(FitShadowMapToBudget(3000.0f, FourBytesPerTexelKB, nullptr, width, height));
    // Both sides are halved at once, so a step divides the estimate by four: 8192 KB, then 2048
    // KB, which is below 3000. The proportions of the atlas are kept.
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 512);
    // An estimate equal to the budget does not fit either.
    width = height = 512;
    // 512 by 512 is estimated at exactly 1024 KB. The test is for less than the budget, so the map
    // is halved once more, to 256 by 256 at 256 KB.
    ASSERT_TRUE(FitShadowMapToBudget(1024.0f, FourBytesPerTexelKB, nullptr, width, height));
    EXPECT_EQ(width, 256);
    // No video memory: nothing fits.
    width = height = 64;
    // No estimate is below 0: even a single texel's 4 bytes round down to 0 KB, which is equal to
    // the budget, not less.
    EXPECT_FALSE(FitShadowMapToBudget(0.0f, FourBytesPerTexelKB, nullptr, width, height));
}

TEST(ShadowMaps, KeywordsByLightShadowTypeAndDevice)
{
    // The four devices differ from the default in a few switches each. The copies of `native` show
    // what one further switch takes away.
    ShadowDeviceSupport native;
    native.nativeShadowMaps = true;
    ShadowDeviceSupport noSpotNative = native;
    noSpotNative.noNativeShadowMapsForSpot = true;
    ShadowDeviceSupport collecting = native;
    collecting.screenSpaceCollection = true;
    ShadowDeviceSupport closeFit;
    // 0 selects the close fit, for which a directional light gets no split spheres. The default is
    // the stable fit, as the first row shows.
    closeFit.shadowProjection = 0;
    struct Row
    {
        const char* what;
        int light, shadow;
        bool screen, soft;
        ShadowDeviceSupport device;
        unsigned expected;
    };
    // The first number is the light type and the second the shadow type, 1 for hard and 2 for
    // soft. The soft keyword needs shadow type 2 and soft shadows switched on together. Native
    // maps are dropped for a screen-space light when the device collects on screen, and for spots
    // when the device rules them out.
    const Row rows[] = {
        {"directional depth, stable fit", 1, 1, false, true, ShadowDeviceSupport(), kShadowKeywordDepth | kShadowKeywordSplitSpheres},
        {"directional depth, close fit", 1, 1, false, true, closeFit, kShadowKeywordDepth},
        {"soft type with soft shadows on", 0, 2, false, true, closeFit, kShadowKeywordDepth | kShadowKeywordSoft},
        {"soft type with soft shadows off", 0, 2, false, false, closeFit, kShadowKeywordDepth},
        {"spot native", 0, 1, false, false, native, kShadowKeywordDepth | kShadowKeywordNative},
        {"spot where spots cannot be native", 0, 1, false, false, noSpotNative, kShadowKeywordDepth},
        {"point never native nor split spheres", 2, 2, false, true, native, kShadowKeywordCube | kShadowKeywordSoft},
        {"screen, native without collection", 1, 1, true, false, native,
         kShadowKeywordScreen | kShadowKeywordNative | kShadowKeywordSplitSpheres},
        {"screen with collection", 1, 1, true, false, collecting, kShadowKeywordScreen | kShadowKeywordSplitSpheres},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CalculateShadowKeywords(row.light, row.shadow, row.screen, row.soft, row.device), row.expected);
    }

    // The keyword set is global, so it starts empty here and is emptied again at the end for the
    // tests that follow.
    g_ShaderKeywords = ShaderKeywordSet();
    // Left over on purpose, as from a light drawn before. Setting the point light's keywords has
    // to switch this one off as well as switching its own on, or two shadow variants would be
    // selected at once.
    g_ShaderKeywords.Enable(keywords::Create("SHADOWS_SCREEN"));
    SetShadowsKeywords(2, 1, false, false, native);
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(keywords::Create("SHADOWS_CUBE")));
    EXPECT_FALSE(g_ShaderKeywords.IsEnabled(keywords::Create("SHADOWS_SCREEN")));
    EXPECT_FALSE(g_ShaderKeywords.IsEnabled(keywords::Create("SHADOWS_OFF")));
    SetNoShadowsKeywords();
    EXPECT_TRUE(g_ShaderKeywords.IsEnabled(keywords::Create("SHADOWS_OFF")));
    EXPECT_FALSE(g_ShaderKeywords.IsEnabled(keywords::Create("SHADOWS_CUBE")));
    g_ShaderKeywords = ShaderKeywordSet();
}

TEST(ShadowMaps, CasterKeysAndTheirOrder)
{
    // A key holds the mesh id from bit 16 up, two bits of transform kind at bits 14 and 15, and 14
    // bits of depth. Depth is clamped to 0..1 and then scaled by 16383, dropping the fraction: 0.5
    // gives 8191.5 and so 8191. A transform kind of 6 keeps 6 & 3 = 2, which lands at 2 << 14 =
    // 0x8000.
    EXPECT_EQ(CalculateCasterSortKey(0, 0, 1.5f), 0x3FFFu);
    EXPECT_EQ(CalculateCasterSortKey(0, 0, -0.5f), 0u);
    EXPECT_EQ(CalculateCasterSortKey(0, 0, 0.5f), 8191u);
    EXPECT_EQ(CalculateCasterSortKey(0, 0, 1.0f), 16383u);
    // The transform kind keeps its low two bits only.
    EXPECT_EQ(CalculateCasterSortKey(0xABCD, 6, 0.0f), 0xABCD8000u);

    // Each record starts with the key and then the material hash, but the hash is compared first:
    // the two records of hash 3 lead although their keys are larger. Keys compare as unsigned
    // numbers; read as signed, 0xFFFF0000 would be negative and come before 0x00020000.
    std::vector<CompactCasterSortData> records = {
        {0x00010010u, 7u, 0, 0}, {0x00010005u, 7u, 1, 0}, {0x00020000u, 3u, 2, 0}, {0xFFFF0000u, 3u, 3, 0}};
    SortShadowCasterParts(records.data(), int(records.size()));
    std::vector<int> order;
    for (const CompactCasterSortData& record : records)
        order.push_back(record.casterIndex);
    EXPECT_EQ(order, (std::vector<int>{2, 3, 1, 0}));
}

// ---- Caster culling against a camera ----

class CasterRenderer : public BaseRenderer
{
public:
    CasterRenderer(const AABB& localBox, const Matrix4x4f& world, int layer = 0) : BaseRenderer(kRendererMesh), m_Layer(layer)
    {
        m_TransformInfo.worldMatrix = world;
        m_TransformInfo.localAABB = localBox;
        m_TransformInfo.invScale = 1.0f;
        m_TransformInfo.transformType = TransformType(0);
        TransformAABB(localBox, world, m_TransformInfo.worldAABB);
        // The placement is already complete, so neither flag asks for a refresh, and
        // UpdateTransformInfo can stay empty.
        m_TransformDirty = false;
        m_BoundsDirty = false;
        m_CastShadows = true;
    }
    void Render(int, const ChannelAssigns&) override {}
    void UpdateTransformInfo() override {}
    int GetLayer() const override { return m_Layer; }
    int GetMaterialCount() const override { return int(materials.size()); }
    PPtr<Quarn::Material> GetMaterial(int index) const override { return materials[size_t(index)]; }
    // Kept apart from the material index by 10, so a part that took one for the other would show:
    // material 1 has to come out as sub-mesh 11.
    int GetSubsetIndex(int index) const override { return index + 10; }

    // Filled directly by the tests. A null entry is allowed and counts as a material slot that
    // gives no part.
    std::vector<Quarn::Material*> materials;
    int m_Layer;
};

// AddBox and AddRenderer place the casters, Prepare turns them into the culling input of a camera,
// and Casters runs the culling for one light and returns the indices that are kept. An index is
// the position in m_Renderers, in order of adding. Tests that need the steps one by one call
// Prepare themselves and use m_Data.
class ShadowCasterCulling : public LightEngineTest
{
protected:
    EngineBootstrapOptions Options() const override { return LightAndMaterialEngineOptions(); }
    void SetUp() override
    {
        LightEngineTest::SetUp();
        QualitySettings& quality =
            *static_cast<QualitySettings*>(Object::Produce(ClassID_QualitySettings, 0, kMemBaseObject, kObjectCreateLocked));
        quality.Reset();
        SetManagerPtrInContext(kQualitySettings, &quality);
        // The boxes' depths are chosen around this distance: 20 is well within it, while 70 and 90
        // are past it but still before the far plane of 100. GetCurrent returns a const reference,
        // hence the cast.
        const_cast<QualitySettings::QualitySetting&>(quality.GetCurrent()).shadowDistance = 50.0f;
    }
    void TearDown() override
    {
        // The renderers are destroyed while the engine is still running.
        m_Renderers.clear();
        // Empties the slot whether or not the test filled it, so the next test starts without
        // build settings, the state in which nothing is held back.
        SetManagerPtrInContext(kBuildSettings, nullptr);
        LightEngineTest::TearDown();
    }

    // Build settings in their slot, with every switch at its default (on).
    static BuildSettings& NewBuildSettings()
    {
        BuildSettings& build =
            *static_cast<BuildSettings*>(Object::Produce(ClassID_BuildSettings, 0, kMemBaseObject, kObjectCreateLocked));
        build.Reset();
        SetManagerPtrInContext(kBuildSettings, &build);
        return build;
    }

    // The extent is half the size: the default box at depth 20 reaches from 19 to 21.
    CasterRenderer& AddBox(const Vector3f& center, const Vector3f& extent = Vector3f(1, 1, 1), int layer = 0)
    {
        Matrix4x4f world;
        world.SetTranslate(center);
        return AddRenderer(AABB(Vector3f(0, 0, 0), extent), world, layer);
    }
    CasterRenderer& AddRenderer(const AABB& local, const Matrix4x4f& world, int layer = 0)
    {
        // The vector owns pointers, so references returned earlier stay valid as more renderers
        // are added.
        m_Renderers.push_back(std::make_unique<CasterRenderer>(local, world, layer));
        return *m_Renderers.back();
    }
    // Fills the dynamic list from the renderers and culls the camera's shadow data for the light.
    void Prepare(Camera& camera)
    {
        // Nodes and bounds are rebuilt from scratch, in the order of m_Renderers. The parameters
        // below get raw pointers into both vectors, so a box added later is not seen until Prepare
        // runs again.
        m_Nodes.clear();
        m_Bounds.clear();
        for (auto& renderer : m_Renderers)
        {
            SceneNode node;
            node.renderer = renderer.get();
            // The layer is copied into the node, where the culling masks of light and camera can
            // be tested against it.
            node.layer = uint32_t(renderer->GetLayer());
            m_Nodes.push_back(node);
            m_Bounds.push_back(renderer->GetTransformInfoNoUpdate().worldAABB);
        }
        // Comes before the lists are set, for the loop after it throws away whatever lists the
        // camera's parameters held; the boxes of this test are then the sole input.
        camera.CalculateCullingParameters(m_Parameters);
        for (RendererCullData& list : m_Parameters.renderers)
            list = RendererCullData();
        m_Parameters.renderers[kDynamicRenderers] = {m_Bounds.data(), m_Nodes.data(), int(m_Nodes.size())};
        // The parameters go in by pointer. Some tests change m_Parameters after Prepare, by adding
        // occlusion data or moving a list, and count on the culling seeing the change through
        // m_Data.
        SetupShadowCullData(camera, camera.GetPosition(), m_Replace, &m_Parameters, m_Data);
    }
    // Indices (into the renderers) of the casters the light keeps.
    std::vector<int> Casters(Camera& camera, const Light& light, bool excludeLightmapped = false)
    {
        // Prepares anew on each call, so changes to masks, lights or renderers since the last call
        // are taken in.
        Prepare(camera);
        CullingOutput output;
        CreateCullingOutput(m_Parameters.renderers, output);
        CullShadowCasters(light, m_Data, excludeLightmapped, output);
        const IndexList& list = output.visible[kDynamicRenderers];
        // The indices are copied out before the output that owns the list is destroyed.
        std::vector<int> result(list.indices, list.indices + list.size);
        DestroyCullingOutput(output);
        return result;
    }
    // The renderer's visible node, its light list starting at the results' current end.
    void AddVisibleNode(CullResults& results, size_t index)
    {
        // Node i owns the light indices from offset i up to offset i + 1. The caller therefore
        // appends a node's lights right after this call, and after the last node adds one closing
        // offset.
        VisibleNode& node = results.visibleNodes.push_back();
        static_cast<TransformInfo&>(node) = m_Renderers[index]->GetTransformInfoNoUpdate();
        node.renderer = m_Renderers[index].get();
        node.lodFade = 0.0f;
        results.forwardLightOffsets.push_back(uint32_t(results.forwardLightIndices.size()));
    }
    Shader& NewShader(const char* text)
    {
        Shader& shader = *static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
        shader.Reset();
        EXPECT_TRUE(shader.SetScript(text));
        return shader;
    }

    std::vector<std::unique_ptr<CasterRenderer>> m_Renderers;
    // m_Nodes and m_Bounds run parallel to m_Renderers, so one index serves for all three.
    std::vector<SceneNode> m_Nodes;
    std::vector<AABB> m_Bounds;
    SceneCullingParameters m_Parameters;
    ShaderReplaceData m_Replace;
    ShadowCullData m_Data;
};

// An unrotated light shines along +z, the way the camera looks. A box behind the camera can then
// throw its shadow into the view and is kept, as long as it lies in the view's path: the box 300
// to the side does not.
TEST_F(ShadowCasterCulling, DirectionalLightAlongTheViewKeepsCastersBehindTheCamera)
{
    Camera& camera = NewCamera(60.0f, 0.3f, 100.0f);
    const Light& light = NewLight(kLightDirectional, Vector3f(0, 0, 0));
    AddBox(Vector3f(0, 0, 20));    // 0: in view
    AddBox(Vector3f(0, 0, -50));   // 1: behind the camera, upstream of the view
    AddBox(Vector3f(300, 0, -50)); // 2: behind the camera, beside the volume
    AddBox(Vector3f(0, 0, 400));   // 3: past the shadow distance, downstream
    EXPECT_EQ(Casters(camera, light), (std::vector<int>{0, 1}));

    // Shining back at the camera the volume opens forward instead.
    const Light& facing = NewLight(kLightDirectional, Vector3f(0, 0, 0), Vector3f(0, 180, 0));
    // Turned by 180 degrees the light travels towards -z. The box at 400 is now upstream of the
    // view and is kept, though it is past the far plane, while the one at -50 lies downstream.
    EXPECT_EQ(Casters(camera, facing), (std::vector<int>{0, 3}));
}

// The same scene is culled twice. By planes, just the box within the shadow distance of 50 is
// kept. With occlusion data the box at 70 is kept too, since the camera's whole view up to 100
// counts.
TEST_F(ShadowCasterCulling, WithOcclusionDataADirectionalLightsCastersComeFromTheKit)
{
    Camera& camera = NewCamera(60.0f, 0.3f, 100.0f);
    const Light& light = NewLight(kLightDirectional, Vector3f(0, 0, 0));
    AddBox(Vector3f(0, 0, 20));    // 0: in view
    AddBox(Vector3f(0, 0, 70));    // 1: in view, past the shadow distance
    AddBox(Vector3f(0, 0, 400));   // 2: past the far plane, downstream
    EXPECT_EQ(Casters(camera, light), (std::vector<int>{0})) << "planes: up to the shadow distance";

    uint8_t image[64];
    const Umbra::Tome* tome =
        Umbra::TomeLoader::loadFromBuffer(image, Umbra::WriteTomeImage(image, sizeof(image), 0, nullptr, 0, nullptr, 0));
    ASSERT_NE(tome, nullptr);
    Umbra::QueryExt query(tome);
    Prepare(camera);
    // Set after Prepare, which refills the parameters from the camera.
    m_Parameters.useShadowCasterCulling = true;
    m_Parameters.umbraTome = tome;
    m_Parameters.umbraQuery = &query;
    CullResults results;
    results.Init(m_Parameters.renderers, tome);
    // The camera's own culling runs first, because the casters are then found from its results,
    // handed to the shadow data on the next line.
    CullSceneWithUmbra(m_Parameters, results.output);
    m_Data.sceneCullingResults = &results;
    CullingOutput output;
    CreateCullingOutput(m_Parameters.renderers, output);
    CullShadowCasters(light, m_Data, false, output);
    const IndexList& list = output.visible[kDynamicRenderers];
    // The kit sees what shades the camera's whole view.
    EXPECT_EQ(std::vector<int>(list.indices, list.indices + list.size), (std::vector<int>{0, 1}));
    DestroyCullingOutput(output);
    // Freed last, after the culling that reads it and the output have been dealt with.
    Umbra::TomeLoader::freeTome(tome);
}

TEST_F(ShadowCasterCulling, LocalLightPlanesInsideOnAndOutsideTheFrustum)
{
    Camera& camera = NewCamera(60.0f, 0.3f, 100.0f);
    Prepare(camera);
    // Index 1 is the right side plane. Its normal points into the frustum, so a step against the
    // normal leads outside.
    const Plane& right = m_Data.shadowCullPlanes[1];
    const Vector3f onAxis(0, 0, 20);
    // Moves the point along the normal by its distance to the plane, which leaves it exactly on
    // the plane.
    const Vector3f onRight = onAxis - right.normal * right.GetDistanceToPoint(onAxis);
    struct Row
    {
        const char* what;
        Vector3f light;
        int planes;
    };
    // Outside the right plane: five planes plus edges of the right plane with its two neighbouring
    // sides and with the near and far planes.
    const Row rows[] = {
        {"inside", onAxis, 6}, {"on the right plane", onRight, 6}, {"outside the right plane", onRight - right.normal, 9}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        ShadowCasterCull cull;
        CalculateShadowCasterCull(m_Data.shadowCullPlanes, m_Data.cameraClipToWorld, m_Data.eyePos, 1.0f,
                                  m_Data.farPlaneScale, kLightPoint, row.light, cull);
        // A light lying on the plane counts as inside and gets the frustum's own six planes.
        // Outside, the right plane is replaced by four edge planes: 5 + 4 = 9.
        EXPECT_EQ(cull.count, row.planes);
        // Every plane keeps the light: nothing between the light and the view is cut away.
        for (int i = 0; i < cull.count; ++i)
            EXPECT_GE(cull.planes[i].GetDistanceToPoint(row.light), -1e-3f) << i;
    }

    // The planes of the light inside the frustum are the frustum's own.
    ShadowCasterCull inside;
    CalculateShadowCasterCull(m_Data.shadowCullPlanes, m_Data.cameraClipToWorld, m_Data.eyePos, 1.0f,
                              m_Data.farPlaneScale, kLightPoint, onAxis, inside);
    // Compared exactly and not within a tolerance: the planes are to come through unchanged.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(inside.planes[i].distance, m_Data.shadowCullPlanes[i].distance) << i;

    // A point light keeps only boxes its range reaches.
    Light& point = NewLight(kLightPoint, onAxis);
    // From depth 20 the light reaches to 25. The box at 24 spans 23 to 25 and is kept; the one at
    // 40 begins at 39.
    point.SetRange(5.0f);
    AddBox(Vector3f(0, 0, 24));
    AddBox(Vector3f(0, 0, 40));
    EXPECT_EQ(Casters(camera, point), (std::vector<int>{0}));
}

TEST_F(ShadowCasterCulling, SpotLightTestsTheBoxInTheRenderersOwnSpace)
{
    Camera& camera = NewCamera(60.0f, 0.3f, 100.0f);
    Light& spot = NewLight(kLightSpot, Vector3f(0, 0, 0));
    // The angle is the full opening of the cone, so its side is 15 degrees from the axis.
    spot.SetSpotAngle(30.0f);
    spot.SetRange(40.0f);
    // A thin stick along the x = z diagonal: outside the 15° cone, though its world box reaches in.
    const float h = 0.70710678f;
    Matrix4x4f diagonal;
    // The stick runs from (1, 0, 1) to (11, 0, 11), since 7.07 * 0.7071 = 5 to each side of its
    // centre. It lies 45 degrees off the cone's axis throughout. Its world box, however, covers x
    // and z from 1 to 11, and at z = 11 the cone is about 2.9 wide to each side, so it reaches
    // into that box. Testing the world box alone would keep the stick.
    diagonal.SetPositionAndOrthoNormalBasis(Vector3f(6, 0, 6), Vector3f(h, 0, h), Vector3f(0, 1, 0), Vector3f(-h, 0, h));
    AddRenderer(AABB(Vector3f(0, 0, 0), Vector3f(7.07f, 0.1f, 0.1f)), diagonal);
    // The same stick moved across the cone's axis.
    Matrix4x4f across = diagonal;
    // Same rotation and size, now crossing the axis at depth 12, so the stick itself passes
    // through the cone.
    across.SetPosition(Vector3f(0, 0, 12));
    AddRenderer(AABB(Vector3f(0, 0, 0), Vector3f(7.07f, 0.1f, 0.1f)), across);
    // Behind the spot.
    AddBox(Vector3f(0, 0, -10));
    // Needed before m_Bounds is read below; the call to Casters at the end prepares again.
    Prepare(camera);
    Plane spotPlanes[6];
    Matrix4x4f projection, flip, view, frustum;
    // Rebuilds the spot's frustum by hand from its angle and its range of 40. The flip on the next
    // line is needed because the light shines along its +z axis while the projection looks along
    // -z.
    projection.SetPerspectiveCotan(spot.GetCotanHalfSpotAngle(), 0.0001f, 40.0f);
    flip.SetScale(Vector3f(1, 1, -1));
    MultiplyMatrices4x4(&flip, &spot.GetWorldToLocalMatrix(), &view);
    MultiplyMatrices4x4(&projection, &view, &frustum);
    ExtractProjectionPlanes(frustum, spotPlanes);
    // Guards the point of the test: if the world box missed the frustum, the stick would be
    // dropped without a test in the renderer's own space.
    ASSERT_TRUE(IntersectAABBFrustumFull(m_Bounds[0], spotPlanes)) << "the world box must touch the cone";
    EXPECT_EQ(Casters(camera, spot), (std::vector<int>{1}));
}

// All boxes share one place in view, so position cannot decide, and just the rule under test can
// remove one.
TEST_F(ShadowCasterCulling, CastingRulesAndMasks)
{
    Camera& camera = NewCamera(60.0f, 0.3f, 100.0f);
    Light& light = NewLight(kLightDirectional, Vector3f(0, 0, 0));
    AddBox(Vector3f(0, 0, 20));                             // 0: casts
    AddBox(Vector3f(0, 0, 20)).SetCastShadows(false);       // 1: casting off
    AddBox(Vector3f(0, 0, 20), Vector3f(1, 1, 1), 5);       // 2: layer 5
    CasterRenderer& baked = AddBox(Vector3f(0, 0, 20));     // 3: lightmapped
    // Index 0 is a real lightmap. Along with 253 and 254 it covers both ends of the range that
    // counts as lightmapped, and -1 has to count as having none.
    baked.SetLightmapIndexIntNoDirty(0);
    CasterRenderer& shadowsOnly = AddBox(Vector3f(0, 0, 20)); // 4: lightmapped for shadows only
    shadowsOnly.SetLightmapIndexIntNoDirty(254);
    CasterRenderer& lastLightmap = AddBox(Vector3f(0, 0, 20)); // 5: the last lightmap
    lastLightmap.SetLightmapIndexIntNoDirty(253);
    CasterRenderer& unlit = AddBox(Vector3f(0, 0, 20));       // 6: no lightmap
    unlit.SetLightmapIndexIntNoDirty(-1);
    EXPECT_EQ(Casters(camera, light), (std::vector<int>{0, 2, 3, 4, 5, 6}));
    // Leaving out lightmapped casters drops 3, 4 and 5. Boxes 0 and 2 were given no lightmap index
    // and stay, as does 6 with its index of -1.
    EXPECT_EQ(Casters(camera, light, true), (std::vector<int>{0, 2, 6}));

    // All layers but 5. The light's mask and, further down, the camera's each remove box 2 on
    // their own.
    light.SetCullingMask(~(1u << 5));
    EXPECT_EQ(Casters(camera, light), (std::vector<int>{0, 3, 4, 5, 6}));
    // Opens the light's mask again, so that the next result is due to the camera's mask alone.
    light.SetCullingMask(~0u);
    camera.SetCullingMask(~(1u << 5));
    EXPECT_EQ(Casters(camera, light), (std::vector<int>{0, 3, 4, 5, 6}));
}

TEST_F(ShadowCasterCulling, PartsComeOnlyFromMaterialsWithACasterPass)
{
    Camera& camera = NewCamera(60.0f, 0.3f, 100.0f);
    const Light& light = NewLight(kLightDirectional, Vector3f(0, 0, 0));
    Shader& casting = NewShader("Shader \"Test/Caster\" { SubShader { Pass { }"
                                " Pass { Tags { \"LightMode\"=\"ShadowCaster\" } } } }");
    Shader& plain = NewShader("Shader \"Test/Plain\" { SubShader { Pass { } } }");
    Quarn::Material* withPass = Quarn::Material::CreateMaterial(casting, 0);
    Quarn::Material* without = Quarn::Material::CreateMaterial(plain, 0);

    // Of three material slots the first has no caster pass and the last is null, so one part is
    // left, from slot 1.
    AddBox(Vector3f(0, 0, 20)).materials = {without, withPass, nullptr};  // 0: one part, sub-mesh 11
    AddBox(Vector3f(0, 0, 30)).materials = {without};                     // 1: no caster
    AddBox(Vector3f(0, 0, -40)).materials = {withPass};                   // 2: out of view
    AddBox(Vector3f(0, 0, 40)).materials = {withPass, withPass};          // 3: two parts
    Prepare(camera);
    CullingOutput output;
    CreateCullingOutput(m_Parameters.renderers, output);
    CullShadowCasters(light, m_Data, false, output);
    // Culling by volume still keeps all four. Box 1 falls away in the next step, when none of its
    // materials yields a part.
    ASSERT_EQ(output.visible[kDynamicRenderers].size, 4);

    MinMaxAABB bounds;
    dynamic_array<ShadowCasterData> casters;
    dynamic_array<ShadowCasterPartData> parts;
    GenerateShadowCasterParts(light, m_Data, output, bounds, casters, parts);
    DestroyCullingOutput(output);

    ASSERT_EQ(casters.size(), 3u);
    EXPECT_EQ(casters[0].node, &m_Nodes[0]);
    EXPECT_EQ(casters[1].node, &m_Nodes[2]);
    EXPECT_EQ(casters[2].node, &m_Nodes[3]);
    // Each caster owns the parts from its start index up to, not including, its end index, with
    // the casters' ranges one after another: 0 to 1, 1 to 2 and 2 to 4.
    EXPECT_EQ(casters[0].partsStartIndex, 0);
    EXPECT_EQ(casters[0].partsEndIndex, 1);
    EXPECT_EQ(casters[2].partsStartIndex, 2);
    EXPECT_EQ(casters[2].partsEndIndex, 4);
    // Each caster begins with cascade 0 marked as visible.
    for (const ShadowCasterData& caster : casters)
        EXPECT_EQ(caster.visibleCascades, 1u);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].subMeshIndex, 11);
    EXPECT_EQ(parts[0].material, withPass);
    EXPECT_EQ(parts[0].shader, &casting);
    // Only the casters in the camera's view widen the casters' bounds.
    EXPECT_EQ(bounds.GetMin(), Vector3f(-1, -1, 19));
    // Depth 19 comes from box 0 at 20 and 41 from box 3 at 40, each with an extent of 1. Box 2
    // would have pulled the minimum to -41; it casts but is out of view.
    EXPECT_EQ(bounds.GetMax(), Vector3f(1, 1, 41));
}

// The casters share one part, one material and the same mesh id, so hash and upper key bits are
// equal and depth alone orders the records.
TEST_F(ShadowCasterCulling, CasterRecordsOfOneCascadeInKeyOrder)
{
    Camera& camera = NewCamera(60.0f, 0.3f, 100.0f);
    Shader& shader = NewShader("Shader \"Test/Caster\" { SubShader { Pass { }"
                               " Pass { Tags { \"LightMode\"=\"ShadowCaster\" } } } }");
    Quarn::Material* material = Quarn::Material::CreateMaterial(shader, 0);
    // Small boxes keep each caster's depth close to that of its centre.
    const Vector3f small(0.1f, 0.1f, 0.1f);
    AddBox(Vector3f(0, 0, 20), small);   // 0: mid depth
    AddBox(Vector3f(0, 0, 200), small);  // 1: beyond the far plane
    AddBox(Vector3f(0, 0, 0.1f), small); // 2: in front of the near plane
    AddBox(Vector3f(0, 0, 25), small);   // 3: a little deeper than 0
    AddBox(Vector3f(0, 0, 30), small);   // 4: second cascade only
    Prepare(camera);
    const ShadowCasterPartData part{0, 0, &shader, material};
    std::vector<ShadowCasterData> casters;
    // The mask has one bit per cascade. Caster 4 carries 2, the second cascade alone, so building
    // the records of cascade 0 has to pass it over and return four.
    for (int i = 0; i < 5; ++i)
        casters.push_back(ShadowCasterData{&m_Nodes[size_t(i)], &m_Bounds[size_t(i)], 0, 1, i == 4 ? 2u : 1u});
    std::vector<CompactCasterSortData> records(casters.size());
    const int count = BuildCasterSortData(0, casters.data(), int(casters.size()), &part, m_Data.shadowWorldToClip,
                                          records.data());
    ASSERT_EQ(count, 4);
    std::vector<int> order;
    std::vector<uint32_t> depths;
    for (int i = 0; i < count; ++i)
    {
        order.push_back(records[size_t(i)].casterIndex);
        depths.push_back(records[size_t(i)].key & kCasterDepthBits);
        EXPECT_EQ(records[size_t(i)].materialHash, material->GetShadowCasterHash());
    }
    // Caster 2 in front of the near plane is clamped to depth 0 and caster 1 beyond the far plane
    // to the largest depth. Between them come the depths 20 and 25.
    EXPECT_EQ(order, (std::vector<int>{2, 0, 3, 1}));
    EXPECT_EQ(depths.front(), 0u);
    EXPECT_EQ(depths.back(), uint32_t(kCasterDepthBits));
    EXPECT_LT(depths[1], depths[2]);
}

// The last argument of CullDirectionalCascades chooses the fit, 1 for stable and 0 for close. A
// stable cascade is tested as a circle seen along the light, a close one by view-distance planes.
TEST_F(ShadowCasterCulling, CascadeMasks)
{
    Camera& camera = NewCamera(60.0f, 0.3f, 100.0f);
    // Runs before there are any boxes: what is needed here is the camera's part of m_Data. The
    // casters are then built by hand and point at the renderers' own boxes.
    Prepare(camera);
    const Vector3f right(1, 0, 0), up(0, 1, 0), down(0, -1, 0);
    AddBox(Vector3f(0, 0, 5));
    AddBox(Vector3f(0, 0, 60));
    AddBox(Vector3f(40, 0, 5));
    dynamic_array<ShadowCasterData> casters;
    for (int i = 0; i < 3; ++i)
        casters.push_back(ShadowCasterData{nullptr, &m_Renderers[size_t(i)]->GetTransformInfoNoUpdate().worldAABB, 0, 1, 1u});
    const auto masks = [&] {
        std::vector<uint32_t> result;
        for (const ShadowCasterData& caster : casters)
            result.push_back(caster.visibleCascades);
        return result;
    };

    // One stable-fit cascade of a light looking down: circles in the x-z plane.
    ShadowCascadeInfo single[1];
    single[0].enabled = true;
    single[0].outerSphereCenter = Vector3f(0, 0, 30);
    single[0].outerSphereRadius = 30.0f;
    CullDirectionalCascades(casters, single, 1, right, Vector3f(0, 0, 1), down, m_Data, 1);
    EXPECT_EQ(masks(), (std::vector<uint32_t>{1, 1, 0}));
    // Close fit with one cascade leaves the masks alone.
    for (ShadowCasterData& caster : casters)
        caster.visibleCascades = 7;
    // With the close fit a single cascade is the whole shadow range, which the caster culling has
    // dealt with already; the masks of 7 come back as they went in.
    CullDirectionalCascades(casters, single, 1, right, Vector3f(0, 0, 1), down, m_Data, 0);
    EXPECT_EQ(masks(), (std::vector<uint32_t>{7, 7, 7}));

    // Two close-fit cascades split at 20: the near one ends there, the far one starts there.
    ShadowCascadeInfo two[2];
    two[0].enabled = two[1].enabled = true;
    two[0].minViewDistance = m_Data.projectionNear;
    two[0].maxViewDistance = 20.0f;
    two[1].minViewDistance = 20.0f;
    two[1].maxViewDistance = m_Data.shadowDistance;
    // The masks were 7 before this call and are written afresh: the box at 5 belongs to cascade 0
    // alone and the box at 60 to cascade 1 alone.
    CullDirectionalCascades(casters, two, 2, right, up, down, m_Data, 0);
    EXPECT_EQ(masks()[0], 1u);
    EXPECT_EQ(masks()[1], 2u);
    // A disabled cascade keeps its bit: it is never drawn anyway.
    two[1].enabled = false;
    // Caster 0 goes in with mask 1 and comes out with 3. The bits are set anew on each call, and
    // just an enabled cascade takes its bit away.
    CullDirectionalCascades(casters, two, 2, right, up, down, m_Data, 0);
    EXPECT_EQ(masks()[0], 3u);
}

TEST_F(ShadowCasterCulling, ALaterCascadesNearPlaneShiftsFromTheDepthItLiesAt)
{
    // A light shining back at the camera: the near plane and every side plane face away from it, so
    // the far cascade's volume is its near plane alone. The near plane faces the view, so adding
    // (cascade near 5 - the depth d the plane lies at) to its distance moves it back to depth
    // 2d - 5 from the eye, behind the camera.
    struct Row
    {
        const char* what;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*setUp)(Camera&);
        float planeZ; // world z of the far cascade's near plane
    };
    const Row rows[] = {
        {"a projection of near 1 on the camera's own axis: d is the near clip 0.3",
         [](Camera& camera) {
             Matrix4x4f projection;
             // The camera's near clip stays 0.3 while its projection is given a near plane at 1;
             // the rows are about which of the two places the plane. With d = 0.3 it ends at 2 *
             // 0.3 - 5 = -4.4, and with d = 1 at 2 - 5 = -3.
             camera.GetImplicitProjectionMatrix(1.0f, 100.0f, projection);
             camera.SetProjectionMatrix(projection);
         },
         -4.4f},
        {"a world-to-camera matrix of its own and a projection of near 1: d is 1",
         [](Camera& camera) {
             Matrix4x4f projection;
             camera.GetImplicitProjectionMatrix(1.0f, 100.0f, projection);
             // Sets the matrix to the value it already has. Nothing moves, but the camera now
             // holds a world-to-camera matrix of its own, and the expected depth changes from 0.3
             // to 1.
             camera.SetWorldToCameraMatrix(Matrix4x4f(camera.GetWorldToCameraMatrix()));
             camera.SetProjectionMatrix(projection);
         },
         -3.0f},
        {"a world-to-camera matrix whose eye lies 2 behind the camera: d is 0.3 from that eye",
         [](Camera& camera) {
             Matrix4x4f back, worldToCamera;
             back.SetTranslate(Vector3f(0, 0, 2));
             // The translation is applied to a point first, so a point at z = -2 lands on the
             // camera's position: the eye has moved 2 back. The plane moves with it, to -2 - 4.4 =
             // -6.4.
             MultiplyMatrices4x4(&camera.GetWorldToCameraMatrix(), &back, &worldToCamera);
             camera.SetWorldToCameraMatrix(worldToCamera);
         },
         -2.0f - 4.4f},
    };
    // The far cascade starts at view distance 5, which is the cascade near in the sums above.
    ShadowCascadeInfo two[2];
    two[0].enabled = two[1].enabled = true;
    two[0].minViewDistance = 0.3f;
    two[0].maxViewDistance = 5.0f;
    two[1].minViewDistance = 5.0f;
    two[1].maxViewDistance = 50.0f;
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        // A new camera for each row, so a matrix set by one row does not carry over to the next.
        Camera& camera = NewCamera(60.0f, 0.3f, 100.0f);
        row.setUp(camera);
        Prepare(camera);
        // Just before and just past the plane, on the camera's axis.
        const AABB boxes[] = {AABB(Vector3f(0, 0, row.planeZ - 0.2f), Vector3f(0.1f, 0.1f, 0.1f)),
                              AABB(Vector3f(0, 0, row.planeZ + 0.2f), Vector3f(0.1f, 0.1f, 0.1f))};
        dynamic_array<ShadowCasterData> casters;
        // The casters keep the address of a box, so the loop has to go by reference; a copy would
        // be gone after each turn.
        for (const AABB& box : boxes)
            casters.push_back(ShadowCasterData{nullptr, &box, 0, 1, 1u});
        CullDirectionalCascades(casters, two, 2, Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, -1), m_Data, 0);
        // The boxes have a half size of 0.1 and sit 0.2 to either side of the plane, so neither
        // straddles it. Both keep bit 0 of the near cascade, and bit 1 shows on which side of the
        // far cascade's plane each one lies.
        EXPECT_EQ(casters[0].visibleCascades, 1u);
        EXPECT_EQ(casters[1].visibleCascades, 3u);
    }
}

// ---- The forward loop's receivers and shadowed lights ----

TEST_F(ShadowCasterCulling, ForwardCollectionGathersReceiversAndTheLightsThatNeedMaps)
{
    Camera& camera = NewCamera(60.0f, 0.3f, 100.0f);
    // ForwardBase serves the main light, and ForwardAdd the additive ones. The ShadowSupport tag
    // lets the additive lights have shadows too.
    Shader& shader = NewShader("Shader \"Test/FullShadows\" { SubShader {"
                               " Pass { Tags { \"LightMode\"=\"ForwardBase\" } }"
                               " Pass { Tags { \"LightMode\"=\"ForwardAdd\" \"ShadowSupport\"=\"True\" } } } }");
    Quarn::Material* material = Quarn::Material::CreateMaterial(shader, 0);
    // Receivers at 40 and 45 within the shadow distance of 50; one at 90 beyond it; one that does
    // not receive.
    const float depths[] = {40.0f, 45.0f, 90.0f, 47.0f};
    for (float z : depths)
        AddBox(Vector3f(0, 0, z), Vector3f(0.5f, 0.5f, 0.5f)).SetReceiveShadows(true);
    // Within range at 47 but not receiving: it is to appear in the list of objects in range and
    // yet leave the receivers' bounds alone.
    m_Renderers[3]->SetReceiveShadows(false);
    Prepare(camera);

    struct LightSpec
    {
        int type;
        float z, range;
        int shadows;
    };
    // The main light first; then the additive ones: shadowed and near, shadowed and beyond the
    // shadow distance (80 - 20 > 50), unshadowed, and a second shadowed directional light.
    const LightSpec specs[] = {{kLightDirectional, 0, 10, kShadowHard},
                               {kLightPoint, 38, 5, kShadowHard},
                               {kLightPoint, 80, 20, kShadowSoft},
                               {kLightPoint, 39, 5, kShadowNone},
                               {kLightDirectional, 0, 10, kShadowHard}};
    ActiveLights active;
    for (const LightSpec& spec : specs)
    {
        Light& light = NewLight(spec.type, Vector3f(0, 0, spec.z));
        light.SetRange(spec.range);
        light.SetShadows(spec.shadows);
        // Forces each light to be drawn per pixel, so that none ends up as a vertex light and all
        // four besides the main one are additive.
        light.SetRenderMode(kLightRenderModeForcePixel);
        ActiveLight& entry = active.lights.push_back();
        entry = ActiveLight();
        SetupActiveLightFromLight(entry, light);
        entry.visibilityFade = 1.0f;
    }
    // The main light is the first entry, so this flag makes lights[0] the main one.
    active.hasMainLight = true;

    CullResults results;
    RenderObjectDataContainer objects;
    for (size_t i = 0; i < m_Renderers.size(); ++i)
    {
        // Each node is followed at once by its five lights, so the offsets run 0, 5, 10, 15, and
        // the closing entry after the loop is 20.
        AddVisibleNode(results, i);
        for (uint32_t l = 0; l < uint32_t(active.lights.size()); ++l)
            results.forwardLightIndices.push_back(l);
    }
    results.forwardLightOffsets.push_back(uint32_t(results.forwardLightIndices.size()));
    for (size_t i = 0; i < m_Renderers.size(); ++i)
    {
        RenderObjectData& ro = objects.push_back();
        ro = RenderObjectData();
        ro.material = material;
        ro.shader = &shader;
        ro.subShaderIndex = -1;
        ro.lightmapIndex = 255;
        // Taken after all nodes have been added, so the array no longer grows and the address
        // stays valid.
        ro.visibleNode = &results.visibleNodes[i];
    }
    RenderLoopContext context;
    context.m_CullResults = &results;
    context.m_ShadowCullData = &m_Data;
    context.m_CurCameraMatrix = camera.GetWorldToCameraMatrix();

    for (const bool shadows : {true, false})
    {
        SCOPED_TRACE(shadows ? "shadows on" : "shadows off");
        ForwardShaderRenderLoop loop(context, objects);
        loop.Collect(true, shadows, false, 0, &active);
        // Holds with and without shadows: switching shadows off changes the maps and receivers,
        // not how an object's lights are shared out.
        ASSERT_EQ(loop.GetLights(0).addLightCount, 4) << "every light but the main one is additive";
        if (!shadows)
        {
            EXPECT_TRUE(loop.m_ReceiverObjects.empty());
            EXPECT_TRUE(loop.m_ShadowMaps.empty());
            EXPECT_EQ(loop.m_MainShadowLight, nullptr);
            continue;
        }
        // Within the shadow range, whether or not they receive.
        EXPECT_EQ(std::vector<int>(loop.m_ReceiverObjects.begin(), loop.m_ReceiverObjects.end()),
                  (std::vector<int>{0, 1, 3}));
        EXPECT_EQ(loop.m_MainShadowLight, &active.lights[0]);
        // Spans the boxes at 40 and 45 with their extent of 0.5. The one at 47 does not receive,
        // or the far end would be 47.5, and the one at 90 is past the shadow distance.
        EXPECT_EQ(loop.m_MainShadowReceiverBounds.GetMin(), Vector3f(-0.5f, -0.5f, 39.5f));
        EXPECT_EQ(loop.m_MainShadowReceiverBounds.GetMax(), Vector3f(0.5f, 0.5f, 45.5f));
        std::vector<const ActiveLight*> mapped;
        for (const ForwardShadowMap& map : loop.m_ShadowMaps)
            mapped.push_back(map.light);
        // In the record's additive order (the directional light is the more important).
        EXPECT_EQ(mapped, (std::vector<const ActiveLight*>{&active.lights[4], &active.lights[1]}));
        for (const ForwardShadowMap& map : loop.m_ShadowMaps)
        {
            // Collect just lists the maps that are needed and for which bounds; no texture has
            // been rendered yet.
            EXPECT_EQ(map.texture, nullptr);
            EXPECT_EQ(map.receiverBounds.GetMin(), Vector3f(-0.5f, -0.5f, 39.5f));
            EXPECT_EQ(map.receiverBounds.GetMax(), Vector3f(0.5f, 0.5f, 45.5f));
        }
    }

    // A build without shadows of local lights maps only the directional lights.
    NewBuildSettings().hasLocalLightShadows = false;
    // The light at 38 had a map before and loses it now, which leaves the second directional light
    // as the one entry. The main light, directional as well, is unaffected.
    ForwardShaderRenderLoop loop(context, objects);
    loop.Collect(true, true, false, 0, &active);
    EXPECT_EQ(loop.m_MainShadowLight, &active.lights[0]);
    ASSERT_EQ(loop.m_ShadowMaps.size(), 1u);
    EXPECT_EQ(loop.m_ShadowMaps[0].light, &active.lights[4]);
}

// ---- Device and quality checks, shader values ----

TEST_F(ShadowCasterCulling, ShadowsAndSoftShadowsByDeviceAndQuality)
{
    // The capabilities are global. The rows change them, and the saved copy goes back at the end
    // so that other tests are not affected.
    const GraphicsCaps saved = gGraphicsCaps;
    QualitySettings::QualitySetting& quality = const_cast<QualitySettings::QualitySetting&>(GetQualitySettings().GetCurrent());
    struct Row
    {
        const char* what;
        int shaderLevel;
        bool depthFormat, cube, npot, softUnsupported;
        int shadows;
        float distance;
        bool supported, soft;
    };
    // The two answers are independent. Lacking a device feature turns `supported` off and leaves
    // `soft` alone, while the quality setting, the distance and the device's soft-shadow switch do
    // the reverse. Soft shadows take quality level 2; level 1 gives hard ones.
    const Row rows[] = {
        {"everything", 30, true, true, true, false, 2, 50, true, true},
        {"fixed function", 10, true, true, true, false, 2, 50, false, true},
        {"no depth render textures", 30, false, true, true, false, 2, 50, false, true},
        {"no cube render textures", 30, true, false, true, false, 2, 50, false, true},
        {"power-of-two render textures only", 30, true, true, false, false, 2, 50, false, true},
        {"soft shadows unsupported (OpenGL ES 2.0)", 30, true, true, true, true, 2, 50, true, false},
        {"hard shadows only", 30, true, true, true, false, 1, 50, true, false},
        {"no shadow distance", 30, true, true, true, false, 2, 0, true, false},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        gGraphicsCaps.shaderLevel = row.shaderLevel;
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] = row.depthFormat;
        gGraphicsCaps.hasRenderToCubemap = row.cube;
        gGraphicsCaps.npotRenderTextureLevel = row.npot ? 1 : 0;
        gGraphicsCaps.disableSoftShadows = row.softUnsupported;
        quality.shadows = row.shadows;
        quality.shadowDistance = row.distance;
        EXPECT_EQ(CheckPlatformSupportsShadows(), row.supported);
        EXPECT_EQ(GetSoftShadowsEnabled(), row.soft);
    }
    gGraphicsCaps = saved;
}

TEST_F(ShadowCasterCulling, TheBuildSwitchesGateShadowsSoftShadowsAndShadowsOfLocalLights)
{
    const GraphicsCaps saved = gGraphicsCaps;
    // Device and quality are set so that they allow everything; a false answer below can then come
    // from the build switches alone.
    gGraphicsCaps.shaderLevel = 30;
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] = true;
    gGraphicsCaps.hasRenderToCubemap = true;
    gGraphicsCaps.npotRenderTextureLevel = 1;
    gGraphicsCaps.disableSoftShadows = false;
    const_cast<QualitySettings::QualitySetting&>(GetQualitySettings().GetCurrent()).shadows = 2;
    struct Row
    {
        const char* what;
        bool shadows, soft, local;
        bool wanted, softEnabled, directional, spot, point;
    };
    // The local switch holds back spot and point lights and leaves directional ones. Switching all
    // shadows off wins over the other two, so the last row expects no soft shadows although the
    // soft switch is on.
    const Row rows[] = {
        {"every switch on", true, true, true, true, true, true, true, true},
        {"no shadows", false, true, true, false, false, false, false, false},
        {"no soft shadows", true, false, true, true, false, true, true, true},
        {"no shadows of local lights", true, true, false, true, true, true, false, false},
        {"soft shadows only with shadows", false, true, false, false, false, false, false, false},
    };
    // Without build settings (tools, tests) nothing is held back.
    EXPECT_TRUE(ForwardShadowsWanted(true));
    EXPECT_TRUE(GetSoftShadowsEnabled());
    EXPECT_TRUE(BuildAllowsShadows(kLightSpot));
    // Made after the three checks above, which need the manager slot to be empty.
    BuildSettings& build = NewBuildSettings();
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.what);
        build.hasShadows = row.shadows;
        build.hasSoftShadows = row.soft;
        build.hasLocalLightShadows = row.local;
        EXPECT_EQ(ForwardShadowsWanted(true), row.wanted);
        EXPECT_EQ(GetSoftShadowsEnabled(), row.softEnabled);
        EXPECT_EQ(BuildAllowsShadows(kLightDirectional), row.directional);
        EXPECT_EQ(BuildAllowsShadows(kLightSpot), row.spot);
        EXPECT_EQ(BuildAllowsShadows(kLightPoint), row.point);
    }
    gGraphicsCaps = saved;
}

TEST_F(ShadowCasterCulling, ShadowValuesForShaders)
{
    // The names have to be registered before the two lookups below can turn a name into an index.
    InitializeBuiltinShaderParamNames();
    // Looks a value up by its shader name on the current device, so each call reads what was set
    // last. An unknown name fails the test under that name.
    const auto vector = [](const char* name) {
        int index = -1;
        EXPECT_TRUE(IsVectorBuiltinParam(name, &index)) << name;
        return GetGfxDevice().GetBuiltinParamValues().GetVectorParam(index);
    };
    const auto matrix = [](const char* name) {
        int index = -1;
        EXPECT_TRUE(IsMatrixBuiltinParam(name, &index)) << name;
        return GetGfxDevice().GetBuiltinParamValues().GetMatrixParam(index);
    };

    Matrix4x4f matrices[4];
    for (int i = 0; i < 4; ++i)
        matrices[i].SetTranslate(Vector3f(float(i), 0, 0));
    const float splits[5] = {0.3f, 10.0f, 30.0f, 70.0f, 150.0f};
    const Vector4f spheres[4] = {Vector4f(1, 2, 3, 4), Vector4f(5, 6, 7, 8), Vector4f(9, 10, 11, 12),
                                 Vector4f(13, 14, 15, 16)};
    SetCascadedShadowShaderParams(matrices, splits, spheres);
    EXPECT_EQ(vector("_LightSplitsNear"), Vector4f(0.3f, 10, 30, 70));
    EXPECT_EQ(vector("_LightSplitsFar"), Vector4f(10, 30, 70, 150));
    EXPECT_EQ(vector("quarn_ShadowSplitSpheres2"), spheres[2]);
    EXPECT_EQ(vector("quarn_ShadowSplitSqRadii"), Vector4f(4, 8, 12, 16));
    EXPECT_EQ(matrix("_World2Shadow3").GetPosition(), Vector3f(3, 0, 0));

    // A point light's map: its position and range, fade values and half-texel offsets.
    Camera& camera = NewCamera(60.0f, 0.3f, 100.0f);
    Light& light = NewLight(kLightPoint, Vector3f(1, 2, 3));
    light.SetRange(4.0f);
    // A texture object with just a width and height set: the half-texel offsets are worked out
    // from these two numbers.
    RenderTexture& map =
        *static_cast<RenderTexture*>(Object::Produce(ClassID_RenderTexture, 0, kMemBaseObject, kObjectCreateLocked));
    map.SetWidth(256);
    map.SetHeight(128);
    Vector4f fade, centre;
    CalculateLightShadowFade(camera, light.GetShadowSettings().m_Strength, fade, centre);
    // The two modes differ in z and w of the shadow data; with a z of 0 the first difference could
    // not be seen.
    ASSERT_NE(fade.z, 0.0f);
    for (const bool dual : {false, true})
    {
        SCOPED_TRACE(dual ? "dual lightmaps" : "single lightmaps");
        // Matrix 2 has the x position 2, which tells it apart from the cascade matrices set
        // earlier.
        SetLightShadowProps(camera, light, &map, matrices[2], dual);
        EXPECT_EQ(matrix("_World2Shadow").GetPosition(), Vector3f(2, 0, 0));
        EXPECT_EQ(vector("_LightPositionRange"), Vector4f(1, 2, 3, 0.25f));
        EXPECT_EQ(vector("quarn_LightmapFade"), fade);
        // Dual lightmaps blank the fade part of the shadow data, while quarn_LightmapFade above
        // keeps the whole fade in both modes.
        EXPECT_EQ(vector("_LightShadowData"), dual ? Vector4f(fade.x, fade.y, 0, 0) : fade);
        EXPECT_EQ(vector("quarn_ShadowFadeCenterAndType"), centre);
        EXPECT_EQ(vector("_ShadowOffsets0"), Vector4f(-0.5f / 256, -0.5f / 128, 0, 0));
        EXPECT_EQ(vector("_ShadowOffsets3"), Vector4f(0.5f / 256, 0.5f / 128, 0, 0));
    }
    DestroySingleObject(&map);
}

// ---- Drawing the casters ----

// What reached the device: the renderers of each draw (a batch or a single one) and the viewport
// each was drawn in.
struct CasterDrawLog
{
    // The three lists grow together in DrawnCaster::Record, one entry each per draw, so an index
    // names the same draw in all of them.
    std::vector<std::vector<int>> draws;
    std::vector<std::array<int, 4>> viewports;
    std::vector<Matrix4x4f> views;
};
// A global, because the batch callback is a plain function with no context of its own. The drawing
// fixture points it at its log in SetUp and clears it in TearDown.
CasterDrawLog* gCasterDraws = nullptr;

class DrawnCaster : public CasterRenderer
{
public:
    DrawnCaster(int id, const AABB& box, const Matrix4x4f& world, uint32_t meshID)
        : CasterRenderer(box, world), m_ID(id), m_MeshID(meshID)
    {
    }
    uint32_t GetMeshIDSmall() const override { return m_MeshID; }
    void Render(int, const ChannelAssigns&) override { Record({m_ID}); }
    void SetCustomPropertiesHash(uint32_t hash) { m_CustomPropertiesHash = hash; }

    // Both ways of drawing end here. Viewport and view matrix are read from the device at the
    // moment of the draw, so they are the ones the casters were really drawn with.
    static void Record(std::vector<int> ids)
    {
        std::array<int, 4> viewport;
        GetGfxDevice().GetViewport(viewport.data());
        gCasterDraws->draws.push_back(std::move(ids));
        gCasterDraws->viewports.push_back(viewport);
        Matrix4x4f view;
        view.SetIdentity();
        // Copies the 16 floats at once, for the device may change its matrix before the test looks
        // at the log.
        std::memcpy(view.GetPtr(), GetGfxDevice().GetViewMatrix(), sizeof(float) * 16);
        gCasterDraws->views.push_back(view);
    }
    // The cast holds because the drawing fixture adds nothing but DrawnCasters. The ids are noted
    // in batch order.
    static void RenderMultiple(const BatchInstanceData* instances, size_t count, const ChannelAssigns&)
    {
        std::vector<int> ids;
        for (size_t i = 0; i < count; ++i)
            ids.push_back(static_cast<const DrawnCaster*>(instances[i].renderer)->m_ID);
        Record(ids);
    }

    int m_ID;
    uint32_t m_MeshID;
};

// The recording device that also hands out plain render surfaces, so shadow maps can be made.
class SurfaceRecordingDevice : public RecordingGfxDevice
{
public:
    // Colour and depth surfaces are both made by Make and differ just in their flag; size and
    // texture id are noted and the remaining arguments are ignored.
    RenderSurfaceHandle CreateRenderColorSurface(TextureID texture, int width, int height, int, int, TextureDimension,
                                                 int, uint32_t) override
    {
        return Make(texture, width, height, true);
    }
    RenderSurfaceHandle CreateRenderDepthSurface(TextureID texture, int width, int height, int, TextureDimension, int,
                                                 uint32_t) override
    {
        return Make(texture, width, height, false);
    }

private:
    RenderSurfaceHandle Make(TextureID texture, int width, int height, bool color)
    {
        // A deque does not move its elements when it grows at the end, so the handles given out
        // earlier keep pointing at their surfaces.
        RenderSurfaceBase& surface = m_Surfaces.emplace_back();
        surface.textureID = texture;
        surface.width = width;
        surface.height = height;
        surface.colorSurface = color;
        RenderSurfaceHandle handle;
        handle.object = &surface;
        return handle;
    }
    std::deque<RenderSurfaceBase> m_Surfaces;
};

// Adds the drawing side to the culling fixture: a device that can make render surfaces, a log of
// the draws, and casters that write to it. RenderCasters or RenderShadowMaps is called with the
// culling data of Prepare, and the log is compared afterwards.
class ShadowCasterDrawing : public ShadowCasterCulling
{
protected:
    void SetUp() override
    {
        ShadowCasterCulling::SetUp();
        // Replaces the device the base set-up put in place; TearDown puts that one back before the
        // base tears down.
        SetGfxDevice(&m_SurfaceDevice);
        m_SavedCaps = gGraphicsCaps;
        gCasterDraws = &m_Log;
        SetBatchRenderMultiple(kRendererMesh, &DrawnCaster::RenderMultiple);
    }
    void TearDown() override
    {
        SetBatchRenderMultiple(kRendererMesh, nullptr);
        gCasterDraws = nullptr;
        gGraphicsCaps = m_SavedCaps;
        // The DrawnCasters go before the device is changed back and before the engine shuts down.
        m_Renderers.clear();
        // The manager exists in tests that made render textures. It is cleaned up while the device
        // that made their surfaces is still current.
        if (GetRenderBufferManagerPtr() != nullptr)
            RenderBufferManager::CleanupRenderBufferManager();
        SetGfxDevice(&m_Device);
        ShadowCasterCulling::TearDown();
    }
    DrawnCaster& AddCaster(const Vector3f& center, Quarn::Material& material, uint32_t meshID = 1)
    {
        Matrix4x4f world;
        world.SetTranslate(center);
        // The id is the position in m_Renderers, so the numbers in the log match the order of the
        // AddCaster calls.
        auto renderer = std::make_unique<DrawnCaster>(int(m_Renderers.size()), AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)),
                                                      world, meshID);
        renderer->materials.push_back(&material);
        // Taken before the pointer is moved into the vector. The object itself stays where it is,
        // so the reference remains valid.
        DrawnCaster& drawn = *renderer;
        m_Renderers.push_back(std::move(renderer));
        return drawn;
    }
    // A shader whose caster pass reads its tint, and a material of it with the tint.
    Quarn::Material& TintedCaster(const ColorRGBAf& tint)
    {
        // Made on first use and then shared, so that two tinted materials differ in their values
        // and not in their shader.
        if (m_TintedShader == nullptr)
            m_TintedShader = &NewShader("Shader \"Test/TintedCaster\" { Properties { _ShadowTint (\"Tint\", Color) = (1, 1, 1, 1) }"
                                        " SubShader { Pass { } Pass { Tags { \"LightMode\"=\"ShadowCaster\" }"
                                        " BindChannels { Bind \"Vertex\", vertex } Color [_ShadowTint] } } }");
        Quarn::Material& material = *Quarn::Material::CreateMaterial(*m_TintedShader, 0);
        Lumaform::FastPropertyName name;
        name.Init("_ShadowTint");
        material.SetColor(name, tint);
        material.BuildProperties();
        return material;
    }

    SurfaceRecordingDevice m_SurfaceDevice;
    CasterDrawLog m_Log;
    GraphicsCaps m_SavedCaps;
    Shader* m_TintedShader = nullptr;
};

TEST_F(ShadowCasterDrawing, DrawsBreakOnlyWhenTheMaterialValuesMeshOrRendererPropertiesChange)
{
    Camera& camera = NewCamera(60.0f, 0.3f, 100.0f);
    Quarn::Material& grey = TintedCaster(ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
    Quarn::Material& red = TintedCaster(ColorRGBAf(1, 0, 0, 1));
    // With equal hashes red and grey would be drawn as one material, and the break expected
    // between them would not come about.
    ASSERT_NE(grey.GetShadowCasterHash(), red.GetShadowCasterHash());
    // All casters but number 3 share mesh 1. They differ in depth, so the order within one
    // material and mesh is front to back.
    AddCaster(Vector3f(0, 0, 10), grey);                            // 0
    AddCaster(Vector3f(0, 0, 11), grey);                            // 1: batches with 0
    AddCaster(Vector3f(0, 0, 12), grey).SetCustomPropertiesHash(5); // 2: own properties
    AddCaster(Vector3f(0, 0, 13), grey, 2);                         // 3: another mesh, sorted after 5
    AddCaster(Vector3f(0, 0, 14), red);                             // 4: another tint
    AddCaster(Vector3f(0, 0, 15), grey);                            // 5: without 2's properties again
    Prepare(camera);
    std::vector<ShadowCasterData> casters;
    std::vector<ShadowCasterPartData> parts;
    for (int i = 0; i < int(m_Renderers.size()); ++i)
    {
        // Caster i owns part i alone, the range from i to i + 1.
        casters.push_back(ShadowCasterData{&m_Nodes[size_t(i)], &m_Bounds[size_t(i)], i, i + 1, 1u});
        parts.push_back(ShadowCasterPartData{0, 0, m_TintedShader, m_Renderers[size_t(i)]->materials[0]});
    }
    ShadowCameraData data;
    static_cast<ShadowCullData&>(data) = m_Data;
    // The frame statistics may already hold a count, so the difference is what is compared.
    const int castersBefore = GetGfxDevice().GetFrameStats().ShadowCasters();
    RenderCasters(0, casters.data(), int(casters.size()), parts.data(), int(parts.size()), data);

    // Within grey, mesh 1 comes first by depth: 0, 1, 2, 5, and then 3 with mesh 2. Caster 5 has
    // the same state as 0 and 1 but follows 2, whose own properties have already broken the run.
    std::vector<std::vector<int>> expected = {{0, 1}, {2}, {5}, {3}};
    // The order of the two hashes is not fixed, so red's single draw comes either before all of
    // grey's or after them.
    if (red.GetShadowCasterHash() < grey.GetShadowCasterHash())
        expected.insert(expected.begin(), {4});
    else
        expected.push_back({4});
    EXPECT_EQ(m_Log.draws, expected);
    // Counts casters and not draws: six casters went out in five draws.
    EXPECT_EQ(GetGfxDevice().GetFrameStats().ShadowCasters() - castersBefore, 6);

    // Casters outside the cascade are not drawn.
    m_Log = CasterDrawLog();
    // Mask 2 is the second cascade alone, and cascade 0 is the one being drawn.
    for (ShadowCasterData& caster : casters)
        caster.visibleCascades = 2u;
    RenderCasters(0, casters.data(), int(casters.size()), parts.data(), int(parts.size()), data);
    EXPECT_TRUE(m_Log.draws.empty());
}

TEST_F(ShadowCasterDrawing, OneCascadeKeepsABorderPixelAndTwoCascadesTileTheAtlas)
{
    // The shadow map comes from the buffer manager; the fixture's TearDown removes it again.
    if (GetRenderBufferManagerPtr() == nullptr)
        RenderBufferManager::InitRenderBufferManager();
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] = true;
    gGraphicsCaps.npotRenderTextureLevel = 2;
    gGraphicsCaps.maxRenderTextureSize = 4096;
    gGraphicsCaps.videoMemoryMB = 512.0f;
    QualitySettings::QualitySetting& quality = const_cast<QualitySettings::QualitySetting&>(GetQualitySettings().GetCurrent());
    // Two cascades are asked for in both rounds. In the first the device cannot collect on screen,
    // and the number falls to one.
    quality.shadowCascades = 2;

    Camera& camera = NewCamera(60.0f, 0.3f, 100.0f);
    Quarn::Material& material = TintedCaster(ColorRGBAf(1, 1, 1, 1));
    AddCaster(Vector3f(0, 0, 5), material);
    // Shining along the view.
    Light& light = NewLight(kLightDirectional, Vector3f(0, 0, 0));
    light.SetShadows(kShadowHard);
    light.GetShadowSettingsForEdit().m_Resolution = 0;
    ActiveLight active = {};
    active.light = &light;
    active.screenRect = Rectf(0, 0, 1, 1);
    // The receivers sit in front of the caster at depth 5 as seen along the light, so its shadow
    // travels towards them.
    const MinMaxAABB receivers(Vector3f(-5, -5, 20), Vector3f(5, 5, 21));

    for (const bool collected : {false, true})
    {
        SCOPED_TRACE(collected ? "collected on screen: two cascades" : "one cascade");
        // The screen-space collection capability is what allows more than one cascade.
        gGraphicsCaps.forwardShadowFlag = collected;
        Prepare(camera);
        // The scene's own lists stay untouched: the casters come as intermediate renderers.
        std::swap(m_Parameters.renderers[kDynamicRenderers], m_Parameters.renderers[kSceneIntermediateRenderers]);
        ShadowCameraData data;
        // Copies the prepared culling data into the larger structure; RenderShadowMaps fills in
        // the cascade fields itself.
        static_cast<ShadowCullData&>(data) = m_Data;
        m_Log = CasterDrawLog();
        Matrix4x4f matrices[kMaxShadowCascades];
        RenderTexture* map = RenderShadowMaps(data, active, receivers, matrices);
        ASSERT_NE(map, nullptr);
        const int width = map->GetDataWidth(), height = map->GetDataHeight();
        ASSERT_FALSE(m_Log.viewports.empty());
        if (!collected)
        {
            EXPECT_EQ(data.cascadeCount, 1);
            EXPECT_EQ(width, height);
            // A single cascade is drawn one pixel in from each edge, so the viewport is two pixels
            // smaller than the map each way. The casters cannot write to the outermost texels.
            for (const std::array<int, 4>& viewport : m_Log.viewports)
                EXPECT_EQ(viewport, (std::array<int, 4>{1, 1, width - 2, height - 2}));
        }
        else
        {
            EXPECT_EQ(data.cascadeCount, 2);
            // Two square tiles side by side, so no border is left and the viewports are the two
            // halves.
            EXPECT_EQ(width, 2 * height);
            EXPECT_EQ(m_Log.viewports.front(), (std::array<int, 4>{0, 0, width / 2, height})) << "the near cascade, left";
            for (const std::array<int, 4>& viewport : m_Log.viewports)
                EXPECT_TRUE(viewport == (std::array<int, 4>{0, 0, width / 2, height}) ||
                            viewport == (std::array<int, 4>{width / 2, 0, width / 2, height}));
            // The far cascade's matrix maps into the right half of the atlas.
            const Vector3f centre = matrices[1].MultiplyPoint3(Vector3f(0, 0, 30));
            // By the split tables the range 0.3 to 50 divides at about 16.9, so depth 30 belongs
            // to the far cascade. Its x in the map has to be at least 0.5, where the right tile
            // begins.
            EXPECT_GE(centre.x, 0.5f);
        }
        // Returned in each round, so the second map does not pile up on the first.
        GetRenderBufferManager().ReleaseTempBuffer(map);
    }
}
} // namespace

// A point light renders its six cube faces in the order +X, -X, +Y, -Y, +Z, -Z, each face's view
// built from its axes: a caster two units along an axis is drawn once, by that axis's face, and a
// point beside it lands where the face's x, y and z axes put it.
TEST_F(ShadowCasterDrawing, APointLightsFacesLookAlongTheAxesInCubeMapOrder)
{
    // A point light's map is a cube with colour, so besides the depth format the test switches on
    // cube rendering, a cube size limit and a colour format.
    if (GetRenderBufferManagerPtr() == nullptr)
        RenderBufferManager::InitRenderBufferManager();
    gGraphicsCaps.hasRenderToTexture = true;
    gGraphicsCaps.hasRenderToCubemap = true;
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatDepth] = true;
    gGraphicsCaps.npotRenderTextureLevel = 2;
    gGraphicsCaps.maxRenderTextureSize = 4096;
    gGraphicsCaps.maxCubeMapSize = 2048;
    gGraphicsCaps.supportsRenderTextureFormat[kRTFormatARGB32] = true;
    gGraphicsCaps.videoMemoryMB = 512.0f;

    // Each row holds the x, y and z axes of one face's view. The z axis is the opposite of the
    // face's direction, since a view looks along its own -z: the +X face has the z axis (-1, 0,
    // 0).
    const Vector3f axes[6][3] = {
        {Vector3f(0, 0, -1), Vector3f(0, -1, 0), Vector3f(-1, 0, 0)}, {Vector3f(0, 0, 1), Vector3f(0, -1, 0), Vector3f(1, 0, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(0, -1, 0)},   {Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0)},
        {Vector3f(1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, -1)},  {Vector3f(-1, 0, 0), Vector3f(0, -1, 0), Vector3f(0, 0, 1)},
    };
    const Vector3f directions[6] = {Vector3f(1, 0, 0),  Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                    Vector3f(0, -1, 0), Vector3f(0, 0, 1),  Vector3f(0, 0, -1)};
    const Vector3f lightPosition(0, 0, 10);
    Camera& camera = NewCamera(60.0f, 0.3f, 100.0f);
    Quarn::Material& material = TintedCaster(ColorRGBAf(1, 1, 1, 1));
    // Each caster gets a mesh id of its own, so casters that met in the same face would show up as
    // separate draws and could not hide in a batch.
    for (const Vector3f& direction : directions)
        AddCaster(lightPosition + direction * 2.0f, material, uint32_t(m_Renderers.size() + 1));
    Light& light = NewLight(kLightPoint, lightPosition);
    // A range of 10 reaches all the casters, which stand 2 away from the light.
    light.SetRange(10.0f);
    light.SetShadows(kShadowHard);
    light.GetShadowSettingsForEdit().m_Resolution = 0;
    ActiveLight active = {};
    active.light = &light;
    active.screenRect = Rectf(0, 0, 1, 1);
    Prepare(camera);
    std::swap(m_Parameters.renderers[kDynamicRenderers], m_Parameters.renderers[kSceneIntermediateRenderers]);
    ShadowCameraData data;
    static_cast<ShadowCullData&>(data) = m_Data;
    m_Log = CasterDrawLog();
    Matrix4x4f matrices[kMaxShadowCascades];
    RenderTexture* map = RenderShadowMaps(data, active, MinMaxAABB(Vector3f(-5, -5, 5), Vector3f(5, 5, 15)), matrices);
    ASSERT_NE(map, nullptr);
    // Each caster appears once, in the order of the faces. A caster drawn by a neighbouring face
    // as well would add an entry, and a wrong face order would change the sequence.
    EXPECT_EQ(m_Log.draws, (std::vector<std::vector<int>>{{0}, {1}, {2}, {3}, {4}, {5}}));
    ASSERT_EQ(m_Log.views.size(), 6u);
    // Three different components, so swapped or mirrored axes cannot give the same result.
    const Vector3f beside(0.1f, 0.2f, 0.3f);
    for (int face = 0; face < 6; ++face)
    {
        // For the +X face the point is (2.1, 0.2, 0.3) from the light. Its axes turn that into x =
        // -0.3, y = -0.2 and z = -2.1, so the point lies in front of the face.
        const Vector3f relative = directions[face] * 2.0f + beside;
        const Vector3f expected(Dot(axes[face][0], relative), Dot(axes[face][1], relative), Dot(axes[face][2], relative));
        const Vector3f got = m_Log.views[size_t(face)].MultiplyPoint3(lightPosition + relative);
        EXPECT_NEAR(got.x, expected.x, 1e-5f) << "face " << face;
        EXPECT_NEAR(got.y, expected.y, 1e-5f) << "face " << face;
        EXPECT_NEAR(got.z, expected.z, 1e-5f) << "face " << face;
    }
    GetRenderBufferManager().ReleaseTempBuffer(map);
}

// Objects no light reaches, in a scene without a main light, share one record per kind (forward or
// vertex-lit); each holds what the object's own choice gives. An object a light reaches keeps its own.
TEST_F(ShadowCasterCulling, ForwardCollectionSharesTheRecordOfObjectsNoLightReaches)
{
    Camera& camera = NewCamera(60.0f, 0.3f, 100.0f);
    Shader& forward = NewShader("Shader \"Test/Forward\" { SubShader { Pass { Tags { \"LightMode\"=\"ForwardBase\" } } } }");
    Shader& vertexLit = NewShader("Shader \"Test/VertexLit\" { SubShader { Pass { Tags { \"LightMode\"=\"Vertex\" } } } }");
    // Objects alternate between the two: 0, 2 and 4 are forward and 1 and 3 vertex-lit, which
    // leaves each kind with two objects that no light reaches.
    Shader* shaders[] = {&forward, &vertexLit};
    for (int i = 0; i < 5; ++i)
        AddBox(Vector3f(0, 0, 20.0f + float(i)));
    Prepare(camera);
    ActiveLights active;
    // hasMainLight is left unset, for sharing applies to scenes without a main light.
    Light& light = NewLight(kLightPoint, Vector3f(0, 0, 22));
    ActiveLight& entry = active.lights.push_back();
    entry = ActiveLight();
    SetupActiveLightFromLight(entry, light);
    entry.visibilityFade = 1.0f;

    // Object 2 (forward) is the only one the light reaches.
    CullResults results;
    for (size_t i = 0; i < m_Renderers.size(); ++i)
    {
        // The offsets become 0, 0, 0, 1, 1 and a closing 1, so object 2 alone has a light and the
        // others have empty ranges.
        AddVisibleNode(results, i);
        if (i == 2)
            results.forwardLightIndices.push_back(0);
    }
    results.forwardLightOffsets.push_back(uint32_t(results.forwardLightIndices.size()));
    RenderObjectDataContainer objects;
    for (size_t i = 0; i < m_Renderers.size(); ++i)
    {
        RenderObjectData& ro = objects.push_back();
        ro = RenderObjectData();
        ro.shader = shaders[i % 2];
        // Each object has a material of its own, so a shared record cannot come from a shared
        // material.
        ro.material = Quarn::Material::CreateMaterial(*ro.shader, 0);
        ro.subShaderIndex = -1;
        ro.lightmapIndex = 255;
        ro.visibleNode = &results.visibleNodes[i];
    }
    RenderLoopContext context;
    context.m_CullResults = &results;
    context.m_CurCameraMatrix = camera.GetWorldToCameraMatrix();
    ForwardShaderRenderLoop loop(context, objects);
    // Run without shadows, so the context needs no shadow culling data.
    loop.Collect(true, false, false, 0, &active);

    const ColorRGBAf ambient = AmbientForLights(GetActiveColorSpace() == kLinearColorSpace);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        SCOPED_TRACE(i);
        // A record has a fixed part with the lights behind it, so its length varies and it is
        // built in a buffer of bytes.
        dynamic_array<uint8_t> own;
        const uint32_t* indices = nullptr;
        const int count = GetObjectLightIndices(&results, objects[i], indices);
        // Works out each object's record on its own, with the same function and ambient light, as
        // the measure for the record the loop gives out, shared or not.
        LightManager::FindForwardLightsForObject(own, indices, count, &active, results.visibleNodes[i], false, false,
                                                 i % 2 == 1, 4, true, ambient);
        ForwardLightsBlock expected;
        // Copies the fixed part alone. The lights behind it do not come along, so the loop further
        // down reads them from `own` and not from `expected`.
        std::memcpy(&expected, own.data(), sizeof(expected));
        const ForwardLightsBlock& record = loop.GetLights(int(i));
        EXPECT_EQ(std::memcmp(record.sh, expected.sh, sizeof(expected.sh)), 0);
        EXPECT_EQ(record.mainLight, expected.mainLight);
        EXPECT_EQ(record.lastAddLightBlend, expected.lastAddLightBlend);
        EXPECT_EQ(record.lastVertexLightBlend, expected.lastVertexLightBlend);
        // Fatal, unlike the checks before it, because the loop below uses these counts to index
        // the lights of both records.
        ASSERT_EQ(record.addLightCount, expected.addLightCount);
        ASSERT_EQ(record.vertexLightCount, expected.vertexLightCount);
        for (int k = 0; k < expected.addLightCount + expected.vertexLightCount; ++k)
            EXPECT_EQ(record.GetLights()[k], reinterpret_cast<const ForwardLightsBlock*>(own.data())->GetLights()[k]);
    }
    // The light has no forced pixel mode and there is no main light, so for object 2 it counts as
    // a vertex light.
    EXPECT_EQ(loop.GetLights(2).vertexLightCount, 1);
    // Compares addresses and not contents: objects 0 and 4 have to use the very same record. The
    // checks below it keep the two kinds apart, and the object with a light away from both.
    EXPECT_EQ(&loop.GetLights(0), &loop.GetLights(4));
    EXPECT_EQ(&loop.GetLights(1), &loop.GetLights(3));
    EXPECT_NE(&loop.GetLights(0), &loop.GetLights(1));
    EXPECT_NE(&loop.GetLights(0), &loop.GetLights(2));
}
