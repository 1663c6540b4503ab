#include <gtest/gtest.h>
#include <cmath>
#include <limits>
#include <random>
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/MathUtils.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Tests/Runtime/Geometry/GeometryTestUtils.h"
#include "Tests/Support/MathScenarios.h"

static const float kInf = std::numeric_limits<float>::infinity();

static void ExpectBoxEq(const MinMaxAABB& expected, const MinMaxAABB& actual)
{
    EXPECT_EQ(expected.m_Min, actual.m_Min);
    EXPECT_EQ(expected.m_Max, actual.m_Max);
}

TEST(MinMaxAABB, AddAABBIgnoresEmptyOperands)
{
    const MinMaxAABB empty;
    const MinMaxAABB a(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const MinMaxAABB b(Vector3f(-2, 0.5f, 0.5f), Vector3f(-1, 3, 0.75f));

    ExpectBoxEq(empty, AddAABB(empty, empty));
    EXPECT_FALSE(AddAABB(empty, empty).IsValid());
    ExpectBoxEq(b, AddAABB(empty, b));
    ExpectBoxEq(a, AddAABB(a, empty));
    ExpectBoxEq(MinMaxAABB(Vector3f(-2, 0, 0), Vector3f(1, 3, 1)), AddAABB(a, b));

    // Empty means +∞ in all three minimum components (or −∞ in all three maximum ones).
    MinMaxAABB partial(Vector3f(kInf, kInf, 5), Vector3f(-kInf, -kInf, 6));
    EXPECT_TRUE(partial.IsValid());
    ExpectBoxEq(MinMaxAABB(Vector3f(-2, 0.5f, 0.5f), Vector3f(-1, 3, 6)), AddAABB(partial, b));
    EXPECT_FALSE(MinMaxAABB(Vector3f(kInf, kInf, kInf), Vector3f(1, 1, 1)).IsValid());
    EXPECT_FALSE(MinMaxAABB(Vector3f(0, 0, 0), Vector3f(-kInf, -kInf, -kInf)).IsValid());
}

TEST(AABB, ConversionAndVertexOrders)
{
    MinMaxAABB minMax(Vector3f(-1, -2, -3), Vector3f(3, 2, 1));
    AABB box(minMax);
    EXPECT_EQ(Vector3f(1, 0, -1), box.m_Center);
    EXPECT_EQ(Vector3f(2, 2, 2), box.m_Extent);

    // The same corners in two different orders.
    Vector3f binary[8], faces[8];
    box.GetVertices(binary);
    minMax.GetVertices(faces);
    const Vector3f expectedBinary[8] = {
        Vector3f(-1, -2, -3), Vector3f(3, -2, -3), Vector3f(-1, 2, -3), Vector3f(3, 2, -3),
        Vector3f(-1, -2, 1), Vector3f(3, -2, 1), Vector3f(-1, 2, 1), Vector3f(3, 2, 1),
    };
    const Vector3f expectedFaces[8] = {
        Vector3f(-1, -2, -3), Vector3f(3, -2, -3), Vector3f(3, 2, -3), Vector3f(-1, 2, -3),
        Vector3f(-1, -2, 1), Vector3f(3, -2, 1), Vector3f(3, 2, 1), Vector3f(-1, 2, 1),
    };
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(expectedBinary[i], binary[i]) << i;
        EXPECT_EQ(expectedFaces[i], faces[i]) << i;
    }
}

TEST(AABB, IsInsideIncludesTheFaces)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const AABB box(Vector3f(1, 1, 1), Vector3f(1, 2, 3));
    struct Case
    {
        Vector3f p;
        bool inside;
    };
    const Case cases[] = {
        { Vector3f(1, 1, 1), true },    { Vector3f(2, 1, 1), true },  { Vector3f(0, -1, -2), true },
        { Vector3f(2.001f, 1, 1), false }, { Vector3f(1, 3.01f, 1), false }, { Vector3f(1, 1, -2.01f), false },
        // A NaN fails neither comparison.
        { Vector3f(nan, 1, 1), true },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, box.IsInside(c.p)) << c.p.x << ", " << c.p.y << ", " << c.p.z;
}

TEST(AABB, EncapsulateAndSqrDistance)
{
    AABB box = AABB::zero;
    box.Encapsulate(Vector3f(10, 0, 0));
    EXPECT_EQ(Vector3f(5, 0, 0), box.m_Center);
    EXPECT_EQ(Vector3f(5, 0, 0), box.m_Extent);
    box.Encapsulate(Vector3f(2, 0, 0));
    EXPECT_EQ(Vector3f(5, 0, 0), box.m_Center);
    EXPECT_EQ(Vector3f(5, 0, 0), box.m_Extent);
    box.Encapsulate(Vector3f(0, -4, 2));
    EXPECT_EQ(Vector3f(5, -2, 1), box.m_Center);
    EXPECT_EQ(Vector3f(5, 2, 1), box.m_Extent);

    const AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    struct Case
    {
        Vector3f p;
        float sqrDistance;
    };
    const Case cases[] = {
        { Vector3f(3, 0, 0), 4.0f }, { Vector3f(0.5f, -0.5f, 0.9f), 0.0f }, { Vector3f(1, 1, 1), 0.0f },
        { Vector3f(-2, 2, 3), 1.0f + 1.0f + 4.0f }, { Vector3f(0, -1.5f, 0), 0.25f },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.sqrDistance, CalculateSqrDistance(c.p, unit));
}

TEST(AABB, TransformUnderRotationAndNegativeScale)
{
    const AABB unit(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    const float sqrt2 = std::sqrt(2.0f);

    Matrix4x4f rotation;
    rotation.SetTR(Vector3f(0, 0, 0), EulerToQuaternion(Vector3f(0, 0, kPI / 4)));
    AABB fast, slow;
    TransformAABB(unit, rotation, fast);
    TransformAABBSlow(unit, rotation, slow);
    ExpectVectorNear(Vector3f(sqrt2, sqrt2, 1), fast.m_Extent, 1e-6f);
    ExpectVectorNear(Vector3f(sqrt2, sqrt2, 1), slow.m_Extent, 1e-6f);
    ExpectVectorNear(Vector3f(0, 0, 0), fast.m_Center, 1e-6f);

    Matrix4x4f mirror;
    mirror.SetScale(Vector3f(-2, 1, 1));
    mirror.SetPosition(Vector3f(5, 6, 7));
    const AABB box(Vector3f(1, 1, 1), Vector3f(1, 1, 1));
    TransformAABB(box, mirror, fast);
    TransformAABBSlow(box, mirror, slow);
    EXPECT_EQ(Vector3f(2, 1, 1), fast.m_Extent);
    EXPECT_EQ(Vector3f(2, 1, 1), slow.m_Extent);
    EXPECT_EQ(Vector3f(3, 7, 8), fast.m_Center);
    EXPECT_EQ(Vector3f(3, 7, 8), slow.m_Center);

    // The output may be the input.
    AABB inPlace = box;
    TransformAABB(inPlace, mirror, inPlace);
    EXPECT_EQ(fast.m_Center, inPlace.m_Center);
    EXPECT_EQ(fast.m_Extent, inPlace.m_Extent);

    // Perspective in the last row plays no part.
    Matrix4x4f projective = mirror;
    projective.Get(3, 0) = 0.5f;
    projective.Get(3, 3) = 4.0f;
    TransformAABBSlow(box, projective, slow);
    EXPECT_EQ(Vector3f(3, 7, 8), slow.m_Center);
}

TEST(AABB, FastTransformContainsSlowTransform)
{
    std::mt19937 rng(31337);
    std::vector<AABB> boxes = MathScenarios::RandomBoxes(rng, 2000);
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        Matrix4x4f m = MathScenarios::RandomAffineMatrix(rng);
        AABB fast, slow;
        TransformAABB(boxes[i], m, fast);
        TransformAABBSlow(boxes[i], m, slow);
        const float tolerance = 1e-4f * (1.0f + Magnitude(fast.m_Center) + Magnitude(fast.m_Extent));
        for (int axis = 0; axis < 3; ++axis)
        {
            ASSERT_LE(fast.GetMin()[axis], slow.GetMin()[axis] + tolerance) << "box " << i << " axis " << axis;
            ASSERT_GE(fast.GetMax()[axis], slow.GetMax()[axis] - tolerance) << "box " << i << " axis " << axis;
        }
        // For a box, the conservative result is in fact exact.
        ExpectVectorNear(slow.m_Extent, fast.m_Extent, tolerance);
    }
}

TEST(AABB, InverseTransformIntoALocalFrame)
{
    const AABB world(Vector3f(10, 1, 0), Vector3f(1, 2, 3));
    const Quaternionf quarterTurnZ = EulerToQuaternion(Vector3f(0, 0, kPI / 2));
    AABB local;
    InverseTransformAABB(world, Vector3f(10, 0, 0), quarterTurnZ, local);
    // The frame's x axis points along world y, so the world offset (0, 1, 0) is local x.
    ExpectVectorNear(Vector3f(1, 0, 0), local.m_Center, 1e-6f);
    ExpectVectorNear(Vector3f(2, 1, 3), local.m_Extent, 1e-6f);

    // Going back out with the same transform contains the original box.
    std::mt19937 rng(12);
    for (int i = 0; i < 200; ++i)
    {
        AABB box(MathScenarios::RandomVector(rng, -10, 10), MathScenarios::RandomVector(rng, 0.1f, 3));
        Vector3f pos = MathScenarios::RandomVector(rng, -10, 10);
        Quaternionf rot = MathScenarios::RandomRotation(rng);
        InverseTransformAABB(box, pos, rot, local);
        Matrix4x4f toWorld;
        toWorld.SetTR(pos, rot);
        ExpectVectorNear(box.m_Center, toWorld.MultiplyPoint3(local.m_Center), 1e-4f);
        AABB back;
        TransformAABB(local, toWorld, back);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_GE(back.m_Extent[axis], box.m_Extent[axis] - 1e-4f);
    }
}
