#pragma once

// Seeded random inputs shared by the math tests and benchmarks: the same scenarios are checked
// for correctness in one and timed in the other.

#include <cmath>
#include <random>
#include <vector>
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace MathScenarios
{
inline float Uniform(std::mt19937& rng, float lo, float hi)
{
    return std::uniform_real_distribution<float>(lo, hi)(rng);
}

inline Vector3f RandomVector(std::mt19937& rng, float lo, float hi)
{
    float x = Uniform(rng, lo, hi);
    float y = Uniform(rng, lo, hi);
    float z = Uniform(rng, lo, hi);
    return Vector3f(x, y, z);
}

// A unit quaternion spread evenly over all rotations.
inline Quaternionf RandomRotation(std::mt19937& rng)
{
    float u1 = Uniform(rng, 0.0f, 1.0f);
    float u2 = Uniform(rng, 0.0f, 6.2831853f);
    float u3 = Uniform(rng, 0.0f, 6.2831853f);
    float a = std::sqrt(1.0f - u1);
    float b = std::sqrt(u1);
    return Quaternionf(a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3));
}

// Translation, rotation and a scale between 0.5 and 2 on each axis, possibly mirrored.
inline Matrix4x4f RandomAffineMatrix(std::mt19937& rng)
{
    Vector3f scale = RandomVector(rng, 0.5f, 2.0f);
    if (Uniform(rng, 0.0f, 1.0f) < 0.25f)
        scale.x = -scale.x;
    Matrix4x4f m;
    m.SetTRS(RandomVector(rng, -10.0f, 10.0f), RandomRotation(rng), scale);
    return m;
}

// A general (projective) matrix that is diagonally dominant, hence well conditioned.
inline Matrix4x4f RandomGeneralMatrix(std::mt19937& rng)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = Uniform(rng, -1.0f, 1.0f);
    for (int i = 0; i < 4; ++i)
        m.Get(i, i) += Uniform(rng, 0, 1) < 0.5f ? -4.0f : 4.0f;
    return m;
}

inline std::vector<AABB> RandomBoxes(std::mt19937& rng, int count)
{
    std::vector<AABB> boxes(static_cast<size_t>(count));
    for (AABB& box : boxes)
        box = AABB(RandomVector(rng, -100.0f, 100.0f), RandomVector(rng, 0.1f, 5.0f));
    return boxes;
}
} // namespace MathScenarios
