#pragma once
// Colour gradient: up to eight colour keys and eight alpha keys on a 0…65535 time axis, with
// 8-bit channels. Colours and alphas are interpolated linearly between neighbouring keys.

#include <cstdint>
#include "Runtime/Math/Color.h"

// A gradient flattened for evaluation in bulk: one sorted list of the distinct key times with
// the full colour at each, and per segment i the scale that makes
// ((t − keyTimes[i−1]) · timeScales[i]) >> 16 the fraction of the segment in 1/256 units.
struct OptimizedGradient
{
    enum { kMaxKeys = 16 };

    ColorRGBA32 keyColors[kMaxKeys];
    uint32_t keyTimes[kMaxKeys];
    uint32_t timeScales[kMaxKeys]; // entry 0 is not written
    uint32_t keyCount;
};

class GradientNEW
{
public:
    enum { kMaxNumKeys = 8 };

    // Two white, opaque keys of each kind at 0 and 65535.
    GradientNEW();
    ~GradientNEW() {}

    void InitializeOptimized(OptimizedGradient& out) const;

    // Colour key i is in the r, g, b bytes of m_KeyColors[i], alpha key i in its a byte.
    ColorRGBA32 m_KeyColors[kMaxNumKeys];
    uint16_t m_ColorKeyTimes[kMaxNumKeys]; // ascending; 0 = start, 65535 = end
    uint16_t m_AlphaKeyTimes[kMaxNumKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
};
