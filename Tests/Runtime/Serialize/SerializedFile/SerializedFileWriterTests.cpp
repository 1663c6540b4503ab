// The writer: files it writes open through the path-name persistent manager with their references
// intact; identities are given before writing and put back afterwards; paths are data-folder paths.

#include <gmock/gmock.h>

#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Tests/Runtime/Serialize/SerializedFile/SerializedFileTestFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// Writes batches of objects through the file writer and checks the results both as images in
// memory and as files loaded again. The tests add files and objects to a writer, then build the
// images or write them to the data folder. Images are parsed directly to inspect their object
// table and externals; written files are reached through the persistent manager, which hands out
// instance ids and loads an object when its reference is followed. The round-trip test restarts
// between writing and loading, so what it finds afterwards came from disk.
std::vector<uint8_t> Bytes(const dynamic_array<uint8_t>& data)
{
    return std::vector<uint8_t>(data.begin(), data.end());
}

class SerializedFileWriting : public SerializedFileFixture
{
protected:
    static PersistentManager& Manager() { return GetPersistentManager(); }
    static int IDOf(const std::string& path, int pathID) { return Manager().GetInstanceIDFromPathAndFileID(path, pathID); }
    // Looks in the id table without loading, so null means the object is not in memory yet; Follow
    // below loads it instead. Neither checks the class before casting, so use them for ids of test
    // assets.
    static SerializedTestAsset* Loaded(int instanceID) { return static_cast<SerializedTestAsset*>(Object::IDToPointerNoThreadCheck(instanceID)); }
    static SerializedTestAsset* Follow(const PPtr<Object>& reference) { return static_cast<SerializedTestAsset*>(static_cast<Object*>(reference)); }

    // Opens an image from memory (its table and externals).
    static bool Parse(const dynamic_array<uint8_t>& image, SerializedFile& file)
    {
        uint8_t* blocks[] = {const_cast<uint8_t*>(image.data())};
        return file.InitializeMemoryBlocks("image", blocks, image.size(), 0, 0);
    }

    // The process starts afresh: no objects, a new persistent manager.
    static void Restart()
    {
        // Object pointers taken before this call are dead afterwards. The new manager counts
        // instance ids from the start again, which the round-trip test relies on when it expects
        // 2, 4 and 6.
        DeleteAllObjects();
        CleanupPersistentManager();
        InitPathNamePersistentManager();
    }
};

TEST_F(SerializedFileWriting, ReferencesAcrossTwoFilesLoadOnDemandInFirstRequestOrder)
{
    SerializedTestAsset* a = MakeSerializedTestAsset(1, "A", {10});
    SerializedTestAsset* b = MakeSerializedTestAsset(2, "B", {20, 21});
    SerializedTestAsset* c = MakeSerializedTestAsset(3, "C");
    a->m_References = {b, c};
    SerializedFileWriter writer;
    const int level = writer.AddFile("Level0");
    const int shared = writer.AddFile("sharedassets0.assets");
    // Path ids count from 1 in each file, in the order of the calls, so c gets 1 again in the
    // second file.
    EXPECT_EQ(1, writer.AddObject(level, *a));
    EXPECT_EQ(2, writer.AddObject(level, *b));
    EXPECT_EQ(1, writer.AddObject(shared, *c));
    ASSERT_TRUE(writer.WriteFiles(m_DataFolder.Path()));

    // A's references are stored as (this file, 2) and (its first external, 1).
    EXPECT_EQ(StoredObjectBytes(writer.GetImage(level), 1), Bytes(SerializedTestAssetBytes(1, "A", {10}, {{0, 2}, {1, 1}})));
    SerializedFile parsed;
    ASSERT_TRUE(Parse(writer.GetImage(level), parsed));
    ASSERT_EQ(1u, parsed.GetExternalRefs().size());
    EXPECT_EQ("sharedassets0.assets", parsed.GetExternalRefs()[0].pathName);

    Restart();
    const int idA = IDOf("Level0", 1);
    EXPECT_EQ(2, idA);
    SerializedTestAsset* loadedA = static_cast<SerializedTestAsset*>(static_cast<Object*>(PPtr<Object>(idA)));
    ASSERT_NE(nullptr, loadedA);
    EXPECT_EQ("A", loadedA->m_Text);
    // Reading A handed out the ids of what it references, in that order, without loading them.
    ASSERT_EQ(2u, loadedA->m_References.size());
    const int idB = loadedA->m_References[0].GetInstanceID();
    const int idC = loadedA->m_References[1].GetInstanceID();
    EXPECT_EQ(4, idB);
    EXPECT_EQ(6, idC);
    EXPECT_EQ(nullptr, Loaded(idB));
    EXPECT_FALSE(Manager().IsStreamLoaded("sharedassets0.assets"));

    // B lies in the file A was read from, so following it must not load the shared file; following
    // C below does.
    SerializedTestAsset* loadedB = Follow(loadedA->m_References[0]);
    ASSERT_NE(nullptr, loadedB);
    EXPECT_THAT(loadedB->m_Numbers, ElementsAre(20, 21));
    EXPECT_FALSE(Manager().IsStreamLoaded("sharedassets0.assets"));

    SerializedTestAsset* loadedC = Follow(loadedA->m_References[1]);
    ASSERT_NE(nullptr, loadedC);
    EXPECT_EQ("C", loadedC->m_Text);
    EXPECT_TRUE(Manager().IsStreamLoaded("sharedassets0.assets"));

    // Another spelling of a path is the same file with the same ids.
    EXPECT_EQ(idA, IDOf("LEVEL0", 1));
    EXPECT_EQ(idB, IDOf("level0", 2));
    EXPECT_EQ(idC, IDOf("SharedAssets0.Assets", 1));
    // The awakenings follow the order in which the objects were loaded, A, B, C, and the lookups
    // under other spellings added none.
    EXPECT_THAT(SerializedTestAsset::s_Awakened, ElementsAre(std::make_pair(idA, 1), std::make_pair(idB, 1), std::make_pair(idC, 1)));
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(SerializedFileWriting, ImagesAreVersion9LittleEndianWithDenseAlignedObjects)
{
    SerializedFileWriter writer;
    const int file = writer.AddFile("assets.assets");
    // The texts take 4, 12 and 0 bytes after padding, so the alignment check covers starts behind
    // objects of different sizes.
    for (const char* text : {"x", "longer text", ""})
        writer.AddObject(file, *MakeSerializedTestAsset(1, text));
    ASSERT_TRUE(writer.BuildImages());
    SerializedFile parsed;
    ASSERT_TRUE(Parse(writer.GetImage(file), parsed));
    EXPECT_EQ(kSerializedFileTargetPlatform, parsed.GetTargetPlatform());
    EXPECT_EQ(0, parsed.GetFileEndianess());
    std::vector<int> pathIDs;
    for (const auto& entry : parsed.GetObjects())
    {
        pathIDs.push_back(entry.first);
        EXPECT_EQ(0, entry.second.byteStart % kSerializedFileObjectAlignment);
        EXPECT_EQ(kSerializedTestAssetClassID, entry.second.classID);
    }
    EXPECT_THAT(pathIDs, ElementsAre(1, 2, 3));
    EXPECT_TRUE(parsed.GetExternalRefs().empty());
}

TEST_F(SerializedFileWriting, ReferencesOutsideTheBatchAreNullUnlessStoredElsewhere)
{
    WriteSmallAssetFile(m_DataFolder.Path(), "shared.assets", 2);
    SerializedTestAsset* stored = Follow(PPtr<Object>(IDOf("shared.assets", 2)));
    ASSERT_NE(nullptr, stored);
    SerializedTestAsset* unsaved = MakeSerializedTestAsset(5, "unsaved");
    SerializedTestAsset* d = MakeSerializedTestAsset(4, "D");
    // One array holds three cases: an asset without a stored place, one loaded from another file,
    // and d itself. They are expected as (0, 0), (1, 2) and (0, 1): null, path id 2 in the first
    // external, and path id 1 in the file being written.
    d->m_References = {unsaved, stored, d};

    SerializedFileWriter writer;
    const int file = writer.AddFile("level1");
    writer.AddObject(file, *d);
    ASSERT_TRUE(writer.BuildImages());
    // Nothing identifies the unsaved asset: null. The stored one is in a file this one did not list
    // yet: it becomes the first external.
    EXPECT_EQ(StoredObjectBytes(writer.GetImage(file), 1), Bytes(SerializedTestAssetBytes(4, "D", {}, {{0, 0}, {1, 2}, {0, 1}})));
    SerializedFile parsed;
    ASSERT_TRUE(Parse(writer.GetImage(file), parsed));
    ASSERT_EQ(1u, parsed.GetExternalRefs().size());
    EXPECT_EQ("shared.assets", parsed.GetExternalRefs()[0].pathName);
}

TEST_F(SerializedFileWriting, IdentitiesGivenForTheBatchArePutBack)
{
    WriteSmallAssetFile(m_DataFolder.Path(), "shared.assets", 1);
    const int storedID = IDOf("shared.assets", 1);
    SerializedTestAsset* stored = Follow(PPtr<Object>(storedID));
    ASSERT_NE(nullptr, stored);
    SerializedTestAsset* fresh = MakeSerializedTestAsset(1, "fresh");

    SerializedFileWriter writer;
    const int file = writer.AddFile("copy.assets");
    writer.AddObject(file, *fresh);
    // stored already belongs to shared.assets as object 1 and is written here as object 2 of
    // copy.assets. After writing, its id must belong to shared.assets again, while fresh must have
    // no stored place at all.
    writer.AddObject(file, *stored);
    ASSERT_TRUE(writer.WriteFiles(m_DataFolder.Path()));

    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(Manager().InstanceIDToSerializedObjectIdentifier(fresh->GetInstanceID(), identifier));
    ASSERT_TRUE(Manager().InstanceIDToSerializedObjectIdentifier(storedID, identifier));
    EXPECT_EQ(storedID, IDOf("shared.assets", 1));
    // The written file is read from disk when next asked for, with ids of its own.
    const int copyID = IDOf("copy.assets", 2);
    // Equal ids would mean the lookup led back to the object in memory, and the text comparison
    // below would compare it with itself.
    EXPECT_NE(storedID, copyID);
    SerializedTestAsset* copy = Follow(PPtr<Object>(copyID));
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(stored->m_Text, copy->m_Text);
}

TEST_F(SerializedFileWriting, RefusesPathsOutsideTheDataFolderAndMissingObjects)
{
    struct Case
    {
        std::vector<std::string> paths;
        std::string message;
    } cases[] = {
        {{"/tmp/absolute.assets"}, "Serialized file '/tmp/absolute.assets' cannot be written: files are named by paths inside the data folder"},
        {{"../up.assets"}, "Serialized file '../up.assets' cannot be written: files are named by paths inside the data folder"},
        {{""}, "Serialized file '' cannot be written: files are named by paths inside the data folder"},
        {{"level0", "LEVEL0"}, "Serialized file 'LEVEL0' is written twice in one batch"},
    };
    for (const Case& c : cases)
    {
        // The log is emptied for each case because ElementsAre accepts exactly one message here.
        // No objects are added, so the refusal comes from the paths alone.
        ClearLog();
        SerializedFileWriter writer;
        for (const std::string& path : c.paths)
            writer.AddFile(path);
        EXPECT_FALSE(writer.WriteFiles(m_DataFolder.Path()));
        EXPECT_THAT(Messages(), ElementsAre(c.message));
    }

    ClearLog();
    SerializedTestAsset* gone = MakeSerializedTestAsset(1, "gone");
    // The id is taken first, since gone must not be touched after DestroySingleObject and the
    // expected message needs it.
    const int goneID = gone->GetInstanceID();
    SerializedFileWriter writer;
    writer.AddObject(writer.AddFile("level0"), *gone);
    DestroySingleObject(gone);
    EXPECT_FALSE(writer.BuildImages());
    EXPECT_THAT(Messages(), ElementsAre("Object " + std::to_string(goneID) + " of serialized file 'level0' no longer exists"));
    // The failed batch must not leave level0 behind as a loaded file in the manager.
    EXPECT_FALSE(Manager().IsStreamLoaded("level0"));
}
} // namespace
