#include "Runtime/kinetra/animation/LayerEvaluation.h"

#include <cstring>

#include "Runtime/kinetra/animation/AnimationSet.h"
#include "Runtime/kinetra/animation/ClipMuscle.h"
#include "Runtime/kinetra/animation/ClipSampling.h"
#include "Runtime/kinetra/animation/ControllerConstant.h"
#include "Runtime/kinetra/animation/EvaluationRecords.h"
#include "Runtime/kinetra/animation/MotionOutput.h"
#include "Runtime/kinetra/generic/ValueArray.h"
#include "Runtime/kinetra/human/Human.h"
#include "Runtime/kinetra/human/HumanPose.h"
#include "Runtime/kinetra/statemachine/StateMachine.h"

namespace kinetra
{
namespace animation
{
namespace
{
using math::float4;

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

human::BodyMask BodyMaskFrom(const human::HumanPoseMask& stored)
{
    human::BodyMask mask;
    for (uint32_t i = 0; i < 59; ++i)
        mask.set(i, ((i < 32 ? stored.word0 >> i : stored.word1 >> (i - 32)) & 1u) != 0);
    return mask;
}

void EvaluateAvatarSM(const AvatarConstant*, const AvatarInput* input, AvatarOutput*, AvatarMemory* memory, AvatarWorkspace* workspace,
                      const ControllerConstant* controller, const AnimationSet& set)
{
    if (!controller)
        return;
    workspace->m_IKOnFeet = false;
    ControllerMemory* cm = memory->m_ControllerMemory.Get();
    ControllerWorkspace* cw = workspace->m_ControllerWorkspace;
    ValueArray* values = cm->m_Values.Get();
    if (cw->m_ConsumedTriggers && values->m_BoolCount != 0)
        std::memset(cw->m_ConsumedTriggers, 0, values->m_BoolCount);

    for (uint32_t i = 0; i < controller->m_StateMachineCount; ++i)
    {
        statemachine::GotoStateRequest* request = nullptr;
        for (uint32_t j = 0; j < controller->m_LayerCount; ++j)
        {
            const LayerConstant& layer = *controller->m_LayerArray[j];
            if (layer.m_StateMachineIndex != i)
                continue;
            const uint32_t motionSet = layer.m_StateMachineMotionSetIndex;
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

void ValuesFromClip(const ValueArray& defaults, const ClipMuscleConstant&, const ClipOutput& clip, const ClipBindings& bindings,
                    int32_t integerRemapByteStride, ValueArray& values, ValueArrayMask& mask)
{
    const float* o = clip.m_Values;
    VectorsFromClip(o, bindings.m_PositionCurves, values.m_PositionCount, 3, 0.0f, defaults.m_PositionValues.Get(),
                    values.m_PositionValues.Get(), mask.m_PositionValues.Get());
    VectorsFromClip(o, bindings.m_QuaternionCurves, values.m_QuaternionCount, 4, 0.0f, defaults.m_QuaternionValues.Get(),
                    values.m_QuaternionValues.Get(), mask.m_QuaternionValues.Get());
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
        const int32_t k = bindings.m_IntCurves && remap ? bindings.m_IntCurves[i] : -1;
        mask.m_IntValues[i] = k != -1;
        if (k == -1)
        {
            values.m_IntValues[i] = defaults.m_IntValues[i];
            continue;
        }
        int32_t entry;
        std::memcpy(&entry, remap + size_t(uint32_t(o[k])) * size_t(integerRemapByteStride), sizeof(entry));
        values.m_IntValues[i] = entry;
    }
}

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

bool BlendDynamicStates(const ValueArray& defaults, const ValueArrayMask& mask, ValueArray** values, const float* weights,
                        int32_t count, ValueArray& out, ValueArray* snapshot, ValueArrayMask* snapshotMask, AvatarOutput* output,
                        bool additive)
{
    bool direct = false;
    if (count == 0)
        ValueArrayCopy(&defaults, &out, &mask);
    else if (count == 1 && FullWeight(weights[0]))
    {
        if (output)
            direct = true;
        else
            ValueArrayCopy(values[0], &out, &mask);
    }
    else
    {
        ValueArray* const first = values[0];
        if (output)
            values[0] = output->m_OutputValues;
        ValueArrayBlend(additive ? nullptr : &defaults, &out, values, weights, uint32_t(count), &mask);
        values[0] = first;
    }
    if (snapshot)
    {
        // The single clip went straight into the output: that is the layer's result to keep.
        ValueArrayCopy(direct ? output->m_OutputValues : &out, snapshot, &mask);
        CopyValueMask(snapshotMask, &mask);
    }
    return direct;
}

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

void AddHumanLayer(const human::Human& human, const human::HumanPose& layer, const human::BodyMask& mask, int32_t layerIndex, float weight,
                   bool additive, human::HumanPose& full, human::HumanPose& body)
{
    if (layerIndex == 0)
    {
        human::HumanPoseCopy(body, layer, mask);
        human::HumanPoseCopy(full, layer, mask);
        return;
    }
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
    if (driven.test(human::kMaskRootIndex))
        add(body);
}
} // namespace animation
} // namespace kinetra
