#include "Tools/DataBuilder/GameScene.h"

#include <initializer_list>
#include <map>
#include <vector>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Mesh/MeshRenderer.h"
#include "Runtime/Filters/Mesh/SpriteRenderer.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Graphics/SpriteFrame.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingUtility.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Scripts/QuarnEngine.UI/EventSystems/EventSystem.h"
#include "Scripts/QuarnEngine.UI/EventSystems/TouchInputModule.h"
#include "Scripts/QuarnEngine.UI/QuarnEngineUIAssembly.h"
#include "Scripts/QuarnEngine.UI/UI/GraphicRaycaster.h"
#include "Scripts/QuarnEngine.UI/UI/FontData.h"
#include "Scripts/QuarnEngine.UI/UI/Button.h"
#include "Scripts/QuarnEngine.UI/UI/Image.h"
#include "Scripts/QuarnEngine.UI/UI/Layout/CanvasScaler.h"
#include "Scripts/QuarnEngine.UI/UI/Text.h"
#include "Scripts/QuarnEngine/Events/PersistentCall.h"
#include "Platform/Oxbind/List.h"
#include "Scripts/QuarnEngine/Animator.h"
#include "Scripts/QuarnEngine/Audio.h"
#include "Scripts/QuarnEngine/Camera.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Scripts/QuarnEngine/Font.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/QuarnEngine/Renderer.h"
#include "Scripts/QuarnEngine/Sprite.h"
#include "Scripts/Tandrel/TandrelAssembly.h"
#include "Scripts/Tandrel/game/BackgroundColorController.h"
#include "Scripts/Tandrel/game/Ball.h"
#include "Scripts/Tandrel/game/BounceZone.h"
#include "Scripts/Tandrel/game/BounceZoneBar.h"
#include "Scripts/Tandrel/game/FontLocalisation.h"
#include "Scripts/Tandrel/game/Game.h"
#include "Scripts/Tandrel/Services/vxFacebookManager.h"
#include "Scripts/Tandrel/Services/vxLeaderBoardManager.h"
#include "Scripts/Tandrel/Services/vxSharing.h"
#include "Scripts/Tandrel/game/GameOverScreenCounterDisplays.h"
#include "Scripts/Tandrel/game/RestartOnGameOver.h"
#include "Scripts/Tandrel/game/SceneManagers.h"
#include "Scripts/Tandrel/game/ScoreCounterDisplay.h"
#include "Scripts/Tandrel/game/ReviewManager.h"
#include "Scripts/Tandrel/game/ScoreManager.h"
#include "Scripts/Tandrel/game/ServiceManagers.h"
#include "Scripts/Tandrel/game/Sounds.h"
#include "Scripts/Tandrel/game/StartComponents.h"
#include "Scripts/Tandrel/game/Tutorial.h"
#include "Scripts/Tandrel/game/UIButtonAction.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/GameAssets.h"

using Oxbind::Ref;
using Quarn::Component;
using Quarn::GameObject;

namespace
{
// The play zone, in world units: the camera sees 10 units high around it.
constexpr float kZoneWidth = 5.0F;
constexpr float kZoneHeight = 8.0F;
constexpr float kBarHeight = 0.25F;
constexpr float kWallThickness = 0.1F;

// The script object of an engine object (a script component's own, or the wrapper the scripts see);
// null for none.
template <class T>
Ref<T> ScriptFace(Object* object)
{
    if (object == nullptr)
        return nullptr;
    return Ref<T>::FromObject(static_cast<System::Object*>(Scripting::ScriptingWrapperFor(object)));
}
template <class T>
Ref<T> ScriptFace(Object& object)
{
    return ScriptFace<T>(&object);
}

// A serialized field the scripts keep to themselves, set by its record as the loader sets it.
template <class T>
void SetScriptField(System::Object* object, const char* name, const T& value)
{
    OxbindObject* raw = reinterpret_cast<OxbindObject*>(object);
    oxbind_field_set_value(raw, oxbind_class_get_field_from_name(oxbind_object_get_class(raw), name), &value);
}

// A click that calls `method` (no argument) of `target`, as a persistent call of the button's event.
void StoreClick(Ref<QuarnEngine::UI::Button> button, Ref<QuarnEngine::Object> target, const char* method)
{
    using namespace QuarnEngine::Events;
    const auto set = [](System::Object* object, Oxbind::TypeInfo* klass, const char* name, const auto& value) {
        oxbind_field_set_value(reinterpret_cast<OxbindObject*>(object), oxbind_class_get_field_from_name(klass, name), &value);
    };
    Ref<PersistentCall> call = Oxbind::New<PersistentCall>();
    set(call.Get(), PersistentCall::StaticClass(), "m_Target", target);
    set(call.Get(), PersistentCall::StaticClass(), "m_MethodName", System::String::New(method));
    set(call.Get(), PersistentCall::StaticClass(), "m_Mode", PersistentListenerMode::Void);
    auto calls = Oxbind::New<System::Collections::Generic::List<PersistentCall>>();
    calls->Add(call);
    Ref<PersistentCallGroup> group = Oxbind::New<PersistentCallGroup>();
    set(group.Get(), PersistentCallGroup::StaticClass(), "m_Calls", calls);
    Ref<QuarnEventBase> event = button->get_onClick();
    set(event.Get(), QuarnEventBase::StaticClass(), "m_PersistentCalls", group);
}

class SceneWriter
{
public:
    SceneWriter(SerializedFileWriter& writer, const DataFolderFiles& files) : m_Writer(writer), m_Files(files) {}

    // Only the transform awakes in the builder: every other component is attached bare, so the
    // builder runs no script message and lays out no text; the player awakes them as it loads them.
    GameObject& Make(const char* name, GameObject* parent, std::initializer_list<Component*> components, bool active = true,
                     int transformClass = ClassID_Transform)
    {
        GameObject& gameObject = NewBuilderObject<GameObject>(ClassID_GameObject);
        gameObject.SetName(name);
        gameObject.AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        Transform& transform = NewBuilderObject<Transform>(transformClass);
        gameObject.AddComponentInternal(&transform);
        if (parent != nullptr)
            transform.SetParent(&parent->GetComponentTransform(), Transform::kSetParentLocalValuesStay);
        if (active)
            gameObject.Activate();
        for (Component* component : components)
            GameObject::AddComponentInternal(gameObject, *component);
        return gameObject;
    }
    GameObject& MakeRect(const char* name, GameObject* parent, std::initializer_list<Component*> components, Vector2f anchor,
                         Vector2f position, Vector2f size, bool active = true)
    {
        GameObject& gameObject = Make(name, parent, components, active, ClassID_RectTransform);
        UI::RectTransform& rect = static_cast<UI::RectTransform&>(gameObject.GetComponentTransform());
        rect.SetAnchorMin(anchor);
        rect.SetAnchorMax(anchor);
        rect.SetPivot(Vector2f(0.5F, 0.5F));
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition(position);
        return gameObject;
    }

    // A script asset written elsewhere (the one an animation's binding names) serves its class.
    void UseScript(MonoScript* script)
    {
        if (script != nullptr)
            m_Scripts[script->GetAssemblyName() + "|" + script->GetNameSpace() + "." + script->GetScriptClassName()] = script;
    }

    // A script component of the class, its script asset written once per class.
    template <class T>
    Ref<T> Add(GameObject& gameObject, const char* className, const char* nameSpace = "Tandrel", const char* assembly = kTandrelAssemblyName)
    {
        MonoScript*& script = m_Scripts[std::string(assembly) + "|" + nameSpace + "." + className];
        if (script == nullptr)
            script = &AddScriptAsset(m_Writer, m_Files.mainData, className, nameSpace, assembly);
        MonoBehaviour& behaviour = NewBuilderObject<MonoBehaviour>(ClassID_MonoBehaviour);
        behaviour.SetScript(PPtr<MonoScript>(script));
        GameObject::AddComponentInternal(gameObject, behaviour);
        return Ref<T>::FromObject(static_cast<System::Object*>(behaviour.GetInstance()));
    }

    // A canvas text in the UI library's assembly, centred, in the game's font.
    Ref<QuarnEngine::UI::Text> AddText(GameObject& gameObject, const GameAssets& assets, const char* text, int fontSize,
                                       QuarnEngine::Color color = QuarnEngine::Color(1.0F, 1.0F, 1.0F, 1.0F))
    {
        Ref<QuarnEngine::UI::Text> uiText = Add<QuarnEngine::UI::Text>(gameObject, "Text", "QuarnEngine.UI", kQuarnEngineUIAssemblyName);
        Ref<QuarnEngine::UI::FontData> fontData;
        oxbind_field_get_value(reinterpret_cast<OxbindObject*>(uiText.Get()),
                               oxbind_class_get_field_from_name(QuarnEngine::UI::Text::StaticClass(), "m_FontData"), &fontData);
        if (fontData != nullptr)
        {
            fontData->set_font(ScriptFace<QuarnEngine::Font>(assets.font));
            fontData->set_fontSize(fontSize);
            fontData->set_alignment(QuarnEngine::TextAnchor::MiddleCenter);
        }
        SetScriptField(uiText.Get(), "m_Text", System::String::New(text));
        SetScriptField(uiText.Get(), "m_Color", color);
        return uiText;
    }

    void Write(GameObject& root) { AddHierarchy(m_Writer, m_Files.mainData, root); }
    void WriteAsset(Object& asset) { m_Writer.AddObject(m_Files.sharedAssets, asset); }

private:
    SerializedFileWriter& m_Writer;
    const DataFolderFiles& m_Files;
    std::map<std::string, MonoScript*> m_Scripts;
};

// Without a material of its own a sprite draws with the sprites' default material of the built-in
// resources, referenced there by its file id as a scene made in an editor references it.
SpriteRenderer& NewSpriteRenderer(Sprite* sprite, Quarn::Material* material = nullptr)
{
    SpriteRenderer& renderer = NewBuilderObject<SpriteRenderer>(ClassID_SpriteRenderer);
    renderer.SetSprite(sprite);
    renderer.SetMaterialCount(1);
    if (material != nullptr)
        renderer.SetMaterial(material, 0);
    else
        renderer.SetMaterial(PPtr<Quarn::Material>(GetPersistentManager().GetInstanceIDFromPathAndFileID(kResourcePath, kSpritesDefaultMaterialLocalID)), 0);
    return renderer;
}

AudioSource& NewAudioSource(AudioClip* clip, bool music)
{
    AudioSource& source = NewBuilderObject<AudioSource>(ClassID_AudioSource);
    source.SetAudioClip(clip);
    source.SetPlayOnAwake(music);
    source.SetLoop(music);
    return source;
}

// Each setter but the plain ones lays the text out at once, which needs its font: without one the
// mesh keeps the defaults and no text.
TextMesh& NewTextMesh(const GameAssets& assets, const char* text, float characterSize)
{
    TextMesh& mesh = NewBuilderObject<TextMesh>(ClassID_TextMesh);
    mesh.SetFontSize(64);
    // Centred on its object.
    mesh.SetAnchor(4);
    mesh.SetAlignment(1);
    if (assets.font != nullptr)
    {
        mesh.SetFont(assets.font);
        mesh.SetCharacterSize(characterSize);
        mesh.SetColor(ColorRGBA32(40, 40, 40, 255));
        mesh.SetText(text);
    }
    return mesh;
}

MeshRenderer& NewTextRenderer(const GameAssets& assets)
{
    MeshRenderer& renderer = NewBuilderObject<MeshRenderer>(ClassID_MeshRenderer);
    if (assets.fontMaterial != nullptr)
    {
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(assets.fontMaterial, 0);
    }
    return renderer;
}

// The English translations: the texts of the scene and the share message, whose "XXX" becomes the
// score and "YYY" the game's name.
constexpr const char kEnglishTranslations[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    "<Localisation>\n"
    "  <String id=\"ShareMessage\">I scored XXX on YYY! Can you beat me?</String>\n"
    "  <String id=\"TutorialTap\">TAP NOW!</String>\n"
    "  <String id=\"TapToPlay\">TAP TO PLAY</String>\n"
    "  <String id=\"Score\">Score</String>\n"
    "  <String id=\"Best\">Best</String>\n"
    "</Localisation>\n";

// A text resource of the build, listed under its path (a language code) in the resource manager.
void AddTranslations(SerializedFileWriter& writer, const DataFolderFiles& files, const char* code, const char* text)
{
    TextAsset& asset = NewBuilderObject<TextAsset>(ClassID_TextAsset);
    asset.SetName(code);
    asset.SetScript(text);
    writer.AddObject(files.sharedAssets, asset);
    // The builder's own manager of "mainData", not the process's.
    std::vector<Object*> managers;
    Object::FindObjectsOfType(ClassID_ResourceManager, &managers, true);
    if (managers.size() != 1)
    {
        ErrorString("The data builder found no single resource manager for the translations");
        return;
    }
    static_cast<ResourceManager*>(managers.front())->AddResource(code, PPtr<Object>(&asset));
}

// The translation of `id` that the localised text (a text mesh's or a canvas text's) sets as it awakes.
template <class T>
void Localise(Ref<T> text, const char* id)
{
    SetScriptField(text->localisedText.Get(), "localisationID", System::String::New(id));
}

Camera* GameCamera()
{
    std::vector<Object*> cameras;
    Object::FindObjectsOfType(ClassID_Camera, &cameras, true);
    for (Object* object : cameras)
        if (std::string(static_cast<Camera*>(object)->GetGameObject().GetName()) == kGameCameraName)
            return static_cast<Camera*>(object);
    return nullptr;
}

// The platform's ids of the game's board and achievements.
constexpr const char kLeaderboardIosID[] = "com.tandrel.game.highscore";
const struct
{
    Ref<System::String> Tandrel::LeaderboardManager::*key;
    const char* iosID;
} kAchievementIosIDs[] = {{&Tandrel::LeaderboardManager::achievement_Score10, "com.tandrel.game.score10"},
                          {&Tandrel::LeaderboardManager::achievement_Score20, "com.tandrel.game.score20"},
                          {&Tandrel::LeaderboardManager::achievement_Score30, "com.tandrel.game.score30"},
                          {&Tandrel::LeaderboardManager::achievement_Score50, "com.tandrel.game.score50"},
                          {&Tandrel::LeaderboardManager::achievement_Score100, "com.tandrel.game.score100"}};

struct TestSwitch
{
    const char* className;
    const char* field;
};
// The game's publisher id at the mediation SDK (configuration of the shipped scene).
const char kAdPublisherID[] = "5f3c9a1e7b2d4c608e1a9f0b3d7c2e41";
// Switches that change play for tests: a shipped scene keeps them off.
const TestSwitch kTestSwitches[] = {{"ScoreManager", "incrementScoreFasterForTest"},
                                    {"BounceZoneBarController", "infiniteActivationForTestPurpose"}};
} // namespace

void AddGameObjects(SerializedFileWriter& writer, const DataFolderFiles& files, const GameAssets& assets)
{
    using namespace Tandrel;
    SceneWriter scene(writer, files);
    scene.UseScript(assets.backgroundColorScript);

    // The scene hears through the game camera, as a game's scene does (the game's clips are 2D: where
    // it stands changes nothing).
    if (Camera* camera = GameCamera())
    {
        AudioListener& listener = NewBuilderObject<AudioListener>(ClassID_AudioListener);
        GameObject::AddComponentInternal(camera->GetGameObject(), listener);
        writer.AddObject(files.mainData, listener);
    }

    // The ad calls' owner survives scene loads (a root) and is awake before the policy starts the SDK.
    GameObject& adsCallsObject = scene.Make("AdsCallManager", nullptr, {});
    scene.Add<AdsCallManager>(adsCallsObject, "AdsCallManager")->adPublisherID = System::String::New(kAdPublisherID);

    // Fingers reach the canvas buttons through the event system and its touch module, which update
    // before the game's scripts.
    GameObject& eventSystemObject = scene.Make("EventSystem", nullptr, {});
    scene.Add<QuarnEngine::EventSystems::EventSystem>(eventSystemObject, "EventSystem", "QuarnEngine.EventSystems", kQuarnEngineUIAssemblyName);
    scene.Add<QuarnEngine::EventSystems::TouchInputModule>(eventSystemObject, "TouchInputModule", "QuarnEngine.EventSystems",
                                                           kQuarnEngineUIAssemblyName);

    // The lookup object awakes first; RestartOnGameOver subscribes to the game over before any other
    // listener, so a failing listener never keeps the next round from starting.
    GameObject& managersObject = scene.Make(kSceneManagersName, nullptr, {});
    Ref<SceneManagers> managers = scene.Add<SceneManagers>(managersObject, "SceneManagers");
    Ref<Game> game = scene.Add<Game>(managersObject, "Game");
    scene.Add<RestartOnGameOver>(managersObject, "RestartOnGameOver");
    scene.Add<FirstStartLevelOnStart>(managersObject, "FirstStartLevelOnStart");
    // At its default the game asks for more frames than the screen shows: the display link then fires
    // on every refresh, where an unset rate would draw every second one.
    scene.Add<ApplicationTargetFramerate>(managersObject, "ApplicationTargetFramerate");
    Ref<BallManager> ballManager = scene.Add<BallManager>(managersObject, "BallManager");
    Ref<BounceZoneBarManager> barManager = scene.Add<BounceZoneBarManager>(managersObject, "BounceZoneBarManager");
    Ref<ScoreManager> scoreManager = scene.Add<ScoreManager>(managersObject, "ScoreManager");
    Ref<LeaderboardManager> leaderboard = scene.Add<LeaderboardManager>(managersObject, "LeaderboardManager");
    Ref<AdsManager> ads = scene.Add<AdsManager>(managersObject, "AdsManager");
    Ref<ReviewManager> review = scene.Add<ReviewManager>(managersObject, "ReviewManager");
    Ref<ShareManager> share = scene.Add<ShareManager>(managersObject, "ShareManager");
    AudioSource& sharedSource = NewAudioSource(nullptr, false);
    GameObject& soundsObject = scene.Make("Sounds", &managersObject, {&sharedSource});
    Ref<SoundManager> soundManager = scene.Add<SoundManager>(soundsObject, "SoundManager");
    soundManager->soundAudioSource = ScriptFace<QuarnEngine::AudioSource>(sharedSource);
    scene.Add<SoundOnStartLevel>(soundsObject, "SoundOnStartLevel")->sound = ScriptFace<QuarnEngine::AudioClip>(assets.startSound);
    scene.Add<SoundOnGameOver>(soundsObject, "SoundOnGameOver")->sound = ScriptFace<QuarnEngine::AudioClip>(assets.gameOverSound);
    scene.Add<OnPlayerDeath_InterstitialOpportunity>(managersObject, "OnPlayerDeath_InterstitialOpportunity");
    scene.Add<ScreenshotOnGameOver>(managersObject, "ScreenshotOnGameOver");
    managers->game = game;
    managers->ballManager = ballManager;
    managers->scoreManager = scoreManager;
    managers->soundManager = soundManager;
    managers->bounceZoneBarManager = barManager;
    managers->adsManager = ads;
    managers->leaderboardManager = leaderboard;
    managers->reviewManager = review;
    managers->shareManager = share;
    GameObject& facebookObject = scene.Make("Facebook", &managersObject, {});
    scene.Add<vx::vxFacebookManager>(facebookObject, "vxFacebookManager", "vx");
    // The project's id; events go nowhere until the build sets the service's hosts.
    SetScriptField(scene.Add<AnalyticsManager>(managersObject, "AnalyticsManager").Get(), "quarnAnalitycsProjectId",
                   System::String::New("tandrel-analytics-project"));

    // The service maps the game's keys to the platform's ids; it survives scene loads, so it is a root.
    GameObject& leaderBoardsObject = scene.Make("LeaderBoards", nullptr, {});
    Ref<vx::vxLeaderBoardManager> leaderBoards = scene.Add<vx::vxLeaderBoardManager>(leaderBoardsObject, "vxLeaderBoardManager", "vx");
    Ref<vx::LeaderBoardID> board = Oxbind::New<vx::LeaderBoardID>();
    board->quarnID = leaderboard->leaderboard_HighScore;
    board->iosID = System::String::New(kLeaderboardIosID);
    leaderBoards->leaderBoards->Add(board);
    for (const auto& row : kAchievementIosIDs)
    {
        Ref<vx::AchievementID> achievement = Oxbind::New<vx::AchievementID>();
        achievement->quarnID = leaderboard.Get()->*row.key;
        achievement->iosID = System::String::New(row.iosID);
        leaderBoards->achievements->Add(achievement);
    }

    // The share sheet's service: its Awake adds the GeneralSharing that does the work.
    GameObject& sharingObject = scene.Make("Sharing", nullptr, {});
    scene.Add<vx::vxSharingManager>(sharingObject, "vxSharingManager", "vx");

    // The language, then the fonts of its scheme: both awake before any text asks for them.
    AddTranslations(writer, files, "en", kEnglishTranslations);
    GameObject& languageObject = scene.Make("Language", nullptr, {});
    scene.Add<Language>(languageObject, "Language");
    GameObject& fontsObject = scene.Make("FontLocalisation", nullptr, {});
    Ref<FontLocalisation> fonts = scene.Add<FontLocalisation>(fontsObject, "FontLocalisation");
    GameObject& englishFontsObject = scene.Make("FontScheme_en", &fontsObject, {});
    Ref<FontLocalisationScheme> englishFonts = scene.Add<FontLocalisationScheme>(englishFontsObject, "FontLocalisationScheme");
    Ref<LanguageFont> gameFont = Oxbind::New<LanguageFont>();
    gameFont->font = ScriptFace<QuarnEngine::Font>(assets.font);
    englishFonts->fonts->Add(gameFont);
    Ref<LanguageFonts> english = Oxbind::New<LanguageFonts>();
    english->languageCode = System::String::New("en");
    english->fontLocalisationScheme = englishFonts;
    fonts->languageFonts->Add(english);

    // The zone, its walls and the bar: the bar controller registers before the ball (so a press
    // raises the bar before the ball's rebound test of the same frame) and before the tutorial (so
    // the tutorial's lock of the bar at a level start is not undone by the bar's own level start).
    GameObject& zoneObject = scene.Make("Bounce Zone", nullptr, {});
    Ref<BounceZone> zone = scene.Add<BounceZone>(zoneObject, "BounceZone");
    zone->zoneSize = QuarnEngine::Vector2(kZoneWidth, kZoneHeight);
    zone->barHeight = kBarHeight;
    managers->bounceZone = zone;
    const struct
    {
        const char* name;
        Vector3f position;
        Vector3f scale;
    } walls[] = {{"Wall Left", Vector3f(-(kZoneWidth + kWallThickness) * 0.5F, 0, 0), Vector3f(kWallThickness, kZoneHeight, 1)},
                 {"Wall Right", Vector3f((kZoneWidth + kWallThickness) * 0.5F, 0, 0), Vector3f(kWallThickness, kZoneHeight, 1)},
                 {"Wall Top", Vector3f(0, (kZoneHeight + kWallThickness) * 0.5F, 0), Vector3f(kZoneWidth + 2 * kWallThickness, kWallThickness, 1)}};
    for (const auto& wall : walls)
    {
        GameObject& wallObject = scene.Make(wall.name, &zoneObject, {&NewSpriteRenderer(assets.wallSprite)});
        wallObject.GetComponentTransform().SetLocalPosition(wall.position);
        wallObject.GetComponentTransform().SetLocalScale(wall.scale);
    }
    // The bar's sprite has its pivot at its bottom centre: it stands on the zone's bottom edge.
    SpriteRenderer& barSprite = NewSpriteRenderer(assets.barSprite);
    barSprite.SetEnabled(false);
    Behaviour& barAnimator = NewSceneAnimator(assets.bar.controller);
    GameObject& barObject = scene.Make("Bar", &zoneObject, {&barSprite, &barAnimator});
    barObject.GetComponentTransform().SetLocalPosition(Vector3f(0, -kZoneHeight * 0.5F, 0));
    Ref<BounceZoneBarController> bar = scene.Add<BounceZoneBarController>(barObject, "BounceZoneBarController");
    bar->closedBorder = ScriptFace<QuarnEngine::SpriteRenderer>(barSprite);
    bar->animator = ScriptFace<QuarnEngine::Animator>(barAnimator);
    AudioSource& barSource = NewAudioSource(nullptr, false);
    GameObject& barSoundObject = scene.Make("Bar Sound", &zoneObject, {&barSource});
    Ref<SoundOnBounceZoneBarActivation> barSound = scene.Add<SoundOnBounceZoneBarActivation>(barSoundObject, "SoundOnBounceZoneBarActivation");
    barSound->sound = ScriptFace<QuarnEngine::AudioClip>(assets.barSound);
    barSound->audioSource = ScriptFace<QuarnEngine::AudioSource>(barSource);

    // The ball waits a little below the middle of the zone.
    Behaviour& ballAnimator = NewSceneAnimator(assets.ballSquash.controller);
    AudioSource& ballSource = NewAudioSource(nullptr, false);
    GameObject& ballObject = scene.Make("Ball", nullptr, {&NewSpriteRenderer(assets.ballSprite), &ballAnimator, &ballSource});
    ballObject.GetComponentTransform().SetLocalPosition(Vector3f(0, -2.0F, 0));
    Ref<Ball> ball = scene.Add<Ball>(ballObject, "Ball");
    ball->animator = ScriptFace<QuarnEngine::Animator>(ballAnimator);
    Ref<SoundOnBallBounce> bounceSound = scene.Add<SoundOnBallBounce>(ballObject, "SoundOnBallBounce");
    bounceSound->sound = ScriptFace<QuarnEngine::AudioClip>(assets.bounceSound);
    bounceSound->audioSource = ScriptFace<QuarnEngine::AudioSource>(ballSource);

    GameObject& launcherObject = scene.Make("Launcher", nullptr, {});
    Ref<BallLauncher> launcher = scene.Add<BallLauncher>(launcherObject, "BallLauncher");
    launcher->ball = ball;
    scene.Add<SoundOnBallLaunch>(launcherObject, "SoundOnBallLaunch")->sound = ScriptFace<QuarnEngine::AudioClip>(assets.launchSound);

    // The first-run tutorial, its text (animated on unscaled time: it shows while the game is
    // frozen) and the tap hint (it plays out at the first launch of the scene).
    GameObject& tutorialObject = scene.Make("Tutorial", nullptr, {});
    Ref<Tutorial> tutorial = scene.Add<Tutorial>(tutorialObject, "Tutorial");
    tutorial->ball = ball;
    tutorial->bounceZoneBarController = bar;
    Behaviour& tutorialTextAnimator = NewSceneAnimator(assets.tutorialText.controller, true);
    GameObject& tutorialTextObject = scene.Make(
        "Tutorial Text", &tutorialObject, {&NewTextMesh(assets, "TAP NOW!", 0.1F), &NewTextRenderer(assets), &tutorialTextAnimator});
    tutorialTextObject.GetComponentTransform().SetLocalPosition(Vector3f(0, 0.5F, 0));
    Ref<TutorialText> tutorialText = scene.Add<TutorialText>(tutorialTextObject, "TutorialText");
    tutorialText->tutorial = tutorial;
    tutorialText->animator = ScriptFace<QuarnEngine::Animator>(tutorialTextAnimator);
    Localise(scene.Add<LocalisedTextMesh>(tutorialTextObject, "LocalisedTextMesh"), "TutorialTap");
    Behaviour& tapHintAnimator = NewSceneAnimator(assets.tapHint.controller);
    GameObject& tapHintObject =
        scene.Make("Tap Hint", &tutorialObject, {&NewTextMesh(assets, "TAP TO PLAY", 0.08F), &NewTextRenderer(assets), &tapHintAnimator});
    tapHintObject.GetComponentTransform().SetLocalPosition(Vector3f(0, -3.2F, 0));
    Ref<PlayAnimationOnBallLaunch> tapHint = scene.Add<PlayAnimationOnBallLaunch>(tapHintObject, "PlayAnimationOnBallLaunch");
    tapHint->animator = ScriptFace<QuarnEngine::Animator>(tapHintAnimator);
    Localise(scene.Add<LocalisedTextMesh>(tapHintObject, "LocalisedTextMesh"), "TapToPlay");

    // The backdrop: a square a little smaller than the screen behind the zone, on a material of its
    // own whose "_Color" follows the background.
    SpriteRenderer& backdropRenderer = NewSpriteRenderer(assets.backdropSprite, assets.backdropMaterial);
    GameObject& backdropObject = scene.Make("Backdrop", nullptr, {&backdropRenderer});
    backdropObject.GetComponentTransform().SetLocalPosition(Vector3f(0, 0, 1.0F));
    backdropObject.GetComponentTransform().SetLocalScale(Vector3f(kZoneWidth + 2 * kWallThickness, kZoneHeight + kWallThickness, 1));

    // The canvas: the counter during play (its pop animator on a parent: the counter scales its
    // own object by its digits), the game-over screen (hidden until the first game over) with the
    // round's score, the best and the menu buttons. Each text's rectangle is taller than its line (a
    // line that does not fit is cut) and no two rectangles of the screen overlap.
    UI::Canvas& canvas = NewBuilderObject<UI::Canvas>(ClassID_Canvas);
    canvas.SetRenderMode(UI::kScreenSpaceOverlay);
    GameObject& canvasObject = scene.Make("Canvas", nullptr, {&canvas}, true, ClassID_RectTransform);
    Ref<GameOverScreenController> gameOverController = scene.Add<GameOverScreenController>(canvasObject, "GameOverScreenController");
    scene.Add<QuarnEngine::UI::GraphicRaycaster>(canvasObject, "GraphicRaycaster", "QuarnEngine.UI", kQuarnEngineUIAssemblyName);
    Ref<QuarnEngine::UI::CanvasScaler> scaler =
        scene.Add<QuarnEngine::UI::CanvasScaler>(canvasObject, "CanvasScaler", "QuarnEngine.UI", kQuarnEngineUIAssemblyName);
    scaler->set_uiScaleMode(QuarnEngine::UI::CanvasScaler::ScaleMode::ScaleWithScreenSize);
    scaler->set_referenceResolution(QuarnEngine::Vector2(kCanvasReferenceWidth, kCanvasReferenceHeight));
    scaler->set_screenMatchMode(QuarnEngine::UI::CanvasScaler::ScreenMatchMode::Expand);
    Behaviour& popAnimator = NewSceneAnimator(assets.scorePop.controller);
    GameObject& popObject = scene.MakeRect("Score Pop", &canvasObject, {&popAnimator}, Vector2f(0.5F, 1.0F), Vector2f(0, -200), Vector2f(600, 300));
    UI::CanvasRenderer& counterRenderer = NewBuilderObject<UI::CanvasRenderer>(ClassID_CanvasRenderer);
    GameObject& counterObject = scene.MakeRect("Score Counter", &popObject, {&counterRenderer}, Vector2f(0.5F, 0.5F), Vector2f(0, 0), Vector2f(600, 300));
    Ref<QuarnEngine::UI::Text> counterText = scene.AddText(counterObject, assets, "0", 200);
    Ref<ScoreCounterDisplay> counter = scene.Add<ScoreCounterDisplay>(counterObject, "ScoreCounterDisplay");
    counter->uiText = counterText;
    counter->animator = ScriptFace<QuarnEngine::Animator>(popAnimator);
    counter->canvasRenderer = ScriptFace<QuarnEngine::CanvasRenderer>(counterRenderer);
    GameObject& screenObject = scene.MakeRect(kGameOverScreenName, &canvasObject, {}, Vector2f(0.5F, 0.5F), Vector2f(0, 0),
                                              Vector2f(kCanvasReferenceWidth, kCanvasReferenceHeight), false);
    gameOverController->gameOverScreenRoot = ScriptFace<QuarnEngine::GameObject>(screenObject);
    // Dark: the screen shows over the game-over colour, white by default. From the top: the labels
    // and the two numbers below the counter's place (it fades out at the game over), then the buttons.
    const QuarnEngine::Color kScreenTextColor(0.16F, 0.16F, 0.16F, 1.0F);
    const Vector2f kLabelSize(560, 64), kNumberSize(560, 144);
    const struct
    {
        const char* name;
        const char* text;
        const char* id;
        float y;
    } labels[] = {{"Score Label", "SCORE", "Score", 256}, {"Best Label", "BEST", "Best", 40}};
    for (const auto& label : labels)
    {
        GameObject& labelObject = scene.MakeRect(label.name, &screenObject, {&NewBuilderObject<UI::CanvasRenderer>(ClassID_CanvasRenderer)},
                                                 Vector2f(0.5F, 0.5F), Vector2f(0, label.y), kLabelSize);
        scene.AddText(labelObject, assets, label.text, 50, kScreenTextColor);
        Ref<LocalisedUIText> localised = scene.Add<LocalisedUIText>(labelObject, "LocalisedUIText");
        Localise(localised, label.id);
        localised->caseMode = LocalisedUIText::ECaseMode::ForceUpperCase;
    }
    GameObject& scoreObject = scene.MakeRect("Score", &screenObject, {&NewBuilderObject<UI::CanvasRenderer>(ClassID_CanvasRenderer)},
                                             Vector2f(0.5F, 0.5F), Vector2f(0, 150), kNumberSize);
    Ref<QuarnEngine::UI::Text> scoreText = scene.AddText(scoreObject, assets, "0", 120, kScreenTextColor);
    scene.Add<GameOverScreenScoreCounterDisplay>(scoreObject, "GameOverScreenScoreCounterDisplay")->uiText = scoreText;
    GameObject& bestObject = scene.MakeRect("Best", &screenObject, {&NewBuilderObject<UI::CanvasRenderer>(ClassID_CanvasRenderer)},
                                            Vector2f(0.5F, 0.5F), Vector2f(0, -66), kNumberSize);
    Ref<QuarnEngine::UI::Text> bestText = scene.AddText(bestObject, assets, "0", 120, kScreenTextColor);
    scene.Add<GameOverScreenBestScoreCounterDisplay>(bestObject, "GameOverScreenBestScoreCounterDisplay")->uiText = bestText;

    // The menu buttons: the shape is the button's target graphic, so the button's colour tint shows
    // the press on it; the label draws over it. Each click calls its action, stored as the scene
    // stores it. A press that comes down on a button is the button's: it does not restart the round.
    const QuarnEngine::Color kButtonShade(kGameOverButtonShade, kGameOverButtonShade, kGameOverButtonShade, 1.0F);
    for (const GameOverButton& button : kGameOverButtons)
    {
        const Vector2f size(kGameOverButtonWidth, kGameOverButtonHeight);
        GameObject& buttonObject = scene.MakeRect(button.name, &screenObject, {&NewBuilderObject<UI::CanvasRenderer>(ClassID_CanvasRenderer)},
                                                  Vector2f(0.5F, 0.5F), Vector2f(button.x, button.y), size);
        Ref<QuarnEngine::UI::Image> shape = scene.Add<QuarnEngine::UI::Image>(buttonObject, "Image", "QuarnEngine.UI", kQuarnEngineUIAssemblyName);
        SetScriptField(shape.Get(), "m_Color", kButtonShade);
        GameObject& labelObject = scene.MakeRect(button.labelName, &buttonObject, {&NewBuilderObject<UI::CanvasRenderer>(ClassID_CanvasRenderer)},
                                                 Vector2f(0.5F, 0.5F), Vector2f(0, 0), size);
        scene.AddText(labelObject, assets, button.label, kGameOverButtonFontSize, kScreenTextColor);
        Ref<QuarnEngine::UI::Button> uiButton =
            scene.Add<QuarnEngine::UI::Button>(buttonObject, "Button", "QuarnEngine.UI", kQuarnEngineUIAssemblyName);
        uiButton->set_targetGraphic(shape);
        StoreClick(uiButton, scene.Add<UIButtonAction>(buttonObject, button.action), "ExecuteButtonAction");
    }

    // The colour controller: its animator drives its own blend value.
    Behaviour& blendAnimator = NewSceneAnimator(assets.backgroundBlend.controller);
    GameObject& colorsObject = scene.Make("Background Colors", nullptr, {&blendAnimator});
    Ref<BackgroundColorController> colors = scene.Add<BackgroundColorController>(colorsObject, "BackgroundColorController");
    if (Camera* camera = GameCamera())
        colors->backgroundCamera = ScriptFace<QuarnEngine::Camera>(camera);
    colors->backgroundOpaqueShadow = ScriptFace<QuarnEngine::Renderer>(&backdropRenderer);
    colors->scoreCounterDisplay = counter;
    colors->animator = ScriptFace<QuarnEngine::Animator>(blendAnimator);

    // The music loops on its own source, which its animation turns down after a game over.
    AudioSource& musicSource = NewAudioSource(assets.music, true);
    Behaviour& musicAnimator = NewSceneAnimator(assets.musicVolume.controller);
    GameObject& musicObject = scene.Make("Music", nullptr, {&musicSource, &musicAnimator});
    scene.Add<MusicController>(musicObject, "MusicController")->animator = ScriptFace<QuarnEngine::Animator>(musicAnimator);

    for (GameObject* root : {&adsCallsObject, &eventSystemObject, &managersObject, &leaderBoardsObject, &sharingObject, &languageObject, &fontsObject, &zoneObject, &ballObject, &launcherObject, &tutorialObject, &backdropObject, &canvasObject,
                             &colorsObject, &musicObject})
        scene.Write(*root);
}

std::string TestSwitchesSet()
{
    std::string set;
    std::vector<Object*> behaviours;
    Object::FindObjectsOfType(ClassID_MonoBehaviour, &behaviours, true);
    for (Object* object : behaviours)
    {
        MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(object);
        OxbindObject* instance = reinterpret_cast<OxbindObject*>(behaviour.GetInstance());
        if (instance == nullptr)
            continue;
        for (const TestSwitch& testSwitch : kTestSwitches)
        {
            if (behaviour.GetScriptClassName() != testSwitch.className)
                continue;
            bool on = false;
            oxbind_field_get_value(instance, oxbind_class_get_field_from_name(oxbind_object_get_class(instance), testSwitch.field), &on);
            if (!on)
                continue;
            const GameObject* owner = behaviour.GetGameObjectPtr();
            set += std::string(set.empty() ? "" : ", ") + (owner != nullptr ? owner->GetName() : "") + "." + testSwitch.className + "." +
                   testSwitch.field;
        }
    }
    return set;
}

bool WriteCheckedDataFolder(SerializedFileWriter& writer, const std::string& folder)
{
    const std::string switches = TestSwitchesSet();
    if (!switches.empty())
    {
        ErrorString("The data builder refuses a scene with a test switch set: " + switches);
        return false;
    }
    return writer.WriteFiles(folder);
}
