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
#include "Platform/Oxbind/Enum.h"
#include "Platform/Oxbind/ICall.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UserDefaults/UserDefaults.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Misc/CaptureScreenshot.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/UserAuthorizationManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PlayerPrefs.h"
#include "Runtime/Utilities/QuarnVersion.h"
#include "Runtime/Utilities/SystemInfo.h"
#include "Scripts/QuarnEngine/Application.h"
#include "Scripts/QuarnEngine/Attributes.h"
#include "Scripts/QuarnEngine/Canvas.h"
#include "Scripts/QuarnEngine/Debug.h"
#include "Scripts/QuarnEngine/Events/PersistentCall.h"
#include "Scripts/QuarnEngine/Internal/DefaultValueAttribute.h"
#include "Scripts/QuarnEngine/InternalCalls.h"
#include "Scripts/QuarnEngine/Physics.h"
#include "Scripts/QuarnEngine/RectTransform.h"
#include "Scripts/QuarnEngine/StackTraceUtility.h"
#include "Scripts/QuarnEngine/Terrain.h"
#include "Scripts/QuarnEngine/Transform.h"
#include "Scripts/QuarnEngine/UserAuthorizationDialog.h"
#include "Tests/Runtime/Misc/PNGReadBack.h"
#include "Tests/Scripts/QuarnEngine/ApplicationScripts.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/PendingEngineClasses.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/SettingsSeams.h"
#include "Tests/Support/ScriptSceneFixture.h"
#include "Tools/DataBuilder/DataBuilder.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Oxbind::Ref;
using System::String;
using namespace Oxbind::Literals;

namespace
{
// A scene with one object, "Root", carrying the script named by m_Script. Derived fixtures pick
// another script by assigning m_Script before they call this SetUp, because SceneObjects reads the
// name when the scene is described; a later assignment could leave "AppReader" on the object.
class ApplicationScripts : public ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        // Registered ahead of the base set-up, so the player's internal calls are in place before
        // any script can reach them.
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

// One script, AppReader, does all its work in its first frames and leaves notes, log lines,
// recorded URLs and a file, which are checked together at the end. The frames are split in two so
// that the screenshot queue can be worked off by hand in between.
TEST_F(ApplicationScripts, FactsPathsScreenshotsURLsAndALevelLoadAtTheNextFrame)
{
    // The count lives outside the script instance: the reloaded level's new script goes on from
    // it, which is why the notes read "start 1" and then "start 2". Starting from zero keeps other
    // tests' starts out of these numbers.
    QuarnEngineTests::AppStarts() = 0;
    // The shared application object outlives a single test, so URLs recorded earlier would
    // otherwise appear in the exact list below.
    UIApplication::SharedApplication().ClearOpenedURLs();
    RunFrames(1);
    // The present step of the shell takes the queued screenshot; the device reads back a grey frame.
    m_Device.readBack = [](int, int, int width, int height, uint8_t* rgba) {
        // Four bytes a pixel, all 128, alpha included. Width is widened to size_t before the
        // multiplication, so the product is not computed in int.
        std::fill(rgba, rgba + size_t(width) * size_t(height) * 4, uint8_t(128));
        return true;
    };
    UpdateCaptureScreenshot();
    UpdateCaptureScreenshot();
    FinishAllCaptureScreenshot();
    RunFrames(3);

    const std::string folder = systeminfo::GetPersistentDataPath();
    // The list is exact and ordered. Platform 8 is IPhonePlayer in the table further down. The
    // load is asked for in frame 2 and the new script starts in frame 3, so a load completing
    // within its own frame would change the last note.
    EXPECT_THAT(ScriptNotes(),
                ElementsAre("start 1 in frame 1, loadedLevel 0 \"Game\" of 1", "platform 8, editor 0, web 0, playing 1",
                            std::string("version ") + kQuarnVersion, "persistent " + folder, "GetInt 0 7, GetString fallback",
                            "LoadLevel(\"Game\") in frame 2", "start 2 in frame 3, loadedLevel 0 \"Game\" of 1"));
    const std::vector<std::string> log = LogMessages();
    // Exactly one screenshot request may fail; the one stored as "shot.png" is read back below.
    EXPECT_EQ(std::count(log.begin(), log.end(), "Failed to store screen shot"), 1);
    EXPECT_THAT(log, testing::Contains(HasSubstr("Level 'Nope' (-1) couldn't be loaded because it has not been added to the build settings.")));
    const Rectf window = GetRenderManager().GetWindowRect();
    const PNGFile png = ReadPNG((std::filesystem::path(folder) / "shot.png").string());
    ASSERT_TRUE(png.read);
    EXPECT_EQ(png.width, int(window.width));
    EXPECT_EQ(png.height, int(window.height));
    // Looks one folder above the persistent one: a file name that climbs out of the folder must
    // not leave a picture there.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(folder).parent_path() / "shot.png"));
    // The semicolon and the text after it stay part of a single recorded string, so the URL must
    // be neither split nor shortened.
    EXPECT_THAT(UIApplication::SharedApplication().OpenedURLs(), ElementsAre("https://example.invalid/store?id=1;touch /tmp/x"));
    EXPECT_EQ(PlayerEventsStartingWith("FramerateChange"), std::vector<std::string>{"FramerateChange 30"});
}

// The first run stores the preferences in a child process that ends the player as the shell does; the
// second reads them from the same folder.
// The second run starts over the same data and preferences folder after the first ended as the
// shell ends it (the preferences synchronised at quit) and nothing of its defaults is kept in memory.
template <class E>
int ValueOfMember(const char* name)
{
    // Looks the name up through the run time's enum parser instead of naming the C++ enumerator,
    // so what is tested is the name and value that scripts see. The cast to int lets one table
    // type serve enumerations of different C++ types.
    return int(Oxbind::ParseEnum<E>(String::New(name), false));
}

// The scripts' enumerations of the application facts: every member name with its value.
TEST_F(ApplicationScripts, TheEnumerationsNameEveryMemberWithItsValue)
{
    using Member = std::pair<const char*, int>;
    // The values have gaps (6, 14, 16 and 17 are not used here), and BB10Player and
    // BlackBerryPlayer share 22. Checking from name to value handles such a pair; going from value
    // to name could give only one of the two.
    const Member platforms[] = {
        {"OSXEditor", 0},       {"OSXPlayer", 1},       {"WindowsPlayer", 2},   {"OSXWebPlayer", 3},   {"OSXDashboardPlayer", 4},
        {"WindowsWebPlayer", 5}, {"WindowsEditor", 7},  {"IPhonePlayer", 8},    {"XBOX360", 10},       {"PS3", 9},
        {"Android", 11},        {"NaCl", 12},           {"LinuxPlayer", 13},    {"FlashPlayer", 15},   {"MetroPlayerX86", 18},
        {"MetroPlayerX64", 19}, {"MetroPlayerARM", 20}, {"WP8Player", 21},      {"BB10Player", 22},    {"BlackBerryPlayer", 22},
        {"TizenPlayer", 23},    {"PSP2", 24},           {"PS4", 25},            {"PSMPlayer", 26},     {"XboxOne", 27},
        {"SamsungTVPlayer", 28},
    };
    for (const auto& [name, value] : platforms)
        EXPECT_EQ(ValueOfMember<QuarnEngine::RuntimePlatform>(name), value) << name;
    // "Hugarian" and "Hungarian" both stand for 18, and both must parse, so neither name can be
    // dropped. Unknown is the highest value here, 40, whereas in the generations below it is 0.
    const Member languages[] = {
        {"Afrikaans", 0},  {"Arabic", 1},     {"Basque", 2},       {"Belarusian", 3},   {"Bulgarian", 4},  {"Catalan", 5},
        {"Chinese", 6},    {"Czech", 7},      {"Danish", 8},       {"Dutch", 9},        {"English", 10},   {"Estonian", 11},
        {"Faroese", 12},   {"Finnish", 13},   {"French", 14},      {"German", 15},      {"Greek", 16},     {"Hebrew", 17},
        {"Hugarian", 18},  {"Icelandic", 19}, {"Indonesian", 20},  {"Italian", 21},     {"Japanese", 22},  {"Korean", 23},
        {"Latvian", 24},   {"Lithuanian", 25}, {"Norwegian", 26},  {"Polish", 27},      {"Portuguese", 28}, {"Romanian", 29},
        {"Russian", 30},   {"SerboCroatian", 31}, {"Slovak", 32},  {"Slovenian", 33},   {"Spanish", 34},   {"Swedish", 35},
        {"Thai", 36},      {"Turkish", 37},   {"Ukrainian", 38},   {"Vietnamese", 39},  {"Unknown", 40},   {"Hungarian", 18},
    };
    for (const auto& [name, value] : languages)
        EXPECT_EQ(ValueOfMember<QuarnEngine::SystemLanguage>(name), value) << name;
    // Known devices run from 0 to 24 without a gap; the three unknown-device members start at
    // 10001, well clear of them.
    const Member generations[] = {
        {"Unknown", 0},         {"iPhone", 1},          {"iPhone3G", 2},       {"iPhone3GS", 3},       {"iPodTouch1Gen", 4},
        {"iPodTouch2Gen", 5},   {"iPodTouch3Gen", 6},   {"iPad1Gen", 7},       {"iPhone4", 8},         {"iPodTouch4Gen", 9},
        {"iPad2Gen", 10},       {"iPhone4S", 11},       {"iPad3Gen", 12},      {"iPhone5", 13},        {"iPodTouch5Gen", 14},
        {"iPadMini1Gen", 15},   {"iPad4Gen", 16},       {"iPhone5C", 17},      {"iPhone5S", 18},       {"iPad5Gen", 19},
        {"iPadMini2Gen", 20},   {"iPhone6", 21},        {"iPhone6Plus", 22},   {"iPadMini3Gen", 23},   {"iPadAir2", 24},
        {"iPhoneUnknown", 10001}, {"iPadUnknown", 10002}, {"iPodTouchUnknown", 10003},
    };
    for (const auto& [name, value] : generations)
        EXPECT_EQ(ValueOfMember<QuarnEngine::iPhoneGeneration>(name), value) << name;
    const Member reachability[] = {{"NotReachable", 0}, {"ReachableViaCarrierDataNetwork", 1}, {"ReachableViaLocalAreaNetwork", 2}};
    for (const auto& [name, value] : reachability)
        EXPECT_EQ(ValueOfMember<QuarnEngine::NetworkReachability>(name), value) << name;
    // These are separate bits that can be combined: a request for both reads as 1 | 2 = 3 in the
    // authorization test below.
    const Member authorization[] = {{"WebCam", 1}, {"Microphone", 2}};
    for (const auto& [name, value] : authorization)
        EXPECT_EQ(ValueOfMember<QuarnEngine::UserAuthorization>(name), value) << name;
}

// The other enumerations of the scripting interface whose values scripts and stored data name.
TEST_F(ApplicationScripts, TheInterfacesOtherEnumerationsNameEveryMemberWithItsValue)
{
    struct Member
    {
        // The type is carried as data, so enumerations of different C++ types fit into one table;
        // a template parameter as in ValueOfMember would need a table for each.
        Oxbind::TypeInfo* enumeration;
        const char* name;
        int32_t value;
    };
    Oxbind::TypeInfo* const log = Oxbind::ClassOf<QuarnEngine::LogType>::Get();
    Oxbind::TypeInfo* const space = Oxbind::ClassOf<QuarnEngine::Space>::Get();
    Oxbind::TypeInfo* const force = Oxbind::ClassOf<QuarnEngine::ForceMode>::Get();
    Oxbind::TypeInfo* const edge = Oxbind::ClassOf<QuarnEngine::RectTransform::Edge>::Get();
    Oxbind::TypeInfo* const axis = Oxbind::ClassOf<QuarnEngine::RectTransform::Axis>::Get();
    Oxbind::TypeInfo* const render = Oxbind::ClassOf<QuarnEngine::RenderMode>::Get();
    Oxbind::TypeInfo* const changed = Oxbind::ClassOf<QuarnEngine::TerrainChangedFlags>::Get();
    Oxbind::TypeInfo* const terrain = Oxbind::ClassOf<QuarnEngine::TerrainRenderFlags>::Get();
    Oxbind::TypeInfo* const listener = Oxbind::ClassOf<QuarnEngine::Events::PersistentListenerMode>::Get();
    Oxbind::TypeInfo* const callState = Oxbind::ClassOf<QuarnEngine::Events::QuarnEventCallState>::Get();
    // Order in the table is no guide to the values: Acceleration is 5 although it stands second,
    // and the terrain change flags jump from 16 to 256. The member "all" is the union of its three
    // neighbours, 1 | 2 | 4 = 7.
    const Member members[] = {
        {log, "Error", 0}, {log, "Assert", 1}, {log, "Warning", 2}, {log, "Log", 3}, {log, "Exception", 4},
        {space, "World", 0}, {space, "Self", 1},
        {force, "Force", 0}, {force, "Acceleration", 5}, {force, "Impulse", 1}, {force, "VelocityChange", 2},
        {edge, "Left", 0}, {edge, "Right", 1}, {edge, "Top", 2}, {edge, "Bottom", 3},
        {axis, "Horizontal", 0}, {axis, "Vertical", 1},
        {render, "ScreenSpaceOverlay", 0}, {render, "ScreenSpaceCamera", 1}, {render, "WorldSpace", 2},
        {changed, "NoChange", 0}, {changed, "Heightmap", 1}, {changed, "TreeInstances", 2},
        {changed, "DelayedHeightmapUpdate", 4}, {changed, "FlushEverythingImmediately", 8},
        {changed, "RemoveDirtyDetailsImmediately", 16}, {changed, "WillBeDestroyed", 256},
        {terrain, "heightmap", 1}, {terrain, "trees", 2}, {terrain, "details", 4}, {terrain, "all", 7},
        {listener, "EventDefined", 0}, {listener, "Void", 1}, {listener, "Object", 2}, {listener, "Int", 3},
        {listener, "Float", 4}, {listener, "String", 5}, {listener, "Bool", 6},
        {callState, "Off", 0}, {callState, "EditorAndRuntime", 1}, {callState, "RuntimeOnly", 2},
    };
    // This overload of ParseEnum takes the type at run time and returns a boxed value, which is
    // unboxed as a 32-bit integer before it is compared.
    for (const Member& m : members)
        EXPECT_EQ(Oxbind::Unbox<int32_t>(Oxbind::ParseEnum(m.enumeration, String::New(m.name), false)), m.value) << m.name;
}

// Lets a test end the player and the run time in mid-test and then look at what reached the
// preferences file. The script's behaviour is chosen through PrefsMode, which has to be set before
// the frame that starts the script.
class PreferenceScripts : public ApplicationScripts
{
protected:
    void SetUp() override
    {
        m_Script = "PrefsUser";
        ApplicationScripts::SetUp();
    }
    // Ends the player as the shell does, up to the run time's clean-up.
    void CleanUpThePlayer()
    {
        ASSERT_TRUE(PlayerCleanup(true, true));
        // The player was ended by a direct call rather than by the fixture, so the fixture's own
        // flag is brought into line by hand.
        m_Started = false;
        // The device is detached before its engine copies are released, so the engine no longer
        // refers to it by then. A test that starts a second run has to attach it again.
        SetGfxDevice(nullptr);
        m_Device.ReleaseEngineCopies();
    }
};

TEST_F(PreferenceScripts, PreferencesStoredByOneRunAreReadByTheNext)
{
    // Mode 1 is set for the run that stores and mode 2 for the run that reads. Between them come
    // the player's clean-up, the run time's clean-up and the dropping of the defaults in memory,
    // in that order.
    QuarnEngineTests::PrefsMode() = 1;
    RunFrames(1);
    CleanUpThePlayer();
    RuntimeCleanup();
    // Without this the second run could be answered from the values still held in memory, and the
    // test would pass even if nothing had been written.
    ResetStandardUserDefaults();

    RuntimeInitialize();
    // CleanUpThePlayer left the engine without a device, so the fixture's one is attached again
    // before the second run draws a frame.
    SetGfxDevice(&m_Device);
    QuarnEngineTests::PrefsMode() = 2;
    RunFrames(1);
    // The bytes C3 A9 are the UTF-8 form of é, so the stored name also shows that text beyond
    // ASCII survives the way to the file and back.
    EXPECT_THAT(ScriptNotes(), ElementsAre("best -1", "name caf\xC3\xA9", "best 5", "name caf\xC3\xA9"));
}

// What a script stores as the engine's objects go (OnDisable, OnDestroy: after the player's clean-up
// wrote the preferences) reaches the file with the run time's clean-up, the platform's last write, at
// every end of a run; nothing is left unwritten and no write failed, so the player ends with status 0.
TEST_F(PreferenceScripts, WhatAScriptStoresAsTheEngineIsCleanedUpReachesTheFile)
{
    QuarnEngineTests::PrefsMode() = 3;
    RunFrames(1);
    CleanUpThePlayer();
    // Proves the case is really met: the player's clean-up has already written, and the scripts'
    // last values are newer than that write. If this were false, the checks after RuntimeCleanup
    // would show nothing about the final write.
    EXPECT_TRUE(StandardUserDefaults().HasUnsavedChanges()) << "stored after the clean-up's write";
    RuntimeCleanup();
    EXPECT_FALSE(StandardUserDefaults().HasUnsavedChanges());
    EXPECT_FALSE(StandardUserDefaultsWriteFailed());
    // A separate object opened on the file's path, so the values come from what was written and
    // not from the shared defaults in memory.
    UserDefaults stored(m_Preferences.GetFilePath());
    // Both start at 0, which neither expected value equals, so a key that is absent cannot pass
    // for a stored 1 or 2.
    int64_t disabled = 0, destroyed = 0;
    EXPECT_TRUE(stored.GetInteger("disabled", &disabled));
    EXPECT_TRUE(stored.GetInteger("destroyed", &destroyed));
    EXPECT_EQ(disabled, 1);
    EXPECT_EQ(destroyed, 2);
}
} // namespace

namespace
{
// The build holds a second level, "Scenes/Bonus.scene" in "level0", whose one root is "Bonus Root".
class SecondLevelScripts : public ApplicationScripts
{
protected:
    void SetUp() override
    {
        m_Script = "PrefsUser";
        ApplicationScripts::SetUp();
    }
    DataFolderContent Content() const override
    {
        // Taken now and captured by copy below, because the returned function is run after Content
        // has returned.
        DataFolderContent first = ApplicationScripts::Content();
        return [first](SerializedFileWriter& writer, const DataFolderFiles& files) {
            // The first level is written first: this creates the BuildSettings object searched for
            // next and lets the added files follow the existing ones.
            first(writer, files);
            std::vector<Object*> build;
            Object::FindObjectsOfType(ClassID_BuildSettings, &build, false);
            // The position in this list is the level's index, so Game is 0 and Bonus is 1. The
            // whole list is replaced, so the first scene has to be named again. If there were no
            // build settings, at(0) would throw instead of reading past the end.
            static_cast<BuildSettings*>(build.at(0))->levels = {kFirstSceneName, "Scenes/Bonus.scene"};
            // The file's number is one behind the level's index: level 1 lives in "level0", while
            // its shared assets carry the 1. The returned file index tells AddHierarchy where the
            // root object goes.
            const int level = writer.AddFile("level0");
            writer.AddFile("sharedassets1.assets");
            AddHierarchy(writer, level, NewGameObject("Bonus Root"));
        };
    }
    // Which level the player has, by the scripts' facade and by its roots.
    std::string Loaded() const
    {
        using QuarnEngine::Application;
        // Gives one comparable text, such as "1 Bonus of 2, Bonus Root". Naming the roots as well
        // as the level shows a load that changed the number but left the old objects alive, or the
        // reverse.
        return std::to_string(Application::get_loadedLevel()) + " " + Application::get_loadedLevelName()->ToUTF8() + " of " +
               std::to_string(Application::get_levelCount()) + (FindGameObject("Root") != nullptr ? ", Root" : "") +
               (FindGameObject("Bonus Root") != nullptr ? ", Bonus Root" : "");
    }
    // The private loader, as the scripts reach it; true when an operation came back.
    static bool LoadLevelAsync(const char* name, int index)
    {
        // An empty name selects by index, while a name goes with index -1, as the calls in the
        // test below show. A null result is the refusal.
        QuarnEngine::AsyncOperation* operation = QuarnEngine::ICalls::Application_LoadLevelAsync(String::New(name).Get(), index, false, true);
        if (operation == nullptr)
            return false;
        // Only the fact that an operation came back matters here. Giving up the handle does not
        // cancel the load, which the test still sees completed at the next frame.
        QuarnEngine::ICalls::AsyncOperation_InternalDestroy(operation);
        return true;
    }
};

TEST_F(SecondLevelScripts, TheSecondLevelLoadsByNameAndByIndexAndUnknownOnesAreRefused)
{
    RunFrames(1);
    EXPECT_EQ(Loaded(), "0 Game of 2, Root");

    QuarnEngine::Application::LoadLevel("Bonus"_s);
    EXPECT_EQ(Loaded(), "0 Game of 2, Root") << "the load completes at the next frame";
    RunFrames(1);
    EXPECT_EQ(Loaded(), "1 Bonus of 2, Bonus Root");

    // Goes back to level 0 first, so that the following load of index 1 is a visible change and
    // not a reload of what is already there.
    ASSERT_TRUE(LoadLevelAsync("", 0));
    RunFrames(1);
    EXPECT_EQ(Loaded(), "0 Game of 2, Root");
    ASSERT_TRUE(LoadLevelAsync("", 1));
    RunFrames(1);
    EXPECT_EQ(Loaded(), "1 Bonus of 2, Bonus Root");

    // An unknown name, the first index past the end (2, with levels 0 and 1) and a negative index
    // with no name. The message repeats the name and index as given, which tells the three apart.
    const struct
    {
        const char* name;
        int index;
        const char* message;
    } unknown[] = {
        {"Nope", -1, "Level 'Nope' (-1) couldn't be loaded because it has not been added to the build settings."},
        {"", 2, "Level '' (2) couldn't be loaded because it has not been added to the build settings."},
        {"", -7, "Level '' (-7) couldn't be loaded because it has not been added to the build settings."},
    };
    for (const auto& u : unknown)
    {
        SCOPED_TRACE(u.message);
        // Emptied on every pass, so the exact match below sees this refusal alone.
        m_Log.Clear();
        EXPECT_FALSE(LoadLevelAsync(u.name, u.index));
        // A frame is run even after the refusal, because loads complete at the next frame; only
        // then does an unchanged level show that nothing was queued.
        RunFrames(1);
        EXPECT_EQ(Loaded(), "1 Bonus of 2, Bonus Root");
        EXPECT_THAT(LogMessages(), ElementsAre(std::string(u.message) + "\nTo add a level to the build settings use the menu File->Build Settings..."));
    }
}

class AuthorizationScripts : public ApplicationScripts
{
protected:
    void SetUp() override
    {
        m_Script = "AuthorizationWaiter";
        ApplicationScripts::SetUp();
    }
    void TearDown() override
    {
        // The handle is kept in a static outside the fixture. It is dropped before the base
        // tear-down, so no reference to a script object is left there when the fixture shuts down.
        QuarnEngineTests::AuthorizationOperation() = nullptr;
        ApplicationScripts::TearDown();
    }
    static MethodInfo* Member(const char* name, int parameters)
    {
        // The parameter count is part of the lookup: ReplyToUserAuthorizationRequest exists with
        // one and with two parameters, and the name alone would not say which is meant.
        return oxbind_class_get_method_from_name(QuarnEngine::Application::StaticClass(), name, parameters);
    }
};

// The dialog's answer through Application's members (reached through their records, as the scripting
// interface's own assembly reaches them: no other assembly can), the waiting script resumed at once.
TEST_F(AuthorizationScripts, AnAnswerEndsTheRequestAndResumesTheWaitingScriptOnlyInsideTheScriptingInterface)
{
    // The request is made natively and wrapped by hand in a script-side operation, which the
    // waiting script picks up from AuthorizationOperation. All of this happens before the player
    // starts, so the operation is there when the script first runs.
    AsyncOperation* operation = GetUserAuthorizationManager().RequestUserAuthorization(kUserAuthorizationWebCam | kUserAuthorizationMicrophone);
    Ref<QuarnEngine::AsyncOperation> handle = Oxbind::New<QuarnEngine::AsyncOperation>();
    handle->m_Ptr = operation;
    QuarnEngineTests::AuthorizationOperation() = handle;
    // The player shows the request's dialog, which answers no at once on a screen too small for it.
    ASSERT_TRUE(StartPlayer());
    GetRecordingScreenManager()->SetScreen(640, 960, false);
    // Two frames pass with the request unanswered; the empty notes show that the script is really
    // waiting and did not run through.
    RunFrames(2);
    EXPECT_TRUE(ScriptNotes().empty());
    // Hidden game objects carrying the dialog.
    auto dialogs = [] {
        std::vector<Object*> found;
        Object::FindObjectsOfType(ClassID_MonoBehaviour, &found, true);
        // Counts a behaviour only if its class is exactly the dialog's and its object's flags
        // equal the hidden one, so a visible object with the same script would not count.
        return std::count_if(found.begin(), found.end(), [](Object* object) {
            auto* behaviour = static_cast<::MonoBehaviour*>(object);
            return behaviour->GetClass() == QuarnEngine::UserAuthorizationDialog::StaticClass() &&
                   behaviour->GetGameObject().GetHideFlags() == Object::kHideInHierarchy;
        });
    };
    EXPECT_EQ(dialogs(), 1);

    MethodInfo* mode = Member("GetUserAuthorizationRequestMode", 0);
    MethodInfo* reply = Member("ReplyToUserAuthorizationRequest", 1);
    MethodInfo* replyRemembering = Member("ReplyToUserAuthorizationRequest", 2);
    MethodInfo* modeInternal = Member("GetUserAuthorizationRequestMode_Internal", 0);
    for (MethodInfo* method : {mode, reply, replyRemembering})
    {
        ASSERT_NE(method, nullptr);
        // The low three bits of the method flags hold the access level and the others are masked
        // off. The two replies and the mode query must be internal; the underlying internal call
        // must be private.
        EXPECT_EQ(oxbind_method_get_flags(method) & 7u, uint32_t(Oxbind::Access::Internal)) << oxbind_method_get_name(method);
    }
    ASSERT_NE(modeInternal, nullptr);
    EXPECT_EQ(oxbind_method_get_flags(modeInternal) & 7u, uint32_t(Oxbind::Access::Private));
    EXPECT_TRUE(oxbind_method_parameter_has_attribute(replyRemembering, 1, QuarnEngine::Internal::DefaultValueAttribute::StaticClass()));

    OxbindException* exception = nullptr;
    auto requestMode = [&] {
        // The method is static, so no instance is passed. The result comes back as a boxed integer
        // and is read through the unboxed pointer.
        return *static_cast<int32_t*>(oxbind_object_unbox(oxbind_runtime_invoke(mode, nullptr, nullptr, &exception)));
    };
    // Both requested bits are pending, 1 | 2 = 3; after the reply the same call gives 0.
    EXPECT_EQ(requestMode(), 3);
    EXPECT_EQ(QuarnEngine::ICalls::Application_GetUserAuthorizationRequestMode_Internal(), 3);

    bool no = false;
    // A value-type argument is passed as a pointer to its storage, so the variable has to live
    // until the invocation returns.
    void* arguments[] = {&no};
    // The script resumes inside this call: its note says frame 2, the last frame run, although no
    // further frame has started.
    oxbind_runtime_invoke(reply, nullptr, arguments, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_THAT(ScriptNotes(), ElementsAre("resumed in frame 2"));
    EXPECT_EQ(requestMode(), 0);
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(GetUserAuthorizationManager().GetAuthorizationMode(), uint32_t(kUserAuthorizationAll));
    // One more frame shows two things: the script is not resumed a second time, and the dialog's
    // object, counted as 1 before, is removed.
    RunFrames(1);
    EXPECT_EQ(ScriptNotes().size(), 1u);
    EXPECT_EQ(dialogs(), 0) << "the answered request's dialog is gone";
    // The request's first reference is the caller's (a handle made here owns none).
    handle->m_Ptr = nullptr;
    // The wrapper's pointer is cleared before this release, so the wrapper cannot go on pointing
    // at an operation that may be freed here.
    operation->Release();
    // The finished coroutine's record goes with its wrapper, which only a collection finalises.
    for (int round = 0; round < 3; ++round)
    {
        // Collection and finalisation are repeated because a finaliser can let go of further
        // objects, which only a later collection finds.
        oxbind_gc_collect(0);
        oxbind_gc_invoke_finalizers();
    }
}

} // namespace

namespace
{
void LogLine(const char* message)
{
    // Logs from native code with an invented source line. The kLog mode reaches the script handler
    // as LogType Log, which is the 3 in the notes below.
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
    // The engine log keeps its callback across player runs: later tests of the process must not feed B.
    void TearDown() override
    {
        // Both flags are turned off before the base tear-down, while the player's environment is
        // still in place.
        QuarnEngine::ICalls::Application_SetLogCallbackDefined(false, false);
        ApplicationScripts::TearDown();
    }
};

TEST_F(LogCallbackScripts, TheLastHandlerAloneReceivesNullRemovesItAndOtherThreadsWaitForTheMainThread)
{
    RunFrames(1);
    LogLine("hello");
    // A note holds the message, the log type and a flag for the main thread: 3 is Log and 1 means
    // the handler ran on the main thread. The same handler run on a worker in the next test notes
    // 0.
    EXPECT_THAT(ScriptNotes(), ElementsAre("B hello|3|1"));

    // As a handler registered as threaded: the worker's entry waits and arrives, in order, on the main
    // thread before the main thread's next entry.
    QuarnEngine::ICalls::Application_SetLogCallbackDefined(true, true);
    // Joined before the notes are read, so the worker's entry has surely been made. That the notes
    // are unchanged afterwards shows it is held back, not merely late.
    std::thread worker([] { LogLine("from the worker"); });
    worker.join();
    EXPECT_THAT(ScriptNotes(), ElementsAre("B hello|3|1"));
    // Logging on the main thread delivers the waiting entry first and its own second. The worker's
    // message carries the flag 1, because its handler ran here and not on the worker.
    LogLine("on the main thread");
    EXPECT_THAT(ScriptNotes(), ElementsAre("B hello|3|1", "B from the worker|3|1", "B on the main thread|3|1"));

    // These are frames 2 and 3. The count of three notes afterwards shows that the line logged
    // after the removal reached no handler.
    RunFrames(2); // the third Update registers null
    LogLine("after removal");
    EXPECT_EQ(ScriptNotes().size(), 3u);
}

// The handler called through the run time's asynchronous pair runs on a worker, the type boxed and
// unboxed on the way; the handler's exception comes out of EndInvoke.
TEST_F(LogCallbackScripts, BeginInvokeRunsTheHandlerOnAWorkerAndEndInvokeWaitsForIt)
{
    using QuarnEngine::Application;
    RunFrames(1);
    // The delegate registered by the script is taken from Application's static field and invoked
    // directly, so the engine's log takes no part in this test.
    Ref<Application::LogCallback> handler = Application::s_LogCallback;
    ASSERT_NE(handler, nullptr);
    Ref<System::IAsyncResult> result = handler->BeginInvoke("async"_s, "trace"_s, QuarnEngine::LogType::Warning, nullptr, "state"_s);
    // Waits for the worker, so the notes may be read only after this line; reading them earlier
    // would race with the handler.
    handler->EndInvoke(result);
    // The type is 2 for Warning, which shows that it survived boxing and unboxing, and the thread
    // flag is 0 because a worker ran the handler.
    EXPECT_THAT(ScriptNotes(), ElementsAre("B async|2|0"));
    EXPECT_TRUE(result->get_IsCompleted());
    EXPECT_EQ(Oxbind::Cast<String>(result->get_AsyncState())->ToUTF8(), "state");

    TypeInfo* klass = Application::LogCallback::StaticClass();
    // Five parameters are the handler's own three (two strings and the type) followed by the
    // callback and the state object. The type is therefore found at index 2 and the callback at
    // index 3.
    MethodInfo* begin = oxbind_class_get_method_from_name(klass, "BeginInvoke", 5);
    MethodInfo* end = oxbind_class_get_method_from_name(klass, "EndInvoke", 1);
    ASSERT_NE(begin, nullptr);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(oxbind_type_get_class_or_element_class(oxbind_method_get_return_type(begin)), System::IAsyncResult::StaticClass());
    EXPECT_EQ(oxbind_type_get_class_or_element_class(oxbind_method_get_param(begin, 2)), Oxbind::ClassOf<QuarnEngine::LogType>::Get());
    EXPECT_EQ(oxbind_type_get_class_or_element_class(oxbind_method_get_param(begin, 3)), System::AsyncCallback::StaticClass());
    EXPECT_EQ(oxbind_type_get_class_or_element_class(oxbind_method_get_param(end, 0)), System::IAsyncResult::StaticClass());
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
    // Fatal on purpose: the lines below index notes 0 to 4, and note 0 is needed later for the
    // frame's location.
    ASSERT_EQ(ScriptNotes().size(), 5u);
    EXPECT_EQ(ScriptNotes()[1], "LogWarning(null): System.NullReferenceException|Object reference not set to an instance of an object");
    EXPECT_EQ(ScriptNotes()[2], "LogError(null, this): System.NullReferenceException|Object reference not set to an instance of an object");
    EXPECT_EQ(ScriptNotes()[3], "QuarnException() A Quarn Runtime error occurred! -2147467261");
    // The last note is a three-character prefix followed by the script's instance ID, the context
    // expected on the "bad" entry.
    const int id = std::stoi(ScriptNotes()[4].substr(3));
    std::vector<std::tuple<std::string, int, int>> entries;
    // Keeps only the script's own four entries, in log order; lines from the start-up would upset
    // the exact comparison.
    for (const CapturedLogEntry& entry : m_Log.Entries())
        if (entry.message == "Null" || entry.message == "careful" || entry.message == "bad" || entry.message.find("oops") != std::string::npos)
            // The exception's text from the message on (its class name is the stack utility's business).
        {
            const size_t name = entry.message.find("InvalidOperation");
            entries.emplace_back(name == std::string::npos ? entry.message : entry.message.substr(name), entry.mode, entry.objectInstanceID);
        }
    // The first three modes share 0x4000 and differ in one bit: 0x400 for the log, 0x200 for the
    // warning, 0x100 for the error. Only "bad" was logged with a context object, so the others
    // carry instance ID 0.
    EXPECT_THAT(entries, ElementsAre(std::make_tuple("Null", 0x4400, 0), std::make_tuple("careful", 0x4200, 0),
                                     std::make_tuple("bad", 0x4100, id),
                                     std::make_tuple("InvalidOperationException: oops", int(kScriptingException), 0)));

    // The script's frame carries its location, the Debug frame none; no source line is added for
    // Debug's entries, and the stripping pass keeps both frames (the Debug one precedes a script line).
    const std::string where = ScriptNotes()[0].substr(std::string("frame at ").size());
    const std::string trace = "QuarnEngine.Debug:Log(Object)\nQuarnEngineTests.DebugUser:Start() (at " + where + ")\n";
    const std::vector<CapturedLogEntry> log = m_Log.Entries();
    auto entry = [&log](const char* message) {
        auto found = std::find_if(log.begin(), log.end(), [message](const CapturedLogEntry& e) { return e.message == message; });
        // A missing message gives an empty entry, so the trace comparison fails with readable
        // output and the end iterator is not dereferenced.
        return found == log.end() ? CapturedLogEntry{} : *found;
    };
    const CapturedLogEntry null = entry("Null");
    EXPECT_EQ(null.stacktrace, trace);
    EXPECT_EQ(null.strippedStacktrace, trace);
    const CapturedLogEntry careful = entry("careful");
    EXPECT_EQ(careful.stacktrace, "QuarnEngine.Debug:LogWarning(Object)\nQuarnEngineTests.DebugUser:Start() (at " + where + ")\n");
}

std::string Postprocessed(const char* text, bool strip = true)
{
    // Null is passed on as a null reference and not as an empty string, so that both inputs can be
    // tested; each is expected to give an empty text.
    Ref<String> result = QuarnEngine::StackTraceUtility::PostprocessStacktrace(text == nullptr ? nullptr : String::New(text), strip);
    return result->ToUTF8();
}

// Only the context object of the two internal log calls is marked as written by the call.
TEST_F(DebugScripts, TheInternalLogCallsMarkTheirContextParameterWritable)
{
    TypeInfo* debug = QuarnEngine::Debug::StaticClass();
    TypeInfo* writable = QuarnEngine::WritableAttribute::StaticClass();
    // The index of the one parameter expected to carry the attribute. LogError has -1, which no
    // loop index equals, so both of its parameters are checked to be unmarked.
    const struct
    {
        const char* method;
        int parameters;
        int writableParameter;
    } cases[] = {{"Internal_Log", 3, 2}, {"Internal_LogException", 2, 1}, {"LogError", 2, -1}};
    for (const auto& c : cases)
    {
        MethodInfo* method = oxbind_class_get_method_from_name(debug, c.method, c.parameters);
        ASSERT_NE(method, nullptr) << c.method;
        for (int i = 0; i < c.parameters; ++i)
            EXPECT_EQ(oxbind_method_parameter_has_attribute(method, i, writable), i == c.writableParameter) << c.method << " " << i;
        EXPECT_FALSE(oxbind_method_has_attribute(method, writable)) << "a parameter attribute, not the method's";
    }
}

TEST_F(DebugScripts, PostprocessingCollapsesSystemLinesAndRewritesRunTimeFrames)
{
    struct Case
    {
        const char* input;
        bool strip;
        const char* expected;
    };
    // With stripping on, a run-time frame such as "at Game.Player.Update () [0x0001c] in" plus a
    // Windows path loses the "at" and the offset, and the path goes into "(at ...:12)" with
    // forward slashes. An unknown file name drops the location altogether. With stripping off,
    // system lines and bracketed engine lines stay.
    const Case cases[] = {
        {nullptr, true, ""},
        {"", true, ""},
        {"\n  \n[Game.cpp line 3]\nin (unmanaged) x\n", true, ""},
        // Of three system lines before a script line only the third stays, cut before its location; a
        // system line that is the very last split line keeps its location.
        {"System.A:B() (at a.cs:1)\nQuarnEngine.C:D() (at c.cs:2)\nQuarnEngine.E:F() (at e.cs:3)\nGame.G:H() (at g.cs:4)\nQuarnEngine.I:J() (at i.cs:5)",
         true, "QuarnEngine.E:F()\nGame.G:H() (at g.cs:4)\nQuarnEngine.I:J() (at i.cs:5)\n"},
        // Ending in a line break, the last text line is not the last split line.
        {"QuarnEngine.I:J() (at i.cs:5)\n", true, "QuarnEngine.I:J()\n"},
        {"System.A:B() (at a.cs:1)\nSystem.C:D()\nGame.G:H()\n", false, "System.A:B() (at a.cs:1)\nSystem.C:D()\nGame.G:H()\n"},
        {"Game.A:B()\nQuarnEditor.EditorGUIUtility:RenderGameViewCameras()\nGame.C:D()\n", true, "Game.A:B()\n"},
        {"[Game.cpp line 3]\n", false, "[Game.cpp line 3]\n"},
        {"  at Game.Player.Update () [0x0001c] in C:\\Game\\Player.cs:12 \n", true, "Game.Player.Update () (at C:/Game/Player.cs:12)\n"},
        {"at Game.Player.Start () [0x00000] in <filename unknown>:0\n", true, "Game.Player.Start ()\n"},
        {"(wrapper managed-to-native) Game.A:B()\nat <0x00000> <unknown method>\n(wrapper delegate-invoke) x\nGame.C:D()\n", true, "Game.C:D()\n"},
        // The formatted form passes unchanged but for the project folder, wherever it stands.
        {"Game.C:D() (at /proj/Assets/C.cs:7)\n", true, "Game.C:D() (at Assets/C.cs:7)\n"},
    };
    // Needed by the last case, where the leading "/proj/" is cut and "Assets/C.cs:7" is left.
    QuarnEngine::StackTraceUtility::SetProjectFolder("/proj/"_s);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.input == nullptr ? "null" : c.input);
        EXPECT_EQ(Postprocessed(c.input, c.strip), c.expected);
    }
    // The folder is static state that outlives the test. This value is no prefix of the paths used
    // here, so the next test's paths are not shortened by "/proj/".
    QuarnEngine::StackTraceUtility::SetProjectFolder("OxbindTOBEIMPLEMENTED"_s);
}

TEST_F(DebugScripts, NestedExceptionsGiveTheInnermostMessageAndRethrowLines)
{
    using QuarnEngine::StackTraceUtility;
    using QuarnEngine::TracedException;
    Ref<System::Exception> inner = Oxbind::New<TracedException>("deep"_s, "Game.A:Inner()"_s);
    // The message is only white space, which counts as none: its line in the expected trace is
    // "Rethrow as TracedException", without the colon and text that the outer one has.
    Ref<System::Exception> middle = Oxbind::New<TracedException>("  \t "_s, "Game.A:Middle()"_s, inner);
    Ref<System::Exception> outer = Oxbind::New<TracedException>("top"_s, "Game.A:Outer()"_s, middle);

    static const Oxbind::FrameMethod s_Caller{"", "Caller", "Run", "Int32, String"};
    // Puts a script frame on the stack until the end of the test. It is the source of the
    // "Caller:Run" line that closes each extracted trace. The method's empty namespace is why no
    // dot precedes "Caller".
    const Oxbind::ScriptFrameScope caller(s_Caller, "/proj/Assets/Caller.cs", 9);
    StackTraceUtility::SetProjectFolder("OxbindTOBEIMPLEMENTED"_s);
    Ref<String> message;
    Ref<String> stackTrace;
    // The message and the trace come back through the two reference arguments, which start out
    // null.
    StackTraceUtility::ExtractStringFromExceptionInternal(outer, message, stackTrace);
    EXPECT_EQ(message->ToUTF8(), "TracedException: deep");
    // The trace reads from the innermost exception outwards. A rethrow line names the exception
    // whose own frames follow it, and the current call stack comes last.
    EXPECT_EQ(stackTrace->ToUTF8(), "Game.A:Inner()\nRethrow as TracedException\nGame.A:Middle()\nRethrow as TracedException: top\n"
                                    "Game.A:Outer()\nCaller:Run(Int32, String) (at /proj/Assets/Caller.cs:9)\n");
    // The one-argument form joins both parts, the message on the first line and the trace below.
    // An exception without an inner one has no rethrow lines.
    EXPECT_EQ(StackTraceUtility::ExtractStringFromException(inner)->ToUTF8(),
              "TracedException: deep\nGame.A:Inner()\nCaller:Run(Int32, String) (at /proj/Assets/Caller.cs:9)\n");

    // The project folder comes off the front of frame paths.
    StackTraceUtility::SetProjectFolder("/proj/"_s);
    EXPECT_EQ(StackTraceUtility::ExtractStackTrace()->ToUTF8(), "Caller:Run(Int32, String) (at Assets/Caller.cs:9)\n");
    StackTraceUtility::SetProjectFolder("OxbindTOBEIMPLEMENTED"_s);

    // A null argument and an object that is no exception, each with its own message. The texts are
    // compared character for character, so they have to stay as the utility raises them.
    const std::pair<Ref<System::Object>, const char*> refusals[] = {
        {nullptr, "ExtractStringFromExceptionInternal called with null exception"},
        {"text"_s, "ExtractStringFromExceptionInternal called with an exceptoin that was not of type System.Exception"},
    };
    for (const auto& [argument, text] : refusals)
    {
        try
        {
            StackTraceUtility::ExtractStringFromException(argument);
            // Reached only if nothing was raised; without it a call that returned normally would
            // pass unnoticed.
            ADD_FAILURE() << text;
        }
        catch (const Oxbind::ScriptException& e)
        {
            // The refusal must be an ArgumentException; for another script exception the
            // conversion is expected to give null, which the next line turns into a failure before
            // the message is read.
            Ref<System::ArgumentException> argumentException = e.As<System::ArgumentException>();
            ASSERT_NE(argumentException, nullptr);
            EXPECT_EQ(argumentException->get_Message()->ToUTF8(), text);
        }
    }
}
} // namespace
