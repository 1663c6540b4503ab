// Engine start-up, clean-up and scene unloading over the real object model, with recording
// stand-ins for the subsystems not built yet: every stand-in, the test classes' class callbacks and
// destructors, the device and the engine's hooks write to one call log, so the log shows the order.

#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "External/lumaform/Library/ShaderProps.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/Thread.h"
#include "Tests/Support/EngineCallLog.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/RuntimeFixture.h"
#include "Tests/Support/SceneBuilder.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace
{
enum
{
    kNotingAssetClassID = 226,
    kNotingComponentClassID = 227,
};

// An asset whose class callbacks and destructor write to the call log under its name.
class NotingAsset : public Object
{
public:
    NotingAsset(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kNotingAssetClassID; }
    static int GetClassIDStatic() { return kNotingAssetClassID; }

    static void Register()
    {
        RecordEngineCall("NotingAsset::RegisterClass");
        Object::RegisterClass(kNotingAssetClassID, ClassID_Object, "NotingAsset", int(sizeof(NotingAsset)),
                              &ObjectProducer<NotingAsset, false>::Produce, false);
    }
    static void InitializeClass() { RecordEngineCall("NotingAsset::InitializeClass"); }
    static void PostInitializeClass() { RecordEngineCall("NotingAsset::PostInitializeClass"); }
    static void CleanupClass() { RecordEngineCall("NotingAsset::CleanupClass"); }

    std::string m_Noted;

protected:
    ~NotingAsset() override { RecordEngineCall("delete " + m_Noted); }
};

// A component that notes its game object's going.
class NotingComponent : public Quarn::Component
{
public:
    NotingComponent(MemLabelId label, ObjectCreationMode mode) : Quarn::Component(label, mode) {}
    int GetClassIDVirtualInternal() const override { return kNotingComponentClassID; }

    static void Register()
    {
        Object::RegisterClass(kNotingComponentClassID, ClassID_Component, "NotingComponent", int(sizeof(NotingComponent)),
                              &ObjectProducer<NotingComponent, false>::Produce, false);
    }

    std::string m_Noted;

protected:
    ~NotingComponent() override { RecordEngineCall("delete " + m_Noted); }
};

// Managers under the names of context slots no engine class fills yet.
template<int ID, class Base>
class NotingManager : public Base
{
public:
    NotingManager(MemLabelId label, ObjectCreationMode mode) : Base(label, mode) {}
    int GetClassIDVirtualInternal() const override { return ID; }

    static void Register(const char* name, int superClassID)
    {
        Object::RegisterClass(ID, superClassID, name, int(sizeof(NotingManager)), &ObjectProducer<NotingManager, false>::Produce, false);
    }

protected:
    ~NotingManager() override
    {
        RecordEngineCall(std::string("delete manager ") + Object::ClassIDToString(ID) +
                         (GetManagerPtrFromContext(kPlayerSettings) != nullptr ? " (slot 0 alive)" : ""));
    }
};

typedef NotingManager<126, GlobalGameManager> TestNavMeshLayers;  // slot 15
typedef NotingManager<149, GlobalGameManager> TestNetworkManager; // slot 13
typedef NotingManager<127, LevelGameManager> TestHaloManager;     // slot 19
typedef NotingManager<196, LevelGameManager> TestNavMeshSettings; // slot 21

void RegisterTestManagers()
{
    TestNavMeshLayers::Register("NavMeshLayers", ClassID_GlobalGameManager);
    TestNetworkManager::Register("NetworkManager", ClassID_GlobalGameManager);
    TestHaloManager::Register("HaloManager", ClassID_LevelGameManager);
    TestNavMeshSettings::Register("NavMeshSettings", ClassID_LevelGameManager);
}

// The device records into the call log as well.
class CallLogDevice : public RecordingGfxDevice
{
public:
    void FinishRendering() override { RecordEngineCall("GfxDevice::FinishRendering"); }
    void InvalidateState() override { RecordEngineCall("GfxDevice::InvalidateState"); }
};

void NoteGraphicsHook()
{
    RecordEngineCall("initializedEngineGraphics");
}

void NoteUnloadHook()
{
    RecordEngineCall("didUnloadScene");
}

class EngineLifecycleFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitPathNamePersistentManager();
        ClearEngineCallLog();
        RegisterInitializeClassCallback(kNotingAssetClassID, &NotingAsset::Register, &NotingAsset::InitializeClass,
                                        &NotingAsset::PostInitializeClass, &NotingAsset::CleanupClass);
        RegisterInitializeClassCallback(kNotingComponentClassID, &NotingComponent::Register, nullptr, nullptr, nullptr);
        RegisterInitializeClassCallback(126, &RegisterTestManagers, nullptr, nullptr, nullptr);
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        CleanupPersistentManager();
    }

    static NotingAsset& NewAsset(const std::string& noted)
    {
        NotingAsset* asset = static_cast<NotingAsset*>(Object::Produce(kNotingAssetClassID, 0, kMemBaseObject, kObjectCreateLocked));
        asset->m_Noted = noted;
        return *asset;
    }
    static Quarn::GameObject& NewNotedGameObject(const std::string& noted, Transform* parent = nullptr)
    {
        Quarn::GameObject& gameObject = NewGameObject(noted.c_str(), parent);
        AddComponentOfClass<NotingComponent>(gameObject, kNotingComponentClassID).m_Noted = noted;
        return gameObject;
    }
    static Object& NewManager(int classID, int slot)
    {
        Object* manager = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked);
        SetManagerPtrInContext(slot, manager);
        return *manager;
    }

    ScopedRuntime m_Runtime{ScopedRuntime::Memory::Process};
    CallLogDevice m_Device;
};

TEST_F(EngineLifecycleFixture, StartUpWithoutAndWithGraphicsRunsItsStepsInOrderAndGraphicsOnlyOnce)
{
    GlobalCallbacks::Get().initializedEngineGraphics.Register(&NoteGraphicsHook);
    LogCapture log;

    // The thread that starts the engine becomes its main thread.
    std::thread([] { Thread::mainThreadId = Thread::GetCurrentThreadID(); }).join();
    ASSERT_FALSE(Thread::CurrentThreadIsMainThread());
    ASSERT_TRUE(InitializeEngineNoGraphics());
    EXPECT_TRUE(Thread::CurrentThreadIsMainThread());
    EXPECT_THAT(GetEngineCallLog(), ElementsAre("NotingAsset::RegisterClass", "RenderBufferManager::InitRenderBufferManager",
                                                "InitGUIManager", "NotingAsset::InitializeClass"));
    // The real steps between them: the start-up list, message ids, the manager context, the screen.
    EXPECT_NE(nullptr, Object::ClassIDToRTTI(ClassID_PreloadData));
    EXPECT_NE(nullptr, Object::ClassIDToRTTI(ClassID_GameObject));
    EXPECT_EQ(ClassID_PlayerSettings, GetManagerContext().m_ManagerClassIDs[kPlayerSettings]);
    EXPECT_NE(nullptr, GetScreenManagerPtr());

    ClearEngineCallLog();
    EXPECT_TRUE(GetBuiltinResourceManager().GetResources().empty());
    ASSERT_TRUE(InitializeEngineGraphics(false));
    EXPECT_THAT(GetEngineCallLog(), ElementsAre("NotingAsset::PostInitializeClass", "initializedEngineGraphics"));
    // The shader library started: its global property sheet exists.
    EXPECT_NE(nullptr, Lumaform::g_GlobalProperties);
    // The built-in resources were listed between the class callbacks and the default shaders.
    EXPECT_FALSE(GetBuiltinResourceManager().GetResources().empty());
    ASSERT_FALSE(log.ConsoleWrites().empty());
    EXPECT_EQ("Initialize engine version: 1.0.0f1\n", log.ConsoleWrites()[0].text);
    // The default shaders were asked for once the list existed, then the sprites' default material
    // (an initialised-graphics callback); this engine has no resources file, which the first request
    // names.
    EXPECT_THAT(log.Messages(),
                ElementsAre("The file 'Library/quarn default resources' is missing.",
                            "The resource Internal-ErrorShader.shader could not be loaded from the resource file!",
                            "The resource Sprites-Default.mat could not be loaded from the resource file!"));
    EXPECT_NE(nullptr, GetJobScheduler());
    // Procedural materials loaded from now on find their system.
    SubstanceSystem* substances = GetSubstanceSystemPtr();
    EXPECT_NE(nullptr, substances);

    ClearEngineCallLog();
    log.Clear();
    EXPECT_TRUE(InitializeEngineGraphics(false));
    EXPECT_TRUE(GetEngineCallLog().empty());
    EXPECT_EQ("", log.ConsoleText());
    EXPECT_EQ(substances, GetSubstanceSystemPtr());

    CleanupEngine();
    EXPECT_EQ(nullptr, GetSubstanceSystemPtr());
}

TEST_F(EngineLifecycleFixture, CleanupDestroysEveryObjectInItsNinePasses)
{
    ASSERT_TRUE(InitializeEngineNoGraphics());
    ASSERT_TRUE(InitializeEngineGraphics(false));

    NewAsset("asset");
    Quarn::GameObject& dontSaveGameObject = NewNotedGameObject("DontSave game object");
    dontSaveGameObject.SetHideFlags(Object::kDontSave);
    Quarn::GameObject& persistentGameObject = NewNotedGameObject("persistent game object");
    persistentGameObject.SetIsPersistent(true);
    NewNotedGameObject("scene game object");
    // Made last: ids run downwards, so a pass in id order would reach it first.
    NewAsset("DontSave asset").SetHideFlags(Object::kDontSave);
    NewManager(ClassID_PlayerSettings, kPlayerSettings);
    NewManager(126, kNavMeshLayers);
    NewManager(196, kNavMeshSettings);
    NewManager(149, kNetworkManager);
    NewManager(127, kHaloManager);

    ClearEngineCallLog();
    CleanupEngine();

    EXPECT_THAT(GetEngineCallLog(),
                ElementsAre("GfxDevice::FinishRendering", "TextMeshGenerator2::Flush",
                            // passes 1 and 2
                            "delete scene game object", "delete DontSave game object",
                            // pass 3
                            "TextMeshGenerator2::Flush", "RenderBufferManager::Cleanup",
                            // pass 4: persistent game objects too; pass 5: DontSave objects
                            "delete persistent game object", "delete asset", "delete DontSave asset",
                            // pass 6: slots 21 down to 1; slot 0 goes in pass 7
                            "delete manager NavMeshSettings (slot 0 alive)", "delete manager HaloManager (slot 0 alive)",
                            "delete manager NavMeshLayers (slot 0 alive)", "delete manager NetworkManager (slot 0 alive)",
                            "FinishAllCaptureScreenshot",
                            // after the objects: the classes and the subsystems
                            "NotingAsset::CleanupClass", "RenderBufferManager::CleanupRenderBufferManager",
                            "CleanupGUIManager"));
    EXPECT_EQ(nullptr, GetManagerPtrFromContext(kPlayerSettings));
    EXPECT_EQ(nullptr, Lumaform::g_GlobalProperties) << "the shaders were cleaned up";
    EXPECT_EQ(nullptr, GetScreenManagerPtr());
    EXPECT_EQ(nullptr, GetJobScheduler());
}

TEST_F(EngineLifecycleFixture, KeepingDontSaveObjectsStillDeletesScriptsAndScriptComponents)
{
    ASSERT_TRUE(InitializeEngineNoGraphics());
    NotingAsset& kept = NewAsset("kept");
    kept.SetHideFlags(Object::kHideAndDontSave);
    Object* script = Object::Produce(ClassID_MonoScript, 0, kMemBaseObject, kObjectCreateLocked);
    script->SetHideFlags(Object::kDontSave);
    const int scriptID = script->GetInstanceID();
    NewAsset("plain");

    ClearEngineCallLog();
    CleanupAllObjects(true);

    EXPECT_THAT(GetEngineCallLog(), ElementsAre("TextMeshGenerator2::Flush", "RenderBufferManager::Cleanup", "delete plain",
                                                "FinishAllCaptureScreenshot"));
    EXPECT_EQ(&kept, Object::IDToPointerNoThreadCheck(kept.GetInstanceID()));
    EXPECT_EQ(nullptr, Object::IDToPointerNoThreadCheck(scriptID));
    CleanupAllObjects(false);
    CleanupEngine();
}

TEST_F(EngineLifecycleFixture, UnloadingTheSceneKeepsPersistentAndDontSaveGameObjects)
{
    ASSERT_TRUE(InitializeEngineNoGraphics());
    GlobalCallbacks::Get().didUnloadScene.Register(&NoteUnloadHook);
    Quarn::GameObject& root = NewNotedGameObject("root");
    NewNotedGameObject("child", &root.GetComponentTransform());
    Quarn::GameObject& kept = NewNotedGameObject("DontSave");
    kept.SetHideFlags(Object::kDontSave);
    Quarn::GameObject& persistent = NewNotedGameObject("persistent");
    persistent.SetIsPersistent(true);
    NewManager(196, kNavMeshSettings);
    NewManager(149, kNetworkManager);

    LogCapture log;
    ClearEngineCallLog();
    UnloadGameScene();

    // The root takes its child with it in the first pass; the global manager stays.
    EXPECT_THAT(GetEngineCallLog(), ElementsAre("delete child", "delete root", "delete manager NavMeshSettings", "didUnloadScene"));
    EXPECT_EQ(&kept, Object::IDToPointerNoThreadCheck(kept.GetInstanceID()));
    EXPECT_EQ(&persistent, Object::IDToPointerNoThreadCheck(persistent.GetInstanceID()));
    EXPECT_NE(nullptr, GetManagerPtrFromContext(kNetworkManager));
    EXPECT_THAT(log.ConsoleText(), ::testing::MatchesRegex("UnloadTime: [0-9]+\\.[0-9]{6} ms\n"));
    CleanupEngine();
}
} // namespace
