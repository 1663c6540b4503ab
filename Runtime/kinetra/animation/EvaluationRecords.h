#pragma once
// The per-animator records of one evaluation. Memories (avatar and controller) carry state from
// frame to frame and live in one blob form, so they link with offset pointers; inputs, workspaces
// and outputs are rebuilt or overwritten each frame and hold plain pointers. Everything is sized once
// for the worst case of the controller and avatar, so evaluation never allocates.
//
// Every create function takes its records from the allocator given and, when the allocator refuses,
// gives back what it took and returns null. Destroy functions accept null.
#include <cstdint>

#include "Runtime/kinetra/math/Xform.h"
#include "Runtime/kinetra/memory/OffsetPtr.h"

namespace kinetra
{
struct ValueArrayConstant;
struct ValueArray;
struct ValueArrayMask;
namespace memory { class Allocator; }
namespace skeleton { struct Skeleton; struct SkeletonPose; }
namespace human { struct Human; struct HumanPose; }
namespace statemachine
{
struct StateMachineMemory;
struct StateMachineWorkspace;
struct StateMachineOutput;
struct GotoStateRequest;
} // namespace statemachine

namespace animation
{
struct AnimationSet;
struct AvatarConstant;
struct ClipMemory;
struct ClipOutput;
struct ControllerConstant;
struct MotionOutput;

struct AnimationSetMemory
{
    uint32_t m_ClipMemoryCount = 0;
    ClipMemory** m_ClipMemories = nullptr; // null entries for clips without a muscle constant
    ClipOutput* m_SharedClipOutput = nullptr; // every clip is sampled into it in turn
};

struct AvatarInput
{
    statemachine::GotoStateRequest* m_GotoStateRequests = nullptr; // one per controller layer, owned
    float m_DeltaTime = 0.0f;
    int32_t m_TargetIndex = -1;
    float m_TargetTime = 1.0f;
    float m_FeetPivotWeight = 1.0f;
    bool m_StabilizeFeet = false;
    bool m_AllLayersMoveBody = false;
};

struct ControllerMemory;

struct alignas(16) AvatarMemory
{
    OffsetPtr<ControllerMemory> m_ControllerMemory;
    math::xform m_AvatarX;
    math::xform m_LeftFootX;
    math::xform m_RightFootX;
    math::float4 m_Pivot;
    float m_PivotWeight = 0.5f;
    bool m_FirstEval = true;
    bool m_SkeletonPoseOutputReady = false;

    static const char* GetTypeString() { return "AvatarMemory"; }
    static constexpr bool kMightContainPPtr = false;
    // Blob layout only (MemorySnapshot.cpp).
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ControllerWorkspace;

struct alignas(16) AvatarWorkspace
{
    skeleton::SkeletonPose* m_HumanLocalPose = nullptr;
    skeleton::SkeletonPose* m_HumanGlobalPose = nullptr;
    skeleton::SkeletonPose* m_HumanScratchPose = nullptr;
    skeleton::SkeletonPose* m_RootMotionLocalPose = nullptr;
    skeleton::SkeletonPose* m_RootMotionGlobalPose = nullptr;
    human::HumanPose* m_ScratchHumanPose = nullptr;
    ControllerWorkspace* m_ControllerWorkspace = nullptr; // not owned
    math::xform m_FrameAvatarX;
    float m_LeftFootSpeedT = 0.0f;
    float m_LeftFootSpeedQ = 0.0f;
    float m_RightFootSpeedT = 0.0f;
    float m_RightFootSpeedQ = 0.0f;
    bool m_IKOnFeet = false;
};

struct AvatarOutput
{
    ValueArray* m_OutputValues = nullptr; // set by the animator, owned
    skeleton::SkeletonPose* m_OutputSkeletonPose = nullptr;
    MotionOutput* m_OutputMotion = nullptr;
    human::HumanPose* m_BodyHumanPose = nullptr;
    human::HumanPose* m_FullHumanPose = nullptr;
};

// One blended result (false: kept in the memory blob, offset pointers) or a row of per-clip results
// (true: plain pointers, one entry per slot).
template<bool kRow> struct BlendingState;

template<>
struct BlendingState<false>
{
    OffsetPtr<ValueArray> m_DynamicValuesBlending;
    OffsetPtr<ValueArrayMask> m_DynamicValuesBlendingMask;
    OffsetPtr<MotionOutput> m_MotionBlending;
    OffsetPtr<human::HumanPose> m_HumanPoseBlending;
    float m_BlendFactor = 0.0f;

    static const char* GetTypeString() { return "BlendingState"; }
    static constexpr bool kMightContainPPtr = false;
    // Blob layout only (MemorySnapshot.cpp).
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

template<>
struct BlendingState<true>
{
    ValueArray** m_DynamicValuesBlending = nullptr;
    MotionOutput** m_MotionBlending = nullptr;
    human::HumanPose** m_HumanPoseBlending = nullptr;
    float* m_BlendFactor = nullptr;
    uint32_t m_BlendingCount = 0;
};

struct ControllerMemory
{
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<statemachine::StateMachineMemory> > m_StateMachineMemory;
    uint32_t m_LayerCount = 0;
    OffsetPtr<BlendingState<false> > m_InteruptedTransitionsBlendingStateArray;
    OffsetPtr<float> m_LayerWeights;
    OffsetPtr<ValueArray> m_Values;

    static const char* GetTypeString() { return "ControllerMemory"; }
    static constexpr bool kMightContainPPtr = false;
    // Blob layout only (MemorySnapshot.cpp).
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// One clip evaluated this frame.
struct BlendingClip
{
    int32_t m_ControllerClipIndex = -1;
    int32_t m_LayerIndex = -1;
    float m_Weight = 0.0f;
    float m_ClipTime = 0.0f;     // with the clip's own cycle offset only
    float m_LeafClipTime = 0.0f; // the time evaluated, the leaf's cycle offset added
    bool m_Reverse = false;
};

struct ControllerWorkspace
{
    statemachine::StateMachineWorkspace** m_StateMachineWorkspaces = nullptr;
    statemachine::StateMachineOutput** m_StateMachineOutputs = nullptr;
    uint32_t m_StateMachineCount = 0;
    float* m_MotionSetTimingWeights = nullptr; // the largest motion-set count of the machines
    BlendingState<true>* m_ClipBlending = nullptr;
    BlendingState<false> m_LayerBlending;
    uint32_t m_BlendingClipCount = 0;
    BlendingClip* m_BlendingClips = nullptr; // blend-state capacity × layer count
    ValueArray* m_ClipStartValues = nullptr;
    ValueArray* m_ClipStopValues = nullptr;
    ValueArrayMask* m_ClipReadMask = nullptr;
    ValueArrayMask* m_LayerReadMask = nullptr;
    ValueArrayMask* m_UnwrittenMask = nullptr;
    bool* m_ConsumedTriggers = nullptr; // per bool or trigger parameter
    bool m_IKStepPending = false;
    bool m_WriteStepPending = false;
};

// Per clip with a muscle constant, a clip memory for its bound curves (useBoundCounts) or all of
// them, and one clip output for the largest of those counts.
AnimationSetMemory* CreateAnimationSetMemory(const AnimationSet* set, bool useBoundCounts, memory::Allocator& allocator);
void DestroyAnimationSetMemory(AnimationSetMemory* memory, memory::Allocator& allocator);

// The given records (any may be null) with the index arrays they imply: a human maps its skeleton
// onto the avatar's both ways; otherwise a root-motion bone maps the root-motion chain onto it.
AvatarConstant* CreateAvatarConstant(skeleton::Skeleton* avatarSkeleton, skeleton::SkeletonPose* avatarSkeletonPose,
                                     skeleton::SkeletonPose* defaultPose, human::Human* human, skeleton::Skeleton* rootMotionSkeleton,
                                     int32_t rootMotionBoneIndex, const math::xform& rootMotionBoneX, memory::Allocator& allocator);
// The index arrays it built and the record; the linked records are not owned.
void DestroyAvatarConstant(AvatarConstant* avatar, memory::Allocator& allocator);

AvatarInput* CreateAvatarInput(const AvatarConstant* avatar, memory::Allocator& allocator);
void DestroyAvatarInput(AvatarInput* input, memory::Allocator& allocator);
AvatarMemory* CreateAvatarMemory(const AvatarConstant* avatar, memory::Allocator& allocator);
// The record only: the controller memory has its own destroy.
void DestroyAvatarMemory(AvatarMemory* memory, memory::Allocator& allocator);
AvatarWorkspace* CreateAvatarWorkspace(const AvatarConstant* avatar, memory::Allocator& allocator);
void DestroyAvatarWorkspace(AvatarWorkspace* workspace, memory::Allocator& allocator);
// The output skeleton pose exists only where nothing else holds the pose: without a transform
// hierarchy, or for a human. m_OutputValues is left for the animator.
AvatarOutput* CreateAvatarOutput(const AvatarConstant* avatar, bool hasTransformHierarchy, memory::Allocator& allocator);
void DestroyAvatarOutput(AvatarOutput* output, memory::Allocator& allocator);

// Layer weights and parameter values at the controller's defaults, a blending state per layer and a
// memory per state machine.
ControllerMemory* CreateControllerMemory(const ControllerConstant* controller, const AvatarConstant* avatar, const AnimationSet* set,
                                         const ValueArrayConstant* values, memory::Allocator& allocator);
void DestroyControllerMemory(ControllerMemory* memory, memory::Allocator& allocator);

// slotCount zeroed slots; the motion row when motion or human, the human-pose row when human.
BlendingState<true>* CreateBlendingState(uint32_t slotCount, bool motion, bool human, memory::Allocator& allocator);
// Also the values, motion outputs and human poses the slots point to.
void DestroyBlendingState(BlendingState<true>* state, memory::Allocator& allocator);

ControllerWorkspace* CreateControllerWorkspace(const ControllerConstant* controller, const AvatarConstant* avatar, const AnimationSet* set,
                                               const ValueArrayConstant* values, memory::Allocator& allocator);
void DestroyControllerWorkspace(ControllerWorkspace* workspace, memory::Allocator& allocator);
} // namespace animation
} // namespace kinetra
