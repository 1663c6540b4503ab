/*
 * Mixes root-motion records field by field: reset, masked copy, weighted blend, and the two ways
 * of laying a layer over a result. The operations that take flags turn them into four group
 * switches once, then apply one small step to each transform of the active groups through pointers
 * to members. The gravity weight is a float outside those tables, so each operation handles it
 * separately, under the first group's switch where there are switches.
 */
#include "Runtime/kinetra/animation/MotionOutput.h"

#include "Runtime/kinetra/LinearScaleBlend.h"

namespace kinetra
{
namespace animation
{
namespace
{
using math::float1;
using math::float4;
using math::xform;

struct Groups
{
    bool a, b, c, d;
};

// The root bit counts only for a human. With motion false, human true and a mask that holds the
// root but not every leg bit, a and d are on while b and c stay off.
Groups ActiveGroups(bool motion, bool human, const human::BodyMask& mask)
{
    const bool root = human && mask.test(human::kMaskRootIndex);
    return Groups{motion || root, motion, human && human::MaskHasLegs(mask), root};
}

// The transforms of each group, in field order.
typedef xform MotionOutput::*TransformField;
// A new transform field has to be entered in its group's table and in kAllTransforms. Left out of
// the latter, it would enter a blend with its old value.
const TransformField kGroupA[] = {&MotionOutput::m_DX};
const TransformField kGroupB[] = {&MotionOutput::m_MotionX, &MotionOutput::m_MotionStartX, &MotionOutput::m_MotionStopX};
const TransformField kGroupC[] = {&MotionOutput::m_PrevRootX, &MotionOutput::m_PrevLeftFootX, &MotionOutput::m_PrevRightFootX};
const TransformField kGroupD[] = {&MotionOutput::m_TargetX};

// Calls f(field) for every transform of every active group, groups in the order A, B, C, D.
template<class F>
void ForEachActiveTransform(const Groups& groups, F f)
{
    if (groups.a)
        for (TransformField field : kGroupA)
            f(field);
    if (groups.b)
        for (TransformField field : kGroupB)
            f(field);
    if (groups.c)
        for (TransformField field : kGroupC)
            f(field);
    if (groups.d)
        for (TransformField field : kGroupD)
            f(field);
}

const TransformField kAllTransforms[] = {&MotionOutput::m_DX, &MotionOutput::m_MotionX, &MotionOutput::m_MotionStartX,
                                         &MotionOutput::m_MotionStopX, &MotionOutput::m_PrevRootX, &MotionOutput::m_PrevLeftFootX,
                                         &MotionOutput::m_PrevRightFootX, &MotionOutput::m_TargetX};
} // namespace

void MotionOutputClear(MotionOutput* output)
{
    for (TransformField field : kAllTransforms)
        output->*field = math::xformIdentity();
    output->m_GravityWeight = 0.0f;
}

void MotionOutputCopy(MotionOutput* destination, const MotionOutput* source, bool motion, bool human, const human::BodyMask& mask)
{
    const Groups groups = ActiveGroups(motion, human, mask);
    ForEachActiveTransform(groups, [&](TransformField field) { destination->*field = source->*field; });
    if (groups.a)
        destination->m_GravityWeight = source->m_GravityWeight;
}

void MotionOutputBlend(MotionOutput* output, const MotionOutput* const* sources, const float* weights, uint32_t count, bool motion,
                       bool human, const human::BodyMask& mask)
{
    // The accumulators start empty: zero rotations, not the identity.
    const xform empty(float4(0.0f, 0.0f, 0.0f, 0.0f), float4(0.0f, 0.0f, 0.0f, 0.0f), float4(1.0f, 1.0f, 1.0f, 1.0f));
    // The output is cleared before a source is read, so it must not be one of the sources.
    for (TransformField field : kAllTransforms)
        output->*field = empty;
    output->m_GravityWeight = 0.0f;

    const Groups groups = ActiveGroups(motion, human, mask);
    const float4 zero(0.0f, 0.0f, 0.0f, 0.0f);
    float weightSum = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        const MotionOutput& source = *sources[i];
        const float1 w(weights[i]);
        weightSum += weights[i];
        ForEachActiveTransform(groups, [&](TransformField field) {
            xform& x = output->*field;
            const xform& from = source.*field;
            // Translations are not divided by the weight sum: 4 at weight 0.5 and 8 at weight 0.25
            // add up to 4.
            x.t += from.t * w;
            // Each source joins the hemisphere of the sum so far (a dot product of 0 counts as positive).
            const float4 d = math::dot(x.q, from.q);
            x.q += math::select(d.v < zero.v, -from.q, from.q) * w;
        });
        if (groups.a)
            output->m_GravityWeight += weights[i] * source.m_GravityWeight;
    }

    // The weight missing to 1 is the identity rotation's; clamped to [0, 1], a NaN sum leaves it NaN.
    float rest = 1.0f - weightSum;
    // Weights of 0.5 and 0.25 leave 0.25 for the identity; a sum of 1.5 gives -0.5, which is
    // clamped to 0.
    rest = rest < 0.0f ? 0.0f : rest > 1.0f ? 1.0f : rest;
    const float4 identityPart(0.0f, 0.0f, 0.0f, rest);
    ForEachActiveTransform(groups, [&](TransformField field) {
        xform& x = output->*field;
        x.q = math::quatNormalize(x.q + identityPart);
    });
    // Turns the sum into an average: gravity weights 1 and 0 at 0.25 each give 0.25 / 0.5 = 0.5. A
    // weight sum of 0 or less skips the division.
    if (groups.a && weightSum > 0.0f)
        output->m_GravityWeight /= weightSum;
}

void MotionAddAdditiveLayer(MotionOutput* output, const MotionOutput* layer, float weight, bool motion, bool human, const human::BodyMask& mask)
{
    const Groups groups = ActiveGroups(motion, human, mask);
    const float1 w(weight);
    // The weighted layer transform multiplies from the right, so it acts in the frame of the
    // accumulated output. Swapping the factors would change the result wherever rotations are
    // involved.
    ForEachActiveTransform(groups, [&](TransformField field) { output->*field = math::xformMul(output->*field, lsb::xformWeight(layer->*field, w)); });
    if (groups.a)
        output->m_GravityWeight += layer->m_GravityWeight * weight;
}

void MotionAddOverrideLayer(MotionOutput* output, const MotionOutput* layer, float weight, bool motion, bool human, const human::BodyMask& mask)
{
    // The negated comparison matters: weight >= 1 is false for a weight that is not a number and
    // would send it on into the blend.
    if (!(weight < 1.0f))
    {
        MotionOutputCopy(output, layer, motion, human, mask);
        return;
    }
    const Groups groups = ActiveGroups(motion, human, mask);
    const float1 w(weight);
    ForEachActiveTransform(groups, [&](TransformField field) { output->*field = lsb::xformBlend(output->*field, layer->*field, w); });
    if (groups.a)
        output->m_GravityWeight += (layer->m_GravityWeight - output->m_GravityWeight) * weight;
}
} // namespace animation
} // namespace kinetra
