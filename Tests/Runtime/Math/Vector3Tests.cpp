/*
 * Checks the vector constants and the normalising helpers, mainly on input where a plain division
 * by the length would fail: zero, tiny, huge and parallel vectors. Fallback directions are
 * compared exactly because they are part of the expected behaviour, while computed directions get
 * a small tolerance. The orthonormalising tests and the last test meet in OrthoNormalVectorFast,
 * whose results for the x and z axes appear in both.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Tests/Runtime/Math/MathTestUtils.h"

TEST(Vector3f, ConstantsHoldTheirValues)
{
    EXPECT_EQ(Vector3f(0, 0, 0), Vector3f::zero);
    EXPECT_EQ(Vector3f(1, 1, 1), Vector3f::one);
    EXPECT_EQ(Vector3f(1, 0, 0), Vector3f::xAxis);
    EXPECT_EQ(Vector3f(0, 1, 0), Vector3f::yAxis);
    EXPECT_EQ(Vector3f(0, 0, 1), Vector3f::zAxis);
    const float inf = std::numeric_limits<float>::infinity();
    // This one is a scalar; infinityVec is the vector with it in each component.
    EXPECT_EQ(inf, Vector3f::infinity);
    EXPECT_EQ(Vector3f(inf, inf, inf), Vector3f::infinityVec);
    EXPECT_EQ(0.00001f, Vector3f::epsilon);
    EXPECT_EQ(0.00001f, Vector2f::epsilon);
    EXPECT_EQ(Vector2f(1, 0), Vector2f::xAxis);
}

TEST(Vector3f, NormalizeRobustTable)
{
    struct Case
    {
        Vector3f input;
        Vector3f result;
        // The result equals input / div * l, where div is the largest absolute component and l the
        // inverse length of the scaled vector. For (3, 4, 0): div is 4, the scaled vector (0.75,
        // 1, 0) has length 1.25, and l is 0.8.
        float l;
        float div;
    };
    const Case cases[] = {
        { Vector3f(0, 0, 0), Vector3f(0, 1, 0), 0.0f, 1.0f },
        // The tiny x is dropped before the division.
        { Vector3f(0.000001f, 0, -3), Vector3f(0, 0, -1), 1.0f, 3.0f },
        { Vector3f(3, 4, 0), Vector3f(0.6f, 0.8f, 0), 0.8f, 4.0f },
        // The plain length would overflow.
        { Vector3f(1e30f, 1e30f, 0), Vector3f(0.7071068f, 0.7071068f, 0), 0.70710677f, 1e30f },
        // Ties go to x over y and z, and to y over z.
        { Vector3f(-2, 2, 2), Vector3f(-0.57735026f, 0.57735026f, 0.57735026f), 0.57735026f, 2.0f },
        { Vector3f(0, -5, 5), Vector3f(0, -0.7071068f, 0.7071068f), 0.70710677f, 5.0f },
        // Everything below the threshold counts as zero.
        { Vector3f(0.000009f, -0.000009f, 0.000009f), Vector3f(0, 1, 0), 0.0f, 1.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.input.x << ", " << c.input.y << ", " << c.input.z);
        // No case yields -1, so an output left unwritten would show.
        float l = -1, div = -1;
        Vector3f result = NormalizeRobust(c.input, l, div);
        ExpectVectorNear(c.result, result, 1e-7f);
        EXPECT_FLOAT_EQ(c.l, l);
        EXPECT_FLOAT_EQ(c.div, div);

        float invLength = -1;
        NormalizeRobust(c.input, invLength);
        // The shorter overload returns the two factors combined: 0.8 / 4 = 0.2, the inverse of
        // length 5. Zero input gives 0, not infinity.
        EXPECT_FLOAT_EQ(c.l / c.div, invLength);
    }
}

TEST(Vector3f, OrthoNormalizeFallsBackForDegenerateInput)
{
    // A zero u becomes the x axis; a v parallel to u becomes OrthoNormalVectorFast(u).
    Vector3f u(0, 0, 0), v(0, 3, 0);
    OrthoNormalize(&u, &v);
    EXPECT_EQ(Vector3f(1, 0, 0), u);
    EXPECT_EQ(Vector3f(0, 1, 0), v);

    // Opposite directions count as parallel too: nothing of v is left once its part along u is
    // removed.
    u = Vector3f(0, 0, 2);
    v = Vector3f(0, 0, -7);
    OrthoNormalize(&u, &v);
    EXPECT_EQ(Vector3f(0, 0, 1), u);
    EXPECT_EQ(Vector3f(0, -1, 0), v);

    u = Vector3f(5, 0, 0);
    v = Vector3f(1, 0, 0);
    OrthoNormalize(&u, &v);
    EXPECT_EQ(Vector3f(1, 0, 0), u);
    EXPECT_EQ(Vector3f(0, 1, 0), v);
}

TEST(Vector3f, OrthoNormalizeRemovesTheParallelPart)
{
    // u becomes (0, 0.6, 0.8), and its dot product with v is 0.6. Removing that part leaves (1,
    // 0.64, -0.48), which is then scaled to unit length.
    Vector3f u(0, 3, 4), v(1, 1, 0);
    OrthoNormalize(&u, &v);
    ExpectVectorNear(Vector3f(0, 0.6f, 0.8f), u, 1e-6f);
    EXPECT_NEAR(0.0f, Dot(u, v), 1e-6f);
    EXPECT_NEAR(1.0f, Magnitude(v), 1e-6f);
    // v keeps its direction within the plane orthogonal to u.
    EXPECT_GT(v.x, 0.0f);
}

TEST(Vector3f, OrthoNormalVectorFastIsPerpendicularAndUnit)
{
    const Vector3f normals[] = {
        Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0.3f, -0.2f, 0.9f),
        Vector3f(-0.6f, 0.7f, 0.2f), Vector3f(0, 0.70710677f, 0.70710677f),
    };
    for (const Vector3f& n : normals)
    {
        // The function gets a unit vector, since its result is only unit length for such input.
        // Checking against the unscaled n is fine, as scaling does not affect a zero dot product.
        Vector3f p = OrthoNormalVectorFast(Normalize(n));
        EXPECT_NEAR(0.0f, Dot(p, n), 1e-6f);
        EXPECT_NEAR(1.0f, Magnitude(p), 1e-6f);
    }
    // The branch on |z| > 1/√2 picks the yz plane.
    EXPECT_EQ(Vector3f(0, -1, 0), OrthoNormalVectorFast(Vector3f(0, 0, 1)));
    // With z at or below the threshold the result lies in the xy plane instead.
    EXPECT_EQ(Vector3f(0, 1, 0), OrthoNormalVectorFast(Vector3f(1, 0, 0)));
}
