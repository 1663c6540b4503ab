// The game's scene as the builder writes it and the player loads it: the awake order the game's
// components rely on, and every reference between them resolved to the loaded objects.

#include <algorithm>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Sprite.h"
#include "Scripts/Tandrel/game/BackgroundColorController.h"
#include "Scripts/Tandrel/game/Ball.h"
#include "Libraries/Interstitiel/Interstitiel.h"
#include "Platform/AdMediation/AdMediation.h"
#include "Scripts/Tandrel/game/BounceZoneBar.h"
#include "Scripts/Tandrel/game/Game.h"
#include "Scripts/Tandrel/game/SceneManagers.h"
#include "Scripts/Tandrel/game/ScoreManager.h"
#include "Scripts/Tandrel/game/Tutorial.h"
#include "Runtime/Camera/RenderManager.h"
#include "Tests/Runtime/Player/PlayerGLESFixture.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/SettingsSeams.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/GameScene.h"

using Oxbind::Ref;
using ::testing::IsEmpty;

namespace
{
// The game's scene starts the mediation SDK as it wakes and asks for the cross-promotion
// interstitial: their plug-ins' entries, as the player program registers them. It draws on OpenGL ES
// (its share service renders the camera into a texture as it wakes) over the game's screen.
class GameSceneBase : public PlayerFixture
{
protected:
    void SetUp() override
    {
        admediation::RegisterNativeFunctions();
        Interstitiel::RegisterNativeFunctions();
        PlayerFixture::SetUp();
    }
    void BeforeFirstLevel() override
    {
        GetRecordingScreenManager()->SetScreen(640, 1136, false);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 640, 1136));
    }
};
class GameScene : public PlayerGLESFixtureOn<GameSceneBase>
{
protected:
    int SurfaceWidth() const override { return 640; }
    int SurfaceHeight() const override { return 1136; }
};

// The script object of the first script component of the class on the named game object.
template <class T>
Ref<T> ScriptOn(const char* objectName, const char* className)
{
    Quarn::GameObject* object = FindGameObject(objectName);
    if (object == nullptr)
        return nullptr;
    for (int i = 0; i < object->GetComponentCount(); ++i)
    {
        Quarn::Component& component = object->GetComponentAtIndex(i);
        if (component.GetClassID() == ClassID_MonoBehaviour && static_cast<MonoBehaviour&>(component).GetScriptClassName() == className)
            return Ref<T>::FromObject(static_cast<System::Object*>(static_cast<MonoBehaviour&>(component).GetInstance()));
    }
    return nullptr;
}

template <class T>
Ref<T> PrivateField(Ref<System::Object> object, const char* name)
{
    Ref<T> value;
    OxbindObject* raw = reinterpret_cast<OxbindObject*>(object.Get());
    oxbind_field_get_value(raw, oxbind_class_get_field_from_name(oxbind_object_get_class(raw), name), &value);
    return value;
}

std::string ClassOf(Ref<System::Object> object)
{
    return oxbind_class_get_name(oxbind_object_get_class(reinterpret_cast<OxbindObject*>(object.Get())));
}

std::vector<std::string> ErrorLines(const LogCapture& log)
{
    std::vector<std::string> errors;
    for (const CapturedLogEntry& entry : log.Entries())
        if (entry.type == LogType_Error || entry.type == LogType_Exception || entry.type == LogType_Assert)
            errors.push_back(entry.message);
    return errors;
}

// Registration order is awake order: the lookup object first (every component finds the game
// through it), the bar controller before the ball and the tutorial, and RestartOnGameOver before
// every other game-over listener.
TEST_P(GameScene, AwakesInTheOrderThePlayNeeds)
{
    ASSERT_TRUE(StartPlayer());
    m_Clock.Advance(1.0 / 60.0);
    ASSERT_TRUE(PlayerLoop());
    EXPECT_THAT(ErrorLines(m_Log), IsEmpty());

    Ref<Tandrel::SceneManagers> managers = Tandrel::SceneManagers::get_Instance();
    ASSERT_NE(managers, nullptr);
    EXPECT_EQ(managers, ScriptOn<Tandrel::SceneManagers>(kSceneManagersName, "SceneManagers"));
    ASSERT_NE(managers->game, nullptr);
    std::vector<std::string> registered;
    for (const Ref<Tandrel::GameBehaviour>& behaviour : *PrivateField<Tandrel::Game::BehaviourList>(managers->game, "gameBehaviours"))
        registered.push_back(ClassOf(behaviour));
    const auto at = [&registered](const char* name) {
        return std::find(registered.begin(), registered.end(), name) - registered.begin();
    };
    for (const char* name : {"BounceZoneBarController", "Ball", "Tutorial", "RestartOnGameOver", "ScoreManager"})
        ASSERT_LT(at(name), long(registered.size())) << name << " is not registered";
    EXPECT_LT(at("BounceZoneBarController"), at("Ball"));
    EXPECT_LT(at("BounceZoneBarController"), at("Tutorial"));

    Ref<Oxbind::Array<System::Delegate>> listeners = managers->game->onGameOver->GetInvocationList();
    ASSERT_GE(listeners->get_Length(), 7);
    EXPECT_EQ(ClassOf(listeners->Data()[0]->get_Target()), "RestartOnGameOver");
    std::vector<std::string> listenerClasses;
    for (int i = 0; i < listeners->get_Length(); ++i)
        listenerClasses.push_back(ClassOf(listeners->Data()[i]->get_Target()));
    EXPECT_THAT(listenerClasses, ::testing::IsSupersetOf({"ScoreManager", "GameOverScreenController", "BounceZoneBarController",
                                                          "BackgroundColorController", "MusicController", "SoundOnGameOver"}));
}

// Every public reference of every game component names a live object of the loaded scene; the ones
// that name engine objects find the objects the builder meant.
TEST_P(GameScene, EveryReferenceOfTheGamesComponentsResolves)
{
    ASSERT_TRUE(StartPlayer());
    m_Clock.Advance(1.0 / 60.0);
    ASSERT_TRUE(PlayerLoop());

    TypeInfo* engineObject = QuarnEngine::Object::StaticClass();
    std::vector<Object*> behaviours;
    Object::FindObjectsOfType(ClassID_MonoBehaviour, &behaviours, true);
    int checked = 0;
    for (Object* object : behaviours)
    {
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*object);
        OxbindObject* instance = reinterpret_cast<OxbindObject*>(behaviour.GetInstance());
        ASSERT_NE(instance, nullptr) << behaviour.GetScriptClassName();
        for (TypeInfo* klass = oxbind_object_get_class(instance); klass != nullptr; klass = oxbind_class_get_parent(klass))
        {
            if (std::string(oxbind_class_get_namespace(klass)) != "Tandrel")
                break;
            void* iterator = nullptr;
            while (FieldInfo* field = oxbind_class_get_fields(klass, &iterator))
            {
                const uint32_t flags = oxbind_field_get_flags(field);
                TypeInfo* type = oxbind_type_get_class_or_element_class(oxbind_field_get_type(field));
                if ((flags & 0x10) != 0 || (flags & 0x7) != 0x6 || type == nullptr || !oxbind_class_is_subclass_of(type, engineObject, false))
                    continue;
                OxbindObject* value = nullptr;
                oxbind_field_get_value(instance, field, &value);
                SCOPED_TRACE(behaviour.GetGameObject().GetName() + std::string(".") + behaviour.GetScriptClassName() + "." +
                             oxbind_field_get_name(field));
                ASSERT_NE(value, nullptr);
                EXPECT_NE(Scripting::GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObject*>(value)), nullptr) << "not live";
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 30) << "the walk saw the references";

    Ref<Tandrel::BallLauncher> launcher = ScriptOn<Tandrel::BallLauncher>("Launcher", "BallLauncher");
    Ref<Tandrel::Ball> ball = ScriptOn<Tandrel::Ball>("Ball", "Ball");
    ASSERT_NE(launcher, nullptr);
    EXPECT_EQ(launcher->ball, ball);
    EXPECT_EQ(ScriptOn<Tandrel::Tutorial>("Tutorial", "Tutorial")->bounceZoneBarController,
              ScriptOn<Tandrel::BounceZoneBarController>("Bar", "BounceZoneBarController"));
    Ref<Tandrel::BackgroundColorController> colors = ScriptOn<Tandrel::BackgroundColorController>("Background Colors", "BackgroundColorController");
    ASSERT_NE(colors, nullptr);
    EXPECT_EQ(colors->backgroundCamera, QuarnEngine::Camera::get_main());
    EXPECT_STREQ(colors->backgroundOpaqueShadow->get_gameObject()->get_name()->ToUTF8().c_str(), "Backdrop");
    EXPECT_EQ(ScriptOn<Tandrel::BounceZoneBarController>("Bar", "BounceZoneBarController")->closedBorder->get_gameObject()->get_name()->ToUTF8(),
              "Bar");
    // The scene hears through the game camera.
    AudioListener* listener = GetAudioManager().GetAudioListener();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->GetGameObject().GetName(), std::string(kGameCameraName));
    // The level started: the game-over screen is hidden until the game over.
    Ref<QuarnEngine::GameObject> screen = ScriptOn<Tandrel::GameOverScreenController>("Canvas", "GameOverScreenController")->gameOverScreenRoot;
    EXPECT_EQ(screen->get_name()->ToUTF8(), kGameOverScreenName);
    EXPECT_FALSE(screen->get_activeSelf());
}
// The scene asks for the game's frame rate as it wakes, at the component's default: the engine keeps
// it and hands it to the shell, whose display link then fires on every refresh (an unset rate, -1,
// would make it every second one).
TEST_P(GameScene, AsksTheEngineForMoreFramesThanTheScreenShowsAsItWakes)
{
    PlayerEvents().clear();
    ASSERT_TRUE(StartPlayer());
    m_Clock.Advance(1.0 / 60.0);
    ASSERT_TRUE(PlayerLoop());
    EXPECT_EQ(GetTargetFrameRate(), 1000);
    EXPECT_EQ(PlayerEventsStartingWith("FramerateChange "), std::vector<std::string>{"FramerateChange 1000"});
}
INSTANTIATE_TEST_SUITE_P(GLES, GameScene, ::testing::Values(QuarnTest::GLESVersion::kGLES2), QuarnTest::GLESVersionName);
} // namespace
