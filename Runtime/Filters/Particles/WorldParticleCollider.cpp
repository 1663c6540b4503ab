/*
 * Casts a ray along each particle's last step, moves and reflects the particle at a hit, and
 * removes it when its energy or speed runs out. Particles kept in the emitter's space are
 * converted to world space for the ray and back afterwards. Collider ids are gathered in the loop,
 * and the messages follow once the particle array is no longer needed.
 */
#include "Runtime/Filters/Particles/WorldParticleCollider.h"

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Filters/Particles/ParticleCollisionMessage.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IRaycast.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
constexpr float kMinStep = 0.00001f;
// Larger than kRayReach, so a particle put back at a surface sits just beyond the ray's extra
// reach.
constexpr float kSurfaceOffset = 0.51f;
constexpr float kRayReach = 0.5f;
} // namespace

IMPLEMENT_CLASS(WorldParticleCollider)

WorldParticleCollider::WorldParticleCollider(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}
WorldParticleCollider::~WorldParticleCollider() {}

void WorldParticleCollider::UpdateParticleCollider(ParticleArray& particles, PrivateParticleInfo& info, float dt)
{
    const IRaycast* raycaster = GetRaycastInterface();
    if (raycaster == nullptr)
        return;
    const float minKill2 = m_MinKillVelocity * m_MinKillVelocity;
    Matrix4x4f m;
    if (!info.useWorldSpace)
        m = GetGameObject().GetComponentTransform().GetLocalToWorldMatrixNoScale();
    Matrix4x4f inverse;
    InvertMatrix4x4_General3D(m.GetPtr(), inverse.GetPtr());

    // The messages go after the loop, from a copy of the hits: their handlers run scripts, which
    // may destroy this collider, the emitter holding `particles`, or the objects that were hit.
    dynamic_array<int> hitColliders(kMemTempAlloc);
    size_t count = particles.size();
    for (size_t i = 0; i < count;)
    {
        Particle& p = particles[i];
        const Vector3f step = m.MultiplyVector3(p.velocity * dt);
        const float len = Magnitude(step);
        // Too short a step has no usable direction, and dividing by its length could divide by
        // zero.
        if (len < kMinStep)
        {
            ++i;
            continue;
        }
        const Vector3f position = m.MultiplyPoint3(p.position);
        HitInfo hit;
        if (!raycaster->Raycast(Ray(position - step, step / len), len + kRayReach * p.size, int(m_CollidesWith), hit))
        {
            ++i;
            continue;
        }
        const Vector3f b = m.MultiplyVector3(p.velocity) * m_BounceFactor;
        // Mirrors the scaled velocity about the surface. For velocity (2, -4, 0), factor 0.5 and
        // normal (0, 1, 0), b is (1, -2, 0) and the result is (1, 2, 0).
        const Vector3f velocity = b - hit.normal * (2.0f * Dot(b, hit.normal));
        const Vector3f moved = hit.intersection + hit.normal * (kSurfaceOffset * p.size);
        p.velocity = inverse.MultiplyVector3(velocity);
        p.position = inverse.MultiplyPoint3(moved);
        if (m_SendCollisionMessage)
            hitColliders.push_back(hit.colliderInstanceID);

        p.energy -= m_CollisionEnergyLoss;
        if (!(p.energy > 0.0f) || SqrMagnitude(p.velocity) < minKill2)
        {
            // The last particle fills the gap, and i stays put so that the moved one is tested
            // too. Particle order is not kept.
            p = particles[count - 1];
            --count;
            particles.resize_uninitialized(count);
            continue;
        }
        info.aabb.Encapsulate(p.position);
        ++i;
    }

    const int ownID = GetInstanceID();
    for (int colliderID : hitColliders)
    {
        // False means the owning game object is gone, and probably this collider with it; the loop
        // therefore relies on locals alone.
        if (!SendParticleCollisionPair(ownID, colliderID))
            return;
    }
}
