/*
 * Scales the caller's size array through the shared curve helper, using each particle's normalized
 * age as curve position.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/SizeModule.h"

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleCurveUpdate.h"

void SizeModule::Update(const ParticleSystemParticles& ps, float* sizes, size_t fromIndex, size_t toIndex) const
{
    ScaleSizesByCurve(m_Curve, ps, sizes, fromIndex, toIndex, kRandomOffset,
                      [&ps](size_t i) { return NormalizedAge(ps, i); });
}
