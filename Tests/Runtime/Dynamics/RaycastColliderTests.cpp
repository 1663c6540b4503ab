// The raycast collider: the thin swept capsule under its centre, its length under scale, its
// absence from the mass frame and its loyalty to the body it was made on.

#include "Tests/Runtime/Dynamics/PhysicsTestFixture.h"

using Quarn::GameObject;

namespace
{
class RaycastColliderTest : public PhysicsFixture
{
protected:
    static RaycastCollider& AddLine(GameObject& gameObject, float length, bool trigger = false)
    {
        RaycastCollider& line = AddComponentOfClass<RaycastCollider>(gameObject, ClassID_RaycastCollider);
        line.SetLength(length);
        line.SetIsTrigger(trigger);
        return line;
    }
    static Vector3f Rotate(const PhysicsKit::Quat& q, const Vector3f& v)
    {
        return RotateVectorByQuat(Quaternionf(q.x, q.y, q.z, q.w), v);
    }
};
} // namespace

TEST_F(RaycastColliderTest, ALineIsAThinSweptCapsuleUnderItsCentrePointingDown)
{
    struct Case
    {
        bool trigger;
        float radius;
    };
    const Case cases[] = {{false, 0.00001F}, {true, 0.05F}};
    for (const Case& c : cases)
    {
        GameObject& gameObject = NewInactive("Line", Vector3f(0, 0, 0));
        AddLine(gameObject, 2.0F, c.trigger);
        gameObject.Activate();
        PhysicsKit::Shape* shape = gameObject.QueryComponent<RaycastCollider>()->GetShape();
        ASSERT_NE(shape, nullptr);
        const PhysicsKit::Pose pose = shape->getGlobalPose();
        EXPECT_NEAR(pose.position.y, -1.0F, 1e-6F);
        const Vector3f axis = Rotate(pose.orientation, Vector3f(0, 1, 0));
        EXPECT_NEAR(axis.y, -1.0F, 1e-6F) << "along -Y";
        EXPECT_EQ(shape->getType(), PhysicsKit::kShapeCapsule);
        EXPECT_FLOAT_EQ(shape->getHeight(), 2.0F);
        EXPECT_FLOAT_EQ(shape->getRadius(), c.radius);
        EXPECT_EQ(shape->getCapsuleFlags(), uint32_t(PhysicsKit::kCapsuleSweptShape));
    }
}

TEST_F(RaycastColliderTest, TheLengthScalesWithTheYScaleAndNeverVanishes)
{
    GameObject& parent = NewGameObject("Parent");
    parent.GetComponentTransform().SetLocalScale(Vector3f(1, -3, 1));
    GameObject& gameObject = NewInactive("Line", Vector3f(0, 0, 0), &parent.GetComponentTransform());
    RaycastCollider& line = AddLine(gameObject, 1.0F);
    gameObject.Activate();
    EXPECT_FLOAT_EQ(line.GetGlobalLength(), 3.0F);
    EXPECT_FLOAT_EQ(line.GetShape()->getHeight(), 3.0F);
    line.SetLength(0.0F);
    EXPECT_FLOAT_EQ(line.GetShape()->getHeight(), 0.00001F);
    // A scale change reaches the live shape.
    parent.GetComponentTransform().SetLocalScale(Vector3f(1, 2, 1));
    line.SetLength(1.0F);
    EXPECT_FLOAT_EQ(line.GetShape()->getHeight(), 2.0F);
}

TEST_F(RaycastColliderTest, LinesWeighNothingInTheMassFrameAndStayOnTheirBody)
{
    // A body with a box at +1 on x: the line at -5 does not pull the centre of mass.
    GameObject& gameObject = NewInactive("Body", Vector3f(0, 10, 0));
    Rigidbody& body = AddBody(gameObject);
    GameObject& boxChild = NewInactive("Box", Vector3f(1, 10, 0), &TransformOf(body));
    AddBox(boxChild, Vector3f(1, 1, 1));
    GameObject& lineChild = NewInactive("Line", Vector3f(-5, 10, 0), &TransformOf(body));
    AddLine(lineChild, 2.0F);
    gameObject.Activate();
    boxChild.Activate();
    lineChild.Activate();
    EXPECT_NEAR(body.GetActor()->getCMassLocalPose().position.x, 1.0F, 1e-5F);
    EXPECT_NEAR(body.GetMass(), 1.0F, 1e-6F);

    // Only lines: the shapeless body's frame.
    GameObject& lonely = NewInactive("Lonely", Vector3f(5, 10, 0));
    Rigidbody& lonelyBody = AddBody(lonely);
    RaycastCollider& lonelyLine = AddLine(lonely, 2.0F);
    lonely.Activate();
    const PhysicsKit::Vec3 inertia = lonelyBody.GetActor()->getMassSpaceInertiaTensor();
    EXPECT_NEAR(lonelyBody.GetActor()->getCMassLocalPose().position.y, 0.0F, 1e-6F);
    EXPECT_FLOAT_EQ(inertia.x, 1.0F);
    EXPECT_FLOAT_EQ(inertia.y, 1.0F);
    EXPECT_EQ(&lonelyLine.GetShape()->getActor(), lonelyBody.GetActor());

    // Moved under the other body, the line's shape stays where it was made.
    lineChild.GetComponentTransform().SetParent(&TransformOf(lonelyBody));
    PhysicsKit::Shape* moved = lineChild.QueryComponent<RaycastCollider>()->GetShape();
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(&moved->getActor(), body.GetActor());
}
