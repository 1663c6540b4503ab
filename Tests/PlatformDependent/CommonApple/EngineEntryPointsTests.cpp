// The engine's entry points over a started player (a data folder the builder writes, a recording
// device, a manual clock): the settings the shell reads, pause and the frame entry, quitting.

#include <gtest/gtest.h>

#include <unistd.h>

#include "Classes/Quarn/EngineEntryPoints.h"
#include "Classes/Quarn/DisplayManager.h"
#include "Classes/QuarnAppController.h"
#include "Platform/UIKit/Screen.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInput.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Scripts/QuarnEngine/Display.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
// Tests compare this frame count before and after a call, so frames run earlier do not matter.
class EntryPoints : public PlayerFixture
{
protected:
    int Frames() { return int(PlayerEventsStartingWith("BeginFrame").size()); }
};

TEST_F(EntryPoints, SettingsAnswersFollowThePlayerAndQualitySettingsWithTheirClamps)
{
    // This has to come before StartPlayer. Once the settings exist the answer follows
    // targetIOSGraphics, and the first row below then refuses the same API.
    EXPECT_EQ(QuarnIsRenderingAPISupported(apiMetal), 1) << "no player settings yet: every API";
    ASSERT_TRUE(StartPlayer());

    struct Api
    {
        int target, api, supported;
    } const apis[] = {{3, apiMetal, 0}, {3, apiOpenGLES3, 1}, {3, apiOpenGLES2, 1}, {2, apiOpenGLES3, 0}, {-1, apiMetal, 1}};
    // Target 3 refuses Metal but takes both OpenGL ES versions, target 2 refuses ES 3, and -1
    // accepts Metal.
    for (const Api& a : apis)
    {
        GetPlayerSettings().targetIOSGraphics = a.target;
        EXPECT_EQ(QuarnIsRenderingAPISupported(a.api), a.supported) << a.target << " " << a.api;
    }

    struct Fps
    {
        int set, answer;
    } const fps[] = {{-1, 30}, {0, 30}, {1, 1}, {45, 45}, {60, 60}, {240, 60}, {1000, 60}}; // 1000: the game's scene's rate
    // A rate of zero or less gives 30, rates from 1 to 60 pass through, and anything higher is
    // capped, so 240 answers 60.
    for (const Fps& f : fps)
    {
        SetTargetFrameRate(f.set);
        EXPECT_EQ(QuarnGetTargetFPS(), f.answer) << f.set;
    }

    QualitySettings* quality = GetQualitySettingsPtr();
    ASSERT_NE(quality, nullptr);
    struct Samples
    {
        int level, answer;
    } const samples[] = {{0, 0}, {2, 2}, {4, 4}, {8, 4}, {-3, 0}};
    // Levels are clamped to 0 through 4: 8 answers 4 and -3 answers 0. The default passed in is 2,
    // so the row for level 0 shows that a level of 0 does not fall back to it.
    for (const Samples& s : samples)
    {
        // The level is written into the entry for the current quality, the one the answer is taken
        // from.
        quality->m_QualitySettings[size_t(quality->m_CurrentQuality)].antiAliasing = s.level;
        EXPECT_EQ(QuarnGetDesiredMSAASampleCount(2), s.answer) << "the quality level's " << s.level << " wins over the default";
    }
}

// The preferences reach storage when the player pauses, when it resumes and when it is cleaned up.
TEST_F(EntryPoints, PauseResumeAndCleanUpWriteThePreferences)
{
    ASSERT_TRUE(StartPlayer());
    // Each call loads the file into a new instance, so the answer comes from disk and not from
    // values the player still holds in memory; -1 means the key is not there. The test stores 1, 2
    // and 3 in turn, so an earlier write cannot pass for a later one.
    const auto stored = [this]() {
        UserDefaults fromDisk(m_Preferences.GetFilePath());
        int64_t value = -1;
        return fromDisk.GetInteger("best", &value) ? value : -1;
    };
    PlayerPrefs::SetInt("best", 1);
    QuarnPause(1);
    EXPECT_EQ(stored(), 1) << "pause";
    PlayerPrefs::SetInt("best", 2);
    QuarnPause(0);
    EXPECT_EQ(stored(), 2) << "resume";
    PlayerPrefs::SetInt("best", 3);
    ASSERT_TRUE(PlayerCleanup(true, true));
    // The test has already cleaned the player up itself, so the fixture's flag must no longer say
    // it is running.
    m_Started = false;
    EXPECT_EQ(stored(), 3) << "clean-up";
}

TEST_F(EntryPoints, PausedFramesNeitherRunNorLookAtTheQuitFlag)
{
    // The child starts afresh: the engine's threads do not survive a plain fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(StartPlayer());
    // Any nonzero argument pauses: 7 goes in, yet QuarnIsPaused answers 1.
    QuarnPause(7);
    EXPECT_EQ(GetPlayerPause(), kPlayerPaused);
    EXPECT_EQ(QuarnIsPaused(), 1);
    // The quit is requested while paused. If the paused loop below acted on it, the process would
    // exit and the checks after it would never be reached.
    GetInputManager().QuitApplication();
    const int before = Frames();
    const uint32_t eventFrame = iphone::GetEventFrame();
    QuarnPlayerLoop();
    QuarnInputProcess();
    EXPECT_EQ(Frames(), before);
    EXPECT_EQ(iphone::GetEventFrame(), eventFrame) << "no input step while paused";

    // A forced frame runs while paused and still leaves the quit for later.
    EXPECT_TRUE(QuarnForcedPlayerLoop());
    EXPECT_EQ(Frames(), before + 1);

    QuarnPause(0);
    EXPECT_EQ(QuarnIsPaused(), 0);
    // The exit happens in a child process, which in the threadsafe style runs this test again from
    // its start up to this statement. The parent lives on; the empty pattern accepts any error
    // output.
    EXPECT_EXIT(QuarnPlayerLoop(), ::testing::ExitedWithCode(0), "");
}

TEST_F(EntryPoints, ADeviceThatCannotBeMadeEndsTheStartWithItsLine)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The engine is started without graphics so that making the device is left to the child below.
    ASSERT_TRUE(PlayerInitEngineNoGraphics(DataFolder(), m_Folder.Path()));
    m_Started = true;
    // Metal has no device on this platform.
    SetSelectedRenderingAPI(apiMetal, nullptr);
    // The pattern is matched against stderr only, so the child first points descriptor 1 at
    // descriptor 2 to have standard output matched as well.
    EXPECT_EXIT(
        {
            dup2(2, 1);
            QuarnInitApplicationGraphics();
        },
        ::testing::ExitedWithCode(1), "   gfx device intialization failed");
    // The selection was made in the parent process too, so it must not stay set after this test.
    SetSelectedRenderingAPI(0, nullptr);
}

TEST_F(EntryPoints, DisconnectedScreenSurfacesAreTakenFromTheCamerasThatTargetThem)
{
    ASSERT_TRUE(StartPlayer());
    ASSERT_NE(GetRenderManagerPtr(), nullptr) << "the player's classes make the render manager";
    // The displays' surfaces, back buffers of the shell's (the camera reads the colour one's size).
    static RenderSurfaceBase records[6];
    for (RenderSurfaceBase& record : records)
    {
        record.width = record.height = 64;
        record.backBuffer = true;
    }
    // Turns a made-up address into a record: 0x1000 is records[0] and 0x6000 is records[5]. Only
    // multiples of 0x1000 within that range are valid.
    auto surface = [](uintptr_t address) { return &records[address / 0x1000 - 1]; };
    auto newCamera = [](RenderSurfaceBase* color, RenderSurfaceBase* depth) {
        Camera* camera = static_cast<Camera*>(Object::Produce(ClassID_Camera, 0, kMemBaseObject, kObjectCreateLocked));
        camera->Reset();
        const RenderSurfaceHandle handle(color);
        EXPECT_TRUE(camera->SetTargetTextureBuffers(nullptr, 1, &handle, RenderSurfaceHandle(depth), nullptr));
        return camera;
    };
    Camera* byColor = newCamera(surface(0x1000), surface(0x2000));
    Camera* byDepth = newCamera(surface(0x3000), surface(0x4000));
    Camera* other = newCamera(surface(0x5000), surface(0x6000));

    // The colour surface belongs to the first camera and the depth surface to the second, so each
    // matches by one half only. One match is enough to move both of a camera's buffers to the back
    // buffers.
    QuarnDisableRenderBuffers(surface(0x1000), surface(0x4000));
    const RenderSurfaceHandle backColor = GetGfxDevice().GetBackBufferColorSurface();
    const RenderSurfaceHandle backDepth = GetGfxDevice().GetBackBufferDepthSurface();
    for (Camera* camera : {byColor, byDepth})
    {
        EXPECT_EQ(camera->GetTargetColorBuffer(0), backColor);
        EXPECT_EQ(camera->GetTargetDepthBuffer(), backDepth);
    }
    EXPECT_EQ(other->GetTargetColorBuffer(0), RenderSurfaceHandle(surface(0x5000))) << "other screens keep their camera";
    EXPECT_EQ(other->GetTargetDepthBuffer(), RenderSurfaceHandle(surface(0x6000)));
}

TEST_F(EntryPoints, TheScriptsDisplayListHoldsEveryConnectedScreenInThePlatformsOrder)
{
    ASSERT_TRUE(StartPlayer());
    DisplayManager::Instance();
    // The list is fetched anew on each call, so every check sees the screens connected at that
    // moment.
    const auto scriptDisplays = [] {
        std::vector<void*> handles;
        const Oxbind::Ref<Oxbind::Array<QuarnEngine::Display>> list = QuarnEngine::Display::Displays();
        for (int32_t i = 0; i < list->get_Length(); ++i)
            handles.push_back((*list)[i]->nativeDisplay);
        return handles;
    };
    // A screen that connects has its display at once, before any surface is made for it.
    std::vector<UIScreen*> external;
    for (int i = 0; i < 2; ++i)
    {
        auto screen = std::make_shared<UIScreen>(UIScreenDescription{CGSize{float(320 * (i + 1)), 240}});
        // The raw pointer is taken before the move, which leaves the local shared pointer empty.
        external.push_back(screen.get());
        UIScreen::Attach(std::move(screen));
    }
    ASSERT_EQ(DisplayManager::Instance().Display(external[0])->Surface(), nullptr);
    EXPECT_EQ(scriptDisplays(), (std::vector<void*>{UIScreen::MainScreen(), external[0], external[1]}));

    UIScreen::Detach(external[0]);
    // The remaining external screen moves up from third place to second, leaving no gap.
    EXPECT_EQ(scriptDisplays(), (std::vector<void*>{UIScreen::MainScreen(), external[1]}));
    UIScreen::Detach(external[1]);
    EXPECT_EQ(scriptDisplays(), (std::vector<void*>{UIScreen::MainScreen()}));
}

TEST_F(EntryPoints, AFrameRendersTheEnabledCameras)
{
    ASSERT_TRUE(StartPlayer());
    // Only the test's cameras: the game's own is switched off.
    Behaviour* game = FindMainCamera();
    ASSERT_NE(game, nullptr);
    game->SetEnabled(false);
    Camera& back = AddComponentOfClass<Camera>(NewGameObject("Back"), ClassID_Camera);
    Camera& front = AddComponentOfClass<Camera>(NewGameObject("Front"), ClassID_Camera);
    // This puts Back below Front, which keeps its default depth, so Front is rendered last.
    back.SetDepth(-1);
    back.AwakeFromLoad(kDefaultAwakeFromLoad); // takes its place by the new depth
    QuarnPlayerLoop();
    EXPECT_EQ(GetRenderManager().GetCurrentCameraPtr(), &front) << "the last camera rendered is the higher one";
    // Cleared so that the next check depends on what the second frame sets, not on a camera left
    // from the first.
    GetRenderManager().SetCurrentCamera(nullptr);
    front.SetEnabled(false);
    QuarnPlayerLoop();
    EXPECT_EQ(GetRenderManager().GetCurrentCameraPtr(), &back) << "made current by its render";
}
} // namespace
