#pragma once
// The human body mask: which parts of a humanoid a layer drives. Bit 0 is the root (body); bits 19
// to 34 are the legs.
#include "Runtime/kinetra/Bitset.h"

namespace kinetra
{
namespace human
{
typedef bitset<59> BodyMask;

constexpr uint32_t kMaskRootIndex = 0;
constexpr uint32_t kMaskFirstLegIndex = 19;
constexpr uint32_t kMaskLegCount = 16;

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
