// The persistent manager with path-name numbering: file indices, instance ids, lazy opening,
// reading, unloading and reloading, path remaps, memory streams, reference translation and the
// confinement of external references.

#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include <gmock/gmock.h>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/Internal/Remapper.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Tests/Runtime/Serialize/SerializedFile/SerializedFileTestFixture.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// One asset per value, path ids 1, 2, ...; externals by path name.
SerializedFileLayout AssetLayout(const std::vector<int32_t>& values, const std::vector<std::string>& externals = {})
{
    SerializedFileLayout layout;
    for (size_t i = 0; i < values.size(); i++)
    {
        SerializedFileLayout::StoredObject stored;
        // Path ids start at 1 because 0 is the null reference. For values {10, 20} the second
        // object gets path id 2, value 20, text "asset 20" and the one-element list {20}.
        stored.pathID = int32_t(i) + 1;
        stored.classID = stored.typeID = kSerializedTestAssetClassID;
        stored.data = SerializedTestAssetBytes(values[i], "asset " + std::to_string(values[i]), {values[i]});
        layout.objects.push_back(stored);
    }
    for (const std::string& path : externals)
    {
        // The position in this list matters: a stored reference with file index 1 means the first
        // external, 2 the second, while index 0 means the file itself.
        FileIdentifier external;
        external.pathName = path;
        layout.externals.push_back(external);
    }
    return layout;
}

// The helpers ask GetPersistentManager on each call instead of keeping a reference, so they still
// work after a test has run TearDown and SetUp by hand.
class PersistentManagerFixture : public SerializedFileFixture
{
protected:
    void WriteLayout(const std::string& path, const SerializedFileLayout& layout)
    {
        dynamic_array<uint8_t> image(kMemSerialization);
        WriteSerializedFileImage(layout, image);
        // The parent folder is made first, so a nested target such as "Library/builtin.bin" can be
        // written into a fresh data folder.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // ASSERT_TRUE returns from this helper only, which is why the helper must return void; the
        // calling test goes on after the recorded failure.
        ASSERT_TRUE(WriteWholeFile(path, image));
    }

    static PersistentManager& Manager() { return GetPersistentManager(); }
    // Asking for an id neither opens the file nor needs it to exist. Tests rely on this to hold
    // ids of files that are written later or lack the path id.
    static int IDOf(const std::string& path, int pathID) { return Manager().GetInstanceIDFromPathAndFileID(path, pathID); }
    static SerializedTestAsset* Load(int instanceID)
    {
        // The conversion of PPtr to a pointer is what triggers the load. The outer cast is
        // unchecked, so pass only ids whose stored class is the test asset; null comes through as
        // null.
        return static_cast<SerializedTestAsset*>(static_cast<Object*>(PPtr<Object>(instanceID)));
    }
    // Deletes a loaded object the way unloading does: its id stays with its file.
    static void Unload(Object* object)
    {
        // Creation is locked just around the deletion. DestroySingleObject is no substitute here:
        // after it the id no longer leads back to the file, so the object could not be read again
        // under that id.
        LockObjectCreation();
        delete_object_internal(object);
        UnlockObjectCreation();
    }
    static int FileIndex(const std::string& path, bool create = false)
    {
        // The Internal methods are called with the manager locked. With create false an unknown
        // path gives -1 and is not entered, so a check does not alter the numbering it examines.
        Manager().Lock();
        int index = Manager().InsertPathNameInternal(path, create);
        Manager().Unlock();
        return index;
    }
    // The instance id a stored reference of the file resolves to.
    static int Resolve(const std::string& path, int localFileIndex, int pathID)
    {
        Manager().Lock();
        LocalSerializedObjectIdentifier local;
        local.localSerializedFileIndex = localFileIndex;
        local.localIdentifierInFile = pathID;
        const int fileIndex = Manager().InsertPathNameInternal(path, true);
        // The returned name space is dropped because the call matters for its effect: opening the
        // file gives its externals their indices, which the translation below needs for any local
        // index above 0.
        Manager().GetStreamNameSpaceInternal(fileIndex);
        // Starts at -1 so that an output left unwritten can be told from 0, the answer for a null
        // or refused reference.
        int instanceID = -1;
        Manager().LocalSerializedObjectIdentifierToInstanceIDInternal(fileIndex, local, instanceID);
        Manager().Unlock();
        return instanceID;
    }
};

TEST_F(PersistentManagerFixture, PathsAreNumberedInFirstMeetingOrderIgnoringCase)
{
    PersistentManager& manager = Manager();
    // The checks up to Unlock are EXPECTs, which do not return on failure. An ASSERT here could
    // leave the test with the manager still locked.
    manager.Lock();
    EXPECT_EQ(-1, manager.InsertPathNameInternal("Level0", false));
    EXPECT_EQ(0, manager.GetStreamCount());
    EXPECT_EQ(0, manager.InsertPathNameInternal("Level0", true));
    EXPECT_EQ(1, manager.InsertPathNameInternal("sharedassets0.assets", true));
    EXPECT_EQ(0, manager.InsertPathNameInternal("LEVEL0", true));
    EXPECT_EQ(0, manager.InsertPathNameInternal("level0", false));
    FileIdentifier identifier;
    identifier.pathName = "SHAREDASSETS0.assets";
    // Lookup by identifier uses the same numbering as lookup by name and ignores case as well, so
    // no third index appears.
    EXPECT_EQ(1, manager.InsertFileIdentifierInternal(identifier, false));
    // The first spelling is kept.
    EXPECT_EQ("Level0", manager.PathIDToPathNameInternal(0));
    FileIdentifier back = manager.PathIDToFileIdentifierInternal(1);
    EXPECT_EQ("sharedassets0.assets", back.pathName);
    EXPECT_EQ(0, back.type);
    EXPECT_EQ(2, manager.GetStreamCount());
    manager.Unlock();
}

TEST_F(PersistentManagerFixture, IDsAreEvenAndIncreasingAndJumpAfterTheManagers)
{
    // Ids go up in steps of 2 and belong to the pair of file and path id. Path id 5 is 2 in level0
    // but 6 in sharedassets0.assets, and asking again under another spelling returns the first id.
    EXPECT_EQ(2, IDOf("level0", 5));
    EXPECT_EQ(4, IDOf("level0", 1));
    EXPECT_EQ(2, IDOf("LEVEL0", 5));
    EXPECT_EQ(6, IDOf("sharedassets0.assets", 5));
    // With 300 as the highest id, DoneLoadingManagers lifts the counter to 10000, so the next new
    // id is 10002. Ids given out earlier keep their values, as the 4 below shows.
    Manager().GetRemapper().SetHighestMemoryID(300);
    Manager().DoneLoadingManagers();
    EXPECT_EQ(10002, IDOf("level1", 1));
    EXPECT_EQ(4, IDOf("Level0", 1));
    // Objects made at run time continue from -10000 downward.
    SerializedTestAsset* runtime = MakeSerializedTestAsset(0, "");
    EXPECT_EQ(-10002, runtime->GetInstanceID());
    // A higher counter is left where it is.
    Manager().DoneLoadingManagers();
    // The counter already stood at 10002, so the second call did not pull it back to 10000: the
    // next id is 10004, not a repeat of 10002.
    EXPECT_EQ(10004, IDOf("level1", 2));
}

// Path ids come from files: those that no id can stand for get none, and nothing is entered.
TEST_F(PersistentManagerFixture, PathIDsThatNoIDCanStandForGetNone)
{
    Remapper& remapper = Manager().GetRemapper();
    const int scene = 3, asset = 4;
    // The highest id is 98, so the first generated id is 100. The last case expects exactly that,
    // which also shows that the refused requests before it used up no id.
    remapper.SetHighestMemoryID(98);
    // Inside the block the id is computed as 100 + 2 * path id: 1 gives 102 and 10 gives 120.
    // Doubling 0x40000001 gives 0x80000002, which no int holds, so the range must be tested before
    // the arithmetic.
    remapper.SetPreallocatedRange(100, 120, scene); // path ids 1 to 10
    const struct
    {
        int fileIndex, pathID, expected;
    } cases[] = {
        {scene, 10, 120}, {scene, 1, 102},
        {scene, 11, 0}, {scene, 0x40000001, 0}, {scene, 0, 0}, {scene, -1, 0}, // outside the block
        {asset, 0, 0}, {asset, -1, 0}, {asset, INT_MIN, 0},
        {asset, 0x40000001, 100}, // no arithmetic: an id of its own
    };
    for (const auto& c : cases)
    {
        SerializedObjectIdentifier identifier;
        identifier.serializedFileIndex = c.fileIndex;
        identifier.localIdentifierInFile = c.pathID;
        EXPECT_EQ(c.expected, remapper.GetOrGenerateMemoryID(identifier)) << c.fileIndex << ", " << c.pathID;
    }
    // The one entry is the asset with id 100. Scene ids come from the block by arithmetic and take
    // no entry, and refused path ids leave none behind.
    EXPECT_EQ(1u, remapper.GetMappedCount());

    // The id block ends with the largest id: nothing past it is handed out.
    remapper.ClearPreallocatedRange();
    // The counter now sits on the last usable id, so one more step of 2 would pass it. The request
    // must give 0 and leave no half-made entry, which the count and the lookup below confirm.
    remapper.SetHighestMemoryID(Remapper::kLargestStoredInstanceID);
    SerializedObjectIdentifier fresh;
    fresh.serializedFileIndex = asset;
    fresh.localIdentifierInFile = 7;
    EXPECT_EQ(0, remapper.GetOrGenerateMemoryID(fresh));
    EXPECT_EQ(1u, remapper.GetMappedCount());
    EXPECT_EQ(0, remapper.FindInstanceID(fresh));

    // Messages still name where a scene object came from once the block is closed.
    SerializedObjectIdentifier origin;
    // The way back is (104 - 100) / 2 = 2. Id 122 would be path id 11, beyond the block's end at
    // 120, and has no origin.
    ASSERT_TRUE(remapper.FindSceneBlockOrigin(104, origin));
    EXPECT_EQ(scene, origin.serializedFileIndex);
    EXPECT_EQ(2, origin.localIdentifierInFile);
    EXPECT_FALSE(remapper.FindSceneBlockOrigin(122, origin));
}

TEST_F(PersistentManagerFixture, ReferencesLoadObjectsOnDemandAndAwakenThemOnce)
{
    WriteLayout(m_DataFolder / "objects.assets", AssetLayout({10, 20}));
    const int second = IDOf("objects.assets", 2);
    // Having an id is not enough to open the file; the first Load below does that.
    EXPECT_FALSE(Manager().IsStreamLoaded("objects.assets"));

    SerializedTestAsset* asset = Load(second);
    ASSERT_NE(nullptr, asset);
    EXPECT_TRUE(Manager().IsStreamLoaded("Objects.assets"));
    EXPECT_EQ(20, asset->m_Value);
    EXPECT_EQ("asset 20", asset->m_Text);
    EXPECT_TRUE(asset->IsPersistent());
    EXPECT_EQ(second, asset->GetInstanceID());
    // Once loaded, the object is found by its id, so both ways of asking return the same pointer.
    // The single awaken entry below proves that neither read it a second time.
    EXPECT_EQ(asset, Load(second));
    EXPECT_EQ(asset, Manager().ReadObject(second));
    EXPECT_THAT(SerializedTestAsset::s_Awakened, ElementsAre(std::make_pair(second, int(kDidLoadFromDisk))));
    // Ids that belong to no file load nothing.
    EXPECT_EQ(nullptr, Manager().ReadObject(second + 2));
    // Path id 7 receives an id although the file holds only 1 and 2; the read then finds no entry
    // and gives null without a message. Keep this after the line above: ids go up in twos, so the
    // new id may be the very second + 2 tried there.
    EXPECT_EQ(nullptr, Load(IDOf("objects.assets", 7)));
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(PersistentManagerFixture, AMissingFileIsTriedAgainOnTheNextRequest)
{
    // The id is made before the file exists and stays good: the failed load neither spends it nor
    // marks the path as hopeless, so the same id succeeds once the file is written.
    const int id = IDOf("later.assets", 1);
    EXPECT_EQ(nullptr, Load(id));
    EXPECT_FALSE(Manager().IsStreamLoaded("later.assets"));
    WriteLayout(m_DataFolder / "later.assets", AssetLayout({5}));
    SerializedTestAsset* asset = Load(id);
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ(5, asset->m_Value);
}

// A file that is there but does not open is reported by the first request that meets it, as
// truncated when it is shorter than its header says; later requests give null without reading it
// again, so each frame that asks adds no line, until the file changes.
TEST_F(PersistentManagerFixture, AFileThatDoesNotOpenIsReportedOnceAndReadAgainWhenItChanges)
{
    const std::string path = m_DataFolder / "objects.assets";
    dynamic_array<uint8_t> whole(kMemSerialization);
    WriteSerializedFileImage(AssetLayout({10, 20}), whole);
    dynamic_array<uint8_t> half(kMemSerialization);
    // Half the image still contains the whole header, whose file size field gives the full length.
    // That mismatch is what makes the file count as truncated rather than as foreign.
    half.resize_uninitialized(whole.size() / 2);
    std::memcpy(half.data(), whole.data(), half.size());
    ASSERT_TRUE(WriteWholeFile(path, half));
    const int first = IDOf("objects.assets", 1), second = IDOf("objects.assets", 2);
    // Three rounds over two objects make six requests, yet one message is expected: the failure is
    // remembered for the file, not for each object or request.
    for (int frame = 0; frame < 3; ++frame)
    {
        EXPECT_EQ(nullptr, Load(first));
        EXPECT_EQ(nullptr, Load(second));
    }
    EXPECT_FALSE(Manager().IsStreamLoaded("objects.assets"));
    EXPECT_THAT(Messages(), ElementsAre("The file '" + Manager().RemapToAbsolutePath("objects.assets") + "' is truncated: its header gives " +
                                        std::to_string(whole.size()) + " bytes, the file holds " + std::to_string(half.size()) + "."));

    ClearLog();
    // Writing the full image changes the file on disk, which ends the remembered failure. The ids
    // obtained while the file was broken are used again as they are.
    ASSERT_TRUE(WriteWholeFile(path, whole));
    SerializedTestAsset* asset = Load(second);
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ(20, asset->m_Value);
    EXPECT_THAT(Messages(), IsEmpty());
}

// A data folder's files, each damaged in turn: the damaged one is named once, with what is wrong,
// however often its objects are asked for; the others load.
TEST_F(PersistentManagerFixture, EachDamagedFileOfADataFolderIsNamedOnceWithWhatIsWrong)
{
    const std::string kBuiltin = "library/quarn default resources";
    const struct
    {
        // The two paths differ for the built-in file alone: it is requested under "library/" and
        // reaches the data folder through the remap set in each round.
        const char* request; // the path objects are asked for by
        const char* file;    // the file in the folder
    } files[] = {{"mainData", "mainData"}, {"sharedassets0.assets", "sharedassets0.assets"}, {kBuiltin.c_str(), "quarn default resources"}};

    std::vector<uint8_t> random(4096);
    std::mt19937 generator(191);
    for (uint8_t& byte : random)
        byte = uint8_t(generator());
    // The version is the big-endian number in header bytes 8 to 11, so byte 8 is the highest. The
    // generator has a fixed seed, which makes the same bytes, and the same expected message, on
    // every run.
    const uint32_t randomVersion = uint32_t(random[8]) << 24 | uint32_t(random[9]) << 16 | uint32_t(random[10]) << 8 | random[11];
    // Guards the expected text: a random version of 9 or less could be refused for another reason,
    // or pass this check of the header.
    ASSERT_GT(randomVersion, 9u);

    const std::string notSerialized = "' is not a serialized file: ";
    const struct
    {
        const char* name;
        std::function<void(const std::filesystem::path&)> damage;
        std::string fault; // what follows the quoted path
    } damages[] = {
        {"deleted", [](const std::filesystem::path& p) { std::filesystem::remove(p); }, "' is missing."},
        {"empty", [](const std::filesystem::path& p) { std::ofstream(p, std::ios::trunc); }, "' is empty."},
        {"zeroed header",
         [](const std::filesystem::path& p) {
             // Opening for both reading and writing keeps the rest of the file, so only the header
             // turns to zeroes. With trunc the case would become a file that is nothing but a
             // header.
             std::fstream file(p, std::ios::in | std::ios::out | std::ios::binary);
             file.write(std::string(kSerializedFileHeaderSize, '\0').data(), kSerializedFileHeaderSize);
         },
         notSerialized + "its header gives metadata size 0, which a version 0 file cannot have."},
        {"random bytes",
         [&random](const std::filesystem::path& p) {
             std::ofstream(p, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(random.data()), std::streamsize(random.size()));
         },
         notSerialized + "its header gives version " + std::to_string(randomVersion) + ", where 0 and 2 to 9 are read."},
        {"a folder",
         [](const std::filesystem::path& p) {
             // The file must go first, as a directory cannot be created where a regular file of
             // that name stands.
             std::filesystem::remove(p);
             std::filesystem::create_directory(p);
         },
         "' is a folder, not a file."},
    };

    for (const auto& damage : damages)
        for (const auto& damaged : files)
        {
            SCOPED_TRACE(std::string(damaged.file) + " " + damage.name);
            // Five damages times three files make 15 rounds within one test. Each needs a fresh
            // fixture, or a failure remembered from one round could silence the message expected
            // in the next.
            TearDown();
            SetUp();
            for (const auto& f : files)
                std::filesystem::remove_all(m_DataFolder / f.file);
            for (const auto& f : files)
                WriteLayout(m_DataFolder / f.file, AssetLayout({1, 2}));
            // Set again in each round because the fixture was rebuilt, and before the first
            // request, or the built-in path would be looked up at its own place under the data
            // folder.
            Manager().SetPathRemap(kBuiltin, m_DataFolder / "quarn default resources");
            // The damage comes after all three files are written and before any of them is
            // requested, so the first request already meets it.
            damage.damage(m_DataFolder / damaged.file);

            // Each round makes 3 * 3 * 2 = 18 requests. Comparing addresses picks out the damaged
            // file, since damaged refers to an element of the same array: its six requests give
            // null, the other twelve load.
            for (int frame = 0; frame < 3; ++frame)
                for (const auto& f : files)
                    for (int pathID = 1; pathID <= 2; ++pathID)
                        EXPECT_EQ(&f == &damaged, Load(IDOf(f.request, pathID)) == nullptr) << f.file << " " << pathID;
            EXPECT_THAT(Messages(), ElementsAre("The file '" + m_DataFolder / damaged.file + damage.fault));
        }
}

// A file the system will not open says why, beside the reader's own line.
TEST_F(PersistentManagerFixture, AnUnreadableFileIsNamedWithTheSystemsReason)
{
    const std::string path = m_DataFolder / "sharedassets0.assets";
    WriteLayout(path, AssetLayout({1}));
    std::filesystem::permissions(path, std::filesystem::perms::none);
    // A privileged user may read the file despite its permissions. The load would then succeed, so
    // the test is skipped instead of failing.
    if (access(path.c_str(), R_OK) == 0)
        GTEST_SKIP() << "the user reads files whatever their permissions";
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_EQ(nullptr, Load(IDOf("sharedassets0.assets", 1)));
    // One failed open gives two lines, first the one about opening the file and then the reader's
    // with the system's reason. Three requests still produce the pair once.
    EXPECT_THAT(Messages(), ElementsAre("Could not open file " + path + " for read",
                                        "The file '" + path + "' cannot be read: Permission denied."));
}

TEST_F(PersistentManagerFixture, UnloadThenReadAgainGivesTheSameID)
{
    WriteLayout(m_DataFolder / "objects.assets", AssetLayout({10, 20}));
    const int id = IDOf("objects.assets", 1);
    // The object goes before its stream is closed. Were it still in memory, the later Load would
    // return it and the file would not be read again.
    Unload(Load(id));
    Manager().UnloadStream("objects.assets");
    EXPECT_FALSE(Manager().IsStreamLoaded("objects.assets"));

    SerializedTestAsset* again = Load(id);
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(id, again->GetInstanceID());
    EXPECT_EQ(10, again->m_Value);
    EXPECT_EQ(id, IDOf("objects.assets", 1));
    // One awaken for each of the two reads: the second object is a new one under the old id.
    EXPECT_EQ(2u, SerializedTestAsset::s_Awakened.size());
}

TEST_F(PersistentManagerFixture, MakingAnObjectUnpersistentReleasesItsID)
{
    WriteLayout(m_DataFolder / "objects.assets", AssetLayout({10, 20}));
    const int first = IDOf("objects.assets", 1);
    const int second = IDOf("objects.assets", 2);
    SerializedTestAsset* kept = Load(first);
    ASSERT_NE(nullptr, kept);

    // Destroyed in its file: the path id is gone for good.
    DestroySingleObject(kept);
    SerializedObjectIdentifier identifier;
    EXPECT_FALSE(Manager().InstanceIDToSerializedObjectIdentifier(first, identifier));
    // Asking anew for path id 1 does not bring the object back, because its entry in the file
    // counts as destroyed.
    EXPECT_FALSE(Manager().IsObjectAvailable(IDOf("objects.assets", 1)));

    // Not destroyed in its file: only the id is released; the path id gets a new one.
    Manager().MakeObjectUnpersistent(second, kDontDestroyFromFile);
    // This object was not loaded before the call, so releasing works on the bare id. The old id
    // then leads nowhere, while the entry in the file remains and loads under the renewed id.
    EXPECT_EQ(nullptr, Manager().ReadObject(second));
    const int renewed = IDOf("objects.assets", 2);
    EXPECT_NE(second, renewed);
    ASSERT_NE(nullptr, Load(renewed));

    // A loaded object that is not persistent is left alone.
    SerializedTestAsset* runtime = MakeSerializedTestAsset(1, "");
    Manager().MakeObjectUnpersistent(runtime->GetInstanceID(), kDestroyFromFile);
    EXPECT_FALSE(runtime->IsPersistent());
}

TEST_F(PersistentManagerFixture, ReloadFromDiskRestoresTheStoredFields)
{
    WriteLayout(m_DataFolder / "objects.assets", AssetLayout({10}));
    SerializedTestAsset* asset = Load(IDOf("objects.assets", 1));
    ASSERT_NE(nullptr, asset);
    // The fields are changed on the live object, and the checks after the reload use the same
    // pointer: the stored values are read into the existing object, not into a replacement.
    asset->m_Value = 99;
    asset->m_Text = "changed";
    EXPECT_TRUE(Manager().ReloadFromDisk(asset));
    EXPECT_EQ(10, asset->m_Value);
    EXPECT_EQ("asset 10", asset->m_Text);

    EXPECT_FALSE(Manager().ReloadFromDisk(MakeSerializedTestAsset(1, "")));
    // The stream must be closed before the file is removed. Only then does the next reload have to
    // open the file and find it missing, which adds two messages: the reader's and the reload's
    // own.
    Manager().UnloadStream("objects.assets");
    std::filesystem::remove(m_DataFolder / "objects.assets");
    EXPECT_FALSE(Manager().ReloadFromDisk(asset));
    EXPECT_THAT(Messages(), ElementsAre("Trying to reload asset from disk that is not stored on disk",
                                        "The file '" + Manager().RemapToAbsolutePath("objects.assets") + "' is missing.",
                                        "Trying to reload asset but can't find object on disk"));
}

TEST_F(PersistentManagerFixture, AvailabilityNeedsAnOpenFileAnEntryAndAProducibleClass)
{
    SerializedFileLayout layout = AssetLayout({1, 2, 3, 4});
    // The index is one less than the path id, so objects[1] is path id 2. Each of the three
    // changes breaks one condition, and path id 1 keeps the untouched object as the control.
    layout.objects[1].classID = kSerializedTestAbstractClassID;
    layout.objects[2].classID = 31; // not registered
    layout.objects[3].isDestroyed = 1;
    WriteLayout(m_DataFolder / "objects.assets", layout);

    EXPECT_TRUE(Manager().IsObjectAvailable(IDOf("objects.assets", 1)));
    EXPECT_FALSE(Manager().IsObjectAvailable(IDOf("objects.assets", 2)));
    EXPECT_FALSE(Manager().IsObjectAvailable(IDOf("objects.assets", 3)));
    EXPECT_FALSE(Manager().IsObjectAvailable(IDOf("objects.assets", 4)));
    // The remaining refusals need no damaged entry: a path id the table lacks, a file that does
    // not exist and an id that was not handed out for any file.
    EXPECT_FALSE(Manager().IsObjectAvailable(IDOf("objects.assets", 9)));
    EXPECT_FALSE(Manager().IsObjectAvailable(IDOf("missing.assets", 1)));
    EXPECT_FALSE(Manager().IsObjectAvailable(12345));
    EXPECT_TRUE(IsObjectAvailable(IDOf("objects.assets", 1)));
}

TEST_F(PersistentManagerFixture, PathRemapsKeepTheFirstTargetUntilRemoved)
{
    TempFolder elsewhere;
    WriteLayout(elsewhere / "first.assets", AssetLayout({1}));
    WriteLayout(elsewhere / "second.assets", AssetLayout({2}));
    Manager().SetPathRemap("Library/Remapped", elsewhere / "first.assets");
    Manager().SetPathRemap("library/remapped", elsewhere / "second.assets");
    // The second call named the same path in another case, so it met the existing remap and
    // changed nothing. The asset below has value 1, which is stored in first.assets; second.assets
    // holds 2.
    EXPECT_EQ(elsewhere / "first.assets", Manager().RemapToAbsolutePath("LIBRARY/remapped"));
    SerializedTestAsset* asset = Load(IDOf("Library/Remapped", 1));
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ(1, asset->m_Value);

    Manager().SetPathRemap("library/REMAPPED", "");
    // With the remap gone the path is again taken relative to the data folder, in the spelling of
    // this request.
    EXPECT_EQ(m_DataFolder / "library/remapped", Manager().RemapToAbsolutePath("library/remapped"));
}

TEST_F(PersistentManagerFixture, BuiltinResourceFilesSkipTheReleaseCheckAndHideTheirObjects)
{
    struct Case
    {
        const char* path;
        bool builtin;
    } cases[] = {{"Library/Quarn Default Resources", true}, {"library/quarn_web_old", true}, {"LIBRARY/quarn editor resources", true},
                 {"library/quarn default resources.assets", false}, {"quarn default resources", false}};
    // The name counts only under "library/", whatever the case. An added ".assets" or a missing
    // folder makes it an ordinary path.
    for (const Case& c : cases)
        EXPECT_EQ(c.builtin, IsPathBuiltinResourceFile(c.path)) << c.path;

    // A version-6 file has no release: only a built-in resource file may be read without one.
    SerializedFileLayout layout = AssetLayout({3});
    layout.version = 6;
    WriteLayout(m_DataFolder / "Library/builtin.bin", layout);
    // The right to skip the release check goes with the requested path, not with the file on disk:
    // builtin.bin has no special name and is read only because it is reached through this remap.
    Manager().SetPathRemap("Library/quarn default resources", m_DataFolder / "Library/builtin.bin");
    SerializedTestAsset* asset = Load(IDOf("Library/quarn default resources", 1));
    ASSERT_NE(nullptr, asset);
    EXPECT_EQ(15, asset->GetHideFlags());
    EXPECT_THAT(Messages(), IsEmpty());
}

TEST_F(PersistentManagerFixture, MemoryStreamsStayLoadedUntilUnloadedByName)
{
    WriteLayout(m_DataFolder / "disk1.assets", AssetLayout({1}));
    WriteLayout(m_DataFolder / "disk2.assets", AssetLayout({2}));
    dynamic_array<uint8_t> image(kMemSerialization);
    WriteSerializedFileImage(AssetLayout({7, 8}), image);
    uint8_t* blocks[] = {image.data()};
    ASSERT_TRUE(Manager().LoadMemoryBlockStream("CAB-container", blocks, 0, int(image.size())));
    EXPECT_TRUE(Manager().IsStreamLoaded("CAB-container"));
    EXPECT_TRUE(Manager().HasMemoryOrCachedSerializedFile("CAB-container"));
    // A second load of a loaded path is refused rather than replacing the open file.
    EXPECT_FALSE(Manager().LoadMemoryBlockStream("CAB-container", blocks, 0, int(image.size())));
    EXPECT_THAT(Messages(), ElementsAre("LoadMemoryBlockStream: 'CAB-container' is already loaded"));
    ClearLog();
    // Two files are opened from disk so that the unloading below has something to close. Its
    // message counts these two as unloaded and the memory stream as the one still loaded.
    ASSERT_NE(nullptr, Load(IDOf("disk1.assets", 1)));
    ASSERT_NE(nullptr, Load(IDOf("disk2.assets", 1)));
    SerializedTestAsset* fromMemory = Load(IDOf("CAB-container", 2));
    ASSERT_NE(nullptr, fromMemory);
    EXPECT_EQ(8, fromMemory->m_Value);

    Manager().UnloadNonDirtyStreams();
    EXPECT_FALSE(Manager().IsStreamLoaded("disk1.assets"));
    EXPECT_TRUE(Manager().IsStreamLoaded("CAB-container"));
    EXPECT_EQ("Unloading 2 Unused Serialized files (Serialized files now loaded: 1 / Dirty serialized files: 0)\n", m_Log->ConsoleText());

    Manager().UnloadStream("CAB-container");
    EXPECT_FALSE(Manager().IsStreamLoaded("CAB-container"));
    EXPECT_FALSE(Manager().HasMemoryOrCachedSerializedFile("CAB-container"));
    // A damaged memory file is refused and leaves the path unloaded.
    image[8] = 0x7F;
    // Byte 8 is the highest byte of the big-endian version, so 0x7F there gives a version of at
    // least 0x7F000000, far above the 9 that is the newest read.
    EXPECT_FALSE(Manager().LoadMemoryBlockStream("CAB-damaged", blocks, 0, int(image.size())));
    EXPECT_FALSE(Manager().IsStreamLoaded("CAB-damaged"));
}

TEST_F(PersistentManagerFixture, StoredReferencesResolveThroughTheFilesExternals)
{
    WriteLayout(m_DataFolder / "level0", AssetLayout({1}, {"sharedassets0.assets", "Other.assets"}));
    // Path id 0 is the null reference whichever file index stands beside it, so both lines give 0
    // without an object being looked up.
    EXPECT_EQ(0, Resolve("level0", 0, 0));
    EXPECT_EQ(0, Resolve("level0", 2, 0));
    const int own = Resolve("level0", 0, 1);
    EXPECT_EQ(IDOf("level0", 1), own);
    // Local index 1 is the first external. The id must equal the one obtained by path name, so a
    // reference and a direct request meet in the same object.
    EXPECT_EQ(IDOf("sharedassets0.assets", 4), Resolve("level0", 1, 4));
    EXPECT_EQ(IDOf("other.assets", 9), Resolve("level0", 2, 9));
    // The file has two externals: a third resolves to nothing.
    EXPECT_EQ(0, Resolve("level0", 3, 1));
    // Opening level0 numbered its externals in their stored order: level0 is 0,
    // sharedassets0.assets 1 and Other.assets 2, found here under another case.
    EXPECT_EQ(2, FileIndex("other.assets"));
}

// External paths come from the file: they may name only files in the data folder, the persistent
// data folder, loaded containers or paths the engine remapped.
TEST_F(PersistentManagerFixture, ExternalPathsAreConfinedToTheDataPlaces)
{
    dynamic_array<uint8_t> image(kMemSerialization);
    WriteSerializedFileImage(AssetLayout({1}), image);
    uint8_t* blocks[] = {image.data()};
    // The container is loaded and the remap set before level0 is opened, since its externals are
    // judged at that moment. These two paths also start with "..", and are allowed just because
    // the manager already knows them.
    ASSERT_TRUE(Manager().LoadMemoryBlockStream("../cache/CAB-outside", blocks, 0, int(image.size())));
    Manager().SetPathRemap("../shared/remapped.assets", m_DataFolder / "remapped.assets");

    // The refused paths cover different ways out: climbing directly, climbing after a step down,
    // and an absolute path elsewhere. The "-sibling" folder shares the data folder's leading
    // characters, so a plain prefix comparison would let it in, and a folder itself is not a file
    // in it.
    struct Case
    {
        std::string path;
        bool allowed;
    } cases[] = {
        {"sharedassets0.assets", true},
        {"sub/folder/other.assets", true},
        {"./sub/file.assets", true},
        {m_DataFolder / "absolute.assets", true},
        {m_PersistentFolder / "downloaded.assets", true},
        {"../cache/CAB-outside", true},
        {"../shared/remapped.assets", true},
        {"../outside.assets", false},
        {"sub/../../outside.assets", false},
        {"sub/..", false},
        {"/etc/passwd", false},
        {m_DataFolder.Path() + "/../escape.assets", false},
        {m_DataFolder.Path() + "-sibling/file.assets", false},
        {m_DataFolder.Path(), false},
    };
    std::vector<std::string> externals;
    for (const Case& c : cases)
        externals.push_back(c.path);
    WriteLayout(m_DataFolder / "level0", AssetLayout({1}, externals));
    // Counted after the container was loaded, so its index is already included here.
    const int before = Manager().GetStreamCount();
    // The reference itself does not matter; this call opens level0, which judges and numbers all
    // its externals before the second count.
    Resolve("level0", 0, 1);
    const int after = Manager().GetStreamCount();

    std::vector<std::string> expected;
    // Seven of the fourteen paths are allowed, so the count must rise by 1 + 7 - 1 = 7.
    int allowedCount = 0;
    for (size_t k = 0; k < std::size(cases); k++)
    {
        SCOPED_TRACE(cases[k].path);
        // The external at position k is stored reference index k + 1, because 0 is level0 itself.
        // A refused external keeps its position, so those after it still resolve to the right
        // files.
        EXPECT_EQ(cases[k].allowed, Resolve("level0", int(k) + 1, 1) != 0);
        if (cases[k].allowed)
            allowedCount++;
        else
            expected.push_back("The serialized file 'level0' refers to the file '" + cases[k].path +
                               "' outside the data folder, the persistent data folder and the loaded containers; references to it "
                               "are ignored.");
    }
    // One message for each refused path, in stored order. The loop resolved those references
    // again, so this also shows that resolving adds no further lines.
    EXPECT_THAT(Messages(), ::testing::ElementsAreArray(expected));
    // Refused paths are never numbered, so nothing can open them: the file itself and its allowed
    // externals were added, but for the container, which was numbered when it was loaded.
    EXPECT_EQ(before + 1 + allowedCount - 1, after);
    // Looked up without creating, so -1 means that the path was not numbered at any earlier point.
    EXPECT_EQ(-1, FileIndex("../outside.assets"));
    EXPECT_EQ(-1, FileIndex("/etc/passwd"));
}
} // namespace
