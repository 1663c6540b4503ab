#include "Platform/ProphecySDK/Half.h"

#include <Imath/half.h>
#include <cstring>

namespace prcore
{

namespace
{

// Sign and exponent of the half for each sign-and-exponent of a float whose half is normal;
// 0 where the half would be denormal, overflow, or the float is infinite or NaN.
struct HalfBaseTable
{
    uint16_t base[512] = {};

    constexpr HalfBaseTable()
    {
        for (int i = 0; i < 512; ++i)
        {
            int exponent = (i & 0xFF) - 127 + 15;
            uint16_t sign = uint16_t((i >> 8) << 15);
            base[i] = (exponent >= 1 && exponent <= 30) ? uint16_t(sign | (exponent << 10)) : 0;
        }
    }
};

constexpr HalfBaseTable kHalfBase;

} // namespace

float HalfToFloat(half_bits h)
{
    return imath_half_to_float(h);
}

half_bits FloatToHalf(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof(bits));
    if ((bits & 0x7FFFFFFFu) == 0)
        return 0;
    uint16_t base = kHalfBase.base[bits >> 23];
    if (base != 0)
        return half_bits(base + (((bits & 0x7FFFFFu) + 0x1000u) >> 13));
    return imath_float_to_half(f);
}

} // namespace prcore
