#pragma once
// 16-bit half floats of the floating-point pixel formats.

#include <cstdint>

namespace prcore
{

typedef uint16_t half_bits;

// Exact, through the table of all 65,536 halves.
float HalfToFloat(half_bits h);
// Zero of either sign gives +0. Results in the normal range round the dropped mantissa bits
// half up (a carry moves into the exponent, up to infinity); denormal, overflowing, infinite
// and NaN inputs take the general conversion, which rounds to nearest even.
half_bits FloatToHalf(float f);

} // namespace prcore
