#pragma once

// Bounds of a game object, for components that size themselves to what is drawn (colliders,
// navigation) and for the script property of renderer bounds: the visible renderer's bounds, else
// the mesh filter's mesh, else the sprite renderer's sprite.

#include "Runtime/Geometry/AABB.h"

namespace Quarn
{
class GameObject;
}

// World-space bounds; false (and a zero box) when the game object has nothing with bounds.
bool CalculateWorldAABB(Quarn::GameObject& gameObject, AABB* result);
AABB CalculateWorldAABB(Quarn::GameObject& gameObject);
// Bounds in the space of the game object's Transform.
bool CalculateLocalAABB(Quarn::GameObject& gameObject, AABB* result);
