// A whole round over the data folder the builder writes, as the player runs it: frames of 1/60 s,
// the script generator seeded, and an auto-player that launches, presses while the first-run
// tutorial holds the game frozen or when the falling ball is within half a unit above the bar line,
// stops pressing at ten points, and restarts after the game over. The scene's leaderboard service
// signs in on the game-service stand-in; its analytics events go to a server on 127.0.0.1.

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Misc/TextMesh.h"
#include "Runtime/Graphics/Transform.h"
#include "External/GameKit/GameCenter.h"
#include "Libraries/Interstitiel/Interstitiel.h"
#include "Libraries/OpenFacebookPage/OpenFacebookPage.h"
#include "Libraries/SaveToGallery/SaveToGallery.h"
#include "Libraries/ViewController/ViewController.h"
#include "Platform/AdMediation/AdMediation.h"
#include "Platform/GameKit/GameKit.h"
#include "Platform/UIKit/ActivityViewController.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Device.h"
#include "Platform/UIKit/Image.h"
#include "Platform/UIKit/Window.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/ScreenshotWriter.h"
#include "Runtime/Utilities/SystemInfo.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Scripts/QuarnEngine.UI/UI/Text.h"
#include "Scripts/QuarnEngine.UI/UI/Button.h"
#include "Scripts/QuarnEngine.UI/UI/Image.h"
#include "Scripts/QuarnEngine/Audio.h"
#include "Scripts/QuarnEngine.Cloud.Analytics/QuarnEngineCloudAnalyticsAssembly.h"
#include "Scripts/QuarnEngine/GameObject.h"
#include "Scripts/Tandrel/game/FontLocalisation.h"
#include "Scripts/Tandrel/game/Localisation.h"
#include "Scripts/Tandrel/game/UIButtonAction.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Scripts/QuarnEngine/Texture.h"
#include "Tests/Runtime/Misc/PNGReadBack.h"
#include "Tests/Runtime/Player/PlayerGLESFixture.h"
#include "Tests/Support/ListedWWW.h"
#include "Tests/Support/RenderTextureSetup.h"
#include "Tests/Support/SettingsSeams.h"
#include "Runtime/Camera/RenderManager.h"
#include "Tests/Scripts/Tandrel/AnalyticsLoopback.h"
#include "Tests/Scripts/Tandrel/GameTestSupport.h"
#include "Tools/DataBuilder/GameScene.h"

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{
// What one PlayOneShot call played: the clip's name and the volume scale.
struct OneShot
{
    std::string clip;
    float volume;
    float pitch;
};
std::vector<OneShot> gOneShots;
using PlayOneShotCall = void (*)(QuarnEngine::AudioSource*, QuarnEngine::AudioClip*, float);
PlayOneShotCall gPlayOneShot = nullptr;
constexpr const char kPlayOneShot[] = "QuarnEngine.AudioSource::PlayOneShot(QuarnEngine.AudioClip,System.Single)";
void RecordedPlayOneShot(QuarnEngine::AudioSource* source, QuarnEngine::AudioClip* clip, float volumeScale)
{
    gOneShots.push_back({clip != nullptr ? clip->get_name()->ToUTF8() : "", volumeScale, source != nullptr ? source->get_pitch() : 0.0F});
    Oxbind::CallInternal(gPlayOneShot, source, clip, volumeScale);
}

// The gallery's answers, in turn (the last one repeats), and the paths it was given.
std::vector<int> gGalleryAnswers;
std::vector<std::string> gGalleryPaths;
int RecordedSaveToGallery(const char* path)
{
    gGalleryPaths.push_back(path != nullptr ? path : "");
    if (gGalleryAnswers.empty())
        return 1;
    return gGalleryAnswers[std::min(gGalleryPaths.size(), gGalleryAnswers.size()) - 1];
}

// The keys of the int preferences the scripts stored, in order.
std::vector<std::string> gIntKeys;
using TrySetIntCall = bool (*)(System::String*, int32_t);
TrySetIntCall gTrySetInt = nullptr;
constexpr const char kStoreIntCall[] = "QuarnEngine.PlayerPrefs::TrySetInt(System.String,System.Int32)";
bool RecordedTrySetInt(System::String* key, int32_t value)
{
    gIntKeys.push_back(key != nullptr ? key->ToUTF8() : "");
    return Oxbind::CallInternal(gTrySetInt, key, value);
}
int Stored(const char* key)
{
    return int(std::count(gIntKeys.begin(), gIntKeys.end(), key));
}

int Plays(const char* clip)
{
    int count = 0;
    for (const OneShot& shot : gOneShots)
        count += shot.clip == clip;
    return count;
}

// The ball's centre in the zone's frame against the bar line r + (-zoneSize.y / 2 + barHeight).
constexpr float kBarLine = 0.31F + (-4.0F + 0.25F);

class GameRound : public GameScripts
{
protected:
    void SetUp() override
    {
        gOneShots.clear();
        AnalyticsLoopback::RegisterNatives();
        admediation::Reset();
        admediation::RegisterNativeFunctions();
        Interstitiel::RegisterNativeFunctions();
        ViewControllerPlugin::RegisterNativeFunctions();
        SaveToGallery::RegisterNativeFunctions();
        oxbind_add_internal_call("saveToGallery", reinterpret_cast<const void*>(&RecordedSaveToGallery));
        gGalleryPaths.clear();
        GameScripts::SetUp();
        AnalyticsLoopback::FixClock();
        RouteInternalCall(kPlayOneShot, &RecordedPlayOneShot, gPlayOneShot);
        RouteInternalCall(kStoreIntCall, &RecordedTrySetInt, gTrySetInt);
        gIntKeys.clear();
    }
    void TearDown() override
    {
        UIPopoverController::DismissAll();
        m_Window.reset();
        m_Analytics.Stop();
        GameScripts::TearDown();
        AnalyticsLoopback::ResetProcessState();
    }
    std::vector<TestAssembly> TestAssemblies() const override
    {
        std::vector<TestAssembly> assemblies = GameScripts::TestAssemblies();
        assemblies.push_back({kQuarnEngineCloudAnalyticsAssemblyName, &RegisterQuarnEngineCloudAnalyticsAssembly});
        return assemblies;
    }
    // The builder's own folder, on the phone's screen the game is made for.
    DataFolderContent Content() const override { return DataFolderContent(); }
    void BeforeFirstLevel() override
    {
        GetRecordingScreenManager()->SetScreen(640, 1136, false);
        GetRenderManager().SetWindowRect(Rectf(0, 0, 640, 1136));
        AllowEveryRenderTexture();
    }

    static std::string TextOf(const char* objectName)
    {
        Quarn::GameObject* object = FindGameObject(objectName);
        for (int i = 0; object != nullptr && i < object->GetComponentCount(); ++i)
        {
            Quarn::Component& component = object->GetComponentAtIndex(i);
            if (component.GetClassID() == ClassID_MonoBehaviour && static_cast<MonoBehaviour&>(component).GetScriptClassName() == "Text")
            {
                Ref<QuarnEngine::UI::Text> text =
                    Ref<QuarnEngine::UI::Text>::FromObject(static_cast<System::Object*>(static_cast<MonoBehaviour&>(component).GetInstance()));
                return text->get_text()->ToUTF8();
            }
        }
        return "<none>";
    }
    static std::string MeshTextOf(const char* objectName) { return FindGameObject(objectName)->QueryComponent<TextMesh>()->GetText().c_str(); }
    static float BallY() { return FindGameObject("Ball")->GetComponentTransform().GetPosition().y; }
    static float TimeScale() { return GetTimeManager().GetTimeScale(); }
    static bool ScreenShown() { return FindGameObject("Game Over Screen")->IsActive(); }
    static int Score() { return std::stoi(TextOf("Score Counter")); }
    std::vector<std::string> Errors() const
    {
        std::vector<std::string> errors;
        for (const CapturedLogEntry& entry : m_Log.Entries())
            if (entry.type == LogType_Error || entry.type == LogType_Exception || entry.type == LogType_Assert)
                errors.push_back(entry.message);
        return errors;
    }
    int LogCount(const std::string& message) const
    {
        int count = 0;
        for (const std::string& line : LogMessages())
            count += line == message;
        return count;
    }

    // A frame as the shell presents it: a queued screenshot is taken at the present, written by the
    // writer thread, which is waited for.
    void ShellFrame(bool press = false, CGPoint at = CGPoint{160.0f, 300.0f})
    {
        Frame(press, at);
        if (IsScreenshotQueued())
        {
            UpdateCaptureScreenshot();
            FinishAllCaptureScreenshot();
        }
    }
    void ShellFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            ShellFrame();
    }
    // Presses when the falling ball is within half a unit above the bar line while the score is below
    // `points`, or once while the tutorial holds the game frozen, until the game-over screen shows (at
    // most `frames` frames).
    void PlayToGameOver(int points, int frames = 3000)
    {
        float previousY = BallY();
        bool lastPressed = false;
        for (int frame = 0; frame < frames && !ScreenShown(); ++frame)
        {
            const float y = BallY();
            const bool falling = y < previousY && y - kBarLine > 0.0F && y - kBarLine <= 0.5F && Score() < points;
            const bool press = !lastPressed && (falling || TimeScale() == 0.0F);
            ShellFrame(press);
            lastPressed = press;
            previousY = y;
        }
    }
    // After a game over: a press once the restart may come (a new level), then the launch.
    void RestartAndLaunch()
    {
        ShellFrames(20);
        ShellFrame(true);
        ShellFrame();
        ASSERT_FALSE(ScreenShown());
        ShellFrames(3);
        ShellFrame(true);
    }
    // The shell's window, key, with a root controller the sheet is presented over.
    void ShowKeyWindow()
    {
        m_Window = std::make_shared<UIWindow>(CGRectMake(0, 0, 320, 568));
        m_Window->SetRootViewController(std::make_shared<UIViewController>());
        m_Window->MakeKeyAndVisible();
    }
    // A tap on the game-over screen's Share button, its click as the event system sends it.
    static void TapShare()
    {
        Ref<QuarnEngine::GameObject> button = QuarnEngine::GameObject::Find(System::String::New("Share Button"));
        ASSERT_NE(button, nullptr);
        button->GetComponent<QuarnEngine::UI::Button>()->get_onClick()->Invoke();
    }
    static UIActivityViewController* ModalSheet()
    {
        UIWindow* window = UIWindow::KeyWindow();
        return window != nullptr ? dynamic_cast<UIActivityViewController*>(window->RootViewController()->ModalViewController()) : nullptr;
    }
    static std::string Today()
    {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char text[16];
        std::strftime(text, sizeof(text), "%d-%m-%y", &local);
        return text;
    }

    AnalyticsLoopback m_Analytics;
    std::shared_ptr<UIWindow> m_Window;
};


// The round drawn on OpenGL ES over a surface of the game's screen.
class GameRoundGLES : public PlayerGLESFixtureOn<GameRound>
{
protected:
    int SurfaceWidth() const override { return 640; }
    int SurfaceHeight() const override { return 1136; }
};

TEST_P(GameRoundGLES, TheTutorialRoundScoresTenEndsAndRestarts)
{
    m_Analytics.Serve("tandrel-analytics-project");
    Start();
    EXPECT_EQ(TextOf("Score Counter"), "0");
    EXPECT_EQ(Plays("Start"), 1);
    // The texts come from the "en" translations, in the font of the "en" scheme.
    ASSERT_NE(Tandrel::Language::get_Instance(), nullptr);
    EXPECT_EQ(Tandrel::Language::get_Instance()->get_SelectedLanguageCode()->ToUTF8(), "en");
    EXPECT_NE(Tandrel::FontLocalisation::get_Instance(), nullptr);
    EXPECT_EQ(MeshTextOf("Tutorial Text"), "TAP NOW!");
    EXPECT_EQ(MeshTextOf("Tap Hint"), "TAP TO PLAY");
    EXPECT_EQ(TextOf("Score Label"), "SCORE");
    EXPECT_EQ(TextOf("Best Label"), "BEST");
    EXPECT_EQ(Tandrel::Localisation::GetString(System::String::New("ShareMessage"))->ToUTF8(), "I scored XXX on YYY! Can you beat me?");
    Ref<QuarnEngine::GameObject> tutorialText = QuarnEngine::GameObject::Find(System::String::New("Tutorial Text"));
    EXPECT_NE(tutorialText->GetComponent<vx::vxTextMeshCase>(), nullptr) << "the scheme's case holder";
    Frames(3);
    Frame(true); // the launch
    Frame();
    EXPECT_EQ(Plays("Launch"), 1);

    // The ball's height before the last frame and after it.
    float previousY = BallY();
    bool frozenSeen = false, completedSeen = false, lastPressed = false;
    int frame = 0, gameOverFrame = -1, barRebounds = 0;
    std::vector<float> frozenTextScales;
    for (; frame < 3000 && gameOverFrame < 0; ++frame)
    {
        const float y = BallY();
        const bool frozen = TimeScale() == 0.0F;
        if (frozen && !frozenSeen)
        {
            frozenSeen = true;
            // Frozen in the frame the centre passed below the line.
            EXPECT_LT(y, kBarLine);
            EXPECT_GE(previousY, kBarLine);
            EXPECT_EQ(LogCount("OnTutorialStateChange : Frozen"), 1);
            EXPECT_EQ(Score(), 0);
            // The text animates on unscaled time while the game stands still.
            for (int i = 0; i < 4; ++i)
            {
                Frame();
                frozenTextScales.push_back(FindGameObject("Tutorial Text")->GetComponentTransform().GetLocalScale().x);
            }
            EXPECT_LT(frozenTextScales.front(), frozenTextScales.back());
            EXPECT_EQ(TimeScale(), 0.0F) << "no press, still frozen";
            Frame(true);
            EXPECT_EQ(Score(), 1);
            EXPECT_EQ(PlayerPrefs::GetInt("BestScore", 0), 1);
            EXPECT_EQ(TimeScale(), 1.0F);
            EXPECT_EQ(PlayerPrefs::GetInt("TutorialCompleted", 0), 0) << "completed at the next bar rebound";
            lastPressed = true;
            previousY = y;
            continue;
        }
        const bool falling = y < previousY;
        const bool press = !lastPressed && falling && y - kBarLine > 0.0F && y - kBarLine <= 0.5F && Score() < 10;
        const int scoreBefore = Score();
        Frame(press);
        lastPressed = press;
        previousY = y;
        if (Score() > scoreBefore)
        {
            barRebounds = Score();
            // The rebound's pitch: 0.5 at the level start, rising with each bar rebound only.
            const OneShot& bounce = gOneShots.back();
            EXPECT_EQ(bounce.clip, "Bounce");
            EXPECT_NEAR(bounce.pitch, 0.5F + 3.5F * float(barRebounds) / 90.0F, 1e-5F) << barRebounds;
            if (barRebounds == 2)
            {
                completedSeen = PlayerPrefs::GetInt("TutorialCompleted", 0) == 1;
                EXPECT_TRUE(completedSeen);
            }
        }
        if (ScreenShown())
            gameOverFrame = frame;
    }
    ASSERT_TRUE(frozenSeen);
    ASSERT_GE(gameOverFrame, 0) << "the round ended";
    EXPECT_TRUE(completedSeen);
    EXPECT_GE(Score(), 10);
    for (const OneShot& shot : gOneShots)
        if (shot.clip == "Bounce")
        {
            EXPECT_GT(shot.volume, 0.3F);
            EXPECT_LE(shot.volume, 0.5F);
        }
    // The game over: its sound once, the screen with the round's score and the best.
    Frame();
    EXPECT_EQ(Plays("Game Over"), 1);
    EXPECT_EQ(TextOf("Score"), std::to_string(Score()));
    EXPECT_EQ(TextOf("Best"), std::to_string(PlayerPrefs::GetInt("BestScore", 0)));
    EXPECT_EQ(PlayerPrefs::GetInt("BestScore", 0), Score());
    const int best = PlayerPrefs::GetInt("BestScore", 0);

    // A press after 0.2 s restarts: a new level, no tutorial, the best kept.
    Frames(20);
    Frame(true);
    Frame();
    EXPECT_FALSE(ScreenShown());
    EXPECT_EQ(TextOf("Score Counter"), "0");
    EXPECT_EQ(Plays("Start"), 2);
    Frames(3);
    Frame(true);
    for (int i = 0; i < 240; ++i)
    {
        Frame();
        ASSERT_EQ(TimeScale(), 1.0F) << "no freeze once the tutorial is completed";
    }
    EXPECT_EQ(LogCount("OnTutorialStateChange : Frozen"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("BestScore", 0), best);

    // The first game over reported the best to the board and reached "Score10" only; its events, and
    // the second game over's "score", reach the server when the player pauses.
    GameKitService::WaitForCompletions();
    const std::vector<GameKitService::ScoreRecord> scores = GameKitService::ReportedScores();
    ASSERT_EQ(scores.size(), 2U);
    EXPECT_EQ(scores[0].category, "com.tandrel.game.highscore");
    EXPECT_EQ(scores[0].value, best);
    EXPECT_EQ(scores[1].value, 0);
    const std::vector<GameKitService::AchievementRecord> achievements = GameKitService::ReportedAchievements();
    ASSERT_EQ(achievements.size(), 1U) << "the layer sends a completed achievement once";
    EXPECT_EQ(achievements[0].id, "com.tandrel.game.score10");
    EXPECT_EQ(LogCount("Report Score : " + std::to_string(best) + " on com.tandrel.game.highscore"), 1);
    EXPECT_EQ(LogCount("Report Achievement : com.tandrel.game.score10"), 1);
    SetPlayerPause(kPlayerPaused);
    const std::string bestText = std::to_string(best);
    EXPECT_TRUE(AnalyticsLoopback::RunUntil([this] { return m_Analytics.CustomParams("score").size() == 2; }, [this] { Frame(); }));
    SetPlayerPause(kPlayerRunning);
    EXPECT_THAT(m_Analytics.CustomParams("score"), ElementsAre("{\"Score\":" + bestText + ",\"highScore\":" + bestText + ",\"tryCount\":1}",
                                                                "{\"Score\":0,\"highScore\":" + bestText + ",\"tryCount\":2}"));
    EXPECT_THAT(m_Analytics.CustomParams("Score10"), ElementsAre("{\"highScore\":" + bestText + ",\"tryCount\":1}"));
    EXPECT_THAT(m_Analytics.CustomParams("Score20"), IsEmpty());
    // The SDK started with the scene's id; the banner came with the first game over, no interstitial yet.
    EXPECT_THAT(admediation::Calls(), ElementsAre("start 5f3c9a1e7b2d4c608e1a9f0b3d7c2e41 0", "showBanner bottom"));

    // A second run of the player on the same preferences: no freeze, the best kept.
    TearDown();
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    Start();
    EXPECT_EQ(Plays("Start"), 1);
    Frames(3);
    Frame(true);
    for (int i = 0; i < 240; ++i)
    {
        Frame();
        ASSERT_EQ(TimeScale(), 1.0F) << "no freeze in a later run";
    }
    EXPECT_TRUE(ScreenShown()) << "the unplayed ball left the zone";
    EXPECT_EQ(LogCount("OnTutorialStateChange : Frozen"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("BestScore", 0), best);
    EXPECT_EQ(PlayerPrefs::GetInt("tryCount", 0), 3);
    EXPECT_THAT(Errors(), IsEmpty());
    for (const std::string& line : LogMessages())
        EXPECT_EQ(line.rfind("Localised string not found", 0), std::string::npos) << line;
}
} // namespace

namespace
{
// A pixel of a PNG file, rows top first, as "r g b".
std::string PixelOf(const PNGFile& png, int x, int y)
{
    const size_t at = (size_t(y) * size_t(png.width) + size_t(x)) * 3;
    return std::to_string(png.rgb.at(at)) + " " + std::to_string(png.rgb.at(at + 1)) + " " + std::to_string(png.rgb.at(at + 2));
}

// A share from the game-over screen: the level's picture in "Screenshot.png", a numbered capture of
// the screen written at the end of the tap's frame, the gallery asked, and 0.5 s and a frame later the
// sheet with the score's text and the capture; a second process numbers its capture 2.
TEST_P(GameRoundGLES, AShareAfterAGameOverSavesThePicturesAndOpensTheSheetWithTheScore)
{
    PlayerPrefs::SetInt("TutorialCompleted", 1);
    ShowKeyWindow();
    Start();
    Frames(3);
    ShellFrame(true);
    PlayToGameOver(3);
    ASSERT_TRUE(ScreenShown());
    ASSERT_EQ(Score(), 3);
    ShellFrames(2);

    const std::filesystem::path folder = systeminfo::GetPersistentDataPath();
    const std::string capture = "Screenshot.png_1_" + Today() + ".png";
    TapShare();
    EXPECT_EQ(PlayerPrefs::GetInt("screenShotNumber", 0), 1);
    EXPECT_THAT(gGalleryPaths, ElementsAre((folder / capture).string())) << "asked within the tap";
    EXPECT_FALSE(std::filesystem::exists(folder / capture)) << "written at the end of the frame";
    ShellFrame();
    // The picture the manager rendered at the game over, as its texture holds it.
    const PNGFile picture = ReadPNG((folder / "Screenshot.png").string());
    ASSERT_TRUE(picture.read);
    Ref<QuarnEngine::Texture2D> texture = ScriptField<Ref<QuarnEngine::Texture2D>>(
        Ref<System::Object>(Tandrel::SceneManagers::get_Instance()->shareManager), "screenshot");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 1136);
    EXPECT_EQ(texture->get_width(), 640);
    // The screen's capture, of the screen's size: the round's colour (the fade to white has only begun)
    // with the canvas over it, which the camera's own picture lacks.
    const PNGFile screen = ReadPNG((folder / capture).string());
    ASSERT_TRUE(screen.read);
    EXPECT_EQ(screen.width, 640);
    EXPECT_EQ(screen.height, 1136);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(screen.rgb.at(size_t(c)), picture.rgb.at(size_t(c)), 8) << "channel " << c;
    EXPECT_NE(PixelOf(picture, 0, 0), "255 255 255");
    EXPECT_NE(PixelOf(picture, 0, 0), "0 0 0");
    int differing = 0;
    for (int y = 300; y < 500; ++y)
        for (int x = 220; x < 420; ++x)
            differing += PixelOf(screen, x, y) != PixelOf(picture, x, y);
    EXPECT_GT(differing, 0) << "the score drawn over the capture only";

    ShellFrames(29);
    EXPECT_EQ(ModalSheet(), nullptr) << "0.5 s not yet over";
    ShellFrames(2);
    UIActivityViewController* sheet = ModalSheet();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->ActivityItems().size(), 2U);
    EXPECT_EQ(sheet->ActivityItems()[0].kind, UIActivityItemKind::Text);
    EXPECT_EQ(sheet->ActivityItems()[0].text, "I scored 3 on Ramsel! Can you beat me?\nhttps://apps.apple.com/app/id1000000001?mt=8");
    EXPECT_EQ(sheet->ActivityItems()[1].kind, UIActivityItemKind::Image);
    ASSERT_NE(sheet->ActivityItems()[1].image, nullptr);
    EXPECT_EQ(sheet->ActivityItems()[1].image->Path(), (folder / capture).string()) << "the capture, not the level's picture";
    EXPECT_THAT(UIPopoverController::VisiblePopovers(), IsEmpty());
    EXPECT_THAT(gGalleryPaths, ElementsAre((folder / capture).string())) << "saved at the first answer";
    EXPECT_THAT(Errors(), IsEmpty());
    // The manager's textures go with it.
    Ref<QuarnEngine::RenderTexture> target = ScriptField<Ref<QuarnEngine::RenderTexture>>(
        Ref<System::Object>(Tandrel::SceneManagers::get_Instance()->shareManager), "screenshotRenderTexture");
    QuarnEngine::Object::Destroy(Tandrel::SceneManagers::get_Instance()->shareManager);
    ShellFrame();
    EXPECT_TRUE(QuarnEngine::Object::op_Equality(texture, nullptr));
    EXPECT_TRUE(QuarnEngine::Object::op_Equality(target, nullptr));

    // A new process on the same preferences numbers its capture 2.
    TearDown();
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    ShowKeyWindow();
    Start();
    Frames(3);
    ShellFrame(true);
    PlayToGameOver(0);
    ASSERT_TRUE(ScreenShown());
    TapShare();
    ShellFrames(33);
    EXPECT_EQ(PlayerPrefs::GetInt("screenShotNumber", 0), 2);
    EXPECT_TRUE(std::filesystem::exists(folder / ("Screenshot.png_2_" + Today() + ".png")));
    ASSERT_NE(ModalSheet(), nullptr);
    EXPECT_EQ(ModalSheet()->ActivityItems()[0].text.substr(0, 12), "I scored 0 o");
}

// The centre of a game-over button in points of the game view: on the game's own screen the canvas
// keeps its reference scale, twice the view's points.
CGPoint ButtonPoint(const GameOverButton& button)
{
    return CGPoint{(kCanvasReferenceWidth * 0.5F + button.x) * 0.5F, (kCanvasReferenceHeight * 0.5F - button.y) * 0.5F};
}

// What the menu actions have done so far, as the game and the platform's stand-ins saw it.
struct ActionsSeen
{
    int levelStarts = 0;
    int shares = 0; // numbered captures
    size_t galleryPaths = 0;
    int leaderboardViews = 0;
    int achievementsViews = 0;
    std::vector<std::string> urls;
    bool operator==(const ActionsSeen&) const = default;
};
std::ostream& operator<<(std::ostream& out, const ActionsSeen& seen)
{
    out << "starts " << seen.levelStarts << ", shares " << seen.shares << ", gallery " << seen.galleryPaths << ", board views "
        << seen.leaderboardViews << ", achievement views " << seen.achievementsViews << ", URLs";
    for (const std::string& url : seen.urls)
        out << " " << url;
    return out;
}

UIViewController* KeyRoot()
{
    UIWindow* window = UIWindow::KeyWindow();
    return window != nullptr ? window->RootViewController() : nullptr;
}

// A finger on each button of the game-over screen, through the scene's event system, which clicks on
// the release: the press is the button's, so it restarts nothing, within 0.2 s of the game over or
// long after it, and the release does the button's action: the share, a new level, the game
// service's two views (the player signed in at start), the social page and the store page. Once the
// restart may come, a press beside the buttons restarts.
TEST_P(GameRoundGLES, AFingerOnEachButtonDoesItsActionAtAnyTimeAndAPressBesideThemRestarts)
{
    PlayerPrefs::SetInt("TutorialCompleted", 1);
    ShowKeyWindow();
    GameCenter::SetRootViewControllerProvider(&KeyRoot);
    OpenFacebookPage::RegisterNativeFunctions();
    UIApplication::SharedApplication().ClearOpenedURLs();
    UIApplication::SharedApplication().SetInstalledURLSchemes({});
    const auto seen = [] {
        return ActionsSeen{Plays("Start"),
                           PlayerPrefs::GetInt("screenShotNumber", 0),
                           gGalleryPaths.size(),
                           GameKitService::RequestCount("leaderboardView"),
                           GameKitService::RequestCount("achievementsView"),
                           UIApplication::SharedApplication().OpenedURLs()};
    };
    const auto settle = [this](int frames) {
        for (int i = 0; i < frames; ++i)
        {
            GameKitService::WaitForCompletions();
            ShellFrame();
        }
    };
    const auto launchToGameOver = [this] {
        ShellFrames(3);
        ShellFrame(true);
        PlayToGameOver(0);
    };
    Start();
    Frames(3);
    ShellFrame(true);
    PlayToGameOver(0);
    ASSERT_TRUE(ScreenShown());
    for (const GameOverButton& button : kGameOverButtons)
        for (const int wait : {60, 0})
        {
            SCOPED_TRACE(std::string(button.name) + (wait > 0 ? " a second after the game over" : " at the game over"));
            const std::string action = button.action;
            settle(wait);
            ActionsSeen expected = seen();
            ShellFrame(true, ButtonPoint(button));
            EXPECT_EQ(seen(), expected) << "a click comes with the release";
            EXPECT_TRUE(ScreenShown()) << "the press restarts nothing";
            ShellFrame();
            EXPECT_EQ(ScreenShown(), action != "RestartButtonAction");
            settle(31);
            if (action == "ShareButtonAction")
            {
                ++expected.shares;
                ++expected.galleryPaths;
                ASSERT_NE(ModalSheet(), nullptr);
                ASSERT_FALSE(ModalSheet()->ActivityItems().empty());
                EXPECT_EQ(ModalSheet()->ActivityItems()[0].text.substr(0, 12), "I scored 0 o");
            }
            else if (action == "RestartButtonAction")
                ++expected.levelStarts;
            else if (action == "LeaderboardButtonAction")
                ++expected.leaderboardViews;
            else if (action == "AchievementsButtonAction")
                ++expected.achievementsViews;
            else if (action == "FacebookButtonAction")
                expected.urls.push_back("https://www.facebook.com/tandrelgame");
            else if (action == "ReviewButtonAction")
                expected.urls.push_back("https://apps.apple.com/app/id1000000001?mt=8");
            else
                ADD_FAILURE() << "no expectation for " << action;
            EXPECT_EQ(seen(), expected);
            EXPECT_EQ(ScreenShown(), action != "RestartButtonAction") << "nothing but the restart button restarts";
            // The player closes what the action opened and plays the next round to its game over.
            if (KeyRoot()->ModalViewController() != nullptr)
                KeyRoot()->DismissModalViewController(false);
            if (!ScreenShown())
                launchToGameOver();
            else
            {
                ShellFrame(true, CGPoint{160.0f, 300.0f});
                ShellFrame();
                ASSERT_FALSE(ScreenShown()) << "a press off the buttons restarts";
                launchToGameOver();
            }
            ASSERT_TRUE(ScreenShown());
        }

    // Between two buttons, and right beside the last row: presses that restart and click nothing.
    const GameOverButton& share = kGameOverButtons[0];
    const CGPoint besides[] = {CGPoint{160.0f, ButtonPoint(share).y},
                               CGPoint{ButtonPoint(share).x, ButtonPoint(kGameOverButtons[5]).y + kGameOverButtonHeight * 0.25F + 4.0f}};
    for (const CGPoint& at : besides)
    {
        SCOPED_TRACE(std::to_string(at.x) + ", " + std::to_string(at.y));
        settle(20);
        ActionsSeen expected = seen();
        ShellFrame(true, at);
        EXPECT_FALSE(ScreenShown()) << "the press restarts";
        settle(32);
        ++expected.levelStarts;
        EXPECT_EQ(seen(), expected) << "the restart, and nothing of a button";
        launchToGameOver();
        ASSERT_TRUE(ScreenShown());
    }
    EXPECT_THAT(Errors(), IsEmpty());
    GameCenter::SetRootViewControllerProvider(nullptr);
}

// A rectangle of the canvas on the screen, in pixels (x right, y up), from its world corners.
struct ScreenRect
{
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};
ScreenRect ScreenRectOf(Ref<QuarnEngine::GameObject> object)
{
    Ref<QuarnEngine::RectTransform> rect = object->GetComponent<QuarnEngine::RectTransform>();
    Ref<Oxbind::Array<QuarnEngine::Vector3>> corners = Oxbind::Array<QuarnEngine::Vector3>::New(4);
    rect->GetWorldCorners(corners);
    return ScreenRect{corners->Data()[0].x, corners->Data()[0].y, corners->Data()[2].x, corners->Data()[2].y};
}

// The game-over screen on the phones of the game's era, upright and turned: the canvas scaler keeps
// the whole 640 x 1136 layout in view, so the numbers, their labels and the buttons' shapes stay on
// the screen, no two of them overlapping, and each text inside its own rectangle, a button's label
// inside its shape. Each shape is its button's target graphic, tinted darker while pressed.
TEST_P(GameRoundGLES, TheGameOverScreenFitsWithoutOverlapsOnEveryScreen)
{
    PlayerPrefs::SetInt("TutorialCompleted", 1);
    Start();
    Frames(3);
    ShellFrame(true);
    PlayToGameOver(0);
    ASSERT_TRUE(ScreenShown());
    const auto find = [](const char* name) { return QuarnEngine::GameObject::Find(System::String::New(name)); };
    for (const GameOverButton& button : kGameOverButtons)
    {
        SCOPED_TRACE(button.name);
        Ref<QuarnEngine::GameObject> shape = find(button.name);
        ASSERT_NE(shape, nullptr);
        Ref<QuarnEngine::UI::Button> uiButton = shape->GetComponent<QuarnEngine::UI::Button>();
        ASSERT_NE(uiButton, nullptr);
        Ref<QuarnEngine::UI::Image> image = shape->GetComponent<QuarnEngine::UI::Image>();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(uiButton->get_targetGraphic(), Ref<QuarnEngine::UI::Graphic>(image));
        EXPECT_EQ(uiButton->get_transition(), QuarnEngine::UI::Selectable::Transition::ColorTint);
        const QuarnEngine::UI::ColorBlock colors = uiButton->get_colors();
        EXPECT_LT(colors.get_pressedColor().r * colors.get_colorMultiplier(), colors.get_normalColor().r * colors.get_colorMultiplier());
        Ref<QuarnEngine::GameObject> label = find(button.labelName);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->get_transform()->get_parent(), shape->get_transform());
        ASSERT_NE(label->GetComponent<QuarnEngine::UI::Text>(), nullptr);
        EXPECT_EQ(label->GetComponent<QuarnEngine::UI::Text>()->get_text()->ToUTF8(), button.label);
    }
    std::vector<std::string> apart = {"Score Label", "Score", "Best Label", "Best"}, texts = apart;
    for (const GameOverButton& button : kGameOverButtons)
    {
        apart.push_back(button.name);
        texts.push_back(button.labelName);
    }
    const struct
    {
        int width, height;
    } screens[] = {{640, 1136}, {320, 480}, {640, 960}, {750, 1334}, {1080, 1920}, {1242, 2208}, {768, 1024}, {1536, 2048}, {1136, 640}, {2048, 1536}};
    for (const auto& screen : screens)
    {
        SCOPED_TRACE(std::to_string(screen.width) + " x " + std::to_string(screen.height));
        GetRecordingScreenManager()->SetScreen(screen.width, screen.height, false);
        GetRenderManager().SetWindowRect(Rectf(0, 0, float(screen.width), float(screen.height)));
        ShellFrames(2);
        ASSERT_TRUE(ScreenShown());
        std::vector<ScreenRect> rects;
        for (const std::string& name : apart)
        {
            Ref<QuarnEngine::GameObject> object = find(name.c_str());
            ASSERT_NE(object, nullptr) << name;
            const ScreenRect r = ScreenRectOf(object);
            EXPECT_GE(r.x0, 0.0F) << name;
            EXPECT_GE(r.y0, 0.0F) << name;
            EXPECT_LE(r.x1, float(screen.width)) << name;
            EXPECT_LE(r.y1, float(screen.height)) << name;
            for (size_t other = 0; other < rects.size(); ++other)
            {
                const ScreenRect& o = rects[other];
                const bool clear = r.x1 <= o.x0 || o.x1 <= r.x0 || r.y1 <= o.y0 || o.y1 <= r.y0;
                EXPECT_TRUE(clear) << name << " overlaps " << apart[other];
            }
            rects.push_back(r);
        }
        for (size_t i = 0; i < texts.size(); ++i)
        {
            const std::string& name = texts[i];
            Ref<QuarnEngine::GameObject> object = find(name.c_str());
            ASSERT_NE(object, nullptr) << name;
            // Inside the rectangle it keeps apart: its own, or its button's shape.
            const ScreenRect r = ScreenRectOf(object), within = rects[i];
            EXPECT_TRUE(r.x0 >= within.x0 - 0.01F && r.x1 <= within.x1 + 0.01F && r.y0 >= within.y0 - 0.01F && r.y1 <= within.y1 + 0.01F)
                << name << " outside " << apart[i];
            // The text's own extent, in the rectangle's units: a line that did not fit would be cut.
            Ref<QuarnEngine::UI::Text> text = object->GetComponent<QuarnEngine::UI::Text>();
            ASSERT_NE(text, nullptr) << name;
            const QuarnEngine::Rect local = object->GetComponent<QuarnEngine::RectTransform>()->get_rect();
            EXPECT_GT(text->get_preferredWidth(), 0.0F) << name;
            EXPECT_LE(text->get_preferredWidth(), local.get_width()) << name;
            EXPECT_LE(text->get_preferredHeight(), local.get_height()) << name;
        }
        // The layout keeps its shape: the screen's height holds all of it (or its width, turned).
        const float scale = std::min(float(screen.width) / kCanvasReferenceWidth, float(screen.height) / kCanvasReferenceHeight);
        EXPECT_NEAR(rects.back().x1 - rects.back().x0, kGameOverButtonWidth * scale, 0.5F);
    }
    EXPECT_THAT(Errors(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(GLES, GameRoundGLES, ::testing::Values(QuarnTest::GLESVersion::kGLES2), QuarnTest::GLESVersionName);

int Interstitials()
{
    const std::vector<std::string> calls = admediation::Calls();
    return int(std::count(calls.begin(), calls.end(), "showInterstitial default"));
}

// Two runs of the player on one set of preferences, five game overs each: the first run's tutorial
// round sets the best, then rounds without a bar press. Each run counts game overs from its start, so
// each shows one interstitial, at its fifth; the best is stored only when beaten, the second run
// reports only its own scores, and without service addresses nothing goes to the network.
TEST_P(GameRoundGLES, TwoRunsOfFiveGameOversShowOneInterstitialEachAndStoreTheBestOnce)
{
    WWW::SetPlatformFactory(&ListedWWW::Make);
    ListedWWW::Made() = 0;
    std::vector<int> interstitials;
    Start();
    Frames(3);
    ShellFrame(true);
    PlayToGameOver(2);
    ASSERT_TRUE(ScreenShown());
    ASSERT_EQ(Score(), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("TutorialCompleted", 0), 1);
    EXPECT_EQ(Stored("BestScore"), 2) << "at 1 and at 2";
    interstitials.push_back(Interstitials());
    for (int round = 2; round <= 5; ++round)
    {
        RestartAndLaunch();
        PlayToGameOver(0);
        ASSERT_TRUE(ScreenShown()) << round;
        EXPECT_EQ(Score(), 0);
        interstitials.push_back(Interstitials());
    }
    EXPECT_THAT(interstitials, ElementsAre(0, 0, 0, 0, 1));
    EXPECT_EQ(Stored("BestScore"), 2) << "not stored again";
    EXPECT_EQ(PlayerPrefs::GetInt("BestScore", 0), 2);
    GameKitService::WaitForCompletions();
    EXPECT_EQ(GameKitService::ReportedScores().size(), 5U);

    TearDown();
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    interstitials.clear();
    Start();
    Frames(3);
    ShellFrame(true);
    PlayToGameOver(0);
    ASSERT_TRUE(ScreenShown());
    interstitials.push_back(Interstitials());
    for (int round = 2; round <= 5; ++round)
    {
        RestartAndLaunch();
        PlayToGameOver(0);
        ASSERT_TRUE(ScreenShown()) << round;
        interstitials.push_back(Interstitials());
    }
    EXPECT_THAT(interstitials, ElementsAre(0, 0, 0, 0, 1)) << "counted from 0 again";
    EXPECT_EQ(Stored("BestScore"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("BestScore", 0), 2);
    GameKitService::WaitForCompletions();
    const std::vector<GameKitService::ScoreRecord> scores = GameKitService::ReportedScores();
    // The game service's record starts with the process: only this run's five, no best of the first.
    ASSERT_EQ(scores.size(), 5U) << "no score of the first run sent again";
    for (const GameKitService::ScoreRecord& score : scores)
        EXPECT_EQ(score.value, 0);
    EXPECT_EQ(LogCount("Show Interstitial"), 2) << "the log holds both runs: one each";
    EXPECT_EQ(ListedWWW::Made(), 0) << ListedWWW::Urls();
    EXPECT_THAT(Errors(), IsEmpty());
}
} // namespace
