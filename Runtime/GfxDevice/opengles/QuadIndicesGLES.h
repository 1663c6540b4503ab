#pragma once
// The index list both OpenGL ES devices draw quads with (immediate mode, dynamic quad chunks).

#include <cstdint>

namespace gles
{
// Six indices per quad of four vertices v: v+1, v+2, v, v+2, v+3, v.
inline void FillQuadIndices(uint16_t* out, int quadCount)
{
    for (int q = 0; q < quadCount; ++q, out += 6)
    {
        const uint16_t v = uint16_t(q * 4);
        out[0] = uint16_t(v + 1);
        out[1] = uint16_t(v + 2);
        out[2] = v;
        out[3] = uint16_t(v + 2);
        out[4] = uint16_t(v + 3);
        out[5] = v;
    }
}
} // namespace gles
