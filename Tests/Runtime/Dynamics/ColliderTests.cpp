// Box, sphere and capsule colliders: bodies settling on a static ground, the kit geometry under
// scale, attachment to the nearest enclosing body, enabling, skeletons and refused descriptions.

#include "Tests/Runtime/Dynamics/PhysicsTestFixture.h"

#include <cmath>
#include <functional>
#include <limits>

#include "Runtime/BaseClasses/CreateObjectFromCode.h"
#include "Runtime/Filters/AABBUtility.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Support/RenderingSeams.h"

using Quarn::GameObject;

namespace
{
// Builds colliders on game objects and checks the kit shape, actor and material that result, along
// with the components' own fields. Most tests assemble an object while it is inactive and then
// activate it, so the shape is made from the finished settings and any body already present. Later
// changes to scale, size, flags or parent are expected to reach the live shape without a step;
// only the settling tests advance the simulation. The log capture lasts for the whole test, so
// checks on its entry count cover everything logged since the fixture was built.
class ColliderTest : public PhysicsFixture
{
protected:
    LogCapture m_Log;
};

// For colliders that must have a shape by now. Tests that expect none ask GetShape directly.
PhysicsKit::Shape& ShapeOf(Collider& collider)
{
    EXPECT_NE(collider.GetShape(), nullptr);
    return *collider.GetShape();
}
} // namespace

TEST_F(ColliderTest, BodiesOfEachShapeComeToRestOnTheGround)
{
    NewGround();
    // The collider and the body are both added before activation, so the shape is made for the
    // body and not first as a static one.
    GameObject& boxObject = NewInactive("Box", Vector3f(0, 5, 0));
    AddBox(boxObject, Vector3f(1, 1, 1));
    Rigidbody& box = AddBody(boxObject);
    boxObject.Activate();

    GameObject& sphereObject = NewInactive("Sphere", Vector3f(4, 3, 0));
    AddSphere(sphereObject, 0.5F);
    Rigidbody& sphere = AddBody(sphereObject);
    sphereObject.Activate();

    // Lying along X: it rests on its radius.
    GameObject& capsuleObject = NewInactive("Capsule", Vector3f(-4, 3, 0));
    CapsuleCollider& capsuleCollider = AddComponentOfClass<CapsuleCollider>(capsuleObject, ClassID_CapsuleCollider);
    // Upright, a capsule of height 2 would rest with its centre near 1. Lying down it rests near
    // 0.5, its default radius, as none is set here.
    capsuleCollider.SetDirection(0);
    capsuleCollider.SetHeight(2.0F);
    Rigidbody& capsule = AddBody(capsuleObject);
    capsuleObject.Activate();

    RunSteps(150);
    // The box's half height is 0.5, and a resting contact sinks by kRestDepth, so the expected
    // centre lies that much lower.
    EXPECT_NEAR(TransformOf(box).GetPosition().y, 0.5F - kRestDepth, 0.005F);
    EXPECT_LT(Magnitude(box.GetVelocity()), 1e-3F);
    EXPECT_NEAR(TransformOf(sphere).GetPosition().y, 0.5F - kRestDepth, 0.005F);
    EXPECT_NEAR(TransformOf(capsule).GetPosition().y, 0.5F - kRestDepth, 0.005F);
    EXPECT_EQ(box.GetMass(), 1.0F) << "the body keeps its mass; the shape gives it a frame";
    EXPECT_EQ(m_Log.EntryCount(), 0u);
}

TEST_F(ColliderTest, FiveStackedBoxesSettleAndSleep)
{
    NewGround();
    std::vector<Rigidbody*> bodies;
    for (int i = 0; i < 5; ++i)
    {
        // The boxes start 1.02 apart, which leaves gaps of 0.02, so no pair overlaps at the start
        // and gets pushed apart.
        GameObject& gameObject = NewInactive("Stacked", Vector3f(0, 0.5F + float(i) * 1.02F, 0));
        AddBox(gameObject, Vector3f(1, 1, 1));
        bodies.push_back(&AddBody(gameObject));
        gameObject.Activate();
    }
    RunSteps(400);
    for (int i = 0; i < 5; ++i)
    {
        // Every contact below a box adds one rest depth. Box 0 sinks by one and box 4 by five,
        // from an ideal height of 4.5.
        EXPECT_NEAR(TransformOf(*bodies[i]).GetPosition().y, 0.5F + float(i) - kRestDepth * float(i + 1), 0.03F) << "box " << i;
        EXPECT_TRUE(bodies[i]->IsSleeping()) << "box " << i;
    }
}

TEST_F(ColliderTest, KitGeometryTakesTheWorldScale)
{
    // The radius, height, direction and scale are what is set; the last two fields are what the
    // kit should hold. The collider's height includes the caps while the kit's is the cylinder
    // alone: length minus twice the radius, and never below 0.00001. For the first row that is 2 -
    // 2 × 0.5 = 1.
    struct CapsuleCase
    {
        float radius, height;
        int direction;
        Vector3f scale;
        float kitRadius, kitHeight;
    };
    // The third row lies along X yet still scales its radius by x and its length by y: the radius
    // is 0.5 × 3 = 1.5 and the length 2 - 3 = -1, raised to the least value. In the last row the
    // radius takes the larger of x and z, 0.5 × 2 = 1, and the length is 2 × 4 - 2 = 6.
    const CapsuleCase capsules[] = {
        {0.5F, 2.0F, 1, Vector3f(1, 1, 1), 0.5F, 1.0F},
        {0.5F, 0.5F, 1, Vector3f(1, 1, 1), 0.5F, 0.00001F},
        {0.5F, 2.0F, 0, Vector3f(3, 1, 1), 1.5F, 0.00001F},
        // Negative caps lengthen the cylinder.
        {-0.5F, 2.0F, 1, Vector3f(1, 1, 1), 0.00001F, 3.0F},
        // The least length is kept before the caps are taken off.
        {-0.5F, 0.0F, 1, Vector3f(1, 1, 1), 0.00001F, 1.00001F},
        // The radius scales with x and z only, the length with y.
        {0.5F, 2.0F, 1, Vector3f(1, 4, 2), 1.0F, 6.0F},
    };
    for (const CapsuleCase& c : capsules)
    {
        GameObject& gameObject = NewInactive("Capsule", Vector3f(0, 0, 0));
        gameObject.GetComponentTransform().SetLocalScale(c.scale);
        CapsuleCollider& capsule = AddComponentOfClass<CapsuleCollider>(gameObject, ClassID_CapsuleCollider);
        capsule.SetRadius(c.radius);
        capsule.SetHeight(c.height);
        capsule.SetDirection(c.direction);
        gameObject.Activate();
        EXPECT_FLOAT_EQ(ShapeOf(capsule).getRadius(), c.kitRadius) << c.radius << " " << c.height;
        EXPECT_FLOAT_EQ(ShapeOf(capsule).getHeight(), c.kitHeight) << c.radius << " " << c.height;
    }

    // The engine core sets a capsule's height through the physics interface; other components ignore it.
    GameObject& setObject = NewInactive("Capsule set through the interface", Vector3f(0, 0, 0));
    CapsuleCollider& setCapsule = AddComponentOfClass<CapsuleCollider>(setObject, ClassID_CapsuleCollider);
    setCapsule.SetRadius(0.5F);
    setObject.Activate();
    GetIPhysics()->CapsuleColliderSetHeight(setCapsule, 3.0F);
    EXPECT_EQ(setCapsule.GetHeight(), 3.0F);
    // A height of 3 less two caps of 0.5 leaves a cylinder of 2.
    EXPECT_FLOAT_EQ(ShapeOf(setCapsule).getHeight(), 2.0F);
    GetIPhysics()->CapsuleColliderSetHeight(setObject.GetComponentTransform(), 5.0F);
    EXPECT_EQ(setCapsule.GetHeight(), 3.0F);

    GameObject& boxObject = NewInactive("Box", Vector3f(0, 0, 0));
    boxObject.GetComponentTransform().SetLocalScale(Vector3f(1, -3, 1));
    BoxCollider& box = AddBox(boxObject, Vector3f(2, 1, 1));
    boxObject.Activate();
    // The kit stores half sizes, and a mirrored axis counts by its absolute value: 1 × 3 / 2 = 1.5
    // for y.
    const PhysicsKit::Vec3 half = ShapeOf(box).getDimensions();
    EXPECT_EQ(Vector3f(half.x, half.y, half.z), Vector3f(1, 1.5F, 0.5F));

    GameObject& sphereObject = NewInactive("Sphere", Vector3f(0, 0, 0));
    sphereObject.GetComponentTransform().SetLocalScale(Vector3f(1, 4, 2));
    SphereCollider& sphere = AddSphere(sphereObject, 0.5F);
    sphereObject.Activate();
    // A sphere cannot be stretched, so the largest axis scale applies to the whole radius: 0.5 × 4
    // = 2.
    EXPECT_FLOAT_EQ(ShapeOf(sphere).getRadius(), 2.0F);

    // A later scale change reaches the live shape.
    sphereObject.GetComponentTransform().SetLocalScale(Vector3f(1, 1, 1));
    EXPECT_FLOAT_EQ(ShapeOf(sphere).getRadius(), 0.5F);
}

TEST_F(ColliderTest, ANaNScaleIsRefusedWithTheIllegalParametersError)
{
    GameObject& gameObject = NewInactive("Bad", Vector3f(0, 0, 0));
    gameObject.GetComponentTransform().SetLocalScale(Vector3f(std::numeric_limits<float>::quiet_NaN(), 1, 1));
    BoxCollider& box = AddBox(gameObject, Vector3f(1, 1, 1));
    gameObject.Activate();
    // The component remains on the object without a shape, so code that uses GetShape has to allow
    // for null even on an active, enabled collider.
    EXPECT_EQ(box.GetShape(), nullptr);
    // Stops the test when nothing was logged, since the next line indexes the first message.
    ASSERT_EQ(m_Log.EntryCount(), 1u);
    EXPECT_EQ(m_Log.Messages()[0], "This collider has some illegal parameters. Choose 'Reset' in the component popup menu to fix it.");

    // A zero axis is a flat box, which the kit takes.
    GameObject& flat = NewInactive("Flat", Vector3f(0, 0, 0));
    flat.GetComponentTransform().SetLocalScale(Vector3f(1, 0, 1));
    BoxCollider& flatBox = AddBox(flat, Vector3f(1, 1, 1));
    flat.Activate();
    EXPECT_NE(flatBox.GetShape(), nullptr);
}

TEST_F(ColliderTest, SmartResetFitsTheMeshBounds)
{
    GameObject& meshObject = NewInactive("Mesh", Vector3f(0, 0, 0));
    MeshFilter& filter = AddComponentOfClass<MeshFilter>(meshObject, ClassID_MeshFilter);
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kObjectCreateLocked));
    mesh.Reset();
    // The bounds are a centre and half sizes, so the full size is (1, 2, 1). The sphere takes the
    // largest half size, 1. The capsule takes 0.5 from the horizontal axes as its radius and twice
    // the vertical one, 2, as its height.
    mesh.SetBounds(AABB(Vector3f(0, 1, 0), Vector3f(0.5F, 1, 0.5F)));
    filter.SetSharedMesh(PPtr<Mesh>(&static_cast<Mesh&>(mesh)));

    BoxCollider& box = AddComponentOfClass<BoxCollider>(meshObject, ClassID_BoxCollider);
    box.SmartReset();
    EXPECT_EQ(box.GetSize(), Vector3f(1, 2, 1));
    EXPECT_EQ(box.GetCenter(), Vector3f(0, 1, 0));
    SphereCollider& sphere = AddComponentOfClass<SphereCollider>(meshObject, ClassID_SphereCollider);
    sphere.SmartReset();
    EXPECT_EQ(sphere.GetRadius(), 1.0F);
    CapsuleCollider& capsule = AddComponentOfClass<CapsuleCollider>(meshObject, ClassID_CapsuleCollider);
    capsule.SmartReset();
    EXPECT_EQ(capsule.GetRadius(), 0.5F);
    EXPECT_EQ(capsule.GetHeight(), 2.0F);

    GameObject& empty = NewInactive("Empty", Vector3f(0, 0, 0));
    BoxCollider& plain = AddComponentOfClass<BoxCollider>(empty, ClassID_BoxCollider);
    // A size other than the default, so the check below shows that SmartReset overwrites the old
    // value when there are no bounds to fit.
    plain.SetSize(Vector3f(3, 3, 3));
    plain.SmartReset();
    EXPECT_EQ(plain.GetSize(), Vector3f(1, 1, 1));
    EXPECT_EQ(plain.GetCenter(), Vector3f(0, 0, 0));
}

// Each collider class's Reset values, then what SmartReset gives on an object whose local bounds
// are (centre C, extents E) and on one without bounds. The fields read are listed per row.
TEST_F(ColliderTest, ResetAndSmartResetGiveEachColliderItsDefaultsAndFitTheBounds)
{
    // The half sizes differ on each axis so that an expected value points to its source: 0.5 is
    // the largest, and 0.4 is the larger of the two horizontal ones, which the capsule uses as its
    // radius.
    const Vector3f c(0.1F, 0.2F, 0.3F), e(0.3F, 0.5F, 0.4F);
    GameObject& bounded = NewInactive("Bounded", Vector3f(0, 0, 0));
    MeshFilter& filter = AddComponentOfClass<MeshFilter>(bounded, ClassID_MeshFilter);
    Mesh& mesh = *static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kObjectCreateLocked));
    mesh.Reset();
    mesh.SetBounds(AABB(c, e));
    filter.SetSharedMesh(PPtr<Mesh>(&mesh));
    GameObject& empty = NewInactive("Empty", Vector3f(0, 0, 0));

    using Values = std::vector<float>;
    // These helpers flatten each collider's fields into one list of floats, so a single comparison
    // serves classes with quite different fields.
    auto v3 = [](const Vector3f& v) { return Values{v.x, v.y, v.z}; };
    auto cat = [](std::initializer_list<Values> parts) {
        Values all;
        for (const Values& part : parts)
            all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    auto friction = [](const WheelFrictionCurve& f) {
        return Values{f.extremumSlip, f.extremumValue, f.asymptoteSlip, f.asymptoteValue, f.stiffnessFactor};
    };
    // Listed in the order the friction helper reads the curve. Both wheel curves are expected to
    // hold these values in all three lists, as fitting to bounds leaves friction alone.
    const Values wheelFriction{1.0F, 20000.0F, 2.0F, 10000.0F, 1.0F};
    // The three expected lists must follow the order in which `read` returns the fields; a field
    // added to one has to be added to all. The readers capture the helpers above by reference, so
    // the table must not outlive this test.
    struct Case
    {
        const char* name;
        int classID;
        std::function<Values(Collider&)> read;
        Values reset, withBounds, withoutBounds;
    } cases[] = {
        {"box (size, centre)", ClassID_BoxCollider,
         [&](Collider& x) { auto& b = static_cast<BoxCollider&>(x); return cat({v3(b.GetSize()), v3(b.GetCenter())}); },
         {1, 1, 1, 0, 0, 0}, cat({v3(e * 2.0F), v3(c)}), {1, 1, 1, 0, 0, 0}},
        {"sphere (radius, centre)", ClassID_SphereCollider,
         [&](Collider& x) { auto& b = static_cast<SphereCollider&>(x); return cat({{b.GetRadius()}, v3(b.GetCenter())}); },
         {0.5F, 0, 0, 0}, cat({{0.5F}, v3(c)}), {0.5F, 0, 0, 0}},
        {"capsule (radius, height, direction, centre)", ClassID_CapsuleCollider,
         [&](Collider& x) {
             auto& b = static_cast<CapsuleCollider&>(x);
             return cat({{b.GetRadius(), b.GetHeight(), float(b.GetDirection())}, v3(b.GetCenter())});
         },
         {0.5F, 1, 1, 0, 0, 0}, cat({{0.4F, 1.0F, 1}, v3(c)}), {0.5F, 1, 1, 0, 0, 0}},
        {"raycast (length, centre)", ClassID_RaycastCollider,
         [&](Collider& x) { auto& b = static_cast<RaycastCollider&>(x); return cat({{b.GetLength()}, v3(b.GetCenter())}); },
         {1, 0, 0, 0}, cat({{0.5F}, v3(c)}), {1, 0, 0, 0}},
        {"character controller (radius, height, skin, slope, step, min move, centre)", ClassID_CharacterController,
         [&](Collider& x) {
             // This class differs from the others in two ways. Its centre stays at 0 even when the
             // bounds are centred on c, and without bounds SmartReset gives a radius of 0.5 where
             // Reset gives 0.3, so the two lists cannot be shared.
             auto& b = static_cast<CharacterController&>(x);
             return cat({{b.GetRadius(), b.GetHeight(), b.GetSkinWidth(), b.GetSlopeLimit(), b.GetStepOffset(),
                          b.GetMinMoveDistance()},
                         v3(b.GetCenter())});
         },
         {0.3F, 2, 0.08F, 45, 0.3F, 0, 0, 0, 0}, {0.7F, 1.4F, 0.08F, 45, 0.3F, 0, 0, 0, 0},
         {0.5F, 2, 0.08F, 45, 0.3F, 0, 0, 0, 0}},
        {"wheel (radius, suspension, mass, spring, centre, forward, sideways)", ClassID_WheelCollider,
         [&](Collider& x) {
             // The fitted radius is 0.5, the largest half size, and the suspension distance is a
             // tenth of it, 0.05. Mass and spring keep their Reset values.
             auto& b = static_cast<WheelCollider&>(x);
             const JointSpring& spring = b.GetSuspensionSpring();
             return cat({{b.GetRadius(), b.GetSuspensionDistance(), b.GetMass(), spring.spring, spring.damper,
                          spring.targetPosition},
                         v3(b.GetCenter()), friction(b.GetForwardFriction()), friction(b.GetSidewaysFriction())});
         },
         cat({{1, 0.1F, 1, 1, 0, 0, 0, 0, 0}, wheelFriction, wheelFriction}),
         cat({{0.5F, 0.05F, 1, 1, 0, 0}, v3(c), wheelFriction, wheelFriction}),
         cat({{1, 0.1F, 1, 1, 0, 0, 0, 0, 0}, wheelFriction, wheelFriction})},
    };
    // A size mismatch leaves only this helper, before any index could run past the shorter list;
    // the loop below then carries on with its next check.
    auto expectValues = [](const Values& expected, const Values& actual, const char* what) {
        ASSERT_EQ(expected.size(), actual.size()) << what;
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_FLOAT_EQ(expected[i], actual[i]) << what << ", value " << i;
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        // Every class is added to the same two objects, which are never activated, so only the
        // stored fields are tested here.
        Collider& fitted = AddComponentOfClass<Collider>(bounded, k.classID);
        // SmartReset is judged from a known start: fields it does not fit, such as the
        // controller's skin width, should still hold what Reset gave them.
        fitted.Reset();
        expectValues(k.reset, k.read(fitted), "Reset");
        fitted.SmartReset();
        expectValues(k.withBounds, k.read(fitted), "SmartReset with bounds");
        Collider& plain = AddComponentOfClass<Collider>(empty, k.classID);
        plain.Reset();
        plain.SmartReset();
        expectValues(k.withoutBounds, k.read(plain), "SmartReset without bounds");
    }
}

TEST_F(ColliderTest, AContinuousBodysSkeletonIsHalfTheShape)
{
    GameObject& gameObject = NewInactive("Fast", Vector3f(0, 3, 0));
    BoxCollider& box = AddBox(gameObject, Vector3f(2, 4, 6));
    Rigidbody& body = AddBody(gameObject);
    gameObject.Activate();
    EXPECT_EQ(ShapeOf(box).getCCDSkeleton(), nullptr) << "discrete bodies have none";

    // Mode 1 is continuous detection. The shape is already live, so the switch itself has to give
    // it a skeleton.
    body.SetCollisionDetectionMode(1);
    const PhysicsKit::CCDSkeleton* skeleton = ShapeOf(box).getCCDSkeleton();
    ASSERT_NE(skeleton, nullptr);
    // One vertex per corner of the box and two triangles for each of its six faces.
    ASSERT_EQ(skeleton->getNbVertices(), 8u);
    EXPECT_EQ(skeleton->getNbTriangles(), 12u);
    for (uint32_t i = 0; i < 8; ++i)
    {
        // Corners differ only in sign, so absolute values are compared. A size of 2 has a half
        // size of 1, and the skeleton is half of that again, 0.5; likewise 4 gives 1 and 6 gives
        // 1.5.
        const PhysicsKit::Vec3 v = skeleton->getVertices()[i];
        EXPECT_EQ(std::fabs(v.x), 0.5F);
        EXPECT_EQ(std::fabs(v.y), 1.0F);
        EXPECT_EQ(std::fabs(v.z), 1.5F);
    }
    box.SetSize(Vector3f(4, 4, 4));
    // Fetched afresh from the shape, because the pointer taken earlier refers to the skeleton that
    // the size change replaced. A size of 4 gives 4 / 2 / 2 = 1.
    EXPECT_EQ(std::fabs(ShapeOf(box).getCCDSkeleton()->getVertices()[0].x), 1.0F) << "the skeleton follows the size";
    EXPECT_EQ(GetDynamicsSDK()->getNbCCDSkeletons(), 1u) << "the old skeleton is released";
}

TEST_F(ColliderTest, AChildColliderJoinsTheParentBodyUnscaledAndMovesWhenTheBodyGoes)
{
    GameObject& parent = NewInactive("Parent", Vector3f(10, 0, 0));
    parent.GetComponentTransform().SetLocalScale(Vector3f(2, 2, 2));
    Rigidbody& body = AddBody(parent);
    body.SetUseGravity(false);
    GameObject& child = NewGameObject("Child", &parent.GetComponentTransform());
    // The parent's scale of 2 puts the child 2 units away, at x = 12 in the world. In the body's
    // frame that is 12 - 10 = 2, not the local 1.
    child.GetComponentTransform().SetLocalPosition(Vector3f(1, 0, 0));
    BoxCollider& box = AddBox(child, Vector3f(1, 1, 1));
    parent.Activate();

    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_EQ(box.GetRigidbody(), &body);
    const PhysicsKit::Pose local = box.GetShape()->getLocalPose();
    EXPECT_NEAR(local.position.x, 2.0F, 1e-5F) << "the child's pose in the body's frame, without its scale";
    // Size 1 times the parent's scale of 2, halved, is 1.
    EXPECT_EQ(box.GetShape()->getDimensions().x, 1.0F) << "the scale goes into the geometry";

    // The body goes: the collider stays, static, where it was.
    DestroyObjectHighLevel(&body);
    // Losing its body must not cost the collider its shape: it moves to a static actor at the same
    // world position.
    ASSERT_NE(box.GetShape(), nullptr);
    EXPECT_EQ(box.GetRigidbody(), nullptr);
    EXPECT_FALSE(box.GetShape()->getActor().isDynamic());
    EXPECT_NEAR(box.GetShape()->getGlobalPose().position.x, 12.0F, 1e-5F);

    // Re-parented under another body, it joins that one.
    GameObject& other = NewInactive("Other", Vector3f(-5, 0, 0));
    Rigidbody& otherBody = AddBody(other);
    other.Activate();
    // The world position is kept, so only the change of parent can cause the move to the other
    // body.
    child.GetComponentTransform().SetParent(&other.GetComponentTransform(), Transform::kSetParentWorldPositionStays);
    EXPECT_EQ(box.GetRigidbody(), &otherBody);
}

TEST_F(ColliderTest, DisablingReleasesTheShapeAndEnablingMakesANewOne)
{
    GameObject& gameObject = NewInactive("Box", Vector3f(0, 0, 0));
    BoxCollider& box = AddBox(gameObject, Vector3f(1, 1, 1));
    gameObject.Activate();
    PhysicsKit::Scene& scene = *GetDynamicsScene();
    // The box has no body, so it counts as a static shape, and it is the only one in the scene.
    // The counts below therefore follow this collider alone.
    ASSERT_EQ(scene.getNbStaticShapes(), 1u);

    box.SetEnabled(false);
    EXPECT_EQ(box.GetShape(), nullptr);
    EXPECT_EQ(scene.getNbStaticShapes(), 0u);
    box.SetEnabled(true);
    EXPECT_NE(box.GetShape(), nullptr);
    EXPECT_EQ(scene.getNbStaticShapes(), 1u);

    // The component is still enabled here; an inactive game object is enough to release the shape.
    gameObject.Deactivate(Quarn::kDeactivateNormal);
    EXPECT_EQ(box.GetShape(), nullptr);
    EXPECT_EQ(scene.getNbStaticShapes(), 0u);
}

TEST_F(ColliderTest, TheStoredFieldsCarryTheirMetaFlags)
{
    GameObject& gameObject = NewInactive("Box", Vector3f(0, 0, 0));
    BoxCollider& box = AddBox(gameObject, Vector3f(1, 1, 1));
    TypeTree tree;
    GenerateTypeTree(box, &tree);
    const struct
    {
        const char* name;
        int flags;
    } fields[] = {{"m_Material", 0x800}, {"m_IsTrigger", 0x800}, {"m_Enabled", 0x101}};
    for (const auto& field : fields)
    {
        // Only direct children of the root are searched, and the pointer starts at null for each
        // field so that a missing name is not hidden by the previous match.
        const TypeTree* found = nullptr;
        for (const TypeTree& child : tree.m_Children)
            if (std::string(child.m_Name.c_str()) == field.name)
                found = &child;
        ASSERT_NE(found, nullptr) << field.name;
        // Only the low twelve bits are compared; higher flags may vary without failing the test.
        EXPECT_EQ(found->m_MetaFlag & 0xFFF, field.flags) << field.name;
    }
}

TEST_F(ColliderTest, AMaterialReferenceOfAnotherClassCountsAsNone)
{
    PhysicMaterial& material = *static_cast<PhysicMaterial*>(Object::Produce(ClassID_PhysicMaterial, 0, kMemBaseObject, kObjectCreateLocked));
    material.Reset();
    material.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Index 0 is what a collider without a material reports, so the material needs another index
    // for the later checks to tell them apart.
    ASSERT_NE(material.GetMaterialIndex(), 0);

    GameObject& gameObject = NewInactive("Box", Vector3f(0, 0, 0));
    BoxCollider& box = AddBox(gameObject, Vector3f(1, 1, 1));
    gameObject.Activate();
    box.SetMaterial(&material);
    EXPECT_EQ(box.GetShape()->getMaterial(), material.GetMaterialIndex());
    // The id of the game object's transform stored where a material belongs.
    box.SetMaterial(PPtr<PhysicMaterial>(gameObject.GetComponentTransform().GetInstanceID()));
    EXPECT_EQ(box.GetShape()->getMaterial(), 0);
    EXPECT_EQ(box.GetMaterialIndex(), 0);
}

// What following a collider marks: its game object, its physic material and, for a mesh collider,
// its shared mesh. Each collider is a scene component (a root) of a game object made persistent, so
// that only the collider keeps the game object.
TEST_F(ColliderTest, UnloadingUnusedAssetsKeepsWhatEachColliderRefersTo)
{
    for (int classID : {ClassID_BoxCollider, ClassID_MeshCollider})
    {
        SCOPED_TRACE(Object::ClassIDToString(classID));
        // Element 0 is the one the collider may refer to and element 1 is a control that nothing
        // refers to. The meshes below are set up the same way.
        PhysicMaterial* materials[2];
        for (PhysicMaterial*& material : materials)
        {
            material = static_cast<PhysicMaterial*>(Object::Produce(ClassID_PhysicMaterial, 0, kMemBaseObject, kObjectCreateLocked));
            material->Reset();
            material->AwakeFromLoad(kDefaultAwakeFromLoad);
        }
        Mesh* meshes[2];
        for (Mesh*& mesh : meshes)
        {
            mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad, kMemBaseObject);
            // Four corners and two triangles, so the mesh collider has real geometry to build its
            // shape from.
            const Vector3f quad[] = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, 1}, {1, 0, -1}};
            const uint32_t triangles[] = {0, 1, 2, 0, 2, 3};
            mesh->SetVertices(quad, 4);
            mesh->SetSubMeshCount(1);
            mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles);
        }
        GameObject& gameObject = NewInactive("Collider", Vector3f(0, 0, 0));
        Collider* collider = nullptr;
        if (classID == ClassID_BoxCollider)
        {
            collider = &AddBox(gameObject, Vector3f(1, 1, 1));
        }
        else
        {
            MeshCollider& meshCollider = AddComponentOfClass<MeshCollider>(gameObject, ClassID_MeshCollider);
            meshCollider.SetSharedMesh(meshes[0]);
            collider = &meshCollider;
        }
        collider->SetMaterial(materials[0]);
        gameObject.Activate();
        gameObject.SetIsPersistent(true);
        const int gameObjectID = gameObject.GetInstanceID();
        // Ids are taken before the collection, because afterwards a pointer may refer to an object
        // that is gone, while an id can still be looked up.
        const int used[] = {materials[0]->GetInstanceID(), meshes[0]->GetInstanceID()};
        const int unused[] = {materials[1]->GetInstanceID(), meshes[1]->GetInstanceID()};

        GarbageCollectSharedAssets(false);
        EXPECT_NE(Object::IDToPointerNoThreadCheck(gameObjectID), nullptr);
        EXPECT_NE(Object::IDToPointerNoThreadCheck(used[0]), nullptr);
        // In the box row nothing refers to this mesh, so it should be collected; in the mesh
        // collider row it should survive.
        EXPECT_EQ(Object::IDToPointerNoThreadCheck(used[1]) != nullptr, classID == ClassID_MeshCollider);
        for (int id : unused)
            EXPECT_EQ(Object::IDToPointerNoThreadCheck(id), nullptr);
        // The reference may be used only if the object survived. Removing it here keeps the first
        // row's collider out of the second.
        if (Object::IDToPointerNoThreadCheck(gameObjectID) != nullptr)
        {
            gameObject.SetIsPersistent(false);
            DestroyObjectHighLevel(&gameObject);
        }
    }
}

TEST_F(ColliderTest, TriggerFlagsFollowTheSettingAndAStaticCapsuleMovesItsActor)
{
    // With this setting off, a trigger must also be hidden from ray casts, so two flags are
    // expected below and both must go when the trigger is switched off.
    m_Manager->SetRaycastsHitTriggers(false);
    GameObject& gameObject = NewInactive("Box", Vector3f(0, 0, 0));
    BoxCollider& box = AddBox(gameObject, Vector3f(1, 1, 1));
    gameObject.Activate();
    EXPECT_EQ(ShapeOf(box).getFlags(), 0u);
    box.SetIsTrigger(true);
    EXPECT_EQ(ShapeOf(box).getFlags(), uint32_t(PhysicsKit::kShapeTriggerEnable | PhysicsKit::kShapeDisableRaycasting));
    box.SetIsTrigger(false);
    EXPECT_EQ(ShapeOf(box).getFlags(), 0u) << "visible to ray casts again";

    GameObject& capsuleObject = NewInactive("Capsule", Vector3f(1, 2, 3));
    CapsuleCollider& capsule = AddComponentOfClass<CapsuleCollider>(capsuleObject, ClassID_CapsuleCollider);
    capsule.SetDirection(0);
    capsuleObject.Activate();
    // The capsule has no body, yet moving its transform must move the static actor at once; no
    // step runs before the pose is read.
    TransformOf(capsule).SetPosition(Vector3f(4, 5, 6));
    const PhysicsKit::Pose actor = ShapeOf(capsule).getActor().getGlobalPose();
    EXPECT_EQ(Vector3f(actor.position.x, actor.position.y, actor.position.z), Vector3f(4, 5, 6));
    // Lying along X: the kit capsule's Y axis turned onto X.
    const Vector3f axis = RotateVectorByQuat(Quaternionf(actor.orientation.x, actor.orientation.y, actor.orientation.z, actor.orientation.w),
                                             Vector3f(0, 1, 0));
    // A capsule is the same from both ends, so the axis may point along +X or -X.
    EXPECT_NEAR(std::fabs(axis.x), 1.0F, 1e-5F);
}
