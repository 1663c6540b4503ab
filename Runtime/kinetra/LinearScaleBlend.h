#pragma once
// Linear scale blending: scales are accumulated, differenced and interpolated as plain vectors (sums,
// not products), and whole transforms are weighted towards the identity or blended with a
// normalised linear interpolation of their rotations.
#include "Runtime/kinetra/math/Xform.h"

namespace kinetra
{
namespace lsb
{
// The empty accumulator of scaleAdd.
inline math::float4 scaleInit() { return math::float4(0.0f, 0.0f, 0.0f, 0.0f); }
inline math::float4 scaleAdd(const math::float4& a, const math::float4& b, const math::float1& w) { return a + b * w; }
inline math::float4 scaleSub(const math::float4& a, const math::float4& b) { return a - b; }
inline math::float4 scaleLerp(const math::float4& a, const math::float4& b, const math::float1& w) { return a + (b - a) * w; }
inline math::float4 scaleLoop(const math::float4& x, const math::float4& start, const math::float4& stop, const math::float1& w)
{
    return x + (start - stop) * w;
}

// x scaled towards the identity by w: translation times w, the rotation's vector part times w
// (normalised), and a scale of one whatever x's was.
inline math::xform xformWeight(const math::xform& x, const math::float1& w)
{
    return math::xform(x.t * w, math::quatWeight(x.q, w), math::float4(1.0f, 1.0f, 1.0f, 1.0f));
}

// From a towards b by w. b's rotation joins a's hemisphere first (flipped when the sign bit of
// their dot product is set, negative zero included), so the shorter arc is taken.
inline math::xform xformBlend(const math::xform& a, const math::xform& b, const math::float1& w)
{
    const math::float4 bq = math::chgsign(b.q, math::dot(a.q, b.q));
    return math::xform(a.t + (b.t - a.t) * w, math::quatNormalize(a.q + (bq - a.q) * w), a.s + (b.s - a.s) * w);
}
} // namespace lsb
} // namespace kinetra
