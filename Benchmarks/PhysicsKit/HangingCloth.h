#pragma once

// The kit's cloth solver alone, the baseline of the cloth benchmarks: a 64 × 64 cloth 0.05 apart
// hanging from a static box (HangClothFromBox), made afresh for every iteration and stepped 50
// times by 0.02 s through simulate and fetchResults (which writes the caller's buffers); only the
// steps are timed.

namespace benchmark
{
class State;
}

const int kHangingClothSide = 64;
const float kHangingClothSpacing = 0.05F;
const int kHangingClothSteps = 50;

void RunKitHangingCloth(benchmark::State& state);
