// The player's class table as the player program builds it (the application's class list and the
// statically linked modules' own lists, none of the test programs' module stand-ins): every class of
// the application's list by id and name, the animator's avatar and override controller from the
// animation module; and a data folder holding a text asset, a cube map and a volume texture, which
// loads in the player with its contents.

#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "Platform/Oxbind/OxbindApi.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/CubemapTexture.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Utilities/SystemInfoShell.h"
#include "Scripts/QuarnEngine/QuarnEngineAssembly.h"
#include "Tests/Runtime/Player/PlayerTestSupport.h"
#include "Tools/DataBuilder/DataBuilder.h"

// What the player program's entry gives the engine: no display link to follow, no font folders.
extern "C" void FramerateChange_QuarnCallback(int)
{
}
extern "C" const char** QuarnFontDirs()
{
    static const char* none[] = {nullptr};
    return none;
}

namespace
{
struct ListedClass
{
    int classID;
    const char* name;
};

// The application's class list, in its order.
const ListedClass kApplicationClasses[] = {
    {54, "Rigidbody"},        {56, "Collider"},          {65, "BoxCollider"},      {154, "TerrainCollider"},
    {53, "Collider2D"},       {83, "AudioClip"},         {82, "AudioSource"},      {74, "AnimationClip"},
    {111, "Animation"},       {1, "GameObject"},         {95, "Animator"},         {156, "TerrainData"},
    {224, "RectTransform"},   {223, "Canvas"},           {225, "CanvasGroup"},     {222, "CanvasRenderer"},
    {142, "AssetBundle"},     {47, "QualitySettings"},   {33, "MeshFilter"},       {43, "Mesh"},
    {25, "Renderer"},         {102, "TextMesh"},         {27, "Texture"},          {28, "Texture2D"},
    {84, "RenderTexture"},    {131, "GUITexture"},       {132, "GUIText"},         {128, "Font"},
    {92, "GUILayer"},         {49, "TextAsset"},         {48, "Shader"},           {21, "Material"},
    {213, "Sprite"},          {212, "SpriteRenderer"},   {8, "Behaviour"},         {20, "Camera"},
    {114, "MonoBehaviour"},   {2, "Component"},          {108, "Light"},           {4, "Transform"},
    {23, "MeshRenderer"},     {93, "RuntimeAnimatorController"}, {150, "PreloadData"}, {89, "Cubemap"},
    {117, "Texture3D"},       {3, "LevelGameManager"},   {9, "GameManager"},       {18, "EditorExtension"},
    {29, "SceneSettings"},    {81, "AudioListener"},     {91, "AnimatorController"}, {104, "RenderSettings"},
    {115, "MonoScript"},      {124, "FlareLayer"},       {127, "HaloManager"},     {130, "NamedObject"},
    {157, "LightmapSettings"}, {180, "AudioBehaviour"},  {196, "NavMeshSettings"}, {207, "Motion"},
    {5, "TimeManager"},       {11, "AudioManager"},      {13, "InputManager"},     {19, "Physics2DSettings"},
    {30, "GraphicsSettings"}, {55, "PhysicsManager"},    {78, "TagManager"},       {94, "ScriptMapper"},
    {98, "DelayedCallManager"}, {116, "MonoManager"},    {126, "NavMeshLayers"},   {129, "PlayerSettings"},
    {141, "BuildSettings"},   {147, "ResourceManager"},
};

// Classes only the animation module's list names: an animator's avatar and override controller.
const ListedClass kAnimationModuleClasses[] = {{90, "Avatar"}, {221, "AnimatorOverrideController"}};

const char kText[] = "line one\nline two\0after a NUL";
constexpr int kCubeSize = 4;
constexpr int kVolumeSize = 2;

// Byte i of image `image`: distinct per face and per texel.
uint8_t PatternByte(int image, int i)
{
    return uint8_t(image * 37 + i * 3 + 1);
}

// The builder registers neither texture class: its engine takes them from a list of the child's own.
void RegisterBuilderTextureClasses(ClassRegistrationContext&)
{
    RegisterClass_Cubemap();
    RegisterClass_Texture3D();
}

class PlayerClassTable : public PlayerFolderFixture
{
protected:
    bool WriteFolder() override
    {
        return WriteDataFolderContent(DataFolder(), Content(), [] { AddModuleClassRegistration(&RegisterBuilderTextureClasses); });
    }

    // The run time as the player program starts it, with the engine's assembly; once per process.
    void StartFolderScripting() override
    {
        static bool started = false;
        if (started)
            return;
        InitializeScriptingBackend();
        oxbind_register_assembly(kQuarnEngineAssemblyName, &RegisterQuarnEngineAssembly);
        started = true;
    }

    DataFolderContent Content() const override
    {
        return [](SerializedFileWriter& writer, const DataFolderFiles& files) {
            AddGlobalManagers(writer, files);
            // The engine's assembly only: the game's are not this program's.
            AddScriptManager(writer, files).GetAssemblyNames().resize(1);
            AddSceneRenderSettings(writer, files);

            TextAsset& text = NewBuilderObject<TextAsset>(ClassID_TextAsset, "Notes");
            text.SetScript(std::string(kText, sizeof(kText) - 1));
            writer.AddObject(files.mainData, text);

            Cubemap& cube = NewBuilderObject<Cubemap>(ClassID_Cubemap, "Sky");
            cube.InitTexture(kCubeSize, kCubeSize, kTexFormatRGBA32);
            for (int face = 0; face < 6; ++face)
                for (int i = 0; i < cube.GetCompleteImageSize(); ++i)
                    cube.GetRawImageData()[face * cube.GetCompleteImageSize() + i] = PatternByte(face, i);
            writer.AddObject(files.mainData, cube);

            Texture3D& volume = NewBuilderObject<Texture3D>(ClassID_Texture3D, "Fog");
            volume.InitTexture(kVolumeSize, kVolumeSize, kVolumeSize, kTexFormatRGBA32, false);
            for (uint32_t i = 0; i < volume.GetDataSize(); ++i)
                volume.GetImageDataPointer()[i] = PatternByte(9, int(i));
            writer.AddObject(files.mainData, volume);
        };
    }

    // The object of the class with the name; the built-in resources bring objects of these classes too.
    template<class T> static T* FindNamed(int classID, const char* name)
    {
        std::vector<Object*> found;
        Object::FindObjectsOfType(classID, &found, false);
        T* named = nullptr;
        for (Object* object : found)
            if (std::string(static_cast<T*>(object)->GetName()) == name)
            {
                EXPECT_EQ(named, nullptr) << "two named " << name;
                named = static_cast<T*>(object);
            }
        return named;
    }
};
} // namespace

// Each listed class is known by its id and its name, and both lead to each other.
TEST_F(PlayerClassTable, HoldsEveryClassOfTheApplicationListAndTheAnimatorsAssets)
{
    ASSERT_TRUE(StartPlayer());
    EXPECT_EQ(std::size(kApplicationClasses), 74u);
    std::vector<ListedClass> expected(std::begin(kApplicationClasses), std::end(kApplicationClasses));
    expected.insert(expected.end(), std::begin(kAnimationModuleClasses), std::end(kAnimationModuleClasses));
    for (const ListedClass& listed : expected)
    {
        SCOPED_TRACE(listed.name);
        ASSERT_NE(Object::ClassIDToRTTI(listed.classID), nullptr);
        EXPECT_EQ(Object::ClassIDToString(listed.classID), listed.name);
        EXPECT_EQ(Object::StringToClassID(listed.name), listed.classID);
    }
}

// The three assets come back with their bytes, and nothing about them is reported while they load.
TEST_F(PlayerClassTable, ATextAssetACubeMapAndAVolumeTextureLoad)
{
    ASSERT_TRUE(StartPlayer());
    // Only the built-in resources file this folder lacks and its resources are reported.
    EXPECT_THAT(m_Log.Messages(), ::testing::Each(::testing::AnyOf(::testing::HasSubstr("could not be loaded from the resource file!"),
                                                                   MissingBuiltinResourcesMessage())));

    TextAsset* text = FindNamed<TextAsset>(ClassID_TextAsset, "Notes");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetScript(), std::string(kText, sizeof(kText) - 1));

    Cubemap* cube = FindNamed<Cubemap>(ClassID_Cubemap, "Sky");
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->GetDimension(), kTexDimCube);
    EXPECT_EQ(cube->GetDataWidth(), kCubeSize);
    EXPECT_EQ(cube->GetImageCount(), 6);
    EXPECT_EQ(cube->GetTextureFormat(), kTexFormatRGBA32);
    ASSERT_NE(cube->GetRawImageData(), nullptr);
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < cube->GetCompleteImageSize(); ++i)
            ASSERT_EQ(cube->GetRawImageData()[face * cube->GetCompleteImageSize() + i], PatternByte(face, i)) << face << " " << i;

    Texture3D* volume = FindNamed<Texture3D>(ClassID_Texture3D, "Fog");
    ASSERT_NE(volume, nullptr);
    EXPECT_EQ(volume->GetDataWidth(), kVolumeSize);
    EXPECT_EQ(volume->GetDepth(), kVolumeSize);
    ASSERT_EQ(volume->GetDataSize(), uint32_t(kVolumeSize * kVolumeSize * kVolumeSize * 4));
    for (uint32_t i = 0; i < volume->GetDataSize(); ++i)
        ASSERT_EQ(volume->GetImageDataPointer()[i], PatternByte(9, int(i))) << i;
}
