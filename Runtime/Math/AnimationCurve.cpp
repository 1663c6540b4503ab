/*
 * Computes curve values when the inline range test on a cache has missed, and edits the keys
 * behind them. A miss picks a segment with FindIndexForSampling and turns its keys into
 * coefficients with CalculateCacheData, or writes a flat piece with SetConstant, then evaluates
 * the refreshed cache. Ping-pong goes through WrapTime and EvaluateWithoutCache instead. Both
 * caches derive from the key array, so a change to the keys needs InvalidateCache before the next
 * evaluation, and the searches need keys in ascending time.
 */
#include "Runtime/Math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
const float kInfinity = std::numeric_limits<float>::infinity();

template<class T> T Zero();
template<> float Zero<float>() { return 0.0f; }
template<> Vector3f Zero<Vector3f>() { return Vector3f(0.0f, 0.0f, 0.0f); }
// Four zeros are neutral when coefficients are summed, but they are not the identity rotation; an
// empty rotation curve evaluates to this value.
template<> Quaternionf Zero<Quaternionf>() { return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f); }

// Only positive infinity marks a step.
bool IsStep(float slope)
{
    return slope == kInfinity;
}

// Duplicate times are allowed: the last key of a run of equal times is the left key.
struct KeyTimeLess
{
    // std::upper_bound compares as (time, key) and std::lower_bound as (key, time), so both
    // overloads are needed.
    template<class K> bool operator()(float t, const K& key) const { return t < key.time; }
    template<class K> bool operator()(const K& key, float t) const { return key.time < t; }
};
} // namespace

template<class T>
KeyframeTpl<T>::KeyframeTpl(float inTime, const T& inValue)
    : time(inTime), value(inValue), inSlope(Zero<T>()), outSlope(Zero<T>())
{
}

template<class T>
AnimationCurveTpl<T>::Cache::Cache()
    : segmentIndex(0), segmentStart(kInfinity), segmentEnd(0.0f)
{
    for (T& c : coefficients)
        c = Zero<T>();
}

template<class T>
AnimationCurveTpl<T>::AnimationCurveTpl()
    : m_Curve(kMemDynamicArray), m_PreInfinity(kInternalClamp), m_PostInfinity(kInternalClamp)
{
}

template<class T>
void AnimationCurveTpl<T>::InvalidateCache()
{
    m_EvaluateCache.Invalidate();
    m_EvaluateClampCache.Invalidate();
}

template<class T>
void AnimationCurveTpl<T>::Assign(const Keyframe* begin, const Keyframe* end)
{
    m_Curve.assign(begin, end);
    InvalidateCache();
}

template<class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    // The reversed infinities are neutral when ranges are merged by minimum and maximum: joined
    // with (1, 3), they leave (1, 3).
    if (m_Curve.empty())
        return std::make_pair(kInfinity, -kInfinity);
    return std::make_pair(m_Curve[0].time, m_Curve.back().time);
}

template<class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const
{
    const int count = int(m_Curve.size());
    const int hint = cache.segmentIndex;
    // A hint left over from a larger key set would read past the keys.
    if (hint != -1 && hint < count)
    {
        // The hint's key lies before t, so look forward for the first key after t. With keys at 0,
        // 1, 2, 3, hint 0 and t = 1.5, the first try fails and the second gives lhs 1, rhs 2. At
        // or past the last key no try succeeds and the binary search decides.
        if (m_Curve[hint].time < t)
        {
            for (int i = 0; i < 3; ++i)
            {
                const int j = hint + i;
                if (j + 1 < count && m_Curve[j + 1].time > t)
                {
                    lhs = j;
                    rhs = std::min(j + 1, count - 1);
                    return;
                }
            }
        }
        else
        {
            for (int i = 0; i < 3; ++i)
            {
                const int j = hint - i;
                if (j >= 0 && m_Curve[j].time <= t)
                {
                    lhs = j;
                    rhs = std::min(j + 1, count - 1);
                    return;
                }
            }
        }
    }

    // Finds the first key after t; the left key is the one before it. With keys at 0, 1, 2, t =
    // 0.5 gives first 1 and the segment 0 to 1, while t = 2 gives first 3, clipped to lhs = rhs =
    // 2.
    const int first = int(std::upper_bound(m_Curve.begin(), m_Curve.end(), t, KeyTimeLess()) - m_Curve.begin());
    // A wrapped time can round to just before the first key: it belongs to the first segment.
    lhs = std::max(first - 1, 0);
    rhs = std::min(first, count - 1);
}

template<class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const
{
    const Keyframe& left = m_Curve[lhs];
    const Keyframe& right = m_Curve[rhs];
    cache.segmentStart = left.time + timeOffset;
    cache.segmentEnd = right.time + timeOffset;
    cache.segmentIndex = lhs;

    // The floor keeps zero-length segments finite; it does not widen the covered interval.
    const float dx = std::max(right.time - left.time, 0.0001f);
    const T dy = right.value - left.value;
    const T m1 = left.outSlope * dx;
    const T m2 = right.inSlope * dx;
    const float invDx2 = 1.0f / (dx * dx);

    // The Hermite cubic as powers of time since the left key, not of a 0 to 1 fraction. Keys (0,
    // 0) and (2, 4) with flat slopes give the coefficients -1, 3, 0, 0; at u = 1 the result is 2.
    cache.coefficients[0] = (m1 + m2 - dy - dy) * invDx2 / dx;
    cache.coefficients[1] = (dy * 3.0f - m1 - m1 - m2) * invDx2;
    cache.coefficients[2] = left.outSlope;
    cache.coefficients[3] = left.value;
    // Has to come last: an infinite slope leaves infinite or NaN terms above, and this call
    // overwrites them.
    SetupStepped(cache.coefficients, left, right);
}

template<class T>
void AnimationCurveTpl<T>::SetConstant(Cache& cache, float start, float end, const T& value) const
{
    cache.segmentStart = start;
    cache.segmentEnd = end;
    cache.coefficients[0] = cache.coefficients[1] = cache.coefficients[2] = Zero<T>();
    cache.coefficients[3] = value;
}

template<class T>
float AnimationCurveTpl<T>::EvaluateUncached(float t) const
    requires std::is_same_v<T, float>
{
    const int count = int(m_Curve.size());
    if (count == 0)
        return 0.0f;
    if (count == 1)
        return m_Curve[0].value;

    const float begin = m_Curve[0].time;
    const float end = m_Curve[count - 1].time;
    int lhs, rhs;
    // Half-open: t equal to the last key time belongs to the post mode. With keys from 0 to 2, t =
    // 2 gives the value at 0 under repeat and the last value under clamp.
    if (begin <= t && t < end)
    {
        FindIndexForSampling(m_EvaluateCache, t, lhs, rhs);
        CalculateCacheData(m_EvaluateCache, lhs, rhs, 0.0f);
        return m_EvaluateCache.Evaluate(t);
    }

    const int mode = t >= end ? m_PostInfinity : m_PreInfinity;
    if (mode == kInternalClamp)
    {
        // The piece before the first key starts at a finite t - 1000 because Evaluate subtracts
        // the start: minus infinity would make u infinite, and zero times infinity is NaN. The
        // infinite end is only compared against.
        if (t >= end)
            SetConstant(m_EvaluateCache, end, kInfinity, m_Curve[count - 1].value);
        else
            SetConstant(m_EvaluateCache, t - 1000.0f, begin, m_Curve[0].value);
        return m_EvaluateCache.Evaluate(t);
    }
    if (mode == kInternalRepeat)
    {
        // The cache covers the current repetition in absolute time. Keys that all share one time
        // have no length to repeat: the time maps onto them.
        const float length = end - begin;
        const float x = t - begin;
        // Floor also rounds negative x down, so times before the first key wrap forward. With keys
        // at 0 and 2, t = 5 gives wrapped 1 and offset 4: the segment is cached as 4 to 6, which
        // contains t.
        const float wrapped = length > 0.0f ? begin + (x - length * std::floor(x / length)) : begin;
        FindIndexForSampling(m_EvaluateCache, wrapped, lhs, rhs);
        CalculateCacheData(m_EvaluateCache, lhs, rhs, t - wrapped);
        return m_EvaluateCache.Evaluate(t);
    }
    // Ping-pong is computed afresh on each call: a cached segment can be shifted in time but not
    // mirrored, as the backward pass would need.
    float out;
    EvaluateWithoutCache(t, out);
    return out;
}

// Uses a cache of its own, because outside the key range the same t can have another value under
// the wrap modes.
template<class T>
T AnimationCurveTpl<T>::EvaluateClampUncached(float t) const
{
    const int count = int(m_Curve.size());
    if (count == 0)
        return Zero<T>();
    if (t > m_Curve[count - 1].time)
    {
        SetConstant(m_EvaluateClampCache, m_Curve[count - 1].time, kInfinity, m_Curve[count - 1].value);
    }
    else if (t < m_Curve[0].time)
    {
        SetConstant(m_EvaluateClampCache, t - 1000.0f, m_Curve[0].time, m_Curve[0].value);
    }
    else
    {
        int lhs, rhs;
        FindIndexForSampling(m_EvaluateClampCache, t, lhs, rhs);
        CalculateCacheData(m_EvaluateClampCache, lhs, rhs, 0.0f);
    }
    return m_EvaluateClampCache.Evaluate(t);
}

template<class T>
float AnimationCurveTpl<T>::WrapTime(float t) const
    requires std::is_same_v<T, float>
{
    const float begin = m_Curve[0].time;
    const float end = m_Curve[m_Curve.size() - 1].time;
    if (t < begin && m_PreInfinity == kInternalClamp)
        return begin;
    if (t > end && m_PostInfinity == kInternalClamp)
        return end;
    if (begin <= t && t <= end)
        return t;

    const float length = end - begin;
    // Keys sharing one time would divide by zero below; the negated test also catches a NaN
    // length.
    if (!(length > 0.0f))
        return begin;
    const float x = t - begin;
    const int mode = t < begin ? m_PreInfinity : m_PostInfinity;
    // Folds x into a there-and-back period of twice the length, then mirrors its second half. With
    // keys from 0 to 2, t = 3 stays 3 within the period of 4, lies 1 away from 2, and maps to 2 -
    // 1 = 1.
    if (mode == kInternalPingPong)
        return begin + (length - std::fabs((x - 2.0f * length * std::floor(x / (2.0f * length))) - length));
    return begin + (x - length * std::floor(x / length));
}

// Needs at least one key, since WrapTime and the search index the array directly; EvaluateUncached
// returns earlier for an empty curve. The cache lends only its search hint.
template<class T>
void AnimationCurveTpl<T>::EvaluateWithoutCache(float t, float& out) const
    requires std::is_same_v<T, float>
{
    const float wrapped = WrapTime(t);
    int lhs, rhs;
    FindIndexForSampling(m_EvaluateCache, wrapped, lhs, rhs);
    const Keyframe& left = m_Curve[lhs];
    const Keyframe& right = m_Curve[rhs];
    // Tested before the arithmetic, since an infinite slope times a zero weight would give NaN at
    // the left key.
    if (IsStep(left.outSlope) || IsStep(right.inSlope))
    {
        out = left.value;
        return;
    }

    const float dx = right.time - left.time;
    float u = 0.0f, m1 = 0.0f, m2 = 0.0f;
    // In a zero-length segment u stays 0, so h00 is 1, the other weights are 0 and the left value
    // results.
    if (dx != 0.0f)
    {
        u = (wrapped - left.time) / dx;
        m1 = dx * left.outSlope;
        m2 = dx * right.inSlope;
    }
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float h00 = 2.0f * u3 - 3.0f * u2 + 1.0f;
    const float h10 = u3 - 2.0f * u2 + u;
    const float h01 = -2.0f * u3 + 3.0f * u2;
    const float h11 = u3 - u2;
    out = h00 * left.value + h10 * m1 + h01 * right.value + h11 * m2;
}

template<class T>
int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
    requires std::is_same_v<T, float>
{
    InvalidateCache();
    // Finds the first key not before the new time, so testing that one key is enough to detect a
    // duplicate. Adding 1.5 to keys at 0, 1, 2 returns index 2.
    Keyframe* position = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time, KeyTimeLess());
    if (position != m_Curve.end() && position->time == key.time)
        return -1;
    return int(m_Curve.insert(position, key) - m_Curve.begin());
}

void ScaleCurveTime(AnimationCurve& curve, float scale)
{
    for (Keyframe& key : curve.GetKeys())
    {
        // Dividing the slopes keeps the rise over each segment: scale 2 moves a key from 3 to 6
        // and turns slope 4 into 2. The scale must be positive, as a negative one reverses the key
        // order and the sign of step slopes.
        key.time *= scale;
        key.inSlope /= scale;
        key.outSlope /= scale;
    }
    curve.InvalidateCache();
}

void SetupStepped(float* coefficients, const KeyframeTpl<float>& lhs, const KeyframeTpl<float>& rhs)
{
    if (IsStep(lhs.outSlope) || IsStep(rhs.inSlope))
    {
        coefficients[0] = coefficients[1] = coefficients[2] = 0.0f;
        coefficients[3] = lhs.value;
    }
}

void SetupStepped(Vector3f* coefficients, const KeyframeTpl<Vector3f>& lhs, const KeyframeTpl<Vector3f>& rhs)
{
    // Components are independent here: x can step while y and z keep their cubic.
    for (int i = 0; i < 3; ++i)
    {
        if (IsStep(lhs.outSlope[i]) || IsStep(rhs.inSlope[i]))
        {
            coefficients[0][i] = coefficients[1][i] = coefficients[2][i] = 0.0f;
            coefficients[3][i] = lhs.value[i];
        }
    }
}

// A rotation holds as a whole: one stepping component steps all four.
void SetupStepped(Quaternionf* coefficients, const KeyframeTpl<Quaternionf>& lhs, const KeyframeTpl<Quaternionf>& rhs)
{
    for (int i = 0; i < 4; ++i)
    {
        if (IsStep(lhs.outSlope[i]) || IsStep(rhs.inSlope[i]))
        {
            coefficients[0] = coefficients[1] = coefficients[2] = Zero<Quaternionf>();
            coefficients[3] = lhs.value;
            return;
        }
    }
}

// The member bodies are in this source file, so other files can link only to the types
// instantiated here.
template struct KeyframeTpl<float>;
template struct KeyframeTpl<Vector3f>;
template struct KeyframeTpl<Quaternionf>;
template class AnimationCurveTpl<float>;
// The vector and rotation curves member by member: instantiating the whole class would also
// instantiate the float-only members, which some compilers do despite their constraints.
#define INSTANTIATE_CURVE_MEMBERS(T)                                                                           \
    template AnimationCurveTpl<T>::Cache::Cache();                                                              \
    template AnimationCurveTpl<T>::AnimationCurveTpl();                                                         \
    template void AnimationCurveTpl<T>::InvalidateCache();                                                      \
    template void AnimationCurveTpl<T>::Assign(const Keyframe* begin, const Keyframe* end);                     \
    template std::pair<float, float> AnimationCurveTpl<T>::GetRange() const;                                    \
    template void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const; \
    template void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const; \
    template void AnimationCurveTpl<T>::SetConstant(Cache& cache, float start, float end, const T& value) const;  \
    template T AnimationCurveTpl<T>::EvaluateClampUncached(float t) const;
INSTANTIATE_CURVE_MEMBERS(Vector3f)
INSTANTIATE_CURVE_MEMBERS(Quaternionf)
#undef INSTANTIATE_CURVE_MEMBERS

// Clips and audio sources read each curve's keys in one piece: the keys must lie in memory as stored.
static_assert(SerializeTraits<KeyframeTpl<float> >::kIsBlockCopyable && SerializeTraits<KeyframeTpl<float> >::kMinStoredSize == 16);
// 4 bytes of time and three 12-byte vectors make 40; a Vector3f padded to 16 bytes would stop the
// build.
static_assert(SerializeTraits<KeyframeTpl<Vector3f> >::kIsBlockCopyable && SerializeTraits<KeyframeTpl<Vector3f> >::kMinStoredSize == 40);
static_assert(SerializeTraits<KeyframeTpl<Quaternionf> >::kIsBlockCopyable && SerializeTraits<KeyframeTpl<Quaternionf> >::kMinStoredSize == 52);
