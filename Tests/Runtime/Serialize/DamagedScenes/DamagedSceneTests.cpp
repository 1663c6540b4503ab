// Damaged scene data. A four-game-object scene is written with the engine's writer, damaged, and
// loaded through the on-demand path (every object read through a reference, the way assets load)
// and through the threaded scene path (one block of ids, read on a loading thread, integrated as a
// whole). Broken links read as null or the object is refused, with an error naming the file and the
// path id; the rest of the scene loads and keeps working, and what was loaded forms a sound
// hierarchy. The program runs under ASan+UBSan.

#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Graphics/Transform.h"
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
    kComponentGameObjectPathID = 4,     // every component starts with its game object
    kGameObjectEntryClassID = 4,        // entry i: class id at 4 + 12 i, path id at 12 + 12 i
    kGameObjectEntryPathID = 12,
    kGameObjectEntryStride = 12,
    kTransformChildCount = 48,          // after the game object and rotation, position, scale
    kTransformFirstChild = 52,          // child i: 52 + 8 i; the parent follows the children
    kProbeSiblingPathID = 12,
};

size_t GameObjectEntry(int entry, size_t field)
{
    return field + kGameObjectEntryStride * size_t(entry);
}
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

// The scene's image and where its pieces lie in it.
class SceneImage
{
public:
    explicit SceneImage(const std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}

    // The word at offset inside the stored object of the path id; expected is its written value.
    void Patch(int32_t pathID, size_t offset, int32_t expected, int32_t value)
    {
        const size_t at = ObjectStart(pathID) + offset;
        ASSERT_EQ(expected, Word(at)) << "stored layout of path id " << pathID << " at " << offset;
        SetWord(at, value);
    }
    // Renumbers the object table entry of the path id (the table stays in ascending order).
    void RenumberTableEntry(int32_t pathID, int32_t newPathID)
    {
        const size_t at = TableEntry(pathID);
        ASSERT_EQ(pathID, Word(at));
        SetWord(at, newPathID);
    }

    int32_t Word(size_t at) const
    {
        int32_t value;
        std::memcpy(&value, m_Bytes.data() + at, sizeof(value));
        return value;
    }
    void SetWord(size_t at, int32_t value) { std::memcpy(m_Bytes.data() + at, &value, sizeof(value)); }
    size_t WordCount() const { return m_Bytes.size() / 4; }
    // Object data starts at the big-endian offset in the header's fourth word.
    size_t DataOffset() const
    {
        const uint8_t* b = m_Bytes.data() + 12;
        return size_t(b[0]) << 24 | size_t(b[1]) << 16 | size_t(b[2]) << 8 | size_t(b[3]);
    }
    std::vector<uint8_t>& Bytes() { return m_Bytes; }

private:
    // Metadata of version 9: header, release, target platform, type-tree flag, long-id flag,
    // object count, then 20-byte entries (path id, start, size, type id, class id, destroyed).
    size_t TableEntry(int32_t pathID) const
    {
        size_t at = kSerializedFileHeaderSize + std::strlen(reinterpret_cast<const char*>(m_Bytes.data()) + kSerializedFileHeaderSize) + 1;
        at += 4 * 3;
        const int32_t count = Word(at);
        at += 4;
        for (int32_t i = 0; i < count; ++i, at += 20)
            if (Word(at) == pathID)
                return at;
        ADD_FAILURE() << "no table entry for path id " << pathID;
        return 0;
    }
    size_t ObjectStart(int32_t pathID) const { return DataOffset() + size_t(Word(TableEntry(pathID) + 4)); }

    std::vector<uint8_t> m_Bytes;
};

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
        {
            writer.AddObject(file, *go);
            for (int i = 0; i < go->GetComponentCount(); ++i)
                writer.AddObject(file, go->GetComponentAtIndex(i));
        }
        EXPECT_TRUE(writer.BuildImages());
        std::vector<uint8_t> image(writer.GetImage(file).begin(), writer.GetImage(file).end());
        DeleteAllObjects();
        ResetPersistentManager();
        return image;
    }

    // Loading leaves nothing behind between cases: objects, file, ids.
    static void ResetPersistentManager()
    {
        CleanupPersistentManager();
        InitPathNamePersistentManager();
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
        std::vector<uint8_t*> blocks;
        for (size_t offset = 0; offset < image.size(); offset += kSerializedFileMemoryBlockSize)
            blocks.push_back(image.data() + offset);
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

    // The errors of the load (every message the load logged).
    std::vector<std::string> Errors() const { return m_Log->Messages(); }

    std::unique_ptr<ScopedEngine> m_Engine;
    std::unique_ptr<LogCapture> m_Log;
    std::vector<uint8_t> m_Written;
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
    std::function<void(SceneImage&)> damage;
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
        {"undamaged", [](SceneImage&) {}, {}, {},
         [](const LoadedScene& s) {
             EXPECT_EQ(s.Get<Transform>(kRootT), s.Get<Transform>(kAT)->GetParent());
             EXPECT_EQ(s.Get<Transform>(kAT), s.Get<Transform>(kCT)->GetParent());
             EXPECT_EQ(2, s.Get<Transform>(kRootT)->GetChildrenCount());
         }},
        {"self parent", [](SceneImage& i) { i.Patch(kAT, TransformFatherPathID(1), kRootT, kAT); }, {kAT}, {},
         [](const LoadedScene& s) {
             EXPECT_EQ(nullptr, s.Get<Transform>(kAT)->GetParent());
             EXPECT_EQ(s.Get<Transform>(kAT), s.Get<Transform>(kCT)->GetParent());
         }},
        {"parent cycle of three", [](SceneImage& i) { i.Patch(kRootT, TransformFatherPathID(2), 0, kCT); }, {}, {},
         [](const LoadedScene& s) {
             const Transform* root = s.Get<Transform>(kRootT);
             EXPECT_TRUE(root->GetParent() == nullptr || s.Get<Transform>(kAT)->GetParent() == nullptr ||
                         s.Get<Transform>(kCT)->GetParent() == nullptr);
         }},
        {"child listed under two parents", [](SceneImage& i) { i.Patch(kRootT, TransformChildPathID(1), kBT, kCT); }, {kRootT, kCT}, {},
         [](const LoadedScene& s) {
             EXPECT_EQ(s.Get<Transform>(kAT), s.Get<Transform>(kCT)->GetParent());
             EXPECT_EQ(nullptr, s.Get<Transform>(kBT)->GetParent());
         }},
        {"child whose parent does not list it", [](SceneImage& i) { i.Patch(kCT, TransformFatherPathID(0), kAT, kRootT); }, {kCT}, {},
         [](const LoadedScene& s) {
             EXPECT_EQ(nullptr, s.Get<Transform>(kCT)->GetParent());
             EXPECT_EQ(0, s.Get<Transform>(kAT)->GetChildrenCount());
         }},
        {"game object lists itself", [](SceneImage& i) { i.Patch(kAGO, GameObjectEntry(1, kGameObjectEntryPathID), kAProbe, kAGO); }, {kAGO}, {},
         [](const LoadedScene& s) { EXPECT_EQ(1, s.Get<GameObject>(kAGO)->GetComponentCount()); }},
        {"game object lists a non-component", [](SceneImage& i) { i.Patch(kAGO, GameObjectEntry(1, kGameObjectEntryPathID), kAProbe, kBGO); },
         {kBGO}, {},
         [](const LoadedScene& s) { EXPECT_EQ(1, s.Get<GameObject>(kAGO)->GetComponentCount()); }},
        {"game object lists another's component", [](SceneImage& i) { i.Patch(kAGO, GameObjectEntry(1, kGameObjectEntryPathID), kAProbe, kCProbe); },
         {kAGO, kCProbe, kAProbe}, {},
         [](const LoadedScene& s) {
             EXPECT_EQ(1, s.Get<GameObject>(kAGO)->GetComponentCount());
             EXPECT_EQ(s.Get<GameObject>(kCGO), s.Get<Component>(kCProbe)->GetGameObjectPtr());
             EXPECT_EQ(nullptr, s.Get<Component>(kAProbe)->GetGameObjectPtr());
         }},
        {"component names another game object", [](SceneImage& i) { i.Patch(kAProbe, kComponentGameObjectPathID, kAGO, kBGO); }, {kAGO, kAProbe}, {},
         [](const LoadedScene& s) {
             EXPECT_EQ(nullptr, s.Get<Component>(kAProbe)->GetGameObjectPtr());
             EXPECT_EQ(1, s.Get<GameObject>(kAGO)->GetComponentCount());
             EXPECT_EQ(1, s.Get<GameObject>(kBGO)->GetComponentCount());
         }},
        {"stored class id differs from the component's", [](SceneImage& i) {
             i.Patch(kAGO, GameObjectEntry(0, kGameObjectEntryClassID), ClassID_Transform, kProbeClassID);
             i.Patch(kAGO, GameObjectEntry(1, kGameObjectEntryClassID), kProbeClassID, ClassID_Transform);
         }, {kAGO}, {},
         [](const LoadedScene& s) {
             GameObject* a = s.Get<GameObject>(kAGO);
             EXPECT_EQ(ClassID_Transform, a->GetComponentClassIDAtIndex(0));
             EXPECT_EQ(kProbeClassID, a->GetComponentClassIDAtIndex(1));
             EXPECT_EQ(s.Get<Transform>(kAT), a->QueryComponentTransform());
         }},
        {"game object reference to a transform", [](SceneImage& i) { i.Patch(kAProbe, kComponentGameObjectPathID, kAGO, kAT); }, {kAT}, {},
         [](const LoadedScene& s) { EXPECT_EQ(nullptr, s.Get<Component>(kAProbe)->GetGameObjectPtr()); }},
        {"child reference to a game object", [](SceneImage& i) { i.Patch(kRootT, TransformChildPathID(1), kBT, kBGO); }, {kBGO, kBT}, {},
         [](const LoadedScene& s) {
             EXPECT_EQ(1, s.Get<Transform>(kRootT)->GetChildrenCount());
             EXPECT_EQ(nullptr, s.Get<Transform>(kBT)->GetParent());
         }},
        {"parent reference to a component of another class", [](SceneImage& i) { i.Patch(kCT, TransformFatherPathID(0), kAT, kAProbe); },
         {kAProbe}, {},
         [](const LoadedScene& s) {
             EXPECT_EQ(nullptr, s.Get<Transform>(kCT)->GetParent());
             EXPECT_EQ(0, s.Get<Transform>(kAT)->GetChildrenCount());
         }},
        {"path id -1", [](SceneImage& i) { i.RenumberTableEntry(kRootGO, -1); }, {-1}, {kRootGO},
         [](const LoadedScene& s) { EXPECT_EQ(nullptr, s.Get<Component>(kRootT)->GetGameObjectPtr()); }},
        {"path id 0", [](SceneImage& i) { i.RenumberTableEntry(kRootGO, 0); }, {0}, {kRootGO}, nullptr},
        {"reference to path id -1", [](SceneImage& i) { i.Patch(kRootProbe, kProbeSiblingPathID, kCGO, -1); }, {-1}, {},
         [](const LoadedScene& s) { EXPECT_TRUE(s.Get<ProbeComponentBase>(kRootProbe)->m_Sibling.IsNull()); }},
        {"external file index past the table", [](SceneImage& i) { i.Patch(kRootProbe, kProbeSiblingPathID - 4, 0, 3); }, {kCGO}, {},
         [](const LoadedScene& s) { EXPECT_TRUE(s.Get<ProbeComponentBase>(kRootProbe)->m_Sibling.IsNull()); }},
    };

    for (const CraftedCase& c : cases)
    {
        for (LoadPath path : kLoadPaths)
        {
            SCOPED_TRACE(std::string(c.name) + ", " + kLoadPathNames[path]);
            SceneImage image(m_Written);
            c.damage(image);
            LoadedScene scene = Load(image.Bytes(), path);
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
            SceneImage image(m_Written);
            image.RenumberTableEntry(kBT, c.pathID);
            LoadedScene scene = Load(image.Bytes(), path, highestBefore);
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
    const SceneImage written(m_Written);
    const size_t dataWord = (written.DataOffset() + 3) / 4;
    int failures = 0;
    for (int variant = 0; variant < 3000 && failures < 5; ++variant)
    {
        SceneImage image(m_Written);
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
            SceneImage copy = image;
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
} // namespace
