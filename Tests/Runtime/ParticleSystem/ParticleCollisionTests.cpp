// The collision module: plane collisions and their response, world collision against a raycaster
// over fixed shapes (high quality rays, the medium-quality ray windows and the plane cache), and the
// collision messages to both sides at the end of the frame.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Graphics/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/Graphics/ParticleSystem/Modules/SubModule.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Tests/Runtime/ParticleSystem/ParticleSystemTestFixture.h"
#include "Tests/Support/ParticleCollisionLog.h"
#include "Tests/Support/TestRaycaster.h"

using Quarn::GameObject;
using ParticleCollisionLog::Heard;
using ParticleCollisionLog::Log;
using ParticleCollisionLog::OnHeard;

namespace
{
// Positions in the tests are worked out for this step: a speed of 1 moves a particle by 0.02, so
// one placed at y = -0.01 and falling at 1 began the step at 0.01.
const float kDt = 0.02f;

// Sets particle i of a buffer sized for it; its step of dt ended at position.
void PutParticle(ParticleSystemParticles& ps, size_t i, const Vector3f& position, const Vector3f& velocity,
                 float lifetime = 1.0f, float startLifetime = 1.0f)
{
    // No separate start point is stored: position - velocity * dt is where the step began. The two
    // arguments therefore choose the tested path together, and changing either one moves its
    // start.
    ps.position[i] = position;
    ps.velocity[i] = velocity;
    ps.animatedVelocity[i] = Vector3f::zero;
    ps.rotation[i] = ps.size[i] = 0.0f;
    ps.color[i] = ColorRGBA32(255, 255, 255, 255);
    ps.randomSeed[i] = uint32_t(i);
    ps.lifetime[i] = lifetime;
    ps.startLifetime[i] = startLifetime;
}

// Records the particle indices of every ray cast through it, then casts on the scene.
class RayLog : public IRaycast
{
public:
    // Installing itself here puts the log in front of the scene, so it has to be built after the
    // scene, which it refers to and must not outlive. The destructor clears the interface instead
    // of restoring an earlier one.
    explicit RayLog(const TestRaycaster& scene) : m_Scene(scene) { SetRaycastInterface(this); }
    ~RayLog() override { SetRaycastInterface(nullptr); }
    size_t BatchIntersect(const dynamic_array<BatchedRaycast>& rays, dynamic_array<BatchedRaycastResult>& results,
                          unsigned int layerMask, bool staticOnly) const override
    {
        // One entry per call, even for an empty list of rays, so batches.size() counts the calls
        // and a call that should not happen is noticed.
        batches.emplace_back();
        for (const BatchedRaycast& ray : rays)
            batches.back().push_back(ray.userData);
        return m_Scene.BatchIntersect(rays, results, layerMask, staticOnly);
    }
    bool Raycast(const Ray& ray, float maxDistance, int layerMask, HitInfo& hit) const override
    {
        return m_Scene.Raycast(ray, maxDistance, layerMask, hit);
    }
    mutable std::vector<std::vector<int>> batches;

private:
    const TestRaycaster& m_Scene;
};
} // namespace

class ParticleCollisionTest : public ParticleSystemTest
{
protected:
    void SetUp() override
    {
        ParticleCollisionLog::Prepare();
        ParticleSystemTest::SetUp();
    }
    void TearDown() override
    {
        // A handler may capture locals of the test body, which are gone by now, so it is dropped
        // before the base class takes the fixture down.
        OnHeard() = nullptr;
        ParticleSystemTest::TearDown();
    }
    std::vector<int> ExtraClassIDs() const override { return {ParticleCollisionLog::kReceiverClass}; }

    static void Listen(GameObject& gameObject) { ParticleCollisionLog::Listen(gameObject); }

    // A world-space system with the collision module on; its particles come from the tests.
    static ParticleSystem& NewColliding(int type)
    {
        ParticleSystem& system = NewSystem();
        CollisionModule& collision = system.GetCollisionModule();
        collision.SetEnabled(true);
        collision.m_Type = type;
        return system;
    }
    // A plane object: the plane through position with the object's up axis as normal.
    static Transform& NewPlane(const Vector3f& position, const Vector3f& euler = Vector3f::zero)
    {
        Transform& transform = NewGameObject("Plane").GetComponentTransform();
        transform.SetPosition(position);
        transform.SetRotation(EulerToQuaternion(euler));
        return transform;
    }
    // One collision step over all particles, with the frame's preparation and completion.
    static void Step(ParticleSystem& system, int rayBudget = 0, float dt = kDt)
    {
        ParticleSystemState& state = system.GetState();
        const ParticleSystemReadOnlyState& roState = system.GetReadOnlyState();
        // Cleared so that a sub-emission is carried out during Update and not recorded for later;
        // a test can then look at the target as soon as Step returns.
        state.recordSubEmits = false;
        // Sub-emitters and cache are set up before Update reads them and released after it. The
        // collision module runs alone here, so positions change through collisions and not through
        // ordinary movement.
        ParticleSystem::SetupSubEmitters(system, state);
        system.GetCollisionModule().AllocateAndCache(roState, state);
        // With the default budget of 0 a medium-quality step casts nothing and answers from planes
        // cached by earlier steps, which the cache tests rely on.
        state.rayBudget = rayBudget;
        system.GetCollisionModule().Update(roState, state, system.GetParticles(), 0, dt);
        CollisionModule::FreeCache(state);
        state.ClearSubEmitterCommandBuffer();
    }
    static void Resize(ParticleSystem& system, size_t n) { system.GetParticles().array_resize(n); }
};

TEST_F(ParticleCollisionTest, PlaneResponseBouncesDampensAndKills)
{
    struct Case
    {
        const char* name;
        float bounce, dampen, minKillSpeed, lifetimeLoss, lifetime;
        Vector3f position, velocity;
        bool survives;
        Vector3f expectedVelocity, expectedPosition;
    };
    // The step runs from (-0.02, 0.09) to p. With radius 0.1 the contact is where the centre is at
    // y = 0.1, found by following the line back to (-0.025, 0.1). The rest of the move is (0.025,
    // -0.05): bounce 1 turns it into (0.025, 0.05) and ends at (0, 0.15), bounce 0 drops its y
    // part and ends at (0, 0.1).
    const Vector3f p(0, 0.05f, 0), v(1, -2, 0);
    // Dampen 1 takes the whole speed: 0 is below a kill speed of 0.1 and the particle dies, but it
    // is not below 0, where the particle rests at the contact. A loss of 0.5 against a start
    // lifetime of 1 kills at 0.4 and leaves 0.1 of 0.6. The second "behind" row goes back 0.6 to
    // (-0.6, 0.1), and the mirrored rest of (0.6, 0.6) leads to (0, 0.7).
    const Case cases[] = {
        // Contact at (-0.025, 0.1): the rest of the move beyond it is mirrored.
        {"mirror", 1, 0, 0, 0, 1, p, v, true, Vector3f(1, 2, 0), Vector3f(0, 0.15f, 0)},
        {"bounce 0", 0, 0, 0, 0, 1, p, v, true, Vector3f(1, 0, 0), Vector3f(0, 0.1f, 0)},
        {"dampen 1 kills above 0", 1, 1, 0.1f, 0, 1, p, v, false, {}, {}},
        {"kill speed 0 never kills", 1, 1, 0, 0, 1, p, v, true, Vector3f::zero, Vector3f(-0.025f, 0.1f, 0)},
        {"lifetime loss", 1, 0, 0, 0.5f, 0.4f, p, v, false, {}, {}},
        {"lifetime loss leaves some", 1, 0, 0, 0.5f, 0.6f, p, v, true, Vector3f(1, 2, 0), Vector3f(0, 0.15f, 0)},
        // 0.5 behind, moving away: back along its line to 0.1 in front, then reflected.
        {"behind, bounce 0", 0, 0, 0, 0, 1, Vector3f(0, -0.5f, 0), Vector3f(1, -1, 0), true, Vector3f(1, 0, 0),
         Vector3f(0, 0.1f, 0)},
        {"behind, bounce 1", 1, 0, 0, 0, 1, Vector3f(0, -0.5f, 0), Vector3f(1, -1, 0), true, Vector3f(1, 1, 0),
         Vector3f(0, 0.7f, 0)},
        {"parallel", 1, 0, 0, 0, 1, p, Vector3f(1, 0, 0), true, Vector3f(1, 0, 0), p},
        {"out of reach", 1, 0, 0, 0, 1, Vector3f(0, 0.2f, 0), v, true, v, Vector3f(0, 0.2f, 0)},
    };
    for (const Case& c : cases)
    {
        ParticleSystem& system = NewColliding(kCollisionTypePlanes);
        CollisionModule& collision = system.GetCollisionModule();
        collision.m_Bounce = c.bounce;
        collision.m_Dampen = c.dampen;
        collision.m_MinKillSpeed = c.minKillSpeed;
        collision.m_LifetimeLoss = c.lifetimeLoss;
        collision.m_ParticleRadius = 0.1f;
        // Slot 2 with slots 0 and 1 left empty: an empty slot is passed over and does not end the
        // search.
        collision.m_Planes[2] = &NewPlane(Vector3f::zero);
        Resize(system, 1);
        PutParticle(system.GetParticles(), 0, c.position, c.velocity, c.lifetime);
        Step(system);
        ASSERT_EQ(system.GetParticleCount(), c.survives ? 1u : 0u) << c.name;
        if (!c.survives)
            continue;
        ExpectVectorNear(system.GetParticles().velocity[0], c.expectedVelocity, 1e-5f, c.name);
        ExpectVectorNear(system.GetParticles().position[0], c.expectedPosition, 1e-5f, c.name);
    }
}

TEST_F(ParticleCollisionTest, CollisionSubEmittersFireBeforeTheLifetimeLossKills)
{
    // Only the target's bursts at time 0 fire for a collision.
    struct Case
    {
        float burstTime;
        size_t started;
    };
    for (const Case& c : {Case{0.0f, 3u}, Case{0.5f, 0u}})
    {
        ParticleSystem& system = NewColliding(kCollisionTypePlanes);
        CollisionModule& collision = system.GetCollisionModule();
        // A loss of 0.5 against a lifetime of 0.4 kills the parent in this same step. Bounce and
        // dampen stay at their defaults, and the expected height of 0.15 relies on these mirroring
        // the move in full.
        collision.m_LifetimeLoss = 0.5f;
        collision.m_ParticleRadius = 0.1f;
        collision.m_Planes[0] = &NewPlane(Vector3f::zero);
        ParticleSystem& target = NewSystem("Target");
        target.GetInitialModule().m_StartSpeed = ConstantCurve(0.0f);
        ParticleSystemEmissionData& burst = target.GetEmissionModule().m_EmissionData;
        burst.burstCount = 1;
        burst.burstTime[0] = c.burstTime;
        burst.burstParticleCount[0] = 3;
        system.GetSubModule().SetEnabled(true);
        system.GetSubModule().m_SubEmittersCollision[0] = &target;
        Resize(system, 1);
        PutParticle(system.GetParticles(), 0, Vector3f(0, 0.05f, 0), Vector3f(1, -2, 0), 0.4f);
        Step(system);
        // The parent is already gone, while its three children are expected below: the emission
        // has to come before the kill.
        EXPECT_EQ(system.GetParticleCount(), 0u);
        // Outside the job path the emission goes straight into the target's staging buffer.
        ASSERT_EQ(target.GetStagingParticles().array_size(), c.started) << c.burstTime;
        if (c.started > 0)
            ExpectVectorNear(target.GetStagingParticles().position[0], Vector3f(0, 0.15f, 0), 1e-5f,
                             "from the corrected position");
    }
}

TEST_F(ParticleCollisionTest, FirstPlaneInSlotOrderAnswersAndPlanesRecordNoEvents)
{
    ParticleSystem& system = NewColliding(kCollisionTypePlanes);
    CollisionModule& collision = system.GetCollisionModule();
    collision.m_ParticleRadius = 0.1f;
    collision.m_SendCollisionMessages = true;
    // A wall facing +x in slot 4, the floor in slot 1: the floor answers.
    collision.m_Planes[4] = &NewPlane(Vector3f::zero, Vector3f(0, 0, -90));
    // Assigned after the wall yet found first, because the slot number decides and not the order
    // of assignment.
    collision.m_Planes[1] = &NewPlane(Vector3f::zero);
    Resize(system, 1);
    // 0.05 from both planes with a radius of 0.1 and moving towards both, so either could answer.
    // A second response in the same step would turn x to +1 as well.
    PutParticle(system.GetParticles(), 0, Vector3f(0.05f, 0.05f, 0), Vector3f(-1, -1, 0));
    Step(system);
    ExpectVectorNear(system.GetParticles().velocity[0], Vector3f(-1, 1, 0), 1e-5f, "floor only");
    EXPECT_TRUE(system.GetParticles().GetUsesCollisionEvents());
    EXPECT_TRUE(system.GetParticles().collisionEvents.GetCurrentArray().empty());
}

TEST_F(ParticleCollisionTest, LocalSpacePlanesFollowTheEmitter)
{
    ParticleSystem& system = NewColliding(kCollisionTypePlanes);
    system.GetReadOnlyState().useLocalSpace = true;
    system.GetCollisionModule().m_ParticleRadius = 0.1f;
    system.GetCollisionModule().m_Planes[0] = &NewPlane(Vector3f::zero);
    // The emitter 1 above the floor: the floor is at local y = -1.
    system.GetGameObject().GetComponentTransform().SetPosition(Vector3f(0, 1, 0));
    ParticleSystem::Update0(system, system.GetReadOnlyState(), system.GetState(), kDt, false);
    Resize(system, 2);
    PutParticle(system.GetParticles(), 0, Vector3f(0, -0.95f, 0), Vector3f(0, -1, 0));
    // World y is 0.05 for the first particle and 1.05 for this one. Had the floor been left at y =
    // 0 in local space, this one would bounce too.
    PutParticle(system.GetParticles(), 1, Vector3f(0, 0.05f, 0), Vector3f(0, -1, 0));
    Step(system);
    ExpectVectorNear(system.GetParticles().velocity[0], Vector3f(0, 1, 0), 1e-5f, "at the floor");
    ExpectVectorNear(system.GetParticles().velocity[1], Vector3f(0, -1, 0), 1e-5f, "at the emitter");
    ParticleSystem::Update2(system, system.GetReadOnlyState(), system.GetState(), false);
}

TEST_F(ParticleCollisionTest, HighQualityCastsEachStepExactlyAndHitsDynamicColliders)
{
    TestRaycaster scene;
    scene.AddStaticPlane(Plane(Vector3f(0, 1, 0), 0.0f), {11, 11});
    scene.SetDynamicBox(MinMaxAABB(Vector3f(4, 0, -1), Vector3f(6, 1, 1)), {12, 13});
    struct Case
    {
        // Quality 0 casts along the exact step and sees dynamic colliders; quality 1 works with
        // static ones, so its third particle falls on through the top of the box.
        int quality;
        bool boxHit;
    };
    for (const Case& c : {Case{0, true}, Case{1, false}})
    {
        ParticleSystem& system = NewColliding(kCollisionTypeWorld);
        system.GetCollisionModule().m_Quality = c.quality;
        Resize(system, 3);
        // Across the floor in this step, above it (no hit) and across the box's top.
        PutParticle(system.GetParticles(), 0, Vector3f(0, -0.01f, 0), Vector3f(0, -1, 0));
        PutParticle(system.GetParticles(), 1, Vector3f(2, 0.5f, 0), Vector3f(0, -1, 0));
        PutParticle(system.GetParticles(), 2, Vector3f(5, 0.99f, 0), Vector3f(0, -1, 0));
        Step(system, 3);
        ParticleSystemParticles& ps = system.GetParticles();
        ExpectVectorNear(ps.velocity[0], Vector3f(0, 1, 0), 1e-5f, "floor");
        // The step went from 0.01 to -0.01, met the floor halfway and spends the other 0.01 going
        // up.
        EXPECT_NEAR(ps.position[0].y, 0.01f, 1e-4f);
        ExpectVectorNear(ps.velocity[1], Vector3f(0, -1, 0), 1e-5f, "miss");
        ExpectVectorNear(ps.velocity[2], Vector3f(0, c.boxHit ? 1.0f : -1.0f, 0), 1e-5f, "dynamic box");
    }
}

TEST_F(ParticleCollisionTest, NothingCollidesWithoutARaycaster)
{
    ParticleSystem& system = NewColliding(kCollisionTypeWorld);
    Resize(system, 1);
    PutParticle(system.GetParticles(), 0, Vector3f(0, -0.01f, 0), Vector3f(0, -1, 0));
    // A ray is budgeted, so it is the absent raycaster that lets the particle fall through y = 0,
    // not a lack of rays.
    Step(system, 1);
    ExpectVectorNear(system.GetParticles().velocity[0], Vector3f(0, -1, 0), 0.0f, "untouched");
}

TEST_F(ParticleCollisionTest, MediumQualityWindowsCycleThroughTheBuffer)
{
    TestRaycaster scene;
    scene.AddStaticPlane(Plane(Vector3f(0, 1, 0), 0.0f), {11, 11});
    RayLog log(scene);
    ParticleSystem& system = NewColliding(kCollisionTypeWorld);
    system.GetCollisionModule().m_Quality = 1;
    Resize(system, 250);
    for (size_t i = 0; i < 250; ++i)
        PutParticle(system.GetParticles(), i, Vector3f(float(i), 5, 0), Vector3f(0, -1, 0));

    // Half-open index ranges. 250 particles at 100 rays a frame give a third window cut short at
    // the buffer's end; the spare 50 rays are not used to wrap around, and the next frame starts
    // again at 0.
    const std::pair<int, int> windows[] = {{0, 100}, {100, 200}, {200, 250}, {0, 100}};
    bool first = true;
    for (const auto& window : windows)
    {
        log.batches.clear();
        // Step's sequence is written out here because Step frees the cache after one Update, and
        // this test needs two within one frame.
        ParticleSystemState& state = system.GetState();
        system.GetCollisionModule().AllocateAndCache(system.GetReadOnlyState(), state);
        state.rayBudget = 100;
        system.GetCollisionModule().Update(system.GetReadOnlyState(), state, system.GetParticles(), 0, kDt);
        if (first)
        {
            // A second step of the frame finds the budget spent, and leaves the next window alone.
            system.GetCollisionModule().Update(system.GetReadOnlyState(), state, system.GetParticles(), 0, kDt);
            first = false;
        }
        CollisionModule::FreeCache(state);
        // Had the second Update cast rays, there would be two batches; had it moved the window,
        // the second frame would not start at 100.
        ASSERT_EQ(log.batches.size(), 1u) << window.first;
        std::vector<int> expected;
        for (int i = window.first; i < window.second; ++i)
            expected.push_back(i);
        EXPECT_EQ(log.batches[0], expected);
    }
}

TEST_F(ParticleCollisionTest, CachedPlanesServeTheirOwnCellAndDirectionOnly)
{
    TestRaycaster scene;
    scene.AddStaticPlane(Plane(Vector3f(0, 1, 0), 0.0f), {11, 11});
    ParticleSystem& system = NewColliding(kCollisionTypeWorld);
    CollisionModule& collision = system.GetCollisionModule();
    collision.m_Quality = 1;
    collision.m_VoxelSize = 1.0f;
    Resize(system, 1);
    // Starts its step at (0.5, 0.5, 0.5) heading down: its ray of four cells finds the floor.
    PutParticle(system.GetParticles(), 0, Vector3f(0.5f, 0.48f, 0.5f), Vector3f(0, -1, 0));
    // The budget of 1 pays for the ray that fills the cache. The step ends at y = 0.48, so the
    // floor is remembered without being hit.
    Step(system, 1);
    EXPECT_EQ(collision.GetPlaneCache().size(), 1u);
    ExpectVectorNear(system.GetParticles().velocity[0], Vector3f(0, -1, 0), 0.0f, "floor not reached this step");

    // These rows run without a budget, so a bounce can come from the cached floor alone. The
    // lookup uses the start of the step: x = 0.9 shares a cell with the ray's 0.5, while 1.1 falls
    // into the next one. The fast row starts at y = 3, inside the cell's height of 4, and ends at
    // -1.
    struct Case
    {
        const char* name;
        Vector3f position, velocity;
        bool collides;
    };
    // Steps of 0.02 that end just below the floor, from the cell the ray started in (x and z
    // 1 wide, y 4 high) or not; the last one heads down and sideways, dominantly sideways.
    const Case cases[] = {
        {"same cell", Vector3f(0.9f, -0.01f, 0.1f), Vector3f(0, -1, 0), true},
        {"same cell, higher", Vector3f(0.2f, 3.0f - 0.02f * 200.0f, 0.2f), Vector3f(0, -200, 0), true},
        {"next cell in x", Vector3f(1.1f, -0.01f, 0.5f), Vector3f(0, -1, 0), false},
        {"other direction", Vector3f(0.5f, -0.01f, 0.5f), Vector3f(-5, -1, 0), false},
        {"moving away", Vector3f(0.5f, 0.03f, 0.5f), Vector3f(0, 1, 0), false},
    };
    for (const Case& c : cases)
    {
        PutParticle(system.GetParticles(), 0, c.position, c.velocity);
        Step(system, 0);
        const bool bounced = system.GetParticles().velocity[0].y != c.velocity.y;
        EXPECT_EQ(bounced, c.collides) << c.name;
    }
    EXPECT_EQ(collision.GetPlaneCache().size(), 1u) << "no rays without a budget";
}

TEST_F(ParticleCollisionTest, CacheIsEmptiedWhenTheSettingsChangeOrTheSystemRestarts)
{
    TestRaycaster scene;
    scene.AddStaticPlane(Plane(Vector3f(0, 1, 0), 0.0f), {11, 11});
    ParticleSystem& system = NewColliding(kCollisionTypeWorld);
    CollisionModule& collision = system.GetCollisionModule();
    collision.m_Quality = 1;
    // Refills the cache with one plane and returns its size. Asserting 1 before each change keeps
    // a later 0 from passing on a cache that was never filled.
    auto fill = [&] {
        Resize(system, 1);
        PutParticle(system.GetParticles(), 0, Vector3f(0.1f, 0.5f, 0.1f), Vector3f(0, -1, 0));
        Step(system, 1);
        return collision.GetPlaneCache().size();
    };
    ASSERT_EQ(fill(), 1u);
    collision.m_VoxelSize *= 2.0f;
    // With no particles and no budget the step can add no plane, so the size afterwards shows the
    // clearing alone.
    Resize(system, 0);
    Step(system);
    EXPECT_EQ(collision.GetPlaneCache().size(), 0u) << "cell size changed";
    ASSERT_EQ(fill(), 1u);
    system.Play();
    Resize(system, 0);
    Step(system);
    EXPECT_EQ(collision.GetPlaneCache().size(), 0u) << "restarted";
}

TEST_F(ParticleCollisionTest, LocalSpaceCacheHoldsWorldPlanesSoAMovedEmitterMeetsThemWhereTheyAre)
{
    TestRaycaster scene;
    scene.AddStaticPlane(Plane(Vector3f(0, 1, 0), 0.0f), {11, 11});
    ParticleSystem& system = NewColliding(kCollisionTypeWorld);
    system.GetReadOnlyState().useLocalSpace = true;
    CollisionModule& collision = system.GetCollisionModule();
    collision.m_Quality = 1;
    // Cells of 10 keep both looked-up positions, world y 0.52 and 0.01, in one cell. With small
    // cells the second step could miss for that reason instead of the one being tested.
    collision.m_VoxelSize = 10.0f;
    Transform& emitter = system.GetGameObject().GetComponentTransform();
    // Brings the state up to date with the emitter's transform; needed after each SetPosition,
    // since Step makes neither of these calls.
    auto prepare = [&] {
        ParticleSystem::Update0(system, system.GetReadOnlyState(), system.GetState(), kDt, false);
        ParticleSystem::Update2(system, system.GetReadOnlyState(), system.GetState(), false);
    };
    emitter.SetPosition(Vector3f(0, 2, 0));
    prepare();
    Resize(system, 1);
    // Local (0, -1.5): world (0, 0.5), heading for the floor at local y = -2.
    PutParticle(system.GetParticles(), 0, Vector3f(0, -1.5f, 0), Vector3f(0, -1, 0));
    Step(system, 1);
    ASSERT_EQ(collision.GetPlaneCache().size(), 1u);

    // The emitter 1 lower: the floor is at local y = -1 now; the particle crosses it there.
    emitter.SetPosition(Vector3f(0, 1, 0));
    prepare();
    PutParticle(system.GetParticles(), 0, Vector3f(0, -1.01f, 0), Vector3f(0, -1, 0));
    // No budget, so the plane comes from the cache. World y runs from 0.01 to -0.01. A plane
    // stored in local space would still lie at y = -2, about 1 below the particle, and nothing
    // would bounce.
    Step(system, 0);
    ExpectVectorNear(system.GetParticles().velocity[0], Vector3f(0, 1, 0), 1e-5f, "floor where it is");
    EXPECT_NEAR(system.GetParticles().position[0].y, -0.99f, 1e-4f);
}

class ParticleCollisionMessageTest : public ParticleCollisionTest
{
protected:
    // A high-quality world-collision system sending messages, listening itself, with n particles
    // that cross y = 0 in the next step, spread along x from x0.
    static ParticleSystem& NewSender(size_t n, float x0 = 0.0f, float spacing = 0.01f)
    {
        ParticleSystem& system = NewColliding(kCollisionTypeWorld);
        system.GetCollisionModule().m_SendCollisionMessages = true;
        system.Play();
        Listen(system.GetGameObject());
        // The message tests run whole frames instead of Step: the particles wait in the staging
        // buffer, join the live ones and move from y = 0.01 to -0.01. A lifetime of 5 keeps them
        // alive for the few frames a test runs.
        ParticleSystemParticles& staging = system.GetStagingParticles();
        staging.array_resize(n);
        for (size_t i = 0; i < n; ++i)
            PutParticle(staging, i, Vector3f(x0 + spacing * float(i), 0.01f, 0), Vector3f(0, -1, 0), 5.0f, 5.0f);
        return system;
    }
    // A listening game object; the id of its receiver component stands for its collider.
    static int NewListener(GameObject*& gameObject, const char* name)
    {
        gameObject = &NewGameObject(name);
        Listen(*gameObject);
        return gameObject->GetComponentTransform().GetInstanceID();
    }
};

TEST_F(ParticleCollisionMessageTest, OnePairPerHitBodyPerFrameParticleSideFirst)
{
    TestRaycaster scene;
    GameObject* floor = nullptr;
    const int floorID = NewListener(floor, "Floor");
    scene.AddStaticPlane(Plane(Vector3f(0, 1, 0), 0.0f), {floorID, floorID});
    // Twenty particles hit the same floor, and the log still has to hold just two entries: one
    // message to each side.
    ParticleSystem& system = NewSender(20);
    Frame(kDt);
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].receiver, &system.GetGameObject());
    EXPECT_EQ(Log()[0].argument, floor);
    EXPECT_EQ(Log()[1].receiver, floor);
    EXPECT_EQ(Log()[1].argument, &system.GetGameObject());

    // The particles fly up and away: a frame without hits sends nothing.
    Log().clear();
    Frame(kDt);
    EXPECT_TRUE(Log().empty());
}

TEST_F(ParticleCollisionMessageTest, TwoCollidersOfOneBodyGiveOnePairToTheBody)
{
    TestRaycaster scene;
    GameObject* body = nullptr;
    const int bodyID = NewListener(body, "Body");
    GameObject* left = nullptr;
    GameObject* right = nullptr;
    const int leftID = NewListener(left, "Left");
    const int rightID = NewListener(right, "Right");
    // The boxes meet at x = 0.05 under particles from 0 to 0.09, so both are hit. They share
    // bodyID as their second id, and the hits are merged by it. Left and Right listen too, so a
    // message to either would raise the count above 2.
    scene.AddStaticBox(MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(0.05f, 0, 1)), {leftID, bodyID});
    scene.AddStaticBox(MinMaxAABB(Vector3f(0.05f, -1, -1), Vector3f(1, 0, 1)), {rightID, bodyID});
    ParticleSystem& system = NewSender(10);
    Frame(kDt);
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].argument, body);
    EXPECT_EQ(Log()[1].receiver, body);
    EXPECT_EQ(Log()[1].argument, &system.GetGameObject());
}

TEST_F(ParticleCollisionMessageTest, ObjectDestroyedBeforeDeliveryIsSkipped)
{
    TestRaycaster scene;
    GameObject* gone = nullptr;
    GameObject* stays = nullptr;
    const int goneID = NewListener(gone, "Gone");
    const int staysID = NewListener(stays, "Stays");
    scene.AddStaticBox(MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(0.05f, 0, 1)), {goneID, goneID});
    scene.AddStaticBox(MinMaxAABB(Vector3f(0.05f, -1, -1), Vector3f(1, 0, 1)), {staysID, staysID});
    ParticleSystem& system = NewSender(10);
    // The frame is taken apart here to get between its halves: BeginUpdateAll starts the step that
    // records the hits, EndUpdateAll delivers them. Destroying the object in between leaves an
    // event whose id no longer finds anything.
    m_Clock.Advance(kDt);
    GetTimeManager().Update();
    ParticleSystem::BeginUpdateAll();
    DestroyObjectHighLevel(gone);
    ParticleSystem::EndUpdateAll();
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].argument, stays);
    EXPECT_EQ(Log()[1].receiver, stays);
    EXPECT_EQ(Log()[1].argument, &system.GetGameObject());
}

TEST_F(ParticleCollisionMessageTest, HandlerDestroyingTheSystemEndsItsDelivery)
{
    struct Case
    {
        const char* name;
        // Run in the handler of the system's own game object, or of the object it hit.
        bool onOwnSide;
        // What the senders' two hit objects hear in all: the other system's pair, plus the one
        // message that destroyed the system when it came from that side.
        long hitSideMessages;
    };
    // The other system survives and hits the second box, which gives one hit-side message. In the
    // first case the destroyed system never gets to its hit side; in the second, one hit object
    // has heard from it before the destruction, which makes 2.
    for (const Case& c : {Case{"own side destroys the component", true, 1}, Case{"hit side destroys the game object", false, 2}})
    {
        Log().clear();
        TestRaycaster scene;
        GameObject* first = nullptr;
        GameObject* second = nullptr;
        const int firstID = NewListener(first, "First");
        const int secondID = NewListener(second, "Second");
        scene.AddStaticBox(MinMaxAABB(Vector3f(-1, -1, -1), Vector3f(0.05f, 0, 1)), {firstID, firstID});
        scene.AddStaticBox(MinMaxAABB(Vector3f(0.05f, -1, -1), Vector3f(1, 0, 1)), {secondID, secondID});
        // Hits both boxes: two pairs, the second of which must not be sent.
        ParticleSystem& system = NewSender(10);
        ParticleSystem& other = NewSender(1, 0.5f);
        // Held apart from the component because the first case destroys just that: the game object
        // lives on and needs its own cleanup at the end of the round.
        GameObject* victim = &system.GetGameObject();
        ParticleSystem* component = &system;
        const bool onOwnSide = c.onOwnSide;
        // Pointers compared only: the victim is gone after the first destroying handler.
        bool destroyed = false;
        // Log().back() is the message being handled, since it is logged before the handler runs.
        // Checking its argument keeps the hit-side case from reacting to the other system's pair.
        // The flag is captured by reference, so the handler must be removed before the flag goes
        // out of scope.
        OnHeard() = [=, &destroyed](GameObject& receiver) {
            if (destroyed)
                return;
            if (onOwnSide && &receiver == victim)
                DestroyObjectHighLevel(component);
            else if (!onOwnSide && &receiver != victim && Log().back().argument == victim)
                DestroyObjectHighLevel(victim);
            else
                return;
            destroyed = true;
        };
        Frame(kDt);
        OnHeard() = nullptr;
        std::vector<GameObject*> receivers;
        for (const Heard& heard : Log())
            receivers.push_back(heard.receiver);
        EXPECT_EQ(std::count(receivers.begin(), receivers.end(), victim), 1) << c.name;
        EXPECT_EQ(std::count(receivers.begin(), receivers.end(), &other.GetGameObject()), 1) << c.name;
        EXPECT_EQ(std::count(receivers.begin(), receivers.end(), first) + std::count(receivers.begin(), receivers.end(), second),
                  c.hitSideMessages)
            << c.name;
        // Removes this round's systems so that they take no part in the next one. The victim's
        // game object is left over just where the component alone was destroyed; in the other case
        // the pointer is dead and must not be used.
        DestroyObjectHighLevel(&other.GetGameObject());
        if (onOwnSide)
            DestroyObjectHighLevel(victim);
    }
}

TEST_F(ParticleCollisionMessageTest, SwitchingMessagesOffDropsTheEvents)
{
    TestRaycaster scene;
    GameObject* floor = nullptr;
    const int floorID = NewListener(floor, "Floor");
    scene.AddStaticPlane(Plane(Vector3f(0, 1, 0), 0.0f), {floorID, floorID});
    ParticleSystem& system = NewSender(5);
    m_Clock.Advance(kDt);
    GetTimeManager().Update();
    ParticleSystem::BeginUpdateAll();
    // The events are written by jobs, so these have to finish before the test reads the array or
    // switches it off.
    ParticleSystem::SyncJobs();
    // Shows that there was something to send; otherwise the empty log at the end would prove
    // nothing.
    EXPECT_FALSE(system.GetParticles().collisionEvents.GetCurrentArray().empty());
    system.GetParticles().SetUsesCollisionEvents(false);
    ParticleSystem::EndUpdateAll();
    EXPECT_TRUE(Log().empty());
}

TEST_F(ParticleCollisionTest, SystemsCastFromSeveralJobsAtOnce)
{
    UseWorkers(4);
    // The frame path takes its ray budget from the current quality level, whereas Step sets it by
    // hand; the settings object must exist before it can be changed.
    EnsureTestManager(kQualitySettings, ClassID_QualitySettings);
    QualitySettings& quality = GetQualitySettings();
    quality.m_QualitySettings[size_t(quality.m_CurrentQuality)].particleRaycastBudget = 100;
    TestRaycaster scene;
    scene.AddStaticPlane(Plane(Vector3f(0, 1, 0), 0.0f), {11, 11});
    scene.SetDynamicBox(MinMaxAABB(Vector3f(50, -1, -1), Vector3f(60, 0, 1)), {12, 12});
    std::vector<ParticleSystem*> systems;
    for (int k = 0; k < 4; ++k)
    {
        ParticleSystem& system = NewColliding(kCollisionTypeWorld);
        system.GetCollisionModule().m_Quality = k % 2;
        system.GetCollisionModule().m_SendCollisionMessages = true;
        system.Play();
        ParticleSystemParticles& staging = system.GetStagingParticles();
        staging.array_resize(200);
        for (size_t i = 0; i < 200; ++i)
            PutParticle(staging, i, Vector3f(float(i) * 0.5f, 0.01f, 0), Vector3f(0, -1, 0), 5.0f, 5.0f);
        systems.push_back(&system);
    }
    for (int frame = 0; frame < 3; ++frame)
        Frame(kDt);
    for (ParticleSystem* system : systems)
    {
        const int quality = system->GetCollisionModule().m_Quality;
        const ParticleSystemParticles& ps = system->GetParticles();
        ASSERT_EQ(ps.array_size(), 200u);
        // Particles that bounced keep rising, and those that crossed the floor unanswered are
        // below it and still falling, so the sign of y after three frames tells how the first one
        // went. The medium systems get 100 / 2 = 50 rays each.
        size_t bounced = 0;
        for (size_t i = 0; i < ps.array_size(); ++i)
            bounced += ps.velocity[i].y > 0.0f ? 1 : 0;
        // High quality bounces every particle; medium only those its share of the first frame's
        // rays reached (two sharing systems of 100 rays).
        EXPECT_EQ(bounced, quality == 0 ? 200u : 50u) << quality;
    }
}
