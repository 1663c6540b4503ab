#pragma once
// One rotation curve of an animation clip in packed form: key times in hundredths of a second,
// values as 32-bit quaternions, slopes in 6 bits each.

#include <string>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/PackedBitVector.h"

struct CompressedAnimationCurve
{
    std::string m_Path;
    PackedIntVector m_Times;
    PackedQuatVector m_Values;
    PackedFloatVector m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;

    // A curve with keys before time 0 is stored shifted (the form has no room for the offset); the
    // clip that owns the curve says so. The curve's path and keys come in apart from the clip's
    // record, which lives in a module above this one.
    void CompressQuatCurve(const std::string& path, const AnimationCurveQuat& curve);
    // Leaves path and curve as they were and returns false, without a message (the owner names
    // what was lost), when the packed data does not hold one value and one or two slopes per key.
    bool DecompressQuatCurve(std::string& path, AnimationCurveQuat& curve) const;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }
};

// Key times as running differences of truncated hundredths, from the smaller of 0 and the first time.
template<class T> void CompressTimeKeys(const AnimationCurveTpl<T>& curve, PackedIntVector& times);
template<class T> bool DecompressTimeKeys(const PackedIntVector& times, AnimationCurveTpl<T>& curve);
