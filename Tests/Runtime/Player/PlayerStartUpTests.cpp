// Start-up over a data folder written by the builder, its failures with their console texts, the
// run-time start and clean-up, and the platform questions.

#include <gmock/gmock.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Utilities/HardwareInfoReporter.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Scripts/Tandrel/game/SceneManagers.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tools/DataBuilder/DataBuilder.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace
{
using PlayerStartUp = PlayerFixture;

// The builder's folder starts without a created manager, runs 300 frames with the game's scene
// alive, and cleans up.
TEST_F(PlayerStartUp, TheBuildersDataFolderStartsAndRunsFrames)
{
    ASSERT_TRUE(StartPlayer());
    EXPECT_THAT(m_Log.ConsoleText(), HasSubstr("Initialize engine version: "));
    EXPECT_THAT(m_Log.ConsoleText(), Not(HasSubstr("Loading manager failed")));
    EXPECT_EQ(0, PlayerGetLoadedLevel());
    EXPECT_EQ("Game", PlayerGetLoadedLevelName());

    int frames = 0;
    for (int i = 0; i < 300; ++i)
    {
        m_Clock.Advance(1.0 / 60.0);
        frames += PlayerLoop() ? 1 : 0;
    }
    EXPECT_EQ(300, frames);
    EXPECT_EQ(300, int(PlayerEventsStartingWith("PresentFrame").size()));

    // The game's camera, found by its tag.
    Quarn::GameObject* camera = FindGameObject(kGameCameraName);
    ASSERT_NE(nullptr, camera);
    Behaviour* main = FindMainCamera();
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(camera, main->GetGameObjectPtr());
    EXPECT_THAT(m_Log.Messages(), Not(::testing::Contains(HasSubstr("PlayerLoop called recursively!"))));
    // The scene's lookup object awoke from its script component.
    Quarn::GameObject* managers = FindGameObject("SceneManagers");
    ASSERT_NE(nullptr, managers);
    EXPECT_NE(nullptr, Tandrel::SceneManagers::get_Instance());
}

// The clean-up pauses the player; a later engine of the process starts running and draws frames.
TEST_F(PlayerStartUp, ASecondEngineOfTheProcessRunsUnpaused)
{
    ASSERT_TRUE(StartPlayer());
    ASSERT_TRUE(PlayerCleanup(true, true));
    m_Started = false;
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());

    TearDown();
    SetUp();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(StartPlayer());
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    m_Clock.Advance(1.0 / 60.0);
    EXPECT_TRUE(PlayerLoop());
    EXPECT_EQ(1, int(PlayerEventsStartingWith("PresentFrame").size()));
}

TEST_F(PlayerStartUp, AFolderWithoutMainDataStopsBeforeAnyClassIsRegistered)
{
    LogCapture log;
    EXPECT_FALSE(PlayerInitEngineNoGraphics(m_Folder / "Empty", m_Folder.Path()));
    EXPECT_EQ("The file '" + m_Folder / "Empty/mainData" + "' is missing.\nNo mainData file was found, quitting player!\n", log.ConsoleText());
    EXPECT_EQ(nullptr, Object::ClassIDToRTTI(ClassID_GameObject));
}

class PlayerWithoutPlayerSettings : public PlayerFixture
{
protected:
    DataFolderContent Content() const override
    {
        return [](SerializedFileWriter& writer, const DataFolderFiles& files) {
            Object* build = Object::Produce(ClassID_BuildSettings, 0, kMemBaseObject, kObjectCreateLocked);
            build->Reset();
            writer.AddObject(files.mainData, *build);
        };
    }
};

TEST_F(PlayerWithoutPlayerSettings, ReportsTheFirstManagerItCouldNotPreload)
{
    EXPECT_FALSE(PlayerInitEngineNoGraphics(DataFolder(), m_Folder.Path()));
    m_Started = true;
    EXPECT_THAT(m_Log.ConsoleText(),
                HasSubstr("PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #0   i=0\n"));
}

TEST_F(PlayerStartUp, BuiltinResourcePathsAreRemappedIntoTheBundle)
{
    ASSERT_TRUE(PlayerInitEngineNoGraphics(DataFolder(), m_Folder.Path()));
    m_Started = true;
    PersistentManager& manager = GetPersistentManager();
    EXPECT_EQ(m_Folder / "Data/quarn default resources", manager.RemapToAbsolutePath("library/quarn default resources"));
    EXPECT_EQ("Resources/quarn_builtin_extra", manager.RemapToAbsolutePath("resources/quarn_builtin_extra"));
}

// A second start does nothing, and the exit handler after an explicit clean-up does nothing.
TEST(PlayerRuntime, StartAndCleanUpRunOnce)
{
    RuntimeInitialize();
    EXPECT_TRUE(IsRuntimeInitialized());
    RuntimeInitialize();
    RuntimeCleanup();
    EXPECT_FALSE(IsRuntimeInitialized());
    RuntimeCleanup();
    EXPECT_FALSE(IsRuntimeInitialized());
}

TEST(PlayerPlatform, RunsAsTheDevicePlayerAndKnowsTheWebPlayers)
{
    EXPECT_EQ(8, systeminfo::GetRuntimePlatform());
    const struct
    {
        int platform;
        bool web;
    } cases[] = {{2, false}, {3, true}, {4, true}, {5, true}, {6, false}, {8, false}};
    for (const auto& c : cases)
        EXPECT_EQ(c.web, systeminfo::IsPlatformWebPlayer(systeminfo::RuntimePlatform(c.platform))) << c.platform;
}

TEST(PlayerHardwareReport, HasNoDefaultAddressOrSalt)
{
    EXPECT_TRUE(GetHardwareInfoReporter().GetReportAddress().empty());
    EXPECT_TRUE(GetHardwareInfoReporter().GetHashSalt().empty());
}
} // namespace

namespace
{
void NoteStartedPluginEvent(int eventId)
{
    NotePlayerEvent("plugin " + std::to_string(eventId));
}

// A started player hands the device's custom markers (script plug-in events) to the render plug-ins.
TEST_F(PlayerStartUp, DeviceMarkersReachTheRenderPlugins)
{
    ASSERT_TRUE(StartPlayer());
    AddRenderPlugin(&NoteStartedPluginEvent);
    GetGfxDevice().InsertCustomMarker(5);
    EXPECT_THAT(PlayerEventsStartingWith("plugin"), ::testing::ElementsAre("plugin 5"));
    ClearRenderPlugins();
}

// The OpenGL ES selections make their device over the shell's context; without one, none.
TEST_F(PlayerStartUp, NoDeviceWithoutTheShellsContext)
{
    ASSERT_TRUE(PlayerInitEngineNoGraphics(DataFolder(), m_Folder.Path()));
    m_Started = true;
    for (int version : {2, 3})
    {
        SetSelectedGLESVersion(version);
        EXPECT_FALSE(InitializeGfxDevice()) << version;
    }
    SetGfxDevice(&m_Device);
}
} // namespace
