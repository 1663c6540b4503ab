#pragma once
// How many particles a window of the cycle emits: a rate per second (with up to four bursts) or per
// unit of emitter travel, with the fraction carried to the next window.

#include <cstdint>
#include "Runtime/Graphics/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Math/Vector3.h"

struct ParticleSystemEmissionState;

enum ParticleSystemEmissionType
{
    kEmissionTypeTime = 0,
    kEmissionTypeDistance = 1,
};

inline constexpr int kMaxNumBursts = 4;

struct ParticleSystemEmissionData
{
    int type = kEmissionTypeTime;
    MinMaxCurve rate;
    float burstTime[kMaxNumBursts] = {};
    uint16_t burstParticleCount[kMaxNumBursts] = {};
    uint8_t burstCount = 0;
};

class EmissionModule : public ParticleSystemModule
{
public:
    EmissionModule() : ParticleSystemModule(true) {}

    // The particles due in [fromT, toT] of a cycle of `length` seconds: amount gets all of them,
    // numContinuous the part of the rate (the rest are bursts).
    static void Emit(ParticleSystemEmissionState& emissionState, size_t& amount, size_t& numContinuous,
                     const ParticleSystemEmissionData& emissionData, const Vector3f& emitterVelocity, float fromT, float toT,
                     float dt, float length);

    ParticleSystemEmissionData m_EmissionData;
};
