// Clip sampling over a hand-assembled clip: the key stream's cache walked forwards, repeated and
// backwards, dense interpolation at and beyond its ends, constants copied up to the bound count, and
// the layout check that refuses damaged clips before anything samples them.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "Runtime/kinetra/animation/ClipSampling.h"
#include "Tests/Runtime/kinetra/KinetraClipFixture.h"
#include "Tests/Runtime/kinetra/KinetraTestSupport.h"

using namespace kinetra::animation;

namespace
{
// The sampler's nested order.
float NestedCubic(float a, float b, float c, float d, float u)
{
    return ((a * u + b) * u + c) * u + d;
}

// Two streamed curves keyed by three frame records and a closing one; two dense curves of three
// frames at 2 per second; three constants.
void MakeSamplingClip(ClipFixture& fixture, bool closingFrame = true)
{
    KeyStreamWriter stream;
    stream.Frame(0.0f, {{0, 1.0f, 2.0f, 3.0f, 4.0f}, {1, 0.0f, 0.0f, 1.0f, 10.0f}})
        .Frame(1.0f, {{0, 0.5f, -1.0f, 0.25f, 5.0f}})
        .Frame(2.0f, {{1, 0.0f, 1.0f, 0.0f, -1.0f}});
    if (closingFrame)
        stream.Frame(10.0f, {});
    fixture.Set(2, stream.Words(), 2, 3, 2.0f, 0.0f, {0.0f, 100.0f, 1.0f, 110.0f, 3.0f, 130.0f}, {7.0f, 8.0f, 9.0f});
}

struct SampledClip
{
    explicit SampledClip(const ClipFixture& fixture, int32_t curveCount = -1)
        : memory(CreateClipMemory(&fixture.clip, curveCount < 0 ? int32_t(fixture.CurveCount()) : curveCount, allocator)),
          output(CreateClipOutput(int32_t(fixture.CurveCount()), allocator))
    {
        for (uint32_t i = 0; i < fixture.CurveCount(); ++i)
            output->m_Values[i] = -99.0f;
    }
    ~SampledClip()
    {
        DestroyClipMemory(memory, allocator);
        DestroyClipOutput(output, allocator);
        EXPECT_EQ(0u, allocator.LiveCount());
    }
    std::vector<float> At(const ClipFixture& fixture, float time)
    {
        ClipInput input;
        input.m_Time = time;
        EvaluateClip(&fixture.clip, &input, memory, output);
        return std::vector<float>(output->m_Values, output->m_Values + fixture.CurveCount());
    }

    CountingAllocator allocator;
    ClipMemory* memory;
    ClipOutput* output;
};
} // namespace

TEST(ClipSampling, WalksTheStreamForwardsRepeatsAndRestartsBackwards)
{
    ClipFixture fixture;
    MakeSamplingClip(fixture);
    SampledClip sampled(fixture);
    const uint32_t afterFirstFrame = 8 + 2 * 20;
    const uint32_t afterSecondFrame = afterFirstFrame + 8 + 20;
    const uint32_t afterThirdFrame = afterSecondFrame + 8 + 20;
    struct Row
    {
        float time;
        std::vector<float> values;
        uint32_t readByteOffset;
    };
    const Row rows[] = {
        // Streamed, then dense (x = 2t), then constants.
        {0.5f, {NestedCubic(1, 2, 3, 4, 0.5f), NestedCubic(0, 0, 1, 10, 0.5f), 1.0f, 110.0f, 7, 8, 9}, afterFirstFrame},
        // A key at its own time gives d; the dense frames interpolate.
        {1.0f, {5.0f, NestedCubic(0, 0, 1, 10, 1.0f), 3.0f, 130.0f, 7, 8, 9}, afterSecondFrame},
        // The same time again applies no key.
        {1.0f, {5.0f, NestedCubic(0, 0, 1, 10, 1.0f), 3.0f, 130.0f, 7, 8, 9}, afterSecondFrame},
        {2.5f, {NestedCubic(0.5f, -1, 0.25f, 5, 1.5f), NestedCubic(0, 1, 0, -1, 0.5f), 3.0f, 130.0f, 7, 8, 9}, afterThirdFrame},
        // Backwards: the walk starts again and stops before the second frame.
        {0.25f, {NestedCubic(1, 2, 3, 4, 0.25f), NestedCubic(0, 0, 1, 10, 0.25f), 0.5f, 105.0f, 7, 8, 9}, afterFirstFrame},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.values, sampled.At(fixture, row.time)) << "at " << row.time;
        EXPECT_EQ(row.readByteOffset, sampled.memory->m_StreamedClipCache.readByteOffset) << "at " << row.time;
        EXPECT_EQ(row.time, sampled.memory->m_StreamedClipCache.time);
    }

    // An earlier time reads exactly what a fresh memory reads, curve by curve too.
    SampledClip fresh(fixture);
    EXPECT_EQ(fresh.At(fixture, 0.25f), sampled.At(fixture, 0.25f));
    ClipInput input;
    input.m_Time = 2.5f;
    for (uint32_t i = 0; i < fixture.CurveCount(); ++i)
        EXPECT_EQ(SampledClip(fixture).At(fixture, 2.5f)[i], EvaluateClipAtIndex(&fixture.clip, &input, sampled.memory, i)) << "curve " << i;
}

// Past the stream's last frame the walk stops at its last word, whether or not a closing frame
// bounds it (the damaged case runs under ASan).
TEST(ClipSampling, TimesPastTheStreamStopAtItsEnd)
{
    for (bool closing : {true, false})
    {
        ClipFixture fixture;
        MakeSamplingClip(fixture, closing);
        for (float time : {50.0f, std::numeric_limits<float>::infinity()})
        {
            SampledClip sampled(fixture);
            const std::vector<float> values = sampled.At(fixture, time);
            EXPECT_EQ(fixture.stream.size() * 4, sampled.memory->m_StreamedClipCache.readByteOffset);
            EXPECT_EQ(130.0f, values[3]);
        }
    }
}

TEST(ClipSampling, DenseFramesClampAndExtrapolate)
{
    struct Row
    {
        const char* name;
        int32_t frames;
        float time;
        float expected; // of the first dense curve; frames 0, 1, 3
    };
    const Row rows[] = {
        {"at the last frame", 3, 1.0f, 3.0f},
        {"after the last frame", 3, 4.0f, 3.0f},
        {"one frame", 1, 0.75f, 0.0f},
        {"-1 < x < 0 extrapolates along frames 0 and 1", 3, -0.25f, -0.5f},
        {"x = -1", 3, -0.5f, 0.0f},
        {"x < -1", 3, -3.0f, 0.0f},
    };
    for (const Row& row : rows)
    {
        ClipFixture fixture;
        std::vector<float> samples = {0.0f, 100.0f, 1.0f, 110.0f, 3.0f, 130.0f};
        samples.resize(size_t(row.frames) * 2);
        fixture.Set(0, {}, 2, row.frames, 2.0f, 0.0f, samples, {});
        EXPECT_EQ(row.expected, SampleClipAtIndex(fixture.clip.m_DenseClip, 0, row.time)) << row.name;
        float both[2];
        SampleClip(fixture.clip.m_DenseClip, row.time, both);
        EXPECT_EQ(row.expected, both[0]) << row.name;
    }
}

TEST(ClipSampling, WithoutStreamedCurvesThereIsNoCacheAndDenseValuesComeFirst)
{
    ClipFixture fixture;
    fixture.Set(0, {}, 2, 3, 2.0f, 0.0f, {0.0f, 100.0f, 1.0f, 110.0f, 3.0f, 130.0f}, {7.0f});
    SampledClip sampled(fixture);
    EXPECT_EQ(nullptr, sampled.memory->m_StreamedClipCache.caches);
    EXPECT_EQ((std::vector<float>{0.5f, 105.0f, 7.0f}), sampled.At(fixture, 0.25f));
}

// Sampling writes every streamed curve's cache: when the allocator refuses the caches there is no
// memory, and nothing is kept.
TEST(ClipSampling, RefusedCachesGiveNoMemory)
{
    ClipFixture fixture;
    MakeSamplingClip(fixture);
    CountingAllocator allocator;
    allocator.RefuseRequest(1);
    EXPECT_EQ(nullptr, CreateClipMemory(&fixture.clip, int32_t(fixture.CurveCount()), allocator));
    EXPECT_EQ(0u, allocator.LiveCount());
    EXPECT_EQ(2u, allocator.RequestCount()) << "the record, then the caches";
}

TEST(ClipSampling, ABoundCountBelowTheCurvesCopiesOnlyLeadingConstants)
{
    ClipFixture fixture;
    MakeSamplingClip(fixture);
    SampledClip sampled(fixture, 2 + 2 + 1);
    EXPECT_EQ(1, sampled.memory->m_ConstantClipValueCount);
    const std::vector<float> values = sampled.At(fixture, 0.5f);
    EXPECT_EQ(7.0f, values[4]);
    EXPECT_EQ(-99.0f, values[5]);
    EXPECT_EQ(-99.0f, values[6]);
    ClipInput input;
    input.m_Time = 0.5f;
    EXPECT_EQ(9.0f, EvaluateClipAtIndex(&fixture.clip, &input, sampled.memory, 6));
}

TEST(ClipSampling, TheLayoutCheckRefusesDamagedClips)
{
    struct Row
    {
        const char* name;
        void (*damage)(ClipFixture&);
        const char* reason;
    };
    const Row rows[] = {
        {"intact", [](ClipFixture&) {}, nullptr},
        {"stream cut inside a key", [](ClipFixture& f) { f.clip.m_StreamedClip.dataSize -= 3; }, "the key stream ends inside a frame's keys"},
        {"stream cut inside a frame header",
         [](ClipFixture& f) { f.clip.m_StreamedClip.dataSize -= 1; }, "the key stream ends inside a frame record"},
        {"key for curve S", [](ClipFixture& f) { f.stream[2] = 2; }, "a key names a curve beyond the streamed curves"},
        {"frames out of order",
         [](ClipFixture& f) {
             const float late = 5.0f;
             std::memcpy(&f.stream[0], &late, 4);
         },
         "the key stream's frames are not in ascending time"},
        {"short dense array", [](ClipFixture& f) { f.clip.m_DenseClip.m_SampleArraySize -= 1; }, "the dense sample array is shorter than its frames"},
        {"dense curves without frames",
         [](ClipFixture& f) {
             f.clip.m_DenseClip.m_FrameCount = 0;
             f.clip.m_DenseClip.m_SampleArraySize = 0;
         },
         "dense curves without a frame"},
        {"negative frame count", [](ClipFixture& f) { f.clip.m_DenseClip.m_FrameCount = -1; }, "the dense frame count is negative"},
        {"as many streamed curves as keys", [](ClipFixture& f) { f.clip.m_StreamedClip.curveCount = 4; }, nullptr},
        {"more streamed curves than keys",
         [](ClipFixture& f) { f.clip.m_StreamedClip.curveCount = 5; }, "the streamed curve count exceeds the keys of its stream"},
        {"a streamed count no stream backs",
         [](ClipFixture& f) { f.clip.m_StreamedClip.curveCount = 0xFFFFFFFFu; }, "the streamed curve count exceeds the keys of its stream"},
    };
    for (const Row& row : rows)
    {
        ClipFixture fixture;
        MakeSamplingClip(fixture);
        row.damage(fixture);
        const char* reason = nullptr;
        EXPECT_EQ(row.reason == nullptr, CheckClip(fixture.clip, &reason)) << row.name;
        if (row.reason)
        {
            EXPECT_STREQ(row.reason, reason) << row.name;
        }
    }

    // The muscle constant's slots must name curves of the clip that have start and stop values.
    for (int32_t index : {-2, 7, 100})
    {
        MuscleClipFixture fixture;
        MakeSamplingClip(fixture.curves);
        fixture.SetDeltas();
        const char* reason = nullptr;
        EXPECT_TRUE(CheckClipMuscleConstant(fixture.constant, &reason));
        fixture.constant.m_IndexArray[kMuscleSlot] = index;
        EXPECT_FALSE(CheckClipMuscleConstant(fixture.constant, &reason)) << index;
        EXPECT_STREQ("a muscle slot names a curve beyond the clip's curves", reason);
    }
    MuscleClipFixture fixture;
    MakeSamplingClip(fixture.curves);
    fixture.constant.m_IndexArray[kRootSlot] = 1;
    const char* reason = nullptr;
    EXPECT_FALSE(CheckClipMuscleConstant(fixture.constant, &reason));
    EXPECT_STREQ("a muscle slot's curve has no start and stop value", reason);
}
