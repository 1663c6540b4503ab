#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <random>
#include "Runtime/Math/MathUtils.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Runtime/Math/MathTestUtils.h"
#include "Tests/Support/MathScenarios.h"

static void ExpectQuaternionNear(const Quaternionf& expected, const Quaternionf& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
    EXPECT_NEAR(expected.w, actual.w, tolerance);
}

// Right-handed rotations about one axis, written out independently of the code under test.
static Matrix3x3f AxisRotation(int axis, float angle)
{
    float c = std::cos(angle), s = std::sin(angle);
    Matrix3x3f m;
    int i = (axis + 1) % 3, j = (axis + 2) % 3;
    m.Get(i, i) = c;
    m.Get(i, j) = -s;
    m.Get(j, i) = s;
    m.Get(j, j) = c;
    return m;
}

TEST(Quaternionf, EulerConversionTable)
{
    const Quaternionf q = EulerToQuaternion(Vector3f(0.3f, 0.5f, 0.7f));
    ExpectQuaternionNear(Quaternionf(0.219896f, 0.180146f, 0.293777f, 0.912627f), q, 1e-6f);

    struct Case
    {
        Vector3f euler;
        Vector3f readBack;
        bool unique;
    };
    const Case cases[] = {
        { Vector3f(0.3f, 0.5f, 0.7f), Vector3f(0.3f, 0.5f, 0.7f), true },
        // Negative angles come back wrapped into [0, 2π).
        { Vector3f(-0.3f, -0.5f, -0.7f), Vector3f(5.983185f, 5.783185f, 5.583186f), true },
        // At the poles only y − z (x at +90°) or y + z (x at −90°) is recoverable; z becomes 0.
        { Vector3f(kHalfPI, 0.4f, 0.2f), Vector3f(kHalfPI, 0.2f, 0.0f), false },
        { Vector3f(-kHalfPI, 0.4f, 0.2f), Vector3f(4.712389f, 0.6f, 0.0f), false },
        // Only angles below −0.0001 are wrapped.
        // Near the pole (|m(1,2)| = 0.99978, past 0.999) it is taken as the pole.
        { Vector3f(1.55f, 0.4f, 0.2f), Vector3f(kHalfPI, 0.1999224f, 0.0f), false },
        { Vector3f(-0.0002f, 0, 0), Vector3f(kTwoPI - 0.0002f, 0, 0), true },
        { Vector3f(-0.00001f, 0, 0), Vector3f(-0.00001f, 0, 0), true },
        { Vector3f(0, 0, 0), Vector3f(0, 0, 0), true },
        { Vector3f(3.0f, 0, 0), Vector3f(kPI - 3.0f, kPI, kPI), true },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.euler.x << ", " << c.euler.y << ", " << c.euler.z);
        Vector3f readBack = QuaternionToEuler(EulerToQuaternion(c.euler));
        ExpectVectorNear(c.readBack, readBack, 2e-6f);

        Matrix3x3f m;
        QuaternionToMatrix(EulerToQuaternion(c.euler), m);
        Vector3f viaMatrix;
        EXPECT_EQ(c.unique, MatrixToEuler(m, viaMatrix));
        EXPECT_EQ(readBack, viaMatrix);
    }
}

TEST(Quaternionf, EulerAnglesApplyZThenXThenY)
{
    // z first turns x into y, then x turns y into z.
    Matrix3x3f m;
    QuaternionToMatrix(EulerToQuaternion(Vector3f(kHalfPI, 0, kHalfPI)), m);
    ExpectVectorNear(Vector3f(0, 0, 1), m.MultiplyVector3(Vector3f(1, 0, 0)), 1e-6f);
    // A positive y angle turns x towards −z (right-handed).
    QuaternionToMatrix(EulerToQuaternion(Vector3f(0, kHalfPI, 0)), m);
    ExpectVectorNear(Vector3f(0, 0, -1), m.MultiplyVector3(Vector3f(1, 0, 0)), 1e-6f);

    std::mt19937 rng(99);
    for (int i = 0; i < 100; ++i)
    {
        Vector3f euler = MathScenarios::RandomVector(rng, -3.0f, 3.0f);
        Matrix3x3f expected = AxisRotation(1, euler.y);
        expected *= AxisRotation(0, euler.x);
        expected *= AxisRotation(2, euler.z);
        QuaternionToMatrix(EulerToQuaternion(euler), m);
        ExpectMatrixNear(expected, m, 2e-6f);

        // Away from the poles the angles read back (wrapped) describe the same rotation.
        Vector3f readBack;
        if (MatrixToEuler(m, readBack))
        {
            Matrix3x3f again;
            QuaternionToMatrix(EulerToQuaternion(readBack), again);
            ExpectMatrixNear(m, again, 1e-5f);
        }
    }
}

TEST(Quaternionf, ProductMatchesMatrixProduct)
{
    std::mt19937 rng(7);
    for (int i = 0; i < 100; ++i)
    {
        Quaternionf a = MathScenarios::RandomRotation(rng);
        Quaternionf b = MathScenarios::RandomRotation(rng);
        Matrix3x3f ma, mb, mab;
        QuaternionToMatrix(a, ma);
        QuaternionToMatrix(b, mb);
        QuaternionToMatrix(a * b, mab);
        ma *= mb;
        ExpectMatrixNear(ma, mab, 2e-6f);

        Vector3f v = MathScenarios::RandomVector(rng, -1, 1);
        ExpectVectorNear(mab.MultiplyVector3(v), RotateVectorByQuat(a * b, v), 2e-6f);
        // The conjugate undoes the rotation.
        ExpectVectorNear(v, RotateVectorByQuat(Conjugate(a), RotateVectorByQuat(a, v)), 2e-6f);
    }
}

TEST(Quaternionf, MatrixRoundTripEqualUpToSign)
{
    std::mt19937 rng(424242);
    for (int i = 0; i < 1000; ++i)
    {
        Quaternionf q = MathScenarios::RandomRotation(rng);
        Matrix3x3f m;
        QuaternionToMatrix(q, m);
        Quaternionf back;
        MatrixToQuaternion(m, back);
        if (Dot(q, back) < 0.0f)
            back = -back;
        ASSERT_NEAR(q.x, back.x, 2e-6f) << "iteration " << i;
        ASSERT_NEAR(q.y, back.y, 2e-6f) << "iteration " << i;
        ASSERT_NEAR(q.z, back.z, 2e-6f) << "iteration " << i;
        ASSERT_NEAR(q.w, back.w, 2e-6f) << "iteration " << i;
    }
}

TEST(Quaternionf, MatrixToQuaternionBranches)
{
    struct Case
    {
        Vector3f diagonal;
        Quaternionf expected;
    };
    // Half turns have trace −1 and exercise the largest-diagonal branch for each axis; the zero
    // matrix lands in it with i = 0 and is then normalised.
    const Case cases[] = {
        { Vector3f(1, -1, -1), Quaternionf(1, 0, 0, 0) },
        { Vector3f(-1, 1, -1), Quaternionf(0, 1, 0, 0) },
        { Vector3f(-1, -1, 1), Quaternionf(0, 0, 1, 0) },
        { Vector3f(0, 0, 0), Quaternionf(1, 0, 0, 0) },
        { Vector3f(1, 1, 1), Quaternionf(0, 0, 0, 1) },
    };
    for (const Case& c : cases)
    {
        Matrix3x3f m;
        m.SetScale(c.diagonal);
        Quaternionf q;
        MatrixToQuaternion(m, q);
        EXPECT_EQ(c.expected, q);
    }

    Matrix4x4f m4;
    m4[12] = 5.0f;
    m4[3] = 9.0f;
    QuaternionToMatrix(Quaternionf(0, 0, 0, 1), m4);
    ExpectMatrixNear(Matrix4x4f::identity, m4, 0.0f);
}

TEST(Quaternionf, SlerpCases)
{
    const Quaternionf identity(0, 0, 0, 1);
    const Quaternionf rotZ1(0, 0, std::sin(0.5f), std::cos(0.5f));

    // t is not clamped: t = 2 goes on to 2 radians.
    ExpectQuaternionNear(Quaternionf(0, 0, std::sin(1.0f), std::cos(1.0f)), Slerp(identity, rotZ1, 2.0f), 1e-6f);
    ExpectQuaternionNear(identity, Slerp(identity, rotZ1, 0.0f), 1e-6f);
    ExpectQuaternionNear(rotZ1, Slerp(identity, rotZ1, 1.0f), 1e-6f);
    ExpectQuaternionNear(Quaternionf(0, 0, std::sin(0.25f), std::cos(0.25f)), Slerp(identity, rotZ1, 0.5f), 1e-6f);
    // The shorter arc: −rotZ1 is the same rotation.
    ExpectQuaternionNear(Quaternionf(0, 0, std::sin(0.25f), std::cos(0.25f)), Slerp(identity, -rotZ1, 0.5f), 1e-6f);

    // q2 = −q1 is the same rotation: every t gives q1.
    std::mt19937 rng(3);
    Quaternionf q = MathScenarios::RandomRotation(rng);
    for (float t : { 0.0f, 0.3f, 1.0f, 2.5f })
        ExpectQuaternionNear(q, Slerp(q, -q, t), 1e-6f);

    // A dot product of exactly 0.95 takes the normalised linear path.
    const float s = std::sqrt(1.0f - 0.95f * 0.95f);
    const Quaternionf near(s, 0, 0, 0.95f);
    ASSERT_EQ(0.95f, Dot(identity, near));
    const float t = 0.25f;
    Quaternionf linear = Normalize(identity + (near - identity) * t);
    float angle = std::acos(0.95f);
    Quaternionf spherical = (identity * std::sin((1 - t) * angle) + near * std::sin(t * angle)) / std::sin(angle);
    ASSERT_GT(std::fabs(linear.x - spherical.x), 1e-4f);
    ExpectQuaternionNear(linear, Slerp(identity, near, t), 1e-7f);
}

TEST(Quaternionf, AngularDistanceCases)
{
    const Quaternionf q(0.5f, -0.5f, 0.5f, 0.5f);
    EXPECT_EQ(0.0f, AngularDistance(q, -q));
    EXPECT_NEAR(kHalfPI, AngularDistance(Quaternionf(0, 0, 0, 1), EulerToQuaternion(Vector3f(0, kHalfPI, 0))), 1e-6f);

    // A dot product that rounds above 1 is clamped before acos instead of giving NaN.
    Quaternionf slightlyLong(0.5f, 0.5f, 0.5f, 0.5000001f);
    ASSERT_GT(Dot(slightlyLong, slightlyLong), 1.0f);
    EXPECT_EQ(0.0f, AngularDistance(slightlyLong, slightlyLong));
    EXPECT_EQ(0.0f, AngularDistance(slightlyLong, -slightlyLong));
}

TEST(Quaternionf, LookRotation)
{
    Quaternionf q;
    ASSERT_TRUE(LookRotationToQuaternion(Vector3f(1, 0, 0), Vector3f(0, 1, 0), &q));
    ExpectQuaternionNear(Quaternionf(0, std::sqrt(0.5f), 0, std::sqrt(0.5f)), q, 1e-6f);

    Matrix3x3f m;
    ASSERT_TRUE(LookRotationToMatrix(Vector3f(0, 0, 5), Vector3f(0, 3, 0.5f), &m));
    ExpectMatrixNear(Matrix3x3f(), m, 1e-6f);

    // The y axis is as close to up as possible while staying orthogonal to the view.
    ASSERT_TRUE(LookRotationToMatrix(Vector3f(0, 1, 1), Vector3f(0, 1, 0), &m));
    ExpectVectorNear(Vector3f(0, std::sqrt(0.5f), std::sqrt(0.5f)), m.GetColumn(2), 1e-6f);
    ExpectVectorNear(Vector3f(0, std::sqrt(0.5f), -std::sqrt(0.5f)), m.GetColumn(1), 1e-6f);
    ExpectVectorNear(Vector3f(1, 0, 0), m.GetColumn(0), 1e-6f);
}

TEST(Quaternionf, LookRotationFailures)
{
    const Quaternionf sentinel(0.1f, 0.2f, 0.3f, 0.4f);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        Vector3f view;
        Vector3f up;
        bool writesIdentity;
    };
    const Case cases[] = {
        { Vector3f(0, 0, 0), Vector3f(0, 1, 0), true },
        { Vector3f(0, 0.000001f, 0), Vector3f(0, 1, 0), true },
        { Vector3f(0, 2, 0), Vector3f(0, 1, 0), true },
        { Vector3f(0, -2, 0), Vector3f(0, 1, 0), true },
        // A NaN view fails every test and must not be reported as a valid rotation.
        { Vector3f(nan, 0, 1), Vector3f(0, 1, 0), false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.view.x << ", " << c.view.y << ", " << c.view.z);
        Quaternionf q = sentinel;
        EXPECT_FALSE(LookRotationToQuaternion(c.view, c.up, &q));
        EXPECT_EQ(sentinel, q);

        Matrix3x3f m;
        m.SetScale(Vector3f(7, 7, 7));
        EXPECT_FALSE(LookRotationToMatrix(c.view, c.up, &m));
        Matrix3x3f expected;
        if (!c.writesIdentity)
            expected.SetScale(Vector3f(7, 7, 7));
        ExpectMatrixNear(expected, m, 0.0f);
    }
}

TEST(Matrix3x3f, FromToRotation)
{
    struct Case
    {
        Vector3f from;
        Vector3f to;
        Vector3f diagonal;
    };
    const Case cases[] = {
        // from × x axis is zero: the second fallback axis gives a half turn about y.
        { Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(-1, 1, -1) },
        // The first fallback axis serves: a half turn about x.
        { Vector3f(0, 1, 0), Vector3f(0, -1, 0), Vector3f(1, -1, -1) },
        { Vector3f(0, 0, 1), Vector3f(0, 0, 1), Vector3f(1, 1, 1) },
    };
    for (const Case& c : cases)
    {
        Matrix3x3f m;
        m.SetFromToRotation(c.from, c.to);
        Matrix3x3f expected;
        expected.SetScale(c.diagonal);
        ExpectMatrixNear(expected, m, 0.0f);
    }

    std::mt19937 rng(2024);
    for (int i = 0; i < 200; ++i)
    {
        Vector3f from = Normalize(MathScenarios::RandomVector(rng, -1, 1));
        Vector3f to = Normalize(MathScenarios::RandomVector(rng, -1, 1));
        Matrix3x3f m;
        m.SetFromToRotation(from, to);
        ExpectVectorNear(to, m.MultiplyVector3(from), 1e-5f);
        // A rotation: the cross product of the turned axes is the turned third axis.
        ExpectVectorNear(m.GetColumn(2), Cross(m.GetColumn(0), m.GetColumn(1)), 1e-5f);
    }
}

TEST(Matrix4x4f, TranslationRotationScale)
{
    std::mt19937 rng(8);
    for (int i = 0; i < 50; ++i)
    {
        Vector3f pos = MathScenarios::RandomVector(rng, -10, 10);
        Quaternionf rot = MathScenarios::RandomRotation(rng);
        Vector3f scale = MathScenarios::RandomVector(rng, -2, 2);

        Matrix4x4f t, r, s;
        t.SetTranslate(pos);
        QuaternionToMatrix(rot, r);
        s.SetScale(scale);
        Matrix4x4f expected = t;
        expected *= r;
        expected *= s;

        Matrix4x4f trs;
        trs.SetTRS(pos, rot, scale);
        ExpectMatrixNear(expected, trs, 1e-5f);

        Matrix4x4f tr;
        tr.SetTR(pos, rot);
        Matrix4x4f trInverse;
        trInverse.SetTRInverse(pos, rot);
        Matrix4x4f product = trInverse;
        product *= tr;
        EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity, product, 1e-5f));
    }
}
