#pragma once
// State machines of an animator controller: states that each play one blend tree per motion set,
// and transitions that cross-fade from the current state to a next one. Constants are read-only and
// shared by every animator of the controller; the memory persists per instance from frame to frame;
// workspace and output are sized once so that a frame allocates nothing. Constants read from an
// asset pass ValidateStateMachineConstant first, so the evaluation trusts every index they hold.
#include <cstdint>

#include "Runtime/kinetra/memory/OffsetPtr.h"

namespace kinetra
{
struct ValueArrayConstant;
struct ValueArray;
struct ValidationError;
namespace memory { class Allocator; }
namespace animation
{
struct AnimationSet;
struct BlendTreeConstant;
struct BlendTreeInput;
struct BlendTreeOutput;
struct BlendTreeWorkspace;
} // namespace animation

namespace statemachine
{
enum ConditionMode : uint32_t
{
    kConditionModeIf = 1,
    kConditionModeIfNot = 2,
    kConditionModeGreater = 3,
    kConditionModeLess = 4,
    kConditionModeExitTime = 5,
    kConditionModeEquals = 6,
    kConditionModeNotEqual = 7,
};

// Transition identifiers in the memory: below the any-state base a transition of the current state,
// from the base up an any-state transition, and the go-to value for a transition a request started.
constexpr uint32_t kAnyStateTransitionBase = 20000;
constexpr uint32_t kGotoStateTransitionId = 30000;
constexpr uint32_t kMaxStateTransitionCount = kAnyStateTransitionBase;
constexpr uint32_t kMaxAnyStateTransitionCount = kGotoStateTransitionId - kAnyStateTransitionBase;
// A machine's motion sets are its layer and the layers synchronised to it. The records an animator
// makes for a machine (a blend-tree workspace and two leaf lists per motion set) grow with the
// count; no controller synchronises anywhere near this many layers to one machine.
constexpr uint32_t kMaxMotionSetCount = 256;

struct ConditionConstant
{
    uint32_t m_ConditionMode = kConditionModeIf;
    uint32_t m_EventID = 0;
    float m_EventThreshold = 0.0f;
    float m_ExitTime = 0.0f;

    static const char* GetTypeString() { return "ConditionConstant"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct TransitionConstant
{
    uint32_t m_ConditionConstantCount = 0;
    OffsetPtr<OffsetPtr<ConditionConstant> > m_ConditionConstantArray;
    uint32_t m_DestinationState = 0;
    uint32_t m_ID = 0;
    uint32_t m_UserID = 0;
    float m_TransitionDuration = 0.0f;
    float m_TransitionOffset = 0.0f;
    bool m_Atomic = true;
    bool m_CanTransitionToSelf = false;

    static const char* GetTypeString() { return "TransitionConstant"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The clip identifiers of one tree's leaves in the order the tree lists them, and the tree's first
// clip in the animation set.
struct LeafInfoConstant
{
    uint32_t m_IDCount = 0;
    OffsetPtr<uint32_t> m_IDArray;
    uint32_t m_IndexOffset = 0;

    static const char* GetTypeString() { return "LeafInfoConstant"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct StateConstant
{
    uint32_t m_TransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant> > m_TransitionConstantArray;
    uint32_t m_BlendTreeConstantIndexCount = 0;
    OffsetPtr<int32_t> m_BlendTreeConstantIndexArray; // per motion set, −1 for none
    uint32_t m_LeafInfoCount = 0;
    OffsetPtr<LeafInfoConstant> m_LeafInfoArray;
    uint32_t m_BlendTreeCount = 0;
    OffsetPtr<OffsetPtr<animation::BlendTreeConstant> > m_BlendTreeConstantArray; // a null entry is no tree
    uint32_t m_NameID = 0;
    uint32_t m_PathID = 0;
    uint32_t m_TagID = 0;
    float m_Speed = 1.0f;
    float m_CycleOffset = 0.0f;
    bool m_IKOnFeet = true;
    bool m_Loop = false;
    bool m_Mirror = false;

    // Older data named the path field "m_ID".
    static void InitializeClass();

    static const char* GetTypeString() { return "StateConstant"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct StateMachineConstant
{
    uint32_t m_StateConstantCount = 0;
    OffsetPtr<OffsetPtr<StateConstant> > m_StateConstantArray;
    uint32_t m_AnyStateTransitionConstantCount = 0;
    OffsetPtr<OffsetPtr<TransitionConstant> > m_AnyStateTransitionConstantArray;
    uint32_t m_DefaultState = 0;
    uint32_t m_MotionSetCount = 0;

    static const char* GetTypeString() { return "StateMachineConstant"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Persists between frames; the motion-set count is the automatic weights' count.
struct StateMachineMemory
{
    uint32_t m_MotionSetCount = 0;
    OffsetPtr<float> m_MotionSetAutoWeightArray;
    uint32_t m_CurrentStateIndex = 0;
    uint32_t m_NextStateIndex = 0;
    uint32_t m_TransitionId = 0;
    float m_CurrentStatePreviousTime = 0.0f;
    float m_NextStatePreviousTime = 0.0f;
    float m_CurrentStateDuration = 0.0f;
    float m_NextStateDuration = 0.0f;
    float m_ExitStateDuration = 0.0f;
    float m_TransitionTime = 0.0f;
    float m_TransitionDuration = 0.0f;
    float m_TransitionOffset = 0.0f;
    bool m_InInterruptedTransition = false;
    bool m_InTransition = false;
    bool m_ActiveGotoState = false;

    static const char* GetTypeString() { return "StateMachineMemory"; }
    static constexpr bool kMightContainPPtr = false;
    // Blob layout only (MemorySnapshot.cpp).
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// A state id of 0 marks the start of a transition, which the destination state applies.
struct GotoStateRequest
{
    uint32_t m_StateID = 0;
    float m_NormalizedTime = 0.0f;
    float m_TransitionDuration = 0.0f;
    float m_TransitionTime = 0.0f;
    float m_TimeOffset = 0.0f; // seconds
};

struct StateMachineInput
{
    float m_DeltaTime = 0.0f;
    const ValueArray* m_Values = nullptr;
    const float* m_MotionSetTimingWeights = nullptr; // one per motion set
    GotoStateRequest* m_GotoStateRequest = nullptr;
};

struct MotionSetLeafList
{
    uint32_t m_Count = 0;
    uint32_t* m_ClipIndexArray = nullptr;
    float* m_WeightArray = nullptr;
    bool* m_ReverseArray = nullptr;
    bool* m_MirrorArray = nullptr;
    float* m_CycleOffsetArray = nullptr;
};

struct StateResult
{
    MotionSetLeafList* m_LeafLists = nullptr; // one per motion set
    float m_NormalizedTime = 0.0f;
    float m_PreviousNormalizedTime = 0.0f;
    bool m_IKOnFeet = false;
};

struct StateMachineOutput
{
    float m_TransitionBlend = 0.0f;
    StateResult m_CurrentState;
    StateResult m_NextState;
    uint32_t m_MotionSetCount = 0;
};

struct StateWorkspace
{
    animation::BlendTreeInput** m_BlendTreeInputArray = nullptr;
    animation::BlendTreeOutput** m_BlendTreeOutputArray = nullptr;
    animation::BlendTreeWorkspace** m_BlendTreeWorkspaceArray = nullptr;
    uint32_t m_MotionSetCount = 0;
};

struct StateMachineWorkspace
{
    StateWorkspace* m_StateWorkspace = nullptr;
    const ValueArrayConstant* m_ValuesConstant = nullptr;
    bool* m_TriggerResetFlags = nullptr; // one per bool slot of the values
};

struct StateOutput
{
    float m_StateDuration = 0.0f;
    StateResult* m_Result = nullptr;
};

struct TransitionInput
{
    const ValueArray* m_Values = nullptr;
    float m_NormalizedTime = 0.0f;
    float m_PreviousNormalizedTime = 0.0f;
};

struct TransitionOutput
{
    bool m_DoTransition = false;
    float m_ExitTimeOvershoot = 0.0f;
};

struct TransitionMemory
{
    const ValueArrayConstant* m_ValuesConstant = nullptr;
};

// The first state whose path or name id equals id, or −1.
int32_t GetStateIndex(const StateMachineConstant* constant, uint32_t id);
// The record behind a transition identifier; null for the go-to value and above.
const TransitionConstant* GetTransitionConstant(const StateMachineConstant* constant, const StateConstant* state, uint32_t id);

// Create functions return null, having given back what they took, when the allocator refuses.
StateMachineMemory* CreateStateMachineMemory(const StateMachineConstant* constant, memory::Allocator& allocator);
void DestroyStateMachineMemory(StateMachineMemory* memory, memory::Allocator& allocator);
StateWorkspace* CreateStateWorkspace(uint32_t motionSetCount, uint32_t maxNodeCount, uint32_t maxBlendCount, memory::Allocator& allocator);
void DestroyStateWorkspace(StateWorkspace* workspace, memory::Allocator& allocator);
StateMachineWorkspace* CreateStateMachineWorkspace(const StateMachineConstant* constant, uint32_t maxBlendCount, memory::Allocator& allocator);
void DestroyStateMachineWorkspace(StateMachineWorkspace* workspace, memory::Allocator& allocator);
StateMachineOutput* CreateStateMachineOutput(const StateMachineConstant* constant, uint32_t maxBlendCount, memory::Allocator& allocator);
void DestroyStateMachineOutput(StateMachineOutput* output, memory::Allocator& allocator);

// The state's trees into the result's leaf lists; the state's duration in seconds before speed.
float DoBlendTreeEvaluation(const StateConstant* state, StateOutput* output, StateWorkspace* workspace, const ValueArrayConstant* valuesConstant,
                            const StateMachineInput* input, float weight, const animation::AnimationSet& animationSet);
void EvaluateState(const ValueArrayConstant* valuesConstant, const StateConstant* state, const StateMachineInput* input,
                   StateMachineMemory* memory, StateOutput* output, StateWorkspace* workspace, bool isCurrent,
                   const animation::AnimationSet& animationSet);
void EvaluateTransition(const TransitionConstant* transition, const TransitionInput* input, TransitionOutput* output,
                        const TransitionMemory* memory);
void EvaluateStateMachine(const StateMachineConstant* constant, const StateMachineInput* input, StateMachineOutput* output,
                          StateMachineMemory* memory, StateMachineWorkspace* workspace, const animation::AnimationSet& animationSet);

// Every count, index and link the evaluation follows: states, default state, transitions and their
// destinations and conditions, per state one tree index and one leaf record per motion set, tree
// indices, and each tree's nodes (children after their parent, blend data sized for the children).
// False with the first fault named in error.
bool ValidateStateMachineConstant(const StateMachineConstant* constant, ValidationError* error = nullptr);
} // namespace statemachine
} // namespace kinetra
