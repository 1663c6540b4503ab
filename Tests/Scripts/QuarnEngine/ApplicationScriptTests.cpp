// The application facades from scripts: platform facts, the version, paths and preferences, a
// screenshot under the persistent folder, URLs only recorded, level loads through the asynchronous
// loader, and the scripts' log callback (replaced, removed, and never run off the main thread).

#include <algorithm>
#include <filesystem>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/Utilities/QuarnVersion.h"
#include "Runtime/Utilities/SystemInfo.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Tests/Runtime/Misc/PNGReadBack.h"
#include "Tests/Scripts/QuarnEngine/ApplicationScripts.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/ScriptSceneFixture.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace
{
class ApplicationScripts : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        RegisterPlayerInternalCalls();
        ScriptSceneFixture::SetUp();
    }
    std::vector<SceneObject> SceneObjects() const override { return {{"Root", "", true, {m_Script}}}; }
    std::vector<std::string> NotesStartingWith(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const std::string& note : ScriptNotes())
            if (note.compare(0, prefix.size(), prefix) == 0)
                found.push_back(note);
        return found;
    }
    std::string m_Script = "AppReader";
};

TEST_F(ApplicationScripts, FactsPathsScreenshotsURLsAndALevelLoadAtTheNextFrame)
{
    QuarnEngineTests::AppStarts() = 0;
    UIApplication::SharedApplication().ClearOpenedURLs();
    RunFrames(1);
    // The present step of the shell takes the queued screenshot; the device reads back a grey frame.
    m_Device.readBack = [](int, int, int width, int height, uint8_t* rgba) {
        std::fill(rgba, rgba + size_t(width) * size_t(height) * 4, uint8_t(128));
        return true;
    };
    UpdateCaptureScreenshot();
    UpdateCaptureScreenshot();
    FinishAllCaptureScreenshot();
    RunFrames(3);

    const std::string folder = systeminfo::GetPersistentDataPath();
    EXPECT_THAT(ScriptNotes(),
                ElementsAre("start 1 in frame 1, loadedLevel 0 \"Game\" of 1", "platform 8, editor 0, web 0, playing 1",
                            std::string("version ") + kQuarnVersion, "persistent " + folder, "GetInt 0 7, GetString fallback",
                            "LoadLevel(\"Game\") in frame 2", "start 2 in frame 3, loadedLevel 0 \"Game\" of 1"));
    const std::vector<std::string> log = LogMessages();
    EXPECT_EQ(std::count(log.begin(), log.end(), "Failed to store screen shot"), 1);
    EXPECT_THAT(log, testing::Contains(HasSubstr("Level 'Nope' (-1) couldn't be loaded because it has not been added to the build settings.")));
    const Rectf window = GetRenderManager().GetWindowRect();
    const PNGFile png = ReadPNG((std::filesystem::path(folder) / "shot.png").string());
    ASSERT_TRUE(png.read);
    EXPECT_EQ(png.width, int(window.width));
    EXPECT_EQ(png.height, int(window.height));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder).parent_path() / "shot.png"));
    EXPECT_THAT(UIApplication::SharedApplication().OpenedURLs(), ElementsAre("https://example.invalid/store?id=1;touch /tmp/x"));
    EXPECT_EQ(PlayerEventsStartingWith("FramerateChange"), std::vector<std::string>{"FramerateChange 30"});
}

// The first run stores the preferences in a child process that ends the player as the shell does; the
// second reads them from the same folder.
// The second run starts over the same data and preferences folder after the first ended as the
// shell ends it (the preferences synchronised at quit) and nothing of its defaults is kept in memory.
class PreferenceScripts : public ApplicationScripts
{
protected:
    void SetUp() override
    {
        m_Script = "PrefsUser";
        ApplicationScripts::SetUp();
    }
};

TEST_F(PreferenceScripts, PreferencesStoredByOneRunAreReadByTheNext)
{
    QuarnEngineTests::PrefsMode() = 1;
    RunFrames(1);
    ASSERT_TRUE(PlayerCleanup(true, true));
    m_Started = false;
    SetGfxDevice(nullptr);
    RuntimeCleanup();
    ResetStandardUserDefaults();

    RuntimeInitialize();
    SetGfxDevice(&m_Device);
    QuarnEngineTests::PrefsMode() = 2;
    RunFrames(1);
    EXPECT_THAT(ScriptNotes(), ElementsAre("best -1", "name caf\xC3\xA9", "best 5", "name caf\xC3\xA9"));
}
} // namespace

namespace
{
void LogLine(const char* message)
{
    DebugStringToFile(message, 0, "ApplicationScriptTests.cpp", 1, kLog);
}

class LogCallbackScripts : public ApplicationScripts
{
protected:
    void SetUp() override
    {
        m_Script = "LogListener";
        ApplicationScripts::SetUp();
    }
};

TEST_F(LogCallbackScripts, TheLastHandlerAloneReceivesNullRemovesItAndOtherThreadsWaitForTheMainThread)
{
    RunFrames(1);
    LogLine("hello");
    EXPECT_THAT(ScriptNotes(), ElementsAre("B hello|3|1"));

    // As a handler registered as threaded: the worker's entry waits and arrives, in order, on the main
    // thread before the main thread's next entry.
    QuarnEngine::ICalls::Application_SetLogCallbackDefined(true, true);
    std::thread worker([] { LogLine("from the worker"); });
    worker.join();
    EXPECT_THAT(ScriptNotes(), ElementsAre("B hello|3|1"));
    LogLine("on the main thread");
    EXPECT_THAT(ScriptNotes(), ElementsAre("B hello|3|1", "B from the worker|3|1", "B on the main thread|3|1"));

    RunFrames(2); // the third Update registers null
    LogLine("after removal");
    EXPECT_EQ(ScriptNotes().size(), 3u);
}
} // namespace

namespace
{
class DebugScripts : public ApplicationScripts
{
protected:
    void SetUp() override
    {
        m_Script = "DebugUser";
        ApplicationScripts::SetUp();
    }
};

TEST_F(DebugScripts, MessagesCarryTheirModeAndContextANullMessageEitherLogsNullOrRaises)
{
    RunFrames(1);
    ASSERT_EQ(ScriptNotes().size(), 4u);
    EXPECT_EQ(ScriptNotes()[0], "LogWarning(null): System.NullReferenceException|Object reference not set to an instance of an object");
    EXPECT_EQ(ScriptNotes()[1], "LogError(null, this): System.NullReferenceException|Object reference not set to an instance of an object");
    EXPECT_EQ(ScriptNotes()[2], "QuarnException() A Quarn Runtime error occurred! -2147467261");
    const int id = std::stoi(ScriptNotes()[3].substr(3));
    std::vector<std::tuple<std::string, int, int>> entries;
    for (const CapturedLogEntry& entry : m_Log.Entries())
        if (entry.message == "Null" || entry.message == "careful" || entry.message == "bad" || entry.message.find("oops") != std::string::npos)
            // The exception's text from the message on (its class name is the stack utility's business).
        {
            const size_t name = entry.message.find("InvalidOperation");
            entries.emplace_back(name == std::string::npos ? entry.message : entry.message.substr(name), entry.mode, entry.objectInstanceID);
        }
    EXPECT_THAT(entries, ElementsAre(std::make_tuple("Null", 0x4400, 0), std::make_tuple("careful", 0x4200, 0),
                                     std::make_tuple("bad", 0x4100, id),
                                     std::make_tuple("InvalidOperationException: oops", int(kScriptingException), 0)));
}
} // namespace
