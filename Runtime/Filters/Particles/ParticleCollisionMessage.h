#pragma once
// "OnParticleCollision" between a particle emitter and what it hit, for both particle models.

class Object;
namespace Quarn
{
class GameObject;
}

// The game object an instance id names: the object itself, or a component's game object; null when
// the id names nothing loaded.
Quarn::GameObject* FindParticleCollisionGameObject(int instanceID);

// Sends "OnParticleCollision" to the sender's game object with the receiver's as argument, then the
// other way round. Both are looked up again by instance id before each message, so a handler that
// destroyed either one ends the pair; false when the sender is gone.
bool SendParticleCollisionPair(int senderID, int receiverID);
