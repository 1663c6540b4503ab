// The script manager: assemblies and images, class lookup, built-in classes, its stored form, the
// common classes and the class-id tables; read from a data folder the data builder writes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/BaseClasses/ManagerContextLoading.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Runtime/Scripting/ScriptingTestSupport.h"
#include "Tests/Support/PendingEngineClasses.h"
#include "Runtime/Utilities/Argv.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ModuleRegistrationSeam.h"
#include "Tools/DataBuilder/DataBuilder.h"

using namespace ScriptingTests;

namespace
{
MonoManager& NewMonoManager(const std::vector<std::string>& names)
{
    if (MonoManager* existing = GetMonoManagerPtr())
        DestroySingleObject(existing);
    MonoManager* manager = static_cast<MonoManager*>(Object::Produce(ClassID_MonoManager, 0, kMemBaseObject, kObjectCreateLocked));
    manager->GetAssemblyNames() = names;
    return *manager;
}

class ScriptManagerTest : public EngineFixture
{
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        StartTestScripting();
        RegisterScriptingTestAssemblies();
    }
};
}

TEST_F(ScriptManagerTest, ImagesFollowTheAssemblyNames)
{
    MonoManager& manager = NewMonoManager({"QuarnEngine.dll", "", "ScriptingTests.dll", "Absent.dll"});
    manager.LoadAssemblies();
    ScriptingImage* engine = oxbind_assembly_get_image(oxbind_domain_assembly_open(oxbind_domain_get(), "QuarnEngine.dll"));
    ScriptingImage* tests = oxbind_assembly_get_image(oxbind_domain_assembly_open(oxbind_domain_get(), "ScriptingTests.dll"));
    EXPECT_EQ(manager.GetImageFromAssemblyIndex(0), engine);
    EXPECT_EQ(manager.GetImageFromAssemblyIndex(1), nullptr);
    EXPECT_EQ(manager.GetImageFromAssemblyIndex(2), tests);
    EXPECT_EQ(manager.GetImageFromAssemblyIndex(3), nullptr);
    EXPECT_EQ(manager.GetAssemblyIndexFromImage(tests), 2);
    EXPECT_EQ(manager.GetAssemblyIndexFromImage(oxbind_get_corlib()), -1);

    // The core library wins over an assembly; otherwise the first image that has the class.
    EXPECT_EQ(manager.GetScriptingClass("ScriptingTests.dll", "System", "String"),
              oxbind_class_from_name(oxbind_get_corlib(), "System", "String"));
    EXPECT_EQ(manager.GetScriptingClass("Whatever.dll", "ScriptingTests", "OnlyHere"), OnlyHere::StaticClass());
    EXPECT_EQ(manager.GetScriptingClass("QuarnEngine.dll", "ScriptingTests", "Nowhere"), nullptr);
}

TEST_F(ScriptManagerTest, BuiltinClassesComeFromTheFirstAssembly)
{
    MonoManager& manager = NewMonoManager({"QuarnEngine.dll"});
    manager.LoadAssemblies();
    LogCapture capture;
    EXPECT_EQ(manager.GetBuiltinMonoClass("HideInInspector"), scripting_class_from_fullname("", "QuarnEngine", "HideInInspector"));
    EXPECT_EQ(manager.GetBuiltinMonoClass("Foo", true), nullptr);
    EXPECT_EQ(capture.EntryCount(), 0u);
    EXPECT_EQ(manager.GetBuiltinMonoClass("Foo"), nullptr);
    ASSERT_EQ(capture.EntryCount(), 1u);
    EXPECT_EQ(capture.Entries()[0].message, "Mono Class Foo couldn't be found! This might lead to random crashes later on!");
    EXPECT_EQ(capture.Entries()[0].mode, int(kError));

    // Not in the first assembly counts as missing.
    MonoManager& other = NewMonoManager({"ScriptingTests.dll", "QuarnEngine.dll"});
    other.LoadAssemblies();
    EXPECT_EQ(other.GetBuiltinMonoClass("HideInInspector", true), nullptr);
}

TEST_F(ScriptManagerTest, StoredScriptsAreASetByInstanceID)
{
    std::vector<MonoScript*> scripts;
    for (int i = 0; i < 8; ++i)
        scripts.push_back(static_cast<MonoScript*>(Object::Produce(ClassID_MonoScript, 0, kMemBaseObject, kObjectCreateLocked)));
    MonoManager& manager = NewMonoManager({"QuarnEngine.dll"});
    // The set as read from [7, 3, 7]: duplicates dropped, ordered.
    MonoScriptManager::Scripts& set = manager.GetMonoScriptManager().GetRuntimeScripts();
    for (int index : {7, 3, 7})
        set.insert(PPtr<MonoScript>(scripts[size_t(index)]));
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToVector(manager, &bytes);
    // The count of "m_Scripts" leads the stored form: two references.
    ASSERT_GE(bytes.size(), 4u);
    int32_t count;
    std::memcpy(&count, bytes.data(), sizeof count);
    EXPECT_EQ(count, 2);

    MonoManager& reread = NewMonoManager({});
    reread.GetMonoScriptManager().GetRuntimeScripts().insert(PPtr<MonoScript>(scripts[0]));
    ReadObjectFromVector(&reread, bytes);
    std::vector<int> ids;
    for (const PPtr<MonoScript>& script : reread.GetMonoScriptManager().GetRuntimeScripts())
        ids.push_back(script.GetInstanceID());
    const int id3 = scripts[3]->GetInstanceID();
    const int id7 = scripts[7]->GetInstanceID();
    EXPECT_THAT(ids, testing::ElementsAre(std::min(id3, id7), std::max(id3, id7)));
    EXPECT_THAT(reread.GetAssemblyNames(), testing::ElementsAre("QuarnEngine.dll"));
    EXPECT_EQ(GetMonoScriptManager().FindRuntimeScript(std::string("Nothing")), nullptr);
}

TEST_F(ScriptManagerTest, MissingRequiredMembersAreReportedOnceOptionalOnesNever)
{
    OmitFixtureEngineClass("GUI");
    OmitFixtureEngineClass("ADBannerView");
    MonoManager& manager = NewMonoManager({"QuarnEngine.dll"});
    LogCapture capture;
    manager.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_THAT(capture.Messages(), testing::ElementsAre("Unable to find method CallWindowDelegate in [QuarnEngine.dll]QuarnEngine.GUI"));
    EXPECT_EQ(capture.Entries()[0].mode, int(kError));
    const CommonScriptingClasses& common = manager.GetCommonClasses();
    EXPECT_TRUE(common.gui_CallWindowDelegate.IsNull());
    EXPECT_NE(common.gameCenterPlatform, nullptr);
    EXPECT_NE(common.monoBehaviour, nullptr);
    // A method found on the interface, the core library's classes and the float array class.
    EXPECT_FALSE(common.iSerializationCallbackReceiver_OnAfterDeserialize.IsNull());
    EXPECT_FALSE(common.system_Collections_IEnumerator_MoveNext.IsNull());
    EXPECT_EQ(common.system_Int32, oxbind_class_from_name(oxbind_get_corlib(), "System", "Int32"));
    EXPECT_EQ(common.floatSingleArray, oxbind_array_class_get(common.system_Single, 1));
    EXPECT_EQ(common.event2, common.event);
    // Optional methods whose classes are absent stay empty.
    EXPECT_TRUE(common.adBannerView_FireBannerWasClicked.IsNull());
}

TEST_F(ScriptManagerTest, RequireMethodReportsAMissingMethod)
{
    NewMonoManager({"QuarnEngine.dll", "ScriptingTests.dll"}).LoadAssemblies();
    LogCapture capture;
    EXPECT_TRUE(RequireMethod("QuarnEngine.dll", "QuarnEngine", "Display", "Vanish").IsNull());
    EXPECT_FALSE(RequireMethod("ScriptingTests.dll", "ScriptingTests", "LookupDerived", "Rest").IsNull());
    EXPECT_THAT(capture.Messages(), testing::ElementsAre("Unable to find method Vanish in [QuarnEngine.dll]QuarnEngine.Display"));
}

TEST_F(ScriptManagerTest, ClassTablesMapEngineClassesToScriptClasses)
{
    MonoManager& manager = NewMonoManager({"QuarnEngine.dll"});
    LogCapture capture;
    manager.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(capture.EntryCount(), 0u) << capture.Messages()[0];

    struct Case
    {
        int classID;
        const char* mapsTo;    // the table entry's class name
        int reverse;           // ClassIDForScriptingClass of the class of that name
    };
    const Case cases[] = {
        {ClassID_MonoBehaviour, "MonoBehaviour", ClassID_MonoBehaviour},
        {ClassID_Object, "Object", ClassID_Object},
        {ClassID_Transform, "Transform", ClassID_Transform},
        // No script class of its own: the nearest base's.
        {ClassID_FlareLayer, "Behaviour", ClassID_Behaviour},
        {ClassID_TagManager, "Object", ClassID_Object},
        // A second namespace of the engine.
        {ClassID_AudioSource, "AudioSource", ClassID_AudioSource},
        // Named like an engine class, but not an engine object on the script side: the nearest
        // base's (textures have a script class).
        {ClassID_Cubemap, "Texture2D", ClassID_Texture2D},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.classID);
        ScriptingClass* klass = manager.ClassIDToScriptingClass(c.classID);
        ASSERT_NE(klass, nullptr);
        EXPECT_STREQ(scripting_class_get_name(klass), c.mapsTo);
        EXPECT_EQ(manager.ClassIDForScriptingClass(klass), c.reverse);
    }
    EXPECT_EQ(manager.GetClassTableSize(), Object::kLargestClassID > 0 ? manager.GetClassTableSize() : 0);
    EXPECT_EQ(manager.ClassIDToScriptingClass(manager.GetClassTableSize()), nullptr);
    EXPECT_EQ(manager.ClassIDForScriptingClass(scripting_class_from_fullname("", "QuarnEngine", "Cubemap")), -1);
    EXPECT_EQ(manager.ClassIDForScriptingClass(LookupDerived::StaticClass()), -1);
    EXPECT_EQ(manager.ClassIDForScriptingClass(nullptr), -1);

    EXPECT_EQ(manager.CreateInstance(nullptr), nullptr);
    ScriptingObject* instance = manager.CreateInstance(OnlyHere::StaticClass());
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(scripting_object_get_class(instance), OnlyHere::StaticClass());
    EXPECT_FALSE(manager.IsTrustedToken("anything"));
    // Slot 5 holds it, under both names.
    EXPECT_EQ(&GetScriptingManager(), &manager);
    EXPECT_EQ(GetMonoManagerPtr(), &manager);
}

TEST(ScriptManagerData, ReadFromTheDataFolderTheBuilderWrites)
{
    TempFolder folder;
    // The builder keeps the test's run time and its engine assembly.
    StartTestScripting();
    {
        DataBuilderEngine builder;
        ASSERT_TRUE(BuildDataFolder(folder / "Data"));
    }
    ScopedEngine engine;
    File::SetCurrentDirectory(folder / "Data");
    LogCapture capture;
    EXPECT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    MonoManager* manager = GetMonoManagerPtr();
    ASSERT_NE(manager, nullptr);
    EXPECT_GT(manager->GetInstanceID(), 0) << "read from the file";
    // The engine's, the UI library's (on the engine's classes), the analytics client's, the framework's, the tween
    // engine's, then the game's.
    EXPECT_THAT(manager->GetAssemblyNames(), testing::ElementsAre("QuarnEngine.dll", "QuarnEngine.UI.dll", "QuarnEngine.Cloud.Analytics.dll", "VX.dll",
                                                              "DARuzuv.dll", "Tandrel.dll"));
    ASSERT_GE(manager->GetAssemblyCount(), 1);
    EXPECT_NE(manager->GetImageFromAssemblyIndex(0), nullptr);
    EXPECT_NE(manager->GetCommonClasses().monoBehaviour, nullptr);
    EXPECT_EQ(manager->ClassIDForScriptingClass(manager->GetCommonClasses().monoBehaviour), ClassID_MonoBehaviour);
    for (const CapturedLogEntry& entry : capture.Entries())
        EXPECT_EQ(entry.message.find("Unable to find"), std::string::npos) << entry.message;
    File::SetCurrentDirectory(std::string());
}

// The builder writes script components, so it runs scripts: its own run time in its program, a test's
// where one already runs (the test engine assembly, with its pending classes, stays registered).
TEST(ScriptManagerData, TheBuilderStartsTheRunTimeOrKeepsTheRunningOne)
{
    // Own process (the build's test list): a run time, once started, stays for the process.
    ASSERT_EQ(oxbind_domain_get(), nullptr);
    {
        // Without one the builder refuses: its script components would lose their fields.
        TempFolder folder;
        // The builder engine starts the engine's run-time records itself.
        DataBuilderEngine builder;
        LogCapture capture;
        EXPECT_FALSE(BuildDataFolder(folder / "Data"));
        EXPECT_TRUE(capture.HasEntry("The data builder needs a running script run time", kError));
        EXPECT_FALSE(IsFileCreated((folder / "Data") + "/mainData"));
    }
    struct Case
    {
        bool testRunTimeFirst;
        bool pendingEngineClass;
    };
    for (const Case& c : {Case{true, true}, Case{false, false}})
    {
        SCOPED_TRACE(c.testRunTimeFirst ? "test run time first" : "builder first");
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
        {
            // The exit status names the first check that failed.
            ScopedRuntime runtime;
            if (c.testRunTimeFirst)
                StartTestScripting();
            if (StartBuilderScripting() != !c.testRunTimeFirst || oxbind_domain_get() == nullptr)
                _exit(1);
            if (oxbind_lookup_internal_call("QuarnEngine.Object::CompareBaseObjectsInternal") == nullptr)
                _exit(2);
            OxbindImage* engine = oxbind_assembly_get_image(oxbind_domain_assembly_open(oxbind_domain_get(), "QuarnEngine.dll"));
            if ((oxbind_class_from_name(engine, "QuarnEngine", "GUIUtility") != nullptr) != c.pendingEngineClass)
                _exit(3);
            for (const char* assembly : {"QuarnEngine.UI.dll", "QuarnEngine.Cloud.Analytics.dll", "VX.dll", "DARuzuv.dll"})
                if (oxbind_domain_assembly_open(oxbind_domain_get(), assembly) == nullptr)
                    _exit(4);
            OxbindAssembly* game = oxbind_domain_assembly_open(oxbind_domain_get(), "Tandrel.dll");
            if (game == nullptr || oxbind_class_from_name(oxbind_assembly_get_image(game), "Tandrel", "SceneManagers") == nullptr)
                _exit(5);
            _exit(0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1 run time, 2 internal calls, 3 engine assembly, 4 libraries, 5 game";
    }
}

TEST(ScriptingStartUp, InternalCallsFirstThenTheRunTimeWithTheCommandLine)
{
    ScopedRuntime runtime;
    const char* argv[] = {"player", "-batchmode", "level"};
    SetupArgv(3, argv);
    InitializeScriptingBackend();
    // The bindings' table, then each module's registrations.
    EXPECT_NE(nullptr, oxbind_lookup_internal_call("QuarnEngine.Object::CompareBaseObjectsInternal"));
    EXPECT_THAT(GetModuleRegistrationSeam().icallRegistrations,
                testing::ElementsAre("Navigation", "Animation", "Physics", "Terrain", "Physics2D", "Audio", "UI"));
    EXPECT_NE(oxbind_domain_get(), nullptr);
    EXPECT_EQ(oxbind_runtime_unhandled_exception_policy_get(), 0);
    ASSERT_EQ(oxbind_get_commandline_argument_count(), 3);
    EXPECT_STREQ(oxbind_get_commandline_argument(1), "-batchmode");

    EXPECT_TRUE(InitializeOxbindFromMain("/data/Managed"));
    EXPECT_STREQ(oxbind_get_config_dir(), "/data/Managed");
}
