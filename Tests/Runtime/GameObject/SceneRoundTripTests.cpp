#include <cstring>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Graphics/Transform.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/SerializedFileScenarios.h"

using Quarn::Component;
using Quarn::GameObject;

namespace
{
const char* const kSceneFile = "level0";
const char* const kAssetFile = "sharedassets0.assets";

// Scenes and assets are written with the engine's writer into a data folder and read back through
// the persistent manager.
class SceneRoundTrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LeaveProbeClass<ClassID_Light>(ClassID_Behaviour);
        LeaveProbeClass<ClassID_Camera>(ClassID_Behaviour);
        m_Engine = new ScopedEngine(ProbeEngineOptions({ClassID_Light, ClassID_Camera}));
        File::SetCurrentDirectory(m_DataFolder.Path());
    }
    void TearDown() override
    {
        delete m_Engine;
        File::SetCurrentDirectory(std::string());
    }

    // Writes the scene file (and, when given, the asset file) and answers the scene file's image.
    dynamic_array<uint8_t> Write(const std::vector<Object*>& scene, const std::vector<Object*>& assets = {})
    {
        SerializedFileWriter writer;
        if (!assets.empty())
        {
            const int assetFile = writer.AddFile(kAssetFile);
            for (Object* asset : assets)
                writer.AddObject(assetFile, *asset);
        }
        const int sceneFile = writer.AddFile(kSceneFile);
        for (Object* object : scene)
            writer.AddObject(sceneFile, *object);
        EXPECT_TRUE(writer.WriteFiles(m_DataFolder.Path()));
        return writer.GetImage(sceneFile);
    }

    // The hierarchies' objects in path-id order: game object, then its components, then its children.
    static std::vector<Object*> SceneOrder(const std::vector<GameObject*>& roots)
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
        return objects;
    }

    TempFolder m_DataFolder;
    ScopedEngine* m_Engine = nullptr;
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

    std::vector<Object*> objects = SceneOrder({&root});
    const dynamic_array<uint8_t> written = Write(objects, {asset});

    std::vector<Snapshot> before;
    for (GameObject* go : {&root, &child, &grandchild, &sibling})
        before.push_back(Take(*go));

    LogCapture capture;
    std::vector<Object*> loaded = LoadWholeSerializedFile(kSceneFile, true);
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
    EXPECT_FALSE(GetPersistentManager().IsStreamLoaded(kAssetFile));
    Object* newAsset = newUser.m_Asset;
    ASSERT_NE(newAsset, nullptr);
    EXPECT_NE(newAsset, asset);
    EXPECT_EQ(newAsset->GetClassID(), int(ClassID_Mesh));
    EXPECT_TRUE(newAsset->IsPersistent());
    EXPECT_TRUE(GetPersistentManager().IsStreamLoaded(kAssetFile));
    EXPECT_EQ(static_cast<Object*>(newUser.m_Asset), newAsset);

    const dynamic_array<uint8_t> rewritten = Write(loaded);
    ASSERT_EQ(rewritten.size(), written.size());
    EXPECT_EQ(0, std::memcmp(rewritten.data(), written.data(), written.size()));
}

TEST_F(SceneRoundTrip, ByteLayoutsOfAGameObjectAndAChildlessTransform)
{
    GameObject& go = NewGameObject("Cube1");
    go.SetLayer(7);
    go.SetTag(2);
    Transform& transform = go.GetComponentTransform();
    transform.SetLocalPosition(Vector3f(1, 2, 3));
    transform.SetLocalScale(Vector3f(4, 5, 6));
    const dynamic_array<uint8_t> image = Write({&go, &transform});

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
    EXPECT_EQ(StoredObjectBytes(image, 1), expectedGameObject);

    std::vector<uint8_t> expectedTransform;
    PutInt(expectedTransform, 0);                         // m_GameObject
    PutInt(expectedTransform, 1);
    for (float f : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f})
        PutFloat(expectedTransform, f);                   // rotation, position, scale
    PutInt(expectedTransform, 0);                         // no children
    PutInt(expectedTransform, 0);                         // m_Father: null
    PutInt(expectedTransform, 0);
    EXPECT_EQ(StoredObjectBytes(image, 2), expectedTransform);
}

// The stored range of an object one byte shorter than what its class reads: the read stops at the
// range's end with one "corrupted" report naming the positions, and the object keeps what it read.
TEST_F(SceneRoundTrip, OneByteCutFromAnObjectReportsCorruption)
{
    GameObject& go = NewGameObject("Cube");
    dynamic_array<uint8_t> image = Write({&go.GetComponentTransform(), &go});
    uint8_t* blocks[] = {image.data()};
    SerializedFile parsed;
    ASSERT_TRUE(parsed.InitializeMemoryBlocks(kSceneFile, blocks, image.size(), 0, 0));
    const SerializedFile::ObjectInfo& entry = *parsed.FindObject(2);
    ASSERT_EQ(entry.byteSize, 31);
    // The entry's byte size, in the table of a version-9 file: release, 12 bytes of flags and count,
    // then entries of 20 bytes (size at +8).
    const size_t sizeField = kSerializedFileHeaderSize + sizeof(QUARN_VERSION) + 16 + 20 + 8;
    const int32_t shorter = 30;
    std::memcpy(image.data() + sizeField, &shorter, sizeof(shorter));
    ASSERT_TRUE(WriteWholeFile(m_DataFolder / kSceneFile, image));

    LogCapture capture;
    LoadWholeSerializedFile(kSceneFile, true);
    const size_t end = size_t(entry.byteStart) + 30;
    EXPECT_THAT(capture.Messages(),
                ::testing::ElementsAre("The file '" + m_DataFolder / kSceneFile + "' is corrupted! Remove it and launch quarn again!\n"
                                       "[Position out of bounds! " + std::to_string(end + 1) + " > " + std::to_string(end) + "]"));
}
