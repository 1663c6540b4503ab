#pragma once

// Triangles of the 17 x 17 vertex patch for each of the 16 edge masks (bit 0: i = 0 edge, 1: i = 16,
// 2: j = 16, 3: j = 0; a clear bit stitches that edge to a neighbour of half the resolution), as one
// cached 16-bit strip per mask. Vertex (i, j) is 17 * i + j.

#include <cstdint>

class TerrainIndexGenerator
{
public:
    static constexpr int kMaxIndices = 1734;

    // The cached strip of the mask's low 4 bits, built on first use (main thread).
    static const uint16_t* GetOptimizedIndexStrip(int edgeMask, unsigned& count);
    // A new triangle list (room for kMaxIndices, kMemVertexData); the caller frees it.
    static uint32_t* GetIndexBuffer(int edgeMask, unsigned& count);

    static void InitializeCachedStrip();
    static void DestroyCachedStrip();
};
