// The serialized asset file: the exact bytes of a small file, reading objects out of files of every
// layout, the per-object failures, and the object table operations.

#include <cstring>

#include <gmock/gmock.h>

#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Tests/Runtime/Serialize/SerializedFile/SerializedFileTestFixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace
{
// Builds serialized asset files from a described layout and checks what comes back out of them. A
// stored object made here goes into a layout, the layout becomes a byte image, and the reading
// tests write that image to the data folder, open it and read objects by path id. The byte test
// stops at the image and does without the engine fixture. The reading tests compare the captured
// log as well, so the order in which a test reads its objects decides the order of the messages it
// expects.
SerializedFileLayout::StoredObject StoredAsset(int32_t pathID, dynamic_array<uint8_t> data, int32_t classID = kSerializedTestAssetClassID)
{
    SerializedFileLayout::StoredObject stored;
    stored.pathID = pathID;
    stored.classID = stored.typeID = classID;
    stored.data = std::move(data);
    return stored;
}

class SerializedFileReading : public SerializedFileFixture
{
protected:
    // Writes the layout into the data folder and opens it.
    bool Open(const SerializedFileLayout& layout, SerializedFile& file, uint32_t options = 0)
    {
        dynamic_array<uint8_t> image(kMemSerialization);
        WriteSerializedFileImage(layout, image);
        m_Path = m_DataFolder / "objects.assets";
        return WriteWholeFile(m_Path, image) &&
               file.InitializeRead(m_Path, ResourceImageGroup(), kSerializedFileCacheBlockSize, 2, options);
    }

    // Reads one object as persistent (the fourth argument) and returns null both when nothing was
    // produced and when the object is of another class, so the cast is made for the matching class
    // only. A null result therefore does not prove that no object exists; look the instance id up
    // in the id table for that.
    static SerializedTestAsset* Read(SerializedFile& file, int pathID, int instanceID, ObjectCreationMode mode = kObjectCreateLocked)
    {
        Object* object = nullptr;
        bool didChange = false;
        file.ReadObject(pathID, instanceID, mode, true, nullptr, &didChange, &object);
        return object != nullptr && object->GetClassID() == kSerializedTestAssetClassID ? static_cast<SerializedTestAsset*>(object) : nullptr;
    }

    std::string m_Path;
};

TEST(SerializedFileImage, SmallFileByteForByte)
{
    SerializedFileLayout layout;
    // The object takes 32 bytes: 4 for the value, 4 for the text length, 2 for the text and 2 of
    // padding, 4 for the number count, 4 for the number, 4 for the reference count and 8 for the
    // pair of external and path id.
    layout.objects.push_back(StoredAsset(1, SerializedTestAssetBytes(7, "ab", {5}, {{1, 3}})));
    FileIdentifier shared;
    shared.pathName = "shared.assets";
    layout.externals.push_back(shared);
    dynamic_array<uint8_t> image(kMemSerialization);
    WriteSerializedFileImage(layout, image);

    // The sizes add up: 20 header bytes and 84 of metadata put the data at 104, and 32 bytes of
    // data end the file at 136. A change to the width of a metadata field therefore moves the
    // sizes in the header as well.
    const uint8_t expected[] = {
        // Header (big-endian): metadata size 84, file size 136, version 9, data offset 104, little-endian.
        0, 0, 0, 84, 0, 0, 0, 136, 0, 0, 0, 9, 0, 0, 0, 104, 0, 0, 0, 0,
        // Release, target platform 9, no type trees, short path ids, one object.
        '1', '.', '0', '.', '0', 'f', '1', 0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0,
        // Path id 1, start 0, size 32, type 22, class 22, not destroyed.
        1, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0, 22, 0, 0, 0, 22, 0, 0, 0,
        // One external: empty string, GUID, type 0, path; then the trailing empty string.
        1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
        's', 'h', 'a', 'r', 'e', 'd', '.', 'a', 's', 's', 'e', 't', 's', 0, 0,
        // Object data at 104: value 7, "ab" aligned, one number 5, one reference: external 1, path id 3.
        7, 0, 0, 0, 2, 0, 0, 0, 'a', 'b', 0, 0, 1, 0, 0, 0, 5, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0};
    // The sizes must agree before memcmp runs, because it reads sizeof(expected) bytes from the
    // image.
    ASSERT_EQ(sizeof(expected), image.size());
    EXPECT_EQ(0, std::memcmp(expected, image.data(), sizeof(expected)));
}

TEST_F(SerializedFileReading, ObjectsOfEveryLayoutReadTheirFields)
{
    struct Layout
    {
        uint32_t version;
        uint32_t options;
    } layouts[] = {{9, 0}, {8, 0}, {5, kSerializedFileBuiltinResources}};
    // Ids keep rising across the layouts, 102 and 104, then 106 and 108, then 110 and 112, so an
    // object of an earlier pass cannot answer for a later one in the id table.
    int instanceID = 100;
    for (const Layout& l : layouts)
    {
        SCOPED_TRACE(l.version);
        SerializedFileLayout layout;
        layout.version = l.version;
        layout.objects.push_back(StoredAsset(1, SerializedTestAssetBytes(7, "first", {1, 2, 3})));
        // Path ids 1 and 3 leave a gap, so an object has to be found by its id and not by its
        // position; the empty text and array cover zero lengths.
        layout.objects.push_back(StoredAsset(3, SerializedTestAssetBytes(-8, "", {})));
        SerializedFile file;
        ASSERT_TRUE(Open(layout, file, l.options));

        SerializedTestAsset* first = Read(file, 1, instanceID += 2);
        SerializedTestAsset* second = Read(file, 3, instanceID += 2);
        ASSERT_NE(nullptr, first);
        ASSERT_NE(nullptr, second);
        EXPECT_EQ(7, first->m_Value);
        EXPECT_EQ("first", first->m_Text);
        EXPECT_THAT(first->m_Numbers, ElementsAre(1, 2, 3));
        EXPECT_EQ(-8, second->m_Value);
        EXPECT_TRUE(first->IsPersistent());
        EXPECT_EQ(first, Object::IDToPointerNoThreadCheck(instanceID - 2));
        // References are read as (file, path id); the file's options travel along.
        EXPECT_EQ(int(kReadWriteFromSerializedFile) | int(kSerializedFileGameRelease) | int(l.options), first->m_ReadFlags);
        EXPECT_EQ(l.options != 0 ? 15 : 0, first->GetHideFlags());
    }
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SerializedFileReading, LoadingThreadObjectsStayOutOfTheIDTable)
{
    SerializedFileLayout layout;
    layout.objects.push_back(StoredAsset(1, SerializedTestAssetBytes(7, "x", {})));
    SerializedFile file;
    ASSERT_TRUE(Open(layout, file));
    SerializedTestAsset* object = Read(file, 1, 500, kObjectCreateOnLoadingThread);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(7, object->m_Value);
    EXPECT_EQ(int(kReadWriteFromSerializedFile) | int(kSerializedFileGameRelease) | int(kThreadedSerialization), object->m_ReadFlags);
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(500));
    // The lookup above found nothing under id 500, so the test holds the pointer itself and has to
    // delete the object directly.
    delete_object_internal_step2(object);
}

TEST_F(SerializedFileReading, ReadIntoAGivenObjectReplacesItsFields)
{
    SerializedFileLayout layout;
    layout.objects.push_back(StoredAsset(1, SerializedTestAssetBytes(7, "stored", {4})));
    SerializedFile file;
    ASSERT_TRUE(Open(layout, file));
    // The fields differ from the stored ones, and the two numbers 9, 9 must give way to the single
    // 4; an append would leave three.
    SerializedTestAsset* existing = MakeSerializedTestAsset(1, "changed", {9, 9});
    Object* object = existing;
    // The object slot is already filled and the persistent argument is false, so the same pointer
    // must come back and the object stays non-persistent.
    file.ReadObject(1, existing->GetInstanceID(), kObjectCreateLocked, false, nullptr, nullptr, &object);
    EXPECT_EQ(existing, object);
    EXPECT_EQ(7, existing->m_Value);
    EXPECT_EQ("stored", existing->m_Text);
    EXPECT_THAT(existing->m_Numbers, ElementsAre(4));
    EXPECT_FALSE(existing->IsPersistent());
}

TEST_F(SerializedFileReading, PerObjectFailuresAreLoggedAndKeepTheFileOpen)
{
    dynamic_array<uint8_t> longer = SerializedTestAssetBytes(7, "abc", {1});
    // The fields need 24 bytes: 4 for the value, 8 for length and padded text, 8 for count and
    // number, 4 for the reference count. The 4 extra bytes make the stored size 28, which gives
    // the two numbers in the logged mismatch.
    longer.resize_initialized(longer.size() + 4);
    dynamic_array<uint8_t> script(kMemSerialization);
    script.resize_initialized(64);
    SerializedFileLayout layout;
    layout.objects.push_back(StoredAsset(1, std::move(longer)));
    layout.objects.push_back(StoredAsset(2, SerializedTestAssetBytes(1, "", {}), 31)); // no such class
    layout.objects.push_back(StoredAsset(3, std::move(script), ClassID_MonoBehaviour));
    layout.objects.push_back(StoredAsset(4, SerializedTestAssetBytes(1, "", {})));
    layout.objects.back().isDestroyed = 1;
    SerializedFile file;
    ASSERT_TRUE(Open(layout, file));

    // 4 bytes fewer read than stored: logged, the object kept as read.
    SerializedTestAsset* shortRead = Read(file, 1, 100);
    ASSERT_NE(nullptr, shortRead);
    EXPECT_EQ("abc", shortRead->m_Text);
    EXPECT_EQ(nullptr, Read(file, 2, 102));
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(102));
    // Read returns null here because the class is not the test asset's, so its result is ignored
    // and the id table shows that the component was produced.
    Read(file, 3, 104);
    ASSERT_NE(nullptr, Object::IDToPointerNoThreadCheck(104));
    // Missing and destroyed entries are left alone, silently.
    EXPECT_EQ(nullptr, Read(file, 4, 106));
    EXPECT_EQ(nullptr, Read(file, 99, 108));

    std::vector<std::string> messages = Messages();
    // Objects 1 and 2 give one message each and object 3 gives two; the reads of 4 and 99 add
    // none. The count is asserted first because the entries are indexed next.
    ASSERT_EQ(4u, messages.size());
    EXPECT_EQ("Mismatched serialization in the builtin class 'SerializedTestAsset'. (Read 24 bytes but expected 28 bytes)", messages[0]);
    EXPECT_EQ("Could not produce class with ID 31", messages[1]);
    // The script component's stored reference is null: the missing script is named as it is read.
    EXPECT_EQ("The referenced script on this Behaviour is missing!", messages[2]);
    EXPECT_THAT(messages[3], StartsWith("A script behaviour has a different serialization layout when loading. (Read "));
    EXPECT_THAT(messages[3], HasSubstr(" bytes but expected 64 bytes)\nDid you #ifdef QUARN_EDITOR a section of your serialized "
                                       "properties in any of your scripts?"));
}

TEST_F(SerializedFileReading, BigEndianObjectsAreProducedButNotRead)
{
    SerializedFileLayout layout;
    layout.endianess = 1;
    layout.objects.push_back(StoredAsset(1, SerializedTestAssetBytes(7, "x", {})));
    SerializedFile file;
    ASSERT_TRUE(Open(layout, file));
    SerializedTestAsset* object = Read(file, 1, 100);
    ASSERT_NE(nullptr, object);
    // The stored 7 does not arrive and the read flags stay 0, unlike in the little-endian reads,
    // so the fields were not transferred. The object still exists and is persistent, and nothing
    // is logged.
    EXPECT_EQ(0, object->m_Value);
    EXPECT_EQ(0, object->m_ReadFlags);
    EXPECT_TRUE(object->IsPersistent());
    EXPECT_TRUE(Messages().empty());
}

// A length inside an object's data is bounded by the object's own range, not by the file: the text
// of the first object claims bytes that exist only in the second.
TEST_F(SerializedFileReading, LengthsInsideAnObjectStayInsideItsRange)
{
    dynamic_array<uint8_t> first = SerializedTestAssetBytes(7, "", {});
    const int32_t claimed = 16;
    // The text length lies at offset 4, after the value. The object has 16 bytes, so 8 remain
    // after the length, and a claim of 16 reaches past its end.
    std::memcpy(first.data() + 4, &claimed, sizeof(claimed));
    dynamic_array<uint8_t> huge = SerializedTestAssetBytes(8, "", {});
    const int32_t hugeCount = 0x7FFFFFF0;
    // With empty text the number count lies at offset 8, and 4 bytes follow it. The claimed
    // 2147483632 numbers of 4 bytes would need about 8 GiB, so the count has to be bounded before
    // memory is taken for the array.
    std::memcpy(huge.data() + 8, &hugeCount, sizeof(hugeCount));
    SerializedFileLayout layout;
    layout.objects.push_back(StoredAsset(1, std::move(first)));
    layout.objects.push_back(StoredAsset(2, SerializedTestAssetBytes(9, "the second object's text", {1, 2, 3, 4})));
    layout.objects.push_back(StoredAsset(3, std::move(huge)));
    SerializedFile file;
    ASSERT_TRUE(Open(layout, file));

    // Started after Open, so that memory still held by the opened file belongs to the baseline and
    // not to the reads being measured.
    AllocationWatch watch;
    SerializedTestAsset* bounded = Read(file, 1, 100);
    SerializedTestAsset* hugeCountObject = Read(file, 3, 102);
    EXPECT_TRUE(watch.StayedWithin(64 * 1024));
    ASSERT_NE(nullptr, bounded);
    ASSERT_NE(nullptr, hugeCountObject);
    EXPECT_EQ("", bounded->m_Text);
    EXPECT_TRUE(hugeCountObject->m_Numbers.empty());
    std::vector<std::string> messages = Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_THAT(messages[0], StartsWith("The file '" + m_Path + "' is corrupted!"));
}

TEST_F(SerializedFileReading, ObjectTableOperations)
{
    SerializedFileLayout layout;
    layout.objects.push_back(StoredAsset(1, SerializedTestAssetBytes(1, "", {})));
    layout.objects.push_back(StoredAsset(2, SerializedTestAssetBytes(2, "", {}), kSerializedTestAbstractClassID));
    layout.objects.push_back(StoredAsset(3, SerializedTestAssetBytes(3, "", {}), 31));
    layout.objects.push_back(StoredAsset(5, SerializedTestAssetBytes(5, "", {})));
    layout.objects.push_back(StoredAsset(8, SerializedTestAssetBytes(8, "", {})));
    layout.objects.back().isDestroyed = 1;
    SerializedFile file;
    ASSERT_TRUE(Open(layout, file));

    // Only entries that are alive and whose class can be produced.
    std::vector<int> ids;
    file.GetAllFileIDs(&ids);
    EXPECT_THAT(ids, ElementsAre(1, 5));
    EXPECT_EQ(8, file.GetHighestID());
    // Availability goes by the entry, not by the class: object 2 has an abstract class and is
    // missing from the ids above, yet it is available.
    EXPECT_TRUE(file.IsAvailable(2));
    EXPECT_FALSE(file.IsAvailable(8));
    EXPECT_FALSE(file.IsFileDirty());

    EXPECT_TRUE(file.DestroyObject(5));
    EXPECT_FALSE(file.IsAvailable(5));
    EXPECT_TRUE(file.IsFileDirty());
    // An unknown path id gets a destroyed entry in its place in the table.
    EXPECT_FALSE(file.DestroyObject(4));
    EXPECT_FALSE(file.IsAvailable(4));
    ASSERT_NE(nullptr, file.FindObject(4));
    // Like 4, the unknown id 10 is entered in the table, which raises the highest id from 8 to 10
    // although the call returns false.
    EXPECT_FALSE(file.DestroyObject(10));
    EXPECT_EQ(10, file.GetHighestID());
    ids.clear();
    file.GetAllFileIDs(&ids);
    // 5 has been destroyed, 4 and 10 were entered as destroyed, 8 was stored as destroyed, and 2
    // and 3 cannot be produced, which leaves 1.
    EXPECT_THAT(ids, ElementsAre(1));
}
} // namespace
