/*
 * Checks the 4x4 and 3x3 matrix code: storage order, products, projections, inverses,
 * classification, determinants and bulk point transforms. Products are held to a plain scalar
 * reference bit by bit, while inverses are checked by multiplying back to the identity or against
 * hand-worked results. Random inputs come from generators with fixed seeds, so a failing iteration
 * can be repeated. Output buffers are often filled with a marker value first, which shows whether
 * the function really wrote them.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Runtime/Math/MathTestUtils.h"
#include "Tests/Support/MathScenarios.h"

// The textbook product, row by column, summed in the order k = 0..3.
static Matrix4x4f ScalarProduct(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // The result goes into its own matrix, so both arguments may be the same object, as in the
    // squaring test. Changing the order of the additions could change the rounding and break the
    // bitwise comparisons.
    Matrix4x4f out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.Get(r, c) = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c) + a.Get(r, 3) * b.Get(3, c);
    return out;
}

TEST(Matrix4x4f, StorageIsColumnMajorAndActsOnColumnVectors)
{
    Matrix4x4f t;
    t.SetTranslate(Vector3f(1, 2, 3));
    // Element (r, c) is stored at r + 4c, so the translation, column 3, takes indices 12 to 14.
    EXPECT_EQ(1.0f, t[12]);
    EXPECT_EQ(2.0f, t[13]);
    EXPECT_EQ(3.0f, t[14]);
    EXPECT_EQ(&t.m_Data[1 + 4 * 3], &t.Get(1, 3));

    // A·B applied to a point applies B first.
    Matrix4x4f s;
    s.SetScale(Vector3f(2, 2, 2));
    Matrix4x4f ts = t;
    ts *= s;
    // Scaling first gives (2, 2, 2), and the translation then gives (3, 4, 5). In the opposite
    // order below, the point moves to (2, 3, 4) and is then doubled to (4, 6, 8).
    EXPECT_EQ(Vector3f(3, 4, 5), ts.MultiplyPoint3(Vector3f(1, 1, 1)));
    Matrix4x4f st = s;
    st *= t;
    EXPECT_EQ(Vector3f(4, 6, 8), st.MultiplyPoint3(Vector3f(1, 1, 1)));

    // Scale and Translate multiply on the right.
    Matrix4x4f viaScale = t;
    viaScale.Scale(Vector3f(2, 2, 2));
    EXPECT_EQ(0, std::memcmp(ts.m_Data, viaScale.m_Data, sizeof(ts.m_Data)));
    Matrix4x4f viaTranslate = s;
    viaTranslate.Translate(Vector3f(1, 2, 3));
    EXPECT_EQ(0, std::memcmp(st.m_Data, viaTranslate.m_Data, sizeof(st.m_Data)));
}

TEST(Matrix4x4f, ProductMatchesScalarProductExactlyAndAllowsAliasing)
{
    std::mt19937 rng(1234);
    for (int i = 0; i < 200; ++i)
    {
        Matrix4x4f a = MathScenarios::RandomGeneralMatrix(rng);
        Matrix4x4f b = MathScenarios::RandomGeneralMatrix(rng);
        Matrix4x4f expected = ScalarProduct(a, b);

        Matrix4x4f out;
        MultiplyMatrices4x4(&a, &b, &out);
        // Compared bit for bit, so the fast version must round exactly as the scalar one does, not
        // merely come close.
        ASSERT_EQ(0, std::memcmp(expected.m_Data, out.m_Data, sizeof(out.m_Data))) << "iteration " << i;

        // The output overlaps the left operand here and the right one below. Each result column
        // needs all columns of the left matrix, so storing the first one before the rest are
        // loaded would spoil the later ones.
        Matrix4x4f lhsAlias = a;
        MultiplyMatrices4x4_NEON(lhsAlias.m_Data, b.m_Data, lhsAlias.m_Data);
        ASSERT_EQ(0, std::memcmp(expected.m_Data, lhsAlias.m_Data, sizeof(out.m_Data)));
        Matrix4x4f rhsAlias = b;
        MultiplyMatrices4x4_NEON(a.m_Data, rhsAlias.m_Data, rhsAlias.m_Data);
        ASSERT_EQ(0, std::memcmp(expected.m_Data, rhsAlias.m_Data, sizeof(out.m_Data)));

        Matrix4x4f self = a;
        // Both operands and the destination are the same matrix, the tightest form of aliasing.
        self *= self;
        Matrix4x4f square = ScalarProduct(a, a);
        ASSERT_EQ(0, std::memcmp(square.m_Data, self.m_Data, sizeof(out.m_Data)));
    }
}

TEST(Matrix4x4f, MultiplyMatrices3x4IgnoresLastRows)
{
    std::mt19937 rng(77);
    Matrix4x4f a = MathScenarios::RandomAffineMatrix(rng);
    Matrix4x4f b = MathScenarios::RandomAffineMatrix(rng);
    // Taken while the last rows are still those of affine matrices. The loop below then puts junk
    // there, which must not influence the product.
    Matrix4x4f expected = ScalarProduct(a, b);

    for (int c = 0; c < 4; ++c)
    {
        a.Get(3, c) = 100.0f + c;
        b.Get(3, c) = -50.0f - c;
    }
    Matrix4x4f out;
    // NaN spreads through arithmetic and fails every comparison, so an element left unwritten
    // cannot pass.
    for (float& e : out.m_Data)
        e = std::numeric_limits<float>::quiet_NaN();
    MultiplyMatrices3x4(a, b, out);
    ExpectMatrixNear(expected, out, 1e-5f);
    EXPECT_EQ(0.0f, out[3]);
    EXPECT_EQ(0.0f, out[7]);
    EXPECT_EQ(0.0f, out[11]);
    EXPECT_EQ(1.0f, out[15]);
}

TEST(Matrix4x4f, ProjectionMatrices)
{
    Matrix4x4f m;
    m.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    // Element 5 is cot(30°) = 1.7320508, and element 0 is that divided by the aspect 1.5. Elements
    // 10 and 14 are -(1000 + 0.3) / 999.7 and -2 · 0.3 · 1000 / 999.7. The -1 at index 11 puts -z
    // into w.
    const float perspective[16] = { 1.1547005f, 0, 0, 0, 0, 1.7320508f, 0, 0, 0, 0, -1.0006001f, -1, 0, 0, -0.60018003f, 0 };
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(perspective[i], m[i]) << "element " << i;

    // The cotangent form with the same cotangent matches on a square aspect.
    Matrix4x4f square;
    square.SetPerspective(60.0f, 1.0f, 0.3f, 1000.0f);
    Matrix4x4f cotan;
    // Passes the cotangent already computed by the other form, so both start from the same float
    // and can match bit for bit.
    cotan.SetPerspectiveCotan(square[5], 0.3f, 1000.0f);
    EXPECT_EQ(0, std::memcmp(square.m_Data, cotan.m_Data, sizeof(m.m_Data)));

    // The near-plane rectangle form takes top before bottom; a symmetric frustum has
    // positive [5] and no skew.
    Matrix4x4f rect;
    rect.SetPerspective(-2.0f, 2.0f, 1.0f, -1.0f, 1.0f, 11.0f);
    // With width 4, height 2, near 1 and far 11: 2 · 1 / 4 = 0.5, 2 · 1 / 2 = 1, -(11 + 1) / 10 =
    // -1.2 and -2 · 11 · 1 / 10 = -2.2.
    const float rectExpected[16] = { 0.5f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.2f, -1, 0, 0, -2.2f, 0 };
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(rectExpected[i], rect[i]) << "element " << i;
    // An off-centre rectangle gives skew terms: (3 + -1) / (3 - -1) = 0.5 on both axes.
    rect.SetPerspective(-1.0f, 3.0f, 3.0f, -1.0f, 1.0f, 11.0f);
    EXPECT_FLOAT_EQ(0.5f, rect[8]);
    EXPECT_FLOAT_EQ(0.5f, rect[9]);

    // The orthographic form takes bottom before top.
    Matrix4x4f ortho;
    ortho.SetOrtho(-4.0f, 4.0f, -1.0f, 1.0f, 1.0f, 11.0f);
    // 2 / 8 = 0.25 across, 2 / 2 = 1 up, -2 / 10 = -0.2 in depth and -(11 + 1) / 10 = -1.2 for the
    // depth offset. The last row stays (0, 0, 0, 1), so w is 1.
    const float orthoExpected[16] = { 0.25f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.2f, 0, 0, 0, -1.2f, 1 };
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(orthoExpected[i], ortho[i]) << "element " << i;
}

TEST(Matrix4x4f, ProjectionsMapNearAndFarToClipDepth)
{
    // Right-handed, camera looking down −z, depth −1 at near and +1 at far.
    Matrix4x4f matrices[3];
    matrices[0].SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
    matrices[1].SetPerspective(-0.2f, 0.2f, 0.1f, -0.1f, 0.3f, 1000.0f);
    matrices[2].SetOrtho(-4.0f, 4.0f, -1.0f, 1.0f, 0.3f, 1000.0f);
    for (const Matrix4x4f& m : matrices)
    {
        for (float z : { -0.3f, -1000.0f })
        {
            Vector3f p = m.MultiplyPoint3(Vector3f(0, 0, z));
            // MultiplyPoint3 does not divide by w, so the test works w out from the last row. It
            // is -z for the two perspective matrices and 1 for the orthographic one.
            float w = m.Get(3, 2) * z + m.Get(3, 3);
            EXPECT_NEAR(z == -0.3f ? -1.0f : 1.0f, p.z / w, 1e-4f);
        }
    }
}

TEST(Matrix4x4f, InvertFullFailsOnSingularMatricesWithZeros)
{
    const float singularRows[][4][4] = {
        // A zero column.
        { { 1, 0, 2, 0 }, { 0, 1, 3, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 1 } },
        // Two equal rows: the last pivot is exactly 0.
        { { 1, 2, 3, 4 }, { 2, 3, 4, 5 }, { 1, 2, 3, 4 }, { 0, 0, 0, 1 } },
        // All zeros.
        { { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 }, { 0, 0, 0, 0 } },
    };
    for (const auto& rows : singularRows)
    {
        Matrix4x4f m = MatrixFromRows(rows);
        float out[16];
        // A value that cannot be mistaken for a result: on failure the function itself must
        // overwrite all sixteen elements with zeros.
        for (float& e : out)
            e = 7.0f;
        EXPECT_FALSE(InvertMatrix4x4_Full(m.m_Data, out));
        for (float e : out)
            EXPECT_EQ(0.0f, e);
    }
}

TEST(Matrix4x4f, InvertFullInPlaceAndWithPivoting)
{
    // A zero in the top-left corner needs the row exchanges.
    const float rows[4][4] = { { 0, 2, 0, 0 }, { 1, 0, 0, 0 }, { 0, 0, 0, 4 }, { 0, 0, 8, 0 } };
    Matrix4x4f m = MatrixFromRows(rows);
    const float inverseRows[4][4] = { { 0, 1, 0, 0 }, { 0.5f, 0, 0, 0 }, { 0, 0, 0, 0.125f }, { 0, 0, 0.25f, 0 } };
    Matrix4x4f expected = MatrixFromRows(inverseRows);

    Matrix4x4f inPlace = m;
    EXPECT_TRUE(InvertMatrix4x4_Full(inPlace.m_Data, inPlace.m_Data));
    // The non-zero entries and their reciprocals are powers of two, so the inverse is exact and a
    // tolerance of 0 is fair.
    ExpectMatrixNear(expected, inPlace, 0.0f);
}

TEST(Matrix4x4f, InverseTimesMatrixIsIdentityOnRandomMatrices)
{
    std::mt19937 rng(20240605);
    for (int i = 0; i < 500; ++i)
    {
        Matrix4x4f general = MathScenarios::RandomGeneralMatrix(rng);
        Matrix4x4f inverse;
        ASSERT_TRUE(InvertMatrix4x4_Full(general.m_Data, inverse.m_Data));
        Matrix4x4f product = general;
        product *= inverse;
        ASSERT_TRUE(CompareApproximately(Matrix4x4f::identity, product, 1e-5f)) << "full, iteration " << i;

        // Both inverse routines get this same affine matrix. The tolerance is ten times wider than
        // for the general matrices above.
        Matrix4x4f affine = MathScenarios::RandomAffineMatrix(rng);
        ASSERT_TRUE(InvertMatrix4x4_Full(affine.m_Data, inverse.m_Data));
        product = affine;
        product *= inverse;
        ASSERT_TRUE(CompareApproximately(Matrix4x4f::identity, product, 1e-4f)) << "full affine, iteration " << i;

        Matrix4x4f inverse3D;
        ASSERT_TRUE(InvertMatrix4x4_General3D(affine.m_Data, inverse3D.m_Data));
        product = affine;
        product *= inverse3D;
        ASSERT_TRUE(CompareApproximately(Matrix4x4f::identity, product, 1e-4f)) << "general 3D, iteration " << i;
    }
}

TEST(Matrix4x4f, InvertGeneral3DThresholdAndIgnoredLastRow)
{
    struct Case
    {
        float det;
        bool success;
    };
    // det² is compared with 1e-25: 1e-13 (det² = 1e-26) fails, 1e-12 succeeds.
    const Case cases[] = { { 1e-13f, false }, { 1e-12f, true }, { 0.0f, false }, { -1e-12f, true } };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.det);
        Matrix4x4f m;
        // A scale of (det, 1, 1) has exactly the wanted determinant. The negative case in the
        // table shows that its sign does not matter.
        m.SetScale(Vector3f(c.det, 1, 1));
        m.SetPosition(Vector3f(1, 2, 3));
        float out[16];
        for (float& e : out)
            e = 7.0f;
        EXPECT_EQ(c.success, InvertMatrix4x4_General3D(m.m_Data, out));
        if (c.success)
        {
            EXPECT_FLOAT_EQ(1.0f / c.det, out[0]);
            // The inverse sends the translation back through the inverse scale: -1 · (1 / det) on
            // x, and plain -2 on y, where the scale is 1.
            EXPECT_FLOAT_EQ(-1.0f / c.det, out[12]);
            EXPECT_FLOAT_EQ(-2.0f, out[13]);
            EXPECT_EQ(1.0f, out[15]);
        }
        else
        {
            for (float e : out)
                EXPECT_EQ(0.0f, e);
        }
    }

    // The input's last row is not read; the output's is (0, 0, 0, 1).
    Matrix4x4f m;
    m.SetTranslate(Vector3f(1, 2, 3));
    m.Get(3, 0) = 5.0f;
    m.Get(3, 3) = 9.0f;
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4_General3D(m.m_Data, inverse.m_Data));
    Matrix4x4f expected;
    expected.SetTranslate(Vector3f(-1, -2, -3));
    ExpectMatrixNear(expected, inverse, 0.0f);
}

// A difference has to be below the threshold; 0.00001 against 0.00001 already counts as different.
// A comparison with NaN is false, so the code must accept on "less than" rather than reject on
// "greater than" for the NaN rows to come out as not identity.
TEST(Matrix4x4f, IsIdentityAndCompareApproximatelyUseStrictThresholds)
{
    struct Case
    {
        int index;
        float value;
        bool identity;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { 4, 0.00001f, false }, { 4, 0.000009f, true }, { 0, 1.000009f, true }, { 15, 0.99999f, false },
        { 7, nan, false }, { 15, nan, false }, { 12, -0.000009f, true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " value " << c.value);
        // A new matrix starts as the identity, so the element set next is the one deviation.
        Matrix4x4f m;
        m[c.index] = c.value;
        EXPECT_EQ(c.identity, m.IsIdentity(0.00001f));
        EXPECT_EQ(c.identity, CompareApproximately(Matrix4x4f::identity, m, 0.00001f));
    }
}

TEST(Matrix4x4f, ComputeTransformTypeTable)
{
    struct Case
    {
        Vector3f scale;
        TransformType type;
        // Holds the real scale for the uniform type and 1 for the other two.
        float uniformScale;
    };
    const Case cases[] = {
        { Vector3f(1, 1, 1), kNoScaleTransform, 1.0f },
        { Vector3f(2, 2, 2), kUniformScaleTransform, 2.0f },
        { Vector3f(1, 2, 1), kNonUniformScaleTransform, 1.0f },
        { Vector3f(1, 0, 1), kNonUniformScaleTransform, 1.0f },
        { Vector3f(0, 0, 0), kNonUniformScaleTransform, 1.0f },
        // Only the column lengths count, so a mirror has no scale.
        { Vector3f(-1, 1, 1), kNoScaleTransform, 1.0f },
        { Vector3f(1.000009f, 0.999991f, 1), kNoScaleTransform, 1.0f },
        { Vector3f(-3, 3, -3), kUniformScaleTransform, 3.0f },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.scale.x << ", " << c.scale.y << ", " << c.scale.z);
        Matrix4x4f m;
        m.SetScale(c.scale);
        m.SetPosition(Vector3f(5, 6, 7));
        // Starts at a value that no row expects, so the function must write the result for every
        // type, including those without a uniform scale.
        float uniform = -1.0f;
        EXPECT_EQ(c.type, ComputeTransformType(m, uniform, Vector3f::epsilon));
        EXPECT_EQ(c.uniformScale, uniform);
    }

    // A rotated uniform scale is still uniform.
    std::mt19937 rng(5);
    Matrix4x4f rotated;
    rotated.SetTRS(Vector3f(1, 2, 3), MathScenarios::RandomRotation(rng), Vector3f(0.5f, 0.5f, 0.5f));
    float uniform = 0.0f;
    EXPECT_EQ(kUniformScaleTransform, ComputeTransformType(rotated, uniform, Vector3f::epsilon));
    // The columns of a rotated matrix carry rounding errors, so their length is checked with a
    // tolerance, unlike the exact comparison in the table.
    EXPECT_NEAR(0.5f, uniform, 1e-6f);
}

TEST(Matrix4x4f, DeterminantInDouble)
{
    const float rows[4][4] = { { 2, 0, 0, 1 }, { 0, 3, 0, 0 }, { 1, 0, 4, 0 }, { 0, 0, 0, 5 } };
    // Expanding along the last row: 5 · (2·3·4) = 120, and the coupling term 1 cancels out.
    EXPECT_DOUBLE_EQ(120.0, MatrixFromRows(rows).GetDeterminant());

    // Two row swaps cancel each other's sign, giving +1.
    const float permutation[4][4] = { { 0, 1, 0, 0 }, { 1, 0, 0, 0 }, { 0, 0, 0, 1 }, { 0, 0, 1, 0 } };
    EXPECT_DOUBLE_EQ(1.0, MatrixFromRows(permutation).GetDeterminant());
    // The upper-left block cycles three rows, which is an even permutation with determinant 1. The
    // sign of the result comes from the -2 in the corner.
    const float odd[4][4] = { { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 1, 0, 0, 0 }, { 0, 0, 0, -2 } };
    EXPECT_DOUBLE_EQ(-2.0, MatrixFromRows(odd).GetDeterminant());

    // Products that would lose digits in float stay exact in double.
    Matrix4x4f big;
    big.SetScale(Vector3f(16777215.0f, 3.0f, 1.0f));
    // 16777215 · 3 = 50331645 is odd and above 2^24, so a float cannot hold it.
    EXPECT_EQ(50331645.0, big.GetDeterminant());
}

TEST(Matrix4x4f, BasisConstructors)
{
    // The axes are of unit length and perpendicular, which is what lets a transpose serve as the
    // inverse.
    Vector3f x(0, 0, -1), y(0, 1, 0), z(1, 0, 0);
    Matrix4x4f inverseBasis;
    inverseBasis.SetOrthoNormalBasisInverse(x, y, z);
    // Rows are the axes, so each axis maps to its own unit vector.
    EXPECT_EQ(Vector3f(1, 0, 0), inverseBasis.MultiplyPoint3(x));
    EXPECT_EQ(Vector3f(0, 0, 1), inverseBasis.MultiplyPoint3(z));
    EXPECT_EQ(1.0f, inverseBasis[15]);

    Matrix4x4f basis;
    basis.SetPositionAndOrthoNormalBasis(Vector3f(4, 5, 6), x, y, z);
    // The position plus the x axis: (4, 5, 6) + (0, 0, -1) = (4, 5, 5).
    EXPECT_EQ(Vector3f(4, 5, 5), basis.MultiplyPoint3(Vector3f(1, 0, 0)));
    EXPECT_EQ(Vector3f(5, 5, 6), basis.MultiplyPoint3(Vector3f(0, 0, 1)));
    EXPECT_EQ(0.0f, basis[3]);
    EXPECT_EQ(1.0f, basis[15]);

    Matrix3x3f inverse3;
    inverse3.SetOrthoNormalBasisInverse(x, y, z);
    ExpectMatrixNear(Matrix3x3f(inverseBasis), inverse3, 0.0f);
}

TEST(Matrix4x4f, TransformPointsIncludingStridedAndInPlace)
{
    Matrix4x4f m;
    m.SetScale(Vector3f(2, 3, 4));
    m.SetPosition(Vector3f(10, 20, 30));

    Vector3f points[3] = { Vector3f(1, 1, 1), Vector3f(-1, 0, 2), Vector3f(0, 0, 0) };
    Vector3f out[3];
    // The 3x3 form leaves the translation out and the 3x4 form adds it. Point (-1, 0, 2) becomes
    // (-2, 0, 8) here and (8, 20, 38) with the translation.
    TransformPoints3x3(m, points, out, 3);
    EXPECT_EQ(Vector3f(2, 3, 4), out[0]);
    EXPECT_EQ(Vector3f(-2, 0, 8), out[1]);
    TransformPoints3x4(m, points, out, 3);
    EXPECT_EQ(Vector3f(12, 23, 34), out[0]);
    EXPECT_EQ(Vector3f(10, 20, 30), out[2]);

    // In place.
    Vector3f inPlace[3] = { points[0], points[1], points[2] };
    TransformPoints3x4(m, inPlace, inPlace, 3);
    EXPECT_EQ(Vector3f(8, 20, 38), inPlace[1]);

    // Strided: points interleaved with another field, written to a plain array.
    struct Vertex
    {
        Vector3f position;
        float u, v;
    };
    Vertex vertices[2] = { { Vector3f(1, 1, 1), 7, 8 }, { Vector3f(-1, 0, 2), 9, 10 } };
    Vector3f strided[2];
    // Strides are in bytes, given separately for input and output. This call has to come before
    // the in-place one below, which overwrites the positions.
    TransformPoints3x3(m, &vertices[0].position, sizeof(Vertex), strided, sizeof(Vector3f), 2);
    EXPECT_EQ(Vector3f(-2, 0, 8), strided[1]);
    TransformPoints3x4(m, &vertices[0].position, sizeof(Vertex), &vertices[0].position, sizeof(Vertex), 2);
    EXPECT_EQ(Vector3f(8, 20, 38), vertices[1].position);
    // The field next to the position must survive, so a write may cover only the vector and not
    // the whole stride.
    EXPECT_EQ(9.0f, vertices[1].u);

    // No count, no writes.
    Vector3f untouched = Vector3f(-5, -5, -5);
    TransformPoints3x4(m, points, &untouched, 0);
    TransformPoints3x3(m, points, &untouched, -1);
    EXPECT_EQ(Vector3f(-5, -5, -5), untouched);
}

TEST(Matrix3x3f, InvertSingularGivesZerosAndInvertTransposeTransformsNormals)
{
    // The second row is twice the first, so the determinant is 0.
    const float singularRows[3][3] = { { 1, 2, 3 }, { 2, 4, 6 }, { 0, 1, 0 } };
    Matrix3x3f singular = Matrix3FromRows(singularRows);
    EXPECT_FALSE(singular.Invert());
    for (float e : singular.m_Data)
        EXPECT_EQ(0.0f, e);

    // A normal of a plane stays perpendicular to the plane under a non-uniform scale.
    Matrix3x3f scale;
    scale.SetScale(Vector3f(2, 1, 1));
    Matrix3x3f normalMatrix = scale;
    // The inverse transpose of scale (2, 1, 1) is (0.5, 1, 1). The tangent becomes (2, -1, 0) and
    // the normal (0.5, 1, 0), with dot product 1 - 1 = 0. Using the scale itself on the normal
    // would give 4 - 1 = 3.
    EXPECT_TRUE(normalMatrix.InvertTranspose());
    Vector3f tangent = scale.MultiplyVector3(Vector3f(1, -1, 0));
    Vector3f normal = normalMatrix.MultiplyVector3(Vector3f(1, 1, 0));
    EXPECT_FLOAT_EQ(0.0f, Dot(tangent, normal));

    const float rows[3][3] = { { 1, 2, 0 }, { 0, 1, 0 }, { 0, 0, 4 } };
    Matrix3x3f m = Matrix3FromRows(rows);
    // Copied first, because Invert replaces the matrix in place.
    Matrix3x3f product = m;
    ASSERT_TRUE(m.Invert());
    product *= m;
    ExpectMatrixNear(Matrix3x3f(), product, 1e-6f);
}

TEST(Matrix3x3f, ConversionsWithMatrix4x4)
{
    Matrix4x4f m4;
    // Each element holds its index plus one, so the expected list shows which ones are kept.
    // Dropping the last row and the last column removes 4, 8, 12 and 13 to 16.
    for (int i = 0; i < 16; ++i)
        m4[i] = float(i + 1);
    Matrix3x3f m3(m4);
    const float expected[9] = { 1, 2, 3, 5, 6, 7, 9, 10, 11 };
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(expected[i], m3[i]);

    // Going back fills the dropped places from the identity, not from the original matrix.
    Matrix4x4f back(m3);
    const float expectedBack[16] = { 1, 2, 3, 0, 5, 6, 7, 0, 9, 10, 11, 0, 0, 0, 0, 1 };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expectedBack[i], back[i]);
}
