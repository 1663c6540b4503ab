#pragma once
// The muscle clip: an animation clip compiled for the animator. It maps the 134 muscle-clip slots
// (motion, root, goals, body muscles, finger muscles) to curves of its Clip and carries the clip's
// start poses, time range and loop and root-motion settings. One relocatable record tree in its
// asset's arena: links are offset pointers, never heap pointers.
#include <cstdint>

#include "Runtime/kinetra/human/HumanPose.h"
#include "Runtime/kinetra/memory/OffsetPtr.h"

namespace kinetra
{
namespace animation
{
struct Clip;

constexpr uint32_t kClipMuscleSlotCount = 134;
// The slots: motion and root transforms (translation x, y, z, rotation x, y, z, w), the four goals
// the same way, the body muscles, then the left and the right hand's finger degrees of freedom.
constexpr uint32_t kMotionSlot = 0;
constexpr uint32_t kRootSlot = 7;
constexpr uint32_t kGoalSlot = 14;
constexpr uint32_t kTransformSlotCount = 7;
constexpr uint32_t kMuscleSlot = 42;
constexpr uint32_t kLeftHandSlot = 94;
constexpr uint32_t kRightHandSlot = 114;
constexpr uint32_t kClipMuscleNameSize = 128;

// A curve's values at the clip's start and stop.
struct ValueDelta
{
    float m_Start = 0.0f;
    float m_Stop = 0.0f;

    static const char* GetTypeString() { return "ValueDelta"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ClipMuscleConstant
{
    ClipMuscleConstant();

    human::HumanPose m_DeltaPose;
    math::xform m_StartX;
    math::xform m_LeftFootStartX;
    math::xform m_RightFootStartX;
    math::xform m_MotionStartX;
    math::xform m_MotionStopX;
    math::float4 m_AverageSpeed;
    OffsetPtr<Clip> m_Clip;
    float m_StartTime = 0.0f;
    float m_StopTime = 1.0f;
    float m_OrientationOffsetY = 0.0f;
    float m_Level = 0.0f;
    float m_CycleOffset = 0.0f;
    float m_AverageAngularSpeed = 0.0f;
    int32_t m_IndexArray[kClipMuscleSlotCount]; // clip curve per slot, -1 for none
    uint32_t m_ValueArrayDeltaCount = 0;
    OffsetPtr<ValueDelta> m_ValueArrayDelta;
    bool m_Mirror = false;
    bool m_LoopTime = false;
    bool m_LoopBlend = false;
    bool m_LoopBlendOrientation = false;
    bool m_LoopBlendPositionY = false;
    bool m_LoopBlendPositionXZ = false;
    bool m_KeepOriginalOrientation = false;
    bool m_KeepOriginalPositionY = true;
    bool m_KeepOriginalPositionXZ = false;
    bool m_HeightFromFeet = false;

    static const char* GetTypeString() { return "ClipMuscleConstant"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The slots' names (empty until the tables are built) and their name hashes sorted by hash.
struct MuscleIndexId
{
    int32_t index;
    uint32_t id;
};
extern char s_ClipMuscleNameArray[kClipMuscleSlotCount][kClipMuscleNameSize];
extern MuscleIndexId ClipMuscleIndexIdArray[kClipMuscleSlotCount];
// Builds both tables; running it again builds the same.
void InitializeMuscleClipTables();
bool MuscleIndexIdSortFunction(MuscleIndexId a, MuscleIndexId b);

// The clip-local time of a state's normalised time: looped (the fraction keeps the sign) or clamped to
// [0, 1], then reversed, mapped onto start..stop. The normalised value and the whole cycles of t plus
// the cycle offset are stored.
float ComputeClipTime(float normalizedTime, float startTime, float stopTime, float cycleOffset, bool loop, bool reverse,
                      float& normalizedTimeOut, float& cycleCountOut);
// Any of the seven motion slots bound.
bool HasMotionCurves(const ClipMuscleConstant& constant);
// Streamed, dense and constant curves together.
uint32_t GetClipCurveCount(const ClipMuscleConstant& constant);
// The constant is safe to evaluate: its Clip passes CheckClip, every slot is −1 or a curve of the
// clip with a start and stop value. False with the reason (a static text) otherwise.
bool CheckClipMuscleConstant(const ClipMuscleConstant& constant, const char** reason);
} // namespace animation
} // namespace kinetra
