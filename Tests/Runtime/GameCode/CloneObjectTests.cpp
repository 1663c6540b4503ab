// Cloning: the island of a game object is copied through the serialization passes, references into
// the island are redirected to the copies, references out of it are kept, and the copies awaken.

#include <algorithm>
#include <cstring>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/CachedReader.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/FileCacherRead.h"
#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Tests/Runtime/GameCode/GameCodeTestSupport.h"
#include "Tests/Support/TestScripting.h"
#include "Tests/Support/TestScripts.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"

using ::testing::ElementsAre;
using Quarn::Component;
using Quarn::GameObject;

namespace
{
// An asset that is not part of any game object: a name, a value and a reference to another asset.
class TestMaterial : public NamedObject
{
public:
    TestMaterial(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    int GetClassIDVirtualInternal() const override { return ClassID_Material; }

    // One body serves the write, read and remap passes through the three overrides below. Fields
    // carry no separate read order: bytes come back in the sequence they are transferred here, so
    // a new field needs only one line, after the base class has transferred its own.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        NamedObject::Transfer(transfer);
        transfer.Transfer(m_Shininess, "m_Shininess");
        transfer.Transfer(m_Texture, "m_Texture");
    }
    void VirtualRedirectTransfer(StreamedBinaryWrite<false>& transfer) override { Transfer(transfer); }
    void VirtualRedirectTransfer(StreamedBinaryRead<false>& transfer) override { Transfer(transfer); }
    // The remap pass visits references rather than plain bytes, so m_Texture has to go through
    // Transfer like any other field to be seen by it.
    void VirtualRedirectTransfer(RemapPPtrTransfer& transfer) override { Transfer(transfer); }

    static Object* Produce(MemLabelId label, ObjectCreationMode mode)
    {
        return ObjectProducer<TestMaterial, false>::Produce(label, mode);
    }
    static void Register()
    {
        // The parent class must be known before a class that names it as its base is registered.
        // The check keeps NamedObject from being registered a second time when it is already
        // there.
        if (Object::ClassIDToRTTI(ClassID_NamedObject) == nullptr)
            NamedObject::RegisterClass();
        Object::RegisterClass(ClassID_Material, ClassID_NamedObject, "Material", int(sizeof(TestMaterial)), &Produce, false);
    }

    float m_Shininess = 0.0f;
    // Typed as Object, so a test can point it at any object; AnAssetIsClonedAlone uses a second
    // TestMaterial.
    PPtr<Object> m_Texture;

protected:
    // Being protected, it stops tests from putting a material on the stack or deleting one
    // directly; instances come from Object::Produce.
    ~TestMaterial() override {}
};

class CloneObjectTest : public ProbeEngineTest
{
protected:
    // Ties ClassID_Material to TestMaterial and hands that id to the base fixture. NewMaterial
    // depends on it, because its static_cast does not check what Produce returned.
    std::vector<int> LeaveOwnClasses() override
    {
        RegisterInitializeClassCallback(ClassID_Material, &TestMaterial::Register, nullptr, nullptr, nullptr);
        return {ClassID_Material};
    }

    static TestMaterial& NewMaterial(const char* name)
    {
        TestMaterial* material = static_cast<TestMaterial*>(Object::Produce(ClassID_Material, 0, kMemBaseObject, kObjectCreateLocked));
        material->SetName(name);
        return *material;
    }
    // Counts all live objects, including those the fixture or the test setup made, so tests
    // compare a count taken before cloning with one taken after it.
    static int ObjectCount()
    {
        std::vector<int> ids;
        return Object::FindAllDerivedObjects(ClassID_Object, &ids, false);
    }
};

Transform& TransformOf(GameObject& gameObject)
{
    return gameObject.GetComponentTransform();
}
}

TEST_F(CloneObjectTest, CloneIsNamedWithTheSuffixAndChildrenKeepTheirNames)
{
    GameObject& cube = NewGameObject("Cube");
    NewGameObject("Child", &TransformOf(cube));

    GameObject* clone = dynamic_pptr_cast<GameObject>(CloneObject(cube));
    ASSERT_NE(clone, nullptr);
    EXPECT_STREQ(clone->GetName(), "Cube(Clone)");
    // Only the root of the island takes the suffix.
    ASSERT_EQ(TransformOf(*clone).GetChildrenCount(), 1);
    EXPECT_STREQ(TransformOf(*clone).GetChild(0).GetGameObject().GetName(), "Child");
    EXPECT_STREQ(cube.GetName(), "Cube");

    // The suffix is appended to whatever name the source has, without looking for one already
    // there.
    GameObject* cloneOfClone = dynamic_pptr_cast<GameObject>(CloneObject(*clone));
    EXPECT_STREQ(cloneOfClone->GetName(), "Cube(Clone)(Clone)");
}

TEST_F(CloneObjectTest, ReferencesIntoTheIslandPointToTheCopiesAndOthersAreKept)
{
    TestMaterial& material = NewMaterial("Shared");
    GameObject& outside = NewGameObject("Outside");
    GameObject& root = NewGameObject("Root");
    GameObject& child = NewGameObject("Child", &TransformOf(root));
    // Created inactive, so the clone can be checked for keeping a state that differs from its
    // parents'.
    GameObject& grandchild = NewGameObject("Grandchild", &TransformOf(child), false);
    Component* light = AddComponent(root, "Light");
    ProbeComponentBase& rootProbe = Probe(root);
    // One reference of each kind: to a component on the same game object, to an asset, down to a
    // game object deeper in the hierarchy, and to a game object outside it.
    rootProbe.m_Sibling = light;
    rootProbe.m_Asset = &material;
    ProbeComponentBase& childProbe = Probe(child);
    childProbe.m_Sibling = &grandchild;
    childProbe.m_Asset = &outside;
    // Taken after the setup, so the later difference is the clone alone: 3 game objects, 3
    // Transforms, 2 probes and 1 light, 9 in all. The material and Outside must add nothing.
    const int before = ObjectCount();

    GameObject* clone = dynamic_pptr_cast<GameObject>(CloneObject(root));
    ASSERT_NE(clone, nullptr);
    // Game objects, their components (Transforms included) and nothing else.
    EXPECT_EQ(ObjectCount() - before, 3 + 3 + 2 + 1);
    EXPECT_EQ(TransformOf(*clone).GetParent(), nullptr);

    // Copies keep the component order of the source: Transform at 0, Light at 1, probe at 2. The
    // indices below rely on it.
    ASSERT_EQ(clone->GetComponentCount(), 3);
    ProbeComponentBase& rootCopy = static_cast<ProbeComponentBase&>(clone->GetComponentAtIndex(2));
    EXPECT_NE(&rootCopy, &rootProbe);
    EXPECT_EQ(static_cast<Object*>(rootCopy.m_Sibling), static_cast<Object*>(clone->GetComponentPtrAtIndex(1)));
    EXPECT_EQ(clone->GetComponentClassIDAtIndex(1), ClassID_Light);
    EXPECT_EQ(static_cast<Object*>(rootCopy.m_Asset), static_cast<Object*>(&material));

    GameObject& childCopy = TransformOf(*clone).GetChild(0).GetGameObject();
    GameObject& grandchildCopy = TransformOf(childCopy).GetChild(0).GetGameObject();
    ProbeComponentBase& childProbeCopy = static_cast<ProbeComponentBase&>(childCopy.GetComponentAtIndex(1));
    EXPECT_EQ(static_cast<Object*>(childProbeCopy.m_Sibling), static_cast<Object*>(&grandchildCopy));
    EXPECT_EQ(static_cast<Object*>(childProbeCopy.m_Asset), static_cast<Object*>(&outside));
    // A component's link to its owner is a reference into the island too, so it must lead to the
    // copied game object and not to the source child.
    EXPECT_EQ(&childCopy.GetComponentAtIndex(1).GetGameObject(), &childCopy);

    // Active states as the data says; the source is untouched.
    EXPECT_TRUE(clone->IsActive());
    EXPECT_TRUE(childCopy.IsActive());
    EXPECT_FALSE(grandchildCopy.IsActive());
    // Redirecting must happen in the copies' data only; the source probes still point at the
    // source objects.
    EXPECT_EQ(static_cast<Object*>(rootProbe.m_Sibling), static_cast<Object*>(light));
    EXPECT_EQ(static_cast<Object*>(childProbe.m_Sibling), static_cast<Object*>(&grandchild));
}

TEST_F(CloneObjectTest, CopiesAreAwakenedOnceTheWholeIslandIsCopiedAndPlaced)
{
    GameObject& root = NewGameObject("Root");
    GameObject& child = NewGameObject("Child", &TransformOf(root));
    ProbeComponentBase& rootProbe = Probe(root);
    // The reference crosses game objects, so the root's copy can see a finished target only if the
    // child is copied before anything awakens.
    rootProbe.m_Sibling = &Probe(child);

    // The four-argument form leaves the awakening to its caller.
    ProbeLog().clear();
    TempRemapTable table(kMemTempAlloc);
    const Vector3f position(4.0f, 5.0f, 6.0f);
    GameObject* clone = dynamic_pptr_cast<GameObject>(InstantiateObject(root, position, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f), table));
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(ProbeEvents("awake").empty());
    // Two game objects, two Transforms and two probes: one entry for each copied object.
    EXPECT_EQ(table.size(), 6u);

    // When awakened, a copy already sees its redirected reference and the placed root.
    ProbeComponentBase& rootCopy = static_cast<ProbeComponentBase&>(clone->GetComponentAtIndex(1));
    GameObject& childCopy = TransformOf(*clone).GetChild(0).GetGameObject();
    bool sawCopies = false;
    // The hook can be set on the copy only because nothing has been awakened yet; the copy exists,
    // but its awake call is still to come.
    rootCopy.onAwake = [&](ProbeComponentBase& self, int) {
        Object* sibling = self.m_Sibling;
        // Both conditions are sampled inside the awake call itself. The flag starts as false, so
        // the check below also fails if the hook never runs.
        sawCopies = sibling == childCopy.GetComponentPtrAtIndex(1) && TransformOf(*clone).GetPosition().x == position.x;
    };
    // The table filled by InstantiateObject tells this call which objects to awaken, so the same
    // table must be passed on.
    AwakeAndActivateClonedObjects(table);
    EXPECT_TRUE(sawCopies);
    // The log was cleared before cloning, so these two events belong to the copies of the two
    // probes and not to the sources.
    const std::vector<ProbeEvent> awakened = ProbeEvents("awake");
    ASSERT_EQ(awakened.size(), 2u);
    for (const ProbeEvent& event : awakened)
    {
        EXPECT_EQ(event.value, int(kInstantiateOrCreateFromCodeAwakeFromLoad));
        EXPECT_TRUE(event.gameObjectActive);
    }
}

TEST_F(CloneObjectTest, HideFlagsOfTheCopiesAreCleared)
{
    GameObject& hidden = NewGameObject("Hidden");
    Probe(hidden);
    hidden.SetHideFlags(Object::kHideAndDontSave);
    GameObject* clone = dynamic_pptr_cast<GameObject>(CloneObject(hidden));
    EXPECT_EQ(clone->GetHideFlags(), 0);
    // The components are checked as well as the game object, starting with the Transform at index
    // 0.
    for (int i = 0; i < clone->GetComponentCount(); ++i)
        EXPECT_EQ(clone->GetComponentAtIndex(i).GetHideFlags(), 0);
    EXPECT_EQ(hidden.GetHideFlags(), int(Object::kHideAndDontSave));
}

TEST_F(CloneObjectTest, CloningAComponentCopiesItsWholeGameObject)
{
    GameObject& lamp = NewGameObject("Lamp");
    NewGameObject("Bulb", &TransformOf(lamp));
    Component* light = AddComponent(lamp, "Light");
    // The result is the copy of the object passed in, here the light, while its owner, the owner's
    // other components and the child are copied along with it.
    Object* copy = CloneObject(*light);
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->GetClassID(), ClassID_Light);
    GameObject& copyOwner = static_cast<Component*>(copy)->GetGameObject();
    EXPECT_NE(&copyOwner, &lamp);
    EXPECT_STREQ(copyOwner.GetName(), "Lamp(Clone)");
    EXPECT_EQ(copyOwner.GetComponentCount(), 2);
    EXPECT_EQ(TransformOf(copyOwner).GetChildrenCount(), 1);
}

TEST_F(CloneObjectTest, CloneOfAChildIsARootWithTheChildsLocalValues)
{
    GameObject& parent = NewGameObject("Parent");
    TransformOf(parent).SetLocalPosition(Vector3f(10.0f, 0.0f, 0.0f));
    GameObject& child = NewGameObject("Child", &TransformOf(parent));
    Transform& source = TransformOf(child);
    // The parent's offset must not leak into the clone: as a root it stands at x 1.5, not at 10 +
    // 1.5 = 11.5.
    source.SetLocalPosition(Vector3f(1.5f, -2.0f, 0.25f));
    source.SetLocalEulerAngles(Vector3f(10.0f, 20.0f, 30.0f));
    source.SetLocalScale(Vector3f(2.0f, 3.0f, 4.0f));

    GameObject* clone = dynamic_pptr_cast<GameObject>(CloneObject(child));
    Transform& copy = TransformOf(*clone);
    EXPECT_EQ(copy.GetParent(), nullptr);
    // Comparing bytes leaves no tolerance, so the local values must be carried over as stored; a
    // detour through world space or Euler angles could change the last bits.
    EXPECT_EQ(std::memcmp(&copy.GetLocalPosition(), &source.GetLocalPosition(), sizeof(Vector3f)), 0);
    EXPECT_EQ(std::memcmp(&copy.GetLocalRotation(), &source.GetLocalRotation(), sizeof(Quaternionf)), 0);
    EXPECT_EQ(std::memcmp(&copy.GetLocalScale(), &source.GetLocalScale(), sizeof(Vector3f)), 0);
    // The clone does not become a sibling of its source: the parent still has one child.
    EXPECT_EQ(TransformOf(parent).GetChildrenCount(), 1);
}

TEST_F(CloneObjectTest, InstantiatePlacesTheRootExactly)
{
    GameObject& prefab = NewGameObject("Prefab");
    // The source gets a position and rotation of its own, so a clone that kept them would fail the
    // checks below.
    TransformOf(prefab).SetLocalPosition(Vector3f(-7.0f, 3.0f, 9.0f));
    TransformOf(prefab).SetLocalEulerAngles(Vector3f(45.0f, 0.0f, 0.0f));
    NewGameObject("Part", &TransformOf(prefab));
    Component* light = AddComponent(prefab, "Light");

    const Vector3f position(1.25f, -0.5f, 8.0f);
    // A unit quaternion about the y axis: 0.6 * 0.6 + 0.8 * 0.8 = 1.
    const Quaternionf rotation(0.0f, 0.6f, 0.0f, 0.8f);
    // Whether the game object or one of its components is passed, the root of the copy must be
    // placed. Both rounds clone the prefab itself, so the name carries one suffix each time.
    for (Object* source : {static_cast<Object*>(&prefab), static_cast<Object*>(light)})
    {
        Object* clone = InstantiateObject(*source, position, rotation);
        ASSERT_NE(clone, nullptr);
        // The clone has the same kind as the source, so the root Transform is reached directly
        // from a game object, or through the component's owner.
        Transform& placed = clone->IsDerivedFrom(ClassID_GameObject) ? TransformOf(*static_cast<GameObject*>(clone))
                                                                       : *static_cast<Component*>(clone)->QueryComponentTransform();
        EXPECT_STREQ(placed.GetGameObject().GetName(), "Prefab(Clone)");
        const Vector3f placedPosition = placed.GetPosition();
        EXPECT_EQ(placedPosition.x, position.x);
        EXPECT_EQ(placedPosition.y, position.y);
        EXPECT_EQ(placedPosition.z, position.z);
        const Quaternionf placedRotation = placed.GetRotation();
        // Position must match exactly, but 0.6 and 0.8 have no exact float form and may be rounded
        // on the way, so y and w get the few last-place units that EXPECT_FLOAT_EQ allows.
        EXPECT_FLOAT_EQ(placedRotation.y, rotation.y);
        EXPECT_FLOAT_EQ(placedRotation.w, rotation.w);
        EXPECT_EQ(placedRotation.x, 0.0f);
        EXPECT_EQ(placedRotation.z, 0.0f);
    }
}

TEST_F(CloneObjectTest, AnAssetIsClonedAlone)
{
    TestMaterial& texture = NewMaterial("Stone");
    TestMaterial& material = NewMaterial("Mat");
    material.m_Shininess = 0.75f;
    material.m_Texture = &texture;
    const int before = ObjectCount();

    TestMaterial* clone = dynamic_pptr_cast<TestMaterial>(CloneObject(material));
    ASSERT_NE(clone, nullptr);
    // One object more: the referenced texture is shared by both materials, not copied.
    EXPECT_EQ(ObjectCount(), before + 1);
    EXPECT_STREQ(clone->GetName(), "Mat(Clone)");
    EXPECT_EQ(clone->m_Shininess, 0.75f);
    EXPECT_EQ(static_cast<Object*>(clone->m_Texture), static_cast<Object*>(&texture));
    EXPECT_LT(clone->GetInstanceID(), 0);

    // A class that produces nothing yields nothing.
    Object* bundle = Object::Produce(ClassID_AssetBundle, 0, kMemBaseObject, kObjectCreateLocked);
    Object::RTTI* rtti = Object::ClassIDToRTTI(ClassID_AssetBundle);
    Object::FactoryFunction* factory = rtti->factory;
    // The bundle has to be produced before the factory is taken away. The RTTI entry belongs to
    // the class, not to this test, so the factory is put back at the end; the check between uses
    // EXPECT, which does not return early and skip that.
    rtti->factory = nullptr;
    EXPECT_EQ(CloneObject(*bundle), nullptr);
    rtti->factory = factory;
}

namespace
{
QUARN_TEST_SCRIPT_CLASS(Spinner, QuarnEngine::MonoBehaviour)
QUARN_DEFINE_TEST_SCRIPT_CLASS(Spinner, "", "Spinner", kTestUpdate)
}

TEST_F(CloneObjectTest, ScriptComponentCopyRunsTheSameScript)
{
    std::vector<int> updated;
    // The hooks are static and this one captures a local vector by reference, so they are reset
    // before the test ends.
    Spinner::s_Hooks.update = [&](MonoBehaviour& self) { updated.push_back(self.GetInstanceID()); };
    CreateScriptAsset(Spinner::StaticClass());
    GameObject& source = NewGameObject("Top");
    MonoBehaviour* script = static_cast<MonoBehaviour*>(AddComponent(source, "Spinner"));

    GameObject* clone = dynamic_pptr_cast<GameObject>(CloneObject(source));
    MonoBehaviour& copy = static_cast<MonoBehaviour&>(clone->GetComponentAtIndex(1));
    EXPECT_EQ(copy.GetClass(), Spinner::StaticClass());
    // Each component has its own script instance, while the class and the script asset, which lies
    // outside the island, are shared.
    EXPECT_NE(copy.GetCachedScriptingObject(), script->GetCachedScriptingObject());
    EXPECT_EQ(copy.GetScript(), script->GetScript());
    EXPECT_TRUE(copy.IsAddedToManager());
    GetBehaviourManager().Update();
    // Both run the same script and so share one execution order; within it members are called in
    // joining order, which puts the source before its copy.
    EXPECT_THAT(updated, ElementsAre(script->GetInstanceID(), copy.GetInstanceID()));
    Spinner::s_Hooks = TestScriptHooks();
}

TEST(BlockMemoryCacheWriter, KeepsOneBlockMoreThanTheDataNeedsAndReadsBackAcrossBlocks)
{
    BlockMemoryCacheWriter blocks(kMemTempAlloc);
    EXPECT_EQ(blocks.GetPathName(), "MemoryStream");
    EXPECT_EQ(blocks.GetCacheSize(), 256u);

    // 700 bytes fill two blocks of 256 and 188 bytes of a third, so both writing and reading have
    // to cross block borders.
    std::vector<uint8_t> data(700);
    // The values run 3, 10, 17 and so on, wrapping at a byte: index 36 gives 255 and index 37
    // gives 6. Neighbours always differ, so data shifted by one byte would show.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t(i * 7 + 3);
    CachedWriter writer;
    writer.InitWrite(blocks);
    writer.Write(data.data(), data.size());
    writer.CompleteWriting();
    EXPECT_EQ(blocks.GetFileLength(), 700u);
    // 700 / 256 + 1 = 3 in whole numbers; the 4-byte write further down gives 0 + 1 = 1.
    EXPECT_EQ(blocks.GetBlockCount(), 3u);
    // Every block locked while writing has been released again.
    EXPECT_EQ(blocks.GetLockCount(), 0);

    std::vector<uint8_t> read(700);
    // The reader gets the bare block array, so the block size passed here must equal the writer's
    // cache size, checked above as 256.
    MemoryCacherReadBlocks source(blocks.GetCacheBlocks(), blocks.GetFileLength(), 256);
    CachedReader reader;
    reader.InitRead(source, 0, blocks.GetFileLength());
    reader.Read(read.data(), read.size());
    EXPECT_EQ(reader.End(), 700u);
    EXPECT_EQ(read, data);

    // Reused from position 0 for a shorter object: the blocks shrink to what it needs.
    writer.InitWrite(blocks);
    // The cast fixes the written size at 4 bytes, which the file length below depends on.
    writer.Write(uint32_t(42));
    writer.CompleteWriting();
    EXPECT_EQ(blocks.GetBlockCount(), 1u);
    EXPECT_EQ(blocks.GetFileLength(), 4u);

    // Capturing must start before the two calls. The list at the end holds exactly one message,
    // which also proves that WriteHeaderAndCloseFile logged nothing.
    LogCapture capture;
    EXPECT_EQ(blocks.GetAddressOfMemory(), nullptr);
    EXPECT_FALSE(blocks.WriteHeaderAndCloseFile(nullptr, 0, 4)) << "the base writer has no header to write, and says nothing";
    EXPECT_THAT(capture.Messages(), ElementsAre("GetAddressOfMemory called on CacheWriterBase which does not support it"));
}
