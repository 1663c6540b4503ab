// Particle world collision on the physics module's raycaster: a particle falling onto a static box
// bounces off its top and records the box as what it hit.

#include "Tests/Runtime/Dynamics/PhysicsQueriesFixture.h"

#include "Runtime/Graphics/ParticleSystem/Modules/CollisionModule.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/ParticleSystem/ParticleSystemState.h"

class ParticleWorldCollisionTest : public PhysicsQueriesTest
{
protected:
    void SetUp() override
    {
        RegisterClass_ParticleSystem();
        PhysicsQueriesTest::SetUp();
    }
    std::vector<int> ExtraClassIDs() const override { return {ClassID_ParticleSystem}; }
};

TEST_F(ParticleWorldCollisionTest, ParticleBouncesOffAStaticBoxFloor)
{
    // A unit box centred 0.5 below the origin: its top is the floor y = 0.
    BoxCollider& box = NewStaticBox("Floor", Vector3f(0, -0.5f, 0));
    for (int quality : {0, 1})
    {
        ParticleSystem& system =
            AddComponentOfClass<ParticleSystem>(NewGameObject("Particles"), ClassID_ParticleSystem);
        system.GetReadOnlyState().useLocalSpace = false;
        CollisionModule& collision = system.GetCollisionModule();
        collision.SetEnabled(true);
        collision.m_Type = kCollisionTypeWorld;
        collision.m_Quality = quality;
        collision.m_SendCollisionMessages = true;
        ParticleSystemParticles& ps = system.GetParticles();
        ps.array_resize(1);
        // Its step of 0.02 started 0.09 above the top and ended 0.01 below it.
        ps.position[0] = Vector3f(0.1f, -0.01f, 0.1f);
        ps.velocity[0] = Vector3f(0, -5, 0);
        ps.animatedVelocity[0] = Vector3f::zero;
        ps.lifetime[0] = ps.startLifetime[0] = 5.0f;

        ParticleSystemState& state = system.GetState();
        collision.AllocateAndCache(system.GetReadOnlyState(), state);
        state.rayBudget = 1;
        collision.Update(system.GetReadOnlyState(), state, ps, 0, 0.02f);
        CollisionModule::FreeCache(state);

        EXPECT_NEAR(ps.velocity[0].y, 5.0f, 1e-4f) << quality;
        EXPECT_NEAR(ps.position[0].y, 0.01f, 1e-4f) << quality;
        const dynamic_array<ParticleCollisionEvent>& events = ps.collisionEvents.GetCurrentArray();
        ASSERT_EQ(events.size(), 1u) << quality;
        EXPECT_EQ(events[0].colliderInstanceID, box.GetInstanceID());
        EXPECT_EQ(events[0].rigidBodyOrColliderInstanceID, box.GetInstanceID());
        EXPECT_NEAR(events[0].normal.y, 1.0f, 1e-5f);
    }
}
