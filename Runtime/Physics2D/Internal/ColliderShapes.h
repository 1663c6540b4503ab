#pragma once

// Helpers the concrete colliders share: the local-to-body mapping of a point and the fitted bounds.

#include <box2d/b2_math.h>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"

class Collider2D;

inline b2Vec2 MapToBody(const Matrix4x4f& m, float x, float y)
{
    return b2Vec2(m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 3), m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 3));
}

// The game object's local bounds as centre and half extents in x and y; false without bounds.
bool LocalBounds2D(const Collider2D& collider, Vector2f& center, Vector2f& extent);
