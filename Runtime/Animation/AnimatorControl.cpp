// The operations scripts steer an animator with: parameter and trigger writes, jumping a layer to a
// state, reading a layer's state, and the target matching the forward pass runs for humanoids.
// Requests take effect in the next forward pass (a request before the first one builds the records it
// is kept in); refused ones are only logged.

#include "Runtime/Animation/Animator.h"

#include <limits>

#include "Runtime/Animation/AnimatorGenericBindings.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/kinetra/CRC32.h"
#include "Runtime/kinetra/animation/AnimationSet.h"
#include "Runtime/kinetra/animation/AvatarConstant.h"
#include "Runtime/kinetra/animation/ControllerBindingConstant.h"
#include "Runtime/kinetra/animation/ControllerConstant.h"
#include "Runtime/kinetra/animation/EvaluationRecords.h"
#include "Runtime/kinetra/animation/MotionOutput.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/human/Human.h"
#include "Runtime/kinetra/human/HumanBody.h"
#include "Runtime/kinetra/human/HumanPose.h"
#include "Runtime/kinetra/statemachine/StateMachine.h"

using namespace kinetra::animation;
using kinetra::statemachine::StateConstant;
using kinetra::statemachine::StateMachineConstant;
using kinetra::statemachine::StateMachineMemory;

namespace
{
// A layer whose m_StateMachineIndex holds this value has no state machine; the layer checks below
// answer false for it and log nothing.
constexpr uint32_t kNoStateMachine = 0xffffffffu;

void LogError(const char* message)
{
    DebugStringToFile(message, 0, "", 0, kError, 0);
}
} // namespace

// A null name gives 0, the id GotoState takes as no particular state when it has to pick the layer
// itself.
uint32_t Animator::StringToHash(const char* name)
{
    return name == nullptr ? 0 : kinetra::CRC32(name);
}

// Nothing is queued: once the playback, existence, curve and type checks have passed, in that
// order, the value is stored at once in the controller memory. The first check that fails gives
// the result.
GetSetValueResult Animator::SetBool(uint32_t id, bool state)
{
    if (InPlayback())
        return kAnimatorInPlayback;
    // Before the first update (or after an asset change) the records are built here, as the update
    // would: a write made in Awake must not be lost.
    if (!Prepare())
        return kAnimatorNotInitialized;
    const ControllerConstant& controller = *m_DataSet.m_ControllerConstant;
    const kinetra::ValueArrayConstant* values = controller.m_Values.Get();
    const int32_t index = kinetra::FindValueIndex(values, id);
    if (index == -1)
        return kParameterDoesNotExist;
    // A parameter mapped to a dynamic value is driven by a clip curve, so a script's write to it
    // is refused. The table is indexed by the parameter's position, and -1 marks a parameter no
    // curve drives.
    const AnimationSet* set = m_DataSet.m_GenericBindingConstant->controllerBindings->m_AnimSet;
    if (set != nullptr && set->m_ControllerToDynamicIndex != nullptr && set->m_ControllerToDynamicIndex[index] != -1)
        return kParameterIsControlledByCurve;
    const kinetra::ValueConstant& value = values->m_ValueArray[uint32_t(index)];
    // Triggers share the bool array, so they are accepted here too. value.m_Index is the slot
    // within that array, while index is the position among all parameters; the two must not be
    // swapped.
    if (value.m_Type != kinetra::kValueBool && value.m_Type != kinetra::kValueTrigger)
        return kParameterMismatchFailure;
    m_DataSet.m_AvatarMemory->m_ControllerMemory->m_Values->m_BoolValues[value.m_Index] = state;
    return kGetSetValueResultOK;
}

// Only the three failures that concern the parameter itself have a text; the playback and
// not-initialized results leave format null and stay silent.
void Animator::ValidateParameterString(GetSetValueResult result, const char* name)
{
    const char* format = nullptr;
    if (result == kParameterMismatchFailure)
        format = "Parameter type '%s' does not match.";
    else if (result == kParameterDoesNotExist)
        format = "Parameter '%s' does not exist.";
    else if (result == kParameterIsControlledByCurve)
        format = "Parameter '%s' is controlled by a curve.";
    // A null name is replaced because %s must not be given a null pointer.
    if (format != nullptr)
        WarningString(Format(format, name != nullptr ? name : ""));
}

// SetTrigger sees only the hash, so the name is kept here for the warning.
void Animator::SetTriggerString(const char* name)
{
    const GetSetValueResult result = SetTrigger(StringToHash(name));
    if (result != kGetSetValueResultOK)
        ValidateParameterString(result, name);
}

void Animator::ResetTriggerString(const char* name)
{
    const GetSetValueResult result = ResetTrigger(StringToHash(name));
    if (result != kGetSetValueResultOK)
        ValidateParameterString(result, name);
}

// False has three causes, and only an index out of range is logged. True does not mean the machine
// index lies below m_StateMachineCount, so callers that index the machine arrays compare it
// themselves.
bool Animator::ValidateLayerIndex(int layer)
{
    if (!HasControllerMemory())
        return false;
    const ControllerConstant& controller = *m_DataSet.m_ControllerConstant;
    if (layer < 0 || uint32_t(layer) >= controller.m_LayerCount)
    {
        LogError("Invalid Layer Index");
        return false;
    }
    return controller.m_LayerArray[uint32_t(layer)]->m_StateMachineIndex != kNoStateMachine;
}

// Layers are searched in order and the first whose machine has the state wins: a state found in
// layers 0 and 2 is reported on 0. Layers with a motion set index other than 0 are passed over,
// since GotoState refuses them. On failure layer and stateIndex keep the caller's values.
bool Animator::GetLayerAndStateIndex(const ControllerConstant* controller, uint32_t stateId, int& layer, int& stateIndex)
{
    for (uint32_t i = 0; i < controller->m_LayerCount; ++i)
    {
        const LayerConstant& constant = *controller->m_LayerArray[i];
        if (constant.m_StateMachineMotionSetIndex != 0 || constant.m_StateMachineIndex >= controller->m_StateMachineCount)
            continue;
        const int32_t index = kinetra::statemachine::GetStateIndex(controller->m_StateMachineArray[constant.m_StateMachineIndex].Get(), stateId);
        if (index != -1)
        {
            layer = int(i);
            stateIndex = index;
            return true;
        }
    }
    return false;
}

void Animator::GotoState(int layer, uint32_t stateId, float normalizedTime, float transitionDuration, float transitionTime)
{
    // The request lives in the records: build them now rather than drop a Play made before the first
    // update.
    if (!Prepare())
        return;
    const ControllerConstant& controller = *m_DataSet.m_ControllerConstant;
    // -1 asks for a search, or for layer 0 when no state is named. If the search fails, layer is
    // still -1 and the ValidateLayerIndex call below ends the request.
    if (layer == -1)
    {
        int stateIndex = -1;
        if (stateId == 0)
            layer = 0;
        else if (!GetLayerAndStateIndex(&controller, stateId, layer, stateIndex))
            LogError("Animator.GotoState: State could not be found");
    }
    if (!ValidateLayerIndex(layer))
        return;
    const LayerConstant& constant = *controller.m_LayerArray[uint32_t(layer)];
    if (constant.m_StateMachineIndex >= controller.m_StateMachineCount)
    {
        LogError("Animator.GotoState: Cannot find statemachine");
        return;
    }
    if (constant.m_StateMachineMotionSetIndex != 0)
    {
        LogError("Calling Animator.GotoState on Synchronize layer");
        return;
    }
    // Negative infinity stands for no time given: if the layer's current state already has this
    // path or name hash, it simply plays on, otherwise the new state starts at 0. Any other time
    // files a request even for the current state.
    if (normalizedTime == -std::numeric_limits<float>::infinity())
    {
        AnimatorStateInfo info = {};
        if (GetAnimatorStateInfo(layer, true, info) && (uint32_t(info.m_Path) == stateId || uint32_t(info.m_Name) == stateId))
            return;
        normalizedTime = 0.0f;
    }
    ControllerMemory& memory = *m_DataSet.m_AvatarMemory->m_ControllerMemory;
    // The flag is kept per state machine and the request per layer, so the indices differ: layer 2
    // running machine 1 sets flag 1 and fills request 2. A layer has one request slot, so a second
    // call before the next pass replaces the first.
    memory.m_StateMachineMemory[constant.m_StateMachineIndex]->m_ActiveGotoState = true;
    kinetra::statemachine::GotoStateRequest& request = m_DataSet.m_AvatarInput->m_GotoStateRequests[uint32_t(layer)];
    request.m_StateID = stateId;
    request.m_NormalizedTime = normalizedTime;
    request.m_TransitionDuration = transitionDuration;
    request.m_TransitionTime = transitionTime;
}

// info is written only when the result is true, so callers that use it regardless zero it first.
// The next state can be asked for only during a transition.
bool Animator::GetAnimatorStateInfo(int layer, bool current, AnimatorStateInfo& info)
{
    if (!ValidateLayerIndex(layer))
        return false;
    const ControllerConstant& controller = *m_DataSet.m_ControllerConstant;
    const LayerConstant& constant = *controller.m_LayerArray[uint32_t(layer)];
    if (constant.m_StateMachineIndex >= controller.m_StateMachineCount)
        return false;
    const StateMachineConstant& machine = *controller.m_StateMachineArray[constant.m_StateMachineIndex];
    const StateMachineMemory& memory = *m_DataSet.m_AvatarMemory->m_ControllerMemory->m_StateMachineMemory[constant.m_StateMachineIndex];
    uint32_t stateIndex;
    if (current)
        stateIndex = memory.m_CurrentStateIndex;
    else if (memory.m_InTransition)
        stateIndex = memory.m_NextStateIndex;
    else
        return false;
    if (stateIndex >= machine.m_StateConstantCount)
        return false;
    const StateConstant& state = *machine.m_StateConstantArray[stateIndex];
    info.m_Name = int32_t(state.m_NameID);
    info.m_Path = int32_t(state.m_PathID);
    info.m_Tag = int32_t(state.m_TagID);
    info.m_Loop = state.m_Loop ? 1 : 0;
    info.m_NormalizedTime = current ? memory.m_CurrentStatePreviousTime : memory.m_NextStatePreviousTime;
    info.m_Length = current ? memory.m_CurrentStateDuration : memory.m_NextStateDuration;
    return true;
}

// The bool is dropped on purpose of the zeroed struct: a layer that cannot be read gives an
// all-zero info.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer)
{
    AnimatorStateInfo info = {};
    GetAnimatorStateInfo(layer, true, info);
    return info;
}

// Makes its own layer checks instead of calling ValidateLayerIndex, so a bad index gives false
// without an error in the log.
bool Animator::IsInTransitionInternal(int layer)
{
    if (!HasControllerMemory() || layer < 0 || uint32_t(layer) >= m_DataSet.m_ControllerConstant->m_LayerCount)
        return false;
    const LayerConstant& constant = *m_DataSet.m_ControllerConstant->m_LayerArray[uint32_t(layer)];
    if (constant.m_StateMachineIndex == kNoStateMachine)
        return false;
    return m_DataSet.m_AvatarMemory->m_ControllerMemory->m_StateMachineMemory[constant.m_StateMachineIndex]->m_InTransition;
}

// ---- Target matching -----------------------------------------------------------------------------

bool Animator::IsInMatchTargetState() const
{
    if (!HasControllerMemory())
        return false;
    const ControllerConstant& controller = *m_DataSet.m_ControllerConstant;
    if (controller.m_LayerCount == 0)
        return false;
    // Target matching follows layer 0 alone; what the other layers play has no influence on it.
    const LayerConstant& layer = *controller.m_LayerArray[0];
    if (layer.m_StateMachineIndex >= controller.m_StateMachineCount)
        return false;
    const StateMachineConstant& machine = *controller.m_StateMachineArray[layer.m_StateMachineIndex];
    if (machine.m_StateConstantCount == 0)
        return false;
    const StateMachineMemory& memory = *m_DataSet.m_AvatarMemory->m_ControllerMemory->m_StateMachineMemory[layer.m_StateMachineIndex];
    const StateConstant& state = *machine.m_StateConstantArray[memory.m_CurrentStateIndex];
    // Either hash counts, so a match may name its state by path or by name.
    return m_MatchStateID == state.m_PathID || m_MatchStateID == state.m_NameID;
}

// A negative m_MatchStartTime means no match is running, so there is nothing to interrupt.
// Otherwise a transition on layer 0, or a current state other than the matched one, ends the
// match.
bool Animator::ShouldInterruptMatchTarget() const
{
    if (m_MatchStartTime < 0.0f)
        return false;
    const ControllerConstant* controller = m_DataSet.m_ControllerConstant;
    bool inTransition = false;
    if (HasControllerMemory() && controller->m_LayerCount != 0)
    {
        const LayerConstant& layer = *controller->m_LayerArray[0];
        if (layer.m_StateMachineIndex < controller->m_StateMachineCount)
            inTransition = m_DataSet.m_AvatarMemory->m_ControllerMemory->m_StateMachineMemory[layer.m_StateMachineIndex]->m_InTransition;
    }
    return inTransition || !IsInMatchTargetState();
}

// Bends this pass's root motion so that a body part reaches the match position and rotation at the
// target time. It predicts where the avatar will stand after the pass, places the part in that
// pose, closes a fraction f of the remaining gap, and converts the correction back into the
// avatar's local delta. Only motion.m_DX is changed; the avatar's own transform is just read.
void Animator::TargetMatch()
{
    if (ShouldInterruptMatchTarget())
        m_MatchTargetInterrupted = true;
    if (!HasControllerMemory() || m_MatchStartTime < 0.0f)
        return;
    const KinetraDataSet& d = m_DataSet;
    const AvatarMemory& memory = *d.m_AvatarMemory;
    MotionOutput& motion = *d.m_AvatarOutput->m_OutputMotion;
    // For a human the translation delta is in units of the human scale, so it is multiplied by it
    // on the way to world space and divided by it on the way back.
    const float hs = kinetra::animation::IsHuman(d.m_AvatarConstant) ? d.m_AvatarConstant->m_Human->m_Scale : 1.0f;
    const math::float4 hs4(hs, hs, hs, hs);
    const math::float4 Xt = memory.m_AvatarX.t, Xq = memory.m_AvatarX.q, Xs = memory.m_AvatarX.s;
    const math::float4 dt = motion.m_DX.t, dq = motion.m_DX.q;

    // The pose after this pass if nothing were corrected: with scale 1, human scale 1.2 and a
    // local delta of 0.1 along z, the avatar moves 0.12 along its own forward axis.
    const math::float4 t1 = Xt + math::quatMulVec(Xq, Xs * dt * hs4);
    const math::float4 q1 = math::quatNormalize(math::quatMul(Xq, dq));

    float time = 0.0f, length = 1.0f;
    const ControllerConstant& controller = *d.m_ControllerConstant;
    if (controller.m_LayerCount != 0 && controller.m_LayerArray[0]->m_StateMachineIndex < controller.m_StateMachineCount)
    {
        const StateMachineMemory& machine =
            *memory.m_ControllerMemory->m_StateMachineMemory[controller.m_LayerArray[0]->m_StateMachineIndex];
        time = machine.m_CurrentStatePreviousTime;
        length = machine.m_CurrentStateDuration;
    }
    // Until the state's normalized time reaches the start time, the root motion stays as the clips
    // made it.
    if (time < m_MatchStartTime)
        return;

    const float remaining = d.m_AvatarInput->m_TargetTime - time;
    // The step in normalized time over the time left: 0.02 s in a 1 s state, at 0.6 with target
    // 0.8, gives 0.02 / 0.2 = 0.1, a tenth of the gap. The fraction grows as the target nears; at
    // or past the target time f stays 1.
    float f = 1.0f;
    // A state of length 0 cannot be divided into: the match completes. One standing still (endless)
    // makes no progress.
    if (remaining > 0.0f && length > 0.0f)
        f = (d.m_AvatarInput->m_DeltaTime / length) / remaining;
    // An interrupted match gets no later pass, so the whole remaining correction is applied now.
    if (m_MatchTargetInterrupted)
        f = 1.0f;
    else
        f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);

    // Part 0 is the avatar's root, 1 the body, and 2 to 5 are the goals 0 to 3, hence the part - 2
    // below.
    const int32_t part = d.m_AvatarInput->m_TargetIndex;
    math::xform relative = motion.m_TargetX;
    // When interrupted, the part is taken from the pose of this pass instead of m_TargetX. Without
    // a human pose, parts 1 to 5 keep m_TargetX.
    if (m_MatchTargetInterrupted)
    {
        const kinetra::human::HumanPose* pose = d.m_AvatarOutput->m_FullHumanPose;
        if (part == 0)
            relative = math::xform();
        else if (part == 1 && pose != nullptr)
            relative = pose->m_RootX;
        else if (part >= 2 && part <= 5 && pose != nullptr)
            relative = pose->m_GoalArray[part - 2].m_X;
    }
    // A goal's rotation gets its orientation offset on the right. The same pq is divided out again
    // when m_DX.q is computed, so both uses must stay alike.
    math::float4 pq = relative.q;
    if (part >= 2 && part <= 5)
        pq = math::quatMul(pq, kinetra::human::HumanGetGoalOrientationOffset(kinetra::human::Goal(part - 2)));

    const math::float4 p = t1 + math::quatMulVec(q1, Xs * relative.t);
    const math::float4 rw = math::quatMul(q1, pq);

    math::float4 target(m_MatchRotation.x, m_MatchRotation.y, m_MatchRotation.z, m_MatchRotation.w);
    // q and -q are the same rotation. Flipping the target to the side of rw makes the blend take
    // the short way; halfway between (0,0,0,1) and (0,0,0,-1) the sum would be zero and could not
    // be normalized.
    if (float(math::dot(target, rw)) < 0.0f)
        target = -target;
    const float w = m_MatchRotationWeight * f;
    const math::float4 w4(w, w, w, w), rest(1.0f - w, 1.0f - w, 1.0f - w, 1.0f - w);
    const math::float4 blended = math::quatNormalize(rw * rest + target * w4);
    // Solves Xq * dq * pq = blended for dq. With a weight of 0 blended equals rw, and the old
    // delta rotation comes back.
    motion.m_DX.q = math::quatMul(math::quatConj(Xq), math::quatMul(blended, math::quatConj(pq)));

    const math::float4 goal(m_MatchPosition.x, m_MatchPosition.y, m_MatchPosition.z, 0.0f);
    const math::float4 mask(m_MatchPositionMask.x * f, m_MatchPositionMask.y * f, m_MatchPositionMask.z * f, 0.0f);
    // The gap is turned into the frame of the predicted avatar before the mask is applied, so the
    // mask weighs the avatar's axes, not the world's.
    const math::float4 e = math::quatMulVec(math::quatConj(q1), goal - p) * mask;
    // The inverse of the step that gave t1: the scales are divided out, and dq brings the
    // correction from the frame after the turn to the frame dt is given in.
    motion.m_DX.t = dt + math::quatMulVec(dq, e / (Xs * hs4));
    // The fourth lane holds no coordinate and is set to 0 whatever the division left in it.
    motion.m_DX.t = math::float4(motion.m_DX.t.x(), motion.m_DX.t.y(), motion.m_DX.t.z(), 0.0f);

    // A full step ends the match: the negative start time is what the checks above read as no
    // match running.
    if (f >= 1.0f)
    {
        m_MatchStartTime = -1.0f;
        m_MatchStateID = uint32_t(-1);
    }
}
