// The controller binding constant of one animator, and the whole-pose conversions between skeleton
// poses and the position, quaternion and scale values its map names.
#include <gtest/gtest.h>

#include <cstdint>

#include "Runtime/kinetra/animation/AvatarConstant.h"
#include "Runtime/kinetra/animation/ControllerBindingConstant.h"
#include "Runtime/kinetra/animation/ControllerConstant.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/memory/ChainedAllocator.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"
#include "Tests/Runtime/kinetra/KinetraTestSupport.h"

using namespace kinetra;
using namespace kinetra::animation;
using math::float4;
using math::xform;

namespace
{
// Each lane follows from f, so a pose built this way shows which node it came from: f = 10 gives t
// = (10, 10.5, 10.25, 0), q = (0, 10, 0, 1) and s = (10, 1, 2, 1). The quaternion is not unit
// length unless f is 0, so a conversion that normalised it would fail the exact comparisons.
xform Numbered(float f)
{
    return xform(float4(f, f + 0.5f, f + 0.25f, 0.0f), float4(0.0f, f, 0.0f, 1.0f), float4(f, 1.0f, 2.0f, 1.0f));
}

// Compares all four lanes exactly, the fourth ones included, which suits values that are copied
// and not computed.
void ExpectSame(const xform& actual, const xform& expected, const char* what)
{
    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ(actual.t.v[lane], expected.t.v[lane]) << what;
        EXPECT_EQ(actual.q.v[lane], expected.q.v[lane]) << what;
        EXPECT_EQ(actual.s.v[lane], expected.s.v[lane]) << what;
    }
}

// Two positions, one quaternion and one scale.
struct PoseValuesTest : ::testing::Test
{
    CountingAllocator allocator;
    skeleton::Skeleton* skeleton = nullptr;
    skeleton::SkeletonPose* defaults = nullptr;
    skeleton::SkeletonPose* out = nullptr;
    ValueArrayConstant* constant = nullptr;
    ValueArray* values = nullptr;
    // Root: translation from position 0; node 1: position 1, quaternion 0, scale 0; node 2: none.
    SkeletonTQSMap map[3];

    void SetUp() override
    {
        skeleton = skeleton::CreateSkeleton(3, 0, allocator);
        // The nodes form one chain, 0 to 1 to 2.
        skeleton->m_Node[1].m_ParentId = 0;
        skeleton->m_Node[2].m_ParentId = 1;
        defaults = skeleton::CreateSkeletonPose(skeleton, allocator);
        out = skeleton::CreateSkeletonPose(skeleton, allocator);
        // Nodes 0, 1 and 2 default to Numbered(10), Numbered(11) and Numbered(12).
        for (uint32_t i = 0; i < 3; ++i)
            defaults->m_X[i] = Numbered(10.0f + float(i));
        // All four entries start as positions. Entries 2 and 3 are then retyped, and their index
        // restarts at 0 because it counts within the type. This must be done before
        // CreateValueArray reads the layout.
        constant = CreateValueArrayConstant(kValuePosition, 4, allocator);
        constant->m_ValueArray[2].m_Type = kValueQuaternion;
        constant->m_ValueArray[2].m_Index = 0;
        constant->m_ValueArray[3].m_Type = kValueScale;
        constant->m_ValueArray[3].m_Index = 0;
        values = CreateValueArray(constant, allocator);
        // None of these equals the matching part of a default pose, so a test can tell a value
        // from a default.
        values->m_PositionValues[0] = float4(1.0f, 2.0f, 3.0f, 0.0f);
        values->m_PositionValues[1] = float4(4.0f, 5.0f, 6.0f, 0.0f);
        values->m_QuaternionValues[0] = float4(0.0f, 0.0f, 1.0f, 0.0f);
        values->m_ScaleValues[0] = float4(3.0f, 3.0f, 3.0f, 1.0f);
        // The root's other two slots, and all of node 2's, keep their starting values, which the
        // conversions take as missing.
        map[0].m_TranslationSlot = 0;
        // Slots count within their own type: translation 1 is the second position, while rotation
        // 0 and scale 0 are the first of theirs.
        map[1] = SkeletonTQSMap{1, 0, 0};
    }
    void TearDown() override
    {
        // Goes in reverse order of creation. The live count is read last, so anything from SetUp
        // that is not given back here fails every test of the fixture.
        DestroyValueArray(values, allocator);
        DestroyValueArrayConstant(constant, allocator);
        skeleton::DestroySkeletonPose(out, allocator);
        skeleton::DestroySkeletonPose(defaults, allocator);
        skeleton::DestroySkeleton(skeleton, allocator);
        EXPECT_EQ(allocator.LiveCount(), 0u);
    }
};
} // namespace

TEST_F(PoseValuesTest, PoseFromValuesTakesDefaultsForMissingSlots)
{
    // Neither the defaults nor the values hold this transform, so a node that still equals it was
    // not written.
    const xform untouched = Numbered(-1.0f);
    for (uint32_t i = 0; i < 3; ++i)
        out->m_X[i] = untouched;

    // Skipping the root.
    SkeletonPoseFromValue(*skeleton, *defaults, *values, map, *out, nullptr, true);
    ExpectSame(out->m_X[0], untouched, "root skipped");
    ExpectSame(out->m_X[1], xform(values->m_PositionValues[1], values->m_QuaternionValues[0], values->m_ScaleValues[0]), "node 1 from values");
    ExpectSame(out->m_X[2], defaults->m_X[2], "node 2 from defaults");

    // With the root, and node 1 excluded (as a human bone the human steps wrote).
    for (uint32_t i = 0; i < 3; ++i)
        out->m_X[i] = untouched;
    // One entry per skeleton node: a negative entry lets the node be written, and the 4 at node 1
    // keeps it as it was.
    const int32_t exclude[3] = {-1, 4, -1};
    SkeletonPoseFromValue(*skeleton, *defaults, *values, map, *out, exclude, false);
    // Missing slots are filled part by part: the root takes its translation (1, 2, 3) from the
    // values but its rotation and scale from Numbered(10).
    ExpectSame(out->m_X[0], xform(values->m_PositionValues[0], defaults->m_X[0].q, defaults->m_X[0].s), "root");
    ExpectSame(out->m_X[1], untouched, "excluded");
    ExpectSame(out->m_X[2], defaults->m_X[2], "node 2 from defaults");
}

TEST_F(PoseValuesTest, ValuesFromPoseFillOnlyMappedSlots)
{
    // Overwrites what SetUp stored: position 0 goes from x = 1 to 10, position 1 from y = 5 to
    // 11.5, quaternion 0 from y = 0 to 11 and scale 0 from x = 3 to 11.
    ValueFromSkeletonPose(*skeleton, *defaults, map, *values);
    EXPECT_EQ(values->m_PositionValues[0].x(), defaults->m_X[0].t.x());
    EXPECT_EQ(values->m_PositionValues[1].y(), defaults->m_X[1].t.y());
    EXPECT_EQ(values->m_QuaternionValues[0].y(), defaults->m_X[1].q.y());
    EXPECT_EQ(values->m_ScaleValues[0].x(), defaults->m_X[1].s.x());
    // And back: the mapped parts round-trip, the rest comes from the defaults again.
    SkeletonPoseFromValue(*skeleton, *defaults, *values, map, *out, nullptr, false);
    for (uint32_t i = 0; i < 3; ++i)
        ExpectSame(out->m_X[i], defaults->m_X[i], "round trip");
}

// Layer flags come from the first mask entry of the root-motion bone's id; the layout copy keeps the
// first value count entries; a refused allocation anywhere gives null and keeps nothing.
TEST(ControllerBindingConstant, LayoutMapAndLayerFlags)
{
    // Holds the input constants, which are not destroyed one by one. The records under test use a
    // separate counting allocator, so its live count covers them alone.
    memory::ChainedAllocator records(4096);
    AvatarConstant* avatar = records.Construct<AvatarConstant>(16);
    skeleton::Skeleton* avatarSkeleton = skeleton::CreateSkeleton(3, 0, records);
    // The avatar names the root-motion bone by node index 1, while a mask names bones by id, so
    // the lookup has to go from index 1 to id 77 and then to the mask entry.
    avatarSkeleton->m_ID[1] = 77;
    avatar->m_AvatarSkeleton = avatarSkeleton;
    avatar->m_RootMotionBoneIndex = 1;

    ControllerConstant* controller = records.Construct<ControllerConstant>();
    // One row per masked layer, holding the weights of two entries that both name bone 77. Layers
    // 0 and 1 swap 1 and 0 to show that the first entry decides.
    const float weights[3][2] = {{1.0f, 0.0f}, {0.0f, 1.0f}, {-1.0f, -1.0f}};
    OffsetPtr<LayerConstant>* layers = records.ConstructArray<OffsetPtr<LayerConstant> >(4);
    for (uint32_t l = 0; l < 4; ++l)
    {
        LayerConstant* layer = records.Construct<LayerConstant>();
        layers[l] = layer;
        if (l == 3)
            continue; // no mask
        skeleton::SkeletonMask* mask = records.Construct<skeleton::SkeletonMask>();
        skeleton::SkeletonMaskElement* elements = records.ConstructArray<skeleton::SkeletonMaskElement>(3);
        elements[0] = {5, 1.0f};
        elements[1] = {77, weights[l][0]};
        elements[2] = {77, weights[l][1]};
        mask->m_Data = elements;
        // A negative weight marks the layer whose mask counts just its entry for bone 5. The
        // entries for 77 are still stored, but lie past the count and must not be read.
        mask->m_Count = weights[l][0] < 0.0f ? 1 : 3;
        layer->m_SkeletonMask = mask;
    }
    controller->m_LayerArray = layers;
    controller->m_LayerCount = 4;
    ValueArrayConstant* values = CreateValueArrayConstant(kValueFloat, 5, records);

    CountingAllocator allocator;
    // Asks for 3 of the layout's 5 floats, so both the copied layout and the defaults hold 3.
    ControllerBindingConstant* constant = CreateControllerBindingConstant(controller, nullptr, values, 3, avatar, allocator);
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->m_DynamicConstant->m_Count, 3u);
    EXPECT_EQ(constant->m_DynamicDefaults->m_FloatCount, 3u);
    // All the values are floats, so no node has a transform value: three slots of -1 add up to -3.
    for (uint32_t node = 0; node < 3; ++node)
        EXPECT_EQ(constant->m_TransformSlots[node].m_TranslationSlot + constant->m_TransformSlots[node].m_RotationSlot +
                      constant->m_TransformSlots[node].m_ScaleSlot,
                  -3);
    EXPECT_TRUE(constant->m_LayerMovesRootBone[0]);
    EXPECT_FALSE(constant->m_LayerMovesRootBone[1]); // the first entry for the bone has weight 0
    EXPECT_FALSE(constant->m_LayerMovesRootBone[2]); // the mask does not list the bone
    EXPECT_FALSE(constant->m_LayerMovesRootBone[3]); // no mask
    EXPECT_EQ(constant->m_AvatarConstant, avatar);
    EXPECT_EQ(constant->m_ControllerConstant, controller);
    DestroyControllerBindingConstant(constant, allocator);
    EXPECT_EQ(allocator.LiveCount(), 0u);

    // Without an avatar skeleton there is no map.
    AvatarConstant generic;
    // Asking for 9 values of a layout of 5 gives 5: the count is limited to what the layout holds.
    constant = CreateControllerBindingConstant(controller, nullptr, values, 9, &generic, allocator);
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(constant->m_TransformSlots, nullptr);
    EXPECT_EQ(constant->m_DynamicConstant->m_Count, 5u);
    DestroyControllerBindingConstant(constant, allocator);

    // Refuses a later request on each pass and ends at the first number that creation never
    // reaches, so the loop follows the number of allocations without stating it.
    for (size_t refused = 0;; ++refused)
    {
        allocator.RefuseRequest(refused);
        constant = CreateControllerBindingConstant(controller, nullptr, values, 3, avatar, allocator);
        if (constant != nullptr)
        {
            DestroyControllerBindingConstant(constant, allocator);
            break;
        }
        EXPECT_EQ(allocator.LiveCount(), 0u) << "refused request " << refused;
    }
    EXPECT_EQ(allocator.LiveCount(), 0u);
}
