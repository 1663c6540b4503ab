// Constant force: the four pushes in every fixed step and their stored order, kinematic bodies left alone, and the error of
// a behaviour without a body.

#include "Tests/Runtime/Dynamics/PhysicsTestFixture.h"

#include "Runtime/Misc/BatchDelete.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
// These tests drive a ConstantForce through the stepped simulation and read the result off its
// Rigidbody, its log entries or its stored bytes. The fixture supplies the body and the steps;
// AddForce puts the behaviour on that body's game object, so the two always share one. Settings go
// in before RunSteps, and fifty steps make one second.
class ConstantForceTest : public PhysicsFixture
{
protected:
    ConstantForce& AddForce(Quarn::GameObject& gameObject)
    {
        return AddComponentOfClass<ConstantForce>(gameObject, ClassID_ConstantForce);
    }
};
} // namespace

TEST_F(ConstantForceTest, AnUpwardForceAgainstGravityLeavesPointNineteenAfterOneSecond)
{
    Rigidbody& body = NewBody(Vector3f(0, 10, 0));
    ConstantForce& force = AddForce(body.GetGameObject());
    force.SetForce(Vector3f(0, 10, 0));
    RunSteps(50);
    // The upward 10 less gravity's 9.81 leaves 0.19 m/s² on a body of mass 1, hence 0.19 m/s after
    // one second, within 1%.
    EXPECT_NEAR(body.GetVelocity().y, 0.19F, 0.19F * 0.01F);
    EXPECT_NEAR(body.GetVelocity().x, 0.0F, 1e-6F);
}

TEST_F(ConstantForceTest, LocalForcesAndTorquesTurnWithTheBodyWorldOnesDoNot)
{
    // The body turned a quarter about Z: its local +Y is the world's -X.
    const Quaternionf quarterAboutZ(0.0F, 0.0F, 0.70710678F, 0.70710678F);
    struct Case
    {
        const char* name;
        // Each case sets one of the four pushes and leaves the other three at zero, so a push
        // taken in the wrong space or as the wrong kind shows by itself.
        Vector3f force, relativeForce, torque, relativeTorque;
        Vector3f velocity, angularVelocity;
    };
    const Vector3f zero(0, 0, 0);
    const Case cases[] = {
        {"world force", Vector3f(0, 1, 0), zero, zero, zero, Vector3f(0, 1, 0), zero},
        {"local force", zero, Vector3f(0, 1, 0), zero, zero, Vector3f(-1, 0, 0), zero},
        {"world torque", zero, zero, Vector3f(0, 0.5F, 0), zero, zero, Vector3f(0, 0.5F, 0)},
        {"local torque", zero, zero, zero, Vector3f(0, 0.5F, 0), zero, Vector3f(-0.5F, 0, 0)},
    };
    for (const Case& c : cases)
    {
        Rigidbody& body = NewBody(Vector3f(0, 10, 0));
        body.SetUseGravity(false);
        // Drag would eat into the turning speed; without it a torque of 0.5 held for one second is
        // expected to give the full 0.5 rad/s.
        body.SetAngularDrag(0.0F);
        TransformOf(body).SetRotation(quarterAboutZ);
        ConstantForce& force = AddForce(body.GetGameObject());
        force.SetForce(c.force);
        force.SetRelativeForce(c.relativeForce);
        force.SetTorque(c.torque);
        force.SetRelativeTorque(c.relativeTorque);
        RunSteps(50);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_NEAR(body.GetVelocity()[axis], c.velocity[axis], 0.01F) << c.name << " axis " << axis;
            EXPECT_NEAR(body.GetAngularVelocity()[axis], c.angularVelocity[axis], 0.02F) << c.name << " axis " << axis;
        }
        // The next case starts at the same position, so this object goes first.
        DestroyObjectHighLevel(&body.GetGameObject());
    }
}

TEST_F(ConstantForceTest, AKinematicBodyIsUntouchedAndNothingIsLogged)
{
    Rigidbody& body = NewBody(Vector3f(0, 10, 0));
    body.SetIsKinematic(true);
    AddForce(body.GetGameObject()).SetForce(Vector3f(100, 100, 0));
    // Created after the setup, so the count covers the ten steps alone.
    LogCapture log;
    RunSteps(10);
    // Exact equality is meant: neither the push of 100 nor gravity may move the body at all.
    EXPECT_EQ(body.GetPosition().x, 0.0F);
    EXPECT_EQ(body.GetPosition().y, 10.0F);
    EXPECT_EQ(log.EntryCount(), 0u);
}

TEST_F(ConstantForceTest, WithoutARigidbodyEveryFixedStepLogsTheError)
{
    Rigidbody& body = NewBody(Vector3f(0, 10, 0));
    ConstantForce& force = AddForce(body.GetGameObject());
    RunSteps(2);
    // The body goes although the behaviour needs it (as a script removing it could make it go).
    DestroyObjectHighLevel(&body, true);
    // Capturing starts once the body is gone, so the two good steps and the removal itself stay
    // out of the count of three.
    LogCapture log;
    RunSteps(3);
    ASSERT_EQ(log.EntryCount(), 3u);
    for (const CapturedLogEntry& entry : log.Entries())
    {
        EXPECT_EQ(entry.message, "ConstantForce requires a Rigidbody component, but non is present.");
        // The entry must point at the behaviour, not at its game object.
        EXPECT_EQ(entry.objectInstanceID, force.GetInstanceID());
        EXPECT_EQ(entry.type, LogType_Error);
    }
    // Disabled, it stays quiet.
    force.SetEnabled(false);
    // The three earlier entries would otherwise still be counted.
    log.Clear();
    RunSteps(2);
    EXPECT_EQ(log.EntryCount(), 0u);
}

TEST_F(ConstantForceTest, TheFourVectorsAreStoredInOrderAndResetZeroesThem)
{
    ConstantForce& force = AddForce(NewBody(Vector3f(0, 10, 0)).GetGameObject());
    // The values 1 to 12 are all different, so two exchanged vectors or components change the
    // bytes.
    force.SetForce(Vector3f(1, 2, 3));
    force.SetRelativeForce(Vector3f(4, 5, 6));
    force.SetTorque(Vector3f(7, 8, 9));
    force.SetRelativeTorque(Vector3f(10, 11, 12));
    // The Behaviour's fields come first; the four vectors end the stored form.
    const dynamic_array<uint8_t> bytes = WrittenBytes(force);
    StoredBytes expected;
    for (int i = 1; i <= 12; ++i)
        expected.Float(float(i));
    // The comparison steps back from the end by the expected length, 48 bytes for twelve floats,
    // so the data must be at least that long.
    ASSERT_GE(bytes.size(), expected.Bytes().size());
    EXPECT_TRUE(std::equal(expected.Bytes().begin(), expected.Bytes().end(), bytes.end() - long(expected.Bytes().size())));

    force.Reset();
    // The values are copied here, after Reset, so they are the zeroed ones.
    const struct
    {
        const char* name;
        Vector3f value;
    } fields[] = {{"force", force.GetForce()},
                  {"relative force", force.GetRelativeForce()},
                  {"torque", force.GetTorque()},
                  {"relative torque", force.GetRelativeTorque()}};
    for (const auto& f : fields)
        EXPECT_EQ(f.value, Vector3f(0, 0, 0)) << f.name;
}
