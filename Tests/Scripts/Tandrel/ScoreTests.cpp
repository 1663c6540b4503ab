// The score through a level and the restart after the game over: the best score is stored only when
// beaten, the test switch multiplies, the counter shrinks by its digits and pops at each change, the
// game-over screen shows the level's score and the best, and the restart takes a press from 0.2 s
// after the game over.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/NewDelegate.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Scripts/QuarnEngine.UI/UI/Text.h"
#include "Scripts/QuarnEngine/Animator.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Scripts/Tandrel/game/GameOverScreenCounterDisplays.h"
#include "Scripts/Tandrel/game/ScoreCounterDisplay.h"
#include "Tests/Scripts/Tandrel/GameAnimators.h"
#include "Tests/Scripts/Tandrel/GameTestSupport.h"

using ::testing::ElementsAre;
using Oxbind::NewDelegate;
using Oxbind::Ref;
using QuarnEngine::GameObject;
using QuarnEngine::UI::Text;
using TandrelTests::EventProbe;
using namespace Oxbind::Literals;

namespace
{
class ScoreScripts : public GameScripts
{
protected:
    Ref<EventProbe> Listen(GameScene& scene)
    {
        Ref<EventProbe> probe = Oxbind::New<QuarnEngine::GameObject>("Probe"_s)->AddComponent<EventProbe>();
        probe->label = "probe"_s;
        Tandrel::Subscribe(scene.game->onStartLevel, NewDelegate<Tandrel::GameEvent>(probe, &EventProbe::OnStartLevelEvent));
        Tandrel::Subscribe(scene.ballManager->onBallLaunch, NewDelegate<Tandrel::GameEvent>(probe, &EventProbe::OnBallLaunch));
        return probe;
    }
    // A level of a scene with the launcher and the restart component, its events noted.
    void StartWithRestart(GameScene& scene)
    {
        SceneParts parts;
        parts.launcher = parts.restart = true;
        BuildScene(scene, parts);
        scene.probe = Listen(scene);
        scene.game->StartLevel();
    }

    // The in-game counter on an object of its own, with its text, pop animator and canvas renderer.
    Ref<Tandrel::ScoreCounterDisplay> Counter()
    {
        Ref<GameObject> object = Inactive("Counter");
        Ref<Text> text = object->AddComponent<Text>();
        Ref<QuarnEngine::Animator> pop = object->AddComponent<QuarnEngine::Animator>();
        GiveOneStateController(pop->GetInstanceID(), 0.25F);
        Ref<Tandrel::ScoreCounterDisplay> counter = object->AddComponent<Tandrel::ScoreCounterDisplay>();
        counter->uiText = text;
        counter->animator = pop;
        counter->canvasRenderer = object->GetComponent<QuarnEngine::CanvasRenderer>();
        Activate(counter);
        return counter;
    }

    // The game-over screen: a root, made hidden, over the score and best-score texts.
    struct Screen
    {
        Ref<GameObject> root;
        Ref<Text> score;
        Ref<Text> best;
    };
    Screen GameOverScreen()
    {
        Screen screen;
        screen.root = Inactive("Screen");
        screen.score = ScreenText<Tandrel::GameOverScreenScoreCounterDisplay>(screen.root, "Score");
        screen.best = ScreenText<Tandrel::GameOverScreenBestScoreCounterDisplay>(screen.root, "Best");
        Ref<Tandrel::GameOverScreenController> controller = Inactive("Controller")->AddComponent<Tandrel::GameOverScreenController>();
        controller->gameOverScreenRoot = screen.root;
        Activate(controller);
        return screen;
    }

    template <class Display>
    static Ref<Text> ScreenText(Ref<GameObject> root, const char* name)
    {
        Ref<GameObject> object = Oxbind::New<GameObject>(System::String::New(name));
        object->get_transform()->SetParent(root->get_transform());
        Ref<Text> text = object->AddComponent<Text>();
        object->AddComponent<Display>()->uiText = text;
        return text;
    }

    static std::string Shown(Ref<Text> text) { return text->get_text() == nullptr ? "(null)" : text->get_text()->ToUTF8(); }
};

TEST_F(ScoreScripts, TheBestScoreIsStoredOnlyWhenBeatenAndFollowsTheTestSwitch)
{
    Start();
    GameScene scene;
    BuildScene(scene, {});
    struct Case
    {
        const char* name;
        int storedBest; // -1: none stored
        bool faster;
        std::vector<int> scores;
        std::vector<int> bests;
        int writes;
    };
    const Case cases[] = {
        {"no best stored", -1, false, {1, 2}, {1, 2}, 2},
        {"equal to the best", 2, false, {1, 2, 3}, {2, 2, 3}, 1},
        {"test switch", 5, true, {11, 132, 1463}, {11, 132, 1463}, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.storedBest >= 0)
            PlayerPrefs::SetInt("BestScore", c.storedBest);
        scene.score->incrementScoreFasterForTest = c.faster;
        scene.game->StartLevel();
        EXPECT_EQ(scene.score->get_Score(), 0);
        const int writesBefore = PreferenceWrites();
        for (size_t i = 0; i < c.scores.size(); ++i)
        {
            scene.score->IncrementScore();
            EXPECT_EQ(scene.score->get_Score(), c.scores[i]);
            EXPECT_EQ(PlayerPrefs::GetInt("BestScore", 0), c.bests[i]);
            EXPECT_EQ(scene.score->get_BestScore(), c.bests[i]);
        }
        EXPECT_EQ(PreferenceWrites() - writesBefore, c.writes);
    }
}

TEST_F(ScoreScripts, ARestartTakesAPressFromAFifthOfASecondAfterTheGameOverAndDoesNotLaunch)
{
    Start();
    GameScene scene;
    StartWithRestart(scene);
    Frame();
    Frame(true);
    ASSERT_THAT(GameNotes(), ElementsAre("probe onStartLevel first", "probe launch"));

    scene.ballManager->NotifyBallExit();
    GameNotes().clear();
    Frames(5);
    Frame(true); // 0.1 s after: too early, and not remembered
    Frames(8);
    EXPECT_TRUE(ScriptField<bool>(scene.game, "gameOver"));
    EXPECT_TRUE(GameNotes().empty());
    Frame(true); // 0.25 s after: restarts in this frame
    EXPECT_FALSE(ScriptField<bool>(scene.game, "gameOver"));
    EXPECT_THAT(GameNotes(), ElementsAre("probe onStartLevel later"));
    Frame();
    Frame(true);
    EXPECT_THAT(GameNotes(), ElementsAre("probe onStartLevel later", "probe launch"));
}

TEST_F(ScoreScripts, TheCounterShrinksByItsDigitsAndPopsAtEveryChange)
{
    Start();
    GameScene scene;
    BuildScene(scene, {});
    Ref<Tandrel::ScoreCounterDisplay> counter = Counter();
    const int pop = counter->animator->GetInstanceID();
    // Shown at once when it wakes, before any level.
    EXPECT_EQ(Shown(counter->uiText), "0");

    struct Case
    {
        float factor;
        bool faster;
        std::vector<std::string> texts; // after the level start, then after each increment
        std::vector<float> scales;
    };
    const Case cases[] = {
        {1.75F, true, {"0", "11", "132", "1463"}, {1.0F, 1.0F / 1.75F, 1.0F / 2.75F, 1.0F / 3.75F}},
        {1.75F, false, {"0", "1", "2"}, {1.0F, 1.0F, 1.0F}},
        // Any base above 1: n digits divide by base + n - 2.
        {3.0F, true, {"0", "11", "132", "1463"}, {1.0F, 1.0F / 3.0F, 1.0F / 4.0F, 1.0F / 5.0F}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "factor " << c.factor << (c.faster ? ", test switch" : ""));
        counter->decreaseByCharacterCountFactor = c.factor;
        scene.score->incrementScoreFasterForTest = c.faster;
        for (size_t i = 0; i < c.texts.size(); ++i)
        {
            // The pop ran out and was stopped: each change restarts it from its start at speed 1.
            Frames(20);
            counter->animator->set_speed(0.0F);
            Frame();
            ASSERT_GT(AnimatorNormalizedTime(pop), 1.0F);
            if (i == 0)
                scene.game->StartLevel();
            else
                scene.score->IncrementScore();
            EXPECT_EQ(Shown(counter->uiText), c.texts[i]);
            const QuarnEngine::Vector3 scale = counter->get_transform()->get_localScale();
            EXPECT_FLOAT_EQ(scale.x, c.scales[i]) << c.texts[i];
            EXPECT_FLOAT_EQ(scale.y, c.scales[i]) << c.texts[i];
            EXPECT_FLOAT_EQ(scale.z, c.scales[i]) << c.texts[i];
            Frame();
            EXPECT_EQ(AnimatorSpeed(pop), 1.0F);
            EXPECT_LT(AnimatorNormalizedTime(pop), 0.1F);
        }
    }

    // The background's game-over progress fades it through its canvas renderer.
    for (const float alpha : {0.25F, 0.0F, 1.0F})
    {
        counter->ProgessivlyHide(alpha);
        EXPECT_EQ(counter->canvasRenderer->GetColor().a, alpha);
    }
}

TEST_F(ScoreScripts, TheGameOverScreenShowsTheLevelsScoreAndTheBestFromTheGameOverToTheNextLevelStart)
{
    Start();
    GameScene scene;
    BuildScene(scene, {});
    PlayerPrefs::SetInt("BestScore", 5);
    const Screen screen = GameOverScreen();
    struct Level
    {
        bool faster;
        int increments;
        const char* score;
        const char* best;
    };
    // A level without a rebound shows 0 and leaves the best.
    const Level levels[] = {{false, 3, "3", "5"}, {true, 1, "11", "11"}, {false, 0, "0", "11"}};
    for (const Level& level : levels)
    {
        SCOPED_TRACE(level.score);
        scene.score->incrementScoreFasterForTest = level.faster;
        scene.game->StartLevel();
        Frame();
        EXPECT_FALSE(screen.root->get_activeSelf());
        for (int i = 0; i < level.increments; ++i)
            scene.score->IncrementScore();
        scene.ballManager->NotifyBallExit();
        EXPECT_TRUE(screen.root->get_activeSelf());
        EXPECT_EQ(Shown(screen.score), level.score);
        EXPECT_EQ(Shown(screen.best), level.best);
        Frame();
        EXPECT_TRUE(screen.root->get_activeSelf());
    }
    // The numbers are those of the moment the screen was shown.
    scene.score->IncrementScore();
    EXPECT_EQ(Shown(screen.score), "0");
    EXPECT_EQ(NullReferenceErrors(), 0);
}

TEST_F(ScoreScripts, WithoutAScoreManagerTheDisplaysFailToShowAndPlayGoesOn)
{
    Start();
    GameScene scene;
    BuildScene(scene, {});
    scene.managers->scoreManager = nullptr;
    Ref<Tandrel::ScoreCounterDisplay> counter = Counter();
    const Screen screen = GameOverScreen();
    scene.game->StartLevel();
    scene.ballManager->NotifyBallExit();
    // The counter's awake and each game-over number's enable; the post at the game over still runs.
    EXPECT_EQ(NullReferenceErrors(), 3);
    EXPECT_TRUE(screen.root->get_activeSelf());
    Frames(2);
    EXPECT_EQ(NullReferenceErrors(), 3);
}

TEST_F(ScoreScripts, ALevelStartedBeforeTheRestartIsAllowedCancelsIt)
{
    Start();
    GameScene scene;
    StartWithRestart(scene);
    Frames(2);
    scene.ballManager->NotifyBallExit();
    Frames(6);
    scene.game->StartLevel();
    Frames(20);
    GameNotes().clear();
    Frame(true);
    // The press launches the ball of the running level; no restart was pending.
    EXPECT_THAT(GameNotes(), ElementsAre("probe launch"));
    EXPECT_FALSE(ScriptField<bool>(scene.restart, "canRestart"));
}
} // namespace
