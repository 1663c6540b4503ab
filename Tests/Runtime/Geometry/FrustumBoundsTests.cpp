/*
 * Checks the geometry behind shadow and light bounds: frustum corners and slices, enclosing
 * spheres, spot light pyramids, polygon clipping, hull bounds and the hull that a directional
 * light needs. Most cases build their input with BoxCorners, whose order (near rectangle first,
 * then the far one) is also what the face tables index into. Clipping is tested on its own first,
 * because the order in which it emits points explains the order expected from the focused light
 * hull. Results reached by simple arithmetic are compared exactly, the others within a tolerance.
 * Output variables often start with odd values, so that a function which resets, appends or leaves
 * them alone can be told apart.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <random>
#include <vector>
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/FrustumBounds.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Runtime/Geometry/GeometryTestUtils.h"
#include "Tests/Support/MathScenarios.h"

// Eight corners in frustum order for a near rectangle at z = nearZ and a far one at z = farZ.
static void BoxCorners(float nearHalf, float nearZ, float farHalf, float farZ, Vector3f* out)
{
    // The signs go round the rectangle from (-1, -1) through (1, -1) and (1, 1) to (-1, 1).
    // Corners i and i + 4 share their signs and so are the two ends of one side edge; the slice
    // test and the face tables depend on that pairing.
    const float sx[4] = { -1, 1, 1, -1 };
    const float sy[4] = { -1, -1, 1, 1 };
    for (int i = 0; i < 4; ++i)
    {
        out[i] = Vector3f(sx[i] * nearHalf, sy[i] * nearHalf, nearZ);
        out[i + 4] = Vector3f(sx[i] * farHalf, sy[i] * farHalf, farZ);
    }
}

TEST(FrustumBounds, GetFrustumPoints)
{
    Vector3f points[8];
    GetFrustumPoints(Matrix4x4f::identity, points);
    Vector3f cube[8];
    BoxCorners(1, -1, 1, 1, cube);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(cube[i], points[i]) << i;

    Matrix4x4f flat;
    // With element (3, 3) at zero the corners have no w to divide by. The expected answer is the
    // zero vector for all eight, not infinity or NaN.
    flat.Get(3, 3) = 0.0f;
    GetFrustumPoints(flat, points);
    for (const Vector3f& p : points)
        EXPECT_EQ(Vector3f(0, 0, 0), p);

    // Through an inverse projection: the view frustum's corners, near and far matching.
    Matrix4x4f projection;
    // At 90 degrees and aspect 1 the half size equals the distance, since tan 45 is 1: half 1 at
    // the near distance 1 and half 10 at the far distance 10. The view looks along negative z, so
    // the expected rectangles lie at z = -1 and z = -10.
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 10.0f);
    Matrix4x4f clipToView;
    ASSERT_TRUE(InvertMatrix4x4_Full(projection.m_Data, clipToView.m_Data));
    GetFrustumPoints(clipToView, points);
    Vector3f expected[8];
    BoxCorners(1, -1, 10, -10, expected);
    for (int i = 0; i < 8; ++i)
        ExpectVectorNear(expected[i], points[i], 1e-4f);
}

TEST(FrustumBounds, GetFrustumPortion)
{
    Vector3f points[8], slice[8];
    BoxCorners(1, 1, 10, 10, points);
    // The two fractions run along each side edge, 0 at the near corner and 1 at the far one, so 0
    // to 1 must give back the input exactly.
    GetFrustumPortion(points, 0.0f, 1.0f, slice);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(points[i], slice[i]) << i;

    // Equal fractions collapse the slice to one rectangle. Corner 0 lies halfway between (-1, -1,
    // 1) and (-10, -10, 10), at (-5.5, -5.5, 5.5), for both its near and its far copy.
    GetFrustumPortion(points, 0.5f, 0.5f, slice);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(slice[i], slice[i + 4]);
        EXPECT_EQ((points[i] + points[i + 4]) * 0.5f, slice[i]);
    }
}

TEST(FrustumBounds, BoundingSphereFromFrustumPoints)
{
    struct Case
    {
        const char* name;
        float nearHalf, nearZ, farHalf, farZ;
        Vector3f center;
        float radius;
    };
    // In the first case the far square's diagonal is 20 * sqrt(2), so its half, 14.142136, is the
    // radius; the near corners are only sqrt(1 + 1 + 81), about 9.1, from the centre and fit
    // inside. In the second the far diagonal's sphere has radius sqrt(2) and misses the near
    // corners, which are sqrt(6) away, so the sphere has to pass through corners of both
    // rectangles: sqrt(3) about the cube's centre.
    const Case cases[] = {
        { "far diagonal", 1, 1, 10, 10, Vector3f(0, 0, 10), 14.142136f },
        { "four points", 1, 0, 1, 2, Vector3f(0, 0, 1), 1.7320508f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Vector3f points[8];
        BoxCorners(c.nearHalf, c.nearZ, c.farHalf, c.farZ, points);
        Vector3f center;
        float radius = 0;
        CalculateBoundingSphereFromFrustumPoints(points, center, radius);
        ExpectVectorNear(c.center, center, 1e-6f);
        EXPECT_FLOAT_EQ(c.radius, radius);
    }

    // A long near edge whose diameter sphere holds the far diagonal.
    Vector3f points[8];
    BoxCorners(1, 0, 1, 1, points);
    // Corners 0 and 3 are the ends of the near rectangle's left edge. Stretched to y = -10 and 10
    // they give a sphere of radius 10 about (-1, 0, 0), and a far corner such as (1, 1, 1) is only
    // sqrt(6) from that centre.
    points[0] = Vector3f(-1, -10, 0);
    points[3] = Vector3f(-1, 10, 0);
    Vector3f center;
    float radius = 0;
    CalculateBoundingSphereFromFrustumPoints(points, center, radius);
    EXPECT_EQ(Vector3f(-1, 0, 0), center);
    EXPECT_EQ(10.0f, radius);
}

TEST(FrustumBounds, SphereFrom4PointsRecoversRandomSpheres)
{
    // The fixed seed repeats the same hundred spheres on each run, so a failure can be reproduced.
    std::mt19937 rng(404);
    for (int i = 0; i < 100; ++i)
    {
        Vector3f center = MathScenarios::RandomVector(rng, -5, 5);
        float radius = MathScenarios::Uniform(rng, 0.5f, 5.0f);
        // Each point is the centre plus a unit direction times the radius, so the four lie on a
        // known sphere and the function has to recover both its values.
        Vector3f points[4];
        for (Vector3f& p : points)
            p = center + Normalize(MathScenarios::RandomVector(rng, -1, 1)) * radius;
        Vector3f foundCenter;
        float foundRadius = 0;
        CalculateSphereFrom4Points(points, foundCenter, foundRadius);
        // Nearly coplanar draws are ill-conditioned; the tolerance scales with the volume.
        double volume = std::fabs(Dot(points[1] - points[0], Cross(points[2] - points[0], points[3] - points[0])));
        // The triple product grows with the cube of the radius, so the limit does too: radius 2
        // skips draws below 0.05 * 8 = 0.4. Without the scaling small spheres would be skipped far
        // more often than large ones.
        if (volume < 0.05 * radius * radius * radius)
            continue;
        ExpectVectorNear(center, foundCenter, 2e-3f * radius);
        EXPECT_NEAR(radius, foundRadius, 2e-3f * radius);
    }
}

TEST(FrustumBounds, SpotLightBounds)
{
    SpotLightBounds bounds;
    // Point 0 is the apex at the light, the other four are the base in the same order as
    // BoxCorners. Range 10 puts the base at z = 10, and its half side is 10 / 2 = 5.
    CalculateSpotLightBounds(10.0f, 2.0f, Matrix4x4f::identity, bounds);
    const Vector3f expected[5] = {
        Vector3f(0, 0, 0), Vector3f(-5, -5, 10), Vector3f(5, -5, 10), Vector3f(5, 5, 10), Vector3f(-5, 5, 10),
    };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i], bounds.points[i]) << i;

    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(100, 200, 300));
    // The same bounds object is filled again, so points left from the first call would show up as
    // a missing offset.
    CalculateSpotLightBounds(10.0f, 2.0f, moved, bounds);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(expected[i] + Vector3f(100, 200, 300), bounds.points[i]) << i;
}

TEST(FrustumBounds, ClipPolysByPlane)
{
    // A point is kept where Dot(normal, p) + distance is not negative, here x >= 0.
    const Plane keepPositiveX(Vector3f(1, 0, 0), 0);
    Vector3f out[8];
    Vector3f caps[8];
    // 99 is a count no case produces, so the 0 expected after the rejected segment proves that the
    // function writes the count even when it returns false.
    uint8_t outCount = 99, capCount = 0;

    const Vector3f segment[2] = { Vector3f(0, 0, 0), Vector3f(1, 0, 0) };
    EXPECT_FALSE(ClipPolysByPlane(2, segment, keepPositiveX, &outCount, out, &capCount, caps));
    EXPECT_EQ(0, outCount);

    // Entirely kept: the same points, starting with the end of the first edge.
    const Vector3f square[4] = { Vector3f(1, -1, 0), Vector3f(3, -1, 0), Vector3f(3, 1, 0), Vector3f(1, 1, 0) };
    EXPECT_TRUE(ClipPolysByPlane(4, square, keepPositiveX, &outCount, out, &capCount, caps));
    ASSERT_EQ(4, outCount);
    // The output begins with square[1] and ends with square[0]. Each clip therefore shifts the
    // start by one point, which the focused light hull test counts on after six clips.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(square[(i + 1) % 4], out[i]);
    EXPECT_EQ(0, capCount);

    // Cut in half: two crossings, appended to the cap list, which is not reset.
    capCount = 1;
    caps[0] = Vector3f(7, 7, 7);
    const Vector3f straddling[4] = { Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0) };
    // The edge from (-1, -1) to (1, -1) enters the kept side and gives the crossing (0, -1)
    // followed by its end point. The next edge gives (1, 1), the third leaves and gives only the
    // crossing (0, 1), and the last lies wholly outside and gives nothing.
    EXPECT_TRUE(ClipPolysByPlane(4, straddling, keepPositiveX, &outCount, out, &capCount, caps));
    ASSERT_EQ(4, outCount);
    const Vector3f expected[4] = { Vector3f(0, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(0, 1, 0) };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected[i], out[i]) << i;
    ASSERT_EQ(3, capCount);
    EXPECT_EQ(Vector3f(7, 7, 7), caps[0]);
    EXPECT_EQ(Vector3f(0, -1, 0), caps[1]);
    EXPECT_EQ(Vector3f(0, 1, 0), caps[2]);

    // Entirely removed.
    const Plane keepNegativeX(Vector3f(-1, 0, 0), -5);
    // The plane keeps x <= -5, while the square reaches only x = -1, where the signed value is 1 -
    // 5 = -4.
    EXPECT_FALSE(ClipPolysByPlane(4, straddling, keepNegativeX, &outCount, out, &capCount, caps));
    EXPECT_EQ(0, outCount);
    // The polygon count goes back to 0 but the cap count stays at 3: a polygon without crossings
    // leaves the cap list alone.
    EXPECT_EQ(3, capCount);
}

// The six faces of a box as quadrilaterals, stored one after another.
static std::vector<Vector3f> BoxHull(float half, std::vector<uint8_t>& counts)
{
    Vector3f c[8];
    BoxCorners(half, -half, half, half, c);
    // Indices 0 to 3 are near corners and 4 to 7 far ones. The rows are the near, far, left,
    // right, bottom and top face, each going round its rim so that neighbouring indices share an
    // edge.
    const int faces[6][4] = { { 0, 1, 2, 3 }, { 7, 6, 5, 4 }, { 0, 3, 7, 4 }, { 1, 5, 6, 2 }, { 4, 5, 1, 0 }, { 6, 7, 3, 2 } };
    std::vector<Vector3f> points;
    for (const auto& f : faces)
    {
        for (int i : f)
            points.push_back(c[i]);
        // Counts are appended, not cleared first, so the caller has to pass an empty vector for
        // them to match the returned points.
        counts.push_back(4);
    }
    return points;
}

TEST(FrustumBounds, CalcHullBoundsClipsAndLimitsToTheScreen)
{
    std::vector<uint8_t> counts;
    std::vector<Vector3f> hull = BoxHull(3.0f, counts);
    const Plane keepPositiveZ(Vector3f(0, 0, 1), 0);

    // Neither x nor y grows past the screen, z stays free; the caller's bounds are kept.
    MinMaxAABB bounds(Vector3f(0, 0, 1), Vector3f(0, 0, 1));
    // The cube spans -3 to 3 on each axis. The plane cuts z to 0 to 3, and x and y stop at -1 and
    // 1.
    CalcHullBounds(hull.data(), counts.data(), uint8_t(counts.size()), keepPositiveZ, Matrix4x4f::identity, bounds);
    EXPECT_EQ(Vector3f(-1, -1, 0), bounds.m_Min);
    EXPECT_EQ(Vector3f(1, 1, 3), bounds.m_Max);

    // Perspective division by w.
    Matrix4x4f halve;
    // Every point now gets w = 2, so the clipped cube's x range of -1 to 1 becomes -0.5 to 0.5 and
    // its z range of 0 to 1 becomes 0 to 0.5.
    halve.Get(3, 3) = 2.0f;
    MinMaxAABB small;
    std::vector<uint8_t> unitCounts;
    std::vector<Vector3f> unitHull = BoxHull(1.0f, unitCounts);
    CalcHullBounds(unitHull.data(), unitCounts.data(), uint8_t(unitCounts.size()), keepPositiveZ, halve, small);
    EXPECT_EQ(Vector3f(-0.5f, -0.5f, 0), small.m_Min);
    EXPECT_EQ(Vector3f(0.5f, 0.5f, 0.5f), small.m_Max);
}

TEST(FrustumBounds, CalcHullBoundsTakesHullsBeyondTheWorkingLimits)
{
    // 200 triangles (600 points): far more than 64 faces and 128 clipped points.
    std::vector<Vector3f> points;
    std::vector<uint8_t> counts;
    for (int f = 0; f < 200; ++f)
    {
        // x runs from -0.99 to about 0.98, inside the screen limits, and z stays between 0.25 and
        // 0.5, in front of the plane. Neither step changes a point, so the result is the plain
        // bounds of the input.
        float x = -0.99f + 0.0099f * float(f);
        points.push_back(Vector3f(x, -0.5f, 0.5f));
        points.push_back(Vector3f(x, 0.5f, 0.5f));
        points.push_back(Vector3f(x, 0.0f, 0.25f + 0.001f * float(f)));
        counts.push_back(3);
    }
    MinMaxAABB bounds;
    // The face count is passed as a uint8_t; 200 fits below its limit of 255.
    CalcHullBounds(points.data(), counts.data(), uint8_t(counts.size()), Plane(Vector3f(0, 0, 1), 0), Matrix4x4f::identity, bounds);
    // The smallest x and z come from the first triangle and the largest x from the last one, so
    // dropping faces at either end would fail here.
    ExpectVectorNear(Vector3f(-0.99f, -0.5f, 0.25f), bounds.m_Min, 1e-6f);
    ExpectVectorNear(Vector3f(-0.99f + 0.0099f * 199, 0.5f, 0.5f), bounds.m_Max, 1e-6f);
}

TEST(FrustumBounds, FocusedLightHullInsideTheScene)
{
    Vector3f frustum[8];
    BoxCorners(1, 1, 1, 3, frustum);
    const MinMaxAABB scene(Vector3f(-10, -10, -10), Vector3f(10, 10, 10));

    // The vector starts with one entry to show that results are appended. The total is then 1 + 6
    // faces * 4 points * 2 = 49.
    std::vector<Vector3f> points = { Vector3f(42, 42, 42) };
    CalculateFocusedLightHull(frustum, Vector3f(0, -1, 0), scene, points);
    ASSERT_EQ(49u, points.size());
    EXPECT_EQ(Vector3f(42, 42, 42), points[0]);

    // Six faces, untouched by the planes; each pass restarts a kept face at its second point,
    // so after six passes every face starts at its third.
    const int faces[6][4] = { { 0, 1, 2, 3 }, { 7, 6, 5, 4 }, { 0, 3, 7, 4 }, { 1, 5, 6, 2 }, { 4, 5, 1, 0 }, { 6, 7, 3, 2 } };
    size_t k = 1;
    for (const auto& face : faces)
    {
        for (int i = 0; i < 4; ++i)
        {
            // Six clips move the start by 6 % 4 = 2 points.
            Vector3f q = frustum[face[(i + 2) % 4]];
            EXPECT_EQ(q, points[k++]);
            // Each hull point is followed by its partner, carried against the light until it
            // leaves the scene. For light going down that keeps x and z and ends at the scene's
            // top, y = 10.
            EXPECT_EQ(Vector3f(q.x, 10, q.z), points[k++]);
        }
    }
}

TEST(FrustumBounds, FocusedLightHullClippedByTheScene)
{
    Vector3f frustum[8];
    BoxCorners(1, 1, 1, 3, frustum);
    // The scene cuts the frustum at x = -0.5, x = 0.5 and z = 2, while its y range lies outside
    // the hull and cuts nothing.
    const MinMaxAABB scene(Vector3f(-0.5f, -10, -10), Vector3f(0.5f, 10, 2));

    std::vector<Vector3f> points;
    CalculateFocusedLightHull(frustum, Vector3f(0, -1, 0), scene, points);
    ASSERT_FALSE(points.empty());
    // The loop below reads points[i + 1], so an odd size has to stop the test here.
    ASSERT_EQ(0u, points.size() % 2);
    // The two cuts in x add cap faces, so there are more than the four kept faces' points.
    EXPECT_GT(points.size(), 2u * 4u * 4u);

    const float eps = 1e-5f;
    bool corners[8] = {};
    for (size_t i = 0; i < points.size(); i += 2)
    {
        const Vector3f& q = points[i];
        EXPECT_TRUE(q.x >= -0.5f - eps && q.x <= 0.5f + eps && q.y >= -1 - eps && q.y <= 1 + eps && q.z >= 1 - eps && q.z <= 2 + eps)
            << q.x << ", " << q.y << ", " << q.z;
        ExpectVectorNear(Vector3f(q.x, 10, q.z), points[i + 1], eps);
        for (int c = 0; c < 8; ++c)
        {
            // Bits 0, 1 and 2 of c choose the side in x, y and z: c = 5 is (0.5, -1, 2).
            Vector3f corner((c & 1) ? 0.5f : -0.5f, (c & 2) ? 1.0f : -1.0f, (c & 4) ? 2.0f : 1.0f);
            if (SqrMagnitude(q - corner) < eps)
                corners[c] = true;
        }
    }
    // Every corner of the clipped hull is present.
    for (int c = 0; c < 8; ++c)
        EXPECT_TRUE(corners[c]) << "corner " << c;
}

TEST(FrustumBounds, FocusedLightHullOutsideTheSceneAndOtherLightDirections)
{
    Vector3f frustum[8];
    BoxCorners(1, 1, 1, 3, frustum);
    const MinMaxAABB scene(Vector3f(5, 5, 5), Vector3f(6, 6, 6));
    std::vector<Vector3f> points = { Vector3f(1, 2, 3) };
    // The scene box begins at 5 on each axis and the frustum ends at 3, so clipping removes all
    // faces and the vector keeps just the entry it came with.
    CalculateFocusedLightHull(frustum, Vector3f(0, -1, 0), scene, points);
    EXPECT_EQ(1u, points.size());

    // Along +z every point leaves the scene through its z minimum.
    const MinMaxAABB slab(Vector3f(-10, -10, -10), Vector3f(10, 10, 10));
    points.clear();
    // Going against +z leads to the slab's lower z side at -10, with x and y unchanged. The vector
    // was cleared, so the count is 48 without the extra entry.
    CalculateFocusedLightHull(frustum, Vector3f(0, 0, 1), slab, points);
    ASSERT_EQ(48u, points.size());
    for (size_t i = 0; i < points.size(); i += 2)
        EXPECT_EQ(Vector3f(points[i].x, points[i].y, -10.0f), points[i + 1]);
}
