/*
 * Evaluates small hand-made curves at chosen times and compares the results with values worked out
 * from the Hermite form. Most tests build a curve with MakeCurve and pass it to ExpectValues,
 * which checks each time with a cold and a warm cache, because a cached segment must not change a
 * result. Others read the two caches directly to check which time window they cover and when they
 * are dropped. The rest cover the segment search, changes to the keys, and vector and quaternion
 * curves.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <random>
#include <vector>
#include "Runtime/Math/AnimationCurve.h"
#include "Tests/Support/CurveScenarios.h"

namespace
{
// Plays three parts: a slope that makes a segment a step, the start of a cache window that holds
// no time, and the open end of the window after the last key.
const float kInf = std::numeric_limits<float>::infinity();

using CurveScenarios::Key;

// An empty list gives a curve without keys. The modes default to clamping on both sides.
AnimationCurve MakeCurve(const std::vector<Keyframe>& keys, int pre = kInternalClamp, int post = kInternalClamp)
{
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}

// Three keys with different slopes on each side.
const std::vector<Keyframe> kThreeKeys = {Key(0, 0, 0, 1), Key(1, 2, -1, 0.5f), Key(3, 1, 0, 0)};

struct TimeValue
{
    float time;
    float value;
};

// Evaluated on a fresh curve (no cache), then again in sequence on one curve (warm cache).
void ExpectValues(const AnimationCurve& prototype, const std::vector<TimeValue>& cases, const char* what)
{
    // Keeps its cache from one case to the next, so the order of the cases matters: going back and
    // forth between segments makes a stale window show up as a wrong value.
    AnimationCurve warm = prototype;
    for (const TimeValue& c : cases)
    {
        AnimationCurve cold = prototype;
        EXPECT_NEAR(cold.Evaluate(c.time), c.value, 2e-5f) << what << " at " << c.time;
        EXPECT_NEAR(warm.Evaluate(c.time), c.value, 2e-5f) << what << " at " << c.time << " (warm cache)";
    }
}

// At 0.4 the first segment gives 0.352 * 2 from the end value, 0.144 * 1 from the left slope and
// 0.096 from the right slope of -1, in sum 0.944. In the second segment slopes count times its
// length of 2. The last key's time, 3, is left out because the modes differ there.
TEST(AnimationCurve, EvaluateInsideTheKeysIsTheSameInEveryMode)
{
    for (int mode : {kInternalPingPong, kInternalRepeat, kInternalClamp, 5})
        ExpectValues(MakeCurve(kThreeKeys, mode, mode), {{0.4f, 0.944f}, {2.2f, 1.448f}, {1.0f, 2.0f}, {0.0f, 0.0f}},
                     "inside");
}

TEST(AnimationCurve, EvaluateOutsideTheKeysFollowsTheWrapModes)
{
    struct Case
    {
        int mode;
        std::vector<TimeValue> values;
    };
    // The keys span 0 to 3. Repeating maps 3.5 to 0.5, -0.5 to 2.5 and 7.1 to 1.1; ping-pong
    // mirrors the second pass, so 3.5 maps to 2.5 and 5.5 to 0.5. Thus 1.25 is the curve at 0.5
    // and 1.203125 the curve at 2.5.
    const Case cases[] = {
        {kInternalClamp, {{-2.5f, 0.0f}, {3.0f, 1.0f}, {7.1f, 1.0f}, {-2000.0f, 0.0f}}},
        // The end time already wraps to the beginning.
        {kInternalRepeat, {{3.0f, 0.0f}, {3.5f, 1.25f}, {-0.5f, 1.203125f}, {7.1f, 2.03787f}, {-3.0f, 0.0f}}},
        {kInternalPingPong, {{3.5f, 1.203125f}, {5.5f, 1.25f}, {-2.5f, 1.203125f}, {3.0f, 1.0f}, {6.0f, 0.0f}}},
        // Any other value repeats, except exactly at the last key, which holds its value.
        {5, {{3.0f, 1.0f}, {3.5f, 1.25f}, {-0.5f, 1.203125f}, {7.1f, 2.03787f}}},
        {-1, {{3.5f, 1.25f}, {-0.5f, 1.203125f}}},
    };
    for (const Case& c : cases)
        ExpectValues(MakeCurve(kThreeKeys, c.mode, c.mode), c.values, ("mode " + std::to_string(c.mode)).c_str());
}

// Each pair of modes gives different results on the two sides, so swapped modes would fail: in the
// first, -0.5 repeats to 2.5 while 3.5 holds the last value.
TEST(AnimationCurve, PreAndPostModesApplyToTheirOwnSide)
{
    ExpectValues(MakeCurve(kThreeKeys, kInternalRepeat, kInternalClamp), {{-0.5f, 1.203125f}, {3.5f, 1.0f}}, "repeat/clamp");
    ExpectValues(MakeCurve(kThreeKeys, kInternalClamp, kInternalPingPong), {{-0.5f, 0.0f}, {3.5f, 1.203125f}}, "clamp/ping-pong");
}

// The pass that contains 7.1 begins at 6, so the segment from 1 to 3 is cached as 7 to 9. Storing
// absolute times lets 8.2 hit the window without being wrapped first; it stands for 2.2 and gives
// 1.448.
TEST(AnimationCurve, RepeatCacheCoversTheCurrentRepetitionInAbsoluteTime)
{
    AnimationCurve curve = MakeCurve(kThreeKeys, kInternalRepeat, kInternalRepeat);
    EXPECT_NEAR(curve.Evaluate(7.1f), 2.03787f, 2e-5f);
    const AnimationCurve::Cache& cache = curve.GetEvaluateCache();
    EXPECT_EQ(cache.segmentIndex, 1);
    EXPECT_NEAR(cache.segmentStart, 7.0f, 1e-5f);
    EXPECT_NEAR(cache.segmentEnd, 9.0f, 1e-5f);
    EXPECT_NEAR(curve.Evaluate(8.2f), 1.448f, 2e-5f); // served by the cache
}

TEST(AnimationCurve, ClampBeforeStartCachesAThousandUnitWindow)
{
    AnimationCurve curve = MakeCurve({Key(0, 4, 0, 0), Key(1, 5, 0, 0)});
    EXPECT_EQ(curve.Evaluate(-2.5f), 4.0f);
    // A reference, not a copy: the checks further down read it again after later calls have
    // refilled the cache.
    const AnimationCurve::Cache& cache = curve.GetEvaluateCache();
    // The window reaches 1000 below the requested time, -2.5 - 1000, and ends at the first key.
    // Inside it the value is constant, so just the last coefficient is set, to the key's 4.
    EXPECT_EQ(cache.segmentStart, -1002.5f);
    EXPECT_EQ(cache.segmentEnd, 0.0f);
    EXPECT_EQ(cache.coefficients[0], 0.0f);
    EXPECT_EQ(cache.coefficients[3], 4.0f);
    EXPECT_EQ(curve.Evaluate(-1002.6f), 4.0f); // outside the window: filled again
    EXPECT_EQ(cache.segmentStart, -2002.6f);

    EXPECT_EQ(curve.Evaluate(1.0f), 5.0f); // at the last key: clamp after the end
    EXPECT_EQ(cache.segmentStart, 1.0f);
    EXPECT_EQ(cache.segmentEnd, kInf);
}

TEST(AnimationCurve, StepsAndDuplicateTimes)
{
    // An infinite slope on either side of a segment holds the left value up to the right key: the
    // first segment steps by the out slope of its left key, the second by the in slope of its
    // right key.
    ExpectValues(MakeCurve({Key(0, 1, 0, kInf), Key(1, 5, 0, 0), Key(2, 3, kInf, 0)}),
                 {{0.5f, 1}, {0.99f, 1}, {1.0f, 5}, {1.5f, 5}, {2.0f, 3}, {2.5f, 3}, {0.0f, 1}}, "stepped");
    // Negative infinity is not a step.
    AnimationCurve notStepped = MakeCurve({Key(0, 1, 0, -kInf), Key(1, 5, 0, 0)});
    EXPECT_NE(notStepped.Evaluate(0.5f), 1.0f);
    // The last of equal times is the left key.
    ExpectValues(MakeCurve({Key(0, 1, 0, 0), Key(1, 2, 0, 0), Key(1, 9, 0, 0), Key(2, 3, 0, 0)}),
                 {{0.5f, 1.5f}, {1.0f, 9.0f}, {1.5f, 6.0f}, {0.999f, 1.999997f}}, "duplicate times");
}

TEST(AnimationCurve, ShortSegmentsAreHermiteAboveTheFloorAndFlattenedBelowIt)
{
    // Flat keys 0 -> 1: a segment of 0.0005 is a plain Hermite segment (0.5 at its middle); one of
    // 0.00005 has its coefficients made with the floor 0.0001, so its middle reads
    // -2 * 0.25^3 + 3 * 0.25^2 = 0.15625.
    ExpectValues(MakeCurve({Key(0, 0, 0, 0), Key(0.0005f, 1, 0, 0)}), {{0.00025f, 0.5f}}, "above the floor");
    // The time within the segment is divided by the floor, not by the real length: 0.000025 /
    // 0.0001 is the 0.25 in the formula above.
    ExpectValues(MakeCurve({Key(0, 0, 0, 0), Key(0.00005f, 1, 0, 0)}), {{0.000025f, 0.15625f}}, "below the floor");
}

TEST(AnimationCurve, SingleKeyAndEmptyCurve)
{
    for (int mode : {kInternalPingPong, kInternalRepeat, kInternalClamp})
    {
        ExpectValues(MakeCurve({Keyframe(1, 7)}, mode, mode), {{-5, 7}, {1, 7}, {3, 7}}, "single key");
        ExpectValues(MakeCurve({}, mode, mode), {{-5, 0}, {0, 0}, {3, 0}}, "empty");
    }
    AnimationCurve empty;
    EXPECT_EQ(empty.EvaluateClamp(1.0f), 0.0f);
    // The range of a curve without keys is inverted, start above end, so no time lies inside it.
    // Callers must expect this before using the two as bounds.
    EXPECT_EQ(empty.GetRange(), std::make_pair(kInf, -kInf));
    EXPECT_EQ(MakeCurve(kThreeKeys).GetRange(), std::make_pair(0.0f, 3.0f));
}

// Wrapping by a length of zero would divide by zero. The result is the first key's 2, whereas a
// search without a hint picks the last of equal times.
TEST(AnimationCurve, KeysSharingOneTimeDoNotWrapIntoNaN)
{
    // No length to repeat or mirror: every time maps onto the keys' time (where the search
    // hint of a fresh cache stands on the first key).
    for (int mode : {kInternalPingPong, kInternalRepeat, 5})
        ExpectValues(MakeCurve({Key(1, 2, 0, 0), Key(1, 4, 0, 0)}, mode, mode), {{0.0f, 2.0f}, {1.0f, 2.0f}, {7.5f, 2.0f}},
                     "zero length");
}

TEST(AnimationCurve, EvaluateClampIgnoresWrapModes)
{
    AnimationCurve curve = MakeCurve(kThreeKeys, kInternalRepeat, kInternalRepeat);
    EXPECT_EQ(curve.EvaluateClamp(-2.5f), 0.0f);
    EXPECT_EQ(curve.EvaluateClamp(3.5f), 1.0f);
    // The end time holds the last value here, while Evaluate in repeat mode wraps it to 0.
    EXPECT_EQ(curve.EvaluateClamp(3.0f), 1.0f);
    EXPECT_NEAR(curve.EvaluateClamp(0.4f), 0.944f, 2e-5f);
    // The two caches do not evict each other.
    EXPECT_NEAR(curve.Evaluate(3.5f), 1.25f, 2e-5f);
    // Both caches hold segment 0 but at different absolute times: the clamped one begins at 0,
    // from the call at 0.4, the wrapped one at 3, from the call at 3.5.
    EXPECT_EQ(curve.GetEvaluateClampCache().segmentIndex, 0);
    EXPECT_EQ(curve.GetEvaluateCache().segmentIndex, 0);
    EXPECT_NEAR(curve.GetEvaluateCache().segmentStart, 3.0f, 1e-6f);
    EXPECT_EQ(curve.GetEvaluateClampCache().segmentStart, 0.0f);
}

TEST(AnimationCurve, FindIndexForSamplingTriesThreeSegmentsBesideTheHint)
{
    // The keys lie one unit apart from time 0, so the expected index can be read off the time: 7.5
    // lies between keys 7 and 8.
    AnimationCurve curve = CurveScenarios::MakeSixteenKeyCurve();
    AnimationCurve duplicates = MakeCurve({Key(0, 1, 0, 0), Key(1, 2, 0, 0), Key(1, 9, 0, 0), Key(2, 3, 0, 0)});
    struct Case
    {
        const AnimationCurve* curve;
        int hint;
        float t;
        int lhs, rhs;
    };
    // The hint only shortens the search and must not change the answer, except among equal times.
    // Before the first key and from the last one on, both indices name the same key, so callers
    // must allow for a segment of no length.
    const Case cases[] = {
        {&curve, 5, 7.5f, 7, 8},     // forward, third step
        {&curve, 5, 9.5f, 9, 10},    // forward steps exhausted: binary search
        {&curve, 5, 3.5f, 3, 4},     // backward, third step
        {&curve, 5, 5.0f, 5, 6},
        {&curve, -1, 11.25f, 11, 12}, // no hint
        {&curve, 40, 2.5f, 2, 3},    // a stale hint past the keys is ignored
        {&curve, 15, 15.0f, 15, 15}, // at the last key
        {&curve, 0, 99.0f, 15, 15},  // after it
        {&curve, 3, -1.0f, 0, 0},    // before the first key: clamped to it
        {&duplicates, -1, 1.0f, 2, 3}, // equal times: the last is the left key
        {&duplicates, 0, 1.0f, 2, 3},
        {&duplicates, 1, 1.0f, 1, 2}, // ...unless the hint already stands on the first
    };
    for (const Case& c : cases)
    {
        AnimationCurve::Cache cache;
        cache.segmentIndex = c.hint;
        // No case expects -7, so an index left unwritten is noticed.
        int lhs = -7, rhs = -7;
        c.curve->FindIndexForSampling(cache, c.t, lhs, rhs);
        EXPECT_EQ(lhs, c.lhs) << "hint " << c.hint << " t " << c.t;
        EXPECT_EQ(rhs, c.rhs) << "hint " << c.hint << " t " << c.t;
    }
}

// The cached, hinted path must give bit for bit what a fresh curve gives, whatever order the
// times come in, and agree with the direct Hermite form.
TEST(AnimationCurve, CachedEvaluationMatchesUncachedOnSeededTimes)
{
    for (int mode : {kInternalPingPong, kInternalRepeat, kInternalClamp})
    {
        const AnimationCurve prototype = CurveScenarios::MakeSixteenKeyCurve(mode, mode);
        AnimationCurve warm = prototype;
        // The fixed seed makes a failure repeatable.
        std::mt19937 rng(7);
        // The two ranges exercise different paths: steps average 0.2 and mostly stay in or near
        // the cached segment, while the jump at every fiftieth time lands far away, often outside
        // the keys, and makes the hint useless.
        std::uniform_real_distribution<float> far(-40.0f, 55.0f), step(-1.3f, 1.7f);
        float t = 0.2f;
        for (int i = 0; i < 4000; ++i)
        {
            t = (i % 50 == 0) ? far(rng) : t + step(rng);
            AnimationCurve cold = prototype;
            const float value = warm.Evaluate(t);
            EXPECT_EQ(value, cold.Evaluate(t)) << "mode " << mode << " t " << t;
            float direct;
            prototype.EvaluateWithoutCache(t, direct);
            // The direct form rounds differently from the stored coefficients, hence a tolerance
            // here and exact equality above.
            ASSERT_NEAR(value, direct, 1e-4f) << "mode " << mode << " t " << t;
        }
    }
}

TEST(AnimationCurve, WrapTime)
{
    struct Case
    {
        int mode;
        float t, wrapped;
    };
    // Under repeat the exact end time 3 stays 3, although Evaluate at 3 already gives the value at
    // the beginning.
    const Case cases[] = {
        {kInternalClamp, -2.0f, 0.0f}, {kInternalClamp, 9.0f, 3.0f},     {kInternalClamp, 1.5f, 1.5f},
        {kInternalRepeat, 3.5f, 0.5f}, {kInternalRepeat, -0.5f, 2.5f},   {kInternalRepeat, 3.0f, 3.0f},
        {kInternalPingPong, 3.5f, 2.5f}, {kInternalPingPong, 5.5f, 0.5f}, {kInternalPingPong, -2.5f, 2.5f},
        {kInternalPingPong, 6.5f, 0.5f}, {5, 4.0f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(MakeCurve(kThreeKeys, c.mode, c.mode).WrapTime(c.t), c.wrapped, 1e-6f) << c.mode << " " << c.t;
}

TEST(AnimationCurve, AddKeyKeepsTimeOrderAndRefusesDuplicates)
{
    AnimationCurve curve = MakeCurve(kThreeKeys);
    // Fills both caches, so that the checks after AddKey can see them being dropped.
    EXPECT_NEAR(curve.Evaluate(0.4f), 0.944f, 2e-5f);
    EXPECT_NEAR(curve.EvaluateClamp(2.2f), 1.448f, 2e-5f);

    // The time 1 is taken, so AddKey returns -1 and the existing key keeps its value 2.
    EXPECT_EQ(curve.AddKey(Keyframe(1.0f, 5.0f)), -1);
    ASSERT_EQ(curve.GetKeyCount(), 3);
    EXPECT_EQ(curve.GetKey(1).value, 2.0f);
    // Even a refused key invalidates both caches.
    EXPECT_EQ(curve.GetEvaluateCache().segmentStart, kInf);
    EXPECT_EQ(curve.GetEvaluateClampCache().segmentStart, kInf);
    // The call at 2.2 had left the index at 1; reading 0 shows that the search hint is reset
    // together with the window.
    EXPECT_EQ(curve.GetEvaluateClampCache().segmentIndex, 0);

    EXPECT_EQ(curve.AddKey(Keyframe(-1.0f, 3.0f)), 0);
    // AddKey returns the index at which the key was inserted: the keys now stand at -1, 0, 1 and
    // 3, so time 2 goes to index 3. Its slopes stay 0 and are not derived from the neighbours.
    EXPECT_EQ(curve.AddKey(Keyframe(2.0f, 8.0f)), 3);
    EXPECT_EQ(curve.AddKey(Keyframe(4.0f, 6.0f)), 5);
    const float times[] = {-1, 0, 1, 2, 3, 4};
    ASSERT_EQ(curve.GetKeyCount(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(curve.GetKey(i).time, times[i]);
    EXPECT_EQ(curve.GetKey(3).inSlope, 0.0f);
    EXPECT_EQ(curve.GetKey(3).outSlope, 0.0f);
    EXPECT_EQ(curve.Evaluate(2.0f), 8.0f);
}

TEST(AnimationCurve, ScaleCurveTimeKeepsTheShape)
{
    AnimationCurve scaled = MakeCurve(kThreeKeys);
    const AnimationCurve original = scaled;
    EXPECT_NEAR(scaled.Evaluate(1.1f), AnimationCurve(original).Evaluate(1.1f), 0.0f); // warm the cache
    ScaleCurveTime(scaled, 2.0f);
    EXPECT_EQ(scaled.GetEvaluateCache().segmentStart, kInf);
    EXPECT_EQ(scaled.GetKey(1).time, 2.0f);
    // Stretching the time by 2 halves the slopes, -1 to -0.5 and 0.5 to 0.25. The slope times the
    // segment length stays the same, and with it the value at 2t.
    EXPECT_EQ(scaled.GetKey(1).inSlope, -0.5f);
    EXPECT_EQ(scaled.GetKey(1).outSlope, 0.25f);
    for (float t : {-1.0f, 0.4f, 1.0f, 1.1f, 2.2f, 2.9f, 5.0f})
        EXPECT_NEAR(scaled.Evaluate(2.0f * t), AnimationCurve(original).Evaluate(t), 1e-5f) << t;
}

TEST(AnimationCurve, Vector3StepsPerComponentQuaternionStepsWhole)
{
    KeyframeTpl<Vector3f> v0(0.0f, Vector3f(0, 0, 0)), v1(1.0f, Vector3f(1, 2, 3));
    // Only x becomes a step. At 0.5 it still holds 0, while y and z are halfway to 2 and 3.
    v0.outSlope = Vector3f(kInf, 0, 0);
    AnimationCurveVec3 vectors;
    const KeyframeTpl<Vector3f> vectorKeys[] = {v0, v1};
    vectors.Assign(vectorKeys, vectorKeys + 2);
    const Vector3f v = vectors.EvaluateClamp(0.5f);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_NEAR(v.y, 1.0f, 1e-6f);
    EXPECT_NEAR(v.z, 1.5f, 1e-6f);
    EXPECT_EQ(vectors.EvaluateClamp(1.0f), Vector3f(1, 2, 3));
    EXPECT_EQ(vectors.EvaluateClamp(-4.0f), Vector3f(0, 0, 0));

    KeyframeTpl<Quaternionf> q0(0.0f, Quaternionf(0, 0, 0, 1)), q1(1.0f, Quaternionf(1, 1, 1, 0));
    // The default slope is four zeros, not the identity rotation, whose w of 1 would bend the w
    // curve.
    EXPECT_EQ(q0.inSlope, Quaternionf(0, 0, 0, 0));
    AnimationCurveQuat rotations;
    const KeyframeTpl<Quaternionf> smoothKeys[] = {q0, q1};
    rotations.Assign(smoothKeys, smoothKeys + 2);
    // Component-wise and not renormalised.
    const Quaternionf half = rotations.EvaluateClamp(0.5f);
    EXPECT_NEAR(half.x, 0.5f, 1e-6f);
    EXPECT_NEAR(half.w, 0.5f, 1e-6f);

    // One infinite component is enough to hold the whole quaternion at the left key, since mixing
    // components of two rotations would give a third one.
    q1.inSlope = Quaternionf(0, 0, kInf, 0);
    const KeyframeTpl<Quaternionf> steppedKeys[] = {q0, q1};
    rotations.Assign(steppedKeys, steppedKeys + 2);
    EXPECT_EQ(rotations.EvaluateClamp(0.5f), Quaternionf(0, 0, 0, 1));
    // The stored value comes back as it is, with a length of the square root of 3, so anyone who
    // needs a unit rotation must normalise it.
    EXPECT_EQ(rotations.EvaluateClamp(1.5f), Quaternionf(1, 1, 1, 0));
}

} // namespace
