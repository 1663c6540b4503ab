/*
 * Answers geometric queries on rays, segments, boxes, spheres, triangles and planes without
 * keeping state between calls. The ray and segment tests solve for a parameter along the line and
 * reject it when it leaves the permitted range. The box-against-planes tests share IsOutsidePlane
 * and stop at the first plane that rejects the box. Boxes are handled as a centre and half-sizes
 * throughout.
 */
#include "Runtime/Geometry/Intersection.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Vector4.h"

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float* t)
{
    // Möller–Trumbore, accepting hits from both sides.
    const float kEpsilon = 0.000001f;
    Vector3f e1 = b - a;
    Vector3f e2 = c - a;
    Vector3f p = Cross(ray.direction, e2);
    float det = Dot(e1, p);
    // det nears zero when the ray runs parallel to the triangle or the triangle has no area, and
    // the division below would blow up. Taking the absolute value lets back faces through.
    if (std::fabs(det) < kEpsilon)
        return false;

    float inv = 1.0f / det;
    Vector3f s = ray.origin - a;
    // u and v are the weights of b and c at the hit point, which leaves 1 - u - v for a. The point
    // is inside when none of the three is negative.
    float u = Dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f)
        return false;

    Vector3f q = Cross(s, e1);
    float v = Dot(ray.direction, q) * inv;
    if (v < 0.0f || u + v > 1.0f)
        return false;

    float hitT = Dot(e2, q) * inv;
    if (hitT < 0.0f)
        return false;
    if (t)
        *t = hitT;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return IntersectRayTriangle(ray, a, b, c, nullptr);
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float* tEnter, float* tLeave)
{
    // A zero direction component makes the slab parameters infinite; the comparisons then
    // treat the ray as parallel to that slab. std::min / std::max keep the running value
    // when a parameter is NaN (origin exactly on a slab face).
    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    for (int i = 0; i < 3; ++i)
    {
        float e = box.m_Center[i] - ray.origin[i];
        float inv = 1.0f / ray.direction[i];
        float t1 = (e - box.m_Extent[i]) * inv;
        float t2 = (e + box.m_Extent[i]) * inv;
        // A negative direction swaps entry and exit. With e = -5, extent 1 and direction -2, t1 =
        // 3 and t2 = 2, so t2 is the entry.
        if (t2 < t1)
        {
            tFar = std::min(tFar, t1);
            tNear = std::max(tNear, t2);
        }
        else
        {
            tFar = std::min(tFar, t2);
            tNear = std::max(tNear, t1);
        }
        // The running interval is empty, or the box lies wholly behind the origin. Equality
        // passes, so a ray that grazes an edge hits.
        if (tNear > tFar || tFar < 0.0f)
            return false;
    }
    if (tEnter)
        *tEnter = tNear;
    if (tLeave)
        *tLeave = tFar;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float* tEnter)
{
    return IntersectRayAABB(ray, box, tEnter, nullptr);
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    // Boxes overlap only if they do so on all three axes. The negated comparison makes a NaN count
    // as separate.
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBSphere(const AABB& box, const Sphere& s)
{
    // Comparing squares avoids a square root. A sphere of radius 0 fails even inside the box,
    // because 0 < 0 is false.
    return CalculateSqrDistance(s.center, box) < s.radius * s.radius;
}

static inline bool IsOutsidePlane(const AABB& box, const Plane& plane)
{
    const Vector3f& n = plane.normal;
    float d = Dot(n, box.m_Center) + plane.distance;
    // r is the reach of the box along the normal, so d + r belongs to its furthest corner on the
    // positive side. With normal (0.6, 0.8, 0) and extents (1, 2, 1), r is 2.2: a centre at -2 is
    // kept, one at -3 is outside.
    float r = std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y + std::fabs(n.z) * box.m_Extent.z;
    return d + r < 0.0f;
}

bool IntersectAABBFrustum(const AABB& box, const Plane* planes, unsigned mask)
{
    // Bits are visited upward while the bit does not exceed the mask; the index bound keeps
    // a mask with its top bit set from wrapping the bit to zero and never ending.
    unsigned bit = 1;
    for (int i = 0; i < 32 && bit <= mask; ++i, bit <<= 1)
    {
        // A mask of 5 tests planes 0 and 2 and ends when bit reaches 8, so planes[3] is not read.
        if ((mask & bit) && IsOutsidePlane(box, planes[i]))
            return false;
    }
    return true;
}

bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (IsOutsidePlane(box, planes[i]))
            return false;
    return true;
}

bool IntersectAABBFrustumFull(const AABB& box, const Plane* planes)
{
    return IntersectAABBPlaneBounds(box, planes, 6);
}

float PointDistanceToFrustum(const Vector4f& p, const Plane* planes, int count)
{
    const Vector3f point(p.x, p.y, p.z);
    float best = -std::numeric_limits<float>::infinity();
    for (int i = 0; i < count; ++i)
    {
        float d = planes[i].GetDistanceToPoint(point);
        // Keeps the negative distance closest to zero: -3, -1 and 2 leave -1, and the result is 1.
        if (d < 0.0f && d > best)
            best = d;
    }
    return best != -std::numeric_limits<float>::infinity() ? -best : 0.0f;
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* t)
{
    // denom is the change in plane distance per unit of t. An origin at distance 4 with denom -2
    // gives t = 2.
    float denom = Dot(plane.normal, ray.direction);
    if (std::fabs(denom) < 0.000001f)
        return false;
    *t = (-Dot(plane.normal, ray.origin) - plane.distance) / denom;
    return *t > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f* hit)
{
    Vector3f d = p1 - p0;
    // This is the difference between the plane distances of the two ends, so nearly equal
    // distances count as parallel.
    float denom = Dot(plane.normal, d);
    if (std::fabs(denom) < 0.000001f)
        return false;
    float t = (-Dot(plane.normal, p0) - plane.distance) / denom;
    if (t < 0.0f || t > 1.0f)
        return false;
    *hit = p0 + d * t;
    return true;
}
