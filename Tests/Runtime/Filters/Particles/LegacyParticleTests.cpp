// The legacy particle model over the player loop: timed and one-shot emission, the animator's
// ageing, colour, damping and autodestruct, the world collider against a raycaster over fixed
// shapes, its messages, and handlers that destroy the emitter while its particles are walked.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Mesh/LodMeshFilter.h"
#include "Runtime/Filters/Particles/ParticleAnimator.h"
#include "Runtime/Filters/Particles/ParticleEmitter.h"
#include "Runtime/Filters/Particles/ParticleRenderer.h"
#include "Runtime/Filters/Particles/WorldParticleCollider.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Tests/Support/PlayerLoopFixture.h"
#include "Tests/Support/ParticleCollisionLog.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/TestRaycaster.h"

using Quarn::GameObject;
using ParticleCollisionLog::Heard;
using ParticleCollisionLog::Log;
using ParticleCollisionLog::OnHeard;

namespace
{
// Compares component by component with non-fatal checks, so one call can report all three axes.
// The tolerance applies to each axis and not to the distance between the vectors.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// The braces zero whatever the function doesn't set. By default a particle is at the start of a
// five second life, long enough to outlive the single 0.02 second steps of the collider tests.
Particle MakeParticle(const Vector3f& position, const Vector3f& velocity, float energy = 5.0f, float size = 0.2f)
{
    Particle p{};
    p.position = position;
    p.velocity = velocity;
    p.size = size;
    // Equal values mean that no life has passed yet. The colour test lowers the energy alone
    // afterwards to get a particle part way through its life.
    p.energy = p.startEnergy = energy;
    p.color = ColorRGBA32(255, 255, 255, 255);
    return p;
}
} // namespace

// Builds emitters, animators, colliders and a floor on real game objects. Tests drive them either
// through RunFrame, which takes the whole player loop, or by calling one component's update with
// an explicit step, which keeps the other components out of the result.
class LegacyParticleTest : public PlayerLoopFixture
{
protected:
    void SetUp() override
    {
        ParticleCollisionLog::Prepare();
        RegisterClass_ParticleEmitter();
        RegisterClass_EllipsoidParticleEmitter();
        RegisterClass_MeshParticleEmitter();
        RegisterClass_ParticleAnimator();
        RegisterClass_WorldParticleCollider();
        RegisterClass_ParticleRenderer();
        const int own[] = {ClassID_ParticleAnimator};
        StartEngine(own);
        SettleClock();
    }
    // The handler is shared state outside the fixture and may hold raw pointers to a test's
    // objects, so it is dropped before the base class tears down.
    void TearDown() override
    {
        OnHeard() = nullptr;
        PlayerLoopFixture::TearDown();
    }
    std::vector<int> ExtraClassIDs() const override { return {ParticleCollisionLog::kReceiverClass}; }

    static void Listen(GameObject& gameObject) { ParticleCollisionLog::Listen(gameObject); }

    // An ellipsoid emitter of one point (no spread, no random velocity) at `rate` per second.
    static EllipsoidParticleEmitter& NewEmitter(float rate, float energy = 5.0f, const char* name = "Emitter")
    {
        GameObject& gameObject = NewGameObject(name);
        auto& emitter = AddComponentOfClass<EllipsoidParticleEmitter>(gameObject, ClassID_EllipsoidParticleEmitter);
        emitter.m_Ellipsoid = Vector3f::zero;
        // Equal bounds leave no range to draw from, so the tests can expect exact particle counts
        // and lifetimes.
        emitter.m_MinEmission = emitter.m_MaxEmission = rate;
        emitter.m_MinEnergy = emitter.m_MaxEnergy = energy;
        emitter.m_EmitterVelocityScale = 0.0f;
        return emitter;
    }
    static ParticleAnimator& AddAnimator(ParticleEmitter& emitter)
    {
        return AddComponentOfClass<ParticleAnimator>(emitter.GetGameObject(), ClassID_ParticleAnimator);
    }
    static WorldParticleCollider& AddCollider(ParticleEmitter& emitter)
    {
        return AddComponentOfClass<WorldParticleCollider>(emitter.GetGameObject(), ClassID_WorldParticleCollider);
    }
    // A test that calls an animator or collider directly passes this in place of the emitter's own
    // info. The flag has to agree with the space the test's particles are given in.
    static PrivateParticleInfo WorldInfo(bool worldSpace = true)
    {
        PrivateParticleInfo info;
        info.useWorldSpace = worldSpace;
        return info;
    }
    // A listening floor at y = 0; the id of its transform stands for its collider.
    static int AddFloor(TestRaycaster& scene, GameObject*& floor)
    {
        // The floor comes back through the reference because the return value is taken by the id.
        // Tests compare this pointer with the receivers and arguments in the log.
        floor = &NewGameObject("Floor");
        Listen(*floor);
        const int id = floor->GetComponentTransform().GetInstanceID();
        scene.AddStaticPlane(Plane(Vector3f(0, 1, 0), 0.0f), {id, id});
        return id;
    }
};

// At 10 per second a 0.016 second step is worth 0.16 of a particle. Frame 7 reaches 1.12, emits
// one and keeps 0.12; frame 13 reaches 1.08, emits the second and keeps 0.08.
TEST_F(LegacyParticleTest, ContinuousEmissionCarriesTheFraction)
{
    EllipsoidParticleEmitter& emitter = NewEmitter(10.0f);
    float expected = 0.0f;
    size_t emitted = 0;
    for (int frame = 1; frame <= 13; ++frame)
    {
        // The difference in size counts the new particles only because nothing removes any here:
        // the emitter has no animator and TimedEmit is called directly.
        const size_t before = emitter.GetParticles().size();
        emitter.TimedEmit(0.016f);
        const size_t now = emitter.GetParticles().size() - before;
        EXPECT_LE(now, 1u) << frame;
        expected += 0.16f;
        if (expected >= 1.0f)
        {
            expected -= 1.0f;
            EXPECT_EQ(now, 1u) << frame;
        }
        emitted += now;
        // The running sum is built from rounded floats on both sides, hence a tolerance and not
        // equality.
        EXPECT_NEAR(emitter.GetEmissionRemainder(), expected, 1e-5f) << frame;
    }
    EXPECT_EQ(emitted, 2u) << "2.08 particles due";
}

// A one-shot emitter takes the rate as the size of its burst, whatever the step: 20 particles in
// the first 0.02 second frame, where continuous emission would give 0.4 of one.
TEST_F(LegacyParticleTest, OneShotEmitsItsBurstThenWaitsForAllToDie)
{
    EllipsoidParticleEmitter& emitter = NewEmitter(20.0f, 0.1f);
    emitter.m_OneShot = true;
    // The animator does the ageing, so the burst can only run out with one on the game object.
    AddAnimator(emitter);
    RunFrame(0.02);
    ASSERT_EQ(emitter.GetParticles().size(), 20u);
    // With the first frame these make four, at most 0.08 seconds of ageing against an energy of
    // 0.1, so the whole burst must still be there.
    for (int frame = 0; frame < 3; ++frame)
    {
        RunFrame(0.02);
        EXPECT_EQ(emitter.GetParticles().size(), 20u) << "none while the burst lives";
    }
    // The burst dies in the frame that ages it past its energy; the next frame bursts again.
    int frames = 0;
    // The frame cap ends the loop if the particles never die; the check after it then reports the
    // failure.
    while (!emitter.GetParticles().empty() && frames++ < 10)
        RunFrame(0.02);
    EXPECT_TRUE(emitter.GetParticles().empty());
    RunFrame(0.02);
    EXPECT_EQ(emitter.GetParticles().size(), 20u);
}

// Both modes stop at 16250 particles, whether 20000 are asked for in a burst or a million in one
// second. The storage differs by one: a burst reserves the capped count, continuous emission one
// more.
TEST_F(LegacyParticleTest, NoEmitterHoldsMoreThanItsLimit)
{
    struct Case
    {
        bool oneShot;
        float rate;
        size_t capacity;
    };
    for (const Case& c : {Case{true, 20000.0f, 16250u}, Case{false, 1e6f, 16251u}})
    {
        EllipsoidParticleEmitter& emitter = NewEmitter(c.rate, 1.0f);
        emitter.m_OneShot = c.oneShot;
        emitter.TimedEmit(1.0f);
        // An exact capacity shows that the reservation follows the capped count and not the
        // requested rate.
        EXPECT_EQ(emitter.GetParticles().capacity(), c.capacity) << c.oneShot;
        EXPECT_EQ(emitter.GetParticles().size(), 16250u) << c.oneShot;
        // Nothing may be added now, for different reasons: the one-shot emitter still has a living
        // burst, the continuous one is already full.
        emitter.TimedEmit(1.0f);
        EXPECT_EQ(emitter.GetParticles().size(), 16250u) << c.oneShot;
    }
}

// Puts NaN and both infinities into each of three fields, for both emission modes, then runs one
// update. Counts, remainder and energy must stay bounded, and the emitter must work again once the
// field is restored, so no bad value may linger in its state.
TEST_F(LegacyParticleTest, NonFiniteRatesAndEnergiesEmitWithinTheLimitAndCarryNothing)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    const float kInf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* field;
        // A pointer to member lets one loop write any of the fields through the base class type.
        float ParticleEmitter::*member;
        float value;
    };
    const Case cases[] = {
        {"m_MaxEmission", &ParticleEmitter::m_MaxEmission, kNaN}, {"m_MaxEmission", &ParticleEmitter::m_MaxEmission, kInf},
        {"m_MaxEmission", &ParticleEmitter::m_MaxEmission, -kInf}, {"m_MinEmission", &ParticleEmitter::m_MinEmission, kNaN},
        {"m_MinEmission", &ParticleEmitter::m_MinEmission, kInf}, {"m_MinEmission", &ParticleEmitter::m_MinEmission, -kInf},
        {"m_MaxEnergy", &ParticleEmitter::m_MaxEnergy, kNaN},     {"m_MaxEnergy", &ParticleEmitter::m_MaxEnergy, kInf},
        {"m_MaxEnergy", &ParticleEmitter::m_MaxEnergy, -kInf},
    };
    for (bool oneShot : {false, true})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value) + (oneShot ? " one-shot" : ""));
            EllipsoidParticleEmitter& emitter = NewEmitter(10.0f);
            emitter.m_OneShot = oneShot;
            // Member access binds tighter than the pointer-to-member operator, so this reads as
            // emitter.*(c.member).
            emitter.*c.member = c.value;
            emitter.UpdateParticleSystem(0.016f);
            EXPECT_LE(emitter.GetParticles().size(), size_t(kMaxLegacyParticleCount));
            // NaN is unequal to itself, so comparing the value with itself fails for NaN and for
            // nothing else.
            EXPECT_EQ(emitter.GetEmissionRemainder(), emitter.GetEmissionRemainder()) << "not NaN";
            EXPECT_LT(std::fabs(emitter.GetEmissionRemainder()), 1.0f);
            // The two bounds together also reject NaN, for which both comparisons are false.
            EXPECT_GE(emitter.GetPrivateInfo().maxEnergy, 0.0f);
            EXPECT_LE(emitter.GetPrivateInfo().maxEnergy, 1e20f);
            // Set right again, the emitter goes on: one particle due in a tenth of a second.
            emitter.*c.member = c.member == &ParticleEmitter::m_MaxEnergy ? 5.0f : 10.0f;
            // A one-shot emitter waits until it is empty, and the count below takes no particles
            // from the bad update into account, so the array has to be cleared first.
            emitter.GetParticles().clear();
            emitter.TimedEmit(0.1f);
            // The burst is the full rate of 10; continuous emission is due 10 × 0.1 = 1. A
            // remainder of 0.16 from the earlier step would make that 1.16, still one particle.
            EXPECT_EQ(emitter.GetParticles().size(), oneShot ? 10u : 1u);
            DestroyObjectHighLevel(&emitter.GetGameObject());
        }
}

// Gives size, energy, position and velocity separate ranges and checks that each new particle lies
// within them. The emitter stands at x = 10, so the positions also show that its transform is
// applied.
TEST_F(LegacyParticleTest, NewParticlesAreFilledAndLive)
{
    EllipsoidParticleEmitter& emitter = NewEmitter(100.0f);
    emitter.m_Ellipsoid = Vector3f(1, 2, 3);
    emitter.m_MinSize = 0.5f;
    emitter.m_MaxSize = 1.5f;
    emitter.m_MinEnergy = 0.0f;
    emitter.m_MaxEnergy = 2.0f;
    emitter.m_WorldVelocity = Vector3f(0, 1, 0);
    emitter.m_RndVelocity = Vector3f(0.5f, 0, 0);
    emitter.GetGameObject().GetComponentTransform().SetPosition(Vector3f(10, 0, 0));
    emitter.TimedEmit(1.0f);
    ASSERT_EQ(emitter.GetParticles().size(), 100u);
    for (const Particle& p : emitter.GetParticles())
    {
        const Vector3f d = p.position - Vector3f(10, 0, 0);
        // The ellipsoid's equation with semi-axes 1, 2 and 3: the sum of the squared ratios is at
        // most 1 inside it, with a little slack for rounding.
        EXPECT_LE(d.x * d.x + d.y * d.y / 4 + d.z * d.z / 9, 1.0001f);
        EXPECT_GE(p.size, 0.5f);
        EXPECT_LE(p.size, 1.5f);
        // The minimum energy is zero, yet a new particle must have some life left, so zero itself
        // is not allowed.
        EXPECT_GT(p.energy, 0.0f);
        EXPECT_EQ(p.energy, p.startEnergy);
        // Exact, because the random velocity has no y part and the world velocity alone supplies
        // it.
        EXPECT_EQ(p.velocity.y, 1.0f);
        EXPECT_LE(std::fabs(p.velocity.x), 0.5f);
    }
}

TEST_F(LegacyParticleTest, MeshEmitterStartsAtTheVerticesOfTheMeshItsFilterHandsIn)
{
    Mesh* mesh = static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kObjectCreateLocked));
    const Vector3f vertices[] = {Vector3f(1, 0, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 3)};
    mesh->SetVertices(vertices, 3);
    GameObject& gameObject = NewGameObject("MeshEmitter");
    gameObject.GetComponentTransform().SetPosition(Vector3f(0, 10, 0));
    MeshFilter& filter = AddComponentOfClass<MeshFilter>(gameObject, ClassID_MeshFilter);
    filter.SetSharedMesh(PPtr<Mesh>(mesh));
    // Added after the filter: the filter pushes its mesh to the new component.
    auto& emitter = AddComponentOfClass<MeshParticleEmitter>(gameObject, ClassID_MeshParticleEmitter);
    EXPECT_EQ(emitter.GetMesh().GetInstanceID(), mesh->GetInstanceID());
    Mesh* other = static_cast<Mesh*>(Object::Produce(ClassID_Mesh, 0, kMemBaseObject, kObjectCreateLocked));
    other->SetVertices(vertices, 1);
    // A mesh set later must reach the emitter too, not only the one present when the component was
    // added.
    filter.SetSharedMesh(PPtr<Mesh>(other));
    EXPECT_EQ(emitter.GetMesh().GetInstanceID(), other->GetInstanceID());
    // Back to the mesh with three vertices; the other has just one, and the loop below expects all
    // three to be used.
    filter.SetSharedMesh(PPtr<Mesh>(mesh));

    emitter.m_MinEmission = emitter.m_MaxEmission = 30.0f;
    emitter.m_EmitterVelocityScale = 0.0f;
    emitter.TimedEmit(1.0f);
    ASSERT_EQ(emitter.GetParticles().size(), 30u);
    bool seen[3] = {false, false, false};
    for (const Particle& p : emitter.GetParticles())
    {
        int which = -1;
        for (int v = 0; v < 3; ++v)
            if (p.position == vertices[v] + Vector3f(0, 10, 0))
                which = v;
        // Fatal on purpose: a particle matching no vertex leaves -1, which must not be used as an
        // index on the next line.
        ASSERT_GE(which, 0) << "at a vertex";
        seen[which] = true;
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
}

// The particle has lived 1.5 of its 4 seconds. Spread over the four spans between five keys that
// is position 1.5, halfway from key 1 to key 2, so only these two keys matter.
TEST_F(LegacyParticleTest, ColourRunsThroughTheKeysOverTheLife)
{
    EllipsoidParticleEmitter& emitter = NewEmitter(0.0f);
    ParticleAnimator& animator = AddAnimator(emitter);
    animator.m_AnimateColor = true;
    animator.m_ColorAnimation[1] = ColorRGBA32(200, 100, 0, 255);
    animator.m_ColorAnimation[2] = ColorRGBA32(100, 200, 51, 55);
    ParticleArray particles;
    Particle p = MakeParticle(Vector3f::zero, Vector3f::zero, 4.0f);
    p.energy = 2.5f;
    particles.push_back(p);
    PrivateParticleInfo info = WorldInfo();
    // A zero step keeps the energy at 2.5, so the colour belongs to exactly that age.
    animator.UpdateParticles(particles, info, 0.0f);
    // Key 2 moved by 128/256 of the way to key 1, rounded down (-25.5 to -26).
    const ColorRGBA32 c = particles[0].color;
    EXPECT_EQ(int(c.r), 150);
    EXPECT_EQ(int(c.g), 150);
    EXPECT_EQ(int(c.b), 25);
    EXPECT_EQ(int(c.a), 155);
}

// The velocity is multiplied by damping to the power of the step: 0.5 over half a second leaves 2
// × √0.5, about 1.414. The force is added after the damping; in the last case y ends at 3, where
// damping it as well would give 1.5.
TEST_F(LegacyParticleTest, DampingScalesVelocityPerSecond)
{
    EllipsoidParticleEmitter& emitter = NewEmitter(0.0f);
    ParticleAnimator& animator = AddAnimator(emitter);
    struct Case
    {
        float damping, dt;
        Vector3f force, velocity;
    };
    const Case cases[] = {{0.5f, 1.0f, Vector3f::zero, Vector3f(1, 0, 0)},
                          {0.5f, 0.5f, Vector3f::zero, Vector3f(2 * std::sqrt(0.5f), 0, 0)},
                          {1.0f, 1.0f, Vector3f::zero, Vector3f(2, 0, 0)},
                          {0.5f, 1.0f, Vector3f(0, 3, 0), Vector3f(1, 3, 0)}};
    for (const Case& c : cases)
    {
        animator.m_Damping = c.damping;
        animator.m_Force = c.force;
        ParticleArray particles;
        particles.push_back(MakeParticle(Vector3f::zero, Vector3f(2, 0, 0)));
        PrivateParticleInfo info = WorldInfo();
        animator.UpdateParticles(particles, info, c.dt);
        ExpectNear(particles[0].velocity, c.velocity, 1e-5f, "velocity");
        // The order shows in the position: with 0.5 damping over half a second the particle moves
        // about 0.707, where the old velocity would have taken it 1.0.
        ExpectNear(particles[0].position, c.velocity * c.dt, 1e-5f, "moved with the new velocity");
    }
}

TEST_F(LegacyParticleTest, AutodestructAfterTheBurstAtTheNextDelayedCalls)
{
    EllipsoidParticleEmitter& emitter = NewEmitter(5.0f, 0.05f);
    emitter.m_OneShot = true;
    ParticleAnimator& animator = AddAnimator(emitter);
    animator.m_AutodestructState = ParticleAnimator::kAutodestructArmed;
    // The emitter reference dangles once the object is destroyed, so its end is observed by
    // looking up the id.
    const int gameObjectID = emitter.GetGameObject().GetInstanceID();
    RunFrame(0.02);
    ASSERT_EQ(emitter.GetParticles().size(), 5u);
    int frames = 0;
    while (!emitter.GetParticles().empty() && frames++ < 10)
        RunFrame(0.02);
    ASSERT_TRUE(emitter.GetParticles().empty());
    // The frame that found it empty queued the destruction and emitted nothing.
    RunFrame(0.02);
    // Destruction is deferred: the object outlives the frame that queued it and is gone only after
    // the next one.
    ASSERT_NE(Object::IDToPointerNoThreadCheck(gameObjectID), nullptr);
    EXPECT_TRUE(emitter.GetParticles().empty());
    RunFrame(0.02);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(gameObjectID), nullptr);
}

// In the short frame only 1000 × 0.00005 = 0.05 of a particle would be due, so the count might
// hold even if the emitter ran. The unchanged energy is the sharper check, as any ageing would
// lower it.
TEST_F(LegacyParticleTest, FrameBelowTheMinimumUpdatesNothing)
{
    EllipsoidParticleEmitter& emitter = NewEmitter(1000.0f, 1.0f);
    AddAnimator(emitter);
    RunFrame(0.02);
    ASSERT_FALSE(emitter.GetParticles().empty());
    const size_t count = emitter.GetParticles().size();
    const float energy = emitter.GetParticles()[0].energy;
    RunFrame(0.00005);
    EXPECT_EQ(emitter.GetParticles().size(), count);
    EXPECT_EQ(emitter.GetParticles()[0].energy, energy);
}

// The collider takes a particle's position as the end of the step and traces back along its
// velocity. At -0.01 moving at -3 for 0.02 seconds it began at 0.05, so the segment crosses the
// floor at y = 0.
TEST_F(LegacyParticleTest, ColliderReflectsScalesAndKills)
{
    TestRaycaster scene;
    GameObject* floor = nullptr;
    AddFloor(scene, floor);
    struct Case
    {
        const char* name;
        float bounce, minKill, energyLoss;
        Vector3f position, velocity;
        bool survives;
        Vector3f expectedVelocity;
    };
    // The speed is tested after the bounce: 3 × 0.5 = 1.5 falls below a kill velocity of 2 but not
    // 1. An energy loss of 10 exceeds the 5 each particle has. The miss goes from 1.02 to 1 and
    // never reaches the floor.
    const Case cases[] = {
        {"mirror", 1, 0, 0, Vector3f(0, -0.01f, 0), Vector3f(1, -2, 0), true, Vector3f(1, 2, 0)},
        {"half and killed", 0.5f, 2, 0, Vector3f(0, -0.01f, 0), Vector3f(0, -3, 0), false, {}},
        {"half survives", 0.5f, 1, 0, Vector3f(0, -0.01f, 0), Vector3f(0, -3, 0), true, Vector3f(0, 1.5f, 0)},
        {"out of energy", 1, 0, 10, Vector3f(0, -0.01f, 0), Vector3f(0, -3, 0), false, {}},
        // Moves 0.000005 in the step: no ray, through the floor.
        {"too short", 1, 0, 0, Vector3f(0, -0.000001f, 0), Vector3f(0, -0.00025f, 0), true, Vector3f(0, -0.00025f, 0)},
        {"miss", 1, 0, 0, Vector3f(0, 1, 0), Vector3f(0, -1, 0), true, Vector3f(0, -1, 0)},
    };
    for (const Case& c : cases)
    {
        EllipsoidParticleEmitter& emitter = NewEmitter(0.0f);
        WorldParticleCollider& collider = AddCollider(emitter);
        collider.m_BounceFactor = c.bounce;
        collider.m_MinKillVelocity = c.minKill;
        collider.m_CollisionEnergyLoss = c.energyLoss;
        ParticleArray& particles = emitter.GetParticles();
        particles.push_back(MakeParticle(c.position, c.velocity, 5.0f, 0.2f));
        PrivateParticleInfo info = WorldInfo();
        collider.UpdateParticleCollider(particles, info, 0.02f);
        // Fatal, because the velocity check below reads the first element.
        ASSERT_EQ(particles.size(), c.survives ? 1u : 0u) << c.name;
        if (c.survives)
            ExpectNear(particles[0].velocity, c.expectedVelocity, 1e-5f, c.name);
    }

    // The mirror case's position: 0.51 × size above where the step met the floor.
    EllipsoidParticleEmitter& emitter = NewEmitter(0.0f);
    WorldParticleCollider& collider = AddCollider(emitter);
    collider.m_BounceFactor = 1.0f;
    ParticleArray& particles = emitter.GetParticles();
    particles.push_back(MakeParticle(Vector3f(0, -0.01f, 0), Vector3f(1, -2, 0), 5.0f, 0.2f));
    PrivateParticleInfo info = WorldInfo();
    collider.UpdateParticleCollider(particles, info, 0.02f);
    // The step ran from (-0.02, 0.03) to (0, -0.01) and met the floor after three quarters of the
    // way, at x = -0.005. The particle is put 0.102 above that point.
    ExpectNear(particles[0].position, Vector3f(-0.005f, 0.51f * 0.2f, 0), 1e-5f, "above the hit");
    // The box has to start out empty: one that already held the origin would keep its largest x at
    // 0 and not at -0.005.
    EXPECT_EQ(info.aabb.GetMax(), particles[0].position) << "the bounds grew to it";
}

TEST_F(LegacyParticleTest, LocalSpaceEmitterCollidesInWorldSpaceAndKeepsLocalParticles)
{
    TestRaycaster scene;
    GameObject* floor = nullptr;
    AddFloor(scene, floor);
    EllipsoidParticleEmitter& emitter = NewEmitter(0.0f);
    emitter.m_UseWorldSpace = false;
    Transform& transform = emitter.GetGameObject().GetComponentTransform();
    transform.SetPosition(Vector3f(0, 1, 0));
    // Local +x is world -y.
    transform.SetRotation(EulerToQuaternion(Vector3f(0, 0, -90.0f * 3.14159265f / 180.0f)));
    WorldParticleCollider& collider = AddCollider(emitter);
    collider.m_BounceFactor = 1.0f;
    ParticleArray& particles = emitter.GetParticles();
    // World (0, -0.01, 0) moving (0, -2, 0): local (1.01, 0, 0) moving (2, 0, 0).
    particles.push_back(MakeParticle(Vector3f(1.01f, 0, 0), Vector3f(2, 0, 0), 5.0f, 0.2f));
    // False here as on the emitter, so the collider converts the particles to world space and
    // back.
    PrivateParticleInfo info = WorldInfo(false);
    collider.UpdateParticleCollider(particles, info, 0.02f);
    ExpectNear(particles[0].velocity, Vector3f(-2, 0, 0), 1e-4f, "reflected, in local space");
    // The world height of 0.102 is local x = 1 - 0.102 = 0.898, since local x runs downwards from
    // the emitter at y = 1.
    ExpectNear(particles[0].position, Vector3f(1.0f - 0.51f * 0.2f, 0, 0), 1e-4f, "above the floor, in local space");
}

TEST_F(LegacyParticleTest, CollisionMessagesGoParticleSideFirst)
{
    TestRaycaster scene;
    GameObject* floor = nullptr;
    AddFloor(scene, floor);
    EllipsoidParticleEmitter& emitter = NewEmitter(0.0f);
    // With emission off, the only particles are the two placed below, so the number of messages is
    // known.
    emitter.m_Emit = false;
    WorldParticleCollider& collider = AddCollider(emitter);
    collider.m_SendCollisionMessage = true;
    Listen(emitter.GetGameObject());
    emitter.GetParticles().push_back(MakeParticle(Vector3f(0, -0.01f, 0), Vector3f(0, -1, 0)));
    emitter.GetParticles().push_back(MakeParticle(Vector3f(1, -0.01f, 0), Vector3f(0, -1, 0)));
    RunFrame(0.02);
    // Fatal, since the loop indexes four entries: one pair for each particle, the emitter's game
    // object hearing first and the floor second.
    ASSERT_EQ(Log().size(), 4u) << "a pair per colliding particle";
    for (size_t i = 0; i < 4; i += 2)
    {
        EXPECT_EQ(Log()[i].receiver, &emitter.GetGameObject());
        EXPECT_EQ(Log()[i].argument, floor);
        EXPECT_EQ(Log()[i + 1].receiver, floor);
        EXPECT_EQ(Log()[i + 1].argument, &emitter.GetGameObject());
    }
}

// Three particles hit the floor in one frame, and a handler destroys something during the first
// pair. Losing only the emitter leaves all 3 × 2 = 6 messages; losing the game object stops after
// the 2 already sent.
TEST_F(LegacyParticleTest, HandlerDestroyingTheEmitterMidLoopFreesNothingInUse)
{
    struct Case
    {
        const char* name;
        bool destroyGameObject;
        size_t messages;
    };
    // The emitter alone, from its own side's handler: its collider goes on sending the pairs of the
    // hits it copied. The game object, from the floor's handler: the collider goes with it and
    // nothing more is sent.
    for (const Case& c : {Case{"emitter", false, 6u}, Case{"game object", true, 2u}})
    {
        // The log is shared by both passes, and the handler below counts its entries to pick its
        // moment, so each pass must start from zero.
        Log().clear();
        TestRaycaster scene;
        GameObject* floor = nullptr;
        AddFloor(scene, floor);
        EllipsoidParticleEmitter& emitter = NewEmitter(0.0f);
        emitter.m_Emit = false;
        AddCollider(emitter).m_SendCollisionMessage = true;
        AddComponentOfClass<ParticleRenderer>(emitter.GetGameObject(), ClassID_ParticleRenderer);
        Listen(emitter.GetGameObject());
        for (int i = 0; i < 3; ++i)
            emitter.GetParticles().push_back(MakeParticle(Vector3f(float(i), -0.01f, 0), Vector3f(0, -1, 0)));
        // A second emitter after it in the list still updates.
        EllipsoidParticleEmitter& other = NewEmitter(100.0f, 5.0f, "Other");
        GameObject* victim = &emitter.GetGameObject();
        ParticleEmitter* component = &emitter;
        const bool destroyGameObject = c.destroyGameObject;
        // The handler relies on a message being logged before it is called: size 1 is the emitter
        // side of the first pair, size 2 the floor side. Matching one exact size also keeps it
        // from destroying the same object twice.
        OnHeard() = [=](GameObject& receiver) {
            if (!destroyGameObject && &receiver == victim && Log().size() == 1)
                DestroyObjectHighLevel(component);
            if (destroyGameObject && &receiver == floor && Log().size() == 2)
                DestroyObjectHighLevel(victim);
        };
        RunFrame(0.02);
        // Cleared before the clean-up, because the captured pointers may refer to destroyed
        // objects by now.
        OnHeard() = nullptr;
        EXPECT_EQ(Log().size(), c.messages) << c.name;
        // At 100 per second the frame is worth two particles, so an empty array would mean that
        // the walk over the emitters stopped early.
        EXPECT_FALSE(other.GetParticles().empty()) << c.name;
        DestroyObjectHighLevel(&other.GetGameObject());
        // Only the first case leaves the game object behind. In the other the handler has
        // destroyed it and the pointer must not be used.
        if (!destroyGameObject)
            DestroyObjectHighLevel(victim);
    }
}
