// The level controller and the game components' life: registration deferred while a level start walks
// the list, the first-level flag, one game over per level, the single scene lookup, a scene without
// it, and failing hooks and listeners that must not stop the others.

#include <algorithm>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Platform/Oxbind/NewDelegate.h"
#include "Tests/Scripts/Tandrel/GameTestSupport.h"

using ::testing::ElementsAre;
using Oxbind::NewDelegate;
using Oxbind::Ref;
using Tandrel::GameEvent;
using TandrelTests::EventProbe;
using TandrelTests::HookProbe;
using namespace Oxbind::Literals;

namespace
{
class SpineScripts : public GameScripts
{
protected:
    Ref<HookProbe> Probe(int32_t id)
    {
        Ref<HookProbe> probe = Inactive("Probe")->AddComponent<HookProbe>();
        probe->id = id;
        return probe;
    }
    Ref<EventProbe> Listener(const char* label)
    {
        Ref<EventProbe> probe = Oxbind::New<QuarnEngine::GameObject>("Listener"_s)->AddComponent<EventProbe>();
        probe->label = System::String::New(label);
        return probe;
    }
    int LogLinesWith(const char* text) const
    {
        const std::vector<std::string> messages = LogMessages();
        return static_cast<int>(std::count_if(messages.begin(), messages.end(),
                                              [text](const std::string& m) { return m.find(text) != std::string::npos; }));
    }
};

TEST_F(SpineScripts, ComponentsMadeOrDestroyedDuringTheWalkChangeTheListOnlyAfterIt)
{
    Start();
    GameScene scene;
    BuildScene(scene, {});
    Ref<HookProbe> maker = Probe(1);
    Ref<HookProbe> middle = Probe(2);
    Ref<HookProbe> destroyed = Probe(3);
    maker->spawnAtStartLevel = true;
    maker->destroyAtStartLevel = destroyed;
    for (Ref<HookProbe> probe : {maker, middle, destroyed})
        Activate(probe);
    Ref<EventProbe> listener = Listener("listener");
    Tandrel::Subscribe(scene.game->onStartLevel, NewDelegate<GameEvent>(listener, &EventProbe::OnStartLevelEvent));
    Frame();

    GameNotes().clear();
    scene.game->StartLevel();
    // The made probe gets the hook once, from its own Awake; the destroyed one still gets it in this
    // walk; every hook and the event of the first level see the first-level flag.
    EXPECT_THAT(GameNotes(), ElementsAre("1 start first", "100 awake", "100 start first", "2 start first", "3 start first",
                                         "listener onStartLevel first"));
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(destroyed));

    Frame();
    GameNotes().clear();
    scene.game->StartLevel();
    EXPECT_THAT(GameNotes(), ElementsAre("1 start later", "2 start later", "100 start later", "listener onStartLevel later"));
    EXPECT_EQ(NullReferenceErrors(), 0);
}

TEST_F(SpineScripts, TwoExitsEndTheLevelOnceAndTheNextLevelEndsAgain)
{
    Start();
    GameScene scene;
    BuildScene(scene, {});
    Ref<EventProbe> listener = Listener("listener");
    Tandrel::Subscribe(scene.game->onGameOver, NewDelegate<GameEvent>(listener, &EventProbe::OnGameOverEvent));
    scene.game->StartLevel();
    Frame();

    GameNotes().clear();
    scene.ballManager->NotifyBallExit();
    scene.ballManager->NotifyBallExit();
    EXPECT_THAT(GameNotes(), ElementsAre("listener onGameOver"));
    scene.game->StartLevel();
    scene.ballManager->NotifyBallExit();
    EXPECT_THAT(GameNotes(), ElementsAre("listener onGameOver", "listener onGameOver"));
}

TEST_F(SpineScripts, ASecondSingleInstanceHolderTakesItsObjectAwayAndTheFirstStays)
{
    Start();
    GameScene scene;
    BuildScene(scene, {});
    Ref<Tandrel::ApplicationManagers> first = Oxbind::New<QuarnEngine::GameObject>("First"_s)->AddComponent<Tandrel::ApplicationManagers>();
    Ref<QuarnEngine::GameObject> secondScene =
        Oxbind::New<QuarnEngine::GameObject>("Second"_s)->AddComponent<Tandrel::SceneManagers>()->get_gameObject();
    Ref<QuarnEngine::GameObject> secondApplication =
        Oxbind::New<QuarnEngine::GameObject>("Second"_s)->AddComponent<Tandrel::ApplicationManagers>()->get_gameObject();
    Frame();
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(secondScene));
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(secondApplication));
    EXPECT_EQ(Tandrel::SceneManagers::get_Instance(), scene.managers);
    EXPECT_EQ(Tandrel::ApplicationManagers::get_Instance(), first);
    // The lookup goes with its object: components then find no controller.
    QuarnEngine::Object::Destroy(scene.managers->get_gameObject());
    Frame();
    EXPECT_EQ(Tandrel::SceneManagers::get_Instance(), nullptr);
    EXPECT_EQ(scene.ball->get_Game(), nullptr);
}

TEST_F(SpineScripts, WithoutTheSceneLookupEachComponentFailsToAwakeAndPlayGoesOn)
{
    Start();
    GameScene scene;
    SceneParts parts;
    parts.sceneManagers = false;
    parts.launcher = parts.bar = parts.restart = true;
    BuildScene(scene, parts);
    // The controller cannot reach the ball manager; each of the eight game components cannot reach
    // the controller. None registered, so nothing reacts to presses afterwards.
    EXPECT_EQ(NullReferenceErrors(), 9);
    for (int i = 0; i < 6; ++i)
        Frame(i % 2 == 0);
    EXPECT_EQ(NullReferenceErrors(), 9);
    EXPECT_FALSE(scene.zone->barActive);
}

// Mended: a throwing listener no longer keeps the later ones (the restart among them) from hearing
// the game over.
TEST_F(SpineScripts, AFailingListenerIsLoggedAndTheLaterOnesStillHearTheGameOver)
{
    Start();
    GameScene scene;
    BuildScene(scene, {});
    Ref<EventProbe> failing = Listener("failing");
    Tandrel::Subscribe(scene.game->onGameOver, NewDelegate<GameEvent>(failing, &EventProbe::Fail));
    Ref<Tandrel::RestartOnGameOver> restart = Inactive("Restart")->AddComponent<Tandrel::RestartOnGameOver>();
    Activate(restart);
    Ref<EventProbe> later = Listener("later");
    Tandrel::Subscribe(scene.game->onGameOver, NewDelegate<GameEvent>(later, &EventProbe::OnGameOverEvent));
    scene.game->StartLevel();
    Frame();

    scene.ballManager->NotifyBallExit();
    EXPECT_THAT(GameNotes(), ElementsAre("later onGameOver"));
    EXPECT_EQ(LogLinesWith("listener failed"), 1);
    Frames(13);
    Frame(true);
    EXPECT_FALSE(ScriptField<bool>(scene.game, "gameOver")) << "the restart heard the game over and restarted";
}

// Mended: a throwing hook is logged and the level start completes, so later registrations are not
// deferred for the rest of the run.
TEST_F(SpineScripts, AFailingHookIsLoggedAndTheLevelStartCompletes)
{
    Start();
    GameScene scene;
    BuildScene(scene, {});
    Ref<HookProbe> failing = Probe(1);
    failing->throwAtStartLevel = true;
    Ref<HookProbe> next = Probe(2);
    Activate(failing);
    Activate(next);
    Ref<EventProbe> listener = Listener("listener");
    Tandrel::Subscribe(scene.game->onStartLevel, NewDelegate<GameEvent>(listener, &EventProbe::OnStartLevelEvent));
    GameNotes().clear();
    scene.game->StartLevel();
    EXPECT_THAT(GameNotes(), ElementsAre("1 start first", "2 start first", "listener onStartLevel first"));
    EXPECT_EQ(LogLinesWith("hook failed"), 1);
    EXPECT_FALSE(ScriptField<bool>(scene.game, "loopingThroughGameBehaviours"));

    // A component awoken after it is in the list at once: the next walk reaches it.
    Ref<HookProbe> late = Probe(3);
    Activate(late);
    GameNotes().clear();
    scene.game->StartLevel();
    EXPECT_THAT(GameNotes(), ElementsAre("1 start later", "2 start later", "3 start later", "listener onStartLevel later"));
}
} // namespace
