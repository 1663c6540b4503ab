// Animator clips made by the clip builder: sampled, they follow their source curves, also after the
// clip is stored and read again; a stored muscle clip whose layout does not hold together is refused
// when read, with one error naming the clip (run under AddressSanitizer).
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "Runtime/kinetra/animation/Clip.h"
#include "Runtime/kinetra/animation/ClipMuscle.h"
#include "Runtime/kinetra/animation/ClipSampling.h"
#include "Runtime/kinetra/memory/KinetraAllocator.h"
#include "Tests/Runtime/Animation/AnimationClipTestSupport.h"
#include "Tests/Support/CurveScenarios.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/StoredBytes.h"
#include "Tools/DataBuilder/ClipBuilder.h"

using kinetra::animation::ClipMuscleConstant;

namespace
{
// Makes a binding with a single curve. The dense flag asks for evenly spaced samples instead of
// streamed keys, and a muscle slot of -1 means that the curve belongs to no slot.
ClipBuilder::Binding FloatBinding(uint32_t attribute, AnimationCurve curve, bool dense = false, int32_t muscleSlot = -1)
{
    ClipBuilder::Binding binding;
    binding.binding.attribute = attribute;
    binding.binding.classID = 95;
    binding.curves.push_back(ClipBuilder::Curve{curve, muscleSlot});
    binding.dense = dense;
    return binding;
}

AnimationCurve Keys(std::initializer_list<Keyframe> keys)
{
    AnimationCurve curve;
    for (const Keyframe& key : keys)
        curve.AddKey(key);
    return curve;
}

// Streamed curves (one starting late, one with a step), a dense straight line, a constant and a
// three-curve binding, given out of their curve-index order.
std::vector<ClipBuilder::Binding> SourceBindings()
{
    using CurveScenarios::Key;
    std::vector<ClipBuilder::Binding> bindings;
    // Equal values and flat slopes: this one is expected to end up in the constant clip and so
    // gets the last curve index, although it comes first here.
    bindings.push_back(FloatBinding(1, Keys({Key(0, 2, 0, 0), Key(15, 2, 0, 0)})));
    bindings.push_back(FloatBinding(2, CurveScenarios::MakeSixteenKeyCurve(), false, 42));
    // Value equals time, so samples joined by straight lines can reproduce it without loss.
    bindings.push_back(FloatBinding(3, Keys({Key(0, 0, 1, 1), Key(15, 15, 1, 1)}), true));
    // The first key is at 3, so the curve must hold 1 before that. The infinite slopes at 5 make
    // the step.
    bindings.push_back(FloatBinding(4, Keys({Key(3, 1, 0, 0.5f), Key(5, 2, INFINITY, INFINITY), Key(8, -1, 2, 0)}), false, 0));
    ClipBuilder::Binding position;
    position.binding.attribute = 5;
    // Each curve runs from 0 to its scale at 7.5, half of the clip, and holds that value from
    // there on.
    for (float scale : {1.0f, -2.0f, 0.5f})
        position.curves.push_back(ClipBuilder::Curve{Keys({Key(0, 0, scale, scale), Key(7.5f, scale, -scale, 0)}), -1});
    bindings.push_back(position);
    return bindings;
}

// The source curves in curve-index order.
std::vector<AnimationCurve> CurvesInIndexOrder()
{
    // Streamed curves come first, at indices 0 to 4 (attributes 2 and 4, then the three of 5),
    // followed by the dense one at 5 and the constant at 6. The order is written out by hand, so a
    // change to SourceBindings has to be made here too.
    const std::vector<ClipBuilder::Binding> bindings = SourceBindings();
    return {bindings[1].curves[0].curve, bindings[3].curves[0].curve, bindings[4].curves[0].curve, bindings[4].curves[1].curve,
            bindings[4].curves[2].curve, bindings[2].curves[0].curve, bindings[0].curves[0].curve};
}

// 200 times over the clip and a second past it, forwards, then shuffled (steps back re-walk).
std::vector<float> SampleTimes()
{
    std::vector<float> times;
    // The last value is 16 * 199 / 199 = 16, one second past the clip's stop time of 15.
    for (int i = 0; i < 200; ++i)
        times.push_back(16.0f * float(i) / 199.0f);
    std::vector<float> shuffled = times;
    // The fixed seed repeats the same order on each run, so a failure can be reproduced.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(95));
    times.insert(times.end(), shuffled.begin(), shuffled.end());
    return times;
}

// Evaluates the clip at all sample times and compares each curve with its source. One ClipMemory
// serves the whole run, so each sample starts from the state the previous one left, and the
// shuffled times test jumps in both directions. EvaluateClamp gives the expected values outside
// the keys as well.
void ExpectFollowsSourceCurves(const ClipMuscleConstant& constant)
{
    kinetra::memory::KinetraAllocator allocator(kMemAnimation);
    const kinetra::animation::Clip* clip = constant.m_Clip.Get();
    const std::vector<AnimationCurve> curves = CurvesInIndexOrder();
    // The loop below indexes the output by the number of source curves, so the counts have to
    // agree first. A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(curves.size(), kinetra::animation::GetClipCurveCount(constant));
    kinetra::animation::ClipMemory* memory = kinetra::animation::CreateClipMemory(clip, int32_t(curves.size()), allocator);
    kinetra::animation::ClipOutput* output = kinetra::animation::CreateClipOutput(int32_t(curves.size()), allocator);
    for (float time : SampleTimes())
    {
        kinetra::animation::ClipInput input;
        input.m_Time = time;
        kinetra::animation::EvaluateClip(clip, &input, memory, output);
        for (size_t i = 0; i < curves.size(); ++i)
            ASSERT_NEAR(curves[i].EvaluateClamp(time), output->m_Values[i], 1e-5f) << "curve " << i << " at " << time;
    }
    kinetra::animation::DestroyClipOutput(output, allocator);
    kinetra::animation::DestroyClipMemory(memory, allocator);
}
} // namespace

TEST_F(AnimationClipTest, BuiltClipsFollowTheirCurvesAlsoOnceStored)
{
    AnimationClip& built = NewClip("Built");
    ASSERT_TRUE(ClipBuilder::BuildInto(built, SourceBindings(), ClipBuilder::Settings()));
    const ClipMuscleConstant* constant = built.GetRuntimeAsset();
    ASSERT_NE(constant, nullptr);

    const kinetra::animation::Clip& clip = *constant->m_Clip;
    // The sixteen-key curve, the late one and the three of the position binding make five; with
    // one dense and one constant curve the clip has seven.
    EXPECT_EQ(5u, clip.m_StreamedClip.curveCount);
    EXPECT_EQ(1u, clip.m_DenseClip.m_CurveCount);
    EXPECT_EQ(1u, clip.m_ConstantClip.curveCount);
    EXPECT_EQ(0.0f, constant->m_StartTime);
    EXPECT_EQ(15.0f, constant->m_StopTime);
    const char* reason = nullptr;
    EXPECT_TRUE(kinetra::animation::CheckClipMuscleConstant(*constant, &reason)) << reason;

    // Bindings in curve-index order, muscle slots at their curves, start and stop values per curve.
    std::vector<uint32_t> attributes;
    for (const GenericBinding& binding : built.GetBindingConstant().genericBindings)
        attributes.push_back(binding.attribute);
    EXPECT_EQ((std::vector<uint32_t>{2, 4, 5, 3, 1}), attributes);
    // Slot 42 was given to attribute 2, which is curve 0, and slot 0 to attribute 4, which is
    // curve 1. A slot without a curve holds -1.
    EXPECT_EQ(0, constant->m_IndexArray[42]);
    EXPECT_EQ(1, constant->m_IndexArray[0]);
    EXPECT_EQ(-1, constant->m_IndexArray[1]);
    ASSERT_EQ(7u, constant->m_ValueArrayDeltaCount);
    // Curve 1 has its first key at 3 with value 1 and its last at 8 with value -1. Clamping
    // carries these out to the clip's start at 0 and its stop at 15.
    EXPECT_EQ(1.0f, constant->m_ValueArrayDelta[1].m_Start);
    EXPECT_EQ(-1.0f, constant->m_ValueArrayDelta[1].m_Stop);
    // The same -1 as the stop value of curve 1, the curve in muscle slot 0.
    EXPECT_EQ(-1.0f, constant->m_MotionStopX.t.x());

    ExpectFollowsSourceCurves(*constant);

    const dynamic_array<uint8_t> bytes = WrittenBytes(built);
    AnimationClip& read = NewClip("other");
    LogCapture log;
    ReadObjectFromVector(&read, bytes);
    // An empty log shows that the layout check made while reading accepts what the builder stored.
    EXPECT_EQ(0u, log.EntryCount());
    ASSERT_NE(read.GetRuntimeAsset(), nullptr);
    ExpectFollowsSourceCurves(*read.GetRuntimeAsset());
}

TEST_F(AnimationClipTest, DamagedMuscleClipsAreRefusedWhenRead)
{
    struct Case
    {
        const char* name;
        void (*damage)(ClipMuscleConstant&);
    };
    // Each case breaks one rule by the smallest step or close to it. Valid curve numbers in the
    // stream end at curveCount - 1, so curveCount is the first bad one; likewise seven curves have
    // indices 0 to 6, so 7 is the first bad index entry.
    const Case cases[] = {
        {"stream cut short", [](ClipMuscleConstant& c) { c.m_Clip->m_StreamedClip.dataSize -= 3; }},
        {"key for curve S", [](ClipMuscleConstant& c) { c.m_Clip->m_StreamedClip.data[2] = c.m_Clip->m_StreamedClip.curveCount; }},
        {"short dense array", [](ClipMuscleConstant& c) { c.m_Clip->m_DenseClip.m_SampleArraySize -= 1; }},
        {"index entry beyond the curves", [](ClipMuscleConstant& c) { c.m_IndexArray[60] = 7; }},
    };
    for (const Case& c : cases)
    {
        AnimationClip& written = NewClip("Broken");
        ASSERT_TRUE(ClipBuilder::BuildInto(written, SourceBindings(), ClipBuilder::Settings()));
        // The damage is done after a good build and before writing, so the stored bytes carry it
        // and the reader is what has to notice.
        c.damage(*written.GetMuscleClip());
        const dynamic_array<uint8_t> bytes = WrittenBytes(written);

        AnimationClip& read = NewClip();
        LogCapture log;
        ReadObjectFromVector(&read, bytes);
        EXPECT_EQ(nullptr, read.GetRuntimeAsset()) << c.name;
        ASSERT_EQ(1u, log.EntryCount()) << c.name;
        EXPECT_EQ(int(kError), log.Entries()[0].mode) << c.name;
        EXPECT_EQ(read.GetInstanceID(), log.Entries()[0].objectInstanceID) << c.name;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. NewClip was given no name for this object; the name in the message comes from the
        // stored bytes.
        EXPECT_EQ(0u, log.Messages()[0].rfind("Animation Clip Broken: the muscle clip is damaged (", 0)) << log.Messages()[0];
        // The rest of the clip was read past the muscle clip.
        EXPECT_EQ(5u, read.GetBindingConstant().genericBindings.size()) << c.name;
        // A refused clip must stay usable: asking for its length and writing it again have to work
        // without a muscle clip. The results are not compared.
        read.GetLength();
        WrittenBytes(read);
    }
}

TEST_F(AnimationClipTest, DenseCurvesWithoutARateHoldOneFrameAtTheStart)
{
    using CurveScenarios::Key;
    // NaN compares false with everything, so a plain test for rate <= 0 would let it through;
    // hence its place beside zero and a negative rate.
    for (float rate : {0.0f, -30.0f, NAN})
    {
        AnimationClip& clip = NewClip("Still");
        ClipBuilder::Settings settings;
        settings.sampleRate = rate;
        ASSERT_TRUE(ClipBuilder::BuildInto(clip, {FloatBinding(3, Keys({Key(0, 1, 1, 1), Key(2, 3, 1, 1)}), true)}, settings));
        const kinetra::animation::DenseClip& dense = clip.GetRuntimeAsset()->m_Clip->m_DenseClip;
        // Has to hold before the first sample is read. The line runs from 1 at time 0 to 3 at time
        // 2, so the single frame must be 1.
        ASSERT_EQ(1, dense.m_FrameCount) << rate;
        EXPECT_EQ(1.0f, dense.m_SampleArray[0]) << rate;
    }
}
