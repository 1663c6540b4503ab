#pragma once

// The local-to-body mapping of a point that the concrete colliders share.

#include <box2d/b2_math.h>

#include "Runtime/Math/Matrix4x4.h"

inline b2Vec2 MapToBody(const Matrix4x4f& m, float x, float y)
{
    return b2Vec2(m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 3), m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 3));
}
