#pragma once
// What every particle module shares: the enabled flag the update tests before calling it, and the
// per-particle inputs the modules read (normalised age, speed mapped through a range).

#include "Runtime/Graphics/ParticleSystem/ParticleSystemParticle.h"
#include "Runtime/Math/Vector2.h"

class ParticleSystemModule
{
public:
    explicit ParticleSystemModule(bool isEnabled = false) : enabled(isEnabled) {}
    bool GetEnabled() const { return enabled; }
    void SetEnabled(bool isEnabled) { enabled = isEnabled; }

    bool enabled;
};

// 0 at birth, 1 at death.
inline float NormalizedAge(const ParticleSystemParticles& ps, size_t i)
{
    return (ps.startLifetime[i] - ps.lifetime[i]) / ps.startLifetime[i];
}

// The particle's speed (animated velocity included) mapped by speed * scale + offset into [0, 1].
// A zero-width range gives no number; it counts as 0, the start of the curve.
inline float MappedSpeed(const ParticleSystemParticles& ps, size_t i, const Vector2f& offsetScale)
{
    const float x = Magnitude(ps.velocity[i] + ps.animatedVelocity[i]) * offsetScale.x + offsetScale.y;
    return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f;
}
