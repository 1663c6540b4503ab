/*
 * Exercises the helpers that move whole objects through serialization: writing to and reading from
 * a byte array, copying one object onto another, collecting referenced ids and generating a type
 * tree. Each test builds locked objects through the fixture, calls one helper and compares bytes,
 * fields, ids or logged messages. Tests that load from disk first write a file into a temporary
 * folder, destroy the originals and make that folder the current directory. They set the directory
 * back before the folder object goes out of scope.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Runtime/Serialize/SerializeTestObjects.h"
#include "Tests/Support/EngineFixture.h"
#include "Tests/Support/LogCapture.h"

namespace
{
class TransferUtilityTest : public EngineFixture
{
protected:
    EngineBootstrapOptions Options() const override { return EngineBootstrapOptions{ { ClassID_EditorExtension } }; }
    void SetUp() override
    {
        // The test classes are registered ahead of the base SetUp, so they are already known while
        // the base fixture sets itself up.
        RegisterSerializeTestClasses();
        EngineFixture::SetUp();
    }

    template<class T>
    static T* Make()
    {
        // The cast is unchecked: T must be the class that its own GetClassIDStatic names, or the
        // pointer has the wrong type.
        return static_cast<T*>(Object::Produce(T::GetClassIDStatic(), 0, kMemBaseObject, kObjectCreateLocked));
    }
};

std::vector<uint8_t> AsVector(const dynamic_array<uint8_t>& data)
{
    return std::vector<uint8_t>(data.begin(), data.end());
}
}

TEST_F(TransferUtilityTest, NamedObjectStoresItsNameAsAnAlignedString)
{
    TestNamedAsset* asset = Make<TestNamedAsset>();
    asset->SetName("abcde");
    asset->m_Value = 0x01020304;
    asset->m_A = 9;
    asset->m_B = 8;
    dynamic_array<uint8_t> data;
    WriteObjectToVector(*asset, &data);
    // The length 5 takes four bytes, low byte first, and the text ends at byte 9. Three zeros pad
    // it to 12, where m_Value starts, also low byte first. m_A and m_B follow at 16 and 17 with no
    // padding after them, which gives 18 bytes.
    EXPECT_THAT(AsVector(data), testing::ElementsAre(5, 0, 0, 0, 'a', 'b', 'c', 'd', 'e', 0, 0, 0, 4, 3, 2, 1, 9, 8));

    TestNamedAsset* copy = Make<TestNamedAsset>();
    LogCapture log;
    ReadObjectFromVector(copy, data);
    EXPECT_STREQ("abcde", copy->GetName());
    EXPECT_EQ(0x01020304, copy->m_Value);
    EXPECT_EQ(9, copy->m_A);
    EXPECT_EQ(8, copy->m_B);
    EXPECT_EQ(0u, log.EntryCount());
}

TEST_F(TransferUtilityTest, WrittenArrayHoldsExactlyTheBytesWritten)
{
    TestNamedAsset* asset = Make<TestNamedAsset>();
    dynamic_array<uint8_t> data;
    // Starts with far more data than the object needs, so leftover bytes or spare capacity would
    // show in the checks below.
    data.resize_initialized(1000, 0xEE);
    LogCapture log;
    WriteObjectToVector(*asset, &data);
    // An empty name takes only its 4-byte length and needs no padding. With 4 bytes for m_Value
    // and one each for m_A and m_B that makes 10, and the capacity shrinks to match.
    EXPECT_EQ(10u, data.size());
    EXPECT_EQ(10u, data.capacity());
    EXPECT_EQ(0u, log.EntryCount());
}

TEST_F(TransferUtilityTest, ShortArrayLogsTheReadingMessage)
{
    TestNamedAsset* asset = Make<TestNamedAsset>();
    asset->SetName("abcde");
    dynamic_array<uint8_t> data;
    WriteObjectToVector(*asset, &data);
    // Cuts through m_Value, which occupies bytes 12 to 15. The name lies wholly before the cut and
    // can still be read, while the four-byte read at 12 would end at 16.
    data.resize_uninitialized(14);

    LogCapture log;
    TestNamedAsset* copy = Make<TestNamedAsset>();
    ReadObjectFromVector(copy, data);
    // The read passes the end of the data and of the object, which are one: two reports.
    const char* const outOfBounds =
        "The file 'MemoryStream' is corrupted! Remove it and launch quarn again!\n[Position out of bounds! 16 > 14]";
    EXPECT_THAT(log.Messages(), testing::ElementsAre(outOfBounds, outOfBounds, "Error while reading serialized data."));
    EXPECT_STREQ("abcde", copy->GetName());
    EXPECT_EQ(0, copy->m_Value);

    // Reading fewer bytes than the array holds is not an error.
    log.Clear();
    // The array grows to 40 bytes with zeros, but the object consumes only 18, so 22 stay unread.
    data.resize_initialized(40, 0);
    ReadObjectFromVector(copy, data);
    EXPECT_EQ(0u, log.EntryCount());
}

TEST_F(TransferUtilityTest, CopySerializedCopiesFieldsAndAwakensAsCreatedByCode)
{
    TestNamedAsset* source = Make<TestNamedAsset>();
    source->SetName("source");
    source->m_Value = 77;
    TestNamedAsset* destination = Make<TestNamedAsset>();
    LogCapture log;
    CopySerialized(*source, *destination);
    EXPECT_STREQ("source", destination->GetName());
    EXPECT_EQ(77, destination->m_Value);
    // The list has exactly one entry: the copy awakens the destination once, and creating it
    // through Make recorded nothing.
    EXPECT_THAT(destination->awakeModes, testing::ElementsAre(int(kInstantiateOrCreateFromCodeAwakeFromLoad)));
    EXPECT_EQ(0u, log.EntryCount());
}

TEST_F(TransferUtilityTest, CopySerializedRefusesDifferentLayouts)
{
    TestNamedAsset* asset = Make<TestNamedAsset>();
    asset->m_Value = 5;
    ReferenceHolder* holder = Make<ReferenceHolder>();
    holder->m_Value = 6;
    VaryingLayout* plain = Make<VaryingLayout>();
    plain->m_Value = 7;
    VaryingLayout* extended = Make<VaryingLayout>();
    // Changes the serialized layout of this one instance. It lets the test show that two objects
    // of the same class can still be refused.
    extended->hasExtra = true;
    extended->m_Value = 8;
    VaryingLayout* sameShape = Make<VaryingLayout>();

    LogCapture log;
    CopySerialized(*asset, *holder);
    CopySerialized(*extended, *plain);
    EXPECT_THAT(log.Messages(), testing::ElementsAre("Source and Destination Types do not match", "Source and Destination Types do not match"));
    // A refused copy leaves the destination as it was: 6 and 7 are the values set before the
    // calls.
    EXPECT_EQ(6, holder->m_Value);
    EXPECT_EQ(7, plain->m_Value);

    log.Clear();
    CopySerialized(*plain, *sameShape);
    EXPECT_EQ(0u, log.EntryCount());
    EXPECT_EQ(7, sameShape->m_Value);
}

TEST_F(TransferUtilityTest, CollectPPtrsFollowsOnlyStrongReferences)
{
    ReferenceHolder* a = Make<ReferenceHolder>();
    ReferenceHolder* b = Make<ReferenceHolder>();
    ReferenceHolder* c = Make<ReferenceHolder>();
    ReferenceHolder* d = Make<ReferenceHolder>();
    TestNamedAsset* e = Make<TestNamedAsset>();
    a->m_Strong = b;          // strong
    a->m_Weak = c;            // not followed
    b->m_Immediate = a;       // strong, back to a: visited once
    b->m_StrongList = { PPtr<Object>(b), PPtr<Object>(d), PPtr<Object>(-999999) };  // self, d, a dead id
    d->m_Table[1] = PPtr<Object>(c);  // weak
    d->m_Set.insert(PPtr<Object>(e)); // weak (its flags have no strong bit)

    std::set<int> collected;
    CollectPPtrs(*a, &collected);
    // The starting object is part of the result. b, d and the way back to a are strong, so those
    // ids appear once each. c is reached only through weak references and e only through the set,
    // so both are left out, as is the dead id.
    EXPECT_EQ((std::set<int>{ a->GetInstanceID(), b->GetInstanceID(), d->GetInstanceID() }), collected);
}

TEST_F(TransferUtilityTest, CollectPPtrsLoadsObjectsThatAreNotInMemory)
{
    // A data folder with one stored asset, written with the engine's writer.
    TempFolder data;
    TestNamedAsset* stored = Make<TestNamedAsset>();
    SerializedFileWriter writer;
    writer.AddObject(writer.AddFile("stored.assets"), *stored);
    ASSERT_TRUE(writer.WriteFiles(data.Path()));
    // With the original gone, the walk can reach the asset only by loading it from the file.
    DestroySingleObject(stored);
    // The file is registered and looked up by its bare name, so the current directory must be the
    // folder that holds it.
    File::SetCurrentDirectory(data.Path());
    const int storedID = GetPersistentManager().GetInstanceIDFromPathAndFileID("stored.assets", 1);
    // Only one object was written, so id 2 in the file has nothing behind it. It still yields an
    // instance id that can be put in a reference, and the walk has to drop it.
    const int missingID = GetPersistentManager().GetInstanceIDFromPathAndFileID("stored.assets", 2);

    ReferenceHolder* a = Make<ReferenceHolder>();
    a->m_Strong = PPtr<Object>(storedID);
    a->m_StrongList = { PPtr<Object>(missingID) };
    std::set<int> collected;
    CollectPPtrs(*a, &collected);
    EXPECT_EQ((std::set<int>{ a->GetInstanceID(), storedID }), collected);
    // The object loaded during the walk is still in memory afterwards.
    EXPECT_NE(nullptr, Object::IDToPointerNoThreadCheck(storedID));
    File::SetCurrentDirectory(std::string());
}

TEST_F(TransferUtilityTest, CollectPPtrsLoadsAndVisitsInTheOrderOfARecursiveWalk)
{
    // 1 -> 2 and [3, 4]; 2 -> 5; 3 -> 5 and back to 1; 4 -> 2. All stored, so each is loaded when
    // its first reference is followed.
    TempFolder data;
    ReferenceHolder* holders[5];
    for (int i = 0; i < 5; ++i)
    {
        holders[i] = Make<ReferenceHolder>();
        // The values 1 to 5 are the numbers seen in the event strings, so index i in the arrays
        // belongs to event number i + 1.
        holders[i]->m_Value = i + 1;
    }
    holders[0]->m_Strong = holders[1];
    holders[0]->m_StrongList = { PPtr<Object>(holders[2]), PPtr<Object>(holders[3]) };
    holders[1]->m_Strong = holders[4];
    holders[2]->m_Strong = holders[4];
    holders[2]->m_StrongList = { PPtr<Object>(holders[0]) };
    holders[3]->m_StrongList = { PPtr<Object>(holders[1]) };
    SerializedFileWriter writer;
    const int file = writer.AddFile("graph.assets");
    int pathIDs[5];
    for (int i = 0; i < 5; ++i)
        pathIDs[i] = writer.AddObject(file, *holders[i]);
    ASSERT_TRUE(writer.WriteFiles(data.Path()));
    for (ReferenceHolder* holder : holders)
        DestroySingleObject(holder);
    File::SetCurrentDirectory(data.Path());
    int ids[5];
    for (int i = 0; i < 5; ++i)
        ids[i] = GetPersistentManager().GetInstanceIDFromPathAndFileID("graph.assets", pathIDs[i]);

    std::vector<std::string> events;
    gReferenceHolderEvents = &events;
    // Clears the global pointer on every way out, including the early return of a failed ASSERT.
    // It is declared after events, so it is destroyed first and the global does not outlive the
    // vector it points to.
    struct StopRecording
    {
        ~StopRecording() { gReferenceHolderEvents = nullptr; }
    } stopRecording;
    // Converting the reference to a pointer loads the root. The events recorded so far are then
    // cleared, which is why the expected list starts with a visit and has no load for 1.
    Object* root = PPtr<Object>(ids[0]);
    ASSERT_NE(nullptr, root);
    events.clear();
    std::set<int> collected;
    // From 1 the walk goes to 2 and on to 5 before it returns to the list of 1. At 3 both
    // references, 5 and 1, are already visited, and so is 2 when 4 is reached. That leaves four
    // loads and five visits.
    CollectPPtrs(*root, &collected);
    File::SetCurrentDirectory(std::string());
    EXPECT_EQ((std::set<int>(ids, ids + 5)), collected);
    // Each object is visited as soon as it is found, and its references are followed before the
    // next reference of the object that found it.
    EXPECT_THAT(events, testing::ElementsAre("visit 1", "load 2", "visit 2", "load 5", "visit 5", "load 3", "visit 3",
                                             "load 4", "visit 4"));
}

TEST_F(TransferUtilityTest, CollectPPtrsFollowsAChainDeeperThanTheCallStackWouldHold)
{
    // The result must hold all 100000 ids, so the walk cannot spend a native stack frame on each
    // link.
    const int length = 100000;
    std::vector<ReferenceHolder*> chain(length);
    // Runs from the tail to the head, so the next link already exists when it is assigned. The
    // last element has no successor.
    for (int i = length - 1; i >= 0; --i)
    {
        chain[size_t(i)] = Make<ReferenceHolder>();
        if (i + 1 < length)
            chain[size_t(i)]->m_Strong = chain[size_t(i) + 1];
    }
    std::set<int> collected;
    CollectPPtrs(*chain[0], &collected);
    EXPECT_EQ(size_t(length), collected.size());
}

TEST_F(TransferUtilityTest, ReferencesRoundTripThroughAVector)
{
    ReferenceHolder* a = Make<ReferenceHolder>();
    TestNamedAsset* target = Make<TestNamedAsset>();
    a->m_Strong = target;
    a->m_Immediate = target; // resolved: written as the target's id
    // The empty reference must survive as an entry of its own, so that the lists compare equal
    // below.
    a->m_StrongList = { PPtr<Object>(target), PPtr<Object>() };
    a->m_Table = { { 3, PPtr<Object>(target) } };
    dynamic_array<uint8_t> data;
    WriteObjectToVector(*a, &data);

    ReferenceHolder* b = Make<ReferenceHolder>();
    ReadObjectFromVector(b, data);
    EXPECT_EQ(target->GetInstanceID(), b->m_Strong.GetInstanceID());
    // Reading restores the id but not the pointer. This check has to come before the cast below,
    // which turns the id into the object.
    EXPECT_FALSE(b->m_Immediate.IsResolved());
    EXPECT_EQ(target->GetInstanceID(), b->m_Immediate.GetInstanceID());
    EXPECT_EQ(target, static_cast<Object*>(b->m_Immediate));
    EXPECT_EQ(a->m_StrongList, b->m_StrongList);
    EXPECT_EQ(a->m_Table, b->m_Table);
}

TEST_F(TransferUtilityTest, GenerateTypeTreeDescribesTheObjectFromItsRoot)
{
    TestNamedAsset* asset = Make<TestNamedAsset>();
    TypeTree tree;
    // Three stale children are left in the tree on purpose. The count of 4 below shows that
    // generating replaces them; appending would give 7.
    tree.m_Children.resize(3);
    GenerateTypeTree(*asset, &tree);
    EXPECT_EQ("Base", tree.m_Name);
    EXPECT_EQ("TestNamedAsset", tree.m_Type);
    EXPECT_EQ(0, tree.m_ByteOffset);
    // The object contains a string of varying length, so the root has no fixed size and reports
    // -1.
    EXPECT_EQ(-1, tree.m_ByteSize);
    ASSERT_EQ(4u, tree.m_Children.size());
    const TypeTree& name = tree.m_Children.front();
    EXPECT_EQ("m_Name", name.m_Name);
    EXPECT_EQ("string", name.m_Type);
    // The alignment flag itself sits on the string's single child, checked at the end. The string
    // node only records that some child uses it.
    EXPECT_EQ(int(kHideInEditorMask | kAnyChildUsesAlignBytesFlag), name.m_MetaFlag);
    // Offsets count from the start of the object in memory, not from the start of the stream. The
    // second child is m_Value.
    EXPECT_EQ(int(reinterpret_cast<char*>(&asset->m_Value) - reinterpret_cast<char*>(asset)) ,
              std::next(tree.m_Children.begin())->m_ByteOffset);
    EXPECT_GT(name.m_ByteOffset, 0);
    ASSERT_EQ(1u, name.m_Children.size());
    EXPECT_EQ(int(kHideInEditorMask | kAlignBytesFlag), name.m_Children.front().m_MetaFlag);
}
