#pragma once
// Rotations of the animation core: quaternions as float4 with the vector part in x, y, z and the
// scalar part in w.
#include "Runtime/kinetra/math/Float4.h"

namespace math
{
inline float4 quatIdentity() { return float4(0.0f, 0.0f, 0.0f, 1.0f); }

inline float4 quatConj(const float4& q) { return float4(-q.x(), -q.y(), -q.z(), q.w()); }

// The Hamilton product a·b: rotating by b, then by a. Lane by lane
//   x = aw·bx + ax·bw + ay·bz − az·by
//   y = aw·by − ax·bz + ay·bw + az·bx
//   z = aw·bz + ax·by − ay·bx + az·bw
//   w = aw·bw − ax·bx − ay·by − az·bz
// summed left to right as written, computed as four products of a lane of a with a sign-flipped
// shuffle of b (adding a negated product is exactly subtracting it), so in vector registers.
inline float4 quatMul(const float4& a, const float4& b)
{
    const int32_t n = int32_t(0x80000000u);
    const v4i signX = {0, n, 0, n}, signY = {0, 0, n, n}, signZ = {n, 0, 0, n};
    const v4f bx = reinterpret_cast<v4f>(reinterpret_cast<v4i>(shuffle<3, 2, 1, 0>(b.v)) ^ signX);
    const v4f by = reinterpret_cast<v4f>(reinterpret_cast<v4i>(shuffle<2, 3, 0, 1>(b.v)) ^ signY);
    const v4f bz = reinterpret_cast<v4f>(reinterpret_cast<v4i>(shuffle<1, 0, 3, 2>(b.v)) ^ signZ);
    return float4(shuffle<3, 3, 3, 3>(a.v) * b.v + shuffle<0, 0, 0, 0>(a.v) * bx + shuffle<1, 1, 1, 1>(a.v) * by +
                  shuffle<2, 2, 2, 2>(a.v) * bz);
}

// v rotated by the unit quaternion q: v + w·t + u × t with t = 2·(u × v), u the vector part. The
// w lane of v passes through unchanged.
inline float4 quatMulVec(const float4& q, const float4& v)
{
    const float4 t = cross(q, v) * float4(2.0f, 2.0f, 2.0f, 2.0f);
    return v + t * float1(q.w()) + cross(q, t);
}

// q scaled to unit length by the reciprocal square root of its dot product with itself. A
// quaternion without a usable length (a zero sum of weighted rotations, or one whose squared length
// is below the smallest normal float) becomes the identity rotation; a quaternion that is not a
// number stays one.
inline float4 quatNormalize(const float4& q)
{
    const float1 d = dot(q, q);
    if (!(float(d) < 1.17549435e-38f))
        return q * rsqrt(d);
    return quatIdentity();
}

// The rotation q scaled towards the identity by w: its vector part times w, its scalar part kept,
// normalised.
inline float4 quatWeight(const float4& q, const float1& w)
{
    return quatNormalize(q * float4(float(w), float(w), float(w), 1.0f));
}
// The shortest rotation turning the direction of a into that of b (x, y, z lanes; w ignored):
// normalised(a × b, a·b + √(|a|²·|b|²)). Opposite directions have no unique arc and give the
// identity, as a zero quaternion does.
inline float4 quatArcRotate(const float4& a, const float4& b)
{
    const float4 xyz(1.0f, 1.0f, 1.0f, 0.0f);
    const float4 a3 = a * xyz, b3 = b * xyz;
    const float lengths = float(dot(a3, a3)) * float(dot(b3, b3));
    const float root = lengths > 0.0f ? __builtin_sqrtf(lengths) : 0.0f;
    const float4 c = cross(a3, b3);
    return quatNormalize(float4(c.x(), c.y(), c.z(), float(dot(a3, b3)) + root));
}

// The bone axis of a rotation: where q turns the x axis.
inline float4 quatXcos(const float4& q)
{
    return quatMulVec(q, float4(1.0f, 0.0f, 0.0f, 0.0f));
}
} // namespace math
