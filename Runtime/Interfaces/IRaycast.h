#pragma once

// Interface of the 3D physics module's raycasting (PhysXRaycast), plus two box helpers that batch
// callers use before asking the module.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class AABB;
class MinMaxAABB;
class Ray;

struct BatchedRaycast
{
    int userData;
    Vector3f from;
    Vector3f to;
};

struct HitInfo
{
    Vector3f intersection;
    Vector3f normal;
    int colliderInstanceID;
    // The collider's Rigidbody, or the collider itself when it has none.
    int rigidBodyOrColliderInstanceID;
};

struct BatchedRaycastResult
{
    // The ray's position in its batch.
    unsigned int index;
    HitInfo hitInfo;
};

class IRaycast
{
public:
    virtual ~IRaycast() {}
    // The results array has room for one result per ray; the number of results. May be called from
    // several threads at once.
    virtual size_t BatchIntersect(const dynamic_array<BatchedRaycast>& rays, dynamic_array<BatchedRaycastResult>& results,
                                  unsigned int layerMask, bool staticOnly) const = 0;
    virtual bool Raycast(const Ray& ray, float maxDistance, int layerMask, HitInfo& hit) const = 0;

    // The smallest box holding every ray's start and end point; an empty batch gives the empty
    // (inverted) box.
    static MinMaxAABB ComputeBatchAABB(const dynamic_array<BatchedRaycast>& rays);
    // Whether the box around the ray's segment overlaps one of the boxes; touching faces count.
    static bool IntersectAny(const BatchedRaycast& ray, const AABB* boxes, unsigned count);
};

IRaycast* GetRaycastInterface();
void SetRaycastInterface(IRaycast* instance);
