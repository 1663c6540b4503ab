#pragma once
// Scaling blits between integer surfaces, with the 16.16 fixed-point sampling positions of the
// imaging core.

#include <cstdint>

namespace prcore
{

class Surface;

// Nearest sample: per axis step = (source << 16) / destination, first position step / 2.
void ScaleNearest(const Surface& destination, const Surface& source);
// Equal formats only. Per axis, shrinking: step = (source << 16) / destination, first position
// step / 2 - 0x8000; otherwise step = ((source - 1) << 16) / max(destination - 1, 1), first 0.
// Each channel is blended in its own bits with weights in 1/256 (the top 8 bits of the position's
// fraction), rounding half up: an exact half-size reduction gives (a + b + c + d + 2) / 4.
void ScaleBilinear(const Surface& destination, const Surface& source);

struct BilinearAxis
{
    int64_t first;
    int64_t step;
};
BilinearAxis MakeBilinearAxis(int sourceSize, int destinationSize);

} // namespace prcore
