/*
 * Checks world-space results of transforms: matrices with their caches and types, positions,
 * rotations and Euler conversion. Several tests reach one result by two routes, such as a cached
 * and an iterative matrix or a setter and its getter, and require them to agree. Exact comparison
 * pins the arithmetic itself, while a tolerance is used where the routes may round differently.
 * The cache checks depend on call order, because computing a world matrix fills caches and moving
 * a transform drops them.
 */
#include <cmath>

#include <gmock/gmock.h>

#include "Tests/Runtime/Transform/TransformTestSupport.h"

namespace
{
// Builds a single line of links, each the child of the one before, and returns the last; nodes
// receives them root first. The depth must be at least 1, since the last link is dereferenced on
// return.
Transform& Chain(int depth, std::vector<Transform*>& nodes)
{
    Transform* parent = nullptr;
    for (int i = 0; i < depth; ++i)
    {
        Transform& t = NewGameObject("Link", parent).GetComponentTransform();
        const float f = float(i);
        // The pose varies with i so that a skipped or swapped link changes the product: link 2,
        // for instance, sits at (0.52, -0.25, 0.25).
        t.SetLocalPosition(Vector3f(0.5f + f * 0.01f, -0.25f, 0.125f * f));
        t.SetLocalEulerAngles(Vector3f(f * 7.0f, 3.0f, -f));
        t.SetLocalScale(i % 3 == 0 ? Vector3f(1.01f, 0.99f, 1.0f) : Vector3f(1, 1, 1));
        nodes.push_back(&t);
        parent = &t;
    }
    return *parent;
}
}

TEST_F(TransformTest, DeepChainMatchesTheProductOfLocalMatricesAndFillsTheStatedCaches)
{
    std::vector<Transform*> nodes;
    Transform& leaf = Chain(40, nodes);
    Matrix4x4f product;
    for (Transform* node : nodes)
    {
        Matrix4x4f local;
        node->CalculateLocalTransformMatrix(local);
        // The parent side stands on the left, so the result is L0 * L1 * ... * L39. The first
        // round relies on a default-constructed matrix being the identity.
        MultiplyMatrices4x4(&product, &local, &product);
    }
    // Computing local matrices must not fill a world cache, or the pattern checked below would not
    // come from the one call on the leaf.
    for (Transform* node : nodes)
        ASSERT_FALSE(node->IsWorldCacheValid());

    Matrix4x4f world;
    // The leaf is at depth 39, so its 30 nearest ancestors are depths 38 to 9 and the 31st is
    // depth 8, which leaves 0 to 7 uncached.
    leaf.CalculateTransformMatrix(world);
    ExpectNear(world, product, 1e-3f);
    // The leaf and its 30 nearest ancestors through the stack, the 31st ancestor through the
    // iterative walk; the 8 nearest the root stay without a cache.
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(nodes[size_t(i)]->IsWorldCacheValid(), i >= 8) << "depth " << i;

    // A change drops the caches of the subtree only; the next call starts at the first valid cache.
    nodes[20]->SetLocalPosition(Vector3f(3, 3, 3));
    EXPECT_TRUE(nodes[19]->IsWorldCacheValid());
    EXPECT_FALSE(nodes[39]->IsWorldCacheValid());
    Matrix4x4f direct;
    // Serves as the new reference, since the product computed above no longer holds once link 20
    // has moved.
    leaf.CalculateTransformMatrixIterative(direct);
    leaf.CalculateTransformMatrix(world);
    ExpectNear(world, direct, 1e-3f);
}

// The types are combined, not the factors. In the second row -2, -1 and 3 multiply to a uniform 6,
// yet two links have type 6: their mirror bits cancel while the non-uniform bit stays, giving 2.
// In the third row all links are uniform and give 1.
TEST_F(TransformTest, WorldTypeCombinesTheChain)
{
    const struct
    {
        Vector3f scales[3];
        int type;
    } cases[] = {
        {{Vector3f(-2, 2, 2), Vector3f(0.5f, 0.5f, 0.5f), Vector3f(3, 3, 3)}, 6},
        {{Vector3f(-2, -2, -2), Vector3f(-1, -1, -1), Vector3f(3, 3, 3)}, 2},
        {{Vector3f(2, 2, 2), Vector3f(0.5f, 0.5f, 0.5f), Vector3f(3, 3, 3)}, 1},
        {{Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f(1, 1, 1)}, 0},
    };
    for (const auto& c : cases)
    {
        Transform* parent = nullptr;
        for (const Vector3f& scale : c.scales)
        {
            Transform& t = NewGameObject("Scaled", parent).GetComponentTransform();
            t.SetLocalScale(scale);
            parent = &t;
        }
        Matrix4x4f world;
        EXPECT_EQ(int(parent->CalculateTransformMatrix(world)), c.type);
        // The iterative walk agrees.
        Transform& fresh = NewGameObject("Probe", parent).GetComponentTransform();
        Matrix4x4f unused;
        fresh.CalculateTransformMatrixIterative(unused);
        Matrix4x4f again;
        EXPECT_EQ(int(fresh.CalculateTransformMatrix(again)), c.type);
    }
}

// A factor of 1.00005 is classed as no scale, so the matrix leaves it out and keeps x at 10, while
// GetPosition multiplies it in and returns 10.0005.
TEST_F(TransformTest, NearUnitScaleCountsAsOneInMatricesButNotInPositions)
{
    Transform& parent = NewGameObject("Parent").GetComponentTransform();
    parent.SetLocalScale(Vector3f(1.00005f, 1, 1));
    Transform& child = NewGameObject("Child", &parent).GetComponentTransform();
    child.SetLocalPosition(Vector3f(10, 0, 0));
    EXPECT_FLOAT_EQ(child.GetPosition().x, 10.0005f);
    EXPECT_EQ(child.GetLocalToWorldMatrix().GetPosition(), Vector3f(10, 0, 0));
    // The setter leaves the factor out as well: the local x is exactly 10, not 10 / 1.00005, which
    // is about 9.9995.
    child.SetPosition(Vector3f(10, 0, 0));
    EXPECT_EQ(child.GetLocalPosition(), Vector3f(10, 0, 0));
}

// A zero factor inverts to 0 instead of infinity, so the flattened axis is lost but the other two
// still convert.
TEST_F(TransformTest, ZeroScaleInvertsToZero)
{
    Transform& t = NewGameObject("Flat").GetComponentTransform();
    t.SetLocalScale(Vector3f(0, 1, 1));
    t.SetLocalPosition(Vector3f(1, 2, 3));
    // (5, 5, 5) - (1, 2, 3) = (4, 3, 2), and x is then multiplied by 0.
    EXPECT_EQ(t.InverseTransformPoint(Vector3f(5, 5, 5)), Vector3f(0, 3, 2));
    const Matrix4x4f inverse = t.GetWorldToLocalMatrix();
    for (int column = 0; column < 4; ++column)
        EXPECT_EQ(inverse.Get(0, column), 0.0f);
}

// A uniform scale stays in the matrix and is also returned as a number. Any other scale moves to a
// matrix of its own and the number is 1; (-2, -2, -2) is mirrored, so it has type 6 and takes this
// second way.
TEST_F(TransformTest, DisableNonUniformScaleSplitsTheScale)
{
    const struct
    {
        Vector3f parentScale;
        int type;
        float uniform;
        bool scaleInMatrix;
    } cases[] = {
        {Vector3f(1, 2, 3), 2, 1.0f, false},
        {Vector3f(2, 2, 2), 1, 2.0f, true},
        {Vector3f(-2, -2, -2), 6, 1.0f, false},
    };
    for (const auto& c : cases)
    {
        Transform& parent = NewGameObject("Parent").GetComponentTransform();
        parent.SetLocalScale(c.parentScale);
        parent.SetLocalEulerAngles(Vector3f(0, 45, 0));
        Transform& child = NewGameObject("Child", &parent).GetComponentTransform();
        child.SetLocalPosition(Vector3f(1, 1, 1));
        Matrix4x4f matrix, scaleOnly;
        // Starts at 0, which no row expects, so an output left unwritten is noticed.
        float uniform = 0;
        EXPECT_EQ(int(child.CalculateTransformMatrixDisableNonUniformScale(matrix, scaleOnly, uniform)), c.type);
        EXPECT_FLOAT_EQ(uniform, c.uniform);
        EXPECT_EQ(scaleOnly.GetPosition(), Vector3f(0, 0, 0));
        if (c.scaleInMatrix)
        {
            ExpectNear(matrix, child.GetLocalToWorldMatrix());
            EXPECT_TRUE(scaleOnly.IsIdentity());
        }
        else
        {
            // The matrix is rotation and translation only; the scale-only matrix restores the rest.
            EXPECT_NEAR(Magnitude(matrix.GetAxisX()), 1.0f, 1e-5f);
            Matrix4x4f rebuilt;
            MultiplyMatrices4x4(&matrix, &scaleOnly, &rebuilt);
            ExpectNear(rebuilt, child.GetLocalToWorldMatrix());
        }
    }
}

// The parent combines offset, rotation and unequal scale, so a conversion that skips one of them
// on the way back misses its starting point.
TEST_F(TransformTest, WorldSettersRoundTrip)
{
    Transform& parent = NewGameObject("Parent").GetComponentTransform();
    parent.SetLocalPosition(Vector3f(1, -2, 3));
    parent.SetLocalEulerAngles(Vector3f(10, 20, 30));
    parent.SetLocalScale(Vector3f(2, 3, 0.5f));
    Transform& child = NewGameObject("Child", &parent).GetComponentTransform();

    const Vector3f point(4, 5, -6);
    child.SetPosition(point);
    ExpectNear(child.GetPosition(), point);
    ExpectNear(child.InverseTransformPoint(child.TransformPoint(Vector3f(1, 2, 3))), Vector3f(1, 2, 3));
    ExpectNear(child.InverseTransformVector(child.TransformVector(Vector3f(1, 2, 3))), Vector3f(1, 2, 3));
    ExpectNear(child.GetLocalToWorldMatrix().MultiplyPoint3(Vector3f(1, 2, 3)), child.TransformPoint(Vector3f(1, 2, 3)));
    ExpectNear(child.GetWorldToLocalMatrix().MultiplyPoint3(child.TransformPoint(Vector3f(1, 2, 3))), Vector3f(1, 2, 3));

    // EulerToQuaternion takes radians, unlike SetLocalEulerAngles above, which takes degrees.
    const Quaternionf rotation = EulerToQuaternion(Vector3f(0.3f, -1.2f, 0.7f));
    child.SetRotation(rotation);
    ExpectSameRotation(child.GetRotation(), rotation);
    ExpectNear(child.InverseTransformDirection(child.TransformDirection(Vector3f(0, 0, 1))), Vector3f(0, 0, 1));

    const Vector3f offset(0, 1, 0);
    // Places the transform so that its local point (0, 1, 0), not its origin, lands on the given
    // world point.
    child.SetPositionWithLocalOffset(point, offset);
    ExpectNear(child.TransformPoint(offset), point);
}

TEST_F(TransformTest, EulerAnglesConvertWithTheEnginesDegreeFactors)
{
    // Degrees become radians with 0.017453294 and radians degrees with 57.295776, each a little off
    // the float nearest to pi/180 and 180/pi; stored and animated angles were made with these.
    Transform& viaEuler = NewGameObject("Euler").GetComponentTransform();
    Transform& viaQuaternion = NewGameObject("Quaternion").GetComponentTransform();
    // Angles beyond one turn, such as 3600 for ten turns, enlarge the effect of a factor that is
    // slightly off.
    const Vector3f table[] = {Vector3f(90, 0, 0), Vector3f(30, 45, 60), Vector3f(-170, 350, 720), Vector3f(0, 0, 3600),
                              Vector3f(12.5f, -80, 33)};
    for (const Vector3f& degrees : table)
    {
        viaEuler.SetLocalEulerAngles(degrees);
        viaQuaternion.SetLocalRotationSafe(EulerToQuaternion(degrees * 0.017453294f));
        const Quaternionf a = viaEuler.GetLocalRotation();
        const Quaternionf b = viaQuaternion.GetLocalRotation();
        // Compared without tolerance, so even the negated quaternion, which is the same rotation,
        // would fail.
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w) << degrees.x << " " << degrees.y << " " << degrees.z;

        const Vector3f read = viaEuler.GetLocalEulerAngles();
        // The angles read are compared with a conversion of the stored quaternion, not with those
        // that were set, because 720 and 0 give the same rotation.
        const Vector3f expected = QuaternionToEuler(NormalizeSafe(a)) * 57.295776f;
        EXPECT_TRUE(read.x == expected.x && read.y == expected.y && read.z == expected.z)
            << degrees.x << " " << degrees.y << " " << degrees.z;
    }
}

// The axis is normalised before use, so its length matters only for the cutoff: squared, 0.003 is
// 0.000009 and is ignored, while 0.004 is 0.000016 and is accepted.
TEST_F(TransformTest, RotateAroundIgnoresDegenerateAxes)
{
    Transform& t = Listening("Spinner");
    ProbeLog().clear();
    t.RotateAroundSafe(Vector3f(0.003f, 0, 0), 1.0f);
    EXPECT_EQ(t.GetLocalRotation(), Quaternionf::identity());
    EXPECT_TRUE(MessagesTo(t).empty());

    t.RotateAroundSafe(Vector3f(0.004f, 0, 0), 1.0f);
    // The angle is 1 radian, and a quaternion holds the sine and cosine of half of it.
    ExpectSameRotation(t.GetRotation(), Quaternionf(std::sin(0.5f), 0, 0, std::cos(0.5f)));
    EXPECT_EQ(MessagesTo(t).size(), 1u);
}

// Relative to the parent, Moved is turned by 10 - 45 = -35 degrees. Its axes therefore do not line
// up with the stretched y axis, and undoing the stretch exactly would need shear.
TEST_F(TransformTest, ReparentingUnderNonUniformParentKeepsOnlyTheDiagonal)
{
    Transform& parent = NewGameObject("Parent").GetComponentTransform();
    parent.SetLocalScale(Vector3f(1, 3, 1));
    parent.SetLocalEulerAngles(Vector3f(0, 0, 45));
    Transform& moved = NewGameObject("Moved").GetComponentTransform();
    moved.SetLocalEulerAngles(Vector3f(0, 0, 10));
    const Vector3f position = moved.GetPosition();
    const Vector3f lossy = moved.GetWorldScaleLossy();
    moved.SetParent(&parent, Transform::kSetParentWorldPositionStays);
    ExpectNear(moved.GetPosition(), position);
    // Shear cannot be stored in a local scale: the lossy world scale changes.
    const Vector3f after = moved.GetWorldScaleLossy();
    // Both rotations are about z and the parent's z factor is 1, so the difference shows in x and
    // y.
    EXPECT_GT(std::fabs(after.x - lossy.x) + std::fabs(after.y - lossy.y), 1e-3f);
}
