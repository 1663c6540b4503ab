// One humanoid clip turned into its pose in the motion frame and its root-motion record: motion
// curves against motion derived from the root, targets, mirroring, loop wraps and loop-pose
// blending, over a hand-assembled clip whose motion and root move along x at one unit per second.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Allocator/MemoryManager.h"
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
constexpr float kTolerance = 1e-5f;

float4 Turn(float degrees, float x, float y, float z)
{
    const float half = degrees * 3.14159265f / 360.0f;
    const float s = std::sin(half);
    return float4(x * s, y * s, z * s, std::cos(half));
}

void ExpectNear(const float4& expected, const float4& actual, const char* what)
{
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(expected.v[i], actual.v[i], kTolerance) << what << " lane " << i;
}

// Curves: 0 motion x and 1 root x (dense, 0 → 1 over the clip's second); constants: motion y, z,
// rotation; root y 1, z, rotation; left foot (0.2, −0.9), right foot (0.4, −0.8) relative to the root.
struct SampledClip
{
    MuscleClipFixture f;
    CountingAllocator allocator;
    ClipMemory* memory = nullptr;
    ClipOutput* values = nullptr;
    MotionOutput out;
    kinetra::human::HumanPose pose;

    explicit SampledClip(bool motionCurves, float4 rootRotation = float4(0, 0, 0, 1))
    {
        f.curves.Set(0, {}, 2, 2, 1.0f, 0.0f, {0.0f, 0.0f, 1.0f, 1.0f},
                     {0, 0, 0, 0, 0, 1, 1.0f, 0, rootRotation.x(), rootRotation.y(), rootRotation.z(), rootRotation.w(), 0.2f, -0.9f, 0.4f,
                      -0.8f});
        for (uint32_t i = 0; i < kTransformSlotCount; ++i)
        {
            f.constant.m_IndexArray[kMotionSlot + i] = motionCurves ? (i == 0 ? 0 : int32_t(1 + i)) : -1;
            f.constant.m_IndexArray[kRootSlot + i] = i == 0 ? 1 : int32_t(7 + i);
        }
        f.constant.m_IndexArray[kGoalSlot] = 14;
        f.constant.m_IndexArray[kGoalSlot + 1] = 15;
        f.constant.m_IndexArray[kGoalSlot + kTransformSlotCount] = 16;
        f.constant.m_IndexArray[kGoalSlot + kTransformSlotCount + 1] = 17;
        f.constant.m_MotionStartX = xform();
        f.constant.m_MotionStopX = xform(float4(1, 0, 0, 0), float4(0, 0, 0, 1), float4(1, 1, 1, 1));
        f.constant.m_StartX = xform(float4(0, 1, 0, 0), rootRotation, float4(1, 1, 1, 1));
        f.constant.m_KeepOriginalPositionY = false;
        f.SetDeltas();
        memory = CreateClipMemory(&f.curves.clip, int32_t(f.curves.CurveCount()), allocator);
        values = CreateClipOutput(int32_t(f.curves.CurveCount()), allocator);
    }
    ~SampledClip()
    {
        DestroyClipOutput(values, allocator);
        DestroyClipMemory(memory, allocator);
        EXPECT_EQ(allocator.LiveCount(), 0u);
    }

    // Samples the clip at the input's time, fills the previous-time fields (then previousRoot over
    // them when given) and evaluates.
    MotionOutput& Evaluate(const ClipMuscleInput& input, const xform* previousRoot = nullptr)
    {
        float normalized;
        ClipInput at;
        at.m_Time = ComputeClipTime(f.constant, input, input.m_Time, normalized);
        EvaluateClip(&f.curves.clip, &at, memory, values);
        MotionOutputClear(&out);
        EvaluateClipMusclePrevTime(f.constant, input, out, *memory);
        if (previousRoot)
            out.m_PrevRootX = *previousRoot;
        const size_t requests = allocator.RequestCount();
        const uint64_t heap = GetThreadHeapAllocationCount();
        EvaluateClipMuscle(f.constant, input, values->m_Values, out, pose, *memory);
        EXPECT_EQ(heap, GetThreadHeapAllocationCount()) << "evaluation allocated";
        EXPECT_EQ(requests, allocator.RequestCount()) << "evaluation allocated";
        return out;
    }
};

ClipMuscleInput Input(float previous, float time, float targetTime = 1.0f, int32_t targetIndex = 0)
{
    ClipMuscleInput input;
    input.m_PreviousTime = previous;
    input.m_Time = time;
    input.m_TargetTime = targetTime;
    input.m_TargetIndex = targetIndex;
    return input;
}
} // namespace

// With motion curves the motion is read, the delta is the step between the two motions, the pose
// root sits in the motion frame, and none of the root-motion options, the level or the offset apply.
TEST(MuscleClipEvaluation, MotionCurvesIgnoreTheRootMotionOptions)
{
    SampledClip plain(true);
    const MotionOutput& a = plain.Evaluate(Input(0.25f, 0.5f));
    ExpectNear(float4(0.5f, 0, 0, 0), a.m_MotionX.t, "motion");
    ExpectNear(float4(0.25f, 0, 0, 0), a.m_DX.t, "delta");
    ExpectNear(float4(0, 0, 0, 1), a.m_DX.q, "delta rotation");
    ExpectNear(float4(0, 1, 0, 0), plain.pose.m_RootX.t, "pose root");
    ExpectNear(float4(1, 1, 1, 1), plain.pose.m_RootX.s, "pose root scale");
    // The foot goal in the same frame: root · foot.
    ExpectNear(float4(0.2f, 0.1f, 0, 0), plain.pose.m_GoalArray[0].m_X.t, "left foot");

    SampledClip options(true);
    ClipMuscleConstant& c = options.f.constant;
    c.m_KeepOriginalPositionY = c.m_KeepOriginalPositionXZ = c.m_KeepOriginalOrientation = true;
    c.m_HeightFromFeet = c.m_LoopBlendOrientation = c.m_LoopBlendPositionY = c.m_LoopBlendPositionXZ = true;
    c.m_Level = 3.0f;
    c.m_OrientationOffsetY = 90.0f;
    const MotionOutput& b = options.Evaluate(Input(0.25f, 0.5f));
    for (const auto field : {&MotionOutput::m_MotionX, &MotionOutput::m_DX, &MotionOutput::m_PrevLeftFootX, &MotionOutput::m_TargetX})
    {
        ExpectNear((a.*field).t, (b.*field).t, "translation with options");
        ExpectNear((a.*field).q, (b.*field).q, "rotation with options");
    }
    ExpectNear(plain.pose.m_RootX.t, options.pose.m_RootX.t, "pose root with options");
}

// Targets: at target time 1 the stop motion and the root at the stop come from the constant (the
// stop motion is set apart from the curves to show it); a goal target reads the goal at the target
// time, the input's mirror swaps the feet and mirrors the result, both mirrors cancel.
TEST(MuscleClipEvaluation, Targets)
{
    struct Row
    {
        const char* name;
        float targetTime;
        int32_t targetIndex;
        bool inputMirror, clipMirror;
        float4 t, q;
    };
    const Row rows[] = {
        {"stop motion", 1.0f, 0, false, false, float4(6.5f, 0, 0, 0), float4(0, 0, 0, 1)},
        {"root at the stop", 1.0f, 1, false, false, float4(0.5f, 1, 0, 0), float4(0, 0, 0, 1)},
        {"left foot", 0.5f, 2, false, false, float4(0.2f, 0.1f, 0, 0), float4(0, 0, 0, 1)},
        {"right foot mirrored reads the left", 0.5f, 3, true, false, float4(-0.2f, 0.1f, 0, 0), float4(0, 0, 1, 0)},
        {"both mirrors", 0.5f, 3, true, true, float4(0.4f, 0.2f, 0, 0), float4(0, 0, 0, 1)},
    };
    for (const Row& row : rows)
    {
        SampledClip clip(true);
        clip.f.constant.m_MotionStopX.t = float4(7, 0, 0, 0);
        clip.f.constant.m_DeltaPose.m_RootX.t = float4(-1, 0, 0, 0); // the root ends one unit further
        clip.f.constant.m_Mirror = row.clipMirror;
        ClipMuscleInput input = Input(0.25f, 0.5f, row.targetTime, row.targetIndex);
        input.m_Mirror = row.inputMirror;
        const MotionOutput& out = clip.Evaluate(input);
        ExpectNear(row.t, out.m_TargetX.t, row.name);
        ExpectNear(row.q, out.m_TargetX.q, row.name);
        // The motion itself is never mirrored.
        ExpectNear(float4(0.5f, 0, 0, 0), out.m_MotionX.t, row.name);
        if (row.inputMirror != row.clipMirror)
        {
            EXPECT_NEAR(-0.25f, out.m_DX.t.x(), kTolerance) << row.name;
        }
    }
}

TEST(MuscleClipEvaluation, LoopWraps)
{
    struct Row
    {
        float previous, time, dx;
    };
    for (const Row row : {Row{0.9f, 1.1f, 0.2f}, Row{1.1f, 0.9f, -0.2f}, Row{0.5f, 1.5f, 0.0f}, Row{0.3f, 0.4f, 0.1f}})
    {
        SampledClip clip(true);
        clip.f.constant.m_LoopTime = true;
        const MotionOutput& out = clip.Evaluate(Input(row.previous, row.time));
        ExpectNear(float4(row.dx, 0, 0, 0), out.m_DX.t, "delta");
        ExpectNear(float4(0, 0, 0, 1), out.m_DX.q, "delta rotation");
    }
}

// Without motion curves the motion comes from the root: only its turn about the vertical axis, the
// height from the feet, the start height kept or removed, the level added.
TEST(MuscleClipEvaluation, MotionFromTheRoot)
{
    const float4 tilted = math::quatNormalize(math::quatMul(Turn(60, 0, 1, 0), Turn(30, 1, 0, 0)));
    {
        SampledClip clip(false, tilted);
        const MotionOutput& out = clip.Evaluate(Input(0.25f, 0.5f));
        ExpectNear(math::quatNormalize(float4(0, tilted.y(), 0, tilted.w())), out.m_MotionX.q, "heading only");
        ExpectNear(float4(0.5f, 1, 0, 0), out.m_MotionX.t, "root position");
        ExpectNear(float4(1, 1, 1, 1), out.m_MotionX.s, "root scale");
        EXPECT_NEAR(0.0f, out.m_DX.q.x(), kTolerance);
        EXPECT_NEAR(0.0f, out.m_DX.q.z(), kTolerance);
    }
    struct Row
    {
        const char* name;
        bool heightFromFeet, keepY, loopBlendY;
        float height;
    };
    const Row rows[] = {
        {"lowest of root and feet plus level", true, false, false, 0.15f},
        {"start height removed", false, true, false, 0.25f},
        {"start height kept and removed: the level at every time", false, true, true, 0.05f},
    };
    for (const Row& row : rows)
    {
        SampledClip clip(false);
        ClipMuscleConstant& c = clip.f.constant;
        c.m_StartX.t = float4(0, 0.8f, 0, 0);
        c.m_Level = 0.05f;
        c.m_HeightFromFeet = row.heightFromFeet;
        c.m_KeepOriginalPositionY = row.keepY;
        c.m_LoopBlendPositionY = row.loopBlendY;
        // A previous root lower than the current one gives a vertical step unless Y is loop-blended.
        const xform previousRoot(float4(0.25f, 0.5f, 0, 0), float4(0, 0, 0, 1), float4(1, 1, 1, 1));
        for (const float time : {0.5f, 0.75f})
        {
            const MotionOutput& out = clip.Evaluate(Input(0.25f, time), &previousRoot);
            EXPECT_NEAR(row.height, out.m_MotionX.t.y(), kTolerance) << row.name << " at " << time;
            if (row.loopBlendY)
            {
                EXPECT_EQ(0.0f, out.m_DX.t.y()) << row.name;
            }
        }
    }
}

// The turn of the delta, and none when the orientation is loop-blended.
TEST(MuscleClipEvaluation, LoopBlendOrientationRemovesTheTurn)
{
    for (const bool blend : {false, true})
    {
        SampledClip clip(false, Turn(30, 0, 1, 0));
        clip.f.constant.m_StartX.q = float4(0, 0, 0, 1);
        clip.f.constant.m_LoopBlendOrientation = blend;
        const xform previousRoot(float4(0.25f, 1, 0, 0), float4(0, 0, 0, 1), float4(1, 1, 1, 1));
        const MotionOutput& out = clip.Evaluate(Input(0.25f, 0.5f), &previousRoot);
        ExpectNear(blend ? float4(0, 0, 0, 1) : Turn(30, 0, 1, 0), out.m_DX.q, blend ? "blended" : "turning");
        EXPECT_NEAR(0.25f, out.m_DX.t.x(), kTolerance);
    }
}

// Loop-pose blending needs both loop flags: it adds the start-to-stop difference weighted by the
// normalised time and, for a target in a later cycle, carries the target motion forward by whole
// cycles (stop motion one unit past the start per cycle).
TEST(MuscleClipEvaluation, LoopPoseBlending)
{
    struct Row
    {
        const char* name;
        bool loopTime, loopBlend;
        float time, targetTime;
        float muscle;       // the difference's weight
        float targetMotion; // x of the target motion
    };
    const Row rows[] = {
        {"loop blend without loop time", false, true, 0.5f, 1.0f, 0.0f, 1.0f},
        {"loop time without loop blend", true, false, 0.5f, 1.0f, 0.0f, 1.0f},
        {"both", true, true, 0.5f, 1.0f, 0.5f, 1.0f},
        {"time -1.3: one cycle to the target", true, true, -1.3f, 1.0f, -0.3f, 2.0f},
        {"no loop blend: never carried", true, false, -1.3f, 1.0f, 0.0f, 1.0f},
        {"target 2.5 from 0.4: two cycles", true, true, 0.4f, 2.5f, 0.4f, 2.5f},
        {"target 2.5 without loop blend", true, false, 0.4f, 2.5f, 0.0f, 0.5f},
    };
    for (const Row& row : rows)
    {
        SampledClip clip(true);
        ClipMuscleConstant& c = clip.f.constant;
        c.m_LoopTime = row.loopTime;
        c.m_LoopBlend = row.loopBlend;
        c.m_DeltaPose.m_DoFArray[0] = 1.0f;
        const MotionOutput& out = clip.Evaluate(Input(row.time, row.time, row.targetTime, 0));
        EXPECT_NEAR(row.muscle, clip.pose.m_DoFArray[0], kTolerance) << row.name;
        // The target is relative to the current motion.
        EXPECT_NEAR(row.targetMotion - out.m_MotionX.t.x(), out.m_TargetX.t.x(), kTolerance) << row.name;
    }
}
