/*
 * Applies the three force curves in two ways. Update advances velocities by dt, using fresh random
 * draws, one shared delta for scalar curves or the general curve loop, in that order of
 * preference. UpdateProcedural has no dt: it evaluates integrals of the curves at each particle's
 * age and adds them to position and velocity. CalculateProceduralBounds takes its box from double
 * integrals of the same curves, scaled by the longest lifetime.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/ForceModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleVectorCurveUpdate.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

namespace
{
// Expects the v curves integrated once and the p curves twice. It adds to what position and
// velocity already hold, so both must contain the start values, and a second run would count the
// force twice.
template<class Pair>
void UpdateProceduralTpl(const Pair& px, const Pair& py, const Pair& pz, const Pair& vx, const Pair& vy, const Pair& vz,
                         ParticleSystemParticles& ps, const Matrix4x4f& matrix, bool needsTransform)
{
    const size_t count = ps.array_size();
    for (size_t i = 0; i < count; ++i)
    {
        // One set of factors serves both integrals, so displacement and velocity change belong to
        // the same force.
        const Vector3f r = GetParticleRandomFloats3(ps.randomSeed[i], ForceModule::kRandomOffset);
        const float t = NormalizedAge(ps, i);
        const float L = ps.startLifetime[i];
        // The curves run over normalised age, so each integration brings in one factor of the
        // lifetime. A constant force of 2, halfway through a 4 second life, gives a displacement
        // of 2 * 0.125 * 16 = 4 and a velocity change of 2 * 0.5 * 4 = 4, as two seconds of that
        // acceleration would.
        Vector3f displacement = EvaluateIntegratedPairs<true>(px, py, pz, t, r, L * L);
        Vector3f change = EvaluateIntegratedPairs<false>(vx, vy, vz, t, r, L);
        if (needsTransform)
        {
            displacement = matrix.MultiplyVector3(displacement);
            change = matrix.MultiplyVector3(change);
        }
        ps.position[i] += displacement;
        ps.velocity[i] += change;
    }
}
} // namespace

ForceModule::ForceModule()
{
    m_X.m_Scalar = m_Y.m_Scalar = m_Z.m_Scalar = 0.0f;
}

void ForceModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                         ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex, float dt)
{
    Matrix4x4f matrix;
    const bool needsTransform = GetTransformationMatrix(matrix, !roState.useLocalSpace, m_InWorldSpace, state.localToWorld);
    const VectorCurves curves{m_X, m_Y, m_Z};
    Vector3f* velocity = ps.velocity.data();
    if (m_RandomizePerFrame)
    {
        // Three draws per particle and update, whatever the curves' modes.
        for (size_t i = fromIndex; i < toIndex; ++i)
        {
            const float t = NormalizedAge(ps, i);
            // Drawn in separate statements because C++ does not fix the order in which arguments
            // are evaluated; inside the constructor call the axes could swap their draws.
            const float rx = m_Random.GetFloat();
            const float ry = m_Random.GetFloat();
            const float rz = m_Random.GetFloat();
            Vector3f f(Evaluate(m_X, t, rx), Evaluate(m_Y, t, ry), Evaluate(m_Z, t, rz));
            if (needsTransform)
                f = matrix.MultiplyVector3(f);
            velocity[i] += f * dt;
        }
        return;
    }
    const ParticleSystemCurveEvalMode mode = curves.GetEvalMode();
    if (mode == kCurveEvalScalar)
    {
        // The force is the same for the whole range, so it is transformed and scaled by dt once,
        // outside the loop.
        const Vector3f f = needsTransform ? matrix.MultiplyVector3(curves.Scalars()) : curves.Scalars();
        const Vector3f delta = f * dt;
        for (size_t i = fromIndex; i < toIndex; ++i)
            velocity[i] += delta;
        return;
    }
    ForEachVectorCurveValue(mode, curves, ps, fromIndex, toIndex, kRandomOffset, needsTransform, matrix,
                            [velocity, dt](size_t i, const Vector3f& f) { velocity[i] += f * dt; });
}

bool ForceModule::UpdateProcedural(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                   ParticleSystemParticles& ps) const
{
    Matrix4x4f matrix;
    const bool needsTransform = GetTransformationMatrix(matrix, !roState.useLocalSpace, m_InWorldSpace, state.localToWorld);
    const VectorCurves curves{m_X, m_Y, m_Z};
    DualMinMax3DPolyCurves positions, velocities;
    if (!BuildVectorForms(velocities, curves))
        return false;
    // Integration changes the forms in place, so the copy has to be taken before either set is
    // integrated.
    positions = velocities;
    // The choice covers all three axes together, because the loop takes a single Pair type.
    if (curves.AllPolynomial())
    {
        for (MinMaxOptimizedPolyCurves* c : {&velocities.optimizedX, &velocities.optimizedY, &velocities.optimizedZ})
            c->Integrate();
        for (MinMaxOptimizedPolyCurves* c : {&positions.optimizedX, &positions.optimizedY, &positions.optimizedZ})
            c->DoubleIntegrate();
        UpdateProceduralTpl(positions.optimizedX, positions.optimizedY, positions.optimizedZ, velocities.optimizedX,
                            velocities.optimizedY, velocities.optimizedZ, ps, matrix, needsTransform);
    }
    else
    {
        for (MinMaxPolyCurves* c : {&velocities.generalX, &velocities.generalY, &velocities.generalZ})
            c->Integrate();
        for (MinMaxPolyCurves* c : {&positions.generalX, &positions.generalY, &positions.generalZ})
            c->DoubleIntegrate();
        UpdateProceduralTpl(positions.generalX, positions.generalY, positions.generalZ, velocities.generalX,
                            velocities.generalY, velocities.generalZ, ps, matrix, needsTransform);
    }
    return true;
}

bool ForceModule::CalculateProceduralBounds(MinMaxAABB& bounds, const Matrix4x4f& matrix, float maxLifetime) const
{
    Vector2f rx, ry, rz;
    // A failing axis returns before bounds is written.
    if (!m_X.FindMinMaxDoubleIntegrated(rx) || !m_Y.FindMinMaxDoubleIntegrated(ry) ||
        !m_Z.FindMinMaxDoubleIntegrated(rz))
        return false;
    const float L = maxLifetime;
    // With maxLifetime 4, an axis whose double integral spans 0 to 1 gets a box from 0 to 16.
    bounds = MinMaxAABB(Vector3f(rx.x * L * L, ry.x * L * L, rz.x * L * L), Vector3f(rx.y * L * L, ry.y * L * L, rz.y * L * L));
    if (m_InWorldSpace)
        CarryBoxFromWorld(bounds, matrix);
    return true;
}
