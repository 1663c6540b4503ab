/*
 * Holds the pointer to the raycasting implementation, which is not owned here, and supplies box
 * helpers that need no physics scene.
 */
#include "Runtime/Interfaces/IRaycast.h"

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"

namespace
{
IRaycast* gRaycastInterface = nullptr;
}

IRaycast* GetRaycastInterface()
{
    return gRaycastInterface;
}

void SetRaycastInterface(IRaycast* instance)
{
    gRaycastInterface = instance;
}

MinMaxAABB IRaycast::ComputeBatchAABB(const dynamic_array<BatchedRaycast>& rays)
{
    MinMaxAABB box;
    for (const BatchedRaycast& ray : rays)
    {
        box.Encapsulate(ray.from);
        box.Encapsulate(ray.to);
    }
    return box;
}

bool IRaycast::IntersectAny(const BatchedRaycast& ray, const AABB* boxes, unsigned count)
{
    // Half the segment is negative along an axis when the ray runs backwards, but extents must be
    // positive: x from 4 to 0 gives centre 2, extent 2.
    const Vector3f half = (ray.to - ray.from) / 2.0f;
    const AABB rayBox(ray.from + half, Vector3f(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)));
    for (unsigned i = 0; i < count; ++i)
        if (IntersectAABBAABBInclusive(rayBox, boxes[i]))
            return true;
    return false;
}
