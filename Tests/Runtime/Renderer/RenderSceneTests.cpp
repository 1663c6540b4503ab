/*
 * Exercises scene node storage, visibility messages, culling, light lists, LOD selection and
 * occlusion data on small inputs whose answer is worked out by hand or by the one-node tests. The
 * fixture puts a probe in the place of Light, so that messages land in a shared log and can run a
 * hook in the middle of a cull. Its tests add renderers, fill the culling parameters from the
 * scene's arrays, cull, and then read nodes, handles and the log. The tests without the fixture
 * hand made-up nodes and boxes straight to the culling functions. Log, hooks and the choice of
 * culling path are process-wide, so they are put back between tests.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Camera/SceneSettings.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Tests/Runtime/Renderer/RendererTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredBytes.h"

using ::testing::ElementsAre;

namespace
{
// What the probe's handler of a message does besides logging.
template<const MessageIdentifier& message>
std::function<void(Object&)>& MessageHook()
{
    // Each instantiation has its own static, so there is one hook per message. It lives outside
    // the probe because the registered handler is a plain function and can carry no state of its
    // own.
    static std::function<void(Object&)> hook;
    return hook;
}

template<const MessageIdentifier& message>
void HookedCallback(Object* receiver, int messageID, MessageData& data)
{
    // The message is logged before the hook runs, so the counts hold whatever the hook does to the
    // scene. An unset hook has to be tested for first: calling an empty std::function throws.
    ProbeMessageCallback(receiver, messageID, data);
    if (MessageHook<message>())
        MessageHook<message>()(*receiver);
}

std::function<void(Object&)>& WillRenderHook()
{
    return MessageHook<kOnWillRenderObject>();
}

std::function<void(Object&)>& BecameVisibleHook()
{
    return MessageHook<kBecameVisible>();
}

void RegisterSceneProbeMessages()
{
    // The shared registration runs first; the two lines after it point these two Light messages at
    // HookedCallback, so only OnBecameVisible and OnWillRenderObject can run a hook.
    RegisterVisibilityProbeMessages();
    Quarn::GameObject::RegisterMessageHandler(ClassID_Light, kBecameVisible, &HookedCallback<kBecameVisible>, 0);
    Quarn::GameObject::RegisterMessageHandler(ClassID_Light, kOnWillRenderObject, &HookedCallback<kOnWillRenderObject>, 0);
}

class RenderSceneTest : public RendererFixture
{
protected:
    void SetUp() override
    {
        // The classes are registered before the engine is created, since the engine's options
        // below name them by class ID. The test renderer stands in for the mesh renderer, and the
        // probe for the light.
        RegisterInitializeClassCallback(ClassID_MeshRenderer, &TestRenderer::RegisterTestClass, nullptr, nullptr, nullptr);
        LeaveProbeClass<ClassID_Light>(ClassID_Behaviour, &RegisterSceneProbeMessages);
        RegisterClass_SceneSettings();
        RegisterClass_OcclusionPortal();
        m_Engine = new ScopedEngine(ProbeEngineOptions({ClassID_MeshRenderer, ClassID_Light, ClassID_SceneSettings}));
        // The log and the hooks outlive a test, so each test starts with them empty; otherwise the
        // message counts would include what an earlier test left.
        ProbeLog().clear();
        WillRenderHook() = nullptr;
        BecameVisibleHook() = nullptr;
    }
    void TearDown() override
    {
        // Hooks capture locals of the test body by reference, and those are gone by now. They are
        // emptied before the base tear-down, so that no message sent while objects go away can
        // reach them.
        WillRenderHook() = nullptr;
        BecameVisibleHook() = nullptr;
        RendererFixture::TearDown();
    }

    // A registered renderer at x with a probe that hears its visibility messages.
    TestRenderer& Add(float x, bool wantsWillRender = false)
    {
        TestRenderer& renderer = NewRenderer();
        renderer.GetTransform().SetLocalPosition(Vector3f(x, 0.0F, 0.0F));
        ProbeComponentBase& probe = AddComponentOfClass<ProbeComponentBase>(renderer.GetGameObject(), ClassID_Light);
        if (wantsWillRender)
        {
            // The mask changes after the component was added, so the game object has to be told to
            // gather its supported messages again. Without that, the node would not be marked as
            // wanting OnWillRenderObject.
            probe.m_SupportedMask = Quarn::kSupportsWillRenderObject;
            renderer.GetGameObject().SetSupportedMessagesDirty();
        }
        // Brings the scene up to date at once, because callers read node counts and handles
        // straight after Add.
        Renderer::UpdateAllRenderersInternal();
        return renderer;
    }

    // Every layer, and the scene's static and dynamic renderers.
    static SceneCullingParameters EverythingInView(Quarn::Scene& scene)
    {
        // The lists hold raw pointers and counts from the scene, not copies. Fill them after
        // BeginCameraRender, which may rebuild the static range, and do not use them past
        // EndCameraRender, which may remove nodes. No plane is set, so no box is rejected for
        // where it lies.
        SceneCullingParameters parameters;
        parameters.cullingMask = ~0U;
        parameters.renderers[kStaticRenderers] = {scene.GetStaticBoundingBoxes(), scene.GetStaticSceneNodes(), scene.GetStaticObjectCount()};
        parameters.renderers[kDynamicRenderers] = {scene.GetDynamicBoundingBoxes(), scene.GetDynamicSceneNodes(), scene.GetDynamicObjectCount()};
        return parameters;
    }

    // One camera that sees everything: culls the scene and tells it what was seen.
    static void CullEverything()
    {
        Quarn::Scene& scene = Quarn::GetScene();
        // The order matters: beginning the camera can put a new static range in place, Init sizes
        // the output from the lists, and only the end of the camera carries out the removals that
        // were held back during the cull.
        scene.BeginCameraRender();
        SceneCullingParameters parameters = EverythingInView(scene);
        CullResults results;
        results.Init(parameters.renderers);
        CullScene(parameters, results);
        scene.EndCameraRender();
    }

    static size_t Count(const char* what) { return ProbeEvents(what).size(); }

    // Every node's renderer knows its index.
    static void ExpectHandlesConsistent()
    {
        Quarn::Scene& scene = Quarn::GetScene();
        for (int i = 0; i < scene.GetNodeCount(); ++i)
        {
            const BaseRenderer* renderer = scene.GetRendererNode(i).renderer;
            // A static node can stand without a renderer, as a placeholder or after its renderer
            // left, and then there is no handle to compare.
            if (renderer != nullptr)
            {
                EXPECT_EQ(static_cast<const Renderer*>(renderer)->GetSceneHandle(), i) << i;
            }
        }
    }
};
}

TEST_F(RenderSceneTest, RemovingAMiddleNodeMovesTheLastInWithItsDirtyBoundsAndVisibility)
{
    Add(0.0F);
    Add(1.0F);
    Add(2.0F);
    Quarn::Scene& scene = Quarn::GetScene();
    ASSERT_EQ(scene.GetNodeCount(), 3);
    // Kept as references, because the indices are about to change: the last renderer goes from
    // node 2 to node 1 when the middle one leaves.
    TestRenderer& last = *static_cast<TestRenderer*>(scene.GetRendererNode(2).renderer);
    TestRenderer& middle = *static_cast<TestRenderer*>(scene.GetRendererNode(1).renderer);

    CullEverything();
    EXPECT_EQ(Count("message:OnBecameVisible"), 3u);
    // Moved after the cull, so that node 2 carries a dirty flag and a visibility byte at the
    // moment it is moved. Both have to travel with it.
    last.GetTransform().SetLocalPosition(Vector3f(7.0F, 0.0F, 0.0F));
    ASSERT_TRUE(scene.GetRendererNode(2).boundsDirty);

    middle.SetEnabled(false);
    ASSERT_EQ(scene.GetNodeCount(), 2);
    EXPECT_EQ(last.GetSceneHandle(), 1);
    EXPECT_TRUE(scene.GetRendererNode(1).boundsDirty);
    // The byte moved along with the node. Had node 1 kept the byte of the removed renderer, or a
    // cleared one, a message would be repeated or lost in the steps below.
    EXPECT_EQ(scene.GetVisibilityByte(1), kVisibleThisFrame | kBecameVisibleSent);
    scene.RecalculateDirtyBounds();
    // The centre is the new x = 7, not the 2 it was added at, which shows that the dirty flag led
    // to the right renderer's bounds after the move.
    EXPECT_EQ(scene.GetRendererAABB(1).GetCenter(), Vector3f(7.0F, 0.0F, 0.0F));

    // The moved renderer was told already: neither a second "visible" nor a late "invisible".
    ProbeLog().clear();
    CullEverything();
    scene.NotifyInvisible();
    CullEverything();
    EXPECT_EQ(Count("message:OnBecameVisible"), 0u);
    EXPECT_EQ(Count("message:OnBecameInvisible"), 0u);
    ExpectHandlesConsistent();

    // Removing the last node only shrinks the arrays.
    last.SetEnabled(false);
    EXPECT_EQ(scene.GetNodeCount(), 1);
    ExpectHandlesConsistent();

    LogCapture capture;
    // One node is left, so 5 lies past the end and -1 below the start. Each call logs one message,
    // returns null and leaves the array alone.
    EXPECT_EQ(scene.RemoveRenderer(5), nullptr);
    EXPECT_EQ(scene.RemoveRenderer(-1), nullptr);
    EXPECT_THAT(capture.Messages(), ElementsAre("Invalid SceneHandle", "Invalid SceneHandle"));
    EXPECT_EQ(scene.GetNodeCount(), 1);
}

TEST_F(RenderSceneTest, VisibilityNoticesOncePerChange)
{
    Add(0.0F);
    Quarn::Scene& scene = Quarn::GetScene();
    // Two cameras in one frame, then a frame that still sees it.
    CullEverything();
    // The second camera finds the node already told, so the count stays at one.
    CullEverything();
    EXPECT_EQ(Count("message:OnBecameVisible"), 1u);
    // NotifyInvisible closes a frame. The first call after a cull sends nothing, because the node
    // was seen in that frame; a further call with no cull in between finds it unseen and sends the
    // one "invisible" message.
    scene.NotifyInvisible();
    CullEverything();
    scene.NotifyInvisible();
    EXPECT_EQ(Count("message:OnBecameVisible"), 1u);
    EXPECT_EQ(Count("message:OnBecameInvisible"), 0u);
    // A frame without any camera seeing it.
    scene.NotifyInvisible();
    EXPECT_EQ(Count("message:OnBecameInvisible"), 1u);
    // The node was told already, so another frame without a camera adds no second message.
    scene.NotifyInvisible();
    EXPECT_EQ(Count("message:OnBecameInvisible"), 1u);
}

TEST_F(RenderSceneTest, RemovalsDuringWillRenderObjectWaitForTheCameraEnd)
{
    for (int i = 0; i < 5; ++i)
        Add(float(i), true);
    Quarn::Scene& scene = Quarn::GetScene();
    // Nodes 1 and 3 are taken from the middle of the list, with nodes still to be visited behind
    // them, so an early removal would shift what the running cull is reading.
    Renderer* first = static_cast<Renderer*>(scene.GetRendererNode(1).renderer);
    Renderer* second = static_cast<Renderer*>(scene.GetRendererNode(3).renderer);
    int pendingSeen = -1;
    WillRenderHook() = [&](Object&) {
        // The hook runs once for each of the five renderers, but acts only in the first call;
        // afterwards the first renderer is disabled and the hook returns.
        if (!first->GetEnabled())
            return;
        first->SetEnabled(false);
        second->SetEnabled(false);
        // Additions asked meanwhile are refused.
        EXPECT_EQ(scene.AddRenderer(first), kInvalidSceneHandle);
        // Still 5: disabling only marks the nodes as pending while the scene prevents changes, so
        // the indices held by the running cull stay valid.
        pendingSeen = scene.GetNodeCount();
        EXPECT_TRUE(scene.GetRendererNode(1).removalPending);
    };
    CullEverything();
    EXPECT_EQ(pendingSeen, 5);
    // All five renderers hear the message, the two disabled half-way included, because the set of
    // visible nodes was fixed before the callbacks began.
    EXPECT_EQ(Count("message:OnWillRenderObject"), 5u);
    // The end of the camera carries out the two pending removals: 5 - 2 = 3.
    EXPECT_EQ(scene.GetNodeCount(), 3);
    ExpectHandlesConsistent();
    EXPECT_FALSE(scene.IsPreventingAddRemove());
}

TEST_F(RenderSceneTest, PendingNodesAreSkippedByCulling)
{
    Add(0.0F);
    Add(1.0F);
    Quarn::Scene& scene = Quarn::GetScene();
    // Disabling a renderer while changes are prevented leaves its node in place, marked as
    // pending. Lifting the prevention does not remove it yet, so the cull below meets a pending
    // node.
    scene.SetPreventAddRemoveRenderer(true);
    static_cast<Renderer*>(scene.GetRendererNode(0).renderer)->SetEnabled(false);
    scene.SetPreventAddRemoveRenderer(false);
    SceneCullingParameters parameters;
    parameters.cullingMask = ~0U;
    parameters.renderers[kDynamicRenderers] = {scene.GetDynamicBoundingBoxes(), scene.GetDynamicSceneNodes(), scene.GetDynamicObjectCount()};
    CullResults results;
    results.Init(parameters.renderers);
    CullScene(parameters, results);
    // Both nodes are still in the list, and only index 1 is kept. The pending node 0 goes at
    // EndCameraRender, which leaves one node.
    ASSERT_EQ(results.output.visible[kDynamicRenderers].size, 1);
    EXPECT_EQ(results.output.visible[kDynamicRenderers].indices[0], 1);
    scene.EndCameraRender();
    EXPECT_EQ(scene.GetNodeCount(), 1);
    ExpectHandlesConsistent();
}

TEST(SceneCulling, OneNodePerCaseAcrossTheFiveLists)
{
    // Any address that is not null will do: culling only compares the pointer with null. It must
    // not be followed, here or in the other tests that use it.
    BaseRenderer* const someRenderer = reinterpret_cast<BaseRenderer*>(uintptr_t(16));
    // Indexed by LOD group. A node is kept when its own mask shares a bit with its group's: 0x3 &
    // 0x2 is not zero for group 1, while group 2 has no bits at all. Group 9 lies past the count
    // of 3 and hides its node.
    const uint8_t lodMasks[3] = {0, 0x2, 0x0};
    struct Case
    {
        const char* what;
        SceneNode node;
        Vector3f centre;
        int layerCull;
        float layerDistance;
        bool extraPlane;
        bool visible;
    };
    SceneNode plain;
    plain.renderer = someRenderer;
    plain.layer = 3;
    SceneNode maskedLayer = plain;
    maskedLayer.layer = 5;
    SceneNode badLayer = plain;
    // Layers are bits of a 32-bit mask. 40 has no bit there, and shifting by it would be
    // undefined, so the layer has to be refused before the mask is read.
    badLayer.layer = 40;
    SceneNode noRenderer = plain;
    noRenderer.renderer = nullptr;
    SceneNode pending = plain;
    pending.removalPending = true;
    SceneNode lodShown = plain;
    lodShown.lodGroupIndex = 1;
    lodShown.lodMask = 0x3;
    SceneNode lodHidden = plain;
    lodHidden.lodGroupIndex = 2;
    lodHidden.lodMask = 0x1;
    SceneNode lodUnknownGroup = plain;
    lodUnknownGroup.lodGroupIndex = 9;
    lodUnknownGroup.lodMask = 0x1;
    // In front of the camera, which looks down -z. Every box has the extent 1, so this one spans z
    // from -6 to -4.
    const Vector3f origin(0.0F, 0.0F, -5.0F);
    // The spherical limit measures to the box's centre: at 10.5 the near face is only 9.5 away,
    // yet the node is dropped. The layer's far plane counts the extent too: -22 + 20 + 1 = -1 is
    // outside, and -19 + 20 + 1 = 2 is inside. The extra plane gives -3 + 1 + 1 = -1, which is
    // outside.
    const Case cases[] = {
        {"plain", plain, origin, kLayerCullNone, 0.0F, false, true},
        {"layer outside the mask", maskedLayer, origin, kLayerCullNone, 0.0F, false, false},
        {"layer beyond 31", badLayer, origin, kLayerCullNone, 0.0F, false, false},
        {"no renderer", noRenderer, origin, kLayerCullNone, 0.0F, false, false},
        {"removal pending", pending, origin, kLayerCullNone, 0.0F, false, false},
        {"LOD shares a bit", lodShown, origin, kLayerCullNone, 0.0F, false, true},
        {"LOD shares none", lodHidden, origin, kLayerCullNone, 0.0F, false, false},
        {"LOD group without a mask", lodUnknownGroup, origin, kLayerCullNone, 0.0F, false, false},
        {"outside the frustum", plain, Vector3f(0.0F, 0.0F, 5.0F), kLayerCullNone, 0.0F, false, false},
        {"spherical 10, centre 10.5 away", plain, Vector3f(0.0F, 0.0F, -10.5F), kLayerCullSpherical, 10.0F, false, false},
        {"spherical 10, centre 9.5 away", plain, Vector3f(0.0F, 0.0F, -9.5F), kLayerCullSpherical, 10.0F, false, true},
        {"spherical 0 is no limit", plain, Vector3f(0.0F, 0.0F, -900.0F), kLayerCullSpherical, 0.0F, false, true},
        {"far plane of the layer at 20", plain, Vector3f(0.0F, 0.0F, -22.0F), kLayerCullFarPlane, 20.0F, false, false},
        {"within the layer's far plane", plain, Vector3f(0.0F, 0.0F, -19.0F), kLayerCullFarPlane, 20.0F, false, true},
        {"extra plane", plain, Vector3f(-3.0F, 0.0F, -5.0F), kLayerCullNone, 0.0F, true, false},
    };
    for (const Case& c : cases)
    {
        SceneCullingParameters parameters;
        parameters.cullingMask = ~(1U << 5);
        parameters.lodMasks = lodMasks;
        parameters.lodGroupCount = 3;
        parameters.layerCull = c.layerCull;
        // Only layer 3, the layer of the plain node, gets a distance. What the distance means
        // depends on the case's layerCull, and 0 is no limit.
        parameters.layerFarCullDistances[3] = c.layerDistance;
        // Looking down -z from the origin: a box in front (z < 0) passes; far plane at 1000.
        parameters.cullingPlanes[0] = Plane(Vector3f(0.0F, 0.0F, -1.0F), 0.0F);
        for (int p = 1; p < 5; ++p)
            parameters.cullingPlanes[p] = Plane(Vector3f(0.0F, 1.0F, 0.0F), 1000.0F);
        // The far plane sits at index 5, and a layer's far distance is weighed against this entry,
        // so it has to stay in that place. The four planes before it lie 1000 away and reject none
        // of the boxes used here.
        parameters.cullingPlanes[5] = Plane(Vector3f(0.0F, 0.0F, 1.0F), 1000.0F);
        parameters.cullingPlaneCount = 6;
        if (c.extraPlane)
            parameters.cullingPlanes[parameters.cullingPlaneCount++] = Plane(Vector3f(1.0F, 0.0F, 0.0F), 1.0F);
        // The node sits in every list, behind a node the camera cannot see.
        SceneNode nodes[2] = {noRenderer, c.node};
        const AABB boxes[2] = {AABB(origin, Vector3f(1.0F, 1.0F, 1.0F)), AABB(c.centre, Vector3f(1.0F, 1.0F, 1.0F))};
        // Each of the renderer lists gets the same two nodes, so every list has to give the same
        // answer on its own.
        for (RendererCullData& list : parameters.renderers)
            list = {boxes, nodes, 2};
        CullingOutput output;
        CreateCullingOutput(parameters.renderers, output);
        CullSceneWithoutUmbra(parameters, output);
        for (int l = 0; l < kRendererListCount; ++l)
        {
            const IndexList& list = output.visible[l];
            if (c.visible)
            {
                ASSERT_EQ(list.size, 1) << c.what << " list " << l;
                EXPECT_EQ(list.indices[0], 1) << c.what;
            }
            else
                EXPECT_EQ(list.size, 0) << c.what << " list " << l;
        }
        // The output made by CreateCullingOutput is given back by hand; a fresh one is made for
        // each case.
        DestroyCullingOutput(output);
    }
}

// The planes are tested several at a time: every plane count keeps exactly the boxes outside none of
// them by the one-plane test, boxes touching a plane (sum 0) and NaN boxes included. With per-layer
// far planes, layers whose distance is the frustum's own skip their test: the answers stay the
// node test's.
TEST(SceneCulling, PlaneCullingAgreesWithTheOnePlaneTest)
{
    // The fixed seed repeats the same sequence in every run, so a failing plane count can be run
    // again.
    std::mt19937 random(47);
    const auto value = [&](float range) { return std::uniform_real_distribution<float>(-range, range)(random); };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<AABB> boxes;
    for (int i = 0; i < 400; ++i)
        boxes.push_back(AABB(Vector3f(value(20.0F), value(20.0F), value(20.0F)),
                             Vector3f(std::fabs(value(3.0F)), std::fabs(value(3.0F)), std::fabs(value(3.0F)))));
    // Touching the plane x = 2 from outside, and a box with a NaN centre.
    boxes.push_back(AABB(Vector3f(3.0F, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F)));
    // Index 401. Any comparison with NaN is false, so "outside" never comes true for this box; a
    // path that asks "inside" instead would drop it.
    boxes.push_back(AABB(Vector3f(nan, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F)));
    BaseRenderer* const someRenderer = reinterpret_cast<BaseRenderer*>(uintptr_t(16));
    std::vector<SceneNode> nodes(boxes.size());
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        nodes[i].renderer = someRenderer;
        // The layers go round 0, 1, 2, so that each of the three layer distances set below meets
        // about a third of the boxes.
        nodes[i].layer = uint32_t(i % 3);
    }

    // Runs through the plane counts twice. Up to kMaxCullingPlanes the loop value is the count
    // itself, without layer distances; after that, the same counts from 0 to kMaxCullingPlanes
    // come again with layer far planes, hence the "- kMaxCullingPlanes - 1".
    for (int planeCount = 0; planeCount <= 2 * kMaxCullingPlanes + 1; ++planeCount)
    {
        const bool layerFarPlanes = planeCount > kMaxCullingPlanes;
        SCOPED_TRACE(planeCount);
        SceneCullingParameters parameters;
        parameters.cullingMask = ~0U;
        parameters.cullingPlaneCount = layerFarPlanes ? planeCount - kMaxCullingPlanes - 1 : planeCount;
        // The z part of the normal is negative zero. It must add nothing to the sum, whichever way
        // a path reads its sign.
        for (int p = 0; p < parameters.cullingPlaneCount; ++p)
            parameters.cullingPlanes[p] = Plane(Vector3f(value(1.0F), value(1.0F), -0.0F), value(15.0F));
        // Plane 0 is always x = 2, the one box 400 touches; the random planes follow it.
        if (parameters.cullingPlaneCount > 0)
            parameters.cullingPlanes[0] = Plane(Vector3f(-1.0F, 0.0F, 0.0F), 2.0F);
        if (layerFarPlanes)
        {
            // Layer 0 nearer than plane 5, layer 1 at it, layer 2 beyond it.
            parameters.layerCull = kLayerCullFarPlane;
            parameters.layerFarCullDistances[0] = parameters.cullingPlanes[5].distance - 4.0F;
            parameters.layerFarCullDistances[1] = parameters.cullingPlanes[5].distance;
            parameters.layerFarCullDistances[2] = parameters.cullingPlanes[5].distance + 4.0F;
        }
        parameters.renderers[kDynamicRenderers] = {boxes.data(), nodes.data(), int(boxes.size())};
        std::vector<int> expected;
        for (int i = 0; i < int(boxes.size()); ++i)
        {
            // The answer to compare with: the node test, which covers mask and layer distance, and
            // then each plane singly. Indices are gathered in list order, and the culling output
            // must have the same order.
            bool inside = IsNodeVisible(nodes[size_t(i)], boxes[size_t(i)], parameters);
            for (int p = 0; p < parameters.cullingPlaneCount; ++p)
                inside = inside && !IsAABBOutsidePlane(boxes[size_t(i)], parameters.cullingPlanes[p]);
            if (inside)
                expected.push_back(i);
        }
        CullingOutput output;
        CreateCullingOutput(parameters.renderers, output);
        CullSceneWithoutUmbra(parameters, output);
        const IndexList& list = output.visible[kDynamicRenderers];
        EXPECT_EQ(std::vector<int>(list.indices, list.indices + list.size), expected);
        // Only here is x = 2 the single plane. With more planes a random one may well reject the
        // touching box, so its presence can be demanded in this pass alone.
        if (planeCount == 1)
        {
            EXPECT_EQ(std::count(expected.begin(), expected.end(), 400), 1) << "the touching box stays";
        }
        // Demanded only without layer distances; in the later passes the expected list alone
        // decides about the NaN box.
        if (!layerFarPlanes)
        {
            EXPECT_EQ(std::count(expected.begin(), expected.end(), 401), 1) << "a NaN box fails no test";
        }
        DestroyCullingOutput(output);
    }
}

// Sixteen nodes a step test the node words in registers: every path keeps the nodes the one-node
// tests keep, whatever lies in the words the tests do not read, across group ends and tails, and
// stops at the list's room in the same place. Culling also tells whether a node it kept wants
// "OnWillRenderObject": each kept node in turn does, then none, then only one left out (past the
// room, where there is one).
TEST(SceneCulling, SixteenAndFourBoxStepsKeepTheNodesOfTheOneNodeTest)
{
    std::mt19937 random(12);
    // One generator feeds positions, extents, planes and flags, so adding or moving a draw changes
    // all the values after it.
    const auto value = [&](float range) { return std::uniform_real_distribution<float>(-range, range)(random); };
    const auto chance = [&](int percent) { return int(random() % 100) < percent; };
    // One mask per group for the four groups. The nodes below draw groups 0 to 4, so some name a
    // group just past the count.
    const uint8_t lodMasks[4] = {0x1, 0x2, 0x0, 0x6};
    struct Case
    {
        int count;
        int layerCull;
        int room; // -1: the list's own
    };
    // The counts lie around the group size: 15 is a tail alone, 16 one full group, 17 a group and
    // one, 47 two groups and 15, and 333 twenty groups and 13. The rooms 21 and 5 are no multiples
    // of 4 or 16, so the list fills up inside a group.
    const Case cases[] = {
        {0, kLayerCullNone, -1},     {15, kLayerCullNone, -1},      {16, kLayerCullNone, -1},
        {17, kLayerCullFarPlane, -1}, {47, kLayerCullSpherical, -1}, {333, kLayerCullFarPlane, -1},
        {333, kLayerCullNone, -1},   {333, kLayerCullNone, 21},     {64, kLayerCullNone, 5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.count << " nodes, layer cull " << c.layerCull << ", room " << c.room);
        std::vector<AABB> boxes;
        std::vector<SceneNode> nodes(size_t(c.count));
        for (int i = 0; i < c.count; ++i)
        {
            boxes.push_back(AABB(Vector3f(value(20.0F), value(20.0F), value(20.0F)),
                                 Vector3f(std::fabs(value(3.0F)), std::fabs(value(3.0F)), std::fabs(value(3.0F)))));
            // Garbage in every byte first, the padding included.
            SceneNode& node = nodes[size_t(i)];
            // The tested fields are written over this garbage, while occlusionIndex and the
            // padding keep it. A path that reads a neighbouring word or byte by mistake then gives
            // a different list.
            std::generate_n(reinterpret_cast<uint8_t*>(&node), sizeof(SceneNode), [&] { return uint8_t(random()); });
            // The address 1 << 40 has only zeros in its low 32 bits. A test that looks at half of
            // the pointer would take it for null.
            node.renderer = chance(10) ? nullptr : reinterpret_cast<BaseRenderer*>(uintptr_t(random() % 4 == 0 ? 1ULL << 40 : 16));
            // A few layers lie from 32 to 331, past the bits of the culling mask; the others are 0
            // to 5, of which the mask below shuts out layer 4.
            node.layer = chance(5) ? 32 + random() % 300 : random() % 6;
            // A node with the mask 0 belongs to no LOD group and skips that test, whatever its
            // group index says. Masks up to 7 share bits with some of the groups' masks and not
            // with others.
            node.lodMask = chance(20) ? random() % 8 : 0;
            node.lodGroupIndex = random() % 5;
            node.wantsWillRenderObject = false;
            node.boundsDirty = chance(50);
            node.removalPending = chance(10);
        }
        SceneCullingParameters parameters;
        parameters.cullingMask = ~(1U << 4);
        parameters.lodMasks = lodMasks;
        parameters.lodGroupCount = 4;
        // Away from the origin, so that spherical distances have to be measured from the camera
        // and not from zero.
        parameters.position = Vector3f(1.0F, 2.0F, 3.0F);
        parameters.cullingPlaneCount = 6;
        for (int p = 0; p < 6; ++p)
            parameters.cullingPlanes[p] = Plane(Vector3f(value(1.0F), value(1.0F), value(1.0F)), 12.0F + value(6.0F));
        // In the spherical case the radii go round 0, 10 and 20 by layer, where 0 is no limit.
        // Otherwise layer 0 ends 1 before the far plane, layer 1 at it, and each later layer 1
        // further on.
        parameters.layerCull = c.layerCull;
        // Layer 1 at the frustum's far plane, the others nearer or beyond it (spherical: radii).
        for (int layer = 0; layer < kCullingLayerCount; ++layer)
            parameters.layerFarCullDistances[layer] = c.layerCull == kLayerCullSpherical ? float(layer % 3) * 10.0F
                                                                                          : parameters.cullingPlanes[5].distance + float(layer - 1);
        parameters.renderers[kDynamicRenderers] = {boxes.data(), nodes.data(), c.count};
        std::vector<int> expected;
        for (int i = 0; i < c.count; ++i)
        {
            // The same one-node answer as in the test above: node test first, then each plane. It
            // knows nothing of groups, tails or room.
            bool inside = IsNodeVisible(nodes[size_t(i)], boxes[size_t(i)], parameters);
            for (int p = 0; p < parameters.cullingPlaneCount; ++p)
                inside = inside && !IsAABBOutsidePlane(boxes[size_t(i)], parameters.cullingPlanes[p]);
            if (inside)
                expected.push_back(i);
        }
        if (c.count > 0)
        {
            // Guards the case itself. With 64 nodes and room 5 more than 8 must be kept, so the
            // room is sure to run out; in the others more than an eighth stays, so the lists are
            // never nearly empty.
            ASSERT_GT(int(expected.size()), std::max(c.room, c.count / 8)) << "the case should keep more";
        }
        // A full list keeps the first nodes that pass, so the expected list is cut at the same
        // place.
        if (c.room >= 0)
            expected.resize(size_t(c.room));
        // Finds the lowest index that is not in the expected list. If every node was kept, this
        // ends at the count and adds no case below.
        int leftOut = 0;
        while (leftOut < c.count && std::count(expected.begin(), expected.end(), leftOut) != 0)
            ++leftOut;
        // -1: none wants.
        std::vector<int> wanting(expected.begin(), expected.end());
        wanting.push_back(-1);
        if (leftOut < c.count)
            wanting.push_back(leftOut);
        for (const int w : wanting)
        {
            SCOPED_TRACE(testing::Message() << "node " << w << " wants OnWillRenderObject");
            // One node at a time wants the callback. The flag is taken back at the end of the
            // step, so it never adds to the next one.
            if (w >= 0)
                nodes[size_t(w)].wantsWillRenderObject = true;
            // False for -1 and for the node left out: a node that is not in the list must not
            // raise the flag, even if it wants the callback.
            const bool kept = std::count(expected.begin(), expected.end(), w) != 0;
            for (const bool wide : {false, true})
            {
                SCOPED_TRACE(wide ? "sixteen a step" : "four a step");
                UseAVX512Culling(wide);
                CullingOutput output;
                CreateCullingOutput(parameters.renderers, output);
                // Lowering the reserved size makes the list full early without a smaller
                // allocation.
                if (c.room >= 0)
                    output.visible[kDynamicRenderers].reserved = c.room;
                // Starts as the opposite of the right answer, so the cull has to write it in both
                // directions; leaving it untouched fails.
                bool anyWillRender = !kept;
                CullSceneWithoutUmbra(parameters, output, &anyWillRender);
                const IndexList& list = output.visible[kDynamicRenderers];
                EXPECT_EQ(std::vector<int>(list.indices, list.indices + list.size), expected);
                EXPECT_EQ(anyWillRender, kept);
                DestroyCullingOutput(output);
            }
            if (w >= 0)
                nodes[size_t(w)].wantsWillRenderObject = false;
        }
        // The choice of path is process-wide, so it is set back to the wide one for the tests that
        // follow.
        UseAVX512Culling(true);
    }
}

// One node differs from plain visible neighbours in exactly one tested property (or its box in where
// it lies against a plane), in every lane of the sixteen-node groups and of the four-lane tail: both
// paths keep exactly what the one-node test keeps, and tell whether a kept node wants
// "OnWillRenderObject".
TEST(SceneCulling, EachTestedPropertyDecidesAloneInEveryLane)
{
    // Group 0 shows nothing and group 1 shows only bit 0x2.
    const uint8_t lodMasks[2] = {0x0, 0x2};
    SceneNode plain;
    plain.renderer = reinterpret_cast<BaseRenderer*>(uintptr_t(16));
    plain.layer = 3;
    const AABB box(Vector3f(0.0F, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* what;
        std::function<void(SceneNode&)> change;
        AABB box;
        bool visible;
    };
    // The layers 32 and 0x80000003 have the low five bits 0 and 3. A shift that uses only those
    // bits would take them for layers 0 and 3, which the mask lets through. The LOD mask
    // 0x80000000 is not zero, so it does name a group, but 0x80000000 & 0x2 is zero and the node
    // is hidden.
    const Case cases[] = {
        {"plain", [](SceneNode&) {}, box, true},
        {"no renderer", [](SceneNode& n) { n.renderer = nullptr; }, box, false},
        {"a renderer address above 32 bits", [](SceneNode& n) { n.renderer = reinterpret_cast<BaseRenderer*>(uintptr_t(1) << 40); }, box, true},
        {"layer outside the mask", [](SceneNode& n) { n.layer = 5; }, box, false},
        {"layer 32", [](SceneNode& n) { n.layer = 32; }, box, false},
        {"layer 0x80000003", [](SceneNode& n) { n.layer = 0x80000003U; }, box, false},
        {"layer beyond its radius", [](SceneNode& n) { n.layer = 6; }, box, false},
        {"layer within its radius", [](SceneNode& n) { n.layer = 7; }, box, true},
        {"removal pending", [](SceneNode& n) { n.removalPending = true; }, box, false},
        {"LOD mask sharing a bit", [](SceneNode& n) { n.lodGroupIndex = 1; n.lodMask = 0x3; }, box, true},
        {"LOD mask sharing none", [](SceneNode& n) { n.lodGroupIndex = 1; n.lodMask = 0x1; }, box, false},
        {"LOD mask with its top bit only", [](SceneNode& n) { n.lodGroupIndex = 1; n.lodMask = 0x80000000U; }, box, false},
        {"wants OnWillRenderObject", [](SceneNode& n) { n.wantsWillRenderObject = true; }, box, true},
        {"untested words and bytes set",
         [](SceneNode& n) {
             // None of these may change the answer: the node's LOD mask is 0, so its group index
             // is not to be looked up, even at 0xFFFFFFFF.
             n.occlusionIndex = -7;
             n.lodGroupIndex = 0xFFFFFFFFU;
             n.boundsDirty = true;
             uint8_t* bytes = reinterpret_cast<uint8_t*>(&n);
             // Fills everything behind removalPending up to the end of the node, padding included.
             // The flag itself is left out, since setting it would hide the node.
             for (size_t i = offsetof(SceneNode, removalPending) + 1; i < sizeof(SceneNode); ++i)
                 bytes[i] = 0xFF;
         },
         box, true},
        {"touching the plane x = 2", [](SceneNode&) {}, AABB(Vector3f(3.0F, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F)), true},
        {"one float beyond the plane x = 2", [](SceneNode&) {},
         AABB(Vector3f(3.0F, 0.0F, 0.0F), Vector3f(std::nextafter(1.0F, 0.0F), 1.0F, 1.0F)), false},
        {"NaN centre", [](SceneNode&) {}, AABB(Vector3f(nan, 0.0F, 0.0F), Vector3f(1.0F, 1.0F, 1.0F)), true},
    };
    SceneCullingParameters parameters;
    parameters.cullingMask = ~(1U << 5);
    parameters.lodMasks = lodMasks;
    parameters.lodGroupCount = 2;
    // The box at the origin is 50 away from the camera. That is beyond layer 6's radius of 10 and
    // within layer 7's 100, while layer 3 of the plain node has no radius set.
    parameters.position = Vector3f(0.0F, 50.0F, 0.0F);
    parameters.layerCull = kLayerCullSpherical;
    parameters.layerFarCullDistances[6] = 10.0F;
    parameters.layerFarCullDistances[7] = 100.0F;
    const Vector3f normals[6] = {Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                                 Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
    // Only plane 0, x = 2, lies near the boxes. The touching box gives -3 + 2 + 1 = 0 and stays;
    // with the next smaller float as its extent the sum falls just below 0 and the box goes.
    for (int p = 0; p < 6; ++p)
        parameters.cullingPlanes[p] = Plane(normals[p], p == 0 ? 2.0F : 1000.0F);
    parameters.cullingPlaneCount = 6;
    // Three groups of sixteen and a tail of five.
    const int count = 53;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SceneNode odd = plain;
        c.change(odd);
        bool visible = IsNodeVisible(odd, c.box, parameters);
        for (int p = 0; p < parameters.cullingPlaneCount; ++p)
            visible = visible && !IsAABBOutsidePlane(c.box, parameters.cullingPlanes[p]);
        // The one-node test is held against the hand-written answer first; it then serves as the
        // measure for both paths below.
        ASSERT_EQ(visible, c.visible) << "the one-node test";
        for (int at = 0; at < count; ++at)
        {
            // Fresh arrays for each place, so that exactly one node or box differs from its
            // neighbours and a failure names its lane.
            std::vector<SceneNode> nodes(count, plain);
            std::vector<AABB> boxes(count, box);
            nodes[size_t(at)] = odd;
            boxes[size_t(at)] = c.box;
            std::vector<int> expected;
            // All neighbours stay. Only the odd node's own index may be missing.
            for (int i = 0; i < count; ++i)
                if (i != at || visible)
                    expected.push_back(i);
            parameters.renderers[kDynamicRenderers] = {boxes.data(), nodes.data(), count};
            for (const bool wide : {false, true})
            {
                UseAVX512Culling(wide);
                CullingOutput output;
                CreateCullingOutput(parameters.renderers, output);
                bool anyWillRender = false;
                CullSceneWithoutUmbra(parameters, output, &anyWillRender);
                const IndexList& list = output.visible[kDynamicRenderers];
                EXPECT_EQ(std::vector<int>(list.indices, list.indices + list.size), expected)
                    << "at " << at << (wide ? ", sixteen a step" : ", four a step");
                // The plain nodes do not want the callback, so the flag can come only from the odd
                // node, and only if that node was kept.
                EXPECT_EQ(anyWillRender, visible && odd.wantsWillRenderObject) << "at " << at;
                DestroyCullingOutput(output);
            }
        }
    }
    // Puts the wide path back for the tests that follow.
    UseAVX512Culling(true);
}

TEST_F(RenderSceneTest, AnEmptySceneCullsToEmptyListsAndOneOffset)
{
    Quarn::Scene& scene = Quarn::GetScene();
    SceneCullingParameters parameters;
    parameters.cullingMask = ~0U;
    // Light culling is switched on as well, so that the per-object light lists are built for zero
    // nodes.
    parameters.cullLights = true;
    parameters.cullPerObjectLights = true;
    parameters.renderers[kDynamicRenderers] = {scene.GetDynamicBoundingBoxes(), scene.GetDynamicSceneNodes(), scene.GetDynamicObjectCount()};
    CullResults results;
    results.Init(parameters.renderers);
    CullScene(parameters, results);
    for (const IndexList& list : results.output.visible)
        EXPECT_EQ(list.size, 0);
    EXPECT_TRUE(results.visibleNodes.empty());
    // Even without nodes the offsets hold the one entry 0 that starts and ends an empty list of
    // light indices.
    EXPECT_THAT(std::vector<uint32_t>(results.forwardLightOffsets.begin(), results.forwardLightOffsets.end()), ElementsAre(0u));
    // Closing a frame has to work on a scene without nodes too.
    scene.NotifyInvisible();
}

TEST_F(RenderSceneTest, VisibleNodesCarryTheRenderersTransform)
{
    TestRenderer& renderer = Add(4.0F);
    renderer.GetTransform().SetLocalPosition(Vector3f(6.0F, 0.0F, 0.0F));
    // The move leaves the node's bounds dirty; they are brought up to date before the cull reads
    // the boxes.
    Quarn::GetScene().RecalculateDirtyBounds();
    SceneCullingParameters parameters;
    parameters.cullingMask = ~0U;
    Quarn::Scene& scene = Quarn::GetScene();
    parameters.renderers[kDynamicRenderers] = {scene.GetDynamicBoundingBoxes(), scene.GetDynamicSceneNodes(), scene.GetDynamicObjectCount()};
    CullResults results;
    results.Init(parameters.renderers);
    CullScene(parameters, results);
    ASSERT_EQ(results.visibleNodes.size(), 1u);
    EXPECT_EQ(results.visibleNodes[0].renderer, static_cast<BaseRenderer*>(&renderer));
    // The renderer was added at x = 4, so 6 shows that the node holds the transform after the
    // move.
    EXPECT_EQ(results.visibleNodes[0].worldAABB.GetCenter(), Vector3f(6.0F, 0.0F, 0.0F));
    EXPECT_EQ(results.visibleNodes[0].lodFade, 0.0F);
}

// Visible nodes get their renderers and transforms in list order, the transforms as they are after
// the "OnWillRenderObject" callbacks (one moves another renderer), with and without a node that
// wants the callback.
TEST_F(RenderSceneTest, VisibleNodesTakeTheirTransformsAfterOnWillRenderObject)
{
    // Renderer 7 is the only one that asks for the callback, and the callback moves renderer 12.
    // The changed transform thus belongs to a different node from the one being told.
    std::vector<TestRenderer*> renderers;
    for (int i = 0; i < 20; ++i)
        renderers.push_back(&Add(float(i), i == 7));
    WillRenderHook() = [&](Object&) { renderers[12]->GetTransform().SetLocalPosition(Vector3f(12.0F, 3.0F, 0.0F)); };
    Quarn::Scene& scene = Quarn::GetScene();
    for (const bool anyWants : {true, false})
    {
        SCOPED_TRACE(anyWants ? "one wants the callback" : "none wants it");
        // The flag is cleared on the scene node itself, so the second camera sends no callback.
        // The y of -3 differs from the hook's 3, so a callback that ran anyway would show in the
        // centre.
        if (!anyWants)
        {
            scene.GetRendererNode(renderers[7]->GetSceneHandle()).wantsWillRenderObject = false;
            renderers[12]->GetTransform().SetLocalPosition(Vector3f(12.0F, -3.0F, 0.0F));
        }
        scene.BeginCameraRender();
        SceneCullingParameters parameters = EverythingInView(scene);
        CullResults results;
        results.Init(parameters.renderers);
        CullScene(parameters, results);
        // Nothing is culled away, so the sizes match, and the loop below may index both lists with
        // the same i.
        ASSERT_EQ(results.visibleNodes.size(), renderers.size());
        const IndexList& seen = results.output.visible[kDynamicRenderers];
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            const VisibleNode& node = results.visibleNodes[i];
            // The output's indices refer to the dynamic list, so they are looked up there; entry i
            // of the visible nodes must belong to entry i of the indices.
            BaseRenderer* renderer = scene.GetDynamicSceneNodes()[seen.indices[i]].renderer;
            EXPECT_EQ(node.renderer, renderer) << i;
            const TransformInfo& info = renderer->GetTransformInfo();
            // The comparison reads the first bytes of the visible node as a TransformInfo. It
            // relies on that being the node's leading part, and compares every byte of it with the
            // renderer's present state.
            EXPECT_EQ(std::memcmp(&node, &info, sizeof(TransformInfo)), 0) << i;
            EXPECT_EQ(node.lodFade, 0.0F);
        }
        const VisibleNode& moved = *std::find_if(results.visibleNodes.begin(), results.visibleNodes.end(),
                                                 [&](const VisibleNode& node) { return node.renderer == renderers[12]; });
        EXPECT_EQ(moved.worldAABB.GetCenter(), Vector3f(12.0F, anyWants ? 3.0F : -3.0F, 0.0F));
        // The log is not cleared between the cameras: the first adds the one message, and the
        // second must add none.
        EXPECT_EQ(Count("message:OnWillRenderObject"), 1u);
        scene.EndCameraRender();
    }
}

// With per-object light lists the nodes take their transforms before the callbacks already; they
// take them again when OnBecameVisible or OnWillRenderObject ran, which may have moved a renderer,
// and keep them when no callback ran.
TEST_F(RenderSceneTest, WithPerObjectLightsVisibleNodesStillHoldTheTransformsAfterTheCallbacks)
{
    std::vector<TestRenderer*> renderers;
    for (int i = 0; i < 20; ++i)
        renderers.push_back(&Add(float(i), i == 7));
    // Moves only y, so the x of 12 stays and the expected centre differs between the cases in one
    // number.
    const auto moveTo = [&](float y) { renderers[12]->GetTransform().SetLocalPosition(Vector3f(12.0F, y, 0.0F)); };
    Quarn::Scene& scene = Quarn::GetScene();
    struct Case
    {
        const char* name;
        bool wantsWillRender;
        float becameVisibleY, willRenderY, beforeY; // NaN: no move
        float expectedY;
    };
    const float none = std::numeric_limits<float>::quiet_NaN();
    // The first camera tells every renderer it became visible; the later ones tell none.
    const Case cases[] = {
        {"OnBecameVisible moves it", false, 2.0F, none, none, 2.0F},
        {"OnWillRenderObject moves it", true, none, 3.0F, none, 3.0F},
        {"moved before culling, no callback", false, none, none, -4.0F, -4.0F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set for each case on the node of renderer 7, which was added as wanting the callback.
        // The other renderers never ask for it.
        scene.GetRendererNode(renderers[7]->GetSceneHandle()).wantsWillRenderObject = c.wantsWillRender;
        // NaN stands for "no move" and has to be found with isnan, since it compares unequal even
        // to itself. Both hooks are set anew in each case because they refer to that case's
        // values.
        BecameVisibleHook() = [&](Object&) {
            if (!std::isnan(c.becameVisibleY))
                moveTo(c.becameVisibleY);
        };
        WillRenderHook() = [&](Object&) {
            if (!std::isnan(c.willRenderY))
                moveTo(c.willRenderY);
        };
        // Before the camera begins, so this move is an ordinary one that the first reading of the
        // transforms already sees.
        if (!std::isnan(c.beforeY))
            moveTo(c.beforeY);
        scene.BeginCameraRender();
        SceneCullingParameters parameters = EverythingInView(scene);
        parameters.cullLights = true;
        parameters.cullPerObjectLights = true;
        CullResults results;
        results.Init(parameters.renderers);
        // One directional light on every layer: every object's list holds it.
        ActiveLight& light = results.activeLights.lights.push_back();
        // The entry push_back hands out is set to a default light before its fields are filled in,
        // so that nothing is left to whatever the memory held.
        light = ActiveLight();
        light.cullingMask = -1;
        // The count has to agree with the lights array by hand, as the test fills the active
        // lights itself instead of letting the scene gather them.
        results.activeLights.numDirLights = 1;
        CullScene(parameters, results);
        ASSERT_EQ(results.visibleNodes.size(), renderers.size());
        // One light on every object: 20 nodes give 20 indices. This proves that the per-object
        // lists were really built, which is the path under test.
        ASSERT_EQ(results.forwardLightIndices.size(), renderers.size());
        for (size_t i = 0; i < renderers.size(); ++i)
        {
            const VisibleNode& node = results.visibleNodes[i];
            const TransformInfo& info = node.renderer->GetTransformInfo();
            EXPECT_EQ(std::memcmp(&node, &info, sizeof(TransformInfo)), 0) << i;
        }
        const VisibleNode& moved = *std::find_if(results.visibleNodes.begin(), results.visibleNodes.end(),
                                                 [&](const VisibleNode& node) { return node.renderer == renderers[12]; });
        // The cases leave y at 2, 3 and -4 in turn, so each one starts from a different value, and
        // a transform kept from before would show.
        EXPECT_EQ(moved.worldAABB.GetCenter(), Vector3f(12.0F, c.expectedY, 0.0F));
        scene.EndCameraRender();
    }
}

// A renderer that blends the scene's probes counts as lightmapped for its light list outside the
// vertex-lit path as soon as the scene has probes, with cells to blend or not: a light that only
// bakes is then left out.
TEST_F(RenderSceneTest, ProbeLitRenderersCountAsLightmappedWhileTheSceneHasProbes)
{
    TestRenderer& renderer = Add(0.0F);
    renderer.SetUseLightProbes(true);
    LightmapSettings& settings =
        *static_cast<LightmapSettings*>(Object::Produce(ClassID_LightmapSettings, 0, kMemBaseObject, kObjectCreateLocked));
    settings.Reset();
    settings.SetLightmapsMode(LightmapSettings::kSingleLightmapsMode);
    // The renderer's light list looks at the settings in this manager slot, so the object goes in
    // before the first cull and comes out before it is destroyed.
    SetManagerPtrInContext(kLightmapSettings, &settings);
    LightProbes empty, oneProbe;
    // One position with one set of coefficients and no cells: enough for the scene to count as
    // having probes, although there is nothing to blend between.
    oneProbe.GetData().positions.push_back(Vector3f(0.0F, 0.0F, 0.0F));
    oneProbe.GetData().coefficients.resize_initialized(1);
    struct Case
    {
        const char* name;
        LightProbes* probes;
        int renderPath;
        size_t lights;
    };
    const Case cases[] = {
        {"no probe set", nullptr, 1, 1},
        {"a set without probes", &empty, 1, 1},
        {"one probe and no cells", &oneProbe, 1, 0},
        {"the vertex-lit path", &oneProbe, 0, 1},
    };
    Quarn::Scene& scene = Quarn::GetScene();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The settings get a pointer to a local of this test, changed for each case and reset to
        // null before the locals go.
        settings.SetBuiltLightProbes(c.probes);
        scene.BeginCameraRender();
        SceneCullingParameters parameters = EverythingInView(scene);
        parameters.cullLights = true;
        parameters.cullPerObjectLights = true;
        parameters.renderPath = c.renderPath;
        CullResults results;
        results.Init(parameters.renderers);
        ActiveLight& light = results.activeLights.lights.push_back();
        light = ActiveLight();
        light.cullingMask = -1;
        light.lightmappingForRender = 1;
        results.activeLights.numDirLights = 1;
        CullScene(parameters, results);
        ASSERT_EQ(results.visibleNodes.size(), 1U);
        // One node and one light, so the number of indices is 1 when the light is in the node's
        // list and 0 when it was left out.
        EXPECT_EQ(results.forwardLightIndices.size(), c.lights);
        scene.EndCameraRender();
    }
    // Undone in this order: the settings let go of the local probes, the manager slot lets go of
    // the settings, and only then are the settings destroyed.
    settings.SetBuiltLightProbes(nullptr);
    SetManagerPtrInContext(kLightmapSettings, nullptr);
    DestroySingleObject(&settings);
}

TEST(LODSelection, MasksAndFadesPerGroup)
{
    struct Case
    {
        const char* what;
        int maximumLevel;
        float bias;
        bool orthographic;
        float orthoSize;
        float distance;
        float fadeDistance;
        int forced;
        uint8_t mask;
        float fade;
    };
    // Field of view 90 makes the perspective fudge 2: scaled distance = 2 x distance. Thresholds
    // 10, 20, 40; cull distance 100 (scaled).
    const Case cases[] = {
        {"near", 0, 1.0F, false, 0.0F, 2.0F, 0.0F, 0, 0x1, 1.0F},
        {"second level", 0, 1.0F, false, 0.0F, 7.0F, 0.0F, 0, 0x2, 1.0F},
        {"maximum level 1 skips level 0", 1, 1.0F, false, 0.0F, 2.0F, 0.0F, 0, 0x2, 1.0F},
        {"beyond every threshold", 0, 1.0F, false, 0.0F, 30.0F, 0.0F, 0, 0x0, 0.0F},
        {"beyond the cull distance", 0, 1.0F, false, 0.0F, 60.0F, 0.0F, 0, 0x0, 0.0F},
        {"bias 2 reaches twice as far", 0, 2.0F, false, 0.0F, 7.0F, 0.0F, 0, 0x1, 1.0F},
        {"forced mask 4", 0, 1.0F, false, 0.0F, 2.0F, 0.0F, 4, 0x4, 1.0F},
        {"cross-fade band", 0, 1.0F, false, 0.0F, 4.5F, 2.0F, 0, 0x3, 0.5F},
        {"orthographic size 3 (view 6)", 0, 1.0F, true, 3.0F, 2.0F, 0.0F, 0, 0x1, 1.0F},
        {"orthographic ignores distance", 0, 1.0F, true, 3.0F, 500.0F, 0.0F, 0, 0x1, 1.0F},
        {"orthographic size 6 (view 12)", 0, 1.0F, true, 6.0F, 2.0F, 0.0F, 0, 0x2, 1.0F},
    };
    // Worked through: distance 2 scales to 4, under 10, so level 0; 7 scales to 14, so level 1,
    // but with bias 2 it counts as 7 and gives level 0; 30 scales to 60, past 40, and shows
    // nothing. In the fade case 4.5 scales to 9, inside the band of 2 before 10, so levels 0 and 1
    // both show with (10 - 9) / 2 = 0.5. Orthographic size 6 makes a view of 12, so level 1, at
    // any distance.
    for (const Case& c : cases)
    {
        LODGroupManager manager;
        manager.SetLODBias(c.bias);
        manager.SetMaximumLODLevel(c.maximumLevel);
        LODGroupManager::LODSelectionData data = {};
        data.worldReferencePoint = Vector3f(0.0F, 0.0F, -c.distance);
        // The cull distance is kept squared, unlike the thresholds, which are plain distances.
        data.maxDistanceSqr = 100.0F * 100.0F;
        data.lodDistances[0] = 10.0F;
        data.lodDistances[1] = 20.0F;
        data.lodDistances[2] = 40.0F;
        data.lodCount = 3;
        data.fadeDistance = c.fadeDistance;
        data.forceLODLevelMask = c.forced;
        // Index 0 is a reserved entry, so the first group added gets 1. The output arrays
        // therefore need one place more than there are groups.
        ASSERT_EQ(manager.AddLODGroup(data), 1u);
        CullingParameters parameters;
        parameters.fieldOfView = 90.0F;
        parameters.isOrthographic = c.orthographic;
        parameters.orthoSize = c.orthoSize;
        parameters.cameraPixelHeight = 100;
        // Filled with nines, so that the zeros expected below must have been written. Entry 0 has
        // to come out as 0 in both arrays.
        uint8_t masks[2] = {9, 9};
        float fades[2] = {9.0F, 9.0F};
        manager.CalculateLODMasks(parameters, masks, fades);
        EXPECT_EQ(masks[0], 0) << c.what;
        EXPECT_EQ(fades[0], 0.0F) << c.what;
        EXPECT_EQ(masks[1], c.mask) << c.what;
        EXPECT_NEAR(fades[1], c.fade, 1e-5F) << c.what;
    }

    // Perspective groups compare squares: the scaled distance 4 (distance 2, field of view 90) lies
    // within a threshold of -30, as 16 < 900; an orthographic view size of 6 does not.
    for (const bool orthographic : {false, true})
    {
        LODGroupManager manager;
        LODGroupManager::LODSelectionData data = {};
        data.worldReferencePoint = Vector3f(0.0F, 0.0F, -2.0F);
        data.maxDistanceSqr = 100.0F * 100.0F;
        // The negative threshold tells the two comparisons apart. Orthographic, the view size 3 x
        // 2 = 6 is not under -30, so the search goes on to 20 and picks level 1, mask 0x2;
        // perspective, squaring makes the threshold 900 and level 0 wins.
        data.lodDistances[0] = -30.0F;
        data.lodDistances[1] = 20.0F;
        data.lodCount = 2;
        manager.AddLODGroup(data);
        CullingParameters parameters;
        parameters.fieldOfView = 90.0F;
        parameters.isOrthographic = orthographic;
        parameters.orthoSize = 3.0F;
        parameters.cameraPixelHeight = 100;
        uint8_t masks[2] = {9, 9};
        float fades[2] = {9.0F, 9.0F};
        manager.CalculateLODMasks(parameters, masks, fades);
        EXPECT_EQ(masks[1], orthographic ? 0x2 : 0x1) << (orthographic ? "orthographic" : "perspective");
        EXPECT_EQ(fades[1], 1.0F);
    }

    // Only the reserved entry: one 0 each.
    LODGroupManager empty;
    CullingParameters parameters;
    uint8_t mask = 9;
    float fade = 9.0F;
    // Single variables are enough for the output, as a manager without groups counts one entry;
    // writing a second would run past them.
    empty.CalculateLODMasks(parameters, &mask, &fade);
    EXPECT_EQ(mask, 0);
    EXPECT_EQ(fade, 0.0F);
    EXPECT_EQ(empty.GetLODGroupCount(), 1);
}

TEST(SceneCulling, WithTheKitStaticNodesComeFromItsQueryAndAFailedQueryFallsBackToPlanes)
{
    // Each record holds an id and the lower and upper corner of a box. The first lies around the
    // origin, the second at x from 30 to 31, well outside the camera used below.
    const Umbra::ObjectRecord objects[2] = {{0, {-1, -1, -1}, {1, 1, 1}}, {1, {30, 0, 0}, {31, 1, 1}}};
    uint8_t image[128];
    const size_t size = Umbra::WriteTomeImage(image, sizeof(image), 0, objects, 2, nullptr, 0);
    const Umbra::Tome* tome = Umbra::TomeLoader::loadFromBuffer(image, size);
    ASSERT_NE(tome, nullptr);
    Umbra::QueryExt query(tome);

    BaseRenderer* const someRenderer = reinterpret_cast<BaseRenderer*>(uintptr_t(16));
    SceneNode nodes[4];
    for (SceneNode& node : nodes)
        node.renderer = someRenderer;
    // Two static nodes at the tome's boxes, two dynamic ones inside and outside the camera.
    const AABB boxes[4] = {AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(30.5F, 0.5F, 0.5F), Vector3f(0.5F, 0.5F, 0.5F)),
                           AABB(Vector3f(2, 2, 2), Vector3f(1, 1, 1)), AABB(Vector3f(0, 50, 0), Vector3f(1, 1, 1))};
    SceneCullingParameters parameters;
    parameters.cullingMask = ~0U;
    parameters.useOcclusionCulling = true;
    parameters.useShadowCasterCulling = true;
    parameters.umbraTome = tome;
    parameters.umbraQuery = &query;
    // Sees -10..10 on every axis.
    parameters.worldToClipMatrix.SetScale(Vector3f(0.1F, 0.1F, 0.1F));
    // The two lists are halves of the same arrays, and indices count from the start of each list.
    // A dynamic index 0 therefore means boxes[2].
    parameters.renderers[kStaticRenderers] = {boxes, nodes, 2};
    parameters.renderers[kDynamicRenderers] = {boxes + 2, nodes + 2, 2};

    {
        CullResults results;
        results.Init(parameters.renderers, tome);
        // Init makes the kit's visibility object only when it is given the tome, and the query
        // needs it.
        ASSERT_NE(results.output.umbraVisibility, nullptr);
        CullSceneWithUmbra(parameters, results.output);
        const IndexList& statics = results.output.visible[kStaticRenderers];
        ASSERT_EQ(statics.size, 1);
        // With the scale 0.1 the second box begins at 3 in clip space, past the limit of 1, and
        // the dynamic box at y = 50 lands at 5. Each list keeps its first node only.
        EXPECT_EQ(statics.indices[0], 0);
        const IndexList& dynamics = results.output.visible[kDynamicRenderers];
        ASSERT_EQ(dynamics.size, 1);
        EXPECT_EQ(dynamics.indices[0], 0);
        EXPECT_TRUE(parameters.useOcclusionCulling);
    }

    // No planes: the fallback keeps everything, and occlusion is off for this camera.
    Umbra::QueryExt::setForcedPortalResult(5);
    {
        // The forced result makes the query fail. The cull then changes the parameters themselves,
        // switching off occlusion and shadow caster culling, so whatever uses the same parameters
        // later sees them off too.
        CullResults results;
        results.Init(parameters.renderers, tome);
        CullSceneWithUmbra(parameters, results.output);
        EXPECT_EQ(results.output.visible[kStaticRenderers].size, 2);
        EXPECT_EQ(results.output.visible[kDynamicRenderers].size, 2);
        EXPECT_FALSE(parameters.useOcclusionCulling);
        EXPECT_FALSE(parameters.useShadowCasterCulling);
    }
    // The forced result is static in the kit and would make the queries of later tests fail as
    // well.
    Umbra::QueryExt::setForcedPortalResult(0);
    Umbra::TomeLoader::freeTome(tome);
}

TEST(SceneCulling, ShadowCastersFromTheKitGoBackToTheirListsAndThroughThePlanes)
{
    // Static objects in view, beyond +x and beyond -x; the tome's boxes are the nodes' boxes.
    const Umbra::ObjectRecord objects[3] = {
        {0, {-1, -1, -1}, {1, 1, 1}}, {1, {20, 0, 0}, {22, 1, 1}}, {2, {-22, 0, 0}, {-20, 1, 1}}};
    uint8_t image[160];
    const Umbra::Tome* tome =
        Umbra::TomeLoader::loadFromBuffer(image, Umbra::WriteTomeImage(image, sizeof(image), 0, objects, 3, nullptr, 0));
    ASSERT_NE(tome, nullptr);
    Umbra::QueryExt query(tome);

    BaseRenderer* const someRenderer = reinterpret_cast<BaseRenderer*>(uintptr_t(16));
    SceneNode nodes[7];
    for (SceneNode& node : nodes)
        node.renderer = someRenderer;
    // Centre and extent here against lower and upper corners in the records: 20 to 22 in x is
    // centre 21, extent 1.
    const AABB boxes[7] = {AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(21, 0.5F, 0.5F), Vector3f(1, 0.5F, 0.5F)),
                           AABB(Vector3f(-21, 0.5F, 0.5F), Vector3f(1, 0.5F, 0.5F)),
                           // Dynamic: in view and beyond +x; scene intermediates: beyond +x and beyond +y.
                           AABB(Vector3f(2, 2, 2), Vector3f(1, 1, 1)), AABB(Vector3f(30, 0, 0), Vector3f(1, 1, 1)),
                           AABB(Vector3f(40, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(0, 50, 0), Vector3f(1, 1, 1))};
    SceneCullingParameters parameters;
    parameters.cullingMask = ~0U;
    parameters.useShadowCasterCulling = true;
    parameters.umbraTome = tome;
    parameters.umbraQuery = &query;
    parameters.worldToClipMatrix.SetScale(Vector3f(0.1F, 0.1F, 0.1F)); // sees -10..10
    // Three slices of the same arrays: nodes 0 to 2 are static, 3 and 4 dynamic, 5 and 6 scene
    // intermediates. Each slice is numbered from 0 in the output.
    parameters.renderers[kStaticRenderers] = {boxes, nodes, 3};
    parameters.renderers[kDynamicRenderers] = {boxes + 3, nodes + 3, 2};
    parameters.renderers[kSceneIntermediateRenderers] = {boxes + 5, nodes + 5, 2};
    CullResults camera;
    camera.Init(parameters.renderers, tome);
    // The camera's own cull comes first, because the shadow caster query starts from what the
    // camera saw.
    CullSceneWithUmbra(parameters, camera.output);

    typedef std::vector<std::vector<int>> Lists;
    // The parameters are captured by reference, so the changes made to layers, planes and query
    // further down take effect in the next call. Each call makes its own output and copies it out
    // before giving it back.
    const auto casters = [&](const Vector3f& towardsLight) {
        parameters.lightDir = towardsLight;
        CullingOutput output;
        CreateCullingOutput(parameters.renderers, output);
        CullShadowCastersWithUmbra(parameters, camera.output, output);
        Lists lists;
        for (const IndexList& list : output.visible)
            lists.push_back(std::vector<int>(list.indices, list.indices + list.size));
        DestroyCullingOutput(output);
        return lists;
    };
    // Light from +x: what lies beyond +x shadows the view, in its own list at its own index.
    EXPECT_EQ(casters(Vector3f(1, 0, 0)), (Lists{{0, 1}, {0, 1}, {0}, {}, {}}));
    // With the light on the other side only the static box at -21 stands between it and the view.
    // The dynamic box at x = 30 and the intermediate at 40 now lie behind the view and cast
    // nothing into it.
    EXPECT_EQ(casters(Vector3f(-1, 0, 0)), (Lists{{0, 2}, {0}, {}, {}, {}}));
    // The kit's answer replaces the planes; the per-node tests still apply (layer 5 is masked out).
    nodes[3].layer = 5;
    parameters.cullingMask = ~(1U << 5);
    // The plane x <= 10.5 would reject the box at 21, as -21 + 10.5 + 1 is below 0. It still stays
    // in the next answer, which shows that the planes are not asked.
    parameters.cullingPlanes[0] = Plane(Vector3f(-1, 0, 0), 10.5F);
    parameters.cullingPlaneCount = 1;
    EXPECT_EQ(casters(Vector3f(1, 0, 0)), (Lists{{0, 1}, {1}, {0}, {}, {}}));
    // Without the kit's query: the planes (x <= 10.5) and the node tests.
    parameters.umbraQuery = nullptr;
    // Now the planes decide: static 0 and 2 pass, and 21 does not. Dynamic 0 is masked out and
    // dynamic 1 at x = 30 is rejected, so that list is empty. Of the intermediates the box at 40
    // goes, and the one at y = 50 stays, as no plane limits y.
    EXPECT_EQ(casters(Vector3f(1, 0, 0)), (Lists{{0, 2}, {}, {1}, {}, {}}));
    Umbra::TomeLoader::freeTome(tome);
}

TEST_F(RenderSceneTest, OcclusionDataPutsStaticNodesInTomeOrderAtTheNextCamera)
{
    TestRenderer& a = Add(0.0F);
    TestRenderer& b = Add(1.0F);
    TestRenderer& c = Add(2.0F);
    Quarn::Scene& scene = Quarn::GetScene();
    dynamic_array<int> listed;
    // The place in this list is the id the tome's records use: a is 0, b is 1, c is 2, and 3 names
    // an instance ID that belongs to no object here.
    for (int id : {a.GetInstanceID(), b.GetInstanceID(), c.GetInstanceID(), 987654})
        listed.push_back(id);
    // Objects: c, a renderer that does not exist (a placeholder), a.
    const Umbra::ObjectRecord objects[3] = {{2, {0, 0, 0}, {1, 1, 1}}, {3, {0, 0, 0}, {1, 1, 1}}, {0, {0, 0, 0}, {1, 1, 1}}};
    uint8_t image[256];
    const Umbra::Tome* tome =
        Umbra::TomeLoader::loadFromBuffer(image, Umbra::WriteTomeImage(image, sizeof(image), 0, objects, 3, nullptr, 0));
    ASSERT_NE(tome, nullptr);
    scene.SetOcclusionSource(tome, listed);
    // Only a request: the static range is built when the next camera begins, so the count right
    // after it is still 0.
    scene.CleanupPVSAndRequestRebuild();
    EXPECT_EQ(scene.GetStaticObjectCount(), 0);

    CullEverything();
    // Three renderers and one placeholder. The tome's three objects take the nodes 0 to 2 in its
    // own order, and b, which the tome does not name, follows as the one dynamic node at 3.
    ASSERT_EQ(scene.GetNodeCount(), 4);
    EXPECT_EQ(scene.GetStaticObjectCount(), 3);
    EXPECT_EQ(scene.GetDynamicObjectCount(), 1);
    EXPECT_NE(scene.GetUmbraQuery(), nullptr);
    EXPECT_EQ(c.GetSceneHandle(), 0);
    EXPECT_EQ(scene.GetRendererNode(1).renderer, nullptr);
    EXPECT_EQ(a.GetSceneHandle(), 2);
    EXPECT_EQ(b.GetSceneHandle(), 3);
    // Within the static range a node's place is its object's index in the tome, which is how an
    // answer of the query finds its node. The placeholder keeps that true for the missing
    // renderer.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(scene.GetRendererNode(i).occlusionIndex, i);
    ExpectHandlesConsistent();

    // A static node keeps its place when its renderer leaves.
    c.SetEnabled(false);
    // Unlike the removal of a dynamic node, nothing moves into the gap; the node only loses its
    // renderer. Moving another one in would break the match with the tome's order.
    EXPECT_EQ(scene.GetNodeCount(), 4);
    EXPECT_EQ(a.GetSceneHandle(), 2);

    // Cleaning up drops the emptied node and the placeholder: all dynamic again.
    scene.CleanupUmbra();
    EXPECT_EQ(scene.GetStaticObjectCount(), 0);
    // Of the four nodes, the one c left and the placeholder go, and a and b remain.
    EXPECT_EQ(scene.GetNodeCount(), 2);
    ExpectHandlesConsistent();

    // A tome naming a renderer beyond the list is not used.
    const Umbra::ObjectRecord stray[1] = {{7, {0, 0, 0}, {1, 1, 1}}};
    const Umbra::Tome* strayTome =
        Umbra::TomeLoader::loadFromBuffer(image, Umbra::WriteTomeImage(image, sizeof(image), 0, stray, 1, nullptr, 0));
    scene.SetOcclusionSource(strayTome, listed);
    scene.CleanupPVSAndRequestRebuild();
    CullEverything();
    EXPECT_EQ(scene.GetStaticObjectCount(), 0);
    EXPECT_EQ(scene.GetDynamicObjectCount(), 2);
    EXPECT_EQ(scene.GetUmbraQuery(), nullptr);

    // The scene has to let go of its source before the tomes are freed, as it holds the pointer
    // and not a copy.
    scene.SetOcclusionSource(nullptr, dynamic_array<int>());
    scene.CleanupUmbra();
    Umbra::TomeLoader::freeTome(tome);
    Umbra::TomeLoader::freeTome(strayTome);
}

namespace
{
// The stored form of scene settings with this tome image and no renderers or portals.
dynamic_array<uint8_t> StoredSettings(const uint8_t* image, size_t size)
{
    StoredBytes stored;
    // The layout is the image's size, its bytes, padding to the next multiple of four, and then
    // two counts of 0 for the renderer and the portal lists.
    stored.Int32(int32_t(size));
    for (size_t i = 0; i < size; ++i)
        stored.Byte(image[i]);
    stored.Align().Int32(0).Int32(0);
    return stored.Bytes();
}
}

TEST_F(RenderSceneTest, SceneSettingsKeepTheTomeImageAndHandItToTheScene)
{
    TestRenderer& a = Add(0.0F);
    TestRenderer& b = Add(1.0F);
    // The records name b before a, the reverse of the order they were added in, so the handles
    // checked below can come only from the tome.
    const Umbra::ObjectRecord objects[2] = {{1, {0, 0, 0}, {1, 1, 1}}, {0, {0, 0, 0}, {1, 1, 1}}};
    uint8_t image[128];
    const size_t size = Umbra::WriteTomeImage(image, sizeof(image), 0, objects, 2, nullptr, 0);
    SceneSettings& settings = *static_cast<SceneSettings*>(
        Object::Produce(ClassID_SceneSettings, 0, kMemBaseObject, kObjectCreateLocked));
    const dynamic_array<uint8_t> stored = StoredSettings(image, size);
    ReadObjectFromVector(&settings, stored);
    ASSERT_NE(settings.GetUmbraTome(), nullptr);
    const dynamic_array<uint8_t> written = WrittenBytes(settings);
    // Reading and writing back must give the same bytes, padding and empty lists included. This is
    // checked before the renderer list is filled in, since that would change the written form.
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()), std::vector<uint8_t>(stored.begin(), stored.end()));

    settings.GetPVSObjectsArray() = {PPtr<Renderer>(a.GetInstanceID()), PPtr<Renderer>(b.GetInstanceID())};
    // Awakening hands tome and renderer list to the scene; the camera after it builds the static
    // range from them.
    settings.AwakeFromLoad(kDefaultAwakeFromLoad);
    CullEverything();
    Quarn::Scene& scene = Quarn::GetScene();
    EXPECT_EQ(scene.GetStaticObjectCount(), 2);
    EXPECT_EQ(b.GetSceneHandle(), 0);
    EXPECT_EQ(a.GetSceneHandle(), 1);

    // Going away while the scene uses its tome: the scene drops the static range.
    DestroySingleObject(&settings);
    EXPECT_EQ(scene.GetStaticObjectCount(), 0);
    EXPECT_EQ(scene.GetUmbraTome(), nullptr);
    // A further camera must not bring the static range back from the settings that are gone.
    CullEverything();
    EXPECT_EQ(scene.GetStaticObjectCount(), 0);
    EXPECT_EQ(scene.GetNodeCount(), 2);
    ExpectHandlesConsistent();
}

TEST_F(RenderSceneTest, SceneSettingsRefuseOldOrDamagedTomes)
{
    const Umbra::ObjectRecord objects[1] = {{0, {0, 0, 0}, {1, 1, 1}}};
    uint8_t image[64];
    SceneSettings& settings = *static_cast<SceneSettings*>(
        Object::Produce(ClassID_SceneSettings, 0, kMemBaseObject, kObjectCreateLocked));

    // The fourth line of defence is not needed here: the third argument is 3 instead of the 0 used
    // elsewhere, and such an image is refused with its own message.
    const size_t oldSize = Umbra::WriteTomeImage(image, sizeof(image), 3, objects, 1, nullptr, 0);
    {
        LogCapture capture;
        ReadObjectFromVector(&settings, StoredSettings(image, oldSize));
        EXPECT_THAT(capture.Messages(),
                    ElementsAre("Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data."));
        EXPECT_EQ(settings.GetUmbraTome(), nullptr);
    }
    // A cut image: refused, and the written form is then empty.
    const size_t size = Umbra::WriteTomeImage(image, sizeof(image), 0, objects, 1, nullptr, 0);
    {
        LogCapture capture;
        // Five bytes are missing at the end, and the stored size says so too, so the stream itself
        // is well formed and only the image is damaged.
        ReadObjectFromVector(&settings, StoredSettings(image, size - 5));
        EXPECT_EQ(settings.GetUmbraTome(), nullptr);
        EXPECT_EQ(capture.Messages().size(), 1u);
    }
    // Three 32-bit numbers: the image size 0, no renderers and no portals. The damaged image is
    // not written back.
    EXPECT_EQ(WrittenBytes(settings).size(), 12u);
    // An empty image is the ordinary case of a scene without occlusion data and gives no tome.
    ReadObjectFromVector(&settings, StoredSettings(image, 0));
    EXPECT_EQ(settings.GetUmbraTome(), nullptr);
    DestroySingleObject(&settings);
}

namespace
{
// The static node indices a camera seeing -10..10 on every axis gets from the scene's query.
std::vector<int> StaticNodesSeenThroughTheKit()
{
    // Asks the kit directly and does not begin a camera itself. The caller must have done so after
    // any change of the occlusion source, or there is no static range and no query to use.
    Quarn::Scene& scene = Quarn::GetScene();
    SceneCullingParameters parameters;
    parameters.cullingMask = ~0U;
    parameters.useOcclusionCulling = true;
    parameters.umbraTome = scene.GetUmbraTome();
    parameters.umbraQuery = scene.GetUmbraQuery();
    parameters.worldToClipMatrix.SetScale(Vector3f(0.1F, 0.1F, 0.1F));
    parameters.renderers[kStaticRenderers] = {scene.GetStaticBoundingBoxes(), scene.GetStaticSceneNodes(), scene.GetStaticObjectCount()};
    parameters.renderers[kDynamicRenderers] = {scene.GetDynamicBoundingBoxes(), scene.GetDynamicSceneNodes(), scene.GetDynamicObjectCount()};
    CullResults results;
    results.Init(parameters.renderers, scene.GetUmbraTome());
    CullSceneWithUmbra(parameters, results.output);
    const IndexList& statics = results.output.visible[kStaticRenderers];
    // The indices are copied out, because the results that own them end with this function.
    return std::vector<int>(statics.indices, statics.indices + statics.size);
}
}

TEST_F(RenderSceneTest, AClosedPortalHidesWhatLiesBehindItUntilOpenedOrDeactivated)
{
    TestRenderer& front = Add(0.0F);
    TestRenderer& behind = Add(1.0F);
    TestRenderer& behindStray = Add(2.0F);
    Quarn::GameObject& door = NewGameObject("Door");
    OcclusionPortal& portal = AddComponentOfClass<OcclusionPortal>(door, ClassID_OcclusionPortal);
    portal.SetOpen(false);

    // Gate 0 has user id 3 (three renderers, then portal 0); gate 1 names portal 1, which the list
    // lacks, so it stays closed.
    const Umbra::ObjectRecord objects[3] = {
        {0, {-1, -1, -1}, {1, 1, 1}}, {1, {0, 0, 0}, {2, 1, 1}, 0}, {2, {1, 0, 0}, {3, 1, 1}, 1}};
    // A gate's id counts on from the renderers: with three of them, 3 means portal 0 and 4 means
    // portal 1. The last field of the records above ties object 1 to gate 0 and object 2 to gate
    // 1.
    const uint32_t gates[2] = {3, 4};
    uint8_t image[256];
    const size_t size = Umbra::WriteTomeImage(image, sizeof(image), 0, objects, 3, gates, 2);
    SceneSettings& settings = *static_cast<SceneSettings*>(
        Object::Produce(ClassID_SceneSettings, 0, kMemBaseObject, kObjectCreateLocked));
    ReadObjectFromVector(&settings, StoredSettings(image, size));
    settings.GetPVSObjectsArray() = {PPtr<Renderer>(front.GetInstanceID()), PPtr<Renderer>(behind.GetInstanceID()),
                                     PPtr<Renderer>(behindStray.GetInstanceID())};
    // One portal only, so gate 1 has nothing to open it and object 2 stays hidden for the whole
    // test.
    settings.GetPVSPortalsArray() = {PPtr<OcclusionPortal>(portal.GetInstanceID())};

    // The portal list is stored as a count and plain references.
    StoredBytes expected;
    expected.Int32(int32_t(size));
    for (size_t i = 0; i < size; ++i)
        expected.Byte(image[i]);
    expected.Align().Int32(3);
    for (int id : {front.GetInstanceID(), behind.GetInstanceID(), behindStray.GetInstanceID(), portal.GetInstanceID()})
    {
        // The portal's ID comes last in the loop, and the count of the portal list has to stand
        // just before it. Each reference is then two numbers, the instance ID and 0.
        if (id == portal.GetInstanceID())
            expected.Int32(1);
        expected.Int32(id).Int32(0);
    }
    const dynamic_array<uint8_t> written = WrittenBytes(settings);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()),
              std::vector<uint8_t>(expected.Bytes().begin(), expected.Bytes().end()));

    settings.AwakeFromLoad(kDefaultAwakeFromLoad);
    Quarn::Scene& scene = Quarn::GetScene();
    // Builds the static range and ties each listed portal to its gate, which is when the portal
    // learns its index.
    scene.BeginCameraRender();
    ASSERT_EQ(scene.GetStaticObjectCount(), 3);
    EXPECT_EQ(portal.GetPortalIndex(), 0);
    EXPECT_THAT(StaticNodesSeenThroughTheKit(), ElementsAre(0));

    portal.SetOpen(true);
    // Opening reaches the gate at once, without another camera or a rebuild, and uncovers object
    // 1. Object 2 stays hidden behind gate 1.
    EXPECT_THAT(StaticNodesSeenThroughTheKit(), ElementsAre(0, 1));
    portal.SetOpen(false);
    EXPECT_THAT(StaticNodesSeenThroughTheKit(), ElementsAre(0));
    // An inactive portal counts open, whatever its flag says.
    door.SetSelfActive(false);
    EXPECT_THAT(StaticNodesSeenThroughTheKit(), ElementsAre(0, 1));
    // Active again, the portal goes back to its own flag, which is still closed.
    door.SetSelfActive(true);
    EXPECT_THAT(StaticNodesSeenThroughTheKit(), ElementsAre(0));
    // The next set-up reads the inactive state too.
    door.SetSelfActive(false);
    scene.CleanupPVSAndRequestRebuild();
    // The request for a rebuild already takes the index away; the portal gets one again when the
    // next camera begins.
    EXPECT_EQ(portal.GetPortalIndex(), -1);
    scene.BeginCameraRender();
    EXPECT_THAT(StaticNodesSeenThroughTheKit(), ElementsAre(0, 1));

    // Gates the tome does not have are refused.
    for (int gate : {-1, 2, 1000})
        EXPECT_FALSE(scene.SetGateState(gate, true)) << gate;
    // The tome has the gates 0 and 1, so 2 is the first index too many. The refused calls must
    // leave those two as they were.
    EXPECT_THAT(StaticNodesSeenThroughTheKit(), ElementsAre(0, 1));

    // A portal without a game object never hides anything.
    OcclusionPortal& loose = *static_cast<OcclusionPortal*>(
        Object::Produce(ClassID_OcclusionPortal, 0, kMemBaseObject, kObjectCreateLocked));
    loose.SetOpen(false);
    // The flag says closed, but with no game object to be active on, the portal counts as open.
    EXPECT_TRUE(loose.CalculatePortalEnabled());
    DestroySingleObject(&loose);

    // The settings going away take the gates along; the portal forgets its index.
    DestroySingleObject(&settings);
    EXPECT_EQ(portal.GetPortalIndex(), -1);
    // Even index 0, valid until now, is refused once the tome has gone.
    EXPECT_FALSE(scene.SetGateState(0, true));
    // With its index at -1 the portal has no gate to change, so opening it now must simply pass.
    portal.SetOpen(true);
}
