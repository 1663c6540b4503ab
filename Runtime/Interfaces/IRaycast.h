#pragma once

// Interface of the 3D physics module's raycasting (PhysXRaycast), plus two box helpers that batch
// callers use before asking the module.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

class AABB;
class MinMaxAABB;

struct BatchedRaycast
{
    int userData;
    Vector3f from;
    Vector3f to;
};

class IRaycast
{
public:
    virtual ~IRaycast() {}

    // The smallest box holding every ray's start and end point; an empty batch gives the empty
    // (inverted) box.
    static MinMaxAABB ComputeBatchAABB(const dynamic_array<BatchedRaycast>& rays);
    // Whether the box around the ray's segment overlaps one of the boxes; touching faces count.
    static bool IntersectAny(const BatchedRaycast& ray, const AABB* boxes, unsigned count);
};

IRaycast* GetRaycastInterface();
void SetRaycastInterface(IRaycast* instance);
