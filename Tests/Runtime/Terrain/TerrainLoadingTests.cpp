// Terrain data in a scene file written with the engine's writer and read the way the level loader
// reads a scene: on a loading thread into the scene's awake queue, then registered and awakened on
// the main thread stage by stage.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/SceneBuilder.h"

namespace
{
// The animator probe stands for a terrain's component: it hears the terrain-changed message.
void RegisterTerrainUserMessages()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_Animator, kTerrainChanged, &ProbeMessageCallback, ClassID_int);
}

class TerrainDataLoading : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LeaveProbeClass<ClassID_Animator>(ClassID_Behaviour, &RegisterTerrainUserMessages);
        LeaveProbeClass<ClassID_MonoBehaviour>(ClassID_Behaviour);
        RegisterClass_TerrainData();
        // The main-thread wake-up uploads the base map.
        SetGfxDevice(&m_Device);
        m_Engine = std::make_unique<ScopedEngine>(ProbeEngineOptions({ClassID_Animator, ClassID_MonoBehaviour, ClassID_TerrainData}));
        File::SetCurrentDirectory(m_DataFolder.Path());
        ProbeLog().clear();
    }
    void TearDown() override
    {
        m_Engine.reset();
        SetGfxDevice(nullptr);
        File::SetCurrentDirectory(std::string());
    }

    RecordingGfxDevice m_Device;
    TempFolder m_DataFolder;
    std::unique_ptr<ScopedEngine> m_Engine;
};

template<class T>
T& OnlyObjectOf(const AwakeFromLoadQueue& queue, int stage)
{
    EXPECT_EQ(1u, queue.GetQueue(stage).size()) << "stage " << stage;
    return *static_cast<T*>(queue.GetQueue(stage)[0].registerObjectPtr);
}
} // namespace

TEST_F(TerrainDataLoading, ReadOnTheLoadingThreadAndFinishedInTheTerrainStageOfTheScene)
{
    // A terrain game object whose first component refers to the data (as a terrain does), a script
    // component after it, and data with heights, its pyramid and detail patches.
    Quarn::GameObject& gameObject = NewGameObject("Terrain");
    ProbeComponentBase& user = AddComponentOfClass<ProbeComponentBase>(gameObject, ClassID_Animator);
    AddComponentOfClass(gameObject, ClassID_MonoBehaviour);
    TerrainData& data = *static_cast<TerrainData*>(Object::Produce(ClassID_TerrainData, 0, kMemBaseObject, kObjectCreateLocked));
    data.SetName("Hill");
    std::vector<int16_t> heights(33 * 33);
    for (size_t i = 0; i < heights.size(); ++i)
        heights[i] = int16_t((i * 977) % 32767);
    data.GetHeightmap().SetData(1, Vector3f(2, 600, 3), heights);
    std::vector<int> recomputed;
    data.GetHeightmap().RecomputeInvalidPatches(recomputed);
    const std::vector<float> errors = data.GetHeightmap().GetPrecomputedError();
    const std::vector<float> ranges = data.GetHeightmap().GetMinMaxPatchHeights();
    DetailDatabase& details = data.GetDetailDatabase();
    details.GetDetailPrototypes().resize(2);
    details.SetPatchLayout(2, 1);
    details.GetPatches().resize(4);
    details.GetPatches()[3].layerIndices = {1, 0};
    details.GetPatches()[3].numberOfObjects = {7, 9};
    data.AddUser(&gameObject);
    user.m_Asset = PPtr<Object>(&data);

    SerializedFileWriter writer;
    const int file = writer.AddFile("level1");
    writer.AddObject(file, gameObject);
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        writer.AddObject(file, *gameObject.GetComponentPtrAtIndex(i));
    writer.AddObject(file, data);
    ASSERT_TRUE(writer.WriteFiles(m_DataFolder.Path()));
    DestroyObjectHighLevel(&gameObject);
    DestroySingleObject(&data);
    ProbeLog().clear();

    AwakeFromLoadQueue queue(kMemTempAlloc);
    int result = -1;
    std::thread loading([&queue, &result] {
        PersistentManager& manager = GetPersistentManager();
        manager.Lock();
        result = manager.LoadFileCompletelyThreaded("level1", nullptr, nullptr, -1, true, nullptr);
        manager.PrepareAllThreadedObjectsStep1(queue);
        manager.Unlock();
    });
    loading.join();
    ASSERT_EQ(0, result);

    // Read and awakened for the thread there; handed over unregistered, in the terrain stage.
    TerrainData& loaded = OnlyObjectOf<TerrainData>(queue, AwakeFromLoadQueue::DetermineQueueIndex(ClassID_TerrainData));
    ProbeComponentBase& loadedUser = OnlyObjectOf<ProbeComponentBase>(queue, AwakeFromLoadQueue::DetermineQueueIndex(ClassID_Animator));
    OnlyObjectOf<ProbeComponentBase>(queue, AwakeFromLoadQueue::DetermineQueueIndex(ClassID_MonoBehaviour));
    EXPECT_EQ(nullptr, Object::IDToPointerThreadSafe(loaded.GetInstanceID()));
    EXPECT_EQ(heights, loaded.GetHeightmap().GetHeights());
    EXPECT_TRUE(ProbeLog().empty()) << "nothing is awakened on the loading thread";
    // The base map is computed there (no layers: opaque white) and waits for the main thread's upload.
    Texture2D* basemap = loaded.GetSplatDatabase().GetBasemap();
    ASSERT_NE(nullptr, basemap);
    EXPECT_EQ(std::vector<uint8_t>(512 * 512 * 4, 255), std::vector<uint8_t>(basemap->GetRawImageData(), basemap->GetRawImageData() + 512 * 512 * 4));
    EXPECT_FALSE(basemap->IsTextureUploaded());
    EXPECT_FALSE(loaded.GetSplatDatabase().IsBasemapDirty());
    // The game object shares stage 4 with its transform. (Its components resolve their links to it
    // only once it is registered.)
    Quarn::GameObject* loadedGameObjectPtr = nullptr;
    for (const AwakeFromLoadQueue::Item& item : queue.GetQueue(AwakeFromLoadQueue::DetermineQueueIndex(ClassID_GameObject)))
        if (item.classID == ClassID_GameObject)
            loadedGameObjectPtr = static_cast<Quarn::GameObject*>(item.registerObjectPtr);
    ASSERT_NE(nullptr, loadedGameObjectPtr);
    Quarn::GameObject& loadedGameObject = *loadedGameObjectPtr;
    EXPECT_EQ(loadedGameObject.GetInstanceID(), loadedUser.GetGameObjectInstanceID());
    EXPECT_FALSE(loaded.HasUser(&loadedGameObject)) << "users are not stored";

    // The component registers its game object when it wakes (before the terrain stage); the data's
    // finish then flushes that user's renderers, and the script component wakes last.
    loadedUser.onAwake = [](ProbeComponentBase& self, int) {
        Object* asset = self.m_Asset;
        ASSERT_NE(nullptr, asset);
        ASSERT_EQ(ClassID_TerrainData, asset->GetClassID());
        static_cast<TerrainData*>(asset)->AddUser(&self.GetGameObject());
    };
    GetPersistentManager().IntegrateAllThreadedObjectsStep2(queue);

    std::vector<std::string> events;
    for (const ProbeEvent& event : ProbeLog())
        events.push_back(event.what + " " + std::to_string(event.value));
    const std::string threaded = std::to_string(kDidLoadFromDisk | kDidLoadThreaded);
    EXPECT_EQ((std::vector<std::string>{"awake " + threaded, "message:OnTerrainChanged 8", "message:OnTerrainChanged 8",
                                        "awake " + threaded}), events);
    EXPECT_EQ(loadedUser.GetInstanceID(), ProbeLog()[1].instanceID);

    ASSERT_EQ(&loaded, Object::IDToPointerThreadSafe(loaded.GetInstanceID()));
    EXPECT_TRUE(basemap->IsTextureUploaded());
    EXPECT_EQ(basemap, loaded.GetSplatDatabase().GetBasemap()) << "not recomputed on the main thread";
    EXPECT_STREQ("Hill", loaded.GetName());
    const Heightmap& map = loaded.GetHeightmap();
    EXPECT_EQ(33, map.GetWidth());
    EXPECT_EQ(Vector3f(2, 600, 3), map.GetScale());
    EXPECT_EQ((600.0f / 32766.0f) * float(heights[5 * 33 + 7]), map.GetHeight(5, 7));
    EXPECT_EQ(errors, loaded.GetHeightmap().GetPrecomputedError());
    EXPECT_EQ(ranges, loaded.GetHeightmap().GetMinMaxPatchHeights());
    DetailDatabase& loadedDetails = loaded.GetDetailDatabase();
    EXPECT_EQ(2, loadedDetails.GetPatchCount());
    ASSERT_EQ(4u, loadedDetails.GetPatches().size());
    EXPECT_EQ((std::vector<uint8_t>{1, 0}), loadedDetails.GetPatches()[3].layerIndices);
    EXPECT_EQ((std::vector<uint8_t>{7, 9}), loadedDetails.GetPatches()[3].numberOfObjects);
    EXPECT_TRUE(loaded.HasUser(&loadedGameObject));
}
