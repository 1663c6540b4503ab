#pragma once
// The root-motion record of one evaluation (of a clip, a state or a layer) and the operations that
// mix such records. Each operation works on four groups of fields, switched on by the motion flag
// (generic root motion), the human flag (humanoid avatar) and the human body mask:
//   A  m_DX and m_GravityWeight                      motion, or human with the root bit
//   B  m_MotionX, m_MotionStartX, m_MotionStopX      motion
//   C  m_PrevRootX, m_PrevLeftFootX, m_PrevRightFootX  human with every leg bit
//   D  m_TargetX                                      human with the root bit
// Fields of an inactive group are not read from the sources.
#include <cstdint>

#include "Runtime/kinetra/human/BodyMask.h"
#include "Runtime/kinetra/math/Xform.h"

namespace kinetra
{
namespace animation
{
struct alignas(16) MotionOutput
{
    math::xform m_DX;             // delta from the previous to the current time, in the previous motion frame
    math::xform m_MotionX;        // motion transform at the current time
    math::xform m_MotionStartX;   // the clip's motion transform at its start
    math::xform m_MotionStopX;    // the clip's motion transform at its stop
    math::xform m_PrevRootX;      // root (body) transform at the previous time
    math::xform m_PrevLeftFootX;  // left foot goal at the previous time
    math::xform m_PrevRightFootX; // right foot goal at the previous time
    math::xform m_TargetX;        // target-matching transform
    float m_GravityWeight = 0.0f;

    static const char* GetTypeString() { return "MotionOutput"; }
    static constexpr bool kMightContainPPtr = false;
    // Blob layout only (MemorySnapshot.cpp).
    template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Every transform the identity, the gravity weight 0.
void MotionOutputClear(MotionOutput* output);
// The active groups of source, whole transforms (group A with its gravity weight); the other
// groups of destination keep their values.
void MotionOutputCopy(MotionOutput* destination, const MotionOutput* source, bool motion, bool human, const human::BodyMask& mask);
// The weighted blend of count sources: translations summed, rotations summed into one hemisphere
// with the identity filling a weight sum below 1 and normalised, scales one, the gravity weight
// divided by the weight sum. Inactive groups are left cleared for accumulation (zero translation,
// all four rotation lanes 0, unit scale, gravity weight 0).
void MotionOutputBlend(MotionOutput* output, const MotionOutput* const* sources, const float* weights, uint32_t count, bool motion,
                       bool human, const human::BodyMask& mask);
// output.X = output.X · xformWeight(layer.X, weight) for every active transform.
void MotionAddAdditiveLayer(MotionOutput* output, const MotionOutput* layer, float weight, bool motion, bool human,
                            const human::BodyMask& mask);
// output.X = xformBlend(output.X, layer.X, weight) for every active transform; at a weight of 1 or
// more (or not a number) a copy of the layer's active groups.
void MotionAddOverrideLayer(MotionOutput* output, const MotionOutput* layer, float weight, bool motion, bool human,
                            const human::BodyMask& mask);
} // namespace animation
} // namespace kinetra
