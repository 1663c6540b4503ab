// Levels of a build with two scenes, "Scenes/Intro" in "mainData" and "Scenes/Game" in "level0":
// names and indices to files, a level change that keeps the objects marked not to be destroyed,
// and the message every component receives.

#include <algorithm>
#include <fstream>
#include <iterator>

#include <gmock/gmock.h>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/LevelLoading.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tests/Support/ProbeComponent.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tools/DataBuilder/DataBuilder.h"

using ::testing::ElementsAre;

namespace
{
// Runs the level code against a small data folder written to disk, so that lookup and loading work
// on real files. The fixture writes the folder's content, starts the player on the first scene and
// offers one helper that resolves a name and hands the resulting paths and index to a preload
// operation. The tests then read the outcome from the loaded level's index and name, from objects
// found by name and from the shared probe log. That log also collects events from outside a load,
// so a test clears it just before the load it wants to observe.
void RegisterLevelMessage()
{
    Quarn::GameObject::RegisterMessageHandler(ClassID_Animation, kLevelWasLoaded, &ProbeMessageCallback, ClassID_int);
}

class PlayerLevels : public PlayerFixture
{
protected:
    void SetUp() override
    {
        // Handed over before the base set-up, so the probe class and its handler are in place by
        // the time the player starts.
        LeaveProbeClass<ClassID_Animation>(ClassID_Behaviour, &RegisterLevelMessage);
        PlayerFixture::SetUp();
        ASSERT_TRUE(StartPlayer());
    }
    DataFolderContent Content() const override
    {
        return [](SerializedFileWriter& writer, const DataFolderFiles& files) {
            AddGlobalManagers(writer, files);
            // The settings object is looked up among the live objects, so this has to follow
            // AddGlobalManagers; at(0) throws if there is none.
            std::vector<Object*> build;
            Object::FindObjectsOfType(ClassID_BuildSettings, &build, false);
            // The position in this list is the level's index: 0 is read from "mainData" and 1 from
            // "level0", so the number in the level's file name is one behind its index, while
            // "sharedassets1.assets" carries the index itself.
            static_cast<BuildSettings*>(build.at(0))->levels = {"Scenes/Intro.scene", "Scenes/Game.scene"};
            AddScriptManager(writer, files);
            AddGameScene(writer, files);
            const int level0 = writer.AddFile("level0");
            writer.AddFile("sharedassets1.assets");
            Quarn::GameObject& game = NewGameObject("Game Root");
            writer.AddObject(level0, game);
            writer.AddObject(level0, game.GetComponentTransform());
            // A level an asset bundle delivers by name only.
            const int bonus = writer.AddFile("BuildPlayer-Bonus");
            writer.AddFile("BuildPlayer-Bonus.sharedAssets");
            Quarn::GameObject& bonusRoot = NewGameObject("Bonus Root");
            writer.AddObject(bonus, bonusRoot);
            writer.AddObject(bonus, bonusRoot.GetComponentTransform());
        };
    }
    // What a script's single load does: the paths, then the asynchronous load, waited for.
    void LoadLevel(const std::string& name)
    {
        std::string levelPath, assetPath;
        int index = -2;
        // A failed assertion here leaves only this helper; the calling test goes on and fails at
        // its own expectations.
        ASSERT_TRUE(GetLevelAndAssetPath(name, -1, &levelPath, &assetPath, &index));
        PreloadLevelOperation* operation =
            PreloadLevelOperation::LoadLevel(levelPath, assetPath, index, PreloadLevelOperation::kLoadLevel, true);
        // Without the wait the caller would look for objects of a level that may still be loading.
        // The operation is released only after it has finished.
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        operation->Release();
    }
};

TEST_F(PlayerLevels, NamesAndIndicesFindTheirFiles)
{
    // With a name the index is -1; with an empty name the index decides. "game" finds
    // "Scenes/Game.scene", so folder, extension and case do not matter, and gives index 1.
    const struct
    {
        const char* name;
        int index;
        const char* levelPath;
        const char* assetPath;
        int loaded;
    } cases[] = {
        {"game", -1, "level0", "sharedassets1.assets", 1},
        {"Intro", -1, "mainData", "sharedassets0.assets", 0},
        {"", 0, "mainData", "sharedassets0.assets", 0},
        {"", 1, "level0", "sharedassets1.assets", 1},
    };
    for (const auto& c : cases)
    {
        std::string levelPath, assetPath;
        // Neither a level index nor the -1 used for "no index", so a result that was not written
        // shows up.
        int loaded = -2;
        EXPECT_TRUE(GetLevelAndAssetPath(c.name, c.index, &levelPath, &assetPath, &loaded)) << c.name << c.index;
        EXPECT_EQ(c.levelPath, levelPath);
        EXPECT_EQ(c.assetPath, assetPath);
        EXPECT_EQ(c.loaded, loaded);
    }
    // The bonus level has files in the folder but no entry in the build settings, so it does not
    // count.
    EXPECT_EQ(2, PlayerGetLevelCount());
}

TEST_F(PlayerLevels, AnUnknownLevelIsReportedAndNothingLoads)
{
    LogCapture log;
    // Filled beforehand to prove that a failed lookup overwrites all three outputs: "x" and "y"
    // become empty and 5 becomes -1.
    std::string levelPath = "x", assetPath = "y";
    int loaded = 5;
    EXPECT_FALSE(GetLevelAndAssetPath("Bonus", -1, &levelPath, &assetPath, &loaded));
    EXPECT_THAT(log.Messages(),
                ElementsAre("Level 'Bonus' (-1) couldn't be loaded because it has not been added to the build settings.\n"
                            "To add a level to the build settings use the menu File->Build Settings..."));
    EXPECT_EQ("", levelPath);
    EXPECT_EQ("", assetPath);
    EXPECT_EQ(-1, loaded);
}

// A level known by name only, held in memory as an asset bundle holds it: loaded from its own files,
// reported as index -1 under its name.
TEST_F(PlayerLevels, ALateBoundLevelLoadsFromItsBundleFilesUnderItsName)
{
    std::string levelPath, assetPath;
    int loaded = 0;
    LogCapture log;
    EXPECT_FALSE(GetLevelAndAssetPath("Bonus", -1, &levelPath, &assetPath, &loaded)) << "not held yet: an unknown name";
    // Drops the error the failed lookup has just logged, so that the empty log expected at the end
    // speaks for the load alone.
    log.Clear();

    // Declared outside the inner block so that the bytes outlive the file stream and last until
    // after UnloadStream at the end of the test.
    std::vector<uint8_t> image;
    {
        std::ifstream file(DataFolder() + "/BuildPlayer-Bonus", std::ios::binary);
        image.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    ASSERT_FALSE(image.empty());
    uint8_t* blocks[] = {image.data()};
    ASSERT_TRUE(GetPersistentManager().LoadMemoryBlockStream("BuildPlayer-Bonus", blocks, 0, int(image.size())));

    // The same call that failed above now succeeds; the only change in between is the stream held
    // in memory.
    ASSERT_TRUE(GetLevelAndAssetPath("Bonus", -1, &levelPath, &assetPath, &loaded));
    EXPECT_EQ("BuildPlayer-Bonus", levelPath);
    EXPECT_EQ("BuildPlayer-Bonus.sharedAssets", assetPath);
    EXPECT_EQ(-1, loaded);
    ProbeLog().clear();
    LoadLevel("Bonus");

    EXPECT_NE(nullptr, FindGameObject("Bonus Root"));
    EXPECT_EQ(nullptr, FindGameObject(kGameCameraName));
    EXPECT_EQ(-1, PlayerGetLoadedLevel());
    EXPECT_EQ("Bonus", PlayerGetLoadedLevelName());
    EXPECT_TRUE(GetLevelLoading().pendingLevelName.empty());
    EXPECT_THAT(log.Messages(), ::testing::IsEmpty());

    // A level by index afterwards is no longer named.
    LoadLevel("Game");
    EXPECT_EQ(1, PlayerGetLoadedLevel());
    EXPECT_EQ("Game", PlayerGetLoadedLevelName());
    GetPersistentManager().UnloadStream("BuildPlayer-Bonus");
}

// A kept object survives with its hierarchy and components, its marks cleared and still listed; a
// destroyed one is dropped from the list; every component hears which level was loaded.
TEST_F(PlayerLevels, ALevelChangeKeepsTheObjectsMarkedNotToBeDestroyed)
{
    Quarn::GameObject& kept = NewGameObject("Kept");
    Quarn::GameObject& keptChild = NewGameObject("Kept Child", &kept.GetComponentTransform());
    AddComponentOfClass<ProbeComponentBase>(keptChild, ClassID_Animation);
    Quarn::GameObject& gone = NewGameObject("Gone");
    // Marked twice on purpose, around the other object: the list gets kept, gone, kept. The child
    // is never marked itself and must survive through its parent.
    DontDestroyOnLoad(kept);
    DontDestroyOnLoad(gone);
    DontDestroyOnLoad(kept);
    DestroyObjectHighLevel(&gone, false);
    // Proves the first scene's camera exists before the load, so that its absence afterwards means
    // something.
    ASSERT_NE(nullptr, FindGameObject(kGameCameraName));
    ProbeLog().clear();

    LoadLevel("Game");

    EXPECT_EQ(nullptr, FindGameObject(kGameCameraName));
    EXPECT_NE(nullptr, FindGameObject("Game Root"));
    // Compares addresses, so an equal copy made during the load would not pass.
    ASSERT_EQ(&kept, FindGameObject("Kept"));
    ASSERT_EQ(&keptChild, FindGameObject("Kept Child"));
    EXPECT_EQ(&kept.GetComponentTransform(), keptChild.GetComponentTransform().GetParent());
    EXPECT_EQ(0, kept.GetHideFlags() & Object::kDontSave);
    EXPECT_EQ(0, keptChild.GetHideFlags() & Object::kDontSave);
    const dynamic_array<int>& list = GetLevelLoading().dontDestroyOnLoad;
    // Of the three entries the destroyed object's is gone, while the duplicate stays: 3 - 1 = 2,
    // both for the kept object.
    EXPECT_EQ(2, int(std::count(list.begin(), list.end(), kept.GetInstanceID())));
    EXPECT_EQ(2u, list.size());

    EXPECT_EQ(1, PlayerGetLoadedLevel());
    EXPECT_EQ("Game", PlayerGetLoadedLevelName());
    const std::vector<ProbeEvent> messages = ProbeEvents("message:OnLevelWasLoaded");
    // One message, because a single probe component exists. It sits on the kept child, made before
    // the load, and receives the new level's index, 1.
    ASSERT_EQ(1u, messages.size());
    EXPECT_EQ(1, messages[0].value);
}
} // namespace
