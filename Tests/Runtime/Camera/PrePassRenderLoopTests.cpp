// The light pre-pass over the recording device: lighting layers, the object order, the stencil
// classes the base pass writes and the references and read masks the light passes test.
#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "External/lumaform/Library/ShaderState.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderLoops/PrePassRenderLoop.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Tests/Runtime/Camera/LightTestSupport.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/RenderTextureSetup.h"

namespace
{
// Goes through exclusion masks with no layer, one, five and all 32. Bits are given out in rising
// layer order from 3 down to 0, so a fifth excluded layer such as 31 in the third case keeps -1,
// though layerCount still counts it.
TEST(LightingLayers, TheFirstFourExcludedLayersGetStencilBitsThreeToZero)
{
    const struct
    {
        uint32_t mask;
        std::vector<std::pair<int, int>> entries; // layer, stencil bit
        int count;
    } cases[] = {
        {0u, {}, 0},
        {1u << 9, {{9, 3}}, 1},
        {(1u << 2) | (1u << 4) | (1u << 8) | (1u << 16) | (1u << 31), {{2, 3}, {4, 2}, {8, 1}, {16, 0}, {31, -1}}, 5},
        {0xFFFFFFFFu, {{0, 3}, {1, 2}, {2, 1}, {3, 0}, {4, -1}, {31, -1}}, 32},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mask);
        const LightingLayers layers(c.mask);
        EXPECT_EQ(layers.lightingLayerMask, c.mask);
        EXPECT_EQ(layers.layerCount, c.count);
        // Counting the mapped layers catches a bit given to a layer outside the mask, which the
        // listed entries alone would miss. With five excluded layers the count stops at four.
        int mapped = 0;
        for (int layer = 0; layer < 32; ++layer)
            mapped += layers.layerToStencil[layer] != -1;
        EXPECT_EQ(mapped, std::min(c.count, 4));
        for (const auto& [layer, bit] : c.entries)
            EXPECT_EQ(layers.layerToStencil[layer], bit) << "layer " << layer;
    }
}

// Baseline for the sorter cases: the keys not set here stay zero. A lightmapIndex of -1 means none
// and, compared as unsigned, is the largest value, so it sorts after any real lightmap.
RenderObjectData SortObject()
{
    RenderObjectData ro = {};
    ro.queueIndex = 2000;
    ro.lightmapIndex = -1;
    return ro;
}

// Each case changes a single key of one of two equal objects, so the result can come from that key
// alone.
TEST(RenderPrePassObjectSorter, FirstDifferingKeyDecides)
{
    const struct
    {
        const char* name;
        void (*change)(RenderObjectData&);
    } firsts[] = {
        // Each change makes an object sort before an unchanged one.
        {"sorting layer -1", [](RenderObjectData& r) { r.globalLayeringData = 0xFFFF; }},
        {"sorting order -1", [](RenderObjectData& r) { r.globalLayeringData = 0xFFFF0000u; }},
        {"lower queue", [](RenderObjectData& r) { r.queueIndex = 1999; }},
        {"lightmap 0 before none (unsigned)", [](RenderObjectData& r) { r.lightmapIndex = 0; }},
        {"larger static batch", [](RenderObjectData& r) { r.staticBatchIndex = 4; }},
        {"nearer (larger distance)", [](RenderObjectData& r) { r.distance = 1.0f; }},
        {"higher priority (unsigned)", [](RenderObjectData& r) { r.distanceSortPriority = -1; }},
    };
    const RenderPrePassObjectSorter less;
    for (const auto& c : firsts)
    {
        SCOPED_TRACE(c.name);
        RenderObjectData a = SortObject(), b = SortObject();
        c.change(a);
        EXPECT_TRUE(less(a, b));
        // Asking the other way round as well shows that the order is strict, which std::sort
        // relies on.
        EXPECT_FALSE(less(b, a));
    }
    // Queue outranks distance; equal objects are not ordered.
    RenderObjectData nearHighQueue = SortObject(), far = SortObject();
    nearHighQueue.queueIndex = 2001;
    nearHighQueue.distance = 5.0f;
    // On distance alone the object at 5 would come before the one at 0, but its queue 2001 loses
    // to 2000 first.
    EXPECT_TRUE(less(far, nearHighQueue));
    EXPECT_FALSE(less(far, SortObject()));
}

// Gives the loop an object with bounds, a material and a layer but no geometry. Render does
// nothing, so the objects add no draws of their own to the device's record.
class NoDrawRenderer : public IntermediateRenderer
{
public:
    void Render(int, const ChannelAssigns&) override {}
    void OnAssetDeleted() override {}
};

// Sets up by hand what the pre-pass loop reads: a camera, a context, shadow culling data, a shader
// mapper and a list of visible objects. Tests then call the loop's stages directly and look at
// what m_Device recorded. SetUp changes global state, which TearDown puts back for the tests that
// follow.
class PrePassRecordingTest : public LightEffectsTest
{
protected:
    void SetUp() override
    {
        LightEffectsTest::SetUp();
        // Tests write to the global caps, for example disableSoftShadows and hasDeferredLighting,
        // so a full copy is kept for TearDown to restore.
        m_Caps = gGraphicsCaps;
        AllowEveryRenderTexture();
        m_BufferManager.Start();
        m_Mapper = &Make<ScriptMapper>(ClassID_ScriptMapper);
        SetManagerPtrInContext(kScriptMapper, m_Mapper);
        m_Camera = &NewCamera();
        GetRenderManager().SetCurrentCamera(m_Camera);
        // Decides the expected stencil values and receivers in the base pass test: objects wholly
        // beyond depth 10 count as out of shadow range.
        m_Shadows.shadowDistance = 10.0f;
        m_Shadows.viewDir = Vector3f(0, 0, 1);
        m_Context.m_Camera = m_Camera;
        m_Context.m_RenderLoop = &m_Camera->GetRenderLoop();
        m_Context.m_ShadowCullData = &m_Shadows;
        m_Context.m_CurCameraMatrix.SetIdentity();
        // Objects keep pointers into m_Nodes, so the array must not grow and move. A test that
        // adds more than 16 objects needs a larger reserve.
        m_Nodes.reserve(16);
    }
    // Order matters: no render texture may stay active while the loop's temporary buffers are
    // given up, and that has to happen before the buffer manager ends. The base class goes last
    // because the camera is still used here.
    void TearDown() override
    {
        for (NoDrawRenderer* renderer : m_Renderers)
            delete renderer;
        RenderTexture::SetActive(nullptr);
        CleanupAfterRenderLoop(m_Camera->GetRenderLoop());
        m_BufferManager.End();
        gGraphicsCaps = m_Caps;
        Lumaform::g_GlobalAllowShaderStencil = true;
        LightEffectsTest::TearDown();
    }

    Quarn::Material& NewMaterial(const std::string& text)
    {
        Shader& shader = Make<Shader>(ClassID_Shader);
        // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_TRUE(shader.SetScript(text));
        return *Quarn::Material::CreateMaterial(shader, 0);
    }
    void AddNamedShader(const char* name, const std::string& text)
    {
        Shader& shader = Make<Shader>(ClassID_Shader);
        ASSERT_TRUE(shader.SetScript(text));
        m_Mapper->AddShader(&shader, name);
    }
    // Made on first use and then shared, so objects that use it differ only in depth, layer, size
    // and lightmap.
    Quarn::Material& PrePassMaterial()
    {
        if (m_PrePass == nullptr)
            m_PrePass = &NewMaterial("Shader \"Test/PrePass\" { SubShader {"
                                     " Pass { Tags { \"LightMode\" = \"PrePassBase\" } }"
                                     " Pass { Tags { \"LightMode\" = \"PrePassFinal\" } } } }");
        return *m_PrePass;
    }

    // One object `depth` ahead of the camera, a unit box with the given half size.
    void AddObject(Quarn::Material& material, float depth, int layer, bool lightmapped = false, float halfSize = 0.5f)
    {
        NoDrawRenderer* renderer = new NoDrawRenderer();
        Matrix4x4f world;
        world.SetTranslate(Vector3f(0, 0, depth));
        renderer->Initialize(world, AABB(Vector3f(0, 0, 0), Vector3f(halfSize, halfSize, halfSize)), &material, layer,
                             false, true);
        if (lightmapped)
            renderer->SetLightmapIndexIntNoDirty(0);
        // The fixture owns the renderer from here on and deletes it in TearDown.
        m_Renderers.push_back(renderer);
        VisibleNode& node = m_Nodes.push_back();
        // The cast assigns only the TransformInfo part of the node. The node's own fields, such as
        // lodFade and renderer, have to be filled in one by one below.
        static_cast<TransformInfo&>(node) = renderer->GetTransformInfo();
        node.worldAABB = AABB(Vector3f(0, 0, depth), Vector3f(halfSize, halfSize, halfSize));
        node.invScale = 1.0f;
        node.lodFade = 0.0f;
        node.renderer = renderer;
        RenderObjectData& ro = m_Objects.push_back();
        ro = RenderObjectData();
        ro.material = &material;
        ro.shader = material.GetShader();
        ro.queueIndex = 2000;
        ro.subShaderIndex = -1;
        // Read back from the renderer, so the lightmap index must be set on it before this line.
        // Without a lightmap it has to come out as the "none" value for the sort order to hold.
        ro.lightmapIndex = int16_t(renderer->GetLightmapIndex());
        // Negated because the sorter puts larger distances first: depth 5 gives -5, which is
        // larger than the -6 of depth 6, so the nearer object leads.
        ro.distance = -depth;
        ro.distanceAlongView = depth;
        ro.visibleNode = &node;
    }
    // Call this after the last AddObject, since it sizes the render data from the object list and
    // sorts that list.
    void PrepareLoop(PrePassRenderLoop& loop)
    {
        loop.m_RenderData.resize_uninitialized(m_Objects.size());
        // The resize leaves the entries unset, so each index has to be written. An index names a
        // position in m_Objects, not a given object, so the one-to-one mapping still holds after
        // the sort below.
        for (size_t i = 0; i < m_Objects.size(); ++i)
            loop.m_RenderData[i].roIndex = int(i);
        std::sort(m_Objects.begin(), m_Objects.end(), RenderPrePassObjectSorter());
    }

    // The returned reference points into the array inside lights. Use it before adding another
    // light, because growth may move the elements.
    ActiveLight& AddActiveLight(ActiveLights& lights, Light& light, int lightmapping)
    {
        ActiveLight& active = lights.lights.push_back();
        active = ActiveLight();
        SetupActiveLightFromLight(active, light);
        active.lightmappingForRender = lightmapping;
        active.isVisibleInPrepass = true;
        // The middle half of the screen on both axes, from 0.25 to 0.75.
        active.screenRect = Rectf(0.25f, 0.25f, 0.5f, 0.5f);
        return active;
    }

    GraphicsCaps m_Caps;
    OwnedRenderBufferManager m_BufferManager;
    ScriptMapper* m_Mapper = nullptr;
    Camera* m_Camera = nullptr;
    ShadowCullData m_Shadows;
    RenderLoopContext m_Context;
    dynamic_array<VisibleNode> m_Nodes;
    RenderObjectDataContainer m_Objects;
    std::vector<NoDrawRenderer*> m_Renderers;
    Quarn::Material* m_PrePass = nullptr;
};

// Matches an enabled stencil state whose front and back faces use the same compare function. The
// stencil operations are left for each test to check.
MATCHER_P4(StencilCallIs, ref, readMask, writeMask, compare, "")
{
    return arg.stencilRef == ref && arg.state.stencilEnable && arg.state.readMask == readMask &&
           arg.state.writeMask == writeMask && arg.state.stencilFuncFront == compare &&
           arg.state.stencilFuncBack == compare;
}

// Runs only the base pass, then compares the references in draw order. They are built from bits:
// 0xC0 for a real-time object, plus 0x08 for the first excluded layer, gives 0xC8.
TEST_F(PrePassRecordingTest, TheBasePassTagsEachObjectsStencilClass)
{
    Quarn::Material& prePass = PrePassMaterial();
    Quarn::Material& forwardOnly = NewMaterial("Shader \"Test/Forward\" { SubShader {"
                                               " Pass { Tags { \"LightMode\" = \"ForwardBase\" } } } }");
    AddObject(prePass, 5.0f, 0);                      // real-time only: 0xC0
    AddObject(prePass, 6.0f, 0, true);                // lightmapped: 0x80
    AddObject(prePass, 30.0f, 0);                     // beyond the shadow distance: + 0x20
    AddObject(prePass, 7.0f, 5);                      // on the first excluded layer: + bit 3
    // Its centre lies beyond the shadow distance of 10, but its near side is at 10.5 - 1 = 9.5, so
    // it does not get 0x20 and stays 0xC0.
    AddObject(prePass, 10.5f, 0, false, 1.0f);        // its box reaches into the shadow distance
    AddObject(forwardOnly, 8.0f, 0, false, 2.0f);     // no pre-pass sub-shader: forward, and a receiver
    PrePassRenderLoop loop(m_Context, m_Objects);
    PrepareLoop(loop);
    Lumaform::g_GlobalAllowShaderStencil = false;
    m_Device.stencilCalls.clear();

    RenderObjectDataContainer forward;
    MinMaxAABB receivers;
    // An inside-out box: the first receiver added replaces both corners, so the starting values
    // leave no trace in the result.
    receivers.m_Min = Vector3f(1e30f, 1e30f, 1e30f);
    receivers.m_Max = -receivers.m_Min;
    RenderTexture* normals = loop.RenderBasePass(nullptr, LightingLayers(1u << 5), forward, receivers);
    ASSERT_NE(normals, nullptr);

    std::vector<int> refs;
    for (const RecordingGfxDevice::StencilCall& call : m_Device.stencilCalls)
    {
        // The call's own reference is passed in, so this line checks only masks and compare
        // function; the references are compared together below. Write mask 0xEF leaves out bit 4,
        // which the light volumes use for marking.
        EXPECT_THAT(call, StencilCallIs(call.stencilRef, 0xFF, 0xEF, kFuncAlways));
        EXPECT_EQ(call.state.stencilPassOpFront, kStencilOpReplace);
        EXPECT_EQ(call.state.stencilFailOpFront, kStencilOpKeep);
        EXPECT_EQ(call.state.stencilZFailOpBack, kStencilOpKeep);
        refs.push_back(call.stencilRef);
    }
    // The lightmapped object first (lightmap 0 before none), then nearest first.
    EXPECT_THAT(refs, ::testing::ElementsAre(0x80, 0xC0, 0xC8, 0xC0, 0xE0));
    // An object without pre-pass passes writes no stencil reference and is handed back for forward
    // rendering, which is why six objects give five references.
    ASSERT_EQ(forward.size(), 1u);
    EXPECT_EQ(forward[0].material, &forwardOnly);
    // Receivers within range, the forward one included; the far object is not one.
    EXPECT_FLOAT_EQ(receivers.m_Min.z, 4.5f);
    // The far side of the object at 10.5 with half size 1. Had the object at depth 30 counted,
    // this would be 30.5.
    EXPECT_FLOAT_EQ(receivers.m_Max.z, 11.5f);
    // Only the forward object has a half size of 2, so this value shows that it was included.
    EXPECT_FLOAT_EQ(receivers.m_Max.x, 2.0f);
}

// Lights the same buffer with several lights and reads the stencil states in the order they were
// set. The first run has volume meshes, the second has none.
TEST_F(PrePassRecordingTest, LightPassesTestTheirClassesAndSkipExcludedLayers)
{
    // Volumes without vertices: nothing is drawn, but the states around them are set.
    Mesh& volume = Make<Mesh>(ClassID_Mesh);
    SetPrePassLightVolumeMeshes(&volume, &volume, &volume);
    AddNamedShader("Hidden/Internal-PrePassLighting",
                   "Shader \"Hidden/Internal-PrePassLighting\" { SubShader { Pass { Blend DstColor Zero } } }");
    RenderTexture* normals = GetRenderBufferManager().GetTempBuffer(16, 16, 0, kRTFormatARGB32);
    ASSERT_NE(normals, nullptr);
    // Handing the buffer to the render loop leaves its release to the cleanup in TearDown; the
    // buffers that RenderLighting returns are treated the same way.
    AddRenderLoopTempBuffer(&m_Camera->GetRenderLoop(), normals);

    Light& lamp = NewLight(kLightPoint, Vector3f(0, 0, 5));
    // This lamp leaves out layer 5 only. The layer set used below also holds layer 7, which gets
    // bit 2, and that bit must not appear in this lamp's read masks.
    lamp.SetCullingMask(~(1u << 5));
    Light& automatic = NewLight(kLightPoint, Vector3f(0, 0, 5));
    Light& sun = NewLight(kLightDirectional, Vector3f(0, 0, 0));
    ActiveLights lights;
    lights.hasMainLight = true;
    // Added first, yet its passes are expected last, because the main light is drawn after the
    // others.
    AddActiveLight(lights, sun, 2);
    AddActiveLight(lights, lamp, 0);
    AddActiveLight(lights, automatic, 1).intersectsNear = true;
    // Not visible in the pre-pass, so it must add no stencil call. The six expected are two for
    // the lamp, one for the automatic light, two for the sun and the closing reset.
    ActiveLight& hidden = AddActiveLight(lights, automatic, 0);
    hidden.isVisibleInPrepass = false;

    PrePassRenderLoop loop(m_Context, m_Objects);
    // As during the pre-pass: the lighting shader's own stencil state stays off.
    Lumaform::g_GlobalAllowShaderStencil = false;
    m_Device.stencilCalls.clear();
    m_Device.ClearCalls();
    MinMaxAABB receivers;
    RenderTexture* shadow = nullptr;
    RenderTexture* buffer = loop.RenderLighting(lights, nullptr, TextureID(), normals, Vector4f(1, 2, 3, 4),
                                                LightingLayers((1u << 5) | (1u << 7)), receivers, shadow);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(shadow, nullptr);
    AddRenderLoopTempBuffer(&m_Camera->GetRenderLoop(), buffer);

    // A reference to the device's own list, so after the list is cleared further down it shows the
    // calls of the second run.
    const auto& calls = m_Device.stencilCalls;
    ASSERT_EQ(calls.size(), 6u);
    // The point light in real-time mode marks its volume in bit 4, then lights where the bit is set;
    // layer 5 (bit 3) is in the read mask, not the reference, so its pixels fail.
    EXPECT_THAT(calls[0], StencilCallIs(0xC8, 0xFF, 0x10, kFuncNotEqual));
    // Each volume face hidden by the scene flips bit 4. A surface inside the volume hides only the
    // back face, so the bit ends up set; a surface in front hides both, and the second flip clears
    // it again.
    EXPECT_EQ(calls[0].state.stencilZFailOpFront, kStencilOpInvert);
    EXPECT_EQ(calls[0].state.stencilPassOpBack, kStencilOpKeep);
    EXPECT_THAT(calls[1], StencilCallIs(0x90, 0x98, 0x10, kFuncEqual));
    // Zero with write mask 0x10 clears only the mark, both where the light is drawn and where
    // depth fails, so the next volume starts with the bit unset and the object classes stay
    // intact.
    EXPECT_EQ(calls[1].state.stencilPassOpFront, kStencilOpZero);
    EXPECT_EQ(calls[1].state.stencilZFailOpBack, kStencilOpZero);
    // The automatic light in single lightmaps mode: real-time-only objects.
    EXPECT_THAT(calls[2], StencilCallIs(0xC0, 0xC0, 0xFF, kFuncEqual));
    // The main light, lightmapping 2: real-time-only, then the rest within the shadow distance.
    EXPECT_THAT(calls[3], StencilCallIs(0xC0, 0xC0, 0xFF, kFuncEqual));
    // Read mask 0xE0 takes in the real-time-only bit 0x40 and the distance bit 0x20: 0x80 passes,
    // while 0xC0 was lit by the pass before and 0xA0 is too far away.
    EXPECT_THAT(calls[4], StencilCallIs(0x80, 0xE0, 0xFF, kFuncEqual));
    EXPECT_EQ(calls[4].state.stencilPassOpFront, kStencilOpKeep);
    EXPECT_FALSE(calls[5].state.stencilEnable) << "left with the no-stencil state";
    EXPECT_EQ(std::count(m_Device.Calls().begin(), m_Device.Calls().end(), "ImmediateEnd 4"), 2)
        << "the directional light's two passes are screen rectangles";

    // Without its volume mesh the point light is a screen rectangle: no volume to mark.
    SetPrePassLightVolumeMeshes(nullptr, nullptr, nullptr);
    ActiveLights lampOnly;
    AddActiveLight(lampOnly, lamp, 0);
    m_Device.stencilCalls.clear();
    m_Device.ClearCalls();
    AddRenderLoopTempBuffer(&m_Camera->GetRenderLoop(),
                            loop.RenderLighting(lampOnly, nullptr, TextureID(), normals, Vector4f(1, 2, 3, 4),
                                                LightingLayers((1u << 5) | (1u << 7)), receivers, shadow));
    // One lighting pass and the closing reset; the marking pass is gone.
    ASSERT_EQ(calls.size(), 2u);
    // Bit 4 is in neither value since nothing marked it. An object on layer 5 has 0xC8, and 0xC8 &
    // 0x88 = 0x88 fails; one on layer 7 has 0xC4, and 0xC4 & 0x88 = 0x80 passes.
    EXPECT_THAT(calls[0], StencilCallIs(0x80, 0x88, 0xFF, kFuncEqual));
    EXPECT_EQ(std::count(m_Device.Calls().begin(), m_Device.Calls().end(), "ImmediateEnd 4"), 1);
}

// Draws one point light per graphics API and reads from the mesh's vertex buffer which channels
// the draw asked for.
TEST_F(PrePassRecordingTest, LightVolumesTakeTheNormalStreamOnlyOnMetal)
{
    Mesh& volume = Make<Mesh>(ClassID_Mesh);
    // A real triangle this time: an empty volume draws nothing, and there would be no source map
    // to check.
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    volume.SetVertices(positions, 3);
    const uint32_t indices[3] = {0, 1, 2};
    ASSERT_TRUE(volume.SetIndices(indices, 3, 0, kPrimitiveTriangles));
    SetPrePassLightVolumeMeshes(&volume, &volume, &volume);
    AddNamedShader("Hidden/Internal-PrePassLighting",
                   "Shader \"Hidden/Internal-PrePassLighting\" { SubShader { Pass { Blend DstColor Zero } } }");
    RenderTexture* normals = GetRenderBufferManager().GetTempBuffer(16, 16, 0, kRTFormatARGB32);
    ASSERT_NE(normals, nullptr);
    AddRenderLoopTempBuffer(&m_Camera->GetRenderLoop(), normals);
    Light& lamp = NewLight(kLightPoint, Vector3f(0, 0, 5));
    PrePassRenderLoop loop(m_Context, m_Objects);

    const struct
    {
        GfxDeviceRenderer renderer;
        uint32_t sourceMap;
    } cases[] = {
        {kGfxRendererOpenGLES30, 1u << kShaderChannelVertex},
        {kGfxRendererMetal, (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(int(c.renderer));
        m_Device.SetRenderer(c.renderer);
        ActiveLights lights;
        AddActiveLight(lights, lamp, 0);
        MinMaxAABB receivers;
        RenderTexture* shadow = nullptr;
        AddRenderLoopTempBuffer(&m_Camera->GetRenderLoop(),
                                loop.RenderLighting(lights, nullptr, TextureID(), normals, Vector4f(1, 2, 3, 4),
                                                    LightingLayers(0), receivers, shadow));
        // Fetched with the expected channels. The cast holds because the recording device is the
        // one in use and creates the buffers.
        RecordingVBO* vbo = static_cast<RecordingVBO*>(volume.GetSharedVBO(c.sourceMap));
        ASSERT_NE(vbo, nullptr);
        EXPECT_EQ(vbo->lastDrawSourceMap, c.sourceMap);
    }
}

// Covers the two ways to end up with an unlit buffer. In both, RenderLighting must still return a
// texture, because the caller goes on to use it.
TEST_F(PrePassRecordingTest, WithoutLightsOrLightingShaderTheBufferStaysAsCleared)
{
    RenderTexture* normals = GetRenderBufferManager().GetTempBuffer(16, 16, 0, kRTFormatARGB32);
    ASSERT_NE(normals, nullptr);
    AddRenderLoopTempBuffer(&m_Camera->GetRenderLoop(), normals);
    PrePassRenderLoop loop(m_Context, m_Objects);
    MinMaxAABB receivers;
    RenderTexture* shadow = nullptr;

    ActiveLights none;
    RenderTexture* small = loop.RenderLighting(none, nullptr, TextureID(), normals, Vector4f(), LightingLayers(0),
                                               receivers, shadow);
    ASSERT_NE(small, nullptr);
    // Same size as the normals texture passed in, even with no light to draw.
    EXPECT_EQ(small->GetDataWidth(), 16);
    EXPECT_EQ(small->GetDataHeight(), 16);
    AddRenderLoopTempBuffer(&m_Camera->GetRenderLoop(), small);

    // A light but no lighting shader: the buffer is made and cleared, nothing is drawn into it.
    ActiveLights lights;
    AddActiveLight(lights, NewLight(kLightPoint, Vector3f(0, 0, 5)), 0);
    // Drops what the first run recorded, so the single clear counted below belongs to the second.
    m_Device.ClearCalls();
    RenderTexture* buffer = loop.RenderLighting(lights, nullptr, TextureID(), normals, Vector4f(), LightingLayers(0),
                                                receivers, shadow);
    ASSERT_NE(buffer, nullptr);
    AddRenderLoopTempBuffer(&m_Camera->GetRenderLoop(), buffer);
    EXPECT_EQ(std::count(m_Device.Calls().begin(), m_Device.Calls().end(), "Clear 1"), 1);
    EXPECT_EQ(std::count(m_Device.Calls().begin(), m_Device.Calls().end(), "ImmediateEnd 4"), 0);
}
} // namespace

namespace
{
// Notes whether the soft-shadow keyword is set when a light's shadow map is about to be rendered.
class SoftShadowKeywordDevice : public RecordingGfxDevice
{
public:
    void IgnoreNextUnresolveOnCurrentRenderTarget() override
    {
        // Read during the call because keywords are global and may have changed by the time
        // RenderLighting returns.
        soft.push_back(g_ShaderKeywords.IsEnabled(keywords::Create("SHADOWS_SOFT")));
    }
    std::vector<bool> soft;
};

// Each row renders one spot light's shadow map on a device that samples the keyword at that
// moment. Rows vary the build setting, the device capability and the light's own shadow type.
TEST_F(PrePassRecordingTest, ASoftShadowedLightAsksForSoftShadowsOnlyWhenTheBuildHasThem)
{
    AddNamedShader("Hidden/Internal-PrePassLighting",
                   "Shader \"Hidden/Internal-PrePassLighting\" { SubShader { Pass { Blend DstColor Zero } } }");
    RenderTexture* normals = GetRenderBufferManager().GetTempBuffer(16, 16, 0, kRTFormatARGB32);
    ASSERT_NE(normals, nullptr);
    AddRenderLoopTempBuffer(&m_Camera->GetRenderLoop(), normals);
    QualitySettings& quality = Make<QualitySettings>(ClassID_QualitySettings);
    quality.Reset();
    SetManagerPtrInContext(kQualitySettings, &quality);
    const_cast<QualitySettings::QualitySetting&>(quality.GetCurrent()).shadows = 2;
    BuildSettings& build = Make<BuildSettings>(ClassID_BuildSettings);
    build.Reset();
    SetManagerPtrInContext(kBuildSettings, &build);

    Light& lamp = NewLight(kLightSpot, Vector3f(0, 0, 5));
    lamp.SetShadows(kShadowSoft);
    // The active light only points to this, so it has to outlive each RenderLighting call in the
    // loop.
    ShadowedLight shadowed = {};
    ActiveLights lights;
    AddActiveLight(lights, lamp, 0).shadowedLight = &shadowed;
    // A filled box with the lamp's position at its centre, where the other lighting tests pass a
    // default one.
    MinMaxAABB receivers(Vector3f(-1, -1, 4), Vector3f(1, 1, 6));

    // Soft shadows are the build's to give: the device (OpenGL ES 2.0 has none) and the quality
    // level decide only the blur of screen shadows.
    const struct
    {
        const char* what;
        bool softShadows, softUnsupported, lightSoft;
        bool keyword;
    } rows[] = {
        {"a build with soft shadows", true, false, true, true},
        {"a device without soft shadows", true, true, true, true},
        {"a build without soft shadows", false, false, true, false},
        {"a hard-shadowed light", true, false, false, false},
    };
    SoftShadowKeywordDevice device;
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        // All three inputs are written for each row, so nothing carries over from the row before.
        build.hasSoftShadows = row.softShadows;
        gGraphicsCaps.disableSoftShadows = row.softUnsupported;
        lamp.SetShadows(row.lightSoft ? kShadowSoft : kShadowHard);
        device.soft.clear();
        PrePassRenderLoop loop(m_Context, m_Objects);
        RenderTexture* shadow = nullptr;
        // The sampling device is in place only for the lighting call. It is a local object, so
        // m_Device must be back before the test ends and the fixture tears down.
        SetGfxDevice(&device);
        RenderTexture* buffer = loop.RenderLighting(lights, nullptr, TextureID(), normals, Vector4f(1, 2, 3, 4),
                                                    LightingLayers(0), receivers, shadow);
        SetGfxDevice(&m_Device);
        AddRenderLoopTempBuffer(&m_Camera->GetRenderLoop(), buffer);
        // Exactly one entry is expected, so this also fails if no shadow map, or more than one,
        // was rendered.
        EXPECT_THAT(device.soft, ::testing::ElementsAre(row.keyword));
    }
    // The context holds plain pointers to these managers, so they are taken out before the objects
    // go away.
    SetManagerPtrInContext(kBuildSettings, nullptr);
    SetManagerPtrInContext(kQualitySettings, nullptr);
}

// The camera asks for the pre-pass in each case; CalculateRenderingPath falls back to forward as
// soon as one requirement is missing.
TEST_F(PrePassRecordingTest, OnlyAPerspectiveCameraOnADeviceWithThePrePassTakesIt)
{
    m_Camera->SetRenderingPath(kRenderPathPrePass);
    const struct
    {
        const char* what;
        bool deferred, renderTextures, orthographic;
        int path;
    } cases[] = {
        {"all there", true, true, false, kRenderPathPrePass},
        {"no pre-pass capability (OpenGL ES 2.0)", false, true, false, kRenderPathForward},
        {"no render textures", true, false, false, kRenderPathForward},
        {"orthographic", true, true, true, kRenderPathForward},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        gGraphicsCaps.hasDeferredLighting = c.deferred;
        gGraphicsCaps.hasRenderToTexture = c.renderTextures;
        m_Camera->SetOrthographic(c.orthographic);
        EXPECT_EQ(m_Camera->CalculateRenderingPath(), c.path);
    }
}

// Goes through the camera's full Cull and Render instead of calling one stage, as the clear takes
// place between stages.
TEST_F(PrePassRecordingTest, TheStencilIsClearedAfterLightingOnlyWhenTheCameraAsks)
{
    gGraphicsCaps.hasDeferredLighting = true;
    m_Camera->SetRenderingPath(kRenderPathPrePass);
    AddNamedShader("Hidden/Internal-PrePassLighting",
                   "Shader \"Hidden/Internal-PrePassLighting\" { SubShader { Pass { Blend DstColor Zero } } }");
    // Goes into the scene's list rather than m_Renderers, so TearDown does not delete it.
    NoDrawRenderer* renderer = new NoDrawRenderer();
    Matrix4x4f world;
    world.SetTranslate(Vector3f(0, 0, 5));
    renderer->Initialize(world, AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), &PrePassMaterial(), 0, false,
                         true);
    Quarn::GetScene().GetIntermediateRenderers().Add(renderer, 0);
    EXPECT_FALSE(m_Camera->GetClearStencilAfterLightingPass()) << "off by default";
    // The same scene is rendered with the flag off and then on, so the extra clear can only come
    // from the flag.
    for (bool clear : {false, true})
    {
        SCOPED_TRACE(clear);
        m_Camera->SetClearStencilAfterLightingPass(clear);
        m_Device.ClearCalls();
        CullResults results;
        m_Camera->Cull(results);
        m_Camera->Render(results, kCameraRenderActivateTarget);
        const std::vector<std::string>& calls = m_Device.Calls();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "Clear 4"), clear ? 1 : 0);
    }
    // The scene outlasts this test, so its list is emptied here or later tests would also cull
    // this renderer.
    Quarn::GetScene().GetIntermediateRenderers().Clear(0);
}
} // namespace
