// Scenes loaded through the preload thread from data folders written by the engine's writer, and
// the completion of additive scenes. The loading thread is real; sleeps are replaced by a yield.

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>

#include "Platform/SearchPaths/SearchPaths.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Filters/Renderer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/ProceduralMaterial.h"
#include "Runtime/Graphics/ProceduralTexture.h"
#include "Runtime/Graphics/SubstanceArchive.h"
#include "Runtime/Graphics/SubstanceSystem.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/PreloadData.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Misc/SaveAndLoadHelper.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptManager.h"
#include "Runtime/Scripting/Backend/ScriptingBackendApi.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Platform/SubstanceKit/SubstancePackageBuilder.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/EngineCallLog.h"
#include "Tests/Support/TestScripting.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/SerializedFileScenarios.h"
#include "Tests/Support/TestScripts.h"

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace
{
// The loading tests write data files into a temporary folder, delete the objects they wrote from,
// load the files back through the preload manager and check what is alive, awakened and logged.
// LevelLoadingFixture starts the engine and supplies the helpers; its Load queues an operation,
// drives it to the end and releases it. ProceduralLevelLoading adds a substance system without a
// worker, and AdditiveLightmaps skips the files and hands a queue of objects straight to
// MergeLightmapData. Results collect in process-wide logs and lists, so these are cleared between
// writing the data and the load under test.
const AwakeFromLoadMode kLoadedThreaded = AwakeFromLoadMode(kDidLoadFromDisk | kDidLoadThreaded);

// The components told to shift their lightmap index: (instance id, offset).
std::vector<std::pair<int, int>> g_TerrainShifts;

class TerrainScript : public QuarnEngine::MonoBehaviour
{
    OXBIND_CLASS(TerrainScript, QuarnEngine::MonoBehaviour)
public:
    // Records which component was told to shift, by instance id, so a test can compare it after
    // the call. A script object with no native component behind it records nothing.
    void ShiftLightmapIndex(int32_t offset)
    {
        if (::Object* component = static_cast< ::Object*>(GetCachedPtr()))
            g_TerrainShifts.emplace_back(component->GetInstanceID(), offset);
    }
};
// The counterpart to the terrain script: it has no ShiftLightmapIndex, so a queued behaviour of
// this class must add nothing to g_TerrainShifts.
QUARN_TEST_SCRIPT_CLASS(OtherScript, QuarnEngine::MonoBehaviour)
QUARN_DEFINE_TEST_SCRIPT_CLASS(OtherScript, "", "Other", 0)

::Oxbind::TypeInfo* TerrainScript::StaticClass()
{
    // The static is initialised on the first call only, so the class is declared once and each
    // caller gets the same type pointer.
    static ::Oxbind::TypeInfo* const s_Class = ::Oxbind::Internal::DeclareClass<TerrainScript>("", "Terrain");
    return s_Class;
}

void TerrainScript::Bind(::Oxbind::ClassBuilder<TerrainScript>& c)
{
    // Bound with private access, so the lightmap test also covers the engine calling a script
    // method that is not public.
    c.Method("ShiftLightmapIndex", &TerrainScript::ShiftLightmapIndex, ::Oxbind::Access::Private);
}

// The requested time is ignored: a waiting thread just gives way to the other one, so waits cost
// no fixed time and the tests cannot depend on its length.
void YieldingSleep(double)
{
    std::this_thread::yield();
}

// Puts the device call into the same log as the other engine calls, so a test can compare their
// order in a single list.
class CallLogDevice : public RecordingGfxDevice
{
public:
    void InvalidateState() override { RecordEngineCall("GfxDevice::InvalidateState"); }
};

class LevelLoadingFixture : public ::testing::Test
{
protected:
    // The order matters: the serialized and probe classes are registered before the engine is
    // built, and the logs are cleared after it, so nothing logged during start-up counts towards a
    // test.
    void SetUp() override
    {
        RegisterSerializedTestClasses();
        LeaveProbeClass<ClassID_Light>(ClassID_Behaviour);
        // Created before the engine and deleted after it, so the capture spans the engine's whole
        // life.
        m_Log = new LogCapture();
        m_Engine = new ScopedEngine(ProbeEngineOptions({ClassID_Light}));
        // Files are written under the folder's full path but loaded by bare names such as
        // "level1", which resolve against the current directory.
        File::SetCurrentDirectory(m_DataFolder.Path());
        ProbeLog().clear();
        ClearEngineCallLog();
        // Puts the seam back to its default state, so a replacement installed by an earlier test
        // does not carry over.
        GetLevelLoadingSeam() = LevelLoadingSeam();
        PreloadManager::SetSleepFunction(&YieldingSleep);
        SetGfxDevice(&m_Device);
    }
    void TearDown() override
    {
        // The preload manager goes first, while the sleep function, the device and the engine that
        // its loading thread may use are still in place.
        ReleasePreloadManager();
        PreloadManager::SetSleepFunction(nullptr);
        // The device is a member of the fixture and dies with it, so the engine must not keep its
        // address.
        SetGfxDevice(nullptr);
        delete m_Engine;
        delete m_Log;
        File::SetCurrentDirectory(std::string());
    }

    // Creates an object the way code does, not the way a loader does: Reset gives it defaults,
    // then it is awakened with the created-from-code mode. The cast is unchecked, so T has to be
    // the class that classID produces.
    template<class T>
    static T& Make(int classID)
    {
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked);
        object->Reset();
        object->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return static_cast<T&>(*object);
    }
    // A root game object with a probe component, written as a scene file keeps it.
    static void AddProbeGameObject(SerializedFileWriter& writer, int file, const char* name)
    {
        Quarn::GameObject& gameObject = NewGameObject(name);
        AddComponentOfClass(gameObject, ClassID_Light);
        writer.AddObject(file, gameObject);
        // Components are objects of their own in the file, so each is added separately. Here they
        // are the Transform and the probe, which makes three entries per game object.
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            writer.AddObject(file, *gameObject.GetComponentPtrAtIndex(i));
    }
    static std::vector<LightmapData> Lightmaps(int count) { return std::vector<LightmapData>(size_t(count)); }
    // Path ids are the numbers AddObject returned when the file was written. An object stored as 4
    // can thus be named after the load, although the instance it was written from is gone.
    static int IDOf(const std::string& path, int pathID) { return GetPersistentManager().GetInstanceIDFromPathAndFileID(path, pathID); }
    // Takes an id and not a pointer, because a test asks this about objects that may have been
    // destroyed, whose pointers must not be touched.
    static bool Alive(int instanceID) { return Object::IDToPointerNoThreadCheck(instanceID) != nullptr; }

    // Queues the load, waits for it and answers whether it finished.
    static bool Load(const std::string& levelPath, const std::string& assetPath, int levelIndex, PreloadLevelOperation::LoadingMode mode)
    {
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(levelPath, assetPath, levelIndex, mode, true);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        // Read before Release: that gives up the reference LoadLevel returned, after which the
        // operation may no longer exist.
        const bool done = operation->IsDone();
        operation->Release();
        return done;
    }

    // Compares whole messages, so an entry that merely contains the text is not counted. An
    // expected count of zero therefore only rules out this exact wording.
    int CountMessages(const std::string& text) const
    {
        const std::vector<std::string> messages = m_Log->Messages();
        return int(std::count(messages.begin(), messages.end(), text));
    }

    TempFolder m_DataFolder;
    // Raw pointers, so that TearDown decides when the engine and the capture go, between its other
    // steps, instead of leaving it to the order of member destruction.
    LogCapture* m_Log = nullptr;
    ScopedEngine* m_Engine = nullptr;
    CallLogDevice m_Device;
};

// A scene whose procedural material links and generates while the level loads.
class ProceduralLevelLoading : public LevelLoadingFixture
{
protected:
    // The three classes are registered before the base SetUp starts the engine, and the substance
    // system is created after it.
    void SetUp() override
    {
        RegisterClass_SubstanceArchive();
        RegisterClass_ProceduralMaterial();
        RegisterClass_ProceduralTexture();
        LevelLoadingFixture::SetUp();
        // No worker: the loading thread does the worker's work whenever it waits, so nothing is
        // generated unless the load waits for it.
        CreateSubstanceSystem(false);
        GetSubstanceSystem().m_Sleep = [](double) {
            GetSubstanceSystem().ProcessWork();
            std::this_thread::yield();
        };
    }
    void TearDown() override
    {
        // The base goes first because it releases the preload manager. The loading thread reaches
        // the substance system through m_Sleep, so the system must outlive it.
        LevelLoadingFixture::TearDown();
        DestroySubstanceSystem();
    }
};

TEST_F(ProceduralLevelLoading, AMaterialLoadedWithTheSceneIsGeneratedBeforeTheLoadCompletes)
{
    {
        SerializedFileWriter writer;
        const int level = writer.AddFile("level1");
        writer.AddFile("sharedassets1.assets");
        SubstanceArchive& package = Make<SubstanceArchive>(ClassID_SubstanceArchive);
        // The numbers have to agree with the objects below: 10 is the output named in the
        // texture's UID, and 20 with type 8 is the "$outputsize" input that the material sets.
        const std::vector<char> bytes = BuildSubstancePackage({{"Bricks", 2, 2, {10}, {{20, 8, "$outputsize", {2, 2, 0, 0}}}}});
        package.SetPackageData(bytes.data(), bytes.size());
        ProceduralTexture& texture = Make<ProceduralTexture>(ClassID_ProceduralTexture);
        // The value 10 sits in both halves: 10 * 2^32 + 10 = 42949672970. The cast comes before
        // the shift because shifting a 32-bit int by 32 is undefined.
        texture.SetSubstanceTextureUID((uint64_t(10) << 32) | 10);
        texture.SetOutputFormat(1);
        ProceduralMaterial& material = Make<ProceduralMaterial>(ClassID_ProceduralMaterial);
        material.SetSubstanceFlags(0);
        // Linked and generated from the loading thread's awake.
        material.SetLoadingBehavior(1);
        material.SetSubstancePackagePPtr(&package);
        material.SetPrototypeName("Bricks");
        material.GetTextures().push_back(&texture);
        SubstanceInput size;
        size.name = "$outputsize";
        size.internalType = 8;
        size.internalIdentifier = 20;
        // The size is an exponent of two, so 2 stands for 2^2 = 4 pixels. That is the width
        // expected of the loaded texture.
        size.value.scalar[0] = size.value.scalar[1] = 2;
        material.GetSubstanceInputs() = {size};
        writer.AddObject(level, package);
        writer.AddObject(level, texture);
        writer.AddObject(level, material);
        ASSERT_TRUE(writer.WriteFiles(m_DataFolder.Path()));
        // Without this the search after the load would also find the source texture, and the
        // references could lead back to the originals.
        DeleteAllObjects();
    }

    // Each load waits only for its own materials: one left from an earlier load is not waited for.
    const int generation = GetSubstanceSystem().GetLoadGeneration();
    ASSERT_TRUE(Load("level1", "sharedassets1.assets", 1, PreloadLevelOperation::kLoadAdditiveLevel));
    // The load must move the generation on by exactly one, which is what separates its materials
    // from those of earlier loads.
    EXPECT_EQ(generation + 1, GetSubstanceSystem().GetLoadGeneration());

    std::vector<Object*> textures;
    Object::FindObjectsOfType(ClassID_ProceduralTexture, &textures, true);
    ASSERT_EQ(1u, textures.size());
    ProceduralTexture& loaded = static_cast<ProceduralTexture&>(*textures[0]);
    EXPECT_EQ(4, loaded.GetUploadState()) << "generated and uploaded before the operation was done";
    EXPECT_EQ(4, loaded.GetDataWidth());
    // Checked right after the load with no further update in between, so nothing can have been
    // left for a later frame to integrate.
    EXPECT_TRUE(GetSubstanceSystem().AreIntegratingQueuesEmpty());
}

// The order of awakening is kept, and an asset awakened twice appears twice, so an exact
// comparison catches both a wrong order and a repeat.
std::vector<int> AwakenedAssetIDs()
{
    std::vector<int> ids;
    for (const auto& awake : SerializedTestAsset::s_Awakened)
        ids.push_back(awake.first);
    return ids;
}

TEST_F(LevelLoadingFixture, MainDataLoadsItsSceneAfterThePreloadAssetsAndReplacesTheLevelManagers)
{
    {
        SerializedFileWriter writer;
        const int mainData = writer.AddFile("mainData");
        const int shared = writer.AddFile("sharedassets0.assets");
        writer.AddObject(mainData, Make<Object>(ClassID_TagManager));
        LightmapSettings& storedLightmaps = Make<LightmapSettings>(ClassID_LightmapSettings);
        storedLightmaps.SetLightmapsMode(LightmapSettings::kDirectionalLightmapsMode);
        writer.AddObject(mainData, storedLightmaps);
        AddProbeGameObject(writer, mainData, "First");
        AddProbeGameObject(writer, mainData, "Second");

        PreloadData& preload = Make<PreloadData>(ClassID_PreloadData);
        // The preload data is looked up at path id 1, so it must be the first object added to its
        // file. It is added with an empty list and filled below; what counts is its content when
        // WriteFiles runs.
        ASSERT_EQ(1, writer.AddObject(shared, preload));
        std::vector<SerializedTestAsset*> assets;
        for (int value : {2, 3, 4})
        {
            assets.push_back(MakeSerializedTestAsset(value, "asset"));
            // The assets follow as path ids 2, 3 and 4, so an asset's value equals its path id.
            ASSERT_EQ(value, writer.AddObject(shared, *assets.back()));
        }
        // Listed out of file order: they come first, in the list's order.
        preload.m_Assets = {PPtr<Object>(assets[2]), PPtr<Object>(assets[1])};
        ASSERT_TRUE(writer.WriteFiles(m_DataFolder.Path()));
        DeleteAllObjects();
        // Creating the probes above may already have logged events; only those from the load are
        // to be counted.
        ProbeLog().clear();
    }
    SerializedTestAsset::s_Awakened.clear();
    // The global managers are already loaded; a level manager of the previous scene is in its slot.
    Object& tagManager = Make<Object>(ClassID_TagManager);
    // With the slot taken, a tag manager read from mainData would be a second one and show up in
    // the search and the message count below.
    SetManagerPtrInContext(kTagManager, &tagManager);
    Object& oldLightmaps = Make<Object>(ClassID_LightmapSettings);
    SetManagerPtrInContext(kLightmapSettings, &oldLightmaps);
    // Kept as a number because the load destroys the object and leaves the reference dangling.
    const int oldLightmapsID = oldLightmaps.GetInstanceID();

    ASSERT_TRUE(Load("mainData", "sharedassets0.assets", 0, PreloadLevelOperation::kLoadMainData));

    // assets[2] and assets[1] have path ids 4 and 3 and come first, as listed. Path id 2 is not in
    // the list, so it follows with the rest of the shared file.
    EXPECT_THAT(AwakenedAssetIDs(), ElementsAre(IDOf("sharedassets0.assets", 4), IDOf("sharedassets0.assets", 3),
                                                IDOf("sharedassets0.assets", 2)));
    // No global manager came from the scene path.
    std::vector<Object*> tagManagers;
    Object::FindObjectsOfType(ClassID_TagManager, &tagManagers, true);
    EXPECT_THAT(tagManagers, ElementsAre(&tagManager));
    EXPECT_EQ(0, CountMessages("Multiple managers are loaded of type: TagManager"));
    // The level manager was replaced by the scene's.
    EXPECT_FALSE(Alive(oldLightmapsID));
    LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    ASSERT_NE(nullptr, lightmaps);
    EXPECT_EQ(int(LightmapSettings::kDirectionalLightmapsMode), lightmaps->GetLightmapsMode());
    // Each scene object awakened once, in instance-id order, as read on the loading thread.
    const std::vector<ProbeEvent> awakes = ProbeEvents("awake");
    // One event for each of the two game objects: only the probe component logs, not the game
    // object or its Transform.
    ASSERT_EQ(2u, awakes.size());
    EXPECT_LT(awakes[0].instanceID, awakes[1].instanceID);
    for (const ProbeEvent& awake : awakes)
        EXPECT_EQ(int(kLoadedThreaded), awake.value);
    // The start-up data does not run the clean-up after a scene load.
    EXPECT_THAT(GetEngineCallLog(), IsEmpty());
}

TEST_F(LevelLoadingFixture, OnlyAReplacingLoadBringsLevelManagersOtherThanTheLightmapSettings)
{
    {
        SerializedFileWriter writer;
        const int level = writer.AddFile("level1");
        writer.AddFile("sharedassets1.assets");
        writer.AddObject(level, Make<Object>(ClassID_TagManager));
        writer.AddObject(level, Make<Object>(ClassID_SceneSettings));
        writer.AddObject(level, Make<Object>(ClassID_LightmapSettings));
        AddProbeGameObject(writer, level, "Loaded");
        ASSERT_TRUE(writer.WriteFiles(m_DataFolder.Path()));
        DeleteAllObjects();
        ProbeLog().clear();
    }
    struct Case
    {
        PreloadLevelOperation::LoadingMode mode;
        // Also tells the two kinds of load apart in the checks below: true is the load that
        // replaces the scene, false the additive ones.
        bool sceneSettingsLoaded;
        std::vector<std::string> calls;
    };
    // The same files serve all three rounds, so the mode alone explains a difference. The calls
    // are compared in order; an additive load must make none of them.
    const Case cases[] = {
        {PreloadLevelOperation::kLoadAdditiveLevel, false, {}},
        {PreloadLevelOperation::kLoadEditorAdditiveLevel, false, {}},
        {PreloadLevelOperation::kLoadLevel, true,
         {"PlayerLoadLevelFromThread(1, level1)", "TextMeshGenerator2::Flush",
          "RenderBufferManager::GarbageCollect(0)", "GfxDevice::InvalidateState"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.mode));
        // Each round builds its own managers and previous scene, since the end of the round before
        // deleted everything.
        Object& tagManager = Make<Object>(ClassID_TagManager);
        SetManagerPtrInContext(kTagManager, &tagManager);
        Object& previous = Make<Object>(ClassID_LightmapSettings);
        SetManagerPtrInContext(kLightmapSettings, &previous);
        const int previousID = previous.GetInstanceID();
        Quarn::GameObject& previousScene = NewGameObject("Previous");
        const int previousSceneID = previousScene.GetInstanceID();
        // Comes after the setup of the round and directly before the load, so the list compared
        // below holds the load's calls only.
        ClearEngineCallLog();

        ASSERT_TRUE(Load("level1", "sharedassets1.assets", 1, c.mode));

        std::vector<Object*> sceneSettings, tagManagers, lightmapSettings;
        Object::FindObjectsOfType(ClassID_SceneSettings, &sceneSettings, true);
        Object::FindObjectsOfType(ClassID_TagManager, &tagManagers, true);
        Object::FindObjectsOfType(ClassID_LightmapSettings, &lightmapSettings, true);
        EXPECT_EQ(c.sceneSettingsLoaded ? 1u : 0u, sceneSettings.size());
        // Global managers are never read from a scene.
        EXPECT_THAT(tagManagers, ElementsAre(&tagManager));
        EXPECT_EQ(0, CountMessages("Multiple managers are loaded of type: TagManager"));
        // An additive scene's lightmap settings is loaded, merged and destroyed; a replacing
        // scene's takes the slot of the unloaded one.
        ASSERT_EQ(1u, lightmapSettings.size());
        // Both sides must agree: after an additive load the one settings object left is the
        // previous one (true and true), after a replacing load it is another (false and false).
        EXPECT_EQ(!c.sceneSettingsLoaded, lightmapSettings[0]->GetInstanceID() == previousID);
        EXPECT_EQ(lightmapSettings[0], GetLightmapSettingsPtr());
        // The previous game object has no probe, so the single event belongs to the loaded one.
        EXPECT_EQ(1u, ProbeEvents("awake").size());
        EXPECT_EQ(!c.sceneSettingsLoaded, Alive(previousSceneID));
        EXPECT_EQ(c.calls, GetEngineCallLog());
        DeleteAllObjects();
        // The log would otherwise grow from round to round, and the count of one would fail in the
        // second.
        ProbeLog().clear();
    }
}

// A level of 10,000 game objects, half of them children of the other half, replacing a scene: the
// loading thread first waits for the main thread to integrate its preload data, then reads the
// scene; every game object arrives once, active, findable, with its own Transform under the parent
// the file names.
TEST_F(LevelLoadingFixture, ALevelOfTenThousandGameObjectsReplacesTheSceneWithItsHierarchy)
{
    // Two game objects a pair make 10,000, and with a Transform each the level file holds 20,000
    // objects.
    const int kPairs = 5000;
    {
        SerializedFileWriter writer;
        const int level = writer.AddFile("level1");
        const int shared = writer.AddFile("sharedassets1.assets");
        writer.AddObject(shared, Make<PreloadData>(ClassID_PreloadData));
        for (int pair = 0; pair < kPairs; pair++)
        {
            Quarn::GameObject& root = NewGameObject(("Root " + std::to_string(pair)).c_str());
            Quarn::GameObject& child = NewGameObject(("Child " + std::to_string(pair)).c_str(), &root.GetComponentTransform());
            for (Quarn::GameObject* gameObject : {&root, &child})
            {
                writer.AddObject(level, *gameObject);
                // Written as an object of its own; it carries the parent link that is checked
                // after the load.
                writer.AddObject(level, gameObject->GetComponentTransform());
            }
        }
        ASSERT_TRUE(writer.WriteFiles(m_DataFolder.Path()));
        DeleteAllObjects();
    }
    const int previousID = NewGameObject("Previous").GetInstanceID();

    ASSERT_TRUE(Load("level1", "sharedassets1.assets", 1, PreloadLevelOperation::kLoadLevel));

    EXPECT_FALSE(Alive(previousID));
    std::vector<Object*> gameObjects;
    Object::FindObjectsOfType(ClassID_GameObject, &gameObjects, true);
    ASSERT_EQ(size_t(2 * kPairs), gameObjects.size());
    std::map<std::string, Quarn::GameObject*> byName;
    for (Object* object : gameObjects)
    {
        Quarn::GameObject& gameObject = *static_cast<Quarn::GameObject*>(object);
        EXPECT_TRUE(gameObject.IsActive()) << gameObject.GetName();
        EXPECT_FALSE(gameObject.IsPersistent()) << gameObject.GetName();
        // Exactly one component: the Transform was attached once, neither lost nor added a second
        // time by the load.
        ASSERT_EQ(1, gameObject.GetComponentCount()) << gameObject.GetName();
        ASSERT_EQ(&gameObject, gameObject.GetComponentTransform().GetGameObjectPtr());
        // A repeated name would overwrite its entry, so the size check after the loop proves that
        // all 10,000 names are distinct and none was loaded twice in place of another.
        byName[gameObject.GetName()] = &gameObject;
    }
    ASSERT_EQ(size_t(2 * kPairs), byName.size());
    for (int pair = 0; pair < kPairs; pair++)
    {
        Transform& root = byName.at("Root " + std::to_string(pair))->GetComponentTransform();
        Transform& child = byName.at("Child " + std::to_string(pair))->GetComponentTransform();
        // The link is checked from both ends: the child names its root as parent, and the root
        // counts one child. A link restored on one side only would fail here.
        ASSERT_EQ(nullptr, root.GetParent()) << pair;
        ASSERT_EQ(&root, child.GetParent()) << pair;
        ASSERT_EQ(1, root.GetChildrenCount()) << pair;
        ASSERT_EQ(0, child.GetChildrenCount()) << pair;
        ASSERT_EQ(&child.GetGameObject(), Object::IDToPointerNoThreadCheck(child.GetGameObject().GetInstanceID()));
    }
    // These messages would mean that an object reached the main thread before the loading thread
    // had finished with it.
    EXPECT_EQ(0, CountMessages("Stalling Integration because ThreadAwake for object is not completed"));
    EXPECT_EQ(0, CountMessages("Internal thread activation error. Activating object that has not been fully thread loaded."));
}

TEST_F(LevelLoadingFixture, MissingFilesAndAMissingPreloadDataLeaveTheListsEmptyAndTheOperationCompletes)
{
    {
        SerializedFileWriter writer;
        const int shared = writer.AddFile("nopreload.assets");
        // Path id 1 holds an asset of another class.
        writer.AddObject(shared, *MakeSerializedTestAsset(1, "not preload data"));
        ASSERT_TRUE(writer.WriteFiles(m_DataFolder.Path()));
        DeleteAllObjects();
    }
    struct Case
    {
        const char* levelPath;
        const char* assetPath;
        PreloadLevelOperation::LoadingMode mode;
    };
    const Case cases[] = {
        {"", "missing.assets", PreloadLevelOperation::kLoadLevel},
        {"", "nopreload.assets", PreloadLevelOperation::kLoadLevel},
        {"missinglevel", "", PreloadLevelOperation::kLoadAdditiveLevel},
        {"missinglevel", "missing.assets", PreloadLevelOperation::kLoadAdditiveLevel},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.levelPath) + " / " + c.assetPath);
        // The Load helper does not fit here, because the progress and the preload list have to be
        // read before the reference is released.
        PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel(c.levelPath, c.assetPath, 1, c.mode, false);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        EXPECT_TRUE(operation->IsDone());
        // A file that cannot be found does not hold the operation back: it still ends as done,
        // with full progress.
        EXPECT_FLOAT_EQ(1.0f, operation->GetProgress());
        EXPECT_TRUE(operation->GetPreloadList().empty());
        operation->Release();
    }
    EXPECT_THAT(ProbeEvents("awake"), IsEmpty());
}

// The integration clock advances one millisecond per reading.
std::atomic<int> gClockMilliseconds{0};
double MillisecondClock()
{
    // fetch_add returns the old value, so the readings are 0.000, 0.001, 0.002 and so on. Time
    // depends only on how often the clock is read, and the counter is atomic because more than one
    // thread may read it.
    return double(gClockMilliseconds.fetch_add(1)) / 1000.0;
}

// The loading thread's wait for integration parks until the test lets it go.
std::atomic<bool> gParkIntegrationWait{true};
std::atomic<int> gIntegrationWaits{0};
void ParkingIntegrationWait(double)
{
    // Counted before parking, so a non-zero count tells the test that the loading thread has
    // arrived here. Once the flag is cleared, later waits return at once.
    gIntegrationWaits++;
    while (gParkIntegrationWait.load())
        std::this_thread::yield();
}

TEST_F(LevelLoadingFixture, EachStepIntegratesForTheBelowNormalBudgetOfFourMilliseconds)
{
    const int kAssets = 20;
    {
        SerializedFileWriter writer;
        const int shared = writer.AddFile("sharedassets0.assets");
        PreloadData& preload = Make<PreloadData>(ClassID_PreloadData);
        writer.AddObject(shared, preload);
        for (int i = 0; i < kAssets; i++)
        {
            SerializedTestAsset* asset = MakeSerializedTestAsset(i, "asset");
            writer.AddObject(shared, *asset);
            // Filled after AddObject, so that the preload data keeps path id 1 and the assets
            // follow it.
            preload.m_Assets.push_back(PPtr<Object>(asset));
        }
        ASSERT_TRUE(writer.WriteFiles(m_DataFolder.Path()));
        DeleteAllObjects();
    }
    SerializedTestAsset::s_Awakened.clear();
    // Installed before the operation is created, so the loading thread never runs with the real
    // clock or wait.
    PersistentManager::SetThreadedLoadingTimeFunctions(&MillisecondClock, &ParkingIntegrationWait);

    PreloadLevelOperation* operation = PreloadLevelOperation::LoadLevel("", "sharedassets0.assets", -1, PreloadLevelOperation::kLoadLevel, false);
    PreloadManager& manager = GetPreloadManager();
    manager.UpdatePreloadingSingleStep(false);
    // Once the loading thread waits for integration it stays parked, so no step competes with it.
    while (gIntegrationWaits.load() == 0)
        std::this_thread::yield();
    std::vector<size_t> perStep;
    while (GetPersistentManager().HasThreadedObjectsToIntegrate())
    {
        // Integrated objects (the preload data among them) enter the instance-id table.
        const int before = Object::FindAllDerivedObjects(ClassID_Object, nullptr, false);
        manager.UpdatePreloadingSingleStep(false);
        perStep.push_back(size_t(Object::FindAllDerivedObjects(ClassID_Object, nullptr, false) - before));
    }
    // Must come before the loop below: a parked loading thread cannot finish, and the loop would
    // never end.
    gParkIntegrationWait = false;
    while (!operation->IsDone())
        manager.UpdatePreloadingSingleStep(false);
    // Restored only once the operation is done, when its loading no longer needs the replacements.
    PersistentManager::SetThreadedLoadingTimeFunctions(nullptr, nullptr);

    EXPECT_EQ(int(kBelowNormalPriority), manager.GetThreadPriority());
    EXPECT_EQ(size_t(kAssets), SerializedTestAsset::s_Awakened.size());
    // Five objects a step: after the fifth the clock reads 5 ms past the step's start.
    ASSERT_GE(perStep.size(), 3u);
    // The last step is left out, since it takes whatever remains. After four objects the clock
    // reads 4 ms, which does not yet exceed the budget, so a fifth still goes in.
    for (size_t i = 0; i + 1 < perStep.size(); i++)
        EXPECT_EQ(5u, perStep[i]) << "step " << i;
    EXPECT_LE(perStep.back(), 5u);
    operation->Release();
}

// The built-in terrain script, made in memory under the instance id the built-in list reserves for
// it (the lookup finds a loaded object before it reads the built-in file).
MonoScript& MakeBuiltinTerrainScript()
{
    BuiltinResourceManager::InitializeAllResources();
    int instanceID = 0;
    for (const BuiltinResourceManager::Resource& row : GetBuiltinResourceManager().GetResources())
        if (row.classID == ClassID_MonoScript && std::string(row.name) == "Terrain")
            instanceID = row.instanceID;
    // An expectation and not an assertion, because ASSERT macros return without a value and cannot
    // be used in a function that returns a reference.
    EXPECT_NE(0, instanceID);
    // Produced under the reserved id, where the other objects here pass 0. With any other id the
    // lookup would not find this script.
    MonoScript* script = static_cast<MonoScript*>(Object::Produce(ClassID_MonoScript, instanceID, kMemBaseObject, kObjectCreateLocked));
    ScriptingClass* klass = TerrainScript::StaticClass();
    script->Init(klass); // registers it as a run-time script
    script->Rebuild(klass);
    script->SetName(scripting_class_get_name(klass));
    return *script;
}

class AdditiveLightmaps : public LevelLoadingFixture
{
protected:
    // The script manager has to exist before the two scripts are made. The current settings get
    // three lightmaps, which makes 3 the offset expected for everything merged in.
    void SetUp() override
    {
        LevelLoadingFixture::SetUp();
        g_TerrainShifts.clear();
        EnsureTestScriptManager();
        m_TerrainScript = &MakeBuiltinTerrainScript();
        m_OtherScript = &CreateScriptAsset(OtherScript::StaticClass());
        m_Current = &Make<LightmapSettings>(ClassID_LightmapSettings);
        m_Current->AppendLightmaps(Lightmaps(3));
        m_Current->SetLightmapsMode(LightmapSettings::kSingleLightmapsMode);
        SetManagerPtrInContext(kLightmapSettings, m_Current);
    }

    Renderer& AddRenderer(Quarn::GameObject& gameObject, int lightmapIndex)
    {
        Renderer& renderer = AddComponentOfClass<Renderer>(gameObject, ClassID_MeshRenderer);
        renderer.SetLightmapIndexInt(lightmapIndex);
        // The merge is given only the queue, so this is what makes the renderer part of the loaded
        // scene.
        m_Queue.Add(renderer);
        return renderer;
    }
    // The behaviour belongs to no game object and is never reset or awakened: the merge needs only
    // its script and its place in the queue.
    MonoBehaviour& AddScript(MonoScript& script)
    {
        MonoBehaviour& behaviour = static_cast<MonoBehaviour&>(*Object::Produce(ClassID_MonoBehaviour, 0, kMemBaseObject, kObjectCreateLocked));
        behaviour.SetScript(&script);
        m_Queue.Add(behaviour);
        return behaviour;
    }

    MonoScript* m_TerrainScript = nullptr;
    MonoScript* m_OtherScript = nullptr;
    LightmapSettings* m_Current = nullptr;
    AwakeFromLoadQueue m_Queue{kMemTempAlloc};
};

TEST_F(AdditiveLightmaps, LightmapsAreAppendedAndTheSceneIsShiftedPastTheCurrentOnes)
{
    LightmapSettings& loaded = Make<LightmapSettings>(ClassID_LightmapSettings);
    loaded.SetLightmapsMode(LightmapSettings::kDualLightmapsMode);
    loaded.AppendLightmaps(Lightmaps(2));
    // Taken before the merge, which destroys the loaded settings.
    const int loadedID = loaded.GetInstanceID();
    m_Queue.Add(loaded);
    Quarn::GameObject& gameObject = NewGameObject("Lit");
    Renderer& lit = AddRenderer(gameObject, 1);
    // An index of 254 means no lightmap and must stay as it is; shifted like the others it would
    // become 257.
    Renderer& unlit = AddRenderer(gameObject, 254);
    MonoBehaviour& terrain = AddScript(*m_TerrainScript);
    AddScript(*m_OtherScript);

    MergeLightmapData(m_Queue);

    // The second loaded lightmap, index 1, now lies behind the three current ones: 1 + 3 = 4.
    EXPECT_EQ(4, lit.GetLightmapIndexInt());
    EXPECT_EQ(254, unlit.GetLightmapIndexInt());
    ASSERT_EQ(1u, g_TerrainShifts.size());
    EXPECT_EQ(terrain.GetInstanceID(), g_TerrainShifts[0].first);
    EXPECT_EQ(3, g_TerrainShifts[0].second);
    // Three current and two loaded lightmaps. They are appended to the current object, which keeps
    // its slot and its own mode.
    EXPECT_EQ(5u, m_Current->GetLightmaps().size());
    EXPECT_EQ(GetLightmapSettingsPtr(), m_Current);
    EXPECT_EQ(int(LightmapSettings::kSingleLightmapsMode), m_Current->GetLightmapsMode());
    EXPECT_FALSE(Alive(loadedID));
    // The modes differ, dual against single, so a warning names both and the one that stays.
    EXPECT_TRUE(m_Log->HasEntry("The loaded level has a different lightmaps mode than the current one. Current: " +
                                    std::string(LightmapSettings::kLightmapsModeNames[0]) + ". Loaded: " +
                                    LightmapSettings::kLightmapsModeNames[1] + ". Will use: " + LightmapSettings::kLightmapsModeNames[0] + ".",
                                kWarning));
}

// The loaded settings hold no lightmaps, so nothing is appended and nothing may move, even though
// the current ones number three.
TEST_F(AdditiveLightmaps, SettingsWithoutLightmapsAreOnlyDestroyed)
{
    LightmapSettings& loaded = Make<LightmapSettings>(ClassID_LightmapSettings);
    const int loadedID = loaded.GetInstanceID();
    m_Queue.Add(loaded);
    Quarn::GameObject& gameObject = NewGameObject("Lit");
    Renderer& lit = AddRenderer(gameObject, 1);
    AddScript(*m_TerrainScript);

    MergeLightmapData(m_Queue);

    // An index of 4 here would mean that the shift ran without any lightmaps having been added.
    EXPECT_EQ(1, lit.GetLightmapIndexInt());
    EXPECT_THAT(g_TerrainShifts, IsEmpty());
    EXPECT_EQ(3u, m_Current->GetLightmaps().size());
    EXPECT_FALSE(Alive(loadedID));
    EXPECT_EQ(0u, m_Log->EntryCount());
}
} // namespace
