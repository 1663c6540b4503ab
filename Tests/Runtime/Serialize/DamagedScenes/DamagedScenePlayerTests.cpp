// Damaged scenes as a shipped game meets them: the first level of a data folder the builder writes
// ("mainData"), its bytes damaged in the test, loaded by the player on its loading thread, played
// for frames and unloaded by a level change that loads it again. Each damage is refused or repaired
// with its error, and the rest of the scene loads, plays and unloads. The program runs under
// ASan+UBSan.

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "Classes/Native/InternalCallRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PreloadManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/UI/UIModule.h"
#include "Tests/Scripts/QuarnEngine/TestScripts.h"
#include "Tests/Scripts/QuarnEngine/TestScriptsAssembly.h"
#include "Tests/Support/SceneBuilder.h"
#include "Tests/Support/ScriptSceneFixture.h"
#include "Tests/Support/SerializedFileImage.h"

namespace
{
// Offsets inside stored objects.
enum : size_t
{
    kTransformFirstChildPathID = 56, // after the game object, rotation, position, scale and child count
    kCanvasRenderMode = 12,         // after the behaviour's game object and enabled flag
};
// A file index and a path id no entry of the file stands for.
const int32_t kNoSuchFile = 1000;
const int32_t kNoSuchPathID = 9999;
const int32_t kNoSuchClassID = 100000;

struct SceneDamage
{
    const char* name;
    std::function<void(SerializedFileImage&)> damage;
    // Every message a load of the damaged level logs, in order.
    std::vector<std::string> errors;
};

void PrintTo(const SceneDamage& damage, std::ostream* out)
{
    *out << damage.name;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(file);
}

const char* const kSceneNames[] = {"Root", "Mesh", "Leaf", "Canvas", "Panel", "Item", "Item2"};
// The player's start in a folder without the built-in resources.
const char* const kStartMessages[] = {
    "The resource Internal-ErrorShader.shader could not be loaded from the resource file!",
    "The resource Sprites-Default.mat could not be loaded from the resource file!",
    "The resource Arial.ttf could not be loaded from the resource file!",
};

class DamagedPlayerScene : public ScriptSceneFixture, public ::testing::WithParamInterface<SceneDamage>
{
protected:
    void SetUp() override
    {
        RegisterUIInternalCalls();
        RegisterPlayerInternalCalls();
        AddModuleClassRegistration(&RegisterUIClasses);
        QuarnEngineTests::FrameTimes().clear();
        ScriptSceneFixture::SetUp();
    }

    //   Root (AudioSource, FrameClock)
    //     Mesh (MeshFilter, MeshRenderer)
    //       Leaf (ProbeA)
    //   Canvas (rect, Canvas)
    //     Panel (rect, ProbeB)
    //       Item (rect, CanvasRenderer)
    //       Item2 (rect)
    std::vector<SceneObject> SceneObjects() const override
    {
        auto rect = [](std::vector<int> components) {
            return [components](Quarn::GameObject& gameObject) {
                AddComponent(gameObject, ClassID_RectTransform, nullptr);
                for (int classID : components)
                    AddComponentOfClass(gameObject, classID);
            };
        };
        return {
            {"Root", "", true, {"FrameClock"}, {ClassID_AudioSource}},
            {"Mesh", "Root", true, {}, {ClassID_MeshFilter, ClassID_MeshRenderer}},
            {"Leaf", "Mesh", true, {"ProbeA"}},
            {"Canvas", "", true, {}, {}, rect({ClassID_Canvas})},
            {"Panel", "Canvas", true, {"ProbeB"}, {}, rect({})},
            {"Item", "Panel", true, {}, {}, rect({ClassID_CanvasRenderer})},
            {"Item2", "Panel", true, {}, {}, rect({})},
        };
    }

    // The valid folder first; then its first level, damaged.
    bool WriteFolder() override
    {
        if (!ScriptSceneFixture::WriteFolder())
            return false;
        SerializedFileImage image(ReadFile(DataFolder() + "/mainData"));
        GetParam().damage(image);
        return !HasFailure() && WriteFile(DataFolder() + "/mainData", image.Bytes());
    }

    // A script's single load of the first level, waited for.
    void LoadFirstLevel()
    {
        PreloadLevelOperation* operation =
            PreloadLevelOperation::LoadLevel("mainData", "sharedassets0.assets", 0, PreloadLevelOperation::kLoadLevel, true);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        operation->Release();
    }

    void ExpectTheSceneLoaded()
    {
        for (const char* name : kSceneNames)
            EXPECT_NE(nullptr, FindGameObject(name)) << name;
    }
};

TEST_P(DamagedPlayerScene, LoadsPlaysAndUnloads)
{
    RunFrames(3);
    std::vector<std::string> started = {MissingBuiltinResourcesMessage()};
    started.insert(started.end(), std::begin(kStartMessages), std::end(kStartMessages));
    started.insert(started.end(), GetParam().errors.begin(), GetParam().errors.end());
    EXPECT_EQ(started, LogMessages());
    ExpectTheSceneLoaded();
    EXPECT_EQ(3u, QuarnEngineTests::FrameTimes().size()) << "the root's script plays";

    m_Log.Clear();
    LoadFirstLevel();
    RunFrames(2);
    EXPECT_EQ(GetParam().errors, LogMessages()) << "loaded again after the scene was unloaded";
    ExpectTheSceneLoaded();
    EXPECT_EQ(5u, QuarnEngineTests::FrameTimes().size());
}

// The stored objects of the scene, by game object name and component entry.
int32_t GameObjectOf(const SerializedFileImage& image, const char* name)
{
    const int32_t pathID = image.GameObjectNamed(name);
    EXPECT_NE(0, pathID) << name;
    return pathID;
}

int32_t ComponentOf(const SerializedFileImage& image, const char* gameObject, int entry)
{
    return image.ComponentOf(GameObjectOf(image, gameObject), entry);
}

const SceneDamage kDamages[] = {
    {"undamaged", [](SerializedFileImage&) {}, {}},
    // Unloading the canvas left the panel's rect transform behind, naming the canvas's freed one.
    {"a game object's entry for a rect transform in the middle of a hierarchy names no file",
     [](SerializedFileImage& i) { i.Patch(GameObjectOf(i, "Panel"), SerializedFileImage::ComponentEntry(0) + SerializedFileImage::kEntryFileIndex, 0, kNoSuchFile); },
     {"The file 'mainData' is corrupted: a reference to path id 32 names external file 1000, but the file lists 0. The reference reads as null.",
      "The game object 'Panel' (file 'mainData', path id 31) lists a RectTransform that cannot be loaded; the entry is removed.",
      "Transform component could not be found on game object. Adding one!",
      "RectTransform (file 'mainData', path id 32) names a game object that does not list it (file 'mainData', path id 31); its game object link is removed.",
      "Transform (file 'mainData', path id 32) belongs to no game object; it leaves the hierarchy."}},
    // The audio source read its world position through a transform that was not there.
    {"the root's transform names a game object the file does not have",
     [](SerializedFileImage& i) {
         i.Patch(ComponentOf(i, "Root", 0), SerializedFileImage::kComponentGameObjectPathID, GameObjectOf(i, "Root"), kNoSuchPathID);
     },
     {"The file 'mainData' is corrupted: a reference to path id 9999 of 'mainData' cannot stand for an object. The reference reads as null.",
      "The game object 'Root' (file 'mainData', path id 15) lists a Transform that belongs to another game object (file 'mainData', path id 16); the entry is removed.",
      "Transform component could not be found on game object. Adding one!",
      "Transform (file 'mainData', path id 16) belongs to no game object; it leaves the hierarchy."}},
    // The canvas's rect walked the panel's children before the panel checked them.
    {"a rect transform listed as a child is of no class",
     [](SerializedFileImage& i) {
         i.PatchTable(ComponentOf(i, "Item2", 0), SerializedFileImage::kTableClassID, ClassID_RectTransform, kNoSuchClassID);
     },
     {"Transform (file 'mainData', path id 32) lists a child that cannot be loaded; the entry is removed.",
      "The game object 'Item2' (file 'mainData', path id 37) lists a RectTransform that cannot be loaded; the entry is removed.",
      "Transform component could not be found on game object. Adding one!"}},
    // The panel's rect change reached its script entry before the panel checked it.
    {"a game object's script entry names no file",
     [](SerializedFileImage& i) { i.Patch(GameObjectOf(i, "Panel"), SerializedFileImage::ComponentEntry(1) + SerializedFileImage::kEntryFileIndex, 0, kNoSuchFile); },
     {"The file 'mainData' is corrupted: a reference to path id 33 names external file 1000, but the file lists 0. The reference reads as null.",
      "The game object 'Panel' (file 'mainData', path id 31) lists a MonoBehaviour that cannot be loaded; the entry is removed.",
      "MonoBehaviour (file 'mainData', path id 33) names a game object that does not list it (file 'mainData', path id 31); its game object link is removed."}},
    {"a game object's script entry names a rect transform",
     [](SerializedFileImage& i) {
         i.Patch(GameObjectOf(i, "Panel"), SerializedFileImage::ComponentEntry(1) + SerializedFileImage::kEntryPathID, ComponentOf(i, "Panel", 1),
                 ComponentOf(i, "Canvas", 0));
     },
     {"The game object 'Panel' (file 'mainData', path id 31) lists a RectTransform that belongs to another game object (file 'mainData', path id 28); the entry is removed.",
      "MonoBehaviour (file 'mainData', path id 33) names a game object that does not list it (file 'mainData', path id 31); its game object link is removed."}},
    // The canvas broadcast down its hierarchy before the rect transforms checked their children.
    {"a rect transform lists its parent among its children",
     [](SerializedFileImage& i) {
         i.Patch(ComponentOf(i, "Panel", 0), kTransformFirstChildPathID + 8, ComponentOf(i, "Item2", 0), ComponentOf(i, "Canvas", 0));
     },
     {"Transform (file 'mainData', path id 32) lists a child whose parent is another transform (file 'mainData', path id 28); the entry is removed.",
      "Transform (file 'mainData', path id 38) is not listed by its parent; its parent link is removed."}},
    // Taken for a canvas with a camera, which it does not have.
    {"a canvas's render mode is none of the three",
     [](SerializedFileImage& i) { i.Patch(ComponentOf(i, "Canvas", 1), kCanvasRenderMode, 2, 14); },
     {"Canvas (file 'mainData', path id 29) has render mode 14, which is none of screen space overlay (0), screen space camera (1) and world space (2); world space is used."}},
};

INSTANTIATE_TEST_SUITE_P(Damages, DamagedPlayerScene, ::testing::ValuesIn(kDamages));
} // namespace
