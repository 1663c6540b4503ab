#pragma once
// The animation core's transform: translation t (w lane 0), rotation q and scale s (w lane 1), each
// one float4. A product applies the right transform first: (a·b)(p) = a(b(p)).
#include "Runtime/kinetra/math/Quaternion.h"

namespace math
{
struct alignas(16) xform
{
    float4 t;
    float4 q;
    float4 s;

    constexpr xform() : t(0.0f, 0.0f, 0.0f, 0.0f), q(0.0f, 0.0f, 0.0f, 1.0f), s(1.0f, 1.0f, 1.0f, 1.0f) {}
    constexpr xform(const float4& translation, const float4& rotation, const float4& scale) : t(translation), q(rotation), s(scale) {}
};
static_assert(sizeof(xform) == 48 && alignof(xform) == 16);

inline xform xformIdentity() { return xform(); }

// a·b: t = a.t + rotate(a.q, a.s ∘ b.t), q = a.q·b.q, s = a.s ∘ b.s (∘ lane by lane).
inline xform xformMul(const xform& a, const xform& b)
{
    return xform(a.t + quatMulVec(a.q, a.s * b.t), quatMul(a.q, b.q), a.s * b.s);
}

// The product of the humanoid code: a·b with its rotation normalised, so that chains of products
// (a skeleton's globals, layers added on layers) do not drift from unit length. The motion output
// composes with xformMul, whose rotation is the bare product.
inline xform xformMulNorm(const xform& a, const xform& b)
{
    return xform(a.t + quatMulVec(a.q, a.s * b.t), quatNormalize(quatMul(a.q, b.q)), a.s * b.s);
}

// b expressed in a, the x with xformMulNorm(a, x) = b: t = rotate(conj(a.q), b.t − a.t) / a.s,
// q = normalised(conj(a.q)·b.q), s = b.s / a.s. Divisions by a zero scale stay finite (rcp). Unlike
// xformInvert(a)·b this also holds for a non-uniform scale.
inline xform xformInvMulNorm(const xform& a, const xform& b)
{
    const float4 inverseScale = rcp(a.s);
    const float4 q = quatConj(a.q);
    return xform(quatMulVec(q, b.t - a.t) * inverseScale, quatNormalize(quatMul(q, b.q)), b.s * inverseScale);
}

// The transform x⁻¹ with x·x⁻¹ = identity: s = 1/x.s, q = conj(x.q), t = −(s ∘ rotate(q, x.t)).
// With a uniform scale x⁻¹·x is the identity too; a non-uniform scale under a rotation has no
// inverse of this form from the left.
inline xform xformInvert(const xform& x)
{
    const float4 one(1.0f, 1.0f, 1.0f, 1.0f);
    const float4 s = one / x.s;
    const float4 q = quatConj(x.q);
    return xform(-(s * quatMulVec(q, x.t)), q, s);
}
} // namespace math
