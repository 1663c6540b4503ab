// The vertex-lit path on the recording device: the passes each object draws by its lightmap entry,
// the device's vertex-light limit, set-up repeated for multi-pass objects, and the material key of
// its sort. Also the render objects collected from one-frame renderers' listed sort inputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/RenderLoops/ForwardVertexRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/Camera/LightTestSupport.h"

namespace
{
// Logs "<name>@<set-ups so far>" when drawn; a set-up is one DisableLights on the device.
class SetupCountingRenderer : public IntermediateRenderer
{
public:
    // The log and the device are borrowed, not owned, and are touched first when Render runs.
    // CollectedPasses can therefore pass null for both, as it collects passes without drawing.
    SetupCountingRenderer(std::string name, std::vector<std::string>* log, const RecordingGfxDevice* device,
                          int staticBatchIndex)
        : m_Name(std::move(name)), m_Log(log), m_Device(device), m_StaticBatchIndex(staticBatchIndex)
    {
    }
    void Render(int, const ChannelAssigns&) override
    {
        // The count covers every set-up recorded since the calls were last cleared, not the
        // set-ups of this object. Two objects that both log "@1" shared one set-up, while "A@1"
        // followed by "B@2" means that B caused a new one.
        const auto& calls = m_Device->Calls();
        m_Log->push_back(m_Name + "@" + std::to_string(std::count(calls.begin(), calls.end(), "DisableLights")));
    }
    int GetStaticBatchIndex() const override { return m_StaticBatchIndex; }
    void OnAssetDeleted() override {}
    // Writes the inherited hash directly, so a test can make two objects differ in their custom
    // properties without building a property block.
    void SetCustomPropertiesHash(uint32_t hash) { m_CustomPropertiesHash = hash; }

private:
    std::string m_Name;
    std::vector<std::string>* m_Log;
    const RecordingGfxDevice* m_Device;
    // In these tests 0 stands for an object outside any static batch and a value above 0 for a
    // batched one.
    int m_StaticBatchIndex;
};

// Writes one pass per mode in list order, so a mode's position in the list is the pass index the
// loop reports. {"Vertex", "VertexLM", "ForwardBase", "Always"} makes Vertex pass 0 and Always
// pass 3.
std::string PassTags(std::initializer_list<const char*> modes)
{
    std::string text;
    for (const char* mode : modes)
        text += std::string(" Pass { Tags { \"LightMode\" = \"") + mode + "\" } }";
    return text;
}

// Logs its name when the camera draws it.
struct LoggingRenderable : Renderable
{
    // The log is borrowed and shared with the objects' renderers, so one list shows how
    // renderables and objects interleave.
    LoggingRenderable(std::string name, std::vector<std::string>* log) : name(std::move(name)), log(log) {}
    void RenderRenderable(const CullResults&) override { log->push_back(name); }
    std::string name;
    std::vector<std::string>* log;
};

// Fixture that renders through real cameras and the scene's global lists. Capabilities, lightmap
// settings and scene renderers are process-wide state, so whatever a test changes there has to be
// undone in TearDown or it would reach the next test.
class VertexLitTest : public LightEffectsTest
{
protected:
    void SetUp() override
    {
        LightEffectsTest::SetUp();
        // Copied after the base set-up, so the saved values are the ones the base left. Tests
        // overwrite gGraphicsCaps freely and get these back in TearDown, or earlier by assigning
        // m_Caps themselves.
        m_Caps = gGraphicsCaps;
        m_Lightmaps = &Make<LightmapSettings>(ClassID_LightmapSettings);
        m_Lightmaps->Reset();
        SetManagerPtrInContext(kLightmapSettings, m_Lightmaps);
    }
    void TearDown() override
    {
        // Takes the test's objects out of the scene first, while the base fixture is still set up;
        // left in the list they would be drawn by later tests.
        Quarn::GetScene().GetIntermediateRenderers().Clear(0);
        SetManagerPtrInContext(kLightmapSettings, nullptr);
        gGraphicsCaps = m_Caps;
        LightEffectsTest::TearDown();
    }

    static Quarn::Material& NewMaterial(const std::string& subShaders)
    {
        // Each call makes its own shader and material, so two materials from here differ in
        // identity even when their text is equal. The material-order test depends on that.
        Shader& shader = Make<Shader>(ClassID_Shader);
        shader.Reset();
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot
        // be used in a function that returns a reference.
        EXPECT_TRUE(shader.SetScript("Shader \"Test/VertexLit\" {" + subShaders + " }"));
        return *Quarn::Material::CreateMaterial(shader, 0);
    }
    // Entry 0 has a first texture, entry 1 only a second one.
    void SetTwoLightmaps()
    {
        Texture2D& texture = Make<Texture2D>(ClassID_Texture2D);
        texture.Reset();
        LightmapData withFirst, withoutFirst;
        withFirst.m_Lightmap = &texture;
        withoutFirst.m_IndirectLightmap = &texture;
        m_Lightmaps->GetLightmapsInternal() = {withFirst, withoutFirst};
        m_Lightmaps->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
    // A unit box at the position, drawn through the scene's intermediate renderers.
    SetupCountingRenderer& AddObject(const char* name, Quarn::Material& material, const Vector3f& position,
                                     int staticBatchIndex = 0)
    {
        // The raw pointer goes into the scene's list below and no test deletes it. The returned
        // reference should not be used once that list has been cleared.
        SetupCountingRenderer* renderer = new SetupCountingRenderer(name, &m_Log, &m_Device, staticBatchIndex);
        Matrix4x4f world;
        world.SetTranslate(position);
        renderer->Initialize(world, AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), &material, 0, false, false);
        Quarn::GetScene().GetIntermediateRenderers().Add(renderer, 0);
        return *renderer;
    }
    static Camera& NewVertexLitCamera()
    {
        Camera& camera = NewCamera();
        camera.SetRenderingPath(kRenderPathVertex);
        return camera;
    }
    static void CullAndRender(Camera& camera)
    {
        // Fresh results for each frame, so moved, enabled or removed objects and lights of an
        // earlier call cannot linger in the next one.
        CullResults results;
        camera.Cull(results);
        camera.Render(results, kCameraRenderActivateTarget);
    }

    GraphicsCaps m_Caps;
    LightmapSettings* m_Lightmaps = nullptr;
    std::vector<std::string> m_Log;
};

// The pass entries Collect makes for one object: pass index plus the first and multi-pass bits.
std::vector<uint32_t> CollectedPasses(Quarn::Material& material, int lightmapIndex, int subShaderIndex, bool useRGBM,
                                      size_t* lightDataSize = nullptr)
{
    // Null log and device are enough here: the renderer supplies properties to Collect and its
    // Render is not called.
    SetupCountingRenderer renderer("", nullptr, nullptr, 0);
    renderer.SetLightmapIndexIntNoDirty(lightmapIndex);
    // The node and the renderer live on this stack frame and are linked by raw pointers, so both
    // must stay declared before the loop that reads them.
    VisibleNode node = {};
    node.renderer = &renderer;
    node.invScale = 1.0f;
    RenderObjectData ro = {};
    ro.material = &material;
    ro.shader = material.GetShader();
    ro.queueIndex = 2000;
    // -1 leaves the choice of sub-shader to the loop, while 0 or more names one. The cast narrows
    // to 16 bits, which holds both the table's indices and the 255 used for no lightmap.
    ro.subShaderIndex = int16_t(subShaderIndex);
    ro.lightmapIndex = int16_t(lightmapIndex);
    ro.visibleNode = &node;
    RenderObjectDataContainer objects;
    objects.push_back(ro);
    RenderLoopContext context;
    ForwardVertexRenderLoop loop(context, objects);
    // Stops after collecting, without sorting or drawing, so the entries are read back in the
    // order in which Collect made them.
    loop.Collect(useRGBM, 0, nullptr);
    std::vector<uint32_t> passes;
    for (const RPDataVLit& entry : loop.m_RenderPasses)
        passes.push_back(entry.data);
    // The size is in bytes and covers the light records of the single object.
    if (lightDataSize != nullptr)
        *lightDataSize = loop.m_LightData.size();
    return passes;
}

TEST_F(VertexLitTest, ThePassesFollowTheLightmapEntry)
{
    SetTwoLightmaps();
    // An entry is the pass index combined with these bits: F marks the object's first drawn pass,
    // M is set on all its entries when it draws more than one. Without a lightmap, material "all"
    // gives 0 | F | M and 3 | M; with RGBM just Always is left, so its entry is 3 | F with no M.
    const uint32_t F = kVLitFirstPassFlag, M = kVLitMultiPassFlag;
    Quarn::Material& all = NewMaterial(" SubShader {" + PassTags({"Vertex", "VertexLM", "ForwardBase", "Always"}) + " }");
    Quarn::Material& onlyLM = NewMaterial(" SubShader {" + PassTags({"VertexLM"}) + " }");
    Quarn::Material& forwardOnly = NewMaterial(" SubShader {" + PassTags({"ForwardBase", "ForwardAdd"}) + " }");
    // Sub-shader 0 serves the forward path; the vertex-lit path finds sub-shader 1.
    Quarn::Material& split = NewMaterial(" SubShader {" + PassTags({"ForwardBase", "Always"}) + " } SubShader {" +
                                         PassTags({"Vertex"}) + " }");
    // Lightmap index 255 means none, and sub-shader index -1 means search. In the last row
    // sub-shader 0 of "split" is forced: its ForwardBase pass 0 is skipped and its Always pass 1
    // is drawn, giving 1 | F, whereas the search finds the Vertex pass of sub-shader 1 and gives 0
    // | F.
    const struct
    {
        const char* what;
        Quarn::Material* material;
        int lightmapIndex;
        int subShaderIndex;
        bool rgbm;
        std::vector<uint32_t> passes;
    } cases[] = {
        {"no lightmap (255)", &all, 255, -1, false, {0 | F | M, 3 | M}},
        {"an entry with a first texture", &all, 0, -1, false, {1 | F | M, 3 | M}},
        {"an entry without a first texture counts as none", &all, 1, -1, false, {0 | F | M, 3 | M}},
        {"an index past the entries", &all, 2, -1, false, {0 | F | M, 3 | M}},
        {"RGBM leaves the plain lightmap pass out", &all, 0, -1, true, {3 | F}},
        {"no vertex-lit sub-shader without a lightmap", &onlyLM, 255, -1, false, {}},
        {"its lightmapped sub-shader with one", &onlyLM, 0, -1, false, {0 | F}},
        {"forward passes never draw", &forwardOnly, 255, -1, false, {}},
        {"the vertex-lit sub-shader of several", &split, 255, -1, false, {0 | F}},
        {"an explicit sub-shader index", &split, 255, 0, false, {1 | F}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CollectedPasses(*c.material, c.lightmapIndex, c.subShaderIndex, c.rgbm), c.passes);
    }

    // A skipped object gets no light record; a drawn one gets an empty one.
    size_t size = 99;
    // The size starts at 99, so reading 0 afterwards proves that the value was written and that no
    // record was made.
    CollectedPasses(forwardOnly, 255, -1, false, &size);
    EXPECT_EQ(size, 0u);
    CollectedPasses(all, 255, -1, false, &size);
    EXPECT_EQ(size, sizeof(VertexLightsBlock));
}

TEST_F(VertexLitTest, AtMostTheDevicesVertexLightsAreSetAndTheRestSwitchedOff)
{
    Quarn::Material& material = NewMaterial(" SubShader {" + PassTags({"Vertex"}) + " }");
    AddObject("A", material, Vector3f(0, 0, 5));
    // Five point lights, nearest first once sorted; made out of order.
    std::vector<Light*> lights;
    // The heights double as the lights' identities in the expected lists. The object is at height
    // 0, so a light's height is also its distance, and creation order differs from sorted order on
    // purpose.
    for (float y : {3.0f, 1.0f, 5.0f, 2.0f, 4.0f})
    {
        Light& light = NewLight(kLightPoint, Vector3f(0, y, 5));
        light.SetRange(20.0f);
        lights.push_back(&light);
    }
    Camera& camera = NewVertexLitCamera();
    // Lights are enabled in creation order, not by distance. With one enabled it is the first
    // made, at height 3, hence {3}. With 2 device lights and all five enabled, the nearest two at
    // heights 1 and 2 win.
    const struct
    {
        int deviceLights, enabledLights;
        std::vector<float> setYs;
    } cases[] = {
        {2, 5, {1, 2}},
        {4, 5, {1, 2, 3, 4}},
        {8, 5, {1, 2, 3, 4, 5}},
        {4, 1, {3}},
        {4, 0, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.deviceLights << " device lights, " << c.enabledLights << " lights");
        gGraphicsCaps.maxVertexLights = c.deviceLights;
        for (size_t i = 0; i < lights.size(); ++i)
            lights[i]->SetEnabled(int(i) < c.enabledLights);
        m_Device.setLights.clear();
        // -1 is a value no row expects, so a frame that forgot to switch off the remaining slots
        // fails, even in the row without lights, where switching off has to start at slot 0.
        m_Device.disabledLightsFrom = -1;
        CullAndRender(camera);
        std::vector<float> ys;
        for (size_t i = 0; i < m_Device.setLights.size(); ++i)
        {
            EXPECT_EQ(m_Device.setLights[i].first, int(i)) << "slots fill from 0";
            ys.push_back(m_Device.setLights[i].second.position.y);
        }
        EXPECT_EQ(ys, c.setYs);
        // Switching off starts right behind the last light set: 2 lights fill slots 0 and 1, so
        // slots from 2 on go dark.
        EXPECT_EQ(m_Device.disabledLightsFrom, int(c.setYs.size()));
    }
}

TEST_F(VertexLitTest, VertexLightRecordsAreAlignedAndClampedToTheDevice)
{
    ActiveLights active;
    // Indices 0, 1 and 2 get x = 3, 1 and 2. Seen from the zeroed node at the origin, the nearest
    // two are therefore indices 1 and 2, in that order.
    for (float x : {3.0f, 1.0f, 2.0f})
    {
        ActiveLight& light = active.lights.push_back();
        SetupActiveLightFromLight(light, NewLight(kLightPoint, Vector3f(x, 0, 0)));
        // Filled in by hand, as this test runs no culling.
        light.visibilityFade = 1.0f;
    }
    const uint32_t indices[] = {0, 1, 2};
    VisibleNode node = {};
    gGraphicsCaps.maxVertexLights = 2;

    // Behind an odd number of bytes the record starts at the next pointer boundary and holds the
    // device's count of lights, nearest first.
    dynamic_array<uint8_t> data;
    // Three bytes already in the buffer force padding: with 8-byte pointers the record has to
    // start at offset 8 rather than 3.
    data.resize_initialized(3, 0);
    const size_t offset = LightManager::FindVertexLightsForObject(data, indices, 3, &active, node);
    // An ASSERT, because the cast below reads pointers at this offset and must not run on a
    // misaligned one.
    ASSERT_EQ(offset % alignof(const ActiveLight*), 0u);
    ASSERT_GE(offset, 3u);
    // The record is viewed in place inside the buffer. Growing the buffer could move its storage,
    // so the reference is good just as long as nothing is appended.
    const VertexLightsBlock& record = *reinterpret_cast<const VertexLightsBlock*>(data.data() + offset);
    ASSERT_EQ(record.lightCount, 2);
    // The record is the last thing in the buffer, so its size has to account for the header and
    // both light pointers with no bytes left over.
    EXPECT_EQ(data.size(), offset + record.GetRecordSize());
    EXPECT_EQ(record.GetLights()[0], &active.lights[1]);
    EXPECT_EQ(record.GetLights()[1], &active.lights[2]);

    // Given a longer list, the upload still sets only the device's count.
    const ActiveLight* three[] = {&active.lights[1], &active.lights[2], &active.lights[0]};
    // Three lights are offered while the limit is still 2. The one at x = 3 is last in the list
    // and is the one dropped.
    LightManager::SetupVertexLights(3, three);
    ASSERT_EQ(m_Device.setLights.size(), 2u);
    EXPECT_EQ(m_Device.setLights[1].second.position.x, 2.0f);
    EXPECT_EQ(m_Device.disabledLightsFrom, 2);
}

TEST_F(VertexLitTest, MultiPassObjectsRepeatTheirSetUpUnlessStaticBatched)
{
    // The number after "@" is the running count of set-ups. With two unbatched passes every draw
    // adds one, giving 1 to 4. With static batching A and B share a set-up within each pass, so
    // the count moves just when the pass changes, giving 1, 1, 2, 2.
    const struct
    {
        const char* what;
        std::vector<const char*> passes;
        int staticBatchIndex;
        int renderingPath;
        std::vector<std::string> draws;
    } cases[] = {
        // Equal states share one set-up.
        {"one pass", {"Vertex"}, 0, kRenderPathVertex, {"A@1", "B@1"}},
        // First passes before second ones; every entry sets itself up again.
        {"two passes", {"Vertex", "Always"}, 0, kRenderPathVertex, {"A@1", "B@2", "A@3", "B@4"}},
        {"two passes, static-batched", {"Vertex", "Always"}, 1, kRenderPathVertex, {"A@1", "B@1", "A@2", "B@2"}},
        // The forward path's loop only flushes between them: the driver chose the vertex-lit loop.
        {"two passes, forward path", {"Vertex", "Always"}, 0, kRenderPathForward, {"A@1", "B@1", "A@2", "B@2"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string passes;
        for (const char* pass : c.passes)
            passes += PassTags({pass});
        // A new material per row, because the passes under test are part of its shader.
        Quarn::Material& material = NewMaterial(" SubShader {" + passes + " }");
        // A is nearer: of equal keys the near object draws first.
        AddObject("A", material, Vector3f(0, 0, 4), c.staticBatchIndex);
        AddObject("B", material, Vector3f(0, 0, 6), c.staticBatchIndex);
        Camera& camera = NewCamera();
        camera.SetRenderingPath(c.renderingPath);
        // Clearing here restarts the set-up count, so the first draw of each row is "@1" whatever
        // the rows before it recorded.
        m_Device.ClearCalls();
        m_Log.clear();
        CullAndRender(camera);
        EXPECT_EQ(m_Log, c.draws);
        // The row's camera and objects are retired before the next row adds its own; otherwise the
        // following frame would also log this row's A and B.
        camera.SetEnabled(false);
        Quarn::GetScene().GetIntermediateRenderers().Clear(0);
    }
}

// A camera left on -1 follows the player settings' path; the device's capabilities then narrow it.
TEST_F(VertexLitTest, ACameraThatFollowsThePlayerSettingsTakesTheirPathWithTheDevicesFallBacks)
{
    PlayerSettings* settings =
        static_cast<PlayerSettings*>(Object::Produce(ClassID_PlayerSettings, 0, kMemBaseObject, kObjectCreateLocked));
    // Each row gives the camera's own path, the path in the settings, two capabilities and the
    // path that must result. A camera path other than -1 beats the settings, and the capabilities
    // are applied afterwards: below shader level 20 even a requested forward path ends as vertex
    // lit.
    const struct
    {
        const char* what;
        int cameraPath, settingsPath; // settings -2: no player settings object
        bool deferred;
        int shaderLevel, path;
    } cases[] = {
        {"vertex lit from the settings", -1, kRenderPathVertex, true, 30, kRenderPathVertex},
        {"forward from the settings", -1, kRenderPathForward, true, 30, kRenderPathForward},
        {"pre-pass from the settings", -1, kRenderPathPrePass, true, 30, kRenderPathPrePass},
        {"pre-pass from the settings, no pre-pass loop", -1, kRenderPathPrePass, false, 30, kRenderPathForward},
        {"no player settings", -1, -2, true, 30, kRenderPathForward},
        {"the camera's own path wins", kRenderPathForward, kRenderPathVertex, true, 30, kRenderPathForward},
        {"forward below shader level 20", kRenderPathForward, kRenderPathForward, true, 10, kRenderPathVertex},
        {"settings' forward below shader level 20", -1, kRenderPathForward, true, 10, kRenderPathVertex},
        {"pre-pass on a fixed-function device", kRenderPathPrePass, kRenderPathForward, false, 10, kRenderPathVertex},
    };
    Camera& camera = NewCamera();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        settings->m_MobileRenderingPath = c.settingsPath;
        // For the -2 row the object keeps that number too, but it is not registered, so the camera
        // has no settings to read and falls back to forward.
        SetManagerPtrInContext(kPlayerSettings, c.settingsPath == -2 ? nullptr : settings);
        gGraphicsCaps.hasDeferredLighting = c.deferred;
        // Held constant over all rows, so that the differences come from the table's two
        // capabilities alone.
        gGraphicsCaps.hasRenderToTexture = true;
        gGraphicsCaps.shaderLevel = c.shaderLevel;
        camera.SetRenderingPath(c.cameraPath);
        EXPECT_EQ(camera.CalculateRenderingPath(), c.path);
    }

    // And the frame runs that path's loop: the vertex-lit loop sets each entry of a two-pass object up
    // again, where the forward loop only flushes between passes.
    gGraphicsCaps = m_Caps;
    // The table's camera has done its work; the frames below use a new camera each.
    camera.SetEnabled(false);
    Quarn::Material& material = NewMaterial(" SubShader {" + PassTags({"Vertex"}) + PassTags({"Always"}) + " }");
    AddObject("A", material, Vector3f(0, 0, 4));
    AddObject("B", material, Vector3f(0, 0, 6));
    for (int settingsPath : {kRenderPathVertex, kRenderPathForward})
    {
        SCOPED_TRACE(settingsPath);
        settings->m_MobileRenderingPath = settingsPath;
        SetManagerPtrInContext(kPlayerSettings, settings);
        Camera& following = NewCamera();
        // The comparison means something only if a new camera starts on -1; with a path of its own
        // it would ignore the settings changed above.
        ASSERT_EQ(following.GetRenderingPath(), -1);
        m_Device.ClearCalls();
        m_Log.clear();
        CullAndRender(following);
        // The two logs tell the loops apart. The vertex-lit loop sets up for each of the four
        // draws, and the forward loop once per pass, shared by A and B.
        EXPECT_EQ(m_Log, settingsPath == kRenderPathVertex ? (std::vector<std::string>{"A@1", "B@2", "A@3", "B@4"})
                                                          : (std::vector<std::string>{"A@1", "B@1", "A@2", "B@2"}));
        following.SetEnabled(false);
    }
    // The fixture's own TearDown unregisters just the lightmap settings, so this test unregisters
    // the player settings itself.
    SetManagerPtrInContext(kPlayerSettings, nullptr);
}

// Objects of one material drawn nearest first, each differing from its predecessor in one per-object
// value: the set-up is redone exactly where one changes. Static batches bind no tiling of their own,
// so theirs never counts.
TEST_F(VertexLitTest, TheSetUpIsRedoneWhereAPerObjectValueChanges)
{
    // One material for all objects, so a change of material cannot be the cause of any new set-up.
    Quarn::Material& material = NewMaterial(" SubShader {" + PassTags({"Vertex"}) + " }");
    const Vector4f plain(1.0f, 1.0f, 0.0f, 0.0f), tiled(2.0f, 1.0f, 0.0f, 0.0f);
    const struct
    {
        uint32_t hash;
        Vector4f tiling;
        float scale;
        int staticBatchIndex;
    } objects[] = {
        {0, plain, 1.0f, 0}, {0, plain, 1.0f, 0}, // the first sets up, an equal one shares it
        {7, plain, 1.0f, 0}, {7, plain, 1.0f, 0}, // custom properties
        {7, tiled, 1.0f, 0}, {7, tiled, 1.0f, 0}, // lightmap tiling
        {7, tiled, 2.0f, 0}, {7, tiled, 2.0f, 0}, // scaled: transform type and scale
        {0, plain, 1.0f, 0},
        {0, plain, 1.0f, 1}, {0, tiled, 1.0f, 1}, // static batches (after the rest) ignore the tiling
    };
    for (int i = 0; i < int(std::size(objects)); ++i)
    {
        // The name is the row's index, which makes the log readable as row@count.
        SetupCountingRenderer* renderer =
            new SetupCountingRenderer(std::to_string(i), &m_Log, &m_Device, objects[i].staticBatchIndex);
        Matrix4x4f world;
        world.SetScale(Vector3f(objects[i].scale, objects[i].scale, objects[i].scale));
        // Depths run from 10 to 20, one unit apart, so drawing nearest first visits the rows in
        // table order and each row is compared with the one above it.
        world.SetPosition(Vector3f(0.0f, 0.0f, 10.0f + float(i)));
        renderer->Initialize(world, AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), &material, 0, false, false);
        renderer->SetCustomPropertiesHash(objects[i].hash);
        renderer->SetLightmapTilingOffset(objects[i].tiling);
        Quarn::GetScene().GetIntermediateRenderers().Add(renderer, 0);
    }
    Camera& camera = NewVertexLitCamera();
    // Keeps the farthest object, at depth 20, well within the view.
    camera.SetFar(50.0f);
    m_Device.ClearCalls();
    CullAndRender(camera);
    // Rows 2, 4 and 6 each change one value and raise the count. Row 8 puts hash, tiling and scale
    // back together, which costs a single set-up, the fifth. Row 9 begins the static batches with
    // equal values and shares it, and row 10 still shares it although its tiling differs.
    EXPECT_EQ(m_Log, (std::vector<std::string>{"0@1", "1@1", "2@2", "3@2", "4@3", "5@3", "6@4", "7@4", "8@5", "9@5",
                                               "10@5"}));
}

TEST_F(VertexLitTest, CameraRenderablesDrawBetweenTheEntriesByQueue)
{
    const std::string pass = " SubShader {" + PassTags({"Vertex"}) + " }";
    const int queues[] = {1000, 2000, 3000};
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i)
    {
        // The queue belongs to the material, so each object needs one of its own. All three
        // objects stand at the same place, which leaves the queue to decide their order.
        Quarn::Material& material = NewMaterial(pass);
        material.SetCustomRenderQueue(queues[i]);
        AddObject(names[i], material, Vector3f(0, 0, 5));
    }
    LoggingRenderable r1500("R1500", &m_Log), r2500("R2500", &m_Log), r3000("R3000", &m_Log);
    // The manager is given addresses of locals, so they have to be removed again before the test
    // returns.
    GetRenderManager().AddCameraRenderable(&r1500, 1500);
    GetRenderManager().AddCameraRenderable(&r2500, 2500);
    GetRenderManager().AddCameraRenderable(&r3000, 3000);
    // Both paths' loops share the walk through the renderables.
    for (int path : {kRenderPathVertex, kRenderPathForward})
    {
        SCOPED_TRACE(path);
        Camera& camera = NewCamera();
        camera.SetRenderingPath(path);
        m_Log.clear();
        CullAndRender(camera);
        // Cuts off the set-up count, which may differ between the two loops. A renderable's entry
        // has no "@", so find gives npos and substr keeps the whole name.
        for (std::string& entry : m_Log)
            entry = entry.substr(0, entry.find('@'));
        // R3000 and C share queue 3000: on a tie the renderable comes before the objects.
        EXPECT_EQ(m_Log, (std::vector<std::string>{"A", "R1500", "B", "R2500", "R3000", "C"}));
        camera.SetEnabled(false);
    }
    for (Renderable* renderable : {&r1500, &r2500, &r3000})
        GetRenderManager().RemoveCameraRenderable(renderable);
}

TEST_F(VertexLitTest, OfOtherwiseEqualEntriesTheLowerMaterialIdDrawsFirst)
{
    Quarn::Material* lower = &NewMaterial(" SubShader {" + PassTags({"Vertex"}) + " }");
    Quarn::Material* higher = &NewMaterial(" SubShader {" + PassTags({"Vertex"}) + " }");
    // Creation order is not relied on for the order of the ids; the pointers are swapped where
    // needed, so A really gets the lower one.
    if (lower->GetInstanceID() > higher->GetInstanceID())
        std::swap(lower, higher);
    // The higher id's object is nearer, which alone would put it first.
    AddObject("A", *lower, Vector3f(0, 0, 6));
    AddObject("B", *higher, Vector3f(0, 0, 4));
    CullAndRender(NewVertexLitCamera());
    // The second draw needs its own set-up because the material changes, even though both shaders
    // have the same text.
    EXPECT_EQ(m_Log, (std::vector<std::string>{"A@1", "B@2"}));
}

// Sorted by a priority, drawing another sub-mesh, or with a second material: what the listed sort
// inputs must reproduce, or leave to the renderer's own calls.
class SortedRenderer : public SetupCountingRenderer
{
public:
    // A null second material makes this a renderer with one material; otherwise it reports two and
    // so yields two render objects from one node.
    SortedRenderer(std::vector<std::string>* log, const RecordingGfxDevice* device, Quarn::Material* second)
        : SetupCountingRenderer("sorted", log, device, 0), m_Second(second)
    {
    }
    int GetDistanceSortPriority() const override { return 7; }
    // The sub-mesh differs from the material index, 2 for material 0 and 3 for material 1, so
    // mixing up the two shows in the comparison.
    int GetSubsetIndex(int index) const override { return index + 2; }
    int GetMaterialCount() const override { return m_Second != nullptr ? 2 : 1; }
    PPtr<Quarn::Material> GetMaterial(int index) const override
    {
        // Index 0 is the material given to Initialize; index 1 is the extra one.
        return index == 1 ? PPtr<Quarn::Material>(m_Second) : IntermediateRenderer::GetMaterial(index);
    }

private:
    Quarn::Material* m_Second;
};

// One-frame renderers are collected from the inputs listed beside their nodes: the render objects
// are the ones the renderers' own calls give.
TEST_F(VertexLitTest, ListedSortInputsCollectAsTheRenderersOwnCalls)
{
    // Queues at the boundary: 2500 is still opaque, 2501 transparent.
    Quarn::Material& opaque = NewMaterial(" SubShader {" + PassTags({"Vertex"}) + " }");
    opaque.SetCustomRenderQueue(2500);
    Quarn::Material& transparent = NewMaterial(" SubShader {" + PassTags({"Vertex"}) + " }");
    transparent.SetCustomRenderQueue(2501);
    Camera& camera = NewVertexLitCamera();
    const auto add = [&](SetupCountingRenderer* renderer, Quarn::Material* material, const Vector3f& position,
                         int lightmapIndex, bool cameraList) {
        Matrix4x4f world;
        world.SetTranslate(position);
        renderer->Initialize(world, AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), material, 0, false, false);
        renderer->SetLightmapIndexIntNoDirty(lightmapIndex);
        // Both the scene's list and the camera's own list are used, so the inputs have to match
        // their nodes in each.
        IntermediateRenderers& list =
            cameraList ? camera.GetIntermediateRenderers() : Quarn::GetScene().GetIntermediateRenderers();
        list.Add(renderer, 0);
    };
    add(new SetupCountingRenderer("plain", &m_Log, &m_Device, 0), &opaque, Vector3f(0, 0, 4), -1, false);
    add(new SetupCountingRenderer("batched", &m_Log, &m_Device, 3), &transparent, Vector3f(1, 0, 6), 2, false);
    add(new SortedRenderer(&m_Log, &m_Device, nullptr), &opaque, Vector3f(-1, 0, 5), 1, false);
    add(new SortedRenderer(&m_Log, &m_Device, &transparent), &opaque, Vector3f(0, 1, 7), -1, false);
    add(new SetupCountingRenderer("no material", &m_Log, &m_Device, 0), nullptr, Vector3f(0, -1, 5), -1, false);
    add(new SetupCountingRenderer("own camera", &m_Log, &m_Device, 0), &transparent, Vector3f(0, 0, 9), -1, true);

    // The fields are compared as a tuple, including the visible node's address. That works because
    // both collections run on the same cull results.
    const auto fields = [](const RenderObjectData& r) {
        return std::make_tuple(r.material, r.queueIndex, r.subsetIndex, r.subShaderIndex, r.sourceMaterialIndex,
                               r.lightmapIndex, r.distanceSortPriority, r.staticBatchIndex, r.distance,
                               r.distanceAlongView, r.visibleNode, r.shader, r.globalLayeringData);
    };
    // Perspective cameras sort by squared distance, orthographic ones along the view.
    for (const bool orthographic : {false, true})
    {
        SCOPED_TRACE(orthographic ? "orthographic" : "perspective");
        camera.SetOrthographic(orthographic);
        // New results for each projection: the loop below sets the sort inputs to null, and the
        // second round must start with them present.
        CullResults results;
        camera.Cull(results);
        // Six renderers give six nodes. The one with two materials still counts as one node here.
        ASSERT_EQ(results.visibleNodes.size(), 6u);
        // Guards the comparison: without listed inputs the first collection would also go through
        // the renderers' calls, and the test would compare that route with itself.
        ASSERT_NE(results.sceneCullParameters.renderers[kSceneIntermediateRenderers].sortInputs, nullptr);
        RenderLoop* loop = CreateRenderLoop(camera);
        const auto collect = [&](std::vector<RenderObjectData> (&lists)[2]) {
            CollectRenderLoopObjects(*loop, results);
            // Copied out because the same loop collects a second time and is deleted before the
            // comparison.
            for (int q = 0; q < 2; ++q)
                lists[q].assign(loop->m_Objects[q].begin(), loop->m_Objects[q].end());
        };
        std::vector<RenderObjectData> listed[2], called[2];
        collect(listed);
        // With the inputs gone from every list, the second collection has to ask the renderers
        // themselves.
        for (RendererCullData& list : results.sceneCullParameters.renderers)
            list.sortInputs = nullptr;
        collect(called);
        DeleteRenderLoop(loop);

        // Opaque are "plain", both sorted renderers with their first material, and the renderer
        // without a material, which still yields an object: 4. Transparent are "batched", the
        // second material of the two-material renderer, and "own camera": 3.
        EXPECT_EQ(listed[0].size(), 4u);
        EXPECT_EQ(listed[1].size(), 3u);
        for (int q = 0; q < 2; ++q)
        {
            // An ASSERT, since the loop below indexes both lists by the length of the first.
            ASSERT_EQ(listed[q].size(), called[q].size());
            for (size_t i = 0; i < listed[q].size(); ++i)
                EXPECT_EQ(fields(listed[q][i]), fields(called[q][i])) << "list " << q << " entry " << i;
        }
    }
    // TearDown clears the scene's list but not the camera's own, which still holds "own camera".
    camera.GetIntermediateRenderers().Clear(0);
}

} // namespace
