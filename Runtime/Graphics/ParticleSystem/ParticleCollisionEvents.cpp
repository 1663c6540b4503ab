#include "Runtime/Graphics/ParticleSystem/ParticleCollisionEvents.h"

#include <algorithm>
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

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

Quarn::GameObject* FindGameObject(int instanceID)
{
    Object* object = Object::IDToPointerNoThreadCheck(instanceID);
    if (object == nullptr)
        return nullptr;
    if (Quarn::GameObject* gameObject = dynamic_pptr_cast<Quarn::GameObject>(object))
        return gameObject;
    Quarn::Component* component = dynamic_pptr_cast<Quarn::Component>(object);
    return component != nullptr ? component->GetGameObjectPtr() : nullptr;
}

void SendCollisionMessage(Quarn::GameObject& to, Quarn::GameObject& argument)
{
    MessageData data;
    data.SetPointer(&argument, ClassID_GameObject);
    to.SendMessageAny(kParticleCollisionEvent, data);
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

bool SendParticleCollisionPair(int senderID, int receiverID)
{
    Quarn::GameObject* sender = FindGameObject(senderID);
    Quarn::GameObject* receiver = FindGameObject(receiverID);
    if (sender == nullptr)
        return false;
    if (receiver == nullptr)
        return true;
    SendCollisionMessage(*sender, *receiver);
    sender = FindGameObject(senderID);
    receiver = FindGameObject(receiverID);
    if (sender != nullptr && receiver != nullptr)
        SendCollisionMessage(*receiver, *sender);
    return FindGameObject(senderID) != nullptr;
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
        if (id == last || FindGameObject(id) == nullptr)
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
