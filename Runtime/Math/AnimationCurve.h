#pragma once
// Keyframed curves: cubic Hermite segments between sorted keys, with wrap modes before the
// first and after the last key. Evaluation keeps the polynomial of the segment it used last,
// so sampling nearby times costs one range test and one cubic.
//
// Instantiated for float, Vector3f and Quaternionf (in AnimationCurve.cpp). A curve must not
// be evaluated from two threads at once: evaluation writes its caches.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <limits>
#include <type_traits>
#include <utility>

// Wrap modes; any other value behaves as repeat.
inline constexpr int kInternalPingPong = 0;
inline constexpr int kInternalRepeat = 1;
inline constexpr int kInternalClamp = 2;

template<class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope; // +infinity in a component makes the following segment step

    KeyframeTpl() = default;
    KeyframeTpl(float inTime, const T& inValue);

    static const char* GetTypeString() { return "Keyframe"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};

template<class T> struct SerializeTraits;

// A key is stored exactly as it lies in memory (the time, then value, in-slope and out-slope
// component by component), so a curve's keys are read and written in one piece.
template<class T>
struct SerializeTraits<KeyframeTpl<T> >
{
    static const char* GetTypeString() { return "Keyframe"; }
    static constexpr bool kMightContainPPtr = false;
    static constexpr size_t kMinStoredSize = sizeof(float) + 3 * sizeof(T);
    static constexpr bool kIsBlockCopyable = sizeof(KeyframeTpl<T>) == kMinStoredSize;

    template<class TransferFunction>
    static void Transfer(KeyframeTpl<T>& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

template<class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;
    typedef dynamic_array<Keyframe> KeyframeContainer;

    // One cached segment: value = ((c0·u + c1)·u + c2)·u + c3 with u = t − segmentStart,
    // for segmentStart <= t < segmentEnd.
    struct Cache
    {
        int segmentIndex; // left key of the cached segment, the search hint; -1: no hint
        float segmentStart; // +infinity: empty
        float segmentEnd;
        T coefficients[4];

        Cache();
        void Invalidate()
        {
            segmentIndex = 0;
            segmentStart = std::numeric_limits<float>::infinity();
        }
        bool Covers(float t) const { return segmentStart <= t && t < segmentEnd; }
        T Evaluate(float t) const
        {
            const float u = t - segmentStart;
            return ((coefficients[0] * u + coefficients[1]) * u + coefficients[2]) * u + coefficients[3];
        }
    };

    AnimationCurveTpl();

    // Stored as "AnimationCurve" (class version 2) for every value type; the caches are not.
    static const char* GetTypeString() { return "AnimationCurve"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Curve, "m_Curve", kHideInEditorMask);
        transfer.Transfer(m_PreInfinity, "m_PreInfinity", kHideInEditorMask);
        transfer.Transfer(m_PostInfinity, "m_PostInfinity", kHideInEditorMask);
        if constexpr (TransferFunction::kIsReading)
            InvalidateCache();
    }

    // Value at t, applying the wrap modes (float curves only).
    float Evaluate(float t) const
        requires std::is_same_v<T, float>
    {
        if (m_EvaluateCache.Covers(t))
            return m_EvaluateCache.Evaluate(t);
        return EvaluateUncached(t);
    }
    // Value at t, holding the end values outside the key range whatever the wrap modes.
    // An empty curve gives zero.
    T EvaluateClamp(float t) const
    {
        if (m_EvaluateClampCache.Covers(t))
            return m_EvaluateClampCache.Evaluate(t);
        return EvaluateClampUncached(t);
    }

    // Maps t into the key range by the wrap modes (float curves with at least one key).
    float WrapTime(float t) const
        requires std::is_same_v<T, float>;
    // Value at t through WrapTime, leaving the caches untouched.
    void EvaluateWithoutCache(float t, float& out) const
        requires std::is_same_v<T, float>;

    // Inserts in time order and returns the index, or -1 when a key has exactly that time.
    int AddKey(const Keyframe& key)
        requires std::is_same_v<T, float>;
    // Replaces all keys (expected sorted by time).
    void Assign(const Keyframe* begin, const Keyframe* end);
    // Must follow every change made to the keys through GetKeys().
    void InvalidateCache();

    // (first key time, last key time); (+infinity, -infinity) without keys.
    std::pair<float, float> GetRange() const;

    int GetKeyCount() const { return int(m_Curve.size()); }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }
    KeyframeContainer& GetKeys() { return m_Curve; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }

    int GetPreInfinity() const { return m_PreInfinity; }
    int GetPostInfinity() const { return m_PostInfinity; }
    void SetPreInfinity(int mode) { m_PreInfinity = mode; }
    void SetPostInfinity(int mode) { m_PostInfinity = mode; }

    // The segment [lhs, rhs] holding t (t not before the first key; lhs = rhs = last key at or
    // after it). Searches the three segments beside the cache's hint first.
    void FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const;
    // Fills cache for the segment lhs–rhs, shifted in time by timeOffset.
    void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const;

    const Cache& GetEvaluateCache() const { return m_EvaluateCache; }
    const Cache& GetEvaluateClampCache() const { return m_EvaluateClampCache; }

private:
    float EvaluateUncached(float t) const
        requires std::is_same_v<T, float>;
    T EvaluateClampUncached(float t) const;
    void SetConstant(Cache& cache, float start, float end, const T& value) const;

    mutable Cache m_EvaluateCache;
    mutable Cache m_EvaluateClampCache;
    KeyframeContainer m_Curve;
    int m_PreInfinity;
    int m_PostInfinity;
};

typedef KeyframeTpl<float> Keyframe;
typedef AnimationCurveTpl<float> AnimationCurve;
typedef AnimationCurveTpl<Vector3f> AnimationCurveVec3;
typedef AnimationCurveTpl<Quaternionf> AnimationCurveQuat;

// Stretches the curve in time: key times times scale, slopes divided by scale.
void ScaleCurveTime(AnimationCurve& curve, float scale);

// Turn the cached coefficients into a step in every component where the keys ask for one.
void SetupStepped(float* coefficients, const KeyframeTpl<float>& lhs, const KeyframeTpl<float>& rhs);
void SetupStepped(Vector3f* coefficients, const KeyframeTpl<Vector3f>& lhs, const KeyframeTpl<Vector3f>& rhs);
void SetupStepped(Quaternionf* coefficients, const KeyframeTpl<Quaternionf>& lhs, const KeyframeTpl<Quaternionf>& rhs);
