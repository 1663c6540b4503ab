#include <cstring>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Graphics/Transform.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/MemoryObjectStore.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"

using Quarn::Component;
using Quarn::GameObject;

namespace
{
const int kSceneFile = 0;
const int kAssetFile = 1;

class SceneRoundTrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LeaveProbeClass<ClassID_Light>(ClassID_Behaviour);
        LeaveProbeClass<ClassID_Camera>(ClassID_Behaviour);
        m_Engine = new ScopedEngine(ProbeEngineOptions({ClassID_Light, ClassID_Camera}));
        m_Store = new MemoryObjectStore();
    }
    void TearDown() override
    {
        delete m_Store;
        delete m_Engine;
    }

    // Gives every object of the hierarchies path ids 1, 2, ... (game object, then its components,
    // then its children) and returns them in that order.
    std::vector<Object*> AssignScene(const std::vector<GameObject*>& roots)
    {
        std::vector<Object*> objects;
        std::vector<GameObject*> pending(roots.rbegin(), roots.rend());
        while (!pending.empty())
        {
            GameObject* go = pending.back();
            pending.pop_back();
            objects.push_back(go);
            for (int i = 0; i < go->GetComponentCount(); ++i)
                objects.push_back(go->GetComponentPtrAtIndex(i));
            Transform& transform = go->GetComponentTransform();
            for (int i = transform.GetChildrenCount() - 1; i >= 0; --i)
                pending.push_back(transform.GetChild(i).GetGameObjectPtr());
        }
        for (size_t i = 0; i < objects.size(); ++i)
            m_Store->AssignPathID(*objects[i], kSceneFile, int(i) + 1);
        return objects;
    }

    ScopedEngine* m_Engine = nullptr;
    MemoryObjectStore* m_Store = nullptr;
};

struct Snapshot
{
    std::string name;
    int tag, layer;
    bool selfActive, active;
    std::vector<int> classes;
    std::string parent;
    std::vector<std::string> children;
    Vector3f localPosition;
};

Snapshot Take(GameObject& go)
{
    Snapshot s;
    s.name = go.GetName();
    s.tag = go.GetTag();
    s.layer = go.GetLayer();
    s.selfActive = go.IsSelfActive();
    s.active = go.IsActive();
    for (int i = 0; i < go.GetComponentCount(); ++i)
        s.classes.push_back(go.GetComponentClassIDAtIndex(i));
    Transform& transform = go.GetComponentTransform();
    s.parent = transform.GetParent() != nullptr ? transform.GetParent()->GetName() : "";
    for (int i = 0; i < transform.GetChildrenCount(); ++i)
        s.children.push_back(transform.GetChild(i).GetName());
    s.localPosition = transform.GetLocalPosition();
    return s;
}

void ExpectSame(const Snapshot& a, const Snapshot& b)
{
    SCOPED_TRACE(a.name);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.tag, b.tag);
    EXPECT_EQ(a.layer, b.layer);
    EXPECT_EQ(a.selfActive, b.selfActive);
    EXPECT_EQ(a.active, b.active);
    EXPECT_EQ(a.classes, b.classes);
    EXPECT_EQ(a.parent, b.parent);
    EXPECT_EQ(a.children, b.children);
    EXPECT_EQ(a.localPosition, b.localPosition);
}

std::vector<uint8_t> ObjectBytes(MemoryObjectStore& store, int file, int pathID)
{
    MemoryObjectStore::File& f = store.GetFile(file);
    for (const MemoryObjectStore::TableEntry& entry : f.table)
        if (entry.pathID == pathID)
            return std::vector<uint8_t>(f.bytes.begin() + entry.offset, f.bytes.begin() + entry.offset + entry.size);
    return {};
}

void PutInt(std::vector<uint8_t>& out, int32_t v)
{
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), p, p + 4);
}

void PutFloat(std::vector<uint8_t>& out, float v)
{
    int32_t bits;
    std::memcpy(&bits, &v, 4);
    PutInt(out, bits);
}
}

TEST_F(SceneRoundTrip, ThreeLevelSceneReadsBackTheSameAndWritesTheSameBytes)
{
    Object* asset = Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kObjectCreateLocked);
    m_Store->AssignPathID(*asset, kAssetFile, 7);
    m_Store->WriteFile(kAssetFile, {asset});

    GameObject& root = NewGameObject("Root");
    root.SetTag(3);
    root.SetLayer(2);
    GameObject& child = NewGameObject("Child", &root.GetComponentTransform());
    child.SetLayer(5);
    child.GetComponentTransform().SetLocalPosition(Vector3f(1.5f, -2.0f, 0.25f));
    GameObject& grandchild = NewGameObject("Grandchild", &child.GetComponentTransform(), false);
    GameObject& sibling = NewGameObject("Sibling", &root.GetComponentTransform());
    ProbeComponentBase& user = AddComponentOfClass<ProbeComponentBase>(child, ClassID_Light);
    Component& used = AddComponentOfClass(child, ClassID_Camera);
    AddComponentOfClass(grandchild, ClassID_Camera);
    user.m_Sibling = &used;
    user.m_Asset = asset;

    std::vector<Object*> objects = AssignScene({&root});
    m_Store->WriteFile(kSceneFile, objects);
    const std::vector<uint8_t> written = m_Store->GetFile(kSceneFile).bytes;

    std::vector<Snapshot> before;
    for (GameObject* go : {&root, &child, &grandchild, &sibling})
        before.push_back(Take(*go));

    LogCapture capture;
    std::vector<Object*> loaded = m_Store->LoadFile(kSceneFile, true);
    EXPECT_EQ(capture.EntryCount(), 0u) << (capture.EntryCount() ? capture.Messages()[0] : "");
    ASSERT_EQ(loaded.size(), objects.size());
    for (size_t i = 0; i < loaded.size(); ++i)
    {
        ASSERT_NE(loaded[i], nullptr);
        EXPECT_NE(loaded[i], objects[i]);
        EXPECT_EQ(loaded[i]->GetClassID(), objects[i]->GetClassID());
        EXPECT_FALSE(loaded[i]->IsPersistent());
    }

    GameObject& newRoot = *static_cast<GameObject*>(loaded[0]);
    Transform& newRootTransform = newRoot.GetComponentTransform();
    GameObject& newChild = newRootTransform.GetChild(0).GetGameObject();
    GameObject& newGrandchild = newChild.GetComponentTransform().GetChild(0).GetGameObject();
    GameObject& newSibling = newRootTransform.GetChild(1).GetGameObject();
    const std::vector<GameObject*> after = {&newRoot, &newChild, &newGrandchild, &newSibling};
    for (size_t i = 0; i < after.size(); ++i)
        ExpectSame(before[i], Take(*after[i]));
    EXPECT_FALSE(newGrandchild.IsActive());

    ProbeComponentBase& newUser = *static_cast<ProbeComponentBase*>(newChild.QueryComponentExactTypeImplementation(ClassID_Light));
    EXPECT_EQ(static_cast<Object*>(newUser.m_Sibling), newChild.QueryComponentExactTypeImplementation(ClassID_Camera));
    // The outside asset is read from its own file on first use.
    EXPECT_EQ(m_Store->GetLazyLoadCount(), 0);
    Object* newAsset = newUser.m_Asset;
    ASSERT_NE(newAsset, nullptr);
    EXPECT_NE(newAsset, asset);
    EXPECT_EQ(newAsset->GetClassID(), int(ClassID_Mesh));
    EXPECT_TRUE(newAsset->IsPersistent());
    EXPECT_EQ(m_Store->GetLazyLoadCount(), 1);
    EXPECT_EQ(static_cast<Object*>(newUser.m_Asset), newAsset);
    EXPECT_EQ(m_Store->GetLazyLoadCount(), 1);

    m_Store->WriteFile(kSceneFile, loaded);
    EXPECT_EQ(m_Store->GetFile(kSceneFile).bytes, written);
}

TEST_F(SceneRoundTrip, ByteLayoutsOfAGameObjectAndAChildlessTransform)
{
    GameObject& go = NewGameObject("Cube1");
    go.SetLayer(7);
    go.SetTag(2);
    Transform& transform = go.GetComponentTransform();
    transform.SetLocalPosition(Vector3f(1, 2, 3));
    transform.SetLocalScale(Vector3f(4, 5, 6));
    m_Store->AssignPathID(go, kSceneFile, 1);
    m_Store->AssignPathID(transform, kSceneFile, 2);
    m_Store->WriteFile(kSceneFile, {&go, &transform});

    std::vector<uint8_t> expectedGameObject;
    PutInt(expectedGameObject, 1);                        // one component
    PutInt(expectedGameObject, ClassID_Transform);        // its class id
    PutInt(expectedGameObject, 0);                        // m_FileID: this file
    PutInt(expectedGameObject, 2);                        // m_PathID
    PutInt(expectedGameObject, 7);                        // m_Layer
    PutInt(expectedGameObject, 5);                        // m_Name: length, characters, padding
    for (char c : std::string("Cube1\0\0\0", 8))
        expectedGameObject.push_back(uint8_t(c));
    expectedGameObject.push_back(2);                      // m_Tag
    expectedGameObject.push_back(0);
    expectedGameObject.push_back(1);                      // m_IsActive, nothing after it
    EXPECT_EQ(ObjectBytes(*m_Store, kSceneFile, 1), expectedGameObject);

    std::vector<uint8_t> expectedTransform;
    PutInt(expectedTransform, 0);                         // m_GameObject
    PutInt(expectedTransform, 1);
    for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f})
        PutFloat(expectedTransform, f);                   // rotation, position, scale
    PutInt(expectedTransform, 0);                         // no children
    PutInt(expectedTransform, 0);                         // m_Father: null
    PutInt(expectedTransform, 0);
    EXPECT_EQ(ObjectBytes(*m_Store, kSceneFile, 2), expectedTransform);
}

TEST_F(SceneRoundTrip, OneByteCutFromAnObjectReportsCorruptionAndSizeMismatch)
{
    GameObject& go = NewGameObject("Cube");
    m_Store->AssignPathID(go, kSceneFile, 1);
    m_Store->AssignPathID(go.GetComponentTransform(), kSceneFile, 2);
    // The game object is last, so its final byte is the end of the file.
    m_Store->WriteFile(kSceneFile, {&go.GetComponentTransform(), &go});
    std::vector<uint8_t>& bytes = m_Store->GetFile(kSceneFile).bytes;
    ASSERT_EQ(m_Store->GetFile(kSceneFile).table[1].size, 31u);
    bytes.pop_back();

    LogCapture capture;
    m_Store->LoadFile(kSceneFile, true);
    EXPECT_THAT(capture.Messages(),
                ::testing::ElementsAre("The file 'memory object store' is corrupted! Remove it and launch quarn again!\n"
                                       "[Position out of bounds! 91 > 90]",
                                       "Mismatched serialization in the builtin class 'GameObject'. (Read 30 bytes but "
                                       "expected 31 bytes)"));
}
