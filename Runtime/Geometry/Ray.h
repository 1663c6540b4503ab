#pragma once

#include "Runtime/Math/Vector3.h"

// origin + t·direction. The direction need not be unit length; distances t along the ray are
// in units of its length.
class Ray
{
public:
    Vector3f origin;
    Vector3f direction;

    constexpr Ray() {}
    constexpr Ray(const Vector3f& o, const Vector3f& d) : origin(o), direction(d) {}

    Vector3f GetPoint(float t) const { return origin + direction * t; }
};
