// 2D bodies through the fixed step: a settling stack, parent-first write-back, the turn about z
// taken from the body, sleeping bodies left alone, interpolation and extrapolation between steps,
// the reset of a body that went to NaN, and the mass rule.

#include "Tests/Runtime/Physics2D/Physics2DTestFixture.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <random>

#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class Rigidbody2DTest : public Physics2DFixture
{
};

// The axis must have unit length, or the result is not a unit quaternion. The angle is in radians
// and enters halved: a quarter turn about z gives (0, 0, 0.7071, 0.7071).
Quaternionf AxisAngle(const Vector3f& axis, float radians)
{
    const float s = std::sin(radians * 0.5F);
    return Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(radians * 0.5F));
}

// Inertia about the centre of mass as Box2D holds it.
float CentralInertia(const b2Body& body)
{
    // GetInertia is taken about the body's origin, so the share that comes from the distance to
    // the centre of mass is subtracted. For mass 2.5 at distance 2 that share is 2.5 * 4 = 10.
    return body.GetInertia() - body.GetMass() * b2Dot(body.GetLocalCenter(), body.GetLocalCenter());
}
} // namespace

TEST_F(Rigidbody2DTest, AStackOfTenBoxesSettlesAndSleepsWithTransformsOnTheBodies)
{
    // Centred at -0.5 and 1 high, the ground has its top at y = 0, so box i should come to rest
    // with its centre at 0.5 + i. It gets no rigid body and so does not fall.
    Quarn::GameObject& ground = NewObject(Vector3f(0, -0.5F, 0));
    AddBox(ground, Vector2f(20, 1));
    std::vector<Rigidbody2D*> boxes;
    for (int i = 0; i < 10; ++i)
    {
        // The spacing of 1.01 leaves a small gap between neighbours, so the boxes start apart and
        // have to settle. The depth of 2 is there to be found unchanged at the end.
        Quarn::GameObject& object = NewObject(Vector3f(0, 0.5F + float(i) * 1.01F, 2.0F));
        boxes.push_back(&AddBody(object));
        AddBox(object);
    }
    RunSteps(150);
    for (int i = 0; i < 10; ++i)
    {
        const b2Body& body = *boxes[size_t(i)]->GetBody();
        // The tolerance grows from 0.02 for the lowest box to 0.2 for the top one, because the
        // small overlap that each contact allows adds up through the stack.
        EXPECT_NEAR(body.GetPosition().y, 0.5F + float(i), 0.02F * float(i + 1)) << "box " << i;
        EXPECT_TRUE(boxes[size_t(i)]->IsSleeping()) << "box " << i;
        const Vector3f shown = TransformOf(*boxes[size_t(i)]).GetPosition();
        // Written at the last step the box was awake in.
        EXPECT_NEAR(shown.x, body.GetPosition().x, 5e-4F);
        EXPECT_NEAR(shown.y, body.GetPosition().y, 5e-4F);
        EXPECT_EQ(shown.z, 2.0F) << "the transform keeps its depth";
    }
}

TEST_F(Rigidbody2DTest, AParentBodyIsWrittenBeforeItsChildAndATiltAboutXStays)
{
    // The child is made first, so that only the depth order can put the parent first.
    Quarn::GameObject& parentObject = NewObject(Vector3f(0, 0, 0));
    Quarn::GameObject& childObject = NewObject(Vector3f(0, 3, 0), &parentObject.GetComponentTransform());
    Rigidbody2D& child = AddBody(childObject);
    Rigidbody2D& parent = AddBody(parentObject);
    parent.SetVelocity(Vector2f(3, 0));
    child.SetVelocity(Vector2f(0, 2));
    // The tilt is about x, which a 2D body cannot represent. It has to survive in the transform
    // while the body supplies only the turn about z.
    const Quaternionf tilt = AxisAngle(Vector3f(1, 0, 0), 0.5F);
    parentObject.GetComponentTransform().SetRotation(tilt);
    // Set on the Box2D body itself, in radians per second. The component's own angular velocity is
    // in degrees.
    parent.GetBody()->SetAngularVelocity(1.5F);
    for (int i = 0; i < 5; ++i)
    {
        RunSteps(1);
        // If the child were written first, moving the parent afterwards would carry it along, and
        // it would end up off its body by the parent's motion in that step. Checking after each
        // step catches this before later writes can hide it.
        const Vector3f shown = TransformOf(child).GetPosition();
        EXPECT_NEAR(shown.x, child.GetBody()->GetPosition().x, 1e-5F) << "step " << i;
        EXPECT_NEAR(shown.y, child.GetBody()->GetPosition().y, 1e-5F) << "step " << i;
        // The body's turn stands on the left, so it is applied in world space on top of the tilt.
        // The other order would turn about the tilted axis.
        const Quaternionf expected = AxisAngle(Vector3f(0, 0, 1), parent.GetBody()->GetAngle()) * tilt;
        const Quaternionf rotation = TransformOf(parent).GetRotation();
        EXPECT_NEAR(rotation.x, expected.x, 1e-5F);
        EXPECT_NEAR(rotation.y, expected.y, 1e-5F);
        EXPECT_NEAR(rotation.z, expected.z, 1e-5F);
        EXPECT_NEAR(rotation.w, expected.w, 1e-5F);
    }
}

TEST_F(Rigidbody2DTest, ASleepingBodyIsNotWritten)
{
    Rigidbody2D& body = AddBody(NewObject(Vector3f(0, 0, 0)));
    body.GetBody()->SetAwake(false);
    // The transform is moved without telling the body, which leaves the two apart on purpose. A
    // write-back during the next steps would pull the 7 back to 0.
    TransformOf(body).SetPositionWithoutNotification(Vector3f(7, 7, 0));
    RunSteps(2);
    EXPECT_EQ(TransformOf(body).GetPosition().x, 7.0F);
    EXPECT_EQ(body.GetBody()->GetPosition().x, 0.0F);
    // Once awake, the body is written again and the transform returns to x = 0. Only x is
    // compared, since gravity moves y.
    body.GetBody()->SetAwake(true);
    RunSteps(1);
    EXPECT_EQ(TransformOf(body).GetPosition().x, 0.0F);
}

TEST_F(Rigidbody2DTest, InterpolationClampsTheBlendAndExtrapolationUsesTheWholeElapsedTime)
{
    Rigidbody2D& blended = AddBody(NewObject(Vector3f(0, 0, 0)));
    Rigidbody2D& predicted = AddBody(NewObject(Vector3f(0, 5, 0)));
    for (Rigidbody2D* body : {&blended, &predicted})
    {
        // Without gravity the motion is a steady 2 units per second along x, so the extrapolated
        // place is simply the current one plus 2 * elapsed.
        body->SetGravityScale(0.0F);
        body->SetVelocity(Vector2f(2, 0));
    }
    blended.SetInterpolation(Rigidbody2D::kInterpolate);
    predicted.SetInterpolation(Rigidbody2D::kExtrapolate);
    predicted.GetBody()->SetAngularVelocity(1.0F);
    RunSteps(3);
    // Frames that land between steps, then a pass more than one (now shorter) step after the last.
    bool sawLateFrame = false;
    // The -1.0 is no frame length but marks the late pass. There the fixed step is shortened and
    // the manager updated directly, so the time since the last step exceeds one step without a new
    // step being run.
    for (double frame : {0.005, 0.01, -1.0})
    {
        if (frame > 0.0)
            RunFrame(frame);
        else
        {
            GetTimeManager().SetFixedDeltaTime(0.004F);
            GetPhysics2DManager()->DynamicUpdate();
        }
        const TimeManager& time = GetTimeManager();
        const float elapsed = float(time.GetCurTime()) - float(time.GetFixedTime());
        // An elapsed time of 0.015 over a step of 0.004, for instance, gives 3.75, which is
        // clamped to 1: the blended body stops at its current position. The predicted body has no
        // such limit and moves on by 2 * 0.015 = 0.03.
        const float t = std::min(std::max(elapsed / time.GetFixedDeltaTime(), 0.0F), 1.0F);
        sawLateFrame = sawLateFrame || elapsed > time.GetFixedDeltaTime();
        const RigidbodyMovementState2D& a = blended.GetMovementState();
        EXPECT_NEAR(TransformOf(blended).GetPosition().x, a.previousPosition.x * (1.0F - t) + a.currentPosition.x * t, 1e-5F) << frame;
        // The two states must differ, or the blend would give the same place for every t and the
        // check above would prove nothing.
        EXPECT_LT(a.previousPosition.x, a.currentPosition.x);
        const RigidbodyMovementState2D& b = predicted.GetMovementState();
        EXPECT_NEAR(TransformOf(predicted).GetPosition().x, b.currentPosition.x + 2.0F * elapsed, 1e-4F) << frame;
        // The angular velocity is read from the body and not taken as the 1.0 set above, because
        // damping has reduced it during the steps.
        const Quaternionf expected = AxisAngle(Vector3f(0, 0, 1), elapsed * predicted.GetBody()->GetAngularVelocity()) * b.currentRotation;
        EXPECT_NEAR(TransformOf(predicted).GetRotation().z, expected.z, 1e-4F) << frame;
    }
    EXPECT_TRUE(sawLateFrame) << "a frame more than one step after the last step";

    // Far into a run: both times are narrowed before the subtraction, so the elapsed time is what
    // the two floats differ by (here 0.015625), not the 0.013 the double difference would keep.
    TimeManager& time = GetTimeManager();
    // From 131072 up to 262144 neighbouring floats lie 1/64 = 0.015625 apart. Two steps of 65536
    // bring both times into that range, where a remainder of 0.013 can no longer be held exactly.
    time.SetFixedDeltaTime(65536.0F);
    time.SetTime(time.GetFixedTime() + 2.0 * 65536.0 + 0.013);
    // The empty loop lets the clock take the fixed steps that are due until none is left. No
    // physics step is called in it, so the bodies keep the movement states of the last real step.
    while (time.StepFixedTime())
    {
    }
    const float elapsed = float(time.GetCurTime()) - float(time.GetFixedTime());
    // Makes sure that narrowing matters here: 0.015625 and 0.013 differ by about 0.0026. At 2
    // units per second that is about 0.005 units, far above the tolerance of the last check, so an
    // elapsed time kept in double would fail it.
    ASSERT_GT(std::fabs(elapsed - float(time.GetCurTime() - time.GetFixedTime())), 0.001F);
    GetPhysics2DManager()->DynamicUpdate();
    EXPECT_NEAR(TransformOf(predicted).GetPosition().x, predicted.GetMovementState().currentPosition.x + 2.0F * elapsed, 1e-4F);
}

TEST_F(Rigidbody2DTest, ABodyThatWentToNaNIsPutBackAtTheOriginStopped)
{
    // The start is away from the origin, so a body left where it was cannot pass for one that was
    // put back. The depth of 1 must outlast the reset, as it is no part of the 2D state.
    Rigidbody2D& body = AddBody(NewObject(Vector3f(4, 4, 1)));
    AddBox(body.GetGameObject());
    body.SetVelocity(Vector2f(std::nanf(""), 0));
    RunSteps(1);
    EXPECT_EQ(body.GetBody()->GetPosition().x, 0.0F);
    EXPECT_EQ(body.GetBody()->GetPosition().y, 0.0F);
    EXPECT_EQ(body.GetBody()->GetLinearVelocity().x, 0.0F);
    EXPECT_EQ(body.GetBody()->GetAngularVelocity(), 0.0F);
    EXPECT_EQ(TransformOf(body).GetPosition().x, 0.0F);
    EXPECT_EQ(TransformOf(body).GetPosition().z, 1.0F);
}

TEST_F(Rigidbody2DTest, TheMassRuleHoldsForTriggersOffsetCollidersAndRandomLayouts)
{
    Rigidbody2D& body = AddBody(NewObject(Vector3f(0, 0, 0)));
    body.SetMass(2.5F);
    BoxCollider2D& trigger = AddComponentOfClass<BoxCollider2D>(body.GetGameObject(), ClassID_BoxCollider2D);
    trigger.SetIsTrigger(true);
    trigger.SetSize(Vector2f(4, 4));
    // A trigger adds nothing to the mass data: the body keeps its set mass and an inertia of 1.
    // Counted as solid, the 4 by 4 box would give 2.5 * (16 + 16) / 12, about 6.67.
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 2.5F);
    EXPECT_FLOAT_EQ(body.GetBody()->GetInertia(), 1.0F);
    // Fixing the angle takes the inertia to 0. It is released again before the next part, which
    // needs a real inertia to measure.
    body.SetFixedAngle(true);
    EXPECT_FLOAT_EQ(body.GetBody()->GetInertia(), 0.0F);
    body.SetFixedAngle(false);

    // A unit box centred at (2, 0): the centre of mass follows it, the mass stays.
    BoxCollider2D& box = AddBox(body.GetGameObject());
    box.SetCenter(Vector2f(2, 0));
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 2.5F);
    EXPECT_NEAR(body.GetBody()->GetLocalCenter().x, 2.0F, 1e-5F);
    // A unit square's own inertia is 1/6 of its mass: scaled to 2.5.
    EXPECT_NEAR(CentralInertia(*body.GetBody()), 2.5F / 6.0F, 1e-4F);
    // A second solid collider changes how the mass is spread but not its total, which stays at the
    // value set on the body.
    AddCircle(body.GetGameObject(), 0.25F);
    EXPECT_FLOAT_EQ(body.GetBody()->GetMass(), 2.5F);

    std::mt19937 random(54);
    // Offsets of up to 1000 meet sizes down to 0.0001. Moving the inertia to the centre of mass
    // then subtracts nearly equal floats, where rounding could swallow a small shape's own share.
    std::uniform_real_distribution<float> coordinate(-1000.0F, 1000.0F);
    std::uniform_real_distribution<float> extent(0.0001F, 3.0F);
    for (int layout = 0; layout < 200; ++layout)
    {
        Quarn::GameObject& object = NewObject(Vector3f(coordinate(random), coordinate(random), 0));
        Rigidbody2D& randomBody = AddBody(object);
        randomBody.SetMass(extent(random));
        const int count = 1 + int(random() % 4);
        for (int i = 0; i < count; ++i)
        {
            if (random() % 2 == 0)
                AddBox(object, Vector2f(extent(random), extent(random))).SetCenter(Vector2f(coordinate(random), coordinate(random)));
            else
                AddCircle(object, extent(random)).SetCenter(Vector2f(coordinate(random), coordinate(random)));
        }
        EXPECT_FLOAT_EQ(randomBody.GetBody()->GetMass(), randomBody.GetMass()) << layout;
        EXPECT_GT(randomBody.GetBody()->GetInertia(), 0.0F) << layout;
        // Each layout is destroyed before the next one, so the bodies do not pile up in the world
        // over 200 rounds.
        DestroyObjectHighLevel(&object);
    }
}

TEST_F(Rigidbody2DTest, RootMotionMovesKinematicBodiesAndDrivesDynamicOnesForOneStep)
{
    const float quarterTurn = 1.5707964F;
    Rigidbody2D& kinematic = AddBody(NewObject(Vector3f(1, 2, 0)));
    kinematic.SetIsKinematic(true);
    RootMotionData motion;
    // The move adds to the position: (1 + 3, 2 - 1) = (4, 1). The z part of 7 has no place in a 2D
    // body.
    motion.deltaPosition = Vector3f(3, -1, 7);
    motion.targetRotation = AxisAngle(Vector3f(0, 0, 1), quarterTurn);
    MessageData data;
    data.SetPointer(&motion, ClassID_RootMotionData);
    kinematic.GetGameObject().SendMessageAny(kAnimatorMoveBuiltin, data);
    EXPECT_TRUE(motion.didApply);
    EXPECT_FLOAT_EQ(kinematic.GetBody()->GetPosition().x, 4.0F);
    EXPECT_FLOAT_EQ(kinematic.GetBody()->GetPosition().y, 1.0F);
    EXPECT_NEAR(kinematic.GetBody()->GetAngle(), quarterTurn, 1e-5F);
    // An applied record is left alone by the next receiver.
    kinematic.ApplyRootMotionBuiltin(&motion);
    EXPECT_FLOAT_EQ(kinematic.GetBody()->GetPosition().x, 4.0F);

    // Gravity weight 0: gravity is cancelled for the step, and the turn is reached in one step.
    Rigidbody2D& dynamic = AddBody(NewObject(Vector3f(0, 0, 0)));
    dynamic.GetBody()->SetAngularVelocity(0.5F);
    RootMotionData still;
    still.targetRotation = AxisAngle(Vector3f(0, 0, 1), quarterTurn);
    still.gravityWeight = 0.0F;
    dynamic.ApplyRootMotionBuiltin(&still);
    // A quarter turn in a step of 0.02 needs about 78.5 radians per second. While that drive
    // lasts, the component reports the velocity from before it, 0.5 radians or about 28.65 degrees
    // per second.
    EXPECT_NEAR(dynamic.GetAngularVelocity(), 0.5F * 57.29578F, 1e-3F) << "the saved velocity while the move lasts";
    // Exactly one step has to run: with none the turn would not have happened, and the drive is
    // meant to last for one step only.
    ASSERT_EQ(RunFrame(0.02), 1);
    EXPECT_NEAR(dynamic.GetBody()->GetLinearVelocity().y, 0.0F, 1e-5F);
    EXPECT_NEAR(dynamic.GetBody()->GetAngle(), quarterTurn, 1e-4F);
    // The tolerance is tight enough to tell restoring from damping: one damped step would leave
    // 0.5 / (1 + 0.02 * 0.05), about 0.4995.
    EXPECT_NEAR(dynamic.GetBody()->GetAngularVelocity(), 0.5F, 1e-6F) << "restored after the step";
    EXPECT_NEAR(dynamic.GetBody()->GetAngularDamping(), 0.05F, 1e-7F);
}

TEST_F(Rigidbody2DTest, SettingsOnALiveBodyWakeItOnlyWhereTheyShould)
{
    Rigidbody2D& body = AddBody(NewObject(Vector3f(0, 0, 0)));
    body.SetMass(2.0F);
    struct Case
    {
        const char* what;
        void (*change)(Rigidbody2D&);
        bool awake;
    };
    // The impulse stands last because the velocity it leaves is read after the loop: 4 / 2 = 2
    // with the mass set above.
    const Case cases[] = {
        {"gravity scale 0", [](Rigidbody2D& b) { b.SetGravityScale(0.0F); }, false},
        {"gravity scale 2", [](Rigidbody2D& b) { b.SetGravityScale(2.0F); }, true},
        {"sleep mode 2", [](Rigidbody2D& b) { b.SetSleepMode(2); }, false},
        {"sleep mode 0", [](Rigidbody2D& b) { b.SetSleepMode(0); }, true},
        {"impulse", [](Rigidbody2D& b) { b.AddForce(Vector2f(4, 0), 1); }, true},
    };
    for (const Case& c : cases)
    {
        // The mode left by the case before is put back first and the body put to sleep after that,
        // so whatever the mode change does to its sleep state cannot reach the change under test.
        body.SetSleepMode(1);
        body.GetBody()->SetAwake(false);
        c.change(body);
        EXPECT_EQ(!body.IsSleeping(), c.awake) << c.what;
    }
    EXPECT_FLOAT_EQ(body.GetVelocity().x, 2.0F) << "an impulse adds force over mass";
    body.SetIsKinematic(true);
    EXPECT_EQ(body.GetVelocity().x, 0.0F) << "made kinematic, it stops";
    body.AddForce(Vector2f(4, 0), 1);
    EXPECT_EQ(body.GetVelocity().x, 0.0F) << "forces move dynamic bodies only";
}

// The 2D settings a script or a stored file can make NaN or infinite: infinities are clamped to
// the range; a NaN, which Box2D cannot take, becomes the body field's default, the least radius,
// or a material value of 0. Box2D holds what the component holds.
TEST_F(Rigidbody2DTest, NotANumberAndInfiniteSettingsOfBodiesCirclesAndMaterials)
{
    Quarn::GameObject& gameObject = NewObject(Vector3f(0, 0, 0));
    Rigidbody2D& body = AddBody(gameObject);
    CircleCollider2D& circle = AddCircle(gameObject);
    // The material belongs to no game object, so this test destroys it itself at the end.
    PhysicsMaterial2D& material =
        *static_cast<PhysicsMaterial2D*>(Object::Produce(ClassID_PhysicsMaterial2D, 0, kMemBaseObject, kObjectCreateLocked));
    struct Case
    {
        const char* name;
        // These setters capture the objects above by reference, which a plain function pointer
        // could not do. Each returns what the component holds after the set; those for mass and
        // gravity scale also compare it with the Box2D body.
        std::function<float(float)> setAndRead;
        float forNaN, forInf, forMinusInf;
    } cases[] = {
        {"mass", [&](float v) { body.SetMass(v); EXPECT_EQ(body.GetMass(), body.GetBody()->GetMass()); return body.GetMass(); },
         1.0F, 1e6F, 0.0001F},
        {"gravity scale", [&](float v) { body.SetGravityScale(v); EXPECT_EQ(body.GetGravityScale(), body.GetBody()->GetGravityScale()); return body.GetGravityScale(); },
         1.0F, 1e6F, -1e6F},
        {"circle radius", [&](float v) { circle.SetRadius(v); return circle.GetRadius(); }, 0.0001F, 1e6F, 0.0001F},
        {"friction", [&](float v) { material.SetFriction(v); static_cast<Object&>(material).CheckConsistency(); return material.GetFriction(); },
         0.0F, 100000.0F, 0.0F},
        {"bounciness", [&](float v) { material.SetBounciness(v); static_cast<Object&>(material).CheckConsistency(); return material.GetBounciness(); },
         0.0F, 100000.0F, 0.0F},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The comparisons are exact, since a clamp returns the limit itself. A NaN that got
        // through would fail as well, because it equals nothing.
        EXPECT_EQ(c.forNaN, c.setAndRead(NAN));
        EXPECT_EQ(c.forInf, c.setAndRead(INFINITY));
        EXPECT_EQ(c.forMinusInf, c.setAndRead(-INFINITY));
    }
    DestroySingleObject(&material);
}

// The body's stored fields: their Reset values, and what the consistency check makes of stored
// values outside their ranges (the float clamps and the three small enumerations' fallbacks).
TEST_F(Rigidbody2DTest, StoredSettingsHaveTheirDefaultsAndAreBroughtIntoRange)
{
    Quarn::GameObject& gameObject = NewObject(Vector3f(0, 0, 0));
    Rigidbody2D& body = AddBody(gameObject);
    // From the end: the four floats, then five bytes and their alignment.
    struct Stored
    {
        float mass, linearDrag, angularDrag, gravityScale;
        uint8_t fixedAngle, isKinematic, interpolate, sleepingMode, collisionDetection;
    };
    auto read = [&] {
        dynamic_array<uint8_t> bytes;
        WriteObjectToVector(body, &bytes);
        Stored s;
        const uint8_t* tail = bytes.data() + bytes.size() - 24;
        std::memcpy(&s.mass, tail, 16);
        std::memcpy(&s.fixedAngle, tail + 16, 5);
        return s;
    };
    // The body is written out first and only the tail replaced, so the rest of the data stays
    // valid for reading. The consistency check then runs on what was loaded, and read() shows the
    // result.
    auto load = [&](const Stored& s) {
        dynamic_array<uint8_t> bytes;
        WriteObjectToVector(body, &bytes);
        uint8_t* tail = bytes.data() + bytes.size() - 24;
        std::memcpy(tail, &s.mass, 16);
        std::memcpy(tail + 16, &s.fixedAngle, 5);
        ReadObjectFromVector(&body, bytes);
        static_cast<Object&>(body).CheckConsistency();
    };
    // Reset comes first so that the values read are its own and not those left by adding the body
    // to the scene.
    static_cast<Object&>(body).Reset();
    const Stored defaults = read();
    EXPECT_EQ(defaults.mass, 1.0F);
    EXPECT_EQ(defaults.linearDrag, 0.0F);
    EXPECT_EQ(defaults.angularDrag, 0.05F);
    EXPECT_EQ(defaults.gravityScale, 1.0F);
    EXPECT_EQ(defaults.fixedAngle, 0);
    EXPECT_EQ(defaults.isKinematic, 0);
    EXPECT_EQ(defaults.interpolate, 0);
    EXPECT_EQ(defaults.sleepingMode, 1);
    EXPECT_EQ(defaults.collisionDetection, 0);

    // For the three small enumerations the rows mark the edges: interpolate and sleepingMode keep
    // 2 but fall back from 3 to 0 and 1, while collisionDetection keeps 1 and falls back from 2 to
    // 0. They fall back to the default and are not clamped to the nearest value, as the floats
    // are.
    struct Case
    {
        const char* name;
        Stored stored, expected;
    } cases[] = {
        {"below", {0.0F, -1.0F, -1.0F, -5e6F, 0, 0, 3, 3, 2}, {0.0001F, 0.0F, 0.0F, -1e6F, 0, 0, 0, 1, 0}},
        {"above", {5e6F, 5e6F, 5e6F, 5e6F, 1, 1, 255, 200, 9}, {1e6F, 1e6F, 1e6F, 1e6F, 1, 1, 0, 1, 0}},
        {"inside", {2.5F, 0.5F, 0.25F, -2.0F, 1, 0, 2, 2, 1}, {2.5F, 0.5F, 0.25F, -2.0F, 1, 0, 2, 2, 1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each load overwrites all nine fields, so no case depends on what the one before left in
        // the body.
        load(c.stored);
        const Stored s = read();
        EXPECT_EQ(s.mass, c.expected.mass);
        EXPECT_EQ(s.linearDrag, c.expected.linearDrag);
        EXPECT_EQ(s.angularDrag, c.expected.angularDrag);
        EXPECT_EQ(s.gravityScale, c.expected.gravityScale);
        EXPECT_EQ(s.fixedAngle, c.expected.fixedAngle);
        EXPECT_EQ(s.isKinematic, c.expected.isKinematic);
        EXPECT_EQ(s.interpolate, c.expected.interpolate);
        EXPECT_EQ(s.sleepingMode, c.expected.sleepingMode);
        EXPECT_EQ(s.collisionDetection, c.expected.collisionDetection);
    }
}
