#pragma once

// Small conversions the 2D components share: a local point into the body frame, the turn about z,
// the layer a fixture carries.

#include <cmath>

#include <box2d/b2_fixture.h>
#include <box2d/b2_math.h>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

inline b2Vec2 MapToBody(const Matrix4x4f& m, float x, float y)
{
    return b2Vec2(m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 3), m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 3));
}

// The turn about z of a rotation, in radians (a body's angle).
inline float ZAngle(const Quaternionf& q)
{
    return 2.0F * std::atan2(q.z, q.w);
}

// Box2D's filter fields go unused (the contact filter reads the layers from the game objects), so a
// fixture's group index carries its collider's layer: queries reject by layer mask from the
// fixture alone, without reaching into the collider and its game object.
inline void SetFixtureLayer(b2Filter& filter, int layer)
{
    filter.groupIndex = int16(layer);
}

inline int FixtureLayer(const b2Fixture& fixture)
{
    return fixture.GetFilterData().groupIndex;
}
