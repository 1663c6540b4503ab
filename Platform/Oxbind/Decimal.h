// System.Decimal as far as the scripts need it: the 96-bit value with its sign and decimal scale, made
// from its parts or from an integer, and converted to double.
#pragma once

#include <cstdint>

#include "Platform/Oxbind/Object.h"

namespace System
{
struct Decimal
{
    // The class library's layout: sign (bit 31) and scale (bits 16 to 23) in `flags`, then the
    // high, low and middle 32 bits of the integer value.
    int32_t flags = 0;
    int32_t hi = 0;
    int32_t lo = 0;
    int32_t mid = 0;

    Decimal() = default;
    Decimal(int64_t value);
    // new decimal(lo, mid, hi, isNegative, scale): value = (hi:mid:lo) / 10^scale; ArgumentOutOfRange
    // for a scale above 28.
    Decimal(int32_t lo, int32_t mid, int32_t hi, bool isNegative, uint8_t scale);

    // Convert.ToDouble / (double)d: the nearest double to the exact decimal value.
    static double ToDouble(const Decimal& d);

    OXBIND_STRUCT(Decimal)
};
} // namespace System
