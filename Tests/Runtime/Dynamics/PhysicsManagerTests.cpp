// The physics settings as stored and as the kit holds them, the layer matrix, physic materials,
// the scene renewal after an unload and a start without the kit.

#include "Tests/Runtime/Dynamics/PhysicsTestFixture.h"

#include <algorithm>
#include <cstring>

#include "Platform/PhysicsKit/Internal/KitInternal.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Interfaces/IPhysics.h"
#include "Runtime/Serialize/TransferNameConversions.h"
#include "Tests/Support/StoredBytes.h"

namespace
{
// After gravity and the default material's reference: the five kit fields, the solver count, the
// trigger flag (aligned) and the matrix.
const size_t kFieldsAfterReference = 5 * 4 + 4 + 4 + 4 + 32 * 4;

// Copies the four bytes out instead of casting the pointer, because a stored offset need not be
// aligned for a float. There is no range check: the caller must keep offset + 4 within the vector.
// The bytes are taken in the machine's own order.
float FloatAt(const dynamic_array<uint8_t>& bytes, size_t offset)
{
    float value;
    std::memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

// Overwrites in place and does not grow the vector, so offset + size must already lie inside it.
// Like FloatAt it copies in the machine's own byte order, which must match what the writer
// produced.
void PutAt(dynamic_array<uint8_t>& bytes, size_t offset, const void* value, size_t size)
{
    std::memcpy(bytes.data() + offset, value, size);
}

// Changes settings by patching the bytes the manager itself wrote, so that the read path is tested
// together with the setters. Offsets are counted back from the end, where the layout after the
// material reference is a fixed 160 bytes: 20 of kit floats, 12 up to and including the matrix's
// row count, and 128 of rows.
class PhysicsManagerTest : public PhysicsFixture
{
protected:
    // Offset of "m_BounceThreshold": the stored reference's size is the writer's business.
    size_t KitFieldsOffset(const dynamic_array<uint8_t>& bytes) const { return bytes.size() - kFieldsAfterReference; }

    // Dereferences without a check, so it is for tests where the kit started; the tests of a
    // failed start use another fixture.
    PhysicsKit::SDK& Kit() const { return *GetDynamicsSDK(); }

    // Settings read from stored bytes, as a data folder gives them.
    void LoadSettings(int solverIterations, float skinWidth)
    {
        // Starts from a fresh write of the manager, so every setting except the two patched below
        // keeps its current value.
        dynamic_array<uint8_t> bytes = WrittenBytes(*m_Manager);
        // The skin width is the fifth kit float, at 4 * 4 = 16, and the solver count follows at
        // 20.
        PutAt(bytes, KitFieldsOffset(bytes) + 16, &skinWidth, 4);
        PutAt(bytes, KitFieldsOffset(bytes) + 20, &solverIterations, 4);
        ReadObjectFromVector(m_Manager, bytes);
        m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    }

    // The order matters: the setters change the stored values, and the awake at the end builds the
    // kit material from them. A setter called later needs another awake before the kit sees it. A
    // friction the kit refuses still returns a material, but one without a kit material.
    PhysicMaterial& NewMaterial(float friction)
    {
        PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::Produce(ClassID_PhysicMaterial, 0, kMemBaseObject, kObjectCreateLocked));
        material->Reset();
        material->SetName("Slide");
        material->SetDynamicFriction(friction);
        material->SetStaticFriction(friction);
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *material;
    }

    // A kit box sliding at 5 m/s on a kit ground, both using the material index: how far it goes.
    static float SlideDistance(int materialIndex)
    {
        // Works on the kit scene directly, without components, so the distance depends on the
        // scene's gravity and on the material behind the index and not on any collider code.
        // Sliding friction predicts v * v / (2 * friction * gravity).
        PhysicsKit::Scene& scene = *GetDynamicsScene();
        PhysicsKit::ActorDesc ground;
        ground.globalPose.position = PhysicsKit::Vec3{0, -0.5F, 0};
        PhysicsKit::ShapeDesc shape;
        // Dimensions are half sizes here: the ground centred at -0.5 has its top at 0, and the box
        // centred at 0.5 stands on it.
        shape.dimensions = PhysicsKit::Vec3{50, 0.5F, 50};
        shape.materialIndex = uint16_t(materialIndex);
        ground.shapes.push_back(shape);
        PhysicsKit::Actor* groundActor = scene.createActor(ground);
        PhysicsKit::BodyDesc body;
        body.mass = 1.0F;
        PhysicsKit::ActorDesc box;
        // The descriptor only points at the body, so the local must live until createActor has
        // returned.
        box.body = &body;
        box.globalPose.position = PhysicsKit::Vec3{0, 0.5F, 0};
        // The same shape descriptor is used again with new dimensions, which leaves the material
        // index in place for the box.
        shape.dimensions = PhysicsKit::Vec3{0.5F, 0.5F, 0.5F};
        box.shapes.push_back(shape);
        PhysicsKit::Actor* boxActor = scene.createActor(box);
        // Ten steps, 0.2 s, let the box settle on the ground before the start is measured, so the
        // first contact does not count as sliding.
        for (int i = 0; i < 10; ++i)
            scene.simulate(0.02F);
        const float start = boxActor->getGlobalPosition().x;
        boxActor->setLinearVelocity(PhysicsKit::Vec3{5, 0, 0});
        // Ends when the box has all but stopped, or after 1000 steps (20 s), so that a material
        // without friction cannot keep the loop running.
        for (int i = 0; i < 1000 && boxActor->getLinearVelocity().x > 1e-3F; ++i)
            scene.simulate(0.02F);
        // Must be read before the release, after which the actor pointer is no longer valid.
        const float distance = boxActor->getGlobalPosition().x - start;
        // Both actors go, so a later call in the same scene does not find a box or ground left
        // over in the same place.
        scene.releaseActor(*boxActor);
        scene.releaseActor(*groundActor);
        return distance;
    }
};
} // namespace

// Checks both directions of the conversion: the constructor's kit values as they appear in the
// bytes, then new bytes as they appear in the kit.
TEST_F(PhysicsManagerTest, KitFieldsAreStoredAsTheKitHoldsThemAndReadBackIntoIt)
{
    dynamic_array<uint8_t> bytes = WrittenBytes(*m_Manager);
    const size_t kit = KitFieldsOffset(bytes);
    EXPECT_FLOAT_EQ(FloatAt(bytes, kit + 0), 2.0F) << "bounce threshold, stored negated";
    EXPECT_FLOAT_EQ(FloatAt(bytes, kit + 4), 0.15F) << "sleep velocity, stored squared";
    EXPECT_FLOAT_EQ(FloatAt(bytes, kit + 8), 0.14F);
    EXPECT_FLOAT_EQ(FloatAt(bytes, kit + 12), 7.0F);
    EXPECT_FLOAT_EQ(FloatAt(bytes, kit + 16), 0.01F) << "set by the constructor";
    // The kit holds the square of the stored value: 0.15 * 0.15 = 0.0225.
    EXPECT_FLOAT_EQ(Kit().getParameter(PhysicsKit::kParamDefaultSleepLinVelSquared), 0.0225F);

    // Each value differs from the default checked above, so a field that is not read back cannot
    // pass by accident.
    const float stored[5] = {3.0F, 0.3F, 0.2F, 9.0F, 0.02F};
    PutAt(bytes, kit, stored, sizeof(stored));
    // There is no awake after the read: reading alone must already hand the values to the kit.
    ReadObjectFromVector(m_Manager, bytes);
    // The sign turns on the way in, 3 to -3, and the two sleep velocities are squared, 0.3 to 0.09
    // and 0.2 to 0.04. The other two go through unchanged.
    EXPECT_FLOAT_EQ(Kit().getParameter(PhysicsKit::kParamBounceThreshold), -3.0F);
    EXPECT_FLOAT_EQ(Kit().getParameter(PhysicsKit::kParamDefaultSleepLinVelSquared), 0.09F);
    EXPECT_FLOAT_EQ(Kit().getParameter(PhysicsKit::kParamDefaultSleepAngVelSquared), 0.04F);
    EXPECT_FLOAT_EQ(Kit().getParameter(PhysicsKit::kParamMaxAngularVelocity), 9.0F);
    EXPECT_FLOAT_EQ(Kit().getParameter(PhysicsKit::kParamSkinWidth), 0.02F);
    // Writing again must take the root of the kit's 0.09 and give 0.3; a write that skipped it
    // would change the setting with every save.
    dynamic_array<uint8_t> again = WrittenBytes(*m_Manager);
    EXPECT_FLOAT_EQ(FloatAt(again, kit + 4), 0.3F);

    // Stored data that still names the field "m_BounceTreshold" is read by position into it.
    EXPECT_TRUE(GetAllowNameConversions()->IsAllowed("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"));
}

// The first half pins the stored bytes of the defaults, the second changes the settings and looks
// for the same defaults after Reset.
TEST_F(PhysicsManagerTest, ANewManagerStoresItsDefaultsAndResetBringsThemBack)
{
    // The stored tail of a new manager: solver count, the trigger flag (aligned) and the matrix.
    dynamic_array<uint8_t> bytes = WrittenBytes(*m_Manager);
    // Skips the five kit floats, 5 * 4 = 20 bytes. What is left is 4 bytes of solver count, the
    // flag padded to 4, the row count and 32 rows, 140 bytes together.
    const size_t tail = KitFieldsOffset(bytes) + 20;
    StoredBytes expected;
    expected.Int32(6).Byte(1).Align().Int32(32);
    for (int i = 0; i < 32; ++i)
        expected.UInt32(0xFFFFFFFFu);
    // The sizes must agree before the comparison below, which takes its length from the expected
    // bytes alone and would otherwise run past the end of the written ones.
    ASSERT_EQ(bytes.size() - tail, expected.Bytes().size());
    EXPECT_TRUE(std::equal(expected.Bytes().begin(), expected.Bytes().end(), bytes.begin() + long(tail)));
    EXPECT_EQ(m_Manager->GetGravity(), Vector3f(0, -9.81F, 0));
    EXPECT_EQ(m_Manager->GetCachedDefaultMaterial(), nullptr);

    // Reset gives every setting it covers its default again.
    m_Manager->SetGravity(Vector3f(1, -2, 3));
    // A pattern that is neither empty nor full, so that the full rows expected after Reset can
    // only come from Reset.
    m_Manager->SetLayerCollisionMatrix(std::vector<uint32_t>(32, 0x5u));
    LoadSettings(40, 0.05F);
    // Proves that the load took effect; without it the 6 expected after Reset could be a value
    // that had never changed.
    ASSERT_EQ(m_Manager->GetSolverIterationCount(), 40);
    // No awake follows, and the skin width below is read from the kit itself, so Reset has to
    // write its kit defaults through at once.
    m_Manager->Reset();
    // Everything is compared as float so that one loop can check the rows and name the setting
    // that failed.
    const struct
    {
        const char* what;
        float value, expected;
    } rows[] = {
        {"gravity x", m_Manager->GetGravity().x, 0.0F},
        {"gravity y", m_Manager->GetGravity().y, -9.81F},
        {"gravity z", m_Manager->GetGravity().z, 0.0F},
        {"solver iterations", float(m_Manager->GetSolverIterationCount()), 6.0F},
        {"skin width", Kit().getParameter(PhysicsKit::kParamSkinWidth), 0.01F},
    };
    for (const auto& r : rows)
        EXPECT_FLOAT_EQ(r.value, r.expected) << r.what;
    EXPECT_EQ(m_Manager->GetLayerCollisionMatrix(), std::vector<uint32_t>(32, 0xFFFFFFFFu));
}

// Covers two repairs made while reading: a solver count outside 1 to 100 is moved to the nearer
// end, and matrix rows missing from the data are filled with all layers.
TEST_F(PhysicsManagerTest, TheSolverCountIsClampedAndAShortMatrixReadsAsAllLayers)
{
    // Two values below the range, two inside it with the upper end itself among them, and one
    // above.
    const struct
    {
        int stored, loaded;
    } counts[] = {{0, 1}, {-5, 1}, {6, 6}, {100, 100}, {500, 100}};
    for (const auto& c : counts)
    {
        // Written anew for every case, so the patch always lands in a layout that the manager
        // produced itself.
        dynamic_array<uint8_t> bytes = WrittenBytes(*m_Manager);
        PutAt(bytes, KitFieldsOffset(bytes) + 20, &c.stored, 4);
        ReadObjectFromVector(m_Manager, bytes);
        EXPECT_EQ(m_Manager->GetSolverIterationCount(), c.loaded) << c.stored;
    }

    // The same fields with a matrix of three rows.
    dynamic_array<uint8_t> bytes = WrittenBytes(*m_Manager);
    // Cuts the row count and its 32 rows, 33 words of 4 bytes or 132 bytes, and leaves the fields
    // before them as they were.
    bytes.resize_uninitialized(bytes.size() - 33 * 4);
    StoredBytes matrix;
    // The row count comes first and must match the number of rows that follow.
    matrix.Int32(3).UInt32(0x1).UInt32(0x2).UInt32(0x4);
    for (uint8_t b : matrix.Bytes())
        bytes.push_back(b);
    ReadObjectFromVector(m_Manager, bytes);
    // The matrix must come out with 32 rows whatever the data held. Row 2 shows that stored rows
    // are kept, rows 3 and 31 that the filling starts right after them and reaches the end.
    ASSERT_EQ(m_Manager->GetLayerCollisionMatrix().size(), 32u);
    EXPECT_EQ(m_Manager->GetLayerCollisionMatrix()[2], 0x4u);
    EXPECT_EQ(m_Manager->GetLayerCollisionMatrix()[3], 0xFFFFFFFFu);
    EXPECT_EQ(m_Manager->GetLayerCollisionMatrix()[31], 0xFFFFFFFFu);
}

TEST_F(PhysicsManagerTest, OnlyTheMatrixsUpperTriangleReachesTheKit)
{
    // Starts with all pairs colliding, so each cleared bit is the only possible cause of a changed
    // flag.
    std::vector<uint32_t> matrix(32, 0xFFFFFFFFu);
    matrix[3] &= ~(1u << 5);  // entry 3, bit 5: j >= i, applied
    matrix[9] &= ~(1u << 4);  // entry 9, bit 4: below the diagonal, ignored
    m_Manager->SetLayerCollisionMatrix(matrix);
    PhysicsKit::Scene& scene = *GetDynamicsScene();
    // One cleared bit turns the pair off in both orders, as the kit keeps one answer for a pair of
    // groups.
    EXPECT_FALSE(scene.getGroupCollisionFlag(3, 5));
    EXPECT_FALSE(scene.getGroupCollisionFlag(5, 3));
    // The pair 4 and 9 is ruled by row 4, bit 9, which is still set. A change made only in the row
    // of the higher layer has no effect in the kit.
    EXPECT_TRUE(scene.getGroupCollisionFlag(4, 9));
    // The diagonal counts as part of the upper triangle: a layer's own bit decides whether it
    // collides with itself.
    EXPECT_TRUE(scene.getGroupCollisionFlag(9, 9));
}

// One material goes through all the cases. Each case sets a value, awakes the material and then
// reads the kit's copy, since the setter alone does not promise an update there.
TEST_F(PhysicsManagerTest, PhysicMaterialsResetClampAndSetTheirAnisotropy)
{
    PhysicMaterial& material = *static_cast<PhysicMaterial*>(Object::Produce(ClassID_PhysicMaterial, 0, kMemBaseObject, kObjectCreateLocked));
    material.Reset();
    material.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Reset's friction of 0.4 is not the 0.6 of the scene's material 0 when no default material is
    // named.
    EXPECT_EQ(material.GetDynamicFriction(), 0.4F);
    EXPECT_EQ(material.GetStaticFriction(), 0.4F);
    EXPECT_EQ(material.GetBounciness(), 0.0F);
    EXPECT_EQ(material.GetFrictionCombine(), 0);
    EXPECT_EQ(material.GetBounceCombine(), 0);
    ASSERT_NE(material.GetKitMaterial(), nullptr);
    EXPECT_GE(material.GetMaterialIndex(), 3) << "0 is the default, 1 and 2 the scene's own";
    EXPECT_TRUE(GetAllowNameConversions()->IsAllowed("PhysicMaterial", "bouncyness", "bounciness"));

    // The kit gets the value clamped to 0 to 1, with not-a-number becoming 0, while the material
    // keeps what it was given.
    const struct
    {
        float bounciness, restitution;
    } bounce[] = {{1.5F, 1.0F}, {-0.2F, 0.0F}, {0.3F, 0.3F}, {NAN, 0.0F}};
    for (const auto& c : bounce)
    {
        material.SetBounciness(c.bounciness);
        material.AwakeFromLoad(kDefaultAwakeFromLoad);
        PhysicsKit::MaterialDesc desc;
        material.GetKitMaterial()->saveToDesc(desc);
        EXPECT_EQ(desc.restitution, c.restitution) << c.bounciness;
        // Not-a-number is unequal even to itself, so that case needs isnan instead of ==.
        EXPECT_TRUE(std::isnan(c.bounciness) ? std::isnan(material.GetBounciness()) : material.GetBounciness() == c.bounciness)
            << "the stored value keeps what was written";
    }

    // A direction turns anisotropy on only when it is long enough: 0.05 is too short and gives a
    // zero direction, 2 is accepted and reaches the kit with length 1.
    const struct
    {
        Vector3f direction;
        bool anisotropic;
        float y;
    } directions[] = {{Vector3f(0, 0.05F, 0), false, 0.0F}, {Vector3f(0, 2, 0), true, 1.0F}, {Vector3f(0, 0, 0), false, 0.0F}};
    for (const auto& c : directions)
    {
        material.SetFrictionDirection2(c.direction);
        material.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ((material.GetKitMaterial()->getFlags() & PhysicsKit::kMaterialAnisotropic) != 0, c.anisotropic) << c.direction.y;
        EXPECT_EQ(material.GetKitMaterial()->getDirOfAnisotropy().y, c.y);
    }

    // The project's default material is copied into kit material 0 whenever it awakes.
    m_Manager->SetDefaultMaterial(&material);
    // Changed after the material became the default, so the 0.9 can reach kit material 0 only
    // through the awake that follows.
    material.SetDynamicFriction(0.9F);
    material.AwakeFromLoad(kDefaultAwakeFromLoad);
    PhysicsKit::MaterialDesc zero;
    GetDynamicsScene()->getMaterialFromIndex(0)->saveToDesc(zero);
    EXPECT_EQ(zero.dynamicFriction, 0.9F);

    // A description the kit refuses leaves no kit material and the default index.
    PhysicMaterial& refused = NewMaterial(-1.0F);
    // With index 0 the shapes that use such a material fall back on the default one instead of
    // naming an entry that does not exist.
    EXPECT_EQ(refused.GetKitMaterial(), nullptr);
    EXPECT_EQ(refused.GetMaterialIndex(), 0);
}

// Compares a slide before and after the renewal, because its length depends on gravity and
// friction together; the layer flags and the material index are checked directly.
TEST_F(PhysicsManagerTest, ASceneRenewedAfterAnUnloadKeepsGravityMatrixAndMaterials)
{
    PhysicMaterial& material = NewMaterial(0.3F);
    m_Manager->SetGravity(Vector3f(0, -5, 0));
    std::vector<uint32_t> matrix(32, 0xFFFFFFFFu);
    matrix[1] &= ~(1u << 2);
    m_Manager->SetLayerCollisionMatrix(matrix);
    const float before = SlideDistance(material.GetMaterialIndex());
    // By v * v / (2 * friction * gravity) the box goes 25 / (2 * 0.3 * 5) = 8.33 m; the 0.4 allows
    // for stepping in 0.02 s pieces.
    EXPECT_NEAR(before, 25.0F / (2.0F * 0.3F * 5.0F), 0.4F);
    // Kept to show that the first unload leaves the scene alone. After the second unload it must
    // not be used.
    PhysicsKit::Scene* old = GetDynamicsScene();

    // A body still in the scene keeps the scene.
    Rigidbody& body = NewBody(Vector3f(0, 0, 0));
    GlobalCallbacks::Get().didUnloadScene.Invoke();
    EXPECT_EQ(GetDynamicsScene(), old);

    // The body has to be gone before the second unload, or the scene would be kept once more.
    DestroyObjectHighLevel(&body.GetGameObject());
    GlobalCallbacks::Get().didUnloadScene.Invoke();
    // Fetched again and judged by its contents rather than by comparing addresses, since a new
    // scene may be placed where the old one was.
    PhysicsKit::Scene* renewed = GetDynamicsScene();
    ASSERT_NE(renewed, nullptr);
    EXPECT_EQ(renewed->getGravity().y, -5.0F);
    EXPECT_FALSE(renewed->getGroupCollisionFlag(1, 2));
    EXPECT_TRUE(renewed->getGroupCollisionFlag(1, 3));
    ASSERT_NE(material.GetKitMaterial(), nullptr);
    // The index that shapes hold must still lead to this material's kit material, so the renewal
    // may not reorder the materials.
    EXPECT_EQ(renewed->getMaterialFromIndex(uint16_t(material.GetMaterialIndex())), material.GetKitMaterial());
    EXPECT_NEAR(SlideDistance(material.GetMaterialIndex()), before, 1e-3F);
}

namespace
{
// Makes the kit refuse to start for as long as the fixture lives, to run the module in the state
// where both its SDK and its scene are null.
class PhysicsWithoutKitTest : public PhysicsFixture
{
protected:
    void SetUp() override
    {
        // Both the failure switch and the log must be in place before the base fixture sets up,
        // because physics starts in there and reports its failure once.
        PhysicsKit::SetSDKCreationFailure(true);
        m_Log = new LogCapture();
        PhysicsFixture::SetUp();
    }
    void TearDown() override
    {
        // Undone in the reverse order: the log outlives the base teardown, and the switch goes
        // back last so that the next test gets a working kit.
        PhysicsFixture::TearDown();
        delete m_Log;
        PhysicsKit::SetSDKCreationFailure(false);
    }
    LogCapture* m_Log = nullptr;
};
} // namespace

// Apart from the first checks the test passes by getting through: every call below meets a null
// SDK or scene and must return without touching it.
TEST_F(PhysicsWithoutKitTest, AFailedKitStartIsReportedAndEverythingElseDoesNothing)
{
    EXPECT_TRUE(m_Log->HasEntry("Couldn't load physics", 0x8011));
    EXPECT_EQ(GetDynamicsSDK(), nullptr);
    EXPECT_EQ(GetDynamicsScene(), nullptr);

    // The component itself is still made and usable; it just has no actor behind it.
    Rigidbody& body = NewBody(Vector3f(0, 3, 0));
    EXPECT_EQ(body.GetActor(), nullptr);
    body.SetInterpolation(Rigidbody::kInterpolate);
    body.AddForce(Vector3f(0, 1, 0), 0);
    // Has nothing to move: the transform must still be at height 3 at the end, not at 1.
    body.SetPosition(Vector3f(1, 1, 1));
    for (int i = 0; i < 3; ++i)
        RunFrame(0.02);
    // A frame at time scale zero is run as well, since physics does separate work there to find
    // triggers without a fixed step.
    GetTimeManager().SetTimeScale(0.0F);
    RunFrame(0.02);
    EXPECT_EQ(TransformOf(body).GetPosition().y, 3.0F);

    // Reset, write, read and awake all convert between stored and kit values, so each of them has
    // to cope without a kit.
    m_Manager->Reset();
    dynamic_array<uint8_t> bytes = WrittenBytes(*m_Manager);
    ReadObjectFromVector(m_Manager, bytes);
    m_Manager->AwakeFromLoad(kDefaultAwakeFromLoad);
    // Four rows instead of 32, so the short matrix and the missing scene are met together.
    m_Manager->SetLayerCollisionMatrix(std::vector<uint32_t>(4, 0u));

    PhysicMaterial* material = static_cast<PhysicMaterial*>(Object::Produce(ClassID_PhysicMaterial, 0, kMemBaseObject, kObjectCreateLocked));
    material->Reset();
    material->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(material->GetKitMaterial(), nullptr);
    GlobalCallbacks::Get().didUnloadScene.Invoke();
    // The interface stays registered, so callers elsewhere need no null check of their own for a
    // failed start.
    EXPECT_NE(GetIPhysics(), nullptr);
}

// Sends three reports and expects two entries: the debug warning is dropped by its code, the debug
// note passes.
TEST_F(PhysicsManagerTest, TheKitsErrorsAreLoggedWithItsPlaceAndItsDebugWarningsAreDropped)
{
    LogCapture log;
    PhysicsKit::ReportError(PhysicsKit::kDebugWarning, "a debug warning", "KitScene.cpp", 12);
    PhysicsKit::ReportError(PhysicsKit::kDebugInfo, "a debug note", "KitScene.cpp", 13);
    PhysicsKit::ReportError(PhysicsKit::kErrorInvalidParameter, "setMass: the mass must be positive", "KitActor.cpp", 787);
    const std::vector<CapturedLogEntry> entries = log.Entries();
    // Must hold before the second entry is read below.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].message, "a debug note");
    EXPECT_EQ(entries[1].message, "setMass: the mass must be positive");
    EXPECT_EQ(entries[1].file, "KitActor.cpp");
    EXPECT_EQ(entries[1].line, 787);
    EXPECT_NE(entries[1].mode & kError, 0);
}

// Checks the scenes and kit parameters as the fixture's start left them, without changing a
// setting first.
TEST_F(PhysicsManagerTest, TheScenesAreMadeAsTheManagerDescribesThem)
{
    PhysicsKit::Scene& active = *GetDynamicsScene();
    PhysicsKit::Scene& inactive = *GetInactiveDynamicsScene();
    EXPECT_EQ(active.getFlags(), 0x40u) << "no kit simulation thread";
    EXPECT_EQ(inactive.getFlags(), 0x40u);
    // The starting values differ from the expected ones, so a call that filled in nothing would
    // fail the checks.
    float maxTimestep = 0.0F;
    uint32_t maxIter = 0;
    int method = -1;
    active.getTiming(maxTimestep, maxIter, method);
    EXPECT_EQ(maxTimestep, 1.0F);
    EXPECT_EQ(maxIter, 8u);
    EXPECT_EQ(method, PhysicsKit::kTimeStepVariable);
    EXPECT_EQ(active.getGravity().y, -9.81F);
    EXPECT_EQ(inactive.getGravity().y, 0.0F) << "nothing is applied to the inactive scene";

    // The first three materials have fixed roles, and the order of their creation is what gives
    // them their indices: the default, one without friction and the one for wheels. A material
    // made earlier would shift them.
    PhysicsKit::MaterialDesc zero, one, two;
    active.getMaterialFromIndex(0)->saveToDesc(zero);
    active.getMaterialFromIndex(1)->saveToDesc(one);
    active.getMaterialFromIndex(2)->saveToDesc(two);
    EXPECT_EQ(zero.dynamicFriction, 0.6F) << "the manager's default when no material is named";
    EXPECT_EQ(zero.staticFriction, 0.6F);
    EXPECT_EQ(one.dynamicFriction, 0.0F);
    EXPECT_EQ(one.flags, 0u);
    EXPECT_EQ(two.flags, uint32_t(PhysicsKit::kMaterialDisableFriction)) << "the wheel colliders' material";

    // These belong to the SDK, not to a scene, so they hold for both scenes.
    EXPECT_EQ(Kit().getParameter(PhysicsKit::kParamImprovedSpringSolver), 0.0F);
    EXPECT_EQ(Kit().getParameter(PhysicsKit::kParamContinuousCD), 1.0F);
    EXPECT_FLOAT_EQ(Kit().getParameter(PhysicsKit::kParamCCDEpsilon), 0.01F);
}

// A heavy weight under light links is hard for an iterative solver, so too few iterations show as
// hinges that pull apart. The chains differ in nothing but the count and their place along z.
TEST_F(PhysicsManagerTest, MoreSolverIterationsHoldAHingeChainCloserTogether)
{
    // Ten 0.2 m boxes hinged end to end below a world point, a 20 kg one at the end, hanging: the
    // mean gap between the two sides of the hinges over two seconds.
    const int counts[] = {1, 6, 30};
    float gaps[3] = {};
    for (int k = 0; k < 3; ++k)
    {
        // Loaded before the links are made, so the whole chain is built and run under this count.
        LoadSettings(counts[k], 0.01F);
        std::vector<Quarn::HingeJoint*> hinges;
        std::vector<Quarn::GameObject*> links;
        for (int i = 0; i < 10; ++i)
        {
            // Link centres go down in steps of 0.2 from 4.9 to 3.1, so neighbours touch end to
            // end. Each link stays inactive until its box, body and hinge are complete.
            Quarn::GameObject& link = NewInactive("Link", Vector3f(0, 5.0F - 0.2F * float(i) - 0.1F, float(k) * 5.0F));
            AddBox(link, Vector3f(0.1F, 0.2F, 0.1F));
            AddBody(link).SetMass(i == 9 ? 20.0F : 1.0F);
            Quarn::HingeJoint& hinge = AddComponentOfClass<Quarn::HingeJoint>(link, ClassID_HingeJoint);
            // The anchor is the middle of the link's upper end. The first link names no connected
            // body and so hangs from a fixed point in the world at height 5.
            hinge.SetAnchor(Vector3f(0, 0.1F, 0));
            hinge.SetAxis(Vector3f(0, 0, 1));
            if (i > 0)
                hinge.SetConnectedBody(links.back()->QueryComponent<Rigidbody>());
            link.Activate();
            links.push_back(&link);
            hinges.push_back(&hinge);
        }
        for (int step = 0; step < 100; ++step)
        {
            RunSteps(1);
            // Starts at 1 because hinge 0 is tied to the world and has no link above it to measure
            // against.
            for (int i = 1; i < 10; ++i)
            {
                // The two anchors are given in the space of their own link. Taken to world space
                // they are the same point while the hinge holds, and their distance is the gap.
                const Vector3f own = TransformOf(*hinges[i]).TransformPoint(hinges[i]->GetAnchor());
                const Vector3f other = links[i - 1]->GetComponentTransform().TransformPoint(hinges[i]->GetConnectedAnchor());
                // Divided at once by the 100 steps and 9 hinges, so the sum ends up as the mean.
                gaps[k] += Magnitude(own - other) / (100.0F * 9.0F);
            }
        }
        // The chain is removed before the next count, so each one is solved alone.
        for (Quarn::GameObject* link : links)
            DestroyObjectHighLevel(link);
    }
    EXPECT_GT(gaps[0], gaps[1] * 3.0F) << "1 against 6 iterations";
    EXPECT_GT(gaps[1], gaps[2] * 3.0F) << "6 against 30 iterations";
}

TEST_F(PhysicsManagerTest, BodiesRestAsDeepAsTheSkinWidthsOfTheirShapes)
{
    // The skin width applies to shapes made after it is set: each case a new ground and box.
    for (float skin : {0.01F, 0.05F})
    {
        // Comes before the shapes are made, since shapes that already exist keep the width they
        // were created with.
        LoadSettings(6, skin);
        // The pairs are not destroyed between cases, so z keeps them apart: 2 for the first and 10
        // for the second, with grounds 4 wide.
        Quarn::GameObject& ground = NewInactive("Ground", Vector3f(0, -0.5F, skin * 200.0F));
        AddBox(ground, Vector3f(4, 1, 4));
        ground.Activate();
        Quarn::GameObject& box = NewInactive("Box", Vector3f(0, 1, skin * 200.0F));
        AddBox(box, Vector3f(1, 1, 1));
        Rigidbody& body = AddBody(box);
        box.Activate();
        // Two seconds are ample for a fall of half a metre and for coming to rest.
        RunSteps(100);
        // Each shape gives way by its own skin: with 0.05 the centre rests at 0.5 - 0.1 = 0.4,
        // with 0.01 at 0.48.
        EXPECT_NEAR(TransformOf(body).GetPosition().y, 0.5F - 2.0F * skin, 0.003F) << skin;
        EXPECT_FLOAT_EQ(box.QueryComponent<Collider>()->GetShape()->getSkinWidth(), skin);
        EXPECT_FLOAT_EQ(ground.QueryComponent<Collider>()->GetShape()->getSkinWidth(), skin);
    }
}
