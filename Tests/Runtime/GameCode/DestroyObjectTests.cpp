// Destroying components and game objects: the refusals with their texts, the batch that deletes a
// hierarchy deepest first, re-entrant and mid-activation destruction.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Runtime/GameCode/GameCodeTestSupport.h"
#include "Tests/Support/TestScripting.h"
#include "Tests/Support/TestScripts.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Quarn::Component;
using Quarn::GameObject;

namespace
{
// Reported without an object: ReentrantDestructionIsRefused expects these entries to carry
// instance id 0, unlike the activation refusals, which carry the id of a game object.
const char kDestroyingMultipleTimes[] =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";
const char kCannotDestroyActivatingGameObject[] = "Cannot destroy GameObject while it is being activated or deactivated.";

typedef ProbeEngineTest DestroyObjectTest;

// Takes an id and not a pointer, because the question is mostly put after the object may have been
// deleted, when a pointer to it would dangle. Callers therefore read the id before they destroy
// anything.
bool Exists(int instanceID)
{
    return Object::IDToPointerNoThreadCheck(instanceID) != nullptr;
}

struct ExpectedLog
{
    std::string message;
    int instanceID;
};

// The ASSERT leaves this helper only, not the calling test. It protects the access to the first
// entry when nothing was logged, and two entries fail just as none do.
void ExpectOnlyError(const LogCapture& capture, const ExpectedLog& expected)
{
    ASSERT_EQ(capture.EntryCount(), 1u);
    const CapturedLogEntry entry = capture.Entries()[0];
    EXPECT_EQ(entry.message, expected.message);
    EXPECT_EQ(entry.mode, int(kError));
    EXPECT_EQ(entry.objectInstanceID, expected.instanceID);
}
}

TEST_F(DestroyObjectTest, RefusalsAreLoggedAndChangeNothing)
{
    struct Case
    {
        // Deferred in a function so that a case's scene and, for two of them, the switch against
        // immediate destruction come into being only when its turn comes. Set up front, that
        // switch would be on for the other cases too.
        const char* description;
        // Builds the scene and answers the object to destroy and the log entry expected.
        std::function<Object*(ExpectedLog&)> setUp;
        bool skipDependencyCheck;
    };
    const Case cases[] = {
        {"the Transform",
         [](ExpectedLog& log) -> Object* {
             GameObject& gameObject = NewGameObject("Cube");
             Component& transform = gameObject.GetComponentAtIndex(0);
             log = {"Can't destroy Transform component of 'Cube'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the transform component is not allowed.",
                    transform.GetInstanceID()};
             return &transform;
         },
         false},
        {"a RectTransform, even without the dependency check",
         [](ExpectedLog& log) -> Object* {
             GameObject& gameObject = NewGameObject("Panel");
             Component* rect = AddComponent(gameObject, "RectTransform");
             log = {"Can't destroy RectTransform component of 'Panel'. If you want to destroy the game object, please call 'Destroy' on the game object instead. Destroying the RectTransform component is not allowed.",
                    rect->GetInstanceID()};
             return rect;
         },
         true},
        {"a Rigidbody a HingeJoint depends on",
         [](ExpectedLog& log) -> Object* {
             GameObject& gameObject = NewGameObject("Door");
             Component* body = AddComponent(gameObject, "Rigidbody");
             // The joint makes the body indispensable: it requires a Rigidbody and this is the
             // only one. With a second body the removal would be allowed, as the next test shows.
             AddComponent(gameObject, "HingeJoint");
             log = {"Can't remove Rigidbody because HingeJoint depends on it", body->GetInstanceID()};
             return body;
         },
         false},
        {"a component while immediate destruction is disabled",
         [](ExpectedLog& log) -> Object* {
             Component* light = AddComponent(NewGameObject("Lamp"), "Light");
             SetDisableImmediateDestruction(true);
             log = {"Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.",
                    light->GetInstanceID()};
             return light;
         },
         false},
        {"a game object while immediate destruction is disabled",
         [](ExpectedLog& log) -> Object* {
             GameObject& gameObject = NewGameObject("Lamp");
             SetDisableImmediateDestruction(true);
             log = {"Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event callbacks or OnValidate. You must use Destroy instead.",
                    gameObject.GetInstanceID()};
             return &gameObject;
         },
         false},
        {"an asset bundle",
         [](ExpectedLog& log) -> Object* {
             Object* bundle = Object::Produce(ClassID_AssetBundle, 0, kMemBaseObject, kObjectCreateLocked);
             log = {"Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an asset bundle.",
                    bundle->GetInstanceID()};
             return bundle;
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.description);
        ExpectedLog expected;
        Object* object = c.setUp(expected);
        const int instanceID = object->GetInstanceID();
        LogCapture capture;
        DestroyObjectHighLevel(object, c.skipDependencyCheck);
        // The switch is not tied to a scene. Resetting it in every round keeps the two cases that
        // set it from changing the reason for which later ones are refused.
        SetDisableImmediateDestruction(false);
        ExpectOnlyError(capture, expected);
        EXPECT_TRUE(Exists(instanceID));
    }
}

// CanReplaceComponent answers whether the rest of the game object can do without the component.
// What counts is how many components of the needed kind remain, not which one was there first.
TEST_F(DestroyObjectTest, RemovalCheckCountsComponentsOfTheSameKind)
{
    GameObject& gameObject = NewGameObject("Door");
    Component* body = AddComponent(gameObject, "Rigidbody");
    AddComponent(gameObject, "HingeJoint");
    std::string error;
    EXPECT_FALSE(CanReplaceComponent(*body, 0, &error));
    EXPECT_EQ(error, "Can't remove Rigidbody because HingeJoint depends on it");
    EXPECT_FALSE(CanReplaceComponent(*body, 0, nullptr));

    // Only loaded data can hold a second Rigidbody; then either may go.
    Component& second = *static_cast<Component*>(Object::Produce(ClassID_Rigidbody, 0, kMemBaseObject, kObjectCreateLocked));
    GameObject::AddComponentInternal(gameObject, second);
    // Two bodies and one joint: taking either away leaves one, which still meets the joint's
    // requirement.
    EXPECT_TRUE(CanReplaceComponent(*body, 0, &error));
    // The string still held the text of the earlier refusal when the call was made, so the empty
    // result shows that success clears it.
    EXPECT_EQ(error, "");
    const int bodyID = body->GetInstanceID();
    DestroyObjectHighLevel(body);
    EXPECT_FALSE(Exists(bodyID));
    EXPECT_FALSE(CanReplaceComponent(second, 0, nullptr));

    // Several dependants are listed; requiring a base class is no dependency on a subclass.
    GameObject& text = NewGameObject("Label");
    Component* renderer = AddComponent(text, "MeshRenderer");
    AddComponent(text, "TextMesh");
    AddComponent(text, "BoxCollider");
    EXPECT_FALSE(CanReplaceComponent(*renderer, 0, &error));
    EXPECT_EQ(error, "Can't remove MeshRenderer because TextMesh depends on it");
    EXPECT_FALSE(CanReplaceComponent(text.GetComponentAtIndex(0), 0, &error));
    EXPECT_TRUE(CanReplaceComponent(*text.QueryComponentImplementation(ClassID_BoxCollider), 0, nullptr));

    // A component that is not in its game object's list cannot be replaced, and no text is given.
    Component* loose = static_cast<Component*>(Object::Produce(ClassID_Light, 0, kMemBaseObject, kObjectCreateLocked));
    // A marker text separates the two outcomes: success empties the string, as seen above, while
    // this refusal must not write to it at all.
    error = "unchanged";
    EXPECT_FALSE(CanReplaceComponent(*loose, 0, &error));
    EXPECT_EQ(error, "unchanged");
}

TEST_F(DestroyObjectTest, ComponentIsDeactivatedToldAndRemovedBeforeItIsDeleted)
{
    GameObject& active = NewGameObject("Active");
    ProbeComponentBase& probe = Probe(active);
    const int probeID = probe.GetInstanceID();
    ProbeLog().clear();
    DestroyObjectHighLevel(&probe);
    ASSERT_EQ(ProbeLog().size(), 2u);
    EXPECT_EQ(ProbeLog()[0].what, "deactivate");
    // The value carries the reason for the deactivation. A component destroyed alone gets a
    // different one from a component that goes with its hierarchy, which is given
    // kDeactivateHierarchyDestroyed.
    EXPECT_EQ(ProbeLog()[0].value, int(Quarn::kDeactivateComponentDestroyed));
    EXPECT_EQ(ProbeLog()[1].what, "destroying");
    EXPECT_FALSE(Exists(probeID));
    EXPECT_EQ(active.GetComponentCount(), 1);

    // On an inactive game object there is nothing to deactivate.
    GameObject& inactive = NewGameObject("Inactive", nullptr, false);
    ProbeComponentBase& asleep = Probe(inactive);
    ProbeLog().clear();
    DestroyObjectHighLevel(&asleep);
    EXPECT_THAT(ProbeEvents("deactivate"), ElementsAre());
    EXPECT_EQ(ProbeEvents("destroying").size(), 1u);
    EXPECT_EQ(inactive.GetComponentCount(), 1);

    // A component whose deactivation destroys its whole game object is not touched again.
    ProbeComponentBase& selfish = Probe(active);
    const int selfishID = selfish.GetInstanceID();
    const int activeID = active.GetInstanceID();
    // Keeps the callback from starting another destruction if the nested one deactivates the probe
    // again. It is captured by reference and outlives the probe, which is deleted within this
    // test.
    bool fired = false;
    selfish.onDeactivate = [&fired](ProbeComponentBase& self, int) {
        if (fired)
            return;
        fired = true;
        DestroyObjectHighLevel(&self.GetGameObject());
    };
    LogCapture capture;
    ProbeLog().clear();
    DestroyObjectHighLevel(&selfish);
    EXPECT_FALSE(Exists(selfishID));
    EXPECT_FALSE(Exists(activeID));
    // The nested call announces and deletes the probe. One announcement in all and an empty log
    // mean that the outer call noticed the loss after the deactivation and stopped, neither
    // announcing again nor reporting an error.
    EXPECT_EQ(ProbeEvents("destroying").size(), 1u);
    EXPECT_EQ(capture.EntryCount(), 0u);
}

// Takes the destruction apart into its steps, which have to run in this order: announce and count,
// make the batch for that count, detach the root, fill the batch, commit it.
TEST_F(DestroyObjectTest, HierarchyIsDeletedInOneBatchDeepestFirst)
{
    GameObject& keeper = NewGameObject("Keeper");
    GameObject& root = NewGameObject("Root", &keeper.GetComponentTransform());
    GameObject& a = NewGameObject("A", &root.GetComponentTransform());
    GameObject& a1 = NewGameObject("A1", &a.GetComponentTransform());
    GameObject& b = NewGameObject("B", &root.GetComponentTransform());
    for (GameObject* gameObject : {&root, &a, &a1, &b})
        Probe(*gameObject);
    AddComponent(a1, "Light");

    // Children first; within a game object its components in list order, then the game object.
    std::vector<int> expectedOrder;
    // Gives 13 ids: A1 has four (Transform, probe, Light, itself), while A, B and Root have three
    // each. They are collected now, while the components can still be reached.
    for (GameObject* gameObject : {&a1, &a, &b, &root})
    {
        for (int i = 0; i < gameObject->GetComponentCount(); ++i)
            expectedOrder.push_back(gameObject->GetComponentAtIndex(i).GetInstanceID());
        expectedOrder.push_back(gameObject->GetInstanceID());
    }

    DeletionRecorder recorder;
    std::vector<Object*> all;
    // The watch is not limited to the tree, so a deletion outside it, such as Keeper's, would also
    // show up in the recorded list.
    Object::FindObjectsOfType(ClassID_Object, &all, false);
    for (Object* object : all)
        recorder.Watch(*object);

    unsigned count = 0;
    PreDestroyRecursive(root, &count);
    EXPECT_EQ(count, unsigned(expectedOrder.size()));
    EXPECT_TRUE(root.IsDestroying() && a1.IsDestroying());
    // Every probe was told before anything went.
    EXPECT_EQ(ProbeEvents("destroying").size(), 4u);
    EXPECT_TRUE(recorder.Deleted().empty());

    // The batch is made for exactly the number counted. Filling it must reach the same number, or
    // the two walks disagree about what belongs to the tree.
    BatchDelete batch = CreateBatchDelete(count);
    // Cuts the link to Keeper before anything is deleted. Keeper survives and must not be left
    // with a deleted Transform among its children.
    root.GetComponentTransform().RemoveFromParent(true);
    root.GetComponentTransform().SetParentInternal(nullptr);
    DestroyGameObjectRecursive(root, batch);
    EXPECT_EQ(batch.objectCount, count);
    // Read from the batch before the commit, as its pointers lead to deleted objects afterwards.
    std::vector<int> entered;
    for (unsigned i = 0; i < batch.objectCount; ++i)
        entered.push_back(batch.objects[i]->GetInstanceID());
    EXPECT_EQ(entered, expectedOrder);
    EXPECT_TRUE(recorder.Deleted().empty());
    CommitBatchDelete(batch);

    EXPECT_EQ(recorder.Deleted(), expectedOrder);
    EXPECT_EQ(keeper.GetComponentTransform().GetChildrenCount(), 0);
}

TEST_F(DestroyObjectTest, DestroyingAGameObjectDeactivatesAnnouncesDetachesAndDeletes)
{
    GameObject& keeper = NewGameObject("Keeper");
    GameObject& root = NewGameObject("Root", &keeper.GetComponentTransform());
    GameObject& child = NewGameObject("Child", &root.GetComponentTransform());
    Probe(root);
    Probe(child);
    const int rootID = root.GetInstanceID();
    const int childID = child.GetInstanceID();
    ProbeLog().clear();

    DestroyObjectHighLevel(&root);
    // Deactivation (hierarchy destroyed, deepest first) comes before every announcement.
    ASSERT_EQ(ProbeLog().size(), 4u);
    EXPECT_EQ(ProbeLog()[0].what, "deactivate");
    EXPECT_EQ(ProbeLog()[0].value, int(Quarn::kDeactivateHierarchyDestroyed));
    EXPECT_EQ(ProbeLog()[1].what, "deactivate");
    // A destruction that finished one game object before turning to the next would put an
    // announcement at index 1. Two deactivations followed by two announcements rule that out.
    EXPECT_EQ(ProbeLog()[2].what, "destroying");
    EXPECT_EQ(ProbeLog()[3].what, "destroying");
    EXPECT_FALSE(Exists(rootID));
    EXPECT_FALSE(Exists(childID));
    EXPECT_EQ(keeper.GetComponentTransform().GetChildrenCount(), 0);
}

namespace
{
QUARN_TEST_SCRIPT_CLASS(Guard, QuarnEngine::MonoBehaviour)
QUARN_DEFINE_TEST_SCRIPT_CLASS(Guard, "", "Guard", kTestOnDestroy)
}

TEST_F(DestroyObjectTest, ReentrantDestructionIsRefused)
{
    CreateScriptAsset(Guard::StaticClass());
    int destroyCalls = 0;
    LogCapture capture;
    // The hooks belong to the class, not to one component, so this one serves the Guard added
    // below. It refers to locals of this test and is replaced before they go out of scope.
    Guard::s_Hooks.onDestroy = [&](MonoBehaviour& self) {
        ++destroyCalls;
        DestroyObjectHighLevel(&self.GetGameObject());
        DestroyObjectHighLevel(&self);
    };

    GameObject& gameObject = NewGameObject("Guarded");
    AddComponent(gameObject, "Guard");
    const int instanceID = gameObject.GetInstanceID();
    DestroyObjectHighLevel(&gameObject);
    // The refused requests do not run the callback a second time. Its two calls, for the game
    // object and for the component, give the two identical messages.
    EXPECT_EQ(destroyCalls, 1);
    EXPECT_THAT(capture.Messages(), ElementsAre(kDestroyingMultipleTimes, kDestroyingMultipleTimes));
    for (const CapturedLogEntry& entry : capture.Entries())
        EXPECT_EQ(entry.objectInstanceID, 0);
    EXPECT_FALSE(Exists(instanceID));

    // A script component destroyed alone that destroys itself again from its callback.
    capture.Clear();
    Guard::s_Hooks.onDestroy = [](MonoBehaviour& self) { DestroyObjectHighLevel(&self); };
    GameObject& other = NewGameObject("Other");
    Component* script = AddComponent(other, "Guard");
    const int scriptID = script->GetInstanceID();
    DestroyObjectHighLevel(script);
    EXPECT_THAT(capture.Messages(), ElementsAre(kDestroyingMultipleTimes));
    EXPECT_FALSE(Exists(scriptID));
    Guard::s_Hooks = TestScriptHooks();
}

TEST_F(DestroyObjectTest, NothingIsDestroyedWhileItsGameObjectIsBeingActivated)
{
    GameObject& parent = NewGameObject("Parent");
    GameObject& child = NewGameObject("Child", &parent.GetComponentTransform());
    ProbeComponentBase& parentProbe = Probe(parent);
    ProbeComponentBase& childProbe = Probe(child);
    Component* light = AddComponent(parent, "Light");

    LogCapture capture;
    parentProbe.onDeactivate = [&](ProbeComponentBase&, int) {
        DestroyObjectHighLevel(light);
        DestroyObjectHighLevel(&parent);
    };
    childProbe.onDeactivate = [&](ProbeComponentBase&, int) { DestroyObjectHighLevel(&child); };
    parent.Deactivate(Quarn::kDeactivateNormal);

    // The child's request comes first because the deepest game object is deactivated first. The
    // parent's probe then asks for the Light and for the parent, in that order.
    EXPECT_THAT(capture.Messages(), ElementsAre(kCannotDestroyActivatingGameObject,
                                                "Cannot destroy Component while GameObject is being activated or deactivated.",
                                                kCannotDestroyActivatingGameObject));
    const std::vector<CapturedLogEntry> entries = capture.Entries();
    EXPECT_EQ(entries[0].objectInstanceID, child.GetInstanceID());
    // The refusal for the Light is filed under the game object in transition, not under the
    // component.
    EXPECT_EQ(entries[1].objectInstanceID, parent.GetInstanceID());
    EXPECT_EQ(entries[2].objectInstanceID, parent.GetInstanceID());
    EXPECT_EQ(parent.GetComponentCount(), 3);
    EXPECT_EQ(parent.GetComponentTransform().GetChildrenCount(), 1);
}

// The root may be destroyed here, as only the child is in a deactivation pass. The destruction
// goes around the child: Root and Sibling are deleted, while Child is cut loose with its own
// subtree intact.
TEST_F(DestroyObjectTest, GameObjectFoundActivatingInsideADestroyedHierarchySurvivesDetached)
{
    GameObject& root = NewGameObject("Root");
    GameObject& child = NewGameObject("Child", &root.GetComponentTransform());
    GameObject& grandchild = NewGameObject("Grandchild", &child.GetComponentTransform());
    GameObject& sibling = NewGameObject("Sibling", &root.GetComponentTransform());
    ProbeComponentBase& childProbe = Probe(child);
    const int rootID = root.GetInstanceID();
    const int siblingID = sibling.GetInstanceID();

    // While the child's own deactivation pass runs, its component destroys the root.
    LogCapture capture;
    childProbe.onDeactivate = [&](ProbeComponentBase& self, int) {
        self.onDeactivate = nullptr;
        DestroyObjectHighLevel(&root);
    };
    child.Deactivate(Quarn::kDeactivateNormal);

    EXPECT_FALSE(Exists(rootID));
    EXPECT_FALSE(Exists(siblingID));
    EXPECT_EQ(child.GetComponentTransform().GetParent(), nullptr);
    EXPECT_EQ(grandchild.GetComponentTransform().GetParent(), &child.GetComponentTransform());
    // The child must not stay marked as being destroyed, or later requests on it would be refused.
    EXPECT_FALSE(child.IsDestroying());
    const std::vector<std::string> messages = capture.Messages();
    // Only this text is counted, so the test does not depend on what else may be logged.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), kCannotDestroyActivatingGameObject), 2);
}

TEST_F(DestroyObjectTest, BatchDeleteByInstanceIDSkipsMissingObjects)
{
    GameObject& gameObject = NewGameObject("Doomed");
    Object* material = Object::Produce(ClassID_Material, 0, kMemBaseObject, kObjectCreateLocked);
    DeletionRecorder recorder;
    recorder.Watch(*material);
    recorder.Watch(gameObject);
    // The middle id belongs to no object. It lies between two real ones, so a walk that stopped at
    // the gap would leave the game object undeleted.
    const int ids[] = {material->GetInstanceID(), 123456, gameObject.GetInstanceID()};
    // The game object's Transform is left behind on purpose: only the listed objects go.
    Component& transform = gameObject.GetComponentAtIndex(0);
    // The Transform is given to Holder and Doomed's list is emptied, so Doomed is deleted with no
    // component still listed in it and the Transform stays in a living game object's list.
    GameObject::AddComponentInternal(NewGameObject("Holder"), transform);
    gameObject.GetComponentContainerInternal().clear();
    BatchDeleteObjectInternal(ids, 3);
    EXPECT_THAT(recorder.Deleted(), ElementsAre(ids[0], ids[2]));
}

// Destroying a loaded object has to undo two mappings of the persistent manager: from the instance
// id to the place in the file, and from that place to an object that can be loaded.
TEST_F(DestroyObjectTest, PersistentObjectsAreForgottenByTheirFile)
{
    // A game object stored in a file with the engine's writer, then loaded from it.
    TempFolder data;
    GameObject& original = NewGameObject("Stored");
    SerializedFileWriter writer;
    // The entries are numbered in the order they are added: the game object becomes 1 and its
    // Transform 2, the file ids asked for below.
    const int file = writer.AddFile("stored.assets");
    writer.AddObject(file, original);
    writer.AddObject(file, original.GetComponentAtIndex(0));
    ASSERT_TRUE(writer.WriteFiles(data.Path()));
    File::SetCurrentDirectory(data.Path());
    PersistentManager& manager = GetPersistentManager();
    // Turning the PPtr into a pointer is what loads the object; until then there is just an
    // instance id for entry 1.
    GameObject* gameObject = static_cast<GameObject*>(static_cast<Object*>(PPtr<Object>(manager.GetInstanceIDFromPathAndFileID("stored.assets", 1))));
    ASSERT_NE(gameObject, nullptr);
    const int gameObjectID = gameObject->GetInstanceID();
    const int transformID = gameObject->GetComponentAtIndex(0).GetInstanceID();
    EXPECT_TRUE(gameObject->IsPersistent());
    EXPECT_TRUE(gameObject->GetComponentAtIndex(0).IsPersistent());

    DestroyGameObjectHierarchy(*gameObject);
    EXPECT_FALSE(Exists(gameObjectID));
    EXPECT_FALSE(Exists(transformID));
    // Their ids left the file and the file's entries are destroyed.
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(manager.InstanceIDToSerializedObjectIdentifier(gameObjectID, identifier));
    EXPECT_FALSE(manager.InstanceIDToSerializedObjectIdentifier(transformID, identifier));
    // Asking by path and file id covers the opposite direction: the entries may not be offered for
    // loading any more.
    EXPECT_FALSE(manager.IsObjectAvailable(manager.GetInstanceIDFromPathAndFileID("stored.assets", 1)));
    EXPECT_FALSE(manager.IsObjectAvailable(manager.GetInstanceIDFromPathAndFileID("stored.assets", 2)));
    // The current directory is a setting of the whole process and should not go on pointing into
    // this test's temporary folder.
    File::SetCurrentDirectory(std::string());
}
