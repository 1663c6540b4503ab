/*
 * Runs the game's scripts inside a real player loop and records what they do as short text notes
 * that tests compare. The probe scripts append to one shared list through GameNote, while
 * GameScripts prepares the services, drives frames and touches, and assembles a scene by hand.
 * SetUp must come before Start, and Start before BuildScene or Frame, because scene objects need a
 * running player and frames need input. State that outlives a test, such as the notes, the spawned
 * ids, the write count and the game service, is put back in SetUp or TearDown.
 */
#include "Tests/Scripts/Tandrel/GameTestSupport.h"

#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Classes/Native/ScriptingRandom.h"
#include "Classes/UI/QuarnView.h"
#include "External/GameKit/GameCenter.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/Oxbind/ClassBuilder.h"
#include "Platform/Oxbind/Exception.h"
#include "Platform/UIKit/ViewController.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "Runtime/Animation/AnimationModule.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/UI/UIModule.h"
#include "Scripts/QuarnEngine.UI/QuarnEngineUIAssembly.h"
#include "Scripts/QuarnEngine.UI/UI/Text.h"
#include "Scripts/QuarnEngine/Animator.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Scripts/QuarnEngine/SocialPlatforms/GameCenter/GameCenterPlatform.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/Sprite.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Scripts/Tandrel/Services/vxLeaderBoardManager.h"
#include "Scripts/Tandrel/game/ScoreCounterDisplay.h"
#include "Tests/Scripts/Tandrel/GameAnimators.h"

using Oxbind::Access;
using Oxbind::ClassBuilder;
using Oxbind::New;
using QuarnEngine::GameObject;
using namespace Oxbind::Literals;

// The list is created on first use and lives as long as the process, so SetUp empties it for each
// test; callers get a reference and may clear it halfway through a test.
std::vector<std::string>& GameNotes()
{
    static std::vector<std::string> notes;
    return notes;
}

namespace
{
void GameNote(const std::string& text)
{
    GameNotes().push_back(text);
}

// Given to hook probes that wake without an id. It starts at 100 again for each test, so spawned
// probes have predictable names apart from small ids set by hand.
int32_t gNextSpawnedId = 100;

// Counts the scripts' int preference writes on their way to the engine.
using TrySetInt = bool (*)(System::String*, int32_t);
// Receives the call that the counting function stands in for; SetUp's RouteInternalCall takes it
// as its last argument.
TrySetInt gStoreInt = nullptr;
int gIntWrites = 0;
bool CountedTrySetInt(System::String* key, int32_t value)
{
    ++gIntWrites;
    // Forwards after counting and returns the engine's answer, so preferences are still stored and
    // scripts notice no difference.
    return Oxbind::CallInternal(gStoreInt, key, value);
}
constexpr const char kTrySetInt[] = "QuarnEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)";
} // namespace

namespace TandrelTests
{
// An id of 0 means none was set. A probe made by another probe therefore takes the next number and
// notes, for example, "100 awake".
void HookProbe::OnAwake()
{
    if (id == 0)
        id = gNextSpawnedId++;
    GameNote(std::to_string(id) + " awake");
}

// The note is written first, so even a hook that goes on to throw leaves proof that it ran. The
// destroy, spawn and throw steps then let a test disturb the set of hooks while a level start is
// under way.
void HookProbe::OnStartLevel()
{
    GameNote(std::to_string(id) + " start " + (get_FirstLevelStart() ? "first" : "later"));
    // Destroys at once and not at the frame's end, so the other object is already gone when
    // control returns to the level start.
    if (QuarnEngine::Object::op_Implicit(destroyAtStartLevel))
        QuarnEngine::Object::DestroyImmediate(destroyAtStartLevel->get_gameObject());
    if (spawnAtStartLevel)
    {
        // Cleared before spawning, so later level starts do not spawn again.
        spawnAtStartLevel = false;
        New<GameObject>("Spawned"_s)->AddComponent<HookProbe>();
    }
    if (throwAtStartLevel)
        Oxbind::ThrowNew<System::Exception>("hook failed");
}

void EventProbe::OnStartLevelEvent()
{
    // The first-or-later state is read from the game through the managers' instance, so this
    // listener needs a scene built with SceneManagers and its game assigned.
    Ref<Tandrel::SceneManagers> managers = Tandrel::SceneManagers::get_Instance();
    GameNote(label->ToUTF8() + " onStartLevel " + (managers->game->get_FirstLevelStart() ? "first" : "later"));
}

void EventProbe::OnGameOverEvent()
{
    GameNote(label->ToUTF8() + " onGameOver");
}

// For a label A, counts 2 and 1 and the bottom bar, the note reads "A bounce 2 1 bar".
void EventProbe::OnBallBounce(int32_t bounceCount, int32_t bounceBackCount, bool bottomBar)
{
    GameNote(label->ToUTF8() + " bounce " + std::to_string(bounceCount) + " " + std::to_string(bounceBackCount) + " " +
         (bottomBar ? "bar" : "wall"));
}

void EventProbe::OnActiveBar()
{
    GameNote(label->ToUTF8() + " bar");
}

void EventProbe::OnBallExit()
{
    GameNote(label->ToUTF8() + " exit");
}

void EventProbe::OnBallLaunch()
{
    GameNote(label->ToUTF8() + " launch");
}

void EventProbe::Fail()
{
    Oxbind::ThrowNew<System::Exception>("listener failed");
}

void LevelStarter::Update()
{
    if (!startNextUpdate)
        return;
    // The request is cleared before the level starts, so one request gives one start even if
    // StartLevel throws.
    startNextUpdate = false;
    Tandrel::SceneManagers::get_Instance()->game->StartLevel();
}
} // namespace TandrelTests

OXBIND_DEFINE_CLASS(TandrelTests, HookProbe)
void TandrelTests::HookProbe::Bind(ClassBuilder<HookProbe>& c)
{
    c.Field("id", &HookProbe::id);
    c.Field("destroyAtStartLevel", &HookProbe::destroyAtStartLevel);
    c.Field("spawnAtStartLevel", &HookProbe::spawnAtStartLevel);
    c.Field("throwAtStartLevel", &HookProbe::throwAtStartLevel);
    // Registered as overrides, so the game's calls through the base hook class land on the probe's
    // versions.
    c.Override("OnStartLevel", &HookProbe::OnStartLevel);
    c.Override("OnAwake", &HookProbe::OnAwake, Access::Protected);
}

OXBIND_DEFINE_CLASS(TandrelTests, EventProbe)
void TandrelTests::EventProbe::Bind(ClassBuilder<EventProbe>& c)
{
    c.Field("label", &EventProbe::label);
    // Each handler is bound under its name so that script events can use it as a listener.
    c.Method("OnStartLevelEvent", &EventProbe::OnStartLevelEvent);
    c.Method("OnGameOverEvent", &EventProbe::OnGameOverEvent);
    c.Method("OnBallBounce", &EventProbe::OnBallBounce);
    c.Method("OnActiveBar", &EventProbe::OnActiveBar);
    c.Method("OnBallExit", &EventProbe::OnBallExit);
    c.Method("OnBallLaunch", &EventProbe::OnBallLaunch);
    c.Method("Fail", &EventProbe::Fail);
}

OXBIND_DEFINE_CLASS(TandrelTests, LevelStarter)
void TandrelTests::LevelStarter::Bind(ClassBuilder<LevelStarter>& c)
{
    c.Field("startNextUpdate", &LevelStarter::startNextUpdate);
    // The engine calls Update by its bound name, so private access does not keep it from running
    // each frame.
    c.Method("Update", &LevelStarter::Update, Access::Private);
}

void RegisterTandrelProbes(Oxbind::AssemblyBuilder& assembly)
{
    assembly.Class<TandrelTests::HookProbe>().Class<TandrelTests::EventProbe>().Class<TandrelTests::LevelStarter>();
}

void GameScripts::SetUp()
{
    GameNotes().clear();
    gNextSpawnedId = 100;
    // The module classes and internal calls are registered before the base SetUp, so they are
    // known by the time the base brings up the engine.
    AddModuleClassRegistration(&RegisterAnimationClasses);
    AddModuleClassRegistration(&RegisterUIClasses);
    RegisterPlayerInternalCalls();
    RegisterAnimationInternalCalls();
    RegisterUIInternalCalls();
    ScriptSceneFixture::SetUp();
    // A fixed seed makes the scripts' random draws the same in each run.
    GetScriptingRand().SetSeed(7);
    // Installed before any script stores a preference, so the scripts' slot resolves to the counting
    // call on its first use.
    RouteInternalCall(kTrySetInt, &CountedTrySetInt, gStoreInt);
    gIntWrites = 0;
    // The scene's leaderboard service signs in the local player "G:me".
    GameKitService::Reset();
    // Queued work and the platform's static state would otherwise carry a previous test's sign-in
    // into this one.
    GameCenter::ResetGameCenterQueues();
    QuarnEngine::SocialPlatforms::GameCenter::GameCenterPlatform::ResetStaticState();
    GameKitService::PlayerRecord me;
    me.id = "G:me";
    me.alias = "Me";
    GameKitService::SetLocalPlayer(me, false, true);
}

void GameScripts::TearDown()
{
    // Set only by Start, so a test that never starts the player does not shut down input it never
    // opened.
    if (m_InputStarted)
    {
        InputShutdown();
        SetAppController(nullptr);
    }
    // Lets go of completions a test may have held back, before the service is reset.
    GameKitService::HoldCompletions(false);
    GameKitService::Reset();
    GameCenter::ResetGameCenterQueues();
    ScriptSceneFixture::TearDown();
}

std::vector<TestAssembly> GameScripts::TestAssemblies() const
{
    return {{kQuarnEngineUIAssemblyName, &RegisterQuarnEngineUIAssembly}, {"Tandrel.Tests.dll", &RegisterTandrelProbes}};
}

DataFolderContent GameScripts::Content() const
{
    // The builder's default axes have no "Action": the game's one button is the primary one.
    DataFolderContent scene = ScriptSceneFixture::Content();
    // The base content is captured by value because the writer runs after this function has
    // returned. It must run first: it creates the input manager whose axes are then extended.
    return [scene](SerializedFileWriter& writer, const DataFolderFiles& files) {
        scene(writer, files);
        std::vector<Object*> managers;
        Object::FindObjectsOfType(ClassID_InputManager, &managers, false);
        InputAxis action("Action");
        action.MakeButton(StringToKey("mouse 0"), 0);
        static_cast<InputManager*>(managers.at(0))->GetAxes().push_back(action);
    };
}

void GameScripts::Start()
{
    ASSERT_TRUE(StartPlayer());
    // The view and its controller exist before the app controller is published and input starts,
    // since touches are delivered against this view. The first frame runs last, once everything is
    // in place.
    m_App._quarnView = std::make_shared<QuarnView>(CGRectMake(0, 0, 320, 568));
    m_App._rootController = std::make_shared<UIViewController>();
    SetAppController(&m_App);
    InputInit();
    m_InputStarted = true;
    Frame();
}

// Advances the game by one sixtieth of a second. A press spans two calls: the first sends the
// finger down, the next lifts it by itself, so Frame(true) followed by Frame() is a complete tap.
void GameScripts::Frame(bool press, CGPoint at)
{
    ++ScriptFrame();
    m_Clock.Advance(1.0 / 60.0);
    // Stays -1 when the finger neither lands nor lifts, and then no touch event is sent.
    int phase = -1;
    if (m_FingerDown)
    {
        // A press holds the button for one frame; the next press needs the finger lifted first.
        ASSERT_FALSE(press) << "presses need a frame between them, frame " << ScriptFrame();
        phase = UITouchPhaseEnded;
        m_FingerDown = false;
    }
    else if (press)
    {
        phase = UITouchPhaseBegan;
        m_FingerDown = true;
        m_Finger.location = at;
    }
    if (phase >= 0)
    {
        m_Finger.phase = phase;
        m_Finger.view = m_App._quarnView.get();
        // Equal locations mean the touch reports no movement; on release the finger is still where
        // it landed, as `at` is read only for a press.
        m_Finger.previousLocation = m_Finger.location;
        m_Finger.timestamp = ScriptFrame() / 60.0;
        iphone::OnProcessTouchEvents({&m_Finger}, {&m_Finger});
    }
    // Input is processed after the touch and before the loop, so scripts see a press within the
    // same frame.
    InputProcess();
    ASSERT_TRUE(PlayerLoop());
}

void GameScripts::Frames(int count)
{
    for (int i = 0; i < count; ++i)
        Frame();
}

Ref<GameObject> GameScripts::Inactive(const char* name)
{
    Ref<GameObject> object = New<GameObject>(System::String::New(name));
    // Deactivated before any component is added, which puts off the components' awakening until
    // Activate; fields can be set in between.
    object->SetActive(false);
    return object;
}

void GameScripts::Activate(Ref<QuarnEngine::Component> component)
{
    component->get_gameObject()->SetActive(true);
}

// Builds and wires the objects while they are inactive, then activates them in a fixed order:
// leaderboards, game, zone, ball, then the optional parts. `scene` receives references to what was
// made, and parts not asked for are left as they were.
void GameScripts::BuildScene(GameScene& scene, const SceneParts& parts)
{
    using namespace Tandrel;
    Ref<GameObject> managers = Inactive("Managers");
    if (parts.sceneManagers)
        scene.managers = managers->AddComponent<SceneManagers>();
    scene.game = managers->AddComponent<Game>();
    scene.ballManager = managers->AddComponent<BallManager>();
    scene.score = managers->AddComponent<ScoreManager>();
    scene.barManager = managers->AddComponent<BounceZoneBarManager>();
    Ref<LeaderboardManager> leaderboard = managers->AddComponent<LeaderboardManager>();
    scene.leaderboards = Inactive("LeaderBoards")->AddComponent<vx::vxLeaderBoardManager>();
    Ref<vx::LeaderBoardID> board = New<vx::LeaderBoardID>();
    // The script ids are taken from the leaderboard manager's own fields, so the mapping to
    // platform ids stays in step with what the game will report.
    board->quarnID = leaderboard->leaderboard_HighScore;
    board->iosID = "ios.best"_s;
    scene.leaderboards->leaderBoards->Add(board);
    for (Ref<System::String> key : {leaderboard->achievement_Score10, leaderboard->achievement_Score20, leaderboard->achievement_Score30,
                                    leaderboard->achievement_Score50, leaderboard->achievement_Score100})
    {
        Ref<vx::AchievementID> achievement = New<vx::AchievementID>();
        achievement->quarnID = key;
        achievement->iosID = "ios."_s + key;
        scene.leaderboards->achievements->Add(achievement);
    }
    Activate(scene.leaderboards);
    Ref<GameObject> zoneObject = Inactive("Zone");
    scene.zone = zoneObject->AddComponent<BounceZone>();
    scene.zone->barHeight = 0.5F;
    Ref<GameObject> ballObject = Inactive("Ball");
    ballObject->get_transform()->set_localPosition(QuarnEngine::Vector3(0.0F, -2.0F, 0.5F));
    Ref<QuarnEngine::Animator> ballAnimator = ballObject->AddComponent<QuarnEngine::Animator>();
    GiveOneStateController(ballAnimator->GetInstanceID(), 0.2F);
    scene.ball = ballObject->AddComponent<Ball>();
    scene.ball->animator = ballAnimator;
    // Without SceneManagers the components still exist but nothing links them, which lets tests
    // run the game with its managers absent.
    if (scene.managers != nullptr)
    {
        scene.managers->game = scene.game;
        scene.managers->ballManager = scene.ballManager;
        scene.managers->scoreManager = scene.score;
        scene.managers->bounceZone = scene.zone;
        scene.managers->bounceZoneBarManager = scene.barManager;
        scene.managers->leaderboardManager = leaderboard;
    }
    // The game, ball, score, bar and leaderboard managers sit on one object, so this wakes them
    // all, after the references above are set.
    Activate(scene.game);
    Activate(scene.zone);
    Activate(scene.ball);
    // The starter is made either here or after the launcher and bar, so a test can choose on which
    // side of them it is created and woken.
    if (parts.starter && parts.startBeforeLauncher)
    {
        scene.starter = Inactive("Starter")->AddComponent<TandrelTests::LevelStarter>();
        Activate(scene.starter);
    }
    if (parts.launcher)
    {
        scene.launcher = Inactive("Launcher")->AddComponent<BallLauncher>();
        scene.launcher->ball = scene.ball;
        Activate(scene.launcher);
    }
    if (parts.bar)
    {
        Ref<GameObject> barObject = Inactive("Bar");
        scene.barSprite = barObject->AddComponent<QuarnEngine::SpriteRenderer>();
        Ref<QuarnEngine::Animator> barAnimator = barObject->AddComponent<QuarnEngine::Animator>();
        GiveOneStateController(barAnimator->GetInstanceID(), parts.barClipLength);
        scene.bar = barObject->AddComponent<BounceZoneBarController>();
        scene.bar->closedBorder = scene.barSprite;
        scene.bar->animator = barAnimator;
        Activate(scene.bar);
    }
    if (parts.starter && !parts.startBeforeLauncher)
    {
        scene.starter = Inactive("Starter")->AddComponent<TandrelTests::LevelStarter>();
        Activate(scene.starter);
    }
    if (parts.restart)
    {
        scene.restart = Inactive("Restart")->AddComponent<RestartOnGameOver>();
        Activate(scene.restart);
    }
}

// Each listed component stands for its whole object, so destroying the game's object takes the
// other managers with it. Parts that were never built or are already destroyed are skipped.
void GameScripts::DestroyScene(GameScene& scene)
{
    const Ref<QuarnEngine::Component> parts[] = {scene.game, scene.zone, scene.ball, scene.launcher, scene.bar, scene.starter, scene.restart};
    for (const Ref<QuarnEngine::Component>& part : parts)
        if (QuarnEngine::Object::op_Implicit(part))
            QuarnEngine::Object::Destroy(part->get_gameObject());
}

int GameScripts::NullReferenceErrors() const
{
    int count = 0;
    // Each message adds 0 or 1, so one that mentions the exception twice still counts once.
    for (const std::string& message : LogMessages())
        count += message.find("NullReferenceException") != std::string::npos;
    return count;
}

float GameScripts::PeekRange(float min, float max)
{
    // Draws from a copy, so the shared generator does not advance and the next script draw over
    // the same range gives the value returned here.
    ScriptingRand copy = GetScriptingRand();
    return RangedRandom(copy, min, max);
}

int GameScripts::PreferenceWrites()
{
    // Counts int writes since SetUp, including any made while the scene was built; compare two
    // readings to measure a single step.
    return gIntWrites;
}

Ref<Tandrel::ScoreCounterDisplay> GameScripts::ScoreCounter()
{
    Ref<GameObject> object = Inactive("Counter");
    Ref<QuarnEngine::UI::Text> text = object->AddComponent<QuarnEngine::UI::Text>();
    Ref<QuarnEngine::Animator> pop = object->AddComponent<QuarnEngine::Animator>();
    GiveOneStateController(pop->GetInstanceID(), 0.25F);
    Ref<Tandrel::ScoreCounterDisplay> counter = object->AddComponent<Tandrel::ScoreCounterDisplay>();
    counter->uiText = text;
    counter->animator = pop;
    // Fetched and not added, because the Text component brings a CanvasRenderer onto its object.
    counter->canvasRenderer = object->GetComponent<QuarnEngine::CanvasRenderer>();
    Activate(counter);
    return counter;
}
