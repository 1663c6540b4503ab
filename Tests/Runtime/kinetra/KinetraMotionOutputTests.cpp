/*
 * Checks the leg test on body masks and the clear, blend, copy, override and additive operations
 * on MotionOutput records. A table of member pointers assigns each transform field a group letter;
 * the helpers fill records through it and compare them group by group. Each operation takes a
 * motion flag, a human flag and a body mask, which together choose the groups it works on.
 * Blending clears the groups it does not work on, while copying and layering leave them as they
 * were.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/kinetra/LinearScaleBlend.h"
#include "Runtime/kinetra/animation/MotionOutput.h"
#include "Tests/Runtime/kinetra/KinetraTestSupport.h"

using kinetra::animation::MotionOutput;
using kinetra::human::BodyMask;
using math::float1;
using math::float4;
using math::xform;

namespace
{
// Pointer to a transform member, so one loop can visit the fields by name. A transform missing
// from the table below is neither filled nor compared by the helpers; m_GravityWeight is a float,
// so they handle it separately.
typedef xform MotionOutput::*MotionField;
// The transforms in field order, with the group each belongs to.
const std::pair<MotionField, char> kMotionFields[] = {
    {&MotionOutput::m_DX, 'A'},           {&MotionOutput::m_MotionX, 'B'},      {&MotionOutput::m_MotionStartX, 'B'},
    {&MotionOutput::m_MotionStopX, 'B'},  {&MotionOutput::m_PrevRootX, 'C'},    {&MotionOutput::m_PrevLeftFootX, 'C'},
    {&MotionOutput::m_PrevRightFootX, 'C'}, {&MotionOutput::m_TargetX, 'D'},
};

// Sets the root bit and the leg bits independently; the other bits stay clear.
BodyMask MakeBodyMask(bool root, bool legs)
{
    BodyMask mask;
    mask.set(kinetra::human::kMaskRootIndex, root);
    // The leg range straddles two 32-bit words: bits 19 to 31 lie in word 0, bits 32 to 34 in word
    // 1.
    for (uint32_t i = 19; i <= 34; ++i)
        mask.set(i, legs);
    return mask;
}

// Every transform of the record the same one.
MotionOutput Uniform(const xform& x, float gravity)
{
    MotionOutput output;
    for (const auto& [field, group] : kMotionFields)
        output.*field = x;
    output.m_GravityWeight = gravity;
    return output;
}

// Distinct transforms per field, so that a field copied from the wrong place shows.
MotionOutput Distinct(float base)
{
    MotionOutput output;
    float k = base;
    for (const auto& [field, group] : kMotionFields)
    {
        // Translation, rotation and x scale all depend on k. With k = 1 the translation is (1, -1,
        // 2) and the x scale 2.
        output.*field = xform(float4(k, -k, 2.0f * k, 0.0f), Normalized(float4(0.1f * k, 0.2f, -0.05f * k, 1.0f)), float4(1.0f + k, 2.0f, 3.0f, 1.0f));
        // Base 1 uses k from 1 to 8 and base 20 from 20 to 27, so records with those bases share
        // no transform.
        k += 1.0f;
    }
    output.m_GravityWeight = base;
    return output;
}

// Compares fields whose group letter occurs in groups with expected, and the remaining ones with
// otherwise. An empty string therefore demands that the whole record equal otherwise.
void ExpectGroups(const MotionOutput& expected, const MotionOutput& actual, const std::string& groups, const MotionOutput& otherwise,
                  float tolerance)
{
    for (const auto& [field, group] : kMotionFields)
    {
        const bool active = groups.find(group) != std::string::npos;
        EXPECT_TRUE(XformNear(active ? expected.*field : otherwise.*field, actual.*field, tolerance)) << "group " << group;
    }
    // The gravity weight goes with group A, the group of m_DX.
    const bool gravity = groups.find('A') != std::string::npos;
    EXPECT_NEAR(gravity ? expected.m_GravityWeight : otherwise.m_GravityWeight, actual.m_GravityWeight, tolerance);
}
} // namespace

TEST(BodyMask, HasLegsWhenEveryLegBitIsSet)
{
    EXPECT_FALSE(kinetra::human::MaskHasLegs(BodyMask()));
    EXPECT_TRUE(kinetra::human::MaskHasLegs(MakeBodyMask(false, true)));
    EXPECT_TRUE(kinetra::human::MaskHasLegs(BodyMask().set()));
    // Clears one leg bit at a time: both ends of the range and both sides of the word boundary.
    for (uint32_t missing : {19u, 31u, 32u, 34u})
        EXPECT_FALSE(kinetra::human::MaskHasLegs(MakeBodyMask(true, true).reset(missing))) << missing;
    // Bit i lives in word i / 32 at position i mod 32.
    EXPECT_EQ(0x80000001u, MakeBodyMask(true, false).set(31).word(0));
    // Bits 32, 33 and 34 become bits 0, 1 and 2 of word 1, hence 0x7.
    EXPECT_EQ(0x7u, MakeBodyMask(false, true).word(1));
}

TEST(MotionOutput, ClearGivesIdentities)
{
    MotionOutput output = Distinct(3.0f);
    kinetra::animation::MotionOutputClear(&output);
    // All four groups are active, so the last record argument is never consulted. Zero tolerance
    // demands exact identities.
    ExpectGroups(Uniform(xform(), 0.0f), output, "ABCD", output, 0.0f);
}

TEST(MotionOutput, BlendWeighsTheActiveGroups)
{
    const float4 q1 = Normalized(float4(0.1f, 0.3f, 0.0f, 0.9f)), q2 = Normalized(float4(-0.2f, 0.1f, 0.2f, 0.9f));
    const float4 t1(1.0f, 2.0f, 3.0f, 0.0f), t2(-4.0f, 0.0f, 8.0f, 0.0f), one(1.0f, 1.0f, 1.0f, 1.0f);
    // Its dot product with the identity rotation is -0. Testing the sign bit instead of comparing
    // with zero would negate it and give (0.3, 0.4, 0, 0.5) instead of (-0.3, -0.4, 0, 0.5).
    const float4 negativeZero(-0.6f, -0.8f, -0.0f, -0.0f);
    // What a blend leaves in the groups it does not work on.
    const MotionOutput cleared = Uniform(xform(float4(), float4(), one), 0.0f);

    const struct
    {
        const char* name;
        // The number of weights is also the source count passed to the blend, so a single weight
        // leaves the second source unread.
        std::vector<float> weights;
        float4 firstQ, secondQ;
        bool motion, human, root, legs;
        // Motion activates A and B. For a human, the root bit activates A and D, and the leg bits
        // C.
        const char* groups;
        xform expected;
        float gravity;
    } cases[] = {
        {"no sources", {}, q1, q2, true, false, false, false, "AB", xform(), 0.0f},
        {"0.2 and 0.3: the identity fills the rest", {0.2f, 0.3f}, q1, q2, true, false, false, false, "AB",
         xform(t1 * 0.2f + t2 * 0.3f, Normalized(q1 * 0.2f + q2 * 0.3f + float4(0.0f, 0.0f, 0.0f, 0.5f)), one), (0.2f * 2.0f + 0.3f * 4.0f) / 0.5f},
        {"0.9 and 0.6: nothing to fill", {0.9f, 0.6f}, q1, q2, true, false, false, false, "AB",
         xform(t1 * 0.9f + t2 * 0.6f, Normalized(q1 * 0.9f + q2 * 0.6f), one), (0.9f * 2.0f + 0.6f * 4.0f) / 1.5f},
        {"human with legs and no root", {0.5f, 0.5f}, q1, q2, false, true, false, true, "C",
         xform(t1 * 0.5f + t2 * 0.5f, Normalized(q1 + q2), one), 0.0f},
        {"human with root and legs", {0.5f, 0.5f}, q1, q2, false, true, true, true, "ACD",
         xform(t1 * 0.5f + t2 * 0.5f, Normalized(q1 + q2), one), 3.0f},
        {"human with the root only", {1.0f}, q1, q2, false, true, true, false, "AD", xform(t1, q1, one), 2.0f},
        // Zero rotations (the inactive groups of an earlier blend) summing to nothing: the identity.
        {"an empty rotation sum", {0.6f, 0.6f}, float4(), float4(), true, false, false, false, "AB",
         xform(t1 * 0.6f + t2 * 0.6f, float4(0.0f, 0.0f, 0.0f, 1.0f), one), (0.6f * 2.0f + 0.6f * 4.0f) / 1.2f},
        {"opposite rotations", {0.5f, 0.5f}, q1, -q1, true, false, false, false, "AB", xform(t1 * 0.5f + t2 * 0.5f, q1, one), 3.0f},
        {"a dot product of −0 does not flip", {0.5f, 0.5f}, float4(0.0f, 0.0f, 0.0f, 1.0f), negativeZero, true, false, false, false, "AB",
         xform(t1 * 0.5f + t2 * 0.5f, Normalized(float4(-0.3f, -0.4f, 0.0f, 0.5f)), one), 3.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Different scales in the sources: a blend's scales are one.
        const MotionOutput first = Uniform(xform(t1, c.firstQ, float4(2.0f, 2.0f, 2.0f, 1.0f)), 2.0f);
        const MotionOutput second = Uniform(xform(t2, c.secondQ, float4(5.0f, 5.0f, 5.0f, 1.0f)), 4.0f);
        const MotionOutput* sources[] = {&first, &second};
        // Starts from unrelated values, so a field the blend failed to write would show.
        MotionOutput output = Distinct(7.0f);
        kinetra::animation::MotionOutputBlend(&output, sources, c.weights.data(), uint32_t(c.weights.size()), c.motion, c.human,
                                              MakeBodyMask(c.root, c.legs));
        ExpectGroups(Uniform(c.expected, c.gravity), output, c.groups, cleared, 1e-5f);
    }
}

// The mask counts only together with the human flag: with both flags clear, a mask with root and
// legs still changes nothing.
TEST(MotionOutput, CopyAndLayersTouchOnlyTheActiveGroups)
{
    const MotionOutput below = Distinct(1.0f);
    const MotionOutput layer = Distinct(20.0f);
    // What each operation makes of one transform, and of the gravity weight, where active.
    MotionOutput blended03 = below, additive05 = below;
    for (const auto& [field, group] : kMotionFields)
    {
        blended03.*field = kinetra::lsb::xformBlend(below.*field, layer.*field, float1(0.3f));
        // The additive layer is first scaled by its weight, then multiplied onto the right of the
        // transform below.
        additive05.*field = math::xformMul(below.*field, kinetra::lsb::xformWeight(layer.*field, float1(0.5f)));
    }
    // Interpolates the two weights: 1 + 19 * 0.3 = 6.7. The additive case adds the scaled layer
    // instead: 1 + 20 * 0.5 = 11.
    blended03.m_GravityWeight = 1.0f + (20.0f - 1.0f) * 0.3f;
    additive05.m_GravityWeight = 1.0f + 20.0f * 0.5f;

    enum Operation
    {
        kCopy,
        kOverride,
        kAdditive
    };
    const struct
    {
        const char* name;
        Operation operation;
        float weight;
        bool motion, human, root, legs;
        // A reference, so the records above must outlive the table.
        const MotionOutput& expected;
        const char* groups;
    } cases[] = {
        {"copy with the motion flag only", kCopy, 0.0f, true, false, true, true, layer, "AB"},
        {"copy of a humanoid without motion", kCopy, 0.0f, false, true, true, true, layer, "ACD"},
        {"override at 1 copies, scales included", kOverride, 1.0f, true, false, false, false, layer, "AB"},
        {"override at 0.3 blends", kOverride, 0.3f, true, true, true, true, blended03, "ABCD"},
        {"override with both flags clear", kOverride, 0.3f, false, false, true, true, below, ""},
        {"additive at 0.5", kAdditive, 0.5f, true, false, false, false, additive05, "AB"},
        {"additive with both flags clear", kAdditive, 0.5f, false, false, true, true, below, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, since the operations modify the record in place.
        MotionOutput output = below;
        const BodyMask mask = MakeBodyMask(c.root, c.legs);
        switch (c.operation)
        {
            case kCopy: kinetra::animation::MotionOutputCopy(&output, &layer, c.motion, c.human, mask); break;
            case kOverride: kinetra::animation::MotionAddOverrideLayer(&output, &layer, c.weight, c.motion, c.human, mask); break;
            case kAdditive: kinetra::animation::MotionAddAdditiveLayer(&output, &layer, c.weight, c.motion, c.human, mask); break;
        }
        ExpectGroups(c.expected, output, c.groups, below, 1e-5f);
    }
}
