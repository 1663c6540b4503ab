// The 2D settings as loaded and as the world and tuning record take them, the layer matrix and
// ignored pairs, the contact filter and the world's start and end.

#include "Tests/Runtime/Physics2D/Physics2DTestFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
class Physics2DSettingsTest : public Physics2DFixture
{
protected:
    // Loads a copy of the settings with one field changed, as the loader does: read, check, awake.
    template<class Patch> void LoadPatched(Patch patch)
    {
        patch(*m_Settings);
        dynamic_array<uint8_t> bytes;
        WriteObjectToVector(*m_Settings, &bytes);
        ReadObjectFromVector(m_Settings, bytes);
        m_Settings->CheckConsistency();
        m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    }

    // Where tuning float i (0 the velocity threshold, 5 the minimum penetration, in stored order)
    // lies: from the end, the matrix (count and 32 rows), three bools aligned, the eleven floats.
    static size_t TuningOffset(const dynamic_array<uint8_t>& bytes, int index)
    {
        return bytes.size() - (4 + 32 * 4) - 4 - 11 * 4 + size_t(index) * 4;
    }

    // Loads the settings with tuning float i stored as the value: read, check, awake.
    void LoadTuning(int index, float value)
    {
        dynamic_array<uint8_t> bytes;
        WriteObjectToVector(*m_Settings, &bytes);
        std::memcpy(bytes.data() + TuningOffset(bytes, index), &value, 4);
        ReadObjectFromVector(m_Settings, bytes);
        m_Settings->CheckConsistency();
        m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    }
};
} // namespace

TEST_F(Physics2DSettingsTest, OutOfRangeValuesLoadClamped)
{
    dynamic_array<uint8_t> bytes;
    WriteObjectToVector(*m_Settings, &bytes);
    // The two iteration counts stand before the tuning floats.
    const size_t floats = TuningOffset(bytes, 0);
    const size_t counts = floats - 8;
    auto put = [&](size_t offset, const void* value) { std::memcpy(bytes.data() + offset, value, 4); };
    const int zero = 0;
    const float penetration = 5.0F, sleep = -3.0F, huge = 5e6F;
    put(counts, &zero);
    put(floats + 5 * 4, &penetration);
    put(floats + 8 * 4, &sleep);
    put(floats + 1 * 4, &huge);
    ReadObjectFromVector(m_Settings, bytes);
    m_Settings->CheckConsistency();
    EXPECT_EQ(m_Settings->GetVelocityIterations(), 1);
    EXPECT_EQ(m_Settings->GetPositionIterations(), 3);
    EXPECT_FLOAT_EQ(m_Settings->GetMinPenetrationForPenalty(), 1.0F);
    EXPECT_FLOAT_EQ(m_Settings->GetTimeToSleep(), 0.0001F);
    m_Settings->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FLOAT_EQ(GetBox2DTuning().maxLinearCorrection, 1000000.0F);
    EXPECT_FLOAT_EQ(GetBox2DTuning().polygonRadius, 1.0F);
    EXPECT_FLOAT_EQ(GetBox2DTuning().timeToSleep, 0.0001F);
}

// Each tuning value of the settings in stored order: its default as Box2D's tuning record gets it
// (degrees in radians), and the clamp of a stored value below 0.0001, above the bound, and NaN.
TEST_F(Physics2DSettingsTest, EachTuningValueHasItsDefaultAndRange)
{
    const float deg = 0.017453292F;
    struct Case
    {
        const char* name;
        float Box2DTuning::*tuned;
        float defaultValue, upper, factor;
    } cases[] = {
        {"velocity threshold", &Box2DTuning::velocityThreshold, 1.0F, 1e6F, 1},
        {"max linear correction", &Box2DTuning::maxLinearCorrection, 0.2F, 1e6F, 1},
        {"max angular correction", &Box2DTuning::maxAngularCorrection, 8, 1e6F, deg},
        {"max translation speed", &Box2DTuning::maxTranslation, 100, 1e6F, 1},
        {"max rotation speed", &Box2DTuning::maxRotation, 360, 1e6F, deg},
        {"min penetration for penalty", &Box2DTuning::polygonRadius, 0.01F, 1, 1},
        {"baumgarte scale", &Box2DTuning::baumgarte, 0.2F, 1e6F, 1},
        {"baumgarte time of impact scale", &Box2DTuning::toiBaugarte, 0.75F, 1e6F, 1},
        {"time to sleep", &Box2DTuning::timeToSleep, 0.5F, 1e6F, 1},
        {"linear sleep tolerance", &Box2DTuning::linearSleepTolerance, 0.01F, 1e6F, 1},
        {"angular sleep tolerance", &Box2DTuning::angularSleepTolerance, 2, 1e6F, deg},
    };
    GetBox2DTuning() = Box2DTuning{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    m_Settings->Reset();
    for (const Case& c : cases)
        EXPECT_EQ(GetBox2DTuning().*c.tuned, c.defaultValue * c.factor) << c.name << " by default";
    EXPECT_EQ(GetBox2DTuning().maxTranslationSquared, 10000.0F);
    for (int i = 0; i < int(std::size(cases)); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::pair<float, float> steps[] = {{-1.0F, 0.0001F}, {5e6F, c.upper}, {NAN, 0.0001F}, {c.defaultValue, c.defaultValue}};
        for (const auto& [stored, expected] : steps)
        {
            LoadTuning(i, stored);
            EXPECT_EQ(GetBox2DTuning().*c.tuned, expected * c.factor) << "stored " << stored;
        }
    }
    EXPECT_EQ(m_Settings->GetVelocityIterations(), 8);
    EXPECT_EQ(m_Settings->GetPositionIterations(), 3);
    EXPECT_EQ(m_Settings->GetGravity(), Vector2f(0, -9.81F));
    EXPECT_TRUE(m_Settings->GetRaycastsHitTriggers());
    EXPECT_TRUE(m_Settings->GetRaycastsStartInColliders());
    EXPECT_FALSE(m_Settings->GetChangeStopsCallbacks());
}

TEST_F(Physics2DSettingsTest, TheTuningRecordHoldsRadiansAndSquaredCaps)
{
    const Box2DTuning& tuning = GetBox2DTuning();
    EXPECT_EQ(tuning.maxAngularCorrection, 8.0F * 0.017453292F);
    EXPECT_EQ(tuning.maxRotation, 360.0F * 0.017453292F);
    EXPECT_EQ(tuning.maxRotationSquared, tuning.maxRotation * tuning.maxRotation);
    EXPECT_EQ(tuning.maxTranslation, 100.0F);
    EXPECT_EQ(tuning.maxTranslationSquared, 10000.0F);
    EXPECT_EQ(tuning.angularSleepTolerance, 2.0F * 0.017453292F);
    EXPECT_EQ(tuning.polygonRadius, 0.01F);
    EXPECT_EQ(tuning.velocityThreshold, 1.0F);

    // The two values Box2D takes: the restitution threshold and the skin of polygons and chains.
    LoadPatched([](Physics2DSettings&) {});
    Quarn::GameObject& object = NewObject(Vector3f(0, 0, 0));
    BoxCollider2D& box = AddBox(object);
    ASSERT_EQ(box.GetFixtures().size(), 1u);
    EXPECT_EQ(box.GetFixtures()[0]->GetShape()->m_radius, 0.01F);
    EXPECT_EQ(box.GetFixtures()[0]->GetRestitutionThreshold(), 1.0F);
    EXPECT_TRUE(GetAllowNameConversions()->IsAllowed("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks"));
}

// The two tuning values that reach the world, each loaded between making the ground and the body
// dropped onto it. The velocity threshold: a ball of bounciness 1 falling 1 m meets the ground at
// about 4.4 m/s; below the threshold the contact loses its bounce, also the ground's, which existed
// before the load. The polygon radius: each shape takes the skin it is made with, so a box resting
// on the ground (made with the default skin, 0.01) stands off by both skins less Box2D's linear slop.
TEST_F(Physics2DSettingsTest, TheVelocityThresholdAndThePolygonRadiusChangeTheSimulation)
{
    enum Drop
    {
        kBouncyBall, // measured: the highest the ball's bottom rises above the ground after the impact
        kBox,        // measured: the gap between the resting box's core and the ground's
    };
    const struct Row
    {
        const char* effect;
        int tuning; // the stored float's index
        float value;
        Drop drop;
        float expected;
        float tolerance;
    } rows[] = {
        // With 0.02 s steps a restitution of 1 gives back a little more than the fall took.
        {"threshold 1 (default): the ball bounces back about as high", 0, 1.0F, kBouncyBall, 1.0F, 0.25F},
        // On the ground's skin less the slop, give or take what the impact's correction leaves.
        {"threshold 10: the ball stays down", 0, 10.0F, kBouncyBall, 0.01F - 0.005F, 0.004F},
        {"radius 0.01 (default): skins 0.01 + 0.01", 5, 0.01F, kBox, 0.02F - 0.005F, 0.002F},
        {"radius 0.2: skins 0.01 + 0.2", 5, 0.2F, kBox, 0.21F - 0.005F, 0.002F},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.effect);
        LoadTuning(0, 1.0F);
        LoadTuning(5, 0.01F);
        Quarn::GameObject& groundObject = NewObject(Vector3f(0, 0, 0));
        AddBox(groundObject, Vector2f(10, 1)); // top at 0.5
        LoadTuning(row.tuning, row.value);

        const float halfHeight = row.drop == kBouncyBall ? 0.25F : 0.5F;
        Quarn::GameObject& dropped = NewObject(Vector3f(0, 0.5F + halfHeight + (row.drop == kBouncyBall ? 1.0F : 0.3F), 0));
        Rigidbody2D& body = AddBody(dropped);
        if (row.drop == kBouncyBall)
        {
            CircleCollider2D& ball = AddCircle(dropped, halfHeight);
            PhysicsMaterial2D& bouncy = *static_cast<PhysicsMaterial2D*>(Object::Produce(ClassID_PhysicsMaterial2D, 0, kMemBaseObject, kObjectCreateLocked));
            bouncy.Reset();
            bouncy.SetBounciness(1.0F);
            ball.SetMaterial(&bouncy);
            ball.RecreateCollider(false, nullptr);
        }
        else
            AddBox(dropped);

        // The ball's rise counts from the first step after the impact that no longer moves it down.
        float measured = 0.0F;
        bool touched = false, rising = false;
        for (int step = 0; step < 100; ++step)
        {
            RunSteps(1);
            const float gap = body.GetBody()->GetPosition().y - halfHeight - 0.5F;
            touched = touched || gap < 0.05F;
            rising = rising || (touched && body.GetBody()->GetLinearVelocity().y >= 0.0F);
            if (row.drop == kBox)
                measured = gap;
            else if (rising)
                measured = std::max(measured, gap);
        }
        EXPECT_TRUE(rising || row.drop == kBox);
        EXPECT_NEAR(measured, row.expected, row.tolerance);
        DestroyObjectHighLevel(&groundObject);
        DestroyObjectHighLevel(&dropped);
    }
}

TEST_F(Physics2DSettingsTest, GravityOtherThanZeroWakesDynamicBodiesWithGravityScale)
{
    Rigidbody2D& falling = AddBody(NewObject(Vector3f(0, 0, 0)));
    Rigidbody2D& floating = AddBody(NewObject(Vector3f(5, 0, 0)));
    floating.SetGravityScale(0.0F);
    Rigidbody2D& kinematic = AddBody(NewObject(Vector3f(10, 0, 0)));
    kinematic.SetIsKinematic(true);
    auto sleepAll = [&] {
        for (Rigidbody2D* body : {&falling, &floating, &kinematic})
            body->GetBody()->SetAwake(false);
    };
    sleepAll();
    m_Settings->SetGravity(Vector2f(0, 0));
    EXPECT_TRUE(falling.IsSleeping());
    EXPECT_TRUE(floating.IsSleeping());
    m_Settings->SetGravity(Vector2f(1, -2));
    EXPECT_FALSE(falling.IsSleeping());
    EXPECT_TRUE(floating.IsSleeping());
    EXPECT_TRUE(kinematic.IsSleeping());
    EXPECT_EQ(GetPhysics2DWorld()->GetGravity().x, 1.0F);
    EXPECT_EQ(GetPhysics2DWorld()->GetGravity().y, -2.0F);
}

TEST_F(Physics2DSettingsTest, LayerMatrixReadsOnlyTheFirstLayersRowAndLogsBadLayers)
{
    m_Settings->SetLayerCollisionMask(4, ~(1u << 9));
    EXPECT_TRUE(m_Settings->GetIgnoreLayerCollision(4, 9));
    EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(9, 4));
    EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(4, 8));
    for (auto layers : {std::pair<int, int>(3, 40), std::pair<int, int>(-1, 2)})
    {
        LogCapture log;
        EXPECT_FALSE(m_Settings->GetIgnoreLayerCollision(layers.first, layers.second));
        EXPECT_EQ(log.Messages(), std::vector<std::string>{"Failed GetIgnoreLayerCollision : layer numbers must be between 0 and 31"});
    }
}

TEST_F(Physics2DSettingsTest, TheContactFilterKeepsApartDisabledIgnoredAndMaskedPairs)
{
    // A box falling onto a ground box, set up anew for each filter.
    struct Case
    {
        const char* what;
        int setup;
        bool touches;
    };
    const Case cases[] = {{"plain", 0, true}, {"disabled collider", 1, false}, {"ignored pair", 2, false},
                          {"layers masked", 3, false}, {"kinematic on static", 4, false}, {"kinematic trigger on static", 5, true}};
    for (const Case& c : cases)
    {
        Quarn::GameObject& groundObject = NewObject(Vector3f(0, 0, 0));
        BoxCollider2D& ground = AddBox(groundObject, Vector2f(10, 1));
        Quarn::GameObject& fallingObject = NewObject(Vector3f(0, 0.9F, 0));
        Rigidbody2D& body = AddBody(fallingObject);
        BoxCollider2D& box = AddBox(fallingObject);
        switch (c.setup)
        {
        case 1: box.SetEnabled(false), AddCircle(fallingObject, 0.01F); break;
        case 2: GetPhysics2DManager()->IgnoreCollision(&box, &ground, true); break;
        case 3:
            fallingObject.SetLayer(5);
            m_Settings->SetLayerCollisionMask(5, 0);
            break;
        case 4: body.SetIsKinematic(true); break;
        case 5:
            body.SetIsKinematic(true);
            box.SetIsTrigger(true);
            box.RecreateCollider(false, nullptr);
            break;
        }
        RunSteps(2);
        bool touching = false;
        for (b2ContactEdge* edge = ground.GetFixtures()[0]->GetBody()->GetContactList(); edge != nullptr; edge = edge->next)
            touching = touching || edge->contact->IsTouching();
        if (c.setup == 5)
            EXPECT_EQ(touching, false) << c.what << ": Box2D 2.4.1 refuses pairs of which neither body is dynamic";
        else
            EXPECT_EQ(touching, c.touches) << c.what;
        EXPECT_EQ(GetPhysics2DManager()->GetIgnoreCollision(&box, &ground), c.setup == 2) << c.what;
        EXPECT_EQ(GetPhysics2DManager()->GetIgnoreCollision(&ground, &box), c.setup == 2) << c.what;
        EXPECT_FALSE(GetPhysics2DManager()->GetIgnoreCollision(&box, &box));
        DestroyObjectHighLevel(&groundObject);
        DestroyObjectHighLevel(&fallingObject);
        m_Settings->SetLayerCollisionMask(5, 0xFFFFFFFFu);
    }
}

TEST_F(Physics2DSettingsTest, CleanUpClearsTheHookSlotsAndTheWorld)
{
    ASSERT_NE(gPlayerLoopCallbacks[kPhysics2DUpdate], nullptr);
    ASSERT_NE(gPlayerLoopCallbacks[kPhysics2DFixedUpdate], nullptr);
    ASSERT_NE(GetIPhysics2D(), nullptr);
    Physics2DSettings::CleanupClass();
    EXPECT_EQ(gPlayerLoopCallbacks[kPhysics2DUpdate], nullptr);
    EXPECT_EQ(gPlayerLoopCallbacks[kPhysics2DFixedUpdate], nullptr);
    EXPECT_EQ(GetPhysics2DWorld(), nullptr);
    EXPECT_EQ(GetPhysics2DManager(), nullptr);
    EXPECT_EQ(GetIPhysics2D(), nullptr);
    // A later frame runs without the 2D world.
    RunFrame(0.02);
    Physics2DSettings::InitializeClass();
}
