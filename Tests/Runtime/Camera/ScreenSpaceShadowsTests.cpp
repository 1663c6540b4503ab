// Screen-space shadow collection on the recording device: the collector records and their order,
// where the receivers' draws break, reusing the camera target's depth, the shadow properties, and
// when the collected texture is blurred.
#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "External/lumaform/Library/PropertySheet.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/ScreenSpaceShadows.h"
#include "Runtime/Camera/ShadowCulling.h"
#include "Runtime/Camera/ShadowMaps.h"
#include "Runtime/GfxDevice/BatchRenderer.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/BuiltinShaderParamsNames.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Tests/Runtime/Camera/LightTestSupport.h"
#include "Tests/Runtime/Camera/SurfaceRecordingGfxDevice.h"
#include "Tests/Support/RenderTextureSetup.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// What the receivers drew, in order: "draw <tag>" alone, "batch <tag> <tag> ..." together.
std::vector<std::string> gDraws;

// A renderer without a mesh: drawing it adds its tag to gDraws, and its placement is written by
// hand in the constructor. The tests vary its position, mesh id, property hash and dirty flag,
// which are what the collector's sorting and batching turn on.
class Receiver : public BaseRenderer
{
public:
    Receiver(const std::string& tag, const Vector3f& position, uint32_t meshID) : BaseRenderer(kRendererMesh), m_Tag(tag), m_MeshID(meshID)
    {
        m_TransformInfo.worldMatrix.SetTranslate(position);
        m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
        m_TransformInfo.invScale = 1.0f;
        m_TransformInfo.transformType = TransformType(0);
        // The world box is derived from the local one, so a receiver at (0, 0, 5) spans 4.5 to 5.5
        // on the z axis.
        TransformAABB(m_TransformInfo.localAABB, m_TransformInfo.worldMatrix, m_TransformInfo.worldAABB);
        // Both flags start clear because the placement above is already complete; a refresh then
        // happens just where a test calls MarkDirty.
        m_TransformDirty = m_BoundsDirty = false;
    }
    void Render(int, const ChannelAssigns&) override { gDraws.push_back("draw " + m_Tag); }
    // Counts refreshes and leaves m_TransformDirty as it is, so a flag found clear after sorting
    // was cleared by the code that asked for the refresh.
    void UpdateTransformInfo() override { ++updates; }
    uint32_t GetMeshIDSmall() const override { return m_MeshID; }
    int GetLayer() const override { return 0; }
    // No materials here: the collector takes the material and shader from the RenderObjectData
    // that AddReceiver fills.
    int GetMaterialCount() const override { return 0; }
    PPtr<Quarn::Material> GetMaterial(int) const override { return PPtr<Quarn::Material>(); }
    void SetCustomHash(uint32_t hash) { m_CustomPropertiesHash = hash; }
    void MarkDirty() { m_TransformDirty = true; }

    const std::string m_Tag;
    const uint32_t m_MeshID;
    int updates = 0;
};

// The batch function SetUp installs for kRendererMesh. The cast holds because the renderers in
// this fixture's render objects are all Receivers. Two instances l1 and l2 give the one entry
// "batch l1 l2", while a lone renderer arrives through Receiver::Render as "draw l1".
void RecordBatch(const BatchInstanceData* instances, size_t count, const ChannelAssigns&)
{
    std::string text = "batch";
    for (size_t i = 0; i < count; ++i)
        text += " " + static_cast<Receiver*>(instances[i].renderer)->m_Tag;
    gDraws.push_back(text);
}

// The second pass, tagged ShadowCollector, is what makes a material a collector. kPlainShader has
// just the untagged pass and serves as the counterexample.
const char kCollectingShader[] =
    "Shader \"Test/Collecting\" { SubShader { Pass { } Pass { Tags { \"LightMode\"=\"ShadowCollector\" } } } }";
const char kPlainShader[] = "Shader \"Test/Plain\" { SubShader { Pass { } } }";

// AddReceiver builds three linked lists (receivers, nodes, render objects), NewLoop wraps them in
// a render loop and Collect runs the shadow collection on it. The results are read from gDraws,
// from the calls the device recorded and from the number of buffers still taken from the render
// buffer manager.
class ScreenSpaceShadows : public EngineFixture
{
protected:
    EngineBootstrapOptions Options() const override
    {
        EngineBootstrapOptions options = LightAndMaterialEngineOptions();
        // RegisterBlurShaders produces an object of this class by its id, so the class has to be
        // registered first.
        RegisterClass_ScriptMapper();
        return options;
    }
    void SetUp() override
    {
        // The recording device goes in before the base set-up and TearDown takes it out after the
        // base tear-down, so it is in place for everything the engine creates and destroys in
        // between.
        SetGfxDevice(&m_Device);
        EngineFixture::SetUp();
        GetRenderManager().SetWindowRect(Rectf(0, 0, 800, 600));
        // Copied before the next line opens up the capabilities, so that TearDown can put the
        // global back as it was.
        m_Caps = gGraphicsCaps;
        AllowEveryRenderTexture();
        RenderBufferManager::InitRenderBufferManager();
        SetBatchRenderMultiple(kRendererMesh, &RecordBatch);
        gDraws.clear();

        Quarn::GameObject& cameraObject = NewGameObject("Camera");
        m_Camera = &AddComponentOfClass<Camera>(cameraObject, ClassID_Camera);
        // With planes at 0.3 and 100, a receiver at depth 0.1 lies in front of the near plane and
        // one at 500 beyond the far plane; the sorting test relies on both.
        m_Camera->SetNear(0.3f);
        m_Camera->SetFar(100.0f);
        GetRenderManager().SetCurrentCamera(m_Camera);
        m_Light = &AddComponentOfClass<Light>(NewGameObject("Light"), ClassID_Light);
        m_Light->SetType(kLightDirectional);
        m_Light->SetShadows(kShadowHard);

        m_Collecting = NewShader(kCollectingShader);
        // m_Splits has no initialiser, so it gets defined values before Collect passes it on.
        for (float& d : m_Splits)
            d = 1.0f;
    }
    void TearDown() override
    {
        // The render objects go first: they lead through their nodes to the receivers, which are
        // destroyed on the next line, while the engine is still up.
        m_Objects.clear();
        m_Receivers.clear();
        SetBatchRenderMultiple(kRendererMesh, nullptr);
        // The mapper exists just in tests that called RegisterBlurShaders. Its manager slot is
        // emptied before the object is destroyed, so the slot does not point at a dead object.
        if (m_Mapper != nullptr)
        {
            SetManagerPtrInContext(kScriptMapper, nullptr);
            DestroySingleObject(m_Mapper);
        }
        GetRenderManager().SetCurrentCamera(nullptr);
        // The pooled textures are released while the recording device is still current.
        RenderBufferManager::CleanupRenderBufferManager();
        gGraphicsCaps = m_Caps;
        EngineFixture::TearDown();
        SetGfxDevice(nullptr);
    }

    static Shader* NewShader(const char* text)
    {
        Shader* shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
        shader->Reset();
        // A text the parser refuses fails the test but still returns the shader. A shader that is
        // meant to fail is therefore built by hand in RegisterBlurShaders.
        EXPECT_TRUE(shader->SetScript(text));
        return shader;
    }
    // Materials of one shader with different keywords have different collector hashes.
    Quarn::Material* NewCollectingMaterial(const char* keyword = nullptr)
    {
        Quarn::Material* material = Quarn::Material::CreateMaterial(*m_Collecting, 0);
        if (keyword != nullptr)
            material->SetShaderKeywords({keyword});
        return material;
    }
    // A receiver of the material at the position; in the receiver list unless `receives` is false.
    Receiver& AddReceiver(const std::string& tag, Quarn::Material* material, const Vector3f& position, uint32_t meshID = 1,
                          bool receives = true)
    {
        // The vector holds pointers, so the reference returned from here stays valid when later
        // receivers make the vector grow.
        m_Receivers.push_back(std::make_unique<Receiver>(tag, position, meshID));
        Receiver& receiver = *m_Receivers.back();
        m_Nodes.push_back(VisibleNode());
        VisibleNode& node = m_Nodes.back();
        // Copies the placement into the node as it is now. A later change to the receiver does not
        // reach the node by itself. Reading without an update leaves the receiver's refresh count
        // at 0.
        static_cast<TransformInfo&>(node) = receiver.GetTransformInfoNoUpdate();
        node.renderer = &receiver;
        node.lodFade = 0.0f;
        RenderObjectData ro = {};
        ro.material = material;
        ro.shader = material->GetShader();
        ro.subShaderIndex = -1;
        ro.visibleNode = &node;
        // The index is read before the object is appended, so it is the new object's own position.
        // An object that does not receive still uses up a position: after "not listed" at 4 comes
        // "near" at 5.
        if (receives)
            m_ReceiverIndices.push_back(int(m_Objects.size()));
        m_Objects.push_back(ro);
        return receiver;
    }
    // Returns the member, not a copy, and refreshes the camera matrix on each call, so a loop made
    // after the camera moved gets the current matrix.
    RenderLoopContext& Context()
    {
        m_Context.m_Camera = m_Camera;
        m_Context.m_CurCameraMatrix = m_Camera->GetWorldToCameraMatrix();
        return m_Context;
    }
    std::unique_ptr<ForwardShaderRenderLoop> NewLoop()
    {
        auto loop = std::make_unique<ForwardShaderRenderLoop>(Context(), m_Objects);
        // Fills by hand the receiver list that the loop's own Collect would gather, which lets a
        // test name receivers without culling or lights.
        for (int index : m_ReceiverIndices)
            loop->m_ReceiverObjects.push_back(index);
        return loop;
    }
    // The loop lives just for this call. The shadow map passed in goes back to the buffer manager
    // during collection, while the returned texture stays taken: the caller has to release it.
    RenderTexture* Collect(RenderTexture* shadowMap, bool soft, bool clearCamera = true)
    {
        auto loop = NewLoop();
        return loop->CollectShadows(shadowMap, *m_Light, m_Matrices, m_Splits, m_Spheres, soft, false, clearCamera);
    }
    RenderTexture* NewShadowMap() { return GetRenderBufferManager().GetTempBuffer(64, 64, kDepthFormat24, kRTFormatARGB32); }
    // Puts a script mapper in its manager slot holding the chosen blur shaders. `rotatedRuns`
    // matters only when `rotated` is set; false then registers a rotated shader that is found by
    // name but is unsupported.
    void RegisterBlurShaders(bool plain, bool rotated, bool rotatedRuns = true)
    {
        m_Mapper = static_cast<ScriptMapper*>(Object::Produce(ClassID_ScriptMapper, 0, kMemBaseObject, kObjectCreateLocked));
        SetManagerPtrInContext(kScriptMapper, m_Mapper);
        // The common body of both shaders, appended to each quoted name to make a complete shader
        // text.
        const char* pass = " { Properties { _MainTex (\"T\", 2D) = \"white\" {} } SubShader { Pass {"
                           " SetTexture [_MainTex] { combine texture } } } }";
        if (plain)
            m_Mapper->AddShader(NewShader((std::string("Shader \"Hidden/Shadow-ScreenBlur\"") + pass).c_str()),
                                "Hidden/Shadow-ScreenBlur");
        if (rotated && rotatedRuns)
            m_Mapper->AddShader(NewShader((std::string("Shader \"Hidden/Shadow-ScreenBlurRotated\"") + pass).c_str()),
                                "Hidden/Shadow-ScreenBlurRotated");
        if (rotated && !rotatedRuns)
        {
            // A pass the language refuses leaves the shader unsupported (on the default shader).
            Shader* shader = static_cast<Shader*>(Object::Produce(ClassID_Shader, 0, kMemBaseObject, kObjectCreateLocked));
            shader->Reset();
            shader->SetScript("Shader \"Hidden/Shadow-ScreenBlurRotated\" { SubShader { Pass { ZWrite Sideways } } }");
            // A failed assertion here leaves this helper alone, not the calling test, which would
            // then run without the rotated shader in the mapper.
            ASSERT_FALSE(shader->IsSupported());
            m_Mapper->AddShader(shader, "Hidden/Shadow-ScreenBlurRotated");
        }
    }
    // No blur can run: the collected texture comes back itself, still taken, and the fault is named
    // once for the run.
    void ExpectUnblurredAndReportedOnce()
    {
        m_Light->SetShadows(kShadowSoft);
        AddReceiver("r", NewCollectingMaterial(), Vector3f(0, 0, 5));
        // Capturing begins once the scene is built, so the list compared below holds what the two
        // collections log.
        LogCapture log;
        // The second round is what shows that the message is not repeated, and that the unblurred
        // texture comes back each time.
        for (int frame = 0; frame < 2; ++frame)
        {
            RenderTexture* result = Collect(NewShadowMap(), true);
            ASSERT_NE(result, nullptr);
            EXPECT_EQ(result->GetDepthFormat(), kDepthFormat24) << "the collected texture itself";
            EXPECT_EQ(ImmediateQuads(), 0);
            // The one taken buffer is the result; the shadow map has already gone back.
            EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 1u);
            // The texture is no longer the active target when it goes back to the manager.
            RenderTexture::SetActive(nullptr);
            GetRenderBufferManager().ReleaseTempBuffer(result);
        }
        EXPECT_EQ(log.Messages(), (std::vector<std::string>{"Soft shadows: neither \"Hidden/Shadow-ScreenBlur\" nor a supported "
                                                            "\"Hidden/Shadow-ScreenBlurRotated\" was found; the shadows stay hard."}))
            << "reported once";
    }
    // A blur draws one quad in immediate mode, which the device logs as "ImmediateEnd 4", so this
    // is the number of blurs since the calls were last cleared.
    int ImmediateQuads() const
    {
        int n = 0;
        for (const std::string& call : m_Device.Calls())
            n += call == "ImmediateEnd 4" ? 1 : 0;
        return n;
    }
    // Keeps the whole text of each clear, flags included, in call order. A test can thus check
    // both how many clears there were and what each one cleared.
    std::vector<std::string> Clears() const
    {
        std::vector<std::string> clears;
        for (const std::string& call : m_Device.Calls())
            if (call.rfind("Clear ", 0) == 0)
                clears.push_back(call);
        return clears;
    }

    SurfaceRecordingGfxDevice m_Device;
    GraphicsCaps m_Caps;
    Camera* m_Camera = nullptr;
    Light* m_Light = nullptr;
    Shader* m_Collecting = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    std::vector<std::unique_ptr<Receiver>> m_Receivers;
    // Stable addresses: the render objects point at their nodes.
    std::deque<VisibleNode> m_Nodes;
    RenderObjectDataContainer m_Objects;
    std::vector<int> m_ReceiverIndices;
    RenderLoopContext m_Context;
    Matrix4x4f m_Matrices[4] = {Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity, Matrix4x4f::identity};
    float m_Splits[5];
    Vector4f m_Spheres[4];
};

// A record's key has the mesh id from bit 16 up and a 14-bit depth at the bottom; the material
// hash is compared before the key. The receivers are added out of order, so the expected order can
// only come from the sort.
TEST_F(ScreenSpaceShadows, CollectorRecordsLeaveOutNonCollectorsAndSortByHashThenKey)
{
    Quarn::Material* a = NewCollectingMaterial();
    Quarn::Material* b = NewCollectingMaterial("OTHER");
    Quarn::Material* plain = Quarn::Material::CreateMaterial(*NewShader(kPlainShader), 0);
    ASSERT_NE(a->GetShadowCollectorHash(), b->GetShadowCollectorHash());
    // Which material has the lower hash is not known beforehand. Naming them by hash lets one
    // expected order hold either way.
    Quarn::Material* low = a->GetShadowCollectorHash() < b->GetShadowCollectorHash() ? a : b;
    Quarn::Material* high = low == a ? b : a;

    AddReceiver("far", high, Vector3f(0, 0, 50), 3);             // 0
    AddReceiver("beyond", high, Vector3f(0, 0, 500), 2);         // 1: beyond the far plane
    AddReceiver("plain", plain, Vector3f(0, 0, 5), 1);           // 2: no collector pass
    AddReceiver("close", low, Vector3f(0, 0, 0.1f), 7);          // 3: in front of the near plane
    AddReceiver("not listed", low, Vector3f(0, 0, 5), 1, false); // 4: outside shadow range
    Receiver& dirty = AddReceiver("near", high, Vector3f(0, 0, 5), 3); // 5
    dirty.MarkDirty();

    auto loop = NewLoop();
    // Room for all six objects, though four records come back: five objects are listed as
    // receivers and "plain" has no collector pass.
    CompactShadowCollectorSortData records[6];
    ASSERT_EQ(loop->SortShadowCollectorsCompact(records), 4);
    EXPECT_EQ(dirty.updates, 1) << "a dirty renderer refreshes its placement";
    EXPECT_FALSE(dirty.IsTransformDirty());

    std::vector<int> order;
    for (int i = 0; i < 4; ++i)
        order.push_back(records[i].roIndex);
    // The low hash first; then mesh 2 before mesh 3, and near before far within one mesh.
    EXPECT_EQ(order, (std::vector<int>{3, 1, 5, 0}));
    EXPECT_EQ(records[0].key, 7u << 16) << "in front of the near plane: depth 0";
    EXPECT_EQ(records[1].key, 2u << 16 | 0x3FFFu) << "beyond the far plane";
    EXPECT_EQ(records[0].materialHash, low->GetShadowCollectorHash());
    EXPECT_EQ(records[1].materialHash, high->GetShadowCollectorHash());
    // Records 2 and 3 are "near" at depth 5 and "far" at depth 50. They share mesh 3, so the low
    // 14 bits alone put them in order, and neither may be clamped to an end of the range.
    const uint32_t nearDepth = records[2].key & 0x3FFFu, farDepth = records[3].key & 0x3FFFu;
    EXPECT_GT(nearDepth, 0u);
    EXPECT_LT(nearDepth, farDepth);
    EXPECT_LT(farDepth, 0x3FFFu);
}

TEST_F(ScreenSpaceShadows, DrawsBreakOnlyWhenHashKeyOrPerRendererPropertiesChange)
{
    Quarn::Material* a = NewCollectingMaterial();
    Quarn::Material* b = NewCollectingMaterial("OTHER");
    Quarn::Material* low = a->GetShadowCollectorHash() < b->GetShadowCollectorHash() ? a : b;
    Quarn::Material* high = low == a ? b : a;
    // Sorted: l1 l2 (mesh 1), l3 (mesh 2); then h1 h2 h3 h4 h5 (mesh 2, front to back).
    AddReceiver("l2", low, Vector3f(0, 0, 6), 1);
    // Added after l2 though it is closer; "batch l1 l2" below shows the sorted order, not the
    // order of adding.
    AddReceiver("l1", low, Vector3f(0, 0, 5), 1);
    AddReceiver("l3", low, Vector3f(0, 0, 5), 2);
    // Has the same mesh and depth as l3, the draw before it, so the break between the two comes
    // from the material hash alone.
    AddReceiver("h1", high, Vector3f(0, 0, 5), 2);
    // Shares mesh and material with its neighbours h1 and h3, so the property hash is the sole
    // cause of the breaks on either side.
    AddReceiver("h2", high, Vector3f(0, 0, 6), 2).SetCustomHash(77);
    AddReceiver("h3", high, Vector3f(0, 0, 7), 2);
    AddReceiver("h4", high, Vector3f(0, 0, 8), 2);
    AddReceiver("h5", high, Vector3f(0, 0, 9), 2);

    RenderTexture* collected = Collect(NewShadowMap(), false);
    ASSERT_NE(collected, nullptr);
    // Depth alone never breaks a batch; the mesh key, the material hash and per-renderer properties
    // do (h3 follows h2's properties, so it is drawn alone as well).
    EXPECT_EQ(gDraws, (std::vector<std::string>{"batch l1 l2", "draw l3", "draw h1", "draw h2", "draw h3",
                                                  "batch h4 h5"}));
    EXPECT_EQ(collected->GetDepthFormat(), kDepthFormat24) << "no camera depth to reuse";
    // A single clear serves the whole collection, however many draws follow.
    EXPECT_EQ(Clears(), (std::vector<std::string>{"Clear 7"}));
    EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 1u) << "the shadow map goes back";
    RenderTexture::SetActive(nullptr);
    GetRenderBufferManager().ReleaseTempBuffer(collected);
}

// The camera's depth is reused when its target has a depth buffer and no multisampling. The
// collected texture then carries no depth of its own, and the same two receivers that otherwise
// form a batch are drawn one by one.
TEST_F(ScreenSpaceShadows, ACameraTargetWithDepthIsReusedAndEveryReceiverDrawsAlone)
{
    Quarn::Material* a = NewCollectingMaterial();
    AddReceiver("r1", a, Vector3f(0, 0, 5));
    AddReceiver("r2", a, Vector3f(0, 0, 6));
    // The first two cases differ just in whether the camera is to be cleared, which decides
    // between "Clear 1" and "Clear 7". The last two each break one condition for reuse: no depth,
    // then four samples.
    const struct
    {
        int depthFormat, antiAliasing;
        bool clearCamera, reused;
        const char* clear;
    } cases[] = {
        {kDepthFormat24, 1, false, true, "Clear 1"},
        {kDepthFormat24, 1, true, true, "Clear 7"},
        {kDepthFormatNone, 1, false, false, "Clear 7"},
        {kDepthFormat24, 4, false, false, "Clear 7"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.depthFormat << " aa " << c.antiAliasing << " clear " << c.clearCamera);
        RenderTexture* target =
            GetRenderBufferManager().GetTempBuffer(800, 600, c.depthFormat, kRTFormatARGB32, 0, 1, c.antiAliasing);
        ASSERT_NE(target, nullptr);
        m_Camera->SetTargetTexture(target);
        GetRenderManager().SetCurrentCamera(m_Camera);
        // Draws and device calls pile up across cases, so both logs are emptied before each
        // collection.
        gDraws.clear();
        m_Device.ClearCalls();
        RenderTexture* collected = Collect(NewShadowMap(), false, c.clearCamera);
        ASSERT_NE(collected, nullptr);
        EXPECT_EQ(collected->GetDepthFormat(), c.reused ? kDepthFormatNone : kDepthFormat24);
        EXPECT_EQ(gDraws, c.reused ? (std::vector<std::string>{"draw r1", "draw r2"})
                                   : (std::vector<std::string>{"batch r1 r2"}));
        EXPECT_EQ(Clears(), (std::vector<std::string>{c.clear}));
        // The camera lets go of the target before the target returns to the manager and may be
        // handed out again.
        m_Camera->SetTargetTexture(nullptr);
        RenderTexture::SetActive(nullptr);
        GetRenderBufferManager().ReleaseTempBuffer(collected);
        GetRenderBufferManager().ReleaseTempBuffer(target);
        // With the result and the target returned, a count above 0 would mean that the collection
        // kept a buffer.
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 0u);
    }
}

// Blurring takes both a light of the soft type and soft shadows switched on. Both shaders are
// registered, so a missing quad cannot be put down to a missing shader.
TEST_F(ScreenSpaceShadows, OnlySoftShadowsWithSoftShadowsEnabledAreBlurred)
{
    RegisterBlurShaders(true, true);
    AddReceiver("r", NewCollectingMaterial(), Vector3f(0, 0, 5));
    const struct
    {
        int shadows;
        bool softEnabled, blurred;
    } cases[] = {{kShadowHard, true, false}, {kShadowSoft, false, false}, {kShadowSoft, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.shadows << " " << c.softEnabled);
        m_Light->SetShadows(c.shadows);
        m_Device.ClearCalls();
        RenderTexture* result = Collect(NewShadowMap(), c.softEnabled);
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(ImmediateQuads(), c.blurred ? 1 : 0);
        // The blur's texture has no depth; the collected one has.
        EXPECT_EQ(result->GetDepthFormat(), c.blurred ? kDepthFormatNone : kDepthFormat24);
        // For the blurred case this covers two buffers going back: the shadow map and the
        // collected texture the blur read from.
        EXPECT_EQ(GetRenderBufferManager().GetTakenCount(), 1u) << "only the result stays taken";
        RenderTexture::SetActive(nullptr);
        GetRenderBufferManager().ReleaseTempBuffer(result);
    }
}

// The blur samples the eight points of the offset table, each scaled by the same pair of
// texel-size factors: every offset over the first keeps the table's ratio.
TEST_F(ScreenSpaceShadows, TheBlurSamplesTheEightOffsetsOfTheTable)
{
    const float table[8][2] = {{-0.957152f, -0.387798f}, {-0.799006f, 0.953368f}, {0.940856f, 0.726248f},
                               {0.599230f, -0.881100f},  {-0.288248f, -0.855525f}, {0.038728f, 0.890072f},
                               {0.954100f, -0.130284f},  {-0.455428f, 0.317178f}};
    // With the plain shader alone registered, the material search below has one blur shader name
    // to look for.
    RegisterBlurShaders(true, false);
    AddReceiver("r", NewCollectingMaterial(), Vector3f(0, 0, 5));
    m_Light->SetShadows(kShadowSoft);
    RenderTexture* result = Collect(NewShadowMap(), true);
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(ImmediateQuads(), 1);
    Quarn::Material* blur = nullptr;
    std::vector<Object*> materials;
    // The collection does not hand out its blur material, so it is looked up among the loaded
    // materials by the name of its shader.
    Object::FindObjectsOfType(ClassID_Material, &materials, false);
    for (Object* object : materials)
    {
        Quarn::Material* material = static_cast<Quarn::Material*>(object);
        if (material->GetShader() != nullptr && std::string(material->GetShader()->GetName()) == "Hidden/Shadow-ScreenBlur")
            blur = material;
    }
    ASSERT_NE(blur, nullptr);
    // Reads _BlurOffsets0 to _BlurOffsets7; a colour's r and g hold the x and y of the offset.
    auto offset = [&](int i) {
        Lumaform::FastPropertyName name;
        name.Init(("_BlurOffsets" + std::to_string(i)).c_str());
        return blur->GetColor(name);
    };
    // The scale is worked back from offset 0 rather than written down, so the check does not
    // depend on the texture's size. Offset 0 then agrees by construction, and the other seven
    // carry the test.
    const float sx = offset(0).r / table[0][0], sy = offset(0).g / table[0][1];
    // Without this, offsets that were all zero would give a zero scale and pass each comparison
    // below.
    ASSERT_GT(sx, 0.0f);
    ASSERT_GT(sy, 0.0f);
    for (int i = 0; i < 8; ++i)
    {
        const ColorRGBAf o = offset(i);
        EXPECT_NEAR(o.r, table[i][0] * sx, 1e-6f) << i;
        EXPECT_NEAR(o.g, table[i][1] * sy, 1e-6f) << i;
        EXPECT_EQ(o.b, 0.0f) << i;
        EXPECT_EQ(o.a, 0.0f) << i;
    }
    RenderTexture::SetActive(nullptr);
    GetRenderBufferManager().ReleaseTempBuffer(result);
}

TEST_F(ScreenSpaceShadows, WithoutABlurShaderTheCollectedTextureComesBackUnblurredAndTaken)
{
    RegisterBlurShaders(false, false);
    ExpectUnblurredAndReportedOnce();
}

TEST_F(ScreenSpaceShadows, AnUnsupportedRotatedBlurDoesNotStandInForAMissingPlainOne)
{
    // The rotated shader is in the mapper but unsupported, so finding it by name is not enough for
    // a blur to run.
    RegisterBlurShaders(false, true, false);
    ExpectUnblurredAndReportedOnce();
}

TEST_F(ScreenSpaceShadows, ShadowPropertiesFadeOffsetsAndThePointLightsRange)
{
    RenderTexture* map = GetRenderBufferManager().GetTempBuffer(256, 128, kDepthFormat24, kRTFormatARGB32);
    ASSERT_NE(map, nullptr);
    // The same strength goes into CalculateLightShadowFade below, so the expected fade and the
    // light's own agree.
    m_Light->GetShadowSettingsForEdit().m_Strength = 0.75f;
    Matrix4x4f world2Shadow;
    // A plain translation, so the matrix can be recognised afterwards by its position.
    world2Shadow.SetTranslate(Vector3f(1, 2, 3));
    Vector4f fade, center;
    CalculateLightShadowFade(*m_Camera, 0.75f, fade, center);
    // With dual lightmaps z and w of the shadow data are replaced by 0. Had they been 0 already,
    // both modes would expect the same vector.
    ASSERT_TRUE(fade.z != 0.0f || fade.w != 0.0f) << "the fade must show the change";
    // A reference to the device's own values, so each read below sees what the latest call has
    // set.
    const BuiltinShaderParamValues& params = m_Device.GetBuiltinParamValues();
    for (bool dual : {false, true})
    {
        SCOPED_TRACE(dual);
        SetLightShadowProps(*m_Camera, *m_Light, map, world2Shadow, dual);
        EXPECT_EQ(params.GetMatrixParam(GetBuiltinMatrixParamIndex("_World2Shadow")).GetPosition(), Vector3f(1, 2, 3));
        EXPECT_EQ(params.GetVectorParam(GetBuiltinVectorParamIndex("quarn_LightmapFade")), fade);
        EXPECT_EQ(params.GetVectorParam(GetBuiltinVectorParamIndex("_LightShadowData")),
                  dual ? Vector4f(fade.x, fade.y, 0, 0) : fade);
        EXPECT_EQ(params.GetVectorParam(GetBuiltinVectorParamIndex("quarn_ShadowFadeCenterAndType")), center);
        // Half a texel of the 256 by 128 map: 0.5 / 256 across and 0.5 / 128 down, negative for
        // the first offset and positive for the last.
        EXPECT_EQ(params.GetVectorParam(GetBuiltinVectorParamIndex("_ShadowOffsets0")), Vector4f(-0.5f / 256, -0.5f / 128, 0, 0));
        EXPECT_EQ(params.GetVectorParam(GetBuiltinVectorParamIndex("_ShadowOffsets3")), Vector4f(0.5f / 256, 0.5f / 128, 0, 0));
    }
    // The map itself is looked up in the global property sheet, apart from the built-in values
    // checked above.
    Lumaform::FastPropertyName texture;
    texture.Init("_ShadowMapTexture");
    ASSERT_NE(Lumaform::g_GlobalProperties->GetTexEnv(texture), nullptr);

    // Only a point light sets its position and range.
    const int positionRange = GetBuiltinVectorParamIndex("_LightPositionRange");
    // Marker values: if they survive the call for the directional light, that call did not write
    // the parameter.
    m_Device.GetBuiltinParamValues().SetVectorParam(positionRange, Vector4f(9, 9, 9, 9));
    SetLightShadowProps(*m_Camera, *m_Light, map, world2Shadow, false);
    EXPECT_EQ(params.GetVectorParam(positionRange), Vector4f(9, 9, 9, 9));
    Quarn::GameObject& pointObject = NewGameObject("Point");
    pointObject.GetComponentTransform().SetPosition(Vector3f(1, 2, 3));
    Light& point = AddComponentOfClass<Light>(pointObject, ClassID_Light);
    point.SetType(kLightPoint);
    point.SetRange(4.0f);
    SetLightShadowProps(*m_Camera, point, map, world2Shadow, false);
    // The fourth component is one over the range: 1 / 4 = 0.25.
    EXPECT_EQ(params.GetVectorParam(positionRange), Vector4f(1, 2, 3, 0.25f));
    GetRenderBufferManager().ReleaseTempBuffer(map);
}

TEST_F(ScreenSpaceShadows, CascadeParametersFromMatricesSplitsAndSpheres)
{
    Matrix4x4f matrices[4];
    // Each matrix carries its own index as its x position, so a swapped cascade would show.
    for (int i = 0; i < 4; ++i)
        matrices[i].SetTranslate(Vector3f(float(i), 0, 0));
    const float splits[5] = {0.3f, 10.0f, 30.0f, 70.0f, 150.0f};
    const Vector4f spheres[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    SetCascadedShadowShaderParams(matrices, splits, spheres);
    const BuiltinShaderParamValues& params = m_Device.GetBuiltinParamValues();
    // Starts at 1 because the matrix without a number, _World2Shadow, is the one
    // SetLightShadowProps writes.
    for (int i = 1; i < 4; ++i)
    {
        const int index = GetBuiltinMatrixParamIndex(("_World2Shadow" + std::to_string(i)).c_str());
        EXPECT_EQ(params.GetMatrixParam(index).GetPosition(), Vector3f(float(i), 0, 0)) << i;
    }
    // Five split distances make four ranges: near takes entries 0 to 3 and far entries 1 to 4, so
    // each cascade ends where the next begins.
    EXPECT_EQ(params.GetVectorParam(GetBuiltinVectorParamIndex("_LightSplitsNear")), Vector4f(0.3f, 10, 30, 70));
    EXPECT_EQ(params.GetVectorParam(GetBuiltinVectorParamIndex("_LightSplitsFar")), Vector4f(10, 30, 70, 150));
    EXPECT_EQ(params.GetVectorParam(GetBuiltinVectorParamIndex("quarn_ShadowSplitSpheres2")), spheres[2]);
    // Gathers the w of the four spheres as it stands; no squaring happens on the way.
    EXPECT_EQ(params.GetVectorParam(GetBuiltinVectorParamIndex("quarn_ShadowSplitSqRadii")), Vector4f(4, 8, 12, 16));
}
} // namespace
