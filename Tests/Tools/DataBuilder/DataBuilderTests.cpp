// The data folder the builder writes loads through the persistent manager like a shipped one.

#include <algorithm>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Filters/Mesh/LodMesh.h"
#include "Runtime/Filters/Misc/Font.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Graphics/Transform.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyNames.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/NavMesh/NavMeshLayers.h"
#include "Runtime/NavMesh/NavMeshModule.h"
#include "Runtime/NavMesh/NavMeshSettings.h"
#include "Runtime/Shaders/Material.h"
#include "External/lumaform/Library/IntShader.h"
#include "External/lumaform/Library/SubShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Utilities/QuarnVersion.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/Utilities/File.h"
#include "Tests/Runtime/File/TempFolder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryPreferences.h"
#include "Tests/Support/TestScripting.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/SerializedFileScenarios.h"
#include "Tools/DataBuilder/BuiltinShaders.h"
#include "Tools/DataBuilder/DataBuilder.h"
#include "Tools/DataBuilder/GameAssets.h"
#include "Tools/DataBuilder/GameScene.h"

namespace
{
// The navigation module's classes, as its entry leaves them in the player and the builder
// programs; before the builder's engine registers the modules' classes.
struct NavigationModuleClasses
{
    // Base classes are constructed before members, so by inheriting this struct DataBuilderTest
    // has the registration done before its m_Engine member is constructed. As a member it would
    // have to be declared ahead of m_Engine.
    NavigationModuleClasses() { AddModuleClassRegistration(&RegisterNavMeshClasses); }
};

// The builder's engine, a data folder written by it and made the current directory.
class DataBuilderTest : public ::testing::Test, private NavigationModuleClasses
{
protected:
    // Runs after all the members are constructed. When the build fails, the assertion ends the
    // set-up and GoogleTest skips the test's body, so no test reads a half-written folder.
    void SetUp() override
    {
        // The builder writes script components through the running run time.
        StartTestScripting();
        ASSERT_TRUE(BuildDataFolder(m_Folder / "Data"));
        // The tests name files by bare names such as "mainData", which are looked up from the
        // current directory; without this step they would not reach the temporary folder.
        File::SetCurrentDirectory(m_Folder / "Data");
    }
    // Runs before the members are destroyed, so the current directory is changed while m_Folder
    // still exists.
    void TearDown() override { File::SetCurrentDirectory(std::string()); }

    // Declared first and therefore destroyed last: the engine that reads files in this folder is
    // gone before the folder is.
    TempFolder m_Folder;
    // The quality settings read their preference when they load.
    TemporaryPreferences m_Preferences;
    // Members are constructed in the order they are declared, so the engine comes up after the
    // temporary preferences and goes before them. Keep this order.
    DataBuilderEngine m_Engine;
    // Already in place when SetUp builds the folder, so a count of zero entries at the end of a
    // test covers the writing as well as the loading.
    LogCapture m_Log;
};

// Every object of the file, by path id, with its class.
std::vector<std::pair<int, int> > ObjectsOf(const char* path)
{
    PersistentManager& manager = GetPersistentManager();
    // The lock is held while the file's pointer is in use and is released once the list has been
    // copied out. There is one way out of the function, so a missing file unlocks as well.
    manager.Lock();
    SerializedFile* file = manager.GetSerializedFileInternal(path);
    std::vector<std::pair<int, int> > objects;
    // A file that cannot be found gives an empty list, for which FileIDOfClass in turn answers 0.
    if (file != nullptr)
    {
        std::vector<int> fileIDs;
        file->GetAllFileIDs(&fileIDs);
        for (int fileID : fileIDs)
            objects.push_back(std::make_pair(fileID, file->GetClassID(fileID)));
    }
    manager.Unlock();
    return objects;
}

// The file id of the first object of the class in the file (0 when there is none): the managers'
// ids shift whenever a slot gains a manager.
int FileIDOfClass(const char* path, int classID)
{
    // Each call lists the whole file again and takes the first match in stored order, so it suits
    // classes that have one object in the file.
    for (const std::pair<int, int>& object : ObjectsOf(path))
        if (object.second == classID)
            return object.first;
    return 0;
}

// The first scene lives in "mainData" after the managers (level 0's data file); there is no
// "level0" while the build has one scene.
TEST_F(DataBuilderTest, WritesADataFolderThatLoads)
{
    PersistentManager& manager = GetPersistentManager();
    manager.Lock();
    // After the unlock below the pointer is only compared with null and never followed, so it
    // needs no longer lock.
    SerializedFile* shared = manager.GetSerializedFileInternal("sharedassets0.assets");
    manager.Unlock();
    ASSERT_NE(nullptr, shared);
    EXPECT_FALSE(IsFileCreated("level0"));

    const std::vector<std::pair<int, int> > objects = ObjectsOf("mainData");
    int rootPathID = 0;
    // One pass settles the order. In the sequence manager, manager, game object, manager, the last
    // entry finds sawGameObject already set and clears managersFirst; managers ahead of the game
    // object leave it true.
    bool managersFirst = true, sawGameObject = false;
    for (const std::pair<int, int>& object : objects)
    {
        // Each manager has a class id of its own, so the test is for descent from the common base
        // and not for one id.
        const bool isManager = Object::IsDerivedFromClassID(object.second, ClassID_GlobalGameManager);
        if (object.second == ClassID_GameObject && !sawGameObject)
        {
            rootPathID = object.first;
            sawGameObject = true;
        }
        if (isManager && sawGameObject)
            managersFirst = false;
    }
    EXPECT_TRUE(managersFirst) << "the managers precede the scene";
    ASSERT_NE(0, rootPathID);

    // A path id is only valid within its file. The manager turns it into an instance id, and
    // following the PPtr made from that yields the loaded object.
    Object* loaded = PPtr<Object>(manager.GetInstanceIDFromPathAndFileID("mainData", rootPathID));
    ASSERT_NE(nullptr, loaded);
    // This assertion guards the static_cast to GameObject below, which checks nothing by itself.
    ASSERT_EQ(int(ClassID_GameObject), loaded->GetClassID());
    // The game's camera: tagged as the main one, orthographic over the play zone, clearing white.
    Quarn::GameObject& root = *static_cast<Quarn::GameObject*>(loaded);
    EXPECT_STREQ(kGameCameraName, root.GetName());
    EXPECT_TRUE(root.IsSelfActive());
    EXPECT_EQ(int(kMainCameraTag), int(root.GetTag()));
    EXPECT_EQ(Vector3f(0.0f, 0.0f, -10.0f), root.GetComponentTransform().GetLocalPosition());
    Camera* camera = root.QueryComponent<Camera>();
    ASSERT_NE(nullptr, camera);
    EXPECT_TRUE(camera->GetOrthographic());
    // Half the view's height, so the camera sees 10 units from bottom to top.
    EXPECT_EQ(5.0f, camera->GetOrthographicSize());
    EXPECT_EQ(int(kCameraClearSolidColor), camera->GetClearFlags());
    EXPECT_EQ(ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f), camera->GetBackgroundColor());
    EXPECT_EQ(0u, m_Log.EntryCount()) << (m_Log.EntryCount() != 0 ? m_Log.Messages()[0] : "");
}

// The scene's script components in the order they are written, which is the order they awake:
// the ad calls' owner, which the advertising policy needs as it wakes, the event system with its touch
// module (updated before RestartOnGameOver), then the lookup object; the bar controller before the ball
// and the tutorial, RestartOnGameOver before every other component that listens to the game over.
TEST_F(DataBuilderTest, TheScenesScriptComponentsAreWrittenInAwakeOrder)
{
    PersistentManager& manager = GetPersistentManager();
    std::vector<std::string> classes;
    // The list keeps the order of the file, so the class names gathered here are in written order,
    // which is what the test compares.
    for (const std::pair<int, int>& object : ObjectsOf("mainData"))
    {
        if (object.second != ClassID_MonoBehaviour)
            continue;
        MonoBehaviour* behaviour = dynamic_pptr_cast<MonoBehaviour>(PPtr<Object>(manager.GetInstanceIDFromPathAndFileID("mainData", object.first)));
        ASSERT_NE(nullptr, behaviour);
        classes.push_back(behaviour->GetScriptClassName());
    }
    // The range of the first four names below would run past the end of a shorter list.
    ASSERT_GE(classes.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(classes.begin(), classes.begin() + 4),
              (std::vector<std::string>{"AdsCallManager", "EventSystem", "TouchInputModule", "SceneManagers"}));
    // Gives the position of the first component with that name. A name that is not there gives
    // classes.size(), which is larger than any real position.
    const auto at = [&classes](const char* name) { return std::find(classes.begin(), classes.end(), name) - classes.begin(); };
    for (const char* later : {"Ball", "Tutorial"})
        EXPECT_LT(at("BounceZoneBarController"), at(later)) << later;
    for (const char* listener : {"ScoreManager", "GameOverScreenController", "BounceZoneBarController", "BackgroundColorController",
                                 "MusicController", "SoundOnGameOver", "OnPlayerDeath_InterstitialOpportunity"})
    {
        // An absent listener would get position classes.size() and pass the order check below, so
        // its presence is checked on its own.
        EXPECT_LT(at(listener), long(classes.size())) << listener << " is in the scene";
        EXPECT_LT(at("RestartOnGameOver"), at(listener)) << listener;
    }
}

// The whole of "mainData" loaded the way a scene load reads it: a script component's transfer loads
// its script asset through its reference, and the load answers that object, not a second copy (under
// ASan a copy would be reported as a leak).
TEST_F(DataBuilderTest, LoadingMainDataWholeReadsEachObjectOnce)
{
    // The render settings set the device's state as they awake.
    RecordingGfxDevice device;
    // The engine now holds a pointer to a local object. It is reset to null at the end of the
    // test, before the device goes out of scope.
    SetGfxDevice(&device);
    PersistentManager& manager = GetPersistentManager();
    // The stored list serves as the yardstick: the whole load has to return as many objects, in
    // the same order.
    const std::vector<std::pair<int, int> > stored = ObjectsOf("mainData");
    const std::vector<Object*> loaded = LoadWholeSerializedFile("mainData", true);
    // The loop below reads both lists with one index, so unequal lengths have to stop the test
    // here.
    ASSERT_EQ(loaded.size(), stored.size());
    size_t scripts = 0;
    for (size_t i = 0; i < stored.size(); ++i)
    {
        const int instanceID = manager.GetInstanceIDFromPathAndFileID("mainData", stored[i].first);
        EXPECT_NE(loaded[i], nullptr) << "path id " << stored[i].first;
        // The object registered under the instance id has to be the very one the load returned. A
        // second copy made along the way would have another address and fail this comparison.
        EXPECT_EQ(loaded[i], Object::IDToPointerNoThreadCheck(instanceID)) << "path id " << stored[i].first;
        // The comparison counts as 0 or 1, so this adds up the script assets in the file.
        scripts += stored[i].second == ClassID_MonoScript;
    }
    // Without a script asset in the file, the loop above would never have met the case this test
    // is about.
    EXPECT_GT(scripts, 0u);
    SetGfxDevice(nullptr);
}

// A scene with a switch meant for tests set is not written.
TEST_F(DataBuilderTest, ASceneWithATestSwitchSetIsRefused)
{
    // Each row gives the component's class, the field to turn on, and the name the log has to
    // report, made of game object, class and field.
    const struct
    {
        const char* className;
        const char* field;
        const char* named;
    } cases[] = {{"ScoreManager", "incrementScoreFasterForTest", "SceneManagers.ScoreManager.incrementScoreFasterForTest"},
                 {"BounceZoneBarController", "infiniteActivationForTestPurpose", "Bar.BounceZoneBarController.infiniteActivationForTestPurpose"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.className);
        // Each case builds a whole scene with a writer of its own, so the switch set in one case
        // does not carry over to the next.
        SerializedFileWriter writer;
        DataFolderFiles files;
        files.mainData = writer.AddFile("mainData");
        files.sharedAssets = writer.AddFile("sharedassets0.assets");
        AddGlobalManagers(writer, files);
        AddScriptManager(writer, files).AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        // The returned assets are handed to AddGameObjects, so they have to be added before the
        // objects that use them.
        const GameAssets assets = AddGameAssets(writer, files);
        AddGameScene(writer, files);
        AddGameObjects(writer, files, assets);
        // Asked before a field is changed, so that the refusal further down can be put down to the
        // one switch set here.
        EXPECT_EQ(TestSwitchesSet(), "");
        std::vector<Object*> behaviours;
        // The search goes over objects in memory and not over one writer's files, so the class
        // name has to be compared in the loop.
        Object::FindObjectsOfType(ClassID_MonoBehaviour, &behaviours, true);
        for (Object* object : behaviours)
        {
            MonoBehaviour& behaviour = *static_cast<MonoBehaviour*>(object);
            if (behaviour.GetScriptClassName() != c.className)
                continue;
            // The managed object behind the component holds the field. The switch is set there,
            // after the scene is assembled and before it is written.
            OxbindObject* instance = reinterpret_cast<OxbindObject*>(behaviour.GetInstance());
            const bool on = true;
            // The setter takes the address of the value, so the variable's type has to agree with
            // the field's, here a bool.
            oxbind_field_set_value(instance, oxbind_class_get_field_from_name(oxbind_object_get_class(instance), c.field), &on);
        }
        // Drops what building the scene may have logged, so the entry looked for below comes from
        // the write.
        m_Log.Clear();
        // The folder is named after the case, for example "RefusedScoreManager", so a file left by
        // another case cannot answer the existence check below.
        const std::string folder = m_Folder / (std::string("Refused") + c.className);
        EXPECT_FALSE(WriteCheckedDataFolder(writer, folder));
        EXPECT_TRUE(m_Log.HasEntry(std::string("The data builder refuses a scene with a test switch set: ") + c.named, kError))
            << (m_Log.EntryCount() != 0 ? m_Log.Messages()[0] : "");
        // A refusal has to leave no main data behind; returning false after writing the file would
        // not do.
        EXPECT_FALSE(IsFileCreated(folder + "/mainData"));
        // Removes this case's objects. Otherwise the next round's search would also find the
        // components of this one.
        DeleteAllBuilderObjects();
    }
}

// The main data holds every registered global manager in slot order (the script manager after
// them) with their defaults, the one level and the release of this engine; reading them back logs
// nothing (the authorisation token among them).
TEST_F(DataBuilderTest, MainDataHoldsTheSettingsManagers)
{
    PersistentManager& manager = GetPersistentManager();
    // Filtering keeps the stored order, so one comparison checks which managers there are, how
    // many, and their sequence.
    std::vector<int> classIDs;
    for (const std::pair<int, int>& object : ObjectsOf("mainData"))
        if (Object::IsDerivedFromClassID(object.second, ClassID_GlobalGameManager))
            classIDs.push_back(object.second);
    EXPECT_EQ(classIDs, (std::vector<int>{ClassID_PlayerSettings, ClassID_InputManager, ClassID_TagManager, ClassID_AudioManager,
                                          ClassID_ScriptMapper, ClassID_GraphicsSettings, ClassID_TimeManager, ClassID_DelayedCallManager,
                                          ClassID_BuildSettings, ClassID_QualitySettings, ClassID_ResourceManager,
                                          ClassID_NavMeshLayers, ClassID_MonoManager}));

    // The player settings stand first in the list above, which makes path id 1 steady for them.
    // The other managers are looked up by class, since their ids move when one is added before
    // them.
    PlayerSettings& player = *dynamic_pptr_cast<PlayerSettings>(PPtr<Object>(manager.GetInstanceIDFromPathAndFileID("mainData", 1)));
    EXPECT_EQ(player.iPhoneBundleIdentifier, "com.Company.ProductName");
    EXPECT_EQ(player.defaultScreenOrientation, 4);

    BuildSettings& build = *dynamic_pptr_cast<BuildSettings>(PPtr<Object>(manager.GetInstanceIDFromPathAndFileID("mainData", FileIDOfClass("mainData", ClassID_BuildSettings))));
    build.AwakeFromLoad(kDidLoadFromDisk);
    // The level entries are indexed next, so their number is asserted and not merely expected.
    ASSERT_EQ(build.GetLevelCount(), 1);
    EXPECT_EQ(build.levels[0], kFirstSceneName);
    EXPECT_EQ(build.GetLevelName(0), "Game");
    // With a single scene, level 0 resolves to the main data and not to a level file of its own.
    EXPECT_EQ(build.GetLevelPathName(0), "mainData");
    EXPECT_EQ(build.m_Version, kQuarnVersion);
    EXPECT_TRUE(build.m_AuthToken.empty());

    // The game's one button on the first finger.
    InputManager& input = *dynamic_pptr_cast<InputManager>(PPtr<Object>(manager.GetInstanceIDFromPathAndFileID("mainData", FileIDOfClass("mainData", ClassID_InputManager))));
    const auto action = std::find_if(input.GetAxes().begin(), input.GetAxes().end(), [](const InputAxis& axis) { return axis.GetName() == "Action"; });
    // The iterator is dereferenced on the next line, so a missing axis has to end the test here.
    ASSERT_NE(action, input.GetAxes().end());
    // The key's code is obtained from its name, so the test does not depend on the number behind
    // "mouse 0".
    EXPECT_EQ(action->m_PositiveButton, StringToKey("mouse 0"));

    QualitySettings& quality = *dynamic_pptr_cast<QualitySettings>(PPtr<Object>(manager.GetInstanceIDFromPathAndFileID("mainData", FileIDOfClass("mainData", ClassID_QualitySettings))));
    // Guards the access to index 5, the last of the six levels.
    ASSERT_EQ(quality.m_QualitySettings.size(), 6u);
    EXPECT_EQ(quality.m_QualitySettings[5].name, "Fantastic");
    // Levels count from 0, so 3 selects the fourth of the six.
    EXPECT_EQ(quality.m_CurrentQuality, 3);
    EXPECT_EQ(0u, m_Log.EntryCount()) << (m_Log.EntryCount() != 0 ? m_Log.Messages()[0] : "");
}

// The built-in resources file the player remaps holds the internal shaders where the built-in list
// looks for them; the error shader loads as the default shader.
TEST_F(DataBuilderTest, TheBuiltinResourcesHoldTheInternalShaders)
{
    // The device has to be set before shaders are loaded and has to stay alive until
    // CleanupShaders has run at the end of the test.
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    // The remap is keyed in lower case while the query below spells "Library" with a capital, so
    // the expected list is found only if the lookup disregards case.
    GetPersistentManager().SetPathRemap("library/quarn default resources",
                                        std::string(m_Folder / "Data") + "/" + kBuiltinResourcesFileName);
    // The complete list is compared, ids and classes together. Adding, removing or renumbering a
    // built-in resource therefore needs a matching change here, in ascending order of id.
    EXPECT_EQ(ObjectsOf("Library/quarn default resources"),
              (std::vector<std::pair<int, int> >{{17, ClassID_Shader},
                                                  {68, ClassID_Shader},
                                                  {9000, ClassID_Shader},
                                                  {9001, ClassID_Shader},
                                                  {9002, ClassID_Shader},
                                                  {10001, ClassID_Texture2D},
                                                  {10100, ClassID_Material},
                                                  {10101, ClassID_Shader},
                                                  {10102, ClassID_Font},
                                                  {10103, ClassID_Texture2D},
                                                  {10211, ClassID_Mesh},
                                                  {10212, ClassID_Mesh},
                                                  {10213, ClassID_Mesh},
                                                  {10753, ClassID_Shader},
                                                  {10754, ClassID_Material},
                                                  {11000, ClassID_MonoBehaviour},
                                                  {11001, ClassID_Texture2D},
                                                  {11002, ClassID_Texture2D},
                                                  {11003, ClassID_Texture2D},
                                                  {11004, ClassID_Texture2D},
                                                  {11005, ClassID_Texture2D},
                                                  {11006, ClassID_Texture2D},
                                                  {11007, ClassID_Texture2D},
                                                  {11008, ClassID_Texture2D},
                                                  {11009, ClassID_Texture2D},
                                                  {11010, ClassID_Texture2D},
                                                  {11011, ClassID_Texture2D},
                                                  {11012, ClassID_Texture2D},
                                                  {11013, ClassID_Texture2D},
                                                  {11014, ClassID_Texture2D},
                                                  {11015, ClassID_Texture2D},
                                                  {11016, ClassID_Texture2D},
                                                  {11017, ClassID_Texture2D},
                                                  {11018, ClassID_Texture2D},
                                                  {11019, ClassID_Texture2D},
                                                  {11020, ClassID_Texture2D},
                                                  {11021, ClassID_Texture2D},
                                                  {11022, ClassID_Texture2D},
                                                  {11023, ClassID_Texture2D},
                                                  {11024, ClassID_Texture2D},
                                                  {11025, ClassID_Texture2D},
                                                  {11026, ClassID_Texture2D},
                                                  {12001, ClassID_MonoScript}}));
    // Comes after the remap, so that the built-in names resolve to the file this test has just
    // built.
    BuiltinResourceManager::InitializeAllResources();
    Shader* error = Shader::GetDefault();
    ASSERT_NE(error, nullptr);
    // The loaded shader has to carry the same source text the builder started from, which shows
    // that the text came through writing and reading unchanged.
    EXPECT_EQ(error->GetScript(), GetBuiltinShaderText("Internal-ErrorShader.shader"));
    EXPECT_STREQ(error->GetName(), "Hidden/Internal-ErrorShader");
    ASSERT_NE(error->GetLumaformShader(), nullptr);
    Shader* clear = Shader::GetScreenClearShader();
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->GetScript(), GetBuiltinShaderText("Internal-Clear.shader"));
    ASSERT_TRUE(clear->IsSupported());
    ASSERT_EQ(clear->GetLumaformShader()->GetSubShaders().size(), 1u);
    // Eight passes, one for each combination of colour, depth and stencil: 2 times 2 times 2. The
    // single sub shader asserted above makes index 0 valid.
    EXPECT_EQ(clear->GetLumaformShader()->GetSubShaders()[0]->m_Passes.size(), 8u);
    // The sprites' default material names the sprite shader of the same file.
    Quarn::Material* sprites = static_cast<Quarn::Material*>(
        GetBuiltinResourceManager().GetResource(ClassID_Material, "Sprites-Default.mat"));
    ASSERT_NE(sprites, nullptr);
    Shader* spriteShader = sprites->GetShader();
    ASSERT_NE(spriteShader, nullptr);
    EXPECT_STREQ(spriteShader->GetName(), "Sprites/Default");
    EXPECT_TRUE(spriteShader->IsSupported());
    EXPECT_EQ(0u, m_Log.EntryCount()) << (m_Log.EntryCount() != 0 ? m_Log.Messages()[0] : "");
    // Shaders are released while the recording device is still set; the next line takes it away.
    CleanupShaders();
    SetGfxDevice(nullptr);
}
// The built-in font: DejaVu Sans, dynamic, on its own glyph texture; a font that names the family
// but carries no file finds its glyphs there.
TEST_F(DataBuilderTest, TheBuiltinFontCarriesDejaVuSans)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    GetPersistentManager().SetPathRemap("library/quarn default resources",
                                        std::string(m_Folder / "Data") + "/" + kBuiltinResourcesFileName);
    BuiltinResourceManager::InitializeAllResources();
    // The font, its texture and its material all go by the name "Arial.ttf", so the class id given
    // with the name decides which one is returned.
    Font* builtin = dynamic_cast<Font*>(GetBuiltinResourceManager().GetResource(ClassID_Font, "Arial.ttf"));
    ASSERT_NE(builtin, nullptr);
    EXPECT_TRUE(builtin->IsDynamic());
    EXPECT_EQ(builtin->GetFontSize(), 16);
    EXPECT_GT(builtin->GetAscent(), 10.0F);
    // The distance between lines has to leave room for more than the part of a glyph above the
    // baseline.
    EXPECT_GT(builtin->GetLineSpacing(0), builtin->GetAscent());
    // Guards the access to the first name on the next line.
    ASSERT_FALSE(builtin->GetFontNames().empty());
    EXPECT_STREQ(builtin->GetFontNames()[0].c_str(), "DejaVu Sans");
    // The inner cast gets a Texture pointer out of the font's reference, and the outer one gives
    // null if that texture is not two-dimensional.
    Texture2D* texture = dynamic_cast<Texture2D*>(static_cast<Texture*>(builtin->GetTexture()));
    ASSERT_NE(texture, nullptr);
    // Pointers are compared, so a texture with equal contents but stored as another object would
    // fail. The material and its shader are checked in the same way below.
    EXPECT_EQ(texture, GetBuiltinResourceManager().GetResource(ClassID_Texture2D, "Arial.ttf"));
    EXPECT_EQ(texture->GetDataWidth(), 256) << "sized by the font when it loaded";
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
    // Its material draws the glyph texture with the built-in font shader.
    Quarn::Material* material = builtin->GetMaterial();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material, GetBuiltinResourceManager().GetResource(ClassID_Material, "Arial.ttf"));
    ASSERT_NE(material->GetShader(), nullptr);
    EXPECT_EQ(material->GetShader(), GetBuiltinResourceManager().GetResource(ClassID_Shader, "Font.shader"));
    EXPECT_TRUE(material->GetShader()->IsSupported());
    Lumaform::FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    EXPECT_EQ(material->GetTexture(mainTex), texture);

    // This font is made in code and given only a size, a case mode and a family name. It has no
    // font data of its own, so a glyph can come only through the name.
    Font* named = static_cast<Font*>(Object::Produce(ClassID_Font, 0, kMemBaseObject, kObjectCreateLocked));
    named->Reset();
    named->SetConvertCase(Font::kDynamicConvertCase);
    named->SetFontSize(16);
    named->GetFontNames().push_back(QuarnStr("DejaVu Sans"));
    // These are filled in by GetCharacterBitmap. The advance starts at 0, so a value above 0
    // afterwards shows that the call set it.
    unsigned w = 0, h = 0, pitch = 0;
    Rectf rect;
    float advance = 0.0F;
    EXPECT_NE(named->GetCharacterBitmap(w, h, pitch, rect, advance, 'A', 0, 0), nullptr);
    EXPECT_GT(advance, 0.0F);
    EXPECT_EQ(0u, m_Log.EntryCount()) << (m_Log.EntryCount() != 0 ? m_Log.Messages()[0] : "");
    SetGfxDevice(nullptr);
}

// Every triangle's plane, its normal pointing the way the cross product of its edges does.
std::vector<Plane> TrianglePlanes(const Mesh& mesh, std::vector<Vector3f>& vertices)
{
    // The vector is sized first because ExtractVertexArray writes through a bare pointer. It is
    // also an output: callers get the vertices along with the planes.
    vertices.resize(size_t(mesh.GetVertexCount()));
    mesh.ExtractVertexArray(vertices.data());
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh.GetTriangles(indices);
    std::vector<Plane> planes;
    // Writing i + 2 < size leaves out an incomplete last triangle and is also right for an empty
    // list, where size - 2 would wrap around to a huge unsigned number.
    for (size_t i = 0; i + 2 < indices.size(); i += 3)
    {
        const Vector3f& a = vertices[indices[i]];
        // For corners (0, 0, 1), (1, 0, 1) and (0, 1, 1) the edges are (1, 0, 0) and (0, 1, 0),
        // and their cross product is (0, 0, 1). The origin then lies at distance -1, behind the
        // face. Swapping two corners would turn the normal round.
        const Vector3f n = Normalize(Cross(vertices[indices[i + 1]] - a, vertices[indices[i + 2]] - a));
        Plane plane;
        plane.SetNormalAndPosition(n, a);
        planes.push_back(plane);
    }
    return planes;
}

// The lights' resources: the spot cookie and the pre-pass light volumes, whose triangles face out.
TEST_F(DataBuilderTest, TheBuiltinResourcesHoldTheSpotCookieAndTheLightVolumes)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    GetPersistentManager().SetPathRemap("library/quarn default resources",
                                        std::string(m_Folder / "Data") + "/" + kBuiltinResourcesFileName);
    BuiltinResourceManager::InitializeAllResources();
    BuiltinResourceManager& resources = GetBuiltinResourceManager();

    Texture2D* cookie = static_cast<Texture2D*>(resources.GetResource(ClassID_Texture2D, "Soft.psd"));
    ASSERT_NE(cookie, nullptr);
    // The index sums below use one size for rows and columns, so they hold only for a square
    // texture.
    ASSERT_EQ(cookie->GetDataWidth(), cookie->GetDataHeight()) << "square";
    // With one byte per texel, the byte at y * size + x is the alpha of column x in row y.
    ASSERT_EQ(cookie->GetTextureFormat(), kTexFormatAlpha8);
    const int size = cookie->GetDataWidth();
    const uint8_t* alpha = cookie->GetRawImageData();
    // Row size / 2, column size / 2: for a size of 64 that is byte 32 * 64 + 32, or 2080.
    EXPECT_GT(alpha[(size / 2) * size + size / 2], 250) << "bright in the middle";
    EXPECT_EQ(alpha[0], 0) << "dark in the corners";
    // The two ends of the middle row have to be equal, as they are when the spot is symmetrical
    // from left to right.
    EXPECT_EQ(alpha[(size / 2) * size], alpha[(size / 2) * size + size - 1]) << "round";
    // A quarter of the way along the middle row the light has to be weaker than at its centre, so
    // a disc of one even brightness fails.
    EXPECT_LT(alpha[(size / 2) * size + size / 4], alpha[(size / 2) * size + size / 2]) << "soft";

    for (const char* name : {"icosahedron.fbx", "icosphere.fbx"})
    {
        SCOPED_TRACE(name);
        Mesh* sphere = static_cast<Mesh*>(resources.GetResource(ClassID_Mesh, name));
        ASSERT_NE(sphere, nullptr);
        std::vector<Vector3f> vertices;
        const std::vector<Plane> planes = TrianglePlanes(*sphere, vertices);
        // An icosahedron has 20 faces, and the finer sphere cannot have fewer.
        ASSERT_GE(planes.size(), 20u);
        // A negative distance means that the origin is behind the face, so the face points
        // outwards. At -1 or below, the plane also stays clear of the unit sphere: a flat face
        // whose corners lay on the sphere would cut into it and give about -0.8 for an
        // icosahedron.
        for (const Plane& plane : planes)
            EXPECT_LE(plane.GetDistanceToPoint(Vector3f(0, 0, 0)), -1.0f) << "encloses the unit sphere, facing out";
    }
    // Both volumes pass the same checks above, so this is what tells the finer one from the
    // coarser.
    EXPECT_GT(static_cast<Mesh*>(resources.GetResource(ClassID_Mesh, "icosphere.fbx"))->GetVertexCount(),
              static_cast<Mesh*>(resources.GetResource(ClassID_Mesh, "icosahedron.fbx"))->GetVertexCount());

    Mesh* pyramid = static_cast<Mesh*>(resources.GetResource(ClassID_Mesh, "pyramid.fbx"));
    ASSERT_NE(pyramid, nullptr);
    std::vector<Vector3f> corners;
    const std::vector<Plane> faces = TrianglePlanes(*pyramid, corners);
    // Four sides make four triangles, and the square base adds two more.
    EXPECT_EQ(faces.size(), 6u);
    // The point halfway along the axis is inside the volume, so it has to be behind each of the
    // six faces.
    for (const Plane& face : faces)
        EXPECT_LT(face.GetDistanceToPoint(Vector3f(0, 0, 0.5f)), 0.0f) << "faces out";
    const AABB bounds = pyramid->GetBounds();
    // Centre and extent together give x and y from -1 to 1 and z from 0 to 1: the apex is at the
    // origin and the base lies at z = 1.
    EXPECT_EQ(bounds.GetCenter(), Vector3f(0, 0, 0.5f));
    EXPECT_EQ(bounds.GetExtent(), Vector3f(1, 1, 0.5f));
    EXPECT_NE(std::find(corners.begin(), corners.end(), Vector3f(0, 0, 0)), corners.end()) << "the apex";
    EXPECT_EQ(0u, m_Log.EntryCount()) << (m_Log.EntryCount() != 0 ? m_Log.Messages()[0] : "");
    // Their device buffers go while the device still lives.
    for (const char* name : {"icosahedron.fbx", "icosphere.fbx", "pyramid.fbx"})
        DestroySingleObject(resources.GetResource(ClassID_Mesh, name));
    // The cookie is a texture and is destroyed, like the meshes, before the device is taken away
    // on the next line.
    DestroySingleObject(cookie);
    SetGfxDevice(nullptr);
}

// The camera's depth-texture, halo and flare shaders and the terrain shaders sit in the shared assets and are found by name through the
// registry of the main data; the first scene carries its render settings.
TEST_F(DataBuilderTest, TheDepthTextureShadersAreRegisteredByName)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    PersistentManager& manager = GetPersistentManager();
    EXPECT_NE(FileIDOfClass("mainData", ClassID_RenderSettings), 0);
    // The table further down has 22 rows but 21 different shader texts, as TerrainDiffuse.shader
    // appears twice. The font shader and the backdrop's bring the count to 23, so a newly shared
    // shader changes this number.
    int sharedShaders = 0;
    for (const std::pair<int, int>& object : ObjectsOf("sharedassets0.assets"))
        sharedShaders += object.second == ClassID_Shader ? 1 : 0;
    // The game's font shader and the backdrop's among them.
    EXPECT_EQ(sharedShaders, 23);

    // The registry lives in the main data while the shaders lie in the shared assets, so each
    // successful lookup below also follows a reference from one file into the other.
    ScriptMapper* mapper = dynamic_pptr_cast<ScriptMapper>(
        PPtr<Object>(manager.GetInstanceIDFromPathAndFileID("mainData", FileIDOfClass("mainData", ClassID_ScriptMapper))));
    ASSERT_NE(mapper, nullptr);
    // Each row pairs the name a shader is asked for by with the resource whose text it has to
    // carry. The name need not be the one written in that text, as the last row shows.
    const struct
    {
        const char* name;
        const char* resource;
    } shaders[] = {{"Hidden/Camera-DepthTexture", "Camera-DepthTexture.shader"},
                   {"Hidden/Camera-DepthNormalTexture", "Camera-DepthNormalTexture.shader"},
                   {"Hidden/BlitCopy", "BlitCopy.shader"},
                   {"Hidden/Internal-Halo", "Internal-Halo.shader"},
                   {"Hidden/Internal-Flare", "Internal-Flare.shader"},
                   {"Hidden/Shadow-ScreenBlur", "Shadow-ScreenBlur.shader"},
                   {"Hidden/Shadow-ScreenBlurRotated", "Shadow-ScreenBlurRotated.shader"},
{"Hidden/Internal-PrePassLighting", "Internal-PrePassLighting.shader"},
                   {"Hidden/Internal-PrePassCollectShadows", "Internal-PrePassCollectShadows.shader"},
                   {"Hidden/Internal-CombineDepthNormals", "Internal-CombineDepthNormals.shader"},
                   {"UI/Default", "UI-Default.shader"},
                   {"UI/Default Font", "UI-DefaultFont.shader"},
                   {"Diffuse", "Normal-Diffuse.shader"},
                   {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "TerrainAddPass.shader"},
                   {"Nature/Terrain/Diffuse", "TerrainDiffuse.shader"},
                   {"Hidden/TerrainEngine/Details/BillboardWavingDoublePass", "TerrainDetailBillboard.shader"},
                   {"Hidden/TerrainEngine/Details/Vertexlit", "TerrainDetailVertexLit.shader"},
                   {"Hidden/TerrainEngine/Details/WavingDoublePass", "TerrainDetailWaving.shader"},
                   {"Nature/Soft Occlusion", "TerrainTree.shader"},
                   {"Hidden/Nature/Soft Occlusion Rendertex", "TerrainTreeRendertex.shader"},
                   {"Hidden/TerrainEngine/BillboardTree", "TerrainBillboardTree.shader"},
                   // The terrain's first-pass name finds the terrain shader.
                   {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "TerrainDiffuse.shader"}};
    for (const auto& entry : shaders)
    {
        SCOPED_TRACE(entry.name);
        Shader* shader = mapper->FindShader(entry.name);
        ASSERT_NE(shader, nullptr);
        // Comparing the source text and not just the name catches a registry entry that leads to
        // the wrong shader.
        EXPECT_EQ(shader->GetScript(), GetBuiltinShaderText(entry.resource));
    }
    EXPECT_EQ(0u, m_Log.EntryCount()) << (m_Log.EntryCount() != 0 ? m_Log.Messages()[0] : "");
    // The shaders found above go while their device is still set.
    CleanupShaders();
    SetGfxDevice(nullptr);
}
} // namespace

TEST_F(DataBuilderTest, MainDataHoldsTheAreaTableAndTheSceneNavigationSettingsNamingNoMesh)
{
    PersistentManager& manager = GetPersistentManager();
    const int layersID = FileIDOfClass("mainData", ClassID_NavMeshLayers);
    // An id of 0 means the file has no such object, and the lookup by path id below needs a real
    // one.
    ASSERT_NE(layersID, 0);
    NavMeshLayers* layers = dynamic_pptr_cast<NavMeshLayers>(PPtr<Object>(manager.GetInstanceIDFromPathAndFileID("mainData", layersID)));
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(layers->GetLayer(2).name, "Jump");
    // The cost is stored apart from the name, so both are read for area 2 to show that they belong
    // to the same entry.
    EXPECT_EQ(layers->GetLayerCost(2), 2.0F);
    // Area 31 is read to check the far end of the table as well as its beginning.
    EXPECT_EQ(layers->GetLayer(31).editType, 3);

    // In the scene, after the managers and before the first game object.
    const int settingsID = FileIDOfClass("mainData", ClassID_NavMeshSettings);
    ASSERT_NE(settingsID, 0);
    // Path ids follow the order of writing, so a smaller id means that the settings come ahead of
    // the first game object.
    EXPECT_LT(settingsID, FileIDOfClass("mainData", ClassID_GameObject));
    NavMeshSettings* settings = dynamic_pptr_cast<NavMeshSettings>(PPtr<Object>(manager.GetInstanceIDFromPathAndFileID("mainData", settingsID)));
    ASSERT_NE(settings, nullptr);
    // Instance id 0 is the null reference: the settings are present in the scene but point to no
    // navigation mesh.
    EXPECT_EQ(settings->GetNavMesh().GetInstanceID(), 0);
}
