#pragma once
// What the modules driven by three curves (velocity, force) share: the per-particle random factors,
// the per-mode loop over a range, the closed-form sums and the displacement box carried out of
// world space.

#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"

// The first three draws of the particle's seed plus the module's constant: x, y, z in that order.
inline Vector3f GetParticleRandomFloats3(uint32_t particleSeed, uint32_t moduleOffset)
{
    Rand r(particleSeed + moduleOffset);
    const float x = r.GetFloat();
    const float y = r.GetFloat();
    const float z = r.GetFloat();
    return Vector3f(x, y, z);
}

struct VectorCurves
{
    const MinMaxCurve& x;
    const MinMaxCurve& y;
    const MinMaxCurve& z;

    ParticleSystemCurveEvalMode GetEvalMode() const
    {
        const MinMaxCurve* curves[] = {&x, &y, &z};
        return GetCurveEvalMode(curves, 3);
    }
    Vector3f Scalars() const { return Vector3f(x.m_Scalar, y.m_Scalar, z.m_Scalar); }
    bool AllPolynomial() const { return x.m_UsePolynomial && y.m_UsePolynomial && z.m_UsePolynomial; }
};

// apply(i, value) for each particle of the range with the three curves at its age, carried by the
// rotation part of matrix when needsTransform. One instance per evaluation mode but the scalar one,
// which each module does with its constant.
template<ParticleSystemCurveEvalMode mode, class Apply>
void ForEachVectorCurveValueTpl(const VectorCurves& curves, const ParticleSystemParticles& ps, size_t fromIndex,
                                size_t toIndex, uint32_t seedOffset, bool needsTransform, const Matrix4x4f& matrix,
                                Apply apply)
{
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        const float t = NormalizedAge(ps, i);
        // The upper polynomials alone need no random values.
        const Vector3f r = mode == kCurveEvalPolynomial ? Vector3f::zero
                                                          : GetParticleRandomFloats3(ps.randomSeed[i], seedOffset);
        Vector3f v(EvaluateInMode<mode>(curves.x, t, r.x), EvaluateInMode<mode>(curves.y, t, r.y),
                   EvaluateInMode<mode>(curves.z, t, r.z));
        if (needsTransform)
            v = matrix.MultiplyVector3(v);
        apply(i, v);
    }
}

template<class Apply>
void ForEachVectorCurveValue(ParticleSystemCurveEvalMode mode, const VectorCurves& curves,
                             const ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex, uint32_t seedOffset,
                             bool needsTransform, const Matrix4x4f& matrix, Apply apply)
{
    if (mode == kCurveEvalPolynomial)
        ForEachVectorCurveValueTpl<kCurveEvalPolynomial>(curves, ps, fromIndex, toIndex, seedOffset, needsTransform,
                                                         matrix, apply);
    else if (mode == kCurveEvalPolynomialRandom)
        ForEachVectorCurveValueTpl<kCurveEvalPolynomialRandom>(curves, ps, fromIndex, toIndex, seedOffset,
                                                               needsTransform, matrix, apply);
    else
        ForEachVectorCurveValueTpl<kCurveEvalGeneral>(curves, ps, fromIndex, toIndex, seedOffset, needsTransform,
                                                      matrix, apply);
}

// Copies of the three curves' forms in one half of group: the two-segment forms when all three have
// them, else the general forms built from the keys. False when a curve needs more than the general
// form holds.
inline bool BuildVectorForms(DualMinMax3DPolyCurves& group, const VectorCurves& curves)
{
    if (curves.AllPolynomial())
    {
        group.optimizedX = curves.x.m_PolyCurves;
        group.optimizedY = curves.y.m_PolyCurves;
        group.optimizedZ = curves.z.m_PolyCurves;
        return true;
    }
    return BuildCurves(group.generalX, curves.x.m_Curves, curves.x.m_Scalar, curves.x.m_Mode) &&
           BuildCurves(group.generalY, curves.y.m_Curves, curves.y.m_Scalar, curves.y.m_Mode) &&
           BuildCurves(group.generalZ, curves.z.m_Curves, curves.z.m_Scalar, curves.z.m_Mode);
}

// The integrated (or double integrated) pair at t, interpolated by r.
template<bool twice, class Pair>
inline float EvaluateIntegratedPair(const Pair& pair, float t, float r)
{
    if constexpr (twice)
        return (1.0f - r) * pair.min.EvaluateDoubleIntegrated(t) + r * pair.max.EvaluateDoubleIntegrated(t);
    else
        return pair.min.EvaluateIntegrated(t) * (1.0f - r) + pair.max.EvaluateIntegrated(t) * r;
}

// factor times the three integrated (or double integrated) pairs at t, each interpolated by its own
// random factor.
template<bool twice, class Pair>
inline Vector3f EvaluateIntegratedPairs(const Pair& x, const Pair& y, const Pair& z, float t, const Vector3f& r,
                                        float factor)
{
    return Vector3f(factor * EvaluateIntegratedPair<twice>(x, t, r.x), factor * EvaluateIntegratedPair<twice>(y, t, r.y),
                    factor * EvaluateIntegratedPair<twice>(z, t, r.z));
}

// A displacement box given in world space brought into the emitter's frame by the inverse of
// matrix (all eight corners, translation included).
inline void CarryBoxFromWorld(MinMaxAABB& bounds, const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    InvertMatrix4x4_General3D(matrix.GetPtr(), inverse.GetPtr());
    AABB box(bounds.GetCenter(), bounds.GetExtent());
    TransformAABBSlow(box, inverse, box);
    bounds = MinMaxAABB(box.GetMin(), box.GetMax());
}
