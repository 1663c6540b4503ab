/*
 * Builds the baseline fixed-function key by setting all bytes to 0xFF and then zeroing the fields
 * that switch features on.
 */
#include "Tests/Runtime/GfxDevice/opengles/FfpTestStates.h"

#include "Runtime/GfxDevice/FixedFunctionState.h"

#include <cstring>

namespace QuarnTest
{
FfpState PlainFfpState()
{
    FfpState state;
    // Combiner words and light types are not reset below, so unused ones stay all ones.
    memset(&state, 0xFF, sizeof(state));
    for (int i = 0; i < kMaxFFPTextureUnits; ++i)
        state.texGenModes[i] = 0;
    state.texMatrices = 0;
    state.cubeUnits = 0;
    state.flags = 0;
    state.texUnitCount = 0;
    state.lightCount = 0;
    state.fogMode = 0;
    state.alphaTest = 0;
    return state;
}
} // namespace QuarnTest
