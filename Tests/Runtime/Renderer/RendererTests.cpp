/*
 * Tests how a renderer enters, follows and leaves the scene, and the state it carries for drawing:
 * sorting key, subset indices, placement, bounds, lightmap index, materials and stored bytes. A
 * new or reactivated renderer is only queued; Renderer::UpdateAllRenderersInternal moves it into
 * the scene and gives it a handle to its node, so tests that look at nodes run that update first.
 * Leaving the scene takes effect at once. Events are recorded in static lists, because the
 * callbacks are plain functions, and messages in the probe log.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/LODGroup.h"
#include "Runtime/Camera/Scene.h"
#include "Runtime/Shaders/Material.h"
#include "Tests/Runtime/Renderer/RendererTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredBytes.h"

using ::testing::ElementsAre;
using Quarn::GameObject;

namespace
{
class RendererTest : public RendererFixture
{
protected:
    // A tag manager in its slot, read from a stored form with these sorting layers.
    static void UseSortingLayers(const std::vector<SortingLayerEntry>& layers)
    {
        TagManager& tags = *static_cast<TagManager*>(Object::Produce(ClassID_TagManager, 0, kMemBaseObject, kObjectCreateLocked));
        SetManagerPtrInContext(kTagManager, &tags);
        StoredBytes stored;
        // The stored form is read by position: a leading zero, one string for each of the
        // kNumberOfLayers layers, then the count of sorting layers and their entries. Leaving out
        // a string would shift everything after it.
        stored.Int32(0);
        for (int layer = 0; layer < kNumberOfLayers; ++layer)
            stored.String("");
        stored.Int32(int32_t(layers.size()));
        for (const SortingLayerEntry& layer : layers)
            stored.String(layer.name).UInt32(layer.userID).UInt32(layer.uniqueID);
        ReadObjectFromVector(&tags, stored.Bytes());
    }
};

// The list outlives a single test, so codes stay in it until a test clears it.
std::vector<int>& EventCodes()
{
    static std::vector<int> codes;
    return codes;
}

void RecordEvent(void*, void*, int eventCode)
{
    EventCodes().push_back(eventCode);
}

std::vector<std::pair<int, int> >& EventsAfterMessages()
{
    static std::vector<std::pair<int, int> > events;
    return events;
}

// Pairs each event with the number of visibility messages already in the probe log at that moment,
// which shows whether the event came before or after its message.
void RecordEventAfterMessages(void*, void*, int eventCode)
{
    const size_t messages = ProbeEvents("message:OnBecameVisible").size() + ProbeEvents("message:OnBecameInvisible").size();
    EventsAfterMessages().push_back(std::make_pair(eventCode, int(messages)));
}

Quarn::Scene& TheScene()
{
    return Quarn::GetScene();
}

// The renderer must be in the scene, since its handle picks the node. The reference is best used
// at once: removing a renderer can move another node into its place.
const SceneNode& NodeOf(const Renderer& renderer)
{
    return TheScene().GetRendererNode(renderer.GetSceneHandle());
}

std::vector<uint32_t> Indices(const Renderer& renderer)
{
    return std::vector<uint32_t>(renderer.GetSubsetIndices().begin(), renderer.GetSubsetIndices().end());
}
}

TEST_F(RendererTest, EntersTheSceneOnlyAtTheRenderersUpdate)
{
    TestRenderer& renderer = NewRenderer();
    // The layer is set before the renderer has a node, so the 9 checked below is picked up on
    // entry and not by a later change.
    renderer.GetGameObject().SetLayer(9);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_TRUE(renderer.IsInUpdateList());
    EXPECT_EQ(TheScene().GetNodeCount(), 0);

    Renderer::UpdateAllRenderersInternal();
    ASSERT_TRUE(renderer.IsInScene());
    EXPECT_FALSE(renderer.IsInUpdateList());
    const SceneNode& node = NodeOf(renderer);
    // The node stores a BaseRenderer pointer, so the renderer is cast to that base before the
    // addresses are compared.
    EXPECT_EQ(node.renderer, static_cast<BaseRenderer*>(&renderer));
    EXPECT_EQ(node.layer, 9u);
    EXPECT_FALSE(node.boundsDirty);
    const AABB& bounds = TheScene().GetRendererAABB(renderer.GetSceneHandle());
    EXPECT_EQ(bounds.m_Extent, Vector3f(1.0F, 1.0F, 1.0F));

    // Nothing queued: the next update does nothing.
    Renderer::UpdateAllRenderersInternal();
    EXPECT_EQ(TheScene().GetNodeCount(), 1);
}

TEST_F(RendererTest, ActivationQueuesAndDeactivationRemoves)
{
    TestRenderer& renderer = NewRenderer("Inactive", false);
    Renderer::UpdateAllRenderersInternal();
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_FALSE(renderer.IsInUpdateList());

    // Activation and deactivation are not symmetrical: this call only queues the renderer and the
    // update adds it, while Deactivate below takes it out without waiting for an update.
    renderer.GetGameObject().Activate();
    EXPECT_FALSE(renderer.IsInScene());
    Renderer::UpdateAllRenderersInternal();
    EXPECT_TRUE(renderer.IsInScene());

    renderer.GetGameObject().Deactivate(Quarn::kDeactivateNormal);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_EQ(TheScene().GetNodeCount(), 0);
}

TEST_F(RendererTest, ARefusedRegistrationWaitsUntilQueuedAgain)
{
    TestRenderer& renderer = NewRenderer();
    // While the scene refuses additions, the update still uses up the queue entry. That is why
    // lifting the refusal and updating again changes nothing, and why the renderer enters only
    // after SetVisible has queued it once more.
    TheScene().SetPreventAddRemoveRenderer(true);
    Renderer::UpdateAllRenderersInternal();
    EXPECT_FALSE(renderer.IsInScene());

    TheScene().SetPreventAddRemoveRenderer(false);
    Renderer::UpdateAllRenderersInternal();
    EXPECT_FALSE(renderer.IsInScene());

    renderer.SetVisible(true);
    Renderer::UpdateAllRenderersInternal();
    EXPECT_TRUE(renderer.IsInScene());
}

TEST_F(RendererTest, VisibilityCallbacksAndDisabling)
{
    TestRenderer& renderer = NewRenderer();
    AddComponentOfClass(renderer.GetGameObject(), ClassID_Light);
    renderer.AddEvent(&RecordEvent, nullptr);
    Renderer::UpdateAllRenderersInternal();
    // Clears messages logged during set-up, so the counts below cover only the visibility changes
    // made here.
    ProbeLog().clear();

    // Culling found it visible.
    renderer.RendererBecameVisible();
    EXPECT_TRUE(renderer.IsVisibleInScene());
    EXPECT_THAT(EventCodes(), ElementsAre(kObjectEventBecameVisible));
    EXPECT_EQ(ProbeEvents("message:OnBecameVisible").size(), 1u);

    EventCodes().clear();
    // Disabling a visible renderer removes it from the scene at once and tells its listeners. The
    // game object gets one invisible message, although the event fires twice.
    renderer.SetEnabled(false);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_FALSE(renderer.IsVisibleInScene());
    EXPECT_EQ(ProbeEvents("message:OnBecameInvisible").size(), 1u);
    // Once from the invisible callback, once from leaving the scene.
    EXPECT_THAT(EventCodes(), ElementsAre(kObjectEventBecameInvisible, kObjectEventBecameInvisible));

    // Enabling again only queues it.
    renderer.SetEnabled(true);
    EXPECT_FALSE(renderer.IsInScene());
    EXPECT_TRUE(renderer.IsInUpdateList());
    renderer.RemoveEvent(&RecordEvent, nullptr);
}

TEST_F(RendererTest, VisibleFiresTheEventBeforeTheMessageInvisibleAfterIt)
{
    TestRenderer& renderer = NewRenderer();
    AddComponentOfClass(renderer.GetGameObject(), ClassID_Light);
    renderer.AddEvent(&RecordEventAfterMessages, nullptr);
    Renderer::UpdateAllRenderersInternal();
    ProbeLog().clear();
    EventsAfterMessages().clear();

    renderer.RendererBecameVisible();
    renderer.RendererBecameInvisible();
    // (event code, visibility messages the game object had received when the event fired)
    EXPECT_THAT(EventsAfterMessages(),
                ElementsAre(std::make_pair(kObjectEventBecameVisible, 0), std::make_pair(kObjectEventBecameInvisible, 2)));
    renderer.RemoveEvent(&RecordEventAfterMessages, nullptr);
}

TEST_F(RendererTest, RemovingAnotherRendererMovesTheLastEntry)
{
    TestRenderer& first = NewRenderer("First");
    TestRenderer& second = NewRenderer("Second");
    Renderer::UpdateAllRenderersInternal();
    ASSERT_EQ(first.GetSceneHandle(), 1); // the list is walked from the front: newest first
    ASSERT_EQ(second.GetSceneHandle(), 0);
    // Removing node 0 of two moves the last node, number 1, into the gap so the nodes stay
    // contiguous. The moved renderer's handle has to change from 1 to 0 with it, or it would point
    // past the end.
    second.SetEnabled(false);
    EXPECT_EQ(first.GetSceneHandle(), 0);
    EXPECT_EQ(TheScene().GetRendererNode(0).renderer, static_cast<BaseRenderer*>(&first));
    EXPECT_EQ(TheScene().GetNodeCount(), 1);
}

TEST_F(RendererTest, SceneEntryFollowsBoundsLayerAndMessages)
{
    TestRenderer& renderer = NewRenderer();
    Renderer::UpdateAllRenderersInternal();
    // The handle can be kept for the whole test because no renderer is removed, so no node moves.
    const SceneHandle handle = renderer.GetSceneHandle();

    // Two moves queue the entry once.
    renderer.GetTransform().SetLocalPosition(Vector3f(1.0F, 0.0F, 0.0F));
    renderer.GetTransform().SetLocalPosition(Vector3f(2.0F, 0.0F, 0.0F));
    EXPECT_TRUE(TheScene().GetRendererNode(handle).boundsDirty);
    EXPECT_TRUE(renderer.IsTransformDirty());
    // A move only marks the node; its box is recalculated here. The last position wins, so the
    // centre is at x = 2, with no trace of the earlier move to 1.
    TheScene().RecalculateDirtyBounds();
    EXPECT_FALSE(TheScene().GetRendererNode(handle).boundsDirty);
    EXPECT_EQ(TheScene().GetRendererAABB(handle).m_Center, Vector3f(2.0F, 0.0F, 0.0F));

    renderer.GetTransform().SetLocalPosition(Vector3f(3.0F, 0.0F, 0.0F));
    // This brings a single renderer's entry up to date and clears its mark without the scene-wide
    // recalculation used above.
    renderer.UpdateSceneHandle();
    EXPECT_FALSE(TheScene().GetRendererNode(handle).boundsDirty);
    EXPECT_EQ(TheScene().GetRendererAABB(handle).m_Center, Vector3f(3.0F, 0.0F, 0.0F));

    renderer.GetGameObject().SetLayer(4);
    EXPECT_EQ(TheScene().GetRendererNode(handle).layer, 4u);

    ProbeComponentBase& probe = AddComponentOfClass<ProbeComponentBase>(renderer.GetGameObject(), ClassID_Light);
    EXPECT_FALSE(TheScene().GetRendererNode(handle).wantsWillRenderObject);
    // The node caches whether the object wants this message. After the probe's mask changes, the
    // game object is told that its supported messages are dirty, and the cached flag then becomes
    // true.
    probe.m_SupportedMask = Quarn::kSupportsWillRenderObject;
    renderer.GetGameObject().SetSupportedMessagesDirty();
    EXPECT_TRUE(TheScene().GetRendererNode(handle).wantsWillRenderObject);
}

TEST_F(RendererTest, LevelOfDetailGroup)
{
    TestRenderer& renderer = NewRenderer();
    TestRenderer& other = NewRenderer("Other");
    LODGroup group;
    // Levels 0 and 2 list the renderer; level 1 lists another one.
    std::vector<LODGroup::LOD> lods(3);
    lods[0].renderers = {renderer.GetInstanceID()};
    lods[1].renderers = {other.GetInstanceID()};
    lods[2].renderers = {other.GetInstanceID(), renderer.GetInstanceID()};
    group.SetLODs(lods);
    group.SetLODGroupIndex(3);
    group.GetCachedRenderers() = {&renderer, &other};
    renderer.SetLODGroup(&group);
    Renderer::UpdateAllRenderersInternal();
    EXPECT_EQ(NodeOf(renderer).lodGroupIndex, 3u);
    // Bit n is set when level n lists the renderer: levels 0 and 2 give 1 + 4 = 5. Level 1 lists
    // only the other renderer, so bit 1 stays clear.
    EXPECT_EQ(NodeOf(renderer).lodMask, 0x5u);

    // Destroying the renderer must also take it out of the group's cached list, which holds raw
    // pointers that would otherwise dangle. The one node left belongs to the other renderer.
    DestroySingleObject(&renderer);
    EXPECT_THAT(group.GetCachedRenderers(), ElementsAre(&other));
    EXPECT_EQ(TheScene().GetNodeCount(), 1);
}

TEST_F(RendererTest, SortingKey)
{
    TestRenderer& renderer = NewRenderer();
    struct Case
    {
        int16_t order;
        int uniqueID; // sorting layer: unique ids 11 (value -1), 0 (0), 12 (1), 13 (2)
        int key;
    };
    // A layer's value is its position relative to "Default": "Back" stands one before it and gets
    // -1, "Front" gets 1 and "Top" gets 2.
    UseSortingLayers({{"Back", 5, 11}, {"Default", 0, 0}, {"Front", 7, 12}, {"Top", 8, 13}});

    // The order fills the upper 16 bits of the key and the layer value the lower 16. Order -3 is
    // 0xFFFD and layer 13 has value 2, giving 0xFFFD0002. With order 0 and value -1 the key is
    // 0x0000FFFF: the layer's sign must not spill into the order's half.
    const Case cases[] = {
        {0, 0, 0},
        {5, 0, 5 << 16},
        {-3, 13, int(0xFFFD0002u)},
        {0, 11, 0x0000FFFF},
        {-1, 11, -1},
    };
    for (const Case& c : cases)
    {
        renderer.SetSortingOrder(c.order);
        renderer.SetSortingLayerUniqueID(c.uniqueID);
        EXPECT_EQ(renderer.GetSortingKey(), c.key) << "order " << c.order << " layer " << c.uniqueID;
    }

    renderer.SetSortingLayerName("Front");
    EXPECT_EQ(renderer.GetSortingLayerUniqueID(), 12);
    EXPECT_EQ(renderer.GetSortingLayer(), 1);
    EXPECT_EQ(renderer.GetSortingLayerUserID(), 7);
    // A name that matches no layer falls back to the default layer, and does not keep "Front" from
    // the call before.
    renderer.SetSortingLayerName("Missing");
    EXPECT_EQ(renderer.GetSortingLayerUniqueID(), 0);
    EXPECT_EQ(renderer.GetSortingLayerUserID(), 0);
}

TEST_F(RendererTest, SubsetIndices)
{
    TestRenderer& renderer = NewRenderer();
    // Without a list, a material index stands for itself.
    EXPECT_EQ(renderer.GetSubsetIndex(3), 3);

    renderer.SetMaterialCount(3);
    // The first set builds a list with one entry for each of the 3 materials, each equal to its
    // own index, and then puts 5 at index 1. Shrinking to 2 materials cuts the list to match.
    renderer.SetSubsetIndex(1, 5);
    EXPECT_THAT(Indices(renderer), ElementsAre(0u, 5u, 2u));
    renderer.SetMaterialCount(2);
    EXPECT_THAT(Indices(renderer), ElementsAre(0u, 5u));

    Renderer::UpdateAllRenderersInternal();
    // The bounds must be up to date here, or the dirty flag checked below would prove nothing.
    ASSERT_FALSE(renderer.IsBoundsDirty());
    // Index 7 is past the two entries, so the list stays as it is, yet the bounds are still marked
    // dirty.
    renderer.SetSubsetIndex(7, 1);
    EXPECT_THAT(Indices(renderer), ElementsAre(0u, 5u));
    EXPECT_TRUE(renderer.IsBoundsDirty());

    // Growing keeps the 5 already set and gives the new entries their own indices, 2 and 3. Once
    // the list is cleared, changing the material count does not bring it back.
    renderer.SetMaterialCount(4);
    EXPECT_THAT(Indices(renderer), ElementsAre(0u, 5u, 2u, 3u));
    renderer.ClearSubsetIndices();
    EXPECT_TRUE(renderer.GetSubsetIndices().empty());
    renderer.SetMaterialCount(1);
    EXPECT_TRUE(renderer.GetSubsetIndices().empty());
}

TEST_F(RendererTest, StaticBatchPlacement)
{
    TestRenderer& renderer = NewRenderer();
    EXPECT_EQ(&renderer.GetTransform(), &renderer.GetGameObject().GetComponentTransform());

    renderer.SetMaterialCount(1);
    renderer.SetSubsetIndex(0, 2);
    // This reference leads to no transform, so the renderer is placed by the shared identity
    // transform and not by its own game object's.
    renderer.SetStaticBatchRoot(PPtr<Transform>(987654));
    Transform* identity = Renderer::GetIdentityTransform();
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(&renderer.GetTransform(), identity);
    EXPECT_EQ(identity->GetGameObject().GetHideFlags(), int(Object::kHideAndDontSave));

    Transform& root = NewGameObject("Root").GetComponentTransform();
    renderer.SetStaticBatchRoot(&root);
    EXPECT_EQ(&renderer.GetTransform(), &root);
}

TEST_F(RendererTest, PlacementUnderScaledParents)
{
    struct Case
    {
        Vector3f parentScale;
        Vector3f worldExtent;
        float invScale;
        Vector3f localExtent;
    };
    // With a uniform scale of 2 the local extent stays 1, the world extent is 1 * 2 = 2 and
    // invScale is 1 / 2 = 0.5. With (1, 2, 3) the local extent itself becomes (1, 2, 3) and
    // invScale stays 1.
    const Case cases[] = {
        {Vector3f(1.0F, 1.0F, 1.0F), Vector3f(1.0F, 1.0F, 1.0F), 1.0F, Vector3f(1.0F, 1.0F, 1.0F)},
        {Vector3f(2.0F, 2.0F, 2.0F), Vector3f(2.0F, 2.0F, 2.0F), 0.5F, Vector3f(1.0F, 1.0F, 1.0F)},
        // Non-uniform scale is baked into the local bounds and left out of the matrix.
        {Vector3f(1.0F, 2.0F, 3.0F), Vector3f(1.0F, 2.0F, 3.0F), 1.0F, Vector3f(1.0F, 2.0F, 3.0F)},
    };
    for (const Case& c : cases)
    {
        GameObject& parent = NewGameObject("Parent");
        parent.GetComponentTransform().SetLocalScale(c.parentScale);
        parent.GetComponentTransform().SetLocalPosition(Vector3f(5.0F, 0.0F, 0.0F));
        TestRenderer& renderer = NewRenderer("Child", true, &parent.GetComponentTransform());

        AABB world;
        // This call brings the transform info up to date and clears both dirty flags. It has to
        // come before GetTransformInfoNoUpdate, which does no such work.
        renderer.GetWorldAABB(world);
        const TransformInfo& info = renderer.GetTransformInfoNoUpdate();
        EXPECT_EQ(world.m_Center, Vector3f(5.0F, 0.0F, 0.0F));
        EXPECT_EQ(world.m_Extent, c.worldExtent);
        EXPECT_FLOAT_EQ(info.invScale, c.invScale);
        EXPECT_EQ(info.localAABB.m_Extent, c.localExtent);
        EXPECT_FALSE(renderer.IsTransformDirty());
        EXPECT_FALSE(renderer.IsBoundsDirty());
    }
}

TEST_F(RendererTest, LightmapIndexAndLightProbePosition)
{
    TestRenderer& renderer = NewRenderer();
    EXPECT_EQ(renderer.GetLightmapIndexInt(), -1);
    EXPECT_FALSE(renderer.IsLightmappedForRendering());
    EXPECT_FALSE(renderer.IsLightmappedForShadows());
    struct Case
    {
        int set;
        int got;
        bool forRendering, forShadows, error;
    };
    // An index of -1 means no lightmap. 254 counts for shadows but not for rendering, and 253 is
    // the highest value here that counts for both. From 256 on, an error is logged and the index
    // becomes -1.
    const Case cases[] = {
        {3, 3, true, true, false},
        {-1, -1, false, false, false},
        {254, 254, false, true, false},
        {253, 253, true, true, false},
        // Below -1 the value's byte is kept: -2 is 254, lightmapped for shadows only.
        {-2, 254, false, true, false},
        {256, -1, false, false, true},
        {300, -1, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.set);
        // Starts each case from a valid index, so a result of -1 shows that the setter wrote it
        // and did not leave an old value. The log capture begins after this call and sees only the
        // case's own messages.
        renderer.SetLightmapIndexInt(7);
        LogCapture capture;
        renderer.SetLightmapIndexInt(c.set);
        EXPECT_EQ(renderer.GetLightmapIndexInt(), c.got);
        EXPECT_EQ(renderer.IsLightmappedForRendering(), c.forRendering);
        EXPECT_EQ(renderer.IsLightmappedForShadows(), c.forShadows);
        if (c.error)
            EXPECT_THAT(capture.Messages(), ElementsAre("Lightmap index must be less than 256"));
        else
            EXPECT_TRUE(capture.Messages().empty());
    }

    const AABB bounds(Vector3f(1.0F, 2.0F, 3.0F), Vector3f(1.0F, 1.0F, 1.0F));
    // With no anchor the centre of the given bounds is used; once an anchor is set, its position
    // replaces that centre.
    EXPECT_EQ(renderer.GetLightProbeInterpolationPosition(bounds), Vector3f(1.0F, 2.0F, 3.0F));
    GameObject& anchor = NewGameObject("Anchor");
    anchor.GetComponentTransform().SetLocalPosition(Vector3f(0.0F, 4.0F, 0.0F));
    renderer.SetLightProbeAnchor(&anchor.GetComponentTransform());
    EXPECT_EQ(renderer.GetLightProbeInterpolationPosition(bounds), Vector3f(0.0F, 4.0F, 0.0F));
}

TEST_F(RendererTest, InstantiatedMaterialIsAssignedToItsSlot)
{
    TestRenderer& renderer = NewRenderer();
    Quarn::Material& shared = NewMaterial();
    renderer.SetMaterialCount(1);
    renderer.SetMaterial(&shared, 0);

    // The slot's shared material is replaced by a copy whose owner is this renderer. That owner
    // mark is how a second call can tell the material is already its own and return it without
    // copying again.
    Quarn::Material* instance = renderer.GetAndAssignInstantiatedMaterial(0, true);
    ASSERT_NE(instance, &shared);
    EXPECT_EQ(instance->GetOwner(), renderer.GetInstanceID());
    EXPECT_EQ(renderer.GetMaterial(0), PPtr<Quarn::Material>(instance));
    // Already the renderer's own: kept.
    EXPECT_EQ(renderer.GetAndAssignInstantiatedMaterial(0, true), instance);

    // A slot past the end grows the list.
    Quarn::Material* extra = renderer.GetAndAssignInstantiatedMaterial(2, true);
    EXPECT_EQ(renderer.GetMaterialCount(), 3);
    EXPECT_EQ(renderer.GetMaterial(2), PPtr<Quarn::Material>(extra));
    EXPECT_TRUE(renderer.GetMaterial(1).IsNull());
}

TEST_F(RendererTest, StoredForm)
{
    UseSortingLayers({{"Default", 0, 0}, {"Front", 7, 12}});

    TestRenderer& renderer = NewRenderer();
    Quarn::Material& material = NewMaterial();
    // The values set here differ from the defaults, so a field that is dropped or written out of
    // order shows up in the bytes. Slot 0 is left empty to cover a null reference in the list.
    renderer.SetMaterialCount(2);
    renderer.SetMaterial(&material, 1);
    renderer.SetSubsetIndex(1, 4);
    renderer.SetLightmapIndexInt(2);
    renderer.SetLightmapTilingOffset(Vector4f(0.5F, 0.25F, 0.125F, 1.0F));
    renderer.SetReceiveShadows(false);
    renderer.SetUseLightProbes(true);
    renderer.SetSortingLayerUniqueID(12);
    renderer.SetSortingOrder(-2);

    StoredBytes expected;
    // An object reference is written as two 32-bit numbers, the instance id and a zero; a null one
    // is two zeros.
    expected.Int32(renderer.GetGameObjectInstanceID()).Int32(0);
    expected.Byte(1).Byte(1).Byte(0).Byte(2);
    expected.Float(0.5F).Float(0.25F).Float(0.125F).Float(1.0F);
    // Lists begin with their count: two material references, null and then the material, followed
    // by two subset indices, 0 and the 4 set above.
    expected.Int32(2).Int32(0).Int32(0).Int32(material.GetInstanceID()).Int32(0);
    expected.Int32(2).UInt32(0).UInt32(4);
    expected.Int32(0).Int32(0);
    expected.Byte(1).Align();
    expected.Int32(0).Int32(0).Align();
    // The unique id and the order are stored, but not the layer's value. The order takes only two
    // bytes, so padding follows it.
    expected.UInt32(12).Int16(-2).Align();
    const dynamic_array<uint8_t> written = WrittenBytes(renderer);
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.end()),
              std::vector<uint8_t>(expected.Bytes().begin(), expected.Bytes().end()));

    // Reading derives the sorting layer's value from its unique id.
    TestRenderer& loaded = *static_cast<TestRenderer*>(Object::Produce(ClassID_MeshRenderer, 0, kMemBaseObject, kObjectCreateLocked));
    // The layer value 1 checked next depends on the tag manager set up at the top of the test: id
    // 12 is "Front", one place after "Default".
    ReadObjectFromVector(&loaded, written);
    EXPECT_EQ(loaded.GetSortingLayer(), 1);
    EXPECT_EQ(loaded.GetSortingLayerUniqueID(), 12);
    EXPECT_EQ(loaded.GetSortingOrder(), -2);
    EXPECT_EQ(loaded.GetMaterial(1), PPtr<Quarn::Material>(&material));
}
