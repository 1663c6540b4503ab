// 2D joints measured in the world: hinge limits and motor, reference angles over rebuilds, rope and
// rod distances, slider and wheel axes, the self-connection warning, loaded settings brought into
// range, and joints that go with their bodies.

#include "Tests/Runtime/Physics2D/Physics2DTestFixture.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/LogAssert.h"

using Quarn::GameObject;

namespace
{
// Checks 2D joint components against the Box2D joints they create and against the motion that
// results. A test usually makes bars, adds a joint, writes settings straight into its members and
// calls ReCreate(false) so that the Box2D joint is built from them. It then reads GetJoint() or
// steps the world and measures the bodies. Other tests load altered bytes or call CheckConsistency
// to see how bad values are brought into range. Gravity is off throughout, so motion comes from
// the velocities, motors and joints of the test itself.
const float kPi = 3.14159265F;

class Joint2DTest : public Physics2DFixture
{
protected:
    void SetUp() override
    {
        Physics2DFixture::SetUp();
        // Has to follow the base setup, which prepares the world and its settings.
        m_Settings->SetGravity(Vector2f(0, 0));
    }

    // A body with a 2 x 0.2 bar collider, awake for good.
    static Rigidbody2D& Bar(const Vector3f& position)
    {
        GameObject& gameObject = NewObject(position);
        Rigidbody2D& body = AddBody(gameObject);
        body.SetSleepMode(0);
        AddBox(gameObject, Vector2f(2, 0.2F));
        return body;
    }
    // Adding the component comes before connecting it, so a given connection needs a ReCreate to
    // reach Box2D. Callers that change further settings afterwards must call ReCreate again.
    template<class T> static T& AddJoint(Rigidbody2D& body, int classID, Rigidbody2D* connected = nullptr)
    {
        T& joint = AddComponentOfClass<T>(body.GetGameObject(), classID);
        if (connected != nullptr)
        {
            joint.SetConnectedRigidBody(connected);
            joint.ReCreate(false);
        }
        return joint;
    }
    static float Distance(const Rigidbody2D& a, const Rigidbody2D& b)
    {
        // Measured between the body origins, which equals the joint's length only while both
        // anchors lie at those origins.
        return (a.GetBody()->GetPosition() - b.GetBody()->GetPosition()).Length();
    }

    // Reads the object back from its own bytes with the floats at the end replaced.
    static void LoadWithTrailingFloats(Object& object, std::initializer_list<float> values)
    {
        dynamic_array<uint8_t> bytes;
        WriteObjectToVector(object, &bytes);
        // Overwrites the last 4 bytes per value, so two floats replace the final 8 bytes. It works
        // only for settings that are written last, and the values must be given in the order in
        // which they are written.
        std::memcpy(bytes.data() + bytes.size() - values.size() * 4, values.begin(), values.size() * 4);
        ReadObjectFromVector(&object, bytes);
        // Called explicitly, so that the values just read are brought into range before the test
        // looks at them.
        object.CheckConsistency();
    }
};
} // namespace

TEST_F(Joint2DTest, HingeLimitsGivenTheWrongWayRoundAreExchangedAndHold)
{
    // Spinning both ways drives the bar against each of the two limits in turn.
    for (float spin : {20.0F, -20.0F})
    {
        Rigidbody2D& bar = Bar(Vector3f(0, 0, 0));
        HingeJoint2D& hinge = AddJoint<HingeJoint2D>(bar, ClassID_HingeJoint2D);
        hinge.m_UseLimits = true;
        // Lower above upper on purpose; the created joint must have them exchanged and converted
        // to radians, so 90 and -90 become about -1.571 and 1.571.
        hinge.m_AngleLimits.m_LowerAngle = 90;
        hinge.m_AngleLimits.m_UpperAngle = -90;
        hinge.ReCreate(false);
        const b2RevoluteJoint* joint = static_cast<const b2RevoluteJoint*>(hinge.GetJoint());
        ASSERT_NE(joint, nullptr);
        EXPECT_FLOAT_EQ(joint->GetLowerLimit(), -90 * 0.017453292F);
        EXPECT_FLOAT_EQ(joint->GetUpperLimit(), 90 * 0.017453292F);
        EXPECT_TRUE(joint->IsLimitEnabled());
        bar.GetBody()->SetAngularVelocity(spin);
        // Without limits, a spin of 20 radians per second would carry the bar through several
        // turns in this time.
        RunSteps(50);
        // Which limit stops the bar depends on the spin, so only the size of the angle is compared
        // with a quarter turn.
        EXPECT_NEAR(std::fabs(bar.GetBody()->GetAngle()), kPi / 2, 0.05F) << spin;
        DestroyObjectHighLevel(&bar.GetGameObject());
    }
}

TEST_F(Joint2DTest, AHingeMotorOf180DegreesPerSecondTurnsAtPiRadiansPerSecond)
{
    Rigidbody2D& bar = Bar(Vector3f(0, 0, 0));
    HingeJoint2D& hinge = AddJoint<HingeJoint2D>(bar, ClassID_HingeJoint2D);
    hinge.m_UseMotor = true;
    hinge.m_Motor.m_MotorSpeed = 180;
    hinge.ReCreate(false);
    // A few steps to let the motor reach its speed before the measurement begins.
    RunSteps(5);
    const float before = bar.GetBody()->GetAngle();
    // These 50 steps make up one second, so 180 degrees per second has to give a turn of pi.
    RunSteps(50);
    // The joint's speed is body B's turn minus body A's: the bar turns backwards against the world.
    EXPECT_NEAR(before - bar.GetBody()->GetAngle(), kPi, kPi * 0.02F);
}

TEST_F(Joint2DTest, TheReferenceAngleSurvivesDisablingAndIsForgottenAfterAReset)
{
    Rigidbody2D& bar = Bar(Vector3f(0, 0, 0));
    Rigidbody2D& other = Bar(Vector3f(0, 3, 0));
    // Both bodies are at angle 0 when the joint is created, so the reference angle, body B's angle
    // minus body A's, is 0.
    HingeJoint2D& hinge = AddJoint<HingeJoint2D>(bar, ClassID_HingeJoint2D, &other);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    EXPECT_EQ(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle(), 0.0F);
    // Turns the Box2D body directly and not through its transform, so that the joint is not
    // rebuilt by the turn itself.
    other.GetBody()->SetTransform(other.GetBody()->GetPosition(), 0.5F);
    hinge.SetEnabled(false);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    // Enabling builds a new Box2D joint. Measured afresh it would have reference angle 0.5; the
    // expected 0 shows that the component remembered the first one.
    hinge.SetEnabled(true);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    EXPECT_EQ(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle(), 0.0F);

    // Reset destroys the Box2D joint and forgets the angle, so after connecting again the next
    // creation measures 0.5 - 0 = 0.5.
    hinge.Reset();
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    hinge.SetConnectedRigidBody(&other);
    hinge.ReCreate(false);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    EXPECT_FLOAT_EQ(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle(), 0.5F);
}

TEST_F(Joint2DTest, AConnectedBodyDestroyedForGoodTakesTheRememberedReferenceAngleWithIt)
{
    Rigidbody2D& bar = Bar(Vector3f(0, 0, 0));
    Rigidbody2D& other = Bar(Vector3f(0, 3, 0));
    other.GetBody()->SetTransform(other.GetBody()->GetPosition(), 0.5F);
    HingeJoint2D& hinge = AddJoint<HingeJoint2D>(bar, ClassID_HingeJoint2D);
    // Adding the hinge without a connection already pins it to the world and fixes a reference
    // angle. Reset clears that, so the creation below measures against the other body.
    hinge.Reset();
    hinge.SetConnectedRigidBody(&other);
    hinge.ReCreate(false);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    EXPECT_FLOAT_EQ(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle(), 0.5F);

    // Destroys only the Rigidbody2D component, which is enough to take the Box2D joint away.
    DestroyObjectHighLevel(&other);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    // Switching off and on makes the component build its joint again, now without a connected
    // body.
    hinge.SetEnabled(false);
    hinge.SetEnabled(true);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    // Now pinned to the world, from the angles the bodies have at this creation.
    EXPECT_EQ(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle(), 0.0F);
}

TEST_F(Joint2DTest, OutsidePlayABodyMovedRebuildsItsJointsFromTheBodiesAnglesAfresh)
{
    Rigidbody2D& bar = Bar(Vector3f(0, 0, 0));
    Rigidbody2D& other = Bar(Vector3f(0, 3, 0));
    HingeJoint2D& hinge = AddJoint<HingeJoint2D>(bar, ClassID_HingeJoint2D, &other);
    ASSERT_NE(hinge.GetJoint(), nullptr);
    other.GetBody()->SetTransform(other.GetBody()->GetPosition(), 0.5F);
    const struct Case
    {
        // The playing case has to come first: it expects the remembered 0, which the case outside
        // play replaces with a fresh 0.5.
        bool playing;
        float referenceAngle;
    } cases[] = {{true, 0.0F}, {false, 0.5F}};
    for (const Case& c : cases)
    {
        SetIsWorldPlaying(c.playing);
        // Each case moves to a different x, 1 and then 2, so that the second one is a real change
        // of position too.
        TransformOf(bar).SetPosition(Vector3f(c.playing ? 1.0F : 2.0F, 0, 0));
        ASSERT_NE(hinge.GetJoint(), nullptr);
        EXPECT_FLOAT_EQ(static_cast<b2RevoluteJoint*>(hinge.GetJoint())->GetReferenceAngle(), c.referenceAngle)
            << "playing " << c.playing;
    }
    // Put back so that the fixture's teardown finds the world playing again.
    SetIsWorldPlaying(true);
}

TEST_F(Joint2DTest, DistanceJointsHoldTheirDistanceOrOnlyItsMaximum)
{
    for (bool maxOnly : {false, true})
    {
        Rigidbody2D& anchor = Bar(Vector3f(0, 0, 0));
        // A kinematic anchor is not pulled along by the joint, so any change in distance comes
        // from the weight.
        anchor.SetIsKinematic(true);
        Rigidbody2D& weight = Bar(Vector3f(3, 0, 0));
        DistanceJoint2D& joint = AddJoint<DistanceJoint2D>(anchor, ClassID_DistanceJoint2D, &weight);
        joint.m_Distance = 3;
        joint.m_MaxDistanceOnly = maxOnly;
        joint.ReCreate(false);
        ASSERT_NE(joint.GetJoint(), nullptr);
        // Pushes the weight inwards. A rod must keep it at 3, while a rope lets it travel about 5
        // x 0.2 s = 1, to roughly 2.
        weight.SetVelocity(Vector2f(-5, 0));
        RunSteps(10);
        if (maxOnly)
            EXPECT_LT(Distance(anchor, weight), 2.5F);
        else
            EXPECT_NEAR(Distance(anchor, weight), 3.0F, 0.03F);
        // Now outwards, about 4 units if nothing held it, so both kinds have to stop the weight at
        // 3.
        weight.SetVelocity(Vector2f(10, 0));
        RunSteps(20);
        EXPECT_NEAR(Distance(anchor, weight), 3.0F, 0.03F) << maxOnly;
        DestroyObjectHighLevel(&anchor.GetGameObject());
        DestroyObjectHighLevel(&weight.GetGameObject());
    }
}

TEST_F(Joint2DTest, ASliderAt90DegreesSlidesAlongItsBodysLocalY)
{
    struct Case
    {
        float bodyTurn; // degrees about z
        Vector2f expectedAxis;
    };
    // Turning the local Y axis (0, 1) by 90 degrees gives (-1, 0), the direction expected in the
    // second case.
    const Case cases[] = {{0.0F, Vector2f(0, 1)}, {90.0F, Vector2f(-1, 0)}};
    for (const Case& c : cases)
    {
        Rigidbody2D& bar = Bar(Vector3f(0, 0, 0));
        // The body is turned before the joint is created, since the slide axis is taken from the
        // body's orientation.
        TransformOf(bar).SetLocalEulerAngles(Vector3f(0, 0, c.bodyTurn));
        SliderJoint2D& slider = AddJoint<SliderJoint2D>(bar, ClassID_SliderJoint2D);
        slider.m_Angle = 90;
        slider.ReCreate(false);
        ASSERT_NE(slider.GetJoint(), nullptr);
        // A diagonal push has an equal share along and across either axis, so the slider has to
        // let one through and cancel the other.
        bar.SetVelocity(Vector2f(4, 4));
        RunSteps(10);
        const b2Vec2 moved = bar.GetBody()->GetPosition();
        // The dot product gives the distance along the axis. It is negative for (-1, 0), hence the
        // absolute value in the check.
        const float along = moved.x * c.expectedAxis.x + moved.y * c.expectedAxis.y;
        EXPECT_GT(std::fabs(along), 0.3F) << c.bodyTurn;
        // The cross product gives the distance off the axis, which a slider must hold at about
        // zero. The bar starts at the origin, so its position is its displacement.
        EXPECT_NEAR(moved.x * c.expectedAxis.y - moved.y * c.expectedAxis.x, 0.0F, 0.01F) << c.bodyTurn;
        DestroyObjectHighLevel(&bar.GetGameObject());
    }
}

TEST_F(Joint2DTest, AWheelNeedsAConnectedBodyAndTakesItsSuspensionAngleAsTheAxis)
{
    Rigidbody2D& car = Bar(Vector3f(0, 0, 0));
    Rigidbody2D& wheel = Bar(Vector3f(0, -1, 0));
    WheelJoint2D& joint = AddJoint<WheelJoint2D>(car, ClassID_WheelJoint2D);
    // Unlike a hinge, a wheel without a connected body is not attached to the world; no Box2D
    // joint is made.
    EXPECT_EQ(joint.GetJoint(), nullptr);
    joint.SetConnectedRigidBody(&wheel);
    joint.ReCreate(false);
    const b2WheelJoint* created = static_cast<const b2WheelJoint*>(joint.GetJoint());
    ASSERT_NE(created, nullptr);
    // The default suspension angle of 90 degrees gives the axis (cos 90, sin 90) = (0, 1). The
    // tolerance is there because the cosine is not exactly 0 in floats.
    EXPECT_NEAR(created->GetLocalAxisA().x, 0.0F, 1e-6F);
    EXPECT_NEAR(created->GetLocalAxisA().y, 1.0F, 1e-6F);
    // The defaults, frequency 2 and damping ratio 0.7, must arrive in Box2D as a nonzero spring.
    EXPECT_GT(created->GetStiffness(), 0.0F);
    EXPECT_GT(created->GetDamping(), 0.0F);

    // The connected body going away takes the Box2D joint with it, not the component.
    DestroyObjectHighLevel(&wheel.GetGameObject());
    EXPECT_EQ(joint.GetJoint(), nullptr);
    // Steps on with the component still present, to show that the world runs without its joint.
    RunSteps(2);
}

TEST_F(Joint2DTest, ASelfConnectionWarnsOncePerAttemptAndMakesNothing)
{
    Rigidbody2D& bar = Bar(Vector3f(0, 0, 0));
    // Has to exist before the joint is added, because AddJoint makes the first attempt itself; the
    // explicit ReCreate below is the second, giving two entries.
    LogCapture log;
    HingeJoint2D& hinge = AddJoint<HingeJoint2D>(bar, ClassID_HingeJoint2D, &bar);
    hinge.ReCreate(false);
    EXPECT_EQ(hinge.GetJoint(), nullptr);
    const std::vector<CapturedLogEntry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 2u);
    for (const CapturedLogEntry& entry : entries)
    {
        EXPECT_EQ(entry.message, "Cannot create 2D joint on 'Object' as it connects to itself.\n");
        EXPECT_EQ(entry.mode, kWarning);
        // The warning is tied to the joint component, not to its game object or body.
        EXPECT_EQ(entry.objectInstanceID, hinge.GetInstanceID());
    }
}

TEST_F(Joint2DTest, LoadedSettingsAreBroughtIntoRange)
{
    Rigidbody2D& bar = Bar(Vector3f(0, 0, 0));
    DistanceJoint2D& distance = AddJoint<DistanceJoint2D>(bar, ClassID_DistanceJoint2D);
    LoadWithTrailingFloats(distance, {0.0F, 0.0F}); // m_Distance, m_MaxDistanceOnly and its padding
    // A stored distance of 0 is raised to the smallest allowed length, 0.005.
    EXPECT_EQ(distance.m_Distance, 0.005F);
    SpringJoint2D& spring = AddJoint<SpringJoint2D>(bar, ClassID_SpringJoint2D);
    // The three values are distance, damping ratio and frequency: 3 is kept, 3 is cut to 1 and -1
    // is raised to 0.
    LoadWithTrailingFloats(spring, {3.0F, 3.0F, -1.0F});
    EXPECT_EQ(spring.m_Distance, 3.0F);
    EXPECT_EQ(spring.m_DampingRatio, 1.0F);
    EXPECT_EQ(spring.m_Frequency, 0.0F);
    SliderJoint2D& slider = AddJoint<SliderJoint2D>(bar, ClassID_SliderJoint2D);
    LoadWithTrailingFloats(slider, {2.0F, 1.0F});
    EXPECT_EQ(slider.m_TranslationLimits.m_LowerTranslation, 2.0F);
    // Stored as lower 2 and upper 1. The upper limit is raised to the lower one; the two are not
    // exchanged, as a hinge's are when its joint is created.
    EXPECT_EQ(slider.m_TranslationLimits.m_UpperTranslation, 2.0F);
    HingeJoint2D& hinge = AddJoint<HingeJoint2D>(bar, ClassID_HingeJoint2D);
    LoadWithTrailingFloats(hinge, {-5e6F, 5e6F});
    EXPECT_EQ(hinge.m_AngleLimits.m_LowerAngle, -1000000.0F);
    EXPECT_EQ(hinge.m_AngleLimits.m_UpperAngle, 1000000.0F);
    // One component that is not finite resets the whole vector, so the valid y = 1 is expected to
    // become 0 as well.
    hinge.SetAnchor(Vector2f(NAN, 1));
    hinge.SetConnectedAnchor(Vector2f(2, INFINITY));
    hinge.CheckConsistency();
    EXPECT_EQ(hinge.GetAnchor().x, 0.0F);
    EXPECT_EQ(hinge.GetAnchor().y, 0.0F);
    EXPECT_EQ(hinge.GetConnectedAnchor().y, 0.0F);
}

// Every limited setting of the five joints: its Reset default, then what the consistency check
// makes of a value below and above its range, of the infinities, and of a NaN (the default).
TEST_F(Joint2DTest, EachJointSettingHasItsDefaultAndIsLimitedToItsRange)
{
    Rigidbody2D& bar = Bar(Vector3f(0, 0, 0));
    const float inf = INFINITY;
    struct Case
    {
        const char* name;
        int classID;
        // A plain function that returns a reference lets one table reach members of different
        // classes, nested ones included, for both reading and writing.
        float& (*field)(Joint2D&);
        float defaultValue;
        // Pairs of input and expected result: below must become lowest and above must become
        // highest.
        float below, lowest, above, highest;
    };
// The lambda captures nothing, so it converts to the function pointer in Case. Its static_cast is
// unchecked, so TYPE has to match the classID in the same row.
#define QUARN_JOINT_FIELD(TYPE, MEMBER) [](Joint2D& j) -> float& { return static_cast<TYPE&>(j).MEMBER; }
    // In the distance row, for example, the default is 1, an input of 0 becomes 0.005 and 5e6
    // becomes 1e6. The hinge's upper angle may fall below its lower one here, because this check
    // does not order the two.
    const Case cases[] = {
        {"distance", ClassID_DistanceJoint2D, QUARN_JOINT_FIELD(DistanceJoint2D, m_Distance), 1.0F, 0.0F, 0.005F, 5e6F, 1e6F},
        {"hinge motor speed", ClassID_HingeJoint2D, QUARN_JOINT_FIELD(HingeJoint2D, m_Motor.m_MotorSpeed), 0.0F, -5e6F, -1e6F, 5e6F, 1e6F},
        {"hinge motor force", ClassID_HingeJoint2D, QUARN_JOINT_FIELD(HingeJoint2D, m_Motor.m_MaximumMotorForce), 10000.0F, -5.0F, 0.0F, 5e6F, 1e6F},
        {"hinge lower angle", ClassID_HingeJoint2D, QUARN_JOINT_FIELD(HingeJoint2D, m_AngleLimits.m_LowerAngle), 0.0F, -5e6F, -1e6F, 5e6F, 1e6F},
        {"hinge upper angle", ClassID_HingeJoint2D, QUARN_JOINT_FIELD(HingeJoint2D, m_AngleLimits.m_UpperAngle), 359.0F, -5e6F, -1e6F, 5e6F, 1e6F},
        {"slider angle", ClassID_SliderJoint2D, QUARN_JOINT_FIELD(SliderJoint2D, m_Angle), 0.0F, -5e6F, -1e6F, 5e6F, 1e6F},
        {"slider motor speed", ClassID_SliderJoint2D, QUARN_JOINT_FIELD(SliderJoint2D, m_Motor.m_MotorSpeed), 0.0F, -5e6F, -1e6F, 5e6F, 1e6F},
        {"slider motor force", ClassID_SliderJoint2D, QUARN_JOINT_FIELD(SliderJoint2D, m_Motor.m_MaximumMotorForce), 10000.0F, -5.0F, 0.0F, 5e6F, 1e6F},
        {"slider lower translation", ClassID_SliderJoint2D, QUARN_JOINT_FIELD(SliderJoint2D, m_TranslationLimits.m_LowerTranslation), 0.0F, -5e6F, -1e6F, 5e6F, 1e6F},
        // An upper limit below the lower one (0 here) is raised to it.
        {"slider upper translation", ClassID_SliderJoint2D, QUARN_JOINT_FIELD(SliderJoint2D, m_TranslationLimits.m_UpperTranslation), 0.0F, -5e6F, 0.0F, 5e6F, 1e6F},
        {"spring distance", ClassID_SpringJoint2D, QUARN_JOINT_FIELD(SpringJoint2D, m_Distance), 1.0F, 0.0F, 0.005F, 5e6F, 1e6F},
        {"spring damping ratio", ClassID_SpringJoint2D, QUARN_JOINT_FIELD(SpringJoint2D, m_DampingRatio), 0.0F, -1.0F, 0.0F, 2.0F, 1.0F},
        {"spring frequency", ClassID_SpringJoint2D, QUARN_JOINT_FIELD(SpringJoint2D, m_Frequency), 1.0F, -1.0F, 0.0F, 5e6F, 1e6F},
        {"wheel damping ratio", ClassID_WheelJoint2D, QUARN_JOINT_FIELD(WheelJoint2D, m_Suspension.m_DampingRatio), 0.7F, -1.0F, 0.0F, 2.0F, 1.0F},
        {"wheel frequency", ClassID_WheelJoint2D, QUARN_JOINT_FIELD(WheelJoint2D, m_Suspension.m_Frequency), 2.0F, -1.0F, 0.0F, 5e6F, 1e6F},
        {"wheel angle", ClassID_WheelJoint2D, QUARN_JOINT_FIELD(WheelJoint2D, m_Suspension.m_Angle), 90.0F, -5e6F, -1e6F, 5e6F, 1e6F},
        {"wheel motor speed", ClassID_WheelJoint2D, QUARN_JOINT_FIELD(WheelJoint2D, m_Motor.m_MotorSpeed), 0.0F, -5e6F, -1e6F, 5e6F, 1e6F},
        {"wheel motor force", ClassID_WheelJoint2D, QUARN_JOINT_FIELD(WheelJoint2D, m_Motor.m_MaximumMotorForce), 10000.0F, -5.0F, 0.0F, 5e6F, 1e6F},
    };
#undef QUARN_JOINT_FIELD
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Joint2D& joint = AddComponentOfClass<Joint2D>(bar.GetGameObject(), c.classID);
        // Read straight after adding the component, with no explicit Reset, so it also shows that
        // a new joint starts with its defaults.
        EXPECT_EQ(c.defaultValue, c.field(joint));
        // Infinities go to the nearer end of the range, but a NaN lies on neither side and falls
        // back to the default.
        const std::pair<float, float> steps[] = {{c.below, c.lowest}, {c.above, c.highest}, {-inf, c.lowest},
                                                 {inf, c.highest},     {NAN, c.defaultValue}};
        for (const auto& [given, expected] : steps)
        {
            // Each step overwrites the same field, so what the previous step left there does not
            // affect the next.
            c.field(joint) = given;
            joint.CheckConsistency();
            EXPECT_EQ(expected, c.field(joint)) << "given " << given;
        }
        // Every row gets a new joint, so limits that depend on another field, such as the slider's
        // upper translation, see that field at its default.
        DestroyObjectHighLevel(&joint);
    }
}
