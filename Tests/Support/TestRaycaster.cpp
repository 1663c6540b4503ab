/*
 * Answers single and batched rays by testing each shape in turn and keeping the nearest hit. Both
 * public casts go through Nearest, which takes a unit direction, so distances are lengths along
 * the ray.
 */
#include "Tests/Support/TestRaycaster.h"

#include <cmath>
#include "Runtime/Geometry/Ray.h"

namespace
{
constexpr float kMinRayLength = 0.000001f;

bool OnLayer(int layer, unsigned mask)
{
    // Layer 3 tests the bit of value 8.
    return (mask & (1u << unsigned(layer))) != 0;
}

// Slab test: the entry distance and the face normal there; a ray starting inside does not hit.
bool HitBox(const MinMaxAABB& box, const Vector3f& o, const Vector3f& d, float& distance, Vector3f& normal)
{
    float enter = -INFINITY, leave = INFINITY;
    int enterAxis = -1;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float lo = box.GetMin()[axis], hi = box.GetMax()[axis];
        // A ray parallel to this pair of faces never crosses them: it misses if it starts outside
        // them, else the axis sets no limit. This also avoids dividing by zero.
        if (d[axis] == 0.0f)
        {
            if (o[axis] < lo || o[axis] > hi)
                return false;
            continue;
        }
        // For a box from 2 to 4 and a ray from 6 going down the axis, t0 is 4 and t1 is 2;
        // swapped, it enters at 2 and leaves at 4.
        float t0 = (lo - o[axis]) / d[axis], t1 = (hi - o[axis]) / d[axis];
        if (t0 > t1)
            std::swap(t0, t1);
        if (t0 > enter)
        {
            enter = t0;
            enterAxis = axis;
        }
        leave = std::min(leave, t1);
    }
    // A negative entry means the ray starts inside or past the box. A start exactly on the entry
    // face gives 0 and hits.
    if (enterAxis < 0 || enter > leave || enter < 0.0f)
        return false;
    distance = enter;
    normal = Vector3f::zero;
    normal[enterAxis] = d[enterAxis] > 0.0f ? -1.0f : 1.0f;
    return true;
}
} // namespace

bool TestRaycaster::Nearest(const Vector3f& o, const Vector3f& d, float maxDistance, unsigned layerMask, bool staticOnly,
                            HitInfo& hit) const
{
    bool found = false;
    float best = maxDistance;
    auto take = [&](float distance, const Vector3f& normal, const Ids& ids) {
        // Equal distances pass, so a hit exactly at maxDistance counts and the later of two tied
        // shapes wins.
        if (distance > best)
            return;
        best = distance;
        found = true;
        hit.intersection = o + d * distance;
        hit.normal = normal;
        hit.colliderInstanceID = ids.collider;
        hit.rigidBodyOrColliderInstanceID = ids.body;
    };
    for (const PlaneShape& shape : m_Planes)
    {
        if (!OnLayer(shape.ids.layer, layerMask))
            continue;
        const float start = shape.plane.GetDistanceToPoint(o);
        const float along = Dot(shape.plane.normal, d);
        // Starting behind the plane, or moving along or away from it, is no hit. With start 2 and
        // along -0.5 the distance is 4.
        if (start < 0.0f || along >= 0.0f)
            continue;
        take(-start / along, shape.plane.normal, shape.ids);
    }
    auto boxes = [&](const BoxShape& shape) {
        float distance;
        Vector3f normal;
        if (OnLayer(shape.ids.layer, layerMask) && HitBox(shape.box, o, d, distance, normal))
            take(distance, normal, shape.ids);
    };
    for (const BoxShape& shape : m_Boxes)
        boxes(shape);
    if (m_HasDynamic && !staticOnly)
        boxes(m_Dynamic);
    return found;
}

size_t TestRaycaster::BatchIntersect(const dynamic_array<BatchedRaycast>& rays, dynamic_array<BatchedRaycastResult>& results,
                                     unsigned int layerMask, bool staticOnly) const
{
    size_t count = 0;
    for (size_t i = 0; i < rays.size(); ++i)
    {
        const Vector3f segment = rays[i].to - rays[i].from;
        const float length = Magnitude(segment);
        if (length <= kMinRayLength)
            continue;
        HitInfo hit;
        // Hits are packed at the front and carry their ray's index, so results must already have
        // room for one per ray.
        if (Nearest(rays[i].from, segment / length, length, layerMask, staticOnly, hit))
            results[count++] = BatchedRaycastResult{unsigned(i), hit};
    }
    return count;
}

bool TestRaycaster::Raycast(const Ray& ray, float maxDistance, int layerMask, HitInfo& hit) const
{
    return Nearest(ray.origin, ray.direction, maxDistance, unsigned(layerMask), false, hit);
}
