#pragma once
// Collisions of particles with colliders, recorded by the system's job and delivered to scripts on
// the main thread as "OnParticleCollision", one pair per hit body per frame. Two arrays: the job
// fills the current one while the other is delivered.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace Quarn
{
class Component;
}

struct ParticleCollisionEvent
{
    ParticleCollisionEvent() = default;
    ParticleCollisionEvent(const Vector3f& intersection, const Vector3f& normal, const Vector3f& velocity,
                           int colliderInstanceID, int rigidBodyOrColliderInstanceID);

    Vector3f intersection;
    Vector3f normal;
    Vector3f velocity;
    int colliderInstanceID = 0;
    // Events are sorted and messages addressed by this id.
    int rigidBodyOrColliderInstanceID = 0;
};

struct CollisionEvents
{
    void Clear();
    void AddEvent(const ParticleCollisionEvent& event);
    void SortCollisionEventThreadArray();
    void SwapCollisionEventArrays();
    // Delivers the array that is not current for the system component.
    void SendCollisionEvents(Quarn::Component& particleSystem) const;

    const dynamic_array<ParticleCollisionEvent>& GetCurrentArray() const
    {
        return collisionEvents[currentCollisionEventThreadArray];
    }
    const dynamic_array<ParticleCollisionEvent>& GetDeliveryArray() const
    {
        return collisionEvents[(currentCollisionEventThreadArray + 1) % 2];
    }

    dynamic_array<ParticleCollisionEvent> collisionEvents[2];
    int currentCollisionEventThreadArray = 0;
};
