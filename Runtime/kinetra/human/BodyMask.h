#pragma once
// The human body mask: which parts of a humanoid pose a layer drives. Bit 0 is the root (body), bit
// m + 1 body muscle m (so bits 19 to 34 are the legs' muscles 18 to 33), bits 53 to 56 the goals
// and 57 and 58 the left and the right hand's finger muscles.
#include "Runtime/kinetra/Bitset.h"

namespace kinetra
{
namespace human
{
typedef bitset<59> BodyMask;

constexpr uint32_t kMaskRootIndex = 0;
constexpr uint32_t kMaskFirstLegIndex = 19;
constexpr uint32_t kMaskLegCount = 16;
constexpr uint32_t kMaskDoFStartIndex = 1;
constexpr uint32_t kMaskGoalStartIndex = 53;
constexpr uint32_t kMaskLeftHand = 57;
constexpr uint32_t kMaskRightHand = 58;

// Every bit set.
inline bool MaskIsFull(const BodyMask& mask)
{
    return mask.word(0) == 0xffffffffu && (mask.word(1) & 0x07ffffffu) == 0x07ffffffu;
}

// True when every leg bit is set.
inline bool MaskHasLegs(const BodyMask& mask)
{
    for (uint32_t i = kMaskFirstLegIndex; i < kMaskFirstLegIndex + kMaskLegCount; ++i)
        if (!mask.test(i))
            return false;
    return true;
}
} // namespace human
} // namespace kinetra
