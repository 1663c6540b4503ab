/*
 * Works in two phases joined by an array in the system state. AllocateAndCache walks the wind zone
 * list and stores one world-space entry per zone; Update later brings each entry into the
 * simulation space, scales it by the module's multiplier and passes it to one of two velocity
 * loops. Update reads only the snapshot, so zones changed after the snapshot have no effect until
 * the next one. The state holds the array until FreeCache releases it.
 */
#include "Runtime/Graphics/ParticleSystem/Modules/ExternalForcesModule.h"

#include <cmath>
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Terrain/Wind.h"

namespace
{
constexpr float kEpsilon = 0.00001f;
constexpr float kPi = 3.14159274f;
} // namespace

void ExternalForcesModule::AllocateAndCache(const ParticleSystemReadOnlyState&, ParticleSystemState& state)
{
    // The previous snapshot goes first, since overwriting its pointer below would leak the block.
    FreeCache(state);
    const TimeManager* timeManager = GetTimeManagerPtr();
    // Seconds since the level finished loading: summed in double, then to float.
    const float time = float(timeManager != nullptr ? timeManager->GetTimeSinceLevelLoad() : 0.0);

    WindManager::WindZoneList& zones = WindManager::GetInstance().GetList();
    int count = 0;
    // Counted beforehand because the array is one block of exactly this size; the second walk must
    // meet the same number of zones or it would write past the end.
    for (WindManager::WindZoneList::Node* node = zones.begin(); node != zones.end(); node = node->GetNext())
        ++count;
    // FreeCache has already left a null pointer and a zero count, which Update takes as nothing to
    // do.
    if (count == 0)
        return;
    auto* forces = static_cast<ParticleSystemExternalCachedForce*>(
        QUARN_MALLOC_ALIGNED(kMemTempAlloc, sizeof(ParticleSystemExternalCachedForce) * size_t(count), 16));
    int i = 0;
    for (WindManager::WindZoneList::Node* node = zones.begin(); node != zones.end(); node = node->GetNext(), ++i)
    {
        const WindZone& zone = *node->GetData();
        const Transform& transform = zone.GetTransform();
        ParticleSystemExternalCachedForce& entry = forces[i];
        entry.position = transform.GetPosition();
        entry.direction = transform.GetLocalToWorldMatrix().GetAxisZ();
        entry.mode = zone.GetMode();
        entry.radius = zone.GetRadius();
        // 0.333, not a third: the pulse term peaks at 0.999 of the magnitude.
        const float a = time * kPi * zone.GetWindPulseFrequency();
        // At time 0 all three cosines are 1, so a main strength of 2 with pulse magnitude 0.5
        // gives 2 * (0.5 * 0.999 + 1) = 2.999. Without pulse magnitude the strength is just the
        // main value.
        entry.force = zone.GetWindMain() *
                      (zone.GetWindPulseMagnitude() * ((std::cos(a) + std::cos(0.375f * a) + std::cos(0.05f * a)) * 0.333f) +
                       1.0f);
    }
    state.cachedForces = forces;
    state.numCachedForces = count;
}

void ExternalForcesModule::FreeCache(ParticleSystemState& state)
{
    if (state.cachedForces != nullptr)
        QUARN_FREE(kMemTempAlloc, state.cachedForces);
    // Clearing both fields makes a second call do nothing and keeps Update off the released block.
    state.cachedForces = nullptr;
    state.numCachedForces = 0;
}

void ApplyDirectionalForce(ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex, const Vector3f&,
                           const Vector3f& direction, float, float force, float dt)
{
    const Vector3f delta = direction * force * dt;
    Vector3f* velocity = ps.velocity.data();
    for (size_t i = fromIndex; i < toIndex; ++i)
        velocity[i] += delta;
}

void ApplyRadialForce(ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex, const Vector3f& centre, float radius,
                      float force, float dt)
{
    const Vector3f* position = ps.position.data();
    Vector3f* velocity = ps.velocity.data();
    for (size_t i = fromIndex; i < toIndex; ++i)
    {
        // Points from the particle to the centre, so a positive force attracts and a negative one
        // repels.
        const Vector3f v = centre - position[i];
        const float l = Magnitude(v);
        // Close to the centre there is no usable direction, so the particle gets no push instead
        // of a division by almost zero.
        const Vector3f u = l > kEpsilon ? v / l : Vector3f::zero;
        // Written so that a zero radius (0 / 0) counts as beyond the zone instead of spreading NaN.
        float f = l / radius;
        f = f < 0.0f ? 0.0f : (f < 1.0f ? f : 1.0f);
        // Quadratic falloff: with radius 10, a particle at distance 5 has f = 0.5 and gets 0.75 of
        // the force; from distance 10 outwards it gets none.
        velocity[i] += u * force * (1.0f - f * f) * dt;
    }
}

void ExternalForcesModule::Update(const ParticleSystemReadOnlyState& roState, const ParticleSystemState& state,
                                  ParticleSystemParticles& ps, size_t fromIndex, size_t toIndex, float dt) const
{
    if (state.numCachedForces <= 0 || state.cachedForces == nullptr)
        return;
    Matrix4x4f matrix;
    if (roState.useLocalSpace)
        InvertMatrix4x4_General3D(state.localToWorld.GetPtr(), matrix.GetPtr());
    const AABB bounds(state.minMaxAABB.GetCenter(), state.minMaxAABB.GetExtent());
    // Before a system's first bounds the box is empty; its centre would be NaN, which the overlap
    // test counts as touching everything.
    const bool hasBounds = state.minMaxAABB.IsValid();
    const auto* forces = static_cast<const ParticleSystemExternalCachedForce*>(state.cachedForces);
    for (int k = 0; k < state.numCachedForces; ++k)
    {
        const ParticleSystemExternalCachedForce& entry = forces[k];
        // The multiplier enters here because AllocateAndCache is static and has no module to read
        // it from.
        const float force = entry.force * m_Multiplier;
        if (entry.mode == 0)
        {
            // Directional zones act everywhere.
            ApplyDirectionalForce(ps, fromIndex, toIndex, entry.position, matrix.MultiplyVector3(entry.direction),
                                  entry.radius, force, dt);
        }
        else if (entry.mode == 1)
        {
            const Vector3f centre = matrix.MultiplyPoint3(entry.position);
            if (hasBounds && IntersectAABBSphere(bounds, Sphere(centre, entry.radius)))
                ApplyRadialForce(ps, fromIndex, toIndex, centre, entry.radius, force, dt);
        }
    }
}
