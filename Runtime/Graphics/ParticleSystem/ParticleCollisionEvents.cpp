/*
 * Keeps collision events in two arrays, one being filled and one being delivered. Events are added
 * to the current array and sorted there; the swap then hands it over for delivery, so sorting has
 * to come before the swap.
 */
#include "Runtime/Graphics/ParticleSystem/ParticleCollisionEvents.h"

#include <algorithm>

ParticleCollisionEvent::ParticleCollisionEvent(const Vector3f& intersection_, const Vector3f& normal_,
                                               const Vector3f& velocity_, int colliderID, int rigidBodyOrColliderID)
    : intersection(intersection_),
      normal(normal_),
      velocity(velocity_),
      colliderInstanceID(colliderID),
      rigidBodyOrColliderInstanceID(rigidBodyOrColliderID)
{
}

void CollisionEvents::Clear()
{
    collisionEvents[0].clear();
    collisionEvents[1].clear();
}

void CollisionEvents::AddEvent(const ParticleCollisionEvent& event)
{
    collisionEvents[currentCollisionEventThreadArray].push_back(event);
}

namespace
{
// Puts events of the same body next to each other, which lets delivery drop repeats by looking at
// the previous id alone.
bool SortCollisionEventsByGameObject(const ParticleCollisionEvent& a, const ParticleCollisionEvent& b)
{
    return a.rigidBodyOrColliderInstanceID < b.rigidBodyOrColliderInstanceID;
}

} // namespace

void CollisionEvents::SortCollisionEventThreadArray()
{
    dynamic_array<ParticleCollisionEvent>& events = collisionEvents[currentCollisionEventThreadArray];
    if (!events.empty())
        std::sort(events.begin(), events.end(), SortCollisionEventsByGameObject);
}

void CollisionEvents::SwapCollisionEventArrays()
{
    // The index goes 0, 1, 0. The array just delivered becomes current and loses its old events.
    currentCollisionEventThreadArray = (currentCollisionEventThreadArray + 1) % 2;
    collisionEvents[currentCollisionEventThreadArray].clear();
}
