#pragma once

#include "Runtime/Math/Vector3.h"

// The points p with Dot(normal, p) + distance = 0. For a unit normal, Dot(normal, p) + distance
// is the signed distance, positive on the side the normal points to.
class Plane
{
public:
    Vector3f normal;
    float distance = 0.0f;

    constexpr Plane() {}
    constexpr Plane(const Vector3f& n, float d) : normal(n), distance(d) {}

    void SetNormalAndPosition(const Vector3f& n, const Vector3f& p)
    {
        normal = n;
        distance = -Dot(n, p);
    }
    float GetDistanceToPoint(const Vector3f& p) const { return Dot(normal, p) + distance; }
};
