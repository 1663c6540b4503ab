/*
 * Tables of hand-worked cases for rays, segments, boxes, spheres and plane sets, with the
 * borderline contacts spelled out, because touching counts as a hit in some functions and not in
 * others. Outputs start at a marker value such as -123, so each case checks both the result and
 * whether a miss leaves the output untouched. Ray parameters are in units of the direction's
 * length and not in distance. Overloads and sibling functions run on the same cases and have to
 * agree.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Vector4.h"
#include "Tests/Runtime/Geometry/GeometryTestUtils.h"

TEST(Intersection, RayTriangleTable)
{
    // A right triangle in the plane z = 5 with its right angle at a. A ray along z hits it where x
    // >= 0, y >= 0 and x + y <= 1, borders included.
    const Vector3f a(0, 0, 5), b(1, 0, 5), c(0, 1, 5);
    struct Case
    {
        const char* name;
        Ray ray;
        Vector3f a, b, c;
        bool hit;
        float t;
    };
    // Both legs are 0.0005 long, so for a unit direction the determinant is 0.0005 * 0.0005 =
    // 2.5e-7.
    const Vector3f tinyB(0.0005f, 0, 5), tinyC(0, 0.0005f, 5);
    // For the long direction the plane is 5 away and each unit of t covers 2, so t is 2.5. The ray
    // beside the triangle has x + y = 1.2, just past the hypotenuse.
    const Case cases[] = {
        { "front", Ray(Vector3f(0.2f, 0.2f, 0), Vector3f(0, 0, 1)), a, b, c, true, 5.0f },
        { "back side", Ray(Vector3f(0.2f, 0.2f, 10), Vector3f(0, 0, -1)), a, b, c, true, 5.0f },
        { "pointing away", Ray(Vector3f(0.2f, 0.2f, 10), Vector3f(0, 0, 1)), a, b, c, false, 0.0f },
        { "long direction", Ray(Vector3f(0.2f, 0.2f, 0), Vector3f(0, 0, 2)), a, b, c, true, 2.5f },
        { "on the hypotenuse", Ray(Vector3f(0.5f, 0.5f, 0), Vector3f(0, 0, 1)), a, b, c, true, 5.0f },
        { "on a vertex", Ray(Vector3f(1, 0, 0), Vector3f(0, 0, 1)), a, b, c, true, 5.0f },
        { "beside", Ray(Vector3f(0.6f, 0.6f, 0), Vector3f(0, 0, 1)), a, b, c, false, 0.0f },
        { "negative u", Ray(Vector3f(-0.1f, 0.2f, 0), Vector3f(0, 0, 1)), a, b, c, false, 0.0f },
        { "origin in the triangle", Ray(Vector3f(0.2f, 0.2f, 5), Vector3f(0.3f, 0, 1)), a, b, c, true, 0.0f },
        { "parallel", Ray(Vector3f(0.2f, 0.2f, 0), Vector3f(1, 0, 0)), a, b, c, false, 0.0f },
        // The determinant of a tiny triangle falls below 0.000001.
        { "tiny triangle", Ray(Vector3f(0.0001f, 0.0001f, 0), Vector3f(0, 0, 1)), a, tinyB, tinyC, false, 0.0f },
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        float t = -123.0f;
        EXPECT_EQ(k.hit, IntersectRayTriangle(k.ray, k.a, k.b, k.c, &t));
        // On a miss t has to keep its marker, so callers may hold an earlier value in it.
        EXPECT_EQ(k.hit ? k.t : -123.0f, t);
        EXPECT_EQ(k.hit, IntersectRayTriangle(k.ray, k.a, k.b, k.c));
    }
}

TEST(Intersection, RayAABBTable)
{
    // The arguments are centre and half size, so this box spans -1 to 1 on each axis.
    const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    struct Case
    {
        const char* name;
        Ray ray;
        bool hit;
        float enter, leave;
    };
    // An origin inside the box gives a negative entry parameter, and the entry is not clamped to
    // 0. At half speed the faces 4 and 6 away are reached at 4 / 0.5 = 8 and 6 / 0.5 = 12. The ray
    // passing by is within the x slab for t from 4 to 6 but within the y slab only from -0.5 to
    // 0.5; the ranges do not meet, so it misses.
    const Case cases[] = {
        { "from the centre", Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), true, -1.0f, 1.0f },
        { "from outside", Ray(Vector3f(-5, 0, 0), Vector3f(1, 0, 0)), true, 4.0f, 6.0f },
        { "grazing a face", Ray(Vector3f(-5, 1, 0), Vector3f(1, 0, 0)), true, 4.0f, 6.0f },
        { "half speed", Ray(Vector3f(-5, 0, 0), Vector3f(0.5f, 0, 0)), true, 8.0f, 12.0f },
        { "diagonal", Ray(Vector3f(-3, -3, 0), Vector3f(1, 1, 0)), true, 2.0f, 4.0f },
        { "pointing away", Ray(Vector3f(-5, 0, 0), Vector3f(-1, 0, 0)), false, 0, 0 },
        { "parallel outside a slab", Ray(Vector3f(-5, 2, 0), Vector3f(1, 0, 0)), false, 0, 0 },
        { "passing by", Ray(Vector3f(-5, 0, 0), Vector3f(1, 2, 0)), false, 0, 0 },
        { "from behind the far face", Ray(Vector3f(0, 0, 3), Vector3f(0, 0, 1)), false, 0, 0 },
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        float enter = -123.0f, leave = -123.0f;
        EXPECT_EQ(k.hit, IntersectRayAABB(k.ray, box, &enter, &leave));
        EXPECT_EQ(k.hit ? k.enter : -123.0f, enter);
        EXPECT_EQ(k.hit ? k.leave : -123.0f, leave);
        // The overload without an exit parameter has to give the same answer and entry.
        float onlyEnter = -123.0f;
        EXPECT_EQ(k.hit, IntersectRayAABB(k.ray, box, &onlyEnter));
        EXPECT_EQ(k.hit ? k.enter : -123.0f, onlyEnter);
    }
}

TEST(Intersection, BoxOverlaps)
{
    const AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    struct Case
    {
        AABB other;
        bool strict, inclusive;
    };
    // The first box spans 1 to 3 in x and shares only the face x = 1 with the unit box, which is
    // where the strict and the inclusive test differ. The third begins at z = 1.5, clear of it. A
    // box of size zero inside the other still overlaps under both tests.
    const Case cases[] = {
        // Touching faces.
        { AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1)), false, true },
        { AABB(Vector3f(1.5f, 0.5f, -0.5f), Vector3f(1, 1, 1)), true, true },
        { AABB(Vector3f(0, 0, 2.5f), Vector3f(1, 1, 1)), false, false },
        { AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), true, true },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.strict, IntersectAABBAABB(unit, c.other));
        // The arguments are swapped as well, since overlap must not depend on their order.
        EXPECT_EQ(c.strict, IntersectAABBAABB(c.other, unit));
        EXPECT_EQ(c.inclusive, IntersectAABBAABBInclusive(unit, c.other));
    }

    // A sphere that only touches the box does not intersect it.
    EXPECT_FALSE(IntersectAABBSphere(unit, Sphere(Vector3f(3, 0, 0), 2.0f)));
    // The centre is 2 away from the face x = 1, so the radius has to exceed 2.
    EXPECT_TRUE(IntersectAABBSphere(unit, Sphere(Vector3f(3, 0, 0), 2.001f)));
    EXPECT_TRUE(IntersectAABBSphere(unit, Sphere(Vector3f(0.5f, 0, 0), 0.1f)));
    // The nearest point is the corner (1, 1, 1), sqrt(3) or about 1.732 away. Radius 1.7 misses
    // it, although the bounds of the sphere do overlap the box.
    EXPECT_FALSE(IntersectAABBSphere(unit, Sphere(Vector3f(2, 2, 2), 1.7f)));
}

// Six planes of the box [−1, 1]³, normals pointing inwards.
static void UnitCubeFrustum(Plane* planes)
{
    // A point is inside where Dot(normal, p) + 1 >= 0, so plane 0 stands for x >= -1 and plane 1
    // for x <= 1. The order matters: the masks and counts further down pick out plane 4, which is
    // z >= -1.
    planes[0] = Plane(Vector3f(1, 0, 0), 1);
    planes[1] = Plane(Vector3f(-1, 0, 0), 1);
    planes[2] = Plane(Vector3f(0, 1, 0), 1);
    planes[3] = Plane(Vector3f(0, -1, 0), 1);
    planes[4] = Plane(Vector3f(0, 0, 1), 1);
    planes[5] = Plane(Vector3f(0, 0, -1), 1);
}

TEST(Intersection, BoxAgainstPlanes)
{
    Plane planes[6];
    UnitCubeFrustum(planes);
    struct Case
    {
        AABB box;
        bool full;
    };
    // The box centred at 1.5 begins exactly at x = 1 and touches the plane, the one at 1.6 begins
    // at 1.1 and is out. The box at z = -3 spans -4 to -2, and the last one encloses the whole
    // frustum.
    const Case cases[] = {
        { AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), true },
        // Straddling or touching a plane counts as intersecting.
        { AABB(Vector3f(1.5f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), true },
        { AABB(Vector3f(1.6f, 0, 0), Vector3f(0.5f, 0.5f, 0.5f)), false },
        { AABB(Vector3f(0, 0, -3), Vector3f(1, 1, 1)), false },
        { AABB(Vector3f(0, 0, 0), Vector3f(10, 10, 10)), true },
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.full, IntersectAABBFrustumFull(c.box, planes));
        EXPECT_EQ(c.full, IntersectAABBPlaneBounds(c.box, planes, 6));
        // 0x3F sets bits 0 to 5 and so selects all six planes.
        EXPECT_EQ(c.full, IntersectAABBFrustum(c.box, planes, 0x3F));
    }

    // Only the planes selected by the mask or the count are tested.
    const AABB behind(Vector3f(0, 0, -3), Vector3f(1, 1, 1));
    EXPECT_TRUE(IntersectAABBFrustum(behind, planes, 0));
    // This box violates only plane 4. Mask 0x0F covers planes 0 to 3 and 0x20 covers plane 5, so
    // both accept it; 0x10 selects plane 4 and rejects it. A count of 4 ends just before that
    // plane, and with no planes at all the answer is true.
    EXPECT_TRUE(IntersectAABBFrustum(behind, planes, 0x0F));
    EXPECT_TRUE(IntersectAABBFrustum(behind, planes, 0x20));
    EXPECT_FALSE(IntersectAABBFrustum(behind, planes, 0x10));
    EXPECT_TRUE(IntersectAABBPlaneBounds(behind, planes, 4));
    EXPECT_TRUE(IntersectAABBPlaneBounds(behind, planes, 0));

    // A mask with its top bit set stops after bit 31 instead of wrapping around.
    Plane many[32];
    for (Plane& p : many)
        p = Plane(Vector3f(1, 0, 0), 10);
    EXPECT_TRUE(IntersectAABBFrustum(behind, many, 0x80000000u));
    // The box lies well inside the 32 equal planes, so the first call passes. Replacing only the
    // last plane turns the result to false, which proves that bit 31 really reaches plane 31.
    many[31] = Plane(Vector3f(0, 0, 1), 1);
    EXPECT_FALSE(IntersectAABBFrustum(behind, many, 0x80000000u));
}

TEST(Intersection, PointDistanceToFrustumIsTheSmallestViolation)
{
    Plane planes[6];
    UnitCubeFrustum(planes);
    struct Case
    {
        Vector4f p;
        int count;
        float distance;
    };
    // The 99 in the first case shows that w takes no part. A point inside or exactly on the planes
    // has distance 0, and so does one tested against a count of zero or less.
    const Case cases[] = {
        { Vector4f(0, 0, 0, 99), 6, 0.0f },
        // 3 outside the x plane and 1 outside the y plane: the smaller one.
        { Vector4f(4, 2, 0, 0), 6, 1.0f },
        { Vector4f(0, 0, -1.5f, 0), 6, 0.5f },
        { Vector4f(1, 1, 1, 0), 6, 0.0f },
        { Vector4f(4, 2, 0, 0), 0, 0.0f },
        { Vector4f(4, 2, 0, 0), -3, 0.0f },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.distance, PointDistanceToFrustum(c.p, planes, c.count));
}

TEST(Intersection, RayAndSegmentAgainstPlane)
{
    const Plane plane(Vector3f(0, 1, 0), -2);  // y = 2
    float t = -123.0f;
    // The direction has length 2, so the plane at y = 2 is reached at t = 1, not 2.
    EXPECT_TRUE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(0, 2, 0)), plane, &t));
    EXPECT_EQ(1.0f, t);
    // Parallel: nothing written.
    t = -123.0f;
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), plane, &t));
    EXPECT_EQ(-123.0f, t);
    // Behind the origin: the negative t is written, the result is false.
    EXPECT_FALSE(IntersectRayPlane(Ray(Vector3f(0, 5, 0), Vector3f(0, 1, 0)), plane, &t));
    EXPECT_EQ(-3.0f, t);

    struct Case
    {
        Vector3f p0, p1;
        bool hit;
        Vector3f point;
    };
    // The first segment rises from y = 0 to 4 and meets the plane halfway, at (0, 2, 2). The
    // fourth lies wholly above the plane and the fifth runs parallel to it.
    const Case cases[] = {
        { Vector3f(0, 0, 0), Vector3f(0, 4, 4), true, Vector3f(0, 2, 2) },
        // Both end points count.
        { Vector3f(1, 2, 0), Vector3f(1, 6, 0), true, Vector3f(1, 2, 0) },
        { Vector3f(1, -6, 0), Vector3f(1, 2, 0), true, Vector3f(1, 2, 0) },
        { Vector3f(0, 3, 0), Vector3f(0, 6, 0), false, Vector3f() },
        { Vector3f(0, 1, 0), Vector3f(5, 1, 0), false, Vector3f() },
    };
    for (const Case& c : cases)
    {
        Vector3f hit(-9, -9, -9);
        EXPECT_EQ(c.hit, IntersectSegmentPlane(c.p0, c.p1, plane, &hit));
        EXPECT_EQ(c.hit ? c.point : Vector3f(-9, -9, -9), hit);
    }
}
