/*
 * Checks how RemapPPtrTransfer walks an object's references and how ProxyTransfer describes them.
 * For the walk, a functor notes each id with the meta flags in force and returns a new id, which
 * the transfer either stores or drops, depending on a constructor argument. One structure holds
 * references directly, nested and in containers, and is compared before and after the walk.
 * Another is turned into a type tree whose nodes are read one by one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Serialize/TransferFunctions/SerializeTransfer.h"
#include "Runtime/Serialize/TypeTree.h"

namespace
{
// Records every reference it is handed and answers the id plus 1000.
class RecordingFunctor : public GenerateIDFunctor
{
public:
    // The vector keeps the order of the calls, which the tests rely on. Adding 1000 makes replaced
    // ids easy to tell: 2 becomes 1002 and -12 becomes 988.
    int GenerateInstanceID(int oldInstanceID, TransferMetaFlags metaFlags) override
    {
        visits.push_back(std::make_pair(oldInstanceID, unsigned(metaFlags)));
        return oldInstanceID + 1000;
    }
    std::vector<std::pair<int, unsigned> > visits;
};

struct Child
{
    static const char* GetTypeString() { return "Child"; }
    static constexpr bool kMightContainPPtr = true;
    int32_t count = 0;
    PPtr<Object> father;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(count, "count");
        transfer.Transfer(father, "m_Father", kHideInEditorMask | kHierarchyReferenceMask);
    }
};

// The name and numbers fields hold no references and must cause no visits, even though numbers is
// flagged strong.
struct References
{
    static const char* GetTypeString() { return "References"; }
    static constexpr bool kMightContainPPtr = true;
    std::string name = "skipped";
    PPtr<Object> plain;
    ImmediatePtr<Object> immediate;
    Child child;
    std::vector<PPtr<Object> > list;
    std::map<int32_t, PPtr<Object> > table;
    std::set<PPtr<Object> > set;
    std::vector<float> numbers = { 1, 2 };
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(plain, "plain");
        transfer.Transfer(immediate, "immediate", kStrongPPtrMask);
        transfer.Transfer(child, "child", kStrongPPtrMask);
        transfer.Transfer(list, "list", kNotEditableMask);
        transfer.Transfer(table, "table");
        transfer.Transfer(set, "set", kLightmapFieldMask);
        transfer.Transfer(numbers, "numbers", kStrongPPtrMask);
    }
};

struct ReferenceFields
{
    static const char* GetTypeString() { return "ReferenceFields"; }
    static constexpr bool kMightContainPPtr = true;
    int32_t before = 0;
    PPtr<Object> target;
    ImmediatePtr<Object> immediate;
    template<class T> void Transfer(T& transfer)
    {
        transfer.Transfer(before, "before");
        transfer.Transfer(target, "m_Target", kStrongPPtrMask);
        transfer.Transfer(immediate, "m_Immediate");
    }
};

// Builds the same values on each call, so a second call gives a reference copy to compare with.
// The ids are even, which leaves the low bit of the immediate reference's word free to show its
// unresolved state.
References MakeReferences()
{
    References r;
    r.plain = PPtr<Object>(2);
    r.immediate.AssignInstanceID(4);
    r.child.father = PPtr<Object>(6);
    r.list = { PPtr<Object>(8), PPtr<Object>(-12) };
    r.table = { { 1, PPtr<Object>(10) }, { 0, PPtr<Object>(12) } };
    r.set = { PPtr<Object>(20), PPtr<Object>(14) };
    return r;
}
}

TEST(RemapPPtrTransfer, HandsEveryReferenceToTheFunctorWithItsMetaFlags)
{
    References r = MakeReferences();
    RecordingFunctor functor;
    RemapPPtrTransfer transfer(0, true);
    transfer.SetGenerateIDFunctor(&functor);
    transfer.Transfer(r, "Base");

    typedef std::pair<int, unsigned> Visit;
    // Visits follow the order of the fields and, inside containers, the order of iteration: the
    // map goes by key, so 12 (key 0) comes before 10 (key 1), and the set gives 14 before 20. The
    // nested m_Father carries the strong flag of the child field on top of its own two.
    EXPECT_THAT(functor.visits, testing::ElementsAre(
        Visit(2, 0),
        Visit(4, kStrongPPtrMask),
        Visit(6, kStrongPPtrMask | kHideInEditorMask | kHierarchyReferenceMask),
        Visit(8, kNotEditableMask), Visit(-12, kNotEditableMask),
        Visit(12, 0), Visit(10, 0),
        Visit(14, kLightmapFieldMask), Visit(20, kLightmapFieldMask)));
    // Flags put in force for a field must be gone again once the walk is over.
    EXPECT_EQ(kNoTransferFlags, transfer.GetMetaFlags());

    EXPECT_EQ(1002, r.plain.GetInstanceID());
    // An immediate reference keeps the new id unresolved, low bit set.
    EXPECT_EQ(intptr_t(1004) | 1, r.immediate.GetRawWord());
    EXPECT_EQ(1006, r.child.father.GetInstanceID());
    EXPECT_EQ((std::vector<PPtr<Object> >{ PPtr<Object>(1008), PPtr<Object>(988) }), r.list);
    EXPECT_EQ((std::map<int32_t, PPtr<Object> >{ { 1, PPtr<Object>(1010) }, { 0, PPtr<Object>(1012) } }), r.table);
    EXPECT_EQ((std::set<PPtr<Object> >{ PPtr<Object>(1014), PPtr<Object>(1020) }), r.set);
}

TEST(RemapPPtrTransfer, WithoutWriteBackChangesNothing)
{
    References r = MakeReferences();
    RecordingFunctor functor;
    RemapPPtrTransfer transfer(0, false);
    transfer.SetGenerateIDFunctor(&functor);
    transfer.Transfer(r, "Base");

    // The functor is still asked about all nine references; only the storing of its answers is
    // left out.
    EXPECT_EQ(9u, functor.visits.size());
    References untouched = MakeReferences();
    EXPECT_EQ(untouched.plain, r.plain);
    EXPECT_EQ(untouched.immediate.GetRawWord(), r.immediate.GetRawWord());
    EXPECT_EQ(untouched.child.father, r.child.father);
    EXPECT_EQ(untouched.list, r.list);
    EXPECT_EQ(untouched.table, r.table);
    EXPECT_EQ(untouched.set, r.set);
}

TEST(RemapPPtrTransfer, MetaFlagStackNestsAndUnwinds)
{
    RemapPPtrTransfer transfer(kIsCloningObject, false);
    EXPECT_EQ(kIsCloningObject, transfer.GetFlags());
    transfer.PushMetaFlag(kStrongPPtrMask);
    transfer.PushMetaFlag(kHideInEditorMask);
    // A push adds to the flags already in force and a pop brings back the previous set, so pushes
    // and pops must pair up.
    EXPECT_EQ(kStrongPPtrMask | kHideInEditorMask, transfer.GetMetaFlags());
    transfer.PopMetaFlag();
    EXPECT_EQ(kStrongPPtrMask, transfer.GetMetaFlags());
    transfer.PopMetaFlag();
    EXPECT_EQ(kNoTransferFlags, transfer.GetMetaFlags());
}

TEST(ProxyTransfer, ReferenceIsTwoHiddenIntsWithTheReferenceAddressOnTheFirst)
{
    ReferenceFields holder;

    TypeTree tree;
    ProxyTransfer proxy(tree, 0, &holder, int(sizeof(holder)));
    proxy.Transfer(holder, "Base");

    // 4 bytes for the int plus 8 for each of the two references make 20: the stored size, at two
    // ints per reference.
    EXPECT_EQ(20, tree.m_ByteSize);
    ASSERT_EQ(3u, tree.m_Children.size());
    const TypeTree& target = *std::next(tree.m_Children.begin());
    EXPECT_EQ("PPtr<Object>", target.m_Type);
    EXPECT_EQ(8, target.m_ByteSize);
    EXPECT_EQ(unsigned(kStrongPPtrMask), unsigned(target.m_MetaFlag));
    ASSERT_EQ(2u, target.m_Children.size());
    const TypeTree& fileID = target.m_Children.front();
    const TypeTree& pathID = target.m_Children.back();
    EXPECT_EQ("m_FileID", fileID.m_Name);
    EXPECT_EQ("int", fileID.m_Type);
    EXPECT_EQ(4, fileID.m_ByteSize);
    EXPECT_EQ(unsigned(kStrongPPtrMask | kHideInEditorMask), unsigned(fileID.m_MetaFlag));
    EXPECT_EQ(int(reinterpret_cast<char*>(&holder.target) - reinterpret_cast<char*>(&holder)), fileID.m_ByteOffset);
    // The reference is located through its first int: m_FileID shares its parent's offset, while
    // m_PathID has -1 and so no place of its own in the object.
    EXPECT_EQ(target.m_ByteOffset, fileID.m_ByteOffset);
    EXPECT_EQ("m_PathID", pathID.m_Name);
    EXPECT_EQ(-1, pathID.m_ByteOffset);
    // An immediate reference is described under the same type name as a PPtr, so the tree's type
    // does not tell them apart.
    const TypeTree& immediate = tree.m_Children.back();
    EXPECT_EQ("PPtr<Object>", immediate.m_Type);
    EXPECT_EQ(int(reinterpret_cast<char*>(&holder.immediate) - reinterpret_cast<char*>(&holder)), immediate.m_Children.front().m_ByteOffset);
}
