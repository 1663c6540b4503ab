// Joints: what reaches the kit's descriptors (angles, limits, flags, frames, actors), the repairs
// of bad settings, and the physical outcomes on Bullet stepped through the player loop.

#include "Tests/Runtime/Dynamics/PhysicsTestFixture.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Dynamics/D6Joints.h"
#include "Runtime/Dynamics/Joints.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Tests/Support/StoredBytes.h"

using Quarn::GameObject;

namespace
{
// Multiplying turns the components' degrees into the kit's radians; dividing by it turns measured
// radians back into degrees.
const float kRadiansPerDegree = 3.14159274F / 180.0F;

// Reads the settings back out of the live kit joint, so a test sees what the kit holds and not
// what the component stored. Without a kit joint the test is marked as failed and a default desc
// comes back, which keeps the caller from following a null pointer.
PhysicsKit::RevoluteJointDesc RevoluteOf(const Quarn::Joint& joint)
{
    PhysicsKit::RevoluteJointDesc desc;
    EXPECT_NE(joint.GetKitJoint(), nullptr);
    if (joint.GetKitJoint() != nullptr && joint.GetKitJoint()->isRevoluteJoint() != nullptr)
        joint.GetKitJoint()->isRevoluteJoint()->saveToDesc(desc);
    return desc;
}

// Like RevoluteOf, for the kinds built on the kit's D6 joint: the character, configurable and
// fixed joints are all read through it.
PhysicsKit::D6JointDesc D6Of(const Quarn::Joint& joint)
{
    PhysicsKit::D6JointDesc desc;
    EXPECT_NE(joint.GetKitJoint(), nullptr);
    if (joint.GetKitJoint() != nullptr && joint.GetKitJoint()->isD6Joint() != nullptr)
        joint.GetKitJoint()->isD6Joint()->saveToDesc(desc);
    return desc;
}

// Like RevoluteOf, for the spring joint, which the kit holds as a distance joint.
PhysicsKit::DistanceJointDesc DistanceOf(const Quarn::Joint& joint)
{
    PhysicsKit::DistanceJointDesc desc;
    EXPECT_NE(joint.GetKitJoint(), nullptr);
    if (joint.GetKitJoint() != nullptr && joint.GetKitJoint()->isDistanceJoint() != nullptr)
        joint.GetKitJoint()->isDistanceJoint()->saveToDesc(desc);
    return desc;
}

Vector3f V(const PhysicsKit::Vec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}

// Compares each component by itself, so the tolerance is per axis and not a distance. A tolerance
// of 0 demands equal values.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The arguments pair each limit with its bounce, unlike the stored order of min, max, minBounce,
// maxBounce. The hardness values stay as constructed.
JointLimits Limits(float min, float minBounce, float max, float maxBounce)
{
    JointLimits limits;
    limits.min = min;
    limits.minBounce = minBounce;
    limits.max = max;
    limits.maxBounce = maxBounce;
    return limits;
}

// Shared setup for the joint tests. A joint is made on an inactive game object, given its
// settings, and turned into a kit joint when the owner is activated; after that a test either
// reads the kit's desc back or steps the simulation and measures the body. Settings made after
// activation test the path that changes a live joint.
class JointTest : public PhysicsFixture
{
protected:
    // An inactive game object with a body (and a small box) and a joint of the class; the caller
    // sets it up and activates the game object.
    template<class T>
    static T& NewJoint(const Vector3f& position, int classID, GameObject** owner = nullptr, float mass = 1.0F, float size = 0.2F)
    {
        // While the object is inactive no kit joint exists, so the settings can be made in any
        // order and reach the kit together on activation.
        GameObject& gameObject = NewInactive("Jointed", position);
        AddBox(gameObject, Vector3f(size, size, size));
        AddBody(gameObject).SetMass(mass);
        // T may be a base of the class that the ID names: one test asks for Quarn::Joint with five
        // different IDs.
        T& joint = AddComponentOfClass<T>(gameObject, classID);
        if (owner != nullptr)
            *owner = &gameObject;
        return joint;
    }

    // A body of the mass at the origin on a configurable joint to the world point there, its
    // linear motions limited to the radius (z locked when only x and y are), turning free, without
    // gravity.
    static Quarn::ConfigurableJoint& NewLimitedBody(GameObject*& owner, float radius, float spring, bool zLimited = true)
    {
        Quarn::ConfigurableJoint& joint = NewJoint<Quarn::ConfigurableJoint>(Vector3f(0, 0, 0), ClassID_ConfigurableJoint, &owner);
        // With the anchor at the body's centre, the body's distance from the origin is the joint's
        // linear offset, whichever way the body turns.
        joint.SetAnchor(Vector3f(0, 0, 0));
        SoftJointLimit limit;
        limit.limit = radius;
        // A spring of 0 makes the limit hard; a positive one lets the body past it and pulls it
        // back.
        limit.spring = spring;
        joint.SetLinearLimit(limit);
        // Motions are given as linear x, y, z, then angular x, y, z, with 0 for locked, 1 for
        // limited and 2 for free.
        joint.SetMotions(1, 1, zLimited ? 1 : 0, 2, 2, 2);
        owner->QueryComponent<Rigidbody>()->SetUseGravity(false);
        return joint;
    }

    // The angular x motion's limits at -degrees and +degrees.
    static void LimitTwist(Quarn::ConfigurableJoint& joint, float degrees)
    {
        // The limits count where the angular x motion is 1; callers choose that themselves through
        // SetMotions. Pass a positive angle, or low and high change places.
        SoftJointLimit low, high;
        low.limit = -degrees;
        high.limit = degrees;
        joint.SetLowAngularXLimit(low);
        joint.SetHighAngularXLimit(high);
    }

    // Lives as long as the test, so it holds messages from the setup too; a test that counts from
    // a certain point clears it there.
    LogCapture m_Log;
};
} // namespace

// ---- Descriptors -------------------------------------------------------------------------------

TEST_F(JointTest, HingeSettingsReachTheKitInRadiansWithOrderedLimitsAndFlags)
{
    const struct
    {
        // The left half of each row goes into the hinge, the right half is what the kit must hold.
        // Flags add up as 1 for limits, 2 for the motor and 4 for the spring, so all three give 7.
        // The first row has min 120 above max -30: they reach the kit exchanged, each with its own
        // bounce. In the last two rows every limit beyond 360 degrees is clamped and brings one
        // message, even when limits are not in use.
        JointLimits limits;
        bool useLimits, useMotor, useSpring;
        float lowDegrees, lowBounce, highDegrees, highBounce;
        uint32_t flags;
        int messages;
    } cases[] = {
        {Limits(120, 0.25F, -30, 0.75F), true, false, false, -30, 0.75F, 120, 0.25F, 1u, 0},
        {Limits(-30, 0.5F, 45, 0.0F), false, true, false, -30, 0.5F, 45, 0.0F, 2u, 0},
        {Limits(-400, 0.0F, 10, 0.0F), true, true, true, -360, 0.0F, 10, 0.0F, 7u, 1},
        {Limits(-500, 0.0F, 500, 0.0F), false, false, true, -360, 0.0F, 360, 0.0F, 4u, 2},
    };
    for (const auto& c : cases)
    {
        // Messages are counted per case, so those of the previous hinge must go.
        m_Log.Clear();
        GameObject* owner = nullptr;
        Quarn::HingeJoint& hinge = NewJoint<Quarn::HingeJoint>(Vector3f(0, 5, 0), ClassID_HingeJoint, &owner);
        hinge.SetLimits(c.limits);
        hinge.SetUseLimits(c.useLimits);
        hinge.SetUseMotor(c.useMotor);
        hinge.SetUseSpring(c.useSpring);
        JointMotor motor;
        // The motor speed is in degrees per second: 360 becomes one full turn, 6.28318548 radians
        // per second, in the kit.
        motor.targetVelocity = 360.0F;
        motor.force = 10.0F;
        hinge.SetMotor(motor);
        // The fields are spring, damper and target angle; the 90 degrees arrive as 1.5707964
        // radians.
        hinge.SetSpring(JointSpring{3.0F, 0.5F, 90.0F});
        owner->Activate();

        const PhysicsKit::RevoluteJointDesc desc = RevoluteOf(hinge);
        EXPECT_FLOAT_EQ(desc.limit.low.value, c.lowDegrees * kRadiansPerDegree);
        EXPECT_EQ(desc.limit.low.restitution, c.lowBounce);
        EXPECT_FLOAT_EQ(desc.limit.high.value, c.highDegrees * kRadiansPerDegree);
        EXPECT_EQ(desc.limit.high.restitution, c.highBounce);
        EXPECT_EQ(desc.flags, c.flags);
        EXPECT_EQ(desc.motor.velTarget, 6.28318548F);
        EXPECT_EQ(desc.motor.maxForce, 10.0F);
        EXPECT_EQ(desc.spring.spring, 3.0F);
        EXPECT_FLOAT_EQ(desc.spring.targetValue, 1.57079637F);
        // Unbreakable reaches the kit as the largest float.
        EXPECT_EQ(desc.maxForce, 3.40282347e38F);
        EXPECT_EQ(desc.maxTorque, 3.40282347e38F);
        int messages = 0;
        // Every captured message must be the limit message, so an unrelated one fails the test as
        // well as a wrong count.
        for (const std::string& message : m_Log.Messages())
        {
            EXPECT_EQ(message, "Joint limits for hinge joint out of bounds. Limits need to be between -360 and 360 degrees.");
            ++messages;
        }
        EXPECT_EQ(messages, c.messages);
        // Clamping and ordering happen on the way to the kit: -400 arrives as -360, yet the
        // component still holds -400.
        EXPECT_EQ(hinge.GetLimits().min, c.limits.min) << "the stored limit keeps its value";
    }
}

TEST_F(JointTest, SpringJointOrdersItsDistancesAndFiniteBreakLimitsPassUnchanged)
{
    GameObject* owner = nullptr;
    Quarn::SpringJoint& spring = NewJoint<Quarn::SpringJoint>(Vector3f(0, 5, 0), ClassID_SpringJoint, &owner);
    // The defaults are checked before anything is set, since the spring and damper are left alone
    // and must reach the kit below as 2 and 0.2.
    EXPECT_EQ(spring.GetMinDistance(), 0.0F);
    EXPECT_EQ(spring.GetMaxDistance(), 0.5F);
    EXPECT_EQ(spring.GetSpring(), 2.0F);
    EXPECT_EQ(spring.GetDamper(), 0.2F);
    // The minimum of 3 lies above the maximum of 1 on purpose; the kit must get 1 and 3.
    spring.SetMinDistance(3.0F);
    spring.SetMaxDistance(1.0F);
    spring.SetBreakForce(250.0F);
    spring.SetBreakTorque(40.0F);
    owner->Activate();

    const PhysicsKit::DistanceJointDesc desc = DistanceOf(spring);
    EXPECT_EQ(desc.minDistance, 1.0F);
    EXPECT_EQ(desc.maxDistance, 3.0F);
    EXPECT_EQ(desc.flags, 7u);
    EXPECT_EQ(desc.spring.spring, 2.0F);
    EXPECT_EQ(desc.spring.damper, 0.2F);
    // Finite break limits are passed on as they are, whereas infinity becomes the largest float,
    // as the hinge test shows.
    EXPECT_EQ(desc.maxForce, 250.0F);
    EXPECT_EQ(desc.maxTorque, 40.0F);
    EXPECT_EQ(desc.jointFlags & PhysicsKit::kJointCollisionEnabled, 0u);

    // The collision flag reaches a live joint, keeping the rest.
    spring.SetEnableCollision(true);
    EXPECT_TRUE(spring.GetEnableCollision());
    // The first desc is a snapshot from before the change, so the joint has to be read again.
    const PhysicsKit::DistanceJointDesc colliding = DistanceOf(spring);
    EXPECT_EQ(colliding.jointFlags & PhysicsKit::kJointCollisionEnabled, uint32_t(PhysicsKit::kJointCollisionEnabled));
    EXPECT_EQ(colliding.maxDistance, 3.0F);
}

TEST_F(JointTest, CharacterJointDefaultsClampsAndTwistOrder)
{
    GameObject* owner = nullptr;
    Quarn::CharacterJoint& joint = NewJoint<Quarn::CharacterJoint>(Vector3f(0, 5, 0), ClassID_CharacterJoint, &owner);
    EXPECT_EQ(joint.GetLowTwistLimit().limit, -20.0F);
    EXPECT_EQ(joint.GetHighTwistLimit().limit, 70.0F);
    EXPECT_EQ(joint.GetSwing1Limit().limit, 40.0F);
    EXPECT_EQ(joint.GetSwing2Limit().limit, 0.0F);
    EXPECT_EQ(joint.GetSwingAxis(), Vector3f(0, 1, 0));

    // Both values lie outside their ranges: the twist below -180 degrees, the swing below 0.
    SoftJointLimit low;
    low.limit = -250.0F;
    SoftJointLimit swing;
    swing.limit = -5.0F;
    joint.SetLowTwistLimit(low);
    joint.SetSwing1Limit(swing);
    // The check repairs the component's own settings, which the getters then show: -250 becomes
    // -180 and -5 becomes 0. No kit joint is needed for this, as the object is still inactive.
    joint.CheckConsistency();
    EXPECT_EQ(joint.GetLowTwistLimit().limit, -180.0F);
    EXPECT_EQ(joint.GetSwing1Limit().limit, 0.0F);

    // Low 30 and high -30 reach the kit exchanged, each keeping its own bounciness and spring.
    low = SoftJointLimit{30.0F, 0.1F, 2.0F, 0.3F};
    // The fields are limit, bounciness, spring and damper, all different from those of the low
    // limit, so a limit exchanged without its companions would be noticed.
    SoftJointLimit high{-30.0F, 0.6F, 4.0F, 0.7F};
    joint.SetLowTwistLimit(low);
    joint.SetHighTwistLimit(high);
    owner->Activate();
    const PhysicsKit::D6JointDesc desc = D6Of(joint);
    EXPECT_FLOAT_EQ(desc.twistLimit.low.value, -30.0F * kRadiansPerDegree);
    // The kit's low side carries the values set through SetHighTwistLimit (0.6 and 4), and its
    // high side the damping 0.3 set through SetLowTwistLimit.
    EXPECT_EQ(desc.twistLimit.low.restitution, 0.6F);
    EXPECT_EQ(desc.twistLimit.low.spring, 4.0F);
    EXPECT_FLOAT_EQ(desc.twistLimit.high.value, 30.0F * kRadiansPerDegree);
    EXPECT_EQ(desc.twistLimit.high.damping, 0.3F);
    // The joint is a ball joint: its position is locked while twist and swing move within limits.
    EXPECT_EQ(desc.xMotion, PhysicsKit::kD6MotionLocked);
    EXPECT_EQ(desc.twistMotion, PhysicsKit::kD6MotionLimited);
    EXPECT_EQ(desc.swing1Motion, PhysicsKit::kD6MotionLimited);
    EXPECT_EQ(desc.flags, uint32_t(PhysicsKit::kD6SlerpDrive));
    EXPECT_EQ(desc.slerpDrive.driveType, 0u);
    EXPECT_EQ(desc.slerpDrive.spring, 50.0F);

    // A zero target rotation on a live joint is taken as none.
    joint.SetTargetRotation(Quaternionf(0, 0, 0, 0));
    // A quaternion of length 0 cannot be normalised, so the identity takes its place; the next
    // one, of length 2, is scaled to unit length and gives the same result.
    EXPECT_EQ(joint.GetTargetRotation(), Quaternionf(0, 0, 0, 1));
    joint.SetTargetRotation(Quaternionf(0, 0, 0, 2));
    EXPECT_EQ(joint.GetTargetRotation(), Quaternionf(0, 0, 0, 1));
}

TEST_F(JointTest, ConfigurableJointMotionsDriveModeAndSwappedBodies)
{
    // The slerp drive turns about every axis: the kit refuses it with a locked angular motion.
    const struct
    {
        int rotationDriveMode;
        uint32_t flags;
        // The first row pairs the slerp drive with angular motions that are limited or free. The
        // second uses the separate drives, flag 0, and may therefore lock one angular motion.
        int angular[3];
    } modes[] = {{1, 1u, {2, 1, 2}}, {0, 0u, {1, 2, 0}}};
    for (const auto& mode : modes)
    {
        GameObject* owner = nullptr;
        Quarn::ConfigurableJoint& joint = NewJoint<Quarn::ConfigurableJoint>(Vector3f(2, 5, 0), ClassID_ConfigurableJoint, &owner);
        // The three linear motions all differ, so a motion sent to the wrong axis shows in the
        // desc.
        joint.SetMotions(0, 1, 2, mode.angular[0], mode.angular[1], mode.angular[2]);
        joint.SetRotationDriveMode(mode.rotationDriveMode);
        joint.SetSwapBodies(true);
        // With the body at (2, 5, 0) this anchor is the world point (2.5, 5, 0); the two numbers
        // tell the body's slot from the world's.
        joint.SetAnchor(Vector3f(0.5F, 0, 0));
        owner->Activate();

        const PhysicsKit::D6JointDesc desc = D6Of(joint);
        EXPECT_EQ(desc.flags, mode.flags);
        EXPECT_EQ(desc.xMotion, 0);
        EXPECT_EQ(desc.yMotion, 1);
        EXPECT_EQ(desc.zMotion, 2);
        EXPECT_EQ(desc.twistMotion, mode.angular[0]);
        EXPECT_EQ(desc.swing1Motion, mode.angular[1]);
        EXPECT_EQ(desc.swing2Motion, mode.angular[2]);
        // Swapped without a connected body: the world in slot 0 with the world frame.
        Rigidbody* body = owner->QueryComponent<Rigidbody>();
        // A null actor stands for the world. Without the swap the own body would be in slot 0 and
        // the world in slot 1.
        EXPECT_EQ(desc.actor[0], nullptr);
        EXPECT_EQ(desc.actor[1], body->GetActor());
        ExpectNear(V(desc.localAnchor[1]), Vector3f(0.5F, 0, 0), 1e-5F, "own anchor in slot 1");
        ExpectNear(V(desc.localAnchor[0]), Vector3f(2.5F, 5, 0), 1e-5F, "world anchor in slot 0");

        // Made again over the live joint: frames read back stay in their slots.
        joint.Create();
        // If the swap were applied again to frames that are already swapped, 0.5 and 2.5 would
        // change slots here.
        const PhysicsKit::D6JointDesc again = D6Of(joint);
        ExpectNear(V(again.localAnchor[1]), Vector3f(0.5F, 0, 0), 1e-5F, "not exchanged a second time");
        ExpectNear(V(again.localAnchor[0]), Vector3f(2.5F, 5, 0), 1e-5F, "not exchanged a second time");
        // A live anchor change lands in the own body's slot.
        joint.SetAnchor(Vector3f(0, 0.25F, 0));
        // The new anchor lies along y instead of x, so the old value cannot pass for it.
        ExpectNear(V(D6Of(joint).localAnchor[1]), Vector3f(0, 0.25F, 0), 1e-5F, "own slot after SetAnchor");
    }
}

TEST_F(JointTest, EveryKindStartsWithTheSharedDefaultsAndResetRestoresOnlyTheFrame)
{
    const struct
    {
        const char* kind;
        int classID;
    } kinds[] = {{"hinge", ClassID_HingeJoint},
                 {"fixed", ClassID_FixedJoint},
                 {"spring", ClassID_SpringJoint},
                 {"character", ClassID_CharacterJoint},
                 {"configurable", ClassID_ConfigurableJoint}};
    // One body serves all five kinds as the connected body.
    Rigidbody& other = NewBody(Vector3f(3, 0, 0));
    for (const auto& k : kinds)
    {
        // Local bounds of centre y 0.2 and extent y 0.5 (a mesh): their top is at y = 0.7.
        GameObject* owner = nullptr;
        // The joint is handled through the base class, so the same checks run on every kind.
        Quarn::Joint& joint = NewJoint<Quarn::Joint>(Vector3f(0, 5, 0), k.classID, &owner);
        Mesh& mesh = *static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kObjectCreateLocked));
        mesh.Reset();
        // The top is centre y 0.2 plus extent y 0.5. The centre's x and z are not zero, yet the
        // anchor expected below is (0, 0.7, 0): just the height comes from the bounds.
        mesh.SetBounds(AABB(Vector3f(0.3F, 0.2F, 0.1F), Vector3f(0.4F, 0.5F, 0.6F)));
        AddComponentOfClass<MeshFilter>(*owner, ClassID_MeshFilter).SetSharedMesh(PPtr<Mesh>(&mesh));
        // The mesh arrives after the joint was added, so the joint is reset again to place its
        // anchor by the mesh's bounds.
        joint.Reset();
        const float inf = std::numeric_limits<float>::infinity();
        // Each condition is worked out when the table is built, right after Reset, and has a text,
        // so a failure names both the kind and the setting.
        const struct
        {
            const char* what;
            bool holds;
        } fresh[] = {
            {"anchor at the top of the bounds", joint.GetAnchor() == Vector3f(0, 0.7F, 0)},
            {"connected anchor zero", joint.GetConnectedAnchor() == Vector3f(0, 0, 0)},
            {"axis x", joint.GetAxis() == Vector3f(1, 0, 0)},
            {"connected anchor configured", joint.GetAutoConfigureConnectedAnchor()},
            {"unbreakable by force", joint.GetBreakForce() == inf},
            {"unbreakable by torque", joint.GetBreakTorque() == inf},
            {"no collision between the two", !joint.GetEnableCollision()},
            {"joined to the world", joint.GetConnectedBody().GetInstanceID() == 0},
        };
        for (const auto& f : fresh)
            EXPECT_TRUE(f.holds) << k.kind << ": " << f.what;

        // Every shared setting is moved off its default first; otherwise a Reset that did nothing
        // would pass.
        joint.SetAxis(Vector3f(0, 0, 1));
        joint.SetAnchor(Vector3f(1, 2, 3));
        joint.SetConnectedAnchor(Vector3f(4, 5, 6));
        joint.SetAutoConfigureConnectedAnchor(false);
        joint.SetBreakForce(10.0F);
        joint.SetBreakTorque(20.0F);
        joint.SetEnableCollision(true);
        joint.SetConnectedBody(&other);
        joint.Reset();
        // The second Reset divides the settings: anchor, connected anchor, axis and automatic
        // configuration go back, while break limits, collision flag and connected body keep the
        // values just set.
        const struct
        {
            const char* what;
            bool holds;
        } reset[] = {
            {"anchor back at the top of the bounds", joint.GetAnchor() == Vector3f(0, 0.7F, 0)},
            {"connected anchor back to zero", joint.GetConnectedAnchor() == Vector3f(0, 0, 0)},
            {"axis back to x", joint.GetAxis() == Vector3f(1, 0, 0)},
            {"connected anchor configured again", joint.GetAutoConfigureConnectedAnchor()},
            {"break force kept", joint.GetBreakForce() == 10.0F},
            {"break torque kept", joint.GetBreakTorque() == 20.0F},
            {"collision kept", joint.GetEnableCollision()},
            {"connected body kept", joint.GetConnectedBody().GetInstanceID() == other.GetInstanceID()},
        };
        for (const auto& r : reset)
            EXPECT_TRUE(r.holds) << k.kind << ": " << r.what;
        // The connected body survived the Reset, so each kind also builds its kit joint against
        // another body and not just against the world.
        owner->Activate();
    }

    // A hinge has no Reset of its own: limits, spring and motor stay as constructed, all zero.
    GameObject* owner = nullptr;
    Quarn::HingeJoint& hinge = NewJoint<Quarn::HingeJoint>(Vector3f(0, 8, 0), ClassID_HingeJoint, &owner);
    const JointLimits& limits = hinge.GetLimits();
    // The hardness fields are included, although no other test here looks at them.
    const float zeros[] = {limits.min,           limits.minBounce,         limits.minHardness, limits.max,
                           limits.maxBounce,     limits.maxHardness,       hinge.GetSpring().spring,
                           hinge.GetSpring().damper, hinge.GetSpring().targetPosition, hinge.GetMotor().targetVelocity,
                           hinge.GetMotor().force};
    for (size_t i = 0; i < std::size(zeros); ++i)
        EXPECT_EQ(zeros[i], 0.0F) << "hinge value " << i;
    EXPECT_EQ(hinge.GetMotor().freeSpin, 0);
    owner->Activate();
    EXPECT_EQ(RevoluteOf(hinge).flags, 0u) << "no limits, motor or spring in use";
}

TEST_F(JointTest, ConfigurableJointResetGivesEverySettingItsDefault)
{
    GameObject* owner = nullptr;
    Quarn::ConfigurableJoint& joint = NewJoint<Quarn::ConfigurableJoint>(Vector3f(0, 5, 0), ClassID_ConfigurableJoint, &owner);
    // Every setting away from its default first, so that Reset has to put each one back.
    const SoftJointLimit dirty{25.0F, 0.5F, 3.0F, 0.25F};
    // None of the six motions is 2, the free setting expected after Reset.
    joint.SetMotions(0, 1, 0, 1, 0, 1);
    joint.SetLinearLimit(dirty);
    joint.SetLowAngularXLimit(dirty);
    joint.SetHighAngularXLimit(dirty);
    joint.SetAngularYLimit(dirty);
    joint.SetAngularZLimit(dirty);
    joint.SetProjectionMode(1);
    joint.SetProjectionDistance(3.0F);
    joint.SetProjectionAngle(30.0F);
    joint.SetRotationDriveMode(1);
    joint.SetSwapBodies(true);
    joint.SetConfiguredInWorldSpace(true);
    joint.SetSecondaryAxis(Vector3f(0, 0, 1));
    joint.Reset();
    // Activation comes after Reset, so the defaults are read from the kit's desc, which covers
    // both the reset and the hand-over.
    owner->Activate();

    const PhysicsKit::D6JointDesc desc = D6Of(joint);
    const struct
    {
        const char* name;
        int motion;
    } motions[] = {{"x", desc.xMotion},          {"y", desc.yMotion},          {"z", desc.zMotion},
                   {"angular x", desc.twistMotion}, {"angular y", desc.swing1Motion}, {"angular z", desc.swing2Motion}};
    for (const auto& m : motions)
        EXPECT_EQ(m.motion, PhysicsKit::kD6MotionFree) << m.name;
    const struct
    {
        const char* name;
        PhysicsKit::JointLimitSoftDesc limit;
    } limits[] = {{"linear", desc.linearLimit},         {"low angular x", desc.twistLimit.low},
                  {"high angular x", desc.twistLimit.high}, {"angular y", desc.swing1Limit},
                  {"angular z", desc.swing2Limit}};
    for (const auto& l : limits)
    {
        EXPECT_EQ(l.limit.value, 0.0F) << l.name;
        EXPECT_EQ(l.limit.restitution, 0.0F) << l.name;
        EXPECT_EQ(l.limit.spring, 0.0F) << l.name;
        EXPECT_EQ(l.limit.damping, 0.0F) << l.name;
    }
    const struct
    {
        const char* name;
        PhysicsKit::JointDriveDesc drive;
    } drives[] = {{"x", desc.xDrive},        {"y", desc.yDrive},         {"z", desc.zDrive},
                  {"angular yz", desc.swingDrive}, {"angular x", desc.twistDrive}, {"slerp", desc.slerpDrive}};
    // A drive that does nothing has type, spring and damping 0, but its force limit is the largest
    // float and not 0.
    for (const auto& d : drives)
    {
        EXPECT_EQ(d.drive.driveType, 0u) << d.name;
        EXPECT_EQ(d.drive.spring, 0.0F) << d.name;
        EXPECT_EQ(d.drive.damping, 0.0F) << d.name;
        EXPECT_EQ(d.drive.forceLimit, 3.40282347e38F) << d.name;
    }
    EXPECT_EQ(desc.projectionMode, 0);
    EXPECT_EQ(desc.projectionDistance, 0.1F);
    // The angle is set in degrees and reaches the kit as about 0.087 radians; the projection
    // distance is passed on unchanged.
    EXPECT_FLOAT_EQ(desc.projectionAngle, 5.0F * kRadiansPerDegree);
    // Rotation drive mode 0: the swing and twist drives, not the slerp one.
    EXPECT_EQ(desc.flags, 0u);
    // Not swapped, frames from the own transform: axis (1, 0, 0), secondary axis (0, 1, 0).
    EXPECT_EQ(desc.actor[0], owner->QueryComponent<Rigidbody>()->GetActor());
    ExpectNear(V(desc.localAxis[0]), Vector3f(1, 0, 0), 1e-5F, "axis");
    ExpectNear(V(desc.localNormal[0]), Vector3f(0, 1, 0), 1e-5F, "secondary axis");
    // Zero tolerance: the targets must be exactly zero, not merely small.
    ExpectNear(V(desc.drivePosition), Vector3f(0, 0, 0), 0.0F, "target position");
    ExpectNear(V(desc.driveLinearVelocity), Vector3f(0, 0, 0), 0.0F, "target velocity");
    ExpectNear(V(desc.driveAngularVelocity), Vector3f(0, 0, 0), 0.0F, "target angular velocity");
    EXPECT_EQ(desc.driveOrientation.w, 1.0F);
    EXPECT_EQ(desc.driveOrientation.x, 0.0F);
}

TEST_F(JointTest, ConfiguredInWorldSpaceTheAxesIgnoreTheTransformsTurn)
{
    for (bool world : {true, false})
    {
        GameObject* owner = nullptr;
        Quarn::ConfigurableJoint& joint = NewJoint<Quarn::ConfigurableJoint>(Vector3f(0, 5, 0), ClassID_ConfigurableJoint, &owner);
        joint.SetConfiguredInWorldSpace(world);
        // The turn is made before activation, since the joint's frames are worked out from the
        // transform when the kit joint is made.
        owner->GetComponentTransform().SetLocalEulerAngles(Vector3f(0, 0, 90));
        owner->Activate();
        // The world axis in the body's own frame: x stays x in the world, or turns with the body.
        const Vector3f axis = V(D6Of(joint).localAxis[1]);
        // Slot 1 is the world's side here, as nothing is connected or swapped. The default x axis
        // stays (1, 0, 0) there in world space; otherwise it is carried along by the quarter turn
        // about z and becomes (0, 1, 0).
        ExpectNear(axis, world ? Vector3f(1, 0, 0) : Vector3f(0, 1, 0), 1e-5F, world ? "world space" : "turned");
    }
}

TEST_F(JointTest, StoredFormsKeepTheirFieldOrderAndEndWithTheCollisionFlag)
{
    // The hinge limits are stored min, max, minBounce, maxBounce; the spring joint spring, damper,
    // minimum, maximum; every joint ends with the break limits and the collision byte, unaligned.
    GameObject& gameObject = NewInactive("Stored", Vector3f(0, 0, 0));
    Quarn::HingeJoint& hinge = AddComponentOfClass<Quarn::HingeJoint>(gameObject, ClassID_HingeJoint);
    // Four different values, so that the stored order can be told from the order in memory.
    hinge.SetLimits(Limits(-10, 0.25F, 20, 0.5F));
    hinge.SetBreakForce(100.0F);
    hinge.SetBreakTorque(200.0F);
    // Apart from the break limits this joint keeps its defaults, which are the four numbers 2,
    // 0.2, 0 and 0.5 expected in its tail.
    Quarn::SpringJoint& spring = AddComponentOfClass<Quarn::SpringJoint>(gameObject, ClassID_SpringJoint);
    spring.SetBreakForce(100.0F);
    spring.SetBreakTorque(200.0F);
    const struct
    {
        Object* joint;
        float tail[4];
    } cases[] = {{&hinge, {-10, 20, 0.25F, 0.5F}}, {&spring, {2.0F, 0.2F, 0.0F, 0.5F}}};
    for (const auto& c : cases)
    {
        const dynamic_array<uint8_t> bytes = WrittenBytes(*c.joint);
        // The tail is six floats and one byte, 25 bytes; anything shorter would make the offset
        // below wrap around.
        ASSERT_GT(bytes.size(), 25u);
        EXPECT_EQ(bytes.back(), 0) << "m_EnableCollision, last";
        float stored[6];
        // Copied out with memcpy because the floats need not lie at an address fit for reading
        // them directly.
        std::memcpy(stored, bytes.data() + bytes.size() - 25, sizeof(stored));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(stored[i], c.tail[i]) << c.joint->GetClassName() << " field " << i;
        // After the four values of the kind come the break force and the break torque, just before
        // the collision byte.
        EXPECT_EQ(stored[4], 100.0F);
        EXPECT_EQ(stored[5], 200.0F);
    }
    // Read back into memory order.
    Quarn::HingeJoint& copy = AddComponentOfClass<Quarn::HingeJoint>(gameObject, ClassID_HingeJoint);
    // The same four values must land in the right fields: 0.25 is third in the stored form but
    // belongs to the min side.
    ReadObjectFromVector(&copy, WrittenBytes(hinge));
    EXPECT_EQ(copy.GetLimits().min, -10.0F);
    EXPECT_EQ(copy.GetLimits().minBounce, 0.25F);
    EXPECT_EQ(copy.GetLimits().max, 20.0F);
    EXPECT_EQ(copy.GetLimits().maxBounce, 0.5F);
    EXPECT_EQ(copy.GetBreakTorque(), 200.0F);
}

TEST_F(JointTest, AConfigurableJointIsStoredInItsOwnFieldOrder)
{
    GameObject& gameObject = NewInactive("Stored", Vector3f(0, 0, 0));
    Quarn::ConfigurableJoint& joint = AddComponentOfClass<Quarn::ConfigurableJoint>(gameObject, ClassID_ConfigurableJoint);
    joint.SetSecondaryAxis(Vector3f(0, 0, 1));
    joint.SetMotions(0, 1, 2, 1, 0, 2);
    // The numbers 1 to 20 are all different, so a limit or a field written out of turn changes the
    // tail.
    const SoftJointLimit limits[5] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}, {17, 18, 19, 20}};
    joint.SetLinearLimit(limits[0]);
    joint.SetLowAngularXLimit(limits[1]);
    joint.SetHighAngularXLimit(limits[2]);
    joint.SetAngularYLimit(limits[3]);
    joint.SetAngularZLimit(limits[4]);
    joint.SetRotationDriveMode(1);
    joint.SetProjectionMode(1);
    joint.SetProjectionDistance(0.5F);
    joint.SetProjectionAngle(30.0F);
    joint.SetConfiguredInWorldSpace(true);
    joint.SetSwapBodies(false);
    joint.SetBreakForce(100.0F);
    joint.SetBreakTorque(200.0F);

    // From the secondary axis to the end; the drives and targets as a new joint has them.
    StoredBytes expected;
    // Appends one untouched drive: type, spring, damper and force limit. Six of them occur, three
    // before the target rotation and three after the rotation drive mode.
    auto drive = [&expected]() { expected.Int32(0).Float(0).Float(0).Float(FLT_MAX); };
    expected.Float(0).Float(0).Float(1);
    for (int motion : {0, 1, 2, 1, 0, 2})
        expected.Int32(motion);
    for (const SoftJointLimit& l : limits)
        expected.Float(l.limit).Float(l.bounciness).Float(l.spring).Float(l.damper);
    expected.Float(0).Float(0).Float(0); // target position
    expected.Float(0).Float(0).Float(0); // target velocity
    drive(), drive(), drive();           // x, y, z
    expected.Float(0).Float(0).Float(0).Float(1); // target rotation
    expected.Float(0).Float(0).Float(0);          // target angular velocity
    expected.Int32(1);                            // rotation drive mode
    drive(), drive(), drive();                    // angular x, angular yz, slerp
    // Projection mode, distance and angle, then the two flags for world space and swapped bodies.
    // These two are padded before the floats that follow; the collision byte at the very end has
    // no padding after it.
    expected.Int32(1).Float(0.5F).Float(30.0F).Byte(1).Byte(0).Align();
    expected.Float(100.0F).Float(200.0F).Byte(0);

    const dynamic_array<uint8_t> bytes = WrittenBytes(joint);
    const size_t size = expected.Bytes().size();
    // There must be more than the tail, because the fields shared by all joints are written before
    // the secondary axis. It also keeps the subtraction in the loop from wrapping around.
    ASSERT_GT(bytes.size(), size);
    // The assertion stops at the first wrong byte, whose offset leads to the field; carrying on
    // would report every byte shifted after it.
    for (size_t i = 0; i < size; ++i)
        ASSERT_EQ(bytes[bytes.size() - size + i], expected.Bytes()[i]) << "byte " << i << " of the tail";
}

TEST_F(JointTest, ACharacterJointStoresItsSwingAxisThenItsFourLimits)
{
    GameObject& gameObject = NewInactive("Stored", Vector3f(0, 0, 0));
    Quarn::CharacterJoint& joint = AddComponentOfClass<Quarn::CharacterJoint>(gameObject, ClassID_CharacterJoint);
    joint.SetSwingAxis(Vector3f(0, 0, 1));
    // Low twist, high twist, swing 1 and swing 2, in the order in which they are stored. All lie
    // within their ranges.
    const SoftJointLimit limits[4] = {{-20, 0.1F, 1, 2}, {70, 0.2F, 3, 4}, {40, 0.3F, 5, 6}, {30, 0.4F, 7, 8}};
    joint.SetLowTwistLimit(limits[0]);
    joint.SetHighTwistLimit(limits[1]);
    joint.SetSwing1Limit(limits[2]);
    joint.SetSwing2Limit(limits[3]);
    joint.SetBreakForce(100.0F);
    joint.SetBreakTorque(200.0F);

    StoredBytes expected;
    // The swing axis opens the tail. With 16 floats for the limits, two break limits and the
    // collision byte it comes to 85 bytes.
    expected.Float(0).Float(0).Float(1);
    for (const SoftJointLimit& l : limits)
        expected.Float(l.limit).Float(l.bounciness).Float(l.spring).Float(l.damper);
    expected.Float(100.0F).Float(200.0F).Byte(0);
    const dynamic_array<uint8_t> bytes = WrittenBytes(joint);
    const size_t size = expected.Bytes().size();
    ASSERT_GT(bytes.size(), size);
    for (size_t i = 0; i < size; ++i)
        ASSERT_EQ(bytes[bytes.size() - size + i], expected.Bytes()[i]) << "byte " << i << " of the tail";
}

// ---- Frames ------------------------------------------------------------------------------------

TEST_F(JointTest, FramesFromAxisAnchorAndConnectedBody)
{
    // A zero axis counts as x; an anchor at the origin still gives a unit normal across it.
    GameObject* owner = nullptr;
    Quarn::HingeJoint& hinge = NewJoint<Quarn::HingeJoint>(Vector3f(1, 2, 3), ClassID_HingeJoint, &owner);
    // A zero vector has no direction to normalise, so the joint has to fall back on x.
    hinge.SetAxis(Vector3f(0, 0, 0));
    hinge.SetAnchor(Vector3f(0, 0, 0));
    owner->Activate();
    PhysicsKit::RevoluteJointDesc desc = RevoluteOf(hinge);
    ExpectNear(V(desc.localAxis[0]), Vector3f(1, 0, 0), 1e-6F, "zero axis");
    ExpectNear(V(desc.localAxis[1]), Vector3f(1, 0, 0), 1e-6F, "zero axis, world side");
    const Vector3f normal = V(desc.localNormal[0]);
    // The hinge settings do not fix which way the normal points around the axis, so its length and
    // its right angle to the axis are what is checked.
    EXPECT_NEAR(Magnitude(normal), 1.0F, 1e-5F);
    EXPECT_NEAR(Dot(normal, Vector3f(1, 0, 0)), 0.0F, 1e-5F);
    // Auto-configured without a connected body: the anchor's world position.
    ExpectNear(hinge.GetConnectedAnchor(), Vector3f(1, 2, 3), 1e-5F, "world connected anchor");

    // With a connected body: the same point in that body's space.
    Rigidbody& other = NewBody(Vector3f(4, 2, 3));
    // The turn makes the result depend on the body's rotation as well as its position; a plain
    // difference of positions would fail.
    TransformOf(other).SetLocalEulerAngles(Vector3f(0, 90, 0));
    GameObject* second = nullptr;
    Quarn::HingeJoint& connected = NewJoint<Quarn::HingeJoint>(Vector3f(1, 2, 3), ClassID_HingeJoint, &second);
    connected.SetAnchor(Vector3f(0.5F, 0, 0));
    connected.SetConnectedBody(&other);
    second->Activate();
    // The anchor is at 1 + 0.5 along x, 2.5 short of the other body. Seen from that body, turned
    // 90 degrees about y, this is (0, 0, -2.5).
    const Vector3f expected = TransformOf(other).InverseTransformPoint(Vector3f(1.5F, 2, 3));
    ExpectNear(connected.GetConnectedAnchor(), expected, 1e-5F, "connected-space anchor");
    desc = RevoluteOf(connected);
    EXPECT_EQ(desc.actor[1], other.GetActor());
    ExpectNear(V(desc.localAnchor[1]), expected, 1e-5F, "slot 1 anchor in the body's frame");
}

TEST_F(JointTest, ALoadedFixedJointUsesTheDefaultAnchorAxisAndAutoConfiguration)
{
    GameObject& gameObject = NewInactive("Loaded", Vector3f(3, 4, 5));
    AddBody(gameObject);
    // As loading makes it: the constructor's values, no Reset.
    Quarn::FixedJoint* joint =
        static_cast<Quarn::FixedJoint*>(Object::Produce(ClassID_FixedJoint, 0, kMemBaseObject, kObjectCreateLocked));
    // The component is attached directly, so the joint keeps its constructor's values; the anchor
    // is the zero vector and not the top of any bounds.
    gameObject.AddComponentInternal(joint);
    gameObject.Activate();

    const PhysicsKit::D6JointDesc desc = D6Of(*joint);
    ExpectNear(V(desc.localAnchor[0]), Vector3f(0, 0, 0), 1e-6F, "anchor");
    ExpectNear(V(desc.localAxis[0]), Vector3f(1, 0, 0), 1e-6F, "axis");
    ExpectNear(V(desc.localAnchor[1]), Vector3f(3, 4, 5), 1e-5F, "connected anchor where the own anchor is");
    // A fixed joint is a D6 joint with all six motions locked.
    for (int motion : {desc.xMotion, desc.yMotion, desc.zMotion, desc.twistMotion, desc.swing1Motion, desc.swing2Motion})
        EXPECT_EQ(motion, PhysicsKit::kD6MotionLocked);
}

// ---- Repairs -----------------------------------------------------------------------------------

TEST_F(JointTest, AJointWithoutABodyMakesNoKitJointAndSaysWhy)
{
    GameObject& gameObject = NewInactive("NoBody", Vector3f(0, 0, 0));
    Quarn::HingeJoint& hinge = AddComponentOfClass<Quarn::HingeJoint>(gameObject, ClassID_HingeJoint);
    // Drops whatever the setup logged, so that the single message expected comes from the
    // activation.
    m_Log.Clear();
    gameObject.Activate();
    EXPECT_EQ(hinge.GetKitJoint(), nullptr);
    // The scene itself is asked too, so a joint made but not kept by the component would be
    // noticed.
    EXPECT_EQ(GetDynamicsScene()->getNbJoints(), 0u);
    ASSERT_EQ(m_Log.Messages().size(), 1u);
    EXPECT_EQ(m_Log.Messages()[0], "HingeJoint requires a Rigidbody on its game object to function.");
}

TEST_F(JointTest, ConnectedReferencesThatAreNoUsableBodyJoinTheWorld)
{
    // Another class behind the reference; the own body (cleared by the check); an inactive body.
    GameObject* owner = nullptr;
    Quarn::HingeJoint& hinge = NewJoint<Quarn::HingeJoint>(Vector3f(0, 3, 0), ClassID_HingeJoint, &owner);
    // The reference leads to an existing object, but to a collider. It must be treated as no body
    // at all instead of being used as a Rigidbody.
    hinge.SetConnectedBody(PPtr<Rigidbody>(owner->QueryComponent<BoxCollider>()->GetInstanceID()));
    owner->Activate();
    EXPECT_EQ(RevoluteOf(hinge).actor[1], nullptr);

    // The joint is live by now, so this change and the next one go through the running kit joint
    // and not through activation.
    hinge.SetConnectedBody(owner->QueryComponent<Rigidbody>());
    hinge.CheckConsistency();
    EXPECT_EQ(hinge.GetConnectedBody().GetInstanceID(), 0);

    GameObject& sleeping = NewInactive("Inactive", Vector3f(0, 0, 0));
    Rigidbody& inactiveBody = AddBody(sleeping);
    // The reference is a real Rigidbody this time, but its game object was never activated, so the
    // joint must go to the world.
    hinge.SetConnectedBody(&inactiveBody);
    const PhysicsKit::RevoluteJointDesc desc = RevoluteOf(hinge);
    EXPECT_EQ(desc.actor[1], nullptr);
    ExpectNear(V(desc.localAnchor[1]), Vector3f(0, 3, 0), 1e-5F, "world frame for the world actor");
}

// ---- On Bullet ---------------------------------------------------------------------------------

TEST_F(JointTest, AHingedArmComesToRestAtItsLimit)
{
    // An arm 1 m out along x, hinged at the origin about z, released level.
    GameObject* owner = nullptr;
    Quarn::HingeJoint& hinge = NewJoint<Quarn::HingeJoint>(Vector3f(1, 0, 0), ClassID_HingeJoint, &owner);
    // One unit back from the body at x = 1 puts the hinge at the world origin, so the body's
    // position is also the arm's direction.
    hinge.SetAnchor(Vector3f(-1, 0, 0));
    hinge.SetAxis(Vector3f(0, 0, 1));
    // Gravity turns the level arm downwards, towards negative angles about z, so it is the lower
    // limit that stops it.
    hinge.SetLimits(Limits(-30, 0, 30, 0));
    hinge.SetUseLimits(true);
    owner->Activate();
    RunSteps(250);

    const Vector3f position = owner->GetComponentTransform().GetPosition();
    // At the limit the body is near (0.866, -0.5), which atan2 turns into -30 degrees.
    const float degrees = std::atan2(position.y, position.x) / kRadiansPerDegree;
    EXPECT_NEAR(degrees, -30.0F, 1.0F);
    EXPECT_NEAR(Magnitude(position), 1.0F, 0.01F) << "still on its hinge";
}

TEST_F(JointTest, AHingeMotorReachesItsTargetSpeed)
{
    GameObject* owner = nullptr;
    Quarn::HingeJoint& hinge = NewJoint<Quarn::HingeJoint>(Vector3f(0, 2, 0), ClassID_HingeJoint, &owner);
    hinge.SetAnchor(Vector3f(0, 0, 0));
    // The axis is vertical and runs through the body's centre, so gravity has no turning effect on
    // the motor's work.
    hinge.SetAxis(Vector3f(0, 1, 0));
    JointMotor motor;
    motor.targetVelocity = 90.0F;
    motor.force = 50.0F;
    hinge.SetMotor(motor);
    hinge.SetUseMotor(true);
    owner->Activate();
    RunSteps(100);

    // The hinge reports degrees per second, and 1.8 is 2% of 90.
    EXPECT_NEAR(hinge.GetVelocity(), 90.0F, 1.8F);
    // The body's own speed is in radians per second, about 1.5708, again within 2%. The sign is
    // dropped, so the check does not depend on which side's turning the hinge counts as positive.
    EXPECT_NEAR(std::fabs(owner->QueryComponent<Rigidbody>()->GetAngularVelocity().y), 90.0F * kRadiansPerDegree, 0.02F * 1.5708F);
}

TEST_F(JointTest, AHingeSpringTurnsTheBodyToItsTargetAngle)
{
    GameObject* owner = nullptr;
    Quarn::HingeJoint& hinge = NewJoint<Quarn::HingeJoint>(Vector3f(0, 2, 0), ClassID_HingeJoint, &owner, 1.0F, 0.5F);
    hinge.SetAnchor(Vector3f(0, 0, 0));
    hinge.SetAxis(Vector3f(0, 1, 0));
    // Spring 2, damper 0.4 and target 45 degrees; the damper lets the swing die down so that the
    // angle can be read at rest.
    hinge.SetSpring(JointSpring{2.0F, 0.4F, 45.0F});
    hinge.SetUseSpring(true);
    owner->Activate();
    RunSteps(300);

    EXPECT_NEAR(hinge.GetAngle(), 45.0F, 1.0F);
    // The Euler angles come in radians and are converted for the comparison.
    const Vector3f euler = QuaternionToEuler(owner->GetComponentTransform().GetRotation()) / kRadiansPerDegree;
    EXPECT_NEAR(euler.y, 45.0F, 1.0F) << "the body turned, not only the reading";
}

TEST_F(JointTest, ConfigurableMotionsLockLimitOrFreeTheBodyOnBullet)
{
    // A body 1 m below a world point, linear motion locked: a ball joint swings on its sphere; a
    // twist limited to 10 degrees stops a spin about the axis there.
    for (bool limitedTwist : {false, true})
    {
        GameObject* owner = nullptr;
        Quarn::ConfigurableJoint& joint = NewJoint<Quarn::ConfigurableJoint>(Vector3f(0, 0, 0), ClassID_ConfigurableJoint, &owner, 1.0F, 0.5F);
        joint.SetAnchor(Vector3f(0, 1, 0));
        joint.SetAxis(Vector3f(0, 1, 0));
        // The default secondary axis is y, which would coincide with the axis chosen here and
        // leave the frame undefined, so x takes its place.
        joint.SetSecondaryAxis(Vector3f(1, 0, 0));
        LimitTwist(joint, 10.0F);
        // The free case leaves all three angular motions at 2, so the limits just set play no
        // part. The other case limits the twist and locks both swings.
        joint.SetMotions(0, 0, 0, limitedTwist ? 1 : 2, limitedTwist ? 0 : 2, limitedTwist ? 0 : 2);
        owner->Activate();
        Rigidbody& body = *owner->QueryComponent<Rigidbody>();
        // The push fits the case: a spin about the twist axis to run into the limit, or a sideways
        // speed to start the swing.
        if (limitedTwist)
            body.SetAngularVelocity(Vector3f(0, 5, 0));
        else
            body.SetVelocity(Vector3f(2, 0, 0));
        // A quarter swing, or a second of spin.
        RunSteps(limitedTwist ? 50 : 25);

        Transform& transform = owner->GetComponentTransform();
        const Vector3f pivot(0, 1, 0);
        EXPECT_NEAR(Magnitude(transform.GetPosition() - pivot), 1.0F, 0.01F) << "on the sphere";
        const Vector3f euler = QuaternionToEuler(transform.GetRotation()) / kRadiansPerDegree;
        // At 5 radians per second a free body would turn about 286 degrees in the second; the
        // limit of 10, with one degree to spare, must hold it. The swinging body just has to have
        // left its place under the pivot.
        if (limitedTwist)
            EXPECT_LT(std::fabs(euler.y), 11.0F) << "held by the twist limit";
        else
            EXPECT_GT(std::fabs(transform.GetPosition().x), 0.2F) << "swung free";
    }
}

TEST_F(JointTest, AHangingBodySettlesItsWeightOverTheSpringBeyondTheMaximum)
{
    // 1 kg on a spring joint to the origin, 1 m away at the start.
    GameObject& gameObject = NewInactive("Hanging", Vector3f(0, -1, 0));
    AddBody(gameObject).SetMass(1.0F);
    Quarn::SpringJoint& spring = AddComponentOfClass<Quarn::SpringJoint>(gameObject, ClassID_SpringJoint);
    spring.SetAnchor(Vector3f(0, 0, 0));
    // Switched off because automatic configuration would replace the connected anchor by the
    // body's starting point, and the spring would then start with no distance at all.
    spring.SetAutoConfigureConnectedAnchor(false);
    spring.SetConnectedAnchor(Vector3f(0, 0, 0));
    spring.SetMinDistance(0.0F);
    spring.SetMaxDistance(1.0F);
    spring.SetSpring(50.0F);
    spring.SetDamper(2.0F);
    gameObject.Activate();
    // Ten seconds, so that the damper has brought the bouncing to rest before the stretch is
    // measured.
    RunSteps(500);

    // The depth below the origin less the maximum distance of 1: the spring acts only on the part
    // beyond it.
    const float stretch = -gameObject.GetComponentTransform().GetPosition().y - 1.0F;
    // At rest the spring carries the weight: 9.81 N over 50 N/m is 0.1962 m, so the body hangs
    // near y = -1.196.
    const float expected = 9.81F / 50.0F;
    EXPECT_NEAR(stretch, expected, expected * 0.05F);
}

TEST_F(JointTest, FixedJointsHoldACantileverInPlace)
{
    // A body welded to the world and a second one welded to it 1 m out: gravity bends the welds.
    GameObject* baseObject = nullptr;
    NewJoint<Quarn::FixedJoint>(Vector3f(0, 2, 0), ClassID_FixedJoint, &baseObject, 1.0F, 0.5F);
    // The base has to be active before the second joint is made, since a joint to an inactive body
    // goes to the world instead.
    baseObject->Activate();
    GameObject* tipObject = nullptr;
    Quarn::FixedJoint& weld = NewJoint<Quarn::FixedJoint>(Vector3f(1, 2, 0), ClassID_FixedJoint, &tipObject, 1.0F, 0.5F);
    weld.SetConnectedBody(baseObject->QueryComponent<Rigidbody>());
    tipObject->Activate();

    Transform& base = baseObject->GetComponentTransform();
    Transform& tip = tipObject->GetComponentTransform();
    float worst = 0.0F;
    for (int i = 0; i < 100; ++i)
    {
        RunSteps(1);
        // Measured in the base's own space, where the tip belongs at (1, 0, 0). Taking the worst
        // of all steps catches a sag that has recovered by the end.
        worst = std::max(worst, Magnitude(base.InverseTransformPoint(tip.GetPosition()) - Vector3f(1, 0, 0)));
    }
    EXPECT_LT(worst, 0.001F);
    // The tip could keep its place relative to a base that gives way, so the base is checked
    // against the world as well.
    EXPECT_LT(Magnitude(base.GetPosition() - Vector3f(0, 2, 0)), 0.001F);
}

// ---- Limits and projection on Bullet -----------------------------------------------------------

TEST_F(JointTest, TheLinearLimitIsASphereOfItsRadiusEvenAlongADiagonal)
{
    // Pulled along a diagonal of the limited axes the body stops at the radius, not at the corner
    // of a box (√2 or √3 out).
    const struct
    {
        bool zLimited;
        Vector3f pull;
    } cases[] = {{false, Vector3f(10, 10, 0)}, {true, Vector3f(10, 10, 10)}};
    for (const auto& c : cases)
    {
        GameObject* owner = nullptr;
        // The radius is 1 and the limit is hard, so the pull cannot stretch it.
        NewLimitedBody(owner, 1.0F, 0.0F, c.zLimited);
        AddComponentOfClass<ConstantForce>(*owner, ClassID_ConstantForce).SetForce(c.pull);
        owner->Activate();
        RunSteps(100);
        const Vector3f position = owner->GetComponentTransform().GetPosition();
        EXPECT_NEAR(Magnitude(position), 1.0F, 0.02F) << c.pull.z;
        // For the pull (10, 10, 0) the body should rest near (0.707, 0.707, 0); at the corner of a
        // box it would be at (1, 1, 0). This also rules out a body that slid around the sphere.
        EXPECT_NEAR(Magnitude(position - Normalize(c.pull)), 0.0F, 0.03F) << "on the diagonal " << c.pull.z;
        DestroyObjectHighLevel(owner);
    }
}

TEST_F(JointTest, ASoftLinearLimitSpringsBackWhereAHardOneStopsDead)
{
    const struct
    {
        float spring;
        bool bouncesBack;
    } cases[] = {{0.0F, false}, {100.0F, true}};
    for (const auto& c : cases)
    {
        GameObject* owner = nullptr;
        NewLimitedBody(owner, 1.0F, c.spring);
        owner->Activate();
        Rigidbody& body = *owner->QueryComponent<Rigidbody>();
        // At 3 m/s the body meets the limit after a third of a second, about 17 of the 60 steps,
        // which leaves time for the way back.
        body.SetVelocity(Vector3f(3, 0, 0));
        float farthest = 0.0F, inward = 0.0F;
        for (int i = 0; i < 60; ++i)
        {
            RunSteps(1);
            // Keeps the greatest reach along x and the strongest speed back towards the centre;
            // neither could be told from the final state.
            farthest = std::max(farthest, owner->GetComponentTransform().GetPosition().x);
            inward = std::min(inward, body.GetVelocity().x);
        }
        if (c.bouncesBack)
        {
            // A mass of 1 at 3 m/s against a spring of 100 goes up to about 0.3 past the limit and
            // would return at nearly 3 m/s, so 1.1 and -2 leave room for losses.
            EXPECT_GT(farthest, 1.1F) << "the spring lets it past the limit";
            EXPECT_LT(inward, -2.0F) << "and throws it back";
        }
        else
        {
            EXPECT_LT(farthest, 1.03F) << "a hard stop";
            EXPECT_GT(inward, -0.1F) << "without a bounce";
            // The hard limit must also keep the body there, so its final place is checked as well
            // as its farthest one.
            EXPECT_NEAR(owner->GetComponentTransform().GetPosition().x, 1.0F, 0.02F);
        }
        DestroyObjectHighLevel(owner);
    }
}

TEST_F(JointTest, ProjectionTakesAJointPulledPastItsLimitBackWithinTheDistance)
{
    // A light body limited to 0.5 around a world point, a heavy one welded 1 m below it: the solver
    // gives way to the heavy body; projection takes the light one back.
    for (int mode : {0, 1})
    {
        // The same scene is run without projection first: it shows that the solver alone does give
        // way, without which the second result would prove nothing.
        GameObject* light = nullptr;
        Quarn::ConfigurableJoint& joint = NewLimitedBody(light, 0.5F, 0.0F);
        // NewLimitedBody switches gravity off, and this test needs its pull.
        light->QueryComponent<Rigidbody>()->SetUseGravity(true);
        joint.SetProjectionMode(mode);
        joint.SetProjectionDistance(0.01F);
        light->Activate();
        GameObject* heavy = nullptr;
        // The weight below is 10000 times as heavy as the light body, so the weld drags that body
        // along and strains the limit.
        Quarn::FixedJoint& weld = NewJoint<Quarn::FixedJoint>(Vector3f(0, -1, 0), ClassID_FixedJoint, &heavy, 10000.0F, 0.5F);
        weld.SetConnectedBody(light->QueryComponent<Rigidbody>());
        heavy->Activate();
        // Both bodies start with the same speed, so the weld is not torn at from the first step
        // and the load falls on the limit.
        light->QueryComponent<Rigidbody>()->SetVelocity(Vector3f(0, -5, 0));
        heavy->QueryComponent<Rigidbody>()->SetVelocity(Vector3f(0, -5, 0));

        float worst = 0.0F;
        for (int i = 0; i < 50; ++i)
        {
            RunSteps(1);
            // The excess over the radius of 0.5, taken after each step. It starts at 0, so time
            // spent inside the limit leaves it alone.
            worst = std::max(worst, Magnitude(light->GetComponentTransform().GetPosition()) - 0.5F);
        }
        if (mode == 0)
            EXPECT_GT(worst, 0.03F) << "without projection the limit gives way";
        else
            EXPECT_LT(worst, 0.01F + 1e-3F) << "projected back within the distance";
        // The heavy object carries the weld that refers to the light body, so it goes first.
        DestroyObjectHighLevel(heavy);
        DestroyObjectHighLevel(light);
    }
    EXPECT_TRUE(m_Log.Messages().empty());
}

TEST_F(JointTest, ProjectionTurnsAJointTurnedPastItsAngularLimitBackWithinTheAngle)
{
    // A body on a configurable joint at its centre, moving not at all and turning about x only,
    // within 10 degrees, turned to 40 degrees: one step of the solver takes most of the way back,
    // projection the rest but the projection angle of 2 degrees.
    for (int mode : {0, 1})
    {
        GameObject* owner = nullptr;
        Quarn::ConfigurableJoint& joint = NewJoint<Quarn::ConfigurableJoint>(Vector3f(0, 0, 0), ClassID_ConfigurableJoint, &owner);
        joint.SetAnchor(Vector3f(0, 0, 0));
        LimitTwist(joint, 10.0F);
        joint.SetMotions(0, 0, 0, 1, 0, 0);
        joint.SetProjectionMode(mode);
        joint.SetProjectionAngle(2.0F);
        Rigidbody& body = *owner->QueryComponent<Rigidbody>();
        body.SetUseGravity(false);
        // The kit joint is made while the body is still unturned, so the 40 degrees set afterwards
        // count as a turn away from its rest position.
        owner->Activate();
        // A quaternion holds the sine and cosine of half the angle, so 20 degrees here stand for a
        // turn of 40.
        const float half = 20.0F * float(M_PI) / 180.0F;
        body.SetRotation(Quaternionf(std::sin(half), 0, 0, std::cos(half)));
        // A single step, because further ones would let the solver finish the correction and hide
        // what projection adds.
        RunSteps(1);
        const Quaternionf turned = owner->GetComponentTransform().GetRotation();
        // Undoes the half angle. With absolute values a quaternion and its negative, which mean
        // the same rotation, give the same result.
        const float degrees = 2.0F * std::atan2(std::fabs(turned.x), std::fabs(turned.w)) * 180.0F / float(M_PI);
        // With no turn about y or z, the angle computed from x and w is the whole rotation.
        EXPECT_NEAR(turned.y, 0.0F, 1e-3F);
        EXPECT_NEAR(turned.z, 0.0F, 1e-3F);
        // Projection stops at the limit plus the projection angle, 10 + 2 = 12 degrees; without it
        // more than 14 must remain, so the two outcomes cannot overlap.
        if (mode == 0)
            EXPECT_GT(degrees, 14.0F) << "without projection the solver leaves it past the limit";
        else
            EXPECT_NEAR(degrees, 12.0F, 0.2F) << "projected back to the limit and the projection angle";
        DestroyObjectHighLevel(owner);
    }
    EXPECT_TRUE(m_Log.Messages().empty());
}
