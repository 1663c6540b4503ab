// Radial forces and attractions over the 3D physics: bodies of mass 1 without gravity, their
// velocity changes read from the physics after the fixed steps of a few frames.

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Input/TimeManager.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Time.h"
#include "Scripts/VX/Attraction/Attraction.h"
#include "Scripts/VX/Time/vxTime.h"
#include "Tests/Scripts/VX/GizmoRecording.h"
#include "Tests/Scripts/VX/PhysicsFrameworkScene.h"

namespace
{
using Oxbind::New;
using Oxbind::Ref;
using QuarnEngine::Vector3;
using namespace Oxbind::Literals;

// Enough frames of 1/60 s for at least one fixed step of 0.02 s.
constexpr int kFramesForAStep = 3;

void ExpectVelocity(const char* name, Vector3f expected, Vector3f from = Vector3f(0, 0, 0))
{
    const Vector3f v = PhysicsFrameworkScene::BodyOf(name).GetVelocity() - from;
    EXPECT_NEAR(v.x, expected.x, 1e-4F) << name;
    EXPECT_NEAR(v.y, expected.y, 1e-4F) << name;
    EXPECT_NEAR(v.z, expected.z, 1e-4F) << name;
}

Ref<QuarnEngine::Transform> PlainTransform(Ref<System::String> name, Vector3 position)
{
    Ref<QuarnEngine::Transform> transform = New<QuarnEngine::GameObject>(name)->get_transform();
    transform->set_position(position);
    return transform;
}

// Around (100, 0, 0), away from the world origin, radius 10 and fall-off 10: one body in the band,
// one on the inner radius, one with two colliders, one found only through its large collider, one
// straight ahead on z.
const Vector3f kCenter(100, 0, 0);
const struct
{
    const char* name;
    Vector3f position;
} kBodies[] = {{"At15", kCenter + Vector3f(15, 0, 0)}, {"At10", kCenter + Vector3f(0, 10, 0)}, {"Twin", kCenter + Vector3f(-6, 0, 0)},
               {"Far", kCenter + Vector3f(0, -25, 0)}, {"Ahead", kCenter + Vector3f(0, 0, 5)}};

class RadialForceScene : public PhysicsFrameworkScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        const Vector3f unit(1, 1, 1);
        return {{"At15", "", true, {}, {}, Box(kBodies[0].position, unit, true)},
                {"At10", "", true, {}, {}, Box(kBodies[1].position, unit, true)},
                {"Twin", "", true, {}, {}, Box(kBodies[2].position, unit, true)},
                {"TwinPart", "Twin", true, {}, {}, Box(kBodies[2].position, unit, false)},
                {"Far", "", true, {}, {}, Box(kBodies[3].position, Vector3f(20, 20, 20), true)},
                {"Ahead", "", true, {}, {}, Box(kBodies[4].position, unit, true)},
                // Placed in the scene, as authors place it.
                {"Force", "", true, {"[VX.dll]RadialForce"}, {}, [](Quarn::GameObject& gameObject) {
                     gameObject.GetComponentTransform().SetPosition(kCenter);
                 }}};
    }
    // The builder writes the placed component's own defaults into the scene.
    std::function<void()> ScriptFields() const override
    {
        return [] {};
    }

    Ref<RadialForce> MakeForce()
    {
        RunFrames(1);
        Ref<RadialForce> radial = QuarnEngine::GameObject::Find("Force"_s)->GetComponent<RadialForce>();
        radial->radius = 10.0F;
        radial->falloff = 10.0F;
        radial->force = 10.0F;
        return radial;
    }

    // What one push gives (none: 0), pushing without turning; then every body back in its place and
    // still: a moved body would lie elsewhere in the fall-off band.
    static void ExpectPushesAndSettle(float count)
    {
        ExpectVelocity("At15", Vector3f(5, 0, 0) * count);
        ExpectVelocity("At10", Vector3f(0, 10, 0) * count);
        ExpectVelocity("Twin", Vector3f(-10, 0, 0) * count);
        ExpectVelocity("Far", Vector3f(0, 0, 0));
        ExpectVelocity("Ahead", Vector3f(0, 0, 0));
        for (const auto& body : kBodies)
        {
            const Vector3f spin = BodyOf(body.name).GetAngularVelocity();
            EXPECT_EQ(spin.x * spin.x + spin.y * spin.y + spin.z * spin.z, 0.0F) << body.name;
            BodyOf(body.name).SetPosition(body.position);
            BodyOf(body.name).SetVelocity(Vector3f(0, 0, 0));
        }
    }
};

TEST_F(RadialForceScene, ATriggerChangePushesOnceByDistanceAndAxes)
{
    Ref<RadialForce> radial = MakeForce();
    EXPECT_EQ(radial->mode, QuarnEngine::ForceMode::Impulse);
    EXPECT_EQ(QuarnEngine::LayerMask::op_Implicit(radial->layerMask), -1);
    EXPECT_EQ(radial->get_TotalRadius(), 20.0F);
    RunFrames(kFramesForAStep);
    ExpectPushesAndSettle(0);

    radial->trigger = true;
    RunFrames(kFramesForAStep);
    ExpectPushesAndSettle(1);
    RunFrames(kFramesForAStep); // unchanged: nothing more
    ExpectPushesAndSettle(0);
    radial->trigger = false;
    RunFrames(kFramesForAStep);
    ExpectPushesAndSettle(1);

    // Through the plain add-force operation the push is the same.
    radial->applyForceOnGravityCenter = false;
    radial->trigger = true;
    RunFrames(kFramesForAStep);
    ExpectPushesAndSettle(1);
}

TEST_F(RadialForceScene, NothingIsPushedWhileThePausableTimeIsPausedAndAChangeActsAfter)
{
    Ref<RadialForce> radial = MakeForce();
    vx::vxTime::Pause(true, false);
    radial->trigger = true;
    RunFrames(kFramesForAStep);
    // The pause stops the engine's time; with steps running anyway, the component still stands.
    QuarnEngine::Time::set_timeScale(1.0F);
    RunFrames(kFramesForAStep);
    ExpectPushesAndSettle(0);

    vx::vxTime::Pause(false, false);
    RunFrames(kFramesForAStep);
    ExpectPushesAndSettle(1);
}

TEST_F(RadialForceScene, PlayPushesEveryStep)
{
    Ref<RadialForce> radial = MakeForce();
    radial->play = true;
    // Twin stays inside the inner radius: each step adds a whole push of 10.
    RunFrames(kFramesForAStep);
    const float first = -BodyOf("Twin").GetVelocity().x;
    RunFrames(kFramesForAStep);
    const float later = -BodyOf("Twin").GetVelocity().x;
    EXPECT_GE(first, 10.0F);
    EXPECT_GT(later, first);
    EXPECT_NEAR(std::fmod(later, 10.0F), 0.0F, 1e-3F);
    radial->play = false;
    RunFrames(kFramesForAStep);
    EXPECT_EQ(-BodyOf("Twin").GetVelocity().x, later);
}

void DrawWireSphere(Vector3* center, float radius)
{
    GizmoRecording::Calls().push_back("wire sphere " + GizmoRecording::Text(*center) + " " + std::to_string(int(radius)));
}

TEST_F(RadialForceScene, GizmosShowBothRadiiWhileEnabled)
{
    Ref<RadialForce> radial = MakeForce();
    GizmoRecording::Register();
    oxbind_add_internal_call("QuarnEngine.Gizmos::INTERNAL_CALL_DrawWireSphere(QuarnEngine.Vector3&,System.Single)",
                             reinterpret_cast<const void*>(&DrawWireSphere));
    radial->DisplayGizmos();
    radial->set_enabled(false);
    radial->DisplayGizmos();
    EXPECT_EQ(GizmoRecording::Calls(), (std::vector<std::string>{"color (0, 1, 0, 1)", "wire sphere (100, 0, 0) 10", "color (0, 0.75, 0, 1)",
                                                                  "wire sphere (100, 0, 0) 20"}));
}

class AttractionScene : public PhysicsFrameworkScene
{
protected:
    std::vector<SceneObject> SceneObjects() const override
    {
        return {{"Pulled", "", true, {}, {}, Box(Vector3f(0, 5, 0), Vector3f(1, 1, 1), true, true)}};
    }
};

TEST_F(AttractionScene, AnOffsetAttractionFollowsTheTargetWhileItsOffsetDecays)
{
    RunFrames(1);
    Ref<QuarnEngine::Transform> target = PlainTransform("Target"_s, Vector3(0.0F, 0.0F, 0.0F));
    Ref<QuarnEngine::Transform> attracted = PlainTransform("Attracted"_s, Vector3(0.0F, 3.0F, 0.0F));
    Attraction_Position_OffsetSmoothDamp::CreateAttraction(attracted, target, 0.5F, Vector3(0.0F, 0.0F, 0.0F), true);
    target->set_position(Vector3(1.0F, 0.0F, 0.0F));
    RunFrames(1);
    const Vector3 placed = attracted->get_position();
    EXPECT_NEAR(placed.x, 1.0F, 1e-5F);
    EXPECT_LT(placed.y, 3.0F);
    EXPECT_GT(placed.y, 2.9F);

    // Paused: no attraction moves.
    Ref<QuarnEngine::Transform> chaser = PlainTransform("Chaser"_s, Vector3(0.0F, 0.0F, 0.0F));
    Attraction_Position_SmoothDamp::CreateAttraction(chaser, target, 0.1F, Vector3(0.0F, 0.0F, 0.0F), true);
    vx::vxTime::Pause(true, false);
    target->set_position(Vector3(5.0F, 0.0F, 0.0F));
    RunFrames(2);
    EXPECT_NEAR(attracted->get_position().x, 1.0F, 1e-5F);
    EXPECT_EQ(chaser->get_position().x, 0.0F);
    vx::vxTime::Pause(false, false);
    RunFrames(1);
    EXPECT_NEAR(attracted->get_position().x, 5.0F, 1e-5F);
    EXPECT_GT(chaser->get_position().x, 0.0F);
    EXPECT_LT(chaser->get_position().x, 5.0F);
}

TEST_F(AttractionScene, ARigidBodyIsPulledByForceOverDistanceWithoutTurning)
{
    RunFrames(1);
    Ref<QuarnEngine::Rigidbody> body = QuarnEngine::GameObject::Find("Pulled"_s)->get_rigidbody();
    // Beside the world origin, so a force applied at a world point other than the body's would turn it.
    Ref<QuarnEngine::Transform> target = PlainTransform("Target"_s, Vector3(4.0F, 5.0F, 0.0F));
    Ref<Attraction_Rigidbody_RadialForce> attraction = Attraction_Rigidbody_RadialForce::CreateAttraction(body, target, 8.0F, true);
    EXPECT_FALSE(body->get_useGravity());
    // One pull of 8 / 4, applied by hand: the velocity it had fell under gravity before.
    attraction->set_enabled(false);
    const Vector3f start = BodyOf("Pulled").GetVelocity();
    attraction->UpdateAttraction();
    RunFrames(kFramesForAStep);
    const float step = GetTimeManager().GetFixedDeltaTime();
    ExpectVelocity("Pulled", Vector3f(2.0F * step, 0, 0), start);
    const Vector3f spin = BodyOf("Pulled").GetAngularVelocity();
    EXPECT_EQ(spin.x, 0.0F);
    EXPECT_EQ(spin.y, 0.0F);
    EXPECT_EQ(spin.z, 0.0F);

    // At the target itself: no pull at all.
    const Vector3f before = BodyOf("Pulled").GetVelocity();
    target->set_position(body->get_position());
    attraction->UpdateAttraction();
    RunFrames(kFramesForAStep);
    ExpectVelocity("Pulled", before);

    attraction->StopAttraction();
    EXPECT_TRUE(body->get_useGravity());
    EXPECT_FALSE(body->get_isKinematic());
}
} // namespace
