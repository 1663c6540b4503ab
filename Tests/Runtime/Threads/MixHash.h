#pragma once
// A cheap, well-mixed 32-bit hash: test data and checks that two sides can derive alike.

#include <stdint.h>

inline uint32_t Mix(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}
