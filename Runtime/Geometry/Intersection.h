#pragma once

class AABB;
class Plane;
class Ray;
class Sphere;
struct Vector3f;
struct Vector4f;

// Frustums are arrays of planes whose normals point into the frustum.

// Two-sided hit of the ray with triangle abc; edges, vertices and t = 0 count as hits.
// t is written only on a hit.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float* t);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);

// Slab test. On a hit the entry and exit parameters are written; tEnter is negative when the
// origin is inside the box. Nothing is written on a miss.
bool IntersectRayAABB(const Ray& ray, const AABB& box, float* tEnter, float* tLeave);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float* tEnter);

// Strict overlap (touching boxes do not intersect), and the variant where they do.
bool IntersectAABBAABB(const AABB& a, const AABB& b);
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);

// A sphere that only touches the box does not intersect it.
bool IntersectAABBSphere(const AABB& box, const Sphere& s);

// false when the box lies entirely on the negative side of one of the planes whose bit is
// set in mask (bit i selects planes[i]); a mask of 0 tests nothing.
bool IntersectAABBFrustum(const AABB& box, const Plane* planes, unsigned mask);
bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count);
bool IntersectAABBFrustumFull(const AABB& box, const Plane* planes);

// The smallest amount by which p violates any of the planes; 0 when it violates none.
// p.w is ignored.
float PointDistanceToFrustum(const Vector4f& p, const Plane* planes, int count);

// Writes the ray parameter of the crossing (unless the ray is parallel) and returns t > 0.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float* t);
// Crossing point of the segment p0–p1 with the plane; both end points count.
bool IntersectSegmentPlane(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f* hit);
