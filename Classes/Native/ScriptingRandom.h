// The script random generator: one process-wide xorshift128 over four 32-bit words, seeded from the
// calendar time when the program's static data initialises, advanced only by Random's two calls on
// the main thread (no lock).
#pragma once

#include <cstdint>

struct ScriptingRand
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

// The generator scripts draw from; tests set its state directly.
ScriptingRand& GetScriptingRand();

// In [min, max]: (the low 23 bits of one step) / 8388607 as f, then f * min + (1 - f) * max.
float RangedRandom(ScriptingRand& rand, float min, float max);
// [min, max) for min < max, (max, min] for min > max, both by the unsigned difference; min when
// equal, without a step.
int32_t RangedRandom(ScriptingRand& rand, int32_t min, int32_t max);
