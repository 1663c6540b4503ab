#pragma once

// Builds game objects and transform hierarchies in code, for tests and benchmarks: the game object
// is made, reset, named and awakened like a code-created one, gets its Transform first and is then
// parented and (optionally) activated.

#include "Runtime/BaseClasses/GameObject.h"
#include <vector>

#include "Runtime/Graphics/Transform.h"

// A game object with a Transform, under `parent` (local values kept), active when asked.
Quarn::GameObject& NewGameObject(const char* name, Transform* parent = nullptr, bool active = true);
// Produces a component of the class, resets it and attaches it.
Quarn::Component& AddComponentOfClass(Quarn::GameObject& gameObject, int classID);
template<class T>
T& AddComponentOfClass(Quarn::GameObject& gameObject, int classID)
{
    return static_cast<T&>(AddComponentOfClass(gameObject, classID));
}

// A tree of `count` game objects: node i > 0 hangs under node (i - 1) / branching; every node gets
// a fixed local position, rotation and scale derived from its index.
std::vector<Transform*> BuildTransformTree(int count, int branching);
