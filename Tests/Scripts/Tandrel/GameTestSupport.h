#pragma once
// The game's components as the player runs them: scenes made through the scripting interface (each
// object made inactive, wired, then activated, so awake order is the order of activation), frames of
// 1/60 s with the "Action" button fed by a finger on the game view, the script generator seeded, and
// probes of the test's own assembly ("Tandrel.Tests.dll") that note what they see.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Classes/QuarnAppController.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/UIKit/Touch.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/Tandrel/game/Ball.h"
#include "Scripts/Tandrel/game/BounceZone.h"
#include "Scripts/Tandrel/game/BounceZoneBar.h"
#include "Scripts/Tandrel/game/Game.h"
#include "Scripts/Tandrel/game/RestartOnGameOver.h"
#include "Scripts/Tandrel/game/SceneManagers.h"
#include "Scripts/Tandrel/game/ScoreManager.h"
#include "Scripts/Tandrel/game/ServiceManagers.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/ScriptSceneFixture.h"

using Oxbind::Ref;

namespace QuarnEngine
{
class SpriteRenderer;
class Animator;
}
namespace Tandrel
{
class ScoreCounterDisplay;
}
namespace vx
{
class vxLeaderBoardManager;
}

// What the probes noted, in order.
std::vector<std::string>& GameNotes();

namespace TandrelTests
{
// Notes "<id> start <FirstLevelStart>" at each OnStartLevel; on request destroys another probe at
// once, makes a new probe (once) or throws there.
class HookProbe : public Tandrel::GameBehaviour
{
    OXBIND_CLASS(HookProbe, Tandrel::GameBehaviour)
public:
    int32_t id = 0;
    Ref<HookProbe> destroyAtStartLevel;
    bool spawnAtStartLevel = false;
    bool throwAtStartLevel = false;

    void OnStartLevel() override;

protected:
    void OnAwake() override;
};

// Listens to the controller's events and notes them; the throwing one fails every time it hears one.
class EventProbe : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(EventProbe, QuarnEngine::MonoBehaviour)
public:
    Ref<System::String> label;
    void OnStartLevelEvent();
    void OnGameOverEvent();
    void OnBallBounce(int32_t bounceCount, int32_t bounceBackCount, bool bottomBar);
    void OnActiveBar();
    void OnBallExit();
    void OnBallLaunch();
    void Fail();
};

// Starts a level from its Update when asked: a level start inside a frame at a chosen update order.
class LevelStarter : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(LevelStarter, QuarnEngine::MonoBehaviour)
public:
    bool startNextUpdate = false;

private:
    void Update();
};
} // namespace TandrelTests

void RegisterTandrelProbes(Oxbind::AssemblyBuilder& assembly);

// Routes the scripts' internal call `name` to `replacement`, keeping the engine's in `engine` for it to
// call on. Install it before the scripts' first call, which resolves their slot.
template <class F>
void RouteInternalCall(const char* name, F replacement, F& engine)
{
    if (engine == nullptr)
        engine = reinterpret_cast<F>(const_cast<void*>(oxbind_lookup_internal_call(name)));
    oxbind_add_internal_call(name, reinterpret_cast<const void*>(replacement));
}

// A field of a script object read by its record, as the engine reads serialized fields.
template <class T>
T& ScriptField(Ref<System::Object> object, const char* name)
{
    OxbindObject* raw = reinterpret_cast<OxbindObject*>(object.GetObject());
    FieldInfo* field = oxbind_class_get_field_from_name(oxbind_object_get_class(raw), name);
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(raw) + oxbind_field_get_offset(field));
}

// The game's objects, made by GameScripts::BuildScene; absent parts stay null. Lives on the stack.
struct GameScene
{
    Ref<Tandrel::SceneManagers> managers;
    Ref<Tandrel::Game> game;
    Ref<Tandrel::BallManager> ballManager;
    Ref<Tandrel::ScoreManager> score;
    Ref<Tandrel::BounceZoneBarManager> barManager;
    Ref<Tandrel::BounceZone> zone;
    Ref<Tandrel::Ball> ball;
    Ref<Tandrel::BallLauncher> launcher;
    Ref<Tandrel::BounceZoneBarController> bar;
    Ref<QuarnEngine::SpriteRenderer> barSprite;
    Ref<TandrelTests::LevelStarter> starter;
    Ref<Tandrel::RestartOnGameOver> restart;
    Ref<TandrelTests::EventProbe> probe;
    // The leaderboard service with the board "HighScore" ("ios.best") and the five achievements
    // ("ios.<key>"); its Awake starts the authentication.
    Ref<vx::vxLeaderBoardManager> leaderboards;
};

struct SceneParts
{
    bool sceneManagers = true;
    bool launcher = false;
    bool bar = false;
    // Made after the launcher (updated after it) unless startBeforeLauncher.
    bool starter = false;
    bool startBeforeLauncher = false;
    bool restart = false;
    // Length of the bar's one-state clip, seconds.
    float barClipLength = 0.25F;
};

class GameScripts : public ScriptSceneFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {}}}; }
    // The UI library's assembly: the score displays write its texts.
    std::vector<TestAssembly> TestAssemblies() const override;
    DataFolderContent Content() const override;
    bool RegistersModuleClasses() const override { return true; }

    // Starts the player and the touch input (frame 1 runs).
    void Start();
    // One frame as the shell runs it; a press puts a finger down in this frame at `at`, in points of the
    // 320 × 568 game view from its top left (lifted there in the next).
    void Frame(bool press = false, CGPoint at = CGPoint{160.0f, 300.0f});
    void Frames(int count);

    // Made between frames; returns the objects.
    void BuildScene(GameScene& scene, const SceneParts& parts);
    // Destroys every object of the scene (at the end of the frame).
    static void DestroyScene(GameScene& scene);
    // An inactive game object that a later Activate wakes.
    static Ref<QuarnEngine::GameObject> Inactive(const char* name);
    static void Activate(Ref<QuarnEngine::Component> component);

    // Error lines of the log that name a null reference.
    int NullReferenceErrors() const;
    // The scripts' random generator's next float draw for (min, max), without advancing it.
    static float PeekRange(float min, float max);
    // How often a script stored an int preference since SetUp.
    static int PreferenceWrites();
    // The in-game counter on an object of its own, with its text, pop animator and canvas renderer.
    static Ref<Tandrel::ScoreCounterDisplay> ScoreCounter();

private:
    QuarnAppController m_App;
    UITouch m_Finger;
    bool m_InputStarted = false;
    bool m_FingerDown = false;
};
