#pragma once
// The particle code's generator: xorshift128 with a float and a byte draw. Both particle models
// use it, so it sits below them.

#include <cstdint>
#include "Runtime/Utilities/Xorshift128.h"

class Rand : public Xorshift128
{
public:
    explicit Rand(uint32_t seed = 0) { SetSeed(seed); }
    // [0, 1], both ends included.
    float GetFloat() { return float(Get() & 0x7FFFFFu) * 1.1920930376163597e-07f; }
    // 0 to 255 from bits 15 to 22.
    static uint32_t GetByteFrom(uint32_t value) { return (value >> 15) & 255u; }
};
