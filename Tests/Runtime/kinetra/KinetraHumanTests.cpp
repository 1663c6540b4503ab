/*
 * Checks the human record and its lookup tables: default values, the muscle on each bone axis,
 * bone names and masses, the body mask, the axis helpers and the validator. Plain tests read the
 * tables or a fresh Human. The others share a fixture that builds a sound human over a small
 * skeleton from a counting allocator and confirms at the end that nothing is left allocated. The
 * validation test breaks one thing at a time, compares the message and rebuilds the fixture, so no
 * damage carries over.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Runtime/kinetra/Validation.h"
#include "Runtime/kinetra/human/Human.h"
#include "Runtime/kinetra/human/HumanNames.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"
#include "Tests/Runtime/kinetra/KinetraTestSupport.h"

using kinetra::ValidationError;
namespace hand = kinetra::hand;
namespace skeleton = kinetra::skeleton;
using namespace kinetra::human;
using math::float4;

TEST(Human, DefaultsAndHand)
{
    const Human human;
    float massSum = 0.0f;
    // An index of -1 stands for a bone with no node or collider. The masses are fractions of 82.5,
    // the sum of the raw bone masses, so they add up to 1 within rounding.
    for (uint32_t bone = 0; bone < kLastBone; ++bone)
    {
        EXPECT_EQ(-1, human.m_HumanBoneIndex[bone]);
        EXPECT_EQ(-1, human.m_ColliderIndex[bone]);
        massSum += human.m_HumanBoneMass[bone];
    }
    EXPECT_NEAR(1.0f, massSum, 1e-6f);
    EXPECT_FLOAT_EQ(12.0f / 82.5f, human.m_HumanBoneMass[kHips]);
    EXPECT_FLOAT_EQ(24.0f / 82.5f, human.m_HumanBoneMass[kChest]);
    EXPECT_EQ(0.0f, human.m_HumanBoneMass[kJaw]);
    EXPECT_EQ(1.0f, human.m_Scale);
    for (float twist : {human.m_ArmTwist, human.m_ForeArmTwist, human.m_UpperLegTwist, human.m_LegTwist})
        EXPECT_EQ(0.5f, twist);
    EXPECT_EQ(0.05f, human.m_ArmStretch);
    EXPECT_EQ(0.05f, human.m_LegStretch);
    EXPECT_EQ(0.0f, human.m_FeetSpacing);
    EXPECT_FALSE(human.m_HasLeftHand || human.m_HasRightHand);
    EXPECT_TRUE(human.m_Skeleton.IsNull() && human.m_SkeletonPose.IsNull() && human.m_LeftHand.IsNull());
    EXPECT_EQ(0u, human.m_HandlesCount);
    EXPECT_EQ(0u, human.m_ColliderCount);

    const hand::Hand hand;
    for (int32_t index : hand.m_HandBoneIndex)
        EXPECT_EQ(-1, index);
    // Both helpers count by finger first: 14 = 4 * 3 + 2 and 19 = 4 * 4 + 3.
    EXPECT_EQ(14u, hand::HandBoneIndex(hand::kLittle, hand::kDistal));
    EXPECT_EQ(19u, hand::HandDoFIndex(hand::kLittle, hand::kDistalStretched));
}

TEST(Human, TablesDriveEveryMuscleOnce)
{
    // Each of the 52 body muscles sits on exactly one axis of one bone; the hips have none.
    std::multiset<int32_t> muscles;
    // The multiset keeps repeats, so a muscle listed twice is counted twice. With 52 entries and
    // each of 0 to 51 present once, there is no room for an index outside that range.
    for (uint32_t bone = 0; bone < kLastBone; ++bone)
        for (int32_t muscle : Bone2DoF[bone])
            if (muscle != -1)
                muscles.insert(muscle);
    ASSERT_EQ(kBodyDoFCount, muscles.size());
    for (int32_t m = 0; m < int32_t(kBodyDoFCount); ++m)
        EXPECT_EQ(1u, muscles.count(m)) << m;
    EXPECT_EQ(std::vector<int32_t>({-1, -1, -1}), std::vector<int32_t>(Bone2DoF[kHips], Bone2DoF[kHips] + 3));
    // The two sides' legs and arms have the same internal order, 8 and 9 muscles apart.
    for (const auto& [left, right, offset] : {std::tuple(kLeftUpperLeg, kRightUpperLeg, 8), std::tuple(kLeftFoot, kRightFoot, 8),
                                              std::tuple(kLeftToes, kRightToes, 8), std::tuple(kLeftShoulder, kRightShoulder, 9),
                                              std::tuple(kLeftLowerArm, kRightLowerArm, 9), std::tuple(kLeftHand, kRightHand, 9)})
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(Bone2DoF[left][axis] == -1 ? -1 : Bone2DoF[left][axis] + offset, Bone2DoF[right][axis]) << left << " " << axis;

    // A goal's bone ends its limb.
    for (const HumanGoalInfo& goal : s_HumanGoalInfo)
        EXPECT_EQ(goal.m_Index, goal.m_EndIndex);
    // The limb starts at the upper arm, so the shoulder is not part of a hand goal's chain.
    EXPECT_EQ(kRightUpperArm, s_HumanGoalInfo[kRightHandGoal].m_TopIndex);
    EXPECT_EQ(kLeftLowerLeg, s_HumanGoalInfo[kLeftFootGoal].m_MidIndex);
    EXPECT_EQ(hand::kProximalSpread, hand::Phalange2DoF[hand::kProximal][1]);
    EXPECT_EQ(-1, hand::Phalange2DoF[hand::kDistal][1]);
}

TEST(BodyMask, LegsAreMusclesEighteenToThirtyThree)
{
    BodyMask full;
    full.set();
    EXPECT_TRUE(MaskIsFull(full));
    // 59 bits are in use, 32 in the first word and 27 in the second; the rest of the second word
    // stays clear after set().
    EXPECT_EQ(0xffffffffu, full.word(0));
    EXPECT_EQ(0x07ffffffu, full.word(1));
    EXPECT_TRUE(MaskHasLegs(full));
    // Muscle m sits at bit 1 + m, so leg muscles 18 to 33 are bits 19 to 34, a range that crosses
    // into the second word at bit 32. The cases clear both ends, one bit inside, and the
    // neighbours 18 and 35.
    const struct
    {
        uint32_t cleared;
        bool legs;
    } cases[] = {{19, false}, {34, false}, {26, false}, {18, true}, {35, true}, {0, true}, {58, true}};
    for (const auto& c : cases)
    {
        BodyMask mask = full;
        mask.reset(c.cleared);
        EXPECT_EQ(c.legs, MaskHasLegs(mask)) << c.cleared;
        EXPECT_FALSE(MaskIsFull(mask)) << c.cleared;
    }
    BodyMask legsOnly;
    for (uint32_t bit = 19; bit <= 34; ++bit)
        legsOnly.set(bit);
    EXPECT_TRUE(MaskHasLegs(legsOnly));
}

namespace
{
// A human over a seven-node skeleton: hips, spine, head, then a left arm chain and a right arm
// chain, the legs mapped onto the same nodes (validation only looks at indices).
struct HumanFixture : ::testing::Test
{
    // The fixture owns skeleton and pose through its own pointers. A case that resets the human's
    // references therefore does not lose what TearDown must destroy.
    CountingAllocator allocator;
    skeleton::Skeleton* skeleton = nullptr;
    skeleton::SkeletonPose* pose = nullptr;
    hand::Hand leftHand;
    Human human;
    Handle handle;
    math::Collider collider;

    void SetUp() override
    {
        skeleton = skeleton::CreateSkeleton(7, 2, allocator);
        // Each node hangs from the one before it, a single chain that keeps the rule that a parent
        // precedes its child.
        for (uint32_t i = 1; i < 7; ++i)
            skeleton->m_Node[i].m_ParentId = int32_t(i) - 1;
        // Node 5 uses axes record 1, which gets a rotation other than the identity; the axis test
        // relies on both numbers.
        skeleton->m_Node[5].m_AxesId = 1;
        skeleton->m_AxesArray[1].m_PostQ = Normalized(float4(0.3f, -0.1f, 0.4f, 0.8f));
        pose = skeleton::CreateSkeletonPose(skeleton, allocator);
        human.m_Skeleton = skeleton;
        human.m_SkeletonPose = pose;
        // The remainder keeps every index within 0 to 6: bone 18 gets node 4. Bones may share a
        // node.
        for (uint32_t bone : kAlwaysMappedBones)
            human.m_HumanBoneIndex[bone] = int32_t(bone % 7);
        human.m_LeftHand = &leftHand;
        human.m_HasLeftHand = true;
        leftHand.m_HandBoneIndex[3] = 6;
        human.m_Handles = &handle;
        human.m_HandlesCount = 1;
        handle.m_ParentHumanIndex = kLeftHand;
        human.m_ColliderArray = &collider;
        human.m_ColliderCount = 1;
        human.m_ColliderIndex[kHead] = 0;
    }
    void TearDown() override
    {
        skeleton::DestroySkeletonPose(pose, allocator);
        skeleton::DestroySkeleton(skeleton, allocator);
        EXPECT_EQ(0u, allocator.LiveCount());
    }
    // A sound human again.
    void Rebuild()
    {
        // TearDown must run first, because SetUp overwrites the two owning pointers. Constructing
        // the human again also restores fields SetUp does not write, such as m_HasRightHand. The
        // collider is not replaced, as no case changes it.
        TearDown();
        new (&human) Human();
        leftHand = hand::Hand();
        handle = Handle();
        SetUp();
    }
};
} // namespace

TEST_F(HumanFixture, AddAxisAndRemoveAxisUndoEachOther)
{
    const float4 postQ = skeleton->m_AxesArray[1].m_PostQ;
    const float4 q = Normalized(float4(-0.2f, 0.5f, 0.1f, 0.6f));
    // The axes' rotation is the right factor. RemoveAxis takes it off again, so the two cancel in
    // either order for a unit q.
    EXPECT_TRUE(Float4Near(Normalized(math::quatMul(q, postQ)), AddAxis(&human, 5, q), 1e-6f));
    EXPECT_TRUE(Float4Near(q, RemoveAxis(&human, 5, AddAxis(&human, 5, q)), 1e-6f));
    EXPECT_TRUE(Float4Near(q, AddAxis(&human, 5, RemoveAxis(&human, 5, q)), 1e-6f));
}

TEST_F(HumanFixture, ValidationNamesTheFirstBadIndex)
{
    // The undamaged fixture has to pass first, or the failures below would prove nothing.
    ValidationError error;
    EXPECT_TRUE(ValidateHuman(&human, &error)) << error.m_Text;

    const struct
    {
        void (*damage)(HumanFixture&);
        const char* text;
    } cases[] = {
        {[](HumanFixture& f) { f.human.m_HumanBoneIndex[kChest] = 7; }, "human bone 8 names node 7 of 7"},
        {[](HumanFixture& f) { f.human.m_HumanBoneIndex[kJaw] = -2; }, "human bone 23 names node -2 of 7"},
        {[](HumanFixture& f) { f.human.m_HumanBoneIndex[kRightHand] = -1; }, "human bone 18, which every human maps, is missing"},
        {[](HumanFixture& f) { f.human.m_ColliderIndex[kSpine] = 1; }, "human bone 7 names collider 1 of 1"},
        {[](HumanFixture& f) { f.leftHand.m_HandBoneIndex[14] = 9; }, "left hand bone 14 names node 9 of 7"},
        {[](HumanFixture& f) { f.human.m_HasRightHand = true; }, "the right hand is flagged but has no record"},
        {[](HumanFixture& f) { f.handle.m_ParentHumanIndex = 24; }, "handle 0 names human bone 24"},
        {[](HumanFixture& f) { f.human.m_SkeletonPose.Reset(); }, "the human's reference pose does not have one transform for each of the 7 nodes"},
        {[](HumanFixture& f) { f.pose->m_Count = 6; }, "the human's reference pose does not have one transform for each of the 7 nodes"},
        {[](HumanFixture& f) { f.skeleton->m_Node[3].m_ParentId = 5; }, "node 3's parent 5 does not precede it"},
        {[](HumanFixture& f) { f.human.m_Skeleton.Reset(); }, "the skeleton is missing"},
    };
    // With 7 nodes the valid indices are 0 to 6, so 7 is the first one too high. -1 is an error
    // for a bone every human maps, while -2 is reported as a bad node.
    for (const auto& c : cases)
    {
        c.damage(*this);
        ValidationError found;
        EXPECT_FALSE(ValidateHuman(&human, &found)) << c.text;
        EXPECT_STREQ(c.text, found.m_Text);
        // One case shortens the count; it is put back so that the pose is destroyed with the count
        // it was created with.
        pose->m_Count = 7;
        Rebuild();
    }
    // An unflagged hand is not looked at.
    leftHand.m_HandBoneIndex[14] = 9;
    // Node 9 was an error above while the flag was set. The null argument shows that the error
    // record is optional.
    human.m_HasLeftHand = false;
    EXPECT_TRUE(ValidateHuman(&human, nullptr));
}

TEST(Human, BoneTableNamesMusclesAndMasses)
{
    // x, y and z hold the muscle on that axis of the bone, or -1 where there is none.
    struct Row
    {
        const char* name;
        int32_t x, y, z;
        float mass; // before the constructor normalises the sum to 1
    };
    // The row index is also the bone index, so the rows must keep the order of the bone numbering.
    // Right leg muscles are the left ones plus 8, right arm muscles plus 9: 20, 19, 18 becomes 28,
    // 27, 26.
    const Row rows[kLastBone] = {
        {"Hips", -1, -1, -1, 12.0f},          {"LeftUpperLeg", 20, 19, 18, 10.0f}, {"RightUpperLeg", 28, 27, 26, 10.0f},
        {"LeftLowerLeg", 22, -1, 21, 4.0f},   {"RightLowerLeg", 30, -1, 29, 4.0f}, {"LeftFoot", -1, 24, 23, 0.8f},
        {"RightFoot", -1, 32, 31, 0.8f},      {"Spine", 2, 1, 0, 2.5f},            {"Chest", 5, 4, 3, 24.0f},
        {"Neck", 8, 7, 6, 1.0f},              {"Head", 11, 10, 9, 4.0f},           {"LeftShoulder", -1, 35, 34, 0.5f},
        {"RightShoulder", -1, 44, 43, 0.5f},  {"LeftUpperArm", 38, 37, 36, 2.0f},  {"RightUpperArm", 47, 46, 45, 2.0f},
        {"LeftLowerArm", 40, -1, 39, 1.5f},   {"RightLowerArm", 49, -1, 48, 1.5f}, {"LeftHand", -1, 42, 41, 0.5f},
        {"RightHand", -1, 51, 50, 0.5f},      {"LeftToes", -1, -1, 25, 0.2f},      {"RightToes", -1, -1, 33, 0.2f},
        {"LeftEye", -1, 13, 12, 0.0f},        {"RightEye", -1, 15, 14, 0.0f},      {"Jaw", -1, 17, 16, 0.0f},
    };
    const Human human;
    for (uint32_t bone = 0; bone < kLastBone; ++bone)
    {
        const Row& row = rows[bone];
        EXPECT_STREQ(row.name, BoneName(bone)) << bone;
        EXPECT_EQ(std::vector<int32_t>({row.x, row.y, row.z}), std::vector<int32_t>(Bone2DoF[bone], Bone2DoF[bone] + 3)) << row.name;
        // For the hips this is 12 / 82.5, about 0.1455.
        EXPECT_NEAR(row.mass / 82.5f, human.m_HumanBoneMass[bone], 1e-6f) << row.name;
    }
}
