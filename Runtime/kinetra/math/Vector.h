#pragma once
// Lengths and directions of the animation core's vectors, over all four lanes (positions and
// directions carry w = 0). A vector without length has no direction: it stays the zero vector, so
// that a degenerate limb or body never turns into not-a-number.
#include "Runtime/kinetra/math/Float4.h"

namespace math
{
// |v|; 0 when the squared length is 0.
inline float length(const float4& v)
{
    const float d = float(dot(v, v));
    return d > 0.0f ? __builtin_sqrtf(d) : 0.0f;
}

// v / |v|, or the zero vector when v's squared length is below the smallest normal float.
inline float4 normalizeOrZero(const float4& v)
{
    const float1 d = dot(v, v);
    if (!(float(d) < 1.17549435e-38f))
        return v * rsqrt(d);
    return float4();
}

// 1/x kept within ±3.4028235e38, for one value.
inline float rcp(float x)
{
    return rcp(float4(x, x, x, x)).x();
}
} // namespace math
