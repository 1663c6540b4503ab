#pragma once
// External forces: the scene's wind zones push the particles. The zones are read once per frame on
// the main thread into a snapshot in the system state (position, direction, kind, radius and this
// frame's pulsing strength); every step of the job applies the snapshot to the velocities, spherical
// zones only while their sphere touches the system's bounds.

#include "Runtime/Graphics/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/Math/Vector3.h"

struct ParticleSystemReadOnlyState;
struct ParticleSystemState;

// One wind zone as the frame's snapshot holds it.
struct ParticleSystemExternalCachedForce
{
    Vector3f position; // world position of the zone
    Vector3f direction; // the zone transform's z axis, scale included
    int mode; // 0 directional, 1 spherical, anything else no effect
    float radius;
    float force; // strength with this frame's pulse
};

class ExternalForcesModule : public ParticleSystemModule
{
public:
    // Main thread: the snapshot of every listed wind zone (temporary allocation), and its release.
    static void AllocateAndCache(const ParticleSystemReadOnlyState& roState, ParticleSystemState& state);
    static void FreeCache(ParticleSystemState& state);

    void Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state, ParticleSystemParticles& ps,
                size_t fromIndex, size_t toIndex, float dt) const;

    float m_Multiplier = 1.0f;
};

// The two per-particle loops; the directional one ignores position and radius.
void ApplyDirectionalForce(ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex, const Vector3f& position,
                           const Vector3f& direction, float radius, float force, float dt);
void ApplyRadialForce(ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex, const Vector3f& centre, float radius,
                      float force, float dt);
