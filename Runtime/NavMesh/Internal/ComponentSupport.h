#pragma once

// What the agent and obstacle components share: the smallest size they keep, the current crowd,
// and the horizontal and vertical factors of a transform's lossy world scale.

#include <algorithm>
#include <cmath>

#include "Runtime/Graphics/Transform.h"
#include "Runtime/NavMesh/NavMeshManager.h"

namespace NavMeshComponents
{
constexpr float kMinDimension = 1e-5F;

// NaN gives the minimum.
inline float AtLeastMinDimension(float value)
{
    return value > kMinDimension ? value : kMinDimension;
}

inline dtCrowd* Crowd()
{
    NavMeshManager* manager = GetNavMeshManager();
    return manager != nullptr ? manager->GetCrowdSystem() : nullptr;
}

// A radius scales with the larger of |x| and |z|, a height with |y|.
inline void DimensionScales(const Transform& transform, float& horizontal, float& vertical)
{
    const Vector3f scale = transform.GetWorldScaleLossy();
    horizontal = std::max(std::fabs(scale.x), std::fabs(scale.z));
    vertical = std::fabs(scale.y);
}
} // namespace NavMeshComponents
