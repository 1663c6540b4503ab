// The first-run tutorial through a level: the bar locked while the launched ball first falls, the
// freeze in the frame the ball passes the bar line, the press that ends it, the completion stored at
// the next bar rebound; a tutorial left incomplete repeats, a completed one never locks or freezes;
// the lock holds only with the bar controller registered first.

#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Scripts/QuarnEngine/Animator.h"
#include "Scripts/QuarnEngine/Sprite.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Scripts/Tandrel/game/Tutorial.h"
#include "Tests/Scripts/Tandrel/GameAnimators.h"
#include "Tests/Scripts/Tandrel/GameTestSupport.h"

using ::testing::ElementsAre;
using Oxbind::Ref;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using Tandrel::EState;
using namespace Oxbind::Literals;

namespace
{
class TutorialScripts : public GameScripts
{
protected:
    // The game's scene with the launcher and the bar, then the tutorial (registered after the bar
    // controller unless tutorialFirst) on an object of a scale of its own, and its text.
    void Prepare(GameScene& scene, bool tutorialFirst = false)
    {
        SceneParts parts;
        parts.launcher = parts.bar = true;
        BuildScene(scene, parts);
        Ref<QuarnEngine::GameObject> tutorialObject = Inactive("Tutorial");
        tutorialObject->get_transform()->set_localScale(Vector3(3.0F, 3.0F, 3.0F));
        s_Tutorial = tutorialObject->AddComponent<Tandrel::Tutorial>();
        s_Tutorial->ball = scene.ball;
        s_Tutorial->bounceZoneBarController = scene.bar;
        Activate(s_Tutorial);
        Ref<QuarnEngine::GameObject> textObject = Inactive("Tutorial text");
        Ref<QuarnEngine::Animator> textAnimator = textObject->AddComponent<QuarnEngine::Animator>();
        m_Text = textAnimator->GetInstanceID();
        GiveOneStateController(m_Text, 0.5F);
        Ref<Tandrel::TutorialText> text = textObject->AddComponent<Tandrel::TutorialText>();
        text->tutorial = s_Tutorial;
        text->animator = textAnimator;
        Activate(text);
        if (tutorialFirst)
        {
            // The bar controller awoke later: it moves behind the tutorial in the level's walk.
            scene.game->Unregister(scene.bar);
            scene.game->Register(scene.bar);
        }
        Frame();
    }

    // The ball's height in the zone and the bar line it rebounds from, both in zone units.
    static float BallHeight(const GameScene& scene)
    {
        return scene.zone->get_transform()->InverseTransformPoint(scene.ball->get_transform()->get_position()).y;
    }
    static float BarLine(const GameScene& scene)
    {
        return scene.ball->radius - 0.5F * scene.zone->zoneSize.y + scene.zone->barHeight;
    }
    static bool Falling(const GameScene& scene) { return ScriptField<Vector2>(scene.ball, "movementDirection").y < 0.0F; }

    std::vector<std::string> StateLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& message : LogMessages())
            if (message.rfind("OnTutorialStateChange : ", 0) == 0)
                lines.push_back(message.substr(0, message.find('\n')));
        return lines;
    }

    // Statics: the collector scans them, not the fixture on the C++ heap.
    static inline Ref<Tandrel::Tutorial> s_Tutorial;
    int m_Text = 0;
};

// The numbers the state event hands its listeners, and a new tutorial's state.
TEST_F(TutorialScripts, StateNumbersAndANewTutorialsState)
{
    const std::pair<EState, int32_t> states[] = {
        {EState::None, 0}, {EState::WaitingForFreeze, 1}, {EState::Frozen, 2}, {EState::WaitForPlayerToUnderstand, 3}};
    for (const auto& [state, number] : states)
        EXPECT_EQ(number, static_cast<int32_t>(state));
    Start();
    EXPECT_EQ(EState::None, Inactive("Tutorial")->AddComponent<Tandrel::Tutorial>()->get_TutorialState());
}

TEST_F(TutorialScripts, AFirstRoundFreezesAtTheBarLineAndStoresTheCompletionAtTheNextBarRebound)
{
    Start();
    GameScene scene;
    Prepare(scene);
    scene.game->StartLevel();
    EXPECT_EQ(s_Tutorial->get_TutorialState(), EState::WaitingForFreeze);
    EXPECT_TRUE(scene.bar->get_DeactivateBar());
    Frame();
    Frame(true); // the launch

    // Presses every other frame on the way: none raises the bar until the freeze, which comes in the
    // frame the ball first passes its bar line, though the tutorial's own object is three times larger.
    int frame = 0;
    float previous = BallHeight(scene);
    while (s_Tutorial->get_TutorialState() == EState::WaitingForFreeze && frame < 600)
    {
        previous = BallHeight(scene);
        Frame(frame % 2 == 1);
        ++frame;
        EXPECT_FALSE(scene.zone->barActive) << "frame " << frame;
        const bool frozen = s_Tutorial->get_TutorialState() == EState::Frozen;
        EXPECT_EQ(GetTimeManager().GetTimeScale(), frozen ? 0.0F : 1.0F) << "frame " << frame;
        if (!frozen)
        {
            ASSERT_GE(BallHeight(scene), BarLine(scene)) << "passed the line without a freeze, frame " << frame;
        }
    }
    ASSERT_EQ(s_Tutorial->get_TutorialState(), EState::Frozen);
    EXPECT_GE(previous, BarLine(scene));
    EXPECT_LT(BallHeight(scene), BarLine(scene));
    EXPECT_FALSE(scene.bar->get_DeactivateBar());
    EXPECT_EQ(AnimatorSpeed(m_Text), 1.0F) << "the text animates in";

    // Frozen: the ball stands, however long the player waits.
    const float frozenAt = BallHeight(scene);
    Frames(3);
    EXPECT_EQ(BallHeight(scene), frozenAt);
    EXPECT_EQ(GetTimeManager().GetTimeScale(), 0.0F);
    EXPECT_EQ(scene.score->get_Score(), 0);

    // The press raises the bar; the ball rebounds from it in the next frame, one point, time runs.
    Frame(true);
    EXPECT_TRUE(scene.zone->barActive);
    Frame();
    EXPECT_EQ(scene.score->get_Score(), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("BestScore", 0), 1);
    EXPECT_EQ(s_Tutorial->get_TutorialState(), EState::WaitForPlayerToUnderstand);
    EXPECT_EQ(GetTimeManager().GetTimeScale(), 1.0F);
    EXPECT_EQ(AnimatorSpeed(m_Text), -1.0F) << "the text animates out";
    EXPECT_EQ(PlayerPrefs::GetInt("TutorialCompleted", 0), 0);

    // The player presses as the falling ball comes within 0.5 of the line: the next bar rebound
    // completes the tutorial.
    bool pressed = false;
    for (frame = 0; scene.score->get_Score() < 2 && frame < 600; ++frame)
    {
        const bool press = !pressed && Falling(scene) && BallHeight(scene) - BarLine(scene) < 0.5F;
        pressed = press;
        Frame(press);
    }
    EXPECT_EQ(scene.score->get_Score(), 2);
    EXPECT_EQ(s_Tutorial->get_TutorialState(), EState::None);
    EXPECT_EQ(PlayerPrefs::GetInt("TutorialCompleted", 0), 1);
    EXPECT_THAT(StateLines(), ElementsAre("OnTutorialStateChange : WaitingForFreeze", "OnTutorialStateChange : Frozen",
                                          "OnTutorialStateChange : WaitForPlayerToUnderstand", "OnTutorialStateChange : None"));
    EXPECT_EQ(NullReferenceErrors(), 0);
}

TEST_F(TutorialScripts, AnIncompleteTutorialRepeatsAndACompletedOneNeverLocksOrFreezes)
{
    Start();
    GameScene scene;
    Prepare(scene);
    // The ball put below its bar line: the next frame's late update freezes while the tutorial waits.
    auto dropBall = [](GameScene& s) {
        s.ball->get_transform()->set_localPosition(Vector3(0.0F, -3.5F, 0.5F));
    };
    const struct
    {
        const char* step;
        void (*act)(GameScene&);
        EState state;
        float timeScale;
        int completed;
    } steps[] = {
        {"level start", [](GameScene& s) { s.game->StartLevel(); }, EState::WaitingForFreeze, 1.0F, 0},
        {"a bar rebound before the freeze", [](GameScene& s) { s.ballManager->NotifyBallBounce(1, 1, true); }, EState::WaitingForFreeze, 1.0F, 0},
        {"below the line", dropBall, EState::Frozen, 0.0F, 0},
        {"a side rebound while frozen", [](GameScene& s) { s.ballManager->NotifyBallBounce(2, 1, false); }, EState::Frozen, 0.0F, 0},
        {"the bar rebound", [](GameScene& s) { s.ballManager->NotifyBallBounce(3, 2, true); }, EState::WaitForPlayerToUnderstand, 1.0F, 0},
        {"a top rebound", [](GameScene& s) { s.ballManager->NotifyBallBounce(4, 2, false); }, EState::WaitForPlayerToUnderstand, 1.0F, 0},
        {"game over before the next bar rebound", [](GameScene& s) { s.ballManager->NotifyBallExit(); }, EState::WaitForPlayerToUnderstand, 1.0F, 0},
        {"the next level runs it again", [](GameScene& s) { s.game->StartLevel(); }, EState::WaitingForFreeze, 1.0F, 0},
        {"below the line again", dropBall, EState::Frozen, 0.0F, 0},
        {"the bar rebound again", [](GameScene& s) { s.ballManager->NotifyBallBounce(1, 1, true); }, EState::WaitForPlayerToUnderstand, 1.0F, 0},
        {"the next bar rebound completes", [](GameScene& s) { s.ballManager->NotifyBallBounce(2, 2, true); }, EState::None, 1.0F, 1},
        {"a later level", [](GameScene& s) { s.game->StartLevel(); }, EState::None, 1.0F, 1},
        {"below the line after completion", dropBall, EState::None, 1.0F, 1},
    };
    for (const auto& step : steps)
    {
        step.act(scene);
        Frame();
        EXPECT_EQ(s_Tutorial->get_TutorialState(), step.state) << step.step;
        EXPECT_EQ(GetTimeManager().GetTimeScale(), step.timeScale) << step.step;
        EXPECT_EQ(PlayerPrefs::GetInt("TutorialCompleted", 0), step.completed) << step.step;
    }
    EXPECT_FALSE(scene.bar->get_DeactivateBar()) << "no lock once completed";
    // A level start that sets the state it already has raises nothing.
    EXPECT_THAT(StateLines(), ElementsAre("OnTutorialStateChange : WaitingForFreeze", "OnTutorialStateChange : Frozen",
                                          "OnTutorialStateChange : WaitForPlayerToUnderstand", "OnTutorialStateChange : WaitingForFreeze",
                                          "OnTutorialStateChange : Frozen", "OnTutorialStateChange : WaitForPlayerToUnderstand",
                                          "OnTutorialStateChange : None"));
    EXPECT_EQ(NullReferenceErrors(), 0);
}

TEST_F(TutorialScripts, TheBarLockHoldsOnlyWithTheBarControllerRegisteredFirst)
{
    Start();
    for (const bool tutorialFirst : {false, true})
    {
        SCOPED_TRACE(tutorialFirst ? "tutorial registered first" : "bar controller registered first");
        GameScene scene;
        Prepare(scene, tutorialFirst);
        scene.game->StartLevel();
        Frame();
        Frame(true); // the launch: the ball rises, far from the line
        Frame();
        Frame();
        Frame(true);
        EXPECT_EQ(scene.bar->get_DeactivateBar(), !tutorialFirst);
        EXPECT_EQ(scene.zone->barActive, tutorialFirst);
        EXPECT_EQ(s_Tutorial->get_TutorialState(), EState::WaitingForFreeze);
        DestroyScene(scene);
        QuarnEngine::Object::Destroy(s_Tutorial->get_gameObject());
        Frame();
    }
}
} // namespace
