#pragma once

// Improved gradient noise in the plane z = 0, mirror-symmetric about both axes: terrain detail and
// tree rendering sample it. Unscaled: the result lies roughly within [-1, 1] and is 0 at integer
// points.

class PerlinNoise
{
public:
    static float Noise(float x, float y);
    // The reference permutation of 0..255, twice in a row, so that an index up to 511 needs no wrap.
    static const int* Permutation();
};
