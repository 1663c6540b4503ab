#pragma once
// Fixed-function keys for tests of the generator and of the programs that link its texts.

struct FfpState;

namespace QuarnTest
{
// The key ComputeFFPState gives a vertex-coloured draw with nothing else on.
FfpState PlainFfpState();
} // namespace QuarnTest
