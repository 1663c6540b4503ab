#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContextLoading.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Support/EngineBootstrap.h"
#include "Tests/Support/TestScripting.h"
#include "Tests/Support/LogCapture.h"

using ::testing::ElementsAre;

namespace
{
class ManagerLoadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Engine = std::make_unique<ScopedEngine>();
        // The script manager opens the fixture engine assembly when it awakes.
        StartTestScripting();
        File::SetCurrentDirectory(m_DataFolder.Path());
    }
    void TearDown() override
    {
        m_Engine.reset();
        File::SetCurrentDirectory(std::string());
    }

    static Object* Produce(int classID)
    {
        Object* object = Object::Produce(classID, 0, kMemBaseObject, kObjectCreateLocked);
        object->Reset();
        return object;
    }

    // Writes "mainData" with one manager of each global slot's class except the left-out ones, then
    // unloads them: loading reads them back from the file.
    void WriteMainData(const std::set<int>& leftOut)
    {
        std::vector<Object*> managers;
        SerializedFileWriter writer;
        const int file = writer.AddFile("mainData");
        for (int slot = 0; slot < kGlobalManagerCount; ++slot)
        {
            const int classID = GetManagerContext().m_ManagerClassIDs[slot];
            if (classID == -1 || leftOut.count(classID) != 0)
                continue;
            managers.push_back(Produce(classID));
            if (classID == ClassID_MonoManager)
                static_cast<MonoManager*>(managers.back())->GetAssemblyNames().push_back("QuarnEngine.dll");
            writer.AddObject(file, *managers.back());
        }
        ASSERT_TRUE(writer.WriteFiles(m_DataFolder.Path()));
        LockObjectCreation();
        for (Object* manager : managers)
            delete_object_internal(manager);
        UnlockObjectCreation();
    }

    static int SlotClassID(int slot) { return GetManagerContext().m_ManagerClassIDs[slot]; }

    TempFolder m_DataFolder;
    std::unique_ptr<ScopedEngine> m_Engine;
};
}

TEST_F(ManagerLoadingTest, TheFiveEarlyManagersComeFromTheMainDataFile)
{
    WriteMainData({});
    EXPECT_EQ(PlayerLoadSettingsAndInput("mainData"), "");
    for (int slot : {kPlayerSettings, kInputManager, kBuildSettings, kGraphicsSettings, kQualitySettings})
    {
        Object* manager = GetManagerFromContext(slot);
        ASSERT_NE(manager, nullptr) << slot;
        EXPECT_EQ(manager->GetClassID(), SlotClassID(slot));
        EXPECT_GT(manager->GetInstanceID(), 0) << "read from the file";
    }
    EXPECT_EQ(GetManagerFromContext(kTagManager), nullptr);
}

TEST_F(ManagerLoadingTest, AMissingEarlyManagerStopsStartUp)
{
    WriteMainData({ClassID_QualitySettings});
    EXPECT_EQ(PlayerLoadSettingsAndInput("mainData"), "Could..... not preload global game manager #11   i=4");
    for (int slot : {kPlayerSettings, kInputManager, kBuildSettings, kGraphicsSettings})
        EXPECT_NE(GetManagerFromContext(slot), nullptr) << slot;
    EXPECT_EQ(GetManagerFromContext(kQualitySettings), nullptr);

    // No main data at all: the first one is missing.
    EXPECT_EQ(PlayerLoadSettingsAndInput("noSuchFile"), "Could..... not preload global game manager #0   i=0");
}

// Each of the five early managers left out in turn: the load stops at it, naming its slot and its
// place in the load order (player, input, build, graphics, quality settings); the managers before
// it stay loaded and those after it are not asked for.
class EarlyManagerMissingTest : public ManagerLoadingTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(EarlyManagerMissingTest, StopsTheLoadAtItsPlaceInTheOrder)
{
    const struct
    {
        int classID;
        int slot;
    } order[] = {{ClassID_PlayerSettings, 0}, {ClassID_InputManager, 1}, {ClassID_BuildSettings, 10},
                 {ClassID_GraphicsSettings, 6}, {ClassID_QualitySettings, 11}};
    const int missing = GetParam();
    WriteMainData({order[missing].classID});
    EXPECT_EQ(PlayerLoadSettingsAndInput("mainData"), "Could..... not preload global game manager #" +
                                                          std::to_string(order[missing].slot) + "   i=" + std::to_string(missing));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(GetManagerFromContext(order[i].slot) != nullptr, i < missing) << "position " << i;
}

INSTANTIATE_TEST_SUITE_P(EachOfTheFive, EarlyManagerMissingTest, ::testing::Range(0, 5));

TEST_F(ManagerLoadingTest, AMissingGlobalManagerIsMadeFromCode)
{
    WriteMainData({ClassID_TimeManager});
    LogCapture capture;
    EXPECT_EQ(PlayerLoadGlobalManagers("mainData"), "");
    EXPECT_EQ(capture.ConsoleText(), "Loading manager failed, creating from code 5\n");

    Object* time = GetManagerFromContext(kTimeManager);
    ASSERT_NE(time, nullptr);
    EXPECT_EQ(time->GetClassID(), ClassID_TimeManager);
    EXPECT_LT(time->GetInstanceID(), 0);
    EXPECT_STREQ(time->GetName(), "TimeManager");
    for (int slot = 0; slot < kGlobalManagerCount; ++slot)
        EXPECT_EQ(GetManagerFromContext(slot) != nullptr, SlotClassID(slot) != -1) << slot;
    EXPECT_EQ(GetManagerFromContext(kNetworkManager), nullptr);
    EXPECT_EQ(GetManagerFromContext(kMasterServerInterface), nullptr);
    // The run-time ids continue below -10000.
    EXPECT_LT(Produce(ClassID_GameObject)->GetInstanceID(), -10000);
}

TEST_F(ManagerLoadingTest, SeveralCandidatesForAGlobalSlotAreReported)
{
    WriteMainData({});
    Object* extra = Produce(ClassID_InputManager);
    EXPECT_EQ(PlayerLoadGlobalManagers("mainData"), "PlayerLoadGlobalManagers:  Too many instances of InputManager\n");
    EXPECT_EQ(GetManagerFromContext(kInputManager), nullptr);
    EXPECT_NE(GetManagerFromContext(kTagManager), nullptr);
    // The persistent manager was not told that the managers are done.
    EXPECT_GT(Produce(ClassID_GameObject)->GetInstanceID(), -10000);
    (void)extra;
}

TEST_F(ManagerLoadingTest, ASceneLoadRefillsEverySlotByExactClass)
{
    Object* first = Produce(ClassID_RenderSettings);
    Object* second = Produce(ClassID_RenderSettings);
    Object* scene = Produce(ClassID_SceneSettings);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (Object* manager : {first, second, scene})
        queue.Add(*manager);

    LogCapture capture;
    LoadManagers(queue);
    // The script manager made from code has no assemblies: its reports of missing classes aside,
    // one message.
    std::vector<std::string> messages;
    for (const std::string& message : capture.Messages())
        if (message.rfind("Unable to find ", 0) != 0 && message.rfind("Mono Class ", 0) != 0)
            messages.push_back(message);
    EXPECT_THAT(messages, ElementsAre("Multiple managers are loaded of type: RenderSettings"));
    EXPECT_EQ(GetManagerFromContext(kRenderSettings), std::min(first, second, std::less<Object*>()));
    EXPECT_EQ(GetManagerFromContext(kSceneSettings), scene);
    EXPECT_TRUE(queue.GetQueue(0).empty());

    // Missing ones, level managers too, are made from code with their defaults.
    Object* lightmaps = GetManagerFromContext(kLightmapSettings);
    ASSERT_NE(lightmaps, nullptr);
    EXPECT_EQ(lightmaps->GetClassID(), ClassID_LightmapSettings);
    for (int slot = 0; slot < kManagerCount; ++slot)
        EXPECT_EQ(GetManagerFromContext(slot) != nullptr, SlotClassID(slot) != -1) << slot;

    // The level managers go; their slots empty, the global ones stay.
    dynamic_array<int> levelManagers(kMemDynamicArray);
    CollectLevelGameManagers(levelManagers);
    EXPECT_EQ(std::vector<int>(levelManagers.begin(), levelManagers.end()),
              (std::vector<int>{scene->GetInstanceID(), GetManagerFromContext(kRenderSettings)->GetInstanceID(),
                                GetManagerFromContext(kHaloManager)->GetInstanceID(), lightmaps->GetInstanceID(),
                                GetManagerFromContext(kNavMeshSettings)->GetInstanceID()}));
    Object* tags = GetManagerFromContext(kTagManager);
    const int sceneID = scene->GetInstanceID();
    DestroyLevelManagers();
    for (int slot = kSceneSettings; slot < kManagerCount; ++slot)
        EXPECT_EQ(GetManagerFromContext(slot), nullptr) << slot;
    EXPECT_EQ(GetManagerFromContext(kTagManager), tags);
    EXPECT_EQ(Object::IDToPointerNoThreadCheck(sceneID), nullptr);
}
