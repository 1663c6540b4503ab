// The muscle clip's slots and names, clip time, and what root motion and poses read from a clip:
// loop wraps, the root-motion options and the offsets, over a hand-assembled clip whose motion
// moves along x at one unit per second.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Runtime/kinetra/CRC32.h"
#include "Runtime/kinetra/animation/ClipMuscleMotion.h"
#include "Runtime/kinetra/animation/ClipSampling.h"
#include "Runtime/kinetra/animation/MotionOutput.h"
#include "Runtime/kinetra/human/HumanPose.h"
#include "Tests/Runtime/kinetra/KinetraClipFixture.h"
#include "Tests/Runtime/kinetra/KinetraTestSupport.h"

using namespace kinetra::animation;
using math::float4;
using math::xform;

namespace
{
// Near 1, this is about eight steps of a float, enough for the rounding of an interpolation or a
// sine while still catching a wrong formula.
constexpr float kMotionTolerance = 1e-6f;

// Builds the quaternion, in x, y, z, w order, for a turn about y. TurnY(90) gives y = w = sin 45°,
// about 0.7071.
float4 TurnY(float degrees)
{
    // A quaternion holds the sine and cosine of half the angle, so degrees to radians (π / 180)
    // and the halving combine into π / 360.
    const float half = degrees * 3.14159265f / 360.0f;
    return float4(0.0f, std::sin(half), 0.0f, std::cos(half));
}

// Motion x and root x run 0 → 1 over the clip's second (dense, linear); motion y, z and rotation are
// constants. Start and stop motion transforms match the curves.
void MakeMotionClip(MuscleClipFixture& f, float height = 0.0f, float4 rotation = float4(0, 0, 0, 1))
{
    // Samples are stored frame by frame: {0, 0} at time 0, then {1, 1} at time 1. Curve indices
    // run through the streamed curves (none here), the dense ones and then the constants, so 0 is
    // motion x, 1 is root x, 2 is the height, 3 is motion z and 4 to 7 are the rotation.
    f.curves.Set(0, {}, 2, 2, 1.0f, 0.0f, {0.0f, 0.0f, 1.0f, 1.0f}, {height, 0.0f, rotation.x(), rotation.y(), rotation.z(), rotation.w()});
    // Motion x takes dense curve 0. The other six slots take constants 2 to 7, hence 1 + i: i = 1
    // (y) reads curve 2 and i = 6 (Q.w) reads curve 7. Index 1 is skipped because it belongs to
    // root x.
    for (uint32_t i = 0; i < kTransformSlotCount; ++i)
        f.constant.m_IndexArray[kMotionSlot + i] = i == 0 ? 0 : int32_t(1 + i);
    f.constant.m_IndexArray[kRootSlot] = 1;
    // These transforms are stored apart from the curves, so a test that changes the height or
    // rotation must pass it in here, or set the transforms itself, to keep both in agreement.
    f.constant.m_MotionStartX = xform(float4(0, height, 0, 0), rotation, float4(1, 1, 1, 1));
    f.constant.m_MotionStopX = xform(float4(1, height, 0, 0), rotation, float4(1, 1, 1, 1));
    // Must follow Set, since the number of deltas comes from the clip's curve count, 8 here.
    f.SetDeltas();
}

// Owns the clip memory and the output for evaluating one fixture. The memory is created for that
// fixture's clip and curve count, so the same fixture should be passed to Delta, and it must
// outlive this object.
struct Evaluation
{
    // The initialiser of memory uses allocator, so allocator has to stay declared before memory:
    // members are built in declaration order, whatever the order written here.
    explicit Evaluation(const MuscleClipFixture& f) : memory(CreateClipMemory(&f.curves.clip, int32_t(f.curves.CurveCount()), allocator))
    {
        MotionOutputClear(&output);
    }
    ~Evaluation() { DestroyClipMemory(memory, allocator); }

    // Returns a reference to the shared output, not a copy, so a later call on the same Evaluation
    // overwrites what an earlier result refers to.
    MotionOutput& Delta(const MuscleClipFixture& f, float previous, float current, float cycleOffset = 0.0f)
    {
        ClipMuscleInput input;
        input.m_PreviousTime = previous;
        input.m_Time = current;
        input.m_CycleOffset = cycleOffset;
        EvaluateClipRootMotionDeltaX(f.constant, input, output, *memory);
        return output;
    }

    CountingAllocator allocator;
    ClipMemory* memory;
    MotionOutput output;
};
} // namespace

// Without looping, 1.25 clamps to 1 and gives the stop time, whatever the cycle offset. With
// looping, the offset is added before the wrap: 1.25 + 0.5 = 1.75 leaves 0.75, which over 0..2 is
// 1.5. In reverse, 0.25 becomes 0.75, and over 1..3 that is 1 + 0.75 * 2 = 2.5.
TEST(ClipTime, MapsNormalisedTimeOntoTheClip)
{
    struct Row
    {
        float t, start, stop, cycle;
        bool loop, reverse;
        float expected, normalized, cycles;
    };
    // The negative row fixes truncation toward zero rather than flooring: -0.25 stays -0.25 with a
    // cycle count of -0, where a floor would give 0.75 and -1.
    const Row rows[] = {
        {1.25f, 0, 2, 0, false, false, 2.0f, 1.0f, 1.0f},
        {1.25f, 0, 2, 0, true, false, 0.5f, 0.25f, 1.0f},
        {1.25f, 0, 2, 0.5f, true, false, 1.5f, 0.75f, 1.0f},
        {1.25f, 0, 2, 0.5f, false, false, 2.0f, 1.0f, 1.0f},
        {-0.25f, 0, 2, 0, true, false, -0.5f, -0.25f, -0.0f},
        {0.25f, 1, 3, 0, true, true, 2.5f, 0.75f, 0.0f},
    };
    for (const Row& row : rows)
    {
        // No row expects -7, so a result that is never written fails the comparison.
        float normalized = -7.0f;
        float cycles = -7.0f;
        EXPECT_EQ(row.expected, ComputeClipTime(row.t, row.start, row.stop, row.cycle, row.loop, row.reverse, normalized, cycles)) << row.t;
        EXPECT_EQ(row.normalized, normalized) << row.t;
        EXPECT_EQ(row.cycles, cycles) << row.t;
        // -0.0f == 0.0f is true, so the comparison above can't tell the two zeros apart; the sign
        // bit can.
        EXPECT_EQ(std::signbit(row.cycles), std::signbit(cycles)) << row.t;
    }
}

TEST(ClipMuscleSlots, NamesAndSortedIds)
{
    // The name and id tables are filled by this call, so it has to come before they are read.
    InitializeMuscleClipTables();
    // The first and last slots of several blocks, spelled out so that a shifted block shows up
    // directly. Six transforms of 7 lanes end at 41, the 52 muscles at 93 and each hand's 20
    // finger slots at 113 and 133.
    const std::pair<uint32_t, const char*> names[] = {
        {0, "MotionT.x"}, {13, "RootQ.w"}, {14, "LeftFootT.x"}, {41, "RightHandQ.w"}, {42, "Spine Front-Back"}, {93, "Right Hand In-Out"},
        {94, "LeftHand.Thumb.1 Stretched"}, {113, "LeftHand.Little.3 Stretched"}, {114, "RightHand.Thumb.1 Stretched"},
        {133, "RightHand.Little.3 Stretched"},
    };
    for (const auto& [slot, name] : names)
        EXPECT_STREQ(name, s_ClipMuscleNameArray[slot]) << slot;

    // Every slot, built from the slot layout: motion, root, the four goals, the 52 body muscles in
    // muscle order, then each hand's fingers (outer) by degree of freedom (inner).
    std::vector<std::string> expected;
    for (const char* transform : {"Motion", "Root", "LeftFoot", "RightFoot", "LeftHand", "RightHand"})
        for (const char* lane : {"T.x", "T.y", "T.z", "Q.x", "Q.y", "Q.z", "Q.w"})
            expected.push_back(std::string(transform) + lane);
    for (const char* muscle :
         {"Spine Front-Back", "Spine Left-Right", "Spine Twist Left-Right", "Chest Front-Back", "Chest Left-Right", "Chest Twist Left-Right",
          "Neck Nod Down-Up", "Neck Tilt Left-Right", "Neck Turn Left-Right", "Head Nod Down-Up", "Head Tilt Left-Right", "Head Turn Left-Right",
          "Left Eye Down-Up", "Left Eye In-Out", "Right Eye Down-Up", "Right Eye In-Out", "Jaw Close", "Jaw Left-Right",
          "Left Upper Leg Front-Back", "Left Upper Leg In-Out", "Left Upper Leg Twist In-Out", "Left Lower Leg Stretch",
          "Left Lower Leg Twist In-Out", "Left Foot Up-Down", "Left Foot Twist In-Out", "Left Toes Up-Down", "Right Upper Leg Front-Back",
          "Right Upper Leg In-Out", "Right Upper Leg Twist In-Out", "Right Lower Leg Stretch", "Right Lower Leg Twist In-Out",
          "Right Foot Up-Down", "Right Foot Twist In-Out", "Right Toes Up-Down", "Left Shoulder Down-Up", "Left Shoulder Front-Back",
          "Left Arm Down-Up", "Left Arm Front-Back", "Left Arm Twist In-Out", "Left Forearm Stretch", "Left Forearm Twist In-Out",
          "Left Hand Down-Up", "Left Hand In-Out", "Right Shoulder Down-Up", "Right Shoulder Front-Back", "Right Arm Down-Up",
          "Right Arm Front-Back", "Right Arm Twist In-Out", "Right Forearm Stretch", "Right Forearm Twist In-Out", "Right Hand Down-Up",
          "Right Hand In-Out"})
        expected.push_back(muscle);
    // A finger slot is the hand's first slot + 4 * finger + degree of freedom: the left little
    // finger's "3 Stretched" is 94 + 4 * 4 + 3 = 113. "Spread" comes second, between the first and
    // second joints' stretch.
    for (const char* hand : {"LeftHand.", "RightHand."})
        for (const char* finger : {"Thumb", "Index", "Middle", "Ring", "Little"})
            for (const char* dof : {"1 Stretched", "Spread", "2 Stretched", "3 Stretched"})
                expected.push_back(std::string(hand) + finger + "." + dof);
    // An ASSERT, because the loop below indexes expected by slot and would run past its end if the
    // count were short.
    ASSERT_EQ(expected.size(), size_t(kClipMuscleSlotCount));
    for (uint32_t slot = 0; slot < kClipMuscleSlotCount; ++slot)
        EXPECT_EQ(expected[slot], s_ClipMuscleNameArray[slot]) << slot;

    // Collects the slot of each id entry. A set drops duplicates, so reaching the full count at
    // the end means no slot is listed twice.
    std::set<int32_t> slots;
    for (uint32_t i = 0; i < kClipMuscleSlotCount; ++i)
    {
        const MuscleIndexId entry = ClipMuscleIndexIdArray[i];
        slots.insert(entry.index);
        EXPECT_EQ(kinetra::CRC32(s_ClipMuscleNameArray[entry.index]), entry.id);
        if (i > 0)
        {
            // Strictly less, so the ids are both sorted and distinct: two names with the same CRC
            // would fail here.
            EXPECT_LT(ClipMuscleIndexIdArray[i - 1].id, entry.id);
        }
    }
    EXPECT_EQ(kClipMuscleSlotCount, slots.size());

    // Building again gives the same tables.
    const MuscleIndexId first = ClipMuscleIndexIdArray[0];
    // The entry above was copied out by value, so it still holds the old contents when the tables
    // are built again.
    InitializeMuscleClipTables();
    EXPECT_EQ(first.id, ClipMuscleIndexIdArray[0].id);
    EXPECT_EQ(first.index, ClipMuscleIndexIdArray[0].index);
}

TEST(ClipMuscleSlots, MotionCurvesAndCurveCount)
{
    MuscleClipFixture f;
    f.curves.Set(0, {}, 0, 0, 0.0f, 0.0f, {}, {1.0f, 2.0f});
    EXPECT_FALSE(HasMotionCurves(f.constant));
    EXPECT_EQ(2u, GetClipCurveCount(f.constant));
    // Curve index 0 is a valid binding, but a root slot doesn't count as a motion curve.
    f.constant.m_IndexArray[kRootSlot] = 0;
    EXPECT_FALSE(HasMotionCurves(f.constant));
    f.constant.m_IndexArray[kMotionSlot + 6] = 1; // "MotionQ.w" alone
    EXPECT_TRUE(HasMotionCurves(f.constant));
}

TEST(RootMotion, WithoutMotionXNothingMoves)
{
    MuscleClipFixture f;
    MakeMotionClip(f);
    // -1 marks a slot as unbound. The other six motion slots stay bound, so this shows that motion
    // x alone decides whether root motion is read.
    f.constant.m_IndexArray[kMotionSlot] = -1;
    Evaluation e(f);
    // Filling the output with a recognisable transform separates fields that are reset to
    // identity, the delta and the motion, from those left as they were, the start and stop.
    const xform marker(float4(5, 5, 5, 0), TurnY(10), float4(2, 2, 2, 2));
    e.output.m_MotionStartX = marker;
    e.output.m_MotionStopX = marker;
    e.output.m_DX = marker;
    e.output.m_MotionX = marker;
    e.Delta(f, 0.2f, 0.4f);
    EXPECT_TRUE(XformNear(xform(), e.output.m_DX, 0.0f));
    EXPECT_TRUE(XformNear(xform(), e.output.m_MotionX, 0.0f));
    EXPECT_TRUE(XformNear(marker, e.output.m_MotionStartX, 0.0f));
    EXPECT_TRUE(XformNear(marker, e.output.m_MotionStopX, 0.0f));
}

TEST(RootMotion, DeltasForwardsAcrossWrapsAndStill)
{
    struct Row
    {
        const char* name;
        bool loop;
        float previous, current;
        float stopScale;
        float expectedX;
    };
    // At one unit per second, a forward wrap from 0.9 to 1.1 gains 0.1 up to the stop and 0.1
    // after the start. With a stop scale of 2 that is 0.1 + 2 * 0.1 = 0.3. Times a whole cycle
    // apart wrap to the same 0.5 and cancel; without looping, 1.2 and 1.1 both clamp to the stop
    // and cancel too.
    const Row rows[] = {
        {"no loop 0.2 to 0.4", false, 0.2f, 0.4f, 1.0f, 0.2f},
        {"loop wraps forwards", true, 0.9f, 1.1f, 1.0f, 0.2f},
        // The stop's scale multiplies what is gained after the wrap.
        {"loop wraps forwards, stop scaled", true, 0.9f, 1.1f, 2.0f, 0.3f},
        {"loop wraps backwards", true, 1.1f, 0.9f, 1.0f, -0.2f},
        {"loop, whole cycle apart", true, 0.5f, 1.5f, 1.0f, 0.0f},
        {"no loop, both past the stop", false, 1.2f, 1.1f, 1.0f, 0.0f},
    };
    for (const Row& row : rows)
    {
        MuscleClipFixture f;
        MakeMotionClip(f);
        f.constant.m_KeepOriginalPositionY = false;
        f.constant.m_LoopTime = row.loop;
        f.constant.m_MotionStopX.s = float4(row.stopScale, row.stopScale, row.stopScale, 1);
        Evaluation e(f);
        const MotionOutput& out = e.Delta(f, row.previous, row.current);
        EXPECT_TRUE(Float4Near(float4(row.expectedX, 0, 0, 0), out.m_DX.t, kMotionTolerance)) << row.name << ": " << Lanes(out.m_DX.t);
        EXPECT_TRUE(Float4Same(float4(0, 0, 0, 1), out.m_DX.q)) << row.name;
        // The stop's scale affects the distance but doesn't leak into the delta's own scale.
        EXPECT_TRUE(Float4Same(float4(1, 1, 1, 1), out.m_DX.s)) << row.name;
    }

    MuscleClipFixture f;
    MakeMotionClip(f);
    Evaluation e(f);
    // m_MotionX is the motion at the current time, 0.4, not the 0.2 step from the previous time.
    EXPECT_TRUE(Float4Near(float4(0.4f, 0, 0, 0), e.Delta(f, 0.2f, 0.4f).m_MotionX.t, kMotionTolerance));
}

TEST(RootMotion, OnlyTheTurnAboutTheVerticalSurvives)
{
    // Turned 30 degrees about y after a 40 degree tilt about x.
    const float4 tilt(std::sin(20.0f * 3.14159265f / 180.0f), 0, 0, std::cos(20.0f * 3.14159265f / 180.0f));
    // The product applies the tilt first. Its y and w are sin 15° and cos 15°, both multiplied by
    // cos 20°, so normalising those two lanes alone gives back TurnY(30).
    const float4 rotation = math::quatMul(TurnY(30), tilt);
    MuscleClipFixture f;
    MakeMotionClip(f, 0.0f, rotation);
    Evaluation e(f);
    EXPECT_TRUE(Float4Near(TurnY(30), e.Delta(f, 0.2f, 0.4f).m_MotionX.q, kMotionTolerance));

    // The offset turns every heading; beyond 180 degrees it acts as 180.
    struct Row
    {
        float offset;
        float4 expected;
    };
    // 30 + 30 = 60 and 30 - 30 = 0. An offset of 270 is held at 180, whose quaternion is (0, 1, 0,
    // 0), giving a heading of 210 degrees. The last is written as a product to keep the
    // quaternion's sign, since q and -q are the same turn but differ lane by lane.
    const Row rows[] = {{30.0f, TurnY(60)}, {-30.0f, TurnY(0)}, {270.0f, math::quatMul(float4(0, 1, 0, 0), TurnY(30))}};
    for (const Row& row : rows)
    {
        f.constant.m_OrientationOffsetY = row.offset;
        Evaluation offset(f);
        const MotionOutput& out = offset.Delta(f, 0.2f, 0.4f);
        EXPECT_TRUE(Float4Near(row.expected, out.m_MotionX.q, 1e-5f)) << row.offset << ": " << Lanes(out.m_MotionX.q);
        // The start transform was given the same rotation as the curves, so the offset must bring
        // it to the same heading.
        EXPECT_TRUE(Float4Near(row.expected, out.m_MotionStartX.q, 1e-5f)) << row.offset;
    }

    // A rotation without heading (y and w both 0) is the identity, never a NaN.
    MuscleClipFixture upsideDown;
    // Half a turn about x, which leaves y and w at 0, so normalising them would divide by zero.
    MakeMotionClip(upsideDown, 0.0f, float4(1, 0, 0, 0));
    Evaluation flipped(upsideDown);
    const MotionOutput& out = flipped.Delta(upsideDown, 0.2f, 0.4f);
    EXPECT_TRUE(Float4Same(float4(0, 0, 0, 1), out.m_MotionX.q)) << Lanes(out.m_MotionX.q);
    EXPECT_TRUE(Float4Near(float4(0.2f, 0, 0, 0), out.m_DX.t, kMotionTolerance)) << Lanes(out.m_DX.t);
}

TEST(RootMotion, HeightLevelAndBakedOrientation)
{
    for (bool keepY : {true, false})
    {
        MuscleClipFixture f;
        MakeMotionClip(f, 0.8f);
        // Replaces the 0.8 set by MakeMotionClip, so that the start's height and the motion's
        // height give different results and can't be confused.
        f.constant.m_MotionStartX.t = float4(0, 0.5f, 0, 0);
        f.constant.m_Level = 0.25f;
        f.constant.m_KeepOriginalPositionY = keepY;
        Evaluation e(f);
        const MotionOutput& out = e.Delta(f, 0.2f, 0.4f);
        // The level is subtracted when the original height is kept and added otherwise: 0.5 - 0.25
        // = 0.25 or 0.5 + 0.25 = 0.75. The motion's height below follows the same rule from 0.8,
        // giving 0.55 or 1.05.
        EXPECT_FLOAT_EQ(keepY ? 0.25f : 0.75f, out.m_MotionStartX.t.y());
        EXPECT_FLOAT_EQ(keepY ? 0.8f - 0.25f : 0.8f + 0.25f, out.m_MotionX.t.y());
    }

    // Baked orientation: no turn in the delta, and the step expressed in the start heading's frame
    // (a quarter turn left maps +x onto +z).
    MuscleClipFixture f;
    MakeMotionClip(f, 0.0f, TurnY(90));
    f.constant.m_LoopBlendOrientation = true;
    Evaluation e(f);
    const MotionOutput& out = e.Delta(f, 0.2f, 0.4f);
    EXPECT_TRUE(Float4Same(float4(0, 0, 0, 1), out.m_DX.q));
    // The start heading takes +x to -z, so undoing it takes the step of 0.2 along +x to 0.2 along
    // +z.
    EXPECT_TRUE(Float4Near(float4(0, 0, 0.2f, 0), out.m_DX.t, kMotionTolerance)) << Lanes(out.m_DX.t);
}

TEST(RootMotion, PreviousTimeReadsRootAndFeet)
{
    MuscleClipFixture f;
    MakeMotionClip(f);
    f.constant.m_CycleOffset = 0.2f;
    f.constant.m_IndexArray[kGoalSlot] = 1;                         // left foot x follows the root
    // Each goal takes seven slots, so skipping one transform reaches the right foot, and + 1 picks
    // its T.y. Curve 2 is the height constant, 0 by default.
    f.constant.m_IndexArray[kGoalSlot + kTransformSlotCount + 1] = 2; // right foot y: the constant height
    Evaluation e(f);
    ClipMuscleInput input;
    // The clip isn't set to loop, so 1.3 clamps to the stop and both cycle offsets have no effect;
    // the root and left foot therefore read 1 from curve 1.
    input.m_PreviousTime = 1.3f;
    input.m_CycleOffset = 0.3f;
    EvaluateClipMusclePrevTime(f.constant, input, e.output, *e.memory);
    EXPECT_TRUE(Float4Near(float4(1, 0, 0, 0), e.output.m_PrevRootX.t, 0.0f));
    EXPECT_TRUE(Float4Near(float4(1, 0, 0, 0), e.output.m_PrevLeftFootX.t, 0.0f));
    EXPECT_TRUE(Float4Near(float4(0, 0, 0, 0), e.output.m_PrevRightFootX.t, 0.0f));
    // Evaluating the previous time leaves the delta at the identity set by MotionOutputClear.
    EXPECT_TRUE(XformNear(xform(), e.output.m_DX, 0.0f));
}

TEST(RootMotion, HumanPoseFromValuesAndStartValues)
{
    MuscleClipFixture f;
    f.curves.Set(0, {}, 0, 0, 0.0f, 0.0f, {}, {});
    f.SetDeltas();
    kinetra::human::HumanPose pose;
    // The pose starts out dirty so that the checks can tell what is reset from what is kept.
    for (auto& goal : pose.m_GoalArray)
    {
        goal.m_X = xform(float4(3, 3, 3, 0), TurnY(40), float4(2, 2, 2, 2));
        goal.m_WeightT = 0.7f;
    }
    pose.m_DoFArray[5] = 4.0f;
    pose.m_LeftHandPose.m_DoFArray[3] = 4.0f;
    // The cast picks the overload that takes plain values, as a bare nullptr would fit either
    // pointer type. No slot is bound here, so no value needs to be read.
    GetHumanPose(f.constant, static_cast<const float*>(nullptr), pose);
    EXPECT_TRUE(XformNear(xform(), pose.m_RootX, 0.0f));
    for (const auto& goal : pose.m_GoalArray)
    {
        // An unbound goal gets its translation and rotation reset, while its scale of 2 and its
        // weight of 0.7 survive.
        EXPECT_TRUE(XformNear(xform(float4(0, 0, 0, 0), float4(0, 0, 0, 1), float4(2, 2, 2, 2)), goal.m_X, 0.0f));
        EXPECT_EQ(0.7f, goal.m_WeightT);
    }
    EXPECT_EQ(0.0f, pose.m_DoFArray[5]);
    EXPECT_EQ(0.0f, pose.m_LeftHandPose.m_DoFArray[3]);

    // Bound slots read the values (or the start values) at their curve indices.
    MuscleClipFixture bound;
    bound.curves.Set(0, {}, 0, 0, 0.0f, 0.0f, {}, {0, 0, 0, 0});
    // Gives deltas one entry per curve, four here, and must come before the writes to deltas[2]
    // and deltas[3].
    bound.SetDeltas();
    bound.deltas[2].m_Start = 0.5f;
    bound.deltas[3].m_Start = 2.0f;
    bound.constant.m_IndexArray[kRootSlot + 1] = 2;
    // Finger value 19 is the last of the hand's 20: finger 4, degree of freedom 3.
    bound.constant.m_IndexArray[kRightHandSlot + 19] = 3;
    // These differ from the clip's constants, which are all 0, so the results below can come only
    // from the array passed in.
    const float values[4] = {0, 0, 1.5f, -1.0f};
    GetHumanPose(bound.constant, values, pose);
    EXPECT_EQ(1.5f, pose.m_RootX.t.y());
    EXPECT_EQ(-1.0f, pose.m_RightHandPose.m_DoFArray[19]);
    // The overload for deltas reads m_Start instead. The pose is reused, so 0.5 and 2 must replace
    // the 1.5 and -1 left by the call above.
    GetHumanPose(bound.constant, bound.deltas.data(), pose);
    EXPECT_EQ(0.5f, pose.m_RootX.t.y());
    EXPECT_EQ(2.0f, pose.m_RightHandPose.m_DoFArray[19]);
}
