// The ball in its zone: rebounds from the sides, the top and the raised bar in the zone's own frame
// (at identity, and turned and scaled with a scaled ball), the exit only in frames without a rebound,
// and the speed factor that bar rebounds grow.

#include <cmath>
#include <string>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/NewDelegate.h"
#include "Scripts/QuarnEngine/Quaternion.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Scripts/QuarnEngine/Animator.h"
#include "Scripts/Tandrel/game/Ball.h"
#include "Scripts/Tandrel/game/BounceZone.h"
#include "Scripts/Tandrel/game/BounceZoneBar.h"
#include "Tests/Scripts/Tandrel/GameAnimators.h"
#include "Tests/Scripts/Tandrel/GameTestSupport.h"

using ::testing::ElementsAre;
using Oxbind::NewDelegate;
using Oxbind::Ref;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using TandrelTests::EventProbe;
using namespace Oxbind::Literals;

namespace
{
// Limits for the ball's centre in the zone's frame, with the ball's radius already taken off: ex
// for either side, ey for the top, bar for the height a raised bar returns it to, and exit for the
// height below which the whole ball is out.
struct Limits
{
    float ex, ey, bar, exit;
};

struct ZoneSetup
{
    const char* name;
    float degrees;
    Vector3 zoneScale;
    float ballScale;
};

class BallScripts : public GameScripts
{
protected:
    void Prepare(GameScene& scene, const ZoneSetup& setup)
    {
        // The zone is moved off the origin so that world and zone coordinates differ even in the
        // identity setup; a rebound worked out in the wrong frame would miss its expected point.
        BuildScene(scene, {});
        scene.zone->get_transform()->set_position(Vector3(1.0F, -0.5F, 0.0F));
        scene.zone->get_transform()->set_rotation(QuarnEngine::Quaternion::Euler(0.0F, 0.0F, setup.degrees));
        scene.zone->get_transform()->set_localScale(setup.zoneScale);
        scene.ball->get_transform()->set_localScale(Vector3(setup.ballScale, setup.ballScale, setup.ballScale));
        scene.probe = Oxbind::New<QuarnEngine::GameObject>("Probe"_s)->AddComponent<EventProbe>();
        scene.probe->label = "ball"_s;
        Tandrel::Subscribe(scene.ballManager->onBallBounce, NewDelegate<Tandrel::BallBounceEvent>(scene.probe, &EventProbe::OnBallBounce));
        Tandrel::Subscribe(scene.ballManager->onBallExit, NewDelegate<Tandrel::GameEvent>(scene.probe, &EventProbe::OnBallExit));
    }

    // The zone-frame limits for a zone of (5, 8) with a bar of 0.5, from the radius the ball's and the
    // zone's scales make of 0.31.
    static Limits LimitsFor(const ZoneSetup& setup)
    {
        // The radius is taken as a world-space vertical of length 0.31 times the ball's scale,
        // turned into the zone's frame and divided by the zone's scale on each axis; r is the
        // length of the result. At identity r = 0.31, so the limits are 2.19, 3.69, -3.19 and
        // -4.31. For the turned zone the vertical is 0.465 long and becomes (0.116, 0.268), so r
        // is about 0.293.
        const double world = 0.31 * setup.ballScale;
        const double turn = setup.degrees * 3.14159265358979323846 / 180.0;
        const float r = static_cast<float>(std::hypot(world * std::sin(turn) / setup.zoneScale.x, world * std::cos(turn) / setup.zoneScale.y));
        return {2.5F - r, 4.0F - r, r - 3.5F, -4.0F - r};
    }

    // Puts the launched ball (speed 0: it stays where it is put) at a point of the zone's frame.
    static void Place(GameScene& scene, Vector2 p, Vector2 direction)
    {
        // The level start clears the bounce counts, which lets each row expect a count of 1 from
        // the same scene. The position is set last, so nothing done by the start or the launch can
        // move the ball away from it.
        scene.game->StartLevel();
        scene.ball->Launch(0.0F, direction);
        scene.ball->get_transform()->set_position(scene.zone->get_transform()->TransformPoint(Vector3(p.x, p.y, 0.0F)));
    }

    static Vector2 InZone(GameScene& scene)
    {
        const Vector3 p = scene.zone->get_transform()->InverseTransformPoint(scene.ball->get_transform()->get_position());
        return Vector2(p.x, p.y);
    }

    // Launched at 6 units per second from the zone's centre (world (1, -0.5)) along (0.6, 0.8), one
    // frame moves the ball `distance` along that direction.
    void ExpectFlight(GameScene& scene, float distance)
    {
        // The centre is far enough from every limit that a single frame cannot cause a rebound:
        // even at the largest factor tested the ball moves about 0.34. At factor 1 the distance is
        // 6 / 60 = 0.1, a step of (0.06, 0.08).
        scene.ball->get_transform()->set_position(Vector3(1.0F, -0.5F, 0.5F));
        scene.ball->Launch(6.0F, Vector2(0.6F, 0.8F));
        Frame();
        const Vector3 p = scene.ball->get_transform()->get_position();
        EXPECT_NEAR(p.x - 1.0F, 0.6F * distance, 1e-5F);
        EXPECT_NEAR(p.y + 0.5F, 0.8F * distance, 1e-5F);
    }

};

// The second zone is scaled differently on each axis, so a radius or reflection that ignores the
// turn or the scale gives a different result there.
const ZoneSetup kZones[] = {{"identity", 0.0F, Vector3(1.0F, 1.0F, 1.0F), 1.0F},
                            {"turned and scaled", 30.0F, Vector3(2.0F, 1.5F, 1.0F), 1.5F}};

// What a new zone, ball, launcher and bar hold before anything wakes them.
TEST_F(BallScripts, NewPlayComponentsHoldTheirDefaults)
{
    Start();
    Ref<Tandrel::BounceZone> zone = Inactive("Zone")->AddComponent<Tandrel::BounceZone>();
    EXPECT_EQ(5.0F, zone->zoneSize.x);
    EXPECT_EQ(8.0F, zone->zoneSize.y);
    EXPECT_EQ(0.0F, zone->barHeight);
    EXPECT_FALSE(zone->barActive);

    Ref<Tandrel::Ball> ball = Inactive("Ball")->AddComponent<Tandrel::Ball>();
    EXPECT_EQ(0.31F, ball->radius);
    const std::pair<const char*, float> ballFloats[] = {
        {"bounceDeviationAngleMax", 1.0F}, {"movementSpeed", 0.0F}, {"currentSpeedIncrease", 1.0F}, {"logBase", 2.775F}};
    for (const auto& [name, value] : ballFloats)
        EXPECT_EQ(value, ScriptField<float>(ball, name)) << name;
    EXPECT_EQ(0, ScriptField<int32_t>(ball, "bounceBackCount"));
    EXPECT_EQ(0, ScriptField<int32_t>(ball, "bounceCount"));
    EXPECT_FALSE(ScriptField<bool>(ball, "ballActive"));
    EXPECT_FALSE(ScriptField<bool>(ball, "bounceActive"));

    Ref<Tandrel::BallLauncher> launcher = Inactive("Launcher")->AddComponent<Tandrel::BallLauncher>();
    EXPECT_EQ(10.0F, launcher->launchSpeed);
    EXPECT_EQ(45.0F, launcher->halfAngle);
    EXPECT_FALSE(ScriptField<bool>(launcher, "waitingForLaunchNextFrame"));
    EXPECT_FALSE(ScriptField<bool>(launcher, "waitingForLaunch"));

    Ref<Tandrel::BounceZoneBarController> bar = Inactive("Bar")->AddComponent<Tandrel::BounceZoneBarController>();
    EXPECT_FALSE(bar->infiniteActivationForTestPurpose);
    EXPECT_EQ(0.1F, bar->barActiveDuration);
    EXPECT_EQ(0.2F, bar->barReactivationDuration);
    for (const char* flag : {"canActiveBar", "canActiveBarNextFrame", "waitForDeactiveBar", "deactivateBar"})
        EXPECT_FALSE(ScriptField<bool>(bar, flag)) << flag;
}

TEST_F(BallScripts, ReboundsInTheZoneFrameAndTheExitOnlyInFramesWithoutOne)
{
    Start();
    for (const ZoneSetup& setup : kZones)
    {
        SCOPED_TRACE(setup.name);
        GameScene scene;
        Prepare(scene, setup);
        const Limits l = LimitsFor(setup);
        struct Row
        {
            const char* name;
            bool barActive;
            Vector2 p, d;
            Vector2 n, flipped; // where it is put and its direction before the deviation
            const char* bounce; // the onBallBounce note; null: none
            int exitFrame;      // 0: never within two frames
        };
        // A ball past a limit goes back onto it and the matching part of its direction changes
        // sign. At identity the left row starts at x = -2.24 and ends at -2.19. The corner flips
        // both parts yet counts as one bounce. The bar flips the vertical part whether the ball
        // falls or rises, so a rising ball under a raised bar is sent down.
        const Row rows[] = {
            {"left side", false, {-l.ex - 0.05F, 0.0F}, {-0.6F, 0.8F}, {-l.ex, 0.0F}, {0.6F, 0.8F}, "ball bounce 1 0 wall", 0},
            {"right side", false, {l.ex + 0.05F, 1.0F}, {0.6F, -0.8F}, {l.ex, 1.0F}, {-0.6F, -0.8F}, "ball bounce 1 0 wall", 0},
            {"top", false, {0.5F, l.ey + 0.05F}, {0.6F, 0.8F}, {0.5F, l.ey}, {0.6F, -0.8F}, "ball bounce 1 0 wall", 0},
            {"corner", false, {l.ex + 0.05F, l.ey + 0.05F}, {0.6F, 0.8F}, {l.ex, l.ey}, {-0.6F, -0.8F}, "ball bounce 1 0 wall", 0},
            {"bar, falling", true, {0.0F, l.bar - 0.05F}, {0.6F, -0.8F}, {0.0F, l.bar}, {0.6F, 0.8F}, "ball bounce 1 1 bar", 0},
            {"bar, rising", true, {0.0F, l.bar - 0.05F}, {0.6F, 0.8F}, {0.0F, l.bar}, {0.6F, -0.8F}, "ball bounce 1 1 bar", 0},
            {"bar, deep below its line", true, {0.0F, l.exit + 0.01F}, {0.0F, -1.0F}, {0.0F, l.bar}, {0.0F, 1.0F}, "ball bounce 1 1 bar", 0},
            {"side at exit height", false, {-l.ex - 0.05F, l.exit - 0.05F}, {-0.6F, -0.8F}, {-l.ex, l.exit - 0.05F}, {0.6F, -0.8F},
             "ball bounce 1 0 wall", 2},
            {"wholly below", false, {0.0F, l.exit - 0.05F}, {0.6F, -0.8F}, {0.0F, l.exit - 0.05F}, {0.6F, -0.8F}, nullptr, 1},
            // Below the bar line and the bottom edge but not wholly out: it goes on falling.
            {"partly below", false, {0.0F, l.exit + 0.05F}, {0.6F, -0.8F}, {0.0F, l.exit + 0.05F}, {0.6F, -0.8F}, nullptr, 0},
        };
        for (const Row& row : rows)
        {
            SCOPED_TRACE(row.name);
            scene.zone->barActive = row.barActive;
            Place(scene, row.p, row.d);
            // The deviation the next rebound will draw, at most one degree either way, in radians.
            // It has to be read before the frame that uses it up; rows without a rebound leave it
            // unused.
            const float phi = PeekRange(1.0F, -1.0F) * 3.14159265F / 180.0F;
            // Cleared after Place, so that notes from the level start cannot be taken for the
            // frame's own.
            GameNotes().clear();
            Frame();
            const Vector2 n = InZone(scene);
            EXPECT_NEAR(n.x, row.n.x, 1e-4F);
            EXPECT_NEAR(n.y, row.n.y, 1e-4F);
            const Vector2 d = ScriptField<Vector2>(scene.ball, "movementDirection");
            if (row.bounce != nullptr)
            {
                // The expected direction is the reflected one turned by phi, counterclockwise for
                // a positive angle.
                EXPECT_NEAR(d.x, row.flipped.x * std::cos(phi) - row.flipped.y * std::sin(phi), 1e-5F);
                EXPECT_NEAR(d.y, row.flipped.x * std::sin(phi) + row.flipped.y * std::cos(phi), 1e-5F);
                EXPECT_EQ(scene.ball->get_transform()->get_localPosition().z, 0.5F) << "local z restored";
                ASSERT_FALSE(GameNotes().empty());
                EXPECT_EQ(GameNotes().front(), row.bounce);
            }
            else
            {
                // Compared exactly: without a rebound no deviation is applied and the direction
                // must stay untouched.
                EXPECT_EQ(d.x, row.d.x);
                EXPECT_EQ(d.y, row.d.y);
            }
            // The null check comes first because a std::string must not be made from a null
            // pointer.
            const bool bar = row.bounce != nullptr && std::string(row.bounce).find("bar") != std::string::npos;
            EXPECT_EQ(ScriptField<int32_t>(scene.ball, "bounceCount"), row.bounce != nullptr ? 1 : 0);
            EXPECT_EQ(ScriptField<int32_t>(scene.ball, "bounceBackCount"), bar ? 1 : 0);
            // The ball has speed 0 and is still where the first frame left it. The notes are not
            // cleared in between, so the count below covers both frames: a ball wholly below the
            // zone exits in the first and must not exit again in the second, and the one that
            // rebounded at exit height exits in the second.
            Frame();
            std::vector<std::string> exits;
            for (const std::string& note : GameNotes())
                if (note == "ball exit")
                    exits.push_back(note);
            EXPECT_EQ(exits.size(), row.exitFrame != 0 ? 1u : 0u);
            if (row.exitFrame == 2)
            {
                EXPECT_EQ(GameNotes().size(), 2u) << "the rebound in the first frame, the exit in the second";
            }
        }
        DestroyScene(scene);
        Frame();
    }
}

TEST_F(BallScripts, AnExitedBallFliesOnWithoutAnotherExit)
{
    Start();
    GameScene scene;
    Prepare(scene, kZones[0]);
    const Limits l = LimitsFor(kZones[0]);
    Place(scene, Vector2(0.0F, l.exit - 0.05F), Vector2(0.6F, -0.8F));
    // Place launches at speed 0, so the ball is launched again in the same direction to make it
    // fly.
    scene.ball->Launch(6.0F, Vector2(0.6F, -0.8F));
    GameNotes().clear();
    Frames(2);
    const Vector3 before = scene.ball->get_transform()->get_position();
    Frames(2);
    const Vector3 after = scene.ball->get_transform()->get_position();
    EXPECT_THAT(GameNotes(), ElementsAre("ball exit"));
    // Two frames at 6 units per second cover 0.2 units: 0.12 to the right and 0.16 down.
    EXPECT_NEAR(after.x - before.x, 2 * 0.6F * 6.0F / 60.0F, 1e-5F);
    EXPECT_NEAR(after.y - before.y, 2 * -0.8F * 6.0F / 60.0F, 1e-5F);
}

// The first level starts before the animator's first step: the request is kept for it.
TEST_F(BallScripts, TheReboundAnimationRestsOnItsLastFrameAndRunsFromItsStartAtEachRebound)
{
    Start();
    GameScene scene;
    Prepare(scene, kZones[0]);
    const int animator = scene.ball->animator->GetInstanceID();
    scene.game->StartLevel();
    Frames(3);
    EXPECT_EQ(AnimatorSpeed(animator), 0.0F);
    EXPECT_GE(AnimatorNormalizedTime(animator), 1.0F);

    const Limits l = LimitsFor(kZones[0]);
    scene.ball->Launch(0.0F, Vector2(-0.6F, 0.8F));
    // World coordinates: the zone's centre is at x = 1, so 1 - 2.19 - 0.05 = -1.24 is just past
    // the left side.
    scene.ball->get_transform()->set_position(Vector3(1.0F - l.ex - 0.05F, 0.0F, 0.0F));
    Frame();
    EXPECT_EQ(AnimatorSpeed(animator), 1.0F);
    // The clip lasts 0.2 s: one step in.
    EXPECT_LT(AnimatorNormalizedTime(animator), 0.2F);
    // Together with the frame above these last longer than the clip: 13 / 60 s is already about
    // 0.217 s.
    Frames(13);
    EXPECT_GT(AnimatorNormalizedTime(animator), 1.0F) << "ran once through";
}

TEST_F(BallScripts, OnlyBarReboundsGrowTheSpeedFactorAndTheScore)
{
    Start();
    GameScene scene;
    Prepare(scene, kZones[0]);
    const Limits l = LimitsFor(kZones[0]);
    scene.game->StartLevel();
    scene.ball->Launch(0.0F, Vector2(0.0F, -1.0F));
    struct Step
    {
        int barRebounds;
        float factor;
    };
    // The factors match the logarithm of 2.775 + n to the base 2.775, the ball's logBase, for n
    // bar rebounds: n = 1 gives log 3.775 = 1.3015, n = 5 gives log 7.775 = 2.0094, and n = 0
    // gives the starting factor of 1. Growth slows as the rebounds add up.
    const Step steps[] = {{1, 1.3015F}, {5, 2.0094F}, {30, 3.4191F}};
    int done = 0;
    for (const Step& step : steps)
    {
        scene.zone->barActive = true;
        // The count carries over between steps, so the three steps add 1, 4 and 25 rebounds to the
        // same level.
        for (; done < step.barRebounds; ++done)
        {
            // The zone's centre is at y = -0.5, so this is 0.05 below the bar's limit: -3.19 - 0.5
            // - 0.05 = -3.74. The ball is put back each time because the rebound lifts it onto the
            // limit.
            scene.ball->get_transform()->set_position(Vector3(1.0F, l.bar - 0.5F - 0.05F, 0.0F));
            Frame();
        }
        // A side rebound in between changes neither.
        scene.zone->barActive = false;
        scene.ball->get_transform()->set_position(Vector3(1.0F - l.ex - 0.05F, 0.0F, 0.0F));
        Frame();
        const float factor = ScriptField<float>(scene.ball, "currentSpeedIncrease");
        EXPECT_NEAR(factor, step.factor, 5e-5F) << step.barRebounds;
        EXPECT_EQ(ScriptField<int32_t>(scene.ball, "bounceBackCount"), step.barRebounds);
        EXPECT_EQ(scene.score->get_Score(), step.barRebounds);
        // The ball flies that much faster: a frame at 6 units per second goes 6 x factor / 60.
        ExpectFlight(scene, 6.0F * step.factor / 60.0F);
        // Back to speed 0 after the flight, so that the ball stays where the next step puts it. A
        // launch leaves the factor and the counts as they are.
        scene.ball->Launch(0.0F, Vector2(0.0F, -1.0F));
    }
    // A new level, unlike a new launch, sets the factor back to 1 and the score to 0, and the
    // flight is again 0.1 per frame.
    scene.game->StartLevel();
    EXPECT_EQ(ScriptField<float>(scene.ball, "currentSpeedIncrease"), 1.0F);
    EXPECT_EQ(scene.score->get_Score(), 0);
    ExpectFlight(scene, 6.0F / 60.0F);
}
} // namespace
