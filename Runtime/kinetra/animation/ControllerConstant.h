#pragma once
// The animator controller's constant: layers that each play one motion set of a state machine, the
// state machines, and the controller's parameters with their defaults. One record graph in the
// controller's allocator, linked by offset pointers; read from assets, so checked once where read.
#include <cstdint>

#include "Runtime/kinetra/memory/OffsetPtr.h"

namespace kinetra
{
struct ValueArrayConstant;
struct ValueArray;
struct ValidationError;
namespace statemachine { struct StateMachineConstant; }

namespace skeleton
{
struct SkeletonMaskElement
{
    uint32_t m_PathHash = 0;
    float m_Weight = 0.0f;

    static const char* GetTypeString() { return "SkeletonMaskElement"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SkeletonMask
{
    uint32_t m_Count = 0;
    OffsetPtr<SkeletonMaskElement> m_Data;

    static const char* GetTypeString() { return "SkeletonMask"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};
} // namespace skeleton

namespace human
{
// The stored body mask: bits 0 to 31 in word0, 32 to 58 in word1.
struct HumanPoseMask
{
    uint32_t word0 = 0;
    uint32_t word1 = 0;

    static const char* GetTypeString() { return "HumanPoseMask"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};
} // namespace human

namespace animation
{
struct LayerConstant
{
    uint32_t m_StateMachineIndex = 0;
    uint32_t m_StateMachineMotionSetIndex = 0; // 0 for the owning layer, above for synced layers
    human::HumanPoseMask m_BodyMask;
    OffsetPtr<skeleton::SkeletonMask> m_SkeletonMask;
    uint32_t m_Binding = 0;
    int32_t m_LayerBlendingMode = 0;
    float m_DefaultWeight = 0.0f;
    bool m_IKPass = true;
    bool m_SyncedLayerAffectsTiming = false;

    static const char* GetTypeString() { return "LayerConstant"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ControllerConstant
{
    uint32_t m_LayerCount = 0;
    OffsetPtr<OffsetPtr<LayerConstant> > m_LayerArray;
    uint32_t m_StateMachineCount = 0;
    OffsetPtr<OffsetPtr<statemachine::StateMachineConstant> > m_StateMachineArray;
    OffsetPtr<ValueArrayConstant> m_Values;     // the parameters
    OffsetPtr<ValueArray> m_DefaultValues;      // their values before any change

    static const char* GetTypeString() { return "ControllerConstant"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
    // Older controllers stored the layers as "m_HumanLayerCount" and "m_HumanLayerArray".
    static void InitializeClass();
};

// Every link and index the evaluation follows: layers and their state machine and motion set, the
// skeleton masks, the parameters and defaults, and each state machine (ValidateStateMachineConstant).
// False with the first fault named in error.
bool ValidateControllerConstant(const ControllerConstant* constant, ValidationError* error = nullptr);
// Every state's leaves name clips inside a clip list of clipCount entries. For a validated constant.
bool ValidateControllerClips(const ControllerConstant& constant, uint32_t clipCount, ValidationError* error = nullptr);
} // namespace animation
} // namespace kinetra
