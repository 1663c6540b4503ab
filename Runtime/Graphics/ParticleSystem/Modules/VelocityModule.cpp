/*
 * Applies three velocity curves either step by step or in closed form. Update adds the curves'
 * current value to the animated velocity, which the simulation then integrates. UpdateProcedural
 * instead integrates the curves themselves and adds the whole displacement since birth to the
 * position. Both use the same matrix choice and the same random offset, and the bounds come from
 * the range of the same integrals.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/VelocityModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleVectorCurveUpdate.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

namespace
{
// Written once for both integral forms; Pair is the optimized or the general one. Positions are
// added to, so a second call on the same particles would displace them twice.
template<class Pair>
void UpdateProceduralTpl(const Pair& ix, const Pair& iy, const Pair& iz, const VectorCurves& curves,
                         ParticleSystemParticles& ps, const Matrix4x4f& matrix, bool needsTransform)
{
    const size_t count = ps.array_size();
    for (size_t i = 0; i < count; ++i)
    {
        const float t = NormalizedAge(ps, i);
        const float L = ps.startLifetime[i];
        const Vector3f r = GetParticleRandomFloats3(ps.randomSeed[i], VelocityModule::kRandomOffset);
        Vector3f d = EvaluateIntegratedPairs<false>(ix, iy, iz, t, r, L);
        // Uses the same random numbers as the displacement, so that velocity and position follow
        // the same pick between the curves.
        Vector3f w(Evaluate(curves.x, t, r.x), Evaluate(curves.y, t, r.y), Evaluate(curves.z, t, r.z));
        if (needsTransform)
        {
            d = matrix.MultiplyVector3(d);
            w = matrix.MultiplyVector3(w);
        }
        ps.position[i] += d;
        ps.animatedVelocity[i] += w;
    }
}
} // namespace

VelocityModule::VelocityModule()
{
    // In scalar mode, a module nobody has set up adds no velocity.
    m_X.m_Scalar = m_Y.m_Scalar = m_Z.m_Scalar = 0.0f;
}

void VelocityModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                            ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex) const
{
    Matrix4x4f matrix;
    const bool needsTransform = GetTransformationMatrix(matrix, !roState.useLocalSpace, m_InWorldSpace, state.localToWorld);
    const VectorCurves curves{m_X, m_Y, m_Z};
    Vector3f* animated = ps.animatedVelocity.data();
    const ParticleSystemCurveEvalMode mode = curves.GetEvalMode();
    // Constant curves give all particles the same vector, so it is transformed once, outside the
    // loop.
    if (mode == kCurveEvalScalar)
    {
        const Vector3f v = needsTransform ? matrix.MultiplyVector3(curves.Scalars()) : curves.Scalars();
        for (size_t i = fromIndex; i < toIndex; ++i)
            animated[i] += v;
        return;
    }
    ForEachVectorCurveValue(mode, curves, ps, fromIndex, toIndex, kRandomOffset, needsTransform, matrix,
                            [animated](size_t i, const Vector3f& v) { animated[i] += v; });
}

bool VelocityModule::UpdateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                      ParticleSystemParticles& ps) const
{
    Matrix4x4f matrix;
    const bool needsTransform = GetTransformationMatrix(matrix, !roState.useLocalSpace, m_InWorldSpace, state.localToWorld);
    const VectorCurves curves{m_X, m_Y, m_Z};
    DualMinMax3DPolyCurves integrals;
    // Leaves before any particle is touched, so the caller can still step the system instead.
    if (!BuildVectorForms(integrals, curves))
        return false;
    if (curves.AllPolynomial())
    {
        // Integrates in place; the evaluation below expects the integrals, not the curves.
        integrals.optimizedX.Integrate();
        integrals.optimizedY.Integrate();
        integrals.optimizedZ.Integrate();
        UpdateProceduralTpl(integrals.optimizedX, integrals.optimizedY, integrals.optimizedZ, curves, ps, matrix,
                            needsTransform);
    }
    else
    {
        integrals.generalX.Integrate();
        integrals.generalY.Integrate();
        integrals.generalZ.Integrate();
        UpdateProceduralTpl(integrals.generalX, integrals.generalY, integrals.generalZ, curves, ps, matrix,
                            needsTransform);
    }
    return true;
}

bool VelocityModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& matrix, float lifetime) const
{
    Vector2f rx, ry, rz;
    if (!m_X.FindMinMaxIntegrated(rx) || !m_Y.FindMinMaxIntegrated(ry) || !m_Z.FindMinMaxIntegrated(rz))
        return false;
    // The integrals run over normalized age, so the lifetime scales them to distances: a range of
    // [-0.5, 1] over 4 seconds becomes [-2, 4].
    bounds = MinMaxAABB(Vector3f(rx.x, ry.x, rz.x) * lifetime, Vector3f(rx.y, ry.y, rz.y) * lifetime);
    // World-space curves give a world-space box, which has to be carried over with the emitter's
    // matrix.
    if (m_InWorldSpace)
        CarryBoxFromWorld(bounds, matrix);
    return true;
}
