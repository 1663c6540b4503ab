/*
 * Checks game objects from activation through component lists to the repair of damaged data. Probe
 * components stand in for Light and Camera and log each call they receive, so the tests read
 * order, mode and active state from that log. Hooks on the probes call back into the game object
 * to test re-entrance. The later tests build game objects by hand, with missing, duplicate or
 * wrongly linked components, and then expect CheckConsistency to put the list in order and to log
 * each repair it reports.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"

using Quarn::Component;
using Quarn::GameObject;

namespace
{
class GameObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // As in the queue tests, the probe classes are prepared before the engine that is given
        // the same class ids.
        LeaveProbeClass<ClassID_Light>(ClassID_Behaviour);
        LeaveProbeClass<ClassID_Camera>(ClassID_Behaviour);
        m_Engine = new ScopedEngine(ProbeEngineOptions({ClassID_Light, ClassID_Camera}));
    }
    void TearDown() override { delete m_Engine; }

    ScopedEngine* m_Engine = nullptr;
};
}

// IsSelfActive reports an object's own flag, while IsActive also needs the parent to be active.
// The child's flag can therefore be set long before the child becomes active.
TEST_F(GameObjectTest, ChildOfInactiveParentStaysInactiveUntilTheParentIsActivated)
{
    GameObject& parent = NewGameObject("Parent", nullptr, false);
    GameObject& child = NewGameObject("Child", &parent.GetComponentTransform(), false);
    ProbeComponentBase& parentProbe = AddComponentOfClass<ProbeComponentBase>(parent, ClassID_Light);
    ProbeComponentBase& childProbe = AddComponentOfClass<ProbeComponentBase>(child, ClassID_Light);
    // Adding a component awakens it even on an inactive game object, so those events are dropped
    // before the part under test.
    ProbeLog().clear();

    child.Activate();
    EXPECT_TRUE(child.IsSelfActive());
    EXPECT_FALSE(child.IsActive());
    EXPECT_TRUE(ProbeEvents("awake").empty());

    // Both awaken only after the whole hierarchy was walked: each sees itself active.
    parent.Activate();
    EXPECT_TRUE(child.IsActive());
    const std::vector<ProbeEvent> awakened = ProbeEvents("awake");
    ASSERT_EQ(awakened.size(), 2u);
    for (const ProbeEvent& event : awakened)
    {
        EXPECT_EQ(event.value, int(kActivateAwakeFromLoad));
        EXPECT_TRUE(event.gameObjectActive);
    }
    // The order of parent and child is left open here, in contrast to deactivation below, where
    // the child has to come first.
    EXPECT_THAT(ProbeEventIDs("awake"), ::testing::UnorderedElementsAre(parentProbe.GetInstanceID(), childProbe.GetInstanceID()));

    // Deactivation tells the components at once, deepest first.
    ProbeLog().clear();
    parent.Deactivate(Quarn::kDeactivateNormal);
    const std::vector<ProbeEvent> deactivated = ProbeEvents("deactivate");
    ASSERT_EQ(deactivated.size(), 2u);
    EXPECT_EQ(deactivated[0].instanceID, childProbe.GetInstanceID());
    EXPECT_EQ(deactivated[1].instanceID, parentProbe.GetInstanceID());
    EXPECT_TRUE(child.IsSelfActive());
    EXPECT_FALSE(child.IsActive());

    // Deactivating a child whose parent is inactive only clears its own flag.
    ProbeLog().clear();
    child.Deactivate(Quarn::kDeactivateNormal);
    EXPECT_FALSE(child.IsSelfActive());
    EXPECT_TRUE(ProbeEvents("deactivate").empty());
}

TEST_F(GameObjectTest, ReentrantToggleFromDeactivateIsRefused)
{
    GameObject& go = NewGameObject("Toggle");
    ProbeComponentBase& probe = AddComponentOfClass<ProbeComponentBase>(go, ClassID_Light);
    // Calls back while the deactivation pass is still running, which is what the guard has to
    // refuse.
    probe.onDeactivate = [](ProbeComponentBase& self, int) { self.GetGameObject().Activate(); };
    LogCapture capture;
    go.Deactivate(Quarn::kDeactivateNormal);
    ASSERT_EQ(capture.EntryCount(), 1u);
    EXPECT_EQ(capture.Entries()[0].message, "GameObject is already being activated or deactivated.");
    EXPECT_EQ(capture.Entries()[0].objectInstanceID, go.GetInstanceID());
    // The refused call changes nothing, and the outer deactivation still completes.
    EXPECT_FALSE(go.IsActive());

    // A toggle from an awakening is not affected: the queue is awakened after the pass has ended.
    probe.onDeactivate = nullptr;
    probe.onAwake = [](ProbeComponentBase& self, int mode) {
        if (mode == kActivateAwakeFromLoad)
            self.GetGameObject().Deactivate(Quarn::kDeactivateNormal);
    };
    capture.Clear();
    go.Activate();
    EXPECT_EQ(capture.EntryCount(), 0u);
    // Activate has returned, yet the object is inactive, because its component switched it off
    // during the awakening.
    EXPECT_FALSE(go.IsActive());
}

// Activation sets the object's own flag, but a persistent object does not count as active in the
// scene.
TEST_F(GameObjectTest, PersistentGameObjectIsNeverActive)
{
    GameObject& go = NewGameObject("Asset", nullptr, false);
    go.SetIsPersistent(true);
    go.Activate();
    EXPECT_TRUE(go.IsSelfActive());
    EXPECT_FALSE(go.IsActive());
}

TEST_F(GameObjectTest, ActiveListsFollowActivationAndTag)
{
    GameObject& tagged = NewGameObject("Tagged");
    // The tag is set while the object is already active, so it has to move from the untagged list
    // to the tagged one.
    tagged.SetTag(5);
    GameObject& untagged = NewGameObject("Untagged");
    NewGameObject("Inactive", nullptr, false);
    Quarn::GameObjectManager& manager = Quarn::GetGameObjectManager();
    // An assertion is used because begin() on the next line needs a non-empty list. The inactive
    // object must be in neither list.
    ASSERT_EQ(manager.m_TaggedActiveNodes.size_slow(), 1u);
    EXPECT_EQ(manager.m_TaggedActiveNodes.begin()->GetData(), &tagged);
    ASSERT_EQ(manager.m_UntaggedActiveNodes.size_slow(), 1u);
    EXPECT_EQ(manager.m_UntaggedActiveNodes.begin()->GetData(), &untagged);
    untagged.Deactivate(Quarn::kDeactivateNormal);
    EXPECT_TRUE(manager.m_UntaggedActiveNodes.empty());
}

TEST_F(GameObjectTest, LayerOutsideTheRangeIsRefused)
{
    GameObject& go = NewGameObject("Layered");
    // Starts from a layer other than 0, so a refused value that reset the layer would be noticed.
    go.SetLayer(7);
    for (int layer : {32, -1})
    {
        // A new capture for each value keeps the expected count at one.
        LogCapture capture;
        go.SetLayer(layer);
        ASSERT_EQ(capture.EntryCount(), 1u);
        EXPECT_EQ(capture.Entries()[0].message,
                  "A game object can only be in one layer. The layer needs to be in the range [0...31]");
        // The error carries no object, unlike the activation error, which names the game object.
        EXPECT_EQ(capture.Entries()[0].objectInstanceID, 0);
        EXPECT_EQ(go.GetLayer(), 7);
    }
}

TEST_F(GameObjectTest, AnAddedComponentAwakesAsItsGameObjectIsActiveOrNot)
{
    // On an active game object the new component awakes as an activation awakes it (mode 8), on an
    // inactive one with the plain mode 0; either way once, already attached.
    GameObject& active = NewGameObject("Active");
    GameObject& inactive = NewGameObject("Inactive", nullptr, false);
    // Clears earlier events so that exactly the two added components are counted.
    ProbeLog().clear();
    ProbeComponentBase& onActive = AddComponentOfClass<ProbeComponentBase>(active, ClassID_Light);
    ProbeComponentBase& onInactive = AddComponentOfClass<ProbeComponentBase>(inactive, ClassID_Light);
    const std::vector<ProbeEvent> awakened = ProbeEvents("awake");
    ASSERT_EQ(awakened.size(), 2u);
    EXPECT_EQ(awakened[0].instanceID, onActive.GetInstanceID());
    EXPECT_EQ(awakened[0].value, 8);
    EXPECT_TRUE(awakened[0].gameObjectActive);
    EXPECT_EQ(awakened[1].instanceID, onInactive.GetInstanceID());
    EXPECT_EQ(awakened[1].value, 0);
    EXPECT_FALSE(awakened[1].gameObjectActive);
}

TEST_F(GameObjectTest, ComponentQueriesUseTheEntryClassIDs)
{
    // The list becomes Transform at 0, Light at 1 and Camera at 2, since a new game object brings
    // its transform along.
    GameObject& go = NewGameObject("Queries");
    Component& light = AddComponentOfClass(go, ClassID_Light);
    Component& camera = AddComponentOfClass(go, ClassID_Camera);
    EXPECT_EQ(go.QueryComponentTransform(), &go.GetComponentTransform());
    EXPECT_EQ(go.GetComponentIndex(&go.GetComponentTransform()), 0);
    EXPECT_EQ(go.QueryComponentExactTypeImplementation(ClassID_Camera), &camera);
    // The exact query compares class ids as they are, so a base class finds nothing. The query
    // below accepts derived classes and returns the first match, the light.
    EXPECT_EQ(go.QueryComponentExactTypeImplementation(ClassID_Behaviour), nullptr);
    EXPECT_EQ(go.QueryComponentImplementation(ClassID_Behaviour), &light);
    EXPECT_EQ(go.CountDerivedComponents(ClassID_Behaviour), 2);
    // The transform counts as a Component but not as a Behaviour, hence 3 against 2.
    EXPECT_EQ(go.CountDerivedComponents(ClassID_Component), 3);
    EXPECT_STREQ(light.GetName(), "Queries");
    // A component has no name of its own while attached: both reading and setting go to the game
    // object.
    light.SetName("Renamed");
    EXPECT_STREQ(go.GetName(), "Renamed");

    // Removal detaches the light without destroying it, which is why it can still be queried and
    // has to be destroyed by the test. Without an owner its name falls back to the class name.
    go.RemoveComponentAtIndex(1);
    EXPECT_EQ(light.GetGameObjectPtr(), nullptr);
    EXPECT_STREQ(light.GetName(), "Light");
    EXPECT_EQ(go.GetComponentIndex(&light), -1);
    DestroySingleObject(&light);
}

TEST_F(GameObjectTest, SupportedMessagesAreRecomputedAndStayZeroAfterDestructionBegins)
{
    GameObject& go = NewGameObject("Mask");
    ProbeComponentBase& first = AddComponentOfClass<ProbeComponentBase>(go, ClassID_Light);
    first.m_SupportedMask = Quarn::kSupportsCollisionStay;
    ProbeLog().clear();
    ProbeComponentBase& second = AddComponentOfClass<ProbeComponentBase>(go, ClassID_Camera);
    second.m_SupportedMask = Quarn::kSupportsAnimatorMove;
    // The mask was changed directly on the probe after it was added, so the game object has to be
    // told to gather the masks again. The result is the bitwise union over its components.
    go.SetSupportedMessagesDirty();
    EXPECT_EQ(go.GetSupportedMessages(), Quarn::kSupportsCollisionStay | Quarn::kSupportsAnimatorMove);
    // Every component was told the new mask, in list order.
    std::vector<ProbeEvent> told = ProbeEvents("mask");
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().value, Quarn::kSupportsCollisionStay | Quarn::kSupportsAnimatorMove);

    go.WillDestroyGameObject();
    EXPECT_EQ(ProbeEvents("destroying").size(), 2u);
    ProbeLog().clear();
    // Index 2 is the camera, after the transform and the light. Removing a component would
    // normally call for a new mask, but once destruction has begun the mask stays 0 and no
    // component is told.
    go.RemoveComponentAtIndex(2);
    EXPECT_EQ(go.GetSupportedMessages(), 0);
    EXPECT_TRUE(ProbeEvents("mask").empty());
    DestroySingleObject(&second);
}

namespace
{
// A game object whose list is made by hand, as a loader leaves it.
GameObject& BareGameObject()
{
    GameObject* go = static_cast<GameObject*>(Object::Produce(ClassID_GameObject, 0, kMemBaseObject, kObjectCreateLocked));
    go->Reset();
    go->SetName("Bare");
    return *go;
}

Component& BareComponent(GameObject& go, int classID)
{
    Component* component = static_cast<Component*>(Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked));
    component->Reset();
    // Links both sides: the game object lists the component and the component knows its owner.
    // Tests that need a broken link undo one side afterwards.
    GameObject::AddComponentInternal(go, *component);
    return *component;
}

struct TransformCase
{
    const char* name;
    // Class ids in the order they are added, before the check.
    std::vector<int> classes;
    // Set before the components are added; a persistent object keeps its duplicate transforms.
    bool persistent;
    // The class ids left, in order, and the errors logged.
    std::vector<int> expected;
    std::vector<std::string> errors;
};
}

TEST_F(GameObjectTest, EnsureUniqueTransformCases)
{
    const std::string missing = "Transform component could not be found on game object. Adding one!";
    // The surviving transform has to end at index 0. In the last case it is appended to Light,
    // Camera at index 2, and the expected Transform, Camera, Light fits a swap with index 0; a
    // shift would give Transform, Light, Camera. Dropping duplicates is silent, while adding a
    // missing transform logs an error.
    const TransformCase cases[] = {
        {"two transforms keep the first", {ClassID_Light, ClassID_Transform, ClassID_Transform}, false,
         {ClassID_Transform, ClassID_Light}, {}},
        {"a later RectTransform wins", {ClassID_Transform, ClassID_Light, ClassID_RectTransform}, false,
         {ClassID_RectTransform, ClassID_Light}, {}},
        {"persistent keeps duplicates", {ClassID_Transform, ClassID_Transform}, true,
         {ClassID_Transform, ClassID_Transform}, {}},
        {"no transform gets one at index 0", {ClassID_Light, ClassID_Camera}, false,
         {ClassID_Transform, ClassID_Camera, ClassID_Light}, {missing}},
    };
    for (const TransformCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& go = BareGameObject();
        go.SetIsPersistent(c.persistent);
        for (int classID : c.classes)
            BareComponent(go, classID);
        LogCapture capture;
        go.CheckConsistency();
        std::vector<int> classes;
        for (int i = 0; i < go.GetComponentCount(); ++i)
            classes.push_back(go.GetComponentClassIDAtIndex(i));
        EXPECT_EQ(classes, c.expected);
        EXPECT_EQ(capture.Messages(), c.errors);
        // The owner link has to be right for all remaining entries, including a transform that the
        // check itself added.
        for (int i = 0; i < go.GetComponentCount(); ++i)
            EXPECT_EQ(go.GetComponentPtrAtIndex(i)->GetGameObjectPtr(), &go);
    }
}

TEST_F(GameObjectTest, ConsistencyRepairsBrokenComponentLinks)
{
    GameObject& go = BareGameObject();
    GameObject& other = BareGameObject();
    BareComponent(go, ClassID_Transform);
    Component& stolen = BareComponent(other, ClassID_Light);
    // Becomes entry 1 of the other game object, behind the light, which is the index removed
    // below.
    Component& orphan = AddComponentOfClass(other, ClassID_Camera);
    // Entries of go: the transform, a component of another game object, one without an owner,
    // one that cannot be loaded.
    go.GetComponentContainerInternal().push_back(GameObject::ComponentPair(ClassID_Light, &stolen));
    // Clears the owner of the camera, so it reaches the second list without one. The light stays
    // listed in its real owner.
    other.RemoveComponentAtIndex(1);
    go.GetComponentContainerInternal().push_back(GameObject::ComponentPair(ClassID_Camera, &orphan));
    GameObject::ComponentPair missing;
    missing.first = ClassID_Camera;
    // An id for which no object was produced, so looking up the entry yields nothing.
    missing.second.AssignInstanceID(424242);
    go.GetComponentContainerInternal().push_back(missing);

    LogCapture capture;
    go.CheckConsistency();
    // The entry that cannot be loaded is reported first although it is last in the list, so these
    // entries are cleaned up before the links of the others are checked from the front.
    EXPECT_THAT(capture.Messages(),
                ::testing::ElementsAre("Component Camera could not be loaded when loading game object. Cleaning up!",
                                       "Failed to load component (Light)! Removing it!",
                                       "Component (Camera) has a broken GameObject reference. Fixing!"));
    for (const CapturedLogEntry& entry : capture.Entries())
        EXPECT_EQ(entry.objectInstanceID, go.GetInstanceID());
    // The transform and the orphan remain. A component without an owner is adopted, while one that
    // belongs to another game object is taken off the list and hidden.
    ASSERT_EQ(go.GetComponentCount(), 2);
    EXPECT_EQ(go.GetComponentPtrAtIndex(1), &orphan);
    EXPECT_EQ(orphan.GetGameObjectPtr(), &go);
    EXPECT_EQ(stolen.GetHideFlags(), int(Object::kHideAndDontSave));

    // A component whose game object does not list it is added back.
    capture.Clear();
    Component& unlisted = BareComponent(go, ClassID_Light);
    // Takes away the list entry alone. The component still points to its game object, which is how
    // its own check can find the list to repair.
    go.GetComponentContainerInternal().pop_back();
    unlisted.CheckConsistency();
    EXPECT_THAT(capture.Messages(), ::testing::ElementsAre("CheckConsistency: GameObject does not reference component Light. Fixing."));
    // The transform and the camera hold 0 and 1, so adding at the end gives index 2.
    EXPECT_EQ(go.GetComponentIndex(&unlisted), 2);
}
