/*
 * Pairs a centre with a radius that defaults to zero.
 */
#pragma once

#include "Runtime/Math/Vector3.h"

class Sphere
{
public:
    Vector3f center;
    float radius = 0.0f;

    constexpr Sphere() {}
    constexpr Sphere(const Vector3f& c, float r) : center(c), radius(r) {}
};
