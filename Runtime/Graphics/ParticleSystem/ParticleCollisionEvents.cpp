#include "Runtime/Graphics/ParticleSystem/ParticleCollisionEvents.h"

#include <algorithm>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Particles/ParticleCollisionMessage.h"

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
    currentCollisionEventThreadArray = (currentCollisionEventThreadArray + 1) % 2;
    collisionEvents[currentCollisionEventThreadArray].clear();
}

void CollisionEvents::SendCollisionEvents(Quarn::Component& particleSystem) const
{
    const dynamic_array<ParticleCollisionEvent>& events = GetDeliveryArray();
    if (events.empty())
        return;
    // Handlers may destroy the system (and these arrays with it) or add events: walk a copy of the
    // ids to deliver, with the system looked up again for every pair.
    dynamic_array<int> receivers(kMemTempAlloc);
    int last = -1;
    for (const ParticleCollisionEvent& event : events)
    {
        const int id = event.rigidBodyOrColliderInstanceID;
        if (id == last || FindParticleCollisionGameObject(id) == nullptr)
            continue;
        last = id;
        receivers.push_back(id);
    }
    const int ownID = particleSystem.GetInstanceID();
    for (int id : receivers)
    {
        if (!SendParticleCollisionPair(ownID, id))
            return;
    }
}
