/*
 * Turns two instance ids into a pair of messages between game objects. Ids rather than pointers
 * are carried across each send, since a handler may destroy either object and leave a pointer
 * dangling.
 */
#include "Runtime/Filters/Particles/ParticleCollisionMessage.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"

Quarn::GameObject* FindParticleCollisionGameObject(int instanceID)
{
    Object* object = Object::IDToPointerNoThreadCheck(instanceID);
    if (object == nullptr)
        return nullptr;
    if (Quarn::GameObject* gameObject = dynamic_pptr_cast<Quarn::GameObject>(object))
        return gameObject;
    Quarn::Component* component = dynamic_pptr_cast<Quarn::Component>(object);
    return component != nullptr ? component->GetGameObjectPtr() : nullptr;
}

namespace
{
void SendCollisionMessage(Quarn::GameObject& to, Quarn::GameObject& argument)
{
    MessageData data;
    data.SetPointer(&argument, ClassID_GameObject);
    to.SendMessageAny(kParticleCollisionEvent, data);
}
} // namespace

bool SendParticleCollisionPair(int senderID, int receiverID)
{
    Quarn::GameObject* sender = FindParticleCollisionGameObject(senderID);
    Quarn::GameObject* receiver = FindParticleCollisionGameObject(receiverID);
    if (sender == nullptr)
        return false;
    // The sender is known to exist here, so a lost receiver ends nothing: the caller may go on
    // with its next hit.
    if (receiver == nullptr)
        return true;
    SendCollisionMessage(*sender, *receiver);
    sender = FindParticleCollisionGameObject(senderID);
    receiver = FindParticleCollisionGameObject(receiverID);
    if (sender != nullptr && receiver != nullptr)
        SendCollisionMessage(*receiver, *sender);
    // The handlers may have destroyed the sender as well, so the answer comes from a fresh lookup.
    return FindParticleCollisionGameObject(senderID) != nullptr;
}

