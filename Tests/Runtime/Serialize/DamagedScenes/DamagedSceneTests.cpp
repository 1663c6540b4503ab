// Damaged scene data. A four-game-object scene is written with the engine's writer, damaged, and
// loaded through the on-demand path (every object read through a reference, the way assets load)
// and through the threaded scene path (one block of ids, read on a loading thread, integrated as a
// whole). Broken links read as null or the object is refused, with an error naming the file and the
// path id; the rest of the scene loads and keeps working, what was loaded forms a sound hierarchy,
// and unloading it as a level change does frees it whole. A second scene, with meshes, goes through
// the consistency check that tests and tools call. The program runs under ASan+UBSan.

#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Graphics/Transform.h"
#include "Tests/Support/SerializedFileScenarios.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/Internal/Remapper.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/Word.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/SerializedFileImage.h"

using Quarn::Component;
using Quarn::GameObject;

namespace
{
const char* const kScene = "level1";
const int kProbeClassID = ClassID_Light;

enum LoadPath
{
    kOnDemand,
    kThreadedScene
};
const LoadPath kLoadPaths[] = {kOnDemand, kThreadedScene};
const char* const kLoadPathNames[] = {"on demand", "threaded scene"};

// Path ids as written: each game object, its components, then its children's.
//   Root (Transform, probe)
//     A (Transform, probe)
//       C (Transform, probe)
//     B (Transform)
enum : int32_t
{
    kRootGO = 1, kRootT, kRootProbe,
    kAGO, kAT, kAProbe,
    kCGO, kCT, kCProbe,
    kBGO, kBT,
    kObjectCount = kBT
};

// Byte offsets inside stored objects (references are file index, then path id).
enum : size_t
{
    kTransformChildCount = 48,          // after the game object and rotation, position, scale
    kTransformFirstChild = 52,          // child i: 52 + 8 i; the parent follows the children
    kProbeSiblingPathID = 12,
};

size_t TransformChildFileID(int child)
{
    return kTransformFirstChild + 8 * size_t(child);
}
size_t TransformChildPathID(int child)
{
    return TransformChildFileID(child) + 4;
}
size_t TransformFatherFileID(int childCount)
{
    return TransformChildFileID(childCount);
}
size_t TransformFatherPathID(int childCount)
{
    return TransformFatherFileID(childCount) + 4;
}

// The game object and each of its components, in the file.
void AddWithComponents(SerializedFileWriter& writer, int file, GameObject& gameObject)
{
    writer.AddObject(file, gameObject);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        writer.AddObject(file, gameObject.GetComponentAtIndex(i));
}

// Loading leaves nothing behind between cases: objects, file, ids.
void ResetPersistentManager()
{
    CleanupPersistentManager();
    InitPathNamePersistentManager();
}

// One load of the scene: the objects by path id (null where none was made).
struct LoadedScene
{
    bool opened = false;
    std::map<int32_t, Object*> objects;

    template<class T> T* Get(int32_t pathID) const
    {
        std::map<int32_t, Object*>::const_iterator found = objects.find(pathID);
        return found != objects.end() ? dynamic_pptr_cast<T>(found->second) : nullptr;
    }
};

class DamagedScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LeaveProbeClass<kProbeClassID>(ClassID_Behaviour);
        m_Engine = std::make_unique<ScopedEngine>(ProbeEngineOptions({kProbeClassID}));
        m_Written = WriteScene();
        m_Log = std::make_unique<LogCapture>();
    }
    void TearDown() override
    {
        m_Log.reset();
        DeleteAllObjects();
        m_Engine.reset();
    }

    // Builds the scene in code, writes it and removes it again.
    static std::vector<uint8_t> WriteScene()
    {
        GameObject& root = NewGameObject("Root");
        Transform& rootT = root.GetComponentTransform();
        GameObject& a = NewGameObject("A", &rootT);
        GameObject& c = NewGameObject("C", &a.GetComponentTransform());
        GameObject& b = NewGameObject("B", &rootT);
        ProbeComponentBase& rootProbe = AddComponentOfClass<ProbeComponentBase>(root, kProbeClassID);
        ProbeComponentBase& aProbe = AddComponentOfClass<ProbeComponentBase>(a, kProbeClassID);
        ProbeComponentBase& cProbe = AddComponentOfClass<ProbeComponentBase>(c, kProbeClassID);
        rootProbe.m_Sibling = &c;
        aProbe.m_Sibling = &b.GetComponentTransform();
        cProbe.m_Sibling = &root;
        a.GetComponentTransform().SetLocalPosition(Vector3f(1, 2, 3));
        c.GetComponentTransform().SetLocalPosition(Vector3f(0, 1, 0));

        SerializedFileWriter writer;
        const int file = writer.AddFile(kScene);
        for (GameObject* go : {&root, &a, &c, &b})
            AddWithComponents(writer, file, *go);
        EXPECT_TRUE(writer.BuildImages());
        std::vector<uint8_t> image(writer.GetImage(file).begin(), writer.GetImage(file).end());
        DeleteAllObjects();
        ResetPersistentManager();
        return image;
    }

    void Unload()
    {
        DeleteAllObjects();
        ResetPersistentManager();
        ProbeLog().clear();
        m_Log->Clear();
    }

    LoadedScene Load(std::vector<uint8_t>& image, LoadPath path, int highestIDBefore = 0)
    {
        LoadedScene scene;
        PersistentManager& manager = GetPersistentManager();
        std::vector<uint8_t*> blocks = MemoryBlocksOf(image.data(), image.size());
        if (!manager.LoadMemoryBlockStream(kScene, blocks.data(), 0, int(image.size())))
            return scene;
        scene.opened = true;

        std::vector<int> pathIDs;
        manager.Lock();
        manager.GetSerializedFileInternal(kScene)->GetAllFileIDs(&pathIDs);
        manager.GetRemapper().SetHighestMemoryID(highestIDBefore);
        manager.Unlock();

        if (path == kOnDemand)
        {
            for (int pathID : pathIDs)
                scene.objects[pathID] = PPtr<Object>(manager.GetInstanceIDFromPathAndFileID(kScene, pathID));
            return scene;
        }

        const int base = highestIDBefore + 2;
        AwakeFromLoadQueue queue(kMemTempAlloc);
        std::thread loading([&] {
            manager.Lock();
            manager.LoadFileCompletelyThreaded(kScene, nullptr, nullptr, -1, true, nullptr);
            manager.PrepareAllThreadedObjectsStep1(queue);
            manager.Unlock();
        });
        loading.join();
        manager.IntegrateAllThreadedObjectsStep2(queue);
        for (int pathID : pathIDs)
            scene.objects[pathID] = Remapper::FitsInBlock(base, pathID) ? Object::IDToPointerNoThreadCheck(base + 2 * pathID) : nullptr;
        return scene;
    }

    // The written scene damaged, then loaded; the image stays until the next load (the file reads
    // from it).
    LoadedScene LoadDamaged(const std::function<void(SerializedFileImage&)>& damage, LoadPath path, int highestIDBefore = 0)
    {
        m_Image = SerializedFileImage(m_Written);
        damage(m_Image);
        return Load(m_Image.Bytes(), path, highestIDBefore);
    }

    // The errors of the load (every message the load logged).
    std::vector<std::string> Errors() const { return m_Log->Messages(); }

    std::unique_ptr<ScopedEngine> m_Engine;
    std::unique_ptr<LogCapture> m_Log;
    std::vector<uint8_t> m_Written;
    SerializedFileImage m_Image{std::vector<uint8_t>()};
};

std::vector<Object*> AllObjects()
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(ClassID_Object, &objects, true);
    return objects;
}

// What was loaded forms a sound hierarchy: parent chains end, children name their parent and are
// listed once, components and game objects list each other, entries carry their component's class.
// Answers the first fault found, empty when there is none.
std::string HierarchyFault()
{
    const std::vector<Object*> objects = AllObjects();
    for (Object* object : objects)
    {
        if (Transform* t = dynamic_pptr_cast<Transform>(object))
        {
            int depth = 0;
            for (Transform* up = t->GetParent(); up != nullptr; up = up->GetParent())
                if (++depth > int(objects.size()))
                    return Format("parent chain of %d does not end", t->GetInstanceID());
            for (int i = 0; i < t->GetChildrenCount(); ++i)
            {
                Transform* child = t->GetChildrenInternal()[size_t(i)];
                if (child == nullptr)
                    continue;
                if (child->GetParent() != t)
                    return Format("child %d of %d names another parent", child->GetInstanceID(), t->GetInstanceID());
                for (int j = 0; j < i; ++j)
                    if (static_cast<Transform*>(t->GetChildrenInternal()[size_t(j)]) == child)
                        return Format("child %d listed twice by %d", child->GetInstanceID(), t->GetInstanceID());
            }
        }
        if (GameObject* go = dynamic_pptr_cast<GameObject>(object))
        {
            for (int i = 0; i < go->GetComponentCount(); ++i)
            {
                Component* component = go->GetComponentPtrAtIndex(i);
                if (component == nullptr)
                    continue;
                if (component->GetGameObjectPtr() != go)
                    return Format("component %d of %d names another game object", component->GetInstanceID(), go->GetInstanceID());
                if (go->GetComponentClassIDAtIndex(i) != component->GetClassID())
                    return Format("entry %d of %d carries class %d", i, go->GetInstanceID(), go->GetComponentClassIDAtIndex(i));
            }
        }
        if (Component* component = dynamic_pptr_cast<Component>(object))
        {
            GameObject* go = component->GetGameObjectPtr();
            if (go != nullptr && go->GetComponentIndex(component) == -1)
                return Format("component %d not listed by its game object", component->GetInstanceID());
        }
    }
    return std::string();
}

// Uses every loaded object the way a running game does: activation state, transforms up and down
// the hierarchy, messages, names.
void Exercise()
{
    for (Object* object : AllObjects())
    {
        if (GameObject* go = dynamic_pptr_cast<GameObject>(object))
        {
            (void)go->IsActive();
            go->SetSupportedMessagesDirty();
            (void)go->QueryComponent<Transform>();
        }
        if (Transform* t = dynamic_pptr_cast<Transform>(object))
        {
            (void)t->GetPosition();
            (void)t->GetRoot();
            t->SetLocalPosition(t->GetLocalPosition() + Vector3f(1, 0, 0));
        }
        if (Component* component = dynamic_pptr_cast<Component>(object))
            (void)component->GetName();
        if (Transform* t = dynamic_pptr_cast<Transform>(object))
            for (int i = 0; i < t->GetChildrenCount(); ++i)
                (void)t->GetChild(i).GetName();
        if (GameObject* go = dynamic_pptr_cast<GameObject>(object))
            for (int i = 0; i < go->GetComponentCount(); ++i)
                (void)go->GetComponentAtIndex(i).GetClassID();
    }
}

// ---- Crafted files ------------------------------------------------------------------------------

struct CraftedCase
{
    const char* name;
    std::function<void(SerializedFileImage&)> damage;
    // Path ids the errors must name (each in a message that also names the file).
    std::vector<int32_t> namedPathIDs;
    // Objects that are not loaded; every other object of the scene is.
    std::vector<int32_t> refused;
    // Links that must read as null after the load: (object path id, what).
    std::function<void(const LoadedScene&)> check;
    // The threaded scene path only: the highest id before the load.
    int highestIDBefore = 0;
};

// Errors that name the path id and the file.
bool NamesPathID(const std::vector<std::string>& errors, int32_t pathID)
{
    const std::string id = "path id " + std::to_string(pathID);
    for (const std::string& error : errors)
    {
        const size_t at = error.find(id);
        const bool whole = at != std::string::npos && (at + id.size() == error.size() || !isdigit(error[at + id.size()]));
        if (whole && error.find(std::string(kScene) + "'") != std::string::npos)
            return true;
    }
    return false;
}

std::string Joined(const std::vector<std::string>& errors)
{
    std::string text;
    for (const std::string& error : errors)
        text += error + "\n";
    return text;
}

TEST_F(DamagedScene, CraftedFilesLoadWhatIsSoundAndReportTheRest)
{
    const std::vector<CraftedCase> cases = {
        {"undamaged", [](SerializedFileImage&) {}, {}, {},
         [](const LoadedScene& s) {
             EXPECT_EQ(s.Get<Transform>(kRootT), s.Get<Transform>(kAT)->GetParent());
             EXPECT_EQ(s.Get<Transform>(kAT), s.Get<Transform>(kCT)->GetParent());
             EXPECT_EQ(2, s.Get<Transform>(kRootT)->GetChildrenCount());
         }},
        {"self parent", [](SerializedFileImage& i) { i.Patch(kAT, TransformFatherPathID(1), kRootT, kAT); }, {kAT}, {},
         [](const LoadedScene& s) {
             EXPECT_EQ(nullptr, s.Get<Transform>(kAT)->GetParent());
             EXPECT_EQ(s.Get<Transform>(kAT), s.Get<Transform>(kCT)->GetParent());
         }},
        {"parent cycle of three", [](SerializedFileImage& i) { i.Patch(kRootT, TransformFatherPathID(2), 0, kCT); }, {}, {},
         [](const LoadedScene& s) {
             const Transform* root = s.Get<Transform>(kRootT);
             EXPECT_TRUE(root->GetParent() == nullptr || s.Get<Transform>(kAT)->GetParent() == nullptr ||
                         s.Get<Transform>(kCT)->GetParent() == nullptr);
         }},
        {"child listed under two parents", [](SerializedFileImage& i) { i.Patch(kRootT, TransformChildPathID(1), kBT, kCT); }, {kRootT, kCT}, {},
         [](const LoadedScene& s) {
             EXPECT_EQ(s.Get<Transform>(kAT), s.Get<Transform>(kCT)->GetParent());
             EXPECT_EQ(nullptr, s.Get<Transform>(kBT)->GetParent());
         }},
        {"child whose parent does not list it", [](SerializedFileImage& i) { i.Patch(kCT, TransformFatherPathID(0), kAT, kRootT); }, {kCT}, {},
         [](const LoadedScene& s) {
             EXPECT_EQ(nullptr, s.Get<Transform>(kCT)->GetParent());
             EXPECT_EQ(0, s.Get<Transform>(kAT)->GetChildrenCount());
         }},
        {"game object lists itself", [](SerializedFileImage& i) { i.Patch(kAGO, SerializedFileImage::ComponentEntry(1) + SerializedFileImage::kEntryPathID, kAProbe, kAGO); }, {kAGO}, {},
         [](const LoadedScene& s) { EXPECT_EQ(1, s.Get<GameObject>(kAGO)->GetComponentCount()); }},
        {"game object lists a non-component", [](SerializedFileImage& i) { i.Patch(kAGO, SerializedFileImage::ComponentEntry(1) + SerializedFileImage::kEntryPathID, kAProbe, kBGO); },
         {kBGO}, {},
         [](const LoadedScene& s) { EXPECT_EQ(1, s.Get<GameObject>(kAGO)->GetComponentCount()); }},
        {"game object lists another's component", [](SerializedFileImage& i) { i.Patch(kAGO, SerializedFileImage::ComponentEntry(1) + SerializedFileImage::kEntryPathID, kAProbe, kCProbe); },
         {kAGO, kCProbe, kAProbe}, {},
         [](const LoadedScene& s) {
             EXPECT_EQ(1, s.Get<GameObject>(kAGO)->GetComponentCount());
             EXPECT_EQ(s.Get<GameObject>(kCGO), s.Get<Component>(kCProbe)->GetGameObjectPtr());
             EXPECT_EQ(nullptr, s.Get<Component>(kAProbe)->GetGameObjectPtr());
         }},
        {"component names another game object", [](SerializedFileImage& i) { i.Patch(kAProbe, SerializedFileImage::kComponentGameObjectPathID, kAGO, kBGO); }, {kAGO, kAProbe}, {},
         [](const LoadedScene& s) {
             EXPECT_EQ(nullptr, s.Get<Component>(kAProbe)->GetGameObjectPtr());
             EXPECT_EQ(1, s.Get<GameObject>(kAGO)->GetComponentCount());
             EXPECT_EQ(1, s.Get<GameObject>(kBGO)->GetComponentCount());
         }},
        {"stored class id differs from the component's", [](SerializedFileImage& i) {
             i.Patch(kAGO, SerializedFileImage::ComponentEntry(0) + SerializedFileImage::kEntryClassID, ClassID_Transform, kProbeClassID);
             i.Patch(kAGO, SerializedFileImage::ComponentEntry(1) + SerializedFileImage::kEntryClassID, kProbeClassID, ClassID_Transform);
         }, {kAGO}, {},
         [](const LoadedScene& s) {
             GameObject* a = s.Get<GameObject>(kAGO);
             EXPECT_EQ(ClassID_Transform, a->GetComponentClassIDAtIndex(0));
             EXPECT_EQ(kProbeClassID, a->GetComponentClassIDAtIndex(1));
             EXPECT_EQ(s.Get<Transform>(kAT), a->QueryComponentTransform());
         }},
        {"game object reference to a transform", [](SerializedFileImage& i) { i.Patch(kAProbe, SerializedFileImage::kComponentGameObjectPathID, kAGO, kAT); }, {kAT}, {},
         [](const LoadedScene& s) { EXPECT_EQ(nullptr, s.Get<Component>(kAProbe)->GetGameObjectPtr()); }},
        {"child reference to a game object", [](SerializedFileImage& i) { i.Patch(kRootT, TransformChildPathID(1), kBT, kBGO); }, {kBGO, kBT}, {},
         [](const LoadedScene& s) {
             EXPECT_EQ(1, s.Get<Transform>(kRootT)->GetChildrenCount());
             EXPECT_EQ(nullptr, s.Get<Transform>(kBT)->GetParent());
         }},
        {"parent reference to a component of another class", [](SerializedFileImage& i) { i.Patch(kCT, TransformFatherPathID(0), kAT, kAProbe); },
         {kAProbe}, {},
         [](const LoadedScene& s) {
             EXPECT_EQ(nullptr, s.Get<Transform>(kCT)->GetParent());
             EXPECT_EQ(0, s.Get<Transform>(kAT)->GetChildrenCount());
         }},
        {"path id -1", [](SerializedFileImage& i) { i.RenumberTableEntry(kRootGO, -1); }, {-1}, {kRootGO},
         [](const LoadedScene& s) { EXPECT_EQ(nullptr, s.Get<Component>(kRootT)->GetGameObjectPtr()); }},
        {"path id 0", [](SerializedFileImage& i) { i.RenumberTableEntry(kRootGO, 0); }, {0}, {kRootGO}, nullptr},
        {"reference to path id -1", [](SerializedFileImage& i) { i.Patch(kRootProbe, kProbeSiblingPathID, kCGO, -1); }, {-1}, {},
         [](const LoadedScene& s) { EXPECT_TRUE(s.Get<ProbeComponentBase>(kRootProbe)->m_Sibling.IsNull()); }},
        {"external file index past the table", [](SerializedFileImage& i) { i.Patch(kRootProbe, kProbeSiblingPathID - 4, 0, 3); }, {kCGO}, {},
         [](const LoadedScene& s) { EXPECT_TRUE(s.Get<ProbeComponentBase>(kRootProbe)->m_Sibling.IsNull()); }},
    };

    for (const CraftedCase& c : cases)
    {
        for (LoadPath path : kLoadPaths)
        {
            SCOPED_TRACE(std::string(c.name) + ", " + kLoadPathNames[path]);
            LoadedScene scene = LoadDamaged(c.damage, path);
            ASSERT_TRUE(scene.opened);
            const std::vector<std::string> errors = Errors();
            if (c.namedPathIDs.empty() && std::string(c.name) == "undamaged")
                EXPECT_TRUE(errors.empty()) << Joined(errors);
            else
                EXPECT_FALSE(errors.empty());
            for (int32_t pathID : c.namedPathIDs)
                EXPECT_TRUE(NamesPathID(errors, pathID)) << "path id " << pathID << " in\n" << Joined(errors);
            for (int32_t pathID = 1; pathID <= kObjectCount; ++pathID)
            {
                const bool refused = std::find(c.refused.begin(), c.refused.end(), pathID) != c.refused.end();
                EXPECT_EQ(!refused, scene.objects.count(pathID) != 0 && scene.objects[pathID] != nullptr) << "path id " << pathID;
            }
            if (c.check)
                c.check(scene);
            EXPECT_EQ("", HierarchyFault());
            Exercise();
            Unload();
        }
    }
}

// The scene block: base + 2 * path id must stay an id. The on-demand path does no such arithmetic and
// loads the object under an id of its own.
TEST_F(DamagedScene, PathIDsBeyondTheSceneBlockAreRefused)
{
    const int highestBefore = 10020;
    const int base = highestBefore + 2;
    const int32_t largestAllowed = (Remapper::kLargestStoredInstanceID - base) / 2;
    const struct
    {
        int32_t pathID;
        bool fits;
    } cases[] = {{0x40000001, false}, {largestAllowed + 1, false}, {largestAllowed, true}};
    for (const auto& c : cases)
    {
        for (LoadPath path : kLoadPaths)
        {
            SCOPED_TRACE(Format("path id %d, %s", c.pathID, kLoadPathNames[path]));
            LoadedScene scene = LoadDamaged([&](SerializedFileImage& i) { i.RenumberTableEntry(kBT, c.pathID); }, path, highestBefore);
            ASSERT_TRUE(scene.opened);
            const bool loaded = path == kOnDemand || c.fits;
            EXPECT_EQ(loaded, scene.objects[c.pathID] != nullptr);
            if (!loaded)
            {
                EXPECT_TRUE(NamesPathID(Errors(), c.pathID)) << Joined(Errors());
            }
            for (int32_t pathID = 1; pathID < kBT; ++pathID)
                EXPECT_NE(nullptr, scene.objects[pathID]) << pathID;
            EXPECT_EQ("", HierarchyFault());
            Exercise();
            Unload();
        }
    }
}

// ---- Random damage ------------------------------------------------------------------------------

// Words that mean something in this file: path ids, class ids, counts, limits.
int32_t DamagedWord(std::mt19937& random, int32_t original)
{
    static const int32_t kTelling[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, -1, -2, 0x40000001, 0x3FFFFFFF, 0x7FFFFFFF,
                                       int32_t(0x80000000), ClassID_GameObject, ClassID_Transform, kProbeClassID, 0xFFFF, 100000};
    switch (random() % 3)
    {
    case 0:
        return int32_t(random());
    case 1:
        return kTelling[random() % (sizeof(kTelling) / sizeof(kTelling[0]))];
    default:
        return original ^ int32_t(1u << (random() % 32));
    }
}

// 3,000 variants with one to four damaged words each (half of them inside the object data), each
// loaded both ways. Whatever loads must form a sound hierarchy and keep working. Every shard draws the
// whole sequence and loads its quarter, so the corpus is the same however it is split, and CTest runs
// the shards side by side (one shard alone takes minutes under ASan on a loaded machine).
constexpr int kDamageShards = 4;

class RandomlyDamagedScene : public DamagedScene, public ::testing::WithParamInterface<int>
{
};

TEST_P(RandomlyDamagedScene, LoadsSafely)
{
    const int shard = GetParam();
    std::mt19937 random(70);
    const SerializedFileImage written(m_Written);
    const size_t dataWord = (written.DataOffset() + 3) / 4;
    int failures = 0;
    for (int variant = 0; variant < 3000 && failures < 5; ++variant)
    {
        SerializedFileImage image(m_Written);
        const int words = 1 + int(random() % 4);
        for (int w = 0; w < words; ++w)
        {
            const size_t word = random() % 2 == 0 ? dataWord + random() % (image.WordCount() - dataWord) : random() % image.WordCount();
            image.SetWord(4 * word, DamagedWord(random, image.Word(4 * word)));
        }
        if (variant % kDamageShards != shard)
            continue;
        for (LoadPath path : kLoadPaths)
        {
            SerializedFileImage copy = image;
            Load(copy.Bytes(), path);
            const std::string fault = HierarchyFault();
            if (!fault.empty())
            {
                ++failures;
                ADD_FAILURE() << "variant " << variant << ", " << kLoadPathNames[path] << ": " << fault;
            }
            Exercise();
            Unload();
        }
    }
    EXPECT_EQ(0, failures);
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomlyDamagedScene, ::testing::Range(0, kDamageShards));

// ---- Unloading --------------------------------------------------------------------------------------

int GameObjectCount()
{
    int count = 0;
    for (Object* object : AllObjects())
        count += dynamic_pptr_cast<GameObject>(object) != nullptr ? 1 : 0;
    return count;
}

// As a level change unloads a scene (this program has no level loading), whichever path loaded it:
// each root game object with its hierarchy, found through its transform, then the game objects left.
void UnloadLikeALevelChange()
{
    std::vector<int> gameObjects;
    for (Object* object : AllObjects())
        if (dynamic_pptr_cast<GameObject>(object) != nullptr)
            gameObjects.push_back(object->GetInstanceID());
    for (int instanceID : gameObjects)
    {
        GameObject* gameObject = dynamic_pptr_cast<GameObject>(Object::IDToPointerNoThreadCheck(instanceID));
        Transform* transform = gameObject != nullptr ? gameObject->QueryComponentTransform() : nullptr;
        if (transform != nullptr && transform->GetParent() == nullptr)
            DestroyObjectHighLevel(gameObject, false);
    }
    for (int instanceID : gameObjects)
        DestroyObjectHighLevel(Object::IDToPointerNoThreadCheck(instanceID), false);
}

struct UnloadCase
{
    const char* name;
    std::function<void(SerializedFileImage&)> damage;
    // Every message the load logs, in order, for each load path.
    std::vector<std::string> errors[2];
};

// A level change unloads root by root, reaching every transform through its game object: what was
// loaded must let it free the whole scene without reading a freed parent. A child whose parent is
// read after it (on demand, the parent is not loaded yet when the child is checked) is checked
// against that parent too.
TEST_F(DamagedScene, ALevelChangeUnloadsWhatWasLoaded)
{
    const std::string notListed = "Transform (file 'level1', path id 8) is not listed by its parent; its parent link is removed.";
    const std::string otherParent =
        "Transform (file 'level1', path id 5) lists a child whose parent is another transform (file 'level1', path id 8); the entry is removed.";
    const UnloadCase cases[] = {
        {"undamaged", [](SerializedFileImage&) {}, {{}, {}}},
        {"child names a parent read after it that does not list it", [](SerializedFileImage& i) { i.Patch(kCT, TransformFatherPathID(0), kAT, kBT); },
         {{notListed, otherParent}, {otherParent, notListed}}},
    };
    for (const UnloadCase& c : cases)
    {
        for (LoadPath path : kLoadPaths)
        {
            SCOPED_TRACE(std::string(c.name) + ", " + kLoadPathNames[path]);
            LoadedScene scene = LoadDamaged(c.damage, path);
            ASSERT_TRUE(scene.opened);
            EXPECT_EQ(c.errors[path], Errors());
            EXPECT_EQ("", HierarchyFault());
            Exercise();
            EXPECT_EQ(4, GameObjectCount());

            UnloadLikeALevelChange();
            EXPECT_EQ(0, GameObjectCount());
            for (Object* object : AllObjects())
                EXPECT_EQ(nullptr, dynamic_pptr_cast<Transform>(object)) << "a transform outlived the level";
            Unload();
        }
    }
}

// ---- The consistency check ----------------------------------------------------------------------

// Two game objects with meshes: A (Transform, MeshFilter, MeshRenderer) and its child B (Transform,
// MeshFilter), loaded the way tests and tools check a file: every object read, registered and
// checked for consistency in id order, then awakened; then unloaded as a level change does.
enum : int32_t
{
    kMeshAGO = 1, kMeshAT, kMeshAFilter, kMeshARenderer,
    kMeshBGO, kMeshBT, kMeshBFilter,
};

class DamagedMeshScene : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Engine = std::make_unique<ScopedEngine>(ProbeEngineOptions({}));
        GameObject& a = NewGameObject("A");
        AddComponentOfClass(a, ClassID_MeshFilter);
        AddComponentOfClass(a, ClassID_MeshRenderer);
        GameObject& b = NewGameObject("B", &a.GetComponentTransform());
        AddComponentOfClass(b, ClassID_MeshFilter);
        SerializedFileWriter writer;
        const int file = writer.AddFile(kScene);
        for (GameObject* go : {&a, &b})
            AddWithComponents(writer, file, *go);
        ASSERT_TRUE(writer.BuildImages());
        m_Written.assign(writer.GetImage(file).begin(), writer.GetImage(file).end());
        DeleteAllObjects();
        ResetPersistentManager();
        m_Log = std::make_unique<LogCapture>();
    }
    void TearDown() override
    {
        m_Log.reset();
        DeleteAllObjects();
        m_Engine.reset();
    }

    void LoadChecked(std::vector<uint8_t>& image)
    {
        std::vector<uint8_t*> blocks = MemoryBlocksOf(image.data(), image.size());
        ASSERT_TRUE(GetPersistentManager().LoadMemoryBlockStream(kScene, blocks.data(), 0, int(image.size())));
        LoadWholeSerializedFile(kScene, true);
    }

    std::unique_ptr<ScopedEngine> m_Engine;
    std::unique_ptr<LogCapture> m_Log;
    std::vector<uint8_t> m_Written;
};

// A game object that lists its transform under another class id is given a transform of its own by
// its check; its transform, taken back by its own check, made a second one that unloading freed
// with the game object while B still named it its parent (and, listed under the renderer's class,
// received the renderer's transform message). A transform checked before its game object (whose
// entries name no file) is taken back, and the message that announces it reached the mesh filter
// entry that did not load.
TEST_F(DamagedMeshScene, WhatTheConsistencyCheckKeepsUnloadsWhole)
{
    // Listed under another class id, the transform is not the game object's transform (the check
    // gives it one) until the game object awakes.
    auto listedUnder = [](int classID) {
        return std::vector<std::string>{
            "Transform component could not be found on game object. Adding one!",
            Format("The game object 'A' (file 'level1', path id 1) lists a Transform under class id %d (file 'level1', path id 2); the entry's "
                   "class id is corrected.",
                   classID),
            // The awake queue reads the merged transform from the file again.
            "Transform (file 'level1', path id 2) names a game object that does not list it (file 'level1', path id 1); its game object link "
            "is removed.",
            "Transform (file 'level1', path id 2) belongs to no game object; it leaves the hierarchy."};
    };
    const struct
    {
        const char* name;
        std::function<void(SerializedFileImage&)> damage;
        std::vector<std::string> errors;
    } cases[] = {
        // Unloading freed it with A while B named it its parent.
        {"transform listed under a class id of no component",
         [](SerializedFileImage& i) {
             i.Patch(kMeshAGO, SerializedFileImage::ComponentEntry(0) + SerializedFileImage::kEntryClassID, ClassID_Transform, ClassID_TimeManager);
         },
         listedUnder(ClassID_TimeManager)},
        // The renderer's transform message went to the transform.
        {"transform listed under the renderer's class id",
         [](SerializedFileImage& i) {
             i.Patch(kMeshAGO, SerializedFileImage::ComponentEntry(0) + SerializedFileImage::kEntryClassID, ClassID_Transform, ClassID_MeshRenderer);
         },
         listedUnder(ClassID_MeshRenderer)},
        {"component checked before its game object, whose entries name no file",
         [](SerializedFileImage& i) {
             for (int entry : {0, 1})
                 i.Patch(kMeshBGO, SerializedFileImage::ComponentEntry(entry) + SerializedFileImage::kEntryFileIndex, 0, 8);
         },
         {"The file 'level1' is corrupted: a reference to path id 6 names external file 8, but the file lists 0. The reference reads as null.",
          "The file 'level1' is corrupted: a reference to path id 7 names external file 8, but the file lists 0. The reference reads as null.",
          "CheckConsistency: GameObject does not reference component Transform. Fixing.",
          "Component Transform could not be loaded when loading game object. Cleaning up!",
          "Component MeshFilter could not be loaded when loading game object. Cleaning up!",
          "CheckConsistency: GameObject does not reference component MeshFilter. Fixing."}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        SerializedFileImage image(m_Written);
        c.damage(image);
        LoadChecked(image.Bytes());
        EXPECT_EQ(c.errors, m_Log->Messages()) << Joined(m_Log->Messages());
        EXPECT_EQ("", HierarchyFault());
        Exercise();
        UnloadLikeALevelChange();
        EXPECT_EQ(0, GameObjectCount());
        DeleteAllObjects();
        ResetPersistentManager();
        m_Log->Clear();
    }
}
} // namespace
