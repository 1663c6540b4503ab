/*
 * Steps an avatar's state machines, then turns the states they report into one set of output
 * values, root motion and human poses. EvaluateAvatarSM must run before EvaluateAvatarLayers,
 * which reads the machine outputs it leaves in the controller workspace. For a layer,
 * EvaluateOneLayer samples the clips of the current and next states into shared blending slots
 * through EvaluateBlendNode, then mixes them into one layer result that is added to the output in
 * layer order. Three masks carry the bookkeeping: slots one clip wrote, slots the layer wrote, and
 * slots no layer has written yet, which end up with defaults. Snapshots kept during a transition
 * let an interrupted one go on from the mix it had reached.
 */
#include "Runtime/kinetra/animation/LayerEvaluation.h"

#include <cmath>
#include <cstring>

#include "Runtime/kinetra/animation/AnimationSet.h"
#include "Runtime/kinetra/animation/AvatarConstant.h"
#include "Runtime/kinetra/animation/ClipMuscleMotion.h"
#include "Runtime/kinetra/animation/ControllerBindingConstant.h"
#include "Runtime/kinetra/animation/ClipMuscle.h"
#include "Runtime/kinetra/animation/ClipSampling.h"
#include "Runtime/kinetra/animation/ControllerConstant.h"
#include "Runtime/kinetra/animation/EvaluationRecords.h"
#include "Runtime/kinetra/animation/MotionOutput.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/human/Human.h"
#include "Runtime/kinetra/human/HumanPose.h"
#include "Runtime/kinetra/math/Vector.h"
#include "Runtime/kinetra/skeleton/Skeleton.h"
#include "Runtime/kinetra/statemachine/StateMachine.h"

namespace kinetra
{
namespace animation
{
namespace
{
using math::float4;

// Lets the blend helpers copy a lone clip instead of mixing it. The tolerance absorbs rounding in
// weight products: 0.9999995 passes, 0.9999 does not. A not-a-number weight compares false and so
// takes the blending path.
bool FullWeight(float weight)
{
    const float difference = weight - 1.0f;
    return (difference < 0.0f ? -difference : difference) < 1e-6f;
}

// Curve values k, k + 1, ... as one vector; the lanes past count take fourth.
float4 Curves(const float* o, int32_t k, uint32_t count, float fourth)
{
    return float4(o[k], o[k + 1], o[k + 2], count == 4 ? o[k + 3] : fourth);
}

// A slot is animated when curves exists and its entry is not -1; it then takes consecutive floats
// from that index. With entry 7 and three lanes the value is o[7], o[8], o[9], fourth. Other slots
// get the default and a cleared mask bit, so values is filled completely either way.
void VectorsFromClip(const float* o, const int16_t* curves, uint32_t count, uint32_t lanes, float fourth, const float4* defaults,
                     float4* values, bool* mask)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t k = curves ? curves[i] : -1;
        mask[i] = k != -1;
        values[i] = k != -1 ? Curves(o, k, lanes, fourth) : defaults[i];
    }
}

// Entries whose mask bit is clear keep whatever start and stop held from an earlier clip, so later
// readers must go by the same mask.
void VectorDeltas(const ValueDelta* deltas, const int16_t* curves, uint32_t count, uint32_t lanes, const bool* mask, float4* start,
                  float4* stop)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t k = curves ? curves[i] : -1;
        if (k == -1 || !mask[i])
            continue;
        start[i] = float4(deltas[k].m_Start, deltas[k + 1].m_Start, deltas[k + 2].m_Start, lanes == 4 ? deltas[k + 3].m_Start : 0.0f);
        stop[i] = float4(deltas[k].m_Stop, deltas[k + 1].m_Stop, deltas[k + 2].m_Stop, lanes == 4 ? deltas[k + 3].m_Stop : 0.0f);
    }
}
} // namespace

// Unpacks 59 flags stored across two 32-bit words, low bit first: flag 5 is bit 5 of word0 and
// flag 40 is bit 8 of word1.
human::BodyMask BodyMaskFrom(const human::HumanPoseMask& stored)
{
    human::BodyMask mask;
    for (uint32_t i = 0; i < 59; ++i)
        mask.set(i, ((i < 32 ? stored.word0 >> i : stored.word1 >> (i - 32)) & 1u) != 0);
    return mask;
}

// Advances each state machine once, however many layers play from it. The outputs stay in the
// controller workspace for EvaluateAvatarLayers, and trigger values change only after the last
// machine has run.
void EvaluateAvatarSM(const AvatarConstant*, const AvatarInput* input, AvatarOutput*, AvatarMemory* memory, AvatarWorkspace* workspace,
                      const ControllerConstant* controller, const AnimationSet& set)
{
    if (!controller)
        return;
    // Cleared here because the machine loop only ORs into it; without this a true from an earlier
    // call would stick.
    workspace->m_IKOnFeet = false;
    ControllerMemory* cm = memory->m_ControllerMemory.Get();
    ControllerWorkspace* cw = workspace->m_ControllerWorkspace;
    ValueArray* values = cm->m_Values.Get();
    // The flags gather over all machines in this call, so they start from zero, with one byte for
    // each bool value.
    if (cw->m_ConsumedTriggers && values->m_BoolCount != 0)
        std::memset(cw->m_ConsumedTriggers, 0, values->m_BoolCount);

    // The inner loop collects what the layers sharing machine i contribute before that machine is
    // evaluated: one timing weight for each motion set, and at most one pending state request.
    for (uint32_t i = 0; i < controller->m_StateMachineCount; ++i)
    {
        statemachine::GotoStateRequest* request = nullptr;
        for (uint32_t j = 0; j < controller->m_LayerCount; ++j)
        {
            const LayerConstant& layer = *controller->m_LayerArray[j];
            if (layer.m_StateMachineIndex != i)
                continue;
            const uint32_t motionSet = layer.m_StateMachineMotionSetIndex;
            // The layer on motion set 0 owns the machine: it has full timing weight and its
            // request slot is the one used. Requests filed under a synced layer's index are not
            // passed on, and such a layer affects timing by its layer weight or not at all.
            if (motionSet == 0)
            {
                cw->m_MotionSetTimingWeights[0] = 1.0f;
                request = input->m_GotoStateRequests ? &input->m_GotoStateRequests[j] : nullptr;
            }
            else
                cw->m_MotionSetTimingWeights[motionSet] = layer.m_SyncedLayerAffectsTiming ? cm->m_LayerWeights[j] : 0.0f;
        }
        statemachine::StateMachineInput machineInput;
        machineInput.m_DeltaTime = input->m_DeltaTime;
        machineInput.m_Values = values;
        machineInput.m_MotionSetTimingWeights = cw->m_MotionSetTimingWeights;
        machineInput.m_GotoStateRequest = request;
        statemachine::StateMachineWorkspace* machineWorkspace = cw->m_StateMachineWorkspaces[i];
        machineWorkspace->m_ValuesConstant = controller->m_Values.Get();
        // All machines write to the same flag array, while the bool values themselves stay set, so
        // a trigger consumed by machine 0 can still be seen by machine 1.
        machineWorkspace->m_TriggerResetFlags = cw->m_ConsumedTriggers;
        statemachine::StateMachineOutput* output = cw->m_StateMachineOutputs[i];
        statemachine::EvaluateStateMachine(controller->m_StateMachineArray[i].Get(), &machineInput, output, cm->m_StateMachineMemory[i].Get(),
                                           machineWorkspace, set);
        workspace->m_IKOnFeet = workspace->m_IKOnFeet || output->m_CurrentState.m_IKOnFeet || output->m_NextState.m_IKOnFeet;
    }

    // Triggers reset only once every machine has seen them.
    for (uint32_t k = 0; cw->m_ConsumedTriggers && k < values->m_BoolCount; ++k)
        if (cw->m_ConsumedTriggers[k])
            values->m_BoolValues[k] = false;
}

// Spreads a clip's flat curve samples over the typed slots. The mask is rewritten for every slot,
// so it describes this clip alone, and DeltasFromClip and the later per-clip steps depend on it.
void ValuesFromClip(const ValueArray& defaults, const ClipMuscleConstant&, const ClipOutput& clip, const ClipBindings& bindings,
                    int32_t integerRemapByteStride, ValueArray& values, ValueArrayMask& mask)
{
    const float* o = clip.m_Values;
    VectorsFromClip(o, bindings.m_PositionCurves, values.m_PositionCount, 3, 0.0f, defaults.m_PositionValues.Get(),
                    values.m_PositionValues.Get(), mask.m_PositionValues.Get());
    VectorsFromClip(o, bindings.m_QuaternionCurves, values.m_QuaternionCount, 4, 0.0f, defaults.m_QuaternionValues.Get(),
                    values.m_QuaternionValues.Get(), mask.m_QuaternionValues.Get());
    // Scale is padded with 1 in the unused fourth lane, where positions use 0.
    VectorsFromClip(o, bindings.m_ScaleCurves, values.m_ScaleCount, 3, 1.0f, defaults.m_ScaleValues.Get(), values.m_ScaleValues.Get(),
                    mask.m_ScaleValues.Get());
    for (uint32_t i = 0; i < values.m_FloatCount; ++i)
    {
        const int32_t k = bindings.m_FloatCurves ? bindings.m_FloatCurves[i] : -1;
        mask.m_FloatValues[i] = k != -1;
        values.m_FloatValues[i] = k != -1 ? o[k] : defaults.m_FloatValues[i];
    }
    const uint8_t* remap = reinterpret_cast<const uint8_t*>(bindings.m_IntegerRemapTable);
    for (uint32_t i = 0; i < values.m_IntCount; ++i)
    {
        // Integer curves hold indices into the remap table, not values, so without a table every
        // integer slot takes its default.
        const int32_t k = bindings.m_IntCurves && remap ? bindings.m_IntCurves[i] : -1;
        mask.m_IntValues[i] = k != -1;
        if (k == -1)
        {
            values.m_IntValues[i] = defaults.m_IntValues[i];
            continue;
        }
        // Negative and not-a-number samples name the first entry rather than converting undefined.
        const float sample = o[k];
        // The upper bound is 2^32, beyond which the cast to uint32_t would be undefined; such
        // samples also pick entry 0. Fractions are cut off: a sample of 2.7 with a stride of 12
        // reads the entry at byte 24.
        const size_t index = sample > 0.0f && sample < 4294967296.0f ? size_t(uint32_t(sample)) : 0;
        int32_t entry;
        // The stride is in bytes and may exceed the size of an entry or break its alignment, so
        // the value is copied out rather than read through an int pointer.
        std::memcpy(&entry, remap + index * size_t(integerRemapByteStride), sizeof(entry));
        values.m_IntValues[i] = entry;
    }
}

// Fetches the clip's values at its start and stop for the slots it animates. It must follow
// ValuesFromClip for the same clip, since it relies on that mask. Integer slots are not handled.
void DeltasFromClip(const ClipMuscleConstant& constant, const ClipBindings& bindings, const ValueArrayMask& mask, ValueArray& start,
                    ValueArray& stop)
{
    const ValueDelta* deltas = constant.m_ValueArrayDelta.Get();
    VectorDeltas(deltas, bindings.m_PositionCurves, start.m_PositionCount, 3, mask.m_PositionValues.Get(), start.m_PositionValues.Get(),
                 stop.m_PositionValues.Get());
    VectorDeltas(deltas, bindings.m_QuaternionCurves, start.m_QuaternionCount, 4, mask.m_QuaternionValues.Get(),
                 start.m_QuaternionValues.Get(), stop.m_QuaternionValues.Get());
    VectorDeltas(deltas, bindings.m_ScaleCurves, start.m_ScaleCount, 3, mask.m_ScaleValues.Get(), start.m_ScaleValues.Get(),
                 stop.m_ScaleValues.Get());
    for (uint32_t i = 0; i < start.m_FloatCount; ++i)
    {
        const int32_t k = bindings.m_FloatCurves ? bindings.m_FloatCurves[i] : -1;
        if (k == -1 || !mask.m_FloatValues[i])
            continue;
        start.m_FloatValues[i] = deltas[k].m_Start;
        stop.m_FloatValues[i] = deltas[k].m_Stop;
    }
}

// Mixes a layer's clips into out. A non-null output means that the first clip was sampled into
// output->m_OutputValues rather than into values[0]. When true is returned, the output already
// holds the layer's values and out was not written, so the caller must not add it.
bool BlendDynamicStates(const ValueArray& defaults, const ValueArrayMask& mask, ValueArray** values, const float* weights,
                        int32_t count, ValueArray& out, ValueArray* snapshot, ValueArrayMask* snapshotMask, AvatarOutput* output,
                        bool additive)
{
    bool direct = false;
    // Without clips the defaults are copied, though under the mask, so slots that no clip wrote
    // are left to the caller.
    if (count == 0)
        ValueArrayCopy(&defaults, &out, &mask);
    else if (count == 1 && FullWeight(weights[0]))
    {
        // One full-weight clip already sitting in the output needs no copy at all. At weight 0.4
        // the same clip would go through the blend below.
        if (output)
            direct = true;
        else
            ValueArrayCopy(values[0], &out, &mask);
    }
    else
    {
        // The first clip's samples are in the output, so its pointer is swapped in for the blend
        // only. It has to be put back, because the array belongs to the shared workspace and is
        // used again by later layers.
        ValueArray* const first = values[0];
        if (output)
            values[0] = output->m_OutputValues;
        // Additive values are differences from a start pose, so no defaults are handed to the
        // blend for them.
        ValueArrayBlend(additive ? nullptr : &defaults, &out, values, weights, uint32_t(count), &mask);
        values[0] = first;
    }
    // Callers pass a snapshot only during a transition. The mask is stored with it so that a later
    // replay knows which slots are valid.
    if (snapshot)
    {
        // The single clip went straight into the output: that is the layer's result to keep.
        ValueArrayCopy(direct ? output->m_OutputValues : &out, snapshot, &mask);
        CopyValueMask(snapshotMask, &mask);
    }
    return direct;
}

// With no clips out keeps its previous content, and so does whatever is copied into the snapshot.
// Callers must therefore check the clip count before using the result.
void BlendMotionStates(MotionOutput* const* sources, const float* weights, int32_t count, MotionOutput* out, MotionOutput* snapshot,
                       bool motion, bool human, const human::BodyMask& mask)
{
    if (count > 0)
    {
        if (count == 1 && FullWeight(weights[0]))
            MotionOutputCopy(out, sources[0], motion, human, mask);
        else
            MotionOutputBlend(out, sources, weights, uint32_t(count), motion, human, mask);
    }
    if (snapshot)
        MotionOutputCopy(snapshot, out, motion, human, mask);
}

// Follows the same count rules as BlendMotionStates, but takes no body mask; the mask is applied
// when AddHumanLayer merges the layer.
void BlendHumanStates(human::HumanPose* const* sources, const float* weights, int32_t count, human::HumanPose* out,
                      human::HumanPose* snapshot)
{
    if (count > 0)
    {
        if (count == 1 && FullWeight(weights[0]))
            human::HumanPoseCopy(*out, *sources[0]);
        else
            human::HumanPoseBlend(*out, sources, weights, uint32_t(count));
    }
    if (snapshot)
        human::HumanPoseCopy(*snapshot, *out);
}

// Layer 0 replaces the whole record, ignoring weight and mask, which gives later layers a complete
// base. Those do nothing at weight zero or below.
void AddMotionLayer(const MotionOutput& layer, int32_t layerIndex, float weight, bool additive, MotionOutput& output, bool motion,
                    bool human, const human::BodyMask& mask)
{
    if (layerIndex == 0)
        output = layer;
    else if (weight > 0.0f)
    {
        if (additive)
            MotionAddAdditiveLayer(&output, &layer, weight, motion, human, mask);
        else
            MotionAddOverrideLayer(&output, &layer, weight, motion, human, mask);
    }
}

// Maintains two poses: full receives every contributing layer, while body follows only layers
// whose mask drives the root. Layer 0 must come first, since it copies into both where the later
// layers add. Hand bits are dropped for an avatar without that hand, except in the layer 0 copy,
// which uses the mask as given.
void AddHumanLayer(const human::Human& human, const human::HumanPose& layer, const human::BodyMask& mask, int32_t layerIndex, float weight,
                   bool additive, human::HumanPose& full, human::HumanPose& body)
{
    if (layerIndex == 0)
    {
        human::HumanPoseCopy(body, layer, mask);
        human::HumanPoseCopy(full, layer, mask);
        return;
    }
    // Written as a negated test so that a not-a-number weight is rejected too.
    if (!(weight > 0.0f))
        return;
    human::BodyMask driven = mask;
    if (!human.m_HasLeftHand)
        driven.reset(human::kMaskLeftHand);
    if (!human.m_HasRightHand)
        driven.reset(human::kMaskRightHand);
    auto add = [&](human::HumanPose& pose) {
        if (additive)
            human::HumanPoseAddAdditiveLayer(pose, layer, weight, driven);
        else
            human::HumanPoseAddOverrideLayer(pose, layer, weight, driven);
    };
    add(full);
    // A layer without the root bit, such as one for the arms alone, changes the full pose and
    // leaves the body pose as it was.
    if (driven.test(human::kMaskRootIndex))
        add(body);
}
namespace
{
// Marks a layer that no state machine drives. Evaluation must skip it before using the index on
// the machine arrays.
constexpr uint32_t kNoStateMachine = 0xffffffffu;

// Layers that share a machine share its state and timing, but each reads its own clips from the
// list of its motion set.
const statemachine::MotionSetLeafList& LeafList(const statemachine::StateResult& state, uint32_t motionSet)
{
    return state.m_LeafLists[motionSet];
}

// The feet's largest translation and rotation speeds over the layer's clips.
void MeasureFeetSpeeds(const BlendingState<true>& clips, uint32_t count, float deltaTime, AvatarWorkspace& workspace)
{
    for (uint32_t k = 0; k < count; ++k)
    {
        const MotionOutput& motion = *clips.m_MotionBlending[k];
        const human::HumanPose& pose = *clips.m_HumanPoseBlending[k];
        for (uint32_t foot = 0; foot < 2; ++foot)
        {
            // The foot goal is carried through this step's root delta so that it can be compared
            // with the previous foot transform.
            const math::xform current = math::xformMul(motion.m_DX, pose.m_GoalArray[foot].m_X);
            const math::xform& previous = foot == 0 ? motion.m_PrevLeftFootX : motion.m_PrevRightFootX;
            // The caller guarantees a non-zero deltaTime.
            const float speedT = math::length(current.t - previous.t) / deltaTime;
            // The rotation from the previous foot orientation to the current one.
            const float4 r = math::quatMul(math::quatConj(previous.q), current.q);
            // Turns the quaternion into an angle for each axis. For a quarter turn about y, y and
            // w are both about 0.707, so atan(1) doubled gives 1.571 radians; over 0.5 seconds
            // that is about 3.14 radians per second.
            const float4 angles(2.0f * std::atan(r.x() / r.w()), 2.0f * std::atan(r.y() / r.w()), 2.0f * std::atan(r.z() / r.w()), 0.0f);
            const float length = math::length(angles);
            // The comparison also fails for a not-a-number length, which 0/0 in the divisions
            // above can produce, and the speed is then 0.
            const float speedQ = length > 0.0f ? length / deltaTime : 0.0f;
            float& t = foot == 0 ? workspace.m_LeftFootSpeedT : workspace.m_RightFootSpeedT;
            float& q = foot == 0 ? workspace.m_LeftFootSpeedQ : workspace.m_RightFootSpeedQ;
            // Only the maximum is kept, across clips and layers alike, so the fields must be
            // zeroed before the first layer, as EvaluateAvatarLayers does.
            t = speedT > t ? speedT : t;
            q = speedQ > q ? speedQ : q;
        }
    }
}

// A weight of 0 gives a and 1 gives b. The weight is not clamped.
float4 Lerp(const float4& a, const float4& b, float w)
{
    return a + (b - a) * float4(w, w, w, w);
}
} // namespace

// Samples the clips of one state, current or next, and appends them to the blending slots.
// clipCount carries on between the calls for the two states, so clips of the next state follow
// those of the current one. Values, motion, pose and factor of a clip all share one slot index.
void EvaluateBlendNode(const ControllerBindingConstant* binding, const AvatarInput* input, int32_t layerIndex, bool additive, bool current,
                       uint32_t& clipCount, ControllerMemory*, AvatarWorkspace* workspace, AvatarOutput* output, AnimationSetMemory* setMemory,
                       float* factors, float nodeWeight)
{
    const ControllerConstant* controller = binding->m_ControllerConstant;
    const LayerConstant& layer = *controller->m_LayerArray[layerIndex];
    if (layer.m_StateMachineIndex == kNoStateMachine)
        return;
    const AvatarConstant* avatar = binding->m_AvatarConstant;
    const AnimationSet& set = *binding->m_AnimSet;
    ControllerWorkspace& cw = *workspace->m_ControllerWorkspace;
    BlendingState<true>& clips = *cw.m_ClipBlending;
    const bool human = IsHuman(avatar), rootBone = HasRootMotionBone(avatar);
    const statemachine::StateMachineOutput& machine = *cw.m_StateMachineOutputs[layer.m_StateMachineIndex];
    const statemachine::StateResult& state = current ? machine.m_CurrentState : machine.m_NextState;
    const statemachine::MotionSetLeafList& node = LeafList(state, layer.m_StateMachineMotionSetIndex);
    ClipOutput& sampled = *setMemory->m_SharedClipOutput;

    // Clips that no longer fit in the blending slots are left out, and their weight is not passed
    // on to the others.
    for (uint32_t j = 0; j < node.m_Count && clipCount < clips.m_BlendingCount; ++j)
    {
        const uint32_t clipIndex = node.m_ClipIndexArray[j];
        const AnimationSetClip& record = set.m_ClipRecords[clipIndex];
        const ClipMuscleConstant* constant = record.m_MuscleConstant;
        // A clip without data takes no slot, so the slots stay contiguous.
        if (!constant)
            continue;
        ClipMemory& clipMemory = *setMemory->m_ClipMemories[clipIndex];
        const uint32_t c = clipCount;
        // May be null for an avatar with neither a human nor a root motion bone; the code below
        // touches it only when one of them exists.
        MotionOutput* motion = clips.m_MotionBlending ? clips.m_MotionBlending[c] : nullptr;

        ClipMuscleInput muscleInput;
        muscleInput.m_Time = state.m_NormalizedTime;
        muscleInput.m_PreviousTime = state.m_PreviousNormalizedTime;
        // Neutral target values for the first motion evaluation. The caller's target is applied to
        // a copy further down, for human avatars only.
        muscleInput.m_TargetIndex = 0;
        muscleInput.m_TargetTime = 1.0f;
        muscleInput.m_Reverse = node.m_ReverseArray[j];
        muscleInput.m_Mirror = node.m_MirrorArray[j];
        muscleInput.m_CycleOffset = node.m_CycleOffsetArray[j];
        if (human)
            EvaluateClipMusclePrevTime(*constant, muscleInput, *motion, clipMemory);
        else if (rootBone)
            EvaluateClipRootMotionDeltaX(*constant, muscleInput, *motion, clipMemory);

        // The first clip of layer 0 is sampled straight into the final output, which saves a copy
        // when it turns out to be the only one. BlendDynamicStates relies on this placement.
        ValueArray& values = output && c == 0 ? *output->m_OutputValues : *clips.m_DynamicValuesBlending[c];
        float normalized, cycles;
        ClipInput clipInput;
        clipInput.m_Time = ComputeClipTime(state.m_NormalizedTime, constant->m_StartTime, constant->m_StopTime,
                                           constant->m_CycleOffset + muscleInput.m_CycleOffset, constant->m_LoopTime, muscleInput.m_Reverse,
                                           normalized, cycles);
        // sampled is one buffer shared by all clips, so everything taken from it must be read
        // before the next pass of the loop.
        EvaluateClip(constant->m_Clip.Get(), &clipInput, &clipMemory, &sampled);

        ValuesFromClip(*binding->m_DynamicDefaults, *constant, sampled, record.m_Bindings, set.m_IntegerRemapByteStride, values,
                       *cw.m_ClipReadMask);
        // The clip mask is overwritten by the next clip, so its slots are gathered here into the
        // mask for the whole layer.
        OrValueMask(cw.m_LayerReadMask, cw.m_ClipReadMask);
        const bool loopBlend = constant->m_LoopTime && constant->m_LoopBlend;
        // Start values serve the additive subtraction and both sets serve the loop correction;
        // other clips skip the work.
        if (additive || loopBlend)
            DeltasFromClip(*constant, record.m_Bindings, *cw.m_ClipReadMask, *cw.m_ClipStartValues, *cw.m_ClipStopValues);

        if (human || rootBone)
        {
            if (human)
            {
                human::HumanPose& pose = *clips.m_HumanPoseBlending[c];
                ClipMuscleInput targeted = muscleInput;
                // Keeps the index within 0 to 5, so -1 becomes 0 and 9 becomes 5.
                targeted.m_TargetIndex = input->m_TargetIndex < 0 ? 0 : (input->m_TargetIndex > 5 ? 5 : input->m_TargetIndex);
                targeted.m_TargetTime = input->m_TargetTime;
                EvaluateClipMuscle(*constant, targeted, sampled.m_Values, *motion, pose, clipMemory);
                // An additive layer needs the change relative to the clip's own start pose, not
                // the pose itself.
                if (additive)
                {
                    human::HumanPose& start = *workspace->m_ScratchHumanPose;
                    GetHumanPose(*constant, constant->m_ValueArrayDelta.Get(), start);
                    if (constant->m_Mirror)
                        human::HumanPoseMirror(start, start);
                    // The clip's motion is folded into the root before the subtraction, as the
                    // separate motion record is cleared a few steps later. Clearing it earlier
                    // would lose m_MotionX.
                    pose.m_RootX = math::xformMul(motion->m_MotionX, pose.m_RootX);
                    human::HumanPoseSub(pose, pose, start);
                    // Goals are reset to identity, so an additive pose brings no foot or hand
                    // targets of its own.
                    for (human::HumanGoal& goal : pose.m_GoalArray)
                        goal.m_X = math::xform();
                    MotionOutputClear(motion);
                }
            }
            else if (additive)
                MotionOutputClear(motion);
            else
                ComputeRootMotion(binding, *motion, values, workspace);

            const int32_t gravity = set.m_GravityValueIndex;
            // A gravity curve in the clip wins. Otherwise the weight is 1 when the clip keeps its
            // vertical motion in the pose, else 0. This comes after the branches above because
            // clearing the motion would wipe it.
            if (gravity != -1 && cw.m_ClipReadMask->m_FloatValues[gravity])
                motion->m_GravityWeight = values.m_FloatValues[gravity];
            else
                motion->m_GravityWeight = constant->m_LoopBlendPositionY ? 1.0f : 0.0f;
        }

        if (additive)
            ValueArraySub(cw.m_ClipStartValues, &values, cw.m_ClipReadMask);
        // Corrects the loop seam according to how far the clip has played, after any additive
        // subtraction and after root motion has been taken out of the values.
        if (loopBlend)
            ValueArrayLoop(cw.m_ClipStartValues, cw.m_ClipStopValues, &values, normalized, cw.m_ClipReadMask);

        // A leaf weight of 0.5 in a state weighted 0.3 gives 0.15. The layer's own weight is not
        // included; it is applied when the layer is merged.
        factors[c] = node.m_WeightArray[j] * nodeWeight;
        // Records the clip as played. The counter runs on over all layers and is reset once in
        // EvaluateAvatarLayers.
        BlendingClip& played = cw.m_BlendingClips[cw.m_BlendingClipCount++];
        played.m_ControllerClipIndex = record.m_ControllerClipIndex;
        played.m_LayerIndex = layerIndex;
        played.m_Weight = factors[c];
        float ownNormalized, ownCycles;
        // Uses the clip's own cycle offset only, while m_LeafClipTime also includes the offset of
        // the blend node. The two extra results are not needed here.
        played.m_ClipTime = ComputeClipTime(state.m_NormalizedTime, constant->m_StartTime, constant->m_StopTime, constant->m_CycleOffset,
                                            constant->m_LoopTime, muscleInput.m_Reverse, ownNormalized, ownCycles);
        played.m_LeafClipTime = clipInput.m_Time;
        played.m_PreviousClipTime = ComputeClipTime(state.m_PreviousNormalizedTime, constant->m_StartTime, constant->m_StopTime,
                                                    constant->m_CycleOffset, constant->m_LoopTime, muscleInput.m_Reverse, ownNormalized,
                                                    ownCycles);
        played.m_Reverse = muscleInput.m_Reverse;
        // Tells that state time itself ran backwards, which is independent of the reverse flag on
        // the leaf.
        played.m_PlayedBackwards = state.m_NormalizedTime < state.m_PreviousNormalizedTime;
        clipCount = c + 1;
    }
}

// Returns the number of clips played and leaves the layer's slot mask in m_LayerReadMask for the
// caller. The layer must have a state machine, since its index is used unchecked here.
uint32_t EvaluateOneLayer(const ControllerBindingConstant* binding, const AvatarInput* input, int32_t layerIndex,
                          BlendingState<false>* layerResult, AvatarMemory* memory, AvatarWorkspace* workspace, AvatarOutput* output,
                          AnimationSetMemory* setMemory, bool& direct)
{
    const ControllerConstant* controller = binding->m_ControllerConstant;
    const LayerConstant& layer = *controller->m_LayerArray[layerIndex];
    const AvatarConstant* avatar = binding->m_AvatarConstant;
    ControllerMemory* cm = memory->m_ControllerMemory.Get();
    ControllerWorkspace& cw = *workspace->m_ControllerWorkspace;
    BlendingState<true>& clips = *cw.m_ClipBlending;
    const bool human = IsHuman(avatar), rootBone = HasRootMotionBone(avatar);
    const bool additive = layer.m_LayerBlendingMode == 1;
    const human::BodyMask mask = BodyMaskFrom(layer.m_BodyMask);
    const uint32_t motionSet = layer.m_StateMachineMotionSetIndex;
    const statemachine::StateMachineMemory& machineMemory = *cm->m_StateMachineMemory[layer.m_StateMachineIndex];
    const statemachine::StateMachineOutput& machine = *cw.m_StateMachineOutputs[layer.m_StateMachineIndex];
    // Indexed by layer rather than by machine, because layers sharing a machine play different
    // clips and so reach different mixes.
    BlendingState<false>& snapshot = cm->m_InteruptedTransitionsBlendingStateArray[layerIndex];
    const float blend = machine.m_TransitionBlend;

    uint32_t count = 0;
    SetValueMask(cw.m_LayerReadMask, false);
    if (machineMemory.m_InInterruptedTransition)
    {
        // The frozen result of the interrupted transition plays as the first clip.
        clips.m_BlendFactor[0] = 1.0f - blend;
        // The snapshot is copied into slot 0 instead of being referenced, because the blending
        // helpers below may write a new snapshot over it during the same call.
        ValueArrayCopy(snapshot.m_DynamicValuesBlending.Get(), clips.m_DynamicValuesBlending[0]);
        CopyValueMask(cw.m_ClipReadMask, snapshot.m_DynamicValuesBlendingMask.Get());
        OrValueMask(cw.m_LayerReadMask, cw.m_ClipReadMask);
        if (human || rootBone)
            MotionOutputCopy(clips.m_MotionBlending[0], snapshot.m_MotionBlending.Get(), rootBone, human, mask);
        if (human)
            human::HumanPoseCopy(*clips.m_HumanPoseBlending[0], *snapshot.m_HumanPoseBlending);
        count = 1;
        // The snapshot stands where layer 0's first clip would have gone into the output.
        if (output)
            ValueArrayCopy(clips.m_DynamicValuesBlending[0], output->m_OutputValues, cw.m_ClipReadMask);
    }
    else
    {
        // If the next state has no clips for this motion set, the current one keeps full weight.
        // At a blend of 0.25 it would otherwise drop to 0.75 with nothing to fill the rest.
        const bool nextPlays = LeafList(machine.m_NextState, motionSet).m_Count > 0;
        EvaluateBlendNode(binding, input, layerIndex, additive, true, count, cm, workspace, output, setMemory, clips.m_BlendFactor,
                          nextPlays ? 1.0f - blend : 1.0f);
    }
    // The mirror case: the next state plays at full weight unless something stands on the other
    // side, be it the current state or the interrupted mix.
    const bool currentPlays = LeafList(machine.m_CurrentState, motionSet).m_Count > 0;
    EvaluateBlendNode(binding, input, layerIndex, additive, false, count, cm, workspace, output, setMemory, clips.m_BlendFactor,
                      currentPlays || machineMemory.m_InInterruptedTransition ? blend : 1.0f);

    // While a transition runs, the mix is saved on each evaluation, so that an interruption has a
    // starting point.
    const bool inTransition = machineMemory.m_InTransition;
    direct = BlendDynamicStates(*binding->m_DynamicDefaults, *cw.m_LayerReadMask, clips.m_DynamicValuesBlending, clips.m_BlendFactor,
                                int32_t(count), *layerResult->m_DynamicValuesBlending, inTransition ? snapshot.m_DynamicValuesBlending.Get() : nullptr,
                                inTransition ? snapshot.m_DynamicValuesBlendingMask.Get() : nullptr, output, additive);
    if (human || rootBone)
        BlendMotionStates(clips.m_MotionBlending, clips.m_BlendFactor, int32_t(count), layerResult->m_MotionBlending.Get(),
                          inTransition ? snapshot.m_MotionBlending.Get() : nullptr, rootBone, human, mask);
    if (human)
    {
        BlendHumanStates(clips.m_HumanPoseBlending, clips.m_BlendFactor, int32_t(count), layerResult->m_HumanPoseBlending.Get(),
                         inTransition ? snapshot.m_HumanPoseBlending.Get() : nullptr);
        // A zero step would divide by zero; the speeds then stay at the zeros set before the first
        // layer.
        if (input->m_DeltaTime != 0.0f)
            MeasureFeetSpeeds(clips, count, input->m_DeltaTime, *workspace);
    }
    return count;
}

// Merges the layers in index order into the output, fills what they left open, and finally updates
// the pivot and the avatar transform for humans.
void EvaluateAvatarLayers(const ControllerBindingConstant* binding, const AvatarInput* input, AvatarOutput* output, AvatarMemory* memory,
                          AvatarWorkspace* workspace, AnimationSetMemory* setMemory)
{
    const AvatarConstant* avatar = binding->m_AvatarConstant;
    const ControllerConstant* controller = binding->m_ControllerConstant;
    const AnimationSet& set = *binding->m_AnimSet;
    ControllerMemory* cm = memory->m_ControllerMemory.Get();
    ControllerWorkspace& cw = *workspace->m_ControllerWorkspace;
    const bool human = IsHuman(avatar), rootBone = HasRootMotionBone(avatar);

    // Everything counts as unwritten at first. Slots still set after the last layer receive
    // defaults.
    SetValueMask(cw.m_UnwrittenMask, true);
    cw.m_BlendingClipCount = 0;
    if (human || rootBone)
        MotionOutputClear(output->m_OutputMotion);
    if (human)
        workspace->m_LeftFootSpeedT = workspace->m_LeftFootSpeedQ = workspace->m_RightFootSpeedT = workspace->m_RightFootSpeedQ = 0.0f;

    if (controller && cm && !cm->m_StateMachineMemory.IsNull())
    {
        BlendingState<false>& result = cw.m_LayerBlending;
        for (uint32_t i = 0; i < controller->m_LayerCount; ++i)
        {
            const LayerConstant& layer = *controller->m_LayerArray[i];
            if (layer.m_StateMachineIndex == kNoStateMachine)
                continue;
            const statemachine::StateMachineMemory& machineMemory = *cm->m_StateMachineMemory[layer.m_StateMachineIndex];
            // Layer 0 is the base and ignores its stored weight. Later ones multiply theirs by the
            // automatic weight of their motion set: 0.5 and 0.8 give 0.4.
            const float weight =
                i == 0 ? 1.0f : cm->m_LayerWeights[i] * machineMemory.m_MotionSetAutoWeightArray[layer.m_StateMachineMotionSetIndex];
            const bool additive = layer.m_LayerBlendingMode == 1;
            const human::BodyMask mask = BodyMaskFrom(layer.m_BodyMask);
            bool direct = false;
            // Only layer 0 gets the output pointer, so only it can report direct; a later layer
            // sampling there would overwrite the earlier ones.
            const uint32_t count = EvaluateOneLayer(binding, input, int32_t(i), &result, memory, workspace, i == 0 ? output : nullptr,
                                                    setMemory, direct);
            // Narrows the layer to the slots it is allowed to drive, before the mask decides what
            // is merged.
            if (set.m_LayerValueMasks && set.m_LayerValueMasks[i])
                AndValueMask(cw.m_LayerReadMask, set.m_LayerValueMasks[i]);
            // A later layer that played nothing holds only what an earlier frame left in its records.
            if (i > 0 && count == 0)
                continue;

            // The values are already in place, so only the bookkeeping is done. Slots outside the
            // layer's mask stay unwritten and are set to defaults at the end, even if sampling
            // touched them.
            if (direct)
            {
                CopyValueMask(cw.m_UnwrittenMask, cw.m_LayerReadMask);
                InvertValueMask(cw.m_UnwrittenMask);
            }
            else
                ValueArrayAdd(binding->m_DynamicDefaults, result.m_DynamicValuesBlending.Get(), cw.m_LayerReadMask, weight, additive,
                              output->m_OutputValues, cw.m_UnwrittenMask);
            if (human || rootBone)
            {
                // Later layers without clips have already been skipped, so the clearing branch is
                // reached only when layer 0 played nothing.
                if (count > 0 || i > 0)
                    AddMotionLayer(*result.m_MotionBlending, int32_t(i), weight, additive, *output->m_OutputMotion,
                                   rootBone && binding->m_LayerMovesRootBone[i], human, mask);
                else
                    MotionOutputClear(output->m_OutputMotion);
            }
            if (human)
            {
                if (count > 0 || i > 0)
                    AddHumanLayer(*avatar->m_Human, *result.m_HumanPoseBlending, mask, int32_t(i), weight, additive, *output->m_FullHumanPose,
                                  *output->m_BodyHumanPose);
                else
                {
                    human::HumanPoseClear(*output->m_FullHumanPose);
                    human::HumanPoseClear(*output->m_BodyHumanPose);
                }
            }
        }
        ValueArrayCopy(binding->m_DynamicDefaults, output->m_OutputValues, cw.m_UnwrittenMask);
        // Runs last, so the controller values written here stand over both animated values and
        // defaults.
        if (set.m_ControllerToDynamicIndex)
            ValueArrayCopy(binding->m_DynamicConstant, output->m_OutputValues, controller->m_Values.Get(), cm->m_Values.Get(),
                           set.m_ControllerToDynamicIndex);
    }

    if (human)
    {
        MotionOutput& motion = *output->m_OutputMotion;
        // The first evaluation has no pivot stored from an earlier one to compare with.
        if (!memory->m_FirstEval)
        {
            // The point between the feet at the previous step, using the weight stored then. Its
            // distance from the stored pivot is the drift to be corrected.
            const float4 pivot = Lerp(motion.m_PrevLeftFootX.t, motion.m_PrevRightFootX.t, memory->m_PivotWeight);
            const float4 d = memory->m_Pivot - pivot;
            // The vertical part is dropped so that the correction moves the avatar only along the
            // ground.
            const float4 flat(d.x(), 0.0f, d.z(), d.w());
            const float w = input->m_FeetPivotWeight;
            motion.m_DX.t = motion.m_DX.t + math::quatMulVec(motion.m_DX.q, motion.m_DX.s * flat) * float4(w, w, w, w);
        }
        const float left = workspace->m_LeftFootSpeedT, right = workspace->m_RightFootSpeedT;
        // Favours the slower foot as pivot: left at 1 and right at 0 give 1.25 / 1.5, about 0.83,
        // which lies towards the right foot. The constants keep the division valid and give 0.5
        // when both feet rest.
        const float weight = (left + 0.25f) / (left + right + 0.5f);
        memory->m_PivotWeight = weight < 0.0f ? 0.0f : (weight > 1.0f ? 1.0f : weight);
        memory->m_Pivot = Lerp(output->m_FullHumanPose->m_GoalArray[0].m_X.t, output->m_FullHumanPose->m_GoalArray[1].m_X.t,
                               memory->m_PivotWeight);
        // Scaling is done on a copy, so the motion record and the pivot stay in unscaled units.
        math::xform delta = motion.m_DX;
        const float scale = avatar->m_Human->m_Scale;
        delta.t = delta.t * float4(scale, scale, scale, scale);
        workspace->m_FrameAvatarX = math::xformMul(memory->m_AvatarX, delta);
    }
}

// Fills the chain from the parent of highest rank down to node. The stop node itself is not
// written: in a chain 0-1-2-3 with node 3 and stop 0, entries 1, 2 and 3 are set. out is indexed
// by chain node, while defaults and slot maps use the avatar node found through nodeMap.
void SkeletonPoseFromValue(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& defaults, const ValueArray& values,
                           const SkeletonTQSMap* map, const int32_t* nodeMap, skeleton::SkeletonPose& out, int32_t node, int32_t stop)
{
    if (node == -1 || node == stop)
        return;
    SkeletonPoseFromValue(skeleton, defaults, values, map, nodeMap, out, skeleton.m_Node[node].m_ParentId, stop);
    const int32_t avatarNode = nodeMap[node];
    const SkeletonTQSMap& slots = map[avatarNode];
    const math::xform& fallback = defaults.m_X[avatarNode];
    math::xform& x = out.m_X[node];
    x.t = slots.m_TranslationSlot != -1 ? values.m_PositionValues[slots.m_TranslationSlot] : fallback.t;
    x.q = slots.m_RotationSlot != -1 ? values.m_QuaternionValues[slots.m_RotationSlot] : fallback.q;
    x.s = slots.m_ScaleSlot != -1 ? values.m_ScaleValues[slots.m_ScaleSlot] : fallback.s;
}

// The inverse of SkeletonPoseFromValue over the same range of nodes. Components without a slot
// have nowhere to go and are dropped.
void ValueFromSkeletonPose(const skeleton::Skeleton& skeleton, const skeleton::SkeletonPose& pose, const SkeletonTQSMap* map,
                           const int32_t* nodeMap, ValueArray& values, int32_t node, int32_t stop)
{
    if (node == -1 || node == stop)
        return;
    ValueFromSkeletonPose(skeleton, pose, map, nodeMap, values, skeleton.m_Node[node].m_ParentId, stop);
    const SkeletonTQSMap& slots = map[nodeMap[node]];
    const math::xform& x = pose.m_X[node];
    if (slots.m_TranslationSlot != -1)
        values.m_PositionValues[slots.m_TranslationSlot] = x.t;
    if (slots.m_RotationSlot != -1)
        values.m_QuaternionValues[slots.m_RotationSlot] = x.q;
    if (slots.m_ScaleSlot != -1)
        values.m_ScaleValues[slots.m_ScaleSlot] = x.s;
}

// Takes motionX out of the last bone of the root motion chain while keeping its global placement.
// With the motion at x = 5, the bone at x = 5.2 and nothing in between, the bone's local x becomes
// 0.2. Both poses are scratch space.
void AdjustPoseForMotion(const ControllerBindingConstant* binding, const math::xform& motionX, ValueArray& values,
                         skeleton::SkeletonPose& local, skeleton::SkeletonPose& global)
{
    const AvatarConstant& avatar = *binding->m_AvatarConstant;
    const skeleton::Skeleton* chain = avatar.m_RootMotionSkeleton.Get();
    if (!chain || chain->m_Count == 0)
        return;
    const int32_t last = int32_t(chain->m_Count) - 1;
    const int32_t* nodeMap = avatar.m_RootMotionSkeletonIndexArray.Get();
    // Entry 0 is not filled here, because the walk stops before it. It must already be identity,
    // which is why the function resets it before writing back.
    SkeletonPoseFromValue(*chain, *avatar.m_AvatarSkeletonPose, values, binding->m_TransformSlots, nodeMap, local, last, 0);
    skeleton::SkeletonPoseComputeGlobal(chain, &local, &global);
    local.m_X[0] = motionX;
    // Moves the parents under motionX but leaves the last bone's global transform from the first
    // pass, which the next step needs unchanged.
    if (avatar.m_RootMotionBoneIndex > 0)
        skeleton::SkeletonPoseComputeGlobal(chain, &local, &global, last - 1, 0);
    // Expresses the unmoved bone relative to its moved parent, which is what removes the motion
    // from it.
    skeleton::SkeletonPoseComputeLocal(chain, &global, &local, last, last);
    local.m_X[0] = math::xform();
    ValueFromSkeletonPose(*chain, local, binding->m_TransformSlots, nodeMap, values, last, 0);
}

// Start, stop and current values are each reduced by the motion at the same moment, so the loop
// correction later compares poses in the same space. The calls share the scratch poses and must
// run one after another.
void ComputeRootMotion(const ControllerBindingConstant* binding, const MotionOutput& motion, ValueArray& values, AvatarWorkspace* workspace)
{
    ControllerWorkspace& cw = *workspace->m_ControllerWorkspace;
    skeleton::SkeletonPose& local = *workspace->m_RootMotionLocalPose;
    skeleton::SkeletonPose& global = *workspace->m_RootMotionGlobalPose;
    AdjustPoseForMotion(binding, motion.m_MotionStartX, *cw.m_ClipStartValues, local, global);
    AdjustPoseForMotion(binding, motion.m_MotionStopX, *cw.m_ClipStopValues, local, global);
    AdjustPoseForMotion(binding, motion.m_MotionX, values, local, global);
}
} // namespace animation
} // namespace kinetra
