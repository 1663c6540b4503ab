// The script random generator: one process-wide xorshift128 over four 32-bit words, seeded from the
// calendar time when the program's static data initialises, advanced only by Random's two calls on
// the main thread (no lock).
#pragma once

#include <cstdint>
#include "Runtime/Utilities/Xorshift128.h"

using ScriptingRand = Xorshift128;

// The generator scripts draw from; tests set its state directly.
ScriptingRand& GetScriptingRand();

// In [min, max]: (the low 23 bits of one step) / 8388607 as f, then f * min + (1 - f) * max.
float RangedRandom(ScriptingRand& rand, float min, float max);
// [min, max) for min < max, (max, min] for min > max, both by the unsigned difference; min when
// equal, without a step.
int32_t RangedRandom(ScriptingRand& rand, int32_t min, int32_t max);
