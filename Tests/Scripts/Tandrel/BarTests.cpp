// The one button through a level: the presses of the level start and of the arming frame launch
// nothing, the next launches; then the bar's raise, its hold and lowering, the wait before the next
// raise, the game over and a level start that clears it all.

#include <cmath>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/NewDelegate.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Scripts/QuarnEngine/Animator.h"
#include "Scripts/QuarnEngine/Sprite.h"
#include "Scripts/QuarnEngine/Transform.h"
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
struct BarFrame
{
    bool raised;
    bool shown;
    float speed;
    float normalizedTime;
};

class BarScripts : public GameScripts
{
protected:
    void Prepare(GameScene& scene, bool startBeforeLauncher)
    {
        SceneParts parts;
        parts.launcher = parts.bar = parts.starter = true;
        parts.startBeforeLauncher = startBeforeLauncher;
        parts.barClipLength = 0.1F;
        BuildScene(scene, parts);
        scene.probe = Oxbind::New<QuarnEngine::GameObject>("Probe"_s)->AddComponent<EventProbe>();
        scene.probe->label = "probe"_s;
        Tandrel::Subscribe(scene.ballManager->onBallLaunch, NewDelegate<Tandrel::GameEvent>(scene.probe, &EventProbe::OnBallLaunch));
        Tandrel::Subscribe(scene.barManager->onActiveBar, NewDelegate<Tandrel::GameEvent>(scene.probe, &EventProbe::OnActiveBar));
        m_Bar = scene.bar->animator->GetInstanceID();
        Frame();
    }

    // Runs a frame and keeps what the bar shows after it.
    BarFrame Step(GameScene& scene, bool press = false)
    {
        Frame(press);
        return {scene.zone->barActive, scene.barSprite->get_enabled(), AnimatorSpeed(m_Bar), AnimatorNormalizedTime(m_Bar)};
    }

    static int Count(const char* note)
    {
        int count = 0;
        for (const std::string& n : GameNotes())
            count += n == note;
        return count;
    }

    int m_Bar = 0;
};

TEST_F(BarScripts, PressesOfTheLevelStartAndArmingFramesLaunchNothingTheNextLaunches)
{
    Start();
    for (const bool startBeforeLauncher : {false, true})
    {
        // Started after the launcher's update, the level arms it in the next frame; before it, in the
        // same frame. Either way the press of that frame is not a launch.
        SCOPED_TRACE(startBeforeLauncher ? "level start before the launcher" : "level start after the launcher");
        GameScene scene;
        Prepare(scene, startBeforeLauncher);
        // The companion's animation waits from its awake to the scene's first launch.
        Ref<QuarnEngine::GameObject> companionObject = Inactive("Companion");
        Ref<QuarnEngine::Animator> companionAnimator = companionObject->AddComponent<QuarnEngine::Animator>();
        GiveOneStateController(companionAnimator->GetInstanceID(), 1.0F);
        Ref<Tandrel::PlayAnimationOnBallLaunch> companion = companionObject->AddComponent<Tandrel::PlayAnimationOnBallLaunch>();
        companion->animator = companionAnimator;
        Activate(companion);
        GameNotes().clear();
        scene.starter->startNextUpdate = true;
        Frame(true);
        Frame();
        EXPECT_TRUE(GameNotes().empty());
        EXPECT_EQ(AnimatorSpeed(companionAnimator->GetInstanceID()), 0.0F);

        const float theta = PeekRange(45.0F, -45.0F) * 3.14159265F / 180.0F;
        Frame(true);
        EXPECT_THAT(GameNotes(), ElementsAre("probe launch"));
        const Vector2 d = ScriptField<Vector2>(scene.ball, "movementDirection");
        EXPECT_NEAR(d.x, -std::sin(theta), 1e-5F);
        EXPECT_NEAR(d.y, std::cos(theta), 1e-5F);
        EXPECT_GE(d.y, std::cos(45.0F * 3.14159265F / 180.0F) - 1e-6F) << "within 45 degrees of up";
        EXPECT_EQ(PlayerPrefs::GetInt("tryCount", 0), startBeforeLauncher ? 2 : 1);
        const Vector3 p0 = scene.ball->get_transform()->get_localPosition();
        Frame();
        const Vector3 p1 = scene.ball->get_transform()->get_localPosition();
        Frame();
        const Vector3 p2 = scene.ball->get_transform()->get_localPosition();
        EXPECT_NEAR(p2.x - p1.x, d.x * 10.0F / 60.0F, 1e-5F);
        EXPECT_NEAR(p2.y - p1.y, d.y * 10.0F / 60.0F, 1e-5F);
        EXPECT_NE(p1.y, p0.y);
        // The launching press raised no bar.
        EXPECT_FALSE(scene.zone->barActive);
        EXPECT_FALSE(scene.barSprite->get_enabled());
        EXPECT_EQ(Count("probe bar"), 0);
        scene.game->StartLevel();
        Frame();
        EXPECT_EQ(AnimatorSpeed(companionAnimator->GetInstanceID()), 1.0F) << "runs on after the launch";
        DestroyScene(scene);
        QuarnEngine::Object::Destroy(companionObject);
        Frame();
    }
}

TEST_F(BarScripts, ARaiseHoldsLowersAndWaitsAndTheGameOverAndALevelStartStopIt)
{
    Start();
    GameScene scene;
    Prepare(scene, false);
    scene.starter->startNextUpdate = true;
    Frames(2);
    Frame(true); // the launch
    Frame();

    // A raise, then presses every other frame for 0.17 s: ignored, not queued.
    std::vector<BarFrame> frames;
    for (int i = 0; i < 20; ++i)
        frames.push_back(Step(scene, i % 2 == 0 && i <= 10));
    EXPECT_EQ(Count("probe bar"), 1);
    int raised = 0;
    while (raised < static_cast<int>(frames.size()) && frames[raised].raised)
        ++raised;
    EXPECT_TRUE(raised == 6 || raised == 7) << raised << " frames raised";
    for (int i = 0; i < raised; ++i)
        EXPECT_EQ(frames[i].speed, 0.0F) << "held on its first frame, frame " << i;
    // Shown while raised and while the lowering clip plays; hidden in the first update after it ended.
    int hidden = raised;
    while (hidden < static_cast<int>(frames.size()) && frames[hidden].shown)
        ++hidden;
    ASSERT_LT(hidden, static_cast<int>(frames.size()));
    EXPECT_EQ(frames[raised].speed, 1.0F);
    EXPECT_GE(frames[hidden - 1].normalizedTime, 1.0F);
    EXPECT_LT(frames[hidden - 2].normalizedTime, 1.0F);
    for (size_t i = hidden; i < frames.size(); ++i)
        EXPECT_FALSE(frames[i].raised || frames[i].shown) << i;

    // 0.33 s after the first raise a press raises again; two frames later the level ends: no press
    // raises any more, but this raise still lowers on time.
    EXPECT_TRUE(Step(scene, true).raised);
    EXPECT_EQ(Count("probe bar"), 2);
    Frame();
    scene.ballManager->NotifyBallExit();
    frames.clear();
    for (int i = 0; i < 20; ++i)
        frames.push_back(Step(scene, i % 4 == 1));
    EXPECT_EQ(Count("probe bar"), 2);
    EXPECT_TRUE(frames[2].raised);
    EXPECT_FALSE(frames[5].raised);
    EXPECT_FALSE(frames.back().shown);

    // A new level: launch, raise, and a level start while the bar lowers hides it at once and drops
    // the wait for the next raise, so the next level's launching press raises nothing.
    scene.game->StartLevel();
    Frame();
    Frame(true);
    Frame();
    Frame(true);
    EXPECT_EQ(Count("probe bar"), 3);
    Frames(8);
    EXPECT_TRUE(scene.barSprite->get_enabled()) << "lowering";
    scene.game->StartLevel();
    EXPECT_FALSE(scene.barSprite->get_enabled());
    EXPECT_FALSE(scene.zone->barActive);
    Frames(9);
    GameNotes().clear();
    Frame(true);
    EXPECT_THAT(GameNotes(), ElementsAre("probe launch"));
    Frame();
    EXPECT_FALSE(scene.zone->barActive);
    EXPECT_FALSE(scene.barSprite->get_enabled());

    // The bar ready to rise when the level ends: no press raises it after the game over.
    scene.ballManager->NotifyBallExit();
    GameNotes().clear();
    for (int i = 0; i < 20; ++i)
        EXPECT_FALSE(Step(scene, i % 4 == 0).raised) << i;
    EXPECT_EQ(Count("probe bar"), 0);
}

// Mended: a level start lowers a raised bar, as the idle state before a launch has it; the level's
// timers that would have lowered it were just dropped.
TEST_F(BarScripts, ALevelStartWhileRaisedLowersTheBar)
{
    Start();
    GameScene scene;
    Prepare(scene, false);
    scene.starter->startNextUpdate = true;
    Frames(2);
    Frame(true);
    Frame();
    Frame(true);
    ASSERT_TRUE(scene.zone->barActive);
    scene.game->StartLevel();
    EXPECT_FALSE(scene.zone->barActive);
    EXPECT_FALSE(scene.barSprite->get_enabled());
    Frames(20);
    EXPECT_FALSE(scene.zone->barActive);
    // The dropped lowering never runs: no lowering clip starts.
    EXPECT_FALSE(ScriptField<bool>(scene.bar, "waitForDeactiveBar"));
    EXPECT_EQ(AnimatorSpeed(scene.bar->animator->GetInstanceID()), 0.0F);
}
} // namespace

namespace
{
// The tutorial's switch and the test switch: presses are ignored while raising is forbidden, though
// the launch still arms the bar; a bar that is never lowered still waits between raises.
TEST_F(BarScripts, AForbiddenBarIgnoresPressesAndAnEndlessOneStillWaitsBetweenRaises)
{
    Start();
    GameScene scene;
    Prepare(scene, false);
    scene.bar->infiniteActivationForTestPurpose = true;
    scene.starter->startNextUpdate = true;
    Frames(2);
    scene.bar->set_DeactivateBar(true);
    Frame(true); // the launch
    Frame();
    Frame(true);
    Frame();
    EXPECT_EQ(Count("probe bar"), 0);
    scene.bar->set_DeactivateBar(false);
    Frame(true);
    EXPECT_EQ(Count("probe bar"), 1);

    // Up for good; a press within 0.2 s is ignored, a later one raises again.
    for (int i = 0; i < 30; ++i)
    {
        Frame(i == 5 || i == 15);
        EXPECT_TRUE(scene.zone->barActive) << i;
        EXPECT_TRUE(scene.barSprite->get_enabled()) << i;
    }
    EXPECT_EQ(Count("probe bar"), 2);
}
} // namespace
