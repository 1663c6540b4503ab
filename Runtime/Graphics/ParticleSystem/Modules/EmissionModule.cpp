#include "Runtime/Graphics/ParticleSystem/Modules/EmissionModule.h"

#include <algorithm>
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

namespace
{
// The rate at normalised time t; the random factor is always 1 and negative rates count as 0.
float RateAt(const MinMaxCurve& rate, float t)
{
    return std::max(Evaluate(rate, t, 1.0f), 0.0f);
}
} // namespace

void EmissionModule::Emit(ParticleSystemEmissionState& emissionState, size_t& amount, size_t& numContinuous,
                          const ParticleSystemEmissionData& emissionData, const Vector3f& emitterVelocity, float fromT,
                          float toT, float dt, float length)
{
    float due;
    const float from = std::max(fromT, 0.0f);
    const float to = std::max(toT, 0.0f);
    const bool wrapped = to < from;
    if (emissionData.type == kEmissionTypeDistance)
        due = Magnitude(emitterVelocity) * RateAt(emissionData.rate, toT / length) * dt;
    else if (!wrapped)
        due = (to - from) * RateAt(emissionData.rate, to / length);
    else
        due = to * RateAt(emissionData.rate, to / length) + (length - from) * RateAt(emissionData.rate, 1.0f);

    emissionState.particleSpacing = due >= 0.0001f ? 1.0f / due : 1.0f;
    const float carried = due + emissionState.toEmitAccumulator;
    // Truncated; where the plain conversion is undefined, a NaN (a NaN rate) emits nothing and an
    // infinite or huge count the int range's top, neither carrying anything to the next window.
    size_t whole = 0;
    float carry = 0.0f;
    if (carried >= 2147483648.0f)
        whole = 2147483647;
    else if (carried >= 0.0f)
    {
        whole = size_t(carried);
        carry = carried - float(whole);
    }
    emissionState.toEmitAccumulator = carry;
    amount = numContinuous = whole;

    if (emissionData.type == kEmissionTypeDistance)
        return;
    const int bursts = std::min<int>(emissionData.burstCount, kMaxNumBursts);
    float scanFrom = from, scanTo = to;
    if (wrapped)
    {
        for (int i = 0; i < bursts; ++i)
            if (emissionData.burstTime[i] >= 0.0f && emissionData.burstTime[i] < to)
                amount += emissionData.burstParticleCount[i];
        // A burst at the very end of the cycle fires in the wrapping window.
        scanTo = length + 0.0001f;
    }
    for (int i = 0; i < bursts; ++i)
        if (emissionData.burstTime[i] >= scanFrom && emissionData.burstTime[i] < scanTo)
            amount += emissionData.burstParticleCount[i];
}
