/*
 * Drives a physics kit through its public interface and checks the numbers it gives back. Each
 * test gets a new SDK and one scene with gravity, builds actors with small helpers, steps the
 * scene and compares poses, velocities and reports with values worked out by hand. The allocator
 * and the error stream are shared by the whole fixture: the first shows at teardown whether every
 * block came back, the second lets a test count refusals. Trigger, contact and joint break reports
 * arrive in fetchResults and not in simulate, so tests of reports call both in that order. Later
 * fixtures add mesh cooking and character controllers on top of the same setup.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Tests/Platform/PhysicsKit/PhysicsKitTestSupport.h"

using namespace PhysicsKit;

namespace
{
// Counts blocks and refuses to hand out anything not 16-byte aligned.
class CountingAllocator : public UserAllocator
{
public:
    void* malloc(size_t size) override
    {
        // aligned_alloc expects a size that is a multiple of the alignment, so the size is rounded
        // up: 20 becomes 35 & ~15 = 32, while 32 stays 32.
        void* memory = std::aligned_alloc(16, (size + 15) & ~size_t(15));
        ++allocations;
        ++live;
        return memory;
    }
    // Built from the class's own malloc and free so the counters stay true: moving a block adds
    // one to allocations and leaves live as it was. A null pointer makes it a plain malloc.
    void* realloc(void* memory, size_t size) override
    {
        void* moved = malloc(size);
        if (memory != nullptr)
        {
            std::memcpy(moved, memory, size);
            free(memory);
        }
        return moved;
    }
    void free(void* memory) override
    {
        // Freeing null must not touch the count, or live would fall below the number of blocks
        // really given out.
        if (memory == nullptr)
            return;
        --live;
        // The std:: is needed: inside this class a bare free names the member and would call
        // itself without end.
        std::free(memory);
    }
    // Only ever grows, so a test can take the difference between two moments to see that work went
    // through this allocator.
    int allocations = 0;
    // Up by one in malloc and down by one in free, hence the number of blocks still out. It must
    // be 0 once the SDK is released.
    int live = 0;
};

// Puts reported errors, asserts and prints into one list in order of arrival. Tests clear the
// list, make one bad call and expect exactly one entry, so an extra print or assert would fail
// them too.
class RecordingErrors : public UserErrorStream
{
public:
    void reportError(int code, const char* message, const char*, int) override { errors.push_back(std::to_string(code) + " " + message); }
    int reportAssertViolation(const char* message, const char*, int) override
    {
        errors.push_back(std::string("assert ") + message);
        return 0;
    }
    void print(const char* message) override { errors.push_back(message); }
    std::vector<std::string> errors;
};

Vec3 V(float x, float y, float z)
{
    return Vec3{x, y, z};
}

// Sets only the position; the orientation stays as Pose's own default.
Pose At(float x, float y, float z)
{
    Pose pose;
    pose.position = V(x, y, z);
    return pose;
}

// Two shapes of the SDK's default skin width rest this deep in each other.
const float kRestDepth = 2.0F * 0.025F;

// The allocator and error stream are members handed to the SDK by address, so they have to outlive
// it; TearDown releases the SDK before they are destroyed. Tests that need a clean world for each
// case call TearDown and SetUp themselves inside a loop.
class PhysicsKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sdk = CreatePhysicsSDK(kSDKVersion, &allocator, &errors, SDKDesc());
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use sdk
        // and scene without checking them. TearDown still runs, with sdk possibly null.
        ASSERT_NE(sdk, nullptr);
        SceneDesc desc;
        desc.gravity = V(0, -9.81F, 0);
        scene = sdk->createScene(desc);
        ASSERT_NE(scene, nullptr);
        // The tests pass time steps from 0 to 0.5 s and rely on each simulate call advancing by
        // just the time given, which is why the timing is set to the variable mode here.
        scene->setTiming(1.0F, 8, kTimeStepVariable);
    }
    void TearDown() override
    {
        // Null when creation failed or when a test released the SDK itself. Only the SDK is
        // released here: scenes, actors, joints and meshes a test leaves behind must go with it,
        // otherwise the count below is not 0.
        if (sdk != nullptr)
            sdk->release();
        EXPECT_EQ(allocator.live, 0) << "every block given out came back";
    }

    // Uses one value for dynamic and static friction and one combine mode for friction and
    // restitution, so a test steers the pair with a single number each. Returns the index that
    // shapes refer to, not the material.
    uint16_t NewMaterial(float friction, float restitution, int combine = kCombineAverage, uint32_t flags = 0)
    {
        MaterialDesc desc;
        desc.dynamicFriction = desc.staticFriction = friction;
        desc.restitution = restitution;
        desc.frictionCombineMode = desc.restitutionCombineMode = combine;
        desc.flags = flags;
        Material* material = scene->createMaterial(desc);
        // The ASSERT macros return without a value and cannot be used in a function that returns
        // one. The failure is therefore recorded here and the index falls back to 0, the default
        // material.
        EXPECT_NE(material, nullptr);
        return material != nullptr ? material->getMaterialIndex() : 0;
    }

    // A static box whose top face is at y = 0.
    Actor* Ground(uint16_t material = 0, uint16_t group = 0)
    {
        ActorDesc desc;
        // Dimensions are half sizes, so a centre at -0.5 with a half height of 0.5 puts the top at
        // 0. No body is set, which makes the actor static.
        desc.globalPose = At(0, -0.5F, 0);
        ShapeDesc shape;
        shape.dimensions = V(50, 0.5F, 50);
        shape.materialIndex = material;
        shape.group = group;
        desc.shapes.push_back(shape);
        return scene->createActor(desc);
    }

    // A cube of 1 kg with edges of twice half. A kinematic box still has a body, so queries
    // limited to static shapes do not find it.
    Actor* Box(const Vec3& position, float half, uint16_t material = 0, uint16_t group = 0, bool kinematic = false)
    {
        BodyDesc body;
        body.mass = 1.0F;
        if (kinematic)
            body.flags |= kBodyKinematic;
        ActorDesc desc;
        desc.globalPose.position = position;
        // The description only points at the body, so body has to stay in scope until createActor
        // has returned.
        desc.body = &body;
        ShapeDesc shape;
        shape.dimensions = V(half, half, half);
        shape.materialIndex = material;
        shape.group = group;
        desc.shapes.push_back(shape);
        return scene->createActor(desc);
    }

    // The same as Box with a sphere for its shape. Restitution tests use it because it meets the
    // ground at one point and does not tumble.
    Actor* Ball(const Vec3& position, float radius, uint16_t material)
    {
        BodyDesc body;
        body.mass = 1.0F;
        ActorDesc desc;
        desc.globalPose.position = position;
        desc.body = &body;
        ShapeDesc shape;
        shape.type = kShapeSphere;
        shape.radius = radius;
        shape.materialIndex = material;
        desc.shapes.push_back(shape);
        return scene->createActor(desc);
    }

    // Steps without fetching results, so reports are not delivered during it. Tests that look at
    // reports call fetchResults themselves.
    void Steps(int count, float dt = 0.02F)
    {
        for (int i = 0; i < count; ++i)
            scene->simulate(dt);
    }

    // Slides a box at 5 m/s along x and returns how far it went before it stopped.
    float SlideDistance(uint16_t groundMaterial, uint16_t boxMaterial)
    {
        Ground(groundMaterial);
        Actor* box = Box(V(0, 0.5F, 0), 0.5F, boxMaterial);
        // Ten steps, or 0.2 s, let the box sink to its resting depth first, so the slide starts
        // from a settled contact. The starting x is read after this.
        Steps(10);
        const float start = box->getGlobalPosition().x;
        box->setLinearVelocity(V(5, 0, 0));
        // The count is the way out when there is no friction: the box then never drops to the
        // stopping speed, and 1000 steps of 0.02 s end the slide after 20 s.
        for (int i = 0; i < 1000 && box->getLinearVelocity().x > 1e-3F; ++i)
            scene->simulate(0.02F);
        return box->getGlobalPosition().x - start;
    }

    CountingAllocator allocator;
    RecordingErrors errors;
    // A test that releases the SDK must set this to null, or TearDown would release it a second
    // time.
    SDK* sdk = nullptr;
    // Belongs to the SDK and is not released on its own. After a TearDown and SetUp inside a test
    // it points to a new scene, and actors from before are gone.
    Scene* scene = nullptr;
};
} // namespace

TEST_F(PhysicsKitTest, BulletAllocatesThroughTheUserAllocatorAndReturnsEverything)
{
    // Taken after SetUp, so the blocks of the SDK and the empty scene are not counted in the
    // comparison below.
    const int before = allocator.allocations;
    Ground();
    Box(V(0, 2, 0), 0.5F);
    Steps(5);
    EXPECT_GT(allocator.allocations, before + 4) << "bodies, shapes and the world's arrays";
    // Shows that blocks are out at this moment; without it a count of 0 at teardown would prove
    // nothing.
    EXPECT_GT(allocator.live, 0);
    // TearDown checks that releasing the SDK returned every block.
}

TEST_F(PhysicsKitTest, ParametersReadBackWhatWasWrittenAndRefuseWhatIsOutOfRange)
{
    // These two parameters hold squared speeds: 0.0225 is 0.15 squared and 0.0196 is 0.14 squared.
    EXPECT_FLOAT_EQ(sdk->getParameter(kParamDefaultSleepLinVelSquared), 0.0225F);
    EXPECT_FLOAT_EQ(sdk->getParameter(kParamDefaultSleepAngVelSquared), 0.0196F);
    EXPECT_FLOAT_EQ(sdk->getParameter(kParamBounceThreshold), -2.0F);
    EXPECT_FLOAT_EQ(sdk->getParameter(kParamMaxAngularVelocity), 7.0F);
    // The refused rows come after the accepted ones on purpose of order: a skin width of -1 has to
    // leave the 0.01 written before, not the default. The rows for 0 and kParamCount stand just
    // outside the valid numbers at either end.
    const struct
    {
        int parameter;
        float value;
        bool accepted;
    } cases[] = {
        {kParamSkinWidth, 0.01F, true},
        {kParamDefaultSleepLinVelSquared, 0.0225F * 4.0F, true},
        {kParamBounceThreshold, -3.5F, true},
        {kParamMaxAngularVelocity, 50.0F, true},
        {kParamContinuousCD, 1.0F, true},
        {kParamCCDEpsilon, 0.01F, true},
        {kParamImprovedSpringSolver, 0.0F, true},
        {kParamSkinWidth, -1.0F, false},
        {kParamBounceThreshold, 2.0F, false},
        {0, 1.0F, false},
        {kParamCount, 1.0F, false},
        {kParamMaxAngularVelocity, NAN, false},
    };
    for (const auto& c : cases)
    {
        const float before = sdk->getParameter(c.parameter);
        EXPECT_EQ(sdk->setParameter(c.parameter, c.value), c.accepted) << c.parameter;
        // Exact equality is right because the value is only stored and read. It also catches a
        // stored NAN, which does not equal anything, itself included.
        EXPECT_EQ(sdk->getParameter(c.parameter), c.accepted ? c.value : before) << c.parameter;
    }
}

TEST_F(PhysicsKitTest, CreationIsRefusedForASecondSDKAWrongVersionAndAnInjectedFailure)
{
    RecordingErrors otherErrors;
    // The fixture's SDK is still alive here, and a second one is refused while it is.
    EXPECT_EQ(CreatePhysicsSDK(kSDKVersion, &allocator, &otherErrors, SDKDesc()), nullptr);
    EXPECT_EQ(otherErrors.errors.size(), 1u);
    // The first SDK has to go before the next cases, otherwise they would be refused for being a
    // second SDK and the version and the injected failure would not be tested.
    sdk->release();
    sdk = nullptr;
    EXPECT_EQ(CreatePhysicsSDK(0x02070000, &allocator, &otherErrors, SDKDesc()), nullptr);
    SetSDKCreationFailure(true);
    EXPECT_EQ(CreatePhysicsSDK(kSDKVersion, &allocator, &otherErrors, SDKDesc()), nullptr);
    // The injected failure stays on until it is turned off, so leaving it set would make the last
    // creation below fail as well.
    SetSDKCreationFailure(false);
    SDK* again = CreatePhysicsSDK(kSDKVersion, &allocator, &otherErrors, SDKDesc());
    ASSERT_NE(again, nullptr);
    // This SDK is not the fixture's, so it is released by hand. That must happen before
    // otherErrors goes out of scope and before TearDown counts the blocks.
    again->release();
}

TEST_F(PhysicsKitTest, SimulateAdvancesExactlyTheTimeGivenAndAnotherSceneStaysStill)
{
    // This scene is never stepped. It shares the SDK with the fixture's scene, so any movement in
    // it would mean that stepping one scene reaches into the other.
    Scene* inactive = sdk->createScene(SceneDesc());
    ASSERT_NE(inactive, nullptr);
    inactive->setGravity(V(0, -9.81F, 0));
    Actor* falling = Box(V(0, 10, 0), 0.5F);
    BodyDesc body;
    body.mass = 1.0F;
    // The actor has no shapes to work an inertia out from, so the body has to bring its own;
    // without both the actor would be refused.
    body.massSpaceInertia = V(1, 1, 1);
    ActorDesc parked;
    parked.body = &body;
    parked.globalPose = At(0, 10, 0);
    Actor* still = inactive->createActor(parked);
    ASSERT_NE(still, nullptr);

    // A step of zero time is allowed and changes neither the clock nor the velocity.
    scene->simulate(0.0F);
    EXPECT_EQ(scene->getSimulatedTime(), 0.0);
    EXPECT_EQ(falling->getLinearVelocity().y, 0.0F);

    scene->simulate(0.02F);
    // The clock is a double that adds up the float steps, so it equals 0.02F widened to double and
    // not the literal 0.02.
    EXPECT_EQ(scene->getSimulatedTime(), double(0.02F));
    EXPECT_NEAR(falling->getLinearVelocity().y, -9.81F * 0.02F, 1e-6F);
    scene->simulate(0.5F);
    // Velocity grows by g times dt whatever the length of the step: 0.02 s and then 0.5 s give
    // 9.81 x 0.52 = 5.10 m/s downwards. A step cut short by the timing limits would give less.
    EXPECT_NEAR(falling->getLinearVelocity().y, -9.81F * 0.52F, 1e-5F);

    EXPECT_EQ(still->getGlobalPosition().y, 10.0F);
    EXPECT_EQ(still->getLinearVelocity().y, 0.0F);
    EXPECT_EQ(inactive->getSimulatedTime(), 0.0);
}

TEST_F(PhysicsKitTest, MaterialsLiveByIndexAndInvalidDescriptionsAreRefused)
{
    ASSERT_NE(scene->getMaterialFromIndex(0), nullptr);
    EXPECT_EQ(scene->getMaterialFromIndex(0)->getMaterialIndex(), 0);
    const uint16_t first = NewMaterial(0.5F, 0.2F, kCombineMax);
    const uint16_t second = NewMaterial(0.1F, 0.0F);
    // Index 0 is taken by the default material from the start, so the first one created gets 1.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
    MaterialDesc saved;
    scene->getMaterialFromIndex(first)->saveToDesc(saved);
    EXPECT_EQ(saved.dynamicFriction, 0.5F);
    EXPECT_EQ(saved.restitution, 0.2F);
    EXPECT_EQ(saved.frictionCombineMode, kCombineMax);

    // Releasing empties the slot without moving the others, so second keeps index 2 and shapes
    // that use it are not affected.
    scene->releaseMaterial(*scene->getMaterialFromIndex(first));
    EXPECT_EQ(scene->getMaterialFromIndex(first), nullptr);
    EXPECT_EQ(NewMaterial(0.3F, 0.0F), first) << "a freed index is used again";
    // The call is accepted but has no effect for index 0, since shapes made without a material
    // rely on it.
    scene->releaseMaterial(*scene->getMaterialFromIndex(0));
    EXPECT_NE(scene->getMaterialFromIndex(0), nullptr) << "the default material stays";

    // Each case changes one thing in an otherwise valid description. The lambdas capture nothing,
    // which is what lets them turn into plain function pointers.
    struct Case
    {
        const char* what;
        void (*change)(MaterialDesc&);
    };
    const Case refused[] = {
        {"negative dynamic friction", [](MaterialDesc& d) { d.dynamicFriction = -0.1F; }},
        {"negative static friction", [](MaterialDesc& d) { d.staticFriction = -0.1F; }},
        {"restitution above 1", [](MaterialDesc& d) { d.restitution = 1.5F; }},
        {"restitution not a number", [](MaterialDesc& d) { d.restitution = NAN; }},
        {"combine mode 4", [](MaterialDesc& d) { d.frictionCombineMode = 4; }},
        {"bounce combine -1", [](MaterialDesc& d) { d.restitutionCombineMode = -1; }},
        {"unknown flag", [](MaterialDesc& d) { d.flags = 0x2; }},
        {"anisotropic along a non-unit direction", [](MaterialDesc& d) {
             d.flags = kMaterialAnisotropic;
             d.dirOfAnisotropy = V(0, 2, 0);
         }},
    };
    // Compared after the loop: a refused material must not use up a slot.
    const uint32_t count = scene->getNbMaterials();
    for (const Case& c : refused)
    {
        MaterialDesc desc;
        c.change(desc);
        // Cleared for each case, so the size of 1 below means one message for this refusal and not
        // a sum over the cases.
        errors.errors.clear();
        EXPECT_EQ(scene->createMaterial(desc), nullptr) << c.what;
        EXPECT_EQ(errors.errors.size(), 1u) << c.what;
    }
    EXPECT_EQ(scene->getNbMaterials(), count);
    MaterialDesc anisotropic;
    // The anisotropic flag asks for a direction of length 1; here it has one, unlike the refused
    // case of length 2, and the two flags may be set together.
    anisotropic.flags = kMaterialAnisotropic | kMaterialDisableFriction;
    anisotropic.dirOfAnisotropy = V(0, 1, 0);
    ASSERT_NE(scene->createMaterial(anisotropic), nullptr);
}

TEST_F(PhysicsKitTest, RefusedActorsReturnNullAndLeaveTheSceneAsItWas)
{
    struct Case
    {
        const char* what;
        void (*change)(ActorDesc&, BodyDesc&);
    };
    const Case refused[] = {
        {"body without shapes or inertia", [](ActorDesc& a, BodyDesc& b) {
             a.shapes.clear();
             b.massSpaceInertia = V(0, 0, 0);
         }},
        {"negative mass", [](ActorDesc&, BodyDesc& b) { b.mass = -1.0F; }},
        {"no mass and no density", [](ActorDesc&, BodyDesc& b) { b.mass = 0.0F; }},
        {"shape group 32", [](ActorDesc& a, BodyDesc&) { a.shapes[0].group = 32; }},
        {"negative box size", [](ActorDesc& a, BodyDesc&) { a.shapes[0].dimensions.x = -1.0F; }},
        {"sphere of radius 0", [](ActorDesc& a, BodyDesc&) {
             a.shapes[0].type = kShapeSphere;
             a.shapes[0].radius = 0.0F;
         }},
        {"pose not a number", [](ActorDesc& a, BodyDesc&) { a.globalPose.position.y = NAN; }},
        {"orientation not unit", [](ActorDesc& a, BodyDesc&) { a.globalPose.orientation.w = 2.0F; }},
        {"negative damping", [](ActorDesc&, BodyDesc& b) { b.linearDamping = -1.0F; }},
        {"no solver iterations", [](ActorDesc&, BodyDesc& b) { b.solverIterationCount = 0; }},
    };
    // Compared after the loop. A refused creation may use memory on the way but has to give it
    // back.
    const int liveBefore = allocator.live;
    for (const Case& c : refused)
    {
        // A description that would be accepted as it stands: a mass, an inertia and one default
        // shape. Each case then spoils it, so the refusal comes from the change and not from
        // something left out.
        BodyDesc body;
        body.mass = 1.0F;
        body.massSpaceInertia = V(1, 1, 1);
        ActorDesc desc;
        desc.body = &body;
        desc.shapes.push_back(ShapeDesc());
        c.change(desc, body);
        EXPECT_EQ(scene->createActor(desc), nullptr) << c.what;
    }
    EXPECT_EQ(scene->getNbActors(), 0u);
    EXPECT_EQ(allocator.live, liveBefore) << "nothing was built for a refused actor";
}

TEST_F(PhysicsKitTest, MassFromShapesAndAnActorFrameApartFromTheCentreOfMass)
{
    // Two 1 m spheres, one at the actor's origin and one 2 m along x: the centre of mass lies
    // between them while the actor's frame stays where it was put.
    BodyDesc body;
    ActorDesc desc;
    desc.body = &body;
    desc.density = 2.0F;
    ShapeDesc sphere;
    sphere.type = kShapeSphere;
    sphere.radius = 1.0F;
    desc.shapes.push_back(sphere);
    // push_back stored a copy, so the same description can be moved along x and added again as the
    // second sphere.
    sphere.localPose.position = V(2, 0, 0);
    desc.shapes.push_back(sphere);
    desc.globalPose = At(5, 5, 0);
    Actor* actor = scene->createActor(desc);
    ASSERT_NE(actor, nullptr);
    const float volume = 4.0F / 3.0F * 3.14159265F;
    // Density 2 times two spheres of 4.19 cubic metres gives about 16.76 kg.
    EXPECT_NEAR(actor->getMass(), 2.0F * 2.0F * volume, 1e-4F);
    EXPECT_NEAR(actor->getCMassLocalPose().position.x, 1.0F, 1e-6F);
    // The centre of mass lies at (0 + 2) / 2 = 1 in the actor's frame, so at 5 + 1 = 6 in the
    // world, while the actor's own position still reads 5.
    EXPECT_NEAR(actor->getCMassGlobalPosition().x, 6.0F, 1e-5F);
    EXPECT_NEAR(actor->getGlobalPosition().x, 5.0F, 1e-5F);
    EXPECT_NEAR(actor->getGlobalPosition().y, 5.0F, 1e-5F);

    // Scaled to a total mass; the box's inertia is m/3 (b² + c²) about its centre.
    Actor* box = Box(V(0, 20, 0), 0.5F);
    ASSERT_TRUE(box->updateMassFromShapes(0.0F, 6.0F));
    EXPECT_FLOAT_EQ(box->getMass(), 6.0F);
    // With a mass of 6 and half sizes of 0.5 this is 6 / 3 x (0.25 + 0.25) = 1.
    EXPECT_NEAR(box->getMassSpaceInertiaTensor().x, 1.0F, 1e-5F);

    // A pose set and read back is the actor frame; the turn moves the centre of mass around it.
    Pose turned = At(1, 2, 3);
    // A quaternion holds half the angle, so 0.785398, a quarter of pi, gives a turn of 90 degrees
    // about z.
    turned.orientation = Quat{0, 0, std::sin(0.785398F), std::cos(0.785398F)};
    actor->setGlobalPose(turned);
    const Pose back = actor->getGlobalPose();
    EXPECT_NEAR(back.position.x, 1.0F, 1e-5F);
    EXPECT_NEAR(back.position.y, 2.0F, 1e-5F);
    EXPECT_NEAR(back.orientation.z, turned.orientation.z, 1e-5F);
    // The turn takes the local offset (1, 0, 0) to (0, 1, 0), so the centre of mass moves from the
    // actor's position (1, 2, 3) to (1, 3, 3).
    EXPECT_NEAR(actor->getCMassGlobalPosition().x, 1.0F, 1e-5F);
    EXPECT_NEAR(actor->getCMassGlobalPosition().y, 3.0F, 1e-5F);

    // A push through the centre of mass moves without turning; through the actor's origin it turns.
    actor->raiseBodyFlag(kBodyDisableGravity);
    actor->addForceAtPos(V(0, 0, 10), actor->getCMassGlobalPosition(), kImpulse);
    scene->simulate(0.02F);
    EXPECT_NEAR(actor->getAngularVelocity().x, 0.0F, 1e-6F);
    EXPECT_NEAR(actor->getAngularVelocity().y, 0.0F, 1e-6F);
    // The actor's origin lies at (0, -1, 0) from the centre of mass, and its cross product with
    // the impulse (0, 0, 10) is (-10, 0, 0), so the turn shows up about x. The push before this
    // one caused no turn, which keeps that offset valid.
    actor->addForceAtPos(V(0, 0, 10), actor->getGlobalPosition(), kImpulse);
    scene->simulate(0.02F);
    EXPECT_GT(std::fabs(actor->getAngularVelocity().x), 1e-3F);
}

TEST_F(PhysicsKitTest, ForceModesChangeTheVelocityAsTheirDefinitionSays)
{
    // For a push of 2 on 2 kg over 0.1 s: a force gives 2 / 2 x 0.1 = 0.1, an impulse 2 / 2 = 1, a
    // velocity change 2 whatever the mass, and an acceleration 2 x 0.1 = 0.2.
    const struct
    {
        int mode;
        float expected;
    } cases[] = {{kForce, 0.1F}, {kImpulse, 1.0F}, {kVelocityChange, 2.0F}, {kAcceleration, 0.2F}};
    for (const auto& c : cases)
    {
        Actor* box = Box(V(float(c.mode) * 10.0F, 50, 0), 0.5F);
        // The mass differs from 1 so that modes that divide by it can be told from those that do
        // not.
        ASSERT_TRUE(box->updateMassFromShapes(0.0F, 2.0F));
        box->raiseBodyFlag(kBodyDisableGravity);
        box->addForce(V(2, 0, 0), c.mode);
        scene->simulate(0.1F);
        EXPECT_NEAR(box->getLinearVelocity().x, c.expected, 1e-5F) << "mode " << c.mode;
        scene->releaseActor(*box);
    }
    Actor* kinematic = Box(V(0, 60, 0), 0.5F, 0, 0, true);
    kinematic->addForce(V(100, 0, 0), kImpulse);
    scene->simulate(0.1F);
    EXPECT_EQ(kinematic->getGlobalPosition().x, 0.0F) << "forces do not move a kinematic actor";
}

TEST_F(PhysicsKitTest, ADroppedBoxComesToRestOnTheGroundSleepsAndWakesOnAForce)
{
    Ground();
    Actor* box = Box(V(0, 5, 0), 0.5F);
    int steps = 0;
    for (; steps < 150; ++steps)
    {
        scene->simulate(0.02F);
        const Vec3 v = box->getLinearVelocity();
        // Falling 4.55 m takes about 0.96 s, or 48 steps, so the check begins after that. It asks
        // for place and speed together, since the box can pass the resting height while it is
        // still moving.
        if (steps > 50 && std::fabs(box->getGlobalPosition().y - (0.5F - kRestDepth)) <= 0.005F &&
            std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) < 1e-3F)
            break;
    }
    EXPECT_LT(steps, 150) << "at rest within 150 steps";
    EXPECT_NEAR(box->getGlobalPosition().y, 0.5F - kRestDepth, 0.005F);
    // Being at rest is not yet being asleep: the wake counter has to run out first, and these
    // extra steps give it the time.
    for (int i = 0; i < 100 && !box->isSleeping(); ++i)
        scene->simulate(0.02F);
    EXPECT_TRUE(box->isSleeping());
    EXPECT_EQ(box->getWakeCounter(), 0.0F);

    box->addForce(V(0, 50, 0));
    // Checked before the next step on purpose: the force wakes the body when it is added, and the
    // counter starts again from its default.
    EXPECT_FALSE(box->isSleeping());
    EXPECT_FLOAT_EQ(box->getWakeCounter(), kDefaultWakeCounter);
    scene->simulate(0.02F);
    // 50 N on 1 kg against 9.81 of gravity leaves about 40 m/s², or 0.8 m/s upwards after one
    // step.
    EXPECT_GT(box->getLinearVelocity().y, 0.0F);
}

TEST_F(PhysicsKitTest, TheWakeCounterBelongsToEachBody)
{
    Actor* a = Box(V(0, 50, 0), 0.5F);
    Actor* b = Box(V(10, 50, 0), 0.5F);
    // Gravity is off so that both bodies stay still. A moving body's counter is held up, as the
    // falling box in the test of saveBodyToDesc shows, and then nothing would count down here.
    a->raiseBodyFlag(kBodyDisableGravity);
    b->raiseBodyFlag(kBodyDisableGravity);
    a->wakeUp(1.0F);
    b->wakeUp(0.1F);
    EXPECT_FLOAT_EQ(a->getWakeCounter(), 1.0F);
    EXPECT_FLOAT_EQ(b->getWakeCounter(), 0.1F);
    // Ten steps are 0.2 s: more than the 0.1 given to b and leaving 1.0 - 0.2 = 0.8 for a.
    Steps(10);
    EXPECT_TRUE(b->isSleeping());
    EXPECT_FALSE(a->isSleeping());
    EXPECT_NEAR(a->getWakeCounter(), 0.8F, 1e-4F);
    // 45 more steps bring the total to 1.1 s, past the 1.0 given to a.
    Steps(45);
    EXPECT_TRUE(a->isSleeping());
}

TEST_F(PhysicsKitTest, RestitutionFollowsTheMaterialsAndSlowImpactsDoNotBounce)
{
    // Two step lengths, since the height of a bounce must not depend on how the time is cut up.
    for (float dt : {0.005F, 0.02F})
    {
        // Starts each round with a new SDK and an empty scene, so the ground, balls and materials
        // of the round before are gone. The first call also checks that the round gave back all
        // its memory.
        TearDown();
        SetUp();
        const uint16_t bouncy = NewMaterial(0.0F, 0.8F);
        Ground(bouncy);
        Actor* ball = Ball(V(0, 2.0F + 0.5F, 0), 0.5F, bouncy);
        float peak = 0.0F;
        bool bounced = false;
        // Falling 2 m takes 0.64 s and rising again about 0.51 s, so 1.5 s are enough for one
        // bounce to its top.
        for (int i = 0; i < int(1.5F / dt); ++i)
        {
            scene->simulate(dt);
            const float v = ball->getLinearVelocity().y;
            if (v > 0.0F)
                bounced = true;
            if (bounced)
            {
                // The radius is taken off so that heights are those of the ball's lowest point, as
                // is the 2 m it falls.
                peak = std::max(peak, ball->getGlobalPosition().y - 0.5F);
                // A downward velocity after the bounce means the top has been passed; going on
                // would measure nothing new.
                if (v < 0.0F)
                    break;
            }
        }
        EXPECT_NEAR(peak, 1.28F, 1.28F * 0.05F) << "0.8 on 0.8 averages to 0.8: 2 m x 0.64; step " << dt;

        // Below the 2 m/s bounce threshold: 0.1 m gives 1.4 m/s.
        Actor* slow = Ball(V(10, 0.1F + 0.5F, 0), 0.5F, bouncy);
        float highest = 0.0F;
        for (int i = 0; i < int(0.5F / dt); ++i)
        {
            scene->simulate(dt);
            // The fall of 0.1 m takes about 0.14 s, so the first 0.2 s are left out. Otherwise the
            // starting height would be taken for a bounce.
            if (float(i) * dt > 0.2F)
                highest = std::max(highest, slow->getGlobalPosition().y - 0.5F);
        }
        EXPECT_LT(highest, 0.01F) << "step " << dt;
    }
}

TEST_F(PhysicsKitTest, FrictionCombinesTheTwoMaterialsByTheHigherMode)
{
    // 5 m/s under friction mu stops after 25 / (2 mu g).
    const struct
    {
        // Friction of the two materials and their combine modes, the flags of the ground's
        // material, and the friction the pair should end up with. The rows show that the pair uses
        // one of the two modes: minimum and multiply win over average, and maximum wins over
        // minimum. For example 0.2 and 1.0 average to 0.6 but have a minimum of 0.2.
        float ground, box;
        int groundMode, boxMode;
        uint32_t flags;
        float mu;
    } cases[] = {
        {0.6F, 0.6F, kCombineAverage, kCombineAverage, 0, 0.6F},
        {0.2F, 1.0F, kCombineAverage, kCombineAverage, 0, 0.6F},
        {0.2F, 1.0F, kCombineMin, kCombineAverage, 0, 0.2F},
        {0.4F, 1.0F, kCombineAverage, kCombineMultiply, 0, 0.4F},
        {0.2F, 0.8F, kCombineMax, kCombineMin, 0, 0.8F},
        {0.6F, 0.6F, kCombineAverage, kCombineAverage, kMaterialDisableFriction, 0.0F},
    };
    for (const auto& c : cases)
    {
        // A new scene for each row, because SlideDistance adds a ground of its own and two grounds
        // on top of each other would mix their materials.
        TearDown();
        SetUp();
        const uint16_t ground = NewMaterial(c.ground, 0.0F, c.groundMode, c.flags);
        const uint16_t box = NewMaterial(c.box, 0.0F, c.boxMode);
        const float distance = SlideDistance(ground, box);
        if (c.mu == 0.0F)
        {
            // The disabling flag is set on the ground's material only, and that is enough for the
            // pair. At up to 5 m/s for 20 s the box can travel far beyond 40 m.
            EXPECT_GT(distance, 40.0F) << "no friction";
        }
        else
        {
            // For mu = 0.6 this is 25 / 11.77 = 2.12 m. The 5 percent allow for the steps in which
            // the box starts and stops.
            const float expected = 25.0F / (2.0F * c.mu * 9.81F);
            EXPECT_NEAR(distance, expected, expected * 0.05F) << c.ground << " " << c.box << " modes " << c.groundMode << c.boxMode;
        }
    }
}

TEST_F(PhysicsKitTest, AClearedGroupFlagLetsShapesOfTheTwoGroupsPassThrough)
{
    scene->setGroupCollisionFlag(3, 5, false);
    // Set as (3, 5) and read as (5, 3): the order of the two groups does not matter.
    EXPECT_FALSE(scene->getGroupCollisionFlag(5, 3));
    EXPECT_TRUE(scene->getGroupCollisionFlag(3, 4));
    Ground(0, 5);
    Actor* through = Box(V(0, 2, 0), 0.5F, 0, 3);
    Actor* stopped = Box(V(5, 2, 0), 0.5F, 0, 4);

    // Groups count per shape: a compound with a group-3 box and a group-4 box rests on its
    // group-4 box.
    BodyDesc body;
    body.mass = 1.0F;
    ActorDesc desc;
    desc.body = &body;
    desc.globalPose = At(-5, 2, 0);
    ShapeDesc shape;
    shape.dimensions = V(0.5F, 0.5F, 0.5F);
    shape.group = 3;
    // The group-3 box hangs 1 m below the other. If it met the ground, the compound would rest
    // with its origin at 1 + 0.5 - 0.05 = 1.45 and not at 0.45.
    shape.localPose.position = V(0, -1, 0);
    desc.shapes.push_back(shape);
    shape.group = 4;
    shape.localPose.position = V(0, 0, 0);
    desc.shapes.push_back(shape);
    Actor* compound = scene->createActor(desc);
    ASSERT_NE(compound, nullptr);

    Steps(100);
    // Two seconds of free fall are about 19.6 m, so a box that passes through the ground is far
    // below -5 by now.
    EXPECT_LT(through->getGlobalPosition().y, -5.0F);
    EXPECT_NEAR(stopped->getGlobalPosition().y, 0.5F - kRestDepth, 0.005F);
    EXPECT_NEAR(compound->getGlobalPosition().y, 0.5F - kRestDepth, 0.005F);
}

TEST_F(PhysicsKitTest, AKinematicActorMovedByTargetsPushesARestingBox)
{
    Ground();
    Actor* box = Box(V(0, 0.5F, 0), 0.5F);
    Actor* pusher = Box(V(-3, 0.5F, 0), 0.5F, 0, 0, true);
    // Lets the box settle on the ground before the pusher moves.
    Steps(20);
    for (int i = 1; i <= 100; ++i)
    {
        // A new target for each step, 0.04 m further each time, so the pusher travels at 2 m/s
        // from x = -3 to x = 1. It meets the box near x = -1, about halfway through.
        pusher->moveGlobalPosition(V(-3.0F + 0.04F * float(i), 0.5F, 0));
        scene->simulate(0.02F);
    }
    EXPECT_NEAR(pusher->getGlobalPosition().x, 1.0F, 1e-4F) << "the kinematic actor reached its last target";
    // The pusher's front face ends at 1.5, so the centre of a box pushed ahead of it must be
    // further on, near 2.
    EXPECT_GT(box->getGlobalPosition().x, 1.5F) << "the box was pushed ahead of it";
}

TEST_F(PhysicsKitTest, SaveBodyToDescCarriesTheBodyIntoAnotherScene)
{
    Actor* box = Box(V(0, 50, 0), 0.5F);
    // Damping and the frozen axis are changed from what Box sets up, so that finding them in the
    // copy proves they were carried over.
    box->setLinearDamping(0.3F);
    box->raiseBodyFlag(kBodyFrozenRotX);
    Steps(10);
    BodyDesc saved;
    ASSERT_TRUE(box->saveBodyToDesc(saved));
    EXPECT_EQ(saved.mass, 1.0F);
    EXPECT_EQ(saved.linearDamping, 0.3F);
    EXPECT_EQ(saved.flags & kBodyFrozenRotX, uint32_t(kBodyFrozenRotX));
    // The box has been falling for ten steps and its counter is still the full default, since it
    // moves too fast to start counting down.
    EXPECT_FLOAT_EQ(saved.wakeUpCounter, kDefaultWakeCounter);

    Scene* other = sdk->createScene(SceneDesc());
    ActorDesc desc;
    // No shapes are added, so the new actor gets its mass and inertia from the saved body alone.
    // This only works because saveBodyToDesc writes both.
    desc.body = &saved;
    desc.globalPose = box->getGlobalPose();
    Actor* copy = other->createActor(desc);
    ASSERT_NE(copy, nullptr);
    // Exact equality holds because the velocity is passed on as a float without any arithmetic,
    // and the other scene has not been stepped.
    EXPECT_EQ(copy->getLinearVelocity().y, box->getLinearVelocity().y);
    EXPECT_EQ(copy->getLinearDamping(), 0.3F);
    EXPECT_TRUE(copy->readBodyFlag(kBodyFrozenRotX));
}

TEST_F(PhysicsKitTest, EachShapeRestsOnTheGroundAtItsExtent)
{
    Ground();
    struct Case
    {
        const char* what;
        ShapeDesc shape;
        // Height of the centre above the ground when the shape just touches it; the resting depth
        // is taken off when comparing.
        float restingY;
    };
    std::vector<Case> cases(3);
    cases[0] = {"box", ShapeDesc(), 0.3F};
    cases[0].shape.dimensions = V(0.4F, 0.3F, 0.2F);
    cases[1] = {"sphere", ShapeDesc(), 0.35F};
    cases[1].shape.type = kShapeSphere;
    cases[1].shape.radius = 0.35F;
    // A capsule along y, laid on its side by the shape's own pose.
    cases[2] = {"capsule", ShapeDesc(), 0.25F};
    // The height of a capsule is the length of its straight part. Turned by 90 degrees about z it
    // lies along x, so it rests on its radius of 0.25.
    cases[2].shape.type = kShapeCapsule;
    cases[2].shape.radius = 0.25F;
    cases[2].shape.height = 1.0F;
    cases[2].shape.localPose.orientation = Quat{0, 0, std::sin(0.785398F), std::cos(0.785398F)};
    std::vector<Actor*> actors;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        BodyDesc body;
        ActorDesc desc;
        desc.body = &body;
        // The body leaves its mass unset, so the density fills it in. With a density of 1 the mass
        // equals the volume, which the checks below use.
        desc.density = 1.0F;
        desc.globalPose = At(float(i) * 3.0F, 1.5F, 0);
        desc.shapes.push_back(cases[i].shape);
        actors.push_back(scene->createActor(desc));
        ASSERT_NE(actors.back(), nullptr) << cases[i].what;
    }
    // A cylinder of length 1 and two half spheres: 0.196 + 0.065 = 0.262. It would differ if the
    // height included the caps.
    const float capsuleVolume = 3.14159265F * 0.25F * 0.25F * 1.0F + 4.0F / 3.0F * 3.14159265F * 0.25F * 0.25F * 0.25F;
    EXPECT_NEAR(actors[2]->getMass(), capsuleVolume, 1e-5F);
    EXPECT_NEAR(actors[0]->getMass(), 0.8F * 0.6F * 0.4F, 1e-6F);
    Steps(150);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_NEAR(actors[i]->getGlobalPosition().y, cases[i].restingY - kRestDepth, 0.005F) << cases[i].what;
}

// ---- Reports and queries -------------------------------------------------------------------------

namespace
{
// Keeps plain pointers to the shapes, to be compared and not followed once an actor may have been
// released.
struct TriggerEvent
{
    Shape* trigger;
    Shape* other;
    uint32_t status;
};

// One receiver for trigger and contact reports. contacts and contactEvents grow together, so the
// entries at one index belong to the same call.
class Reports : public UserTriggerReport, public UserContactReport
{
public:
    void onTrigger(Shape& trigger, Shape& other, uint32_t status) override { triggers.push_back(TriggerEvent{&trigger, &other, status}); }
    void onContactNotify(ContactPair& pair, uint32_t events) override
    {
        // Stored as a copy, since the tests read the pair after fetchResults has returned.
        contacts.push_back(pair);
        contactEvents.push_back(events);
    }
    std::vector<TriggerEvent> triggers;
    std::vector<ContactPair> contacts;
    std::vector<uint32_t> contactEvents;
};

class HitList : public UserRaycastReport
{
public:
    bool onHit(const RaycastHit& hit) override
    {
        hits.push_back(hit);
        // Returning true asks for further hits; the test of raycastAllShapes needs both boxes and
        // not just one.
        return true;
    }
    std::vector<RaycastHit> hits;
};
} // namespace

TEST_F(PhysicsKitTest, TriggerShapesReportEnterStaysAndLeaveWithoutTouchingOrWeighing)
{
    Reports reports;
    scene->setUserTriggerReport(&reports);
    // A static trigger slab, and a body made of a box and a trigger sphere.
    ActorDesc zone;
    zone.globalPose = At(0, 2, 0);
    ShapeDesc slab;
    // The slab fills y from 1.5 to 2.5. The box starts with its lowest point at 3.75, so it begins
    // outside, falls in and leaves at the bottom within the 60 steps.
    slab.dimensions = V(3, 0.5F, 3);
    slab.flags = kShapeTriggerEnable;
    zone.shapes.push_back(slab);
    Actor* zoneActor = scene->createActor(zone);
    BodyDesc body;
    body.mass = 1.0F;
    ActorDesc desc;
    desc.globalPose = At(0, 4, 0);
    desc.body = &body;
    ShapeDesc box;
    box.dimensions = V(0.25F, 0.25F, 0.25F);
    desc.shapes.push_back(box);
    ShapeDesc sensor;
    sensor.type = kShapeSphere;
    sensor.radius = 0.5F;
    // Two metres to the side of the box: if this sphere had weight, the centre of mass would move
    // along x and the check below would show it.
    sensor.localPose = At(2, 0, 0);
    sensor.flags = kShapeTriggerEnable;
    desc.shapes.push_back(sensor);
    Actor* actor = scene->createActor(desc);
    EXPECT_NEAR(actor->getCMassLocalPose().position.x, 0.0F, 1e-6F) << "a trigger does not weigh";

    // Holds the statuses in order with repeats joined, because the number of steps spent inside
    // the slab is not what is tested, only the sequence.
    std::vector<uint32_t> slabStatuses;
    for (int i = 0; i < 60; ++i)
    {
        scene->simulate(0.02F);
        EXPECT_TRUE(reports.triggers.empty()) << "only inside fetchResults";
        scene->fetchResults(true);
        for (const TriggerEvent& event : reports.triggers)
            if (event.trigger == zoneActor->getShapes()[0] && event.other == actor->getShapes()[0])
                if (slabStatuses.empty() || slabStatuses.back() != event.status)
                    slabStatuses.push_back(event.status);
        reports.triggers.clear();
    }
    EXPECT_EQ(slabStatuses, (std::vector<uint32_t>{kShapeTriggerOnEnter, kShapeTriggerOnStay, kShapeTriggerOnLeave}));
    // 60 steps of 0.02 s are 1.2 s, so free fall gives about -11.8 m/s. Any push from the slab
    // would leave a lower speed.
    EXPECT_NEAR(actor->getLinearVelocity().y, -9.81F * 1.2F, 0.05F) << "fell freely through";
}

TEST_F(PhysicsKitTest, ContactReportsFollowTheActorGroupFlagsOnePerPairAndStep)
{
    Reports reports;
    scene->setUserContactReport(&reports);
    // Asks for reports between actor groups 0 and 1 only. All actors start in group 0, so nothing
    // is reported until one of them changes group.
    scene->setActorGroupPairFlags(0, 1, kNotifyOnStartTouch | kNotifyOnEndTouch | kNotifyOnTouch);
    Actor* ground = Ground();
    // A body of two boxes side by side touches with both: still one report for the pair.
    BodyDesc body;
    body.mass = 2.0F;
    ActorDesc desc;
    desc.globalPose = At(0, 0.5F, 0);
    desc.body = &body;
    // Placed at its resting depth, so the two boxes touch the ground from the first step and the
    // force has no fall to absorb.
    desc.globalPose = At(0, 0.5F - kRestDepth, 0);
    ShapeDesc left, right;
    left.dimensions = right.dimensions = V(0.5F, 0.5F, 0.5F);
    left.localPose = At(-1, 0, 0);
    right.localPose = At(1, 0, 0);
    desc.shapes = {left, right};
    Actor* pair = scene->createActor(desc);
    Actor* unreported = Box(V(10, 0.5F, 0), 0.5F);

    for (int i = 0; i < 5; ++i)
    {
        scene->simulate(0.02F);
        scene->fetchResults(true);
    }
    EXPECT_TRUE(reports.contacts.empty()) << "group 0 with group 0 asks for nothing";
    // The actors already touch when the group changes. The next step still reports a start,
    // because it is the first step in which this pair is asked for.
    pair->setGroup(1);
    reports.contacts.clear();
    scene->simulate(0.02F);
    scene->fetchResults(true);
    ASSERT_EQ(reports.contacts.size(), 1u);
    EXPECT_EQ(reports.contactEvents[0], uint32_t(kNotifyOnStartTouch | kNotifyOnTouch));
    const ContactPair& report = reports.contacts[0];
    EXPECT_TRUE((report.actors[0] == pair && report.actors[1] == ground) || (report.actors[0] == ground && report.actors[1] == pair));
    EXPECT_EQ(report.shapePairs.size(), 2u) << "both boxes touch";
    // The order of the two actors in a report is not fixed. Force and normal are given as seen
    // from actor 0, so they are turned round when the ground comes first.
    const float sign = report.actors[0] == pair ? 1.0F : -1.0F;
    // The weight of 2 kg, 19.62 N, within 2 percent. The sum covers both boxes and is a force; an
    // impulse would be 50 times smaller at this step length.
    EXPECT_NEAR(report.sumNormalForce.y * sign, 2.0F * 9.81F, 2.0F * 9.81F * 0.02F);
    EXPECT_GT(report.shapePairs[0].patches.at(0).normal.y * sign, 0.99F) << "normals point at actor 0";
    (void)unreported;

    // Lifted away: the end, reported once.
    pair->setGlobalPosition(V(0, 5, 0));
    // Both lists are cleared together so that their indices keep matching.
    reports.contacts.clear();
    reports.contactEvents.clear();
    for (int i = 0; i < 3; ++i)
    {
        scene->simulate(0.02F);
        scene->fetchResults(true);
    }
    EXPECT_EQ(reports.contactEvents, (std::vector<uint32_t>{kNotifyOnEndTouch}));
}

TEST_F(PhysicsKitTest, AReleasedActorEndsItsTouchOnceAtTheNextFetchWithItsSideEmpty)
{
    for (bool endsReported : {true, false})
    {
        SCOPED_TRACE(endsReported ? "ends reported" : "ends not asked for");
        Reports reports;
        scene->setUserContactReport(&reports);
        // The start is asked for in both rounds, so the touch is known to exist before the
        // release; only the wish for the end differs.
        scene->setActorGroupPairFlags(0, 1, uint32_t(kNotifyOnStartTouch) | (endsReported ? uint32_t(kNotifyOnEndTouch) : 0u));
        Actor* ground = Ground();
        Actor* box = Box(V(0, 0.5F - kRestDepth, 0), 0.5F);
        box->setGroup(1);
        scene->simulate(0.02F);
        scene->fetchResults(true);
        ASSERT_EQ(reports.contactEvents, std::vector<uint32_t>{kNotifyOnStartTouch});

        reports.contacts.clear();
        reports.contactEvents.clear();
        // Released between two steps, so the end cannot be delivered at once. It waits for the
        // next fetchResults, and the two fetches after that must not repeat it.
        scene->releaseActor(*box);
        for (int i = 0; i < 3; ++i)
        {
            scene->simulate(0.02F);
            scene->fetchResults(true);
        }
        if (endsReported)
        {
            ASSERT_EQ(reports.contactEvents, std::vector<uint32_t>{kNotifyOnEndTouch});
            const ContactPair& end = reports.contacts[0];
            // The released side is null, in whichever place it stood, and there are no shape pairs
            // because its shapes are gone. A receiver must check both actors before using them.
            EXPECT_TRUE((end.actors[0] == ground && end.actors[1] == nullptr) || (end.actors[0] == nullptr && end.actors[1] == ground));
            EXPECT_TRUE(end.shapePairs.empty());
        }
        else
            EXPECT_TRUE(reports.contacts.empty());
        scene->releaseActor(*ground);
        // Reports lives for one round of the loop only, so the scene has to let go of it before it
        // is destroyed.
        scene->setUserContactReport(nullptr);
    }
}

TEST_F(PhysicsKitTest, ARefreshWithoutTimeStillFindsATriggerOverlap)
{
    Reports reports;
    scene->setUserTriggerReport(&reports);
    ActorDesc zone;
    ShapeDesc cube;
    cube.flags = kShapeTriggerEnable;
    zone.shapes.push_back(cube);
    scene->createActor(zone);
    // Kinematic, so the box stays where it is put and needs no gravity or ground.
    Actor* box = Box(V(10, 0, 0), 0.5F, 0, 0, true);
    scene->simulate(0.0F);
    scene->fetchResults(true);
    EXPECT_TRUE(reports.triggers.empty());
    box->setGlobalPosition(V(0, 0, 0));
    // A step of zero time moves nothing but still looks for overlaps, so a body set to a new place
    // is found without waiting for a real step.
    scene->simulate(0.0F);
    scene->fetchResults(true);
    ASSERT_EQ(reports.triggers.size(), 1u);
    EXPECT_EQ(reports.triggers[0].status, uint32_t(kShapeTriggerOnEnter));
}

TEST_F(PhysicsKitTest, RayCastsSkipShapesMarkedAndOutsideTheGroups)
{
    // Its near face is at 3 - 0.5 = 2.5 and that of the box behind it at 5.5. It is in group 2 so
    // that the group mask can leave it out.
    Actor* near = Box(V(3, 0, 0), 0.5F, 0, 2, true);
    Actor* far = Box(V(6, 0, 0), 0.5F, 0, 0, true);
    const Ray ray{V(0, 0, 0), V(1, 0, 0)};
    RaycastHit hit;
    ASSERT_EQ(scene->raycastClosestShape(ray, kAllShapes, hit, 0xFFFFFFFFu, 100.0F), near->getShapes()[0]);
    EXPECT_NEAR(hit.distance, 2.5F, 1e-4F);
    EXPECT_NEAR(hit.worldNormal.x, -1.0F, 1e-4F);
    // The mask has one bit per group. With bit 2 cleared the ray passes the first box and meets
    // the second.
    EXPECT_EQ(scene->raycastClosestShape(ray, kAllShapes, hit, ~(1u << 2), 100.0F), far->getShapes()[0]);
    // Both boxes have bodies, even though kinematic ones, and so do not count as static.
    EXPECT_EQ(scene->raycastClosestShape(ray, kStaticShapes, hit, 0xFFFFFFFFu, 100.0F), nullptr);
    EXPECT_EQ(scene->raycastClosestShape(ray, kAllShapes, hit, 0xFFFFFFFFu, 2.0F), nullptr) << "beyond the distance";
    // setFlags replaces all flags at once, which is why a plain 0 further down makes the shape
    // visible to rays again.
    near->getShapes()[0]->setFlags(kShapeDisableRaycasting);
    EXPECT_EQ(scene->raycastClosestShape(ray, kAllShapes, hit, 0xFFFFFFFFu, 100.0F), far->getShapes()[0]);

    HitList all;
    near->getShapes()[0]->setFlags(0);
    EXPECT_EQ(scene->raycastAllShapes(ray, all, kAllShapes, 0xFFFFFFFFu, 100.0F), 2u);
    EXPECT_EQ(all.hits.size(), 2u);

    // The shape alone, whatever lies in front of it.
    ASSERT_TRUE(far->getShapes()[0]->raycast(ray, 100.0F, hit));
    EXPECT_NEAR(hit.distance, 5.5F, 1e-4F);
    // The face is at 5.5, so a ray of length 5 does not reach it.
    EXPECT_FALSE(far->getShapes()[0]->raycast(ray, 5.0F, hit));
}

TEST_F(PhysicsKitTest, OverlapsFindShapesByBoundsAndTheExactSphereTestSortsThemOut)
{
    std::vector<Actor*> boxes;
    for (int i = 0; i < 5; ++i)
        boxes.push_back(Box(V(float(i) * 3.0F, 0, 0), 0.5F, 0, 0, true));
    Shape* found[8];
    // Five boxes lie in the region, but the limit of 3 ends the search and the result is the
    // number written. The limit must not be larger than the array.
    EXPECT_EQ(scene->overlapAABBShapes(V(-1, -1, -1), V(13, 1, 1), kAllShapes, 3, found, nullptr, 0xFFFFFFFFu), 3u) << "capped";
    EXPECT_EQ(scene->overlapAABBShapes(V(-1, -1, -1), V(13, 1, 1), kAllShapes, 8, found, nullptr, 0xFFFFFFFFu), 5u);
    EXPECT_EQ(scene->overlapAABBShapes(V(-1, -1, -1), V(13, 1, 1), kStaticShapes, 8, found, nullptr, 0xFFFFFFFFu), 0u);
    // The sphere's box reaches the first box's corner, the sphere does not.
    EXPECT_EQ(scene->overlapSphereShapes(V(1.2F, 1.2F, 0), 0.75F, kAllShapes, 8, found, nullptr, 0xFFFFFFFFu), 1u);
    // The box's nearest edge, at (0.5, 0.5), is 0.7 away along x and y, which makes 0.99 and more
    // than the radius of 0.75. The search above works with bounds, where 1.2 - 0.75 = 0.45 is
    // inside the box.
    EXPECT_FALSE(found[0]->checkOverlapSphere(V(1.2F, 1.2F, 0), 0.75F));
    // Here the sphere reaches to 0.9 - 0.5 = 0.4, which is inside the face at 0.5.
    EXPECT_TRUE(found[0]->checkOverlapSphere(V(0.9F, 0, 0), 0.5F));
}

TEST_F(PhysicsKitTest, ShapeSettersChangeTheLiveShapeAndSkeletonsAreChecked)
{
    Actor* box = Box(V(0, 0, 0), 0.5F, 0, 0, true);
    Shape& shape = *box->getShapes()[0];
    shape.setDimensions(V(1, 2, 3));
    Vec3 lo, hi;
    shape.getWorldBounds(lo, hi);
    EXPECT_NEAR(hi.y, 2.0F, 1e-5F);
    // One bad component refuses the whole call, so the sizes 1, 2 and 3 set before stay in use.
    shape.setDimensions(V(-1, 1, 1));
    EXPECT_EQ(shape.getDimensions().x, 1.0F) << "refused";
    shape.setLocalPose(At(0, 5, 0));
    shape.getWorldBounds(lo, hi);
    // The local pose lifts the shape by 5 and its half height is 2, so the lower bound is 3. The
    // bounds follow a setter without a step in between.
    EXPECT_NEAR(lo.y, 3.0F, 1e-5F);

    const Vec3 points[3] = {V(0, 0, 0), V(1, 0, 0), V(0, 1, 0)};
    const uint32_t good[3] = {0, 1, 2};
    // With three vertices the highest valid index is 2, so the 3 here is out of range.
    const uint32_t bad[3] = {0, 1, 3};
    SimpleTriangleMesh mesh;
    mesh.numVertices = 3;
    mesh.numTriangles = 1;
    mesh.points = points;
    mesh.triangles = bad;
    EXPECT_EQ(sdk->createCCDSkeleton(mesh), nullptr);
    mesh.triangles = good;
    CCDSkeleton* skeleton = sdk->createCCDSkeleton(mesh);
    ASSERT_NE(skeleton, nullptr);
    shape.setCCDSkeleton(skeleton);
    EXPECT_EQ(shape.getCCDSkeleton(), skeleton);
    EXPECT_EQ(sdk->getNbCCDSkeletons(), 1u);
}

// ---- Joints ------------------------------------------------------------------------------------

namespace
{
// Records each break and answers as told.
class BreakNotify : public UserNotify
{
public:
    bool onJointBreak(float impulse, Joint& joint) override
    {
        impulses.push_back(impulse);
        // The state is read during the call, because the joint may be gone once the answer is
        // true.
        states.push_back(joint.getState());
        return release;
    }
    // The answer given to the scene. With true the joint is released after the report and its
    // pointer must not be used again; with false it stays, broken, until the test releases it.
    bool release = true;
    std::vector<float> impulses;
    std::vector<int> states;
};
} // namespace

TEST_F(PhysicsKitTest, JointDescriptionsTheKitRefusesMakeNoJoint)
{
    Actor* ground = Ground();
    Actor* a = Box(V(0, 2, 0), 0.5F);
    Actor* b = Box(V(2, 2, 0), 0.5F);
    const struct
    {
        const char* what;
        // Gets the description to spoil and then the two boxes and the ground, for cases that swap
        // an actor.
        void (*change)(D6JointDesc&, Actor*, Actor*, Actor*);
    } cases[] = {
        {"no actor", [](D6JointDesc& d, Actor*, Actor*, Actor*) { d.actor[0] = d.actor[1] = nullptr; }},
        {"one actor twice", [](D6JointDesc& d, Actor* a, Actor*, Actor*) { d.actor[1] = a; }},
        {"nothing moves", [](D6JointDesc& d, Actor*, Actor*, Actor* g) { d.actor[0] = g, d.actor[1] = nullptr; }},
        {"zero break force", [](D6JointDesc& d, Actor*, Actor*, Actor*) { d.maxForce = 0.0F; }},
        {"zero axis", [](D6JointDesc& d, Actor*, Actor*, Actor*) { d.localAxis[1] = V(0, 0, 0); }},
        {"motion 3", [](D6JointDesc& d, Actor*, Actor*, Actor*) { d.xMotion = 3; }},
        {"twist past pi", [](D6JointDesc& d, Actor*, Actor*, Actor*) { d.twistMotion = kD6MotionLimited, d.twistLimit.high.value = 3.2F; }},
        {"swing below 0", [](D6JointDesc& d, Actor*, Actor*, Actor*) { d.swing2Motion = kD6MotionLimited, d.swing2Limit.value = -0.1F; }},
        {"slerp with a locked turn", [](D6JointDesc& d, Actor*, Actor*, Actor*) { d.flags = kD6SlerpDrive, d.swing1Motion = kD6MotionLocked; }},
        {"bounce above 1", [](D6JointDesc& d, Actor*, Actor*, Actor*) { d.linearLimit.restitution = 1.5F; }},
    };
    for (const auto& c : cases)
    {
        // Joins two movable boxes and is valid as it stands, so each refusal comes from the one
        // change. A null actor stands for the world, which is why the ground and null together
        // leave nothing that could move.
        D6JointDesc desc;
        desc.actor[0] = a;
        desc.actor[1] = b;
        c.change(desc, a, b, ground);
        errors.errors.clear();
        EXPECT_EQ(scene->createJoint(desc), nullptr) << c.what;
        EXPECT_EQ(errors.errors.size(), 1u) << c.what;
    }
    RevoluteJointDesc revolute;
    revolute.actor[0] = a;
    revolute.limit.low.value = 1.0F;
    revolute.limit.high.value = -1.0F;
    EXPECT_EQ(scene->createJoint(revolute), nullptr) << "low above high";
    DistanceJointDesc distance;
    distance.actor[0] = a;
    distance.flags = kDistanceMinEnabled | kDistanceMaxEnabled;
    distance.minDistance = 2.0F;
    distance.maxDistance = 1.0F;
    EXPECT_EQ(scene->createJoint(distance), nullptr) << "minimum above maximum";
    EXPECT_EQ(scene->getNbJoints(), 0u);

    // A joint ignores a description it would refuse and keeps what it had.
    D6JointDesc good;
    good.actor[0] = a;
    good.actor[1] = b;
    good.twistMotion = kD6MotionLimited;
    good.twistLimit.low.value = -0.5F;
    good.twistLimit.high.value = 0.5F;
    Joint* joint = scene->createJoint(good);
    ASSERT_NE(joint, nullptr);
    EXPECT_EQ(joint->getType(), kJointD6);
    // Differs from the accepted description in one limit, 4.0, which is past pi. Reading the joint
    // back must show the old 0.5, so the load is refused as a whole.
    D6JointDesc bad = good;
    bad.twistLimit.high.value = 4.0F;
    joint->isD6Joint()->loadFromDesc(bad);
    D6JointDesc read;
    joint->isD6Joint()->saveToDesc(read);
    EXPECT_EQ(read.twistLimit.high.value, 0.5F);
    EXPECT_EQ(read.actor[1], b);
    EXPECT_EQ(joint->isRevoluteJoint(), nullptr);
}

TEST_F(PhysicsKitTest, AnOverloadedJointBreaksInTheStepAndIsReportedOnceInFetch)
{
    // 10 kg hanging from the world on a joint that holds 50 N; the report keeps the joint or not.
    for (bool release : {true, false})
    {
        BreakNotify notify;
        notify.release = release;
        scene->setUserNotify(&notify);
        Actor* box = Box(V(0, 2, 0), 0.5F);
        box->setMass(10.0F);
        RevoluteJointDesc desc;
        desc.actor[0] = box;
        // The first anchor is in the box's frame, at the middle of its top face. The second
        // belongs to the world and is at the same place, 2 + 0.5 = 2.5, so the joint starts
        // without any error to correct.
        desc.localAnchor[0] = V(0, 0.5F, 0);
        desc.localAnchor[1] = V(0, 2.5F, 0);
        // The box weighs 98.1 N, about twice what the joint holds, so it breaks in the first step.
        desc.maxForce = 50.0F;
        Joint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        EXPECT_EQ(joint->getState(), kJointStateSimulating);
        scene->simulate(0.02F);
        EXPECT_TRUE(notify.impulses.empty()) << "reported in fetchResults";
        scene->fetchResults(true);
        ASSERT_EQ(notify.impulses.size(), 1u);
        // The report gives an impulse, not a force: 98.1 N over 0.02 s is 1.96. It is what the
        // joint would have had to carry, not the 50 N limit, which would be 1.0.
        EXPECT_NEAR(notify.impulses[0], 10.0F * 9.81F * 0.02F, 0.2F);
        EXPECT_EQ(notify.states[0], kJointStateBroken);
        EXPECT_EQ(scene->getNbJoints(), release ? 0u : 1u);
        Steps(5);
        scene->fetchResults(true);
        EXPECT_EQ(notify.impulses.size(), 1u);
        EXPECT_LT(box->getGlobalPosition().y, 1.99F) << "falls free";
        // Only the kept joint is touched here; in the other round the pointer is no longer valid.
        if (!release)
        {
            EXPECT_EQ(joint->getState(), kJointStateBroken);
            scene->releaseJoint(*joint);
        }
        scene->releaseActor(*box);
        // notify belongs to this round of the loop, so the scene must forget it before it is
        // destroyed.
        scene->setUserNotify(nullptr);
    }
}

TEST_F(PhysicsKitTest, AJointWhoseActorGoesBreaksAndStaysUntilReleased)
{
    Actor* a = Box(V(0, 2, 0), 0.5F);
    Actor* b = Box(V(1, 2, 0), 0.5F);
    DistanceJointDesc desc;
    desc.actor[0] = a;
    desc.actor[1] = b;
    desc.maxDistance = 1.0F;
    desc.flags = kDistanceMaxEnabled;
    Joint* joint = scene->createJoint(desc);
    ASSERT_NE(joint, nullptr);
    scene->releaseActor(*b);
    // Releasing an actor does not release its joints. The joint breaks at once, without a step,
    // and the caller still has to release it.
    EXPECT_EQ(joint->getState(), kJointStateBroken);
    Actor* first = nullptr;
    // Starts as a real actor, so the null expected below can only come from getActors writing it.
    Actor* second = a;
    joint->getActors(&first, &second);
    EXPECT_EQ(first, a);
    EXPECT_EQ(second, nullptr);
    Steps(3);
    scene->releaseJoint(*joint);
    EXPECT_EQ(scene->getNbJoints(), 0u);
    // A joint left in the scene goes with it (TearDown checks the memory).
    desc.actor[1] = nullptr;
    ASSERT_NE(scene->createJoint(desc), nullptr);
}

TEST_F(PhysicsKitTest, ProjectionTurnsAJointTurnedPastItsAngularLimitBackWithinTheAngle)
{
    // A box jointed to the world at its centre, turning about z within 0.2 (the other motions held),
    // turned to 0.8: one step of the solver takes part of the way back, projection the rest but the
    // projection angle of 0.05.
    for (bool revolute : {true, false})
        for (int mode : {0, 1})
        {
            SCOPED_TRACE(std::string(revolute ? "revolute" : "six degrees of freedom") + (mode != 0 ? ", projected" : ""));
            Actor* box = Box(V(0, 2, 0), 0.5F);
            RevoluteJointDesc hinge;
            D6JointDesc d6;
            // Both descriptions are filled in and one is used. The reference to their common base
            // lets the actor and the anchor be set once; the casts give both sides of the choice
            // the same type.
            JointDesc& desc = revolute ? static_cast<JointDesc&>(hinge) : static_cast<JointDesc&>(d6);
            // The box is the second actor and the first stays the world, so localAnchor[0] is a
            // world point, namely the box's centre.
            desc.actor[1] = box;
            desc.localAnchor[0] = V(0, 2, 0);
            hinge.flags = kRevoluteLimitEnabled;
            hinge.limit.low.value = -0.2F;
            hinge.limit.high.value = 0.2F;
            hinge.projectionMode = d6.projectionMode = mode;
            hinge.projectionAngle = d6.projectionAngle = 0.05F;
            // Locks five of the six motions and leaves the twist with a limit, which makes this
            // joint behave like the hinge.
            d6.xMotion = d6.yMotion = d6.zMotion = d6.swing1Motion = d6.swing2Motion = kD6MotionLocked;
            d6.twistMotion = kD6MotionLimited;
            d6.twistLimit.low.value = -0.2F;
            d6.twistLimit.high.value = 0.2F;
            Joint* joint = scene->createJoint(desc);
            ASSERT_NE(joint, nullptr);
            // Half of 0.8 goes into the quaternion, so the box stands 0.6 past its limit of 0.2
            // before the step.
            box->setGlobalOrientation(Quat{0, 0, std::sin(0.4F), std::cos(0.4F)});
            scene->simulate(0.02F);
            scene->fetchResults(true);
            const Quat turned = box->getGlobalOrientation();
            // Absolute values because a quaternion and its negative mean the same turn; without
            // them the angle could come out as its supplement to a full turn.
            const float angle = 2.0F * std::atan2(std::fabs(turned.z), std::fabs(turned.w));
            EXPECT_NEAR(turned.x, 0.0F, 1e-3F);
            EXPECT_NEAR(turned.y, 0.0F, 1e-3F);
            if (mode == 0)
                EXPECT_GT(angle, 0.28F) << "without projection the solver leaves it past the limit";
            else
                EXPECT_NEAR(angle, 0.25F, 2e-3F) << "back to the limit and the projection angle";
            if (revolute)
            {
                EXPECT_NEAR(std::fabs(joint->isRevoluteJoint()->getAngle()), angle, 2e-3F);
            }
            const Vec3 at = box->getGlobalPosition();
            EXPECT_LT(std::fabs(at.x) + std::fabs(at.y - 2.0F) + std::fabs(at.z), 1e-3F) << "turned about its joint point";
            scene->releaseJoint(*joint);
            scene->releaseActor(*box);
        }
}

TEST_F(PhysicsKitTest, ADistanceJointHoldsItsMaximumAndSpringsPastIt)
{
    // 1 kg hanging 1 m below a world point: a hard stop, or a spring of 100 N/m beyond it.
    for (bool spring : {false, true})
    {
        Actor* ball = Ball(V(0, -1, 0), 0.1F, 0);
        DistanceJointDesc desc;
        desc.actor[0] = ball;
        desc.maxDistance = 1.0F;
        desc.flags = kDistanceMaxEnabled | (spring ? uint32_t(kDistanceSpringEnabled) : 0u);
        // Spring and damper are set in both rounds. Without the spring flag they have no effect
        // and the joint stops hard at its maximum.
        desc.spring.spring = 100.0F;
        desc.spring.damper = 4.0F;
        Joint* joint = scene->createJoint(desc);
        ASSERT_NE(joint, nullptr);
        // A push downwards at the maximum distance, so that the joint has to catch the ball and
        // not merely hold it.
        ball->setLinearVelocity(V(0, -1, 0));
        Steps(300);
        // The spring only starts at the maximum distance and stretches until it carries the
        // weight: 9.81 / 100 = 0.098 m further, so y = -1.098. The 6 s of stepping let the
        // swinging die away.
        const float expected = spring ? -1.0F - 9.81F / 100.0F : -1.0F;
        EXPECT_NEAR(ball->getGlobalPosition().y, expected, 0.005F) << (spring ? "spring" : "hard stop");
        scene->releaseJoint(*joint);
        scene->releaseActor(*ball);
    }
}

// ---- Wheels ------------------------------------------------------------------------------------

TEST_F(PhysicsKitTest, TireCurvesRiseToTheExtremumAndSettleOnTheAsymptote)
{
    TireFunctionDesc curve;
    curve.extremumSlip = 1.0F;
    curve.extremumValue = 2.0F;
    curve.asymptoteSlip = 3.0F;
    curve.asymptoteValue = 1.0F;
    curve.stiffnessFactor = 10.0F;
    EXPECT_EQ(curve.hermiteEval(0.0F), 0.0F);
    // The curve's value is scaled by the stiffness factor: 2 x 10 = 20 at the extremum. A negative
    // slip gives the same size with the opposite sign.
    EXPECT_FLOAT_EQ(curve.hermiteEval(1.0F), 20.0F);
    EXPECT_FLOAT_EQ(curve.hermiteEval(-1.0F), -20.0F);
    // Slip 2 is midway between the extremum at 1 and the asymptote at 3, and the value is midway
    // too: (20 + 10) / 2 = 15. Beyond slip 3 it stays at 10.
    EXPECT_FLOAT_EQ(curve.hermiteEval(2.0F), 15.0F);
    EXPECT_FLOAT_EQ(curve.hermiteEval(10.0F), 10.0F);
    EXPECT_GT(curve.hermiteEval(0.5F), 0.0F);
    EXPECT_LT(curve.hermiteEval(0.5F), 20.0F);
    TireFunctionDesc refused = curve;
    // The asymptote must not come before the extremum, or the falling part of the curve would run
    // backwards.
    refused.asymptoteSlip = 0.5F;
    EXPECT_FALSE(refused.isValid());
}

TEST_F(PhysicsKitTest, ACartOnFourWheelsRollsForwardAndHoldsSideways)
{
    Ground();
    BodyDesc body;
    body.mass = 100.0F;
    ActorDesc desc;
    desc.globalPose = At(0, 0.8F, 0);
    desc.body = &body;
    ShapeDesc hull;
    hull.dimensions = V(1, 0.25F, 2);
    desc.shapes.push_back(hull);
    Actor* cart = scene->createActor(desc);
    ASSERT_NE(cart, nullptr);
    cart->updateMassFromShapes(0.0F, 100.0F);
    std::vector<WheelShape*> wheels;
    for (float x : {-0.9F, 0.9F})
        for (float z : {-1.8F, 1.8F})
        {
            WheelShapeDesc wheel;
            // The wheels are fixed at the height of the hull's underside. Each reaches 0.3 of
            // travel plus 0.3 of radius below that, so the starting height of 0.8 has them
            // touching the ground.
            wheel.localPose.position = V(x, -0.25F, z);
            wheel.radius = 0.3F;
            wheel.suspensionTravel = 0.3F;
            wheel.suspension.spring = 10000.0F;
            wheel.suspension.damper = 1000.0F;
            wheel.lateralTireForceFunction = TireFunctionDesc{1.0F, 20000.0F, 2.0F, 10000.0F, 1.0F};
            // The wheels are added to an actor that already exists, and the mass set before must
            // not change through that.
            Shape* shape = cart->createShape(wheel);
            ASSERT_NE(shape, nullptr);
            ASSERT_NE(shape->isWheel(), nullptr);
            wheels.push_back(shape->isWheel());
        }
    EXPECT_FLOAT_EQ(cart->getMass(), 100.0F) << "wheels weigh nothing";
    Steps(150);
    for (WheelShape* wheel : wheels)
    {
        WheelContactData contact;
        ASSERT_NE(wheel->getContact(contact), nullptr);
        // The contact position is measured down from the wheel's mount, and 0.6 is the reach with
        // the spring at full length, so the difference is how far the spring is pressed in.
        const float compression = 0.6F - contact.contactPosition;
        // Four springs of 10000 N/m share 981 N: 981 / 40000 = 0.025 m each, with 10 percent
        // allowed.
        EXPECT_NEAR(compression, 100.0F * 9.81F / 40000.0F, 0.1F * 100.0F * 9.81F / 40000.0F);
    }
    EXPECT_GT(cart->getGlobalPosition().y, 0.5F) << "the hull rides above the ground";

    cart->setLinearVelocity(V(0, 0, 3));
    Steps(25);
    EXPECT_GT(cart->getLinearVelocity().z, 2.8F) << "rolls freely";
    cart->setLinearVelocity(V(1, 0, 0));
    Steps(25);
    // The same half second that hardly slows the cart along z must stop it along x, which shows
    // that the tires tell the two directions apart.
    EXPECT_LT(std::fabs(cart->getLinearVelocity().x), 0.05F) << "the tires hold sideways";
    EXPECT_LT(std::fabs(cart->getAngularVelocity().z), 0.05F) << "without rocking";
}

// ---- Cooked meshes -----------------------------------------------------------------------------

namespace
{
// A grid of n x n quads (two triangles each) over [0, size] in x and z, lifted by slope * x.
struct Grid
{
    Grid(int n, float size, float slope)
    {
        // Writes (n + 1) x (n + 1) points with x running fastest; the index formula below depends
        // on this order.
        for (int z = 0; z <= n; ++z)
            for (int x = 0; x <= n; ++x)
                points.push_back(V(size * float(x) / float(n), slope * size * float(x) / float(n), size * float(z) / float(n)));
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x)
            {
                // The four corners of a cell: b is one further in x, c one further in z. For n = 4
                // the cell at x = 2, z = 1 has a = 7, b = 8, c = 12 and d = 13. The order a, c, b
                // makes the faces look up along y.
                const uint32_t a = uint32_t(z * (n + 1) + x), b = a + 1, c = a + uint32_t(n + 1), d = c + 1;
                const uint32_t quad[6] = {a, c, b, b, c, d};
                indices.insert(indices.end(), quad, quad + 6);
            }
    }
    // The description points into the vectors of this grid, so the grid has to live until cooking
    // is done.
    TriangleMeshDesc Desc() const
    {
        TriangleMeshDesc desc;
        desc.numVertices = uint32_t(points.size());
        desc.numTriangles = uint32_t(indices.size() / 3);
        desc.points = points.data();
        desc.triangles = indices.data();
        return desc;
    }
    std::vector<Vec3> points;
    std::vector<uint32_t> indices;
};

class KitMeshTest : public PhysicsKitTest
{
protected:
    // Cooks into a stream in memory and reads the mesh back from it, so tests of meshes go through
    // both halves. The mesh belongs to the SDK.
    TriangleMesh* Cook(const TriangleMeshDesc& desc)
    {
        BytesStream stream;
        EXPECT_TRUE(CookTriangleMesh(desc, stream));
        return sdk->createTriangleMesh(stream);
    }
    Actor* StaticMesh(TriangleMesh* mesh, const Pose& pose = Pose())
    {
        ActorDesc desc;
        desc.globalPose = pose;
        ShapeDesc shape;
        shape.type = kShapeMesh;
        shape.triangleMesh = mesh;
        desc.shapes.push_back(shape);
        return scene->createActor(desc);
    }
};
} // namespace

TEST_F(KitMeshTest, CookingKeepsTheTrianglesFlipsThemOnRequestAndTakesBothIndexWidths)
{
    const Vec3 points[3] = {V(0, 0, 0), V(1, 0, 0), V(0, 0, 1)};
    const uint16_t shortTriangle[3] = {0, 1, 2};
    TriangleMeshDesc desc;
    desc.numVertices = 3;
    desc.numTriangles = 1;
    desc.points = points;
    desc.triangles = shortTriangle;
    // Three 16-bit indices take 6 bytes. The stride and the flag have to agree, because the
    // triangles come as an untyped pointer.
    desc.triangleStrideBytes = 6;
    desc.flags = kMesh16BitIndices;
    TriangleMesh* plain = Cook(desc);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(plain->getTriangles(), plain->getTriangles() + 3), (std::vector<uint32_t>{0, 1, 2}));
    desc.flags |= kMeshFlipNormals;
    TriangleMesh* flipped = Cook(desc);
    ASSERT_NE(flipped, nullptr);
    // Turning a triangle round swaps its second and third index and keeps the first.
    EXPECT_EQ(std::vector<uint32_t>(flipped->getTriangles(), flipped->getTriangles() + 3), (std::vector<uint32_t>{0, 2, 1}));

    // Past 65535 vertices the indices are 32-bit and reach the last vertex; 16-bit ones cannot.
    Grid big(256, 10.0F, 0.0F);
    // 257 x 257 = 66049 points, more than a 16-bit index can name.
    ASSERT_GT(big.points.size(), 65536u);
    TriangleMesh* wide = Cook(big.Desc());
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->getNbVertices(), uint32_t(big.points.size()));
    // The last triangle of the grid ends with corner d of the last cell, which is the last point,
    // 66048. An index cut to 16 bits would come out as 512.
    EXPECT_EQ(wide->getTriangles()[wide->getNbTriangles() * 3 - 1], uint32_t(big.points.size() - 1));
    TriangleMeshDesc narrow = big.Desc();
    narrow.flags = kMesh16BitIndices;
    narrow.triangleStrideBytes = 6;
    BytesStream refused;
    EXPECT_FALSE(CookTriangleMesh(narrow, refused));
    EXPECT_TRUE(refused.bytes.empty());
    // plain, flipped and wide; the refused one never got as far as a mesh.
    EXPECT_EQ(sdk->getNbTriangleMeshes(), 3u);
}

TEST_F(KitMeshTest, FailedCookingAndEmptyOrShortStreamsMakeNoMesh)
{
    const Vec3 points[3] = {V(0, 0, 0), V(1, 0, 0), V(0, 0, 1)};
    const uint32_t outOfRange[3] = {0, 1, 3};
    TriangleMeshDesc desc;
    desc.numVertices = 3;
    desc.numTriangles = 1;
    desc.points = points;
    desc.triangles = outOfRange;
    BytesStream stream;
    EXPECT_FALSE(CookTriangleMesh(desc, stream));
    EXPECT_TRUE(stream.bytes.empty());

    const uint32_t good[3] = {0, 1, 2};
    desc.triangles = good;
    ASSERT_TRUE(CookTriangleMesh(desc, stream));
    struct Case
    {
        const char* name;
        size_t keep;
    };
    // Lengths to keep from a good stream: nothing, the first 12 bytes, and all but the last 4. The
    // last is the hard case, since only the end is gone.
    const Case cases[] = {{"empty", 0}, {"counts only", 12}, {"without the end tag", stream.bytes.size() - 4}};
    for (const Case& c : cases)
    {
        BytesStream cut;
        // Each case cuts a new copy, so the good stream stays whole for the check after the loop.
        cut.bytes.assign(stream.bytes.begin(), stream.bytes.begin() + long(c.keep));
        errors.errors.clear();
        EXPECT_EQ(sdk->createTriangleMesh(cut), nullptr) << c.name;
        EXPECT_EQ(errors.errors.size(), 1u) << c.name;
    }
    // A triangle stream is not a convex one.
    EXPECT_EQ(sdk->createConvexMesh(stream), nullptr);
    EXPECT_EQ(sdk->getNbTriangleMeshes() + sdk->getNbConvexMeshes(), 0u);
}

TEST_F(KitMeshTest, RayHitsOnATriangleMeshGiveTheFaceAndCoordinatesThatRebuildTheImpact)
{
    Grid grid(8, 4.0F, 0.5F);
    TriangleMesh* mesh = Cook(grid.Desc());
    ASSERT_NE(mesh, nullptr);
    Pose pose = At(1, 0, -2);
    // sin and cos of 22.5 degrees, so a turn of 45 degrees about y.
    pose.orientation = Quat{0.0F, 0.38268343F, 0.0F, 0.92387953F};
    Actor* actor = StaticMesh(mesh, pose);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(mesh->getReferenceCount(), 1u);
    // Mesh space to world: the actor's pose (an eighth turn about y and a shift).
    const float c = 0.70710678F, s = 0.70710678F;
    // Repeats the actor's pose by hand, so the check does not lean on the kit's own transforms.
    // The turn gives x' = c x + s z and z' = -s x + c z, and then the shift (1, 0, -2) is added.
    auto toWorld = [&](const Vec3& local) { return V(1 + c * local.x + s * local.z, local.y, -2 - s * local.x + c * local.z); };
    const Vec3 under[] = {V(1.3F, 0, 2.1F), V(2.7F, 0, 0.4F), V(0.2F, 0, 3.3F)};
    for (const Vec3& point : under)
    {
        Vec3 origin = toWorld(point);
        origin.y = 5.0F;
        const Ray ray{origin, V(0, -1, 0)};
        // One hit from the scene's query and one from the shape's own. Both must name the same
        // face and pass the same checks.
        RaycastHit hits[2];
        ASSERT_EQ(scene->raycastClosestShape(ray, kAllShapes, hits[0], 0xFFFFFFFFu, 100.0F), actor->getShapes()[0]);
        ASSERT_TRUE(actor->getShapes()[0]->raycast(ray, 100.0F, hits[1]));
        for (const RaycastHit& hit : hits)
        {
            ASSERT_LT(hit.faceID, mesh->getNbTriangles());
            const uint32_t* t = mesh->getTriangles() + hit.faceID * 3;
            const Vec3* v = mesh->getVertices();
            Vec3 local;
            // u is the weight of the triangle's second corner and v that of the third; the first
            // gets the rest. Mixing them up would still give a point on the face, but not the one
            // that was hit.
            local.x = (1 - hit.u - hit.v) * v[t[0]].x + hit.u * v[t[1]].x + hit.v * v[t[2]].x;
            local.y = (1 - hit.u - hit.v) * v[t[0]].y + hit.u * v[t[1]].y + hit.v * v[t[2]].y;
            local.z = (1 - hit.u - hit.v) * v[t[0]].z + hit.u * v[t[1]].z + hit.v * v[t[2]].z;
            const Vec3 world = toWorld(local);
            EXPECT_NEAR(world.x, hit.worldImpact.x, 1e-4F);
            EXPECT_NEAR(world.y, hit.worldImpact.y, 1e-4F);
            EXPECT_NEAR(world.z, hit.worldImpact.z, 1e-4F);
            EXPECT_GE(hit.u, -1e-5F);
            EXPECT_GE(hit.v, -1e-5F);
            EXPECT_LE(hit.u + hit.v, 1.0F + 1e-5F);
        }
        EXPECT_EQ(hits[0].faceID, hits[1].faceID);
    }
    // A mesh that shapes use stays.
    sdk->releaseTriangleMesh(*mesh);
    EXPECT_EQ(sdk->getNbTriangleMeshes(), 1u);
    scene->releaseActor(*actor);
    sdk->releaseTriangleMesh(*mesh);
    EXPECT_EQ(sdk->getNbTriangleMeshes(), 0u);
}

TEST_F(KitMeshTest, ABallRollsDownAMeshRampAndOffItsEdge)
{
    Ground();
    // Falling 2 m over 4 m of x, from x = 0 (top) to x = 4, laid over the ground.
    Grid ramp(4, 4.0F, -0.5F);
    TriangleMesh* mesh = Cook(ramp.Desc());
    // Lifted so that the lower edge is at 2.05 - 2 = 0.05, just above the ground, and moved by -2
    // in z so that the ball runs along the middle.
    ASSERT_NE(StaticMesh(mesh, At(0, 2.05F, -2)), nullptr);
    Actor* ball = Ball(V(0.5F, 2.6F, 0), 0.25F, 0);
    float lowest = 10.0F;
    bool onRamp = false;
    for (int i = 0; i < 150; ++i)
    {
        scene->simulate(0.02F);
        const Vec3 p = ball->getGlobalPosition();
        // A ball that fell through the ramp would lie on the ground at about 0.2, so a height
        // above 0.5 between these x values means that the mesh carries it.
        if (p.x > 1.0F && p.x < 3.5F && p.y > 0.5F)
            onRamp = true;
        lowest = std::min(lowest, p.y);
    }
    EXPECT_TRUE(onRamp) << "it rolled along the ramp";
    EXPECT_GT(ball->getGlobalPosition().x, 4.0F) << "and off its lower edge";
    EXPECT_NEAR(lowest, 0.25F - kRestDepth, 0.05F) << "down to the ground";
}

TEST_F(KitMeshTest, AConvexHullFromPointsWeighsItsVolumeAndRestsOnItsLowestPoint)
{
    // A unit cube's corners and a point inside, which the hull leaves out.
    std::vector<Vec3> points;
    // Bits 0, 1 and 2 of i choose the sign of x, y and z, which gives the eight corners: i = 5 is
    // (0.5, -0.5, 0.5).
    for (int i = 0; i < 8; ++i)
        points.push_back(V(i & 1 ? 0.5F : -0.5F, i & 2 ? 0.5F : -0.5F, i & 4 ? 0.5F : -0.5F));
    points.push_back(V(0.1F, 0.1F, 0.1F));
    ConvexMeshDesc desc;
    desc.numVertices = uint32_t(points.size());
    desc.points = points.data();
    desc.flags = kConvexComputeConvex;
    BytesStream stream;
    ASSERT_TRUE(CookConvexMesh(desc, stream));
    ConvexMesh* hull = sdk->createConvexMesh(stream);
    ASSERT_NE(hull, nullptr);
    EXPECT_EQ(hull->getNbVertices(), 8u);
    // Six square faces of two triangles each. With the 8 vertices this shows that the inner point
    // was dropped.
    EXPECT_EQ(hull->getNbTriangles(), 12u);

    Ground();
    BodyDesc body;
    ActorDesc actorDesc;
    actorDesc.globalPose = At(0, 2, 0);
    actorDesc.body = &body;
    actorDesc.density = 3.0F;
    ShapeDesc shape;
    shape.type = kShapeConvex;
    shape.convexMesh = hull;
    actorDesc.shapes.push_back(shape);
    Actor* actor = scene->createActor(actorDesc);
    ASSERT_NE(actor, nullptr);
    // A volume of 1 times the density of 3.
    EXPECT_NEAR(actor->getMass(), 3.0F, 1e-3F);
    Steps(150);
    EXPECT_NEAR(actor->getGlobalPosition().y, 0.5F, 0.05F);

    // Too few points for a volume.
    ConvexMeshDesc flat = desc;
    flat.numVertices = 3;
    EXPECT_FALSE(CookConvexMesh(flat, stream));
}

// ---- Character controllers ---------------------------------------------------------------------

namespace
{
// shapes and normals grow together, one entry each per shape hit. The log is not cleared between
// moves, so tests look at the last entry or clear it first.
class HitLog : public UserControllerHitReport
{
public:
    int onShapeHit(const ControllerShapeHit& hit) override
    {
        shapes.push_back(hit.shape);
        normals.push_back(hit.worldNormal);
        return 0;
    }
    int onControllerHit(const ControllersHit& hit) override
    {
        controllers.push_back(hit.other);
        return 0;
    }
    std::vector<Shape*> shapes;
    std::vector<Vec3> normals;
    std::vector<Controller*> controllers;
};

class KitControllerTest : public PhysicsKitTest
{
protected:
    void SetUp() override
    {
        PhysicsKitTest::SetUp();
        manager = CreateControllerManager(&allocator);
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        // The manager goes first: its controllers have actors in the scene, and its memory comes
        // from the fixture's allocator, which the base class checks for leftovers.
        ReleaseControllerManager(*manager);
        PhysicsKitTest::TearDown();
    }
    // A capsule of radius 0.3 and total height 2, standing on the ground at (x, 0, z).
    Controller* Standing(float x, float z, float slopeLimit = 0.7071F, float stepOffset = 0.3F)
    {
        CapsuleControllerDesc desc;
        desc.radius = 0.3F;
        // The height is that of the straight part: 1.4 + 2 x 0.3 = 2.
        desc.height = 1.4F;
        desc.skinWidth = 0.08F;
        desc.slopeLimit = slopeLimit;
        desc.stepOffset = stepOffset;
        // Half the total height, the skin and a millimetre to spare, so the capsule starts just
        // clear of the ground at y = 1.081.
        desc.position = ExtendedVec3{x, 1.0 + 0.08 + 0.001, z};
        desc.callback = &log;
        return manager->createController(scene, desc);
    }
    Actor* StaticBox(const Vec3& center, const Vec3& half, const Quat& turn = Quat())
    {
        ActorDesc desc;
        desc.globalPose.position = center;
        desc.globalPose.orientation = turn;
        ShapeDesc shape;
        shape.dimensions = half;
        desc.shapes.push_back(shape);
        return scene->createActor(desc);
    }
    // Moves n times by the step; the flags of the last move.
    static uint32_t Walk(Controller& controller, const Vec3& step, int n)
    {
        uint32_t flags = 0;
        // Each move writes the flags anew, so what touched in an earlier move is not in the
        // result.
        for (int i = 0; i < n; ++i)
            controller.move(step, 0xFFFFFFFFu, 0.0F, flags);
        return flags;
    }
    // Hides the At of the same name that builds poses. Narrows the controller's double position to
    // floats, which is precise enough near the origin.
    static Vec3 At(const Controller& controller)
    {
        const ExtendedVec3& p = controller.getPosition();
        return V(float(p.x), float(p.y), float(p.z));
    }

    ControllerManager* manager = nullptr;
    HitLog log;
};
} // namespace

TEST_F(KitControllerTest, AMoveIntoAWallStopsAtItSlidesAlongItAndReportsTheSide)
{
    Ground();
    Actor* wall = StaticBox(V(2, 1, 0), V(0.5F, 1, 5));
    Controller* controller = Standing(0, 0);
    ASSERT_NE(controller, nullptr);
    // 30 moves ask for 3 m along x and 1.5 m along z. The wall's face at x = 1.5 stops the first
    // part, and the sideways flag alone shows that the floor was not touched.
    EXPECT_EQ(Walk(*controller, V(0.1F, 0, 0.05F), 30), uint32_t(kControllerCollisionSides));
    const Vec3 p = At(*controller);
    // The centre stops at 1.5 - 0.3 - 0.08 = 1.12.
    EXPECT_NEAR(p.x, 1.5F - 0.3F - 0.08F, 0.01F) << "the skin's width short of the wall";
    EXPECT_NEAR(p.z, 1.5F, 0.01F) << "the part along the wall is kept";
    EXPECT_NEAR(p.y, 1.081F, 0.01F) << "not lifted by the step";
    ASSERT_FALSE(log.shapes.empty());
    EXPECT_EQ(log.shapes.back(), wall->getShapes()[0]);
    EXPECT_NEAR(log.normals.back().x, -1.0F, 1e-3F);
    // The kinematic actor follows, so queries see the capsule where it is.
    EXPECT_NEAR(controller->getActor()->getGlobalPosition().x, p.x, 1e-5F);
    RaycastHit hit;
    EXPECT_EQ(scene->raycastClosestShape(Ray{V(p.x, 5, p.z), V(0, -1, 0)}, kAllShapes, hit, 0xFFFFFFFFu, 10.0F),
              controller->getActor()->getShapes()[0]);
}

TEST_F(KitControllerTest, StepsUpToTheOffsetAreClimbedAndSteepSlopesStopTheCapsule)
{
    Ground();
    StaticBox(V(3, 0.15F, 0), V(1.5F, 0.15F, 5));
    // A 60 degree slope facing +x, from the ground at about x = -1.85 up to x = -2.6.
    StaticBox(V(-3, 0, 0), V(1, 1, 5), Quat{0.0F, 0.0F, -0.5F, 0.8660254F});
    struct Case
    {
        float stepOffset;
        float dx;
        bool climbs;
    };
    // The step is 0.3 high, so an offset of 0.4 climbs it and one of 0.2 does not. The last row
    // walks the other way, into the slope, where a large offset must not help.
    const Case cases[] = {{0.4F, 0.05F, true}, {0.2F, 0.05F, false}, {0.4F, -0.05F, false}};
    for (const Case& c : cases)
    {
        Controller* controller = Standing(0, 0, 0.7071F, c.stepOffset);
        ASSERT_NE(controller, nullptr);
        // The small downward part takes the place of gravity, which a controller does not feel by
        // itself, and keeps it on the ground.
        Walk(*controller, V(c.dx, -0.02F, 0), 60);
        const Vec3 p = At(*controller);
        if (c.climbs)
        {
            EXPECT_NEAR(p.y, 1.081F + 0.3F, 0.02F) << "standing on the step";
            EXPECT_GT(p.x, 2.0F);
        }
        else
        {
            EXPECT_LT(p.y, 1.09F) << "offset " << c.stepOffset << " direction " << c.dx;
            // Touching the step's side (1.5 - 0.38) or the slope at its foot (about -1.63).
            EXPECT_LT(std::fabs(p.x), 1.65F) << "stopped at the foot";
        }
        // Released so that the next controller does not start inside this one.
        manager->releaseController(*controller);
    }
}

TEST_F(KitControllerTest, LandingReportsBelowAndControllersAreHitAsControllers)
{
    Ground();
    Controller* controller = Standing(0, 0);
    ASSERT_TRUE(controller->setPosition(ExtendedVec3{0, 3, 0}));
    uint32_t flags = 0;
    controller->move(V(0, -1, 0), 0xFFFFFFFFu, 0.0F, flags);
    EXPECT_EQ(flags, 0u) << "still in the air";
    // Two metres down would end at y = 0, with the capsule half in the ground. It is stopped at
    // 1.08, the half height plus the skin.
    controller->move(V(0, -2, 0), 0xFFFFFFFFu, 0.0F, flags);
    EXPECT_EQ(flags, uint32_t(kControllerCollisionDown));
    EXPECT_NEAR(At(*controller).y, 1.08F, 0.01F);
    // Sideways with no fall: nothing touched.
    controller->move(V(0.1F, 0, 0), 0xFFFFFFFFu, 0.0F, flags);
    EXPECT_EQ(flags, 0u);
    // A motion shorter than the minimum distance is not made.
    controller->move(V(0.01F, 0, 0), 0xFFFFFFFFu, 0.05F, flags);
    EXPECT_NEAR(At(*controller).x, 0.1F, 1e-5F);

    Controller* other = Standing(2, 0);
    log.controllers.clear();
    // Ten moves of 0.2 would reach 2.1, past the other controller at 2. The capsules stop with two
    // radii and the skin between their centres: 2 - 0.6 - 0.08 = 1.32.
    EXPECT_EQ(Walk(*controller, V(0.2F, 0, 0), 10), uint32_t(kControllerCollisionSides));
    ASSERT_FALSE(log.controllers.empty());
    EXPECT_EQ(log.controllers[0], other);
    EXPECT_NEAR(At(*controller).x, 2.0F - 0.6F - 0.08F, 0.02F);
    // Outside the active groups the other capsule is passed through.
    other->getActor()->getShapes()[0]->setGroup(5);
    // The mask leaves out group 5, which the other capsule was just put in; without that change
    // this move would be stopped.
    controller->move(V(1.0F, 0, 0), ~(1u << 5), 0.0F, flags);
    EXPECT_EQ(flags, 0u);
}

TEST_F(KitControllerTest, AControllerStandingAlongZClimbsAStepAlongZ)
{
    // Gravity and up along z: a floor whose top is z = 0 and a 0.3 step from x = 1.5 on.
    scene->setGravity(V(0, 0, -9.81F));
    StaticBox(V(0, 0, -0.5F), V(50, 50, 0.5F));
    StaticBox(V(3, 0, 0.15F), V(1.5F, 5, 0.15F));
    CapsuleControllerDesc desc;
    // 2 stands for z, counting x as 0. The step offset and the flag for touching below follow this
    // axis and not y.
    desc.upDirection = 2;
    desc.radius = 0.3F;
    desc.height = 1.4F;
    desc.skinWidth = 0.08F;
    desc.stepOffset = 0.4F;
    desc.position = ExtendedVec3{0, 0, 1.0 + 0.08 + 0.001};
    Controller* controller = manager->createController(scene, desc);
    ASSERT_NE(controller, nullptr);
    // The capsule stands along z: a ray down z meets its top 1 above its centre.
    RaycastHit hit;
    ASSERT_EQ(scene->raycastClosestShape(Ray{V(0, 0, 5), V(0, 0, -1)}, kAllShapes, hit, 0xFFFFFFFFu, 10.0F),
              controller->getActor()->getShapes()[0]);
    // The centre is at 1.081 and the capsule reaches 1 above it. Lying along y it would only reach
    // its radius of 0.3.
    EXPECT_NEAR(hit.worldImpact.z, 1.0F + 1.081F, 0.01F);

    uint32_t flags = 0;
    for (int i = 0; i < 60; ++i)
        controller->move(V(0.05F, 0, -0.02F), 0xFFFFFFFFu, 0.0F, flags);
    const Vec3 p = At(*controller);
    EXPECT_GT(p.x, 2.0F) << "over the step";
    EXPECT_NEAR(p.z, 1.081F + 0.3F, 0.02F) << "standing on it";
    EXPECT_NEAR(p.y, 0.0F, 1e-4F);
    // The flags are those of the last move, when the capsule stands on the step and is pressed
    // down by the -0.02 in z.
    EXPECT_EQ(flags, uint32_t(kControllerCollisionDown));
}

TEST_F(KitMeshTest, AHeightFieldStartsAtItsFirstSampleWithRowsAlongXAndScaledHeights)
{
    // 3 rows × 4 columns; the height rises with the row and, less, with the column.
    std::vector<HeightFieldSample> samples(12);
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column)
            samples[size_t(row * 4 + column)].height = int16_t(100 * row + 10 * column);
    HeightFieldDesc desc;
    desc.nbRows = 3;
    desc.nbColumns = 4;
    desc.samples = samples.data();
    HeightField* field = sdk->createHeightField(desc);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->getNbRows(), 3u);
    EXPECT_EQ(field->getHeight(2, 1), 210.0F);

    ActorDesc actorDesc;
    actorDesc.globalPose = At(10, 0, 20);
    ShapeDesc shape;
    shape.type = kShapeHeightField;
    shape.heightField = field;
    shape.heightScale = 0.01F;
    // Rows and columns differ in number, scale and rise, so a field with its two axes swapped
    // would fail the rays below.
    shape.rowScale = 2.0F;
    shape.columnScale = 3.0F;
    actorDesc.shapes.push_back(shape);
    Actor* actor = scene->createActor(actorDesc);
    ASSERT_NE(actor, nullptr);
    struct Case
    {
        int row, column;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {1, 2}};
    for (const Case& c : cases)
    {
        // Aims straight down at a sample. For row 1, column 2 that is x = 12 and z = 26, where the
        // height of 120 scales to 1.2.
        const Ray ray{V(10 + 2.0F * float(c.row), 10, 20 + 3.0F * float(c.column)), V(0, -1, 0)};
        RaycastHit hit;
        ASSERT_EQ(scene->raycastClosestShape(ray, kAllShapes, hit, 0xFFFFFFFFu, 100.0F), actor->getShapes()[0]) << c.row << "," << c.column;
        EXPECT_NEAR(hit.worldImpact.y, 0.01F * float(100 * c.row + 10 * c.column), 1e-4F) << c.row << "," << c.column;
    }
    // A ball comes to rest on it.
    Actor* ball = Ball(V(12, 3, 23), 0.25F, 0);
    Steps(100);
    EXPECT_GT(ball->getGlobalPosition().y, 1.0F) << "held up by the field, not fallen through";

    HeightFieldDesc flat = desc;
    // One row has no cells and so no surface.
    flat.nbRows = 1;
    EXPECT_EQ(sdk->createHeightField(flat), nullptr);
    // The shape still refers to the field, so this release is ignored; it takes a second one once
    // the actor is gone.
    sdk->releaseHeightField(*field);
    EXPECT_EQ(sdk->getNbHeightFields(), 1u) << "a shape still uses it";
    scene->releaseActor(*actor);
    sdk->releaseHeightField(*field);
    EXPECT_EQ(sdk->getNbHeightFields(), 0u);
}

TEST_F(KitMeshTest, AHeightFieldSplitsItsCellsByTheTessellationFlagAndTakesTheSamplesMaterial)
{
    // One cell, only its far corner (row 1, column 1) raised: a point at (0.75, 0.125) of the cell
    // lies on the raised triangle (12.5 high) when the split runs from the origin corner, on the flat
    // one (0) when it runs across.
    const struct
    {
        uint8_t firstByte; // tessellation flag (bit 7) and the 7-bit material
        float height;
        // The shape's high bits go above the 7 bits from the sample: 3 x 128 + 5 = 389 in the
        // first case and 3 x 128 + 9 = 393 in the second.
        uint16_t material;
    } cases[] = {{0x80 | 5, 12.5F, (3u << 7) | 5u}, {0x00 | 9, 0.0F, (3u << 7) | 9u}};
    for (const auto& c : cases)
    {
        std::vector<HeightFieldSample> samples(4);
        for (HeightFieldSample& sample : samples)
        {
            sample.materialIndex0 = c.firstByte;
            sample.materialIndex1 = uint8_t(c.firstByte & 0x7F);
        }
        // With two columns, sample 3 is row 1, column 1. The others keep their default height.
        samples[3].height = 100;
        HeightFieldDesc desc;
        desc.nbRows = 2;
        desc.nbColumns = 2;
        desc.samples = samples.data();
        ActorDesc actorDesc;
        ShapeDesc shape;
        shape.type = kShapeHeightField;
        shape.heightField = sdk->createHeightField(desc);
        // Differs from both results, so the check on the material shows that the samples' value is
        // used and not this one.
        shape.materialIndex = 77;
        shape.materialIndexHighBits = 3;
        // Neither case uses material 1 in its samples, so no cell becomes a hole and the ray has
        // something to hit.
        shape.holeMaterial = 1;
        actorDesc.shapes.push_back(shape);
        Actor* actor = scene->createActor(actorDesc);
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->getShapes()[0]->getMaterial(), c.material) << "the samples' material with the high bits";
        RaycastHit hit;
        ASSERT_NE(scene->raycastClosestShape(Ray{V(0.75F, 200, 0.125F), V(0, -1, 0)}, kAllShapes, hit, 0xFFFFFFFFu, 500.0F), nullptr);
        // On the raised triangle the far corner has a weight of 0.125, which gives 100 x 0.125 =
        // 12.5. With the other split the point is in the triangle without that corner, since 0.75
        // + 0.125 is below 1.
        EXPECT_NEAR(hit.worldImpact.y, c.height, 1e-4F) << int(c.firstByte);
        scene->releaseActor(*actor);
        // After the actor, because a field in use would not be released.
        sdk->releaseHeightField(*shape.heightField);
    }
}
