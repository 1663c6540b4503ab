/*
 * Packs a rotation curve into three bit-packed streams, for times, values and slopes, and rebuilds
 * it from them. CompressQuatCurve gathers the keys into temporary arrays and packs each array;
 * DecompressQuatCurve checks that the stream sizes agree before it unpacks and writes the keys.
 * The key count is not stored separately: it is the item count of the time stream, and the slope
 * count tells whether in and out slopes were stored apart.
 */
#include "Runtime/Math/CompressedAnimationCurve.h"

namespace
{
const int kSlopeBitSize = 6;
}

template<class T>
void CompressTimeKeys(const AnimationCurveTpl<T>& curve, PackedIntVector& times)
{
    const int keyCount = curve.GetKeyCount();
    float offset = 0.0f;
    for (int i = 0; i < keyCount; ++i)
        offset = curve.GetKey(i).time < offset ? curve.GetKey(i).time : offset;
    dynamic_array<uint32_t> differences(size_t(keyCount), kMemTempAlloc);
    uint32_t previous = 0;
    for (int i = 0; i < keyCount; ++i)
    {
        // Subtracting the offset keeps the value non-negative for the unsigned cast. Times 0.5 and
        // 1.25 become 50 and 125, stored as 50 and 75; keys within the same hundredth end up at
        // equal times.
        const uint32_t hundredths = uint32_t((curve.GetKey(i).time - offset) * 100.0f);
        differences[size_t(i)] = hundredths - previous;
        previous = hundredths;
    }
    times.PackInts(differences.data(), keyCount);
}

template<class T>
bool DecompressTimeKeys(const PackedIntVector& times, AnimationCurveTpl<T>& curve)
{
    dynamic_array<uint32_t> differences(size_t(times.m_NumItems), kMemTempAlloc);
    if (!times.UnpackInts(differences.data()))
        return false;
    typename AnimationCurveTpl<T>::KeyframeContainer& keys = curve.GetKeys();
    // Resized only after unpacking succeeded, so a failure leaves the curve alone. Only the times
    // are filled in here; the caller must set values and slopes and invalidate the caches.
    keys.resize_uninitialized(differences.size());
    uint32_t sum = 0;
    for (size_t i = 0; i < differences.size(); ++i)
    {
        // Summing integers before scaling keeps rounding errors from building up along the curve.
        sum += differences[i];
        keys[i].time = float(sum) * 0.01f;
    }
    return true;
}

template void CompressTimeKeys<Quaternionf>(const AnimationCurveQuat&, PackedIntVector&);
template bool DecompressTimeKeys<Quaternionf>(const PackedIntVector&, AnimationCurveQuat&);

void CompressedAnimationCurve::CompressQuatCurve(const std::string& path, const AnimationCurveQuat& curve)
{
    const int keyCount = curve.GetKeyCount();
    CompressTimeKeys(curve, m_Times);

    dynamic_array<Quaternionf> values(size_t(keyCount), kMemTempAlloc);
    dynamic_array<Quaternionf> slopes(size_t(keyCount) * 2, kMemTempAlloc);
    bool sameSlopes = true;
    // In-slopes fill the first half of the array and out-slopes the second. If they match for
    // every key, packing just the first half loses nothing: three keys then need 12 floats instead
    // of 24.
    for (int i = 0; i < keyCount; ++i)
    {
        const AnimationCurveQuat::Keyframe& key = curve.GetKey(i);
        values[size_t(i)] = key.value;
        slopes[size_t(i)] = key.inSlope;
        slopes[size_t(keyCount + i)] = key.outSlope;
        sameSlopes = sameSlopes && key.inSlope == key.outSlope;
    }
    m_Values.PackQuats(values.data(), keyCount);
    const int slopeFloats = (sameSlopes ? 4 : 8) * keyCount;
    m_Slopes.PackFloats(reinterpret_cast<const float*>(slopes.data()), 1, 4, slopeFloats, kSlopeBitSize, false);
    m_PreInfinity = curve.GetPreInfinity();
    m_PostInfinity = curve.GetPostInfinity();
    m_Path = path;
}

bool CompressedAnimationCurve::DecompressQuatCurve(std::string& path, AnimationCurveQuat& curve) const
{
    // Held in 64 bits because the multiples below could wrap in 32: 8 times 2^29 would become 0.
    const uint64_t keyCount = m_Times.m_NumItems;
    const bool slopesSplit = m_Slopes.m_NumItems == 8 * keyCount;
    // These checks come before the first write to path or curve, so a rejected record changes
    // neither.
    if (!m_Times.IsConsistent() || !m_Values.IsConsistent() || !m_Slopes.IsConsistent() || m_Values.m_NumItems != keyCount ||
        (m_Slopes.m_NumItems != 4 * keyCount && !slopesSplit))
        return false;
    dynamic_array<Quaternionf> values(size_t(keyCount), kMemTempAlloc);
    dynamic_array<float> slopes(size_t(m_Slopes.m_NumItems), kMemTempAlloc);
    m_Values.UnpackQuats(values.data());
    m_Slopes.UnpackFloats(slopes.data(), 1, 4);
    DecompressTimeKeys(m_Times, curve);

    AnimationCurveQuat::KeyframeContainer& keys = curve.GetKeys();
    for (size_t i = 0; i < keyCount; ++i)
    {
        keys[i].value = values[i];
        const float* in = &slopes[4 * i];
        // With three keys stored apart, key 1 has its in-slope at float 4 and its out-slope at 4 *
        // (3 + 1) = 16; otherwise both are read from float 4.
        const float* out = &slopes[4 * (slopesSplit ? keyCount + i : i)];
        keys[i].inSlope = Quaternionf(in[0], in[1], in[2], in[3]);
        keys[i].outSlope = Quaternionf(out[0], out[1], out[2], out[3]);
    }
    curve.SetPreInfinity(m_PreInfinity);
    curve.SetPostInfinity(m_PostInfinity);
    curve.InvalidateCache();
    path = m_Path;
    return true;
}
