// The score's displays over the UI library's texts: the in-game counter shrinks by its digit count
// and pops its animator at every change, the game-over screen's numbers show the level's score and
// the best as they are when the screen is shown, and without a score manager each display fails alone.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Utilities/PlayerPrefs.h"
#include "Scripts/QuarnEngine.UI/UI/Text.h"
#include "Scripts/QuarnEngine/Animator.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Scripts/Tandrel/game/GameOverScreenCounterDisplays.h"
#include "Scripts/Tandrel/game/ScoreCounterDisplay.h"
#include "Scripts/Tandrel/game/ScoreManager.h"
#include "Tests/Scripts/Tandrel/GameAnimators.h"
#include "Tests/Scripts/Tandrel/GameTestSupport.h"

using Oxbind::Ref;
using QuarnEngine::GameObject;
using QuarnEngine::UI::Text;

namespace
{
class ScoreDisplayScripts : public GameScripts
{
protected:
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

// A new score manager and counter before anything wakes them.
TEST_F(ScoreDisplayScripts, ANewScoreAndCounterHoldTheirDefaults)
{
    Start();
    Ref<Tandrel::ScoreManager> score = Inactive("Score")->AddComponent<Tandrel::ScoreManager>();
    EXPECT_FALSE(score->incrementScoreFasterForTest);
    EXPECT_EQ(0, ScriptField<int32_t>(score, "score"));
    EXPECT_EQ("BestScore", ScriptField<Ref<System::String>>(score, "bestScoreKeyName")->ToUTF8());
    EXPECT_EQ(1.75F, Inactive("Counter")->AddComponent<Tandrel::ScoreCounterDisplay>()->decreaseByCharacterCountFactor);
}

TEST_F(ScoreDisplayScripts, TheCounterShrinksByItsDigitsAndPopsAtEveryChange)
{
    Start();
    GameScene scene;
    BuildScene(scene, {});
    Ref<Tandrel::ScoreCounterDisplay> counter = ScoreCounter();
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

TEST_F(ScoreDisplayScripts, TheGameOverScreenShowsTheLevelsScoreAndTheBestFromTheGameOverToTheNextLevelStart)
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

TEST_F(ScoreDisplayScripts, WithoutAScoreManagerTheDisplaysFailToShowAndPlayGoesOn)
{
    Start();
    GameScene scene;
    BuildScene(scene, {});
    scene.managers->scoreManager = nullptr;
    ScoreCounter();
    const Screen screen = GameOverScreen();
    scene.game->StartLevel();
    scene.ballManager->NotifyBallExit();
    // The counter's awake, each game-over number's enable and the post at the game over, which reads
    // the best score through the missing manager for its analytics event.
    EXPECT_EQ(NullReferenceErrors(), 4);
    EXPECT_TRUE(screen.root->get_activeSelf());
    Frames(2);
    EXPECT_EQ(NullReferenceErrors(), 4);
}
} // namespace
