// The score through a level and the restart after the game over: the best score is stored only when
// beaten, the test switch multiplies, and the restart takes a press from 0.2 s after the game over.

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/NewDelegate.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Tests/Scripts/Tandrel/GameTestSupport.h"

using ::testing::ElementsAre;
using Oxbind::NewDelegate;
using Oxbind::Ref;
using TandrelTests::EventProbe;
using namespace Oxbind::Literals;

namespace
{
// Drives level starts, ball exits and presses, and checks how the score, the restart and the game
// over screen answer. Tests either raise an event directly or press through Frame(true), then read
// script state, the stored preference or the notes a probe left. Those notes share one list,
// GameNotes(), which grows until a test clears it. Start() comes before the scene is built, and
// the probe has to subscribe before the level starts or the first note is lost.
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
    // The rows run in turn on one scene and one set of preferences. With 2 stored, scores 1 and 2
    // leave the best alone and 3 replaces it: one write. With the switch on, one is added and the
    // sum taken eleven times: (0 + 1) * 11 = 11, (11 + 1) * 11 = 132, (132 + 1) * 11 = 1463.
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
        // Counted after the row's own SetInt, which would otherwise be taken for a write by the
        // score.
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
    // Frames last 1/60 s, so these five and the press make 6/60 = 0.1 s. Eight more reach 14/60 s,
    // past the limit of 0.2 s: a remembered early press would have restarted the level by then.
    Frames(5);
    Frame(true); // 0.1 s after: too early, and not remembered
    Frames(8);
    EXPECT_TRUE(ScriptField<bool>(scene.game, "gameOver"));
    EXPECT_TRUE(GameNotes().empty());
    Frame(true); // 0.25 s after: restarts in this frame
    EXPECT_FALSE(ScriptField<bool>(scene.game, "gameOver"));
    EXPECT_THAT(GameNotes(), ElementsAre("probe onStartLevel later"));
    // A frame without a press separates the restart's press from the launching one. The notes are
    // not cleared here, so the next list also shows that the restart itself launched nothing.
    Frame();
    Frame(true);
    EXPECT_THAT(GameNotes(), ElementsAre("probe onStartLevel later", "probe launch"));
}

TEST_F(ScoreScripts, TheGameOverScreenShowsFromTheGameOverToTheNextLevelStart)
{
    Start();
    GameScene scene;
    BuildScene(scene, {});
    Ref<QuarnEngine::GameObject> screen = Oxbind::New<QuarnEngine::GameObject>("Screen"_s);
    Ref<Tandrel::GameOverScreenController> controller = Inactive("Controller")->AddComponent<Tandrel::GameOverScreenController>();
    controller->gameOverScreenRoot = screen;
    Activate(controller);
    // The second round begins with the screen left active by the first, which proves that a level
    // start hides it.
    for (int level = 0; level < 2; ++level)
    {
        scene.game->StartLevel();
        Frame();
        EXPECT_FALSE(screen->get_activeSelf());
        scene.ballManager->NotifyBallExit();
        // Checked before a frame runs: the screen appears within the exit notification itself.
        EXPECT_TRUE(screen->get_activeSelf());
        Frame();
        EXPECT_TRUE(screen->get_activeSelf());
    }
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
    // With the six frames before the start this makes 26/60 s since the game over, well past 0.2
    // s. A restart still pending would take the press below and note a level start instead of a
    // launch.
    Frames(20);
    GameNotes().clear();
    Frame(true);
    // The press launches the ball of the running level; no restart was pending.
    EXPECT_THAT(GameNotes(), ElementsAre("probe launch"));
    EXPECT_FALSE(ScriptField<bool>(scene.restart, "canRestart"));
}
} // namespace
