// The avatar asset: its stored form (exact bytes, round trip, type tree), the check of a constant
// read from a file, the repair of the human index, the human's names, what its users hear, and its
// binding to a hierarchy of transforms.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Animation/Avatar.h"
#include "Runtime/Animation/AvatarBinding.h"
#include "Runtime/Animation/HumanTrait.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Deformation/SkinnedMeshFilter.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/kinetra/CRC32.h"
#include "Runtime/kinetra/animation/AvatarConstant.h"
#include "Runtime/kinetra/human/Hand.h"
#include "Runtime/kinetra/human/Human.h"
#include "Runtime/kinetra/memory/ChainedAllocator.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"
#include "Tests/Runtime/Animation/AvatarTestSupport.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
using kinetra::animation::AvatarConstant;

// What avatar users saw when kDidModifyAvatar reached them: the user, and the node count of the
// avatar's constant at that moment (−1 without one).
struct AvatarUserCall
{
    int user;
    int nodes;
};
// Message handlers are plain functions without access to the fixture, so the calls are collected
// in a static list, which SetUp empties for each test.
std::vector<AvatarUserCall>& AvatarUserCalls()
{
    static std::vector<AvatarUserCall> calls;
    return calls;
}
// Returns a reference so that a test can set the avatar to watch. It must be null again once that
// avatar is destroyed, since the handler reads through it.
Avatar*& ObservedAvatar()
{
    static Avatar* avatar = nullptr;
    return avatar;
}

// Looks at the constant while the message is being delivered, which is what shows whether the
// avatar's memory was still there. A watched constant must have an avatar skeleton, because its
// count is read directly.
void RecordAvatarUser(Object* receiver, int, MessageData&)
{
    const AvatarConstant* constant = ObservedAvatar() != nullptr ? ObservedAvatar()->GetAsset() : nullptr;
    AvatarUserCalls().push_back({receiver->GetInstanceID(), constant != nullptr ? int(constant->m_AvatarSkeleton->m_Count) : -1});
}

void RegisterAvatarUserMessages()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_Light, kDidModifyAvatar, &RecordAvatarUser, 0);
}

// Collects the nodes by path for lookups such as "Base/m_TOS". The map points into the tree, which
// must therefore outlive it.
void FlattenAvatarTree(const TypeTree& node, const std::string& parent, std::map<std::string, const TypeTree*>& nodes)
{
    const std::string path = parent.empty() ? std::string(node.m_Name.c_str()) : parent + "/" + node.m_Name.c_str();
    nodes[path] = &node;
    for (const TypeTree& child : node.m_Children)
        FlattenAvatarTree(child, path, nodes);
}

// Every node as "path type version meta size", in tree order.
void DescribeAvatarTree(const TypeTree& node, const std::string& parent, std::vector<std::string>& lines)
{
    const std::string path = parent + "/" + node.m_Name.c_str();
    // Version, meta flags and size are part of the line, so two trees compare equal only if these
    // agree too, not just names and types.
    lines.push_back(path + " " + node.m_Type.c_str() + " " + std::to_string(node.m_Version) + " " + std::to_string(node.m_MetaFlag) + " " +
                    std::to_string(node.m_ByteSize));
    for (const TypeTree& child : node.m_Children)
        DescribeAvatarTree(child, path, lines);
}

// A stored avatar with only an avatar skeleton (its poses and names sized to match) and the
// human's bone indices; every other record empty or at its defaults.
struct AvatarImage
{
    // Stored as the avatar's arena size; 0 matches an avatar that was given no size.
    uint32_t avatarSize = 0;
    // Parent index and axes index of each node, in stored order.
    std::vector<std::pair<int32_t, int32_t> > nodes;
    std::vector<uint32_t> ids;
    // Its length is stored in front of the entries, so a test can make the array shorter or longer
    // than the human's 24 bones.
    std::vector<int32_t> humanBoneIndex = std::vector<int32_t>(24, -1);
    std::vector<std::pair<uint32_t, std::string> > tos;
};

// Twelve floats: a zero translation, the rotation (0, 0, 0, 1) and a scale of ones, with four
// components each.
void StoreIdentity(StoredBytes& bytes)
{
    for (float v : {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f})
        bytes.Float(v);
}

// Three zero counts, for nodes, ids and axes.
void StoreEmptySkeleton(StoredBytes& bytes)
{
    bytes.Int32(0).Int32(0).Int32(0);
}

// Writes the stored form by hand, field after field, without using the avatar's own writer, so the
// two can be checked against each other. The order of the calls is the format: a field added to
// the records must be added here at the same place.
dynamic_array<uint8_t> AvatarImageBytes(const AvatarImage& image, const char* name = "Broken")
{
    const kinetra::human::Human defaults;
    StoredBytes bytes;
    bytes.String(name).UInt32(image.avatarSize);
    // m_AvatarSkeleton
    bytes.Int32(int32_t(image.nodes.size()));
    for (const auto& node : image.nodes)
        bytes.Int32(node.first).Int32(node.second);
    // The id count is stored separately from the node count, which lets a test make the two
    // disagree.
    bytes.Int32(int32_t(image.ids.size()));
    for (uint32_t id : image.ids)
        bytes.UInt32(id);
    bytes.Int32(0);
    // m_AvatarSkeletonPose, m_DefaultPose, m_SkeletonNameIDArray
    bytes.Int32(int32_t(image.ids.size()));
    for (size_t i = 0; i < image.ids.size(); ++i)
        StoreIdentity(bytes);
    // The default pose has no entries.
    bytes.Int32(0);
    bytes.Int32(int32_t(image.ids.size()));
    for (size_t i = 0; i < image.ids.size(); ++i)
        bytes.UInt32(uint32_t(i));
    // m_Human: root, skeleton, pose, two hands at their capacity, no handles or colliders.
    StoreIdentity(bytes);
    StoreEmptySkeleton(bytes);
    bytes.Int32(0);
    for (int hand = 0; hand < 2; ++hand)
    {
        // A fixed array is stored with its count: 15 finger bones per hand, none of them mapped.
        bytes.Int32(15);
        for (int i = 0; i < 15; ++i)
            bytes.Int32(-1);
    }
    // No handles and no colliders.
    bytes.Int32(0).Int32(0);
    bytes.Int32(int32_t(image.humanBoneIndex.size()));
    for (int32_t index : image.humanBoneIndex)
        bytes.Int32(index);
    bytes.Int32(24);
    // The masses are taken from a fresh Human, so the image follows the constructor's defaults
    // instead of repeating them.
    for (float mass : defaults.m_HumanBoneMass)
        bytes.Float(mass);
    bytes.Int32(24);
    for (int i = 0; i < 24; ++i)
        bytes.Int32(-1);
    // The human's single float values at their defaults. They must stay equal to the
    // constructor's, or the comparison with an empty avatar fails.
    for (float v : {1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.05f, 0.05f, 0.0f})
        bytes.Float(v);
    // Two one-byte flags, then padding, so that the next count starts on an aligned offset.
    bytes.Byte(0).Byte(0).Align();
    // Index arrays, root motion.
    bytes.Int32(0).Int32(0).Int32(-1);
    StoreIdentity(bytes);
    StoreEmptySkeleton(bytes);
    // Empty root motion pose and index array, which end the constant; the string table follows it.
    bytes.Int32(0).Int32(0);
    bytes.Int32(int32_t(image.tos.size()));
    for (const auto& entry : image.tos)
        bytes.UInt32(entry.first).String(entry.second);
    return bytes.Bytes();
}

// Starts an engine that knows the avatar class and a probe class in place of lights, which act as
// the avatar's users.
class AvatarTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The probe class and its message registration must be in place before the engine starts,
        // as ScopedEngine sets up the classes in its constructor.
        LeaveProbeClass<ClassID_Light>(ClassID_Behaviour, &RegisterAvatarUserMessages);
        EngineBootstrapOptions options = ProbeEngineOptions({ClassID_Light});
        options.classIDs.push_back(ClassID_Avatar);
        m_Engine = std::make_unique<ScopedEngine>(options);
        AvatarUserCalls().clear();
        ObservedAvatar() = nullptr;
    }
    void TearDown() override
    {
        // The user lists refer to objects of the engine, so they are taken apart while the engine
        // still runs.
        m_UserLists.clear();
        m_Engine.reset();
    }

    Avatar& NewAvatar(const char* name = "Hero")
    {
        Avatar* avatar = static_cast<Avatar*>(Object::Produce(ClassID_Avatar, 0, kMemBaseObject, kObjectCreateLocked));
        avatar->SetName(name);
        return *avatar;
    }

    Avatar& BuiltAvatar(const char* name = "Hero")
    {
        Avatar& avatar = NewAvatar(name);
        BuildTestAvatar(avatar);
        return avatar;
    }

    // Makes a light that counts as a user of the avatar and therefore receives its messages.
    // Returns the light so that a test can compare its instance ID.
    Object& NewAvatarUser(Avatar& avatar)
    {
        Object* user = Object::Produce(ClassID_Light, 0, kMemBaseObject, kObjectCreateLocked);
        // Held by pointer, so a list that is linked to an avatar keeps its address when the vector
        // grows.
        m_UserLists.push_back(std::make_unique<UserList>(user));
        m_UserLists.back()->AddUser(avatar.GetObjectUsers());
        return *user;
    }

    std::unique_ptr<ScopedEngine> m_Engine;
    std::vector<std::unique_ptr<UserList> > m_UserLists;
};
} // namespace

// An avatar never read stores default records: skeletons without nodes, the human at its defaults
// with its fixed arrays written at their capacity (24 per body bone, 15 per hand).
TEST_F(AvatarTest, EmptyAvatarStoresDefaultRecordsAtFullCapacity)
{
    // Has to be the default name of AvatarImageBytes, because the name is part of the compared
    // bytes.
    Avatar& avatar = NewAvatar("Broken");
    AvatarConstant* constant = avatar.GetAllocator().Construct<AvatarConstant>(16);
    avatar.SetAsset(constant, 0);
    const dynamic_array<uint8_t> written = WrittenBytes(avatar);
    const dynamic_array<uint8_t> expected = AvatarImageBytes(AvatarImage());
    // Stops here if the sizes differ, as the comparison below reads written.size() bytes from
    // both.
    ASSERT_EQ(written.size(), expected.size());
    EXPECT_EQ(std::memcmp(written.data(), expected.data(), written.size()), 0);
    // The write made the missing records, so the avatar now has an (empty, not human) human.
    EXPECT_FALSE(constant->m_Human.IsNull());
    EXPECT_FALSE(avatar.IsHuman());
}

TEST_F(AvatarTest, FullAvatarReadsBackEqualAndWritesTheSameBytes)
{
    Avatar& written = BuiltAvatar();
    const dynamic_array<uint8_t> bytes = WrittenBytes(written);

    // The name "x" is only a placeholder that the stored "Hero" replaces.
    Avatar& read = NewAvatar("x");
    LogCapture log;
    ReadObjectFromVector(&read, bytes);
    EXPECT_EQ(log.EntryCount(), 0u) << (log.EntryCount() ? log.Messages()[0] : "");
    const AvatarConstant* constant = read.GetAsset();
    ASSERT_NE(constant, nullptr);
    EXPECT_TRUE(read.IsHuman());
    EXPECT_EQ(read.GetAvatarSize(), 3000u);
    // The size was reserved as one block.
    ASSERT_NE(read.GetAllocator().GetFirstBlock(), nullptr);
    // The arena takes the stored 3000 bytes at once, so a read that fits does not need further
    // blocks.
    EXPECT_EQ(read.GetAllocator().GetFirstBlock()->m_Capacity, 3000u);
    ASSERT_EQ(constant->m_AvatarSkeleton->m_Count, kTestAvatarNodeCount);
    EXPECT_EQ(constant->m_AvatarSkeleton->m_Node[16].m_ParentId, 15);
    EXPECT_EQ(constant->m_AvatarSkeleton->m_ID[9], kinetra::CRC32("Hips/Spine/Head"));
    EXPECT_EQ(constant->m_AvatarSkeleton->m_AxesArray[1].m_Length, 0.25f);
    // Base 100 plus node 3; a value from one of the other poses would be far off.
    EXPECT_EQ(constant->m_DefaultPose->m_X[3].t.x(), 103.0f);
    const kinetra::human::Human& human = *constant->m_Human;
    EXPECT_EQ(human.m_HumanBoneIndex[kinetra::human::kHead], 9);
    EXPECT_EQ(human.m_HumanBoneIndex[kinetra::human::kJaw], -1);
    EXPECT_EQ(human.m_LeftHand->m_HandBoneIndex[0], 12);
    EXPECT_EQ(human.m_Handles[0].m_ID, 7u);
    EXPECT_EQ(human.m_ColliderArray[0].m_MaxLimitY, 0.5f);
    EXPECT_TRUE(human.m_HasLeftHand);
    EXPECT_FALSE(human.m_HasRightHand);
    EXPECT_EQ(human.m_FeetSpacing, 0.125f);
    // The sword belongs to the avatar only and has no human node.
    EXPECT_EQ(constant->m_HumanSkeletonReverseIndexArray[16], -1);
    EXPECT_EQ(constant->m_RootMotionSkeletonIndexArray[1], 1);
    // An id that is missing from the string table gives an empty string, not an error.
    EXPECT_EQ(read.StringFromID(kinetra::CRC32("Hips/Nowhere")), "");
    EXPECT_EQ(read.StringFromID(kinetra::CRC32("Hips/Spine/LeftUpperArm")), "Hips/Spine/LeftUpperArm");
    // 16-byte records and transform arrays stay aligned in the arena.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(constant) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(constant->m_AvatarSkeletonPose->m_X.Get()) % 16, 0u);

    // Writing the copy again covers the fields not checked above: one that was lost in reading
    // would come out at its default and change the bytes.
    const dynamic_array<uint8_t> again = WrittenBytes(read);
    ASSERT_EQ(again.size(), bytes.size());
    EXPECT_EQ(std::memcmp(again.data(), bytes.data(), bytes.size()), 0);
}

// Fixed arrays stored shorter keep the constructor's values after the stored entries; the first of
// two equal string-table keys stays.
TEST_F(AvatarTest, ShortFixedArraysAndRepeatedKeys)
{
    AvatarImage image;
    // Twenty entries are stored for 24 places, so the last four must still hold the constructor's
    // -1.
    image.humanBoneIndex.assign(20, 3);
    image.tos = {{5, "first"}, {5, "second"}, {2, "two"}};
    Avatar& read = NewAvatar("x");
    LogCapture log;
    ReadObjectFromVector(&read, AvatarImageBytes(image));
    EXPECT_EQ(log.EntryCount(), 0u);
    ASSERT_NE(read.GetAsset(), nullptr);
    const int32_t* bones = read.GetAsset()->m_Human->m_HumanBoneIndex;
    EXPECT_THAT(std::vector<int32_t>(bones, bones + 24),
                ::testing::ElementsAre(3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, -1, -1, -1, -1));
    EXPECT_EQ(read.StringFromID(5), "first");
    EXPECT_EQ(read.StringFromID(2), "two");
    // Three pairs were stored, but 5 occurs twice, which leaves two entries.
    EXPECT_EQ(read.GetTOS().size(), 2u);
}

TEST_F(AvatarTest, TypeTreeIsTheSameForEveryAvatar)
{
    Avatar& empty = NewAvatar();
    TypeTree emptyTree;
    GenerateTypeTree(empty, &emptyTree);
    // Describing an avatar must not create a constant in it, although the tree describes all
    // records.
    EXPECT_EQ(empty.GetAsset(), nullptr);
    Avatar& full = BuiltAvatar();
    TypeTree fullTree;
    GenerateTypeTree(full, &fullTree);
    std::vector<std::string> emptyLines, fullLines;
    DescribeAvatarTree(emptyTree, "", emptyLines);
    DescribeAvatarTree(fullTree, "", fullLines);
    // An avatar without data describes the same layout as a full one: arrays and pointers show
    // their element type even when there is nothing in them.
    EXPECT_EQ(emptyLines, fullLines);

    std::map<std::string, const TypeTree*> nodes;
    FlattenAvatarTree(fullTree, "", nodes);
    EXPECT_STREQ(nodes.at("Base")->m_Type.c_str(), "Avatar");
    EXPECT_STREQ(nodes.at("Base/m_AvatarSize")->m_Type.c_str(), "unsigned int");
    EXPECT_STREQ(nodes.at("Base/m_Avatar")->m_Type.c_str(), "AvatarConstant");
    EXPECT_EQ(nodes.at("Base/m_Avatar")->m_Version, 3);
    // Each OffsetPtr has its record below it as "data", and arrays repeat the pattern as
    // "Array/data", which is where the long paths come from.
    const std::pair<const char*, const char*> types[] = {
        {"Base/m_Avatar/m_AvatarSkeleton", "OffsetPtr"},
        {"Base/m_Avatar/m_AvatarSkeleton/data", "Skeleton"},
        {"Base/m_Avatar/m_AvatarSkeleton/data/m_Node/Array/data", "Node"},
        {"Base/m_Avatar/m_AvatarSkeleton/data/m_AxesArray/Array/data/m_Limit", "Limit"},
        {"Base/m_Avatar/m_AvatarSkeletonPose/data/m_X/Array/data", "xform"},
        {"Base/m_Avatar/m_SkeletonNameIDArray", "vector"},
        {"Base/m_Avatar/m_Human/data", "Human"},
        {"Base/m_Avatar/m_Human/data/m_LeftHand/data", "Hand"},
        {"Base/m_Avatar/m_Human/data/m_LeftHand/data/m_HandBoneIndex", "staticvector"},
        {"Base/m_Avatar/m_Human/data/m_Handles/Array/data", "Handle"},
        {"Base/m_Avatar/m_Human/data/m_ColliderArray/Array/data", "Collider"},
        {"Base/m_Avatar/m_Human/data/m_HumanBoneMass", "staticvector"},
        {"Base/m_Avatar/m_Human/data/m_HasRightHand", "bool"},
        {"Base/m_Avatar/m_RootMotionBoneX", "xform"},
        {"Base/m_Avatar/m_RootMotionSkeletonIndexArray/Array/data", "int"},
        {"Base/m_TOS", "map"},
        {"Base/m_TOS/Array/data", "pair"},
        {"Base/m_TOS/Array/data/second", "string"},
    };
    for (const auto& [path, type] : types)
    {
        // Checked first, because at() throws on an unknown path and would hide which one was
        // missing.
        ASSERT_TRUE(nodes.count(path)) << path;
        EXPECT_STREQ(nodes.at(path)->m_Type.c_str(), type) << path;
    }
}

// Each damage gives one error naming the avatar and leaves it without a constant.
TEST_F(AvatarTest, DamagedAvatarIsRefused)
{
    const uint32_t root = 0, a = kinetra::CRC32("A"), b = kinetra::CRC32("A/B");
    struct Case
    {
        const char* name;
        std::function<void(AvatarImage&)> damage;
        const char* reason;
    };
    // Each case changes one thing in an image of three nodes in a chain. A parent must have a
    // lower index than its child, so parent 2 for node 1 is refused, and only node 0 may have -1.
    // An axes index of 0 is already too high when there are no axes.
    const Case cases[] = {
        {"more ids than nodes", [&](AvatarImage& i) { i.ids = {root, a, b}; i.nodes.pop_back(); }, "a skeleton stores 2 nodes and 3 ids"},
        {"parent after node", [](AvatarImage& i) { i.nodes[1].first = 2; }, "node 1's parent 2 does not precede it"},
        {"two roots", [](AvatarImage& i) { i.nodes[2].first = -1; }, "node 2's parent -1 does not precede it"},
        {"axes outside", [](AvatarImage& i) { i.nodes[1].second = 0; }, "axes index 0 is outside the 0 axes"},
        {"fixed array too long", [](AvatarImage& i) { i.humanBoneIndex.assign(30, -1); }, "a fixed array holds 30 entries, more than its 24"},
    };
    for (const Case& test : cases)
    {
        AvatarImage image;
        // Three nodes in a row, each the child of the one before and without axes, which is
        // accepted as long as nothing is damaged.
        image.nodes = {{-1, -1}, {0, -1}, {1, -1}};
        image.ids = {root, a, b};
        test.damage(image);
        Avatar& read = NewAvatar("x");
        LogCapture log;
        ReadObjectFromVector(&read, AvatarImageBytes(image));
        ASSERT_EQ(log.EntryCount(), 1u) << test.name;
        // The message has the stored name, not "x": the name is read before the constant is
        // checked.
        EXPECT_THAT(log.Messages()[0], ::testing::StartsWith("Avatar Broken: the avatar is damaged (")) << test.name;
        EXPECT_THAT(log.Messages()[0], ::testing::HasSubstr(test.reason)) << test.name;
        EXPECT_EQ(read.GetAsset(), nullptr) << test.name;
    }

    // A human whose index arrays name nodes the avatar lacks.
    {
        Avatar& written = BuiltAvatar("Broken");
        // Entry 2 belongs to avatar node 2 and must be -1 or one of the 16 human nodes, so 40 is
        // out of range. The damage is made in memory and then written, which leaves the rest of
        // the bytes well formed.
        written.GetAsset()->m_HumanSkeletonReverseIndexArray[2] = 40;
        const dynamic_array<uint8_t> bytes = WrittenBytes(written);
        Avatar& read = NewAvatar("x");
        LogCapture log;
        ReadObjectFromVector(&read, bytes);
        ASSERT_EQ(log.EntryCount(), 1u);
        EXPECT_THAT(log.Messages()[0], ::testing::HasSubstr("the reverse human index entry 2 names node 40 of 16"));
        EXPECT_EQ(read.GetAsset(), nullptr);
    }
}

// Counts and sizes beyond the data: the reader stays inside the bytes, reports, keeps no constant.
TEST_F(AvatarTest, CountsBeyondTheDataStayInside)
{
    // "Cut" takes four bytes of length, three characters and one byte of padding. This puts the
    // avatar size at offset 8 and the node count at offset 12; a name of another padded length
    // would move both.
    const dynamic_array<uint8_t> bytes = WrittenBytes(BuiltAvatar("Cut"));
    // "m_AvatarSize" of 4 GB (after the 8 bytes of the name), then the node count raised past the bytes.
    dynamic_array<uint8_t> huge(bytes);
    const uint32_t size = 0xffffffffu;
    std::memcpy(huge.data() + 8, &size, 4);
    // 0x10000000 nodes of 8 bytes would need 2 GB, far more than the bytes that follow.
    const int32_t nodes = 0x10000000;
    std::memcpy(huge.data() + 12, &nodes, 4);
    {
        Avatar& read = NewAvatar("x");
        LogCapture log;
        ReadObjectFromVector(&read, huge);
        EXPECT_GE(log.EntryCount(), 1u);
        EXPECT_EQ(read.GetAsset(), nullptr);
        // After the refusal the arena is empty too, so neither the reserved block nor partly read
        // records remain.
        EXPECT_EQ(read.GetAllocator().GetFirstBlock(), nullptr);
    }
    // Only the bytes left are reserved for a size beyond them.
    {
        // Only the size is wrong here. It is a hint for reserving memory, so the avatar is still
        // read without an error.
        dynamic_array<uint8_t> large(bytes);
        std::memcpy(large.data() + 8, &size, 4);
        Avatar& read = NewAvatar("x");
        LogCapture log;
        ReadObjectFromVector(&read, large);
        EXPECT_EQ(log.EntryCount(), 0u);
        ASSERT_NE(read.GetAsset(), nullptr);
        // The reservation is limited by what is left to read, not by the stored 4 GB.
        EXPECT_LE(read.GetAllocator().GetFirstBlock()->m_Capacity, bytes.size());
    }
    // Cut short anywhere: nothing of a partial read is kept.
    for (size_t cut = 16; cut < bytes.size(); cut += 29)
    {
        dynamic_array<uint8_t> shortened(kMemTempAlloc);
        shortened.assign(bytes.begin(), bytes.begin() + cut);
        Avatar& read = NewAvatar("x");
        LogCapture log;
        ReadObjectFromVector(&read, shortened);
        // Only the missing constant is required here; the number of messages may differ from cut
        // to cut.
        EXPECT_EQ(read.GetAsset(), nullptr) << "cut at " << cut;
    }
}

TEST_F(AvatarTest, CheckConsistencyRebuildsTheHumanIndex)
{
    Avatar& avatar = BuiltAvatar();
    AvatarConstant& constant = *avatar.GetAsset();
    // The address is kept to tell an untouched array from a rebuilt one: with 16 entries for 16
    // human nodes there is nothing to repair.
    int32_t* const before = constant.m_HumanSkeletonIndexArray.Get();
    avatar.CheckConsistency();
    EXPECT_EQ(constant.m_HumanSkeletonIndexArray.Get(), before);

    // A human node whose id the avatar lacks maps to −1.
    constant.m_Human->m_Skeleton->m_ID[4] = kinetra::CRC32("Nowhere");
    // The count no longer matches the human skeleton's 16 nodes, and this mismatch is what
    // triggers the rebuild.
    constant.m_HumanSkeletonIndexCount = 3;
    avatar.CheckConsistency();
    // The loop below reads 16 entries, so it may run only if the count was restored.
    ASSERT_EQ(constant.m_HumanSkeletonIndexCount, kTestHumanNodeCount);
    const int32_t* index = constant.m_HumanSkeletonIndexArray.Get();
    for (uint32_t i = 0; i < kTestHumanNodeCount; ++i)
        EXPECT_EQ(index[i], i == 4 ? -1 : int32_t(i)) << i;
}

TEST_F(AvatarTest, HumanAndRootMotionQueries)
{
    Avatar& avatar = BuiltAvatar();
    EXPECT_TRUE(avatar.IsHuman());
    EXPECT_TRUE(kinetra::animation::HasRootMotionBone(avatar.GetAsset()));
    // Each step takes away more: first the human has no nodes, then there is no human, and last no
    // constant at all. The count must be changed before Reset, since it is reached through the
    // human.
    avatar.GetAsset()->m_Human->m_Skeleton->m_Count = 0;
    EXPECT_FALSE(avatar.IsHuman());
    avatar.GetAsset()->m_Human.Reset();
    EXPECT_FALSE(avatar.IsHuman());
    EXPECT_FALSE(NewAvatar().IsHuman());
}

TEST_F(AvatarTest, UsersHearOfChangesBeforeMemoryGoes)
{
    Avatar& avatar = BuiltAvatar();
    // From here on the handler notes the node count of this avatar at each message.
    ObservedAvatar() = &avatar;
    Object& user = NewAvatarUser(avatar);
    // Waking up tells the users once, even though nothing was replaced.
    avatar.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_EQ(AvatarUserCalls().size(), 1u);
    EXPECT_EQ(AvatarUserCalls()[0].user, user.GetInstanceID());

    // Reading anew: the users hear of it while the old constant is still whole.
    AvatarUserCalls().clear();
    // The argument is complete before the call starts, so the avatar can be read from its own
    // bytes.
    ReadObjectFromVector(&avatar, WrittenBytes(avatar));
    // More than one message may arrive during a read; the first one matters, as it must come
    // before the old constant is dropped.
    ASSERT_FALSE(AvatarUserCalls().empty());
    EXPECT_EQ(AvatarUserCalls()[0].nodes, int(kTestAvatarNodeCount));

    AvatarUserCalls().clear();
    DestroySingleObject(&avatar);
    // The handler must not follow the pointer to the destroyed avatar.
    ObservedAvatar() = nullptr;
    ASSERT_EQ(AvatarUserCalls().size(), 1u);
    EXPECT_EQ(AvatarUserCalls()[0].user, user.GetInstanceID());
    // Had the constant been released before the users were told, -1 would be recorded here instead
    // of 18.
    EXPECT_EQ(AvatarUserCalls()[0].nodes, int(kTestAvatarNodeCount));
}

// Needs no engine: the name tables are static and exist between InitializeClass and CleanupClass.
TEST(HumanTrait, BoneAndMuscleNames)
{
    HumanTrait::InitializeClass();
    // 24 body bones and 15 finger bones per hand: the left hand takes 24 to 38, the right hand 39
    // to 53.
    ASSERT_EQ(HumanTrait::m_BoneName->size(), 54u);
    // 52 body muscles and 20 per hand, four for each finger: the left hand takes 52 to 71, the
    // right hand 72 to 91.
    ASSERT_EQ(HumanTrait::m_MuscleName->size(), 92u);
    const std::pair<int, const char*> bones[] = {{0, "Hips"}, {23, "Jaw"}, {24, "Left Thumb Proximal"}, {26, "Left Thumb Distal"},
                                                 {39, "Right Thumb Proximal"}, {53, "Right Little Distal"}};
    for (const auto& [index, name] : bones)
        EXPECT_EQ((*HumanTrait::m_BoneName)[size_t(index)], name) << index;
    const std::pair<int, const char*> muscles[] = {{0, "Spine Front-Back"}, {51, "Right Hand In-Out"}, {52, "Left Thumb 1 Stretched"},
                                                   {53, "Left Thumb Spread"}, {72, "Right Thumb 1 Stretched"}, {91, "Right Little 3 Stretched"}};
    for (const auto& [index, name] : muscles)
        EXPECT_EQ((*HumanTrait::m_MuscleName)[size_t(index)], name) << index;
    // A hand has finger bones 0 to 14, so 15 is outside and leaves just the side's prefix; -1 does
    // the same for the muscles.
    EXPECT_EQ(HumanTrait::GetFingerName(15, true), "Left ");
    EXPECT_EQ(HumanTrait::GetFingerMuscleName(-1, false), "Right ");
    HumanTrait::CleanupClass();
    // The pointers are cleared as well, so the tables must be initialized again before the next
    // use.
    EXPECT_EQ(HumanTrait::m_BoneName, nullptr);
    EXPECT_EQ(HumanTrait::m_MuscleName, nullptr);
}

// ---- Binding the avatar to a hierarchy ------------------------------------------------------------

namespace
{
// Depth first, starting with the root itself, and the first match wins. That is enough here, as
// the names in the test hierarchy are unique.
Transform* FindTransformNamed(Transform& root, const char* name)
{
    if (std::strcmp(root.GetName(), name) == 0)
        return &root;
    for (int i = 0; i < root.GetChildrenCount(); ++i)
        if (Transform* found = FindTransformNamed(root.GetChild(i), name))
            return found;
    return nullptr;
}
} // namespace

// Only the nodes the human write-back needs bind (the human's nodes and the chain above its root);
// the write-back stores translations and rotations from node 1 on with pending bits, no scale.
TEST_F(AvatarTest, HumanBindingTakesOnlyTheNodesTheHumanNeeds)
{
    using namespace QuarnEngine::Animation;
    Avatar& avatar = BuiltAvatar();
    Transform& character = BuildTestHierarchy();
    kinetra::memory::ChainedAllocator arena(4096);
    AvatarBindingConstant* binding = CreateAvatarBindingConstant(character, avatar.GetAsset(), arena);
    ASSERT_NE(binding, nullptr);
    ASSERT_EQ(binding->skeletonTransformCount, kTestAvatarNodeCount);
    // Bits 1 and 2 stand for the two things the write-back changes, position and rotation, hence 3
    // without a bit for scale.
    EXPECT_EQ(binding->changedMask, 3);
    for (uint32_t node = 0; node < kTestAvatarNodeCount; ++node)
    {
        // The sword and the cape exist in the hierarchy, but the human does not drive them, so
        // their entries stay null and the array keeps one entry per node.
        Transform* expected = node < kTestHumanNodeCount ? FindTransformNamed(character, TestAvatarNodes()[node].name) : nullptr;
        EXPECT_EQ(binding->skeletonTransforms[node], expected) << node;
    }

    kinetra::skeleton::SkeletonPose* pose = kinetra::skeleton::CreateSkeletonPose(avatar.GetAsset()->m_AvatarSkeleton.Get(), arena);
    // Node 0 gets a position on purpose: the write-back begins at node 1, so the character must
    // stay at the origin.
    pose->m_X[0].t = math::float4(9.0f, 9.0f, 9.0f, 0.0f);
    // The rotation has length 2 and must arrive normalized, with z at 1. The scale of 5 must not
    // arrive at all.
    pose->m_X[9] = math::xform(math::float4(1.0f, 2.0f, 3.0f, 0.0f), math::float4(0.0f, 0.0f, 2.0f, 0.0f), math::float4(5.0f, 5.0f, 5.0f, 1.0f));
    Transform& head = *binding->skeletonTransforms[9];
    SetHumanTransformPropertyValues(*binding, *pose);
    EXPECT_EQ(head.GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(head.GetLocalRotation().z, 1.0f);
    EXPECT_EQ(head.GetLocalScale(), Vector3f(1.0f, 1.0f, 1.0f));
    // The pending bits tell the rest of the engine that position and rotation have changed.
    EXPECT_EQ(head.GetPendingChanges() & 3, 3);
    EXPECT_EQ(character.GetLocalPosition(), Vector3f(0.0f, 0.0f, 0.0f));

    // A destroyed bound transform is cleared before it goes, and skipped afterwards.
    DestroyObjectHighLevel(&head.GetGameObject());
    EXPECT_EQ(binding->skeletonTransforms[9], nullptr);
    // Has to pass over the null entry; the pose still contains a value for node 9.
    SetHumanTransformPropertyValues(*binding, *pose);
    // Done while the arena and the bound transforms still exist, since the binding lives in the
    // one and is connected to the others.
    DestroyAvatarBindingConstant(binding, arena);

    // Without human index entries nothing binds.
    avatar.GetAsset()->m_HumanSkeletonIndexCount = 0;
    binding = CreateAvatarBindingConstant(character, avatar.GetAsset(), arena);
    for (uint32_t node = 0; node < kTestAvatarNodeCount; ++node)
        EXPECT_EQ(binding->skeletonTransforms[node], nullptr) << node;
    EXPECT_EQ(binding->changedMask, 0);
    DestroyAvatarBindingConstant(binding, arena);
}

// The flattened form keeps the root's direct children whose names are skeleton node names.
TEST_F(AvatarTest, FlattenedBindingKeepsNamedChildrenOfTheRoot)
{
    using namespace QuarnEngine::Animation;
    Avatar& avatar = BuiltAvatar();
    Transform& root = NewGameObject("Character").GetComponentTransform();
    Transform& spine = NewGameObject("Spine", &root).GetComponentTransform();
    NewGameObject("Unnamed", &root);
    Transform& hips = NewGameObject("Hips", &root).GetComponentTransform();
    // Named like a node, but it is a grandchild of the root, so it must not appear in the binding.
    NewGameObject("Head", &hips);
    kinetra::memory::ChainedAllocator arena(4096);
    AvatarBindingConstant* binding = CreateAvatarBindingConstantOpt(root, avatar.GetAsset(), arena);
    ASSERT_NE(binding, nullptr);
    // This form does not use the array with one entry per node; it has a list of only the
    // transforms it found.
    EXPECT_EQ(binding->skeletonTransformCount, 0u);
    EXPECT_EQ(binding->changedMask, 0);
    ASSERT_EQ(binding->flattenedCount, 2u);
    // The entries follow the order of the root's children, not the node order, so the spine (8)
    // comes before the hips (1).
    EXPECT_EQ(binding->flattenedTransforms[0].transform, &spine);
    EXPECT_EQ(binding->flattenedTransforms[0].nameIndex, 8);
    // Without a skinned mesh the transform follows the node it is named after, so both indices
    // agree.
    EXPECT_EQ(binding->flattenedTransforms[0].poseNodeIndex, 8);
    EXPECT_EQ(binding->flattenedTransforms[1].transform, &hips);
    EXPECT_EQ(binding->flattenedTransforms[1].poseNodeIndex, 1);

    // They take the world pose of their nodes.
    kinetra::skeleton::SkeletonPose* global = kinetra::skeleton::CreateSkeletonPose(avatar.GetAsset()->m_AvatarSkeleton.Get(), arena);
    // The pose is global, and spine is a direct child of the root, so node 8's position must
    // arrive as the world position.
    global->m_X[8].t = math::float4(0.0f, 4.0f, 0.0f, 0.0f);
    SetFlattenedSkeletonTransformsMainThread(*binding, *global, avatar.GetAsset());
    EXPECT_EQ(spine.GetPosition(), Vector3f(0.0f, 4.0f, 0.0f));
    DestroyObjectHighLevel(&spine.GetGameObject());
    // The entry stays in the list with a null transform, so the other entries keep their places,
    // and the second write has to skip it.
    EXPECT_EQ(binding->flattenedTransforms[0].transform, nullptr);
    SetFlattenedSkeletonTransformsMainThread(*binding, *global, avatar.GetAsset());
    DestroyAvatarBindingConstant(binding, arena);
}

namespace
{
// The skinned mesh renderer is not one of the game's classes: registered before the engine starts.
class AvatarSkinTest : public AvatarTest
{
protected:
    void SetUp() override
    {
        // Must come before the base SetUp, which starts the engine with the classes known by then.
        RegisterClass_SkinnedMeshRenderer();
        AvatarTest::SetUp();
    }
};
} // namespace

// A child of the root skinned by a mesh whose root bone is a skeleton node follows that node, named or
// not; a skinned child whose root bone is no node (or none) is left out unless its name is a node.
TEST_F(AvatarSkinTest, FlattenedBindingFollowsASkinnedRootBone)
{
    using namespace QuarnEngine::Animation;
    Avatar& avatar = BuiltAvatar();
    Transform& root = NewGameObject("Character").GetComponentTransform();
    // Makes a child of the root with a mesh that has a single bone, which is also its root bone,
    // given by its path hash.
    auto skinned = [&](const char* name, uint32_t rootBone) -> Transform& {
        Quarn::GameObject& gameObject = NewGameObject(name, &root);
        Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kObjectCreateLocked));
        mesh->SetBoneNameHashes(&rootBone, 1, rootBone);
        AddComponentOfClass<SkinnedMeshRenderer>(gameObject, ClassID_SkinnedMeshRenderer).SetMesh(PPtr<Mesh>(mesh));
        return gameObject.GetComponentTransform();
    };
    const uint32_t spinePath = kinetra::CRC32(TestAvatarPath(8).c_str());
    const uint32_t headPath = kinetra::CRC32(TestAvatarPath(9).c_str());
    // The name matches no node, so the mesh's root bone alone brings it into the binding.
    Transform& body = skinned("Body", spinePath);
    // Its name is node 17, but its mesh hangs on the head, node 9; the root bone decides which
    // pose it follows.
    Transform& cape = skinned("Cape", headPath);
    // Neither its root bone nor its name is a node, so it is left out; the next one has no root
    // bone and is left out likewise.
    skinned("Prop", kinetra::CRC32("Character/Prop"));
    skinned("Cloth", 0);
    // The root bone is unknown, so the name decides and the transform follows node 1.
    Transform& hips = skinned("Hips", kinetra::CRC32("Nowhere"));

    kinetra::memory::ChainedAllocator arena(4096);
    AvatarBindingConstant* binding = CreateAvatarBindingConstantOpt(root, avatar.GetAsset(), arena);
    ASSERT_NE(binding, nullptr);
    ASSERT_EQ(binding->flattenedCount, 3u);
    struct Expected
    {
        // The transform, the node of its name (-1 if there is none) and the node whose pose it
        // takes.
        Transform* transform;
        int32_t nameIndex;
        int32_t poseNodeIndex;
    };
    const Expected expected[] = {{&body, -1, 8}, {&cape, 17, 9}, {&hips, 1, 1}};
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(binding->flattenedTransforms[i].transform, expected[i].transform) << i;
        EXPECT_EQ(binding->flattenedTransforms[i].nameIndex, expected[i].nameIndex) << i;
        EXPECT_EQ(binding->flattenedTransforms[i].poseNodeIndex, expected[i].poseNodeIndex) << i;
    }

    kinetra::skeleton::SkeletonPose* global = kinetra::skeleton::CreateSkeletonPose(avatar.GetAsset()->m_AvatarSkeleton.Get(), arena);
    global->m_X[8].t = math::float4(0.0f, 4.0f, 0.0f, 0.0f);
    global->m_X[9].t = math::float4(0.0f, 6.0f, 1.0f, 0.0f);
    SetFlattenedSkeletonTransformsMainThread(*binding, *global, avatar.GetAsset());
    EXPECT_EQ(body.GetPosition(), Vector3f(0.0f, 4.0f, 0.0f));
    // The position of node 9, not of the cape's own node 17.
    EXPECT_EQ(cape.GetPosition(), Vector3f(0.0f, 6.0f, 1.0f));
    DestroyAvatarBindingConstant(binding, arena);
}

// Freshly made records carry the documented rest values: a reader that creates a missing record
// relies on them, and so do stored avatars that omit fields.
TEST(AvatarRecordDefaults, FreshRecordsHoldRestValues)
{
    namespace km = ::math;
    const AvatarConstant avatar;
    const kinetra::skeleton::Skeleton skeleton;
    const kinetra::skeleton::Node node;
    const km::Axes axes;
    const kinetra::hand::Hand hand;
    // Turns a vector into a list, so that all rows can be compared in the same way and a failure
    // prints the values.
    auto four = [](const km::float4& v) { return std::vector<float>{v.x(), v.y(), v.z(), v.w()}; };
    struct Row { const char* name; std::vector<float> actual; std::vector<float> expected; };
    // Integers are compared as floats, which is exact for values this small. The default limit has
    // its minimum (1) above its maximum (-1), so a limit that was never set can be told from a
    // real range.
    const Row rows[] = {
        {"avatar counts", {float(avatar.m_SkeletonNameIDCount), float(avatar.m_HumanSkeletonIndexCount),
                           float(avatar.m_HumanSkeletonReverseIndexCount), float(avatar.m_RootMotionSkeletonIndexCount)},
         {0, 0, 0, 0}},
        {"root motion bone index", {float(avatar.m_RootMotionBoneIndex)}, {-1}},
        {"root motion bone t", four(avatar.m_RootMotionBoneX.t), {0, 0, 0, 0}},
        {"root motion bone q", four(avatar.m_RootMotionBoneX.q), {0, 0, 0, 1}},
        {"root motion bone s", four(avatar.m_RootMotionBoneX.s), {1, 1, 1, 1}},
        {"skeleton counts", {float(skeleton.m_Count), float(skeleton.m_AxesCount)}, {0, 0}},
        {"node parent, axes", {float(node.m_ParentId), float(node.m_AxesId)}, {-1, -1}},
        {"axes pre q", four(axes.m_PreQ), {0, 0, 0, 1}},
        {"axes post q", four(axes.m_PostQ), {0, 0, 0, 1}},
        {"axes sign", four(axes.m_Sgn), {1, 1, 1, 1}},
        {"axes limit min", four(axes.m_Limit.m_Min), {1, 1, 1, 1}},
        {"axes limit max", four(axes.m_Limit.m_Max), {-1, -1, -1, -1}},
        {"axes length, type", {axes.m_Length, float(axes.m_Type)}, {1, 3}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.name;
    // Records referred to by pointer are missing at first, so a reader has to create them before
    // it fills them.
    EXPECT_TRUE(avatar.m_AvatarSkeleton.IsNull());
    EXPECT_TRUE(avatar.m_Human.IsNull());
    EXPECT_TRUE(skeleton.m_Node.IsNull());
    // The size is checked first, since the loop goes over whatever the array has and would not
    // notice a changed capacity.
    ASSERT_EQ(sizeof(hand.m_HandBoneIndex) / sizeof(int32_t), 15u);
    for (int32_t index : hand.m_HandBoneIndex)
        EXPECT_EQ(index, -1);
}
