// The character controller on the kit: moves against walls, steps and slopes, the hit messages and
// what their handlers may do, teleports, root motion and the capsule's extents.

#include "Tests/Runtime/Dynamics/PhysicsTestFixture.h"

#include <functional>

#include "Runtime/Animation/RootMotionData.h"
#include "Runtime/Dynamics/RaycastHit.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/StoredBytes.h"

using Quarn::GameObject;

namespace
{
// SetUp registers the listening component under this id and ExtraClassIDs names it to the fixture,
// so both have to use the same constant.
const int kHitReceiverClass = ClassID_Light;

struct HeardHit
{
    Collider* collider;
    Vector3f normal;
    // 0 for a hit from a move the test itself makes, 1 for a hit from a move made inside the
    // action of another hit.
    int depth;
};

// HearHit is registered as a plain function pointer and can capture nothing, so the list, the
// action and the depth live in function statics. They outlast a test, which is why SetUp resets
// all three.
std::vector<HeardHit>& HeardHits()
{
    static std::vector<HeardHit> hits;
    return hits;
}

std::function<void(const RecordedControllerColliderHit&)>& OnHit()
{
    static std::function<void(const RecordedControllerColliderHit&)> action;
    return action;
}

int& Depth()
{
    static int depth = 0;
    return depth;
}

// The hit is recorded before the action runs, so the hits of a move made inside the action come
// after the hit that caused it. Only the copied fields outlive the call.
void HearHit(Object*, int, MessageData& data)
{
    const RecordedControllerColliderHit& hit = *data.GetPointer<RecordedControllerColliderHit>();
    HeardHits().push_back(HeardHit{hit.collider, hit.normal, Depth()});
    // An empty std::function throws when called, so a test that sets no action just records.
    if (OnHit())
    {
        ++Depth();
        OnHit()(hit);
        --Depth();
    }
}

void InitHitReceiver()
{
    GameObject::RegisterMessageHandler(kHitReceiverClass, kControllerColliderHit, &HearHit, ClassID_MonoObject);
}

// A controller made with listen set carries a second component, whose handler is HearHit. A hit
// message from Move thus lands in HeardHits and then runs the action a test has put in OnHit, all
// before Move returns.
class CharacterControllerTest : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        LeaveProbeClass<kHitReceiverClass>(ClassID_Component, &InitHitReceiver);
        HeardHits().clear();
        OnHit() = nullptr;
        Depth() = 0;
        PhysicsFixture::SetUp();
    }
    void TearDown() override
    {
        // The actions capture locals of the test body by reference, and those are gone by now.
        // Dropping the action before the base tears down keeps a late hit from calling into them.
        OnHit() = nullptr;
        PhysicsFixture::TearDown();
    }
    std::vector<int> ExtraClassIDs() const override { return {kHitReceiverClass}; }

    // A controller (radius 0.3, height 2, skin 0.08) standing on the ground at (x, z).
    CharacterController& NewController(float x, float z, bool listen = false)
    {
        // Half the height of 2 plus the skin of 0.08 gives 1.08; the further 0.001 starts the
        // capsule just clear of a ground at y = 0.
        GameObject& gameObject = NewInactive("Player", Vector3f(x, 1.081F, z));
        CharacterController& controller = AddComponentOfClass<CharacterController>(gameObject, ClassID_CharacterController);
        // The listener is added while the object is still inactive, so it is in place when the
        // controller activates.
        if (listen)
            AddComponentOfClass<ProbeComponentBase>(gameObject, kHitReceiverClass);
        gameObject.Activate();
        return controller;
    }
    static BoxCollider& NewStaticBox(const Vector3f& center, const Vector3f& size, const Quaternionf& rotation = Quaternionf::identity())
    {
        GameObject& gameObject = NewInactive("Box", center);
        gameObject.GetComponentTransform().SetRotation(rotation);
        BoxCollider& box = AddBox(gameObject, size);
        gameObject.Activate();
        return box;
    }
    // Only the flags of the last move come back, so a contact made and lost on the way does not
    // show. With n = 0 the result is 0.
    static uint32_t Walk(CharacterController& controller, const Vector3f& step, int n)
    {
        uint32_t flags = 0;
        for (int i = 0; i < n; ++i)
            flags = controller.Move(step);
        return flags;
    }
};
} // namespace

TEST_F(CharacterControllerTest, AMoveIntoAWallReportsTheSideSlidesAlongItAndWritesTheTransform)
{
    NewGround();
    NewStaticBox(Vector3f(2, 1, 0), Vector3f(1, 2, 10));
    CharacterController& controller = NewController(0, 0);
    ASSERT_NE(controller.GetController(), nullptr);
    // Unhindered, 30 moves would cover 3.0 in x and 1.5 in z. The wall takes the x part and leaves
    // z whole.
    EXPECT_EQ(Walk(controller, Vector3f(0.1F, 0, 0.05F), 30), 1u);
    const Vector3f position = TransformOf(controller).GetPosition();
    // The wall is 1 wide around x = 2, so its face is at 1.5; less the radius and the skin the
    // centre stops at 1.12.
    EXPECT_NEAR(position.x, 1.5F - 0.3F - 0.08F, 0.01F);
    EXPECT_NEAR(position.z, 1.5F, 0.01F) << "slid along the wall";
    EXPECT_EQ(controller.GetCollisionFlags(), 1u);
    // The last move went 0.05 along z in one step of 0.02 s.
    EXPECT_NEAR(controller.GetVelocity().z, 2.5F, 0.01F);
    // Velocity comes from the distance really covered, not the step asked for: 0.1 in 0.02 s would
    // have been 5.
    EXPECT_NEAR(controller.GetVelocity().x, 0.0F, 0.01F);

    // A zero move still records its flags, velocity and write-back.
    EXPECT_EQ(controller.Move(Vector3f(0, 0, 0)), 0u);
    EXPECT_EQ(controller.GetCollisionFlags(), 0u);
    EXPECT_EQ(controller.GetVelocity().z, 0.0F);

    // Queries see the capsule and name this component.
    RaycastHit hit;
    // The ray starts 5 above the capsule's centre and points down, so it meets the capsule before
    // the ground.
    ASSERT_TRUE(m_Manager->Raycast(Ray(position + Vector3f(0, 5, 0), Vector3f(0, -1, 0)), 10.0F, hit, -1));
    EXPECT_EQ(hit.m_Collider, &controller);
}

// The flags are 1 for a side, 2 for above and 4 for below. The last two cases put their obstacle
// at y = -5, under the ground, so that it plays no part.
TEST_F(CharacterControllerTest, EachSideTouchedHasItsCollisionFlag)
{
    // Per case a controller on the ground moved into one obstacle; the capsule's top is at 2.081.
    const struct
    {
        const char* what;
        Vector3f obstacleCenter, obstacleSize, step;
        uint32_t flags;
    } cases[] = {
        {"a wall at the side", Vector3f(2, 1, 0), Vector3f(1, 2, 4), Vector3f(0.1F, 0, 0), 1u},
        {"a ceiling above", Vector3f(0, 3, 0), Vector3f(4, 1, 4), Vector3f(0, 0.1F, 0), 2u},
        {"the ground below", Vector3f(0, -5, 0), Vector3f(1, 1, 1), Vector3f(0, -0.1F, 0), 4u},
        {"nothing", Vector3f(0, -5, 0), Vector3f(1, 1, 1), Vector3f(0, 0, 0.1F), 0u},
    };
    NewGround(200.0F);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const auto& c = cases[i];
        // The controllers and obstacles of earlier cases stay in the scene. Lanes 10 apart in z
        // keep them out of reach, as no obstacle is deeper than 4 and the longest walk is 20 * 0.1
        // = 2.
        const Vector3f lane(0, 0, float(i) * 10.0F);
        NewStaticBox(c.obstacleCenter + lane, c.obstacleSize);
        CharacterController& controller = NewController(lane.x, lane.z);
        EXPECT_EQ(Walk(controller, c.step, 20), c.flags) << c.what;
        EXPECT_EQ(controller.GetCollisionFlags(), c.flags) << c.what;
    }
}

TEST_F(CharacterControllerTest, StepsWithinTheOffsetAreClimbedAndSlopesAboveTheLimitStopIt)
{
    NewGround();
    // A 0.3 step from x = 1.5 on, and a 60 degree slope rising from about x = -1.85 towards -x.
    NewStaticBox(Vector3f(3, 0.15F, 0), Vector3f(3, 0.3F, 10));
    // The z and w parts are -sin 30 and cos 30, a turn of -60 degrees about z. The box's top face
    // then has the normal (0.866, 0.5), which leans 60 degrees from upright, over the limit of 45.
    NewStaticBox(Vector3f(-3, 0, 0), Vector3f(2, 2, 10), Quaternionf(0.0F, 0.0F, -0.5F, 0.8660254F));
    struct Case
    {
        const char* name;
        float stepOffset;
        float slopeLimit;
        float dx;
        float height;
    };
    // A climbed step adds its 0.3 to the standing height: 1.081 + 0.3 = 1.381. The other two cases
    // must stay at 1.081.
    const Case cases[] = {
        {"step within the offset", 0.4F, 45.0F, 0.05F, 1.381F},
        {"step above the offset", 0.2F, 45.0F, 0.05F, 1.081F},
        {"slope above the limit", 0.3F, 45.0F, -0.05F, 1.081F},
    };
    for (const Case& c : cases)
    {
        CharacterController& controller = NewController(0, 0);
        controller.SetStepOffset(c.stepOffset);
        controller.SetSlopeLimit(c.slopeLimit);
        // 50 moves of 0.05 go 2.5 either way, enough to pass the step's edge at 1.5 or the slope's
        // foot at -1.85. The small downward part keeps the controller on the ground.
        Walk(controller, Vector3f(c.dx, -0.02F, 0), 50);
        EXPECT_NEAR(TransformOf(controller).GetPosition().y, c.height, 0.02F) << c.name;
        // Each case starts at the same spot, and controllers block one another, so the old one has
        // to go first.
        DestroyObjectHighLevel(&controller.GetGameObject());
    }
}

TEST_F(CharacterControllerTest, TheSlopeLimitReachesTheKitAsACosineNeverBelowZero)
{
    CharacterController& controller = NewController(0, 0);
    struct Case
    {
        float degrees;
        float cosine;
    };
    // The cosine of 120 degrees is -0.5, but the kit must be given 0, the same as for 90.
    const Case cases[] = {{45.0F, 0.70710678F}, {90.0F, 0.0F}, {120.0F, 0.0F}, {0.0F, 1.0F}};
    for (const Case& c : cases)
    {
        controller.SetSlopeLimit(c.degrees);
        // Create runs between the setter and the check, and the kit's pointer is fetched again
        // after it instead of being kept from the case before.
        controller.Create(nullptr);
        ASSERT_NE(controller.GetController(), nullptr);
        EXPECT_NEAR(controller.GetController()->getSlopeLimit(), c.cosine, 1e-6F) << c.degrees;
    }
}

TEST_F(CharacterControllerTest, GlobalExtentsFollowTheLossyScaleWithTheirMinimum)
{
    CharacterController& controller = NewController(0, 0);
    struct Case
    {
        Vector3f scale;
        float radius, height;
        float kitRadius, kitHeight;
    };
    // The radius scales by the larger of x and z, the height by y, and the kit's height is what
    // remains between the two round caps. Row one: 2 - 2 * 0.3 = 1.4. Row two: 0.5 * 3 = 1.5, and
    // 2 - 2 * 1.5 = -1 is raised to the minimum of 0.00001. In the last row scale 0 brings both
    // values to the minimum.
    const Case cases[] = {
        {Vector3f(1, 1, 1), 0.3F, 2.0F, 0.3F, 1.4F},
        {Vector3f(2, 1, 3), 0.5F, 2.0F, 1.5F, 0.00001F},
        {Vector3f(1, 1, 1), 0.5F, 0.5F, 0.5F, 0.00001F},
        {Vector3f(0, 0, 0), 0.5F, 2.0F, 0.00001F, 0.00001F},
    };
    for (const Case& c : cases)
    {
        TransformOf(controller).SetLocalScale(c.scale);
        controller.SetRadius(c.radius);
        controller.SetHeight(c.height);
        const Vector2f extents = controller.GetGlobalExtents();
        // The tolerance is a tenth of the minimum, so a plain 0 would not pass for it.
        EXPECT_NEAR(extents.x, c.kitRadius, 1e-6F);
        EXPECT_NEAR(extents.y, c.kitHeight, 1e-6F);
        // No Create call comes between the setters and this check: scale, radius and height have
        // to reach the live kit controller by themselves.
        EXPECT_NEAR(controller.GetController()->getRadius(), c.kitRadius, 1e-6F);
        EXPECT_NEAR(controller.GetController()->getHeight(), c.kitHeight, 1e-6F);
    }
}

TEST_F(CharacterControllerTest, LandingReportsBelowAndStopsTheFallOfRootMotion)
{
    NewGround();
    CharacterController& controller = NewController(0, 0);
    TransformOf(controller).SetPosition(Vector3f(0, 2, 0));
    RootMotionData motion;
    motion.targetRotation = Quaternionf::identity();
    uint32_t flags = 0;
    int moves = 0;
    // The drop from 2 to 1.081 takes a little over 20 moves at 0.02 s each. The cap of 100 only
    // ends the loop if the ground is never reported.
    for (; moves < 100 && (flags & 4) == 0; ++moves)
    {
        const float speed = controller.GetVerticalSpeed();
        ASSERT_TRUE(controller.ApplyRootMotionBuiltin(&motion));
        EXPECT_TRUE(motion.didApply);
        flags = controller.GetCollisionFlags();
        // The landing move is left out because it sets the speed to 0 instead of adding another
        // 9.81 * 0.02 = 0.1962 to the fall.
        if ((flags & 4) == 0)
        {
            EXPECT_NEAR(controller.GetVerticalSpeed(), speed - 9.81F * 0.02F, 1e-4F);
        }
    }
    EXPECT_EQ(flags, 4u);
    EXPECT_EQ(controller.GetVerticalSpeed(), 0.0F) << "landing zeroes the fall";
    EXPECT_NEAR(TransformOf(controller).GetPosition().y, 1.081F, 0.01F);

    // Weight 0: only the animated motion; a disabled controller takes none.
    motion.gravityWeight = -1.0F;
    motion.deltaPosition = Vector3f(0, 0.5F, 0);
    controller.ApplyRootMotionBuiltin(&motion);
    // The height is the landing height plus the animated 0.5, with nothing taken off by gravity.
    EXPECT_NEAR(TransformOf(controller).GetPosition().y, 1.581F, 0.01F);
    // The speed was 0 after landing, so it goes on building up even when this weight keeps it out
    // of the move.
    EXPECT_LT(controller.GetVerticalSpeed(), 0.0F) << "a move up never resets the fall";
    controller.SetEnabled(false);
    motion.didApply = false;
    EXPECT_FALSE(controller.ApplyRootMotionBuiltin(&motion));
    EXPECT_FALSE(motion.didApply);
}

TEST_F(CharacterControllerTest, MovingTheTransformTeleportsButItsOwnWriteBackDoesNot)
{
    NewGround();
    CharacterController& controller = NewController(0, 0);
    RootMotionData motion;
    motion.targetRotation = Quaternionf::identity();
    // From y = 5 two steps of falling stay far above the ground, so no landing can zero the speed.
    TransformOf(controller).SetPosition(Vector3f(0, 5, 0));
    controller.ApplyRootMotionBuiltin(&motion);
    controller.ApplyRootMotionBuiltin(&motion);
    const float falling = controller.GetVerticalSpeed();
    EXPECT_LT(falling, 0.0F) << "the move's own write-back left the fall alone";

    TransformOf(controller).SetPosition(Vector3f(3, 4, 0));
    EXPECT_EQ(controller.GetVerticalSpeed(), 0.0F);
    // The kit's position is read before any further move, so setting the transform has to pass it
    // on at once.
    const PhysicsKit::ExtendedVec3& kit = controller.GetController()->getPosition();
    EXPECT_NEAR(kit.x, 3.0, 1e-5);
    EXPECT_NEAR(kit.y, 4.0, 1e-5);
    // Moves go on from there.
    controller.Move(Vector3f(0, -10, 0));
    EXPECT_NEAR(TransformOf(controller).GetPosition().x, 3.0F, 1e-4F);
    EXPECT_NEAR(TransformOf(controller).GetPosition().y, 1.081F, 0.01F);
}

TEST_F(CharacterControllerTest, HitsReachListenersInTheKitsOrderAndANestedMoveDispatchesOnlyItsOwn)
{
    NewGround();
    // A corner: a wall ahead along x and one along z.
    BoxCollider& ahead = NewStaticBox(Vector3f(2, 1, 0), Vector3f(1, 2, 10));
    BoxCollider& side = NewStaticBox(Vector3f(0, 1, 2), Vector3f(10, 2, 1));
    CharacterController& controller = NewController(1.0F, 1.0F, true);
    // The faces are at x = 1.5 and z = 1.5 and the centre can get no closer than 0.38, so each
    // axis has 0.12 of room and the diagonal move meets both walls.
    EXPECT_EQ(controller.Move(Vector3f(1, 0, 1)), 1u);
    ASSERT_EQ(HeardHits().size(), 2u);
    const Collider* first = HeardHits()[0].collider;
    const Collider* second = HeardHits()[1].collider;
    // Which wall is reported first is left open; the test needs one hit from each.
    EXPECT_TRUE((first == &ahead && second == &side) || (first == &side && second == &ahead)) << "both walls, one each";

    // The first handler moves again: its hits come first, at the inner depth, then the outer one's last.
    HeardHits().clear();
    bool nested = false;
    OnHit() = [&](const RecordedControllerColliderHit&) {
        // The nested move's own hit runs this action too. Without the flag each hit would start
        // another move, with no end.
        if (nested)
            return;
        nested = true;
        controller.Move(Vector3f(0.5F, 0, 0));
    };
    // The expected depths are 0, 1, 0: the outer move's first hit, the single hit of the nested
    // move, then the outer move's second. The nested move goes along x only, so its hit must be on
    // the wall ahead.
    controller.Move(Vector3f(0.5F, 0, 0.5F));
    ASSERT_GE(HeardHits().size(), 2u);
    EXPECT_EQ(HeardHits()[0].depth, 0);
    EXPECT_EQ(HeardHits()[1].depth, 1) << "the nested move's own hit";
    EXPECT_EQ(HeardHits()[1].collider, &ahead);
    for (size_t i = 2; i < HeardHits().size(); ++i)
        EXPECT_EQ(HeardHits()[i].depth, 0);
    EXPECT_EQ(HeardHits().size(), 3u);

    // A controller without listeners records nothing.
    OnHit() = nullptr;
    HeardHits().clear();
    CharacterController& deaf = NewController(1.0F, -1.0F);
    // This controller does run into the wall ahead, which spans z from -5 to 5, so the empty list
    // is due to the missing listener and not to a miss.
    deaf.Move(Vector3f(2, 0, 0));
    EXPECT_TRUE(HeardHits().empty());
}

TEST_F(CharacterControllerTest, AHandlerThatDisablesTheControllerEndsTheMoveWithoutUpdates)
{
    NewGround();
    NewStaticBox(Vector3f(2, 1, 0), Vector3f(1, 2, 10));
    NewStaticBox(Vector3f(0, 1, 2), Vector3f(10, 2, 1));
    CharacterController& controller = NewController(1.0F, 1.0F, true);
    // Disabling takes the kit's controller away while Move is still handing out its hits, so Move
    // must not touch that controller afterwards.
    OnHit() = [&](const RecordedControllerColliderHit&) { controller.SetEnabled(false); };
    const Vector3f before = TransformOf(controller).GetPosition();
    // The return value still tells of the side contact, while the stored flags below stay 0.
    EXPECT_EQ(controller.Move(Vector3f(1, 0, 1)), 1u);
    EXPECT_EQ(HeardHits().size(), 1u) << "the second hit is dropped";
    EXPECT_EQ(controller.GetController(), nullptr);
    EXPECT_EQ(controller.GetCollisionFlags(), 0u);
    // The kit had up to 0.12 of room to move, but none of it is written to the transform.
    EXPECT_EQ(TransformOf(controller).GetPosition().x, before.x);
    EXPECT_EQ(controller.Move(Vector3f(1, 0, 0)), 0u) << "no controller, no move";
}

TEST_F(CharacterControllerTest, ACharacterControllerIsNeverATrigger)
{
    CharacterController& controller = NewController(0, 0);
    LogCapture log;
    // The request is refused: the flag stays false and one message, tied to this controller, is
    // logged.
    controller.SetIsTrigger(true);
    EXPECT_FALSE(controller.GetIsTrigger());
    ASSERT_EQ(log.EntryCount(), 1u);
    EXPECT_EQ(log.Entries()[0].message, "A Character Controller cannot be a trigger.");
    EXPECT_EQ(log.Entries()[0].objectInstanceID, controller.GetInstanceID());
}

TEST_F(CharacterControllerTest, TheStoredFormHoldsTheSevenSettingsButNotTheCollidersFlags)
{
    CharacterController& controller = NewController(0, 0);
    controller.SetHeight(1.5F);
    controller.SetRadius(0.4F);
    controller.SetSlopeLimit(30.0F);
    controller.SetStepOffset(0.25F);
    controller.SetSkinWidth(0.05F);
    controller.SetMinMoveDistance(0.001F);
    controller.SetCenter(Vector3f(1, 2, 3));
    // Disabled before writing, so that the enabled state after loading proves the flag is not
    // stored.
    controller.SetEnabled(false);
    const dynamic_array<uint8_t> written = WrittenBytes(controller);
    // The game object's reference, then the settings: no material, trigger or enabled flag.
    StoredBytes expected;
    expected.Int32(controller.GetGameObject().GetInstanceID()).Int32(0);
    // The order is part of the format: height, radius, slope limit, step offset, skin width,
    // minimum move distance, then the centre's x, y and z.
    expected.Float(1.5F).Float(0.4F).Float(30.0F).Float(0.25F).Float(0.05F).Float(0.001F).Float(1).Float(2).Float(3);
    // std::equal runs over the written bytes only, so the sizes must agree before it may read the
    // expected ones.
    ASSERT_EQ(written.size(), expected.Bytes().size());
    EXPECT_TRUE(std::equal(written.begin(), written.end(), expected.Bytes().begin()));

    CharacterController* loaded =
        static_cast<CharacterController*>(Object::Produce(ClassID_CharacterController, 0, kMemBaseObject, kObjectCreateLocked));
    ReadObjectFromVector(loaded, written);
    EXPECT_TRUE(loaded->GetEnabled()) << "a loaded controller starts enabled";
    EXPECT_FALSE(loaded->GetIsTrigger());
    EXPECT_EQ(loaded->GetSlopeLimit(), 30.0F);
    EXPECT_EQ(loaded->GetCenter().z, 3.0F);
    // The test produced this object by hand instead of adding it to a game object, so it destroys
    // it itself.
    DestroySingleObject(loaded);
}

TEST_F(CharacterControllerTest, MovesPassThroughLayersTheCollisionMatrixSeparates)
{
    NewGround();
    BoxCollider& wall = NewStaticBox(Vector3f(2, 1, 0), Vector3f(1, 2, 10));
    wall.GetGameObject().SetLayer(8);
    CharacterController& controller = NewController(0, 0);
    std::vector<uint32_t> matrix(32, 0xFFFFFFFFu);
    // A pair of layers has a bit in both rows, so bit 8 of row 0 and bit 0 of row 8 are cleared
    // together.
    matrix[0] &= ~(1u << 8);
    matrix[8] &= ~1u;
    m_Manager->SetLayerCollisionMatrix(matrix);
    // Eight moves of 0.5 end at x = 4, beyond the wall that spans 1.5 to 2.5.
    EXPECT_EQ(Walk(controller, Vector3f(0.5F, 0, 0), 8), 0u);
    EXPECT_NEAR(TransformOf(controller).GetPosition().x, 4.0F, 1e-3F) << "through the wall";
    // The controller's own layer decides which row counts.
    controller.GetGameObject().SetLayer(8);
    EXPECT_EQ(controller.GetController()->getActor()->getShapes()[0]->getGroup(), 8u) << "the layer reaches the kit's capsule";
    // Row 8 still has its own bit 8 set, so from layer 8 the wall is solid: the way back from 4 to
    // 1 is stopped at its far side.
    EXPECT_EQ(controller.Move(Vector3f(-3, 0, 0)), 1u);
}

TEST_F(CharacterControllerTest, ControllersThatMeetBlockEachOtherWithoutAHitMessage)
{
    // The controller's hit report answers a controller hit with no action: the mover stops at the
    // other capsule (both skins apart), the other is not pushed, and no message is sent for it.
    NewGround();
    CharacterController& mover = NewController(0, 0, true);
    CharacterController& other = NewController(2, 0, true);
    const Vector3f otherAt = TransformOf(other).GetPosition();
    // The steps also press down on the ground, which can add the below flag, so only the side bit
    // is compared.
    EXPECT_EQ(Walk(mover, Vector3f(0.2F, -0.01F, 0), 10) & 1u, 1u) << "touched at the side";
    // Ten steps of 0.2 would reach the other's centre at x = 2. The two radii take 0.6 and 0.08
    // more remains, which stops the mover at 1.32.
    EXPECT_NEAR(TransformOf(mover).GetPosition().x, 2.0F - 0.6F - 0.08F, 0.02F);
    EXPECT_EQ(TransformOf(other).GetPosition(), otherAt);
    for (const HeardHit& hit : HeardHits())
        EXPECT_NE(hit.collider, &other) << "only the ground is reported";
}
