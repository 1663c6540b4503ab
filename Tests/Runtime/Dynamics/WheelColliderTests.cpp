// Wheel colliders: the kit wheel shape they make (scaled sizes, mass, flags, material), what they
// refuse, the stored form, and a body resting on four of them.

#include "Tests/Runtime/Dynamics/PhysicsTestFixture.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Dynamics/WheelCollider.h"
#include "Runtime/Math/MathUtils.h"
#include "Tests/Support/StoredBytes.h"

using Quarn::GameObject;

namespace
{
// NewCar stores the body and the wheels of the car it made last in m_Body and m_Wheels, and
// SetWheelTorques and the driving tests work on those. The pointers own nothing; the components
// belong to their game objects.
class WheelColliderTest : public PhysicsFixture
{
protected:
    static WheelCollider& AddWheel(GameObject& gameObject)
    {
        return AddComponentOfClass<WheelCollider>(gameObject, ClassID_WheelCollider);
    }
    // Tests call this once the wheel's object is active with a body above it; a wheel without a
    // body has no shape to return.
    static PhysicsKit::WheelShape& KitWheel(const WheelCollider& wheel)
    {
        EXPECT_NE(wheel.GetShape(), nullptr);
        return *wheel.GetShape()->isWheel();
    }

    // A 100 kg box (2, 0.5, 4) on four wheels of radius 0.3 with 0.3 of travel, turned by yaw
    // degrees about y; forward along its z axis.
    GameObject& NewCar(const Vector3f& position, float yaw = 0.0F, const WheelFrictionCurve* forward = nullptr)
    {
        GameObject& car = NewInactive("Car", position);
        car.GetComponentTransform().SetRotation(EulerToQuaternion(Vector3f(0, yaw * kDeg2Rad, 0)));
        AddBox(car, Vector3f(2, 0.5F, 4));
        m_Body = &AddBody(car);
        m_Body->SetMass(100.0F);
        m_Wheels.clear();
        for (float x : {-0.9F, 0.9F})
            for (float z : {-1.8F, 1.8F})
            {
                GameObject& wheelObject = NewInactive("Wheel", Vector3f(x, -0.25F, z), &car.GetComponentTransform());
                // The offset is set in the car's own space, so the wheels keep their places at the
                // corners however the car is placed and turned.
                wheelObject.GetComponentTransform().SetLocalPosition(Vector3f(x, -0.25F, z));
                WheelCollider& wheel = AddWheel(wheelObject);
                wheel.SetRadius(0.3F);
                wheel.SetSuspensionDistance(0.3F);
                wheel.SetSuspensionSpring(JointSpring{10000.0F, 1000.0F, 0.0F});
                if (forward != nullptr)
                    wheel.SetForwardFriction(*forward);
                // The car itself is still inactive here. Its own Activate comes last, when the
                // body, the box and all four wheels have their settings.
                wheelObject.Activate();
                m_Wheels.push_back(&wheel);
            }
        car.Activate();
        return car;
    }
    void SetWheelTorques(float motor, float brake)
    {
        for (WheelCollider* wheel : m_Wheels)
        {
            KitWheel(*wheel).setMotorTorque(motor);
            KitWheel(*wheel).setBrakeTorque(brake);
        }
    }

    std::vector<WheelCollider*> m_Wheels;
    Rigidbody* m_Body = nullptr;

    LogCapture m_Log;
};

} // namespace

TEST_F(WheelColliderTest, SizesFollowTheYScaleAndTheShapeRollsWithoutFriction)
{
    // Both signs give the same sizes because the scale counts by its magnitude: 0.5 × |-3| is 1.5
    // and 0.2 × |-3| is 0.6. The x scale 2 and the z scale 4 would give a radius of 1.0 or 2.0, so
    // a size taken from the wrong axis shows.
    for (float scaleY : {3.0F, -3.0F})
    {
        GameObject& car = NewInactive("Car", Vector3f(0, 5, 0));
        car.GetComponentTransform().SetLocalScale(Vector3f(2, scaleY, 4));
        AddBody(car);
        WheelCollider& wheel = AddWheel(car);
        wheel.SetRadius(0.5F);
        wheel.SetSuspensionDistance(0.2F);
        car.Activate();

        PhysicsKit::WheelShape& kit = KitWheel(wheel);
        EXPECT_FLOAT_EQ(kit.getRadius(), 1.5F);
        EXPECT_FLOAT_EQ(kit.getSuspensionTravel(), 0.6F);
        EXPECT_EQ(kit.getWheelFlags(), 6u);
        EXPECT_EQ(wheel.GetShape()->getMaterial(), 2);
        EXPECT_EQ(kit.getInverseWheelMass(), 1.0F);
        const PhysicsKit::TireFunctionDesc forward = kit.getLongitudalTireForceFunction();
        EXPECT_EQ(forward.extremumValue, 20000.0F);
        EXPECT_EQ(forward.stiffnessFactor, 1.0F);
        EXPECT_EQ(kit.getSuspension().spring, 1.0F);

        // Changes of the centre and the scale reach the live shape.
        wheel.SetCenter(Vector3f(0, 1, 0));
        // The centre keeps the sign that the radius drops: 1 × -3 puts the shape at -3.
        EXPECT_FLOAT_EQ(wheel.GetShape()->getLocalPose().position.y, scaleY);
        car.GetComponentTransform().SetLocalScale(Vector3f(2, 5, 4));
        // Read through the reference taken before the change, so the existing shape was resized:
        // 0.5 × 5 is 2.5 and 0.2 × 5 is 1.0.
        EXPECT_FLOAT_EQ(kit.getRadius(), 2.5F);
        EXPECT_FLOAT_EQ(kit.getSuspensionTravel(), 1.0F);

        // Mass: the least mass stored, its inverse sent.
        wheel.SetMass(0.0F);
        // Zero is raised to 1e-5, which keeps the inverse finite: 1 / 1e-5 is 100000.
        EXPECT_EQ(wheel.GetMass(), 1e-5F);
        EXPECT_EQ(kit.getInverseWheelMass(), 100000.0F);
        // A trigger flag does not survive the next shape.
        wheel.SetIsTrigger(true);
        wheel.ReCreate();
        EXPECT_FALSE(wheel.GetIsTrigger());
        EXPECT_EQ(wheel.GetShape()->getFlags() & PhysicsKit::kShapeTriggerEnable, 0u);
    }
    EXPECT_EQ(m_Log.EntryCount(), 0u);
}

TEST_F(WheelColliderTest, EachSetterReachesTheLiveShapeWithItsOwnValues)
{
    GameObject& car = NewInactive("Car", Vector3f(0, 5, 0));
    AddBody(car);
    WheelCollider& wheel = AddWheel(car);
    car.Activate();
    PhysicsKit::WheelShape& kit = KitWheel(wheel);

    // Five distinct values per curve, so that a value sent to the wrong slot shows.
    wheel.SetSuspensionSpring(JointSpring{11.0F, 12.0F, 0.3F});
    wheel.SetForwardFriction(WheelFrictionCurve{1.5F, 21.0F, 2.5F, 22.0F, 0.75F});
    wheel.SetSidewaysFriction(WheelFrictionCurve{3.5F, 31.0F, 4.5F, 32.0F, 0.25F});
    wheel.SetMass(4.0F);
    const PhysicsKit::SpringDesc spring = kit.getSuspension();
    const PhysicsKit::TireFunctionDesc forward = kit.getLongitudalTireForceFunction();
    const PhysicsKit::TireFunctionDesc sideways = kit.getLateralTireForceFunction();
    const struct
    {
        const char* what;
        float sent, expected;
    } rows[] = {
        {"suspension spring", spring.spring, 11.0F},
        {"suspension damper", spring.damper, 12.0F},
        {"suspension target", spring.targetValue, 0.3F},
        {"forward extremum slip", forward.extremumSlip, 1.5F},
        {"forward extremum value", forward.extremumValue, 21.0F},
        {"forward asymptote slip", forward.asymptoteSlip, 2.5F},
        {"forward asymptote value", forward.asymptoteValue, 22.0F},
        {"forward stiffness", forward.stiffnessFactor, 0.75F},
        {"sideways extremum slip", sideways.extremumSlip, 3.5F},
        {"sideways extremum value", sideways.extremumValue, 31.0F},
        {"sideways asymptote slip", sideways.asymptoteSlip, 4.5F},
        {"sideways asymptote value", sideways.asymptoteValue, 32.0F},
        {"sideways stiffness", sideways.stiffnessFactor, 0.25F},
        {"inverse mass", kit.getInverseWheelMass(), 0.25F},
    };
    // Exact comparison holds because the values are passed on unchanged, and the inverse of mass 4
    // is 0.25, which a float holds exactly.
    for (const auto& r : rows)
        EXPECT_EQ(r.sent, r.expected) << r.what;
}

TEST_F(WheelColliderTest, AWheelWithoutABodyMakesNoShapeAndSaysWhy)
{
    GameObject& loose = NewInactive("Loose", Vector3f(0, 1, 0));
    WheelCollider& wheel = AddWheel(loose);
    m_Log.Clear();
    loose.Activate();
    EXPECT_EQ(wheel.GetShape(), nullptr);
    ASSERT_EQ(m_Log.Messages().size(), 1u);
    EXPECT_EQ(m_Log.Messages()[0], "WheelCollider requires an attached Rigidbody to function.");
    EXPECT_TRUE(m_Log.HasEntry("WheelCollider requires an attached Rigidbody to function.", kError));
}

TEST_F(WheelColliderTest, AStoredMassTooSmallToDivideBySendsTheLeastMassOnAwake)
{
    GameObject& car = NewInactive("Car", Vector3f(0, 5, 0));
    AddBody(car);
    WheelCollider& wheel = AddWheel(car);
    car.Activate();
    // An unusual value within the range SetMass accepts, so its four bytes can be found again in
    // the stored form.
    wheel.SetMass(0.123456F);
    dynamic_array<uint8_t> bytes = WrittenBytes(wheel);
    // The stored form has no material and no trigger flag: "m_Enabled" and its alignment end it.
    EXPECT_EQ(bytes.size() % 4, 0u);
    // The flag takes one byte and three bytes of padding follow it, so it lies four bytes before
    // the end.
    EXPECT_EQ(bytes[bytes.size() - 4], 1) << "m_Enabled last";
    const float stored = 0.123456F;
    const float tiny = 1e-7F;
    auto at = std::search(bytes.begin(), bytes.end(), reinterpret_cast<const uint8_t*>(&stored), reinterpret_cast<const uint8_t*>(&stored) + 4);
    ASSERT_NE(at, bytes.end());
    std::memcpy(&*at, &tiny, 4);

    ReadObjectFromVector(&wheel, bytes);
    wheel.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Loading keeps the stored 1e-7 where SetMass would have raised it; the limit is applied to
    // the value sent, giving 1 / 1e-5 = 100000 and not 10000000.
    EXPECT_EQ(wheel.GetMass(), tiny);
    EXPECT_EQ(KitWheel(wheel).getInverseWheelMass(), 100000.0F);
}

TEST_F(WheelColliderTest, ABodyRestsOnFourSuspensionsCompressedByAQuarterOfItsWeight)
{
    NewGround();
    GameObject& car = NewCar(Vector3f(0, 0.8F, 0));
    RunSteps(150);

    // A weight of 981 N over four springs of 10000 N/m gives about 0.0245 m of compression each.
    const float expected = 100.0F * 9.81F / (4.0F * 10000.0F);
    for (WheelCollider* wheel : m_Wheels)
    {
        ASSERT_EQ(wheel->GetRigidbody(), m_Body);
        PhysicsKit::WheelContactData contact;
        ASSERT_NE(KitWheel(*wheel).getContact(contact), nullptr);
        // An unloaded wheel reaches 0.6, its radius 0.3 plus 0.3 of travel, so what the contact
        // distance lacks of that is the compression.
        EXPECT_NEAR(0.6F - contact.contactPosition, expected, expected * 0.1F);
    }
    // With the ground at height 0 the wheels hold the centre near 0.6 - 0.0245 + 0.25 = 0.826,
    // while a car lying on its box would have it much lower.
    EXPECT_GT(car.GetComponentTransform().GetPosition().y, 0.75F) << "on its wheels, not its box";
}

// The engine never sets the torques (its wheel keeps them at zero); the kit honours them when its
// wheel shape is given them.
TEST_F(WheelColliderTest, MotorTorqueDrivesTheCarAlongItsForwardDirection)
{
    NewGround(100.0F);
    // Turned by 30 degrees, forward is no world axis, so a drive along world z would leave a
    // sideways speed.
    GameObject& car = NewCar(Vector3f(0, 0.8F, 0), 30.0F);
    Rigidbody& body = *m_Body;
    // One second at 50 steps per second lets the car settle on its springs before the torque
    // starts.
    RunSteps(50);
    SetWheelTorques(30.0F, 0.0F);
    RunSteps(50);
    const Vector3f forward = car.GetComponentTransform().TransformDirection(Vector3f(0, 0, 1));
    const Vector3f side = car.GetComponentTransform().TransformDirection(Vector3f(1, 0, 0));
    // 4 × 30 N·m at 0.3 m drive 100 kg plus four 1 kg rims: 400 / 104 m/s² for 1 s.
    EXPECT_NEAR(Dot(body.GetVelocity(), forward), 400.0F / 104.0F, 0.2F);
    EXPECT_LT(std::fabs(Dot(body.GetVelocity(), side)), 0.02F);
    EXPECT_GT(KitWheel(*m_Wheels[0]).getAxleSpeed(), 0.0F);
}

TEST_F(WheelColliderTest, BrakesStopTheCarWithinTheDistanceItsForwardCurveAllows)
{
    NewGround(100.0F);
    // Locked wheels slide at the asymptote's 100 N each, rolling ones grip up to the extremum's 200.
    const WheelFrictionCurve forward{1.0F, 200.0F, 2.0F, 100.0F, 1.0F};
    GameObject& car = NewCar(Vector3f(0, 0.8F, 0), 0.0F, &forward);
    Rigidbody& body = *m_Body;
    RunSteps(50);
    body.SetVelocity(Vector3f(0, 0, 10));
    const float start = car.GetComponentTransform().GetPosition().z;
    // A grip of 200 N at 0.3 m turns a wheel with at most 60 N·m, so a brake of 1000 N·m locks it.
    SetWheelTorques(0.0F, 1000.0F);
    // Even at the weaker 400 N the 100 kg car loses 4 m/s each second and stands after 2.5 s, well
    // within these four seconds.
    RunSteps(200);
    const float distance = car.GetComponentTransform().GetPosition().z - start;
    // v² m / (2 F) between the two forces on four wheels.
    EXPECT_GT(distance, 100.0F * 100.0F / (2.0F * 800.0F));
    EXPECT_LT(distance, 100.0F * 100.0F / (2.0F * 400.0F));
    EXPECT_LT(Magnitude(body.GetVelocity()), 0.01F) << "at rest";
    EXPECT_EQ(KitWheel(*m_Wheels[0]).getAxleSpeed(), 0.0F) << "held by the brake";
}

TEST_F(WheelColliderTest, TheSidewaysCurveStopsASlideSidewaysAndNotForwards)
{
    NewGround();
    NewCar(Vector3f(0, 0.8F, 0));
    Rigidbody& body = *m_Body;
    RunSteps(50);
    body.SetVelocity(Vector3f(2, 0, 3));
    RunSteps(25);
    EXPECT_LT(std::fabs(body.GetVelocity().x), 0.05F) << "the slide sideways stops";
    // Forwards it rolls on, less what spinning up four 1 kg rims took.
    EXPECT_NEAR(body.GetVelocity().z, 3.0F * 100.0F / 104.0F, 0.05F);
}
