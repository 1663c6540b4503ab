#pragma once
// The xorshift128 generator over four 32-bit words that the script random numbers and the particle
// code share; a plain value, seeded by the caller.

#include <cstdint>

struct Xorshift128
{
    uint32_t x, y, z, w;

    // x = seed, each next word 1812433253 * previous + 1 (modulo 2^32).
    void SetSeed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }
    uint32_t Get()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
};
