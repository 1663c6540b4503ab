#pragma once
// What a state needs of a muscle clip beside its sampled curves: the motion, root and goal transforms
// read from single curves, the clip's human pose from sampled values or from its start values, the
// root and feet at the previous time, and the root-motion delta between two evaluations with the
// clip's loop wrap and root-motion options.
#include <cstdint>

#include "Runtime/kinetra/math/Xform.h"

namespace kinetra
{
namespace human { struct HumanPose; }

namespace animation
{
struct ClipMuscleConstant;
struct ClipMemory;
struct MotionOutput;
struct ValueDelta;

struct ClipMuscleInput
{
    float m_Time = 0.0f;         // state-normalised time now
    float m_PreviousTime = 0.0f; // and at the previous evaluation
    int32_t m_TargetIndex = 0;
    float m_TargetTime = 1.0f;
    bool m_Reverse = false;
    bool m_Mirror = false;
    float m_CycleOffset = 0.0f;
};

// The clip-local time of a state-normalised time for this use of the clip, with its normalised value.
float ComputeClipTime(const ClipMuscleConstant& constant, const ClipMuscleInput& input, float normalizedTime, float& normalizedTimeOut);

math::xform EvaluateMotion(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime);
math::xform EvaluateRoot(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime);
// goal 0 left foot, 1 right foot, 2 left hand, 3 right hand.
math::xform EvaluateGoal(const ClipMuscleConstant& constant, ClipMemory& memory, float clipTime, int32_t goal);

// Root, goal transforms, muscle and finger values; look-at, grab transforms, goal weights and hand
// overrides keep theirs.
void GetHumanPose(const ClipMuscleConstant& constant, const float* values, human::HumanPose& pose);
void GetHumanPose(const ClipMuscleConstant& constant, const ValueDelta* deltas, human::HumanPose& pose);

// m_PrevRootX, m_PrevLeftFootX and m_PrevRightFootX at the previous time.
void EvaluateClipMusclePrevTime(const ClipMuscleConstant& constant, const ClipMuscleInput& input, MotionOutput& output, ClipMemory& memory);
// m_DX, m_MotionX, m_MotionStartX and m_MotionStopX; nothing but the identity without a "MotionT.x" curve.
void EvaluateClipRootMotionDeltaX(const ClipMuscleConstant& constant, const ClipMuscleInput& input, MotionOutput& output, ClipMemory& memory);
// The clip, already sampled into values, as a human pose in its motion frame and a root-motion record:
// loop, loop-pose blending, mirroring and cycle offset applied; for clips without motion curves the
// motion comes from the root under the clip's root-motion options. The previous-time fields of output
// must hold EvaluateClipMusclePrevTime's result for the same input; the previous feet are replaced by
// their motion-frame form. Never allocates.
void EvaluateClipMuscle(const ClipMuscleConstant& constant, const ClipMuscleInput& input, const float* values, MotionOutput& output,
                        human::HumanPose& pose, ClipMemory& memory);
} // namespace animation
} // namespace kinetra
