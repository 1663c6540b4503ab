// Rigid bodies stepped by the fixed-step loop: write-back, interpolation, depth order, scene moves
// on deactivation, kinematic targets, forces and the guards around a refused actor.

#include "Tests/Runtime/Dynamics/PhysicsTestFixture.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/Graphics/Transform.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
// Both constants have to agree with the engine's gravity and fixed step, because the expected
// positions below are computed from them and not read back.
const float kG = 9.81F;
const float kDt = 0.02F;

// A free fall from rest after n steps of the kit's integrator.
float FallenAfter(int n)
{
    // The velocity is updated before the position, so step k moves the body by g * dt * dt * k,
    // and the sum of 1 to n is n(n + 1) / 2. Two steps give -9.81 * 0.0004 * 3 = -0.0118, where
    // the textbook half g t squared would give -0.0078.
    return -kG * kDt * kDt * float(n) * float(n + 1) * 0.5F;
}

class RigidbodyTest : public PhysicsFixture
{
};
} // namespace

TEST_F(RigidbodyTest, AShapelessBodysTransformIsTheKitPoseAfterEveryStep)
{
    Rigidbody& body = NewBody(Vector3f(0, 0, 0));
    ASSERT_NE(body.GetActor(), nullptr);
    EXPECT_FLOAT_EQ(body.GetMass(), 1.0F);
    for (int n = 1; n <= 30; ++n)
    {
        // The frame is as long as one fixed step, so n counts both frames and steps.
        ASSERT_EQ(RunFrame(0.02), 1);
        const Vector3f kit = body.GetPosition();
        const Vector3f shown = TransformOf(body).GetPosition();
        // The comparison is exact because a body without a parent or interpolation needs no
        // arithmetic on its way to the transform. The formula below gets a tolerance for the
        // rounding that builds up over 30 steps.
        EXPECT_EQ(shown.y, kit.y) << "step " << n;
        EXPECT_NEAR(kit.y, FallenAfter(n), 1e-4F) << "step " << n;
    }
}

TEST_F(RigidbodyTest, InterpolationLerpsTheLastTwoPosesAndSetPositionStopsItUntilTheNextStep)
{
    Rigidbody& body = NewBody(Vector3f(0, 0, 0));
    body.SetInterpolation(Rigidbody::kInterpolate);
    int steps = 0;
    for (int frame = 0; frame < 8; ++frame)
    {
        // A frame of 0.03 s is not a whole number of 0.02 s steps, so frames can end between two
        // steps. The returned step counts are summed because the expected pose depends on steps,
        // not frames.
        steps += RunFrame(0.03);
        const TimeManager& time = GetTimeManager();
        // Each time is narrowed to float before the subtraction; the extrapolation test below
        // shows where that order changes the result.
        const float elapsed = float(time.GetCurTime()) - float(time.GetFixedTime());
        const float t = std::clamp(elapsed / kDt, 0.0F, 1.0F);
        // The shown pose trails the kit by up to one step. With 0.01 s elapsed t is 0.5, and the
        // transform sits halfway between the last two poses.
        const float expected = FallenAfter(steps - 1) * (1.0F - t) + FallenAfter(steps) * t;
        EXPECT_NEAR(TransformOf(body).GetPosition().y, expected, 1e-4F) << "frame " << frame;
        if (frame > 0)
        {
            EXPECT_NE(TransformOf(body).GetPosition().y, body.GetPosition().y) << "between two poses, not at the kit's";
        }
    }

    const Vector3f before = TransformOf(body).GetPosition();
    body.SetPosition(Vector3f(5, -1, 0));
    EXPECT_EQ(body.GetPosition().x, 5.0F) << "the kit body moved at once";
    // The frame is too short for a step, so the kit body is at x = 5 while the transform still
    // shows the old place.
    ASSERT_EQ(RunFrame(0.001), 0);
    EXPECT_EQ(TransformOf(body).GetPosition().x, before.x) << "not interpolated until the next step";
    EXPECT_EQ(TransformOf(body).GetPosition().y, before.y);
    ASSERT_GE(RunFrame(0.02), 1);
    EXPECT_NEAR(TransformOf(body).GetPosition().x, 5.0F, 1e-5F);

    // MovePosition on a dynamic body leaves interpolation on.
    body.MovePosition(Vector3f(7, -1, 0));
    // Again no step runs. The transform staying away from 7 shows that it is still blending, in
    // contrast to SetPosition above.
    ASSERT_EQ(RunFrame(0.001), 0);
    EXPECT_NE(TransformOf(body).GetPosition().x, 7.0F);
    EXPECT_EQ(body.GetInterpolationInfo()->disabled, 0);

    // A frame two and a half steps after the last one shows the kit's pose: the blend stops at 1.
    TimeManager& time = GetTimeManager();
    // Setting the time and calling Update directly avoids the fixed steps that RunFrame would run.
    // Elapsed over step is 2.5 here, and an unclamped blend from x = 5 to 7 would land at 10.
    time.SetTime(time.GetFixedTime() + 2.5 * kDt);
    GetPhysicsManager().Update();
    EXPECT_NEAR(TransformOf(body).GetPosition().x, 7.0F, 1e-5F);
}

TEST_F(RigidbodyTest, AParentBodyIsWrittenBeforeItsChild)
{
    // Made child first, so that only the depth order can put the parent first.
    Quarn::GameObject& parentObject = NewGameObject("Parent");
    // Were the child written first, writing the parent afterwards would carry it along by 3 * 0.02
    // = 0.06 on x each step, far beyond the tolerance below.
    Rigidbody& child = NewBody(Vector3f(0, 10, 0), &parentObject.GetComponentTransform(), "Child");
    Rigidbody& parent = AddComponentOfClass<Rigidbody>(parentObject, ClassID_Rigidbody);
    parent.SetVelocity(Vector3f(3, 0, 0));
    child.SetVelocity(Vector3f(0, 0, -2));
    for (int i = 0; i < 5; ++i)
    {
        RunFrame(0.02);
        const Vector3f shown = TransformOf(child).GetPosition();
        const Vector3f kit = child.GetPosition();
        EXPECT_NEAR(shown.x, kit.x, 1e-5F);
        EXPECT_NEAR(shown.y, kit.y, 1e-5F);
        EXPECT_NEAR(shown.z, kit.z, 1e-5F);
    }
    // Five steps of 0.02 s at 3 m/s make 0.3 m; the default drag of 0 takes nothing off.
    EXPECT_NEAR(TransformOf(parent).GetPosition().x, 0.3F, 1e-5F);
}

TEST_F(RigidbodyTest, ABodySeventyLevelsDeepLogsTheDepthMessageOncePerAwake)
{
    // The 71 transforms form a single chain in which the index equals the number of ancestors, so
    // the last one has 70.
    std::vector<Transform*> chain = BuildTransformTree(71, 1);
    Rigidbody* deep = nullptr;
    Rigidbody* shallow = nullptr;
    {
        // The two frames show that the message comes from the awake and not from each step, and
        // the body at index 2 adds none. The scope closes this capture before the next one starts
        // counting.
        LogCapture log;
        deep = &AddComponentOfClass<Rigidbody>(chain.back()->GetGameObject(), ClassID_Rigidbody);
        shallow = &AddComponentOfClass<Rigidbody>(chain[2]->GetGameObject(), ClassID_Rigidbody);
        RunFrame(0.02);
        RunFrame(0.02);
        EXPECT_EQ(log.Messages(),
                  std::vector<std::string>{"Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange"});
    }
    LogCapture again;
    chain.back()->GetGameObject().Deactivate(Quarn::kDeactivateNormal);
    chain.back()->GetGameObject().Activate();
    EXPECT_EQ(again.EntryCount(), 1u) << "once more for the new awake";
    // Written after every shallower body: its world pose is its own kit pose.
    RunFrame(0.02);
    // The deep body's world position is composed through 70 parents, one of them the falling body
    // at index 2, so it gets a wider tolerance than the shallow one.
    EXPECT_NEAR(chain.back()->GetPosition().y, deep->GetPosition().y, 1e-3F);
    EXPECT_NEAR(chain[2]->GetPosition().y, shallow->GetPosition().y, 1e-4F);

    // The last list holds 63 ancestors and more, so 63 itself logs and 62 does not.
    LogCapture edge;
    AddComponentOfClass<Rigidbody>(chain[62]->GetGameObject(), ClassID_Rigidbody);
    EXPECT_EQ(edge.EntryCount(), 0u) << "62 ancestors";
    AddComponentOfClass<Rigidbody>(chain[63]->GetGameObject(), ClassID_Rigidbody);
    EXPECT_EQ(edge.EntryCount(), 1u) << "63 ancestors";
}

TEST_F(RigidbodyTest, DeactivationParksTheBodyAndReactivationKeepsItsFallingVelocity)
{
    Rigidbody& body = NewBody(Vector3f(0, 0, 0));
    for (int i = 0; i < 10; ++i)
        RunFrame(0.02);
    const Vector3f falling = body.GetVelocity();
    // Ten steps give -9.81 * 0.2 = -1.96 m/s, which makes sure there is a real velocity to lose.
    ASSERT_LT(falling.y, -1.0F);
    Quarn::GameObject& gameObject = body.GetGameObject();
    gameObject.Deactivate(Quarn::kDeactivateNormal);
    EXPECT_FALSE(body.IsActorInActiveScene());
    // The body was the sole actor, so the active scene is now empty.
    EXPECT_EQ(GetDynamicsScene()->getNbActors(), 0u);
    const float parkedAt = body.GetPosition().y;
    for (int i = 0; i < 5; ++i)
        RunFrame(0.02);
    EXPECT_EQ(body.GetPosition().y, parkedAt) << "the inactive scene never steps";
    gameObject.Activate();
    EXPECT_TRUE(body.IsActorInActiveScene());
    // The velocity must come back unchanged to the last bit, and the step after it adds one step
    // of gravity: -1.96 - 0.196 = -2.16.
    EXPECT_EQ(body.GetVelocity().y, falling.y);
    RunFrame(0.02);
    EXPECT_NEAR(body.GetVelocity().y, falling.y - kG * kDt, 1e-4F);
}

TEST_F(RigidbodyTest, AKinematicBodyFollowsItsTargetsButNotWhenMovedThroughItsTransform)
{
    Rigidbody& body = NewBody(Vector3f(0, 0, 0));
    body.SetIsKinematic(true);
    for (int i = 1; i <= 5; ++i)
    {
        // MovePosition sets a target that a kinematic body reaches within the next step, so x
        // equals i after each frame.
        body.MovePosition(Vector3f(float(i), 0, 0));
        RunFrame(0.02);
        EXPECT_FLOAT_EQ(TransformOf(body).GetPosition().x, float(i)) << "written back after MovePosition";
    }
    // A plain transform change moves the kit body at once and marks the transform as the source of
    // the pose, which suspends write-back.
    TransformOf(body).SetPosition(Vector3f(10, 0, 0));
    EXPECT_TRUE(body.IsPoseFromTransform());
    EXPECT_FLOAT_EQ(body.GetPosition().x, 10.0F) << "the transform drives the kit body";
    // The kit pose changed behind the transform's back is not written back now.
    body.GetActor()->setGlobalPosition(PhysicsKit::Vec3{20, 0, 0});
    RunFrame(0.02);
    EXPECT_FLOAT_EQ(TransformOf(body).GetPosition().x, 10.0F);
    // A new target makes the kit the source again. Without that the transform would stay at 10
    // although the kit body reached 12.
    body.MovePosition(Vector3f(12, 0, 0));
    RunFrame(0.02);
    EXPECT_FLOAT_EQ(TransformOf(body).GetPosition().x, 12.0F);

    body.AddForce(Vector3f(0, 1000, 0), 1);
    RunFrame(0.02);
    EXPECT_FLOAT_EQ(TransformOf(body).GetPosition().y, 0.0F) << "forces do not move a kinematic body";

    // Moved by animation: only the kinematic target follows, the kit body gets there in the step.
    const float before = body.GetPosition().x;
    // Setting the position silently and sending the change by hand lets the test choose the flags.
    // The animation flag is what tells this move from the SetPosition above, which moved the kit
    // body immediately.
    TransformOf(body).SetLocalPositionWithoutNotification(Vector3f(15, 0, 0));
    TransformOf(body).SendTransformChanged(kTransformChangePosition | kTransformChangeAnimation);
    EXPECT_FLOAT_EQ(body.GetPosition().x, before) << "not teleported";
    ASSERT_GE(RunFrame(0.02), 1);
    EXPECT_FLOAT_EQ(body.GetPosition().x, 15.0F);
}

TEST_F(RigidbodyTest, SettingsReachTheKitAndReadBack)
{
    Rigidbody& body = NewBody(Vector3f(0, 0, 0));
    // The reference is used to the end of the test, so it relies on none of these setters
    // replacing the actor.
    PhysicsKit::Actor& actor = *body.GetActor();
    body.SetUseGravity(false);
    EXPECT_TRUE(actor.readBodyFlag(PhysicsKit::kBodyDisableGravity));
    EXPECT_FALSE(body.GetUseGravity());
    // 0x7F has the seven lowest bits set. Masking out 0x1 leaves 0x7E, the six freeze bits for
    // position and rotation on three axes.
    body.SetConstraints(0x7F);
    EXPECT_EQ(body.GetConstraints(), 0x7E) << "bit 0x1 is not a freeze";
    EXPECT_TRUE(actor.readBodyFlag(PhysicsKit::kBodyFrozenRotZ));
    body.SetMass(3.0F);
    EXPECT_EQ(actor.getMass(), 3.0F);
    body.SetDrag(0.5F);
    EXPECT_EQ(actor.getLinearDamping(), 0.5F);

    // Releasing a position freeze wakes a sleeping body; adding one does not.
    body.SetConstraints(PhysicsKit::kBodyFrozenPosX);
    // Putting the actor to sleep directly leaves the constraints as they are, so the next two
    // calls differ only in whether they add or release a freeze.
    actor.putToSleep();
    body.SetConstraints(PhysicsKit::kBodyFrozenPosX | PhysicsKit::kBodyFrozenPosY);
    EXPECT_TRUE(body.IsSleeping());
    // Dropping the x freeze is enough to wake the body even though y stays frozen.
    body.SetConstraints(PhysicsKit::kBodyFrozenPosY);
    EXPECT_FALSE(body.IsSleeping());

    // AddForce wakes a sleeping dynamic body.
    actor.putToSleep();
    body.AddForce(Vector3f(1, 0, 0), 0);
    EXPECT_FALSE(body.IsSleeping());
}

namespace
{
// A body whose mass is already NaN when it first awakes: the kit refuses its actor.
Rigidbody& RefusedBody(Quarn::GameObject& gameObject)
{
    // The component is built by hand because the mass must already be NaN when it joins an active
    // object: that is when the actor is requested. Reset gives the other fields their defaults
    // first.
    Rigidbody* body = static_cast<Rigidbody*>(Object::Produce(ClassID_Rigidbody, 0, kMemBaseObject, kObjectCreateLocked));
    body->Reset();
    body->SetMass(NAN);
    // Captures what is logged while the refusal happens, up to the return.
    LogCapture log;
    gameObject.AddComponentInternal(body);
    return *body;
}
} // namespace

TEST_F(RigidbodyTest, ARefusedActorLeavesEveryOperationHarmless)
{
    Quarn::GameObject& gameObject = NewGameObject("Broken");
    Rigidbody& body = RefusedBody(gameObject);
    EXPECT_EQ(body.GetActor(), nullptr) << "the kit refuses a mass that is not a number";
    // From here on the body has no actor, and the calls have to cope with that. Most have no
    // result to check; getting through them is the test.
    body.AddForce(Vector3f(1, 0, 0), 0);
    body.AddRelativeTorque(Vector3f(1, 0, 0), 1);
    body.AddForceAtPosition(Vector3f(1, 0, 0), Vector3f(0, 1, 0), 0);
    body.SetVelocity(Vector3f(1, 2, 3));
    body.SetPosition(Vector3f(1, 2, 3));
    body.MoveRotation(Quaternionf());
    body.SetIsKinematic(true);
    body.SetIsKinematic(false);
    body.SetConstraints(0x7E);
    body.SetInterpolation(Rigidbody::kExtrapolate);
    body.WakeUp();
    TransformOf(body).SetPosition(Vector3f(4, 4, 4));
    // The mass is still NaN, so going through another awake does not produce an actor either.
    gameObject.Deactivate(Quarn::kDeactivateNormal);
    gameObject.Activate();
    RunFrame(0.02);
    // With no actor the velocity set above is not kept, the sleep query answers false, and neither
    // gravity nor SetPosition has displaced the transform from y = 4.
    EXPECT_EQ(body.GetVelocity().x, 0.0F);
    EXPECT_FALSE(body.IsSleeping());
    EXPECT_EQ(TransformOf(body).GetPosition().y, 4.0F);

    // The consistency check raises the mass (NaN included) to the least mass; then the kit takes it.
    body.CheckConsistency();
    // Correcting the stored mass creates nothing by itself; it takes another awake to request the
    // actor again.
    body.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(body.GetActor(), nullptr);
    EXPECT_FLOAT_EQ(body.GetMass(), 1e-7F);
}

TEST_F(RigidbodyTest, TheConsistencyCheckRaisesSmallMasses)
{
    const struct
    {
        // A test of the form mass < 1e-7 is false for NaN and would let it through, which the
        // third row catches. The fifth row pins the limit itself, which stays unchanged.
        float stored, checked;
    } cases[] = {{0.0F, 1e-7F}, {-3.0F, 1e-7F}, {NAN, 1e-7F}, {1e-8F, 1e-7F}, {1e-7F, 1e-7F}, {2.5F, 2.5F}};
    Rigidbody& body = RefusedBody(NewGameObject("Masses"));
    for (const auto& c : cases)
    {
        body.SetMass(c.stored);
        body.CheckConsistency();
        EXPECT_EQ(body.GetMass(), c.checked) << c.stored;
    }
}

TEST_F(RigidbodyTest, TheModuleInterfaceCarriesBodyStateBothWays)
{
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);
    Rigidbody& body = NewBody(Vector3f(1, 2, 3));
    body.SetInterpolation(Rigidbody::kInterpolate);
    body.SetVelocity(Vector3f(0, 1, 0));
    body.SetAngularVelocity(Vector3f(0, 0, 0.5F));
    // One step gives the body a state that is not just what was set: gravity turns the upward 1
    // m/s into about 0.80.
    RunFrame(0.02);
    IPhysics::RigidBodyState state;
    physics->GetRigidBodyState(body, &state);
    // The state is written back unmodified, so reading it again must give the same values.
    // Velocities are compared exactly, while position and rotation are allowed some rounding.
    physics->SetRigidBodyState(body, state);
    IPhysics::RigidBodyState again;
    physics->GetRigidBodyState(body, &again);
    EXPECT_NEAR(again.position.y, state.position.y, 1e-6F);
    EXPECT_NEAR(again.rotation.z, state.rotation.z, 1e-6F);
    EXPECT_EQ(again.velocity.y, state.velocity.y);
    EXPECT_EQ(again.angularVelocity.z, state.angularVelocity.z);
    // Setting the state pauses the blend just as SetPosition does in the interpolation test.
    EXPECT_EQ(body.GetInterpolationInfo()->disabled, 1) << "interpolation waits for the next step";
    EXPECT_EQ(physics->GetRigidBodyVelocity(body).y, state.velocity.y);
    EXPECT_EQ(physics->GetGravity().y, -9.81F);
}

TEST_F(RigidbodyTest, ExtrapolationRunsAheadWithTheVelocities)
{
    Rigidbody& body = NewBody(Vector3f(0, 0, 0));
    body.SetInterpolation(Rigidbody::kExtrapolate);
    // Without gravity, and with no drag by default, the speed along x stays at 2 m/s, so 0.01 s
    // past the last step puts the transform 0.02 ahead of the kit.
    body.SetUseGravity(false);
    body.SetVelocity(Vector3f(2, 0, 0));
    body.SetAngularVelocity(Vector3f(0, 3, 0));
    for (int frame = 0; frame < 4; ++frame)
    {
        RunFrame(0.03);
        const TimeManager& time = GetTimeManager();
        const float elapsed = float(time.GetCurTime()) - float(time.GetFixedTime());
        EXPECT_NEAR(TransformOf(body).GetPosition().x, body.GetPosition().x + 2.0F * elapsed, 1e-5F) << "frame " << frame;
        // A turn about y by the angular velocity (3 rad/s, damped a little) x elapsed after the kit's rotation.
        const Quaternionf shown = TransformOf(body).GetRotation();
        const Quaternionf kit = body.GetRotation();
        // For a turn about y alone, y is the sine and w the cosine of half the angle. The whole
        // run turns by roughly 3 * 0.12 = 0.36 rad, too little for the angle to wrap.
        const float kitAngle = 2.0F * std::atan2(kit.y, kit.w);
        const float shownAngle = 2.0F * std::atan2(shown.y, shown.w);
        EXPECT_NEAR(shownAngle - kitAngle, body.GetAngularVelocity().y * elapsed, 1e-5F) << "frame " << frame;
    }

    // Far into a run: both times are narrowed before the subtraction, so the elapsed time is what
    // the two floats differ by (here 0.015625), not the 0.013 the double difference would keep.
    TimeManager& time = GetTimeManager();
    // Two such steps take the time past 131072, where neighbouring floats are 0.015625 apart.
    time.SetFixedDeltaTime(65536.0F);
    time.SetTime(time.GetFixedTime() + 2.0 * 65536.0 + 0.013);
    // Advances the fixed time alone: no physics step runs, so the kit pose does not move.
    while (time.StepFixedTime())
    {
    }
    const float elapsed = float(time.GetCurTime()) - float(time.GetFixedTime());
    // Makes sure the two ways of subtracting really differ here, by about 0.0026 s. At 2 m/s that
    // is 0.005 m, well above the tolerance of the last check.
    ASSERT_GT(std::fabs(elapsed - float(time.GetCurTime() - time.GetFixedTime())), 0.001F);
    GetPhysicsManager().Update();
    EXPECT_NEAR(TransformOf(body).GetPosition().x, body.GetPosition().x + body.GetVelocity().x * elapsed, 1e-4F);
}

TEST_F(RigidbodyTest, TheGameObjectsMessagesChooseTheContactReportGroup)
{
    Rigidbody& body = NewBody(Vector3f(0, 0, 0));
    const struct
    {
        // Stay takes precedence when both collision messages are supported, and a message that has
        // nothing to do with collisions leaves the body in group 0.
        int mask, group;
    } cases[] = {{0, 0}, {Quarn::kSupportsCollisionEnterExit, 1}, {Quarn::kSupportsCollisionStay, 2},
                 {Quarn::kSupportsCollisionStay | Quarn::kSupportsCollisionEnterExit, 2}, {Quarn::kSupportsVelocityChange, 0}};
    for (const auto& c : cases)
    {
        // Passing the mask directly spares the test from adding components that handle those
        // messages.
        body.SupportedMessagesDidChange(c.mask);
        EXPECT_EQ(body.GetActor()->getGroup(), c.group) << c.mask;
    }
    // Groups 1 and 2 together get bit 0x8 on top of the 0x6 that groups 0 and 1 get, and two
    // bodies of group 0 get no flags at all.
    EXPECT_EQ(GetDynamicsScene()->getActorGroupPairFlags(1, 2), 0xEu);
    EXPECT_EQ(GetDynamicsScene()->getActorGroupPairFlags(0, 1), 0x6u);
    EXPECT_EQ(GetDynamicsScene()->getActorGroupPairFlags(0, 0), 0u);
}

TEST_F(RigidbodyTest, RootMotionSetsTheVelocityByTheGravityWeight)
{
    // Weight 1 keeps the body's own vertical velocity and adds no force; weight 0 takes the
    // animation's and adds minus gravity as a force.
    const struct
    {
        float weight;
        bool ownVertical;
        float forceY;
    } cases[] = {{1.0F, true, 0.0F}, {0.0F, false, 9.81F}};
    for (const auto& c : cases)
    {
        Rigidbody& body = NewBody(Vector3f(0, 0, 0));
        body.SetUseGravity(true);
        body.SetVelocity(Vector3f(0, -4, 0));
        GetTimeManager().SetFixedDeltaTime(0.02F);
        RootMotionData motion;
        motion.deltaPosition = Vector3f(0.1F, 0.5F, 0);
        motion.gravityWeight = c.weight;
        MessageData data;
        // The message carries a pointer to the local struct, so the receiver can set didApply in
        // it, and the struct has to outlive the send.
        data.SetPointer(&motion, ClassID_RootMotionData);
        body.GetGameObject().SendMessageAny(kAnimatorMoveBuiltin, data);
        EXPECT_TRUE(motion.didApply);
        const float inverseDelta = GetTimeManager().GetInvDeltaTime();
        // The displacement becomes a velocity by dividing by the frame's delta time: at 50 frames
        // a second 0.1 m would make 5 m/s, and the animation's 0.5 m upwards 25 m/s.
        EXPECT_NEAR(body.GetVelocity().x, 0.1F * inverseDelta, 1e-3F);
        EXPECT_NEAR(body.GetVelocity().y, c.ownVertical ? -4.0F : 0.5F * inverseDelta, 1e-3F);
        // The force cancelling gravity shows in the next step: the vertical velocity stays.
        const float before = body.GetVelocity().y;
        RunFrame(0.02);
        // On 1 kg a force of 9.81 is an acceleration of 9.81. Weight 0 therefore gives a change of
        // 0, while weight 1 falls as usual by 0.196 m/s.
        EXPECT_NEAR(body.GetVelocity().y - before, c.forceY * 0.02F - 9.81F * 0.02F, 1e-3F) << c.weight;
        DestroyObjectHighLevel(&body.GetGameObject());
    }
}

TEST_F(RigidbodyTest, ContinuousCollisionStopsAFastSphereAtTheWallsItsModeCovers)
{
    // A sphere 5 cm across at 200 m/s, 4 m a step, towards a wall 1 cm thick 5 m away.
    const struct
    {
        int mode;
        bool dynamicWall;
        bool stops;
    } cases[] = {
        {0, false, false}, {0, true, false}, {1, false, true}, {1, true, false}, {2, false, true}, {2, true, true},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        // Rows lie 3 m apart on z and the walls are 1 m wide, so no ball can reach a neighbour's
        // wall.
        const float z = float(i) * 3.0F;
        Quarn::GameObject& wall = NewInactive("Wall", Vector3f(5, 0, z));
        AddBox(wall, Vector3f(0.01F, 1, 1));
        if (c.dynamicWall)
            AddBody(wall).SetUseGravity(false);
        wall.Activate();
        Quarn::GameObject& ball = NewInactive("Ball", Vector3f(0, 0, z));
        AddSphere(ball, 0.025F);
        Rigidbody& body = AddBody(ball);
        body.SetUseGravity(false);
        body.SetCollisionDetectionMode(c.mode);
        ball.Activate();
        // The velocity is set after Activate because it goes to the actor, which does not exist
        // before the awake. Positions then run 0, 4, 8, so a ball without continuous detection is
        // never at the wall at x = 5 when a step ends.
        body.SetVelocity(Vector3f(200, 0, 0));
        RunSteps(5);
        const float ballX = TransformOf(body).GetPosition().x;
        // The wall's position is read after the steps because a dynamic wall may have been pushed.
        // A ball that passes is at x = 20 after five steps, beyond 5 + 10.
        const float wallX = wall.GetComponentTransform().GetPosition().x;
        if (c.stops)
            EXPECT_LT(ballX, wallX) << "mode " << c.mode << (c.dynamicWall ? ", dynamic wall" : ", static wall");
        else
            EXPECT_GT(ballX, wallX + 10.0F) << "mode " << c.mode << (c.dynamicWall ? ", dynamic wall" : ", static wall");
        DestroyObjectHighLevel(&ball);
        DestroyObjectHighLevel(&wall);
    }
}

// A body's mass and drags given NaN or an infinity: the component stores what it is given and the
// kit refuses it, so the kit keeps its last value and the body keeps falling at finite places.
TEST_F(RigidbodyTest, NotANumberAndInfiniteMassAndDragsLeaveTheKitBodyAsItWas)
{
    Quarn::GameObject& gameObject = NewInactive("Body", Vector3f(0, 10, 0));
    AddBox(gameObject, Vector3f(1, 1, 1));
    Rigidbody& body = AddBody(gameObject);
    gameObject.Activate();
    PhysicsKit::Actor& actor = *body.GetActor();
    struct Case
    {
        const char* name;
        // Each row pairs the component's setter with a read of the kit's own value, so one loop
        // can compare what was given with what the kit kept. The last column holds the defaults
        // the body started with.
        void (Rigidbody::*set)(float);
        std::function<float()> kitValue;
        float kept;
    } cases[] = {
        {"mass", &Rigidbody::SetMass, [&] { return actor.getMass(); }, 1.0F},
        {"drag", &Rigidbody::SetDrag, [&] { return actor.getLinearDamping(); }, 0.0F},
        {"angular drag", &Rigidbody::SetAngularDrag, [&] { return actor.getAngularDamping(); }, 0.05F},
    };
    // Every pass ends by setting the kept value again, so a later pass has one bad setting at a
    // time.
    for (const Case& c : cases)
        for (float given : {NAN, INFINITY, -INFINITY})
        {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(given));
            (body.*c.set)(given);
            EXPECT_FLOAT_EQ(c.kept, c.kitValue());
            // A step has to follow each bad value, since a NaN that did reach the kit would show
            // up in the position.
            ASSERT_EQ(RunFrame(0.02), 1);
            const Vector3f position = body.GetPosition();
            EXPECT_TRUE(std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z));
            EXPECT_LT(position.y, 10.0F);
            (body.*c.set)(c.kept);
        }
}

// Reset gives the stored fields their defaults, on a body not yet awake (fields only) and on a live
// one whose kit actor then holds them too.
TEST_F(RigidbodyTest, ResetGivesEveryStoredFieldItsDefault)
{
    // mass, drag, angular drag, use gravity, kinematic, interpolate (aligned), constraints, collision detection.
    StoredBytes expected;
    // Three floats make 12 bytes, three single bytes and the alignment bring that to 16, and two
    // 32-bit integers to 24.
    expected.Float(1).Float(0).Float(0.05F).Byte(1).Byte(0).Byte(0).Align().Int32(0).Int32(0);
    auto tail = [](Rigidbody& body) {
        dynamic_array<uint8_t> bytes;
        WriteObjectToVector(body, &bytes);
        // Takes the last 24 bytes, where the body's own fields are written, and leaves out what
        // precedes them. A field added to the class changes this number as well as the expected
        // bytes.
        return std::vector<uint8_t>(bytes.end() - 24, bytes.end());
    };
    const std::vector<uint8_t> defaults(expected.Bytes().begin(), expected.Bytes().end());
    Rigidbody& unborn = *static_cast<Rigidbody*>(Object::Produce(ClassID_Rigidbody, 0, kMemBaseObject, kObjectCreateLocked));
    unborn.Reset();
    EXPECT_EQ(tail(unborn), defaults) << "without an actor";
    DestroySingleObject(&unborn);

    Quarn::GameObject& gameObject = NewInactive("Live", Vector3f(0, 0, 0));
    AddBox(gameObject, Vector3f(1, 1, 1));
    Rigidbody& body = AddBody(gameObject);
    gameObject.Activate();
    // All eight stored fields are moved off their defaults, so a field that Reset skipped would
    // show in the bytes.
    body.SetMass(5);
    body.SetDrag(2);
    body.SetAngularDrag(3);
    body.SetUseGravity(false);
    body.SetIsKinematic(true);
    body.SetInterpolation(1);
    body.SetConstraints(0x7E);
    body.SetCollisionDetectionMode(1);
    body.Reset();
    EXPECT_EQ(tail(body), defaults) << "with an actor";
    PhysicsKit::Actor& actor = *body.GetActor();
    // The stored bytes alone would not reveal a kit actor still holding 5, 2 and 3, so its values
    // are read separately.
    EXPECT_EQ(actor.getMass(), 1.0F);
    EXPECT_EQ(actor.getLinearDamping(), 0.0F);
    EXPECT_EQ(actor.getAngularDamping(), 0.05F);
    EXPECT_TRUE(body.GetUseGravity());
    EXPECT_FALSE(body.GetIsKinematic());
}
